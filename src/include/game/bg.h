#ifndef QV_GAME_BG_H
#define QV_GAME_BG_H
/*
 * The stage background's rooms and portals, as far as the collision queries
 * read them. Least form until the stage world is built: the tables are
 * filled by whoever loads a stage (for now, the tests).
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;

typedef struct room {
	s8 numportals;
	s16 roomportallistoffset; /* first entry in g_RoomPortals */
	f32 bbmin[3];
	f32 bbmax[3];
} room;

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
extern bgportal *g_BgPortals;
extern portalmetric *g_PortalMetrics;
extern s16 *g_RoomPortals;
extern s32 g_BgNumPortalCameraCacheItems;
extern f32 var8007fcb4;

s32 bgTestLineIntersectsBbox(const coord *start, const coord *dir, const coord *min, const coord *max);
s32 bgRoomContainsCoord(const coord *pos, s32 roomnum);

#ifdef __cplusplus
}
#endif

#endif
