// Feeds arbitrary text to the per-agent sidecar reader, then builds the
// sidecar text from whatever it applied.
#include <stdint.h>
#include <stddef.h>

#include "prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	prefsAgentApplyText((const char *)data, size);
	char text[PREFS_TEXT_MAX];
	prefsAgentBuildText(text, sizeof(text));
	return 0;
}
