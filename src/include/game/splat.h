#ifndef QV_GAME_SPLAT_H
#define QV_GAME_SPLAT_H
/*
 * Blood splats: wounds leave splats on the floor and walls around a
 * character.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void splatsTick(void);
/* The per-player splat tick of a character or player body; returns a tick operation. */
s32 splatTickChr(prop *prop);

#ifdef __cplusplus
}
#endif

#endif
