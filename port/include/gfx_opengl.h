#ifndef QV_GFX_OPENGL_H
#define QV_GFX_OPENGL_H
/*
 * The OpenGL rendering back-end and its debug switches (culling and
 * wireframe, for the level editor and the GUI). Every call is made on the
 * main thread. In the program's window a render thread holds the GL context
 * and replays what the main thread records (gfx_opengl_thread.cpp); code
 * that calls GL itself runs inside gfxGlRunWithContext.
 */
#include <stddef.h>
#include <stdint.h>
#include <stdbool.h>

#ifdef __cplusplus
#include <type_traits>
#endif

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

/* Runs fn with the GL context current on the calling thread: while the
 * render thread runs, after everything recorded so far has been drawn (the
 * main thread waits); otherwise at once. Read-backs and the set-up and
 * release of the GUI's and the scene's GL objects go through it. */
void gfxGlRunWithContext(void (*fn)(void *user), void *user);
/* Whether the GL work of this thread is recorded for the render thread
 * rather than done at once. */
bool gfxGlRecording(void);
/* Runs fn(user) on the thread that holds the context, in order with the
 * recorded frame; cleanup(user), when given, runs on the main thread once
 * fn has run. Without the render thread both run at once. */
void gfxGlRecordCall(void (*fn)(void *user), void *user, void (*cleanup)(void *user));
/* The table of the render thread: it records on the main thread while the
 * thread runs and calls gfx_opengl_api at once otherwise. Start hands the
 * context, current on the calling thread, to a new render thread. */
extern GfxRenderingAPI gfx_opengl_threaded_api;
void gfx_opengl_thread_start(void);
/* Ends the render thread (when it runs): everything recorded is drawn and
 * the context is current on the main thread again. Before the window goes. */
void gfx_opengl_thread_stop(void);

/* A program of the colour combiner by its shader id pair (gfx_cc.h). */
typedef struct GfxProgramId {
	uint64_t id0;
	uint32_t id1;
} GfxProgramId;
/* The programs the title's first frames draw with, for making them ahead. */
const GfxProgramId *gfx_opengl_first_frame_programs(size_t *count);
/* Compiles and links these programs ahead of their first use, in the
 * texture filter mode in force when each is made, without drawing or
 * changing what is drawn. While the render thread runs it makes them
 * whenever it has no frame to replay, one at a time, so no frame and no
 * caller waits for them (again after the programs are cleared); otherwise
 * they are made at once. Programs that exist already are left alone. */
void gfx_opengl_prepare_programs(const GfxProgramId *ids, size_t count);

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

template <typename Fn>
void gfxGlWithContext(Fn &&fn)
{
	gfxGlRunWithContext([](void *user) { (*(typename std::remove_reference<Fn>::type *)user)(); }, (void *)&fn);
}
#endif

#endif
