#ifndef QV_GFX_SDL_H
#define QV_GFX_SDL_H
/*
 * The window back-ends: SDL2 with an OpenGL context (gfx_sdl), and the
 * headless pair chosen at start only on request (no window, a rendering
 * back-end that draws nothing).
 */
#include "gfx_rendering_api.h"
#include "gfx_window_manager_api.h"

#ifdef __cplusplus
extern "C" {
#endif

extern GfxWindowManagerAPI gfx_sdl;
extern GfxWindowManagerAPI gfx_headless_wapi;
extern GfxRenderingAPI gfx_headless_rapi;

/* False without a display: no X or Wayland display, or SDL's dummy or
 * offscreen video driver. */
bool gfx_sdl_display_available(void);
/* Why the headless pair was asked for instead of the window, or null when
 * it was not: SDL's dummy or offscreen video driver, QV_HEADLESS set (not
 * "0"), or a dedicated server without a display. Without a display and
 * without a request the window's start-up fails with its fatal message. */
const char *gfx_sdl_headless_request(void);

/* Fullscreen on <-> off (with the fullscreen-changed callback). */
void gfxFullscreenToggle(void);
/* The game's SDL window, or null before it exists. */
void *gfxGetSdlWindow(void);

#ifdef __cplusplus
}
#endif

#endif
