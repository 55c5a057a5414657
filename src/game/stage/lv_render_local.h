/*
 * What the stage render calls of subsystems whose headers do not declare
 * it yet; weak least forms are in lv_stage_standins.cpp.
 */
#ifndef QV_GAME_LV_RENDER_LOCAL_H
#define QV_GAME_LV_RENDER_LOCAL_H
#include "types.h"
#include "gbi.h"

struct menu;

extern "C" {

/* Nonzero while a menu owns the views. */
extern s32 var8009dfc0;
/* The training stage's menu-return state. */
extern s32 var80087260;

Gfx *lvRenderFade(Gfx *gdl);
Gfx *lvRenderFPS(Gfx *gdl);
/* The FPS counter's colour for a rate (RGBA). */
u32 lvFpsColour(f32 fps);

Gfx *skyRender(Gfx *gdl);
void propsTickPlayer(s32 islastplayer);
void scenarioTickChr(struct chrdata *chr);
void propsSort(void);
void autoaimTick(void);
void handsTickAttack(void);
struct prop *propFindForInteract(s32 eyespy);
void propsTestForPickup(void);
/* 0 when the player used something. */
s32 currentPlayerInteract(s32 eyespy);
void bgunReloadIfPossible(s32 handnum);
Gfx *propsRenderBeams(Gfx *gdl);
void chr0f028498(s32 animhost);
Gfx *shardsRender(Gfx *gdl);
Gfx *sparksRender(Gfx *gdl);
Gfx *weatherRender(Gfx *gdl);
Gfx *nbombsRender(Gfx *gdl);
Gfx *scenarioRenderHud(Gfx *gdl);
Gfx *frRenderHud(Gfx *gdl);
Gfx *skyRenderOverexposure(Gfx *gdl);
Gfx *amRender(Gfx *gdl);
Gfx *mpRenderModalText(Gfx *gdl);
/* Nonzero while the firing range's weapon is valid (its HUD shows). */
extern s32 g_FrIsValidWeapon;
extern s32 var80075d60;
Gfx *playerRenderHud(Gfx *gdl);
void playerStartNewLife(void);
Gfx *bviewDrawMotionBlur(Gfx *gdl, u32 colour, u32 alpha);
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
		s32 fxmix);
void bviewSetMotionBlur(u32 blur);
Gfx *bviewDrawSlayerRocketInterlace(Gfx *gdl, u32 colour, u32 alpha);
Gfx *bviewDrawFilmInterlace(Gfx *gdl, u32 colour, u32 alpha);
Gfx *bviewDrawHorizonScanner(Gfx *gdl);
/* The cutscene static's looping sound, countdown to the next burst (frames) and burst flag. */
extern struct sndstate *g_CutsceneStaticAudioHandle;
extern s32 g_CutsceneStaticTimer;
extern u8 g_CutsceneStaticActive;
Gfx *bviewDrawStatic(Gfx *gdl, u32 colour, s32 alpha);
void bviewClearMotionBlur(void);
Gfx *bviewDrawZoomBlur(Gfx *gdl, u32 colour, s32 alpha, f32 scalex, f32 scaley);
struct prop *propFindAimingAt(s32 handnum, bool isshooting, s32 context);
struct gset;
s32 gsetHasFunctionFlags(struct gset *gset, u32 flags);
s32 weaponHasFlag(s32 weaponnum, u32 flag);
s32 bgunGetWeaponNum(s32 handnum);
s32 frIsInTraining(void);
/* The firing range's hit on its aimed-at target. */
void func0f1a0924(struct prop *prop);
/* The objects' library's screen box of a model (weak: not every program links it). */
s32 modelGetScreenCoords(struct model *model, f32 *x2, f32 *x1, f32 *y2, f32 *y1) __attribute__((weak));
s32 frIsTargetOneHitExplodable(struct prop *prop);
/* Nonzero while a debug screenshot is taken: no screen effects. */
extern s32 g_DebugScreenshotRgb;
s32 bgunLoadAll(void);
Gfx *creditsDraw(Gfx *gdl);
Gfx *qvguiCharPreviewRenderDirect(Gfx *gdl);
Gfx *qvguiCharPreviewRenderGBI(Gfx *gdl, struct menu *menu);

/* The title's drawing and its hold on stage 0x4e, where the title sequence is linked. */
__attribute__((weak)) Gfx *titleRender(Gfx *gdl);
s32 titleIsKeepingMode(void);
}

#endif
