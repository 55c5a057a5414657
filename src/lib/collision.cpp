/*
 * Collision geometry and the shared collision result.
 *
 * Every collision query walks lists of geometry records (lib/collision.h):
 * one list per room of the stage, taken from the stage's tile block, and one
 * per prop that has a shape, from propUpdateGeometry. A walker steps through
 * [start, end) record by record; cdGeoSize checks each record before it is
 * read, and a record that is malformed or of an unknown type ends the walk
 * of its list, because stage data comes from outside.
 *
 * Queries that take rooms and a collision-type mask walk the rooms' lists
 * first (when the mask has 0x20), in array order, then the props that
 * roomGetProps finds in those rooms and that propIsOfCdType accepts. Queries
 * that stop at the first obstacle therefore report room geometry before any
 * prop.
 *
 * The result state is one set of globals written by the query that last
 * found an obstacle and read back through the getters. Its presence flags
 * say which parts the last result set; the recorded geo pointer survives
 * every setter but cdSetObstacleVtxColPropFltGeo, so the geo getters may
 * describe an earlier result.
 *
 * Index:
 *   [SECTION] Stage tile data
 *   [SECTION] Result state
 *   [SECTION] Geometry getters
 *   [SECTION] Point tests
 *   [SECTION] Plane primitives
 *   [SECTION] Empty entries
 */
#include "lib/collision.h"

#include <math.h>
#include <stddef.h>

#include "collision_internal.h"
#include "system.h"

static_assert(offsetof(geotilei, floortype) == 4, "geotilei layout");
static_assert(offsetof(geotilei, xmin) == 6, "geotilei layout");
static_assert(offsetof(geotilei, zmax) == 11, "geotilei layout");
static_assert(offsetof(geotilei, floorcol) == 12, "geotilei layout");
static_assert(offsetof(geotilei, vertices) == 14, "geotilei layout");
static_assert(offsetof(geotilef, min) == 6, "geotilef layout");
static_assert(offsetof(geotilef, max) == 9, "geotilef layout");
static_assert(offsetof(geotilef, floorcol) == 12, "geotilef layout");
static_assert(offsetof(geotilef, vertices) == 16, "geotilef layout");
static_assert(offsetof(geoblock, ymax) == 4, "geoblock layout");
static_assert(offsetof(geoblock, ymin) == 8, "geoblock layout");
static_assert(offsetof(geoblock, vertices) == 12, "geoblock layout");
static_assert(sizeof(geoblock) == GEOBLOCK_SIZE, "geoblock layout");
static_assert(offsetof(geocyl, radius) == 20, "geocyl layout");
static_assert(sizeof(geocyl) == GEOCYL_SIZE, "geocyl layout");
static_assert(alignof(geotilef) == 2 && alignof(geoblock) == 2 && alignof(geocyl) == 2, "geo alignment");

// [SECTION] Stage tile data

s32 cdCheckTileRooms(const u8 *block, u32 size)
{
	if (!block || size < 8) {
		if (block) {
			sysLogPrintf(LOG_WARNING, "TILES: tile data of %u bytes is too short, no rooms kept", size);
		}
		return 0;
	}

	u32 count;
	memcpy(&count, block, sizeof(count));

	// The offsets table itself must fit: 4 + 4 * (count + 1) bytes.
	if (count > (size - 8) / 4) {
		sysLogPrintf(LOG_WARNING, "TILES: room count %u does not fit the tile data (%u bytes), no rooms kept",
				count, size);
		return 0;
	}

	u32 headerlen = 4 + 4 * (count + 1);
	u32 prev;
	memcpy(&prev, block + 4, sizeof(prev));

	if (prev < headerlen || prev > size || (prev & 1)) {
		sysLogPrintf(LOG_WARNING, "TILES: room 0 offset %u outside the tile data (%u bytes), no rooms kept",
				prev, size);
		return 0;
	}

	for (u32 r = 0; r < count; r++) {
		u32 next;
		memcpy(&next, block + 4 + 4 * (r + 1), sizeof(next));

		if (next < prev || next > size || (next & 1)) {
			sysLogPrintf(LOG_WARNING, "TILES: room %u ends at offset %u outside the tile data (%u bytes), %u of %u rooms kept",
					r, next, size, r, count);
			return (s32)r;
		}

		prev = next;
	}

	return (s32)count;
}

// [SECTION] Result state

coord g_CdEdgeVtx1;
coord g_CdEdgeVtx2;
s32 var8009a8b4;
prop *g_CdObstacleProp;
coord g_CdObstaclePos;
s32 var8009a8d8;
f32 var8009a8b0;
s32 var8009a8ac;
f32 var8009a8f0;
s32 var8009a8ec;
geo *g_CdObstacleGeo;
s32 var8005f038;
coord g_CdPos1;
coord g_CdPos2;
s32 g_CdHasSavedPos;
geoblock g_CdSavedBlock;
s32 g_CdHasSavedBlock;

/* Clears everything a setter does not set: every presence flag. */
static void cdResetFlags(void)
{
	var8009a8b4 = 0;
	var8009a8d8 = 0;
	var8009a8ac = 0;
	var8009a8ec = 0;
	var8005f038 = 0;
	g_CdHasSavedPos = 0;
	g_CdHasSavedBlock = 0;
}

static void cdSetEdge(const coord *vtx1, const coord *vtx2)
{
	g_CdEdgeVtx1 = *vtx1;
	g_CdEdgeVtx2 = *vtx2;
	var8009a8b4 = 1;
}

void cdClearResults(void)
{
	cdResetFlags();
	g_CdObstacleProp = NULL;
}

void cdSetObstacleProp(prop *prop)
{
	cdResetFlags();
	g_CdObstacleProp = prop;
}

void cdSetObstacleVtxProp(const coord *vtx1, const coord *vtx2, prop *prop)
{
	cdResetFlags();
	cdSetEdge(vtx1, vtx2);
	g_CdObstacleProp = prop;
}

void cdSetObstacleVtxPropFlt(const coord *vtx1, const coord *vtx2, prop *prop, f32 frac)
{
	cdResetFlags();
	cdSetEdge(vtx1, vtx2);
	g_CdObstacleProp = prop;
	var8009a8b0 = frac;
	var8009a8ac = 1;
}

void cdSetObstacleVtxColProp(const coord *vtxpos1, const coord *vtxpos2, const coord *collisionpos, prop *prop)
{
	cdResetFlags();
	cdSetEdge(vtxpos1, vtxpos2);
	g_CdObstacleProp = prop;
	g_CdObstaclePos = *collisionpos;
	var8009a8d8 = 1;
}

void cdSetObstacleVtxColPropFltGeo(const coord *vtxpos1, const coord *vtxpos2, const coord *collisionpos,
		prop *prop, f32 sqdist, geo *geo)
{
	cdResetFlags();
	cdSetEdge(vtxpos1, vtxpos2);
	g_CdObstacleProp = prop;
	g_CdObstaclePos = *collisionpos;
	var8009a8d8 = 1;
	var8009a8f0 = sqdist;
	var8009a8ec = 1;
	g_CdObstacleGeo = geo;
	var8005f038 = 1;
}

void cdSetSavedPos(const coord *pos1, const coord *pos2)
{
	g_CdPos1 = *pos1;
	g_CdPos2 = *pos2;
	g_CdHasSavedPos = 1;
}

void cdSetSavedBlock(const geoblock *block)
{
	memcpy(&g_CdSavedBlock, block, sizeof(g_CdSavedBlock));
	g_CdHasSavedBlock = 1;
}

void cdGetEdge(coord *vtx1, coord *vtx2, u32 line, const char *file)
{
	*vtx1 = g_CdEdgeVtx1;
	*vtx2 = g_CdEdgeVtx2;
}

coord cdEdgeNormalXZ(const coord *vtx1, const coord *vtx2)
{
	coord n = {{{vtx2->z - vtx1->z, 0.0f, vtx1->x - vtx2->x}}};
	const f32 len = sqrtf(n.x * n.x + n.z * n.z);
	if (len > 0.0f) {
		n.x /= len;
		n.z /= len;
	} else {
		n = {{{0.0f, 0.0f, 1.0f}}};
	}
	return n;
}

void cdGetPos(coord *pos, u32 line, const char *file)
{
	*pos = g_CdObstaclePos;
}

prop *cdGetObstacleProp(void)
{
	return g_CdObstacleProp;
}

f32 cd00024e98(void)
{
	return var8009a8b0;
}

s32 cd00024ea4(void)
{
	return var8009a8ac;
}

f32 cd00024e40(void)
{
	return var8009a8f0;
}

s32 cdGetSavedPos(coord *pos1, coord *pos2)
{
	if (g_CdHasSavedPos) {
		*pos1 = g_CdPos1;
		*pos2 = g_CdPos2;
	}

	return g_CdHasSavedPos;
}

u32 cdGetGeoFlags(void)
{
	if (!g_CdObstacleGeo) {
		return 0;
	}

	switch (g_CdObstacleGeo->type) {
	case GEOTYPE_TILE_I:
	case GEOTYPE_TILE_F:
	case GEOTYPE_CYL:
		return g_CdObstacleGeo->flags;
	case GEOTYPE_BLOCK:
		return GEOFLAGS_BLOCKMASK;
	default:
		return 0;
	}
}

void cdGetObstacleNormal(coord *normal)
{
	cdGetGeoNormal(g_CdObstacleGeo, normal);
}

// [SECTION] Geometry getters

void cdGetGeoNormal(const geo *geo, coord *normal)
{
	if (!geo) {
		return;
	}

	if (geo->type == GEOTYPE_TILE_I) {
		const geotilei *t = (const geotilei *)geo;
		// The integer cross product can exceed 32 bits for tiles spanning
		// more than about 46000 units; 64 bits keep it right.
		s64 ax = t->vertices[1][0] - t->vertices[0][0];
		s64 ay = t->vertices[1][1] - t->vertices[0][1];
		s64 az = t->vertices[1][2] - t->vertices[0][2];
		s64 bx = t->vertices[2][0] - t->vertices[0][0];
		s64 by = t->vertices[2][1] - t->vertices[0][1];
		s64 bz = t->vertices[2][2] - t->vertices[0][2];
		normal->x = (f32)(ay * bz - az * by);
		normal->y = (f32)(az * bx - ax * bz);
		normal->z = (f32)(ax * by - ay * bx);
	} else if (geo->type == GEOTYPE_TILE_F) {
		const geotilef *t = (const geotilef *)geo;
		f32 ax = t->vertices[1][0] - t->vertices[0][0];
		f32 ay = t->vertices[1][1] - t->vertices[0][1];
		f32 az = t->vertices[1][2] - t->vertices[0][2];
		f32 bx = t->vertices[2][0] - t->vertices[0][0];
		f32 by = t->vertices[2][1] - t->vertices[0][1];
		f32 bz = t->vertices[2][2] - t->vertices[0][2];
		normal->x = ay * bz - az * by;
		normal->y = az * bx - ax * bz;
		normal->z = ax * by - ay * bx;
	} else if (geo->type == GEOTYPE_BLOCK || geo->type == GEOTYPE_CYL) {
		normal->x = 0.0f;
		normal->y = 1.0f;
		normal->z = 0.0f;
	}
}

void cdGetFloorCol(const geo *geo, u16 *floorcol)
{
	if (!geo) {
		*floorcol = 0xfff;
	} else if (geo->type == GEOTYPE_TILE_I) {
		*floorcol = ((const geotilei *)geo)->floorcol;
	} else if (geo->type == GEOTYPE_TILE_F) {
		*floorcol = ((const geotilef *)geo)->floorcol;
	} else if (geo->type == GEOTYPE_BLOCK || geo->type == GEOTYPE_CYL) {
		*floorcol = 0xfff;
	}
}

void cdGetFloorType(const geo *geo, u8 *floortype)
{
	if (!geo) {
		*floortype = 0xff;
	} else if (geo->flags & GEOFLAG_FLOORTYPE6) {
		*floortype = 6;
	} else if (geo->type == GEOTYPE_TILE_I) {
		*floortype = ((const geotilei *)geo)->floortype & 0xff;
	} else if (geo->type == GEOTYPE_TILE_F) {
		*floortype = ((const geotilef *)geo)->floortype & 0xff;
	} else if (geo->type == GEOTYPE_BLOCK || geo->type == GEOTYPE_CYL) {
		*floortype = 0xff;
	}
}

// [SECTION] Point tests

s32 cdIs2dPointInIntTile(const geotilei *tile, f32 x, f32 z)
{
	return cdPointInOutline(CdTileiVerts{tile}, x, z);
}

s32 cdIs2dPointInFltTile(const geotilef *tile, f32 x, f32 z)
{
	return cdPointInOutline(CdTilefVerts{tile}, x, z);
}

s32 cdIs2dPointInBlock(const geoblock *block, f32 x, f32 z)
{
	return cdPointInOutline(CdBlockVerts{block}, x, z);
}

s32 cdIs2dPointInCyl(const geocyl *cyl, f32 x, f32 z)
{
	f32 dx = x - cyl->x;
	f32 dz = z - cyl->z;
	return cyl->radius * cyl->radius >= dx * dx + dz * dz;
}

s32 cd000266a4(f32 x, f32 z, const geo *geo)
{
	if (!geo) {
		return 0;
	}

	if (geo->type == GEOTYPE_BLOCK) {
		return cdIs2dPointInBlock((const geoblock *)geo, x, z);
	}

	if (geo->type == GEOTYPE_CYL) {
		return cdIs2dPointInCyl((const geocyl *)geo, x, z);
	}

	return 0;
}

// [SECTION] Plane primitives

s32 cd00025410(f32 a0, f32 a1, f32 a2, f32 a3)
{
	f32 lhs = a0 * a3;
	f32 rhs = a1 * a2;

	if (lhs > rhs) {
		return 1;
	}

	if (lhs < rhs) {
		return -1;
	}

	// Parallel: pointing the other way, reaching beyond, or within.
	if (a0 * a2 < 0.0f || a3 * a1 < 0.0f) {
		return -1;
	}

	if (a2 * a2 + a3 * a3 > a0 * a0 + a1 * a1) {
		return 1;
	}

	return 0;
}

s32 cd000254d8(const coord *a, const coord *b, f32 x1, f32 z1, f32 x2, f32 z2, s32 *inside)
{
	f32 ex = x2 - x1;
	f32 ez = z2 - z1;
	s32 s1 = cd00025410(ex, ez, a->x - x1, a->z - z1);
	s32 s2 = cd00025410(ex, ez, b->x - x1, b->z - z1);
	s32 result = 0;

	if (s1 * s2 <= 0) {
		f32 dx = b->x - a->x;
		f32 dz = b->z - a->z;
		s32 s3 = cd00025410(dx, dz, x1 - a->x, z1 - a->z);
		s32 s4 = cd00025410(dx, dz, x2 - a->x, z2 - a->z);
		result = s3 * s4 <= 0;
	}

	if (*inside && (s1 <= 0 || result)) {
		*inside = 0;
	}

	return result;
}

f32 cd00025654(f32 x1, f32 z1, f32 x2, f32 z2, f32 x3, f32 z3)
{
	f32 dx = x2 - x1;
	f32 dz = z2 - z1;
	f32 len = sqrtf(dx * dx + dz * dz);

	if (len == 0.0f) {
		return cd00025724(x2, z2, x3, z3);
	}

	return (dz * (x3 - x1) - dx * (z3 - z1)) / len;
}

f32 cd00025724(f32 x1, f32 z1, f32 x2, f32 z2)
{
	f32 dx = x2 - x1;
	f32 dz = z2 - z1;
	return sqrtf(dx * dx + dz * dz);
}

s32 cd00025774(f32 x1, f32 z1, f32 x2, f32 z2, f32 x3, f32 z3)
{
	f32 dx = x2 - x1;
	f32 dz = z2 - z1;
	f32 dot = (x3 - x1) * dx + (z3 - z1) * dz;
	return dot > 0.0f && dot < dx * dx + dz * dz;
}

void cd00025848(f32 cx, f32 cz, f32 r, f32 px, f32 pz, f32 *x1, f32 *z1, f32 *x2, f32 *z2)
{
	f32 ux = px - cx;
	f32 uz = pz - cz;
	f32 len = sqrtf(ux * ux + uz * uz);

	if (len > 0.0f) {
		ux = ux * r / len;
		uz = uz * r / len;
	} else {
		ux = 0.0f;
		uz = 0.0f;
	}

	*x1 = cx + ux + uz;
	*z1 = cz + uz - ux;
	*x2 = cx + ux - uz;
	*z2 = cz + uz + ux;
}

// [SECTION] Empty entries

Gfx *cdRender(Gfx *gdl)
{
	return gdl;
}

void cd0002f2fc(void)
{
}

f32 cdReturnZero(void)
{
	return 0.0f;
}
