/*
 * The settings view's Interface tab: colour theme buttons (with the context
 * menu of custom themes), the menu style, title bar and font combos, and the
 * confirmation dialog that deletes a custom theme's or a mod's folder.
 *
 * Deleting is guarded: a folder is removed only when it is a real directory
 * (no symbolic link) whose real path is a direct child of one of the mods
 * roots, never a root itself; an archive theme removes only its ".qvmod"
 * file; catalog and built-in themes are refused with a status.
 *
 * Index:
 *   [SECTION] deletion
 *   [SECTION] confirmation popup
 *   [SECTION] tab
 */
#include "qvgui_mainmenu_internal.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "config.h"
#include "modmgr.h"
#include "platform.h"
#include "prefs.h"
#include "qvgui.h"
#include "qvgui_chrome.h"
#include "qvgui_fontmgr.h"
#include "qvgui_imgui.h"
#include "qvgui_interface.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_themeeditor.h"
#include "qvgui_themereg.h"
#include "qvgui_widgets.h"
#include "system.h"

#define FS_REAL_MAX 4096

// Test programs link the GUI without the mod manager: a deleted mod then only rescans the themes.
#pragma weak modmgrRescanDirectory
#pragma weak modmgrSyncCatalogToRegistry

extern "C" void qvguiModdingHubShowTool(s32 tool);
extern "C" void qvguiModManagerRefreshSnapshot(void);

// [SECTION] deletion

namespace {

// Deletion removes just these names from the top of the folder and does not descend. Any other
// file or subfolder survives and keeps the folder in place.
const char *const k_known[] = { "theme.json", "mod.json", "audio.ini", "chrome.png", "chrome.tga", "character.ini",
	"skin.ini", "map.ini", "bot.ini", "weapon.ini", "projectile.ini", "entity.ini" };

// 0 means no request, 1 a theme, 2 a mod. While it is not 0 the popup asks its question; otherwise
// the popup shows the status, if there is one.
s32 s_InterfaceDeleteKind;
s32 s_InterfaceDeleteTarget = -1;
char s_InterfaceDeleteName[96];
char s_InterfaceDeletePath[280];
char s_InterfaceDeleteStatus[160];
bool s_InterfaceDeleteSuccess;
bool s_InterfaceDeleteIsArchive;

// The real path of dir's parent equals the real path of a mods root, and dir is no root itself.
bool s_insideModsRoot(const char *real)
{
	std::string parent = real;
	const size_t slash = parent.rfind('/');
	if (slash == std::string::npos || slash == 0) {
		return false;
	}
	// "/g/mods/neon" is cut to "/g/mods", which must equal a root. "/g/mods/a/b" gives "/g/mods/a"
	// and is refused as too deep.
	parent.resize(slash);
	for (s32 i = 0; i < QVTHEME_MODS_ROOTS; i++) {
		char root[256], rootReal[FS_REAL_MAX];
		// A root that is not set or cannot be resolved is passed over, and the others are still
		// tried.
		if (!qvguiThemeGetModsRoot(i, root, sizeof(root)) || !platRealPath(root, rootReal, sizeof(rootReal))) {
			continue;
		}
		if (strcmp(rootReal, real) == 0) {
			return false; // a root is never deleted
		}
		// The whole path is compared, not a prefix, so "/g/mods2/x" does not pass for a child of
		// "/g/mods".
		if (parent == rootReal) {
			return true;
		}
	}
	return false;
}

} // namespace

s32 interfaceDeleteModDirCheck(const char *folder, s32 wantType)
{
	if (!folder || !folder[0]) {
		return 0;
	}
	std::string path = folder;
	// On POSIX systems a trailing slash makes a lookup follow a link, which would hide the link
	// from the type test below. A lone "/" is kept so that the path never becomes empty.
	while (path.size() > 1 && path.back() == '/') {
		path.pop_back();
	}
	// The path itself must be what it claims, not a link to it.
	if (platPathType(path.c_str()) != wantType) {
		return 0;
	}
	char real[FS_REAL_MAX];
	// Resolving also follows links in the parent directories, so the roots are compared with where
	// the folder really lies and not with how it was written.
	if (!platRealPath(path.c_str(), real, sizeof(real))) {
		return 0;
	}
	return s_insideModsRoot(real) ? 1 : 0;
}

s32 interfaceDeleteModDir(const char *folder)
{
	// Checked here as well as in the confirm step, because this function can be called directly.
	// An empty path is turned down without a log line.
	if (!interfaceDeleteModDirCheck(folder, PLAT_PATH_DIR)) {
		if (folder && folder[0]) {
			sysLogPrintf(LOG_WARNING, "INTERFACE: refused to delete '%s': not a mod folder directly inside a mods root",
					folder);
		}
		return 0;
	}
	char real[FS_REAL_MAX];
	if (!platRealPath(folder, real, sizeof(real))) {
		return 0;
	}
	for (const char *name : k_known) {
		char file[320];
		const int n = snprintf(file, sizeof(file), "%s/%s", real, name);
		// A path that did not fit is skipped, since the cut text could name a different file. The
		// type test limits removal to regular files.
		if (n > 0 && (size_t)n < sizeof(file) && platPathType(file) == PLAT_PATH_FILE) {
			platRemove(file);
		}
	}
	// An rmdir succeeds only on an empty directory, so one extra file makes this return 0 although
	// the known files are already gone.
	return platRmdir(real) == 0 ? 1 : 0;
}

void qvguiInterfaceRequestThemeDelete(s32 index)
{
	const char *id = qvguiThemeGetId(index);
	const char *name = qvguiThemeGetName(index);
	if (index < 0 || !id || !name || !id[0] || !name[0]) {
		return;
	}
	// Only built-in themes have a palette index. The refusal sets a status and no request, which
	// is enough for the popup to open and show it.
	if (qvguiThemeIdToPaletteIndex(id) >= 0) {
		snprintf(s_InterfaceDeleteStatus, sizeof(s_InterfaceDeleteStatus), "%s", "Built-in themes cannot be deleted.");
		s_InterfaceDeleteSuccess = false;
		return;
	}
	if (strncmp(id, "mod:", 4) != 0) {
		snprintf(s_InterfaceDeleteStatus, sizeof(s_InterfaceDeleteStatus), "%s",
				"Catalog themes cannot be deleted here.");
		s_InterfaceDeleteSuccess = false;
		return;
	}
	const char *file = qvguiThemeGetFilePath(index);
	if (!file || !file[0]) {
		return;
	}
	std::string target = file;
	// "::" separates an archive from the entry inside it: "mods/neon.qvmod::theme.json" is cut to
	// "mods/neon.qvmod".
	const size_t sep = target.find("::");
	s_InterfaceDeleteIsArchive = sep != std::string::npos;
	if (s_InterfaceDeleteIsArchive) {
		target.resize(sep); // the archive itself, never the folder it lies in
	} else {
		// For a loose theme the target is the folder: "mods/neon/theme.json" becomes "mods/neon".
		// A backslash counts only when the path has no slash at all, and a bare file name is
		// dropped because it gives no folder.
		size_t cut = target.rfind('/');
		if (cut == std::string::npos) {
			cut = target.rfind('\\');
		}
		if (cut == std::string::npos) {
			return;
		}
		target.resize(cut);
	}
	// The request is recorded only after the last early return, so the popup never asks about a
	// theme whose target could not be worked out.
	s_InterfaceDeleteKind = 1;
	s_InterfaceDeleteTarget = index;
	snprintf(s_InterfaceDeleteName, sizeof(s_InterfaceDeleteName), "%s", name);
	snprintf(s_InterfaceDeletePath, sizeof(s_InterfaceDeletePath), "%s", target.c_str());
	// An old message must go now, or it would pop up after the user cancels this request.
	s_InterfaceDeleteStatus[0] = '\0';
}

void qvguiInterfaceRequestModDelete(s32 index, const char *name, const char *folder)
{
	if (index < 0 || !name || !folder || !name[0] || !folder[0]) {
		return;
	}
	// Nothing is tested on disk at this point; the confirm step decides whether the folder may be
	// deleted.
	s_InterfaceDeleteKind = 2;
	s_InterfaceDeleteTarget = index;
	s_InterfaceDeleteIsArchive = false;
	snprintf(s_InterfaceDeleteName, sizeof(s_InterfaceDeleteName), "%s", name);
	snprintf(s_InterfaceDeletePath, sizeof(s_InterfaceDeletePath), "%s", folder);
	s_InterfaceDeleteStatus[0] = '\0';
}

const char *qvguiInterfaceGetDeleteStatus(s32 *outSuccess)
{
	if (outSuccess) {
		*outSuccess = s_InterfaceDeleteSuccess ? 1 : 0;
	}
	return s_InterfaceDeleteStatus;
}

s32 qvguiInterfaceGetDeleteKind(void)
{
	return s_InterfaceDeleteKind;
}

s32 qvguiInterfaceConfirmDelete(void)
{
	if (!s_InterfaceDeleteKind) {
		return 0;
	}
	const bool theme = s_InterfaceDeleteKind == 1;
	s32 ok = 0;
	bool refused = false;
	// Both branches run the location check first and keep its answer in refused, so that the
	// message can tell a forbidden target from a deletion that failed halfway.
	if (s_InterfaceDeleteIsArchive) {
		refused = !interfaceDeleteModDirCheck(s_InterfaceDeletePath, PLAT_PATH_FILE);
		ok = !refused && platRemove(s_InterfaceDeletePath) == 0;
	} else {
		refused = !interfaceDeleteModDirCheck(s_InterfaceDeletePath, PLAT_PATH_DIR);
		ok = !refused && interfaceDeleteModDir(s_InterfaceDeletePath);
	}
	if (ok) {
		snprintf(s_InterfaceDeleteStatus, sizeof(s_InterfaceDeleteStatus), "Deleted \"%s\" from mods/.",
				s_InterfaceDeleteName);
		// Done for mods too, because a mod's folder may hold a theme.json.
		qvguiThemeRescanMods();
		// A weak function that was not linked has a null address, so both are tested before either
		// is called. The directory is scanned before the registry is synced, and the snapshot is
		// refreshed last.
		if (!theme && modmgrRescanDirectory && modmgrSyncCatalogToRegistry) {
			modmgrRescanDirectory();
			modmgrSyncCatalogToRegistry();
			qvguiModManagerRefreshSnapshot();
		}
	} else if (refused) {
		snprintf(s_InterfaceDeleteStatus, sizeof(s_InterfaceDeleteStatus),
				"Refused: \"%s\" is not a mod folder inside mods/.", s_InterfaceDeleteName);
	} else {
		snprintf(s_InterfaceDeleteStatus, sizeof(s_InterfaceDeleteStatus),
				"Could not fully delete \"%s\" — extra files may remain.", s_InterfaceDeleteName);
	}
	s_InterfaceDeleteSuccess = ok != 0;
	sysLogPrintf(ok ? LOG_NOTE : LOG_WARNING, "INTERFACE: delete %s '%s' from %s -> %s", theme ? "theme" : "mod",
			s_InterfaceDeleteName, s_InterfaceDeletePath, ok ? "OK" : refused ? "refused" : "partial");
	// Clearing the request keeps it from being confirmed twice and switches the popup from the
	// question to the result.
	s_InterfaceDeleteKind = 0;
	s_InterfaceDeleteTarget = -1;
	return ok;
}

// [SECTION] confirmation popup

void qvguiInterfaceRenderDeleteConfirm(void)
{
	if (!s_InterfaceDeleteKind && !s_InterfaceDeleteStatus[0]) {
		return;
	}
	const char *popup = "Delete?##iface_delete_confirm";
	// The popup is opened again on any draw that finds it closed while a request or a status
	// remains. Closing it for good therefore means clearing both.
	if (!ImGui::IsPopupOpen(popup)) {
		ImGui::OpenPopup(popup);
	}
	const ImGuiIO &io = ImGui::GetIO();
	ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
	// EndPopup may only be called when this returns true, hence the plain return.
	if (!ImGui::BeginPopupModal(popup, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
		return;
	}
	const f32 scale = qvguiScaleFactor();
	if (s_InterfaceDeleteKind) {
		ImGui::Text(s_InterfaceDeleteKind == 1 ? "Delete the theme \"%s\"?" : "Delete the mod \"%s\"?",
				s_InterfaceDeleteName);
		ImGui::TextDisabled("This removes theme.json / mod.json / audio.ini in:");
		ImGui::TextWrapped("  %s", s_InterfaceDeletePath);
		ImGui::Spacing();
		ImGui::TextDisabled("The change takes effect immediately and cannot be undone.");
		ImGui::Spacing();
		if (ImGui::Button("Cancel", ImVec2(120 * scale, 0))) {
			// The status was emptied when the request was made, so clearing the request is enough
			// to keep the popup from coming back.
			s_InterfaceDeleteKind = 0;
			s_InterfaceDeleteTarget = -1;
			ImGui::CloseCurrentPopup();
		}
		ImGui::SameLine();
		ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.1f, 0.1f, 0.9f));
		ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.7f, 0.15f, 0.15f, 0.95f));
		ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.85f, 0.2f, 0.2f, 1));
		// The result is kept so that the three colours are popped on every path before the
		// deletion runs.
		const bool del = ImGui::Button("Delete", ImVec2(120 * scale, 0));
		ImGui::PopStyleColor(3);
		if (del) {
			qvguiInterfaceConfirmDelete();
			// Closed and opened again at once, to show the status.
			ImGui::CloseCurrentPopup();
		}
	} else {
		ImGui::TextColored(s_InterfaceDeleteSuccess ? ImVec4(0.3f, 1, 0.3f, 1) : ImVec4(1, 0.55f, 0.2f, 1), "%s",
				s_InterfaceDeleteStatus);
		if (ImGui::Button("OK", ImVec2(120 * scale, 0))) {
			// With no request pending, emptying the status is what stops the popup from opening
			// again.
			s_InterfaceDeleteStatus[0] = '\0';
			ImGui::CloseCurrentPopup();
		}
	}
	ImGui::EndPopup();
}

// [SECTION] tab

namespace {

// Indexed by palette index, as is the text colour table below, so the entries of both must stay in
// that order.
const ImVec4 s_InterfaceThemeAccents[QVTHEME_BUILTIN_COUNT] = { { 0.45f, 0.45f, 0.5f, 0.85f },
	{ 0.15f, 0.3f, 0.7f, 0.85f }, { 0.7f, 0.12f, 0.12f, 0.85f }, { 0.1f, 0.55f, 0.2f, 0.85f },
	{ 0.7f, 0.7f, 0.75f, 0.85f }, { 0.55f, 0.55f, 0.6f, 0.85f }, { 0.2f, 0.18f, 0.1f, 0.85f } };
const ImVec4 s_InterfaceThemeTexts[QVTHEME_BUILTIN_COUNT] = { { 0.9f, 0.9f, 0.9f, 1 }, { 0.8f, 0.85f, 1, 1 },
	{ 1, 0.8f, 0.8f, 1 }, { 0.8f, 1, 0.8f, 1 }, { 0.15f, 0.15f, 0.2f, 1 }, { 0.1f, 0.1f, 0.15f, 1 },
	{ 0.9f, 0.78f, 0.35f, 1 } };
const ImVec4 k_CustomAccent(0.3f, 0.18f, 0.45f, 0.85f);
const ImVec4 k_CustomText(0.95f, 0.85f, 0.55f, 1);

void s_caption(const char *text)
{
	ImGui::Spacing();
	// The colour is packed with red in the highest byte and alpha in the lowest: 0xFF8000FF gives
	// 1, 0.5, 0, 1.
	const u32 c = qvguiGetTextWarning();
	ImGui::TextColored(ImVec4(((c >> 24) & 255) / 255.0f, ((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f,
							   (c & 255) / 255.0f),
			"%s", text);
	ImGui::Separator();
}

// The settings row's combo is known by its row label to whoever finds items by label.
bool s_combo(const char *label, int *cur, const char *const items[], int count)
{
	char hidden[160];
	// The id depends on ImGui's current id stack, so it is taken at the same level as the combo.
	// It is reported under the visible label only while a test engine has its item hooks on.
	const ImGuiID id = ImGui::GetID(qvguiSettingsHashId(label, hidden, sizeof(hidden)));
	const bool changed = qvguiCombo(label, cur, items, count);
	if (ImGuiContext *g = ImGui::GetCurrentContext(); g && g->TestEngineHookItems) {
		ImGuiTestEngineHook_ItemInfo(g, id, label, 0);
	}
	return changed;
}

void s_tip(const char *text)
{
	// This refers to the last item submitted, so a tip has to come straight after its widget.
	if (ImGui::IsItemHovered()) {
		ImGui::SetTooltip("%s", text);
	}
}

ImVec4 s_add(ImVec4 c, f32 d, f32 a)
{
	// The shift applies to the colour channels only; the alpha is replaced, not added to.
	return ImVec4(c.x + d, c.y + d, c.z + d, a);
}

void s_themeButtons(f32 scale)
{
	const char *active = qvguiThemeGetActiveId();
	s32 inRow = 0;
	bool customCaption = false;
	for (s32 i = 0; i < qvguiThemeGetCount(); i++) {
		const char *id = qvguiThemeGetId(i);
		const char *name = qvguiThemeGetName(i);
		if (!id || !name || !id[0] || !name[0]) {
			continue;
		}
		const s32 pal = qvguiThemeIdToPaletteIndex(id);
		const bool custom = pal < 0;
		// The caption is drawn once, before the first custom theme, and starts a new row. This
		// relies on the built-in themes being listed first, as a later one would appear under the
		// caption.
		if (custom && !customCaption) {
			customCaption = true;
			ImGui::Spacing();
			ImGui::TextDisabled("Custom (from mods/)");
			inRow = 0;
		}
		// Three buttons share a row. The counter goes 0, 1, 2, 3; at 3 no SameLine is called and
		// it starts over, so the fourth button begins a new line.
		if (inRow > 0 && inRow < 3) {
			ImGui::SameLine();
		} else {
			inRow = 0;
		}
		inRow++;
		const bool enabled = qvguiThemeIsEnabled(i) != 0;
		ImVec4 btn = custom ? k_CustomAccent : s_InterfaceThemeAccents[pal];
		ImVec4 txt = custom ? k_CustomText : s_InterfaceThemeTexts[pal];
		// A disabled custom theme is only faded: its button alpha falls from 0.85 to about 0.3. It
		// stays a live button so that its context menu can still be opened.
		if (custom && !enabled) {
			btn.w *= 0.35f;
			txt.w *= 0.45f;
		}
		const bool isActive = active && strcmp(active, id) == 0;
		ImGui::PushStyleColor(ImGuiCol_Button, isActive ? s_add(btn, 0.12f, 1) : btn);
		ImGui::PushStyleColor(ImGuiCol_ButtonHovered, s_add(btn, 0.15f, 0.95f));
		ImGui::PushStyleColor(ImGuiCol_ButtonActive, s_add(btn, 0.25f, 1));
		ImGui::PushStyleColor(ImGuiCol_Text, txt);
		// Counts the extra pushes for the active theme, so that the pops below match: five colours
		// and one style variable for it, four and none for the others.
		s32 vars = 0;
		if (isActive) {
			ImGui::PushStyleColor(ImGuiCol_Border, txt);
			ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2 * scale);
			vars = 1;
		}
		char label[192];
		// The part after "##" is not drawn. The index in it keeps themes with the same name from
		// sharing an id.
		snprintf(label, sizeof(label), "%s##iface_theme_%d", name, i);
		const bool pressed = ImGui::Button(label, ImVec2(110 * scale, 24 * scale));
		ImGui::PopStyleVar(vars);
		ImGui::PopStyleColor(4 + vars);
		if (pressed && enabled) {
			qvguiThemeLoadFromCatalog(id);
			configSave("$S/qv.ini");
			prefsAgentRefreshVisualsBaseline();
		} else if (custom && !enabled) {
			s_tip("Disabled — right-click to re-enable, or X / Delete to remove");
		}
		if (custom) {
			char ctx[48];
			snprintf(ctx, sizeof(ctx), "##iface_themectx_%d", i);
			// Attaches to the last item, so no other widget may come between the theme's button
			// and this call.
			if (ImGui::BeginPopupContextItem(ctx)) {
				if (ImGui::MenuItem(enabled ? "Disable Theme" : "Enable Theme")) {
					qvguiThemeSetEnabled(i, enabled ? 0 : 1);
				}
				ImGui::Separator();
				if (ImGui::MenuItem("Delete Theme...")) {
					// This only files the request; the popup drawn at the end of the tab asks for
					// confirmation.
					qvguiInterfaceRequestThemeDelete(i);
				}
				ImGui::EndPopup();
			}
		}
	}
}

void s_menuStyle(void)
{
	static const char *items[32];
	s32 count = 0;
	items[count++] = "Procedural (built-in)";
	const s32 styles = qvguiThemeGetChromeStyleCount();
	// Entry 0 is the procedural style, so style i sits at entry i + 1 and at most 31 styles fit.
	for (s32 i = 0; i < styles && count < 32; i++) {
		const char *n = qvguiThemeGetChromeStyleName(i);
		items[count++] = n ? n : "?";
	}
	int cur = 0;
	if (qvguiThemeGetUiChromeEnabled() && count > 1) {
		// The first style is the fallback when static chrome is on but the saved id matches none
		// of the listed ones.
		cur = 1;
		const char *saved = qvguiThemeGetUiChromeStyleId();
		for (s32 i = 0; saved && i < count - 1; i++) {
			const char *sid = qvguiThemeGetChromeStyleId(i);
			if (sid && strcmp(sid, saved) == 0) {
				cur = 1 + i;
			}
		}
	}
	if (!s_combo("Menu Style", &cur, items, count)) {
		return;
	}
	const char *sid = "procedural";
	// The saved setting, the live chrome and the title bar change together. Choosing a menu style
	// therefore replaces the user's title bar style, with 0 for procedural and 1 for the others.
	if (cur == 0) {
		qvguiThemeSetUiChromeEnabled(0);
		qvguiChromeSetEnabled(0);
		qvguiThemeSetTitleBarStyle(0);
	} else {
		sid = qvguiThemeGetChromeStyleId(cur - 1);
		sid = sid ? sid : "";
		qvguiThemeSetUiChromeStyleId(sid);
		qvguiThemeSetUiChromeEnabled(1);
		qvguiSetPanelNineSlice(sid);
		qvguiChromeSetEnabled(1);
		qvguiThemeSetTitleBarStyle(1);
	}
	configSave("$S/qv.ini");
	sysLogPrintf(LOG_NOTE, "UI.CHROME: style changed to '%s' (id=%s, title=%s)", items[cur], sid,
			cur == 0 ? "classic-gradient" : "solid");
}

void s_titleBar(void)
{
	const char *items[5];
	for (s32 i = 0; i < 5; i++) {
		items[i] = qvguiThemeGetTitleBarStyleName(i);
	}
	int cur = qvguiThemeGetTitleBarStyle();
	// A stored value outside 0 to 4 would index past the names, so it is shown as the first style.
	// The setting itself changes only when the user picks one.
	cur = cur >= 0 && cur < 5 ? cur : 0;
	if (s_combo("Title Bar Style", &cur, items, 5)) {
		qvguiThemeSetTitleBarStyle(cur);
		configSave("$S/qv.ini");
		sysLogPrintf(LOG_NOTE, "UI.TITLEBAR: style changed to '%s' (%d)", items[cur], cur);
	}
}

void s_font(void)
{
	const char *items[33];
	s32 count = 0;
	items[count++] = "Handel Gothic (built-in)";
	const s32 fonts = qvguiFontModGetCount();
	// The built-in font takes entry 0, which leaves room for 32 font mods.
	for (s32 i = 0; i < fonts && count < 33; i++) {
		const char *n = qvguiFontModGetName(i);
		items[count++] = n ? n : "?";
	}
	int cur = 0;
	const char *active = qvguiFontModGetActiveId();
	// With no active id, or one that matches no installed font, the combo stays on the built-in
	// entry.
	for (s32 i = 0; active && active[0] && i < count - 1; i++) {
		const char *fid = qvguiFontModGetId(i);
		if (fid && strcmp(fid, active) == 0) {
			cur = 1 + i;
		}
	}
	if (s_combo("Font", &cur, items, count)) {
		const char *fid = cur == 0 ? "" : qvguiFontModGetId(cur - 1);
		qvguiFontModSetActiveId(fid ? fid : "");
		configSave("$S/qv.ini");
		// The rebuild is requested rather than done here, since the frame being built still uses
		// the present font atlas.
		qvguiRequestFontAtlasRebuild();
		sysLogPrintf(LOG_NOTE, "UI.FONT: selection changed to '%s'", items[cur]);
	}
}

} // namespace

void renderSettingsInterface(f32 scale)
{
	ImGui::TextDisabled("Every visual-customization control lives here: colors,");
	ImGui::TextDisabled("menu chrome, title bar, font. Editors for deeper tweaks");
	ImGui::TextDisabled("launch into the Modding Hub.");

	s_caption("Color Theme");
	ImGui::TextDisabled("Accent + background palette. Right-click a custom theme to enable/disable.");
	s_themeButtons(scale);
	if (ImGui::Button("Open Color Editor...", ImVec2(220 * scale, 24 * scale))) {
		qvguiThemeEditorShow();
	}
	s_tip("Full palette editor with live preview + Save-as-Mod.");

	s_caption("Menu Style");
	ImGui::TextDisabled("Procedural = animated four-edge body shimmer, classic gradient title,\nrotating green haze, focus "
						"pulse on selected rows.\nStatic = nineslice frame artwork (modder-customizable), solid "
						"title,\nno haze. Focus pulse stays in both. Applies live.");
	s_menuStyle();
	if (ImGui::Button("Open Menu Style Tool...", ImVec2(220 * scale, 24 * scale))) {
		qvguiModdingHubShowTool(7);
	}
	s_tip("Import a PNG, set corner insets, save as a new Menu Style mod.");

	s_caption("Title Bar Style");
	ImGui::TextDisabled("Procedural pattern drawn behind window titles.");
	s_titleBar();

	s_caption("Font");
	ImGui::TextDisabled("Font swap takes effect immediately.");
	ImGui::TextDisabled("Drop .ttf / .otf files into mods/Fonts/<slug>/ and they show up here.");
	s_font();
	if (ImGui::Button("Open Font Mod Tool...", ImVec2(220 * scale, 24 * scale))) {
		qvguiModdingHubShowTool(8);
	}
	s_tip("Import a .ttf/.otf file as a new font mod.");

	// Drawn after the theme buttons, so a request from their context menu is picked up in the same
	// pass. This call also shows the status of a refused request.
	qvguiInterfaceRenderDeleteConfirm();
	prefsAgentSave();
}
