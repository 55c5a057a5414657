/*
 * The z-buffer area: allocation and alignment, stage 0x5a, and the
 * depth-image command of each view with the split-screen offsets.
 */
#include "game/zbuf.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/camera.h"
#include "game/gamefile_svc.h"
#include "game/player.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lib/visvc.h"

namespace {

// Lends the global stage pool a private buffer for one test, and puts the pool, the player slots,
// the match flag and the split option back afterwards so that cases cannot affect each other.
struct ZbufStage {
	explicit ZbufStage(u32 poolbytes = 300u << 10, u32 misalign = 8)
	{
		// The 64 spare bytes leave room for the shifted start. With storage aligned to 16 bytes, a
		// start 8 bytes in is never a multiple of 64, so an aligned result has to come from
		// zbufReset.
		pool.assign(poolbytes + 64, 0);
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], pool.data() + misalign, poolbytes);
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = pool.data() + misalign;
	}
	~ZbufStage()
	{
		// The globals must let go of the buffer here, because the vector is freed right after this
		// body.
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = nullptr;
		for (player *&p : g_Vars.players) {
			delete p;
			p = nullptr;
		}
		g_Vars.normmplayerisrunning = 0;
		optionsSetScreenSplit(0);
	}
	void players(s32 n)
	{
		// Call once per stage: a second call would overwrite the pointers that the destructor
		// deletes.
		for (s32 i = 0; i < n; i++) {
			g_Vars.players[i] = new player();
		}
	}
	/* The depth-image address of the view of player num. */
	static uintptr_t depthImage(s32 num)
	{
		// Stays set after the return.
		g_Vars.currentplayernum = num;
		Gfx gdl[2];
		EXPECT_EQ(zbufConfigureRdp(gdl), gdl + 2);
		EXPECT_EQ(gdl[0].words.w0, 0xE7000000u);
		EXPECT_EQ(gdl[1].words.w0, 0xFE000000u);
		return gdl[1].words.w1;
	}
	std::vector<u8> pool;
};

} // namespace

TEST(Zbuf, ResetAllocatesAnAlignedAreaExceptOnTheTitleStage)
{
	ZbufStage s;
	zbufReset(0x26);
	ASSERT_NE(g_ZbufPtr1, nullptr);
	EXPECT_EQ((uintptr_t)g_ZbufPtr1 % 64, 0u);
	EXPECT_EQ(g_ZbufPtr2, g_ZbufPtr1);
	EXPECT_EQ(g_ZbufWidth, 640u);
	EXPECT_EQ(g_ZbufHeight, 220u);
	EXPECT_EQ(zbufGetAllocation(), g_ZbufPtr1);
	// The whole area lies in the pool's block.
	EXPECT_LE((u8 *)(g_ZbufPtr1 + 640 * 220), s.pool.data() + s.pool.size());

	// With the second pointer cleared, the view can only get the right address below if zbufSwap
	// and the first pointer supply it.
	g_ZbufPtr2 = nullptr;
	zbufSwap();
	EXPECT_EQ(ZbufStage::depthImage(0), (uintptr_t)g_ZbufPtr1);

	zbufReset(0x5a);
	EXPECT_EQ(g_ZbufPtr1, nullptr);
	EXPECT_EQ(g_ZbufPtr2, nullptr);
	EXPECT_EQ(ZbufStage::depthImage(0), 0u);
	Gfx clear;
	EXPECT_EQ(zbufClear(&clear), &clear + 1);
	EXPECT_EQ(clear.words.w0, 0x44000000u);
}

TEST(Zbuf, FullPoolLeavesNoArea)
{
	// 102400 bytes cannot hold 640 * 220 = 140800 elements of any size.
	ZbufStage s(100u << 10);
	zbufReset(0x26);
	EXPECT_EQ(g_ZbufPtr1, nullptr);
	g_Vars.normmplayerisrunning = 1;
	s.players(4);
	// The lower views matter here: an offset subtracted from a null area would wrap to a huge
	// address instead of 0.
	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(ZbufStage::depthImage(i), 0u);
	}
}

TEST(Zbuf, SplitScreenViewsUseTheOffset)
{
	struct Case {
		s32 players;
		bool match;
		u8 split;
		bool offset[4];
	};
	// Only a running match with split 0 moves views: the second of two, the third of three, the
	// last two of four.
	const Case cases[] = {
		{1, true, 0, {false}},
		{2, true, 0, {false, true}},
		{2, false, 0, {false, false}},
		{3, true, 0, {false, false, true}},
		{4, true, 0, {false, false, true, true}},
		{2, true, 1, {false, false}},
		{4, true, 1, {false, false, false, false}},
	};
	for (const Case &c : cases) {
		ZbufStage s;
		s.players(c.players);
		g_Vars.normmplayerisrunning = c.match;
		optionsSetScreenSplit(c.split);
		zbufReset(0x26);
		const uintptr_t base = (uintptr_t)g_ZbufPtr1;
		const uintptr_t off = (uintptr_t)(playerGetFbWidth() * playerGetFbHeight());
		for (s32 i = 0; i < c.players; i++) {
			SCOPED_TRACE(std::to_string(c.players) + " players, split " + std::to_string(c.split) + ", view "
					+ std::to_string(i));
			// A moved address is rounded down to 64 bytes: base 4096 with offset 100 gives 3996,
			// then 3968.
			EXPECT_EQ(ZbufStage::depthImage(i), c.offset[i] ? (base - off) & ~(uintptr_t)63 : base);
		}
	}
}
