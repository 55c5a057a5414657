#ifndef QV_GAME_MACHINES_H
#define QV_GAME_MACHINES_H
/*
 * Stationary machinery and the drawing services objects share: autoguns
 * (autogun.cpp), CCTV cameras and fans (cctv.cpp), TV screens
 * (tvscreen.cpp), tinted glass, the beam pass and radial shadows
 * (glass.cpp).
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/tvlists.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The game's own full and half turn (not 2 pi and pi). */
#define M_BADTAU 6.282185f
#define M_BADPI  3.1410925f

#define OBJFLAG_CCTVBLIND         0x20000000
#define OBJFLAG_CCTVSEESPLAYER    0x40000000
#define OBJFLAG_AUTOGUN3DRANGE    0x08000000
#define OBJFLAG_AUTOGUNALERTED    0x20000000
#define OBJFLAG_DEPLOYEDLAPTOP    0x00080000
#define OBJFLAG2_AUTOGUNSPIN      0x20000000
#define OBJFLAG2_AUTOGUNHOLD      0x40000000
#define OBJFLAG2_AUTOGUNWANDER    0x80000000

#define MODEL_CEILINGGUN 324
#define MODEL_LAPTOPGUN  343
#define MODEL_FRTARGET   332

// [SECTION] autoguns (autogun.cpp)

void autogunTick(prop *prop);
void autogunTickShoot(prop *prop);
void autogunInitMatrices(prop *prop, Mtxf *mtx);

// [SECTION] cameras and fans (cctv.cpp)

void cctvTick(prop *camprop);
void cctvHandleLensShot(defaultobj *obj);
void cctvInitMatrices(prop *camprop, Mtxf *mtx);
void fanTick(prop *fanprop);
void fanUpdateModel(prop *fanprop);

// [SECTION] TV screens (tvscreen.cpp)

#define TVCMD_STOPMOVE   0
#define TVCMD_XMIDMOVE   1
#define TVCMD_YMIDMOVE   2
#define TVCMD_XMIDTO     3
#define TVCMD_YMIDTO     4
#define TVCMD_XSCALETO   5
#define TVCMD_YSCALETO   6
#define TVCMD_SETTEXTURE 7
#define TVCMD_PAUSE      8
#define TVCMD_GOTO       9
#define TVCMD_RANDGOTO   10
#define TVCMD_RESTART    11
#define TVCMD_SHOW       12
#define TVCMD_COLOURTO   13
#define TVCMD_SETROT     14
#define TVCMD_ROTATE     15

/* At most this many commands run in one draw; a list that reaches no pause or show draws as it stands. */
#define TVSCREEN_MAX_STEPS 64

void tvscreenSetCmdlist(tvscreen *screen, u32 *cmdlist);
void tvscreenSetImageByNum(tvscreen *screen, s32 imagenum);
void tvscreenSetTexture(tvscreen *screen, s32 texturenum);
/* The texture configuration the screen's tconfig names now; null for none. */
struct textureconfig *tvscreenGetTexture(const tvscreen *screen);
Gfx *tvscreenRender(struct model *model, struct modelnode *node, tvscreen *screen, Gfx *gdl, s32 detail, s32 mode);
void tvscreenWrapTexCoord(s32 *a, s32 *b, s32 *c, s32 *d);

// [SECTION] glass, beams and shadows (glass.cpp)

s32 glassCalculateOpacity(coord *pos, f32 xludist, f32 opadist, f32 least);
void glassUpdatePortal(prop *prop, s32 playercount, s32 *checkfade);
Gfx *propsRenderBeams(Gfx *gdl);
Gfx *gfxRenderRadialShadow(Gfx *gdl, f32 x, f32 y, f32 z, f32 angle, f32 radius, u32 colour);

#ifdef __cplusplus
}
#endif

#endif
