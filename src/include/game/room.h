#ifndef QV_GAME_ROOM_H
#define QV_GAME_ROOM_H
/*
 * Room matrices, portal fractions and room acoustics of the stage
 * background.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void roomsReset(void);
void roomsTick(void);
void acousticReset(void);

#ifdef __cplusplus
}
#endif

#endif
