#ifndef QV_GFX_PACING_H
#define QV_GFX_PACING_H
/*
 * Frame pacing of the window back-ends: wait for the frame's deadline (sleep
 * until 1.5 ms before it, spin the rest), then the caller swaps. Times are
 * in 100-nanosecond units from a clock the caller provides, so tests drive
 * it with a fake one.
 */
#include <stdint.h>

struct GfxPaceClock {
	uint64_t (*now)(void *user);               /* current time, 100 ns units */
	void (*sleep)(void *user, int64_t hns);    /* high-resolution sleep */
	void (*relax)(void *user);                 /* one spin-wait step */
	void *user;
};

/* Waits for previous_time + one frame at target_fps (not 0) and returns the
 * new previous_time: the deadline when the frame was on time, else the
 * actual time, so a late frame resets the schedule instead of catching up. */
uint64_t gfx_pace_frame(uint64_t previous_time, int target_fps, const struct GfxPaceClock *clock);

/* Performance-counter ticks as 100 ns units, without overflow. */
uint64_t gfx_pace_ticks_to_hns(uint64_t ticks, uint64_t frequency);

#endif
