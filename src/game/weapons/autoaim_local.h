#ifndef QV_GAME_AUTOAIM_LOCAL_H
#define QV_GAME_AUTOAIM_LOCAL_H
/*
 * What the auto-aim calls of the gun, firing-range, character, movement and
 * object code; stand-ins (autoaim_standins.cpp) until those land.
 */
#include "game/propshot.h"
#include "game/weapontypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct eyespy;

weaponfunc *gsetGetWeaponFunction(gset *gset);
void bgunGetCrossPos(f32 *x, f32 *y);
s32 bgunGetWeaponNum(s32 handnum);
/* Whether a hand is in the active phase of a melee attack. */
s32 bgun0f0a27c8(void);
s32 weaponHasFlag(s32 weaponnum, u32 flag);
/* Whether a firing-range run chose the Vazadiro's target itself. */
s32 frChooseVazadiroTarget(void);
s32 chrCompareTeams(struct chrdata *chr1, struct chrdata *chr2, s32 checktype);
struct eyespy *chrToEyespy(struct chrdata *chr);
/* Whether an eyespy is deployed (null: no). */
s32 eyespyIsDeployed(struct eyespy *eyespy);
void playerSetPerimEnabled(prop *prop, s32 enable);
/* The objects' library's camera-space extent of a model (a weak reference: not every program links it). */
void func0f067d88(struct model *model, f32 *xmax, f32 *xmin, f32 *ymax, f32 *ymin) __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
