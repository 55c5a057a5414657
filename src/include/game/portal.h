#ifndef QV_GAME_PORTAL_H
#define QV_GAME_PORTAL_H
/*
 * Portal open fractions that doors drive.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void portalsReset(void);

#ifdef __cplusplus
}
#endif

#endif
