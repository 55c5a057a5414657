/*
 * Blood splats on a floor and a window: a wounded or dead character ticked
 * frame by frame over a floor (the background is wrapped: one floor plane
 * in room 1), and sprays from a wound onto glass and a crate (real model
 * hit tests on fixture models, camera space and world space one). The decal
 * calls are recording fakes of the wall-hit stand-ins.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/chr.h"
#include "game/player.h"
#include "game/propshot.h"
#include "game/setup.h"
#include "game/splat.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "model_env.h"
#include "modelhit_fixture.h"

using qvtest::BoxSpec;
using qvtest::HitModelFile;
using qvtest::LoadedModel;
using qvtest::Tri;

namespace {

struct Decal {
	s16 texnum;
	prop *objprop;
	u8 minalpha;
	s32 xlu;
	f32 width, height;
	u32 timermax;
};

struct SplatWorld {
	f32 floory = -1e9f; // the floor plane's height (far below: no floor)
	std::vector<Decal> decals;
	s32 removed = 0;
};

SplatWorld *g_Splat;

class SplatTest : public ::testing::Test {
protected:
	SplatWorld world;
	chrdata chr{};
	prop p{};
	player pl{};
	Mtxf ident;

	void SetUp() override
	{
		qvtest::modelEnvResetHeap();
		g_Splat = &world;
		p.type = PROPTYPE_CHR;
		p.chr = &chr;
		p.rooms[0] = 1;
		p.rooms[1] = -1;
		p.pos = {{{100, 0, 100}}};
		chr.prop = &p;
		splatResetChr(&chr);
		g_Vars.lvupdate60 = 1;
		mtx4LoadIdentity(&ident);
		pl.projectionmtx = &ident;
		pl.worldtoscreenmtx = &ident;
		g_Vars.currentplayer = &pl;
		rngSetSeed(77);
	}

	void TearDown() override
	{
		g_Splat = nullptr;
		g_Vars.currentplayer = nullptr;
		g_Vars.onscreenprops = g_Vars.endonscreenprops = nullptr;
	}

	/* Ticks the character n frames; returns the frames (1-based) on which a decal appeared. */
	std::vector<s32> tick(s32 n)
	{
		std::vector<s32> frames;
		for (s32 i = 1; i <= n; i++) {
			const size_t before = world.decals.size();
			splatTickChr(&p);
			if (world.decals.size() > before) {
				frames.push_back(i);
			}
		}
		return frames;
	}
};

TEST_F(SplatTest, WoundedDripsArePacedByTheShotsTaken)
{
	world.floory = -10;
	chr.bulletstaken = 7;
	const auto frames = tick(120);
	ASSERT_GE(frames.size(), 3u);
	EXPECT_EQ(frames[1] - frames[0], 35);
	EXPECT_EQ(frames[2] - frames[1], 35);
	for (const Decal &d : world.decals) {
		EXPECT_EQ(d.texnum, 12); // the wounded drip's texture
		EXPECT_EQ(d.timermax, 80u);
	}

	// Characters that never bleed and characters with no shots taken leave nothing.
	struct Case {
		const char *what;
		u8 bullets;
		u8 race;
		u32 chrflags;
	} quiet[] = {{"no shots", 0, 0, 0}, {"race 2", 7, 2, 0}, {"race 4", 7, 4, 0}, {"flag 0x400", 7, 0, 0x400}};
	for (const Case &c : quiet) {
		world.decals.clear();
		splatResetChr(&chr);
		chr.bulletstaken = c.bullets;
		chr.race = c.race;
		chr.chrflags = c.chrflags;
		EXPECT_TRUE(tick(200).empty()) << c.what;
	}
}

TEST_F(SplatTest, EightDripsAtOneSpotThenNoneUntilFortyUnitsAway)
{
	world.floory = -10;
	chr.bulletstaken = 1;
	g_Vars.lvupdate60 = 250; // every frame passes the pacing
	EXPECT_EQ(tick(20).size(), 8u);

	p.pos.x += 30; // still near the last drop
	EXPECT_TRUE(tick(5).empty());
	p.pos.x += 15; // 45 from it
	EXPECT_EQ(tick(1).size(), 1u);
	EXPECT_EQ(chr.splatsdroppedhere, 1);
}

TEST_F(SplatTest, NothingWithin180LeavesNoSplat)
{
	world.floory = -200; // 250 below the ray's start
	chr.bulletstaken = 7;
	EXPECT_TRUE(tick(100).empty());
	EXPECT_GT(chr.tickssincesplat, 90); // the pacing was never reset
}

TEST_F(SplatTest, FortiethWoundedDripRemovesTheOldest)
{
	world.floory = -10;
	chr.bulletstaken = 7;
	chr.woundedsplatsadded = 39;
	chr.tickssincesplat = 100;
	tick(1);
	EXPECT_EQ(world.decals.size(), 1u);
	EXPECT_EQ(world.removed, 1);
	EXPECT_EQ(chr.woundedsplatsadded, 39);
}

TEST_F(SplatTest, DeadCharacterDripsAfterThirtyTicks)
{
	world.floory = -10;
	chr.bulletstaken = 1;
	chr.actiontype = 5;
	const auto frames = tick(40);
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(frames[0], 32); // more than 30 sixtieths
	EXPECT_GE(world.decals[0].texnum, 9);
	EXPECT_LE(world.decals[0].texnum, 11);
	EXPECT_EQ(world.decals[0].timermax, 150u);
}

TEST_F(SplatTest, SprayOntoAWindowIsTranslucentFromAlpha64)
{
	struct Case {
		const char *what;
		u8 objtype;
		u8 minalpha;
		s32 xlu;
	} cases[] = {{"window", OBJTYPE_GLASS, 64, 1}, {"crate", 0, 192, 0}};

	for (const Case &c : cases) {
		world.decals.clear();
		HitModelFile file({{5, {-50, -50, -10}, {50, 50, 10}, {Tri{{{{-40, -40, 0}}, {{40, -40, 0}}, {{0, 40, 0}}}}}}});
		LoadedModel lm(file.b.bytes(), false);
		lm.m.matrices = lm.mtx.data();
		for (Mtxf &m : lm.mtx) {
			mtx4LoadIdentity(&m);
		}
		lm.mtx[0].m[3][2] = -150; // 50 behind the wound
		defaultobj obj{};
		prop objprop{};
		obj.type = c.objtype;
		obj.model = &lm.m;
		obj.prop = &objprop;
		objprop.type = PROPTYPE_OBJ;
		objprop.obj = &obj;
		objprop.flags = PROPFLAG_ONSCREEN;
		prop *list[1] = {&objprop};
		g_Vars.onscreenprops = list;
		g_Vars.endonscreenprops = list + 1;

		shotdata shot{};
		shot.gunpos3d = shot.gunpos2d = {{{0, 0, 0}}};
		shot.gundir3d = shot.gundir2d = {{{0, 0, -1}}};
		shot.distance = SHOT_MAXDIST;
		coord wound = {{{0, 0, -100}}};
		EXPECT_EQ(splatsCreate(1, 0.8f, &p, &shot, &wound, &wound, 0, 0, 50, nullptr, 0), 1) << c.what;
		ASSERT_EQ(world.decals.size(), 1u) << c.what;
		EXPECT_EQ(world.decals[0].objprop, &objprop) << c.what;
		EXPECT_EQ(world.decals[0].minalpha, c.minalpha) << c.what;
		EXPECT_EQ(world.decals[0].xlu, c.xlu) << c.what;
		EXPECT_GE(world.decals[0].width, 5 * 0.8f * 0.5f) << c.what;
		EXPECT_LE(world.decals[0].width, 50 * 0.8f) << c.what;
	}
}

} // namespace

extern "C" {

void __wrap_wallhitCreateWith20Args(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
		RoomNum room, prop *objprop, prop *chrprop, s8 mtxindex, s8 flag, chrdata *chr, f32 width, f32 height,
		u8 minalpha, u8 maxalpha, s32 rotdeg, u32 timermax, u32 timerspeed, s32 xlu)
{
	(void)relpos, (void)normal, (void)viewpos, (void)edge1, (void)edge2, (void)room, (void)chrprop, (void)mtxindex;
	(void)flag, (void)chr, (void)maxalpha, (void)rotdeg, (void)timerspeed;
	g_Splat->decals.push_back({texnum, objprop, minalpha, xlu, width, height, timermax});
}

void __wrap_wallhitRemoveOldestWoundedSplatByChr(prop *chrprop)
{
	(void)chrprop;
	g_Splat->removed++;
}

modelrodata_bbox *objFindBboxRodata(defaultobj *obj)
{
	modelnode *root = obj && obj->model ? obj->model->definition->rootnode : nullptr;
	return root && root->child ? &root->child->rodata->bbox : nullptr;
}

// The floor: a horizontal plane in room 1 that a downward ray meets.
s32 __wrap_bgTestHitInRoom(const coord *frompos, const coord *topos, s32 roomnum, hitthing *hitthing)
{
	const f32 y = g_Splat ? g_Splat->floory : -1e9f;
	if (roomnum != 1 || !(frompos->y > y && topos->y < y)) {
		return 0;
	}
	const f32 t = (frompos->y - y) / (frompos->y - topos->y);
	*hitthing = {};
	hitthing->pos = {{{frompos->x + (topos->x - frompos->x) * t, y, frompos->z + (topos->z - frompos->z) * t}}};
	hitthing->unk0c = {{{0, 1, 0}}};
	return 1;
}

void __wrap_portal00018148(const coord *pos1, const coord *pos2, const RoomNum *rooms1, RoomNum *rooms2,
		RoomNum *rooms3, s32 max)
{
	(void)pos1, (void)pos2, (void)rooms1, (void)max;
	rooms2[0] = 1;
	rooms2[1] = -1;
	rooms3[0] = 1;
	rooms3[1] = -1;
}

} // extern "C"
