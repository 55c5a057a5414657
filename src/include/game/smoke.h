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

void smokesInit(void);
void smokeReset(void);
void smokeStop(void);
/* TICKOP_FREE once the cloud is finished, else TICKOP_NONE. */
s32 smokeTick(prop *prop);
s32 smokeTickPlayer(prop *prop);
Gfx *smokeRender(prop *prop, Gfx *gdl, s32 xlupass);
/* Smoke attached to a pad effect; 1 when created. */
s32 smokeCreateAtPadEffect(struct padeffectobj *effect, coord *pos, RoomNum *rooms, s16 type);

#ifdef __cplusplus
}
#endif

#endif
