#ifndef QV_GAME_WEATHER_H
#define QV_GAME_WEATHER_H
/*
 * Rain and snow of a stage and their drawing.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void weatherReset(void);
void weatherTick(void);
void weatherStop(void);
Gfx *weatherRender(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
