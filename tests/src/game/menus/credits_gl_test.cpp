// The end credits on real pixels: the renderer in an SDL2 window under Xvfb
// (256 x 256 native pixels). A whole credits frame during the first slide
// keeps the letterbox bands (30 lines at the top and at the bottom) black
// while the particles (drawn with the untextured state, as the test has no
// texture table) light the band between them.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "gfx_gl_fixture.h"
#include "gfx_pc.h"
#include "boot.h"
#include "game/credits.h"
#include "game/gfx.h"
#include "game/tex.h"
#include "game/text.h"
#include "lib/gu.h"
#include "lib/memp.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "text_font_fixture.h"

extern "C" char *__wrap_langGet(s32 id)
{
	static std::map<s32, std::string> s_Bank;
	std::string &t = s_Bank[id];
	t = id == 19968 ? "" : "HAVH " + std::to_string(id);
	return t.data();
}

namespace {

class CreditsGl : public GfxGl {
protected:
	static inline u8 *s_Heap;
	std::vector<Gfx> buf = std::vector<Gfx>(1 << 15);
	textfix::Face face{textfix::blockFont()};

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
		viSetBufSize(GFX_GL_SIZE, GFX_GL_SIZE);
		g_TexFilter2D = 0;
		memset(&g_Blend, 0, sizeof(g_Blend));
		g_CharsHandelGothicSm = g_CharsHandelGothicMd = g_CharsHandelGothicLg = face.chars();
		g_FontHandelGothicSm = g_FontHandelGothicMd = g_FontHandelGothicLg = face.fnt();
		g_Vars.diffframe240 = 4;
		g_Vars.diffframe240f = 4.0f;
		g_Vars.diffframe60 = 1;
		g_Vars.diffframe60f = 1.0f;
		rngSetSeed(7);
		creditsReset();
	}

	const GlFrame &draw(bool particles)
	{
		// As the stage loop's frame does: the menus' 2D viewport lives in the frame's memory.
		gfxSwapBuffers();
		func0f0d5a7c();
		gbi::DisplayList dl = gfxGlBegin();
		// The stage loop's perspective for the credits' frame: 60 degrees, square, depths 10 to 10,000.
		static Mtx persp;
		Mtxf pf;
		u16 norm = 0;
		guPerspectiveF(pf.m, &norm, 60.0f, 1.0f, 10.0f, 10000.0f, 1.0f);
		mtxF2L(&pf, &persp);
		dl.mtx(&persp, GBI_MTX_PROJECTION | GBI_MTX_LOAD);
		Gfx *end;
		if (particles) {
			end = creditsDraw(buf.data());
		} else {
			end = creditsDrawSlide(buf.data());
		}
		for (Gfx *p = buf.data(); p < end; p++) {
			dl.add(*p);
		}
		return gfxGlRunFrame(dl);
	}
};

long lit(const GlFrame &f, int y0, int y1)
{
	long n = 0;
	for (int y = y0; y < y1; y++) {
		for (int x = 0; x < (int)f.width; x++) {
			const GlPixel p = f.at(x, y);
			n += p.r + p.g + p.b > 0;
		}
	}
	return n;
}

/* The slide's glyph quads alone, in the menus' 2D space of func0f0d479c: they light nothing when that space's
 * matrices lose their fractions in the fixed-point conversion. */
TEST_F(CreditsGl, TheSlidesTextDrawsOnItsOwn)
{
	// 1.5 s into the first slide: both lines displayed.
	g_CreditsData->slideage = 1.5f;
	g_CreditsData->slidelifetime = 5.0f;
	const GlFrame &f = draw(false);
	ASSERT_EQ((uint32_t)GFX_GL_SIZE, f.width);
	EXPECT_GT(lit(f, 0, GFX_GL_SIZE), 100) << "the slide's lines light pixels";
}

TEST_F(CreditsGl, AFrameKeepsItsLetterboxBlackAndLightsTheBand)
{
	for (int i = 0; i < 88; i++) {
		gfxSwapBuffers();
		creditsTick();
	}
	// The window's first frame shows nothing when it is the process's first: the picture is the next one.
	draw(true);
	const GlFrame &f = draw(true);
	ASSERT_EQ((uint32_t)GFX_GL_SIZE, f.width);
	EXPECT_EQ(0, lit(f, 0, 30)) << "top band";
	EXPECT_EQ(0, lit(f, GFX_GL_SIZE - 30, GFX_GL_SIZE)) << "bottom band";
	EXPECT_GT(lit(f, 30, GFX_GL_SIZE - 30), 200) << "the band shows the frame";
}

} // namespace
