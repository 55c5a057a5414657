#ifndef QV_GFX_SDL2_GL_H
#define QV_GFX_SDL2_GL_H
/*
 * What the OpenGL back-end asks of the window back-end's GL context; the
 * OpenGL back-end itself never calls SDL.
 */
enum {
	GFX_GL_PROFILE_COMPATIBILITY = 0,
	GFX_GL_PROFILE_CORE = 1,
	GFX_GL_PROFILE_ES = 2,
};

/* The address of a GL entry point of the current context, or null. */
void *gfx_sdl_gl_get_proc_address(const char *name);
/* GFX_GL_PROFILE_* of the current context. */
int gfx_sdl_gl_context_profile(void);
/* The window layer's last error text (never null). */
const char *gfx_sdl_last_error(void);

/* Makes the window's context current on the calling thread, or none. */
void gfx_sdl_gl_make_current(bool current);
/* Frees what SDL keeps for the calling thread, at the end of a thread that
 * made the context current. */
void gfx_sdl_gl_thread_end(void);
/* Shows the drawn picture (on the thread that holds the context). */
void gfx_sdl_gl_swap_window(void);

#endif
