/*
 * Frame-driver state the interpreter reads: the window, render and native
 * dimensions, the renderer switches, the rendering back-end, the active
 * render target, and the conversion of the game's viewports and scissors
 * from the console's native resolution (quarter pixels, y down) to the
 * window (pixels, y up).
 *
 * The frame driver itself (start-up, frames, framebuffer records, skin
 * capture) is not built yet; the functions marked as stand-ins do the least
 * the interpreter needs until it lands.
 */
#include "gfx_pc_internal.h"
#include "standin.h"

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

GfxRenderingAPI *gfx_rapi;
bool fbActive;

GfxRenderingAPI *gfx_get_current_rendering_api(void)
{
	return gfx_rapi;
}

// [SECTION] viewport and scissor

void gfx_adjust_viewport_or_scissor(XYWidthHeight *area, bool preserve_aspect)
{
	const float render_w = (float)gfx_current_dimensions.width;
	const float render_h = (float)gfx_current_dimensions.height;
	const float native_w = (float)gfx_current_native_viewport.width;
	const float native_h = (float)gfx_current_native_viewport.height;
	const float sx = render_w / native_w;
	const float sy = render_h / native_h;

	int32_t x = (int32_t)(area->x * sx);
	int32_t y = (int32_t)((native_h - area->y) * sy);
	int32_t width = (int32_t)(area->width * sx);
	int32_t height = (int32_t)(area->height * sy);

	if (preserve_aspect) {
		const float squeeze = gfx_current_native_aspect / gfx_current_dimensions.aspect_ratio;
		x = (int32_t)((x - render_w * 0.5f) * squeeze + render_w * 0.5f);
		x = (int32_t)(x + render_w * rsp.aspect_ofs * 0.5f);
		width = (int32_t)(width * squeeze);
	}

	// GL's y runs upward from the window's bottom edge.
	x += gfx_current_game_window_viewport.x;
	y += (int32_t)gfx_current_window_dimensions.height
		- ((int32_t)gfx_current_game_window_viewport.height + gfx_current_game_window_viewport.y);

	area->x = (int16_t)x;
	area->y = (int16_t)y;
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

void gfx_set_framebuffer(int fb, float noise_scale)
{
	gfx_rapi->start_draw_to_framebuffer(fb, noise_scale);
	gfx_rapi->clear_framebuffer(true, true);
}

void gfx_reset_framebuffer(void)
{
	gfx_rapi->start_draw_to_framebuffer(0, (float)gfx_current_dimensions.height / gfx_current_native_viewport.height);
}

void gfx_copy_framebuffer(int fb_dst, int fb_src, int left, int top, bool use_back)
{
	STANDIN();
	if (fb_src == 0 && left > 0 && top > 0) {
		left = left * (int)gfx_current_dimensions.width / (int)gfx_current_native_viewport.width;
		top = (int)gfx_current_dimensions.height
			- top * (int)gfx_current_dimensions.height / (int)gfx_current_native_viewport.height - 1;
	}
	gfx_rapi->copy_framebuffer(fb_dst, fb_src, left, top, fb_src == 0, use_back);
}

void gfx_skin_capture_begin_pass(void)
{
	STANDIN();
}

void gfx_skin_capture_end_pass(void)
{
	STANDIN();
}
