/*
 * The in-match pause window (Rankings and Settings tabs, the read-only
 * debug shortcut list, the "End Match?" confirmation), the scoreboard shown
 * while its action is held, and the game-over hook. The GUI frame calls the
 * three overlays every frame; each draws only when its own state says so.
 *
 * Opening and closing share a 100 ms cool-down, so one press seen by both
 * the game and the window (or a press and its repeat) toggles only once.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] open, close and queries
 *   [SECTION] rows and settings text
 *   [SECTION] tabs
 *   [SECTION] modals
 *   [SECTION] pause window
 *   [SECTION] scoreboard and game-over hook
 */
#include "qvgui_pause_internal.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "config.h"
#include "framesvc.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/savebuffer.h"
#include "input.h"
#include "inputctx.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_bridge.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_mainmenu_internal.h"
#include "qvgui_nav.h"
#include "qvgui_prompts.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "qvmain.h"
#include "system.h"

// Keeps the pause and scoreboard state in file-level variables and redraws both overlays from live
// match data. Buttons in the pause window only set request flags; the modal functions, called
// later in the same frame, turn a flag into an ImGui popup and clear it when the popup is done.
// Opening takes the menu pool entry and may pause the match, and s_close undoes both, so the open
// flag should not be changed without them. Rankings tab and scoreboard share one row builder and
// one table renderer.
#define PAUSE_COOLDOWN_MS 100
#define SCORECARD_HOLD_MS 400
#define CONFIG_FILE "$S/qv.ini"

// [SECTION] state

namespace {

bool s_PauseMenuOpen;
// Set by opening and cleared by the first rendered frame that does not close the window. That
// frame ignores cancel, so the press that opened the window cannot also close it.
bool s_PauseJustOpened;
s32 s_PauseTab;
bool s_EndGameConfirm;
// ImGui frame number at which the popup was opened, or -1 for none. The modal uses it to ignore
// presses in its first frames.
s32 s_EndGameOpenFrame = -1;
bool s_ShortcutsModalArmed;
s32 s_ShortcutsOpenFrame = -1;
bool s_ScorecardVisible;
// Absolute time on the qvguiNowMs clock; 0 means no cool-down.
u32 s_PauseCooldownUntil;

const ImVec4 s_TeamColors[8] = {
	ImVec4(1.0f, 0.3f, 0.3f, 1.0f), ImVec4(0.3f, 0.5f, 1.0f, 1.0f), ImVec4(0.3f, 1.0f, 0.3f, 1.0f),
	ImVec4(1.0f, 1.0f, 0.3f, 1.0f), ImVec4(1.0f, 0.5f, 0.0f, 1.0f), ImVec4(0.8f, 0.3f, 1.0f, 1.0f),
	ImVec4(0.5f, 0.5f, 0.5f, 1.0f), ImVec4(1.0f, 1.0f, 1.0f, 1.0f),
};

const char *const s_ScenarioNames[6] = {
	"Combat", "Hold the Briefcase", "Hacker Central", "Dev i Viv", "King of the Hill", "Capture the Case",
};

// IsPopupOpen, OpenPopup and BeginPopupModal must all get this same string, because ImGui derives
// the popup's identity from it.
const char *const kEndGamePopup = "End Match?##pm_endgame_confirm";
const char *const kShortcutsPopup = "Debug Shortcuts##pm_shortcuts";

bool s_pauseInCooldown(void)
{
	// The end time itself is already allowed: after opening at 5000 the limit is 5100, so a close
	// at 5099 is ignored and one at 5100 works.
	return qvguiNowMs() < s_PauseCooldownUntil;
}

void s_pauseSetCooldown(void)
{
	s_PauseCooldownUntil = qvguiNowMs() + PAUSE_COOLDOWN_MS;
}

// Each flag is reset together with its frame number, so the next request starts its frame count
// afresh.
void s_clearRequests(void)
{
	s_EndGameConfirm = false;
	s_EndGameOpenFrame = -1;
	s_ShortcutsModalArmed = false;
	s_ShortcutsOpenFrame = -1;
}

/* The close itself; End Match uses it past the cool-down, since a window left
 * open over the ended match would keep its input context and the pause. */
void s_close(void)
{
	s_PauseMenuOpen = false;
	s_PauseJustOpened = false;
	s_clearRequests();
	// Pairs with the menupoolAcquire in qvguiPauseMenuOpen.
	menupoolRelease(MENU_TYPE_PAUSE_MENU);
	s_pauseSetCooldown();
	if (g_NetMode == 0) {
		mpSetPaused(0);
	}
}

ImVec4 s_teamColor(s32 team)
{
	// Clamps to the eight table entries: team -1 takes the first colour and team 9 the last.
	return s_TeamColors[team < 0 ? 0 : team > 7 ? 7 : team];
}

ImU32 s_teamRowBg(const QvguiScorecardRow &row)
{
	ImVec4 c = s_teamColor(row.team);
	// Only the opacity differs, so a player's row stands out from other rows of the same team.
	c.w = row.isPlayer ? 0.25f : 0.12f;
	return ImGui::ColorConvertFloat4ToU32(c);
}

} // namespace

// [SECTION] open, close and queries

extern "C" void qvguiPauseMenuOpen(void)
{
	// A refused open reports nothing; a caller that needs to know can ask qvguiIsPauseMenuOpen.
	if (s_pauseInCooldown()) {
		return;
	}
	menupoolAcquire(MENU_TYPE_PAUSE_MENU, nullptr, &g_CtxPauseMenu);
	s_PauseMenuOpen = true;
	s_PauseJustOpened = true;
	s_PauseTab = 0;
	s_clearRequests();
	s_pauseSetCooldown();
	// With any other g_NetMode this window does not pause the match. s_close makes the same test
	// before it unpauses.
	if (g_NetMode == 0) {
		mpSetPaused(1);
	}
}

extern "C" void qvguiPauseMenuClose(void)
{
	if (s_pauseInCooldown()) {
		return;
	}
	s_close();
}

extern "C" s32 qvguiIsPauseMenuOpen(void)
{
	return s_PauseMenuOpen ? 1 : 0;
}

/* The frame gate's name for the same question. */
extern "C" s32 qvguiPauseMenuIsOpen(void)
{
	return qvguiIsPauseMenuOpen();
}

// The value lasts only until the next qvguiScorecardRender, which overwrites it from the held
// actions.
extern "C" void qvguiScorecardSetVisible(s32 visible)
{
	s_ScorecardVisible = visible != 0;
}

extern "C" s32 qvguiIsScorecardVisible(void)
{
	return s_ScorecardVisible ? 1 : 0;
}

extern "C" s32 qvguiScorecardIsVisible(void)
{
	return qvguiIsScorecardVisible();
}

// Copies the state without changing it, so it can be called at any point in a frame.
void qvguiPauseGetState(QvguiPauseState *out)
{
	out->open = s_PauseMenuOpen;
	out->justOpened = s_PauseJustOpened;
	out->tab = s_PauseTab;
	out->endGameConfirm = s_EndGameConfirm;
	out->endGameOpenFrame = s_EndGameOpenFrame;
	out->shortcutsArmed = s_ShortcutsModalArmed;
	out->shortcutsOpenFrame = s_ShortcutsOpenFrame;
	out->scorecardVisible = s_ScorecardVisible;
	out->cooldownUntil = s_PauseCooldownUntil;
}

// Resets the variables only. It neither releases the menu pool entry nor unpauses the match, so it
// does not replace s_close for an open window.
void qvguiPauseReset(void)
{
	s_PauseMenuOpen = false;
	s_PauseJustOpened = false;
	s_PauseTab = 0;
	s_clearRequests();
	s_ScorecardVisible = false;
	s_PauseCooldownUntil = 0;
}

// [SECTION] rows and settings text

s32 qvguiPauseBuildScorecardData(QvguiScorecardRow *rows, s32 max)
{
	ranking ranks[QVGUI_SCORECARD_MAX_ROWS + 1];
	// Zeroed so that an entry left unfilled has a null mpchr and becomes a "?" row below.
	memset(ranks, 0, sizeof(ranks));
	s32 n = mpGetPlayerRankings(ranks);
	// Two limits apply in turn, the local array's capacity and then the caller's max. A negative
	// count becomes 0.
	n = n < 0 ? 0 : n > QVGUI_SCORECARD_MAX_ROWS ? QVGUI_SCORECARD_MAX_ROWS : n;
	n = n < max ? n : max;
	for (s32 i = 0; i < n; i++) {
		QvguiScorecardRow &row = rows[i];
		memset(&row, 0, sizeof(row));
		const mpchrconfig *chr = ranks[i].mpchr;
		if (!chr) {
			// The row is kept with zero counts rather than dropped, so the rows after it keep
			// their rank numbers.
			snprintf(row.name, sizeof(row.name), "?");
			continue;
		}
		size_t len = 0;
		// Stops at 14 characters, the end of the field, a terminator or a newline, whichever comes
		// first, so the source name need not be terminated. "Ann\n" gives "Ann".
		while (len < 14 && len < sizeof(chr->name) && chr->name[len] && chr->name[len] != '\n') {
			len++;
		}
		memcpy(row.name, chr->name, len);
		row.name[len] = '\0';
		const s32 slot = (s32)ranks[i].teamnum;
		for (s32 j = 0; j < MP_MAX_PARTICIPANTS; j++) {
			// The entry for the row's own slot is left out: counts of 2, 1 and 3 for a row in slot
			// 1 add up to 5.
			if (j != slot) {
				row.kills += chr->killcounts[j];
			}
		}
		row.score = ranks[i].score;
		row.deaths = chr->numdeaths;
		row.team = chr->team;
		// Slots 0 to 7 are players, the same split as the low eight bits of the slot mask in
		// qvguiPauseComposeSettings.
		row.isPlayer = slot >= 0 && slot < 8;
	}
	return n;
}

void qvguiPauseComposeSettings(QvguiPauseSettingsText *out)
{
	// Also sets optionCount to 0, which the option loop below uses as its write index.
	memset(out, 0, sizeof(*out));
	const u8 scenario = qvguiPauseGetScenario();
	snprintf(out->scenario, sizeof(out->scenario), "Scenario:    %s", scenario < 6 ? s_ScenarioNames[scenario] : "Unknown");
	snprintf(out->arena, sizeof(out->arena), "Arena:       %s", qvguiPauseGetStageName(qvguiPauseGetStagenum()));
	const u8 t = qvguiPauseGetTimelimit();
	// The limit is stored as minutes minus one: 0 shows "1 min", 59 shows "60 min", and 60 or more
	// means no limit.
	if (t < 60) {
		snprintf(out->timeLimit, sizeof(out->timeLimit), "Time Limit:  %d min", t + 1);
	} else {
		snprintf(out->timeLimit, sizeof(out->timeLimit), "Time Limit:  None");
	}
	const u8 p = qvguiPauseGetScorelimit();
	// Also stored minus one: 0 shows 1, 99 shows 100, and 100 or more means none.
	if (p < 100) {
		snprintf(out->scoreLimit, sizeof(out->scoreLimit), "Score Limit: %d", p + 1);
	} else {
		snprintf(out->scoreLimit, sizeof(out->scoreLimit), "Score Limit: None");
	}
	char time[40] = "";
	formatTime(time, sizeof(time), lvGetStageTime60(), 2);
	snprintf(out->matchTime, sizeof(out->matchTime), "Match Time:  %s", time);
	static const struct {
		u32 bit;
		const char *name;
	} kOptions[] = { { 0x01, "One Hit Kills" }, { 0x02, "Teams Enabled" }, { 0x40, "Slow Motion" },
		{ 0x100, "Fast Movement" } };
	const u32 options = qvguiPauseGetOptions();
	for (const auto &o : kOptions) {
		if (options & o.bit) {
			// Stores a pointer to a string literal, which stays valid after the return and must
			// not be freed. Options of 0x42 give "Teams Enabled", then "Slow Motion".
			out->options[out->optionCount++] = o.name;
		}
	}
	const u64 slots = qvguiPauseGetChrSlots();
	// Bits 0 to 7 are players and bits 8 to 39 are bots: 0x0703 gives 2 players and 3 bots.
	const s32 players = __builtin_popcountll(slots & 0xFFull);
	const s32 bots = __builtin_popcountll((slots >> 8) & 0xFFFFFFFFull);
	snprintf(out->counts, sizeof(out->counts), "Players: %d   Bots: %d", players, bots);
}

// [SECTION] tabs

namespace {

/* The Rankings tab's and the scoreboard's table; they differ in ids, widths and tints. */
struct TableLook {
	const char *id;
	// All six entries are filled; the renderer skips entry 2 when teams are off.
	const char *cols[6];
	f32 widths[6]; /* unscaled; the name column stretches */
	ImVec4 header;
	// Opacity from 0 to 255 for the player's row tint, used only when teams are off.
	u8 soloPlayerAlpha;
};

const TableLook kRankingsLook = { "##rankings_tbl", { "#", "Name", "Team", "Score", "Kills", "Deaths" },
	{ 32, 0, 50, 60, 55, 60 }, ImVec4(0.7f, 0.8f, 1.0f, 1.0f), 40 };
const TableLook kScorecardLook = { "##sc_tbl", { "#", "Name", "T", "Score", "K", "D" }, { 28, 0, 36, 52, 40, 40 },
	ImVec4(0.5f, 0.6f, 0.8f, 0.9f), 35 };

void s_renderRowsTable(const TableLook &look, const QvguiScorecardRow *rows, s32 count, ImVec2 size)
{
	const f32 s = qvguiScaleFactor();
	// Read once, because the column count, the column setup and the cells of each row must agree
	// on whether the team column exists.
	const bool teams = (qvguiPauseGetOptions() & 0x02) != 0;
	const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_PadOuterX;
	// EndTable may be called only after BeginTable has returned true, hence the early return.
	if (!ImGui::BeginTable(look.id, teams ? 6 : 5, flags, size)) {
		return;
	}
	for (s32 c = 0; c < 6; c++) {
		if (c == 2 && !teams) {
			continue;
		}
		if (c == 1) {
			ImGui::TableSetupColumn(look.cols[c], ImGuiTableColumnFlags_WidthStretch);
		} else {
			ImGui::TableSetupColumn(look.cols[c], ImGuiTableColumnFlags_WidthFixed, look.widths[c] * s);
		}
	}
	ImGui::PushStyleColor(ImGuiCol_Text, look.header);
	ImGui::TableHeadersRow();
	ImGui::PopStyleColor();
	for (s32 i = 0; i < count; i++) {
		const QvguiScorecardRow &row = rows[i];
		ImGui::TableNextRow();
		if (teams) {
			// RowBg1 is painted over the alternating stripes that the RowBg table flag puts in
			// RowBg0, so both stay visible.
			ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, s_teamRowBg(row));
		} else if (row.isPlayer) {
			ImGui::TableSetBgColor(ImGuiTableBgTarget_RowBg1, IM_COL32(255, 230, 100, look.soloPlayerAlpha));
		}
		ImGui::TableNextColumn();
		ImGui::Text("%d.", i + 1);
		ImGui::TableNextColumn();
		if (row.isPlayer) {
			ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.95f, 0.7f, 1.0f));
		}
		ImGui::TextUnformatted(row.name);
		if (row.isPlayer) {
			ImGui::PopStyleColor();
		}
		if (teams) {
			ImGui::TableNextColumn();
			// The same upper clamp as the colour lookup, so label and colour agree. Teams count
			// from 0 but show from 1: team 0 is "T1", and anything above 7 is "T8".
			const s32 team = row.team > 7 ? 7 : row.team;
			ImGui::TextColored(s_teamColor(team), "T%d", team + 1);
		}
		ImGui::TableNextColumn();
		ImGui::Text("%d", row.score);
		ImGui::TableNextColumn();
		ImGui::Text("%d", row.kills);
		ImGui::TableNextColumn();
		ImGui::Text("%d", row.deaths);
	}
	ImGui::EndTable();
}

void s_renderRankingsTab(void)
{
	// Rebuilt on each call rather than cached, so the ranks follow the running match.
	QvguiScorecardRow rows[QVGUI_SCORECARD_MAX_ROWS];
	const s32 n = qvguiPauseBuildScorecardData(rows, QVGUI_SCORECARD_MAX_ROWS);
	s_renderRowsTable(kRankingsLook, rows, n, ImVec2(0.0f, 0.0f));
}

void s_renderSettingsTab(void)
{
	QvguiPauseSettingsText t;
	qvguiPauseComposeSettings(&t);
	ImGui::TextUnformatted(t.scenario);
	ImGui::TextUnformatted(t.arena);
	ImGui::TextUnformatted(t.timeLimit);
	ImGui::TextUnformatted(t.scoreLimit);
	ImGui::TextUnformatted(t.matchTime);
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	ImGui::TextUnformatted("Options:");
	for (s32 i = 0; i < t.optionCount; i++) {
		ImGui::BulletText("%s", t.options[i]);
	}
	ImGui::TextUnformatted(t.counts);
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	ImGui::TextDisabled("Controls");
	// Read back from the input settings every frame, so the box also follows a change made
	// elsewhere. The file is written only in the frame the box is toggled.
	bool invert = inputControllerGetInvertRStickY(0) != 0;
	if (qvguiCheckbox("Invert Y-Axis", &invert)) {
		inputControllerSetInvertRStickY(0, invert ? 1 : 0);
		configSave(CONFIG_FILE);
	}
}

/* A tab-row button: sound 3 on press, the edge glow while hovered, active or focused. */
bool s_tabButton(const char *label, ImVec2 size)
{
	const bool pressed = ImGui::Button(label, size);
	if (pressed) {
		qvguiPlaySound(3);
	}
	if (ImGui::IsItemHovered() || ImGui::IsItemActive() || ImGui::IsItemFocused()) {
		// The rectangle and the state queries refer to the last submitted item, so nothing may be
		// drawn between the button and this block.
		const ImVec2 a = ImGui::GetItemRectMin();
		const ImVec2 b = ImGui::GetItemRectMax();
		qvguiDrawButtonEdgeGlow(a.x, a.y, b.x - a.x, b.y - a.y, ImGui::IsItemActive() ? 1 : 0);
	}
	return pressed;
}

// [SECTION] modals

s32 pauseGraphEndMission(void *userdata)
{
	(void)userdata;
	// The abort is recorded first, so it is already in place when mainEndStage runs.
	qvguiPauseSetPlayerAborted();
	mainEndStage();
	return 0;
}

void s_renderEndGameConfirm(void)
{
	const f32 s = qvguiScaleFactor();
	const s32 frame = ImGui::GetFrameCount();
	// The flag stays set while the modal is up; the IsPopupOpen test keeps OpenPopup and the frame
	// stamp from being repeated each frame.
	if (s_EndGameConfirm && !ImGui::IsPopupOpen(kEndGamePopup)) {
		ImGui::OpenPopup(kEndGamePopup);
		s_EndGameOpenFrame = frame;
	}
	if (!s_EndGameConfirm) {
		return;
	}
	ImGui::SetNextWindowSize(ImVec2(460.0f * s, 0.0f));
	if (!ImGui::BeginPopupModal(kEndGamePopup, nullptr,
			ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
				ImGuiWindowFlags_NoSavedSettings)) {
		// Closed by the GUI library: the request goes with it.
		s_EndGameConfirm = false;
		s_EndGameOpenFrame = -1;
		return;
	}
	qvguiPopupDarkenBehind(0.65f);
	// The opening frame counts as 0. Opened at frame 100, the modal ignores presses through frame
	// 102 and accepts them from 103. A missing stamp counts as 6, past both thresholds.
	const s32 framesOpen = s_EndGameOpenFrame < 0 ? 6 : frame - s_EndGameOpenFrame;
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TitleGlow(255));
	ImGui::TextUnformatted("End Match?");
	ImGui::PopStyleColor();
	ImGui::Separator();
	ImGui::Spacing();
	ImGui::TextWrapped("End the current match? Final rankings will be shown.");
	ImGui::Spacing();
	bool end = false, cancel = false;
	// Puts keyboard focus on the next widget, Cancel, through the first five frames.
	if (framesOpen < 5) {
		ImGui::SetKeyboardFocusHere();
	}
	// The button call must stay on the left of the &&, or the button would not be drawn at all
	// during the first three frames.
	if (ImGui::Button("Cancel##pmendgame", ImVec2(150.0f * s, 0.0f)) && framesOpen > 2) {
		cancel = true;
	}
	ImGui::SetItemDefaultFocus();
	ImGui::SameLine();
	ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.1f, 0.1f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.15f, 0.15f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 0.2f, 0.2f, 1.0f));
	if (ImGui::Button("End Match##pmendgame", ImVec2(150.0f * s, 0.0f)) && framesOpen > 2) {
		end = true;
	}
	ImGui::PopStyleColor(3);
	if (framesOpen > 2) {
		end = end || qvguiMenuAcceptPressed();
		cancel = cancel || qvguiMenuCancelPressed();
	}
	if (end) {
		qvguiPlaySound(3);
		menuGraphFireSceneOp(MENU_TYPE_PAUSE_MENU, "end_mission", pauseGraphEndMission, nullptr);
		ImGui::CloseCurrentPopup();
		// The early return needs its own EndPopup. s_close then clears the request, and the
		// cleared open flag tells qvguiPauseMenuRender to skip the rest of its input handling.
		ImGui::EndPopup();
		s_close();
		return;
	}
	if (cancel) {
		qvguiPlaySound(13);
		// Without this the next frame would find a request without a popup and open it again.
		s_EndGameConfirm = false;
		s_EndGameOpenFrame = -1;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

void s_renderShortcuts(void)
{
	const f32 s = qvguiScaleFactor();
	const s32 frame = ImGui::GetFrameCount();
	if (s_ShortcutsModalArmed && !ImGui::IsPopupOpen(kShortcutsPopup)) {
		ImGui::OpenPopup(kShortcutsPopup);
		s_ShortcutsOpenFrame = frame;
	}
	if (!s_ShortcutsModalArmed) {
		return;
	}
	ImGui::SetNextWindowSize(ImVec2(640.0f * s, 520.0f * s));
	if (!ImGui::BeginPopupModal(kShortcutsPopup, nullptr,
			ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
				ImGuiWindowFlags_NoSavedSettings)) {
		s_ShortcutsModalArmed = false;
		s_ShortcutsOpenFrame = -1;
		return;
	}
	qvguiPopupDarkenBehind(0.65f);
	const s32 framesOpen = s_ShortcutsOpenFrame < 0 ? 6 : frame - s_ShortcutsOpenFrame;
	const ImU32 glow = qvguiImU32TitleGlow(255);
	ImGui::PushStyleColor(ImGuiCol_Text, glow);
	ImGui::TextUnformatted("Debug Shortcuts");
	ImGui::PopStyleColor();
	ImGui::SameLine();
	ImGui::TextDisabled("(read-only)");
	ImGui::Separator();
	ImGui::Spacing();
	// Leaves 110 scaled units of the 520-high window for the title above and the Close button
	// below.
	if (ImGui::BeginChild("##shortcuts_list", ImVec2(0.0f, 520.0f * s - 110.0f * s), ImGuiChildFlags_Border)) {
		s32 count = 0;
		const QvguiDebugShortcut *all = qvguiDebugShortcutsGetAll(&count);
		bool anyShown = false;
		// One pass over the whole list per category groups the entries whatever their order in the
		// list.
		for (s32 cat = 0; cat <= 5; cat++) {
			bool catShown = false;
			for (s32 i = 0; all && i < count; i++) {
				const QvguiDebugShortcut &e = all[i];
				if ((s32)e.cat != cat || e.dev_only) {
					continue;
				}
				// The heading waits for the first entry that is shown, so a category with nothing
				// but dev_only entries gets none.
				if (!catShown) {
					if (anyShown) {
						ImGui::Spacing();
					}
					ImGui::PushStyleColor(ImGuiCol_Text, glow);
					ImGui::TextUnformatted(qvguiDebugShortcutCatName(cat));
					ImGui::PopStyleColor();
					ImGui::Separator();
					catShown = anyShown = true;
				}
				ImGui::TextUnformatted(e.combo ? e.combo : "");
				ImGui::SameLine(170.0f * s);
				ImGui::PushTextWrapPos(0.0f);
				ImGui::TextUnformatted(e.description ? e.description : "");
				ImGui::PopTextWrapPos();
			}
		}
		if (!anyShown) {
			ImGui::TextDisabled("No debug shortcuts registered.");
		}
	}
	// ImGui wants EndChild even when BeginChild returned false, so it stands outside the block.
	ImGui::EndChild();
	ImGui::Spacing();
	if (framesOpen < 5) {
		ImGui::SetKeyboardFocusHere();
	}
	bool close = ImGui::Button("Close##pmshortcuts", ImVec2(150.0f * s, 0.0f)) && framesOpen > 2;
	ImGui::SetItemDefaultFocus();
	if (framesOpen > 2 && !close) {
		// The list offers no choice, so accept and cancel both close it.
		close = qvguiMenuCancelPressed() || qvguiMenuAcceptPressed();
	}
	if (close) {
		qvguiPlaySound(13);
		s_ShortcutsModalArmed = false;
		s_ShortcutsOpenFrame = -1;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

} // namespace

// [SECTION] pause window

extern "C" void qvguiPauseMenuRender(s32 w, s32 h)
{
	(void)w;
	(void)h;
	if (!s_PauseMenuOpen) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	// The pause palette is set here, and each return below this line first puts palette 1 back.
	qvguiSetPalette(2);
	const s32 paused = qvguiPauseGetPaused();
	if (g_NetMode != 0 || paused == 1 || paused == 2) {
		ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), disp, IM_COL32(0, 0, 0, 140));
	}
	// Centres the window: a quarter of the width is left on either side and a fifth of the height
	// above and below. At 1920 by 1080 it is 960 by 648, placed at 480, 216.
	const ImVec2 pos(0.25f * disp.x, 0.2f * disp.y);
	const ImVec2 size(0.5f * disp.x, 0.6f * disp.y);
	ImGui::SetNextWindowPos(pos);
	ImGui::SetNextWindowSize(size);
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings;
	if (!ImGui::Begin("##QvPauseMenu", nullptr, flags)) {
		// ImGui wants End after every Begin, even one that returned false.
		ImGui::End();
		qvguiSetPalette(1);
		return;
	}
	qvguiDrawQvDialog(pos.x, pos.y, size.x, size.y, "PAUSED", 1);

	bool socialOpen = qvguiFriendsAnySurfaceIsOpen() != 0;
	if (!socialOpen && qvguiMenuTertiaryPressed()) {
		qvguiFriendsSocialOpen();
		qvguiPlaySound(1);
		// Updated in the same frame, so the press that opens the social surface already takes
		// focus from Resume and blocks cancel below.
		socialOpen = true;
	}

	f32 il = 0, ir = 0, it = 0, ib = 0;
	qvguiThemeGetContentInset(&il, &ir, &it, &ib);
	// Theme insets can widen the margins but not shrink them below the minimum. At scale 1 a top
	// inset of 20 still gives 60, while 40 gives 68.
	const f32 left = ImMax(il, 24.0f * s);
	const f32 top = ImMax(60.0f * s, 28.0f * s + it);
	const f32 right = ImMax(ir, 24.0f * s);
	const f32 bottom = ImMax(ib, 14.0f * s);
	ImGui::SetCursorPos(ImVec2(left, top));
	if (!socialOpen) {
		qvguiDrawActionPromptCentered(ACTION_MENU_TERTIARY, pos.x + size.x - right - 66.0f * s, pos.y + 12.0f * s,
			"Social");
	}

	const f32 innerW = size.x - left - right;
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(12.0f * s, 12.0f * s));
	// Four buttons share the width left by three gaps, and the 12 must match the ItemSpacing
	// pushed above. At scale 1 an inner width of 900 gives (900 - 36) / 4 = 216.
	const ImVec2 tab((innerW - 3.0f * 12.0f * s) / 4.0f, 42.0f * s);
	if (s_tabButton("Rankings##pm", tab)) {
		s_PauseTab = 0;
		qvguiPlaySound(2);
	}
	ImGui::SameLine();
	if (s_tabButton("Settings##pm", tab)) {
		s_PauseTab = 1;
		qvguiPlaySound(2);
	}
	ImGui::SameLine();
	if (s_tabButton("Shortcuts##pm", tab) && !s_ShortcutsModalArmed) {
		s_ShortcutsModalArmed = true;
		qvguiPlaySound(2);
	}
	ImGui::SameLine();
	ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.6f, 0.1f, 0.1f, 0.9f));
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.8f, 0.15f, 0.15f, 1.0f));
	ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1.0f, 0.2f, 0.2f, 1.0f));
	if (s_tabButton("End Game##pm", tab) && !s_EndGameConfirm) {
		s_EndGameConfirm = true;
	}
	ImGui::PopStyleColor(3);
	ImGui::PopStyleVar();

	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();
	ImGui::SetCursorPosX(left);
	const f32 bodyH = qvguiBodyHeightForActionBar(size.y - ImGui::GetCursorPosY() - bottom);
	// At least 1, because ImGui reads a child height of 0 as all the remaining space and a
	// negative one as a distance from the bottom edge.
	if (ImGui::BeginChild("##PauseTabContent", ImVec2(innerW, bodyH > 1.0f ? bodyH : 1.0f), ImGuiChildFlags_None,
			ImGuiWindowFlags_NavFlattened)) {
		if (s_PauseTab == 0) {
			s_renderRankingsTab();
		} else {
			s_renderSettingsTab();
		}
	}
	ImGui::EndChild();

	// Resume takes menu accept only while no modal has the input: the accept that ends the match
	// must not also resume it.
	const bool resumeFocused = !s_EndGameConfirm && !s_ShortcutsModalArmed && !socialOpen;
	bool resume = false;
	if (qvguiBeginActionBar("##pm_ab")) {
		resume = qvguiActionBarButton("Resume", resumeFocused ? 1 : 0, ImGui::GetContentRegionAvail().x) != 0;
	}
	qvguiEndActionBar();

	// Copied before the modal runs, because cancelling clears the flag. Without the copy, the
	// cancel press that dismisses the modal would also close the pause window. The shortcuts flag
	// is copied for the same reason.
	const bool confirmRequested = s_EndGameConfirm;
	s_renderEndGameConfirm();
	const bool shortcutsRequested = s_ShortcutsModalArmed;
	// Ending the match in the modal above has already closed the window, so nothing more may be
	// opened over it.
	if (s_PauseMenuOpen) {
		s_renderShortcuts();
	}

	if (s_PauseMenuOpen && resume) {
		// Goes through the cool-down, so Resume is ignored within 100 ms of opening.
		qvguiPauseMenuClose();
	} else if (s_PauseMenuOpen) {
		if (s_PauseJustOpened) {
			s_PauseJustOpened = false;
		} else if (!socialOpen && !confirmRequested && !shortcutsRequested) {
			if (qvguiConsumeTitleClose() || qvguiMenuCancelPressed()) {
				qvguiPauseMenuClose();
			}
		}
	}
	ImGui::End();
	qvguiSetPalette(1);
}

// Draws the rankings table in a window of its own at the screen origin, whether or not the pause
// menu is open.
void qvguiPauseRenderRankingsWindow(f32 w, f32 h)
{
	ImGui::SetNextWindowPos(ImVec2(0, 0));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	if (ImGui::Begin("##QvPauseRankingsBench", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings)) {
		s_renderRankingsTab();
	}
	ImGui::End();
}

// [SECTION] scoreboard and game-over hook

namespace {

void scorecardTickButtonState(void)
{
	if (!qvguiPauseGetNormMplayerIsRunning() || qvguiPauseGetPaused() == 2) {
		s_ScorecardVisible = false;
	} else {
		// One action shows the scoreboard at once, the other only after being held for 400 ms.
		// Releasing both hides it on the next call.
		s_ScorecardVisible = actionHeld(0, ACTION_SCORECARD) || actionHeldForMs(0, ACTION_SCORECARD_HOLD, SCORECARD_HOLD_MS);
	}
}

} // namespace

extern "C" void qvguiScorecardRender(s32 w, s32 h)
{
	(void)w;
	(void)h;
	// Runs before the pause test, so qvguiIsScorecardVisible stays current, and may return 1,
	// while the pause window hides the board.
	scorecardTickButtonState();
	if (!s_ScorecardVisible || s_PauseMenuOpen) {
		return;
	}
	QvguiScorecardRow rows[QVGUI_SCORECARD_MAX_ROWS];
	const s32 n = qvguiPauseBuildScorecardData(rows, QVGUI_SCORECARD_MAX_ROWS);
	// Returns before any style is pushed, so there is nothing to pop.
	if (n <= 0) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	// At scale 1 a display 1920 wide gives 768, and one 1280 wide would give 512, so the minimum
	// of 540 applies.
	const f32 width = ImMax(540.0f * s, 0.4f * disp.x);
	// A fixed allowance per row plus heading and padding: four rows at scale 1 need 132 + 45 + 24
	// = 201. The window does not scroll, so taller rows need a larger figure here.
	const f32 height = 33.0f * s * (f32)n + 45.0f * s + 2.0f * 12.0f * s;
	ImGui::SetNextWindowPos(ImVec2((disp.x - width) / 2.0f, 0.08f * disp.y));
	ImGui::SetNextWindowSize(ImVec2(width, height));
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.05f, 0.75f));
	ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.3f, 0.4f, 0.8f, 0.6f));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.5f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 4.0f);
	// The input, focus and navigation flags keep the board from taking control away from the game
	// while it is held open.
	const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoInputs |
		ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
		ImGuiWindowFlags_NoSavedSettings;
	if (ImGui::Begin("##QvScorecard", nullptr, flags)) {
		char time[40] = "";
		formatTime(time, sizeof(time), lvGetStageTime60(), 2);
		ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TitleGlow(255));
		ImGui::TextUnformatted("SCOREBOARD");
		ImGui::SameLine(width - 100.0f * s);
		ImGui::TextUnformatted(time);
		ImGui::PopStyleColor();
		ImGui::Separator();
		s_renderRowsTable(kScorecardLook, rows, n, ImVec2(0.0f, 0.0f));
	}
	ImGui::End();
	// The pops stay outside the block so that they balance the pushes even when Begin returns
	// false.
	ImGui::PopStyleVar(2);
	ImGui::PopStyleColor(2);
}

/* The end of a match is shown by the end screens. */
extern "C" void qvguiGameOverRender(s32 w, s32 h)
{
	(void)w;
	(void)h;
}
