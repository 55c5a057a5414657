/*
 * "collision.obj": a stage's converted tiles file as Wavefront OBJ text,
 * one group per room ("g room_%u", written even for a room without
 * geometry) and every collision record as unshared triangles, each with
 * planar texture coordinates at 1/256 per world unit.
 *
 * Records: integer tiles (type 0, s16 vertices) and float tiles (type 1)
 * become fans; blocks (type 2: a footprint of 3..8 points between ymin and
 * ymax) their sides and a top cap; cylinders (type 3) eight sides. A record
 * without a valid length, or one past its room's end, ends that room's
 * walk only; a bad header or room table refuses the file.
 *
 * The text carries no material library line: the package has no material
 * file, and a reference to a missing member would fail the archive's
 * release validation. "usemtl collision" only labels the geometry.
 */
#include <math.h>
#include <string.h>

#include <initializer_list>

#include "romextract_qvarena_internal.h"

using namespace qvarena;

namespace {

constexpr u32 kMaxRooms = 4096;

struct P3 {
	f32 x, y, z;
};

struct Emitter {
	qvscenario_textbuf_t *buf;
	u32 next = 1;
	s32 triangles = 0;

	s32 tri(const P3 &a, const P3 &b, const P3 &c)
	{
		const f32 p[9] = { a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z };
		f32 uv[6];
		s_triUvs(p, uv);
		const u32 k = next;
		if (s_textbufAppendf(buf,
					"v %.6f %.6f %.6f\nv %.6f %.6f %.6f\nv %.6f %.6f %.6f\nvt %.6f %.6f\nvt %.6f %.6f\nvt %.6f %.6f\n"
					"f %u/%u %u/%u %u/%u\n",
					(double)a.x, (double)a.y, (double)a.z, (double)b.x, (double)b.y, (double)b.z, (double)c.x,
					(double)c.y, (double)c.z, (double)uv[0], (double)uv[1], (double)uv[2], (double)uv[3],
					(double)uv[4], (double)uv[5], k, k, k + 1, k + 1, k + 2, k + 2) != 0) {
			return -1;
		}
		next += 3;
		triangles++;
		return 0;
	}

	/* The sides of a footprint between ymin and ymax, then (cap) a fan at ymax. */
	s32 prism(const f32 (*q)[2], u32 n, f32 ymin, f32 ymax, bool cap)
	{
		for (u32 k = 0; k < n; k++) {
			const u32 m = (k + 1) % n;
			const P3 kl{ q[k][0], ymin, q[k][1] }, ml{ q[m][0], ymin, q[m][1] };
			const P3 mh{ q[m][0], ymax, q[m][1] }, kh{ q[k][0], ymax, q[k][1] };
			if (tri(kl, ml, mh) != 0 || tri(kl, mh, kh) != 0) {
				return -1;
			}
		}
		for (u32 k = 1; cap && k + 1 < n; k++) {
			if (tri(P3{ q[0][0], ymax, q[0][1] }, P3{ q[k][0], ymax, q[k][1] },
						P3{ q[k + 1][0], ymax, q[k + 1][1] }) != 0) {
				return -1;
			}
		}
		return 0;
	}
};

s32 s_emitRecord(Emitter &e, const u8 *r)
{
	const u8 type = r[0], n = r[1];
	switch (type) {
	case 0:
	case 1: {
		auto vertex = [&](u32 k) {
			if (type == 0) {
				const u8 *v = r + 14 + 6 * k;
				return P3{ (f32)readAt<s16>(v), (f32)readAt<s16>(v + 2), (f32)readAt<s16>(v + 4) };
			}
			const u8 *v = r + 16 + 12 * k;
			return P3{ readAt<f32>(v), readAt<f32>(v + 4), readAt<f32>(v + 8) };
		};
		for (u32 k = 1; k + 1 < n; k++) {
			if (e.tri(vertex(0), vertex(k), vertex(k + 1)) != 0) {
				return -1;
			}
		}
		return 0;
	}
	case 2: {
		f32 q[8][2];
		for (u32 k = 0; k < n; k++) {
			q[k][0] = readAt<f32>(r + 12 + 8 * k);
			q[k][1] = readAt<f32>(r + 16 + 8 * k);
		}
		return e.prism(q, n, readAt<f32>(r + 8), readAt<f32>(r + 4), true);
	}
	default: {
		static const f32 c[8] = { 1, 0.707107f, 0, -0.707107f, -1, -0.707107f, 0, 0.707107f };
		static const f32 s[8] = { 0, 0.707107f, 1, 0.707107f, 0, -0.707107f, -1, -0.707107f };
		const f32 x = readAt<f32>(r + 12), z = readAt<f32>(r + 16), radius = readAt<f32>(r + 20);
		f32 q[8][2];
		for (u32 k = 0; k < 8; k++) {
			q[k][0] = x + radius * c[k];
			q[k][1] = z + radius * s[k];
		}
		return e.prism(q, 8, readAt<f32>(r + 8), readAt<f32>(r + 4), false);
	}
	}
}

} // namespace

extern "C" {

s32 s_tilesGeoStride(const u8 *record)
{
	if (!record) {
		return -1;
	}
	const u32 n = record[1];
	switch (record[0]) {
	case 0: return n >= 3 && n <= 64 ? (s32)(14 + 6 * n) : -1;
	case 1: return n >= 3 && n <= 64 ? (s32)(16 + 12 * n) : -1;
	case 2: return n >= 3 && n <= 8 ? 76 : -1;
	case 3: return 24;
	default: return -1;
	}
}

void s_triUvs(const f32 *p, f32 *uv)
{
	const f32 ux = p[3] - p[0], uy = p[4] - p[1], uz = p[5] - p[2];
	const f32 vx = p[6] - p[0], vy = p[7] - p[1], vz = p[8] - p[2];
	const f32 ax = fabsf(uy * vz - uz * vy), ay = fabsf(uz * vx - ux * vz), az = fabsf(ux * vy - uy * vx);
	// Ties go to x before y before z.
	const int a = ax >= ay && ax >= az ? 0 : ay >= ax && ay >= az ? 1 : 2;
	for (int k = 0; k < 3; k++) {
		const f32 x = p[3 * k], y = p[3 * k + 1], z = p[3 * k + 2];
		uv[2 * k] = (a == 0 ? z : x) / 256.0f;
		uv[2 * k + 1] = (a == 1 ? z : y) / 256.0f;
	}
}

s32 s_buildTilesExports(const u8 *tiles, u32 size, qvscenario_textbuf_t *obj, s32 *out_rooms, s32 *out_geos,
		s32 *out_triangles)
{
	for (s32 *p : { out_rooms, out_geos, out_triangles }) {
		if (p) {
			*p = 0;
		}
	}
	if (!tiles || size < 12 || !obj) {
		return -1;
	}
	const u32 n = readU32(tiles);
	if (n == 0 || n > kMaxRooms || size < 4 * n + 8) {
		return -1;
	}
	u32 prev = 0;
	for (u32 i = 0; i <= n; i++) {
		const u32 off = readU32(tiles + 4 + 4 * i);
		if ((i == 0 && off < 4 * n + 8) || off < prev || off > size) {
			return -1;
		}
		prev = off;
	}
	if (s_textbufAppend(obj, "# Qorvane Vell 2 base scenario collision export\nusemtl collision\n") != 0) {
		return -1;
	}
	Emitter e{ obj };
	s32 geos = 0;
	for (u32 i = 0; i < n; i++) {
		if (s_textbufAppendf(obj, "g room_%u\n", i) != 0) {
			return -1;
		}
		const u32 end = readU32(tiles + 8 + 4 * i);
		for (u32 at = readU32(tiles + 4 + 4 * i); end >= at && end - at >= 4;) {
			const s32 len = s_tilesGeoStride(tiles + at);
			if (len < 0 || (u32)len > end - at) {
				break;
			}
			geos++;
			if (s_emitRecord(e, tiles + at) != 0) {
				return -1;
			}
			at += (u32)len;
		}
	}
	if (out_rooms) {
		*out_rooms = (s32)n;
	}
	if (out_geos) {
		*out_geos = geos;
	}
	if (out_triangles) {
		*out_triangles = e.triangles;
	}
	return 0;
}

} // extern "C"
