/*
 * Small overlays over the game picture during play: the multiplayer score
 * panel under the radar, the match-start countdown with its cancellation
 * banner, the interaction prompt, the cutscene skip prompt, the subtitles
 * panel and the drawing of the radial quick menu. Each reads its data
 * through the GUI bridge; none owns game state.
 */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "actionmap.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/propinteract.h"
#include "imgui_internal.h"
#include "qvgui_hud_internal.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_nav.h"
#include "qvgui_prompts.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "qvmain.h"
#include "system.h"

// Each render entry point is called with the window size, works out afresh whether it has anything
// to show, and returns early if not. What must outlast a frame sits in the file-level variables
// below: the last countdown second seen, the banner's remaining frames and text, and two smoothed
// hold values. The score panel, countdown and banner draw in borderless ImGui windows that take no
// input, while the subtitles and the radial menu paint straight onto the foreground draw list.
// Layout lengths are mostly design units multiplied by qvguiScaleFactor().
#define HUD_SOUND_TICK 10
#define HUD_SOUND_GO 14
// Counted in calls of qvguiCountdownRender, not in time, so the banner's duration follows the
// frame rate.
#define HUD_BANNER_FRAMES 180
#define HUD_SKIP_HOLD_MS 650
#define HUD_MAX_PLAYER_ROWS 40

namespace {

// -1 means no countdown has been seen yet; 0 cannot serve for that because it is a real value, the
// one that shows "GO!".
s32 s_PrevCountdownSecs = -1;
s32 s_CancelDisplayTimer;
char s_CancelMessage[96];
f32 s_SmoothedProgress; /* cutscene skip prompt */
// Kept apart from the cutscene value because the two prompts drop their progress differently: this
// one fades out when the label goes, the other is zeroed.
f32 s_InteractSmoothed;

// The order matters: when several of these are held at once, the last held one in this list is the
// one the skip prompt shows.
const s32 kCutsceneSkipActions[] = {
	ACTION_SKIP_CUTSCENE, ACTION_USE, ACTION_CANCEL_USE, ACTION_FIRE_PRIMARY, ACTION_FIRE_SECONDARY, ACTION_PAUSE,
	ACTION_FIRE_MODE, ACTION_RELOAD, ACTION_WEAPON_NEXT,
};

ImU32 s_rgb(u8 r, u8 g, u8 b, f32 a255)
{
	// Adding 0.5 before the cast rounds to the nearest step, so 79 * 0.5 = 39.5 becomes 40, and
	// the clamp keeps the alpha within its byte.
	return IM_COL32(r, g, b, (int)std::clamp(a255 + 0.5f, 0.0f, 255.0f));
}

ImU32 s_f(f32 r, f32 g, f32 b, f32 a)
{
	return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

/* A colour word (0xRRGGBBAA) with its alpha scaled by k. */
ImU32 s_word(u32 rgba, f32 k)
{
	// The scaled alpha goes in as a separate argument. A word ending in ff with k = 0.6 gives 153.
	return qvguiRgbaToImU32(rgba, (s32)std::clamp((f32)(rgba & 0xff) * k + 0.5f, 0.0f, 255.0f));
}

// A zero, negative or over-long frame time (above 0.1 s, as after a stall) is replaced by 16 ms,
// so one odd frame cannot make the smoothed values jump.
f32 s_frameDt(void)
{
	const f32 dt = ImGui::GetCurrentContext() ? ImGui::GetIO().DeltaTime : 0.0f;
	return dt > 0.0f && dt <= 0.1f ? dt : 0.016f;
}

// Takes off a share of what is left, so at 16 ms the value shrinks to 92% per frame. Such a fall
// never quite reaches zero by itself, hence the cut-off at 0.001.
void s_decay(f32 *value, f32 dt)
{
	*value -= dt * 5.0f * *value;
	if (*value < 0.001f) {
		*value = 0.0f;
	}
}

// NoInputs lets mouse and navigation pass through to whatever lies beneath, and NoSavedSettings
// keeps these windows out of ImGui's settings file.
const ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
	ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
	ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs |
	ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;

} // namespace

// [SECTION] frame-gate reasons

extern "C" s32 qvguiInteractPromptLabelPending(void)
{
	return propInteractPromptLabel() != nullptr;
}

extern "C" s32 qvguiMpMatchHudIsUp(void)
{
	return qvguiPauseGetNormMplayerIsRunning() && qvguiPauseGetPaused() < 2;
}

// [SECTION] score panel

s32 qvguiHudBuildScoreRows(QvguiHudScoreRow *rows, s32 *limit)
{
	*limit = 0;
	s32 n = 0;
	if (qvguiHudIsTeamsEnabled()) {
		// The ranking call is given no array size, so the array itself must have room for all it
		// may write; the cut to two rows comes only afterwards, because callers supply just two.
		ranking r[8];
		memset(r, 0, sizeof(r));
		n = std::min(mpGetTeamRankings(r), 2);
		for (s32 i = 0; i < n; i++) {
			const s32 team = (s32)r[i].teamnum;
			snprintf(rows[i].name, sizeof(rows[i].name), "%.15s", qvguiHudGetTeamName(team));
			rows[i].score = r[i].score;
			rows[i].color = qvguiHudGetTeamColor(team);
			rows[i].teamIdx = team;
		}
		*limit = std::max(qvguiHudGetTeamScoreLimit(), 0);
		return n;
	}
	// Sized for a full player ranking for the same reason, although only the first two entries are
	// used.
	ranking r[HUD_MAX_PLAYER_ROWS];
	memset(r, 0, sizeof(r));
	n = std::min(mpGetPlayerRankings(r), 2);
	for (s32 i = 0; i < n; i++) {
		const char *name = r[i].mpchr ? r[i].mpchr->name : nullptr;
		if (!name || !name[0]) {
			snprintf(rows[i].name, sizeof(rows[i].name), "???");
		} else {
			s32 k = 0;
			// Copying ends at a line break, so the name stays on one line, and after 15
			// characters, which leaves the sixteenth byte for the terminator.
			while (k < 15 && name[k] && name[k] != '\n') {
				rows[i].name[k] = name[k];
				k++;
			}
			rows[i].name[k] = '\0';
		}
		rows[i].score = r[i].score;
		// The leader gets a yellow tone and the runner-up grey. Team rows take their team's colour
		// instead.
		rows[i].color = i == 0 ? 0xFFD833FFu : 0xCCCCCCFFu;
		rows[i].teamIdx = -1;
	}
	// The player limit is stored one below the real score: 9 means 10. Values above 98 mean no
	// limit and are reported as 0, the same as for teams.
	const s32 l = qvguiHudGetScoreLimit();
	*limit = l > 98 ? 0 : l + 1;
	return n;
}

// With a limit the bar shows progress towards it: 5 of 10 fills half. Without one it is measured
// against the first row, so 5 against a leader's 20 fills a quarter and the leader's own bar is
// full. Zero and negative scores give an empty bar, and the check on firstScore avoids a division
// by zero.
f32 qvguiHudBarRatio(s32 score, s32 limit, s32 firstScore)
{
	if (score <= 0) {
		return 0.0f;
	}
	if (limit > 0) {
		return std::min((f32)score / (f32)limit, 1.0f);
	}
	return firstScore > 0 ? std::min((f32)score / (f32)firstScore, 1.0f) : 0.0f;
}

extern "C" void qvguiHudRender(s32 winW, s32 winH)
{
	if (!qvguiPauseGetNormMplayerIsRunning() || g_MainIsEndscreen) {
		return;
	}
	QvguiHudScoreRow rows[2];
	s32 limit = 0;
	const s32 n = qvguiHudBuildScoreRows(rows, &limit);
	const s32 timeLimit = qvguiHudGetTimeLimitTicks();
	// A match without a time limit still shows its scores, and one without rows still shows its
	// clock; only the lack of both hides the panel.
	if (timeLimit <= 0 && n == 0) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const f32 width = 150.0f * s, line = 14.0f * s, bar = 3.0f * s, gap = 6.0f * s, margin = 6.0f * s;
	// One text line is reserved for the clock even if no time limit is set. Two rows give 18 + 2 *
	// 17 + 6 + 6 = 64 units: the clock line with its padding, the rows with their bars, the gap
	// between them and the gap before the clock.
	f32 height = 4.0f * s + line;
	if (n > 0) {
		height += (f32)n * (line + bar) + (f32)(n - 1) * gap + gap;
	}
	f32 x, y;
	f32 rx, ry, rw, rh;
	// The radar rectangle is in fractions of the window, hence the multiplication by winW and
	// winH. The panel is centred under it: a radar at 0.8 with width 0.2 in a 1000 pixel window
	// has its centre at 900, which puts a 150 pixel panel at 825.
	if (qvguiHudGetRadarRect(&rx, &ry, &rw, &rh)) {
		x = (rx + rw / 2.0f) * (f32)winW - width / 2.0f;
		y = (ry + rh) * (f32)winH + 4.0f * s;
	} else {
		x = (f32)winW - width - 14.0f * s;
		y = 10.0f * s;
	}
	// The left bound is applied last, so in a window narrower than the panel the left edge stays
	// visible and the right side is cut.
	x = std::max(4.0f, std::min(x, (f32)winW - width - 4.0f));
	ImGui::SetNextWindowPos(ImVec2(x, y));
	ImGui::SetNextWindowSize(ImVec2(width, height));
	ImGui::SetNextWindowBgAlpha(0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
	// Only what the overlay draws itself shows: no frame of the look's windows.
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
	if (ImGui::Begin("##hud_score_panel", nullptr, kOverlayFlags)) {
		ImDrawList *dl = ImGui::GetWindowDrawList();
		// Draw list coordinates are screen positions, not window-relative ones, so drawing starts
		// from the panel's own y.
		f32 cy = y;
		for (s32 i = 0; i < n; i++) {
			const QvguiHudScoreRow &r = rows[i];
			// Names come from player configurations and team records: drawn as text, never as a format.
			dl->AddText(ImVec2(x + margin, cy), s_word(r.color | 0xff, 0.6f), r.name);
			char score[16];
			snprintf(score, sizeof(score), "%d", r.score);
			const f32 sw = ImGui::CalcTextSize(score).x;
			dl->AddText(ImVec2(x + width - margin - sw, cy), s_f(1, 1, 1, 0.6f), score);
			const f32 by = cy + line;
			const f32 bx0 = x + margin, bx1 = x + width - margin;
			dl->AddRectFilled(ImVec2(bx0, by), ImVec2(bx1, by + bar), s_rgb(40, 40, 40, 72));
			// The first row's score is the yardstick for both rows, which relies on the rankings
			// arriving best first.
			const f32 ratio = qvguiHudBarRatio(r.score, limit, rows[0].score);
			if (ratio > 0.0f) {
				dl->AddRectFilled(ImVec2(bx0, by), ImVec2(bx0 + (bx1 - bx0) * ratio, by + bar), s_word(r.color | 0xff, 0.6f));
			}
			// The gap is added only between rows; the one before the clock follows after the loop.
			// The sum must stay in step with the height computed above, or the window would clip
			// the clock.
			cy += line + bar + (i + 1 < n ? gap : 0.0f);
		}
		if (n > 0) {
			cy += gap;
		}
		if (timeLimit > 0) {
			// Stage time runs at 60 ticks per second. 7250 ticks left give 120 whole seconds,
			// shown as "2:00", and an overrun clock stops at 0:00.
			const s32 remain = std::max((timeLimit - lvGetStageTime60()) / 60, 0);
			char t[24];
			snprintf(t, sizeof(t), "%d:%02d", remain / 60, remain % 60);
			// White above one minute, yellow from 60 down to 16 seconds, red from 15.
			const ImU32 c = remain > 60 ? s_f(1, 1, 1, 0.6f) : remain >= 16 ? s_f(1, 0.85f, 0, 0.6f) : s_f(1, 0.25f, 0.15f, 0.6f);
			const f32 tw = ImGui::CalcTextSize(t).x;
			dl->AddText(ImVec2(x + (width - tw) / 2.0f, cy), c, t);
		}
	}
	// ImGui requires End even when Begin returned false, and the pop count must equal the four
	// pushes above.
	ImGui::End();
	ImGui::PopStyleVar(4);
}

// [SECTION] match-start countdown and cancellation banner

s32 qvguiHudCountdownPrevSecs(void)
{
	return s_PrevCountdownSecs;
}

s32 qvguiHudCancelTimer(void)
{
	return s_CancelDisplayTimer;
}

const char *qvguiHudCancelMessage(void)
{
	return s_CancelMessage;
}

/* The countdown and the banner come while the lobby or room screen is up: an
 * overlay window that never takes the focus would stay behind that screen's
 * window, so these two are put in front of every window each frame. */
static void s_overScreens(void)
{
	// Acts on the current window, so it must be called between Begin and End of the overlay being
	// raised.
	ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
}

static void s_drawCountdown(s32 winW, s32 winH, s32 secs)
{
	const f32 s = qvguiScaleFactor();
	// The background list lies behind all ImGui windows, so this dims the game picture and not the
	// menu screen that may be up.
	ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2((f32)winW, (f32)winH), IM_COL32(0, 0, 0, 160));
	const f32 pw = 420.0f * s, ph = 300.0f * s;
	const f32 px = ((f32)winW - pw) / 2.0f, py = ((f32)winH - ph) / 2.0f;
	ImGui::SetNextWindowPos(ImVec2(px, py));
	ImGui::SetNextWindowSize(ImVec2(pw, ph));
	ImGui::SetNextWindowBgAlpha(0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
	// Only what the overlay draws itself shows: no frame of the look's windows.
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
	if (ImGui::Begin("##countdown_popup", nullptr, kOverlayFlags)) {
		s_overScreens();
		ImDrawList *dl = ImGui::GetWindowDrawList();
		ImFont *font = ImGui::GetFont();
		const f32 fs = ImGui::GetFontSize();
		dl->AddRectFilled(ImVec2(px, py), ImVec2(px + pw, py + ph), IM_COL32(8, 8, 20, 235), 9.0f * s);
		dl->AddRect(ImVec2(px, py), ImVec2(px + pw, py + ph), qvguiImU32TitleGlow(200), 9.0f * s, 0, 3.0f * s);
		const char *title = "MATCH STARTING";
		const f32 tsize = 19.5f * s;
		// CalcTextSize measures at the current font size, so the width is scaled by tsize / fs to
		// match the size the title is drawn at.
		const f32 tw = ImGui::CalcTextSize(title).x * tsize / fs;
		dl->AddText(font, tsize, ImVec2(px + (pw - tw) / 2.0f, py + 21.0f * s), s_f(0.55f, 0.75f, 1, 0.9f), title);
		char num[16];
		ImU32 nc;
		if (secs <= 0) {
			snprintf(num, sizeof(num), "GO!");
			nc = s_f(0.3f, 1, 0.45f, 1);
		} else {
			snprintf(num, sizeof(num), "%d", secs);
			// Yellow at 3 and orange at 2; other positive counts, 1 as well as those above 3, are
			// red.
			nc = secs == 3 ? s_f(1, 0.95f, 0.3f, 1) : secs == 2 ? s_f(1, 0.65f, 0.15f, 1) : s_f(1, 0.25f, 0.15f, 1);
		}
		const f32 nsize = 4.5f * s * fs;
		// Measured at the enlarged size itself, with FLT_MAX as the wrap width so that the number
		// is never broken, because both its width and height are needed for centring.
		const ImVec2 nm = font->CalcTextSizeA(nsize, FLT_MAX, 0.0f, num);
		dl->AddText(font, nsize, ImVec2(px + (pw - nm.x) / 2.0f, py + 9.0f * s + (ph - nm.y) / 2.0f), nc, num);
		char key[32], hint[64];
		qvguiGlyphGetActionLabel(ACTION_CANCEL_USE, key, sizeof(key));
		snprintf(hint, sizeof(hint), "Press %s to cancel", key);
		const f32 hw = ImGui::CalcTextSize(hint).x;
		dl->AddText(ImVec2(px + (pw - hw) / 2.0f, py + ph - 39.0f * s), s_f(0.5f, 0.5f, 0.55f, 0.8f), hint);
	}
	ImGui::End();
	ImGui::PopStyleVar(3);
}

static void s_drawBanner(s32 winW, s32 winH)
{
	const f32 s = qvguiScaleFactor();
	// Full strength until 60 frames remain, then a linear fade: 30 frames left gives 0.5. Of the
	// 180 frames, about the last third is the fade.
	const f32 alpha = std::min((f32)s_CancelDisplayTimer / 60.0f, 1.0f);
	const f32 bw = 630.0f * s, bh = 60.0f * s;
	const f32 bx = ((f32)winW - bw) / 2.0f, by = 0.72f * (f32)winH;
	ImGui::SetNextWindowPos(ImVec2(bx, by));
	ImGui::SetNextWindowSize(ImVec2(bw, bh));
	ImGui::SetNextWindowBgAlpha(0.0f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
	// Only what the overlay draws itself shows: no frame of the look's windows.
	ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
	if (ImGui::Begin("##cancel_banner", nullptr, kOverlayFlags)) {
		s_overScreens();
		ImDrawList *dl = ImGui::GetWindowDrawList();
		dl->AddRectFilled(ImVec2(bx, by), ImVec2(bx + bw, by + bh), s_rgb(25, 8, 8, 200.0f * alpha), 6.0f * s);
		dl->AddRect(ImVec2(bx, by), ImVec2(bx + bw, by + bh), s_rgb(200, 60, 60, 180.0f * alpha), 6.0f * s, 0, 2.25f * s);
		const ImVec2 m = ImGui::CalcTextSize(s_CancelMessage);
		dl->AddText(ImVec2(bx + (bw - m.x) / 2.0f, by + (bh - m.y) / 2.0f), s_f(1, 0.55f, 0.45f, alpha), s_CancelMessage);
	}
	ImGui::End();
	ImGui::PopStyleVar(3);
}

extern "C" void qvguiCountdownRender(s32 winW, s32 winH)
{
	// The countdown of the banner comes first. On reaching zero the cancellation is cleared before
	// the check below, which would otherwise take the same cancellation for a new one and start
	// the banner again.
	if (s_CancelDisplayTimer > 0 && --s_CancelDisplayTimer == 0) {
		qvguiCancelledClear();
		s_CancelMessage[0] = '\0';
	}
	// The text is built only while no banner is running, so a message stays unchanged until its
	// time is up.
	if (qvguiCancelledIsActive() && s_CancelDisplayTimer == 0) {
		const char *who = qvguiCancelledGetName();
		// The canceller's name comes from a peer: an argument, never the format.
		snprintf(s_CancelMessage, sizeof(s_CancelMessage), "%s cancelled the match start", who && who[0] ? who : "Someone");
		s_CancelDisplayTimer = HUD_BANNER_FRAMES;
	}
	const bool counting = qvguiCountdownIsActive() != 0;
	const bool banner = s_CancelDisplayTimer > 0 && s_CancelMessage[0];
	// The remembered second is forgotten only when neither overlay is up, which makes the next
	// countdown count as a new start.
	if (!counting && !banner) {
		s_PrevCountdownSecs = -1;
		return;
	}
	if (counting) {
		const s32 secs = qvguiCountdownGetSecs();
		// The value is polled each frame but changes about once a second; comparing it with the
		// last one makes the sound and the log line come once per change.
		if (secs != s_PrevCountdownSecs) {
			if (s_PrevCountdownSecs == -1) {
				sysLogPrintf(LOG_NOTE, "MENU_STACK: countdown START secs=%d", secs);
			}
			s_PrevCountdownSecs = secs;
			if (secs <= 0) {
				sysLogPrintf(LOG_NOTE, "MENU_STACK: countdown GO");
				qvguiPlaySound(HUD_SOUND_GO);
			} else {
				sysLogPrintf(LOG_NOTE, "MENU_STACK: countdown TICK secs=%d", secs);
				qvguiPlaySound(HUD_SOUND_TICK);
			}
		}
		// This only sends the request. The countdown is still drawn in this frame and goes away
		// once qvguiCountdownIsActive() reports it over.
		if (qvguiMenuCancelPressed()) {
			sysLogPrintf(LOG_NOTE, "MENU_STACK: countdown CANCEL by local player (ESC/B)");
			netLobbyRequestCancel();
		}
		s_drawCountdown(winW, winH, secs);
	}
	if (banner) {
		s_drawBanner(winW, winH);
	}
}

// [SECTION] interaction and cutscene skip prompts

f32 qvguiHudSmoothStep(f32 value, f32 target, f32 dt)
{
	// Rises quickly and falls slowly. At 16 ms a step from 0 towards 1 reaches 0.224, while one
	// from 1 towards 0 only gets to 0.92.
	value += (target - value) * dt * (target > value ? 14.0f : 5.0f);
	if (value < 0.001f) {
		value = 0.0f;
	}
	// Snaps to exactly 1 only when the target is full as well, so a hold that is nearly complete
	// is not shown as finished.
	if (value > 0.999f && target >= 0.999f) {
		value = 1.0f;
	}
	return value;
}

f32 qvguiHudCutsceneSmoothed(void)
{
	return s_SmoothedProgress;
}

f32 qvguiHudInteractSmoothed(void)
{
	return s_InteractSmoothed;
}

extern "C" void qvguiInteractPromptRender(s32 winW, s32 winH)
{
	const f32 dt = s_frameDt();
	const char *label = nullptr;
	// The label is not even asked for while the GUI is active or the intro blocks the prompt; both
	// cases then run the same path as having no label.
	if (!qvguiIsActive() && !qvguiCiIntroBlocksInteractPrompt()) {
		label = propInteractPromptLabel();
	}
	if (!label) {
		// The value fades instead of being zeroed, so a prompt that vanishes for a few frames
		// resumes near its old progress.
		s_decay(&s_InteractSmoothed, dt);
		return;
	}
	const f32 s = qvguiScaleFactor();
	const s32 player = qvmainGetInteractPromptActionPlayer();
	// Stays at -1, outside the 0 to 1 range of real progress, when the prompt prefers the press
	// style.
	f32 progress = -1.0f;
	if (!propInteractPromptPreferPressStyle()) {
		// At least 1, because the threshold is a divisor below.
		const s32 threshold = std::max(propInteractPromptHoldThresholdMs(), 1);
		f32 target = actionHoldProgress(player, ACTION_USE, threshold);
		// If the action layer reports no progress although the button is down and its hold has not
		// been used up, progress is taken from the time since the press: 300 ms against a
		// threshold of 600 gives 0.5. The consumed check keeps the ring from filling again after
		// the hold has taken effect.
		if (target == 0.0f && actionHeld(player, ACTION_USE) && !actionHoldConsumed(player, ACTION_USE)) {
			const u32 held = qvguiNowMs() - actionHoldPressStartMs(player, ACTION_USE);
			target = std::clamp((f32)held / (f32)threshold, 0.0f, 1.0f);
		}
		s_InteractSmoothed = qvguiHudSmoothStep(s_InteractSmoothed, target, dt);
		progress = s_InteractSmoothed;
	}
	qvguiDrawActionPromptCenteredWithHold(ACTION_USE, (f32)winW / 2.0f, (f32)winH / 2.0f + 28.0f * s, label, progress);
}

extern "C" void qvguiCutsceneSkipPromptRender(s32 winW, s32 winH)
{
	if (!qvguiCutsceneSkipPromptShouldRender()) {
		s_SmoothedProgress = 0.0f;
		return;
	}
	const s32 player = qvguiCutsceneSkipPromptPlayer();
	s32 chosen = ACTION_SKIP_CUTSCENE;
	f32 best = 0.0f;
	bool found = false;
	for (s32 action : kCutsceneSkipActions) {
		const bool held = actionHeld(player, action) != 0;
		const f32 p = actionHoldProgress(player, action, HUD_SKIP_HOLD_MS);
		// A released action stays in the running as long as it has some progress left.
		if (!held && p <= 0.001f) {
			continue;
		}
		// A held action always replaces the earlier choice, even with less progress; a released
		// one must have more. With one action held at 0.5 and a later one held at 0.2, the later
		// one is shown at 0.2.
		if (!found || p > best || held) {
			chosen = action;
			best = p;
			found = true;
		}
	}
	// With nothing pressed, the prompt stays up until its ring has run down, then is not drawn
	// until the next press.
	if (!found && s_SmoothedProgress <= 0.001f) {
		return;
	}
	// After release the target is 0 and the glyph goes back to ACTION_SKIP_CUTSCENE. From a full
	// ring at 16 ms per frame the fall takes about 83 frames.
	s_SmoothedProgress = qvguiHudSmoothStep(s_SmoothedProgress, found ? best : 0.0f, s_frameDt());
	const f32 s = qvguiScaleFactor();
	qvguiDrawActionPromptCenteredWithHold(chosen, (f32)winW / 2.0f, (f32)winH - 118.0f * s, "Skip", s_SmoothedProgress);
}

// [SECTION] subtitles

u32 qvguiHudSubtitleColour(u32 rgba, u8 opacity)
{
	// Whole-number arithmetic that rounds down: alpha 128 at opacity 128 gives 16384 / 255 = 64.
	// Opacity 255 leaves the alpha as it was.
	const u32 a = (rgba & 0xff) * opacity / 255;
	return (rgba & 0xffffff00u) | a;
}

extern "C" void qvguiSubtitlesRender(s32 winW, s32 winH)
{
	if (winW <= 0 || winH <= 0) {
		return;
	}
	qvguiSubtitleEntry entries[4];
	const s32 got = qvguiSubtitlesSnapshot(entries, 4);
	const f32 s = qvguiScaleFactor();
	const f32 width = 560.0f * s;
	const f32 wrap = width - 36.0f * s;
	// Heights and shown entries are filled side by side with n, not i, so they still match after
	// empty entries are skipped. The shown pointers refer to the local snapshot above.
	f32 heights[4];
	const qvguiSubtitleEntry *shown[4];
	s32 n = 0;
	f32 total = 0.0f;
	for (s32 i = 0; i < got && i < 4; i++) {
		if (!entries[i].text || !entries[i].text[0]) {
			continue;
		}
		// Measured with the same wrap width that is used for drawing; a different one would make
		// the box and the text disagree.
		heights[n] = ImGui::CalcTextSize(entries[i].text, nullptr, false, wrap).y;
		total += heights[n] + (n > 0 ? 4.0f * s : 0.0f);
		shown[n++] = &entries[i];
	}
	if (total <= 0.0f) {
		return;
	}
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	ImFont *font = ImGui::GetFont();
	const f32 fs = ImGui::GetFontSize();
	const f32 left = ((f32)winW - width) / 2.0f;
	// The lower edge is fixed 46 units above the window's bottom and the box grows upwards. At
	// scale 1 in a 720 pixel window, 40 pixels of text give a top of 618 and a bottom of 674.
	const f32 top = (f32)winH - 46.0f * s - (16.0f * s + total);
	const f32 bottom = top + 16.0f * s + total;
	dl->AddRectFilled(ImVec2(left, top), ImVec2(left + width, bottom), IM_COL32(0, 0, 0, 173), 6.0f * s);
	dl->AddRect(ImVec2(left, top), ImVec2(left + width, bottom), IM_COL32(255, 255, 255, 32), 6.0f * s, 0, 1.0f);
	// Half of the 16 units of padding goes above the text, the other half remains below.
	f32 y = top + 8.0f * s;
	for (s32 i = 0; i < n; i++) {
		const qvguiSubtitleEntry &e = *shown[i];
		const f32 tw = ImGui::CalcTextSize(e.text, nullptr, false, wrap).x;
		// Centres the entry by its widest line; the wrapped lines inside it remain left-aligned
		// with one another.
		const f32 x = left + (width - tw) / 2.0f;
		// The opacity is already worked into the alpha of the word, so no separate alpha is
		// passed, unlike in s_word.
		const ImU32 glow = qvguiRgbaToImU32(qvguiHudSubtitleColour(e.glowcolour, e.opacity), -1);
		const ImU32 text = qvguiRgbaToImU32(qvguiHudSubtitleColour(e.textcolour, e.opacity), -1);
		// The glow copy, one pixel right and down, must be drawn first so that the text lies over
		// it.
		dl->AddText(font, fs, ImVec2(x + 1.0f, y + 1.0f), glow, e.text, nullptr, wrap);
		dl->AddText(font, fs, ImVec2(x, y), text, e.text, nullptr, wrap);
		y += heights[i] + 4.0f * s;
	}
}

// [SECTION] radial quick menu

extern "C" void qvguiActiveMenuRadialRender(s32 winW, s32 winH)
{
	if (!qvguiActiveMenuIsOpen()) {
		return;
	}
	// This opening and closing fraction scales the alpha of all colours below, so the whole menu
	// fades as one.
	const f32 a = qvguiActiveMenuRadialGetAlphaFrac();
	if (a <= 0.01f) {
		return;
	}
	const f32 s = qvguiScaleFactor();
	const qvgui_palette *pal = (const qvgui_palette *)qvguiGetActivePaletteRaw();
	const ImU32 slotFill = s_word(pal->dialog_bodybg, a);
	const ImU32 outline = s_word(pal->dialog_border1, a);
	const ImU32 chosenFill = s_word(pal->item_focused_outer, 0.95f * a);
	const ImU32 textCol = s_word(pal->item_unfocused, a);
	const ImU32 hiText = s_word(pal->item_focused_inner, a);
	const ImU32 warnText = s_word(qvguiGetTextWarning(), a);
	ImDrawList *dl = ImGui::GetForegroundDrawList();

	f32 xs[4], ys[4];
	qvguiActiveMenuRadialGetOuterDiamondScreen((f32)winW, (f32)winH, xs, ys);
	// The corner arrays run top, right, bottom, left. Both the quads and the closed outline depend
	// on this order round the shape.
	const ImVec2 top(xs[0], ys[0]), right(xs[1], ys[1]), bottom(xs[2], ys[2]), left(xs[3], ys[3]);
	dl->AddQuadFilled(top, right, bottom, left, s_rgb(20, 20, 20, 79.0f * a));
	// The inner diamond is drawn in by an eighth at each corner: one 400 pixels wide loses 50 on
	// either side and spans 300.
	const f32 dw = (right.x - left.x) / 8.0f, dh = (bottom.y - top.y) / 8.0f;
	dl->AddQuadFilled(ImVec2(top.x, top.y + dh), ImVec2(right.x - dw, right.y), ImVec2(bottom.x, bottom.y - dh),
		ImVec2(left.x + dw, left.y), slotFill);
	const ImVec2 diamond[4] = { top, right, bottom, left };
	dl->AddPolyline(diamond, 4, outline, ImDrawFlags_Closed, 1.5f * s);

	// Half a slot's width, capped so that neighbouring slots keep clear of each other when the
	// view is narrow: a slot 160 pixels wide allows at most 0.44 * 80 = 35.2.
	const f32 hw = std::min(86.0f * s, 0.44f * (f32)((s32)qvguiActiveMenuRadialGetSlotWidthPx((f32)winW) / 2));
	const f32 labelSize = 22.0f * s;
	const bool onePlayer = qvguiActiveMenuRadialGetLocalPlayerCount() == 1;
	const bool cramped = qvguiActiveMenuRadialIsCramped() != 0;
	const bool edit = qvguiActiveMenuRadialIsEditMode() != 0;
	const f32 topMargin = std::max(5.0f * s, 0.42f * labelSize);
	const f32 bottomMargin = onePlayer ? topMargin : std::max(3.0f * s, 0.32f * labelSize);
	ImFont *font = ImGui::GetFont();
	for (s32 slot = 0; slot < 9; slot++) {
		f32 cx = 0, cy = 0;
		u32 flags = 0;
		char label[64] = "";
		s32 mode = 0;
		qvguiActiveMenuRadialQuerySlot(slot, (f32)winW, (f32)winH, &cx, &cy, &flags, label, sizeof(label), &mode);
		// Slot 4, the centre, is drawn even without a label but left out when space is cramped;
		// the other slots are left out when their label is empty.
		if ((slot == 4 && cramped) || (slot != 4 && !label[0])) {
			continue;
		}
		const ImVec2 p0(cx - hw + s, cy - topMargin + s), p1(cx + hw - s, cy + bottomMargin - s);
		const bool marked = mode == 2 || (flags & 2);
		// Edit mode wins over the chosen state, which wins over a marked slot. The 0x10 flag,
		// tested afterwards, overrides them all.
		ImU32 fill = edit ? s_rgb(0, 0, 0, 111.0f * a) : mode == 1 ? chosenFill : marked ? s_rgb(0, 0, 0, 140.0f * a) : slotFill;
		if (flags & 0x10) {
			fill = s_rgb(0, 0, 0, 80.0f * a);
		}
		dl->AddRectFilled(p0, p1, fill, 2.0f * s);
		const ImU32 line = (flags & 0x10) ? s_rgb(0, 0, 0, 60.0f * a) : marked ? s_rgb(255, 255, 255, 143.0f * a)
																			: s_rgb(255, 0, 0, 79.0f * a);
		dl->AddRect(p0, p1, line, 2.0f * s, 0, 1.25f * s);
		// The text has its own precedence: flag 8 comes before 0x10, so a slot with both has the
		// 0x10 fill and border but the flag 8 text colour.
		const ImU32 lc = (flags & 8) ? s_rgb(255, 175, 143, 255.0f * a) : (flags & 0x10) ? warnText : marked ? hiText : textCol;
		const ImVec2 ls = font->CalcTextSizeA(labelSize, FLT_MAX, 0.0f, label);
		dl->AddText(font, labelSize, ImVec2(cx - ls.x / 2.0f, cy - ls.y / 2.0f), lc, label);
	}

	f32 sx = 0, sy = 0;
	qvguiActiveMenuRadialGetSelectionCenterScreen((f32)winW, (f32)winH, &sx, &sy);
	// Rounded to whole pixels, so 35.2 becomes 35, since the frame's sides are only one pixel
	// thick.
	f32 half = (f32)(s32)(hw + 0.5f);
	f32 above = onePlayer ? 6.0f * s : 5.0f * s;
	f32 below = onePlayer ? 6.0f * s : 3.0f * s;
	// The centre slot has no box when cramped, so the selection shrinks to a mark two pixels wide
	// that sits just above the point.
	if (qvguiActiveMenuRadialGetSlotNum() == 4 && cramped) {
		half = 1.0f;
		above = 2.0f * s;
		below = 0.0f;
	}
	u8 r = 0, g = 0, b = 0, pa = 0;
	qvguiActiveMenuRadialGetSelectionPulseRGBA(&r, &g, &b, &pa);
	// The pulse brings its own alpha from 0 to 255, multiplied here by the menu's fade.
	const ImU32 pulse = s_rgb(r, g, b, (f32)pa * a);
	const f32 x0 = sx - half, x1 = sx + half, y0 = sy - above, y1 = sy + below;
	// Four one-pixel strips form the selection frame, drawn after the slots so that it lies on top
	// of them.
	dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + 1.0f), pulse);
	dl->AddRectFilled(ImVec2(x0, y1 - 1.0f), ImVec2(x1, y1), pulse);
	dl->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + 1.0f, y1), pulse);
	dl->AddRectFilled(ImVec2(x1 - 1.0f, y0), ImVec2(x1, y1), pulse);
}

// [SECTION] reset for a new run

void qvguiHudReset(void)
{
	// Back to "none seen" and not to 0, so the first second of the next countdown is logged as a
	// start.
	s_PrevCountdownSecs = -1;
	s_CancelDisplayTimer = 0;
	s_CancelMessage[0] = '\0';
	s_SmoothedProgress = 0.0f;
	s_InteractSmoothed = 0.0f;
}
