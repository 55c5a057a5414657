#ifndef QV_INPUTCTX_H
#define QV_INPUTCTX_H
/*
 * The input context stack: who owns the keyboard, mouse and pads (gameplay,
 * a menu, the pause menu, the debug overlay, the level editor's panel), and
 * whether gameplay actions are silenced.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

/* An owner of raw input on the stack. */
typedef struct InputContext {
	const char *name;
	s32 (*can_consume)(struct InputContext *ctx, const union SDL_Event *ev);
	s32 (*on_event)(struct InputContext *ctx, const union SDL_Event *ev);
	void (*on_poll)(struct InputContext *ctx);
	void (*on_push)(struct InputContext *ctx);
	void (*on_pop)(struct InputContext *ctx);
	s32 active;
	s32 marked_for_removal;
	u32 push_tick;
} InputContext;

extern InputContext g_CtxGameplay;

void inputCtxInit(void);
void inputCtxShutdown(void);
void inputCtxPush(InputContext *ctx);

/* Window focus changes from the window back end: 0 lost, 1 gained. */
void inputCtxNotifyFocus(s32 gained);
/* After every event pump: deferred pops and the stack's checks. */
void inputCtxEndFrame(void);
/* Shows the cursor when asked or when a non-gameplay owner is on top. */
void inputCtxApplyCursorVisibility(s32 visible);
s32 inputCtxIsFocusLost(void);
/* 1 while a non-gameplay owner holds input or the window has no focus. */
s32 gameplayInputSuppressed(void);

#ifdef __cplusplus
}
#endif

#endif
