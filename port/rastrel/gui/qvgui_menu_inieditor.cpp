/*
 * Two tools of the modding hub over the component INI files the asset
 * catalog reads for every registered asset:
 *
 * - the INI editor (tool 1) lists every catalog asset whose type has a
 *   component INI file, shows that file line by line and lets the player
 *   edit the values of mod assets and save the file back. Base-game assets
 *   are read-only. The editor holds at most 64 records of a file; a file
 *   beyond what it can hold (more lines, longer lines, keys or values,
 *   control characters) is shown but never saved, since saving it would
 *   drop or split lines. Lines without "=" go back to the file as they were
 *   read, and a save replaces the file atomically.
 * - the model scale tool (tool 2) lists characters and bodies, shows a
 *   rotating preview of the selected one and reports the model_scale of its
 *   mesh INI. It only reads. A mesh_archive value in a mod's body.ini is an
 *   outside name: it must stay inside the mod (no absolute, "$" or ".."
 *   names) before it is joined to the body archive.
 *
 * Index:
 *   [SECTION] asset types
 *   [SECTION] line records
 *   [SECTION] INI editor
 *   [SECTION] INI editor page
 *   [SECTION] scale sources
 *   [SECTION] scale tool page
 */
#include "qvgui_inieditor.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fs.h"
#include "modini.h"
#include "platform.h"
#include "qvgui.h"
#include "qvgui_charpreview.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "system.h"

// [SECTION] asset types

const asset_type_e s_AllTypes[INI_EDITOR_TYPE_COUNT] = {
	ASSET_MAP, ASSET_CHARACTER, ASSET_SKIN, ASSET_BOT_VARIANT, ASSET_WEAPON, ASSET_PROJECTILE, ASSET_ENTITY,
	ASSET_ARENA, ASSET_BODY, ASSET_HEAD, ASSET_MODEL, ASSET_ANIMATION, ASSET_TEXTURES, ASSET_TEXTURE,
	ASSET_MATERIAL, ASSET_EFFECT, ASSET_SFX, ASSET_MUSIC, ASSET_AUDIO, ASSET_PROP, ASSET_VEHICLE, ASSET_MISSION,
	ASSET_GAMEMODE, ASSET_BOT_PROFILE, ASSET_SCENARIO, ASSET_HUD, ASSET_UI, ASSET_FONT, ASSET_LANG, ASSET_THEME,
	ASSET_TOOL,
};

const char *iniNameForType(asset_type_e type)
{
	static const char *const names[ASSET_TYPE_COUNT] = {
		"", "map.ini", "character.ini", "skin.ini", "bot.ini", "weapon.ini", "textures.ini", "sfx.ini", "music.ini",
		"prop.ini", "vehicle.ini", "mission.ini", "ui.ini", "tool.ini", "arena.ini", "body.ini", "head.ini",
		"animation.ini", "texture.ini", "gamemode.ini", "audio.ini", "hud.ini", "effect.ini", "mesh.ini", "lang.ini",
		"botprofile.ini", "projectile.ini", "entity.ini", "material.ini", "font.ini", "scenario.ini", "theme.ini",
	};
	return (u32)type < (u32)ASSET_TYPE_COUNT ? names[type] : "";
}

// [SECTION] line records

static bool s_isControl(unsigned char c);

/* Text from a mod or the catalog as a log line may carry it: control characters become '?'. */
static std::string s_printable(const char *text)
{
	std::string out = text ? text : "";
	for (char &c : out) {
		if (s_isControl((unsigned char)c) || c == '\t') {
			c = '?';
		}
	}
	return out;
}
#define LOGTEXT(x) s_printable(x).c_str()

static bool s_isBlank(char c)
{
	return c == ' ' || c == '\t';
}

static bool s_isControl(unsigned char c)
{
	return (c < 0x20 && c != '\t') || c == 0x7F;
}

/* Copies n bytes (cut to cap - 1); true when they all fit. */
static bool s_copyCut(char *dst, size_t cap, const char *src, size_t n)
{
	const bool fits = n < cap;
	if (!fits) {
		n = cap - 1;
	}
	memcpy(dst, src, n);
	dst[n] = '\0';
	return fits;
}

/* One piece of a line (its CR and LF already gone) as a record; false when something was cut. */
static bool s_classify(const char *p, size_t n, IniKV *kv)
{
	memset(kv, 0, sizeof(*kv));
	if (n == 0) {
		kv->is_blank = true;
		return true;
	}
	if (p[0] == '#' || p[0] == ';') {
		kv->is_comment = true;
		return s_copyCut(kv->key, sizeof(kv->key), p, n);
	}
	const char *eq = (const char *)memchr(p, '=', n);
	if (!eq) {
		return s_copyCut(kv->key, sizeof(kv->key), p, n);
	}
	kv->is_pair = true;
	size_t keyLen = (size_t)(eq - p);
	while (keyLen > 0 && s_isBlank(p[keyLen - 1])) {
		keyLen--;
	}
	const char *v = eq + 1;
	const char *end = p + n;
	while (v < end && s_isBlank(*v)) {
		v++;
	}
	const bool keyFits = s_copyCut(kv->key, sizeof(kv->key), p, keyLen);
	const bool valFits = s_copyCut(kv->val, sizeof(kv->val), v, (size_t)(end - v));
	return keyFits && valFits;
}

s32 iniEditorReadRecords(const char *data, size_t len, IniKV *out, s32 max, bool *beyond)
{
	bool over = false;
	s32 n = 0;
	size_t pos = 0;
	while (data && pos < len) {
		const char *nl = (const char *)memchr(data + pos, '\n', len - pos);
		const size_t lineEnd = nl ? (size_t)(nl - data) : len;
		size_t l = lineEnd - pos;
		while (l > 0 && (data[pos + l - 1] == '\r' || data[pos + l - 1] == '\n')) {
			l--;
		}
		const char *line = data + pos;
		for (size_t i = 0; i < l; i++) {
			if (s_isControl((unsigned char)line[i])) {
				over = true;
				break;
			}
		}
		if (l > INI_EDITOR_MAX_LINE) {
			over = true;
		}
		// A longer line is read as several pieces, each its own record.
		size_t at = 0;
		do {
			if (n >= max) {
				over = true;
				break;
			}
			const size_t piece = l - at < INI_EDITOR_MAX_LINE ? l - at : INI_EDITOR_MAX_LINE;
			if (!s_classify(line + at, piece, &out[n])) {
				over = true;
			}
			n++;
			at += piece;
		} while (at < l);
		if (n >= max && (at < l || lineEnd + 1 < len)) {
			over = true;
			break;
		}
		pos = lineEnd + 1;
	}
	if (beyond) {
		*beyond = over;
	}
	return n;
}

std::string iniEditorWriteRecords(const IniKV *records, s32 count)
{
	std::string text;
	for (s32 i = 0; i < count; i++) {
		const IniKV &kv = records[i];
		if (kv.is_blank) {
			text += '\n';
			continue;
		}
		text += kv.key;
		if (kv.is_pair) {
			text += " = ";
			// An edited value never carries control characters into the file.
			for (const char *c = kv.val; *c; c++) {
				if (!s_isControl((unsigned char)*c)) {
					text += *c;
				}
			}
		}
		text += '\n';
	}
	return text;
}

// [SECTION] INI editor

/* Bytes of a file the editor reads at all (its model holds about 25 KB). */
#define INI_EDITOR_MAX_FILE (1 << 20)

namespace {

struct IniEntry {
	char id[64];
	char dirpath[1024];
	asset_type_e type;
	int bundled;
};

IniEntry s_IniEntries[INI_EDITOR_MAX_ENTRIES];
s32 s_IniNumEntries = 0;
IniKV s_IniPairs[INI_EDITOR_MAX_RECORDS];
s32 s_IniNumPairs = 0;
s32 s_IniSelected = -1;
bool s_IniDirty = false;
char s_IniStatusMsg[128] = "";
bool s_IniStatusOk = true;
bool s_IniEmptyLogged = false;
/* The entry whose file the records hold (-1: none read), and whether it went beyond the editor's model. */
s32 s_IniLoadedIndex = -1;
bool s_IniBeyondLimits = false;

} // namespace

static void s_iniStatus(bool ok, const char *fmt, const char *arg)
{
	snprintf(s_IniStatusMsg, sizeof(s_IniStatusMsg), fmt, arg);
	s_IniStatusOk = ok;
}

struct IniCollect {
	s32 added;
	bool mods; /* this pass takes mod entries, else base-game ones */
};

static void iniCollectCallback(const asset_entry *entry, void *userdata)
{
	IniCollect *pass = (IniCollect *)userdata;
	if (!entry || s_IniNumEntries >= INI_EDITOR_MAX_ENTRIES || !iniNameForType(entry->type)[0] ||
			(entry->bundled == 0) != pass->mods) {
		return;
	}
	IniEntry &e = s_IniEntries[s_IniNumEntries++];
	snprintf(e.id, sizeof(e.id), "%s", entry->id);
	snprintf(e.dirpath, sizeof(e.dirpath), "%s", entry->dirpath);
	e.type = entry->type;
	e.bundled = entry->bundled;
	pass->added++;
}

void iniRefreshEntries(void)
{
	s_IniNumEntries = 0;
	// Mod entries first: the game's own assets alone fill the list's 256 rows, and the editor is for mods.
	for (const bool mods : { true, false }) {
		for (asset_type_e type : s_AllTypes) {
			IniCollect pass = { 0, mods };
			assetCatalogIterateByTypeIncludingDisabled(type, iniCollectCallback, &pass);
			if (pass.added > 0) {
				sysLogPrintf(LOG_NOTE, "modhub.ini: type=%d added=%d running_total=%d", (int)type, pass.added,
					s_IniNumEntries);
			}
		}
	}
	s32 mods = 0;
	for (s32 i = 0; i < s_IniNumEntries; i++) {
		mods += s_IniEntries[i].bundled == 0;
	}
	s_IniSelected = -1;
	s_IniNumPairs = 0;
	s_IniLoadedIndex = -1;
	s_IniBeyondLimits = false;
	s_IniDirty = false;
	s_IniStatusMsg[0] = '\0';
	s_IniStatusOk = true;
	s_IniEmptyLogged = false;
	sysLogPrintf(LOG_NOTE, "modhub.ini: refresh complete total=%d mod=%d base=%d", s_IniNumEntries, mods,
		s_IniNumEntries - mods);
}

/* "<folder>/<ini file>" of an entry; false for a bad index or a type without INI file. */
static bool s_iniPath(s32 index, char *out, size_t outSize)
{
	if (index < 0 || index >= s_IniNumEntries) {
		return false;
	}
	const IniEntry &e = s_IniEntries[index];
	const char *name = iniNameForType(e.type);
	if (!name[0]) {
		return false;
	}
	if (!e.dirpath[0]) {
		// No folder (the game's own assets live in archives): the name alone, never "/<file>" at the root.
		snprintf(out, outSize, "%s", name);
		return true;
	}
	const int n = snprintf(out, outSize, "%s/%s", e.dirpath, name);
	return n > 0 && (size_t)n < outSize;
}

void iniLoadFile(s32 index)
{
	char path[1056];
	if (!s_iniPath(index, path, sizeof(path))) {
		return;
	}
	const IniEntry &e = s_IniEntries[index];
	const char *name = iniNameForType(e.type);
	const s32 found = e.dirpath[0] ? fsFileSize(path) : -1;
	if (found > INI_EDITOR_MAX_FILE) {
		// Far beyond what the editor holds: not read at all, and never saved.
		s_IniNumPairs = 0;
		s_IniLoadedIndex = -1;
		s_IniDirty = false;
		s_iniStatus(false, "%s", "File exceeds the INI editor's limits");
		sysLogPrintf(LOG_WARNING, "modhub.ini: load refused id='%s' path='%s' (%d bytes, above %d)", LOGTEXT(e.id),
			LOGTEXT(path), found, INI_EDITOR_MAX_FILE);
		return;
	}
	u32 size = 0;
	char *data = found > 0 ? (char *)fsFileLoad(path, &size) : nullptr;
	if (found < 0 || (found > 0 && !data)) {
		s_IniNumPairs = 0;
		s_IniLoadedIndex = -1;
		// Edits of the entry left behind are gone; none may be saved over a file that was not read.
		s_IniDirty = false;
		s_iniStatus(false, "File not found: %s", name);
		sysLogPrintf(LOG_WARNING, "modhub.ini: load failed id='%s' path='%s' (not found)", LOGTEXT(e.id), LOGTEXT(path));
		return;
	}
	sysLogPrintf(LOG_NOTE, "modhub.ini: loading id='%s' path='%s'", LOGTEXT(e.id), LOGTEXT(path));
	s_IniNumPairs = iniEditorReadRecords(data, data ? size : 0, s_IniPairs, INI_EDITOR_MAX_RECORDS, &s_IniBeyondLimits);
	free(data);
	s_IniLoadedIndex = index;
	s_IniDirty = false;
	s_iniStatus(true, "Loaded: %s", name);
	s32 plain = 0, comments = 0, blanks = 0;
	for (s32 i = 0; i < s_IniNumPairs; i++) {
		comments += s_IniPairs[i].is_comment;
		blanks += s_IniPairs[i].is_blank;
		plain += !s_IniPairs[i].is_comment && !s_IniPairs[i].is_blank;
	}
	sysLogPrintf(LOG_NOTE, "modhub.ini: loaded id='%s' pairs=%d editable=%d comments=%d blanks=%d", LOGTEXT(e.id),
		s_IniNumPairs, plain, comments, blanks);
	if (s_IniBeyondLimits) {
		sysLogPrintf(LOG_WARNING, "modhub.ini: '%s' exceeds the editor's limits (%d lines of %d characters, keys of %d, "
			"values of %d, no control characters); the editor will not save it: edit it in a text editor",
			LOGTEXT(path), INI_EDITOR_MAX_RECORDS, INI_EDITOR_MAX_LINE, INI_EDITOR_KEY_MAX, INI_EDITOR_VAL_MAX);
	}
}

s32 iniSaveFile(s32 index)
{
	char path[1056];
	if (!s_iniPath(index, path, sizeof(path))) {
		return 0;
	}
	const IniEntry &e = s_IniEntries[index];
	const char *name = iniNameForType(e.type);
	if (s_IniLoadedIndex != index || !e.dirpath[0]) {
		// Nothing of this entry's file was read: there is nothing to write back.
		s_iniStatus(false, "%s", "Save failed (read-only?)");
		sysLogPrintf(LOG_WARNING, "modhub.ini: save failed id='%s' path='%s' (not loaded)", LOGTEXT(e.id), LOGTEXT(path));
		return 0;
	}
	if (s_IniBeyondLimits) {
		// The records do not hold the whole file: writing them would lose what they lack.
		s_iniStatus(false, "%s", "File exceeds the INI editor's limits");
		sysLogPrintf(LOG_WARNING, "modhub.ini: save refused id='%s' path='%s' (beyond the editor's limits)",
			LOGTEXT(e.id), LOGTEXT(path));
		return 0;
	}
	const std::string text = iniEditorWriteRecords(s_IniPairs, s_IniNumPairs);
	char full[FS_PATH_MAX + 64];
	fsFullPath(path, full, sizeof(full));
	// A file inside an archive cannot be rewritten in place.
	if (fsNestedArchiveSeparator(path) || platWriteFileAtomic(full, text.data(), text.size()) != 0) {
		s_iniStatus(false, "%s", "Save failed (read-only?)");
		sysLogPrintf(LOG_WARNING, "modhub.ini: save failed id='%s' path='%s' (open failed)", LOGTEXT(e.id), LOGTEXT(path));
		return 0;
	}
	s_IniDirty = false;
	s_iniStatus(true, "Saved: %s", name);
	sysLogPrintf(LOG_NOTE, "modhub.ini: saved id='%s' path='%s' pairs=%d", LOGTEXT(e.id), LOGTEXT(path), s_IniNumPairs);
	return 1;
}

s32 iniEditorEntryCount(void)
{
	return s_IniNumEntries;
}

const char *iniEditorEntryId(s32 index)
{
	return index >= 0 && index < s_IniNumEntries ? s_IniEntries[index].id : "";
}

s32 iniEditorFindEntry(const char *id)
{
	for (s32 i = 0; id && i < s_IniNumEntries; i++) {
		if (strcmp(s_IniEntries[i].id, id) == 0) {
			return i;
		}
	}
	return -1;
}

s32 iniEditorRecordCount(void)
{
	return s_IniNumPairs;
}

IniKV *iniEditorRecord(s32 index)
{
	return index >= 0 && index < s_IniNumPairs ? &s_IniPairs[index] : nullptr;
}

const char *iniEditorStatus(bool *ok)
{
	if (ok) {
		*ok = s_IniStatusOk;
	}
	return s_IniStatusMsg;
}

void iniEditorMarkDirty(void)
{
	s_IniDirty = true;
}

// [SECTION] INI editor page

/* A selectable row showing text from a mod as it is; its id comes from the index. */
static bool s_listRow(s32 index, const char *text, bool selected)
{
	ImGui::PushID(index);
	bool chosen;
	if (strstr(text, "##")) {
		// The GUI would hide what follows "##" in a label: draw the text beside an empty row.
		chosen = ImGui::Selectable("##row", selected);
		ImGui::SameLine(ImGui::GetStyle().ItemSpacing.x);
		ImGui::TextUnformatted(text);
	} else {
		chosen = ImGui::Selectable(text, selected);
	}
	ImGui::PopID();
	return chosen;
}

static void s_statusLine(const char *msg, bool ok, const char *idle)
{
	if (msg[0]) {
		ImGui::PushStyleColor(ImGuiCol_Text, ok ? qvguiVec4TintSuccess(255) : qvguiVec4TintDanger(255));
		ImGui::TextUnformatted(msg);
		ImGui::PopStyleColor();
	} else {
		ImGui::TextDisabled("%s", idle);
	}
}

static void s_coloredText(const ImVec4 &colour, const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, colour);
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

static void s_iniRecordRows(const IniEntry &e, f32 paneW, f32 scale)
{
	for (s32 i = 0; i < s_IniNumPairs; i++) {
		IniKV &kv = s_IniPairs[i];
		if (kv.is_blank) {
			ImGui::Spacing();
			continue;
		}
		if (kv.is_comment) {
			s_coloredText(ImVec4(0.5f, 0.5f, 0.5f, 0.8f), kv.key);
			continue;
		}
		char keyText[160];
		snprintf(keyText, sizeof(keyText), "%-20s", kv.key);
		s_coloredText(qvguiVec4TextWarning(200), keyText);
		if (!kv.is_pair) {
			// A section header has no value to edit; it is saved as it was read.
			continue;
		}
		ImGui::SameLine();
		f32 w = paneW - 200.0f * scale;
		if (w < 80.0f * scale) {
			w = 80.0f * scale;
		}
		ImGui::SetNextItemWidth(w);
		char inputId[24];
		snprintf(inputId, sizeof(inputId), "##ini_v%d", i);
		if (ImGui::InputText(inputId, kv.val, sizeof(kv.val)) && !s_IniDirty) {
			s_IniDirty = true;
			sysLogPrintf(LOG_NOTE, "modhub.ini: first edit in session id='%s' key='%s' value='%s'", LOGTEXT(e.id),
				LOGTEXT(kv.key), LOGTEXT(kv.val));
		}
	}
}

void renderIniEditor(float contentW, float contentH, float scale)
{
	const f32 listW = contentW * 0.3f;
	const f32 paneH = contentH - 36.0f * scale;
	if (ImGui::BeginChild("##ini_list", ImVec2(listW, paneH), ImGuiChildFlags_Border)) {
		if (s_IniNumEntries == 0) {
			ImGui::TextUnformatted("No mod assets with .ini files found.");
			if (!s_IniEmptyLogged) {
				s_IniEmptyLogged = true;
				sysLogPrintf(LOG_WARNING, "modhub.ini: entry list is empty (no catalog assets mapped to ini types)");
			}
		} else {
			s_IniEmptyLogged = false;
		}
		for (s32 i = 0; i < s_IniNumEntries; i++) {
			if (s_listRow(i, s_IniEntries[i].id, i == s_IniSelected) && !(i == s_IniSelected && s_IniDirty)) {
				// Another entry drops pending edits without asking.
				s_IniSelected = i;
				sysLogPrintf(LOG_NOTE, "modhub.ini: selected idx=%d id='%s' bundled=%d", i, LOGTEXT(s_IniEntries[i].id),
					s_IniEntries[i].bundled);
				iniLoadFile(i);
			}
		}
	}
	ImGui::EndChild();

	ImGui::SameLine();
	const f32 paneW = contentW - listW - ImGui::GetStyle().ItemSpacing.x;
	if (ImGui::BeginChild("##ini_edit", ImVec2(paneW, paneH), ImGuiChildFlags_Border)) {
		if (s_IniSelected < 0 || s_IniSelected >= s_IniNumEntries) {
			ImGui::TextUnformatted("Select a mod entry from the list.");
		} else {
			const IniEntry &e = s_IniEntries[s_IniSelected];
			s_coloredText(qvguiVec4TitleGlow(255), e.id);
			ImGui::TextDisabled("[%s]", iniNameForType(e.type));
			ImGui::Separator();
			if (s_IniNumPairs == 0) {
				ImGui::TextUnformatted("(empty or not found)");
			}
			s_iniRecordRows(e, paneW, scale);
		}
	}
	ImGui::EndChild();

	ImGui::Separator();
	s_statusLine(s_IniStatusMsg, s_IniStatusOk, "INI Editor \xE2\x80\x94 edit mod manifests");
	if (s_IniSelected >= 0 && s_IniSelected < s_IniNumEntries && s_IniEntries[s_IniSelected].bundled == 0) {
		// Base-game assets are read-only: only mod entries get a Save button.
		ImGui::SameLine(contentW - 90.0f * scale);
		ImGui::BeginDisabled(!s_IniDirty);
		if (QvButton("Save", 80.0f * scale, 28.0f * scale)) {
			iniSaveFile(s_IniSelected);
		}
		ImGui::EndDisabled();
	}
}

// [SECTION] scale sources

namespace {

struct ScaleEntry {
	char id[64];
	char scale_source[1024];
	int runtime_index;
	int bundled;
};

ScaleEntry s_ScaleEntries[INI_EDITOR_MAX_ENTRIES];
s32 s_ScaleNumEntries = 0;
s32 s_ScaleSelected = -1;
f32 s_ScaleOriginal = 1.0f;
f32 s_PreviewRotAngle = 0.0f;
char s_ScaleStatusMsg[160] = "";
bool s_ScaleStatusOk = true;

} // namespace

bool scaleCopyPath(char *out, size_t outSize, const char *path)
{
	if (!out || outSize == 0) {
		return false;
	}
	out[0] = '\0';
	if (!path) {
		return false;
	}
	const size_t n = strlen(path);
	if (n >= outSize) {
		// A cut path names another file.
		return false;
	}
	memcpy(out, path, n + 1);
	return n > 0;
}

bool scalePathHasMeshIniMember(const char *path)
{
	static const char suffix[] = "::mesh.ini";
	const size_t n = path ? strlen(path) : 0;
	return n > sizeof(suffix) - 2 && strcmp(path + n - (sizeof(suffix) - 1), suffix) == 0;
}

bool scaleResolveRelativeArchiveMember(const char *archive, const char *member, char *out, size_t outSize)
{
	if (!archive || !archive[0] || !member || !member[0] || !out || outSize == 0) {
		return false;
	}
	const int n = snprintf(out, outSize, "%s::%s", archive, member);
	if (n <= 0 || (size_t)n >= outSize) {
		out[0] = '\0';
		return false;
	}
	return true;
}

bool scaleBuildMeshIniSource(const char *meshArchive, char *out, size_t outSize)
{
	if (!meshArchive || !meshArchive[0]) {
		return false;
	}
	if (scalePathHasMeshIniMember(meshArchive)) {
		return scaleCopyPath(out, outSize, meshArchive);
	}
	return scaleResolveRelativeArchiveMember(meshArchive, "mesh.ini", out, outSize);
}

/* A component INI of an archive, parsed; false when it is missing, empty or has no section. */
static bool s_parseMember(const char *name, ini_section *out)
{
	u32 size = 0;
	char *data = (char *)fsFileLoad(name, &size);
	if (!data) {
		return false;
	}
	const bool ok = size > 0 && iniParseBuffer(name, data, size, out) != 0;
	free(data);
	return ok;
}

bool scaleBuildMeshIniFromBodyArchive(const char *bodyArchive, char *out, size_t outSize)
{
	char member[1100];
	if (!bodyArchive || !bodyArchive[0] || !scaleResolveRelativeArchiveMember(bodyArchive, "body.ini", member,
			sizeof(member))) {
		return false;
	}
	static ini_section s_Body;
	if (!s_parseMember(member, &s_Body)) {
		return false;
	}
	const char *mesh = iniGet(&s_Body, "mesh_archive", "");
	// The value comes from the mod: it must stay below the archive it names a member of.
	const char *reason = nullptr;
	if (!mesh[0] || !fsOutsideNameCheck(mesh, FSNAME_NESTED, &reason)) {
		if (mesh[0]) {
			sysLogPrintf(LOG_WARNING, "modhub.scale: '%s' names mesh_archive '%s' outside the mod (%s); skipped",
				LOGTEXT(member), LOGTEXT(mesh), reason ? reason : "refused");
		}
		return false;
	}
	char meshArchive[1100];
	if (strstr(mesh, "::")) {
		if (!scaleCopyPath(meshArchive, sizeof(meshArchive), mesh)) {
			return false;
		}
	} else if (!scaleResolveRelativeArchiveMember(bodyArchive, mesh, meshArchive, sizeof(meshArchive))) {
		return false;
	}
	return scaleBuildMeshIniSource(meshArchive, out, outSize);
}

static void s_scaleAppend(const asset_entry *entry, const char *source)
{
	if (s_ScaleNumEntries >= INI_EDITOR_MAX_ENTRIES) {
		return;
	}
	ScaleEntry &e = s_ScaleEntries[s_ScaleNumEntries++];
	snprintf(e.id, sizeof(e.id), "%s", entry->id);
	snprintf(e.scale_source, sizeof(e.scale_source), "%s", source);
	e.runtime_index = entry->runtime_index;
	e.bundled = entry->bundled;
}

static void scaleCollectCallback(const asset_entry *entry, void *userdata)
{
	(void)userdata;
	char source[1024];
	if (entry && s_ScaleNumEntries < INI_EDITOR_MAX_ENTRIES && entry->ext.character.bodyfile[0] &&
			scaleBuildMeshIniFromBodyArchive(entry->ext.character.bodyfile, source, sizeof(source))) {
		s_scaleAppend(entry, source);
	}
}

static void scaleCollectBodyCallback(const asset_entry *entry, void *userdata)
{
	(void)userdata;
	if (!entry || s_ScaleNumEntries >= INI_EDITOR_MAX_ENTRIES) {
		return;
	}
	const char *mesh = entry->ext.body.mesh_archive;
	// A mod body's field is its body.ini's own text; the game's own are the catalog's paths.
	if (!entry->bundled && mesh[0] && !fsOutsideNameCheck(mesh, FSNAME_NESTED, nullptr)) {
		return;
	}
	char source[1024];
	if (scaleBuildMeshIniSource(mesh, source, sizeof(source))) {
		s_scaleAppend(entry, source);
	}
}

void scaleRefreshEntries(void)
{
	s_ScaleNumEntries = 0;
	assetCatalogIterateByTypeIncludingDisabled(ASSET_CHARACTER, scaleCollectCallback, nullptr);
	assetCatalogIterateByTypeIncludingDisabled(ASSET_BODY, scaleCollectBodyCallback, nullptr);
	s_ScaleSelected = -1;
	s_ScaleOriginal = 1.0f;
	s_ScaleStatusMsg[0] = '\0';
	s_ScaleStatusOk = true;
}

bool scaleReadSourceScale(const char *source, f32 *out)
{
	static ini_section s_Mesh;
	if (!source || !source[0] || !s_parseMember(source, &s_Mesh)) {
		return false;
	}
	const f32 v = iniGetFloat(&s_Mesh, "model_scale", 1.0f);
	if (!(v > 0.0f)) {
		return false;
	}
	if (out) {
		*out = v;
	}
	return true;
}

void scaleSelectEntry(s32 index)
{
	if (index < 0 || index >= s_ScaleNumEntries) {
		return;
	}
	s_ScaleSelected = index;
	s_PreviewRotAngle = 0.0f;
	f32 v = 1.0f;
	if (scaleReadSourceScale(s_ScaleEntries[index].scale_source, &v)) {
		s_ScaleOriginal = v;
		snprintf(s_ScaleStatusMsg, sizeof(s_ScaleStatusMsg), "Loaded source scale: %.4f", (double)v);
		s_ScaleStatusOk = true;
	} else {
		s_ScaleOriginal = 1.0f;
		snprintf(s_ScaleStatusMsg, sizeof(s_ScaleStatusMsg), "%s", "Scale source missing model_scale.");
		s_ScaleStatusOk = false;
	}
}

s32 scaleEditorEntryCount(void)
{
	return s_ScaleNumEntries;
}

const char *scaleEditorEntryId(s32 index)
{
	return index >= 0 && index < s_ScaleNumEntries ? s_ScaleEntries[index].id : "";
}

const char *scaleEditorEntrySource(s32 index)
{
	return index >= 0 && index < s_ScaleNumEntries ? s_ScaleEntries[index].scale_source : "";
}

f32 scaleEditorOriginal(void)
{
	return s_ScaleOriginal;
}

const char *scaleEditorStatus(bool *ok)
{
	if (ok) {
		*ok = s_ScaleStatusOk;
	}
	return s_ScaleStatusMsg;
}

// [SECTION] scale tool page

static void s_scalePreview(const ScaleEntry &e, f32 paneW, f32 scale)
{
	s_PreviewRotAngle += 0.8f * ImGui::GetIO().DeltaTime;
	qvguiCharPreviewSetRotY(s_PreviewRotAngle);
	qvguiCharPreviewRequest("", e.id);
	f32 side = 160.0f * scale;
	if (side > paneW * 0.5f) {
		side = paneW * 0.5f;
	}
	const f32 x = (paneW - side) * 0.5f;
	if (x > 0.0f) {
		ImGui::SetCursorPosX(x);
	}
	const u32 tex = qvguiCharPreviewGetTextureId();
	if (tex && qvguiCharPreviewIsReady()) {
		// The preview's rows are bottom-up.
		ImGui::Image((ImTextureID)(intptr_t)tex, ImVec2(side, side), ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
	} else {
		ImGui::Dummy(ImVec2(side, side));
		ImGui::SameLine();
		ImGui::TextUnformatted("[preview loading...]");
	}
}

void renderScaleTool(float contentW, float contentH, float scale)
{
	const f32 listW = contentW * 0.3f;
	const f32 paneH = contentH - 36.0f * scale;
	if (ImGui::BeginChild("##scale_list", ImVec2(listW, paneH), ImGuiChildFlags_Border)) {
		if (s_ScaleNumEntries == 0) {
			ImGui::TextUnformatted("No character or body mesh sources found.");
		}
		for (s32 i = 0; i < s_ScaleNumEntries; i++) {
			if (s_listRow(i, s_ScaleEntries[i].id, i == s_ScaleSelected)) {
				scaleSelectEntry(i);
			}
		}
	}
	ImGui::EndChild();

	ImGui::SameLine();
	const f32 paneW = contentW - listW - ImGui::GetStyle().ItemSpacing.x;
	if (ImGui::BeginChild("##scale_right", ImVec2(paneW, paneH), ImGuiChildFlags_Border,
			ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse)) {
		if (s_ScaleSelected < 0 || s_ScaleSelected >= s_ScaleNumEntries) {
			ImGui::TextUnformatted("Select a character from the list.");
		} else {
			const ScaleEntry &e = s_ScaleEntries[s_ScaleSelected];
			s_scalePreview(e, paneW, scale);
			ImGui::Separator();
			s_coloredText(qvguiVec4TitleGlow(255), e.id);
			const size_t n = strlen(e.scale_source);
			char shown[64];
			snprintf(shown, sizeof(shown), "...%s", n > 50 ? e.scale_source + n - 50 : e.scale_source);
			ImGui::TextUnformatted(shown);
			ImGui::Text("Source scale: %.4f", (double)s_ScaleOriginal);
			ImGui::TextDisabled("Edit model_scale in mesh.ini.");
			ImGui::TextDisabled("Restart or rescan to apply changes.");
		}
	}
	ImGui::EndChild();

	ImGui::Separator();
	s_statusLine(s_ScaleStatusMsg, s_ScaleStatusOk, "Model Scale Tool \xE2\x80\x94 inspect mesh source scale");
}
