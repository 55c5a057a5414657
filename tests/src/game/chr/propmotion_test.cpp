/*
 * The eased approach: acceleration up to the top speed, braking in time,
 * arrival, the speed kept on arrival, frames without ticks, and angles the
 * short way round.
 */
#include <gtest/gtest.h>

#include "game/propmotion.h"
#include "lib/vars.h"

namespace {

// Sets the tick length for one scope. The destructor puts back 1, not the previous value, so
// guards must not be nested.
struct Ticks {
	explicit Ticks(s32 n) { g_Vars.lvupdate60 = n; }
	~Ticks() { g_Vars.lvupdate60 = 1; }
};

} // namespace

TEST(PropMotion, ApproachAcceleratesBrakesAndArrives)
{
	struct Case {
		const char *what;
		f32 d, target, v;
		s32 ticks;
		f32 wantd, wantv;
	} cases[] = {
		{"accelerates from rest", 0, 100, 0, 1, 1, 1},
		{"is held at the top speed", 0, 100, 5, 1, 5, 5},
		{"brakes when the stopping distance reaches the target", 90, 100, 5, 1, 94.5f, 4.5f},
		{"brakes but never below the deceleration", 99.7f, 100, 0.6f, 1, 100, 0.5f},
		{"arrives and keeps its speed", 98, 100, 3, 1, 100, 2.5f},
		{"no ticks: nothing changes", 10, 100, 2, 0, 10, 2},
		{"backwards", 100, 0, 0, 2, 97, -2},
		{"a reverse speed turns round through the deceleration", 50, 100, -2, 1, 48.5f, -1.5f},
		{"on target at rest leaves with minus the acceleration", 100, 100, 0, 1, 100, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Ticks t(c.ticks);
		f32 d = c.d, v = c.v;
		// Acceleration 1, deceleration 0.5, top speed 5. At speed 5 the stopping distance is 25 /
		// (2 * 0.5) = 25, more than the 10 left from 90, so the speed drops to 4.5 and the value
		// reaches 94.5. Two ticks backwards from rest add -1 and then -2, giving 97.
		applySpeed(&d, c.target, &v, 1, 0.5f, 5);
		EXPECT_NEAR(d, c.wantd, 1e-4);
		EXPECT_NEAR(v, c.wantv, 1e-4);
	}
}

TEST(PropMotion, WithoutDecelerationAMovingValueKeepsItsSpeed)
{
	Ticks t(3);
	f32 d = 0, v = 2;
	// Dividing by the zero deceleration makes the stopping distance infinite, so it always brakes,
	// but by 0: three ticks of 2 give 6.
	applySpeed(&d, 100, &v, 1, 0, 5);
	EXPECT_FLOAT_EQ(v, 2) << "an endless stopping distance: never speeds up, never brakes";
	EXPECT_FLOAT_EQ(d, 6);
}

TEST(PropMotion, RotationTurnsTheShortWayAndWraps)
{
	struct Case {
		f32 angle, target, wantangle, wantspeed;
	} cases[] = {
		{0.1f, 6.2f, 0, -0.1f},
		{6.2f, 0.1f, 6.2f + 0.1f - 6.282185f, 0.1f},
		{1.0f, 2.0f, 1.1f, 0.1f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.target);
		Ticks t(1);
		f32 a = c.angle, v = 0;
		// From 0.1 to 6.2 the direct way is 6.1, the way through zero about 0.18, so the speed
		// turns negative. A result past the full turn of 6.282185 is wrapped: 6.2 + 0.1 becomes
		// about 0.018.
		applyRotation(&a, c.target, &v, 0.1f, 0.2f, 0.3f);
		EXPECT_NEAR(v, c.wantspeed, 1e-5);
		EXPECT_NEAR(a, c.wantangle, 1e-4);
		EXPECT_GE(a, 0);
		EXPECT_LT(a, 6.282185f);
	}
}
