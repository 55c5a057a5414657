/*
 * Walking among things on the fixture stage: pushing a crate and a guard,
 * a laser door, player collisions switched off, a lift and an escalator
 * step moved by the test, and the host's pull of a client's player toward
 * the positions its client reports.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <vector>

#include "bmove_fixture.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/player.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "net.h"

using namespace qvtest;

namespace {

/* A prop of the fixture's prop array with a shape of its own. */
struct Thing {
	prop *p;
	OwnedBytes shape;

	Thing(s32 index, u8 type, coord pos) : p(&g_Vars.props[index])
	{
		memset(p, 0, sizeof(*p));
		p->type = type;
		p->pos = pos;
		p->rooms[0] = 1;
		p->rooms[1] = -1;
		// In its room's prop list, where the walk's collision finds it.
		propRegisterRooms(p);
	}
	~Thing() { propDeregisterRooms(p); }

	void setShape(const GeoList &list, u32 cdtypes)
	{
		shape.assign(list.bytes(true));
		propStandinSetShape(p, shape.data(), shape.data() + shape.size, cdtypes);
	}
};

/* A box object (crate) or door with its record. */
template <typename T> struct ObjThing : Thing {
	std::unique_ptr<T> rec = std::make_unique<T>();

	ObjThing(s32 index, u8 proptype, u8 objtype, coord pos, f32 half, f32 height) : Thing(index, proptype, pos)
	{
		memset(rec.get(), 0, sizeof(T));
		defaultobj *obj = (defaultobj *)rec.get();
		obj->type = objtype;
		obj->prop = p;
		p->obj = obj;
		GeoList g;
		sceneBoxBlock(g, pos.x - half, pos.z - half, pos.x + half, pos.z + half, 0, height);
		setShape(g, proptype == PROPTYPE_DOOR ? CDTYPE_DOORS : CDTYPE_OBJS);
	}
	defaultobj *obj() { return (defaultobj *)rec.get(); }
};

/* A standing guard: a character with its collision cylinder published. */
struct Guard : Thing {
	chrdata chr{};

	Guard(s32 index, coord pos, u32 chrflags) : Thing(index, PROPTYPE_CHR, pos)
	{
		chr.prop = p;
		chr.radius = 20;
		chr.height = 185;
		chr.chrflags = chrflags;
		p->chr = &chr;
		publish();
	}
	void publish()
	{
		u8 *start, *end;
		chrUpdateGeometry(p, &start, &end);
		propStandinSetShape(p, start, end, CDTYPE_CHRS);
	}
	~Guard() { p->chr = nullptr; }
};

void s_walk(BmoveWorld &w, s32 frames, Guard *guard = nullptr)
{
	bmoveScript() = movedata{};
	bmoveScript().digitalstepforward = 1;
	for (s32 i = 0; i < frames; i++) {
		w.frame();
		if (guard) {
			guard->publish();
		}
	}
	bmoveScript() = movedata{};
}

} // namespace

// [SECTION] pushing

TEST(BwalkPropsTest, PushableCrateGetsThePush)
{
	{
	BmoveWorld w;
	ObjThing<defaultobj> crate(1, PROPTYPE_OBJ, 0x01, {{{500, 0, 700}}}, 50, 100);
	crate.obj()->flags3 = 1;
	s_walk(w, 80);
	ASSERT_FALSE(bmoveCalls().pushdirs.empty());
	// Against the crate's south face: the push goes along z, as fast as the player meant to go.
	const coord dir = bmoveCalls().pushdirs.back();
	EXPECT_NEAR(fabsf(dir.z), 1, 1e-4);
	EXPECT_NEAR(dir.x, 0, 1e-4);
	const coord vel = bmoveCalls().pushvels.back();
	EXPECT_GT(vel.z, 1);
	EXPECT_NEAR(vel.x, 0, 1e-3);
	EXPECT_LT(w.pos().z, 650 - 30 + 0.5f);
	EXPECT_EQ(0, w.p->speedmaxtime60);
	}

	// Not pushable: blocked, nobody pushed.
	BmoveWorld w2;
	ObjThing<defaultobj> wall(1, PROPTYPE_OBJ, 0x01, {{{500, 0, 700}}}, 50, 100);
	s_walk(w2, 80);
	EXPECT_TRUE(bmoveCalls().pushdirs.empty());
	EXPECT_LT(w2.pos().z, 650 - 30 + 0.5f);
}

TEST(BwalkPropsTest, PushableGuardMovesAtHalfThePlayersSpeed)
{
	{
		BmoveWorld w;
		Guard guard(1, {{{500, 0, 620}}}, 0x1000000);
		bmoveScript().digitalstepforward = 1;
		f32 fastest = 0;
		for (s32 i = 0; i < 80; i++) {
			const f32 before = guard.p->pos.z;
			w.frame();
			guard.publish();
			if (w.p->headpos.z > 1) {
				fastest = fmaxf(fastest, (guard.p->pos.z - before) / w.p->headpos.z);
			}
		}
		// Each push moves the guard away by half the step the player meant to take.
		EXPECT_GT(guard.p->pos.z, 650);
		EXPECT_NEAR(fastest, 0.5f, 0.03f);
		EXPECT_NEAR(guard.p->pos.x, 500, 0.5f);
	}

	// Without the pushable flag the guard stands and blocks.
	BmoveWorld w2;
	Guard still(1, {{{500, 0, 620}}}, 0);
	s_walk(w2, 60, &still);
	EXPECT_FLOAT_EQ(still.p->pos.z, 620);
	EXPECT_LT(w2.pos().z, 620 - 20 - 30 + 0.5f);
}

TEST(BwalkPropsTest, WithPlayerCollisionsOffOnlyWorldGeometryBlocks)
{
	BmoveWorld w;
	g_Vars.varekcollisions = 0;
	Guard guard(1, {{{500, 0, 620}}}, 0x1000000);
	ObjThing<defaultobj> crate(2, PROPTYPE_OBJ, 0x01, {{{500, 0, 800}}}, 50, 100);
	crate.obj()->flags3 = 1;
	s_walk(w, 400, &guard);
	g_Vars.varekcollisions = 1;
	EXPECT_FLOAT_EQ(guard.p->pos.z, 620);
	EXPECT_TRUE(bmoveCalls().pushdirs.empty());
	// Through both.
	EXPECT_GT(w.pos().z, 1500);
}

TEST(BwalkPropsTest, LaserDoorHurtsALivingPlayerWhoWalksIntoIt)
{
	for (s32 dead = 0; dead < 2; dead++) {
		BmoveWorld w;
		ObjThing<doorobj> laser(1, PROPTYPE_DOOR, 0x01, {{{500, 0, 700}}}, 50, 200);
		laser.rec->doorflags = 0x0400;
		w.p->isdead = dead;
		s_walk(w, 80);
		SCOPED_TRACE(dead);
		if (dead) {
			EXPECT_TRUE(bmoveCalls().laserhits.empty());
		} else {
			ASSERT_FALSE(bmoveCalls().laserhits.empty());
			EXPECT_NEAR(fabsf(bmoveCalls().laserhits.back().z), 1, 1e-4);
			EXPECT_EQ(242, bmoveCalls().sounds.back());
		}
	}
}

TEST(BwalkPropsTest, HoverbikeAboveBlockingTheClimbBreaks)
{
	BmoveWorld w;
	// Standing at the foot of the 29 step's ground with a hoverbike's body hanging from 185 over it.
	ObjThing<defaultobj> bike(1, PROPTYPE_OBJ, 0x33, {{{1200, 250, 600}}}, 60, 0);
	GeoList g;
	sceneBoxBlock(g, 1140, 540, 1260, 660, 185, 300);
	bike.setShape(g, CDTYPE_OBJS);
	bike.obj()->modelnum = 58;
	bike.obj()->flags = 0x20000;
	bike.obj()->damage = 100;
	bike.obj()->maxdamage = 600;
	w.place(1200, 0, 600);
	w.frames(30);
	ASSERT_FALSE(bmoveCalls().objdamage.empty());
	EXPECT_FLOAT_EQ(bmoveCalls().objdamage[0], 501 / 250.0f);
	EXPECT_EQ(34, bmoveCalls().objweapons[0]);
	EXPECT_EQ(0u, bike.obj()->flags & 0x20000);
	// The head stayed under it.
	EXPECT_LE(w.p->vv_manground + 172, 185 + 0.5f);
}

// [SECTION] lifts and escalators

TEST(BwalkPropsTest, LiftAndEscalatorCarryThePlayer)
{
	{
		BmoveWorld w;
		Thing lift(1, PROPTYPE_OBJ, {{{800, 0, 800}}});
		liftobj rec{};
		rec.base.type = OBJTYPE_LIFT;
		rec.base.prop = lift.p;
		lift.p->obj = &rec.base;
		w.place(800, 5, 800);
		for (s32 i = 0; i < 60; i++) {
			GeoList g;
			sceneLiftTile(g, 800, 800, 100, 5 + 2.0f * i);
			lift.setShape(g, CDTYPE_OBJS);
			w.frame();
		}
		EXPECT_EQ(1, w.p->inlift);
		EXPECT_EQ(lift.p, w.p->lift);
		EXPECT_NEAR(w.p->vv_manground, 5 + 2.0f * 59, 2.5f);
		EXPECT_EQ(0, w.p->isfalling);
	}
	{
		BmoveWorld w;
		Thing step(1, PROPTYPE_OBJ, {{{800, 5, 800}}});
		struct {
			defaultobj base;
			coord prevpos;
		} rec{};
		rec.base.type = OBJTYPE_ESCASTEP;
		rec.base.prop = step.p;
		step.p->obj = &rec.base;
		w.place(800, 5, 800);
		for (s32 i = 0; i < 40; i++) {
			rec.prevpos = step.p->pos;
			step.p->pos.x += 3;
			GeoList g;
			sceneLiftTile(g, step.p->pos.x, 800, 100, 5);
			step.setShape(g, CDTYPE_OBJS);
			w.frame();
		}
		// Carried along x with the step (the first frame finds it).
		EXPECT_NEAR(w.pos().x, 800 + 3 * 39, 3.5f);
		EXPECT_NEAR(w.pos().z, 800, 0.01f);
	}
}

// [SECTION] the host's pull of a client's player

TEST(BwalkPropsTest, HostPullsAClientsPlayerTowardItsReports)
{
	struct Case {
		const char *what;
		coord report;
		u32 ucmd;
		coord expect; /* after one frame (x, z) */
		bool warns;
	};
	const f32 nan = nanf("");
	const Case cases[] = {
		{"drift over 512 jumps", {{{1200, 159, 500}}}, 0, {{{1200, 159, 500}}}, false},
		{"teleport bit jumps", {{{600, 159, 700}}}, 0x20000000, {{{600, 159, 700}}}, false},
		{"slides over the interval", {{{600, 159, 500}}}, 0, {{{550, 159, 500}}}, false},
		{"not a number is ignored", {{{nan, 159, 500}}}, 0, {{{500, 159, 500}}}, false},
		{"outside the world is ignored", {{{50000, 159, 50000}}}, 0, {{{500, 159, 500}}}, true},
		{"no ground below is ignored", {{{600, -100, 700}}}, 0x20000000, {{{500, 159, 500}}}, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		BmoveWorld w;
		netclient cl{};
		cl.inmove[0].tick = 12;
		cl.inmove[1].tick = 10;
		cl.inmove[0].ucmd = c.ucmd;
		cl.inmove[0].pos = c.report;
		w.p->isremote = 1;
		w.p->client = &cl;
		LogMark mark;
		w.frame();
		EXPECT_NEAR(w.pos().x, c.expect.x, 0.01f);
		EXPECT_NEAR(w.pos().z, c.expect.z, 0.01f);
		EXPECT_EQ(c.warns ? 1u : 0u, mark.count("BMOVE: ignoring forced position"));
		EXPECT_EQ(12u, cl.inmovetick);
		w.p->client = nullptr;
	}
}

TEST(BwalkPropsTest, ASlowFrameOnTheHostPullsAClientsPlayerToItsReportAndNoFurther)
{
	// Four ticks in one frame over reports two ticks apart: the pull once went twice the gap, so a copy
	// rising to its standing height flew through the ceiling and stood on the roof.
	BmoveWorld w;
	netclient cl{};
	cl.inmove[0].tick = 12;
	cl.inmove[1].tick = 10;
	cl.inmove[0].pos = {{{600, 159, 500}}};
	w.p->isremote = 1;
	w.p->client = &cl;
	w.frame(16);
	EXPECT_NEAR(w.pos().x, 600, 0.01f);
	EXPECT_NEAR(w.pos().z, 500, 0.01f);
	EXPECT_NEAR(w.pos().y, 159, 0.01f);
	w.p->client = nullptr;
}

TEST(BwalkPropsTest, AGuardInTheWayDoesNotHoldAClientsPlayerShortOfItsReport)
{
	// The owner walked past a character that this machine still shows between them: a pull that stopped at it
	// kept the copy short of its owner's place for as long as both stood still.
	BmoveWorld w;
	Guard guard(1, {{{500, 0, 560}}}, 0);
	netclient cl{};
	w.p->isremote = 1;
	w.p->client = &cl;
	for (u32 i = 0; i < 30; i++) {
		cl.inmove[1] = cl.inmove[0];
		cl.inmove[1].tick = 10 + i;
		cl.inmove[0].tick = 11 + i;
		cl.inmove[0].pos = {{{500, 159, 620}}};
		cl.lerpticks = 0;
		w.frame();
		guard.publish();
	}
	EXPECT_NEAR(w.pos().z, 620, 0.5f);
	EXPECT_NEAR(w.pos().x, 500, 0.5f);
	EXPECT_FLOAT_EQ(guard.p->pos.z, 560);
	w.p->client = nullptr;
}

TEST(BwalkPropsTest, ARemotePlayersSpeedsAreTakenAsItsOwnMachineSlowedThem)
{
	// Squatting and aiming: the local walk slows the input's speed, a remote one keeps what was reported.
	f32 speed[2] = {};
	for (s32 remote = 0; remote < 2; remote++) {
		BmoveWorld w;
		w.p->isremote = remote;
		w.p->crouchpos = 0;
		w.p->insightaimmode = 1;
		bmoveScript() = movedata{};
		bmoveScript().digitalstepforward = 1;
		w.frame();
		speed[remote] = w.p->speedforwards;
		bmoveScript() = movedata{};
	}
	EXPECT_GT(speed[1], 0);
	EXPECT_NEAR(speed[0], speed[1] * 0.35f * 0.5f, 1e-5f);
}

TEST(BwalkPropsTest, PullIntoAWallCornerKeepsThePositionFinite)
{
	// A report a hair beyond the corner of two walls, from a hair inside it: the
	// slide's edge and corner directions are too short to normalise.
	BmoveWorld w;
	w.place(7.16e-43f, 0, 2.35e-38f);
	netclient cl{};
	cl.inmove[0].tick = 12;
	cl.inmove[1].tick = 9;
	cl.inmove[0].pos = {{{-1.42e-23f, -3.3e-33f, -3.7e-33f}}};
	w.p->isremote = 1;
	w.p->client = &cl;
	w.frame(2);
	EXPECT_TRUE(isfinite(w.pos().x));
	EXPECT_TRUE(isfinite(w.pos().z));
	EXPECT_NEAR(w.pos().x, 0, 1e-3);
	EXPECT_NEAR(w.pos().z, 0, 1e-3);
	w.p->client = nullptr;
}
