#ifndef QV_LIB_VI_H
#define QV_LIB_VI_H
/*
 * The video interface: the view state of the frame being built (render and
 * frame-buffer sizes, the current player's view rectangle, field of view,
 * aspect, depth range), its double buffering, the per-stage frame buffers,
 * screen shake and blackout, and the display-list builders that turn the
 * state into projection, viewport and fill commands. Main thread only.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The view state of one frame. */
typedef struct rend_vidat {
	u8 mode;
	u8 unk01;
	u8 unk02;
	u8 unk03;
	s16 x; /* render size */
	s16 y;
	f32 fovy;
	f32 aspect;
	f32 znear;
	f32 zfar;
	s16 bufx; /* frame-buffer size */
	s16 bufy;
	s16 viewx; /* the current player's view */
	s16 viewy;
	s16 viewleft;
	s16 viewtop;
	s32 usezbuf;
	u16 *fb;
} rend_vidat;

typedef struct zrange {
	f32 near;
	f32 far;
} zrange;

extern rend_vidat g_ViDataArray[2];
extern rend_vidat *g_ViBackData;
extern rend_vidat *g_ViFrontData;
extern u8 g_ViBackIndex;
extern u8 g_ViFrontIndex;
extern u16 *g_FrameBuffers[2];
extern const s16 g_ViModeWidths[3];
extern const s16 g_ViModeHeights[3];
extern s32 g_ViIs16Bit;
extern s32 g_ViSlot;
extern s32 g_ViReconfigured;
extern u16 g_ViPerspScale;
extern Mtxf var80092830;
extern Mtx *var80092870;
extern s32 g_ViShakeTimer;
extern s32 g_ViShakeIntensity;
extern s32 g_ViShakeDirection;
extern s32 g_ViUnblackTimer;
extern s32 g_ViTargetHStart;
extern s32 g_ViTargetVStart;
/* Per slot: the mode of that frame is 1 or 2 (read by the scheduler). */
extern s32 g_SchedViModesPending[2];

// [SECTION] the back record

void viSetMode(s32 mode);
void viSetSize(s16 width, s16 height);
s16 viGetWidth(void);
s16 viGetHeight(void);
void viSetBufSize(s16 width, s16 height);
s16 viGetBufWidth(void);
s16 viGetBufHeight(void);
void viSetViewSize(s16 width, s16 height);
s16 viGetViewWidth(void);
s16 viGetViewHeight(void);
void viSetViewPosition(s16 left, s16 top);
s16 viGetViewLeft(void);
s16 viGetViewTop(void);
void viSetFovY(f32 fovy);
f32 viGetFovY(void);
void viSetAspect(f32 aspect);
f32 viGetAspect(void);
void viSetFovAspectAndSize(f32 fovy, f32 aspect, s16 width, s16 height);
void viSetZRange(f32 near, f32 far);
void viGetZRange(zrange *zrange);
void viSetUseZBuf(s32 use);
u16 *viGetBackBuffer(void);
void viSetBackBuffer(u16 *fb);
u16 *viGetFrontBuffer(void);
void viSet16Bit(void);
void viSet32Bit(void);

// [SECTION] frames and stages

void viConfigureForLogos(void);
void viConfigureForLegal(void);
/* Non-zero blanks the screen until released; 0 releases it after two retraces. */
void viBlack(s32 black);
void viShake(f32 intensity);
/* Chooses the mode and allocates the frame buffers for a stage. */
void viReset(s32 stagenum);
/* Once per frame: hands the back record over to display. */
void viUpdateMode(void);
/* Once per retrace: shake offset and blackout to the video layer. */
void viHandleRetrace(void);

// [SECTION] display-list builders

Vp *viGetCurrentPlayerViewport(void);
u16 viGetPerspScale(void);
Gfx *vi0000ab78(Gfx *gdl);
Gfx *vi0000aca4(Gfx *gdl, f32 znear, f32 zfar);
Gfx *vi0000ad5c(Gfx *gdl, Vp *vp);
Gfx *vi0000af00(Gfx *gdl, Vp *vp);
Gfx *vi0000b0e8(Gfx *gdl, f32 fovy, f32 aspect);
Gfx *vi0000b1a8(Gfx *gdl);
Gfx *vi0000b1d0(Gfx *gdl);
Gfx *viPrepareZbuf(Gfx *gdl);
Gfx *viFillBuffer(Gfx *gdl);
Gfx *viSetFillColour(Gfx *gdl, s32 r, s32 g, s32 b);
Gfx *viRenderViewportEdges(Gfx *gdl);
void viGrabJpg16(void);
void viGrabJpg32(void);
void viGrabRgb16(void);
void viGrabRgb32(void);

#ifdef __cplusplus
}
#endif

#endif
