#ifndef QV_GAME_PROP_H
#define QV_GAME_PROP_H
/*
 * Props as far as the collision queries read them. Least form until the
 * props subsystem is built: a prop's shape and the collision-type bits it
 * answers to are handed in with propStandinSetShape.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;
typedef struct chrdata chrdata;
typedef struct colmesh colmesh;
struct model;

#define PROPTYPE_OBJ    1
#define PROPTYPE_DOOR   2
#define PROPTYPE_CHR    3
#define PROPTYPE_WEAPON 4
#define PROPTYPE_PLAYER 6

/* The object header: the first 112 bytes of every object command of the
 * stage setup, built in place (offsets checked in src/game/setup_records.cpp).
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
	union {
		defaultobj *obj;
		chrdata *chr;
	};
	coord pos;
	/* Depth in front of the current camera, set by the props' render walk;
	 * negative behind it. */
	f32 z;
	RoomNum rooms[8];
	prop *next;
	colmesh *colmesh;

	/* Stand-in shape: [geostart, geoend) and the type bits it counts for. */
	u8 *standingeostart;
	u8 *standingeoend;
	u32 standincdtypes;
	/* Stand-in perimeter: non-zero while turned off (propSetPerimEnabled). */
	u8 standinperimoff;
};

s32 propUpdateGeometry(prop *prop, u8 **start, u8 **end);
s32 propIsOfCdType(prop *prop, u32 types);
void propStandinSetShape(prop *prop, u8 *start, u8 *end, u32 cdtypes);

/* Turns the prop's collision perimeter on (1) or off (0); collision tests
 * ignore a prop whose perimeter is off. */
void propSetPerimEnabled(prop *prop, s32 enable);

void roomGetProps(const RoomNum *rooms, s16 *propnums, s32 len);
/* Copies the -1-terminated room list src into dst, terminator included. */
void roomsCopy(const RoomNum *src, RoomNum *dst);
/* Starts a positional sound on a prop-sound channel (channel null: a free one of 8 to 39); -1 when none.
 * -1 (-1.0) for volume, pitch and the distances selects the defaults. */
s32 psCreate(struct audiochannel *channel, struct prop *prop, s32 soundnum, s32 padnum, s32 vol, u32 flags, u32 flags2,
	s32 type, coord *pos, f32 pitch, RoomNum *rooms, s32 room, f32 dist1, f32 dist2, f32 dist3);
/* The rooms containing newpos among those met by tracing from pos through
 * the portals of rooms (at most 7, -1 terminated); when there are none, the
 * room found at newpos, else a copy of rooms. */
void func0f065e74(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms);
s32 arrayIntersects(const s16 *a, const s16 *b);
void func0f065d1c(const coord *pos, const RoomNum *rooms, const coord *newpos, RoomNum *newrooms,
		RoomNum *morerooms, s32 max);

#ifdef __cplusplus
}
#endif

#endif
