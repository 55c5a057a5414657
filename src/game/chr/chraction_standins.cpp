/*
 * Weak least forms of what the frame tick, movement and actions call of
 * subsystems and character code not built yet (declared in
 * chraction_local.h). Each does nothing, or the least that keeps a
 * character standing, moving and drawn, and goes when its owner brings the
 * real one.
 */
#include <string.h>

#include "chraction_local.h"
#include "game/chraction.h"
#include "game/prop.h"
#include "lib/collision.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 g_CutsceneFrameOverrun240;
QV_WEAK f32 (*g_HatPositions)[6];
QV_WEAK s32 g_NumHatPositions;

// [SECTION] per-frame effects

// [SECTION] corpses and carried items

QV_WEAK void objDropRecursively(prop *prop, s32 arg1) { LINK_FALLBACK(); (void)prop; (void)arg1; }
QV_WEAK void objSetDropped(prop *prop, u32 reason) { LINK_FALLBACK(); (void)prop; (void)reason; }
QV_WEAK weaponobj *weaponCreateProjectileFromWeaponNum(s32 modelnum, s32 weaponnum, chrdata *chr)
{
	LINK_FALLBACK();
	(void)modelnum;
	(void)weaponnum;
	(void)chr;
	return nullptr;
}

// [SECTION] simulants

/* Null forms for programs without the simulants' library, where no character has a simulant record; the
 * library's own forms replace them. */
QV_WEAK void botTickMovementState(chrdata *chr, s32 *lvupdate240, f32 *lvupdate60f, f32 *lvupdate60freal)
{
	(void)chr;
	(void)lvupdate240;
	(void)lvupdate60f;
	(void)lvupdate60freal;
}
QV_WEAK void botApplyShotKnockback(chrdata *chr, coord *pos, f32 lvupdate60freal)
{
	(void)chr;
	(void)pos;
	(void)lvupdate60freal;
}
QV_WEAK s32 botRescueFromVoid(chrdata *chr, f32 ground, coord *pos, RoomNum *rooms)
{
	(void)chr;
	(void)ground;
	(void)pos;
	(void)rooms;
	return 0;
}
QV_WEAK void bot0f1921f8(chrdata *chr, f32 *delta, s32 lvupdate240, f32 lvupdate60freal)
{
	LINK_FALLBACK();
	(void)chr;
	(void)lvupdate240;
	(void)lvupdate60freal;
	delta[0] = delta[1] = 0;
}

/* The simulants' own (bot_goal.cpp) for programs that link the characters without them: a simulant's leg that took
 * too long runs on. */
QV_WEAK void botCheckFetch(chrdata *chr) { LINK_FALLBACK(); (void)chr; }

// [SECTION] the prop pass, rooms, hats, weapons, the drone and the hoverbike

/* Until the prop pass exists every character counts as on screen. */
QV_WEAK s32 func0f08e8ac(prop *prop, coord *pos, f32 radius, s32 arg3)
{
	LINK_FALLBACK();
	(void)prop;
	(void)pos;
	(void)radius;
	(void)arg3;
	return 1;
}
QV_WEAK s32 posIsInDrawDistance(coord *pos) { LINK_FALLBACK(); (void)pos; return 1; }
QV_WEAK s32 hatGetType(prop *prop) { LINK_FALLBACK(); (void)prop; return -1; }
QV_WEAK s32 weaponSetGunfireVisible(prop *gun, s32 visible, RoomNum room)
{
	LINK_FALLBACK();
	(void)gun;
	(void)visible;
	(void)room;
	return 0;
}
/* The drone's own (eyespy.cpp) for programs without it: no drone is out. */
QV_WEAK s32 eyespyIsDeployed(struct eyespy *eyespy) { LINK_FALLBACK(); (void)eyespy; return 0; }
/* The hoverbike mode's own (bbike.cpp) for programs without it: no rider leans. */
QV_WEAK f32 bmoveGetHoverbikeLean(struct player *player) { LINK_FALLBACK(); (void)player; return 0; }

} // extern "C"
