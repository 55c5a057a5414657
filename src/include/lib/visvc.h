#ifndef QV_LIB_VISVC_H
#define QV_LIB_VISVC_H
/*
 * What the video interface calls of the player's camera, the stage world's
 * z buffer (its depth clear; the depth-image command is game/zbuf.h's) and
 * the player options. Least forms (STANDIN) live in
 * src/lib/vi_standins.cpp until those subsystems are built; whoever builds
 * one moves its declaration into the module's own header and deletes the
 * stand-in.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] player camera (subsystem 10)

void camSetScreenSize(f32 width, f32 height);
void camSetScreenPosition(f32 left, f32 top);
void camSetPerspective(f32 near, f32 fovy, f32 aspect);
void camSetScale(void);
Mtxf *camGetWorldToScreenMtxf(void);
void camSetPerspectiveMtxL(Mtx *mtx);
void camSetMtxF1754(Mtxf *mtx);

// [SECTION] player options (subsystem 10)

s32 playerHasSharedViewport(void);
u8 optionsGetScreenSplit(void);

// [SECTION] stage world z buffer (subsystem 7)

Gfx *zbufClear(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
