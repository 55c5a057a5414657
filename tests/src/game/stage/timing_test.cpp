#include <gtest/gtest.h>

#include <vector>

#include "game/timing.h"
#include "gamesettings.h"
#include "lib/vars.h"
#include "oscalls.h"
#include "repeatrun.h"

namespace {

// A scripted console clock: each read advances it by `step` counts.
OSTime s_now = 0;
OSTime s_step = 0;
int s_reads = 0;

OSTime scriptedClock()
{
	s_reads++;
	OSTime t = s_now;
	s_now += s_step;
	return t;
}

class FrameTiming : public ::testing::Test {
protected:
	void SetUp() override
	{
		saveDiv = g_TickRateDiv;
		saveSleep = g_TickExtraSleep;
		g_TickExtraSleep = 0;
		g_TickRateDiv = 0;
		osSetTimeSource(scriptedClock);
		restart();
	}
	void restart()
	{
		varsInit();
		s_now = start;
		s_step = 0;
		frametimeInit();
	}
	void TearDown() override
	{
		osSetTimeSource(nullptr);
		g_TickRateDiv = saveDiv;
		g_TickExtraSleep = saveSleep;
	}
	// One frame of `counts` with the clock standing still while measured.
	void frame(OSTime counts)
	{
		s_now += counts;
		frametimeCalculate();
	}
	OSTime start = 1000;
	s32 saveDiv = 0;
	s32 saveSleep = 0;
};

TEST_F(FrameTiming, InitTakesTheClock)
{
	EXPECT_EQ(g_Vars.thisframestartt, 1000);
	EXPECT_EQ(g_Vars.prevframestartt, 1000);
}

TEST_F(FrameTiming, CarriesRemaindersOf60thsAnd240ths)
{
	struct Frame {
		OSTime counts;
		s32 d60, d240, lost60, lost240, start240;
	};
	const std::vector<std::vector<Frame>> sequences = {
		// A frame of exactly 1/60 s: 781,250 + 97,656 = 878,906 over 195,312 is 4.
		{ { 781250, 1, 4, 0, 2, 4 }, { 781250, 1, 4, 0, 4, 8 } },
		// Half a 60th minus one count twice: 0 then 1, carrying -2.
		{ { 390624, 0, 2, 390624, 0, 2 }, { 390624, 1, 2, -2, 0, 4 } },
		// Nothing elapsed with no minimum: a frame of 0.
		{ { 0, 0, 0, 0, 0, 0 } },
	};
	for (size_t s = 0; s < sequences.size(); s++) {
		restart();
		s32 prev240 = g_Vars.thisframestart240;
		for (const Frame &f : sequences[s]) {
			frame(f.counts);
			SCOPED_TRACE(testing::Message() << "sequence " << s << " frame " << f.counts);
			EXPECT_EQ(g_Vars.diffframe60, f.d60);
			EXPECT_EQ(g_Vars.diffframe240, f.d240);
			EXPECT_EQ(g_Vars.lostframetime60t, f.lost60);
			EXPECT_EQ(g_Vars.lostframetime240t, f.lost240);
			EXPECT_EQ(g_Vars.thisframestart240, f.start240);
			EXPECT_EQ(g_Vars.prevframestart240, prev240);
			EXPECT_EQ(g_Vars.diffframet, (s32)f.counts);
			EXPECT_FLOAT_EQ(g_Vars.diffframe60f, (f32)f.d60);
			EXPECT_FLOAT_EQ(g_Vars.diffframe60freal, (f32)f.d60);
			EXPECT_FLOAT_EQ(g_Vars.diffframe240f, (f32)f.d240);
			EXPECT_FLOAT_EQ(g_Vars.diffframe240freal, (f32)f.d240);
			prev240 = g_Vars.thisframestart240;
		}
	}
}

TEST_F(FrameTiming, ClockWrapIsHarmless)
{
	s_now = 0xFFFFFFFFull - 100000;
	frametimeInit();
	frame(781250);
	EXPECT_EQ(g_Vars.diffframe60, 1);
	EXPECT_EQ(g_Vars.diffframet, 781250);
	EXPECT_EQ((u32)g_Vars.thisframestartt, (u32)(0xFFFFFFFFull - 100000 + 781250));
}

TEST_F(FrameTiming, MinimumWaitsUntilEnough60thsPassed)
{
	g_Vars.mininc60 = 2;
	g_TickRateDiv = 3;
	s_now += 781250; // called 1/60 s after the previous frame
	s_step = 10000;  // each clock read advances the clock
	s_reads = 0;
	frametimeCalculate();
	// d60 reaches 2 once 1,171,875 counts (1.5/60 s) have passed: read 41.
	EXPECT_EQ(s_reads, 41);
	EXPECT_EQ(g_Vars.diffframet, 1181250);
	EXPECT_EQ(g_Vars.diffframe60, 2);
	EXPECT_EQ(g_Vars.diffframe240, 6);
	EXPECT_EQ(g_Vars.lostframetime60t, 1181250 - 2 * 781250);
	EXPECT_EQ(g_Vars.lostframetime240t, 1181250 - 6 * 195312);
	EXPECT_EQ(g_Vars.mininc60, 3u) << "a changed divisor counts from the next frame";
}

TEST_F(FrameTiming, NoMinimumNeverWaits)
{
	g_Vars.mininc60 = 0;
	s_step = 10000;
	s_reads = 0;
	frametimeCalculate();
	EXPECT_EQ(s_reads, 1);
	EXPECT_EQ(g_Vars.diffframe60, 0);
}

// The host clock, counting its reads.
OSTime countingHostClock()
{
	s_reads++;
	osSetTimeSource(nullptr);
	const OSTime t = osGetTime();
	osSetTimeSource(countingHostClock);
	return t;
}

/* With the sleep between looks at the clock, the wait for the minimum sleeps
 * most of what is left at once: every wake-up costs the main thread's CPU
 * time, and a wait of half a 60th in 0.1 ms steps woke some eighty times.
 * A slower machine only looks fewer times. */
TEST_F(FrameTiming, TheWaitForTheMinimumSleepsMostOfItInOneGo)
{
	g_TickExtraSleep = 1;
	osSetTimeSource(countingHostClock);
	varsInit();
	frametimeInit();
	g_Vars.mininc60 = 1;
	s_reads = 0;
	frametimeCalculate();
	EXPECT_EQ(g_Vars.diffframe60, 1);
	EXPECT_GE(g_Vars.diffframet, 781250 / 2) << "it waited for the half 60th the rounding needs";
	EXPECT_LE(s_reads, 12);
}

TEST(FrameTimingClock, HostClockCountsAt46875PerMillisecond)
{
	osSetTimeSource(nullptr);
	OSTime a = osGetTime();
	u32 c = osGetCount();
	OSTime b = osGetTime();
	EXPECT_LE(a, b);
	EXPECT_EQ(c, (u32)c);
	EXPECT_LT(b - a, (OSTime)46875 * 1000) << "two reads within a second";
}

TEST_F(FrameTiming, AFixedStepPublishesOneSixtiethEveryFrameWhateverTheClock)
{
	osSetTimeSource(nullptr);
	repeatRunResetForTests();
	repeatRunEnableFixedStep();
	g_TickRateDiv = 1;
	varsInit();
	frametimeInit();
	const OSTime t0 = osGetTime();
	// A slow frame, a fast one and several steps at once: each still counts as one 60th.
	for (int steps : { 1, 1, 3, 1 }) {
		for (int i = 0; i < steps; i++) {
			repeatRunAdvanceFrame();
		}
		frametimeCalculate();
		EXPECT_EQ(g_Vars.diffframe60, 1);
		EXPECT_EQ(g_Vars.diffframe240, 4);
		EXPECT_EQ(g_Vars.lostframetime60t, 0);
		EXPECT_EQ(g_Vars.lostframetime240t, 0);
	}
	EXPECT_EQ(g_Vars.thisframestart240, 16);
	EXPECT_EQ(osGetTime() - t0, (OSTime)6 * REPEATRUN_COUNTS_PER_FRAME) << "the console clock moves by frames only";
	EXPECT_EQ(repeatRunMilliseconds(), 100u);
	EXPECT_EQ(repeatRunMicroseconds(), 100000u);
	repeatRunResetForTests();
}

} // namespace
