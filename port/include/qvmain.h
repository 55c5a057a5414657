#ifndef QV_QVMAIN_H
#define QV_QVMAIN_H
/*
 * The game's outer loop: `mainProc` initialises the console-era engine once
 * and runs `mainLoop`, which never returns. Each pass of the loop loads one
 * stage, runs the paced tick loop (one `mainTick` per game frame) until a
 * stage change is requested, and stops the stage. Other subsystems request
 * stage changes with `mainChangeToStage` and end a mission or match with
 * `mainEndStage`. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define STAGE_TITLE       0x5a
#define STAGE_CITRAINING  0x26 /* the menu stage */
#define STAGE_IS_TITLE_RANGE(stagenum) ((u32)((stagenum) - STAGE_TITLE) <= 2)

extern s32 g_StageNum;
/* Pending stage change, -1 when none; the tick loop runs while it is negative. */
extern s32 g_MainChangeToStageNum;
extern s32 g_MainGameLogicEnabled;
extern s32 g_MainIsEndscreen;
/* 1 until mainInit completes. */
extern s32 g_MainIsBooting;
extern s32 g_MainMemaHeapSize;
extern s32 g_DoBootPakMenu;

/* One row of the per-stage memory argument strings; the last row (stage 0)
 * holds the default. */
typedef struct stageallocation {
	s32 stagenum;
	const char *string;
} stageallocation;
extern const stageallocation g_StageAllocations8Mb[];

/* Initialises the console-era engine and runs the stage loop; never returns. */
void mainProc(void);
void mainInit(void);
void mainLoop(void);
/* One game frame. */
void mainTick(void);
/* Requests a change to that stage at the end of the current frame. */
void mainChangeToStage(s32 stagenum);
/* Ends the current mission or match and starts the end screen. */
void mainEndStage(void);
/* The console-era end-of-level entry: objectives, then mainEndStage. */
void func0000e990(void);
s32 mainGetStageNum(void);
s32 qvmainGetLvFrame60(void);
s32 qvmainGetInteractPromptActionPlayer(void);
/* A console-era debug hook; does nothing. */
void mainOverrideVariable(const char *name, void *value);
void mempLockImpl(void);
void mempUnlockImpl(void);

#ifdef __cplusplus
}
#endif

#endif
