#ifndef QV_QVGUI_CHARPREVIEW_H
#define QV_QVGUI_CHARPREVIEW_H
/*
 * The GUI's model preview: one requested model a frame is drawn by the menu
 * model renderer into a 512 x 512 off-screen framebuffer whose texture the
 * screens show (rows bottom-up), and the framed preview panel on top of it.
 * The rest of the interface (texture id, rotation, skin override, the
 * character panel) is in qvgui.h; the catalog's thumbnail calls in
 * modelcatalog.h.
 */
#include "qvgui.h"
#include "assetprovider.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;
struct menu;

typedef enum QvguiPreviewType {
	QVGUI_PREVIEW_CHARACTER = 0,
	QVGUI_PREVIEW_WEAPON = 1,
	QVGUI_PREVIEW_VEHICLE = 2,
	QVGUI_PREVIEW_PROP = 3,
} QvguiPreviewType;

typedef enum ModelPreviewKind {
	QVGUI_MP_CHARACTER = 0,
	QVGUI_MP_WEAPON = 1,
	QVGUI_MP_VEHICLE = 2,
	QVGUI_MP_PROP = 3,
} ModelPreviewKind;

#define QVGUI_CHARPREVIEW_SIZE 512
/* The request key of a model given by its data handle. */
#define QVGUI_CHARPREVIEW_HANDLE_KEY 0xfffe
/* Failed takes of the gun memory after which a request is given up. */
#define QVGUI_CHARPREVIEW_GIVE_UP 31

void qvguiCharPreviewInit(void);
s32 qvguiCharPreviewIsReady(void);
void qvguiCharPreviewGetSize(s32 *w, s32 *h);
void qvguiCharPreviewSetAspect(f32 aspect);
u32 qvguiCharPreviewBakeToTexture(void);
void qvguiCharPreviewFreeTexture(u32 texId);

/* Screens may ask every frame (the turn changes each time): a request's log
 * lines are written again only when the request, or what it resolves to,
 * changes. */
void qvguiCharPreviewRequest(const char *headId, const char *bodyId);
void qvguiCharPreviewRequestEx(s32 type, const char *id1, const char *id2);
void qvguiCharPreviewRequestFilenum(s32 type, s32 filenum);
void qvguiCharPreviewRequestHandle(s32 type, asset_data_handle_t handle, u32 requestKey);

void qvguiCharPreviewSetSkinOverride(u32 glTexId, s32 texWidth, s32 texHeight);
void qvguiCharPreviewClearSkinOverride(void);
void qvguiCharPreviewRequestSkinCapture(void);
void qvguiCharPreviewSkinCapturePoll(void);
s32 qvguiCharPreviewSkinCaptureReady(void);
const u8 *qvguiCharPreviewSkinCaptureGetPixels(s32 *outW, s32 *outH);
void qvguiCharPreviewSkinCaptureConsume(void);

Gfx *qvguiCharPreviewRenderGBI(Gfx *gdl, struct menu *menu);
Gfx *qvguiCharPreviewRenderDirect(Gfx *gdl);
s32 qvguiCharPreviewNeedsMenuModel(void);

void qvguiModelPreviewDrawEx(s32 kind, const char *id1, const char *id2, f32 x, f32 y, f32 w, f32 h,
	const ModelPreviewOpts *opts);

/* Tests: what the panel and the pending request hold. */
typedef struct QvguiCharPreviewProbe {
	s32 requested, ready, type;
	u32 headnum, bodynum, filenum;
	f32 rotY, aspect;
	s32 acquireFailures, skinCaptureState, skinCaptureDelay;
	f32 imageX, imageY, imageW, imageH; /* the panel's last image area */
	f32 idleAngle;
} QvguiCharPreviewProbe;
QvguiCharPreviewProbe qvguiCharPreviewProbe(void);
/* Tests: forget every request, render and capture (the framebuffer stays). */
void qvguiCharPreviewResetForTests(void);
/* Tests: the framebuffer and texture the render pass uses (-1: none), without the renderer's start. */
void qvguiCharPreviewSetFramebufferForTests(s32 fb, u32 texId);

#ifdef __cplusplus
}
#endif

#endif
