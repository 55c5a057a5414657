#ifndef QV_GFX_PC_H
#define QV_GFX_PC_H
/*
 * The renderer's exported interface: the dimensions and switches the video
 * layer reads and writes, the rendering back-end in use and the texture-cache
 * calls. The display-list interpreter behind gfx_run is described in
 * port/rastrel/gfx_pc.cpp.
 */
#include <stdint.h>
#include <stdbool.h>

#include "gfx_rendering_api.h"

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

/* The rendering back-end in use. */
extern GfxRenderingAPI *gfx_rapi;
GfxRenderingAPI *gfx_get_current_rendering_api(void);

/* Flush pending drawing and forget every cached texture / the textures made
 * from the texels at one address. */
void gfx_texture_cache_clear(void);
void gfx_texture_cache_delete(const uint8_t *orig_addr);

#ifdef __cplusplus
}
#endif

#endif
