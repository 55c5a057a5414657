#ifndef QV_GAME_CAMERA_H
#define QV_GAME_CAMERA_H
/*
 * The player's camera and view: the resolution modes, the screen and
 * perspective of the current player's view with the scale factors derived
 * from them, the matrix slots of the frame (with the previous frame's
 * world-to-screen and camera-to-world matrices kept one more frame), the
 * projection, frustum and screen-box tests, the viewport rectangle of each
 * player by player count, split, screen size and cutscene letterbox, the
 * per-frame matrices and the field-of-view tween of weapon zoom.
 *
 * Every function acts on the current player (`g_Vars.currentplayer`); with
 * none, setters do nothing and getters answer the allocation defaults.
 * Camera space: x right, y up, looking along -z.
 */
#include "types.h"
#include "gbi.h"
#include "game/player.h"
#include "lib/mathtypes.h"
#include "lib/mtx.h"
#include "lib/vars.h"

#ifdef __cplusplus
extern "C" {
#endif

struct drawslot;

/* One resolution mode; the row in use, g_ViRes, is always 0. */
typedef struct vimode {
	s32 fbwidth;
	s32 fbheight;
	s32 width;
	f32 yscale;
	s32 xscale;
	s32 fullheight;
	s32 fulltop;
	s32 wideheight;
	s32 widetop;
	s32 cinemaheight;
	s32 cinematop;
} vimode;

extern vimode g_ViModes[4];
extern s32 g_ViRes;
extern s32 g_HiResEnabled;

void playerSetHiResEnabled(s32 enable);

// [SECTION] camera state

void camSetScreenSize(f32 width, f32 height);
void camSetScreenPosition(f32 left, f32 top);
void camSetPerspective(f32 near, f32 fovy, f32 aspect);
void camSetScale(void);
f32 camGetScreenWidth(void);
f32 camGetScreenHeight(void);
f32 camGetScreenLeft(void);
f32 camGetScreenTop(void);
f32 camGetPerspAspect(void);
f32 camGetLodScaleZ(void);

// [SECTION] matrix slots

void camSetWorldToScreenMtxf(Mtxf *mtx);
Mtxf *camGetWorldToScreenMtxf(void);
void camSetProjectionMtxF(Mtxf *mtx);
Mtxf *camGetProjectionMtxF(void);
void camSetPerspectiveMtxL(Mtx *mtx);
void camSetMtxF1754(Mtxf *mtx);
Mtxf *camGetMtxF1754(void);
void camSetOrthogonalMtxL(Mtx *mtx);
void camSetMtxF006c(Mtxf *mtx);
Mtxf *camGetMtxF006c(void);
void camSetMtxL173c(Mtx *mtx);
Mtx *camGetMtxL173c(void);
void camSetMtxL1738(Mtx *mtx);
void camSetLookAt(LookAt *lookat);

// [SECTION] projection

/* Camera space to screen by the halves and reciprocals; answers 1/z. Inline: callers project one point at a time
 * in their loops (aim, glare, beams), and a call would cost as much as the projection itself. */
inline f32 cam0f0b4d04(const coord *in, f32 *out)
{
	const struct player *p = g_Vars.currentplayer;
	const f32 recip = 1.0f / in->z;
	out[0] = p->c_halfwidth + p->c_screenleft - in->x * recip * p->c_recipscalex;
	out[1] = in->y * recip * p->c_recipscaley + p->c_halfheight + p->c_screentop;
	return recip;
}

void cam0f0b4dec(const coord *in, f32 *out);
void cam0f0b4e68(const f32 *in, f32 divisor, f32 *out);
void cam0f0b4eb8(const coord *in, f32 *out, f32 fovy, f32 aspect);
f32 cam0f0b4c3c(const f32 *pos2d, coord *dir, f32 length);
f32 cam0f0b49b8(f32 size);
Mtxf *cam0f0b5050(u8 *addr);
Mtxf *cam0f0b53a4(u8 *addr);
void cam0f0b5838(void);
s32 cam0f0b5b9c(const coord *pos, f32 radius);
s32 camIsPosInScreenBox(const coord *pos, f32 radius, const struct drawslot *slot);
s32 camIsPosInFovAndVisibleRoom(const s16 *rooms, const coord *pos, f32 radius);


// [SECTION] view set-up and geometry

s16 playerGetFbWidth(void);
s16 playerGetFbHeight(void);
s32 playerHasSharedViewport(void);
s16 playerGetViewportWidth(void);
s16 playerGetViewportHeight(void);
s16 playerGetViewportLeft(void);
s16 playerGetViewportTop(void);
f32 player0f0bd358(void);
void playerConfigureVi(void);
void playerAllocateMatrices(coord *cam_pos, coord *cam_look, coord *cam_up);
Gfx *playerUpdateShootRot(Gfx *gdl);
void playerSetGlobalDrawWorldOffset(s32 room);
void playerSetGlobalDrawCameraOffset(void);

// [SECTION] field of view and zoom

void playerSetZoomFovY(f32 fovy, f32 timemax);
f32 playerGetZoomFovY(void);
void playerTweenFovY(f32 target);
void playerUpdateZoom(void);
void playerClampGunZoomFovY(s32 playernum);

/* A camera-space point or direction in world space; without a camera (no player view) the spaces are one. */
static inline void camPointToWorld(const coord *cam, coord *world)
{
	const Mtxf *inv = camGetProjectionMtxF();
	if (inv) {
		mtx4TransformVec(inv, cam, world);
	} else {
		*world = *cam;
	}
}

static inline void camDirToWorld(const coord *cam, coord *world)
{
	const Mtxf *inv = camGetProjectionMtxF();
	if (inv) {
		mtx4RotateVec(inv, cam, world);
	} else {
		*world = *cam;
	}
}

#ifdef __cplusplus
}
#endif

#endif
