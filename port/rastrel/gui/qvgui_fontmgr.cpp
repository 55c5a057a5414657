/*
 * The font manager: sixteen GUI font slots and the text shadow and glow.
 *
 * Slot 0 is the embedded default face the atlas loads at start (no handle
 * here: pushing it pushes the GUI's default font). Later slots are font
 * files handed to the GUI's atlas; they draw once the atlas is next built.
 * Every load failure answers slot 0, so a theme whose font is missing draws
 * with the default face. The shadow defaults to black at alpha 160 one
 * pixel down and right; the glow to none (radius and intensity 0) in light
 * blue with two passes.
 *
 * Index:
 *   [SECTION] slots
 *   [SECTION] font files
 *   [SECTION] shadow, glow and drawing
 */
#include "qvgui_fontmgr.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "assetcatalog.h"
#include "fs.h"
#include "qvgui_imgui.h"
#include "system.h"

// [SECTION] slots

namespace {

struct font_slot {
	char name[64];
	char catalog_id[64];
	char path[256];
	f32 size_px;
	ImFont *imgui_font;
	s32 valid;
};

font_slot s_Fonts[FONTMGR_MAX_FONTS];
s32 s_FontCount;
s32 s_ActiveSlot;
bool s_FontMgrInitDone;
std::vector<bool> s_Pushed; // whether each push pushed a font, so pops stay paired

font_shadow_def s_Shadow = {1.0f, 1.0f, 0x000000A0u};
font_glow_def s_Glow = {0.0f, 0.0f, 0x0080FFFFu, 2};

void s_registerUi(const char *id, const char *category, s32 bundled, s32 refs)
{
	asset_entry *e = assetCatalogGetMutable(id);
	if (!e) {
		e = assetCatalogRegister(id, ASSET_UI);
	}
	if (!e) {
		return;
	}
	snprintf(e->category, sizeof(e->category), "%s", category);
	e->bundled = bundled;
	e->enabled = 1;
	e->load_state = ASSET_STATE_LOADED;
	e->ref_count = refs;
}

} // namespace

void qvguiFontMgrInit(void)
{
	if (s_FontMgrInitDone) {
		return;
	}
	s_FontMgrInitDone = true;
	memset(s_Fonts, 0, sizeof(s_Fonts));
	font_slot &d = s_Fonts[0];
	snprintf(d.name, sizeof(d.name), "%s", "Handel Gothic");
	snprintf(d.catalog_id, sizeof(d.catalog_id), "%s", "base:font_handelgothic");
	d.size_px = 24.0f;
	d.valid = 1;
	s_FontCount = 1;
	s_ActiveSlot = 0;
	s_registerUi("base:font_handelgothic", "base", 1, 0x7FFFFFFF);
	sysLogPrintf(LOG_NOTE, "QVGUI fontmgr: init \xE2\x80\x94 default font registered");
}

void qvguiFontMgrShutdown(void)
{
	memset(s_Fonts, 0, sizeof(s_Fonts));
	s_FontCount = 0;
	s_ActiveSlot = 0;
	s_FontMgrInitDone = false;
	s_Pushed.clear();
	sysLogPrintf(LOG_NOTE, "QVGUI fontmgr: shutdown");
}

// The GUI's start-up and shut-down steps.
extern "C" void qvguiFontManagerInit(void)
{
	qvguiFontMgrInit();
}

extern "C" void qvguiFontManagerShutdown(void)
{
	qvguiFontMgrShutdown();
}

s32 qvguiFontMgrGetCount(void)
{
	return s_FontCount;
}

const char *qvguiFontMgrGetName(s32 slot)
{
	return slot >= 0 && slot < s_FontCount ? s_Fonts[slot].name : nullptr;
}

const char *qvguiFontMgrGetCatalogId(s32 slot)
{
	return slot >= 0 && slot < s_FontCount ? s_Fonts[slot].catalog_id : nullptr;
}

void qvguiFontMgrSetActive(s32 slot)
{
	s_ActiveSlot = slot >= 0 && slot < s_FontCount ? slot : 0;
}

s32 qvguiFontMgrGetActive(void)
{
	return s_ActiveSlot;
}

void qvguiFontMgrPushFont(s32 slot)
{
	if (slot < 0 || slot >= s_FontCount) {
		slot = 0;
	}
	ImFont *font = s_Fonts[slot].imgui_font;
	if (!font && ImGui::GetCurrentContext()) {
		ImGuiIO &io = ImGui::GetIO();
		font = io.FontDefault ? io.FontDefault : (io.Fonts->Fonts.Size > 0 ? io.Fonts->Fonts[0] : nullptr);
	}
	// A font added since the atlas was last built has no glyphs yet: the current font stays.
	if (font && !font->IsLoaded()) {
		font = nullptr;
	}
	if (font) {
		ImGui::PushFont(font);
	}
	s_Pushed.push_back(font != nullptr);
}

void qvguiFontMgrPopFont(void)
{
	if (s_Pushed.empty()) {
		return;
	}
	const bool pushed = s_Pushed.back();
	s_Pushed.pop_back();
	if (pushed) {
		ImGui::PopFont();
	}
}

// [SECTION] font files

s32 qvguiFontMgrSfntValid(const u8 *data, size_t size)
{
	if (!data || size < 12) {
		return 0;
	}
	const u32 version = ((u32)data[0] << 24) | ((u32)data[1] << 16) | ((u32)data[2] << 8) | data[3];
	if (version != 0x00010000u && version != 0x4F54544Fu /* OTTO */ && version != 0x74727565u /* true */) {
		return 0;
	}
	const u32 tables = ((u32)data[4] << 8) | data[5];
	if (!tables || 12ull + 16ull * tables > size) {
		return 0;
	}
	for (u32 i = 0; i < tables; i++) {
		const u8 *r = data + 12 + 16 * i;
		const u64 off = ((u32)r[8] << 24) | ((u32)r[9] << 16) | ((u32)r[10] << 8) | r[11];
		const u64 len = ((u32)r[12] << 24) | ((u32)r[13] << 16) | ((u32)r[14] << 8) | r[15];
		if (off + len > size) {
			return 0;
		}
	}
	return 1;
}

s32 qvguiFontMgrLoadFont(const char *name, const char *ttf_path, f32 size_px)
{
	if (!name || !ttf_path) {
		return 0;
	}
	if (s_FontCount >= FONTMGR_MAX_FONTS) {
		sysLogPrintf(LOG_WARNING, "QVGUI fontmgr: max fonts reached (%d), cannot load '%s'", FONTMGR_MAX_FONTS, name);
		return 0;
	}
	const s32 fileSize = fsFileSize(ttf_path);
	if (fileSize <= 0 || (u32)fileSize > FONTMOD_FILE_MAX) {
		sysLogPrintf(LOG_WARNING, "QVGUI fontmgr: failed to load '%s'", ttf_path);
		return 0;
	}
	u32 size = 0;
	u8 *data = (u8 *)fsFileLoad(ttf_path, &size);
	if (!data || !size || size > FONTMOD_FILE_MAX) {
		free(data);
		sysLogPrintf(LOG_WARNING, "QVGUI fontmgr: failed to load '%s'", ttf_path);
		return 0;
	}
	ImFont *font = nullptr;
	bool refused = !qvguiFontMgrSfntValid(data, size); // the atlas reads the tables unchecked
	// A built atlas already has its GPU texture: a font added now would leave it unbuilt under the
	// renderer. Such a slot keeps the default face until the atlas is built again with it.
	ImFontAtlas *atlas = ImGui::GetCurrentContext() ? ImGui::GetIO().Fonts : nullptr;
	if (!refused && atlas && !atlas->Locked && !atlas->IsBuilt()) {
		void *copy = ImGui::MemAlloc(size);
		if (copy) {
			memcpy(copy, data, size);
			ImFontConfig cfg;
			cfg.OversampleV = 2;
			snprintf(cfg.Name, sizeof(cfg.Name), "%s", name);
			font = atlas->AddFontFromMemoryTTF(copy, (int)size, size_px, &cfg);
		}
		refused = !font;
	}
	free(data);
	if (refused) {
		sysLogPrintf(LOG_WARNING, "QVGUI fontmgr: ImGui failed to load font '%s' from '%s'", name, ttf_path);
		return 0;
	}
	const s32 slot = s_FontCount;
	font_slot &f = s_Fonts[slot];
	snprintf(f.name, sizeof(f.name), "%s", name);
	snprintf(f.path, sizeof(f.path), "%s", ttf_path);
	snprintf(f.catalog_id, sizeof(f.catalog_id), "mod:font_%s", name);
	f.size_px = size_px;
	f.imgui_font = font;
	f.valid = 1;
	s_FontCount++;
	s_registerUi(f.catalog_id, "mod", 0, 1);
	sysLogPrintf(LOG_NOTE, "QVGUI fontmgr: loaded '%s' from '%s' (%.0fpx) \xE2\x86\x92 slot %d", name, ttf_path,
			(double)size_px, slot);
	return slot;
}

void qvguiFontMgrAddSlotsToAtlas(void)
{
	ImFontAtlas *atlas = ImGui::GetCurrentContext() ? ImGui::GetIO().Fonts : nullptr;
	for (s32 slot = 0; slot < s_FontCount; slot++) {
		font_slot &f = s_Fonts[slot];
		// A cleared atlas has freed every font it held: no slot may keep its old face.
		f.imgui_font = nullptr;
		if (!f.valid || !f.path[0] || !atlas || atlas->Locked || atlas->IsBuilt()) {
			continue;
		}
		const s32 fileSize = fsFileSize(f.path);
		if (fileSize <= 0 || (u32)fileSize > FONTMOD_FILE_MAX) {
			continue;
		}
		u32 size = 0;
		u8 *data = (u8 *)fsFileLoad(f.path, &size);
		if (data && size && size <= FONTMOD_FILE_MAX && qvguiFontMgrSfntValid(data, size)) {
			if (void *copy = ImGui::MemAlloc(size)) {
				memcpy(copy, data, size);
				ImFontConfig cfg;
				cfg.OversampleV = 2;
				snprintf(cfg.Name, sizeof(cfg.Name), "%s", f.name);
				f.imgui_font = atlas->AddFontFromMemoryTTF(copy, (int)size, f.size_px, &cfg);
			}
		}
		free(data);
	}
}

void qvguiFontMgrForgetAtlasFonts(void)
{
	for (s32 slot = 0; slot < s_FontCount; slot++) {
		s_Fonts[slot].imgui_font = nullptr;
	}
}

// [SECTION] shadow, glow and drawing

void qvguiFontMgrSetShadow(const font_shadow_def *def)
{
	if (def) {
		s_Shadow = *def;
	}
}

void qvguiFontMgrSetGlow(const font_glow_def *def)
{
	if (def) {
		s_Glow = *def;
	}
}

const font_shadow_def *qvguiFontMgrGetShadow(void)
{
	return &s_Shadow;
}

const font_glow_def *qvguiFontMgrGetGlow(void)
{
	return &s_Glow;
}

namespace {

ImU32 s_col(u32 rgba, u32 alpha)
{
	return IM_COL32((rgba >> 24) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF, alpha > 255 ? 255 : alpha);
}

} // namespace

void qvguiFontMgrDrawText(f32 x, f32 y, u32 color, const char *text)
{
	if (!text || !text[0] || !ImGui::GetCurrentContext() || !ImGui::GetCurrentWindowRead()) {
		return;
	}
	ImDrawList *dl = ImGui::GetWindowDrawList();
	if (s_Glow.radius > 0.0f && s_Glow.intensity > 0.0f) {
		const s32 passes = s_Glow.passes <= 0 ? 1 : (s_Glow.passes > 4 ? 4 : s_Glow.passes);
		const f32 glowAlpha = (f32)(s_Glow.color & 0xFF);
		for (s32 p = 1; p <= passes; p++) {
			const f32 r = (f32)p / (f32)passes * s_Glow.radius;
			const f32 a = s_Glow.intensity / (f32)(passes * 4);
			const ImU32 straight = s_col(s_Glow.color, (u32)(glowAlpha * a));
			const ImU32 diagonal = s_col(s_Glow.color, (u32)(glowAlpha * 0.7f * a));
			for (s32 k = 0; k < 4; k++) {
				const f32 t = (f32)k * (f32)M_PI_2;
				dl->AddText(ImVec2(x + r * cosf(t), y + r * sinf(t)), straight, text);
			}
			for (s32 k = 0; k < 4; k++) {
				const f32 t = (f32)M_PI_4 + (f32)k * (f32)M_PI_2;
				dl->AddText(ImVec2(x + 0.707f * r * cosf(t), y + 0.707f * r * sinf(t)), diagonal, text);
			}
		}
	}
	if ((s_Shadow.offset_x != 0.0f || s_Shadow.offset_y != 0.0f) && (s_Shadow.color & 0xFF) != 0) {
		dl->AddText(ImVec2(x + s_Shadow.offset_x, y + s_Shadow.offset_y), s_col(s_Shadow.color, s_Shadow.color & 0xFF),
				text);
	}
	dl->AddText(ImVec2(x, y), s_col(color, color & 0xFF), text);
}

void qvguiFontMgrDrawTextCentered(f32 x, f32 y, f32 w, f32 h, u32 color, const char *text)
{
	if (!text || !text[0] || !ImGui::GetCurrentContext()) {
		return;
	}
	const ImVec2 ts = ImGui::CalcTextSize(text);
	qvguiFontMgrDrawText(x + (w - ts.x) * 0.5f, y + (h - ts.y) * 0.5f, color, text);
}
