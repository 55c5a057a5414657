/*
 * Ground, floor and ceiling queries.
 *
 * Two families. The vertical search looks straight down (or up) from a point
 * for the nearest tile surface of a mask: among the tiles whose outline holds
 * the point, the highest at or below it (the lowest at or above it). The
 * ground search under a cylinder collects the floor records its footprint
 * touches and picks one: the highest tile under the centre that lies at or
 * below the probe, else (or when slopes are about) the nearest edge or vertex
 * of a touched tile whose height there is at or below the probe. A probe
 * standing exactly on a floor finds that floor, as the vertical search does;
 * a ceiling exactly at the probe's height is above it, not under it (the
 * spawn pool's grid probes from the top of the stage, where the highest
 * ceilings lie). When nothing is found it asks the triangle-mesh world.
 *
 * Heights when nothing is found: -2^32 for a floor, +2^32 for a ceiling.
 *
 * Index:
 *   [SECTION] Height in a tile
 *   [SECTION] Vertical search
 *   [SECTION] Ground under a cylinder
 *   [SECTION] Ladders and marked surfaces
 *   [SECTION] Props on a platform
 */
#include "lib/collision.h"

#include <math.h>

#include "collision_internal.h"
#include "lib/mesh.h"

// [SECTION] Height in a tile

f32 cdFindGroundInFltTile(const geotilef *tile, f32 x, f32 z)
{
	// The plane comes from the first three vertices, whatever the number of vertices. The cross
	// product of the two edges from vertex 0 gives its normal.
	f32 p0x = tile->vertices[0][0];
	f32 p0y = tile->vertices[0][1];
	f32 p0z = tile->vertices[0][2];
	f32 ax = tile->vertices[1][0] - p0x;
	f32 ay = tile->vertices[1][1] - p0y;
	f32 az = tile->vertices[1][2] - p0z;
	f32 bx = tile->vertices[2][0] - p0x;
	f32 by = tile->vertices[2][1] - p0y;
	f32 bz = tile->vertices[2][2] - p0z;
	f32 nx = ay * bz - az * by;
	f32 ny = az * bx - ax * bz;
	f32 nz = ax * by - ay * bx;
	f32 top = TILEF_YMAX(tile);
	f32 bottom = TILEF_YMIN(tile);

	// A plane with no y component in its normal stands upright or has no area, so it has no single
	// height at x/z; the tile's top is used.
	if (ny == 0.0f) {
		return top;
	}

	// Solves the plane equation for y, in doubles because large products nearly cancel. For (0, 0,
	// 0), (10, 10, 0) and (0, 0, 10) the normal is (100, -100, 0) and d is 0, so x = 4 gives -400
	// / -100 = 4.
	f64 d = (f64)nx * p0x + (f64)ny * p0y + (f64)nz * p0z;
	f64 y = (d - (f64)x * nx - (f64)z * nz) / ny;

	// Keeps the height within the tile when the point lies off it or rounding carries it past an
	// end. On the 0 to 10 slope above, x = 12 would give 12 and is held to 10.
	if (y < bottom) {
		y = bottom;
	}

	if (y > top) {
		y = top;
	}

	return (f32)y;
}

// Height on the plane of one fan triangle (0, k, k + 1). The caller names the triangle by its
// middle vertex, which for vertex indices from 1 up is also the start of the edge it is interested
// in.
f32 cdFindGroundInIntTileAtVertex(const geotilei *tile, f32 x, f32 z, s32 vertexindex)
{
	s32 n = tile->header.numvertices;
	s32 k = vertexindex;

	// Edge 0 runs from vertex 0 to 1, which belongs to triangle (0, 1, 2), so index 0 becomes 1.
	// Out-of-range indices do the same.
	if (k <= 0 || k >= n) {
		k = 1;
	}

	s32 m = (k + 1) % n;

	// For the closing edge the next vertex would be 0 again and the triangle would collapse. With
	// four vertices, k = 3 gives (0, 3, 1), which still holds both ends of the edge from 3 to 0.
	if (m == 0) {
		m = 1;
	}

	s32 p0x = tile->vertices[0][0];
	s32 p0y = tile->vertices[0][1];
	s32 p0z = tile->vertices[0][2];
	f32 ax = (f32)(tile->vertices[k][0] - p0x);
	f32 ay = (f32)(tile->vertices[k][1] - p0y);
	f32 az = (f32)(tile->vertices[k][2] - p0z);
	f32 bx = (f32)(tile->vertices[m][0] - p0x);
	f32 by = (f32)(tile->vertices[m][1] - p0y);
	f32 bz = (f32)(tile->vertices[m][2] - p0z);
	// The sums need 64 bits: edges of 2000 units can give a component of 4,000,000, and at a
	// coordinate of 2000 the product in d is 8,000,000,000, beyond 32 bits.
	s64 nx = (s64)(ay * bz - az * by);
	s64 ny = (s64)(az * bx - ax * bz);
	s64 nz = (s64)(ax * by - ay * bx);
	s64 d = nx * p0x + ny * p0y + nz * p0z;
	f32 top = TILEI_YMAX(tile);
	f32 bottom = TILEI_YMIN(tile);

	if (ny == 0) {
		return top;
	}

	f64 y = ((f64)d - (f64)x * (f64)nx - (f64)z * (f64)nz) / (f64)ny;

	if (y < bottom) {
		y = bottom;
	}

	if (y > top) {
		y = top;
	}

	return (f32)y;
}

f32 cdFindGroundInIntTile(const geotilei *tile, f32 x, f32 z)
{
	s32 n = tile->header.numvertices;
	// The last fan triangle is the default, used when the loop finds no change of side.
	s32 index = n - 2;

	if (n == 3) {
		index = 1;
	} else {
		// Find the fan triangle (0, i, i + 1) holding the point: the first
		// diagonal 0-i that the point lies on the other side of.
		f32 p0x = tile->vertices[0][0];
		f32 p0z = tile->vertices[0][2];
		s32 side = 0;

		for (s32 i = 1; i < n; i++) {
			f32 pix = tile->vertices[i][0];
			f32 piz = tile->vertices[i][2];
			f32 s = (p0z - piz) * (x - pix) - (p0x - pix) * (z - piz);

			// A point exactly on this line has no side, so it neither sets nor flips the side.
			if (s == 0.0f) {
				continue;
			}

			s32 thisside = s > 0.0f ? 1 : -1;

			if (side == 0) {
				side = thisside;
			} else if (thisside != side) {
				// For x/z corners (0, 0), (10, 0), (10, 10), (0, 10) and point (2, 8), s is 80, 60
				// and then -20. The flip at i = 3 picks index 2, the triangle (0, 2, 3).
				index = i - 1;
				break;
			}
		}
	}

	return cdFindGroundInIntTileAtVertex(tile, x, z, index);
}

// [SECTION] Vertical search

static s32 cdVerticalImproves(f32 g, const coord *pos, f32 best, s32 ceiling)
{
	// A height level with the point is accepted, but one level with the best so far is not, so the
	// first of equal tiles is kept.
	return ceiling ? (g >= pos->y && g < best) : (g <= pos->y && g > best);
}

// Searches one record list and improves on the best height passed in through groundptr. The
// outputs change only on an improvement, so one set can be carried across lists; the return value
// tells whether this list improved it. Blocks and cylinders are stepped over.
s32 cd00026a04(const coord *pos, u8 *start, u8 *end, u16 geoflags, s32 room, geo **tileptr,
		s32 *roomptr, f32 *groundptr, s32 ceiling)
{
	s32 improved = 0;
	u8 *p = start;

	while (p < end) {
		s32 size = cdGeoSize(p, end);

		if (size <= 0) {
			break;
		}

		geo *g = (geo *)p;

		if (g->type == GEOTYPE_TILE_I && (g->flags & geoflags)) {
			const geotilei *tile = (const geotilei *)p;

			// The box tests come before the costlier outline test. For floors only the tile's
			// lowest height is compared, because a sloping tile can reach above the point and
			// still have its surface below it there; cdVerticalImproves checks the actual height.
			if (pos->x >= TILEI_XMIN(tile) && pos->x <= TILEI_XMAX(tile)
					&& pos->z >= TILEI_ZMIN(tile) && pos->z <= TILEI_ZMAX(tile)
					&& (ceiling ? TILEI_YMAX(tile) >= pos->y : pos->y >= TILEI_YMIN(tile))
					&& cdIs2dPointInIntTile(tile, pos->x, pos->z)) {
				f32 ground = cdFindGroundInIntTile(tile, pos->x, pos->z);

				if (cdVerticalImproves(ground, pos, *groundptr, ceiling)) {
					*groundptr = ground;
					*tileptr = g;
					*roomptr = room;
					improved = 1;
				}
			}
		} else if (g->type == GEOTYPE_TILE_F && (g->flags & geoflags)) {
			const geotilef *tile = (const geotilef *)p;

			if (pos->x >= TILEF_XMIN(tile) && pos->x <= TILEF_XMAX(tile)
					&& pos->z >= TILEF_ZMIN(tile) && pos->z <= TILEF_ZMAX(tile)
					&& (ceiling ? TILEF_YMAX(tile) >= pos->y : pos->y >= TILEF_YMIN(tile))
					&& cdIs2dPointInFltTile(tile, pos->x, pos->z)) {
				f32 ground = cdFindGroundInFltTile(tile, pos->x, pos->z);

				if (cdVerticalImproves(ground, pos, *groundptr, ceiling)) {
					*groundptr = ground;
					*tileptr = g;
					*roomptr = room;
					improved = 1;
				}
			}
		}

		p += size;
	}

	return improved;
}

// Searches the rooms first and then the props in them, carrying one best height through both.
// geoptr, roomptr and groundptr must be valid; propptr may be NULL. With nothing found the tile is
// NULL and the room is 0.
void cdFindClosestVertical(const coord *pos, const RoomNum *rooms, u16 geoflags, geo **geoptr,
		s32 *roomptr, f32 *groundptr, prop **propptr, s32 ceiling)
{
	f32 best = ceiling ? CD_NOCEILING : CD_NOFLOOR;
	geo *found = NULL;
	s32 room = 0;
	prop *owner = NULL;
	u8 *start;
	u8 *end;

	for (s32 i = 0; rooms[i] != -1; i++) {
		if (cdGetRoomList(rooms[i], &start, &end)) {
			cd00026a04(pos, start, end, geoflags, rooms[i], &found, &room, &best, ceiling);
		}
	}

	s16 propnums[CD_MAXPROPS];
	roomGetProps(rooms, propnums, CD_MAXPROPS);

	for (s32 i = 0; propnums[i] != -1; i++) {
		prop *prop = cdGetProp(propnums[i]);

		if (prop && propUpdateGeometry(prop, &start, &end)) {
			// Props must beat the room tiles strictly, so at equal height the room tile stays and
			// owner remains NULL. Otherwise owner is the last prop that improved the height.
			if (cd00026a04(pos, start, end, geoflags, prop->rooms[0], &found, &room, &best, ceiling)) {
				owner = prop;
			}
		}
	}

	*geoptr = found;
	*roomptr = room;
	*groundptr = best;

	if (propptr) {
		*propptr = owner;
	}
}

// Returns CD_NOFLOOR when no tile is found. The colour and type are still requested then, with a
// NULL tile.
f32 cdFindFloorYColourTypeAtPos(const coord *pos, const RoomNum *rooms, u16 *floorcol, u8 *floortype)
{
	geo *geo;
	s32 room;
	f32 y;

	cdFindClosestVertical(pos, rooms, GEOFLAG_FLOOR | GEOFLAG_CEILING, &geo, &room, &y, NULL, 0);

	if (floorcol) {
		cdGetFloorCol(geo, floorcol);
	}

	if (floortype) {
		cdGetFloorType(geo, floortype);
	}

	return y;
}

// Room 0 is also what comes back when nothing is found, so the result alone does not tell the two
// cases apart.
s32 cdFindFloorRoomAtPos(const coord *pos, const RoomNum *nearrooms)
{
	geo *geo;
	s32 room;
	f32 y;

	cdFindClosestVertical(pos, nearrooms, GEOFLAG_FLOOR | GEOFLAG_CEILING, &geo, &room, &y, NULL, 0);

	return room;
}

static s32 cdFindVerticalRoomYColourFlags(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcolptr,
		u16 *flagsptr, s32 ceiling)
{
	geo *geo;
	s32 room;
	f32 ground;

	cdFindClosestVertical(pos, rooms, GEOFLAG_FLOOR | GEOFLAG_CEILING, &geo, &room, &ground, NULL, ceiling);

	// y and flags are written only when a tile is found. Callers that read them must set them
	// beforehand or they keep whatever they held.
	if (geo) {
		if (y) {
			*y = ground;
		}

		if (flagsptr) {
			*flagsptr = geo->flags;
		}
	}

	if (floorcolptr) {
		cdGetFloorCol(geo, floorcolptr);
	}

	return room;
}

s32 cdFindFloorRoomYColourFlagsAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcolptr, u16 *flagsptr)
{
	return cdFindVerticalRoomYColourFlags(pos, rooms, y, floorcolptr, flagsptr, 0);
}

s32 cdFindCeilingRoomYColourFlagsAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcolptr, u16 *flagsptr)
{
	return cdFindVerticalRoomYColourFlags(pos, rooms, y, floorcolptr, flagsptr, 1);
}

// Of the outputs, y and normal stay untouched when nothing is found, while propptr is written in
// any case: NULL for a room tile or no tile, otherwise the prop that owns the floor.
s32 cdFindFloorRoomYColourNormalPropAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcol,
		coord *normal, prop **propptr)
{
	geo *geo;
	s32 room;
	f32 ground;
	prop *owner;

	cdFindClosestVertical(pos, rooms, GEOFLAG_FLOOR | GEOFLAG_CEILING, &geo, &room, &ground, &owner, 0);

	if (geo) {
		if (y) {
			*y = ground;
		}

		if (normal) {
			cdGetGeoNormal(geo, normal);
		}
	}

	if (floorcol) {
		cdGetFloorCol(geo, floorcol);
	}

	if (propptr) {
		*propptr = owner;
	}

	return room;
}

s32 cdFindCeilingRoomYColourFlagsNormalAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcol,
		u16 *flagsptr, coord *normal)
{
	geo *geo;
	s32 room;
	f32 ground;

	cdFindClosestVertical(pos, rooms, GEOFLAG_FLOOR | GEOFLAG_CEILING, &geo, &room, &ground, NULL, 1);

	if (geo) {
		if (y) {
			*y = ground;
		}

		if (normal) {
			cdGetGeoNormal(geo, normal);
		}

		if (flagsptr) {
			*flagsptr = geo->flags;
		}
	}

	if (floorcol) {
		cdGetFloorCol(geo, floorcol);
	}

	return room;
}

// [SECTION] Ground under a cylinder

/* Whether a record's height counts as ground for the probe: below it, or level with it when the record is a floor. */
static bool s_groundForProbe(const geo *g, f32 ground, const coord *pos)
{
	return ground < pos->y || (ground == pos->y && (g->flags & GEOFLAG_FLOOR));
}

// Works in stages over the NULL-terminated array: it marks the tiles under the centre, takes the
// highest suitable one, then looks at edges of the others if that gave nothing or a slope is near.
// It overwrites each entry's intile. collisionptr becomes NULL when nothing suits.
f32 cdFindGroundFromList(collision *collisions, const coord *pos, collision **collisionptr, f32 width)
{
	s32 slopeseen = 0;
	s32 anyintile = 0;
	f32 best = CD_NOFLOOR;
	collision *chosen = NULL;

	// Classify: does the probe point lie in each tile?
	for (collision *c = collisions; c->geo; c++) {
		geo *g = c->geo;
		c->intile = 0;

		if (g->type == GEOTYPE_TILE_I) {
			// Edge-only tiles are never treated as lying under the centre, so they can be chosen
			// only in the edge search.
			if (!(g->flags & GEOFLAG_EDGEONLY)) {
				c->intile = cdIs2dPointInIntTile((const geotilei *)g, pos->x, pos->z);

				// Set by any touched slope, even when the centre is outside it; this alone keeps
				// the edge search from being skipped.
				if (g->flags & GEOFLAG_SLOPE) {
					slopeseen = 1;
				}
			}
		} else if (g->type == GEOTYPE_TILE_F) {
			c->intile = cdIs2dPointInFltTile((const geotilef *)g, pos->x, pos->z);
		}

		if (c->intile) {
			anyintile = 1;
		}
	}

	if (anyintile) {
		// Highest tile under the centre at or below the probe; tiles
		// whose ground may lie above it come second.
		for (collision *c = collisions; c->geo; c++) {
			geo *g = c->geo;

			if (!c->intile || (g->type == GEOTYPE_TILE_I && (g->flags & GEOFLAG_STEP))) {
				continue;
			}

			f32 ground = g->type == GEOTYPE_TILE_I
				? cdFindGroundInIntTile((const geotilei *)g, pos->x, pos->z)
				: cdFindGroundInFltTile((const geotilef *)g, pos->x, pos->z);

			// Equal heights go to the later entry here, the opposite of the vertical search.
			if (ground >= best && s_groundForProbe(g, ground, pos)) {
				best = ground;
				chosen = c;
			}
		}

		for (collision *c = collisions; c->geo; c++) {
			geo *g = c->geo;

			if (!c->intile || g->type != GEOTYPE_TILE_I || !(g->flags & GEOFLAG_STEP)) {
				continue;
			}

			f32 ground = cdFindGroundInIntTile((const geotilei *)g, pos->x, pos->z);

			// A step tile may lie above the probe, but only while nothing else has been chosen.
			// With the probe at 100, a step at 110 is taken when there is no floor below it, and
			// passed over when one was found at 90.
			if (ground >= best && (s_groundForProbe(g, ground, pos) || !chosen)) {
				best = ground;
				chosen = c;
			}
		}

		// The tile under the centre settles it when no slope is touched. Otherwise the edge search
		// goes on with this tile as the fallback.
		if (chosen && !slopeseen) {
			*collisionptr = chosen;
			return best;
		}
	}

	// Nearest edge or vertex of the tiles the centre is not in.
	f32 bestdist = 4294967296.0f;
	s32 found = chosen != NULL;
	s32 lastdie = 0;
	// Fixed before the loop. With a tile already chosen, only integer slope tiles are looked at,
	// and as bestdist starts at 2^32, the first suitable slope edge replaces the chosen tile
	// whatever their heights.
	s32 onlyslopes = found;

	for (collision *c = collisions; c->geo; c++) {
		geo *g = c->geo;

		if (c->intile) {
			continue;
		}

		if (g->type == GEOTYPE_TILE_I) {
			const geotilei *tile = (const geotilei *)g;
			s32 isdie = (g->flags & GEOFLAG_EDGEONLY) != 0;

			if (onlyslopes && !(g->flags & GEOFLAG_SLOPE)) {
				continue;
			}

			// Edge-only tiles are a last resort, considered only until anything has been found.
			if (isdie && found) {
				continue;
			}

			s32 n = g->numvertices;

			for (s32 i = 0; i < n; i++) {
				s32 j = i + 1 < n ? i + 1 : 0;
				f32 px = tile->vertices[i][0];
				f32 pz = tile->vertices[i][2];
				f32 qx = tile->vertices[j][0];
				f32 qz = tile->vertices[j][2];
				f32 sd = cd00025654(px, pz, qx, qz, pos->x, pos->z);
				f32 d = fabsf(sd);

				// After an edge-only hit, later edges of integer tiles are let through at any
				// distance, so an ordinary tile can replace it even from further away.
				if (!(d < bestdist || lastdie)) {
					continue;
				}

				f32 ground;
				f32 dist;

				if (cd00025774(px, pz, qx, qz, pos->x, pos->z)) {
					f32 len = cd00025724(px, pz, qx, qz);
					// Drops the centre onto the edge, moving it by the signed distance at right
					// angles to the edge. For an edge from (0, 0) to (10, 0), a centre at (4, 3)
					// and sd = -3, the foot is (4, 0).
					f32 fx = pos->x - (qz - pz) * sd / len;
					f32 fz = pos->z + (qx - px) * sd / len;
					// Passing i picks a fan triangle that holds this edge, so the height is read
					// from the plane next to it.
					ground = cdFindGroundInIntTileAtVertex(tile, fx, fz, i);
					dist = d;
				} else {
					f32 d1 = cd00025724(pos->x, pos->z, px, pz);
					f32 d2 = cd00025724(pos->x, pos->z, qx, qz);

					if (d1 < d2) {
						ground = cdFindGroundInIntTileAtVertex(tile, px, pz, i);
						dist = d1;
					} else {
						ground = cdFindGroundInIntTileAtVertex(tile, qx, qz, i);
						dist = d2;
					}

					// The nearer end is further away than the endless line, so the distance is
					// compared again. With bestdist = 3, an edge whose line is 1 away but whose
					// end is 4 away passes the first test and fails here.
					if (!(dist < bestdist || lastdie)) {
						continue;
					}
				}

				// As under the centre, step tiles may lie above the probe. Here they are not held
				// back until the others fail; the distance decides.
				if (s_groundForProbe(g, ground, pos) || (g->flags & GEOFLAG_STEP)) {
					best = ground;
					bestdist = dist;
					found = 1;
					lastdie = isdie;
					chosen = c;
				}
			}
		} else if (g->type == GEOTYPE_TILE_F) {
			const geotilef *tile = (const geotilef *)g;

			// Float tiles don't take part once a tile under the centre is chosen and only slopes
			// can still replace it.
			if (onlyslopes) {
				continue;
			}

			s32 n = g->numvertices;

			for (s32 i = 0; i < n; i++) {
				s32 j = i + 1 < n ? i + 1 : 0;
				f32 px = tile->vertices[i][0];
				f32 pz = tile->vertices[i][2];
				f32 qx = tile->vertices[j][0];
				f32 qz = tile->vertices[j][2];
				f32 sd = cd00025654(px, pz, qx, qz, pos->x, pos->z);
				f32 d = fabsf(sd);

				if (!(d < bestdist)) {
					continue;
				}

				f32 ground;
				f32 dist;

				if (cd00025774(px, pz, qx, qz, pos->x, pos->z)) {
					f32 len = cd00025724(px, pz, qx, qz);
					f32 fx = pos->x - (qz - pz) * sd / len;
					f32 fz = pos->z + (qx - px) * sd / len;
					ground = cdFindGroundInFltTile(tile, fx, fz);
					dist = d;
				} else {
					f32 d1 = cd00025724(pos->x, pos->z, px, pz);
					f32 d2 = cd00025724(pos->x, pos->z, qx, qz);

					if (d1 < d2) {
						ground = cdFindGroundInFltTile(tile, px, pz);
						dist = d1;
					} else {
						ground = cdFindGroundInFltTile(tile, qx, qz);
						dist = d2;
					}

					if (!(dist < bestdist)) {
						continue;
					}
				}

				// Float tiles get no exception for steps, so the height must count as ground for
				// the probe. Taking one also ends the special treatment after an edge-only hit.
				if (s_groundForProbe(g, ground, pos)) {
					best = ground;
					bestdist = dist;
					found = 1;
					lastdie = 0;
					chosen = c;
				}
			}
		}
	}

	*collisionptr = chosen;
	return best;
}

// Looks for ground under the footprint and reports its details. All output pointers may be NULL,
// but lift is written only when inlift is given too.
f32 cdFindGroundInfoAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol, u8 *floortype,
		u16 *floorflags, RoomNum *floorroom, s32 *inlift, prop **lift)
{
	collision collisions[21];
	collision *chosen = NULL;

	// The vertical check is off, so floors at any height are gathered, and cdFindGroundFromList
	// sorts out those above the probe. Ramp tiles still go through cdTestRampWall, with a band of
	// no height at pos->y.
	cdCollectGeoForCyl(pos, radius, rooms, CDTYPE_ALL, GEOFLAG_FLOOR | GEOFLAG_CEILING, 0, 0.0f, 0.0f,
			collisions, 20);

	f32 ground = cdFindGroundFromList(collisions, pos, &chosen, radius);

	s32 meshfloor = 0;

	// The mesh world is asked only when no tile was chosen. A mesh floor supplies a height but no
	// record, so colour and type are requested with NULL and the room is -1.
	if (!chosen) {
		f32 normaly = 1.0f;
		f32 meshground;

		meshfloor = meshFindFloorAt(pos, radius, &meshground, &normaly);

		if (meshfloor) {
			ground = meshground;
		}
	}

	geo *g = chosen ? chosen->geo : NULL;

	if (floorcol) {
		cdGetFloorCol(g, floorcol);
	}

	if (floortype) {
		cdGetFloorType(g, floortype);
	}

	// With neither a tile nor a mesh floor, floorflags keeps the caller's value.
	if (floorflags) {
		if (g) {
			*floorflags = g->flags;
		} else if (meshfloor) {
			*floorflags = GEOFLAG_FLOOR;
		}
	}

	if (floorroom) {
		*floorroom = chosen ? (RoomNum)chosen->room : -1;
	}

	if (inlift) {
		if (g && g->type == GEOTYPE_TILE_F && (g->flags & GEOFLAG_LIFTFLOOR)) {
			*inlift = 1;

			if (lift) {
				*lift = chosen->prop;
			}

			// Replaces the type read from the tile, so it must come after cdGetFloorType. It
			// applies only when the caller asks for both inlift and floortype.
			if (chosen->prop && chosen->prop->obj && chosen->prop->obj->modelnum == 228 && floortype) {
				*floortype = 4;
			}
		} else {
			*inlift = 0;

			if (lift) {
				*lift = NULL;
			}
		}
	}

	return ground;
}

f32 cdFindGroundAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol, u8 *floortype)
{
	return cdFindGroundInfoAtCyl(pos, radius, rooms, floorcol, floortype, NULL, NULL, NULL, NULL);
}

// [SECTION] Ladders and marked surfaces

s32 cdFindLadder(const coord *pos, f32 width, f32 ymax, f32 ymin, const RoomNum *rooms, u16 geoflags,
		coord *laddernormal)
{
	// Takes the first matching background record in the height band. laddernormal is left
	// untouched when there is none.
	collision collisions[2];

	cdCollectGeoForCyl(pos, width, rooms, CDTYPE_BG, geoflags, 1, ymax, ymin, collisions, 1);

	if (!collisions[0].geo) {
		return 0;
	}

	geo *g = collisions[0].geo;
	coord normal;
	coord r;

	cdGetGeoNormal(g, &normal);

	// Turn a tile's normal towards the probe. Blocks and cylinders report
	// (0, 1, 0) as it stands.
	if (g->type == GEOTYPE_TILE_I) {
		const geotilei *tile = (const geotilei *)g;
		cdCoordSet(&r, tile->vertices[0][0], tile->vertices[0][1], tile->vertices[0][2]);
	} else if (g->type == GEOTYPE_TILE_F) {
		const geotilef *tile = (const geotilef *)g;
		cdCoordSet(&r, tile->vertices[0][0], tile->vertices[0][1], tile->vertices[0][2]);
	} else {
		// Using the probe itself as the reference point makes the product below zero, so this
		// normal is not turned.
		r = *pos;
	}

	// A negative product means that the normal points away from the probe. With the tile at x =
	// 50, normal (1, 0, 0) and the probe at x = 20, it is -30, so the normal becomes (-1, 0, 0).
	if ((pos->x - r.x) * normal.x + (pos->y - r.y) * normal.y + (pos->z - r.z) * normal.z < 0.0f) {
		normal.x = -normal.x;
		normal.y = -normal.y;
		normal.z = -normal.z;
	}

	*laddernormal = normal;
	return 1;
}

s32 cd0002a13c(const coord *pos, f32 radius, f32 ymax, f32 ymin, const RoomNum *rooms, u16 geoflags)
{
	collision collisions[2];

	cdCollectGeoForCyl(pos, radius, rooms, CDTYPE_BG, geoflags, 1, ymax, ymin, collisions, 1);

	return collisions[0].geo != NULL;
}

// [SECTION] Props on a platform

/* Whether pos stands on one of the platform's upper float tiles. */
static s32 cdStandsOnShape(u8 *start, u8 *end, const coord *pos)
{
	// Only a lower limit is set on the height: pos must be at or over the tile's surface, with no
	// bound on how far over it. Integer tiles, blocks and cylinders are ignored.
	u8 *p = start;

	while (p < end) {
		s32 size = cdGeoSize(p, end);

		if (size <= 0) {
			break;
		}

		geo *g = (geo *)p;

		if (g->type == GEOTYPE_TILE_F && (g->flags & (GEOFLAG_FLOOR | GEOFLAG_CEILING))) {
			const geotilef *tile = (const geotilef *)p;

			if (pos->x >= TILEF_XMIN(tile) && pos->x <= TILEF_XMAX(tile)
					&& pos->z >= TILEF_ZMIN(tile) && pos->z <= TILEF_ZMAX(tile)
					&& pos->y >= TILEF_YMIN(tile)
					&& cdIs2dPointInFltTile(tile, pos->x, pos->z)
					&& pos->y >= cdFindGroundInFltTile(tile, pos->x, pos->z)) {
				return 1;
			}
		}

		p += size;
	}

	return 0;
}

void cdGetPropsOnPlatform(prop *platform, s16 *propnums, s32 maxlen)
{
	u8 *start;
	u8 *end;
	s32 count = 0;

	// Without an array, or without room even for the terminator, nothing is written.
	if (!propnums || maxlen < 1) {
		return;
	}

	// If the platform has no geometry to offer, the result is an empty list holding just -1.
	if (propUpdateGeometry(platform, &start, &end)) {
		s16 candidates[CD_MAXPROPS];
		roomGetProps(platform->rooms, candidates, CD_MAXPROPS);

		for (s32 i = 0; candidates[i] != -1; i++) {
			prop *prop = cdGetProp(candidates[i]);

			// The platform is listed in its own rooms, so it has to be left out explicitly.
			if (!prop || prop == platform || !cdStandsOnShape(start, end, &prop->pos)) {
				continue;
			}

			// Keeps the terminator inside the array. With maxlen = 10, at most eight props are
			// stored and -1 goes to index 8 at the latest; further props are left out without
			// notice.
			if (count >= maxlen - 2) {
				break;
			}

			propnums[count++] = candidates[i];
		}
	}

	propnums[count] = -1;
}
