/*
 * The attack chopper on the small object stage with real pads and
 * collision: its field of view, the unwrapped on-target test, the nose
 * limit, the gun's cadence and tracers, rockets only on target, patrol
 * with its instant first turn, holding still in combat, the fall and
 * crash, the dispatch, and the AI operations refusing other objects.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "game/guntypes.h"
#include "game/hover.h"
#include "game/objdamage.h"
#include "game/pad.h"
#include "game/stagetable.h"
#include "lib/libsvc.h"
#include "machines_fixture.h"
#include "obj_fixture.h"
#include "pad_fixture.h"

using namespace qvtest;

namespace {

// The arguments of one projectile call. Position and direction are copied, since the caller's
// coords may be gone by the time a test looks, while the pointers are kept to compare identities.
// `tracer` is read from the slot at the moment of the shot, because all gun shots share one slot
// and a later shot can change it.
struct Shot {
	prop *from;
	fireslotthing *slot;
	coord pos, dir;
	u8 weapon;
	prop *target;
	u8 tracer;
};
std::vector<Shot> s_shots;
/* The prop sounds are not linked here: the loops the chopper keeps up, by type. */
std::vector<std::pair<s32, s32>> s_loops;

struct ChopperStage {
	ObjStage st;
	ObjModel model{{-100, 100, -50, 50, -200, 200}};
	player *pl = st.addPlayer({{{0, 100, 0}}});
	prop body{};
	std::vector<uint8_t> padsfile;
	s32 pads[5] = {0, 1, 2, 3, -1};
	path paths[2]{};
	fireslotthing slot{};
	beam tracer{};
	chopperobj *c = nullptr;
	prop *p = nullptr;

	ChopperStage()
	{
		machineRecord() = MachineRecord();
		s_shots.clear();
		s_loops.clear();
		PadFileBuilder b;
		// A square of 3000 units a side around the chopper's start at (2000, 2000), so the first
		// pad lies 1500 units away along both -x and -z.
		const f32 corners[4][2] = {{500, 500}, {500, 3500}, {3500, 3500}, {3500, 500}};
		for (const auto &xz : corners) {
			PadRecord r;
			r.header = 1u << 4;
			r.pos = {xz[0], 750, xz[1]};
			b.pads.push_back(r);
		}
		padsfile = b.build();
		padsSetFile(padsfile.data(), (u32)padsfile.size());
		paths[0].pads = pads;
		paths[0].len = 4;
		// The loop flag together with `len` 4 lets the patrol go on from pad 3 to pad 0; the
		// patrol test expects the steps 1, 2, 3, 0, 1.
		paths[0].flags = PATHFLAG_LOOP;

		c = (chopperobj *)st.record(OBJTYPE_CHOPPER, OBJFLAG_CHOPPERINSTANTTURN);
		p = st.make(&c->base, model, {{{2000, 500, 2000}}});
		c->target = -1;
		c->weaponsarmed = 1;
		c->bobstrength = 0.05f;
		tracer.age = -1;
		slot.beam = &tracer;
		slot.unk08 = -1;
		c->fireslotthing = &slot;
		body.type = PROPTYPE_PLAYER;
		body.rooms[0] = 1;
		body.rooms[1] = -1;
		// 600 units along +z and 400 below the chopper. Heading 0 looks along +z, so the target is
		// straight ahead of an unturned chopper.
		body.pos = {{{2000, 100, 2600}}};
		pl->prop = &body;
		g_Vars.varekvisible = 1;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 1;
		g_Vars.lvframe60 = 100;
		g_Vars.stagenum = 0x26;
	}
};

} // namespace

extern "C" s32 psCreateIfNotDupe(prop *prop, s16 soundnum, s32 type)
{
	(void)prop;
	// The cast keeps sound numbers with the top bit set positive: 0x8004 arrives in the s16 as
	// -32764 and is stored as 32772.
	s_loops.push_back({(u16)soundnum, type});
	return 1;
}

/* The chopper's shots and rockets, recorded (linked with --wrap=projectileCreate). */
extern "C" void __wrap_projectileCreate(prop *fromprop, fireslotthing *fireslot, coord *pos, coord *dir, u8 weaponnum,
	prop *targetprop)
{
	// Rockets come without a fire slot, so their tracer is recorded as 0 instead of being read
	// through a null pointer.
	s_shots.push_back({fromprop, fireslot, *pos, *dir, weaponnum, targetprop, fireslot ? fireslot->unk01 : (u8)0});
}

TEST(Chopper, FieldOfViewFailsOnlyNearStraightBehind)
{
	struct Case {
		f32 deg; // bearing of the target from the chopper, 0 straight ahead
		u8 fov;
		s32 visible;
	};
	// The fov value widens the part behind the chopper that it cannot see. At 0 even 180 degrees
	// is visible, at 16 a target at 170 is lost but one at 100 is not, and at 64 those at 150 and
	// 210 are lost as well.
	const Case cases[] = {{0, 64, 1}, {60, 64, 1}, {300, 64, 1}, {180, 64, 0}, {150, 64, 0}, {210, 64, 0},
		{180, 0, 1}, {100, 16, 1}, {170, 16, 0}};
	for (const Case &k : cases) {
		ChopperStage s;
		s.c->roty = 0.5f;
		// The chopper's own heading of 0.5 is added, so the bearings count from its nose and not
		// from the world's axis. A case of 60 degrees becomes 1.047 + 0.5 = 1.547 radians.
		const f32 a = k.deg * 0.017453293f + 0.5f;
		s.body.pos = {{{2000 + 800 * sinf(a), 100, 2000 + 800 * cosf(a)}}};
		EXPECT_EQ(chopperCheckTargetInFov(&s.c->base, k.fov), k.visible) << k.deg << " fov " << (s32)k.fov;
		EXPECT_EQ(s.c->targetvisible, k.visible);
	}
}

TEST(Chopper, OnTargetComparesHeadingsWithoutWrapping)
{
	struct Case {
		f32 roty, goal;
		s16 ontarget;
	};
	// 6.2 and 0.05 lie about 0.13 apart around the circle but 6.15 apart as plain numbers, and the
	// plain difference decides: not on target. 1.0 against 1.1 differs by 0.1 and counts as on
	// target.
	for (const Case &k : {Case{6.2f, 0.05f, 0}, Case{0.05f, 0.05f, 1}, Case{1.0f, 1.1f, 1}}) {
		ChopperStage s;
		s.c->roty = k.roty;
		coord push = {{{0, 0, 0}}};
		chopperIncrementMovement(s.p, k.goal, 0, &push, 0);
		EXPECT_EQ(s.c->ontarget, k.ontarget) << k.roty << " " << k.goal;
	}
}

TEST(Chopper, NoseNeverPointsBelowLimit)
{
	struct Case {
		f32 goal;
		bool held; // the goal becomes 5.8, where the nose already is
	};
	// Goals above pi and below 5.8 are held at 5.8, while exactly pi and 6.0 are followed. The
	// exact float comparison works because a nose already at its goal does not move at all.
	for (const Case &k : {Case{4.0f, true}, Case{5.0f, true}, Case{3.1415927f, false}, Case{6.0f, false}}) {
		ChopperStage s;
		s.c->rotx = 5.8f;
		coord push = {{{0, 0, 0}}};
		chopperIncrementMovement(s.p, 0, k.goal, &push, 0);
		EXPECT_EQ(s.c->rotx == 5.8f, k.held) << k.goal;
	}
}

TEST(Chopper, GunFiresEveryOtherUpdateWithTracerEveryThirdShot)
{
	ChopperStage s;
	for (s32 i = 0; i < 24; i++) {
		chopperIncrementBarrel(s.p, 1);
	}
	ASSERT_EQ(s_shots.size(), 12u);
	for (size_t i = 0; i < s_shots.size(); i++) {
		EXPECT_EQ(s_shots[i].weapon, WEAPON_CHOPPERGUN);
		EXPECT_EQ(s_shots[i].slot, &s.slot);
		EXPECT_EQ(s_shots[i].target, &s.body);
		// Shot i is fired at counter 2i + 1, so shots 1, 4, 7 and 10 carry the tracer.
		EXPECT_EQ(s_shots[i].tracer, i % 3 == 1 ? 1 : 0) << i; // counters 3, 9, 15, 21
	}
	EXPECT_FLOAT_EQ(s.c->barrelrotspeed, 0.34906584f);
	chopperIncrementBarrel(s.p, 0);
	EXPECT_NEAR(s.c->barrelrotspeed, 0.34906584f - 0.017453292f, 1e-6f);
	EXPECT_EQ(s_shots.size(), 12u);
}

TEST(Chopper, RocketsOnlyOnTarget)
{
	ChopperStage s;
	s.c->ontarget = 0;
	chopperFireRocket(s.c, 0);
	EXPECT_TRUE(s_shots.empty());
	s.c->ontarget = 1;
	chopperFireRocket(s.c, 0);
	chopperFireRocket(s.c, 1);
	ASSERT_EQ(s_shots.size(), 2u);
	EXPECT_EQ(s_shots[0].weapon, WEAPON_ROCKETLAUNCHER);
	EXPECT_EQ(s_shots[0].slot, nullptr);
	// The second argument picks the side: 0 fires from 754 units toward +x and 1 from 754 toward
	// -x, both 400 below the chopper.
	EXPECT_FLOAT_EQ(s_shots[0].pos.x, 2000 + 754);
	EXPECT_FLOAT_EQ(s_shots[1].pos.x, 2000 - 754);
	EXPECT_FLOAT_EQ(s_shots[0].pos.y, 500 - 400);
	const coord &d = s_shots[0].dir;
	EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1, 1e-4f);
}

TEST(Chopper, PatrolFacesFirstPadAtOnceAndFliesPath)
{
	ChopperStage s;
	s.c->path = &s.paths[0];
	s.c->patroltimer60 = 1000000; // straight at each pad
	chopperTick(s.p);
	// The goal is atan2(-1500, -1500), about -2.356. The heading is compared as that negative
	// angle, not as its equal 3.927.
	EXPECT_NEAR(s.c->roty, atan2f(500 - 2000, 500 - 2000), 1e-3f);
	EXPECT_FALSE(s.c->base.flags & OBJFLAG_CHOPPERINSTANTTURN);
	std::vector<s32> steps;
	for (s32 i = 0; i < 20000 && steps.size() < 5; i++) {
		const s32 before = s.c->nextstep;
		chopperTick(s.p);
		if (s.c->nextstep != before) {
			steps.push_back(s.c->nextstep);
		}
	}
	EXPECT_EQ(steps, (std::vector<s32>{1, 2, 3, 0, 1}));
}

TEST(Chopper, CombatHoldsStillNearSeenTargetAndFires)
{
	ChopperStage s;
	s.c->path = &s.paths[0];
	chopperAttack(s.c);
	s.c->targetvisible = 1;
	for (s32 i = 0; i < 60; i++) {
		chopperTick(s.p);
	}
	EXPECT_LT(s.c->power, 0.04f); // dropped each tick, then one step of growth
	EXPECT_NEAR(s.p->pos.x, 2000, 0.01f);
	EXPECT_NEAR(s.p->pos.z, 2000, 0.01f);
	// 60 ticks at one shot every other update make 30, so the gun never paused.
	EXPECT_EQ(s_shots.size(), 30u);
}

TEST(Chopper, DestroyedChopperFallsSmoking)
{
	ChopperStage s;
	s.c->attackmode = 2;
	s.c->timer60 = 2;
	for (s32 i = 0; i < 200; i++) {
		chopperTick(s.p);
	}
	EXPECT_LT(s.p->pos.y, 500 - 100);
	EXPECT_LT(s.c->fall.y, -0.5f);
	EXPECT_LT(s.c->timer60, 0);

	// Once crashed, only its sounds are stopped.
	s.c->dead = 1;
	// `dead` is set by hand, and the position must then stay the same bit for bit through a tick.
	const coord pos = s.p->pos;
	chopperTick(s.p);
	EXPECT_EQ(memcmp(&pos, &s.p->pos, sizeof(pos)), 0);
}

TEST(Chopper, FallOnStageFourteenIsRemovedFarBelow)
{
	ChopperStage s;
	stageTableInit();
	g_Vars.stagenum = 0x22;
	// Stops the test if 0x22 no longer maps to index 14, since the fall below would then run under
	// another stage's rule.
	ASSERT_EQ(stageGetIndex(g_Vars.stagenum), 14);
	s.c->attackmode = 2;
	s.c->timer60 = 2;
	s.p->pos.y = -29000;
	s32 ticks = 0;
	while (!(s.c->base.hidden & OBJHFLAG_REMOVE) && ticks < 20000) {
		chopperTick(s.p);
		ticks++;
	}
	EXPECT_TRUE(s.c->base.hidden & OBJHFLAG_REMOVE);
	EXPECT_LT(s.p->pos.y, -30000);
	EXPECT_EQ(s.c->dead, 0); // never crashed on the way through the floor
}

TEST(Chopper, IdleChopperDestroyedDiesAtOnce)
{
	ChopperStage s;
	s.c->base.flags |= OBJFLAG_CHOPPERIDLE;
	s.c->attackmode = 2;
	chopperTick(s.p);
	EXPECT_EQ(s.c->dead, 1);
}

TEST(Chopper, OperationsRefuseOtherObjects)
{
	ChopperStage s;
	hovercarobj *car = (hovercarobj *)s.st.record(OBJTYPE_HOVERCAR);
	ObjModel carmodel{{-10, 10, 0, 10, -10, 10}};
	s.st.make(&car->base, carmodel, {{{100, 0, 100}}});
	// The calls below treat a hovercar as a chopper. Comparing all its bytes afterwards shows a
	// write to any field, which is the one check on the two calls whose results are not looked at.
	const hovercarobj before = *car;
	EXPECT_EQ(chopperAttack((chopperobj *)car), 0);
	EXPECT_EQ(chopperStop((chopperobj *)car), 0);
	EXPECT_EQ(chopperSetArmed(&car->base, 0), 0);
	EXPECT_EQ(chopperCheckTargetInFov(&car->base, 64), 0);
	EXPECT_EQ(chopperCheckTargetInSight(&car->base), 0);
	chopperRestartTimer(&car->base);
	chopperSetTarget(&car->base, 3);
	EXPECT_EQ(memcmp(&before, car, sizeof(before)), 0);

	EXPECT_EQ(chopperAttack(s.c), 1);
	EXPECT_EQ(s.c->attackmode, 1);
	EXPECT_EQ(s.c->patroltimer60, 240);
	s.c->power = 2;
	EXPECT_EQ(chopperStop(s.c), 1);
	EXPECT_EQ(s.c->patroltimer60, 120);
	EXPECT_EQ(s.c->power, 0.0f);
	s.c->timer60 = 90;
	EXPECT_FLOAT_EQ(chopperGetTimer(s.c), 1.5f);
}

TEST(Chopper, LineProjection)
{
	coord a = {{{0, 0, 0}}}, b = {{{10, 0, 0}}}, t = {{{4, 3, 0}}}, out;
	// The point (4, 3, 0) drops onto the line at (4, 0, 0), 3 units away; the function returns the
	// square of that distance, 9.
	EXPECT_FLOAT_EQ(func0f07b164(&a, &b, &t, &out), 9);
	EXPECT_FLOAT_EQ(out.x, 4);
	EXPECT_FLOAT_EQ(out.y, 0);
}
