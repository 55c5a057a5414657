/*
 * Going to positions and patrolling on the headless tick loop's arena and
 * its waypoint graph: restarts, the route window's re-planning, the time
 * budget, patrol steps and starts, arrival flags, the shortcuts of a fresh
 * route, lifts, the stuck test and the chase limit; and a whole walk along
 * the route chain and a patrol round the loop.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "chrtick.h"
#include "game/bg.h"
#include "game/body.h"
#include "game/chraction.h"
#include "game/pad.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "mathref.h"

using namespace qvtest;

namespace {

f32 lateral(const coord &a, const coord &b)
{
	return sqrtf((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

/* A guard at a pad, standing and seen (its room drawn), so that nothing moves it unseen. */
chrdata *seenGuard(ChrTickWorld &w, s32 padnum)
{
	chrdata *g = w.create(1, padnum);
	if (!g) {
		return nullptr;
	}
	g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
	w.frame();
	w.frame();
	return g;
}

s32 curPad(chrdata *g)
{
	waypoint *w = g->act_gopos.curindex <= 5 ? g->act_gopos.waypoints[g->act_gopos.curindex] : nullptr;
	return w ? w->padnum : -1;
}

/* Runs frames until the model stops merging (so that a start chooses its animation at once). */
void settle(ChrTickWorld &w, chrdata *g)
{
	for (s32 i = 0; i < 40 && modelIsAnimMerging(g->model); i++) {
		w.frame();
	}
}

} // namespace

// A restart at the same speed keeps the animation and the last-visible time; another speed is a fresh start.
TEST(ChrGoPos, ARestartAtTheSameSpeedKeepsTheWalkAndAnotherSpeedStartsAfresh)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, 5, 0), 1);
	ASSERT_EQ(g->actiontype, ACT_GOPOS);
	for (s32 i = 0; i < 30; i++) {
		w.frame();
	}
	settle(w, g);
	const s16 anim = modelGetAnimNum(g->model);
	g->act_gopos.waydata.lastvisible60 = 77;
	ASSERT_EQ(chrGoToPad(g, 5, 0), 1);
	EXPECT_EQ(modelGetAnimNum(g->model), anim) << "no animation chosen";
	EXPECT_EQ(g->act_gopos.waydata.lastvisible60, 77);
	EXPECT_TRUE(g->act_gopos.flags & GOPOSFLAG_INIT);

	ASSERT_EQ(chrGoToPad(g, 5, 2), 1);
	EXPECT_EQ(g->act_gopos.waydata.lastvisible60, -1);
	EXPECT_EQ(g->act_gopos.flags & GOPOSFLAG_SPEEDMASK, 2);
	EXPECT_TRUE(ChrTickAnims::isJogOrRun(modelGetAnimNum(g->model))) << "a run chosen: " << modelGetAnimNum(g->model);
}

// From A to the ladder pad the route runs A, R0 .. R7, 6: the window holds five; the advance past index 2 re-plans from
// the waypoint reached, which then sits at index 0 with the walk going on at index 1.
TEST(ChrGoPos, TheWindowIsPlannedAgainEveryThirdWaypointFromTheOneReached)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, 6, 0), 1);
	ASSERT_EQ(curPad(g), 0);
	std::vector<s32> window, seen;
	for (s32 i = 0; i < 5; i++) {
		ASSERT_NE(g->act_gopos.waypoints[i], nullptr) << "a full window of five";
		window.push_back(g->act_gopos.waypoints[i]->padnum);
	}
	EXPECT_EQ(g->act_gopos.waypoints[5], nullptr);
	EXPECT_EQ(window[1], ChrTickWorld::ROUTE_PAD);
	for (s32 i = 0; i < 3; i++) {
		chrGoPosAdvanceWaypoint(g);
		seen.push_back(curPad(g));
	}
	EXPECT_EQ(seen, (std::vector<s32>{window[1], window[2], window[3]}));
	EXPECT_EQ(g->act_gopos.curindex, 3);
	chrGoPosAdvanceWaypoint(g);
	EXPECT_EQ(g->act_gopos.curindex, 1);
	ASSERT_NE(g->act_gopos.waypoints[0], nullptr);
	EXPECT_EQ(g->act_gopos.waypoints[0]->padnum, window[3]) << "the waypoint reached";
	EXPECT_EQ(curPad(g), window[4]) << "the same route on";
	EXPECT_EQ(g->act_gopos.restartttl, 0) << "each leg gets a fresh budget";
	// A window index out of range is reset on the next advance.
	g->act_gopos.curindex = 9;
	chrGoPosAdvanceWaypoint(g);
	EXPECT_EQ(g->act_gopos.curindex, 1);
	// The next pad after index 5 is none (the window ends there).
	g->act_gopos.curindex = 5;
	EXPECT_EQ(chrGoPosGetNextPadNum(g), -1);
}

// The budget of a leg is min(2t + 300, 65535) for an estimate of t frames: 300 at the waypoint, the cap for a
// character whose animation does not move it.
TEST(ChrGoPos, TheTimeToLiveHasAFloorOf300AndACapOf65535)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 0);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, 5, 0), 1);
	settle(w, g);

	// At the current waypoint (pad A itself): t = 0.
	g->act_gopos.restartttl = 0;
	chrGoPosConsiderRestart(g);
	EXPECT_EQ(g->act_gopos.restartttl, 300);

	// 400 units on: t = 400 / (factor x animation speed).
	chrGoPosAdvanceWaypoint(g);
	coord pos;
	RoomNum rooms[2];
	chrGoPosGetCurWaypointInfo(g, &pos, rooms);
	const f32 v = func0f0370a8(g) * modelGetAbsAnimSpeed(g->model);
	ASSERT_GT(v, 0.001f);
	char args[96];
	snprintf(args, sizeof(args), "ttl %.9g %.9g", fabsf(pos.x - g->prop->pos.x) + fabsf(pos.z - g->prop->pos.z), v);
	std::string out;
	if (!mathRefRun(args, "", &out)) {
		GTEST_SKIP() << "python3 is not available";
	}
	const s32 want = atoi(out.c_str());
	ASSERT_GT(want, 300);
	chrGoPosConsiderRestart(g);
	EXPECT_EQ(g->act_gopos.restartttl, want);
	g_Vars.lvupdate60 = 3;
	chrGoPosConsiderRestart(g);
	EXPECT_EQ(g->act_gopos.restartttl, want - 3) << "lowered by the frame step";

	// An animation without forward speed: the factor counts as 0.001 and the budget is capped.
	for (raceanimspeed &r : w.anims.humanrun) {
		r.value = 0;
	}
	g->act_gopos.restartttl = 0;
	chrGoPosConsiderRestart(g);
	EXPECT_EQ(g->act_gopos.restartttl, 65535);

	// Spent: the leg is planned again (a fresh route, flag 0x04 set again).
	g->act_gopos.flags &= ~GOPOSFLAG_INIT;
	g->act_gopos.restartttl = 2;
	g_Vars.lvupdate60 = 2;
	chrGoPosConsiderRestart(g);
	EXPECT_TRUE(g->act_gopos.flags & GOPOSFLAG_INIT);
	EXPECT_EQ(g->act_gopos.curindex, 0);
}

// Steps over loop and line paths, forwards and backwards.
TEST(ChrPatrol, StepsStayOnThePathAndTurnAtTheEndsOfALine)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 5);
	ASSERT_NE(g, nullptr);
	struct Case {
		const char *name;
		s32 pathid;
		s32 from, forward, numsteps;
		s32 step, forwardafter;
	} cases[] = {
		{"one pad, forward", ChrTickWorld::PATH_ONE, 0, 1, 1, 0, 0},
		{"one pad, backward", ChrTickWorld::PATH_ONE, 0, 0, 1, 0, 1},
		{"two pads: 0 to 1", ChrTickWorld::PATH_TWO, 0, 1, 1, 1, 1},
		{"two pads: 1 turns back to 0", ChrTickWorld::PATH_TWO, 1, 1, 1, 0, 0},
		{"two pads: 0 turns forward to 1", ChrTickWorld::PATH_TWO, 0, 0, 1, 1, 1},
		{"two pads: bounce 0 1 0 1", ChrTickWorld::PATH_TWO, 0, 1, 3, 1, 1},
		{"loop: 3 on to 0", ChrTickWorld::PATH_LOOP, 3, 1, 1, 0, 1},
		{"loop: back from 0 to len - 1", ChrTickWorld::PATH_LOOP, 0, 0, 1, 3, 0},
		{"loop: a negative count flips the direction", ChrTickWorld::PATH_LOOP, 0, 1, -1, 3, 0},
		{"loop: a step out of the path starts at 0", ChrTickWorld::PATH_LOOP, 7, 1, 1, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		g->act_patrol.path = pathFindById((u32)c.pathid);
		ASSERT_NE(g->act_patrol.path, nullptr);
		g->act_patrol.nextstep = c.from;
		s32 forward = c.forward;
		EXPECT_EQ(chrPatrolCalculateStep(g, &forward, c.numsteps), c.step);
		EXPECT_EQ(forward, c.forwardafter);
	}
	EXPECT_EQ(pathFindById(ChrTickWorld::PATH_EMPTY), nullptr) << "the list ends at the first path without pads";
	EXPECT_EQ(pathFindById(99), nullptr);
}

// A patrol whose nearest pad lies behind the wall begins as a walk there (flag 0x08), which becomes the patrol on
// arrival; a path without pads is never patrolled.
TEST(ChrPatrol, AStartBehindAWallWalksThereFirstAndPatrolsOnArrival)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 3);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrSetPath(g, ChrTickWorld::PATH_BEHINDWALL), 1);
	ASSERT_EQ(chrTryStartPatrol(g), 1);
	ASSERT_EQ(g->actiontype, ACT_GOPOS);
	EXPECT_TRUE(g->act_gopos.flags & GOPOSFLAG_FORPATHSTART);
	const coord behind = w.padPos(ChrTickWorld::CROWD_PAD + 2);
	EXPECT_EQ(g->act_gopos.endpos.x, behind.x);
	EXPECT_EQ(g->act_gopos.endpos.z, behind.z);
	const s32 frames = w.runUntil(3000, [&] { return g->actiontype == ACT_PATROL; });
	ASSERT_LT(frames, 3000) << "at " << g->prop->pos.x << ", " << g->prop->pos.z << " action " << (int)g->actiontype;
	EXPECT_LT(lateral(g->prop->pos, behind), 60);
	EXPECT_EQ(g->act_patrol.path, pathFindById(ChrTickWorld::PATH_BEHINDWALL));

	chrStand(g);
	ASSERT_EQ(chrSetPath(g, ChrTickWorld::PATH_EMPTY), 1);
	EXPECT_EQ(chrTryStartPatrol(g), 0);
	EXPECT_EQ(g->actiontype, ACT_STAND);
}

// A guard on the loop passes within 30 units of its pads in order, round and round.
TEST(ChrPatrol, AGuardOnTheLoopPassesItsPadsInOrder)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 2);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrSetPath(g, ChrTickWorld::PATH_LOOP), 1);
	const s32 P = ChrTickWorld::LOOP_PAD;
	std::vector<s32> visits;
	for (s32 i = 0; i < 4000 && visits.size() < 6; i++) {
		if (g->actiontype != ACT_PATROL && g->actiontype != ACT_GOPOS) {
			chrTryStartPatrol(g);
		}
		w.frame();
		for (s32 k = 0; k < 4; k++) {
			if (lateral(g->prop->pos, w.padPos(P + k)) < 30 && (visits.empty() || visits.back() != k)) {
				visits.push_back(k);
			}
		}
	}
	ASSERT_EQ(visits.size(), 6u);
	for (size_t i = 1; i < visits.size(); i++) {
		EXPECT_EQ(visits[i], (visits[i - 1] + 1) % 4) << "in order, at " << i;
	}
	EXPECT_EQ(g->actiontype, ACT_PATROL);
}

// The walk's speed scales by the walking animations' forward steps; a walk without one (a mod's animation, or a still
// fixture's) walks at half speed instead of a NaN speed that the root motion carries into the guard's position.
TEST(ChrPatrol, AWalkWithoutAForwardStepKeepsTheGuardsPositionFinite)
{
	struct Case {
		const char *name;
		f32 jog, walk;
	} cases[] = {
		{"neither has a step", 0, 0},
		{"the walk has none", 5, 0},
		{"the jog has none", 0, 5},
	};
	for (const Case &c : cases) {
		ChrTickWorld w;
		chrdata *g = seenGuard(w, 2);
		ASSERT_NE(g, nullptr) << c.name;
		std::vector<std::pair<raceanimspeed *, f32>> saved;
		for (raceanimspeed *list : g_RaceRunAnims) {
			for (s32 i = 0; list && list[i].animnum >= 0; i++) {
				if (list[i].animnum == ANIM_0028 || list[i].animnum == ANIM_006B) {
					saved.push_back({&list[i], list[i].value});
					list[i].value = list[i].animnum == ANIM_0028 ? c.jog : c.walk;
				}
			}
		}
		ASSERT_EQ(chrSetPath(g, ChrTickWorld::PATH_LOOP), 1) << c.name;
		const coord start = g->prop->pos;
		bool finite = true;
		for (s32 i = 0; i < 600 && finite; i++) {
			if (g->actiontype != ACT_PATROL && g->actiontype != ACT_GOPOS) {
				chrTryStartPatrol(g);
			}
			w.frame();
			finite = isfinite(g->prop->pos.x) && isfinite(g->prop->pos.y) && isfinite(g->prop->pos.z)
				&& isfinite(g->model->anim->speed);
		}
		for (auto &s : saved) {
			s.first->value = s.second;
		}
		EXPECT_TRUE(finite) << c.name;
		EXPECT_GT(lateral(g->prop->pos, start), 30) << c.name << ": the guard walks";
	}
}

// A pad with flag 0x8000 is reached when the character passes it horizontally, whatever the height.
TEST(ChrGoPos, AYIgnorePadIsReachedPassingOverItAtAnyHeight)
{
	for (const bool flagged : {false, true}) {
		SCOPED_TRACE(flagged ? "flag 0x8000" : "no flag");
		ChrTickWorld w;
		chrdata *g = seenGuard(w, 0);
		ASSERT_NE(g, nullptr);
		const s32 R = ChrTickWorld::ROUTE_PAD;
		ASSERT_EQ(chrGoToPad(g, 5, 0), 1);
		chrGoPosAdvanceWaypoint(g);
		ASSERT_EQ(curPad(g), R);
		if (flagged) {
			padSetFlag(R, PADFLAG_YIGNORE);
		}
		// Passing over R0, 200 above it.
		const coord pad = w.padPos(R);
		g->prevpos = {{{pad.x - 10, 200, pad.z - 10}}};
		g->prop->pos = {{{pad.x + 5, 200, pad.z + 5}}};
		g->lastmoveok60 = g_Vars.lvframe60;
		g->act_gopos.waydata.age = 1;
		g->act_gopos.flags &= ~GOPOSFLAG_INIT;
		chrTickGoPos(g);
		EXPECT_EQ(curPad(g) != R, flagged);
	}
}

// A fresh route's first tick runs both shortcuts: arrival at R0, the two-step past R1 and R2, then the one-step to R4
// (the pillar between R4 and R5 ends it). Without the fresh flag the tick only arrives at R0.
TEST(ChrGoPos, AFreshRouteTakesBothShortcutsOnItsFirstTick)
{
	for (const bool fresh : {true, false}) {
		SCOPED_TRACE(fresh ? "fresh" : "not fresh");
		ChrTickWorld w;
		chrdata *g = w.create(1, ChrTickWorld::ROUTE_PAD);
		ASSERT_NE(g, nullptr);
		g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
		w.frame();
		w.frame();
		const s32 R = ChrTickWorld::ROUTE_PAD;
		ASSERT_EQ(chrGoToPad(g, R + 7, 0), 1);
		ASSERT_EQ(curPad(g), R);
		g->prevpos = g->prop->pos;
		g->lastmoveok60 = g_Vars.lvframe60;
		g->act_gopos.waydata.age = 1;
		if (!fresh) {
			g->act_gopos.flags &= ~GOPOSFLAG_INIT;
		}
		chrTickGoPos(g);
		EXPECT_EQ(curPad(g), fresh ? R + 4 : R + 1);
		EXPECT_FALSE(g->act_gopos.flags & GOPOSFLAG_INIT) << "cleared by the one-step check";
	}
}

// The lift: waiting at the boarding pad until the platform is level and its door half open, then on the platform
// until it reaches the exit level.
TEST(ChrGoPos, TheLiftIsBoardedWhenLevelAndHalfOpenAndLeftAtTheExitLevel)
{
	const s32 B = ChrTickWorld::LIFT_BOARD, L = ChrTickWorld::LIFT_PLATFORM, X = ChrTickWorld::LIFT_EXIT;
	const u32 boardflags = PADFLAG_LIFTENTRY | PADFLAG_NOSHORTCUT, platformflags = PADFLAG_ONLIFT | PADFLAG_NOSHORTCUT;
	struct Case {
		const char *name;
		bool board;           /* at the boarding pad (else on the platform) */
		f32 lifty, doorfrac;
		bool hasdoor;
		u8 liftaction;
		s32 lateral, arriving;
		s32 result;
		u8 liftafter;
	} cases[] = {
		{"level, door half open: board", true, 5, 0.5f, true, 0, 1, 1, 1, 0},
		{"level, door less than half open: wait", true, 5, 0.49f, true, 0, 1, 1, 0, 1},
		{"level, no door: board", true, 5, 0, false, 0, 1, 1, 1, 0},
		{"platform far above: wait", true, 300, 1, true, 0, 1, 1, 0, 1},
		{"platform far below: wait", true, -150, 1, true, 0, 1, 1, 0, 1},
		{"waiting, not arriving, now level: board", true, 5, 1, true, 1, 0, 0, 1, 0},
		{"not arriving and not waiting: nothing", true, 5, 1, true, 0, 0, 0, 0, 0},
		{"on the platform at the exit level: off", false, 5, 0.5f, true, 0, 1, 0, 1, 2},
		{"on the platform below the exit: wait", false, -40, 1, true, 0, 1, 0, 0, 3},
		{"waiting on the platform, now there: off", false, 10, 1, true, 3, 0, 0, 1, 2},
		{"on the platform, exit door shut: wait", false, 5, 0.2f, true, 0, 1, 0, 0, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ChrTickWorld w;
		chrdata *g = seenGuard(w, 6);
		ASSERT_NE(g, nullptr);
		ASSERT_EQ(chrGoToPad(g, X, 0), 1);
		chrTickLift().y = c.lifty;
		chrTickLift().doorfrac = c.doorfrac;
		chrTickLift().hasdoor = c.hasdoor;
		g->manground = 0;
		g->liftaction = c.liftaction;
		const s32 r = c.board ? chrGoPosUpdateLiftAction(g, boardflags, c.lateral, c.arriving, (s16)B, (s16)L)
							  : chrGoPosUpdateLiftAction(g, platformflags, c.lateral, c.arriving, (s16)L, (s16)X);
		EXPECT_EQ(r, c.result);
		EXPECT_EQ(g->liftaction, c.liftafter);
		EXPECT_EQ(chrIsUsingLift(g), c.liftafter != 0);
	}
	// No lift serves a pad: never advances by the lift rule.
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 6);
	ASSERT_NE(g, nullptr);
	EXPECT_EQ(chrGoPosUpdateLiftAction(g, boardflags, 1, 1, 5, (s16)L), 0);
}

// A guard that made no move for 60 frames plans again; while goposforce runs it takes 1 damage instead.
TEST(ChrGoPos, AStuckGuardPlansAgainUnlessForcedWhenItTakesDamage)
{
	for (const bool forced : {false, true}) {
		SCOPED_TRACE(forced ? "goposforce running" : "no goposforce");
		ChrTickWorld w;
		chrdata *g = seenGuard(w, 0);
		ASSERT_NE(g, nullptr);
		ASSERT_EQ(chrGoToPad(g, 6, 0), 1);
		chrGoPosAdvanceWaypoint(g);
		chrGoPosAdvanceWaypoint(g);
		g->act_gopos.flags &= ~GOPOSFLAG_INIT;
		g->act_gopos.waydata.age = 1;
		g->goposforce = forced ? 100 : -1;
		const f32 damage = g->damage;
		// Stuck at pad 5, far from the route's current waypoint.
		g->prop->pos = w.padPos(5);
		g->prevpos = g->prop->pos;
		g_Vars.lvframe60 += 100;
		g->lastmoveok60 = g_Vars.lvframe60 - 61;
		chrTickGoPos(g);
		if (forced) {
			EXPECT_FLOAT_EQ(g->damage, damage + 1);
			EXPECT_EQ(g->lastmoveok60, g_Vars.lvframe60);
			EXPECT_EQ(g->act_gopos.curindex, 2) << "the route is kept";
		} else {
			EXPECT_FLOAT_EQ(g->damage, damage);
			ASSERT_NE(g->act_gopos.waypoints[0], nullptr);
			// Planned from pad 5 where the guard stands: its fresh route's shortcuts then skip on from there.
			EXPECT_NE(g->act_gopos.waypoints[0]->padnum, 0) << "no longer the route from A";
		}
	}
}

// More than eight recent sighters keep a held-back guard out of the chase: every chasing wrapper refuses it.
TEST(ChrGoPos, TheChaseLimitHoldsBackTheChasingWrappers)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, 0);
	chrdata *other = w.create(2, 5);
	ASSERT_NE(g, nullptr);
	ASSERT_NE(other, nullptr);
	w.frame();
	g->target = (s16)propGetIndexByChrId(g, 2);
	const s32 saved = g_NumChrsSeenPlayerRecently2;
	coord pos = w.padPos(5);
	for (const bool limited : {true, false}) {
		SCOPED_TRACE(limited ? "limited" : "free");
		g_NumChrsSeenPlayerRecently2 = limited ? 9 : 8;
		g->hidden |= 0x00400000;
		chrStand(g);
		EXPECT_EQ(chrGoToPos(g, &pos, 0), !limited);
		chrStand(g);
		EXPECT_EQ(chrGoToChr(g, 2, 0), !limited);
		chrStand(g);
		EXPECT_EQ(chrGoToTarget(g, 0), !limited);
		chrStand(g);
		EXPECT_EQ(chrGoToProp(g, other->prop, 0), 1) << "going to a prop is no chase";
	}
	g_NumChrsSeenPlayerRecently2 = saved;
	chrStand(g);
	EXPECT_EQ(chrGoToChr(g, 77, 0), 0) << "no such character";
}

// A guard walks the route chain from A to pad B past the pillar and stops there.
TEST(ChrGoPos, AGuardWalksTheRouteAndStopsAtTheEnd)
{
	ChrTickWorld w;
	chrdata *g = seenGuard(w, ChrTickWorld::ROUTE_PAD + 3);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, 4, 1), 1);
	const s32 frames = w.runUntil(4000, [&] { return g->actiontype != ACT_GOPOS; });
	ASSERT_LT(frames, 4000);
	EXPECT_EQ(g->actiontype, ACT_STAND);
	EXPECT_LT(lateral(g->prop->pos, w.padPos(4)), 40);
}

// Draws of the main generator, counted by a link-time wrap (the other tests of this program draw through it too).
static s32 s_Draws = 0;
extern "C" u32 __real_rngRandom(void);
extern "C" u32 __wrap_rngRandom(void)
{
	s_Draws++;
	return __real_rngRandom();
}

namespace {

struct Trace {
	std::vector<coord> positions;
	s32 draws = 0;
};

/* Two guards from one seed: one patrols the loop unseen, one walks the route to the ladder pad seen. */
Trace tracedRun()
{
	Trace t;
	ChrTickWorld w;
	rngSetSeed(777);
	chrdata *a = w.create(1, 2);
	chrdata *b = w.create(2, 0);
	EXPECT_NE(a, nullptr);
	EXPECT_NE(b, nullptr);
	if (!a || !b) {
		return t;
	}
	g_Rooms[1].flags &= ~ROOMFLAG_ONSCREEN;
	chrTickCalls().offscreen.insert(a->prop);
	w.frame();
	w.frame();
	s_Draws = 0;
	chrSetPath(a, ChrTickWorld::PATH_LOOP);
	chrTryStartPatrol(a);
	g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
	chrGoToPad(b, 6, 1);
	for (s32 i = 0; i < 600; i++) {
		w.frame();
		t.positions.push_back(a->prop->pos);
		t.positions.push_back(b->prop->pos);
	}
	t.draws = s_Draws;
	return t;
}

} // namespace

TEST(ChrGoPos, ASecondRunFromTheSeedGivesTheSamePositionsAndDraws)
{
	const Trace one = tracedRun();
	const Trace two = tracedRun();
	ASSERT_EQ(one.positions.size(), two.positions.size());
	EXPECT_GT(one.draws, 0);
	EXPECT_EQ(one.draws, two.draws);
	for (size_t i = 0; i < one.positions.size(); i++) {
		ASSERT_EQ(memcmp(&one.positions[i], &two.positions[i], sizeof(coord)), 0) << "at " << i;
	}
	EXPECT_NE(memcmp(&one.positions.front(), &one.positions[one.positions.size() - 2], sizeof(coord)), 0)
			<< "the patroller moved";
}
