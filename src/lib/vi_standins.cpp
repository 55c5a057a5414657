/*
 * Least forms of the z-buffer services that the video interface calls
 * (declared in lib/visvc.h): the z buffer writes nothing but the clear
 * command the renderer acts on.
 */
#include "lib/visvc.h"

#include "standin.h"

extern "C" Gfx *zbufConfigureRdp(Gfx *gdl)
{
	STANDIN();
	return gdl;
}

extern "C" Gfx *zbufClear(Gfx *gdl)
{
	// The renderer flushes and clears its depth buffer on this one command.
	gdl->words.w0 = 0x44000000;
	gdl->words.w1 = 0;
	return gdl + 1;
}
