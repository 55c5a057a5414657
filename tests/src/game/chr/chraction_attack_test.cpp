/*
 * The attack actions on the headless tick loop's arena: the sector a
 * relative angle picks, the hands and their draws, shots of single-shot,
 * automatic and rocket weapons through the shooting driver, aim-only holds
 * and re-aiming, the measured burst, walking and rolling attacks, the tries'
 * refusals, the end frame rule and the attack records.
 *
 * Weapons are the fixture weapon set's kinds as the test's own records: a
 * pistol (one-handed, single shots), a rifle (automatic, two-handed), a
 * shotgun, a sniper rifle, a rocket launcher and a grenade. The main
 * generator is wrapped: a test may queue the draws it wants and counts the
 * draws made. Shots are counted by the hands' gunfire switched on
 * (chrSetFiring, wrapped), which the shooting code does once per shot.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <deque>
#include <string>
#include <map>
#include <vector>

#include "chrtick.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/body.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "loaderpool.h"
#include "system.h"

using namespace qvtest;

extern "C" {
// In the calls below, attackflags decides how entityid is read: with 0x10 it is an absolute
// direction in 65536ths of a turn, and with 0x200 the tests pass 0 and aim at the guard's own
// target. 0x20 asks for aiming without fire and 0x80 for one burst. The result is 1 when the
// attack was accepted and 0 when it was refused.
s32 chrTryAttackStand(chrdata *chr, u32 attackflags, s32 entityid);
s32 chrTryAttackKneel(chrdata *chr, u32 attackflags, s32 entityid);
s32 chrTryAttackLie(chrdata *chr, u32 attackflags, s32 entityid);
// lower and upper bound a percentage of the clip, not a number of rounds.
s32 chrTryAttackAmount(chrdata *chr, u32 attackflags, s32 entityid, s32 lower, s32 upper);
s32 chrTryAttackWalk(chrdata *chr);
s32 chrTryAttackRun(chrdata *chr);
s32 chrTryAttackRoll(chrdata *chr);
s32 chrTryModifyAttack(chrdata *chr, u32 attackflags, s32 entityid);
s32 chrCanRollInDirection(chrdata *chr, s32 side, f32 distance);
void chrAttackGetShots(chrdata *chr, s32 *numshots, s32 *maxshots);
void chrAttackGetEntity(chrdata *chr, u32 *attackflags, s32 *entityid);
// Sets the model's end frame from the configuration, flags and recoil mark already stored in
// act_attack, so those three must be in place before the call.
void func0f031254(chrdata *chr);
}

namespace {

constexpr f32 TURN = 6.2831855f;

// [SECTION] the generator, the weapons and the recordings

struct Draws {
	// Handed out front first. Once it is empty the draws come from the real generator again, so a
	// test needs to queue no more than the leading draws it cares about.
	std::deque<u32> queued;
	s32 count = 0;
};
// One instance shared by the generator wrapper and the tests. AttackWorld resets it on
// construction and destruction, so draws left over from one test can't steer the next.
Draws &draws()
{
	static Draws d;
	return d;
}

// Counts are kept per character and hand, so a test can also check that the unarmed hand stayed
// silent.
struct Shots {
	std::map<std::pair<chrdata *, s32>, s32> byHand;
	s32 of(chrdata *chr, s32 hand) const
	{
		// A lookup with find adds no entry for a hand that never fired, which lets this stay
		// const; such a hand counts as 0.
		auto it = byHand.find({chr, hand});
		return it == byHand.end() ? 0 : it->second;
	}
	s32 of(chrdata *chr) const { return of(chr, 0) + of(chr, 1); }
};
Shots &shots()
{
	static Shots s;
	return s;
}

/* The fixture weapon set's kinds: flag 0x10 usable by guards, 0x8 one-handed. */
struct Armoury {
	weapon *byNum[WEAPON_NUM_RUNTIME] = {};
	// Deques, because add() keeps pointers to their elements. Appending to a deque leaves earlier
	// elements where they are, while a growing vector would move them and leave byNum, functions
	// and ammos dangling.
	std::deque<weapon> weapons;
	std::deque<weaponfunc_any_t> funcs;
	std::deque<inventory_ammo> ammos;

	// Builds one weapon with a single function and a single ammo kind, then files it under its
	// number. The type picks which extra fields are filled: 0x101 gets a rate of fire, 0x201 a
	// projectile speed and timer, and 0x1 just the damage.
	void add(s32 num, s32 type, u32 flags, s16 clipsize)
	{
		funcs.emplace_back();
		weaponfunc_any_t &f = funcs.back();
		memset((void *)&f, 0, sizeof(f));
		f.base.type = type;
		f.base.ammoindex = 0;
		f.shoot.damage = 1;
		if (type == 0x101) {
			// 900 rounds a minute is 15 a second, or one shot every 4 ticks at 60 ticks a second.
			// The rifle's shot count test relies on this.
			f.shootauto.maxrpm = 900;
		} else if (type == 0x201) {
			f.shootprojectile.speed = 30;
			f.shootprojectile.timer60 = -1;
		}
		ammos.emplace_back();
		memset((void *)&ammos.back(), 0, sizeof(inventory_ammo));
		ammos.back().clipsize = clipsize;
		weapons.emplace_back();
		memset((void *)&weapons.back(), 0, sizeof(weapon));
		weapons.back().functions[0] = &f.base;
		weapons.back().ammos[0] = &ammos.back();
		weapons.back().flags = flags;
		byNum[num] = &weapons.back();
	}
	Armoury()
	{
		// 0x18 is the guard flag 0x10 together with the one-handed flag 0x8. The clip of 12
		// matters too: the measured burst tests expect 6 shots for 50 percent and 9 for 75 percent
		// of it.
		add(WEAPON_RADUVU2, 0x1, 0x18, 12);      // pistol
		add(WEAPON_AR34, 0x101, 0x10, 30);       // rifle
		add(WEAPON_SHOTGUN, 0x1, 0x10, 8);       // shotgun
		add(WEAPON_SNIPERRIFLE, 0x1, 0x10, 8);   // sniper rifle
		add(WEAPON_ROCKETLAUNCHER, 0x201, 0x10, 1);
		add(WEAPON_GRENADE, 0x1, 0x8, 1);        // thrown, never fired by a guard
	}
};
Armoury *g_Armoury = nullptr;

/* One attack configuration: animation 2 of the fixture (60 frames). */
attackanimconfig cfgOf(s16 anim, f32 fire0, f32 fire1, f32 shot0 = -1, f32 shot1 = -1)
{
	// A -1 means that the window or end is absent. The fire window starts at fire0, the optional
	// shot window at shot0, and the -1 just before fire0 leaves the end to the animation's last
	// frame. The pair 1.2 and -1.2 are the side limits that the re-aiming test steps out of.
	return attackanimconfig{anim, 10, 0, 0, 0, -1, fire0, fire1, shot0, shot1, 5, 55, 0.8725f, -0.5235f, 1.2f, -1.2f,
		1.6f, 1.8f};
}

/* The arena with the weapon set and attack tables of the test's own: sector s of every stand and kneel table is a
 * group of one configuration playing animation 100 + s (fire window 20-40), so the sector can be read off the
 * animation. */
struct AttackWorld {
	// Declared first, so the tick world is built before the rest of the fixture and torn down
	// after it.
	ChrTickWorld w;
	Armoury armoury;
	// Deques again: characters hold pointers to these props, and each prop points at its gun
	// object, so arming another hand must not move the earlier ones.
	std::deque<weaponobj> gunobjs;
	std::deque<prop> gunprops;
	std::vector<attackanimconfig> sectorcfgs[32];
	attackanimgroup groups[32];
	// The global table entries as they were before this world replaced them, indexed by table,
	// race and sector.
	attackanimgroup *saved[6][2][32];
	attackanimconfig walk[9];
	attackanimconfig roll[21];
	attackanimconfig *savedwalk, *savedroll;
	// Created by the first call of guard() and shared by later guards of the same world, each of
	// which moves it.
	chrdata *target = nullptr;

	// Returns a pointer to the rows of one global table, so an assignment through table(t)[r][s]
	// changes the game's own data. Tables 0 to 2 are standing and 3 to 5 kneeling, each in the
	// order heavy, light, dual.
	static attackanimgroup *(*table(s32 i))[32]
	{
		attackanimgroup *(*t[6])[32] = {g_StandHeavyAttackAnims, g_StandLightAttackAnims, g_StandDualAttackAnims,
			g_KneelHeavyAttackAnims, g_KneelLightAttackAnims, g_KneelDualAttackAnims};
		return t[i];
	}

	// Puts the weapon set and attack tables in place of the globals, keeping the old pointers for
	// the destructor. Worlds may overlap if the later one is destroyed first, as scoping ensures:
	// it then hands back the earlier world's tables, though g_Armoury is null from that point on.
	AttackWorld()
	{
		g_Armoury = &armoury;
		shots() = Shots();
		draws() = Draws();
		for (fireslot &s : g_Fireslots) {
			s = fireslot{};
			s.endlvframe = -1;
		}
		g_MissionConfig.qvmode = 0;
		g_EnemyAccuracyScale = 1;
		g_AttackWalkDurationScale = 1;
		g_Vars.normmplayerisrunning = 0;
		for (s32 s = 0; s < 32; s++) {
			// The group's length of 1 covers the first entry; the zeroed one after it lies past
			// the end.
			sectorcfgs[s] = {cfgOf((s16)(100 + s), 20, 40), attackanimconfig{}};
			groups[s] = {sectorcfgs[s].data(), 1};
		}
		for (s32 t = 0; t < 6; t++) {
			for (s32 r = 0; r < 2; r++) {
				for (s32 s = 0; s < 32; s++) {
					saved[t][r][s] = table(t)[r][s];
					// Each table and race row shares the same 32 groups, so weapon kind, stance
					// and race can't change the animation number and the sector alone decides it.
					table(t)[r][s] = &groups[s];
				}
			}
		}
		// Walks and runs of the fixture (root motion): two-handed 22/29, one gun 24/30, both guns 27/41 and 92/90.
		const s16 walkanims[8] = {22, 29, 24, 30, 27, 41, 92, 90};
		// The position in this list counts: walks sit at even entries and runs at odd ones, and a
		// test recognises the chosen entry by its animation number.
		for (s32 i = 0; i < 8; i++) {
			walk[i] = cfgOf(walkanims[i], 0, 19);
		}
		walk[8] = attackanimconfig{};
		for (s32 i = 0; i < 20; i++) {
			// Entry i plays animation 300 + i, so a roll's entry can be read back: 305 means entry
			// 5.
			roll[i] = cfgOf((s16)(300 + i), 20, 40);
		}
		roll[20] = attackanimconfig{};
		savedwalk = g_WalkAttackAnims;
		savedroll = g_RollAttackAnims;
		g_WalkAttackAnims = walk;
		g_RollAttackAnims = roll;
		chrStageAdvanceClock(4);
	}
	// The global tables still point into this object, so they have to be put back before its
	// members go. The duration scale and the queue are reset because tests change them.
	~AttackWorld()
	{
		for (s32 t = 0; t < 6; t++) {
			for (s32 r = 0; r < 2; r++) {
				for (s32 s = 0; s < 32; s++) {
					table(t)[r][s] = saved[t][r][s];
				}
			}
		}
		g_WalkAttackAnims = savedwalk;
		g_RollAttackAnims = savedroll;
		g_Armoury = nullptr;
		g_AttackWalkDurationScale = 1;
		draws() = Draws();
	}

	// Arming a hand that already holds a gun just redirects the hand to the new one. The former
	// gun stays in the deque, so saved pointers to it remain valid.
	void arm(chrdata *chr, s32 hand, s32 weaponnum)
	{
		gunobjs.emplace_back();
		gunobjs.back().gunsettings = {(u8)weaponnum, 0, 0, 0};
		gunprops.emplace_back();
		gunprops.back().type = PROPTYPE_WEAPON;
		gunprops.back().weapon = &gunobjs.back();
		chr->weapons_held[hand] = &gunprops.back();
	}
	/* A guard at (x, z) facing +z, and a target guard at dz ahead of it. */
	chrdata *guard(s32 chrnum, f32 x, f32 z, f32 dz = 600)
	{
		const coord at = {{{x, 0, z}}};
		s32 padnum = 5;
		// Looks for a pad at exactly the wanted position. The exact comparison works for
		// guardAtPad, which passes a pad's own coordinates through. Without a match the guard is
		// created at pad 5 and then moved.
		for (s32 p = 0; p < 7; p++) {
			const coord pp = w.padPos(p);
			if (pp.x == at.x && pp.z == at.z) {
				padnum = p;
			}
		}
		chrdata *g = w.create(chrnum, padnum);
		EXPECT_NE(g, nullptr);
		g->prop->pos.x = x;
		g->prop->pos.z = z;
		chrSetRotY(g, 0);
		// Geometry is published after the position is set; the same order holds for the target
		// below.
		ChrTickWorld::publishGeometry(g);
		if (!target) {
			target = w.create(30, 5);
		}
		target->prop->pos = g->prop->pos;
		target->prop->pos.z += dz;
		ChrTickWorld::publishGeometry(target);
		// Targets are stored as an index into the prop array, hence the pointer difference.
		g->target = (s16)(target->prop - g_Vars.props);
		g->lastwalk60 = 0;
		return g;
	}
	/* A guard left where it was created at a pad (it walks from there), its target dz ahead. */
	chrdata *guardAtPad(s32 chrnum, s32 padnum, f32 dz)
	{
		const coord pos = w.padPos(padnum);
		chrdata *g = guard(chrnum, pos.x, pos.z, dz);
		return g;
	}
	// Meaningful while a standing or kneeling attack from this world's tables plays, that is for
	// animations 100 to 131.
	static s32 sectorOf(chrdata *g) { return modelGetAnimNum(g->model) - 100; }
	void frames(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			w.frame();
		}
	}
};

} // namespace

extern "C" {

u32 __real_rngRandom(void);
// A queued value is returned without touching the real generator, whose sequence therefore does
// not advance for it.
u32 __wrap_rngRandom(void)
{
	draws().count++;
	if (!draws().queued.empty()) {
		const u32 v = draws().queued.front();
		draws().queued.pop_front();
		return v;
	}
	return __real_rngRandom();
}

// While a world is alive its own weapons take precedence. Numbers it does not define go to the
// loader's pool, and a number out of range gives null.
weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	if (g_Armoury && weaponId >= 0 && weaponId < WEAPON_NUM_RUNTIME && g_Armoury->byNum[weaponId]) {
		return g_Armoury->byNum[weaponId];
	}
	return weaponId >= 0 && weaponId < WEAPON_NUM_RUNTIME ? loaderPoolGetWeapon(weaponId) : nullptr;
}

fireslot g_Fireslots[BGUN_MAX_FIRESLOTS];
// Each allocation gets slot 0, which the world's constructor has cleared.
s32 bgunAllocateFireslot(void)
{
	return 0;
}
void beamCreate(struct beam *beam, s32 weaponnum, coord *from, coord *to)
{
	(void)beam, (void)weaponnum, (void)from, (void)to;
}
// No projectile object is made, so a rocket shot ends here. It is still counted, because the count
// hangs on the hand's gunfire and not on the projectile.
weaponobj *weaponCreateProjectileFromGset(s32 modelnum, gset *gset, chrdata *chr)
{
	(void)modelnum, (void)gset, (void)chr;
	return nullptr;
}
void bgun0f09ebcc(defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin, prop *owner,
	coord *beampos)
{
	(void)obj, (void)pos, (void)rooms, (void)mtx, (void)velocity, (void)spin, (void)owner, (void)beampos;
}
projectile *objGetProjectile(defaultobj *obj)
{
	(void)obj;
	return nullptr;
}

void __real_chrSetFiring(chrdata *chr, s32 hand, s32 firing);
// Switching off is not counted, and the call is passed on in either case, so the hand's state
// follows the game's own code.
void __wrap_chrSetFiring(chrdata *chr, s32 hand, s32 firing)
{
	if (firing) {
		shots().byHand[{chr, hand}]++;
	}
	__real_chrSetFiring(chr, hand, firing);
}

} // extern "C"

// [SECTION] configurations by sector

TEST(ChrAttackSector, TheRelativeAngleRoundsToItsSectorAndAFullTurnIsSectorZero)
{
	// A sector is 65536 / 32 = 2048 wide and angles round to the nearest. 1000 / 2048 is 0.49 and
	// gives 0. 65536 - 1024 is exactly 31.5 sectors, rounds up to 32 and wraps to 0, while 65536 -
	// 1100 is 31.46 and stays at 31.
	const struct {
		const char *what;
		s32 entity; /* an absolute direction in 65536ths; the guard faces 0 */
		s32 sector;
	} cases[] = {
		{"straight ahead", 0, 0},
		{"just under half a sector", 1000, 0},
		{"one sector", 2048, 1},
		{"half a turn", 32768, 16},
		{"2 pi - pi / 32 rounds to 32: sector 0", 65536 - 1024, 0},
		{"a little less stays in sector 31", 65536 - 1100, 31},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_AR34);
		// The guard faces 0, so the absolute direction given with 0x10 equals the relative angle.
		ASSERT_EQ(chrTryAttackStand(g, 0x10, c.entity), 1);
		EXPECT_EQ(g->actiontype, ACT_ATTACK);
		EXPECT_EQ(AttackWorld::sectorOf(g), c.sector);
	}
}

TEST(ChrAttackSector, AMissingOrEmptyGroupAndAVanishedGunFallBackToStanding)
{
	for (s32 mode = 0; mode < 2; mode++) {
		SCOPED_TRACE(mode == 0 ? "missing group" : "empty group");
		AttackWorld aw;
		attackanimconfig empty[1] = {attackanimconfig{}};
		attackanimgroup emptygroup = {empty, 0};
		// Sector 0 of the human standing heavy table is the entry a rifle aimed straight ahead
		// uses. The world's destructor puts the saved pointer back.
		g_StandHeavyAttackAnims[RACE_HUMAN][0] = mode == 0 ? nullptr : &emptygroup;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_AR34);
		// The try still reports success, although the guard ends up standing and not attacking; a
		// caller can't take a 1 as proof of a running attack.
		EXPECT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
		EXPECT_EQ(g->actiontype, ACT_STAND);
		aw.frames(30);
		EXPECT_EQ(shots().of(g), 0);
	}
}

// [SECTION] hands and shots

TEST(ChrAttackHands, TwoUsableGunsFireTogetherTwoTimesInThreeByTheDrawAfterTheFlip)
{
	// In these cases an even first draw starts with the right hand and an odd one with the left. A
	// second draw divisible by 3 keeps to that one hand, and 1 or 2 brings in both.
	const struct {
		u32 flip, dual;
		s8 right, left;
		s8 flip_after;
	} cases[] = {
		{0, 0, 1, 0, 0}, {1, 0, 0, 1, 1}, {0, 1, 1, 1, 0}, {1, 2, 1, 1, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "flip draw " << c.flip << ", dual draw " << c.dual);
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_RADUVU2);
		aw.arm(g, 1, WEAPON_RADUVU2);
		draws().queued = {c.flip, c.dual};
		ASSERT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
		EXPECT_TRUE(draws().queued.empty());
		EXPECT_EQ(g->act_attack.firegun[0], c.right);
		EXPECT_EQ(g->act_attack.firegun[1], c.left);
		EXPECT_EQ(g->act_attack.flip, c.flip_after);
	}
	// Over many starts the share of dual fire is two thirds of the draws.
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000);
	aw.arm(g, 0, WEAPON_RADUVU2);
	aw.arm(g, 1, WEAPON_RADUVU2);
	s32 dual = 0;
	// Of the numbers 0 to 299, 100 are divisible by 3 and give one-handed fire, which leaves 200
	// dual starts. Assigning the queue anew each time drops anything the previous start left in
	// it.
	for (s32 i = 0; i < 300; i++) {
		draws().queued = {(u32)i, (u32)i};
		chrTryAttackStand(g, 0x200, 0);
		dual += g->act_attack.firegun[0] && g->act_attack.firegun[1];
	}
	EXPECT_EQ(dual, 200);
}

TEST(ChrAttackHands, MaxShotsByTheSingleShotHandsTheOneBurstFlagAndTheBurstDraws)
{
	const struct {
		const char *what;
		// A 0 leaves that hand without a gun.
		s32 right, left;
		u32 flags;
		std::vector<u32> queue; /* after the hand draws: member, next gun, shots */
		s32 maxshots;
	} cases[] = {
		{"one rocket launcher", WEAPON_ROCKETLAUNCHER, 0, 0x200, {0, 0}, 1},
		{"a shotgun is single-shot outside multiplayer", WEAPON_SHOTGUN, 0, 0x200, {0, 0}, 1},
		{"one burst asked for", WEAPON_AR34, 0, 0x280, {0, 0}, 1},
		{"2 plus the draw", WEAPON_AR34, 0, 0x200, {0, 0, 3}, 5},
		{"both hands add a second draw", WEAPON_RADUVU2, WEAPON_RADUVU2, 0x200, {0, 1, 0, 0, 1, 2}, 7},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		if (c.right) {
			aw.arm(g, 0, c.right);
		}
		if (c.left) {
			aw.arm(g, 1, c.left);
		}
		// Queued after the guard is created and armed, so that the start of the attack is the
		// first to draw from it. For the two pistols the last two draws, 1 and 2, give (2 + 1) +
		// (2 + 2) = 7 shots.
		draws().queued.assign(c.queue.begin(), c.queue.end());
		ASSERT_EQ(chrTryAttackStand(g, c.flags, 0), 1);
		EXPECT_EQ(g->act_attack.maxshots, c.maxshots);
		EXPECT_TRUE(draws().queued.empty()) << "every queued draw taken";
	}
}

TEST(ChrAttackShots, OneRocketLauncherGivesOneShotThenTheAttackEnds)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000, 1500);
	aw.arm(g, 0, WEAPON_ROCKETLAUNCHER);
	ASSERT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
	EXPECT_EQ(g->act_attack.maxshots, 1);
	// The 600 is an upper limit in frames, not a duration. The action is checked afterwards to
	// tell an attack that ended from a wait that ran out.
	aw.w.runUntil(600, [&] { return g->actiontype != ACT_ATTACK; });
	EXPECT_EQ(g->actiontype, ACT_STAND) << "the attack ended";
	EXPECT_EQ(shots().of(g), 1);
}

TEST(ChrAttackShots, SingleShotsLoopTheShotPartUntilMaxShotsAutomaticsFireThroughTheWindow)
{
	{
		SCOPED_TRACE("a pistol: one shot per cycle");
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_RADUVU2);
		draws().queued = {0, 0, 2}; /* member, next gun, 2 + 2 shots */
		ASSERT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
		ASSERT_EQ(g->act_attack.maxshots, 4);
		aw.w.runUntil(2000, [&] { return g->actiontype != ACT_ATTACK; });
		EXPECT_EQ(g->actiontype, ACT_STAND);
		EXPECT_EQ(shots().of(g), 4);
	}
	{
		SCOPED_TRACE("a rifle: one burst over the fire window at its rate");
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_AR34);
		ASSERT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
		// The flags did not ask for one burst; the start sets this by itself for the automatic
		// rifle.
		EXPECT_EQ(g->act_attack.dooneburst, 1);
		aw.w.runUntil(2000, [&] { return g->actiontype != ACT_ATTACK; });
		EXPECT_EQ(g->actiontype, ACT_STAND);
		// The window's 20 animation frames take 40 ticks at half speed, which is about 10 shots at
		// one every 4 ticks. The bound is kept loose and just excludes a few single shots.
		EXPECT_GT(shots().of(g), 3) << "frames 20-40 at half speed, one shot every 4 ticks";
		EXPECT_EQ(shots().of(g, 1), 0);
	}
}

TEST(ChrAttackAim, AnAimOnlyAttackNeverFiresHoldsItsAimAndReaimsFromTheSameStance)
{
	for (s32 kneel = 0; kneel < 2; kneel++) {
		SCOPED_TRACE(kneel ? "kneeling" : "standing");
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_AR34);
		ASSERT_EQ(kneel ? chrTryAttackKneel(g, 0x220, 0) : chrTryAttackStand(g, 0x220, 0), 1);
		EXPECT_FLOAT_EQ(modelGetAnimEndFrame(g->model), 20) << "ends before the fire window";
		aw.frames(200);
		// Reaching the end frame does not finish an aim-only attack; the guard stays in the action
		// with its aim held.
		EXPECT_EQ(g->actiontype, ACT_ATTACK);
		EXPECT_TRUE(g->act_attack.flags & 0x40) << "holding the aim";
		EXPECT_EQ(shots().of(g), 0);

		// The target steps far out of the side limits (1.2): the attack restarts from the same stance.
		aw.target->prop->pos.x = g->prop->pos.x - 1000;
		// The target is now 1000 to the side and 100 behind, about 96 degrees or 1.67 radians off
		// the facing direction, well beyond the limit of 1.2.
		aw.target->prop->pos.z = g->prop->pos.z - 100;
		// reaim goes to 2 when the restart is under way and returns to 0 when it is over, so the
		// test waits for both in turn.
		aw.w.runUntil(5, [&] { return g->act_attack.reaim == 2; });
		EXPECT_EQ(g->act_attack.reaim, 2);
		aw.w.runUntil(400, [&] { return g->act_attack.reaim == 0; });
		EXPECT_EQ(g->act_attack.reaim, 0);
		EXPECT_EQ(g->actiontype, ACT_ATTACK);
		EXPECT_EQ(g->act_attack.standing, kneel ? 0 : 1);
		EXPECT_EQ(g->act_attack.flags & 0x60, 0x20u) << "aim-only again, the hold to be reached anew";
		aw.frames(200);
		EXPECT_EQ(shots().of(g), 0);
	}
}

TEST(ChrAttackAim, ModifyingNeedsAnAimOnlyAttackAndTakesTheNewEntity)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000);
	aw.arm(g, 0, WEAPON_AR34);
	EXPECT_EQ(chrTryModifyAttack(g, 0x10, 0), 0) << "not attacking";
	ASSERT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
	EXPECT_EQ(chrTryModifyAttack(g, 0x10, 0), 0) << "a firing attack";
	ASSERT_EQ(chrTryAttackStand(g, 0x220, 0), 1);
	// The stored flags and entity are replaced as a whole. 0x210 lacks 0x20, so the attack may
	// fire from now on, and 16384 is a quarter turn.
	EXPECT_EQ(chrTryModifyAttack(g, 0x210, 16384), 1);
	u32 flags;
	s32 entity;
	chrAttackGetEntity(g, &flags, &entity);
	EXPECT_EQ(flags, 0x210u);
	EXPECT_EQ(entity, 16384);
	EXPECT_FLOAT_EQ(modelGetAnimEndFrame(g->model), 60 - 1) << "no longer aim-only: the end is the last frame";
}

TEST(ChrAttackEnd, TheEndFrameStopsBeforeTheFireWindowAtTheShotWindowOrTheConfigurationsEnd)
{
	const struct {
		const char *what;
		u32 flags;
		s8 dorecoil;
		// In this order: the configuration's end, the start of the fire window and the start of
		// the shot window, with -1 for none. An aim-only attack ends at the earlier of the two
		// windows, so 20 and 15 give 15. A firing one prefers the shot window; without it, recoil
		// falls back to the fire window and automatic fire to the configuration's end.
		f32 unk14, unk18, unk20;
		f32 end;
	} cases[] = {
		{"aim only: the earlier window", 0x20, 0, 50, 20, 15, 15},
		{"aim only without a shot window", 0x20, 0, 50, 20, -1, 20},
		{"recoil: the shot window", 0, 1, 50, 20, 25, 25},
		{"recoil without one: the fire window", 0, 1, 50, 20, -1, 20},
		{"automatic: the shot window", 0, 0, 50, 20, 25, 25},
		{"automatic: the configuration's end", 0, 0, 50, 20, -1, 50},
		{"automatic: the last frame", 0, 0, -1, 20, -1, 59},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_AR34);
		ASSERT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
		// The attack is started normally first, so the model has its 60-frame animation; then its
		// configuration, flags and recoil mark are overwritten and the end frame is worked out
		// again.
		attackanimconfig cfg = cfgOf(2, c.unk18, 40, c.unk20, -1);
		cfg.unk14 = c.unk14;
		g->act_attack.animcfg = &cfg;
		g->act_attack.flags = c.flags;
		g->act_attack.dorecoil = c.dorecoil;
		func0f031254(g);
		EXPECT_FLOAT_EQ(modelGetAnimEndFrame(g->model), c.end);
		// cfg goes out of scope before the world does, so the guard is pointed back at a
		// configuration that outlives it.
		g->act_attack.animcfg = &aw.sectorcfgs[0][0];
	}
}

// [SECTION] the measured burst

TEST(ChrAttackAmount, TheBurstFiresItsShareOfTheClipAndLowerAtOrAboveUpperFiresOnce)
{
	// With lower below upper the draw picks a percentage in the range: 50 gives 6 of the pistol's
	// 12 rounds and 75 gives 9. With lower at or above upper no percentage is needed and one shot
	// is fired.
	const struct {
		const char *what;
		s32 lower, upper;
		std::vector<u32> queue;
		s32 shots;
	} cases[] = {
		{"lower equals upper", 50, 50, {}, 1},
		{"lower above upper", 80, 20, {}, 1},
		{"half of a 12-round clip", 0, 100, {50}, 6},
		{"upper capped at 100", 0, 250, {75}, 9},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000);
		aw.arm(g, 0, WEAPON_RADUVU2);
		draws().queued.assign(c.queue.begin(), c.queue.end());
		ASSERT_EQ(chrTryAttackAmount(g, 0x200, 0, c.lower, c.upper), 1);
		EXPECT_EQ(g->actiontype, ACT_ATTACKAMOUNT);
		EXPECT_EQ(g->act_attack.maxshots, c.shots);
		aw.frames(300);
		EXPECT_EQ(shots().of(g), c.shots);
		EXPECT_EQ(shots().of(g, 1), 0);
		s32 n, max;
		chrAttackGetShots(g, &n, &max);
		EXPECT_GE(n, max);
	}
}

// [SECTION] walking and rolling

TEST(ChrAttackWalk, RefusedNearerThan1000OrTooSoonAndEndedWithin300OnBothAxes)
{
	// The limits differ in kind: a distance of exactly 1000 is enough, but the waiting time must
	// be exceeded, so 120 ticks still refuse a walk and 121 allow it. Runs use 180 in the same
	// way.
	const struct {
		const char *what;
		f32 dz;
		s32 lastwalk60; /* relative to now */
		bool run;
		s32 started;
	} cases[] = {
		{"999 away", 999, -1000, false, 0},
		{"1000 away", 1000, -1000, false, 1},
		{"walked 120 ticks ago", 1500, -120, false, 0},
		{"walked 121 ticks ago", 1500, -121, false, 1},
		{"running needs 180", 1500, -180, true, 0},
		{"running after 181", 1500, -181, true, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		AttackWorld aw;
		chrdata *g = aw.guardAtPad(1, 1, c.dz);
		aw.arm(g, 0, WEAPON_AR34);
		// Overrides the 0 that guard() stored, so that the wait is measured from the current
		// clock.
		g->lastwalk60 = g_Vars.lvframe60 + c.lastwalk60;
		EXPECT_EQ(c.run ? chrTryAttackRun(g) : chrTryAttackWalk(g), c.started);
		EXPECT_EQ(g->actiontype == ACT_ATTACKWALK, c.started == 1);
		if (c.started) {
			EXPECT_EQ(modelGetAnimNum(g->model), c.run ? 29 : 22) << "two-handed: entries 0/1";
		}
	}

	AttackWorld aw;
	chrdata *g = aw.guardAtPad(1, 1, 1200);
	aw.arm(g, 0, WEAPON_AR34);
	g->lastwalk60 = g_Vars.lvframe60 - 1000;
	ASSERT_EQ(chrTryAttackWalk(g), 1);
	aw.frames(5);
	EXPECT_EQ(g->actiontype, ACT_ATTACKWALK);
	// The offsets are taken from the guard's present position and followed by a single frame,
	// since it keeps walking and the distances would drift.
	aw.target->prop->pos.x = g->prop->pos.x + 299;
	aw.target->prop->pos.z = g->prop->pos.z + 301;
	aw.frames(1);
	EXPECT_EQ(g->actiontype, ACT_ATTACKWALK) << "301 on one axis";
	aw.target->prop->pos.z = g->prop->pos.z + 299;
	// Cleared first, so a value other than 0 afterwards must have been written as the walk ended.
	g->lastseetarget60 = 0;
	aw.frames(1);
	EXPECT_EQ(g->actiontype, ACT_STAND) << "within 300 on both axes";
	EXPECT_NE(g->lastseetarget60, 0) << "the time it last saw the target";
}

TEST(ChrAttackWalk, HandsStayOffUntilFacedAndPastThirtyTicksThenSingleShotsKeepTheirSpacing)
{
	AttackWorld aw;
	chrdata *g = aw.guardAtPad(1, 1, 3000);
	aw.arm(g, 0, WEAPON_RADUVU2);
	g_AttackWalkDurationScale = 0; /* 120 ticks exactly */
	g->lastwalk60 = g_Vars.lvframe60 - 1000;
	ASSERT_EQ(chrTryAttackWalk(g), 1);
	EXPECT_EQ(g->act_attackwalk.frame60max, 120);
	EXPECT_EQ(modelGetAnimNum(g->model), 24) << "one gun: entry 2";
	s32 firstshot = -1;
	for (s32 i = 0; i < 200 && g->actiontype == ACT_ATTACKWALK; i++) {
		aw.w.frame();
		if (firstshot < 0 && shots().of(g) > 0) {
			// Takes the walk's own tick counter at the first frame that shows a shot, which is
			// what the 30-tick rule is measured by.
			firstshot = g->act_attackwalk.frame60count;
		}
	}
	EXPECT_GT(firstshot, 30);
	EXPECT_EQ(g->actiontype, ACT_STAND) << "the walk's length ran out";
	/* One single shot every 40 ticks from the first (spacing of a lone single-shot hand) over about 90 ticks. */
	EXPECT_GE(shots().of(g), 2);
	// A first shot at tick 31 would be followed by shots at 71 and 111, three within the 120
	// ticks; one at 45 leaves room for 85 but not for 125, so two.
	EXPECT_LE(shots().of(g), 3);
}

TEST(ChrAttackRoll, RollsNeedRoomOnASideAndNotTooNearATarget)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000, 150);
	aw.arm(g, 0, WEAPON_AR34);
	EXPECT_EQ(chrTryAttackRoll(g), 0) << "nearer than 200";
	aw.target->prop->pos.z = g->prop->pos.z + 800;
	EXPECT_EQ(chrCanRollInDirection(g, 0, 200), 1);
	EXPECT_EQ(chrCanRollInDirection(g, 1, 200), 1);
	ASSERT_EQ(chrTryAttackRoll(g), 1);
	EXPECT_EQ(g->actiontype, ACT_ATTACKROLL);
	u32 flags;
	s32 entity;
	chrAttackGetEntity(g, &flags, &entity);
	// A roll takes no flags or entity from its caller, so these are the values it stores itself:
	// the guard's target.
	EXPECT_EQ(flags, 0x200u);
	EXPECT_EQ(entity, 0);

	// Against the arena's west wall the roll to that side is blocked.
	AttackWorld aw2;
	chrdata *h = aw2.guard(1, 80, 1000, 800);
	aw2.arm(h, 0, WEAPON_AR34);
	// Exactly one side has to be free at x = 80, where a roll of 200 does not fit beside the wall.
	// Comparing the two answers avoids fixing which side number faces west.
	EXPECT_NE(chrCanRollInDirection(h, 0, 200), chrCanRollInDirection(h, 1, 200));
}

TEST(ChrAttackTries, RacesReadinessAndGunsDecideEachTry)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000);
	EXPECT_EQ(chrTryAttackStand(g, 0x200, 0), 0) << "no gun";
	EXPECT_EQ(chrTryAttackKneel(g, 0x200, 0), 0);
	EXPECT_EQ(chrTryAttackLie(g, 0x200, 0), 0);
	EXPECT_EQ(chrTryAttackAmount(g, 0x200, 0, 0, 100), 0);
	aw.arm(g, 0, WEAPON_GRENADE);
	EXPECT_EQ(chrTryAttackStand(g, 0x200, 0), 0) << "a grenade is no gun of a guard";
	// From here on the guard holds a usable gun, so the refusals that follow come from its race or
	// its state.
	aw.arm(g, 0, WEAPON_AR34);
	for (s32 race : {RACE_DRZUDEDO, RACE_EYESPY}) {
		g->race = race;
		EXPECT_EQ(chrTryAttackStand(g, 0x200, 0), 0);
		EXPECT_EQ(chrTryAttackKneel(g, 0x200, 0), 0);
		EXPECT_EQ(chrTryAttackWalk(g), 0);
	}
	g->race = RACE_ZOZEVO;
	EXPECT_EQ(chrTryAttackRoll(g), 0) << "only humans roll";
	EXPECT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
	g->race = RACE_HUMAN;
	g->actiontype = ACT_DEAD;
	EXPECT_EQ(chrTryAttackStand(g, 0x200, 0), 0) << "not ready for orders";
}

TEST(ChrAttackStart, AStartWhileTheModelMergesWaitsForItAndHurtTargetIsCleared)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000);
	aw.arm(g, 0, WEAPON_AR34);
	// Sets up a merge that is 8 of 16 ticks along by writing the animation fields directly, so
	// that the attack begins in the middle of it.
	modelSetAnimation(g->model, 7, 0, 0, 0.5f, 16);
	g->model->anim->animnum2 = 6; /* half-way through a merge from animation 6 */
	g->model->anim->timemerge = 16;
	g->model->anim->elapsemerge = 8;
	g->model->anim->fracmerge = 0.5f;
	ASSERT_TRUE(modelIsAnimMerging(g->model));
	g->chrflags |= 0x80000000u;
	ASSERT_EQ(chrTryAttackStand(g, 0x200, 0), 1);
	// The attack is accepted at once but its animation is held back; this flag marks the animation
	// as still to be chosen, and the model stays on 7 until the merge is over.
	EXPECT_TRUE(g->hidden & CHRH_NEEDANIM);
	EXPECT_EQ(g->chrflags & 0x80000000u, 0u);
	EXPECT_EQ(modelGetAnimNum(g->model), 7);
	aw.frames(1);
	EXPECT_TRUE(g->hidden & CHRH_NEEDANIM) << "still merging";
	EXPECT_EQ(modelGetAnimNum(g->model), 7);
	// A result below the limit means that the condition was met and not that the frames ran out.
	EXPECT_LT(aw.w.runUntil(60, [&] { return !(g->hidden & CHRH_NEEDANIM); }), 60);
	EXPECT_EQ(AttackWorld::sectorOf(g), 0) << "started once the merge was over";
}

TEST(ChrAttackLie, TheGetDownPlaysToItsEndThenTheOnGroundConfigurationFires)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000);
	aw.arm(g, 0, WEAPON_SNIPERRIFLE);
	ASSERT_EQ(chrTryAttackLie(g, 0x200, 0), 1);
	EXPECT_EQ(modelGetAnimNum(g->model), ANIM_SNIPING_GETDOWN);
	aw.frames(20);
	EXPECT_EQ(shots().of(g), 0) << "nothing while getting down";
	// The lying attack has two stages: the end of the get-down animation switches to the on-ground
	// one, and firing belongs to the second.
	aw.w.runUntil(2000, [&] { return modelGetAnimNum(g->model) == ANIM_SNIPING_ONGROUND; });
	EXPECT_EQ(modelGetAnimNum(g->model), ANIM_SNIPING_ONGROUND);
	aw.frames(5);
	EXPECT_GT(shots().of(g), 0);
}

// [SECTION] the AI commands

extern "C" {
// These take no arguments: they read the command at aioffset in g_Vars.ailist and act on
// g_Vars.chrdata, and report through the changed offset.
s32 aiTryAttackKneel(void);
s32 aiTryAttackStand(void);
s32 aiTryAttackWalk(void);
s32 aiTryModifyAttack(void);
s32 aiTryAttackLie(void);
}

TEST(ChrAttackCommands, TheAttackCommandsBranchToTheirLabelWhenTheAttackStartsAndRunOnWhenRefused)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000);
	aw.arm(g, 0, WEAPON_AR34);
	prop *gun = g->weapons_held[0];
	// Each command with the target (0x200) and label 9, which stands at the list's end.
	std::vector<u8> list = {0x00, 0x16, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00, 0x02, 0x09, 0x00, 0x04};
	const struct {
		const char *what;
		u16 cmd;
		u32 flags;
		bool armed;
		bool branch;
		s32 action;
		u32 length;
	} cases[] = {
		{"kneel", 0x0016, 0x200, true, true, ACT_ATTACK, 7},
		{"stand", 0x0015, 0x200, true, true, ACT_ATTACK, 7},
		{"lie", 0x01ba, 0x200, true, true, ACT_ATTACK, 7},
		{"modify an aim-only attack", 0x0017, 0x220, true, true, ACT_ATTACK, 7},
		{"kneel without a gun", 0x0016, 0x200, false, false, ACT_STAND, 7},
		{"walk at 600: too near", 0x0012, 0, true, false, ACT_STAND, 3},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// One guard serves each case in turn, so it is stopped first and no attack from the
		// previous case carries over.
		chrStop(g);
		// Modifying is refused unless an aim-only attack is running, so that case starts one
		// beforehand.
		if (c.cmd == 0x0017) {
			chrTryAttackStand(g, 0x220, 0);
		}
		g->weapons_held[0] = c.armed ? gun : nullptr;
		std::vector<u8> l = list;
		// The command number and the flags are stored high byte first, so 0x01ba becomes 0x01
		// followed by 0xba.
		l[0] = (u8)(c.cmd >> 8);
		l[1] = (u8)c.cmd;
		l[3] = (u8)c.flags;
		l[2] = (u8)(c.flags >> 8);
		if (c.length == 3) {
			// The 3-byte walk command has no flags or entity; its label follows the command number
			// directly and takes the place of the flags' high byte.
			l[2] = 0x09;
		}
		g_Vars.chrdata = g;
		g_Vars.hovercar = nullptr;
		g_Vars.ailist = l.data();
		g_Vars.aioffset = 0;
		switch (c.cmd) {
		case 0x0015: aiTryAttackStand(); break;
		case 0x0016: aiTryAttackKneel(); break;
		case 0x0017: aiTryModifyAttack(); break;
		case 0x01ba: aiTryAttackLie(); break;
		default: aiTryAttackWalk(); break;
		}
		const s32 offset = g_Vars.aioffset;
		if (c.branch) {
			// The expected offset is looked up in the same list, so this has to run before ailist
			// is cleared below.
			EXPECT_EQ(offset, chraiGoToLabelInRun(0, 9)) << "at label 9";
			EXPECT_NE(offset, (s32)c.length);
		} else {
			EXPECT_EQ(offset, (s32)c.length) << "past the command";
		}
		if (c.action == ACT_ATTACK) {
			EXPECT_EQ(g->actiontype, ACT_ATTACK);
		} else {
			EXPECT_NE(g->actiontype, ACT_ATTACK);
			EXPECT_NE(g->actiontype, ACT_ATTACKWALK);
		}
		// The list is local to this pass of the loop, so the global must not keep pointing at it.
		g_Vars.ailist = nullptr;
		g_Vars.chrdata = nullptr;
	}
}

// [SECTION] the smoke run's shot lines

namespace {
bool s_SmokeActive = false;
std::vector<std::string> s_ShotLines;
} // namespace

extern "C" {
s32 smokeHarnessIsActive(void)
{
	return s_SmokeActive ? 1 : 0;
}
void __real_sysLogPrintf(s32 level, const char *fmt, ...);
// Matches on the format string and stores the finished text. Nothing is passed on to the real
// logger, so other messages of this program are dropped here.
void __wrap_sysLogPrintf(s32 level, const char *fmt, ...)
{
	if (strstr(fmt, "CHR.TRACE: smoke shot")) {
		char line[256];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(line, sizeof(line), fmt, ap);
		va_end(ap);
		s_ShotLines.push_back(line);
	}
	(void)level;
}
}

TEST(ChrAttackTrace, EachGuardShotAtAPlayerLogsItsHandWeaponConeAndHitWhileTheSmokeHarnessRuns)
{
	AttackWorld aw;
	chrdata *g = aw.guard(1, 2000, 1000, 250);
	aw.arm(g, 0, WEAPON_RADUVU2);
	// The target guard becomes the body of player 0.
	player p = {};
	p.prop = aw.target->prop;
	p.vv_eyeheight = 160;
	aw.target->prop->type = PROPTYPE_PLAYER;
	ChrTickWorld::publishGeometry(aw.target); /* a player's shape, which guards' rays pass */
	// p lives on this test's stack, so the slot is emptied again before the test returns.
	g_Vars.players[0] = &p;
	const s32 savedvisible = g_Vars.varekvisible;
	g_Vars.varekvisible = 1; /* the player can be seen */
	g->target = -1;
	g->p1p2 = 0;
	g->shotvareksum = 0;
	g->accuracyrating = 0;
	sysLogSetVerbose(1);
	// No smoke run: no lines; then a guard that never hits (rating -100) and one whose every shot in the cone hits
	// (hidden 0x8000 adds 1.1 a shot); a player on the guard's own side is no target of the accuracy model at all.
	const struct {
		bool smoke;
		bool enemy;
		s8 rating;
		u32 hidden;
		const char *hit;
	} runs[] = {{false, true, 0, 0, nullptr}, {true, true, -100, 0, "incone=1 hit=0"},
		{true, true, 0, 0x8000, "incone=1 hit=1"}, {true, false, 0, 0x8000, "incone=0 hit=0"}};
	for (const auto &r : runs) {
		SCOPED_TRACE(r.hit ? r.hit : "no smoke run");
		s_ShotLines.clear();
		s_SmokeActive = r.smoke;
		chrTickCalls().hostile = r.enemy; /* the fixture's team answer */
		g->accuracyrating = r.rating;
		// Replaces just the 0x8000 bit and keeps the guard's other hidden flags.
		g->hidden = (g->hidden & ~0x8000u) | r.hidden;
		// The sum builds up from shot to shot, so it is reset to give each run the same start.
		g->shotvareksum = 0;
		// 2 + 3 gives five shots, and with the harness on there must be five lines, each compared
		// as a whole.
		draws().queued = {0, 0, 3}; /* member, next gun, 2 + 3 shots */
		ASSERT_EQ(chrTryAttackKneel(g, 0x200, 0), 1);
		ASSERT_EQ(g->act_attack.maxshots, 5);
		aw.w.runUntil(2000, [&] { return g->actiontype != ACT_ATTACK; });
		ASSERT_EQ(s_ShotLines.size(), r.smoke ? 5u : 0u) << "a line per shot, only in a smoke run";
		for (const std::string &line : s_ShotLines) {
			EXPECT_EQ(line, std::string("CHR.TRACE: smoke shot chr=1 hand=0 weapon=2 ") + r.hit);
		}
	}
	s_SmokeActive = false;
	chrTickCalls().hostile = false;
	g->hidden &= ~0x8000u;
	g_Vars.players[0] = nullptr;
	g_Vars.varekvisible = savedvisible;
	aw.target->prop->type = PROPTYPE_CHR;
}

TEST(ChrAttackRoll, AOneGunRollGoesOnToItsFollowUpAndATwoHandedRollOnEntry3HandsOverToEntry1)
{
	{
		SCOPED_TRACE("a pistol: entry 5, then its follow-up 9");
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000, 800);
		aw.arm(g, 0, WEAPON_RADUVU2);
		// Side 0 equals the flip, which selects entries 1 and 3; entry bit 0 takes 1, and the
		// one-handed offset of 4 makes it 5, seen as animation 305.
		draws().queued = {0, 0, 1, 0}; /* side 0, entry bit 0, 2 + 1 shots, next gun */
		ASSERT_EQ(chrTryAttackRoll(g), 1);
		EXPECT_EQ(g->act_attack.onehanded, 1);
		EXPECT_EQ(modelGetAnimNum(g->model), 305) << "the side equals the flip: entries 1/3, plus 4 one-handed";
		EXPECT_EQ(g->act_attack.maxshots, 3);
		// Stops on a change of animation or of action, so the check that follows can tell a
		// follow-up from a roll that ended early.
		aw.w.runUntil(600, [&] { return modelGetAnimNum(g->model) != 305 || g->actiontype != ACT_ATTACKROLL; });
		EXPECT_EQ(g->actiontype, ACT_ATTACKROLL);
		EXPECT_EQ(modelGetAnimNum(g->model), 309) << "the follow-up four entries further";
		EXPECT_EQ(g->act_attack.turning, 2);
		aw.w.runUntil(3000, [&] { return g->actiontype != ACT_ATTACKROLL; });
		EXPECT_EQ(g->actiontype, ACT_STAND);
		EXPECT_EQ(shots().of(g), 3);
	}
	{
		SCOPED_TRACE("a rifle: entry 3, handed over to entry 1's firing part");
		AttackWorld aw;
		chrdata *g = aw.guard(1, 2000, 1000, 800);
		aw.arm(g, 0, WEAPON_AR34);
		// Entry bit 1 picks 3 out of entries 1 and 3, and a two-handed gun adds no offset, so
		// animation 303 plays.
		draws().queued = {0, 1}; /* side 0, entry bit 1 */
		ASSERT_EQ(chrTryAttackRoll(g), 1);
		EXPECT_EQ(g->act_attack.onehanded, 0);
		EXPECT_EQ(modelGetAnimNum(g->model), 303);
		aw.w.runUntil(600, [&] { return modelGetAnimNum(g->model) != 303 || g->actiontype != ACT_ATTACKROLL; });
		EXPECT_EQ(g->actiontype, ACT_ATTACKROLL) << "not ended: handed over";
		EXPECT_EQ(modelGetAnimNum(g->model), 301);
		// Entry 1's fire window is 20 to 40, so joining at 40 or later skips the rolling part that
		// comes before it.
		EXPECT_GE(modelGetCurAnimFrame(g->model), 40) << "from entry 1's fire window end";
		aw.w.runUntil(600, [&] { return g->actiontype != ACT_ATTACKROLL; });
		EXPECT_EQ(g->actiontype, ACT_STAND);
	}
}
