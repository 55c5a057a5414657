/*
 * Smoke clouds: emission ages, the 15-step cap, the hand and source
 * hold-backs, the stop rules of creation, freeing, the stages without
 * smoke, and the draw (pulled toward the camera, faded in, x-ray range).
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "game/bg.h"
#include "game/camera.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/smoke.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"

namespace {

class Smoke : public ::testing::Test {
protected:
	std::vector<u8> pool = std::vector<u8>(512u << 10);
	std::vector<room> rooms = std::vector<room>(4);
	player one = {};
	player two = {};
	Mtxf identity = {};
	std::vector<Gfx> gdl = std::vector<Gfx>(1024);
	coord at = {{{0, 0, -300}}};
	RoomNum inroom[2] = {1, -1};

	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		g_Rooms = rooms.data();
		g_Vars.roomcount = (s32)rooms.size();
		g_Vars.maxprops = 64;
		varsReset();
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.players[0] = &one;
		g_Vars.currentplayer = &one;
		one.visionmode = 3;
		g_Vars.stagenum = 0x20;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate240 = 4;
		rngSetSeed(7);
		mtx4LoadIdentity(&identity);
		camSetProjectionMtxF(&identity);
		camSetWorldToScreenMtxf(&identity);
		smokesInit();
		smokeReset();
	}
	void TearDown() override
	{
		smokeStop();
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
		g_Rooms = nullptr;
		g_Vars.roomcount = 0;
	}

	smoke *make(s16 type) { return smokeCreate(&at, inroom, type); }
	s32 live(const smoke *s)
	{
		s32 n = 0;
		for (const smokepart &p : s->parts) {
			n += p.size > 0;
		}
		return n;
	}
	/* The four vertices and the colour of the first puff drawn, or nulls. */
	void drawFirst(smoke *s, const Vtx **v, const u8 **col)
	{
		*v = nullptr;
		*col = nullptr;
		Gfx *end = smokeRender(s->prop, gdl.data(), 1);
		for (Gfx *g = gdl.data(); g < end; g++) {
			if ((u32)g->words.w0 == 0x04300030u && !*v) {
				*v = (const Vtx *)g->words.w1;
			}
			if ((u32)g->words.w0 == 0x07000004u && !*col) {
				*col = (const u8 *)g->words.w1;
			}
		}
	}
};

TEST_F(Smoke, TypeOneEmitsAtItsSpreadAgesOnly)
{
	smoke *s = make(1);
	ASSERT_NE(nullptr, s);
	std::vector<s32> ages;
	for (s32 i = 0; i < 300; i++) {
		const s32 before = live(s);
		smokeTick(s->prop);
		if (live(s) > before) {
			ages.push_back(s->age);
		}
	}
	EXPECT_EQ((std::vector<s32>{1, 46, 91, 136, 181}), ages);
}

TEST_F(Smoke, LongFrameAdvancesFifteenTicksAndAStillFrameNone)
{
	smoke *s = make(1);
	g_Vars.lvupdate60 = 20;
	smokeTick(s->prop);
	EXPECT_EQ(15, s->age);
	g_Vars.lvupdate240 = 0;
	smokeTick(s->prop);
	EXPECT_EQ(15, s->age);
}

TEST_F(Smoke, MuzzleAndSourceCloudsHoldBackOnlyTheirOwn)
{
	EXPECT_EQ(1, smokeCreateForHand(&at, inroom, 15, 0));
	EXPECT_EQ(0, smokeCreateForHand(&at, inroom, 16, 0));
	EXPECT_EQ(1, smokeCreateForHand(&at, inroom, 15, 1));

	prop *src = g_Smokes[0].prop; /* any prop serves as a source */
	EXPECT_EQ(1, smokeCreateWithSource(src, &at, inroom, 2, 0));
	EXPECT_EQ(0, smokeCreateWithSource(src, &at, inroom, 2, 0));
	EXPECT_EQ(1, smokeCreateWithSource(src, &at, inroom, 22, 0)); /* 22 is never held back */
	smokeClearForProp(src);
	EXPECT_EQ(g_SmokeTypes[2].duration, g_Smokes[3].age);
	EXPECT_EQ(nullptr, g_Smokes[3].source);
}

TEST_F(Smoke, CreationStopsEarlierCloudsByTheRulesOfPlayerCount)
{
	/* One player: muzzle smoke stops the fourth earlier type-7 cloud. */
	for (s32 i = 0; i < 5; i++) {
		make(7);
	}
	make(15);
	for (s32 i = 0; i < 5; i++) {
		EXPECT_EQ(i == 3 ? g_SmokeTypes[7].duration : 0, g_Smokes[i].age) << i;
	}
	smokeStop();
	smokeReset();

	/* Two players: any creation stops every earlier cloud but types 7, 8, 9 and 11. */
	g_Vars.players[1] = &two;
	make(1);
	make(8);
	make(2);
	EXPECT_EQ(g_SmokeTypes[1].duration, g_Smokes[0].age);
	EXPECT_EQ(0, g_Smokes[1].age);
	EXPECT_EQ(0, g_Smokes[2].age);
}

TEST_F(Smoke, FinishedCloudFreesItsSlot)
{
	smoke *s = make(8);
	prop *p = s->prop;
	s32 op = TICKOP_NONE;
	s32 ticks = 0;
	while (op == TICKOP_NONE && ticks < 1000) {
		op = smokeTick(p);
		ticks++;
	}
	EXPECT_EQ(TICKOP_FREE, op);
	EXPECT_EQ(nullptr, s->prop);
	EXPECT_GT(ticks, g_SmokeTypes[8].spreadspeed);
}

TEST_F(Smoke, NoSmokeOnTheMenuStagesAndNoUnknownTypes)
{
	g_Vars.stagenum = 91;
	smokeReset();
	EXPECT_EQ(nullptr, make(1));
	EXPECT_EQ(0, smokeCreateAtPadEffect(nullptr, &at, inroom, 20));
	smokeStop();

	g_Vars.stagenum = 0x20;
	smokeReset();
	LogMark log;
	EXPECT_EQ(nullptr, make(23));
	EXPECT_EQ(nullptr, make(-1));
	EXPECT_EQ(2u, log.count("SMOKE: smoke type"));
	EXPECT_NE(nullptr, make(22));
}

TEST_F(Smoke, PuffIsPulledTowardTheCameraAndFadesIn)
{
	rooms[1].loaded240 = 1;
	smoke *s = make(1);
	smokeTick(s->prop);
	smokepart &part = s->parts[0];
	ASSERT_GT(part.size, 0);
	part.rot = 0;
	part.offset1 = part.offset2 = 0;
	part.size = 30;
	part.count = 30;
	part.alpha = 120;

	const Vtx *v;
	const u8 *col;
	drawFirst(s, &v, &col);
	EXPECT_EQ(nullptr, v); /* room 1 is not on screen */
	rooms[1].flags |= ROOMFLAG_ONSCREEN;

	struct Case {
		f32 dist;
		s32 z;  /* drawn depth, tenths */
		s32 x0; /* first corner, tenths */
	} cases[] = {{300, -2000, -200}, {150, -750, -150}};
	for (const Case &c : cases) {
		part.pos = {{{0, 0, -c.dist}}};
		drawFirst(s, &v, &col);
		ASSERT_NE(nullptr, v) << c.dist;
		EXPECT_EQ(c.z, v[0].z) << c.dist;
		EXPECT_EQ(c.x0, v[0].x) << c.dist;
		EXPECT_EQ(60, col[3]) << c.dist; /* 30 of 60 ticks faded in: half of 120 */
	}

	/* X-ray: beyond the range nothing is drawn; inside, half alpha. */
	one.visionmode = 1;
	one.eraserpos = {{{0, 0, 0}}};
	one.eraserpropdist = 50; /* the puff 150 away is drawn at 75 */
	drawFirst(s, &v, &col);
	EXPECT_EQ(nullptr, v);
	one.eraserpropdist = 1000;
	drawFirst(s, &v, &col);
	ASSERT_NE(nullptr, col);
	EXPECT_EQ(30, col[3]);
}

} // namespace
