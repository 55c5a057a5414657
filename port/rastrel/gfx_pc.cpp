/*
 * The display-list interpreter.
 *
 * All drawing of the game reaches the screen as display lists in the
 * console's command format (gbi.h): arrays of 16-byte Gfx commands that the
 * game appends frame by frame. gfx_run_dl walks a list from the frame's root
 * and dispatches each command to the handler that owns the state it changes:
 * geometry state (`rsp`: matrices, lights, vertices, geometry modes) and
 * raster state (`rdp`: tiles, colours, combiner, other modes, viewport).
 *
 * Concepts:
 * - Addresses in w1 are host pointers, or segmented addresses (bit 0 set and
 *   a segment number in bits 24..27) resolved through the 16 bases of
 *   `segmentPointers` that GBI_MOVEWORD writes (seg_addr).
 * - GBI_DL calls a sub-list (recursively, up to GFX_DL_MAX_DEPTH deep) or,
 *   with bit 16 set, branches: interpretation continues at the target and
 *   never returns to the command after the branch. GBI_ENDDL returns from the
 *   current list.
 * - Four opcodes span several consecutive commands; the extra commands are
 *   consumed with them.
 * - State persists from frame to frame; gfx_sp_reset only resets the matrix
 *   stack and the light count. A list that relies on a mode must set it.
 * - Triangles are batched (gfx_pc_tri.cpp); mode commands only change state
 *   and the next triangle compares it with the GPU state, flushing the batch
 *   when something really changed.
 *
 * An opcode outside the command set ends the program: display lists come
 * from the game and from model loaders that reject unknown opcodes first.
 *
 * Guards for what the game builds at run time (outside data is refused
 * where it enters): a segmented address whose segment has no base resolves
 * to no data, and the command naming it is skipped with a warning; and each
 * root list may spend `gfx_dl_command_budget` commands and calls, after
 * which the rest of it is abandoned, so a list that branches to itself or a
 * call tree that doubles at every level still ends within the frame.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] addresses
 *   [SECTION] state handlers
 *   [SECTION] dispatch
 */
#include <string.h>

#include "gfx_pc_internal.h"
#include "system.h"

// [SECTION] state

struct RSP rsp;
struct RDP rdp;
struct RenderingState rendering_state;
uint64_t segmentPointers[16];
uint32_t gfx_dl_command_budget = GFX_DL_COMMAND_BUDGET;
bool gfx_bad_commands_fatal = true;
uint32_t gfx_unknown_opcodes;

namespace {

uint32_t s_depthWarnings;
uint32_t s_segmentWarnings;
uint32_t s_budgetWarnings;
uint32_t s_unknownWarnings;

} // namespace

void gfx_state_init(void)
{
	memset(segmentPointers, 0, sizeof(segmentPointers));
	s_depthWarnings = 0;
	s_segmentWarnings = 0;
	s_budgetWarnings = 0;
	s_unknownWarnings = 0;

	// Texture generation looks along X and Y until the game loads its own.
	memset(rsp.lookat, 0, sizeof(rsp.lookat));
	rsp.lookat[0].dir[0] = 127;
	rsp.lookat[1].dir[1] = 127;
	rsp.current_lookat_coeffs[0][0] = 1.0f;
	rsp.current_lookat_coeffs[0][1] = 0.0f;
	rsp.current_lookat_coeffs[0][2] = 0.0f;
	rsp.current_lookat_coeffs[1][0] = 0.0f;
	rsp.current_lookat_coeffs[1][1] = 1.0f;
	rsp.current_lookat_coeffs[1][2] = 0.0f;
	rsp.lookat_enabled = true;

	// No byte or pixel scaling: every load works on plain byte sizes.
	for (struct LoadedTexture &lt : rdp.loaded_texture) {
		lt.raw_tex_metadata.h_byte_scale = 1.0f;
		lt.raw_tex_metadata.v_pixel_scale = 1.0f;
	}
	rdp.texture_to_load.raw_tex_metadata.h_byte_scale = 1.0f;
	rdp.texture_to_load.raw_tex_metadata.v_pixel_scale = 1.0f;
}

void gfx_sp_reset(void)
{
	rsp.modelview_matrix_stack_size = 1;
	rsp.current_num_lights = 2;
	rsp.lights_changed = true;
}

// [SECTION] addresses

void *seg_addr(uintptr_t w1)
{
	if (!(w1 & 1)) {
		return (void *)w1;
	}
	// Host pointers are even: an odd value that no segment base resolves
	// names nothing.
	uint32_t segment = (w1 >> 24) & 0x0f;
	if (segment != 0 && segmentPointers[segment] != 0) {
		return (void *)(uintptr_t)(segmentPointers[segment] + (w1 & 0xfffffe));
	}
	return nullptr;
}

// [SECTION] state handlers

void gfx_sp_moveword(uint8_t index, uint16_t offset, uintptr_t data)
{
	switch (index) {
	case GBI_MW_NUMLIGHT:
		// 0x80000000 + 32 x n, n counting the ambient light.
		rsp.current_num_lights = (uint8_t)(((uint32_t)data - 0x80000000u) >> 5);
		rsp.lights_changed = true;
		break;
	case GBI_MW_FOG:
		rsp.fog_mul = (int16_t)(data >> 16);
		rsp.fog_offset = (int16_t)data;
		break;
	case GBI_MW_SEGMENT: {
		uint32_t segment = (offset >> 2) & 0xff;
		// The table has 16 entries; higher numbers are never written.
		if (segment < 16) {
			segmentPointers[segment] = data;
		}
		break;
	}
	default:
		break;
	}
}

void gfx_sp_movemem(uint8_t index, uint8_t offset, const void *data)
{
	if (!data) {
		return;
	}
	switch (index) {
	case GBI_MV_VIEWPORT:
		gfx_calc_and_set_viewport((const Vp_t *)data);
		break;
	case GBI_MV_LOOKATX:
		memcpy(&rsp.lookat[0], data, sizeof(Light_t));
		rsp.lights_changed = true;
		break;
	case GBI_MV_LOOKATY:
		memcpy(&rsp.lookat[1], data, sizeof(Light_t));
		rsp.lights_changed = true;
		break;
	case GBI_MV_L0:
	case GBI_MV_L1:
	case GBI_MV_L2:
		// A new colour or direction takes effect with the next light-count
		// word or matrix, as on the console.
		memcpy(&rsp.current_lights[(index - GBI_MV_L0) / 2], data, sizeof(Light_t));
		break;
	default:
		break;
	}
}

void gfx_sp_set_other_mode(uint32_t shift, uint32_t num_bits, uint64_t mode)
{
	uint64_t mask = 0;
	if (shift < 64) {
		uint64_t bits = num_bits >= 64 ? ~(uint64_t)0 : (((uint64_t)1 << num_bits) - 1);
		mask = bits << shift;
	}
	uint64_t om = rdp.other_mode_l | ((uint64_t)rdp.other_mode_h << 32);
	om = (om & ~mask) | mode;
	rdp.other_mode_l = (uint32_t)om;
	rdp.other_mode_h = (uint32_t)(om >> 32);
	rdp.palette_fmt = rdp.other_mode_h & GBI_H_TLUT_FMT;
	rdp.tex_lod = (rdp.other_mode_h & GBI_H_TEXT_LOD) != 0;
	rdp.tex_detail = (rdp.other_mode_h & GBI_H_TEXT_DETAIL) != 0;
}

void gfx_dp_set_other_mode(uint32_t h, uint32_t l)
{
	// Replaces both words; the derived palette and level-of-detail flags keep
	// the values of the last partial set.
	rdp.other_mode_h = h;
	rdp.other_mode_l = l;
}

void gfx_dp_set_combine_mode(uint32_t rgb1, uint32_t alpha1, uint32_t rgb2, uint32_t alpha2)
{
	rdp.combine_mode = (uint64_t)rgb1 | ((uint64_t)alpha1 << 16) | ((uint64_t)rgb2 << 28) | ((uint64_t)alpha2 << 44);
}

void gfx_dp_set_fill_color(uint32_t packed_color)
{
	uint16_t c = (uint16_t)packed_color;
	rdp.fill_color.r = (uint8_t)((c >> 11) * 255 / 31);
	rdp.fill_color.g = (uint8_t)(((c >> 6) & 0x1f) * 255 / 31);
	rdp.fill_color.b = (uint8_t)(((c >> 1) & 0x1f) * 255 / 31);
	rdp.fill_color.a = (c & 1) ? 255 : 0;
}

void gfx_dp_set_prim_color(uint8_t m, uint8_t l, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	rdp.tex_min_lod = m;
	rdp.prim_lod_fraction = l;
	rdp.prim_color = {r, g, b, a};
	rdp.fill_color = rdp.prim_color;
}

void gfx_sp_texture(uint16_t sc, uint16_t tc, uint8_t level, uint8_t tile, uint8_t on)
{
	(void)on;
	rsp.texture_scaling_factor.s = sc;
	rsp.texture_scaling_factor.t = tc;
	rdp.tex_max_lod = level;
	if (rdp.first_tile_index != tile) {
		rdp.first_tile_index = tile;
		rdp.textures_changed[0] = true;
		rdp.textures_changed[1] = true;
	}
}

void gfx_sp_set_vertex_colors(uint32_t count, const void *colors)
{
	rsp.vertex_colors = (const union NormalColor *)colors;
	rsp.vertex_color_count = count;
}

// [SECTION] dispatch

namespace {

inline uint32_t s_bits(uintptr_t w, uint32_t pos, uint32_t width)
{
	return (uint32_t)((w >> pos) & ((1u << width) - 1));
}

inline int32_t s_sx24(uintptr_t v)
{
	return (int32_t)((uint32_t)(v & 0xffffff) << 8) >> 8;
}

inline int16_t s_s16(uintptr_t v)
{
	return (int16_t)(v & 0xffff);
}

inline struct RGBA s_rgba(uintptr_t w1)
{
	return {(uint8_t)(w1 >> 24), (uint8_t)(w1 >> 16), (uint8_t)(w1 >> 8), (uint8_t)w1};
}

void s_setCombine(const Gwords &w)
{
	uint32_t rgb1 = s_bits(w.w0, 20, 4) | s_bits(w.w1, 28, 4) << 4 | s_bits(w.w0, 15, 5) << 8 | s_bits(w.w1, 15, 3) << 13;
	uint32_t alpha1 = s_bits(w.w0, 12, 3) | s_bits(w.w1, 12, 3) << 3 | s_bits(w.w0, 9, 3) << 6 | s_bits(w.w1, 9, 3) << 9;
	uint32_t rgb2 = s_bits(w.w0, 5, 4) | s_bits(w.w1, 24, 4) << 4 | s_bits(w.w0, 0, 5) << 8 | s_bits(w.w1, 6, 3) << 13;
	uint32_t alpha2 = s_bits(w.w1, 21, 3) | s_bits(w.w1, 3, 3) << 3 | s_bits(w.w1, 18, 3) << 6 | s_bits(w.w1, 0, 3) << 9;
	gfx_dp_set_combine_mode(rgb1, alpha1, rgb2, alpha2);
}

void s_setFramebuffer(uintptr_t fb)
{
	gfx_flush();
	gfx_tri_state_forget();
	if (fb != 0) {
		gfx_set_framebuffer((int)fb, 1.0f);
		fbActive = true;
		gfx_skin_capture_begin_pass();
	} else {
		gfx_skin_capture_end_pass();
		gfx_reset_framebuffer();
		fbActive = false;
	}
}

/* Commands and calls the current root list may still spend. */
uint32_t s_budgetLeft;
/* The root list ran out of budget (or met an unknown opcode in a build
 * that reports those): every level returns. */
bool s_abandoned;

/* The data a command's address names, or null. A segmented address whose
 * segment has no base is reported (a few times per run) and names nothing. */
const void *s_data(const Gfx *cmd, uintptr_t w1)
{
	void *p = seg_addr(w1);
	if (!p && w1 != 0 && s_segmentWarnings < 5) {
		s_segmentWarnings++;
		sysLogPrintf(LOG_WARNING, "R3D: command 0x%02x at %p names segment %u, which has no base; skipped",
			(unsigned)((cmd->words.w0 >> 24) & 0xff), (const void *)cmd, (unsigned)((w1 >> 24) & 0x0f));
	}
	return p;
}

void s_abandon(const Gfx *cmd, const char *why)
{
	s_abandoned = true;
	if (s_budgetWarnings < 5) {
		s_budgetWarnings++;
		sysLogPrintf(LOG_WARNING, "R3D: display list abandoned at %p: %s", (const void *)cmd, why);
	}
}

void s_runDl(Gfx *cmd, uint32_t depth)
{
	// Triangles checked the state, and only vertex loads and four-triangle
	// commands ran since: nothing the triangle state comes from changed.
	bool triStateCurrent = false;
	for (;;) {
		if (s_budgetLeft == 0) {
			s_abandon(cmd, "command budget of the frame spent");
			return;
		}
		s_budgetLeft--;
		const Gwords w = cmd->words;
		const uint32_t opcode = (uint32_t)(w.w0 >> 24) & 0xff;
		if (opcode != GBI_TRI4 && opcode != GBI_VTX) {
			triStateCurrent = false;
		}

		switch (opcode) {
		case GBI_POPMTX:
			gfx_sp_pop_matrix(1);
			break;
		case GBI_MTX:
			if (const void *m = s_data(cmd, w.w1)) {
				gfx_sp_matrix((uint8_t)s_bits(w.w0, 16, 8), m);
			}
			break;
		case GBI_MOVEMEM:
			if (const void *m = s_data(cmd, w.w1)) {
				gfx_sp_movemem((uint8_t)s_bits(w.w0, 16, 8), 0, m);
			}
			break;
		case GBI_VTX: {
			const Vtx *vertices = (const Vtx *)s_data(cmd, w.w1);
			if (vertices) {
				size_t count = (w.w0 & 0xffff) / sizeof(Vtx);
				size_t first = s_bits(w.w0, 16, 4);
				gfx_audit_generated_mesh_vertices(w.w1, count, first, vertices);
				gfx_sp_vertex(count, first, vertices);
			}
			break;
		}
		case GBI_DL: {
			Gfx *target = (Gfx *)s_data(cmd, w.w1);
			if (w.w0 & 0x10000) {
				// A branch replaces the rest of this list; one to nowhere ends it.
				if (!target) {
					return;
				}
				cmd = target;
				continue;
			}
			if (target) {
				// A call costs as much as a command, so a tree of calls that
				// reach the depth limit still spends the budget.
				if (s_budgetLeft == 0) {
					s_abandon(cmd, "command budget of the frame spent");
					return;
				}
				s_budgetLeft--;
				if (depth >= GFX_DL_MAX_DEPTH) {
					if (s_depthWarnings < 5) {
						s_depthWarnings++;
						sysLogPrintf(LOG_WARNING, "R3D: display list at %p nested deeper than %d, call skipped",
							(void *)target, GFX_DL_MAX_DEPTH);
					}
				} else {
					s_runDl(target, depth + 1);
					if (s_abandoned) {
						return;
					}
				}
			}
			break;
		}
		case GBI_COL:
			// A table that names nothing leaves the current one in place.
			if (const void *colors = s_data(cmd, w.w1)) {
				gfx_sp_set_vertex_colors(s_bits(w.w0, 2, 14), colors);
			}
			break;
		case GBI_SETFRAMEBUFFER_EXT:
			s_setFramebuffer(w.w1);
			break;
		case GBI_SETFBTEXTURE_EXT:
			gfx_flush();
			gfx_rapi->select_texture_fb((int)(uint32_t)w.w1);
			gfx_tri_state_forget();
			rdp.textures_changed[0] = false;
			rdp.textures_changed[1] = false;
			break;
		case GBI_INVALTEXCACHE_EXT:
			if (w.w1 != 0) {
				if (const void *tex = s_data(cmd, w.w1)) {
					gfx_texture_cache_delete((const uint8_t *)tex);
				}
			} else {
				gfx_texture_cache_clear();
			}
			break;
		case GBI_TEXRECTWIDE_EXT: {
			const Gwords &w2 = cmd[1].words;
			const Gwords &w3 = cmd[2].words;
			gfx_dp_texture_rectangle(s_sx24(w2.w0), s_sx24(w2.w1), s_sx24(w.w0), s_sx24(w.w1),
				(uint8_t)s_bits(w.w1, 24, 3), s_s16(w3.w0 >> 16), s_s16(w3.w0), s_s16(w3.w1 >> 16),
				s_s16(w3.w1), s_bits(w.w1, 27, 1) != 0);
			cmd += 2;
			break;
		}
		case GBI_FILLRECTWIDE_EXT: {
			const Gwords &w2 = cmd[1].words;
			gfx_dp_fill_rectangle(s_sx24(w2.w0), s_sx24(w2.w1), s_sx24(w.w0), s_sx24(w.w1));
			cmd += 1;
			break;
		}
		case GBI_SETGRAYSCALE_EXT:
			rdp.grayscale = w.w1 != 0;
			break;
		case GBI_EXTRAGEOMETRYMODE_EXT:
			gfx_sp_extra_geometry_mode(~(uint32_t)(w.w0 & 0xffffff), (uint32_t)w.w1);
			break;
		case GBI_SETGRAYSCALECOLOR_EXT:
			rdp.grayscale_color = s_rgba(w.w1);
			break;
		case GBI_COPYFB_EXT:
			gfx_copy_framebuffer((int)s_bits(w.w0, 11, 11), (int)s_bits(w.w0, 0, 11), s_s16(w.w1 >> 16),
				s_s16(w.w1), s_bits(w.w0, 22, 1) != 0);
			break;
		case GBI_IMAGERECT_EXT: {
			const Gwords &w2 = cmd[1].words;
			const Gwords &w3 = cmd[2].words;
			gfx_dp_image_rectangle((int32_t)(w.w0 & 7), s_s16(w.w1 >> 16), s_s16(w.w1),
				s_s16(w2.w0 >> 16), s_s16(w2.w0), s_s16(w2.w1 >> 16), s_s16(w2.w1),
				s_s16(w3.w0 >> 16), s_s16(w3.w0), s_s16(w3.w1 >> 16), s_s16(w3.w1));
			cmd += 2;
			break;
		}
		case GBI_FLUSH_EXT:
			gfx_flush();
			break;
		case GBI_CLEARDEPTH_EXT:
			gfx_flush();
			gfx_rapi->clear_framebuffer(false, true);
			break;
		case GBI_SETSUBPIXELOFS_EXT:
			rdp.subpixel_ofs_x = s_s16(w.w0);
			rdp.subpixel_ofs_y = s_s16(w.w1);
			break;
		case GBI_DRAWSCENE_EXT:
			gfx_dp_draw_scene(w.w1);
			break;
		case GBI_TRI4: {
			// This command and the four-triangle commands right after it,
			// each paid from the budget as if dispatched one by one.
			const uint32_t more = (uint32_t)gfx_sp_tri4_listed(cmd, (size_t)s_budgetLeft + 1, &triStateCurrent) - 1;
			s_budgetLeft -= more;
			cmd += more;
			break;
		}
		case 0xb2:
		case 0xb3:
		case 0xb4:
			break;
		case GBI_CLEARGEOMETRYMODE:
			rsp.geometry_mode &= ~(uint32_t)w.w1;
			break;
		case GBI_SETGEOMETRYMODE:
			rsp.geometry_mode |= (uint32_t)w.w1;
			break;
		case GBI_ENDDL:
			return;
		case GBI_SETOTHERMODE_L:
			gfx_sp_set_other_mode(s_bits(w.w0, 8, 8), s_bits(w.w0, 0, 8), w.w1);
			break;
		case GBI_SETOTHERMODE_H:
			gfx_sp_set_other_mode(s_bits(w.w0, 8, 8) + 32, s_bits(w.w0, 0, 8), (uint64_t)w.w1 << 32);
			break;
		case GBI_TEXTURE:
			gfx_sp_texture((uint16_t)s_bits(w.w1, 16, 16), (uint16_t)s_bits(w.w1, 0, 16),
				(uint8_t)s_bits(w.w0, 11, 3), (uint8_t)s_bits(w.w0, 8, 3), (uint8_t)s_bits(w.w0, 0, 8));
			break;
		case GBI_MOVEWORD:
			gfx_sp_moveword((uint8_t)s_bits(w.w0, 0, 8), (uint16_t)s_bits(w.w0, 8, 16), w.w1);
			break;
		case GBI_TRI1:
			gfx_sp_tri1((uint8_t)(s_bits(w.w1, 16, 8) / 10), (uint8_t)(s_bits(w.w1, 8, 8) / 10),
				(uint8_t)(s_bits(w.w1, 0, 8) / 10), false);
			break;
		case GBI_SETTEXNUM:
			// Replaced by texture commands when the game loads the list.
			break;
		case GBI_TEXRECT:
		case GBI_TEXRECTFLIP: {
			const Gwords &w2 = cmd[1].words;
			const Gwords &w3 = cmd[2].words;
			gfx_dp_texture_rectangle((int32_t)s_bits(w.w1, 12, 12), (int32_t)s_bits(w.w1, 0, 12),
				(int32_t)s_bits(w.w0, 12, 12), (int32_t)s_bits(w.w0, 0, 12), (uint8_t)s_bits(w.w1, 24, 3),
				s_s16(w2.w1 >> 16), s_s16(w2.w1), s_s16(w3.w1 >> 16), s_s16(w3.w1), opcode == GBI_TEXRECTFLIP);
			cmd += 2;
			break;
		}
		case GBI_RDPLOADSYNC:
		case GBI_RDPPIPESYNC:
		case GBI_RDPTILESYNC:
		case 0xe9:
		case 0xee:
			break;
		case GBI_SETSCISSOR:
			gfx_dp_set_scissor(s_bits(w.w1, 24, 2), s_bits(w.w0, 12, 12), s_bits(w.w0, 0, 12),
				s_bits(w.w1, 12, 12), s_bits(w.w1, 0, 12));
			break;
		case GBI_RDPSETOTHERMODE:
			gfx_dp_set_other_mode((uint32_t)(w.w0 & 0xffffff), (uint32_t)w.w1);
			break;
		case GBI_LOADTLUT:
			gfx_dp_load_tlut((uint8_t)s_bits(w.w1, 24, 3), s_bits(w.w0, 14, 10), s_bits(w.w0, 2, 10),
				s_bits(w.w1, 14, 10), s_bits(w.w1, 2, 10));
			break;
		case GBI_SETTILESIZE:
			gfx_dp_set_tile_size((uint8_t)s_bits(w.w1, 24, 3), (uint16_t)s_bits(w.w0, 12, 12),
				(uint16_t)s_bits(w.w0, 0, 12), (uint16_t)s_bits(w.w1, 12, 12), (uint16_t)s_bits(w.w1, 0, 12));
			break;
		case GBI_LOADBLOCK:
			gfx_dp_load_block((uint8_t)s_bits(w.w1, 24, 3), s_bits(w.w0, 12, 12), s_bits(w.w0, 0, 12),
				s_bits(w.w1, 12, 12), s_bits(w.w1, 0, 12));
			break;
		case GBI_LOADTILE:
			gfx_dp_load_tile((uint8_t)s_bits(w.w1, 24, 3), s_bits(w.w0, 12, 12), s_bits(w.w0, 0, 12),
				s_bits(w.w1, 12, 12), s_bits(w.w1, 0, 12));
			break;
		case GBI_SETTILE:
			gfx_dp_set_tile((uint8_t)s_bits(w.w0, 21, 3), s_bits(w.w0, 19, 2), s_bits(w.w0, 9, 9),
				s_bits(w.w0, 0, 9), (uint8_t)s_bits(w.w1, 24, 3), s_bits(w.w1, 20, 4), s_bits(w.w1, 18, 2),
				s_bits(w.w1, 14, 4), s_bits(w.w1, 10, 4), s_bits(w.w1, 8, 2), s_bits(w.w1, 4, 4),
				s_bits(w.w1, 0, 4));
			break;
		case GBI_FILLRECT:
			gfx_dp_fill_rectangle((int32_t)s_bits(w.w1, 12, 12), (int32_t)s_bits(w.w1, 0, 12),
				(int32_t)s_bits(w.w0, 12, 12), (int32_t)s_bits(w.w0, 0, 12));
			break;
		case GBI_SETFILLCOLOR:
			gfx_dp_set_fill_color((uint32_t)w.w1);
			break;
		case GBI_SETFOGCOLOR:
			rdp.fog_color = s_rgba(w.w1);
			break;
		case GBI_SETPRIMCOLOR: {
			struct RGBA c = s_rgba(w.w1);
			gfx_dp_set_prim_color((uint8_t)s_bits(w.w0, 8, 8), (uint8_t)s_bits(w.w0, 0, 8), c.r, c.g, c.b, c.a);
			break;
		}
		case GBI_SETENVCOLOR:
			rdp.env_color = s_rgba(w.w1);
			break;
		case GBI_SETCOMBINE:
			s_setCombine(w);
			break;
		case GBI_SETTIMG:
			if (const void *img = s_data(cmd, w.w1)) {
				gfx_dp_set_texture_image(s_bits(w.w0, 21, 3), s_bits(w.w0, 19, 2), s_bits(w.w0, 0, 10), 0, img);
			}
			break;
		case GBI_SETZIMG:
			if (void *img = (void *)s_data(cmd, w.w1); img || w.w1 == 0) {
				rdp.z_buf_address = img;
			}
			break;
		case GBI_SETCIMG:
			if (void *img = (void *)s_data(cmd, w.w1); img || w.w1 == 0) {
				rdp.color_image_address = img;
			}
			break;
		default:
			if (gfx_bad_commands_fatal) {
				sysFatalError("Unknown GBI opcode 0x%02x at %p.\nw0 %08llx\nw1 %08llx", opcode, (void *)cmd,
					(unsigned long long)w.w0, (unsigned long long)w.w1);
			}
			gfx_unknown_opcodes++;
			if (s_unknownWarnings < 5) {
				s_unknownWarnings++;
				sysLogPrintf(LOG_WARNING, "R3D: unknown GBI opcode 0x%02x at %p", opcode, (void *)cmd);
			}
			s_abandon(cmd, "unknown opcode");
			return;
		}
		++cmd;
	}
}

} // namespace

void gfx_run_dl(Gfx *cmd)
{
	s_budgetLeft = gfx_dl_command_budget;
	s_abandoned = false;
	gfx_tri_state_forget();
	s_runDl(cmd, 0);
}
