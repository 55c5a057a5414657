#ifndef QV_VIDEO_H
#define QV_VIDEO_H
/*
 * The video settings facade: the one place through which the game, the
 * scheduler and the menus read and change display settings and drive the
 * renderer's frame. It owns the "Video." configuration keys. Main thread
 * only.
 *
 * The facade reaches the renderer through a `VideoRenderer` table that the
 * renderer's binding registers before `main` runs (port/src/boot/video_gfx.cpp);
 * a program or test without a renderer has none, and then the frame calls
 * do nothing, as before `videoInit`.
 */
#include "types.h"
#include "gfx_pc.h"
#include "gfx_window_manager_api.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct displaymode {
	s32 width;
	s32 height;
} displaymode;

/* The renderer's entry points and shared state, as the facade uses them. */
typedef struct VideoRenderer {
	GfxWindowManagerAPI *wapi; /* the window back-end handed to init */
	GfxRenderingAPI *rapi;     /* the rendering back-end handed to init */
	/* The window back-end in use once init ran (it may run headless). */
	GfxWindowManagerAPI **activeWapi;
	void (*init)(const GfxInitSettings *settings);
	void (*startFrame)(void);
	void (*run)(Gfx *commands);
	void (*endFrame)(void);
	void (*setTextureFilter)(FilteringMode mode);
	int (*createFramebuffer)(uint32_t width, uint32_t height, int upscale, int autoresize);
	void (*resizeFramebuffer)(int fb, uint32_t width, uint32_t height, int upscale, int autoresize);
	void (*setFramebuffer)(int fb, float noiseScale);
	void (*resetFramebuffer)(void);
	void (*copyFramebuffer)(int dst, int src, int left, int top, bool useBack);
	void (*textureCacheClear)(void);
	void (*textureCacheDelete)(const uint8_t *addr);
	GfxDimensions *currentDimensions;
	XYWidthHeight *nativeViewport;
	float *nativeAspect;
	XYWidthHeight *gameWindowViewport;
	uint32_t *msaaLevel;
	bool *framebuffersEnabled;
	bool *detailTexturesEnabled;
} VideoRenderer;

/* Installs the renderer (null removes it). */
void videoSetRenderer(const VideoRenderer *renderer);

#define VIDEO_TITLE_CLIENT "Qorvane Vell 2.0 - v0.1.102"
#define VIDEO_TITLE_SERVER_STARTING "QV2 Dedicated Server - starting..."
/* Largest window width or height the size settings may ask for: every
 * window system and GL context of the supported kind opens it, and its
 * frame buffers stay within a quarter of what a 16384-pixel side costs. */
#define VIDEO_MAX_WINDOW_SIDE 8192

// [SECTION] lifecycle

void videoConfigInit(void);
s32 videoInit(void);
void videoShutdown(void);

// [SECTION] frame (the scheduler)

void videoStartFrame(void);
void videoSubmitCommands(Gfx *commands);
void videoEndFrame(void);
/* A frame with nothing drawn by the game. */
void videoClearScreen(void);
/* Caps the frame rate at limit (0: only the configured limit). */
void videoCapFramerate(s32 limit);

// [SECTION] window

void videoSetFullscreen(s32 fs);
s32 videoGetFullscreen(void);
void videoSetFullscreenMode(s32 mode);
s32 videoGetFullscreenMode(void);
void videoSetMaximizeWindow(s32 fs);
s32 videoGetMaximizeWindow(void);
void videoSetCenterWindow(s32 center);
s32 videoGetCenterWindow(void);
void videoSetDisplayMode(s32 index);
void videoSetWindowTitle(const char *title);
void *videoGetWindowHandle(void);
void videoSetWindowOffset(s32 x, s32 y);

// [SECTION] display modes

s32 videoInitDisplayModes(void);
s32 videoGetNumDisplayModes(void);
s32 videoGetDisplayMode(displaymode *out, s32 index);
s32 videoGetDisplayModeIndex(void);

// [SECTION] rendering settings

void videoSetVsync(s32 vsync);
s32 videoGetVsync(void);
void videoSetFramerateLimit(s32 limit);
s32 videoGetFramerateLimit(void);
void videoSetMSAA(s32 msaa);
s32 videoGetMSAA(void);
void videoSetTextureFilter(u32 filter);
s32 videoGetTextureFilter(void);
void videoSetTextureFilter2D(s32 filter);
s32 videoGetTextureFilter2D(void);
void videoSetDetailTextures(s32 detail);
s32 videoGetDetailTextures(void);
void videoSetDisplayFPS(s32 on);
s32 videoGetDisplayFPS(void);
void videoSetUiScaleMult(f32 mult);
f32 videoGetUiScaleMult(void);
f32 videoGetAverageFPS(void);
f64 videoGetLastRenderTime(void);

// [SECTION] sizes

void videoUpdateNativeResolution(s32 width, s32 height);
s32 videoGetNativeWidth(void);
s32 videoGetNativeHeight(void);
s32 videoGetWidth(void);
s32 videoGetHeight(void);
f32 videoGetAspect(void);

// [SECTION] framebuffers and texture cache

s32 videoCreateFramebuffer(u32 width, u32 height, s32 upscale, s32 autoresize);
void videoResizeFramebuffer(s32 target, u32 width, u32 height, s32 upscale, s32 autoresize);
void videoSetFramebuffer(s32 target);
void videoResetFramebuffer(void);
void videoCopyFramebuffer(s32 dst, s32 src, s32 left, s32 top);
s32 videoFramebuffersSupported(void);
void videoResetTextureCache(void);
void videoFreeCachedTexture(const u8 *texture);

#ifdef __cplusplus
}
#endif

#endif
