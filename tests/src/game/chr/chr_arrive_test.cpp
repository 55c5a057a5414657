/*
 * The arrival tests: a mover's step against a target with a range of 30,
 * laterally and with the height band of 150.
 */
#include <gtest/gtest.h>

#include "game/chraction.h"

// Runs each row of one table through the three predicates, first with mover and target at y 0,
// then with the mover raised to either side of the height limit.
TEST(ChrArrive, ArrivalFollowsTheLineOfMovementAndTheBoxAroundTheTarget)
{
	const coord target = {{{100, 0, 100}}};
	struct Case {
		const char *what;
		coord prev, cur;
		// Expected results for range 30; standing at (125, 125) is 25 off on each axis but about
		// 35.4 away, so both are 0.
		s32 lateral, moving;
	} cases[] = {
		{"heading through the range", {{{0, 0, 95}}}, {{{80, 0, 98}}}, 1, 1},
		{"heading past, within the box", {{{60, 0, 60}}}, {{{75, 0, 60}}}, 0, 0},
		{"moving away", {{{90, 0, 100}}}, {{{80, 0, 100}}}, 0, 0},
		{"both steps short of the box in x", {{{0, 0, 100}}}, {{{69, 0, 100}}}, 0, 1},
		{"both steps beyond the box in z", {{{100, 0, 131}}}, {{{100, 0, 140}}}, 0, 0},
		{"standing still in range", {{{110, 0, 110}}}, {{{110, 0, 110}}}, 1, 1},
		{"standing still out of range", {{{125, 0, 125}}}, {{{125, 0, 125}}}, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Copies, because the heights are changed below and the row is const.
		coord prev = c.prev, cur = c.cur, t = target;
		coord delta = {{{cur.x - prev.x, 0, cur.z - prev.z}}};
		EXPECT_EQ(posIsMovingTowardsPosOrStoppedInRange(&prev, &delta, &t, 30), c.moving);
		EXPECT_EQ(posIsArrivingLaterallyAtPos(&prev, &cur, &t, 30), c.lateral);
		EXPECT_EQ(posIsArrivingAtPos(&prev, &cur, &t, 30), c.lateral) << "level with the target";
		prev.y = cur.y = 150;
		EXPECT_EQ(posIsArrivingAtPos(&prev, &cur, &t, 30), 0) << "a floor above";
		// The height limit is exclusive: 150 already fails, while 149 leaves the lateral result to
		// decide.
		prev.y = cur.y = 149;
		EXPECT_EQ(posIsArrivingAtPos(&prev, &cur, &t, 30), c.lateral);
	}
}
