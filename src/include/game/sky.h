#ifndef QV_GAME_SKY_H
#define QV_GAME_SKY_H
/*
 * Sky, water, suns, flares and overexposure of each view.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void skyReset(s32 stagenum);
void skyTick(void);
Gfx *skyRender(Gfx *gdl);
Gfx *skyRenderOverexposure(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
