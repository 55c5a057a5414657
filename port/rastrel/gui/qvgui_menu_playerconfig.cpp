/*
 * Player configuration: the screens of one player's multiplayer setup,
 * drawn over the console dialogs "MP Load Player", "MP Load Settings",
 * "MP Load Preset", "MP Player Stats" and "MP Character". The player is the
 * menu's current player (g_MpPlayerNum).
 *
 * The load screens ask the console handlers for their saved files, presets
 * and setups through the shared adaptors and draw them as grouped lists;
 * the handlers do the loading. Hovering a row moves the highlight to it and
 * tells the handler once per change of row (the settings handler previews
 * the row in its marquee).
 *
 * The statistics are the console's texts, trailing newlines removed. The
 * medal counts come from the bridge.
 *
 * The character screen lists the catalog's unlocked bodies and heads, at
 * most 128 each, sorted by display name without case (ties by id, so the
 * order never depends on the catalog's); the lists are rebuilt only when
 * the catalog's unlocked counts change. A choice is stored in the player's
 * configuration at once, by catalog id; choosing a body also takes its
 * default head when the catalog names one. A body whose catalog record is
 * complete carries its own head, so the head arrows are disabled for it.
 * The network hears of the change once, when the screen is left.
 *
 * Handler and catalog texts are copied bounded and never used as a format
 * string.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] helpers
 *   [SECTION] grouped list
 *   [SECTION] screen skeleton
 *   [SECTION] load screens
 *   [SECTION] statistics
 *   [SECTION] character lists
 *   [SECTION] character screen
 *   [SECTION] registration
 */
#include "qvgui_menu_playerconfig.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "assetcatalog.h"
#include "framesvc.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menugraph.h"
#include "menupool.h"
#include "net.h"
#include "qvgui.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_widgets.h"
#include "system.h"

/* The console's statistics texts (mpsetupmenu.cpp); the stat values are one
 * text function keyed by the item's text id. */
extern "C" {
char *mpMenuTextStatValue(struct menuitem *item);
char *mpMenuTextPlayerTitle(struct menuitem *item);
char *mpMenuTextUsernamePassword(struct menuitem *item);
MenuItemHandlerResult menuhandlerMpUsernamePassword(s32 operation, struct menuitem *item, union handlerdata *data);
/* Weak: GUI programs without the network library never have a session. */
__attribute__((weak)) void netClientSettingsChanged(void);
}

#define SOUND_CONFIRM 3

#define PC_LIST_MAX 128
#define PC_TEXT_MAX 128
#define PC_ROW_H 22.0f
#define PC_PREVIEW_ROT_Y -0.45f

// [SECTION] state

struct GroupedListResult {
	bool clicked;
	s32 clickedGlobalIdx;
};

struct PcBodyEntry {
	char id[64];
	char display[64];
	s32 mp_index;
};

struct PcHeadEntry {
	char id[64];
	char display[64];
};

struct StatRow {
	const char *label;
	MenuItemTextProvider textFn;
	/* The console item's text id: the key the value text function reads. */
	s32 textId;
};

struct MedalRow {
	const char *label;
	s32 index;
	u32 colorRGB;
};

static const StatRow s_CombatRows[] = {
	{ "Kills", mpMenuTextStatValue, 20626 },
	{ "Deaths", mpMenuTextStatValue, 20627 },
	{ "Accuracy", mpMenuTextStatValue, 20628 },
	{ "Head Shots", mpMenuTextStatValue, 20629 },
};

static const StatRow s_ResourceRows[] = {
	{ "Ammo Used", mpMenuTextStatValue, 20630 },
	{ "Damage Dealt", mpMenuTextStatValue, 20631 },
	{ "Pain Received", mpMenuTextStatValue, 20632 },
};

static const StatRow s_CareerRows[] = {
	{ "Games Played", mpMenuTextStatValue, 20633 },
	{ "Games Won", mpMenuTextStatValue, 20634 },
	{ "Games Lost", mpMenuTextStatValue, 20635 },
	{ "Time", mpMenuTextStatValue, 20636 },
	{ "Distance", mpMenuTextStatValue, 20637 },
};

static const MedalRow s_MedalRows[] = {
	{ "Accuracy", 2, 0x00FF00 },
	{ "Head Shot", 1, 0xBFBF00 },
	{ "KillMaster", 0, 0xFF7F7F },
	{ "Survivor", 3, 0x00BFBF },
};

static PcBodyEntry s_PcBodyList[PC_LIST_MAX];
static PcHeadEntry s_PcHeadList[PC_LIST_MAX];
static s32 s_PcBodyListCount;
static s32 s_PcHeadListCount;
static s32 s_PcBodyListCountKnown = -1;
static s32 s_PcHeadListCountKnown = -1;
/* Unlocked entries seen by the last rebuild, listed or not. */
static s32 s_PcBodySeen;
static s32 s_PcHeadSeen;
static bool s_PcBodySurplusLogged;
static bool s_PcHeadSurplusLogged;

static s32 s_PcLoadPlayerFocus = -1;
static s32 s_PcLoadPresetFocus = -1;
static s32 s_PcLoadSettingsFocus = -1;

static bool s_Registered;

// [SECTION] helpers

static s32 s_pcPlayer(void)
{
	return g_MpPlayerNum < 0 ? 0 : g_MpPlayerNum;
}

/* Null or empty gives ""; otherwise at most size - 1 characters without trailing newlines. */
static const char *pc_Strip(const char *text, char *buffer, size_t size)
{
	qvguiAdaptCopyText(text, buffer, size);
	size_t len = strlen(buffer);
	while (len > 0 && (buffer[len - 1] == '\n' || buffer[len - 1] == '\r')) {
		buffer[--len] = '\0';
	}
	return buffer;
}

/* A selectable showing text exactly: a text with "##" in it would lose its
 * tail to ImGui's id syntax, so that one is drawn over a hidden label. */
static bool s_pcSelectable(const char *text, bool selected, f32 h)
{
	if (!strstr(text, "##")) {
		return ImGui::Selectable(text, selected, 0, ImVec2(0.0f, h));
	}
	const bool pressed = ImGui::Selectable("##pc_row", selected, 0, ImVec2(0.0f, h));
	const ImVec2 r = ImGui::GetItemRectMin();
	const f32 th = ImGui::GetTextLineHeight();
	ImGui::GetWindowDrawList()->AddText(ImVec2(r.x, r.y + (ImGui::GetItemRectSize().y - th) * 0.5f),
			ImGui::GetColorU32(ImGuiCol_Text), text);
	return pressed;
}

static void pc_NetNotifyLocalPlayerChanged(void)
{
	if ((g_NetMode == NETMODE_SERVER || g_NetMode == NETMODE_CLIENT) && netClientSettingsChanged) {
		netClientSettingsChanged();
	}
}

static void pc_CloseCurrentDialog(void)
{
	mp_CloseCurrentDialog(MENU_TYPE_MP_PLAYER_CONFIG, "close");
}

static bool pc_BackPressed(void)
{
	return mp_BackPressed();
}

static WindowFrame pc_BeginStandardWindow(const char *imguiId, const char *title, float widthFrac, float heightFrac,
		struct menudialogdef *def)
{
	return mp_BeginStandardWindow(imguiId, title, widthFrac, heightFrac, def);
}

// [SECTION] grouped list

static GroupedListResult pc_RenderGroupedList(const char *childId, MenuItemHandler fn, u8 param, f32 listH,
		s32 *focusedIdxIO)
{
	GroupedListResult res = { false, -1 };
	const f32 s = qvguiScaleFactor();
	const s32 count = list_GetOptionCount(fn, param);
	const s32 groups = std::max(list_GetOptGroupCount(fn, param), 1);
	s32 focused = focusedIdxIO ? *focusedIdxIO : -1;
	char text[PC_TEXT_MAX];

	ImGui::BeginChild(childId, ImVec2(0.0f, listH), true, ImGuiWindowFlags_NoBackground);
	for (s32 g = 0; g < groups && !res.clicked; g++) {
		if (pc_Strip(list_GetOptGroupText(fn, param, g), text, sizeof(text))[0]) {
			ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
			ImGui::TextUnformatted(text);
			ImGui::PopStyleColor();
			ImGui::Dummy(ImVec2(0.0f, 2.0f * s));
		}
		const s32 start = std::max(list_GetGroupStartIndex(fn, param, g), 0);
		const s32 end = std::min(g + 1 < groups ? list_GetGroupStartIndex(fn, param, g + 1) : count, count);
		for (s32 i = start; i < end; i++) {
			const char *raw = list_GetOptionText(fn, param, i);
			pc_Strip(raw ? raw : "???", text, sizeof(text));
			ImGui::PushID(i);
			const bool clicked = s_pcSelectable(text, i == focused, PC_ROW_H * s);
			if (ImGui::IsItemHovered() && i != focused) {
				list_ListItemFocus(fn, param, i);
				focused = i;
			}
			if (i == focused) {
				ImGui::SetItemDefaultFocus();
			}
			ImGui::PopID();
			if (clicked) {
				res.clicked = true;
				res.clickedGlobalIdx = i;
				break;
			}
		}
		ImGui::Dummy(ImVec2(0.0f, 4.0f * s));
	}
	if (count < 1) {
		ImGui::TextDisabled("(no entries)");
	}
	ImGui::EndChild();
	if (focusedIdxIO) {
		*focusedIdxIO = focused;
	}
	return res;
}

// [SECTION] screen skeleton

struct PcScreen {
	const char *imguiId;
	const char *title;
	float widthFrac;
	float heightFrac;
	const char *bodyId;
	const char *actionBarId;
	/* Draws the body of the given height; false ends the frame's drawing. */
	bool (*body)(f32 bodyH, bool appearing);
	/* Runs before the close on back or "Back" (may be null). */
	void (*onLeave)(void);
};

static void s_pcLeave(const PcScreen &screen)
{
	if (screen.onLeave) {
		screen.onLeave();
	}
	pc_CloseCurrentDialog();
}

static s32 s_pcRenderScreen(struct menudialog *dialog, const PcScreen &screen)
{
	struct menudialogdef *def = dialog ? menupoolDialogDef(dialog) : nullptr;
	const WindowFrame f = pc_BeginStandardWindow(screen.imguiId, screen.title, screen.widthFrac, screen.heightFrac, def);
	if (f.mw == 0.0f) {
		ImGui::End();
		return 1;
	}
	const bool appearing = ImGui::IsWindowAppearing();
	if (pc_BackPressed()) {
		s_pcLeave(screen);
		ImGui::End();
		return 1;
	}
	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	ImGui::BeginChild(screen.bodyId, ImVec2(0.0f, bodyH), false,
			ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_NoBackground);
	const bool more = screen.body(bodyH, appearing);
	ImGui::EndChild();
	if (more) {
		bool back = false;
		if (qvguiBeginActionBar(screen.actionBarId)) {
			back = qvguiActionBarButton("Back", 1, ImGui::GetContentRegionAvail().x) != 0;
		}
		qvguiEndActionBar();
		if (back) {
			s_pcLeave(screen);
		}
	}
	ImGui::End();
	return 1;
}

// [SECTION] load screens

static bool s_pcLoadPlayerBody(f32 bodyH, bool appearing)
{
	if (appearing) {
		s_PcLoadPlayerFocus = -1;
	}
	const f32 s = qvguiScaleFactor();
	const f32 listH = std::max(bodyH - 40.0f * s, 120.0f * s);
	const GroupedListResult r =
		pc_RenderGroupedList("##pc_load_player_list", mpLoadPlayerMenuHandler, 0, listH, &s_PcLoadPlayerFocus);
	if (r.clicked) {
		// The handler loads the file, or shows its error when an active participant holds it.
		list_Set(mpLoadPlayerMenuHandler, 0, r.clickedGlobalIdx);
		qvguiPlaySound(SOUND_CONFIRM);
		pc_NetNotifyLocalPlayerChanged();
		return false;
	}
	return true;
}

static bool s_pcLoadSettingsList(const char *listId, u8 param, s32 *focus, f32 bodyH, bool appearing)
{
	if (appearing) {
		qvguiPcMpSetShowPresets(1);
		*focus = -1;
	}
	const f32 s = qvguiScaleFactor();
	const f32 listH = std::max(bodyH - 80.0f * s, 120.0f * s);
	const GroupedListResult r = pc_RenderGroupedList(listId, mpLoadSettingsMenuHandler, param, listH, focus);
	if (r.clicked) {
		list_Set(mpLoadSettingsMenuHandler, param, r.clickedGlobalIdx);
		qvguiPlaySound(SOUND_CONFIRM);
		pc_CloseCurrentDialog();
		return false;
	}
	char text[256];
	if (pc_Strip(pc_GetDynTextWithParam(mpMenuTextMpconfigMarquee, 0), text, sizeof(text))[0]) {
		ImGui::Spacing();
		ImGui::Separator();
		ImGui::Spacing();
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextUnformatted(text);
		ImGui::PopTextWrapPos();
	}
	return true;
}

static bool s_pcLoadPresetBody(f32 bodyH, bool appearing)
{
	return s_pcLoadSettingsList("##pc_load_preset_list", 1, &s_PcLoadPresetFocus, bodyH, appearing);
}

static bool s_pcLoadSettingsBody(f32 bodyH, bool appearing)
{
	return s_pcLoadSettingsList("##pc_load_settings_list", 0, &s_PcLoadSettingsFocus, bodyH, appearing);
}

extern "C" s32 renderMpLoadPlayer(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu, (void)winW, (void)winH;
	static const PcScreen screen = { "##pc_load_player", "Load Player", 0.56f, 0.72f, "##pc_load_player_body",
		"##pc_load_player_ab", s_pcLoadPlayerBody, nullptr };
	return s_pcRenderScreen(dialog, screen);
}

extern "C" s32 renderMpLoadPreset(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu, (void)winW, (void)winH;
	static const PcScreen screen = { "##pc_load_preset", "Load Game Settings", 0.58f, 0.72f, "##pc_load_preset_body",
		"##pc_load_preset_ab", s_pcLoadPresetBody, nullptr };
	return s_pcRenderScreen(dialog, screen);
}

extern "C" s32 renderMpLoadSettings(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu, (void)winW, (void)winH;
	static const PcScreen screen = { "##pc_load_settings", "Load Game Settings", 0.58f, 0.72f,
		"##pc_load_settings_body", "##pc_load_settings_ab", s_pcLoadSettingsBody, nullptr };
	return s_pcRenderScreen(dialog, screen);
}

// [SECTION] statistics

static void pc_DrawStatRow(const char *label, const char *value)
{
	const f32 s = qvguiScaleFactor();
	const ImVec2 p = ImGui::GetCursorScreenPos();
	const f32 w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
	const f32 h = PC_ROW_H * s;
	ImGui::Dummy(ImVec2(w, h));
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const f32 ty = p.y + (h - ImGui::GetTextLineHeight()) * 0.5f;
	const ImU32 col = ImGui::GetColorU32(ImGuiCol_Text);
	dl->AddText(ImVec2(p.x + 8.0f * s, ty), col, label);
	if (value && value[0]) {
		const f32 vw = ImGui::CalcTextSize(value).x;
		dl->AddText(ImVec2(p.x + w - 8.0f * s - vw, ty), col, value);
	}
}

static void pc_DrawMedalRow(const char *label, u32 colorRGB, s32 count)
{
	const f32 s = qvguiScaleFactor();
	const ImVec2 p = ImGui::GetCursorScreenPos();
	const f32 w = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
	const f32 h = 24.0f * s;
	ImGui::Dummy(ImVec2(w, h));
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const f32 ty = p.y + (h - ImGui::GetTextLineHeight()) * 0.5f;
	const ImU32 col = ImGui::GetColorU32(ImGuiCol_Text);
	dl->AddText(ImVec2(p.x + 8.0f * s, ty), col, label);
	const ImVec2 c(p.x + w - 52.0f * s, p.y + h * 0.5f);
	const f32 r = 8.0f * s;
	dl->AddCircleFilled(c, r, IM_COL32((colorRGB >> 16) & 0xFF, (colorRGB >> 8) & 0xFF, colorRGB & 0xFF, 0xFF), 20);
	dl->AddCircle(c, r, IM_COL32(0xFF, 0xFF, 0xFF, 0xA0), 20, 1.5f);
	char num[16];
	snprintf(num, sizeof(num), "%d", count);
	dl->AddText(ImVec2(p.x + w - 8.0f * s - ImGui::CalcTextSize(num).x, ty), col, num);
}

static const char *s_pcStatText(const StatRow &row, char *buf, size_t size)
{
	menuitem item = menuitem();
	item.param2 = menuref((intptr_t)row.textId);
	return pc_Strip(row.textFn ? row.textFn(&item) : nullptr, buf, size);
}

static void s_pcStatGroup(const StatRow *rows, size_t n, f32 s)
{
	char value[PC_TEXT_MAX];
	for (size_t i = 0; i < n; i++) {
		pc_DrawStatRow(rows[i].label, s_pcStatText(rows[i], value, sizeof(value)));
	}
	ImGui::Separator();
	ImGui::Dummy(ImVec2(0.0f, 4.0f * s));
}

static void s_pcDisabledText(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static bool s_pcStatsBody(f32 bodyH, bool appearing)
{
	(void)bodyH, (void)appearing;
	const f32 s = qvguiScaleFactor();
	s_pcStatGroup(s_CombatRows, sizeof(s_CombatRows) / sizeof(s_CombatRows[0]), s);
	s_pcStatGroup(s_ResourceRows, sizeof(s_ResourceRows) / sizeof(s_ResourceRows[0]), s);
	s_pcStatGroup(s_CareerRows, sizeof(s_CareerRows) / sizeof(s_CareerRows[0]), s);

	s_pcDisabledText("Medals Won");
	ImGui::Dummy(ImVec2(0.0f, 2.0f * s));
	for (const MedalRow &m : s_MedalRows) {
		pc_DrawMedalRow(m.label, m.colorRGB, qvguiPcPlayerConfigGetMedalCount(m.index));
	}
	ImGui::Separator();
	ImGui::Dummy(ImVec2(0.0f, 4.0f * s));

	char text[PC_TEXT_MAX];
	pc_DrawStatRow("Your Title", pc_Strip(pc_GetDynTextWithParam(mpMenuTextPlayerTitle, 0), text, sizeof(text)));

	// Shown only to a player who holds the highest title.
	if (!plain_IsHiddenWithParam(menuhandlerMpUsernamePassword, 0)) {
		ImGui::Separator();
		ImGui::Dummy(ImVec2(0.0f, 4.0f * s));
		s_pcDisabledText("Unlock Code");
		ImGui::Dummy(ImVec2(0.0f, 2.0f * s));
		pc_DrawStatRow("Username", pc_Strip(pc_GetDynTextWithParam(mpMenuTextUsernamePassword, 0), text, sizeof(text)));
		pc_DrawStatRow("Password", pc_Strip(pc_GetDynTextWithParam(mpMenuTextUsernamePassword, 1), text, sizeof(text)));
	}
	return true;
}

extern "C" s32 renderMpPlayerStats(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu, (void)winW, (void)winH;
	struct menudialogdef *def = dialog ? menupoolDialogDef(dialog) : nullptr;
	char title[PC_TEXT_MAX];
	if (!pc_Strip(mpMenuTitleStatsForPlayerName(def), title, sizeof(title))[0]) {
		snprintf(title, sizeof(title), "%s", "Statistics");
	}
	const PcScreen screen = { "##pc_stats", title, 0.55f, 0.8f, "##pc_stats_body", "##pc_stats_ab", s_pcStatsBody,
		nullptr };
	return s_pcRenderScreen(dialog, screen);
}

// [SECTION] character lists

static void s_pcCollectUnlockedBody(const asset_entry *e, void *)
{
	s_PcBodySeen++;
	if (s_PcBodyListCount >= PC_LIST_MAX) {
		return;
	}
	PcBodyEntry &b = s_PcBodyList[s_PcBodyListCount++];
	qvguiAdaptCopyText(e->id, b.id, sizeof(b.id));
	b.mp_index = e->mp_index;
	const char *name = b.mp_index >= 0 ? mpGetBodyName(b.mp_index) : nullptr;
	if (!pc_Strip(name, b.display, sizeof(b.display))[0]) {
		qvguiAdaptCopyText(b.id, b.display, sizeof(b.display));
	}
}

static void s_pcCollectUnlockedHead(const asset_entry *e, void *)
{
	s_PcHeadSeen++;
	if (s_PcHeadListCount >= PC_LIST_MAX) {
		return;
	}
	PcHeadEntry &h = s_PcHeadList[s_PcHeadListCount++];
	qvguiAdaptCopyText(e->id, h.id, sizeof(h.id));
	mp_FormatHeadId(h.id, h.display, sizeof(h.display));
}

/* Display names without case, then as bytes, then ids: one order whatever the catalog's. */
static int s_pcCompareNames(const char *da, const char *ia, const char *db, const char *ib)
{
	int c = mp_CaselessCompare(da, db);
	if (c == 0) {
		c = strcmp(da, db);
	}
	return c != 0 ? c : strcmp(ia, ib);
}

static bool s_pcCompareBody(const PcBodyEntry &a, const PcBodyEntry &b)
{
	return s_pcCompareNames(a.display, a.id, b.display, b.id) < 0;
}

static bool s_pcCompareHead(const PcHeadEntry &a, const PcHeadEntry &b)
{
	return s_pcCompareNames(a.display, a.id, b.display, b.id) < 0;
}

static void s_pcLogSurplus(const char *what, s32 seen, bool *logged)
{
	if (seen > PC_LIST_MAX && !*logged) {
		*logged = true;
		sysLogPrintf(LOG_WARNING, "MENU_IMGUI: player character lists %d of %d unlocked %s; the rest are not offered",
				PC_LIST_MAX, seen, what);
	}
}

static void s_pcRebuildBodyList(void)
{
	s_PcBodyListCount = 0;
	s_PcBodySeen = 0;
	assetCatalogIterateUnlockedByType(ASSET_BODY, s_pcCollectUnlockedBody, nullptr);
	if (s_PcBodyListCount > 1) {
		std::sort(s_PcBodyList, s_PcBodyList + s_PcBodyListCount, s_pcCompareBody);
	}
	s_pcLogSurplus("bodies", s_PcBodySeen, &s_PcBodySurplusLogged);
	s_PcBodyListCountKnown = assetCatalogGetUnlockedCountByType(ASSET_BODY);
}

static void s_pcRebuildHeadList(void)
{
	s_PcHeadListCount = 0;
	s_PcHeadSeen = 0;
	assetCatalogIterateUnlockedByType(ASSET_HEAD, s_pcCollectUnlockedHead, nullptr);
	if (s_PcHeadListCount > 1) {
		std::sort(s_PcHeadList, s_PcHeadList + s_PcHeadListCount, s_pcCompareHead);
	}
	s_pcLogSurplus("heads", s_PcHeadSeen, &s_PcHeadSurplusLogged);
	s_PcHeadListCountKnown = assetCatalogGetUnlockedCountByType(ASSET_HEAD);
}

/* The lists hold at most 128 entries each, so a lookup is a short scan. */
static s32 s_pcFindBodyIndexById(const char *id)
{
	for (s32 i = 0; id && id[0] && i < s_PcBodyListCount; i++) {
		if (strcmp(s_PcBodyList[i].id, id) == 0) {
			return i;
		}
	}
	return 0;
}

static s32 s_pcFindHeadIndexById(const char *id)
{
	for (s32 i = 0; id && id[0] && i < s_PcHeadListCount; i++) {
		if (strcmp(s_PcHeadList[i].id, id) == 0) {
			return i;
		}
	}
	return 0;
}

static bool s_pcBodyHasIntegratedHead(const char *body_id)
{
	if (!body_id || !body_id[0]) {
		return false;
	}
	const asset_entry *e = assetCatalogResolve(body_id);
	return e && e->type == ASSET_BODY && catalogGetBodyIsComplete(e->runtime_index) != 0;
}

static void s_pcRebuildListsIfNeeded(void)
{
	if (assetCatalogGetUnlockedCountByType(ASSET_BODY) != s_PcBodyListCountKnown) {
		s_pcRebuildBodyList();
	}
	if (assetCatalogGetUnlockedCountByType(ASSET_HEAD) != s_PcHeadListCountKnown) {
		s_pcRebuildHeadList();
	}
}

s32 pcBodyListCount(void)
{
	return s_PcBodyListCount;
}

s32 pcHeadListCount(void)
{
	return s_PcHeadListCount;
}

const char *pcBodyListId(s32 pos)
{
	return pos >= 0 && pos < s_PcBodyListCount ? s_PcBodyList[pos].id : "";
}

const char *pcBodyListDisplay(s32 pos)
{
	return pos >= 0 && pos < s_PcBodyListCount ? s_PcBodyList[pos].display : "";
}

const char *pcHeadListId(s32 pos)
{
	return pos >= 0 && pos < s_PcHeadListCount ? s_PcHeadList[pos].id : "";
}

const char *pcHeadListDisplay(s32 pos)
{
	return pos >= 0 && pos < s_PcHeadListCount ? s_PcHeadList[pos].display : "";
}

void pcFormatHeadName(const char *raw, char *out, size_t outsz)
{
	mp_FormatHeadId(raw, out, outsz);
}

// [SECTION] character screen

static s32 s_pcClamp(s32 pos, s32 count)
{
	return count <= 0 || pos < 0 ? 0 : pos >= count ? count - 1 : pos;
}

/* The body's default head: the catalog's for the body, else the default
 * multiplayer head of its multiplayer index; null when neither exists. */
static const char *s_pcDefaultHeadFor(const PcBodyEntry &b)
{
	const char *head = catalogGetBodyDefaultHead(b.id);
	if (head && head[0]) {
		return head;
	}
	if (b.mp_index < 0) {
		return nullptr;
	}
	const s32 mpHead = catalogGetBodyDefaultMpHeadIdx(b.mp_index);
	head = mpHead >= 0 ? catalogMpHeadId(mpHead) : nullptr;
	return head && head[0] ? head : nullptr;
}

static void s_pcChooseBody(s32 b)
{
	const s32 player = s_pcPlayer();
	mpPlayerConfigSetBodyId(player, s_PcBodyList[b].id);
	if (const char *head = s_pcDefaultHeadFor(s_PcBodyList[b])) {
		mpPlayerConfigSetHeadId(player, head);
	}
	qvguiPlaySound(SOUND_CONFIRM);
}

static void s_pcChooseHead(s32 h)
{
	mpPlayerConfigSetHeadId(s_pcPlayer(), s_PcHeadList[h].id);
	qvguiPlaySound(SOUND_CONFIRM);
}

static void s_pcHeadRow(s32 curBody, s32 curHead)
{
	const s32 n = s_PcHeadListCount;
	const bool integrated = curBody < s_PcBodyListCount && s_pcBodyHasIntegratedHead(s_PcBodyList[curBody].id);
	ImGui::BeginGroup();
	ImGui::BeginDisabled(integrated || n < 2);
	if (ImGui::ArrowButton("##pc_char_head_prev", ImGuiDir_Left)) {
		s_pcChooseHead((curHead + n - 1) % n);
	}
	ImGui::SameLine();
	char text[PC_TEXT_MAX];
	if (integrated) {
		snprintf(text, sizeof(text), "%s", "(integrated)");
	} else {
		snprintf(text, sizeof(text), "%d / %d  (%s)", curHead + 1, n,
				curHead >= 0 && curHead < n && s_PcHeadList[curHead].display[0] ? s_PcHeadList[curHead].display : "???");
	}
	ImGui::AlignTextToFramePadding();
	ImGui::TextUnformatted(text);
	ImGui::SameLine();
	if (ImGui::ArrowButton("##pc_char_head_next", ImGuiDir_Right)) {
		s_pcChooseHead((curHead + 1) % n);
	}
	ImGui::EndDisabled();
	ImGui::EndGroup();
	if (integrated && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
		ImGui::BeginTooltip();
		ImGui::TextUnformatted("This character has an integrated head.");
		ImGui::EndTooltip();
	}
}

static bool s_pcCharacterBody(f32 bodyH, bool appearing)
{
	(void)appearing;
	const f32 s = qvguiScaleFactor();
	s_pcRebuildListsIfNeeded();
	const s32 player = s_pcPlayer();
	const s32 curBody = s_pcClamp(s_pcFindBodyIndexById(mpPlayerConfigGetBodyId(player)), s_PcBodyListCount);
	const s32 curHead = s_pcClamp(s_pcFindHeadIndexById(mpPlayerConfigGetHeadId(player)), s_PcHeadListCount);

	const ImVec2 top = ImGui::GetCursorScreenPos();
	const f32 contentW = ImGui::GetContentRegionAvail().x;
	const f32 leftW = std::max(std::min(0.5f * contentW, 360.0f * s), 1.0f);
	ImGui::BeginGroup();
	ImGui::TextUnformatted("Body");
	ImGui::Spacing();
	const f32 listH = std::max(bodyH - 72.0f * s - 40.0f * s, 120.0f * s);
	ImGui::BeginChild("##pc_char_body_list", ImVec2(leftW, listH), true);
	s32 chosen = -1;
	for (s32 b = 0; b < s_PcBodyListCount; b++) {
		ImGui::PushID(b);
		const bool selected = b == curBody;
		if (s_pcSelectable(s_PcBodyList[b].display[0] ? s_PcBodyList[b].display : "???", selected, PC_ROW_H * s)) {
			chosen = b;
		}
		if (selected) {
			ImGui::SetItemDefaultFocus();
		}
		ImGui::PopID();
	}
	ImGui::EndChild();
	if (chosen >= 0) {
		s_pcChooseBody(chosen);
	}
	ImGui::Spacing();
	ImGui::TextUnformatted("Head");
	// The row shows what is stored now, a body's default head included.
	const s32 shownBody = chosen >= 0 ? chosen : curBody;
	const s32 shownHead =
		chosen >= 0 ? s_pcClamp(s_pcFindHeadIndexById(mpPlayerConfigGetHeadId(player)), s_PcHeadListCount) : curHead;
	s_pcHeadRow(shownBody, shownHead);
	ImGui::EndGroup();

	ImGui::SameLine(0.0f, 20.0f * s);
	const ImVec2 at(top.x + leftW + 20.0f * s, top.y);
	const ImVec2 size(std::max(contentW - 20.0f * s - leftW, 1.0f), std::max(bodyH - 8.0f * s, 1.0f));
	const s32 headNow = s_pcClamp(s_pcFindHeadIndexById(mpPlayerConfigGetHeadId(player)), s_PcHeadListCount);
	const s32 bodyNow = s_pcClamp(s_pcFindBodyIndexById(mpPlayerConfigGetBodyId(player)), s_PcBodyListCount);
	qvguiCharPreviewSetRotY(PC_PREVIEW_ROT_Y);
	ModelPreviewOpts opts = qvguiModelPreviewDefaultOpts();
	opts.showBodyName = 1;
	opts.idleRotation = 0;
	opts.cornerRadius = 6.0f * s;
	qvguiModelPreviewDraw(headNow < s_PcHeadListCount ? s_PcHeadList[headNow].id : nullptr,
			bodyNow < s_PcBodyListCount ? s_PcBodyList[bodyNow].id : nullptr, at.x, at.y, size.x, size.y, &opts);
	ImGui::SetCursorScreenPos(at);
	ImGui::Dummy(size);
	return true;
}

extern "C" s32 renderMpCharacter(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu, (void)winW, (void)winH;
	static const PcScreen screen = { "##pc_char", "Character", 0.78f, 0.8f, "##pc_char_body", "##pc_char_ab",
		s_pcCharacterBody, pc_NetNotifyLocalPlayerChanged };
	return s_pcRenderScreen(dialog, screen);
}

// [SECTION] registration

extern "C" void qvguiMenuPlayerConfigRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegister(&g_MpCharacterMenuDialog, renderMpCharacter, "MP Character");
	qvguiHotswapRegister(&g_MpPlayerStatsMenuDialog, renderMpPlayerStats, "MP Player Stats");
	qvguiHotswapRegister(&g_MpLoadSettingsMenuDialog, renderMpLoadSettings, "MP Load Settings");
	qvguiHotswapRegister(&g_MpLoadPresetMenuDialog, renderMpLoadPreset, "MP Load Preset");
	qvguiHotswapRegister(&g_MpLoadPlayerMenuDialog, renderMpLoadPlayer, "MP Load Player");
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Batch 11 Player Config & Stats registered (5 dialogs)");
}

extern "C" void qvguiMenuPlayerConfigResetForTests(void)
{
	s_Registered = false;
	s_PcBodyListCount = 0;
	s_PcHeadListCount = 0;
	s_PcBodyListCountKnown = -1;
	s_PcHeadListCountKnown = -1;
	s_PcBodySurplusLogged = false;
	s_PcHeadSurplusLogged = false;
	s_PcLoadPlayerFocus = -1;
	s_PcLoadPresetFocus = -1;
	s_PcLoadSettingsFocus = -1;
}
