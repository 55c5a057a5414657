#ifndef QV_GAME_NBOMB_H
#define QV_GAME_NBOMB_H
/*
 * Nerve-bomb storms and gas.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void nbombsTick(void);
Gfx *nbombsRender(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
