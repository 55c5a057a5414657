/*
 * The modding hub's "Mod Pack" page: the catalog's table of archive utility
 * contracts, packing a folder mod into one ".qvmod" transport archive, and
 * installing a ".qvmod" into the mods folder.
 *
 * The page writes nothing itself: the packer and the archive installer do
 * the work, synchronously in the frame whose button was pressed, and the
 * page keeps only its form fields and one status line, for the life of the
 * process (it has no activation step).
 *
 * Paths in the fields never depend on the working directory: a path that
 * starts with "mods/" names the mod manager's mods folder, any other
 * relative path (the sample, "examples/...") lies under the base folder,
 * and an absolute path is used as typed.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "asset_archive_policy.h"
#include "fs.h"
#include "modmgr.h"
#include "modpack_qvmod.h"
#include "qvgui_imgui.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_style.h"
#include "qvgui_widgets.h"
#include "system.h"

// Programs and tests that link the GUI without the mod libraries get a page whose operations fail with a status.
#pragma weak modpackQvmodFromFolder
#pragma weak modpackQvmodLastError
#pragma weak modmgrInstallArchiveFile
#pragma weak assetModUtilityContractCount
#pragma weak assetModUtilityContractAt
#pragma weak assetModUtilitySupports
#pragma weak assetModUtilityOperationName

namespace {

#define PACK_SAMPLE_FOLDER "examples/modding/typed-qvxxx-basic/"
#define PACK_SAMPLE_ARCHIVE "mods/typed-qvxxx-basic.qvmod"

char s_PackSource[1024] = "mods/staging/";
char s_PackOutput[1024] = "mods/packed.qvmod";
char s_PackImport[1024] = PACK_SAMPLE_ARCHIVE;
char s_PackStatus[256];
bool s_PackStatusOk = true;
bool s_PackEnableAfterImport;

ImVec4 colour(u32 rgba)
{
	return ImGui::ColorConvertU32ToFloat4(qvguiRgbaToImU32(rgba, -1));
}

void textDisabled(const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(s);
	ImGui::PopStyleColor();
}

void heading(const char *s)
{
	ImGui::PushStyleColor(ImGuiCol_Text, colour(qvguiGetTextWarning()));
	ImGui::TextUnformatted(s);
	ImGui::PopStyleColor();
	ImGui::Separator();
}

void setStatus(bool ok, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void setStatus(bool ok, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(s_PackStatus, sizeof(s_PackStatus), fmt, ap);
	va_end(ap);
	s_PackStatusOk = ok;
}

/* The reason of a packer result. */
const char *reasonForCode(s32 rc)
{
	switch (rc) {
	case -1: return "could not open destination";
	case -2: return "mod.json not found in folder";
	case -3: return "mod.json failed to parse";
	case -4: return "read/write failure";
	case -5: return "source exceeds 4 GiB";
	case -6: return "external layout validation failed";
	case -7: return "could not generate INI template";
	default: return "unknown error";
	}
}

void renderAssetUtilityContractSummary(float contentW, float scale)
{
	if (!ImGui::CollapsingHeader("Archive Utility Contracts")) {
		return;
	}
	if (!assetModUtilityContractCount || !assetModUtilityContractAt || !assetModUtilitySupports
		|| !assetModUtilityOperationName) {
		return;
	}
	const ImGuiTableFlags flags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV;
	if (!ImGui::BeginTable("##asset_utility_contracts", 5, flags, ImVec2(contentW, 108.0f * scale))) {
		return;
	}
	ImGui::TableSetupColumn("Family", ImGuiTableColumnFlags_WidthFixed, 118.0f * scale);
	ImGui::TableSetupColumn("Ext", ImGuiTableColumnFlags_WidthFixed, 104.0f * scale);
	ImGui::TableSetupColumn("Descriptor", ImGuiTableColumnFlags_WidthFixed, 128.0f * scale);
	ImGui::TableSetupColumn("Hub", ImGuiTableColumnFlags_WidthFixed, 116.0f * scale);
	ImGui::TableSetupColumn("Ops", ImGuiTableColumnFlags_WidthStretch);
	ImGui::TableHeadersRow();
	const u32 n = assetModUtilityContractCount();
	for (u32 i = 0; i < n; i++) {
		const asset_mod_utility_contract *c = assetModUtilityContractAt(i);
		if (!c) {
			continue;
		}
		ImGui::TableNextRow();
		const char *cells[4] = { c->family, c->extension, c->descriptor, c->hub_tool };
		for (int col = 0; col < 4; col++) {
			ImGui::TableSetColumnIndex(col);
			ImGui::TextUnformatted(cells[col] ? cells[col] : "");
		}
		ImGui::TableSetColumnIndex(4);
		std::string ops;
		for (u32 bit = ASSET_MOD_UTIL_CREATE; bit <= ASSET_MOD_UTIL_SECURE_TOOL; bit <<= 1) {
			if (assetModUtilitySupports(c, bit)) {
				const char *name = assetModUtilityOperationName(bit);
				ops += (ops.empty() ? "" : " ") + std::string(name ? name : "");
			}
		}
		textDisabled(ops.c_str());
	}
	ImGui::EndTable();
}

void packNow(void)
{
	const std::string src = hubResolveField(s_PackSource);
	const std::string out = hubResolveField(s_PackOutput);
	const s32 rc = modpackQvmodFromFolder ? modpackQvmodFromFolder(src.c_str(), out.c_str()) : -4;
	if (rc == 0) {
		setStatus(true, "Packed %s -> %s", s_PackSource, s_PackOutput);
		sysLogPrintf(LOG_NOTE, "MODPACK.QVMOD: packed %s -> %s", s_PackSource, s_PackOutput);
		return;
	}
	const char *reason = reasonForCode(rc);
	const char *detail = modpackQvmodLastError ? modpackQvmodLastError() : "";
	detail = detail ? detail : "";
	if (detail[0]) {
		setStatus(false, "Pack failed: %s", detail);
	} else {
		setStatus(false, "Pack failed: %s (rc=%d)", reason, rc);
	}
	sysLogPrintf(LOG_WARNING, "MODPACK.QVMOD: failed folder=%s output=%s rc=%d reason=%s detail=%s", s_PackSource,
		s_PackOutput, rc, reason, detail);
}

void importNow(void)
{
	const std::string path = hubResolveField(s_PackImport);
	char err[256] = "";
	const s32 rc = modmgrInstallArchiveFile
		? modmgrInstallArchiveFile(path.c_str(), s_PackEnableAfterImport ? 1 : 0, err, sizeof(err))
		: -1;
	if (rc < 0) {
		setStatus(false, "Import failed: %s", err[0] ? err : "invalid .qvmod archive");
		return;
	}
	// A chrome style inside the new mod becomes selectable.
	qvguiThemeRescanChromeStyles();
	setStatus(true, "Imported .qvmod into Mods list: %s", s_PackImport);
}

} // namespace

void renderPackTool(float contentW, float contentH, float scale)
{
	(void)contentH;
	renderAssetUtilityContractSummary(contentW, scale);
	ImGui::Spacing();

	heading("PACK .qvmod FROM FOLDER");
	const float fieldW = contentW - 80.0f * scale;
	ImGui::SetNextItemWidth(fieldW);
	ImGui::InputText("##qvmodsrc", s_PackSource, sizeof(s_PackSource));
	ImGui::SameLine();
	textDisabled("Folder");
	ImGui::SetNextItemWidth(fieldW);
	ImGui::InputText("##qvmodout", s_PackOutput, sizeof(s_PackOutput));
	ImGui::SameLine();
	textDisabled("Output");

	textDisabled("Typed .qvxxx samples: " PACK_SAMPLE_FOLDER);
	ImGui::SameLine();
	if (QvButton("Use Sample Folder", 150.0f * scale, 0.0f)) {
		snprintf(s_PackSource, sizeof(s_PackSource), "%s", PACK_SAMPLE_FOLDER);
		snprintf(s_PackOutput, sizeof(s_PackOutput), "%s", PACK_SAMPLE_ARCHIVE);
		snprintf(s_PackImport, sizeof(s_PackImport), "%s", PACK_SAMPLE_ARCHIVE);
		setStatus(true, "Sample selected. Edit the .qvxxx archives first; pack .qvmod only for transport.");
	}
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::PushTextWrapPos(0.0f);
	ImGui::TextUnformatted(".qvmod output is for sharing, Public Mods, or online delivery; the editable content is "
						   "inside the typed .qvxxx asset archives.");
	ImGui::PopTextWrapPos();
	ImGui::PopStyleColor();

	ImGui::SetCursorPosX(contentW - 140.0f * scale);
	ImGui::BeginDisabled(!s_PackSource[0] || !s_PackOutput[0]);
	if (QvButton("Pack .qvmod", 140.0f * scale, 26.0f * scale)) {
		packNow();
	}
	ImGui::EndDisabled();

	ImGui::Spacing();
	heading("IMPORT .qvmod");
	ImGui::SetNextItemWidth(fieldW);
	ImGui::InputText("##qvmodimport", s_PackImport, sizeof(s_PackImport));
	ImGui::SameLine();
	textDisabled("Archive");
	qvguiCheckbox("Enable after import", &s_PackEnableAfterImport);
	ImGui::SameLine();
	if (QvButton("Use Output", 100.0f * scale, 0.0f)) {
		snprintf(s_PackImport, sizeof(s_PackImport), "%s", s_PackOutput);
	}
	ImGui::SameLine(contentW - 130.0f * scale);
	ImGui::BeginDisabled(!s_PackImport[0]);
	if (QvButton("Import .qvmod", 130.0f * scale, 26.0f * scale)) {
		importNow();
	}
	ImGui::EndDisabled();

	ImGui::Separator();
	if (s_PackStatus[0]) {
		ImGui::PushStyleColor(ImGuiCol_Text, colour(s_PackStatusOk ? qvguiGetTintSuccess() : qvguiGetTintDanger()));
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextUnformatted(s_PackStatus);
		ImGui::PopTextWrapPos();
		ImGui::PopStyleColor();
	} else {
		textDisabled("Pack an external-layout folder mod (mod.json + standard files + INI/JSON, no .bin/.tsv) into a "
					 ".qvmod archive.");
	}
}
