/*
 * The end-of-stage screens. The menu engine still opens its end dialogs;
 * the multiplayer ones (game over, team game over, the three challenge
 * results) draw one combined multiplayer screen, the solo and co-op ones
 * one solo screen, and their sibling dialogs (objectives, retry, rankings,
 * statistics) draw nothing, so only the combined screen is seen. Leaving
 * goes through the menu graph and the bridge's end-screen operations.
 *
 * Each screen ignores its actions for a few frames after it appears, so
 * the press that ended the stage cannot also leave the screen.
 *
 * Index:
 *   [SECTION] tables and state
 *   [SECTION] rankings, accuracy and objectives
 *   [SECTION] graph operations
 *   [SECTION] common frame
 *   [SECTION] multiplayer end screen
 *   [SECTION] solo end screen
 *   [SECTION] registration
 */
#include "qvgui_endscreen_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "achievements.h"
#include "framesvc.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "game/mpstats.h"
#include "game/objectives.h"
#include "game/player_tick.h"
#include "game/savebuffer.h"
#include "game/solomission.h"
#include "inputctx.h"
#include "launchsvc.h"
#include "menugraph.h"
#include "menupool.h"
#include "net.h"
#include "netroom.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_hud.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_lobby.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"

/* Weak: GUI programs linked without the game's menus or the room client bind and call only what is there. */
extern "C" struct menudialogdef g_MpEndscreenPlayerRankingMenuDialog __attribute__((weak));
// An absent weak symbol has a null address. The dialogs are therefore bound through s_bind, which
// skips null, and the functions are tested before each call.
extern "C" struct menudialogdef g_MpEndscreenTeamRankingMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_MpEndscreenPlayerStatsMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_RetryMissionMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_NextMissionMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_MissionContinueOrReplyMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_2PMissionEndscreenCompletedHMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_2PMissionEndscreenFailedHMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_2PMissionEndscreenCompletedVMenuDialog __attribute__((weak));
extern "C" struct menudialogdef g_2PMissionEndscreenFailedVMenuDialog __attribute__((weak));
extern "C" char *endscreenMenuTextMissionStatus(struct menuitem *item) __attribute__((weak));
extern "C" char *endscreenMenuTextAgentStatus(struct menuitem *item) __attribute__((weak));
extern "C" u32 playerGetMissionTime(void) __attribute__((weak));
extern "C" void netSendLobbyResync(void) __attribute__((weak));
extern "C" char *endscreenMenuTitleStageCompleted(struct menudialogdef *dialogdef) __attribute__((weak));
extern "C" char *endscreenMenuTitleStageFailed(struct menudialogdef *dialogdef) __attribute__((weak));
extern "C" s32 mpstatsGetPlayerShotCountByRegion(u32 region) __attribute__((weak));
extern "C" s32 mpstatsGetPlayerKillCount(void) __attribute__((weak));

#define SOUND_OPEN 1

// The window draws no background or title because qvguiDrawQvDialog paints the frame, and it does
// not scroll because the content sits in a child window above a fixed action bar.
#define ES_WINDOW_FLAGS                                                                                      \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |                     \
		ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |    \
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)

// Budget of s_diag lines for one entry of the multiplayer screen; a fresh entry sets the count
// back to zero.
#define ES_MAX_DIAG_LINES 80

// [SECTION] tables and state

static const char *const s_TeamNames[8] = { "Red", "Blue", "Green", "Yellow", "Orange", "Purple", "Grey", "White" };
// Indexed by team number in the same order as s_TeamNames, so the two tables must change together.
static const ImVec4 s_TeamColors[8] = { ImVec4(1.0f, 0.3f, 0.3f, 1.0f), ImVec4(0.3f, 0.5f, 1.0f, 1.0f),
	ImVec4(0.3f, 1.0f, 0.3f, 1.0f), ImVec4(1.0f, 1.0f, 0.3f, 1.0f), ImVec4(1.0f, 0.5f, 0.0f, 1.0f),
	ImVec4(0.8f, 0.3f, 1.0f, 1.0f), ImVec4(0.5f, 0.5f, 0.5f, 1.0f), ImVec4(1.0f, 1.0f, 1.0f, 1.0f) };
// Indexed by the zero-based placement: 0 reads "1st Place!" and 11 reads "12th Place". The range
// test in the multiplayer screen has to match the table's length.
static const char *const s_PlaceSuffixes[12] = { "1st Place!", "2nd Place", "3rd Place", "4th Place", "5th Place",
	"6th Place", "7th Place", "8th Place", "9th Place", "10th Place", "11th Place", "12th Place" };
// Entry b names bit b of the medal mask, so the order is part of the meaning: a mask of 0x5 lists
// "Kill Master" and "Most Accurate".
static const char *const s_MedalNames[4] = { "Kill Master", "Headshot Expert", "Most Accurate", "Last Man Standing" };
/* The end screen's own names; other screens name difficulty 3 differently. */
static const char *const s_DiffNames[4] = { "Agent", "Special Agent", "Velnar Agent", "Qorvane Vell" };

// The GUI frame the multiplayer screen was last drawn on, or -1 before the first time. A gap of
// more than one frame counts as a new entry.
static s32 s_MpEndscreenLastFrame = -1;
// Drawn frames left during which actions are ignored. The screen sets it on appearing and lowers
// it at the end of a frame, after the buttons have read it.
static s32 s_MpEndscreenDebounce = 0;
static s32 s_SoloEndscreenDebounce = 0;
// The GUI frame on which each confirmation popup was opened, or -1. s_openConfirm writes it and
// the modal's renderer receives its address.
static s32 s_MpDisconnectOpenFrame = -1;
static s32 s_MpQuitOpenFrame = -1;
static s32 s_SoloFailedMainMenuOpenFrame = -1;

/* Diagnostics of the multiplayer screen, reset on each fresh entry. */
static s32 s_DiagRenderedFrames = 0;
// At -1 the periodic line stays off until the one logged on a fresh entry starts the 120-frame
// interval.
static s32 s_DiagLastPeriodicFrame = -1;
static s32 s_DiagRankings = 0;
static s32 s_DiagAwards = 0;
static s32 s_DiagLines = 0;

// Logs one diagnostic line until the budget is spent, then drops further ones silently. The
// finished text is passed on through "%s", so a percent sign from a name or title is not read as a
// format a second time.
static void s_diag(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void s_diag(const char *fmt, ...)
{
	if (s_DiagLines >= ES_MAX_DIAG_LINES) {
		return;
	}
	s_DiagLines++;
	char line[1024];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(line, sizeof(line), fmt, ap);
	va_end(ap);
	sysLogPrintf(LOG_NOTE, "%s", line);
}

// Region 0 is the count of all shots and regions 1 to 6 are hits, which is how the accuracy and
// the shot lines use it. A program without the statistics code gets 0.
static s32 s_shots(u32 region)
{
	return mpstatsGetPlayerShotCountByRegion ? mpstatsGetPlayerShotCountByRegion(region) : 0;
}

static s32 s_kills(void)
{
	return mpstatsGetPlayerKillCount ? mpstatsGetPlayerKillCount() : 0;
}

static const char *s_orEmpty(const char *s)
{
	return s ? s : "";
}

// [SECTION] rankings, accuracy and objectives

s32 endscreenBuildRankings(ESRankRow *rows, s32 max)
{
	// Fills up to max rows from the engine's ranking, keeping its order, and returns the number
	// filled. The count is limited from below by 0 and from above by ES_MAX_RANKINGS and max, so a
	// caller with a smaller array is not overrun.
	if (!rows || max <= 0) {
		return 0;
	}
	ranking rk[MP_MAX_PARTICIPANTS];
	memset(rk, 0, sizeof(rk));
	s32 n = mpGetPlayerRankings(rk);
	n = n < 0 ? 0 : n;
	n = n > ES_MAX_RANKINGS ? ES_MAX_RANKINGS : n;
	n = n > max ? max : n;
	for (s32 i = 0; i < n; i++) {
		ESRankRow &r = rows[i];
		memset(&r, 0, sizeof(r));
		const mpchrconfig *c = rk[i].mpchr;
		// A ranking entry without a character still takes a row, shown as "?" with zero scores, so
		// the positions of the rows after it do not shift.
		if (!c) {
			r.name[0] = '?';
			continue;
		}
		const s32 slot = (s32)rk[i].teamnum;
		u32 len = 0;
		// Copies the name up to a line feed, a terminator or 30 characters, whichever comes first.
		// The engine's field need not be terminated within its size, so the size is tested before
		// the character is read.
		while (len < sizeof(c->name) && len < 30 && c->name[len] != '\0' && c->name[len] != '\n') {
			r.name[len] = c->name[len];
			len++;
		}
		r.name[len] = '\0';
		r.score = rk[i].score;
		// Kills are the sum of the per-victim counts without the player's own slot. With counts 2,
		// 5 and 1 for slot 0, the 2 are self-kills and the row shows 6.
		for (s32 j = 0; j < MP_MAX_PARTICIPANTS; j++) {
			if (j != slot) {
				r.kills += c->killcounts[j];
			}
		}
		r.deaths = c->numdeaths;
		r.team = c->team;
		r.isLocalPlayer = slot >= 0 && slot < 8;
	}
	return n;
}

// Orders by team number ascending and by score descending within a team. Rows of (team 1, 3
// points), (team 0, 5) and (team 1, 9) become (0, 5), (1, 9), (1, 3). The multiplayer screen
// prints a heading whenever the team changes, so it depends on teams being contiguous.
void endscreenSortRankingsByTeam(ESRankRow *rows, s32 count)
{
	// Insertion sort: stable, so equal rows keep the ranking's order.
	for (s32 i = 1; i < count; i++) {
		const ESRankRow key = rows[i];
		s32 j = i - 1;
		while (j >= 0 && (rows[j].team > key.team || (rows[j].team == key.team && rows[j].score < key.score))) {
			rows[j + 1] = rows[j];
			j--;
		}
		rows[j + 1] = key;
	}
}

// Hits in regions 1 to 6 divided by the shots in region 0: 45 hits out of 60 shots give 0.75. No
// shots give 0 without dividing, and the result is held to 0..1 so that it can fill a progress bar
// directly.
f32 endscreenAccuracy(void)
{
	const s32 total = s_shots(0);
	s32 hits = 0;
	for (u32 region = 1; region <= 6; region++) {
		hits += s_shots(region);
	}
	if (total < 1) {
		return 0.0f;
	}
	const f32 a = (f32)hits / (f32)total;
	return a > 1.0f ? 1.0f : a < 0.0f ? 0.0f : a;
}

// Takes a fraction, not a percentage: 0.756 becomes "75.6%".
void endscreenAccuracyText(char *buf, u32 cap, f32 accuracy)
{
	snprintf(buf, cap, "%.1f%%", (double)(accuracy * 100.0f));
}

// Writes the numbers of the objectives whose difficulty mask has this difficulty's bit, and
// returns how many. A mask of 0x5 applies to difficulties 0 and 2. The numbers are the engine's
// own and can have gaps, so the caller must pass out[k], not k, back to the engine.
s32 endscreenObjectivesFor(s32 difficulty, s32 *out, s32 max)
{
	const s32 count = objectiveGetCount();
	s32 n = 0;
	for (s32 i = 0; i < count && n < max; i++) {
		const s32 bits = objectiveGetDifficultyBits(i);
		// The range is tested before the shift, since shifting by a negative amount or into the
		// sign bit is not valid. An out-of-range difficulty matches nothing and the list stays
		// empty.
		if (difficulty >= 0 && difficulty < 31 && (bits & (1 << difficulty))) {
			out[n++] = i;
		}
	}
	return n;
}

const char *endscreenDifficultyName(s32 difficulty)
{
	// The bounds must match the length of s_DiffNames; anything else reads "Unknown".
	return difficulty >= 0 && difficulty < 4 ? s_DiffNames[difficulty] : "Unknown";
}

// Puts the file's statics back to their starting values. A new static that lives across frames
// belongs here too, or one test's state reaches the next.
void endscreenResetForTests(void)
{
	s_MpEndscreenLastFrame = -1;
	s_MpEndscreenDebounce = 0;
	s_SoloEndscreenDebounce = 0;
	s_MpDisconnectOpenFrame = -1;
	s_MpQuitOpenFrame = -1;
	s_SoloFailedMainMenuOpenFrame = -1;
	s_DiagRenderedFrames = 0;
	s_DiagLastPeriodicFrame = -1;
	s_DiagRankings = 0;
	s_DiagAwards = 0;
	s_DiagLines = 0;
}

/* The engine's title without trailing line feeds, carriage returns and spaces. */
void endscreenStageTitle(struct menudialog *dialog, bool completed, char *buf, u32 cap)
{
	struct menudialogdef *def = dialog ? dialog->definition : nullptr;
	const char *t = nullptr;
	// Each title function is called only if it was linked in; with neither, the title is empty.
	// The definition passed on is null when there is no dialog.
	if (completed && endscreenMenuTitleStageCompleted) {
		t = endscreenMenuTitleStageCompleted(def);
	} else if (!completed && endscreenMenuTitleStageFailed) {
		t = endscreenMenuTitleStageFailed(def);
	}
	snprintf(buf, cap, "%s", t ? t : "");
	// Works on the copy, so the engine's string is not touched. The buffer must have room for at
	// least the terminator, as the length is read back from it.
	size_t n = strlen(buf);
	while (n > 0 && (buf[n - 1] == '\n' || buf[n - 1] == '\r' || buf[n - 1] == ' ')) {
		buf[--n] = '\0';
	}
}

// [SECTION] graph operations

static s32 endscreenGraphMpContinue(void *)
{
	// Any non-zero net mode goes back to the room: the end screen is left first, then the room
	// flag is set, then a resync is requested if the room client is linked. A local match goes
	// through the main menu to the solo room.
	if (g_NetMode != 0) {
		qvguiEndscreenExitToRoom();
		qvguiSetInRoom(1);
		if (netSendLobbyResync) {
			netSendLobbyResync();
		}
	} else {
		qvguiEndscreenExitToMainMenu();
		qvguiSoloRoomReturn();
	}
	return 0;
}

static s32 endscreenGraphDisconnect(void *)
{
	// The connection is dropped before the main menu is entered.
	netDisconnect();
	qvguiEndscreenExitToMainMenu();
	return 0;
}

static s32 endscreenGraphExitToMainMenu(void *)
{
	qvguiEndscreenExitToMainMenu();
	return 0;
}

static s32 endscreenGraphNextMission(void *)
{
	qvguiEndscreenNextMission();
	return 0;
}

static s32 endscreenGraphRetryMission(void *)
{
	qvguiEndscreenStartMission();
	return 0;
}

// [SECTION] common frame

namespace {

struct Pad {
	f32 left, right, top, bottom;
};

Pad resolveEndscreenPadding(f32 s)
{
	// The theme's insets can only widen the default margins. The top differs: its inset is added
	// to 22 units and compared with 54, so at scale 1 an inset of 10 keeps 54 while an inset of 40
	// gives 62.
	f32 il = 0.0f, ir = 0.0f, it = 0.0f, ib = 0.0f;
	qvguiThemeGetContentInset(&il, &ir, &it, &ib);
	Pad p;
	p.left = ImMax(il, 27.0f * s);
	p.right = ImMax(ir, 27.0f * s);
	p.top = ImMax(54.0f * s, 22.0f * s + it);
	p.bottom = ImMax(ib, 18.0f * s);
	return p;
}

void s_scrim(void)
{
	const ImVec2 d = ImGui::GetIO().DisplaySize;
	// The background list is painted behind all GUI windows, so the dimming covers the game but
	// not the end screen itself.
	ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0.0f, 0.0f), d, qvguiPalImU32(QVPAL_DIALOG_BODYBG, 160));
}

/* Holds the menu-pool slot of the drawn dialog and the GUI menu input context. */
void s_holdMenu(struct menudialog *dialog)
{
	if (dialog) {
		menupoolAcquireDialog(menupoolDialogDef(dialog), &g_CtxImGuiMenu);
	}
	// This runs on every drawn frame, so the context is pushed only while it is not active;
	// otherwise the stack would grow by one entry per frame.
	if (!inputCtxIsActive(&g_CtxImGuiMenu)) {
		inputCtxPush(&g_CtxImGuiMenu);
	}
}

void s_refreshAchievements(void)
{
	// Called when a screen appears and not on each frame. The refresh comes first so that the
	// toast poll looks for unlocks after it.
	achievementsRefresh();
	qvguiAchievementToastPollUnlocks();
}

void SectionHeader(const char *label)
{
	ImGui::Spacing();
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(qvguiImU32TitleGlow(255)));
	ImGui::TextUnformatted(label);
	ImGui::PopStyleColor();
	ImGui::Separator();
}

// The value starts at a fixed column of 195 units, which lines up consecutive rows. Without a
// colour the value inherits the current text colour, and the push and pop must stay under the same
// test to keep the style stack balanced.
void StatRow(f32 s, const char *label, const char *value, const ImVec4 *color = nullptr)
{
	ImGui::TextUnformatted(label);
	ImGui::SameLine(195.0f * s);
	if (color) {
		ImGui::PushStyleColor(ImGuiCol_Text, *color);
	}
	ImGui::TextUnformatted(value);
	if (color) {
		ImGui::PopStyleColor();
	}
}

/* The accuracy bar and the two shot lines below it. */
void s_accuracyBlock(f32 s, f32 indent, f32 width, f32 accuracy, const char *prefix)
{
	// Green from 0.6, amber from 0.3 and red below, so exactly 0.6 is green and 0.59 is amber.
	ImVec4 fill = accuracy >= 0.6f ? ImVec4(0.2f, 0.85f, 0.35f, 0.9f)
			: accuracy >= 0.3f	 ? ImVec4(0.95f, 0.75f, 0.1f, 0.9f)
								 : ImVec4(0.85f, 0.25f, 0.25f, 0.9f);
	ImGui::SetCursorPosX(ImGui::GetCursorPosX() + indent);
	ImGui::PushStyleColor(ImGuiCol_PlotHistogram, fill);
	ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.15f, 0.15f, 0.2f, 0.8f));
	// ImGui gives zero and negative widths a special meaning, hence the minimum of 1. The empty
	// overlay suppresses the percentage ImGui would write into the bar; the callers print it in a
	// row above.
	ImGui::ProgressBar(accuracy, ImVec2(ImMax(width, 1.0f), 12.0f * s), "");
	ImGui::PopStyleColor(2);
	const s32 head = s_shots(1);
	const s32 body = s_shots(2);
	const s32 limb = s_shots(3);
	// Regions 4 to 6 are merged, so head, body, limb and other add up to the hits that the
	// accuracy is computed from, while the total also includes misses.
	const s32 other = s_shots(4) + s_shots(5) + s_shots(6);
	const s32 total = s_shots(0);
	const ImVec4 dim(0.65f, 0.65f, 0.75f, 1.0f);
	ImGui::TextColored(dim, "%sHead %d  Body %d  Limb %d", prefix, head, body, limb);
	ImGui::TextColored(dim, "%sOther %d  Total %d", prefix, other, total);
}

// Pushes three style colours and leaves them in place; the caller must pop exactly three after its
// button.
void s_redButton(const ImVec4 &b, const ImVec4 &h, const ImVec4 &a)
{
	ImGui::PushStyleColor(ImGuiCol_Button, b);
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, h);
	ImGui::PushStyleColor(ImGuiCol_ButtonActive, a);
}

void s_openConfirm(const char *popupId, s32 *openFrame)
{
	// A popup that is already open is left alone, so its recorded open frame does not move and the
	// sound does not repeat.
	if (ImGui::IsPopupOpen(popupId)) {
		return;
	}
	ImGui::OpenPopup(popupId);
	*openFrame = ImGui::GetFrameCount();
	qvguiPlaySound(SOUND_OPEN);
}

// [SECTION] multiplayer end screen

const char *const kMpDisc = "Disconnect?##es_mp_disc";
// The part after ## is not displayed but belongs to the popup's identity. Opening, querying and
// drawing must use the same whole string.
const char *const kMpQuit = "Quit Game?##es_mp_quit";

// Draws the multiplayer result for one frame and fires at most one action at its end. result picks
// the colours: 1 is a completed challenge, 0 a plain game over, and other values use the failure
// look. A null titleOverride shows "GAME OVER".
s32 renderMpEndscreen(struct menudialog *dialog, const char *titleOverride, s32 result)
{
	const s32 frame = ImGui::GetFrameCount();
	// Last drawn on frame 100, frame 101 continues the same entry and frame 102 or later starts a
	// new one. This also catches a screen that closes and reopens without ImGui's window state
	// being a reliable sign of it.
	const bool fresh = s_MpEndscreenLastFrame < 0 || frame - s_MpEndscreenLastFrame > 1;
	s_MpEndscreenLastFrame = frame;
	if (fresh) {
		s_DiagRenderedFrames = 0;
		s_DiagLastPeriodicFrame = -1;
		s_DiagRankings = 0;
		s_DiagAwards = 0;
		s_DiagLines = 0;
		s_diag("ENDSCREEN.DIAG: ENTRY (fresh) frame=%d g_MpPlayerNum=%d g_NetMode=%d challengeResult=%d title='%s'", frame,
			g_MpPlayerNum, g_NetMode, result, titleOverride ? titleOverride : "(null)");
	}
	// The kill and shot counters read further down take no player number, so the player is
	// selected before them.
	setCurrentPlayerNum(g_MpPlayerNum);

	// The palette is global GUI state. It is saved here and must be restored on each way out,
	// including the early return below, or the next menu is drawn in this screen's colours.
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(result == 1 ? 3 : result == 0 ? 6 : 2);
	f32 s = qvguiScaleFactor();
	// Guards the font scale only: a scale near zero would make the text vanish, so it falls back
	// to 1. Positions and sizes keep using s.
	const f32 fs = s < 0.05f ? 1.0f : s;
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	const Pad pad = resolveEndscreenPadding(s);
	const bool networked = g_NetMode != 0;
	s_scrim();

	const f32 w = ImMin(0.68f * disp.x, 1440.0f * s);
	const f32 h = 0.8f * disp.y;
	ImGui::SetNextWindowPos(ImVec2((disp.x - w) / 2.0f, (disp.y - h) / 2.0f));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	if (!ImGui::Begin("##MpEndscreen", nullptr, ES_WINDOW_FLAGS)) {
		sysLogPrintf(LOG_WARNING, "ENDSCREEN: Begin=false sf=%.3f w=%.1f h=%.1f disp=%.1fx%.1f", s, w, h, disp.x,
			disp.y);
		// ImGui requires End even when Begin returns false, and the palette has to be restored
		// here as well.
		ImGui::End();
		qvguiStylePaletteRestore(savedPalette);
		return 1;
	}
	s_DiagRenderedFrames++;
	const s32 drawn = s_DiagRenderedFrames;
	s_holdMenu(dialog);
	const ImVec2 wp = ImGui::GetWindowPos();
	const ImVec2 ws = ImGui::GetWindowSize();
	qvguiDrawQvDialog(wp.x, wp.y, ws.x, ws.y, "Game Over", 1);
	// A fresh entry blocks actions on this frame and the four after it: the counter reads 5, 4, 3,
	// 2, 1 when tested, and the sixth drawn frame sees 0.
	if (ImGui::IsWindowAppearing() || fresh) {
		ImGui::SetWindowFocus();
		s_MpEndscreenDebounce = 5;
		s_refreshAchievements();
	}
	ImGui::SetCursorPos(ImVec2(pad.left, pad.top));

	// Heading and placement.
	const ImVec4 headCol = result == 1 ? ImVec4(0.95f, 0.85f, 0.35f, 1.0f)
			: result == 0		   ? ImVec4(0.9f, 0.8f, 0.5f, 1.0f)
								   : ImVec4(1.0f, 0.35f, 0.35f, 1.0f);
	ImGui::SetWindowFontScale(1.35f * fs);
	ImGui::SetCursorPosX(pad.left);
	ImGui::TextColored(headCol, "%s", titleOverride ? titleOverride : "GAME OVER");
	ImGui::SetWindowFontScale(1.0f);
	const s32 place = qvguiEndscreenGetPlacementIndex();
	// Only placements the suffix table covers are shown; an index outside 0 to 11 leaves the line
	// out.
	if (place >= 0 && place <= 11) {
		ImGui::SetWindowFontScale(1.15f * fs);
		ImGui::SetCursorPosX(pad.left);
		ImGui::TextColored(place == 0 ? ImVec4(1.0f, 0.85f, 0.0f, 1.0f) : ImVec4(0.75f, 0.75f, 0.85f, 1.0f),
			"You placed %s", s_PlaceSuffixes[place]);
		ImGui::SetWindowFontScale(1.0f);
	}
	if (qvguiEndscreenTitleChanged()) {
		ImGui::SetCursorPosX(pad.left);
		ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.0f, 1.0f), "  Title: %s", s_orEmpty(qvguiEndscreenGetTitle()));
	}

	// Body.
	const f32 barH = qvguiActionBarHeight();
	const f32 availH = ImGui::GetContentRegionAvail().y;
	// Room for the scrolling body once the action bar, a 12-unit gap and the bottom margin are
	// taken off. At scale 1, 600 available with a bar of 50 and a margin of 18 leaves 520.
	const f32 raw = availH - barH - 12.0f * s - pad.bottom;
	f32 contentH = raw;
	if (contentH < 100.0f * s) {
		sysLogPrintf(LOG_WARNING,
			"ENDSCREEN: contentH clamped sf=%.3f menuH=%.1f padY=%.1f padB=%.1f raw=%.1f min=%.1f", s, ws.y, pad.top,
			pad.bottom, raw, 100.0f * s);
		contentH = 100.0f * s;
	}
	const f32 contentW = ImMax(ws.x - pad.left - pad.right, 1.0f);
	// Logs the layout on entry and then every 120 frames or more, as long as the diagnostic budget
	// lasts.
	if (fresh || (s_DiagLastPeriodicFrame >= 0 && frame - s_DiagLastPeriodicFrame >= 120)) {
		s_DiagLastPeriodicFrame = frame;
		s_diag("ENDSCREEN.DIAG: frame=%d renderedFrames=%d freshEntry=%d sf=%.3f menu=(x=%.1f y=%.1f w=%.1f h=%.1f) "
			   "disp=(%.1fx%.1f) pad=(x=%.1f y=%.1f r=%.1f b=%.1f) win=(pos=%.1f,%.1f size=%.1f,%.1f) "
			   "contentAvail=%.1fx%.1f scroll=%.1f/%.1f",
			frame, drawn, fresh ? 1 : 0, s, wp.x, wp.y, ws.x, ws.y, disp.x, disp.y, pad.left, pad.top, pad.right,
			pad.bottom, wp.x, wp.y, ws.x, ws.y, contentW, contentH, ImGui::GetScrollY(), ImGui::GetScrollMaxY());
	}

	ESRankRow rows[ES_MAX_RANKINGS];
	const s32 count = endscreenBuildRankings(rows, ES_MAX_RANKINGS);
	const bool teams = (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
	// Without teams the engine's ranking order is shown as it comes.
	if (teams) {
		endscreenSortRankingsByTeam(rows, count);
	}
	s_DiagRankings = count;
	const char *award1 = qvguiEndscreenGetAward1();
	const char *award2 = qvguiEndscreenGetAward2();
	const u32 medals = qvguiEndscreenGetMedals();
	// Decides whether the awards heading appears at all. The mask 0xf covers the four bits that
	// have a name, so an unnamed bit alone does not open an empty section.
	const bool showAwards = (award1 && award1[0]) || (award2 && award2[0]) || (medals & 0xf) != 0;

	ImGui::SetCursorPosX(pad.left);
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.88f, 0.84f, 0.78f, 1.0f));
	if (ImGui::BeginChild("##MpContent", ImVec2(contentW, contentH), 0,
			ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysVerticalScrollbar)) {
		// Samples the first, fifth and thirtieth drawn frame of an entry, which shows whether the
		// layout settles after opening without logging each frame.
		if (drawn == 1 || drawn == 5 || drawn == 30) {
			const ImVec2 cra = ImGui::GetContentRegionAvail();
			s_diag("ENDSCREEN.DIAG: body child opened contentW=%.1f contentH=%.1f innerCRA=%.1fx%.1f", contentW,
				contentH, cra.x, cra.y);
		}
		if (drawn == 1) {
			s_diag("ENDSCREEN.DIAG: rankings built count=%d teamsMode=%d options=0x%08x", count, teams ? 1 : 0,
				(unsigned)g_MpSetup.options);
			if (count == 0) {
				s_diag("ENDSCREEN.DIAG: WARNING rankings count is 0 -- body will appear empty (Bug C hypothesis "
					   "'empty table')");
			}
			// The rows as shown, once per entry, so a run's log can be held against its kill feed; not diagnostic
			// lines of the screen, whose budget 40 rows would use up.
			for (s32 i = 0; i < count; i++) {
				// A name comes from a player's file: no control character of it reaches the log.
				char name[sizeof(rows[i].name)];
				for (u32 c = 0; c < sizeof(name); c++) {
					// The unsigned cast matters where char is signed: bytes from 0x80 up would
					// otherwise be negative, pass the test for below 0x20 and turn into "?". A
					// name of "A", tab, "B" is logged as "A?B", while terminators are kept.
					const unsigned char ch = (unsigned char)rows[i].name[c];
					name[c] = ch != '\0' && (ch < 0x20 || ch == 0x7f) ? '?' : (char)ch;
				}
				name[sizeof(name) - 1] = '\0';
				sysLogPrintf(LOG_NOTE, "ENDSCREEN: ranking row=%d name='%s' team=%d score=%d kills=%d deaths=%d "
									   "local=%d",
					i + 1, name, (int)rows[i].team, rows[i].score, rows[i].kills, rows[i].deaths,
					rows[i].isLocalPlayer ? 1 : 0);
			}
			s_diag("ENDSCREEN.DIAG: awards path=%s award1='%s' award2='%s' medals=0x%x", showAwards ? "SHOW" : "SKIP",
				s_orEmpty(award1), s_orEmpty(award2), (unsigned)medals);
		}

		SectionHeader("FINAL RANKINGS");
		const ImVec4 headerCol(0.65f, 0.75f, 1.0f, 1.0f);
		if (teams) {
			ImGui::TextColored(headerCol, "%-4s %-14s %5s %6s %6s %7s", "#", "Name", "Team", "Score", "Kills", "Deaths");
		} else {
			ImGui::TextColored(headerCol, "%-4s %-14s %7s %7s %7s", "#", "Name", "Score", "Kills", "Deaths");
		}
		ImGui::Separator();
		const ImVec4 localCol(1.0f, 0.9f, 0.4f, 1.0f);
		s32 pos = 0;
		// -1 differs from the team numbers, so the first row opens a heading, and the test for
		// lastTeam >= 0 leaves out the gap above that first one.
		s32 lastTeam = -1;
		for (s32 i = 0; i < count; i++) {
			const ESRankRow &r = rows[i];
			char rank[16];
			char line[128];
			if (teams) {
				if (r.team != lastTeam) {
					if (lastTeam >= 0) {
						ImGui::Spacing();
					}
					// Numbers past the end of the tables use the last entry, White. lastTeam keeps
					// the unclamped number, so teams 8 and 9 would still get separate headings.
					const s32 t = r.team >= 8 ? 7 : r.team;
					ImGui::TextColored(s_TeamColors[t], "--- Team %s ---", s_TeamNames[t]);
					ImGui::Separator();
					lastTeam = r.team;
					pos = 0;
				}
				// Positions restart at 1 under each team heading, whereas the list without teams
				// numbers straight through.
				snprintf(rank, sizeof(rank), "%d.", ++pos);
				snprintf(line, sizeof(line), "  %-4s %-14s %7d %7d %7d", rank, r.name, r.score, r.kills, r.deaths);
			} else {
				snprintf(rank, sizeof(rank), "%d.", i + 1);
				snprintf(line, sizeof(line), "%-4s %-14s %7d %7d %7d", rank, r.name, r.score, r.kills, r.deaths);
			}
			if (r.isLocalPlayer) {
				ImGui::PushStyleColor(ImGuiCol_Text, localCol);
			}
			// The line contains a player's name and is drawn unformatted, so a percent sign in it
			// stays plain text. The colour push before it and the pop after it depend on the same
			// flag.
			ImGui::TextUnformatted(line);
			if (r.isLocalPlayer) {
				ImGui::PopStyleColor();
			}
		}

		s32 awardsShown = 0;
		if (showAwards) {
			SectionHeader("AWARDS");
			if (award1 && award1[0]) {
				ImGui::TextColored(ImVec4(1.0f, 0.85f, 0.2f, 1.0f), "  %s", award1);
				awardsShown++;
			}
			if (award2 && award2[0]) {
				ImGui::TextColored(ImVec4(1.0f, 0.75f, 0.2f, 1.0f), "  %s", award2);
				awardsShown++;
			}
			// One line per set bit, lowest first. awardsShown counts the printed lines for the
			// diagnostics only.
			for (s32 b = 0; b < 4; b++) {
				if (medals & (1u << b)) {
					ImGui::TextColored(ImVec4(0.9f, 0.8f, 0.3f, 1.0f), "  [Medal] %s", s_MedalNames[b]);
					awardsShown++;
				}
			}
		}
		s_DiagAwards = awardsShown;
		const char *weapon = qvguiEndscreenGetWeaponOfChoiceName();
		if (weapon && weapon[0]) {
			ImGui::Spacing();
			ImGui::TextDisabled("  Weapon of Choice: %s", weapon);
		}

		SectionHeader("YOUR STATS");
		char value[32];
		snprintf(value, sizeof(value), "%d", s_kills());
		StatRow(s, "  Kills:", value);
		const f32 acc = endscreenAccuracy();
		endscreenAccuracyText(value, sizeof(value), acc);
		StatRow(s, "  Accuracy:", value);
		s_accuracyBlock(s, 18.0f * s, 0.4f * contentW, acc, "  ");
	}
	// ImGui needs EndChild whatever BeginChild returned, so it stands outside the if; the text
	// colour pushed before the child is popped after it.
	ImGui::EndChild();
	ImGui::PopStyleColor();

	if (drawn == 1 || drawn == 30) {
		s_diag("ENDSCREEN.DIAG: actions section networked=%d barH=%.1f debounce=%d rankings=%d awards=%d",
			networked ? 1 : 0, barH, s_MpEndscreenDebounce, s_DiagRankings, s_DiagAwards);
	}

	// Both flags are read before the buttons and the modals run. A cancel press that closes a
	// confirmation therefore still finds confirmOpen set and cannot open it again in the same
	// frame.
	const bool ready = s_MpEndscreenDebounce <= 0;
	const bool confirmOpen = ImGui::IsPopupOpen(kMpDisc) || ImGui::IsPopupOpen(kMpQuit);
	bool fireContinue = false;
	ImGui::SetCursorPosX(pad.left);
	if (qvguiBeginActionBar("##es_mp_ab")) {
		// Two equal buttons with one spacing between them: a content width of 808 and a spacing of
		// 8 give 400 each.
		const f32 bw = ImMax((contentW - ImGui::GetStyle().ItemSpacing.x) / 2.0f, 1.0f);
		const bool first = qvguiActionBarButton(networked ? "Return to Room" : "Play Again", !confirmOpen, bw) != 0;
		ImGui::SameLine();
		s_redButton(ImVec4(0.6f, 0.15f, 0.15f, 0.9f), ImVec4(0.8f, 0.2f, 0.2f, 1.0f), ImVec4(0.5f, 0.1f, 0.1f, 1.0f));
		const bool second = qvguiActionBarButton(networked ? "Disconnect" : "Quit", 0, bw) != 0;
		ImGui::PopStyleColor(3);
		// The buttons are drawn from the first frame, but their presses count only after the
		// countdown and with no confirmation open. Continuing acts at once, while leaving asks
		// first.
		if (ready && !confirmOpen) {
			if (first) {
				fireContinue = true;
			} else if (second) {
				s_openConfirm(networked ? kMpDisc : kMpQuit, networked ? &s_MpDisconnectOpenFrame : &s_MpQuitOpenFrame);
			}
		}
	}
	qvguiEndActionBar();
	// Cancel takes the same route as the second button. It is skipped when continue was pressed on
	// this frame, so one frame cannot both leave and ask.
	if (ready && !confirmOpen && !fireContinue && qvguiMenuCancelPressed()) {
		s_openConfirm(networked ? kMpDisc : kMpQuit, networked ? &s_MpDisconnectOpenFrame : &s_MpQuitOpenFrame);
	}
	// Both modals are run on each frame, open or not; a result of 1 means the player confirmed.
	const s32 disc = qvguiRenderConfirmModal(kMpDisc, "Disconnect?",
		"Disconnect from the server and return to the main menu?",
		"Disconnect", &s_MpDisconnectOpenFrame);
	const s32 quit = qvguiRenderConfirmModal(kMpQuit, "Quit Game?",
		"Quit and return to the main menu? The current match will end.", "Quit", &s_MpQuitOpenFrame);
	if (s_MpEndscreenDebounce > 0) {
		s_MpEndscreenDebounce--;
	}
	ImGui::End();
	qvguiStylePaletteRestore(savedPalette);

	// The action is fired only after the window is ended and the palette restored, because it may
	// tear down the menus this function was drawing. Continue wins over a confirmed disconnect,
	// and that over quit.
	if (fireContinue) {
		menuGraphFireSceneOp(MENU_TYPE_ENDSCREEN_MP, "continue", endscreenGraphMpContinue, nullptr);
	} else if (disc == 1) {
		menuGraphFireNetworkOp(MENU_TYPE_ENDSCREEN_MP, "disconnect", endscreenGraphDisconnect, nullptr);
	} else if (quit == 1) {
		menuGraphFireSceneOp(MENU_TYPE_ENDSCREEN_MP, "quit", endscreenGraphExitToMainMenu, nullptr);
	}
	return 1;
}

// [SECTION] solo end screen

const char *const kSoloMm = "Return to Main Menu?##es_solo_mm";

// Draws the solo or co-op result for one frame, with the outcome choosing colours, title and
// buttons. The choice is collected in fire while drawing and carried out after the window is
// closed.
s32 renderSoloEndscreen(struct menudialog *dialog, bool completed)
{
	const s32 savedPalette = qvguiGetPalette();
	qvguiSetPalette(completed ? 3 : 2);
	const f32 s = qvguiScaleFactor();
	const f32 fs = s < 0.05f ? 1.0f : s;
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	const Pad pad = resolveEndscreenPadding(s);
	s_scrim();

	const f32 w = ImMin(0.62f * disp.x, 1350.0f * s);
	const f32 h = 0.82f * disp.y;
	ImGui::SetNextWindowPos(ImVec2((disp.x - w) / 2.0f, (disp.y - h) / 2.0f));
	ImGui::SetNextWindowSize(ImVec2(w, h));
	if (!ImGui::Begin("##SoloEndscreen", nullptr, ES_WINDOW_FLAGS)) {
		ImGui::End();
		qvguiStylePaletteRestore(savedPalette);
		return 1;
	}
	s_holdMenu(dialog);
	const ImVec2 wp = ImGui::GetWindowPos();
	const ImVec2 ws = ImGui::GetWindowSize();
	qvguiDrawQvDialog(wp.x, wp.y, ws.x, ws.y, completed ? "Mission Complete" : "Mission Failed", 1);
	// Actions are ignored for three drawn frames, counting this one; the fourth finds the
	// countdown at 0.
	if (ImGui::IsWindowAppearing()) {
		ImGui::SetWindowFocus();
		s_SoloEndscreenDebounce = 3;
		s_refreshAchievements();
	}
	ImGui::SetCursorPos(ImVec2(pad.left, pad.top));

	char title[128];
	endscreenStageTitle(dialog, completed, title, sizeof(title));
	ImGui::SetWindowFontScale(1.35f * fs);
	ImGui::SetCursorPosX(pad.left);
	ImGui::TextColored(completed ? ImVec4(0.95f, 0.85f, 0.35f, 1.0f) : ImVec4(1.0f, 0.35f, 0.35f, 1.0f), "%s", title);
	ImGui::SetWindowFontScale(1.0f);

	const f32 barH = qvguiActionBarHeight();
	const f32 contentH =
			ImMax(ImGui::GetContentRegionAvail().y - barH - 12.0f * s - pad.bottom, 100.0f * s);
	const f32 contentW = ImMax(ws.x - pad.left - pad.right, 1.0f);
	// The statistics column ends at 47 percent of the window width, measured from the window's
	// edge: 1000 wide with a left margin of 27 gives 443. The objectives take the rest.
	const f32 statsW = ImMax(0.47f * ws.x - pad.left, 1.0f);
	ImGui::SetCursorPosX(pad.left);
	if (ImGui::BeginChild("##EsContent", ImVec2(contentW, contentH), 0, ImGuiWindowFlags_NoBackground)) {
		// Unlike a child window, a table may be ended only if BeginTable returned true, so
		// EndTable stays inside this block.
		if (ImGui::BeginTable("##EsCols", 2, ImGuiTableFlags_None)) {
			ImGui::TableSetupColumn("Stats", ImGuiTableColumnFlags_WidthFixed, statsW);
			ImGui::TableSetupColumn("Objectives", ImGuiTableColumnFlags_WidthStretch);
			ImGui::TableNextRow();
			ImGui::TableSetColumnIndex(0);

			SectionHeader("DEBRIEF");
			char text[64];
			// The engine's text is copied into a local buffer, cut at 63 characters. A missing
			// function or a null result leaves the row's value empty.
			snprintf(text, sizeof(text), "%s",
				endscreenMenuTextMissionStatus ? s_orEmpty(endscreenMenuTextMissionStatus(nullptr)) : "");
			const ImVec4 statusCol = completed ? ImVec4(0.3f, 1.0f, 0.4f, 1.0f) : ImVec4(1.0f, 0.4f, 0.4f, 1.0f);
			StatRow(s, "Status:", text, &statusCol);
			snprintf(text, sizeof(text), "%s",
				endscreenMenuTextAgentStatus ? s_orEmpty(endscreenMenuTextAgentStatus(nullptr)) : "");
			StatRow(s, "Agent:", text);
			char time[32] = ""; // the time is appended to what the buffer holds
			formatTime(time, sizeof(time), playerGetMissionTime ? (s32)playerGetMissionTime() : 0, 3);
			StatRow(s, "Time:", time);
			StatRow(s, "Difficulty:", endscreenDifficultyName(qvguiEndscreenGetDifficulty()));

			SectionHeader("COMBAT");
			snprintf(text, sizeof(text), "%d", s_kills());
			StatRow(s, "Kills:", text);
			const f32 acc = endscreenAccuracy();
			endscreenAccuracyText(text, sizeof(text), acc);
			StatRow(s, "Accuracy:", text);
			s_accuracyBlock(s, 6.0f * s, statsW - 12.0f * s, acc, "");

			ImGui::TableSetColumnIndex(1);
			SectionHeader("OBJECTIVES");
			s32 shown[64];
			// shown holds engine objective numbers, so when objective 1 belongs to another
			// difficulty the list may read 0, 2, 3. The loop must translate k through it before
			// asking for state or text.
			const s32 n = endscreenObjectivesFor(qvguiEndscreenGetDifficulty(), shown, 64);
			for (s32 k = 0; k < n; k++) {
				const s32 i = shown[k];
				const s32 st = objectiveCheck(i);
				// State 1 is marked as met and 2 as failed; other values get the open box.
				if (st == 1) {
					ImGui::TextColored(ImVec4(0.3f, 1.0f, 0.45f, 1.0f), "[+]");
				} else if (st == 2) {
					ImGui::TextColored(ImVec4(1.0f, 0.3f, 0.3f, 1.0f), "[X]");
				} else {
					ImGui::TextColored(ImVec4(1.0f, 0.55f, 0.2f, 1.0f), "[ ]");
				}
				ImGui::SameLine(0.0f, 9.0f * s);
				const char *ot = objectiveGetText(i);
				// A wrap position of 0 wraps at the right edge of the column, which keeps long
				// objective texts inside it.
				ImGui::PushTextWrapPos(0.0f);
				ImGui::TextUnformatted(ot ? ot : "");
				ImGui::PopTextWrapPos();
				ImGui::Spacing();
			}
			if (n == 0) {
				ImGui::TextDisabled("No objectives.");
			}
			ImGui::EndTable();
		}
		const char *timed = qvguiEndscreenGetCheatTimedName();
		const char *compl_ = qvguiEndscreenGetCheatComplName();
		const bool hasTimed = timed && timed[0];
		const bool hasCompl = compl_ && compl_[0];
		// The timed and the completion cheat are independent, so one heading can be followed by
		// one name or by both.
		if (hasTimed || hasCompl) {
			ImGui::Spacing();
			ImGui::Separator();
			ImGui::Spacing();
			const ImVec4 gold(1.0f, 0.85f, 0.0f, 1.0f);
			ImGui::TextColored(gold, "  * NEW CHEAT UNLOCKED *");
			if (hasTimed) {
				ImGui::TextColored(gold, "    %s", timed);
			}
			if (hasCompl) {
				ImGui::TextColored(gold, "    %s", compl_);
			}
		}
	}
	ImGui::EndChild();

	const bool ready = s_SoloEndscreenDebounce <= 0;
	const bool confirmOpen = ImGui::IsPopupOpen(kSoloMm);
	enum { NONE, CONTINUE, RETRY, MAIN_MENU } fire = NONE;
	ImGui::SetCursorPosX(pad.left);
	if (qvguiBeginActionBar("##es_solo_ab")) {
		const f32 bw = ImMax((contentW - ImGui::GetStyle().ItemSpacing.x) / 2.0f, 1.0f);
		// Three layouts: completed with a next mission offers next and retry, completed without
		// one offers retry and main menu, and failed offers the same pair but sends main menu
		// through a confirmation.
		if (completed && qvguiEndscreenHasNextMission()) {
			const char *next = qvguiEndscreenNextMissionLabel();
			const bool a = qvguiActionBarButton(next && next[0] ? next : "Next Mission", !confirmOpen, bw) != 0;
			ImGui::SameLine();
			const bool b = qvguiActionBarButton("Retry Mission", 0, bw) != 0;
			fire = a ? CONTINUE : b ? RETRY : NONE;
		} else if (completed) {
			const bool a = qvguiActionBarButton("Retry Mission", !confirmOpen, bw) != 0;
			ImGui::SameLine();
			const bool b = qvguiActionBarButton("Main Menu", 0, bw) != 0;
			fire = a ? RETRY : b ? MAIN_MENU : NONE;
		} else {
			const bool a = qvguiActionBarButton("Retry Mission", !confirmOpen, bw) != 0;
			ImGui::SameLine();
			s_redButton(ImVec4(0.3f, 0.1f, 0.1f, 0.9f), ImVec4(0.55f, 0.15f, 0.15f, 1.0f),
				ImVec4(0.75f, 0.2f, 0.2f, 1.0f));
			const bool b = qvguiActionBarButton("Main Menu", 0, bw) != 0;
			ImGui::PopStyleColor(3);
			fire = a ? RETRY : NONE;
			// The confirmation is opened right here and not through fire, so it needs its own
			// check of the countdown and the open popup.
			if (b && ready && !confirmOpen) {
				s_openConfirm(kSoloMm, &s_SoloFailedMainMenuOpenFrame);
			}
		}
	}
	qvguiEndActionBar();
	// The layouts above set fire without looking at the countdown or the popup; this discards such
	// a press. It has to come before the modal below, whose answer arrives while confirmOpen is
	// true and would otherwise be thrown away.
	if (!ready || confirmOpen) {
		fire = NONE;
	}
	if (ready && !confirmOpen && fire == NONE && qvguiMenuCancelPressed()) {
		// Cancel leaves a completed mission at once but asks first after a failed one.
		if (completed) {
			fire = MAIN_MENU;
		} else {
			s_openConfirm(kSoloMm, &s_SoloFailedMainMenuOpenFrame);
		}
	}
	if (qvguiRenderConfirmModal(kSoloMm, "Return to Main Menu?",
			"Return to the main menu? Any unsaved progress will be lost.", "Main Menu",
			&s_SoloFailedMainMenuOpenFrame) == 1) {
		// A confirmed modal overrides whatever was chosen before it on this frame.
		fire = MAIN_MENU;
	}
	if (s_SoloEndscreenDebounce > 0) {
		s_SoloEndscreenDebounce--;
	}
	ImGui::End();
	qvguiStylePaletteRestore(savedPalette);

	// Runs after the window is ended and the palette restored, as the operations leave the screen
	// that was just drawn.
	switch (fire) {
	case CONTINUE: menuGraphFireSceneOp(MENU_TYPE_ENDSCREEN_SOLO, "continue", endscreenGraphNextMission, nullptr); break;
	case RETRY: menuGraphFireSceneOp(MENU_TYPE_ENDSCREEN_SOLO, "retry", endscreenGraphRetryMission, nullptr); break;
	case MAIN_MENU:
		menuGraphFireSceneOp(MENU_TYPE_ENDSCREEN_SOLO, "main_menu", endscreenGraphExitToMainMenu, nullptr);
		break;
	default: break;
	}
	return 1;
}

} // namespace

// [SECTION] registration

static s32 renderSoloCompleted(struct menudialog *dialog, struct menu *, s32, s32)
{
	return renderSoloEndscreen(dialog, true);
}

static s32 renderSoloFailed(struct menudialog *dialog, struct menu *, s32, s32)
{
	return renderSoloEndscreen(dialog, false);
}

static s32 renderMpGameOver(struct menudialog *dialog, struct menu *, s32, s32)
{
	// No title and result 0 give the "GAME OVER" heading in its own palette; the individual and
	// the team dialog share this renderer.
	return renderMpEndscreen(dialog, nullptr, 0);
}

static s32 renderMpChallengeCompleted(struct menudialog *dialog, struct menu *, s32, s32)
{
	return renderMpEndscreen(dialog, "CHALLENGE COMPLETED!", 1);
}

static s32 renderMpChallengeCheated(struct menudialog *dialog, struct menu *, s32, s32)
{
	// 3 is neither 0 nor 1, so a cheated challenge looks like a failed one apart from its title,
	// and the value is still told apart in the entry log.
	return renderMpEndscreen(dialog, "CHALLENGE CHEATED!", 3);
}

static s32 renderMpChallengeFailed(struct menudialog *dialog, struct menu *, s32, s32)
{
	return renderMpEndscreen(dialog, "CHALLENGE FAILED!", 2);
}

/* Keeps a sibling dialog of a combined screen invisible. */
static s32 noopRender(struct menudialog *, struct menu *, s32, s32)
{
	// Reports the same 1 as the screens that draw, without touching the GUI.
	return 1;
}

// Registers a renderer unless the dialog is a weak symbol that was not linked in, whose address is
// null. That lets the registration list below name the dialogs without testing them.
static void s_bind(struct menudialogdef *def, QvguiMenuRenderFn fn, const char *label)
{
	if (def) {
		qvguiHotswapRegister(def, fn, label);
	}
}

/* The objectives dialogs are reached as the end dialogs' siblings; the engine keeps them private. */
static void s_bindSibling(struct menudialogdef *def, const char *label)
{
	// Reads the link at registration time, so the sibling must already be set in the dialog's
	// definition. Only the direct sibling is covered.
	if (def && def->nextsibling) {
		qvguiHotswapRegister(def->nextsibling, noopRender, label);
	}
}

// Maps the engine's end dialogs to their renderers. Dialogs whose content is already part of a
// combined screen get noopRender; an end dialog not named here is not handled by this code.
extern "C" void qvguiMenuEndscreenRegister(void)
{
	s_bind(&g_SoloMissionEndscreenCompletedMenuDialog, renderSoloCompleted, "Solo Complete");
	s_bind(&g_SoloMissionEndscreenFailedMenuDialog, renderSoloFailed, "Solo Failed");
	s_bindSibling(&g_SoloMissionEndscreenCompletedMenuDialog, "Solo Objectives OK");
	s_bindSibling(&g_SoloMissionEndscreenFailedMenuDialog, "Solo Objectives Fail");
	s_bind(&g_RetryMissionMenuDialog, noopRender, "Retry Mission");
	s_bind(&g_NextMissionMenuDialog, noopRender, "Next Mission");
	s_bind(&g_MissionContinueOrReplyMenuDialog, noopRender, "Continue or Replay");
	s_bind(&g_2PMissionEndscreenCompletedHMenuDialog, renderSoloCompleted, "2P Complete H");
	s_bind(&g_2PMissionEndscreenFailedHMenuDialog, renderSoloFailed, "2P Failed H");
	s_bind(&g_2PMissionEndscreenCompletedVMenuDialog, renderSoloCompleted, "2P Complete V");
	s_bind(&g_2PMissionEndscreenFailedVMenuDialog, renderSoloFailed, "2P Failed V");
	s_bindSibling(&g_2PMissionEndscreenCompletedVMenuDialog, "2P Objectives OK");
	s_bindSibling(&g_2PMissionEndscreenFailedVMenuDialog, "2P Objectives Fail");
	s_bind(&g_MpEndscreenIndGameOverMenuDialog, renderMpGameOver, "MP Game Over");
	s_bind(&g_MpEndscreenTeamGameOverMenuDialog, renderMpGameOver, "MP Team Over");
	s_bind(&g_MpEndscreenChallengeCompletedMenuDialog, renderMpChallengeCompleted, "Challenge Done");
	s_bind(&g_MpEndscreenChallengeCheatedMenuDialog, renderMpChallengeCheated, "Challenge Cheated");
	s_bind(&g_MpEndscreenChallengeFailedMenuDialog, renderMpChallengeFailed, "Challenge Failed");
	s_bind(&g_MpEndscreenPlayerRankingMenuDialog, noopRender, "MP Player Ranking");
	s_bind(&g_MpEndscreenTeamRankingMenuDialog, noopRender, "MP Team Ranking");
	s_bind(&g_MpEndscreenPlayerStatsMenuDialog, noopRender, "MP Player Stats");
}
