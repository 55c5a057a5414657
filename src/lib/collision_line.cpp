/*
 * Line tests and line of sight.
 *
 * A segment from A to B is tested against geometry records in one of two
 * forms. The 3D form (checkvertical set) cuts tiles into a fan of triangles
 * and intersects the segment with them. The wall form treats every polygon
 * as a vertical wall standing on its outline: the segment is hit where it
 * crosses an edge in x/z, or at A when A lies inside an outline wound the
 * positive way; an optional height band (offsets ymax, ymin added to the
 * line's height at the crossing) limits which records count. Blocks and
 * cylinders are always tested in the wall form.
 *
 * A test stops at the first record hit; an exam finds the hit nearest to A
 * (squared 3D distance, shared by every list of one query: of equal
 * distances the first found stays) and records it in the collision result.
 *
 * The line-of-sight queries first trace through the portals which rooms the
 * line passes and test only those rooms and the props standing in them.
 *
 * Index:
 *   [SECTION] Wall form
 *   [SECTION] 3D form
 *   [SECTION] List walkers
 *   [SECTION] Room and prop drivers
 *   [SECTION] Line of sight
 */
#include "lib/collision.h"

#include <math.h>

#include "collision_internal.h"
#include "game/bg.h"
#include "game/collisionutils.h"
#include "lib/gu.h"
#include "lib/portal.h"

// [SECTION] Wall form

template <typename V>
static s32 cdWallForm(const V &v, f32 bottom, f32 top, const coord *a, const coord *b, const coord *dir,
		coord *hit, coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin)
{
	// Together the two clauses ask whether the record's height range meets the band swept from A
	// to B: the first serves a falling line, the second a rising one. With A at 0, B at 100 and
	// offsets of 10 and -10, a record from 105 to 200 passes the second clause, since 200 >= -10
	// and 105 <= 110.
	if (band && !((bottom <= a->y + ymax && top >= b->y + ymin) || (top >= a->y + ymin && bottom <= b->y + ymax))) {
		return 0;
	}

	s32 n = v.count();
	// Passed to the edge test for each edge in turn and read after the loop. With no vertices the
	// loop does not run, so inside stays 1 and the answer is a hit at A.
	s32 inside = 1;
	// Fractions run from 0 at A to 1 at B. Starting at 1 with a strict comparison keeps out a
	// crossing exactly at B, and of two edges crossed at the same fraction the first stays.
	f32 best = 1.0f;
	s32 besti = -1;
	const f32 p0[2] = {a->x, a->z};
	const f32 p1[2] = {b->x, b->z};

	for (s32 i = 0; i < n; i++) {
		s32 j = i + 1 < n ? i + 1 : 0;
		f32 x1 = v.x(i), z1 = v.z(i);
		f32 x2 = v.x(j), z2 = v.z(j);

		if (!cd000254d8(a, b, x1, z1, x2, z2, &inside)) {
			continue;
		}

		const f32 p2[2] = {x1, z1};
		const f32 p3[2] = {x2, z2};
		f32 t = func0f1577f0(p0, p1, p2, p3);

		if (t < best) {
			if (band) {
				// The band is tested again at the height of this crossing, because the sweep above
				// covers the whole line. For a line rising from 0 to 200 with offsets of 0 and a
				// wall from 0 to 100, a crossing at 0.75 has height 150 and is passed over, while
				// one at 0.25 has height 50 and counts. Skipping before best is set leaves a
				// farther edge free to count.
				f32 y = a->y + (b->y - a->y) * t;

				if (top <= y + ymin || bottom >= y + ymax) {
					continue;
				}
			}

			best = t;
			besti = i;
		}
	}

	if (besti >= 0) {
		s32 j = besti + 1 < n ? besti + 1 : 0;
		coord h;
		// best is a fraction of the way from A to B, so dir has to be B minus A, not a unit
		// vector. The edge ends below take the height of this point, which makes the reported edge
		// level.
		cdCoordSet(&h, a->x + best * dir->x, a->y + best * dir->y, a->z + best * dir->z);

		if (hit) {
			*hit = h;
		}

		if (edge1) {
			cdCoordSet(edge1, v.x(besti), h.y, v.z(besti));
		}

		if (edge2) {
			cdCoordSet(edge2, v.x(j), h.y, v.z(j));
		}

		return 1;
	}

	// The hit and both edge ends become A, so the reported edge has no length. In an exam the
	// squared distance is then 0, which no later record can beat.
	if (inside) {
		// No edge crossed and A on the positive side of every edge.
		if (hit) {
			*hit = *a;
		}

		if (edge1) {
			*edge1 = *a;
		}

		if (edge2) {
			*edge2 = *a;
		}

		return 1;
	}

	return 0;
}

// The height range is read through the tile's stored locators, so the tile needs to have passed
// cdGeoSize, which checks that they point inside the record.
s32 cd0002ac70IntTile(const coord *a, const coord *b, const coord *dir, const geotilei *tile, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin)
{
	return cdWallForm(CdTileiVerts{tile}, TILEI_YMIN(tile), TILEI_YMAX(tile), a, b, dir, hit, edge1, edge2,
			band, ymax, ymin);
}

s32 cd0002b128FltTile(const coord *a, const coord *b, const coord *dir, const geotilef *tile, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin)
{
	return cdWallForm(CdTilefVerts{tile}, TILEF_YMIN(tile), TILEF_YMAX(tile), a, b, dir, hit, edge1, edge2,
			band, ymax, ymin);
}

s32 cd0002b560Block(const coord *a, const coord *b, const coord *dir, const geoblock *block, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin)
{
	const CdBlockVerts v{block};

	// Blocks carry no stored extent; most segments pass far from most blocks.
	if (v.count() >= 3) {
		// With the segment spanning 0 to 10 in x and the block 12 to 20, 10 < 12 ends the test
		// here. Ranges that only touch go on to the full test. The vertex count is checked first
		// because an outline without area can still be answered as a hit by the wall form.
		const CdExtentXZ seg = {fminf(a->x, b->x), fmaxf(a->x, b->x), fminf(a->z, b->z), fmaxf(a->z, b->z)};

		if (cdExtentsApart(seg, cdOutlineExtent(v))) {
			return 0;
		}
	}

	return cdWallForm(v, block->ymin, block->ymax, a, b, dir, hit, edge1, edge2, band, ymax, ymin);
}

s32 cd0002b954Cyl(const coord *a, const coord *b, const coord *dir, const geocyl *cyl, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin)
{
	f32 bottom = cyl->ymin;
	f32 top = cyl->ymax;
	f32 cx = cyl->x;
	f32 cz = cyl->z;
	f32 r = cyl->radius;

	// The same sweep test as in cdWallForm: it lets through what might be in the band, and the
	// height at the actual contact is tested further down.
	if (band && !((bottom <= a->y + ymax && top >= b->y + ymin) || (top >= a->y + ymin && bottom <= b->y + ymax))) {
		return 0;
	}

	// Used below as the distance in x/z from the centre to the endless line through A and B; the
	// sign, which tells the side, is dropped.
	f32 d = fabsf(cd00025654(a->x, a->z, b->x, b->z, cx, cz));

	// Past this point r * r - d * d is positive, so its square root below is defined. A line that
	// just touches the circle is a miss, as is a cylinder of radius 0, and the negated form also
	// turns away a d that is not a number.
	if (!(r > d)) {
		return 0;
	}

	// d says nothing about where along the line the circle lies, so the segment itself has to
	// qualify: one end nearer the centre than r, or cd00025774 accepting the pair.
	if (!(cd00025724(a->x, a->z, cx, cz) < r) && !(cd00025724(b->x, b->z, cx, cz) < r)
			&& !cd00025774(a->x, a->z, b->x, b->z, cx, cz)) {
		return 0;
	}

	f32 len = cd00025724(a->x, a->z, b->x, b->z);
	// When A and B share x and z there is no length to divide by. t stays 0 and the contact is
	// taken at A.
	f32 t = 0.0f;

	if (len > 0.0f) {
		f32 qx = cx - a->x;
		f32 qz = cz - a->z;
		// By Pythagoras this is the squared distance from A to the foot of the perpendicular from
		// the centre.
		f32 along = qx * qx + qz * qz - d * d;

		// Rounding can leave the square of the distance to the foot a little
		// below 0 when A is level with the centre.
		if (along < 0.0f) {
			along = 0.0f;
		}

		// From the distance to the foot, half the chord is taken off to reach the near side of the
		// circle. With A at (0, 0), B at (10, 0), the centre at (6, 3) and r = 5, d is 3, the foot
		// is 6 away, half the chord is 4 and t = (6 - 4) / 10 = 0.2.
		t = (sqrtf(along) - sqrtf(r * r - d * d)) / len;

		if (!(t < 1.0f)) {
			return 0;
		}
	}

	if (band) {
		f32 y = a->y + (b->y - a->y) * t;

		if (top <= y + ymin || bottom >= y + ymax) {
			return 0;
		}
	}

	coord h;
	cdCoordSet(&h, a->x + t * dir->x, a->y + t * dir->y, a->z + t * dir->z);

	if (hit) {
		*hit = h;
	}

	// One call yields both ends of the edge from the centre, the radius and A, so they are filled
	// only when the caller wants both.
	if (edge1 && edge2) {
		f32 x1, z1, x2, z2;
		cd00025848(cx, cz, r, a->x, a->z, &x1, &z1, &x2, &z2);
		cdCoordSet(edge1, x1, h.y, z1);
		cdCoordSet(edge2, x2, h.y, z2);
	}

	return 1;
}

// [SECTION] 3D form

s32 implementation(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, f32 x2, f32 y2, f32 z2,
		const coord *offset, const coord *a, const coord *b, const coord *dir, coord *hit, coord *normal)
{
	// First the line is intersected with the triangle's plane, then the point found is tested
	// against the triangle. The normal is e1 x f, which equals e1 x e2 because f is e2 - e1. It is
	// not scaled to unit length.
	f32 e1x = x1 - x0, e1y = y1 - y0, e1z = z1 - z0;
	f32 e2x = x2 - x0, e2y = y2 - y0, e2z = z2 - z0;
	f32 fx = x2 - x1, fy = y2 - y1, fz = z2 - z1;
	f32 nx = e1y * fz - e1z * fy;
	f32 ny = e1z * fx - e1x * fz;
	f32 nz = e1x * fy - e1y * fx;
	f32 ndir = nx * dir->x + ny * dir->y + nz * dir->z;

	// Zero means that the line runs parallel to the plane or that the corners lie on one line and
	// give no normal. Both count as a miss, and the division below relies on it.
	if (ndir == 0.0f) {
		return 0;
	}

	f32 ox = x0, oy = y0, oz = z0;

	// Moving the first corner moves the whole triangle, since the other two enter only through the
	// edge differences taken above.
	if (offset) {
		ox += offset->x;
		oy += offset->y;
		oz += offset->z;
	}

	// s is measured from B, so a point between the ends has s from -1 to 0 when dir is B minus A.
	// With A at height 0, B at 10 and a level triangle at 4, s = (4 - 10) / 10 = -0.6.
	f32 s = (nx * (ox - b->x) + ny * (oy - b->y) + nz * (oz - b->z)) / ndir;
	f32 px = b->x + s * dir->x;
	f32 py = b->y + s * dir->y;
	f32 pz = b->z + s * dir->z;

	// The point is dropped when it lies beyond B, and by the next test when it lies behind A. A
	// point exactly at either end stays, whereas the wall form leaves out a crossing at B.
	if ((px - b->x) * dir->x + (py - b->y) * dir->y + (pz - b->z) * dir->z > 0.0f) {
		return 0;
	}

	if ((px - a->x) * dir->x + (py - a->y) * dir->y + (pz - a->z) * dir->z < 0.0f) {
		return 0;
	}

	// X - O = V e1 + U e2, solved in the projection that drops an axis
	// along which the normal has a component.
	f32 wx = px - ox, wy = py - oy, wz = pz - oz;
	f32 ea1, eb1, ea2, eb2, wa, wb;

	if (nz != 0.0f) {
		ea1 = e1x; eb1 = e1y; ea2 = e2x; eb2 = e2y; wa = wx; wb = wy;
	} else if (nx != 0.0f) {
		ea1 = e1y; eb1 = e1z; ea2 = e2y; eb2 = e2z; wa = wy; wb = wz;
	} else {
		ea1 = e1z; eb1 = e1x; ea2 = e2z; eb2 = e2x; wa = wz; wb = wx;
	}

	// In exact arithmetic this equals the normal's component along the dropped axis. The normal
	// was computed from f rather than e2, so rounding may still give 0 here, hence the separate
	// check.
	f32 det = ea1 * eb2 - eb1 * ea2;

	if (det == 0.0f) {
		return 0;
	}

	// Cramer's rule for the two remaining axes. With e1 = (4, 0), e2 = (0, 4) and w = (1, 2), det
	// is 16, v = 0.25 and u = 0.5. Their sum of 0.75 is within 1, so the point is inside.
	f32 v = (wa * eb2 - wb * ea2) / det;
	f32 u = (ea1 * wb - eb1 * wa) / det;

	// Points on the border count as inside, so the diagonal shared by two triangles of a fan
	// belongs to both.
	if (u < 0.0f || v < 0.0f || u + v > 1.0f) {
		return 0;
	}

	if (hit) {
		cdCoordSet(hit, px, py, pz);
	}

	// Its length grows with the triangle and its direction follows the winding; cdSpan divides by
	// the horizontal length itself.
	if (normal) {
		cdCoordSet(normal, nx, ny, nz);
	}

	return 1;
}

s32 func0002f490(const vec3s16 *p0, const vec3s16 *p1, const vec3s16 *p2, const coord *offset,
		const coord *a, const coord *b, const coord *dir, coord *hit, coord *normal)
{
	return implementation(p0->x, p0->y, p0->z, p1->x, p1->y, p1->z, p2->x, p2->y, p2->z,
			offset, a, b, dir, hit, normal);
}

s32 func0002f560(const coord *p0, const coord *p1, const coord *p2, const coord *offset,
		const coord *a, const coord *b, const coord *dir, coord *hit, coord *normal)
{
	return implementation(p0->x, p0->y, p0->z, p1->x, p1->y, p1->z, p2->x, p2->y, p2->z,
			offset, a, b, dir, hit, normal);
}

s32 cd0002aac0IntTile(const coord *a, const coord *b, const coord *dir, const geotilei *tile, coord *hit, coord *normal)
{
	s32 n = tile->header.numvertices;
	vec3s16 p0 = {tile->vertices[0][0], tile->vertices[0][1], tile->vertices[0][2]};

	// The fan turns about vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4). The first
	// triangle hit ends the search, so on a tile that is not flat the hit need not be the one
	// nearest to A. Fewer than three vertices give no triangle and no hit.
	for (s32 i = 2; i < n; i++) {
		vec3s16 p1 = {tile->vertices[i - 1][0], tile->vertices[i - 1][1], tile->vertices[i - 1][2]};
		vec3s16 p2 = {tile->vertices[i][0], tile->vertices[i][1], tile->vertices[i][2]};

		if (func0002f490(&p0, &p1, &p2, NULL, a, b, dir, hit, normal)) {
			return 1;
		}
	}

	return 0;
}

s32 cd0002ab98FltTile(const coord *a, const coord *b, const coord *dir, const geotilef *tile, coord *hit, coord *normal)
{
	s32 n = tile->header.numvertices;
	coord p0;
	cdCoordSet(&p0, tile->vertices[0][0], tile->vertices[0][1], tile->vertices[0][2]);

	// The same fan as for integer tiles, with the same first-hit rule.
	for (s32 i = 2; i < n; i++) {
		coord p1;
		coord p2;
		cdCoordSet(&p1, tile->vertices[i - 1][0], tile->vertices[i - 1][1], tile->vertices[i - 1][2]);
		cdCoordSet(&p2, tile->vertices[i][0], tile->vertices[i][1], tile->vertices[i][2]);

		if (func0002f560(&p0, &p1, &p2, NULL, a, b, dir, hit, normal)) {
			return 1;
		}
	}

	return 0;
}

/* The horizontal extent through the hit of a surface with normal n. */
template <typename V>
static void cdSpan(const V &v, const coord *hit, const coord *normal, coord *out1, coord *out2)
{
	// For a level surface, whose normal has no x or z part, the extent is measured along z.
	f32 hx = 0.0f;
	f32 hz = 1.0f;
	f32 len = sqrtf(normal->x * normal->x + normal->z * normal->z);

	if (len > 0.0f) {
		// A quarter turn of the normal in x/z gives the level direction lying in the surface. The
		// normal (3, 0, 4) has length 5 and gives (0.8, -0.6), whose product with (3, 4) is 0.
		hx = normal->z / len;
		hz = -normal->x / len;
	}

	// Starting both at 0 keeps the hit between the two ends, even if rounding puts it slightly
	// outside the vertices.
	f32 pmax = 0.0f;
	f32 pmin = 0.0f;

	for (s32 i = 0; i < v.count(); i++) {
		f32 p = (v.x(i) - hit->x) * hx + (v.z(i) - hit->z) * hz;

		if (p > pmax) {
			pmax = p;
		}

		if (p < pmin) {
			pmin = p;
		}
	}

	cdCoordSet(out1, hit->x + pmax * hx, hit->y, hit->z + pmax * hz);
	cdCoordSet(out2, hit->x + pmin * hx, hit->y, hit->z + pmin * hz);
}

void cd0002c328IntTile(const geotilei *tile, const coord *hit, const coord *normal, coord *out1, coord *out2)
{
	cdSpan(CdTileiVerts{tile}, hit, normal, out1, out2);
}

void cd0002c528FltTile(const geotilef *tile, const coord *hit, const coord *normal, coord *out1, coord *out2)
{
	cdSpan(CdTilefVerts{tile}, hit, normal, out1, out2);
}

// [SECTION] List walkers

/* Whether both ends lie beyond the same side of [lo, hi]. */
static inline s32 cdBothOutside(f32 a, f32 b, f32 lo, f32 hi)
{
	return (a < lo && b < lo) || (a > hi && b > hi);
}

/*
 * Tests one record; on a hit fills hit and, when edge1 is not null, the
 * obstacle edge. exam adds the ramp rule of the exams.
 */
static s32 cdAToBRecord(const geo *g, const coord *a, const coord *b, const coord *dir, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin, s32 exam, coord *hit, coord *edge1, coord *edge2)
{
	switch (g->type) {
	case GEOTYPE_TILE_I: {
		const geotilei *tile = (const geotilei *)g;

		// One flag in common with the query is enough.
		if (!(g->flags & geoflags)) {
			return 0;
		}

		// The ramp rule is applied in exams only. A plain test counts such a tile on its flags
		// alone, so the two kinds of query can disagree about the same line.
		if (exam && (g->flags & GEOFLAG_RAMPWALL) && !cdTestRampWall(tile, a, 0.0f, a->y + ymin, a->y + ymax)) {
			return 0;
		}

		coord min;
		coord max;
		cdCoordSet(&min, TILEI_XMIN(tile), TILEI_YMIN(tile), TILEI_ZMIN(tile));
		cdCoordSet(&max, TILEI_XMAX(tile), TILEI_YMAX(tile), TILEI_ZMAX(tile));

		// Works in both forms, because neither can hit a tile whose x/z box the segment does not
		// reach.
		if (cdBothOutside(a->x, b->x, min.x, max.x) || cdBothOutside(a->z, b->z, min.z, max.z)) {
			return 0;
		}

		if (!checkvertical) {
			return cd0002ac70IntTile(a, b, dir, tile, hit, edge1, edge2, band, ymax, ymin);
		}

		// Height can rule out a tile only in the 3D form. The wall form ignores height without a
		// band, and with one it has to allow for the offsets. The box test comes before the
		// triangles because it can spare the whole fan.
		if (cdBothOutside(a->y, b->y, min.y, max.y) || !bgTestLineIntersectsBbox(a, dir, &min, &max)) {
			return 0;
		}

		coord normal;

		if (!cd0002aac0IntTile(a, b, dir, tile, hit, &normal)) {
			return 0;
		}

		// edge2 is written along with edge1 without a check of its own, so callers pass both or
		// neither.
		if (edge1) {
			cd0002c328IntTile(tile, hit, &normal, edge1, edge2);
		}

		return 1;
	}
	case GEOTYPE_TILE_F: {
		const geotilef *tile = (const geotilef *)g;

		// Float tiles go through the same steps as integer tiles, but without the ramp rule.
		if (!(g->flags & geoflags)) {
			return 0;
		}

		coord min;
		coord max;
		cdCoordSet(&min, TILEF_XMIN(tile), TILEF_YMIN(tile), TILEF_ZMIN(tile));
		cdCoordSet(&max, TILEF_XMAX(tile), TILEF_YMAX(tile), TILEF_ZMAX(tile));

		if (cdBothOutside(a->x, b->x, min.x, max.x) || cdBothOutside(a->z, b->z, min.z, max.z)) {
			return 0;
		}

		if (!checkvertical) {
			return cd0002b128FltTile(a, b, dir, tile, hit, edge1, edge2, band, ymax, ymin);
		}

		if (cdBothOutside(a->y, b->y, min.y, max.y) || !bgTestLineIntersectsBbox(a, dir, &min, &max)) {
			return 0;
		}

		coord normal;

		if (!cd0002ab98FltTile(a, b, dir, tile, hit, &normal)) {
			return 0;
		}

		if (edge1) {
			cd0002c528FltTile(tile, hit, &normal, edge1, edge2);
		}

		return 1;
	}
	case GEOTYPE_BLOCK:
		// The block's own flags are not looked at: the query's flags alone decide whether blocks
		// take part. Cylinders, like tiles, are matched by their own flags.
		if (!(geoflags & GEOFLAGS_BLOCKMASK)) {
			return 0;
		}

		return cd0002b560Block(a, b, dir, (const geoblock *)g, hit, edge1, edge2, band, ymax, ymin);
	case GEOTYPE_CYL:
		if (!(g->flags & geoflags)) {
			return 0;
		}

		return cd0002b954Cyl(a, b, dir, (const geocyl *)g, hit, edge1, edge2, band, ymax, ymin);
	default:
		return 0;
	}
}

s32 cdTestAToBGeolist(u8 *start, u8 *end, const coord *a, const coord *b, const coord *dir, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin)
{
	u8 *p = start;

	while (p < end) {
		s32 size = cdGeoSize(p, end);

		// Both failure codes are 0 or less, so going on would leave p in place or move it
		// backwards. The records after a bad one are not tested, and the list counts as clear if
		// nothing before it was hit.
		if (size <= 0) {
			break;
		}

		coord hit;

		if (cdAToBRecord((const geo *)p, a, b, dir, geoflags, checkvertical, band, ymax, ymin, 0, &hit, NULL, NULL)) {
			return 0;
		}

		p += size;
	}

	return 1;
}

s32 cdExamAToBGeolist(u8 *start, u8 *end, const coord *a, const coord *b, const coord *dir, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin, f32 *bestdist, coord *hitpos,
		coord *edge1, coord *edge2, geo **geoptr, s32 roomnum)
{
	// Becomes 0 only when this list holds a hit nearer than *bestdist. A farther hit leaves 1 and
	// the outputs as they were, so 1 does not mean that the list is clear of the line.
	s32 result = 1;
	u8 *p = start;

	while (p < end) {
		s32 size = cdGeoSize(p, end);

		if (size <= 0) {
			break;
		}

		coord hit;
		coord e1;
		coord e2;

		if (cdAToBRecord((const geo *)p, a, b, dir, geoflags, checkvertical, band, ymax, ymin, 1, &hit, &e1, &e2)) {
			f32 dx = hit.x - a->x;
			f32 dy = hit.y - a->y;
			f32 dz = hit.z - a->z;
			f32 sqdist = dx * dx + dy * dy + dz * dz;

			if (sqdist < *bestdist) {
				*bestdist = sqdist;
				*hitpos = hit;
				*edge1 = e1;
				*edge2 = e2;
				*geoptr = (geo *)p;
				result = 0;
			}
		}

		p += size;
	}

	return result;
}

// [SECTION] Room and prop drivers

s32 cdTestAToB(const coord *pos, const coord *pos2, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin)
{
	coord dir;
	u8 *start;
	u8 *end;

	cdCoordSet(&dir, pos2->x - pos->x, pos2->y - pos->y, pos2->z - pos->z);

	// rooms has to end in -1. Room geometry is tested before props, so when both block the line
	// the obstacle prop is reported as null.
	if (types & CDTYPE_BG) {
		for (s32 i = 0; rooms[i] != -1; i++) {
			if (cdGetRoomList(rooms[i], &start, &end)
					&& !cdTestAToBGeolist(start, end, pos, pos2, &dir, geoflags, checkvertical, band, ymax, ymin)) {
				cdSetObstacleProp(NULL);
				return 0;
			}
		}
	}

	s16 propnums[CD_MAXPROPS];
	roomGetProps(rooms, propnums, CD_MAXPROPS);

	for (s32 i = 0; propnums[i] != -1; i++) {
		prop *prop = cdGetProp(propnums[i]);

		// The order matters: the null check guards the calls after it, and propUpdateGeometry
		// supplies start and end for the walk. A prop without geometry is passed over.
		if (prop && propIsOfCdType(prop, types) && propUpdateGeometry(prop, &start, &end)
				&& !cdTestAToBGeolist(start, end, pos, pos2, &dir, geoflags, checkvertical, band, ymax, ymin)) {
			cdSetObstacleProp(prop);
			return 0;
		}
	}

	return 1;
}

s32 cdExamAToB(const coord *pos, const coord *pos2, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin)
{
	coord dir;
	u8 *start;
	u8 *end;
	// This is 65536 squared, so a hit 65536 units or more from the start is not recorded.
	f32 bestdist = 4294967296.0f;
	coord hit;
	coord edge1;
	coord edge2;
	geo *geo = NULL;
	s32 result = 1;

	cdCoordSet(&dir, pos2->x - pos->x, pos2->y - pos->y, pos2->z - pos->z);

	if (types & CDTYPE_BG) {
		for (s32 i = 0; rooms[i] != -1; i++) {
			if (cdGetRoomList(rooms[i], &start, &end)
					&& !cdExamAToBGeolist(start, end, pos, pos2, &dir, geoflags, checkvertical, band, ymax, ymin,
						&bestdist, &hit, &edge1, &edge2, &geo, rooms[i])) {
				// Called again for each list that improves on the best so far, so the last call
				// made describes the nearest hit. geo points into the list itself, not to a copy.
				cdSetObstacleVtxColPropFltGeo(&edge1, &edge2, &hit, NULL, bestdist, geo);
				result = 0;
			}
		}
	}

	s16 propnums[CD_MAXPROPS];
	roomGetProps(rooms, propnums, CD_MAXPROPS);

	for (s32 i = 0; propnums[i] != -1; i++) {
		prop *prop = cdGetProp(propnums[i]);

		// bestdist carries over from the rooms, so a prop has to be nearer than the wall already
		// found. With a wall at 50 (2500), a prop at 30 (900) replaces it and one at 50 does not.
		if (prop && propIsOfCdType(prop, types) && propUpdateGeometry(prop, &start, &end)
				&& !cdExamAToBGeolist(start, end, pos, pos2, &dir, geoflags, checkvertical, band, ymax, ymin,
					&bestdist, &hit, &edge1, &edge2, &geo, -999)) {
			cdSetObstacleVtxColPropFltGeo(&edge1, &edge2, &hit, prop, bestdist, geo);
			result = 0;
		}
	}

	return result;
}

s32 cd0002ded8(const coord *a, const coord *b, prop *prop)
{
	u8 *start;
	u8 *end;

	// A prop without geometry cannot block, so the line counts as clear and the collision result
	// is left alone.
	if (!propUpdateGeometry(prop, &start, &end)) {
		return 1;
	}

	coord dir;
	f32 bestdist = 4294967296.0f;
	coord hit;
	coord edge1;
	coord edge2;
	geo *geo = NULL;

	cdCoordSet(&dir, b->x - a->x, b->y - a->y, b->z - a->z);

	// Tiles take the 3D form. The band with offsets of 0 is for blocks and cylinders, whose wall
	// form would otherwise block a line passing above or below them.
	if (!cdExamAToBGeolist(start, end, a, b, &dir, GEOFLAGS_LOS, 1, 1, 0.0f, 0.0f,
				&bestdist, &hit, &edge1, &edge2, &geo, -999)) {
		cdSetObstacleVtxColPropFltGeo(&edge1, &edge2, &hit, prop, bestdist, geo);
		return 0;
	}

	return 1;
}

// [SECTION] Line of sight

#define CD_TRACE_MAX 20

s32 cdTestLos03(const coord *viewpos, const RoomNum *rooms, const coord *targetpos, u32 types, u16 geoflags)
{
	RoomNum endrooms[8];
	// The extra slot leaves room for the -1 at which cdTestAToB stops reading.
	RoomNum touched[CD_TRACE_MAX + 1];

	portal00018148(viewpos, targetpos, rooms, endrooms, touched, CD_TRACE_MAX);

	return cdTestAToB(viewpos, targetpos, touched, types, geoflags, 1, 1, 0.0f, 0.0f);
}

s32 cdTestLos04(const coord *frompos, const RoomNum *fromrooms, const coord *topos, u32 types)
{
	return cdTestLos03(frompos, fromrooms, topos, types, GEOFLAGS_LOS);
}

s32 cdTestLos05(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, u32 types, u16 geoflags)
{
	RoomNum endrooms[8];

	return cdTestLos07(pos, rooms, pos2, rooms2, endrooms, types, geoflags);
}

s32 cdTestLos06(const coord *pos, const RoomNum *rooms1, const coord *pos2, const RoomNum *rooms2, u32 types)
{
	return cdTestLos05(pos, rooms1, pos2, rooms2, types, GEOFLAGS_LOS);
}

s32 cdTestLos07(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, RoomNum *rooms3,
		u32 types, u16 geoflags)
{
	RoomNum touched[CD_TRACE_MAX + 1];

	func0f065d1c(pos, rooms, pos2, rooms3, touched, CD_TRACE_MAX);

	// When the trace ends in none of the rooms given for the target, the answer is blocked without
	// a look at the geometry. The obstacle prop is not set in that case, and rooms3 still holds
	// what the trace found.
	if (!arrayIntersects(rooms3, rooms2)) {
		return 0;
	}

	return cdTestAToB(pos, pos2, touched, types, geoflags, 1, 1, 0.0f, 0.0f);
}

s32 cdExamLos08(const coord *pos, const RoomNum *rooms, const coord *pos2, u32 types, u16 geoflags)
{
	RoomNum endrooms[8];
	RoomNum touched[CD_TRACE_MAX + 1];

	portal00018148(pos, pos2, rooms, endrooms, touched, CD_TRACE_MAX);

	return cdExamAToB(pos, pos2, touched, types, geoflags, 1, 1, 0.0f, 0.0f);
}

s32 cdExamLos09(const coord *pos, const RoomNum *rooms, const coord *pos2, u32 types)
{
	return cdExamLos08(pos, rooms, pos2, types, GEOFLAGS_LOS);
}

// rooms2 is filled by the trace here, while in cdTestLos05 it is the caller's list to compare
// with.
s32 cdTestLos10(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types, u16 geoflags)
{
	RoomNum touched[CD_TRACE_MAX + 1];

	portal00018148(pos, pos2, rooms, rooms2, touched, CD_TRACE_MAX);

	return cdTestAToB(pos, pos2, touched, types, geoflags, 1, 1, 0.0f, 0.0f);
}

s32 cdTestLos11(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types)
{
	return cdTestLos10(pos, rooms, pos2, rooms2, types, GEOFLAGS_LOS);
}

s32 cdIsNearlyInSightWithFlags(const coord *viewpos, const RoomNum *rooms, const coord *targetpos, f32 distance,
		u32 types, u16 geoflags)
{
	if (cdTestLos03(viewpos, rooms, targetpos, types, geoflags)) {
		return 1;
	}

	coord n;
	// Leaving out the height keeps the sideways shift level, however steep the view is.
	cdCoordSet(&n, targetpos->x - viewpos->x, 0.0f, targetpos->z - viewpos->z);
	guNormalize(&n.x, &n.y, &n.z);

	coord side;
	// (-n.z, n.x) is n turned a quarter in x/z. Looking from the origin at (0, 0, 100) with a
	// distance of 20, n is (0, 0, 1), so the tries go to x = -20 and then x = 20. Each try traces
	// its own rooms, as the shifted line may pass through other portals.
	cdCoordSet(&side, targetpos->x - n.z * distance, targetpos->y, targetpos->z + n.x * distance);

	if (cdTestLos03(viewpos, rooms, &side, types, geoflags)) {
		return 1;
	}

	cdCoordSet(&side, targetpos->x + n.z * distance, targetpos->y, targetpos->z - n.x * distance);

	return cdTestLos03(viewpos, rooms, &side, types, geoflags);
}

s32 cdIsNearlyInSight(const coord *viewpos, const RoomNum *rooms, const coord *targetpos, f32 distance, u32 types)
{
	// The flag here is GEOFLAG_BLOCKSIGHT, not the GEOFLAGS_LOS of the other short forms, so the
	// two can judge the same line differently.
	return cdIsNearlyInSightWithFlags(viewpos, rooms, targetpos, distance, types, GEOFLAG_BLOCKSIGHT);
}
