/*
 * Debug switches, custom-difficulty modifiers and the stage loop's hooks.
 *
 * The console's debug menu does not exist here: rendering, footsteps and
 * ending a level are always allowed, turbo mode, line mode and forced
 * objectives follow their variables (the automated campaign driver sets
 * them), and every other switch answers 0 or does nothing. The custom
 * difficulty scales enemy health, damage and accuracy when it is on; the
 * reaction-speed modifier stays 0, which leaves every character at its own
 * speed rating.
 */
#include "game/debug.h"

#include "launchsvc.h"
#include "lib/memp.h"

s32 g_DebugTurboMode;
s32 g_DebugLineMode;
s32 g_DebugObjectives;
s32 var80062410;
u8 *var8009cc80, *var8009cc84, *var8009cc88;

#define MEMPOOL_5 5

extern "C" {

// [SECTION] switches

s32 debugIsBgRenderingEnabled(void) { return 1; }
s32 debugIsPropRenderingEnabled(void) { return 1; }
s32 debugIsFootstepsEnabled(void) { return 1; }
s32 debugAllowEndLevel(void) { return 1; }
s32 debugIsTurboModeEnabled(void) { return g_DebugTurboMode; }
void debugSetTurboMode(s32 enable) { g_DebugTurboMode = enable; }
s32 debugIsLineModeEnabled(void) { return g_DebugLineMode; }
void debugSetLineModeEnabled(s32 enable) { g_DebugLineMode = enable; }
s32 debugForceAllObjectivesComplete(void) { return g_DebugObjectives; }
Gfx *dmenuRender(Gfx *gdl) { return gdl; }
s32 debug0f11efc4(s32 value) { return value; }

#define OFF(name) \
	s32 name(void) { return 0; }
OFF(debugProcessInput)
OFF(debugGetProfileMode)
OFF(debugIsManPosEnabled)
OFF(debugIsRoomGfxExtraMemEnabled)
OFF(debugIsObjDeformDebugEnabled)
OFF(debugIsRoomStateDebugEnabled)
OFF(debugIsZBufferDisabled)
OFF(debugGetSlowMotion)
OFF(debugGetTilesDebugMode)
OFF(debugGetPadsDebugMode)
OFF(debugDangerousProps)
OFF(debugGetMotionBlur)
OFF(debugIsChrStatsEnabled)
OFF(dmenuGetSelectedOption)
OFF(dprint)
OFF(debug0f119ae8nb)
OFF(debug0f11ed88)
OFF(debug0f11eda0)
OFF(debug0f11eda8)
OFF(debug0f11ede0)
OFF(debug0f11ede8)
OFF(debug0f11edf0)
OFF(debug0f11ee30)
OFF(debug0f11ee38)
OFF(debug0f11ee40)
OFF(debug0f11ee48)
OFF(debug0f11ee50)
OFF(debug0f11ee58)
OFF(debug0f11ee60)
OFF(debug0f11ee68)
OFF(debug0f11ee78)
OFF(debug0f11ee80)
OFF(debug0f11ee98)
OFF(debug0f11eea0)
OFF(debug0f11eea8)
OFF(debug0f11eeb8)
OFF(debug0f11eec0)
OFF(debug0f11eec8)
OFF(debug0f11eed0)
OFF(debug0f11eef0)
OFF(debug0f11ef00)
OFF(debug0f11ef08)
OFF(debug0f11ef10)
OFF(debug0f11ef18)
OFF(debug0f11ef20)
OFF(debug0f11ef28)
OFF(debug0f11ef30)
OFF(debug0f11ef38)
OFF(debug0f11ef40)
OFF(debug0f11ef50)
OFF(debug0f11ef58)
OFF(debug0f11ef60)
OFF(debug0f11ef68)
OFF(debug0f11ef70)
OFF(debug0f11ef80)
OFF(debug0f11ef88)
OFF(debug0f11ef90)
#undef OFF

#define NOTHING(name) \
	void name(void) {}
NOTHING(dmenuSetScaleIndex)
NOTHING(dmenuSetMenu)
NOTHING(dmenuSetSelectedOption)
NOTHING(dmenuNavigateUp)
NOTHING(dmenuNavigateDown)
NOTHING(dmenuNavigateLeft)
NOTHING(dmenuNavigateRight)
NOTHING(debugUpdateMenu)
NOTHING(debugSetManPos)
NOTHING(debug0f11ed10)
NOTHING(debug0f11edf8)
NOTHING(debug0f11ee00)
NOTHING(debug0f11ef98)
NOTHING(debug0f11efa0)
NOTHING(debug0f11efa8)
NOTHING(debug0f11efb0)
NOTHING(debug0f11efbc)
NOTHING(debug0f11efcc)
NOTHING(debug0f11efd4)
NOTHING(debug0f11efdc)
#undef NOTHING

// [SECTION] custom difficulty

f32 qvmodeGetEnemyHealth(void) { return g_MissionConfig.qvmode ? g_MissionConfig.qvmodehealthf : 1.0f; }
f32 qvmodeGetEnemyDamage(void) { return g_MissionConfig.qvmode ? g_MissionConfig.qvmodedamagef : 1.0f; }
f32 qvmodeGetEnemyAccuracy(void) { return g_MissionConfig.qvmode ? g_MissionConfig.qvmodeaccuracyf : 1.0f; }
f32 qvmodeGetEnemyReactionSpeed(void) { return 0.0f; }

// [SECTION] hooks

void func0f175f98(void)
{
	mempResetPool(MEMPOOL_5);
}

void axtitleReset(void)
{
	var80062410 = 0;
	var8009cc80 = (u8 *)mempAlloc(128, MEMPOOL_STAGE);
	var8009cc84 = (u8 *)mempAlloc(128, MEMPOOL_STAGE);
	var8009cc88 = (u8 *)mempAlloc(128, MEMPOOL_STAGE);
}

} // extern "C"
