#ifndef QV_GAME_SHARDS_H
#define QV_GAME_SHARDS_H
/*
 * Glass shards flying from broken glass.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void shardsReset(void);
void shardsTick(void);
void shardsStop(void);
Gfx *shardsRender(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
