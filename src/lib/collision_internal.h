#ifndef QV_LIB_COLLISION_INTERNAL_H
#define QV_LIB_COLLISION_INTERNAL_H
/*
 * Shared between the collision files: the checked step over one geometry
 * record, vertex and locator access, the result state and the walk over the
 * rooms' lists and the props standing in them.
 */
#include <string.h>

#include "types.h"
#include "lib/collision.h"
#include "lib/mathtypes.h"
#include "lib/vars.h"
#include "game/prop.h"
#include "game/tiles.h"

/* [SECTION] Result state (collision.cpp) */

extern coord g_CdEdgeVtx1;
extern coord g_CdEdgeVtx2;
extern s32 var8009a8b4;
extern prop *g_CdObstacleProp;
extern coord g_CdObstaclePos;
extern s32 var8009a8d8;
extern f32 var8009a8b0;
extern s32 var8009a8ac;
extern f32 var8009a8f0;
extern s32 var8009a8ec;
extern geo *g_CdObstacleGeo;
extern s32 var8005f038;
extern coord g_CdPos1;
extern coord g_CdPos2;
extern s32 g_CdHasSavedPos;
extern geoblock g_CdSavedBlock;
extern s32 g_CdHasSavedBlock;

/* [SECTION] Records */

enum {
	CDGEO_BAD = 0,     /* malformed: type known but does not fit its list */
	CDGEO_UNKNOWN = -1 /* type none of 0 to 3 */
};

/*
 * Size of the record at p when it is well formed and lies wholly inside
 * [p, end): tiles of 3 to 64 vertices, blocks of 3 to 8, locators and extreme
 * indices inside the record. Otherwise CDGEO_BAD or CDGEO_UNKNOWN, and the
 * walk of the list ends (stage data is outside data).
 */
static inline s32 cdGeoSize(const u8 *p, const u8 *end)
{
	if (end - p < 4) {
		return CDGEO_BAD;
	}
	const geo *g = (const geo *)p;
	s32 n = g->numvertices;
	s32 size;

	switch (g->type) {
	case GEOTYPE_TILE_I: {
		if (n < 3 || n > GEO_MAX_TILE_VERTICES) {
			return CDGEO_BAD;
		}
		size = GEOTILEI_SIZE(n);
		if (end - p < size) {
			return CDGEO_BAD;
		}
		const geotilei *t = (const geotilei *)p;
		const u8 locs[6] = {t->xmin, t->ymin, t->zmin, t->xmax, t->ymax, t->zmax};
		for (s32 i = 0; i < 6; i++) {
			if (locs[i] < 14 || locs[i] + 2 > size || (locs[i] & 1)) {
				return CDGEO_BAD;
			}
		}
		return size;
	}
	case GEOTYPE_TILE_F: {
		if (n < 3 || n > GEO_MAX_TILE_VERTICES) {
			return CDGEO_BAD;
		}
		size = GEOTILEF_SIZE(n);
		if (end - p < size) {
			return CDGEO_BAD;
		}
		const geotilef *t = (const geotilef *)p;
		for (s32 i = 0; i < 3; i++) {
			if (t->min[i] >= n || t->max[i] >= n) {
				return CDGEO_BAD;
			}
		}
		return size;
	}
	case GEOTYPE_BLOCK:
		if (n < 3 || n > GEO_MAX_BLOCK_VERTICES || end - p < GEOBLOCK_SIZE) {
			return CDGEO_BAD;
		}
		return GEOBLOCK_SIZE;
	case GEOTYPE_CYL:
		return end - p < GEOCYL_SIZE ? CDGEO_BAD : GEOCYL_SIZE;
	default:
		return CDGEO_UNKNOWN;
	}
}

/* The s16 coordinate a rewritten locator names. */
static inline f32 cdTileiLoc(const geotilei *t, u8 loc)
{
	s16 v;
	memcpy(&v, (const u8 *)t + loc, sizeof(v));
	return v;
}

#define TILEI_XMIN(t) cdTileiLoc((t), (t)->xmin)
#define TILEI_YMIN(t) cdTileiLoc((t), (t)->ymin)
#define TILEI_ZMIN(t) cdTileiLoc((t), (t)->zmin)
#define TILEI_XMAX(t) cdTileiLoc((t), (t)->xmax)
#define TILEI_YMAX(t) cdTileiLoc((t), (t)->ymax)
#define TILEI_ZMAX(t) cdTileiLoc((t), (t)->zmax)

#define TILEF_XMIN(t) ((t)->vertices[(t)->min[0]][0])
#define TILEF_YMIN(t) ((t)->vertices[(t)->min[1]][1])
#define TILEF_ZMIN(t) ((t)->vertices[(t)->min[2]][2])
#define TILEF_XMAX(t) ((t)->vertices[(t)->max[0]][0])
#define TILEF_YMAX(t) ((t)->vertices[(t)->max[1]][1])
#define TILEF_ZMAX(t) ((t)->vertices[(t)->max[2]][2])

/* Vertex i of a polygon record as floats, for the outline templates. */
struct CdTileiVerts {
	const geotilei *t;
	s32 count() const { return t->header.numvertices; }
	f32 x(s32 i) const { return t->vertices[i][0]; }
	f32 y(s32 i) const { return t->vertices[i][1]; }
	f32 z(s32 i) const { return t->vertices[i][2]; }
};

struct CdTilefVerts {
	const geotilef *t;
	s32 count() const { return t->header.numvertices; }
	f32 x(s32 i) const { return t->vertices[i][0]; }
	f32 y(s32 i) const { return t->vertices[i][1]; }
	f32 z(s32 i) const { return t->vertices[i][2]; }
};

struct CdBlockVerts {
	const geoblock *b;
	/* A block handed in by a caller may claim more than its 8 vertices. */
	s32 count() const { return b->header.numvertices > GEO_MAX_BLOCK_VERTICES ? GEO_MAX_BLOCK_VERTICES : b->header.numvertices; }
	f32 x(s32 i) const { return b->vertices[i][0]; }
	f32 z(s32 i) const { return b->vertices[i][1]; }
};

/*
 * An outline's extent in x/z. A segment or outline lying wholly beyond it on
 * one axis can neither cross an edge nor start inside, so the wall form can
 * skip the edge tests; outlines of fewer than three vertices are left to the
 * full test, whose degenerate answers differ.
 */
struct CdExtentXZ {
	f32 xmin, xmax, zmin, zmax;
};

template <typename V>
static inline CdExtentXZ cdOutlineExtent(const V &v)
{
	CdExtentXZ e = {v.x(0), v.x(0), v.z(0), v.z(0)};

	for (s32 i = 1, n = v.count(); i < n; i++) {
		e.xmin = v.x(i) < e.xmin ? v.x(i) : e.xmin;
		e.xmax = v.x(i) > e.xmax ? v.x(i) : e.xmax;
		e.zmin = v.z(i) < e.zmin ? v.z(i) : e.zmin;
		e.zmax = v.z(i) > e.zmax ? v.z(i) : e.zmax;
	}

	return e;
}

static inline s32 cdExtentsApart(const CdExtentXZ &a, const CdExtentXZ &b)
{
	return a.xmax < b.xmin || a.xmin > b.xmax || a.zmax < b.zmin || a.zmin > b.zmax;
}

/* Points of an outline already laid out as coordinates. */
struct CdCoordVerts {
	const coord *c;
	s32 n;
	s32 count() const { return n; }
	f32 x(s32 i) const { return c[i].x; }
	f32 z(s32 i) const { return c[i].z; }
};

/* The cross-sign point test shared by tiles and blocks. */
template <typename V>
static inline s32 cdPointInOutline(const V &v, f32 x, f32 z)
{
	s32 n = v.count();
	s32 sign = 0;

	for (s32 i = 0; i < n; i++) {
		s32 j = i + 1 < n ? i + 1 : 0;
		f32 ax = v.x(i), az = v.z(i);
		f32 value = (v.z(j) - az) * (x - ax) - (v.x(j) - ax) * (z - az);
		if (value == 0.0f) {
			continue;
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

static inline void cdCoordSet(coord *c, f32 x, f32 y, f32 z)
{
	c->x = x;
	c->y = y;
	c->z = z;
}

/* [SECTION] Rooms and props */

/* Room `room`'s list in the stage's tile block; 0 for a room the walks skip. */
static inline s32 cdGetRoomList(s32 room, u8 **start, u8 **end)
{
	if (room < 0 || room >= g_TileNumRooms || !g_TileFileData || !g_TileRooms) {
		return 0;
	}
	*start = g_TileFileData + g_TileRooms[room];
	*end = g_TileFileData + g_TileRooms[room + 1];
	return 1;
}

#define CD_MAXPROPS 256

/* The prop of a number from roomGetProps, null when out of range. */
static inline prop *cdGetProp(s16 propnum)
{
	if (propnum < 0 || propnum >= g_Vars.maxprops || !g_Vars.props) {
		return NULL;
	}
	return &g_Vars.props[propnum];
}

#endif
