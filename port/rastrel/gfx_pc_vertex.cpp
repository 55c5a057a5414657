/*
 * The vertex pipeline: the console's geometry processor done on the CPU.
 *
 * Matrices are 4x4 floats used with row vectors (p x M; A x B applies A
 * first). The modelview stack holds up to 11 matrices and never runs empty;
 * `MP_matrix` is always the top times `P_matrix`. gfx_sp_vertex transforms
 * the game's 12-byte vertices into `LoadedVertex` records: clip-space
 * position with the aspect correction applied to x, scaled texture
 * coordinates, the colour (or the lit colour, from the normal in the colour
 * table), a fog factor and the clip code.
 *
 * Light directions are turned into object space once per change (a new
 * modelview matrix, light count or lookat sets `lights_changed`), on the
 * first lit vertex after it, not per vertex.
 *
 * The aspect correction stretches or anchors the 4:3 picture on wider
 * windows: x' = (x + w x aspect_ofs) x aspect_scale / render aspect.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "gfx_pc_internal.h"
#include "system.h"

// [SECTION] matrices

void gfx_matrix_mul(float res[4][4], const float a[4][4], const float b[4][4])
{
	float tmp[4][4];
	for (int i = 0; i < 4; i++) {
		for (int j = 0; j < 4; j++) {
			tmp[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
		}
	}
	memcpy(res, tmp, sizeof(tmp));
}

void gfx_transposed_matrix_mul(float res[3], const float a[3], const float b[4][4])
{
	float tmp[3];
	for (int k = 0; k < 3; k++) {
		tmp[k] = a[0] * b[k][0] + a[1] * b[k][1] + a[2] * b[k][2];
	}
	memcpy(res, tmp, sizeof(tmp));
}

void gfx_normalize_vector(float v[3])
{
	float s = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
	// A zero direction stays zero rather than turning into NaNs.
	if (s == 0.0f) {
		return;
	}
	v[0] /= s;
	v[1] /= s;
	v[2] /= s;
}

void gfx_matrix_from_fixed(float out[4][4], const void *addr)
{
	uint32_t words[16];
	memcpy(words, addr, sizeof(words));
	for (int i = 0; i < 4; i++) {
		for (int k = 0; k < 2; k++) {
			uint32_t ints = words[i * 2 + k];
			uint32_t fracs = words[8 + i * 2 + k];
			int32_t even = (int32_t)((ints & 0xffff0000u) | (fracs >> 16));
			int32_t odd = (int32_t)((ints << 16) | (fracs & 0xffffu));
			out[i][2 * k] = (float)even / 65536.0f;
			out[i][2 * k + 1] = (float)odd / 65536.0f;
		}
	}
}

static uint32_t s_lowMatrixWarnings;

static void s_recomputeMP(void)
{
	gfx_matrix_mul(rsp.MP_matrix, rsp.modelview_matrix_stack[rsp.modelview_matrix_stack_size - 1], rsp.P_matrix);
}

void gfx_sp_matrix(uint8_t parameters, const void *addr)
{
	float matrix[4][4];
	if ((uintptr_t)addr < 0x10000) {
		if (s_lowMatrixWarnings < 5) {
			s_lowMatrixWarnings++;
			sysLogPrintf(LOG_WARNING,
				"B-197: gfx_sp_matrix addr=%p too low \xe2\x80\x94 skipping (corrupt BG display list? params=0x%02x, warn %d/5)",
				addr, parameters, (int)s_lowMatrixWarnings);
		}
		memset(matrix, 0, sizeof(matrix));
		for (int i = 0; i < 4; i++) {
			matrix[i][i] = 1.0f;
		}
	} else {
		gfx_matrix_from_fixed(matrix, addr);
	}

	if (parameters & GBI_MTX_PROJECTION) {
		if (parameters & GBI_MTX_LOAD) {
			memcpy(rsp.P_matrix, matrix, sizeof(matrix));
		} else {
			gfx_matrix_mul(rsp.P_matrix, matrix, rsp.P_matrix);
		}
	} else {
		if ((parameters & GBI_MTX_PUSH) && rsp.modelview_matrix_stack_size < GFX_MATRIX_STACK_MAX) {
			memcpy(rsp.modelview_matrix_stack[rsp.modelview_matrix_stack_size],
				rsp.modelview_matrix_stack[rsp.modelview_matrix_stack_size - 1], sizeof(matrix));
			rsp.modelview_matrix_stack_size++;
		}
		float (*top)[4] = rsp.modelview_matrix_stack[rsp.modelview_matrix_stack_size - 1];
		if (parameters & GBI_MTX_LOAD) {
			memcpy(top, matrix, sizeof(matrix));
		} else {
			gfx_matrix_mul(top, matrix, top);
		}
		rsp.lights_changed = true;
	}
	s_recomputeMP();
}

void gfx_sp_pop_matrix(uint32_t count)
{
	while (count-- > 0) {
		// The bottom matrix stays: a later vertex load always has a top.
		if (rsp.modelview_matrix_stack_size > 1) {
			rsp.modelview_matrix_stack_size--;
			s_recomputeMP();
		}
	}
}

// [SECTION] lights

void calculate_normal_dir(const Light_t *light, float coeffs[3])
{
	float light_dir[3] = {light->dir[0] / 127.0f, light->dir[1] / 127.0f, light->dir[2] / 127.0f};
	gfx_transposed_matrix_mul(coeffs, light_dir, rsp.modelview_matrix_stack[rsp.modelview_matrix_stack_size - 1]);
	gfx_normalize_vector(coeffs);
}

void calculate_normal_dir(const union NormalColor *normal, float coeffs[3])
{
	float dir[3] = {normal->normal.x / 127.0f, normal->normal.y / 127.0f, normal->normal.z / 127.0f};
	gfx_transposed_matrix_mul(coeffs, dir, rsp.modelview_matrix_stack[rsp.modelview_matrix_stack_size - 1]);
	gfx_normalize_vector(coeffs);
}

/* Light count as used: at least the ambient light, at most the five slots. */
static uint32_t s_numLights(void)
{
	uint32_t n = rsp.current_num_lights;
	return n < 1 ? 1 : (n > GFX_MAX_LIGHTS ? GFX_MAX_LIGHTS : n);
}

static void s_updateLights(void)
{
	uint32_t n = s_numLights();
	for (uint32_t i = 0; i + 1 < n; i++) {
		calculate_normal_dir(&rsp.current_lights[i], rsp.current_lights_coeffs[i]);
	}
	if (rsp.lookat_enabled) {
		calculate_normal_dir(&rsp.lookat[0], rsp.current_lookat_coeffs[0]);
		calculate_normal_dir(&rsp.lookat[1], rsp.current_lookat_coeffs[1]);
	}
	rsp.lights_changed = false;
}

// [SECTION] aspect correction

float gfx_adjust_x_for_aspect_ratio(float x, float w)
{
	if (fbActive) {
		return x;
	}
	return (x + w * rsp.aspect_ofs) * rsp.aspect_scale / gfx_current_dimensions.aspect_ratio;
}

void gfx_update_aspect_mode(void)
{
	const float native = gfx_current_native_aspect;
	const float render = gfx_current_dimensions.aspect_ratio;
	rsp.aspect_scale = rsp.aspect_mode != 0 ? native : gfx_current_window_dimensions.aspect_ratio;
	const uint32_t anchor = rsp.aspect_mode & (GBI_X_ASPECT_LEFT | GBI_X_ASPECT_RIGHT);
	if (anchor == GBI_X_ASPECT_LEFT) {
		rsp.aspect_ofs = 1.0f - render / native;
	} else if (anchor == GBI_X_ASPECT_RIGHT) {
		rsp.aspect_ofs = render / native - 1.0f;
	} else {
		rsp.aspect_ofs = 0.0f;
	}
	// An anchored element stays where it would be on a 16:9 window.
	if ((anchor == GBI_X_ASPECT_LEFT || anchor == GBI_X_ASPECT_RIGHT) && (rsp.aspect_mode & GBI_X_ASPECT_LIMIT_16_9)
		&& render > 1.7777778f) {
		rsp.aspect_ofs *= 1.7777778f / render;
	}
}

void gfx_sp_extra_geometry_mode(uint32_t clear, uint32_t set)
{
	rsp.extra_geometry_mode = (rsp.extra_geometry_mode & ~clear) | set;
	rsp.aspect_mode = rsp.extra_geometry_mode & 0x70;
	gfx_update_aspect_mode();
}

// [SECTION] vertex load

static uint32_t s_missingColorWarnings;
static uint32_t s_clampWarnings;

/* Float to a byte count, NaN counting as zero. */
static inline uint8_t s_clampByte(float f)
{
	if (!(f > 0.0f)) {
		return 0;
	}
	if (f > 255.0f) {
		return 255;
	}
	return (uint8_t)f;
}

static inline float s_clampUnit(float f)
{
	if (!(f > -1.0f)) {
		return -1.0f;
	}
	return f > 1.0f ? 1.0f : f;
}

void gfx_sp_vertex(size_t n_vertices, size_t dest_index, const Vtx *vertices)
{
	if (!vertices || dest_index >= GFX_VTX_SLOTS) {
		return;
	}
	// Loads past the vertex slots are cut at the last slot.
	if (n_vertices > GFX_VTX_SLOTS - dest_index) {
		if (s_clampWarnings < 5) {
			s_clampWarnings++;
			sysLogPrintf(LOG_WARNING, "R3D: vertex load of %zu at slot %zu clamped to %zu", n_vertices, dest_index,
				(size_t)(GFX_VTX_SLOTS - dest_index));
		}
		n_vertices = GFX_VTX_SLOTS - dest_index;
	}

	const float (*mp)[4] = rsp.MP_matrix;
	static const union NormalColor s_white = {{255, 255, 255, 255}};

	for (size_t i = 0; i < n_vertices; i++) {
		const Vtx *v = &vertices[i];
		struct LoadedVertex *d = &rsp.loaded_vertices[dest_index + i];
		const float vx = v->x, vy = v->y, vz = v->z;

		float x = vx * mp[0][0] + vy * mp[1][0] + vz * mp[2][0] + mp[3][0];
		float y = vx * mp[0][1] + vy * mp[1][1] + vz * mp[2][1] + mp[3][1];
		float z = vx * mp[0][2] + vy * mp[1][2] + vz * mp[2][2] + mp[3][2];
		float w = vx * mp[0][3] + vy * mp[1][3] + vz * mp[2][3] + mp[3][3];

		x = gfx_adjust_x_for_aspect_ratio(x, w);

		int32_t U = ((int32_t)v->s * rsp.texture_scaling_factor.s) >> 16;
		int32_t V = ((int32_t)v->t * rsp.texture_scaling_factor.t) >> 16;

		const union NormalColor *vc;
		if (rsp.vertex_colors) {
			vc = &rsp.vertex_colors[v->colour >> 2];
		} else {
			if (s_missingColorWarnings < 5) {
				s_missingColorWarnings++;
				fprintf(stderr, "WARN: gfx_pc: vertex_colors NULL at vertex load\n");
			}
			vc = &s_white;
		}

		if (rsp.geometry_mode & GBI_G_LIGHTING) {
			if (rsp.lights_changed) {
				s_updateLights();
			}
			const uint32_t n = s_numLights();
			const Light_t *ambient = &rsp.current_lights[n - 1];
			int r = ambient->col[0];
			int g = ambient->col[1];
			int b = ambient->col[2];
			const float nx = vc->normal.x, ny = vc->normal.y, nz = vc->normal.z;
			for (uint32_t j = 0; j + 1 < n; j++) {
				const float *c = rsp.current_lights_coeffs[j];
				float intensity = (nx * c[0] + ny * c[1] + nz * c[2]) / 127.0f;
				if (intensity > 0.0f) {
					const Light_t *l = &rsp.current_lights[j];
					r = (int)(r + l->col[0] * intensity);
					g = (int)(g + l->col[1] * intensity);
					b = (int)(b + l->col[2] * intensity);
				}
			}
			d->color.r = (uint8_t)(r > 255 ? 255 : r);
			d->color.g = (uint8_t)(g > 255 ? 255 : g);
			d->color.b = (uint8_t)(b > 255 ? 255 : b);

			if (rsp.geometry_mode & GBI_G_TEXTURE_GEN) {
				float dotx, doty;
				if (rsp.lookat_enabled) {
					const float *lx = rsp.current_lookat_coeffs[0];
					const float *ly = rsp.current_lookat_coeffs[1];
					dotx = (nx * lx[0] + ny * lx[1] + nz * lx[2]) / 127.0f;
					doty = (nx * ly[0] + ny * ly[1] + nz * ly[2]) / 127.0f;
				} else {
					float dir[3];
					calculate_normal_dir(vc, dir);
					dotx = dir[0];
					doty = dir[1];
				}
				dotx = s_clampUnit(dotx);
				doty = s_clampUnit(doty);
				float gu, gv;
				if (rsp.geometry_mode & GBI_G_TEXTURE_GEN_LINEAR) {
					gu = acosf(-dotx) * 0.25f;
					gv = acosf(-doty) * 0.25f;
				} else {
					gu = (dotx + 1.0f) * 0.25f;
					gv = (doty + 1.0f) * 0.25f;
				}
				U = (int32_t)(rsp.texture_scaling_factor.s * gu);
				V = (int32_t)(rsp.texture_scaling_factor.t * gv);
			}
		} else {
			d->color.r = vc->color.r;
			d->color.g = vc->color.g;
			d->color.b = vc->color.b;
		}

		d->u = (float)U;
		d->v = (float)V;

		uint8_t clip = 0;
		if (x < -w) {
			clip |= 0x01;
		}
		if (x > w) {
			clip |= 0x02;
		}
		if (y < -w) {
			clip |= 0x04;
		}
		if (y > w) {
			clip |= 0x08;
		}
		if (z > w) {
			clip |= 0x20;
		}
		d->clip_rej = clip;

		d->x = x;
		d->y = y;
		d->z = z;
		d->w = w;

		if (rsp.geometry_mode & GBI_G_FOG) {
			float winv = fabsf(w) < 0.001f ? 999.99994f : 1.0f / w;
			if (winv < 0.0f) {
				winv = 32767.0f;
			}
			float fog_z = rsp.fog_mul * (z * winv) + rsp.fog_offset;
			d->fog = s_clampByte(fog_z);
		} else {
			d->fog = rdp.fog_color.a;
		}

		d->color.a = vc->color.a;
	}
}
