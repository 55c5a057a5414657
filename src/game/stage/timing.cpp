/*
 * Frame timing. The clock runs at 46,875,000 counts per second: 781,250
 * counts are one 60th and 195,312 one 240th (the exact 195,312.5 is absorbed
 * by the carried remainder). Each frame rounds the counts elapsed, plus what
 * earlier frames left over, to the nearest whole 60th and 240th; the
 * remainders stay within half a unit either side, so the sums never go
 * negative. With a minimum of `mininc60` 60ths ("Game.TickRateDivisor") the
 * measurement waits until that many have passed. A fixed-step run publishes
 * one 60th and four 240ths every frame and never waits.
 */
#include "game/timing.h"

#include "gamesettings.h"
#include "lib/vars.h"
#include "oslib.h"
#include "repeatrun.h"
#include "system.h"

#define HALF_60TH  390625
#define HALF_240TH 97656

void frametimeInit(void)
{
	g_Vars.thisframestartt = g_Vars.prevframestartt = (s32)osGetCount();
}

void frametimeApply(s32 diffframe60, s32 diffframe240, s32 frametime)
{
	g_Vars.prevframestartt = g_Vars.thisframestartt;
	g_Vars.thisframestartt = frametime;
	g_Vars.diffframe60 = diffframe60;
	g_Vars.diffframe60f = g_Vars.diffframe60freal = (f32)diffframe60;
	g_Vars.prevframestart240 = g_Vars.thisframestart240;
	g_Vars.thisframestart240 += diffframe240;
	g_Vars.diffframe240 = diffframe240;
	g_Vars.diffframe240f = g_Vars.diffframe240freal = (f32)diffframe240;
}

/* How long to sleep before the wait's next look at the clock: most of what
 * is left of the minimum in one sleep, since every wake-up costs the main
 * thread's CPU time, and the last stretch in short steps, since a sleep can
 * overshoot. In 100 ns units, as sysSleep takes them. */
static s64 s_sleepHns(u32 diff)
{
	const s64 countsPerSecond = 60 * (s64)FRAMETIME_COUNTS_PER_60TH;
	const s64 step = 1000; /* 0.1 ms */
	const s64 margin = countsPerSecond / 4000; /* 0.25 ms */
	const s64 left = (s64)g_Vars.mininc60 * FRAMETIME_COUNTS_PER_60TH - HALF_60TH - (s64)g_Vars.lostframetime60t
		- (s64)diff;
	if (left <= 2 * margin) {
		return step;
	}
	return (left - margin) * 10000000 / countsPerSecond;
}

void frametimeCalculate(void)
{
	// A fixed-step run: every frame is one 60th and four 240ths, nothing carried.
	if (repeatRunIsFixedStep()) {
		const u32 now = osGetCount();
		g_Vars.diffframet = (s32)(now - (u32)g_Vars.thisframestartt);
		g_Vars.lostframetime60t = 0;
		g_Vars.lostframetime240t = 0;
		g_Vars.mininc60 = (u32)g_TickRateDiv;
		frametimeApply(1, 4, (s32)now);
		return;
	}
	u32 count;
	u32 d60;
	u32 d240;
	do {
		count = osGetCount();
		u32 diff = count - (u32)g_Vars.thisframestartt;
		g_Vars.diffframet = (s32)diff;
		d60 = (diff + (u32)g_Vars.lostframetime60t + HALF_60TH) / FRAMETIME_COUNTS_PER_60TH;
		d240 = (diff + (u32)g_Vars.lostframetime240t + HALF_240TH) / FRAMETIME_COUNTS_PER_240TH;
		if (g_TickExtraSleep && g_Vars.mininc60 != 0 && d60 < g_Vars.mininc60) {
			sysSleep(s_sleepHns(diff));
		}
	} while (g_Vars.mininc60 != 0 && d60 < g_Vars.mininc60);

	g_Vars.lostframetime60t = (s32)((u32)g_Vars.lostframetime60t + (u32)g_Vars.diffframet - d60 * FRAMETIME_COUNTS_PER_60TH);
	g_Vars.lostframetime240t =
		(s32)((u32)g_Vars.lostframetime240t + (u32)g_Vars.diffframet - d240 * FRAMETIME_COUNTS_PER_240TH);
	g_Vars.mininc60 = (u32)g_TickRateDiv;

	frametimeApply((s32)d60, (s32)d240, (s32)count);
}

void func0f16cf8c(s32 arg0)
{
}

void func0f16cf94(void)
{
}
