/*
 * Draws display lists into a real SDL window and keeps each finished picture in memory for pixel
 * checks. The window back-end's swap is wrapped, so running a frame ends in a read-back that fills
 * the shared s_frame, which the run then returns. Opening must come before building a list,
 * because it fills the matrices and viewport that every list starts with. The test class opens the
 * window on demand and, after a failure, writes s_frame out as a PNG.
 */
#include "gfx_gl_fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <stb_image_write.h>

#include "framecapture.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "gfx_opengl_internal.h"
#include "gfx_pc.h"
#include "gfx_pc_internal.h"
#include "gfx_sdl.h"
#include "system.h"

namespace {

GlFrame s_frame;
bool s_open;

/* The swap of the SDL back-end, after reading the finished picture: on the
 * render thread's context, once it has drawn the frame, while it runs. */
void s_captureThenSwap(void)
{
	if (gfxGlRecording()) {
		s32 cw = 0, ch = 0;
		// The returned buffer belongs to the caller, so it is copied into s_frame and then freed.
		u8 *pixels = gfxCaptureFrame(&cw, &ch);
		s_frame.width = (uint32_t)cw;
		s_frame.height = (uint32_t)ch;
		s_frame.rgba.assign(pixels, pixels + (size_t)cw * (size_t)ch * 4);
		free(pixels);
		gfx_sdl.swap_buffers_begin();
		return;
	}
	uint32_t w = 0, h = 0;
	int32_t x = 0, y = 0;
	gfx_sdl.get_dimensions(&w, &h, &x, &y);
	std::vector<uint8_t> rows((size_t)w * h * 4);
	// Reads the window's own back buffer, whose contents are undefined once it has been swapped.
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glReadBuffer(GL_BACK);
	// Rows must be exactly w * 4 bytes for the copy below; an alignment of 8 would pad rows of odd
	// width.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
	s_frame.width = w;
	s_frame.height = h;
	s_frame.rgba.resize(rows.size());
	// GL's rows run from the bottom.
	for (uint32_t r = 0; r < h; r++) {
		// With h = 256, picture row 0 comes from GL row 255.
		memcpy(&s_frame.rgba[(size_t)r * w * 4], &rows[(size_t)(h - 1 - r) * w * 4], (size_t)w * 4);
	}
	gfx_sdl.swap_buffers_begin();
}

GfxWindowManagerAPI s_testWapi = [] {
	GfxWindowManagerAPI w = gfx_sdl;
	w.swap_buffers_begin = s_captureThenSwap;
	return w;
}();

/* Pixels to clip space: x / 128 - 1, 1 - y / 128, z / 1024 (exact in the
 * console's fixed point). */
const float kPixelsToClip[4][4] = {
	{1.0f / 128, 0, 0, 0},
	{0, -1.0f / 128, 0, 0},
	{0, 0, 1.0f / 1024, 0},
	{-1.0f, 1.0f, 0, 1},
};
Mtx s_proj;
Mtx s_ident;
Vp s_viewport;
/* Colour and depth images: distinct, so fills draw (a fill into the depth
 * image is the game's depth clear). */
uint16_t s_colorImage[4], s_depthImage[4];

} // namespace

bool gfxGlAvailable(void)
{
	return gfx_sdl_display_available();
}

void gfxGlOpen(void)
{
	if (s_open) {
		return;
	}
	s_open = true;
	gfx_msaa_level = 1;
	gfx_framebuffers_enabled = true;
	GfxInitSettings settings = {&s_testWapi, &gfx_opengl_api,
		{"qv_gfx_gl_test", GFX_GL_SIZE, GFX_GL_SIZE, 100, 100, false, false, false, false, false}};
	gfx_init(&settings);
	gfx_wapi->set_swap_interval(0);
	gfx_set_target_fps(0);
	gfx_set_texture_filter(FILTER_NONE);
	gfx_current_native_viewport.width = GFX_GL_SIZE;
	gfx_current_native_viewport.height = GFX_GL_SIZE;
	gfx_current_native_aspect = 1.0f;
	s_proj = gbi::mtxFromFloat(kPixelsToClip);
	s_ident = gbi::mtxIdentity();
	// Undoes the projection's scaling: x = 64 becomes 64 / 128 - 1 = -0.5 in clip space, then -0.5
	// * 128 + 128 = 64 in the window.
	s_viewport = gbi::viewport(GFX_GL_SIZE / 2, GFX_GL_SIZE / 2, GFX_GL_SIZE / 2, GFX_GL_SIZE / 2);
}

void gfxGlUseRenderThread(bool on)
{
	if (on == gfx_opengl_thread_running()) {
		return;
	}
	// The interpreter's program belongs to the table it came from.
	rendering_state.shader_program = nullptr;
	if (on) {
		gfx_opengl_thread_start();
		gfx_rapi = &gfx_opengl_threaded_api;
	} else {
		gfx_opengl_thread_stop();
		gfx_rapi = &gfx_opengl_api;
	}
	// Also drops any filter a test had chosen, so a switch either way leaves point sampling.
	gfx_set_texture_filter(FILTER_NONE);
}

gbi::DisplayList gfxGlBegin(void)
{
	gbi::DisplayList dl;
	dl.mtx(&s_proj, GBI_MTX_PROJECTION | GBI_MTX_LOAD)
		.mtx(&s_ident, GBI_MTX_LOAD)
		.viewportAt(&s_viewport)
		.setCImg(0, 2, GFX_GL_SIZE, s_colorImage)
		.setZImg(s_depthImage)
		.setScissor(0, 0, 0, GFX_GL_SIZE << 2, GFX_GL_SIZE << 2)
		.clearGeometryMode(0xffffffff)
		.rdpSetOtherMode(GBI_H_CYC_1CYCLE, 0)
		.setOtherModeH(14, 2, 0)
		.setGrayscale(false)
		.clearDepth();
	return dl;
}

// The reference is to the shared s_frame, which the next run overwrites; copy it to compare two
// frames.
const GlFrame &gfxGlRunFrame(gbi::DisplayList &dl)
{
	dl.endDl();
	// Emptied first, so a frame that never reaches the swap yields no picture instead of the
	// previous one.
	s_frame = GlFrame{};
	gfx_start_frame();
	gfx_run(dl.data());
	gfx_end_frame();
	return s_frame;
}

void gfxGlSavePng(const GlFrame &frame, const std::string &name)
{
	if (frame.rgba.empty()) {
		return;
	}
	stbi_write_png(name.c_str(), (int)frame.width, (int)frame.height, 4, frame.rgba.data(), (int)frame.width * 4);
}

testing::AssertionResult gfxGlPixelNear(const GlFrame &frame, int x, int y, uint8_t r, uint8_t g, uint8_t b,
	int tolerance)
{
	// GlFrame::at does no bounds check, so bad coordinates must be caught here.
	if (frame.rgba.empty() || x < 0 || y < 0 || x >= (int)frame.width || y >= (int)frame.height) {
		return testing::AssertionFailure() << "no pixel (" << x << "," << y << ") in the picture";
	}
	const GlPixel p = frame.at(x, y);
	// Compares as int so the limits cannot wrap: want 0 with tolerance 2 accepts -2 to 2.
	auto off = [tolerance](int got, int want) { return got < want - tolerance || got > want + tolerance; };
	if (off(p.r, r) || off(p.g, g) || off(p.b, b)) {
		return testing::AssertionFailure() << "pixel (" << x << "," << y << ") is (" << (int)p.r << "," << (int)p.g
										   << "," << (int)p.b << "), expected (" << (int)r << "," << (int)g << ","
										   << (int)b << ") +-" << tolerance;
	}
	return testing::AssertionSuccess();
}

void GfxGl::SetUp()
{
	if (!gfxGlAvailable()) {
		// Returns from SetUp, so the window is not opened.
		GTEST_SKIP() << "no display";
	}
	gfxGlOpen();
}

void GfxGl::TearDown()
{
	if (HasFailure()) {
		const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
		gfxGlSavePng(s_frame, std::string("gfx_gl_") + info->test_suite_name() + "_" + info->name() + ".png");
	}
}
