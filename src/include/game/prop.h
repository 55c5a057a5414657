#ifndef QV_GAME_PROP_H
#define QV_GAME_PROP_H
/*
 * Props: every entity of a stage that is not background (objects, doors,
 * weapons, characters, the players' bodies, explosions, smoke) is one `prop`
 * record of a fixed array rebuilt at every stage load (varsReset).
 *
 * Lists. Active and paused props form one doubly linked chain: the active
 * section runs from activeprops to activepropstail and links on to
 * pausedprops, the first of the paused section. An empty active section has
 * activeprops == activepropstail == pausedprops (all null when both are
 * empty). A child prop is on no section: next/prev link its siblings and
 * its parent's `child` points at the first. Free props chain through next.
 *
 * Rooms. A prop lists the rooms it stands in (at most 7, -1 terminated) and
 * is registered in each of those rooms' prop lists (chunks of seven prop
 * numbers from a pool of 256), which is how collision, explosions and the
 * unpausing of props in a room that comes on screen find it.
 *
 * Walks. propsTick runs each active prop's per-frame tick once per frame;
 * propsTickPlayer runs once per player view, ticking seen props in the
 * foreground and the rest one prop-state group per pass. propsSort gathers
 * the on-screen list (far to near) and propsRender draws it room by room.
 *
 * The collision tests still hand props their shapes through
 * propStandinSetShape until object geometry exists.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;
typedef struct chrdata chrdata;
typedef struct colmesh colmesh;
struct model;

#define PROPTYPE_OBJ       1
#define PROPTYPE_DOOR      2
#define PROPTYPE_CHR       3
#define PROPTYPE_WEAPON    4
#define PROPTYPE_PLAYER    6
#define PROPTYPE_EXPLOSION 7
#define PROPTYPE_SMOKE     8

#define PROPFLAG_DRAWAFTERBG        0x01
#define PROPFLAG_ONSCREEN           0x02
#define PROPFLAG_ENABLED            0x04
#define PROPFLAG_NEEDSFRAMETICK     0x08
#define PROPFLAG_NEVERPAUSE         0x10
#define PROPFLAG_OPAINXLUPASS       0x20
#define PROPFLAG_ONSCREENTHISFRAME  0x40
#define PROPFLAG_ONSCREENLASTFRAME  0x80

/* What a prop's tick function asks the walk to do with the prop. */
#define TICKOP_NONE           0
#define TICKOP_FREE           1
#define TICKOP_DISABLE        2
#define TICKOP_RETICK         3
#define TICKOP_ATTACHTOPLAYER 4
#define TICKOP_RELISTED       5

/* The on-screen list: 199 props and the terminating null. */
#define PROP_MAXONSCREEN 200

/* Per-room prop lists: chunks of seven prop numbers and the next chunk's index. */
#define ROOMPROPLIST_NUMCHUNKS 256
#define ROOMPROPLIST_CHUNKSLOTS 7

/* Time a regenerating object stays hidden, in 60ths. */
#define PROP_REGENTIME60 1200

/* The hidden flags the prop lists read (the rest of the set is in propobj.h). */
#define OBJHFLAG_REMOVE      0x00000004
#define OBJHFLAG_PROJECTILE  0x00000080
#define OBJHFLAG_REGENHIDDEN 0x00000800
#define OBJH2FLAG_CANREGEN   0x04
#define OBJH2FLAG_DESTROYED  0x40

struct doorobj;
struct weaponobj;
struct explosion;
struct smoke;
struct wallhit;

/* The object header: the first 112 bytes of every object command of the
 * stage setup, built in place (offsets checked in src/game/stage/setup_records.cpp).
 * Commands are word-aligned, so the record is packed to 4 bytes with its
 * 8-byte padding written out. */
#pragma pack(push, 4)
typedef struct defaultobj {
	u16 extrascale; /* model scale in 1/256 */
	u8 hidden2;
	u8 type;
	s16 modelnum;
	s16 pad; /* pad, carrier's literal number (flags 0x4000) or relative owner index (flags 0x8000) */
	u32 flags;
	u32 flags2;
	u32 flags3;
	u32 : 32;
	struct prop *prop;
	struct model *model;
	f32 realrot[3][3];
	u32 hidden;
	union {
		struct geotilef *geotilef;
		struct geoblock *geoblock;
		struct geocyl *geocyl;
	};
	union {
		struct projectile *projectile;
		struct embedment *embedment;
	};
	s16 damage;
	s16 maxdamage;
	u8 shadecol[4];
	u8 nextcol[4];
	u16 floorcol;
	s8 geocount;
	u8 : 8;
} defaultobj;
#pragma pack(pop)

struct prop {
	u8 type;
	u8 flags;
	/* 60ths left until a regenerating object reappears; 0 when not waiting. */
	s16 timetoregen;
	union {
		defaultobj *obj;
		chrdata *chr;
		struct doorobj *door;
		struct weaponobj *weapon;
		struct explosion *explosion;
		struct smoke *smoke;
	};
	coord pos;
	/* Depth in front of the current camera, set by the props' render walk;
	 * negative behind it. */
	f32 z;
	union {
		prop *parent;
		struct model *parentmodel;
	};
	prop *child;
	prop *next;
	prop *prev;
	RoomNum rooms[8];
	/* updateframe at the last per-player tick; 0xffff never ticked or a fresh start forced. */
	u16 lastupdateframe;
	u16 propupdate240;
	u8 propupdate60err;
	u8 propstateindex;
	u8 backgroundedframes;
	u8 forceonetick : 1;
	u8 backgrounded : 1;
	u8 forcetick : 1;
	u8 active : 1;
	struct wallhit *opawallhits;
	struct wallhit *xluwallhits;
	u32 syncid;
	colmesh *colmesh;

	/* Stand-in shape: [geostart, geoend) and the type bits it counts for. */
	u8 *standingeostart;
	u8 *standingeoend;
	u32 standincdtypes;
	/* Stand-in perimeter: non-zero while turned off (propSetPerimEnabled). */
	u8 standinperimoff;
};

/* One chunk of a room's prop list: entries 0-6 prop numbers or -1, entry 7
 * the next chunk (-1 last); -2 in entry 0 marks a free chunk. */
typedef struct roomproplistchunk {
	s16 propnums[8];
} roomproplistchunk;

extern s16 *g_RoomPropListChunkIndexes;
extern roomproplistchunk *g_RoomPropListChunks;
/* Object types that background ticks may leave unticked and pause (types below 60). */
extern u8 g_PausableObjs[60];

// [SECTION] records and lists

/* Builds the prop array, its lists and the room prop lists for a new stage. */
void varsReset(void);
void varsResetRoomProps(void);
/* A cleared prop from the free list, or null when every record is in use. */
prop *propAllocate(void);
/* Returns a prop (already out of its rooms and lists) to the free list. */
void propFree(prop *prop);
/* Puts a prop at the head (propActivate) or tail (propActivateThisFrame) of the active section. */
void propActivate(prop *prop);
void propActivateThisFrame(prop *prop);
/* Takes a prop off the chain, whichever section it is in. */
void propDelist(prop *prop);
void propPause(prop *prop);
/* Brings a paused prop back to the head of the active section; refuses any other. */
void propUnpause(prop *prop);
/* Makes mover the first child of adopter; refuses (with a warning) a mover on the chain or with
 * a parent, and an adopter that is the mover or below it. */
void propReparent(prop *mover, prop *adopter);
void propDetach(prop *prop);
void propEnable(prop *prop);
/* Clears PROPFLAG_ENABLED and nulls the prop's entries in the current on-screen list. */
void propDisable(prop *prop);
/* Carries out TICKOP_FREE, TICKOP_DISABLE and TICKOP_ATTACHTOPLAYER; other values do nothing. */
void propExecuteTickOperation(prop *prop, s32 op);
void propsStop(void);
s32 propIsParented(prop *prop);
prop *propGetFirstChild(prop *prop);
prop *propGetNextSibling(prop *prop);
/* The prop's number (index in the prop array), -1 for a prop outside it. */
s32 propGetIndex(const prop *prop);
/* Forces a fresh start of the prop's tick time (its next tick takes only the time from then on). */
void propResetUpdateBookkeeping(prop *prop);
void propSetForceTick(prop *prop, s32 forcetick);
void propSetScreenDistance(prop *prop, f32 z);

// [SECTION] tick and render walk

void propsTick(void);
void propsTickPlayer(s32 islastplayer);
void propsSort(void);
/* Draws the on-screen props assigned to renderroomnum for one pass (0 opaque before the room's
 * background, 2 opaque after it, 1 translucent). roomnumsbyprop null: each prop is drawn with its
 * first on-screen room (or 0), as propsSort found them. */
Gfx *propsRender(Gfx *gdl, s16 renderroomnum, s32 renderpass, const s16 *roomnumsbyprop);
Gfx *propRender(Gfx *gdl, prop *prop, s32 xlupass);
void propGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
void propsTickPadEffects(void);

s32 propUpdateGeometry(prop *prop, u8 **start, u8 **end);
s32 propIsOfCdType(prop *prop, u32 types);
void propStandinSetShape(prop *prop, u8 *start, u8 *end, u32 cdtypes);

/* Turns the prop's collision perimeter on (1) or off (0); collision tests
 * ignore a prop whose perimeter is off. */
void propSetPerimEnabled(prop *prop, s32 enable);

// [SECTION] rooms of props

void propRegisterRoom(prop *prop, s16 room);
void propDeregisterRoom(prop *prop, s16 room);
void propRegisterRooms(prop *prop);
void propDeregisterRooms(prop *prop);
/* The prop numbers registered in any of the -1-terminated rooms, each once, at most len entries
 * with the -1 terminator. */
void roomGetProps(const RoomNum *rooms, s16 *propnums, s32 len);
void propsDefragRoomProps(void);
s32 propTryAddToChunk(s16 propnum, s32 chunkindex);
s32 roomAllocatePropListChunk(s32 room, s32 prevchunkindex);
/* Copies the -1-terminated room list src into dst, terminator included. */
void roomsCopy(const RoomNum *src, RoomNum *dst);
/* Copies at most maxdst - 1 rooms and always the terminator. */
void roomsCopySafe(const RoomNum *src, RoomNum *dst, s32 maxdst);
/* Appends the rooms of newrooms that dstrooms lacks while fewer than maxlen rooms are there. */
void roomsAppend(const RoomNum *newrooms, RoomNum *dstrooms, s32 maxlen);
s32 arrayIntersects(const s16 *a, const s16 *b);
/* Starts a positional sound on a prop-sound channel (channel null: a free one of 8 to 39); -1 when none.
 * -1 (-1.0) for volume, pitch and the distances selects the defaults. */
s32 psCreate(struct audiochannel *channel, struct prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2,
	s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3);
/* Rooms of a new position: the rooms containing newpos among those met by tracing from pos
 * through the portals of rooms (at most 7, -1 terminated), with the rooms passed on the way in
 * morerooms (at most max) when it is not null. */
void func0f065d1c(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms,
		RoomNum *morerooms, s32 max);
void func0f065dd8(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms);
/* By position alone: the floor room at newpos among the rooms containing it (else those below
 * it); a copy of rooms when it is in and above no room. */
void func0f065e98(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms);
/* func0f065e98's two steps. The rooms whose boxes hold newpos (else those it is above), at most 20, -1 terminated,
 * in list: by the rooms' boxes alone; 0 when there are none. Then the floor room at newpos among them, or the first
 * of them, which sees the props' shapes as they stand. */
s32 roomsFindByBox(const coord *newpos, RoomNum *list);
void roomsPickFloor(const coord *newpos, const RoomNum *list, RoomNum *newrooms);
void func0f065dfc(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms,
		RoomNum *morerooms, s32 max);
/* func0f065dfc without the passed rooms: the usual way for anything that moves. */
void func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms);

#ifdef __cplusplus
}
#endif

#endif
