#ifndef QV_GAME_BG_H
#define QV_GAME_BG_H
/*
 * The stage background's rooms and portals, as far as the collision queries
 * and the mesh world read them. Least form until the stage world is built:
 * the tables are filled by whoever loads a stage (for now, the tests).
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef union Gfx Gfx;
typedef struct Vtx Vtx;

#define VTXBATCHTYPE_OPA 1
#define VTXBATCHTYPE_XLU 2

/* One vertex load of a room's display lists with the triangles after it. */
typedef struct vtxbatch {
	u16 gbicmdindex; /* index of the vertex-load command in gdl */
	u16 type;        /* VTXBATCHTYPE_* */
	Gfx *gdl;
	coord bbmin;
	coord bbmax;
} vtxbatch;

typedef struct room {
	s8 numportals;
	s16 roomportallistoffset; /* first entry in g_RoomPortals */
	f32 bbmin[3];
	f32 bbmax[3];
	s32 loaded240;            /* non-zero once the graphics are loaded */
	u8 *gfxdata;              /* the loaded graphics block, null when not loaded */
	u32 gfxdatalen;           /* its length in bytes, so readers can check their reads */
	s32 numvtxbatches;
	vtxbatch *vtxbatches;

	/* Stand-in: the one vertex block of the room's graphics. */
	Vtx *standinvertices;
} room;

/* Per room: the offset added to the room's vertex positions. */
typedef struct bgroom {
	coord pos;
} bgroom;

/* 8 bytes; verticesoffset is the byte offset from the start of g_BgPortals
 * to the portal's vertex block. */
typedef struct bgportal {
	u16 verticesoffset;
	s16 roomnum1; /* on the side where normal . p < min */
	s16 roomnum2;
	u8 flags;
} bgportal;

/* A portal's vertex block: count, three reserved bytes, count coords. */
typedef struct portalvertices {
	u8 count;
	u8 reserved[3];
	coord vertices[1];
} portalvertices;

typedef struct portalmetric {
	coord normal;
	f32 min;
	f32 max;
} portalmetric;

extern room *g_Rooms;
extern bgroom *g_BgRooms;
extern bgportal *g_BgPortals;
extern portalmetric *g_PortalMetrics;
extern s16 *g_RoomPortals;
extern s32 g_BgNumPortalCameraCacheItems;
extern f32 var8007fcb4;

s32 bgTestLineIntersectsBbox(const coord *start, const coord *dir, const coord *min, const coord *max);
s32 bgRoomContainsCoord(const coord *pos, s32 roomnum);

/* Loads the room's graphics when not loaded yet (nothing for room 0 or a
 * number not below the room count); gfxdata stays null on failure. */
void bgLoadRoom(s32 roomnum);
/* Builds the room's vertex batches once. */
void bgFindRoomVtxBatches(s32 roomnum);
/* The vertex block of the room's graphics that owns gdl, or null. */
Vtx *bgFindVerticesForGdl(s32 roomnum, Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
