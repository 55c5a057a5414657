#ifndef QV_GFX_PC_H
#define QV_GFX_PC_H
/*
 * The renderer's exported interface: start-up, the frame calls, render
 * targets, the dimensions and switches the video layer reads and writes,
 * the back-ends in use, the texture-cache calls and the skin-capture service
 * of the GUI's skin tools. The display-list interpreter behind gfx_run is
 * described in port/rastrel/gfx_pc.cpp, the frame sequence in
 * port/rastrel/gfx_pc_frame.cpp.
 */
#include <stdint.h>
#include <stdbool.h>

#include "gbi.h"
#include "gfx_rendering_api.h"
#include "gfx_window_manager_api.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GfxDimensions {
	float internal_mul;
	uint32_t width;
	uint32_t height;
	float aspect_ratio;
} GfxDimensions;

typedef struct XYWidthHeight {
	int16_t x;
	int16_t y;
	uint32_t width;
	uint32_t height;
} XYWidthHeight;

/* The window's drawable size, the render size (a copy of it every frame) and
 * last frame's render size. */
extern GfxDimensions gfx_current_window_dimensions;
extern GfxDimensions gfx_current_dimensions;
extern GfxDimensions gfx_prev_dimensions;
/* The game's native resolution (the video layer writes width and height) and
 * the offset of the game picture in the window (x, y). */
extern XYWidthHeight gfx_current_native_viewport;
extern XYWidthHeight gfx_current_game_window_viewport;
extern float gfx_current_native_aspect;

extern uint32_t gfx_msaa_level;
extern bool gfx_framebuffers_enabled;
extern bool gfx_detail_textures_enabled;

/* The back-ends in use. */
extern GfxWindowManagerAPI *gfx_wapi;
extern GfxRenderingAPI *gfx_rapi;
GfxRenderingAPI *gfx_get_current_rendering_api(void);

/* Zeroed at the end of every frame's display list. */
extern uint64_t gfxFramebuffer;

// [SECTION] start-up and frames

typedef struct GfxInitSettings {
	GfxWindowManagerAPI *wapi;
	GfxRenderingAPI *rapi;
	GfxWindowInitSettings window_settings;
} GfxInitSettings;

/* Opens the window and the rendering back-end and readies the interpreter.
 * Asked for the SDL2 window while a headless run is requested
 * (gfx_sdl_headless_request), it runs the headless pair instead. */
void gfx_init(const GfxInitSettings *settings);
/* Window events and sizes at the start of a frame. */
void gfx_start_frame(void);
/* Draws one frame from the root display list. */
void gfx_run(Gfx *commands);
/* Finishes the frame unless the window back-end dropped it. */
void gfx_end_frame(void);
/* One frame of the boot overlay: a cleared window, then the callback. */
void gfx_run_boot_overlay_frame(void (*draw)(void *user), void *user);
void gfx_get_dimensions(uint32_t *width, uint32_t *height, int32_t *x, int32_t *y);
void gfx_set_target_fps(int fps);
/* Clears the texture cache, every program and combiner, then sets the mode. */
void gfx_set_texture_filter(FilteringMode mode);
void gfx_destroy(void);

// [SECTION] render targets

int gfx_create_framebuffer(uint32_t width, uint32_t height, int upscale, int autoresize);
/* A width or height of 0 means the render size, auto-resizing. */
void gfx_resize_framebuffer(int fb, uint32_t width, uint32_t height, int upscale, int autoresize);
void gfx_set_framebuffer(int fb, float noise_scale);
void gfx_reset_framebuffer(void);
/* Source 0 is the window; left and top are native coordinates then. */
void gfx_copy_framebuffer(int fb_dst, int fb_src, int left, int top, bool use_back);

// [SECTION] texture cache

/* Flush pending drawing and forget every cached texture / the textures made
 * from the texels at one address. */
void gfx_texture_cache_clear(void);
void gfx_texture_cache_delete(const uint8_t *orig_addr);

// [SECTION] skin capture

/* Asks for the largest texture imported in the next framebuffer pass. */
void gfxSkinCaptureRequest(void);
bool gfxSkinCaptureIsComplete(void);
void gfxSkinCaptureGetResult(uint32_t *tex_id, int32_t *width, int32_t *height);
void gfxSkinCaptureClear(void);
void gfxSkinCaptureFinalizeFbo(void);

#ifdef __cplusplus
}
#endif

#endif
