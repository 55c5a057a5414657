/* Two halves of the input: the first byte selects the mode. Payload mode:
 * the bytes as a font payload through the loader's checks, and a payload
 * that passes is measured, wrapped and drawn with. Text mode: random bytes
 * measured, wrapped into a random small room and drawn by all three
 * renderers with the block font and random effects. */
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "game/text.h"
#include "lib/vi.h"
#include "../fixtures/text_font_fixture.h"

static void exercise(struct fontchar *chars, struct font *fnt, const std::string &text, u32 room, s32 w, s32 h, u8 fx)
{
	s32 th = 0, tw = 0;
	textMeasure(&th, &tw, text.c_str(), chars, fnt, 0);
	std::vector<char> dst(room + 8, 'Z');
	textWrap(w, text.c_str(), dst.data(), room, chars, fnt);
	if (room && dst[room] != 'Z') {
		__builtin_trap();
	}
	memset(&g_Blend, 0, sizeof(g_Blend));
	if (fx & 1) {
		textSetDiagonalBlend(w, h, (f32)(fx * 7), fx % 3);
	}
	if (fx & 2) {
		textSetWaveBlend(w, h, fx >> 2);
	}
	if (fx & 4) {
		textSetHorizontalBlend(w, h, fx >> 3);
	}
	textSetRotation90(fx & 8);
	static std::vector<Gfx> buf(64 * 1024);
	size_t cap = 64 + text.size() * 16;
	if (cap > buf.size()) {
		return;
	}
	s32 x = w, y = h;
	textRender(buf.data(), &x, &y, text.c_str(), chars, fnt, 0xFFFFFFFF, 0xFF, 300, 200, fx, 0);
	x = w, y = h;
	textRenderProjected(buf.data(), &x, &y, text.c_str(), chars, fnt, 0xFFFFFFFF, 300, 200, fx, 0);
	memset(&g_Blend, 0, sizeof(g_Blend));
	textSetRotation90(0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static textfix::Face face{textfix::blockFont()};
	if (size < 4) {
		return 0;
	}
	viSetSize(320, 220);
	u8 mode = data[0];
	u32 room = data[1];
	s32 w = (s8)data[2] * 4;
	u8 fx = data[3];
	data += 4;
	size -= 4;
	if (mode & 1) {
		if (textPayloadValid(data, (u32)size, nullptr)) {
			std::vector<uint8_t> copy(data, data + size);
			textfix::Face f(copy);
			exercise(f.chars(), f.fnt(), "HAV\nIV ?|", room, w, 10, fx);
		}
		return 0;
	}
	std::string text((const char *)data, strnlen((const char *)data, size));
	exercise(face.chars(), face.fnt(), text, room, w, (s8)fx, fx);
	return 0;
}
