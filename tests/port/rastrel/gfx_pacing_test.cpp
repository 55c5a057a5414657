#include <gtest/gtest.h>

#include <vector>

#include "gfx_pacing.h"

namespace {

/* A clock the test moves: sleeps advance it by what was asked plus an
 * overshoot, each spin step by a fixed amount. */
struct FakeClock {
	uint64_t now = 0;
	int64_t overshoot = 0;
	uint64_t spin_step = 1000;
	std::vector<int64_t> sleeps;
	int spins = 0;

	GfxPaceClock clock()
	{
		return {[](void *u) { return static_cast<FakeClock *>(u)->now; },
			[](void *u, int64_t hns) {
				FakeClock *c = static_cast<FakeClock *>(u);
				c->sleeps.push_back(hns);
				c->now += (uint64_t)(hns + c->overshoot);
			},
			[](void *u) {
				FakeClock *c = static_cast<FakeClock *>(u);
				c->spins++;
				c->now += c->spin_step;
			},
			this};
	}
};

TEST(GfxPacing, OnTimeFramesAdvanceByExactlyOnePeriod)
{
	struct Case {
		int fps;
		uint64_t period;
	} cases[] = {{120, 83333}, {60, 166666}, {144, 69444}, {30, 333333}};
	for (const Case &c : cases) {
		FakeClock fake;
		fake.now = 5000000;
		const GfxPaceClock clock = fake.clock();
		uint64_t previous = fake.now;
		for (int frame = 1; frame <= 5; frame++) {
			fake.now += 20000; // the frame's own work: 2 ms
			previous = gfx_pace_frame(previous, c.fps, &clock);
			EXPECT_EQ(previous, 5000000 + frame * c.period) << c.fps << " fps, frame " << frame;
			EXPECT_GE(fake.now, previous);
		}
		// Each wait slept until 1.5 ms before the deadline, then spun.
		ASSERT_EQ(fake.sleeps.size(), 5u);
		EXPECT_EQ(fake.sleeps[0], (int64_t)c.period - 20000 - 15000);
		EXPECT_GT(fake.spins, 0);
	}
}

TEST(GfxPacing, LateFrameResetsTheSchedule)
{
	FakeClock fake;
	const GfxPaceClock clock = fake.clock();
	uint64_t previous = 0;
	fake.now = 0;
	previous = gfx_pace_frame(previous, 120, &clock);
	EXPECT_EQ(previous, 83333u);

	// A frame that took 100 ms: no sleep, no spin, the schedule restarts now.
	fake.now = previous + 1000000;
	const uint64_t late = fake.now;
	const size_t sleeps = fake.sleeps.size();
	previous = gfx_pace_frame(previous, 120, &clock);
	EXPECT_EQ(previous, late);
	EXPECT_EQ(fake.sleeps.size(), sleeps);

	// A sleep that overshoots the deadline by 1 ms or more also restarts it.
	fake.overshoot = 30000;
	const uint64_t deadline = previous + 83333;
	previous = gfx_pace_frame(previous, 120, &clock);
	EXPECT_EQ(previous, fake.now);
	EXPECT_GE(previous, deadline + 10000);

	// Inside 1 ms of the deadline it keeps the schedule.
	fake.overshoot = 9000;
	const uint64_t next = previous + 83333;
	previous = gfx_pace_frame(previous, 120, &clock);
	EXPECT_EQ(previous, next);
}

TEST(GfxPacing, NoTargetMeansNoWait)
{
	FakeClock fake;
	fake.now = 777;
	const GfxPaceClock clock = fake.clock();
	EXPECT_EQ(gfx_pace_frame(0, 0, &clock), 777u);
	EXPECT_TRUE(fake.sleeps.empty());
	EXPECT_EQ(fake.spins, 0);
}

TEST(GfxPacing, CounterTicksConvertWithoutOverflow)
{
	struct Case {
		uint64_t ticks, freq, hns;
	} cases[] = {
		{1000000000, 1000000000, 10000000},            // 1 s at 1 GHz
		{1500, 1000, 15000000},                       // 1.5 s
		{UINT64_MAX / 2, 1000000000, 92233720368547758ull}, // ~292 years at 1 GHz: no wrap
		{3, 3000000, 10},
		{5, 0, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(gfx_pace_ticks_to_hns(c.ticks, c.freq), c.hns) << c.ticks << "/" << c.freq;
	}
}

} // namespace
