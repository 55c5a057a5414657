#ifndef QV_QVMAIN_INTERNAL_H
#define QV_QVMAIN_INTERNAL_H
/*
 * The main loop's pieces, so tests can drive a stage pass frame by frame
 * without entering the loop that never returns.
 */
#include "qvmain.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The once-only entry of mainLoop (before the first stage). */
void mainLoopEnter(void);
/* The per-stage reset at the start of every pass. */
void mainStageStart(void);
/* One pass of the paced tick loop; returns 1 when a frame ran. */
s32 mainTickLoopPass(void);
/* Ends the process in order when a quit was requested (SIGTERM, SIGINT). */
void mainHonourQuitRequest(void);
/* The stage stop after the tick loop; loads the pending stage number. */
void mainStageStop(void);
/* The row of g_StageAllocations8Mb used for a stage (the end row when none matches). */
s32 mainFindStageAllocation(s32 stagenum);
/* Replaces the tick loop's sleep (units of 100 ns); null restores sysSleep. */
void mainSetSleepForTest(void (*sleep)(s64 hns));

#ifdef __cplusplus
}
#endif

#endif
