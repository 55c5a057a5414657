/*
 * Runs that repeat: the fixed frame step and the chosen seed.
 *
 * The stepped time is one counter of console counts, advanced by a 60th at
 * the start of every frame the main loop runs. The console clock, the GUI's
 * clock and the input clocks all read it once the fixed step is on, so they
 * agree with each other and with the frame count; the log's time stamps and
 * the smoke harness's own timeout stay on the wall clock, since they measure
 * the run rather than steer it.
 */
#include "repeatrun.h"

#include <errno.h>
#include <stdlib.h>

#include <atomic>

#include "../input/actionmap_internal.h"
#include "../input/input_internal.h"
#include "inputctx.h"
#include "qvgui.h"
#include "system.h"

// Programs without the GUI library have no GUI clock to step.
#pragma weak qvguiSetClock

static std::atomic<s32> s_FixedStep{0};
static u64 s_Counts;
static s32 s_HasSeed;
static u32 s_Seed;

static u32 s_msClock(void)
{
	return repeatRunMilliseconds();
}

static u64 s_usClock(void)
{
	return repeatRunMicroseconds();
}

void repeatRunEnableFixedStep(void)
{
	if (s_FixedStep.exchange(1)) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "REPEAT: fixed step on (one 60th a frame, no pacing)");
	actionmapSetClock(s_msClock);
	inputSetClock(s_usClock);
	inputCtxSetClock(s_msClock);
	if (qvguiSetClock) {
		qvguiSetClock(s_msClock);
	}
}

s32 repeatRunIsFixedStep(void)
{
	return s_FixedStep.load(std::memory_order_relaxed);
}

void repeatRunAdvanceFrame(void)
{
	s_Counts += REPEATRUN_COUNTS_PER_FRAME;
}

u64 repeatRunCounts(void)
{
	return s_Counts;
}

u32 repeatRunMilliseconds(void)
{
	return (u32)(s_Counts / 46875u);
}

u64 repeatRunMicroseconds(void)
{
	// 46.875 counts a microsecond, which is 375 / 8.
	return s_Counts * 8u / 375u;
}

void repeatRunSetSeed(u32 seed)
{
	s_Seed = seed;
	s_HasSeed = 1;
}

s32 repeatRunGetSeed(u32 *seed)
{
	if (s_HasSeed && seed) {
		*seed = s_Seed;
	}
	return s_HasSeed;
}

void repeatRunInitFromCli(void)
{
	if (sysArgCheck("--debug-fixed-step")) {
		repeatRunEnableFixedStep();
	}
	const char *text = sysArgGetString("--debug-seed");
	if (!text) {
		return;
	}
	char *end = nullptr;
	errno = 0;
	const unsigned long long v = strtoull(text, &end, 0);
	if (!text[0] || text[0] == '-' || !end || *end != '\0' || errno == ERANGE || v > 0xFFFFFFFFull) {
		sysLogPrintf(LOG_WARNING, "REPEAT: --debug-seed wants a number from 0 to 4294967295, not '%s'; the clock seeds",
			text);
		return;
	}
	repeatRunSetSeed((u32)v);
}

void repeatRunResetForTests(void)
{
	if (s_FixedStep.load()) {
		actionmapSetClock(nullptr);
		inputSetClock(nullptr);
		inputCtxSetClock(nullptr);
		if (qvguiSetClock) {
			qvguiSetClock(nullptr);
		}
	}
	s_FixedStep = 0;
	s_Counts = 0;
	s_HasSeed = 0;
	s_Seed = 0;
}
