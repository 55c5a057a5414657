#ifndef QV_GAME_PROPSND_H
#define QV_GAME_PROPSND_H
/*
 * Prop sounds: positional sounds on 40 channels (0 to 7 reserved, 8 to 39
 * a free pool) started with psCreate (declared in prop.h) and ticked once
 * a frame by the last player pass.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void psReset(void);
void psTick(void);
void psStop(void);
/* One of the six spark sounds, chosen by a random draw. */
s32 psGetRandomSparkSound(void);

#ifdef __cplusplus
}
#endif

#endif
