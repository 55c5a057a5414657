/*
 * Guards' shots on the headless tick loop's arena: the hit cone and the
 * accuracy sum against a player, the ballistic lob, the line crossing of the
 * muzzle correction, the aim pose, one shot of a hand (its rate and
 * alternating tracers, a rocket held too near a wall, friends shot through,
 * a gun poking through a wall), the fire slot's sound guard, the target
 * ring, the per-frame driver of the hands, and the sight lines (eyes, attack
 * entities, the swarm test's modes).
 *
 * Weapons are the test's own records (the weapon manager's lookup is
 * replaced, and weapon graphs are the test's too); fire slots, tracers,
 * projectile creation and the swarm test's mode are served here, the hands'
 * gunfire and the damage handed on are recorded through --wrap.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "chrtick.h"
#include "game/bgun.h"
#include "game/bgun_mem.h"
#include "game/bgun_shot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "loaderpool.h"
#include "weapon_graph_registry.h"

using namespace qvtest;

/* The per-frame driver of the hands, private to the action code. */
extern "C" void func0f041a74(chrdata *chr);

namespace {

constexpr f32 PI = 3.14159265f;

struct ShotCalls {
	struct Firing {
		chrdata *chr;
		s32 hand;
		s32 firing;
	};
	struct Blow {
		chrdata *victim;
		s32 hitpart;
	};
	std::vector<Firing> firing;
	std::vector<s32> beams; /* weapon number of each tracer */
	std::vector<Blow> blows;
	s32 projectiles = 0;
	s32 nextslot = 0;
	u32 swarmvismode = 0;
};
ShotCalls &calls()
{
	static ShotCalls c;
	return c;
}

/* Weapon records by number; absent numbers fall through to the loader pool. */
struct Armoury {
	weapon *byNum[WEAPON_NUM_RUNTIME] = {};
	std::deque<weapon> weapons;
	std::deque<weaponfunc_any_t> funcs;
	std::map<s32, weapon_graph_held_function_t> graphs; /* primaries laid over by a weapon graph */

	/* A primary of the given kind: 0x101 automatic at 900 rounds a minute (4 ticks), 0x1 single, 0x201 projectile. */
	void add(s32 num, s32 type)
	{
		funcs.emplace_back();
		weaponfunc_any_t &f = funcs.back();
		memset((void *)&f, 0, sizeof(f));
		f.base.type = type;
		f.shoot.damage = 3;
		if (type == 0x101) {
			f.shootauto.maxrpm = 900;
		} else if (type == 0x201) {
			f.shootprojectile.speed = 30;
			f.shootprojectile.timer60 = -1;
		}
		weapons.emplace_back();
		memset((void *)&weapons.back(), 0, sizeof(weapon));
		weapons.back().functions[0] = &f.base;
		byNum[num] = &weapons.back();
	}
	weaponfunc_any_t &primary(s32 num) { return *(weaponfunc_any_t *)byNum[num]->functions[0]; }
	weapon_graph_held_function_t &graph(s32 num)
	{
		weapon_graph_held_function_t &h = graphs[num];
		memset((void *)&h, 0, sizeof(h));
		h.valid = 1;
		return h;
	}
};
Armoury *g_Armoury = nullptr;

/* The arena with the test's weapons, fresh fire slots and recordings, and the difficulty factors at 1. */
struct ShootWorld {
	ChrTickWorld w;
	Armoury armoury;
	std::deque<weaponobj> gunobjs;
	std::deque<prop> gunprops;

	ShootWorld()
	{
		g_Armoury = &armoury;
		calls() = ShotCalls();
		for (fireslot &s : g_Fireslots) {
			s = fireslot{};
			s.endlvframe = -1;
		}
		g_MissionConfig.qvmode = 0;
		g_EnemyAccuracyScale = 1;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.coopplayernum = -1;
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		chrStageAdvanceClock(4);
	}
	~ShootWorld()
	{
		g_Armoury = nullptr;
		g_MissionConfig.qvmode = 0;
		g_EnemyAccuracyScale = 1;
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.currentplayer = nullptr;
	}

	/* A guard standing at (x, z) of the arena floor, facing yaw (0 is +z). */
	chrdata *guard(s32 chrnum, s32 padnum, f32 x, f32 z, f32 yaw)
	{
		chrdata *g = w.create(chrnum, padnum);
		EXPECT_NE(g, nullptr);
		g->prop->pos.x = x;
		g->prop->pos.z = z;
		chrSetRotY(g, yaw);
		g->aimsideback = 0;
		g->aimupback = g->aimuprshoulder = 0;
		g->chrflags &= ~0x40;
		g->hidden &= ~0xcu;
		g->target = -2;
		ChrTickWorld::publishGeometry(g);
		return g;
	}
	void arm(chrdata *chr, s32 hand, s32 weaponnum)
	{
		gunobjs.emplace_back();
		gunobjs.back().gunsettings = {(u8)weaponnum, 0, 0, 0};
		gunprops.emplace_back();
		gunprops.back().type = PROPTYPE_WEAPON;
		gunprops.back().weapon = &gunobjs.back();
		chr->weapons_held[hand] = &gunprops.back();
	}
	/* The last gunfire switch of chr's hand, -1 when none. */
	static s32 lastFiring(chrdata *chr, s32 hand)
	{
		s32 last = -1;
		for (const ShotCalls::Firing &f : calls().firing) {
			if (f.chr == chr && f.hand == hand) {
				last = f.firing;
			}
		}
		return last;
	}
};

/* A player whose body is a guard of the world, as target of the guards (player slot 0). */
struct TargetPlayer {
	std::unique_ptr<player> p = std::make_unique<player>();
	chrdata *body;

	TargetPlayer(ShootWorld &sw, s32 chrnum, s32 padnum)
	{
		body = sw.w.create(chrnum, padnum);
		body->prop->type = PROPTYPE_PLAYER;
		p->prop = body->prop;
		p->vv_eyeheight = 160;
		g_Vars.players[0] = p.get();
	}
	void aimedAtBy(chrdata *shooter) const
	{
		shooter->target = -1;
		shooter->p1p2 = 0;
	}
	void place(chrdata *shooter, f32 dz)
	{
		body->prop->pos = shooter->prop->pos;
		body->prop->pos.z += dz;
	}
};

} // namespace

extern "C" {

weapon *catalogManagerGetWeaponByIndex(s32 weaponId)
{
	if (g_Armoury && weaponId >= 0 && weaponId < WEAPON_NUM_RUNTIME && g_Armoury->byNum[weaponId]) {
		return g_Armoury->byNum[weaponId];
	}
	return weaponId >= 0 && weaponId < WEAPON_NUM_RUNTIME ? loaderPoolGetWeapon(weaponId) : nullptr;
}

const weapon_graph_held_function_t *weaponGraphRuntimeGetHeldFunctionForGameplay(s32 weaponnum, s32 funcindex)
{
	if (!g_Armoury || funcindex != 0) {
		return nullptr;
	}
	auto it = g_Armoury->graphs.find(weaponnum);
	return it == g_Armoury->graphs.end() ? nullptr : &it->second;
}

u32 swarmTestGetVisMode(void)
{
	return calls().swarmvismode;
}

fireslot g_Fireslots[BGUN_MAX_FIRESLOTS];

s32 bgunAllocateFireslot(void)
{
	return calls().nextslot < BGUN_MAX_FIRESLOTS ? calls().nextslot++ : -1;
}

void beamCreate(struct beam *beam, s32 weaponnum, coord *from, coord *to)
{
	(void)beam;
	(void)from;
	(void)to;
	calls().beams.push_back(weaponnum);
}

/* The object pool is always exhausted: the launch is recorded, no projectile flies. */
weaponobj *weaponCreateProjectileFromGset(s32 modelnum, gset *gset, chrdata *chr)
{
	(void)modelnum;
	(void)gset;
	(void)chr;
	calls().projectiles++;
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
void __wrap_chrSetFiring(chrdata *chr, s32 hand, s32 firing)
{
	calls().firing.push_back({chr, hand, firing});
	__real_chrSetFiring(chr, hand, firing);
}

void __real_func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, prop *prop2,
	modelnode *node, model *model, s32 side, coord *arg10);
void __wrap_func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, prop *prop2,
	modelnode *node, model *model, s32 side, coord *arg10)
{
	calls().blows.push_back({chr, hitpart});
	__real_func0f0341dc(chr, damage, vector, gset, aprop, hitpart, prop2, node, model, side, arg10);
}

} // extern "C"

// [SECTION] the hit cone and the accuracy sum

TEST(ChrShootCone, HalfAngleNarrowsByBandOfSquaredDistanceTheBoundsInTheNearerBand)
{
	const struct {
		f32 sqdist;
		f32 want;
	} cases[] = {
		{0, 0.2512874f},
		{40000, 0.2512874f},
		{40001, 0.14957583f},
		{201 * 201, 0.14957583f},
		{160000, 0.14957583f},
		{160001, 0.074787915f},
		{640000, 0.074787915f},
		{640001, 0.037617873f},
		{2560000, 0.037617873f},
		{2560001, 0.018752791f},
		{1e9f, 0.018752791f},
	};
	for (const auto &c : cases) {
		EXPECT_FLOAT_EQ(chrGetAimLimitAngle(c.sqdist), c.want) << c.sqdist;
	}
}

TEST(ChrShootAccuracy, EachShotInTheConeAddsTheTaperedRatedScaledShare)
{
	struct Case {
		const char *what;
		s32 weaponnum;
		s32 type;
		f32 dist;
		s8 rating;
		f32 custom; /* 0: no custom difficulty */
		f32 scale;
		f32 want;
	};
	const Case cases[] = {
		{"a sniper rifle keeps 0.16 to 1200", WEAPON_SNIPERRIFLE, 0x101, 1200, 0, 0, 1, 0.16f},
		{"a sniper rifle tapers beyond 1200", WEAPON_SNIPERRIFLE, 0x101, 2400, 0, 0, 1, 0.08f},
		{"a pistol tapers from 300", WEAPON_RADUVU2, 0x101, 1200, 0, 0, 1, 0.04f},
		{"a scoped pistol from 600", WEAPON_RADUVU2_SCOPE, 0x101, 1200, 0, 0, 1, 0.08f},
		{"inside the taper", WEAPON_RADUVU2, 0x101, 250, 0, 0, 1, 0.16f},
		{"no automatic rate doubles", WEAPON_RADUVU2, 0x1, 250, 0, 0, 1, 0.32f},
		{"a shotgun doubles again", WEAPON_SHOTGUN, 0x1, 250, 0, 0, 1, 0.64f},
		{"rating +10 doubles", WEAPON_RADUVU2, 0x101, 250, 10, 0, 1, 0.32f},
		{"rating -50 halves", WEAPON_RADUVU2, 0x101, 250, -50, 0, 1, 0.08f},
		{"rating -99 keeps a hundredth", WEAPON_RADUVU2, 0x101, 250, -99, 0, 1, 0.0016f},
		{"custom accuracy below 1 scales", WEAPON_RADUVU2, 0x101, 250, 0, 0.5f, 1, 0.08f},
		{"custom accuracy above 1 grows steeply", WEAPON_RADUVU2, 0x101, 250, 0, 5, 1, 0.16f * 9 / 5.001f},
		{"the stage's difficulty scale", WEAPON_RADUVU2, 0x101, 250, 0, 0, 0.5f, 0.08f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		sw.armoury.add(c.weaponnum, c.type);
		chrdata *g = sw.guard(1, 0, 500, 500, 0);
		TargetPlayer t(sw, 2, 5);
		t.aimedAtBy(g);
		t.place(g, c.dist);
		g->accuracyrating = c.rating;
		g_MissionConfig.qvmode = c.custom != 0;
		g_MissionConfig.qvmodeaccuracyf = c.custom;
		g_EnemyAccuracyScale = c.scale;
		g->shotvareksum = 0;
		gset gs = {(u8)c.weaponnum, 0, 0, 0};
		s32 angleok = -1, hit = -1;
		chrCalculateHit(g, &angleok, &hit, &gs);
		EXPECT_EQ(angleok, 1);
		EXPECT_EQ(hit, 0);
		EXPECT_NEAR(g->shotvareksum, c.want, 1e-5);
	}
}

TEST(ChrShootAccuracy, HitsComeInARhythmSetByTheShareAndTheRatingBounds)
{
	struct Case {
		const char *what;
		s8 rating;
		u32 hidden;
		std::vector<s32> hits; /* shot numbers (from 1) of 14 that hit */
	};
	const Case cases[] = {
		{"0.16 hits every seventh", 0, 0, {7, 14}},
		{"-100 never hits", -100, 0, {}},
		{"+127 hits every shot", 127, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
		{"hidden 0x8000 hits every shot", 0, 0x8000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		sw.armoury.add(WEAPON_SNIPERRIFLE, 0x101);
		chrdata *g = sw.guard(1, 0, 500, 500, 0);
		TargetPlayer t(sw, 2, 5);
		t.aimedAtBy(g);
		t.place(g, 600);
		g->accuracyrating = c.rating;
		g->hidden |= c.hidden;
		g->shotvareksum = 0;
		gset gs = {WEAPON_SNIPERRIFLE, 0, 0, 0};
		std::vector<s32> hits;
		for (s32 shot = 1; shot <= 14; shot++) {
			s32 angleok = 0, hit = 0;
			chrCalculateHit(g, &angleok, &hit, &gs);
			EXPECT_EQ(angleok, 1);
			if (hit) {
				hits.push_back(shot);
				EXPECT_FLOAT_EQ(g->shotvareksum, 0) << "a hit empties the sum";
			}
		}
		EXPECT_EQ(hits, c.hits);
	}
}

TEST(ChrShootAccuracy, ACustomAccuracyAbove10IsHeldAt10)
{
	// A far pistol shot of the worst rating keeps the share small enough to read it off the sum.
	const f32 share10 = 0.16f * 300 / 30000 * 0.01f * 9 / (10.001f - 10);
	for (f32 m : {10.0f, 12.0f, 1000.0f}) {
		SCOPED_TRACE(testing::Message() << "custom accuracy " << m);
		ShootWorld sw;
		sw.armoury.add(WEAPON_RADUVU2, 0x101);
		chrdata *g = sw.guard(1, 0, 500, 500, 0);
		TargetPlayer t(sw, 2, 5);
		t.aimedAtBy(g);
		t.place(g, 30000);
		g->accuracyrating = -99;
		g_MissionConfig.qvmode = 1;
		g_MissionConfig.qvmodeaccuracyf = m;
		g->shotvareksum = 0;
		gset gs = {WEAPON_RADUVU2, 0, 0, 0};
		s32 angleok = -1, hit = -1;
		chrCalculateHit(g, &angleok, &hit, &gs);
		EXPECT_EQ(angleok, 1);
		EXPECT_EQ(hit, 0);
		EXPECT_NEAR(g->shotvareksum, share10, share10 * 1e-3) << "the factor of 10, never negative or infinite";
	}
}

TEST(ChrShootAccuracy, ABearingOutsideTheConeNeitherHitsNorAddsTheConeWideningAt200)
{
	// The target straight ahead of the body, the aim turned 0.2 away: inside the cone at 200, outside at 201.
	const struct {
		f32 dist;
		f32 turn;
		s32 angleok;
	} cases[] = {
		{200, -0.2f, 1},
		{200, 0.2f, 1},
		{201, -0.2f, 0},
		{201, 0.2f, 0},
		{1200, 0.05f, 0},
		{1200, -0.03f, 1},
		{250, PI, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.dist << " " << c.turn);
		ShootWorld sw;
		sw.armoury.add(WEAPON_RADUVU2, 0x101);
		chrdata *g = sw.guard(1, 0, 500, 500, 0);
		TargetPlayer t(sw, 2, 5);
		t.aimedAtBy(g);
		t.place(g, c.dist);
		g->aimsideback = c.turn;
		g->shotvareksum = 0.5f;
		g->hidden |= 0x8000; // would hit at once if the sum were touched
		gset gs = {WEAPON_RADUVU2, 0, 0, 0};
		s32 angleok = -1, hit = -1;
		chrCalculateHit(g, &angleok, &hit, &gs);
		EXPECT_EQ(angleok, c.angleok);
		EXPECT_EQ(hit, c.angleok);
		EXPECT_FLOAT_EQ(g->shotvareksum, c.angleok ? 0 : 0.5f);
	}
}

// [SECTION] geometry

TEST(ChrShootTrajectory, ElevationIsTheMeanOfTheDirectAndTheBallisticAngle)
{
	// Worked by hand: v = aim / 100, s = 0.6 speed, x = |v| g (L/|v|)^2 / s^2 + v.y/|v|, and the direct
	// elevation's cosine c = L/|v|; theta = (asin x +- acos c) / 2 through the game's own arcsine and arccosine
	// (their table steps put acos(1) at 0.00278, not 0).
	struct Case {
		const char *what;
		coord aim; /* from the origin */
		f32 speed;
		f32 x, c;
		bool down;
		f32 hx, hz; /* the horizontal unit direction */
	};
	const Case cases[] = {
		// x = 10 * 9.81 / 30^2.
		{"flat along x", {{{1000, 0, 0}}}, 50, 0.109f, 1, false, 1, 0},
		{"flat along (0.6, 0.8)", {{{600, 0, 800}}}, 50, 0.109f, 1, false, 0.6f, 0.8f},
		// x = 5 * 9.81 * 0.36 / 60^2 + 0.8.
		{"up a 3-4-5 slope", {{{300, 400, 0}}}, 100, 0.804905f, 0.6f, false, 1, 0},
		{"down a 3-4-5 slope", {{{0, -400, 300}}}, 100, -0.795095f, 0.6f, true, 0, 1},
		// Far too slow to reach: x clamps to 1.
		{"too slow to reach", {{{1000, 0, 0}}}, 1, 1, 1, false, 1, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const f32 theta = (asinf(c.x) + (c.down ? -1 : 1) * acosf(c.c)) / 2;
		coord from = {{{0, 0, 0}}}, aim = c.aim, dir = {};
		const f32 ret = chrCalculateTrajectory(&from, c.speed, &aim, &dir);
		EXPECT_NEAR(dir.x, c.hx * cosf(theta), 2e-4);
		EXPECT_NEAR(dir.y, sinf(theta), 2e-4);
		EXPECT_NEAR(dir.z, c.hz * cosf(theta), 2e-4);
		EXPECT_FLOAT_EQ(ret, dir.y) << "returns the sine of the elevation";
	}
	// Moved off the origin the same shot gives the same direction; a lob climbs above the direct line.
	coord from = {{{-200, 50, 300}}}, aim = {{{800, 50, 300}}}, dir = {};
	chrCalculateTrajectory(&from, 50, &aim, &dir);
	EXPECT_NEAR(dir.y, sinf((asinf(0.109f) + acosf(1)) / 2), 2e-4);
	EXPECT_GT(dir.y, 0.05f);
}

TEST(ChrShootTrajectory, NoDistanceOrStraightUpGivesAFiniteUnitDirection)
{
	const coord aims[] = {{{{100, 200, 300}}}, {{{100, 900, 300}}}, {{{100, -900, 300}}}};
	for (const coord &a : aims) {
		coord from = {{{100, 200, 300}}}, aim = a, dir = {{{NAN, NAN, NAN}}};
		const f32 ret = chrCalculateTrajectory(&from, 40, &aim, &dir);
		ASSERT_TRUE(isfinite(dir.x) && isfinite(dir.y) && isfinite(dir.z)) << a.y;
		EXPECT_NEAR(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z, 1, 1e-5) << a.y;
		EXPECT_FLOAT_EQ(ret, dir.y);
	}
}

TEST(ChrShootGeometry, RayMeetsTheLineInXZAndAParallelRayFallsBackByItsDirection)
{
	struct Case {
		const char *what;
		coord a, b, c, d, want;
	};
	const Case cases[] = {
		// The line z = 0; from (5, 7, -10) along (0, 1, 1) it is met at t = 10, y carried along.
		{"perpendicular", {{{0, 0, 0}}}, {{{10, 0, 0}}}, {{{5, 7, -10}}}, {{{0, 1, 1}}}, {{{5, 17, 0}}}},
		// The line x = z; from (4, 0, 0) along -x it is met at the origin.
		{"oblique", {{{0, 0, 0}}}, {{{1, 0, 1}}}, {{{4, 3, 0}}}, {{{-2, 0, 0}}}, {{{0, 3, 0}}}},
		{"behind the ray", {{{0, 0, 0}}}, {{{10, 0, 0}}}, {{{5, 0, 10}}}, {{{0, 0, 1}}}, {{{5, 0, 0}}}},
		{"parallel: the line's first point", {{{1, 2, 3}}}, {{{11, 2, 3}}}, {{{5, 7, -10}}}, {{{2, 0, 0}}},
			{{{1, 2, 3}}}},
		{"no x or z: the ray's start", {{{1, 2, 3}}}, {{{11, 2, 3}}}, {{{5, 7, -10}}}, {{{0, 4, 0}}},
			{{{5, 7, -10}}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		coord a = c.a, b = c.b, from = c.c, d = c.d, dst = {{{NAN, NAN, NAN}}};
		func0f02e3dc(&a, &b, &from, &d, &dst);
		EXPECT_FLOAT_EQ(dst.x, c.want.x);
		EXPECT_FLOAT_EQ(dst.y, c.want.y);
		EXPECT_FLOAT_EQ(dst.z, c.want.z);
	}
}

// [SECTION] the aim pose

TEST(ChrShootAim, PitchBeyondTheShoulderLimitsGoesToTheBackAndTheOffHandFollowsByItsShare)
{
	attackanimconfig cfg = {};
	cfg.unk30 = 0.5f;
	cfg.unk34 = -0.3f;
	cfg.unk40 = 0.25f;
	cfg.unk44 = 0.5f;
	struct Case {
		const char *what;
		bool withcfg;
		s32 left, right;
		f32 pitch, wantr, wantl, wantback;
	};
	const Case cases[] = {
		{"both hands above the limit", true, 1, 1, 0.8f, 0.5f, 0.5f, 0.3f},
		{"both hands below the limit", true, 1, 1, -0.5f, -0.3f, -0.3f, -0.2f},
		{"right alone, up: the left follows by unk40", true, 0, 1, 0.2f, 0.2f, 0.05f, 0},
		{"right alone, down: the left follows by unk44", true, 0, 1, -0.2f, -0.2f, -0.1f, 0},
		{"left alone: the right follows", true, 1, 0, 0.4f, 0.1f, 0.4f, 0},
		{"no configuration: no back, no off-hand", false, 0, 1, 0.9f, 0.9f, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		chrdata chr = {};
		chr.aimendback = chr.aimendlshoulder = chr.aimendrshoulder = 99;
		chrCalculateAimEndProperties(&chr, c.withcfg ? &cfg : nullptr, c.left, c.right, c.pitch);
		EXPECT_FLOAT_EQ(chr.aimendrshoulder, c.wantr);
		EXPECT_FLOAT_EQ(chr.aimendlshoulder, c.wantl);
		EXPECT_FLOAT_EQ(chr.aimendback, c.wantback);
	}
}

TEST(ChrShootAim, AnAttackOnAPadTurnsTheSideAimWithinItsLimitsOrFailsClamped)
{
	// Pad 2 (1200, 1800) from (500, 500): a bearing of atan2(700, 1300).
	const f32 bearing = atan2f(700, 1300);
	const struct {
		const char *what;
		u32 flags;
		f32 limit;
		s32 ok;
		f32 side;
	} cases[] = {
		{"inside the limits", 0x8, 1.0f, 1, bearing},
		{"beyond: clamped and failed", 0x8, 0.3f, 0, 0.3f},
		{"no entity: straight ahead at once", 0x2, 0.3f, 1, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		chrdata *g = sw.guard(1, 0, 500, 500, 0);
		attackanimconfig cfg = {};
		cfg.unk30 = 1;
		cfg.unk34 = -1;
		cfg.unk38 = c.limit;
		cfg.unk3c = -c.limit;
		g->actiontype = ACT_ATTACK;
		g->act_attack.flags = c.flags;
		g->act_attack.entityid = 2;
		g->act_attack.animcfg = &cfg;
		g->act_attack.flip = 0;
		g->aimendcount = 0;
		EXPECT_EQ(func0f03e9f4(g, &cfg, 0, 1, 1.0f), c.ok);
		EXPECT_NEAR(g->aimendsideback, c.side, 1e-4);
		EXPECT_EQ(g->aimendcount, 10);
		if (c.flags & 0x2) {
			EXPECT_FLOAT_EQ(g->aimendrshoulder, 0);
		}
	}
}

// [SECTION] one shot of a hand

TEST(ChrShootTick, AutomaticShotsComeAtTheRateAndDrawATracerEveryOtherShotPerHand)
{
	struct Case {
		const char *what;
		s32 weaponnum;
		s32 type;
		s32 calls; /* 1/60 s each */
		std::vector<s32> shots, tracers; /* call numbers, from 1 */
	};
	const Case cases[] = {
		{"automatic: every fourth tick, tracer on the first and third", WEAPON_DORAVE4, 0x101, 12, {4, 8, 12},
			{4, 12}},
		{"the laser draws every shot", WEAPON_LASER, 0x101, 8, {4, 8}, {4, 8}},
		{"single shots on every call, each traced", WEAPON_RADUVU2, 0x1, 3, {1, 2, 3}, {1, 2, 3}},
		{"a shotgun draws no tracer", WEAPON_SHOTGUN, 0x1, 2, {1, 2}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		sw.armoury.add(c.weaponnum, c.type);
		chrdata *g = sw.guard(1, 5, 2000, 2000, 0);
		sw.arm(g, 0, c.weaponnum);
		g_Vars.lvupdate60 = 1;
		std::vector<s32> shots, tracers;
		for (s32 i = 1; i <= c.calls; i++) {
			const size_t beams = calls().beams.size();
			g->hidden2 &= ~0x20;
			chrTickShoot(g, 0);
			if (ShootWorld::lastFiring(g, 0) == 1) {
				shots.push_back(i);
				EXPECT_TRUE(g->hidden2 & 0x20) << i << ": the shot's sound guards the frame";
			} else {
				EXPECT_EQ(ShootWorld::lastFiring(g, 0), 0) << i << ": between shots the gunfire is off";
			}
			if (calls().beams.size() > beams) {
				tracers.push_back(i);
				EXPECT_EQ(calls().beams.back(), c.weaponnum);
			}
		}
		EXPECT_EQ(shots, c.shots);
		EXPECT_EQ(tracers, c.tracers);
	}

	// Each hand keeps its own alternation: the left's first shot is traced after the right's first.
	ShootWorld sw;
	sw.armoury.add(WEAPON_DORAVE4, 0x101);
	chrdata *g = sw.guard(1, 5, 2000, 2000, 0);
	sw.arm(g, 0, WEAPON_DORAVE4);
	sw.arm(g, 1, WEAPON_DORAVE4);
	g_Vars.lvupdate60 = 4;
	chrTickShoot(g, 0);
	chrTickShoot(g, 1);
	EXPECT_EQ(calls().beams.size(), 2u);
	EXPECT_GE(g->fireslots[0], 0);
	EXPECT_GE(g->fireslots[1], 0);
	EXPECT_NE(g->fireslots[0], g->fireslots[1]) << "a slot per hand";
	chrTickShoot(g, 0);
	chrTickShoot(g, 1);
	EXPECT_EQ(calls().beams.size(), 2u);
}

TEST(ChrShootTick, ARocketIsNotLaunchedAtAWallWithin400)
{
	// The wall along z 3000 lies 300 ahead facing +z; facing -z the arena's wall is 2700 away.
	const struct {
		const char *what;
		f32 yaw;
		s32 projectiles;
		s32 firing;
	} cases[] = {
		{"wall 300 ahead: no launch, gunfire off", 0, 0, 0},
		{"open floor ahead: launched, the guard's hand stays on", PI, 1, 1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		sw.armoury.add(WEAPON_ROCKETLAUNCHER, 0x201);
		chrdata *g = sw.guard(1, 3, 1000, 2700, c.yaw);
		sw.arm(g, 0, WEAPON_ROCKETLAUNCHER);
		g->hidden2 &= ~0x20;
		chrTickShoot(g, 0);
		EXPECT_EQ(calls().projectiles, c.projectiles);
		EXPECT_EQ(ShootWorld::lastFiring(g, 0), c.firing);
		EXPECT_TRUE(calls().beams.empty()) << "a launch draws no tracer";
		EXPECT_EQ((g->hidden2 & 0x20) != 0, c.projectiles != 0) << "only a launch sounds";
	}
}

TEST(ChrShootTick, AGuardShootsThroughOtherGuardsUnlessItHitsWhatItMeets)
{
	const struct {
		const char *what;
		bool hitsall; /* chrflags 0x40 */
		bool sameside;
		bool blow;
	} cases[] = {
		{"a plain guard's shot passes through", false, false, false},
		{"with 0x40 the guard in the way is hurt", true, false, true},
		{"with 0x40 a friend is still spared", true, true, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		sw.armoury.add(WEAPON_RADUVU2, 0x1);
		chrdata *g = sw.guard(1, 5, 2000, 2000, 0);
		sw.arm(g, 0, WEAPON_RADUVU2);
		// The right-hand gun fires from 10 to the left of the centre (x 1990) along +z.
		chrdata *other = sw.guard(2, 2, 1990, 2300, 0);
		if (c.hitsall) {
			g->chrflags |= 0x40;
		}
		chrTickCalls().hostile = !c.sameside; /* the fixture's answer to "enemies?" */
		chrTickShoot(g, 0);
		ASSERT_EQ(ShootWorld::lastFiring(g, 0), 1) << "the shot is taken";
		if (c.blow) {
			ASSERT_EQ(calls().blows.size(), 1u);
			EXPECT_EQ(calls().blows[0].victim, other);
			EXPECT_GT(other->damage, 0);
		} else {
			EXPECT_TRUE(calls().blows.empty());
			EXPECT_FLOAT_EQ(other->damage, 0);
		}
	}
}

TEST(ChrShootTick, AGunPokingThroughAWallGivesNoShotTheOtherHandStillShoots)
{
	// 5 short of the wall along z 3000 facing +x: the right hand's gun (10 to the left, +z) lies beyond it.
	ShootWorld sw;
	sw.armoury.add(WEAPON_RADUVU2, 0x1);
	chrdata *g = sw.guard(1, 3, 1000, 2995, PI / 2);
	sw.arm(g, 0, WEAPON_RADUVU2);
	sw.arm(g, 1, WEAPON_RADUVU2);
	g->hidden2 &= ~0x20;
	chrTickShoot(g, 0);
	EXPECT_EQ(ShootWorld::lastFiring(g, 0), 0);
	EXPECT_TRUE(calls().beams.empty());
	EXPECT_FALSE(g->hidden2 & 0x20) << "no shot, no sound";
	EXPECT_LT(g->fireslots[0], 0) << "no fire slot taken";

	chrTickShoot(g, 1);
	EXPECT_EQ(ShootWorld::lastFiring(g, 1), 1);
	EXPECT_EQ(calls().beams.size(), 1u);
}

TEST(ChrShootFireslot, TheShotSoundWaitsOutTheSlotsDurationGraphFirstAndSoundsOncePerFrame)
{
	struct Case {
		const char *what;
		s32 builtin, graph; /* durations in 60ths; graph -1: none */
		std::vector<s32> frames; /* lvframe60 of each shot, hidden2 cleared between frames */
		std::vector<bool> sounds;
	};
	const Case cases[] = {
		{"no duration: every shot sounds", 0, -1, {100, 101, 102}, {true, true, true}},
		{"a duration of 10: quiet until it has passed", 10, -1, {100, 105, 110, 111}, {true, false, false, true}},
		{"the graph's duration over the built-in one", 0, 10, {100, 105, 111}, {true, false, true}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		sw.armoury.add(WEAPON_RADUVU2, 0x1);
		sw.armoury.primary(WEAPON_RADUVU2).shoot.duration60 = (u8)c.builtin;
		if (c.graph >= 0) {
			weapon_graph_held_function_t &h = sw.armoury.graph(WEAPON_RADUVU2);
			h.has_duration_ticks60 = 1;
			h.duration_ticks60 = c.graph;
		}
		chrdata *g = sw.guard(1, 5, 2000, 2000, 0);
		sw.arm(g, 0, WEAPON_RADUVU2);
		coord from = g->prop->pos, to = from;
		to.z += 500;
		for (size_t i = 0; i < c.frames.size(); i++) {
			g_Vars.lvframe60 = c.frames[i];
			g->hidden2 &= ~0x20;
			chrUpdateFireslot(g, 0, 1, 0, &from, &to);
			EXPECT_EQ((g->hidden2 & 0x20) != 0, c.sounds[i]) << c.frames[i];
		}
		ASSERT_GE(g->fireslots[0], 0);
		const s32 last = c.frames.back();
		EXPECT_EQ(g_Fireslots[g->fireslots[0]].endlvframe, last + (c.graph >= 0 ? c.graph : c.builtin));
		// A second hand's shot in the same frame stays quiet while a duration runs.
		if (c.builtin || c.graph >= 0) {
			g_Vars.lvframe60 = last + 100;
			g->hidden2 |= 0x20;
			chrUpdateFireslot(g, 0, 1, 0, &from, &to);
			EXPECT_EQ(g_Fireslots[g->fireslots[0]].endlvframe, last + (c.graph >= 0 ? c.graph : c.builtin));
		}
		EXPECT_TRUE(calls().beams.empty()) << "no tracer asked";
	}
}

TEST(ChrShootTargetRing, EachTickOfTheFrameAddsTheTargetsOffsetWrappingAt60)
{
	ShootWorld sw;
	chrdata *g = sw.guard(1, 0, 500, 500, 0);
	chrdata *t = sw.guard(2, 2, 1200.7f, 1800.2f, 0);
	for (s32 &v : g->bdlist) {
		v = -1;
	}
	g->bdstart = 56;
	g_Vars.lvupdate60 = 3;
	chrAddTargetToBdlist(g);
	EXPECT_EQ(g->bdstart, 56) << "no target: nothing";
	g->target = (s16)(t->prop - g_Vars.props);
	chrAddTargetToBdlist(g);
	EXPECT_EQ(g->bdstart, 2);
	for (s32 at : {56, 58, 0}) {
		EXPECT_EQ(g->bdlist[at], 700) << at;
		EXPECT_EQ(g->bdlist[at + 1], 1300) << at;
	}
	EXPECT_EQ(g->bdlist[2], -1);
	EXPECT_EQ(g->bdlist[55], -1);
}

// [SECTION] the per-frame driver

TEST(ChrShootDriver, HandsShootByTheirHiddenBitsAndAnAmountAttackKeepsItsBit)
{
	struct Case {
		const char *what;
		s32 action;
		u32 bits;
		s32 numshots, maxshots;
		std::vector<s32> hands;
		u32 bitsafter;
	};
	const Case cases[] = {
		{"no bits: nothing", ACT_STAND, 0, 0, 0, {}, 0},
		{"both hands, each bit cleared", ACT_STAND, 0xc, 0, 0, {0, 1}, 0},
		{"the left alone", ACT_STAND, 0x4, 0, 0, {1}, 0},
		{"an amount attack: the right only, bit kept", ACT_ATTACKAMOUNT, 0xc, 1, 2, {0}, 0xc},
		{"an amount attack on its last firing tick (the tick counted it first)", ACT_ATTACKAMOUNT, 0x8, 2, 2, {0},
			0x8},
		{"an amount attack past its shots", ACT_ATTACKAMOUNT, 0x8, 3, 2, {}, 0x8},
		{"an amount attack without the bit", ACT_ATTACKAMOUNT, 0x4, 0, 2, {}, 0x4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		sw.armoury.add(WEAPON_RADUVU2, 0x1);
		chrdata *g = sw.guard(1, 5, 2000, 2000, 0);
		sw.arm(g, 0, WEAPON_RADUVU2);
		sw.arm(g, 1, WEAPON_RADUVU2);
		g->actiontype = c.action;
		g->act_attack.numshots = c.numshots;
		g->act_attack.maxshots = c.maxshots;
		g->hidden = (g->hidden & ~0xcu) | c.bits;
		g->hidden2 |= 0x20; // last frame's sound guard
		func0f041a74(g);
		std::vector<s32> hands;
		for (const ShotCalls::Firing &f : calls().firing) {
			if (f.chr == g && f.firing) {
				hands.push_back(f.hand);
			}
		}
		EXPECT_EQ(hands, c.hands);
		EXPECT_EQ(g->hidden & 0xc, c.bitsafter);
		EXPECT_EQ((g->hidden2 & 0x20) != 0, !c.hands.empty()) << "cleared, then set by a shot's sound";
	}
}

// [SECTION] sight lines

TEST(ChrSight, AnAttackEntityIsSeenPastNoWallAndNoEntityAlways)
{
	// From below the wall along z 3000 (pad 3): pad 2 in the open, pad 9 behind the wall, pad 0 out of the way.
	struct Case {
		const char *what;
		u32 flags;
		s32 entitypad; /* the pad of a pad entity, else where the other guard stands */
		s32 otherpad;
		s32 want;
	};
	const Case cases[] = {
		{"no entity", 0x2, 9, 9, 1},
		{"the target behind the wall", 0x200, 9, 9, 0},
		{"the target in the open", 0x200, 2, 2, 1},
		{"a character behind the wall", 0x4, 9, 9, 0},
		{"a character in the open", 0x4, 2, 2, 1},
		{"a pad behind the wall", 0x8, 9, 0, 0},
		{"a pad in the open", 0x8, 2, 0, 1},
		// A pad keeps every perimeter on: a guard standing on it hides it.
		{"a pad under a guard", 0x8, 2, 2, 0},
		{"no kind of entity", 0, 2, 2, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		const coord at = sw.w.padPos(3);
		chrdata *g = sw.guard(1, 3, at.x, at.z, 0);
		const coord there = sw.w.padPos(c.otherpad);
		chrdata *other = sw.guard(2, c.otherpad, there.x, there.z, 0);
		g->target = (s16)(other->prop - g_Vars.props);
		g->lastvisibletarget60 = 0;
		g_Vars.lvframe60 = 1234;
		coord from = g->prop->pos;
		from.y += 60;
		const s32 entity = c.flags & 0x4 ? other->chrnum : c.entitypad;
		EXPECT_EQ(chrHasLosToEntity(g, &from, g->prop->rooms, 0, c.flags, entity), c.want);
		EXPECT_EQ(g->lastvisibletarget60, (c.flags & 0x200) && c.want ? 1234 : 0) << "the target's sighting is kept";
		EXPECT_FALSE(g->hidden & CHRH_NOPERIM) << "the viewer's perimeter is back on";
		EXPECT_FALSE(other->hidden & CHRH_NOPERIM) << "the entity's perimeter is back on";
	}
}

TEST(ChrSight, EyesSeeACharacterInTheOpenNotBehindAWallNorAProtectedOne)
{
	ShootWorld sw;
	const coord at = sw.w.padPos(3);
	chrdata *g = sw.guard(1, 3, at.x, at.z, 0);
	const coord open = sw.w.padPos(2), behind = sw.w.padPos(9);
	chrdata *a = sw.guard(2, 2, open.x, open.z, 0);
	chrdata *b = sw.guard(3, 9, behind.x, behind.z, 0);
	RoomNum room = 99;
	EXPECT_EQ(chrHasLosToChr(g, a, &room), 1);
	EXPECT_EQ(room, 1);
	EXPECT_EQ(chrHasLosToChr(g, b, &room), 0);
	a->cutscene_protect = 1;
	room = 99;
	EXPECT_EQ(chrHasLosToChr(g, a, &room), 0);
	EXPECT_EQ(room, -1);
	a->cutscene_protect = 0;

	// The target's sight line records when it was last seen.
	g->target = (s16)(a->prop - g_Vars.props);
	g->lastvisibletarget60 = 0;
	g_Vars.lvframe60 = 4321;
	EXPECT_EQ(chrHasLosToTarget(g), 1);
	EXPECT_EQ(g->lastvisibletarget60, 4321);
	g->target = (s16)(b->prop - g_Vars.props);
	g_Vars.lvframe60 = 5000;
	EXPECT_EQ(chrHasLosToTarget(g), 0);
	EXPECT_EQ(g->lastvisibletarget60, 4321);
	// A target prop that is an object holds no character (the prop's union holds the object): no line to it.
	g->target = (s16)(a->prop - g_Vars.props);
	a->prop->type = PROPTYPE_OBJ;
	EXPECT_EQ(chrHasLosToTarget(g), 0);
	EXPECT_EQ(g->lastvisibletarget60, 4321);
	a->prop->type = PROPTYPE_CHR;
}

TEST(ChrSight, ASwarmTestViewerSeesByTheScenariosModeOthersByTheWorld)
{
	struct Case {
		const char *what;
		bool swarm; /* CHRH_PERIMLOCKED */
		u32 mode;
		bool behindwall;
		s32 want;
		RoomNum room;
	};
	const Case cases[] = {
		{"always seen, even behind a wall", true, 1, true, 1, 1},
		{"never seen, even in the open", true, 2, false, 0, -1},
		// Traced but blocked: the room the line reached still comes back.
		{"any other mode: the world decides", true, 0, true, 0, 1},
		{"not of the swarm test: the mode does not apply", false, 2, false, 1, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ShootWorld sw;
		const coord at = sw.w.padPos(3);
		chrdata *g = sw.guard(1, 3, at.x, at.z, 0);
		const s32 pad = c.behindwall ? 9 : 2;
		const coord there = sw.w.padPos(pad);
		chrdata *t = sw.guard(2, pad, there.x, there.z, 0);
		if (c.swarm) {
			g->hidden |= CHRH_PERIMLOCKED;
		}
		calls().swarmvismode = c.mode;
		RoomNum room = 99;
		EXPECT_EQ(chrHasLosToChr(g, t, &room), c.want);
		EXPECT_EQ(room, c.room);
		g->hidden &= ~CHRH_PERIMLOCKED;
	}
}

// Collision queries take a character's and a player's body by their own rules once no test shape stands in:
// a character for the characters' mask unless dead, hidden or without perimeter; a player for the players' mask
// while its perimeter is on and, in a match, while it lives.
TEST(ChrCdTypes, CharactersAndPlayersCountForTheirOwnMaskByTheirState)
{
	ShootWorld sw;
	chrdata *g = sw.guard(1, 5, 2000, 2000, 0);
	TargetPlayer tp(sw, 2, 2);
	for (prop *p : {g->prop, tp.body->prop}) {
		p->standingeostart = p->standingeoend = nullptr;
		p->standincdtypes = 0;
	}
	const struct {
		const char *what;
		void (*set)(chrdata *g, player *p);
		s32 chrs, players, chrAsPlayer;
	} cases[] = {
		{"a standing guard; a player with its perimeter on", [](chrdata *, player *) {}, 1, 1, 0},
		{"a dead guard", [](chrdata *c, player *) { c->actiontype = ACT_DEAD; }, 0, 1, 0},
		{"a hidden guard", [](chrdata *c, player *) { c->chrflags |= CHRC_HIDDEN; }, 0, 1, 0},
		{"a guard without perimeter", [](chrdata *c, player *) { c->hidden |= CHRH_NOPERIM; }, 0, 1, 0},
		{"a player with its perimeter off", [](chrdata *, player *p) { p->varekperimenabled = 0; }, 1, 0, 0},
		{"a dead player in a match", [](chrdata *, player *p) {
			g_Vars.mplayerisrunning = 1;
			p->isdead = 1;
		}, 1, 0, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		g->actiontype = ACT_STAND;
		g->chrflags &= ~CHRC_HIDDEN;
		g->hidden &= ~CHRH_NOPERIM;
		tp.p->varekperimenabled = 1;
		tp.p->isdead = 0;
		g_Vars.mplayerisrunning = 0;
		c.set(g, tp.p.get());
		EXPECT_EQ(propIsOfCdType(g->prop, CDTYPE_CHRS) != 0, c.chrs != 0);
		EXPECT_EQ(propIsOfCdType(g->prop, CDTYPE_PLAYERS), 0) << "a guard is no player";
		EXPECT_EQ(propIsOfCdType(tp.body->prop, CDTYPE_PLAYERS) != 0, c.players != 0);
		EXPECT_EQ(propIsOfCdType(tp.body->prop, CDTYPE_CHRS), c.chrAsPlayer) << "a player's body is no character";
	}
	g_Vars.mplayerisrunning = 0;
}

TEST(ChrAttackEntity, DistanceToTheTargetACharacterOrAPadAndNothingElse)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);  // (2000, 2000)
	chrdata *t = w.create(2, 1);  // (2000, 700)
	ASSERT_NE(g, nullptr);
	ASSERT_NE(t, nullptr);
	g->prop->pos.y = t->prop->pos.y = 0;
	g->target = (s16)(t->prop - g_Vars.props);
	struct Case {
		u32 flags;
		s32 entityid;
		f32 want;
	} cases[] = {
		{0x200, 0, 1300},
		{0x4, 2, 1300},
		{0x4, 77, 0},                       // no such character
		{0x8, 0, sqrtf(1500 * 1500 * 2)},  // pad A (500, 500)
		{0x10, 1234, 0},                    // a direction has no distance
		{0x2, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.entityid);
		EXPECT_NEAR(chrGetAttackEntityDistance(g, c.flags, c.entityid), c.want, 0.5f);
	}
}
