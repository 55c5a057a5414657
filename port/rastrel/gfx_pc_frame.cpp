/*
 * The frame driver: the renderer's outer shell.
 *
 * The video layer starts the renderer once (gfx_init: window, then the
 * rendering back-end, then the interpreter's state; the program's window
 * then draws through the render thread, gfx_opengl_thread.cpp) and calls, per
 * frame, gfx_start_frame (window events and sizes), gfx_run (the frame) and
 * gfx_end_frame. One frame of gfx_run, in this order:
 *   sp reset -> window start_frame (may drop the frame) -> window-sized
 *   framebuffer 0 -> bind the target (game_framebuffer when multisampling,
 *   else the window) and clear its colour -> scene background -> display
 *   list and flush -> resolve the multisampled picture into the window ->
 *   end_frame and overlay reset -> GUI frame -> pacing and swap.
 *
 * Coordinates: the game draws for a native screen (320 x 220 until the video
 * layer says otherwise, quarter pixels, y down); viewports and scissors are
 * converted to the render size (the window's drawable, pixels, y up) here.
 * Render targets other than the window are framebuffer records: a requested
 * size (or the render size when auto-resizing), optionally upscaled by the
 * render/native height ratio.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] start-up
 *   [SECTION] frames
 *   [SECTION] viewport and scissor
 *   [SECTION] render targets
 */
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <map>

#include "bootprogress.h"
#include "gfx_opengl.h"
#include "gfx_pc_internal.h"
#include "gfx_sdl.h"
#include "qvgui.h"
#include "scenario_scene_renderer.h"
#include "smoke.h"
#include "system.h"

// [SECTION] state

GfxDimensions gfx_current_window_dimensions = {1.0f, 320, 220, 320.0f / 220.0f};
GfxDimensions gfx_current_dimensions = {1.0f, 320, 220, 320.0f / 220.0f};
GfxDimensions gfx_prev_dimensions;
XYWidthHeight gfx_current_native_viewport = {0, 0, 320, 220};
XYWidthHeight gfx_current_game_window_viewport = {0, 0, 320, 220};
float gfx_current_native_aspect = 320.0f / 220.0f;

uint32_t gfx_msaa_level = 1;
bool gfx_framebuffers_enabled = true;
bool gfx_detail_textures_enabled = true;

GfxWindowManagerAPI *gfx_wapi;
GfxRenderingAPI *gfx_rapi;
bool fbActive;
uint64_t gfxFramebuffer;

namespace {

struct FBInfo {
	uint32_t orig_width, orig_height;
	uint32_t applied_width, applied_height;
	bool upscale, autoresize;
};

std::map<int, FBInfo> framebuffers;
/* The fixed-size framebuffer being drawn into (null for the window or a window-sized one): a display list's pass into
 * it (fbActive) gives its viewports and scissors in that framebuffer's own pixels, not in native screen units. */
const FBInfo *s_FixedTarget;
int game_framebuffer;
int game_framebuffer_msaa_resolved;
bool game_renders_to_framebuffer;
bool dropped_frame;
uint64_t num_dls;

/* The depth-mode key no triangle produces: forces the next one to set it. */
const uint8_t kDepthModeUnknown = 0xff;

void s_updateWindowFramebuffer(void)
{
	gfx_rapi->update_framebuffer_parameters(0, gfx_current_window_dimensions.width,
		gfx_current_window_dimensions.height, 1, false, true, true, true);
}

void s_readWindowDimensions(void)
{
	uint32_t width = 0, height = 0;
	int32_t x = 0, y = 0;
	gfx_wapi->get_dimensions(&width, &height, &x, &y);
	// A minimised window has no height; keep the ratios finite.
	if (height == 0) {
		height = 1;
	}
	if (width == 0) {
		width = 1;
	}
	gfx_current_window_dimensions.internal_mul = 1.0f;
	gfx_current_window_dimensions.width = width;
	gfx_current_window_dimensions.height = height;
	gfx_current_window_dimensions.aspect_ratio = (float)width / (float)height;
}

} // namespace

GfxRenderingAPI *gfx_get_current_rendering_api(void)
{
	return gfx_rapi;
}

// [SECTION] start-up

void gfx_init(const GfxInitSettings *settings)
{
	GfxWindowManagerAPI *wapi = settings->wapi;
	GfxRenderingAPI *rapi = settings->rapi;
	// Only on request does the headless pair run the same frames without
	// drawing; a missing display otherwise ends start-up with the window's
	// fatal message rather than an invisible game.
	if (wapi == &gfx_sdl) {
		if (const char *why = gfx_sdl_headless_request()) {
			sysLogPrintf(LOG_NOTE, "R3D: headless run requested (%s), window and renderer run headless", why);
			wapi = &gfx_headless_wapi;
			rapi = &gfx_headless_rapi;
		}
	}

	// 1.
	gfx_wapi = wapi;
	gfx_rapi = rapi;
	gfx_wapi->init(&settings->window_settings);
	gfx_rapi->init();
	bootTelemetryMark("gl_backend");

	// 2. and 3.
	s_readWindowDimensions();
	s_updateWindowFramebuffer();
	gfx_current_dimensions = gfx_current_window_dimensions;
	gfx_prev_dimensions = gfx_current_dimensions;
	gfx_current_game_window_viewport.width = gfx_current_window_dimensions.width;
	gfx_current_game_window_viewport.height = gfx_current_window_dimensions.height;

	// 4.
	game_framebuffer = gfx_rapi->create_framebuffer();
	game_framebuffer_msaa_resolved = gfx_rapi->create_framebuffer();

	// 5.
	if (gfx_msaa_level > 1 && !gfx_framebuffers_enabled) {
		sysLogPrintf(LOG_WARNING, "R3D: MSAA set to %d, but framebuffers are not available; disabling",
			(int)gfx_msaa_level);
		gfx_msaa_level = 1;
	}

	// 6. Texture names of an earlier back-end mean nothing to this one.
	gfx_state_init();
	gfx_texture_cache_reset();
	gfx_texture_staging_alloc();
	bootTelemetryMark("gl_framebuffers_state");

	// 7. The program's window draws on a render thread: the frames are
	// recorded here and replayed there, so the GL driver's work and the swap
	// leave the main thread.
	if (wapi == &gfx_sdl && rapi == &gfx_opengl_api) {
		gfx_opengl_thread_start();
		gfx_rapi = &gfx_opengl_threaded_api;
		// The title's programs are compiled while the boot overlay shows,
		// not when its first frame needs them.
		size_t programs = 0;
		const GfxProgramId *ids = gfx_opengl_first_frame_programs(&programs);
		gfx_opengl_prepare_programs(ids, programs);
	}
}

void gfx_set_texture_filter(FilteringMode mode)
{
	gfx_tri_state_forget();
	gfx_texture_cache_clear();
	gfx_rapi->unload_shader(rendering_state.shader_program);
	rendering_state.shader_program = nullptr;
	gfx_rapi->clear_shaders();
	gfx_cc_pool_clear();
	gfx_rapi->set_texture_filter(mode);
}

void gfx_destroy(void)
{
	gfx_texture_cache_clear();
}

void gfx_get_dimensions(uint32_t *width, uint32_t *height, int32_t *x, int32_t *y)
{
	if (gfx_wapi) {
		gfx_wapi->get_dimensions(width, height, x, y);
	}
}

void gfx_set_target_fps(int fps)
{
	if (gfx_wapi) {
		gfx_wapi->set_target_fps(fps);
	}
}

// [SECTION] frames

void gfx_start_frame(void)
{
	// 1.
	gfx_wapi->handle_events();
	s_readWindowDimensions();

	// 2.
	gfx_current_dimensions = gfx_current_window_dimensions;
	gfx_current_game_window_viewport.width = gfx_current_window_dimensions.width;
	gfx_current_game_window_viewport.height = gfx_current_window_dimensions.height;

	// 3. Auto-resizing targets follow the render size; a change of width
	// alone matters to those that take it unscaled.
	if (gfx_current_dimensions.height != gfx_prev_dimensions.height
		|| gfx_current_dimensions.width != gfx_prev_dimensions.width) {
		for (auto &entry : framebuffers) {
			FBInfo &fb = entry.second;
			if (!fb.autoresize) {
				continue;
			}
			uint32_t width = gfx_current_dimensions.width, height = gfx_current_dimensions.height;
			if (fb.upscale) {
				width = fb.orig_width;
				height = fb.orig_height;
				gfx_adjust_width_height_for_scale(&width, &height);
			}
			if (width != fb.applied_width || height != fb.applied_height) {
				gfx_rapi->update_framebuffer_parameters(entry.first, width, height, 1, true, true, true, true);
				fb.applied_width = width;
				fb.applied_height = height;
			}
		}
	}
	gfx_prev_dimensions = gfx_current_dimensions;

	// 4.
	game_renders_to_framebuffer = gfx_framebuffers_enabled && gfx_msaa_level > 1;
	if (game_renders_to_framebuffer) {
		gfx_rapi->update_framebuffer_parameters(game_framebuffer, gfx_current_window_dimensions.width,
			gfx_current_window_dimensions.height, gfx_msaa_level, false, true, true, true);
	}

	// 5.
	fbActive = false;
	gfx_update_aspect_mode();
}

void gfx_run(Gfx *commands)
{
	// 1.
	num_dls++;
	gfx_sp_reset();

	// 2.
	if (!gfx_wapi->start_frame()) {
		dropped_frame = true;
		return;
	}
	dropped_frame = false;

	// 3.
	s_updateWindowFramebuffer();
	gfx_rapi->start_frame();

	// 4. Noise grains are one native pixel.
	const float noise_scale = (float)gfx_current_dimensions.height / (float)gfx_current_native_viewport.height;
	gfx_rapi->start_draw_to_framebuffer(game_renders_to_framebuffer ? game_framebuffer : 0, noise_scale);
	gfx_rapi->clear_framebuffer(true, false);

	// 5. The first triangle sets viewport and scissor. The overlay reset of
	// the last frame switched depth testing and blending off behind the
	// cached state's back, so the first triangle sets those again too.
	rdp.viewport_or_scissor_changed = true;
	memset(&rendering_state.viewport, 0, sizeof(rendering_state.viewport));
	memset(&rendering_state.scissor, 0, sizeof(rendering_state.scissor));
	rendering_state.depth_mode = kDepthModeUnknown;
	gfx_rapi->set_use_alpha(rendering_state.alpha_blend, rendering_state.modulate, rendering_state.additive_blend);

	// 6. The stage scene is drawn per view, by GBI_DRAWSCENE_EXT in the display list.

	// 7.
	gfx_run_dl(commands);
	gfx_flush();

	// 8.
	gfxFramebuffer = 0;
	if (game_renders_to_framebuffer) {
		gfx_rapi->start_draw_to_framebuffer(0, 1.0f);
		gfx_rapi->clear_framebuffer(true, true);
		gfx_rapi->resolve_msaa_color_buffer(0, game_framebuffer);
	}

	// 9.
	gfx_rapi->end_frame();
	gfx_opengl_reset_for_overlay(gfx_current_window_dimensions.width, gfx_current_window_dimensions.height);

	// 10.
	qvguiNewFrame();
	qvguiRender();

	// 11. A smoke script's capture reads the finished image before the swap.
	smokeHarnessFrameDrawn();
	gfx_wapi->swap_buffers_begin();
}

void gfx_end_frame(void)
{
	if (!dropped_frame && gfx_rapi && gfx_wapi) {
		gfx_rapi->finish_render();
		gfx_wapi->swap_buffers_end();
	}
}

void gfx_run_boot_overlay_frame(void (*draw)(void *user), void *user)
{
	if (!gfx_wapi || !gfx_rapi || !gfx_wapi->start_frame()) {
		dropped_frame = true;
		return;
	}
	dropped_frame = false;
	s_updateWindowFramebuffer();
	gfx_rapi->start_frame();
	gfx_rapi->start_draw_to_framebuffer(0, 1.0f);
	gfx_rapi->clear_framebuffer(true, true);
	gfx_rapi->end_frame();
	gfx_opengl_reset_for_overlay(gfx_current_window_dimensions.width, gfx_current_window_dimensions.height);
	if (draw) {
		draw(user);
	}
	gfx_wapi->swap_buffers_begin();
}

// [SECTION] viewport and scissor

/* Float to int, saturating: a width built from a negative viewport scale
 * reads as a huge unsigned size, and the conversion must still be defined. */
static int32_t s_toInt(float f)
{
	if (!(f > -2147483648.0f)) {
		return f != f ? 0 : INT32_MIN;
	}
	return f < 2147483648.0f ? (int32_t)f : INT32_MAX;
}

void gfx_adjust_viewport_or_scissor(XYWidthHeight *area, bool preserve_aspect)
{
	if (fbActive && s_FixedTarget) {
		// Its own pixels (times its upscale), y up from its bottom edge; no window offset or aspect squeeze.
		const FBInfo &fb = *s_FixedTarget;
		const float fx = (float)fb.applied_width / (float)fb.orig_width;
		const float fy = (float)fb.applied_height / (float)fb.orig_height;
		const int32_t x = s_toInt(area->x * fx);
		const int32_t y = s_toInt(((float)fb.orig_height - area->y) * fy);
		area->x = (int16_t)x;
		area->y = (int16_t)y;
		area->width = (uint32_t)s_toInt(area->width * fx);
		area->height = (uint32_t)s_toInt(area->height * fy);
		return;
	}
	const float render_w = (float)gfx_current_dimensions.width;
	const float render_h = (float)gfx_current_dimensions.height;
	const float native_w = (float)gfx_current_native_viewport.width;
	const float native_h = (float)gfx_current_native_viewport.height;
	const float sx = render_w / native_w;
	const float sy = render_h / native_h;

	int32_t x = s_toInt(area->x * sx);
	int32_t y = s_toInt((native_h - area->y) * sy);
	int32_t width = s_toInt(area->width * sx);
	int32_t height = s_toInt(area->height * sy);

	if (preserve_aspect) {
		const float squeeze = gfx_current_native_aspect / gfx_current_dimensions.aspect_ratio;
		x = s_toInt((x - render_w * 0.5f) * squeeze + render_w * 0.5f);
		x = s_toInt(x + render_w * rsp.aspect_ofs * 0.5f);
		width = s_toInt(width * squeeze);
	}

	// GL's y runs upward from the window's bottom edge.
	const int64_t wx = (int64_t)x + gfx_current_game_window_viewport.x;
	const int64_t wy = (int64_t)y + (int64_t)gfx_current_window_dimensions.height
		- ((int64_t)gfx_current_game_window_viewport.height + gfx_current_game_window_viewport.y);

	area->x = (int16_t)wx;
	area->y = (int16_t)wy;
	area->width = (uint32_t)width;
	area->height = (uint32_t)height;
}

void gfx_calc_and_set_viewport(const Vp_t *viewport)
{
	const float width = 2.0f * viewport->vscale[0] / 4.0f;
	const float height = 2.0f * viewport->vscale[1] / 4.0f;
	const float x = viewport->vtrans[0] / 4.0f - width / 2.0f;
	const float y = viewport->vtrans[1] / 4.0f + height / 2.0f;
	XYWidthHeight area = {(int16_t)x, (int16_t)y, (uint32_t)(int32_t)width, (uint32_t)(int32_t)height};
	gfx_adjust_viewport_or_scissor(&area, false);
	rdp.viewport = area;
	rdp.viewport_or_scissor_changed = true;
}

void gfx_dp_set_scissor(uint32_t mode, uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry)
{
	(void)mode;
	const float x = ulx / 4.0f;
	const float y = lry / 4.0f;
	const float width = ((float)lrx - (float)ulx) / 4.0f;
	const float height = ((float)lry - (float)uly) / 4.0f;
	XYWidthHeight area = {(int16_t)x, (int16_t)y, (uint32_t)(int32_t)width, (uint32_t)(int32_t)height};
	gfx_adjust_viewport_or_scissor(&area, rsp.aspect_mode != 0);
	rdp.scissor = area;
	rdp.viewport_or_scissor_changed = true;
}

// [SECTION] render targets

void gfx_adjust_width_height_for_scale(uint32_t *width, uint32_t *height)
{
	// Both sides scale by the height ratio, so the picture keeps its shape.
	const float ratio = (float)gfx_current_dimensions.height / (float)gfx_current_native_viewport.height;
	const float w = roundf((float)*width * ratio);
	const float h = roundf((float)*height * ratio);
	*width = w < 1.0f ? 1 : (uint32_t)w;
	*height = h < 1.0f ? 1 : (uint32_t)h;
}

int gfx_create_framebuffer(uint32_t width, uint32_t height, int upscale, int autoresize)
{
	const int fb = gfx_rapi->create_framebuffer();
	gfx_resize_framebuffer(fb, width, height, upscale, autoresize);
	return fb;
}

void gfx_resize_framebuffer(int fb, uint32_t width, uint32_t height, int upscale, int autoresize)
{
	uint32_t applied_width, applied_height;
	if (width != 0 && height != 0) {
		applied_width = width;
		applied_height = height;
		if (upscale) {
			gfx_adjust_width_height_for_scale(&applied_width, &applied_height);
		}
	} else {
		width = gfx_current_dimensions.width;
		height = gfx_current_dimensions.height;
		upscale = 0;
		autoresize = 1;
		applied_width = width;
		applied_height = height;
	}
	gfx_rapi->update_framebuffer_parameters(fb, applied_width, applied_height, 1, true, true, true, true);
	framebuffers[fb] = {width, height, applied_width, applied_height, upscale != 0, autoresize != 0};
}

void gfx_set_framebuffer(int fb, float noise_scale)
{
	gfx_rapi->start_draw_to_framebuffer(fb, noise_scale);
	gfx_rapi->clear_framebuffer(true, true);
	const auto it = framebuffers.find(fb);
	const bool fixed = it != framebuffers.end() && !it->second.autoresize && it->second.orig_width > 0
		&& it->second.orig_height > 0;
	s_FixedTarget = fixed ? &it->second : nullptr;
}

void gfx_reset_framebuffer(void)
{
	s_FixedTarget = nullptr;
	gfx_rapi->start_draw_to_framebuffer(0, (float)gfx_current_dimensions.height / gfx_current_native_viewport.height);
}

void gfx_copy_framebuffer(int fb_dst, int fb_src, int left, int top, bool use_back)
{
	// The copy must see the triangles batched so far.
	gfx_flush();
	int src = fb_src;
	if (fb_src == 0) {
		if (left > 0 && top > 0) {
			left = left * (int)gfx_current_dimensions.width / (int)gfx_current_native_viewport.width;
			top = (int)gfx_current_dimensions.height
				- top * (int)gfx_current_dimensions.height / (int)gfx_current_native_viewport.height - 1;
		}
		// The game's picture lives in the multisampled framebuffer.
		if (use_back && gfx_msaa_level > 1) {
			src = game_framebuffer;
		}
	}
	gfx_rapi->copy_framebuffer(fb_dst, src, left, top, fb_src == 0, use_back);
}
