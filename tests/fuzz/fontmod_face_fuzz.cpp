// Feeds arbitrary bytes, exactly sized (a read past the end is caught), to
// the Font Mod tool's face check: it must return without touching memory
// outside the data, and whatever it accepts must have a table directory
// that lies inside the data, as the GUI's atlas needs.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "qvgui_fontmgr.h"
#include "qvgui_fonttool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	std::vector<u8> bytes(data, data + size);
	if (fontToolIsFontFace(bytes.data(), bytes.size()) && !qvguiFontMgrSfntValid(bytes.data(), bytes.size())) {
		__builtin_trap();
	}
	if (size && memcmp(bytes.data(), data, size) != 0) {
		__builtin_trap(); // the check never writes to the source bytes
	}
	return 0;
}
