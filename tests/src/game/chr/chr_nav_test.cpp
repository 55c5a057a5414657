/*
 * Route steering and unseen movement on the headless tick loop's arena:
 * the straight-way test against the pillar, detour points round a corner,
 * the state machine's way round the pillar, and unseen movement (the
 * counter, the magic restart, the effective position, arrival keeping the
 * height above the floor, the cloaked character's unseen test).
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>
#include <string>

#include "chrtick.h"
#include "game/bg.h"
#include "game/chraction.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "tilebuilder.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "mathref.h"

using namespace qvtest;

extern "C" prop *propAllocate(void);

namespace {

constexpr f32 EIGHTH = 0.7852731f;

chrdata *guardAt(ChrTickWorld &w, s32 padnum, bool seen)
{
	chrdata *g = w.create(1, padnum);
	if (!g) {
		return nullptr;
	}
	// Unseen: the room is not drawn and the prop pass finds the guard off screen.
	if (seen) {
		g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
	} else {
		g_Rooms[1].flags &= ~ROOMFLAG_ONSCREEN;
		chrTickCalls().offscreen.insert(g->prop);
	}
	w.frame();
	w.frame();
	return g;
}

struct CurrentPlayer {
	std::unique_ptr<player> pl = std::make_unique<player>();
	CurrentPlayer()
	{
		memset(pl.get(), 0, sizeof(player));
		g_Vars.currentplayer = pl.get();
	}
	~CurrentPlayer() { g_Vars.currentplayer = nullptr; }
};

} // namespace

// Straight at the pillar: both side lines stop at its south face; the edge is reported left end first along the way
// (the left of +z is +x).
TEST(ChrNav, TheStraightWayReportsTheBlockingEdgeLeftEndFirst)
{
	ChrTickWorld w;
	chrdata *g = guardAt(w, 5, true);
	ASSERT_NE(g, nullptr);
	coord from = {{{2400, 0, 1100}}};
	coord to = {{{2400, 0, 1500}}};
	g->prop->pos = from;
	coord left = {}, right = {};
	EXPECT_EQ(chrNavCanSeeNextPos(g, &from, g->prop->rooms, &to, &left, &right, -g->radius, g->radius, 0x30, 1), 0);
	EXPECT_GT(left.x, right.x) << "left end first";
	EXPECT_NEAR(left.x, 2430, 1);
	EXPECT_NEAR(right.x, 2370, 1);
	// Past the pillar's side the way is free; at the aim point itself it is free without a query.
	coord beside = {{{2600, 0, 1500}}};
	coord frombeside = {{{2600, 0, 1100}}};
	EXPECT_EQ(chrNavCanSeeNextPos(g, &frombeside, g->prop->rooms, &beside, &left, &right, -g->radius, g->radius, 0x30, 1),
			1);
	EXPECT_EQ(chrNavCanSeeNextPos(g, &from, g->prop->rooms, &from, &left, &right, -g->radius, g->radius, 0x30, 1), 1);

	// The edge order: a and b swap unless b lies to the right of a along dir.
	coord a = {{{10, 0, 0}}}, b = {{{-10, 0, 0}}}, dir = {{{0, 0, 1}}};
	func0f044b68(&a, &b, &dir);
	EXPECT_EQ(a.x, 10);
	func0f044b68(&b, &a, &dir);
	EXPECT_EQ(b.x, 10) << "swapped into order";
}

// Detour points: the tangent round a point further than the radius; within it an eighth of a turn; the right side
// uses a turn less the angle, and keeps 0 when the angle is 0.
TEST(ChrNav, ADetourRoundACornerWithinTheRadiusTakesAnEighthOfATurn)
{
	ChrTickWorld w;
	chrdata *g = guardAt(w, 5, true);
	ASSERT_NE(g, nullptr);
	// Whole numbers, so that the corner at the radius lies exactly there.
	g->prop->pos = {{{2000, 0, 2000}}};
	const coord at = g->prop->pos;
	struct Case {
		const char *name;
		f32 dx;    /* the corner's offset in x */
		s32 left;
		f32 theta; /* the expected angle */
	} cases[] = {
		{"within the radius, left", 10, 1, EIGHTH},
		{"within the radius, right", 10, 0, CHR_TURN - EIGHTH},
		// The game's acos of 1 is its own; an angle of exactly 0 would stay 0 on the right.
		{"exactly at the radius, right", 30, 0, acosf(1.0f) == 0 ? 0 : CHR_TURN - acosf(1.0f)},
		{"further: the tangent, left", 60, 1, acosf(0.5f)},
		{"further: the tangent, right", 60, 0, CHR_TURN - acosf(0.5f)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		coord corner = {{{at.x + c.dx, at.y, at.z}}};
		waydata wd = {};
		coord out;
		ASSERT_EQ(chrNavTryObstacle(g, &corner, c.left, &out, 30, 0, nullptr, &wd, 0, 0x30, 0), 1);
		EXPECT_EQ(wd.gotaimpos, 1);
		// v = the corner's direction scaled to the radius: (30, 0, 0).
		const f32 vx = 30, vz = 0;
		EXPECT_NEAR(wd.aimpos.x, corner.x + sinf(c.theta) * vz - cosf(c.theta) * vx, 0.01f);
		EXPECT_NEAR(wd.aimpos.z, corner.z - sinf(c.theta) * vx - cosf(c.theta) * vz, 0.01f);
		EXPECT_EQ(wd.aimpos.y, corner.y);
		waydata wo = {};
		ASSERT_EQ(chrNavTryObstacle(g, &corner, c.left, &out, 30, 0, nullptr, &wo, 0, 0x30, 1), 1);
		EXPECT_EQ(wo.gotaimposobj, 1) << "setobj stores the obstacle detour";
		EXPECT_EQ(wo.gotaimpos, 0);
	}
}

// Steering from R4's side of the pillar to R5's: blocked at first (state 1), then round a corner, and the guard gets
// past without ever standing in the pillar.
TEST(ChrNav, AGuardSteersRoundThePillarToTheNextWaypoint)
{
	ChrTickWorld w;
	const s32 R = ChrTickWorld::ROUTE_PAD;
	chrdata *g = guardAt(w, R + 4, true);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, R + 5, 0), 1);
	bool avoided = false;
	const coord goal = w.padPos(R + 5);
	s32 i = 0;
	for (; i < 3000 && g->actiontype == ACT_GOPOS; i++) {
		w.frame();
		avoided |= g->act_gopos.waydata.mode == 1 || g->act_gopos.waydata.mode == 3;
		const coord p = g->prop->pos;
		EXPECT_FALSE(p.x > 2370 - 5 && p.x < 2430 + 5 && p.z > 1270 - 5 && p.z < 1330 + 5) << "inside the pillar";
	}
	EXPECT_LT(i, 3000);
	EXPECT_TRUE(avoided) << "the straight way was blocked";
	EXPECT_LT(hypotf(g->prop->pos.x - goal.x, g->prop->pos.z - goal.z), 40);
}

// Unseen movement: the counter runs at the walking speed while the guard stands; a magic restart carries the progress
// over; half way the effective position is half way, height included.
TEST(ChrMagic, TheUnseenCounterRunsAndAMagicRestartCarriesItOver)
{
	ChrTickWorld w;
	chrdata *g = guardAt(w, 5, false);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, 1, 0), 1);
	waydata &wd = g->act_gopos.waydata;
	ASSERT_EQ(wd.mode, 6) << "nobody sees the stretch";
	const coord start = g->prop->pos;
	for (s32 i = 0; i < 5; i++) {
		w.frame();
	}
	ASSERT_EQ(wd.mode, 6);
	EXPECT_GT(wd.magicdone, 0);
	EXPECT_LT(wd.magicdone, wd.magictotal);
	EXPECT_EQ(g->prop->pos.x, start.x) << "the prop stands still";
	EXPECT_EQ(g->prop->pos.z, start.z);

	const f32 done = wd.magicdone;
	const s32 pad = g->act_gopos.waypoints[g->act_gopos.curindex]->padnum;
	ASSERT_EQ(chrGoToPad(g, 1, 0), 1);
	EXPECT_EQ(wd.mode, 6);
	EXPECT_EQ(g->act_gopos.waypoints[0]->padnum, pad) << "planned from the waypoint being counted to";
	EXPECT_NEAR(wd.magicdone, done, 0.05f) << "the progress carries over";

	// Half way.
	wd.magicdone = wd.magictotal / 2;
	g->prop->pos.y = 10;
	coord eff;
	chrCalculatePosition(g, &eff);
	coord target;
	RoomNum rooms[2];
	chrGoPosGetCurWaypointInfo(g, &target, rooms);
	EXPECT_NEAR(eff.x, (g->prop->pos.x + target.x) / 2, 0.01f);
	EXPECT_NEAR(eff.y, (g->prop->pos.y + target.y) / 2, 0.01f);
	EXPECT_NEAR(eff.z, (g->prop->pos.z + target.z) / 2, 0.01f);
	chrStand(g);
	chrCalculatePosition(g, &eff);
	EXPECT_EQ(eff.x, g->prop->pos.x) << "a standing guard is where its prop is";
}

// Arrival keeps the height above the floor: 3 above it at the start, 3 above it at the waypoint; a guard seen again
// leaves the mode.
TEST(ChrMagic, ArrivalKeepsTheHeightAboveTheFloorAndASeenStretchEndsTheMode)
{
	ChrTickWorld w;
	chrdata *g = guardAt(w, 5, false);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, 1, 0), 1);
	waydata &wd = g->act_gopos.waydata;
	ASSERT_EQ(wd.mode, 6);
	coord target;
	RoomNum rooms[2];
	chrGoPosGetCurWaypointInfo(g, &target, rooms);
	const s32 index = g->act_gopos.curindex;
	g->prop->pos.y = g->ground + 3;
	wd.magicdone = wd.magictotal;
	chrNavTickMagic(g, &wd, func0f0370a8(g), &target, rooms);
	EXPECT_EQ(g->prop->pos.x, target.x);
	EXPECT_EQ(g->prop->pos.z, target.z);
	EXPECT_NEAR(g->prop->pos.y, 3, 0.001f);
	EXPECT_TRUE(g->chrflags & CHRC_SNAPGROUND);
	EXPECT_NE(g->act_gopos.curindex, index) << "the window moved on";
	EXPECT_EQ(wd.mode, 6) << "entered again towards the next waypoint";

	g_Rooms[1].flags |= ROOMFLAG_ONSCREEN;
	w.frame();
	EXPECT_NE(wd.mode, 6) << "seen: the guard walks the rest";
	EXPECT_EQ(wd.lastvisible60, g_Vars.lvframe60);
}

// A cloaked character counts as unseen when the player is dead or lacks the IR scanner, even on screen.
TEST(ChrMagic, ACloakedGuardIsUnseenByADeadPlayerOrOneWithoutIr)
{
	ChrTickWorld w;
	chrdata *g = guardAt(w, 5, true);
	ASSERT_NE(g, nullptr);
	CurrentPlayer cp;
	coord to = w.padPos(1);
	RoomNum rooms[2] = {1, -1};
	struct Case {
		const char *name;
		bool cloaked, dead;
		u32 active, inhibit;
		s32 offscreen;
	} cases[] = {
		{"visible guard, on screen", false, false, 0x08, 0, 0},
		{"cloaked, player with IR", true, false, 0x08, 0, 0},
		{"cloaked, player dead", true, true, 0x08, 0, 1},
		{"cloaked, no IR", true, false, 0, 0, 1},
		{"cloaked, IR inhibited", true, false, 0x08, 0x08, 1},
		{"visible guard, player dead: still seen", false, true, 0, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		g->hidden = c.cloaked ? (g->hidden | 0x20000000) : (g->hidden & ~0x20000000u);
		cp.pl->isdead = c.dead;
		cp.pl->devicesactive = c.active;
		cp.pl->devicesinhibit = c.inhibit;
		EXPECT_EQ(chrIsRoomOffScreen(g, &to, rooms), c.offscreen);
	}
	g->hidden &= ~0x20000000u;
	g_Rooms[1].flags &= ~ROOMFLAG_ONSCREEN;
	EXPECT_EQ(chrIsRoomOffScreen(g, &to, rooms), 1) << "no room drawn, no player";
}

// Out of sight the guard's trace jumps waypoint to waypoint; in sight it moves smoothly.
TEST(ChrMagic, UnseenTheGuardJumpsWaypointToWaypointSeenItWalks)
{
	for (const bool seen : {false, true}) {
		SCOPED_TRACE(seen ? "seen" : "unseen");
		ChrTickWorld w;
		chrdata *g = guardAt(w, 0, seen);
		ASSERT_NE(g, nullptr);
		ASSERT_EQ(chrGoToPad(g, 5, 0), 1);
		f32 maxstep = 0;
		s32 moves = 0;
		coord last = g->prop->pos;
		for (s32 i = 0; i < 3000 && g->actiontype == ACT_GOPOS; i++) {
			w.frame();
			const f32 step = hypotf(g->prop->pos.x - last.x, g->prop->pos.z - last.z);
			maxstep = fmaxf(maxstep, step);
			moves += step > 0.01f;
			last = g->prop->pos;
		}
		EXPECT_EQ(g->actiontype, ACT_STAND);
		if (seen) {
			EXPECT_LT(maxstep, 20) << "small steps";
			EXPECT_GT(moves, 50);
		} else {
			EXPECT_GT(maxstep, 200) << "a jump";
			EXPECT_LT(moves, 10) << "one move per waypoint";
		}
	}
}

namespace {

u32 fbits(f32 v)
{
	u32 b;
	memcpy(&b, &v, 4);
	return b;
}

} // namespace

// Detour points and the height after an unseen arrival, bit for bit against the python model of the game's
// arithmetic and trigonometry (tests/fixtures/mathref.py).
TEST(ChrNav, DetoursAndArrivalHeightsMatchTheReferenceModel)
{
	ChrTickWorld w;
	chrdata *g = guardAt(w, 5, true);
	ASSERT_NE(g, nullptr);
	g->prop->pos = {{{2000, 0, 2000}}};
	struct Case {
		f32 ox, oz, radius;
		s32 left;
	} cases[] = {
		{2010, 2000, 30, 1}, {2010, 2000, 30, 0}, {2030, 2000, 30, 0}, {2060, 2025, 37.8f, 1}, {1950, 2070, 37.8f, 0},
		{2000, 2000, 25, 1}, {2000, 2000, 25, 0}, {2300.5f, 1711.25f, 41.58f, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.ox << ", " << c.oz << " r " << c.radius << (c.left ? " left" : " right"));
		char args[160];
		snprintf(args, sizeof(args), "detour 2000 2000 %.9g %.9g %.9g %d", c.ox, c.oz, c.radius, c.left);
		std::string out;
		if (!mathRefRun(args, "", &out)) {
			GTEST_SKIP() << "python3 is not available";
		}
		unsigned int wx = 0, wz = 0;
		ASSERT_EQ(sscanf(out.c_str(), "%x %x", &wx, &wz), 2) << out;
		coord corner = {{{c.ox, 0, c.oz}}};
		waydata wd = {};
		coord scratch;
		ASSERT_EQ(chrNavTryObstacle(g, &corner, c.left, &scratch, c.radius, 0, nullptr, &wd, 0, 0x30, 0), 1);
		EXPECT_EQ(fbits(wd.aimpos.x), wx) << wd.aimpos.x;
		EXPECT_EQ(fbits(wd.aimpos.z), wz) << wd.aimpos.z;
	}

	// Arrivals from 3 and from 17.25 above the floor, onto the same floor (0).
	for (const f32 above : {3.0f, 17.25f}) {
		SCOPED_TRACE(above);
		ChrTickWorld w2;
		chrdata *h = guardAt(w2, 5, false);
		ASSERT_NE(h, nullptr);
		ASSERT_EQ(chrGoToPad(h, 1, 0), 1);
		ASSERT_EQ(h->act_gopos.waydata.mode, 6);
		h->prop->pos.y = h->ground + above;
		const f32 y = h->prop->pos.y, ground = h->ground;
		coord target;
		RoomNum rooms[2];
		chrGoPosGetCurWaypointInfo(h, &target, rooms);
		h->act_gopos.waydata.magicdone = h->act_gopos.waydata.magictotal;
		chrNavTickMagic(h, &h->act_gopos.waydata, func0f0370a8(h), &target, rooms);
		char args[128];
		snprintf(args, sizeof(args), "arrive %.9g %.9g %.9g", y, ground, h->ground);
		std::string out;
		ASSERT_TRUE(mathRefRun(args, "", &out));
		unsigned int wy = 0;
		ASSERT_EQ(sscanf(out.c_str(), "%x", &wy), 1);
		EXPECT_EQ(fbits(h->prop->pos.y), wy);
	}
}

// A door in the way is asked to open from 150 units but not from 250, unless it has door flag 0x0400 (the arena's
// doors: the near one across the R chain, the far one across the loop's first side); steering asks only on ticks
// whose age is a multiple of 10, and the guard then waits at the door.
TEST(ChrNav, DoorsAreOpenedWithinRangeOrWithTheLongRangeFlagOnTheTenthTicksOnly)
{
	struct Case {
		const char *name;
		s32 door, frompad;
		coord beyond;
		u16 doorflags;
		bool opens;
	} cases[] = {
		{"150 away", ChrTickWorld::DOOR_NEAR, ChrTickWorld::ROUTE_PAD + 3, {{{2200, 0, 1300}}}, 0, true},
		{"250 away", ChrTickWorld::DOOR_FAR, ChrTickWorld::LOOP_PAD, {{{1400, 0, 2200}}}, 0, false},
		{"250 away with flag 0x0400", ChrTickWorld::DOOR_FAR, ChrTickWorld::LOOP_PAD, {{{1400, 0, 2200}}}, 0x0400,
			true},
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.name);
		ChrTickWorld w;
		w.addDoors();
		ASSERT_NE(w.door(c.door), nullptr);
		w.doorRecord(c.door)->doorflags = c.doorflags;
		chrdata *g = guardAt(w, c.frompad, true);
		ASSERT_NE(g, nullptr);
		chrTickLift().doormodes.clear();
		prop *opened = chrOpenDoor(g, &c.beyond);
		EXPECT_EQ(opened != nullptr, c.opens);
		EXPECT_EQ(chrTickLift().doormodes.size(), c.opens ? 1u : 0u);
		if (c.opens) {
			EXPECT_EQ(opened, w.door(c.door));
			EXPECT_EQ(chrTickLift().doormodes[0], 1) << "asked to open";
		}
	}

	ChrTickWorld w;
	w.addDoors();
	chrdata *g = guardAt(w, ChrTickWorld::ROUTE_PAD + 3, true);
	ASSERT_NE(g, nullptr);
	ASSERT_EQ(chrGoToPad(g, ChrTickWorld::ROUTE_PAD + 4, 0), 1);
	coord next = w.padPos(ChrTickWorld::ROUTE_PAD + 4);
	std::vector<s32> askedat;
	for (s32 age = 1; age <= 30; age++) {
		chrTickLift().doormodes.clear();
		g->act_gopos.waydata.age = age;
		chrNavTickMain(g, &next, &g->act_gopos.waydata, 1);
		if (!chrTickLift().doormodes.empty()) {
			askedat.push_back(age);
		}
	}
	EXPECT_EQ(askedat, (std::vector<s32>{10, 20, 30}));
	EXPECT_TRUE(chrGoPosIsWaiting(g) || (g->act_gopos.flags & GOPOSFLAG_WAITING)) << "waits at the door";
	EXPECT_EQ(g->act_gopos.restartttl, 0) << "the leg's budget starts again";
}
