// The video interface: the double-buffered view records, frame buffers per
// stage, shake and blackout as the video layer sees them, and the display-list
// builders' commands.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "frame_fixture.h"
#include "game/player.h"
#include "gamesettings.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvsched.h"

using namespace framefx;

namespace {

// Gives each test a fresh game heap, an empty stage pool and newly initialised g_Vars. The steps
// depend on each other: the heap must exist before mempSetHeap is given its address and size, and
// the pool can be reset only after that.
class Vi : public ::testing::Test {
protected:
	void SetUp() override
	{
		allocateGameHeap();
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		varsInit();
	}
	void TearDown() override
	{
		free(g_MempHeap);
	}
};

TEST_F(Vi, ModeSetsRenderAndBufferSizeButNotTheView)
{
	// An odd view size that neither mode uses, so a mode change that overwrote the view would
	// show.
	viSetViewSize(200, 100);
	viSetMode(2);
	EXPECT_EQ(640, viGetWidth());
	EXPECT_EQ(440, viGetHeight());
	EXPECT_EQ(640, viGetBufWidth());
	EXPECT_EQ(440, viGetBufHeight());
	EXPECT_EQ(200, viGetViewWidth());
	EXPECT_EQ(100, viGetViewHeight());
	viSetMode(1);
	EXPECT_EQ(320, viGetWidth());
	EXPECT_EQ(220, viGetHeight());
}

TEST_F(Vi, HandOverPromotesTheBackRecordAndStartsTheNextFromIt)
{
	viReset(0x26);
	viSetFovY(70.0f);
	viSetZRange(10.0f, 5000.0f);
	// Taken before the hand-over, because viUpdateMode swaps the buffers and this one must then be
	// the front buffer.
	u16 *built = viGetBackBuffer();
	viUpdateMode();
	// The getters now read the new back record, so finding 70 and the depth range there shows that
	// it was copied from the one just promoted.
	EXPECT_FLOAT_EQ(70.0f, viGetFovY());
	zrange z;
	viGetZRange(&z);
	EXPECT_FLOAT_EQ(10.0f, z.near);
	EXPECT_FLOAT_EQ(5000.0f, z.far);
	EXPECT_EQ(built, viGetFrontBuffer());
	EXPECT_NE(viGetBackBuffer(), viGetFrontBuffer());
	ASSERT_NE(nullptr, viGetBackBuffer());
	EXPECT_EQ(0u, (uintptr_t)viGetBackBuffer() % 64);
	EXPECT_EQ(0u, (uintptr_t)viGetFrontBuffer() % 64);
}

TEST_F(Vi, FrameBufferSizesPerStage)
{
	struct Case {
		s32 stage;
		s32 coop;
		int players;
		s32 mode;
		ptrdiff_t size;
	};
	// Static, because g_Vars.players still points at these after the test returns.
	static player p[2];
	// A mode 2 buffer is 640 * 440 pixels of 2 bytes, 563200. In mode 1 one image of 320 * 220
	// takes 140800 bytes; a single player gets twice that, and co-op with two players gets exactly
	// one image. The last case sets a co-op player number but has no second player, so it keeps
	// the larger size.
	for (const Case &c : {Case {0x5a, -1, 1, 2, 563200}, Case {0x4e, -1, 1, 2, 563200}, Case {0x26, -1, 1, 1, 281600},
			 Case {0x26, 1, 2, 1, 140800}, Case {0x26, 1, 1, 1, 281600}}) {
		// Each viReset takes new buffers from the stage pool, so the pool is emptied between
		// cases.
		mempResetPool(MEMPOOL_STAGE);
		g_Vars.coopplayernum = c.coop;
		g_Vars.players[0] = &p[0];
		g_Vars.players[1] = c.players == 2 ? &p[1] : nullptr;
		viReset(c.stage);
		EXPECT_EQ(c.mode, g_ViBackData->mode) << c.stage;
		// The two buffers lie next to each other, so the distance between them is the size of one.
		EXPECT_EQ(c.size, (u8 *)g_FrameBuffers[1] - (u8 *)g_FrameBuffers[0]) << c.stage;
	}
}

TEST_F(Vi, NoStagePoolMeansNoFrameBuffersAndNoCrash)
{
	// With the pool disabled viReset gets no memory; the hand-over and the list builder must then
	// cope with null buffers.
	mempDisablePool(MEMPOOL_STAGE);
	viReset(0x26);
	EXPECT_EQ(nullptr, viGetBackBuffer());
	EXPECT_EQ(nullptr, viGetFrontBuffer());
	viUpdateMode();
	Gfx list[8];
	EXPECT_EQ(list + 1, vi0000b1d0(list)) << "no player: only the colour image";
}

TEST_F(Vi, ShakeAlternatesForNineteenRetracesThenStops)
{
	openFakeVideo();
	g_ViShakeDirection = 1;
	viShake(20.0f);
	EXPECT_EQ(20, g_ViShakeTimer);
	std::vector<int> offsets;
	// Runs three retraces past the last shaken one to show that the window stays at 0. The timer
	// starts at 20, but only 19 retraces move the window.
	for (int i = 0; i < 22; i++) {
		viHandleRetrace();
		offsets.push_back(g_ren.gameWindow.y);
	}
	for (int i = 0; i < 19; i++) {
		EXPECT_EQ(i % 2 == 0 ? 14 : -14, offsets[i]) << i;
	}
	for (int i = 19; i < 22; i++) {
		EXPECT_EQ(0, offsets[i]) << i;
	}

	// A negative intensity is held at 0, yet the call still starts the timer again.
	viShake(-1.0f);
	EXPECT_EQ(0, g_ViShakeIntensity);
	EXPECT_EQ(20, g_ViShakeTimer);

	g_ViShakeIntensityMult = 0.5f;
	viShake(10.0f);
	EXPECT_EQ(5, g_ViShakeIntensity);
	// A multiplier left at 0.5 would halve the shakes of later tests, as it just turned 10 into 5.
	g_ViShakeIntensityMult = 1.0f;
}

TEST_F(Vi, BlackoutHoldsUntilReleasedThenLiftsAfterTwoRetraces)
{
	EXPECT_EQ(3, g_ViUnblackTimer) << "black from the start";
	viBlack(1);
	// While black is requested the updates do not count the timer down, however many there are.
	for (int i = 0; i < 5; i++) {
		__scUpdateViMode();
	}
	EXPECT_EQ(3, g_ViUnblackTimer);
	// After the release the first update takes the timer from 3 to 1 and the second to 0, where it
	// stays.
	viBlack(0);
	__scUpdateViMode();
	EXPECT_EQ(1, g_ViUnblackTimer);
	__scUpdateViMode();
	EXPECT_EQ(0, g_ViUnblackTimer);
	__scUpdateViMode();
	EXPECT_EQ(0, g_ViUnblackTimer);

	// A new stage's buffers lift the blackout at the next hand-over.
	viBlack(1);
	viReset(0x26);
	viUpdateMode();
	EXPECT_EQ(2, g_ViUnblackTimer);
}

TEST_F(Vi, FillColourPacksFiveBitsPerChannelTwice)
{
	struct Case {
		s32 r, g, b;
		uintptr_t word;
	};
	// Each channel keeps its top five bits, and the lowest bit is set. Red 255 becomes 31, and 31
	// << 11 with that bit is 0xf801; blue gives 31 << 1 with the bit, 0x003f. The 16-bit pixel is
	// then repeated in both halves of the word.
	for (const Case &c : {Case {255, 0, 0, 0xf801f801}, Case {0, 0, 255, 0x003f003f}, Case {0, 0, 0, 0x00010001},
			 Case {255, 255, 255, 0xffffffff}}) {
		Gfx g[2] = {};
		EXPECT_EQ(g + 1, viSetFillColour(g, c.r, c.g, c.b));
		EXPECT_EQ(0xf7000000u, g[0].words.w0);
		EXPECT_EQ(c.word, g[0].words.w1) << c.r << " " << c.g << " " << c.b;
	}
}

TEST_F(Vi, FillBufferCoversTheWholeFrameBuffer)
{
	viSetMode(1);
	Gfx g[4] = {};
	ASSERT_EQ(g + 3, viFillBuffer(g));
	EXPECT_EQ(0xba001402u, g[0].words.w0);
	EXPECT_EQ(0x00300000u, g[0].words.w1);
	// The corner is the last pixel inside the buffer, 319 and 219 for 320 by 220, stored in
	// quarter pixels, hence the shift by 2 for y and by 12 + 2 for x.
	EXPECT_EQ(0xf6000000u | (319u << 14) | (219u << 2), g[1].words.w0);
	EXPECT_EQ(0u, g[1].words.w1);
	EXPECT_EQ(0xe7000000u, g[2].words.w0);
}

// Player 1's view covers rows 10 to 109 and player 2's rows 111 to 210 of 220. That leaves rows 0
// to 9, row 110 and rows 211 to 219 to be painted.
TEST_F(Vi, TwoPlayerHorizontalSplitDrawsBarsAndOneLine)
{
	static player p[2] = {};
	p[0].viewleft = 0;
	p[0].viewtop = 10;
	p[0].viewwidth = 320;
	p[0].viewheight = 100;
	p[1].viewleft = 0;
	p[1].viewtop = 111;
	p[1].viewwidth = 320;
	p[1].viewheight = 100;
	g_Vars.players[0] = &p[0];
	g_Vars.players[1] = &p[1];
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	g_Vars.currentplayerindex = 0;
	viSetMode(1);

	Gfx g[32] = {};
	Gfx *end = viRenderViewportEdges(g);
	// Fill cycle, scissor, colour; top bar, bottom bar, the line above player 2.
	ASSERT_EQ(3 + 2 * 3, end - g);
	EXPECT_EQ(0xed000000u, g[1].words.w0);
	// Unlike the rectangles, the scissor's far edge is exclusive: 320 and 220, not 319 and 219.
	EXPECT_EQ(((uintptr_t)(320 * 4) << 12) | (220 * 4), g[1].words.w1);
	EXPECT_EQ(0x00010001u, g[2].words.w1);
	// Unpacks a rectangle as left, top, right, bottom. The upper left corner is in w1 and the
	// lower right in w0; the shifts drop the two fraction bits.
	auto rect = [](const Gfx &c) {
		return std::vector<int> {(int)((c.words.w1 >> 14) & 0x3ff), (int)((c.words.w1 >> 2) & 0x3ff),
			(int)((c.words.w0 >> 14) & 0x3ff), (int)((c.words.w0 >> 2) & 0x3ff)};
	};
	EXPECT_EQ((std::vector<int> {0, 0, 319, 9}), rect(g[3]));
	EXPECT_EQ((std::vector<int> {0, 211, 319, 219}), rect(g[5]));
	EXPECT_EQ((std::vector<int> {0, 110, 319, 110}), rect(g[7]));

	// Only the first player in the render order draws them.
	g_Vars.currentplayerindex = 1;
	// The second player still gets the three set-up commands, but no rectangles.
	EXPECT_EQ(g + 3, viRenderViewportEdges(g));
}

TEST_F(Vi, ViewportAndProjectionOfTheCurrentView)
{
	static player p = {};
	g_Vars.currentplayer = &p;
	viSetViewPosition(10, 20);
	viSetFovAspectAndSize(60.0f, 1.5f, 300, 200);
	Gfx g[4] = {};
	ASSERT_EQ(g + 3, vi0000b1a8(g));
	Vp *vp = viGetCurrentPlayerViewport();
	// The viewport lives in the player, in the slot of the current back index, and the display
	// list points at it directly.
	ASSERT_EQ(&p.viewport[g_ViBackIndex], vp);
	EXPECT_EQ(600, vp->vp.vscale[0]);
	EXPECT_EQ(400, vp->vp.vscale[1]);
	// Scale is half the view's size and translation its centre, both in quarter pixels. For x the
	// centre is 10 + 150 = 160, stored as 640.
	EXPECT_EQ(10 * 4 + 300 * 2, vp->vp.vtrans[0]);
	EXPECT_EQ(20 * 4 + 200 * 2, vp->vp.vtrans[1]);
	EXPECT_EQ(0x03800010u, g[0].words.w0);
	EXPECT_EQ((uintptr_t)vp, g[0].words.w1);
	EXPECT_EQ(0x01030040u, g[1].words.w0);
	EXPECT_EQ((uintptr_t)var80092870, g[1].words.w1);
	EXPECT_EQ(0xbc00000eu, g[2].words.w0);
	EXPECT_EQ(g_ViPerspScale, g[2].words.w1);
	EXPECT_NE(0, g_ViPerspScale);
	g_Vars.currentplayer = nullptr;
}

TEST_F(Vi, EachViewsProjectionFollowsItsFieldOfViewAspectAndDepthRange)
{
	static player p = {};
	g_Vars.currentplayer = &p;
	viSetViewPosition(0, 0);
	struct Case {
		// The first two cases are equal; after that one value changes at a time. Going back from
		// 45 to 60 degrees would expose a matrix left over from the view before.
		f32 fovy, aspect, zfar;
	} cases[] = {{60, 1.5f, 10000}, {60, 1.5f, 10000}, {45, 1.5f, 10000}, {60, 1.5f, 10000}, {60, 2, 10000},
		{60, 2, 5000}};
	const Mtx *last = nullptr;
	for (const Case &c : cases) {
		viSetFovAspectAndSize(c.fovy, c.aspect, 320, 240);
		// Written straight into the back record, and before vi0000b1a8, which builds the
		// projection from it.
		g_ViBackData->zfar = c.zfar;
		Gfx g[4] = {};
		ASSERT_EQ(g + 3, vi0000b1a8(g));
		Mtxf want;
		u16 scale = 0;
		guPerspectiveF(want.m, &scale, c.fovy, c.aspect, g_ViBackData->znear, c.zfar, 1.0f);
		Mtx wantl;
		guMtxF2L(want.m, &wantl);
		// Compares bytes, so the result must match guPerspectiveF exactly, not just closely.
		EXPECT_EQ(0, memcmp(&want, &var80092830, sizeof(want))) << c.fovy << " " << c.aspect << " " << c.zfar;
		EXPECT_EQ(0, memcmp(&wantl, var80092870, sizeof(wantl))) << c.fovy << " " << c.aspect << " " << c.zfar;
		EXPECT_EQ(scale, g_ViPerspScale) << c.fovy << " " << c.aspect << " " << c.zfar;
		EXPECT_NE(last, var80092870) << "every view loads a matrix of its own frame";
		EXPECT_EQ((uintptr_t)var80092870, g[1].words.w1);
		last = var80092870;
	}
	g_Vars.currentplayer = nullptr;
}

} // namespace
