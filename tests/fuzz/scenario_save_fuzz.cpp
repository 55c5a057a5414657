// Feeds arbitrary text to the saved scenario reader, with the human count
// from the first byte.
#include <stdint.h>
#include <string.h>

#include <string>

#include "scenario_save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	std::string text((const char *)data + 1, size - 1);
	text.resize(strlen(text.c_str()));
	scenarioApplyText(text.c_str(), "fuzz", data[0] % 40);
	return 0;
}
