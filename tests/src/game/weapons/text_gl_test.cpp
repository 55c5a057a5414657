// Both glyph renderers on real pixels: the renderer in an SDL2 window under
// Xvfb draws the block font's cores in the text colour, the HUD style's rings
// in the edge colour, kerned and on the predicted lines; clipped and rotated
// glyphs land where the lists put them.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "game/tex.h"
#include "game/text.h"
#include "gfx_gl_fixture.h"
#include "lib/vi.h"
#include "screen_capture.h"
#include "text_font_fixture.h"

namespace {

class TextGl : public GfxGl {
protected:
	textfix::Face face{textfix::blockFont()};
	std::vector<Gfx> buf = std::vector<Gfx>(8192);

	void SetUp() override
	{
		GfxGl::SetUp();
		viSetSize(GFX_GL_SIZE, GFX_GL_SIZE);
		g_TexFilter2D = 0;
		memset(&g_Blend, 0, sizeof(g_Blend));
		textSetRotation90(0);
	}
	void TearDown() override
	{
		textSetRotation90(0);
		GfxGl::TearDown();
	}

	/* The overlay state, a dark grey background, then what draw appends. */
	template <typename Draw>
	const GlFrame &frame(Draw draw)
	{
		gbi::DisplayList dl = gfxGlBegin();
		Gfx *g = text0f153628(buf.data());
		g = text0f153a34(g, 0, 0, GFX_GL_SIZE, GFX_GL_SIZE, 0x202020FF);
		g = draw(g);
		g = text0f153780(g);
		for (Gfx *p = buf.data(); p < g; p++) {
			dl.add(*p);
		}
		return gfxGlRunFrame(dl);
	}
};

bool isCore(GlPixel p)
{
	return p.r > 200 && p.g < 60 && p.b < 60;
}

bool isEdge(GlPixel p)
{
	return p.g > 100 && p.r < 80;
}

bool isBackground(GlPixel p)
{
	return p.r < 60 && p.g < 60 && p.b < 60;
}

/* Glyph top-left pixels of "HAVH\nIV" drawn from (20, 30): kerned V, line height 12. */
struct At {
	int x, y, w;
} kGlyphs[] = {{21, 31, 7}, {29, 31, 4}, {31, 31, 5}, {37, 31, 7}, {21, 43, 4}, {26, 43, 5}};

TEST_F(TextGl, HudStyleCoresEdgesKerningAndLines)
{
	const GlFrame &f = frame([&](Gfx *g) {
		s32 x = 20, y = 30;
		return textRender(g, &x, &y, "HAVH\nIV", face.chars(), face.fnt(), 0xFF0000FF, 0x00FF00FF, 200, 200, 0, 0);
	});
	/* The H's: core in the middle, ring on the left column, nothing left of it. */
	for (int i : {0, 3}) {
		const At &a = kGlyphs[i];
		EXPECT_TRUE(isCore(f.at(a.x + 3, a.y + 4))) << i;
		EXPECT_TRUE(isEdge(f.at(a.x, a.y + 4))) << i;
		EXPECT_TRUE(isEdge(f.at(a.x + 3, a.y))) << i;
	}
	EXPECT_TRUE(isBackground(f.at(20, 35)));
	/* Second line: I's core and the V's ring on its left column. */
	EXPECT_TRUE(isCore(f.at(kGlyphs[4].x + 1, kGlyphs[4].y + 4)));
	EXPECT_TRUE(isBackground(f.at(kGlyphs[4].x + 1, kGlyphs[4].y - 2)));
	EXPECT_TRUE(isCore(f.at(kGlyphs[5].x + 2, kGlyphs[5].y + 4)));
	/* The kerned V overlaps the A: the A's right ring column is covered by V's core. */
	EXPECT_TRUE(isCore(f.at(kGlyphs[2].x + 2, kGlyphs[2].y + 4)));
	EXPECT_TRUE(isBackground(f.at(kGlyphs[3].x + 3, kGlyphs[3].y + 10)));
}

TEST_F(TextGl, MenuStylePlainCoresNoRing)
{
	const GlFrame &f = frame([&](Gfx *g) {
		s32 x = 20, y = 30;
		return textRenderProjected(g, &x, &y, "HAVH\nIV", face.chars(), face.fnt(), 0xFF0000FF, 200, 200, 0, 0);
	});
	for (const At &a : kGlyphs) {
		EXPECT_TRUE(isCore(f.at(a.x + 1, a.y + 4))) << a.x << "," << a.y;
	}
	/* Texel 4 (the ring) is invisible in the plain palette. */
	EXPECT_TRUE(isBackground(f.at(kGlyphs[0].x, kGlyphs[0].y + 4)));
	EXPECT_TRUE(isBackground(f.at(kGlyphs[0].x + 3, kGlyphs[0].y)));
}

TEST_F(TextGl, TopClippedKeepsVisibleRowsAndRotatedTurns)
{
	const GlFrame &f = frame([&](Gfx *g) {
		/* The box starts at row 60; the glyph would start at 57. */
		s32 x = 20, y = 60;
		g = textRender(g, &x, &y, "H", face.chars(), face.fnt(), 0xFF0000FF, 0x00FF00FF, 200, 200, -4, 0);
		textSetRotation90(1);
		x = 100, y = 100;
		g = textRender(g, &x, &y, "H", face.chars(), face.fnt(), 0xFF0000FF, 0x00FF00FF, 200, 200, 0, 0);
		textSetRotation90(0);
		return g;
	});
	/* Unclipped the H's rows are 57..65: 57 and 58 are cut, the rest stay in place. */
	EXPECT_TRUE(isBackground(f.at(24, 57)));
	EXPECT_TRUE(isCore(f.at(24, 60)));
	EXPECT_TRUE(isEdge(f.at(24, 65)));
	EXPECT_TRUE(isBackground(f.at(24, 66)));
	/* Rotated: the 7 x 9 block lies on its side, 9 wide and 7 tall. */
	int cores = 0, minx = 999, maxx = -1, miny = 999, maxy = -1;
	for (int y = 90; y < 125; y++) {
		for (int x = 75; x < 115; x++) {
			if (isCore(f.at(x, y)) || isEdge(f.at(x, y))) {
				cores++;
				minx = std::min(minx, x), maxx = std::max(maxx, x);
				miny = std::min(miny, y), maxy = std::max(maxy, y);
			}
		}
	}
	EXPECT_GT(cores, 0);
	EXPECT_EQ(maxx - minx + 1, 9);
	EXPECT_EQ(maxy - miny + 1, 7);
}

/* The screen as the user sees it: the Xvfb root window grabbed with xwd,
 * the number read back from its seven-segment cores. */
TEST_F(TextGl, ScreenCaptureReadsTheDrawnNumber)
{
	const GlFrame &f = frame([&](Gfx *g) {
		s32 x = 27, y = 13;
		return textRender(g, &x, &y, "1047", face.chars(), face.fnt(), 0xFF0000FF, 0x006000FF, 200, 200, 0, 0);
	});
	screencap::Image own;
	own.width = (int)f.width;
	own.height = (int)f.height;
	for (size_t i = 0; i < f.rgba.size(); i += 4) {
		own.rgb.insert(own.rgb.end(), {f.rgba[i], f.rgba[i + 1], f.rgba[i + 2]});
	}
	auto core = [](screencap::Rgb p) { return p.r > 200 && p.g < 60 && p.b < 60; };
	EXPECT_EQ(screencap::readSevenSegment(own, core), 1047);
	screencap::Box box = screencap::find(own, core);
	EXPECT_EQ(box.x0, 28 + 7); /* the 1's segments stand in its column 7 */
	EXPECT_EQ(box.y0, 14);

	screencap::Image screen;
	if (!screencap::capture(&screen)) {
		GTEST_SKIP() << "xwd or xwdtopnm missing";
	}
	EXPECT_EQ(screencap::readSevenSegment(screen, core), 1047);
	/* The edge is darker than the cores around each segment. */
	screencap::Box onScreen = screencap::find(screen, core);
	ASSERT_FALSE(onScreen.empty());
	screencap::Rgb edge = screen.at(onScreen.x0 + 1, onScreen.y0);
	EXPECT_LT(edge.r, 80);
	EXPECT_GT(edge.g, 40);
}

} // namespace
