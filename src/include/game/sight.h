/*
 * The crosshair, the sights and target tracking (src/game/weapons/sight.cpp).
 */
#ifndef QV_GAME_SIGHT_H
#define QV_GAME_SIGHT_H

#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Only pointers to these structs appear below, so naming them is enough; code that reads their
   members needs the full definitions. */
struct prop;
struct trackedprop;

/* The drawing functions take the display list position and return the new one; a caller must
   continue from the returned pointer, or later commands overwrite these. */
Gfx *sightDraw(Gfx *gdl, s32 sighton, s32 sight);
void sightTick(s32 sighton);
u32 sightGetCrosshairHealthColor(f32 health, f32 shield);
s32 sightGetAdjustedX(s32 x);
s32 sightIsPropFriendly(struct prop *prop);
s32 sightCanTargetProp(struct prop *prop, s32 max);
s32 sightIsReactiveToProp(struct prop *prop);
s32 sightFindFreeTargetIndex(s32 max);
s32 sightCalculateBoxBound(s32 targetx, s32 viewleft, s32 timeelapsed, s32 timeend);
s32 sightHasTargetWhileAiming(s32 sight);
void sight0f0d715c(void);
Gfx *sight0f0d7164(Gfx *gdl);
Gfx *sightDrawTargetBox(Gfx *gdl, struct trackedprop *trackedprop, s32 textid, s32 time);
Gfx *sightDrawAimer(Gfx *gdl, s32 x, s32 y, s32 radius, s32 cornergap, u32 colour);

#ifdef __cplusplus
}
#endif

#endif
