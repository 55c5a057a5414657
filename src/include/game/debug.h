#ifndef QV_GAME_DEBUG_H
#define QV_GAME_DEBUG_H
/*
 * The debug switches the game code consults (the console's debug menu is
 * gone: most answer a fixed value), the enemy modifiers of the custom
 * difficulty, and the start-of-loop and title hooks of the stage loop.
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

extern s32 g_DebugTurboMode;
extern s32 g_DebugLineMode;
extern s32 g_DebugObjectives;

s32 debugIsBgRenderingEnabled(void);
s32 debugIsPropRenderingEnabled(void);
s32 debugIsFootstepsEnabled(void);
s32 debugAllowEndLevel(void);
s32 debugIsTurboModeEnabled(void);
void debugSetTurboMode(s32 enable);
s32 debugIsLineModeEnabled(void);
void debugSetLineModeEnabled(s32 enable);
s32 debugForceAllObjectivesComplete(void);
Gfx *dmenuRender(Gfx *gdl);
s32 debug0f11efc4(s32 value);

/* Switches that are always off. */
s32 debugProcessInput(void);
s32 debugGetProfileMode(void);
s32 debugIsManPosEnabled(void);
s32 debugIsRoomGfxExtraMemEnabled(void);
s32 debugIsObjDeformDebugEnabled(void);
s32 debugIsRoomStateDebugEnabled(void);
s32 debugIsZBufferDisabled(void);
s32 debugGetSlowMotion(void);
s32 debugGetTilesDebugMode(void);
s32 debugGetPadsDebugMode(void);
s32 debugDangerousProps(void);
s32 debugGetMotionBlur(void);
s32 debugIsChrStatsEnabled(void);
s32 dmenuGetSelectedOption(void);
s32 dprint(void);
s32 debug0f119ae8nb(void);
s32 debug0f11ed88(void);
s32 debug0f11eda0(void);
s32 debug0f11eda8(void);
s32 debug0f11ede0(void);
s32 debug0f11ede8(void);
s32 debug0f11edf0(void);
s32 debug0f11ee30(void);
s32 debug0f11ee38(void);
s32 debug0f11ee40(void);
s32 debug0f11ee48(void);
s32 debug0f11ee50(void);
s32 debug0f11ee58(void);
s32 debug0f11ee60(void);
s32 debug0f11ee68(void);
s32 debug0f11ee78(void);
s32 debug0f11ee80(void);
s32 debug0f11ee98(void);
s32 debug0f11eea0(void);
s32 debug0f11eea8(void);
s32 debug0f11eeb8(void);
s32 debug0f11eec0(void);
s32 debug0f11eec8(void);
s32 debug0f11eed0(void);
s32 debug0f11eef0(void);
s32 debug0f11ef00(void);
s32 debug0f11ef08(void);
s32 debug0f11ef10(void);
s32 debug0f11ef18(void);
s32 debug0f11ef20(void);
s32 debug0f11ef28(void);
s32 debug0f11ef30(void);
s32 debug0f11ef38(void);
s32 debug0f11ef40(void);
s32 debug0f11ef50(void);
s32 debug0f11ef58(void);
s32 debug0f11ef60(void);
s32 debug0f11ef68(void);
s32 debug0f11ef70(void);
s32 debug0f11ef80(void);
s32 debug0f11ef88(void);
s32 debug0f11ef90(void);

/* Calls that do nothing. */
void dmenuSetScaleIndex(void);
void dmenuSetMenu(void);
void dmenuSetSelectedOption(void);
void dmenuNavigateUp(void);
void dmenuNavigateDown(void);
void dmenuNavigateLeft(void);
void dmenuNavigateRight(void);
void debugUpdateMenu(void);
void debugSetManPos(void);
void debug0f11ed10(void);
void debug0f11edf8(void);
void debug0f11ee00(void);
void debug0f11ef98(void);
void debug0f11efa0(void);
void debug0f11efa8(void);
void debug0f11efb0(void);
void debug0f11efbc(void);
void debug0f11efcc(void);
void debug0f11efd4(void);
void debug0f11efdc(void);

/* The custom difficulty's enemy multipliers (1.0 when it is off); the reaction modifier is always 0. */
f32 qvmodeGetEnemyHealth(void);
f32 qvmodeGetEnemyDamage(void);
f32 qvmodeGetEnemyAccuracy(void);
f32 qvmodeGetEnemyReactionSpeed(void);

/* Start of the main loop: resets memory pool 5. */
void func0f175f98(void);
/* Title reset: three 128-byte blocks from the stage pool. */
void axtitleReset(void);
extern s32 var80062410;
extern u8 *var8009cc80, *var8009cc84, *var8009cc88;

#ifdef __cplusplus
}
#endif

#endif
