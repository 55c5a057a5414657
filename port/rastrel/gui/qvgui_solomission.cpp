/*
 * This folder holds the GUI: its framework, screens and modules.
 *
 * The solo mission screens. The console menu engine still decides which of
 * the solo dialogs is open; each screen here draws it and answers by
 * writing g_MissionConfig and firing edges of the menu graph, never by
 * pushing or popping dialogs itself.
 *
 * Mission list: the list on the left has keyboard focus in group 0; the
 * detail panel's difficulty rows are group 1 and its Start button group 2.
 * Cancel steps back one group at a time (Start -> the chosen row -> the
 * list -> out), so a player never leaves the screen by one stray press.
 *
 * The selection state is file-wide and survives closing; only
 * qvguiSoloMissionReset clears it. Each screen re-seeds what it needs when
 * its window appears.
 *
 * Index:
 *   [SECTION] state and tables
 *   [SECTION] layout and small helpers
 *   [SECTION] registration, reset and selection
 *   [SECTION] graph operations
 *   [SECTION] mission list
 *   [SECTION] difficulty, overview and briefing
 *   [SECTION] co-op and counter-op setup
 *   [SECTION] pause, inventory and abort
 *   [SECTION] options panel
 */
#include "qvgui_solomission.h"
#include "qvgui_solomission_internal.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "assetcatalog.h"
#include "audio.h"
#include "config.h"
#include "game/gamefile_svc.h"
#include "gamesettings.h"
#include "input.h"
#include "qvgui_prompts.h"
#include "video.h"
#include "assetcatalog_svc.h"
#include "game/briefing.h"
#include "game/gamefile.h"
#include "game/inv.h"
#include "game/lv.h"
#include "game/objectives.h"
#include "inputctx.h"
#include "launchsvc.h"
#include "menugraph.h"
#include "menupool.h"
#include "qvgui_extoptions.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "qvmain.h"
#include "system.h"

// Draws the solo mission flow as immediate-mode ImGui screens. qvguiMenuSoloMissionRegister ties
// console dialogs to render functions, which rebuild their window on each call from the file-wide
// indices, g_MissionConfig and g_Briefing. missionSelectStage is the link between screens: it
// writes the chosen stage to g_MissionConfig and fills g_Briefing, which the detail, difficulty,
// overview, briefing and pause screens then read. Keys move an index, mouse hover overwrites the
// same index, and an activated row stores its choice before it fires a menu graph edge. Starting
// and restarting a mission run as scene operations through soloMissionGraphStart and
// soloMissionGraphRestart.
extern "C" briefing g_Briefing;

// Sound numbers handed to qvguiPlaySound. The co-op and counter-op option rows also pass 8, 9 and
// 10 directly.
#define SOUND_OPEN 1
#define SOUND_FOCUS 2
#define SOUND_ACCEPT 3
#define SOUND_REFUSE 4
#define SOUND_DESTRUCTIVE 5
#define SOUND_CANCEL 13

// NoNavInputs keeps ImGui's own navigation away from these windows, since the focus indices below
// move on the same kind of input and one press would otherwise drive two cursors. NoBackground
// leaves the panel to be painted by hand.
#define SOLO_WINDOW_FLAGS                                                                                   \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |                     \
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |            \
		ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)
/* Children of a screen: no background, and the screen's own focus model instead of the GUI's keyboard navigation. */
#define SOLO_CHILD_FLAGS (ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNavInputs)

// [SECTION] state and tables

static s32 s_MissionSelectIdx = 0;
// The difficulty that Start will use: 0 to 2, or QV_MODE_SLOT. It is separate from the cursor in
// s_DetailFocusIdx, so moving over a row does not choose it; a click or Accept does.
static s32 s_DetailDiffIdx = 0;
// The cursor in the detail panel. Rows 0 to 2 are the difficulties, row 3 is the custom mode when
// it is available, and the last index is the Start button: 4 with the custom mode, 3 without it.
static s32 s_DetailFocusIdx = 0;
static s32 s_FocusGroup = 0;
// The stage g_Briefing was last filled or emptied for. Setting it to -1 makes the next
// missionSelectStage load again, even for the same stage.
static s32 s_PrevBriefingStage = -1;
static s32 s_DiffSelectIdx = 0;
static s32 s_BriefingScroll = 0;
static s32 s_AcceptSelectIdx = 0;
static s32 s_PauseSelectIdx = 0;
// ImGui frame number at which the restart confirmation was opened, or -1 when none has been opened
// since the pause screen appeared.
static s32 s_RestartOpenFrame = -1;
// Identifies the dialog whose abort popup is already open. It is compared, never dereferenced;
// null makes the next dialog open a fresh popup.
static const menudialog *s_AbortOpenedForDialog = nullptr;
static s32 s_AbortOpenFrame = -1;
static s32 s_OptionsSelectIdx = 0;
static s32 s_OptionsTabIdx = 0;
static s32 s_CoopAntiDiffSelectIdx = 0;
static s32 s_CoopAntiOptSelectIdx = 0;
static bool s_Registered = false;

// Highest stage index, inclusive. Arrays indexed by stage therefore need LAST_STAGE + 1 entries,
// and loops run with <=.
#define LAST_STAGE 20

/* Whether each row's stage has its setup file and text bank: 0 not asked
 * yet, 1 present, 2 missing. Asked once per opening of the list, so a row
 * whose data is missing is greyed and its briefing never loaded (the load
 * would end the run); the warning comes once per stage and run. */
static s8 s_StagePresent[LAST_STAGE + 1];
// Kept apart from s_StagePresent so that forgetting the presence answers does not repeat the
// warning.
static bool s_StageMissingLogged[LAST_STAGE + 1];

// Zero is the "not asked yet" state, so clearing the bytes is enough to make s_stagePresent query
// each stage again.
static void s_forgetStagePresence(void)
{
	memset(s_StagePresent, 0, sizeof(s_StagePresent));
}

// Answers from the cache when it can. A zero entry is resolved through soloStageIsPresent and
// stored as 1 or 2, so drawing the list every frame does not repeat the query.
static bool s_stagePresent(s32 index)
{
	// The unsigned compare rejects negative indices as well: -1 becomes 4294967295, which is above
	// LAST_STAGE.
	if ((u32)index > (u32)LAST_STAGE) {
		return false;
	}
	if (s_StagePresent[index] == 0) {
		const char *id = g_SoloStages[index].catalog_id;
		s_StagePresent[index] = soloStageIsPresent(id) ? 1 : 2;
		if (s_StagePresent[index] == 2 && !s_StageMissingLogged[index]) {
			s_StageMissingLogged[index] = true;
			sysLogPrintf(LOG_WARNING, "SOLO: stage %d ('%s') is unavailable: its setup file or text bank is missing",
				index, id ? id : "");
		}
	}
	return s_StagePresent[index] == 1;
}

// Stages 0 to 16 are the campaign and 17 to 20 the special assignments. QV_MODE_SLOT follows
// directly after difficulties 0 to 2, so one index can hold the chosen row and also pick its badge
// colour and full name.
#define LAST_CAMPAIGN_STAGE 16
#define FIRST_SPECIAL_STAGE 17
#define QV_MODE_SLOT 3

// A group stores just its first stage; it ends where the next group begins. The table must stay in
// ascending order of `first`, because s_groupOf and s_groupEnd derive the ranges from it.
struct MissionGroup {
	s32 first;
	s32 nameText;
};
static const MissionGroup k_MissionGroups[9] = { { 0, 22139 }, { 3, 22140 }, { 4, 22141 }, { 6, 22142 }, { 9, 22143 },
	{ 12, 22144 }, { 14, 22145 }, { 15, 22146 }, { 16, 22147 } };

static const s32 k_DiffNameText[3] = { 22267, 22268, 22269 };
static const char *const k_DiffFallback[3] = { "Agent", "Special Agent", "Velnar Agent" };
// Has a fourth entry for QV_MODE_SLOT, unlike the two tables above, which cover the three stored
// difficulties and must not be indexed with 3.
static const char *const k_DiffFullName[4] = { "Agent", "Special Agent", "Velnar Agent", "Vantis Agent" };
static const ImU32 k_DiffBadgeColor[4] = { IM_COL32(60, 200, 80, 255), IM_COL32(80, 160, 255, 255),
	IM_COL32(220, 190, 50, 255), IM_COL32(180, 80, 220, 255) };

#define COL_BLIP_OUTLINE IM_COL32(200, 200, 200, 100)
#define COL_BLIP_EMPTY IM_COL32(40, 40, 50, 160)
#define COL_BLIP_EMPTY_OUTLINE IM_COL32(80, 80, 100, 120)
#define COL_LOCKED_DOT IM_COL32(60, 60, 70, 160)
#define COL_LOCKED_TEXT IM_COL32(100, 100, 120, 180)
#define COL_CHOSEN_ROW IM_COL32(40, 60, 100, 120)
#define COL_CHOSEN_QV_ROW IM_COL32(60, 20, 80, 120)
#define COL_SPECIAL_LABEL IM_COL32(255, 230, 140, 255)

// [SECTION] layout and small helpers

namespace {

using Layout = QvMenuLayout;

// Centres a box of the given size. The caller passes w and h already scaled; L.scale is for the
// offsets and row heights inside the box.
Layout s_centredLayout(f32 w, f32 h)
{
	Layout L;
	L.scale = qvguiScaleFactor();
	L.w = w;
	L.h = h;
	qvguiCenterPos(w, h, &L.x, &L.y);
	return L;
}

/* The language text, or the literal when it is missing or empty. */
const char *s_text(s32 id, const char *fallback)
{
	const char *t = langSafe(id);
	return t && *t ? t : fallback;
}

// Gives an empty string for an index outside 0 to 2, so it can be printed directly but cannot name
// the custom mode.
const char *s_diffName(s32 d)
{
	return d >= 0 && d < 3 ? s_text(k_DiffNameText[d], k_DiffFallback[d]) : "";
}

// An out-of-range stage or difficulty gives 0, the same value as "no time yet". Callers use a
// nonzero result as the test for a completed stage, so such an index simply reads as not
// completed.
u16 s_bestTime(s32 stage, s32 difficulty)
{
	return stage >= 0 && stage <= LAST_STAGE && difficulty >= 0 && difficulty < 3 ? g_GameFile.besttimes[stage][difficulty]
																				   : 0;
}

/* The custom mode opens once the final campaign stage has a Velnar Agent time. */
bool s_qvModeAvailable(void)
{
	return s_bestTime(LAST_CAMPAIGN_STAGE, 2) != 0;
}

// Keeps the last group whose first stage is not above the given one, which is why the loop does
// not stop at a match. Stage 5 passes groups 0, 1 and 2 (first stages 0, 3 and 4) and fails at 6,
// giving group 2.
s32 s_groupOf(s32 stage)
{
	s32 g = 0;
	for (s32 i = 0; i < 9; i++) {
		if (stage >= k_MissionGroups[i].first) {
			g = i;
		}
	}
	return g;
}

// The end is exclusive. Group 0 ends at 3 and so holds stages 0 to 2; the last group has no
// successor and ends at LAST_CAMPAIGN_STAGE + 1, which is 17.
s32 s_groupEnd(s32 g)
{
	return g + 1 < 9 ? k_MissionGroups[g + 1].first : LAST_CAMPAIGN_STAGE + 1;
}

/* Opens the window of a screen; false when it is not drawn (End is already called). */
bool s_beginWindow(const char *id, const Layout &L, struct menudialog *dialog, bool *appearing)
{
	// Position and size apply to the next Begin, so both calls have to come before it.
	ImGui::SetNextWindowPos(ImVec2(L.x, L.y));
	ImGui::SetNextWindowSize(ImVec2(L.w, L.h));
	// ImGui requires End even when Begin returns false. Doing it here lets a caller just return on
	// failure; after a true result the caller owes the End on every path out.
	if (!ImGui::Begin(id, nullptr, SOLO_WINDOW_FLAGS)) {
		ImGui::End();
		return false;
	}
	// Reached only for a window that is really drawn. A missing dialog or definition skips the
	// acquire and the screen still works.
	if (dialog && dialog->definition) {
		menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
	}
	*appearing = ImGui::IsWindowAppearing();
	if (*appearing) {
		ImGui::SetWindowFocus();
	}
	return true;
}

/* The console-style frame with its title; the cursor is placed below the title band. */
void s_frame(const Layout &L, const char *title)
{
	drawQvWindowFrame(L.x, L.y, L.w, L.h, title ? title : "");
	// The same 39 units for the title band are subtracted wherever a screen works out the height
	// left for its body; change them together.
	qvguiSetCursorBelowTitle(39.0f * L.scale);
}

/* Moves a focus index with wrap-around on Down and Up. */
bool s_wrapFocus(s32 *idx, s32 count)
{
	// An empty list has no valid index, and the wrap below would produce -1 on Up.
	if (count <= 0) {
		return false;
	}
	// With five rows, Down on index 4 gives 0 and Up on index 0 gives 4. The result reports the
	// key press, so with a single row it is still true although the index stays 0.
	if (qvguiMenuDownRepeat()) {
		*idx = *idx + 1 >= count ? 0 : *idx + 1;
		return true;
	}
	if (qvguiMenuUpRepeat()) {
		*idx = *idx <= 0 ? count - 1 : *idx - 1;
		return true;
	}
	return false;
}

/* The keys of a pre-mission list screen: keeps the focus index in range and moves it, and goes
   back on cancel. True when the screen was left (its window is already ended). */
bool s_listKeysOrBack(s32 *idx, s32 count)
{
	*idx = *idx < 0 ? 0 : *idx >= count ? count - 1 : *idx;
	if (s_wrapFocus(idx, count)) {
		qvguiPlaySound(SOUND_FOCUS);
	}
	// End is called here, so a caller that gets true must return at once without drawing or
	// calling End again.
	if (qvguiMenuCancelPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION, "back");
		ImGui::End();
		return true;
	}
	return false;
}

void s_dot(ImDrawList *dl, f32 cx, f32 cy, f32 r, ImU32 col)
{
	dl->AddCircleFilled(ImVec2(cx, cy), r, col);
}

/* A full-width row drawn by hand: its rectangle, hovered and clicked. */
struct Row {
	ImVec2 min, max;
	bool hovered, clicked;
};

// Reserves the area with an invisible button and reports its state; the caller paints the row over
// it. The id must be unique within the current window, or two rows would share their click state.
Row s_row(const char *id, f32 w, f32 h)
{
	Row r;
	r.min = ImGui::GetCursorScreenPos();
	// ImGui does not accept a zero-sized invisible button, so both sides are kept at 1 pixel or
	// more when the window is very small.
	r.clicked = ImGui::InvisibleButton(id, ImVec2(w > 1.0f ? w : 1.0f, h > 1.0f ? h : 1.0f));
	// Hover and rectangle queries refer to the last submitted item, so nothing may be drawn as an
	// item between the button and these two calls.
	r.hovered = ImGui::IsItemHovered();
	r.max = ImGui::GetItemRectMax();
	return r;
}

} // namespace

// [SECTION] registration, reset and selection

extern "C" {

// The flag makes repeated calls harmless: after the first one the function returns without
// registering again. Each entry pairs a console dialog definition with its render function and a
// display name.
void qvguiMenuSoloMissionRegister(void)
{
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	qvguiHotswapRegister(&g_SelectMissionMenuDialog, renderMissionSelect, "Mission Select");
	qvguiHotswapRegister(&g_SoloMissionDifficultyMenuDialog, renderDifficulty, "Solo Difficulty");
	qvguiHotswapRegister(&g_SoloMissionBriefingMenuDialog, renderSoloBriefing, "Solo Briefing");
	qvguiHotswapRegister(&g_PreAndPostMissionBriefingMenuDialog, renderPrePostBriefing, "Pre/Post Briefing");
	qvguiHotswapRegister(&g_AcceptMissionMenuDialog, renderAcceptMission, "Accept Mission");
	qvguiHotswapRegister(&g_SoloMissionPauseMenuDialog, renderPauseMenu, "Solo Pause");
	qvguiHotswapRegister(&g_MissionAbortMenuDialog, renderAbortMission, "Abort Mission");
	qvguiHotswapRegister(&g_SoloMissionOptionsMenuDialog, renderOptions, "Solo Options");
	// Covered inline by the options panel: drawn by nothing, and no type fallback applies.
	qvguiHotswapRegister(&g_AudioOptionsMenuDialog, nullptr, "Audio Opts (inline)");
	qvguiHotswapRegister(&g_VideoOptionsMenuDialog, nullptr, "Video Opts (inline)");
	qvguiHotswapRegister(&g_MissionControlOptionsMenuDialog, nullptr, "Control Opts (inline)");
	qvguiHotswapRegister(&g_MissionDisplayOptionsMenuDialog, nullptr, "Display Opts (inline)");
	qvguiHotswapRegister(&g_SoloMissionInventoryMenuDialog, renderInventory, "Inventory");
	qvguiHotswapRegister(&g_CoopMissionDifficultyMenuDialog, renderCoopMissionDifficulty, "Co-op Difficulty");
	qvguiHotswapRegister(&g_CoopOptionsMenuDialog, renderCoopOptions, "Co-op Options");
	qvguiHotswapRegister(&g_AntiMissionDifficultyMenuDialog, renderAntiMissionDifficulty, "Counter-Op Difficulty");
	qvguiHotswapRegister(&g_AntiOptionsMenuDialog, renderAntiOptions, "Counter-Op Options");
	sysLogPrintf(LOG_NOTE, "qvgui_menu_solomission: Registered Group 1 + Batch 2 \xE2\x80\x94 12 ImGui + 7 legacy/inline");
}

// Lowers the flag only. The existing hotswap entries are left alone, and the next register call
// runs through the whole list again.
void qvguiMenuSoloMissionResetRegistrationForTests(void)
{
	s_Registered = false;
}

// Puts the selection state back to its start values. s_Registered and s_StageMissingLogged are
// left out on purpose of their meaning: registration stays valid, and a missing stage is still
// reported once per run.
void qvguiSoloMissionReset(void)
{
	s_forgetStagePresence();
	s_MissionSelectIdx = 0;
	s_DetailDiffIdx = 0;
	s_DetailFocusIdx = 0;
	s_FocusGroup = 0;
	s_PrevBriefingStage = -1;
	s_DiffSelectIdx = 0;
	s_BriefingScroll = 0;
	s_AcceptSelectIdx = 0;
	s_PauseSelectIdx = 0;
	s_RestartOpenFrame = -1;
	s_AbortOpenedForDialog = nullptr;
	s_AbortOpenFrame = -1;
	s_OptionsSelectIdx = 0;
	s_OptionsTabIdx = 0;
	s_CoopAntiDiffSelectIdx = 0;
	s_CoopAntiOptSelectIdx = 0;
}

// Copies the state out without changing it; a null target is ignored. The briefing scroll and the
// two options-panel indices are not part of the snapshot.
void qvguiSoloMissionGetState(QvguiSoloMissionState *out)
{
	if (!out) {
		return;
	}
	out->missionSelectIdx = s_MissionSelectIdx;
	out->detailDiffIdx = s_DetailDiffIdx;
	out->detailFocusIdx = s_DetailFocusIdx;
	out->focusGroup = s_FocusGroup;
	out->prevBriefingStage = s_PrevBriefingStage;
	out->diffSelectIdx = s_DiffSelectIdx;
	out->acceptSelectIdx = s_AcceptSelectIdx;
	out->pauseSelectIdx = s_PauseSelectIdx;
	out->restartOpenFrame = s_RestartOpenFrame;
	out->abortOpenFrame = s_AbortOpenFrame;
	out->abortOpenedForDialog = s_AbortOpenedForDialog;
	out->coopAntiDiffSelectIdx = s_CoopAntiDiffSelectIdx;
	out->coopAntiOptSelectIdx = s_CoopAntiOptSelectIdx;
}

// The one place where a stage becomes current: it moves the list selection, resets the detail
// panel to the first difficulty, writes both the index and the catalog id to g_MissionConfig, and
// brings g_Briefing in line. An index outside 0 to LAST_STAGE changes nothing.
void missionSelectStage(s32 index)
{
	if ((u32)index > (u32)LAST_STAGE) {
		return;
	}
	s_MissionSelectIdx = index;
	s_DetailDiffIdx = 0;
	s_DetailFocusIdx = 0;
	g_MissionConfig.stageindex = (u8)index;
	const char *id = g_SoloStages[index].catalog_id;
	// A stage without a catalog id stores an empty string; soloMissionGraphRestart then falls back
	// to the stage number.
	snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", id ? id : "");
	// Selecting the same stage again skips the briefing load, but the difficulty choice and cursor
	// above have been reset already.
	if (index != s_PrevBriefingStage) {
		if (s_stagePresent(index)) {
			soloLoadBriefingForStageId(g_MissionConfig.stage_id);
		} else {
			// Empties the briefing so that a stage without data does not show the text of the
			// previous one. Clearing the names is enough for the objectives, because the screens
			// here skip an entry whose name is 0 before using its difficulty bits.
			memset(g_Briefing.objectivenames, 0, sizeof(g_Briefing.objectivenames));
			g_Briefing.briefingtextnum = 0;
		}
		// Recorded for a missing stage too, so the panel does not come back here each frame.
		// Opening the list sets it to -1 and gives the stage another chance.
		s_PrevBriefingStage = index;
	}
}

// A stage counts as accessible once its lowest difficulty is unlocked. The result is exactly 0 or
// 1, which s_groupAccessible relies on when it adds the results up.
s32 missionIsAccessible(s32 index)
{
	return isStageDifficultyUnlocked(index, 0) ? 1 : 0;
}

// Writes nothing into a null or zero-sized buffer. Zero seconds means no time and gives dashes;
// 125 gives "2m:05s"; 3725 gives "1h:02m:05s".
void formatBestTime(char *buf, size_t size, s32 seconds)
{
	if (!buf || size == 0) {
		return;
	}
	if (seconds == 0) {
		snprintf(buf, size, "--:--");
	} else if (seconds > 4094) {
		// Must be tested before the hour format, since these values are above 3600 as well. The
		// largest time printed as a time is 4094, or "1h:08m:14s".
		snprintf(buf, size, "==:==");
	} else if (seconds >= 3600) {
		snprintf(buf, size, "%dh:%02dm:%02ds", seconds / 3600, (seconds / 60) % 60, seconds % 60);
	} else {
		snprintf(buf, size, "%dm:%02ds", seconds / 60, seconds % 60);
	}
}

// [SECTION] graph operations

s32 soloMissionGraphStart(void *userdata)
{
	(void)userdata;
	// Called without an item or data, so stage, difficulty and mode have to be stored before the
	// graph operation is fired.
	menuhandlerAcceptMission(MENUOP_SET, nullptr, nullptr);
	// The menu's input context is popped only if it is active, and through the deferred call,
	// because this runs as part of the menu's own processing.
	if (inputCtxIsActive(&g_CtxImGuiMenu)) {
		inputCtxPopDeferred(&g_CtxImGuiMenu);
	}
	return 0;
}

// Prefers the stage number resolved from the catalog id and keeps the one in g_MissionConfig when
// the id is empty or does not resolve.
s32 soloMissionGraphRestart(void *userdata)
{
	(void)userdata;
	s32 stagenum = g_MissionConfig.stagenum;
	catalog_stage_result_t res;
	// Cleared first so that the lookup starts from a defined record.
	memset(&res, 0, sizeof(res));
	if (g_MissionConfig.stage_id[0] && catalogResolveStage(g_MissionConfig.stage_id, &res)) {
		stagenum = res.stagenum;
	}
	mainChangeToStage(stagenum);
	return 0;
}

} // extern "C"

// [SECTION] mission list

namespace {

// A group is done when each of its stages has a time on difficulty 0; times on higher difficulties
// alone do not count.
bool s_groupDone(s32 g)
{
	for (s32 s = k_MissionGroups[g].first; s < s_groupEnd(g); s++) {
		if (!s_bestTime(s, 0)) {
			return false;
		}
	}
	return true;
}

// Counts unlocked stages, not completed ones. Group headings show this number, while the campaign
// heading counts groups through s_groupDone.
s32 s_groupAccessible(s32 g)
{
	s32 n = 0;
	for (s32 s = k_MissionGroups[g].first; s < s_groupEnd(g); s++) {
		n += missionIsAccessible(s);
	}
	return n;
}

/* One list row: an accessible row is a selectable with its three blips, an inaccessible one a greyed label. */
void s_listRow(s32 stage, const char *label, bool special, const Layout &L, bool appearing)
{
	const f32 rowH = 42.0f * L.scale;
	const f32 radius = 7.5f * L.scale;
	const f32 spacing = 19.5f * L.scale;
	const f32 rowW = ImGui::GetContentRegionAvail().x;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const ImVec2 p = ImGui::GetCursorScreenPos();
	const f32 textH = ImGui::GetTextLineHeight();
	// The rows reuse the same widget label, so the stage number on the id stack is what tells them
	// apart. Each return below has to pop it.
	ImGui::PushID(stage + (special ? 512 : 0));
	// A Dummy takes the same space as a normal row but cannot be clicked, so the list keeps its
	// layout while locked stages stay out of reach.
	if (!missionIsAccessible(stage)) {
		ImGui::Dummy(ImVec2(rowW, rowH));
		dl->AddText(ImVec2(p.x + 6.0f * L.scale, p.y + (rowH - textH) * 0.5f), qvguiPalImU32(QVPAL_ITEM_DISABLED, 120),
			label);
		ImGui::PopID();
		return;
	}
	const bool chosen = stage == s_MissionSelectIdx;
	// Scrolls to the selected row only on the opening frame; doing it on each frame would fight
	// with the user's own scrolling.
	if (chosen && appearing) {
		ImGui::SetScrollHereY(0.3f);
	}
	if (chosen) {
		// The full highlight means the list has the focus. Once the focus moves to the detail
		// panel, the selected row keeps a dimmer fill so the player can see which mission the
		// panel belongs to.
		if (s_FocusGroup == 0) {
			qvguiDrawItemHighlight(p.x, p.y, rowW, rowH);
		} else {
			dl->AddRectFilled(p, ImVec2(p.x + rowW, p.y + rowH), qvguiPalImU32(QVPAL_ITEM_FOCUSED_OUTER, 80));
		}
	}
	// A click selects the mission and moves straight on to its first difficulty row. The label is
	// hidden behind "##" because the text and blips are painted by hand afterwards.
	if (ImGui::Selectable(special ? "##ms_sp_row" : "##ms_row", false, 0, ImVec2(rowW, rowH))) {
		missionSelectStage(stage);
		s_FocusGroup = 1;
		s_DetailFocusIdx = 0;
		qvguiPlaySound(SOUND_OPEN);
	}
	const f32 cy = p.y + rowH * 0.5f;
	for (s32 d = 0; d < 3; d++) {
		// Blip centres are 19.5 units apart and the radius is 7.5, so neighbours keep a gap of 4.5
		// units. The label starts after three such steps.
		const f32 cx = p.x + 6.0f * L.scale + radius + d * spacing;
		const bool done = s_bestTime(stage, d) != 0;
		dl->AddCircleFilled(ImVec2(cx, cy), radius, done ? k_DiffBadgeColor[d] : COL_BLIP_EMPTY);
		dl->AddCircle(ImVec2(cx, cy), radius, done ? COL_BLIP_OUTLINE : COL_BLIP_EMPTY_OUTLINE, 0, 1.0f);
	}
	const f32 textX = p.x + 6.0f * L.scale + 3.0f * spacing + 6.0f * L.scale;
	// A stage whose data is missing can still be selected, which shows its empty details; the
	// Start button in s_detailPanel is what refuses it.
	if (!s_stagePresent(stage)) {
		dl->AddText(ImVec2(textX, cy - textH * 0.5f), qvguiPalImU32(QVPAL_ITEM_DISABLED, 160), label);
		const char *why = "[Unavailable]";
		dl->AddText(ImVec2(p.x + rowW - 12.0f * L.scale - ImGui::CalcTextSize(why).x, cy - textH * 0.5f),
			qvguiImU32TintDanger(200), why);
		ImGui::PopID();
		return;
	}
	dl->AddText(ImVec2(textX, cy - textH * 0.5f),
		special ? COL_SPECIAL_LABEL : qvguiPalImU32(QVPAL_ITEM_UNFOCUSED, 255), label);
	ImGui::PopID();
}

// Draws the campaign with a heading before each group, then the special assignments. The totals
// are counted anew on each call, so a newly stored time shows at once.
void s_missionList(const Layout &L, bool appearing)
{
	s32 groupsDone = 0, specialsDone = 0;
	for (s32 g = 0; g < 9; g++) {
		groupsDone += s_groupDone(g) ? 1 : 0;
	}
	for (s32 s = FIRST_SPECIAL_STAGE; s <= LAST_STAGE; s++) {
		specialsDone += s_bestTime(s, 0) ? 1 : 0;
	}
	char buf[256];
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 1, 1, 0.9f));
	snprintf(buf, sizeof(buf), "  CAMPAIGN  (%d/%d)", groupsDone, 9);
	ImGui::SeparatorText(buf);
	ImGui::PopStyleColor();
	s32 prevGroup = -1;
	for (s32 s = 0; s <= LAST_CAMPAIGN_STAGE; s++) {
		const s32 g = s_groupOf(s);
		// Stages are visited in ascending order, so a change of group marks the first stage of the
		// next one and each heading is printed once.
		if (g != prevGroup) {
			if (prevGroup >= 0) {
				ImGui::Spacing();
			}
			const char *name = langSafe(k_MissionGroups[g].nameText);
			const s32 size = s_groupEnd(g) - k_MissionGroups[g].first;
			if (name && *name) {
				snprintf(buf, sizeof(buf), "-- %s (%d/%d) --", name, s_groupAccessible(g), size);
			} else {
				snprintf(buf, sizeof(buf), "-- Mission %d (%d/%d) --", g + 1, s_groupAccessible(g), size);
			}
			ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TintInfo(255));
			ImGui::TextUnformatted(buf);
			ImGui::PopStyleColor();
			prevGroup = g;
		}
		// Numbers are one-based within the group. Stage 7 lies in group 3, whose first stage is 6,
		// so it is labelled "4.2".
		snprintf(buf, sizeof(buf), "%d.%d  %s%s", g + 1, s - k_MissionGroups[g].first + 1,
			langSafe(g_SoloStages[s].name1), langSafe(g_SoloStages[s].name2));
		s_listRow(s, buf, false, L, appearing);
	}
	ImGui::Spacing();
	const char *sa = langSafe(22148);
	// The 4 in both headings is the count of stages 17 to 20 and has to follow FIRST_SPECIAL_STAGE
	// and LAST_STAGE.
	if (sa && *sa) {
		snprintf(buf, sizeof(buf), "  %s  (%d/%d)", sa, specialsDone, 4);
	} else {
		snprintf(buf, sizeof(buf), "  SPECIAL ASSIGNMENTS  (%d/%d)", specialsDone, 4);
	}
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.4f, 0.9f));
	ImGui::PushStyleColor(ImGuiCol_Separator, ImVec4(0.7f, 0.55f, 0.1f, 0.6f));
	ImGui::SeparatorText(buf);
	ImGui::PopStyleColor(2);
	for (s32 s = FIRST_SPECIAL_STAGE; s <= LAST_STAGE; s++) {
		snprintf(buf, sizeof(buf), "SA-%d  %s", s - FIRST_SPECIAL_STAGE + 1, langSafe(g_SoloStages[s].name1));
		s_listRow(s, buf, true, L, appearing);
	}
}

/* Draws one difficulty row of the detail panel; true when it was activated. */
bool s_detailRow(s32 slot, bool open, s32 stage, f32 w, const Layout &L, bool accept)
{
	const f32 h = 45.0f * L.scale;
	char id[32];
	snprintf(id, sizeof(id), "##ms_diff%d", slot == QV_MODE_SLOT ? 771 : slot);
	const Row r = s_row(id, w, h);
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const bool chosen = s_DetailDiffIdx == slot;
	// Taken before the hover test below, so a row the mouse has just reached does not react to
	// Accept until the next frame.
	const bool focused = s_FocusGroup != 0 && s_DetailFocusIdx == slot;
	if (chosen) {
		dl->AddRectFilled(r.min, r.max, slot == QV_MODE_SLOT ? COL_CHOSEN_QV_ROW : COL_CHOSEN_ROW, 6.0f);
		dl->AddRect(r.min, r.max, k_DiffBadgeColor[slot], 6.0f, 0, 1.5f);
	}
	if (focused) {
		qvguiDrawItemHighlight(r.min.x, r.min.y, r.max.x - r.min.x, r.max.y - r.min.y);
	}
	// Hovering moves the keyboard cursor as well, so mouse and keys share one position. It does
	// not change the chosen difficulty.
	if (r.hovered) {
		s_DetailFocusIdx = slot;
		s_FocusGroup = 1;
	}
	const f32 cy = (r.min.y + r.max.y) * 0.5f;
	const f32 textH = ImGui::GetTextLineHeight();
	s_dot(dl, r.min.x + 15.0f * L.scale, cy, 6.0f * L.scale, open ? k_DiffBadgeColor[slot] : COL_LOCKED_DOT);
	const char *name = slot == QV_MODE_SLOT ? s_text(21725, "Vantis Agent") : s_diffName(slot);
	const f32 nameX = r.min.x + 33.0f * L.scale;
	dl->AddText(ImVec2(nameX, cy - textH * 0.5f), open ? IM_COL32(255, 255, 255, 255) : COL_LOCKED_TEXT, name);
	// The custom mode has no entry in the best-time table, so its row shows neither a time nor a
	// lock.
	if (slot != QV_MODE_SLOT) {
		if (open) {
			char t[32];
			formatBestTime(t, sizeof(t), s_bestTime(stage, slot));
			const f32 tw = ImGui::CalcTextSize(t).x;
			dl->AddText(ImVec2(r.max.x - 12.0f * L.scale - tw, cy - textH * 0.5f), qvguiImU32TintSuccess(210), t);
		} else {
			dl->AddText(ImVec2(nameX + 165.0f * L.scale, cy - textH * 0.5f), qvguiImU32TintDanger(200), "[Locked]");
		}
	}
	// Reports locked rows too; the caller decides between choosing the row and playing the refusal
	// sound.
	return r.clicked || (accept && focused);
}

// Shows and edits the choice for the selected stage, then starts it. The order matters: the cursor
// is limited to the current rows first, the rows may then consume Accept, and the Start button
// comes last and sees what the rows did.
void s_detailPanel(const Layout &L, bool accept)
{
	const s32 stage = s_MissionSelectIdx > LAST_STAGE ? 0 : s_MissionSelectIdx;
	// Covers the case where no stage was accessible when the list opened: the marker is still -1,
	// so the briefing for the shown stage is loaded here.
	if (stage != s_PrevBriefingStage) {
		missionSelectStage(stage);
	}
	char buf[256];
	snprintf(buf, sizeof(buf), "%s%s", langSafe(g_SoloStages[stage].name1), langSafe(g_SoloStages[stage].name2));
	ImGui::TextColored(ImVec4(1, 1, 1, 1), "%s", buf);
	ImGui::Separator();

	const bool qv = s_qvModeAvailable();
	// Three difficulties, the optional custom mode and the Start button. Start is therefore always
	// items - 1, which is how the code below refers to it.
	const s32 items = qv ? 5 : 4;
	// Without the custom mode, index 3 means Start, so a choice of slot 3 left from before must
	// fall back to the highest normal difficulty.
	if (!qv && s_DetailDiffIdx > 2) {
		s_DetailDiffIdx = 2;
	}
	if (s_DetailFocusIdx >= items) {
		s_DetailFocusIdx = items - 1;
	}
	if (s_FocusGroup != 0 && s_wrapFocus(&s_DetailFocusIdx, items)) {
		// Keeps the group in step with the cursor: the last item belongs to group 2, the others to
		// group 1. Cancel depends on this to know how far to step back.
		s_FocusGroup = s_DetailFocusIdx == items - 1 ? 2 : 1;
		qvguiPlaySound(SOUND_FOCUS);
	}

	ImGui::TextDisabled("Difficulty:");
	const f32 rowW = ImGui::GetContentRegionAvail().x - 12.0f * L.scale;
	// One Accept press acts once: a row that takes it does not start the mission in the same frame.
	bool consumed = false;
	for (s32 d = 0; d < 3; d++) {
		const bool open = isStageDifficultyUnlocked(stage, d) != 0;
		if (s_detailRow(d, open, stage, rowW, L, accept && !consumed)) {
			consumed = true;
			if (open) {
				s_DetailDiffIdx = d;
				qvguiPlaySound(SOUND_ACCEPT);
				// Choosing a difficulty moves the cursor to Start, so pressing Accept twice on an
				// open row chooses it and then starts the mission.
				s_DetailFocusIdx = items - 1;
				s_FocusGroup = 2;
			} else {
				qvguiPlaySound(SOUND_REFUSE);
			}
		}
	}
	if (qv && s_detailRow(QV_MODE_SLOT, true, stage, rowW, L, accept && !consumed)) {
		consumed = true;
		s_DetailDiffIdx = QV_MODE_SLOT;
		qvguiPlaySound(SOUND_ACCEPT);
		s_DetailFocusIdx = items - 1;
		s_FocusGroup = 2;
	}
	ImGui::Separator();
	ImGui::TextDisabled("%s", s_FocusGroup != 0 ? "A: Select   B: Back   D-Pad: Navigate" : "Select a mission from the list");

	const f32 bodyH = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
	if (ImGui::BeginChild("##ms_detail_body", ImVec2(0, bodyH), ImGuiChildFlags_None, SOLO_CHILD_FLAGS)) {
		const s32 slot = s_DetailDiffIdx;
		// Objective masks carry one bit per slot: 1, 2 and 4 for the difficulties and 8 for the
		// custom mode.
		const u16 bit = (u16)(1u << slot);
		ImGui::Text("Objectives (%s):", k_DiffFullName[slot & 3]);
		ImDrawList *dl = ImGui::GetWindowDrawList();
		const f32 wrapX = ImGui::GetContentRegionAvail().x - 24.0f * L.scale;
		s32 shown = 0;
		for (s32 i = 0; i < 6; i++) {
			const u16 name = g_Briefing.objectivenames[i];
			const u16 bits = g_Briefing.objectivedifficulties[i];
			// A mask of 0 means the objective applies to every slot. With mask 6 an objective is
			// hidden on slot 0 (bit 1) and shown on slots 1 and 2 (bits 2 and 4).
			if (!name || (bits != 0 && !(bits & bit))) {
				continue;
			}
			const ImVec2 p = ImGui::GetCursorScreenPos();
			s_dot(dl, p.x + 12.0f * L.scale, p.y + ImGui::GetTextLineHeight() * 0.5f, 6.0f * L.scale,
				k_DiffBadgeColor[slot & 3]);
			ImGui::Indent(27.0f * L.scale);
			ImGui::PushTextWrapPos(wrapX);
			ImGui::TextUnformatted(langSafe(name));
			ImGui::PopTextWrapPos();
			ImGui::Unindent(27.0f * L.scale);
			shown++;
		}
		if (!shown) {
			ImGui::TextDisabled("(No objectives for this difficulty)");
		}
		const char *brief = g_Briefing.briefingtextnum ? langSafe(g_Briefing.briefingtextnum) : "";
		if (brief && *brief) {
			ImGui::Separator();
			ImGui::TextDisabled("Briefing:");
			ImGui::PushTextWrapPos(wrapX);
			ImGui::TextUnformatted(brief);
			ImGui::PopTextWrapPos();
		}
	}
	// ImGui wants EndChild whether or not BeginChild returned true, so it stands outside the if
	// here and in the other screens.
	ImGui::EndChild();

	// Missing data blocks any choice, including the custom mode. The custom mode skips the
	// difficulty check because its row exists only after s_qvModeAvailable has allowed it.
	const bool locked = !s_stagePresent(stage)
		|| (s_DetailDiffIdx != QV_MODE_SLOT && !isStageDifficultyUnlocked(stage, s_DetailDiffIdx));
	bool pressed = false;
	if (qvguiBeginActionBar("##ms_action_bar")) {
		const bool focused = s_FocusGroup != 0 && s_DetailFocusIdx == items - 1;
		ImGui::PushStyleColor(ImGuiCol_Text, locked ? ImVec4(0.5f, 0.5f, 0.5f, 0.8f) : ImVec4(0.3f, 1.0f, 0.4f, 1.0f));
		// Focus is withheld in the frame in which a row consumed Accept. The row has just moved
		// the cursor here, and the same press would otherwise start the mission.
		pressed = qvguiActionBarButton("Start Mission##ms_start", focused && !consumed ? 1 : 0,
					  ImGui::GetContentRegionAvail().x) != 0;
		ImGui::PopStyleColor();
		if (ImGui::IsItemHovered()) {
			s_DetailFocusIdx = items - 1;
			s_FocusGroup = 2;
		}
	}
	qvguiEndActionBar();
	if (!pressed) {
		return;
	}
	if (locked) {
		qvguiPlaySound(SOUND_REFUSE);
		return;
	}
	// Cleared for both kinds of start, so a mode left from an earlier run does not carry over into
	// a normal mission.
	g_MissionConfig.qvmode = 0;
	if (s_DetailDiffIdx == QV_MODE_SLOT) {
		// The custom mode runs on top of difficulty 2 and opens its settings dialog instead of
		// starting the mission here.
		g_MissionConfig.difficulty = 2;
		lvSetDifficulty(2);
		qvguiPlaySound(SOUND_OPEN);
		menuGraphFirePushDialog(MENU_TYPE_SOLO_MISSION, "qv_mode_settings", &g_QvModeSettingsMenuDialog);
		return;
	}
	// g_MissionConfig and the level code each hold the difficulty, so both are set, and before the
	// start operation is fired.
	g_MissionConfig.difficulty = (u8)s_DetailDiffIdx;
	lvSetDifficulty(s_DetailDiffIdx);
	menuGraphFireSceneOp(MENU_TYPE_SOLO_MISSION, "start", soloMissionGraphStart, nullptr);
}

} // namespace

// Handles navigation between the list and the detail panel, then draws both. Input is read before
// drawing, so a key press is visible in the same frame. The return value is 1 on each path.
extern "C" s32 renderMissionSelect(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	const Layout L = qvguiMenuLayout();
	bool appearing = false;
	if (!s_beginWindow("##solo_mission_select", L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		s_FocusGroup = 0;
		// Forces a fresh briefing and fresh presence answers on each opening; the first accessible
		// stage is then selected, whatever was selected before.
		s_PrevBriefingStage = -1;
		s_forgetStagePresence();
		for (s32 s = 0; s <= LAST_STAGE; s++) {
			if (missionIsAccessible(s)) {
				missionSelectStage(s);
				break;
			}
		}
	}
	// Decisions below use the group as it was when the frame began. Otherwise one press could move
	// the focus and then act a second time in the group it has just entered.
	const s32 groupAtStart = s_FocusGroup;
	const bool cancel = qvguiMenuCancelPressed() != 0;
	if (groupAtStart == 0 && cancel) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION, "back");
		ImGui::End();
		return 1;
	}
	if (groupAtStart == 0 && qvguiMenuRightPressed()) {
		s_FocusGroup = 1;
		s_DetailFocusIdx = 0;
		qvguiPlaySound(SOUND_FOCUS);
	} else if (groupAtStart != 0 && qvguiMenuLeftPressed()) {
		s_FocusGroup = 0;
		qvguiPlaySound(SOUND_FOCUS);
	}
	if (groupAtStart == 2 && cancel) {
		s_FocusGroup = 1;
		// Cancel on Start goes back to the chosen difficulty, not to the row the cursor visited
		// last.
		s_DetailFocusIdx = s_DetailDiffIdx;
		qvguiPlaySound(SOUND_CANCEL);
	} else if (groupAtStart == 1 && cancel) {
		s_FocusGroup = 0;
		qvguiPlaySound(SOUND_CANCEL);
	}

	s_frame(L, "Mission Select");
	const f32 listW = 0.38f * L.w;
	// Leaves room for the 39-unit title band and an 18-unit margin. At scale 1 a 700-pixel window
	// gives panels 643 high.
	const f32 panelH = L.h - (39.0f + 18.0f) * L.scale;
	const bool accept = qvguiMenuAcceptPressed() != 0;
	// The list's own keys count only while it held the focus when the frame began.
	if (s_FocusGroup == 0 && groupAtStart == 0) {
		if (qvguiMenuDownRepeat()) {
			// Steps over inaccessible stages and stops at the ends without wrapping; if nothing
			// further is accessible the selection stays put, without a sound.
			for (s32 s = s_MissionSelectIdx + 1; s <= LAST_STAGE; s++) {
				if (missionIsAccessible(s)) {
					missionSelectStage(s);
					qvguiPlaySound(SOUND_FOCUS);
					break;
				}
			}
		} else if (qvguiMenuUpRepeat()) {
			for (s32 s = s_MissionSelectIdx - 1; s >= 0; s--) {
				if (missionIsAccessible(s)) {
					missionSelectStage(s);
					qvguiPlaySound(SOUND_FOCUS);
					break;
				}
			}
		} else if (accept) {
			s_FocusGroup = 1;
			s_DetailFocusIdx = 0;
			qvguiPlaySound(SOUND_FOCUS);
		}
	}
	if (ImGui::BeginChild("##ms_left", ImVec2(listW, panelH), ImGuiChildFlags_None, SOLO_CHILD_FLAGS)) {
		if (ImGui::BeginChild("##ms_list_scroll", ImVec2(0, 0), ImGuiChildFlags_None,
				ImGuiWindowFlags_AlwaysVerticalScrollbar | SOLO_CHILD_FLAGS)) {
			s_missionList(L, appearing);
		}
		ImGui::EndChild();
	}
	ImGui::EndChild();
	ImGui::SameLine(0.0f, 12.0f * L.scale);
	if (ImGui::BeginChild("##ms_right", ImVec2(0, panelH), ImGuiChildFlags_None, SOLO_CHILD_FLAGS)) {
		// Accept reaches the panel only if the panel already had the focus. The press that enters
		// it from the list would otherwise choose the first difficulty at once.
		s_detailPanel(L, accept && groupAtStart != 0);
	}
	ImGui::EndChild();
	ImGui::End();
	return 1;
}

// [SECTION] difficulty, overview and briefing

extern "C" void qvguiSoloObjectiveTag(u16 bits, char *out, size_t size)
{
	if (!out || size == 0) {
		return;
	}
	out[0] = '\0';
	if (!bits) {
		return;
	}
	// The longest content, "A SA VA", takes 7 characters and the terminator, well inside the 16
	// bytes. Bits 1, 2 and 4 together give "[A SA VA]"; a mask of 0 leaves the result empty.
	char inner[16] = "";
	if (bits & 1) {
		strcat(inner, "A ");
	}
	if (bits & 2) {
		strcat(inner, "SA ");
	}
	if (bits & 4) {
		strcat(inner, "VA");
	}
	snprintf(out, size, "[%s]", inner);
}

// Lets the player pick a difficulty for the stage already in g_MissionConfig. Rows are drawn and
// tested in one loop, and a row that leaves the screen ends the window and returns before the
// remaining rows are drawn.
extern "C" s32 renderDifficulty(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	const Layout base = qvguiMenuLayout();
	const Layout L = s_centredLayout(0.6f * base.w, 0.55f * base.h);
	bool appearing = false;
	if (!s_beginWindow("##solo_difficulty", L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		// Starts on the saved difficulty when it is 0 to 2, else on the first row.
		const s32 autod = g_GameFile.autodifficulty;
		s_DiffSelectIdx = autod >= 0 && autod <= 2 ? autod : 0;
	}
	s_frame(L, langSafe(22264));
	const s32 stageIdx = g_MissionConfig.stageindex;
	if (stageIdx <= LAST_STAGE) {
		ImGui::TextDisabled("%s%s", langSafe(g_SoloStages[stageIdx].name1), langSafe(g_SoloStages[stageIdx].name2));
	}
	ImGui::Separator();
	const bool qv = s_qvModeAvailable();
	// The last row is Cancel: index 4 with the custom mode, index 3 without it. Index 3 thus
	// changes its meaning, and the custom-mode branch below is safe from confusion because it runs
	// only when qv is true.
	const s32 rows = qv ? 5 : 4;
	if (s_listKeysOrBack(&s_DiffSelectIdx, rows)) {
		return 1;
	}
	const bool accept = qvguiMenuAcceptPressed() != 0;
	const s32 stage = stageIdx > LAST_STAGE ? 0 : stageIdx;
	const f32 rowH = 54.0f * L.scale;
	const f32 rowW = ImGui::GetContentRegionAvail().x;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const f32 textH = ImGui::GetTextLineHeight();
	char label[128];
	for (s32 d = 0; d < 3; d++) {
		const bool open = isStageDifficultyUnlocked(stageIdx, d) != 0;
		char id[16];
		snprintf(id, sizeof(id), "##sd_row%d", d);
		const Row r = s_row(id, rowW, rowH);
		// The highlight is drawn before the hover test, so a row under the mouse lights up one
		// frame later.
		if (s_DiffSelectIdx == d) {
			qvguiDrawItemHighlight(r.min.x, r.min.y, rowW - 24.0f * L.scale, rowH);
		}
		if (r.hovered) {
			s_DiffSelectIdx = d;
		}
		const f32 cy = (r.min.y + r.max.y) * 0.5f;
		s_dot(dl, r.min.x + 12.0f * L.scale, cy, 6.0f * L.scale, open ? k_DiffBadgeColor[d] : COL_LOCKED_DOT);
		if (open) {
			char t[32];
			formatBestTime(t, sizeof(t), s_bestTime(stage, d));
			snprintf(label, sizeof(label), "  %s    %s", s_diffName(d), t);
		} else {
			snprintf(label, sizeof(label), "  %s    [Locked]", s_diffName(d));
		}
		dl->AddText(ImVec2(r.min.x + 18.0f * L.scale, cy - textH * 0.5f),
			open ? IM_COL32(255, 255, 255, 255) : ImGui::GetColorU32(ImVec4(0.55f, 0.55f, 0.65f, 1.0f)), label);
		if (r.hovered && open) {
			ImGui::BeginTooltip();
			ImGui::TextUnformatted(s_diffName(d));
			ImGui::Separator();
			s32 n = 0;
			for (s32 i = 0; i < 6; i++) {
				if (g_Briefing.objectivenames[i] && (g_Briefing.objectivedifficulties[i] & (1u << d))) {
					ImGui::TextUnformatted(langSafe(g_Briefing.objectivenames[i]));
					n++;
				}
			}
			if (!n) {
				ImGui::TextUnformatted("(No objectives)");
			}
			ImGui::EndTooltip();
		}
		if (r.clicked || (accept && s_DiffSelectIdx == d)) {
			if (open) {
				s_DiffSelectIdx = d;
				// The choice is stored in g_MissionConfig and in the level code before the next
				// dialog opens, and any custom mode is switched off.
				g_MissionConfig.difficulty = (u8)d;
				g_MissionConfig.qvmode = 0;
				lvSetDifficulty(d);
				qvguiPlaySound(SOUND_ACCEPT);
				menuGraphFireReplaceDialog(MENU_TYPE_SOLO_MISSION, "accept_mission", &g_AcceptMissionMenuDialog);
				ImGui::End();
				return 1;
			}
			// A locked row stays focusable and answers with the refusal sound; the loop then goes
			// on to draw the other rows.
			qvguiPlaySound(SOUND_REFUSE);
		}
	}
	if (qv) {
		const Row r = s_row("##sd_qvmode", rowW, rowH);
		if (s_DiffSelectIdx == QV_MODE_SLOT) {
			qvguiDrawItemHighlight(r.min.x, r.min.y, rowW - 24.0f * L.scale, rowH);
		}
		if (r.hovered) {
			s_DiffSelectIdx = QV_MODE_SLOT;
		}
		snprintf(label, sizeof(label), "  %s", s_text(21725, "QV Mode"));
		dl->AddText(ImVec2(r.min.x + 18.0f * L.scale, (r.min.y + r.max.y - textH) * 0.5f),
			ImGui::GetColorU32(ImVec4(0.78f, 0.7f, 1.0f, 1.0f)), label);
		if (r.clicked || (accept && s_DiffSelectIdx == QV_MODE_SLOT)) {
			qvguiPlaySound(SOUND_OPEN);
			menuGraphFirePushDialog(MENU_TYPE_SOLO_MISSION, "qv_mode_settings", &g_QvModeSettingsMenuDialog);
			ImGui::End();
			return 1;
		}
	}
	ImGui::Separator();
	const s32 cancelIdx = rows - 1;
	const Row r = s_row("##sd_cancel", rowW, 0.8f * rowH);
	if (s_DiffSelectIdx == cancelIdx) {
		qvguiDrawItemHighlight(r.min.x, r.min.y, rowW - 24.0f * L.scale, 0.8f * rowH);
	}
	if (r.hovered) {
		s_DiffSelectIdx = cancelIdx;
	}
	snprintf(label, sizeof(label), "  %s", s_text(22270, "Cancel"));
	dl->AddText(ImVec2(r.min.x + 18.0f * L.scale, (r.min.y + r.max.y - textH) * 0.5f),
		ImGui::GetColorU32(ImVec4(0.7f, 0.7f, 0.7f, 1.0f)), label);
	if (r.clicked || (accept && s_DiffSelectIdx == cancelIdx)) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION, "back");
	}
	ImGui::End();
	return 1;
}

// Shows the objectives with their difficulty tags and asks for a final accept or decline. Keys and
// buttons both end in `choice`, which is carried out once at the bottom, so there is a single End
// and a single graph call.
extern "C" s32 renderAcceptMission(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	const Layout L = qvguiMenuLayout();
	bool appearing = false;
	if (!s_beginWindow("##accept_mission", L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		s_AcceptSelectIdx = 0;
	}
	const s32 stageIdx = g_MissionConfig.stageindex;
	char title[256];
	if (stageIdx <= LAST_STAGE) {
		snprintf(title, sizeof(title), "%s: %s", langSafe(g_SoloStages[stageIdx].name3), langSafe(22289));
	} else {
		snprintf(title, sizeof(title), "Overview");
	}
	s_frame(L, title);
	const s32 diff = g_MissionConfig.difficulty;
	ImGui::TextDisabled("Difficulty: %s", s_diffName(diff <= 2 ? diff : 0));
	ImGui::Separator();

	// Two buttons, so the index is simply set to 1 or 0 and does not wrap. The test against the
	// current value keeps the focus sound from playing when nothing moves.
	if (qvguiMenuDownPressed() && s_AcceptSelectIdx != 1) {
		s_AcceptSelectIdx = 1;
		qvguiPlaySound(SOUND_FOCUS);
	} else if (qvguiMenuUpPressed() && s_AcceptSelectIdx != 0) {
		s_AcceptSelectIdx = 0;
		qvguiPlaySound(SOUND_FOCUS);
	}
	s32 choice = -1; /* 0 accept, 1 decline */
	if (qvguiMenuAcceptPressed()) {
		choice = s_AcceptSelectIdx;
	} else if (qvguiMenuCancelPressed()) {
		choice = 1;
	}

	const f32 btnH = 57.0f * L.scale;
	// What remains after the title band, 75 units for the text lines, two button heights and a
	// 24-unit margin. At scale 1 and a height of 700 that is 700 - 39 - 75 - 114 - 24 = 448; tiny
	// windows are held at 1.
	const f32 listH = ImMax(L.h - 39.0f * L.scale - 75.0f * L.scale - 2.0f * btnH - 24.0f * L.scale, 1.0f);
	// Once a key has decided, the body is skipped for this frame, so a button cannot change the
	// choice afterwards.
	if (choice < 0) {
		if (ImGui::BeginChild("##objectives_scroll", ImVec2(0, listH), ImGuiChildFlags_None,
				ImGuiWindowFlags_AlwaysVerticalScrollbar | SOLO_CHILD_FLAGS)) {
			ImDrawList *dl = ImGui::GetWindowDrawList();
			const f32 wrapX = ImGui::GetContentRegionAvail().x - 90.0f * L.scale;
			s32 shown = 0;
			for (s32 i = 0; i < 6; i++) {
				const u16 name = g_Briefing.objectivenames[i];
				if (!name) {
					continue;
				}
				const ImVec2 p = ImGui::GetCursorScreenPos();
				s_dot(dl, p.x + 12.0f * L.scale, p.y + ImGui::GetTextLineHeight() * 0.5f, 6.0f * L.scale,
					qvguiImU32TintInfo(220));
				ImGui::Indent(27.0f * L.scale);
				ImGui::PushTextWrapPos(wrapX > 1.0f ? wrapX : 1.0f);
				ImGui::TextUnformatted(langSafe(name));
				ImGui::PopTextWrapPos();
				char tag[24];
				qvguiSoloObjectiveTag(g_Briefing.objectivedifficulties[i], tag, sizeof(tag));
				if (tag[0]) {
					ImGui::SameLine();
					ImGui::TextDisabled("%s", tag);
				}
				ImGui::Unindent(27.0f * L.scale);
				ImGui::Spacing();
				shown++;
			}
			if (!shown) {
				ImGui::TextDisabled("(No objectives data)");
			}
		}
		ImGui::EndChild();
		ImGui::Separator();
		const f32 pad = ImGui::GetStyle().WindowPadding.x;
		const f32 bw = (L.w - 2.0f * pad - 15.0f * L.scale) / 2.0f;
		for (s32 b = 0; b < 2; b++) {
			if (b) {
				ImGui::SameLine(0.0f, 15.0f * L.scale);
			}
			const ImVec2 p = ImGui::GetCursorScreenPos();
			if (s_AcceptSelectIdx == b) {
				qvguiDrawItemHighlight(p.x, p.y, bw, btnH);
			}
			char id[160];
			// The part after "##" keeps the ids different even if both language texts were the
			// same.
			snprintf(id, sizeof(id), "%s##am_%d", langSafe(b ? 22291 : 22290), b);
			if (ImGui::Button(id, ImVec2(bw > 1.0f ? bw : 1.0f, btnH))) {
				choice = b;
			}
			if (ImGui::IsItemHovered()) {
				s_AcceptSelectIdx = b;
			}
		}
	}
	if (choice == 0) {
		qvguiPlaySound(SOUND_ACCEPT);
		menuGraphFireSceneOp(MENU_TYPE_SOLO_MISSION, "start", soloMissionGraphStart, nullptr);
	} else if (choice == 1) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION, "back");
	}
	ImGui::End();
	return 1;
}

// Shared by the two briefing dialogs. Separate window ids let ImGui keep their window and scroll
// state apart.
static s32 renderBriefingImpl(struct menudialog *dialog, const char *windowId)
{
	const Layout L = qvguiMenuLayout();
	bool appearing = false;
	if (!s_beginWindow(windowId, L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		s_BriefingScroll = 0;
	}
	s_frame(L, langSafe(22263));
	ImGui::Separator();
	// Fires the pop but goes on drawing, so this last frame is complete and the window is closed
	// by the End at the bottom.
	if (qvguiMenuCancelPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION, "back");
	}
	const f32 h = ImMax(L.h - (39.0f + 36.0f + 48.0f) * L.scale, 1.0f);
	if (ImGui::BeginChild("##briefing_scroll", ImVec2(0, h), ImGuiChildFlags_None,
			ImGuiWindowFlags_AlwaysVerticalScrollbar | SOLO_CHILD_FLAGS)) {
		const f32 wrapX = ImGui::GetContentRegionAvail().x - 60.0f * L.scale;
		ImGui::PushTextWrapPos(wrapX > 1.0f ? wrapX : 1.0f);
		if (g_Briefing.briefingtextnum) {
			ImGui::TextUnformatted(langSafe(g_Briefing.briefingtextnum));
		} else {
			ImGui::TextUnformatted("(No briefing text available)");
		}
		ImGui::PopTextWrapPos();
	}
	ImGui::EndChild();
	ImGui::Separator();
	ImGui::TextDisabled("D-Pad/Scroll: Read   B/Esc: Close");
	ImGui::End();
	return 1;
}

extern "C" s32 renderSoloBriefing(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return renderBriefingImpl(dialog, "##solo_briefing");
}

extern "C" s32 renderPrePostBriefing(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return renderBriefingImpl(dialog, "##prepost_briefing");
}

// [SECTION] co-op and counter-op setup

namespace {

/* A handler call with no item and a zeroed data block whose first word carries `value`. */
struct HandlerCall {
	// Raw storage larger than the handler record, aligned to 8 bytes so that the union can be laid
	// over it.
	alignas(8) u8 block[128];
	// Points into this object's own block. A copy would still point at the original's block, so
	// the helpers below use a HandlerCall as a local and never copy it.
	union handlerdata *data;
	explicit HandlerCall(uintptr_t value)
	{
		memset(block, 0, sizeof(block));
		data = (union handlerdata *)block;
		data->list.value = value;
	}
};
// Stops the build if the handler record outgrows the block, since a handler could then write past
// its end.
static_assert(sizeof(union handlerdata) <= sizeof(HandlerCall::block), "the data block holds a handler record");

// Reduces the handler's answer to 0 or 1, so it can be tested and toggled directly.
s32 s_handlerGet(MenuItemHandler h)
{
	HandlerCall c(0);
	return h(MENUOP_GET, nullptr, c.data) ? 1 : 0;
}

void s_handlerSet(MenuItemHandler h, uintptr_t value)
{
	HandlerCall c(value);
	h(MENUOP_SET, nullptr, c.data);
}

// For queries whose answer the handler writes back into the data block instead of returning it.
// The block starts at zero, so a handler that writes nothing yields 0.
s32 s_listQuery(MenuItemHandler h, s32 op)
{
	HandlerCall c(0);
	h(op, nullptr, c.data);
	return (s32)c.data->list.values32;
}

// The index travels in the first word of the block. A null or empty text is replaced, so the
// result can be printed without a check.
const char *s_listText(MenuItemHandler h, s32 index)
{
	HandlerCall c((uintptr_t)index);
	const char *t = (const char *)h(MENUOP_GETOPTIONTEXT, nullptr, c.data);
	return t && *t ? t : "(unknown)";
}

/* A full-width row with the focus highlight; true when clicked. */
bool s_focusRow(const char *id, f32 w, f32 h, bool focused, s32 index, s32 *focus, const char *label, ImU32 col,
	const Layout &L)
{
	const Row r = s_row(id, w, h);
	if (focused) {
		qvguiDrawItemHighlight(r.min.x, r.min.y, w - 24.0f * L.scale, h);
	}
	// Writes the caller's focus index, while the `focused` argument was worked out before the
	// call; the highlight therefore follows the mouse one frame later.
	if (r.hovered) {
		*focus = index;
	}
	ImGui::GetWindowDrawList()->AddText(
		ImVec2(r.min.x + 18.0f * L.scale, (r.min.y + r.max.y - ImGui::GetTextLineHeight()) * 0.5f), col, label);
	return r.clicked;
}

// One body for both modes. They differ in the heading, in whether difficulties can be locked, and
// in the options dialog that follows.
s32 renderCoopAntiDifficultyImpl(struct menudialog *dialog, bool anti, const char *windowId)
{
	qvguiPopupDarkenBehind(0.55f);
	const Layout base = qvguiMenuLayout();
	const Layout L = s_centredLayout(0.6f * base.w, 0.48f * base.h);
	bool appearing = false;
	if (!s_beginWindow(windowId, L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		s_CoopAntiDiffSelectIdx = 0;
		qvguiPlaySound(SOUND_OPEN);
	}
	s_frame(L, langSafe(22264));
	const s32 stageIdx = g_MissionConfig.stageindex;
	if (stageIdx <= LAST_STAGE) {
		ImGui::TextDisabled("%s%s", langSafe(g_SoloStages[stageIdx].name1), langSafe(g_SoloStages[stageIdx].name2));
	}
	ImGui::TextDisabled("%s", anti ? "Counter-Operative" : "Cooperative");
	ImGui::Separator();
	// Three difficulties and Cancel make four rows. On true the window is already ended, so the
	// return must follow directly.
	if (s_listKeysOrBack(&s_CoopAntiDiffSelectIdx, 4)) {
		return 1;
	}
	const bool accept = qvguiMenuAcceptPressed() != 0;
	const f32 rowH = 54.0f * L.scale;
	const f32 rowW = ImGui::GetContentRegionAvail().x;
	ImDrawList *dl = ImGui::GetWindowDrawList();
	char label[128];
	for (s32 d = 0; d < 3; d++) {
		// Counter-op never locks a difficulty.
		const bool open = anti || isStageDifficultyUnlocked(stageIdx, d) != 0;
		if (open) {
			snprintf(label, sizeof(label), "  %s", s_diffName(d));
		} else {
			snprintf(label, sizeof(label), "  %s    [Locked]", s_diffName(d));
		}
		char id[16];
		snprintf(id, sizeof(id), "##cad_row%d", d);
		// Taken before the row is submitted, because submitting it moves the cursor; the dot below
		// needs the row's top left corner.
		const ImVec2 p = ImGui::GetCursorScreenPos();
		const bool clicked = s_focusRow(id, rowW, rowH, s_CoopAntiDiffSelectIdx == d, d, &s_CoopAntiDiffSelectIdx, label,
			open ? IM_COL32(255, 255, 255, 255) : ImGui::GetColorU32(ImVec4(0.55f, 0.55f, 0.65f, 1.0f)), L);
		s_dot(dl, p.x + 12.0f * L.scale, p.y + rowH * 0.5f, 6.0f * L.scale, open ? k_DiffBadgeColor[d] : COL_LOCKED_DOT);
		if (clicked || (accept && s_CoopAntiDiffSelectIdx == d)) {
			if (!open) {
				qvguiPlaySound(SOUND_REFUSE);
				// A locked row does not end the loop, so the rows after it and Cancel are still
				// drawn in this frame.
				continue;
			}
			s_CoopAntiDiffSelectIdx = d;
			g_MissionConfig.difficulty = (u8)d;
			g_MissionConfig.qvmode = 0;
			lvSetDifficulty(d);
			qvguiPlaySound(SOUND_ACCEPT);
			if (anti) {
				menuGraphFireReplaceDialog(MENU_TYPE_SOLO_MISSION, "anti_options", &g_AntiOptionsMenuDialog);
			} else {
				menuGraphFireReplaceDialog(MENU_TYPE_SOLO_MISSION, "coop_options", &g_CoopOptionsMenuDialog);
			}
			ImGui::End();
			return 1;
		}
	}
	ImGui::Separator();
	snprintf(label, sizeof(label), "  %s", s_text(22270, "Cancel"));
	if (s_focusRow("##cad_cancel", rowW, 0.8f * rowH, s_CoopAntiDiffSelectIdx == 3, 3, &s_CoopAntiDiffSelectIdx, label,
			ImGui::GetColorU32(ImVec4(0.7f, 0.7f, 0.7f, 1.0f)), L) ||
		(accept && s_CoopAntiDiffSelectIdx == 3)) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION, "back");
	}
	ImGui::End();
	return 1;
}

// The settings are not stored here: each frame reads them through the console menu's handlers and
// writes changes back the same way, so both menus see the same values.
s32 renderCoopAntiOptionsImpl(struct menudialog *dialog, bool anti, const char *windowId, const char *fallbackTitle)
{
	qvguiPopupDarkenBehind(0.55f);
	const Layout base = qvguiMenuLayout();
	const Layout L = s_centredLayout(0.6f * base.w, 0.55f * base.h);
	bool appearing = false;
	if (!s_beginWindow(windowId, L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		s_CoopAntiOptSelectIdx = 0;
		qvguiPlaySound(SOUND_OPEN);
	}
	s_frame(L, s_text(anti ? 22282 : 22271, fallbackTitle));
	struct SwitchRow {
		MenuItemHandler h;
		const char *name;
	};
	const SwitchRow switches[2] = { { anti ? menuhandlerAntiRadar : menuhandlerCoopRadar,
										  s_text(anti ? 22283 : 22272, "Radar On") },
		{ menuhandlerCoopFriendlyFire, s_text(22273, "Friendly Fire") } };
	// Counter-op uses the first switch only; the friendly-fire row belongs to co-op.
	const s32 numSwitches = anti ? 1 : 2;
	const MenuItemHandler listHandler = anti ? menuhandlerAntiMainPlayer : menuhandlerCoopBuddy;
	const char *listName = anti ? "Main Player" : s_text(22274, "Velnar Buddy");
	// Indices follow the switches. Co-op has switches 0 and 1, the list at 2, Continue at 3 and
	// Cancel at 4, five items in all; counter-op moves each later entry down by one.
	const s32 listIdx = numSwitches, continueIdx = numSwitches + 1, cancelIdx = numSwitches + 2, items = numSwitches + 3;
	if (s_listKeysOrBack(&s_CoopAntiOptSelectIdx, items)) {
		return 1;
	}
	const bool accept = qvguiMenuAcceptPressed() != 0;
	const bool left = qvguiMenuLeftRepeat() != 0;
	const bool right = qvguiMenuRightRepeat() != 0;
	const f32 rowH = 48.0f * L.scale;
	const f32 bodyH = qvguiBodyHeightForActionBar(ImGui::GetContentRegionAvail().y);
	if (ImGui::BeginChild("##coopanti_body", ImVec2(0, bodyH), ImGuiChildFlags_None, SOLO_CHILD_FLAGS)) {
		const f32 rowW = ImGui::GetContentRegionAvail().x;
		const ImU32 white = IM_COL32(255, 255, 255, 255);
		char label[192];
		for (s32 i = 0; i < numSwitches; i++) {
			const s32 on = s_handlerGet(switches[i].h);
			snprintf(label, sizeof(label), "  %s    [%s]", switches[i].name, on ? "ON" : "OFF");
			char id[16];
			snprintf(id, sizeof(id), "##ca_sw%d", i);
			const bool focused = s_CoopAntiOptSelectIdx == i;
			// With two states, Accept, Left, Right and a click all mean the same: flip the switch.
			if (s_focusRow(id, rowW, rowH, focused, i, &s_CoopAntiOptSelectIdx, label, white, L) ||
				(focused && (accept || left || right))) {
				s_handlerSet(switches[i].h, on ? 0 : 1);
				// `on` is the state before the change, so 9 plays when switching off and 8 when
				// switching on.
				qvguiPlaySound(on ? 9 : 8);
			}
		}
		const s32 count = s_listQuery(listHandler, MENUOP_GETOPTIONCOUNT);
		s32 cur = s_listQuery(listHandler, MENUOP_GETSELECTEDINDEX);
		// Limits the handler's index to the valid range before it is used for a text. With a count
		// of 0 no text is asked for at all.
		cur = cur < 0 ? 0 : count > 0 && cur >= count ? count - 1 : cur;
		snprintf(label, sizeof(label), "  %s    < %s >", listName, count > 0 ? s_listText(listHandler, cur) : "(unknown)");
		const bool focused = s_CoopAntiOptSelectIdx == listIdx;
		const bool clicked = s_focusRow("##ca_list", rowW, rowH, focused, listIdx, &s_CoopAntiOptSelectIdx, label, white, L);
		// A list with fewer than two entries has nothing to step to, so input on it is ignored.
		if (count > 1 && (clicked || (focused && (left || right || accept)))) {
			// Left steps back; Right, Accept and a click step forward, both with wrap. With four
			// entries, Left on 0 gives 3 and Right on 3 gives 0.
			const s32 next = focused && left && !clicked ? (cur <= 0 ? count - 1 : cur - 1) : (cur + 1 >= count ? 0 : cur + 1);
			s_handlerSet(listHandler, (uintptr_t)next);
			qvguiPlaySound(10);
		}
	}
	ImGui::EndChild();
	bool cont = false, cancel = false;
	if (qvguiBeginActionBar("##coopanti_ab")) {
		const f32 w = ImGui::GetContentRegionAvail().x;
		const f32 gap = ImGui::GetStyle().ItemSpacing.x;
		char label[160];
		snprintf(label, sizeof(label), "%s##ca_continue", s_text(anti ? 22285 : 22275, "Continue"));
		cont = qvguiActionBarButton(label, s_CoopAntiOptSelectIdx == continueIdx, 0.5f * w - gap) != 0;
		if (ImGui::IsItemHovered()) {
			s_CoopAntiOptSelectIdx = continueIdx;
		}
		ImGui::SameLine(0.0f, gap);
		snprintf(label, sizeof(label), "%s##ca_cancel", s_text(anti ? 22286 : 22276, "Cancel"));
		cancel = qvguiActionBarButton(label, s_CoopAntiOptSelectIdx == cancelIdx, ImGui::GetContentRegionAvail().x) != 0;
		if (ImGui::IsItemHovered()) {
			s_CoopAntiOptSelectIdx = cancelIdx;
		}
	}
	qvguiEndActionBar();
	if (cont) {
		// Continue is left to the console handler, which gets no item or data; the choices have
		// been written through the handlers already.
		menuhandlerBuddyOptionsContinue(MENUOP_SET, nullptr, nullptr);
	} else if (cancel) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION, "back");
	}
	ImGui::End();
	return 1;
}

} // namespace

extern "C" s32 renderCoopMissionDifficulty(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return renderCoopAntiDifficultyImpl(dialog, false, "##coop_difficulty");
}

extern "C" s32 renderAntiMissionDifficulty(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return renderCoopAntiDifficultyImpl(dialog, true, "##anti_difficulty");
}

extern "C" s32 renderCoopOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return renderCoopAntiOptionsImpl(dialog, false, "##coop_options", "Co-Operative Options");
}

extern "C" s32 renderAntiOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	return renderCoopAntiOptionsImpl(dialog, true, "##anti_options", "Counter-Operative Options");
}

// [SECTION] pause, inventory and abort

namespace {

// Draws a tick for complete, a cross for failed and a plain disc for any other status.
// s_statusTextColor makes the same three-way split, so icon and text match.
void s_statusIcon(ImDrawList *dl, f32 cx, f32 cy, f32 r, s32 status, f32 scale)
{
	if (status == OBJECTIVE_COMPLETE) {
		dl->AddCircleFilled(ImVec2(cx, cy), r, qvguiImU32TintSuccess(230));
		// Half the width of the tick: 0.26 * 15 = 3.9 units. Its farthest point lies about 5.5
		// units from the centre, inside the 7.5-unit disc the pause screen asks for.
		const f32 o = 0.26f * 15.0f * scale;
		const ImVec2 pts[3] = { ImVec2(cx - o, cy), ImVec2(cx - 0.2f * o, cy + o), ImVec2(cx + o, cy - o) };
		dl->AddPolyline(pts, 3, IM_COL32(255, 255, 255, 240), 0, 1.5f);
	} else if (status == OBJECTIVE_FAILED) {
		dl->AddCircleFilled(ImVec2(cx, cy), r, qvguiImU32TintDanger(220));
		const f32 o = 0.24f * 15.0f * scale;
		dl->AddLine(ImVec2(cx - o, cy - o), ImVec2(cx + o, cy + o), IM_COL32(255, 255, 255, 230), 1.5f);
		dl->AddLine(ImVec2(cx - o, cy + o), ImVec2(cx + o, cy - o), IM_COL32(255, 255, 255, 230), 1.5f);
	} else {
		dl->AddCircleFilled(ImVec2(cx, cy), r, qvguiImU32TintInfo(180));
	}
}

ImU32 s_statusTextColor(s32 status)
{
	if (status == OBJECTIVE_COMPLETE) {
		return qvguiImU32TintSuccess(255);
	}
	if (status == OBJECTIVE_FAILED) {
		return qvguiImU32TintDanger(255);
	}
	return qvguiImU32TintInfo(230);
}

} // namespace

// Shows live objective status above five buttons. A chosen button runs its case, ends the window
// and returns, so the confirmation and Cancel handling at the bottom are reached only when no
// button was activated.
extern "C" s32 renderPauseMenu(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	// Drawn on the background list, so the dimming covers the whole display but stays behind the
	// menu window.
	ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), disp, qvguiPalImU32(QVPAL_DIALOG_BODYBG, 140));
	const Layout L = qvguiMenuLayout();
	bool appearing = false;
	if (!s_beginWindow("##solo_pause", L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		s_PauseSelectIdx = 0;
		s_RestartOpenFrame = -1;
		qvguiPlaySound(SOUND_OPEN);
	}
	const s32 stageIdx = g_MissionConfig.stageindex;
	char title[256] = "Status";
	if (stageIdx <= LAST_STAGE) {
		const char *name = langSafe(g_SoloStages[stageIdx].name3);
		if (name && *name) {
			snprintf(title, sizeof(title), "%s: %s", name, s_text(22188, "Status"));
		} else {
			snprintf(title, sizeof(title), "Mission %d: %s", stageIdx + 1, s_text(22188, "Status"));
		}
	}
	s_frame(L, title);
	const s32 diff = g_MissionConfig.difficulty;
	ImGui::TextDisabled("Difficulty: %s", diff <= 2 ? k_DiffFullName[diff] : "?");
	ImGui::Separator();

	// Asked inside the window, at the same id level as the OpenPopup call below; at another level
	// ImGui would look for a different popup. While it is open the buttons and focus keys here are
	// disabled.
	const bool restartOpen = ImGui::IsPopupOpen("Restart Mission?##restart");
	s_PauseSelectIdx = s_PauseSelectIdx < 0 ? 0 : s_PauseSelectIdx > 4 ? 4 : s_PauseSelectIdx;
	if (!restartOpen && s_wrapFocus(&s_PauseSelectIdx, 5)) {
		qvguiPlaySound(SOUND_FOCUS);
	}
	const bool accept = !restartOpen && qvguiMenuAcceptPressed();

	const f32 btnH = 54.0f * L.scale;
	// Subtracts the title band, 90 units of text and 285 for the buttons, of which five at 54 take
	// 270. Small windows still keep 90 units for the objectives.
	const f32 objH = ImMax(L.h - (39.0f + 90.0f + 285.0f) * L.scale, 90.0f * L.scale);
	if (ImGui::BeginChild("##pause_obj", ImVec2(0, objH), ImGuiChildFlags_None, SOLO_CHILD_FLAGS)) {
		ImDrawList *dl = ImGui::GetWindowDrawList();
		const s32 difficulty = lvGetDifficulty();
		const s32 count = objectiveGetCount();
		const f32 r = 7.5f * L.scale;
		const f32 wrapX = ImGui::GetContentRegionAvail().x - 24.0f * L.scale;
		s32 shown = 0;
		for (s32 i = 0; i < 6; i++) {
			const u16 name = g_Briefing.objectivenames[i];
			const u16 bits = g_Briefing.objectivedifficulties[i];
			// The range test protects the shift and fits the 16-bit mask. For an objective with
			// mask 6, difficulty 1 tests bit 2 and shows it, difficulty 0 tests bit 1 and hides
			// it.
			if (!name || (bits != 0 && (difficulty < 0 || difficulty > 15 || !(bits & (1u << difficulty))))) {
				continue;
			}
			// The briefing has six fixed slots, but only those below the live count are checked;
			// the rest count as incomplete.
			const s32 status = i < count ? objectiveCheck(i) : OBJECTIVE_INCOMPLETE;
			const ImVec2 p = ImGui::GetCursorScreenPos();
			s_statusIcon(dl, p.x + r + 6.0f * L.scale, p.y + ImGui::GetTextLineHeight() * 0.5f + 1.5f * L.scale, r,
				status, L.scale);
			ImGui::Indent(30.0f * L.scale);
			ImGui::PushTextWrapPos(wrapX > 1.0f ? wrapX : 1.0f);
			ImGui::PushStyleColor(ImGuiCol_Text, s_statusTextColor(status));
			ImGui::TextUnformatted(langSafe(name));
			ImGui::PopStyleColor();
			ImGui::PopTextWrapPos();
			ImGui::Unindent(30.0f * L.scale);
			shown++;
		}
		if (!shown) {
			ImGui::TextDisabled("(No objectives)");
		}
	}
	ImGui::EndChild();
	ImGui::Separator();

	const char *labels[5] = { "Resume", "Restart Mission", s_text(22194, "Inventory"), "Settings",
		s_text(22189, "Abort Mission") };
	const f32 bw = ImMax(L.w - 24.0f * L.scale, 1.0f);
	s32 activated = -1;
	for (s32 i = 0; i < 5; i++) {
		const ImVec2 p = ImGui::GetCursorScreenPos();
		if (s_PauseSelectIdx == i) {
			qvguiDrawItemHighlight(p.x, p.y, bw, btnH);
		}
		char id[160];
		snprintf(id, sizeof(id), "%s##pause_%d", labels[i], i);
		if (i == 4) {
			ImGui::PushStyleColor(ImGuiCol_Text, qvguiImU32TintDanger(255));
		}
		if (ImGui::Button(id, ImVec2(bw, btnH)) && !restartOpen) {
			activated = i;
		}
		if (i == 4) {
			ImGui::PopStyleColor();
		}
		if (ImGui::IsItemHovered() && !restartOpen) {
			s_PauseSelectIdx = i;
		}
	}
	// A clicked button takes precedence over the focused one when both happen in the same frame.
	if (activated < 0 && accept) {
		activated = s_PauseSelectIdx;
	}
	switch (activated) {
	case 0:
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION_PAUSE, "resume");
		ImGui::End();
		return 1;
	case 1:
		ImGui::OpenPopup("Restart Mission?##restart");
		// Remembered for the confirmation, which gets it by pointer from the next frame on; this
		// frame ends before the modal is drawn.
		s_RestartOpenFrame = ImGui::GetFrameCount();
		qvguiPlaySound(SOUND_OPEN);
		ImGui::End();
		return 1;
	case 2:
		qvguiPlaySound(SOUND_OPEN);
		menuGraphFireSwitchSibling(MENU_TYPE_SOLO_MISSION_PAUSE, "inventory", &g_SoloMissionInventoryMenuDialog);
		ImGui::End();
		return 1;
	case 3:
		qvguiPlaySound(SOUND_OPEN);
		menuGraphFireSwitchSibling(MENU_TYPE_SOLO_MISSION_PAUSE, "settings", &g_SoloMissionOptionsMenuDialog);
		ImGui::End();
		return 1;
	case 4:
		qvguiPlaySound(SOUND_REFUSE);
		menuGraphFirePushDialog(MENU_TYPE_SOLO_MISSION_PAUSE, "abort", &g_MissionAbortMenuDialog);
		ImGui::End();
		return 1;
	default: break;
	}
	// Cancel inside the restart confirmation belongs to the confirmation.
	if (restartOpen || !qvguiMenuCancelPressed()) {
		qvguiNavTickWrap();
		// Called whenever Cancel is not handled here, also while the popup is closed. A result of
		// 1 is the confirmation, and only that fires the restart.
		if (qvguiRenderConfirmModal("Restart Mission?##restart", "Restart Mission?",
				"Restart the current mission from the beginning? All progress will be lost.", "Restart",
				&s_RestartOpenFrame) == 1) {
			menuGraphFireSceneOp(MENU_TYPE_SOLO_MISSION_PAUSE, "restart", soloMissionGraphRestart, nullptr);
		}
	} else {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_SOLO_MISSION_PAUSE, "resume");
	}
	ImGui::End();
	return 1;
}

// Lists the names the inventory code reports, read anew on each call. Items without a name are
// skipped and take no row.
extern "C" s32 renderInventory(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	const Layout L = qvguiMenuLayout();
	bool appearing = false;
	if (!s_beginWindow("##solo_inventory", L, dialog, &appearing)) {
		return 1;
	}
	s_frame(L, langSafe(22194));
	ImGui::Separator();
	const f32 h = ImMax(L.h - (39.0f + 36.0f + 48.0f) * L.scale, 1.0f);
	if (ImGui::BeginChild("##inv_scroll", ImVec2(0, h), ImGuiChildFlags_None, SOLO_CHILD_FLAGS)) {
		const s32 count = invGetCount();
		if (count < 1) {
			ImGui::TextDisabled("(No items)");
		} else {
			ImDrawList *dl = ImGui::GetWindowDrawList();
			const f32 rowH = 28.0f * L.scale;
			const f32 rowW = ImGui::GetContentRegionAvail().x;
			for (s32 i = 0; i < count; i++) {
				const char *name = invGetNameByIndex(i);
				if (!name || !*name) {
					continue;
				}
				const ImVec2 p = ImGui::GetCursorScreenPos();
				if (i & 1) {
					dl->AddRectFilled(p, ImVec2(p.x + rowW, p.y + rowH), IM_COL32(255, 255, 255, 8));
				}
				ImGui::Dummy(ImVec2(rowW, rowH));
				dl->AddText(ImVec2(p.x, p.y + (rowH - ImGui::GetTextLineHeight()) * 0.5f),
					ImGui::GetColorU32(ImGuiCol_Text), name);
			}
		}
	}
	ImGui::EndChild();
	ImGui::Separator();
	ImGui::TextDisabled("B/Esc: Back");
	// Cancel is ignored in the opening frame, so a press still active from the previous screen
	// does not close this one at once.
	if (!appearing && qvguiMenuCancelPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFireSwitchSibling(MENU_TYPE_SOLO_INVENTORY, "back", &g_SoloMissionPauseMenuDialog);
	}
	ImGui::End();
	return 1;
}

// Wraps an ImGui modal around the console's abort dialog. The popup opens once per dialog, the
// outcome is collected in `result`, and the outcome is carried out after the popup has ended and
// the palette is back.
extern "C" s32 renderAbortMission(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	static const char *const kPopup = "##mission_abort_modal";
	const s32 frame = ImGui::GetFrameCount();
	// The function runs each frame, so the pointer comparison limits opening the popup, and its
	// sound, to the first frame of a dialog.
	if (dialog != s_AbortOpenedForDialog) {
		ImGui::OpenPopup(kPopup);
		s_AbortOpenedForDialog = dialog;
		s_AbortOpenFrame = frame;
		qvguiPlaySound(SOUND_REFUSE);
	}
	if (!ImGui::IsPopupOpen(kPopup)) {
		// Closed from outside: the dialog is left as a cancel.
		s_AbortOpenedForDialog = nullptr;
		s_AbortOpenFrame = -1;
		qvguiPlaySound(SOUND_CANCEL);
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "cancel");
		return 1;
	}
	if (dialog && dialog->definition) {
		menupoolAcquireDialog(dialog->definition, &g_CtxImGuiMenu);
	}
	qvguiPopupDarkenBehind(0.65f);
	// The warning uses its own palette. The current one is saved and must be restored on each path
	// after this point; the early return above comes before the change.
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(2);
	const f32 s = qvguiScaleFactor();
	const Layout L = s_centredLayout(540.0f * s, 260.0f * s);
	ImGui::SetNextWindowPos(ImVec2(L.x, L.y));
	ImGui::SetNextWindowSize(ImVec2(L.w, L.h));
	s32 result = 0; /* 1 confirm, 2 cancel */
	if (ImGui::BeginPopupModal(kPopup, nullptr, SOLO_WINDOW_FLAGS | ImGuiWindowFlags_NoScrollbar)) {
		// Frames since opening. Opened at frame 100, frames 100 to 102 give 0 to 2 and input is
		// ignored; from frame 103 on it counts. This keeps the press that opened the dialog from
		// answering it. An unknown open frame is treated as 6, past the waiting time.
		const s32 framesOpen = s_AbortOpenFrame < 0 ? 6 : frame - s_AbortOpenFrame;
		const ImVec2 ws = ImGui::GetWindowSize();
		qvguiDrawWarningChrome(s_text(22190, "Warning"), s);
		const char *body = s_text(22191, "Do you want to abort the mission?");
		const f32 wrap = ws.x - 2.0f * ImGui::GetStyle().WindowPadding.x;
		const ImVec2 bs = ImGui::CalcTextSize(body, nullptr, false, wrap);
		const f32 bx = (ws.x - bs.x) / 2.0f;
		ImGui::SetCursorPosX(bx);
		// Wrapping at bx + wrap gives the text the same width that CalcTextSize measured with, so
		// lines break where expected and the block stays centred.
		ImGui::PushTextWrapPos(bx + wrap);
		ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.85f, 0.85f, 1.0f));
		ImGui::TextUnformatted(body);
		ImGui::PopStyleColor();
		ImGui::PopTextWrapPos();
		ImGui::Spacing();
		ImGui::Spacing();

		char cancelLabel[160];
		char abortLabel[160];
		snprintf(cancelLabel, sizeof(cancelLabel), "%s##mission_abort_cancel", s_text(22192, "Cancel"));
		snprintf(abortLabel, sizeof(abortLabel), "%s##mission_abort_confirm", s_text(22193, "Abort"));
		bool cancelClicked = false;
		bool abortClicked = false;
		qvguiDrawWarningButtons(cancelLabel, abortLabel, s, framesOpen < 4, &cancelClicked, &abortClicked);
		if (cancelClicked && framesOpen > 2) {
			result = 2;
		}
		if (abortClicked && framesOpen > 2) {
			result = 1;
		}
		// Places the hint near the lower edge, but never above the end of the buttons when the
		// body text is long.
		const f32 hintY = ImMax(ws.y - 22.0f * s - ImGui::GetTextLineHeight(), ImGui::GetCursorPosY() + 4.0f * s);
		ImGui::SetCursorPos(ImVec2(ImGui::GetStyle().WindowPadding.x, hintY));
		ImGui::TextDisabled("[Enter/Space/(A)] Confirm");
		const char *hint = "[Esc/(B)] Cancel";
		ImGui::SameLine(ws.x - ImGui::GetStyle().WindowPadding.x - ImGui::CalcTextSize(hint).x);
		ImGui::TextDisabled("%s", hint);
		// Keys are asked only if no button has decided already, so one frame yields one result.
		if (framesOpen > 2 && result == 0) {
			if (qvguiMenuAcceptPressed()) {
				result = 1;
			} else if (qvguiMenuCancelPressed()) {
				result = 2;
			}
		}
		if (result) {
			// Must be called while the popup is still being built, that is before EndPopup.
			ImGui::CloseCurrentPopup();
		}
		ImGui::EndPopup();
	}
	qvguiStylePaletteRestore(savedPalette);
	if (result == 1) {
		qvguiPlaySound(SOUND_DESTRUCTIVE);
		// The abort runs first and the dialog is popped afterwards. The opened-for pointer is
		// cleared in between, so the same dialog object opens a new popup next time.
		menuhandlerAbortMission(MENUOP_SET, nullptr, nullptr);
		s_AbortOpenedForDialog = nullptr;
		s_AbortOpenFrame = -1;
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "confirm");
	} else if (result == 2) {
		qvguiPlaySound(SOUND_CANCEL);
		s_AbortOpenedForDialog = nullptr;
		s_AbortOpenFrame = -1;
		menuGraphFirePop(MENU_TYPE_WARNING_MODAL, "cancel");
	}
	return 1;
}

// [SECTION] options panel

namespace {

// Shows a value outside the item list as `fallback` without storing it. *out is written only when
// the user picks an entry, so callers may pass an unset variable and read it only after true.
bool s_optCombo(const char *label, s32 value, const char *const *items, s32 count, s32 fallback, s32 *out)
{
	int cur = value >= 0 && value < count ? value : fallback;
	if (qvguiCombo(label, &cur, items, count)) {
		*out = cur;
		return true;
	}
	return false;
}

// The first heading of a tab leaves out the spacing above it.
void s_optHeading(const char *text, bool first)
{
	if (!first) {
		ImGui::Spacing();
	}
	ImGui::TextDisabled("%s", text);
	ImGui::Separator();
}

void s_optResolution(void)
{
	// Mode 0 is "Borderless" in the list of renderOptionsVideo. The row is greyed out there and
	// stays usable in a window or in exclusive fullscreen.
	const bool disabled = videoGetFullscreen() && videoGetFullscreenMode() == 0;
	const s32 cur = videoGetDisplayModeIndex();
	displaymode m = {};
	videoGetDisplayMode(&m, cur);
	char preview[32];
	// A mode of 0 by 0 stands for a custom size and is shown by name; the same test labels the
	// entries in the list.
	if (m.width == 0 && m.height == 0) {
		snprintf(preview, sizeof(preview), "Custom");
	} else {
		snprintf(preview, sizeof(preview), "%dx%d", m.width, m.height);
	}
	qvguiSettingsBeginRow("Resolution");
	ImGui::BeginDisabled(disabled);
	if (ImGui::BeginCombo("##Resolution", preview)) {
		const s32 n = videoGetNumDisplayModes();
		for (s32 i = 0; i < n; i++) {
			displaymode e = {};
			videoGetDisplayMode(&e, i);
			char label[32];
			if (e.width == 0 && e.height == 0) {
				snprintf(label, sizeof(label), "Custom");
			} else {
				snprintf(label, sizeof(label), "%dx%d", e.width, e.height);
			}
			// Two modes can have the same label, so the index on the id stack keeps their entries
			// apart.
			ImGui::PushID(i);
			if (ImGui::Selectable(label, i == cur)) {
				videoSetDisplayMode(i);
			}
			ImGui::PopID();
		}
		ImGui::EndCombo();
	}
	ImGui::EndDisabled();
}

} // namespace

// Field of view and zoom factor must change together. With zoom scaling on, the factor is relative
// to 60 degrees, so 90 gives 1.5; with it off the factor is 1.
extern "C" void qvguiSoloOptionsSetFov(f32 fovy)
{
	extplayerconfig *p = &g_PlayerExtCfg[0];
	p->fovy = fovy;
	p->fovzoommult = p->fovzoom ? fovy / 60.0f : 1.0f;
}

// The result is a format string for the slider. At 0 it has no placeholder, so the slider shows
// the word in place of a number.
extern "C" const char *qvguiSoloOptionsFramerateFormat(s32 fps)
{
	return fps == 0 ? "Off" : "%d FPS";
}

extern "C" void renderOptionsAudio(void)
{
	s_optHeading("Volume Controls", true);
	static const struct {
		const char *label;
		f32 (*get)(void);
		void (*set)(f32);
	} rows[] = { { "Master Volume", audioGetMasterVolume, audioSetMasterVolume },
		{ "Music", audioGetMusicVolume, audioSetMusicVolume }, { "Gameplay", audioGetGameplayVolume, audioSetGameplayVolume },
		{ "UI", audioGetUiVolume, audioSetUiVolume } };
	for (const auto &r : rows) {
		// Volumes are stored as 0 to 1 and shown as percent: 0.8 appears as 80, and a slider at 35
		// stores 0.35.
		f32 pct = r.get() * 100.0f;
		if (qvguiSliderFloat(r.label, &pct, 0.0f, 100.0f, "%.0f%%")) {
			r.set(pct / 100.0f);
		}
	}
	ImGui::Separator();
	s32 v;
	if (qvguiSettingsCheck("Disable MP Death Music", g_MusicDisableMpDeath, &v)) {
		g_MusicDisableMpDeath = v;
	}
}

extern "C" void renderOptionsVideo(void)
{
	s32 v;
	s_optHeading("Display", true);
	if (qvguiSettingsCheck("Fullscreen", videoGetFullscreen(), &v)) {
		videoSetFullscreen(v);
	}
	if (videoGetFullscreen()) {
		static const char *const modes[] = { "Borderless", "Exclusive" };
		if (s_optCombo("Fullscreen Mode", videoGetFullscreenMode(), modes, 2, 0, &v)) {
			videoSetFullscreenMode(v);
		}
	}
	s_optResolution();
	// Adding 0.5 rounds to the nearest percent instead of cutting off, so a stored 1.496 shows as
	// 150.
	int ui = (int)(videoGetUiScaleMult() * 100.0f + 0.5f);
	if (qvguiSliderInt("UI Scale", &ui, 50, 200, "%d%%")) {
		videoSetUiScaleMult((f32)ui / 100.0f);
	}
	s_optHeading("Performance", false);
	static const char *const vsync[] = { "Adaptive", "Off", "On" };
	if (s_optCombo("VSync", qvguiSettingsVsyncIndex(videoGetVsync()), vsync, 3, 2, &v)) {
		// The list starts with Adaptive, so the stored value is one less than the index: Adaptive
		// is -1, Off is 0 and On is 1.
		videoSetVsync(v - 1);
	}
	int fps = videoGetFramerateLimit();
	// The format is chosen from the limit before the slider moves, so the label changes over to or
	// from "Off" one frame after the value.
	if (qvguiSliderInt("Framerate Limit", &fps, 0, 480, qvguiSoloOptionsFramerateFormat(fps))) {
		videoSetFramerateLimit(fps);
	}
	if (qvguiSettingsCheck("Display FPS", videoGetDisplayFPS(), &v)) {
		videoSetDisplayFPS(v);
	}
	s_optHeading("Rendering", false);
	static const char *const filters[] = { "Nearest", "Bilinear", "Three Point" };
	if (s_optCombo("Texture Filtering", videoGetTextureFilter(), filters, 3, 1, &v)) {
		videoSetTextureFilter(v);
	}
	if (qvguiSettingsCheck("GUI Texture Filtering", videoGetTextureFilter2D(), &v)) {
		videoSetTextureFilter2D(v);
	}
	if (qvguiSettingsCheck("Detail Textures", videoGetDetailTextures(), &v)) {
		videoSetDetailTextures(v);
	}
	s_optHeading("Gameplay Visuals", false);
	static const char *const hud[] = { "None", "4:3", "Wide" };
	if (s_optCombo("HUD Centering", g_HudCenter, hud, 3, 0, &v)) {
		g_HudCenter = v;
	}
	if (qvguiSettingsCheck("AX64-style Muzzle Flashes", g_BgunAxMuzzleFlashes, &v)) {
		g_BgunAxMuzzleFlashes = v;
	}
	f32 shake = g_ViShakeIntensityMult;
	if (qvguiSliderFloat("Explosion Shake", &shake, 0.0f, 2.0f, "%.1f")) {
		g_ViShakeIntensityMult = shake;
	}
	static const char *const sizes[] = { "Full", "Wide", "Cinema" };
	if (s_optCombo("Screen Size", optionsGetScreenSize(), sizes, 3, 0, &v)) {
		optionsSetScreenSize(v);
	}
}

// Edits the first player's settings. Some sliders write straight into the player's record, others
// go through the input module's setters.
extern "C" void renderOptionsControls(void)
{
	extplayerconfig *p = &g_PlayerExtCfg[0];
	s32 v;
	s_optHeading("Mouse", true);
	if (qvguiSettingsCheck("Mouse Enabled", inputMouseIsEnabled(), &v)) {
		inputMouseEnable(v);
	}
	if (qvguiSettingsCheck("Mouse Aim Lock", p->mouseaimmode, &v)) {
		p->mouseaimmode = v;
	}
	static const char *const locks[] = { "Always Off", "Always On", "Auto" };
	if (s_optCombo("Mouse Lock Mode", inputGetMouseLockMode(), locks, 3, 0, &v)) {
		inputSetMouseLockMode(v);
	}
	ImGui::Separator();
	f32 sx = 0.0f, sy = 0.0f;
	inputMouseGetSpeed(&sx, &sy);
	// The single | is deliberate: with || the second slider would not be drawn in a frame in which
	// the first one changes. Both speeds are then stored by one call.
	if (qvguiSliderFloat("Mouse Speed X", &sx, 0.0f, 10.0f, "%.2f") |
		qvguiSliderFloat("Mouse Speed Y", &sy, 0.0f, 10.0f, "%.2f")) {
		inputMouseSetSpeed(sx, sy);
	}
	qvguiSliderFloat("Crosshair Speed X", &p->mouseaimspeedx, 0.0f, 10.0f, "%.2f");
	qvguiSliderFloat("Crosshair Speed Y", &p->mouseaimspeedy, 0.0f, 10.0f, "%.2f");
	s_optHeading("Look", false);
	// The stored option is the opposite of the label, so it is negated on reading and again on
	// writing.
	if (qvguiSettingsCheck("Invert Look (Y-Axis)", !optionsGetForwardPitch(0), &v)) {
		optionsSetForwardPitch(0, !v);
	}
	if (qvguiSettingsCheck("Invert Y-Axis (Right Stick)", inputControllerGetInvertRStickY(0), &v)) {
		inputControllerSetInvertRStickY(0, v);
		// This setting is saved as soon as it changes; the panel also saves when it is left with
		// Cancel.
		configSave("$S/qv.ini");
	}
	s_optHeading("Gameplay", false);
	f32 fov = p->fovy;
	if (qvguiSliderFloat("Field of View", &fov, 60.0f, 120.0f, "%.0f")) {
		// Goes through the setter instead of writing the field, so that the zoom factor follows.
		qvguiSoloOptionsSetFov(fov);
	}
	qvguiSliderFloat("Crosshair Sway", &p->crosshairsway, 0.0f, 10.0f, "%.1f");
}

// Three tabs drawn by renderOptionsAudio, renderOptionsVideo and renderOptionsControls. Changes
// take effect when a row is used, so there is no separate apply step; Cancel saves the config file
// and returns to the pause screen.
extern "C" s32 renderOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	(void)menu;
	(void)winW;
	(void)winH;
	const Layout base = qvguiMenuLayout();
	const Layout L = s_centredLayout(0.7f * base.w, 0.75f * base.h);
	bool appearing = false;
	if (!s_beginWindow("##solo_options", L, dialog, &appearing)) {
		return 1;
	}
	if (appearing) {
		s_OptionsTabIdx = 0;
	}
	static const char *const k_TabNames[3] = { "Audio", "Video", "Controls" };
	if (qvguiMenuTabPrevPressed()) {
		// Wraps both ways: previous on tab 0 goes to 2, next on tab 2 goes to 0.
		s_OptionsTabIdx = s_OptionsTabIdx <= 0 ? 2 : s_OptionsTabIdx - 1;
		qvguiPlaySound(SOUND_FOCUS);
	} else if (qvguiMenuTabNextPressed()) {
		s_OptionsTabIdx = s_OptionsTabIdx >= 2 ? 0 : s_OptionsTabIdx + 1;
		qvguiPlaySound(SOUND_FOCUS);
	}
	if (qvguiMenuCancelPressed()) {
		qvguiPlaySound(SOUND_CANCEL);
		configSave("$S/qv.ini");
		menuGraphFireSwitchSibling(MENU_TYPE_SOLO_OPTIONS, "back", &g_SoloMissionPauseMenuDialog);
		ImGui::End();
		return 1;
	}
	s_frame(L, "Options");
	const f32 pad = ImGui::GetStyle().WindowPadding.x;
	// Three buttons share the width left after the padding and the two 6-unit gaps between them.
	const f32 tabW = ImMax((L.w - 2.0f * pad - 12.0f * L.scale) / 3.0f, 1.0f);
	for (s32 t = 0; t < 3; t++) {
		if (t) {
			ImGui::SameLine(0.0f, 6.0f * L.scale);
		}
		// Remembered before the button is drawn. A click changes s_OptionsTabIdx, and testing the
		// index again for the pop would then remove a colour that was never pushed.
		const bool active = t == s_OptionsTabIdx;
		if (active) {
			ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
		}
		if (ImGui::Button(k_TabNames[t], ImVec2(tabW, 45.0f * L.scale)) && !active) {
			s_OptionsTabIdx = t;
			qvguiPlaySound(SOUND_FOCUS);
		}
		if (active) {
			ImGui::PopStyleColor();
		}
	}
	char prev[25] = "", next[25] = "";
	qvguiGlyphGetActionLabel(ACTION_MENU_TAB_PREV, prev, sizeof(prev));
	qvguiGlyphGetActionLabel(ACTION_MENU_TAB_NEXT, next, sizeof(next));
	ImGui::TextDisabled("%s / %s to switch tabs", prev, next);
	ImGui::SameLine();
	if (ImGui::Button("Extended Options")) {
		qvguiPlaySound(SOUND_OPEN);
		menuGraphFirePushDialog(MENU_TYPE_SOLO_OPTIONS, "extended_options", &g_ExtendedMenuDialog);
	}
	ImGui::Separator();
	// The settings rows keep the GUI's own keyboard navigation inside the content.
	if (ImGui::BeginChild("##opts_content", ImVec2(0, 0), ImGuiChildFlags_None, ImGuiWindowFlags_NoBackground)) {
		switch (s_OptionsTabIdx) {
		case 0: renderOptionsAudio(); break;
		case 1: renderOptionsVideo(); break;
		default: renderOptionsControls(); break;
		}
	}
	ImGui::EndChild();
	ImGui::End();
	return 1;
}
