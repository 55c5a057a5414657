/*
 * Cylinder volume and movement tests.
 *
 * Characters, the player, vehicles and moved objects are upright cylinders:
 * a footprint circle at the position's x/z and a height band [pos.y + ymin,
 * pos.y + ymax] that counts when the caller asks for the vertical check. A
 * circle touches an edge when the edge's line passes within the radius and
 * either end lies within the radius or the centre projects inside the edge
 * (comparisons include equality, so tangent circles touch).
 *
 * The collectors gather the records (or, for the movement exams, the edges)
 * a cylinder touches into a caller's `collision` array, which holds one
 * entry more than its capacity for the terminating null geo. The volume and
 * footprint tests collect at the destination; the line movement tests run
 * the line tests of collision_line.cpp through the rooms the line passes.
 *
 * Integer ramp tiles (flag 0x80) only count as walls where their surface
 * passes through the band (cdTestRampWall).
 *
 * Index:
 *   [SECTION] Circle against records
 *   [SECTION] Collectors
 *   [SECTION] Ramps
 *   [SECTION] Volume and footprint tests
 *   [SECTION] Line movement tests
 */
#include "lib/collision.h"

#include <math.h>

#include "collision_internal.h"
#include "game/collisionutils.h"
#include "lib/portal.h"
#include "system.h"

// [SECTION] Circle against records

static s32 cdCircleTouchesEdge(f32 px, f32 pz, f32 qx, f32 qz, f32 cx, f32 cz, f32 r)
{
	// The distance to the endless line is tested first. The comparison is negated so that a NaN
	// distance counts as not touching.
	if (!(r >= fabsf(cd00025654(px, pz, qx, qz, cx, cz)))) {
		return 0;
	}

	// Being near the line is not enough. With an edge from (0, 0) to (10, 0) and r = 2, a centre
	// at (5, 1) touches because it projects inside the edge. A centre at (13, 1) is also 1 from
	// the line, but it is about 3.2 from the nearer end and projects outside, so it does not
	// touch.
	return r >= cd00025724(cx, cz, px, pz)
		|| r >= cd00025724(cx, cz, qx, qz)
		|| cd00025774(px, pz, qx, qz, cx, cz);
}

// Fills one entry, with room 0 as a placeholder. cdCollectGeoForCylFromList writes the room number
// afterwards; the edge collectors leave the 0 in place, so the room of their entries carries no
// information.
static void cdFillCollision(collision *c, const geo *g, s32 vertexindex, prop *prop)
{
	c->geo = (geo *)g;
	c->intile = 0;
	c->vertexindex = vertexindex;
	c->prop = prop;
	c->room = 0;
}

// Yes-or-no test of a circle against a closed outline, shared by both tile kinds and blocks
// through their vertex adapters. The entry is written only on a hit, and a NULL collision asks for
// the answer alone.
template <typename V>
static s32 cdCircleTouchesOutline(const V &v, const geo *g, f32 x, f32 z, f32 radius, prop *prop, collision *collision)
{
	s32 n = v.count();

	// A small circle in the middle of a large outline touches no edge, so the centre needs its own
	// test. Such a hit is reported with vertex 0, which need not be the nearest edge.
	if (cdPointInOutline(v, x, z)) {
		if (collision) {
			cdFillCollision(collision, g, 0, prop);
		}
		return 1;
	}

	// The first touching edge in vertex order ends the search, so the reported index is not
	// necessarily that of the closest edge. The last vertex pairs with vertex 0 to close the
	// outline.
	for (s32 i = 0; i < n; i++) {
		s32 j = i + 1 < n ? i + 1 : 0;

		if (cdCircleTouchesEdge(v.x(i), v.z(i), v.x(j), v.z(j), x, z, radius)) {
			if (collision) {
				cdFillCollision(collision, g, i, prop);
			}
			return 1;
		}
	}

	return 0;
}

s32 cd0002709cIntTile(const geotilei *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collision)
{
	return cdCircleTouchesOutline(CdTileiVerts{tile}, &tile->header, x, z, radius, prop, collision);
}

s32 cd000272f8FltTile(const geotilef *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collision)
{
	return cdCircleTouchesOutline(CdTilefVerts{tile}, &tile->header, x, z, radius, prop, collision);
}

s32 cd000274e0Block(const geoblock *block, f32 x, f32 z, f32 radius, prop *prop, collision *collision)
{
	return cdCircleTouchesOutline(CdBlockVerts{block}, &block->header, x, z, radius, prop, collision);
}

// Two circles touch when their centres are no further apart than the sum of the radii. Both sides
// are squared to avoid a root: radii 3 and 2 with offsets 3 and 4 give 25 >= 25, a tangent hit.
s32 cd000276c8Cyl(const geocyl *cyl, f32 x, f32 z, f32 radius, prop *prop, collision *collision)
{
	f32 dx = x - cyl->x;
	f32 dz = z - cyl->z;
	f32 sum = radius + cyl->radius;

	if (sum * sum >= dx * dx + dz * dz) {
		if (collision) {
			cdFillCollision(collision, &cyl->header, 0, prop);
		}
		return 1;
	}

	return 0;
}

// Adds one entry for each touched edge, so the capacity counts edges and not records: a circle at
// a corner can add two entries for the same tile. There is no inside test here, so a circle within
// an outline but clear of its edges adds nothing, unlike in cdCircleTouchesOutline.
template <typename V>
static void cdCollectTouchingEdges(const V &v, const geo *g, f32 x, f32 z, f32 radius, prop *prop,
		collision *collisions, s32 maxcollisions, s32 *numcollisions)
{
	s32 n = v.count();

	for (s32 i = 0; i < n; i++) {
		s32 j = i + 1 < n ? i + 1 : 0;
		f32 px = v.x(i), pz = v.z(i);
		f32 qx = v.x(j), qz = v.z(j);

		// Repeated vertices make an edge of no length in x/z, which has no line to measure against
		// or slide along.
		if (px == qx && pz == qz) {
			continue;
		}

		if (cdCircleTouchesEdge(px, pz, qx, qz, x, z, radius) && *numcollisions < maxcollisions) {
			cdFillCollision(&collisions[*numcollisions], g, i, prop);
			(*numcollisions)++;
		}
	}
}

void cd00027f78(const geotilei *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions)
{
	cdCollectTouchingEdges(CdTileiVerts{tile}, &tile->header, x, z, radius, prop, collisions, maxcollisions, numcollisions);
}

void cd0002840c(const geotilef *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions)
{
	cdCollectTouchingEdges(CdTilefVerts{tile}, &tile->header, x, z, radius, prop, collisions, maxcollisions, numcollisions);
}

void cd00028638(const geoblock *block, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions)
{
	cdCollectTouchingEdges(CdBlockVerts{block}, &block->header, x, z, radius, prop, collisions, maxcollisions, numcollisions);
}

void cd0002885c(const geocyl *cyl, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions)
{
	// The capacity check has to come first. With a full array, collisions[*numcollisions] is the
	// entry kept for the terminator, and cd000276c8Cyl would write a hit into it.
	if (*numcollisions < maxcollisions && cd000276c8Cyl(cyl, x, z, radius, prop, &collisions[*numcollisions])) {
		(*numcollisions)++;
	}
}

// [SECTION] Collectors

/* The widened x/z range and the height band shared by the collectors. */
static s32 cdTileiNear(const geotilei *tile, const coord *pos, f32 r, s32 checkvertical, f32 ymax, f32 ymin)
{
	// A cheap box test ahead of the exact outline test. For a tile spanning x 0 to 100 and r = 20,
	// a centre at x = 115 passes because 115 <= 120. Box corners let through some circles that
	// miss, so a pass here does not yet mean a touch.
	return pos->x >= TILEI_XMIN(tile) - r && pos->x <= TILEI_XMAX(tile) + r
		&& pos->z >= TILEI_ZMIN(tile) - r && pos->z <= TILEI_ZMAX(tile) + r
		&& (!checkvertical || (TILEI_YMIN(tile) <= pos->y + ymax && TILEI_YMAX(tile) >= pos->y + ymin));
}

static s32 cdTilefNear(const geotilef *tile, const coord *pos, f32 r, s32 checkvertical, f32 ymax, f32 ymin)
{
	return pos->x >= TILEF_XMIN(tile) - r && pos->x <= TILEF_XMAX(tile) + r
		&& pos->z >= TILEF_ZMIN(tile) - r && pos->z <= TILEF_ZMAX(tile) + r
		&& (!checkvertical || (TILEF_YMIN(tile) <= pos->y + ymax && TILEF_YMAX(tile) >= pos->y + ymin));
}

static s32 cdBandMeets(f32 bottom, f32 top, const coord *pos, s32 checkvertical, f32 ymax, f32 ymin)
{
	// Blocks and cylinders get this height test without an x/z box. Bands that just meet count: a
	// block from 50 to 60 meets pos->y = 0 with ymax = 50.
	return !checkvertical || (bottom <= pos->y + ymax && top >= pos->y + ymin);
}

// Walks the packed records from start to end and adds at most one entry per record. numcollisions
// carries over between calls, so one array can gather several rooms and props; the walk ends early
// once the array is full.
void cdCollectGeoForCylFromList(const coord *pos, f32 radius, u8 *start, u8 *end, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, prop *prop, collision *collisions, s32 maxcollisions,
		s32 *numcollisions, s32 roomnum)
{
	u8 *p = start;

	while (p < end && *numcollisions < maxcollisions) {
		s32 size = cdGeoSize(p, end);
		geo *g = (geo *)p;

		// The length of a record of unknown type can't be told, so the next record can't be found
		// either. The walk gives up on the rest of this list but keeps the entries gathered so
		// far.
		if (size == CDGEO_UNKNOWN) {
			sysLogPrintf(LOG_WARNING, "cdCollectGeoForCylFromList: unknown geo->type %d at %p (room %d), aborting geo walk",
					g->type, (void *)g, roomnum);
			return;
		}

		if (size <= 0) {
			// The message reads fields of the record header, so it is logged only when at least
			// four bytes are left to read.
			if (end - p >= 4) {
				sysLogPrintf(LOG_WARNING, "cdCollectGeoForCylFromList: malformed geo (type %d, %d vertices) at %p (room %d), aborting geo walk",
						g->type, g->numvertices, (void *)g, roomnum);
			}
			return;
		}

		// The touch tests write straight into the next free slot. They stand last in each
		// condition below, so the slot is filled only when the record passes everything, and it
		// becomes part of the result when the count goes up.
		collision *c = &collisions[*numcollisions];
		s32 touched = 0;

		switch (g->type) {
		case GEOTYPE_TILE_F: {
			const geotilef *tile = (const geotilef *)p;

			touched = (g->flags & geoflags) && cdTilefNear(tile, pos, radius, checkvertical, ymax, ymin)
				&& cd000272f8FltTile(tile, pos->x, pos->z, radius, prop, c);
			break;
		}
		case GEOTYPE_BLOCK: {
			const geoblock *block = (const geoblock *)p;

			// Blocks are chosen by the requested mask alone; the flags in their own header are not
			// consulted, unlike for the other three types.
			touched = (geoflags & GEOFLAGS_BLOCKMASK)
				&& cdBandMeets(block->ymin, block->ymax, pos, checkvertical, ymax, ymin)
				&& cd000274e0Block(block, pos->x, pos->z, radius, prop, c);
			break;
		}
		case GEOTYPE_CYL: {
			const geocyl *cyl = (const geocyl *)p;

			touched = (g->flags & geoflags) && cdBandMeets(cyl->ymin, cyl->ymax, pos, checkvertical, ymax, ymin)
				&& cd000276c8Cyl(cyl, pos->x, pos->z, radius, prop, c);
			break;
		}
		case GEOTYPE_TILE_I: {
			const geotilei *tile = (const geotilei *)p;

			// The ramp test gets the band from ymin and ymax even when checkvertical is 0, so
			// these values still matter for ramp tiles when the caller turns the vertical check
			// off.
			touched = (g->flags & geoflags) && cdTileiNear(tile, pos, radius, checkvertical, ymax, ymin)
				&& (!(g->flags & GEOFLAG_RAMPWALL) || cdTestRampWall(tile, pos, radius, pos->y + ymin, pos->y + ymax))
				&& cd0002709cIntTile(tile, pos->x, pos->z, radius, prop, c);
			break;
		}
		}

		if (touched) {
			// This must follow the touch test, which resets the room to 0 through cdFillCollision.
			c->room = roomnum;
			(*numcollisions)++;
		}

		p += size;
	}
}

// Gathers whole records, background before props. With room for one entry, a touched wall of a
// room therefore wins over any touched prop. The rooms array ends with -1.
void cdCollectGeoForCyl(const coord *pos, f32 radius, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, collision *collisions, s32 maxcollisions)
{
	s32 count = 0;
	u8 *start;
	u8 *end;

	if (types & CDTYPE_BG) {
		for (s32 i = 0; rooms[i] != -1; i++) {
			if (!cdGetRoomList(rooms[i], &start, &end)) {
				continue;
			}

			cdCollectGeoForCylFromList(pos, radius, start, end, geoflags, checkvertical, ymax, ymin, NULL,
					collisions, maxcollisions, &count, rooms[i]);

			// A full background search skips the props altogether. Here count equals
			// maxcollisions, which is the index of the extra entry for the terminator.
			if (count >= maxcollisions) {
				collisions[count].geo = NULL;
				return;
			}
		}
	}

	s16 propnums[CD_MAXPROPS];
	roomGetProps(rooms, propnums, CD_MAXPROPS);

	// propUpdateGeometry supplies start and end for the prop's own records, so it must succeed
	// before the walk. These hits carry the first room in the prop's list.
	for (s32 i = 0; propnums[i] != -1 && count < maxcollisions; i++) {
		prop *prop = cdGetProp(propnums[i]);

		if (prop && propIsOfCdType(prop, types) && propUpdateGeometry(prop, &start, &end)) {
			cdCollectGeoForCylFromList(pos, radius, start, end, geoflags, checkvertical, ymax, ymin, prop,
					collisions, maxcollisions, &count, prop->rooms[0]);
		}
	}

	collisions[count].geo = NULL;
}

// The edge version of cdCollectGeoForCylFromList. It walks the whole list even when the array is
// full, since the capacity is checked where an entry is added, and it stops silently at a record
// without a usable size.
void cdCollectGeoForCylMoveFromList(u8 *start, u8 *end, const coord *pos, f32 radius, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, prop *prop, collision *collisions, s32 maxcollisions,
		s32 *numcollisions)
{
	u8 *p = start;

	while (p < end) {
		s32 size = cdGeoSize(p, end);

		if (size <= 0) {
			return;
		}

		geo *g = (geo *)p;

		switch (g->type) {
		case GEOTYPE_TILE_F: {
			const geotilef *tile = (const geotilef *)p;

			if ((g->flags & geoflags) && cdTilefNear(tile, pos, radius, checkvertical, ymax, ymin)) {
				cd0002840c(tile, pos->x, pos->z, radius, prop, collisions, maxcollisions, numcollisions);
			}
			break;
		}
		case GEOTYPE_BLOCK: {
			const geoblock *block = (const geoblock *)p;

			if ((geoflags & GEOFLAGS_BLOCKMASK) && cdBandMeets(block->ymin, block->ymax, pos, checkvertical, ymax, ymin)) {
				cd00028638(block, pos->x, pos->z, radius, prop, collisions, maxcollisions, numcollisions);
			}
			break;
		}
		case GEOTYPE_CYL: {
			const geocyl *cyl = (const geocyl *)p;

			if ((g->flags & geoflags) && cdBandMeets(cyl->ymin, cyl->ymax, pos, checkvertical, ymax, ymin)) {
				cd0002885c(cyl, pos->x, pos->z, radius, prop, collisions, maxcollisions, numcollisions);
			}
			break;
		}
		case GEOTYPE_TILE_I: {
			const geotilei *tile = (const geotilei *)p;

			if ((g->flags & geoflags) && cdTileiNear(tile, pos, radius, checkvertical, ymax, ymin)
					&& (!(g->flags & GEOFLAG_RAMPWALL) || cdTestRampWall(tile, pos, radius, pos->y + ymin, pos->y + ymax))) {
				cd00027f78(tile, pos->x, pos->z, radius, prop, collisions, maxcollisions, numcollisions);
			}
			break;
		}
		}

		p += size;
	}
}

// Same sources and order as cdCollectGeoForCyl, but the entries are edges for cd0002901c to
// compare. A full array needs no early exit; further edges are dropped and count never passes
// maxcollisions, so the terminator fits.
void cdCollectGeoForCylMove(const coord *pos, f32 width, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, collision *collisions, s32 maxcollisions)
{
	s32 count = 0;
	u8 *start;
	u8 *end;

	if (types & CDTYPE_BG) {
		for (s32 i = 0; rooms[i] != -1; i++) {
			if (cdGetRoomList(rooms[i], &start, &end)) {
				cdCollectGeoForCylMoveFromList(start, end, pos, width, geoflags, checkvertical, ymax, ymin, NULL,
						collisions, maxcollisions, &count);
			}
		}
	}

	s16 propnums[CD_MAXPROPS];
	roomGetProps(rooms, propnums, CD_MAXPROPS);

	for (s32 i = 0; propnums[i] != -1; i++) {
		prop *prop = cdGetProp(propnums[i]);

		if (prop && propIsOfCdType(prop, types) && propUpdateGeometry(prop, &start, &end)) {
			cdCollectGeoForCylMoveFromList(start, end, pos, width, geoflags, checkvertical, ymax, ymin, prop,
					collisions, maxcollisions, &count);
		}
	}

	collisions[count].geo = NULL;
}

// [SECTION] Ramps

s32 cdTestRampWall(const geotilei *tile, const coord *pos, f32 width, f32 y1, f32 y2)
{
	// With slopes switched off, tiles marked as slopes report 0, and both collectors then leave
	// out those that also carry the ramp flag.
	if (g_Vars.enableslopes == 0 && (tile->header.flags & GEOFLAG_SLOPE)) {
		return 0;
	}

	s32 n = tile->header.numvertices;
	s32 count = 0;
	s32 above = 0;
	s32 below = 0;

	for (s32 i = 0; i < n; i++) {
		s32 j = i + 1 < n ? i + 1 : 0;
		f32 px = tile->vertices[i][0], py = tile->vertices[i][1], pz = tile->vertices[i][2];
		f32 qx = tile->vertices[j][0], qy = tile->vertices[j][1], qz = tile->vertices[j][2];
		f32 t;

		if (px == qx && pz == qz) {
			continue;
		}

		// Finds where along the edge its x (or z) equals the centre's. The axis with the larger
		// extent is used, so the divisor can't be zero once repeated points are skipped. From px =
		// 0 to qx = 10, a centre at x = 4 gives t = 0.4.
		if (fabsf(qz - pz) < fabsf(qx - px)) {
			t = (pos->x - px) / (qx - px);
		} else {
			t = (pos->z - pz) / (qz - pz);
		}

		// The centre lies beyond one end of this edge on the chosen axis, so the edge has no
		// height to offer.
		if (t < 0.0f || t > 1.0f) {
			continue;
		}

		// The edge's height level with the centre: py = 0, qy = 50 and t = 0.4 give 20.
		f32 h = py + (qy - py) * t;

		// The band is narrowed by one unit at both ends so that a surface merely reaching its
		// limit does not count as inside. For a band from 0 to 100, heights from 99 up are above
		// and heights down from 1 are below.
		if (h >= y2 - 1.0f) {
			above++;

			if (below) {
				count++;
			}
		} else if (h <= y1 + 1.0f) {
			below++;

			// One edge above the band and another below it mean that the surface passes through,
			// although neither height lies inside. Heights of 120 and then -10 against a band from
			// 0 to 100 count once, at the second edge.
			if (above) {
				count++;
			}
		} else {
			count++;
		}
	}

	return count;
}

// [SECTION] Volume and footprint tests

s32 cdTestVolume(const coord *pos, f32 width, const RoomNum *rooms, u32 types, s32 checkvertical, f32 ymax, f32 ymin)
{
	// One entry is enough for a yes-or-no answer; the second holds the terminator. The result is 1
	// for a clear volume and 0 for a blocked one, and the obstacle prop is NULL when the
	// background blocks.
	collision collisions[2];

	cdCollectGeoForCyl(pos, width, rooms, types, GEOFLAG_WALL, checkvertical, ymax, ymin, collisions, 1);

	if (collisions[0].geo) {
		cdSetObstacleProp(collisions[0].prop);
		return 0;
	}

	return 1;
}

/*
 * The edge of a collected entry as two coords: a polygon's edge from
 * vertexindex to the next vertex (block outlines at height y), a cylinder's
 * tangent segment facing (fx, fz) at height y.
 */
static void cdGetCollisionEdge(const collision *c, f32 y, f32 fx, f32 fz, coord *e1, coord *e2)
{
	const geo *g = c->geo;
	s32 n = g->numvertices;
	s32 i = c->vertexindex;
	// Closes the outline: on the last vertex the edge runs back to vertex 0. Cylinders ignore both
	// indices.
	s32 j = i + 1 < n ? i + 1 : 0;

	switch (g->type) {
	case GEOTYPE_TILE_I: {
		const geotilei *tile = (const geotilei *)g;
		cdCoordSet(e1, tile->vertices[i][0], tile->vertices[i][1], tile->vertices[i][2]);
		cdCoordSet(e2, tile->vertices[j][0], tile->vertices[j][1], tile->vertices[j][2]);
		break;
	}
	case GEOTYPE_TILE_F: {
		const geotilef *tile = (const geotilef *)g;
		cdCoordSet(e1, tile->vertices[i][0], tile->vertices[i][1], tile->vertices[i][2]);
		cdCoordSet(e2, tile->vertices[j][0], tile->vertices[j][1], tile->vertices[j][2]);
		break;
	}
	case GEOTYPE_BLOCK: {
		const geoblock *block = (const geoblock *)g;
		cdCoordSet(e1, block->vertices[i][0], y, block->vertices[i][1]);
		cdCoordSet(e2, block->vertices[j][0], y, block->vertices[j][1]);
		break;
	}
	case GEOTYPE_CYL: {
		const geocyl *cyl = (const geocyl *)g;
		f32 x1, z1, x2, z2;
		cd00025848(cyl->x, cyl->z, cyl->radius, fx, fz, &x1, &z1, &x2, &z2);
		cdCoordSet(e1, x1, y, z1);
		cdCoordSet(e2, x2, y, z2);
		break;
	}
	}
}

// Tests only the destination pos2, so rooms must be those around pos2. The start pos supplies just
// the height for flat outlines and the side from which a cylinder is seen. Returns 1 when clear,
// or 0 with the obstacle edge and prop stored.
s32 cdExamCylMove01(const coord *pos, const coord *pos2, f32 radius, const RoomNum *rooms, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	collision collisions[2];

	cdCollectGeoForCyl(pos2, radius, rooms, types, GEOFLAG_WALL, checkvertical, ymax, ymin, collisions, 1);

	if (!collisions[0].geo) {
		return 1;
	}

	coord e1;
	coord e2;
	cdGetCollisionEdge(&collisions[0], pos->y, pos->x, pos->z, &e1, &e2);
	cdSetObstacleVtxProp(&e1, &e2, collisions[0].prop);

	return 0;
}

// Picks, from edges touched at the destination, the one with the smallest func0f1579cc value for
// the move from pos along dist, and stores it as the obstacle with that value. Height plays no
// part in the choice, and equal values keep the earlier entry.
void cd0002901c(const coord *pos, const coord *dist, f32 width, collision *collisions)
{
	const collision *best = NULL;
	f32 bestfrac = 0.0f;
	xz move = {dist->x, dist->z};

	for (const collision *c = collisions; c->geo; c++) {
		const geo *g = c->geo;
		widthxz circle = {width, pos->x, pos->z};
		xz e1;
		xz e2;
		s32 n = g->numvertices;
		s32 i = c->vertexindex;
		s32 j = i + 1 < n ? i + 1 : 0;

		switch (g->type) {
		case GEOTYPE_TILE_I: {
			const geotilei *tile = (const geotilei *)g;
			e1 = {(f32)tile->vertices[i][0], (f32)tile->vertices[i][2]};
			e2 = {(f32)tile->vertices[j][0], (f32)tile->vertices[j][2]};
			break;
		}
		case GEOTYPE_TILE_F: {
			const geotilef *tile = (const geotilef *)g;
			e1 = {tile->vertices[i][0], tile->vertices[i][2]};
			e2 = {tile->vertices[j][0], tile->vertices[j][2]};
			break;
		}
		case GEOTYPE_BLOCK: {
			const geoblock *block = (const geoblock *)g;
			e1 = {block->vertices[i][0], block->vertices[i][1]};
			e2 = {block->vertices[j][0], block->vertices[j][1]};
			break;
		}
		case GEOTYPE_CYL: {
			const geocyl *cyl = (const geocyl *)g;
			// A cylinder is reduced to its centre point and its radius is added to the mover's: 30
			// against 20 becomes a circle of 50 against a point. The circle is rebuilt on each
			// pass, so the widening does not carry over to the next entry.
			circle.width = width + cyl->radius;
			e1 = {cyl->x, cyl->z};
			e2 = e1;
			break;
		}
		default:
			continue;
		}

		f32 frac = func0f1579cc(&circle, &e1, &e2, &move);

		if (!best || frac < bestfrac) {
			best = c;
			bestfrac = frac;
		}
	}

	if (best) {
		coord v1;
		coord v2;
		cdGetCollisionEdge(best, pos->y, pos->x, pos->z, &v1, &v2);
		cdSetObstacleVtxPropFlt(&v1, &v2, best->prop, bestfrac);
	}
}

// Collects at dstpos but measures from origpos, so dstrooms must be the rooms of the destination.
// Returns 1 when no edge is touched, otherwise 0 after cd0002901c has chosen the obstacle.
s32 cdExamCylMove02(const coord *origpos, const coord *dstpos, f32 width, const RoomNum *dstrooms, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	collision collisions[21];

	cdCollectGeoForCylMove(dstpos, width, dstrooms, types, GEOFLAG_WALL, checkvertical, ymax, ymin, collisions, 20);

	if (!collisions[0].geo) {
		return 1;
	}

	coord dist;
	cdCoordSet(&dist, dstpos->x - origpos->x, dstpos->y - origpos->y, dstpos->z - origpos->z);
	cd0002901c(origpos, &dist, width, collisions);

	return 0;
}

// Works on the edge held in g_CdEdgeVtx1 and g_CdEdgeVtx2, so it belongs directly after an exam
// that returned 0. It stores the func0f1579cc value for a circle of the given width and marks it
// as set.
void cd000250cc(const coord *pos, const coord *dir, f32 width)
{
	widthxz circle = {width, pos->x, pos->z};
	xz e1 = {g_CdEdgeVtx1.x, g_CdEdgeVtx1.z};
	xz e2 = {g_CdEdgeVtx2.x, g_CdEdgeVtx2.z};
	xz move = {dir->x, dir->z};

	var8009a8b0 = func0f1579cc(&circle, &e1, &e2, &move);
	var8009a8ac = 1;
}

// [SECTION] Line movement tests

#define CD_TRACE_MAX 20

s32 cdTestCylMove01(const coord *pos, const RoomNum *rooms, const coord *targetpos, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	RoomNum endrooms[8];
	RoomNum touched[CD_TRACE_MAX + 1];

	portal00018148(pos, targetpos, rooms, endrooms, touched, CD_TRACE_MAX);

	return cdTestAToB(pos, targetpos, touched, types, GEOFLAG_WALL, 0, checkvertical, ymax, ymin);
}

// Adds a condition to the line test: the rooms reached by the trace must share at least one with
// rooms2. If they don't, the result is 0 before any geometry is tested, just as for a blocked
// line.
s32 cdTestCylMove02(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	RoomNum endrooms[8];
	RoomNum touched[CD_TRACE_MAX + 1];

	func0f065d1c(pos, rooms, pos2, endrooms, touched, CD_TRACE_MAX);

	if (!arrayIntersects(endrooms, rooms2)) {
		return 0;
	}

	return cdTestAToB(pos, pos2, touched, types, GEOFLAG_WALL, 0, checkvertical, ymax, ymin);
}

s32 cdExamCylMove03(const coord *pos, const RoomNum *rooms, const coord *pos2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	RoomNum endrooms[8];
	RoomNum touched[CD_TRACE_MAX + 1];

	portal00018148(pos, pos2, rooms, endrooms, touched, CD_TRACE_MAX);

	return cdExamAToB(pos, pos2, touched, types, GEOFLAG_WALL, 0, checkvertical, ymax, ymin);
}

// rooms2 is an output here. The trace fills it before the line is tested, so it is written even
// when the result is 0.
s32 cdTestCylMove04(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	RoomNum touched[CD_TRACE_MAX + 1];

	portal00018148(pos, pos2, rooms, rooms2, touched, CD_TRACE_MAX);

	return cdTestAToB(pos, pos2, touched, types, GEOFLAG_WALL, 0, checkvertical, ymax, ymin);
}

// Has three results: 0 when the line is blocked, 1 when it is clear and the end rooms share one
// with rooms2, and -1 when it is clear but they share none. As -1 is also non-zero, a plain truth
// test would take it for success.
s32 cdExamCylMove05(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	RoomNum endrooms[8];
	RoomNum touched[CD_TRACE_MAX + 1];

	func0f065d1c(pos, rooms, pos2, endrooms, touched, CD_TRACE_MAX);

	if (!cdExamAToB(pos, pos2, touched, types, GEOFLAG_WALL, 0, checkvertical, ymax, ymin)) {
		return 0;
	}

	if (arrayIntersects(endrooms, rooms2)) {
		return 1;
	}

	// No obstacle caused this failure, so the stored results are cleared rather than left to look
	// like one.
	cdClearResults();
	return -1;
}

s32 cdExamCylMove06(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, f32 width,
		u32 types, s32 checkvertical, f32 ymax, f32 ymin)
{
	s32 result = cdExamCylMove05(pos, rooms, pos2, rooms2, types, checkvertical, ymax, ymin);

	// Only a blocked line leaves an edge to measure. For -1 the results have just been cleared, so
	// cd000250cc must not run.
	if (result == 0) {
		coord dir;
		cdCoordSet(&dir, pos2->x - pos->x, pos2->y - pos->y, pos2->z - pos->z);
		cd000250cc(pos, &dir, width);
	}

	return result;
}

s32 cdExamCylMove07(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin)
{
	RoomNum touched[CD_TRACE_MAX + 1];

	portal00018148(pos, pos2, rooms, rooms2, touched, CD_TRACE_MAX);

	return cdExamAToB(pos, pos2, touched, types, GEOFLAG_WALL, 0, checkvertical, ymax, ymin);
}

// cdExamCylMove07 with the width measurement added after a blocked line. rooms2 is an output,
// filled whether or not the line is clear.
s32 cdExamCylMove08(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, f32 width,
		u32 types, s32 checkvertical, f32 ymax, f32 ymin)
{
	s32 result = cdExamCylMove07(pos, rooms, pos2, rooms2, types, checkvertical, ymax, ymin);

	if (result == 0) {
		coord dir;
		cdCoordSet(&dir, pos2->x - pos->x, pos2->y - pos->y, pos2->z - pos->z);
		cd000250cc(pos, &dir, width);
	}

	return result;
}
