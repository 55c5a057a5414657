#ifndef QV_ACTIONMAP_INTERNAL_H
#define QV_ACTIONMAP_INTERNAL_H
/*
 * What the three files of the action map share: actionmap.cpp (contexts,
 * defaults, classification), actionmap_binds.cpp (key names, binding
 * strings, profiles, tuning) and actionmap_poll.cpp (state, dispatch,
 * polling, queries). Nothing outside them (and their tests) includes this.
 */
#include <stddef.h>

#include "actionmap.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Every context in the fixed order of configuration strings and profile sections. */
static InputMappingContext *const s_AllImcs[ACTIONMAP_NUM_IMCS] = {
	&g_ImcGameplay, &g_ImcCutscene, &g_ImcMission, &g_ImcCombatSim, &g_ImcVehicle,
	&g_ImcForgeSession, &g_ImcForge, &g_ImcObserver, &g_ImcMenu, &g_ImcPauseMenu,
	&g_ImcDebugOverlay, &g_ImcTextInput,
};

// actionmap.cpp
const char *actionmapGetActionName(s32 action);     /* profile name, null for 105 to 120 */
const char *actionmapGetActionEnumName(s32 action); /* "ACTION_MOVE_FORWARD" ... */
s32 actionmapGetNumActive(void);
InputMappingContext *actionmapGetActive(s32 index); /* 0 = highest priority */
/* Drops the player's keys (and empty slots) from a mapping, keeping the others in order. */
s32 actionmapRemovePlayerKeys(InputMapping *m, s32 player);

// actionmap_binds.cpp
void actionmapBindsReset(void);
/* The binding string of a player and action (ACTIONMAP_BINDSTR_LEN bytes), null out of range. */
char *actionmapBindStr(s32 player, s32 action);
void initDefaultBindStrings(void);
void actionmapRegisterConfig(void);
void buildContextBindStr(const InputMappingContext *ctx, s32 player, s32 action, char *out, size_t outlen);
void buildBindStr(s32 player, s32 action, char *out, size_t outlen);
void parseBindStr(InputMappingContext *imc, s32 player, s32 action, const char *str);
void actionmapSerializeHoldOverridesToIniStr(void);
void actionmapParseHoldOverridesFromIniStr(void);
const char *actionmapGetHoldOverridesIniStr(void);
void actionmapSetHoldOverridesIniStr(const char *text);
/* Applies profile text (the file's bytes) after restoring player 0's defaults. */
void actionmapApplyProfileText(const char *text, size_t len);

// actionmap_poll.cpp
void actionmapPollReset(void);
/* The clock of press and release times (SDL ticks); tests pass their own. */
typedef u32 (*ActionmapClockFn)(void);
void actionmapSetClock(ActionmapClockFn fn);
u32 actionmapNow(void);
ActionState *actionmapGetState(s32 player, s32 action);
void applyRadialStick2D(f32 *x, f32 *y, f32 dz, f32 sens);
s32 actionmapGetStickLatch(s32 player, s32 index);

#ifdef __cplusplus
}

#include <string>
/* The profile file's text for the current bindings. */
std::string actionmapBuildProfileText(void);
#endif

#endif
