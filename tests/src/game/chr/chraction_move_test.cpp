/*
 * The moving simple actions through the headless tick loop: a guard running
 * pad to pad (turning with inertia, stopping near each pad in the predicted
 * time, the same run twice from the same seed), a blocked run, sidesteps
 * and jump-outs by race, surrender, surprise and the reaction slowness.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "chrtick.h"
#include "game/chraction.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

f32 lateral(const coord &a, const coord &b)
{
	return sqrtf((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

f32 angleDiff(f32 a, f32 b)
{
	f32 d = fabsf(a - b);
	return d > CHR_HALFTURN ? CHR_TURN - d : d;
}

struct Leg {
	s32 frames;
	s32 eta60;
	f32 miss;
	f32 maxturn;      /* largest facing change in one frame */
	s32 turningframes; /* frames that turned by a partial step */
};

/* The demo: pad A → B → C → A; the positions of every frame. */
std::vector<coord> runDemo(std::vector<Leg> *legs)
{
	ChrTickWorld w;
	rngSetSeed(4242);
	chrdata *g = w.create(1, 0);
	EXPECT_NE(g, nullptr);
	std::vector<coord> trace;
	if (!g) {
		return trace;
	}
	w.frame();
	w.frame();
	EXPECT_EQ(g->actiontype, ACT_STAND);

	for (s32 padnum : {1, 2, 0}) {
		coord target = w.padPos(padnum);
		chrRunToPos(g, &target);
		EXPECT_EQ(g->actiontype, ACT_RUNPOS);
		Leg leg = {};
		leg.eta60 = g->act_runpos.eta60;
		f32 facing = chrGetRotY(g);
		for (leg.frames = 0; leg.frames < 2000 && g->actiontype == ACT_RUNPOS; leg.frames++) {
			w.frame();
			trace.push_back(g->prop->pos);
			const f32 now = chrGetRotY(g);
			const f32 turned = angleDiff(now, facing);
			leg.maxturn = fmaxf(leg.maxturn, turned);
			leg.turningframes += turned > 0.001f && turned < 0.19f;
			facing = now;
		}
		// Settle into the stand before the next order.
		for (s32 i = 0; i < 20; i++) {
			w.frame();
			trace.push_back(g->prop->pos);
		}
		leg.miss = lateral(g->prop->pos, target);
		if (legs) {
			legs->push_back(leg);
		}
	}
	return trace;
}

} // namespace

TEST(ChrRunToPos, AGuardRunsPadToPadTurningWithInertiaAndStopsNearEachPadInThePredictedTime)
{
	std::vector<Leg> legs;
	std::vector<coord> first = runDemo(&legs);
	ASSERT_EQ(legs.size(), 3u);
	for (size_t i = 0; i < legs.size(); i++) {
		SCOPED_TRACE(i);
		const Leg &l = legs[i];
		EXPECT_LT(l.miss, 30) << "stops within 30 units of the pad";
		EXPECT_GT(l.eta60, 0);
		EXPECT_LE(l.frames, l.eta60) << "arrives within the predicted ticks";
		EXPECT_GT(l.frames, l.eta60 / 2) << "at the running speed, not faster";
		EXPECT_LE(l.maxturn, 0.19631828f + 1e-4f) << "never turns faster than the top turn speed";
		EXPECT_GT(l.turningframes, 3) << "the turn builds up over several frames";
	}

	std::vector<coord> second = runDemo(nullptr);
	ASSERT_EQ(first.size(), second.size());
	EXPECT_EQ(memcmp(first.data(), second.data(), first.size() * sizeof(coord)), 0)
			<< "the same seed gives bit-identical positions";
}

TEST(ChrRunToPos, ARunningAnimationWithoutForwardSpeedGivesNoArrivalEstimate)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	w.frame();
	w.frame();
	w.anims.humanrun[0].value = 0;
	coord to = w.padPos(0);
	chrRunToPos(g, &to);
	ASSERT_EQ(modelGetAnimNum(g->model), ANIM_RUNNING_ONEHANDGUN);
	EXPECT_EQ(g->act_runpos.eta60, 0);
}
