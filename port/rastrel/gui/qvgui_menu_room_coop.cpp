/*
 * The room screen's campaign and counter-operative tabs. Both pick a
 * mission from a fixed table and a difficulty; the counter-operative tab
 * also picks the lobby player who plays the enemy side. Nothing here is a
 * room setting: the choices leave only with the start request the frame
 * builds (roomCoopStagenum and its siblings), so these tabs never mark the
 * settings dirty. Only the leader edits; everyone else sees the controls
 * disabled.
 *
 * The enemy player is kept as a lobby index and resolved to a client id
 * every frame, so the choice follows the index (a player leaving moves the
 * choice to whoever holds that index, or to the first player).
 */
#include <stdio.h>
#include <string.h>

#include "net.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_menu_room_internal.h"
#include "qvgui_widgets.h"

#define SOUND_VALUE 10
#define ANTI_NONE 255

struct mission_entry {
	const char *name;
	u8 stagenum;
};

static const mission_entry s_Missions[] = {
	{"vadoDoze Central - Defection", 0x30},
	{"vadoDoze Research - Investigation", 0x33},
	{"vadoDoze Central - Extraction", 0x35},
	{"Zidududivi Villa - Hostage One", 0x36},
	{"Chicago - Stealth", 0x37},
	{"G5 Building - Reconnaissance", 0x38},
	{"Area 51 - Infiltration", 0x2f},
	{"Area 51 - Rescue", 0x39},
	{"Area 51 - Escape", 0x3a},
	{"Air Base - Espionage", 0x3b},
	{"Air Force One - Antiterrorism", 0x31},
	{"Crash Site - Confrontation", 0x3c},
	{"Pelagic II - Exploration", 0x3d},
	{"Deep Sea - Nullify Threat", 0x3e},
	{"Zidududivi Institute - Defense", 0x3f},
	{"Attack Ship - Covert Assault", 0x34},
	{"Zozevo Ruins - Battle Shrine", 0x40},
};
#define MISSION_COUNT ((s32)(sizeof(s_Missions) / sizeof(s_Missions[0])))

static const char *const s_DiffNames[] = {"Agent", "Special Agent", "Velnar Agent"};
#define DIFF_COUNT 3

static s32 s_CampaignMission;
static s32 s_CampaignDiff;
static s32 s_CounterOpMission;
static s32 s_CounterOpDiff;
static s32 s_CounterOpPlayer;
static u8 s_CounterOpClientId = ANTI_NONE;

static const ImVec4 s_LabelColour(0.7f, 0.7f, 0.9f, 1.0f);


static s32 s_clampIndex(s32 v, s32 count)
{
	return v < 0 ? 0 : v >= count ? count - 1 : v;
}

static void s_label(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, s_LabelColour);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_disabledText(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static f32 s_comboWidth(f32 panelW)
{
	return panelW - 2.0f * ImGui::GetStyle().WindowPadding.x;
}

/* A combo over a fixed table; a choice stores its index and plays the value sound. */
static void s_tableCombo(const char *id, s32 *index, const char *(*nameAt)(s32), s32 count, f32 width)
{
	*index = s_clampIndex(*index, count);
	ImGui::SetNextItemWidth(width);
	if (roomBeginCombo(id, nameAt(*index))) {
		for (s32 i = 0; i < count; i++) {
			const bool selected = i == *index;
			if (ImGui::Selectable(nameAt(i), selected)) {
				*index = i;
				qvguiPlaySound(SOUND_VALUE);
			}
			if (selected) {
				ImGui::SetItemDefaultFocus();
			}
		}
		ImGui::EndCombo();
	}
}

static const char *s_missionName(s32 i)
{
	return s_Missions[i].name;
}

static const char *s_diffName(s32 i)
{
	return s_DiffNames[i];
}

static bool s_beginPanel(const char *id, f32 panelW, f32 panelH)
{
	return ImGui::BeginChild(id, ImVec2(panelW, panelH), ImGuiChildFlags_None, ImGuiWindowFlags_NavFlattened);
}

void renderCampaignTab(f32 panelW, f32 panelH, bool leader)
{
	if (s_beginPanel("##room_coop_settings", panelW, panelH)) {
		const f32 comboW = s_comboWidth(panelW);
		ImGui::BeginDisabled(!leader);
		s_label("Mission");
		s_tableCombo("##mission", &s_CampaignMission, s_missionName, MISSION_COUNT, comboW);
		s_label("Difficulty");
		s_tableCombo("##diff", &s_CampaignDiff, s_diffName, DIFF_COUNT, comboW);
		ImGui::Separator();
		s_label("Options");
		bool ff = g_NetCoopFriendlyFire != 0;
		if (ImGui::Checkbox("Friendly Fire", &ff)) {
			g_NetCoopFriendlyFire = ff ? 1 : 0;
			qvguiPlaySound(SOUND_VALUE);
		}
		ImGui::EndDisabled();
		s_disabledText("Drop-in co-op: players join at next safe spawn.");
		s_disabledText("Up to 4 players. Offline: same code path, local authority.");
	}
	ImGui::EndChild();
}

/* The name a lobby player shows, cut to the view's name field. */
static void s_playerLabel(const lobbyplayer_view &v, char *out, size_t size)
{
	snprintf(out, size, "%.*s%s", (int)sizeof(v.name) - 1, v.name, v.isLocal ? " (you)" : "");
}

/*
 * The enemy player for this frame. With fewer than two players there is
 * nobody to play against: the client id goes back to none, so a start
 * with a departed player's id is refused instead of being sent.
 */
static void s_resolveCounterOpPlayer(char *preview, size_t size)
{
	const s32 count = lobbyGetPlayerCount();
	snprintf(preview, size, "Player 2");
	if (count <= 1) {
		s_CounterOpClientId = ANTI_NONE;
		return;
	}
	lobbyplayer_view v = {};
	if (s_CounterOpPlayer >= 0 && s_CounterOpPlayer < count && lobbyGetPlayerInfo(s_CounterOpPlayer, &v)) {
		s_CounterOpClientId = v.clientId;
		s_playerLabel(v, preview, size);
		return;
	}
	for (s32 i = 0; i < count; i++) {
		if (lobbyGetPlayerInfo(i, &v)) {
			s_CounterOpPlayer = i;
			s_CounterOpClientId = v.clientId;
			s_playerLabel(v, preview, size);
			return;
		}
	}
	// Nobody answered: no choice to send.
	s_CounterOpClientId = ANTI_NONE;
}

static void s_counterOpPlayerRows(void)
{
	const s32 count = lobbyGetPlayerCount();
	for (s32 i = 0; i < count; i++) {
		lobbyplayer_view v = {};
		if (!lobbyGetPlayerInfo(i, &v)) {
			continue;
		}
		// The row's label is only its id: a name from the network is drawn
		// as it is, never read as a label with "##" in it.
		char id[24];
		snprintf(id, sizeof(id), "##anti%d", (int)i);
		const bool selected = i == s_CounterOpPlayer;
		const ImVec2 at = ImGui::GetCursorPos();
		if (ImGui::Selectable(id, selected, ImGuiSelectableFlags_AllowOverlap)) {
			s_CounterOpPlayer = i;
			s_CounterOpClientId = v.clientId;
			qvguiPlaySound(SOUND_VALUE);
		}
		if (selected) {
			ImGui::SetItemDefaultFocus();
		}
		ImGui::SameLine();
		ImGui::SetCursorPos(at);
		char text[64];
		s_playerLabel(v, text, sizeof(text));
		ImGui::TextUnformatted(text);
	}
}

static void s_counterOpPlayerCombo(f32 width)
{
	char preview[64];
	s_resolveCounterOpPlayer(preview, sizeof(preview));
	// The preview is drawn over the combo's frame by hand: the combo would
	// cut a name at a "##" in it.
	const ImVec2 frameMin = ImGui::GetCursorScreenPos();
	const ImVec2 frameMax(frameMin.x + width - ImGui::GetFrameHeight(), frameMin.y + ImGui::GetFrameHeight());
	ImGui::SetNextItemWidth(width);
	const bool open = roomBeginCombo("##antiplayer", "");
	if (open) {
		s_counterOpPlayerRows();
		ImGui::EndCombo();
	}
	const ImGuiStyle &style = ImGui::GetStyle();
	const ImVec2 textAt(frameMin.x + style.FramePadding.x, frameMin.y + style.FramePadding.y);
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->PushClipRect(frameMin, frameMax, true);
	dl->AddText(textAt, ImGui::GetColorU32(ImGuiCol_Text), preview, preview + strlen(preview));
	dl->PopClipRect();
}

void renderCounterOpTab(f32 panelW, f32 panelH, bool leader)
{
	if (s_beginPanel("##room_anti_settings", panelW, panelH)) {
		const f32 comboW = s_comboWidth(panelW);
		ImGui::BeginDisabled(!leader);
		s_label("Mission");
		s_tableCombo("##antimission", &s_CounterOpMission, s_missionName, MISSION_COUNT, comboW);
		s_label("Counter-Op Player");
		ImGui::SameLine();
		s_disabledText("(plays as Doroz side)");
		s_counterOpPlayerCombo(comboW);
		s_label("Difficulty");
		s_tableCombo("##antidiff", &s_CounterOpDiff, s_diffName, DIFF_COUNT, comboW);
		ImGui::EndDisabled();
		s_disabledText("One player plays on the Doroz/enemy side.");
		s_disabledText("Counter-op player assignment syncs with R-4 settings protocol.");
	}
	ImGui::EndChild();
}

u8 roomCoopStagenum(void)
{
	return s_Missions[s_clampIndex(s_CampaignMission, MISSION_COUNT)].stagenum;
}

s32 roomCoopDifficulty(void)
{
	return s_clampIndex(s_CampaignDiff, DIFF_COUNT);
}

u8 roomAntiStagenum(void)
{
	return s_Missions[s_clampIndex(s_CounterOpMission, MISSION_COUNT)].stagenum;
}

s32 roomAntiDifficulty(void)
{
	return s_clampIndex(s_CounterOpDiff, DIFF_COUNT);
}

u8 roomAntiClientId(void)
{
	return s_CounterOpClientId;
}

void roomCoopReset(void)
{
	s_CampaignMission = 0;
	s_CampaignDiff = 0;
	s_CounterOpMission = 0;
	s_CounterOpDiff = 0;
	s_CounterOpPlayer = 0;
	s_CounterOpClientId = ANTI_NONE;
}
