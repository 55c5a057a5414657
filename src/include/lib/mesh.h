#ifndef QV_LIB_MESH_H
#define QV_LIB_MESH_H
/*
 * Triangle-mesh collision: plain triangle lists (colmesh), the stage's world
 * mesh with its horizontal grid (g_WorldMesh), the ray casts and the floor
 * query against them, and the meshes that solid objects and doors carry,
 * cut from their models' display lists.
 *
 * A triangle's normal is the normalised (v1 - v0) x (v2 - v0); its flags
 * say what it is by that normal: 1 floor (normal.y above 0.7), 2 ceiling
 * (below -0.7), 4 wall. Triangles taken from room tiles keep the tile's own
 * geometry flags instead.
 *
 * The world is built once per stage load (meshWorldShutdown, meshWorldInit,
 * the adds, meshWorldFinalize) and queried during the frame. Until it is
 * finalised every world query reports nothing: rays 1.0, floors "no floor".
 *
 * "No floor" has one explicit form: the floor queries that take an output
 * height return whether a floor exists; the ones that return a height give
 * MESH_NOFLOOR, and only when nothing was found.
 *
 * Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;
typedef union Gfx Gfx;
typedef struct Vtx Vtx;
struct model;
struct modelnode;
struct modelrodata_dl;
struct modelrodata_gundl;

/* [SECTION] Records */

#define MESH_TRIFLAG_FLOOR   0x0001
#define MESH_TRIFLAG_CEILING 0x0002
#define MESH_TRIFLAG_WALL    0x0004

#define MESH_CELL_SIZE 256.0f
#define MESH_MAX_CELLS 128

/* What the height-returning floor queries give when there is no floor. */
#define MESH_NOFLOOR (-30000.0f)

typedef struct meshtri {
	coord v0;
	coord v1;
	coord v2;
	coord normal;
	u16 flags;
	RoomNum roomnum; /* 0 from the builders here; not read by the queries */
} meshtri;

/* A growable triangle list; all zero is a valid empty mesh. */
typedef struct colmesh {
	meshtri *tris;
	s32 numtris;
	s32 capacity;
	coord bboxmin; /* of the vertices added through addTriToMesh */
	coord bboxmax;
} colmesh;

typedef struct meshgridcell {
	s32 *triindices;
	s32 count;
	s32 capacity;
} meshgridcell;

/* The world: its triangles and a grid of 256-unit cells over x and z. */
typedef struct meshgrid {
	meshtri *tris;
	s32 numtris;
	s32 tricapacity;
	meshgridcell *cells; /* cell (x, z) at x + z * cellsx */
	s32 cellsx;
	s32 cellsz;
	f32 originx; /* lowest x and z of any world vertex */
	f32 originz;
	f32 miny;
	f32 maxy;
	s32 ready;
} meshgrid;

extern meshgrid g_WorldMesh;

/* [SECTION] Triangle lists */

void meshInit(colmesh *mesh);
/* Frees the triangles; the bounding box stays. */
void meshFree(colmesh *mesh);
/* 1 when appended; 0 for a null argument, a triangle whose cross product is
 * exactly zero, or when growing fails. Flags come from the normal. */
s32 meshAddTriangle(colmesh *mesh, const coord *v0, const coord *v1, const coord *v2);
/* Appends with the given flags and room 0, widening the bounding box. */
s32 addTriToMesh(colmesh *mesh, f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1, f32 x2, f32 y2, f32 z2, u16 flags);
/* Makes room for `needed` more triangles; 1 when there is room. */
s32 meshGrow(colmesh *mesh, s32 needed);

void meshComputeNormal(const coord *v0, const coord *v1, const coord *v2, coord *out);
u16 classifyTriFlags(const coord *normal);
f32 vec3Dot(const coord *a, const coord *b);
void vec3Sub(const coord *a, const coord *b, coord *out);
void vec3Cross(const coord *a, const coord *b, coord *out);
/* dst = src as a row vector times mtx (rotation and translation); src and
 * dst may be the same. */
void meshTransformPoint(const Mtxf *mtx, const coord *src, coord *dst);

/* [SECTION] World */

void meshWorldInit(void);
void meshWorldShutdown(void);
/* Appends every triangle of mesh, placed by transform when not null. */
void meshWorldAddMesh(const colmesh *mesh, const Mtxf *transform);
/* The triangles of one room's collision geometry (the stage's tile data). */
void meshWorldAddRoomGeo(s32 roomnum);
/* The triangles of one room's opaque display lists; returns their number. */
s32 meshWorldAddRenderedRoom(s32 roomnum);
/* Builds the grid, sets ready and logs the world's size. */
void meshWorldFinalize(void);

/* [SECTION] Queries */

/* 1 when the segment from-to crosses the triangle (either face). */
s32 meshRayVsTriangle(const coord *from, const coord *to, const meshtri *tri, f32 *out_frac, coord *out_normal);
/* 1 when some triangle is hit nearer than *io_best_frac, which is lowered to
 * the nearest hit; ties go to the lower index. */
s32 meshRayCastMesh(const coord *from, const coord *to, const colmesh *mesh, const Mtxf *transform,
		f32 *io_best_frac, coord *out_normal);
/* Fraction of from-to to the nearest world triangle, 1.0 when none. */
f32 meshRayCastWorld(const coord *from, const coord *to, const RoomNum *rooms, coord *out_normal);
/* The highest upward-facing world triangle at or below pos under a circle of
 * `radius`: 1 with its height and normal.y, or 0 (outputs: MESH_NOFLOOR and
 * 1.0) when there is none. */
s32 meshFindFloorAt(const coord *pos, f32 radius, f32 *out_y, f32 *out_normalY);
/* The same as a height: MESH_NOFLOOR when there is none (normal.y 1.0). */
f32 meshFindFloor(const coord *pos, f32 radius, f32 *out_normalY);

/* [SECTION] Prop meshes */

/* 1 when the prop is an object or door whose mesh blocks movement. */
s32 meshPropIsMovementSolid(prop *prop);
/* Replaces the prop's mesh with one cut from model, when it qualifies. */
void meshAttachModelToProp(prop *prop, struct model *model);
void meshDetachFromProp(prop *prop);
/* Detaches the meshes of the props on the active list. */
void meshDetachAllStageProps(void);
/* Fills out (initialised first) with the model's triangles, model-local. */
void meshExtractFromModel(struct model *model, colmesh *out);
void extractNodeTreeTris(struct modelnode *node, colmesh *mesh, f32 scale, struct model *model, s32 *skipcount);
void extractDLNodeTris(const struct modelrodata_dl *rodata, colmesh *mesh, f32 scale, struct model *model,
		struct modelnode *node, s32 *skipcount);
void extractGunDLNodeTris(const struct modelrodata_gundl *rodata, colmesh *mesh, f32 scale, struct model *model,
		struct modelnode *node, s32 *skipcount);
/* Reads gdl within its first gdlbytes bytes (at most 4096 commands); a list
 * that does not end inside them keeps the triangles before that point and
 * is reported as a miss. */
void extractGfxTris(const Gfx *gdl, size_t gdlbytes, const Vtx *vbuf, s32 numverts, colmesh *mesh, f32 scale,
		struct model *model, struct modelnode *node, s32 *skipcount);
void meshExtractLogMiss(const char *site, struct model *model, struct modelnode *node, const void *ptr, size_t bytes,
		const char *reason, s32 *skipcount);
/* out = the object's rotation rows with the prop's position as row 3. */
s32 meshBuildPropTransform(prop *prop, Mtxf *out);
/* 1 when a solid prop mesh in the rooms (other than selfprop) is hit nearer
 * than *io_best_frac. */
s32 meshRayCastDynamicProps(const coord *from, const coord *to, const RoomNum *rooms, prop *selfprop,
		f32 *io_best_frac, coord *out_normal, prop **out_prop);

#ifdef __cplusplus
}
#endif

#endif
