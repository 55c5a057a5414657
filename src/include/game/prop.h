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

typedef struct defaultobj {
	u8 type;
	u32 flags3;
	struct model *model;
	f32 realrot[3][3];
	s16 modelnum;
	u32 hidden;
} defaultobj;

struct prop {
	u8 type;
	u8 flags;
	union {
		defaultobj *obj;
		chrdata *chr;
	};
	coord pos;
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
