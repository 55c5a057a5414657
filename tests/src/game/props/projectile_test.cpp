/*
 * Moving objects on the object stage with the real collision: the pools and
 * eviction, the time gate and early tick, the lost rule and world box, a
 * flight integrated as a trapezoid and checked in closed form, bounces up to
 * the limit, the settle turn and its freeing, and the ledge rule.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "game/projectile.h"
#include "game/quaternion.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "lib/rng.h"
#include "game/tex.h"
#include "weapon_graph_registry.h"

#include <algorithm>
#include <vector>
#include "obj_fixture.h"
#include "projectile_pools.h"

using namespace qvtest;

/* The impact rules a sticky object's hit goes through (inside the flight step). */
extern "C" s32 projectileImpact(defaultobj *obj, projectile *projectile, coord *hitpos, coord *hitnormal);

namespace {

/* Room triangles as planes z = wallz[room] facing -z (0: none), and the gunfire taken by glass. */
struct BgFake {
	// Indexed directly by room number, rooms 0 to 3. Because 0 stands for no wall, a wall cannot
	// be placed at z = 0.
	f32 wallz[4] = {0, 0, 0, 0};
	// Copied into every hit the wall reports. The water test sets it to choose the surface that
	// was struck.
	s16 texturenum = -1;
	s32 tests = 0;
	// Object and damage of each call, in call order; the position and the weapon are dropped.
	std::vector<std::pair<defaultobj *, f32>> gunfire;
};
// Shared by the wrappers and the tests. Flight's constructor resets it, so a test has to set its
// walls and texture after building the Flight, or they are lost.
BgFake g_Bg;

} // namespace

// Takes the place of bgTestHitInRoom through the linker's --wrap, so room geometry is a single
// plane whose hits can be worked out by hand.
extern "C" s32 __wrap_bgTestHitInRoom(const coord *from, const coord *to, s32 room, hitthing *h)
{
	g_Bg.tests++;
	if (room < 0 || room > 3 || g_Bg.wallz[room] == 0) {
		return 0;
	}
	const f32 z = g_Bg.wallz[room];
	// A positive product means both ends lie on one side of the plane. An end exactly on the plane
	// gives 0 and counts as a hit, which is how a test gets a hit at the very start of a step. The
	// equal-z check keeps the division below from dividing by zero.
	if ((from->z - z) * (to->z - z) > 0 || from->z == to->z) {
		return 0;
	}
	// Fraction of the segment before the plane: from z 500 to 600 with the wall at 530, t = 30 /
	// 100 = 0.3, and x and y are taken at that same fraction.
	const f32 t = (z - from->z) / (to->z - from->z);
	*h = {};
	h->pos = {{{from->x + t * (to->x - from->x), from->y + t * (to->y - from->y), z}}};
	// Deliberately not of unit length: a caller that hands on a normal of (0, 0, -1) must have
	// normalised it, as the precise step test checks.
	h->unk0c = {{{0, 0, -2}}};
	h->texturenum = g_Bg.texturenum;
	return 1;
}

// Records the call and does nothing to the object, so glass hit in a test stays as it was and the
// number of calls can be counted.
extern "C" void __wrap_objTakeGunfire(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	(void)pos, (void)weaponnum, (void)playernum;
	g_Bg.gunfire.push_back({obj, damage});
}

namespace {

/* The characters poisoned (with who poisoned them) and the props registered as dangerous. */
std::vector<std::pair<chrdata *, prop *>> g_Poisoned;
// In call order. Nothing resets this list between tests, so a test clears it just before the step
// it measures.
std::vector<prop *> g_Dangerous;

} // namespace

// Keeps the two pointers and applies no poison, so the test can compare both victim and poisoner
// by identity.
extern "C" void __wrap_chrSetPoisoned(chrdata *chr, prop *poisonprop)
{
	g_Poisoned.push_back({chr, poisonprop});
}

extern "C" void __wrap_propSetDangerous(prop *p)
{
	g_Dangerous.push_back(p);
}

/* A thrown weapon's blows, sparks and pushes on characters, as the character module is handed them. */
struct Strike {
	chrdata *chr;
	f32 damage;
	// Filled from aprop, the prop the blow is credited to, while hitprop below comes from prop2,
	// the prop that was struck.
	prop *attacker;
	s32 hitpart;
	prop *hitprop;
	modelnode *node;
	model *m;
};
struct Spark {
	chrdata *chr;
	s32 hitpart;
	// Copies of the coordinates rather than the pointers passed in, so the record stays valid
	// after the call has returned.
	coord pos, dir;
	chrdata *shooter;
};
struct Push {
	model *m;
	s32 hitpart;
	modelnode *node;
	coord pos;
};
// These three lists are outside Flight's reset. A test that counts their entries must clear them
// itself before each case.
std::vector<Strike> g_Strikes;
std::vector<Spark> g_Sparks;
std::vector<Push> g_Pushes;

// The direction, weapon settings, side and hit position are ignored, so no test here can tell
// whether they were right. The damage is recorded but not dealt.
extern "C" void __wrap_func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart,
	prop *prop2, modelnode *node, model *m, s32 side, s16 *hitpos)
{
	(void)vector, (void)gset, (void)side, (void)hitpos;
	g_Strikes.push_back({chr, damage, aprop, hitpart, prop2, node, m});
}

extern "C" void __wrap_chrEmitSparks(chrdata *chr, prop *hitprop, s32 hitpart, coord *pos, coord *dir,
	chrdata *shooter)
{
	(void)hitprop;
	g_Sparks.push_back({chr, hitpart, *pos, *dir, shooter});
}

extern "C" void __wrap_chr0f0260c4(model *m, s32 hitpart, modelnode *node, coord *pos)
{
	g_Pushes.push_back({m, hitpart, node, *pos});
}

namespace {

/* Room 1 again with a wall along x = 1500 (z 0 to 2000, y 0 to 500) beside its floor. */
struct WallTiles {
	TileBuilder tiles;
	// The rooms are numbered in the order tiles.room() is called. The first call leaves room 0
	// empty so that r becomes room 1, and the last call makes room 2. The tests build this after
	// their Flight, so that these tiles are the last ones installed.
	WallTiles()
	{
		tiles.room();
		GeoList &r = tiles.room();
		sceneFlatFloor(r, 1000, 1000, 1000, 0);
		sceneWallI(r, 1500, 0, 1500, 2000, 0, 500);
		sceneFlatFloor(tiles.room(), 5000, 1000, 1000, 0);
		tiles.install();
	}
};

// One object in flight on a fresh stage. Member order matters: st has to exist before o is taken
// from it, and the pools before the constructor asks for a projectile record. Members are
// destroyed in reverse, so the stage goes last.
struct Flight {
	ObjStage st;
	Pools pools;
	ObjModel crate;
	defaultobj *o = st.record(OBJTYPE_BASIC, 0);
	prop *p = nullptr;
	projectile *pr = nullptr;

	// Places the object, sets the clock to one 60 Hz frame per tick, gives the object a projectile
	// record and marks it airborne. The defaults make a 40-unit crate 300 units up, and the speed
	// is left for the test to set.
	explicit Flight(coord pos = {{{500, 300, 500}}}, u8 type = OBJTYPE_BASIC, ObjBox box = {-20, 20, 0, 40, -20, 20})
		: crate(box)
	{
		o->type = type;
		p = st.make(o, crate, pos);
		// The same span of time in two units: 4 steps of 1/240 second are 1 step of 1/60. Timers
		// ending in 240 therefore move by 4 a tick, while speeds are in units per tick.
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60freal = 1.0f;
		g_Vars.lvupdate60f = 1.0f;
		g_Vars.lvframe60 = 100;
		g_Vars.lvframenum = 100;
		// Attaches a record from the pool to the object, so o->projectile can be read only after
		// this call.
		func0f0685e4(p);
		pr = o->projectile;
		pr->flags |= PROJECTILEFLAG_AIRBORNE;
		// Clears the walls and recorded gunfire of the previous case, and below it the struck
		// prop, so that a stale target cannot pass for a new hit.
		g_Bg = BgFake();
		g_EmbedProp = nullptr;
	}

	// Views the object's record as a weapon, so the Flight must have been built with
	// OBJTYPE_WEAPON. The timer of -1 leaves the fuse unset; a test that wants a running fuse sets
	// it after this call.
	weaponobj *weapon(s32 weaponnum)
	{
		weaponobj *w = (weaponobj *)o;
		w->gunsettings.weaponnum = (u8)weaponnum;
		w->timer240 = -1;
		return w;
	}

	// Moves both frame counters on before the step, as a new game frame would. Tests that call
	// projectileTick directly leave the counters where they were.
	s32 tick()
	{
		g_Vars.lvframe60++;
		g_Vars.lvframenum++;
		return projectileTick(o);
	}
};

} // namespace

// Launch times are 50, 20 and 70 and the pool holds three, so a fourth request must take the
// record of the object launched at 20, which is neither the first nor the last in the pool.
TEST(ProjectilePool, FullPoolEvictsTheEarliestLaunchedObject)
{
	ObjStage st;
	Pools pools(3, 1);
	ObjModel crate{{-10, 10, 0, 20, -10, 10}};
	defaultobj *objs[3];
	const s32 launched[3] = {50, 20, 70};
	for (s32 i = 0; i < 3; i++) {
		objs[i] = st.record(OBJTYPE_BASIC);
		prop *p = st.make(objs[i], crate, {{{300.0f + 100 * i, 0, 300}}});
		func0f0685e4(p);
		ASSERT_TRUE(objs[i]->hidden & OBJHFLAG_PROJECTILE);
		// Overwrites the launch time set when the record was given out; eviction goes by this
		// value and not by the order of allocation.
		objs[i]->projectile->unk0d8 = launched[i];
	}
	projectile *again = projectileAllocate();
	// The freed record itself is handed out again. Its former owner loses the flag that says it
	// holds a record and is marked for removal, so it no longer counts as the record's user.
	EXPECT_EQ(again, &pools.projs[1]);
	EXPECT_FALSE(objs[1]->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_TRUE(objs[1]->hidden & OBJHFLAG_REMOVE);
	EXPECT_TRUE(objs[0]->hidden & OBJHFLAG_PROJECTILE);
	// A reused record has to come back with its starting values, not those of the evicted object's
	// flight.
	EXPECT_EQ(again->unk08c, 0.05f);
	EXPECT_EQ(again->bounceframe, -1);
	EXPECT_EQ(again->graphtrailsmoketype, -1);

	// The embedment pool was made with a single entry, so the second request finds it empty and
	// gets null. Callers have to cope with that.
	EXPECT_NE(embedmentAllocate(), nullptr);
	EXPECT_EQ(embedmentAllocate(), nullptr) << "no eviction of embedments";
}

// When no record can be had, the object keeps its flag clear, and a tick on such an object does
// nothing and returns 0.
TEST(ProjectilePool, EmptyPoolLeavesTheObjectWithoutARecord)
{
	ObjStage st;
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
	// With no time passed the tick must leave the object where it is, even though it is airborne.
	g_Vars.lvupdate240 = 0;
	EXPECT_EQ(projectileTick(f.o), 0);
	EXPECT_EQ(f.p->pos.y, start.y);
	g_Vars.lvupdate240 = 4;

	struct Case {
		u32 bits;
		s32 result;
	} cases[] = {{PROJECTILEFLAG_EARLYTICKED | PROJECTILEFLAG_EARLYRESULT, 1}, {PROJECTILEFLAG_EARLYTICKED, 0}};
	// Both cases use the same Flight, so the second depends on the first having cleared its bits.
	// Were EARLYRESULT left set, the second case would return 1 instead of 0.
	for (const Case &c : cases) {
		f.pr->flags |= c.bits;
		EXPECT_EQ(projectileTick(f.o), c.result);
		EXPECT_FALSE(f.pr->flags & (PROJECTILEFLAG_EARLYTICKED | PROJECTILEFLAG_EARLYRESULT));
		EXPECT_EQ(f.p->pos.y, start.y) << "the early tick already moved it";
	}
}

// With one tick's 4 units, a lost timer of 9596 comes to 9600 and the object stays, while 9597
// comes to 9601 and it is removed. The box limits are inclusive: x = 32000 and y = -20000 still
// count as inside. The 0.01 steps beyond them are large enough to survive rounding in an f32 of
// that size.
TEST(ProjectileTick, LostTimerAndWorldBox)
{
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

// A weapon graph's timer sets a thrown weapon's fuse only when it is one: a timer given "on spawn" or as timer60
// replaces the fuse, one started later or a negative timer60 (the export's "none") leaves the fuse as thrown.
TEST(ProjectileGraph, OnlyATimerThatIsOneReplacesTheThrownFuse)
{
	// Ticks at 60 a second become quarter ticks: 30 gives 120 and 10 gives 40. In the fourth row
	// the on-spawn timer wins over timer60. In the fifth a timer with policy 1 leaves the thrown
	// 240 alone and also keeps timer60 from applying. A timer60 of 0 is a real value and sets the
	// fuse to 0.
	struct Case {
		bool hastimer;
		s32 policy, ticks60;
		bool hastimer60;
		s32 timer60;
		s16 fuse;
	} cases[] = {
		{false, 0, 0, true, 30, 120},
		{false, 0, 0, true, 0, 0},
		{false, 0, 0, true, -1, 240},
		{true, 0, 10, true, 30, 40},
		{true, 1, 10, true, 30, 240},
		{false, 0, 0, false, 30, 240},
	};
	for (const Case &c : cases) {
		Flight f({{{500, 300, 500}}}, OBJTYPE_WEAPON);
		weaponobj *w = f.weapon(WEAPON_NBOMB);
		// The fuse as thrown, replacing the -1 that weapon() set. Rows that expect 240 check that
		// it was left untouched.
		w->timer240 = 240;
		weapon_graph_projectile_runtime_t rt{};
		rt.valid = 1;
		rt.has_timer = c.hastimer;
		rt.timer_start_policy = c.policy;
		rt.timer_ticks60 = c.ticks60;
		rt.has_timer60 = c.hastimer60;
		rt.timer60 = c.timer60;
		projectileApplyGraphRuntime(f.o, &rt);
		EXPECT_EQ(w->timer240, c.fuse) << c.hastimer << " " << c.policy << " " << c.hastimer60 << " " << c.timer60;
	}
}

// Each step moves by the mean of the old and new speed, so after n ticks the height is start + 2n
// - g n² / 2 with no error building up. A step using just the old or the new speed would drift
// from this by g / 2 per tick.
TEST(ProjectileFlight, ArcFollowsTheTrapezoidStep)
{
	Flight f;
	f.pr->speed = {{{1.5f, 2.0f, -0.5f}}};
	const coord s = f.p->pos;
	const f32 g = PROJECTILE_GRAVITY;
	for (s32 n = 1; n <= 12; n++) {
		f.tick();
		// Trapezoid steps of constant gravity sum to the exact parabola.
		EXPECT_NEAR(f.p->pos.x, s.x + 1.5f * n, 1e-3);
		EXPECT_NEAR(f.p->pos.z, s.z - 0.5f * n, 1e-3);
		EXPECT_NEAR(f.p->pos.y, s.y + 2.0f * n - 0.5f * g * n * n, 1e-3);
		EXPECT_NEAR(f.pr->speed.y, 2.0f - g * n, 1e-4);
	}
	// The flag is set in mid-flight and a single tick measured from the current speed, so the
	// twelve full-gravity ticks before it do not matter.
	f.pr->flags |= PROJECTILEFLAG_LIGHTWEIGHT;
	const f32 vy = f.pr->speed.y;
	f.tick();
	EXPECT_NEAR(f.pr->speed.y, vy - g * 0.5f, 1e-5) << "half gravity";
}

TEST(ProjectileFlight, DroppedCrateBouncesSettlesAndFreesItsRecord)
{
	Flight f(coord{{{500, 200, 500}}});
	s32 ticks = 0, lastbounce = 0;
	// The cap makes an object that never settles fail the test instead of hanging it.
	while ((f.o->hidden & OBJHFLAG_PROJECTILE) && ticks < 2000) {
		f.tick();
		ticks++;
		// The bounce count is read only while the object still holds its record, since the tick
		// that settles it gives the record back to the pool.
		if (f.pr && (f.o->hidden & OBJHFLAG_PROJECTILE)) {
			lastbounce = f.pr->bouncecount;
		}
	}
	EXPECT_LT(ticks, 2000);
	EXPECT_GE(lastbounce, 1);
	EXPECT_LE(lastbounce, 6);
	EXPECT_FALSE(f.o->hidden & OBJHFLAG_PROJECTILE);
	// Looks at the pool entry itself: besides the object's own flag being cleared, the record must
	// be marked free for the next user.
	EXPECT_TRUE(f.pools.projs[0].flags & PROJECTILEFLAG_FREE);
	EXPECT_NEAR(f.p->pos.y, 4.0f, 0.5f) << "resting on the floor with its clearance";
	EXPECT_NEAR(f.o->realrot[1][1], 1.0f, 1e-3) << "upright";
}

TEST(ProjectileFlight, ObjectOverNoFloorReturnsToItsLastFloor)
{
	// Room 1's floor ends at x 2000; beyond it the crate would fall.
	Flight f(coord{{{1990, 30, 500}}});
	// The first tick would carry the crate from x = 1990 to 2005, past the floor's edge at 2000.
	// The rule must put it back over the floor, stop its motion in x and note that it left.
	f.pr->speed = {{{15, 0, 0}}};
	for (s32 i = 0; i < 5; i++) {
		f.tick();
	}
	EXPECT_LE(f.p->pos.x, 2000.0f);
	EXPECT_EQ(f.pr->speed.x, 0.0f);
	EXPECT_TRUE(f.pr->flags & PROJECTILEFLAG_LEFTFLOOR);
}

TEST(ProjectileFlight, GrenadeMeetingAWallSlidesByNinetyNinePercentOfItsFreeFraction)
{
	// Wall at 1500, radius 10, start at 1470: 20 of the 40 units in x are free, a fraction of 0.5.
	// The step is cut to 0.99 of that in both axes, giving x = 1489.8 and z = 514.85.
	Flight f(coord{{{1470, 100, 500}}}, OBJTYPE_WEAPON);
	WallTiles wall;
	f.pr->flags |= PROJECTILEFLAG_POWERED;
	f.pr->speed = {{{40, 0, 30}}};
	f.tick();
	// The cylinder (radius 10) touches the wall after half of the 40 units in x.
	const f32 frac = 0.5f;
	EXPECT_NEAR(f.p->pos.x, 1470 + 0.99f * frac * 40, 0.05f);
	EXPECT_NEAR(f.p->pos.z, 500 + 0.99f * frac * 30, 0.05f);
	// Contact would be at 1490. The 1 percent held back keeps the cylinder just short of touching,
	// so the next step does not begin in contact with the wall.
	EXPECT_LT(f.p->pos.x, 1490.0f);
	EXPECT_EQ(f.pr->bouncecount, 1);
	// The part of the speed along the normal is turned round and scaled by unk08c; with the 0.05
	// of a fresh record, 40 becomes -2.
	EXPECT_NEAR(f.pr->speed.x, -40 * f.pr->unk08c, 1e-3) << "reflected off the wall's normal";

	// Pressed flat against the wall, only the height changes.
	Flight g(coord{{{1489.5f, 100, 500}}}, OBJTYPE_WEAPON);
	// The second Flight builds its own stage, so the wall has to be installed again. At x = 1489.5
	// the cylinder reaches 1499.5, and the step of 5 would take it through the wall.
	WallTiles wall2;
	g.pr->speed = {{{5, 0, 0}}};
	g.tick();
	EXPECT_FLOAT_EQ(g.p->pos.x, 1489.5f);
	EXPECT_LT(g.p->pos.y, 100.0f);
}

// Starting 2 units above the floor, each fall speed reaches it within one tick, so the speed
// checked is the one left by the first bounce.
TEST(ProjectileFlight, FirstBounceBoostOnlyOnTheFirstSlowBounce)
{
	struct Case {
		f32 restitution;
		f32 fallspeed;
		bool boosted;
	} cases[] = {
		{0.5f, -2.0f, true},   // rises at 1.0 after the reflection: raised to the rest speed
		{0.5f, -6.0f, false},  // rises at 3.0: faster than the rest speed already
		{0.0f, -2.0f, false},  // no restitution: no reflection, no boost
	};
	for (const Case &c : cases) {
		Flight f(coord{{{500, 2, 500}}});
		f.pr->flags |= PROJECTILEFLAG_FIRSTBOUNCEBOOST | PROJECTILEFLAG_NOBOUNCESPIN;
		f.pr->unk08c = c.restitution;
		f.pr->speed = {{{0, c.fallspeed, 0}}};
		f.tick();
		ASSERT_EQ(f.pr->bouncecount, 1) << c.fallspeed;
		if (c.boosted) {
			EXPECT_FLOAT_EQ(f.pr->speed.y, 2.2222223f);
			EXPECT_TRUE(f.pr->flags & PROJECTILEFLAG_AIRBORNE);
		} else {
			// Shows just that the speed was not raised to the rest speed; the exact speed after an
			// ordinary bounce is left open.
			EXPECT_NE(f.pr->speed.y, 2.2222223f);
		}
	}
}

TEST(ProjectileFlight, RocketWithoutPowerFallsUnderGravity)
{
	Flight f(coord{{{500, 300, 500}}}, OBJTYPE_WEAPON);
	((weaponobj *)f.o)->gunsettings.weaponnum = WEAPON_ROCKET;
	((weaponobj *)f.o)->timer240 = -1;
	f.pr->flags |= PROJECTILEFLAG_POWERED;
	// Each tick flies 4 quarter ticks. After two ticks the rocket is at 8, not yet past the limit,
	// and on the third it reaches 12 and loses its power.
	f.pr->powerlimit240 = 8;
	// Set to something other than zero, so that the later check for 0 proves it was cleared when
	// the power ended.
	f.pr->unk01c = 0.1f;
	f.pr->speed = {{{3, 0, 0}}};
	f.tick();
	f.tick();
	EXPECT_TRUE(f.pr->flags & PROJECTILEFLAG_POWERED) << "8 of 8 ticks flown";
	f.tick();
	EXPECT_FALSE(f.pr->flags & PROJECTILEFLAG_POWERED);
	EXPECT_EQ(f.pr->unk01c, 0.0f);
	// The speed is taken after the tick that ended the power, so the next tick is the first one
	// measured under full gravity.
	const f32 vy = f.pr->speed.y;
	f.tick();
	EXPECT_NEAR(f.pr->speed.y, vy - PROJECTILE_GRAVITY, 1e-5);
	EXPECT_EQ(((weaponobj *)f.o)->timer240, -1) << "still flying";
}

TEST(ProjectileSettle, CompletedTurnReturnsZeroThenFreesNextTick)
{
	Flight f(coord{{{500, 4, 500}}});
	// Assigned rather than added, which also drops AIRBORNE: the object is turning to rest and no
	// longer flying.
	f.pr->flags = PROJECTILEFLAG_SETTLING;
	// The turn's progress and its step per tick: 0.95 + 0.1 would be 1.05, and it must stop at
	// exactly 1.0. The record is then kept for one more tick.
	f.pr->unk060 = 0.95f;
	f.pr->unk064 = 0.1f;
	f.pr->unk068[0] = f.pr->unk078[0] = 1;
	EXPECT_EQ(f.tick(), 0);
	EXPECT_TRUE(f.o->hidden & OBJHFLAG_PROJECTILE) << "freed by the next tick";
	EXPECT_EQ(f.pr->unk060, 1.0f);
	EXPECT_EQ(f.tick(), 0);
	// f.pr can still be read here because it points into the Pools member, which outlives the
	// object's use of the record.
	EXPECT_FALSE(f.o->hidden & OBJHFLAG_PROJECTILE);
	EXPECT_TRUE(f.pr->flags & PROJECTILEFLAG_FREE);
}

TEST(ProjectileFall, RestOrientationByShape)
{
	struct Case {
		const char *name;
		ObjBox box;
		u32 flags3;
		f32 tilt; // about z
		// The row of the rest matrix that must end up vertical: 0 is x, 1 is y, 2 is z. Under bit
		// 0x8 the plate, 60 by 60 by 4, rests with its thin z axis vertical, while the cube has no
		// thinner axis and keeps y.
		s32 upaxis;
		s32 lyingaxis; // -1: not checked
	} cases[] = {
		{"crate tilted", {-20, 20, 0, 40, -20, 20}, 0, 0.4f, 1, -1},
		{"rod lies along its length", {-100, 100, -5, 5, -15, 15}, 0, 1.0f, 1, 0},
		{"flat plate, bit 0x8", {-30, 30, -30, 30, -2, 2}, 0x8, 0.3f, 2, -1},
		{"cube, bit 0x8 keeps y", {-10, 10, -10, 10, -10, 10}, 0x8, 0.3f, 1, -1},
	};
	for (const Case &c : cases) {
		Flight f(coord{{{500, 50, 500}}}, OBJTYPE_BASIC, c.box);
		f.o->flags3 = c.flags3;
		Mtxf rz;
		mtx4LoadZRotation(c.tilt, &rz);
		mtx4ToMtx3(&rz, f.o->realrot);
		// The previous orientation is made equal to the current one, so the object enters the fall
		// without any turn from its last step.
		f32 prev[3][3];
		memcpy(prev, f.o->realrot, sizeof(prev));
		projectileFall(f.o, prev);
		EXPECT_TRUE(f.pr->flags & PROJECTILEFLAG_SETTLING) << c.name;
		EXPECT_FALSE(f.pr->flags & PROJECTILEFLAG_AIRBORNE) << c.name;
		EXPECT_EQ(f.pr->unk060, 0.0f);
		// At 0.03 to 0.15 a tick, the turn from 0 to 1 takes between 7 and 34 ticks at this clock.
		EXPECT_GE(f.pr->unk064, 0.03f);
		EXPECT_LE(f.pr->unk064, 0.15f);
		Mtxf rest;
		quaternionToMtx(f.pr->unk078, &rest);
		// Either direction is accepted, since an object may come to rest upside down if that is
		// the nearer position.
		EXPECT_NEAR(fabsf(rest.m[c.upaxis][1]), 1.0f, 1e-4) << c.name << ": up axis vertical";
		if (c.lyingaxis >= 0) {
			EXPECT_NEAR(rest.m[c.lyingaxis][1], 0.0f, 1e-4) << c.name;
		}
		// The start quaternion is the current orientation, and the turn goes the shorter way.
		Mtxf start;
		quaternionToMtx(f.pr->unk068, &start);
		for (s32 i = 0; i < 3; i++) {
			for (s32 j = 0; j < 3; j++) {
				EXPECT_NEAR(start.m[i][j], f.o->realrot[i][j], 1e-4) << c.name;
			}
		}
		f32 d = 0;
		for (s32 i = 0; i < 4; i++) {
			d += f.pr->unk068[i] * f.pr->unk078[i];
		}
		// A quaternion and its negative are the same orientation. A negative dot product would
		// make the blend between the two go the long way round, so one of them must have had its
		// sign changed.
		EXPECT_GE(d, 0.0f) << c.name;
	}
}

// The two walls are given in both orders so that the result cannot depend on the order of the room
// list. With the wall at 500 the background reports a hit at t = 0, which must be ignored, or an
// object leaving a surface would stop at once.
TEST(ProjectileStep, PreciseStepKeepsTheNearestHitBetweenStartAndTarget)
{
	struct Case {
		const char *name;
		f32 wall1, wall2;
		bool sticky;
		coord target;
		bool free;
		f32 hitz;
	} cases[] = {
		{"nearer of two rooms", 560, 530, true, {{{500, 50, 600}}}, false, 530 - 0.1f},
		{"nearer listed first", 530, 560, true, {{{500, 50, 600}}}, false, 530 - 0.1f},
		{"hit at the start ignored", 500, 0, true, {{{500, 50, 600}}}, true, 0},
		{"beyond the target", 700, 0, true, {{{500, 50, 600}}}, true, 0},
		{"not sticky: never stopped", 530, 0, false, {{{500, 50, 600}}}, true, 0},
		{"no motion: never stopped", 500, 0, true, {{{500, 50, 500}}}, true, 0},
	};
	for (const Case &c : cases) {
		Flight f(coord{{{500, 50, 500}}});
		// Both rooms are marked loaded and the prop is listed in both, with -1 ending the list, so
		// the search covers both walls.
		g_Rooms[1].loaded240 = 1;
		g_Rooms[2].loaded240 = 1;
		f.p->rooms[0] = 1, f.p->rooms[1] = 2, f.p->rooms[2] = -1;
		g_Bg.wallz[1] = c.wall1;
		g_Bg.wallz[2] = c.wall2;
		if (c.sticky) {
			f.pr->flags |= PROJECTILEFLAG_STICKY;
		}
		coord target = c.target, hit{}, normal{};
		const coord before = f.p->pos;
		EXPECT_EQ(func0f06cd00(f.o, &target, &hit, &normal) != 0, c.free) << c.name;
		if (!c.free) {
			EXPECT_NEAR(hit.z, c.hitz, 1e-4) << c.name << ": pulled back 0.1 towards the start";
			// The background gave a normal of length 2; it comes back with unit length.
			EXPECT_NEAR(normal.z, -1.0f, 1e-6) << c.name;
		}
		EXPECT_EQ(f.p->pos.z, before.z) << c.name << ": the precise step never moves the prop";
		// The setting used during the search must be back at 0 afterwards, or later searches would
		// run with it still on.
		EXPECT_EQ(g_Vars.useperimshoot, 0);
	}
}

TEST(ProjectileImpact, StickDecisionsAndVetoes)
{
	ObjModel boxmodel{{-30, 30, 0, 60, -30, 30}};
	struct Case {
		const char *name;
		s32 weaponnum;
		u8 targettype; // 0: background
		bool targetflies;
		bool onscreen;
		// The return value: 1 when the impact has been dealt with, 0 when the weapon does not
		// stick and keeps its flight record.
		s32 handled;
		bool landed, embedded, removed;
	} cases[] = {
		{"knife into the wall", WEAPON_COMBATKNIFE, 0, false, false, 1, true, false, false},
		{"knife into an object on screen", WEAPON_COMBATKNIFE, OBJTYPE_BASIC, false, true, 1, true, true, false},
		{"knife into an object off screen", WEAPON_COMBATKNIFE, OBJTYPE_BASIC, false, false, 1, true, false, true},
		{"knife into an object in flight", WEAPON_COMBATKNIFE, OBJTYPE_BASIC, true, true, 0, false, false, false},
		{"knife into a weapon", WEAPON_COMBATKNIFE, OBJTYPE_WEAPON, false, true, 0, false, false, false},
		{"grenade does not stick", WEAPON_GRENADE, 0, false, false, 0, false, false, false},
	};
	for (const Case &c : cases) {
		Flight f(coord{{{500, 50, 500}}}, OBJTYPE_WEAPON);
		f.weapon(c.weaponnum);
		f.pr->flags |= PROJECTILEFLAG_STICKY;
		prop *target = nullptr;
		if (c.targettype) {
			defaultobj *t = f.st.record(c.targettype);
			target = f.st.make(t, boxmodel, {{{500, 0, 560}}});
			ASSERT_NE(target, nullptr);
			if (c.onscreen) {
				target->flags |= PROPFLAG_ONSCREEN;
			}
			// A target that is itself in flight is no place to stick, so the knife into it must be
			// refused even on screen.
			if (c.targetflies) {
				func0f0685e4(target);
				t->projectile->flags |= PROJECTILEFLAG_AIRBORNE;
			}
		}
		// These globals are normally filled by the search in the flight step. projectileImpact
		// reads them, so a direct call has to set them by hand.
		g_EmbedProp = target;
		g_EmbedModel = nullptr;
		g_EmbedNode = nullptr;
		var80069944 = 0;
		coord hit = {{{500, 50, 529.9f}}}, normal = {{{0, 0, -1}}};
		EXPECT_EQ(projectileImpact(f.o, f.pr, &hit, &normal), c.handled) << c.name;
		EXPECT_EQ((f.o->hidden & OBJHFLAG_LANDED) != 0, c.landed) << c.name;
		// Landing gives the flight record back, so a weapon is either landed or still a
		// projectile, and not both.
		EXPECT_EQ((f.o->hidden & OBJHFLAG_PROJECTILE) != 0, !c.landed) << c.name;
		EXPECT_EQ((f.o->hidden & OBJHFLAG_EMBEDDED) != 0, c.embedded) << c.name;
		EXPECT_EQ((f.o->hidden & OBJHFLAG_REMOVE) != 0, c.removed) << c.name;
		if (c.embedded) {
			EXPECT_EQ(f.p->parent, target) << c.name;
		}
		if (c.landed && !c.targettype) {
			EXPECT_NEAR(f.p->pos.z, 529.9f, 1e-3) << c.name << ": the knife's origin at the hit";
		}
	}
}

TEST(ProjectileImpact, BoltBreaksGlassAndStaysWhereItWas)
{
	ObjModel pane{{-50, 50, 0, 100, -1, 1}};
	// With bit 0x4000 set the glass takes no gunfire, yet the impact still counts as handled. In
	// both cases the bolt neither moves to the hit point nor gives up its record.
	for (const u32 flags2 : {0u, 0x4000u}) {
		Flight f(coord{{{500, 50, 500}}}, OBJTYPE_WEAPON);
		f.weapon(WEAPON_BOLT);
		f.pr->flags |= PROJECTILEFLAG_STICKY;
		defaultobj *glass = f.st.record(OBJTYPE_GLASS);
		prop *gp = f.st.make(glass, pane, {{{500, 0, 560}}});
		glass->flags2 |= flags2;
		g_EmbedProp = gp;
		coord hit = {{{500, 50, 559}}}, normal = {{{0, 0, -1}}};
		EXPECT_EQ(projectileImpact(f.o, f.pr, &hit, &normal), 1);
		EXPECT_EQ(f.p->pos.z, 500.0f);
		EXPECT_TRUE(f.o->hidden & OBJHFLAG_PROJECTILE) << "not stuck";
		ASSERT_EQ(g_Bg.gunfire.size(), flags2 ? 0u : 1u);
		if (!flags2) {
			EXPECT_EQ(g_Bg.gunfire[0].first, glass);
			EXPECT_EQ(g_Bg.gunfire[0].second, 100.0f);
		}
	}
}

TEST(ProjectileLanding, BoltTipEndsTwentyFiveToTwentySevenUnitsInside)
{
	ObjBox boltbox{-1, 1, -1, 1, -30, 10};
	// Repeated because the depth is a range and not one value. With the hit at 600 the tip must
	// lie between 625 and 627, so the bolt's origin, 10 units behind it, lies between 615 and 617.
	for (s32 i = 0; i < 8; i++) {
		Flight f(coord{{{500, 50, 500}}}, OBJTYPE_WEAPON, boltbox);
		weaponobj *w = f.weapon(WEAPON_BOLT);
		coord hit = {{{500, 50, 600}}};
		boltLand(w, &hit);
		const f32 tip = f.p->pos.z + 10; // identity rotation: the tip is at local z max
		EXPECT_GE(tip - hit.z, 25.0f);
		EXPECT_LE(tip - hit.z, 27.0f);
		EXPECT_EQ(w->timer240, 13);
	}
}

// A knife stuck in a node of a moving model keeps its place relative to the node: the node's matrix times the
// embedment's matrix is where the knife was struck, and where the node moves, the knife's tick takes it along.
TEST(ProjectileLanding, AKnifeStuckInANodeKeepsItsPlaceRelativeToTheNode)
{
	Flight f;
	// Drawn models hang their tree under a root position node with matrix 0.
	ObjModel knifemodel({-2, 2, 0, 20, -2, 2}, 1.0f, true);
	defaultobj *knife = f.st.record(OBJTYPE_WEAPON);
	prop *kp = f.st.make(knife, knifemodel, {{{500, 50, 530}}});
	((weaponobj *)knife)->gunsettings.weaponnum = WEAPON_COMBATKNIFE;
	ObjModel doormodel({-50, 50, 0, 200, -10, 10}, 1.0f, true);
	defaultobj *door = f.st.record(OBJTYPE_BASIC);
	prop *dp = f.st.make(door, doormodel, {{{500, 0, 560}}});
	dp->flags |= PROPFLAG_ONSCREEN;
	model *m = door->model;
	ASSERT_NE(m, nullptr);
	modelnode *node = m->definition->rootnode;
	Mtxf nodemtx[1];
	mtx4LoadIdentity(&nodemtx[0]);
	const coord nodeat = {{{500, 0, 560}}};
	mtx4SetTranslation(&nodeat, &nodemtx[0]);
	// The model borrows this local array. It must be detached again at the end of the test,
	// because the model belongs to the stage, which outlives the array.
	m->matrices = nodemtx;

	// The root offset is added back in the checks below, as the embedded matrix places the model
	// and not the prop. It stays zero if the knife has no model.
	coord root{};
	if (knife->model) {
		modelGetRootPosition(knife->model, &root);
	}
	ASSERT_EQ(objEmbed(kp, dp, m, node), 1);
	ASSERT_TRUE(knife->hidden & OBJHFLAG_EMBEDDED);
	EXPECT_EQ(kp->parent, dp);
	// The first case leaves the node where it was at the strike, which checks that embedding
	// itself causes no shift. In the second the node moves by (100, 20, 0), so the knife must go
	// from (500, 50, 530) to (600, 70, 530).
	struct Case {
		coord node;
	} cases[] = {{{{{500, 0, 560}}}}, {{{{600, 20, 560}}}}};
	for (const Case &c : cases) {
		mtx4SetTranslation(&c.node, &nodemtx[0]);
		Mtxf world;
		mtx4MultMtx4(&nodemtx[0], &knife->embedment->matrix, &world);
		// The knife's model origin (its root moved back to the prop's position) follows the node's move.
		EXPECT_NEAR(world.m[3][0] + root.x, 500 + (c.node.x - 500), 1e-3);
		EXPECT_NEAR(world.m[3][1] + root.y, 50 + c.node.y, 1e-3);
		// Constant because the node's z is 560 in both cases.
		EXPECT_NEAR(world.m[3][2] + root.z, 530, 1e-3);
		// The tick of an object hanging on another places the knife's model there, on screen.
		func0f07079c(kp, 1);
		ASSERT_NE(knife->model->matrices, nullptr);
		for (s32 i = 0; i < 3; i++) {
			EXPECT_NEAR(knife->model->matrices[0].m[3][i], world.m[3][i], 1e-3) << i;
		}
		EXPECT_TRUE(kp->flags & PROPFLAG_ONSCREEN);
	}
	m->matrices = nullptr;
}

TEST(ProjectileLanding, SurfaceOrientationPutsTheUpRowOnTheNormal)
{
	// Straight up and straight down are included because they have no horizontal part to take a
	// heading from. The last two are not of unit length, so the function has to normalise: (-2, 1,
	// 3) has length 3.742 and gives (-0.535, 0.267, 0.802).
	const coord normals[] = {
		{{{0, 1, 0}}}, {{{0, -1, 0}}}, {{{1, 0, 0}}}, {{{0, 0, -1}}}, {{{0.3f, 0.8f, -0.5f}}}, {{{-2, 1, 3}}},
	};
	for (coord n : normals) {
		Mtxf m;
		func0f06e9cc(&n, &m);
		const f32 l = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
		for (s32 j = 0; j < 3; j++) {
			// The game's quarter turn is 2.5e-4 short of pi / 2.
			EXPECT_NEAR(m.m[1][j], n.f[j] / l, 6e-4) << n.x << " " << n.y << " " << n.z;
		}
		// A rotation: orthonormal rows, right-handed.
		const f32 det = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1])
			- m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0])
			+ m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
		// A mirrored matrix would give -1 and draw the object inside out.
		EXPECT_NEAR(det, 1.0f, 1e-4);
	}
}

TEST(ProjectileStep, PropSearchStopsAtTheNearestWall)
{
	ObjModel boxmodel{{-30, 30, 0, 60, -30, 30}};
	struct Case {
		f32 wallz;
		bool prophit;
	} cases[] = {{0, true}, {600, true}, {520, false}};
	// The box's near face is at 560 - 30 = 530. No wall, or one at 600 behind that face, leaves
	// the prop as the hit; a wall at 520 stands in front of it, and then the prop must not be
	// reported.
	for (const Case &c : cases) {
		// Off screen an object is found by its bounding sphere and then its collision outline.
		Flight f(coord{{{500, 0.5f, 450}}});
		f.pr->flags |= PROJECTILEFLAG_STICKY;
		defaultobj *t = f.st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
		prop *target = f.st.make(t, boxmodel, {{{500, 0, 560}}});
		ASSERT_NE(target, nullptr);
		g_Rooms[1].loaded240 = 1;
		g_Bg.wallz[1] = c.wallz;
		coord to = {{{500, 0.5f, 700}}}, hit{}, normal{};
		EXPECT_EQ(func0f06cd00(f.o, &to, &hit, &normal), 0) << c.wallz;
		// Flight's constructor cleared g_EmbedProp, so a match here can only come from this
		// search.
		EXPECT_EQ(g_EmbedProp == target, c.prophit) << c.wallz;
		if (c.prophit) {
			EXPECT_NEAR(hit.z, 530 - 0.1f, 0.05f) << "the box face, pulled back";
		} else {
			EXPECT_NEAR(hit.z, 520 - 0.1f, 1e-3);
		}
	}
}

namespace {

/* Uniform draws the way the drop code makes them, from a generator seeded like the game's. */
f32 frac01() { return (f32)rngRandom() * (1.0f / 4294967296.0f); }
// One draw mapped to the range from -a to a: a draw of 0.25 gives -0.5a.
f32 sym(f32 a) { return (frac01() * 2.0f - 1.0f) * a; }

} // namespace

TEST(ObjDrop, EachDropTypeLeavesWithItsMotionInDrawOrder)
{
	ObjModel holdermodel{{-30, 30, 0, 60, -30, 30}};
	ObjModel itemmodel{{-5, 5, 0, 10, -5, 5}};
	struct Case {
		s16 droptype;
		// Works out the expected speed by making the same draws in the same order as the drop
		// code. Adding, removing or swapping a draw on either side shifts the values that follow.
		coord (*expect)(const coord &holder, const coord &player);
	} cases[] = {
		{1, [](const coord &, const coord &) {
			 // Declared one after another so that the draws happen in the order x, y, z; as
			 // arguments of a function call their order would not be fixed.
			 const f32 x = sym(3.3333f), y = frac01() * 6.6667f, z = sym(3.3333f);
			 return coord{{{x, y, z}}};
		 }},
		{6, [](const coord &, const coord &) {
			 const f32 r1 = frac01(), r2 = frac01();
			 return coord{{{(0.5f - r1) * 1.6666666f, 0, (0.5f - r2) * 1.6666666f}}};
		 }},
		{4, [](const coord &h, const coord &pl) {
			 // Heading from the player to the holder, so the item flies away from the player: from
			 // (100, 100) to (800, 900) it is atan2(700, 800), about 0.719 radians. The draws here
			 // go x, z, then y, unlike drop type 1.
			 const f32 a = atan2f(h.x - pl.x, h.z - pl.z);
			 const f32 r1 = frac01(), r2 = frac01(), r3 = frac01();
			 return coord{{{sinf(a) * (3.3333f + 3.3333f * r1), 3.3333f * r3, cosf(a) * (3.3333f + 3.3333f * r2)}}};
		 }},
	};
	for (const Case &c : cases) {
		ObjStage st;
		Pools pools;
		player *pl = st.addPlayer({{{100, 0, 100}}});
		prop plprop{};
		plprop.pos = {{{100, 0, 100}}};
		pl->prop = &plprop;
		defaultobj *holder = st.record(OBJTYPE_BASIC);
		prop *hp = st.make(holder, holdermodel, {{{800, 0, 900}}});
		defaultobj *item = st.record(OBJTYPE_WEAPON);
		prop *ip = st.make(item, itemmodel, {{{800, 40, 900}}});
		// The item is taken off the active list before it becomes the holder's child, so it is not
		// in two places at once.
		propDelist(ip);
		propReparent(ip, hp);
		// Prepares the drop: the item gets its record and remembers the type. objDrop then reads
		// that type, so the two calls must come in this order.
		objSetDropped(ip, (u32)c.droptype);
		ASSERT_TRUE(item->hidden & OBJHFLAG_PROJECTILE);
		EXPECT_EQ(item->projectile->droptype, c.droptype);

		rngSetSeed(1234);
		ASSERT_EQ(objDrop(ip, 1), 1) << c.droptype;
		const projectile *p = item->projectile;
		const coord got = p->speed;
		// The same seed is set again so that the expected draws repeat those of objDrop. This has
		// to come after the drop has run and its speed has been copied.
		rngSetSeed(1234);
		const coord want = c.expect(hp->pos, plprop.pos);
		for (s32 i = 0; i < 3; i++) {
			EXPECT_FLOAT_EQ(got.f[i], want.f[i]) << "type " << c.droptype << " axis " << i;
		}
		EXPECT_EQ(ip->parent, nullptr);
		EXPECT_TRUE(p->flags & PROJECTILEFLAG_AIRBORNE);
		EXPECT_EQ(p->ownerprop, hp);
		EXPECT_TRUE(item->hidden & OBJHFLAG_DROPPED);
		// Lazy: at the holder's position, upright.
		EXPECT_EQ(ip->pos.x, 800.0f);
		EXPECT_EQ(ip->pos.z, 900.0f);
		EXPECT_NEAR(item->realrot[1][1], 1.0f, 1e-6);
		// plprop is a local declared after the stage, so it is destroyed first; the player must
		// not be left pointing to it.
		pl->prop = nullptr;
	}
}

namespace {

/* A holder prop standing for a character: the object stage's prop of `obj`, turned into a character's prop while
 * the test runs and back into the object's at its end. */
struct ChrHolder {
	prop *p;
	defaultobj *obj;
	chrdata chr{};
	// The prop keeps the address of the chr member, so a holder must stay where it was built and
	// not be copied while in use.
	ChrHolder(prop *p_, defaultobj *obj_) : p(p_), obj(obj_)
	{
		chr.prop = p;
		chr.target = -2;
		p->type = PROPTYPE_CHR;
		p->chr = &chr;
	}
	// The tests create the holder after the stage, so this runs first and the stage finds an
	// object's prop again when it is torn down.
	~ChrHolder()
	{
		p->type = PROPTYPE_OBJ;
		p->obj = obj;
	}
};

} // namespace

// A simulant's grenade (drop type 3) leaves along the simulant's heading, faster the further its target: forward
// 13.333333 x d / 1000, up 6.6666665 at 1200 units and up to 1200, twice that at 2400; it is sticky. Dropped with
// its fuse running it counts as dangerous, with its fuse unset (-1) not.
TEST(ObjDrop, ASimulantsGrenadeLeavesFasterTheFurtherItsTargetAndIsDangerousOnlyWhileTimed)
{
	ObjModel holdermodel{{-30, 30, 0, 60, -30, 30}};
	ObjModel itemmodel{{-5, 5, 0, 10, -5, 5}};
	struct Case {
		// At 1200 units the forward speed is 13.333333 x 1.2 = 16, and at 2400 it is 32. At 600 it
		// falls to 8, while the upward speed stays at its minimum of 6.6666665.
		f32 d, up;
		s16 timer;
		bool dangerous;
	} cases[] = {{1200, 6.6666665f, 240, true}, {2400, 13.333333f, -1, false}, {600, 6.6666665f, 0, true}};
	for (const Case &c : cases) {
		ObjStage st;
		Pools pools;
		defaultobj *holderobj = st.record(OBJTYPE_BASIC);
		prop *hp = st.make(holderobj, holdermodel, {{{800, 0, 900}}});
		defaultobj *targetobj = st.record(OBJTYPE_BASIC);
		// The target stands straight along z while the simulant looks 0.5 radians aside. The
		// expected speeds follow the look angle, so the target supplies just the distance.
		prop *tp = st.make(targetobj, holdermodel, {{{800, 0, 900 + c.d}}});
		defaultobj *item = st.record(OBJTYPE_WEAPON);
		prop *ip = st.make(item, itemmodel, {{{800, 40, 900}}});
		propDelist(ip);
		propReparent(ip, hp);
		weaponobj *grenade = (weaponobj *)item;
		grenade->gunsettings.weaponnum = WEAPON_GRENADE;
		grenade->timer240 = c.timer;
		aibot bot{};
		bot.lookangle = 0.5f;
		ChrHolder holder(hp, holderobj);
		holder.chr.aibot = &bot;
		// A character's target is stored as an index into the prop array, not as a pointer.
		holder.chr.target = (s16)(tp - g_Vars.props);
		objSetDropped(ip, 3);
		ASSERT_TRUE(item->hidden & OBJHFLAG_PROJECTILE);
		// Cleared after the preparation, so the count covers the drop alone.
		g_Dangerous.clear();

		ASSERT_EQ(objDrop(ip, 1), 1) << c.d;
		const projectile *p = item->projectile;
		EXPECT_FLOAT_EQ(p->speed.x, sinf(0.5f) * 13.333333f * c.d / 1000) << c.d;
		EXPECT_FLOAT_EQ(p->speed.z, cosf(0.5f) * 13.333333f * c.d / 1000) << c.d;
		EXPECT_FLOAT_EQ(p->speed.y, c.up) << c.d;
		EXPECT_TRUE(p->flags & PROJECTILEFLAG_STICKY);
		EXPECT_EQ(g_Dangerous.size(), c.dangerous ? 1u : 0u) << c.timer;
	}
}

// A knife that strikes a character poisons it, credited to its thrower; off screen it is then taken away.
TEST(ProjectileImpact, AKnifeStrikingACharacterPoisonsIt)
{
	ObjModel boxmodel{{-30, 30, 0, 60, -30, 30}};
	Flight f(coord{{{500, 50, 500}}}, OBJTYPE_WEAPON);
	f.weapon(WEAPON_COMBATKNIFE);
	f.pr->flags |= PROJECTILEFLAG_STICKY;
	defaultobj *thrower = f.st.record(OBJTYPE_BASIC);
	prop *throwerprop = f.st.make(thrower, boxmodel, {{{500, 0, 300}}});
	f.pr->ownerprop = throwerprop;
	defaultobj *body = f.st.record(OBJTYPE_BASIC);
	prop *target = f.st.make(body, boxmodel, {{{500, 0, 560}}});
	// Turns the second crate's prop into a character after the stage has made it, so the impact
	// code takes the character's path.
	ChrHolder victim(target, body);
	g_EmbedProp = target;
	g_EmbedModel = nullptr;
	g_EmbedNode = nullptr;
	g_Poisoned.clear();
	coord hit = {{{500, 50, 529.9f}}}, normal = {{{0, 0, -1}}};
	EXPECT_EQ(projectileImpact(f.o, f.pr, &hit, &normal), 1);
	ASSERT_EQ(g_Poisoned.size(), 1u);
	EXPECT_EQ(g_Poisoned[0].first, &victim.chr);
	EXPECT_EQ(g_Poisoned[0].second, throwerprop);
	EXPECT_TRUE(f.o->hidden & OBJHFLAG_REMOVE) << "off screen";
}

// A bolt or knife striking a character in its first flight deals the blow on the part struck, credited to the
// thrower; with no shield up it throws sparks along the hit normal and, on screen and not on parts 100 or 110, pushes
// the struck node at the hit point in that node's space. A bounced or landed weapon, or one under a raised shield,
// leaves the rest out.
TEST(ProjectileImpact, ABoltOrKnifeStrikingACharacterHitsSparksAndPushesTheStruckNode)
{
	struct Case {
		const char *name;
		s32 weaponnum;
		f32 shield;
		bool onscreen;
		s32 hitpart, bounces;
		bool airborne;
		// How many calls of each kind are expected. A shield stops the sparks and the push but not
		// the strike, and a bounce or a lost airborne state stops all three.
		size_t strikes, sparks, pushes;
	} cases[] = {
		{"knife, bare, on screen", WEAPON_COMBATKNIFE, 0, true, 3, 0, true, 1, 1, 1},
		{"bolt, bare, on screen", WEAPON_BOLT, 0, true, 8, 0, true, 1, 1, 1},
		{"knife under a shield", WEAPON_COMBATKNIFE, 2, true, 3, 0, true, 1, 0, 0},
		{"knife off screen", WEAPON_COMBATKNIFE, 0, false, 3, 0, true, 1, 1, 0},
		{"knife on part 100", WEAPON_COMBATKNIFE, 0, true, 100, 0, true, 1, 1, 0},
		{"knife on part 110", WEAPON_COMBATKNIFE, 0, true, 110, 0, true, 1, 1, 0},
		{"knife after a bounce", WEAPON_COMBATKNIFE, 0, true, 3, 1, true, 0, 0, 0},
		{"knife no longer in flight", WEAPON_COMBATKNIFE, 0, true, 3, 0, false, 0, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ObjModel boxmodel{{-30, 30, 0, 60, -30, 30}};
		ObjModel bodymodel({-30, 30, 0, 60, -30, 30}, 1.0f, true);
		Flight f(coord{{{500, 50, 500}}}, OBJTYPE_WEAPON);
		f.weapon(c.weaponnum);
		f.pr->flags |= PROJECTILEFLAG_STICKY;
		f.pr->bouncecount = c.bounces;
		if (!c.airborne) {
			f.pr->flags &= ~PROJECTILEFLAG_AIRBORNE;
		}
		defaultobj *throwerobj = f.st.record(OBJTYPE_BASIC);
		prop *throwerprop = f.st.make(throwerobj, boxmodel, {{{500, 0, 300}}});
		// The thrower must be a character as well: the strike is credited to its prop, but the
		// sparks name its chrdata as the shooter.
		ChrHolder thrower(throwerprop, throwerobj);
		f.pr->ownerprop = throwerprop;
		defaultobj *body = f.st.record(OBJTYPE_BASIC);
		prop *target = f.st.make(body, bodymodel, {{{500, 0, 560}}});
		model *m = body->model;
		ASSERT_NE(m, nullptr);
		// The struck node's matrix stands it at (500, 0, 560); without a camera the world is the camera's space.
		Mtxf nodemtx[1];
		mtx4LoadIdentity(&nodemtx[0]);
		const coord nodeat = {{{500, 0, 560}}};
		mtx4SetTranslation(&nodeat, &nodemtx[0]);
		m->matrices = nodemtx;
		ChrHolder victim(target, body);
		victim.chr.cshield = c.shield;
		if (c.onscreen) {
			target->flags |= PROPFLAG_ONSCREEN;
		}
		g_EmbedProp = target;
		g_EmbedModel = m;
		g_EmbedNode = m->definition->rootnode;
		g_EmbedHitPart = c.hitpart;
		g_Strikes.clear(), g_Sparks.clear(), g_Pushes.clear();
		// Less the node's position (500, 0, 560), this point is (10, 50, -30.1) in the node's
		// space, the position expected of the push below.
		coord hit = {{{510, 50, 529.9f}}}, normal = {{{0, 0, -1}}};
		projectileImpact(f.o, f.pr, &hit, &normal);
		ASSERT_EQ(g_Strikes.size(), c.strikes);
		ASSERT_EQ(g_Sparks.size(), c.sparks);
		ASSERT_EQ(g_Pushes.size(), c.pushes);
		if (c.strikes) {
			EXPECT_EQ(g_Strikes[0].chr, &victim.chr);
			EXPECT_EQ(g_Strikes[0].attacker, throwerprop);
			EXPECT_EQ(g_Strikes[0].hitpart, c.hitpart);
			EXPECT_EQ(g_Strikes[0].hitprop, target);
			EXPECT_EQ(g_Strikes[0].node, m->definition->rootnode);
			EXPECT_EQ(g_Strikes[0].m, m);
		}
		if (c.sparks) {
			EXPECT_EQ(g_Sparks[0].chr, &victim.chr);
			EXPECT_EQ(g_Sparks[0].hitpart, c.hitpart);
			EXPECT_FLOAT_EQ(g_Sparks[0].pos.z, 529.9f);
			EXPECT_FLOAT_EQ(g_Sparks[0].dir.z, -1) << "along the hit normal";
			EXPECT_EQ(g_Sparks[0].shooter, &thrower.chr);
		}
		if (c.pushes) {
			EXPECT_EQ(g_Pushes[0].m, m);
			EXPECT_EQ(g_Pushes[0].node, m->definition->rootnode);
			EXPECT_EQ(g_Pushes[0].hitpart, c.hitpart);
			EXPECT_NEAR(g_Pushes[0].pos.x, 10, 1e-3) << "the hit point in the node's space";
			EXPECT_NEAR(g_Pushes[0].pos.y, 50, 1e-3);
			EXPECT_NEAR(g_Pushes[0].pos.z, -30.1f, 1e-3);
		}
		// The matrices are local to this pass of the loop, so the model and the globals let go of
		// them before the next case.
		m->matrices = nullptr;
		g_EmbedModel = nullptr;
		g_EmbedNode = nullptr;
	}
}

TEST(ObjDrop, NothingWithoutAHolderOrARecord)
{
	ObjStage st;
	Pools pools;
	ObjModel itemmodel{{-5, 5, 0, 10, -5, 5}};
	defaultobj *item = st.record(OBJTYPE_WEAPON);
	prop *ip = st.make(item, itemmodel, {{{800, 40, 900}}});
	// Without a parent there is nobody to drop the item, so no record is taken from the pool and
	// the later objDrop returns 0.
	objSetDropped(ip, 1);
	EXPECT_FALSE(item->hidden & OBJHFLAG_PROJECTILE) << "no holder: nothing prepared";
	EXPECT_EQ(objDrop(ip, 1), 0);
}

TEST(ProjectileStep, DeepWaterTakesTheObjectWithASplash)
{
	texture textures[8] = {};
	textures[5].surfacetype = 14; // deep water
	textures[6].surfacetype = 1;  // stone
	// The global table is pointed at a local array for this test, so the old table and its size
	// must be put back before the test ends.
	texture *savedtex = g_Textures;
	const s32 savednum = g_TexNumTextures;
	g_Textures = textures;
	g_TexNumTextures = 8;
	for (const s16 tex : {(s16)5, (s16)6}) {
		Flight f(coord{{{500, 50, 500}}}, OBJTYPE_WEAPON);
		f.weapon(WEAPON_GRENADE);
		f.pr->flags |= PROJECTILEFLAG_STICKY;
		g_Rooms[1].loaded240 = 1;
		g_Bg.wallz[1] = 530;
		// Set after the Flight, whose constructor resets the background. The wall is the same in
		// both cases and just its texture decides between water and stone.
		g_Bg.texturenum = tex;
		coord to = {{{500, 50, 600}}}, hit{}, normal{};
		const s32 free = func0f06cd00(f.o, &to, &hit, &normal);
		const bool water = tex == 5;
		// In water the step is reported as free and the object is marked for removal. On stone the
		// same wall stops the sticky grenade.
		EXPECT_EQ(free, water ? 1 : 0) << "water is no obstacle";
		EXPECT_EQ((f.o->hidden & OBJHFLAG_REMOVE) != 0, water);
		const bool splashed = std::any_of(objWraps().sounds.begin(), objWraps().sounds.end(),
			[&](const ObjWraps::Sound &s) { return s.soundnum == 0x8080 && s.p == f.p; });
		EXPECT_EQ(splashed, water);
	}
	g_Textures = savedtex;
	g_TexNumTextures = savednum;
}

TEST(ObjFall, ObjectsOnADestroyedTableFallAndComeToRest)
{
	ObjStage st;
	Pools pools;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60freal = 1;
	g_Vars.lvupdate60f = 1;
	ObjModel tablemodel{{-100, 100, 0, 80, -60, 60}};
	ObjModel cratemodel{{-10, 10, 0, 20, -10, 10}};
	defaultobj *table = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
	prop *tp = st.make(table, tablemodel, {{{1000, 0, 1000}}});
	// The table covers x 900 to 1100 and z 940 to 1060 with its top at 80. The first item lies
	// within that and is marked as resting, the second is outside at z = 1200, and the third is
	// inside but not marked.
	struct Item {
		coord pos;
		bool resting;
		bool falls;
	} items[] = {
		{{{{1050, 80, 1020}}}, true, true},    // on the top
		{{{{1000, 80, 1200}}}, true, false},   // beyond the outline
		{{{{980, 80, 990}}}, false, false},    // not resting on an object
	};
	std::vector<defaultobj *> crates;
	for (const Item &it : items) {
		defaultobj *c = st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES | 0x1);
		st.make(c, cratemodel, it.pos);
		if (it.resting) {
			c->hidden |= OBJHFLAG_RESTSONOBJECT;
		}
		crates.push_back(c);
	}
	objDestroySupportedObjects(tp, 2);
	for (size_t i = 0; i < crates.size(); i++) {
		EXPECT_EQ((crates[i]->hidden & OBJHFLAG_PROJECTILE) != 0, items[i].falls) << i;
	}
	defaultobj *c = crates[0];
	ASSERT_TRUE(c->hidden & OBJHFLAG_PROJECTILE);
	// The 2 passed above as the player is stored in the top bits of hidden, so the falling object
	// is credited to whoever destroyed the table.
	EXPECT_EQ(c->hidden >> OBJHFLAG_OWNERSHIFT, 2u);
	// The crate is tossed upwards at first, with a speed that may vary within this range.
	EXPECT_GE(c->projectile->speed.y, 1.6666666f);
	EXPECT_LE(c->projectile->speed.y, 5.0f);
	// The table is gone: it falls to the floor and settles upright.
	propDeregisterRooms(tp);
	// Without this the crate would come down on the table again instead of reaching the floor.
	propDelist(tp);
	s32 ticks = 0, bounces = 0;
	while ((c->hidden & OBJHFLAG_PROJECTILE) && ticks < 3000) {
		// Read before the tick, because the tick may free the record and with it the count.
		bounces = c->projectile->bouncecount;
		g_Vars.lvframe60++;
		g_Vars.lvframenum++;
		projectileTick(c);
		ticks++;
	}
	EXPECT_LT(ticks, 3000);
	EXPECT_LE(bounces, 6);
	EXPECT_NEAR(c->prop->pos.y, 4.0f, 0.5f);
	// The crate is a cube of 20 units, so it may settle either way up.
	EXPECT_NEAR(fabsf(c->realrot[1][1]), 1.0f, 1e-3);
}
