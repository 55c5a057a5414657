/*
 * The input context stack: who owns raw input at this moment.
 *
 * Contexts are static records; the stack (at most 16, bottom first) only
 * points to them. The bottom is the gameplay context, pushed once at
 * start-up; menus, the pause menu, the debug overlay and the level editor's
 * panel push theirs above it. The effective owner is the top context that
 * is not marked for removal.
 *
 * Removal is deferred: a pop only marks the context, which at once stops
 * being the owner and stops receiving events, and the next frame start
 * (inputCtxEndFrame) removes it and calls its on_pop. So a menu closing in
 * the middle of a frame never hands the rest of that frame's events to
 * gameplay. Pushing a marked context takes it back in its old place.
 *
 * The stack decides: whether gameplay actions are silenced (any owner but
 * gameplay or the editor, a lost window focus, and 50 ms after focus comes
 * back), SDL's relative mouse mode and the cursor, the menu mapping
 * contexts of the action map, and the menu input layer that publishes menu
 * ownership to the input layer stack.
 *
 * The menu mapping contexts follow the menus on the stack: g_ImcMenu stays
 * active while any of the three menu contexts remains, so closing the pause
 * menu over another menu leaves that menu its bindings.
 *
 * A watchdog checks the invariants at every frame start: more than 14
 * entries reset the stack to gameplay alone; deep stacks and a bottom that
 * is not gameplay are reported at most once a second.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] built-in contexts
 *   [SECTION] helpers and history
 *   [SECTION] mouse, cursor and the menu layer
 *   [SECTION] life cycle
 *   [SECTION] push and pop
 *   [SECTION] frame start and watchdog
 *   [SECTION] events and queries
 *   [SECTION] debug views
 */
#include "inputctx.h"

#include <SDL2/SDL.h>
#include <string.h>

#include "actionmap.h"
#include "input.h"
#include "inputlayer.h"
#include "inputsvc.h"
#include "qvgui.h"
#include "system.h"

// [SECTION] state

#define INPUTCTX_DEPTH_LIMIT 14
#define INPUTCTX_DEEP_STACK 4
#define INPUTCTX_FOCUS_SETTLE_MS 50
#define INPUTCTX_OPEN_KEY_MS 100
#define INPUTCTX_WATCHDOG_LOG_MS 999

static InputContext *s_Stack[INPUTCTX_STACK_MAX];
static s32 s_Depth;
static s32 s_WindowFocusLost;
static u32 s_FocusRegainTick;
static LayerHandle s_MenuLayerHandle;
static u32 s_WatchdogLastLogMs;
static InputCtxHistoryEntry s_History[INPUTCTX_HISTORY_MAX];
static s32 s_HistoryHead;
static s32 s_HistoryCount;

static u32 (*s_Clock)(void);

void inputCtxSetClock(u32 (*clock)(void))
{
	s_Clock = clock;
}

static u32 s_now(void)
{
	return s_Clock ? s_Clock() : SDL_GetTicks();
}

static const char *s_name(const InputContext *ctx)
{
	return ctx && ctx->name ? ctx->name : "?";
}

// [SECTION] built-in contexts

static bool s_isMenuEvent(const SDL_Event *ev, bool axes)
{
	switch (ev->type) {
	case SDL_KEYDOWN:
	case SDL_KEYUP:
	case SDL_TEXTEDITING:
	case SDL_TEXTINPUT:
	case SDL_MOUSEMOTION:
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
	case SDL_MOUSEWHEEL:
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		return true;
	case SDL_JOYAXISMOTION:
	case SDL_CONTROLLERAXISMOTION:
		return axes;
	default:
		return false;
	}
}

static s32 s_canConsumeAll(InputContext *, const SDL_Event *)
{
	return 1;
}

static s32 s_consumeNever(InputContext *, const SDL_Event *)
{
	return 0;
}

static s32 s_consumeAlways(InputContext *, const SDL_Event *)
{
	return 1;
}

static s32 s_canConsumeMenu(InputContext *, const SDL_Event *ev)
{
	return s_isMenuEvent(ev, true) ? 1 : 0;
}

static s32 s_canConsumeEditor(InputContext *, const SDL_Event *ev)
{
	return s_isMenuEvent(ev, false) ? 1 : 0;
}

static void s_gameplayPush(InputContext *)
{
	inputLockMouse(1);
	sysLogPrintf(LOG_NOTE, "INPUTCTX: gameplay on_push -- mouse captured");
}

static void s_gameplayPop(InputContext *)
{
	sysLogPrintf(LOG_NOTE, "INPUTCTX: gameplay on_pop");
}

/* Whether a context other than `leaving` still needs the menu mapping contexts. */
static bool s_menuStillNeeded(const InputContext *leaving, const InputContext *which)
{
	for (s32 i = 0; i < s_Depth; i++) {
		const InputContext *c = s_Stack[i];
		if (!c || c == leaving || !c->active) {
			continue;
		}
		if (which ? c == which : (c == &g_CtxImGuiMenu || c == &g_CtxPauseMenu || c == &g_CtxDebugOverlay)) {
			return true;
		}
	}
	return false;
}

/* Deactivates g_ImcMenu unless another menu context keeps it; true when it went. */
static bool s_releaseMenuImc(const InputContext *leaving)
{
	if (s_menuStillNeeded(leaving, NULL)) {
		return false;
	}
	imcDeactivate(&g_ImcMenu);
	return true;
}

static void s_imguiMenuPush(InputContext *)
{
	imcActivate(&g_ImcMenu);
	sysLogPrintf(LOG_NOTE, "INPUTCTX: imgui_menu on_push -- g_ImcMenu activated");
}

static void s_imguiMenuPop(InputContext *ctx)
{
	const bool released = s_releaseMenuImc(ctx);
	qvguiClearImGuiFocusAndNav();
	if (released) {
		sysLogPrintf(LOG_NOTE, "INPUTCTX: imgui_menu on_pop -- g_ImcMenu deactivated");
	} else {
		sysLogPrintf(LOG_NOTE, "INPUTCTX: imgui_menu on_pop -- g_ImcMenu kept for the menus below");
	}
}

static void s_pauseMenuPush(InputContext *)
{
	imcActivate(&g_ImcMenu);
	imcActivate(&g_ImcPauseMenu);
	sysLogPrintf(LOG_NOTE, "INPUTCTX: pause_menu on_push -- game paused, menu+pause IMCs activated");
}

static void s_pauseMenuPop(InputContext *ctx)
{
	imcDeactivate(&g_ImcPauseMenu);
	if (s_releaseMenuImc(ctx)) {
		sysLogPrintf(LOG_NOTE, "INPUTCTX: pause_menu on_pop -- game unpaused, menu+pause IMCs deactivated");
	} else {
		sysLogPrintf(LOG_NOTE, "INPUTCTX: pause_menu on_pop -- game unpaused, pause IMC deactivated, g_ImcMenu kept");
	}
}

static void s_debugOverlayPush(InputContext *)
{
	imcActivate(&g_ImcMenu);
	imcActivate(&g_ImcDebugOverlay);
	sysLogPrintf(LOG_NOTE, "INPUTCTX: debug_overlay on_push -- menu+debug IMCs activated");
}

static void s_debugOverlayPop(InputContext *ctx)
{
	imcDeactivate(&g_ImcDebugOverlay);
	if (s_releaseMenuImc(ctx)) {
		sysLogPrintf(LOG_NOTE, "INPUTCTX: debug_overlay on_pop -- menu+debug IMCs deactivated");
	} else {
		sysLogPrintf(LOG_NOTE, "INPUTCTX: debug_overlay on_pop -- debug IMC deactivated, g_ImcMenu kept");
	}
}

static void s_forgePush(InputContext *)
{
	qvguiClearImGuiFocusAndNav();
	sysLogPrintf(LOG_NOTE, "INPUTCTX: forge_editor on_push -- nav cleared");
}

static void s_forgePop(InputContext *)
{
	qvguiClearImGuiFocusAndNav();
	sysLogPrintf(LOG_NOTE, "INPUTCTX: forge_editor on_pop -- nav cleared");
}

InputContext g_CtxGameplay = { "gameplay", s_canConsumeAll, s_consumeNever, NULL, s_gameplayPush, s_gameplayPop, 0,
	0, 0 };
InputContext g_CtxImGuiMenu = { "imgui_menu", s_canConsumeMenu, s_consumeAlways, NULL, s_imguiMenuPush,
	s_imguiMenuPop, 0, 0, 0 };
InputContext g_CtxPauseMenu = { "pause_menu", s_canConsumeMenu, s_consumeAlways, NULL, s_pauseMenuPush,
	s_pauseMenuPop, 0, 0, 0 };
InputContext g_CtxDebugOverlay = { "debug_overlay", s_canConsumeMenu, s_consumeAlways, NULL, s_debugOverlayPush,
	s_debugOverlayPop, 0, 0, 0 };
InputContext g_CtxForgeEditor = { "forge_editor", s_canConsumeEditor, s_consumeAlways, NULL, s_forgePush,
	s_forgePop, 0, 0, 0 };

// [SECTION] helpers and history

static s32 s_indexOf(const InputContext *ctx)
{
	for (s32 i = 0; i < s_Depth; i++) {
		if (s_Stack[i] == ctx) {
			return i;
		}
	}
	return -1;
}

static void s_historyRecord(const InputContext *ctx, s32 depth_after, char event)
{
	InputCtxHistoryEntry *e = &s_History[s_HistoryHead];
	e->timestamp_ms = s_now();
	e->name = s_name(ctx);
	e->depth_after = depth_after;
	e->event = event;
	s_HistoryHead = (s_HistoryHead + 1) % INPUTCTX_HISTORY_MAX;
	if (s_HistoryCount < INPUTCTX_HISTORY_MAX) {
		s_HistoryCount++;
	}
}

/* Really removes a context: its on_pop, then its flags. */
static void s_removeContext(InputContext *ctx)
{
	if (ctx->on_pop) {
		ctx->on_pop(ctx);
	}
	ctx->active = 0;
	ctx->marked_for_removal = 0;
}

// [SECTION] mouse, cursor and the menu layer

void inputCtxApplyCursorVisibility(s32 want_show)
{
	const InputContext *top = inputCtxGetTop();
	const bool show = want_show || top != &g_CtxGameplay;
	SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void inputCtxSyncMouseMode(void)
{
	const InputContext *top = inputCtxGetTop();
	if (!top) {
		return;
	}
	if (top == &g_CtxGameplay) {
		// Logged only when SDL took the change: a headless run cannot capture and would repeat it every frame.
		if (!SDL_GetRelativeMouseMode() && SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
			sysLogPrintf(LOG_NOTE, "INPUTCTX: syncMouseMode -- restored relative mode for gameplay");
		}
		inputCtxApplyCursorVisibility(0);
	} else {
		if (SDL_GetRelativeMouseMode() && SDL_SetRelativeMouseMode(SDL_FALSE) == 0) {
			sysLogPrintf(LOG_NOTE, "INPUTCTX: syncMouseMode -- restored absolute mode for '%s'", s_name(top));
		}
		inputCtxApplyCursorVisibility(1);
	}
}

static void inputctxPopMenuLayerBridge(void)
{
	if (inputLayerPop(&s_MenuLayerHandle, NULL) == -2) {
		// Layers pushed above the menu layer go with it.
		const s32 d = inputLayerHandleDistanceFromTop(&s_MenuLayerHandle);
		if (d > 0) {
			inputLayerAbort(d, LAYER_ABORT_REPAIR);
		}
	}
	memset(&s_MenuLayerHandle, 0, sizeof(s_MenuLayerHandle));
}

static void inputctxSyncMenuLayerBridge(void)
{
	if (inputLayerDepth() == 0) {
		memset(&s_MenuLayerHandle, 0, sizeof(s_MenuLayerHandle));
		return;
	}
	if (s_MenuLayerHandle.generation && !handleIsValid(&s_MenuLayerHandle)) {
		memset(&s_MenuLayerHandle, 0, sizeof(s_MenuLayerHandle));
	}
	const InputContext *top = inputCtxGetTop();
	if (top && top != &g_CtxGameplay) {
		if (!s_MenuLayerHandle.generation) {
			s_MenuLayerHandle = inputLayerPush(&g_LayerMenu, NULL);
			if (!s_MenuLayerHandle.generation) {
				sysLogPrintf(LOG_WARNING, "INPUTCTX: could not publish menu ownership to input layer");
			}
		}
	} else if (s_MenuLayerHandle.generation) {
		inputctxPopMenuLayerBridge();
	}
}

// [SECTION] life cycle

void inputCtxInit(void)
{
	for (s32 i = 0; i < INPUTCTX_STACK_MAX; i++) {
		if (s_Stack[i]) {
			s_Stack[i]->active = 0;
			s_Stack[i]->marked_for_removal = 0;
		}
		s_Stack[i] = NULL;
	}
	s_Depth = 0;
	s_WindowFocusLost = 0;
	s_FocusRegainTick = 0;
	memset(&s_MenuLayerHandle, 0, sizeof(s_MenuLayerHandle));
	menupoolInit();
	menupoolReleaseAll();
	inputctxSyncMenuLayerBridge();
	sysLogPrintf(LOG_NOTE, "INPUTCTX: initialized");
}

void inputCtxShutdown(void)
{
	menupoolReleaseAll();
	for (s32 i = s_Depth - 1; i >= 0; i--) {
		if (s_Stack[i]) {
			s_removeContext(s_Stack[i]);
		}
		s_Stack[i] = NULL;
	}
	s_Depth = 0;
	inputctxSyncMenuLayerBridge();
	sysLogPrintf(LOG_NOTE, "INPUTCTX: shutdown");
}

// [SECTION] push and pop

void inputCtxPush(InputContext *ctx)
{
	if (!ctx) {
		sysLogPrintf(LOG_WARNING, "INPUTCTX: push called with NULL context");
		return;
	}
	if (s_Depth >= INPUTCTX_STACK_MAX) {
		sysLogPrintf(LOG_ERROR, "INPUTCTX: stack overflow (max %d), cannot push '%s'", INPUTCTX_STACK_MAX, s_name(ctx));
		return;
	}
	const s32 at = s_indexOf(ctx);
	if (at >= 0 && ctx->marked_for_removal) {
		ctx->marked_for_removal = 0;
		ctx->push_tick = s_now();
		inputCtxSyncMouseMode();
		if (ctx != &g_CtxGameplay) {
			actionmapFlushGameplayState();
		}
		inputctxSyncMenuLayerBridge();
		sysLogPrintf(LOG_NOTE, "INPUTCTX: push on marked '%s' at depth %d — un-marked for removal (resurrect)",
			s_name(ctx), at);
		s_historyRecord(ctx, s_Depth, 'X');
		return;
	}
	if (at >= 0) {
		sysLogPrintf(LOG_WARNING, "INPUTCTX: '%s' already on stack at depth %d, ignoring push", s_name(ctx), at);
		return;
	}
	ctx->active = 1;
	ctx->marked_for_removal = 0;
	ctx->push_tick = s_now();
	s_Stack[s_Depth++] = ctx;
	if (ctx->on_push) {
		ctx->on_push(ctx);
	}
	if (ctx != &g_CtxGameplay) {
		actionmapFlushGameplayState();
	}
	inputctxSyncMenuLayerBridge();
	sysLogPrintf(LOG_NOTE, "INPUTCTX: pushed '%s' (depth now %d)", s_name(ctx), s_Depth);
	s_historyRecord(ctx, s_Depth, 'P');
}

void inputCtxPopDeferred(InputContext *ctx)
{
	if (!ctx) {
		return;
	}
	if (s_indexOf(ctx) < 0) {
		sysLogPrintf(LOG_WARNING, "INPUTCTX: popDeferred called for '%s' which is not on stack", s_name(ctx));
		return;
	}
	ctx->marked_for_removal = 1;
	sysLogPrintf(LOG_NOTE, "INPUTCTX: '%s' marked for deferred removal", s_name(ctx));
	s_historyRecord(ctx, s_Depth, 'M');
	inputCtxSyncMouseMode();
	inputctxSyncMenuLayerBridge();
}

void inputCtxPopImmediate(void)
{
	if (s_Depth == 0) {
		sysLogPrintf(LOG_WARNING, "INPUTCTX: popImmediate called on empty stack");
		return;
	}
	InputContext *ctx = s_Stack[--s_Depth];
	s_Stack[s_Depth] = NULL;
	if (ctx) {
		s_removeContext(ctx);
	}
	sysLogPrintf(LOG_NOTE, "INPUTCTX: immediately popped '%s' (depth now %d)", s_name(ctx), s_Depth);
	s_historyRecord(ctx, s_Depth, 'R');
	inputCtxSyncMouseMode();
	inputctxSyncMenuLayerBridge();
}

// [SECTION] frame start and watchdog

static bool s_watchdogMayLog(void)
{
	const u32 now = s_now();
	if (now - s_WatchdogLastLogMs > INPUTCTX_WATCHDOG_LOG_MS) {
		s_WatchdogLastLogMs = now;
		return true;
	}
	return false;
}

static void s_watchdogDump(const char *reason)
{
	const char *bottom = s_Depth > 0 && s_Stack[0] ? s_name(s_Stack[0]) : "(empty)";
	const InputContext *top = inputCtxGetTop();
	sysLogPrintf(LOG_WARNING, "INPUTCTX watchdog: %s depth=%d bottom='%s' top='%s'", reason, s_Depth, bottom,
		top ? s_name(top) : "none");
	for (s32 i = 0; i < s_Depth; i++) {
		const InputContext *c = s_Stack[i];
		sysLogPrintf(LOG_WARNING, "  [%d] %s%s", i, c ? s_name(c) : "(null)",
			c && c->marked_for_removal ? " (marked)" : "");
	}
}

void inputCtxEndFrame(void)
{
	// Removals bottom-up; the others keep their order.
	s32 kept = 0;
	for (s32 i = 0; i < s_Depth; i++) {
		InputContext *c = s_Stack[i];
		if (c && c->marked_for_removal) {
			s_removeContext(c);
			sysLogPrintf(LOG_NOTE, "INPUTCTX: deferred pop of '%s'", s_name(c));
			s_historyRecord(c, kept, 'R');
		} else if (c) {
			s_Stack[kept++] = c;
		}
	}
	for (s32 i = kept; i < s_Depth; i++) {
		s_Stack[i] = NULL;
	}
	s_Depth = kept;

	if (s_Depth > INPUTCTX_DEPTH_LIMIT) {
		s_watchdogDump("DEPTH NEAR OVERFLOW — forcing reset to gameplay");
		for (s32 i = s_Depth - 1; i >= 0; i--) {
			s_removeContext(s_Stack[i]);
			s_Stack[i] = NULL;
		}
		s_Depth = 0;
		inputCtxPush(&g_CtxGameplay);
		s_WatchdogLastLogMs = s_now();
	} else if (s_Depth > INPUTCTX_DEEP_STACK) {
		if (s_watchdogMayLog()) {
			s_watchdogDump("DEEP STACK (possible leak)");
		}
	} else if (s_Depth > 0 && s_Stack[0] != &g_CtxGameplay && s_watchdogMayLog()) {
		s_watchdogDump("BOTTOM != gameplay (invariant violated)");
	}
	inputCtxSyncMouseMode();
	inputctxSyncMenuLayerBridge();
}

// [SECTION] events and queries

InputContext *inputCtxGetTop(void)
{
	for (s32 i = s_Depth - 1; i >= 0; i--) {
		if (s_Stack[i] && !s_Stack[i]->marked_for_removal) {
			return s_Stack[i];
		}
	}
	return NULL;
}

const char *inputCtxGetTopName(void)
{
	const InputContext *top = inputCtxGetTop();
	return top ? s_name(top) : "none";
}

s32 inputCtxGetDepth(void)
{
	return s_Depth;
}

s32 inputCtxIsActive(const InputContext *ctx)
{
	return ctx && s_indexOf(ctx) >= 0 && !ctx->marked_for_removal ? 1 : 0;
}

s32 inputCtxDispatch(const SDL_Event *ev)
{
	if (!ev) {
		return 0;
	}
	for (s32 i = s_Depth - 1; i >= 0; i--) {
		InputContext *c = s_Stack[i];
		if (!c || c->marked_for_removal || !c->can_consume || !c->can_consume(c, ev)) {
			continue;
		}
		return c->on_event ? c->on_event(c, ev) : 1;
	}
	return 0;
}

s32 inputCtxShouldSuppressKey(const SDL_Event *ev)
{
	if (!ev || ev->type != SDL_KEYDOWN) {
		return 0;
	}
	const InputContext *top = inputCtxGetTop();
	return top && top != &g_CtxGameplay && s_now() - top->push_tick < INPUTCTX_OPEN_KEY_MS ? 1 : 0;
}

void inputCtxPollFrame(void)
{
	InputContext *top = inputCtxGetTop();
	if (top && top->on_poll) {
		top->on_poll(top);
	}
}

void inputCtxNotifyFocus(s32 gained)
{
	if (!gained && !s_WindowFocusLost) {
		s_WindowFocusLost = 1;
		actionmapFlushGameplayState();
		sysLogPrintf(LOG_NOTE, "INPUTCTX: focus LOST — flushed gameplay state");
	} else if (gained && s_WindowFocusLost) {
		s_WindowFocusLost = 0;
		s_FocusRegainTick = s_now();
		if (!s_FocusRegainTick) {
			s_FocusRegainTick = 1; // 0 means settled
		}
		actionmapFlushGameplayState();
		sysLogPrintf(LOG_NOTE, "INPUTCTX: focus GAINED — flushed gameplay, settle %dms", INPUTCTX_FOCUS_SETTLE_MS);
	}
}

s32 inputCtxIsFocusLost(void)
{
	return s_WindowFocusLost;
}

/* The suppression answer; `settle` clears a finished settle time. */
static s32 s_suppressed(bool settle)
{
	const InputContext *top = inputCtxGetTop();
	if (top && top != &g_CtxGameplay && top != &g_CtxForgeEditor) {
		return 1;
	}
	if (s_WindowFocusLost) {
		return 1;
	}
	if (s_FocusRegainTick) {
		if (s_now() - s_FocusRegainTick < INPUTCTX_FOCUS_SETTLE_MS) {
			return 1;
		}
		if (settle) {
			s_FocusRegainTick = 0;
		}
	}
	return 0;
}

s32 gameplayInputSuppressed(void)
{
	return s_suppressed(true);
}

// [SECTION] debug views

s32 inputCtxDebugCopyStack(InputCtxDebugEntry *out, s32 maxEntries)
{
	if (!out || maxEntries <= 0) {
		return 0;
	}
	s32 n = 0;
	for (s32 i = 0; i < s_Depth && n < maxEntries; i++, n++) {
		const InputContext *c = s_Stack[i];
		out[n].name = c ? s_name(c) : "(null)";
		out[n].marked_for_removal = c ? c->marked_for_removal : 0;
		out[n].push_tick_ms = c ? c->push_tick : 0;
		out[n].ctx_ptr = c;
	}
	return n;
}

void inputCtxDebugSnapshotAuthority(InputCtxDebugAuthority *out)
{
	if (!out) {
		return;
	}
	const InputContext *top = inputCtxGetTop();
	out->stack_depth = s_Depth;
	out->effective_top_name = top ? s_name(top) : "none";
	out->effective_top_is_gameplay = top == &g_CtxGameplay;
	out->window_focus_lost = s_WindowFocusLost;
	const u32 elapsed = s_now() - s_FocusRegainTick;
	out->focus_settle_remaining_ms =
		s_FocusRegainTick && elapsed < INPUTCTX_FOCUS_SETTLE_MS ? INPUTCTX_FOCUS_SETTLE_MS - elapsed : 0;
	out->gameplay_would_suppress = s_suppressed(false);
}

s32 inputCtxDebugCopyHistory(InputCtxDebugHistoryEntry *dst, s32 max_entries)
{
	if (!dst || max_entries <= 0) {
		return 0;
	}
	const s32 n = max_entries < s_HistoryCount ? max_entries : s_HistoryCount;
	// The newest n, oldest first.
	for (s32 i = 0; i < n; i++) {
		const s32 at = (s_HistoryHead - n + i + 2 * INPUTCTX_HISTORY_MAX) % INPUTCTX_HISTORY_MAX;
		dst[i] = s_History[at];
	}
	return n;
}
