#ifndef QV_GAME_BVIEW_H
#define QV_GAME_BVIEW_H
/*
 * Full-screen view filters laid over a player's view at the end of its world
 * pass: motion blur, static, the guided-rocket and film interlaces, the zoom
 * blur and the two opening effects, plus the two render-state setups every
 * player effect starts from; and the HUD pass's night-vision and IR lenses,
 * the IR mask and the horizon scanner, and the drone's fish-eye lens and
 * read-out. Each draw takes the display-list cursor and returns the
 * advanced one; none allocates.
 *
 * At most one guarded effect draws per view (`var8007f840`, reset by
 * bviewSetMotionBlur at the start of each view); the blur and the static are
 * not guarded. Game thread only.
 */
#include "gbi.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Guarded effects started in the current view. */
extern s32 var8007f840;
/* Blur strength asked for the current view (0..170), used by the first blur. */
extern u8 var8007f844;
/* 1 once the blur has run in the current view. */
extern u8 var8007f848;
/* The view effects' own generator: drawing runs once per view, and the number
 * of views differs between split screens and peers, so the game generator
 * must not be stepped here. */
extern u64 g_BviewRenderSeed;

/* The colour characters and the hands take through the lenses (grey level and alpha in caef, caf0). */
extern u8 var8009caec;
extern u8 var8009caed;
extern u8 var8009caee;
extern u8 var8009caef;
extern u8 var8009caf0;
/* Per player, the brightness of each screen row of the IR sweep. */
extern u8 g_IrScanlines[4][480];
/* Radius of each binocular opening, in units of a 320-wide view. */
extern s32 g_IrBinocularRadius;
/* Divides the binocular radius into the IR spot's. */
extern s32 var8007f850;
/* Night vision's row parity, advanced once per draw. */
extern u8 var8007f878;

void bviewSetMotionBlur(u32 bluramount);
void bviewClearMotionBlur(void);

Gfx *bviewPrepareStaticRgba16(Gfx *gdl, u32 colour, u32 alpha);
Gfx *bviewPrepareStaticI8(Gfx *gdl, u32 colour, u32 alpha);

Gfx *bviewDrawMotionBlur(Gfx *gdl, u32 colour, u32 alpha);
Gfx *bviewDrawStatic(Gfx *gdl, u32 colour, s32 alpha);
Gfx *bviewDrawSlayerRocketInterlace(Gfx *gdl, u32 colour, u32 alpha);
Gfx *bviewDrawFilmInterlace(Gfx *gdl, u32 colour, u32 alpha);
Gfx *bviewDrawZoomBlur(Gfx *gdl, u32 colour, s32 alpha, f32 xscale, f32 yscale);
Gfx *bviewDrawIntroFaderBlur(Gfx *gdl, s32 arg1);
Gfx *bviewDrawIntroText(Gfx *gdl);
/* Night vision (tint and flickering rows) and IR (sweep, spot, mask), for the current player; the mask is not
 * guarded, night vision has none. */
Gfx *bviewDrawNvLens(Gfx *gdl);
Gfx *bviewDrawNvBinoculars(Gfx *gdl);
Gfx *bviewDrawIrLens(Gfx *gdl);
Gfx *bviewDrawIrBinoculars(Gfx *gdl);
/* The held scanner's letterbox, compass, frequency and zoom read-outs and jittered rows; guarded. */
Gfx *bviewDrawHorizonScanner(Gfx *gdl);
/* The drone's circular lens over the current view: opening band while startuptimer60 < 50, lids closed at
 * shuttertime60 12, a red flicker for hit kind 4 (a laser door); guarded. */
Gfx *bviewDrawFisheye(Gfx *gdl, u32 colour, u32 alpha, s32 shuttertime60, s8 startuptimer60, u8 hit);
/* The lens's width factor of row counter c: a circle of radius h, 0.01 outside it or past counter 127. */
f32 bview0f142d74(s32 c, f32 k, f32 h, f32 hh);
/* Screen row y of the selected framebuffer squeezed into a centred span of scale times the view width. */
Gfx *bviewDrawFisheyeLine(Gfx *gdl, s32 viewleft, s32 viewwidth, s32 y, f32 scale);
/* Row y masked outside a centred opening of frac times the view width; nothing when frac is 1 or more. */
Gfx *bviewDrawFisheyeRect(Gfx *gdl, s32 y, f32 frac, s32 viewleft, s32 viewwidth);
/* The current player's drone read-out: frame lines, texts, button lights, stick bars, angle bars or darts and the
 * speed and height scales; nothing without a drone character. */
Gfx *bviewDrawEyespyMetrics(Gfx *gdl);
/* One shaded quad from four screen points: the first two opaque, the last two at alpha. */
Gfx *bviewDrawEyespySideRect(Gfx *gdl, s32 *points, u8 r, u8 g, u8 b, u8 alpha);
/* One fill rectangle, coordinates cut to 10 bits. */
Gfx *bviewDrawIrRect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2);
/* The opening effects' per-row copy: emits nothing. */
Gfx *bviewCopyPixels(Gfx *gdl, u16 *fb, s32 top, u32 tile, s32 arg4, f32 stretch, s32 left, s32 width);

#ifdef __cplusplus
}
#endif

#endif
