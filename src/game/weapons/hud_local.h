/*
 * What the HUD frame calls of the weapon HUD, sights, health bar, radar and
 * the overlays of other subsystems (weak stand-ins in hud_standins.cpp until
 * each is built).
 */
#ifndef QV_GAME_HUD_LOCAL_H
#define QV_GAME_HUD_LOCAL_H

#include "types.h"
#include "gbi.h"
#include "game/healthbar.h"
#include "game/bgun_hud.h"
#include "game/radar.h"

#ifdef __cplusplus
extern "C" {
#endif

extern s32 g_NbombsActive;

void playerTickDeathSequence(void);
Gfx *playerRenderHud(Gfx *gdl);
Gfx *playerRenderShield(Gfx *gdl);
Gfx *playerRenderHealthBar(Gfx *gdl);

void bgunTickGameplay2(void);
void bgunRender(Gfx **gdlptr);
Gfx *bgunDrawSight(Gfx *gdl);
s32 bgunGetWeaponNum(s32 handnum);
Gfx *gasRender(Gfx *gdl);
Gfx *nbombRenderOverlay(Gfx *gdl);
Gfx *bviewDrawNvLens(Gfx *gdl);
Gfx *bviewDrawNvBinoculars(Gfx *gdl);
Gfx *bviewDrawIrLens(Gfx *gdl);
Gfx *bviewDrawIrBinoculars(Gfx *gdl);
Gfx *bviewDrawHorizonScanner(Gfx *gdl);
Gfx *bviewDrawFisheye(Gfx *gdl, u32 colour, u32 alpha, s32 shuttertime, s8 startuptimer60, u8 hit);
Gfx *bviewDrawEyespyMetrics(Gfx *gdl);
void chr0f0295f8(f32 shield, s32 *r, s32 *g, s32 *b);

#ifdef __cplusplus
}
#endif

#endif
