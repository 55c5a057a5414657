/*
 * The cheats hub: one screen over the console cheats root dialog, its
 * groups as five tabs of checkboxes (a radio list for the buddies, who
 * exclude each other), the unlock hint of a locked cheat as its tooltip,
 * Turn Off All, and the confirmed Unlock All. The console per-group
 * dialogs only select their tab in the hub and leave at once.
 *
 * Cheats are read and changed only through the console cheat handlers, so
 * the earned rule, the exclusive pairs and the buddy choice stay theirs;
 * a locked cheat is drawn disabled and never shows its name.
 *
 * Index:
 *   [SECTION] tables and state
 *   [SECTION] names and hints
 *   [SECTION] hub
 *   [SECTION] sub-dialog redirect
 *   [SECTION] unlock confirmation
 *   [SECTION] first-use notice
 *   [SECTION] registration
 */
#include "qvgui_cheats_internal.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "game/cheats.h"
#include "game/gamefile.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_mainmenu.h"
#include "inputctx.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_TAB_STEP 0
#define SOUND_OPEN 1
#define SOUND_ACCEPT 3
#define SOUND_REFUSE 4
#define SOUND_CHEAT_ON 8
#define SOUND_CHEAT_OFF 9
#define SOUND_FOCUS_MOVE 10
#define SOUND_CANCEL 13

/* Earned by firing-range medals rather than by a stage. */
#define CHEATFLAG_FIRING_RANGE 0x08
#define CHEAT_TINY 10
#define LAST_SOLO_STAGE 20
#define HINT_CAP 256

// Shared by the hub window and the first-use notice. Title bar and background are off because
// qvguiDrawQvDialog paints the frame and title inside the window.
#define CHEATS_WINDOW_FLAGS                                                                                  \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |                     \
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings)

// [SECTION] tables and state

namespace {

// The id indexes g_Cheats and is also the parameter given to the checkbox handler. The English
// text is the fallback when the language table has no name for that id.
struct CheatRow {
	s32 cheat_id;
	const char *english;
};

// Parameter 0 is the default choice, not a cheat id: k_WeaponRows uses id 0 for Hurricane Fists.
// The row code must therefore test for 0 before it looks up a name or a lock, or it would take
// those of the other cheat.
struct BuddyRow {
	s32 param;
	const char *english;
};

// Array order is the order on screen. The ids need not be sorted, but each has to lie below
// NUM_CHEATS to find its localized name and its hint.
const CheatRow k_FunRows[] = { { 7, "Brontak Mode" }, { 10, "Tiny Mode" }, { 16, "Team Heads Only" },
	{ 17, "Play as Rivid" }, { 6, "Slo-mo Single Player" } };
const CheatRow k_GameplayRows[] = { { 2, "Invincible" }, { 1, "Cloaking Device" },
	{ 20, "Marquis of Queensbury Rules" }, { 13, "Mir Shield" }, { 14, "Super Shield" }, { 12, "Enemy Shields" }, { 18, "Enemy Rockets" },
	{ 21, "Qorvane Vellness" }, { 34, "Dual Wield All Guns" } };
const CheatRow k_SoloWeaponRows[] = { { 27, "Rocket Launcher" }, { 28, "Sniper Rifle" }, { 30, "VudavArirud" },
	{ 31, "Laptop Gun" }, { 32, "Zevidiz" }, { 33, "Psychosis Gun" }, { 8, "Veror's Magnum" }, { 9, "VazAdiro" } };
const CheatRow k_WeaponRows[] = { { 15, "Classic Sight" }, { 19, "Unlimited Ammo - Laptop Sentry Gun" },
	{ 0, "Hurricane Fists" }, { 4, "Unlimited Ammo" }, { 5, "Unlimited Ammo, No Reloads" }, { 29, "X-Ray Scanner" },
	{ 26, "R-Tracker / Weapon Cache Locations" }, { 3, "All Guns in Solo" } };
const BuddyRow k_BuddyRows[] = { { 0, "Velvet Vantis" }, { 22, "Pugilist" }, { 23, "Hotshot" }, { 24, "Hit and Run" },
	{ 25, "Alien" } };

// The rows pointer is null for the buddies, whose entries have another type. That tab has to go
// through s_buddyRows, since s_cheatRows would read through the null pointer.
struct Tab {
	const char *name;
	const CheatRow *rows;
	s32 count;
};

// Indexed by the SC_TAB_ values, so the order here must follow them. A swapped entry would show
// one group under the name of another.
const Tab k_Tabs[SC_TAB_COUNT] = {
	{ "Fun", k_FunRows, (s32)(sizeof(k_FunRows) / sizeof(k_FunRows[0])) },
	{ "Gameplay", k_GameplayRows, (s32)(sizeof(k_GameplayRows) / sizeof(k_GameplayRows[0])) },
	{ "Mir Solo Weapons", k_SoloWeaponRows, (s32)(sizeof(k_SoloWeaponRows) / sizeof(k_SoloWeaponRows[0])) },
	{ "Weapons", k_WeaponRows, (s32)(sizeof(k_WeaponRows) / sizeof(k_WeaponRows[0])) },
	{ "Buddies", nullptr, (s32)(sizeof(k_BuddyRows) / sizeof(k_BuddyRows[0])) },
};

// The position is the action number that s_actionBar returns and that the switch in
// renderCheatsHub acts on, so reorder all three together.
const char *const k_ActionLabels[3] = { "Turn Off All", "Unlock All...", "Back" };

s32 s_CheatsTab = SC_TAB_FUN;
// Written by the sub-dialog redirect and consumed by the hub at its next draw; -1 means that no
// tab was asked for.
s32 s_PendingTab = -1;
// Asks the next s_tabBar call to select s_CheatsTab in the ImGui bar, which keeps a selection of
// its own.
bool s_ForceSelectTab = false;
/* The frame of the last forced selection: the tab bar shows it one frame late, so its old tab is no hand choice. */
s32 s_ForcedFrame = -100;
// The highlighted button, 0 to 2, starting on Back. The highlight stays when the focus goes to the
// rows, so s_ActionBarFocused records separately whether the bar holds the focus.
s32 s_CheatsActionFocus = 2;
bool s_ActionBarFocused = false;
bool s_ActionFocusRequest = false;
// The dialog whose popup has been opened, compared by address. It must be cleared on closing, or a
// later dialog at the same address would look already open and its popup would never be opened.
const menudialog *s_CheatsUnlockOpenedForDialog = nullptr;
s32 s_CheatsUnlockOpenFrame = -1;
const menudialog *s_CheatsWarnOpenedForDialog = nullptr;
bool s_Registered = false;
/* A row acted on by the keyboard's own activation and by the menu accept of
 * the same press, a frame apart, changes once. */
s32 s_LastRowActId = -1;
s32 s_LastRowActFrame = -100;

bool s_rowActOnce(s32 rowId)
{
	// With row 7 acted on in frame 100, a second report in frame 101 differs by 1 and is refused,
	// while one in frame 102 passes. A refusal leaves the stored frame alone, so repeated reports
	// cannot stretch the block.
	const s32 frame = ImGui::GetFrameCount();
	if (rowId == s_LastRowActId && frame - s_LastRowActFrame <= 1) {
		return false;
	}
	s_LastRowActId = rowId;
	s_LastRowActFrame = frame;
	return true;
}

/* Reads (operation 8) or sets (operation 6) a cheat through a console handler, as its menu item would. */
s32 s_handle(MenuItemHandler handler, s32 op, s32 cheatId)
{
	// A stand-alone item stands in for the console menu entry, with the cheat id in its parameter.
	// The cast keeps 8 bits, so ids have to stay within 0 to 255; the largest in the tables is 34.
	menuitem item;
	item.type = MENUITEMTYPE_CHECKBOX;
	item.param = (u8)cheatId;
	union handlerdata data;
	memset(&data, 0, sizeof(data));
	return (s32)handler(op, &item, &data);
}

// Asks the console handler afresh on each call, so the hub keeps no copy that could go stale when
// one cheat switches another off.
bool s_enabled(s32 cheatId)
{
	return s_handle(cheatCheckboxMenuHandler, MENUOP_GET, cheatId) != 0;
}

bool s_buddyChosen(s32 param)
{
	return s_handle(cheatMenuHandleBuddyCheckbox, MENUOP_GET, param) != 0;
}

// Both parts are needed: the index decides which rows are drawn, the flag moves the visible tab.
// With the index alone, the bar's old tab would soon be taken for a click and undo the change.
void s_forceTab(s32 tab)
{
	s_CheatsTab = tab;
	s_ForceSelectTab = true;
}

} // namespace

// Copies the state out and changes nothing. The dialog pointers are reduced to open or closed
// flags, and a null target is ignored.
extern "C" void qvguiCheatsGetState(QvguiCheatsState *out)
{
	if (!out) {
		return;
	}
	out->tab = s_CheatsTab;
	out->pendingTab = s_PendingTab;
	out->actionFocus = s_CheatsActionFocus;
	out->unlockOpenFrame = s_CheatsUnlockOpenFrame;
	out->unlockOpen = s_CheatsUnlockOpenedForDialog != nullptr;
	out->warnOpen = s_CheatsWarnOpenedForDialog != nullptr;
}

extern "C" void qvguiCheatsResetForTests(void)
{
	// These values repeat the initializers above and must be kept equal to them. Clearing
	// s_Registered lets the next qvguiMenuCheatsRegister call register the dialogs again.
	s_CheatsTab = SC_TAB_FUN;
	s_PendingTab = -1;
	s_ForceSelectTab = false;
	s_ForcedFrame = -100;
	s_CheatsActionFocus = 2;
	s_ActionBarFocused = false;
	s_ActionFocusRequest = false;
	s_CheatsUnlockOpenedForDialog = nullptr;
	s_CheatsUnlockOpenFrame = -1;
	s_CheatsWarnOpenedForDialog = nullptr;
	s_Registered = false;
	s_LastRowActId = -1;
	s_LastRowActFrame = -100;
}

// [SECTION] names and hints

extern "C" const char *sc_localizedCheatName(s32 cheatId, const char *fallback)
{
	// This id gets its fixed name before the language table is asked, so neither the table nor the
	// caller's fallback can change it.
	if (cheatId == CHEAT_TINY) {
		return "Tiny Mode";
	}
	// The range check comes before g_Cheats is indexed. A null or empty text falls through to the
	// caller's fallback, and a null fallback becomes an empty string, so the result is never null.
	if (cheatId >= 0 && cheatId < NUM_CHEATS) {
		const char *t = langSafe(g_Cheats[cheatId].nametextid);
		if (t && *t) {
			return t;
		}
	}
	return fallback ? fallback : "";
}

namespace {

/* The console texts end their lines with '\n'; a row shows the first line, taken as it is. */
void s_firstLine(const char *text, char *out, size_t cap)
{
	size_t n = 0;
	// The test on n + 1 keeps one byte for the terminator: a buffer of 128 takes at most 127
	// characters. The capacity must be at least 1, because the terminator is written even for null
	// text.
	while (text && text[n] && text[n] != '\n' && n + 1 < cap) {
		n++;
	}
	// With null text n stays 0, and skipping the copy keeps the null pointer away from memcpy.
	if (n) {
		memcpy(out, text, n);
	}
	out[n] = '\0';
}

// Joins the two name parts with nothing between them, so a space has to come from the texts. An
// index outside 0 to LAST_SOLO_STAGE gives an empty name instead of reading past the stages.
void s_stageName(s32 stageIndex, char *out, size_t cap)
{
	out[0] = '\0';
	if (stageIndex < 0 || stageIndex > LAST_SOLO_STAGE) {
		return;
	}
	const solostage &st = g_SoloStages[stageIndex];
	const char *a = langSafe(st.name1);
	const char *b = langSafe(st.name2);
	snprintf(out, cap, "%s%s", a ? a : "", b ? b : "");
}

// Values other than 1 and 2 read as Agent, so the hint has a difficulty word whatever the table
// holds.
const char *s_difficultyName(s32 difficulty)
{
	return difficulty == 1 ? "Special Agent" : difficulty == 2 ? "Velnar Agent" : "Agent";
}

} // namespace

// Tries the kinds of unlock in turn: firing range, completion, then target time. The output is cut
// to the smaller of the caller's capacity and HINT_CAP, and it is an empty string for an id out of
// range.
extern "C" void sc_buildUnlockTooltip(s32 cheatId, char *out, u32 cap)
{
	if (!out || cap == 0) {
		return;
	}
	const u32 size = cap < HINT_CAP ? cap : HINT_CAP;
	out[0] = '\0';
	if (cheatId < 0 || cheatId >= NUM_CHEATS) {
		return;
	}
	const struct cheat &c = g_Cheats[cheatId];
	// Has to be tested first: these cheats are not tied to a stage, so the stage name and the time
	// below would make a misleading hint.
	if (c.flags & CHEATFLAG_FIRING_RANGE) {
		snprintf(out, size, "Locked.\nWin gold medals on the firing range to unlock.");
		return;
	}
	char stage[HINT_CAP];
	s_stageName(c.stage_index, stage, sizeof(stage));
	if (c.flags & CHEATFLAG_COMPLETION) {
		snprintf(out, size, "Locked.\nComplete %s on Agent to unlock.", stage);
		return;
	}
	// The time is held in seconds. For example, 125 gives 125 / 60 = 2 and 125 % 60 = 5, printed
	// as 2:05.
	snprintf(out, size, "Locked.\nComplete %s on %s in under %d:%02d to unlock.", stage, s_difficultyName(c.difficulty),
		c.time / 60, c.time % 60);
}

// Definitions are told apart by address, not by content. Null or any other dialog gives -1, which
// the redirect takes as no tab to select.
extern "C" s32 sc_tabForDialog(const struct menudialogdef *def)
{
	if (def == &g_CheatsFunMenuDialog) {
		return SC_TAB_FUN;
	}
	if (def == &g_CheatsGameplayMenuDialog) {
		return SC_TAB_GAMEPLAY;
	}
	if (def == &g_CheatsSoloWeaponsMenuDialog) {
		return SC_TAB_SOLO_WEAPONS;
	}
	if (def == &g_CheatsWeaponsMenuDialog) {
		return SC_TAB_WEAPONS;
	}
	if (def == &g_CheatsBuddiesMenuDialog) {
		return SC_TAB_BUDDIES;
	}
	return -1;
}

// [SECTION] hub

namespace {

// The masked label is the same for each locked row, so the caller must have pushed an ID of its
// own first, or ImGui would see several items with one ID.
void s_lockedRow(bool radio, s32 cheatId)
{
	ImGui::BeginDisabled();
	if (radio) {
		ImGui::RadioButton("----------", false);
	} else {
		bool off = false;
		ImGui::Checkbox("----------", &off);
	}
	ImGui::EndDisabled();
	// Refers to the item just drawn, so nothing may be drawn in between. Without the flag ImGui
	// reports a disabled item as not hovered and the hint would never appear.
	if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
		char hint[HINT_CAP];
		sc_buildUnlockTooltip(cheatId, hint, sizeof(hint));
		if (ImGui::BeginTooltip()) {
			ImGui::TextUnformatted(hint);
			ImGui::EndTooltip();
		}
	}
}

void s_cheatRows(const Tab &tab, bool accept)
{
	for (s32 i = 0; i < tab.count; i++) {
		const CheatRow &row = tab.rows[i];
		ImGui::PushID(256 + i);
		if (!cheatIsUnlocked(row.cheat_id)) {
			s_lockedRow(false, row.cheat_id);
		} else {
			char name[128];
			s_firstLine(sc_localizedCheatName(row.cheat_id, row.english), name, sizeof(name));
			// A throwaway copy for the widget to flip. The real change goes through the handler
			// below, and the next frame reads the state back.
			bool v = s_enabled(row.cheat_id);
			const bool clicked = ImGui::Checkbox(name, &v);
			// The order matters: s_rowActOnce records the row when it agrees, so it may run only
			// after a click or an accept was seen. Called first, it would mark untouched rows as
			// just acted on.
			if ((clicked || (accept && ImGui::IsItemFocused())) && s_rowActOnce(row.cheat_id)) {
				s_handle(cheatCheckboxMenuHandler, MENUOP_SET, row.cheat_id);
				// Read again after the change instead of trusting the flipped copy, so the sound
				// matches what the handler really did.
				qvguiPlaySound(s_enabled(row.cheat_id) ? SOUND_CHEAT_ON : SOUND_CHEAT_OFF);
			}
		}
		ImGui::PopID();
	}
}

void s_buddyRows(bool accept)
{
	for (s32 i = 0; i < k_Tabs[SC_TAB_BUDDIES].count; i++) {
		const BuddyRow &row = k_BuddyRows[i];
		ImGui::PushID(256 + i);
		// The default choice skips the lock test, so there is always a row that can be picked,
		// even when the other buddies are locked.
		if (row.param != 0 && !cheatIsUnlocked(row.param)) {
			s_lockedRow(true, row.param);
		} else {
			char name[128];
			s_firstLine(row.param == 0 ? row.english : sc_localizedCheatName(row.param, row.english), name, sizeof(name));
			const bool selected = s_buddyChosen(row.param);
			const bool pressed = ImGui::RadioButton(name, selected);
			// Pressing the current choice does nothing. Once the handler reports the new buddy as
			// chosen, a second report of the same press stops here too, so this list needs no
			// s_rowActOnce.
			if (!selected && (pressed || (accept && ImGui::IsItemFocused()))) {
				s_handle(cheatMenuHandleBuddyCheckbox, MENUOP_SET, row.param);
				qvguiPlaySound(SOUND_ACCEPT);
			}
		}
		ImGui::PopID();
	}
}

void s_tabBar(bool keys)
{
	const s32 frame = ImGui::GetFrameCount();
	if (keys && qvguiMenuTabPrevPressed()) {
		// Adding the count first keeps the remainder from going negative: with five tabs, a step
		// back from 0 gives (0 + 5 - 1) % 5 = 4, the last tab.
		s_forceTab((s_CheatsTab + SC_TAB_COUNT - 1) % SC_TAB_COUNT);
		qvguiPlaySound(SOUND_TAB_STEP);
	} else if (keys && qvguiMenuTabNextPressed()) {
		s_forceTab((s_CheatsTab + 1) % SC_TAB_COUNT);
		qvguiPlaySound(SOUND_TAB_STEP);
	}
	// Taken after the key handling, so a tab step made in this frame is passed to ImGui in the
	// same frame.
	const bool force = s_ForceSelectTab;
	if (force) {
		s_ForcedFrame = frame;
	}
	if (ImGui::BeginTabBar("##cheats_tabs")) {
		s32 shown = -1;
		for (s32 i = 0; i < SC_TAB_COUNT; i++) {
			const ImGuiTabItemFlags f = force && i == s_CheatsTab ? ImGuiTabItemFlags_SetSelected : 0;
			if (ImGui::BeginTabItem(k_Tabs[i].name, nullptr, f)) {
				shown = i;
				ImGui::EndTabItem();
			}
		}
		ImGui::EndTabBar();
		// A mismatch counts as a choice by hand only when no forced selection is settling. If a
		// tab is forced in frame 50, differences in frames 50 and 51 are ignored and one in frame
		// 52 is followed.
		if (shown >= 0 && shown != s_CheatsTab && frame - s_ForcedFrame > 1) {
			s_CheatsTab = shown;
			qvguiPlaySound(SOUND_FOCUS_MOVE);
		}
	}
	s_ForceSelectTab = false;
}

/* 0 Turn Off All, 1 Unlock All..., 2 Back; -1 when none fired. */
s32 s_actionBar(bool keys, bool accept)
{
	s32 fired = -1;
	// The end call is made on this path too, since qvguiBeginActionBar needs its partner whatever
	// it returns.
	if (!qvguiBeginActionBar("##cheats_ab")) {
		qvguiEndActionBar();
		return -1;
	}
	// Uses the focus recorded by the previous draw. Left and right therefore leave the highlight
	// alone while a row above holds the focus.
	if (keys && s_ActionBarFocused) {
		if (qvguiMenuLeftPressed()) {
			// Adding 2 modulo 3 is one step left with wrap: from 0 it goes to 2, and from 2 to 1.
			s_CheatsActionFocus = (s_CheatsActionFocus + 2) % 3;
			s_ActionFocusRequest = true;
			qvguiPlaySound(SOUND_FOCUS_MOVE);
		} else if (qvguiMenuRightPressed()) {
			s_CheatsActionFocus = (s_CheatsActionFocus + 1) % 3;
			s_ActionFocusRequest = true;
			qvguiPlaySound(SOUND_FOCUS_MOVE);
		}
	}
	// The request is copied and cleared so that it moves the focus once. Left set, it would pull
	// the focus back to the bar in each frame and the rows could not be reached.
	const bool request = s_ActionFocusRequest;
	s_ActionFocusRequest = false;
	const f32 w = ImGui::GetContentRegionAvail().x / 3.0f;
	const f32 y = ImGui::GetCursorPosY();
	bool anyFocused = false;
	s32 newFocus = -1;
	for (s32 i = 0; i < 3; i++) {
		if (i > 0) {
			ImGui::SameLine(0.0f, 0.0f);
			ImGui::SetCursorPosY(y);
		}
		const bool highlighted = i == s_CheatsActionFocus;
		// ImGui gives the focus to the next item submitted, so this has to stand directly before
		// the button.
		if (request && highlighted) {
			ImGui::SetKeyboardFocusHere();
		}
		// Accept fires the highlighted button only while the bar holds the focus; a click always does.
		const bool hadFocus = s_ActionBarFocused && highlighted;
		const bool clicked = ImGui::Button(k_ActionLabels[i], ImVec2(w, ImMax(qvguiActionBarHeight() - 4.0f, 24.0f)));
		const bool focused = ImGui::IsItemFocused();
		if (highlighted) {
			const ImVec2 mn = ImGui::GetItemRectMin();
			const ImVec2 sz = ImGui::GetItemRectSize();
			qvguiDrawItemHighlight(mn.x, mn.y, sz.x, sz.y);
		}
		anyFocused |= focused;
		// While a request is under way, the button that still holds the old focus is ignored.
		// Otherwise it would take the highlight back before the new focus arrives.
		if ((ImGui::IsItemHovered() || (focused && !request)) && i != s_CheatsActionFocus) {
			newFocus = i;
		}
		if (fired < 0 && (clicked || (accept && hadFocus && focused))) {
			fired = i;
			if (!clicked) {
				qvguiPlaySound(SOUND_ACCEPT);
			}
		}
	}
	// Applied after the loop so that all three buttons are judged against the same highlight
	// within one frame.
	if (newFocus >= 0) {
		s_CheatsActionFocus = newFocus;
	}
	s_ActionBarFocused = anyFocused;
	qvguiEndActionBar();
	return fired;
}

} // namespace

extern "C" s32 renderCheatsHub(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)winW;
	(void)winH;
	struct menudialogdef *def = dialog ? dialog->definition : nullptr;
	if (s_PendingTab >= 0 && s_PendingTab < SC_TAB_COUNT) {
		s_forceTab(s_PendingTab);
	}
	// Cleared whether or not it was valid, so a redirect selects its tab once and later tab
	// changes by the user hold.
	s_PendingTab = -1;

	qvguiPopupDarkenBehind(0.55f);
	const f32 s = qvguiScaleFactor();
	const f32 w = 0.7f * qvguiMenuWidth();
	const f32 h = 0.64f * ImGui::GetIO().DisplaySize.y;
	f32 x = 0.0f, y = 0.0f;
	qvguiCenterPos(w, h, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	// ImGui wants End even when Begin returns false. The dialog acquired for the menu input
	// context on visible frames is released here, since nothing is drawn to take input.
	if (!ImGui::Begin("##cheats_hub", nullptr, CHEATS_WINDOW_FLAGS)) {
		ImGui::End();
		if (def) {
			menupoolReleaseDialog(def);
		}
		return 1;
	}
	if (def) {
		menupoolAcquireDialog(def, &g_CtxImGuiMenu);
	}
	const bool appearing = ImGui::IsWindowAppearing();
	if (appearing) {
		ImGui::SetWindowFocus();
		// The tab bar starts on its first tab; the remembered one is selected again, and Back takes the focus.
		s_ForceSelectTab = true;
		s_ActionFocusRequest = true;
		s_ActionBarFocused = false;
		qvguiPlaySound(SOUND_OPEN);
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Cheats hub OPEN (tab=%d)", s_CheatsTab);
	}
	const ImVec2 wp = ImGui::GetWindowPos();
	const ImVec2 ws = ImGui::GetWindowSize();
	qvguiDrawQvDialog(wp.x, wp.y, ws.x, ws.y, "Cheats", 1);
	qvguiSetCursorBelowTitle(39.0f * s);

	// Under the unlock confirmation the hub stays in view but the keys are the confirmation's.
	const bool top = !menu || menu->curdialog == dialog;
	// The appearing frame is left out, so a press still reported while the hub opens cannot close
	// it at once. The accept test below has the same guard.
	if (top && !appearing && qvguiMenuCancelPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_CHEATS, "back");
		ImGui::End();
		return 1;
	}
	const bool accept = top && !appearing && qvguiMenuAcceptPressed();

	// The floor of 1 matters: ImGui reads a child height of 0 as all remaining space and a
	// negative one as a distance from the bottom, so a tiny window would give the rows the room of
	// the action bar.
	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	if (ImGui::BeginChild("##cheats_body", ImVec2(0.0f, bodyH), ImGuiChildFlags_None,
			ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NavFlattened)) {
		// Runs before the rows, so a tab change made here already decides which rows are drawn in
		// this frame.
		s_tabBar(top);
		ImGui::Dummy(ImVec2(1.0f, 6.0f * s));
		if (s_CheatsTab == SC_TAB_BUDDIES) {
			s_buddyRows(accept);
		} else {
			s_cheatRows(k_Tabs[s_CheatsTab], accept);
		}
	}
	// Needed whatever BeginChild returned, unlike EndTabBar or EndPopup, which are called only
	// after a successful begin.
	ImGui::EndChild();

	switch (s_actionBar(top, accept)) {
	case 0:
		s_handle(cheatMenuHandleTurnOffAllCheats, MENUOP_SET, 0);
		qvguiPlaySound(SOUND_ACCEPT);
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Cheats -- Turn Off All cheats");
		break;
	// Nothing is unlocked here. The pushed dialog asks first, and renderCheatsConfirmUnlock does
	// the work after a Yes.
	case 1: menuGraphFirePushDialog(MENU_TYPE_CHEATS, "unlock_all", &g_CheatsConfirmUnlockMenuDialog); break;
	case 2: menuGraphFirePop(MENU_TYPE_CHEATS, "close"); break;
	default: break;
	}
	qvguiNavTickWrap();
	ImGui::End();
	return 1;
}

// [SECTION] sub-dialog redirect

extern "C" s32 renderCheatsSubRedirect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	// Records the tab and then pops this dialog, and the hub picks the tab up at its next draw. An
	// unknown definition still pops but leaves an earlier pending tab as it was.
	const s32 tab = sc_tabForDialog(dialog ? dialog->definition : nullptr);
	if (tab >= 0) {
		s_PendingTab = tab;
	}
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Cheats sub-dialog redirect (dialog=%p tab=%d)",
		(void *)(dialog ? dialog->definition : nullptr), tab);
	menuGraphFirePop(MENU_TYPE_CHEATS, "redirect");
	return 1;
}

// [SECTION] unlock confirmation

extern "C" s32 renderCheatsConfirmUnlock(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	static const char *const kPopup = "##cheats_unlock_confirm_modal";
	const s32 frame = ImGui::GetFrameCount();
	qvguiPopupDarkenBehind(0.65f);
	// The palette is shared, so it is saved here and restored after the popup. A return added in
	// between would leave the warning colours on the other menus.
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(2);
	// Runs once per dialog, on its first frame. A null dialog equals the cleared pointer, so no
	// popup opens and the check below ends it as a No.
	if (dialog != s_CheatsUnlockOpenedForDialog) {
		ImGui::OpenPopup(kPopup);
		s_CheatsUnlockOpenedForDialog = dialog;
		s_CheatsUnlockOpenFrame = frame;
		qvguiPlaySound(SOUND_REFUSE);
	}
	s32 result = 0; /* 1 Yes, 2 No */
	if (!ImGui::IsPopupOpen(kPopup)) {
		// Closed from outside: left as a No.
		result = 2;
	}
	if (result == 0 && dialog && dialog->definition) {
		menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
	}
	const f32 s = qvguiScaleFactor();
	const f32 mw = 620.0f * s;
	const f32 mh = 300.0f * s;
	f32 x = 0.0f, y = 0.0f;
	qvguiCenterPos(mw, mh, &x, &y);
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(mw, mh));
	// The keys never press the buttons themselves: accept means Yes even while No holds the focus.
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground |
		ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNavInputs;
	if (result == 0 && ImGui::BeginPopupModal(kPopup, nullptr, flags)) {
		// Counts frames since opening; an unset start gives 6, which is past both waits below.
		const s32 framesOpen = s_CheatsUnlockOpenFrame < 0 ? 6 : frame - s_CheatsUnlockOpenFrame;
		const ImVec2 ws = ImGui::GetWindowSize();
		qvguiDrawWarningChrome("Warning", s);
		const f32 pad = ImGui::GetStyle().WindowPadding.x;
		ImGui::PushTextWrapPos(ws.x - pad);
		ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.85f, 1.0f));
		ImGui::TextUnformatted("Are you sure?");
		ImGui::PopStyleColor();
		ImGui::Spacing();
		ImGui::TextUnformatted("This will overwrite any progress saved to the current profile.");
		ImGui::Spacing();
		ImGui::TextUnformatted("Unlocks all cheats, weapons, missions, challenges and combat simulator items.");
		ImGui::PopTextWrapPos();
		ImGui::Spacing();
		ImGui::Spacing();

		bool noClicked = false;
		bool yesClicked = false;
		qvguiDrawWarningButtons("No##cheats_unlock_cancel", "Yes##cheats_unlock_confirm", s, framesOpen < 5, &noClicked,
			&yesClicked);
		// Puts the key hints near the bottom edge, or just under the buttons when the content
		// reaches lower, so that they never overlap.
		const f32 hintY = ImMax(ws.y - 22.0f * s, ImGui::GetCursorPosY() + 4.0f * s);
		ImGui::SetCursorPos(ImVec2(pad, hintY));
		ImGui::TextDisabled("[Enter/Space/(A)] Confirm");
		const char *hint = "[Esc/(B)] Cancel";
		ImGui::SameLine(ws.x - pad - ImGui::CalcTextSize(hint).x);
		ImGui::TextDisabled("%s", hint);
		// The press that opened the dialog must not answer it. Opened in frame 200, the counts 0,
		// 1 and 2 are ignored and frame 203 is the first that can decide.
		if (framesOpen > 2) {
			// The menu actions decide before the buttons: accept on the focused No still means Yes.
			if (qvguiMenuAcceptPressed()) {
				result = 1;
			} else if (qvguiMenuCancelPressed()) {
				result = 2;
			} else if (yesClicked) {
				result = 1;
			} else if (noClicked) {
				result = 2;
			}
		}
		if (result) {
			ImGui::CloseCurrentPopup();
		}
		ImGui::EndPopup();
	}
	qvguiStylePaletteRestore(savedPalette);
	// Acted on after the popup has ended and the palette is back. Both answers clear the opened
	// state before the pop, so the next opening starts afresh.
	if (result == 1) {
		gamefileUnlockEverything();
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Cheats -- Unlock Everything applied");
		qvguiPlaySound(SOUND_ACCEPT);
		s_CheatsUnlockOpenedForDialog = nullptr;
		s_CheatsUnlockOpenFrame = -1;
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "confirm");
	} else if (result == 2) {
		qvguiPlaySound(SOUND_CANCEL);
		s_CheatsUnlockOpenedForDialog = nullptr;
		s_CheatsUnlockOpenFrame = -1;
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "cancel");
	}
	return 1;
}

// [SECTION] first-use notice

extern "C" s32 renderCheatsWarning(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	static const char *const kPopup = "##cheats_warning_modal";
	qvguiPopupDarkenBehind(0.55f);
	// Opens the popup on the first frame of this dialog only. If it is later found closed from
	// outside, the notice pops its dialog instead of opening again.
	if (dialog != s_CheatsWarnOpenedForDialog) {
		ImGui::OpenPopup(kPopup);
		s_CheatsWarnOpenedForDialog = dialog;
		qvguiPlaySound(SOUND_OPEN);
	}
	bool close = false;
	if (!ImGui::IsPopupOpen(kPopup)) {
		close = true;
	} else {
		const f32 s = qvguiScaleFactor();
		const f32 mw = 640.0f * s;
		const f32 mh = 260.0f * s;
		f32 x = 0.0f, y = 0.0f;
		qvguiCenterPos(mw, mh, &x, &y);
		ImGui::SetNextWindowPos(ImVec2(x, y));
		ImGui::SetNextWindowSize(ImVec2(mw, mh));
		if (ImGui::BeginPopupModal(kPopup, nullptr, CHEATS_WINDOW_FLAGS)) {
			const ImVec2 wp = ImGui::GetWindowPos();
			const ImVec2 ws = ImGui::GetWindowSize();
			qvguiDrawQvDialog(wp.x, wp.y, ws.x, ws.y, "Cheats", 1);
			qvguiSetCursorBelowTitle(39.0f * s);
			ImGui::PushTextWrapPos(ws.x - ImGui::GetStyle().WindowPadding.x);
			ImGui::TextUnformatted("If you activate any cheats, you will be unable to progress further in the game while "
								   "those cheats are active.");
			ImGui::PopTextWrapPos();
			const f32 rest = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
			// Fills the space left under the text, which pushes the button down to the bottom of
			// the window.
			if (rest > 0.0f) {
				ImGui::Dummy(ImVec2(1.0f, rest));
			}
			if (qvguiBeginActionBar("##cheats_warn_ab")) {
				if (ImGui::IsWindowAppearing()) {
					ImGui::SetKeyboardFocusHere();
				}
				if (ImGui::Button("OK", ImVec2(ImGui::GetContentRegionAvail().x, 0.0f))) {
					close = true;
				}
			}
			qvguiEndActionBar();
			// Skipped when the button has already closed the notice, so one press reported both
			// ways does not also play the cancel sound.
			if (!close && (qvguiMenuAcceptPressed() || qvguiMenuCancelPressed())) {
				qvguiPlaySound(SOUND_CANCEL);
				close = true;
			}
			if (close) {
				ImGui::CloseCurrentPopup();
			}
			ImGui::EndPopup();
		}
	}
	// Common exit for the button, the keys and a popup closed from outside. It lies outside the
	// popup block, so the dialog is popped even when no popup was drawn.
	if (close) {
		s_CheatsWarnOpenedForDialog = nullptr;
		menuGraphFirePop(MENU_TYPE_CHEATS, "warning_close");
	}
	return 1;
}

// [SECTION] registration

extern "C" void qvguiMenuCheatsRegister(void)
{
	// Makes repeated calls harmless: the handlers are registered once until the test reset clears
	// the flag.
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegister(&g_CheatsMenuDialog, renderCheatsHub, "Cheats Hub");
	// The five group dialogs share one renderer, which works out the tab from the definition it is
	// drawn for. A new group needs a line here and a case in sc_tabForDialog.
	qvguiHotswapRegister(&g_CheatsFunMenuDialog, renderCheatsSubRedirect, "Cheats Fun -> hub.TAB_FUN");
	qvguiHotswapRegister(&g_CheatsGameplayMenuDialog, renderCheatsSubRedirect, "Cheats Gameplay -> hub.TAB_GAMEPLAY");
	qvguiHotswapRegister(&g_CheatsSoloWeaponsMenuDialog, renderCheatsSubRedirect,
		"Cheats Solo Weapons -> hub.TAB_SOLO_WEAPONS");
	qvguiHotswapRegister(&g_CheatsWeaponsMenuDialog, renderCheatsSubRedirect, "Cheats Weapons -> hub.TAB_WEAPONS");
	qvguiHotswapRegister(&g_CheatsBuddiesMenuDialog, renderCheatsSubRedirect, "Cheats Buddies -> hub.TAB_BUDDIES");
	qvguiHotswapRegister(&g_CheatsWarningMenuDialog, renderCheatsWarning, "Cheats Warning (first-use notice)");
	qvguiHotswapRegister(&g_CheatsConfirmUnlockMenuDialog, renderCheatsConfirmUnlock, "Cheats Confirm Unlock Everything");
	sysLogPrintf(LOG_NOTE, "qvgui_menu_cheats: Registered (hub + 6 sub-redirects + 2 modals)");
}
