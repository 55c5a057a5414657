#ifndef QV_GAME_PROPOBJ_H
#define QV_GAME_PROPOBJ_H
/*
 * Objects of the stage setup as the prop walks reach them: the per-frame
 * and per-player ticks, drawing, collision geometry, detaching and the
 * stage-wide alarm and gas. Bodies not built yet are stand-ins that change
 * nothing (prop_standins.cpp).
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

s32 objTick(prop *prop);
/* Returns TICKOP_NONE, TICKOP_FREE, TICKOP_RETICK or TICKOP_RELISTED. */
s32 objTickPlayer(prop *prop);
Gfx *objRender(prop *prop, Gfx *gdl, s32 xlupass);
void objGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
/* The byte range of the geometry that takes part in collision; 0 when there is none. */
s32 objUpdateGeometry(prop *prop, u8 **start, u8 **end);
void objDetach(prop *prop);
void objFreeEmbedmentOrProjectile(prop *prop);
/* Projectiles that name owner as their owner forget it. */
void projectilesUnrefOwner(prop *owner);
void objsStop(void);

void alarmTick(void);
void alarmDeactivate(void);
void gasStopAudio(void);

#ifdef __cplusplus
}
#endif

#endif
