/*
 * Menu input for the GUI screens. Screens never read keys or buttons: the
 * action map already merges keyboard, mouse and controller into actions,
 * and this module turns those into what screens ask (pressed, held, an
 * auto-repeat of 280 ms then every 80 ms) and into the GUI library's own
 * keyboard navigation (Enter, Escape, arrows), once per frame before the
 * frame gate. The right stick scrolls the innermost scrollable window of the
 * window holding navigation focus while a menu owns input.
 *
 * The debug-shortcut registry only describes shortcuts for display (the
 * pause menu's list); the keys themselves are bound in the action map.
 */
#include "qvgui_nav.h"

#include <SDL2/SDL.h>
#include <math.h>
#include <string.h>

#include "actionmap.h"
#include "inputctx.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "system.h"

#define NAV_STICK_DEADZONE 0.18f
#define NAV_STICK_MAX_PX 28.0f

static u32 s_RepeatNextMs[ACTION_COUNT];
static void (*s_WrapCallback)(void);
static bool s_MouseBackHeld;
static QvguiDebugShortcut s_Shortcuts[QVGUI_DBG_SHORTCUT_MAX];
static s32 s_ShortcutCount;

// [SECTION] action predicates

s32 menuActionValid(s32 action)
{
	return action >= 0 && action < ACTION_COUNT ? 1 : 0;
}

s32 menuActionPressed(s32 action)
{
	return menuActionValid(action) && actionPressed(0, action) ? 1 : 0;
}

s32 menuActionHeld(s32 action)
{
	return menuActionValid(action) && actionHeld(0, action) ? 1 : 0;
}

s32 qvguiMenuActionPressed(s32 action)
{
	return menuActionPressed(action);
}

s32 qvguiMenuActionHeld(s32 action)
{
	return menuActionHeld(action);
}

static u32 s_holdStart(s32 action, u32 now)
{
	const u32 start = actionHoldPressStartMs(0, action);
	return start ? start : now;
}

s32 qvguiMenuActionRepeat(s32 action)
{
	if (!menuActionValid(action)) {
		return 0;
	}
	const u32 now = qvguiNowMs();
	if (menuActionPressed(action)) {
		s_RepeatNextMs[action] = s_holdStart(action, now) + QVGUI_REPEAT_DELAY_MS;
		return 1;
	}
	if (!menuActionHeld(action)) {
		s_RepeatNextMs[action] = 0;
		return 0;
	}
	if (s_RepeatNextMs[action] == 0) {
		s_RepeatNextMs[action] = s_holdStart(action, now) + QVGUI_REPEAT_DELAY_MS;
	}
	if ((s32)(now - s_RepeatNextMs[action]) < 0) {
		return 0;
	}
	s_RepeatNextMs[action] = now + QVGUI_REPEAT_RATE_MS;
	return 1;
}

#define QVGUI_PRESSED(fn, action) \
	s32 fn(void) { return menuActionPressed(action); }
#define QVGUI_REPEAT(fn, action) \
	s32 fn(void) { return qvguiMenuActionRepeat(action); }

QVGUI_PRESSED(qvguiMenuAcceptPressed, ACTION_USE)
QVGUI_PRESSED(qvguiMenuCancelPressed, ACTION_CANCEL_USE)
QVGUI_PRESSED(qvguiMenuUpPressed, ACTION_MENU_UP)
QVGUI_PRESSED(qvguiMenuDownPressed, ACTION_MENU_DOWN)
QVGUI_PRESSED(qvguiMenuLeftPressed, ACTION_MENU_LEFT)
QVGUI_PRESSED(qvguiMenuRightPressed, ACTION_MENU_RIGHT)
QVGUI_PRESSED(qvguiMenuTabPrevPressed, ACTION_MENU_TAB_PREV)
QVGUI_PRESSED(qvguiMenuTabNextPressed, ACTION_MENU_TAB_NEXT)
QVGUI_PRESSED(qvguiMenuSecondaryPressed, ACTION_MENU_SECONDARY)
QVGUI_PRESSED(qvguiMenuTertiaryPressed, ACTION_MENU_TERTIARY)
QVGUI_PRESSED(qvguiMenuStartPressed, ACTION_PAUSE)
QVGUI_PRESSED(qvguiMenuDeletePressed, ACTION_MENU_DELETE)
QVGUI_PRESSED(qvguiMenuSkipUpPressed, ACTION_MENU_SKIPUP)
QVGUI_PRESSED(qvguiMenuSkipDownPressed, ACTION_MENU_SKIPDOWN)
QVGUI_PRESSED(qvguiTextPastePressed, ACTION_TEXT_PASTE)
QVGUI_REPEAT(qvguiMenuUpRepeat, ACTION_MENU_UP)
QVGUI_REPEAT(qvguiMenuDownRepeat, ACTION_MENU_DOWN)
QVGUI_REPEAT(qvguiMenuLeftRepeat, ACTION_MENU_LEFT)
QVGUI_REPEAT(qvguiMenuRightRepeat, ACTION_MENU_RIGHT)
QVGUI_REPEAT(qvguiMenuTabPrevRepeat, ACTION_MENU_TAB_PREV)
QVGUI_REPEAT(qvguiMenuTabNextRepeat, ACTION_MENU_TAB_NEXT)

// [SECTION] wrap hook

void qvguiNavSetWrapCallback(void (*callback)(void))
{
	s_WrapCallback = callback;
}

void qvguiNavTickWrap(void)
{
	if (s_WrapCallback) {
		s_WrapCallback();
	}
}

// [SECTION] navigation driver

f32 qvguiNavStickScrollSpeed(f32 y)
{
	const f32 mag = fabsf(y);
	if (!(mag > NAV_STICK_DEADZONE)) {
		return 0.0f;
	}
	const f32 t = (fminf(mag, 1.0f) - NAV_STICK_DEADZONE) / (1.0f - NAV_STICK_DEADZONE);
	return (y < 0.0f ? -1.0f : 1.0f) * t * t * NAV_STICK_MAX_PX;
}

static bool s_canScrollY(const ImGuiWindow *w)
{
	return w->ScrollMax.y > 0.0f;
}

// The innermost active window under W that scrolls vertically, else the
// nearest active ancestor that does.
static ImGuiWindow *s_innermostScrollable(ImGuiWindow *w)
{
	if (!w || !w->Active) {
		return nullptr;
	}
	ImGuiWindow *cand = s_canScrollY(w) ? w : nullptr;
	for (ImGuiWindow *child : w->DC.ChildWindows) {
		if (child->Active) {
			if (ImGuiWindow *r = s_innermostScrollable(child)) {
				cand = r;
			}
		}
	}
	if (cand) {
		return cand;
	}
	for (ImGuiWindow *p = w->ParentWindow; p; p = p->ParentWindow) {
		if (p->Active && s_canScrollY(p)) {
			return p;
		}
	}
	return nullptr;
}

// Player 0's aim stick, up positive. The action map zeroes its aim axes
// while a menu owns input, which is exactly when the menus scroll with it,
// so the stick is read from the controller then (with the swap and invert
// settings the action map applies).
static f32 s_aimStickY(void)
{
	f32 x = 0.0f, y = 0.0f;
	actionAxis(0, ACTION_AXIS_AIM_X, &x, &y);
	if (x != 0.0f || y != 0.0f) {
		return y;
	}
	SDL_GameController *gc = SDL_GameControllerFromPlayerIndex(0);
	if (!gc) {
		return 0.0f;
	}
	const SDL_GameControllerAxis axis = actionmapGetSwapSticks() ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY;
	f32 v = -(f32)SDL_GameControllerGetAxis(gc, axis) / 32767.0f;
	if (actionmapGetStickInvertY()) {
		v = -v;
	}
	return ImClamp(v, -1.0f, 1.0f);
}

static void s_keyEdge(ImGuiIO &io, ImGuiKey key, bool down, bool *was)
{
	if (down != *was) {
		io.AddKeyEvent(key, down);
		*was = down;
	}
}

void qvguiDriveImGuiNav(void)
{
	if (!ImGui::GetCurrentContext()) {
		return;
	}
	ImGuiIO &io = ImGui::GetIO();
	static const struct {
		s32 action;
		ImGuiKey key;
	} edges[] = { { ACTION_USE, ImGuiKey_Enter }, { ACTION_CANCEL_USE, ImGuiKey_Escape } };
	for (const auto &e : edges) {
		if (actionPressed(0, e.action)) {
			io.AddKeyEvent(e.key, true);
		}
		if (actionReleased(0, e.action)) {
			io.AddKeyEvent(e.key, false);
		}
	}
	io.AddKeyEvent(ImGuiKey_UpArrow, menuActionHeld(ACTION_MENU_UP) != 0);
	io.AddKeyEvent(ImGuiKey_DownArrow, menuActionHeld(ACTION_MENU_DOWN) != 0);
	io.AddKeyEvent(ImGuiKey_LeftArrow, menuActionHeld(ACTION_MENU_LEFT) != 0);
	io.AddKeyEvent(ImGuiKey_RightArrow, menuActionHeld(ACTION_MENU_RIGHT) != 0);

	const bool middleBack = ImGui::IsMouseDown(ImGuiMouseButton_Middle) && !ImGui::IsMouseDragging(ImGuiMouseButton_Middle);
	s_keyEdge(io, ImGuiKey_Escape, middleBack, &s_MouseBackHeld);

	if (!gameplayInputSuppressed()) {
		return;
	}
	const f32 speed = qvguiNavStickScrollSpeed(s_aimStickY());
	if (speed == 0.0f) {
		return;
	}
	ImGuiWindow *w = s_innermostScrollable(GImGui->NavWindow);
	if (w) {
		ImGui::SetScrollY(w, ImClamp(w->Scroll.y + speed, 0.0f, w->ScrollMax.y));
	}
}

// [SECTION] debug shortcuts

static const char *const s_CatNames[DBG_SHORTCUT_CAT_COUNT] = {
	"Rendering", "Diagnostics", "Developer", "Tooling", "Cheats", "Forge / Grid",
};

const char *qvguiDebugShortcutCatName(s32 cat)
{
	return cat >= 0 && cat < DBG_SHORTCUT_CAT_COUNT ? s_CatNames[cat] : "Other";
}

void qvguiDebugShortcutRegister(const char *combo, const char *description, s32 cat, s32 dev_only)
{
	if (!combo || !description) {
		return;
	}
	for (s32 i = 0; i < s_ShortcutCount; i++) {
		if (strcmp(s_Shortcuts[i].combo, combo) == 0 && strcmp(s_Shortcuts[i].description, description) == 0) {
			return;
		}
	}
	if (s_ShortcutCount >= QVGUI_DBG_SHORTCUT_MAX) {
		sysLogPrintf(LOG_WARNING, "DBGSHORTCUTS.OVERFLOW: registry full (%d), dropping '%s'", QVGUI_DBG_SHORTCUT_MAX,
			combo);
		return;
	}
	QvguiDebugShortcut &e = s_Shortcuts[s_ShortcutCount++];
	e.combo = combo;
	e.description = description;
	e.cat = (cat >= 0 && cat < DBG_SHORTCUT_CAT_COUNT) ? (qvgui_dbg_shortcut_cat_t)cat : DBG_SHORTCUT_CAT_DEVELOPER;
	e.dev_only = dev_only ? 1 : 0;
}

const QvguiDebugShortcut *qvguiDebugShortcutsGetAll(s32 *outCount)
{
	if (outCount) {
		*outCount = s_ShortcutCount;
	}
	return s_Shortcuts;
}

void qvguiDebugShortcutsRegisterDefaults(void)
{
	static const QvguiDebugShortcut defaults[] = {
		{ "Shift+F1", "Cycle backface cull mode (none -> back -> front)", DBG_SHORTCUT_CAT_RENDERING, 0 },
		{ "Shift+F2", "Toggle wireframe overlay on world render", DBG_SHORTCUT_CAT_RENDERING, 0 },
		{ "F2", "Schedule one-shot test-fire pulse for player 0 (+1s delay)", DBG_SHORTCUT_CAT_DIAGNOSTICS, 0 },
		{ "F6", "Complete campaign objectives; Combat Sim bot freeze", DBG_SHORTCUT_CAT_DIAGNOSTICS, 1 },
		{ "F9", "Toggle menu / input-context diagnostics overlay (read-only)", DBG_SHORTCUT_CAT_DIAGNOSTICS, 0 },
		{ "F10", "Toggle mesh collision debug overlay", DBG_SHORTCUT_CAT_DIAGNOSTICS, 0 },
		{ "F12", "Toggle dev debug overlay (push g_CtxDebugOverlay)", DBG_SHORTCUT_CAT_DEVELOPER, 1 },
		{ "`", "Toggle dev console (backtick / grave)", DBG_SHORTCUT_CAT_DEVELOPER, 0 },
		{ "F8", "Hot-swap toggle (flip rendering mode for ImGui menus)", DBG_SHORTCUT_CAT_TOOLING, 0 },
		{ "Right-stick click", "Hot-swap toggle (gamepad alias for F8)", DBG_SHORTCUT_CAT_TOOLING, 0 },
		{ "Alt+Enter", "Toggle fullscreen window", DBG_SHORTCUT_CAT_TOOLING, 0 },
		{ "F7", "Toggle player invincibility (solo / MP debug)", DBG_SHORTCUT_CAT_CHEATS, 1 },
		{ "F11", "Toggle Grid / Forge mode (default; rebindable in Settings -> Controls)", DBG_SHORTCUT_CAT_FORGE, 0 },
	};
	for (const QvguiDebugShortcut &d : defaults) {
		qvguiDebugShortcutRegister(d.combo, d.description, d.cat, d.dev_only);
	}
}
