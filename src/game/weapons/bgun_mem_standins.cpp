/*
 * Weak least forms of the spawn code's body choice and the projectile
 * debug walk, for programs and tests that link the guns without them.
 */
#include "game/player.h"
#include "game/projectile.h"
#include "game/playerspawn.h"
#include "lib/vars.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* Body 0 with its own head. */
QV_WEAK void playerChooseBodyAndHead(s32 *bodynum, s32 *headnum, s32 *third)
{
	LINK_FALLBACK();
	*bodynum = 0;
	*headnum = 0;
	if (third) {
		*third = 0;
	}
}

/* The walk has no visible effect. */
QV_WEAK void projectilesDebug(void)
{
	LINK_FALLBACK();
}

} // extern "C"
