// Feeds arbitrary bytes to the chrome manifest reader, exactly sized (no
// terminator), so a read past the end is caught.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "qvgui_chrome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<char> text(data, data + size);
	QvguiChromeManifest m;
	if (qvguiChromeParseManifest(text.data(), text.size(), &m)) {
		// A valid manifest names its texture and keeps terminated texts.
		if (!m.texId[0] || !m.texFile[0] || strlen(m.name) >= sizeof(m.name)) {
			__builtin_trap();
		}
	}
	return 0;
}
