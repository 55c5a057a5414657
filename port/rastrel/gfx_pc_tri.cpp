/*
 * Triangles, rectangles and batching.
 *
 * gfx_sp_tri1 takes three loaded vertices, derives from the raster state the
 * depth mode, viewport and scissor, blend mode, combiner and textures,
 * switches GPU state only where it differs from `rendering_state`, and
 * appends the vertices to `buf_vbo` in the layout the current shader expects:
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

#include "gfx_pc_internal.h"
#include "modasset_compiler.h"
#include "system.h"

float buf_vbo[GFX_VBO_FLOATS];
uint64_t buf_vbo_len;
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

void gfx_flush(void)
{
	if (buf_vbo_len > 0) {
		gfx_rapi->draw_triangles(buf_vbo, buf_vbo_len, buf_vbo_num_tris);
		buf_vbo_len = 0;
		buf_vbo_num_tris = 0;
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

inline void s_push(float f)
{
	buf_vbo[buf_vbo_len++] = f;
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

void gfx_sp_tri1(uint8_t vtx1_idx, uint8_t vtx2_idx, uint8_t vtx3_idx, bool is_rect)
{
	const struct LoadedVertex *v1 = &rsp.loaded_vertices[vtx1_idx % GFX_LOADED_VERTICES];
	const struct LoadedVertex *v2 = &rsp.loaded_vertices[vtx2_idx % GFX_LOADED_VERTICES];
	const struct LoadedVertex *v3 = &rsp.loaded_vertices[vtx3_idx % GFX_LOADED_VERTICES];
	const struct LoadedVertex *v_arr[3] = {v1, v2, v3};

	// 1. Wholly outside one clip plane.
	if (!(rsp.extra_geometry_mode & GBI_X_KEEP_CLIPPED) && (v1->clip_rej & v2->clip_rej & v3->clip_rej)) {
		return;
	}

	// 2. Culling by screen-space winding.
	const uint32_t cull = rsp.geometry_mode & GBI_G_CULL_BOTH;
	if (cull) {
		float dx1 = v1->x / v1->w - v2->x / v2->w;
		float dy1 = v1->y / v1->w - v2->y / v2->w;
		float dx2 = v3->x / v3->w - v2->x / v2->w;
		float dy2 = v3->y / v3->w - v2->y / v2->w;
		float cross = dx1 * dy2 - dy1 * dx2;
		if ((v1->w < 0) ^ (v2->w < 0) ^ (v3->w < 0)) {
			cross = -cross;
		}
		switch (cull) {
		case GBI_G_CULL_FRONT:
			if (cross <= 0) {
				return;
			}
			break;
		case GBI_G_CULL_BACK:
			if (cross >= 0) {
				return;
			}
			break;
		default:
			return;
		}
	}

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
	uint8_t num_inputs = 0;
	bool used_textures[2] = {false, false};
	gfx_rapi->shader_get_info(prg, &num_inputs, used_textures);
	if (num_inputs > CC_MAX_INPUTS) {
		num_inputs = CC_MAX_INPUTS;
	}
	const GfxClipParameters clip = gfx_rapi->get_clip_parameters();

	// 11. The vertices.
	const bool opt_alpha = (options & SHADER_OPT_ALPHA) != 0;
	const bool opt_fog = (options & SHADER_OPT_FOG) != 0;
	const bool opt_grayscale = (options & SHADER_OPT_GRAYSCALE) != 0;
	for (int i = 0; i < 3; i++) {
		const struct LoadedVertex *v = v_arr[i];
		float z = v->z, w = v->w;
		if (clip.z_is_from_0_to_1) {
			z = (z + w) / 2.0f;
		}
		s_push(v->x);
		s_push(clip.invert_y ? -v->y : v->y);
		s_push(z);
		s_push(w);

		for (int t = 0; t < 2; t++) {
			if (!used_textures[t]) {
				continue;
			}
			const struct TextureTile &tt = rdp.texture_tile[slots[t].tile];
			float u = v->u / 32.0f;
			float vv = v->v / 32.0f;
			if (tt.shifts != 0) {
				u = tt.shifts <= 10 ? u / (float)(1 << tt.shifts) : u * (float)(1 << (16 - tt.shifts));
			}
			if (tt.shiftt != 0) {
				vv = tt.shiftt <= 10 ? vv / (float)(1 << tt.shiftt) : vv * (float)(1 << (16 - tt.shiftt));
			}
			u -= tt.uls * 0.25f;
			vv -= tt.ult * 0.25f;
			if (!is_rect) {
				if (!(om_h & GBI_H_TEXT_PERSP)) {
					u *= 0.5f;
					vv *= 0.5f;
				}
				if (linear_filter) {
					u += 0.5f;
					vv += 0.5f;
				}
			}
			s_push(u / slots[t].tex_width);
			s_push(vv / slots[t].tex_height);
			if (clamp_mask & (1u << (2 * t))) {
				s_push(((float)slots[t].tile_width - 0.5f) / slots[t].tex_width);
			}
			if (clamp_mask & (1u << (2 * t + 1))) {
				s_push(((float)slots[t].tile_height - 0.5f) / slots[t].tex_height);
			}
		}

		if (opt_fog) {
			s_push(rdp.fog_color.r / 255.0f);
			s_push(rdp.fog_color.g / 255.0f);
			s_push(rdp.fog_color.b / 255.0f);
			s_push(v->fog / 255.0f);
		}
		if (opt_grayscale) {
			s_push(rdp.grayscale_color.r / 255.0f);
			s_push(rdp.grayscale_color.g / 255.0f);
			s_push(rdp.grayscale_color.b / 255.0f);
			s_push(rdp.grayscale_color.a / 255.0f);
		}
		for (int k = 0; k < num_inputs; k++) {
			struct RGBA color = s_inputColor(comb->shader_input_mapping[0][k], v);
			s_push(color.r / 255.0f);
			s_push(color.g / 255.0f);
			s_push(color.b / 255.0f);
			if (opt_alpha) {
				struct RGBA alpha = s_inputColor(comb->shader_input_mapping[1][k], v);
				s_push(alpha.a / 255.0f);
			}
		}
	}

	// 12. Count it.
	if (++buf_vbo_num_tris == GFX_MAX_TRIS_PER_BATCH) {
		gfx_flush();
	}
}

void gfx_sp_tri4(const Gfx *cmd)
{
	const uintptr_t w0 = cmd->words.w0, w1 = cmd->words.w1;
	for (int k = 0; k < 4; k++) {
		uint8_t a = (uint8_t)((w1 >> (8 * k)) & 0xf);
		uint8_t b = (uint8_t)((w1 >> (8 * k + 4)) & 0xf);
		uint8_t c = (uint8_t)((w0 >> (4 * k)) & 0xf);
		if (a || b || c) {
			gfx_sp_tri1(a, b, c, false);
		}
	}
}

// [SECTION] rectangles

void gfx_draw_rectangle(int32_t ulx, int32_t uly, int32_t lrx, int32_t lry)
{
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
	const float lrs = (float)((uls * 128 + dsdx * dx) >> 7);
	const float lrt = (float)((ult * 128 + dtdy * dy) >> 7);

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
