/*
 * Frame pacing: the deadline is the previous frame's time plus one frame
 * period. The wait sleeps until 1.5 ms before it (sleeps overshoot a little)
 * and spins the rest; a frame that started late resets the schedule.
 */
#include "gfx_pacing.h"

namespace {

const int64_t kHnsPerSecond = 10000000;
const int64_t kWakeEarly = 15000; /* 1.5 ms */
const int64_t kOnTime = 10000;    /* 1 ms */

} // namespace

uint64_t gfx_pace_ticks_to_hns(uint64_t ticks, uint64_t frequency)
{
	if (frequency == 0) {
		return 0;
	}
	return ticks / frequency * (uint64_t)kHnsPerSecond + ticks % frequency * (uint64_t)kHnsPerSecond / frequency;
}

uint64_t gfx_pace_frame(uint64_t previous_time, int target_fps, const struct GfxPaceClock *clock)
{
	if (target_fps <= 0) {
		return clock->now(clock->user);
	}
	const uint64_t next = previous_time + (uint64_t)(kHnsPerSecond / target_fps);
	const int64_t left = (int64_t)(next - clock->now(clock->user)) - kWakeEarly;
	const bool slept = left > 0;
	if (slept) {
		clock->sleep(clock->user, left);
	}
	uint64_t now = clock->now(clock->user);
	while (now < next) {
		clock->relax(clock->user);
		now = clock->now(clock->user);
	}
	return (slept && now - next < (uint64_t)kOnTime) ? next : now;
}
