#ifndef QV_LIB_COLLISION_H
#define QV_LIB_COLLISION_H
/*
 * Room and prop collision: the geometry records rooms and props are made of,
 * the masks that choose which of them count, the shared collision result,
 * and the queries built on them (ground and ceiling, line tests and line of
 * sight, cylinder volume and movement, block overlap).
 *
 * Geometry lives in lists: a half-open byte range [start, end) of records
 * packed one after another, each beginning with `geo` (type, vertex count,
 * flags). Room r's list lies in the stage's tile block between offsets r and
 * r + 1; a prop's list comes from propUpdateGeometry. All geometry is tested
 * in the horizontal x/z plane with y up.
 *
 * Records may start at any even address (an integer tile is 14 + 6n bytes
 * long), so the float records are declared with 2-byte alignment; never take
 * the address of a vertex inside a record.
 *
 * Answers: 1 when the way is clear, 0 when blocked. cdTest... functions only
 * answer; cdExam... functions also record the obstacle in the shared result,
 * read back with the cdGet... getters. Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct prop prop;
typedef union Gfx Gfx;
typedef s16 RoomNum;

/* [SECTION] Records */

#define GEOTYPE_TILE_I 0
#define GEOTYPE_TILE_F 1
#define GEOTYPE_BLOCK  2
#define GEOTYPE_CYL    3

#define GEO_MAX_TILE_VERTICES  64
#define GEO_MAX_BLOCK_VERTICES 8

typedef struct geo {
	u8 type;
	u8 numvertices;
	u16 flags;
} geo;

/* type 0: 14 + 6n bytes. The six locators hold byte offsets (from the
 * record's start) of the s16 coordinate they name once the stage loader has
 * rewritten them; stored tile data holds vertex indices there. */
typedef struct geotilei {
	geo header;
	u16 floortype;
	u8 xmin;
	u8 ymin;
	u8 zmin;
	u8 xmax;
	u8 ymax;
	u8 zmax;
	u16 floorcol;
	s16 vertices[GEO_MAX_TILE_VERTICES][3];
} geotilei;

/* type 1: 16 + 12n bytes; min/max hold vertex indices. xmin ... zmax name
 * the same bytes as min and max. */
typedef struct __attribute__((packed, aligned(2))) geotilef {
	geo header;
	u16 floortype;
	union {
		struct {
			u8 min[3];
			u8 max[3];
		};
		struct {
			u8 xmin;
			u8 ymin;
			u8 zmin;
			u8 xmax;
			u8 ymax;
			u8 zmax;
		};
	};
	u16 floorcol;
	u16 reserved;
	f32 vertices[GEO_MAX_TILE_VERTICES][3];
} geotilef;

/* type 2: 76 bytes, a convex outline in x/z between two heights. */
typedef struct __attribute__((packed, aligned(2))) geoblock {
	geo header;
	f32 ymax;
	f32 ymin;
	f32 vertices[GEO_MAX_BLOCK_VERTICES][2];
} geoblock;

/* type 3: 24 bytes, an upright cylinder. */
typedef struct __attribute__((packed, aligned(2))) geocyl {
	geo header;
	f32 ymax;
	f32 ymin;
	f32 x;
	f32 z;
	f32 radius;
} geocyl;

typedef union geounion {
	geo base;
	geotilei tilei;
	geotilef tilef;
	geoblock block;
	geocyl cyl;
} geounion;

#define GEOTILEI_SIZE(n) (14 + 6 * (n))
#define GEOTILEF_SIZE(n) (16 + 12 * (n))
#define GEOBLOCK_SIZE    76
#define GEOCYL_SIZE      24

/* Geometry flags (geo.flags and the geoflags masks). */
#define GEOFLAG_FLOOR           0x0001 /* upward-facing */
#define GEOFLAG_CEILING         0x0002 /* downward-facing */
#define GEOFLAG_WALL            0x0004
#define GEOFLAG_BLOCKSIGHT      0x0008
#define GEOFLAG_BLOCKSHOTS      0x0010
#define GEOFLAG_LIFTFLOOR       0x0020
#define GEOFLAG_LADDER          0x0040
#define GEOFLAG_RAMPWALL        0x0080
#define GEOFLAG_SLOPE           0x0100
#define GEOFLAG_FLOORTYPE6      0x0200
#define GEOFLAG_CHRPROBE1       0x0800
#define GEOFLAG_CHRPROBE2       0x1000
#define GEOFLAG_STEP            0x2000 /* its ground may lie above the probe point */
#define GEOFLAG_EDGEONLY        0x4000 /* never "inside" in the ground search */
#define GEOFLAG_LADDERPLAYERONLY 0x8000

#define GEOFLAGS_BLOCKMASK 0x1c /* a block takes part when the mask has one of these */
#define GEOFLAGS_LOS       0x1c /* default line-of-sight mask */

/* Collision-type masks (the `types` argument): 0x20 rooms, the rest props. */
#define CDTYPE_OBJS             0x0001
#define CDTYPE_DOORS            0x0002
#define CDTYPE_PLAYERS          0x0004
#define CDTYPE_CHRS             0x0008
#define CDTYPE_OBJSWITHFLAG     0x0010
#define CDTYPE_BG               0x0020
#define CDTYPE_OBJSRESTRICT1    0x0080
#define CDTYPE_EXCLUDEFLAGGED   0x0100
#define CDTYPE_OBJSRESTRICT2    0x0200
#define CDTYPE_EXCLUDETYPES     0x0400
#define CDTYPE_EXCLUDEDOORFLAG  0x0800
#define CDTYPE_CLOSEDDOORS      0x1000
#define CDTYPE_OPENDOORS        0x2000
#define CDTYPE_MOVINGDOORS      0x4000
#define CDTYPE_SPECIALDOORS     0x8000
#define CDTYPE_ALL              0x003f

#define CD_NOFLOOR   (-4294967296.0f)
#define CD_NOCEILING (4294967296.0f)

/* One collected geometry record. A null geo ends an array. */
typedef struct collision {
	geo *geo;
	s32 intile;
	s32 vertexindex;
	prop *prop;
	s32 room;
} collision;

typedef struct vec3s16 {
	s16 x;
	s16 y;
	s16 z;
} vec3s16;

/* [SECTION] Stage tile data */

/* Checks the stage's tile block once when it is loaded: the room count and
 * offsets must lie inside the block, rise, and be even. Returns the number of
 * leading rooms whose lists are usable; a bad offset is logged and the rooms
 * from it on are dropped. */
s32 cdCheckTileRooms(const u8 *block, u32 size);

/* [SECTION] Result state */

void cdClearResults(void);
void cdSetObstacleProp(prop *prop);
void cdSetObstacleVtxProp(const coord *vtx1, const coord *vtx2, prop *prop);
void cdSetObstacleVtxPropFlt(const coord *vtx1, const coord *vtx2, prop *prop, f32 frac);
void cdSetObstacleVtxColProp(const coord *vtxpos1, const coord *vtxpos2, const coord *collisionpos, prop *prop);
void cdSetObstacleVtxColPropFltGeo(const coord *vtxpos1, const coord *vtxpos2, const coord *collisionpos,
		prop *prop, f32 sqdist, geo *geo);
void cdSetSavedPos(const coord *pos1, const coord *pos2);
void cdSetSavedBlock(const geoblock *block);

void cdGetEdge(coord *vtx1, coord *vtx2, u32 line, const char *file);
/* The horizontal unit normal of the edge vtx1-vtx2; (0, 0, 1) for an edge without horizontal extent. */
coord cdEdgeNormalXZ(const coord *vtx1, const coord *vtx2);
void cdGetPos(coord *pos, u32 line, const char *file);
prop *cdGetObstacleProp(void);
f32 cd00024e98(void);
s32 cd00024ea4(void);
f32 cd00024e40(void);
s32 cdGetSavedPos(coord *pos1, coord *pos2);
u32 cdGetGeoFlags(void);
void cdGetObstacleNormal(coord *normal);

/* [SECTION] Geometry getters and point tests */

void cdGetGeoNormal(const geo *geo, coord *normal);
void cdGetFloorCol(const geo *geo, u16 *floorcol);
void cdGetFloorType(const geo *geo, u8 *floortype);

s32 cdIs2dPointInIntTile(const geotilei *tile, f32 x, f32 z);
s32 cdIs2dPointInFltTile(const geotilef *tile, f32 x, f32 z);
s32 cdIs2dPointInBlock(const geoblock *block, f32 x, f32 z);
s32 cdIs2dPointInCyl(const geocyl *cyl, f32 x, f32 z);
s32 cd000266a4(f32 x, f32 z, const geo *geo);

/* [SECTION] Plane primitives */

s32 cd00025410(f32 a0, f32 a1, f32 a2, f32 a3);
s32 cd000254d8(const coord *a, const coord *b, f32 x1, f32 z1, f32 x2, f32 z2, s32 *inside);
f32 cd00025654(f32 x1, f32 z1, f32 x2, f32 z2, f32 x3, f32 z3);
f32 cd00025724(f32 x1, f32 z1, f32 x2, f32 z2);
s32 cd00025774(f32 x1, f32 z1, f32 x2, f32 z2, f32 x3, f32 z3);
void cd00025848(f32 cx, f32 cz, f32 r, f32 px, f32 pz, f32 *x1, f32 *z1, f32 *x2, f32 *z2);

Gfx *cdRender(Gfx *gdl);
void cd0002f2fc(void);
f32 cdReturnZero(void);

/* [SECTION] Ground, floor and ceiling */

f32 cdFindGroundInFltTile(const geotilef *tile, f32 x, f32 z);
f32 cdFindGroundInIntTile(const geotilei *tile, f32 x, f32 z);
f32 cdFindGroundInIntTileAtVertex(const geotilei *tile, f32 x, f32 z, s32 vertexindex);

s32 cd00026a04(const coord *pos, u8 *start, u8 *end, u16 geoflags, s32 room, geo **tileptr,
		s32 *roomptr, f32 *groundptr, s32 ceiling);
void cdFindClosestVertical(const coord *pos, const RoomNum *rooms, u16 geoflags, geo **geoptr,
		s32 *roomptr, f32 *groundptr, prop **propptr, s32 ceiling);

f32 cdFindFloorYColourTypeAtPos(const coord *pos, const RoomNum *rooms, u16 *floorcol, u8 *floortype);
s32 cdFindFloorRoomAtPos(const coord *pos, const RoomNum *nearrooms);
s32 cdFindFloorRoomYColourFlagsAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcolptr, u16 *flagsptr);
s32 cdFindCeilingRoomYColourFlagsAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcolptr, u16 *flagsptr);
s32 cdFindFloorRoomYColourNormalPropAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcol,
		coord *normal, prop **propptr);
s32 cdFindCeilingRoomYColourFlagsNormalAtPos(const coord *pos, const RoomNum *rooms, f32 *y, u16 *floorcol,
		u16 *flagsptr, coord *normal);

f32 cdFindGroundFromList(collision *collisions, const coord *pos, collision **collisionptr, f32 width);
f32 cdFindGroundInfoAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol, u8 *floortype,
		u16 *floorflags, RoomNum *floorroom, s32 *inlift, prop **lift);
f32 cdFindGroundAtCyl(const coord *pos, f32 radius, const RoomNum *rooms, u16 *floorcol, u8 *floortype);

s32 cdFindLadder(const coord *pos, f32 width, f32 ymax, f32 ymin, const RoomNum *rooms, u16 geoflags,
		coord *laddernormal);
s32 cd0002a13c(const coord *pos, f32 radius, f32 ymax, f32 ymin, const RoomNum *rooms, u16 geoflags);

void cdGetPropsOnPlatform(prop *platform, s16 *propnums, s32 maxlen);

/* [SECTION] Line tests and line of sight */

s32 cdTestAToBGeolist(u8 *start, u8 *end, const coord *a, const coord *b, const coord *dir, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin);
s32 cdExamAToBGeolist(u8 *start, u8 *end, const coord *a, const coord *b, const coord *dir, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin, f32 *bestdist, coord *hitpos,
		coord *edge1, coord *edge2, geo **geoptr, s32 roomnum);

s32 cd0002ac70IntTile(const coord *a, const coord *b, const coord *dir, const geotilei *tile, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin);
s32 cd0002b128FltTile(const coord *a, const coord *b, const coord *dir, const geotilef *tile, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin);
s32 cd0002b560Block(const coord *a, const coord *b, const coord *dir, const geoblock *block, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin);
s32 cd0002b954Cyl(const coord *a, const coord *b, const coord *dir, const geocyl *cyl, coord *hit,
		coord *edge1, coord *edge2, s32 band, f32 ymax, f32 ymin);

s32 cd0002aac0IntTile(const coord *a, const coord *b, const coord *dir, const geotilei *tile, coord *hit, coord *normal);
s32 cd0002ab98FltTile(const coord *a, const coord *b, const coord *dir, const geotilef *tile, coord *hit, coord *normal);
s32 implementation(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, f32 x2, f32 y2, f32 z2,
		const coord *offset, const coord *a, const coord *b, const coord *dir, coord *hit, coord *normal);
s32 func0002f490(const vec3s16 *p0, const vec3s16 *p1, const vec3s16 *p2, const coord *offset,
		const coord *a, const coord *b, const coord *dir, coord *hit, coord *normal);
s32 func0002f560(const coord *p0, const coord *p1, const coord *p2, const coord *offset,
		const coord *a, const coord *b, const coord *dir, coord *hit, coord *normal);
void cd0002c328IntTile(const geotilei *tile, const coord *hit, const coord *normal, coord *out1, coord *out2);
void cd0002c528FltTile(const geotilef *tile, const coord *hit, const coord *normal, coord *out1, coord *out2);

s32 cdTestAToB(const coord *pos, const coord *pos2, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin);
s32 cdExamAToB(const coord *pos, const coord *pos2, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, s32 band, f32 ymax, f32 ymin);
s32 cd0002ded8(const coord *a, const coord *b, prop *prop);

s32 cdTestLos03(const coord *viewpos, const RoomNum *rooms, const coord *targetpos, u32 types, u16 geoflags);
s32 cdTestLos04(const coord *frompos, const RoomNum *fromrooms, const coord *topos, u32 types);
s32 cdTestLos05(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, u32 types, u16 geoflags);
s32 cdTestLos06(const coord *pos, const RoomNum *rooms1, const coord *pos2, const RoomNum *rooms2, u32 types);
s32 cdTestLos07(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, RoomNum *rooms3,
		u32 types, u16 geoflags);
s32 cdExamLos08(const coord *pos, const RoomNum *rooms, const coord *pos2, u32 types, u16 geoflags);
s32 cdExamLos09(const coord *pos, const RoomNum *rooms, const coord *pos2, u32 types);
s32 cdTestLos10(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types, u16 geoflags);
s32 cdTestLos11(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types);
s32 cdIsNearlyInSightWithFlags(const coord *viewpos, const RoomNum *rooms, const coord *targetpos, f32 distance,
		u32 types, u16 geoflags);
s32 cdIsNearlyInSight(const coord *viewpos, const RoomNum *rooms, const coord *targetpos, f32 distance, u32 types);

/* [SECTION] Cylinder volume and movement */

s32 cd0002709cIntTile(const geotilei *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collision);
s32 cd000272f8FltTile(const geotilef *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collision);
s32 cd000274e0Block(const geoblock *block, f32 x, f32 z, f32 radius, prop *prop, collision *collision);
s32 cd000276c8Cyl(const geocyl *cyl, f32 x, f32 z, f32 radius, prop *prop, collision *collision);

void cd00027f78(const geotilei *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions);
void cd0002840c(const geotilef *tile, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions);
void cd00028638(const geoblock *block, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions);
void cd0002885c(const geocyl *cyl, f32 x, f32 z, f32 radius, prop *prop, collision *collisions,
		s32 maxcollisions, s32 *numcollisions);

void cdCollectGeoForCylFromList(const coord *pos, f32 radius, u8 *start, u8 *end, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, prop *prop, collision *collisions, s32 maxcollisions,
		s32 *numcollisions, s32 roomnum);
void cdCollectGeoForCyl(const coord *pos, f32 radius, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, collision *collisions, s32 maxcollisions);
void cdCollectGeoForCylMoveFromList(u8 *start, u8 *end, const coord *pos, f32 radius, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, prop *prop, collision *collisions, s32 maxcollisions,
		s32 *numcollisions);
void cdCollectGeoForCylMove(const coord *pos, f32 width, const RoomNum *rooms, u32 types, u16 geoflags,
		s32 checkvertical, f32 ymax, f32 ymin, collision *collisions, s32 maxcollisions);
s32 cdTestRampWall(const geotilei *tile, const coord *pos, f32 width, f32 y1, f32 y2);

s32 cdTestVolume(const coord *pos, f32 width, const RoomNum *rooms, u32 types, s32 checkvertical, f32 ymax, f32 ymin);
s32 cdExamCylMove01(const coord *pos, const coord *pos2, f32 radius, const RoomNum *rooms, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
s32 cdExamCylMove02(const coord *origpos, const coord *dstpos, f32 width, const RoomNum *dstrooms, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
void cd0002901c(const coord *pos, const coord *dist, f32 width, collision *collisions);
void cd000250cc(const coord *pos, const coord *dir, f32 width);

s32 cdTestCylMove01(const coord *pos, const RoomNum *rooms, const coord *targetpos, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
s32 cdTestCylMove02(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
s32 cdExamCylMove03(const coord *pos, const RoomNum *rooms, const coord *pos2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
s32 cdTestCylMove04(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
s32 cdExamCylMove05(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
s32 cdExamCylMove06(const coord *pos, const RoomNum *rooms, const coord *pos2, const RoomNum *rooms2, f32 width,
		u32 types, s32 checkvertical, f32 ymax, f32 ymin);
s32 cdExamCylMove07(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, u32 types,
		s32 checkvertical, f32 ymax, f32 ymin);
s32 cdExamCylMove08(const coord *pos, const RoomNum *rooms, const coord *pos2, RoomNum *rooms2, f32 width,
		u32 types, s32 checkvertical, f32 ymax, f32 ymin);

/* [SECTION] Block overlap and block outlines */

s32 cdBlockExcludesBlockLaterally(const geoblock *block1, const geoblock *block2);
s32 cdTestBlockOverlapsGeolist(u8 *start, u8 *end, const geoblock *block, u16 geoflags);
s32 cdTestBlockOverlapsAnyProp(const geoblock *geo, const RoomNum *rooms, u32 types);
s32 cd0002e680IntTile(const geotilei *tile, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block);
s32 cd0002e82cIntTile(const geotilef *tile, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block);
s32 cd0002e9d8Block(const geoblock *record, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block);
s32 cd0002eb84Cyl(const geocyl *cyl, s32 numvertices, const coord *verts, const coord *diffs,
		prop *prop, const geoblock *block);
s32 cd0002ed30(u8 *start, u8 *end, const geoblock *block, s32 numvertices, const coord *verts,
		const coord *diffs, u16 geoflags, prop *prop);
s32 cd0002f02c(const geoblock *block, const RoomNum *rooms, u32 types);

#ifdef __cplusplus
}
#endif

#endif
