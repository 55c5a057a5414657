#ifndef QV_GAME_EXPLOSION_H
#define QV_GAME_EXPLOSION_H
/*
 * Explosions: props of type 7 in a fixed set of slots, each following one
 * row of the explosion type table. An explosion grows, reaches through the
 * portals of its room into up to four neighbours, damages, pushes and
 * alerts, shakes the view and makes smoke; it draws nothing.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

typedef s16 RoomNum;

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct chrdata;

#define EXPLOSION_NUM_TYPES 26
#define EXPLOSION_MAX_SLOTS 24
#define EXPLOSION_MAX_BBS 5

typedef struct explosiontype {
	f32 rangeh;
	f32 rangev;
	f32 changerateh;
	f32 changeratev;
	f32 innersize;
	f32 blastradius;
	f32 damageradius;
	s16 duration;
	f32 flarespeed;
	u8 smoketype;
	u16 sound;
	f32 damage;
} explosiontype;

typedef struct explosionbb {
	coord bbmin;
	coord bbmax;
	s16 room;
	s16 room2; /* a room reached through `room`, or -1 */
} explosionbb;

typedef struct explosion {
	struct prop *prop; /* null when the slot is free */
	struct prop *source;
	s16 age;
	s8 type;
	s8 owner;
	u8 numbb;
	explosionbb bbs[EXPLOSION_MAX_BBS];
} explosion;

extern const explosiontype g_ExplosionTypes[EXPLOSION_NUM_TYPES];
extern explosion *g_Explosions;
extern s32 g_MaxExplosions;
extern s32 g_ExplosionShakeTotalTimer;

s32 explosionCreate(struct prop *sourceprop, coord *exppos, RoomNum *exprooms, s16 type, s32 playernum,
	s32 makescorch, coord *scorchpos, RoomNum scorchroom, coord *scorchnormal);
s32 explosionCreateSimple(struct prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum);
s32 explosionCreateComplex(struct prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum);
s32 explosionTick(struct prop *prop);
s32 explosionTickPlayer(struct prop *prop);
Gfx *explosionRender(struct prop *prop, Gfx *gdl, s32 xlupass);
void explosionsUpdateShake(coord *pos, coord *dir, coord *out);
void explosionsReset(void);
void explosionsStop(void);
/* Called when a prop is freed: explosions it set off stop naming it as their source. */
void explosionsForgetSource(struct prop *source);

f32 explosionGetHorizontalRangeAtFrame(explosion *exp, s32 frame);
f32 explosionGetVerticalRangeAtFrame(explosion *exp, s32 frame);
void explosionGetBboxAtFrame(coord *lower, coord *upper, s32 frame, struct prop *prop);
void explosionAlertChrs(f32 *radius, coord *noisepos);
s32 explosionOverlapsProp(explosion *exp, struct prop *prop, coord *minpos, coord *maxpos);
void explosionInflictDamage(struct prop *prop);

#ifdef __cplusplus
}
#endif

#endif
