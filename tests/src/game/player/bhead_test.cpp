/*
 * The head bob: the reset and its seeded integrators, damping changes,
 * frame-rate independence, the walk and run cycles, idle drift and the
 * guarded divisions.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "bmove_fixture.h"
#include "game/bmove.h"
#include "game/player.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

void s_frameLength(s32 lvupdate240)
{
	g_Vars.lvupdate240 = lvupdate240;
	g_Vars.lvupdate60 = lvupdate240 / 4;
	g_Vars.lvupdate60f = g_Vars.lvupdate60freal = lvupdate240 / 4.0f;
}

} // namespace

TEST(BheadTest, ResetMeasuresTheCyclesAndTheStandingHead)
{
	BmoveWorld w;
	// 18 whole frames of the walk (9 to 26) at 4 units, over 17.5 frames; 10 of the run at 8.
	EXPECT_NEAR(g_HeadAnims[0].translateperframe, 18 * 4.0f / 17.5f, 1e-4);
	EXPECT_NEAR(g_HeadAnims[1].translateperframe, 10 * 8.0f / 9.5f, 1e-4);
	EXPECT_FLOAT_EQ(w.p->standheight, 160);
	EXPECT_FLOAT_EQ(w.p->standbodyoffset.y, -100);
	EXPECT_EQ(0, w.p->headanim);
	EXPECT_FLOAT_EQ(w.p->headdamp, 0.93f);
}

TEST(BheadTest, FirstUpdateAfterResetGivesTheFirstInputExactly)
{
	BmoveWorld w;
	s_frameLength(4);
	coord pos = {{{3, 150, 2}}};
	coord look = {{{0.1f, 0.2f, 0.9f}}};
	coord up = {{{0.05f, 0.95f, 0.1f}}};
	bheadUpdatePos(&pos);
	bheadUpdateRot(&look, &up);
	EXPECT_NEAR(w.p->headpos.y, 150, 1e-3);
	// Sideways and forward ease in from 0.
	EXPECT_GT(w.p->headpos.x, 0);
	EXPECT_LT(w.p->headpos.x, 0.5f);
	for (s32 i = 0; i < 3; i++) {
		EXPECT_NEAR(w.p->headlook.f[i], look.f[i], 1e-5);
		EXPECT_NEAR(w.p->headup.f[i], up.f[i], 1e-5);
	}
}

TEST(BheadTest, DampingChangeKeepsTheView)
{
	BmoveWorld w;
	s_frameLength(4);
	coord look = {{{0.1f, 0.2f, 0.9f}}};
	coord up = {{{0, 1, 0}}};
	bheadUpdateRot(&look, &up);
	coord look2 = {{{0.3f, -0.1f, 0.8f}}};
	bheadUpdateRot(&look2, &up);
	const coord before = w.p->headlook;
	bheadSetDamp(0.982f);
	s_frameLength(0);
	bheadUpdateRot(&look2, &up);
	for (s32 i = 0; i < 3; i++) {
		EXPECT_NEAR(w.p->headlook.f[i], before.f[i], 1e-5);
	}
}

TEST(BheadTest, IntegratorsAgreeForOneFrameOfFourAndTwoOfTwo)
{
	coord sums[2][3];
	for (s32 split = 0; split < 2; split++) {
		BmoveWorld w;
		coord pos = {{{1, 160, 2}}};
		coord look = {{{0.1f, 0.0f, 1}}};
		coord up = {{{0, 1, 0.1f}}};
		s_frameLength(4);
		bheadUpdatePos(&pos);
		bheadUpdateRot(&look, &up);
		for (s32 f = 0; f < 3; f++) {
			if (split) {
				s_frameLength(2);
				bheadUpdatePos(&pos);
				bheadUpdateRot(&look, &up);
				bheadUpdatePos(&pos);
				bheadUpdateRot(&look, &up);
			} else {
				s_frameLength(4);
				bheadUpdatePos(&pos);
				bheadUpdateRot(&look, &up);
			}
		}
		sums[split][0] = w.p->headpossum;
		sums[split][1] = w.p->headlooksum;
		sums[split][2] = w.p->headupsum;
	}
	EXPECT_EQ(0, memcmp(sums[0], sums[1], sizeof(sums[0])));
}

TEST(BheadTest, RunCycleTakesOverAtSpeedKeepingThePhase)
{
	BmoveWorld w;
	s_frameLength(4);
	const f32 a = g_HeadAnims[1].translateperframe;
	// Slow: the walk cycle, its play speed matched to the pace.
	bmove0f0cc654(0.5f, 0.5f, 0);
	EXPECT_EQ(0, w.p->headanim);
	EXPECT_NEAR(w.p->model.anim->speed, 0.5f * a / g_HeadAnims[0].translateperframe * 0.5f, 1e-5);
	for (s32 i = 0; i < 10; i++) {
		bmove0f0cc654(0.5f, 0.5f, 0);
	}
	const f32 walkframe = modelGetCurAnimFrame(&w.p->model);
	const f32 phase = (walkframe - 9.5f) / (27 - 9.5f);
	bmove0f0cc654(1.08f, 1.08f, 0);
	EXPECT_EQ(1, w.p->headanim);
	EXPECT_NEAR(w.p->model.anim->speed, 1.08f * 0.5f, 1e-5);
	// The run starts at the walk's phase (then advances one tick).
	const f32 runframe = modelGetCurAnimFrame(&w.p->model);
	const f32 advanced = 4 * 0.54f / 4;
	EXPECT_NEAR(runframe, 7.5f + phase * (17 - 7.5f) + advanced, 0.02f);
}

TEST(BheadTest, StandingStillTheHeadDriftsUnlessSquatting)
{
	for (s32 squat = 0; squat < 2; squat++) {
		BmoveWorld w;
		w.p->crouchpos = squat ? 0 : 2;
		s_frameLength(4);
		coord lookmin = {{{1, 1, 1}}}, lookmax = {{{-1, -1, -1}}};
		for (s32 i = 0; i < 400; i++) {
			bmove0f0cc654(0, 0, 0);
			for (s32 j = 0; j < 2; j++) {
				lookmin.f[j] = fminf(lookmin.f[j], w.p->headlook.f[j]);
				lookmax.f[j] = fmaxf(lookmax.f[j], w.p->headlook.f[j]);
			}
		}
		SCOPED_TRACE(squat);
		EXPECT_NEAR(w.p->headpos.y, 160, 1e-3);
		if (squat) {
			EXPECT_LT(lookmax.x - lookmin.x, 1e-4);
		} else {
			EXPECT_GT(lookmax.x - lookmin.x, 1e-4);
			EXPECT_LT(lookmax.x - lookmin.x, 0.02f);
		}
	}
}

TEST(BheadTest, GuardedDivisions)
{
	{
		// Speed 0: no forward factor, no division.
		BmoveWorld w;
		s_frameLength(4);
		bmove0f0cc654(0, 5, 0);
		EXPECT_TRUE(isfinite(w.p->headpos.z));
		EXPECT_FLOAT_EQ(w.p->headpos.z, 0);
	}
	{
		// A cycle without forward translation leaves the head still.
		BmoveWorld w;
		g_HeadAnims[0].translateperframe = 0;
		g_HeadAnims[1].translateperframe = 0;
		s_frameLength(4);
		bmove0f0cc654(1, 1, 0);
		EXPECT_FLOAT_EQ(w.p->model.anim->speed, 0);
		EXPECT_TRUE(isfinite(w.p->headpos.z));
		bheadReset();
	}
	{
		// No head model: the head stays at rest and the eye at the eye height.
		BmoveWorld w(false);
		bmoveScript().digitalstepforward = 1;
		w.frames(20);
		EXPECT_FLOAT_EQ(w.pos().z, 500);
		EXPECT_FLOAT_EQ(w.pos().y, 159);
	}
}

TEST(BheadTest, BreathingValueFollowsExertionAndCycle)
{
	BmoveWorld w;
	s_frameLength(4);
	w.p->varekbreathing = 0;
	bmove0f0cc654(0, 0, 0);
	EXPECT_NEAR(bheadGetBreathingValue(), 0.004166667f, 1e-6);
	w.p->varekbreathing = 1;
	EXPECT_NEAR(bheadGetBreathingValue(), 0.012500001f + 0.004166667f, 1e-6);
	bmove0f0cc654(1.08f, 1.08f, 0);
	EXPECT_NEAR(bheadGetBreathingValue(), fmaxf(0.0166667f, 0.54f / (17 - 7.5f)), 1e-5);
	w.p->headanim = -1;
	EXPECT_FLOAT_EQ(bheadGetBreathingValue(), 0);
}

TEST(BheadTest, ThePlaceholderHeadCarriesTheWalk)
{
	BmoveWorld w(true, true);
	ASSERT_NE(nullptr, g_PlayerModeldef);
	EXPECT_NE(w.headdef, g_PlayerModeldef);
	// The root takes the cycle's root part: the fixture's 160 high, the body 100 below.
	EXPECT_FLOAT_EQ(w.p->standheight, 160);
	EXPECT_FLOAT_EQ(w.p->standbodyoffset.y, -100);
	bmoveScript().digitalstepforward = 1;
	w.frames(40);
	EXPECT_GT(w.pos().z - 500, 50);
	EXPECT_NEAR(w.pos().y - w.p->vv_manground, 159, 2);
	// At rest the eye is back at exactly the eye height.
	bmoveScript() = movedata{};
	w.frames(200);
	EXPECT_NEAR(w.pos().y - w.p->vv_manground, 159, 0.01f);
}
