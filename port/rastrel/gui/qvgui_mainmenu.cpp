/*
 * The main menu: one window over the training hub, drawn while the menu
 * engine has one of the two main-menu dialogs open, showing one view at a
 * time. The console engine still decides which dialog is open; this screen
 * only draws it.
 *
 * Views: 0 the top level, 1 Play, 2 Settings, 3 Modding, 5 Statistics,
 * 6 The Grid. View 4 does not exist; a request for it, or for anything
 * above 6 (taken unsigned, so negative numbers too), shows view 0. Each
 * view other than 0 holds its menu-pool type while shown. Every move
 * between views and every button that leaves the screen fires an edge of
 * the menu graph, so the graph's table decides what an entry may open; a
 * missing or mistyped edge leaves the view as it was.
 *
 * The first frame the window shows after being hidden releases the keys
 * that opened it and flushes their actions, so the press that opened the
 * menu neither activates nor closes it. A view requested before that frame
 * (the hub reopening on "Play" after a mission) survives it; without a
 * request the first frame shows view 0.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] layout
 *   [SECTION] views and edges
 *   [SECTION] registration and entry points
 *   [SECTION] graph operations
 *   [SECTION] views
 *   [SECTION] render
 *   [SECTION] dead player-2 dialog
 */
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "game/menu.h"
#include "game/menusvc.h"
#include "inputctx.h"
#include "lib/snd.h"
#include "menugraph.h"
#include "menupool.h"
#include "prefs.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_nav.h"
#include "qvgui_prompts.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"
#include "video.h"

extern "C" {
// Definitions owned by the console engine. Their addresses are what this file uses: as keys when a
// drawing function is registered, and as the dialog to push when a button fires a graph edge.
extern struct menudialogdef g_CiMenuViaPcMenuDialog;
extern struct menudialogdef g_NetMenuDialog;
extern struct menudialogdef g_CiMenuViaPauseMenuDialog;
extern struct menudialogdef g_CiOptionsViaPcMenuDialog;
extern struct menudialogdef g_CiOptionsViaPauseMenuDialog;
extern struct menudialogdef g_CiControlOptionsMenuDialog;
extern struct menudialogdef g_CiControlStyleMenuDialog;
extern struct menudialogdef g_CiDisplayMenuDialog;
extern struct menudialogdef g_CiControlStylePlayer2MenuDialog;
extern struct menudialogdef g_CiDisplayPlayer2MenuDialog;
extern struct menudialogdef g_CiControlPlayer2MenuDialog;
extern struct menudialogdef g_CinemaMenuDialog;
extern struct menudialogdef g_FilemgrFileSelectMenuDialog;
extern struct menudialogdef g_CheatsMenuDialog;
}

#define SOUND_SWITCH 0
#define SOUND_OPEN 1
#define SOUND_TAB 2
#define SOUND_CONFIRM 3
#define SOUND_CANCEL 13

// [SECTION] state

s32 s_MenuView = 0;
// A one-shot request to move keyboard focus to the next view's first widget. It is raised on the
// first frame and after a change of view or settings tab, and s_takeFocus clears it.
bool s_NeedsFocus = false;
// Starts true and is raised again whenever the Settings view or its input tab is left, so the
// controls page sets itself up afresh on the next visit.
bool s_ControlsNeedsInit = true;
// The view drawn on the previous frame. The start value -1 means nothing was drawn yet, so the
// first frame makes no switch sound; s_PrevSubTab works the same way for the settings tabs.
static s32 s_PrevView = -1;
static s32 s_PrevSubTab = -1;
// Held from the start of renderMainMenu to its end, so that a nested call returns at once instead
// of opening the window inside itself.
static bool s_MainMenuIsRendering = false;
static char s_LastThemeId[64];
// The GUI frame on which Quit was pressed; the confirm modal receives its address.
static s32 s_QuitOpenFrame = -1;
/* The GUI frame the window last drew on; a gap means it was hidden. */
static s32 s_LastShownFrame = -2;
/* A view asked for before the window's first frame (Decision: it survives). */
static bool s_ViewRequested = false;
// One flag per group of registrations, so calling the register function again does not enter a
// dialog twice.
static bool s_RegPc, s_RegPause, s_RegRedirects, s_RegCinema;
static bool s_DeadP2Shown = false;
// Starts at -2 because the check compares it with the current frame minus one; even at frame 0
// that is -1, so the first drawing counts as an appearance.
static s32 s_DeadP2LastFrame = -2;

// [SECTION] layout

f32 qvguiMenuWidth(void)
{
	const ImVec2 d = ImGui::GetIO().DisplaySize;
	// The wanted width is 1800 scaled units, capped at 70 percent of the display. With scale 1, a
	// display 1920 wide gives min(1800, 1344) = 1344, while one 3000 wide gives min(1800, 2100) =
	// 1800.
	const f32 w = 1800.0f * qvguiScaleFactor();
	return w < 0.7f * d.x ? w : 0.7f * d.x;
}

// Centres the window using the same width and 0.8 height factor as the functions that size it. On
// a display 1080 high the window is 864 high and starts at y = 108. A change to the 0.8 here must
// be made in qvguiMenuLayout, qvguiMenuWindowBegin and renderMainMenu too, or the window is no
// longer centred.
void qvguiMenuPos(f32 *outX, f32 *outY)
{
	const ImVec2 d = ImGui::GetIO().DisplaySize;
	*outX = (d.x - qvguiMenuWidth()) / 2.0f;
	*outY = (d.y - 0.8f * d.y) / 2.0f;
}

QvMenuLayout qvguiMenuLayout(void)
{
	QvMenuLayout L;
	L.scale = qvguiScaleFactor();
	L.w = qvguiMenuWidth();
	L.h = 0.8f * ImGui::GetIO().DisplaySize.y;
	qvguiMenuPos(&L.x, &L.y);
	return L;
}

// Opens a window at the shared menu position and size. On false the window has already been ended,
// so a caller must call ImGui::End only after true. The four outputs are written in both cases and
// must not be null.
bool qvguiMenuWindowBegin(const char *id, f32 *x, f32 *y, f32 *w, f32 *h)
{
	qvguiMenuPos(x, y);
	*w = qvguiMenuWidth();
	*h = 0.8f * ImGui::GetIO().DisplaySize.y;
	ImGui::SetNextWindowPos(ImVec2(*x, *y));
	ImGui::SetNextWindowSize(ImVec2(*w, *h));
	if (!ImGui::Begin(id, nullptr, QVGUI_MENU_WINDOW_FLAGS)) {
		// ImGui wants an End for each Begin, even when Begin returns false.
		ImGui::End();
		return false;
	}
	return true;
}

// Draws the dialog frame and its title, and returns the height of the title strip. Callers hand
// that height to qvguiMenuMargins so that the content starts below the title. It draws into the
// current window, so it must run between Begin and End.
f32 drawQvWindowFrame(f32 x, f32 y, f32 w, f32 h, const char *title)
{
	const f32 strip = qvguiDialogTitleHeight(h);
	qvguiDrawQvDialog(x, y, w, h, title, 1);
	ImDrawList *dl = ImGui::GetWindowDrawList();
	// Confines the glow and the text to the strip, so a long title is cut off at the frame's edge.
	// The matching pop below must stay paired with it.
	dl->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + strip), true);
	qvguiDrawTextGlow(x + 8.0f, y + 2.0f, w - 16.0f, strip - 4.0f);
	const f32 th = ImGui::GetFontSize();
	dl->AddText(ImVec2(x + 10.0f, y + (strip - th) * 0.5f), qvguiPalImU32(3, 0xFF), title ? title : "");
	dl->PopClipRect();
	return strip;
}

// Turns the theme's content insets into window margins, with a lower bound for themes that have
// small insets or none. With scale 1, a left inset of 0 gives max(8, 16) = 16 and one of 12 gives
// max(20, 16) = 20. The top margin also contains the title strip, so it is measured from the
// window's upper edge.
void qvguiMenuMargins(f32 scale, f32 stripH, f32 *left, f32 *right, f32 *top, f32 *bottom)
{
	f32 il = 0, ir = 0, it = 0, ib = 0;
	qvguiThemeGetContentInset(&il, &ir, &it, &ib);
	const f32 breathe = 8.0f * scale;
	*left = ImMax(breathe + il, 16.0f * scale);
	*right = ImMax(breathe + ir, 16.0f * scale);
	*bottom = ImMax(breathe + ib, 14.0f * scale);
	*top = ImMax(breathe + it + stripH, stripH + ImGui::GetStyle().WindowPadding.y + breathe);
}

// An ImGui button with the menu's confirm sound and edge glow. The sound is played here on each
// press, so a caller's own sound comes in addition to it.
bool QvButton(const char *label, f32 w, f32 h)
{
	const bool pressed = ImGui::Button(label, ImVec2(w, h));
	if (pressed) {
		qvguiPlaySound(SOUND_CONFIRM);
	}
	// These queries refer to the last submitted item, so no other widget may be placed between the
	// button and this test.
	if (ImGui::IsItemHovered() || ImGui::IsItemActive() || ImGui::IsItemFocused()) {
		const ImVec2 a = ImGui::GetItemRectMin();
		const ImVec2 b = ImGui::GetItemRectMax();
		qvguiDrawButtonEdgeGlow(a.x, a.y, b.x - a.x, b.y - a.y, ImGui::IsItemActive() ? 1 : 0);
	}
	return pressed;
}

// [SECTION] views and edges

static const char *const s_ViewTitles[7] = { "Qorvane Vell", "Play", "Settings", "Modding", "", "Player Statistics",
	"The Grid" };

// The result is also an index into s_ViewTitles: -1 becomes a huge unsigned number and yields 0, 4
// yields 0, and 6 stays 6. A new view needs this limit, the title table, s_viewType and the switch
// in renderMainMenu changed together.
s32 qvguiMainMenuFoldView(s32 view)
{
	return (u32)view > 6u || view == 4 ? 0 : view;
}

// Maps a view to the pool type it holds. View 0 has no type of its own, which SetView takes as
// nothing to acquire or release.
static s32 s_viewType(s32 view)
{
	switch (view) {
	case 1: return MENU_TYPE_MAIN_SOLO_VIEW;
	case 2: return MENU_TYPE_MAIN_SETTINGS_VIEW;
	case 3: return MENU_TYPE_MAIN_MODDING_VIEW;
	case 5: return MENU_TYPE_MAIN_STATS_VIEW;
	case 6: return MENU_TYPE_GRID_SUBMENU;
	default: return MENU_TYPE_NONE;
	}
}

s32 qvguiMainMenuGetView(void)
{
	return s_MenuView;
}

// The one place in this file that changes s_MenuView after its initialisation, which keeps the
// view and the held pool type in step. It consults no graph edge; the two Fire functions do that
// before they call it.
void qvguiMainMenuSetView(s32 view, const char *reason)
{
	view = qvguiMainMenuFoldView(view);
	const s32 oldType = s_viewType(s_MenuView);
	const s32 newType = s_viewType(view);
	if (view == s_MenuView) {
		// Asking for the current view is not idle: it takes the pool type again if something else
		// released it. renderMainMenu relies on this with its call on each drawn frame.
		if (newType != MENU_TYPE_NONE && !menupoolIsActive(newType)) {
			menupoolAcquire(newType, nullptr, &g_CtxImGuiMenu);
			sysLogPrintf(LOG_NOTE, "MENUPOOL: reacquired main menu subview %s (%s)", menupoolTypeName(newType),
				reason ? reason : "sync");
		}
		return;
	}
	if (!reason) {
		reason = "view-change";
	}
	// The old type is released before the new one is acquired, so this function never holds two
	// view types at once. From view 2 to view 0 there is a release and no acquire.
	if (oldType != MENU_TYPE_NONE && oldType != newType) {
		menupoolRelease(oldType);
		sysLogPrintf(LOG_NOTE, "MENUPOOL: released main menu subview %s (%s)", menupoolTypeName(oldType), reason);
	}
	if (newType != MENU_TYPE_NONE && newType != oldType) {
		menupoolAcquire(newType, nullptr, &g_CtxImGuiMenu);
		sysLogPrintf(LOG_NOTE, "MENUPOOL: acquired main menu subview %s (%s)", menupoolTypeName(newType), reason);
	}
	const s32 old = s_MenuView;
	s_MenuView = view;
	sysLogPrintf(LOG_NOTE, "MENU_GRAPH: main menu view %d -> %d (%s)", old, view, reason);
}

// Moves to a view if the main menu's edge of that name permits it. Returns 0 after the move, -1
// for a missing edge or null id, -2 for an edge that does not push a menu, and -3 if the edge
// points to another type than the requested view's. Callers test for 0 before they open anything
// that belongs to the new view.
s32 qvguiMainMenuFireSubviewEdge(const char *edgeId, s32 view, const char *reason)
{
	const char *src = menupoolTypeName(MENU_TYPE_MAIN_MENU);
	const MenuGraphEdge *e = edgeId ? menuGraphEdge(MENU_TYPE_MAIN_MENU, edgeId) : nullptr;
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s dest=missing ok=0", src, edgeId ? edgeId : "(null)");
		return -1;
	}
	if (e->kind != MENU_GRAPH_DEST_PUSH_MENU) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s dest=%s ok=0", src, edgeId,
			menuGraphDestKindName(e->kind));
		return -2;
	}
	// The edge and the view number are given separately, so they are checked against each other.
	// For "settings" with view 2, the edge's push target must be MENU_TYPE_MAIN_SETTINGS_VIEW.
	const s32 want = s_viewType(qvguiMainMenuFoldView(view));
	if (e->payload.push_target == want) {
		sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=%s trigger=%d dest=%s target=%s ok=1", src, edgeId,
			e->trigger, menuGraphDestKindName(e->kind), menupoolTypeName(want));
		qvguiMainMenuSetView(view, reason);
		return 0;
	}
	sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=%s target=%s actual=%s ok=0", src, edgeId,
		menupoolTypeName(e->payload.push_target), menupoolTypeName(want));
	return -3;
}

// Leaves the current view through the "back" edge of that view's own type, so the source changes
// with s_MenuView. Returns 0 once view 0 is set, -1 without an edge and -2 if the edge does
// anything but pop to the parent.
s32 qvguiMainMenuFireSubviewBackEdge(const char *reason)
{
	const s32 type = s_viewType(s_MenuView);
	const char *src = menupoolTypeName(type);
	const MenuGraphEdge *e = menuGraphEdge(type, "back");
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=back dest=missing ok=0", src);
		return -1;
	}
	if (e->kind == MENU_GRAPH_DEST_POP_TO_PARENT) {
		sysLogPrintf(LOG_NOTE, "MENU.GRAPH.FIRE source=%s edge=back trigger=%d dest=%s ok=1", src, e->trigger,
			menuGraphDestKindName(e->kind));
		qvguiMainMenuSetView(0, reason);
		return 0;
	}
	sysLogPrintf(LOG_WARNING, "MENU.GRAPH.FIRE source=%s edge=back dest=%s ok=0", src, menuGraphDestKindName(e->kind));
	return -2;
}

// [SECTION] registration and entry points

void qvguiMenuMainMenuRegister(void)
{
	if (!s_RegPc) {
		qvguiHotswapRegister(&g_CiMenuViaPcMenuDialog, renderMainMenu, "Main Menu (PC)");
		s_RegPc = true;
	}
	if (!s_RegPause) {
		qvguiHotswapRegister(&g_CiMenuViaPauseMenuDialog, renderMainMenu, "Main Menu (Pause)");
		s_RegPause = true;
	}
	// One flag stands for this whole group, so a dialog added here is registered along with the
	// others. The player-2 dialogs get a notice instead of the settings redirect.
	if (!s_RegRedirects) {
		qvguiHotswapRegister(&g_CiOptionsViaPcMenuDialog, renderCiSettingsRedirect, "CI Options (PC -> unified Settings)");
		qvguiHotswapRegister(&g_CiOptionsViaPauseMenuDialog, renderCiSettingsRedirect,
			"CI Options (Pause -> unified Settings)");
		qvguiHotswapRegister(&g_CiControlOptionsMenuDialog, renderCiSettingsRedirect,
			"CI Control Options -> Settings.Controls");
		qvguiHotswapRegister(&g_CiControlStyleMenuDialog, renderCiSettingsRedirect, "CI Control Style -> Settings.Controls");
		qvguiHotswapRegister(&g_CiDisplayMenuDialog, renderCiSettingsRedirect, "CI Display -> Settings.Video");
		qvguiHotswapRegister(&g_CiControlStylePlayer2MenuDialog, renderCiDeadPlayer2,
			"CI Control Style P2 (DEAD -- no split-screen)");
		qvguiHotswapRegister(&g_CiDisplayPlayer2MenuDialog, renderCiDeadPlayer2, "CI Display P2 (DEAD -- no split-screen)");
		qvguiHotswapRegister(&g_CiControlPlayer2MenuDialog, renderCiDeadPlayer2, "CI Control P2 (DEAD -- no split-screen)");
		s_RegRedirects = true;
	}
	if (!s_RegCinema) {
		qvguiHotswapRegister(&g_CinemaMenuDialog, renderCinemaList, "Cinema (cutscene viewer)");
		s_RegCinema = true;
		sysLogPrintf(LOG_NOTE, "qvgui_menu_mainmenu: Registered (PC + Pause + 9 CI redirects + Cinema)");
	}
}

void qvguiMenuMainMenuResetRegistrationForTests(void)
{
	// Clears the flags and nothing else; entries already registered stay, and the next register
	// call enters them again.
	s_RegPc = s_RegPause = s_RegRedirects = s_RegCinema = false;
}

void qvguiMainMenuReset(void)
{
	qvguiMainMenuSetView(0, "external-reset");
}

// Opens the menu from outside directly on a view. A null reason is logged as "ext-open-at-view".
void qvguiMainMenuOpenAtView(s32 view, const char *reason)
{
	menuPushRootDialog(&g_CiMenuViaPauseMenuDialog, MENUROOT_MAINMENU);
	qvguiMainMenuSetView(view > 0 ? view : 0, reason ? reason : "ext-open-at-view");
	// Without this flag the window's first frame would reset the view to 0. A request that folds
	// to 0 leaves it false, as the reset gives the same result.
	s_ViewRequested = qvguiMainMenuFoldView(view) != 0;
}

// [SECTION] graph operations

s32 qvguiMainMenuGraphSoloMissions(void *userdata)
{
	(void)userdata;
	// Clears the solo mission screen's state before the handler opens it.
	qvguiSoloMissionReset();
	// Runs the console menu's own handler as though its item had been chosen, without an item or
	// data.
	menuhandlerMainMenuSoloMissions(MENUOP_SET, nullptr, nullptr);
	return 0;
}

s32 qvguiMainMenuGraphCombatSimulator(void *userdata)
{
	(void)userdata;
	menuhandlerMainMenuCombatSimulator(MENUOP_SET, nullptr, nullptr);
	return 0;
}

s32 qvguiMainMenuGraphOpenSocial(void *userdata)
{
	(void)userdata;
	qvguiFriendsSocialOpen();
	return 0;
}

s32 qvguiMainMenuGraphOpenPublicMods(void *userdata)
{
	(void)userdata;
	qvguiFriendsSocialOpenPublicMods();
	return 0;
}

s32 qvguiMainMenuGraphOpenModdingHub(void *userdata)
{
	(void)userdata;
	qvguiModdingHubShow();
	return 0;
}

s32 qvguiMainMenuGraphOpenStatsPanel(void *userdata)
{
	(void)userdata;
	qvguiStatsPanelShow();
	return 0;
}

s32 qvguiMainMenuGraphQuit(void *userdata)
{
	(void)userdata;
	// Quitting is posted as an event, so the program ends through its usual SDL event handling and
	// not from inside a GUI frame. SDL copies the event into its queue, so a local variable is
	// enough.
	SDL_Event ev;
	SDL_zero(ev);
	ev.type = SDL_QUIT;
	SDL_PushEvent(&ev);
	return 0;
}

// Runs when the graph accepts the top level's "close" edge. It undoes the pause and gives the
// first player control again; leaving out one of these steps would return to the hub with the game
// still held.
s32 qvguiMainMenuGraphClose(void *userdata)
{
	(void)userdata;
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: restoring game state -- lvIsPaused=%d g_PlayersWithControl[0]=%d", lvIsPaused(),
		g_PlayersWithControl[0]);
	lvSetPaused(0);
	playerUnpause();
	g_PlayersWithControl[0] = 1;
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: game state restored -- lvIsPaused=%d", lvIsPaused());
	return 0;
}

// [SECTION] views

struct MenuLayout {
	// Measurements for one frame, shared by the view functions. x and y are display coordinates,
	// as needed for drawing prompts, while left and top are offsets inside the window, as needed
	// by SetCursorPos.
	f32 scale, x, y, w, h, left, right, top, bottom, contentW, buttonH, spacing;
};

// Must be called directly before the widget that is to get the focus, since ImGui applies it to
// the next one submitted.
static void s_takeFocus(void)
{
	if (s_NeedsFocus) {
		ImGui::SetKeyboardFocusHere();
		s_NeedsFocus = false;
	}
}

static void s_viewTop(const MenuLayout &L)
{
	// The prompt is hidden while the social screen is open, in line with renderMainMenu, which
	// ignores the shortcut then.
	if (!qvguiFriendsSocialIsOpen()) {
		qvguiDrawActionPromptCentered(ACTION_MENU_TERTIARY, L.x + L.w - L.right - 66.0f * L.scale, L.y + 10.0f * L.scale,
			"Social");
	}
	ImGui::Dummy(ImVec2(1, 8.0f * L.scale));
	s_takeFocus();
	const f32 bh = 1.2f * L.buttonH;
	const s32 src = MENU_TYPE_MAIN_MENU;
	if (QvButton("Play", L.contentW, bh)) {
		qvguiMainMenuFireSubviewEdge("solo_play", 1, "open-solo");
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	// Two buttons share a row unless each would be narrower than 130 scaled units. With scale 1
	// and spacing 6, a content width of 266 gives exactly 130 and keeps the row; anything less
	// stacks them at full width.
	const f32 half = (L.contentW - L.spacing) / 2.0f;
	const bool stack = half < 130.0f * L.scale;
	if (QvButton("Social", stack ? L.contentW : half, bh)) {
		menuGraphFirePushOp(src, "social", qvguiMainMenuGraphOpenSocial, nullptr);
	}
	if (!stack) {
		ImGui::SameLine(0.0f, L.spacing);
	} else {
		ImGui::Dummy(ImVec2(1, L.spacing));
	}
	if (QvButton("Public Mods", stack ? L.contentW : half, bh)) {
		menuGraphFirePushOp(src, "public_mods", qvguiMainMenuGraphOpenPublicMods, nullptr);
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("Change Agent", L.contentW, bh)) {
		menuGraphFirePushDialog(src, "change_agent", &g_FilemgrFileSelectMenuDialog);
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("Settings", L.contentW, bh) && qvguiMainMenuFireSubviewEdge("settings", 2, "open-settings") == 0) {
		sysLogPrintf(LOG_NOTE, "MENU_STACK: settings OPEN (s_MenuView=2)");
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	// Two edges in sequence: the first switches to view 3, the second starts from that view's type
	// and opens the hub. If the first is refused, the hub stays closed. Stats below follows the
	// same pattern.
	if (QvButton("Mods", L.contentW, bh) && qvguiMainMenuFireSubviewEdge("modding", 3, "open-modding") == 0) {
		menuGraphFirePushOp(MENU_TYPE_MAIN_MODDING_VIEW, "open_hub", qvguiMainMenuGraphOpenModdingHub, nullptr);
		sysLogPrintf(LOG_NOTE, "MENU_STACK: modding hub OPEN (s_MenuView=3)");
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("Cheats", L.contentW, bh)) {
		menuGraphFirePushDialog(src, "cheats", &g_CheatsMenuDialog);
		qvguiPlaySound(SOUND_OPEN);
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("Stats", L.contentW, bh) && qvguiMainMenuFireSubviewEdge("stats", 5, "open-stats") == 0) {
		menuGraphFirePushOp(MENU_TYPE_MAIN_STATS_VIEW, "open_panel", qvguiMainMenuGraphOpenStatsPanel, nullptr);
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("The Grid", L.contentW, bh) && qvguiMainMenuFireSubviewEdge("grid", 6, "open-grid") == 0) {
		sysLogPrintf(LOG_NOTE, "MENU_STACK: Grid submenu OPEN (s_MenuView=6)");
	}

	// Quit: a small plain button at the bottom right, confirmed in a modal.
	const char *quit = "Quit Game";
	const f32 qw = ImGui::CalcTextSize(quit).x + 2.0f * ImGui::GetStyle().FramePadding.x + 16.0f * L.scale;
	const f32 qh = 28.0f * L.scale;
	// Placed from the window's bottom right corner, independent of how far the buttons above
	// reach.
	ImGui::SetCursorPos(ImVec2(L.w - L.right - qw, L.h - L.bottom - qh));
	ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.3f, 0.1f, 0.1f, 0.8f));
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.5f, 0.15f, 0.15f, 0.9f));
	// A plain ImGui button, so there is no confirm sound; the open sound is played below instead.
	const bool quitPressed = ImGui::Button(quit, ImVec2(qw, qh));
	ImGui::PopStyleColor(2);
	if (quitPressed) {
		// The popup id must be spelled the same here, in the confirm modal's call and in
		// renderMainMenu's cancel test. If they differ, the modal does not appear or the menu
		// reacts to the cancel meant for it.
		if (!ImGui::IsPopupOpen("Quit Game?##mainmenu_quit")) {
			ImGui::OpenPopup("Quit Game?##mainmenu_quit");
		}
		s_QuitOpenFrame = ImGui::GetFrameCount();
		qvguiPlaySound(SOUND_OPEN);
	}
	// Called on each frame of this view, not just after a press, because an ImGui popup must be
	// submitted as long as it is open. The result 1 is the confirmation.
	if (qvguiRenderConfirmModal("Quit Game?##mainmenu_quit", "Quit Game?",
			"Quit Qorvane Vell? Any unsaved settings will be lost.", "Quit", &s_QuitOpenFrame) == 1) {
		menuGraphFireProcessOp(src, "quit", qvguiMainMenuGraphQuit, nullptr);
	}
}

static void s_viewPlay(const MenuLayout &L)
{
	ImGui::Dummy(ImVec2(1, 4.0f * L.scale));
	s_takeFocus();
	if (QvButton("Solo Missions", L.contentW, L.buttonH)) {
		menuGraphFirePushOp(MENU_TYPE_MAIN_SOLO_VIEW, "solo_missions", qvguiMainMenuGraphSoloMissions, nullptr);
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("Combat Simulator", L.contentW, L.buttonH)) {
		menuGraphFirePushOp(MENU_TYPE_MAIN_SOLO_VIEW, "combat_simulator", qvguiMainMenuGraphCombatSimulator, nullptr);
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("Multiplayer", L.contentW, L.buttonH)) {
		menuGraphFirePushDialog(MENU_TYPE_MAIN_SOLO_VIEW, "network", &g_NetMenuDialog);
	}
}

static void s_viewSettings(const MenuLayout &L)
{
	// A floor of 80 scaled units keeps the height positive when the margins use up a small window;
	// ImGui would read zero or a negative child size as relative to the remaining space.
	const f32 h = ImMax(L.h - L.top - L.bottom, 80.0f * L.scale);
	// NavFlattened lets keyboard and gamepad navigation cross the child's border as if its widgets
	// lay in the menu window.
	if (ImGui::BeginChild("##main_settings_body", ImVec2(L.contentW, h), ImGuiChildFlags_None,
			ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground)) {
		renderSettingsView(L.scale, h);
	}
	// Needed whatever BeginChild returned.
	ImGui::EndChild();
}

static void s_viewModding(const MenuLayout &L)
{
	// The hub is drawn over the menu, so this view stays empty beneath it. The buttons below
	// appear once the hub is hidden while view 3 is still current.
	if (qvguiModdingHubIsVisible()) {
		return;
	}
	ImGui::Dummy(ImVec2(1, 8.0f * L.scale));
	ImGui::TextColored(ImVec4(0.85f, 0.85f, 0.9f, 1.0f), "Modding");
	ImGui::Separator();
	ImGui::Dummy(ImVec2(1, L.spacing));
	ImGui::TextDisabled("Modding tools are closed.");
	ImGui::Dummy(ImVec2(1, 8.0f * L.scale));
	s_takeFocus();
	if (QvButton("Open Modding Hub", L.contentW, 1.15f * L.buttonH)) {
		menuGraphFirePushOp(MENU_TYPE_MAIN_MODDING_VIEW, "open_hub", qvguiMainMenuGraphOpenModdingHub, nullptr);
		qvguiPlaySound(SOUND_CONFIRM);
	}
	ImGui::Dummy(ImVec2(1, L.spacing));
	if (QvButton("Back", 0.65f * L.contentW, L.buttonH)) {
		qvguiMainMenuFireSubviewBackEdge("modding-back");
		qvguiPlaySound(SOUND_SWITCH);
	}
}

// [SECTION] render

/* Escape, Back and Enter of the key that opened the menu: released for
 * the GUI and flushed from the action map. */
static void s_debounceOpeningKeys(void)
{
	// AddKeyEvent queues the releases for ImGui's next frame. They cannot affect input already
	// read for this one, which is why renderMainMenu also skips the shortcut and cancel on its
	// first frame.
	ImGuiIO &io = ImGui::GetIO();
	static const ImGuiKey keys[] = { ImGuiKey_Escape, ImGuiKey_GamepadFaceRight, ImGuiKey_GamepadStart,
		ImGuiKey_GamepadFaceDown, ImGuiKey_Enter };
	for (ImGuiKey k : keys) {
		io.AddKeyEvent(k, false);
	}
	static const s32 actions[] = { ACTION_CANCEL_USE, ACTION_USE };
	// The count must match the length of the array above.
	actionmapFlushActionSet(actions, 2);
}

// Goes one level up: the top level closes the menu, any other view returns to view 0. Views with a
// panel of their own hide it first, so it does not outlive the view. viaX affects the log text
// alone.
static void s_cancel(bool viaX)
{
	switch (s_MenuView) {
	case 0:
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: main menu CLOSE via ESC/B (top-level -> CI free-roam)");
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePopOp(MENU_TYPE_MAIN_MENU, "close", qvguiMainMenuGraphClose, nullptr);
		return;
	case 2:
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: main menu ESC — settings CLOSE (view 2->0)%s", viaX ? " [via X]" : "");
		break;
	case 3:
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: main menu ESC — modding hub CLOSE (view 3->0)");
		qvguiModdingHubHide();
		break;
	case 5:
		qvguiStatsPanelHide();
		break;
	case 6:
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: main menu ESC -- Grid submenu CLOSE (view 6->0)");
		break;
	default:
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: main menu ESC — sub-view %d -> 0", s_MenuView);
		break;
	}
	qvguiMainMenuFireSubviewBackEdge("close-subview");
	qvguiPlaySound(SOUND_SWITCH);
}

// True just for the dialog the menu currently has on top; dialogs beneath it are not drawn. It
// also rejects null pointers, so callers can read dialog->definition afterwards.
static bool s_isCurrentDialog(const menudialog *dialog, const menu *m)
{
	return dialog && m && m->curdialog == dialog;
}

s32 renderMainMenu(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	// Returns before s_LastShownFrame is updated. After a solo room or the forge has covered the
	// menu, the next drawn frame therefore counts as a first frame, with its reset of view and
	// keys.
	if (s_MainMenuIsRendering || !s_isCurrentDialog(dialog, menu) || qvguiSoloRoomIsActive() || forgeIsActive()) {
		return 1;
	}
	// Cleared at the very end. A return added in between would leave it set, and the menu would
	// never draw again.
	s_MainMenuIsRendering = true;

	const char *theme = qvguiThemeGetActiveId();
	// Compares at most 63 characters, which is what snprintf can keep in the 64-byte copy. A
	// longer id thus matches its shortened copy and is not loaded again on each frame.
	if (theme && strncmp(theme, s_LastThemeId, sizeof(s_LastThemeId) - 1) != 0) {
		qvguiThemeLoadFromCatalog(theme);
		snprintf(s_LastThemeId, sizeof(s_LastThemeId), "%s", theme);
	}

	MenuLayout L;
	L.scale = qvguiScaleFactor();
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	qvguiMenuPos(&L.x, &L.y);
	L.w = qvguiMenuWidth();
	L.h = 0.8f * disp.y;
	ImGui::SetNextWindowPos(ImVec2(L.x, L.y));
	ImGui::SetNextWindowSize(ImVec2(L.w, L.h));
	const ImGuiWindowFlags flags = QVGUI_MENU_WINDOW_FLAGS;
	const bool open = ImGui::Begin("##main_menu", nullptr, flags);
	struct menudialogdef *def = dialog->definition;
	if (open) {
		menupoolAcquireDialog(def, &g_CtxImGuiMenu);
	}

	const s32 frame = ImGui::GetFrameCount();
	// If the window was last drawn on frame 100, frame 101 continues it, but a return on frame 105
	// compares 100 with 104 and counts as newly opened.
	const bool firstFrame = s_LastShownFrame != frame - 1;
	s_LastShownFrame = frame;
	if (firstFrame) {
		ImGui::SetWindowFocus();
		if (!s_ViewRequested) {
			qvguiMainMenuSetView(0, "window-open");
		}
		// The request is used up by this one opening; later openings start at view 0 again unless
		// a new request is made.
		s_ViewRequested = false;
		s_NeedsFocus = true;
		s_debounceOpeningKeys();
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: main menu OPEN");
	}
	// Changes no view; it restores the current view's pool type if it was released since the last
	// frame.
	qvguiMainMenuSetView(s_MenuView, "render-sync");

	const f32 strip = drawQvWindowFrame(L.x, L.y, L.w, L.h, s_ViewTitles[s_MenuView]);
	qvguiMenuMargins(L.scale, strip, &L.left, &L.right, &L.top, &L.bottom);
	// Keeps the width positive when the margins take up the window.
	L.contentW = ImMax(L.w - L.left - L.right, 32.0f * L.scale);
	L.buttonH = 40.0f * L.scale;
	L.spacing = 6.0f * L.scale;
	ImGui::SetCursorPos(ImVec2(L.left, L.top));
	ImGui::BeginGroup();

	const bool social = qvguiFriendsSocialIsOpen() != 0;
	bool shortcut = false;
	// The social state was read before this point and the shortcut is remembered, so the press
	// that opens the social screen cannot also cancel the menu on the same frame.
	if (!firstFrame && !social && qvguiMenuTertiaryPressed()) {
		shortcut = true;
		if (menuGraphFirePushOp(MENU_TYPE_MAIN_MENU, "social", qvguiMainMenuGraphOpenSocial, nullptr) == 0) {
			qvguiPlaySound(SOUND_OPEN);
		}
	}
	// A capture of a key binding keeps its Escape (it ends only the capture); the modding hub, drawn
	// over the menu, takes its own cancel (it ignores the press that opened it).
	const bool viaX = qvguiConsumeTitleClose() != 0;
	// An open quit modal also blocks this, so cancelling the modal does not close the menu behind
	// it.
	if (!firstFrame && !social && !shortcut && !qvguiSettingsCaptureActive() && !qvguiModdingHubIsVisible() &&
			(viaX || qvguiMenuCancelPressed()) &&
			!ImGui::IsPopupOpen("Quit Game?##mainmenu_quit")) {
		s_cancel(viaX);
	}

	// Runs after the shortcut and cancel handling, so a view that was just left is not drawn once
	// more.
	switch (s_MenuView) {
	case 0: s_viewTop(L); break;
	case 1: s_viewPlay(L); break;
	case 2: s_viewSettings(L); break;
	case 3: s_viewModding(L); break;
	case 5:
		// The panel can be closed from within; a result of 0 then takes the menu back to view 0.
		if (!qvguiStatsPanelRender(L.scale)) {
			qvguiMainMenuFireSubviewBackEdge("stats-closed");
		}
		break;
	case 6: renderGridSubmenu(L.scale, L.contentW, L.buttonH, L.spacing); break;
	default: break;
	}
	ImGui::EndGroup();

	// Compared after drawing, so it catches a change from a button, a cancel or an outside call
	// alike. Going from 0 to 2 plays the switch sound and requests focus for the next frame;
	// leaving 2 also ends a running key capture, which would otherwise go on without its table on
	// screen.
	if (s_PrevView >= 0 && s_PrevView != s_MenuView) {
		qvguiPlaySound(SOUND_SWITCH);
		s_NeedsFocus = true;
		if (s_PrevView == 2) {
			s_ControlsNeedsInit = true;
			qvguiSettingsCaptureCancel();
		}
	}
	s_PrevView = s_MenuView;
	// The same check for the tabs inside Settings; leaving the input tab ends a capture just as
	// leaving the view does.
	if (s_PrevSubTab >= 0 && s_PrevSubTab != s_SettingsSubTab) {
		qvguiPlaySound(SOUND_TAB);
		s_NeedsFocus = true;
		if (s_PrevSubTab == QVGUI_SETTINGS_TAB_INPUT) {
			s_ControlsNeedsInit = true;
			qvguiSettingsCaptureCancel();
		}
	}
	s_PrevSubTab = s_SettingsSubTab;

	qvguiNavTickWrap();
	// Called even if Begin returned false, as ImGui requires.
	ImGui::End();
	s_MainMenuIsRendering = false;
	return 1;
}

// [SECTION] dead player-2 dialog

s32 renderCiDeadPlayer2(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	if (!s_isCurrentDialog(dialog, menu)) {
		return 1;
	}
	const f32 scale = qvguiScaleFactor();
	qvguiPopupDarkenBehind(0.55f);
	const f32 w = 520.0f * scale, h = 220.0f * scale;
	f32 x = 0, y = 0;
	qvguiCenterPos(w, h, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	const ImGuiWindowFlags flags = QVGUI_MENU_WINDOW_FLAGS;
	if (ImGui::Begin("##ci_dead_p2", nullptr, flags)) {
		menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
	}
	const s32 frame = ImGui::GetFrameCount();
	// Both tests are needed: the frame gap detects a dialog that was hidden without its buttons,
	// and the flag, cleared on closing, detects one reopened on the very next frame.
	const bool appearing = !s_DeadP2Shown || s_DeadP2LastFrame != frame - 1;
	s_DeadP2Shown = true;
	s_DeadP2LastFrame = frame;
	if (appearing) {
		qvguiPlaySound(SOUND_OPEN);
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: CI Player-2 dialog (deprecated; no split-screen)");
	}
	const f32 strip = drawQvWindowFrame(x, y, w, h, "Not Available");
	f32 l, r, t, b;
	qvguiMenuMargins(scale, strip, &l, &r, &t, &b);
	ImGui::SetCursorPos(ImVec2(l, t));
	// The wrap position is local to the window, so the text ends at the right margin; TextWrapped
	// keeps a position that is already set.
	ImGui::PushTextWrapPos(w - r);
	ImGui::TextWrapped("Split-screen is not supported in this PC port.  Player-2 settings are no longer applicable.");
	ImGui::PopTextWrapPos();
	ImGui::Dummy(ImVec2(1, 8.0f * scale));
	ImGui::TextDisabled("This dialog was reached via a legacy menu path.");
	bool ok = false;
	if (qvguiBeginActionBar("##ci_dead_p2_ab")) {
		ok = qvguiActionBarButton("OK", 1, 120.0f * scale) != 0;
	}
	qvguiEndActionBar();
	// On the appearing frame no input is read, so the press that opened the dialog does not
	// dismiss it. Accept also closes it, since OK is the sole choice.
	const bool cancel = !appearing && (qvguiConsumeTitleClose() || qvguiMenuCancelPressed() || qvguiMenuAcceptPressed());
	if (ok || cancel) {
		// The cancel sound belongs to the key and title-bar routes; a click on OK alone does not
		// play it.
		if (cancel) {
			qvguiPlaySound(SOUND_CANCEL);
		}
		s_DeadP2Shown = false;
		menuGraphFirePop(MENU_TYPE_CI_OPTIONS, "close");
	}
	ImGui::End();
	return 1;
}
