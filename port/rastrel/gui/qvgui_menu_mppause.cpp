/*
 * The multiplayer pause screens: while the console menu engine has one of
 * the in-match pause dialogs of a player's menu on its stack (the control
 * hub, the inventory, the player statistics, the player and team rankings,
 * the display options), the GUI draws its screen here in the dialog's
 * place.
 *
 * The screens hold no game logic and no state: every frame asks the
 * console handlers and text functions of the match's pause menu what to
 * show (through the shared adaptors, over zeroed temporaries) and tells
 * them what was chosen, so a team switch or a new statistics selection made
 * anywhere shows at once. Each screen is the standard window with a body
 * and a "Back" bar; back and "Back" pop the dialog through the pause's
 * "resume" edge.
 *
 * Console texts end in a newline and names are kept with one; a row shows
 * such a text up to its first newline, bounded, never as a format string.
 *
 * Index:
 *   [SECTION] texts
 *   [SECTION] rows
 *   [SECTION] control hub
 *   [SECTION] inventory
 *   [SECTION] player statistics
 *   [SECTION] rankings
 *   [SECTION] display options
 *   [SECTION] registration
 */
#include "qvgui_menu_mppause.h"

#include <stdio.h>
#include <string.h>

#include "game/bossfile.h"
#include "game/menu.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_widgets.h"
#include "system.h"

extern "C" {
char *mpMenuTextChallengeName(struct menudialogdef *dialogdef);
char *mpMenuTitleStatsFor(struct menudialogdef *dialogdef);
MenuItemHandlerResult mpStatsForPlayerDropdownHandler(s32 operation, struct menuitem *item, union handlerdata *data);
/* The solo inventory list; absent where the solo library is not linked (the list is then empty). */
__attribute__((weak)) MenuItemHandlerResult menuhandlerInventoryList(s32 operation, struct menuitem *item,
	union handlerdata *data);
}

#define SOUND_CONFIRM 3

/* Design pixels at 1080 lines. */
#define LABEL_ROW_H 22.0f
#define HUB_ROW_H 28.0f
#define ROW_INSET 8.0f
#define PAUSE_BUTTON_W 200.0f
#define PAUSE_BUTTON_H 32.0f
#define TEAM_DROPDOWN_W 220.0f
#define STATS_DROPDOWN_W 240.0f
#define INV_ROW_H 22.0f
#define INV_LIST_RESERVE 60.0f
#define INV_LIST_MIN_H 80.0f

/* More options than any console list has; a count beyond it is not listed. */
#define MPP_MAX_OPTIONS 1024
#define MPP_TEXT_CAP 256

static const char *const kResumeEdge = "resume";
static bool s_Registered = false;

// [SECTION] texts

/* text up to its first newline, at most n - 1 bytes (within len when given); "" for null. */
static const char *s_line(const char *text, char *buf, size_t n, size_t len = (size_t)-1)
{
	size_t i = 0;
	if (text) {
		while (i + 1 < n && i < len && text[i] && text[i] != '\n' && text[i] != '\r') {
			buf[i] = text[i];
			i++;
		}
	}
	buf[i] = '\0';
	return buf;
}

/* A participant's name from its configuration; "" when there is none. */
static const char *s_name(const mpchrconfig *cfg, char *buf, size_t n)
{
	return s_line(cfg ? cfg->name : nullptr, buf, n, cfg ? sizeof(cfg->name) : 0);
}

static void s_disabledText(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static s32 s_menuPlayer(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0;
}

static s32 s_clampCount(s32 n, s32 max)
{
	return n < 0 ? 0 : n > max ? max : n;
}

// [SECTION] rows

/* Draws a text row's label and right text inside the row just laid out at p, w wide, h high. */
static void s_rowTexts(const ImVec2 &p, f32 w, f32 h, const char *label, const char *right)
{
	const f32 inset = ROW_INSET * qvguiScaleFactor();
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const ImVec2 ls = ImGui::CalcTextSize(label);
	dl->AddText(ImVec2(p.x + inset, p.y + (h - ls.y) / 2.0f), ImGui::GetColorU32(ImGuiCol_Text), label);
	if (right && right[0]) {
		const ImVec2 rs = ImGui::CalcTextSize(right);
		dl->AddText(ImVec2(p.x + w - inset - rs.x, p.y + (h - rs.y) / 2.0f), ImGui::GetColorU32(ImGuiCol_TextDisabled),
			right);
	}
}

/* A non-interactive row: the label on the left, the optional right text right-aligned. */
static void labelRow(const char *label, const char *right)
{
	const f32 h = LABEL_ROW_H * qvguiScaleFactor();
	const ImVec2 p = ImGui::GetCursorScreenPos();
	const f32 w = ImMax(ImGui::GetContentRegionAvail().x, 1.0f);
	ImGui::Dummy(ImVec2(w, h));
	s_rowTexts(p, w, h, label, right);
}

/* The full-width selectable of a hub row under id; whether it was clicked. */
static bool s_hubRow(const char *label, const char *id, const char *right)
{
	const f32 h = HUB_ROW_H * qvguiScaleFactor();
	const ImVec2 p = ImGui::GetCursorScreenPos();
	const f32 w = ImMax(ImGui::GetContentRegionAvail().x, 1.0f);
	ImGui::PushID(label);
	const bool clicked = ImGui::Selectable(id, false, 0, ImVec2(0.0f, h));
	ImGui::PopID();
	s_rowTexts(p, w, h, label, right);
	return clicked;
}

/* A row that runs the handler's set operation. */
static bool hubHandlerRow(const char *label, MenuItemHandler fn, u8 param)
{
	if (!s_hubRow(label, "##hub_h_row", nullptr)) {
		return false;
	}
	plain_Set(fn, param);
	qvguiPlaySound(SOUND_CONFIRM);
	return true;
}

/* A row that pushes target through the pause's "end_game" edge. */
static void hubPushRow(const char *label, struct menudialogdef *target, const char *right)
{
	if (!s_hubRow(label, "##hub_row", right)) {
		return;
	}
	if (target) {
		menuGraphFirePushDialog(MENU_TYPE_MP_PAUSE, "end_game", target);
	}
	qvguiPlaySound(SOUND_CONFIRM);
}

static s32 s_screen(struct menudialog *dialog, const char *id, const char *title, f32 wf, f32 hf, const char *bodyId,
	const char *barId, void (*body)(void *), void *ctx = nullptr)
{
	const QvguiStdScreen screen = { id, title, wf, hf, bodyId, barId, MENU_TYPE_MP_PAUSE, kResumeEdge };
	return mp_RenderStandardScreen(dialog, screen, body, ctx);
}

// [SECTION] control hub

static void s_controlBody(void *)
{
	const f32 s = qvguiScaleFactor();
	char text[MPP_TEXT_CAP];

	if (!plain_IsHidden(menuhandler00178018, 0)) {
		if (s_line(mpMenuTextChallengeName(nullptr), text, sizeof(text))[0]) {
			labelRow(text, nullptr);
		}
	}
	if (s_line(pc_GetDynTextWithParam(mpMenuTextScenarioName, 0), text, sizeof(text))[0]) {
		labelRow(text, nullptr);
	}
	for (u8 row = 0; row < 3; row++) {
		if (plain_IsHidden(menuhandlerMpInGameLimitLabel, row)) {
			continue;
		}
		if (s_line(pc_GetDynTextWithParam(mpMenuTextInGameLimit, row), text, sizeof(text))[0]) {
			labelRow(text, nullptr);
		}
	}
	ImGui::Separator();
	ImGui::Dummy(ImVec2(0.0f, 4.0f * s));

	// The line is formatted into 64 bytes; the time text is cut to what fits after the label.
	char time[64 - sizeof("Game Time: ") + 1];
	if (s_line(pc_GetDynTextWithParam(menutextMatchTime, 0), time, sizeof(time))[0]) {
		char line[64];
		snprintf(line, sizeof(line), "Game Time: %s", time);
		labelRow(line, nullptr);
	}
	if (!plain_IsHidden(menuhandlerMpPause, 1)) {
		s_line(pc_GetDynTextWithParam(menutextPauseOrUnpause, 1), text, sizeof(text));
		char label[MPP_TEXT_CAP + 24];
		// A fixed id: the label flips between pause and unpause, the focus must not.
		snprintf(label, sizeof(label), "%s##mp_pause_toggle", text[0] ? text : "Pause");
		if (ImGui::Button(label, ImVec2(PAUSE_BUTTON_W * s, PAUSE_BUTTON_H * s))) {
			plain_Set(menuhandlerMpPause, 1);
			qvguiPlaySound(SOUND_CONFIRM);
		}
	}
	if (!dd_IsHidden(menuhandlerNetTeamSwitch, 0, 0)) {
		ImGui::SetNextItemWidth(TEAM_DROPDOWN_W * s);
		renderHandlerDropdown("Team##mp_pause_team", menuhandlerNetTeamSwitch, 0, 0);
	}
	if (!plain_IsHidden(menuhandlerNetPauseControls, 0)) {
		hubHandlerRow("Controls", menuhandlerNetPauseControls, 0);
	}
	ImGui::Dummy(ImVec2(0.0f, 6.0f * s));
	hubPushRow("End Game", &g_MpEndGameMenuDialog, nullptr);
}

extern "C" s32 renderMpPauseControl(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return s_screen(dialog, "##mp_pause_ctrl", "Pause", 0.5f, 0.85f, "##mp_pause_ctrl_body", "##mp_pause_ctrl_ab",
		s_controlBody);
}

// [SECTION] inventory

static void s_inventoryBody(void *)
{
	const f32 s = qvguiScaleFactor();
	MenuItemHandler fn = menuhandlerInventoryList;
	const s32 n = s_clampCount(list_GetOptionCount(fn, 0), MPP_MAX_OPTIONS);
	s32 sel = list_GetSelectedIndex(fn, 0);
	sel = sel >= 0 && sel < n ? sel : 0;

	const f32 listH = ImMax(ImGui::GetContentRegionAvail().y - INV_LIST_RESERVE * s, INV_LIST_MIN_H * s);
	if (ImGui::BeginChild("##mp_pause_inv_list", ImVec2(0.0f, listH), true, ImGuiWindowFlags_HorizontalScrollbar)) {
		char text[MPP_TEXT_CAP];
		for (s32 i = 0; i < n; i++) {
			qvguiAdaptCopyText(list_GetOptionText(fn, 0, i), text, sizeof(text));
			ImGui::PushID(i);
			if (ImGui::Selectable(text, i == sel, 0, ImVec2(0.0f, INV_ROW_H * s))) {
				list_Set(fn, 0, i);
				qvguiPlaySound(SOUND_CONFIRM);
			}
			if (i == sel) {
				ImGui::SetItemDefaultFocus();
			}
			ImGui::PopID();
		}
	}
	ImGui::EndChild();

	// "\n" is the text function's answer for no weapon.
	const char *desc = pc_GetDynTextWithParam(mpMenuTextWeaponDescription, 0);
	if (desc[0] && desc[0] != '\n') {
		char text[1024];
		qvguiAdaptCopyText(desc, text, sizeof(text));
		ImGui::Spacing();
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextUnformatted(text);
		ImGui::PopTextWrapPos();
	}
}

extern "C" s32 renderMpPauseInventory(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return s_screen(dialog, "##mp_pause_inv", "Inventory", 0.5f, 0.8f, "##mp_pause_inv_body", "##mp_pause_inv_ab",
		s_inventoryBody);
}

// [SECTION] player statistics

static const ImGuiTableFlags kTableFlags =
	ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingFixedFit;

static void s_cellInt(s32 v)
{
	char text[16];
	snprintf(text, sizeof(text), "%d", v);
	ImGui::TextUnformatted(text);
}

static void s_statsBody(void *)
{
	const f32 s = qvguiScaleFactor();
	ImGui::SetNextItemWidth(STATS_DROPDOWN_W * s);
	renderHandlerDropdown("Stats For##mp_pstats_who", mpStatsForPlayerDropdownHandler, 0, 0);
	ImGui::Separator();
	ImGui::Dummy(ImVec2(0.0f, 4.0f * s));

	ranking rankings[MP_MAX_PARTICIPANTS] = {};
	const s32 n = s_clampCount(mpGetPlayerRankings(rankings), MP_MAX_PARTICIPANTS);
	const u32 chosen = g_MpSelectedPlayersForStats[s_menuPlayer()];
	const ranking *sel = nullptr;
	for (s32 i = 0; i < n && !sel; i++) {
		if (rankings[i].teamnum == chosen && rankings[i].mpchr) {
			sel = &rankings[i];
		}
	}
	if (!sel || chosen >= MP_MAX_PARTICIPANTS) {
		s_disabledText("(no data)");
		return;
	}
	char name[sizeof(sel->mpchr->name) + 1];
	ImGui::TextUnformatted(s_name(sel->mpchr, name, sizeof(name)));
	ImGui::SameLine();
	char suicides[32];
	snprintf(suicides, sizeof(suicides), "   Suicides: %d", (s32)sel->mpchr->killcounts[chosen]);
	s_disabledText(suicides);
	ImGui::Dummy(ImVec2(0.0f, 4.0f * s));

	if (!ImGui::BeginTable("##mp_pstats_tbl", 3, kTableFlags)) {
		return;
	}
	ImGui::TableSetupColumn("Player", ImGuiTableColumnFlags_WidthStretch);
	ImGui::TableSetupColumn("Deaths", ImGuiTableColumnFlags_WidthFixed, 70.0f * s);
	ImGui::TableSetupColumn("Kills", ImGuiTableColumnFlags_WidthFixed, 70.0f * s);
	ImGui::TableHeadersRow();
	for (s32 i = 0; i < n; i++) {
		const ranking &r = rankings[i];
		if (&r == sel || r.teamnum >= MP_MAX_PARTICIPANTS || !s_name(r.mpchr, name, sizeof(name))[0]) {
			continue;
		}
		ImGui::TableNextRow();
		ImGui::TableNextColumn();
		ImGui::TextUnformatted(name);
		ImGui::TableNextColumn();
		s_cellInt(r.mpchr->killcounts[chosen]);
		ImGui::TableNextColumn();
		s_cellInt(sel->mpchr->killcounts[r.teamnum]);
	}
	ImGui::EndTable();
}

extern "C" s32 renderMpPausePlayerStats(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	char title[MPP_TEXT_CAP];
	s_line(mpMenuTitleStatsFor(nullptr), title, sizeof(title));
	return s_screen(dialog, "##mp_pause_pstats", title[0] ? title : "Player Stats", 0.55f, 0.85f,
		"##mp_pause_pstats_body", "##mp_pause_pstats_ab", s_statsBody);
}

// [SECTION] rankings

static void s_rankingColumns(const char *nameColumn)
{
	const f32 s = qvguiScaleFactor();
	ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, 30.0f * s);
	ImGui::TableSetupColumn(nameColumn, ImGuiTableColumnFlags_WidthStretch);
	ImGui::TableSetupColumn("Score", ImGuiTableColumnFlags_WidthFixed, 80.0f * s);
	ImGui::TableHeadersRow();
}

static void s_rankingRow(s32 position, const char *name, s32 score)
{
	ImGui::TableNextRow();
	ImGui::TableNextColumn();
	s_cellInt(position);
	ImGui::TableNextColumn();
	ImGui::TextUnformatted(name);
	ImGui::TableNextColumn();
	s_cellInt(score);
}

/* The ranking table over n rankings, or the empty line when there are none;
 * rowName gives a row's name, nullptr to skip the row. */
template <typename RowName>
static void s_rankingTable(const ranking *rankings, s32 count, const char *empty, const char *tableId,
	const char *column, RowName rowName)
{
	const s32 n = s_clampCount(count, MP_MAX_PARTICIPANTS);
	if (n == 0) {
		s_disabledText(empty);
		return;
	}
	if (!ImGui::BeginTable(tableId, 3, kTableFlags)) {
		return;
	}
	s_rankingColumns(column);
	for (s32 i = 0; i < n; i++) {
		if (const char *name = rowName(rankings[i])) {
			s_rankingRow(i + 1, name, rankings[i].score);
		}
	}
	ImGui::EndTable();
}

static void s_playerRankingBody(void *)
{
	ranking rankings[MP_MAX_PARTICIPANTS] = {};
	const s32 count = mpGetPlayerRankings(rankings);
	char name[sizeof(rankings[0].mpchr->name) + 1];
	// A skipped entry keeps its position: the next row shows the place it holds in the ranking.
	s_rankingTable(rankings, count, "(no active players)", "##mp_pause_prank_tbl", "Player",
		[&](const ranking &r) -> const char * { return s_name(r.mpchr, name, sizeof(name))[0] ? name : nullptr; });
}

static void s_teamRankingBody(void *)
{
	ranking rankings[MP_MAX_PARTICIPANTS] = {};
	const s32 count = mpGetTeamRankings(rankings);
	char name[sizeof(g_BossFile.teamnames[0]) + 1];
	// The saved record may fill all its bytes without a terminator.
	s_rankingTable(rankings, count, "(no team data)", "##mp_pause_trank_tbl", "Team", [&](const ranking &r) {
		s_line(qvguiMppGetTeamName((s32)r.teamnum), name, sizeof(name), sizeof(g_BossFile.teamnames[0]));
		return name[0] ? name : "Team";
	});
}

extern "C" s32 renderMpPausePlayerRanking(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return s_screen(dialog, "##mp_pause_prank", "Player Ranking", 0.55f, 0.85f, "##mp_pause_prank_body",
		"##mp_pause_prank_ab", s_playerRankingBody);
}

extern "C" s32 renderMpPauseTeamRankings(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return s_screen(dialog, "##mp_pause_trank", "Team Ranking", 0.55f, 0.75f, "##mp_pause_trank_body",
		"##mp_pause_trank_ab", s_teamRankingBody);
}

// [SECTION] display options

static const struct {
	const char *label;
	u32 bit;
} s_DisplayOptions[] = {
	{ "Highlight Pickups", 1 },
	{ "Highlight Players", 2 },
	{ "Highlight Teams", 4 },
	{ "Radar", 8 },
};

static void s_optionsBody(void *)
{
	for (const auto &row : s_DisplayOptions) {
		ImGui::PushID(row.label);
		bool on = cb_Get(menuhandlerMpDisplayOptionCheckbox, 0, row.bit);
		if (qvguiCheckbox(row.label, &on)) {
			cb_Set(menuhandlerMpDisplayOptionCheckbox, 0, row.bit, on);
		}
		ImGui::PopID();
	}
}

extern "C" s32 renderMpPlayerOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return s_screen(dialog, "##mp_player_opts", "Options", 0.45f, 0.55f, "##mp_player_opts_body",
		"##mp_player_opts_ab", s_optionsBody);
}

// [SECTION] registration

extern "C" void qvguiMenuMpPauseRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	// After the typed dialogs' generic bindings of the same definitions, which these replace.
	qvguiHotswapRegister(&g_MpPauseControlMenuDialog, renderMpPauseControl, "MP Pause Control");
	qvguiHotswapRegister(&g_MpPauseInventoryMenuDialog, renderMpPauseInventory, "MP Pause Inventory");
	qvguiHotswapRegister(&g_MpPausePlayerStatsMenuDialog, renderMpPausePlayerStats, "MP Pause Player Stats");
	qvguiHotswapRegister(&g_MpPausePlayerRankingMenuDialog, renderMpPausePlayerRanking, "MP Pause Player Ranking");
	qvguiHotswapRegister(&g_MpPauseTeamRankingsMenuDialog, renderMpPauseTeamRankings, "MP Pause Team Rankings");
	qvguiHotswapRegister(&g_MpPlayerOptionsMenuDialog, renderMpPlayerOptions, "MP Player Options");
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Batch 8 MP Pause & In-Game registered (6 dialogs)");
}

extern "C" void qvguiMenuMpPauseResetRegistrationForTests(void)
{
	s_Registered = false;
}
