/*
 * The theme editor.
 *
 * Opening copies the active palette's 24 words twice: the opening copy
 * (what "Reset" returns to) and the working palette the colour buttons
 * edit. Any change is applied to the whole GUI in the same frame, and stays
 * applied after the editor closes; saving never changes the active theme.
 *
 * Saving writes a theme mod named by the slug of the typed name: a folder
 * "mods/<slug>" with "mod.json" and "theme.json", or one archive
 * "mods/<slug>.qvmod" holding the same texts. The theme reader decodes no
 * escapes, so the name and author lose '"', '\' and control characters
 * before they are written: the texts are valid JSON whatever was typed.
 * Files are written atomically.
 *
 * Four ways close it: the "Close" button, the dialog frame's close box, a
 * left click on empty space outside the window, and the popup's own close
 * control. A click on an item of another window does not close it: the
 * library hovers nothing behind a modal, so the item probe tells such a
 * click from one on empty space.
 *
 * Index:
 *   [SECTION] field table and state
 *   [SECTION] palette
 *   [SECTION] texts
 *   [SECTION] saving
 *   [SECTION] preview
 *   [SECTION] window
 */
#include "qvgui_themeeditor.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "modpack_qvmod.h"
#include "platform.h"
#include "qvgui_chrome.h"
#include "qvgui_fontmgr.h"
#include "qvgui_imgui.h"
#include "qvgui_itemrec.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_themereg.h"
#include "qvgui_widgets.h"
#include "system.h"

// Test programs link the GUI without the mod packer: the archive save then fails with its message.
#pragma weak modpackQvmodWriteSingle

// [SECTION] field table and state

namespace {

// Rows are in word order: each index equals its row number, and theme.json is written in this
// order. The index selects the palette word, and s_applyWork passes words 15 to 23 on by fixed
// position, so moving a row must not renumber its word.
const PalFieldInfo k_Fields[THEMEEDITOR_FIELD_COUNT] = {
	{ "Main Accent", "dialog_border1", 0, PFG_FRAME, "Primary accent — window borders, tab highlight, hover tint." },
	{ "Title Bar Background", "dialog_titlebg", 1, PFG_FRAME, "The strip behind the window title and the title shimmer." },
	{ "Highlight Accent", "dialog_border2", 2, PFG_FRAME, "Bright accent — right-edge border, focus ring, scrollbar grab." },
	{ "Title Text", "dialog_titlefg", 3, PFG_FRAME, "Window title text (e.g. 'Settings', 'Modding Hub')." },
	{ "Window Background", "dialog_bodybg", 4, PFG_FRAME, "Body fill behind all window contents." },
	{ "(Reserved 1)", "unused14", 5, PFG_RESERVED, "Unused legacy slot — kept for save compatibility." },
	{ "Body Text", "item_unfocused", 6, PFG_TEXT, "Default menu text — unselected buttons, labels, list rows." },
	{ "Disabled Text", "item_disabled", 7, PFG_TEXT, "Greyed-out text for disabled controls / locked options." },
	{ "Focused Text", "item_focused_inner", 8, PFG_TEXT, "Text color of the currently-hovered / keyboard-focused item." },
	{ "Checkbox Check", "checkbox_checked", 9, PFG_INTERACT, "Checkmark glyph inside checkboxes and radio buttons." },
	{ "Focus Highlight", "item_focused_outer", 10, PFG_INTERACT, "Background box drawn behind the focused menu row." },
	{ "List Header BG", "listgroup_headerbg", 11, PFG_INTERACT, "Header row background in sortable list groups." },
	{ "List Header Text", "listgroup_headerfg", 12, PFG_INTERACT, "Header row text in sortable list groups." },
	{ "(Reserved 2)", "unused34", 13, PFG_RESERVED, "Unused legacy slot — kept for save compatibility." },
	{ "(Reserved 3)", "unused38", 14, PFG_RESERVED, "Unused legacy slot — kept for save compatibility." },
	{ "Toolbar Tint", "toolbarTint", 15, PFG_SEMANTIC, "The tint behind modding-hub tool rows and segmented toolbars." },
	{ "Positive Text (Lime)", "textPositive", 16, PFG_SEMANTIC, "Success / validation-OK text (e.g. 'Saved to mods/')." },
	{ "Warning Text (Amber)", "textWarning", 17, PFG_SEMANTIC, "Section-heading / warning text (e.g. Settings tab headers)." },
	{ "Button Hover", "buttonHover", 18, PFG_SEMANTIC, "Button background when the mouse hovers over it." },
	{ "Button Active", "buttonActive", 19, PFG_SEMANTIC, "Button background during a press / click." },
	{ "Title Glow", "titleGlow", 20, PFG_SEMANTIC, "Soft glow behind window titles. Was previously locked to blue." },
	{ "Success Tint", "tintSuccess", 21, PFG_SEMANTIC, "Window tint for save-OK / confirm-safe surfaces." },
	{ "Danger Tint", "tintDanger", 22, PFG_SEMANTIC, "Window tint for delete / abort / end-game confirms." },
	{ "Info Tint", "tintInfo", 23, PFG_SEMANTIC, "Window tint for notices, help dialogs, and other informational UI." },
};

// Both arrays are indexed by the same number that s_fieldList compares with a field's group, so
// their order has to follow the first four group values.
const char *const k_GroupTitle[4] = { "Window Frame", "Text Colors", "Interactive Elements", "Semantic Accents" };
const char *const k_GroupDesc[4] = { "Borders, title bar, and body fill.", "Readable text — default, disabled, focused.",
	"Buttons, checkboxes, focus rings, list headers.", "Toolbars and colored status text (positive / warning)." };

const char *const k_Popup = "Theme Editor##Modal";

bool s_Visible;
// Only qvguiThemeEditorShow writes this copy. Loading another theme in the editor leaves it alone,
// so "Reset" then goes back past that load.
u32 s_OrigPalette[THEMEEDITOR_FIELD_COUNT];
u32 s_WorkPalette[THEMEEDITOR_FIELD_COUNT];
// Name, author and bundle choices outlive a close: opening the editor clears only the status text
// and refreshes the two palettes.
char s_SaveName[64] = "My Theme";
char s_SaveAuthor[64];
// An empty text means there is nothing to report, and no status row is drawn. The success flag has
// a meaning only while the text is set.
char s_SaveStatus[128];
bool s_SaveSuccess;
// Empty means no bundle, and the matching key is then left out of theme.json.
char s_SaveBundleChromeId[64];
char s_SaveBundleFontId[64];
bool s_ShowReserved;
bool s_PreviewCheck = true;

} // namespace

const PalFieldInfo *qvguiThemeEditorField(s32 row)
{
	return row >= 0 && row < THEMEEDITOR_FIELD_COUNT ? &k_Fields[row] : nullptr;
}

// [SECTION] palette

namespace {

// Pushes the whole working palette to the GUI: the array goes to the first setter, and words 15-19
// and 20-23 go to the two extension setters. Code that changes s_WorkPalette by hand must call
// this afterwards, or the screen and the editor disagree.
void s_applyWork(void)
{
	const u32 *w = s_WorkPalette;
	qvguiSetPaletteCustom(w);
	qvguiSetPaletteExtensions(w[15], w[16], w[17], w[18], w[19]);
	qvguiSetPaletteExtensions2(w[20], w[21], w[22], w[23]);
}

// Reads the palette in use now, not the working one. With no active palette all 24 words become 0.
void s_copyActive(u32 *out)
{
	const u32 *active = qvguiGetActivePaletteRaw();
	for (s32 i = 0; i < THEMEEDITOR_FIELD_COUNT; i++) {
		out[i] = active ? active[i] : 0;
	}
}

// Packs red, green, blue, alpha with red in the top byte, rounding to the nearest step. For { 1,
// 0.5, 0, 1 } the bytes are 255, 128, 0, 255, which gives 0xff8000ff.
u32 s_pack(const f32 c[4])
{
	u32 w = 0;
	for (s32 i = 0; i < 4; i++) {
		// Clamping comes before the mask because the mask would wrap: 1.01 would round to 258, and
		// 258 & 255 is 2, turning full brightness into almost none.
		f32 v = c[i] < 0 ? 0 : c[i] > 1 ? 1 : c[i];
		w = (w << 8) | ((u32)(255.0f * v + 0.5f) & 255);
	}
	return w;
}

// The inverse of s_pack: the shifts are 24, 16, 8, 0. A word that is unpacked and packed again
// comes back unchanged, so editing one channel does not shift the others.
void s_unpack(u32 w, f32 c[4])
{
	for (s32 i = 0; i < 4; i++) {
		c[i] = (f32)((w >> (24 - 8 * i)) & 255) / 255.0f;
	}
}

void s_setStatus(const char *text, bool success)
{
	snprintf(s_SaveStatus, sizeof(s_SaveStatus), "%s", text ? text : "");
	s_SaveSuccess = success;
}

} // namespace

// A call while the editor is open does nothing. Otherwise it would copy the edited colours over
// the opening palette, and "Reset" would have nothing to go back to.
void qvguiThemeEditorShow(void)
{
	if (s_Visible) {
		return;
	}
	s_Visible = true;
	qvguiItemProbeWatch(1);
	s_setStatus("", false);
	s_copyActive(s_OrigPalette);
	memcpy(s_WorkPalette, s_OrigPalette, sizeof(s_WorkPalette));
	sysLogPrintf(LOG_NOTE, "Theme editor: opened");
}

// Ends the editor's own state and the item probe watch, but leaves the palette as edited. Calls
// while hidden do nothing, so the close is logged once.
void qvguiThemeEditorHide(void)
{
	if (!s_Visible) {
		return;
	}
	s_Visible = false;
	qvguiItemProbeWatch(0);
	sysLogPrintf(LOG_NOTE, "Theme editor: closed");
}

s32 qvguiThemeEditorIsVisible(void)
{
	return s_Visible ? 1 : 0;
}

// Returns the working word. An index out of range gives 0, which a caller cannot tell from a word
// that really is 0.
u32 qvguiThemeEditorGetWord(s32 index)
{
	return index >= 0 && index < THEMEEDITOR_FIELD_COUNT ? s_WorkPalette[index] : 0;
}

void qvguiThemeEditorSetWord(s32 index, u32 rgba)
{
	if (index < 0 || index >= THEMEEDITOR_FIELD_COUNT) {
		return;
	}
	s_WorkPalette[index] = rgba;
	s_applyWork();
}

void qvguiThemeEditorReset(void)
{
	memcpy(s_WorkPalette, s_OrigPalette, sizeof(s_WorkPalette));
	s_applyWork();
	s_setStatus("", false);
}

// Null is taken as an empty name, and text beyond 63 bytes is cut. A name that leaves no slug
// characters makes both saves fail.
void qvguiThemeEditorSetSaveName(const char *name)
{
	snprintf(s_SaveName, sizeof(s_SaveName), "%s", name ? name : "");
}

void qvguiThemeEditorSetSaveAuthor(const char *author)
{
	snprintf(s_SaveAuthor, sizeof(s_SaveAuthor), "%s", author ? author : "");
}

void qvguiThemeEditorSetBundle(const char *chromeId, const char *fontId)
{
	snprintf(s_SaveBundleChromeId, sizeof(s_SaveBundleChromeId), "%s", chromeId ? chromeId : "");
	snprintf(s_SaveBundleFontId, sizeof(s_SaveBundleFontId), "%s", fontId ? fontId : "");
}

// The returned pointer is the editor's own buffer, so its text changes with the next save, reset
// or opening. Success is also 0 when the text is empty, so check the text before calling it a
// failure.
const char *qvguiThemeEditorGetStatus(s32 *outSuccess)
{
	if (outSuccess) {
		*outSuccess = s_SaveSuccess ? 1 : 0;
	}
	return s_SaveStatus;
}

// [SECTION] texts

void qvguiThemeEditorSlug(const char *name, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return;
	}
	size_t n = 0;
	// At most 62 characters are kept, even in the 64-byte buffers the save functions use; smaller
	// buffers keep one byte for the terminator.
	const size_t cap = outSize - 1 < 62 ? outSize - 1 : 62;
	for (const char *p = name ? name : ""; *p && n < cap; p++) {
		const char c = *p;
		// Each space becomes a dash, and characters outside the kept set vanish, including dots,
		// slashes and non-ASCII bytes: "My Theme!" gives "my-theme" and "../x" gives "x".
		// Different names can share a slug, as "My Theme" and "my-theme" do, and then save to the
		// same place.
		if (c == ' ') {
			out[n++] = '-';
		} else if (c >= 'A' && c <= 'Z') {
			out[n++] = (char)(c - 'A' + 'a');
		} else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
			out[n++] = c;
		}
	}
	out[n] = '\0';
}

void qvguiThemeEditorCleanText(const char *in, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return;
	}
	size_t n = 0;
	// The bytes are read as unsigned so that UTF-8 bytes from 0x80 up pass the control character
	// test; as signed values they would be negative and be dropped.
	for (const unsigned char *p = (const unsigned char *)(in ? in : ""); *p && n + 1 < outSize; p++) {
		if (*p == '"' || *p == '\\' || *p < 0x20 || *p == 0x7F) {
			continue;
		}
		out[n++] = (char)*p;
	}
	out[n] = '\0';
}

namespace {

// Collects a text piece by piece. One add() call contributes at most 511 bytes and cuts the rest,
// so long texts have to be built from several calls.
struct Text {
	std::string s;
	// The format string counts as argument 2 because the hidden object pointer of a member
	// function is argument 1.
	Text &add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
	{
		char buf[512];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(buf, sizeof(buf), fmt, ap);
		va_end(ap);
		s += buf;
		return *this;
	}
};

// Copies the text with its terminator and returns the length without it, so 10 characters need 11
// bytes. If the buffer is missing or too small it returns -1 and writes nothing.
s32 s_finish(const Text &t, char *out, size_t outSize)
{
	if (!out || t.s.size() + 1 > outSize) {
		return -1;
	}
	memcpy(out, t.s.c_str(), t.s.size() + 1);
	return (s32)t.s.size();
}

std::string s_clean(const char *in)
{
	char buf[128];
	qvguiThemeEditorCleanText(in, buf, sizeof(buf));
	return buf;
}

} // namespace

s32 qvguiThemeEditorComposeModJson(const char *slug, char *out, size_t outSize)
{
	const std::string name = s_clean(s_SaveName), author = s_clean(s_SaveAuthor);
	Text t;
	t.add("{\n");
	t.add("  \"id\": \"%s\",\n", slug ? slug : "");
	t.add("  \"name\": \"%s\",\n", name.c_str());
	t.add("  \"version\": \"1.0\",\n");
	// The fallback is tested after cleaning, so an author made up only of quotes or backslashes
	// also becomes "User".
	t.add("  \"author\": \"%s\",\n", author.empty() ? "User" : author.c_str());
	t.add("  \"description\": \"Custom theme created with Theme Editor\",\n");
	t.add("  \"base_fallback\": \"base:theme_blue\"\n");
	t.add("}\n");
	return s_finish(t, out, outSize);
}

s32 qvguiThemeEditorComposeThemeJson(char *out, size_t outSize)
{
	const std::string name = s_clean(s_SaveName), author = s_clean(s_SaveAuthor);
	Text t;
	t.add("{\n");
	t.add("  \"name\": \"%s\",\n", name.c_str());
	t.add("  \"author\": \"%s\",\n", author.empty() ? "User" : author.c_str());
	t.add("  \"version\": \"1.0\",\n");
	t.add("  \"palette\": {\n");
	bool first = true;
	// Reserved words are written too, shown or not, as their indexes 5, 13 and 14 are below 15.
	for (const PalFieldInfo &f : k_Fields) {
		// The 15 base words always; a later word only when set (0 means "derived").
		if (f.index >= 15 && s_WorkPalette[f.index] == 0) {
			continue;
		}
		// The comma goes in front of every entry but the first, so skipped words leave no stray
		// comma before the closing brace. The eight-digit format keeps leading zeros: 0x0080ffff
		// is written as "0080ffff".
		t.add("%s    \"%s\": \"%08x\"", first ? "" : ",\n", f.jsonKey, s_WorkPalette[f.index]);
		first = false;
	}
	t.add("\n  },\n");
	// Each optional key brings its own trailing comma, which is valid because "scanline" follows
	// in every case.
	if (s_SaveBundleChromeId[0]) {
		t.add("  \"menuStyle\": \"%s\",\n", s_clean(s_SaveBundleChromeId).c_str());
	}
	if (s_SaveBundleFontId[0]) {
		t.add("  \"font\": \"%s\",\n", s_clean(s_SaveBundleFontId).c_str());
	}
	// These last values are the same in every saved theme; no control in the editor changes them.
	t.add("  \"scanline\": { \"enabled\": true, \"alpha\": 0.8 },\n");
	t.add("  \"textGlow\": { \"enabled\": true, \"intensity\": 0.6, \"color\": \"0080ffff\" },\n");
	t.add("  \"soundPack\": \"default\"\n");
	t.add("}\n");
	return s_finish(t, out, outSize);
}

// [SECTION] saving

namespace {

// A negative length is a compose function's failure result, passed straight in by s_saveFolder. It
// is caught here, before the cast to size_t would make it a huge size.
bool s_writeText(const std::string &path, const char *text, s32 len)
{
	if (len < 0) {
		sysLogPrintf(LOG_WARNING, "Theme editor: write error on '%s'", path.c_str());
		return false;
	}
	if (platWriteFileAtomic(path.c_str(), text, (size_t)len) != 0) {
		// The error number is saved first because the path check below may overwrite it. That
		// check only picks the log text: nothing at the path is logged as a failed open, anything
		// else as a failed write.
		const int err = errno;
		if (platPathType(path.c_str()) == PLAT_PATH_NONE) {
			sysLogPrintf(LOG_WARNING, "Theme editor: cannot open '%s' for write (errno %d)", path.c_str(), err);
		} else {
			sysLogPrintf(LOG_WARNING, "Theme editor: write error on '%s'", path.c_str());
		}
		return false;
	}
	return true;
}

bool s_makeMods(void)
{
	if (platMkdir("mods") != 0) {
		sysLogPrintf(LOG_WARNING, "Theme editor: cannot create 'mods/' directory (errno %d)", errno);
		return false;
	}
	return true;
}

s32 s_saveFolder(void)
{
	char slug[64];
	qvguiThemeEditorSlug(s_SaveName, slug, sizeof(slug));
	// An empty slug stops the save here, since the path would otherwise be "mods/" itself.
	if (!slug[0] || !s_makeMods()) {
		return 0;
	}
	const std::string dir = std::string("mods/") + slug;
	if (platMkdir(dir.c_str()) != 0) {
		sysLogPrintf(LOG_WARNING, "Theme editor: cannot create '%s/' directory (errno %d)", dir.c_str(), errno);
		return 0;
	}
	char mod[1024], theme[8192];
	const std::string modPath = dir + "/mod.json", themePath = dir + "/theme.json";
	// Each text is composed while the arguments are evaluated, so the buffer is filled before
	// s_writeText starts. If mod.json fails, theme.json is not attempted.
	if (!s_writeText(modPath, mod, qvguiThemeEditorComposeModJson(slug, mod, sizeof(mod))) ||
			!s_writeText(themePath, theme, qvguiThemeEditorComposeThemeJson(theme, sizeof(theme)))) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "Theme editor: saved theme '%s' to %s/", s_clean(s_SaveName).c_str(), dir.c_str());
	// Registration comes after both files are written, so the registry gets a path that can be
	// read. The archive save has no such step and relies on the rescan in its caller.
	qvguiThemeRegisterModDir(slug, themePath.c_str());
	return 1;
}

s32 s_saveQvmod(void)
{
	char slug[64];
	qvguiThemeEditorSlug(s_SaveName, slug, sizeof(slug));
	if (!slug[0] || !s_makeMods()) {
		return 0;
	}
	char mod[1024], theme[8192];
	const s32 modLen = qvguiThemeEditorComposeModJson(slug, mod, sizeof(mod));
	const s32 themeLen = qvguiThemeEditorComposeThemeJson(theme, sizeof(theme));
	// Both lengths are checked before the casts below, where -1 would become 4294967295 bytes.
	if (modLen < 0 || themeLen < 0) {
		sysLogPrintf(LOG_WARNING, "Theme editor: out-of-memory composing .qvmod");
		return 0;
	}
	const std::string path = std::string("mods/") + slug + ".qvmod";
	const modpack_entry_t entry = { "theme.json", theme, (u32)themeLen };
	// A weak function that was not linked has a null address, so it is tested before the call. The
	// -1 then takes the same failure path as a packing error.
	const s32 err = modpackQvmodWriteSingle ? modpackQvmodWriteSingle(path.c_str(), mod, (u32)modLen, &entry, 1) : -1;
	if (err != 0) {
		sysLogPrintf(LOG_WARNING, "Theme editor: modpackQvmodWriteSingle failed (err=%d) for '%s'", err, path.c_str());
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "Theme editor: saved theme '%s' as %s", s_clean(s_SaveName).c_str(), path.c_str());
	return 1;
}

} // namespace

// Saves, then reports by status text and sound. The mods are rescanned only after a success, so
// the new theme can show up in the lists without a restart.
s32 qvguiThemeEditorSaveFolder(void)
{
	const s32 ok = s_saveFolder();
	s_setStatus(ok ? "Saved to mods/" : "Save failed — check logs", ok != 0);
	qvguiPlaySound(ok ? 14 : 4);
	if (ok) {
		qvguiThemeRescanMods();
	}
	return ok;
}

s32 qvguiThemeEditorSaveQvmod(void)
{
	const s32 ok = s_saveQvmod();
	s_setStatus(ok ? "Saved as .qvmod" : ".qvmod save failed — check logs", ok != 0);
	qvguiPlaySound(ok ? 14 : 4);
	if (ok) {
		qvguiThemeRescanMods();
	}
	return ok;
}

// [SECTION] preview

namespace {

ImVec4 s_rgba(u32 w)
{
	return ImVec4(((w >> 24) & 255) / 255.0f, ((w >> 16) & 255) / 255.0f, ((w >> 8) & 255) / 255.0f,
			(w & 255) / 255.0f);
}

void s_preview(f32 scale, f32 height)
{
	// The library requires EndChild even when BeginChild returns false; without it the window
	// stack would be unbalanced.
	if (!ImGui::BeginChild("##theme_preview", ImVec2(0, height), true)) {
		ImGui::EndChild();
		return;
	}
	const ImVec2 p = ImGui::GetWindowPos();
	const f32 w = ImGui::GetWindowWidth();
	const f32 titleH = (6 + 28) * scale;
	qvguiDrawQvDialog(p.x, p.y, w, titleH, "Preview", 1);
	qvguiDrawTextGlow(p.x + 8 * scale, p.y + 4 * scale, 80 * scale, 20 * scale);
	// The title is painted straight onto the child window and takes up no layout space, so the
	// cursor has to be moved below it or the sample widgets would overlap it.
	qvguiSetCursorBelowTitle(titleH);

	ImGui::TextDisabled("Sample widgets:");
	ImGui::Button("Primary");
	ImGui::SameLine();
	ImGui::Checkbox("Checkbox", &s_PreviewCheck);
	ImGui::TextColored(s_rgba(qvguiGetTextWarning()), "Section Heading");
	ImGui::TextWrapped("Body text — this line mirrors a typical menu paragraph.");
	ImGui::TextColored(s_rgba(qvguiGetTextPositive()), "OK: saved to mods/");
	ImGui::Separator();
	ImGui::TextDisabled("Window tints:");

	const char *labels[3] = { "Success", "Danger", "Info" };
	const u32 fills[3] = { qvguiImU32TintSuccess(-1), qvguiImU32TintDanger(-1), qvguiImU32TintInfo(-1) };
	const ImVec2 sz(110 * scale, 24 * scale);
	for (s32 i = 0; i < 3; i++) {
		const ImVec2 a = ImGui::GetCursorScreenPos();
		ImDrawList *dl = ImGui::GetWindowDrawList();
		dl->AddRectFilled(a, ImVec2(a.x + sz.x, a.y + sz.y), fills[i], 2);
		char id[32];
		snprintf(id, sizeof(id), "##tint_%d", i);
		// The rectangle and its label are only drawn. This button takes up the same area in the
		// layout, so the next swatch starts below instead of on top.
		ImGui::InvisibleButton(id, sz);
		const ImVec2 ts = ImGui::CalcTextSize(labels[i]);
		dl->AddText(ImVec2(a.x + (sz.x - ts.x) * 0.5f, a.y + (sz.y - ts.y) * 0.5f), IM_COL32(0, 0, 0, 0xDC), labels[i]);
	}
	ImGui::EndChild();
}

// [SECTION] window

void s_close(const char *why)
{
	sysLogPrintf(LOG_NOTE, "Theme editor: exit — %s", why);
	if (ImGui::IsPopupOpen(k_Popup)) {
		ImGui::CloseCurrentPopup();
	}
	// Once hidden, the next qvguiThemeEditorRender returns before it can open the popup again. The
	// current frame is still inside the popup, so the caller has to reach EndPopup.
	qvguiThemeEditorHide();
}

// A combo is known by its label to whoever finds items by label (the GUI library names only its popup).
void s_labelCombo(ImGuiID id, const char *label)
{
	// Does nothing unless the test engine's item hook is on.
	if (ImGuiContext *g = ImGui::GetCurrentContext(); g && g->TestEngineHookItems) {
		ImGuiTestEngineHook_ItemInfo(g, id, label, 0);
	}
}

void s_loadCombo(void)
{
	const char *active = qvguiThemeGetActiveId();
	// Stays empty when there is no active theme or its id is not in the list.
	char preview[160] = "";
	for (s32 i = 0; i < qvguiThemeGetCount(); i++) {
		const char *id = qvguiThemeGetId(i);
		if (id && active && strcmp(id, active) == 0) {
			snprintf(preview, sizeof(preview), "%s (%s)", qvguiThemeGetName(i) ? qvguiThemeGetName(i) : "", id);
		}
	}
	// The id is taken before BeginCombo because an open combo makes its popup the current window,
	// where the same label would give another id.
	const ImGuiID comboId = ImGui::GetID("Load Theme");
	const bool open = ImGui::BeginCombo("Load Theme", preview);
	s_labelCombo(comboId, "Load Theme");
	if (!open) {
		return;
	}
	for (s32 i = 0; i < qvguiThemeGetCount(); i++) {
		const char *id = qvguiThemeGetId(i);
		const char *name = qvguiThemeGetName(i);
		if (!id || !name) {
			continue;
		}
		char label[192];
		snprintf(label, sizeof(label), "%s (%s)##load_%d", name, id, i);
		const bool sel = active && strcmp(id, active) == 0;
		if (ImGui::Selectable(label, sel)) {
			const std::string keep = id; // loading may rebuild the registry's rows
			qvguiThemeLoadFromCatalog(keep.c_str());
			// The loaded theme is already active, so its words are only copied back for the colour
			// buttons; s_applyWork is not needed.
			s_copyActive(s_WorkPalette);
		}
	}
	ImGui::EndCombo();
}

bool s_field(const PalFieldInfo &f, f32 scale)
{
	bool changed = false;
	ImGui::TextUnformatted(f.label);
	if (ImGui::IsItemHovered()) {
		ImGui::SetTooltip("%s", f.tooltip);
	}
	ImGui::SameLine(220 * scale);
	char id[24];
	// The colour button has no visible label, so the palette index keeps its id unique within the
	// list.
	snprintf(id, sizeof(id), "##pal_%d", f.index);
	f32 c[4];
	s_unpack(s_WorkPalette[f.index], c);
	if (ImGui::ColorEdit4(id, c,
				ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf | ImGuiColorEditFlags_NoInputs)) {
		s_WorkPalette[f.index] = s_pack(c);
		changed = true;
	}
	// Only these rows, words 15 to 23, treat 0 as "derived"; in the others 0 is a real colour,
	// transparent black. Picking transparent black by hand here also packs to 0 and so has the
	// same effect as "auto".
	if (f.group == PFG_SEMANTIC) {
		ImGui::SameLine();
		char autoId[24];
		snprintf(autoId, sizeof(autoId), "auto##%d", f.index);
		if (ImGui::SmallButton(autoId)) {
			s_WorkPalette[f.index] = 0;
			changed = true;
		}
		if (ImGui::IsItemHovered()) {
			ImGui::SetTooltip("Reset to derived default");
		}
	}
	return changed;
}

bool s_fieldList(f32 scale)
{
	bool changed = false;
	const ImVec4 warn = s_rgba(qvguiGetTextWarning());
	for (s32 g = 0; g < 4; g++) {
		ImGui::TextColored(warn, "%s", k_GroupTitle[g]);
		ImGui::TextDisabled("%s", k_GroupDesc[g]);
		ImGui::Separator();
		for (const PalFieldInfo &f : k_Fields) {
			if (f.group == g) {
				// The |= still calls s_field once something has changed. A short-circuiting ||
				// would leave out the remaining rows for that frame.
				changed |= s_field(f, scale);
			}
		}
		ImGui::Spacing();
	}
	ImGui::Checkbox("Show Reserved (legacy unused slots)", &s_ShowReserved);
	if (s_ShowReserved) {
		ImGui::TextColored(warn, "Reserved Slots");
		ImGui::TextDisabled("  Legacy Tovan fields — kept for save compatibility. Not rendered by default.");
		ImGui::Separator();
		for (const PalFieldInfo &f : k_Fields) {
			if (f.group == PFG_RESERVED) {
				changed |= s_field(f, scale);
			}
		}
	}
	return changed;
}

// Offers "(none)" and up to max entries, and stores the chosen id rather than the shown name. The
// arrays hold 33 items, so max may be at most 32. Entries without an id are skipped but still
// count towards max.
void s_bundleCombo(const char *label, char *stored, size_t storedSize, s32 count, s32 max,
		const char *(*idOf)(s32), const char *(*nameOf)(s32), f32 scale)
{
	const char *items[33];
	const char *ids[33];
	s32 n = 0;
	items[n] = "(none)";
	ids[n++] = "";
	for (s32 i = 0; i < count && i < max; i++) {
		const char *id = idOf(i), *name = nameOf(i);
		if (!id || !id[0]) {
			continue;
		}
		items[n] = name && name[0] ? name : id;
		ids[n++] = id;
	}
	// A stored id that is not in the list shows as "(none)", but it stays stored until the user
	// picks a row.
	int cur = 0;
	for (s32 i = 1; i < n; i++) {
		if (stored[0] && strcmp(stored, ids[i]) == 0) {
			cur = i;
		}
	}
	ImGui::SetNextItemWidth(260 * scale);
	const ImGuiID comboId = ImGui::GetID(label);
	const bool chosen = ImGui::Combo(label, &cur, items, n);
	s_labelCombo(comboId, label);
	if (chosen) {
		snprintf(stored, storedSize, "%s", cur > 0 ? ids[cur] : "");
	}
}

} // namespace

void qvguiThemeEditorRender(s32 winW, s32 winH)
{
	if (!s_Visible) {
		return;
	}
	// Sizes are designed for a height of 720: 1080 gives 1.5, and 300 gives 0.5 instead of 0.42
	// because of the lower limit.
	const f32 scale = fmaxf((f32)winH / 720.0f, 0.5f);
	qvguiItemProbeWatch(1); // opened before the GUI existed, or the GUI started again
	// s_Visible decides, and the popup follows it: if the popup was closed while the editor still
	// counts as visible, it is opened again.
	if (!ImGui::IsPopupOpen(k_Popup)) {
		ImGui::OpenPopup(k_Popup);
	}
	ImGui::SetNextWindowPos(ImVec2((f32)winW * 0.5f, (f32)winH * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(820 * scale, 0.85f * (f32)winH), ImGuiCond_Always);
	bool open = true;
	if (!ImGui::BeginPopupModal(k_Popup, &open,
				ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
						ImGuiWindowFlags_NoSavedSettings)) {
		// After a false return the library has already ended the popup, so this path must not call
		// EndPopup.
		if (!open) {
			sysLogPrintf(LOG_NOTE, "Theme editor: exit — title-bar X button (!open after EndPopup)");
			qvguiThemeEditorHide();
		}
		return;
	}
	const ImVec2 winPos = ImGui::GetWindowPos(), winSize = ImGui::GetWindowSize();
	bool changed = false;
	s_loadCombo();

	const ImGuiStyle &st = ImGui::GetStyle();
	const f32 availW = ImGui::GetContentRegionAvail().x;
	// The preview gets 320 scaled units or half the width, whichever is less. At scale 1, a width
	// of 800 leaves 472 for the list, and a width of 500 leaves 242.
	const f32 listW = availW - fminf(320 * scale, availW * 0.5f) - 8 * scale;
	const f32 rowH = ImGui::GetFrameHeightWithSpacing();
	// Height kept free for the rows below the list. The status row counts only while there is a
	// text, so the list shrinks by one row instead of pushing the buttons down.
	const f32 reserve = 4 * rowH + 28 * scale + (s_SaveStatus[0] ? rowH : 0) + 4 * st.ItemSpacing.y + 10 * scale;
	const f32 listH = fmaxf(ImGui::GetContentRegionAvail().y - reserve, 60 * scale);
	if (ImGui::BeginChild("PaletteScroll", ImVec2(listW, listH), true)) {
		changed |= s_fieldList(scale);
	}
	ImGui::EndChild();
	ImGui::SameLine();
	s_preview(scale, listH);
	// One call covers all rows edited in this frame. Loading a theme and "Reset" do not set this
	// flag, as they update the GUI themselves.
	if (changed) {
		s_applyWork();
	}

	ImGui::TextUnformatted("Save as Mod:");
	ImGui::SameLine();
	ImGui::SetNextItemWidth(200 * scale);
	ImGui::InputText("Name##save", s_SaveName, sizeof(s_SaveName));
	ImGui::SameLine();
	ImGui::SetNextItemWidth(200 * scale);
	ImGui::InputText("Author##save", s_SaveAuthor, sizeof(s_SaveAuthor));
	ImGui::TextUnformatted("Bundle (optional) — ship the full look together:");
	s_bundleCombo("Menu Style##bundle", s_SaveBundleChromeId, sizeof(s_SaveBundleChromeId),
			qvguiThemeGetChromeStyleCount(), 31, qvguiThemeGetChromeStyleId, qvguiThemeGetChromeStyleName, scale);
	ImGui::SameLine();
	s_bundleCombo("Font##bundle", s_SaveBundleFontId, sizeof(s_SaveBundleFontId), qvguiFontModGetCount(), 32,
			qvguiFontModGetId, qvguiFontModGetName, scale);
	ImGui::SameLine();
	ImGui::TextDisabled("(applies on restart)");
	if (s_SaveStatus[0]) {
		// Fixed green and red, so the result stays readable whatever colours are being edited.
		ImGui::TextColored(s_SaveSuccess ? ImVec4(0.3f, 1, 0.3f, 1) : ImVec4(1, 0.3f, 0.3f, 1), "%s", s_SaveStatus);
	}

	const f32 bh = 28 * scale;
	if (ImGui::Button("Save", ImVec2(120 * scale, bh))) {
		qvguiThemeEditorSaveFolder();
	}
	ImGui::SameLine();
	if (ImGui::Button("Save as .qvmod", ImVec2(168 * scale, bh))) {
		qvguiThemeEditorSaveQvmod();
	}
	ImGui::SameLine();
	if (ImGui::Button("Reset", ImVec2(120 * scale, bh))) {
		qvguiThemeEditorReset();
	}
	ImGui::SameLine();
	bool closing = false;
	if (ImGui::Button("Close", ImVec2(120 * scale, bh))) {
		s_close("Close button");
		closing = true;
	}
	// Each later way of closing is tried only if no earlier one fired, so a frame closes the
	// editor once and logs one reason.
	if (!closing && qvguiConsumeTitleClose()) {
		s_close("title X button");
		closing = true;
	}
	// Combo lists and the colour picker can reach beyond the modal's rectangle. The hover tests
	// keep a click in them from counting as outside, and the active item test does the same for a
	// press that an item has taken.
	if (!closing && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !ImGui::IsAnyItemActive() &&
			!ImGui::IsAnyItemHovered() && !ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) &&
			!qvguiItemProbeBlockedItemHovered()) {
		const ImVec2 m = ImGui::GetIO().MousePos;
		const bool inside = m.x >= winPos.x && m.y >= winPos.y && m.x < winPos.x + winSize.x &&
				m.y < winPos.y + winSize.y;
		if (!inside) {
			s_close("click outside modal rect");
		}
	}
	ImGui::EndPopup();
	// s_Visible is already false if one of the closes above ran in this frame, which prevents a
	// second exit message.
	if (!open && s_Visible) {
		sysLogPrintf(LOG_NOTE, "Theme editor: exit — title-bar X button (!open after EndPopup)");
		qvguiThemeEditorHide();
	}
}
