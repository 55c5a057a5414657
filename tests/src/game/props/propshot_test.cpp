/*
 * The shot trace on a shooting gallery: fixed rays from the player (camera
 * and world space are one here) through glass, crates, a bulletproof
 * object and fake characters (boxes and panes from the model fixtures) to a
 * wall of chosen surface type. The background, the rooms along the ray and
 * the lights are wrapped; the gun, character, object damage and effect
 * services are recording fakes of their stand-ins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/propshot.h"
#include "game/setup.h"
#include "game/tex.h"
#include "game/weapontypes.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "model_env.h"
#include "modelhit_fixture.h"
#include "system.h"

using qvtest::BoxSpec;
using qvtest::HitModelFile;
using qvtest::LoadedModel;
using qvtest::Tri;

namespace {

// One recorded service call. The meaning of value depends on the service: a texture number, an
// effect type, a sound number, a hit part or an amount of damage.
struct Call {
	std::string what;
	f32 depth; // -z of the position passed, where there is one
	s32 value;
};

// Holds both what the fakes answer with and the log of what they were asked to do. The fixture
// owns one per test, so settings carry over between the cases of a loop, and a case that counts
// calls has to clear the log first.
struct World {
	std::vector<Call> calls;
	::gset gun{};
	weaponfunc_melee func{};
	bool hasfunc = false;
	s32 penetration = 1;
	bool wall = false;
	f32 walldepth = 0;
	s32 walltex = 0;
	s32 bgtests = 0;
	bool firing = false;
	s32 attacktype = 0;
	f32 damage = 10;
	// These are view-space z values, negative in front of the player: a target 30 away is framed
	// by -40 and -20, with the farther end in meleezmin.
	f32 meleezmin = 0, meleezmax = 0;
	s32 shotstotake = 1;
	bool meleewindow = false;

	// Returns copies in call order, so a result stays usable after calls has been cleared.
	std::vector<Call> named(const char *what) const
	{
		std::vector<Call> out;
		for (const Call &c : calls) {
			if (c.what == what) {
				out.push_back(c);
			}
		}
		return out;
	}
};

// Null outside a running test. The fakes check it before use, so a call made then gets a neutral
// answer and nothing is logged.
World *g_World;

void record(const char *what, const coord *pos = nullptr, s32 value = 0)
{
	if (g_World) {
		// The gallery lies along negative z, so a hit at z -200 is logged as depth 200. A call
		// without a position is logged with depth 0.
		g_World->calls.push_back({what, pos ? -pos->z : 0, value});
	}
}

/* A target in the gallery: an object with a box and a pane, or a fake character. */
struct Target {
	// The prop, the object or character and the model point at one another inside this struct, so
	// a Target must not be copied or moved once built. The fixture holds each through a
	// unique_ptr, so a growing vector moves only the pointers.
	std::unique_ptr<HitModelFile> file;
	std::unique_ptr<LoadedModel> lm;
	defaultobj obj{};
	chrdata chr{};
	prop p{};
	f32 depth;

	Target(f32 depth, bool character, u8 objtype = 0, u32 flags2 = 0, s32 hitpart = 5) : depth(depth)
	{
		p.flags = PROPFLAG_ONSCREEN;
		p.pos = {{{0, 0, -depth}}};
		p.z = depth;
		p.rooms[0] = 1;
		p.rooms[1] = -1;

		// The box reaches 10 either side of the target's centre, but the pane inside it lies at
		// local z 0. A ray that strikes the pane of a target at 100 therefore hits at 100 and not
		// at the box face at 90.
		file = std::make_unique<HitModelFile>(std::vector<BoxSpec>{
			{hitpart, {-50, -50, -10}, {50, 50, 10}, {Tri{{{{-40, -40, 0}}, {{40, -40, 0}}, {{0, 40, 0}}}}}}});
		lm = std::make_unique<LoadedModel>(file->b.bytes(), false);
		lm->m.matrices = lm->mtx.data();
		for (Mtxf &m : lm->mtx) {
			mtx4LoadIdentity(&m);
		}
		// Only the first matrix carries the depth; the others stay at the identity. Moving the
		// target sideways is done in this matrix too.
		lm->mtx[0].m[3][2] = -depth;

		if (character) {
			p.type = PROPTYPE_CHR;
			p.chr = &chr;
			chr.prop = &p;
			chr.model = &lm->m;
		} else {
			// Only doors get a prop type of their own. Glass stays a PROPTYPE_OBJ and is told
			// apart by obj.type.
			p.type = objtype == OBJTYPE_DOOR ? PROPTYPE_DOOR : PROPTYPE_OBJ;
			p.obj = &obj;
			obj.prop = &p;
			obj.model = &lm->m;
			obj.type = objtype;
			obj.flags2 = flags2;
		}
	}
};

class ShotTest : public ::testing::Test {
protected:
	World world;
	player pl{};
	prop plprop{};
	Mtxf ident;
	std::vector<std::unique_ptr<Target>> targets;
	std::vector<prop *> onscreen;
	texture textures[20] = {};

	void SetUp() override
	{
		// The model heap is reset before a test loads models, so one test's models do not use up
		// the room of the next.
		qvtest::modelEnvResetHeap();
		g_World = &world;
		mtx4LoadIdentity(&ident);
		pl.prop = &plprop;
		pl.projectionmtx = &ident;
		pl.worldtoscreenmtx = &ident;
		plprop.type = PROPTYPE_PLAYER;
		plprop.rooms[0] = 1;
		plprop.rooms[1] = -1;
		g_Vars.currentplayer = &pl;
		g_Vars.currentplayernum = 0;
		g_Vars.players[0] = &pl;
		g_Vars.lvupdate240 = 4;
		g_Textures = textures;
		g_TexNumTextures = 20;
		var8005efc0 = 0;
		// A fixed seed makes the random picks, such as which glass crack is drawn, the same in
		// each run of a test.
		rngSetSeed(1234);
	}

	void TearDown() override
	{
		// The globals point into this fixture, which is about to be destroyed, so they are cleared
		// here and do not dangle into the next test.
		g_World = nullptr;
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
		g_Vars.onscreenprops = g_Vars.endonscreenprops = nullptr;
		g_Textures = nullptr;
		g_TexNumTextures = 0;
	}

	void clearTargets()
	{
		targets.clear();
		onscreen.clear();
		// Start and end are the same pointer, which is what an empty on-screen list looks like to
		// code that walks from one to the other.
		g_Vars.onscreenprops = g_Vars.endonscreenprops = onscreen.data();
	}

	// The returned pointer stays good while more targets are added and ends with clearTargets.
	Target *add(f32 depth, bool character, u8 objtype = 0, u32 flags2 = 0, s32 hitpart = 5)
	{
		targets.push_back(std::make_unique<Target>(depth, character, objtype, flags2, hitpart));
		// The on-screen list runs far to near.
		onscreen.clear();
		for (auto &t : targets) {
			onscreen.push_back(&t->p);
		}
		std::sort(onscreen.begin(), onscreen.end(), [](prop *a, prop *b) { return a->z > b->z; });
		// Both ends are published again after each add, because rebuilding the vector can move its
		// storage and leave the old pointers stale.
		g_Vars.onscreenprops = onscreen.data();
		g_Vars.endonscreenprops = onscreen.data() + onscreen.size();
		return targets.back().get();
	}

	// The gun and its function are wiped before the new values go in, so a flag or range from an
	// earlier case cannot leak into this one.
	void weapon(u8 weaponnum, s32 penetration, u32 funcflags = 0, u8 funcnum = 0)
	{
		world.gun = {};
		world.gun.weaponnum = weaponnum;
		world.gun.weaponfunc = funcnum;
		world.hasfunc = true;
		world.func = {};
		world.func.base.type = 1;
		world.func.base.flags = funcflags;
		world.penetration = penetration;
	}

	void melee(u8 weaponnum, f32 range)
	{
		// Has to come first: weapon() clears func, so a type or range set before it would be lost.
		weapon(weaponnum, 1);
		world.func.base.type = 3;
		world.func.range = range;
	}

	void wallAt(f32 depth, s32 texturenum, s32 surfacetype)
	{
		world.wall = true;
		world.walldepth = depth;
		world.walltex = texturenum;
		// A number outside the 20 local textures is passed on without touching the array, which
		// lets a test ask for texture 4000.
		if (texturenum >= 0 && texturenum < 20) {
			textures[texturenum].surfacetype = (u32)surfacetype;
		}
	}

	void shoot()
	{
		coord pos = {{{0, 0, 0}}}, dir = {{{0, 0, -1}}};
		// Position and direction are passed twice because camera space and world space are the
		// same here.
		shotCalculateHits(0, 1, &pos, &dir, &pos, &dir, 0, SHOT_MAXDIST, 0);
	}

	prop *aim()
	{
		return propFindAimingAt(0, 0, 0);
	}

	// The depths come back in the order of the calls, so comparing them with a list checks
	// near-to-far order as well as the values.
	std::vector<f32> depths(const char *what)
	{
		std::vector<f32> out;
		for (const Call &c : world.named(what)) {
			out.push_back(c.depth);
		}
		return out;
	}
};

// [SECTION] penetration, bulletproofing and glass

TEST_F(ShotTest, GalleryAppliesHitsByPenetrationAndBulletproofing)
{
	struct T {
		f32 depth;
		bool chr;
		u8 objtype;
		u32 flags2;
	};
	struct Case {
		const char *what;
		u8 weaponnum;
		s32 penetration;
		u32 funcflags;
		u16 visionmode;
		std::vector<T> targets;
		std::vector<f32> objhits, chrhits, explosions;
		f32 stop;      // depth of the recorded hit position
		bool walltest; // whether the background was tested
	} cases[] = {
		{"penetration 2 stops at the second of three slowing crates", WEAPON_DORAVE4, 2, 0, 0,
			{{100, false, 0, 0}, {200, false, 0, 0}, {300, false, 0, 0}}, {100, 200}, {}, {}, 200, true},
		{"a bulletproof object frees the character behind it", WEAPON_DORAVE4, 2, 0, 0,
			{{150, false, 0, OBJFLAG2_BULLETPROOF}, {300, true, 0, 0}}, {150}, {}, {}, 150, true},
		{"the magnum takes the bulletproof object as a plain hit", WEAPON_RO357MAGNUM, 2, 0, 0,
			{{150, false, 0, OBJFLAG2_BULLETPROOF}, {300, true, 0, 0}}, {150}, {300}, {}, 300, true},
		{"the Vazadiro in x-ray view passes walls unslowed", WEAPON_VAZADIRO, 1, 0, 1,
			{{100, false, 0, 0}, {200, false, 0, 0}, {300, true, 0, 0}}, {100, 200}, {300}, {}, 300, false},
		{"explosive shells through glass explode at the glass and at the character", WEAPON_DORAVE4, 1, 0x4000, 0,
			{{100, false, OBJTYPE_GLASS, 0}, {200, true, 0, 0}}, {100}, {200}, {100, 200}, 200, true},
		{"glass neither slows nor stops a plain bullet", WEAPON_DORAVE4, 1, 0, 0,
			{{100, false, OBJTYPE_GLASS, 0}, {200, false, 0, 0}}, {100, 200}, {}, {}, 200, true},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clearTargets();
		world.calls.clear();
		world.bgtests = 0;
		for (const T &t : c.targets) {
			add(t.depth, t.chr, t.objtype, t.flags2);
		}
		weapon(c.weaponnum, c.penetration, c.funcflags);
		// pl lives through the whole loop, so the view mode is set for each case; otherwise the
		// x-ray view would carry over into the cases after it.
		pl.visionmode = c.visionmode;
		// The wall is behind the deepest target at 300, so a shot that is stopped by a prop has no
		// reason to mark it.
		wallAt(500, 1, 1);

		shoot();

		EXPECT_EQ(depths("objHit"), c.objhits);
		EXPECT_EQ(depths("chrHit"), c.chrhits);
		EXPECT_EQ(depths("explosion22"), c.explosions);
		// The count goes up even when the wall is missed, so zero means the background was never
		// asked, as in the x-ray case.
		EXPECT_EQ(world.bgtests > 0, c.walltest);
		ASSERT_EQ(world.named("bgunSetHitPos").size(), 1u);
		if (c.stop > 0) {
			EXPECT_NEAR(world.named("bgunSetHitPos")[0].depth, c.stop, 1e-3);
		}
		// A shot that ends on a prop leaves nothing on the wall.
		EXPECT_TRUE(world.named("wallhitCreate").empty());
		EXPECT_TRUE(world.named("sparksCreate").empty());
		EXPECT_TRUE(world.named("smokeCreateSimple").empty());
	}
}

TEST_F(ShotTest, AShutDoorStopsTheShotAndAnOpenOneLetsItThrough)
{
	// The door's box has hit part 0, as a plain object's may: the box the ray strikes counts all the same.
	struct Case {
		const char *what;
		f32 aside; // how far the door has slid off the ray
		std::vector<f32> objhits, chrhits;
		f32 stop;
	} cases[] = {
		{"a shut door takes the shot and the guard behind it is not hit", 0, {100}, {}, 100},
		{"a door slid open lets the shot through to the guard", 200, {}, {300}, 300},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clearTargets();
		world.calls.clear();
		Target *door = add(100, false, OBJTYPE_DOOR, 0, 0);
		// The box is 50 to either side of its centre. Slid by 200 it covers x 150 to 250, clear of
		// the ray at x 0, although the door's prop position has not changed.
		door->lm->mtx[0].m[3][0] = c.aside;
		add(300, true);
		weapon(WEAPON_DORAVE4, 1);
		wallAt(500, 1, 1);

		shoot();
		EXPECT_EQ(depths("objHit"), c.objhits);
		EXPECT_EQ(depths("chrHit"), c.chrhits);
		ASSERT_EQ(world.named("bgunSetHitPos").size(), 1u);
		EXPECT_NEAR(world.named("bgunSetHitPos")[0].depth, c.stop, 1e-3);
		EXPECT_TRUE(world.named("wallhitCreate").empty());

		// The aim query answers with what the crosshair is on: the shut door, else the guard.
		world.calls.clear();
		// The guard was added last, so targets.back() is the guard even though the on-screen list
		// is sorted by depth.
		EXPECT_EQ(aim(), c.aside == 0 ? &door->p : &targets.back()->p);
	}
}

TEST_F(ShotTest, HitListKeepsThePenetrationAndDropsTheEleventh)
{
	shotdata sd{};
	sd.penetration = 2;
	sd.distance = SHOT_MAXDIST;
	hitthing h{};
	coord pos = {{{0, 0, 0}}}, dir = {{{0, 0, 0}}};
	static prop props[12];

	// Deeper first: the third slowing hit frees the deepest and takes its limit from the rest.
	hitCreate(&sd, &props[0], 300, 0, nullptr, &h, 0, nullptr, nullptr, 1, 0, &pos, &dir);
	// The two numbers before &pos say whether the hit slows the shot and whether it is
	// bulletproof. Slot 0 now holds the hit at 300 and slot 1 the one at 200.
	hitCreate(&sd, &props[1], 200, 0, nullptr, &h, 0, nullptr, nullptr, 1, 0, &pos, &dir);
	EXPECT_EQ(sd.distance, 200);
	hitCreate(&sd, &props[2], 250, 0, nullptr, &h, 0, nullptr, nullptr, 0, 0, &pos, &dir); // glass
	hitCreate(&sd, &props[3], 100, 0, nullptr, &h, 0, nullptr, nullptr, 1, 0, &pos, &dir);
	EXPECT_EQ(sd.hits[0].prop, &props[3]); // in the slot the deepest left
	// With a penetration of 2, the slowing hit at 100 is one too many. The one at 300 gives up
	// slot 0, the one at 200 stays in slot 1, and the glass at 250 is dropped from slot 2.
	EXPECT_EQ(sd.hits[1].prop, &props[1]);
	EXPECT_EQ(sd.hits[2].prop, nullptr); // the glass behind the new limit went too
	EXPECT_EQ(sd.distance, 100);
	EXPECT_EQ(sd.hits[0].dir.z, 1); // no normal: (0, 0, 1)

	// Bulletproof: everything deeper goes.
	hitCreate(&sd, &props[4], 150, 0, nullptr, &h, 0, nullptr, nullptr, 0, 1, &pos, &dir);
	// The hit at 100 is nearer than the bulletproof one at 150 and survives; the one at 200 is
	// deeper and goes. Slots are reused as they fall free, so their order is not depth order in
	// general.
	EXPECT_EQ(sd.hits[0].prop, &props[3]);
	EXPECT_EQ(sd.hits[1].prop, &props[4]); // in the slot of the freed hit at 200
	for (const hit &x : sd.hits) {
		EXPECT_NE(x.prop, &props[1]);
	}
	EXPECT_EQ(sd.distance, 150);

	shotdata full{};
	// Nothing here slows the shot, so only the number of slots limits the list. The hits come
	// nearest first at depths 10 to 20, and the last finds no free slot and must not overwrite an
	// earlier one.
	full.penetration = 20;
	full.distance = SHOT_MAXDIST;
	for (s32 i = 0; i < 11; i++) {
		hitCreate(&full, &props[i], (f32)(10 + i), 0, nullptr, &h, 0, nullptr, nullptr, 0, 0, &pos, &dir);
	}
	for (s32 i = 0; i < SHOT_NUMHITS; i++) {
		EXPECT_EQ(full.hits[i].prop, &props[i]);
	}
}

// [SECTION] the wall

TEST_F(ShotTest, WallEffectsFollowTheSurfaceTable)
{
	struct Case {
		const char *what;
		s32 texturenum, surfacetype;
		u8 weaponnum;
		s32 players;
		std::vector<s32> wallhits; // allowed textures; empty: none
		s32 spark;                 // -1: no sparks
		size_t smallexplosions;
	} cases[] = {
		{"default surface", 2, 0, WEAPON_DORAVE4, 1, {6}, 0, 1},
		{"wood", 3, 2, WEAPON_DORAVE4, 1, {16}, 0, 1},
		{"glass becomes the glass cracks", 4, 4, WEAPON_DORAVE4, 1, {13, 14, 15}, 0, 1},
		{"deep water: no wall hit, water sparks, no small explosion", 5, 14, WEAPON_DORAVE4, 1, {}, 15, 0},
		{"a surface without wall-hit textures stops everything", 6, 13, WEAPON_DORAVE4, 1, {}, -1, 0},
		{"a texture number past the table uses the default entry", 4000, 0, WEAPON_DORAVE4, 1, {6}, 0, 1},
		{"the Cyclone's sparks", 7, 1, WEAPON_CYCLONE, 1, {1}, 1, 1},
		{"the laser leaves no wall hit and no explosion", 8, 1, WEAPON_LASER, 1, {}, 0, 0},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		world.calls.clear();
		weapon(c.weaponnum, 1);
		// Cases use texture numbers of their own, so the surface type written for one does not
		// change the wall of another. No targets are added, so the ray reaches the wall.
		wallAt(400, c.texturenum, c.surfacetype);
		shoot();

		auto walls = world.named("wallhitCreate");
		if (c.wallhits.empty()) {
			EXPECT_TRUE(walls.empty());
		} else {
			ASSERT_EQ(walls.size(), 1u);
			// Some surfaces pick one of several textures at random, so membership of the allowed
			// set is checked and not one fixed value.
			EXPECT_NE(std::find(c.wallhits.begin(), c.wallhits.end(), walls[0].value), c.wallhits.end());
			EXPECT_NEAR(walls[0].depth, 400, 1e-3);
		}
		auto sparks = world.named("sparksCreate");
		if (c.spark < 0) {
			EXPECT_TRUE(sparks.empty());
			// A surface that stops every effect is silent as well, yet the hit position below is
			// still recorded.
			EXPECT_TRUE(world.named("bgunPlayBgHitSound").empty());
		} else {
			ASSERT_EQ(sparks.size(), 1u);
			EXPECT_EQ(sparks[0].value, c.spark);
			EXPECT_EQ(world.named("bgunPlayBgHitSound").size(), 1u);
		}
		EXPECT_EQ(world.named("explosion1").size(), c.smallexplosions);
		EXPECT_NEAR(world.named("bgunSetHitPos").at(0).depth, 400, 1e-3);
	}
}

TEST_F(ShotTest, CombatLinesCarryTheirFieldsAndFollowTheChannelMask)
{
	weapon(WEAPON_DORAVE4, 1);
	wallAt(400, 1, 1);
	add(100, true);
	// This crate is behind the wall at 400 and cannot be hit, but it is on screen and so raises
	// total_onscreen to 2. The distance logged is the wall's, not that of the character at 100 who
	// takes the shot.
	add(600, false);

	LogMark mark;
	shoot();
	auto fired = mark.matching("COMBAT: SHOT_FIRED");
	ASSERT_EQ(fired.size(), 1u);
	EXPECT_NE(fired[0].find("playerpos=(0,0,0) weapon=" + std::to_string(WEAPON_DORAVE4)
				+ " onscreen_chrs=1 total_onscreen=2 dist=400"),
		std::string::npos)
		<< fired[0];
	EXPECT_EQ(mark.matching("COMBAT: SHOT_RESULT HIT proptype=3").size(), 1u);

	clearTargets();
	// With only the crate at 600 left, the wall at 400 is the first thing in the way and the
	// result must name the background.
	add(600, false);
	LogMark wallmark;
	shoot();
	EXPECT_EQ(wallmark.matching("COMBAT: SHOT_RESULT HIT_BG (wall/floor)").size(), 1u);

	world.wall = false;
	// The channel mask is global, so it is saved and put back straight after the shot; otherwise
	// the miss line checked next would be swallowed too.
	const u32 oldmask = sysLogGetChannelMask();
	sysLogSetChannelMask(oldmask & ~LOGCH_COMBAT & 0xfff);
	LogMark masked;
	shoot();
	sysLogSetChannelMask(oldmask);
	EXPECT_TRUE(masked.matching("COMBAT:").empty());
	clearTargets();
	LogMark miss;
	shoot();
	EXPECT_EQ(miss.matching("COMBAT: SHOT_RESULT MISS").size(), 1u);
}

// [SECTION] the line-of-sight probe and loose items

TEST_F(ShotTest, LineOfSightIsBlockedByWallsAndSolidPropsButNotGlass)
{
	struct Case {
		const char *what;
		f32 walldepth;      // 0: no wall
		f32 propdepth;      // 0: no prop
		u8 objtype;
		bool character;
		s32 clear;
	} cases[] = {
		{"nothing between", 0, 0, 0, false, 1},
		{"a wall short of the end", 300, 0, 0, false, 0},
		{"the end point on the wall itself", 400, 0, 0, false, 1},
		{"a crate", 0, 200, 0, false, 0},
		{"a pane of glass", 0, 200, OBJTYPE_GLASS, false, 1},
		{"a character", 0, 200, 0, true, 0},
		{"a crate beyond the end", 0, 600, 0, false, 1},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clearTargets();
		// A depth of 0 switches the wall off, which also undoes the wall of the case before.
		world.wall = c.walldepth > 0;
		world.walldepth = c.walldepth;
		if (c.propdepth > 0) {
			add(c.propdepth, c.character, c.objtype);
		}
		coord pos = {{{0, 0, 0}}}, dir = {{{0, 0, -1}}}, end = {{{0, 0, -400}}};
		EXPECT_EQ(shotTestLos(&pos, &dir, &pos, &dir, &end), c.clear);
	}
}

TEST_F(ShotTest, LooseItemTypesAreTheCarriedKinds)
{
	const u8 loose[] = {OBJTYPE_KEY, OBJTYPE_AMMOCRATE, OBJTYPE_WEAPON, OBJTYPE_HAT, OBJTYPE_MULTIAMMOCRATE,
		OBJTYPE_SHIELD, OBJTYPE_ESCASTEP};
	defaultobj obj{};
	// Runs through all type numbers from 0 to 63, so a type wrongly counted as loose fails just as
	// a missing one does.
	for (u32 type = 0; type < 64; type++) {
		obj.type = (u8)type;
		const bool expected = std::find(std::begin(loose), std::end(loose), (u8)type) != std::end(loose);
		EXPECT_EQ(func0f085194(&obj), expected ? 1 : 0) << type;
	}
}

TEST_F(ShotTest, DoorCollisionTypesFollowItsOpening)
{
	static doorobj door;
	prop p{};
	p.type = PROPTYPE_DOOR;
	p.door = &door;
	struct Case {
		f32 frac;
		u32 flags2;
		u32 types;
	} cases[] = {
		{0, 0, CDBIT_DOORSCLOSED},
		{-1, 0, CDBIT_DOORSCLOSED},
		{0.5f, 0, CDBIT_DOORSMOVING},
		{1, 0, CDBIT_DOORSOPEN},
		{2, 0x20000000, CDBIT_DOORSOPEN | CDBIT_DOORSFLAGGED},
	};
	for (const Case &c : cases) {
		door = {};
		door.maxfrac = 1;
		door.frac = c.frac;
		door.base.flags2 = c.flags2;
		EXPECT_EQ(propDoorGetCdTypes(&p), c.types) << c.frac;
	}
}

// [SECTION] the aim query

TEST_F(ShotTest, AimQueryReturnsTheFirstTargetAndTheLaserStreamReachesOnly300)
{
	weapon(WEAPON_DORAVE4, 1);
	Target *crate = add(100, false);
	add(200, true);
	EXPECT_EQ(aim(), &crate->p);
	EXPECT_TRUE(world.named("objHit").empty()); // nothing fires

	clearTargets();
	Target *far = add(350, true);
	// The last argument selects weapon function 1, the stream. The target at 350 is beyond its
	// reach of 300, while the other weapon finds the same target.
	weapon(WEAPON_LASER, 1, 0, 1);
	EXPECT_EQ(aim(), nullptr);
	weapon(WEAPON_DORAVE4, 1);
	EXPECT_EQ(aim(), &far->p);

	// The stream damages nothing beyond 300 either.
	weapon(WEAPON_LASER, 1, 0, 1);
	shoot();
	EXPECT_TRUE(world.named("chrHit").empty());
}

// [SECTION] firing

TEST_F(ShotTest, ShotgunFiresSixTracesAndOnlySingleShotsRecordTheLastShot)
{
	// The last shot is recorded once per trace that stands for a single shot: six pellets give six
	// records, while three shots merged into one trace give none.
	struct Case {
		const char *what;
		u8 weaponnum;
		s32 shotstotake;
		size_t traces, lastshots;
	} cases[] = {
		{"shotgun: six pellets of one shot each", WEAPON_SHOTGUN, 1, 6, 6},
		{"a single shot", WEAPON_DORAVE4, 1, 1, 1},
		{"three shots in one trace", WEAPON_DORAVE4, 3, 1, 0},
		{"no shot due", WEAPON_DORAVE4, 0, 0, 0},
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		world.calls.clear();
		weapon(c.weaponnum, 1);
		pl.hands[0].inuse = 1;
		pl.gunctrl.weaponnum = c.weaponnum;
		world.shotstotake = c.shotstotake;
		world.attacktype = 1;
		world.firing = true;
		handTickAttack(0);
		// A trace reports one hit position even when it meets nothing, so with no wall and no
		// targets this call counts the traces.
		EXPECT_EQ(world.named("bgunSetHitPos").size(), c.traces);
		EXPECT_EQ(world.named("bgunSetLastShootInfo").size(), c.lastshots);
	}
}

// [SECTION] melee

TEST_F(ShotTest, MeleeMissSwingsNextFrameAndALandedBlowDoesNot)
{
	struct Case {
		const char *what;
		bool target;
		size_t blows, swings;
	} cases[] = {{"a miss swings a frame later", false, 0, 1}, {"a landed punch plays no swing", true, 1, 0}};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		clearTargets();
		world.calls.clear();
		// A miss leaves this bit set for the next tick to play the swing. It is cleared here so
		// that no case starts with a swing still owed.
		pl.hands[0].unk0d0f_02 = 0;
		if (c.target) {
			add(30, true);
			world.meleewindow = true;
			// The window spans depths 20 to 40 around the target at 30, all within the weapon's
			// range of 60.
			world.meleezmin = -40;
			world.meleezmax = -20;
		}
		melee(WEAPON_UNARMED, 60);
		world.attacktype = 4;
		world.firing = true;
		handTickAttack(0);
		// No swing on the frame of the blow; a landed one sounds as a blow (47 to 49) from the hit sounds.
		const auto blow = world.named("sndStart");
		ASSERT_EQ(blow.size(), c.blows);
		for (const auto &b : blow) {
			EXPECT_TRUE(b.value >= 47 && b.value <= 49) << b.value;
		}
		EXPECT_EQ(world.named("func0f0341dc").size(), c.blows);
		world.calls.clear();

		// The hand no longer fires, so a sound from this second tick can only come from what the
		// first one left behind.
		world.firing = false;
		clearTargets();
		handTickAttack(0);
		auto swings = world.named("sndStart");
		ASSERT_EQ(swings.size(), c.swings);
		if (c.swings) {
			EXPECT_EQ(swings[0].value, 0x0069);
		}
	}
}

TEST_F(ShotTest, MeleeBlowOnAPaneBreaksGlassWithTwoAndAHalfTimesTheDamage)
{
	Target *pane = add(30, false, OBJTYPE_GLASS);
	world.meleewindow = true;
	world.meleezmin = -35;
	world.meleezmax = -25;
	world.damage = 8;
	melee(WEAPON_DORAVE4, 60);
	// Called directly and not through handTickAttack, so firing and attacktype play no part here.
	handInflictMeleeDamage(0, &world.gun, 0);

	ASSERT_EQ(world.named("bgunPlayGlassHitSound").size(), 1u);
	auto fire = world.named("objTakeGunfire");
	ASSERT_EQ(fire.size(), 1u);
	EXPECT_EQ(fire[0].value, 20); // 8 x 2.5
	EXPECT_NEAR(fire[0].depth, 30, 1e-3);
	EXPECT_EQ(world.named("objDropRecursively").size(), 1u);
	EXPECT_EQ(pl.hands[0].unk0d0f_02, 0); // a hit: no swing trace next frame

	// The tranquilizer never breaks glass.
	world.calls.clear();
	// The pane and the melee window are still in place, so the weapon is the only thing that
	// differs from the blow that broke the glass.
	melee(WEAPON_TRANQUILIZER, 60);
	handInflictMeleeDamage(0, &world.gun, 0);
	EXPECT_TRUE(world.named("objTakeGunfire").empty());
	(void)pane;
}

} // namespace

// [SECTION] recording fakes of the stand-ins

extern "C" {

// The linker's --wrap option turns calls of a function into calls of its __wrap_ name, and extern
// "C" keeps that name unmangled. The gun is copied out whole, so a caller that changes its copy
// leaves the test's settings alone.
void __wrap_gsetPopulateFromCurrentPlayer(s32 handnum, gset *gset)
{
	(void)handnum;
	*gset = g_World ? g_World->gun : ::gset{};
}

weaponfunc *__wrap_gsetGetWeaponFunction(gset *gset)
{
	(void)gset;
	// The pointer is to the base inside a weaponfunc_melee, so for a melee function the range next
	// to the base can be reached through it.
	return g_World && g_World->hasfunc ? &g_World->func.base : nullptr;
}

s32 __wrap_gsetGetSinglePenetration(gset *gset)
{
	(void)gset;
	return g_World ? g_World->penetration : 1;
}

f32 __wrap_gsetGetDamage(gset *gset)
{
	(void)gset;
	return g_World ? g_World->damage : 0;
}

// No spread at all: the six pellets of a shotgun blast follow the same line down negative z, which
// keeps the expected depths exact.
void __wrap_bgunCalculatePlayerShotSpread(coord *origin, coord *dir, s32 handnum, s32 dorandom)
{
	(void)handnum, (void)dorandom;
	*origin = {{{0, 0, 0}}};
	*dir = {{{0, 0, -1}}};
}

// Only hand 0 can fire, so a tick for the other hand does nothing.
s32 __wrap_bgunIsFiring(s32 handnum) { return handnum == 0 && g_World && g_World->firing; }
s32 __wrap_bgunGetAttackType(s32 handnum) { (void)handnum; return g_World ? g_World->attacktype : 0; }
s32 __wrap_bgunGetShotsToTake(s32 handnum) { (void)handnum; return g_World ? g_World->shotstotake : 0; }
void __wrap_bgunSetLastShootInfo(coord *pos, coord *dir, s32 handnum) { (void)dir, (void)handnum; record("bgunSetLastShootInfo", pos); }
void __wrap_bgunSetHitPos(coord *pos) { record("bgunSetHitPos", pos); }

void __wrap_bgunPlayBgHitSound(gset *gset, coord *pos, s32 texturenum, RoomNum *rooms)
{
	(void)gset, (void)rooms;
	record("bgunPlayBgHitSound", pos, texturenum);
}

void __wrap_bgunPlayGlassHitSound(coord *pos, RoomNum *rooms, s32 texturenum)
{
	(void)rooms;
	record("bgunPlayGlassHitSound", pos, texturenum);
}

void chrTestHit(prop *prop, shotdata *sd, s32 isshooting, s32 cheap)
{
	(void)isshooting, (void)cheap;
	const f32 depth = -prop->pos.z;
	// A character behind the current limit is not listed. After a bulletproof hit at 150 the limit
	// is 150, so one at 300 is skipped. Depth comes from the prop's position alone, so the model's
	// box is not tested.
	if (sd->distance < depth) {
		return;
	}
	hitthing h{};
	coord pos = prop->pos, dir = {{{0, 0, 1}}};
	// Enters the character as a hit that slows the shot but is not bulletproof, so it uses up
	// penetration just as a crate does.
	hitCreate(sd, prop, depth, 1, nullptr, &h, 0, nullptr, nullptr, 1, 0, &pos, &dir);
}

s32 chrPtrIsValid(const chrdata *chr) { return chr != nullptr; }
void chrHit(shotdata *sd, hit *hit) { (void)sd; record("chrHit", &hit->pos); }
void objHit(shotdata *sd, hit *hit) { (void)sd; record("objHit", &hit->pos); }

void objTakeGunfire(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum)
{
	(void)obj, (void)weaponnum, (void)playernum;
	// The amount is cut to a whole number, so tests should pick damage that comes out whole, as 8
	// x 2.5 = 20 does.
	record("objTakeGunfire", pos, (s32)damage);
}

void objDropRecursively(prop *prop, s32 arg1) { (void)arg1; record("objDropRecursively", &prop->pos); }

modelrodata_bbox *objFindBboxRodata(defaultobj *obj)
{
	modelnode *root = obj && obj->model ? obj->model->definition->rootnode : nullptr;
	// In the fixture models the box is the first child of the root. An object without a model, or
	// a root without a child, gives null.
	return root && root->child ? &root->child->rodata->bbox : nullptr;
}

s32 func0f0679ac(struct model *model, f32 *max, f32 *min, f32 centre[2], f32 halfsize[2])
{
	(void)model, (void)centre, (void)halfsize;
	*max = g_World ? g_World->meleezmax : 0;
	*min = g_World ? g_World->meleezmin : 0;
	// The two z values are written even when the answer is no, so the caller never reads them
	// unset.
	return g_World && g_World->meleewindow;
}

void func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *attacker, s32 hitpart, prop *hitprop,
		modelnode *node, struct model *model, s32 side, coord *hitdetails)
{
	(void)damage, (void)vector, (void)gset, (void)attacker, (void)node, (void)model, (void)side, (void)hitdetails;
	// Logs the position of the prop that was struck, with the hit part as the value.
	record("func0f0341dc", &hitprop->pos, hitpart);
	(void)chr;
}

void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum)
{
	(void)room, (void)prop, (void)dir, (void)normal;
	record("sparksCreate", pos, typenum);
}

void __wrap_wallhitCreate(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
		RoomNum room, prop *objprop, s8 mtxindex, s8 flag, chrdata *chr, s32 xlu)
{
	(void)normal, (void)viewpos, (void)edge1, (void)edge2, (void)room, (void)objprop, (void)mtxindex, (void)flag;
	(void)chr, (void)xlu;
	record("wallhitCreate", relpos, texnum);
}

s32 __wrap_explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	(void)prop, (void)rooms, (void)playernum;
	// Types 22 and 1 get names of their own so that tests can count explosive shells apart from
	// the small explosions on walls.
	record(type == 22 ? "explosion22" : type == 1 ? "explosion1" : "explosion", pos, type);
	return 1;
}

struct smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type)
{
	(void)rooms;
	record("smokeCreateSimple", pos, type);
	return nullptr;
}

struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
		s32 fxmix)
{
	(void)arg0, (void)handle, (void)vol, (void)pan, (void)pitch, (void)fxbus, (void)fxmix;
	record("sndStart", nullptr, sound);
	return nullptr;
}

// The background: one wall across the ray in room 1, if the test set one.
s32 __wrap_bgTestHitInRoom(const coord *frompos, const coord *topos, s32 roomnum, hitthing *hitthing)
{
	(void)frompos;
	if (!g_World) {
		return 0;
	}
	g_World->bgtests++;
	// The wall is met only in room 1 and only if the segment gets that far. With the wall at 500,
	// an end at z -300 is short of it, since -300 > -500, while an end at exactly -500 counts as a
	// hit.
	if (!g_World->wall || roomnum != 1 || topos->z > -g_World->walldepth) {
		return 0;
	}
	*hitthing = {};
	hitthing->pos = {{{0, 0, -g_World->walldepth}}};
	hitthing->unk0c = {{{0, 0, 1}}};
	hitthing->texturenum = (s16)g_World->walltex;
	return 1;
}

s32 __wrap_bgGetForceOnscreenRooms(RoomNum *rooms, s32 len)
{
	(void)len;
	// Room 1 is the one room on offer, the same room the player and the targets are in; the -1
	// ends the list.
	rooms[0] = 1;
	rooms[1] = -1;
	return 1;
}

void __wrap_portal00018148(const coord *pos1, const coord *pos2, const RoomNum *rooms1, RoomNum *rooms2,
		RoomNum *rooms3, s32 max)
{
	(void)pos1, (void)pos2, (void)rooms1, (void)max;
	// Both lists come back empty, so the ray passes through no portals into further rooms.
	rooms2[0] = -1;
	rooms3[0] = -1;
}

void __wrap_func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms)
{
	(void)pos, (void)rooms, (void)newpos;
	newrooms[0] = 1;
	newrooms[1] = -1;
}

s32 __wrap_lightsHandleHit(const coord *gunpos, const coord *hitpos, s32 roomnum)
{
	(void)gunpos, (void)hitpos, (void)roomnum;
	// No light is ever hit, so lamps do not interfere with the wall effects under test.
	return 0;
}

s32 __wrap_cdTestLos04(const coord *frompos, const RoomNum *fromrooms, const coord *topos, u32 types)
{
	(void)frompos, (void)fromrooms, (void)topos, (void)types;
	// Reports a clear line for any pair of points, so in these tests only the shot trace and its
	// own probe can find something in the way.
	return 1;
}

} // extern "C"
