/*
 * Block overlap and block outline tests.
 *
 * Doors and pushed objects present their footprint as a geoblock: a convex
 * outline extruded between two heights. Before such a prop moves its owner
 * asks whether the block overlaps another block or a cylinder (separating
 * edges for two convex outlines; touching blocks are separated, touching
 * cylinders are not), and whether any edge of its outline, lifted to the
 * block's top, runs into a wall (the wall-form line test on each edge). A
 * struck outline records the struck edge, the contact point, the prop, the
 * block's striking edge and a copy of the block in the collision result.
 */
#include "lib/collision.h"

#include "collision_internal.h"

static s32 cdBlockCount(const geoblock *block)
{
	s32 n = block->header.numvertices;
	return n > GEO_MAX_BLOCK_VERTICES ? GEO_MAX_BLOCK_VERTICES : n;
}

s32 cdBlockExcludesBlockLaterally(const geoblock *block1, const geoblock *block2)
{
	s32 n1 = cdBlockCount(block1);
	s32 n2 = cdBlockCount(block2);

	for (s32 i = 0; i < n1; i++) {
		s32 next = (i + 1) % n1;
		f64 px = block1->vertices[i][0];
		f64 pz = block1->vertices[i][1];
		f64 qx = block1->vertices[next][0];
		f64 qz = block1->vertices[next][1];

		if (px == qx && pz == qz) {
			if (cdIs2dPointInBlock(block2, (f32)px, (f32)pz)) {
				return 0;
			}
			continue;
		}

		f64 ax = qz - pz;
		f64 az = px - qx;
		f64 e = px * ax + pz * az;
		f64 r = e;

		// The side block1 lies on: its first vertex off the edge's line.
		for (s32 j = (i + 2) % n1; j != i; j = (j + 1) % n1) {
			f64 s = block1->vertices[j][0] * ax + block1->vertices[j][1] * az;

			if (s != e) {
				r = s;
				break;
			}
		}

		s32 onside = 0;

		for (s32 k = 0; k < n2; k++) {
			f64 t = block2->vertices[k][0] * ax + block2->vertices[k][1] * az;

			if (r == e) {
				// block1 is flat on this line: the first vertex of block2
				// off it takes the other side.
				r = 2 * e - t;
			}

			if ((t < e && r < e) || (t > e && r > e)) {
				onside = 1;
				break;
			}
		}

		if (!onside) {
			return 1;
		}
	}

	return 0;
}

/*
 * Whether (x, z) lies strictly inside the block's outline. The vertex tests
 * of the overlap use this rather than cdIs2dPointInBlock, which counts points
 * on the outline as inside: with it two blocks that only touch would
 * overlap, since a vertex of each lies on the other's outline.
 */
static s32 cdIs2dPointStrictlyInBlock(const geoblock *block, f32 x, f32 z)
{
	s32 n = cdBlockCount(block);
	s32 sign = 0;

	for (s32 i = 0; i < n; i++) {
		s32 j = i + 1 < n ? i + 1 : 0;
		f32 ax = block->vertices[i][0], az = block->vertices[i][1];
		f32 bx = block->vertices[j][0], bz = block->vertices[j][1];

		if (ax == bx && az == bz) {
			continue;
		}

		f32 value = (bz - az) * (x - ax) - (bx - ax) * (z - az);

		if (value == 0.0f) {
			return 0;
		}

		s32 s = value > 0.0f ? 1 : -1;

		if (sign == 0) {
			sign = s;
		} else if (s != sign) {
			return 0;
		}
	}

	return sign != 0;
}

static s32 cdBlocksOverlap(const geoblock *block, const geoblock *other)
{
	for (s32 i = 0; i < cdBlockCount(block); i++) {
		if (cdIs2dPointStrictlyInBlock(other, block->vertices[i][0], block->vertices[i][1])) {
			return 1;
		}
	}

	for (s32 i = 0; i < cdBlockCount(other); i++) {
		if (cdIs2dPointStrictlyInBlock(block, other->vertices[i][0], other->vertices[i][1])) {
			return 1;
		}
	}

	return !cdBlockExcludesBlockLaterally(block, other) && !cdBlockExcludesBlockLaterally(other, block);
}

s32 cdTestBlockOverlapsGeolist(u8 *start, u8 *end, const geoblock *block, u16 geoflags)
{
	u8 *p = start;

	while (p < end) {
		s32 size = cdGeoSize(p, end);

		if (size <= 0) {
			break;
		}

		geo *g = (geo *)p;

		if (g->type == GEOTYPE_BLOCK) {
			const geoblock *other = (const geoblock *)p;

			if ((geoflags & GEOFLAGS_BLOCKMASK) && block->ymin <= other->ymax && other->ymin <= block->ymax
					&& cdBlocksOverlap(block, other)) {
				return 0;
			}
		} else if (g->type == GEOTYPE_CYL) {
			const geocyl *cyl = (const geocyl *)p;

			if ((g->flags & geoflags) && block->ymin <= cyl->ymax && cyl->ymin <= block->ymax
					&& cd000274e0Block(block, cyl->x, cyl->z, cyl->radius, NULL, NULL)) {
				return 0;
			}
		}

		p += size;
	}

	return 1;
}

s32 cdTestBlockOverlapsAnyProp(const geoblock *geo, const RoomNum *rooms, u32 types)
{
	u8 *start;
	u8 *end;

	if (types & CDTYPE_BG) {
		for (s32 i = 0; rooms[i] != -1; i++) {
			if (cdGetRoomList(rooms[i], &start, &end) && !cdTestBlockOverlapsGeolist(start, end, geo, GEOFLAG_WALL)) {
				cdSetObstacleProp(NULL);
				return 0;
			}
		}
	}

	s16 propnums[CD_MAXPROPS];
	roomGetProps(rooms, propnums, CD_MAXPROPS);

	for (s32 i = 0; propnums[i] != -1; i++) {
		prop *prop = cdGetProp(propnums[i]);

		if (prop && propIsOfCdType(prop, types) && propUpdateGeometry(prop, &start, &end)
				&& !cdTestBlockOverlapsGeolist(start, end, geo, GEOFLAG_WALL)) {
			cdSetObstacleProp(prop);
			return 0;
		}
	}

	return 1;
}

/* Walks the outline's edges against one record with a wall-form test. */
template <typename Test>
static s32 cdOutlineStrikes(s32 numvertices, const coord *verts, const coord *diffs, prop *prop,
		const geoblock *block, Test test)
{
	for (s32 a = 0; a < numvertices; a++) {
		const coord *p = &verts[a];
		const coord *q = &verts[a + 1 < numvertices ? a + 1 : 0];
		coord hit;
		coord e1;
		coord e2;

		if (test(p, q, &diffs[a], &hit, &e1, &e2)) {
			cdSetObstacleVtxColProp(&e1, &e2, &hit, prop);
			cdSetSavedPos(p, q);
			cdSetSavedBlock(block);
			return 1;
		}
	}

	return 0;
}

s32 cd0002e680IntTile(const geotilei *tile, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block)
{
	return cdOutlineStrikes(numvertices, verts, diffs, prop, block,
			[tile](const coord *a, const coord *b, const coord *dir, coord *hit, coord *e1, coord *e2) {
				return cd0002ac70IntTile(a, b, dir, tile, hit, e1, e2, 0, 0.0f, 0.0f);
			});
}

s32 cd0002e82cIntTile(const geotilef *tile, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block)
{
	return cdOutlineStrikes(numvertices, verts, diffs, prop, block,
			[tile](const coord *a, const coord *b, const coord *dir, coord *hit, coord *e1, coord *e2) {
				return cd0002b128FltTile(a, b, dir, tile, hit, e1, e2, 0, 0.0f, 0.0f);
			});
}

s32 cd0002e9d8Block(const geoblock *record, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block)
{
	// One extent test spares the edge-by-edge walk for blocks that lie apart.
	if (numvertices >= 1 && CdBlockVerts{record}.count() >= 3
			&& cdExtentsApart(cdOutlineExtent(CdCoordVerts{verts, numvertices}), cdOutlineExtent(CdBlockVerts{record}))) {
		return 0;
	}

	return cdOutlineStrikes(numvertices, verts, diffs, prop, block,
			[record](const coord *a, const coord *b, const coord *dir, coord *hit, coord *e1, coord *e2) {
				return cd0002b560Block(a, b, dir, record, hit, e1, e2, 0, 0.0f, 0.0f);
			});
}

s32 cd0002eb84Cyl(const geocyl *cyl, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block)
{
	return cdOutlineStrikes(numvertices, verts, diffs, prop, block,
			[cyl](const coord *a, const coord *b, const coord *dir, coord *hit, coord *e1, coord *e2) {
				return cd0002b954Cyl(a, b, dir, cyl, hit, e1, e2, 0, 0.0f, 0.0f);
			});
}

s32 cd0002ed30(u8 *start, u8 *end, const geoblock *block, s32 numvertices, const coord *verts,
		const coord *diffs, u16 geoflags, prop *prop)
{
	u8 *p = start;

	while (p < end) {
		s32 size = cdGeoSize(p, end);

		if (size <= 0) {
			break;
		}

		geo *g = (geo *)p;
		s32 struck = 0;

		switch (g->type) {
		case GEOTYPE_TILE_I: {
			const geotilei *tile = (const geotilei *)p;

			struck = (g->flags & geoflags) && block->ymin <= TILEI_YMAX(tile) && block->ymax >= TILEI_YMIN(tile)
				&& cd0002e680IntTile(tile, numvertices, verts, diffs, prop, block);
			break;
		}
		case GEOTYPE_TILE_F: {
			const geotilef *tile = (const geotilef *)p;

			struck = (g->flags & geoflags) && block->ymin <= TILEF_YMAX(tile) && block->ymax >= TILEF_YMIN(tile)
				&& cd0002e82cIntTile(tile, numvertices, verts, diffs, prop, block);
			break;
		}
		case GEOTYPE_BLOCK: {
			const geoblock *other = (const geoblock *)p;

			struck = (geoflags & GEOFLAGS_BLOCKMASK) && block->ymin <= other->ymax && block->ymax >= other->ymin
				&& cd0002e9d8Block(other, numvertices, verts, diffs, prop, block);
			break;
		}
		case GEOTYPE_CYL: {
			const geocyl *cyl = (const geocyl *)p;

			struck = (g->flags & geoflags) && block->ymin <= cyl->ymax && block->ymax >= cyl->ymin
				&& cd0002eb84Cyl(cyl, numvertices, verts, diffs, prop, block);
			break;
		}
		}

		if (struck) {
			return 0;
		}

		p += size;
	}

	return 1;
}

s32 cd0002f02c(const geoblock *block, const RoomNum *rooms, u32 types)
{
	s32 n = cdBlockCount(block);
	coord verts[GEO_MAX_BLOCK_VERTICES];
	coord diffs[GEO_MAX_BLOCK_VERTICES];
	u8 *start;
	u8 *end;

	for (s32 i = 0; i < n; i++) {
		cdCoordSet(&verts[i], block->vertices[i][0], block->ymax, block->vertices[i][1]);
	}

	for (s32 i = 0; i < n; i++) {
		const coord *next = &verts[i + 1 < n ? i + 1 : 0];
		cdCoordSet(&diffs[i], next->x - verts[i].x, next->y - verts[i].y, next->z - verts[i].z);
	}

	if (types & CDTYPE_BG) {
		for (s32 i = 0; rooms[i] != -1; i++) {
			if (cdGetRoomList(rooms[i], &start, &end)
					&& !cd0002ed30(start, end, block, n, verts, diffs, GEOFLAG_WALL, NULL)) {
				return 0;
			}
		}
	}

	s16 propnums[CD_MAXPROPS];
	roomGetProps(rooms, propnums, CD_MAXPROPS);

	for (s32 i = 0; propnums[i] != -1; i++) {
		prop *prop = cdGetProp(propnums[i]);

		if (prop && propIsOfCdType(prop, types) && propUpdateGeometry(prop, &start, &end)
				&& !cd0002ed30(start, end, block, n, verts, diffs, GEOFLAG_WALL, prop)) {
			return 0;
		}
	}

	return 1;
}
