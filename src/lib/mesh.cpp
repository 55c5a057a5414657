/*
 * Triangle-mesh collision: triangle lists, the world mesh and the queries
 * against them.
 *
 * A colmesh is a growable array of meshtri, each with its vertices, its unit
 * normal (v1 - v0) x (v2 - v0) and flags classified from that normal. The
 * world (g_WorldMesh) collects the stage's triangles while the stage loads;
 * meshWorldFinalize (mesh_world.cpp) then indexes them in a grid of 256-unit
 * cells over x and z, at most 128 along each axis.
 *
 * Queries:
 *   - ray casts test every triangle in index order and keep the nearest
 *     hit; a later triangle replaces the best only when strictly nearer, so
 *     ties go to the lower index. A hit counts only where its point lies
 *     near the triangle (meshHitNearTri): a segment lying in a far
 *     triangle's plane touches nothing. The world cast gives exactly that answer
 *     through its own ray grid: it tests only the triangles listed in the
 *     cells the segment crosses, with the same arithmetic, and breaks ties
 *     by index (World ray index);
 *   - the floor query visits the 3 x 3 grid cells around the position and
 *     keeps the highest upward-facing triangle at or below it.
 * Nothing is found in a world that is not finalised.
 *
 * Index:
 *   [SECTION] Vector helpers
 *   [SECTION] Triangle lists
 *   [SECTION] World
 *   [SECTION] Ray casts
 *   [SECTION] World ray index
 *   [SECTION] Floor
 */
#include "lib/mesh.h"

#include <math.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mesh_internal.h"
#include "system.h"

meshgrid g_WorldMesh;

// [SECTION] Vector helpers

f32 vec3Dot(const coord *a, const coord *b)
{
	return a->x * b->x + a->y * b->y + a->z * b->z;
}

void vec3Sub(const coord *a, const coord *b, coord *out)
{
	out->x = a->x - b->x;
	out->y = a->y - b->y;
	out->z = a->z - b->z;
}

void vec3Cross(const coord *a, const coord *b, coord *out)
{
	coord r;
	r.x = a->y * b->z - a->z * b->y;
	r.y = a->z * b->x - a->x * b->z;
	r.z = a->x * b->y - a->y * b->x;
	*out = r;
}

void meshComputeNormal(const coord *v0, const coord *v1, const coord *v2, coord *out)
{
	coord e1, e2;
	vec3Sub(v1, v0, &e1);
	vec3Sub(v2, v0, &e2);
	vec3Cross(&e1, &e2, out);

	f32 len = sqrtf(vec3Dot(out, out));

	if (len > 1e-4f) {
		out->x /= len;
		out->y /= len;
		out->z /= len;
	}
}

u16 classifyTriFlags(const coord *normal)
{
	if (normal->y > 0.7f) {
		return MESH_TRIFLAG_FLOOR;
	}

	if (normal->y < -0.7f) {
		return MESH_TRIFLAG_CEILING;
	}

	return MESH_TRIFLAG_WALL;
}

void meshTransformPoint(const Mtxf *mtx, const coord *src, coord *dst)
{
	const f32 x = src->x, y = src->y, z = src->z;

	dst->x = mtx->m[0][0] * x + mtx->m[1][0] * y + mtx->m[2][0] * z + mtx->m[3][0];
	dst->y = mtx->m[0][1] * x + mtx->m[1][1] * y + mtx->m[2][1] * z + mtx->m[3][1];
	dst->z = mtx->m[0][2] * x + mtx->m[1][2] * y + mtx->m[2][2] * z + mtx->m[3][2];
}

// [SECTION] Triangle lists

void meshInit(colmesh *mesh)
{
	if (mesh) {
		memset(mesh, 0, sizeof(*mesh));
	}
}

void meshFree(colmesh *mesh)
{
	if (!mesh) {
		return;
	}

	sysMemFree(mesh->tris);
	mesh->tris = NULL;
	mesh->numtris = 0;
	mesh->capacity = 0;
}

/*
 * The capacity to grow an array of `have` slots holding `used` to, so that
 * `needed` more fit: double, or exactly enough if that is more, at least
 * `minimum`; 0 when no such array can be addressed (more than 2^31 - 1
 * slots or 4 GiB).
 */
static s64 meshNewCapacity(s32 used, s32 have, s64 needed, s32 minimum, size_t slotsize)
{
	s64 want = (s64)used + needed;
	s64 cap = (s64)have * 2;

	if (cap < want) {
		cap = want;
	}

	if (cap < minimum) {
		cap = minimum;
	}

	const s64 maxslots = (s64)(0xffffffffu / slotsize) < 0x7fffffff ? (s64)(0xffffffffu / slotsize) : 0x7fffffff;

	if (cap > maxslots) {
		cap = want;
	}

	return cap > maxslots ? 0 : cap;
}

/* The count asked for, as the warnings print it. */
static s32 meshAskedCount(s32 used, s64 needed)
{
	s64 want = (s64)used + needed;
	return want > 0x7fffffff ? 0x7fffffff : (s32)want;
}

s32 meshGrow(colmesh *mesh, s32 needed)
{
	if (!mesh || needed < 0) {
		return 0;
	}

	if ((s64)mesh->numtris + needed <= mesh->capacity) {
		return 1;
	}

	s64 cap = meshNewCapacity(mesh->numtris, mesh->capacity, needed, 64, sizeof(meshtri));
	meshtri *tris = cap ? (meshtri *)sysMemRealloc(mesh->tris, (u32)(cap * (s64)sizeof(meshtri))) : NULL;

	if (!tris) {
		sysLogPrintf(LOG_WARNING, "MESHCOL: meshGrow realloc failed (%d tris)",
				cap ? (s32)cap : meshAskedCount(mesh->numtris, needed));
		return 0;
	}

	mesh->tris = tris;
	mesh->capacity = (s32)cap;
	return 1;
}

static void meshWidenBox(colmesh *mesh, const coord *v)
{
	for (s32 i = 0; i < 3; i++) {
		if (v->f[i] < mesh->bboxmin.f[i]) {
			mesh->bboxmin.f[i] = v->f[i];
		}

		if (v->f[i] > mesh->bboxmax.f[i]) {
			mesh->bboxmax.f[i] = v->f[i];
		}
	}
}

s32 addTriToMesh(colmesh *mesh, f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, f32 x2, f32 y2, f32 z2, u16 flags)
{
	if (!meshGrow(mesh, 1)) {
		return 0;
	}

	meshtri *tri = &mesh->tris[mesh->numtris];
	tri->v0.x = x0;
	tri->v0.y = y0;
	tri->v0.z = z0;
	tri->v1.x = x1;
	tri->v1.y = y1;
	tri->v1.z = z1;
	tri->v2.x = x2;
	tri->v2.y = y2;
	tri->v2.z = z2;
	meshComputeNormal(&tri->v0, &tri->v1, &tri->v2, &tri->normal);
	tri->flags = flags;
	tri->roomnum = 0;

	if (mesh->numtris == 0) {
		mesh->bboxmin = tri->v0;
		mesh->bboxmax = tri->v0;
	}

	meshWidenBox(mesh, &tri->v0);
	meshWidenBox(mesh, &tri->v1);
	meshWidenBox(mesh, &tri->v2);
	mesh->numtris++;
	return 1;
}

s32 meshAddTriangle(colmesh *mesh, const coord *v0, const coord *v1, const coord *v2)
{
	if (!mesh || !v0 || !v1 || !v2) {
		return 0;
	}

	coord e1, e2, cross;
	vec3Sub(v1, v0, &e1);
	vec3Sub(v2, v0, &e2);
	vec3Cross(&e1, &e2, &cross);

	if (cross.x == 0.0f && cross.y == 0.0f && cross.z == 0.0f) {
		return 0;
	}

	coord normal;
	meshComputeNormal(v0, v1, v2, &normal);

	return addTriToMesh(mesh, v0->x, v0->y, v0->z, v1->x, v1->y, v1->z, v2->x, v2->y, v2->z,
			classifyTriFlags(&normal));
}

// [SECTION] World

void meshWorldInit(void)
{
	memset(&g_WorldMesh, 0, sizeof(g_WorldMesh));
	meshRayIndexFree();
	meshWorldResetDataWarnings();
}

void meshWorldShutdown(void)
{
	if (g_WorldMesh.cells) {
		s32 numcells = g_WorldMesh.cellsx * g_WorldMesh.cellsz;

		for (s32 i = 0; i < numcells; i++) {
			sysMemFree(g_WorldMesh.cells[i].triindices);
		}
	}

	sysMemFree(g_WorldMesh.cells);
	sysMemFree(g_WorldMesh.tris);
	memset(&g_WorldMesh, 0, sizeof(g_WorldMesh));
	meshRayIndexFree();
}

void meshWorldAddMesh(const colmesh *mesh, const Mtxf *transform)
{
	if (!mesh || !mesh->tris || mesh->numtris <= 0) {
		return;
	}

	meshgrid *w = &g_WorldMesh;

	if ((s64)w->numtris + mesh->numtris > w->tricapacity) {
		s64 cap = meshNewCapacity(w->numtris, w->tricapacity, mesh->numtris, 1024, sizeof(meshtri));
		meshtri *tris = cap ? (meshtri *)sysMemRealloc(w->tris, (u32)(cap * (s64)sizeof(meshtri))) : NULL;

		if (!tris) {
			sysLogPrintf(LOG_WARNING, "MESHCOL: world mesh realloc failed (%d tris)",
					cap ? (s32)cap : meshAskedCount(w->numtris, mesh->numtris));
			return;
		}

		w->tris = tris;
		w->tricapacity = (s32)cap;
	}

	for (s32 i = 0; i < mesh->numtris; i++) {
		meshtri *dst = &w->tris[w->numtris++];
		*dst = mesh->tris[i];

		if (transform) {
			meshTransformPoint(transform, &dst->v0, &dst->v0);
			meshTransformPoint(transform, &dst->v1, &dst->v1);
			meshTransformPoint(transform, &dst->v2, &dst->v2);
			meshComputeNormal(&dst->v0, &dst->v1, &dst->v2, &dst->normal);
			dst->flags = classifyTriFlags(&dst->normal);
		}
	}
}

// [SECTION] Ray casts

/*
 * The triangle's box widened by the hit margin: 1 unit, 1 % of the
 * triangle's size and 1e-4 of its farthest coordinate, which covers the
 * test's tolerance of 0.001 on each barycentric coordinate and the rounding
 * of the hit point. 0 when a coordinate is not finite (no box).
 */
static s32 meshTriHitBox(const meshtri *t, f32 lo[3], f32 hi[3])
{
	const coord *vs[3] = {&t->v0, &t->v1, &t->v2};
	f32 size = 0, far = 0;

	for (s32 a = 0; a < 3; a++) {
		lo[a] = hi[a] = vs[0]->f[a];

		for (s32 v = 0; v < 3; v++) {
			const f32 f = vs[v]->f[a];

			if (!isfinite(f)) {
				return 0;
			}

			lo[a] = fminf(lo[a], f);
			hi[a] = fmaxf(hi[a], f);
			far = fmaxf(far, fabsf(f));
		}

		size += hi[a] - lo[a];
	}

	const f32 margin = 1.0f + 0.01f * size + 1e-4f * far;

	for (s32 a = 0; a < 3; a++) {
		lo[a] -= margin;
		hi[a] += margin;
	}

	return 1;
}

/*
 * Whether the hit point from + d * t lies in the triangle's widened box.
 * When the segment lies almost in the triangle's plane, the determinant and
 * the numerators are rounding noise and their quotients can pass the test
 * anywhere along the segment, far from the triangle; such a point is no
 * contact with it. A triangle without a box keeps every hit.
 */
static s32 meshHitNearTri(const meshtri *tri, const coord *from, const coord *d, f32 t)
{
	f32 lo[3], hi[3];

	if (!meshTriHitBox(tri, lo, hi)) {
		return 1;
	}

	for (s32 a = 0; a < 3; a++) {
		const f32 at = from->f[a] + d->f[a] * t;

		if (!(at >= lo[a] && at <= hi[a])) {
			return 0;
		}
	}

	return 1;
}

s32 meshRayVsTriangle(const coord *from, const coord *to, const meshtri *tri, f32 *out_frac, coord *out_normal)
{
	coord d, e1, e2, p, s, q;

	vec3Sub(to, from, &d);
	vec3Sub(&tri->v1, &tri->v0, &e1);
	vec3Sub(&tri->v2, &tri->v0, &e2);
	vec3Cross(&d, &e2, &p);

	f32 det = vec3Dot(&e1, &p);

	if (fabsf(det) < 1e-4f) {
		return 0;
	}

	vec3Sub(from, &tri->v0, &s);

	f32 u = vec3Dot(&s, &p) / det;

	if (u < -0.001f || u > 1.001f) {
		return 0;
	}

	vec3Cross(&s, &e1, &q);

	f32 v = vec3Dot(&d, &q) / det;

	if (v < -0.001f || u + v > 1.001f) {
		return 0;
	}

	f32 t = vec3Dot(&e2, &q) / det;

	if (t < 0.0f || t > 1.0f || !meshHitNearTri(tri, from, &d, t)) {
		return 0;
	}

	if (out_frac) {
		*out_frac = t;
	}

	if (out_normal) {
		*out_normal = tri->normal;
	}

	return 1;
}

s32 meshRayCastMesh(const coord *from, const coord *to, const colmesh *mesh, const Mtxf *transform,
		f32 *io_best_frac, coord *out_normal)
{
	if (!from || !to || !mesh || !io_best_frac || !mesh->tris || mesh->numtris <= 0) {
		return 0;
	}

	s32 hit = 0;

	for (s32 i = 0; i < mesh->numtris; i++) {
		const meshtri *tri = &mesh->tris[i];
		meshtri placed;
		f32 frac;
		coord normal;

		if (transform) {
			meshTransformPoint(transform, &tri->v0, &placed.v0);
			meshTransformPoint(transform, &tri->v1, &placed.v1);
			meshTransformPoint(transform, &tri->v2, &placed.v2);
			meshComputeNormal(&placed.v0, &placed.v1, &placed.v2, &placed.normal);
			tri = &placed;
		}

		if (meshRayVsTriangle(from, to, tri, &frac, &normal) && frac < *io_best_frac) {
			*io_best_frac = frac;
			hit = 1;

			if (out_normal) {
				*out_normal = normal;
			}
		}
	}

	return hit;
}

f32 meshRayCastWorld(const coord *from, const coord *to, const RoomNum *rooms, coord *out_normal)
{
	if (!from || !to || !g_WorldMesh.ready || g_WorldMesh.numtris <= 0) {
		return 1.0f;
	}

	f32 best = 1.0f;

	if (meshRayIndexIsCurrent()) {
		const s32 hit = meshRayIndexCast(from, to, &best);

		if (hit >= 0 && out_normal) {
			*out_normal = g_WorldMesh.tris[hit].normal;
		}

		return best;
	}

	colmesh all;
	meshInit(&all);
	all.tris = g_WorldMesh.tris;
	all.numtris = g_WorldMesh.numtris;
	meshRayCastMesh(from, to, &all, NULL, &best, out_normal);
	return best;
}

// [SECTION] World ray index

/*
 * The world's triangles again as nine float columns: v0 and the edges
 * e1 = v1 - v0 and e2 = v2 - v0, computed once by the same subtraction
 * meshRayVsTriangle does. Every cast below runs meshRayVsTriangle's
 * arithmetic on these columns: the same correctly rounded IEEE operations
 * in the same order, so a triangle's fraction is bit for bit the plain
 * loop's.
 *
 * Ray grid: cells over x and z (256 units, wider when the world is larger
 * than 128 cells), each listing in ascending order the triangles whose
 * widened hit box (meshTriHitBox) meets the cell, and keeping the vertical
 * extent of those boxes. A hit counts only when its point lies in that box
 * (meshHitNearTri), so it lies in a cell the triangle is listed in; a cast
 * visits, column by column, every cell the segment passes through (a unit
 * wider, for the rounding of the clipping) whose vertical extent it meets,
 * and so tests every triangle that can count a hit. Triangles with a
 * coordinate that is not finite or beyond 1e6, or that would span more
 * than 64 cells, are tested by every cast. A triangle listed in several cells may be tested more than
 * once; the cast keeps the smallest fraction and, among equal fractions,
 * the lowest index, which is the plain loop's nearest hit and tie-break.
 *
 * Without the grid (no memory, or turned off) the cast runs over all the
 * columns four triangles at a time, lanes taken in index order with the
 * same strict comparison.
 */
enum { RI_V0X, RI_V0Y, RI_V0Z, RI_E1X, RI_E1Y, RI_E1Z, RI_E2X, RI_E2Y, RI_E2Z, RI_COLUMNS };

static f32 *s_RayIndex;
static s32 s_RayIndexCount;
static const meshtri *s_RayIndexTris;

/* Cells a triangle may span before every cast tests it instead. */
#define RAYGRID_MAX_SPAN 64
/* Beyond this a coordinate is no stage's: such triangles are not gridded. */
#define RAYGRID_MAX_COORD 1e6f

typedef struct raygrid {
	f32 originx, originz; /* lowest x and z of the widened boxes */
	f32 cellsize;
	s32 cellsx, cellsz;
	s32 *first; /* cell c lists list[first[c]] .. list[first[c + 1] - 1] */
	s32 *list;
	f32 *ylo, *yhi; /* per cell: vertical extent of its widened boxes */
	s32 *always; /* triangles every cast tests, ascending */
	s32 numalways;
} raygrid;

static raygrid s_RayGrid;
static s32 s_RayGridEnabled = 1;

static void meshRayGridFree(void)
{
	sysMemFree(s_RayGrid.first);
	sysMemFree(s_RayGrid.list);
	sysMemFree(s_RayGrid.ylo);
	sysMemFree(s_RayGrid.yhi);
	sysMemFree(s_RayGrid.always);
	memset(&s_RayGrid, 0, sizeof(s_RayGrid));
}

void meshRayIndexFree(void)
{
	sysMemFree(s_RayIndex);
	s_RayIndex = NULL;
	s_RayIndexCount = 0;
	s_RayIndexTris = NULL;
	meshRayGridFree();
}

void meshRayIndexUseGrid(s32 enabled)
{
	s_RayGridEnabled = enabled;
}

/* The triangle's widened hit box; 0 when it is not to be gridded (no box,
 * or a coordinate beyond RAYGRID_MAX_COORD). */
static s32 meshRayGridBox(const meshtri *t, f32 lo[3], f32 hi[3])
{
	const coord *vs[3] = {&t->v0, &t->v1, &t->v2};

	for (s32 v = 0; v < 3; v++) {
		for (s32 a = 0; a < 3; a++) {
			if (!(fabsf(vs[v]->f[a]) <= RAYGRID_MAX_COORD)) {
				return 0;
			}
		}
	}

	return meshTriHitBox(t, lo, hi);
}

/* The cell range [*c0, *c1] of [lo, hi] along one grid axis. */
static void meshRayGridSpan(f32 lo, f32 hi, f32 origin, s32 cells, s32 *c0, s32 *c1)
{
	const f32 inv = 1.0f / s_RayGrid.cellsize;
	*c0 = meshTruncClamped((lo - origin) * inv, 0, cells - 1);
	*c1 = meshTruncClamped((hi - origin) * inv, 0, cells - 1);
}

/* Builds the grid over the world's triangles; 0 when out of memory. */
static s32 meshRayGridBuild(void)
{
	const s32 n = g_WorldMesh.numtris;
	raygrid *g = &s_RayGrid;
	f32 wlo[3] = {0, 0, 0}, whi[3] = {0, 0, 0};
	s32 gridded = 0;

	for (s32 i = 0; i < n; i++) {
		f32 lo[3], hi[3];

		if (!meshRayGridBox(&g_WorldMesh.tris[i], lo, hi)) {
			continue;
		}

		for (s32 a = 0; a < 3; a++) {
			wlo[a] = gridded ? fminf(wlo[a], lo[a]) : lo[a];
			whi[a] = gridded ? fmaxf(whi[a], hi[a]) : hi[a];
		}

		gridded++;
	}

	const f32 extent = fmaxf(whi[0] - wlo[0], whi[2] - wlo[2]);
	g->cellsize = fmaxf(MESH_CELL_SIZE, extent / MESH_MAX_CELLS);
	g->originx = wlo[0];
	g->originz = wlo[2];
	g->cellsx = meshTruncClamped((whi[0] - wlo[0]) / g->cellsize, 0, MESH_MAX_CELLS - 1) + 1;
	g->cellsz = meshTruncClamped((whi[2] - wlo[2]) / g->cellsize, 0, MESH_MAX_CELLS - 1) + 1;

	const s32 numcells = g->cellsx * g->cellsz;
	g->first = (s32 *)sysMemZeroAlloc((u32)(numcells + 1) * sizeof(s32));
	g->ylo = (f32 *)sysMemAlloc((u32)numcells * sizeof(f32));
	g->yhi = (f32 *)sysMemAlloc((u32)numcells * sizeof(f32));
	g->always = (s32 *)sysMemAlloc((u32)(n + 1) * sizeof(s32));

	if (!g->first || !g->ylo || !g->yhi || !g->always) {
		return 0;
	}

	for (s32 c = 0; c < numcells; c++) {
		g->ylo[c] = INFINITY;
		g->yhi[c] = -INFINITY;
	}

	// Two passes: count each cell's entries, then fill them in index order.
	u64 total = 0;

	for (s32 pass = 0; pass < 2; pass++) {
		for (s32 i = 0; i < n; i++) {
			f32 lo[3], hi[3];
			s32 x0 = 0, x1 = -1, z0 = 0, z1 = -1;

			if (meshRayGridBox(&g_WorldMesh.tris[i], lo, hi)) {
				meshRayGridSpan(lo[0], hi[0], g->originx, g->cellsx, &x0, &x1);
				meshRayGridSpan(lo[2], hi[2], g->originz, g->cellsz, &z0, &z1);
			}

			if (x1 < x0 || (s64)(x1 - x0 + 1) * (z1 - z0 + 1) > RAYGRID_MAX_SPAN) {
				if (pass == 0) {
					g->always[g->numalways++] = i;
				}

				continue;
			}

			for (s32 z = z0; z <= z1; z++) {
				for (s32 x = x0; x <= x1; x++) {
					const s32 c = x + z * g->cellsx;

					if (pass == 0) {
						g->first[c + 1]++;
						total++;
						g->ylo[c] = fminf(g->ylo[c], lo[1]);
						g->yhi[c] = fmaxf(g->yhi[c], hi[1]);
					} else {
						g->list[g->first[c + 1]++] = i;
					}
				}
			}
		}

		if (pass == 0) {
			if (total * sizeof(s32) > 0x7fffffffu) {
				return 0;
			}

			g->list = (s32 *)sysMemAlloc((u32)(total + 1) * sizeof(s32));

			if (!g->list) {
				return 0;
			}

			// first[c + 1] becomes where cell c's entries start; the second
			// pass advances it to where they end, which is cell c + 1's start.
			for (s32 c = 1; c <= numcells; c++) {
				g->first[c] += g->first[c - 1];
			}

			memmove(g->first + 1, g->first, (size_t)numcells * sizeof(s32));
			g->first[0] = 0;
		}
	}

	return 1;
}

void meshRayIndexBuild(void)
{
	meshRayIndexFree();

	const s32 n = g_WorldMesh.numtris;

	if (n <= 0 || (u64)n * RI_COLUMNS * sizeof(f32) > 0xffffffffu) {
		return;
	}

	s_RayIndex = (f32 *)sysMemAlloc((u32)((u64)n * RI_COLUMNS * sizeof(f32)));

	if (!s_RayIndex) {
		// The plain loop gives the same answers, only slower.
		sysLogPrintf(LOG_WARNING, "MESHCOL: no memory for the world ray columns (%d tris)", n);
		return;
	}

	for (s32 i = 0; i < n; i++) {
		const meshtri *t = &g_WorldMesh.tris[i];
		coord e1, e2;
		vec3Sub(&t->v1, &t->v0, &e1);
		vec3Sub(&t->v2, &t->v0, &e2);
		s_RayIndex[RI_V0X * n + i] = t->v0.x;
		s_RayIndex[RI_V0Y * n + i] = t->v0.y;
		s_RayIndex[RI_V0Z * n + i] = t->v0.z;
		s_RayIndex[RI_E1X * n + i] = e1.x;
		s_RayIndex[RI_E1Y * n + i] = e1.y;
		s_RayIndex[RI_E1Z * n + i] = e1.z;
		s_RayIndex[RI_E2X * n + i] = e2.x;
		s_RayIndex[RI_E2Y * n + i] = e2.y;
		s_RayIndex[RI_E2Z * n + i] = e2.z;
	}

	s_RayIndexCount = n;
	s_RayIndexTris = g_WorldMesh.tris;

	if (!meshRayGridBuild()) {
		sysLogPrintf(LOG_WARNING, "MESHCOL: no memory for the world ray grid (%d tris), casts test every triangle", n);
		meshRayGridFree();
	}
}

s32 meshRayIndexIsCurrent(void)
{
	return s_RayIndex && s_RayIndexCount == g_WorldMesh.numtris && s_RayIndexTris == g_WorldMesh.tris;
}

/* meshRayVsTriangle on indexed triangle i (d = to - from); 1 with *t. */
static s32 meshRayIndexTest(const coord *from, const coord *d, s32 i, f32 *out_t)
{
	const s32 n = s_RayIndexCount;
	const f32 *c = s_RayIndex;
	coord e1, e2, p, s, q;

	e1.x = c[RI_E1X * n + i];
	e1.y = c[RI_E1Y * n + i];
	e1.z = c[RI_E1Z * n + i];
	e2.x = c[RI_E2X * n + i];
	e2.y = c[RI_E2Y * n + i];
	e2.z = c[RI_E2Z * n + i];
	vec3Cross(d, &e2, &p);

	const f32 det = vec3Dot(&e1, &p);

	if (fabsf(det) < 1e-4f) {
		return 0;
	}

	s.x = from->x - c[RI_V0X * n + i];
	s.y = from->y - c[RI_V0Y * n + i];
	s.z = from->z - c[RI_V0Z * n + i];

	const f32 u = vec3Dot(&s, &p) / det;

	if (u < -0.001f || u > 1.001f) {
		return 0;
	}

	vec3Cross(&s, &e1, &q);

	const f32 v = vec3Dot(d, &q) / det;

	if (v < -0.001f || u + v > 1.001f) {
		return 0;
	}

	const f32 t = vec3Dot(&e2, &q) / det;

	if (t < 0.0f || t > 1.0f || !meshHitNearTri(&s_RayIndexTris[i], from, d, t)) {
		return 0;
	}

	*out_t = t;
	return 1;
}

/* The cast over every column, four triangles at a time. */
static s32 meshRayIndexCastAll(const coord *from, const coord *to, f32 *io_best_frac)
{
	const s32 n = s_RayIndexCount;
	const f32 *c = s_RayIndex;
	coord d;
	s32 best = -1;
	s32 i = 0;

	vec3Sub(to, from, &d);

#if defined(__SSE2__)
	const __m128 dx = _mm_set1_ps(d.x), dy = _mm_set1_ps(d.y), dz = _mm_set1_ps(d.z);
	const __m128 fx = _mm_set1_ps(from->x), fy = _mm_set1_ps(from->y), fz = _mm_set1_ps(from->z);
	const __m128 absmask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
	const __m128 mindet = _mm_set1_ps(1e-4f);
	const __m128 lo = _mm_set1_ps(-0.001f), hi = _mm_set1_ps(1.001f);
	const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);

	// Each test keeps a lane unless the scalar form would reject it; "not
	// less than" and "not greater than" keep NaN lanes as the scalar
	// comparisons do.
	for (; i + 4 <= n; i += 4) {
		const __m128 e1x = _mm_loadu_ps(c + RI_E1X * n + i);
		const __m128 e1y = _mm_loadu_ps(c + RI_E1Y * n + i);
		const __m128 e1z = _mm_loadu_ps(c + RI_E1Z * n + i);
		const __m128 e2x = _mm_loadu_ps(c + RI_E2X * n + i);
		const __m128 e2y = _mm_loadu_ps(c + RI_E2Y * n + i);
		const __m128 e2z = _mm_loadu_ps(c + RI_E2Z * n + i);

		const __m128 px = _mm_sub_ps(_mm_mul_ps(dy, e2z), _mm_mul_ps(dz, e2y));
		const __m128 py = _mm_sub_ps(_mm_mul_ps(dz, e2x), _mm_mul_ps(dx, e2z));
		const __m128 pz = _mm_sub_ps(_mm_mul_ps(dx, e2y), _mm_mul_ps(dy, e2x));
		const __m128 det = _mm_add_ps(_mm_add_ps(_mm_mul_ps(e1x, px), _mm_mul_ps(e1y, py)), _mm_mul_ps(e1z, pz));
		__m128 keep = _mm_cmpnlt_ps(_mm_and_ps(det, absmask), mindet);

		if (!_mm_movemask_ps(keep)) {
			continue;
		}

		const __m128 sx = _mm_sub_ps(fx, _mm_loadu_ps(c + RI_V0X * n + i));
		const __m128 sy = _mm_sub_ps(fy, _mm_loadu_ps(c + RI_V0Y * n + i));
		const __m128 sz = _mm_sub_ps(fz, _mm_loadu_ps(c + RI_V0Z * n + i));
		const __m128 u = _mm_div_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(sx, px), _mm_mul_ps(sy, py)), _mm_mul_ps(sz, pz)),
				det);
		keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpnlt_ps(u, lo), _mm_cmpngt_ps(u, hi)));

		if (!_mm_movemask_ps(keep)) {
			continue;
		}

		const __m128 qx = _mm_sub_ps(_mm_mul_ps(sy, e1z), _mm_mul_ps(sz, e1y));
		const __m128 qy = _mm_sub_ps(_mm_mul_ps(sz, e1x), _mm_mul_ps(sx, e1z));
		const __m128 qz = _mm_sub_ps(_mm_mul_ps(sx, e1y), _mm_mul_ps(sy, e1x));
		const __m128 v = _mm_div_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, qx), _mm_mul_ps(dy, qy)), _mm_mul_ps(dz, qz)),
				det);
		keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpnlt_ps(v, lo), _mm_cmpngt_ps(_mm_add_ps(u, v), hi)));

		if (!_mm_movemask_ps(keep)) {
			continue;
		}

		const __m128 t = _mm_div_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(e2x, qx), _mm_mul_ps(e2y, qy)), _mm_mul_ps(e2z, qz)),
				det);
		keep = _mm_and_ps(keep, _mm_and_ps(_mm_cmpnlt_ps(t, zero), _mm_cmpngt_ps(t, one)));

		const s32 lanes = _mm_movemask_ps(keep);

		if (!lanes) {
			continue;
		}

		f32 ts[4];
		_mm_storeu_ps(ts, t);

		for (s32 k = 0; k < 4; k++) {
			if (((lanes >> k) & 1) && meshHitNearTri(&s_RayIndexTris[i + k], from, &d, ts[k])
					&& ts[k] < *io_best_frac) {
				*io_best_frac = ts[k];
				best = i + k;
			}
		}
	}
#endif

	for (; i < n; i++) {
		f32 t;

		if (meshRayIndexTest(from, &d, i, &t) && t < *io_best_frac) {
			*io_best_frac = t;
			best = i;
		}
	}

	return best;
}

/* Keeps triangle i's hit at t when it is nearer than the best, or as near
 * and lower in index than a triangle already kept. */
static inline void meshRayKeep(s32 i, f32 t, f32 *best, s32 *bestindex)
{
	if (t < *best || (t == *best && *bestindex >= 0 && i < *bestindex)) {
		*best = t;
		*bestindex = i;
	}
}

static void meshRayGridTest(const coord *from, const coord *d, const s32 *list, s32 count, f32 *best,
		s32 *bestindex)
{
	for (s32 k = 0; k < count; k++) {
		f32 t;

		if (meshRayIndexTest(from, d, list[k], &t)) {
			meshRayKeep(list[k], t, best, bestindex);
		}
	}
}

s32 meshRayIndexCast(const coord *from, const coord *to, f32 *io_best_frac)
{
	const raygrid *g = &s_RayGrid;
	coord d;

	vec3Sub(to, from, &d);

	if (!s_RayGridEnabled || !g->first || !isfinite(d.x) || !isfinite(d.y) || !isfinite(d.z)
			|| !(fabsf(from->x) <= RAYGRID_MAX_COORD) || !(fabsf(from->y) <= RAYGRID_MAX_COORD)
			|| !(fabsf(from->z) <= RAYGRID_MAX_COORD) || !(fabsf(to->x) <= RAYGRID_MAX_COORD)
			|| !(fabsf(to->y) <= RAYGRID_MAX_COORD) || !(fabsf(to->z) <= RAYGRID_MAX_COORD)) {
		return meshRayIndexCastAll(from, to, io_best_frac);
	}

	f32 best = *io_best_frac;
	s32 bestindex = -1;

	meshRayGridTest(from, &d, g->always, g->numalways, &best, &bestindex);

	// The segment's pieces column by column, each widened by a unit for the
	// rounding of the clipping here.
	const f32 pad = 1.0f;
	s32 cx0, cx1;
	meshRayGridSpan(fminf(from->x, to->x) - pad, fmaxf(from->x, to->x) + pad, g->originx, g->cellsx, &cx0, &cx1);

	for (s32 cx = cx0; cx <= cx1; cx++) {
		f32 ta = 0.0f, tb = 1.0f;

		if (d.x != 0.0f) {
			const f32 xa = g->originx + cx * g->cellsize - pad;
			const f32 xb = g->originx + (cx + 1) * g->cellsize + pad;
			f32 t0 = (xa - from->x) / d.x, t1 = (xb - from->x) / d.x;

			if (t0 > t1) {
				const f32 swap = t0;
				t0 = t1;
				t1 = swap;
			}

			ta = fmaxf(ta, t0);
			tb = fminf(tb, t1);

			if (ta > tb) {
				continue;
			}
		}

		const f32 za = from->z + d.z * ta, zb = from->z + d.z * tb;
		const f32 ya = from->y + d.y * ta, yb = from->y + d.y * tb;
		const f32 ylo = fminf(ya, yb) - pad, yhi = fmaxf(ya, yb) + pad;
		s32 cz0, cz1;
		meshRayGridSpan(fminf(za, zb) - pad, fmaxf(za, zb) + pad, g->originz, g->cellsz, &cz0, &cz1);

		for (s32 cz = cz0; cz <= cz1; cz++) {
			const s32 c = cx + cz * g->cellsx;

			if (g->yhi[c] < ylo || g->ylo[c] > yhi) {
				continue;
			}

			meshRayGridTest(from, &d, g->list + g->first[c], g->first[c + 1] - g->first[c], &best, &bestindex);
		}
	}

	*io_best_frac = best;
	return bestindex;
}

// [SECTION] Floor

/* Height of tri's plane under (x, z) when that point lies in the triangle's
 * outline widened by a slack for the probe's radius; 0 otherwise. */
static s32 meshFloorHeightInTri(const meshtri *tri, const coord *pos, f32 radius, f32 *out_h)
{
	if (tri->normal.y < 0.5f) {
		return 0;
	}

	const f32 e1x = tri->v1.x - tri->v0.x, e1z = tri->v1.z - tri->v0.z;
	const f32 e2x = tri->v2.x - tri->v0.x, e2z = tri->v2.z - tri->v0.z;
	const f32 px = pos->x - tri->v0.x, pz = pos->z - tri->v0.z;

	const f32 d00 = e1x * e1x + e1z * e1z;
	const f32 d01 = e1x * e2x + e1z * e2z;
	const f32 d11 = e2x * e2x + e2z * e2z;
	const f32 det = d00 * d11 - d01 * d01;

	if (fabsf(det) < 0.001f) {
		return 0;
	}

	const f32 e1p = e1x * px + e1z * pz;
	const f32 e2p = e2x * px + e2z * pz;
	const f32 v = (e2p * d00 - d01 * e1p) / det;
	const f32 u = (d11 * e1p - d01 * e2p) / det;

	const f32 len = sqrtf((d00 + d11) / 2.0f);
	f32 slack;

	if (len > 0.1f) {
		slack = radius / len;

		if (slack < 0.05f) {
			slack = 0.05f;
		}
	} else {
		slack = 0.1f;
	}

	if (u < -slack || v < -slack || u + v > 1.0f + slack || fabsf(tri->normal.y) < 0.001f) {
		return 0;
	}

	*out_h = tri->v0.y - (px * tri->normal.x + pz * tri->normal.z) / tri->normal.y;
	return 1;
}

s32 meshFindFloorAt(const coord *pos, f32 radius, f32 *out_y, f32 *out_normalY)
{
	const meshgrid *w = &g_WorldMesh;
	s32 found = 0;
	f32 besty = MESH_NOFLOOR;
	f32 bestny = 1.0f;

	if (pos && w->ready && w->numtris > 0 && w->cells) {
		// Cells beyond one step outside the grid have no existing neighbour.
		const s32 col = meshTruncClamped((pos->x - w->originx) / MESH_CELL_SIZE, -2, w->cellsx + 1);
		const s32 row = meshTruncClamped((pos->z - w->originz) / MESH_CELL_SIZE, -2, w->cellsz + 1);

		for (s32 z = row - 1; z <= row + 1; z++) {
			for (s32 x = col - 1; x <= col + 1; x++) {
				if (x < 0 || z < 0 || x >= w->cellsx || z >= w->cellsz) {
					continue;
				}

				const meshgridcell *cell = &w->cells[x + z * w->cellsx];

				for (s32 i = 0; i < cell->count; i++) {
					const meshtri *tri = &w->tris[cell->triindices[i]];
					f32 h;

					if (meshFloorHeightInTri(tri, pos, radius, &h) && h <= pos->y && (!found || h > besty)) {
						found = 1;
						besty = h;
						bestny = tri->normal.y;
					}
				}
			}
		}
	}

	if (out_y) {
		*out_y = found ? besty : MESH_NOFLOOR;
	}

	if (out_normalY) {
		*out_normalY = bestny;
	}

	return found;
}

f32 meshFindFloor(const coord *pos, f32 radius, f32 *out_normalY)
{
	f32 y;
	meshFindFloorAt(pos, radius, &y, out_normalY);
	return y;
}
