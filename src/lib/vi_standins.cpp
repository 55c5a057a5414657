/*
 * The z buffer's depth clear that the video interface emits after the
 * depth-image command (declared in lib/visvc.h): the one command the
 * renderer acts on.
 */
#include "lib/visvc.h"

extern "C" Gfx *zbufClear(Gfx *gdl)
{
	// The renderer flushes and clears its depth buffer on this one command.
	gdl->words.w0 = 0x44000000;
	gdl->words.w1 = 0;
	return gdl + 1;
}
