#ifndef QV_GFX_OPENGL_INTERNAL_H
#define QV_GFX_OPENGL_INTERNAL_H
/*
 * State of the OpenGL back-end shared by its files:
 *   gfx_opengl.cpp     start-up, programs, textures, depth, blending, drawing
 *   gfx_opengl_fb.cpp  framebuffers, clears, copies and multisample resolves
 *   gfx_opengl_thread.cpp  the render thread that replays the main thread's
 *                      record of the frame
 */
#include <stdint.h>

#include <vector>

#include "gfx_gl_loader.h"
#include "gfx_opengl.h"

/* A render target; entry 0 is the window's default framebuffer. */
struct Framebuffer {
	uint32_t width, height;
	bool has_depth_buffer;
	uint32_t msaa_level;
	bool invert_y;
	GLuint fbo, clrbuf, clrbuf_msaa, rbo;
};

extern std::vector<Framebuffer> framebuffers;
extern int current_framebuffer;
extern float current_noise_scale;
extern bool current_depth_mask;
extern bool current_textures_linear_filter[2];
/* Framebuffer objects with blits and multisampling are available. */
extern bool gl_framebuffer_objects;
extern bool gl_es;
/* GL_MAX_SAMPLES, at least 1. */
extern int gl_max_samples;

/* Whether a unit's texture is to be filtered, for three-point filtering in
 * the program in use (gfx_opengl.cpp). */
void gfx_opengl_remember_linear(int unit, bool linear);
/* Binds a 2D texture to a unit (making it the active one) through the
 * back-end's record of what is bound, which the framebuffer code keeps true:
 * it binds only through this or binds back what the record names. */
void gfx_opengl_bind_texture(int unit, uint32_t texture_id);
/* The texture the record has bound on the active unit; false when unknown. */
bool gfx_opengl_bound_texture(GLuint *name);

/* Makes the program of the id pair on the calling thread, which holds the
 * context, unless it exists or the back-end has not started (false then). */
bool gfx_opengl_prepare_program(uint64_t shader_id0, uint32_t shader_id1);
/* The programs there are, by id pair. */
std::vector<GfxProgramId> gfx_opengl_program_ids(void);
/* Programs compiled and linked so far, ahead or on first use. */
uint32_t gfx_opengl_programs_built(void);

/* Framebuffer operations of the table (gfx_opengl_fb.cpp). */
int gfx_opengl_create_framebuffer(void);
void gfx_opengl_update_framebuffer_parameters(int fb_id, uint32_t width, uint32_t height, uint32_t msaa_level,
	bool invert_y, bool render_target, bool has_depth_buffer, bool can_extract_depth);
void gfx_opengl_start_draw_to_framebuffer(int fb_id, float noise_scale);
void gfx_opengl_copy_framebuffer(int fb_dst, int fb_src, int left, int top, bool flip_y, bool use_back);
void gfx_opengl_clear_framebuffer(bool color, bool depth);
void gfx_opengl_resolve_msaa_color_buffer(int fb_id_dst, int fb_id_src);
uint32_t gfx_opengl_get_framebuffer_texture_id(int fb_id);
void gfx_opengl_select_texture_fb(int fb_id);

/* The overlay reset itself, on the thread that holds the context. */
void gfx_opengl_reset_for_overlay_now(uint32_t width, uint32_t height);

/* The render thread (gfx_opengl_thread.cpp; its table and start in gfx_opengl.h). */
bool gfx_opengl_thread_running(void);
/* The render thread's CPU time spent replaying frames so far, microseconds. */
uint64_t gfx_opengl_thread_cpu_us(void);
/* Records the window's swap and hands the frame over (the window back-end's
 * swap while gfxGlRecording()). */
void gfx_opengl_thread_swap(void);
void gfx_opengl_thread_record_overlay_reset(uint32_t width, uint32_t height);
/* Queues programs for the render thread to make while it is idle. */
void gfx_opengl_thread_prepare(const GfxProgramId *ids, size_t count);
/* Hands over what was recorded and returns once the render thread has
 * replayed it and made every queued program (it makes them only once it
 * holds the context, that is from the first hand-over on). */
void gfx_opengl_thread_await_prepared(void);

#endif
