// Feeds arbitrary bytes, exactly sized (no terminator), to the UI textures'
// and fonts' readers: the TGA reader (first byte 0), the font.json name
// scanner (1), the font table directory check (2) and the "ui" component
// scanner of mod.json texts (otherwise). A read past the end is caught by
// the sanitizer; a decoded image must match the size its header gives.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "qvgui_fontmgr.h"
#include "qvgui_uitex.h"

namespace {

void s_check(const char *id, const char *path, void *)
{
	if (!id[0] || !path[0] || strlen(id) > 63 || strlen(path) > 255) {
		__builtin_trap();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	std::vector<uint8_t> body(data + 1, data + size);
	if (data[0] == 0) {
		u8 *rgba = nullptr;
		u32 w = 0, h = 0;
		if (qvguiUiTexTgaDecode(body.data(), body.size(), &rgba, &w, &h, nullptr) == QVUI_TGA_OK) {
			if (!rgba || !w || !h || w > QVUI_IMAGE_MAX_DIM || h > QVUI_IMAGE_MAX_DIM) {
				__builtin_trap();
			}
			volatile u8 last = rgba[(size_t)w * h * 4 - 1];
			(void)last;
		}
		free(rgba);
		return 0;
	}
	if (data[0] == 1) {
		char name[96];
		qvguiFontModScanName((const char *)body.data(), body.size(), name, sizeof(name));
		if (strlen(name) > 95) {
			__builtin_trap();
		}
		return 0;
	}
	if (data[0] == 2) {
		qvguiFontMgrSfntValid(body.data(), body.size());
		return 0;
	}
	qvguiUiTexScanModJson((const char *)body.data(), body.size(), s_check, nullptr);
	return 0;
}
