/*
 * Stand-ins for what the auto-aim calls of modules not built yet: the
 * melee phase of the gun, the firing range's own Vazadiro choice, weapon
 * flags and eyespies. Weak; the real ones
 * replace them wherever they are linked.
 */
#include "autoaim_local.h"

#include "game/bmove_input.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 frChooseVazadiroTarget(void) { LINK_FALLBACK(); return 0; }
/* The drone's own (eyespy.cpp) for programs without it: no drone is out. */
QV_WEAK s32 eyespyIsDeployed(struct eyespy *eyespy) { LINK_FALLBACK(); (void)eyespy; return 0; }

// [SECTION] null forms for executables without the character, movement and input libraries

QV_WEAK s32 chrCompareTeams(struct chrdata *chr1, struct chrdata *chr2, s32 checktype)
{
	(void)chr1, (void)chr2, (void)checktype;
	return 0;
}

QV_WEAK prop *chrGetHeldProp(chrdata *chr, s32 hand) { (void)chr, (void)hand; return NULL; }
QV_WEAK s32 chrsGetNumSlots(void) { return 0; }

QV_WEAK s32 chrCalculateAutoAim(prop *prop, coord *pos, f32 *extent1, f32 *extent2)
{
	(void)prop, (void)pos, (void)extent1, (void)extent2;
	return 0;
}

QV_WEAK s32 bmoveIsAutoAimYEnabledForCurrentWeapon(void) { return 0; }
QV_WEAK s32 bmoveIsAutoAimXEnabledForCurrentWeapon(void) { return 0; }
QV_WEAK void bmoveUpdateAutoAimYProp(prop *prop, f32 value) { (void)prop, (void)value; }
QV_WEAK void bmoveUpdateAutoAimXProp(prop *prop, f32 value) { (void)prop, (void)value; }

} // extern "C"
