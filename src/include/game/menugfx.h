#ifndef QV_GAME_MENUGFX_H
#define QV_GAME_MENUGFX_H
/*
 * The menus' 2D and decorative drawing appended to the game's display list:
 * the blurred screen capture behind menus, gradients, filled boxes with a
 * travelling shimmer, the animated failure, cone and success backgrounds
 * (with the success background's particle field) and the render states of
 * the menu model preview. Coordinates are menu coordinates (x in a 320-wide
 * space scaled by g_ScaleX, y in screen lines); vertices are in tenths.
 */
#include "types.h"
#include "gbi.h"
#include "game/utils.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 40 x 30 framebuffer holding the last capture; negative until the first. */
extern s32 g_MenuBlurFb;
/* Screen-sized framebuffer holding the capture upscaled. */
extern s32 g_MenuScreenFb;
/* 0 after a capture until its upscale has been emitted once. */
extern s32 g_MenuBlurDone;
/* The 40 x 30 RGBA16 image named in the blur quad's texture load. */
extern u16 *g_BlurBuffer;
/* 280 particle positions (x, y, z) at the start of the gun memory; null when none. */
extern f32 *g_MenuParticles;

#define MENUGFX_NUM_PARTICLES 280
#define MENUGFX_PARTICLE_ARRAY_SIZE 3360

void menugfxCreateBlur(void);
Gfx *menugfxRenderBgBlur(Gfx *gdl, u32 colour, s16 x, s16 y);
Gfx *menugfxRenderGradient(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colourstart, u32 colourmid, u32 colourend);
/* The menu model preview's render state. */
Gfx *menugfx0f0e2348(Gfx *gdl);
/* The 2D vertex-colour state. */
Gfx *menugfx0f0e2498(Gfx *gdl);
/* The 2D state with the texture filter set before the texture selection
 * (the gradient's, and the start of the model preview's way back). */
Gfx *menugfxAppendFiltered2dState(Gfx *gdl);
Gfx *menugfxDrawTri2(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2, s32 vertical);
Gfx *menugfxDrawProjectedLine(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2);
Gfx *menugfxDrawShimmer(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour, s32 setstate, s32 width,
	s32 reverse);
Gfx *menugfxDrawFilledRect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2);
Gfx *menugfxRenderBgFailure(Gfx *gdl);
Gfx *menugfxRenderBgCone(Gfx *gdl);
Gfx *menugfxRenderBgSuccess(Gfx *gdl);
void menugfxFreeParticles(void);
u32 menugfxGetParticleArraySize(void);


// [SECTION] neighbours' services (weak least forms in menugfx_standins.cpp)

/* The render state of the view effects' static RGBA16 draws. */
Gfx *bviewPrepareStaticRgba16(Gfx *gdl, u32 colour, u32 alpha);
/* The player's weapon memory; null when it has none. */
u8 *bgunGetGunMem(void);

#ifdef __cplusplus
}
#endif

#endif
