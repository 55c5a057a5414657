/*
 * The stage loop's own state: difficulty, match limits, the stage clock,
 * the screen fade and the three misc sound slots. The reset, tick and
 * render of a stage (lvReset, lvTick, lvRender, lvStop) are declared in
 * framesvc.h beside the main loop that calls them.
 */
#ifndef QV_GAME_LV_H
#define QV_GAME_LV_H

#include "types.h"
#include "assetcatalog.h"

struct sndstate;

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] state read by the tick and the render

extern s32 g_Difficulty;
extern s32 g_StageTimeElapsed60;
extern f32 g_StageTimeElapsed1f;
extern u32 g_MpTimeLimit60;
extern u32 g_MpScoreLimit;
extern u32 g_MpTeamScoreLimit;
/* The match-countdown sound; the audio layer clears it when the sound ends. */
extern struct sndstate *g_MiscAudioHandle;

// [SECTION] fade (colour RGBA, alpha in the low byte)

extern u32 g_FadePrevColour;
extern u32 g_FadeColour;
extern s32 g_FadeNumFrames;
extern s32 g_FadeDelay;
/* −1 while no fade runs; 0..1 while one does. */
extern f32 g_FadeFrac;

void lvFadeReset(void);
void lvConfigureFade(u32 colour, s32 num_frames);
s32 lvIsFadeActive(void);

// [SECTION] difficulty, limits, clock

s32 lvGetDifficulty(void);
void lvSetDifficulty(s32 difficulty);
void lvSetMpTimeLimit60(u32 limit);
void lvSetMpScoreLimit(u32 limit);
void lvSetMpTeamScoreLimit(u32 limit);
/* The match's limits at stage load (0: none). */
void mpSetStageLimits(s32 time60, s32 score, s32 teamscore);
s32 lvGetStageTime60(void);
f32 lvGetStageTimeInSeconds(void);

// [SECTION] tick rules (lv_tick.cpp)

#define SLOWMOTION_OFF 0
#define SLOWMOTION_ON 1
#define SLOWMOTION_SMART 2

/* The handicap scales not kept by the props or the characters. */
extern f32 g_ExplosionDamageTxScale;
extern f32 g_AutoAimScale;
/* The stage loop's paused flag and the last match-pause state it saw. */
extern s32 var80084014;
extern s32 var80084010;

s32 lvGetSlowMotionType(void);
s32 lvIsPaused(void);
void lvSetPaused(s32 paused);
void lvCheckPauseStateChanged(void);
/* The frame's time step (lvupdate240 and what follows from it), the first part of lvTick. */
void lvUpdateTimeStep(void);
/* Time spent in cutscenes, in 1/60 s; 0 outside them. */
extern s32 g_CutsceneTime240_60;
void lvUpdateCutsceneTime(void);

// [SECTION] match limits and stage clock (lv_match.cpp)

/* Why the match should end this frame (reached scores); cleared every tick. */
extern s32 g_NumReasonsToEndMpMatch;
/* The time and score limits of a normal multiplayer match, after the time step. */
void lvTickMatchLimits(void);
void lvAdvanceStageClock(void);
void lvUpdateSoloHandicaps(void);

// [SECTION] reset of the stage loop and the statistics (lv_reset.cpp)

/* The world drawing switch (0 draws no props, opaque rooms or wall hits); 1 at every reset. */
extern s32 var80084040;
/* Frames on which the lock screen was forced at stage start. */
extern s32 var80084050;
/* The stage loop's state and the g_Vars counters and flags a stage starts with. */
void lvResetStageState(s32 stagenum);
/* Every player's statistics record to its start (the match slot kept); outside a match the first player's controllers. */
void lvResetPlayerStats(void);

// [SECTION] catalog (lv_catalog.cpp)

asset_type_e lvCatalogAssetTypeForId(const char *id);
/* 1 when the stage's catalog record was resolved into out. */
s32 lvResolveStageForScenarioSource(s32 stagenum, catalog_stage_result_t *out);
/* Makes the stage's map the active stage source and switches the loaded assets; returns the stage category or null. */
const char *lvSwitchStageCatalog(s32 stagenum);

// [SECTION] world collision mesh (lv_stage.cpp)

/* 1 when the mesh of the stage's scenario source was added to the world; its id goes to out_id. */
s32 lvAddScenarioSourceColmesh(s32 stagenum, s32 prefer_mp, char *out_id, size_t out_len);
/* The loaded collision meshes of the category's catalog entries (not exclude_id); returns how many added triangles. */
s32 lvAddLoadedCatalogColmeshes(const char *category, const char *exclude_id);

// [SECTION] misc sound slots (lv_sfx.cpp, beside the sound player)

#define LV_NUM_MISC_SFX 3
extern s32 g_MiscSfxActiveTypes[LV_NUM_MISC_SFX];
extern struct sndstate *g_MiscSfxAudioHandles[LV_NUM_MISC_SFX];
extern s32 g_MiscSfxSounds[LV_NUM_MISC_SFX];

void lvResetMiscSfx(void);
s32 lvGetMiscSfxIndex(u32 type);
void lvSetMiscSfxState(u32 type, s32 play);
void lvUpdateMiscSfx(void);

// [SECTION] crosshair threat tracking (lv_threats.cpp)

struct prop;
struct trackedprop;

void lvFindThreats(void);
void lvFindThreatsForProp(struct prop *prop, bool inchild, struct coord *playerpos, s32 *activeslots, f32 *distances);
void func0f168f24(struct prop *prop, bool inchild, struct coord *playerpos, s32 *activeslots, f32 *distances);
s32 lvUpdateTrackedProp(struct trackedprop *trackedprop, s32 index);

#ifdef __cplusplus
}
#endif

#endif
