// Menu backgrounds on real pixels: the renderer in an SDL2 window under Xvfb.
// A checkerboard captured into the 40 x 30 framebuffer and shown as the
// blur background is smoother with the same mean colour; the gradient's
// rows show its three colours.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "gfx_gl_fixture.h"
#include "gfx_pc.h"
#include "game/gfx.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/vi.h"
#include "stage_heap_fixture.h"

namespace {

class MenuGfxGl : public GfxGl {
protected:
	static inline u8 *s_Heap;
	std::vector<Gfx> buf = std::vector<Gfx>(8192);

	static void SetUpTestSuite()
	{
		g_MempHeapSize = 64u * 1024 * 1024;
		s_Heap = (u8 *)calloc(1, g_MempHeapSize);
		g_MempHeap = s_Heap;
	}
	static void TearDownTestSuite()
	{
		free(s_Heap);
		s_Heap = nullptr;
	}
	void SetUp() override
	{
		GfxGl::SetUp();
		mempInit();
		mempSetHeap(g_MempHeap, g_MempHeapSize);
		mempResetPool(MEMPOOL_STAGE);
		gfxReset();
		viSetSize(GFX_GL_SIZE, GFX_GL_SIZE);
		g_TexFilter2D = 0;
		g_ScaleX = 1;
		memset(&g_Blend, 0, sizeof(g_Blend));
	}

	/* The fixture's pixel projection with menu vertices (tenths of a pixel). */
	template <typename Draw>
	const GlFrame &frame(Draw draw)
	{
		static const float tenths[4][4] = {{0.1f, 0, 0, 0}, {0, 0.1f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
		static const Mtx mv = gbi::mtxFromFloat(tenths);
		gbi::DisplayList dl = gfxGlBegin();
		dl.mtx(&mv, GBI_MTX_LOAD);
		Gfx *end = draw(buf.data());
		for (Gfx *p = buf.data(); p < end; p++) {
			dl.add(*p);
		}
		return gfxGlRunFrame(dl);
	}
};

struct Stats {
	double mean[3] = {0, 0, 0};
	double neighbour = 0; /* mean absolute difference to the right-hand neighbour */
};

Stats stats(const GlFrame &f, int x0, int y0, int x1, int y1)
{
	Stats s;
	int n = 0;
	for (int y = y0; y < y1; y++) {
		for (int x = x0; x < x1; x++) {
			const GlPixel p = f.at(x, y), q = f.at(x + 1, y);
			s.mean[0] += p.r;
			s.mean[1] += p.g;
			s.mean[2] += p.b;
			s.neighbour += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b);
			n++;
		}
	}
	for (double &m : s.mean) {
		m /= n;
	}
	s.neighbour /= n;
	return s;
}

TEST_F(MenuGfxGl, CapturedCheckerboardShowsBlurredWithItsMeanColour)
{
	g_MenuBlurFb = gfx_create_framebuffer(40, 30, 1, 0);
	g_MenuScreenFb = gfx_create_framebuffer(0, 0, 0, 1);
	ASSERT_GT(g_MenuBlurFb, 0);

	// Squares of 16 pixels: white and dark grey.
	const GlFrame &board = frame([](Gfx *g) {
		g = text0f153628(g);
		for (int y = 0; y < GFX_GL_SIZE; y += 16) {
			for (int x = 0; x < GFX_GL_SIZE; x += 16) {
				const u32 c = ((x ^ y) & 16) ? 0xF0F0F0FF : 0x202020FF;
				g = text0f153a34(g, x, y, x + 16, y + 16, c);
			}
		}
		return text0f153780(g);
	});
	const Stats before = stats(board, 16, 16, 240, 240);
	ASSERT_GT(before.neighbour, 10.0) << "the board is drawn";

	// The frame's screenshot step: the picture into the 40 x 30 framebuffer
	// (after the fixture's frame it is in the back buffer).
	gfx_copy_framebuffer(g_MenuBlurFb, 0, -1, -1, true);
	g_MenuBlurDone = 0;

	const GlFrame &blurred = frame([](Gfx *g) { return menugfxRenderBgBlur(g, 0xFFFFFFFF, 0, 0); });
	EXPECT_EQ(g_MenuBlurDone, 1);
	const Stats after = stats(blurred, 16, 16, 240, 240);
	EXPECT_LT(after.neighbour, before.neighbour * 0.5);
	for (int c = 0; c < 3; c++) {
		EXPECT_NEAR(after.mean[c], before.mean[c], 16.0) << c;
	}
}

TEST_F(MenuGfxGl, GradientRowsShowTheirThreeColours)
{
	const GlFrame &f = frame([](Gfx *g) {
		return menugfxRenderGradient(g, 0, 0, GFX_GL_SIZE, GFX_GL_SIZE, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF);
	});
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 1, 255, 0, 0, 12));
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 128, 0, 255, 0, 12));
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 254, 0, 0, 255, 12));
	EXPECT_TRUE(gfxGlPixelNear(f, 128, 64, 128, 128, 0, 20)) << "halfway between the top and the middle";
}

} // namespace
