/*
 * The weapon creator view: where the player names the new weapon, picks the
 * catalog mesh, texture, animation, audio, projectile and entity it uses (or
 * files to import instead), edits the two behaviour graphs and the nested
 * payload JSON, and opens the save. The view edits the creator state only;
 * the save modal writes every file.
 *
 * The mesh picker lists the catalog's models in slot order; by default only
 * those that look like weapon meshes (a weapon-scoped id, or a source file in
 * a "Weapons" folder), since a character or prop model in a player's hand is
 * rarely what is wanted. The import rows hand their file browser to one
 * shared browser, so one row at a time is pending; while it is open the
 * browser is drawn in place of the view.
 *
 * Drawn texts go through TextUnformatted so what the player reads is what a
 * test records. The catalog name a display name gives is logged (verbose)
 * whenever it changes, for a scripted run that cannot read the screen.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] weapon meshes
 *   [SECTION] import rows
 *   [SECTION] mesh picker
 *   [SECTION] asset rows
 *   [SECTION] creator view
 */
#include "qvgui_weaponcreator.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "modmgr.h"
#include "qvgui.h"
#include "qvgui_charpreview.h"
#include "qvgui_filebrowser.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weaponsave.h"
#include "qvgui_weapontool.h"
#include "qvgui_widgets.h"
#include "system.h"

namespace {

constexpr const char *kPickerTitle = "Select Weapon Mesh";
constexpr f32 kPickerDim = 0.55f;
const ImVec4 kPickerBg(0.035f, 0.045f, 0.065f, 0.98f);
/* Characters of a path taken from the file browser. */
constexpr size_t kImportPathChars = 1023;
/* Bytes of a graph file read into the graph text. */
constexpr size_t kGraphImportMax = WEAPON_EDIT_GRAPH_SIZE - 1;

/* The catalog name last logged, so the log names each change once. */
char s_LoggedCatalogName[WEAPON_ID_SIZE + 48];

// [SECTION] helpers

void s_copy(char *dst, size_t dstSize, const char *src)
{
	if (!dst || dstSize == 0) {
		return;
	}
	snprintf(dst, dstSize, "%s", src ? src : "");
}

void s_text(const char *text)
{
	ImGui::TextUnformatted(text);
}

void s_greyed(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

void s_textf(const char *format, const char *value)
{
	char line[WEAPON_PATH_SIZE + 64];
	snprintf(line, sizeof(line), format, value ? value : "");
	ImGui::TextUnformatted(line);
}

void s_closeMeshPicker(void)
{
	s_WeaponMeshPickerOpen = false;
}

/* Every occupied catalog entry of one type, in slot order. */
template <typename Fn> void s_forEachOfType(asset_type_e type, Fn fn)
{
	const s32 pool = assetCatalogGetPoolSize();
	for (s32 i = 0; i < pool; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (e && e->type == type) {
			fn(e, i);
		}
	}
}

void s_logCatalogName(const char *shown)
{
	if (strcmp(shown, s_LoggedCatalogName) == 0) {
		return;
	}
	s_copy(s_LoggedCatalogName, sizeof(s_LoggedCatalogName), shown);
	sysLogPrintf(LOG_VERBOSE, "WEAPONMOD.CREATOR: %s", shown);
}

} // namespace

// [SECTION] weapon meshes

extern "C" bool weaponMeshIdLooksWeaponScoped(const char *id)
{
	if (!id) {
		return false;
	}
	const char *colon = strchr(id, ':');
	const char *part = colon ? colon + 1 : id;
	if (strstr(part, "weapon")) {
		return true;
	}
	const size_t n = strlen(part);
	return n > 3 && (strcmp(part + n - 3, "_hi") == 0 || strcmp(part + n - 3, "_lo") == 0);
}

extern "C" bool weaponMeshEntryIsWeaponMesh(const asset_entry *entry)
{
	if (!entry || entry->type != ASSET_MODEL) {
		return false;
	}
	if (weaponMeshIdLooksWeaponScoped(entry->id)) {
		return true;
	}
	const char *dir = entry->dirpath;
	return strstr(dir, "\\Weapons\\") || strstr(dir, "/Weapons/") || strstr(dir, "\\weapons\\") ||
		strstr(dir, "/weapons/");
}

extern "C" const asset_entry *weaponFindFirstMeshForPicker(bool includeNonWeapon)
{
	const s32 pool = assetCatalogGetPoolSize();
	for (s32 i = 0; i < pool; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (e && e->type == ASSET_MODEL && (includeNonWeapon || weaponMeshEntryIsWeaponMesh(e))) {
			return e;
		}
	}
	return nullptr;
}

// [SECTION] import rows

extern "C" char *weaponImportPathMutableForTarget(s32 target)
{
	switch (target) {
	case WEAPON_IMPORT_MODEL: return s_WeaponImportModelPath;
	case WEAPON_IMPORT_TEXTURE: return s_WeaponImportTexturePath;
	case WEAPON_IMPORT_ANIMATION: return s_WeaponImportAnimationPath;
	case WEAPON_IMPORT_AUDIO: return s_WeaponImportAudioPath;
	case WEAPON_IMPORT_PROJECTILE: return s_WeaponImportProjectilePath;
	case WEAPON_IMPORT_ENTITY: return s_WeaponImportEntityPath;
	case WEAPON_IMPORT_GRAPH: return s_WeaponImportGraphPath;
	default: return nullptr;
	}
}

extern "C" void weaponImportTakeChosenFile(const char *path)
{
	const s32 target = s_WeaponImportTarget;
	char *row = weaponImportPathMutableForTarget(target);
	if (row) {
		snprintf(row, kImportPathChars + 1, "%s", path ? path : "");
	}
	if (target == WEAPON_IMPORT_GRAPH) {
		// The graph text is emptied first, so a file that cannot be read leaves none.
		if (weaponReadTextFilePreview(path, weaponGraphBuilderText(), kGraphImportMax + 1)) {
			weaponReplaceJsonStringField(weaponGraphBuilderText(), WEAPON_EDIT_GRAPH_SIZE, "asset_id",
				weaponEditCatalogId());
			if (weaponGraphBuilderLoadEditModelFromJson(false)) {
				weaponSetStatus(true, "Imported behavior graph JSON");
			}
		} else {
			weaponSetStatus(false, "Could not read graph JSON file");
		}
	}
	s_WeaponImportTarget = WEAPON_IMPORT_NONE;
	qvguiFileBrowserClose();
}

extern "C" void weaponRenderImportRow(const char *label, s32 target, const char *filters)
{
	char *path = weaponImportPathMutableForTarget(target);
	if (!path) {
		return;
	}
	ImGui::PushID(target);
	s_text(label);
	const f32 rowW = ImGui::GetContentRegionAvail().x;
	ImGui::SetNextItemWidth(rowW - 96.0f > 1.0f ? rowW - 96.0f : 1.0f);
	char id[32];
	snprintf(id, sizeof(id), "##weapon_import_%d", target);
	ImGui::InputText(id, path, WEAPON_PATH_SIZE);
	ImGui::SameLine();
	if (QvButton("Browse", 86.0f, 0.0f)) {
		s_WeaponImportTarget = (WeaponImportTarget)target;
		const char *mods = modmgrGetModsDir();
		qvguiFileBrowserOpen(label, mods && mods[0] ? mods : "mods", filters);
	}
	ImGui::PopID();
}

// [SECTION] mesh picker

extern "C" void weaponOpenMeshPicker(void)
{
	if (s_WeaponEditModelRef[0]) {
		s_copy(s_WeaponMeshPickerSelected, sizeof(s_WeaponMeshPickerSelected), s_WeaponEditModelRef);
	} else {
		const asset_entry *first = weaponFindFirstMeshForPicker(s_WeaponMeshPickerShowNonWeapon);
		s_copy(s_WeaponMeshPickerSelected, sizeof(s_WeaponMeshPickerSelected), first ? first->id : "");
	}
	qvguiModelPreviewInvalidate();
	s_WeaponMeshPickerOpen = true;
}

extern "C" void weaponRenderMeshPreviewPanel(f32 width, f32 height, f32 scale)
{
	const ImVec2 start = ImGui::GetCursorScreenPos();
	s_text("Preview");
	ImGui::Separator();
	const ImVec2 top = ImGui::GetCursorScreenPos();
	const f32 freeW = width;
	const f32 freeH = height - (top.y - start.y);
	f32 side = (freeW < freeH ? freeW : freeH) - 18.0f * scale;
	if (side > 420.0f * scale) {
		side = 420.0f * scale;
	}
	if (side < 120.0f * scale) {
		side = 120.0f * scale;
	}
	const f32 x = top.x + (freeW - side) * 0.5f;
	f32 y = top.y + (freeH - 18.0f * scale - side) * 0.5f;
	if (y < top.y) {
		y = top.y;
	}
	ModelPreviewOpts opts = qvguiModelPreviewDefaultOpts();
	opts.idleRotation = 1;
	opts.idleRotSpeed = 0.35f;
	opts.cornerRadius = 4.0f;
	const char *sel = s_WeaponMeshPickerSelected[0] ? s_WeaponMeshPickerSelected : nullptr;
	qvguiModelPreviewDrawEx(QVGUI_MP_WEAPON, sel, nullptr, x, y, side, side, &opts);
	ImGui::SetCursorScreenPos(ImVec2(top.x, y + side + ImGui::GetStyle().ItemSpacing.y));
	if (sel) {
		ImGui::PushTextWrapPos(0.0f);
		s_text(sel);
		ImGui::PopTextWrapPos();
	} else {
		s_greyed("No mesh selected.");
	}
}

namespace {

void s_pickerList(f32 listW, f32 listH)
{
	ImGui::BeginChild("##weapon_mesh_picker_list", ImVec2(listW, listH), ImGuiChildFlags_Border);
	if (ImGui::Selectable("(none)", s_WeaponMeshPickerSelected[0] == '\0')) {
		s_WeaponMeshPickerSelected[0] = '\0';
		qvguiModelPreviewInvalidate();
	}
	// The rows this frame shows, then only those on screen are built.
	std::vector<s32> slots;
	s_forEachOfType(ASSET_MODEL, [&](const asset_entry *e, s32 slot) {
		if (s_WeaponMeshPickerShowNonWeapon || weaponMeshEntryIsWeaponMesh(e)) {
			slots.push_back(slot);
		}
	});
	if (slots.empty()) {
		s_greyed("No catalog meshes match the current filter.");
	}
	ImGuiListClipper clipper;
	clipper.Begin((int)slots.size());
	while (clipper.Step()) {
		for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; row++) {
			const asset_entry *e = assetCatalogGetByIndex(slots[(size_t)row]);
			if (!e) {
				continue;
			}
			char label[WEAPON_ID_SIZE + 48];
			snprintf(label, sizeof(label), "%s%s##weapon_mesh_%d", e->id,
				weaponMeshEntryIsWeaponMesh(e) ? "" : "  (non-weapon)", slots[(size_t)row]);
			if (ImGui::Selectable(label, strcmp(s_WeaponMeshPickerSelected, e->id) == 0)) {
				s_copy(s_WeaponMeshPickerSelected, sizeof(s_WeaponMeshPickerSelected), e->id);
				qvguiModelPreviewInvalidate();
			}
		}
	}
	ImGui::EndChild();
}

} // namespace

void weaponRenderMeshPickerPopup(float scale)
{
	const bool popupOpen = ImGui::IsPopupOpen(kPickerTitle);
	if (!s_WeaponMeshPickerOpen && !popupOpen) {
		return;
	}
	qvguiPopupDarkenBehind(kPickerDim);
	if (s_WeaponMeshPickerOpen && !popupOpen) {
		ImGui::OpenPopup(kPickerTitle);
	}
	const ImVec2 disp = ImGui::GetIO().DisplaySize;
	f32 w = 900.0f * scale;
	if (w > disp.x - 80.0f * scale) {
		w = disp.x - 80.0f * scale;
	}
	if (w < 620.0f * scale) {
		w = 620.0f * scale;
	}
	f32 h = 560.0f * scale;
	if (h > disp.y - 80.0f * scale) {
		h = disp.y - 80.0f * scale;
	}
	if (h < 420.0f * scale) {
		h = 420.0f * scale;
	}
	ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Always);
	ImGui::SetNextWindowPos(ImVec2(disp.x * 0.5f, disp.y * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
	ImGui::PushStyleColor(ImGuiCol_WindowBg, kPickerBg);
	ImGui::PushStyleColor(ImGuiCol_PopupBg, kPickerBg);
	const bool open = ImGui::BeginPopupModal(kPickerTitle, nullptr,
		ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
	ImGui::PopStyleColor(2);
	if (!open) {
		return;
	}
	if (!s_WeaponMeshPickerOpen) {
		// Closed from outside (Back to Weapons, the hub).
		ImGui::CloseCurrentPopup();
		ImGui::EndPopup();
		return;
	}
	ImGui::Checkbox("Show non-weapon meshes", &s_WeaponMeshPickerShowNonWeapon);
	ImGui::Separator();
	const ImGuiStyle &style = ImGui::GetStyle();
	f32 listH = ImGui::GetContentRegionAvail().y - 36.0f * scale - style.ItemSpacing.y;
	if (listH < 1.0f) {
		listH = 1.0f;
	}
	const f32 listW = 0.44f * ImGui::GetWindowWidth();
	s_pickerList(listW, listH);
	ImGui::SameLine();
	ImGui::BeginChild("##weapon_mesh_picker_preview", ImVec2(0.0f, listH), ImGuiChildFlags_Border,
		ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
	const ImVec2 avail = ImGui::GetContentRegionAvail();
	weaponRenderMeshPreviewPanel(avail.x, avail.y, scale);
	ImGui::EndChild();

	if (QvButton("Use Mesh", 112.0f * scale, 28.0f * scale)) {
		s_copy(s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef), s_WeaponMeshPickerSelected);
		// A catalog mesh (or none) replaces the template's own model member.
		s_WeaponEditTemplateModelFile[0] = '\0';
		s_closeMeshPicker();
		ImGui::CloseCurrentPopup();
	}
	ImGui::SameLine();
	if (QvButton("Cancel", 92.0f * scale, 28.0f * scale)) {
		s_closeMeshPicker();
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}

// [SECTION] asset rows

extern "C" void weaponRenderMeshSelector(f32 scale)
{
	s_text("Weapon Mesh");
	ImGui::SetNextItemWidth(260.0f * scale);
	ImGui::InputText("##weapon_mesh_ref", s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef),
		ImGuiInputTextFlags_ReadOnly);
	ImGui::SameLine();
	if (QvButton("Select Mesh", 116.0f * scale, 0.0f)) {
		weaponOpenMeshPicker();
	}
	if (!s_WeaponEditModelRef[0]) {
		ImGui::SameLine();
		s_greyed("(none)");
	}
}

extern "C" bool weaponRenderCatalogPicker(const char *label, s32 assetType, char *ref, size_t capacity)
{
	if (!ref || capacity == 0) {
		return false;
	}
	s_text(label);
	char comboId[96];
	snprintf(comboId, sizeof(comboId), "##catalog_%s", label);
	ImGui::SetNextItemWidth(260.0f);
	bool changed = false;
	if (ImGui::BeginCombo(comboId, ref[0] ? ref : "(none)")) {
		if (ImGui::Selectable("(none)", ref[0] == '\0')) {
			changed = ref[0] != '\0';
			ref[0] = '\0';
		}
		s_forEachOfType((asset_type_e)assetType, [&](const asset_entry *e, s32 slot) {
			ImGui::PushID(slot);
			const bool current = strcmp(ref, e->id) == 0;
			if (ImGui::Selectable(e->id, current) && !current) {
				s_copy(ref, capacity, e->id);
				changed = true;
			}
			ImGui::PopID();
		});
		ImGui::EndCombo();
	}
	return changed;
}

// [SECTION] creator view

namespace {

void s_detailsTab(f32 scale)
{
	// The builder owns the display name; the field edits a copy of its size.
	char name[WEAPON_DISPLAY_NAME_SIZE];
	s_copy(name, sizeof(name), weaponEditDisplayName());
	ImGui::SetNextItemWidth(300.0f * scale);
	if (ImGui::InputText("Display Name", name, sizeof(name))) {
		weaponEditSetDisplayName(name);
	}
	char id[WEAPON_ID_SIZE];
	char line[WEAPON_ID_SIZE + 48];
	if (weaponCatalogIdForDisplayName(weaponEditDisplayName(), id, sizeof(id))) {
		snprintf(line, sizeof(line), "Default Catalog Name: %s", id);
		s_text(line);
	} else {
		snprintf(line, sizeof(line), "Default Catalog Name: (enter a valid display name)");
		s_greyed(line);
	}
	s_logCatalogName(line);
	ImGui::Checkbox("Dual wieldable", &s_WeaponEditDualWieldable);
}

void s_assetsTab(f32 scale)
{
	ImGui::Columns(2, "##weapon_editor_cols", false);
	weaponRenderMeshSelector(scale);
	weaponRenderCatalogPicker("Texture Catalog", ASSET_TEXTURE, s_WeaponEditTextureRef, sizeof(s_WeaponEditTextureRef));
	if (weaponRenderCatalogPicker("Animation Catalog", ASSET_ANIMATION, s_WeaponEditAnimationRef,
			sizeof(s_WeaponEditAnimationRef))) {
		// The catalog animation now chosen is embedded in place of the template's member.
		s_WeaponEditTemplateAnimationFile[0] = '\0';
	}
	weaponRenderCatalogPicker("Audio Catalog", ASSET_AUDIO, s_WeaponEditAudioRef, sizeof(s_WeaponEditAudioRef));
	ImGui::NextColumn();
	weaponRenderCatalogPicker("Projectile Catalog", ASSET_PROJECTILE, s_WeaponEditProjectileRef,
		sizeof(s_WeaponEditProjectileRef));
	weaponRenderCatalogPicker("Entity Catalog", ASSET_ENTITY, s_WeaponEditEntityRef, sizeof(s_WeaponEditEntityRef));
	ImGui::Columns(1);
	ImGui::Separator();
	const WeaponImportRow *rows = weaponImportRows();
	for (s32 i = 0; rows && i < WEAPON_IMPORT_ROW_COUNT; i++) {
		weaponRenderImportRow(rows[i].label, rows[i].target, rows[i].filter);
	}
}

void s_payloadsTab(f32 scale)
{
	s_text("Nested Payloads");
	ImGui::InputTextMultiline("##weapon_edit_nested", s_WeaponEditNested, sizeof(s_WeaponEditNested),
		ImVec2(-1.0f, 220.0f * scale), ImGuiInputTextFlags_AllowTabInput);
}

/* The import browser in place of the view while a row waits for its file. */
bool s_importBrowser(void)
{
	if (s_WeaponImportTarget == WEAPON_IMPORT_NONE || !qvguiFileBrowserIsOpen()) {
		return false;
	}
	if (qvguiFileBrowserRender()) {
		weaponImportTakeChosenFile(qvguiFileBrowserGetPath());
	}
	return true;
}

} // namespace

void weaponRenderTemplateEditor(float scale)
{
	if (s_importBrowser()) {
		return;
	}
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiVec4TitleGlow(255));
	s_text("Weapon Mod Creation");
	ImGui::PopStyleColor();
	ImGui::SameLine();
	if (QvButton("Back to Weapons", 156.0f * scale, 28.0f * scale)) {
		s_WeaponTemplateMenuOpen = false;
		s_closeMeshPicker();
	}
	ImGui::Separator();
	if (!s_WeaponEditActive) {
		s_greyed("Use the selected weapon as a template to start a new weapon mod.");
		return;
	}
	s_textf("Template: %s", s_WeaponEditTemplateId);
	s_greyed("Save Weapon Mod opens mod options before writing.");
	ImGui::Separator();
	if (ImGui::BeginTabBar("##weapon_creator_tabs")) {
		if (ImGui::BeginTabItem("Details")) {
			s_detailsTab(scale);
			ImGui::EndTabItem();
		}
		if (ImGui::BeginTabItem("Assets")) {
			s_assetsTab(scale);
			ImGui::EndTabItem();
		}
		if (ImGui::BeginTabItem("Primary Graph")) {
			weaponRenderGraphBuilder("primary", "Primary Graph", scale);
			ImGui::EndTabItem();
		}
		if (ImGui::BeginTabItem("Secondary Graph")) {
			weaponRenderGraphBuilder("secondary", "Secondary Graph", scale);
			ImGui::EndTabItem();
		}
		if (ImGui::BeginTabItem("Payloads")) {
			s_payloadsTab(scale);
			ImGui::EndTabItem();
		}
		ImGui::EndTabBar();
	}
	ImGui::BeginDisabled(!weaponEditDisplayName()[0] || !s_WeaponEditTemplateArchive[0]);
	if (QvButton("Save Weapon Mod", 188.0f * scale, 28.0f * scale)) {
		weaponOpenSaveModal();
	}
	ImGui::EndDisabled();
	weaponRenderSaveModal(scale);
}
