/*
 * What the stage's reset, stop and tick call of subsystems whose headers
 * do not declare it yet. Each has a weak least form in
 * lv_stage_standins.cpp that the real service replaces where it is linked.
 */
#ifndef QV_GAME_LV_STAGE_LOCAL_H
#define QV_GAME_LV_STAGE_LOCAL_H
#include "types.h"

extern "C" {

/* Called by every least form with its own name; tests set it to follow the order of a stage load. */
extern void (*g_LvStandinRecorder)(const char *name);
void lvStandinRecord(const char *name);

extern s32 g_WeatherActive;
extern s32 g_NbombsActive;
extern s32 g_FileState;

// reset
void cheatsReset(void);
void hudmsgsReset(void);
void netServerStageStart(void);
void netClientSyncRng(void);
void skyReset(s32 stagenum);
void vtxstoreReset(void);
void psReset(void);
void manifestSPRescanSetup(s32 stagenum);
void varsReset(void);
void bodiesReset(s32 stagenum);
void explosionsReset(void);
void smokeReset(void);
void sparksReset(void);
void weatherReset(void);
void starsReset(void);
void func0f0099a4(void);
void boltbeamsReset(void);
void lasersightsReset(void);
void shardsReset(void);
void frReset(void);
void dtReset(void);
void htReset(void);
void menuReset(void);
void creditsReset(void);
void casingsReset(void);
void amReset(void);
void invReset(void);
void bgunReset(void);
void playerLoadDefaults(void);
void playerReset(void);
s32 spawnPoolIsReady(void);
void mpOrchestrateMatchStartSpawns(void);
void playerSpawn(void);
void bheadReset(void);
void acousticReset(void);
void portalsReset(void);
void mpCalculateTeamIsOnlyAi(void);
void paksReset(void);
void bootmenuReset(void);
void netSyncIdsAllocate(void);

// stop
void paksStop(s32 disablepolling);
void explosionsStop(void);
void smokeStop(void);
void shardsStop(void);
void propsStop(void);
void objsStop(void);
void weatherStop(void);
void bgunStop(void);
void psStop(void);
void hudmsgsStop(void);
void menuStop(void);
void menuTick(void);
void menuPlaySound(s32 menusound);

// tick
s32 scenarioSourceLevelGraphRecordTick(const char *reason);
void paksTick(void);
void bgunTickBoost(void);
void hudmsgsTick(void);
void pakExecuteDebugOperations(void);
void vtxstoreTick(void);
void roomsTick(void);
void skyTick(void);
void casingsTick(void);
void shardsTick(void);
void sparksTick(void);
void wallhitsTick(void);
void splatsTick(void);
void weatherTick(void);
void nbombsTick(void);
void boltbeamsTick(void);
void amTick(void);
void propsTick(void);
void propsTickPadEffects(void);
void chrUnsetStageFlag(struct chrdata *chr, u32 flag);
/* The device-training record; bit 0 of its first byte is set while the training runs. */
struct trainingdata *dtGetData(void);
void frTick(void);
void dtTick(void);
void htTick(void);
void playerTick(s32 arg0);

/* The title sequence's entry points, where it is linked (weak references: null when not). */
__attribute__((weak)) void titleReset(void);
__attribute__((weak)) void titleTick(void);
__attribute__((weak)) void titleTickOld(void);
}

#endif
