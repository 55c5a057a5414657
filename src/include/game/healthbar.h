/*
 * The health bar's bands and drawing (src/game/weapons/healthbar.cpp).
 */
#ifndef QV_GAME_HEALTHBAR_H
#define QV_GAME_HEALTHBAR_H

#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;

/* A point of a band: the outer and inner edge points and the place along the band (0..1). */
struct marker {
	f32 x1;
	f32 y1;
	f32 x2;
	f32 y2;
	f32 frac;
};

Gfx *healthbarDraw(Gfx *gdl, struct chrdata *chr, s32 offyarg, f32 heightfracarg);
/* Inserts a marker at fillfrac between its neighbours; 1 when it did. Never writes past maxlen entries. */
s32 healthbarMaybeInsertMarker(struct marker *markers, s32 *indexes, s32 maxlen, f32 fillfrac);
u32 healthbarChooseColour(u32 fillcol, u32 bgcol, f32 fillexcfade, f32 fillincfade, f32 frac);
/* The base markers of each band for the opening h (10 for the shield, 6 for the others). */
void healthbarBuildShield(struct marker *m, f32 h);
void healthbarBuildArmour(struct marker *m, f32 h);
void healthbarBuildTrauma(struct marker *m, f32 h);

#ifdef __cplusplus
}
#endif

#endif
