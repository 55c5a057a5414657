#ifndef QV_QVGUI_H
#define QV_QVGUI_H
/*
 * The immediate-mode GUI inside the game window: its start and shut-down,
 * the GUI frame drawn after the game picture, the event filter in front of
 * the game's own event handling, the developer console window, whether a
 * menu owns input, language text with a safe fallback and the safe-area
 * margins. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

/* The safe area in pixels. */
typedef struct QvSafeArea {
	f32 x;
	f32 y;
	f32 w;
	f32 h;
} QvSafeArea;

/* Once, after the window and renderer exist (a second call does nothing).
 * Without a current GL context the GUI runs headless: frames are laid out
 * but not drawn. */
void qvguiInit(void *windowHandle);
void qvguiShutdown(void);

/* Once per rendered frame, in this order, after the game picture. */
void qvguiNewFrame(void);
void qvguiRender(void);
/* The GUI's own use of an event (its back-end and keyboard capture);
 * non-zero when the GUI keeps it. The program's event path
 * (inputRouteEvent) calls it after the opening-key check and before the
 * action map and the input contexts, which it does not call itself. */
s32 qvguiProcessEvent(const union SDL_Event *ev);
/* Non-zero while a GUI menu owns input (works before the GUI starts). */
s32 qvguiIsActive(void);
/* Clears the GUI's focused window and active item; nothing before the GUI starts. */
void qvguiClearImGuiFocusAndNav(void);
/* The font atlas is rebuilt at the start of the next frame. */
void qvguiRequestFontAtlasRebuild(void);

/* The developer console window over the log ring. */
void qvguiConsoleToggle(void);
s32 qvguiConsoleIsVisible(void);

/* The language bank's text for an id, or "" when there is none. */
const char *langSafe(s32 textid);

QvSafeArea qvguiGetSafeArea(void);
void qvguiSetSafeAreaMargins(f32 top, f32 bottom, f32 left, f32 right);

/* 1 when any reason to begin a GUI frame holds this frame. */
s32 qvguiFrameGate(void);
/* The GUI scale factor: display height / 1080 (at least 0.5) times the UI scale multiplier, at least 0.25. */
f32 qvguiGetScale(void);

/* The character preview's skin override: set, and its GL texture name. */
s32 qvguiCharPreviewHasSkinOverride(void);
u32 qvguiCharPreviewGetSkinOverrideTexId(void);
/* The finished preview's texture (rows bottom-up), 0 while there is none. */
u32 qvguiCharPreviewGetTextureId(void);
/* The Y rotation (radians) of the next preview request. */
void qvguiCharPreviewSetRotY(f32 rotY);

/* The model preview panel: a framed character render with its names.
 * Colours are RGBA words (red in the high byte); 0 takes the palette's. */
typedef struct ModelPreviewOpts {
	s32 showBodyName;
	s32 showHeadName;
	s32 idleRotation;
	f32 idleRotSpeed; /* radians per second */
	f32 cornerRadius; /* pixels */
	u32 bgColor;
	u32 borderColor;
} ModelPreviewOpts;
/* Body name shown, head name hidden, idle rotation at 0.3, corner radius 4, palette colours. */
ModelPreviewOpts qvguiModelPreviewDefaultOpts(void);
/* A character panel at (x, y) of w x h; null opts means the defaults, null ids none. */
void qvguiModelPreviewDraw(const char *headId, const char *bodyId, f32 x, f32 y, f32 w, f32 h,
		const ModelPreviewOpts *opts);
/* The next draw requests its model again. */
void qvguiModelPreviewInvalidate(void);

/* Tests: a millisecond clock in place of SDL's ticks (null = SDL's). */
void qvguiSetClock(u32 (*clock)(void));

#ifdef __cplusplus
}
#endif

#endif
