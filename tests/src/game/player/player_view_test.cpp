// Viewport geometry of each player by player count, split, screen size,
// cutscene letterbox and return tween; the view aspect and the view set-up.
#include <gtest/gtest.h>

#include "../game/player/player_local.h"
#include "framesvc.h"
#include "game/camera.h"
#include "game/menu.h"
#include "game/options.h"
#include "game/player.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "player_table.h"
#include "video.h"

// Checks the rectangle the current player draws into within a 320 by 220 frame, its aspect, and
// what reaches the video interface. Tests build a player table with allocate, put options, globals
// or the current player in place, then read getters that take no argument. The results therefore
// rest on global state, which TearDown resets so that no layout leaks into the next test.
class PlayerViewTest : public qvtest::PlayerTableTest {
protected:
	void TearDown() override
	{
		optionsSetScreenSize(0);
		optionsSetScreenSplit(0);
		optionsSetCutsceneSubtitles(0);
		g_CutsceneTweenDuration60 = 0;
		g_CutsceneTweenFrac = 0;
		var8009dfc0 = 0;
		g_MenuData.root = 0;
		PlayerTableTest::TearDown();
	}
};

TEST_F(PlayerViewTest, ViewportsByLayout)
{
	// Split views leave a one-pixel gap: the left column is 159 wide and the right starts at 160.
	// Shorter single views are centred: 180 lines give a top of (220 - 180) / 2 = 20, and 136 give
	// 42. Subtitles lift the 180-line cutscene picture to 0, except in the training row.
	struct Case {
		const char *what;
		s32 count, player, split, size, netmode, stagenum;
		bool cutscene, subtitles;
		// A nonzero duration blends from letterbox to normal by t: at 0.25 the height is 180 + 40
		// * 0.25 = 190 and the top is 20 - 20 * 0.25 = 15.
		s32 tween60;
		f32 t;
		s16 width, height, left, top;
	} cases[] = {
		{"4p player 0", 4, 0, 0, 0, 0, 0x1d, false, false, 0, 0, 159, 109, 0, 0},
		{"4p player 1", 4, 1, 0, 0, 0, 0x1d, false, false, 0, 0, 160, 109, 160, 0},
		{"4p player 2", 4, 2, 0, 0, 0, 0x1d, false, false, 0, 0, 159, 110, 0, 110},
		{"4p player 3", 4, 3, 0, 0, 0, 0x1d, false, false, 0, 0, 160, 110, 160, 110},
		{"3p player 2", 3, 2, 0, 2, 0, 0x1d, false, false, 0, 0, 159, 110, 0, 110},
		{"2p side 0", 2, 0, 1, 0, 0, 0x1d, false, false, 0, 0, 159, 220, 0, 0},
		{"2p side 1", 2, 1, 1, 0, 0, 0x1d, false, false, 0, 0, 160, 220, 160, 0},
		{"2p stacked 0", 2, 0, 0, 0, 0, 0x1d, false, false, 0, 0, 320, 109, 0, 0},
		{"2p stacked 1", 2, 1, 0, 1, 0, 0x1d, false, false, 0, 0, 320, 110, 0, 110},
		{"network, 4 slots", 4, 2, 0, 0, 1, 0x1d, false, false, 0, 0, 320, 220, 0, 0},
		{"1p full", 1, 0, 0, 0, 0, 0x1d, false, false, 0, 0, 320, 220, 0, 0},
		{"1p wide", 1, 0, 0, 1, 0, 0x1d, false, false, 0, 0, 320, 180, 0, 20},
		{"1p cinema", 1, 0, 0, 2, 0, 0x1d, false, false, 0, 0, 320, 136, 0, 42},
		{"cutscene full", 1, 0, 0, 0, 0, 0x1d, true, false, 0, 0, 320, 180, 0, 20},
		{"cutscene full, subtitles", 1, 0, 0, 0, 0, 0x1d, true, true, 0, 0, 320, 180, 0, 0},
		{"cutscene full, subtitles, training", 1, 0, 0, 0, 0, 0x26, true, true, 0, 0, 320, 180, 0, 20},
		{"cutscene wide, subtitles", 1, 0, 0, 1, 0, 0x1d, true, true, 0, 0, 320, 180, 0, 0},
		{"cutscene cinema", 1, 0, 0, 2, 0, 0x1d, true, true, 0, 0, 320, 136, 0, 42},
		{"cutscene, two players share", 2, 1, 1, 0, 0, 0x1d, true, false, 0, 0, 320, 180, 0, 20},
		{"return tween t=0.5", 1, 0, 0, 0, 0, 0x1d, false, false, 30, 0.5f, 320, 200, 0, 10},
		{"return tween t=0.25", 1, 0, 0, 0, 0, 0x1d, true, false, 30, 0.25f, 320, 190, 0, 15},
		{"return tween, subtitles", 1, 0, 0, 0, 0, 0x1d, true, true, 30, 0.5f, 320, 200, 0, 0},
		{"return tween wide, subtitles", 1, 0, 0, 1, 0, 0x1d, true, true, 30, 0.5f, 320, 180, 0, 10},
	};
	for (const Case &c : cases) {
		allocate({.count = c.count, .netmode = c.netmode, .stagenum = c.stagenum});
		optionsSetScreenSplit((u8)c.split);
		optionsSetScreenSize(c.size);
		optionsSetCutsceneSubtitles(c.subtitles);
		// The flag goes on player 0 even in the row that looks at player 1, who still gets the
		// full-width cutscene view.
		playerSetCutsceneActive(0, c.cutscene);
		g_CutsceneTweenDuration60 = c.tween60;
		g_CutsceneTweenFrac = c.t;
		setCurrentPlayerNum(c.player);

		EXPECT_EQ(c.width, playerGetViewportWidth()) << c.what;
		EXPECT_EQ(c.height, playerGetViewportHeight()) << c.what;
		EXPECT_EQ(c.left, playerGetViewportLeft()) << c.what;
		EXPECT_EQ(c.top, playerGetViewportTop()) << c.what;
		playerSetCutsceneActive(0, 0);
	}
}

TEST_F(PlayerViewTest, FullScreenMenuFlagHoldsOffTheLetterbox)
{
	allocate({.count = 1});
	playerSetCutsceneActive(0, 1);
	// With a cutscene at size 0 the height is 180; a nonzero flag gives the full 220 until it is
	// cleared.
	var8009dfc0 = 1;
	EXPECT_EQ(220, playerGetViewportHeight());
	var8009dfc0 = 0;
	EXPECT_EQ(180, playerGetViewportHeight());
}

TEST_F(PlayerViewTest, SharedViewport)
{
	allocate({.count = 2, .coop = 1});
	EXPECT_EQ(0, playerHasSharedViewport());
	g_MenuData.root = MENUROOT_MPENDSCREEN;
	EXPECT_EQ(1, playerHasSharedViewport()) << "co-op end screen";
	var8009dfc0 = 1;
	// The root alone does not decide: this one shares only while var8009dfc0 is 0, whereas
	// MENUROOT_COOPCONTINUE shares here with it at 1.
	EXPECT_EQ(0, playerHasSharedViewport());
	g_MenuData.root = MENUROOT_COOPCONTINUE;
	EXPECT_EQ(1, playerHasSharedViewport()) << "solo end screen";
}

TEST_F(PlayerViewTest, FullViewTakesTheWindowAspect)
{
	allocate({.count = 1});
	EXPECT_NEAR(videoGetAspect(), player0f0bd358(), 1e-5);
	allocate({.count = 4});
	setCurrentPlayerNum(3);
	// 1.4545455 is 320 / 220, and player 3's 160 by 110 has the same ratio, so the factor comes to
	// 1. The other quarters are a pixel short in one direction or both.
	EXPECT_NEAR(videoGetAspect() / 1.4545455f * (160.0f / 110.0f), player0f0bd358(), 1e-5);
}

TEST_F(PlayerViewTest, ConfigureViSetsThePlayerAndTheVideoInterface)
{
	allocate({.count = 4});
	setCurrentPlayerNum(3);
	g_Vars.currentplayerstats->mpindex = 0;
	playerConfigureVi();
	const player *p = g_Vars.currentplayer;
	EXPECT_EQ(160, p->viewwidth);
	EXPECT_EQ(110, p->viewheight);
	EXPECT_EQ(160, p->viewleft);
	EXPECT_EQ(110, p->viewtop);
	EXPECT_NEAR(player0f0bd358(), p->aspect, 1e-6);
	EXPECT_EQ(160, viGetViewWidth());
	EXPECT_EQ(110, viGetViewTop());
	// The buffer keeps the whole frame's size although the view is one quarter of it.
	EXPECT_EQ(320, viGetBufWidth());
	EXPECT_EQ(220, viGetBufHeight());
	EXPECT_EQ(p->fovy, viGetFovY());
}
