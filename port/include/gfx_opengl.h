#ifndef QV_GFX_OPENGL_H
#define QV_GFX_OPENGL_H
/*
 * The OpenGL rendering back-end and its debug switches (culling and
 * wireframe, for the level editor and the GUI). Every call runs on the main
 * thread, which owns the GL context.
 */
#include <stdint.h>
#include <stdbool.h>

#include "gfx_rendering_api.h"

#ifdef __cplusplus
extern "C" {
#endif

extern GfxRenderingAPI gfx_opengl_api;

/* Before the GUI draws: the window's framebuffer, a plain state, no errors
 * pending. Does nothing until the back-end has started. */
void gfx_opengl_reset_for_overlay(uint32_t width, uint32_t height);

/* The GLSL version the programs are written for: "130", "330 core", "300 es". */
const char *gfx_opengl_glsl_version(void);

/* Debug culling of the window's drawing: 0 none, 1 back faces, 2 front. */
int gfxDebugCullModeGet(void);
void gfxDebugCullModeSet(int mode);
void gfxDebugCullModeCycle(void);
const char *gfxDebugCullModeName(void);
bool gfxDebugWireframeGet(void);
void gfxDebugWireframeSet(int on);
void gfxDebugWireframeToggle(void);

#ifdef __cplusplus
}
#endif

#endif
