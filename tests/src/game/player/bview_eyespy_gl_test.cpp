// The drone lens's mask on real pixels: the renderer in an SDL2 window under Xvfb draws a white screen, then the
// lens over a 256 x 256 view without framebuffer textures (so only its scan lines and its mask draw). The corners
// are black, the circle of radius 128 (scaled by 256/320 across) stays white on the rows without scan lines, and
// the lids at shutter 12 leave nothing of it.
//
// With framebuffer textures, the zoom blur and the open lens copy a known picture (each column's red level is its
// column, each row's green level its row) and the read-back must show at each pixel the texel that the numpy
// reference (tests/fixtures/bview_lens_ref.py) places there from the effects' formulas: within one pixel of where
// the reference puts it (edges of spans and masks) and one texel of what it shows.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/bview.h"
#include "game/text.h"
#include "gfx_gl_fixture.h"
#include "gfx_pc.h"
#include "lib/vi.h"
#include "pyref.h"
#include "qvsched.h"

namespace {
s32 s_FramebuffersSupported = 0;
}

extern "C" s32 __wrap_videoFramebuffersSupported(void)
{
	return s_FramebuffersSupported;
}

// The effects size their framebuffer texels by the native screen: here the window's.
extern "C" s32 __wrap_videoGetNativeWidth(void)
{
	return GFX_GL_SIZE;
}

extern "C" s32 __wrap_videoGetNativeHeight(void)
{
	return GFX_GL_SIZE;
}

namespace {

class EyespyLensGl : public GfxGl {
protected:
	std::vector<Gfx> buf = std::vector<Gfx>(16384);

	void SetUp() override
	{
		GfxGl::SetUp();
		s_FramebuffersSupported = 0;
		viSetSize(GFX_GL_SIZE, GFX_GL_SIZE);
		viSetViewPosition(0, 0);
		viSetViewSize(GFX_GL_SIZE, GFX_GL_SIZE);
	}

	const GlFrame &frame(s32 shutter)
	{
		gbi::DisplayList dl = gfxGlBegin();
		Gfx *g = text0f153628(buf.data());
		g = text0f153a34(g, 0, 0, GFX_GL_SIZE, GFX_GL_SIZE, 0xFFFFFFFF);
		g = text0f153780(g);
		bviewSetMotionBlur(0);
		g = bviewDrawFisheye(g, 0xFFFFFFFF, 255, shutter, 50, 0);
		for (Gfx *p = buf.data(); p < g; p++) {
			dl.add(*p);
		}
		return gfxGlRunFrame(dl);
	}
};

bool black(GlPixel p)
{
	return p.r < 16 && p.g < 16 && p.b < 16;
}

bool white(GlPixel p)
{
	return p.r > 240 && p.g > 240 && p.b > 240;
}

TEST_F(EyespyLensGl, OpenLensLeavesTheCircleAndBlacksTheCorners)
{
	const GlFrame &f = frame(0);
	for (const auto &[x, y] : std::vector<std::pair<int, int>>{{0, 0}, {255, 0}, {0, 255}, {255, 255}, {20, 129}}) {
		EXPECT_TRUE(black(f.at(x, y))) << x << "," << y;
	}
	// Odd rows carry no scan line: the white shows inside the circle, black outside it.
	for (int y = 1; y < GFX_GL_SIZE; y += 2) {
		const float dy = y + 0.5f - 128.0f;
		for (int x = 0; x < GFX_GL_SIZE; x++) {
			const float dx = (x + 0.5f - 128.0f) * 320.0f / GFX_GL_SIZE;
			const float r = sqrtf(dx * dx + dy * dy);
			if (r > 128 + 3) {
				ASSERT_TRUE(black(f.at(x, y))) << x << "," << y;
			} else if (r < 128 - 4) {
				ASSERT_TRUE(white(f.at(x, y))) << x << "," << y;
			}
		}
	}
}

TEST_F(EyespyLensGl, ShutLidsBlackenTheWholeView)
{
	const GlFrame &f = frame(12);
	int open = 0;
	for (int y = 0; y < GFX_GL_SIZE; y++) {
		for (int x = 0; x < GFX_GL_SIZE; x++) {
			open += !black(f.at(x, y));
		}
	}
	// The centre row's narrowest opening: 0.01 of the view.
	EXPECT_LE(open, 2);
}

// [SECTION] copies of a known picture

/* Each column's red level is its column (or each row's green level its row); blue marks the picture. */
Gfx *picture(Gfx *g, bool rows)
{
	g = text0f153628(g);
	for (int i = 0; i < GFX_GL_SIZE; i++) {
		if (rows) {
			g = text0f153a34(g, 0, i, GFX_GL_SIZE, i + 1, ((u32)i << 16) | 0xFF00 | 0xFF);
		} else {
			g = text0f153a34(g, i, 0, i + 1, GFX_GL_SIZE, ((u32)i << 24) | 0xFF00 | 0xFF);
		}
	}
	return text0f153780(g);
}

/* The level the picture shows at a pixel (red for columns, green for rows), or -1 where it is black. */
int shown(GlPixel p, bool rows)
{
	if (p.b < 128) {
		return -1;
	}
	return rows ? p.g : p.r;
}

/* The read-back row against the reference's: each pixel matches what the reference puts at it or at a neighbour,
 * within one texel. Returns the number of pixels that do not, and where the first one is. */
int mismatches(const std::vector<int> &got, const std::vector<double> &want, std::string *first)
{
	int bad = 0;
	for (int x = 0; x < (int)got.size(); x++) {
		bool ok = false;
		for (int n = std::max(0, x - 1); n <= std::min((int)got.size() - 1, x + 1) && !ok; n++) {
			const int w = (int)want[n];
			ok = (w < 0) ? got[x] < 0 : (got[x] >= 0 && abs(got[x] - w) <= 1);
		}
		if (!ok && bad++ == 0) {
			*first = "at " + std::to_string(x) + ": shows " + std::to_string(got[x]) + ", reference " +
				std::to_string((int)want[x]);
		}
	}
	return bad;
}

class LensCopyGl : public EyespyLensGl {
protected:
	void SetUp() override
	{
		EyespyLensGl::SetUp();
		if (IsSkipped()) {
			return;
		}
		static int prev = -1, blur = -1;
		if (prev < 0) {
			prev = gfx_create_framebuffer(0, 0, 0, 0);
			blur = gfx_create_framebuffer(0, 0, 0, 0);
		}
		g_PrevFrameFb = prev;
		g_BlurFb = blur;
		g_BlurFbDirty = 0;
		s_FramebuffersSupported = 1;
	}
	void TearDown() override
	{
		s_FramebuffersSupported = 0;
		EyespyLensGl::TearDown();
	}

	template <typename Draw>
	const GlFrame &run(Draw draw)
	{
		gbi::DisplayList dl = gfxGlBegin();
		Gfx *g = draw(buf.data());
		for (Gfx *p = buf.data(); p < g; p++) {
			dl.add(*p);
		}
		return gfxGlRunFrame(dl);
	}
};

TEST_F(LensCopyGl, ZoomBlurStretchesTheCaptureWhereTheReferencePutsIt)
{
	struct Case {
		float xs, ys;
	};
	for (const Case c : {Case{1.25f, 1.25f}, Case{1.4f, 1.1f}, Case{0.75f, 0.6f}}) {
		char line[96];
		snprintf(line, sizeof(line), "zoom 0 0 %d %d %.2f %.2f", GFX_GL_SIZE, GFX_GL_SIZE, c.xs, c.ys);
		const auto ref = pyref::run("bview_lens_ref.py", {line});
		if (ref.size() != 1 || ref[0].size() != 2 * GFX_GL_SIZE) {
			GTEST_SKIP() << "python3 with numpy is missing";
		}
		const std::vector<double> wantcols(ref[0].begin(), ref[0].begin() + GFX_GL_SIZE);
		const std::vector<double> wantrows(ref[0].begin() + GFX_GL_SIZE, ref[0].end());

		for (const bool rows : {false, true}) {
			// The capture the renderer keeps: last frame's picture in the blur framebuffer.
			run([&](Gfx *g) { return picture(g, rows); });
			gfx_copy_framebuffer(g_BlurFb, 0, -1, -1, true);

			const GlFrame &f = run([&](Gfx *g) {
				g = text0f153628(g);
				g = text0f153a34(g, 0, 0, GFX_GL_SIZE, GFX_GL_SIZE, 0x000000FF);
				g = text0f153780(g);
				bviewSetMotionBlur(0);
				return bviewDrawZoomBlur(g, 0xFFFFFFFF, 255, c.xs, c.ys);
			});
			// Across the columns on a middle row, and down the rows on a middle column (the stretch is separable).
			for (const int at : {GFX_GL_SIZE / 2 + 3, GFX_GL_SIZE / 2 - 20}) {
				std::vector<int> got(GFX_GL_SIZE);
				for (int i = 0; i < GFX_GL_SIZE; i++) {
					got[i] = shown(rows ? f.at(at, i) : f.at(i, at), rows);
				}
				std::string first;
				EXPECT_EQ(mismatches(got, rows ? wantrows : wantcols, &first), 0)
					<< "scales " << c.xs << " x " << c.ys << (rows ? ", rows" : ", columns") << " at " << at << " "
					<< first;
			}
		}
	}
}

TEST_F(LensCopyGl, OpenLensSqueezesEachRowWhereTheReferencePutsIt)
{
	std::vector<std::string> cases;
	for (int y = 0; y < GFX_GL_SIZE; y++) {
		cases.push_back("fish 0 0 " + std::to_string(GFX_GL_SIZE) + " " + std::to_string(GFX_GL_SIZE) + " " +
			std::to_string(y));
	}
	const auto ref = pyref::run("bview_lens_ref.py", cases);
	if (ref.size() != (size_t)GFX_GL_SIZE) {
		GTEST_SKIP() << "python3 with numpy is missing";
	}

	// The picture and the lens over it in one frame: the lens copies the screen as drawn so far.
	const GlFrame &f = run([&](Gfx *g) {
		g = picture(g, false);
		bviewSetMotionBlur(0);
		return bviewDrawFisheye(g, 0xFFFFFFFF, 255, 0, 50, 0);
	});

	int badrows = 0, widest = 0;
	for (int y = 1; y < GFX_GL_SIZE; y += 2) {
		// Odd rows carry no scan line: the copy shows as it is.
		std::vector<int> got(GFX_GL_SIZE);
		int open = 0;
		for (int x = 0; x < GFX_GL_SIZE; x++) {
			got[x] = shown(f.at(x, y), false);
			open += got[x] >= 0;
		}
		widest = std::max(widest, open);
		std::string first;
		if (mismatches(got, ref[y], &first) > 0) {
			ADD_FAILURE() << "row " << y << " " << first;
			if (++badrows > 5) {
				break;
			}
		}
	}
	// The widest rows show about 0.8 of the picture, squeezed.
	EXPECT_GT(widest, 190);
	EXPECT_LT(widest, 215);

	// Even rows: the same copy under the scan line, darker, and black where the reference masks it.
	for (int y = 2; y < GFX_GL_SIZE; y += 32) {
		for (int x = 0; x < GFX_GL_SIZE; x++) {
			const int above = shown(f.at(x, y - 1), false);
			const GlPixel p = f.at(x, y);
			if ((int)ref[y][x] < 0 && (x == 0 || (int)ref[y][x - 1] < 0) && (x == 255 || (int)ref[y][x + 1] < 0)) {
				EXPECT_TRUE(black(p)) << x << "," << y;
			} else if (above > 8 && (int)ref[y][x] > 8 && abs(above - (int)ref[y][x]) <= 2) {
				EXPECT_LT(p.r, above) << x << "," << y;
			}
		}
	}
}

} // namespace
