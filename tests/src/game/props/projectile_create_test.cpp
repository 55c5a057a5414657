/*
 * Shots of guns without hands on the small object stage with the real
 * collision: a wall or a crate takes the shot (with hit sounds for every gun
 * but the chopper's), the fire sound keeps its gun's interval, the hit
 * chance on the target builds up faster near it, the tracer ends where the
 * shot did, nothing happens while paused, and the chopper's rocket leaves
 * only at a target more than 400 units away.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "game/bgun.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/hover.h"
#include "game/projectile.h"
#include "game/weaponobj.h"
#include "machines_fixture.h"
#include "obj_fixture.h"
#include "projectile_pools.h"

using namespace qvtest;

/* The shots' own code (the chopper's test records the calls instead: linked with --wrap=projectileCreate). */
extern "C" void __real_projectileCreate(prop *fromprop, fireslotthing *fireslot, coord *pos, coord *dir,
	u8 weaponnum, prop *targetprop);

namespace {

struct Launch {
	defaultobj *obj;
	coord pos, speed;
	prop *owner;
};
std::vector<Launch> s_launches;

/* Room 1 gains a wall across x = 1800 that stops shots (a floor does not). */
void s_wall(GeoList &room)
{
	sceneWallF(room, 1800, 0, 1800, 2000, -100, 1000);
}

/* A chopper over room 1's floor, its muzzle at (1000, 500, 1000) before the wall, the player's body as its target
 * and a fire slot with a tracer. */
struct ShotStage {
	ObjStage st{64, s_wall};
	ObjModel hull{{-100, 100, -50, 50, -200, 200}};
	ObjModel box{{-40, 40, 0, 800, -40, 40}}; /* a pillar-like crate, taller than the muzzle */
	player *pl = st.addPlayer({{{0, 100, 0}}});
	std::unique_ptr<u8[]> chrmem{new u8[sizeof(chrdata)]()};
	chrdata *chr = (chrdata *)chrmem.get();
	prop body{};
	fireslotthing slot{};
	beam tracer{};
	chopperobj *c = nullptr;
	prop *p = nullptr;
	coord muzzle = {{{1000, 500, 1000}}};

	ShotStage()
	{
		machineRecord() = MachineRecord();
		s_launches.clear();
		c = (chopperobj *)st.record(OBJTYPE_CHOPPER);
		p = st.make(&c->base, hull, muzzle);
		body.type = PROPTYPE_PLAYER;
		body.chr = chr;
		body.rooms[0] = 1;
		body.rooms[1] = -1;
		chr->prop = &body;
		pl->prop = &body;
		tracer.age = -1;
		slot.beam = &tracer;
		slot.unk08 = -1;
		slot.unk0c = 1;
		slot.unk10 = 0.5f;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate60f = g_Vars.lvupdate60freal = 1;
		g_Vars.lvframe60 = 100;
	}

	void fire(coord dir, u8 weapon, prop *target)
	{
		coord from = muzzle;
		__real_projectileCreate(p, &slot, &from, &dir, weapon, target);
	}

	/* Unit direction from the muzzle to pos. */
	coord toward(coord pos) const
	{
		coord d = {{{pos.x - muzzle.x, pos.y - muzzle.y, pos.z - muzzle.z}}};
		const f32 l = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
		return {{{d.x / l, d.y / l, d.z / l}}};
	}
};

} // namespace

/* A model the test put in place is loaded already; the others as the setup loads them. */
extern "C" s32 __real_setupLoadModeldef(s32 modelnum);
extern "C" s32 __wrap_setupLoadModeldef(s32 modelnum)
{
	if (modelnum >= 0 && modelnum < NUM_MODELSTATES && g_ModelStates[modelnum].modeldef) {
		return 1;
	}
	return __real_setupLoadModeldef(modelnum);
}

/* The player guns' launch, not linked here: recorded, and it gives the object its flight as the real one does. */
extern "C" void bgun0f09ebcc(defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin,
	prop *owner, coord *beampos)
{
	(void)rooms, (void)mtx, (void)spin, (void)beampos;
	s_launches.push_back({obj, *pos, *velocity, owner});
	func0f0685e4(obj->prop);
}

TEST(ProjectileCreate, WallOrCrateTakesTheShotWithHitSoundsOffTheChopperGun)
{
	struct Case {
		u8 weapon;
		bool crate; // a crate stands in the way, else the shot meets the wall
		s32 bghits, prophits;
		bool damaged;
	};
	const Case cases[] = {
		{WEAPON_CHOPPERGUN, false, 0, 0, 0},
		{WEAPON_CHOPPERGUN, true, 0, 0, 1},
		{WEAPON_WATCHLASER, false, 1, 0, 0},
		{WEAPON_WATCHLASER, true, 0, 1, 1},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(testing::Message() << (s32)k.weapon << (k.crate ? " at the crate" : " at the wall"));
		ShotStage s;
		defaultobj *crate = s.st.record(OBJTYPE_BASIC, OBJFLAG_COLLIDES);
		if (k.crate) {
			s.st.make(crate, s.box, {{{1300, 0, 1000}}});
			crate->maxdamage = 30000; // one shot does not destroy it
		}
		objWraps() = ObjWraps();
		// Level with the muzzle: the crate at 1300 stands before the wall at 1800.
		s.fire({{{1, 0, 0}}}, k.weapon, nullptr);
		EXPECT_EQ(machineRecord().bghits, k.bghits);
		EXPECT_EQ((s32)machineRecord().prophits.size(), k.prophits);
		// The crate takes the shot as gunfire.
		EXPECT_EQ(crate->damage != 0, k.damaged) << crate->damage;
		// No tracer was asked for.
		EXPECT_EQ(s.tracer.age, -1);
	}
}

TEST(ProjectileCreate, TracerEndsWhereTheShotMetTheWall)
{
	ShotStage s;
	s.slot.unk01 = 1;
	const coord dir = s.toward({{{1800, 200, 1300}}});
	s.fire(dir, WEAPON_CHOPPERGUN, nullptr);
	EXPECT_EQ(s.tracer.age, 0);
	EXPECT_EQ(s.tracer.weaponnum, WEAPON_CHOPPERGUN);
	EXPECT_FLOAT_EQ(s.tracer.from.y, 500);
	EXPECT_NEAR(s.tracer.maxdist, sqrtf(800 * 800 + 300 * 300 + 300 * 300), 1);
	EXPECT_NEAR(s.tracer.dir.x, dir.x, 1e-4f);
	EXPECT_NEAR(s.tracer.dir.y, dir.y, 1e-4f);
}

TEST(ProjectileCreate, FireSoundRestartsOnlyAfterItsGunsInterval)
{
	struct Case {
		u8 weapon;
		s32 sound, every;
	};
	for (const Case &k : {Case{WEAPON_CHOPPERGUN, 0x810e, 4}, Case{WEAPON_WATCHLASER, 0x8043, 8},
			 Case{WEAPON_TRANQUILIZER, 0x8045, 2}}) {
		SCOPED_TRACE((s32)k.weapon);
		ShotStage s;
		objWraps() = ObjWraps();
		std::vector<s32> frames;
		for (s32 f = 0; f < 24; f++) {
			g_Vars.lvframe60 = 100 + f;
			const size_t before = objWraps().sounds.size();
			s.fire({{{1, 0, 0}}}, k.weapon, nullptr);
			if (objWraps().sounds.size() > before) {
				EXPECT_EQ(objWraps().sounds.back().soundnum, k.sound);
				EXPECT_EQ(objWraps().sounds.back().p, s.p);
				frames.push_back(f);
			}
		}
		// The first shot sounds at once, each later one a whole interval plus a frame on.
		ASSERT_FALSE(frames.empty());
		for (size_t i = 0; i < frames.size(); i++) {
			EXPECT_EQ(frames[i], (s32)i * (k.every + 1)) << i;
		}
	}
}

TEST(ProjectileCreate, HitChanceOnTheTargetBuildsUpFasterNearIt)
{
	struct Case {
		f32 dist;     // from 15 units ahead of the muzzle to the target
		f32 height;   // of the target's origin over the line
		s32 hitshot;  // the shot that hits (0: none in 20)
	};
	// 0.16 a shot up to 200 units, 200 / distance of that beyond; a line more than 30 units off the point 20 below
	// the target's origin never adds.
	const Case cases[] = {{150, 20, 7}, {200, 20, 7}, {400, 20, 13}, {200, 55, 0}};
	for (const Case &k : cases) {
		SCOPED_TRACE(testing::Message() << k.dist << " away, " << k.height << " up");
		ShotStage s;
		s.body.pos = {{{1015 + k.dist, 500 + k.height, 1000}}};
		s32 hitshot = 0;
		for (s32 shot = 1; shot <= 20 && !hitshot; shot++) {
			s.fire({{{1, 0, 0}}}, WEAPON_CHOPPERGUN, &s.body);
			if (!machineRecord().impacts.empty()) {
				hitshot = shot;
			}
		}
		EXPECT_EQ(hitshot, k.hitshot);
		if (k.hitshot) {
			gset gs = {};
			gs.weaponnum = WEAPON_CHOPPERGUN;
			ASSERT_EQ(machineRecord().impacts.size(), 1u);
			EXPECT_EQ(machineRecord().impacts[0].chr, s.chr);
			EXPECT_FLOAT_EQ(machineRecord().impacts[0].amount, gsetGetDamage(&gs) * 0.5f);
			EXPECT_EQ(machineRecord().impacts[0].hitpart, 200);
			EXPECT_EQ(s.slot.unk14, 0.0f);
		} else {
			EXPECT_EQ(s.slot.unk14, 0.0f);
		}
	}
}

/* A chopper may have any prop as its target; one that is not a character takes the hit's sound but no damage (its
 * record is not a character's). */
TEST(ProjectileCreate, AnObjectTargetIsHitButNeverDamagedAsACharacter)
{
	ShotStage s;
	defaultobj *crate = s.st.record(OBJTYPE_BASIC);
	prop *target = s.st.make(crate, s.box, {{{1215, 520, 1000}}});
	ASSERT_NE(target, nullptr);
	for (s32 shot = 1; shot <= 7; shot++) {
		s.fire({{{1, 0, 0}}}, WEAPON_CHOPPERGUN, target);
		// 0.16 a shot: the seventh hits.
		EXPECT_EQ(s.slot.unk14 == 0.0f, shot == 7) << shot;
	}
	EXPECT_TRUE(machineRecord().impacts.empty());
	ASSERT_EQ(machineRecord().prophits.size(), 1u);
	EXPECT_EQ(machineRecord().prophits[0], target);
}

TEST(ProjectileCreate, NothingWhilePaused)
{
	ShotStage s;
	s.slot.unk01 = 1;
	s.body.pos = {{{1215, 520, 1000}}};
	s.slot.unk14 = 0.99f;
	machineRecord().paused = true;
	objWraps() = ObjWraps();
	s.fire({{{1, 0, 0}}}, WEAPON_CHOPPERGUN, &s.body);
	machineRecord().paused = false;
	EXPECT_TRUE(objWraps().sounds.empty());
	EXPECT_TRUE(machineRecord().impacts.empty());
	EXPECT_EQ(s.tracer.age, -1);
	EXPECT_EQ(s.slot.unk14, 0.99f);
}

TEST(ProjectileCreate, ChopperRocketLeavesOnlyForATargetBeyondFourHundredUnits)
{
	ObjModel rocketModel{{-5, 5, -5, 5, -20, 20}};
	struct Case {
		f32 dist; // from 15 units ahead of the start
		bool fromchopper;
		bool launched;
	};
	for (const Case &k : {Case{300, true, false}, Case{399, true, false}, Case{401, true, true},
			 Case{900, false, false}}) {
		SCOPED_TRACE(testing::Message() << k.dist << (k.fromchopper ? " from the chopper" : " from a crate"));
		ShotStage s;
		Pools pools;
		std::vector<weaponobj> slots(2);
		g_WeaponSlots = slots.data();
		g_MaxWeaponSlots = (s32)slots.size();
		g_NextWeaponSlot = 0;
		g_ModelStates[287].modeldef = rocketModel.def();
		g_ModelStates[287].scale = 4096;
		defaultobj *crate = s.st.record(OBJTYPE_BASIC);
		prop *from = k.fromchopper ? s.p : s.st.make(crate, s.box, {{{1000, 420, 1000}}});
		s.body.pos = {{{1015 + k.dist, 500, 1000}}};
		g_Vars.lvupdate60f = 2;
		coord start = s.muzzle, dir = {{{1, 0, 0}}};
		objWraps() = ObjWraps();
		__real_projectileCreate(from, nullptr, &start, &dir, WEAPON_ROCKETLAUNCHER, &s.body);
		g_ModelStates[287].modeldef = nullptr;
		g_WeaponSlots = nullptr;
		g_MaxWeaponSlots = 0;
		// A rocket launcher never shoots hit-scan.
		EXPECT_TRUE(machineRecord().impacts.empty());
		EXPECT_EQ(machineRecord().bghits, 0);
		if (!k.launched) {
			EXPECT_TRUE(s_launches.empty());
			continue;
		}
		ASSERT_EQ(s_launches.size(), 1u);
		const Launch &l = s_launches[0];
		ASSERT_EQ(l.obj->type, OBJTYPE_WEAPON);
		EXPECT_EQ(((weaponobj *)l.obj)->gunsettings.weaponnum, WEAPON_ROCKET);
		EXPECT_EQ(l.owner, s.p);
		EXPECT_FLOAT_EQ(l.pos.x, 1000);
		EXPECT_FLOAT_EQ(l.speed.x, 0.27777776f * 2);
		EXPECT_FLOAT_EQ(l.speed.y, 0);
		projectile *pr = objGetProjectile(l.obj);
		ASSERT_NE(pr, nullptr);
		EXPECT_TRUE(pr->flags & PROJECTILEFLAG_POWERED);
		EXPECT_FLOAT_EQ(pr->unk010, 0.27777776f);
		EXPECT_EQ(((weaponobj *)l.obj)->timer240, -1);
		ASSERT_FALSE(objWraps().sounds.empty());
		EXPECT_EQ(objWraps().sounds.back().soundnum, 0x8053);
		EXPECT_EQ(objWraps().sounds.back().p, l.obj->prop);
	}
}
