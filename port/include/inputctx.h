#ifndef QV_INPUTCTX_H
#define QV_INPUTCTX_H
/*
 * The input context stack: who owns the keyboard, mouse and pads (gameplay,
 * a menu, the pause menu, the debug overlay, the level editor's panel), and
 * whether gameplay actions are silenced. The top context that is not
 * marked for removal is the effective owner; removal is deferred to the
 * next frame start (inputCtxEndFrame).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

#define INPUTCTX_STACK_MAX 16
#define INPUTCTX_HISTORY_MAX 16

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

typedef struct InputCtxHistoryEntry {
	u32 timestamp_ms;
	const char *name;
	s32 depth_after;
	char event; /* 'P' pushed, 'X' resurrected, 'M' marked for removal, 'R' removed */
} InputCtxHistoryEntry;

/* Debug records for the GUI's stack overlay. */
typedef struct InputCtxDebugEntry {
	const char *name;
	s32 marked_for_removal;
	u32 push_tick_ms;
	const void *ctx_ptr;
} InputCtxDebugEntry;

typedef InputCtxHistoryEntry InputCtxDebugHistoryEntry;

typedef struct InputCtxDebugAuthority {
	s32 stack_depth;
	const char *effective_top_name;
	s32 effective_top_is_gameplay;
	s32 gameplay_would_suppress;
	s32 window_focus_lost;
	u32 focus_settle_remaining_ms;
} InputCtxDebugAuthority;

extern InputContext g_CtxGameplay;
extern InputContext g_CtxImGuiMenu;
extern InputContext g_CtxPauseMenu;
extern InputContext g_CtxDebugOverlay;
/* The level editor's panel: takes keys and buttons, leaves the sticks to gameplay. */
extern InputContext g_CtxForgeEditor;

void inputCtxInit(void);
void inputCtxShutdown(void);
void inputCtxPush(InputContext *ctx);
void inputCtxPopDeferred(InputContext *ctx);
void inputCtxPopImmediate(void);
/* After every event pump: deferred pops and the stack's checks. */
void inputCtxEndFrame(void);
/* Offers an event from the top down; the result of the context that took it, else 0. */
s32 inputCtxDispatch(const union SDL_Event *ev);
/* 1 for the key-down that opened a menu (within 100 ms of its push). */
s32 inputCtxShouldSuppressKey(const union SDL_Event *ev);
void inputCtxPollFrame(void);

InputContext *inputCtxGetTop(void);
const char *inputCtxGetTopName(void);
s32 inputCtxGetDepth(void);
s32 inputCtxIsActive(const InputContext *ctx);

/* Window focus changes from the window back end: 0 lost, 1 gained. */
void inputCtxNotifyFocus(s32 gained);
s32 inputCtxIsFocusLost(void);
/* 1 while a non-gameplay owner holds input, the window has no focus, or focus came back less than 50 ms ago. */
s32 gameplayInputSuppressed(void);

/* Shows the cursor when asked or when gameplay is not the owner. */
void inputCtxApplyCursorVisibility(s32 want_show);
void inputCtxSyncMouseMode(void);

s32 inputCtxDebugCopyStack(InputCtxDebugEntry *out, s32 maxEntries);
void inputCtxDebugSnapshotAuthority(InputCtxDebugAuthority *out);
s32 inputCtxDebugCopyHistory(InputCtxDebugHistoryEntry *dst, s32 max_entries);

/* Tests: a millisecond clock in place of SDL's ticks (null = SDL's). */
void inputCtxSetClock(u32 (*clock)(void));

#ifdef __cplusplus
}
#endif

#endif
