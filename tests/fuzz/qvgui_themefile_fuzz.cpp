// Feeds arbitrary bytes to the theme file reader (its text terminated, as
// the loader hands it over) and to the nine-slice reader (exactly sized, no
// terminator): first byte 0 picks the nine-slice reader. Limits of the
// record are checked after each parse.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "qvgui_nineslice.h"
#include "qvgui_themefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1 || size > THEME_JSON_MAX) {
		return 0;
	}
	if (data[0] == 0) {
		std::vector<char> text(data + 1, data + size);
		nineslice_def d = {};
		qvguiNinesliceParse(text.data(), text.size(), &d);
		return 0;
	}
	std::vector<char> text(data + 1, data + size);
	text.push_back('\0');
	static theme_def def;
	memset(&def, 0, sizeof(def));
	parse_theme_json(text.data(), &def);
	if (def.num_textures < 0 || def.num_textures > THEME_MAX_TEXTURES || def.num_nineslices < 0 ||
			def.num_nineslices > THEME_MAX_NINESLICES || def.num_caustics < 0 || def.num_caustics > THEME_MAX_CAUSTICS ||
			def.num_border_effects < 0 || def.num_border_effects > THEME_MAX_BORDER_EFFECTS ||
			memchr(def.name, 0, sizeof(def.name)) == nullptr || memchr(def.author, 0, sizeof(def.author)) == nullptr) {
		__builtin_trap();
	}
	return 0;
}
