/*
 * Standing, kneeling, scripted animations and turning through the headless
 * tick loop: an action started while the model merges takes its animation
 * only once the merge ends, the wall check that runs only off screen, the
 * 10° and 20° facing thresholds, chrTurn's results, backwards animations,
 * the dodge refusals by race and a blocked run.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "chrtick.h"
#include "game/chraction.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

// Radians per degree, a hair under pi/180 (0.0174533); 15 * DEG comes to 0.26176 rad.
constexpr f32 DEG = 0.017450513f;

// Callers get a guard whose stand has finished merging, so an animation they start is not held
// back by the merge of an earlier one. The checks inside are EXPECTs because gtest's ASSERT macros
// work only in functions that return void.
chrdata *standingGuard(ChrTickWorld &w, s32 padnum, s32 body = 10)
{
	chrdata *g = w.create(1, padnum, body);
	EXPECT_NE(g, nullptr);
	for (s32 i = 0; i < 30; i++) {
		w.frame();
	}
	EXPECT_EQ(g->actiontype, ACT_STAND);
	EXPECT_FALSE(modelIsAnimMerging(g->model));
	return g;
}

// Packs an absolute facing into an entity id, 65536 units to the full turn: the guard's present
// facing plus offset radians. A sum of pi/2 gives 16384.
u32 facingEntity(chrdata *g, f32 offset)
{
	f32 a = chrGetInverseTheta(g) + offset;
	// One subtraction wraps the sum, so offset may be at most one full turn. It must not make the
	// sum negative either, because the cast below goes to an unsigned type.
	if (a >= 6.2831855f) {
		a -= 6.2831855f;
	}
	return (u32)(a * 65536.0f / 6.2831855f + 0.5f);
}

} // namespace

TEST(ChrActions, StartingWhileTheModelMergesSetsTheStateNowAndTheAnimationAfterTheMerge)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 5);
	// A fresh stand animation with a 16-frame merge.
	modelSetAnimation(g->model, ANIM_006A, 0, 0, 0.25f, 16);
	w.frame();
	// The test means nothing unless the merge is still under way here, one frame into its 16.
	ASSERT_TRUE(modelIsAnimMerging(g->model));

	// State and animation part ways here: the action changes at once, while CHRH_NEEDANIM records
	// that its animation is still owed.
	chrKneel(g);
	EXPECT_EQ(g->actiontype, ACT_KNEEL);
	EXPECT_TRUE(g->hidden & CHRH_NEEDANIM);
	EXPECT_EQ(modelGetAnimNum(g->model), ANIM_006A);

	s32 frames = 0;
	// The cap of 40 frames turns an animation that never arrives into a failed check below instead
	// of an endless loop.
	while (modelGetAnimNum(g->model) != ANIM_KNEEL_SHOOT_RIGHT_HAND && frames < 40) {
		// Sampled before the frame and again after it. The frame that ends the merge may already
		// bring in the kneel animation, so ANIM_006A is demanded only when the merge spans the
		// whole frame.
		const bool merging = modelIsAnimMerging(g->model);
		w.frame();
		frames++;
		if (merging && modelIsAnimMerging(g->model)) {
			EXPECT_EQ(modelGetAnimNum(g->model), ANIM_006A) << "no new animation while merging";
		}
	}
	EXPECT_EQ(modelGetAnimNum(g->model), ANIM_KNEEL_SHOOT_RIGHT_HAND);
	EXPECT_FALSE(g->hidden & CHRH_NEEDANIM);
	EXPECT_GT(frames, 4);
	EXPECT_EQ(g->actiontype, ACT_KNEEL);

	// Standing up from the kneel plays its stand-up part.
	chrStand(g);
	// The stand is entered at once, but prestand 1 marks that the guard is still getting up, with
	// the animation placed at frame 109.
	EXPECT_EQ(g->actiontype, ACT_STAND);
	EXPECT_EQ(g->act_stand.prestand, 1);
	EXPECT_FLOAT_EQ(modelGetCurAnimFrame(g->model), 109);
}

TEST(ChrActions, TheWallCheckRunsOnlyWhileTheStandIsOffScreen)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 3);  // facing the wall at z 3000, 200 away
	chrStop(g);
	// chrStop, unlike a plain stand, asks for the wall check; everything below depends on that
	// request being pending.
	ASSERT_EQ(g->act_stand.checkfacingwall, 1);
	const s32 wallcount = g->act_stand.wallcount;
	for (s32 i = 0; i < 400; i++) {
		w.frame();
	}
	EXPECT_EQ(g->act_stand.wallcount, wallcount) << "on screen the count never advances";
	EXPECT_EQ(g->act_stand.flags, 0) << "and nothing was faced";
	EXPECT_EQ(g->act_stand.checkfacingwall, 1);

	// From here the prop is reported as off screen, the only condition that changes between the
	// two halves of the test.
	chrTickCalls().offscreen.insert(g->prop);
	s32 frames = 0;
	while (g->act_stand.checkfacingwall && frames < 2000) {
		w.frame();
		frames++;
	}
	// The set is reached through chrTickCalls() and not through w, so the test empties it itself.
	chrTickCalls().offscreen.clear();
	EXPECT_LT(frames, 2000) << "off screen the check ran";
	EXPECT_LT(g->act_stand.wallcount, 0);
	// 16 is the 0x10 flag that the facing tests use with an angle packed into the entity id: the
	// wall check ends by ordering a turn.
	EXPECT_EQ(g->act_stand.flags, 16) << "it turned away from the wall";
}

// The rows straddle two limits, 10 degrees normally and 20 with playwalkanim set: 5 lies under
// both, 15 between them and 25 over both. Only the 15 degree rows depend on the flag.
TEST(ChrActions, AStandTurnsTowardsAFacing15DegreesOffOnlyWithoutWalkAnimAnd25DegreesAlways)
{
	struct Case {
		f32 offdeg;
		u8 playwalkanim;
		bool turns;
	} cases[] = {
		{15, 0, true},
		{15, 1, false},
		{25, 0, true},
		{25, 1, true},
		{5, 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.offdeg << " degrees, walk anim " << (int)c.playwalkanim);
		ChrTickWorld w;
		chrdata *g = standingGuard(w, 5);
		ASSERT_EQ(chrFaceEntity(g, 0x10, facingEntity(g, c.offdeg * DEG)), 1);
		g->act_stand.playwalkanim = c.playwalkanim;
		// Without sleep left, the single frame below handles the facing order instead of just
		// counting down.
		g->sleep = 0;
		w.frame();
		EXPECT_EQ(g->act_stand.reaim, c.turns ? 1 : 0);
		// turning is 1 while a turn is under way and 2 once there is nothing left to turn.
		EXPECT_EQ(g->act_stand.turning, c.turns ? 1 : 2);
		if (!c.turns) {
			EXPECT_EQ(g->act_stand.flags, 0) << "a one-off facing already met is dropped";
		} else {
			EXPECT_EQ(modelGetAnimNum(g->model), ANIM_006B) << "the turn animation";
		}
	}
}

TEST(ChrActions, ChrTurnReportsTurningDoneAndArrived)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 5);
	// With 0x10 set, entityid holds an angle from facingEntity, so no real target is needed.
	g->act_stand.flags = 0x10;
	struct Case {
		const char *what;
		f32 offset;
		s32 turning;
		f32 endframe;
		s32 want;
	} cases[] = {
		{"far to go", 1.5f, 1, 1000, 1},
		{"within one step", 0.01f, 1, 1000, 3},
		{"already done", 1.5f, 2, 1000, 2},
		{"the turn animation ended", 1.5f, 1, 0, 2},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const f32 before = chrGetInverseTheta(g);
		// The cases share one guard and some of them turn it, so the target is packed afresh from
		// its present facing each time. Rounding to 1/65536 of a turn costs under 0.0001 rad, well
		// inside the tolerance of 2e-3.
		g->act_stand.entityid = (s32)facingEntity(g, c.offset);
		// A step is about 0.063 rad at play speed 1. An offset of 1.5 therefore leaves most of the
		// turn to do (1), while 0.01 fits in one step and lands on the target (3). A turn already
		// done, or an animation past endframe, gives 2 whatever angle remains.
		EXPECT_EQ(chrTurn(g, c.turning, c.endframe, 1, 0), c.want);
		if (c.want == 3) {
			EXPECT_NEAR(chrGetInverseTheta(g), before + c.offset, 2e-3) << "faces the entity exactly";
		}
		if (c.turning == 1 && c.want == 1) {
			EXPECT_NEAR(chrGetInverseTheta(g) - before, 0.06282185f * g->model->anim->playspeed, 1e-4) << "one step";
		}
	}
}

TEST(ChrActions, ABackwardsAnimationAtHalfSpeedRestsAtFrameZero)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 5);
	chrStartAnim(g, ANIM_0040, 20, -1, CHRANIMFLAG_REVERSE | CHRANIMFLAG_PAUSEATEND, 0, 0.5f);
	EXPECT_EQ(g->actiontype, ACT_ANIM);
	EXPECT_FLOAT_EQ(modelGetAnimSpeed(g->model), -0.5f);
	EXPECT_EQ(chrIsStopped(g), 0);
	s32 frames = 0;
	while (!chrIsStopped(g) && frames < 200) {
		w.frame();
		frames++;
	}
	// 20 frames at 0.5 a tick take 40 ticks; the margin of 2 covers the ticks at either end.
	EXPECT_NEAR(frames, 40, 2) << "20 frames at half speed";
	EXPECT_LE(modelGetCurAnimFrame(g->model), 0);
	EXPECT_EQ(g->actiontype, ACT_ANIM) << "paused at the end";
	// The tick that reaches the end may leave the frame below 0, hence the check for at most 0
	// above. These extra ticks show that it comes back to 0 and stays stopped.
	for (s32 i = 0; i < 5; i++) {
		w.frame();
	}
	EXPECT_GE(modelGetCurAnimFrame(g->model), 0) << "rests at frame 0";
	EXPECT_EQ(chrIsStopped(g), 1);

	// Without the pause it stands once it gets there.
	chrStartAnim(g, ANIM_0040, 4, -1, CHRANIMFLAG_REVERSE, 0, 0.5f);
	// 4 frames at half speed need 8 ticks, so 20 leave time for the change to the stand.
	for (s32 i = 0; i < 20; i++) {
		w.frame();
	}
	EXPECT_EQ(g->actiontype, ACT_STAND);
}

TEST(ChrActions, JumpOutRefusesAZozevoAndSidestepAcceptsOne)
{
	ChrTickWorld w;
	// Body 92 is what makes the character a Zozevo, as the next line confirms.
	chrdata *z = standingGuard(w, 5, 92);
	ASSERT_EQ(z->race, RACE_ZOZEVO);
	EXPECT_EQ(chrTryJumpOut(z), 0);
	EXPECT_EQ(z->actiontype, ACT_STAND);
	EXPECT_EQ(chrTrySidestep(z), 1);
	EXPECT_EQ(z->actiontype, ACT_SIDESTEP);
	EXPECT_EQ(modelGetAnimNum(z->model), ANIM_0328);

	// The sidestep moves it sideways and ends in a stand that checks the wall.
	const coord start = z->prop->pos;
	for (s32 i = 0; i < 120 && z->actiontype == ACT_SIDESTEP; i++) {
		w.frame();
	}
	EXPECT_EQ(z->actiontype, ACT_STAND);
	EXPECT_EQ(z->act_stand.checkfacingwall, 1);
	EXPECT_GT(fabsf(z->prop->pos.x - start.x) + fabsf(z->prop->pos.z - start.z), 50);
}

TEST(ChrActions, AGuardDodgesOnlyWhereTheWayIsClear)
{
	ChrTickWorld w;
	// Beside the arena's west wall, facing +z: side 0 (-x) is blocked by the wall.
	chrdata *g = w.create(1, ChrTickWorld::CROWD_PAD);
	ASSERT_NE(g, nullptr);
	w.frame();
	g->prop->pos.x = 60;
	// The position was written directly, so the guard's collision geometry has to be published
	// again to match it.
	ChrTickWorld::publishGeometry(g);
	// Five different random sequences must all end on side 1, so the result comes from the wall
	// and not from a lucky draw.
	for (s32 seed = 1; seed < 6; seed++) {
		rngSetSeed((u64)seed);
		// The previous round left the guard jumping; each attempt has to start from a stand.
		g->actiontype = ACT_STAND;
		ASSERT_EQ(chrTryJumpOut(g), 1);
		EXPECT_EQ(g->act_jumpout.side, 1) << "only the open side";
	}
	EXPECT_EQ(chrCanJumpInDirection(g, 0, 200), 0);
	EXPECT_EQ(chrCanJumpInDirection(g, 1, 200), 1);
}

TEST(ChrActions, ABlockedRunStopsOnTheNextTick)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 5);
	coord far = {{{2000, 0, 3800}}};
	chrRunToPos(g, &far);
	w.frame();
	ASSERT_EQ(g->actiontype, ACT_RUNPOS);
	// Set by hand to stand in for a move that was refused, so no obstacle is needed on the route.
	g->invalidmove = 1;
	w.frame();
	EXPECT_EQ(g->actiontype, ACT_STAND);
	EXPECT_EQ(g->act_stand.checkfacingwall, 1) << "a stop, not a plain stand";
}

TEST(ChrActions, SurrenderingDropsWhatTheHandsHoldAndLoops)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 5);
	EXPECT_EQ(chrTrySurrender(g), 1);
	EXPECT_EQ(g->actiontype, ACT_SURRENDER);
	EXPECT_EQ(g->sleep, 16);
	EXPECT_EQ(modelGetAnimNum(g->model), ANIM_SURRENDER_002E) << "empty-handed";
	EXPECT_TRUE(g->model->anim->looping);
	EXPECT_FLOAT_EQ(g->model->anim->loopframe, 30);
	chrSurrender(g);
	EXPECT_EQ(g->sleep, 16) << "already surrendering: nothing changes";

	chrdata *z = w.create(2, 1, 92);
	ASSERT_NE(z, nullptr);
	// The refusal goes by race, like the one for kneeling: the same calls that a human accepts
	// return 0 here.
	EXPECT_EQ(chrTrySurrender(z), 0) << "humans only";
	EXPECT_EQ(chrTryKneel(z), 0);
}

// want is an upper bound while the rating is below 100: a rating of 50 takes 100 percent down to
// 50 or less. From 100 upwards the result must be exactly 0, where a plain subtraction for 127
// would give -27.
TEST(ChrActions, SlownessNeverGoesBelowZero)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 5);
	struct Case {
		s8 speedrating;
		s32 percentage;
		s32 want;
	} cases[] = {
		{0, 100, 100},
		{50, 100, 50},
		{100, 100, 0},
		{127, 100, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.speedrating);
		g->speedrating = c.speedrating;
		const s32 got = chrGetPercentageOfSlowness(g, c.percentage);
		EXPECT_GE(got, 0);
		if (c.speedrating >= 100) {
			EXPECT_EQ(got, 0);
		} else {
			EXPECT_LE(got, c.want);
		}
	}
}

TEST(ChrActions, AStandOnAStoppedModelSleepsItsMergeTime)
{
	ChrTickWorld w;
	chrdata *g = standingGuard(w, 5);
	struct Case {
		f32 playspeed, merge;
		s8 sleep;
	} cases[] = {
		{1, 16, 16},
		{0.5f, 16, 32},
		{0, 16, 16},      // no division by a stopped model
		{0.1f, 20, 127},  // capped
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.playspeed);
		g->model->anim->playspeed = c.playspeed;
		// The sleep is the merge time divided by the play speed, 16 / 0.5 = 32. At speed 0 the
		// merge time is used as it is, and 20 / 0.1 = 200 is capped at 127, the largest value an
		// s8 can hold.
		func0f02e9a0(g, c.merge);
		EXPECT_EQ(g->sleep, c.sleep);
	}
	g->model->anim->playspeed = 1;
}
