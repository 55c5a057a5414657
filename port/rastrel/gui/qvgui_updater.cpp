/*
 * The updater's screens. The updater (release feed, downloads, checks,
 * staging) runs on its own threads; these screens read its status, list
 * and progress through its getters once per frame and never wait or touch
 * files.
 *
 * Drawn every GUI frame, in this order: the version watermark (while a
 * menu is drawn), the bar at the bottom when a newer release exists (never
 * during a match, never again once dismissed), the Update Manager window
 * with the release list, the download window that follows a download this
 * screen started, and the restart prompt once it is staged. The same
 * release list is the settings view's Updates tab.
 *
 * Rows are indices into the updater's list of the last check; a download
 * is started only while no check or download runs, so the list does not
 * change under the downloading row.
 *
 * "Restart Now" starts this program's own executable with the arguments it
 * was started with and then asks the program to quit; the new process
 * installs the staged archive at its start. When the start fails, the
 * program keeps running and the prompt says why.
 *
 * Index:
 *   [SECTION] state and helpers
 *   [SECTION] watermark and bar
 *   [SECTION] release list
 *   [SECTION] download window and restart prompt
 *   [SECTION] entry points
 */
#include "qvgui_updater.h"

#include <SDL2/SDL.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "platform.h"
#include "qvgui_bridge.h"
#include "qvgui_hotswap.h"
#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_mainmenu_internal.h"
#include "qvgui_pause.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"
#include "updater.h"

// [SECTION] state and helpers

static bool s_ShowNotification;
// Set by Dismiss and by Update Now; only qvguiUpdateReset clears it, so later checks that find a
// newer release do not bring the bar back.
static bool s_NotificationDismissed;
static bool s_ShowVersionPicker;
// This screen's own view of its download, true from s_startDownload until s_renderDownload sees
// the end or Cancel is pressed. It is kept apart from the updater's status so that the end of a
// download is handled once.
static bool s_DownloadActive;
// Survives the end of the download window so the list can show the reason and a Retry button; the
// next s_startDownload clears it.
static bool s_DownloadFailed;
static bool s_RestartPrompt;
// Row being downloaded. It is -1 when there is none, and also when the bar starts a release that
// s_rowOf does not find in the list.
static s32 s_DownloadingIndex = -1;
static s32 s_SelectedRelease = -1;
// Row whose archive waits for a restart. It is filled from a finished download, or by the release
// list when a row's version equals the updater's staged version.
static s32 s_StagedReleaseIndex = -1;
// Limits the settings tab to one automatic check, at its first drawing; qvguiUpdateReset allows
// another.
static bool s_TabCheckTriggered;
/* The Update Manager is sized and centred once per opening. */
static bool s_PickerPlaced;
/* Why the last "Restart Now" could not start the program ("" when it did not fail). */
static char s_RestartError[256];
// Starts the new process and returns 0 on success. Replaceable through qvguiUpdateSetLauncher, so
// it must not be null when s_restartNow calls it.
static QvguiUpdateLauncher s_Launcher = platSpawnProgram;

static const ImVec4 kGreen(0.3f, 1.0f, 0.3f, 1.0f);
static const ImVec4 kAmber(1.0f, 0.8f, 0.2f, 1.0f);
static const ImVec4 kRed(1.0f, 0.3f, 0.3f, 1.0f);
static const ImVec4 kGrey(0.6f, 0.6f, 0.6f, 1.0f);

// For the watermark and the bar: they appear on their own, so they neither take focus from the
// menu nor rise above other windows when clicked.
#define UPDATE_OVERLAY_FLAGS                                                                                       \
	(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |                           \
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |     \
		ImGuiWindowFlags_NoBringToFrontOnFocus)
#define UPDATE_POPUP_FLAGS                                                                                         \
	(ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |                           \
		ImGuiWindowFlags_NoSavedSettings)

/* Text drawn unformatted after formatting, in col when given. */
static void s_text(const ImVec4 *col, const char *fmt, ...)
{
	char buf[512];
	va_list ap;
	va_start(ap, fmt);
	// Longer text is cut at 511 characters. The result is then drawn unformatted, so a percent
	// sign in a release title or error message is shown as it is.
	vsnprintf(buf, sizeof(buf), fmt, ap);
	va_end(ap);
	if (col) {
		ImGui::PushStyleColor(ImGuiCol_Text, *col);
	}
	ImGui::TextUnformatted(buf);
	if (col) {
		ImGui::PopStyleColor();
	}
}

static void s_tooltip(const char *text, bool whenDisabled = false)
{
	// ImGui reports a disabled item as not hovered unless asked otherwise, so a tooltip that
	// explains a disabled button needs whenDisabled.
	if (ImGui::IsItemHovered(whenDisabled ? ImGuiHoveredFlags_AllowWhenDisabled : ImGuiHoveredFlags_None)) {
		ImGui::SetTooltip("%s", text);
	}
}

// Compares field by field as numbers, giving -1, 0 or 1. For 1.10.0 against 1.9.3 the majors match
// and minor 10 is above 9, so the result is 1; comparing text would order them the other way.
static s32 s_versionCompare(const qvversion_t &a, const qvversion_t &b)
{
	if (a.major != b.major) {
		return a.major < b.major ? -1 : 1;
	}
	if (a.minor != b.minor) {
		return a.minor < b.minor ? -1 : 1;
	}
	if (a.patch != b.patch) {
		return a.patch < b.patch ? -1 : 1;
	}
	return 0;
}

static void s_versionText(const qvversion_t &v, char *out, size_t outSize)
{
	snprintf(out, outSize, "%d.%d.%d", v.major, v.minor, v.patch);
}

// True only when there is no result to show yet. A finished list, a running check and a download
// in any state are left alone by the automatic checks.
static bool s_checkNeeded(void)
{
	const updater_status_t st = updaterGetStatus();
	return st == UPDATER_IDLE || st == UPDATER_CHECK_FAILED;
}

/* The row of release r in the list, -1 when it is not listed. */
static s32 s_rowOf(const updater_release_t *r)
{
	const s32 n = updaterGetReleaseCount();
	// A null r ends the loop at once and gives -1.
	for (s32 i = 0; r && i < n; i++) {
		const updater_release_t *e = updaterGetRelease(i);
		// The same release may be held in another object than the list entry, so equal version and
		// tag also count as a match. The tag separates entries that share the same three numbers.
		if (e == r || (e && s_versionCompare(e->version, r->version) == 0 && strcmp(e->tag, r->tag) == 0)) {
			return i;
		}
	}
	return -1;
}

// Both callers test assetUrl before coming here. The old failure is cleared first so its message
// and Retry label do not stay beside the new download.
static void s_startDownload(const updater_release_t *r, s32 row)
{
	s_DownloadFailed = false;
	s_DownloadingIndex = row;
	updaterDownloadAsync(r);
	s_DownloadActive = true;
}

// Pushes two colours; the caller must pop both after its button, or the ImGui style stack is left
// unbalanced.
static void s_pushButtonColours(const ImVec4 &base, const ImVec4 &hovered)
{
	ImGui::PushStyleColor(ImGuiCol_Button, base);
	ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
}

// [SECTION] watermark and bar

static void s_renderWatermark(f32 s)
{
	if (!qvguiHotswapWasActive() && !qvguiPauseMenuIsOpen()) {
		return;
	}
	const char *ver = updaterGetVersionString();
	if (!ver || !*ver) {
		return;
	}
	char text[96];
	snprintf(text, sizeof(text), updaterGetShowDevReleases() ? "v%s (dev)" : "v%s", ver);
	const ImVec2 ts = ImGui::CalcTextSize(text);
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	// Lifts the watermark above the bar by the bar's height, which must match h in s_renderBar: at
	// scale 1.5 both are 90 pixels. The watermark is drawn before the flag is updated, so it
	// follows the bar one frame later.
	const f32 raise = s_ShowNotification ? 60.0f * s : 0.0f;
	// The pivot (1, 1) puts the window's bottom right corner at this point, so a longer version
	// text grows to the left.
	ImGui::SetNextWindowPos(ImVec2(disp.x, disp.y - 4.0f - raise), ImGuiCond_Always, ImVec2(1.0f, 1.0f));
	// The extra 16 and 8 are the padding pushed below, 8 on each side and 4 above and below.
	ImGui::SetNextWindowSize(ImVec2(ts.x + 16.0f, ts.y + 8.0f));
	ImGui::SetNextWindowBgAlpha(0.35f);
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8.0f, 4.0f));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 4.0f);
	if (ImGui::Begin("##version_watermark", nullptr,
				UPDATE_OVERLAY_FLAGS | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav)) {
		const ImVec4 col(0.7f, 0.7f, 0.7f, 0.6f);
		s_text(&col, "%s", text);
	}
	// ImGui requires End after each Begin, even when Begin returned false, so it stands outside
	// the if. The same holds for the other windows here and for the changelog child.
	ImGui::End();
	ImGui::PopStyleVar(2);
}

static void s_renderBar(f32 s)
{
	const updater_release_t *latest = updaterGetLatest();
	// The newest release is read again each frame, so the bar withdraws by itself when the updater
	// no longer reports one.
	if (s_NotificationDismissed || !updaterIsUpdateAvailable() || !latest) {
		s_ShowNotification = false;
		return;
	}
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	const f32 h = 60.0f * s;
	ImGui::SetNextWindowPos(ImVec2(0.0f, disp.y - h), ImGuiCond_Always);
	ImGui::SetNextWindowSize(ImVec2(disp.x, h));
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.12f, 0.35f, 0.12f, 0.92f));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24.0f * s, 12.0f * s));
	ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
	if (ImGui::Begin("##update_banner", nullptr, UPDATE_OVERLAY_FLAGS)) {
		char ver[48];
		s_versionText(latest->version, ver, sizeof(ver));
		s_text(&kGreen, "UPDATE");
		ImGui::SameLine();
		s_text(nullptr, "Version %s is available", ver);

		static const char *const labels[3] = { "Update Now", "Details", "Dismiss" };
		const f32 padX = ImGui::GetStyle().FramePadding.x;
		f32 widths[3];
		// Sums the button row from the right: an end margin of 12, the widths and the gaps between
		// them. At scale 1, widths of 100, 80 and 90 give 12 + 100 + 12 + 80 + 12 + 90 = 306, so
		// the first button starts 306 pixels before the right edge.
		f32 total = 12.0f * s;
		for (s32 i = 0; i < 3; i++) {
			widths[i] = ImGui::CalcTextSize(labels[i]).x + 2.0f * padX + 12.0f * s;
			total += widths[i] + (i > 0 ? 12.0f * s : 0.0f);
		}
		ImGui::SameLine(ImGui::GetWindowWidth() - total);
		s_pushButtonColours(ImVec4(0.2f, 0.6f, 0.2f, 1.0f), ImVec4(0.25f, 0.7f, 0.25f, 1.0f));
		const bool update = ImGui::Button(labels[0], ImVec2(widths[0], 0.0f));
		ImGui::PopStyleColor(2);
		ImGui::SameLine(0.0f, 12.0f * s);
		const bool details = ImGui::Button(labels[1], ImVec2(widths[1], 0.0f));
		ImGui::SameLine(0.0f, 12.0f * s);
		const bool dismiss = ImGui::Button(labels[2], ImVec2(widths[2], 0.0f));
		// Without an asset address there is nothing to download and the bar stays. Once a download
		// starts, the bar has done its work and counts as dismissed.
		if (update && latest->assetUrl[0]) {
			s_startDownload(latest, s_rowOf(latest));
			s_NotificationDismissed = true;
			s_ShowNotification = false;
		}
		if (details) {
			qvguiUpdateShowPicker();
		}
		if (dismiss) {
			s_NotificationDismissed = true;
			s_ShowNotification = false;
		}
	}
	ImGui::End();
	ImGui::PopStyleVar(2);
	ImGui::PopStyleColor();
}

// [SECTION] release list

static void s_statusLine(f32 s)
{
	const updater_status_t st = updaterGetStatus();
	const char *err = updaterGetError();
	// Keeps a null pointer away from the %s formats below.
	if (!err) {
		err = "";
	}
	switch (st) {
	case UPDATER_IDLE:
		s_text(&kGrey, "Not checked yet");
		break;
	case UPDATER_CHECKING:
		s_text(&kAmber, "Checking for updates...");
		break;
	case UPDATER_CHECK_DONE:
		if (const updater_release_t *latest = updaterGetLatest(); latest && updaterIsUpdateAvailable()) {
			char ver[48];
			s_versionText(latest->version, ver, sizeof(ver));
			s_text(&kGreen, "Update available: v%s (%d versions found)", ver, updaterGetReleaseCount());
		} else {
			s_text(&kGreen, "Up to date (%d versions found)", updaterGetReleaseCount());
		}
		break;
	case UPDATER_CHECK_FAILED:
		s_text(&kRed, "Check failed: %s", err);
		break;
	case UPDATER_DOWNLOADING:
		s_text(&kAmber, "Downloading...");
		break;
	case UPDATER_DOWNLOAD_DONE:
		s_text(&kGreen, "Download complete \xE2\x80\x94 restart to apply");
		break;
	case UPDATER_DOWNLOAD_FAILED:
		s_text(&kRed, "Download failed: %s", err);
		break;
	}
	// The button is left out while the updater is busy, so it cannot ask for a new check during a
	// running check or download.
	if (st != UPDATER_CHECKING && st != UPDATER_DOWNLOADING) {
		ImGui::SameLine();
		const f32 w = ImGui::CalcTextSize("Check Now").x + 2.0f * ImGui::GetStyle().FramePadding.x + 9.0f * s;
		if (ImGui::Button("Check Now", ImVec2(w, 0.0f))) {
			updaterCheckAsync();
		}
	}
	ImGui::Spacing();
}

// The cases run in order of priority: the downloading row, the staged row, rows that cannot be
// downloaded now, then the normal button. A row with an archive waiting thus offers the restart
// instead of a second download.
static void s_actionCell(const updater_release_t *r, s32 i, bool staged, bool older)
{
	if (s_DownloadActive && i == s_DownloadingIndex) {
		s_text(&kAmber, "%.0f%%", (double)updaterGetProgress().percent);
		return;
	}
	if (staged) {
		s_pushButtonColours(ImVec4(0.5f, 0.38f, 0.0f, 1.0f), ImVec4(0.6f, 0.48f, 0.05f, 1.0f));
		if (ImGui::Button("Switch##staged", ImVec2(-FLT_MIN, 0.0f))) {
			// An error from an earlier restart attempt must not appear in a newly opened prompt.
			s_RestartError[0] = '\0';
			s_RestartPrompt = true;
		}
		ImGui::PopStyleColor(2);
		s_tooltip("Restart now to apply this update");
		return;
	}
	if (s_DownloadActive || !r->assetUrl[0]) {
		ImGui::BeginDisabled();
		// A negative width makes ImGui stretch the button to the right edge of the cell.
		ImGui::Button(s_DownloadActive ? "...##act" : "No binary##act", ImVec2(-FLT_MIN, 0.0f));
		ImGui::EndDisabled();
		return;
	}
	// A failure has already reset s_DownloadingIndex to -1, so the selected row, set when the
	// button was pressed, decides where Retry appears.
	const bool retry = s_DownloadFailed && i == s_SelectedRelease;
	const char *label = retry ? "Retry" : (older ? "Rollback" : "Download");
	char id[64];
	// ImGui shows only the part before ## but uses the whole string as the identity: row 3 with an
	// older version gives "Rollback##act_3", shown as "Rollback".
	snprintf(id, sizeof(id), "%s##act_%d", label, i);
	// Counts the colours to pop. Retry keeps the theme's colours, so it stays 0 and the pop below
	// does nothing.
	s32 pushed = 0;
	if (!retry) {
		if (older) {
			s_pushButtonColours(ImVec4(0.5f, 0.38f, 0.0f, 1.0f), ImVec4(0.6f, 0.48f, 0.05f, 1.0f));
		} else {
			s_pushButtonColours(ImVec4(0.15f, 0.45f, 0.15f, 1.0f), ImVec4(0.2f, 0.55f, 0.2f, 1.0f));
		}
		pushed = 2;
	}
	// An address alone is not enough: a release with no known size keeps its button disabled, and
	// the tooltip gives the reason.
	const bool noSize = r->assetSize < 1;
	ImGui::BeginDisabled(noSize);
	const bool pressed = ImGui::Button(id, ImVec2(-FLT_MIN, 0.0f));
	ImGui::EndDisabled();
	ImGui::PopStyleColor(pushed);
	if (noSize) {
		s_tooltip("No binary asset for this release", true);
	}
	if (pressed && !noSize) {
		// Selecting the row also shows its changelog and marks it for Retry should the download
		// fail.
		s_SelectedRelease = i;
		s_startDownload(r, i);
	}
}

/* The release list of the Update Manager and of the Updates tab. */
static void renderVersionPickerContent(f32 tableH, f32 changelogH)
{
	const f32 s = qvguiScaleFactor();
	// A height of zero or less asks for the default, as can happen when the settings tab has no
	// room left.
	if (tableH <= 0.0f) {
		tableH = 420.0f * s;
	}
	if (changelogH <= 0.0f) {
		changelogH = 120.0f * s;
	}
	const char *cur = updaterGetVersionString();
	s_text(nullptr, "Current version: %s", cur && *cur ? cur : "(unknown)");
	ImGui::SameLine(0.0f, 16.0f * s);
	s32 dev = updaterGetShowDevReleases();
	if (qvguiSettingsCheck("Show Dev Releases", dev, &dev)) {
		// The choice is stored before the check is requested, because the list has to be fetched
		// anew for it.
		updaterSetShowDevReleases(dev);
		updaterCheckAsync();
	}
	s_tooltip("Off: show only stable releases\nOn: also show pre-release / dev builds");
	ImGui::Separator();
	s_statusLine(s);

	const updater_status_t st = updaterGetStatus();
	const s32 count = updaterGetReleaseCount();
	// The table is drawn only in these states. Before the first check, during a check or download
	// and after a failed check, the status line stands in for it.
	const bool listed = st == UPDATER_CHECK_DONE || st == UPDATER_DOWNLOAD_DONE || st == UPDATER_DOWNLOAD_FAILED;
	if (listed && count > 0) {
		const qvversion_t running = updaterGetCurrentVersion();
		const qvversion_t *stagedVer = updaterGetStagedVersion();
		const ImGuiTableFlags flags = ImGuiTableFlags_Resizable | ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
			ImGuiTableFlags_ScrollY;
		if (ImGui::BeginTable("versions", 5, flags, ImVec2(0.0f, tableH))) {
			const f32 padX = ImGui::GetStyle().FramePadding.x;
			ImGui::TableSetupScrollFreeze(0, 1);
			ImGui::TableSetupColumn("Version", ImGuiTableColumnFlags_WidthFixed, 135.0f * s);
			ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, 84.0f * s);
			ImGui::TableSetupColumn("Title", ImGuiTableColumnFlags_WidthStretch);
			ImGui::TableSetupColumn("Size", ImGuiTableColumnFlags_WidthFixed, 120.0f * s);
			ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed,
					ImGui::CalcTextSize("Download").x + 2.0f * padX + 18.0f * s);
			ImGui::TableHeadersRow();
			for (s32 i = 0; i < count; i++) {
				const updater_release_t *r = updaterGetRelease(i);
				if (!r) {
					// Skips before PushID, so the ID stack stays balanced.
					continue;
				}
				const s32 cmp = s_versionCompare(r->version, running);
				const bool current = cmp == 0;
				const bool older = cmp < 0;
				bool staged = i == s_StagedReleaseIndex;
				// Recognises a staged archive that this screen did not download itself, such as
				// one left from an earlier run. If 1.4.0 is staged and row 2 has that version, the
				// index goes from -1 to 2 and later frames match by index. It waits while a
				// download is active.
				if (!staged && !s_DownloadActive && stagedVer && s_versionCompare(r->version, *stagedVer) == 0) {
					staged = true;
					if (s_StagedReleaseIndex == -1) {
						s_StagedReleaseIndex = i;
					}
				}
				// Gives each row its own ID scope, since the staged and disabled buttons use the
				// same label in every row.
				ImGui::PushID(i);
				ImGui::TableNextRow();

				ImGui::TableSetColumnIndex(0);
				char ver[48], label[80];
				s_versionText(r->version, ver, sizeof(ver));
				snprintf(label, sizeof(label), "%s##rel_%d", ver, i);
				// The running version stays green even if it is also the staged one.
				const ImVec4 vcol = current ? kGreen : (staged ? ImVec4(1.0f, 0.88f, 0.2f, 1.0f)
															  : ImVec4(0.65f, 0.65f, 0.65f, 1.0f));
				ImGui::PushStyleColor(ImGuiCol_Text, vcol);
				// The selectable covers the whole row; AllowOverlap lets the action button on top
				// of it still receive clicks. The frame height makes the row as tall as that
				// button.
				if (ImGui::Selectable(label, s_SelectedRelease == i,
							ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowOverlap,
							ImVec2(0.0f, ImGui::GetFrameHeight()))) {
					s_SelectedRelease = i;
				}
				ImGui::PopStyleColor();

				ImGui::TableSetColumnIndex(1);
				if (r->isPrerelease) {
					const ImVec4 dcol(1.0f, 0.7f, 0.2f, 1.0f);
					s_text(&dcol, "Dev");
				} else {
					s_text(&kGreen, "Stable");
				}

				ImGui::TableSetColumnIndex(2);
				s_text(nullptr, "%s", r->name[0] ? r->name : "(no title)");

				ImGui::TableSetColumnIndex(3);
				// Sizes are bytes, shown in units of 1048576: 36700160 becomes 35.0 MB. A size
				// below 1 means unknown and gets a placeholder.
				if (r->assetSize >= 1) {
					s_text(nullptr, "%.1f MB", (double)r->assetSize / 1048576.0);
				} else {
					s_text(&kGrey, "\xE2\x80\x94");
				}

				ImGui::TableSetColumnIndex(4);
				// The running version gets no action, as there is nothing to switch to.
				if (!current) {
					s_actionCell(r, i, staged, older);
				}
				ImGui::PopID();
			}
			ImGui::EndTable();
		}
	}

	// Looked up by index each frame and tested for null, because -1 stands for no selection.
	const updater_release_t *sel = updaterGetRelease(s_SelectedRelease);
	if (sel && sel->body[0]) {
		ImGui::Spacing();
		s_text(nullptr, "Changelog:");
		if (ImGui::BeginChild("changelog", ImVec2(0.0f, changelogH), ImGuiChildFlags_Border)) {
			ImGui::PushTextWrapPos(0.0f);
			ImGui::TextUnformatted(sel->body);
			ImGui::PopTextWrapPos();
		}
		ImGui::EndChild();
	}
	if (s_DownloadFailed) {
		const char *err = updaterGetError();
		ImGui::Spacing();
		s_text(&kRed, "Download failed: %s", err && *err ? err : "unknown error");
	}
}

static void s_renderPicker(f32 s)
{
	// Placed only in the first frame of an opening; after that the user may move and resize the
	// window.
	if (!s_PickerPlaced) {
		const ImVec2 disp = ImGui::GetIO().DisplaySize;
		ImGui::SetNextWindowPos(ImVec2(disp.x * 0.5f, disp.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
		ImGui::SetNextWindowSize(ImVec2(900.0f * s, 750.0f * s), ImGuiCond_Always);
		s_PickerPlaced = true;
	}
	bool open = true;
	if (ImGui::Begin("Update Manager", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
		qvguiSetCursorBelowTitle(ImGui::GetFrameHeight());
		renderVersionPickerContent(420.0f * s, 120.0f * s);
	}
	ImGui::End();
	// The title bar's close button cleared open. Dropping the selection makes the next opening
	// start without a changelog.
	if (!open) {
		s_ShowVersionPicker = false;
		s_SelectedRelease = -1;
	}
}

// [SECTION] download window and restart prompt

static void s_renderDownload(f32 s)
{
	// Runs only while s_DownloadActive is set. Clearing that flag on the final status makes each
	// end count once; the updater may go on reporting DOWNLOAD_DONE, and otherwise the prompt
	// would return in the frame after Later was pressed.
	switch (updaterGetStatus()) {
	case UPDATER_DOWNLOAD_DONE:
		s_DownloadActive = false;
		s_RestartError[0] = '\0';
		s_RestartPrompt = true;
		// Hands the row over, so the list offers Switch for it.
		s_StagedReleaseIndex = s_DownloadingIndex;
		return;
	case UPDATER_DOWNLOAD_FAILED:
		s_DownloadActive = false;
		s_DownloadFailed = true;
		s_DownloadingIndex = -1;
		return;
	case UPDATER_DOWNLOADING:
		break;
	default:
		return;
	}
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	ImGui::SetNextWindowPos(ImVec2(disp.x * 0.5f, disp.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(600.0f * s, 240.0f * s), ImGuiCond_Always);
	if (ImGui::Begin("Downloading Update", nullptr, UPDATE_POPUP_FLAGS)) {
		const updater_progress_t p = updaterGetProgress();
		const double mb = (double)p.bytesDownloaded / 1048576.0;
		// The total is not known, so only the received amount can be shown.
		if (p.bytesTotal <= 0) {
			s_text(nullptr, "Downloading: %.1f MB", mb);
		} else {
			s_text(nullptr, "Downloading: %.1f / %.1f MB", mb, (double)p.bytesTotal / 1048576.0);
		}
		// The updater gives 0 to 100 and ImGui expects 0 to 1, so 42 becomes 0.42.
		ImGui::ProgressBar(p.percent / 100.0f, ImVec2(-FLT_MIN, 24.0f));
		ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 100.0f) * 0.5f);
		if (ImGui::Button("Cancel", ImVec2(100.0f, 0.0f))) {
			updaterDownloadCancel();
			// The window closes without waiting for the updater's thread, and a cancel is not
			// treated as a failure.
			s_DownloadActive = false;
		}
	}
	ImGui::End();
}

/* Starts this program again with its own arguments and asks this one to quit; on a failed start it stays. */
static void s_restartNow(void)
{
	const char *self = platSelfExecutablePath();
	// Holds pointers only; the strings still belong to the program's argument list and must
	// outlive the launcher call.
	std::vector<char *> args;
	char **argv = sysGetArgv();
	const s32 argc = sysGetArgc();
	for (s32 i = 0; argv && i < argc && argv[i]; i++) {
		args.push_back(argv[i]);
	}
	// A process expects its own name as first argument, so the executable path fills in when no
	// arguments were recorded.
	if (args.empty()) {
		args.push_back(const_cast<char *>(self));
	}
	// The argument list ends with a null pointer, which is how the launcher finds its end without
	// a count.
	args.push_back(nullptr);
	char err[200] = "";
	// On failure this returns before the quit event, so the program is never closed without a
	// successor. The prompt stays open with the reason, and the button can be pressed again.
	if (s_Launcher(self, args.data(), err, sizeof(err)) != 0) {
		snprintf(s_RestartError, sizeof(s_RestartError), "Restart failed: %s", err[0] ? err : "unknown error");
		sysLogPrintf(LOG_ERROR, "qvgui: could not restart %s: %s (the update applies at the next start)", self,
				err[0] ? err : "unknown error");
		return;
	}
	s_RestartError[0] = '\0';
	sysLogPrintf(LOG_NOTE, "qvgui: restarting to apply the update");
	SDL_Event ev;
	SDL_zero(ev);
	ev.type = SDL_QUIT;
	// Quits through the event queue, so the program shuts down by its normal path rather than
	// ending in the middle of a frame.
	SDL_PushEvent(&ev);
}

static void s_renderRestartPrompt(f32 s)
{
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	ImGui::SetNextWindowPos(ImVec2(disp.x * 0.5f, disp.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(570.0f * s, 210.0f * s), ImGuiCond_Always);
	ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.08f, 0.25f, 0.08f, 0.95f));
	if (ImGui::Begin("Update Ready", nullptr, UPDATE_POPUP_FLAGS)) {
		ImGui::PushTextWrapPos(0.0f);
		// Only a download that finished verifying in this run may say so; a staged archive found at start
		// was verified when it was downloaded.
		ImGui::TextUnformatted(updaterGetStatus() == UPDATER_DOWNLOAD_DONE
						? "Update downloaded and verified. Restart the game to apply."
						: "An update is staged. Restart the game to apply.");
		ImGui::PopTextWrapPos();
		ImGui::Spacing();
		ImGui::Spacing();
		ImGui::SetCursorPosX((ImGui::GetWindowWidth() - 256.0f) * 0.5f);
		if (ImGui::Button("Restart Now", ImVec2(120.0f, 0.0f))) {
			s_restartNow();
		}
		ImGui::SameLine(0.0f, 16.0f * s);
		if (ImGui::Button("Later", ImVec2(120.0f, 0.0f))) {
			// Only hides the prompt. The archive stays staged, and Switch in the release list
			// opens the prompt again.
			s_RestartPrompt = false;
			s_RestartError[0] = '\0';
		}
		if (s_RestartError[0]) {
			ImGui::Spacing();
			ImGui::PushTextWrapPos(0.0f);
			s_text(&kRed, "%s", s_RestartError);
			ImGui::PopTextWrapPos();
		}
	}
	ImGui::End();
	ImGui::PopStyleColor();
}

// [SECTION] entry points

extern "C" {

void qvguiUpdateRender(void)
{
	const f32 s = qvguiScaleFactor();
	s_renderWatermark(s);
	// A match hides the bar without dismissing it, so it can return afterwards if the finished
	// check is still the updater's status.
	if (qvguiPauseGetNormMplayerIsRunning()) {
		s_ShowNotification = false;
	} else if (updaterGetStatus() == UPDATER_CHECK_DONE && updaterIsUpdateAvailable() && !s_NotificationDismissed) {
		s_ShowNotification = true;
	}
	if (s_ShowNotification) {
		s_renderBar(s);
	}
	if (s_ShowVersionPicker) {
		s_renderPicker(s);
	}
	// Comes before the restart prompt, so the frame that sees the download finish already draws
	// the prompt.
	if (s_DownloadActive) {
		s_renderDownload(s);
	}
	if (s_RestartPrompt) {
		s_renderRestartPrompt(s);
	}
}

s32 qvguiUpdateIsActive(void)
{
	// Only the three windows count; the bar and the watermark do not make the updater screen
	// active.
	return s_ShowVersionPicker || s_DownloadActive || s_RestartPrompt;
}

void qvguiUpdateRenderSettingsTab(void)
{
	if (!s_TabCheckTriggered) {
		s_TabCheckTriggered = true;
		if (s_checkNeeded()) {
			updaterCheckAsync();
		}
	}
	// Shares out the space left in the tab: with 600 pixels the table gets 390 and the changelog
	// 180.
	const f32 avail = ImGui::GetContentRegionAvail().y;
	renderVersionPickerContent(0.65f * avail, 0.3f * avail);
}

void qvguiUpdateShowPicker(void)
{
	// Asking for a window that is already open must not move it back to the centre.
	if (!s_ShowVersionPicker) {
		s_PickerPlaced = false;
	}
	s_ShowVersionPicker = true;
	if (s_checkNeeded()) {
		updaterCheckAsync();
	}
}

void qvguiUpdateSetLauncher(QvguiUpdateLauncher launcher)
{
	// Null restores the platform's own launcher.
	s_Launcher = launcher ? launcher : platSpawnProgram;
}

// Resets this screen's state only. The launcher stays as set, and a check or download in the
// updater goes on running.
void qvguiUpdateReset(void)
{
	s_ShowNotification = s_NotificationDismissed = s_ShowVersionPicker = false;
	s_DownloadActive = s_DownloadFailed = s_RestartPrompt = s_TabCheckTriggered = s_PickerPlaced = false;
	s_DownloadingIndex = s_SelectedRelease = s_StagedReleaseIndex = -1;
	s_RestartError[0] = '\0';
}

/* The GUI core's names for the same: its frame gate and its overlay pass. */
s32 qvguiUpdaterScreenIsActive(void)
{
	return qvguiUpdateIsActive();
}

// The size is not needed: the windows take it from ImGui's display size and their scale from
// qvguiScaleFactor.
void qvguiUpdaterScreenRender(s32 w, s32 h)
{
	(void)w;
	(void)h;
	qvguiUpdateRender();
}

void renderSettingsUpdates(f32 scale)
{
	(void)scale;
	qvguiUpdateRenderSettingsTab();
}

}
