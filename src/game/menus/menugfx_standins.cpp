/*
 * Least forms of what the menu drawing calls of subsystems not built yet
 * (declared in game/menugfx.h). All are weak: the real service replaces its
 * stand-in wherever it is linked.
 */
#include "game/menugfx.h"
#include "standin.h"
#include "../weapons/textgbi.h"

#define WEAK __attribute__((weak))

using textgbi::emit;

extern "C" {

/* The view filters' own (bview.cpp) for programs without them: their static RGBA16 state, command for command. */
WEAK Gfx *bviewPrepareStaticRgba16(Gfx *gdl, u32 colour, u32 alpha)
{
	LINK_FALLBACK();
	static const u32 head[][2] = {
		{0xE7000000, 0}, {0xF5100000, 0x05000000}, {0xBA001402, 0}, {0xBB000001, 0xFFFFFFFF}, {0xBA001001, 0},
		{0xBA001102, 0}, {0xBA000E02, 0}, {0xF5114000, 0}, {0xF2000000, 0x00800020}, {0xBA000C02, 0},
	};
	for (const auto &r : head) {
		gdl = emit(gdl, r[0], r[1]);
	}
	gdl = emit(gdl, 0xFB000000, (colour & 0xFFFFFF00) | (alpha & 0xFF));
	gdl = emit(gdl, 0xFC12FE25, 0xFFFFFBFD);
	gdl = emit(gdl, 0xBA001301, 0);
	gdl = emit(gdl, 0xBA000602, 0xC0);
	gdl = emit(gdl, 0xBA000402, 0x20);
	return emit(gdl, 0xB900031D, 0x00504340);
}

/* Until the weapon code owns a gun memory, a block just large enough for
 * the success background's particles. */
WEAK u8 *bgunGetGunMem(void)
{
	LINK_FALLBACK();
	alignas(16) static u8 s_mem[MENUGFX_PARTICLE_ARRAY_SIZE];
	return s_mem;
}

}
