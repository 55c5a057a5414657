/*
 * Sparks: groups used in turn and the type that never takes over, ring
 * slots taken from older groups, lifetimes, reflected velocity with the
 * caller's normal normalised, the tick's deceleration and weight, the
 * custom registry's reuse, cap and refusals, and the draw (visibility,
 * x-ray range and fade, one triangle per live particle).
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/camera.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/sparks.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"

namespace {

class Sparks : public ::testing::Test {
protected:
	std::vector<room> rooms = std::vector<room>(4);
	player viewer = {};
	Mtxf worldtocam = {};
	std::vector<Gfx> gdl = std::vector<Gfx>(4096);

	void SetUp() override
	{
		rngSetSeed(1234);
		sparksReset();
		sparksResetCustomTypes();
		g_Rooms = rooms.data();
		g_Vars.roomcount = (s32)rooms.size();
		g_Vars.lvupdate60 = 1;
		g_Vars.stagenum = 0x20;
		viewer.cam_look = {{{0, 0, -1}}};
		viewer.fovy = 60;
		viewer.visionmode = 3;
		g_Vars.currentplayer = &viewer;
		mtx4LoadIdentity(&worldtocam);
		camSetWorldToScreenMtxf(&worldtocam);
	}
	void TearDown() override
	{
		g_Vars.currentplayer = nullptr;
		g_Rooms = nullptr;
		g_Vars.roomcount = 0;
		sparksResetCustomTypes();
	}

	/* A row with no spread, so each particle moves with the burst's base velocity alone. */
	static sparktype still(u16 numsparks, s16 speed = 0)
	{
		sparktype row = g_SparkTypes[16];
		row.unk00 = 0;
		row.unk02 = speed;
		row.numsparks = numsparks;
		row.unk18 = 0;
		return row;
	}
	void burst(s32 type, s32 room = 1)
	{
		coord pos = {{{0, 0, -500}}};
		sparksCreate(room, nullptr, &pos, nullptr, nullptr, type);
	}
	/* Triangles drawn for the current player. */
	s32 triangles()
	{
		Gfx *end = sparksRender(gdl.data());
		s32 n = 0;
		for (Gfx *g = gdl.data(); g < end; g++) {
			n += (u32)g->words.w0 == 0xbf000000u;
		}
		return n;
	}
};

TEST_F(Sparks, GroupsAreUsedInTurnAndTypeFifteenNeverTakesOver)
{
	for (s32 i = 0; i < 10; i++) {
		burst(7); /* 5 sparks each: no group loses slots to another */
	}
	EXPECT_EQ(50, g_NextSparkIndex);
	sparksTick();
	burst(1); /* the 11th takes over group 0 while it lives */
	EXPECT_EQ(1, g_SparkGroups[0].type);
	EXPECT_EQ(1, g_SparkGroups[0].age);

	const s32 next = g_NextSparkIndex;
	const s32 nextgroup = g_NextSparkGroupIndex;
	burst(15);
	EXPECT_EQ(next, g_NextSparkIndex);
	EXPECT_EQ(nextgroup, g_NextSparkGroupIndex);
	for (const sparkgroup &g : g_SparkGroups) {
		EXPECT_NE(15, g.type);
	}

	/* With a free group, type 15 takes the first free one. */
	g_SparkGroups[6].age = 0;
	burst(15);
	EXPECT_EQ(15, g_SparkGroups[6].type);
}

TEST_F(Sparks, BurstWrappingTheRingShortensTheOwnerOfTheSlots)
{
	const sparktype row = still(16);
	const s32 sixteen = sparksRegisterCustomType(&row);
	ASSERT_EQ(SPARKTYPE_CUSTOM_FIRST, sixteen);
	for (s32 i = 0; i < 6; i++) {
		burst(0); /* 15 each: slots 0 .. 89 */
	}
	ASSERT_EQ(90, g_NextSparkIndex);
	burst(sixteen);
	EXPECT_EQ(6, g_NextSparkIndex);
	EXPECT_EQ(90, g_SparkGroups[6].startindex);
	EXPECT_EQ(16, g_SparkGroups[6].numsparks);
	EXPECT_EQ(6, g_SparkGroups[0].startindex);
	EXPECT_EQ(9, g_SparkGroups[0].numsparks);
	EXPECT_EQ(15, g_SparkGroups[1].numsparks);
}

TEST_F(Sparks, GroupLivesItsTypesLifetime)
{
	struct Case {
		s32 type;
		s32 ticks;
	} cases[] = {{3, 5}, {9, 10}, {0, 60}};
	for (const Case &c : cases) {
		sparksReset();
		burst(c.type);
		for (s32 i = 0; i < c.ticks - 1; i++) {
			sparksTick();
		}
		EXPECT_GT(g_SparkGroups[0].age, 0) << c.type;
		sparksTick();
		EXPECT_EQ(0, g_SparkGroups[0].age) << c.type;
		sparksTick();
		EXPECT_EQ(0, g_SparksAreActive);
	}
}

TEST_F(Sparks, ReflectedVelocityAndTheTick)
{
	const sparktype row = still(1, 50);
	const s32 type = sparksRegisterCustomType(&row);
	coord pos = {{{0, 0, 0}}};
	coord dir = {{{1, -1, 0}}};
	coord normal = {{{0, 2, 0}}};
	sparksCreate(1, nullptr, &pos, &dir, &normal, type);
	EXPECT_FLOAT_EQ(1, normal.y); /* the caller's normal is normalised in place */
	const spark &s = g_Sparks[0];
	EXPECT_NEAR(35.3553f, s.speed.x, 1e-3);
	EXPECT_NEAR(35.3553f, s.speed.y, 1e-3);
	EXPECT_FLOAT_EQ(0, s.speed.z);

	const coord before = s.speed;
	sparksTick();
	EXPECT_FLOAT_EQ(before.x * (1 - row.decel), s.speed.x);
	EXPECT_FLOAT_EQ(before.y - before.y * row.decel - row.weight, s.speed.y);
	EXPECT_FLOAT_EQ(s.speed.x, s.pos.x);

	/* With a direction alone, only base speeds of -1 .. 1 move the burst: ten times the direction. */
	sparksReset();
	const sparktype slow = still(1, 1);
	sparksCreate(1, nullptr, &pos, &dir, nullptr, sparksRegisterCustomType(&slow));
	EXPECT_FLOAT_EQ(10, g_Sparks[0].speed.x);
	sparksReset();
	sparksCreate(1, nullptr, &pos, &dir, nullptr, type);
	EXPECT_FLOAT_EQ(0, g_Sparks[0].speed.x);
}

TEST_F(Sparks, CustomRegistryReusesEqualRowsAndRefusesWhenFullOrBroken)
{
	EXPECT_EQ(27, sparksRegisterCustomTintedType(0x11223344, 0x55667788));
	EXPECT_EQ(27, sparksRegisterCustomTintedType(0x11223344, 0x55667788));
	EXPECT_TRUE(sparksTypeClonesRowExceptColors(27, 16));
	u32 c1 = 0, c2 = 0;
	EXPECT_EQ(1, sparksTypeColors(27, &c1, &c2));
	EXPECT_EQ(0x11223344u, c1);
	EXPECT_EQ(0x55667788u, c2);
	EXPECT_EQ(0, sparksTypeColors(28, &c1, &c2));
	for (u32 i = 1; i < 16; i++) {
		EXPECT_EQ(27 + (s32)i, sparksRegisterCustomTintedType(i, i));
	}
	EXPECT_EQ(16, sparksCustomTypeCount());
	EXPECT_TRUE(sparkTypenumLive(42));
	EXPECT_FALSE(sparkTypenumLive(43));
	EXPECT_EQ(&g_SparkTypes[0], sparkTypeFor(43));
	EXPECT_EQ(&g_SparkTypes[0], sparkTypeFor(-2));

	LogMark log;
	EXPECT_EQ(-1, sparksRegisterCustomTintedType(99, 99));
	EXPECT_EQ(1u, log.count("SPARK.CUSTOM_ROW_FAIL: custom spark registry exhausted (cap 16); row not registered"));

	sparksResetCustomTypes();
	sparktype broken = still(5);
	broken.maxage = 0;
	EXPECT_EQ(-1, sparksRegisterCustomType(&broken));
	broken = still(5);
	broken.weight = NAN;
	EXPECT_EQ(-1, sparksRegisterCustomType(&broken));
	EXPECT_EQ(-1, sparksRegisterCustomType(nullptr));
	sparktype big = still(5000);
	const s32 t = sparksRegisterCustomType(&big);
	ASSERT_EQ(27, t);
	EXPECT_EQ(SPARKS_MAX, sparkTypeFor(t)->numsparks);
	burst(t);
	EXPECT_EQ(0, g_NextSparkIndex); /* exactly one lap of the ring */
}

TEST_F(Sparks, PaintballRecoloursItsSharedRowNeverBlack)
{
	for (s32 i = 0; i < 20; i++) {
		burst(25);
		EXPECT_EQ(0xffu, g_SparkTypes[25].unk1c & 0xff);
		EXPECT_NE(0u, g_SparkTypes[25].unk1c & 0xffffff00u);
		EXPECT_NE(0u, g_SparkTypes[25].unk20 & 0xffffff00u);
	}
}

TEST_F(Sparks, DrawsOneTriangleForEachLiveParticleOfVisibleGroups)
{
	burst(0, 1);
	EXPECT_EQ(0, triangles()); /* room 1 is not on screen */
	rooms[1].flags |= ROOMFLAG_ONSCREEN;
	s32 alive = 0;
	for (s32 i = 0; i < 15; i++) {
		alive += g_Sparks[i].ttl > 0;
	}
	EXPECT_EQ(alive, triangles());

	/* A group with a prop draws by the prop's own flag; a room past the table draws nothing. */
	prop owner = {};
	coord pos = {{{0, 0, -500}}};
	sparksReset();
	sparksCreate(99, &owner, &pos, nullptr, nullptr, 7);
	EXPECT_EQ(0, triangles());
	owner.flags |= PROPFLAG_ONSCREEN;
	EXPECT_GT(triangles(), 0);
	sparksReset();
	sparksCreate(99, nullptr, &pos, nullptr, nullptr, 7);
	EXPECT_EQ(0, triangles());
}

TEST_F(Sparks, TheGroupMatrixPlacesEachParticleAtTheGroupInTwentiethsOfAUnit)
{
	// The world-to-camera matrix is the identity: each vertex the group matrix transforms lands at the group's
	// position plus a twentieth of its own, with w 1 (a w of 0.05 would draw the group 20 times as far away).
	rooms[1].flags |= ROOMFLAG_ONSCREEN;
	coord at = {{{40, -20, -500}}};
	sparksCreate(1, nullptr, &at, nullptr, nullptr, 0);
	Gfx *end = sparksRender(gdl.data());
	const Mtx *mtx = nullptr;
	const Vtx *vertices = nullptr;
	for (Gfx *g = gdl.data(); g < end && !vertices; g++) {
		if ((u32)g->words.w0 == 0x01020040u) {
			mtx = (const Mtx *)g->words.w1;
		} else if ((u32)g->words.w0 == 0x04200024u) {
			vertices = (const Vtx *)g->words.w1;
		}
	}
	ASSERT_TRUE(mtx && vertices);
	Mtxf m;
	mtx00016798(mtx, &m);
	for (s32 i = 0; i < 3; i++) {
		const f32 v[4] = {(f32)vertices[i].x, (f32)vertices[i].y, (f32)vertices[i].z, 1};
		f32 out[4] = {};
		for (s32 c = 0; c < 4; c++) {
			for (s32 r = 0; r < 4; r++) {
				out[c] += v[r] * m.m[r][c];
			}
		}
		EXPECT_NEAR(1.0f, out[3], 1e-4f) << i;
		for (s32 k = 0; k < 3; k++) {
			EXPECT_NEAR(at.f[k] + v[k] * 0.05f, out[k] / out[3], 0.01f) << i << " " << k;
		}
	}
}

TEST_F(Sparks, XrayHidesSparksBeyondItsRangeAndFadesTheOuterEdge)
{
	rooms[1].flags |= ROOMFLAG_ONSCREEN;
	viewer.visionmode = 1;
	viewer.eraserpos = {{{0, 0, 0}}};
	struct Case {
		f32 range;
		bool drawn;
		u32 alpha;
	} cases[] = {{400, false, 0}, {1000, true, 0xff}, {600, true, 170}}; /* 500 away: 50 into the outer 150 */
	for (const Case &c : cases) {
		sparksReset();
		burst(7); /* type 7: 5 sparks, alpha 0xff, no fade before its end */
		viewer.eraserpropdist = c.range;
		Gfx *end = sparksRender(gdl.data());
		const u32 *cols = nullptr;
		for (Gfx *g = gdl.data(); g < end; g++) {
			if ((u32)g->words.w0 == 0x07040008u) {
				cols = (const u32 *)g->words.w1;
			}
		}
		EXPECT_EQ(c.drawn, cols != nullptr) << c.range;
		if (cols) {
			const u8 *bytes = (const u8 *)cols;
			EXPECT_NEAR((f32)c.alpha, (f32)bytes[3], 1.0f) << c.range;
			EXPECT_EQ(0x3f, bytes[2]); /* x-ray blue */
		}
	}
}

} // namespace
