#ifndef QV_GAME_SMOKE_H
#define QV_GAME_SMOKE_H
/*
 * Smoke clouds: smoke props created at positions, props or pad effects,
 * ticked by the prop walks and drawn with the other props.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

struct padeffectobj;

#define SMOKE_MAX 20
#define SMOKE_NUM_PARTS 10
#define SMOKETYPE_COUNT 23

typedef struct smokepart {
	coord pos;
	f32 size; /* half-width of the quad; 0: the slot is free */
	f32 rot;
	f32 deltarot;
	f32 offset1; /* sway phases in x and z */
	f32 offset2;
	f32 alpha; /* 0 .. 255 */
	s16 count; /* age in ticks */
} smokepart;

typedef struct smoke {
	prop *prop; /* null: a free slot */
	s16 age;    /* the type's duration stops the emission */
	u16 type : 7;
	u16 option : 1; /* muzzle smoke: the hand; smoke with a source: the source is a pad effect */
	u16 unk06_08 : 8;
	smokepart parts[SMOKE_NUM_PARTS];
	union {
		struct prop *sourceprop;
		struct padeffectobj *padeffect;
		void *source;
	};
} smoke;

typedef struct smoketype {
	s16 duration;
	s16 fadespeed;
	s16 spreadspeed;
	s16 size;
	f32 bgrotatespeed;
	u8 r;
	u8 g;
	u8 b;
	f32 fgrotatespeed; /* alpha lost per tick */
	s16 numclouds;     /* fade-out window at the end of the duration */
	f32 unk18;         /* growth per tick */
	f32 unk1c;         /* rise per tick */
	f32 unk20;         /* sway factor */
} smoketype;

extern smoke *g_Smokes;
extern s32 g_MaxSmokes;
extern smoketype g_SmokeTypes[SMOKETYPE_COUNT];

void smokesInit(void);
void smokeReset(void);
void smokeStop(void);
/* TICKOP_FREE once the cloud is finished, else TICKOP_NONE. */
s32 smokeTick(prop *prop);
s32 smokeTickPlayer(prop *prop);
Gfx *smokeRender(prop *prop, Gfx *gdl, s32 xlupass);
/* Smoke attached to a pad effect; 1 when created. */
s32 smokeCreateAtPadEffect(struct padeffectobj *effect, coord *pos, RoomNum *rooms, s16 type);
/* A new cloud, or null (no slot, no prop, or a type the table lacks). */
smoke *smokeCreate(coord *pos, RoomNum *rooms, s16 type);
smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type);
s32 smokeCreateForHand(coord *pos, RoomNum *rooms, s16 type, s32 hand);
s32 smokeCreateWithSource(void *source, coord *pos, RoomNum *rooms, s16 type, s32 srcispadeffect);
s32 smokeCreateAtProp(prop *prop, s16 type);
void smokeClearForProp(prop *prop);
void smokeClearSomeTypes(void);

// [SECTION] services of other subsystems (weak stand-ins until they land)

/* Writes the command that places room-relative geometry of the room. */
Gfx *roomApplyMtx(Gfx *gdl, s32 roomnum);

#ifdef __cplusplus
}
#endif

#endif
