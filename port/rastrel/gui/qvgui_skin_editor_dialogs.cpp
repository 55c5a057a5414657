/*
 * The skin editor's four dialogs and the files they read and write.
 *
 * A saved skin has to outlive the session: it is written as a complete mod
 * folder, "<mods>/<slug>/mod.json" with "skins/<slug>/skin.ini" and
 * "texture.tga", which the mod manager's folder scan registers again at the
 * next start, and it is registered in the running catalog at once so the
 * game can use it without a restart. Every file is written atomically.
 *
 * Outside input is handled before any work: an imported image is sized
 * before it is decoded (a small file must not make the decoder allocate a
 * huge image), and an export name that could leave "exports/" is refused.
 * Pixel work never needs GL; the convert preview's texture is made through
 * the renderer's GL loader when a context exists.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] helpers
 *   [SECTION] save
 *   [SECTION] import
 *   [SECTION] convert
 *   [SECTION] export
 *   [SECTION] dialogs
 *   [SECTION] editor interface
 */
#include "qvgui_skin_editor_dialogs.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <stb_image.h>

#include "assetcatalog.h"
#include "fs.h"
#include "gfx_gl_loader.h"
#include "gfx_opengl.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_chrometool.h"
#include "qvgui_filebrowser.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_skin_canvas.h"
#include "qvgui_skin_quantize.h"
#include "qvgui_skin_uv.h"
#include "qvgui_uitex.h"
#include "qvgui_widgets.h"
#include "system.h"

extern "C" unsigned char *stbi_write_png_to_mem(const unsigned char *pixels, int stride_bytes, int x, int y, int n,
	int *out_len);

// The editor's facts; the GUI library also links into test programs without the editor.
#pragma weak skinEditorGetPreviewBodyId
#pragma weak skinEditorGetSelectedCharName
// Test programs without the mod manager still save and register; there is no mod to enable.
#pragma weak modmgrSaveConfig

// [SECTION] state

namespace {

constexpr s32 k_SoundSuccess = 14;
constexpr s32 k_SoundFailure = 4;

bool s_SaveDialogOpen;
char s_SaveName[64];
char s_SaveStatus[128];
bool s_SaveOk;

bool s_ImportDialogOpen;
char s_ImportPath[512];
char s_ImportStatus[128];

bool s_DownrezDialogOpen;
int s_DownrezMaxColors = 16;
int s_DownrezDitherMode = 1;
u8 *s_DownrezPreview;
int s_DownrezPreviewW, s_DownrezPreviewH;
u32 s_DownrezPreviewTex;

bool s_ExportDialogOpen;
char s_ExportFilename[256];
char s_ExportStatus[128];
bool s_ExportOk;
int s_ExportMode;

const char *const k_SaveTitle = "Save Skin as Mod";
const char *const k_ImportTitle = "Import Image";
const char *const k_DownrezTitle = "Convert to QV Style";
const char *const k_ExportTitle = "Export Template";

// [SECTION] helpers

const char *bodyId(void)
{
	const char *id = skinEditorGetPreviewBodyId ? skinEditorGetPreviewBodyId() : nullptr;
	return id ? id : "";
}

const char *selectedName(void)
{
	return skinEditorGetSelectedCharName ? skinEditorGetSelectedCharName() : nullptr;
}

/* A typed text for a log line: control characters never reach the log. */
std::string logText(const char *s)
{
	std::string out;
	for (const char *p = s ? s : ""; *p; p++) {
		out += (unsigned char)*p < 0x20 || *p == 0x7f ? '?' : *p;
	}
	return out;
}

std::string baseDir(void)
{
	const char *base = fsGetBaseDir();
	return base && base[0] ? std::string(base) : std::string(".");
}

/* Creates a folder (an existing one is reused); errno on failure. */
bool makeDir(const std::string &path, int *err)
{
	errno = 0;
	if (platMkdir(path.c_str()) == 0) {
		return true;
	}
	*err = errno;
	return false;
}

bool writeText(const std::string &path, const std::string &text)
{
	return platWriteFileAtomic(path.c_str(), text.data(), text.size()) == 0;
}

void freePreview(void)
{
	free(s_DownrezPreview);
	s_DownrezPreview = nullptr;
	s_DownrezPreviewW = s_DownrezPreviewH = 0;
	if (s_DownrezPreviewTex) {
		GLuint tex = s_DownrezPreviewTex;
		gfxGlWithContext([&] {
			if (glDeleteTextures) {
				glDeleteTextures(1, &tex);
			}
		});
		s_DownrezPreviewTex = 0;
	}
}

/* A dialog's outcome as the player reads it, in the log too. */
void logStatus(const char *text, bool ok)
{
	sysLogPrintf(ok ? LOG_NOTE : LOG_WARNING, "skin_editor: %s", logText(text).c_str());
}

void statusColoured(const char *text, bool ok)
{
	ImGui::TextColored(ok ? qvguiVec4TintSuccess(255) : qvguiVec4TintDanger(255), "%s", text);
}

/* Opens a dialog's popup while its flag is set and it is not open yet (the
 * file browser, a popup of its own, takes the place of the import dialog
 * while it runs). One modal at a time: a dialog asked for while another
 * popup is up waits for it, and is not begun meanwhile, since beginning a
 * popup that is not open would clear its flag. */
bool keepOpen(bool flag, const char *title)
{
	if (!flag) {
		return false;
	}
	if (ImGui::IsPopupOpen(title)) {
		return true;
	}
	if (ImGui::IsPopupOpen((ImGuiID)0, ImGuiPopupFlags_AnyPopupId)) {
		return false;
	}
	ImGui::OpenPopup(title);
	return true;
}

void beginCentred(float width)
{
	const ImGuiViewport *vp = ImGui::GetMainViewport();
	ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
		ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(width, 0.0f), ImGuiCond_Always);
}

} // namespace

// [SECTION] save

void skinEditorSlug(const char *name, char *out, size_t outSize)
{
	chromeToolSanitizeSlug(name, out, outSize);
}

bool writeTga(const char *path, const u8 *rgba, int w, int h)
{
	// The menu style tool's writer: the same encoder, limits and atomic write.
	return path && path[0] && chromeToolWriteTga(path, rgba, w, h);
}

bool saveSkinAsMod(const char *displayName, const char *targetBodyId)
{
	if (!displayName || !displayName[0] || !targetBodyId || !targetBodyId[0]) {
		return false;
	}
	// The catalog id "mod:<slug>" has to fit the catalog's 63 characters: the slug keeps at most 59.
	char slug[ASSET_ID_MAX - 4];
	skinEditorSlug(displayName, slug, sizeof(slug));
	if (!slug[0]) {
		return false;
	}
	const int w = skinCanvasGetWidth(), h = skinCanvasGetHeight();
	if (w <= 0 || h <= 0) {
		return false;
	}

	int err = 0;
	const std::string mods = hubModsDir();
	if (!makeDir(mods, &err)) {
		sysLogPrintf(LOG_WARNING, "skin_editor: cannot create 'mods/' (errno %d)", err);
		return false;
	}
	const std::string modFolder = mods + "/" + slug;
	const std::string skinsFolder = modFolder + "/skins";
	const std::string folder = skinsFolder + "/" + slug;
	for (const std::string *dir : { &modFolder, &skinsFolder, &folder }) {
		if (!makeDir(*dir, &err)) {
			sysLogPrintf(LOG_WARNING, "skin_editor: cannot create '%s' (errno %d)", dir->c_str(), err);
			return false;
		}
	}

	skinCanvasUpdate();
	const u8 *composite = skinCanvasGetCompositePixels();
	const std::string texture = folder + "/texture.tga";
	if (!composite || !writeTga(texture.c_str(), composite, w, h)) {
		sysLogPrintf(LOG_WARNING, "skin_editor: failed to write '%s'", texture.c_str());
		return false;
	}

	// The name goes in as typed; a control character (only possible from outside the text field) would end the
	// line early and let the name write keys of its own.
	std::string name = displayName;
	for (char &c : name) {
		if ((unsigned char)c < 0x20 || c == 0x7f) {
			c = ' ';
		}
	}
	const std::string ini = std::string("[skin]\ntype = skin\nname = ") + name + "\ntarget = " + targetBodyId
		+ "\ntexture_file = texture.tga\ncatalog_id = mod:" + slug + "\n";
	const std::string iniPath = folder + "/skin.ini";
	if (!writeText(iniPath, ini)) {
		sysLogPrintf(LOG_WARNING, "skin_editor: cannot write '%s'", iniPath.c_str());
		return false;
	}

	char escaped[384];
	chromeToolJsonEscape(displayName, escaped, sizeof(escaped));
	const std::string modJson = std::string("{\n  \"id\": \"user.") + slug + ".skin\",\n  \"name\": \"" + escaped
		+ "\",\n  \"version\": \"1.0.0\",\n  \"description\": \"Skin painted in-game with the Skin Editor.\",\n"
		  "  \"author\": \"Player\",\n  \"tags\": [\"skin\", \"user\"],\n  \"enabled\": true\n}\n";
	const std::string jsonPath = modFolder + "/mod.json";
	if (!writeText(jsonPath, modJson)) {
		sysLogPrintf(LOG_WARNING, "skin_editor: cannot write '%s'", jsonPath.c_str());
		return false;
	}

	char id[ASSET_ID_MAX];
	snprintf(id, sizeof(id), "mod:%s", slug);
	asset_entry *e = assetCatalogRegisterSkin(id, targetBodyId);
	if (e) {
		snprintf(e->dirpath, sizeof(e->dirpath), "%s", folder.c_str());
		snprintf(e->ext.skin.texture_file, sizeof(e->ext.skin.texture_file), "%s", texture.c_str());
		catalogSetPrimaryFile(e, texture.c_str());
		e->enabled = 1;
		e->bundled = 0;
		sysLogPrintf(LOG_NOTE, "skin_editor: registered '%s' targeting '%s'", id, logText(targetBodyId).c_str());
	}

	// The mod manager finds the new folder and keeps it enabled, so the folder scan registers it at every start.
	char modId[96];
	snprintf(modId, sizeof(modId), "user.%s.skin", slug);
	if (hubRescanAndEnableMod(modId) >= 0 && modmgrSaveConfig) {
		modmgrSaveConfig();
	}
	sysLogPrintf(LOG_NOTE, "skin_editor: saved mod to '%s'", modFolder.c_str());
	return true;
}

// [SECTION] import

void importImageBytesToLayer(const u8 *data, size_t len, const char *label)
{
	const char *shown = label ? label : "";
	if (!data || !len || len > INT_MAX) {
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: %s",
			!data || !len ? "empty file" : "image too large");
		return;
	}
	if (len > SKIN_IMPORT_MAX_FILE_BYTES) {
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: image too large");
		return;
	}
	int iw = 0, ih = 0, comp = 0;
	// The size first: a small file must not make the decoder allocate a huge image.
	if (!stbi_info_from_memory(data, (int)len, &iw, &ih, &comp)) {
		const char *why = stbi_failure_reason();
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: %s", why ? why : "unknown image type");
		return;
	}
	// A top-down BMP reports a negative height here.
	iw = iw == INT_MIN ? INT_MAX : abs(iw);
	ih = ih == INT_MIN ? INT_MAX : abs(ih);
	if (iw > SKIN_IMPORT_MAX_DIM || ih > SKIN_IMPORT_MAX_DIM) {
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: image too large");
		return;
	}
	u8 *px = stbi_load_from_memory(data, (int)len, &iw, &ih, &comp, 4);
	if (!px || iw <= 0 || ih <= 0) {
		const char *why = stbi_failure_reason();
		stbi_image_free(px);
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: %s", why ? why : "decode failed");
		return;
	}
	const int cw = skinCanvasGetWidth(), ch = skinCanvasGetHeight();
	if (cw <= 0 || ch <= 0 || skinCanvasAddLayer() < 0) {
		stbi_image_free(px);
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "%s",
			cw <= 0 || ch <= 0 ? "Failed: no canvas" : "Max layers reached");
		return;
	}
	// Nearest sampling; the new layer is the active one.
	for (int y = 0; y < ch; y++) {
		const int sy = std::min((int)((s64)y * ih / ch), ih - 1);
		for (int x = 0; x < cw; x++) {
			const int sx = std::min((int)((s64)x * iw / cw), iw - 1);
			const u8 *p = px + ((size_t)sy * iw + sx) * 4;
			skinCanvasSetPixel(x, y, p[0], p[1], p[2], p[3]);
		}
	}
	stbi_image_free(px);
	skinCanvasMarkDirty();
	snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Imported %dx%d -> %dx%d", iw, ih, cw, ch);
	sysLogPrintf(LOG_NOTE, "skin_editor: imported '%s' (%dx%d -> %dx%d)", logText(shown).c_str(), iw, ih, cw, ch);
}

void importImageToLayer(const char *path)
{
	if (!path || !path[0]) {
		return;
	}
	// The path as chosen: a picked file is not looked up through the game's path layer.
	const s64 size = platFileSize(path);
	if (size > (s64)SKIN_IMPORT_MAX_FILE_BYTES) {
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: image too large");
		return;
	}
	const int fd = size > 0 && !platIsDir(path) ? platOpenRead(path) : -1;
	if (fd < 0) {
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: %s", size == 0 ? "empty file" : "can't fopen");
		return;
	}
	std::vector<u8> data((size_t)size);
	size_t got = 0;
	while (got < data.size()) {
		const s64 n = platRead(fd, data.data() + got, data.size() - got);
		if (n <= 0) {
			break;
		}
		got += (size_t)n;
	}
	platClose(fd);
	if (got != data.size()) {
		snprintf(s_ImportStatus, sizeof(s_ImportStatus), "Failed: %s", "file read error");
		return;
	}
	importImageBytesToLayer(data.data(), data.size(), path);
}

// [SECTION] convert

void downrezGeneratePreview(void)
{
	const int w = skinCanvasGetWidth(), h = skinCanvasGetHeight();
	if (w <= 0 || h <= 0) {
		return;
	}
	skinCanvasUpdate();
	const u8 *composite = skinCanvasGetCompositePixels();
	if (!composite) {
		return;
	}
	if (!s_DownrezPreview || s_DownrezPreviewW != w || s_DownrezPreviewH != h) {
		u8 *buf = (u8 *)realloc(s_DownrezPreview, (size_t)w * h * 4);
		if (!buf) {
			return;
		}
		s_DownrezPreview = buf;
		s_DownrezPreviewW = w;
		s_DownrezPreviewH = h;
	}
	skinQuantize(composite, s_DownrezPreview, w, h, s_DownrezMaxColors, s_DownrezDitherMode);
	GLuint tex = s_DownrezPreviewTex;
	gfxGlWithContext([&] {
		if (!glGenTextures || !glBindTexture || !glTexParameteri || !glTexImage2D) {
			return; // no GL (a headless run): the preview pixels are all "Apply" needs
		}
		if (!tex) {
			glGenTextures(1, &tex);
			if (!tex) {
				return;
			}
		}
		glBindTexture(GL_TEXTURE_2D, tex);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		if (glPixelStorei) {
			glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
		}
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, s_DownrezPreview);
		glBindTexture(GL_TEXTURE_2D, 0);
	});
	s_DownrezPreviewTex = tex;
}

void skinEditorApplyDownrez(void)
{
	skinCanvasUndoPush();
	u8 *layer = skinCanvasGetActivePixels();
	if (s_DownrezPreview && layer && s_DownrezPreviewW == skinCanvasGetWidth()
			&& s_DownrezPreviewH == skinCanvasGetHeight()) {
		const size_t bytes = (size_t)s_DownrezPreviewW * s_DownrezPreviewH * 4;
		memcpy(layer, s_DownrezPreview, bytes);
		// The count of colours that remain makes the conversion checkable from outside.
		std::vector<u32> colours(bytes / 4);
		for (size_t i = 0; i < colours.size(); i++) {
			const u8 *p = layer + i * 4;
			colours[i] = (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
		}
		std::sort(colours.begin(), colours.end());
		const size_t distinct = (size_t)(std::unique(colours.begin(), colours.end()) - colours.begin());
		sysLogPrintf(LOG_NOTE, "skin_editor: QV style applied to layer %d (%d colors, dither %d) -> %zu distinct colors",
			skinCanvasGetActiveLayer(), s_DownrezMaxColors, s_DownrezDitherMode, distinct);
	}
	skinCanvasMarkDirty();
	s_DownrezDialogOpen = false;
	qvguiPlaySound(k_SoundSuccess);
}

// [SECTION] export

bool skinEditorExportPath(const char *filename, char *out, size_t outSize)
{
	if (!out || !outSize) {
		return false;
	}
	out[0] = '\0';
	// The name is the player's, for a file inside "exports/": one that names a folder or leaves it is refused.
	if (!filename || !filename[0] || strchr(filename, '/') || strchr(filename, '\\')
			|| !fsOutsideNameCheck(filename, 0, nullptr)) {
		return false;
	}
	char path[512];
	const int n = snprintf(path, sizeof(path), "exports/%s", filename);
	if (n < 0 || (size_t)n >= sizeof(path)) {
		return false; // cut short, it would name another file
	}
	size_t len = strlen(path);
	if ((len < 4 || strcmp(path + len - 4, ".png") != 0) && len + 4 <= sizeof(path) - 1) {
		memcpy(path + len, ".png", 5);
		len += 4;
	}
	if (len + 1 > outSize) {
		return false;
	}
	memcpy(out, path, len + 1);
	return true;
}

namespace {

void tint(u8 *img, int w, int h, int x, int y)
{
	if (x < 0 || y < 0 || x >= w || y >= h) {
		return;
	}
	u8 *p = img + ((size_t)y * w + x) * 4;
	p[0] = (u8)(int)(p[0] * 0.6);
	p[1] = (u8)(int)(p[1] * 0.6 + 102);
	p[2] = (u8)(int)(p[2] * 0.6 + 102);
	p[3] = 255;
}

void burnLine(u8 *img, int w, int h, int x0, int y0, int x1, int y1)
{
	const int dx = abs(x1 - x0), dy = -abs(y1 - y0);
	const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
	int error = dx + dy;
	for (;;) {
		tint(img, w, h, x0, y0);
		if (x0 == x1 && y0 == y1) {
			break;
		}
		const int e2 = 2 * error;
		if (e2 >= dy) {
			error += dy;
			x0 += sx;
		}
		if (e2 <= dx) {
			error += dx;
			y0 += sy;
		}
	}
}

} // namespace

bool exportSkinTemplate(const char *filename, int mode)
{
	if (!filename || !filename[0]) {
		return false;
	}
	skinCanvasUpdate();
	const u8 *composite = skinCanvasGetCompositePixels();
	const int w = skinCanvasGetWidth(), h = skinCanvasGetHeight();
	if (!composite || w <= 0 || h <= 0) {
		return false;
	}
	char rel[512];
	if (!skinEditorExportPath(filename, rel, sizeof(rel))) {
		sysLogPrintf(LOG_WARNING, "skin_editor: refused export name '%s'", logText(filename).c_str());
		return false;
	}
	std::vector<u8> img(composite, composite + (size_t)w * h * 4);
	const char *body = bodyId();
	if (mode == 0 && body[0]) {
		skinUvExtract(body, w, h);
		for (s32 i = 0; i < skinUvGetNumLines(); i++) {
			f32 u0, v0, u1, v1;
			skinUvGetLine(i, &u0, &v0, &u1, &v1);
			burnLine(img.data(), w, h, (int)(w * u0), (int)(h * v0), (int)(w * u1), (int)(h * v1));
		}
	}
	// Under the base directory itself: a mod's file of the same name must not receive the export.
	int err = 0;
	const std::string base = baseDir();
	if (!makeDir(base + "/exports", &err)) {
		sysLogPrintf(LOG_WARNING, "skin_editor: cannot create 'exports/' (errno %d)", err);
		return false;
	}
	const std::string full = base + "/" + rel;
	int pngLen = 0;
	u8 *png = stbi_write_png_to_mem(img.data(), w * 4, w, h, 4, &pngLen);
	const bool ok = png && pngLen > 0 && platWriteFileAtomic(full.c_str(), png, (size_t)pngLen) == 0;
	free(png);
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "skin_editor: failed to write '%s'", full.c_str());
		return false;
	}
	sysLogPrintf(LOG_NOTE, "skin_editor: exported template to '%s' (%dx%d)", full.c_str(), w, h);
	return true;
}

// [SECTION] dialogs

namespace {

void renderSaveDialog(float scale)
{
	if (!keepOpen(s_SaveDialogOpen, k_SaveTitle)) {
		return;
	}
	beginCentred(350.0f * scale);
	if (!ImGui::BeginPopupModal(k_SaveTitle, &s_SaveDialogOpen, ImGuiWindowFlags_NoResize)) {
		return;
	}
	ImGui::TextUnformatted("Skin Name:");
	ImGui::SetNextItemWidth(-FLT_MIN);
	ImGui::InputText("##skin_save_name", s_SaveName, sizeof(s_SaveName));
	const char *body = bodyId();
	if (body[0]) {
		ImGui::TextDisabled("Target: %s", body);
	}
	if (QvButton("Save", 120.0f * scale, 0)) {
		if (saveSkinAsMod(s_SaveName, body)) {
			snprintf(s_SaveStatus, sizeof(s_SaveStatus), "Saved as mod:%s", s_SaveName);
			s_SaveOk = true;
			logStatus(s_SaveStatus, true);
			s_SaveDialogOpen = false;
			qvguiPlaySound(k_SoundSuccess);
		} else {
			snprintf(s_SaveStatus, sizeof(s_SaveStatus), "%s", "Save failed!");
			s_SaveOk = false;
			logStatus(s_SaveStatus, false);
			qvguiPlaySound(k_SoundFailure);
		}
	}
	ImGui::SameLine();
	if (QvButton("Cancel", 120.0f * scale, 0)) {
		s_SaveDialogOpen = false;
	}
	if (s_SaveStatus[0]) {
		statusColoured(s_SaveStatus, s_SaveOk);
	}
	if (!s_SaveDialogOpen) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

void renderImportDialog(float scale)
{
	if (qvguiFileBrowserIsOpen()) {
		if (qvguiFileBrowserRender()) {
			const char *chosen = qvguiFileBrowserGetPath();
			snprintf(s_ImportPath, sizeof(s_ImportPath), "%s", chosen ? chosen : "");
			qvguiFileBrowserClose();
		}
		return;
	}
	if (!keepOpen(s_ImportDialogOpen, k_ImportTitle)) {
		return;
	}
	beginCentred(450.0f * scale);
	if (!ImGui::BeginPopupModal(k_ImportTitle, &s_ImportDialogOpen, ImGuiWindowFlags_NoResize)) {
		return;
	}
	const ImGuiStyle &style = ImGui::GetStyle();
	ImGui::TextUnformatted("Image path (PNG, TGA, BMP, JPG):");
	ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - 80.0f * scale - style.ItemSpacing.x);
	ImGui::InputText("##skin_import_path", s_ImportPath, sizeof(s_ImportPath));
	ImGui::SameLine();
	bool browse = false;
	if (QvButton("Browse##skin", 80.0f * scale, 0)) {
		browse = true;
	}
	if (QvButton("Import", 120.0f * scale, 0)) {
		importImageToLayer(s_ImportPath);
		const bool ok = s_ImportStatus[0] && strncmp(s_ImportStatus, "Failed: ", 8) != 0
			&& strcmp(s_ImportStatus, "Max layers reached") != 0;
		if (ok) {
			s_ImportDialogOpen = false;
			qvguiPlaySound(k_SoundSuccess);
		} else {
			if (s_ImportStatus[0]) {
				logStatus(s_ImportStatus, false);
			}
			qvguiPlaySound(k_SoundFailure);
		}
	}
	ImGui::SameLine();
	if (QvButton("Cancel", 120.0f * scale, 0)) {
		s_ImportDialogOpen = false;
	}
	if (s_ImportStatus[0]) {
		const bool bad = strncmp(s_ImportStatus, "Failed", 6) == 0 || strncmp(s_ImportStatus, "Max", 3) == 0;
		statusColoured(s_ImportStatus, !bad);
	}
	if (!s_ImportDialogOpen) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
	if (browse && s_ImportDialogOpen) {
		qvguiFileBrowserOpen("Import Image", "mods", ".png;.jpg;.bmp;.tga");
	}
}

void renderDownrezDialog(float scale)
{
	if (!keepOpen(s_DownrezDialogOpen, k_DownrezTitle)) {
		return;
	}
	beginCentred(500.0f * scale);
	if (!ImGui::BeginPopupModal(k_DownrezTitle, &s_DownrezDialogOpen, ImGuiWindowFlags_NoResize)) {
		return;
	}
	bool changed = false;
	ImGui::TextUnformatted("Palette size:");
	const struct {
		const char *label;
		int value;
	} sizes[] = { { "16 colors (CI4)", 16 }, { "32 colors", 32 }, { "256 colors (CI8)", 256 } };
	for (size_t i = 0; i < 3; i++) {
		if (i) {
			ImGui::SameLine();
		}
		if (ImGui::RadioButton(sizes[i].label, s_DownrezMaxColors == sizes[i].value)) {
			s_DownrezMaxColors = sizes[i].value;
			changed = true;
		}
	}
	ImGui::TextUnformatted("Dithering:");
	const char *const dithers[] = { "None", "Bayer 4x4", "Floyd-Steinberg" };
	for (int i = 0; i < 3; i++) {
		if (i) {
			ImGui::SameLine();
		}
		if (ImGui::RadioButton(dithers[i], s_DownrezDitherMode == i)) {
			s_DownrezDitherMode = i;
			changed = true;
		}
	}
	if (changed || !s_DownrezPreview) {
		downrezGeneratePreview();
	}
	ImGui::Separator();
	const float imgW = (float)skinCanvasGetWidth() * 3.0f * scale;
	const float imgH = (float)skinCanvasGetHeight() * 3.0f * scale;
	ImGui::TextUnformatted("Before:");
	ImGui::SameLine(30.0f * scale + imgW);
	ImGui::TextUnformatted("After:");
	const u32 canvasTex = skinCanvasGetGlTexture();
	if (canvasTex) {
		ImGui::Image((ImTextureID)(uintptr_t)canvasTex, ImVec2(imgW, imgH));
	}
	if (s_DownrezPreviewTex) {
		if (canvasTex) {
			ImGui::SameLine();
		}
		ImGui::Image((ImTextureID)(uintptr_t)s_DownrezPreviewTex, ImVec2(imgW, imgH));
	}
	if (QvButton("Apply", 120.0f * scale, 0)) {
		skinEditorApplyDownrez();
	}
	ImGui::SameLine();
	if (QvButton("Cancel", 120.0f * scale, 0)) {
		s_DownrezDialogOpen = false;
	}
	if (!s_DownrezDialogOpen) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

void renderExportDialog(float scale)
{
	if (!keepOpen(s_ExportDialogOpen, k_ExportTitle)) {
		return;
	}
	beginCentred(380.0f * scale);
	if (!ImGui::BeginPopupModal(k_ExportTitle, &s_ExportDialogOpen, ImGuiWindowFlags_NoResize)) {
		return;
	}
	const char *row = selectedName();
	if (row) {
		ImGui::TextColored(qvguiVec4TintInfo(255), "Character: %s", row);
	}
	ImGui::TextUnformatted("Export Mode:");
	if (ImGui::RadioButton("Template (with UV guide)", s_ExportMode == 0)) {
		s_ExportMode = 0;
	}
	ImGui::SameLine();
	ImGui::TextDisabled("  Base + wireframe overlay");
	if (ImGui::RadioButton("Clean (base texture only)", s_ExportMode == 1)) {
		s_ExportMode = 1;
	}
	ImGui::SameLine();
	ImGui::TextDisabled("  Texture only");
	ImGui::Separator();
	ImGui::TextUnformatted("Filename:");
	ImGui::SetNextItemWidth(-FLT_MIN);
	ImGui::InputText("##skin_export_name", s_ExportFilename, sizeof(s_ExportFilename));
	ImGui::TextDisabled("Saved to exports/ folder");
	if (QvButton("Export", 140.0f * scale, 0)) {
		if (exportSkinTemplate(s_ExportFilename, s_ExportMode)) {
			snprintf(s_ExportStatus, sizeof(s_ExportStatus), "Exported to exports/%.100s", s_ExportFilename);
			s_ExportOk = true;
			logStatus(s_ExportStatus, true);
			s_ExportDialogOpen = false;
			qvguiPlaySound(k_SoundSuccess);
		} else {
			snprintf(s_ExportStatus, sizeof(s_ExportStatus), "%s", "Export failed!");
			s_ExportOk = false;
			logStatus(s_ExportStatus, false);
			qvguiPlaySound(k_SoundFailure);
		}
	}
	ImGui::SameLine();
	if (QvButton("Cancel", 140.0f * scale, 0)) {
		s_ExportDialogOpen = false;
	}
	if (s_ExportStatus[0]) {
		statusColoured(s_ExportStatus, s_ExportOk);
	}
	if (!s_ExportDialogOpen) {
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

} // namespace

void skinEditorRenderDialogs(float scale)
{
	if (s_SaveDialogOpen) {
		renderSaveDialog(scale);
	}
	if (s_ImportDialogOpen) {
		renderImportDialog(scale);
	}
	if (s_DownrezDialogOpen) {
		renderDownrezDialog(scale);
	}
	// The preview lives only while its dialog is open (Apply, Cancel and the close button all end it).
	if (!s_DownrezDialogOpen && (s_DownrezPreview || s_DownrezPreviewTex)) {
		freePreview();
	}
	if (s_ExportDialogOpen) {
		renderExportDialog(scale);
	}
}

// [SECTION] editor interface

void skinEditorOpenSaveDialog(const char *selectedRowName)
{
	s_SaveDialogOpen = true;
	s_SaveStatus[0] = '\0';
	if (!s_SaveName[0] && selectedRowName && selectedRowName[0]) {
		snprintf(s_SaveName, sizeof(s_SaveName), "Custom %s", selectedRowName);
	}
}

void skinEditorOpenImportDialog(void)
{
	s_ImportDialogOpen = true;
	s_ImportStatus[0] = '\0';
}

void skinEditorOpenDownrezDialog(void)
{
	s_DownrezDialogOpen = true;
	s_DownrezMaxColors = 16;
	s_DownrezDitherMode = 1;
	freePreview();
}

void skinEditorOpenExportDialog(const char *selectedRowName)
{
	s_ExportDialogOpen = true;
	s_ExportStatus[0] = '\0';
	if (!s_ExportFilename[0] && selectedRowName && selectedRowName[0]) {
		snprintf(s_ExportFilename, sizeof(s_ExportFilename), "%s_template.png", selectedRowName);
		for (char *c = s_ExportFilename; *c; c++) {
			if (*c == ' ') {
				*c = '_';
			}
		}
	}
}

void skinEditorDismissDialogs(void)
{
	s_SaveDialogOpen = false;
	s_ImportDialogOpen = false;
	s_DownrezDialogOpen = false;
	s_ExportDialogOpen = false;
	freePreview();
}

void skinEditorDialogsClearStatus(void)
{
	s_SaveStatus[0] = '\0';
	s_ExportStatus[0] = '\0';
}

void skinEditorDialogsNewSkinReset(void)
{
	s_SaveName[0] = '\0';
	s_ExportFilename[0] = '\0';
	skinEditorDialogsClearStatus();
}

const char *skinEditorGetSaveStatus(bool *ok)
{
	if (ok) {
		*ok = s_SaveOk;
	}
	return s_SaveStatus;
}

const char *skinEditorGetExportStatus(bool *ok)
{
	if (ok) {
		*ok = s_ExportOk;
	}
	return s_ExportStatus;
}

const char *skinEditorGetImportStatus(void)
{
	return s_ImportStatus;
}

bool skinEditorSaveDialogIsOpen(void)
{
	return s_SaveDialogOpen;
}

bool skinEditorImportDialogIsOpen(void)
{
	return s_ImportDialogOpen;
}

bool skinEditorDownrezDialogIsOpen(void)
{
	return s_DownrezDialogOpen;
}

bool skinEditorExportDialogIsOpen(void)
{
	return s_ExportDialogOpen;
}

void skinEditorSetDownrezOptions(int maxColors, int ditherMode)
{
	s_DownrezMaxColors = maxColors;
	s_DownrezDitherMode = ditherMode;
}

const u8 *skinEditorGetDownrezPreview(int *w, int *h)
{
	if (w) {
		*w = s_DownrezPreviewW;
	}
	if (h) {
		*h = s_DownrezPreviewH;
	}
	return s_DownrezPreview;
}
