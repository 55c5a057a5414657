// The drone lens's mask on real pixels: the renderer in an SDL2 window under Xvfb draws a white screen, then the
// lens over a 256 x 256 view without framebuffer textures (so only its scan lines and its mask draw). The corners
// are black, the circle of radius 128 (scaled by 256/320 across) stays white on the rows without scan lines, and
// the lids at shutter 12 leave nothing of it.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "game/bview.h"
#include "game/text.h"
#include "gfx_gl_fixture.h"
#include "lib/vi.h"

extern "C" s32 __wrap_videoFramebuffersSupported(void)
{
	return 0;
}

namespace {

class EyespyLensGl : public GfxGl {
protected:
	std::vector<Gfx> buf = std::vector<Gfx>(16384);

	void SetUp() override
	{
		GfxGl::SetUp();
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

} // namespace
