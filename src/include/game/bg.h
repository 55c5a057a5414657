#ifndef QV_GAME_BG_H
#define QV_GAME_BG_H
/*
 * The stage background: the room and portal tables built at stage load from
 * the stage's scenario source (rooms from the room-tagged collision mesh,
 * portals from the package's portal table), room residency, portal
 * visibility and the room queries (containment, rooms by position, rooms a
 * box enters, the portal between two positions).
 *
 * Rooms carry no display data: the stage's scene renderer draws the
 * geometry. Every table lives in the stage pool and is replaced wholesale at
 * the next build. Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef union Gfx Gfx;
typedef struct Vtx Vtx;
struct colmesh;
struct catalog_stage_result_t;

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

#define ROOMFLAG_ONSCREEN      0x0004
#define ROOMFLAG_STANDBY       0x0008
#define ROOMFLAG_LOADCANDIDATE 0x0020

typedef struct room {
	u16 flags;                /* ROOMFLAG_*; visibility clears 0x1, 0x4, 0x8, 0x20 each frame */
	s16 loaded240;            /* residency counter: 0 not resident */
	u8 portalrecursioncount;
	s8 numportals;
	u8 snakecount;
	u8 unk07;
	s8 numlights;
	u8 numwaypoints;
	u16 lightindex;
	u16 firstwaypoint;
	s16 roomportallistoffset; /* first entry in g_RoomPortals */
	s16 roommtxindex;
	u8 *gfxdata;              /* always null: rooms hold no graphics */
	f32 bbmin[3];
	f32 bbmax[3];
	coord centre;
	f32 radius;
	s32 numvtxbatches;        /* always 0: rooms have no hit-test batches */
	vtxbatch *vtxbatches;
	u8 br_light_min;
	u8 br_light_max;
	u8 br_light_each;
	u8 br_settled_regional;
	u8 br_base;
	u8 unk4d;
	u8 lightop : 4;
	u8 unk4e_04 : 4;
	s16 br_settled_local;
	s16 br_flash;
	s16 lightop_timer240;
	u16 hlupdatedframe;
	void *colours;
	f32 lightop_cur_frac;
	f32 lightop_to_frac;
	f32 lightop_from_frac;
	f32 lightop_duration240;
	f32 volume;
	f32 surfacearea;
	f32 highlightfrac_r;
	f32 highlightfrac_g;
	f32 highlightfrac_b;
	u32 gfxdatalen;           /* 0 */
	void *opawallhits;
	void *xluwallhits;
	u16 extra_flags;
} room;

typedef struct bgroom {
	uintptr_t unk00;
	coord pos; /* (0, 0, 0): room-local and world positions coincide */
	u8 br_light_min;
	u8 br_light_max;
} bgroom;

#define PORTALFLAG_CLOSED      0x01
#define PORTALFLAG_SKIPBBOX    0x02 /* not projected: the queue entry's box is used */
#define PORTALFLAG_SEETHROUGH  0x04 /* see-through while closed */
#define PORTALFLAG_NOSTANDBY   0x08 /* does not put the room behind it on standby */

/* 8 bytes; verticesoffset is the byte offset from the start of g_BgPortals
 * to the portal's vertex block; a record with offset 0 ends the array. */
typedef struct bgportal {
	u16 verticesoffset;
	s16 roomnum1; /* on the side where normal . p < min */
	s16 roomnum2;
	u8 flags;
	u8 pad;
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

typedef struct portalcamcacheitem {
	u16 updatedframe1;
	s16 side;
	u16 updatedframe2;
	s16 bboxisvalid;
	s16 xmin, ymin, xmax, ymax;
} portalcamcacheitem;

typedef struct screenbox {
	s16 xmin, ymin, xmax, ymax;
} screenbox;

typedef struct drawslot {
	RoomNum roomnum;
	u8 unk02;
	u8 draworder;
	screenbox box;
} drawslot;

typedef struct drawslotpointer {
	u16 updatedframe;
	s16 slotnum;
} drawslotpointer;

#define BG_SNAKE_SIZE 250

typedef struct bgsnakeitem {
	RoomNum roomnum;
	RoomNum fromroomnums[5];
	u8 depth;
	u8 numportals;
	s16 roomportallistoffset;
	screenbox box;
} bgsnakeitem;

typedef struct bgsnake {
	s16 count;
	s16 headindex;
	s16 tailindex;
	f32 znear;
	f32 zfar;
	bgsnakeitem items[BG_SNAKE_SIZE];
} bgsnake;

#define BG_NUM_DRAWSLOTS 61
#define BG_SPECIAL_DRAWSLOT 60
#define BG_MAX_PORTAL_TABLE 65535

// [SECTION] tables (bg.cpp)

extern room *g_Rooms;
extern bgroom *g_BgRooms;
extern bgportal *g_BgPortals;
extern portalmetric *g_PortalMetrics;
extern s16 *g_RoomPortals;
extern portalcamcacheitem *g_PortalCameraCache;
extern drawslotpointer *g_BgDrawSlotsByRoom;
extern u8 *g_MpRoomVisibility;
extern s32 g_BgNumPortalCameraCacheItems;
extern f32 var8007fcb4;
extern s32 g_StageIndex;
extern s32 g_BgUsingScenarioSource;
extern struct colmesh *g_BgScenarioSourceMesh;
extern char g_BgScenarioSourceId[64];
extern void *g_BgLightsFileData;

void bgReset(s32 stagenum);
void bgBuildTables(s32 stagenum);
void bgBuildScenarioSourceTables(s32 stagenum);
void bgBuildScenarioSourcePortalTables(const struct catalog_stage_result_t *stage);
/* Adopts a portal table block of count portals (or none) for the current
 * rooms: what the scenario loader hands over, checked first. */
void bgAdoptPortalTable(void *block, s32 count);
/* The same for a block of size bytes. */
void bgAdoptPortalTableSized(void *block, u32 size, s32 count);
void bgStop(void);
s32 bgTryActivateScenarioSourceBackground(const struct catalog_stage_result_t *stage, s32 prefer_mp);
s32 bgGetStageIndex(s32 stagenum);
void bgInitPortal(s32 portalnum);
void bgPortalSwapRooms(s32 portal);
f32 bgCalculatePortalSurfaceArea(s32 portalnum);
void bgCalculatePortalBbox(s32 portalnum, coord *bbmin, coord *bbmax);
s32 bgIsBboxOverlapping(const coord *portalbbmin, const coord *portalbbmax, const coord *propbbmin,
		const coord *propbbmax);
void bgSetPortalOpenState(s32 portal, s32 open);
f32 bgGetStageTranslationThing(void);
f32 bgGetScaleBg2Gfx(void);
void bgSetScaleBg2Gfx(f32 scale);
void bgGetRoomBrightnessRange(s32 roomnum, u8 *min, u8 *max);
/* The number of portals of the adopted table. */
s32 bgGetNumPortals(void);
/* The portal's vertex block, or null outside the table. */
portalvertices *bgGetPortalVertices(s32 portalnum);

// [SECTION] queries (bg.cpp)

s32 bgTestLineIntersectsBbox(const coord *start, const coord *dir, const coord *min, const coord *max);
s32 bgTestLineIntersectsIntBbox(const coord *start, const coord *dir, const s32 *bbmin, const s32 *bbmax);
s32 bgRoomContainsCoord(const coord *pos, s32 roomnum);
s32 bgTestPosInRoom(const coord *pos, RoomNum roomnum);
void bgFindRoomsByPos(const coord *posarg, RoomNum *inrooms, RoomNum *aboverooms, s32 max, RoomNum *bestroom);
void bgFindEnteredRooms(const coord *bbmin, const coord *bbmax, RoomNum *rooms, s32 maxlen, s32 arg4);
s32 bgFindPortalBetweenPositions(const coord *pos1, const coord *pos2);
/* The nearest hit of a line test on a model part. */
typedef struct hitthing {
	coord pos;
	coord unk0c;      /* the triangle's plane normal, not normalised */
	const Vtx *unk18; /* the source vertex records of the three corners */
	const Vtx *unk1c;
	const Vtx *unk20;
	const Gfx *tricmd;
	s16 unk28;        /* triangle of the command: 0 one-triangle, 1 2 3 1 four-triangle */
	s16 texturenum;   /* -1 when none is known */
	s16 unk2c;
} hitthing;

struct model;

s32 bgTestHitInRoom(const coord *frompos, const coord *topos, s32 roomnum, hitthing *hitthing);
/*
 * The nearest triangle of an object part (gdl, then gdl2 when not null)
 * that the segment start..end meets. vertices holds numvertices records;
 * loads outside them are skipped. Lists end at an end command or after
 * 4096 commands.
 */
s32 bgTestHitOnObj(const coord *start, const coord *end, const coord *dir, const Gfx *gdl, const Gfx *gdl2,
		const Vtx *vertices, s32 numvertices, hitthing *hitthing);
/*
 * The same for a character part placed by the model's matrices (the
 * definition's matrix count bounds the index); only hits nearer than
 * *sqdistptr count, and each lowers it.
 */
s32 bgTestHitOnChr(const struct model *model, const coord *start, const coord *end, const coord *dir, const Gfx *gdl,
		const Gfx *gdl2, const Vtx *vertices, s32 numvertices, f32 *sqdistptr, hitthing *hitthing);

/* Makes the room resident (nothing for room 0 or a number not below the room count). */
void bgLoadRoom(s32 roomnum);
/* Rooms have no display lists, so there are no batches to build. */
void bgFindRoomVtxBatches(s32 roomnum);
/* The vertex block (the start of the room's graphics) when gdl lies in the
 * room's graphics, or null: always null while rooms hold no graphics. */
Vtx *bgFindVerticesForGdl(s32 roomnum, Gfx *gdl);

// [SECTION] residency and visibility (bgvis.cpp)

extern u16 g_BgUnloadDelay240;
extern u16 g_BgUnloadDelay240_2;
extern s16 var8007fc0c; /* start-up countdown */
extern s16 var8007fc10; /* load budget */
extern s32 g_BgLoadCandidateTimer240;
extern s32 g_BgNumRoomLoadCandidates;
extern s32 g_CamRoom;
extern u16 g_BgFrameCount;
extern drawslot g_BgDrawSlots[BG_NUM_DRAWSLOTS];
extern drawslot *g_BgSpecialDrawSlot;
extern s32 g_BgNumDrawSlots;
extern s32 g_BgNumAttemptedDrawSlots;
extern s32 g_BgMostAttemptedDrawSlots;
extern s16 g_BgMinDrawOrder;
extern s16 g_BgMaxDrawOrder;
extern bgsnake g_BgSnake;
extern RoomNum g_BgForceOnscreenRooms[350];
extern s32 g_BgNumForceOnscreenRooms;

void bgTick(void);
void bgTickRooms(void);
void bgUnloadRoom(s32 roomnum);
void bgUnloadAllRooms(void);
s32 bgRoomIsLoaded(s32 room);
void bgGarbageCollectRooms(s32 bytesneeded, s32 desparate);
/* The load-candidate step after the scene is drawn. */
void bgLoadCandidateStep(void);

void bgTickCounter(void);
void bgClearPortalCameraCache(void);
void bgCalculateScreenProperties(void);
void bgTickPortals(void);
void bgTickPortalsXray(void);
void bgSetRoomOnscreen(s32 roomnum, s32 draworder, const screenbox *box);
void bgAddToSnake(RoomNum fromroomnum, RoomNum roomnum, s16 depth, const screenbox *box);
void bgConsumeSnakeItem(bgsnakeitem *item);
s32 bgTryConsumeSnake(void);
s32 bgGetPortalScreenBbox(s32 portalnum, screenbox *box);
s32 bgRoomIntersectsScreenBox(s32 room, const screenbox *screen);
s32 bg3dPosTo2dPos(const coord *cornerpos, coord *screenpos);
s32 bgGetBoxIntersection(screenbox *a, const screenbox *b);
screenbox *bgExpandBox(screenbox *a, const screenbox *b);
void bgCopyBox(screenbox *dst, const screenbox *src);
void bgChooseRoomsToLoad(void);
void bgUnpausePropsInRoom(u32 roomnum, s32 tintedglassonly);
s32 bgRoomIsOnscreen(s32 room);
s32 bgRoomIsStandby(s32 room);
s32 bgRoomIsOnPlayerScreen(s32 room, u32 playernum);
s32 bgRoomIsOnPlayerStandby(s32 room, u32 playernum);
s32 bgRoomGetNeighbours(s32 roomnum, RoomNum *dstrooms, s32 len);
s32 bgRoomsAreNeighbours(s32 roomnum1, s32 roomnum2);
s32 bgGetForceOnscreenRooms(RoomNum *rooms, s32 len);
drawslot *bgGetRoomDrawSlot(s32 roomnum);

#ifdef __cplusplus
}
#endif

#endif
