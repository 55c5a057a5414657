#ifndef QV_GAME_SPARKS_H
#define QV_GAME_SPARKS_H
/*
 * Sparks: bursts of short-lived particles of a spark type (0 to 26 built
 * in, 27 to 42 custom tinted types).
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void sparksReset(void);
void sparksTick(void);
Gfx *sparksRender(Gfx *gdl);
/* Starts a burst in room at pos; dir and normal may be null. */
void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum);

#ifdef __cplusplus
}
#endif

#endif
