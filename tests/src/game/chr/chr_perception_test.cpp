/*
 * Angles, fields of view, distances and the sighting records of a guard
 * on the tick loop's arena.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "chrtick.h"
#include "game/chraction.h"
#include "lib/vars.h"

using namespace qvtest;

TEST(ChrPerception, AnglesAndFieldsOfViewFollowTheFacing)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);  // (2000, 2000)
	chrdata *t = w.create(2, 1);  // (2000, 700): straight behind a guard facing +z
	ASSERT_NE(g, nullptr);
	ASSERT_NE(t, nullptr);
	g->target = (s16)(t->prop - g_Vars.props);
	chrSetLookAngle(g, 0);
	chrSetLookAngle(t, 0);

	struct Case {
		f32 facing;
		f32 want;
	} cases[] = {
		{0, CHR_TURN / 2},
		{CHR_TURN / 2, 0},
		{CHR_TURN / 4, CHR_TURN / 4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.facing);
		chrSetLookAngle(g, c.facing);
		const f32 a = chrGetAngleToTarget(g);
		EXPECT_NEAR(a, c.want, 2e-3);
		EXPECT_GE(a, 0);
		EXPECT_LT(a, CHR_TURN);
	}

	// A field of view of 32/256 of the turn is 45 degrees either side.
	chrSetLookAngle(g, CHR_TURN / 2 - 0.7f);
	EXPECT_EQ(chrIsTargetInFov(g, 32, 0), 1);
	EXPECT_EQ(chrIsTargetInFov(g, 32 + 256, 0), 1) << "only the low 8 bits count";
	EXPECT_EQ(chrIsTargetInFov(g, 16, 0), 0);
	EXPECT_EQ(chrIsTargetInFov(g, 32, 1), 0) << "measured from the back";
	coord ahead = {{{2000, 0, 1000}}};
	EXPECT_EQ(chrIsLookingAtPos(g, &ahead, 32), 1);

	// The target faces +z, away from the guard behind it... the guard is ahead of it.
	EXPECT_NEAR(chrGetAngleFromTargetsFov(g), 0, 2e-3);
	EXPECT_EQ(chrIsInTargetsFovX(g, 8), 1);
}

TEST(ChrPerception, DistancesToPropsCoordsPadsAndTheDistanceLost)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	chrdata *t = w.create(2, 1);
	ASSERT_NE(g, nullptr);
	ASSERT_NE(t, nullptr);
	g->target = (s16)(t->prop - g_Vars.props);
	g->prop->pos.y = t->prop->pos.y = 0;
	EXPECT_NEAR(chrGetDistanceToTarget(g), 1300, 0.5f);
	EXPECT_NEAR(chrGetDistanceToChr(g, 2), 1300, 0.5f);
	EXPECT_EQ(chrGetDistanceToChr(g, 77), 0) << "no such character";
	coord c = {{{2300, 400, 2400}}};
	EXPECT_NEAR(chrGetDistanceToCoord(g, &c), sqrtf(300 * 300 + 400 * 400 + 400 * 400), 0.5f);
	EXPECT_NEAR(chrGetLateralDistanceToCoord(g, &c), 500, 0.5f);
	EXPECT_NEAR(chrGetSquaredDistanceToCoord(g, &c), 410000, 50);
	EXPECT_NEAR(chrGetDistanceToPad(g, 0), sqrtf(1500 * 1500 * 2), 0.5f);
	EXPECT_NEAR(chrGetLateralDistanceToPad(g, 0), sqrtf(1500 * 1500 * 2), 0.5f);
	EXPECT_NEAR(chrGetDistanceFromTargetToPad(g, 0), sqrtf(1500 * 1500 + 200 * 200), 0.5f);
	EXPECT_EQ(chrGetDistanceToPad(g, -1), 0) << "no pad";
	g->padpreset1 = 5;
	EXPECT_NEAR(chrGetDistanceToPad(g, 9000), 0, 0.5f) << "9000 names the pad preset";
	g->prop->pos.y = 200;
	EXPECT_FLOAT_EQ(chrGetSameFloorDistanceToPad(g, 1), 100000000.0f) << "another floor";
	g->prop->pos.y = 100;
	EXPECT_NEAR(chrGetSameFloorDistanceToPad(g, 1), 1300, 0.5f);

	// The target's offsets over the last thirty sixtieths, oldest at bdstart.
	for (s32 i = 0; i < 60; i += 2) {
		g->bdlist[i] = 0;
		g->bdlist[i + 1] = 0;
	}
	g->bdstart = 10;
	g->bdlist[10] = 30;   // oldest (30, 40): 50 away
	g->bdlist[11] = 40;
	g->bdlist[8] = 60;    // newest (60, 80): 100 away
	g->bdlist[9] = 80;
	EXPECT_EQ(chrGetDistanceLostToTargetInLastSecond(g), 50);
}

TEST(ChrPerception, SightingAndHearingRecordsLastTenSeconds)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	g_Vars.lvframe60 = 1000;
	EXPECT_EQ(chrSawTargetRecently(g), 0) << "never";
	chrRecordLastSeeTargetTime(g);
	chrRecordLastVisibleTargetTime(g);
	chrRecordLastHearTargetTime(g);
	EXPECT_EQ(g->lastseetarget60, 1000);
	EXPECT_EQ(g->lastvisibletarget60, 1000);
	EXPECT_EQ(chrIsHearingTarget(g), 1);
	g_Vars.lvframe60 = 1599;
	EXPECT_EQ(chrSawTargetRecently(g), 1);
	EXPECT_EQ(chrHeardTargetRecently(g), 1);
	g_Vars.lvframe60 = 1600;
	EXPECT_EQ(chrSawTargetRecently(g), 0);
	EXPECT_EQ(chrHeardTargetRecently(g), 0);

	g->chrflags |= 0x4;
	EXPECT_EQ(chrResetNearMiss(g), 1);
	EXPECT_EQ(chrResetNearMiss(g), 0);

	// The tick clears the hearing bit at its end.
	g->sleep = 0;
	g->chrflags |= CHRC_ALWAYSTICK;
	w.frame();
	EXPECT_EQ(chrIsHearingTarget(g), 0);
}
