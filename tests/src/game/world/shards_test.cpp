/*
 * Shards: the ring by player count, a pane broken into about half the
 * ring with its sound, refused rectangles that only sound, the fall
 * step by step, the 15-step cap, freeing at 150, and the two draws.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/camera.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/shards.h"
#include "assetcatalog_svc.h"
#include "lib/memp.h"
#include "lib/snd.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "sndplayer_recording.h"

namespace {

// Gives the shard code a stage memory pool, players, a sound mapping and a recording sound player,
// all owned by the fixture.
class Shards : public ::testing::Test {
protected:
	std::vector<u8> pool = std::vector<u8>(512u << 10);
	player players[4] = {};
	prop pane = {};
	std::vector<Gfx> gdl = std::vector<Gfx>(2048);
	/* The glass sound carries a config: row 0x78 of the mapping table. */
	std::vector<audiohaldomapping> mappings = std::vector<audiohaldomapping>(0x79, audiohaldomapping{0x45, 1});

	void SetUp() override
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data(), (u32)pool.size());
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data();
		// The player count comes before shardsReset, which picks the ring size from it.
		setPlayers(1);
		g_Vars.stagenum = 0x20;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate240 = 4;
		// A fixed seed makes the random break-up the same on every run.
		rngSetSeed(99);
		sndrec::reset();
		g_AudioConfigs[1] = {400, 2500, 3000, -1, 100, -1, 0, 0};
		g_AudioHaldoMappings = mappings.data();
		g_NumAudioHaldoMappings = (s32)mappings.size();
		psReset();
		shardsReset();
		pane.pos = {{{0, 100, 0}}};
		pane.rooms[0] = 2;
		pane.rooms[1] = -1;
	}
	// These globals point into the fixture's own members, so they are cleared before the members
	// go away.
	void TearDown() override
	{
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		g_Vars.currentplayer = nullptr;
		g_PsChannels = nullptr;
		g_AudioHaldoMappings = nullptr;
		g_NumAudioHaldoMappings = 0;
	}
	// All player slots are emptied first, so going to a smaller count leaves no old player behind.
	// With n = 0 there is no current player either.
	void setPlayers(s32 n)
	{
		memset(g_Vars.players, 0, sizeof(g_Vars.players));
		for (s32 i = 0; i < n; i++) {
			g_Vars.players[i] = &players[i];
			players[i].visionmode = 3;
		}
		g_Vars.currentplayer = n ? &players[0] : nullptr;
	}
	/* A 400 x 300 pane facing +z. */
	void breakPane(s32 type, f32 xmax = 1, f32 ymax = 1)
	{
		// The axes are half sizes and the limits run from -1 to 1 along them: 2 x 200 wide and 2 x
		// 150 high. A smaller xmax or ymax cuts the pane down.
		f32 x[3] = {200, 0, 0}, y[3] = {0, 150, 0}, z[3] = {0, 0, 1};
		shardsCreate(&pane.pos, x, y, z, -1, xmax, -1, ymax, type, &pane);
	}
	// An age of 0 marks a free entry, so only positive ages count.
	s32 living()
	{
		s32 n = 0;
		for (s32 i = 0; i < g_MaxShards; i++) {
			n += g_Shards[i].age60 > 0;
		}
		return n;
	}
};

TEST_F(Shards, PaneBreaksIntoAboutHalfTheRingWithItsSound)
{
	struct Case {
		// The ring is 200 entries divided by the player count and cut down, so 200 / 3 = 66; no
		// player counts as one. For 66 the break must fill between 26 and 33 entries.
		s32 players;
		s32 ring;
	} cases[] = {{0, 200}, {1, 200}, {2, 100}, {3, 66}, {4, 50}};
	for (const Case &c : cases) {
		setPlayers(c.players);
		shardsReset();
		EXPECT_EQ(c.ring, g_MaxShards) << c.players;
		sndrec::reset();
		psReset();
		breakPane(SHARDTYPE_GLASS);
		const s32 n = living();
		EXPECT_GE(n, c.ring * 2 / 5) << c.players;
		EXPECT_LE(n, c.ring / 2) << c.players;
		/* Heard by the players' cameras at the pane: with no player nobody hears it. */
		ASSERT_EQ(c.players ? 1u : 0u, sndrec::of(sndrec::START).size()) << c.players;
		if (c.players) {
			EXPECT_EQ(0x45, sndrec::of(sndrec::START)[0].soundnum);
		}
		// After a reset the shards fill the ring from entry 0, so the first n entries are the
		// living ones. Each takes the pane's room.
		for (s32 i = 0; i < n; i++) {
			EXPECT_EQ(2, g_Shards[i].room);
		}
	}
}

TEST_F(Shards, RectanglesThatCannotBreakOnlySound)
{
	// In order: a strip only 0.001 x 200 = 0.2 wide, a right edge left of the left one, a NaN
	// width and an infinite height.
	struct Case {
		f32 xmax;
		f32 ymax;
	} cases[] = {{-0.999f, 1}, {-3, 1}, {NAN, 1}, {1, INFINITY}};
	for (const Case &c : cases) {
		sndrec::reset();
		psReset();
		breakPane(SHARDTYPE_WOOD, c.xmax, c.ymax);
		EXPECT_EQ(0, living()) << c.xmax << " " << c.ymax;
		EXPECT_EQ(1u, sndrec::of(sndrec::START).size());
	}
	// The ring size is chosen in shardsReset, so the new stage number only counts after another
	// reset. On this stage the ring is empty.
	g_Vars.stagenum = 0x5b;
	shardsReset();
	breakPane(SHARDTYPE_GLASS);
	EXPECT_EQ(0, g_MaxShards);
}

TEST_F(Shards, FallStepByStepAndLiveTwoAndAHalfSeconds)
{
	coord at = {{{0, 0, 0}}};
	shardCreate(1, &at, 0, 10, SHARDTYPE_GLASS);
	shard &s = g_Shards[0];
	// The starting speed is cleared so that only gravity moves the shard. It drops 0, 0.1 and then
	// 0.2, so each step moves by the speed from before it.
	s.vel = {{{0, 0, 0}}};
	const f32 want[] = {0, -0.1f, -0.3f};
	for (f32 y : want) {
		shardsTick();
		EXPECT_NEAR(y, s.pos.y, 1e-5) << y;
	}
	// Together with the three ticks above this makes 148, and the age reads 149 because a new
	// shard starts at 1.
	for (s32 i = 3; i < 148; i++) {
		shardsTick();
	}
	EXPECT_EQ(149, s.age60);
	shardsTick();
	EXPECT_EQ(0, s.age60); /* 150 */

	shardCreate(1, &at, 0, 10, SHARDTYPE_GLASS);
	g_Vars.lvupdate60 = 20;
	shardsTick();
	// The ring moves on to entry 1 although entry 0 is free. A 20-step tick counts as 15, so the
	// age goes from 1 to 16.
	EXPECT_EQ(16, g_Shards[1].age60);
}

TEST_F(Shards, WoodAndGlassDrawTheirOwnKindsAndXrayHidesFarOnes)
{
	coord at = {{{0, 0, 0}}};
	shardCreate(1, &at, 0, 10, SHARDTYPE_WOOD);
	shardCreate(1, &at, 0, 10, SHARDTYPE_GLASS);
	shardCreate(1, &at, 0, 10, SHARDTYPE_BOTTLE);
	// Counts the triangle commands between the start of the list and the end that the draw
	// function returns.
	auto tris = [&](Gfx *(*fn)(Gfx *)) {
		Gfx *end = fn(gdl.data());
		s32 n = 0;
		for (Gfx *g = gdl.data(); g < end; g++) {
			n += (u32)g->words.w0 == 0xbf000000u;
		}
		return n;
	};
	EXPECT_EQ(1, tris(shardsRenderWood));
	EXPECT_EQ(2, tris(shardsRenderGlass));
	EXPECT_EQ(3, tris(shardsRender));

	players[0].visionmode = 1;
	players[0].eraserpos = {{{0, 0, 500}}};
	// The shards are 500 from eraserpos: a reach of 400 hides all three and 1000 shows them again.
	players[0].eraserpropdist = 400;
	EXPECT_EQ(0, tris(shardsRender));
	players[0].eraserpropdist = 1000;
	EXPECT_EQ(3, tris(shardsRender));

	players[0].visionmode = 3;
	players[0].globaldrawworldoffset = {{{-10000, 0, 0}}}; /* 10000 away: not drawn, still flying */
	EXPECT_EQ(0, tris(shardsRender));
	EXPECT_EQ(3, living());
}

} // namespace
