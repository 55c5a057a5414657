/*
 * The weapon HUD's gauges, counts and the combat boost (src/game/weapons/bgun_hud.cpp).
 */
#ifndef QV_GAME_BGUN_HUD_H
#define QV_GAME_BGUN_HUD_H

#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declared at file scope because, in C, a struct first named inside a parameter list is local to
   that prototype and would not match the callers' type. Pointers alone are passed here, so the
   full definition is not needed. */
struct abmag;

/* Takes the display list's write position and returns the position after the added commands, so
   the caller must continue from the returned pointer. */
Gfx *bgunDrawHud(Gfx *gdl);
Gfx *bgunDrawHudGauge(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, struct abmag *mag, s32 remaining, s32 capacity,
	u32 emptycolour, u32 filledcolour, s32 flip);
void bgun0f0a9da8(struct abmag *mag, s32 remaining, s32 capacity, s32 height);
Gfx *bgunDrawHudString(Gfx *gdl, const char *text, s32 x, s32 halign, s32 y, s32 valign, u32 colour);
Gfx *bgunDrawHudInteger(Gfx *gdl, s32 value, s32 x, s32 halign, s32 y, s32 valign, u32 colour);
void bgunAddBoost(s32 amount);
void bgunSubtractBoost(s32 amount);
void bgunApplyBoost(void);
void bgunRevertBoost(void);
void bgunTickBoost(void);

#ifdef __cplusplus
}
#endif

#endif
