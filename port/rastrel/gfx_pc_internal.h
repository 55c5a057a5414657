#ifndef QV_GFX_PC_INTERNAL_H
#define QV_GFX_PC_INTERNAL_H
/*
 * The renderer's internal state and the handlers the display-list
 * interpreter dispatches to, shared by the gfx_pc*.cpp files:
 *   gfx_pc.cpp         interpreter, command set, address resolution
 *   gfx_pc_vertex.cpp  matrices, lights, vertex load, aspect correction
 *   gfx_pc_tri.cpp     triangles, rectangles, batching
 *   gfx_pc_texture.cpp tile and load state, texture import and cache
 *   gfx_pc_frame.cpp   frame driver, framebuffers, viewport and scissor
 *   gfx_cc.cpp, gfx_cc_glsl.cpp  colour combiner and its shader texts
 * Everything here runs on the main thread and takes no locks.
 */
#include <stddef.h>
#include <stdint.h>

#include <list>

#include "gbi.h"
#include "gfx_cc.h"
#include "gfx_pc.h"

// [SECTION] records

struct RGBA {
	uint8_t r, g, b, a;
};

/* A colour-table entry read as a colour (unlit) or a signed normal (lit). */
union NormalColor {
	struct {
		uint8_t r, g, b, a;
	} color;
	struct {
		int8_t x, y, z;
		uint8_t a;
	} normal;
};

struct LoadedVertex {
	float x, y, z, w; /* clip space, x aspect-corrected */
	float sx, sy;     /* x / w and y / w, for culling (vertex loads only) */
	float u, v;       /* 10.5 texel units after the texture scale */
	struct RGBA color;
	uint8_t fog;
	uint8_t clip_rej;
};

struct RawTexMetadata {
	uint16_t width, height;
	float h_byte_scale, v_pixel_scale;
};

struct TextureTile {
	uint8_t fmt, siz, cms, cmt, shifts, shiftt;
	uint16_t uls, ult, lrs, lrt; /* 10.2 fixed point */
	uint16_t width, height, tmem;
	uint32_t line_size_bytes;
	uint8_t palette;
};

struct LoadedTexture {
	const uint8_t *addr;
	uint32_t orig_size_bytes;
	uint32_t full_size_bytes;
	uint32_t size_bytes;
	uint32_t full_image_line_size_bytes;
	uint32_t line_size_bytes;
	uint32_t tex_flags;
	struct RawTexMetadata raw_tex_metadata;
};

struct TextureToLoad {
	const uint8_t *addr;
	uint8_t siz;
	uint32_t width; /* as encoded: width - 1 */
	uint32_t tex_flags;
	struct RawTexMetadata raw_tex_metadata;
};

#define GFX_MATRIX_STACK_MAX 11
#define GFX_MAX_LIGHTS 5
#define GFX_LOADED_VERTICES 132
#define GFX_VTX_SLOTS 128 /* slots GBI_VTX may write; 128..131 are rectangle corners */
#define GFX_RECT_UL 128
#define GFX_RECT_LL 129
#define GFX_RECT_LR 130
#define GFX_RECT_UR 131

/* Geometry state. */
struct RSP {
	float modelview_matrix_stack[GFX_MATRIX_STACK_MAX][4][4];
	uint8_t modelview_matrix_stack_size;
	float MP_matrix[4][4];
	float P_matrix[4][4];
	Light_t lookat[2];
	bool lookat_enabled;
	Light_t current_lights[GFX_MAX_LIGHTS];
	float current_lights_coeffs[GFX_MAX_LIGHTS - 1][3];
	float current_lookat_coeffs[2][3];
	uint8_t current_num_lights; /* directional lights plus the ambient one, which is last */
	bool lights_changed;
	uint32_t geometry_mode;
	int16_t fog_mul, fog_offset;
	uint32_t extra_geometry_mode;
	uint32_t aspect_mode;
	float aspect_ofs, aspect_scale;
	struct {
		uint16_t s, t;
	} texture_scaling_factor;
	struct LoadedVertex loaded_vertices[GFX_LOADED_VERTICES];
	const union NormalColor *vertex_colors;
	/* Entries of the table (0: not told): a vertex's colour index past them reads the last, never past the table. */
	uint32_t vertex_color_count;
};

/* Raster state. */
struct RDP {
	uint16_t palette[256];
	const uint8_t *palette_addrs[2];
	uint32_t palette_fmt;
	struct TextureToLoad texture_to_load;
	struct TextureTile texture_tile[8];
	struct LoadedTexture loaded_texture[512];
	bool textures_changed[2];
	uint8_t first_tile_index;
	uint8_t tex_min_lod, tex_max_lod;
	uint32_t other_mode_l, other_mode_h;
	uint64_t combine_mode;
	bool grayscale;
	bool tex_lod, tex_detail;
	uint8_t prim_lod_fraction;
	struct RGBA env_color, prim_color, fog_color, fill_color, grayscale_color;
	XYWidthHeight viewport, scissor;
	bool viewport_or_scissor_changed;
	void *z_buf_address;
	void *color_image_address;
	int16_t subpixel_ofs_x, subpixel_ofs_y;
};

/* What names a decoded texture: its texels, its palettes (colour-indexed
 * formats only), format, size and the tile's palette number. */
struct TextureCacheKey {
	const uint8_t *texture_addr;
	const uint8_t *palette_addrs[2];
	uint8_t fmt, siz;
	uint8_t palette_index;
	/* The load had no size: the entry holds the transparent stand-in, kept
	 * apart from the decode of the same texels loaded with a size. */
	bool empty;
	bool operator==(const TextureCacheKey &) const = default;
};

/* A texture-cache entry; the triangles compare and update the sampler state
 * of the entries bound to the two slots. */
struct TextureCacheValue {
	uint32_t texture_id;
	uint8_t cms, cmt;
	bool linear_filter;
	uint32_t hash; /* of key, where the index probe starts */
	struct TextureCacheKey key;
};

/* The GPU state last set through the back-end. */
struct RenderingState {
	uint8_t depth_mode;
	bool alpha_blend;
	bool modulate;
	bool additive_blend;
	XYWidthHeight viewport, scissor;
	struct ShaderProgram *shader_program;
	struct TextureCacheValue *textures[2];
};

extern struct RSP rsp;
extern struct RDP rdp;
/* Whether a vertex load ever wrote each slot below 128: only those slots
 * share their vertex among the triangles of a batch. */
extern bool gfx_vertex_loaded[GFX_VTX_SLOTS];
/* The slots below 16 (those a four-triangle command names) whose last
 * vertex load gave a clip code, slot s in bit s. Only vertex loads give
 * one, so a set bit whose record was cleared since merely costs a test. */
extern uint32_t gfx_vertex_clipped_slots;
/* Each slot's vertex index in the batch under the current triangle state
 * plus one, 0 when it has none there. A vertex load clears the slots it
 * writes; a new triangle state or a drawn batch clears them all. */
extern uint16_t gfx_vertex_batch_index[GFX_VTX_SLOTS];
extern struct RenderingState rendering_state;
extern uint64_t segmentPointers[16];

/* 256 triangles of the largest vertex layout: position 4, two textures with
 * both clamps 8, fog 4, grayscale 4 and seven inputs with alpha 28. */
#define GFX_MAX_TRIS_PER_BATCH 256
#define GFX_MAX_FLOATS_PER_VERTEX 48
#define GFX_VBO_FLOATS (GFX_MAX_TRIS_PER_BATCH * 3 * GFX_MAX_FLOATS_PER_VERTEX)
extern float buf_vbo[GFX_VBO_FLOATS];
/* Three vertex indices per triangle of the batch, and room for one more:
 * four-triangle commands write every triangle and count the kept ones. */
extern uint16_t buf_idx[GFX_MAX_TRIS_PER_BATCH * 3 + 3];
extern uint64_t buf_vbo_len; /* floats */
extern uint64_t buf_vbo_num_verts;
extern uint64_t buf_vbo_num_tris;

/* Display-list call nesting allowed below the root list. */
#define GFX_DL_MAX_DEPTH 32
/* Commands and calls one root list may spend (a stage frame takes some
 * 20 thousand); tests and the fuzz target may lower it. */
#define GFX_DL_COMMAND_BUDGET (4u * 1024 * 1024)
extern uint32_t gfx_dl_command_budget;
/* An opcode outside the command set, or a texture format without a
 * decoder, ends the program; the fuzz build counts an unknown opcode and
 * abandons the list, and imports a bad format as a transparent texel. */
extern bool gfx_bad_commands_fatal;
extern uint32_t gfx_unknown_opcodes;

// [SECTION] interpreter (gfx_pc.cpp)

void gfx_state_init(void);
void gfx_run_dl(Gfx *cmd);
void *seg_addr(uintptr_t w1);
/* GBI_DRAWSCENE_EXT: the stage scene for the current view (gfx_pc_drawscene.cpp). */
void gfx_dp_draw_scene(uintptr_t w1);
void gfx_sp_reset(void);
void gfx_sp_moveword(uint8_t index, uint16_t offset, uintptr_t data);
void gfx_sp_movemem(uint8_t index, uint8_t offset, const void *data);
void gfx_sp_set_other_mode(uint32_t shift, uint32_t num_bits, uint64_t mode);
void gfx_dp_set_other_mode(uint32_t h, uint32_t l);
void gfx_dp_set_combine_mode(uint32_t rgb1, uint32_t alpha1, uint32_t rgb2, uint32_t alpha2);
void gfx_dp_set_fill_color(uint32_t packed_color);
void gfx_dp_set_prim_color(uint8_t m, uint8_t l, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void gfx_sp_texture(uint16_t sc, uint16_t tc, uint8_t level, uint8_t tile, uint8_t on);
void gfx_sp_set_vertex_colors(uint32_t count, const void *colors);

// [SECTION] vertex pipeline (gfx_pc_vertex.cpp)

void gfx_sp_matrix(uint8_t parameters, const void *addr);
void gfx_sp_pop_matrix(uint32_t count);
void gfx_sp_vertex(size_t n_vertices, size_t dest_index, const Vtx *vertices);
void gfx_sp_extra_geometry_mode(uint32_t clear, uint32_t set);
void gfx_matrix_mul(float res[4][4], const float a[4][4], const float b[4][4]);
void gfx_transposed_matrix_mul(float res[3], const float a[3], const float b[4][4]);
void gfx_normalize_vector(float v[3]);
void calculate_normal_dir(const Light_t *light, float coeffs[3]);
void calculate_normal_dir(const union NormalColor *normal, float coeffs[3]);
float gfx_adjust_x_for_aspect_ratio(float x, float w);
void gfx_update_aspect_mode(void);
/* The console matrix at addr as floats (row-major, row vectors). */
void gfx_matrix_from_fixed(float out[4][4], const void *addr);

// [SECTION] triangles and rectangles (gfx_pc_tri.cpp)

void gfx_sp_tri1(uint8_t vtx1_idx, uint8_t vtx2_idx, uint8_t vtx3_idx, bool is_rect);
/* Triangles reuse the GPU state derived for the one before while the modes
 * it came from are unchanged; whatever changes tiles, combiners, programs
 * or bound textures other than through the handlers forgets it. */
void gfx_tri_state_forget(void);
void gfx_sp_tri4(const Gfx *cmd);
/* A four-triangle command met by the interpreter, and the four-triangle
 * commands right after it, at most max commands in all; returns how many
 * it drew. *state_current tells that a triangle checked the state and the
 * list has run only vertex loads and four-triangle commands since, which
 * change nothing the state is derived from: the check is skipped. Set once
 * a triangle of these commands checks. */
size_t gfx_sp_tri4_listed(const Gfx *cmd, size_t max, bool *state_current);
void gfx_flush(void);
void gfx_draw_rectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
void gfx_dp_fill_rectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry);
void gfx_dp_texture_rectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t uls,
	int16_t ult, int16_t dsdx, int16_t dtdy, bool flip);
void gfx_dp_image_rectangle(int32_t tile, int32_t w, int32_t h, int32_t ulx, int32_t uly, int16_t uls, int16_t ult,
	int32_t lrx, int32_t lry, int16_t lrs, int16_t lrt);
bool gfx_blender_uses_fog(uint32_t other_mode_l);
bool gfx_blender_uses_translucent_mem(uint32_t other_mode_l);
bool gfx_blender_uses_additive_fog(uint32_t other_mode_l);
uint32_t gfx_lod_tile_offset(uint32_t slot);
struct ShaderProgram *gfx_lookup_or_create_shader_program(uint64_t shader_id0, uint32_t shader_id1);
void gfx_audit_generated_mesh_vertices(uintptr_t raw_addr, size_t n_vertices, size_t dest_index,
	const Vtx *vertices);
/* Audit lines written so far (the audit stops at 96). */
extern uint32_t gfx_audit_lines_written;

// [SECTION] texture state and import (gfx_pc_texture.cpp)

/* Inline: every texture import of a triangle state runs it. */
inline void gfx_normalize_legacy_texture_tuple(uint8_t *fmt, uint8_t *siz)
{
	// RGBA at 4 or 8 bits is colour-indexed; IA at 32 bits is 8-bit intensity.
	if (*fmt == 0 && (*siz == 0 || *siz == 1)) {
		*fmt = 2;
	} else if (*fmt == 3 && *siz == 3) {
		*fmt = 4;
		*siz = 1;
	}
}
void gfx_dp_set_texture_image(uint32_t format, uint32_t size, uint32_t width, uint32_t tex_flags, const void *addr);
void gfx_dp_set_tile(uint8_t fmt, uint32_t siz, uint32_t line, uint32_t tmem, uint8_t tile, uint32_t palette,
	uint32_t cmt, uint32_t maskt, uint32_t shiftt, uint32_t cms, uint32_t masks, uint32_t shifts);
void gfx_dp_set_tile_size(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt);
void gfx_dp_load_block(uint8_t tile, uint32_t uls, uint32_t ult, uint32_t lrs, uint32_t dxt);
void gfx_dp_load_tile(uint8_t tile, uint32_t uls, uint32_t ult, uint32_t lrs, uint32_t lrt);
void gfx_dp_load_tlut(uint8_t tile, uint32_t uls, uint32_t ult, uint32_t lrs, uint32_t lrt);
void import_texture(int i, int tile, bool importReplacement);
bool import_texture_has_valid_dimensions(int tile, const struct LoadedTexture *loaded);
bool gfx_texture_cache_lookup(int i, const struct TextureCacheKey &key);
size_t gfx_texture_cache_size(void);
/* Forgets every entry and every free name: a new rendering back-end starts. */
void gfx_texture_cache_reset(void);
void palette_to_rgba32(uint16_t entry, uint8_t out[4]);
/* The staging buffer: min(maximum texture size, 8192) texels square. */
#define GFX_TEX_STAGING_MAX_SIDE 8192
#define GFX_TEXTURE_CACHE_MAX 1024
void gfx_texture_staging_alloc(void);

// [SECTION] frame driver (gfx_pc_frame.cpp)

/* A GBI_SETFRAMEBUFFER_EXT target is active. */
extern bool fbActive;
void gfx_set_framebuffer(int fb, float noise_scale);
void gfx_reset_framebuffer(void);
void gfx_copy_framebuffer(int fb_dst, int fb_src, int left, int top, bool use_back);
void gfx_skin_capture_begin_pass(void);
void gfx_skin_capture_end_pass(void);
/* Skin capture (gfx_pc_skin.cpp): a capture is requested / the preview's
 * override skin may replace the first texture of this framebuffer pass. */
bool gfx_skin_capture_requested(void);
uint32_t gfx_skin_override_take(void);
void skinCaptureObserveCandidate(uint32_t tex_id, int32_t width, int32_t height, int32_t fmt, int32_t siz, int32_t tile);
void skinCaptureResetCandidates(void);
void gfx_adjust_width_height_for_scale(uint32_t *width, uint32_t *height);
void gfx_calc_and_set_viewport(const Vp_t *viewport);
void gfx_dp_set_scissor(uint32_t mode, uint32_t ulx, uint32_t uly, uint32_t lrx, uint32_t lry);
void gfx_adjust_viewport_or_scissor(XYWidthHeight *area, bool preserve_aspect);

#endif
