/*
 * Triangles, rectangles and batching.
 *
 * gfx_sp_tri1 takes three loaded vertices, derives from the raster state the
 * depth mode, viewport and scissor, blend mode, combiner and textures,
 * switches GPU state only where it differs from `rendering_state`, and
 * appends the vertices to `buf_vbo` in the layout the current shader expects
 * (each vertex once per batch and state, the triangle as three indices into
 * them in `buf_idx`):
 *   position x, y, z, w;
 *   per used texture: u, v, then the S and T clamp values when clamped;
 *   with fog: fog colour r, g, b and the vertex fog factor;
 *   with grayscale: the grayscale colour r, g, b, a;
 *   per combiner input: r, g, b, and a when the combiner uses alpha.
 * Every state change flushes the batch first; the batch is also drawn when it
 * holds 256 triangles and at the end of the frame.
 *
 * Rectangles are two triangles through the four reserved vertex slots
 * 128..131 (upper-left, lower-left, lower-right, upper-right), drawn over the
 * whole native area with the geometry mode off.
 *
 * Index:
 *   [SECTION] blender and tiles
 *   [SECTION] batch
 *   [SECTION] triangles
 *   [SECTION] rectangles
 *   [SECTION] generated-mesh audit
 */
#include <math.h>
#include <string.h>

#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx_pc_internal.h"
#include "modasset_compiler.h"
#include "system.h"

float buf_vbo[GFX_VBO_FLOATS];
uint16_t buf_idx[GFX_MAX_TRIS_PER_BATCH * 3 + 3];
uint64_t buf_vbo_len;
uint64_t buf_vbo_num_verts;
uint64_t buf_vbo_num_tris;

// [SECTION] blender and tiles

namespace {

struct BlendSelectors {
	uint32_t p, a, m, b;
};

inline BlendSelectors s_cycle1(uint32_t l)
{
	return {(l >> 30) & 3, (l >> 26) & 3, (l >> 22) & 3, (l >> 18) & 3};
}

inline BlendSelectors s_cycle2(uint32_t l)
{
	return {(l >> 28) & 3, (l >> 24) & 3, (l >> 20) & 3, (l >> 16) & 3};
}

} // namespace

bool gfx_blender_uses_fog(uint32_t other_mode_l)
{
	BlendSelectors c1 = s_cycle1(other_mode_l), c2 = s_cycle2(other_mode_l);
	return c1.p == 3 || c2.p == 3 || c1.m == 3 || c2.m == 3 || c1.a == 1 || c2.a == 1;
}

bool gfx_blender_uses_translucent_mem(uint32_t other_mode_l)
{
	BlendSelectors c1 = s_cycle1(other_mode_l), c2 = s_cycle2(other_mode_l);
	return (c1.m == 1 && c1.b == 0) || (c2.m == 1 && c2.b == 0);
}

bool gfx_blender_uses_additive_fog(uint32_t other_mode_l)
{
	BlendSelectors c1 = s_cycle1(other_mode_l), c2 = s_cycle2(other_mode_l);
	return (c1.p == 0 && c1.a == 1 && c1.m == 1 && c1.b == 2) || (c2.p == 0 && c2.a == 1 && c2.m == 1 && c2.b == 2);
}

uint32_t gfx_lod_tile_offset(uint32_t slot)
{
	if (gfx_detail_textures_enabled) {
		return (rdp.tex_lod && !rdp.tex_detail) ? 0 : slot;
	}
	return rdp.tex_lod ? (rdp.tex_detail ? 1 : 0) : slot;
}

/* Tile numbers wrap at the eight descriptors, as the console's do. */
static inline uint32_t s_slotTile(uint32_t slot)
{
	return (rdp.first_tile_index + gfx_lod_tile_offset(slot)) & 7;
}

// [SECTION] batch

uint16_t gfx_vertex_batch_index[GFX_VTX_SLOTS];

namespace {
/* Whenever the triangle state is derived again or forgotten and whenever
 * the batch is drawn, no slot's vertex is in the batch any more. */
inline void s_forgetBatchVertices(void)
{
	memset(gfx_vertex_batch_index, 0, sizeof(gfx_vertex_batch_index));
}
} // namespace

void gfx_flush(void)
{
	if (buf_vbo_num_tris > 0) {
		gfx_rapi->draw_triangles(buf_vbo, buf_vbo_len, buf_vbo_num_verts, buf_idx, buf_vbo_num_tris);
	}
	if (buf_vbo_len > 0 || buf_vbo_num_tris > 0) {
		buf_vbo_len = 0;
		buf_vbo_num_verts = 0;
		buf_vbo_num_tris = 0;
		s_forgetBatchVertices();
	}
}

struct ShaderProgram *gfx_lookup_or_create_shader_program(uint64_t shader_id0, uint32_t shader_id1)
{
	struct ShaderProgram *prg = gfx_rapi->lookup_shader(shader_id0, shader_id1);
	if (!prg) {
		// The batch was laid out for the current program and must be drawn
		// with it before another one becomes current.
		gfx_flush();
		gfx_rapi->unload_shader(rendering_state.shader_program);
		prg = gfx_rapi->create_and_load_new_shader(shader_id0, shader_id1);
		rendering_state.shader_program = prg;
	}
	return prg;
}

// [SECTION] triangles

namespace {

struct TexSlot {
	uint32_t tile;
	float tex_width, tex_height;
	uint32_t tile_width, tile_height;
};

/* What a triangle's GPU state is derived from (besides the texture tiles and
 * loads, which always raise `textures_changed`), packed into words: equal
 * words give the same derived state, so consecutive triangles of one mesh
 * skip the derivation. */
struct TriKey {
	uint64_t w[10];
};

/* The state derived from a TriKey, valid while `s_triValid`. */
struct TriState {
	struct ColorCombiner *comb;
	uint8_t num_inputs;
	bool used_textures[2];
	bool linear_filter, perspective;
	bool opt_alpha, opt_fog, opt_grayscale;
	uint32_t clamp_mask;
	TexSlot slots[2];
	float clamp_s[2], clamp_t[2];
	/* Coordinate steps per slot, S and T side by side: the tile's shift as
	 * a power-of-two factor over the coordinates' 32 steps a texel (one
	 * exact product for the two exact steps), its origin, and the texture
	 * size's reciprocal when that is a power of two (then multiplying gives
	 * the very quotient dividing would), else 0 and the size to divide by. */
	struct TexStep {
		alignas(16) float scale[4];
		alignas(16) float origin[4];
		alignas(16) float inv[4];
		alignas(16) float size[4];
		bool divide;
	} tex[2];
	GfxClipParameters clip;
	/* A vertex's floats as the program reads them, with the constants
	 * already in place (clamp values, fog and grayscale colours, combiner
	 * inputs that do not depend on the vertex): each vertex copies it and
	 * writes the rest. */
	uint32_t stride;
	float tmpl[GFX_MAX_FLOATS_PER_VERTEX + 4];
	uint8_t tex_at[2]; /* where each used texture's coordinates go */
	uint8_t fog_at;    /* where the fog factor goes; 0 without fog */
	/* The combiner inputs read from the vertex: where, and their colour
	 * and alpha sources, 0 for a half that is constant (in the template). */
	uint8_t num_vertex_inputs;
	struct {
		uint8_t at, color, alpha;
	} vertex_inputs[CC_MAX_INPUTS];
};

/* Multiplying by 1/f gives exactly x / f for f a power of two; 0 otherwise. */
float s_exactReciprocal(float f)
{
	int e;
	return frexpf(f, &e) == 0.5f ? 1.0f / f : 0.0f;
}

float s_shiftFactor(uint8_t shift)
{
	if (shift == 0) {
		return 1.0f;
	}
	return shift <= 10 ? 1.0f / (float)(1 << shift) : (float)(1 << (16 - shift));
}

bool s_triValid;
TriKey s_triKey;
TriState s_tri;

/* Byte to unit float, as c / 255.0f. */
struct UnitTable {
	float v[256];
	UnitTable()
	{
		for (int i = 0; i < 256; i++) {
			v[i] = (float)i / 255.0f;
		}
	}
};
const UnitTable s_unit;

inline uint32_t s_rgbaWord(const struct RGBA &c)
{
	return (uint32_t)c.r | (uint32_t)c.g << 8 | (uint32_t)c.b << 16 | (uint32_t)c.a << 24;
}

inline TriKey s_makeKey(const bool used[2])
{
	TriKey k;
	k.w[0] = rdp.combine_mode;
	k.w[1] = (uint64_t)rdp.other_mode_l | (uint64_t)rdp.other_mode_h << 32;
	// A slot the combiner does not sample may keep a pending import.
	const uint32_t flags = (uint32_t)rdp.grayscale | (uint32_t)rdp.tex_lod << 1 | (uint32_t)rdp.tex_detail << 2
		| (uint32_t)gfx_detail_textures_enabled << 3 | (uint32_t)rdp.first_tile_index << 4
		| (uint32_t)(rdp.textures_changed[0] && used[0]) << 12 | (uint32_t)(rdp.textures_changed[1] && used[1]) << 13
		| (uint32_t)rdp.viewport_or_scissor_changed << 14
		| (uint32_t)((rsp.geometry_mode & GBI_G_ZBUFFER) != 0) << 15
		| (uint32_t)((rsp.extra_geometry_mode & GBI_X_ALLOW_MODULATE) != 0) << 16;
	const uint32_t drawn = (uint32_t)rendering_state.depth_mode | (uint32_t)rendering_state.alpha_blend << 8
		| (uint32_t)rendering_state.modulate << 9 | (uint32_t)rendering_state.additive_blend << 10;
	k.w[2] = (uint64_t)flags | (uint64_t)drawn << 32;
	// The colours the stream carries as constants.
	k.w[3] = (uint64_t)s_rgbaWord(rdp.prim_color) | (uint64_t)s_rgbaWord(rdp.env_color) << 32;
	k.w[4] = (uint64_t)s_rgbaWord(rdp.fog_color) | (uint64_t)s_rgbaWord(rdp.grayscale_color) << 32;
	k.w[5] = rdp.prim_lod_fraction;
	k.w[6] = (uintptr_t)rendering_state.shader_program;
	k.w[7] = (uintptr_t)rendering_state.textures[0];
	k.w[8] = (uintptr_t)rendering_state.textures[1];
	k.w[9] = (uintptr_t)gfx_rapi;
	return k;
}

/* Word by word: the key was just written word by word, and wider loads of
 * it would wait for those stores. */
inline bool s_sameKey(const TriKey &a, const TriKey &b)
{
	return a.w[0] == b.w[0] && a.w[1] == b.w[1] && a.w[2] == b.w[2] && a.w[3] == b.w[3] && a.w[4] == b.w[4]
		&& a.w[5] == b.w[5] && a.w[6] == b.w[6] && a.w[7] == b.w[7] && a.w[8] == b.w[8] && a.w[9] == b.w[9];
}

inline bool s_inputPerVertex(uint8_t source);
struct RGBA s_inputColor(uint8_t source, const struct LoadedVertex *v);

/* Steps 3 to 10 of a triangle: GPU state switched where it differs, and
 * what the vertices need recorded in `s_tri`. */
void s_deriveState(void)
{
	const uint32_t om_l = rdp.other_mode_l;
	const uint32_t om_h = rdp.other_mode_h;

	// 3. Depth.
	{
		bool test = (rsp.geometry_mode & GBI_G_ZBUFFER) || (om_l & GBI_L_Z_SOURCE_PRIM);
		bool update = (om_l & GBI_L_Z_UPDATE) != 0;
		bool compare = (om_l & GBI_L_Z_COMPARE) != 0;
		bool primitive = (om_l & GBI_L_Z_SOURCE_PRIM) != 0;
		uint16_t zmode = (uint16_t)(om_l & GBI_L_ZMODE);
		uint8_t key = (uint8_t)(test | update << 1 | compare << 2 | primitive << 3 | (zmode >> 6));
		if (key != rendering_state.depth_mode) {
			gfx_flush();
			gfx_rapi->set_depth_mode(test, update, compare, primitive, zmode);
			rendering_state.depth_mode = key;
		}
	}

	// 4. Viewport and scissor.
	if (rdp.viewport_or_scissor_changed) {
		const XYWidthHeight &vp = rdp.viewport, &rvp = rendering_state.viewport;
		if (vp.x != rvp.x || vp.y != rvp.y || vp.width != rvp.width || vp.height != rvp.height) {
			gfx_flush();
			gfx_rapi->set_viewport(vp.x, vp.y, (int)vp.width, (int)vp.height);
			rendering_state.viewport = vp;
		}
		const XYWidthHeight &sc = rdp.scissor, &rsc = rendering_state.scissor;
		if (sc.x != rsc.x || sc.y != rsc.y || sc.width != rsc.width || sc.height != rsc.height) {
			gfx_flush();
			gfx_rapi->set_scissor(sc.x, sc.y, (int)sc.width, (int)sc.height);
			rendering_state.scissor = sc;
		}
		rdp.viewport_or_scissor_changed = false;
	}

	// 5. Blending.
	const bool use_additive = gfx_blender_uses_additive_fog(om_l);
	const bool use_translucent = gfx_blender_uses_translucent_mem(om_l) || use_additive;
	const bool use_fog = gfx_blender_uses_fog(om_l);
	const bool texture_edge = (om_l & GBI_L_CVG_X_ALPHA) != 0;
	const bool use_modulate = use_translucent && !use_additive && (rsp.extra_geometry_mode & GBI_X_ALLOW_MODULATE);
	const bool use_alpha = use_translucent || texture_edge;

	// 6. Combiner.
	uint64_t options = 0;
	options |= use_alpha ? SHADER_OPT_ALPHA : 0;
	options |= use_fog ? SHADER_OPT_FOG : 0;
	options |= texture_edge ? SHADER_OPT_TEXTURE_EDGE : 0;
	options |= (om_l & GBI_L_ALPHA_COMPARE) == 3 ? SHADER_OPT_NOISE : 0;
	options |= (om_h & GBI_H_CYCLE_TYPE) == GBI_H_CYC_2CYCLE ? SHADER_OPT_2CYC : 0;
	options |= (om_l & GBI_L_ALPHA_COMPARE) == 1 ? SHADER_OPT_ALPHA_THRESHOLD : 0;
	options |= ((om_l & 0x3000000) == 0x3000000 && (om_l & 0x300000) == 0x100000) ? SHADER_OPT_INVISIBLE : 0;
	options |= rdp.grayscale ? SHADER_OPT_GRAYSCALE : 0;
	options |= (om_h & GBI_H_TEXT_FILT) == 0x1000 ? SHADER_OPT_BLUR : 0;
	options |= use_additive ? SHADER_OPT_ALPHA_FROM_FOG : 0;
	struct ColorCombiner *comb = gfx_lookup_or_create_color_combiner({rdp.combine_mode, options});

	// 7. Textures.
	const bool linear_filter = (om_h & GBI_H_TEXT_FILT) != 0;
	uint32_t clamp_mask = 0;
	TexSlot slots[2] = {};
	for (int i = 0; i < 2; i++) {
		if (!comb->used_textures[i]) {
			continue;
		}
		const uint32_t tile = s_slotTile((uint32_t)i);
		slots[i].tile = tile;
		if (rdp.textures_changed[i]) {
			gfx_flush();
			import_texture(i, (int)tile, false);
			rdp.textures_changed[i] = false;
		}
		const struct TextureTile &tt = rdp.texture_tile[tile];
		uint32_t line = tt.line_size_bytes ? tt.line_size_bytes : 1;
		uint32_t height = rdp.loaded_texture[tt.tmem % 512].orig_size_bytes / line;
		uint32_t width;
		switch (tt.siz) {
		case 0:
			width = line * 2;
			break;
		case 1:
			width = line;
			break;
		case 2:
			width = line / 2;
			break;
		default:
			width = line / 2;
			height /= 2;
			break;
		}
		// Empty loads still give a finite coordinate scale.
		slots[i].tex_width = (float)(width ? width : 1);
		slots[i].tex_height = (float)(height ? height : 1);
		slots[i].tile_width = (uint32_t)(((int32_t)tt.lrs - (int32_t)tt.uls + 4) / 4);
		slots[i].tile_height = (uint32_t)(((int32_t)tt.lrt - (int32_t)tt.ult + 4) / 4);

		uint32_t cms = tt.cms, cmt = tt.cmt;
		// The shader clamps where the sampler cannot: mirrored or partial tiles.
		if ((cms & 2) && ((cms & 1) || slots[i].tile_width != width)) {
			clamp_mask |= 1u << (2 * i);
			cms &= ~2u;
		}
		if ((cmt & 2) && ((cmt & 1) || slots[i].tile_height != height)) {
			clamp_mask |= 1u << (2 * i + 1);
			cmt &= ~2u;
		}

		struct TextureCacheValue *node = rendering_state.textures[i];
		if (node && (node->linear_filter != linear_filter || node->cms != cms || node->cmt != cmt)) {
			gfx_flush();
			gfx_rapi->set_sampler_parameters(i, linear_filter, cms, cmt);
			node->linear_filter = linear_filter;
			node->cms = (uint8_t)cms;
			node->cmt = (uint8_t)cmt;
		}
	}

	// 8. Program.
	struct ShaderProgram *prg = comb->prg[clamp_mask];
	if (!prg) {
		prg = gfx_lookup_or_create_shader_program(comb->shader_id0, comb->shader_id1 | (clamp_mask << 8));
		comb->prg[clamp_mask] = prg;
	}
	if (prg != rendering_state.shader_program) {
		gfx_flush();
		gfx_rapi->unload_shader(rendering_state.shader_program);
		gfx_rapi->load_shader(prg);
		rendering_state.shader_program = prg;
	}

	// 9. Blend state.
	if (use_alpha != rendering_state.alpha_blend || use_modulate != rendering_state.modulate
		|| use_additive != rendering_state.additive_blend) {
		gfx_flush();
		gfx_rapi->set_use_alpha(use_alpha, use_modulate, use_additive);
		rendering_state.alpha_blend = use_alpha;
		rendering_state.modulate = use_modulate;
		rendering_state.additive_blend = use_additive;
	}

	// 10. What the program reads.
	TriState &t = s_tri;
	t.num_inputs = 0;
	t.used_textures[0] = t.used_textures[1] = false;
	gfx_rapi->shader_get_info(prg, &t.num_inputs, t.used_textures);
	if (t.num_inputs > CC_MAX_INPUTS) {
		t.num_inputs = CC_MAX_INPUTS;
	}
	t.comb = comb;
	// The shift follows the list's own filter bit, whatever the back-end's
	// filter: a list that asks for bilinear taps expects texel k centred on
	// coordinate k, and nearest sampling keeps that only with the shift
	// (texel k then covers k - 0.5 to k + 0.5, as three-point filtering does).
	t.linear_filter = linear_filter;
	t.perspective = (om_h & GBI_H_TEXT_PERSP) != 0;
	t.opt_alpha = (options & SHADER_OPT_ALPHA) != 0;
	t.opt_fog = (options & SHADER_OPT_FOG) != 0;
	t.opt_grayscale = (options & SHADER_OPT_GRAYSCALE) != 0;
	t.clamp_mask = clamp_mask;
	t.clip = gfx_rapi->get_clip_parameters();
	for (int i = 0; i < 2; i++) {
		t.slots[i] = slots[i];
		t.clamp_s[i] = ((float)slots[i].tile_width - 0.5f) / slots[i].tex_width;
		t.clamp_t[i] = ((float)slots[i].tile_height - 0.5f) / slots[i].tex_height;
		const struct TextureTile &tt = rdp.texture_tile[slots[i].tile];
		TriState::TexStep &step = t.tex[i];
		step = {{s_shiftFactor(tt.shifts) / 32.0f, s_shiftFactor(tt.shiftt) / 32.0f, 0.0f, 0.0f},
			{tt.uls * 0.25f, tt.ult * 0.25f, 0.0f, 0.0f},
			{slots[i].tex_width > 0.0f ? s_exactReciprocal(slots[i].tex_width) : 0.0f,
				slots[i].tex_height > 0.0f ? s_exactReciprocal(slots[i].tex_height) : 0.0f, 1.0f, 1.0f},
			{slots[i].tex_width, slots[i].tex_height, 1.0f, 1.0f}, false};
		step.divide = step.inv[0] == 0.0f || step.inv[1] == 0.0f;
	}

	// The vertex template (its colours are part of the key), in the order
	// the program reads: position, per texture its coordinates and clamp
	// values, fog, grayscale, combiner inputs.
	const float *unit = s_unit.v;
	float *const tmpl = t.tmpl;
	uint32_t at = 4;
	for (int i = 0; i < 2; i++) {
		if (!t.used_textures[i]) {
			continue;
		}
		t.tex_at[i] = (uint8_t)at;
		at += 2;
		if (clamp_mask & (1u << (2 * i))) {
			tmpl[at++] = t.clamp_s[i];
		}
		if (clamp_mask & (1u << (2 * i + 1))) {
			tmpl[at++] = t.clamp_t[i];
		}
	}
	t.fog_at = 0;
	if (t.opt_fog) {
		tmpl[at++] = unit[rdp.fog_color.r];
		tmpl[at++] = unit[rdp.fog_color.g];
		tmpl[at++] = unit[rdp.fog_color.b];
		t.fog_at = (uint8_t)at++;
	}
	if (t.opt_grayscale) {
		tmpl[at++] = unit[rdp.grayscale_color.r];
		tmpl[at++] = unit[rdp.grayscale_color.g];
		tmpl[at++] = unit[rdp.grayscale_color.b];
		tmpl[at++] = unit[rdp.grayscale_color.a];
	}
	const uint8_t *const colorSource = comb->shader_input_mapping[0];
	const uint8_t *const alphaSource = comb->shader_input_mapping[1];
	t.num_vertex_inputs = 0;
	for (int k = 0; k < t.num_inputs; k++) {
		const bool colorPerVertex = s_inputPerVertex(colorSource[k]);
		const bool alphaPerVertex = t.opt_alpha && s_inputPerVertex(alphaSource[k]);
		if (colorPerVertex || alphaPerVertex) {
			t.vertex_inputs[t.num_vertex_inputs++] = {
				(uint8_t)at, colorPerVertex ? colorSource[k] : (uint8_t)0, alphaPerVertex ? alphaSource[k] : (uint8_t)0};
		}
		// Constant sources read no vertex.
		static const struct LoadedVertex none = {};
		const struct RGBA c = s_inputColor(colorSource[k], &none);
		tmpl[at++] = unit[c.r];
		tmpl[at++] = unit[c.g];
		tmpl[at++] = unit[c.b];
		if (t.opt_alpha) {
			tmpl[at++] = unit[s_inputColor(alphaSource[k], &none).a];
		}
	}
	t.stride = at;
}

/* A combiner input's colour: constant over the triangle unless it is the
 * shade colour or alpha or the level-of-detail fraction. */
inline bool s_inputPerVertex(uint8_t source)
{
	return source == 4 || source == 11 || source == 13;
}

struct RGBA s_inputColor(uint8_t source, const struct LoadedVertex *v)
{
	switch (source) {
	case 3: // G_CCMUX_PRIMITIVE
		return rdp.prim_color;
	case 4: // G_CCMUX_SHADE
		return v->color;
	case 5: // G_CCMUX_ENVIRONMENT
		return rdp.env_color;
	case 6: // G_ACMUX_PRIM_LOD_FRAC in the alpha half
		return {0, 0, 0, rdp.prim_lod_fraction};
	case 10: {
		uint8_t a = rdp.prim_color.a;
		return {a, a, a, a};
	}
	case 11: {
		uint8_t a = v->color.a;
		return {a, a, a, a};
	}
	case 12: {
		uint8_t a = rdp.env_color.a;
		return {a, a, a, a};
	}
	case 13: { // level-of-detail fraction
		uint8_t c = 255;
		if (rdp.tex_lod) {
			float f = v->w / 1024.0f;
			f = f < 0.0f || !(f == f) ? 0.0f : (f > 1.0f ? 1.0f : f);
			c = (uint8_t)((0.3f * f + 0.7f) * 255.0f);
		}
		return {c, c, c, c};
	}
	case 14: {
		uint8_t l = rdp.prim_lod_fraction;
		return {l, l, l, l};
	}
	default:
		return {0, 0, 0, 0};
	}
}

} // namespace

void gfx_tri_state_forget(void)
{
	s_triValid = false;
	s_forgetBatchVertices();
}

namespace {

/* Writes the stream floats of vertices under the current TriState. What it
 * reads of the state is copied in once, so emitting several vertices in a
 * row does not read it again after every store to the stream. */
struct Emitter {
	const float *tmpl;
	uint32_t stride;
	bool z_from_0_to_1, invert_y;
	bool used_textures[2];
	bool perspective, linear_filter;
	uint8_t tex_at[2];
	bool tex_divide[2];
#if defined(__SSE2__)
	__m128 tex_scale[2], tex_origin[2], tex_inv[2], tex_size[2];
#endif
	uint8_t fog_at;
	uint8_t num_vertex_inputs;
	struct {
		uint8_t at, color, alpha;
	} vertex_inputs[CC_MAX_INPUTS];

	explicit Emitter(const TriState &st)
	{
		tmpl = st.tmpl;
		stride = st.stride;
		z_from_0_to_1 = st.clip.z_is_from_0_to_1;
		invert_y = st.clip.invert_y;
		perspective = st.perspective;
		linear_filter = st.linear_filter;
		for (int t = 0; t < 2; t++) {
			used_textures[t] = st.used_textures[t];
			tex_at[t] = st.tex_at[t];
			tex_divide[t] = st.tex[t].divide;
#if defined(__SSE2__)
			tex_scale[t] = _mm_load_ps(st.tex[t].scale);
			tex_origin[t] = _mm_load_ps(st.tex[t].origin);
			tex_inv[t] = _mm_load_ps(st.tex[t].inv);
			tex_size[t] = _mm_load_ps(st.tex[t].size);
#endif
		}
		fog_at = st.fog_at;
		num_vertex_inputs = st.num_vertex_inputs;
		for (uint32_t k = 0; k < num_vertex_inputs; k++) {
			vertex_inputs[k] = {st.vertex_inputs[k].at, st.vertex_inputs[k].color, st.vertex_inputs[k].alpha};
		}
	}

	/* One vertex at out; returns the position after it. */
	__attribute__((always_inline)) float *emit(const struct LoadedVertex *v, bool is_rect, float *out) const
	{
		const float *unit = s_unit.v;
		// The template first, then what comes from the vertex. Sixteen
		// floats always and longer layouts by fours: the buffer has room for
		// the largest vertex after any vertex.
		memcpy(out, tmpl, 16 * sizeof(float));
		for (uint32_t i = 16; i < stride; i += 4) {
			memcpy(out + i, tmpl + i, 4 * sizeof(float));
		}

#if defined(__SSE2__)
		if (!z_from_0_to_1 && !invert_y) {
			_mm_storeu_ps(out, _mm_loadu_ps(&v->x));
		} else
#endif
		{
			float z = v->z, w = v->w;
			if (z_from_0_to_1) {
				z = (z + w) / 2.0f;
			}
			out[0] = v->x;
			out[1] = invert_y ? -v->y : v->y;
			out[2] = z;
			out[3] = w;
		}

		// S and T together. Division by a power of two is multiplication
		// by its reciprocal.
		for (int t = 0; t < 2; t++) {
			if (!used_textures[t]) {
				continue;
			}
			float *const tc = out + tex_at[t];
#if defined(__SSE2__)
			__m128 a = _mm_sub_ps(
				_mm_mul_ps(_mm_castsi128_ps(_mm_loadl_epi64((const __m128i *)&v->u)), tex_scale[t]), tex_origin[t]);
			if (!is_rect) {
				if (!perspective) {
					a = _mm_mul_ps(a, _mm_set1_ps(0.5f));
				}
				if (linear_filter) {
					a = _mm_add_ps(a, _mm_set1_ps(0.5f));
				}
			}
			__m128 q = _mm_mul_ps(a, tex_inv[t]);
			if (tex_divide[t]) {
				const __m128 none = _mm_cmpeq_ps(tex_inv[t], _mm_setzero_ps());
				q = _mm_or_ps(_mm_and_ps(none, _mm_div_ps(a, tex_size[t])), _mm_andnot_ps(none, q));
			}
			_mm_storel_pi((__m64 *)tc, q);
#else
			const TriState::TexStep &step = s_tri.tex[t];
			const float in[2] = {v->u, v->v};
			for (int j = 0; j < 2; j++) {
				float a = in[j] * step.scale[j] - step.origin[j];
				if (!is_rect) {
					if (!perspective) {
						a *= 0.5f;
					}
					if (linear_filter) {
						a += 0.5f;
					}
				}
				tc[j] = step.inv[j] != 0.0f ? a * step.inv[j] : a / step.size[j];
			}
#endif
		}

		if (fog_at) {
			out[fog_at] = unit[v->fog];
		}
		for (uint32_t k = 0; k < num_vertex_inputs; k++) {
			// The shade colour and alpha, by far the commonest, read the
			// vertex directly.
			const uint8_t cs = vertex_inputs[k].color, as = vertex_inputs[k].alpha;
			float *const in = out + vertex_inputs[k].at;
#if defined(__SSE2__)
			if (cs == 4) {
				// The four bytes at once, each as c / 255.0f like the
				// table; the fourth float is then this input's alpha or,
				// without one, what the template holds after it.
				int32_t word;
				memcpy(&word, &v->color, sizeof(word));
				const __m128i zero = _mm_setzero_si128();
				const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
				_mm_storeu_ps(in, _mm_div_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(255.0f)));
				if (as != 4 && as != 11) {
					in[3] = as ? unit[s_inputColor(as, v).a] : tmpl[vertex_inputs[k].at + 3];
				}
				continue;
			}
#endif
			if (cs) {
				const struct RGBA color = cs == 4 ? v->color : s_inputColor(cs, v);
				in[0] = unit[color.r];
				in[1] = unit[color.g];
				in[2] = unit[color.b];
			}
			if (as) {
				in[3] = unit[as == 4 || as == 11 ? v->color.a : s_inputColor(as, v).a];
			}
		}
		return out + stride;
	}
};

/* The stream floats of one vertex under the current TriState, written at
 * out; returns the position after them. Kept out of line: most vertices
 * are already in the batch and only indexed. */
__attribute__((noinline)) float *s_emitVertex(const struct LoadedVertex *v, bool is_rect, float *out)
{
	return Emitter(s_tri).emit(v, is_rect, out);
}

/* 3. to 10. The GPU state, derived again only when what it depends on
 * changed since the last triangle. Out of line: the triangles of one
 * command share their state and check it once. */
__attribute__((noinline)) void s_checkState(void)
{
	if (!s_triValid || !s_sameKey(s_makeKey(s_tri.used_textures), s_triKey)) {
		s_deriveState();
		s_triKey = s_makeKey(s_tri.used_textures);
		s_triValid = true;
		s_forgetBatchVertices();
	}
}

/* A vertex not yet in the batch under this state: appended, and remembered
 * for its slot when a vertex load wrote the slot. Slots past the vertex
 * loads (the rectangles' corners) and slots never loaded are not shared. */
__attribute__((always_inline)) inline uint16_t s_appendVertex(
	uint32_t slot, const struct LoadedVertex *v, bool is_rect)
{
	float *const end = s_emitVertex(v, is_rect, buf_vbo + buf_vbo_len);
	buf_vbo_len = (uint64_t)(end - buf_vbo);
	const uint16_t index = (uint16_t)buf_vbo_num_verts++;
	if (slot < GFX_VTX_SLOTS && gfx_vertex_loaded[slot]) {
		gfx_vertex_batch_index[slot] = (uint16_t)(index + 1);
	}
	return index;
}

#if defined(__SSE2__)
/* What the commonest layouts need of a vertex, spread for a loop without a
 * branch per feature: no depth remap or flipped y, texture sizes with
 * exact reciprocals, and combiner inputs that take the whole shade colour
 * from the vertex, its alpha too or the template's. Multiplying by 1 and
 * adding -0 change no value, so the optional halving and half-texel shift
 * become factors with the very results of the branches. */
struct PlainLayout {
	__m128 scale[2], origin[2], half[2], shift[2], inv[2];
	uint32_t tex_at[2];
	uint32_t fog_at, stride, num_inputs;
	uint32_t input_at[CC_MAX_INPUTS];
	bool input_alpha[CC_MAX_INPUTS];
};

/* Whether the state's vertices take the plain form, and its constants. */
bool s_plainLayout(const Emitter &e, PlainLayout &p)
{
	if (e.z_from_0_to_1 || e.invert_y) {
		return false;
	}
	for (int t = 0; t < 2; t++) {
		if (!e.used_textures[t]) {
			continue;
		}
		if (e.tex_divide[t]) {
			return false;
		}
		p.scale[t] = e.tex_scale[t];
		p.origin[t] = e.tex_origin[t];
		p.inv[t] = e.tex_inv[t];
		p.half[t] = _mm_set1_ps(e.perspective ? 1.0f : 0.5f);
		p.shift[t] = _mm_set1_ps(e.linear_filter ? 0.5f : -0.0f);
		p.tex_at[t] = e.tex_at[t];
	}
	for (uint32_t k = 0; k < e.num_vertex_inputs; k++) {
		const uint8_t as = e.vertex_inputs[k].alpha;
		if (e.vertex_inputs[k].color != 4 || (as != 0 && as != 4 && as != 11)) {
			return false;
		}
		p.input_at[k] = e.vertex_inputs[k].at;
		p.input_alpha[k] = as != 0;
	}
	p.num_inputs = e.num_vertex_inputs;
	p.fog_at = e.fog_at;
	p.stride = e.stride;
	return true;
}

/* s_appendSlots for a plain layout, one form per set of textures and fog:
 * the operations of Emitter::emit in its order. */
template <bool Tex0, bool Tex1, bool Fog>
__attribute__((noinline)) void s_appendPlain(const PlainLayout &p, const float *tmpl, uint32_t fresh, uint16_t at[16])
{
	const struct LoadedVertex *const lv = rsp.loaded_vertices;
	const float *const unit = s_unit.v;
	float *out = buf_vbo + buf_vbo_len;
	uint32_t index = (uint32_t)buf_vbo_num_verts;
	const __m128i zero = _mm_setzero_si128();
	const __m128 by255 = _mm_set1_ps(255.0f);
	for (; fresh; fresh &= fresh - 1) {
		const uint32_t slot = (uint32_t)__builtin_ctz(fresh) & 0xf;
		const struct LoadedVertex *const v = &lv[slot];
		memcpy(out, tmpl, 16 * sizeof(float));
		for (uint32_t i = 16; i < p.stride; i += 4) {
			memcpy(out + i, tmpl + i, 4 * sizeof(float));
		}
		_mm_storeu_ps(out, _mm_loadu_ps(&v->x));
		const __m128 uv = _mm_castsi128_ps(_mm_loadl_epi64((const __m128i *)&v->u));
		auto coords = [&](int t) {
			const __m128 a = _mm_sub_ps(_mm_mul_ps(uv, p.scale[t]), p.origin[t]);
			const __m128 q = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(a, p.half[t]), p.shift[t]), p.inv[t]);
			_mm_storel_pi((__m64 *)(out + p.tex_at[t]), q);
		};
		if (Tex0) {
			coords(0);
		}
		if (Tex1) {
			coords(1);
		}
		if (Fog) {
			out[p.fog_at] = unit[v->fog];
		}
		int32_t word;
		memcpy(&word, &v->color, sizeof(word));
		const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
		const __m128 color = _mm_div_ps(_mm_cvtepi32_ps(bytes), by255);
		for (uint32_t k = 0; k < p.num_inputs; k++) {
			float *const in = out + p.input_at[k];
			_mm_storeu_ps(in, color);
			if (!p.input_alpha[k]) {
				in[3] = tmpl[p.input_at[k] + 3];
			}
		}
		out += p.stride;
		at[slot] = (uint16_t)index++;
		if (gfx_vertex_loaded[slot]) {
			gfx_vertex_batch_index[slot] = (uint16_t)index;
		}
	}
	buf_vbo_len = (uint64_t)(out - buf_vbo);
	buf_vbo_num_verts = index;
}
#endif

/* The vertices of the slots in fresh (below 16), appended in slot order;
 * at[slot] becomes each one's index. Out of line, with the state read once
 * for all of them. */
__attribute__((noinline)) void s_appendSlots(uint32_t fresh, uint16_t at[16])
{
	const Emitter e(s_tri);
#if defined(__SSE2__)
	PlainLayout p;
	if (s_plainLayout(e, p)) {
		using Form = void (*)(const PlainLayout &, const float *, uint32_t, uint16_t *);
		static const Form forms[8] = {s_appendPlain<false, false, false>, s_appendPlain<true, false, false>,
			s_appendPlain<false, true, false>, s_appendPlain<true, true, false>, s_appendPlain<false, false, true>,
			s_appendPlain<true, false, true>, s_appendPlain<false, true, true>, s_appendPlain<true, true, true>};
		forms[(uint32_t)e.used_textures[0] | (uint32_t)e.used_textures[1] << 1 | (uint32_t)(e.fog_at != 0) << 2](
			p, e.tmpl, fresh, at);
		return;
	}
#endif
	const struct LoadedVertex *const lv = rsp.loaded_vertices;
	float *out = buf_vbo + buf_vbo_len;
	uint32_t index = (uint32_t)buf_vbo_num_verts;
	for (; fresh; fresh &= fresh - 1) {
		const uint32_t slot = (uint32_t)__builtin_ctz(fresh) & 0xf;
		out = e.emit(&lv[slot], false, out);
		at[slot] = (uint16_t)index++;
		if (gfx_vertex_loaded[slot]) {
			gfx_vertex_batch_index[slot] = (uint16_t)index;
		}
	}
	buf_vbo_len = (uint64_t)(out - buf_vbo);
	buf_vbo_num_verts = index;
}

/* 11. A vertex's index in the batch: the one it already has under this
 * state, else appended. */
__attribute__((always_inline)) inline uint16_t s_vertexIndexOf(
	uint32_t slot, const struct LoadedVertex *v, bool is_rect)
{
	if (slot < GFX_VTX_SLOTS && gfx_vertex_batch_index[slot] != 0) {
		return (uint16_t)(gfx_vertex_batch_index[slot] - 1);
	}
	return s_appendVertex(slot, v, is_rect);
}

/* 1. and 2.: whether a triangle survives the clip test (wholly outside
 * one clip plane) and the culling by screen-space winding. Written without
 * branches on the outcome; a NaN cross product culls nothing. */
__attribute__((always_inline)) inline bool s_kept(const struct LoadedVertex *v1, const struct LoadedVertex *v2,
	const struct LoadedVertex *v3, bool keepClipped, uint32_t cull)
{
	bool keep = keepClipped || !(v1->clip_rej & v2->clip_rej & v3->clip_rej);
	if (cull) {
		// Vertex loads keep x / w and y / w; rectangles never cull.
		const float dx1 = v1->sx - v2->sx;
		const float dy1 = v1->sy - v2->sy;
		const float dx2 = v3->sx - v2->sx;
		const float dy2 = v3->sy - v2->sy;
		float cross = dx1 * dy2 - dy1 * dx2;
		if ((v1->w < 0) ^ (v2->w < 0) ^ (v3->w < 0)) {
			cross = -cross;
		}
		const bool front = cull == GBI_G_CULL_FRONT, back = cull == GBI_G_CULL_BACK;
		keep = keep && ((front && !(cross <= 0)) | (back && !(cross >= 0)));
	}
	return keep;
}

/* 3. to 12. of a triangle that stays; `checked` tells whether the state
 * was checked for the command it belongs to. */
__attribute__((always_inline)) inline void s_drawKept(
	uint32_t s1, uint32_t s2, uint32_t s3, bool is_rect, bool &checked)
{
	// 3. to 10.
	if (!checked) {
		s_checkState();
		checked = true;
	}

	// 11. The vertices: those already in the batch under this state by
	// their index, the others appended.
	uint16_t *const idx = buf_idx + 3 * buf_vbo_num_tris;
	idx[0] = s_vertexIndexOf(s1, &rsp.loaded_vertices[s1], is_rect);
	idx[1] = s_vertexIndexOf(s2, &rsp.loaded_vertices[s2], is_rect);
	idx[2] = s_vertexIndexOf(s3, &rsp.loaded_vertices[s3], is_rect);

	// 12. Count it.
	if (++buf_vbo_num_tris == GFX_MAX_TRIS_PER_BATCH) {
		gfx_flush();
	}
}

/* Kept triangles in a four-bit mask (the baseline processor has no popcnt). */
const uint8_t s_keptCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

/* A four-triangle command's slots: s[j][k] is vertex j of triangle k. */
struct Tri4 {
	uint8_t s[3][4];
};

/* The slots a four-triangle command may name (0..15) whose vertex lies
 * outside a clip plane, as a mask; 0 when clipped triangles are kept. */
inline uint32_t s_clippedSlots(bool keepClipped)
{
	return keepClipped ? 0 : gfx_vertex_clipped_slots;
}

#if !defined(__SSE2__)
/* The slots the kept triangles use, as a mask. */
inline uint32_t s_tri4Slots(const Tri4 &t, uint32_t drawn)
{
	uint32_t used = 0;
	for (int k = 0; k < 4; k++) {
		const uint32_t m = 1u << t.s[0][k] | 1u << t.s[1][k] | 1u << t.s[2][k];
		used |= m & (0u - ((drawn >> k) & 1));
	}
	return used;
}
#endif

/* A four-triangle command's slots, the mask of its triangles that stay
 * after the clip and cull tests, and in used the slots those triangles
 * use. The tests come before any drawing (which changes neither vertices
 * nor modes): a mesh whose facing varies from triangle to triangle costs
 * no mispredicted branch per triangle. clipped is s_clippedSlots(): a
 * command that uses none of them has no triangle wholly outside a plane. */
inline uint32_t s_tri4Test(const Gfx *cmd, Tri4 &t, uint32_t clipped_slots, uint32_t cull, uint32_t &used)
{
	const struct LoadedVertex *const lv = rsp.loaded_vertices;
	// The twelve slot numbers a byte each, triangle k in byte k: the first
	// two from the low and high nibbles of w1's bytes, the third from w0's
	// nibbles in turn.
	const uint32_t w1 = (uint32_t)cmd->words.w1, w0 = (uint32_t)cmd->words.w0;
	const uint32_t a = w1 & 0x0f0f0f0fu, b = (w1 >> 4) & 0x0f0f0f0fu;
	uint32_t c = w0 & 0xffffu;
	c = (c | c << 8) & 0x00ff00ffu;
	c = (c | c << 4) & 0x0f0f0f0fu;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
	memcpy(t.s[0], &a, 4);
	memcpy(t.s[1], &b, 4);
	memcpy(t.s[2], &c, 4);
#else
	for (int k = 0; k < 4; k++) {
		t.s[0][k] = (uint8_t)(a >> (8 * k));
		t.s[1][k] = (uint8_t)(b >> (8 * k));
		t.s[2][k] = (uint8_t)(c >> (8 * k));
	}
#endif
	// All three slots 0 marks an unused triangle: a byte of a | b | c above
	// 0 sets its top bit when 127 is added, and the multiplication gathers
	// the four top bits into bits 21..24.
	const uint32_t top = ((a | b | c) + 0x7f7f7f7fu) & 0x80808080u;
	uint32_t drawn = (uint32_t)(((uint64_t)(top >> 7) * 0x204081u) >> 21) & 0xf;
#if defined(__SSE2__)
	// Each triangle's slots as a mask, triangle k in lane k: 1 << s is the
	// float 2^s (exponent s + 127) converted back to an integer.
	const __m128i zero = _mm_setzero_si128();
	auto slotBits = [&zero](uint32_t packed) {
		const __m128i e = _mm_cvtsi32_si128((int)(packed + 0x7f7f7f7fu));
		const __m128i s = _mm_unpacklo_epi16(_mm_unpacklo_epi8(e, zero), zero);
		return _mm_cvttps_epi32(_mm_castsi128_ps(_mm_slli_epi32(s, 23)));
	};
	const __m128i triSlots = _mm_or_si128(_mm_or_si128(slotBits(a), slotBits(b)), slotBits(c));
	auto orLanes = [](__m128i v) {
		v = _mm_or_si128(v, _mm_shuffle_epi32(v, 0x4e));
		v = _mm_or_si128(v, _mm_shuffle_epi32(v, 0xb1));
		return (uint32_t)_mm_cvtsi128_si32(v);
	};
	const bool anyClipped = (orLanes(triSlots) & clipped_slots) != 0;
#else
	const bool anyClipped = clipped_slots != 0;
#endif
	if (anyClipped) {
		uint32_t clipped = 0;
		for (int k = 0; k < 4; k++) {
			clipped |= (uint32_t)((lv[t.s[0][k]].clip_rej & lv[t.s[1][k]].clip_rej & lv[t.s[2][k]].clip_rej) != 0)
				<< k;
		}
		drawn &= ~clipped;
	}
	if (cull && drawn) {
#if defined(__SSE2__)
		// The four windings at once: the scalar test's operations in its
		// order, so every kept triangle is the same.
		__m128 w[3], sx[3], sy[3];
		for (int j = 0; j < 3; j++) {
			// w, x / w and y / w lie side by side in the record.
			static_assert(offsetof(LoadedVertex, sx) == offsetof(LoadedVertex, w) + 4
				&& offsetof(LoadedVertex, sy) == offsetof(LoadedVertex, w) + 8
				&& sizeof(LoadedVertex) >= offsetof(LoadedVertex, w) + 16);
			__m128 r0 = _mm_loadu_ps(&lv[t.s[j][0]].w), r1 = _mm_loadu_ps(&lv[t.s[j][1]].w),
				   r2 = _mm_loadu_ps(&lv[t.s[j][2]].w), r3 = _mm_loadu_ps(&lv[t.s[j][3]].w);
			_MM_TRANSPOSE4_PS(r0, r1, r2, r3);
			w[j] = r0;
			sx[j] = r1;
			sy[j] = r2;
		}
		const __m128 dx1 = _mm_sub_ps(sx[0], sx[1]);
		const __m128 dy1 = _mm_sub_ps(sy[0], sy[1]);
		const __m128 dx2 = _mm_sub_ps(sx[2], sx[1]);
		const __m128 dy2 = _mm_sub_ps(sy[2], sy[1]);
		const __m128 zero = _mm_setzero_ps();
		const __m128 flip = _mm_xor_ps(
			_mm_xor_ps(_mm_cmplt_ps(w[0], zero), _mm_cmplt_ps(w[1], zero)), _mm_cmplt_ps(w[2], zero));
		const __m128 cross = _mm_xor_ps(_mm_sub_ps(_mm_mul_ps(dx1, dy2), _mm_mul_ps(dy1, dx2)),
			_mm_and_ps(flip, _mm_set1_ps(-0.0f)));
		int facing = 0;
		if (cull == GBI_G_CULL_FRONT) {
			facing = _mm_movemask_ps(_mm_cmpnle_ps(cross, zero));
		} else if (cull == GBI_G_CULL_BACK) {
			facing = _mm_movemask_ps(_mm_cmpnge_ps(cross, zero));
		}
		drawn &= (uint32_t)facing;
#else
		for (int k = 0; k < 4; k++) {
			if (!s_kept(&lv[t.s[0][k]], &lv[t.s[1][k]], &lv[t.s[2][k]], true, cull)) {
				drawn &= ~(1u << k);
			}
		}
#endif
	}
#if defined(__SSE2__)
	const __m128i lane = _mm_setr_epi32(1, 2, 4, 8);
	const __m128i kept = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32((int)drawn), lane), lane);
	used = orLanes(_mm_and_si128(triSlots, kept));
#else
	used = s_tri4Slots(t, drawn);
#endif
	return drawn;
}

/* Draws the kept triangles of n tested commands (the state checked), which
 * together fit the batch: the used slots with no vertex in the batch yet,
 * found without a branch per vertex, are appended in slot order, then every
 * triangle is written from the table. */
inline void s_tri4DrawFitting(const Tri4 *t, const uint32_t *drawn, size_t n, uint32_t used, uint32_t count)
{
	// Each slot's index in the batch (the table's entry less one).
	uint16_t at[16];
	uint32_t absent = 0;
#if defined(__SSE2__)
	{
		const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
		const __m128i lo = _mm_loadu_si128((const __m128i *)&gfx_vertex_batch_index[0]);
		const __m128i hi = _mm_loadu_si128((const __m128i *)&gfx_vertex_batch_index[8]);
		absent = (uint32_t)_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(lo, zero), _mm_cmpeq_epi16(hi, zero)));
		_mm_storeu_si128((__m128i *)&at[0], _mm_sub_epi16(lo, one));
		_mm_storeu_si128((__m128i *)&at[8], _mm_sub_epi16(hi, one));
	}
#else
	for (uint32_t s = 0; s < 16; s++) {
		absent |= (uint32_t)(gfx_vertex_batch_index[s] == 0) << s;
		at[s] = (uint16_t)(gfx_vertex_batch_index[s] - 1);
	}
#endif
	if (const uint32_t fresh = used & absent) {
		s_appendSlots(fresh, at);
	}
	uint16_t *idx = buf_idx + 3 * buf_vbo_num_tris;
	for (size_t i = 0; i < n; i++) {
		for (int k = 0; k < 4; k++) {
			idx[0] = at[t[i].s[0][k]];
			idx[1] = at[t[i].s[1][k]];
			idx[2] = at[t[i].s[2][k]];
			idx += 3 * ((drawn[i] >> k) & 1);
		}
	}
	buf_vbo_num_tris += count;
	if (buf_vbo_num_tris == GFX_MAX_TRIS_PER_BATCH) {
		gfx_flush();
	}
}

/* Draws the kept triangles of one tested command (the state checked). */
inline void s_tri4Draw(const Tri4 &t, uint32_t drawn, uint32_t used, bool &checked)
{
	const uint32_t count = s_keptCount[drawn & 0xf];
	if (buf_vbo_num_tris + count <= GFX_MAX_TRIS_PER_BATCH) {
		s_tri4DrawFitting(&t, &drawn, 1, used, count);
		return;
	}
	// The batch fills up inside the command: triangle by triangle.
	while (drawn) {
		const int k = __builtin_ctz(drawn);
		drawn &= drawn - 1;
		// The masks tell the compiler the slots lie below the vertex loads'.
		s_drawKept(t.s[0][k] & 0xf, t.s[1][k] & 0xf, t.s[2][k] & 0xf, false, checked);
	}
}

/* Four-triangle commands tested and drawn a few at a time. */
#define GFX_TRI4_GROUP 8

} // namespace

void gfx_sp_tri1(uint8_t vtx1_idx, uint8_t vtx2_idx, uint8_t vtx3_idx, bool is_rect)
{
	const uint32_t s1 = vtx1_idx % GFX_LOADED_VERTICES, s2 = vtx2_idx % GFX_LOADED_VERTICES,
				   s3 = vtx3_idx % GFX_LOADED_VERTICES;
	if (s_kept(&rsp.loaded_vertices[s1], &rsp.loaded_vertices[s2], &rsp.loaded_vertices[s3],
			(rsp.extra_geometry_mode & GBI_X_KEEP_CLIPPED) != 0, rsp.geometry_mode & GBI_G_CULL_BOTH)) {
		bool checked = false;
		s_drawKept(s1, s2, s3, is_rect, checked);
	}
}

void gfx_sp_tri4(const Gfx *cmd)
{
	Tri4 t;
	uint32_t used;
	const uint32_t drawn = s_tri4Test(cmd, t, s_clippedSlots((rsp.extra_geometry_mode & GBI_X_KEEP_CLIPPED) != 0),
		rsp.geometry_mode & GBI_G_CULL_BOTH, used);
	if (drawn) {
		bool checked = true;
		s_checkState();
		s_tri4Draw(t, drawn, used, checked);
	}
}

size_t gfx_sp_tri4_listed(const Gfx *cmd, size_t max, bool *state_current)
{
	// Nothing a four-triangle command does changes the modes read here, and
	// the commands of a group are tested before any of them draws: the new
	// vertices of the whole group are appended in one pass when its
	// triangles fit the batch.
	const uint32_t clippedSlots = s_clippedSlots((rsp.extra_geometry_mode & GBI_X_KEEP_CLIPPED) != 0);
	const uint32_t cull = rsp.geometry_mode & GBI_G_CULL_BOTH;
	bool checked = *state_current;
	size_t n = 0;
	do {
		Tri4 slots[GFX_TRI4_GROUP];
		uint32_t drawn[GFX_TRI4_GROUP], usedBy[GFX_TRI4_GROUP];
		uint32_t used = 0, count = 0;
		size_t m = 0;
		do {
			drawn[m] = s_tri4Test(&cmd[n + m], slots[m], clippedSlots, cull, usedBy[m]);
			used |= usedBy[m];
			count += s_keptCount[drawn[m] & 0xf];
		} while (++m < GFX_TRI4_GROUP && n + m < max && ((cmd[n + m].words.w0 >> 24) & 0xff) == GBI_TRI4);
		if (count) {
			if (!checked) {
				s_checkState();
				checked = true;
			}
			if (buf_vbo_num_tris + count <= GFX_MAX_TRIS_PER_BATCH) {
				s_tri4DrawFitting(slots, drawn, m, used, count);
			} else {
				for (size_t i = 0; i < m; i++) {
					s_tri4Draw(slots[i], drawn[i], usedBy[i], checked);
				}
			}
		}
		n += m;
	} while (n < max && ((cmd[n].words.w0 >> 24) & 0xff) == GBI_TRI4);
	*state_current = checked;
	return n;
}

// [SECTION] rectangles

void gfx_draw_rectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry)
{
	// Rectangles rewrite tiles and modes behind the triangles' back.
	gfx_tri_state_forget();
	const uint32_t saved_other_mode_h = rdp.other_mode_h;
	// Copy cycle samples points.
	if ((rdp.other_mode_h & GBI_H_CYCLE_TYPE) == GBI_H_CYC_COPY) {
		rdp.other_mode_h &= ~(uint32_t)GBI_H_TEXT_FILT;
	}

	const float half_w = gfx_current_native_viewport.width * 0.5f * 4.0f;
	const float half_h = gfx_current_native_viewport.height * 0.5f * 4.0f;
	float ulxf = (ulx + rdp.subpixel_ofs_x) / half_w - 1.0f;
	float ulyf = 1.0f - (uly + rdp.subpixel_ofs_y) / half_h;
	float lrxf = (lrx + rdp.subpixel_ofs_x) / half_w - 1.0f;
	float lryf = 1.0f - (lry + rdp.subpixel_ofs_y) / half_h;
	ulxf = gfx_adjust_x_for_aspect_ratio(ulxf, 1.0f);
	lrxf = gfx_adjust_x_for_aspect_ratio(lrxf, 1.0f);

	struct LoadedVertex *ul = &rsp.loaded_vertices[GFX_RECT_UL];
	struct LoadedVertex *ll = &rsp.loaded_vertices[GFX_RECT_LL];
	struct LoadedVertex *lr = &rsp.loaded_vertices[GFX_RECT_LR];
	struct LoadedVertex *ur = &rsp.loaded_vertices[GFX_RECT_UR];
	ul->x = ulxf;
	ul->y = ulyf;
	ll->x = ulxf;
	ll->y = lryf;
	lr->x = lrxf;
	lr->y = lryf;
	ur->x = lrxf;
	ur->y = ulyf;
	for (struct LoadedVertex *v : {ul, ll, lr, ur}) {
		v->z = -1.0f;
		v->w = 1.0f;
		v->clip_rej = 0;
	}

	// The rectangle covers the whole native area with no culling.
	const XYWidthHeight saved_viewport = rdp.viewport;
	const uint32_t saved_geometry_mode = rsp.geometry_mode;
	XYWidthHeight full = {0, (int16_t)gfx_current_native_viewport.height, gfx_current_native_viewport.width,
		gfx_current_native_viewport.height};
	gfx_adjust_viewport_or_scissor(&full, false);
	rdp.viewport = full;
	rdp.viewport_or_scissor_changed = true;
	rsp.geometry_mode = 0;

	gfx_sp_tri1(GFX_RECT_UL, GFX_RECT_LL, GFX_RECT_UR, true);
	gfx_sp_tri1(GFX_RECT_LL, GFX_RECT_LR, GFX_RECT_UR, true);

	rsp.geometry_mode = saved_geometry_mode;
	rdp.viewport = saved_viewport;
	rdp.viewport_or_scissor_changed = true;
	rdp.other_mode_h = saved_other_mode_h;
	gfx_tri_state_forget();
}

void gfx_dp_fill_rectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry)
{
	// A fill into the depth image is the game's depth clear.
	if (rdp.color_image_address == rdp.z_buf_address) {
		return;
	}
	// The full console screen also covers wide windows.
	if (ulx == 0 && uly == 0 && lrx == 1276 && lry == 956) {
		ulx = -1024;
		uly = -1024;
		lrx = 2048;
		lry = 2048;
	}

	const uint32_t mode = rdp.other_mode_h & GBI_H_CYCLE_TYPE;
	const uint64_t saved_combine_mode = rdp.combine_mode;
	if (mode == GBI_H_CYC_FILL) {
		// Shade colour and alpha, which carry the fill colour.
		gfx_dp_set_combine_mode(0x8000, 0x800, 0, 0);
	}
	for (int i = GFX_RECT_UL; i <= GFX_RECT_UR; i++) {
		rsp.loaded_vertices[i].color = rdp.fill_color;
	}
	// Copy and fill cycles use inclusive lower-right corners.
	if (mode & GBI_H_CYC_COPY) {
		lrx += 1 << 2;
		lry += 1 << 2;
	}
	gfx_draw_rectangle(ulx, uly, lrx, lry);
	rdp.combine_mode = saved_combine_mode;
}

static void s_drawTexturedRectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile)
{
	const uint8_t saved_tile = rdp.first_tile_index;
	if (saved_tile != tile) {
		rdp.textures_changed[0] = true;
		rdp.textures_changed[1] = true;
	}
	rdp.first_tile_index = tile;
	gfx_draw_rectangle(ulx, uly, lrx, lry);
	if (saved_tile != tile) {
		rdp.textures_changed[0] = true;
		rdp.textures_changed[1] = true;
	}
	rdp.first_tile_index = saved_tile;
}

void gfx_dp_texture_rectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, uint8_t tile, int16_t uls,
	int16_t ult, int16_t dsdx, int16_t dtdy, bool flip)
{
	const uint64_t saved_combine_mode = rdp.combine_mode;
	if ((rdp.other_mode_h & GBI_H_CYCLE_TYPE) == GBI_H_CYC_COPY) {
		// Texel 0 colour and alpha; copy cycle steps four texels per unit.
		gfx_dp_set_combine_mode(0x2000, 0x200, 0, 0);
		lrx += 1 << 2;
		lry += 1 << 2;
		dsdx >>= 2;
	}

	int32_t dx = lrx - ulx, dy = lry - uly;
	if (flip) {
		int32_t tmp = dx;
		dx = dy;
		dy = tmp;
	}
	// Wide rectangles have 24-bit corners: the products need 64 bits.
	const float lrs = (float)(((int64_t)uls * 128 + (int64_t)dsdx * dx) >> 7);
	const float lrt = (float)(((int64_t)ult * 128 + (int64_t)dtdy * dy) >> 7);

	struct LoadedVertex *ul = &rsp.loaded_vertices[GFX_RECT_UL];
	struct LoadedVertex *ll = &rsp.loaded_vertices[GFX_RECT_LL];
	struct LoadedVertex *lr = &rsp.loaded_vertices[GFX_RECT_LR];
	struct LoadedVertex *ur = &rsp.loaded_vertices[GFX_RECT_UR];
	ul->u = uls;
	ul->v = ult;
	lr->u = lrs;
	lr->v = lrt;
	if (!flip) {
		ll->u = uls;
		ll->v = lrt;
		ur->u = lrs;
		ur->v = ult;
	} else {
		ll->u = lrs;
		ll->v = ult;
		ur->u = uls;
		ur->v = lrt;
	}

	s_drawTexturedRectangle(ulx, uly, lrx, lry, tile);
	rdp.combine_mode = saved_combine_mode;
}

void gfx_dp_image_rectangle(int32_t tile, int32_t w, int32_t h, int32_t ulx, int32_t uly, int16_t uls, int16_t ult,
	int32_t lrx, int32_t lry, int16_t lrs, int16_t lrt)
{
	const uint64_t saved_combine_mode = rdp.combine_mode;
	struct LoadedVertex *ul = &rsp.loaded_vertices[GFX_RECT_UL];
	struct LoadedVertex *ll = &rsp.loaded_vertices[GFX_RECT_LL];
	struct LoadedVertex *lr = &rsp.loaded_vertices[GFX_RECT_LR];
	struct LoadedVertex *ur = &rsp.loaded_vertices[GFX_RECT_UR];
	ul->u = (float)(uls * 32);
	ul->v = (float)(ult * 32);
	lr->u = (float)(lrs * 32);
	lr->v = (float)(lrt * 32);
	ll->u = (float)(uls * 32);
	ll->v = (float)(lrt * 32);
	ur->u = (float)(lrs * 32);
	ur->v = (float)(ult * 32);

	// The tile describes the whole image as one load.
	struct TextureTile &tt = rdp.texture_tile[tile & 7];
	const uint32_t line = (uint32_t)(w << tt.siz >> 1);
	tt.line_size_bytes = line;
	tt.width = (uint16_t)w;
	tt.height = (uint16_t)h;
	tt.cms = 0;
	tt.cmt = 0;
	tt.shifts = 0;
	tt.shiftt = 0;
	struct LoadedTexture &lt = rdp.loaded_texture[tt.tmem % 512];
	lt.orig_size_bytes = (uint32_t)h * line;
	lt.full_size_bytes = lt.orig_size_bytes;
	lt.size_bytes = lt.orig_size_bytes;
	lt.full_image_line_size_bytes = line;
	lt.line_size_bytes = line;

	s_drawTexturedRectangle(ulx, uly, lrx, lry, (uint8_t)(tile & 7));
	rdp.combine_mode = saved_combine_mode;
}

// [SECTION] generated-mesh audit

uint32_t gfx_audit_lines_written;

namespace {

struct Range {
	float lo = 0.0f, hi = 0.0f;
	bool any = false;
	void add(float f)
	{
		if (!any) {
			lo = hi = f;
			any = true;
		} else {
			lo = f < lo ? f : lo;
			hi = f > hi ? f : hi;
		}
	}
};

inline bool s_finite(float f)
{
	return f >= -3.4028235e38f && f <= 3.4028235e38f;
}

} // namespace

void gfx_audit_generated_mesh_vertices(uintptr_t raw_addr, size_t n_vertices, size_t dest_index,
	const Vtx *vertices)
{
	if (!modAssetCompilerGeneratedModeldefRenderAuditEnabled()) {
		return;
	}
	const uint32_t segment = (raw_addr >> 24) & 0x0f;
	if (!(raw_addr & 1) || segment == 0 || !vertices || (segment != 4 && segment != 5)
		|| gfx_audit_lines_written >= 96) {
		return;
	}

	const float (*mp)[4] = rsp.MP_matrix;
	Range raw[3], clipr[3], wr, ndc[3];
	uint8_t clip_any = 0, clip_common = 0xff;
	int finite = 0, nonfinite = 0;
	float cx[3] = {0, 0, 0}, cy[3] = {0, 0, 0}, cw[3] = {0, 0, 0};

	for (size_t i = 0; i < n_vertices; i++) {
		const Vtx *v = &vertices[i];
		const float vx = v->x, vy = v->y, vz = v->z;
		float x = vx * mp[0][0] + vy * mp[1][0] + vz * mp[2][0] + mp[3][0];
		float y = vx * mp[0][1] + vy * mp[1][1] + vz * mp[2][1] + mp[3][1];
		float z = vx * mp[0][2] + vy * mp[1][2] + vz * mp[2][2] + mp[3][2];
		float w = vx * mp[0][3] + vy * mp[1][3] + vz * mp[2][3] + mp[3][3];
		x = gfx_adjust_x_for_aspect_ratio(x, w);
		uint8_t clip = (x < -w ? 0x01 : 0) | (x > w ? 0x02 : 0) | (y < -w ? 0x04 : 0) | (y > w ? 0x08 : 0)
			| (z > w ? 0x20 : 0);
		clip_any |= clip;
		clip_common &= clip;
		if (i < 3) {
			cx[i] = x;
			cy[i] = y;
			cw[i] = w;
		}
		if (s_finite(x) && s_finite(y) && s_finite(z) && s_finite(w) && fabsf(w) > 1e-6f) {
			finite++;
			raw[0].add(vx);
			raw[1].add(vy);
			raw[2].add(vz);
			clipr[0].add(x);
			clipr[1].add(y);
			clipr[2].add(z);
			wr.add(w);
			ndc[0].add(x / w);
			ndc[1].add(y / w);
			ndc[2].add(z / w);
		} else {
			nonfinite++;
		}
	}
	if (n_vertices == 0) {
		clip_common = 0;
	}

	const char *cull = "none";
	const uint32_t cullmode = rsp.geometry_mode & GBI_G_CULL_BOTH;
	if (n_vertices > 2 && cullmode) {
		if (fabsf(cw[0]) <= 1e-6f || fabsf(cw[1]) <= 1e-6f || fabsf(cw[2]) <= 1e-6f) {
			cull = "bad-w";
		} else {
			float dx1 = cx[0] / cw[0] - cx[1] / cw[1];
			float dy1 = cy[0] / cw[0] - cy[1] / cw[1];
			float dx2 = cx[2] / cw[2] - cx[1] / cw[1];
			float dy2 = cy[2] / cw[2] - cy[1] / cw[1];
			float cross = dx1 * dy2 - dy1 * dx2;
			if ((cw[0] < 0) ^ (cw[1] < 0) ^ (cw[2] < 0)) {
				cross = -cross;
			}
			if (cullmode == GBI_G_CULL_FRONT) {
				cull = cross <= 0 ? "front-reject" : "front-draw";
			} else if (cullmode == GBI_G_CULL_BACK) {
				cull = cross >= 0 ? "back-reject" : "back-draw";
			} else {
				cull = "both-reject";
			}
		}
	}

	gfx_audit_lines_written++;
	sysLogPrintf(LOG_NOTE,
		"RASTREL.GEN.VTX: seg=%u off=0x%06llx n=%llu dst=%llu finite=%d nonfinite=%d "
		"raw=[%f,%f]/[%f,%f]/[%f,%f] clip_any=0x%02x clip_common=0x%02x clip=[%f,%f]/[%f,%f]/[%f,%f] "
		"w=[%f,%f] ndc=[%f,%f]/[%f,%f]/[%f,%f] geom=0x%08x cull=%s",
		segment, (unsigned long long)(raw_addr & 0xfffffe), (unsigned long long)n_vertices,
		(unsigned long long)dest_index, finite, nonfinite, raw[0].lo, raw[0].hi, raw[1].lo, raw[1].hi, raw[2].lo,
		raw[2].hi, clip_any, clip_common, clipr[0].lo, clipr[0].hi, clipr[1].lo, clipr[1].hi, clipr[2].lo,
		clipr[2].hi, wr.lo, wr.hi, ndc[0].lo, ndc[0].hi, ndc[1].lo, ndc[1].hi, ndc[2].lo, ndc[2].hi,
		rsp.geometry_mode, cull);
}
