#ifndef QV_SMOKE_H
#define QV_SMOKE_H
/* The smoke test harness: scripted input, waits, checks and exit codes. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 while a script is armed. */
s32 smokeHarnessIsActive(void);
/* Arms "--smoke <script.json>": 0 without the option, 1 when armed. A
 * script that cannot be read or parsed ends the process with code 2. */
s32 smokeHarnessInit(void);
/* Before the window opens: applies the script's "fixed_step" and "seed"
 * (the command line's seed wins), so every clock steps from the start. */
void smokeHarnessPreInit(void);
/* The boot job has finished: the next tick is the script's frame 0. */
void smokeHarnessBootFinished(void);
/* The renderer has drawn a frame and not yet shown it: a capture due now
 * reads it back. */
void smokeHarnessFrameDrawn(void);
/* Fires the events that are due; ends the run at the timeout (code 1). */
void smokeHarnessTick(void);
/* Reports the result line (once) and ends the process with the code. */
void smokeHarnessExit(s32 code, const char *reason);
/* The main loop's CPU time for one tick (microseconds of the main thread);
 * kept while a script runs and reported with the result as median and 99th
 * percentile, so a smoke run measures the program's frame. */
void smokeRecordFrameCpu(u32 us);
/* Two parts of one game frame (microseconds of the main thread): the
 * stage's own work (its tick and the building of its display list) and the
 * renderer's interpretation of the frame's list; kept and reported beside
 * the tick's time, so a smoke run weighs the stage against the renderer. */
void smokeRecordStageCpu(u32 stageUs, u32 interpretUs);

#ifdef __cplusplus
}
#endif

#endif
