// Feeds arbitrary bytes, exactly sized and without a terminator, to the
// theme registry's display-name scanner, and the same bytes as one element
// to the seen list; the name must stay within 127 characters.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "qvgui_themereg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > 64 * 1024) {
		return 0;
	}
	std::vector<char> text(data, data + size); // no terminator: the scanner must stop at size
	char name[128];
	qvguiThemeScanDisplayName(text.data(), text.size(), size > 0 && data[0] & 1 ? "fall-back_x" : nullptr, name,
			sizeof(name));
	if (strnlen(name, sizeof(name)) > 127) {
		abort();
	}
	char list[2048] = "a,b";
	const std::string slug(text.begin(), text.end());
	if (qvguiThemeSeenListRecord(list, sizeof(list), slug.c_str()) && !qvguiThemeSeenListHas(list, slug.c_str()) &&
			slug.find(',') == std::string::npos) {
		abort();
	}
	if (strnlen(list, sizeof(list)) > 2047) {
		abort();
	}
	return 0;
}
