#ifndef QV_GAME_WALLHIT_H
#define QV_GAME_WALLHIT_H
/*
 * Wall hits: decals that shots leave on the background and on props.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void wallhitReset(void);
void wallhitsTick(void);
Gfx *wallhitRenderBgHits(s32 roomnum, Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
