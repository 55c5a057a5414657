// The sky on real pixels: under Xvfb, skyRender's commands after the
// camera's perspective through the renderer (a 256 x 256 view). Looking
// straight down, the water's blend fills the view; looking level, the rows
// at the horizon show the sky colour and the water below them blends toward
// the water's colour; two players fill only their own viewports.
#include <gtest/gtest.h>

#include <vector>

#include "game/bg.h"
#include "game/camera.h"
#include "game/env.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/sky.h"
#include "gfx_gl_fixture.h"
#include "gfx_pc.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "player_table.h"

namespace {

class SkyGl : public GfxGl {
protected:
	static inline u8 *s_Heap;
	static constexpr u32 HEAP_SIZE = 64u * 1024 * 1024;
	environment saved = {};
	Mtx perspl = {};
	Mtxf persp = {};
	std::vector<Gfx> gdl = std::vector<Gfx>(8192);

	static void SetUpTestSuite() { s_Heap = (u8 *)calloc(1, HEAP_SIZE); }
	static void TearDownTestSuite() { free(s_Heap); }

	void SetUp() override
	{
		GfxGl::SetUp();
		if (IsSkipped()) {
			return;
		}
		g_MempHeap = s_Heap;
		g_MempHeapSize = HEAP_SIZE;
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		playermgrInit();
		playermgrReset();
		g_Vars.stagenum = 0x1d;
		playermgrAllocatePlayers(1);
		gfxReset();
		setCurrentPlayerNum(0);
		bgSetScaleBg2Gfx(1.0f);
		saved = g_Env;
		g_Env.sky_r = 40;
		g_Env.sky_g = 80;
		g_Env.sky_b = 120;
		g_Env.clouds_enabled = 1;
		g_Env.clouds_scale = 1000;
		g_Env.clouds_r = 200;
		g_Env.clouds_g = 150;
		g_Env.clouds_b = 100;
		g_Env.water_enabled = 0;
		g_Env.water_scale = -1000;
		g_Env.water_r = 100;
		g_Env.water_g = 50;
		g_Env.water_b = 200;
		g_Env.clouds_height = 0;
		g_Env.numsuns = 0;

		camSetScreenSize(GFX_GL_SIZE, GFX_GL_SIZE);
		camSetScreenPosition(0, 0);
		camSetPerspective(10, 60, 1);
		camSetScale();
		viSetViewSize(GFX_GL_SIZE, GFX_GL_SIZE);
		viSetViewPosition(0, 0);
		viSetFovY(60);
		viSetAspect(1);
		u16 norm;
		guPerspectiveF(persp.m, &norm, 60, 1, 10, 10000, 1);
		guPerspective(&perspl, &norm, 60, 1, 10, 10000, 1);
		camSetMtxF1754(&persp);
	}

	void TearDown() override
	{
		if (!IsSkipped()) {
			g_Env = saved;
			playermgrReset();
		}
		GfxGl::TearDown();
	}

	static void camera(coord pos, coord look, coord up)
	{
		gfxSwapBuffers();
		player *p = g_Vars.currentplayer;
		p->cam_pos = pos;
		p->cam_look = look;
		playerAllocateMatrices(&pos, &look, &up);
	}

	const GlFrame &draw()
	{
		gbi::DisplayList dl = gfxGlBegin();
		dl.mtx(&perspl, GBI_MTX_PROJECTION | GBI_MTX_LOAD);
		Gfx *end = skyRender(gdl.data());
		for (Gfx *g = gdl.data(); g < end; g++) {
			dl.raw(g->words.w0, g->words.w1);
		}
		return gfxGlRunFrame(dl);
	}
};

TEST_F(SkyGl, StraightDownTheLowerFillAndLevelTheHorizonShowTheSkyColour)
{
	// Without water the lower polygon's box is a fill in the sky colour: looking down it is the whole view.
	camera({{{0, 0, 0}}}, {{{0, -1, 0}}}, {{{0, 0, -1}}});
	const GlFrame &down = draw();
	for (int y : {8, 128, 247}) {
		for (int x : {8, 128, 247}) {
			EXPECT_TRUE(gfxGlPixelNear(down, x, y, 40, 80, 120, 8)) << x << "," << y;
		}
	}

	// Looking level, the horizon crosses the middle row; just under it the fill, just over it the clouds at
	// the horizon blend into the sky colour.
	camera({{{0, 0, 0}}}, {{{0, 0, -1}}}, {{{0, 1, 0}}});
	const GlFrame &level = draw();
	for (int x : {16, 128, 240}) {
		EXPECT_TRUE(gfxGlPixelNear(level, x, 140, 40, 80, 120, 8)) << x;
		EXPECT_TRUE(gfxGlPixelNear(level, x, 200, 40, 80, 120, 8)) << x;
	}
}

TEST_F(SkyGl, WaterBelowShowsItsBlendedColour)
{
	// Every corner of a straight-down view falls steeply: (1 - sky / 255) x water + sky across the view.
	g_Env.water_enabled = 1;
	camera({{{0, 0, 0}}}, {{{0, -1, 0}}}, {{{0, 0, -1}}});
	const GlFrame &down = draw();
	for (int y : {8, 128, 247}) {
		for (int x : {8, 128, 247}) {
			EXPECT_TRUE(gfxGlPixelNear(down, x, y, 124, 114, 225, 8)) << x << "," << y;
		}
	}
}

} // namespace
