// Thrown and fired objects of the current player on the weapon fixture:
// launch speeds, fuses, spin, the trajectory turn towards the aim point,
// the held rocket, the guided rocket's view and the server's messages.
// The object layer is the fixture's recording fake (it hands out the objects
// and their projectile records); the camera looks straight down -z.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "framesvc.h"
#include "game/bgun_shot.h"
#include "game/chr.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "net.h"
#include "gunfire_fixture.h"
#include "weapon_player_test.h"

using gunfirefix::g_World;
using gunfirefix::Made;

namespace {

f32 s_len(const coord &c)
{
	return sqrtf(c.x * c.x + c.y * c.y + c.z * c.z);
}

// Unsigned angle in radians, taken from the dot product over both lengths, so it cannot tell left
// from right; a test that cares about the side must check a component as well. Neither vector may
// have zero length, or the division gives NaN.
f32 s_angle(const coord &a, const coord &b)
{
	return acosf((a.x * b.x + a.y * b.y + a.z * b.z) / (s_len(a) * s_len(b)));
}

// Puts one player at the origin with both muzzles ahead of it, so a test needs only to register a
// weapon, fill a gset, create the shot and read the recorded object through last(). The prop and
// chr are members because p->prop points at them for the whole test.
class Shots : public qvtest::WeaponTest {
protected:
	prop me = {};
	chrdata mychr = {};

	void SetUp() override
	{
		WeaponTest::SetUp();
		gunfirefix::resetWorld();
		g_NetMode = NETMODE_NONE;
		me.type = PROPTYPE_PLAYER;
		me.chr = &mychr;
		mychr.prop = &me;
		me.pos = {{{0, 0, 0}}};
		me.rooms[0] = 1;
		me.rooms[1] = -1;
		p->prop = &me;
		p->varekprevpos = me.pos;
		p->varekextrapos = {};
		for (hand &h : p->hands) {
			// The muzzle differs from the player's position on each axis, so a check on x or z
			// alone tells whether a shot began at the muzzle or at the player.
			h.muzzlepos = {{{5, -5, -20}}};
			mtx4LoadIdentity(&h.muzzlemat);
			mtx4LoadIdentity(&h.posmtx);
		}
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60freal = 1.0f;
		rngSetSeed(5);
	}
	void TearDown() override
	{
		g_NetMode = NETMODE_NONE;
		gunfirefix::resetWorld();
		WeaponTest::TearDown();
	}
	// Registers a weapon whose functions 0 and 1 both throw model 300. Function 1 is copied before
	// the return, so what a caller changes through the returned reference reaches function 0 only.
	weaponfunc_throw &thrower(s32 num, s16 activate, u32 flags = 0)
	{
		set.add(num);
		weaponfunc_throw &t = set.func(num, 0, 2, flags).throw_;
		t.projectilemodelnum = 300;
		t.activatetime60 = activate;
		set.func(num, 1, 2, flags).throw_ = t;
		return t;
	}
	// Registers a launcher in the same way; the copy in function 1 lets a test fire with
	// weaponfunc 1. The returned reference again edits function 0 only.
	weaponfunc_shootprojectile &launcher(s32 num, u32 flags = 0)
	{
		set.add(num);
		weaponfunc_shootprojectile &f = set.func(num, 0, 0x201, flags).shootprojectile;
		f.projectilemodelnum = 310;
		f.scale = 1.0f;
		f.speed = 600; // 16.67 units per 60th
		f.traveldist = 30;
		f.timer60 = 100;
		f.reflectangle = 0.5f;
		set.func(num, 1, 0x201, flags).shootprojectile = f;
		return f;
	}
	// Records stay in the list even after an object is freed, so a discarded shot can still be
	// read here.
	Made *last() { return g_World.made.empty() ? nullptr : g_World.made.back(); }
};

TEST_F(Shots, ThrowSpeedsFusesAndFlags)
{
	const struct {
		const char *name;
		s32 weapon, func, handnum;
		s16 activate;
		u32 flags;
		coord speed;
		// Expected fuse in 240ths, four times the activation in 60ths: 10 gives 40 and 3 gives 12.
		// The values 1 and -1 pass through unscaled.
		s16 timer;
	} cases[] = {
		{"grenade: small lob", WEAPON_GRENADE, 0, 0, 10, 0, {{{0, 1.6666666f, -16.666666f}}}, 40},
		{"mine: bigger lob", WEAPON_TIMEDMINE, 0, 0, 3, 0, {{{0, 5, -16.666666f}}}, 12},
		{"toss by the right hand", WEAPON_TIMEDMINE, 0, 2, 0, 0, {{{0, 0, -1.6666666f}}}, 0},
		{"activation 1 stays 1", WEAPON_PROXIMITYMINE, 0, 1, 1, 0, {{{0, 5, -16.666666f}}}, 1},
		{"aimed throw without an aim point", WEAPON_REMOTEMINE, 0, 0, -1, 0x800000, {{{0, 0, -21.666666f}}}, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		thrower(c.weapon, c.activate, c.flags);
		gset gs = {(u8)c.weapon, 0, 0, (u8)c.func};
		defaultobj *obj = bgunCreateThrownProjectile(c.handnum, &gs);
		ASSERT_NE(obj, nullptr);
		Made *m = last();
		EXPECT_EQ(m->modelnum, 300);
		EXPECT_NEAR(m->proj.speed.x, c.speed.x, 1e-4f);
		EXPECT_NEAR(m->proj.speed.y, c.speed.y, 1e-4f);
		EXPECT_NEAR(m->proj.speed.z, c.speed.z, 1e-4f);
		EXPECT_EQ(m->obj.timer240, c.timer);
		// The first step runs from the player to the muzzle; the owner is the player.
		EXPECT_EQ(m->proj.flags & (PROJECTILEFLAG_LAUNCHING | PROJECTILEFLAG_AIRBORNE | 2),
			(u32)(PROJECTILEFLAG_LAUNCHING | PROJECTILEFLAG_AIRBORNE | 2));
		EXPECT_FLOAT_EQ(m->proj.nextsteppos.z, -20.0f);
		EXPECT_EQ(m->proj.ownerprop, &me);
		EXPECT_FLOAT_EQ(m->pr.pos.x, 5.0f); // the muzzle is in sight
	}
}

// The fuse left is the activation time less the time already held, times four: (30 - 10) * 4 = 80.
// After 45 held it would come to -60, and must stop at 0 instead.
TEST_F(Shots, GrenadeHeldPrimedPastItsFuseExplodesAtOnce)
{
	thrower(WEAPON_GRENADE, 30); // 120/240 s
	p->hands[0].primetimer60 = 45;
	gset gs = {WEAPON_GRENADE, 0, 0, 0};
	bgunCreateThrownProjectile(0, &gs);
	EXPECT_EQ(last()->obj.timer240, 0);
	p->hands[0].primetimer60 = 10;
	bgunCreateThrownProjectile(0, &gs);
	EXPECT_EQ(last()->obj.timer240, 80);
}

TEST_F(Shots, KnifeSpinsSevenDegreesAboutItsEdge)
{
	thrower(WEAPON_COMBATKNIFE, 0);
	gset gs = {WEAPON_COMBATKNIFE, 0, 0, 0};
	for (s32 i = 0; i < 20; i++) {
		bgunCreateThrownProjectile(0, &gs);
		const Mtxf &s = last()->proj.mtx;
		// The trace of a rotation matrix is 1 + 2 cos(angle), so the diagonal alone gives the
		// angle, whatever the axis: 7 degrees has a trace of about 2.985. Doubles matter here,
		// because acos near 1 magnifies rounding.
		const double angle = acos(((double)s.m[0][0] + s.m[1][1] + s.m[2][2] - 1.0) * 0.5) * 180.0 / M_PI;
		EXPECT_LT(angle, 7.44);
		EXPECT_GT(angle, 6.86);
		EXPECT_TRUE(last()->obj.base.hidden & 0x20);
		EXPECT_FLOAT_EQ(last()->proj.unk08c, 0.1f);
	}
}

TEST_F(Shots, ClientCreatesNothingAndServerAnnounces)
{
	thrower(WEAPON_TIMEDMINE, 3);
	launcher(WEAPON_ROCKETLAUNCHER);
	gset mine = {WEAPON_TIMEDMINE, 0, 0, 0};
	// The mine's weapon comes from the gset passed in, the rocket's from the hand's own gset, so
	// both must be filled before the calls.
	p->hands[0].gset = {WEAPON_ROCKETLAUNCHER, 0, 0, 0};
	g_NetMode = NETMODE_CLIENT;
	EXPECT_EQ(bgunCreateThrownProjectile(0, &mine), nullptr);
	bgunCreateFiredProjectile(0);
	EXPECT_TRUE(g_World.made.empty());
	g_NetMode = NETMODE_SERVER;
	bgunCreateThrownProjectile(0, &mine);
	bgunCreateFiredProjectile(0);
	EXPECT_EQ(g_World.made.size(), 2u);
	EXPECT_EQ(g_World.spawns, 2);
	EXPECT_EQ(g_World.moves, 2);
}

TEST_F(Shots, BlockedMuzzleThrowsFromThePlayer)
{
	thrower(WEAPON_TIMEDMINE, 3);
	g_World.losClear = false;
	gset gs = {WEAPON_TIMEDMINE, 0, 0, 0};
	bgunCreateThrownProjectile(0, &gs);
	// The player's 0, not the muzzle's 5: with the line of sight blocked the object starts where
	// the player stands.
	EXPECT_FLOAT_EQ(last()->pr.pos.x, 0.0f);
	EXPECT_FLOAT_EQ(last()->pr.pos.z, 0.0f);
}

TEST_F(Shots, AimPointThirtyDegreesOffTurnsAFiredRocketByTheLimit)
{
	launcher(WEAPON_ROCKETLAUNCHER, 0x800000);
	p->hands[0].gset = {WEAPON_ROCKETLAUNCHER, 0, 0, 0};
	const coord start = p->hands[0].muzzlepos;
	const f32 a = 30.0f * 3.1415927f / 180.0f;
	const struct {
		const char *name;
		f32 angle;
		f32 want;
	} cases[] = {
		{"30 degrees: turned by the 10 degree limit", a, 10.0f},
		{"8 degrees: straight at the aim point", 8.0f * 3.1415927f / 180.0f, 8.0f},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		g_World.hasAim = true;
		// A point 1000 units from the muzzle, turned from -z towards +x by the case's angle: 30
		// degrees puts it 500 to the side and 866 ahead. It is measured from the muzzle because
		// the shot starts there.
		g_World.aim = {{{start.x + 1000 * sinf(c.angle), start.y, start.z - 1000 * cosf(c.angle)}}};
		bgunCreateFiredProjectile(0);
		const coord v = last()->proj.speed;
		EXPECT_NEAR(s_angle(v, {{{0, 0, -1}}}) * 180.0f / 3.1415927f, c.want, 0.05f);
		EXPECT_GT(v.x, 0.0f); // towards the aim point
		EXPECT_NEAR(s_len(v), 600.0f * 1.6666666f / 60.0f, 1e-3f);
	}
	// No aim point: straight along the shot.
	g_World.hasAim = false;
	bgunCreateFiredProjectile(0);
	EXPECT_NEAR(last()->proj.speed.x, 0.0f, 1e-6f);
}

TEST_F(Shots, FiredRocketRecordAndFirstStep)
{
	launcher(WEAPON_ROCKETLAUNCHER, 0x8000000);
	p->hands[0].gset = {WEAPON_ROCKETLAUNCHER, 0, 0, 0};
	prop target = {};
	p->trackedprops[0].prop = &target;
	bgunCreateFiredProjectile(0);
	Made *m = last();
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->gs.weaponnum, WEAPON_ROCKET);
	// The launcher's timer60 of 100, converted to 240ths.
	EXPECT_EQ(m->obj.timer240, 400);
	EXPECT_TRUE(m->proj.flags & PROJECTILEFLAG_POWERED);
	EXPECT_EQ(m->proj.targetprop, &target);
	EXPECT_EQ(m->proj.powerlimit240, 1200);
	EXPECT_EQ(m->proj.pickuptimer240, 240);
	EXPECT_FLOAT_EQ(m->proj.unk08c, 0.5f);
	// The first step leads by the travel distance plus a frame's flight.
	EXPECT_NEAR(m->proj.nextsteppos.z, -20.0f - 30 * 1.6666666f - 600.0f * 1.6666666f / 60.0f, 1e-3f);
	EXPECT_EQ(g_World.launches, 1);
	EXPECT_EQ(g_World.guided, nullptr);
}

TEST_F(Shots, HeldRocketLeavesTheLauncherAndGuidedRocketTakesTheView)
{
	weaponfunc_shootprojectile &f = launcher(WEAPON_ROCKETLAUNCHER);
	hand &h = p->hands[0];
	h.gset = {WEAPON_ROCKETLAUNCHER, 0, 0, 0};
	bgunCreateHeldRocket(0, &f.base.base);
	ASSERT_NE(h.rocket, nullptr);
	EXPECT_EQ(h.rocket->timer240, 1);
	EXPECT_TRUE(h.rocket->base.flags & 0x800000);
	weaponobj *held = h.rocket;
	bgunCreateFiredProjectile(0);
	EXPECT_EQ(g_World.made.size(), 1u); // no second rocket
	EXPECT_EQ(h.firedrocket, 1);
	EXPECT_FALSE(held->base.flags & 0x800000);
	EXPECT_FALSE(held->base.flags2 & 0x2000000);

	// A fly-by-wire launcher hands the view to its rocket.
	launcher(WEAPON_SLAYER, 0x800);
	h.gset = {WEAPON_SLAYER, 0, 0, 0};
	// With a rocket still in the hand the launch would reuse it, as above; emptying the slot
	// forces a new object, which last() then returns.
	h.rocket = nullptr;
	bgunCreateFiredProjectile(0);
	EXPECT_EQ(g_World.guided, &last()->obj);
	bgunFreeHeldRocket(0);
	EXPECT_EQ(h.rocket, nullptr);
}

TEST_F(Shots, HeldRocketWhoseModelHasNoNodesStillFollowsTheMuzzle)
{
	// The fixture's models have a definition without a root node.
	weaponfunc_shootprojectile &f = launcher(WEAPON_ROCKETLAUNCHER);
	hand &h = p->hands[0];
	h.gset = {WEAPON_ROCKETLAUNCHER, 0, 0, 0};
	bgunCreateHeldRocket(0, &f.base.base);
	ASSERT_NE(h.rocket, nullptr);
	// With no root node there are no matrices to build, so the update must move the prop to the
	// muzzle and leave the matrices pointer null.
	bgunUpdateHeldRocket(0);
	EXPECT_FLOAT_EQ(h.rocket->base.prop->pos.z, -20.0f);
	EXPECT_EQ(h.rocket->base.model->matrices, nullptr);
}

TEST_F(Shots, ObjectThatCannotFlyIsDiscarded)
{
	launcher(WEAPON_CROSSBOW);
	p->hands[0].gset = {WEAPON_CROSSBOW, 0, 0, 1};
	g_World.withModel = false;
	bgunCreateFiredProjectile(0);
	ASSERT_NE(last(), nullptr);
	EXPECT_EQ(last()->gs.weaponnum, WEAPON_BOLT);
	EXPECT_EQ(last()->gs.weaponfunc, 1);
	// No fuse, although launcher() sets timer60 to 100: the conversion that gives the rocket 400
	// does not apply to the bolt.
	EXPECT_EQ(last()->obj.timer240, -1);
	EXPECT_EQ(last()->obj.base.prop, nullptr);
	EXPECT_EQ(g_World.freed, 1);
	EXPECT_EQ(g_World.launches, 0);
}

TEST_F(Shots, SameSeedSameThrows)
{
	thrower(WEAPON_COMBATKNIFE, 0);
	gset gs = {WEAPON_COMBATKNIFE, 0, 0, 0};
	std::vector<f32> runs[2];
	u32 after[2];
	for (s32 run = 0; run < 2; run++) {
		rngSetSeed(42);
		for (s32 i = 0; i < 5; i++) {
			bgunCreateThrownProjectile(0, &gs);
			runs[run].push_back(last()->proj.mtx.m[0][1]);
			runs[run].push_back(last()->pr.pos.z);
		}
		// One more draw compares where the generator stands after the throws, which also catches
		// an extra draw that changes neither of the recorded values.
		after[run] = rngRandom();
	}
	EXPECT_EQ(runs[0], runs[1]);
	EXPECT_EQ(after[0], after[1]);
}

TEST_F(Shots, NonFiniteSpeedIsRefused)
{
	weaponfunc_shootprojectile &f = launcher(WEAPON_ROCKETLAUNCHER);
	// The scale feeds the launch speed, which becomes infinite. The empty list shows that the shot
	// is refused before an object is made; one made and then discarded would leave a record.
	f.scale = INFINITY;
	p->hands[0].gset = {WEAPON_ROCKETLAUNCHER, 0, 0, 0};
	bgunCreateFiredProjectile(0);
	EXPECT_TRUE(g_World.made.empty());
}

} // namespace
