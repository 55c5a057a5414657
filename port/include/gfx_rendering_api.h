#ifndef QV_GFX_RENDERING_API_H
#define QV_GFX_RENDERING_API_H
/*
 * The table of rendering operations through which the display-list
 * interpreter and the frame driver reach the GPU. They never call OpenGL
 * themselves: the OpenGL back-end is one implementation of this table, the
 * tests link a recording one.
 *
 * A shader program is identified by the pair (shader_id0, shader_id1) of the
 * colour combiner (gfx_cc.h); `ShaderProgram` is the back-end's own record and
 * opaque to the interpreter. Texture names and framebuffer indices are the
 * back-end's. Every operation is called on the main thread (the program's
 * window records them there for its render thread, gfx_opengl.h).
 */
#include <stddef.h>
#include <stdint.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

struct ShaderProgram;

typedef struct GfxClipParameters {
	bool z_is_from_0_to_1;
	bool invert_y;
} GfxClipParameters;

typedef enum FilteringMode {
	FILTER_NONE = 0,
	FILTER_LINEAR = 1,
	FILTER_THREE_POINT = 2,
} FilteringMode;

/* The operations in slot order. */
typedef struct GfxRenderingAPI {
	const char *(*get_name)(void);
	int (*get_max_texture_size)(void);
	GfxClipParameters (*get_clip_parameters)(void);
	void (*unload_shader)(struct ShaderProgram *old_prg);
	void (*load_shader)(struct ShaderProgram *new_prg);
	struct ShaderProgram *(*create_and_load_new_shader)(uint64_t shader_id0, uint32_t shader_id1);
	struct ShaderProgram *(*lookup_shader)(uint64_t shader_id0, uint32_t shader_id1);
	void (*shader_get_info)(struct ShaderProgram *prg, uint8_t *num_inputs, bool used_textures[2]);
	void (*clear_shaders)(void);
	uint32_t (*new_texture)(void);
	void (*select_texture)(int unit, uint32_t texture_id, bool linear);
	void (*upload_texture)(const uint8_t *rgba32_buf, uint32_t width, uint32_t height);
	void (*set_sampler_parameters)(int unit, bool linear_filter, uint32_t cms, uint32_t cmt);
	void (*set_depth_mode)(bool test, bool update, bool compare, bool primitive, uint16_t depth_mode);
	void (*set_depth_range)(float znear, float zfar);
	void (*set_viewport)(int x, int y, int width, int height);
	void (*set_scissor)(int x, int y, int width, int height);
	void (*set_use_alpha)(bool use_alpha, bool modulate, bool additive);
	/* buf_vbo_num_verts vertices of buf_vbo_len floats in all, in the
	 * current program's layout; each triangle is three indices into them. */
	void (*draw_triangles)(float buf_vbo[], size_t buf_vbo_len, size_t buf_vbo_num_verts, const uint16_t buf_idx[],
		size_t buf_vbo_num_tris);
	void (*init)(void);
	void (*on_resize)(void);
	void (*start_frame)(void);
	void (*end_frame)(void);
	void (*finish_render)(void);
	int (*create_framebuffer)(void);
	void (*update_framebuffer_parameters)(int fb_id, uint32_t width, uint32_t height, uint32_t msaa_level,
		bool invert_y, bool render_target, bool has_depth_buffer, bool can_extract_depth);
	void (*start_draw_to_framebuffer)(int fb_id, float noise_scale);
	void (*copy_framebuffer)(int fb_dst, int fb_src, int left, int top, bool flip_y, bool use_back);
	void (*clear_framebuffer)(bool color, bool depth);
	void (*resolve_msaa_color_buffer)(int fb_id_dst, int fb_id_src);
	uint32_t (*get_framebuffer_texture_id)(int fb_id);
	void (*select_texture_fb)(int fb_id);
	void (*delete_texture)(uint32_t texture_id);
	void (*set_texture_filter)(FilteringMode mode);
	FilteringMode (*get_texture_filter)(void);
} GfxRenderingAPI;

#ifdef __cplusplus
}
#endif

#endif
