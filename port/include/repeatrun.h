#ifndef QV_REPEATRUN_H
#define QV_REPEATRUN_H
/*
 * Runs that repeat: a fixed frame step and a chosen seed.
 *
 * With the fixed step ("--debug-fixed-step", or "fixed_step" in a smoke
 * script) every frame is exactly one 60th: the console clock and the
 * millisecond clocks the GUI and input read advance by one frame's worth
 * at the start of each frame and stand still otherwise, and nothing paces
 * or sleeps. So the state after frame N depends only on the input, never
 * on how fast the machine is. Without it every clock is the wall clock.
 *
 * The seed ("--debug-seed N", or "seed" in a smoke script) replaces the
 * clock's count as the main generator's first seed; every start logs the
 * seed it used, so a run can be repeated from its log.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Console counts of one frame (a 60th of 46,875,000). */
#define REPEATRUN_COUNTS_PER_FRAME 781250u

/* Reads "--debug-fixed-step" and "--debug-seed" (logged when refused). */
void repeatRunInitFromCli(void);
/* Turns the fixed step on (idempotent); installs the frame-stepped clocks. */
void repeatRunEnableFixedStep(void);
s32 repeatRunIsFixedStep(void);
/* One frame on: the stepped clocks advance by a 60th. Called once per frame. */
void repeatRunAdvanceFrame(void);
/* The stepped clocks: console counts, milliseconds and microseconds since the first frame. */
u64 repeatRunCounts(void);
u32 repeatRunMilliseconds(void);
u64 repeatRunMicroseconds(void);

/* A seed chosen for this run (the command line wins over a script's). */
void repeatRunSetSeed(u32 seed);
/* 1 with *seed set when a seed was chosen, 0 when the clock seeds. */
s32 repeatRunGetSeed(u32 *seed);

/* Tests: back to the wall clock (every clock it stepped) and no seed. */
void repeatRunResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
