/*
 * Stand-ins for what smoke calls of modules not built yet: the room matrix
 * that places room-relative geometry. Weak; the real one replaces it
 * wherever it is linked.
 */
#include "game/smoke.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* Rooms sit at the world origin in the port's stages, so writing no matrix leaves the geometry in place. */
QV_WEAK Gfx *roomApplyMtx(Gfx *gdl, s32 roomnum)
{
	LINK_FALLBACK();
	(void)roomnum;
	return gdl;
}

}
