/*
 * The modding hub's "Font Mod" page: a TrueType or OpenType file becomes a
 * font mod in "mods/Fonts/<slug>/" (a copy of the font, "font.json" and
 * "mod.json"), which the GUI's font list offers after the next start (the
 * atlas is built once per run).
 *
 * The font is read once, checked and written from the same bytes: it must
 * be a face the GUI can load and peers can be sent (at most the font
 * loader's 16 MiB, a table directory inside the file, a face FreeType
 * opens), so a renamed or truncated file never becomes a mod. Every file is
 * written to a temporary name and renamed over the old one.
 *
 * Paths never depend on the working directory: "mods/" is the mod manager's
 * mods folder, a typed path starting with "mods/" lies there, any other
 * relative path under the base folder, and an absolute path is used as
 * typed.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "fs.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_filebrowser.h"
#include "qvgui_fontmgr.h"
#include "qvgui_fonttool.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "system.h"

// Programs and tests that link the GUI without the mod libraries get a page that saves without a rescan.
#pragma weak modmgrRescanDirectory

#define EM_DASH "\xE2\x80\x94"

char s_FontImgPath[512];
char s_FontModName[96];
char s_FontStatus[256];
bool s_FontStatusOk;

namespace {

bool s_FontBrowsing; // the file browser is open for this page

void setStatus(bool ok, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void setStatus(bool ok, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_FontStatus, sizeof(s_FontStatus), fmt, ap);
	va_end(ap);
	s_FontStatusOk = ok;
}

/* A typed path or name for a log line: control characters never reach the log. */
std::string logText(const char *s)
{
	std::string out;
	for (const char *p = s ? s : ""; *p; p++) {
		out += (unsigned char)*p < 0x20 || *p == 0x7f ? '?' : *p;
	}
	return out;
}

void textDisabled(const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(s);
	ImGui::PopStyleColor();
}

/* The file a typed source path names. */
std::string resolveSource(const char *path)
{
	if (fsPathIsAbsolute(path)) {
		return path;
	}
	if (strncmp(path, "mods/", 5) == 0) {
		return hubModsDir() + "/" + (path + 5);
	}
	const char *base = fsGetBaseDir();
	return base && base[0] ? std::string(base) + "/" + path : std::string(path);
}

/* The whole source file, when it is a regular file (a link to one counts) of at most FONTMOD_FILE_MAX bytes. */
bool readSource(const std::string &path, std::vector<u8> *out)
{
	char real[FS_PATH_MAX + 1];
	if (!platRealPath(path.c_str(), real, sizeof(real)) || platPathType(real) != PLAT_PATH_FILE) {
		return false;
	}
	const s64 size = platFileSize(real);
	if (size < 0 || (u64)size > FONTMOD_FILE_MAX) {
		return false;
	}
	const int fd = platOpenRead(real);
	if (fd < 0) {
		return false;
	}
	// One byte more than the cap is asked for, so a file that grew since its size was read is still refused.
	out->resize((size_t)FONTMOD_FILE_MAX + 1);
	size_t have = 0;
	bool ok = true;
	for (;;) {
		const s64 n = platRead(fd, out->data() + have, out->size() - have);
		if (n < 0) {
			ok = false;
			break;
		}
		if (n == 0) {
			break;
		}
		have += (size_t)n;
		if (have > FONTMOD_FILE_MAX) {
			ok = false;
			break;
		}
	}
	platClose(fd);
	out->resize(ok ? have : 0);
	return ok;
}

/* A folder that is itself a folder once made (an existing one counts; a link or a file in its place does not). */
bool makeDir(const std::string &path)
{
	platMkdir(path.c_str());
	return platPathType(path.c_str()) == PLAT_PATH_DIR;
}

bool writeText(const std::string &path, const std::string &text)
{
	return platWriteFileAtomic(path.c_str(), text.data(), text.size()) == 0;
}

bool endsWithCi(const char *s, const char *suffix)
{
	const size_t n = strlen(s), m = strlen(suffix);
	return n >= m && strcasecmp(s + n - m, suffix) == 0;
}

bool fail(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
bool fail(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_FontStatus, sizeof(s_FontStatus), fmt, ap);
	va_end(ap);
	s_FontStatusOk = false;
	sysLogPrintf(LOG_WARNING, "MODHUB: font mod not saved " EM_DASH " %s", logText(s_FontStatus).c_str());
	return false;
}

} // namespace

void fontToolSlug(const char *src, char *dst, size_t dstSize)
{
	if (!dst || !dstSize) {
		return;
	}
	size_t n = 0;
	for (const char *p = src ? src : ""; *p && n + 1 < dstSize; p++) {
		char c = *p;
		if (c == ' ') {
			c = '-';
		} else if (c >= 'A' && c <= 'Z') {
			c = (char)(c - 'A' + 'a');
		} else if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
			continue;
		}
		dst[n++] = c;
	}
	dst[n] = '\0';
}

void fontToolJsonEscape(const char *src, char *dst, size_t dstSize)
{
	if (!dst || !dstSize) {
		return;
	}
	size_t n = 0;
	for (const unsigned char *p = (const unsigned char *)(src ? src : ""); *p; p++) {
		if (dstSize - n < 8) {
			break;
		}
		const unsigned char c = *p;
		const char *esc = nullptr;
		switch (c) {
		case '"': esc = "\\\""; break;
		case '\\': esc = "\\\\"; break;
		case '\b': esc = "\\b"; break;
		case '\t': esc = "\\t"; break;
		case '\n': esc = "\\n"; break;
		case '\f': esc = "\\f"; break;
		case '\r': esc = "\\r"; break;
		default: break;
		}
		if (esc) {
			n += (size_t)snprintf(dst + n, dstSize - n, "%s", esc);
		} else if (c < 0x20) {
			n += (size_t)snprintf(dst + n, dstSize - n, "\\u%04x", c);
		} else {
			dst[n++] = (char)c;
		}
	}
	dst[n] = '\0';
}

bool fontToolIsFontFace(const u8 *data, size_t size)
{
	// The atlas reads the tables unchecked: the directory must lie inside the file.
	if (!data || size > FONTMOD_FILE_MAX || !qvguiFontMgrSfntValid(data, size)) {
		return false;
	}
	FT_Library lib = nullptr;
	if (FT_Init_FreeType(&lib) != 0) {
		return false;
	}
	FT_Face face = nullptr;
	const bool ok = FT_New_Memory_Face(lib, data, (FT_Long)size, 0, &face) == 0 && face->num_glyphs > 0;
	if (face) {
		FT_Done_Face(face);
	}
	FT_Done_FreeType(lib);
	return ok;
}

bool fontToolSave(void)
{
	if (!s_FontImgPath[0]) {
		return fail("No source file " EM_DASH " pick a .ttf/.otf first");
	}
	if (!s_FontModName[0]) {
		return fail("Give the font mod a name");
	}
	static const char notFont[] = "Source must be a .ttf or .otf file";
	if (strlen(s_FontImgPath) < 5 || !(endsWithCi(s_FontImgPath, ".ttf") || endsWithCi(s_FontImgPath, ".otf"))) {
		return fail("%s", notFont);
	}
	std::vector<u8> font;
	if (!readSource(resolveSource(s_FontImgPath), &font) || !fontToolIsFontFace(font.data(), font.size())) {
		return fail("%s", notFont);
	}
	char slug[FONTTOOL_SLUG_BYTES];
	fontToolSlug(s_FontModName, slug, sizeof(slug));
	if (!slug[0]) {
		return fail("Invalid mod name " EM_DASH " use letters, digits, spaces, or dashes");
	}

	const std::string mods = hubModsDir();
	const std::string shown = std::string("mods/Fonts/") + slug;
	const std::string folder = mods + "/Fonts/" + slug;
	if (!makeDir(mods)) {
		return fail("Could not create mods/");
	}
	if (!makeDir(mods + "/Fonts")) {
		return fail("Could not create mods/Fonts/");
	}
	if (!makeDir(folder)) {
		return fail("Could not create %s", shown.c_str());
	}

	// The extension of the source, lower-cased: "ttf" or "otf" after the check above.
	char ext[8] = "ttf";
	const char *dot = strrchr(s_FontImgPath, '.');
	if (dot) {
		snprintf(ext, sizeof(ext), "%.7s", dot + 1);
		for (char *c = ext; *c; c++) {
			if (*c >= 'A' && *c <= 'Z') {
				*c = (char)(*c - 'A' + 'a');
			}
		}
	}
	const std::string leaf = std::string("/") + slug + "." + ext;
	if (platWriteFileAtomic((folder + leaf).c_str(), font.data(), font.size()) != 0) {
		return fail("Could not copy font file to %s", (shown + leaf).c_str());
	}

	char name[384];
	fontToolJsonEscape(s_FontModName, name, sizeof(name));
	const std::string fontJson = std::string("{\n  \"name\": \"") + name + "\",\n  \"author\": \"Player\"\n}\n";
	if (!writeText(folder + "/font.json", fontJson)) {
		return fail("Could not write %s", (shown + "/font.json").c_str());
	}
	const std::string modJson = std::string("{\n  \"id\": \"user.") + slug + ".font\",\n  \"name\": \"" + name
		+ "\",\n  \"version\": \"1.0.0\",\n  \"description\": \"Font mod created with the Font Mod tool.\",\n"
		  "  \"author\": \"Player\",\n  \"tags\": [\"font\", \"ui\", \"user\"],\n  \"enabled\": true\n}\n";
	if (!writeText(folder + "/mod.json", modJson)) {
		return fail("Could not write %s", (shown + "/mod.json").c_str());
	}

	// The font list offers it at once; the manifest declares it enabled, so nothing switches it on here.
	qvguiFontModRescan();
	if (modmgrRescanDirectory) {
		modmgrRescanDirectory();
	}
	setStatus(true, "Saved to %s (restart to activate)", shown.c_str());
	sysLogPrintf(LOG_NOTE, "MODHUB: font mod saved " EM_DASH " slug=%s src=%s", slug, logText(s_FontImgPath).c_str());
	return true;
}

void fontToolReset(void)
{
	if (s_FontBrowsing && qvguiFileBrowserIsOpen()) {
		qvguiFileBrowserClose();
	}
	s_FontBrowsing = false;
	s_FontImgPath[0] = '\0';
	s_FontModName[0] = '\0';
	s_FontStatus[0] = '\0';
	s_FontStatusOk = false;
}

void renderFontTool(float contentW, float contentH, float scale)
{
	(void)contentW;
	(void)contentH;
	if (s_FontBrowsing) {
		if (qvguiFileBrowserIsOpen()) {
			if (qvguiFileBrowserRender()) {
				snprintf(s_FontImgPath, sizeof(s_FontImgPath), "%.511s", qvguiFileBrowserGetPath());
				qvguiFileBrowserClose();
				s_FontBrowsing = false;
			}
			return;
		}
		s_FontBrowsing = false; // cancelled
	}

	textDisabled("Font Mod " EM_DASH " import a .ttf/.otf file as a font mod");
	ImGui::Spacing();
	ImGui::TextUnformatted("Source font:");
	const float browseW = 90.0f * scale;
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - browseW - ImGui::GetStyle().ItemSpacing.x);
	ImGui::InputText("##font_src", s_FontImgPath, sizeof(s_FontImgPath));
	ImGui::SameLine();
	if (QvButton("Browse", browseW, 0.0f)) {
		qvguiFileBrowserOpen("Import Font", hubModsDir().c_str(), ".ttf;.otf");
		s_FontBrowsing = true;
	}
	ImGui::Spacing();
	ImGui::TextUnformatted("Mod name (display):");
	ImGui::SetNextItemWidth(320.0f * scale);
	ImGui::InputText("##font_name", s_FontModName, sizeof(s_FontModName));
	ImGui::Spacing();
	ImGui::Separator();
	ImGui::Spacing();

	ImGui::BeginDisabled(!s_FontImgPath[0] || !s_FontModName[0]);
	if (QvButton("Save as Font Mod", 180.0f * scale, 0.0f)) {
		fontToolSave();
	}
	ImGui::EndDisabled();
	if (s_FontStatus[0]) {
		ImGui::SameLine();
		ImGui::PushStyleColor(ImGuiCol_Text, s_FontStatusOk ? ImVec4(0.3f, 1.0f, 0.3f, 1.0f) : ImVec4(1.0f, 0.3f, 0.3f, 1.0f));
		ImGui::TextUnformatted(s_FontStatus);
		ImGui::PopStyleColor();
	}

	ImGui::Spacing();
	ImGui::Separator();
	textDisabled("Saves to mods/Fonts/<slug>/ " EM_DASH " appears in Settings > Interface > Font.");
	textDisabled("Font atlas is built once per session, so activation takes effect on next restart.");
}
