/*
 * Least forms of what the third-person body calls of the character code
 * not built yet. Weak: the owner's real ones replace them wherever linked.
 * The aim split leaves the shoulders as they are; no gun position can be
 * taken, so the body's muzzle falls back to the first-person one.
 */
#include "game/chr.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK void chrCalculateAimEndProperties(chrdata *chr, attackanimconfig *cfg, s32 lefthand, s32 righthand,
	f32 aimangle)
{
	STANDIN();
	(void)chr;
	(void)cfg;
	(void)lefthand;
	(void)righthand;
	(void)aimangle;
}

QV_WEAK s32 chrGetGunPos(chrdata *chr, s32 hand, coord *pos)
{
	STANDIN();
	(void)chr;
	(void)hand;
	(void)pos;
	return 0;
}

} // extern "C"
