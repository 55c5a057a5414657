/*
 * The slide of pushed objects on the small object stage with the real
 * collision and hover move: spin and friction running down to rest, the
 * tether to the pad, rebounds off a wall and off a pushable crate, a push
 * that takes the slider's own record from a full pool, the server's
 * prop-move messages, and what rides on a sliding object.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "framesvc.h"
#include "game/pad.h"
#include "game/projectile.h"
#include "game/weaponobj.h"
#include "lib/mtx.h"
#include "netbuf.h"
#include "obj_fixture.h"
#include "pad_fixture.h"
#include "projectile_pools.h"

using namespace qvtest;

extern "C" netbuf g_NetMsgRel;

namespace {

struct MoveMessage {
	netbuf *buf;
	prop *p;
	coord *initrot;
};
std::vector<MoveMessage> g_MoveMessages;

} // namespace

/* The network library is not linked here: the test records the server's prop-move messages. */
extern "C" void netmsgSvcPropMoveWrite(netbuf *buf, prop *p, coord *initrot)
{
	g_MoveMessages.push_back({buf, p, initrot});
}

namespace {

/* A wall along x = 1500 (z 0 to 2000) in room 1. */
void s_wall(GeoList &room)
{
	sceneWallI(room, 1500, 0, 1500, 2000, 0, 500);
}

struct Slider {
	ObjStage st;
	Pools pools;
	ObjModel crate{{-20, 20, 0, 40, -20, 20}};
	defaultobj *o = nullptr;
	prop *p = nullptr;

	explicit Slider(coord at = {{{1000, 20, 1000}}}, s32 npools = 8) : st(64, s_wall), pools(npools)
	{
		o = st.record(OBJTYPE_BASIC);
		p = st.make(o, crate, at);
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 1.0f;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvframe60 = g_Vars.lvframenum = 100;
		g_NetMode = 0;
		g_MoveMessages.clear();
	}

	/* Sets it sliding with the presets of its kind; `plain` turns friction, damping and spin decay off. */
	projectile *push(coord speed, f32 spin, bool plain = false)
	{
		objApplyMomentum(o, &speed, spin, 0, 0);
		projectile *pr = objGetProjectile(o);
		if (pr && plain) {
			pr->unk098 = 0;
			pr->unk0e4 = 1;
			pr->unk0e0 = 0;
		}
		return pr;
	}

	bool sliding() const
	{
		return (o->hidden & OBJHFLAG_PROJECTILE) && (o->projectile->flags & PROJECTILEFLAG_SLIDING);
	}

	s32 tick()
	{
		g_Vars.lvframe60++;
		g_Vars.lvframenum++;
		return projectileTick(o);
	}
};

/* The heading of an object turned about y only (in double: the game's atan2f is an approximation). */
f32 s_yaw(const defaultobj *o)
{
	return (f32)atan2((double)-o->realrot[0][2], (double)o->realrot[0][0]);
}

f32 s_wrapDiff(f32 a)
{
	while (a > 3.1415927f) {
		a -= 6.2831853f;
	}
	while (a < -3.1415927f) {
		a += 6.2831853f;
	}
	return a;
}

/* One pad at (1000, 0, 1000), installed for the scope. */
struct TetherPad {
	std::vector<u8> file;
	TetherPad()
	{
		PadFileBuilder pb;
		PadRecord r;
		r.header = 1u << 4;
		r.pos = {1000, 0, 1000};
		pb.pads.push_back(r);
		file = pb.build();
		padsSetFile(file.data(), (u32)file.size());
	}
	~TetherPad() { padsSetFile(nullptr, 0); }
};

} // namespace

TEST(ObjSlide, SpinOutlastsTheSpeedAndOnlyBothAtZeroEndTheSlide)
{
	Slider s;
	projectile *pr = s.push({{{1, 0, 0}}}, 0.05f);
	const f32 decel = pr->unk0e0;
	const f32 friction = pr->unk098;
	const coord start = s.p->pos;
	f32 turned = 0, yaw = s_yaw(s.o);
	s32 ticks = 0;
	while (s.sliding() && ticks < 1000) {
		EXPECT_EQ(s.tick(), 1);
		ticks++;
		turned += s_wrapDiff(s_yaw(s.o) - yaw);
		yaw = s_yaw(s.o);
		if (ticks == 30) {
			EXPECT_EQ(pr->speed.x, 0.0f) << "friction has taken all the speed";
			EXPECT_TRUE(s.sliding()) << "the spin goes on alone";
		}
	}
	// The spin falls by `decel` a tick and turns the object by what is left: 119 turns, the record freed on the
	// 120th tick, when the spin reaches exactly 0.
	const s32 turns = (s32)(0.05f / decel);
	EXPECT_EQ(ticks, turns + 1);
	EXPECT_NEAR(turned, turns * 0.05f - decel * turns * (turns + 1) / 2.0f, 1e-3f);
	EXPECT_FALSE(s.o->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_TRUE(pr->flags & PROJECTILEFLAG_FREE);
	// The speed fell by `friction` a tick until the 18th took what was left.
	const s32 moving = (s32)(1.0f / friction);
	EXPECT_NEAR(s.p->pos.x - start.x, moving - friction * moving * (moving + 1) / 2.0f, 0.06f);
	EXPECT_EQ(s.p->pos.z, start.z);
	EXPECT_FLOAT_EQ(s.p->pos.y, 4.0f) << "set down at the object's rest height over the floor";
}

TEST(ObjSlide, TetherScalesSpinBetweenItsRadiiAndStopsItBeyond)
{
	struct Case {
		const char *name;
		u32 flags3;
		s16 modelnum;
		f32 dist;
		f32 scale; // below 0: stopped dead
	} cases[] = {
		{"inside", 0, 0, 150, 1},
		{"exactly the inner radius", 0, 0, 200, 1},
		{"halfway", 0, 0, 250, 0.5f},
		{"just short of the outer radius", 0, 0, 299, 0.01f},
		{"beyond the outer radius", 0, 0, 301, -1},
		{"long tether, inner radius", 0x800000, 0, 900, 1},
		{"long tether, halfway", 0x800000, 0, 950, 0.5f},
		{"long tether, beyond", 0x800000, 0, 1001, -1},
		{"wide model, inner radius", 0, 0x1a8, 230, 1},
		{"wide model, between", 0, 0x1a8, 250, 0.5f},
		// 770 units between its radii: the formula would triple the spin; the tether never speeds anything up.
		{"wide model on the long tether", 0x800000, 0x1a8, 700, 1},
		{"untethered by 0x1000000", 0x1000000, 0, 400, 1},
		{"untethered by 0x2", 0x2, 0, 400, 1},
	};
	for (const Case &c : cases) {
		Slider s(coord{{{1000, 4, 1000 + c.dist}}});
		TetherPad pad;
		s.o->pad = 0;
		s.o->flags3 |= c.flags3;
		s.o->modelnum = c.modelnum;
		const f32 yaw = s_yaw(s.o);
		projectile *pr = s.push({{{0, 0, 0}}}, 0.01f, true);
		s.tick();
		if (c.scale < 0) {
			EXPECT_FALSE(s.o->hidden & OBJHFLAG_PROJECTILE) << c.name;
			EXPECT_EQ(s_yaw(s.o), yaw) << c.name;
			continue;
		}
		ASSERT_TRUE(s.sliding()) << c.name;
		if (c.scale == 1) {
			EXPECT_EQ(pr->unk0dc, 0.01f) << c.name;
		} else {
			EXPECT_NEAR(pr->unk0dc, 0.01f * c.scale, 1e-7f) << c.name;
		}
		EXPECT_NEAR(s_wrapDiff(s_yaw(s.o) - yaw), pr->unk0dc, 1e-6f) << c.name;
	}
}

TEST(ObjSlide, TetherScalesMotionByWhereItLeads)
{
	struct Case {
		const char *name;
		f32 dist, speed;
		f32 moved; // 0 and stopped when `stops`
		bool stops;
	} cases[] = {
		{"inside all the way", 150, 10, 10, false},
		{"outwards to 260", 250, 10, 4, false},
		{"inwards to 240", 250, -10, -6, false},
		{"out past the outer radius", 295, 10, 0, true},
	};
	for (const Case &c : cases) {
		Slider s(coord{{{1000, 4, 1000 + c.dist}}});
		TetherPad pad;
		s.o->pad = 0;
		projectile *pr = s.push({{{0, 0, c.speed}}}, 0.0f, true);
		s.tick();
		EXPECT_NEAR(s.p->pos.z - (1000 + c.dist), c.moved, 1e-3f) << c.name;
		if (c.stops) {
			EXPECT_FALSE(s.o->hidden & OBJHFLAG_PROJECTILE) << c.name;
		} else {
			ASSERT_TRUE(s.sliding()) << c.name;
			EXPECT_NEAR(pr->speed.z, c.moved, 1e-4f) << c.name << ": the speed is scaled with the move";
		}
	}
}

TEST(ObjSlide, ShovedCrateReboundsOffAWallAndComesToRest)
{
	struct Case {
		coord speed, rebound;
		f32 spin;
	} cases[] = {
		// k = -(1 x 0.1 + 1) (v . n) along the wall's normal (1, 0, 0): the x speed turns back at a tenth. The
		// box's leading corner meets the wall 30 ahead and 20 to the side (15 after the move along z): the move
		// across that arm turns it.
		{{{{12, 0, 0}}}, {{{-1.2f, 0, 0}}}, (12 * -20.0f - 0 * 30.0f) * 0.0001f},
		{{{{12, 0, 5}}}, {{{-1.2f, 0, 5}}}, (12 * -15.0f - 5 * 30.0f) * 0.0001f},
	};
	for (const Case &c : cases) {
		Slider s(coord{{{1470, 4, 1000}}});
		projectile *pr = s.push(c.speed, 0, true);
		EXPECT_EQ(s.tick(), 1);
		ASSERT_TRUE(s.sliding());
		EXPECT_NEAR(pr->speed.x, c.rebound.x, 1e-4f);
		EXPECT_NEAR(pr->speed.z, c.rebound.z, 1e-4f);
		EXPECT_NEAR(pr->unk0dc, c.spin, 1e-6f);
		EXPECT_NEAR(s.p->pos.x, 1470 + c.rebound.x, 1e-3f) << "the second try moved it";
		EXPECT_EQ(s.p->pos.y, 4.0f);
		EXPECT_NEAR(s.p->pos.z, 1000 + c.rebound.z, 1e-3f);

		pr->unk098 = 0.055555556f;
		pr->unk0e0 = 0.00041881233f;
		s32 ticks = 0;
		while (s.sliding() && ticks < 600) {
			s.tick();
			ticks++;
		}
		EXPECT_FALSE(s.o->hidden & OBJHFLAG_PROJECTILE) << "at rest after " << ticks << " ticks";
		EXPECT_LT(s.p->pos.x, 1470.0f);
	}
}

TEST(ObjSlide, CrateShovesAPushableCrateAndReboundsSoftly)
{
	Slider s(coord{{{1000, 4, 1000}}});
	defaultobj *b = s.st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES, 0x1);
	ObjModel box{{-20, 20, 0, 40, -20, 20}};
	s.st.make(b, box, {{{1050, 4, 1000}}});
	projectile *pr = s.push({{{12, 0, 0}}}, 0, true);
	s.tick();
	projectile *bp = objGetProjectile(b);
	ASSERT_NE(bp, nullptr);
	EXPECT_TRUE(bp->flags & PROJECTILEFLAG_SLIDING);
	EXPECT_FLOAT_EQ(bp->speed.x, 6.0f) << "half the mover's motion";
	// The push halves the restitution scale: k = -(0.5 x 0.1 + 1) (v . n).
	ASSERT_TRUE(s.sliding());
	EXPECT_NEAR(pr->speed.x, -0.6f, 1e-4f);
	EXPECT_NEAR(pr->unk0dc, 12 * -20.0f * 0.0001f, 1e-6f) << "turned by the corner that met the crate";
	EXPECT_NEAR(s.p->pos.x, 999.4f, 1e-3f);
}

TEST(ObjSlide, PushThatTakesTheSlidersRecordLeavesItToTheObstacle)
{
	// One record: the pushed crate's takes it from the slider, which is removed at its next tick.
	Slider s(coord{{{1000, 4, 1000}}}, 1);
	defaultobj *b = s.st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES, 0x1);
	ObjModel box{{-20, 20, 0, 40, -20, 20}};
	s.st.make(b, box, {{{1050, 4, 1000}}});
	s.push({{{12, 0, 0}}}, 0, true);
	s.tick();
	EXPECT_FALSE(s.o->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_TRUE(s.o->hidden & OBJHFLAG_REMOVE);
	projectile *bp = objGetProjectile(b);
	ASSERT_EQ(bp, &s.pools.projs[0]);
	EXPECT_FALSE(bp->flags & PROJECTILEFLAG_FREE);
	EXPECT_TRUE(bp->flags & PROJECTILEFLAG_SLIDING);
	EXPECT_EQ(bp->obj, b);
	EXPECT_FLOAT_EQ(bp->speed.x, 6.0f);
	EXPECT_EQ(bp->speed.z, 0.0f);
	EXPECT_EQ(bp->unk0dc, 0.0f) << "the slider's rebound and spin stay out of the obstacle's record";
}

TEST(ObjSlide, ServerSendsThePropMoveAtTheStartAndTheEndOfTheSlide)
{
	for (s32 netmode : {1, 0, 2}) {
		Slider s;
		g_NetMode = netmode;
		s.push({{{0.01f, 0, 0}}}, 0);
		EXPECT_EQ(g_MoveMessages.size(), netmode == 1 ? 1u : 0u) << netmode;
		s.tick();
		EXPECT_FALSE(s.o->hidden & OBJHFLAG_PROJECTILE) << "friction took the speed in one tick";
		ASSERT_EQ(g_MoveMessages.size(), netmode == 1 ? 2u : 0u) << netmode;
		for (const MoveMessage &m : g_MoveMessages) {
			EXPECT_EQ(m.buf, &g_NetMsgRel);
			EXPECT_EQ(m.p, s.p);
			EXPECT_EQ(m.initrot, nullptr);
		}
		g_NetMode = 0;
	}
}

TEST(ObjSlide, WhatRestsOnTheSlidingObjectTurnsAndMovesWithIt)
{
	Slider s;
	// A platform with a collision block, which the riders' footprint test reads.
	ObjModel big{{-20, 20, 0, 40, -20, 20}};
	defaultobj *platform = s.st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
	prop *pp = s.st.make(platform, big, {{{700, 4, 1000}}});
	ObjModel small{{-5, 5, 0, 10, -5, 5}};
	struct Rider {
		coord at;
		bool rests, carried;
		defaultobj *o = nullptr;
	} riders[] = {
		{{{{710, 48, 1000}}}, true, true},
		{{{{700, 48, 1010}}}, false, false}, // not marked as resting on an object
		{{{{740, 48, 1000}}}, true, false},  // beside the platform's block
	};
	for (Rider &r : riders) {
		r.o = s.st.record(OBJTYPE_BASIC);
		s.st.make(r.o, small, r.at);
		if (r.rests) {
			r.o->hidden |= OBJHFLAG_RESTSONOBJECT;
		}
	}
	s.o = platform;
	s.p = pp;
	s.push({{{5, 0, 0}}}, 0.1f, true);
	const f32 ybefore = pp->pos.y;
	s.tick();
	for (const Rider &r : riders) {
		prop *rp = r.o->prop;
		if (!r.carried) {
			EXPECT_EQ(rp->pos.x, r.at.x);
			EXPECT_EQ(rp->pos.y, r.at.y);
			EXPECT_EQ(rp->pos.z, r.at.z);
			continue;
		}
		const f32 dx = rp->pos.x - pp->pos.x, dz = rp->pos.z - pp->pos.z;
		EXPECT_NEAR(sqrtf(dx * dx + dz * dz), 10.0f, 1e-3f) << "keeps its place on the platform";
		EXPECT_NEAR(atan2((double)-dz, (double)dx), s_yaw(platform), 1e-4) << "turned about the platform's centre";
		EXPECT_NEAR(rp->pos.y - pp->pos.y, r.at.y - ybefore, 1e-3f);
		for (s32 i = 0; i < 3; i++) {
			for (s32 j = 0; j < 3; j++) {
				EXPECT_NEAR(r.o->realrot[i][j], platform->realrot[i][j], 1e-5f) << "turned with it";
			}
		}
	}
	EXPECT_NEAR(s_yaw(platform), 0.1f, 1e-5f);
	EXPECT_NEAR(pp->pos.x, 705.0f, 1e-3f);
}
