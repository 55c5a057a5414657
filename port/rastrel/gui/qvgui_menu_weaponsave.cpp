/*
 * The weapon creator's save: the "Save Weapon Mod" modal and the save it
 * runs (qvgui_weaponsave.h).
 *
 * A save turns the creator state (qvgui_weapontool.h, the builder's display
 * name, catalog id and graph text) into one folder mod under the mod
 * manager's mods folder, "Weapons/<slug>", holding "<slug>.qvweapon" and
 * "mod.json", and has the mod manager pick it up at once. The archive is a
 * typed weapon archive: every public member gets its "_meta/" sidecar, and
 * the inventory, hashes and validation documents follow at finish, so the
 * mod passes the same checks a packed or exported one does. Its members, in
 * the order written:
 *   1. the imported files (model, texture, animation, audio, projectile,
 *      entity), each under its folder with a cleaned-up leaf name;
 *   2. the template archive's members, minus its own metadata and roots and
 *      any name an import replaces;
 *   3. one catalog payload per chosen reference without an import (model
 *      and animation only when the template does not supply them);
 *   4. "weapon.ini", "_meta/manifest.json", "behavior.graph.json",
 *      "nested_payloads.json".
 *
 * Stages run in order and the first failure ends the save with its code
 * (weaponSaveFail). Nothing but folders is written before the archive
 * writer begins; between begin and finish a failure aborts the writer, so
 * neither a new archive nor its temporary file is left and an earlier
 * archive of the name stays as it was. From the finished archive on, what
 * was written stays and the failing step is reported.
 *
 * Values taken from the user or from template archives are outside text:
 * "weapon.ini" values lose their control characters, every manifest value
 * is JSON-escaped, member names go through the archive writer's name rule
 * and log lines show control characters as "?".
 *
 * [SECTION] state
 * [SECTION] texts
 * [SECTION] status and failures
 * [SECTION] names
 * [SECTION] payload sources
 * [SECTION] documents
 * [SECTION] save
 * [SECTION] modal
 */
#include "qvgui_weaponsave.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "asset_archive_writer.h"
#include "assetcatalog.h"
#include "fs.h"
#include "modarchive.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weapontool.h"
#include "qvgui_widgets.h"
#include "system.h"
#include "weapon_graph_runtime.h"

// The GUI library is linked by programs and tests without the weapon
// creator's builder and graph compiler: those calls are weak, and a save
// without them fails at its graph stage.
#pragma weak weaponSetStatus
#pragma weak weaponCatalogSlugForDisplayName
#pragma weak weaponEditSetDisplayName
#pragma weak weaponEditDisplayName
#pragma weak weaponEditSetCatalogId
#pragma weak weaponEditCatalogId
#pragma weak weaponGraphBuilderText
#pragma weak weaponDefaultGraph
#pragma weak weaponReplaceJsonStringField
#pragma weak weaponGraphValidateJson

// [SECTION] state

namespace {

bool s_WeaponSaveModalOpen;
bool s_WeaponSaveComplete;
char s_WeaponSaveCreator[WEAPON_SAVE_CREATOR_SIZE];
char s_WeaponSaveDisplayName[WEAPON_SAVE_DISPLAY_NAME_SIZE];
char s_WeaponSaveStatus[WEAPON_SAVE_STATUS_SIZE];
bool s_WeaponSaveStatusOk = true;
char s_WeaponSaveLastStage[32];

constexpr const char *kPopupId = "Save Weapon Mod##weapon_save_options";
constexpr u32 kDocumentMax = 4095; /* "weapon.ini" and the manifest */

/* The six payload slots in save order, with the creator's reference and import path of each. */
struct Slot {
	const char *name;       /* "model" ... in log slots, manifest keys and "<name>_ref" keys */
	asset_type_e type;
	const char *catalogExt; /* fixed extension of a catalog payload, null: from its source */
	WeaponImportTarget import;
	char *ref;
	char *path;
};

Slot *s_slots(void)
{
	static Slot slots[6] = {
		{ "model", ASSET_MODEL, ".qvmesh", WEAPON_IMPORT_MODEL, s_WeaponEditModelRef, s_WeaponImportModelPath },
		{ "texture", ASSET_TEXTURE, nullptr, WEAPON_IMPORT_TEXTURE, s_WeaponEditTextureRef, s_WeaponImportTexturePath },
		{ "animation", ASSET_ANIMATION, ".qvanim", WEAPON_IMPORT_ANIMATION, s_WeaponEditAnimationRef,
			s_WeaponImportAnimationPath },
		{ "audio", ASSET_AUDIO, nullptr, WEAPON_IMPORT_AUDIO, s_WeaponEditAudioRef, s_WeaponImportAudioPath },
		{ "projectile", ASSET_PROJECTILE, ".qvprojectile", WEAPON_IMPORT_PROJECTILE, s_WeaponEditProjectileRef,
			s_WeaponImportProjectilePath },
		{ "entity", ASSET_ENTITY, ".qventity", WEAPON_IMPORT_ENTITY, s_WeaponEditEntityRef, s_WeaponImportEntityPath },
	};
	return slots;
}
constexpr s32 kSlotCount = 6;
constexpr s32 kSlotModel = 0;
constexpr s32 kSlotAnimation = 2;

const char *s_folderFor(const Slot &slot)
{
	const WeaponImportRow *row = weaponImportRowFor(slot.import);
	return row && row->folder ? row->folder : slot.name;
}

// [SECTION] texts

void s_copy(char *dst, size_t cap, const char *src)
{
	if (cap) {
		snprintf(dst, cap, "%s", src ? src : "");
	}
}

/* Outside text as a log line may carry it: control characters shown as '?'. */
std::string s_logText(const char *text)
{
	std::string out = text ? text : "";
	for (char &c : out) {
		if ((unsigned char)c < 0x20 || c == 0x7f) {
			c = '?';
		}
	}
	return out;
}

const char *s_orNone(const char *text)
{
	return text && text[0] ? text : "(none)";
}

/* An INI value: control characters dropped, so one value stays on one line. */
std::string s_iniValue(const char *text)
{
	std::string out;
	for (const char *p = text ? text : ""; *p; p++) {
		if ((unsigned char)*p >= 0x20 && *p != 0x7f) {
			out += *p;
		}
	}
	return out;
}

/* A JSON string value, cut to limit characters of the source first (0: no limit). */
std::string s_jsonValue(const char *text, size_t limit)
{
	std::string src = text ? text : "";
	if (limit && src.size() > limit) {
		src.resize(limit);
	}
	std::string out = "\"";
	for (char c : src) {
		const unsigned char u = (unsigned char)c;
		if (c == '"' || c == '\\') {
			out += '\\';
			out += c;
		} else if (u < 0x20 || u == 0x7f) {
			char esc[8];
			snprintf(esc, sizeof(esc), "\\u%04x", u);
			out += esc;
		} else {
			out += c;
		}
	}
	out += '"';
	return out;
}

bool s_hasColon(const char *text)
{
	return text && strchr(text, ':') != nullptr;
}

// The builder's creator state, through its weak entry points.
const char *s_editDisplayName(void)
{
	const char *name = weaponEditDisplayName ? weaponEditDisplayName() : nullptr;
	return name ? name : "";
}

const char *s_editCatalogId(void)
{
	const char *id = weaponEditCatalogId ? weaponEditCatalogId() : nullptr;
	return id ? id : "";
}

// [SECTION] status and failures

void s_setStatus(bool ok, const char *text)
{
	if (weaponSetStatus) {
		weaponSetStatus(ok, text);
	}
	weaponSaveNoteStatus(ok, text);
}

void s_logPayloadFail(const char *slot, const char *what, const char *value)
{
	sysLogPrintf(LOG_WARNING, "WEAPONMOD.SAVE.PAYLOAD_FAIL slot=%s %s='%s'", slot, what, s_logText(value).c_str());
}

} // namespace

extern "C" void weaponSaveNoteStatus(bool ok, const char *text)
{
	if (!s_WeaponSaveModalOpen) {
		return;
	}
	s_copy(s_WeaponSaveStatus, sizeof(s_WeaponSaveStatus), text);
	s_WeaponSaveStatusOk = ok;
}

extern "C" bool weaponSaveFail(const char *stage, const char *message)
{
	s_copy(s_WeaponSaveLastStage, sizeof(s_WeaponSaveLastStage), stage);
	char cut[WEAPON_SAVE_STATUS_SIZE];
	s_copy(cut, sizeof(cut), message);
	sysLogPrintf(LOG_WARNING, "WEAPONMOD.SAVE.%s catalog=%s template=%s display='%s' message='%s'", stage ? stage : "",
		s_logText(s_orNone(s_editCatalogId())).c_str(), s_logText(s_orNone(s_WeaponEditTemplateId)).c_str(),
		s_logText(s_orNone(s_editDisplayName())).c_str(), s_logText(cut).c_str());
	s_setStatus(false, cut);
	return false;
}

extern "C" const char *weaponSaveLastStage(void)
{
	return s_WeaponSaveLastStage;
}

// [SECTION] names

extern "C" bool weaponSaveNamesForDisplayName(const char *displayName, weapon_save_names *out)
{
	if (!out) {
		return false;
	}
	memset(out, 0, sizeof(*out));
	if (!weaponCatalogSlugForDisplayName || !weaponCatalogSlugForDisplayName(displayName, out->slug, sizeof(out->slug))) {
		out->slug[0] = '\0';
		return false;
	}
	const char *s = out->slug;
	// The catalog id keeps at most 63 characters, as every catalog id does.
	const std::string id = std::string("mod:") + s;
	s_copy(out->catalog_id, sizeof(out->catalog_id), id.substr(0, sizeof(out->catalog_id) - 1).c_str());
	snprintf(out->mod_id, sizeof(out->mod_id), "mod.%s", s);
	snprintf(out->mod_folder, sizeof(out->mod_folder), "mods/Weapons/%s", s);
	snprintf(out->archive, sizeof(out->archive), "mods/Weapons/%s/%s.qvweapon", s, s);
	snprintf(out->mod_json, sizeof(out->mod_json), "mods/Weapons/%s/mod.json", s);
	return true;
}

extern "C" bool weaponSaveImportMemberName(const char *folder, const char *path, char *out, size_t outSize)
{
	if (!out || !outSize) {
		return false;
	}
	out[0] = '\0';
	if (!folder || !folder[0] || !path) {
		return false;
	}
	std::string leaf;
	for (const char *p = weaponPathLeaf(path); *p && leaf.size() < WEAPON_SAVE_MEMBER_MAX; p++) {
		char c = *p;
		if (c == '\\' || c == '/' || c == ':') {
			c = '_';
		}
		const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
			|| c == '.' || c == '_';
		if (kept) {
			leaf += c;
		}
	}
	if (leaf.empty()) {
		return false;
	}
	const std::string member = std::string(folder) + "/" + leaf;
	if (member.size() >= outSize) {
		return false;
	}
	memcpy(out, member.c_str(), member.size() + 1);
	return true;
}

// [SECTION] payload sources

namespace {

/* Relative archive and file paths are taken from the path layer. */
std::string s_absolute(const std::string &path)
{
	if (hubPathIsAbsolute(path.c_str())) {
		return path;
	}
	char full[FS_PATH_MAX + 1];
	return fsFullPath(path.c_str(), full, sizeof(full));
}

/* A whole file, within the archive reader's entry cap (it is outside data). */
bool s_readWholeFile(const std::string &path, std::string *out)
{
	const s64 size = platIsDir(path.c_str()) ? -1 : platFileSize(path.c_str());
	if (size < 0 || (u64)size > modArchiveGetEntryCapBytes() || (u64)size > 0xFFFFFFFFull) {
		return false;
	}
	const int fd = platOpenRead(path.c_str());
	if (fd < 0) {
		return false;
	}
	out->assign((size_t)size, '\0');
	size_t got = 0;
	bool ok = true;
	while (got < (size_t)size) {
		const s64 n = platRead(fd, &(*out)[got], (size_t)size - got);
		if (n <= 0) {
			ok = false;
			break;
		}
		got += (size_t)n;
	}
	platClose(fd);
	return ok;
}

/* The bytes of a payload source: "<archive>::<member>" or a plain file. */
bool s_readPayloadSource(const std::string &source, std::string *out)
{
	const size_t sep = source.find("::");
	if (sep != std::string::npos && sep > 0 && sep + 2 < source.size()) {
		mod_archive_t *arc = modArchiveOpen(s_absolute(source.substr(0, sep)).c_str());
		if (!arc) {
			return false;
		}
		const s32 idx = modArchiveFindEntry(arc, source.c_str() + sep + 2);
		u32 size = 0;
		void *data = idx >= 0 ? modArchiveExtractAlloc(arc, idx, &size) : nullptr;
		modArchiveClose(arc);
		if (!data) {
			return false;
		}
		out->assign((const char *)data, size);
		free(data);
		return true;
	}
	return s_readWholeFile(s_absolute(source), out);
}

bool s_hasExtension(const char *path)
{
	char ext[64];
	weaponExtFromRef(path, ext, sizeof(ext));
	return ext[0] != '\0';
}

/* The extracted base-game archive of an id under the data folder, when it is there and not empty. */
bool s_dataArchive(const char *rel, char *out, size_t outSize)
{
	char data[FS_PATH_MAX + 1];
	fsDataPathFor(rel, data, sizeof(data));
	const std::string full = data[0] ? s_absolute(data) : std::string();
	if (full.empty() || platIsDir(full.c_str()) || platFileSize(full.c_str()) <= 0 || full.size() >= outSize) {
		return false;
	}
	s_copy(out, outSize, full.c_str());
	return true;
}

} // namespace

extern "C" bool weaponResolveCatalogPayloadSource(s32 assetType, const char *catalogId, char *out, size_t outSize)
{
	if (!out || !outSize) {
		return false;
	}
	out[0] = '\0';
	const asset_entry *e = catalogId && catalogId[0] ? assetCatalogResolve(catalogId) : nullptr;
	if (!e) {
		return false;
	}
	const char *file = assetType == ASSET_TEXTURE ? e->ext.texture.file_path
		: assetType == ASSET_AUDIO              ? e->ext.audio.file_path
												: "";
	if (file[0]) {
		s_copy(out, outSize, file);
		return strlen(file) < outSize;
	}
	const char *ext = weaponExtForCatalogType(assetType);
	if (ext[0] && e->dirpath[0] && strstr(e->dirpath, ext)) {
		s_copy(out, outSize, e->dirpath);
		return strlen(e->dirpath) < outSize;
	}
	if (assetType == ASSET_TEXTURE && e->dirpath[0] && s_hasExtension(e->dirpath)) {
		s_copy(out, outSize, e->dirpath);
		return strlen(e->dirpath) < outSize;
	}
	char name[WEAPON_ID_SIZE];
	if (!fsIdToFileName(catalogId, name, sizeof(name))) {
		return false;
	}
	char rel[256];
	if (assetType == ASSET_MODEL) {
		snprintf(rel, sizeof(rel), "meshes/%s.qvmesh", name);
	} else if (assetType == ASSET_ANIMATION) {
		snprintf(rel, sizeof(rel), "animations/%s.qvanim", name);
	} else if (assetType == ASSET_AUDIO) {
		const s32 cat = e->ext.audio.category;
		const char *folder = cat == 1 ? "music" : cat == 2 ? "voice" : "sfx";
		const char *aext = cat == 1 ? ".qvsong" : cat == 2 ? ".qvvoice" : ".qvsfx";
		snprintf(rel, sizeof(rel), "audio/%s/%s%s", folder, name, aext);
	} else {
		return false;
	}
	return s_dataArchive(rel, out, outSize);
}

// [SECTION] documents

namespace {

/* What a save writes, worked out before the archive is begun. */
struct SavePlan {
	weapon_save_names names;
	std::string display;
	std::string creator;
	std::string importMember[kSlotCount];
	bool catalogWanted[kSlotCount] = {};
	std::string catalogMember[kSlotCount]; /* empty for a wanted payload without source or extension */
	std::string catalogSource[kSlotCount];
	std::string effective[kSlotCount];
};

std::string s_weaponIni(const SavePlan &p)
{
	std::string t;
	auto line = [&t](const char *key, const std::string &value) {
		t += key;
		t += " = ";
		t += s_iniValue(value.c_str());
		t += "\n";
	};
	t += "[weapon]\n";
	line("schema", "qv.weapon.v1");
	line("dependency_closure", "embedded.v2");
	line("catalog_id", p.names.catalog_id);
	line("name", p.display);
	line("manifest", "_meta/manifest.json");
	line("behavior_graph", "behavior.graph.json");
	line("nested_payloads", "nested_payloads.json");
	line("model_file", p.effective[kSlotModel]);
	line("dual_wieldable", s_WeaponEditDualWieldable ? "1" : "0");
	t += "\n[references]\n";
	line("template", s_WeaponEditTemplateId);
	const Slot *slots = s_slots();
	for (s32 i = 0; i < kSlotCount; i++) {
		line((std::string(slots[i].name) + "_ref").c_str(), slots[i].ref);
	}
	for (s32 i = 0; i < kSlotCount; i++) {
		line((std::string(slots[i].name) + "_archive").c_str(), p.effective[i]);
	}
	return t;
}

std::string s_manifest(const SavePlan &p)
{
	std::string t = "{\n";
	auto member = [&t](const char *indent, const char *key, const std::string &value, bool last) {
		t += indent;
		t += "\"";
		t += key;
		t += "\": ";
		t += value;
		t += last ? "\n" : ",\n";
	};
	member("  ", "schema", s_jsonValue("qv.weapon.manifest.v1", 0), false);
	member("  ", "catalog_id", s_jsonValue(p.names.catalog_id, 0), false);
	member("  ", "name", s_jsonValue(p.display.c_str(), 191), false);
	member("  ", "creator", s_jsonValue(p.creator.c_str(), 127), false);
	member("  ", "template", s_jsonValue(s_WeaponEditTemplateId, 127), false);
	member("  ", "dependency_closure", s_jsonValue("embedded.v2", 0), false);
	const Slot *slots = s_slots();
	t += "  \"refs\": {\n";
	for (s32 i = 0; i < kSlotCount; i++) {
		member("    ", slots[i].name, s_jsonValue(slots[i].ref, 0), i == kSlotCount - 1);
	}
	t += "  },\n  \"embedded\": {\n";
	for (s32 i = 0; i < kSlotCount; i++) {
		member("    ", slots[i].name, s_jsonValue(p.effective[i].c_str(), 0), i == kSlotCount - 1);
	}
	t += "  }\n}\n";
	return t;
}

std::string s_modJson(const SavePlan &p)
{
	std::string t = "{\n";
	t += "  \"id\": " + s_jsonValue(p.names.mod_id, 0) + ",\n";
	t += "  \"name\": " + s_jsonValue(p.display.c_str(), 0) + ",\n";
	t += "  \"version\": \"1.0.0\",\n";
	t += "  \"description\": \"Weapon mod created with the Weapons tool.\",\n";
	t += "  \"author\": " + s_jsonValue(p.creator.c_str(), 0) + ",\n";
	t += "  \"tags\": [\"weapon\", \"qvweapon\", \"user\"],\n";
	t += "  \"enabled\": true\n}\n";
	return t;
}

// [SECTION] save

/* The mods folder the mod manager scans (the path layer's "mods" without one). */
std::string s_modsDir(void)
{
	const char *dir = modmgrGetModsDir();
	if (dir && dir[0]) {
		return dir;
	}
	char full[FS_PATH_MAX + 1];
	return fsFullPath("mods", full, sizeof(full));
}

bool s_makeDir(const std::string &path)
{
	return fsCreateDir(path.c_str()) == 1 && platIsDir(path.c_str());
}

/* "mod.json" beside the archive through a temporary file renamed over it. */
const char *s_writeModJson(const std::string &path, const std::string &text)
{
	char tmp[FS_PATH_MAX + 64];
	platTempNameBeside(path.c_str(), tmp, sizeof(tmp));
	const int fd = tmp[0] ? platOpenTruncate(tmp) : -1;
	if (fd < 0) {
		return "MODJSON_OPEN_FAIL";
	}
	const bool written = platWriteAll(fd, text.data(), text.size()) == 0;
	const bool closed = platCloseChecked(fd) == 0;
	if (!written || !closed || platRename(tmp, path.c_str()) != 0) {
		platRemove(tmp);
		return "MODJSON_WRITE_FAIL";
	}
	return nullptr;
}

bool s_isTemplateRoot(const char *name)
{
	return strncmp(name, "_meta/", 6) == 0 || !strcmp(name, "weapon.ini") || !strcmp(name, "manifest.json")
		|| !strcmp(name, "behavior.graph.json") || !strcmp(name, "nested_payloads.json");
}

/* The archive being written: the ZIP and the typed writer over it (heap: the record is large). */
struct Writer {
	mod_archive_writer_t *zip = nullptr;
	asset_archive_writer *typed = nullptr;
	void abort(void)
	{
		if (zip) {
			modArchiveAbort(zip);
			zip = nullptr;
		}
		free(typed);
		typed = nullptr;
	}
	~Writer() { abort(); }
};

bool s_failPayload(Writer *w)
{
	w->abort();
	return weaponSaveFail("PAYLOAD_EMBED_FAIL", "Could not embed all selected weapon payloads");
}

bool s_addImports(Writer *w, const SavePlan &p)
{
	const Slot *slots = s_slots();
	for (s32 i = 0; i < kSlotCount; i++) {
		if (!slots[i].path[0]) {
			continue;
		}
		if (p.importMember[i].empty()
			|| assetArchiveWriterAddPublicDisk(w->typed, p.importMember[i].c_str(), slots[i].path, slots[i].name) != 0) {
			s_logPayloadFail((std::string(slots[i].name) + "_import").c_str(), "path", slots[i].path);
			return s_failPayload(w);
		}
	}
	return true;
}

bool s_addTemplateMembers(Writer *w, const SavePlan &p)
{
	mod_archive_t *arc = modArchiveOpen(s_WeaponEditTemplateArchive);
	bool ok = arc != nullptr;
	for (s32 idx = 0; ok && idx < modArchiveGetEntryCount(arc); idx++) {
		const char *name = modArchiveGetEntryName(arc, idx);
		if (!name || s_isTemplateRoot(name)) {
			continue;
		}
		bool replaced = false;
		for (s32 i = 0; i < kSlotCount; i++) {
			replaced = replaced || p.importMember[i] == name;
		}
		if (replaced) {
			continue;
		}
		u32 size = 0;
		void *data = modArchiveExtractAlloc(arc, idx, &size);
		ok = data && assetArchiveWriterAddPublicMem(w->typed, name, data, size, "template") == 0;
		free(data);
	}
	if (arc) {
		modArchiveClose(arc);
	}
	if (!ok) {
		s_logPayloadFail("template", "archive", s_WeaponEditTemplateArchive);
		return s_failPayload(w);
	}
	return true;
}

bool s_addCatalogPayloads(Writer *w, const SavePlan &p)
{
	const Slot *slots = s_slots();
	for (s32 i = 0; i < kSlotCount; i++) {
		if (!p.catalogWanted[i]) {
			continue;
		}
		std::string bytes;
		const bool ok = !p.catalogMember[i].empty() && s_readPayloadSource(p.catalogSource[i], &bytes)
			&& assetArchiveWriterAddPublicMem(w->typed, p.catalogMember[i].c_str(), bytes.data(), (u32)bytes.size(),
				   slots[i].name) == 0;
		if (!ok) {
			s_logPayloadFail((std::string(slots[i].name) + "_ref").c_str(), "ref", slots[i].ref);
			return s_failPayload(w);
		}
	}
	return true;
}

/* Import members, catalog payloads and their sources, and the effective names. */
void s_planPayloads(SavePlan *p)
{
	const Slot *slots = s_slots();
	for (s32 i = 0; i < kSlotCount; i++) {
		if (slots[i].path[0]) {
			char member[WEAPON_SAVE_MEMBER_MAX + 64];
			if (weaponSaveImportMemberName(s_folderFor(slots[i]), slots[i].path, member, sizeof(member))) {
				p->importMember[i] = member;
			}
			continue;
		}
		const bool templateSupplies = (i == kSlotModel && s_WeaponEditTemplateModelFile[0])
			|| (i == kSlotAnimation && s_WeaponEditTemplateAnimationFile[0]);
		if (templateSupplies || !slots[i].ref[0] || !s_hasColon(slots[i].ref)) {
			continue;
		}
		// An unresolved source or extension fails when the payload is added, after the earlier members.
		p->catalogWanted[i] = true;
		char source[FS_PATH_MAX + 1];
		if (!weaponResolveCatalogPayloadSource(slots[i].type, slots[i].ref, source, sizeof(source))) {
			continue;
		}
		p->catalogSource[i] = source;
		char ext[64] = "";
		if (slots[i].catalogExt) {
			s_copy(ext, sizeof(ext), slots[i].catalogExt);
		} else {
			weaponExtFromRef(source, ext, sizeof(ext));
		}
		char file[WEAPON_ID_SIZE];
		if (!ext[0] || !fsIdToFileName(slots[i].ref, file, sizeof(file))) {
			continue;
		}
		p->catalogMember[i] = std::string(s_folderFor(slots[i])) + "/catalog_" + file + ext;
	}
	for (s32 i = 0; i < kSlotCount; i++) {
		const std::string &imported = p->importMember[i];
		const std::string &catalog = p->catalogMember[i];
		std::string v = imported;
		if (v.empty() && i == kSlotModel) {
			v = s_WeaponEditTemplateModelFile;
		}
		if (v.empty() && i == kSlotAnimation) {
			v = s_WeaponEditTemplateAnimationFile;
		}
		if (v.empty()) {
			v = catalog;
		}
		if (v.empty() && i == kSlotModel) {
			v = slots[i].ref;
		}
		p->effective[i] = v;
	}
}

bool s_addRoots(Writer *w, const char *graph, const std::string &ini, const std::string &manifest)
{
	const bool ok = assetArchiveWriterAddDescriptor(w->typed, "weapon.ini", ini.data(), (u32)ini.size()) == 0
		&& assetArchiveWriterAddManifestJson(w->typed, manifest.data(), (u32)manifest.size()) == 0
		&& assetArchiveWriterAddPublicMem(w->typed, "behavior.graph.json", graph, (u32)strlen(graph), "behavior_graph")
			== 0
		&& assetArchiveWriterAddPublicMem(w->typed, "nested_payloads.json", s_WeaponEditNested,
			   (u32)strlen(s_WeaponEditNested), "nested_payloads")
			== 0;
	if (!ok) {
		w->abort();
		return weaponSaveFail("ARCHIVE_ROOTS_FAIL", "Could not write weapon archive roots");
	}
	return true;
}

bool s_finish(Writer *w)
{
	const bool metadata = assetArchiveWriterFinishMetadata(w->typed) == 0;
	free(w->typed);
	w->typed = nullptr;
	if (!metadata) {
		w->abort();
		return weaponSaveFail("ARCHIVE_FINISH_FAIL", "Could not finalize .qvweapon archive");
	}
	mod_archive_writer_t *zip = w->zip;
	w->zip = nullptr; // finish frees the writer, also when it fails
	if (modArchiveFinish(zip) != 0) {
		return weaponSaveFail("ARCHIVE_FINISH_FAIL", "Could not finalize .qvweapon archive");
	}
	return true;
}

/* Rescan, enable, apply; false (failed with its stage) when the manager does not take the mod. */
bool s_register(const SavePlan &p)
{
	modmgrRescanDirectory();
	s32 found = -1;
	for (s32 i = 0; i < modmgrGetCount() && found < 0; i++) {
		const char *id = modmgrGetModId(i);
		if (id && !strcmp(id, p.names.mod_id)) {
			found = i;
		}
	}
	if (found < 0) {
		return weaponSaveFail("MODDISCOVER_FAIL", "Saved .qvweapon, but Mod Manager did not discover it");
	}
	if (!modmgrGetModValid(found)) {
		const char *why = modmgrGetModValidationError(found);
		char msg[WEAPON_SAVE_STATUS_SIZE + 64];
		snprintf(msg, sizeof(msg), "Saved .qvweapon, but Mod Manager rejected it: %s",
			why && why[0] ? why : "invalid mod manifest");
		return weaponSaveFail("MODINVALID", msg);
	}
	modmgrSetEnabled(found, 1);
	if (!modmgrGetModEnabled(found)) {
		return weaponSaveFail("MODENABLE_FAIL", "Saved .qvweapon, but Mod Manager could not enable it");
	}
	sysLogPrintf(LOG_NOTE, "WEAPONMOD.SAVE.APPLY_BEGIN catalog=%s mod_id=%s", p.names.catalog_id, p.names.mod_id);
	modmgrApplyChanges();
	qvguiModManagerRefreshSnapshot();
	weaponToolRefresh();
	s_copy(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), p.names.catalog_id);
	return true;
}

} // namespace

extern "C" bool weaponToolSaveCustom(void)
{
	s_WeaponSaveLastStage[0] = '\0';
	if (!s_WeaponEditActive) {
		return weaponSaveFail("NO_TEMPLATE", "Create a template before saving");
	}
	SavePlan p;
	p.display = s_WeaponSaveDisplayName[0] ? s_WeaponSaveDisplayName : s_editDisplayName();
	p.creator = s_WeaponSaveCreator[0] ? s_WeaponSaveCreator : weaponActiveAgentName();
	if (!weaponSaveNamesForDisplayName(p.display.c_str(), &p.names)) {
		s_WeaponEditSlug[0] = '\0';
		return weaponSaveFail("BAD_DISPLAY_NAME", "Use a valid display name for the catalog name");
	}
	s_copy(s_WeaponEditSlug, sizeof(s_WeaponEditSlug), p.names.slug);
	if (weaponEditSetDisplayName && weaponEditSetCatalogId) {
		weaponEditSetDisplayName(p.display.c_str());
		weaponEditSetCatalogId(p.names.catalog_id);
	}
	const std::string modsDir = s_modsDir();
	const std::string weaponsDir = modsDir + "/Weapons";
	const std::string modDir = weaponsDir + "/" + p.names.slug;
	const std::string archive = modDir + "/" + p.names.slug + ".qvweapon";
	sysLogPrintf(LOG_NOTE,
		"WEAPONMOD.SAVE.BEGIN catalog=%s mod_id=%s template=%s display='%s' creator='%s' dual=%d archive='%s'",
		p.names.catalog_id, p.names.mod_id, s_logText(s_orNone(s_WeaponEditTemplateId)).c_str(),
		s_logText(p.display.c_str()).c_str(), s_logText(p.creator.c_str()).c_str(), s_WeaponEditDualWieldable ? 1 : 0,
		p.names.archive);

	char *graph = weaponGraphBuilderText ? weaponGraphBuilderText() : nullptr;
	char err[192] = "weapon graph support is not part of this program";
	if (graph && weaponDefaultGraph && weaponReplaceJsonStringField && weaponGraphValidateJson) {
		if (!graph[0]) {
			weaponDefaultGraph(p.names.catalog_id, graph, WEAPON_EDIT_GRAPH_SIZE);
		} else {
			weaponReplaceJsonStringField(graph, WEAPON_EDIT_GRAPH_SIZE, "asset_id", p.names.catalog_id);
		}
		err[0] = '\0';
	}
	if (err[0] || weaponGraphValidateJson(ASSET_WEAPON, graph, (u32)strlen(graph), err, sizeof(err)) != 0) {
		char msg[WEAPON_SAVE_STATUS_SIZE + 32];
		snprintf(msg, sizeof(msg), "Graph validation failed: %s", err);
		return weaponSaveFail("GRAPH_FAIL", msg);
	}
	if (!s_makeDir(modsDir) || !s_makeDir(weaponsDir)) {
		return weaponSaveFail("MKDIR_ROOT_FAIL", "Could not create mods/Weapons/");
	}
	if (!s_makeDir(modDir)) {
		return weaponSaveFail("MKDIR_MOD_FAIL", "Could not create weapon mod folder");
	}
	s_planPayloads(&p);
	Writer w;
	w.zip = modArchiveBegin(archive.c_str());
	w.typed = w.zip ? (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer)) : nullptr;
	if (!w.typed || assetArchiveWriterInit(w.typed, w.zip, "weapon", p.names.catalog_id) != 0) {
		w.abort();
		return weaponSaveFail("ARCHIVE_BEGIN_FAIL", "Could not create .qvweapon archive");
	}
	assetArchiveWriterSetProvenance(w.typed, "weapon_creator", "", -1, s_WeaponEditTemplateId);
	if (!s_addImports(&w, p) || !s_addTemplateMembers(&w, p) || !s_addCatalogPayloads(&w, p)) {
		return false;
	}
	const std::string ini = s_weaponIni(p);
	if (ini.size() > kDocumentMax) {
		w.abort();
		return weaponSaveFail("WEAPON_INI_TOO_LARGE", "weapon.ini is too large");
	}
	const std::string manifest = s_manifest(p);
	if (manifest.size() > kDocumentMax) {
		w.abort();
		return weaponSaveFail("MANIFEST_TOO_LARGE", "manifest.json is too large");
	}
	if (!s_addRoots(&w, graph, ini, manifest) || !s_finish(&w)) {
		return false;
	}
	sysLogPrintf(LOG_NOTE, "WEAPONMOD.SAVE.ARCHIVE_OK catalog=%s archive='%s'", p.names.catalog_id, p.names.archive);

	if (const char *stage = s_writeModJson(modDir + "/mod.json", s_modJson(p))) {
		return weaponSaveFail(stage, !strcmp(stage, "MODJSON_OPEN_FAIL") ? "Saved .qvweapon but could not write mod.json"
																		 : "Saved .qvweapon but mod.json write failed");
	}
	sysLogPrintf(LOG_NOTE, "WEAPONMOD.SAVE.MODJSON_OK catalog=%s mod_id=%s path='%s'", p.names.catalog_id,
		p.names.mod_id, p.names.mod_json);
	if (!s_register(p)) {
		return false;
	}
	char status[WEAPON_SAVE_STATUS_SIZE];
	snprintf(status, sizeof(status), "Saved, enabled, and catalog updated: %s", p.names.catalog_id);
	s_setStatus(true, status);
	s_WeaponSaveComplete = true;
	s_copy(s_WeaponSaveLastStage, sizeof(s_WeaponSaveLastStage), "OK");
	sysLogPrintf(LOG_NOTE, "WEAPONMOD.SAVE.OK catalog=%s mod_id=%s archive='%s'", p.names.catalog_id, p.names.mod_id,
		p.names.archive);
	return true;
}

// [SECTION] modal

extern "C" void weaponOpenSaveModal(void)
{
	if (!s_WeaponEditActive) {
		s_setStatus(false, "Create a template before saving");
		return;
	}
	s_copy(s_WeaponSaveCreator, sizeof(s_WeaponSaveCreator), weaponActiveAgentName());
	const char *name = s_editDisplayName();
	s_copy(s_WeaponSaveDisplayName, sizeof(s_WeaponSaveDisplayName), name[0] ? name : "Custom Weapon");
	s_WeaponSaveStatus[0] = '\0';
	s_WeaponSaveStatusOk = true;
	s_WeaponSaveComplete = false;
	s_WeaponSaveModalOpen = true;
}

extern "C" void weaponSaveResetModal(const char *displayName, const char *creator)
{
	s_copy(s_WeaponSaveDisplayName, sizeof(s_WeaponSaveDisplayName), displayName);
	s_copy(s_WeaponSaveCreator, sizeof(s_WeaponSaveCreator), creator);
	s_WeaponSaveStatus[0] = '\0';
	s_WeaponSaveStatusOk = true;
	s_WeaponSaveComplete = false;
	s_WeaponSaveModalOpen = false;
}

extern "C" void weaponSaveCloseModal(void)
{
	s_WeaponSaveModalOpen = false;
}

extern "C" bool weaponSaveModalIsOpen(void)
{
	return s_WeaponSaveModalOpen;
}

extern "C" bool weaponSaveIsComplete(void)
{
	return s_WeaponSaveComplete;
}

extern "C" const char *weaponSaveStatusText(void)
{
	return s_WeaponSaveStatus;
}

extern "C" bool weaponSaveStatusOk(void)
{
	return s_WeaponSaveStatusOk;
}

extern "C" void weaponSaveSetCreator(const char *creator)
{
	s_copy(s_WeaponSaveCreator, sizeof(s_WeaponSaveCreator), creator);
}

extern "C" const char *weaponSaveCreator(void)
{
	return s_WeaponSaveCreator;
}

extern "C" void weaponSaveSetDisplayName(const char *name)
{
	s_copy(s_WeaponSaveDisplayName, sizeof(s_WeaponSaveDisplayName), name);
}

extern "C" const char *weaponSaveDisplayName(void)
{
	return s_WeaponSaveDisplayName;
}

extern "C" void weaponRenderSaveModal(float scale)
{
	if (!s_WeaponSaveModalOpen) {
		return;
	}
	qvguiPopupDarkenBehind(0.55f);
	if (!ImGui::IsPopupOpen(kPopupId)) {
		ImGui::OpenPopup(kPopupId);
	}
	const ImGuiViewport *vp = ImGui::GetMainViewport();
	f32 width = 520.0f * scale;
	if (width > vp->Size.x - 80.0f * scale) {
		width = vp->Size.x - 80.0f * scale;
	}
	if (width < 420.0f * scale) {
		width = 420.0f * scale;
	}
	ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Appearing,
		ImVec2(0.5f, 0.5f));
	ImGui::SetNextWindowSize(ImVec2(width, 0.0f));
	const ImVec4 bg(0.035f, 0.045f, 0.065f, 0.98f);
	ImGui::PushStyleColor(ImGuiCol_WindowBg, bg);
	ImGui::PushStyleColor(ImGuiCol_PopupBg, bg);
	bool open = true;
	const bool shown = ImGui::BeginPopupModal(kPopupId, &open, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
	ImGui::PopStyleColor(2);
	if (!shown) {
		// The close box (or anything else that closed the popup) closes the modal.
		s_WeaponSaveModalOpen = open && ImGui::IsPopupOpen(kPopupId);
		return;
	}
	const bool locked = s_WeaponSaveComplete;
	ImGui::BeginDisabled(locked);
	ImGui::TextUnformatted("Creator");
	ImGui::SetNextItemWidth(-1.0f);
	ImGui::InputText("##Creator", s_WeaponSaveCreator, sizeof(s_WeaponSaveCreator));
	ImGui::TextUnformatted("Display Name");
	ImGui::SetNextItemWidth(-1.0f);
	ImGui::InputText("##Display Name", s_WeaponSaveDisplayName, sizeof(s_WeaponSaveDisplayName));
	ImGui::EndDisabled();
	ImGui::Separator();
	weapon_save_names names;
	const bool valid = weaponSaveNamesForDisplayName(s_WeaponSaveDisplayName, &names);
	if (valid) {
		char line[256];
		snprintf(line, sizeof(line), "Catalog Name: %s", names.catalog_id);
		ImGui::TextUnformatted(line);
		snprintf(line, sizeof(line), "Output: %s", names.archive);
		ImGui::TextUnformatted(line);
	} else {
		ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
		ImGui::TextUnformatted("Catalog Name: (enter a valid display name)");
		ImGui::PopStyleColor();
	}
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
	ImGui::TextUnformatted("Saving enables the mod and rebuilds the catalog immediately.");
	ImGui::PopStyleColor();
	if (s_WeaponSaveStatus[0]) {
		const ImVec4 colour = s_WeaponSaveStatusOk ? ImVec4(0.55f, 0.9f, 0.68f, 0.92f) : qvguiVec4TextWarning(240);
		ImGui::PushStyleColor(ImGuiCol_Text, colour);
		ImGui::PushTextWrapPos(0.0f);
		ImGui::TextUnformatted(s_WeaponSaveStatus);
		ImGui::PopTextWrapPos();
		ImGui::PopStyleColor();
	}
	ImGui::Separator();
	bool close = false;
	if (!locked) {
		const bool canSave = valid && s_WeaponSaveCreator[0] && s_WeaponEditTemplateArchive[0];
		ImGui::BeginDisabled(!canSave);
		if (QvButton("Create + Enable", 152.0f * scale, 28.0f * scale) && canSave) {
			weaponToolSaveCustom();
		}
		ImGui::EndDisabled();
		ImGui::SameLine();
		close = QvButton("Cancel", 92.0f * scale, 28.0f * scale);
	} else {
		close = QvButton("Done", 92.0f * scale, 28.0f * scale);
	}
	if (close || !open) {
		s_WeaponSaveModalOpen = false;
		ImGui::CloseCurrentPopup();
	}
	ImGui::EndPopup();
}
