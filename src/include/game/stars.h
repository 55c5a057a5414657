#ifndef QV_GAME_STARS_H
#define QV_GAME_STARS_H
/*
 * The star field of stages open to the sky.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void starsReset(void);

#ifdef __cplusplus
}
#endif

#endif
