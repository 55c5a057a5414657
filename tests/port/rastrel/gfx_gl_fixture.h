#ifndef QV_TESTS_GFX_GL_FIXTURE_H
#define QV_TESTS_GFX_GL_FIXTURE_H
/*
 * The renderer on a real window: an SDL2 window with an OpenGL context
 * (Mesa under Xvfb), opened once per process, 256 x 256 pixels drawing a
 * 256 x 256 native screen, so native pixels are window pixels. The window
 * back-end is the SDL one with the swap wrapped: each frame's picture is
 * read back (RGBA8) just before the swap.
 *
 * Display lists start with gfxGlBegin(): matrices mapping vertex x, y in
 * pixels (y down) and z in -1024..1024 to clip space, the whole-screen
 * viewport and scissor, one-cycle mode, no geometry or render modes, a
 * cleared depth buffer.
 */
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gbi_builder.h"

struct GlPixel {
	uint8_t r, g, b, a;
};

struct GlFrame {
	uint32_t width = 0, height = 0;
	std::vector<uint8_t> rgba; /* rows from the top */

	GlPixel at(int x, int y) const
	{
		const size_t i = ((size_t)y * width + (size_t)x) * 4;
		return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
	}
};

#define GFX_GL_SIZE 256

/* True when a display exists (the tests skip without one). */
bool gfxGlAvailable(void);
/* Opens the window and the renderer once; texture filter none, no pacing,
 * no vsync. */
void gfxGlOpen(void);
/* Draws through the render thread the program's window uses (the main
 * thread records, the thread replays and swaps; pictures are read back on
 * its context), or straight through the back-end again (the default). */
void gfxGlUseRenderThread(bool on);
/* One frame of the list (ended here); returns the picture. */
const GlFrame &gfxGlRunFrame(gbi::DisplayList &dl);
gbi::DisplayList gfxGlBegin(void);
/* Writes the picture as a PNG in the working directory. */
void gfxGlSavePng(const GlFrame &frame, const std::string &name);

/* The pixel's colour (alpha ignored) within the tolerance per channel. */
testing::AssertionResult gfxGlPixelNear(const GlFrame &frame, int x, int y, uint8_t r, uint8_t g, uint8_t b,
	int tolerance = 0);

/* Fixture: skips without a display, opens the window, saves the last
 * picture as "gfx_gl_<suite>_<test>.png" when the test failed. */
class GfxGl : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;
};

#endif
