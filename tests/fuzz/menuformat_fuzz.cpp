/* Bank texts used as formats: random texts with random typed arguments and
 * destination sizes; the output stays inside its room and is terminated. */
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/menuformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 3) {
		return 0;
	}
	const u32 room = data[0];
	const s32 numargs = data[1] % 5;
	const u8 kinds = data[2];
	data += 3;
	size -= 3;
	// The rest splits at the first NUL: the text, then the string arguments.
	std::string text((const char *)data, strnlen((const char *)data, size));
	std::string strarg = text.size() < size ? std::string((const char *)data + text.size() + 1, size - text.size() - 1) : "";
	strarg = strarg.c_str();
	menufmtarg args[4];
	for (s32 i = 0; i < numargs; i++) {
		args[i] = (kinds >> i) & 1 ? menuFmtStr(i == 3 ? nullptr : strarg.c_str()) : menuFmtInt((s32)(kinds * 0x01010101u * (i + 1)));
	}
	std::vector<char> out(room + 8, 'Z');
	u32 len = menuFormat(out.data(), room, text.c_str(), args, numargs);
	if (room > 0 && (len >= room || out[len] != '\0' || strlen(out.data()) != len)) {
		__builtin_trap();
	}
	for (size_t i = room; i < out.size(); i++) {
		if (out[i] != 'Z') {
			__builtin_trap();
		}
	}
	return 0;
}
