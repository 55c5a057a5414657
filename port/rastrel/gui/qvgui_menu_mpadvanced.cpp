/*
 * The hub screens of the combat simulator's setup: while the console menu
 * engine has one of the hub dialogs on its stack, the GUI draws its screen
 * here in the dialog's place. The game setup hub (and its challenge
 * variant), the player setup hub (reached from the advanced setup, from its
 * challenge variant or from quick go), "Stuff", quick go, and quick team:
 * the choice of team arrangement and the game setup of that arrangement.
 *
 * A hub is a list of rows. A push row opens another setup dialog through
 * the menu graph's edge of the same name (so the graph decides, and logs,
 * whether that dialog may be pushed from here); a handler row runs the
 * console handler's action. The screens hold no state and no setup logic:
 * the texts at the right of the rows (scenario, arena, weapon set, player
 * name) are asked of the console every frame, so a choice made on a pushed
 * screen shows as soon as that screen is left, and the quick-team controls
 * are drawn only where their handlers do not report them hidden for the
 * chosen arrangement, leaving no gap.
 *
 * Every screen is the standard window with a "Back" bar; back and "Back"
 * pop the dialog through the hubs' "back" edge. While another dialog is
 * pushed over a hub the engine still queues the hub; it is not drawn then,
 * so it takes neither the focus nor the back press of the screen on top.
 *
 * Console texts end in a newline; a row shows such a text up to its first
 * newline, bounded, never as a format string.
 *
 * Index:
 *   [SECTION] screens
 *   [SECTION] rows
 *   [SECTION] game setup hub
 *   [SECTION] player setup hub
 *   [SECTION] quick go
 *   [SECTION] stuff
 *   [SECTION] quick team
 *   [SECTION] registration
 */
#include "qvgui_menu_mpadvanced.h"

#include <stdio.h>

#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "menugraph.h"
#include "menupool.h"
#include "mpsetups.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_menu_adaptors.h"
#include "qvgui_widgets.h"
#include "system.h"

extern "C" {
/* Dialogs and texts of the setup that the game's headers do not carry. */
extern struct menudialogdef g_MpScenarioMenuDialog;
extern struct menudialogdef g_MpQuickTeamScenarioMenuDialog;
char *mpGetCurrentPlayerName(struct menuitem *item);
/* The solo options' screen split; absent where the solo library is not linked (the dropdown is then empty). */
__attribute__((weak)) MenuItemHandlerResult menuhandlerScreenSplit(s32 operation, struct menuitem *item,
	union handlerdata *data);
}

#define SOUND_CONFIRM 3

/* Design pixels at 1080 lines. */
#define HUB_ROW_H 28.0f
#define ROW_INSET 8.0f
#define SECTION_GAP 4.0f
#define BUTTON_GAP 6.0f
#define DROPDOWN_W 220.0f
#define QT_BIG_BUTTON_W 340.0f
#define QT_BIG_BUTTON_H 44.0f
#define QT_FINISH_W 220.0f
#define QT_FINISH_H 36.0f
#define QT_SAVE_H 32.0f

#define MA_TEXT_CAP 256
/* The quick-team players who get a team dropdown. */
#define QT_TEAM_PLAYERS 4

static const char *const kBackEdge = "back";
static bool s_Registered = false;

// [SECTION] screens

static s32 ma_RenderScreen(struct menudialog *dialog, struct menu *menu, const char *id, const char *title, f32 wf,
	f32 hf, const char *bodyId, const char *barId, void (*body)(void *))
{
	(void)menu;
	const QvguiStdScreen screen = { id, title, wf, hf, bodyId, barId, MENU_TYPE_MP_ADVANCED, kBackEdge };
	return mp_RenderStandardScreen(dialog, screen, body, nullptr);
}

// [SECTION] rows

/* text up to its first newline, at most n - 1 bytes; "" for null. */
static const char *s_line(const char *text, char *buf, size_t n)
{
	size_t i = 0;
	if (text) {
		while (i + 1 < n && text[i] && text[i] != '\n' && text[i] != '\r') {
			buf[i] = text[i];
			i++;
		}
	}
	buf[i] = '\0';
	return buf;
}

/* The first line of a console menu text. */
static const char *s_text(MenuItemTextProvider fn, char *buf, size_t n)
{
	return s_line(pc_GetDynTextWithParam(fn, 0), buf, n);
}

static void s_sectionGap(void)
{
	ImGui::Separator();
	ImGui::Dummy(ImVec2(0.0f, SECTION_GAP * qvguiScaleFactor()));
}

/* The full-width selectable of a row under the label as id, with the label
 * over it and the right text right-aligned; whether it was clicked. */
static bool s_hubRow(const char *label, const char *id, const char *right)
{
	const f32 s = qvguiScaleFactor();
	const f32 h = HUB_ROW_H * s;
	const f32 inset = ROW_INSET * s;
	const ImVec2 p = ImGui::GetCursorScreenPos();
	const f32 w = ImMax(ImGui::GetContentRegionAvail().x, 1.0f);
	ImGui::PushID(label);
	const bool clicked = ImGui::Selectable(id, false, 0, ImVec2(0.0f, h));
	ImGui::PopID();
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const ImVec2 ls = ImGui::CalcTextSize(label);
	dl->AddText(ImVec2(p.x + inset, p.y + (h - ls.y) / 2.0f), ImGui::GetColorU32(ImGuiCol_Text), label);
	if (right && right[0]) {
		const ImVec2 rs = ImGui::CalcTextSize(right);
		dl->AddText(ImVec2(p.x + w - inset - rs.x, p.y + (h - rs.y) / 2.0f), ImGui::GetColorU32(ImGuiCol_TextDisabled),
			right);
	}
	return clicked;
}

/* A row that pushes target through the hubs' edge edgeId. */
static bool hubPushRow(const char *edgeId, const char *label, struct menudialogdef *target, const char *rightSideText)
{
	if (!s_hubRow(label, "##hub_row", rightSideText)) {
		return false;
	}
	if (target) {
		menuGraphFirePushDialog(MENU_TYPE_MP_ADVANCED, edgeId, target);
	}
	qvguiPlaySound(SOUND_CONFIRM);
	return true;
}

/* A row that runs the handler's action with param. */
static bool hubHandlerRow(const char *label, MenuItemHandler fn, u8 param, const char *rightSideText)
{
	if (!s_hubRow(label, "##hub_h_row", rightSideText)) {
		return false;
	}
	plain_Set(fn, param);
	qvguiPlaySound(SOUND_CONFIRM);
	return true;
}

// [SECTION] game setup hub

static void s_gameSetupBody(void *)
{
	char text[MA_TEXT_CAP];
	hubPushRow("scenario", "Scenario", &g_MpScenarioMenuDialog,
		s_text(mpMenuTextScenarioShortName, text, sizeof(text)));
	hubHandlerRow("Options", menuhandlerMpOpenOptions, 0, "");
	hubPushRow("arena", "Arena", &g_MpArenaMenuDialog, s_text(mpMenuTextArenaName, text, sizeof(text)));
	hubPushRow("weapons", "Weapons", &g_MpWeaponsMenuDialog, "");
	hubPushRow("limits", "Limits", &g_MpLimitsMenuDialog, "");
	hubPushRow("handicaps", "Player Handicaps", &g_MpHandicapsMenuDialog, "");
	hubPushRow("simulants", "Simulants", &g_MpSimulantsMenuDialog, "");
	hubPushRow("teams", "Teams", &g_MpTeamsMenuDialog, "");
	s_sectionGap();
	hubPushRow("manage_settings", "Manage Settings", &g_ManageSettingsDialog, "");
	hubPushRow("load_settings", "Load Settings", &g_MpLoadSettingsMenuDialog, "");
	hubHandlerRow("Save Settings", menuhandlerMpSaveSettings, 0, "");
}

static s32 renderMpAdvancedSetupImpl(struct menudialog *dialog, struct menu *menu, s32 variant)
{
	return ma_RenderScreen(dialog, menu, variant == 0 ? "##mp_adv" : "##mp_adv_c", "Game Setup", 0.55f, 0.85f,
		"##mp_adv_body", "##mp_adv_ab", s_gameSetupBody);
}

MP_SCREEN_ENTRY(renderMpAdvancedSetup, renderMpAdvancedSetupImpl(dialog, menu, 0))
MP_SCREEN_ENTRY(renderMpAdvancedSetupViaChallenge, renderMpAdvancedSetupImpl(dialog, menu, 1))

// [SECTION] player setup hub

static void s_playerSetupBody(void *)
{
	const f32 s = qvguiScaleFactor();
	char text[MA_TEXT_CAP];
	hubPushRow("player_name", "Name", &g_MpPlayerNameMenuDialog, s_text(mpGetCurrentPlayerName, text, sizeof(text)));
	hubPushRow("character", "Character", &g_MpCharacterMenuDialog, "");
	hubPushRow("control", "Control", &g_MpControlMenuDialog, "");
	hubPushRow("player_options", "Player Options", &g_MpPlayerOptionsMenuDialog, "");
	hubPushRow("statistics", "Statistics", &g_MpPlayerStatsMenuDialog, "");
	s_sectionGap();
	hubPushRow("load_player", "Load Player", &g_MpLoadPlayerMenuDialog, "");

	// The text flips between saving and saving a copy once the player has a file; the id must not.
	s_text(mpMenuTextSavePlayerOrCopy, text, sizeof(text));
	char label[MA_TEXT_CAP + 16];
	snprintf(label, sizeof(label), "%s##mp_psh_save", text[0] ? text : "Save Player");
	if (ImGui::Selectable(label, false, 0, ImVec2(0.0f, HUB_ROW_H * s))) {
		plain_Set(menuhandlerMpSavePlayer, 0);
		qvguiPlaySound(SOUND_CONFIRM);
	}
}

static s32 renderMpPlayerSetupHubImpl(struct menudialog *dialog, struct menu *menu, PlayerSetupHubVariant variant)
{
	const char *id = variant == PSH_VIA_ADV ? "##mp_psh_a" : variant == PSH_VIA_ADV_CHAL ? "##mp_psh_ac" : "##mp_psh_qg";
	return ma_RenderScreen(dialog, menu, id, "Player Setup", 0.5f, 0.75f, "##mp_psh_body", "##mp_psh_ab",
		s_playerSetupBody);
}

MP_SCREEN_ENTRY(renderMpPlayerSetupViaAdv, renderMpPlayerSetupHubImpl(dialog, menu, PSH_VIA_ADV))
MP_SCREEN_ENTRY(renderMpPlayerSetupViaAdvChallenge,
	renderMpPlayerSetupHubImpl(dialog, menu, PSH_VIA_ADV_CHAL))
MP_SCREEN_ENTRY(renderMpPlayerSetupViaQuickGo, renderMpPlayerSetupHubImpl(dialog, menu, PSH_VIA_QUICKGO))

// [SECTION] quick go

static void s_quickGoBody(void *)
{
	hubPushRow("start_game", "Start Game", &g_MpReadyMenuDialog, "");
	hubPushRow("load_player", "Load Player", &g_MpLoadPlayerMenuDialog, "");
	hubPushRow("player_settings", "Player Settings", &g_MpPlayerSetupViaQuickGoMenuDialog, "");
	hubPushRow("drop_out", "Drop Out", &g_MpDropOutMenuDialog, "");
}

MP_SCREEN_ENTRY(renderMpQuickGo, ma_RenderScreen(dialog, menu, "##mp_qg", "Quick Go", 0.45f, 0.55f,
	"##mp_qg_body", "##mp_qg_ab", s_quickGoBody))

// [SECTION] stuff

static void s_stuffBody(void *)
{
	hubPushRow("soundtrack", "Soundtrack", &g_MpSoundtrackMenuDialog, "");
	hubPushRow("team_names", "Team Names", &g_MpTeamNamesMenuDialog, "");

	ImGui::PushItemWidth(DROPDOWN_W * qvguiScaleFactor());
	renderHandlerDropdown("Lock##mp_stuff_lock", menuhandlerMpLock, 0, 0);
	ImGui::Separator();
	ImGui::Spacing();
	renderHandlerDropdown("Split##mp_stuff_split", menuhandlerScreenSplit, 0, 0);
	ImGui::PopItemWidth();
	ImGui::Separator();
	ImGui::Spacing();

	hubPushRow("start_game", "Start Game", &g_MpReadyMenuDialog, "");
	hubPushRow("drop_out", "Drop Out", &g_MpDropOutMenuDialog, "");
	hubPushRow("abort_game", "Abort Game", &g_MpAbortMenuDialog, "");
}

static s32 renderMpStuffImpl(struct menudialog *dialog, struct menu *menu, s32 variant)
{
	return ma_RenderScreen(dialog, menu, variant == 0 ? "##mp_stuff" : "##mp_stuff_c", "Stuff", 0.5f, 0.8f,
		"##mp_stuff_body", "##mp_stuff_ab", s_stuffBody);
}

MP_SCREEN_ENTRY(renderMpStuff, renderMpStuffImpl(dialog, menu, 0))
MP_SCREEN_ENTRY(renderMpStuffViaChallenge, renderMpStuffImpl(dialog, menu, 1))

// [SECTION] quick team

/* A choice of team arrangement; the console stores it and replaces the
 * choice with the arrangement's game setup. */
static bool qtRootBigButton(const char *label, u8 param)
{
	const f32 s = qvguiScaleFactor();
	ImGui::PushID((int)param);
	const bool clicked = ImGui::Button(label, ImVec2(QT_BIG_BUTTON_W * s, QT_BIG_BUTTON_H * s));
	ImGui::PopID();
	if (clicked) {
		plain_Set(menuhandlerMpQuickTeamOption, param);
		qvguiPlaySound(SOUND_CONFIRM);
	}
	return clicked;
}

static void s_quickTeamBody(void *)
{
	qtRootBigButton("Players Only", 0);
	qtRootBigButton("Players and Simulants", 1);
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	qtRootBigButton("Player Teams", 2);
	qtRootBigButton("Players vs. Simulants", 3);
	qtRootBigButton("Player-Simulant Teams", 4);
}

MP_SCREEN_ENTRY(renderMpQuickTeam, ma_RenderScreen(dialog, menu, "##mp_qt_root", "Quick Team", 0.5f, 0.65f,
	"##mp_qt_root_body", "##mp_qt_root_ab", s_quickTeamBody))

static void s_quickTeamSetupBody(void *)
{
	const f32 s = qvguiScaleFactor();
	char text[MA_TEXT_CAP];
	hubPushRow("quick_team_scenario", "Scenario", &g_MpQuickTeamScenarioMenuDialog,
		s_text(mpMenuTextScenarioShortName, text, sizeof(text)));
	hubHandlerRow("Options", menuhandlerMpOpenOptions, 0, "");
	hubPushRow("arena", "Arena", &g_MpArenaMenuDialog, s_text(mpMenuTextArenaName, text, sizeof(text)));
	hubPushRow("quick_team_weapons", "Weapons", &g_MpQuickTeamWeaponsMenuDialog,
		s_text(mpMenuTextWeaponSetName, text, sizeof(text)));
	hubPushRow("limits", "Limits", &g_MpLimitsMenuDialog, "");
	if (!plain_IsHidden(menuhandlerQuickTeamSeparator, 0)) {
		s_sectionGap();
	}

	ImGui::PushItemWidth(DROPDOWN_W * s);
	for (s32 p = 0; p < QT_TEAM_PLAYERS; p++) {
		char label[48];
		snprintf(label, sizeof(label), "Player %d Team##mp_qt_pt%d", p + 1, p);
		renderHandlerDropdownRow(label, menuhandlerPlayerTeam, (u8)p, 0);
	}
	renderHandlerDropdownRow("Number Of Simulants##mp_qt_nsim", menuhandlerMpNumberOfSimulants, 0, 0);
	renderHandlerDropdownRow("Simulants Per Team##mp_qt_spt", menuhandlerMpSimulantsPerTeam, 0, 0);
	renderHandlerDropdownRow("Simulant Difficulty##mp_qt_sdiff", mpQuickTeamSimulantDifficultyHandler, 0, 0);
	ImGui::PopItemWidth();

	ImGui::Separator();
	ImGui::Dummy(ImVec2(0.0f, BUTTON_GAP * s));
	if (ImGui::Button("Finished Setup##mp_qt_fin", ImVec2(QT_FINISH_W * s, QT_FINISH_H * s))) {
		plain_Set(menuhandlerMpFinishedSetup, 0);
		qvguiPlaySound(SOUND_CONFIRM);
	}
	ImGui::Dummy(ImVec2(0.0f, BUTTON_GAP * s));
	ImGui::Separator();
	ImGui::Dummy(ImVec2(0.0f, SECTION_GAP * s));
	if (ImGui::Button("Save Settings##mp_qt_save", ImVec2(QT_FINISH_W * s, QT_SAVE_H * s))) {
		plain_Set(menuhandlerMpSaveSettings, 0);
		qvguiPlaySound(SOUND_CONFIRM);
	}
}

MP_SCREEN_ENTRY(renderMpQuickTeamGameSetup, ma_RenderScreen(dialog, menu, "##mp_qtgs", "Game Setup", 0.6f, 0.9f,
	"##mp_qtgs_body", "##mp_qtgs_ab", s_quickTeamSetupBody))

// [SECTION] registration

extern "C" void qvguiMenuMpAdvancedRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegister(&g_MpAdvancedSetupMenuDialog, renderMpAdvancedSetup, "MP Advanced Setup");
	qvguiHotswapRegister(&g_MpAdvancedSetupViaAdvChallengeMenuDialog, renderMpAdvancedSetupViaChallenge,
		"MP Advanced Setup (Challenge)");
	qvguiHotswapRegister(&g_MpQuickGoMenuDialog, renderMpQuickGo, "MP Quick Go");
	qvguiHotswapRegister(&g_MpQuickTeamMenuDialog, renderMpQuickTeam, "MP Quick Team");
	qvguiHotswapRegister(&g_MpQuickTeamGameSetupMenuDialog, renderMpQuickTeamGameSetup, "MP Quick Team Game Setup");
	qvguiHotswapRegister(&g_MpStuffMenuDialog, renderMpStuff, "MP Stuff");
	qvguiHotswapRegister(&g_MpStuffViaAdvChallengeMenuDialog, renderMpStuffViaChallenge, "MP Stuff (Challenge)");
	qvguiHotswapRegister(&g_MpPlayerSetupViaAdvMenuDialog, renderMpPlayerSetupViaAdv, "MP Player Setup (Adv)");
	qvguiHotswapRegister(&g_MpPlayerSetupViaAdvChallengeMenuDialog, renderMpPlayerSetupViaAdvChallenge,
		"MP Player Setup (Adv/Challenge)");
	qvguiHotswapRegister(&g_MpPlayerSetupViaQuickGoMenuDialog, renderMpPlayerSetupViaQuickGo,
		"MP Player Setup (Quick Go)");
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: Batch 7 MP Advanced Setup registered (10 dialogs)");
}

extern "C" void qvguiMenuMpAdvancedResetRegistrationForTests(void)
{
	s_Registered = false;
}
