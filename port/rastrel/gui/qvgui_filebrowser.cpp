/*
 * The modal file picker.
 *
 * The browser shows one directory: its sub-directories (".." included)
 * before the files that pass the extension filter, each group by name
 * ignoring case, at most 512 entries. The path is normalised to its real
 * form at each navigation, so ".." and the cancel action both move up and
 * nothing moves above "/". Names from the disk are shown whole and never
 * used as a format or as part of a widget id. The dialog's size is fixed:
 * the list gives up height to a long wrapped path, and a path taller than
 * the room left shows its end, so Confirm and Cancel stay in view.
 */
#include "qvgui_filebrowser.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform.h"
#include "qvgui_imgui.h"
#include "qvgui_nav.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "system.h"

// One row of the list. A directory carries size -1 and isDir 1; a file carries what platFileSize
// returned when the directory was scanned, so sizes are not refreshed while the list is on screen.
struct FbEntry {
	char name[256];
	char fullpath[1024];
	s64 size;
	s32 isDir;
};

// Only the first s_NumEntries rows are meaningful. Each scan rewrites them in place, so an index
// or a row pointer must not be kept across a navigation.
static FbEntry s_Entries[QVGUI_FB_MAX_ENTRIES];
static s32 s_NumEntries;
static s32 s_Selected = -1;
static bool s_Open;
static bool s_Confirmed;
static char s_Title[128];
static char s_CurrentDir[1024];
static char s_ResultPath[1024];
static char s_FilterStr[256];
// Lower-case extensions with their dot as given in the filter text, at most 15 characters and a
// terminator each.
static char s_FilterExts[16][16];
static s32 s_NumFilters;

// [SECTION] filters

static void s_lower(char *s)
{
	// Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through
	// untouched.
	for (; *s; s++) {
		if (*s >= 'A' && *s <= 'Z') {
			*s = (char)(*s - 'A' + 'a');
		}
	}
}

// Splits text such as ".PK3; .zip" at semicolons into ".pk3" and ".zip". Spaces before an item are
// skipped. Items over 15 characters, and any after the sixteenth, are dropped. Null or empty text
// leaves no filters, which lets every file through.
static void s_parseFilters(const char *text)
{
	s_NumFilters = 0;
	const char *p = text ? text : "";
	while (*p) {
		while (*p == ' ' || *p == ';') {
			p++;
		}
		if (!*p) {
			break;
		}
		const char *end = strchr(p, ';');
		const size_t n = end ? (size_t)(end - p) : strlen(p);
		if (n >= 1 && n <= 15 && s_NumFilters < 16) {
			memcpy(s_FilterExts[s_NumFilters], p, n);
			s_FilterExts[s_NumFilters][n] = '\0';
			s_lower(s_FilterExts[s_NumFilters]);
			s_NumFilters++;
		}
		// Stops on the ';' or the terminator; the skip loop above then consumes the separator.
		p += n;
	}
}

// Compares from the last dot onwards, dot included: "maps.old.ZIP" gives ".zip", so a filter has
// to be written with its dot to match. Once a filter is set, a name without a dot is refused.
s32 qvguiFileBrowserMatches(const char *name)
{
	if (s_NumFilters == 0) {
		return 1;
	}
	const char *dot = name ? strrchr(name, '.') : nullptr;
	if (!dot) {
		return 0;
	}
	char ext[16];
	snprintf(ext, sizeof(ext), "%s", dot);
	s_lower(ext);
	for (s32 i = 0; i < s_NumFilters; i++) {
		if (strcmp(ext, s_FilterExts[i]) == 0) {
			return 1;
		}
	}
	return 0;
}

void qvguiFileBrowserFormatSize(s64 size, s32 isDir, char *out, u32 outSize)
{
	if (!out || outSize == 0) {
		return;
	}
	if (isDir) {
		snprintf(out, outSize, "<DIR>");
	} else if (size < 1024) {
		snprintf(out, outSize, "%d B", (int)size);
	} else if (size < 1048576) {
		snprintf(out, outSize, "%.1f KB", (double)size / 1024.0);
	} else {
		snprintf(out, outSize, "%.1f MB", (double)size / 1048576.0);
	}
}

// [SECTION] listing and navigation

struct FbScan {
	// The callback receives bare names, so the directory travels with the results to build full
	// paths.
	std::string dir;
	std::vector<FbEntry> found;
};

// Called by platDirList for each name. Files that fail the filter are left out here, before
// sorting, so they never use up any of the 512 places.
static s32 s_collect(const char *name, s32 type, void *user)
{
	FbScan *scan = static_cast<FbScan *>(user);
	if (scan->found.size() >= 65536) {
		return 1; // a bound on memory; only the first 512 after sorting are shown
	}
	FbEntry e = {};
	snprintf(e.name, sizeof(e.name), "%s", name);
	// In "/" the separator is left out, giving "/mods" rather than "//mods".
	snprintf(e.fullpath, sizeof(e.fullpath), "%s%s%s", scan->dir.c_str(), scan->dir == "/" ? "" : "/", name);
	// A link counts as a directory when its target is one. The extra platIsDir lookup is made only
	// for links.
	const bool dir = type == PLAT_PATH_DIR || (type == PLAT_PATH_LINK && platIsDir(e.fullpath));
	if (dir) {
		e.isDir = 1;
		e.size = -1;
	} else {
		if (!qvguiFileBrowserMatches(name)) {
			return 0;
		}
		e.size = platFileSize(e.fullpath);
	}
	scan->found.push_back(e);
	return 0;
}

// Rebuilds the list from s_CurrentDir and drops the selection, whose index would mean nothing in
// the new list. If the directory can't be read the list stays empty, without even "..", and the
// cancel action is still a way up because s_goUp works from the path text.
static void s_scan(void)
{
	s_NumEntries = 0;
	s_Selected = -1;
	FbScan scan;
	scan.dir = s_CurrentDir;
	if (platDirList(s_CurrentDir, s_collect, &scan) < 0) {
		sysLogPrintf(LOG_ERROR, "filebrowser: cannot scan '%s'", s_CurrentDir);
		return;
	}
	if (strcmp(s_CurrentDir, "/") != 0) {
		FbEntry up = {};
		snprintf(up.name, sizeof(up.name), "..");
		// For "/a/b" the row holds "/a/b/..", which s_navigate resolves to "/a" when it is opened.
		const std::string upPath = std::string(s_CurrentDir) + "/..";
		snprintf(up.fullpath, sizeof(up.fullpath), "%s", upPath.c_str());
		up.isDir = 1;
		up.size = -1;
		scan.found.push_back(up);
	}
	std::sort(scan.found.begin(), scan.found.end(), [](const FbEntry &a, const FbEntry &b) {
		if (a.isDir != b.isDir) {
			return a.isDir > b.isDir;
		}
		// Names equal but for case, such as "Maps" and "maps", fall back to strcmp, so their order
		// doesn't depend on the order the disk returned them in.
		const int c = strcasecmp(a.name, b.name);
		return c != 0 ? c < 0 : strcmp(a.name, b.name) < 0;
	});
	for (const FbEntry &e : scan.found) {
		if (s_NumEntries >= QVGUI_FB_MAX_ENTRIES) {
			break;
		}
		s_Entries[s_NumEntries++] = e;
	}
}

// Changes directory and rescans. The argument is copied first, backslashes become slashes and
// trailing slashes go: "\mods\" becomes "/mods", while "/" alone is kept by the n > 1 test.
static void s_navigate(const char *path)
{
	char buf[1024];
	snprintf(buf, sizeof(buf), "%s", path ? path : "");
	for (char *p = buf; *p; p++) {
		if (*p == '\\') {
			*p = '/';
		}
	}
	size_t n = strlen(buf);
	while (n > 1 && buf[n - 1] == '/') {
		buf[--n] = '\0';
	}
	char real[PATH_MAX];
	if (platRealPath(buf, real, sizeof(real)) && strlen(real) < sizeof(s_CurrentDir)) {
		memcpy(s_CurrentDir, real, strlen(real) + 1);
	} else {
		// The path did not resolve or is too long, so the cleaned text is used as it stands;
		// s_scan logs an error if it can't be listed.
		snprintf(s_CurrentDir, sizeof(s_CurrentDir), "%s", buf);
	}
	s_scan();
}

// Cuts the last component: "/a/b" becomes "/a", and "/a" becomes "/". At "/" it returns without a
// rescan.
static void s_goUp(void)
{
	char buf[1024];
	snprintf(buf, sizeof(buf), "%s", s_CurrentDir);
	char *slash = strrchr(buf, '/');
	if (!slash || strcmp(buf, "/") == 0) {
		return;
	}
	if (slash == buf) {
		buf[1] = '\0'; // the top of the tree
	} else {
		*slash = '\0';
	}
	s_navigate(buf);
}

// Prepares the state and the first listing without touching ImGui; the popup itself opens at the
// next qvguiFileBrowserRender.
void qvguiFileBrowserOpen(const char *title, const char *startDir, const char *filters)
{
	s_Open = true;
	s_Confirmed = false;
	s_ResultPath[0] = '\0';
	s_Selected = -1;
	snprintf(s_Title, sizeof(s_Title), "%s", title && title[0] ? title : "Browse Files");
	snprintf(s_FilterStr, sizeof(s_FilterStr), "%s", filters ? filters : "");
	// Must come before s_navigate, whose scan already applies the filters.
	s_parseFilters(s_FilterStr);
	const char *start = startDir && startDir[0] ? startDir : "mods";
	std::string path = start;
	// A relative start is joined to the working directory, so s_CurrentDir begins as an absolute
	// path that s_goUp can climb.
	if (start[0] != '/' && start[0] != '\\') {
		char cwd[PATH_MAX];
		if (platRealPath(".", cwd, sizeof(cwd))) {
			path = std::string(cwd) + "/" + start;
		}
	}
	s_navigate(path.c_str());
	sysLogPrintf(LOG_WARNING, "filebrowser: opened '%s' at '%s' filter='%s'", s_Title, s_CurrentDir, s_FilterStr);
}

void qvguiFileBrowserClose(void)
{
	s_Open = false;
	s_NumEntries = 0;
	s_Selected = -1;
}

int qvguiFileBrowserIsOpen(void)
{
	return s_Open ? 1 : 0;
}

// Empty from opening until a file is confirmed. Closing doesn't clear it, so the path can still be
// read after the dialog has gone, until the next open.
const char *qvguiFileBrowserGetPath(void)
{
	return s_ResultPath;
}

s32 qvguiFileBrowserEntryCount(void)
{
	return s_NumEntries;
}

// Returns "" out of range. Otherwise the pointer leads into the live table and its text changes
// with the next scan.
const char *qvguiFileBrowserEntryName(s32 index)
{
	return index >= 0 && index < s_NumEntries ? s_Entries[index].name : "";
}

s32 qvguiFileBrowserEntryIsDir(s32 index)
{
	return index >= 0 && index < s_NumEntries ? s_Entries[index].isDir : 0;
}

const char *qvguiFileBrowserCurrentDir(void)
{
	return s_CurrentDir;
}

// [SECTION] drawing

static void s_confirm(s32 index)
{
	snprintf(s_ResultPath, sizeof(s_ResultPath), "%s", s_Entries[index].fullpath);
	s_Confirmed = true;
	s_Open = false;
	ImGui::CloseCurrentPopup();
}

static bool s_glowButton(const char *label, f32 width, bool enabled)
{
	ImGui::BeginDisabled(!enabled);
	const bool pressed = ImGui::Button(label, ImVec2(width, 0));
	ImGui::EndDisabled();
	// These queries refer to the last submitted item, so nothing else may be drawn between the
	// button and this test.
	if (enabled && (ImGui::IsItemHovered() || ImGui::IsItemActive() || ImGui::IsItemFocused())) {
		const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
		qvguiDrawButtonEdgeGlow(a.x, a.y, b.x - a.x, b.y - a.y, ImGui::IsItemActive() ? 1 : 0);
	}
	if (pressed) {
		qvguiPlaySound(3);
	}
	return pressed;
}

/* The current directory wrapped; one too long for maxH (at least a line) shows its end after "...". */
static void s_pathText(f32 maxH)
{
	maxH = std::max(maxH, ImGui::GetTextLineHeight());
	const f32 wrapW = ImGui::GetContentRegionAvail().x;
	const char *text = s_CurrentDir;
	// The false argument keeps text after "##" in the measurement, matching TextUnformatted, which
	// shows it too.
	auto height = [wrapW](const char *t) { return ImGui::CalcTextSize(t, nullptr, false, wrapW).y; };
	std::string shown;
	if (height(text) > maxH) {
		// The smallest cut whose rest fits.
		size_t lo = 0, hi = strlen(text);
		while (lo < hi) {
			const size_t mid = (lo + hi) / 2;
			if (height((std::string("...") + (text + mid)).c_str()) <= maxH) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
		// UTF-8 continuation bytes look like 10xxxxxx. A cut between C3 and A9 moves past A9;
		// moving forward only shortens the text, so it still fits.
		while (text[lo] && ((u8)text[lo] & 0xC0) == 0x80) {
			lo++; // not inside a character
		}
		shown = std::string("...") + (text + lo);
		text = shown.c_str();
	}
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(text);
	ImGui::PopTextWrapPos();
}

// Call once per frame. It returns 1 only in the frame a file is confirmed, because s_Confirmed is
// reset at each call; the caller then reads qvguiFileBrowserGetPath.
int qvguiFileBrowserRender(void)
{
	if (!s_Open || !ImGui::GetCurrentContext()) {
		return 0;
	}
	s_Confirmed = false;
	const f32 s = qvguiScaleFactor();
	if (!ImGui::IsPopupOpen(s_Title)) {
		ImGui::OpenPopup(s_Title);
	}
	const ImGuiViewport *vp = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Appearing,
			ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(600.0f * s, 450.0f * s));
	// The title bar's close button clears s_Open through the pointer. When this returns false
	// EndPopup must not be called.
	if (!ImGui::BeginPopupModal(s_Title, &s_Open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar)) {
		return 0;
	}
	// The dialog's size is fixed: the wrapped path, the list's least height and the selection line and buttons
	// under the list share it, so the buttons never fall below its edge.
	const ImGuiStyle &style = ImGui::GetStyle();
	// Three gaps, after the list, after the selection line and after Spacing(), plus one text line
	// and one button. With a gap of 4, text of 13 and a frame of 19 that is 44. Anything added
	// under the list must be added here too.
	const f32 under = 3.0f * style.ItemSpacing.y + ImGui::GetTextLineHeight() + ImGui::GetFrameHeight();
	const f32 leastList = 4.0f * ImGui::GetTextLineHeightWithSpacing();
	const f32 separator = 2.0f * style.ItemSpacing.y + 1.0f;
	ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.5f, 0.85f, 1.0f, 1.0f));
	s_pathText(ImGui::GetContentRegionAvail().y - separator - leastList - under);
	ImGui::PopStyleColor();
	if (s_FilterStr[0]) {
		ImGui::SameLine();
		const std::string f = std::string("  [") + s_FilterStr + "]";
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
		ImGui::TextUnformatted(f.c_str());
		ImGui::PopStyleColor();
	}
	ImGui::Separator();

	// At scale 1 the list is at most 320 high, less when the path wraps. The lower bound keeps the
	// height positive, since BeginChild reads zero or a negative height as "fill the rest".
	const f32 listH = std::max(std::min(450.0f * s - 130.0f * s, ImGui::GetContentRegionAvail().y - under),
			ImGui::GetFrameHeightWithSpacing());
	s32 navigateTo = -1;
	ImGui::BeginChild("##fb_list", ImVec2(0, listH), ImGuiChildFlags_Border, ImGuiWindowFlags_HorizontalScrollbar);
	// Handled before the rows are drawn, so the loop below already walks the parent's list.
	if (qvguiMenuCancelPressed()) {
		s_goUp();
		qvguiPlaySound(0);
	}
	if (s_NumEntries == 0) {
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
		ImGui::TextUnformatted("(empty directory)");
		ImGui::PopStyleColor();
	}
	for (s32 i = 0; i < s_NumEntries; i++) {
		const FbEntry &e = s_Entries[i];
		std::string text;
		if (e.isDir) {
			text = std::string("[DIR] ") + e.name;
		} else {
			char size[32];
			qvguiFileBrowserFormatSize(e.size, 0, size, sizeof(size));
			text = std::string(e.name) + "  (" + size + ")";
		}
		// The row number supplies the id and the label is a constant, so a file name containing
		// "##" can't alter the id. The text is painted over the selectable at the position saved
		// before it moved the cursor.
		ImGui::PushID(i);
		const ImVec2 at = ImGui::GetCursorScreenPos();
		const ImVec2 textSize = ImGui::CalcTextSize(text.c_str());
		const bool clicked = ImGui::Selectable("##fb", s_Selected == i, ImGuiSelectableFlags_AllowDoubleClick,
				ImVec2(textSize.x, 0));
		ImGui::GetWindowDrawList()->AddText(at,
				e.isDir ? IM_COL32(255, 230, 102, 255) : ImGui::GetColorU32(ImGuiCol_Text), text.c_str());
		ImGui::PopID();
		if (clicked) {
			if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
				if (e.isDir) {
					// Only noted here: navigating now would rewrite s_Entries while the loop and
					// the reference e still use it.
					navigateTo = i;
				} else {
					qvguiPlaySound(3);
					s_confirm(i);
				}
			} else {
				s_Selected = i;
				qvguiPlaySound(2);
			}
		}
		if (s_Confirmed) {
			break;
		}
	}
	ImGui::EndChild();
	if (navigateTo >= 0 && !s_Confirmed) {
		// Copied out because the scan overwrites the row that holds it.
		char path[1024];
		snprintf(path, sizeof(path), "%s", s_Entries[navigateTo].fullpath);
		qvguiPlaySound(1);
		s_navigate(path);
	}
	if (!s_Confirmed) {
		// A directory can be highlighted but not confirmed. After a navigation s_Selected is -1,
		// so this is false in that same frame.
		const bool fileSelected = s_Selected >= 0 && s_Selected < s_NumEntries && !s_Entries[s_Selected].isDir;
		if (fileSelected) {
			const std::string sel = std::string("Selected: ") + s_Entries[s_Selected].name;
			ImGui::TextUnformatted(sel.c_str());
		} else {
			ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
			ImGui::TextUnformatted("No file selected");
			ImGui::PopStyleColor();
		}
		ImGui::Spacing();
		const f32 bw = 120.0f * s;
		// Centres the pair: for a window 600 wide, buttons of 120 and a gap of 8, the first starts
		// at (600 - 248) / 2 = 176.
		ImGui::SetCursorPosX((ImGui::GetWindowWidth() - (2.0f * bw + ImGui::GetStyle().ItemSpacing.x)) / 2.0f);
		if (s_glowButton("Confirm##fb", bw, fileSelected)) {
			s_confirm(s_Selected);
		}
		ImGui::SameLine();
		if (!s_Confirmed && s_glowButton("Cancel##fb", bw, true)) {
			qvguiPlaySound(13);
			s_Open = false;
			ImGui::CloseCurrentPopup();
		}
	}
	ImGui::EndPopup();
	return s_Confirmed ? 1 : 0;
}
