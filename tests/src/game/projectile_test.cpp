/*
 * Moving objects on the object stage with the real collision: the pools and
 * eviction, the time gate and early tick, the lost rule and world box, a
 * flight integrated as a trapezoid and checked in closed form, bounces up to
 * the limit, the settle turn and its freeing, and the ledge rule.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "game/projectile.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

// Drives thrown and falling objects through the real projectile code on a small object stage.
// Pools puts test-sized arrays behind the global projectile and embedment pools and takes them
// away again on destruction. Flight needs those pools in place first, because its constructor asks
// func0f0685e4 for a record and then keeps the pointer in pr. Its tick advances the frame counters
// before calling projectileTick, so the first step runs at frame 101.
struct Pools {
	std::vector<projectile> projs;
	std::vector<embedment> embeds;
	Pools(s32 np = 8, s32 ne = 4) : projs((size_t)np), embeds((size_t)ne)
	{
		// The vectors start out zeroed, which does not carry the free flag, so without this loop
		// the pool would look fully taken.
		for (auto &p : projs) {
			p.flags = PROJECTILEFLAG_FREE;
		}
		for (auto &e : embeds) {
			e.flags = EMBEDMENTFLAG_FREE;
		}
		g_Projectiles = projs.data();
		g_MaxProjectiles = np;
		g_Embedments = embeds.data();
		g_MaxEmbedments = ne;
	}
	~Pools()
	{
		// The destructor body runs before the vectors release their storage, so the globals are
		// cleared while the arrays still exist.
		g_Projectiles = nullptr;
		g_MaxProjectiles = 0;
		g_Embedments = nullptr;
		g_MaxEmbedments = 0;
	}
};

struct Flight {
	ObjStage st;
	Pools pools;
	ObjModel crate{{-20, 20, 0, 40, -20, 20}};
	defaultobj *o = st.record(OBJTYPE_BASIC, 0);
	prop *p = nullptr;
	projectile *pr = nullptr;

	explicit Flight(coord pos = {{{500, 300, 500}}})
	{
		p = st.make(o, crate, pos);
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1.0f;
		g_Vars.lvupdate60f = 1.0f;
		g_Vars.lvframe60 = 100;
		g_Vars.lvframenum = 100;
		func0f0685e4(p);
		pr = o->projectile;
		pr->flags |= PROJECTILEFLAG_AIRBORNE;
	}

	s32 tick()
	{
		g_Vars.lvframe60++;
		g_Vars.lvframenum++;
		return projectileTick(o);
	}
};

} // namespace

TEST(ProjectilePool, FullPoolEvictsTheEarliestLaunchedObject)
{
	ObjStage st;
	Pools pools(3, 1);
	ObjModel crate{{-10, 10, 0, 20, -10, 10}};
	defaultobj *objs[3];
	// unk0d8 orders the eviction: with 50, 20 and 70 the smallest value sits at index 1, so record
	// 1 is handed out again and its object is marked for removal.
	const s32 launched[3] = {50, 20, 70};
	for (s32 i = 0; i < 3; i++) {
		objs[i] = st.record(OBJTYPE_BASIC);
		prop *p = st.make(objs[i], crate, {{{300.0f + 100 * i, 0, 300}}});
		func0f0685e4(p);
		ASSERT_TRUE(objs[i]->hidden & OBJHFLAG_PROJECTILE);
		objs[i]->projectile->unk0d8 = launched[i];
	}
	projectile *again = projectileAllocate();
	EXPECT_EQ(again, &pools.projs[1]);
	EXPECT_FALSE(objs[1]->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_TRUE(objs[1]->hidden & OBJHFLAG_REMOVE);
	EXPECT_TRUE(objs[0]->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_EQ(again->unk08c, 0.05f);
	EXPECT_EQ(again->bounceframe, -1);
	EXPECT_EQ(again->graphtrailsmoketype, -1);

	EXPECT_NE(embedmentAllocate(), nullptr);
	EXPECT_EQ(embedmentAllocate(), nullptr) << "no eviction of embedments";
}

TEST(ProjectilePool, EmptyPoolLeavesTheObjectWithoutARecord)
{
	ObjStage st;
	// With no records to hand out, func0f0685e4 leaves the projectile flag unset, and the tick of
	// such an object reports 0.
	Pools pools(0, 0);
	ObjModel crate{{-10, 10, 0, 20, -10, 10}};
	defaultobj *o = st.record(OBJTYPE_BASIC);
	prop *p = st.make(o, crate, {{{300, 0, 300}}});
	func0f0685e4(p);
	EXPECT_FALSE(o->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_EQ(projectileTick(o), 0);
}

TEST(ProjectileTick, TimeGateAndEarlyTickResult)
{
	Flight f;
	const coord start = f.p->pos;
	g_Vars.lvupdate240 = 0;
	EXPECT_EQ(projectileTick(f.o), 0);
	EXPECT_EQ(f.p->pos.y, start.y);
	g_Vars.lvupdate240 = 4;

	struct Case {
		u32 bits;
		s32 result;
	} cases[] = {{PROJECTILEFLAG_EARLYTICKED | PROJECTILEFLAG_EARLYRESULT, 1}, {PROJECTILEFLAG_EARLYTICKED, 0}};
	// Both cases share one record, so the second also proves the first tick cleared the stored
	// result: a leftover EARLYRESULT bit would make it return 1 instead of 0.
	for (const Case &c : cases) {
		f.pr->flags |= c.bits;
		EXPECT_EQ(projectileTick(f.o), c.result);
		EXPECT_FALSE(f.pr->flags & (PROJECTILEFLAG_EARLYTICKED | PROJECTILEFLAG_EARLYRESULT));
		EXPECT_EQ(f.p->pos.y, start.y) << "the early tick already moved it";
	}
}

TEST(ProjectileTick, LostTimerAndWorldBox)
{
	// One tick adds 4 to the timer: 9596 reaches 9600 and stays, 9597 reaches 9601 and is removed,
	// so the limit is 40 seconds of 240ths. The box edges themselves still count as inside. Floats
	// near 32000 lie about 0.002 apart, so the extra 0.01 survives rounding.
	struct Case {
		s32 lost;
		coord pos;
		bool removed;
	} cases[] = {
		{9596, {{{500, 300, 500}}}, false},
		{9597, {{{500, 300, 500}}}, true},
		{0, {{{32000, 300, 500}}}, false},
		{0, {{{32000.01f, 300, 500}}}, true},
		{0, {{{500, -20000, 500}}}, false},
		{0, {{{500, -20000.01f, 500}}}, true},
	};
	for (const Case &c : cases) {
		Flight f;
		f.p->pos = c.pos;
		f.pr->losttimer240 = c.lost;
		f.tick();
		EXPECT_EQ((f.o->hidden & OBJHFLAG_REMOVE) != 0, c.removed) << c.lost << " " << c.pos.x << " " << c.pos.y;
	}
}

TEST(ProjectileFlight, ArcFollowsTheTrapezoidStep)
{
	Flight f;
	f.pr->speed = {{{1.5f, 2.0f, -0.5f}}};
	const coord s = f.p->pos;
	const f32 g = PROJECTILE_GRAVITY;
	// Each step moves by the mean of old and new speed. After two ticks y has gained (2 - g/2) +
	// (2 - 3g/2) = 4 - 2g, which is what the closed form gives for n = 2.
	for (s32 n = 1; n <= 12; n++) {
		f.tick();
		// Trapezoid steps of constant gravity sum to the exact parabola.
		EXPECT_NEAR(f.p->pos.x, s.x + 1.5f * n, 1e-3);
		EXPECT_NEAR(f.p->pos.z, s.z - 0.5f * n, 1e-3);
		EXPECT_NEAR(f.p->pos.y, s.y + 2.0f * n - 0.5f * g * n * n, 1e-3);
		EXPECT_NEAR(f.pr->speed.y, 2.0f - g * n, 1e-4);
	}
	f.pr->flags |= PROJECTILEFLAG_LIGHTWEIGHT;
	const f32 vy = f.pr->speed.y;
	f.tick();
	EXPECT_NEAR(f.pr->speed.y, vy - g * 0.5f, 1e-5) << "half gravity";
}

TEST(ProjectileFlight, DroppedCrateBouncesSettlesAndFreesItsRecord)
{
	Flight f(coord{{{500, 200, 500}}});
	s32 ticks = 0, lastbounce = 0;
	while ((f.o->hidden & OBJHFLAG_PROJECTILE) && ticks < 2000) {
		f.tick();
		ticks++;
		// The count is read only while the object still owns its record, so lastbounce keeps the
		// value from before the settling tick frees it.
		if (f.pr && (f.o->hidden & OBJHFLAG_PROJECTILE)) {
			lastbounce = f.pr->bouncecount;
		}
	}
	EXPECT_LT(ticks, 2000);
	EXPECT_GE(lastbounce, 1);
	EXPECT_LE(lastbounce, 6);
	EXPECT_FALSE(f.o->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_TRUE(f.pools.projs[0].flags & PROJECTILEFLAG_FREE);
	EXPECT_NEAR(f.p->pos.y, 4.0f, 0.5f) << "resting on the floor with its clearance";
	EXPECT_NEAR(f.o->realrot[1][1], 1.0f, 1e-3) << "upright";
}

TEST(ProjectileFlight, ObjectOverNoFloorReturnsToItsLastFloor)
{
	// Room 1's floor ends at x 2000; beyond it the crate would fall.
	Flight f(coord{{{1990, 30, 500}}});
	// The first step would carry the crate from 1990 to 2005, past the edge at 2000.
	f.pr->speed = {{{15, 0, 0}}};
	for (s32 i = 0; i < 5; i++) {
		f.tick();
	}
	EXPECT_LE(f.p->pos.x, 2000.0f);
	EXPECT_EQ(f.pr->speed.x, 0.0f);
	EXPECT_TRUE(f.pr->flags & PROJECTILEFLAG_LEFTFLOOR);
}
