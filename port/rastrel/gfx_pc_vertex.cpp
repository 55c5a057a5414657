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
#include <algorithm>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool gfx_vertex_loaded[GFX_VTX_SLOTS];
uint32_t gfx_vertex_clipped_slots;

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

namespace {

/* What a vertex load reads besides the vertices, read once: the records
 * written live in `rsp` too, and the compiler need not reload it after
 * every store. */
struct VertexLoad {
	float mp[4][4];
	uint32_t geometry_mode;
	int32_t scale_s, scale_t;
	const union NormalColor *colors;
	uint32_t color_last;
	bool aspect;
	float aspect_ofs, aspect_scale, render_aspect;
	float fog_mul, fog_offset;
	uint8_t fog_alpha;
};

/* One vertex. The four-at-a-time form below does the same operations in
 * the same order, so every value is bit for bit the same. */
inline void s_loadOne(const VertexLoad &c, const Vtx *v, struct LoadedVertex *d)
{
	static const union NormalColor s_white = {{255, 255, 255, 255}};
	const float(*const mp)[4] = c.mp;
	const float vx = v->x, vy = v->y, vz = v->z;
	float x = vx * mp[0][0] + vy * mp[1][0] + vz * mp[2][0] + mp[3][0];
	float y = vx * mp[0][1] + vy * mp[1][1] + vz * mp[2][1] + mp[3][1];
	const float z = vx * mp[0][2] + vy * mp[1][2] + vz * mp[2][2] + mp[3][2];
	const float w = vx * mp[0][3] + vy * mp[1][3] + vz * mp[2][3] + mp[3][3];

	// gfx_adjust_x_for_aspect_ratio with its reads hoisted.
	if (c.aspect) {
		x = (x + w * c.aspect_ofs) * c.aspect_scale / c.render_aspect;
	}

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
	d->sx = x / w;
	d->sy = y / w;

	int32_t U = ((int32_t)v->s * c.scale_s) >> 16;
	int32_t V = ((int32_t)v->t * c.scale_t) >> 16;

	const union NormalColor *vc;
	if (c.colors) {
		vc = &c.colors[std::min<uint32_t>(v->colour >> 2, c.color_last)];
	} else {
		if (s_missingColorWarnings < 5) {
			s_missingColorWarnings++;
			fprintf(stderr, "WARN: gfx_pc: vertex_colors NULL at vertex load\n");
		}
		vc = &s_white;
	}

	if (c.geometry_mode & GBI_G_LIGHTING) {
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
			const float *lc = rsp.current_lights_coeffs[j];
			float intensity = (nx * lc[0] + ny * lc[1] + nz * lc[2]) / 127.0f;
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

		if (c.geometry_mode & GBI_G_TEXTURE_GEN) {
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
			if (c.geometry_mode & GBI_G_TEXTURE_GEN_LINEAR) {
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

	if (c.geometry_mode & GBI_G_FOG) {
		float winv = fabsf(w) < 0.001f ? 999.99994f : 1.0f / w;
		if (winv < 0.0f) {
			winv = 32767.0f;
		}
		float fog_z = c.fog_mul * (z * winv) + c.fog_offset;
		d->fog = s_clampByte(fog_z);
	} else {
		d->fog = c.fog_alpha;
	}

	d->color.a = vc->color.a;
}

#if defined(__SSE2__)

inline __m128 s_select(__m128 mask, __m128 a, __m128 b)
{
	return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

inline __m128i s_selecti(__m128i mask, __m128i a, __m128i b)
{
	return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

/* What the four-at-a-time form reads besides the vertices, spread across
 * the lanes once per load; read from memory by each group of four. */
struct VertexLoad4 {
	__m128 m[4][4];
	__m128 aspect_ofs, aspect_scale, render_aspect;
	__m128 fog_mul, fog_offset;
	__m128i uv_scale, fog_alpha;
	const union NormalColor *colors;
	uint32_t color_last;
	uint32_t geometry_mode;
	bool aspect;
};

/* Four vertices with a colour table and without texture generation;
 * returns which of them have a clip code, vertex k in bit k. */
__attribute__((always_inline)) inline uint32_t s_loadFour(
	const VertexLoad4 &c, const Vtx *v, struct LoadedVertex *d)
{
	// The vertices' fields side by side: x, y, z, flags and colour from the
	// first eight bytes of each, s and t from the last four.
	__m128i head[4], tail[4];
	for (int k = 0; k < 4; k++) {
		head[k] = _mm_loadl_epi64((const __m128i *)&v[k]);
		int32_t st;
		memcpy(&st, &v[k].s, sizeof(st));
		tail[k] = _mm_cvtsi32_si128(st);
	}
	const __m128i h01 = _mm_unpacklo_epi16(head[0], head[1]), h23 = _mm_unpacklo_epi16(head[2], head[3]);
	const __m128i xy = _mm_unpacklo_epi32(h01, h23), zf = _mm_unpackhi_epi32(h01, h23);
	const __m128 vx = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(xy, xy), 16));
	const __m128 vy = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(xy, xy), 16));
	const __m128 vz = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(zf, zf), 16));
	const __m128i st =
		_mm_unpacklo_epi64(_mm_unpacklo_epi32(tail[0], tail[1]), _mm_unpacklo_epi32(tail[2], tail[3]));

	auto row = [&](int k) {
		return _mm_add_ps(
			_mm_add_ps(_mm_add_ps(_mm_mul_ps(vx, c.m[0][k]), _mm_mul_ps(vy, c.m[1][k])), _mm_mul_ps(vz, c.m[2][k])),
			c.m[3][k]);
	};
	__m128 x = row(0);
	const __m128 y = row(1), z = row(2), w = row(3);
	if (c.aspect) {
		x = _mm_div_ps(_mm_mul_ps(_mm_add_ps(x, _mm_mul_ps(w, c.aspect_ofs)), c.aspect_scale), c.render_aspect);
	}
	const __m128 negw = _mm_xor_ps(w, _mm_set1_ps(-0.0f));
	auto code = [](__m128 mask, int bit) { return _mm_and_si128(_mm_castps_si128(mask), _mm_set1_epi32(bit)); };
	const __m128i clip = _mm_or_si128(
		_mm_or_si128(_mm_or_si128(code(_mm_cmplt_ps(x, negw), 0x01), code(_mm_cmpgt_ps(x, w), 0x02)),
			_mm_or_si128(code(_mm_cmplt_ps(y, negw), 0x04), code(_mm_cmpgt_ps(y, w), 0x08))),
		code(_mm_cmpgt_ps(z, w), 0x20));

	// Texture coordinates: (s * scale) >> 16 of a signed s and an unsigned
	// scale, from the unsigned high half less the scale where s < 0 (the
	// true product fits 32 bits and its high half 16).
	const __m128i scale = c.uv_scale;
	const __m128i uv = _mm_sub_epi16(_mm_mulhi_epu16(st, scale), _mm_and_si128(_mm_srai_epi16(st, 15), scale));
	const __m128 fu = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(uv, 16), 16));
	const __m128 fv = _mm_cvtepi32_ps(_mm_srai_epi32(uv, 16));

	const union NormalColor *vc[4];
	for (int k = 0; k < 4; k++) {
		vc[k] = &c.colors[std::min<uint32_t>(v[k].colour >> 2, c.color_last)];
	}

	__m128i fog;
	if (c.geometry_mode & GBI_G_FOG) {
		const __m128 absw = _mm_andnot_ps(_mm_set1_ps(-0.0f), w);
		__m128 winv = s_select(_mm_cmplt_ps(absw, _mm_set1_ps(0.001f)), _mm_set1_ps(999.99994f),
			_mm_div_ps(_mm_set1_ps(1.0f), w));
		winv = s_select(_mm_cmplt_ps(winv, _mm_setzero_ps()), _mm_set1_ps(32767.0f), winv);
		const __m128 fz =
			_mm_add_ps(_mm_mul_ps(c.fog_mul, _mm_mul_ps(z, winv)), c.fog_offset);
		// s_clampByte: NaN and below zero give 0.
		const __m128 positive = _mm_cmpgt_ps(fz, _mm_setzero_ps());
		fog = _mm_and_si128(_mm_cvttps_epi32(_mm_min_ps(fz, _mm_set1_ps(255.0f))), _mm_castps_si128(positive));
	} else {
		fog = c.fog_alpha;
	}

	__m128i color;
	if (c.geometry_mode & GBI_G_LIGHTING) {
		const uint32_t n = s_numLights();
		const Light_t *ambient = &rsp.current_lights[n - 1];
		__m128i r = _mm_set1_epi32(ambient->col[0]);
		__m128i g = _mm_set1_epi32(ambient->col[1]);
		__m128i b = _mm_set1_epi32(ambient->col[2]);
		const __m128 nx = _mm_setr_ps(vc[0]->normal.x, vc[1]->normal.x, vc[2]->normal.x, vc[3]->normal.x);
		const __m128 ny = _mm_setr_ps(vc[0]->normal.y, vc[1]->normal.y, vc[2]->normal.y, vc[3]->normal.y);
		const __m128 nz = _mm_setr_ps(vc[0]->normal.z, vc[1]->normal.z, vc[2]->normal.z, vc[3]->normal.z);
		for (uint32_t j = 0; j + 1 < n; j++) {
			const float *lc = rsp.current_lights_coeffs[j];
			const __m128 intensity = _mm_div_ps(
				_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, _mm_set1_ps(lc[0])), _mm_mul_ps(ny, _mm_set1_ps(lc[1]))),
					_mm_mul_ps(nz, _mm_set1_ps(lc[2]))),
				_mm_set1_ps(127.0f));
			const __m128i lit = _mm_castps_si128(_mm_cmpgt_ps(intensity, _mm_setzero_ps()));
			const Light_t *l = &rsp.current_lights[j];
			auto add = [&](__m128i ch, uint8_t lcol) {
				const __m128i sum =
					_mm_cvttps_epi32(_mm_add_ps(_mm_cvtepi32_ps(ch), _mm_mul_ps(_mm_set1_ps((float)lcol), intensity)));
				return s_selecti(lit, sum, ch);
			};
			r = add(r, l->col[0]);
			g = add(g, l->col[1]);
			b = add(b, l->col[2]);
		}
		const __m128i max = _mm_set1_epi32(255);
		r = s_selecti(_mm_cmpgt_epi32(r, max), max, r);
		g = s_selecti(_mm_cmpgt_epi32(g, max), max, g);
		b = s_selecti(_mm_cmpgt_epi32(b, max), max, b);
		// Bytes r, g, b and the table's alpha.
		const __m128i a = _mm_setr_epi32(vc[0]->color.a, vc[1]->color.a, vc[2]->color.a, vc[3]->color.a);
		color = _mm_or_si128(_mm_or_si128(_mm_and_si128(r, _mm_set1_epi32(0xff)),
								 _mm_slli_epi32(_mm_and_si128(g, _mm_set1_epi32(0xff)), 8)),
			_mm_or_si128(_mm_slli_epi32(_mm_and_si128(b, _mm_set1_epi32(0xff)), 16), _mm_slli_epi32(a, 24)));
	} else {
		int32_t words[4];
		for (int k = 0; k < 4; k++) {
			memcpy(&words[k], &vc[k]->color, 4);
		}
		color = _mm_setr_epi32(words[0], words[1], words[2], words[3]);
	}

	// The records: x, y, z, w; x / w, y / w, u, v; then colour, fog and
	// clip code (and the two padding bytes) as one 8-byte word.
	static_assert(offsetof(LoadedVertex, sx) == 16 && offsetof(LoadedVertex, v) == 28
		&& offsetof(LoadedVertex, color) == 32 && offsetof(LoadedVertex, fog) == 36
		&& offsetof(LoadedVertex, clip_rej) == 37 && sizeof(LoadedVertex) == 40);
	__m128 p0 = x, p1 = y, p2 = z, p3 = w;
	_MM_TRANSPOSE4_PS(p0, p1, p2, p3);
	__m128 q0 = _mm_div_ps(x, w), q1 = _mm_div_ps(y, w), q2 = fu, q3 = fv;
	_MM_TRANSPOSE4_PS(q0, q1, q2, q3);
	const __m128i fc = _mm_or_si128(fog, _mm_slli_epi32(clip, 8));
	const __m128i t01 = _mm_unpacklo_epi32(color, fc), t23 = _mm_unpackhi_epi32(color, fc);
	const __m128 clipPos[4] = {p0, p1, p2, p3}, screenUv[4] = {q0, q1, q2, q3};
	const __m128i tails[4] = {t01, _mm_unpackhi_epi64(t01, t01), t23, _mm_unpackhi_epi64(t23, t23)};
	for (int k = 0; k < 4; k++) {
		_mm_storeu_ps(&d[k].x, clipPos[k]);
		_mm_storeu_ps(&d[k].sx, screenUv[k]);
		_mm_storel_epi64((__m128i *)&d[k].color, tails[k]);
	}
	return (uint32_t)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(clip, _mm_setzero_si128())));
}

#endif

} // namespace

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
	if (n_vertices == 0) {
		return;
	}

	struct LoadedVertex *const dest = &rsp.loaded_vertices[dest_index];
	memset(&gfx_vertex_loaded[dest_index], 1, n_vertices);
	memset(&gfx_vertex_batch_index[dest_index], 0, n_vertices * sizeof(gfx_vertex_batch_index[0]));

	const uint32_t geometry_mode = rsp.geometry_mode;
	const bool lit = (geometry_mode & GBI_G_LIGHTING) != 0;
	if (lit && rsp.lights_changed) {
		s_updateLights();
	}
	// Which of the slots below 16 this load gives a clip code, by slot.
	uint64_t clipped = 0;
	size_t i = 0;
#if defined(__SSE2__)
	// Four at a time where the processor allows, with a colour table and
	// without texture generation (which the single form keeps).
	if (n_vertices >= 4 && rsp.vertex_colors && !(lit && (geometry_mode & GBI_G_TEXTURE_GEN))) {
		VertexLoad4 c;
		for (int r = 0; r < 4; r++) {
			for (int k = 0; k < 4; k++) {
				c.m[r][k] = _mm_set1_ps(rsp.MP_matrix[r][k]);
			}
		}
		c.aspect_ofs = _mm_set1_ps(rsp.aspect_ofs);
		c.aspect_scale = _mm_set1_ps(rsp.aspect_scale);
		c.render_aspect = _mm_set1_ps(gfx_current_dimensions.aspect_ratio);
		c.fog_mul = _mm_set1_ps((float)rsp.fog_mul);
		c.fog_offset = _mm_set1_ps((float)rsp.fog_offset);
		c.uv_scale = _mm_set1_epi32(
			(int)((uint32_t)rsp.texture_scaling_factor.s | (uint32_t)rsp.texture_scaling_factor.t << 16));
		c.fog_alpha = _mm_set1_epi32(rdp.fog_color.a);
		c.colors = rsp.vertex_colors;
		// A table without a count is read as the list's author laid it out.
		c.color_last = rsp.vertex_color_count ? rsp.vertex_color_count - 1 : UINT32_MAX;
		c.geometry_mode = geometry_mode;
		c.aspect = !fbActive;
		for (; i + 4 <= n_vertices; i += 4) {
			const uint64_t codes = s_loadFour(c, &vertices[i], &dest[i]);
			if (dest_index + i < 16) {
				clipped |= codes << (dest_index + i);
			}
		}
	}
#endif
	if (i < n_vertices) {
		VertexLoad c;
		memcpy(c.mp, rsp.MP_matrix, sizeof(c.mp));
		c.geometry_mode = geometry_mode;
		c.scale_s = rsp.texture_scaling_factor.s;
		c.scale_t = rsp.texture_scaling_factor.t;
		c.colors = rsp.vertex_colors;
		// A table without a count is read as the list's author laid it out.
		c.color_last = rsp.vertex_color_count ? rsp.vertex_color_count - 1 : UINT32_MAX;
		c.aspect = !fbActive;
		c.aspect_ofs = rsp.aspect_ofs;
		c.aspect_scale = rsp.aspect_scale;
		c.render_aspect = gfx_current_dimensions.aspect_ratio;
		c.fog_mul = rsp.fog_mul;
		c.fog_offset = rsp.fog_offset;
		c.fog_alpha = rdp.fog_color.a;
		for (; i < n_vertices; i++) {
			s_loadOne(c, &vertices[i], &dest[i]);
			if (dest_index + i < 16) {
				clipped |= (uint64_t)(dest[i].clip_rej != 0) << (dest_index + i);
			}
		}
	}
	// The slots below 16 this load wrote now tell what it gave them.
	if (dest_index < 16) {
		const size_t end = dest_index + n_vertices < 16 ? dest_index + n_vertices : 16;
		const uint32_t written = ((1u << end) - 1) & ~((1u << dest_index) - 1);
		gfx_vertex_clipped_slots = (gfx_vertex_clipped_slots & ~written) | ((uint32_t)clipped & written);
	}
}

