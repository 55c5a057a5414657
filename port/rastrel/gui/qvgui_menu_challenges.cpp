/*
 * The combat-simulator challenges: the challenges open to the players with
 * the player counts (1 to 4) for which the menu's player has completed
 * each, a detail panel, and Accept Challenge, which starts the highlighted
 * challenge's ready-made match at once. One screen draws the challenge
 * list, the completed-challenges list and the challenges root dialog.
 *
 * The challenge table and its completions belong to the console challenge
 * code; the screen only keeps which slot is highlighted. The highlight is
 * re-seeded from the challenge code's auto-focus (the challenge after the
 * highest one the player has finished, at least the fifth) whenever the
 * screen is left, so each visit starts on the next challenge to play;
 * otherwise it survives between frames and reopenings.
 *
 * Keys: Up and Down move the highlight while the list has focus; the menu
 * Accept press triggers Accept Challenge (always focused while a challenge
 * is highlighted); Cancel leaves by the challenges node's "back" edge.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] layout
 *   [SECTION] list
 *   [SECTION] details
 *   [SECTION] screen
 *   [SECTION] registration
 */
#include "qvgui_menu_challenges.h"

#include <stdio.h>

#include "game/challenge.h"
#include "game/menu.h"
#include "inputctx.h"
#include "matchconfig.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

extern "C" {
extern struct menudialogdef g_MpChallengesMenuDialog;
extern struct menudialogdef g_MpChallengeListOrDetailsMenuDialog;
extern struct menudialogdef g_MpCompletedChallengesMenuDialog;
}

#define SOUND_VALUE 10
#define SOUND_CANCEL 13

#define CHAL_WINDOW_FLAGS                                                                                   \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |                     \
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |            \
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)

#define CHAL_TITLE_BAND 39.0f
#define CHAL_FOOTER 75.0f
#define CHAL_MAX_PLAYERS 4

// [SECTION] state

static s32 s_SelectedSlot = 0;
static bool s_NeedsInit = true;
static bool s_FocusPending = true;
static bool s_Registered = false;

static const ImVec4 k_Done(0.1f, 0.9f, 0.1f, 1.0f);
static const ImVec4 k_NotDoneMark(0.2f, 0.2f, 0.25f, 1.0f);
static const ImVec4 k_NotDoneLabel(0.35f, 0.35f, 0.4f, 0.9f);
static const ImVec4 k_Name(1.0f, 0.85f, 0.3f, 1.0f);

// [SECTION] layout

namespace {

using Layout = QvMenuLayout;

ImVec4 s_titleGlow(void)
{
	return ImGui::ColorConvertU32ToFloat4(qvguiImU32TitleGlow(255));
}

/* The window's fill, the dialog frame and the centred title over a glow. */
void s_frame(const Layout &L, const char *title)
{
	ImDrawList *dl = ImGui::GetWindowDrawList();
	dl->AddRectFilled(ImVec2(L.x, L.y), ImVec2(L.x + L.w, L.y + L.h), qvguiPalImU32(4, 255));
	qvguiDrawQvDialog(L.x, L.y, L.w, L.h, title, 1);
	const f32 band = CHAL_TITLE_BAND * L.scale;
	qvguiDrawTextGlow(L.x + 8.0f * L.scale, L.y + 2.0f * L.scale, L.w - 16.0f * L.scale, band - 4.0f * L.scale);
	const ImVec2 ts = ImGui::CalcTextSize(title);
	dl->AddText(ImVec2(L.x + (L.w - ts.x) * 0.5f, L.y + (band - ts.y) * 0.5f), qvguiPalImU32(3, 255), title);
	qvguiSetCursorBelowTitle(band);
}

/* Drawn unformatted: names are outside text. */
void s_coloured(const ImVec4 &col, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, col);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

bool s_validSlot(s32 slot, s32 count)
{
	return slot >= 0 && slot < count;
}

// [SECTION] list

void s_list(const Layout &L, s32 count)
{
	const f32 listW = ImGui::GetWindowWidth();
	s_coloured(s_titleGlow(), "Challenges");
	ImGui::Separator();
	ImGui::Spacing();
	s_coloured(ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled), "  Name                        1P 2P 3P 4P");
	ImGui::Separator();
	if (count <= 0) {
		ImGui::TextUnformatted("No challenges available.");
		return;
	}
	char label[96];
	for (s32 slot = 0; slot < count; slot++) {
		const char *name = challengeGetNameBySlot(slot);
		snprintf(label, sizeof(label), "%-28s##chal%d", name && *name ? name : "---", slot);
		const bool selected = slot == s_SelectedSlot;
		if (selected && s_FocusPending) {
			ImGui::SetKeyboardFocusHere();
			s_FocusPending = false;
		}
		if (ImGui::Selectable(label, selected, 0, ImVec2(0.62f * listW, 0.0f))) {
			s_SelectedSlot = slot;
			qvguiPlaySound(SOUND_VALUE);
		}
		for (s32 n = 1; n <= CHAL_MAX_PLAYERS; n++) {
			ImGui::SameLine(0.0f, n == 1 ? ImGui::GetStyle().ItemSpacing.x : 3.0f * L.scale);
			const bool done = challengeIsCompletedByChrWithNumPlayersBySlot(g_MpPlayerNum, slot, n) != 0;
			s_coloured(done ? k_Done : k_NotDoneMark, "\xE2\x97\x8F");
		}
	}
	if (ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows) && s_validSlot(s_SelectedSlot, count)) {
		if (qvguiMenuDownRepeat() && s_SelectedSlot + 1 < count) {
			s_SelectedSlot++;
			qvguiPlaySound(SOUND_VALUE);
		} else if (qvguiMenuUpRepeat() && s_SelectedSlot > 0) {
			s_SelectedSlot--;
			qvguiPlaySound(SOUND_VALUE);
		}
	}
}

// [SECTION] details

/* Whether Accept Challenge was pressed. */
bool s_details(s32 count)
{
	const bool valid = s_validSlot(s_SelectedSlot, count);
	const f32 bodyH = ImMax(qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y), 1.0f);
	if (ImGui::BeginChild("##chal_detail_body", ImVec2(0.0f, bodyH), ImGuiChildFlags_None,
			ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NoBackground)) {
		if (valid) {
			const char *name = challengeGetNameBySlot(s_SelectedSlot);
			if (name && *name) {
				s_coloured(k_Name, name);
			}
			ImGui::Separator();
			ImGui::Spacing();
			s_coloured(s_titleGlow(), "Completion:");
			static const char *const k_Counts[CHAL_MAX_PLAYERS] = { "1P", "2P", "3P", "4P" };
			for (s32 n = 1; n <= CHAL_MAX_PLAYERS; n++) {
				ImGui::SameLine();
				const bool done = challengeIsCompletedByChrWithNumPlayersBySlot(g_MpPlayerNum, s_SelectedSlot, n) != 0;
				s_coloured(done ? k_Done : k_NotDoneLabel, k_Counts[n - 1]);
			}
		}
		ImGui::Spacing();
		ImGui::Separator();
		ImGui::Spacing();
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextUnformatted("Select a challenge and press Accept to view the configuration and start the match.\n\n"
							   "Challenge settings (stage, weapons, simulants) are pre-configured. Winning unlocks "
							   "rewards.");
		ImGui::PopTextWrapPos();
	}
	ImGui::EndChild();
	bool accept = false;
	if (qvguiBeginActionBar("##chal_action_bar")) {
		ImGui::BeginDisabled(!valid);
		accept = qvguiActionBarButton("Accept Challenge", valid ? 1 : 0, ImGui::GetContentRegionAvail().x) != 0;
		ImGui::EndDisabled();
	}
	qvguiEndActionBar();
	return accept && valid;
}

void s_leave(void)
{
	s_NeedsInit = true;
}

} // namespace

// [SECTION] screen

extern "C" s32 renderChallenges(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	const s32 count = challengeGetNumAvailable();
	if (s_NeedsInit) {
		const s32 focus = challengeGetAutoFocusedIndex(g_MpPlayerNum);
		s_SelectedSlot = focus >= 0 && focus < count ? focus : 0;
		s_NeedsInit = false;
	}
	const Layout L = qvguiMenuLayout();
	ImGui::SetNextWindowPos(ImVec2(L.x, L.y));
	ImGui::SetNextWindowSize(ImVec2(L.w, L.h));
	if (!ImGui::Begin("##challenges", nullptr, CHAL_WINDOW_FLAGS)) {
		ImGui::End();
		return 1;
	}
	if (dialog && dialog->definition) {
		menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
	}
	if (ImGui::IsWindowAppearing()) {
		ImGui::SetWindowFocus();
		s_FocusPending = true;
	}
	s_frame(L, "Combat Challenges");

	const f32 margin = ImGui::GetStyle().WindowPadding.y;
	const f32 panelH = ImMax(L.h - (CHAL_TITLE_BAND + CHAL_FOOTER) * L.scale - margin, 1.0f);
	if (ImGui::BeginChild("##chal_list", ImVec2(0.45f * L.w, panelH), ImGuiChildFlags_Border,
			ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NoNavInputs)) {
		s_list(L, count);
	}
	ImGui::EndChild();
	ImGui::SameLine(0.0f, 12.0f * L.scale);
	bool accept = false;
	const f32 detailW = ImMax(ImGui::GetContentRegionAvail().x - 36.0f * L.scale, 1.0f);
	if (ImGui::BeginChild("##chal_detail", ImVec2(detailW, panelH), ImGuiChildFlags_Border, ImGuiWindowFlags_None)) {
		accept = s_details(count);
	}
	ImGui::EndChild();

	ImGui::SetCursorPosY(L.h - CHAL_FOOTER * L.scale + 12.0f * L.scale);
	ImGui::Separator();
	ImGui::Spacing();
	const f32 bw = 210.0f * L.scale;
	ImGui::SetCursorPosX((L.w - bw) * 0.5f);
	bool back = QvButton("Back", bw, 42.0f * L.scale);
	if (!accept && qvguiMenuCancelPressed()) {
		back = true;
	}
	ImGui::End();

	// After the window: both leave the screen, and the match start closes the menus.
	if (accept) {
		const s32 slot = s_SelectedSlot;
		sysLogPrintf(LOG_NOTE, "CHALLENGES: accepting slot %d", slot);
		s_leave();
		matchStartFromChallenge(slot);
	} else if (back) {
		qvguiPlaySound(SOUND_CANCEL);
		s_leave();
		menuGraphFirePop(MENU_TYPE_CHALLENGES, "back");
	}
	return 1;
}

extern "C" s32 renderCompletedChallenges(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	return renderChallenges(dialog, menu, winW, winH);
}

extern "C" s32 qvguiChallengesSelectedSlot(void)
{
	return s_SelectedSlot;
}

// [SECTION] registration

extern "C" void qvguiMenuChallengesRegister(void)
{
	if (!s_Registered) {
		qvguiHotswapRegister(&g_MpChallengeListOrDetailsMenuDialog, renderChallenges, "Combat Challenges");
		qvguiHotswapRegister(&g_MpCompletedChallengesMenuDialog, renderCompletedChallenges, "Completed Challenges");
		qvguiHotswapRegister(&g_MpChallengesMenuDialog, renderChallenges, "Combat Challenges (root)");
		s_Registered = true;
	}
	sysLogPrintf(LOG_NOTE, "qvgui_menu_challenges: registered (list/details + completed + Batch 12 root)");
}

extern "C" void qvguiMenuChallengesResetForTests(void)
{
	s_Registered = false;
	s_SelectedSlot = 0;
	s_NeedsInit = true;
	s_FocusPending = true;
}
