/*
 * The video facade's renderer: the SDL2 window back-end with the OpenGL
 * rendering back-end and the renderer's frame driver, registered before
 * `main` runs. (Without a display the renderer itself falls back to its
 * headless pair.)
 */
#include "gfx_opengl.h"
#include "gfx_pc.h"
#include "gfx_sdl.h"
#include "video.h"

namespace {

const VideoRenderer s_GfxRenderer = {
	&gfx_sdl,
	&gfx_opengl_api,
	&gfx_wapi,
	gfx_init,
	gfx_start_frame,
	gfx_run,
	gfx_end_frame,
	gfx_set_texture_filter,
	gfx_create_framebuffer,
	gfx_resize_framebuffer,
	gfx_set_framebuffer,
	gfx_reset_framebuffer,
	gfx_copy_framebuffer,
	gfx_texture_cache_clear,
	gfx_texture_cache_delete,
	&gfx_current_dimensions,
	&gfx_current_native_viewport,
	&gfx_current_native_aspect,
	&gfx_current_game_window_viewport,
	&gfx_msaa_level,
	&gfx_framebuffers_enabled,
	&gfx_detail_textures_enabled,
};

__attribute__((constructor)) void s_registerRenderer(void)
{
	videoSetRenderer(&s_GfxRenderer);
}

} // namespace
