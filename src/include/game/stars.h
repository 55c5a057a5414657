/*
 * Keeps one star field in globals, so setup, insertion by cell and direction, and drawing share
 * its state without passing it around.
 */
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

/* Signed bytes limit each stored value to -128 to 127. */
extern s8 *g_StarPositions;
extern s32 g_StarCount;
extern s32 g_StarGridSize;
extern s32 *g_StarPosIndexes;
extern f32 *g_StarData3;
extern s32 g_StarsBelowHorizon;

void starsReset(void);
void stars0f135c70(void);
void starInsert(s32 cell, coord *dir);
Gfx *starsRender(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
