// Plane routines: crossing fractions and swept circles.
#include <gtest/gtest.h>

#include <float.h>

#include "game/collisionutils.h"

// These tests check three plane routines by feeding them small hand-worked figures. The first
// gives the fraction of a segment at which it meets another line, the second a circle's travel
// until its rim meets a point, and the third the fraction of a move a circle completes before
// meeting an edge. Each has its own value for a miss: 1 for the two fractions, FLT_MAX for the
// travel.
TEST(CollisionUtils, CrossingFractionAlongASegment)
{
	const f32 a[2] = {0, 0}, b[2] = {10, 0};
	const f32 c[2] = {5, -5}, d[2] = {5, 5};
	EXPECT_FLOAT_EQ(func0f1577f0(a, b, c, d), 0.5f);

	const f32 e[2] = {0, 1}, f[2] = {10, 1};
	EXPECT_EQ(func0f1577f0(a, b, e, f), 1.0f) << "parallel";
	const f32 g[2] = {15, -5}, h[2] = {15, 5};
	EXPECT_EQ(func0f1577f0(a, b, g, h), 1.0f) << "beyond the end";
	const f32 i[2] = {-1, -5}, j[2] = {-1, 5};
	EXPECT_EQ(func0f1577f0(a, b, i, j), 1.0f) << "before the start";
	// The other segment's extent does not matter: its line does.
	const f32 k[2] = {2.5f, 100}, l[2] = {2.5f, 200};
	EXPECT_FLOAT_EQ(func0f1577f0(a, b, k, l), 0.25f);
}

TEST(CollisionUtils, CircleTravelToAPoint)
{
	widthxz circle = {10, 0, 0};
	xz dir = {1, 0};
	xz ahead = {50, 0};
	EXPECT_FLOAT_EQ(func0f1578c8(&circle, &dir, &ahead), 40);
	xz side = {50, 6};
	// The rim meets an off-axis point early by sqrt(10² - 6²) = 8, hence 50 - 8 = 42.
	EXPECT_FLOAT_EQ(func0f1578c8(&circle, &dir, &side), 42);
	xz beside = {50, 10.5f};
	EXPECT_EQ(func0f1578c8(&circle, &dir, &beside), FLT_MAX);
	xz inside = {3, 0};
	EXPECT_EQ(func0f1578c8(&circle, &dir, &inside), 0);
	xz behind = {-50, 0};
	EXPECT_EQ(func0f1578c8(&circle, &dir, &behind), FLT_MAX);
}

TEST(CollisionUtils, SweptCircleAgainstAnEdge)
{
	widthxz circle = {10, 0, 0};
	xz e1 = {50, -20}, e2 = {50, 20};

	struct Case {
		const char *what;
		xz move;
		f32 expect;
	} cases[] = {
		{"head-on", {100, 0}, 0.4f},
		{"aslant into the edge", {100, 25}, 0.4f},
		{"past the edge's end: the rim meets the end", {100, 60}, 0.41176471f},
		{"stops short", {30, 0}, 1.0f},
		{"no movement", {0, 0}, 1.0f},
		{"parallel", {0, 100}, 1.0f},
		{"passing beside", {100, 100}, 1.0f},
	};

	// Each case also runs with the ends swapped, because the result must not depend on the edge's
	// direction.
	for (const Case &c : cases) {
		EXPECT_NEAR(func0f1579cc(&circle, &e1, &e2, &c.move), c.expect, 1e-5) << c.what;
		EXPECT_NEAR(func0f1579cc(&circle, &e2, &e1, &c.move), c.expect, 1e-5) << c.what << " (ends swapped)";
	}

	widthxz touching = {10, 45, 0};
	xz m = {100, 0};
	// The centre is 5 from the edge with radius 10, so no movement is allowed.
	EXPECT_EQ(func0f1579cc(&touching, &e1, &e2, &m), 0.0f) << "already overlapping the edge ahead";

	xz point = {50, 0};
	EXPECT_NEAR(func0f1579cc(&circle, &point, &point, &m), 0.4f, 1e-6) << "an edge of length 0 is a point";
}
