/*
 * Team Control: whether the next match is played in teams, which team each
 * participant slot of the match configuration is on, and one-click presets
 * that assign every slot. The console dialogs "Teams" and "Auto Team" both
 * show this screen.
 *
 * The screen keeps no state: every frame draws g_MatchConfig as it is
 * (options bit MATCH_OPTION_TEAMS, each slot's type and team), so changes
 * made by the room or the network show at once, and every change here is
 * made in place and marked for the room's next push to the server. Turning
 * teams off keeps every slot's team. A slot whose team is outside 0 to 7 is
 * shown on team 0 until a team is chosen for it.
 *
 * The presets are the room's team sort (applyTeamSort), so the room's
 * combo and these buttons can never disagree; names and colours are the
 * team table the HUD and the room draw.
 *
 * Index:
 *   [SECTION] teams
 *   [SECTION] panels
 *   [SECTION] window
 *   [SECTION] registration
 */
#include "qvgui_menu_adaptors.h"

#include <stdio.h>
#include <string.h>

#include "game/mpsetupmenu.h"
#include "inputctx.h"
#include "matchconfig.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_mainmenu.h"
#include "qvgui_menu_room_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

#define SOUND_CONFIRM 3
#define SOUND_VALUE 10
#define SOUND_BACK 13

#define TEAM_COUNT 8

static bool s_Registered = false;

// [SECTION] teams

static s32 s_slotCount(void)
{
	return g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS ? g_MatchConfig.numSlots : MATCHCONFIG_MAX_SLOTS;
}

static bool s_teamsOn(void)
{
	return (g_MatchConfig.options & MATCH_OPTION_TEAMS) != 0;
}

/* The team a slot is shown on: one outside the table reads as team 0. */
static s32 s_shownTeam(s32 team)
{
	return team >= 0 && team < TEAM_COUNT ? team : 0;
}

static ImVec4 s_teamColour(s32 team)
{
	const u32 c = qvguiHudGetTeamColor(s_shownTeam(team));
	return ImVec4((f32)((c >> 24) & 0xFF) / 255.0f, (f32)((c >> 16) & 0xFF) / 255.0f, (f32)((c >> 8) & 0xFF) / 255.0f,
			(f32)(c & 0xFF) / 255.0f);
}

static void s_changed(void)
{
	roomMarkSettingsDirty();
}

/* One line per preset click, with the teams it dealt, so a run shows what a click did. */
static void s_logPreset(const char *name)
{
	char list[MATCHCONFIG_MAX_SLOTS * 4 + 1];
	size_t len = 0;
	list[0] = '\0';
	const s32 n = s_slotCount();
	for (s32 i = 0; i < n && len + 5 < sizeof(list); i++) {
		len += (size_t)snprintf(list + len, sizeof(list) - len, i ? ",%u" : "%u", (u32)g_MatchConfig.slots[i].team);
	}
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: team setup preset \"%s\" slots=%d teams=%s", name, n, list);
}

static void applyTwoTeams(void)
{
	applyTeamSort(TEAMSORT_TWO_TEAMS);
	s_changed();
	s_logPreset("Two Teams");
}

static void applyThreeTeams(void)
{
	applyTeamSort(TEAMSORT_THREE_TEAMS);
	s_changed();
	s_logPreset("Three Teams");
}

static void applyFourTeams(void)
{
	applyTeamSort(TEAMSORT_FOUR_TEAMS);
	s_changed();
	s_logPreset("Four Teams");
}

static void applyHumansVsSims(void)
{
	applyTeamSort(TEAMSORT_HUMANS_VS_SIMS);
	s_changed();
	s_logPreset("Humans vs. Simulants");
}

static void applyHumanSimPairs(void)
{
	applyTeamSort(TEAMSORT_HUMAN_SIM_PAIRS);
	s_changed();
	s_logPreset("Human-Simulant Pairs");
}

// [SECTION] panels

/* The team's swatch, a dot one text line high: drawn, since the GUI's fonts carry no dot glyph. */
static void s_teamDot(s32 team)
{
	const f32 h = ImGui::GetTextLineHeight();
	const ImVec2 p = ImGui::GetCursorScreenPos();
	ImGui::Dummy(ImVec2(h, h));
	ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(p.x + 0.5f * h, p.y + 0.5f * h), 0.32f * h,
			ImGui::ColorConvertFloat4ToU32(s_teamColour(team)));
}

static void s_titleGlowText(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TitleGlow(0xFF));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_slotRow(s32 i, f32 panelW)
{
	matchslot &slot = g_MatchConfig.slots[i];
	ImGui::PushID(i);
	if (slot.type == MATCHSLOT_PLAYER) {
		ImGui::TextColored(ImVec4(0.3f, 1.0f, 0.3f, 1.0f), "[P]");
	} else {
		ImGui::TextColored(ImVec4(1.0f, 0.7f, 0.2f, 1.0f), "[B]");
	}
	ImGui::SameLine();
	char name[sizeof(slot.name) + 1];
	qvguiAdaptCopyText(slot.name, name, sizeof(name));
	ImGui::Text("%-14s", name[0] ? name : "---");
	ImGui::SameLine();
	const s32 team = s_shownTeam(slot.team);
	s_teamDot(team);
	ImGui::SameLine();
	ImGui::SetNextItemWidth(0.45f * panelW);
	char id[24];
	snprintf(id, sizeof(id), "##team%d", i);
	if (roomBeginCombo(id, qvguiHudGetTeamName(team))) {
		for (s32 t = 0; t < TEAM_COUNT; t++) {
			s_teamDot(t);
			ImGui::SameLine();
			char label[48];
			snprintf(label, sizeof(label), "%s##t%d_%d", qvguiHudGetTeamName(t), i, t);
			const bool selected = t == team;
			if (ImGui::Selectable(label, selected)) {
				slot.team = (u8)t;
				qvguiPlaySound(SOUND_VALUE);
				s_changed();
			}
			if (selected) {
				ImGui::SetItemDefaultFocus();
			}
		}
		ImGui::EndCombo();
	}
	ImGui::PopID();
}

static void s_slotsPanel(f32 w, f32 h)
{
	ImGui::BeginChild("##team_slots", ImVec2(w, h), true, ImGuiWindowFlags_NavFlattened);
	bool on = s_teamsOn();
	if (ImGui::Checkbox("Teams Enabled", &on)) {
		g_MatchConfig.options = on ? g_MatchConfig.options | MATCH_OPTION_TEAMS : g_MatchConfig.options & ~MATCH_OPTION_TEAMS;
		qvguiPlaySound(SOUND_VALUE);
		s_changed();
	}
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	if (s_teamsOn()) {
		s_titleGlowText("Slot Assignments");
		ImGui::Spacing();
		const s32 n = s_slotCount();
		for (s32 i = 0; i < n; i++) {
			s_slotRow(i, w);
		}
		if (n == 0) {
			ImGui::TextDisabled("No slots configured.");
		}
	} else {
		ImGui::TextDisabled("Enable teams above to assign players to teams.");
	}
	ImGui::EndChild();
}

static void s_presetsPanel(f32 w, f32 h, f32 s)
{
	ImGui::BeginChild("##team_presets", ImVec2(w, h), true, ImGuiWindowFlags_NavFlattened);
	s_titleGlowText("Auto Team Presets");
	ImGui::Separator();
	ImGui::Spacing();
	ImGui::TextDisabled("One click assigns all slots.");
	ImGui::Spacing();
	const bool on = s_teamsOn();
	const f32 bw = w - 2.0f * ImGui::GetStyle().WindowPadding.x;
	const f32 bh = 45.0f * s;
	ImGui::BeginDisabled(!on);
	if (QvButton("Two Teams", bw, bh)) {
		applyTwoTeams();
	}
	ImGui::Spacing();
	if (QvButton("Three Teams", bw, bh)) {
		applyThreeTeams();
	}
	ImGui::Spacing();
	if (QvButton("Four Teams", bw, bh)) {
		applyFourTeams();
	}
	ImGui::Separator();
	if (QvButton("Humans vs. Simulants", bw, bh)) {
		applyHumansVsSims();
	}
	ImGui::Spacing();
	if (QvButton("Human-Simulant Pairs", bw, bh)) {
		applyHumanSimPairs();
	}
	ImGui::EndDisabled();
	if (!on) {
		ImGui::Spacing();
		ImGui::TextDisabled("Enable teams to use presets.");
	}
	ImGui::EndChild();
}

// [SECTION] window

extern "C" s32 renderTeamSetup(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	struct menudialogdef *def = dialog ? menupoolDialogDef(dialog) : nullptr;
	f32 x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
	if (!qvguiMenuWindowBegin("##team_setup", &x, &y, &w, &h)) {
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
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: team setup OPEN (slots=%d teams=%d)", s_slotCount(), s_teamsOn() ? 1 : 0);
	}
	const f32 s = qvguiScaleFactor();
	const f32 titleH = 39.0f * s;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), qvguiPalImU32(4, -1));
	// The frame with its glow; the title goes in the middle of its strip.
	const f32 strip = drawQvWindowFrame(x, y, w, h, "");
	const char *title = "Team Control";
	const ImVec2 ts = ImGui::CalcTextSize(title);
	dl->AddText(ImVec2(x + (w - ts.x) * 0.5f, y + (strip - ts.y) * 0.5f), qvguiPalImU32(3, 0xFF), title);
	qvguiSetCursorBelowTitle(titleH);

	const f32 footerH = 75.0f * s;
	const f32 contentH = ImMax(h - titleH - footerH - 2.0f * ImGui::GetStyle().WindowPadding.y, 1.0f);
	s_slotsPanel(0.6f * w - 6.0f * s, contentH);
	ImGui::SameLine(0.0f, 12.0f * s);
	s_presetsPanel(0.4f * w - 6.0f * s, contentH, s);

	ImGui::SetCursorPosY(h - footerH + 12.0f * s);
	ImGui::Separator();
	ImGui::Spacing();
	const f32 doneW = 210.0f * s;
	ImGui::SetCursorPosX((w - doneW) * 0.5f);
	const bool done = QvButton("Done", doneW, 42.0f * s);
	// The press that opened the screen does not close it.
	if (done || (!appearing && qvguiMenuCancelPressed())) {
		qvguiPlaySound(SOUND_BACK);
		sysLogPrintf(LOG_NOTE, "MENU_IMGUI: team setup CLOSE via %s", done ? "Done" : "back");
		menuGraphFirePop(MENU_TYPE_MP_TEAM_SETUP, "done");
	}
	ImGui::End();
	return 1;
}

extern "C" s32 renderAutoTeam(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	return renderTeamSetup(dialog, menu, winW, winH);
}

// [SECTION] registration

extern "C" void qvguiMenuTeamSetupRegister(void)
{
	if (!s_Registered) {
		s_Registered = true;
		qvguiHotswapRegister(&g_MpTeamsMenuDialog, renderTeamSetup, "Team Control");
		qvguiHotswapRegister(&g_MpAutoTeamMenuDialog, renderAutoTeam, "Auto Team");
	}
	sysLogPrintf(LOG_NOTE, "qvgui_menu_teamsetup: registered");
}

extern "C" void qvguiMenuTeamSetupResetRegistrationForTests(void)
{
	s_Registered = false;
}
