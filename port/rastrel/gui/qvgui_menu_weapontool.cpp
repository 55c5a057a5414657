/*
 * The modding hub's Weapons tool: the weapon list, the previews of the
 * selected weapon's archive, the template start that opens the creator and
 * the discovery of the template's asset references.
 *
 * Template archives come from mods and the extracted base assets, so they
 * are outside data: members are read through the ZIP reader (its size caps
 * apply), texts are cut to their fixed buffers, and previews are drawn
 * unformatted. Base-game weapons are never written: a template always
 * becomes a new mod through the save.
 *
 * The builder (display name, catalog id, graph text, status line) and the
 * graph compiler live in libraries that programs without the weapon creator
 * leave out; their functions are weak here and the tool does nothing while
 * they are missing.
 *
 * [SECTION] state
 * [SECTION] small utilities
 * [SECTION] string readers
 * [SECTION] archives and previews
 * [SECTION] template start
 * [SECTION] list view
 */
#include "qvgui_weapontool.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fs.h"
#include "identity.h"
#include "imgui.h"
#include "modarchive.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "qvgui_weapongraph_builder.h"
#include "qvgui_weaponsave.h"
#include "system.h"
#include "weapon_graph_archive.h"

// The weapon creator's builder and the graph archive reader are linked only
// into programs that carry the creator.
#pragma weak weaponSetStatus
#pragma weak weaponStatusText
#pragma weak weaponStatusOk
#pragma weak weaponCatalogSlugForDisplayName
#pragma weak weaponEditSetDisplayName
#pragma weak weaponEditDisplayName
#pragma weak weaponEditSetCatalogId
#pragma weak weaponEditCatalogId
#pragma weak weaponGraphBuilderText
#pragma weak weaponGraphBuilderClear
#pragma weak weaponGraphBuilderLoadEditModelFromJson
#pragma weak weaponGraphBuilderSeedSingleShot
#pragma weak weaponDefaultGraph
#pragma weak weaponReplaceJsonStringField
#pragma weak weaponGraphArchiveReadTextFile
#pragma weak weaponSaveResetModal

// [SECTION] state

extern "C" {

char s_WeaponSelectedId[WEAPON_ID_SIZE];
// Id whose archive path and previews the buffers below hold. The detail pane reloads whenever this
// differs from the id of the selected weapon, so emptying it is enough to force a fresh read.
char s_WeaponLoadedId[WEAPON_ID_SIZE];
// Empty means no path could be worked out for the weapon; the template start refuses to run in
// that state.
char s_WeaponArchivePath[WEAPON_PATH_SIZE];
char s_WeaponIniPreview[WEAPON_INI_PREVIEW_SIZE];
char s_WeaponGraphPreview[WEAPON_GRAPH_PREVIEW_SIZE];
char s_WeaponNestedPreview[WEAPON_NESTED_SIZE];

// Becomes true once a template start has run to its end. The detail pane offers the button that
// reopens the creator only from then on.
bool s_WeaponEditActive = false;
bool s_WeaponMeshPickerShowNonWeapon = false;
char s_WeaponMeshPickerSelected[WEAPON_ID_SIZE];
bool s_WeaponEditDualWieldable = false;
char s_WeaponEditTemplateId[WEAPON_ID_SIZE];
// Copied from s_WeaponArchivePath at template start, so selecting another weapon in the list does
// not change the archive that the edit draws on.
char s_WeaponEditTemplateArchive[WEAPON_PATH_SIZE];
char s_WeaponEditSlug[WEAPON_ID_SIZE];
// Holds a member path inside the template archive, whereas s_WeaponEditModelRef may hold either a
// catalog id or such a path.
char s_WeaponEditTemplateModelFile[WEAPON_PATH_SIZE];
char s_WeaponEditTemplateAnimationFile[WEAPON_PATH_SIZE];
char s_WeaponEditModelRef[WEAPON_ID_SIZE];
char s_WeaponEditTextureRef[WEAPON_ID_SIZE];
char s_WeaponEditAnimationRef[WEAPON_ID_SIZE];
char s_WeaponEditAudioRef[WEAPON_ID_SIZE];
char s_WeaponEditProjectileRef[WEAPON_ID_SIZE];
char s_WeaponEditEntityRef[WEAPON_ID_SIZE];
char s_WeaponImportModelPath[WEAPON_PATH_SIZE];
char s_WeaponImportTexturePath[WEAPON_PATH_SIZE];
char s_WeaponImportAnimationPath[WEAPON_PATH_SIZE];
char s_WeaponImportAudioPath[WEAPON_PATH_SIZE];
char s_WeaponImportProjectilePath[WEAPON_PATH_SIZE];
char s_WeaponImportEntityPath[WEAPON_PATH_SIZE];
char s_WeaponImportGraphPath[WEAPON_PATH_SIZE];
WeaponImportTarget s_WeaponImportTarget = WEAPON_IMPORT_NONE;
char s_WeaponEditNested[WEAPON_NESTED_SIZE];

// Order matters: weaponArchiveReadNestedCatalogId probes these names from first to last and takes
// the first usable id. Each slot must hold a name, because the loop runs over the full count
// without a null check.
const char *const kDescriptorEntries[WEAPON_DESCRIPTOR_ENTRY_COUNT] = {
	"mesh.ini", "model.ini", "animation.ini", "sound.ini", "voice.ini", "music.ini", "projectile.ini", "entity.ini",
	"material.ini", "texture.ini", "textures.ini", "skin.ini", "effect.ini", "prop.ini", "vehicle.ini", "mission.ini",
	"gamemode.ini", "botprofile.ini", "scenario.ini", "hud.ini", "ui.ini", "font.ini", "lang.ini", "theme.ini",
};

} // extern "C"

namespace {

// The rows must stay in the order of the WEAPON_IMPORT_ values, since weaponImportRowFor turns a
// target into an index by subtraction. The graph row has a null last field, so readers of that
// field must allow for null.
const WeaponImportRow s_ImportRows[WEAPON_IMPORT_ROW_COUNT] = {
	{ WEAPON_IMPORT_MODEL, "Import Model", ".qvmesh;.gltf;.glb;.obj", "models" },
	{ WEAPON_IMPORT_TEXTURE, "Import Texture", ".qvtexture;.png;.tga;.jpg;.bmp", "textures" },
	{ WEAPON_IMPORT_ANIMATION, "Import Animation", ".qvanim", "animations" },
	{ WEAPON_IMPORT_AUDIO, "Import Audio", ".qvsfx;.qvvoice;.qvsong;.wav;.ogg;.mp3", "audio" },
	{ WEAPON_IMPORT_PROJECTILE, "Import Projectile", ".qvprojectile", "projectiles" },
	{ WEAPON_IMPORT_ENTITY, "Import Entity", ".qventity", "entities" },
	{ WEAPON_IMPORT_GRAPH, "Import Graph JSON", ".json", nullptr },
};

// Bounded copy that always terminates the result, cuts a source that is too long and treats a null
// source as empty text. The two buffers must not overlap, because snprintf does not allow it.
void s_copy(char *dst, size_t cap, const char *src)
{
	if (!dst || !cap) {
		return;
	}
	snprintf(dst, cap, "%s", src ? src : "");
}

// A weak function that was not linked has a null address. These two stand for the whole builder:
// weaponToolStartTemplate calls most other builder functions with no test of their own, so a new
// entry point must check this first.
bool s_builderLinked(void)
{
	return weaponSetStatus != nullptr && weaponGraphBuilderText != nullptr;
}

void s_status(bool ok, const char *text)
{
	if (weaponSetStatus) {
		weaponSetStatus(ok, text);
	}
}

/* A text for a log line: control characters become spaces. */
std::string s_logText(const char *s)
{
	std::string out(s ? s : "");
	for (char &c : out) {
		// The cast matters where char is signed: without it, bytes from 0x80 up would compare as
		// negative and UTF-8 letters would turn into spaces.
		if ((unsigned char)c < 0x20 || c == 0x7f) {
			c = ' ';
		}
	}
	return out;
}

// Folds ASCII letters only, so the result does not depend on the locale and other bytes pass
// through unchanged.
char s_lower(char c)
{
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

int s_caseCompare(const char *a, const char *b)
{
	for (;; a++, b++) {
		const int ca = (unsigned char)s_lower(*a);
		const int cb = (unsigned char)s_lower(*b);
		// Stops at the first difference or at a common end. A string that is a prefix of the other
		// sorts first: "Gun" against "gun 2" reaches 0 - 32 and gives a negative result.
		if (ca != cb || ca == 0) {
			return ca - cb;
		}
	}
}

} // namespace

extern "C" const WeaponImportRow *weaponImportRows(void)
{
	return s_ImportRows;
}

extern "C" const WeaponImportRow *weaponImportRowFor(s32 target)
{
	// Rejects WEAPON_IMPORT_NONE and out-of-range values before the subtraction below, which
	// relies on the targets being consecutive.
	if (target < WEAPON_IMPORT_MODEL || target > WEAPON_IMPORT_GRAPH) {
		return nullptr;
	}
	return &s_ImportRows[target - WEAPON_IMPORT_MODEL];
}

// [SECTION] small utilities

extern "C" void weaponIdToFilename(const char *id, char *out, size_t outSize)
{
	if (!out || !outSize) {
		return;
	}
	size_t n = 0;
	// The bound n + 1 < outSize keeps one byte for the terminator. As an example, "mod:laser"
	// becomes "mod_laser".
	for (const char *p = id ? id : ""; *p && n + 1 < outSize; p++) {
		out[n++] = *p == ':' ? '_' : *p;
	}
	out[n] = '\0';
}

extern "C" bool weaponCharIsSpace(char ch)
{
	return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

extern "C" bool weaponCopyCatalogRef(char *dst, size_t dstSize, const char *ref)
{
	// Accepts a reference only if it contains ':', the mark of a catalog id. On refusal dst keeps
	// its earlier content, so callers can try several sources in turn and test whether the field
	// is still empty.
	if (!ref || !ref[0] || !strchr(ref, ':')) {
		return false;
	}
	s_copy(dst, dstSize, ref);
	return true;
}

extern "C" bool weaponCopyCatalogOrArchiveRef(char *dst, size_t dstSize, const char *ref)
{
	// Looser than weaponCopyCatalogRef: a member path such as "models/held_hi.qvmesh" is accepted
	// too. An empty reference leaves dst untouched.
	if (!ref || !ref[0]) {
		return false;
	}
	s_copy(dst, dstSize, ref);
	return true;
}

// Returns a pointer into path, so the result lives only as long as the argument. Both slash kinds
// count, and a path ending in a separator gives an empty leaf.
extern "C" const char *weaponPathLeaf(const char *path)
{
	if (!path) {
		return "";
	}
	const char *leaf = path;
	for (const char *p = path; *p; p++) {
		if (*p == '/' || *p == '\\') {
			leaf = p + 1;
		}
	}
	return leaf;
}

extern "C" void weaponExtFromRef(const char *ref, char *out, size_t outSize)
{
	s_copy(out, outSize, "");
	if (!ref) {
		return;
	}
	const char *sep = strstr(ref, "::");
	// For an "archive::member" reference the extension must come from the member:
	// "a.qvweapon::models/x.qvmesh" gives ".qvmesh", not ".qvweapon". For a plain path only the
	// leaf is searched, so the dot in "v1.2/readme" does not count.
	const char *name = sep ? sep + 2 : weaponPathLeaf(ref);
	const char *dot = strrchr(name, '.');
	if (dot) {
		s_copy(out, outSize, dot);
	}
}

extern "C" const char *weaponExtForCatalogType(s32 type)
{
	switch (type) {
	case ASSET_ANIMATION:
		return ".qvanim";
	case ASSET_MODEL:
		return ".qvmesh";
	case ASSET_PROJECTILE:
		return ".qvprojectile";
	case ASSET_ENTITY:
		return ".qventity";
	default:
		return "";
	}
}

extern "C" const asset_entry *weaponSelectedEntry(void)
{
	if (!s_WeaponSelectedId[0]) {
		return nullptr;
	}
	// Looked up anew on each call, so an id that no longer resolves, or that now names another
	// asset type, yields null instead of a stale entry.
	const asset_entry *e = assetCatalogResolve(s_WeaponSelectedId);
	return e && e->type == ASSET_WEAPON ? e : nullptr;
}

extern "C" const char *weaponActiveAgentName(void)
{
	const identity_profile_t *p = identityGetActiveProfile();
	return p && p->name[0] ? p->name : "Agent";
}

extern "C" bool weaponArchiveHasEntry(const char *archivePath, const char *entryName)
{
	if (!archivePath || !archivePath[0] || !entryName || !entryName[0]) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(archivePath);
	if (!arc) {
		return false;
	}
	// The archive is opened and closed for each query. A false result covers both an archive that
	// cannot be opened and a member that is absent.
	const bool found = modArchiveFindEntry(arc, entryName) >= 0;
	modArchiveClose(arc);
	return found;
}

extern "C" bool weaponArchiveReadEntryText(const char *archivePath, const char *entryName, char *out, size_t outSize)
{
	s_copy(out, outSize, "");
	if (!weaponGraphArchiveReadTextFile || !archivePath || !out || !outSize) {
		return false;
	}
	char *text = nullptr;
	u32 size = 0;
	// The reader hands over a heap buffer that this function must free on both paths; free accepts
	// null, so the failure path needs no test.
	if (weaponGraphArchiveReadTextFile(archivePath, entryName, &text, &size) != 0 || !text) {
		free(text);
		return false;
	}
	// A member longer than the buffer is cut and the call still returns true, so a caller that
	// parses the text may see it end in mid-object.
	const size_t n = std::min((size_t)size, outSize - 1);
	memcpy(out, text, n);
	out[n] = '\0';
	free(text);
	return true;
}

extern "C" bool weaponReadTextFilePreview(const char *path, char *out, size_t outSize)
{
	s_copy(out, outSize, "");
	if (!path || !path[0] || !out || !outSize) {
		return false;
	}
	FILE *f = fsFileOpenRead(path);
	if (!f) {
		return false;
	}
	const size_t n = fread(out, 1, outSize - 1, f);
	const bool failed = ferror(f) != 0;
	fclose(f);
	// After a read error the partial content is dropped and out is left empty. An empty file, by
	// contrast, is a success with empty text.
	out[failed ? 0 : n] = '\0';
	return !failed;
}

extern "C" void weaponCopyPreview(char *dst, size_t dstSize, const char *src)
{
	if (!dst || !dstSize) {
		return;
	}
	src = src ? src : "";
	const size_t len = strlen(src);
	// Strictly less, because the terminator needs a byte as well; the copy below includes it.
	if (len < dstSize) {
		memcpy(dst, src, len + 1);
		return;
	}
	if (dstSize <= 8) {
		dst[0] = '\0';
		return;
	}
	// Room is reserved for the cut mark. With dstSize 20, 12 bytes of text are kept and "\n..."
	// with its terminator takes 5 more, 17 in total. Sizes of 8 or less leave no text to keep and
	// give an empty preview.
	const size_t keep = dstSize - 8;
	memcpy(dst, src, keep);
	memcpy(dst + keep, "\n...", 5);
}

extern "C" int modhubWeaponListCompare(const void *a, const void *b)
{
	const modhub_weapon_list_entry *ra = (const modhub_weapon_list_entry *)a;
	const modhub_weapon_list_entry *rb = (const modhub_weapon_list_entry *)b;
	const int byName = s_caseCompare(ra->name, rb->name);
	if (byName != 0) {
		return byName;
	}
	// qsort does not keep the order of equal elements, so weapons sharing a name are ordered by
	// id. Otherwise they could swap places between frames, since the list is rebuilt and sorted on
	// every draw.
	return s_caseCompare(ra->entry ? ra->entry->id : "", rb->entry ? rb->entry->id : "");
}

// [SECTION] string readers

extern "C" bool weaponIniGetValue(const char *text, const char *key, char *out, size_t outSize)
{
	// Scans the text line by line and takes the first line whose key matches exactly. Section
	// headers are skipped and not tracked, so a key matches in whichever section it stands. For
	// example, the line "model_ref = "mod:gun"" yields mod:gun.
	s_copy(out, outSize, "");
	if (!text || !key || !key[0]) {
		return false;
	}
	const size_t keyLen = strlen(key);
	const char *line = text;
	while (*line) {
		const char *end = strchr(line, '\n');
		if (!end) {
			end = line + strlen(line);
		}
		const char *p = line;
		while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) {
			p++;
		}
		// The search ends at the line's end, so a line without '=' cannot borrow one from the next
		// line.
		const char *eq = p < end ? (const char *)memchr(p, '=', (size_t)(end - p)) : nullptr;
		if (p < end && *p != '#' && *p != ';' && *p != '[' && eq) {
			const char *keyEnd = eq;
			while (keyEnd > p && weaponCharIsSpace(keyEnd[-1])) {
				keyEnd--;
			}
			// Length and bytes must both match, case included; asking for "model" therefore does
			// not hit "model_ref".
			if ((size_t)(keyEnd - p) == keyLen && memcmp(p, key, keyLen) == 0) {
				const char *v = eq + 1;
				const char *ve = end;
				while (v < ve && weaponCharIsSpace(*v)) {
					v++;
				}
				while (ve > v && weaponCharIsSpace(ve[-1])) {
					ve--;
				}
				// At least two characters are required, so that a lone quote is not taken as both
				// the opening and the closing one. A quote on one side only stays part of the
				// value.
				if (ve - v >= 2 && *v == '"' && ve[-1] == '"') {
					v++;
					ve--;
				}
				// An empty value counts as not found and also ends the search; a later line with
				// the same key is not looked at.
				if (ve == v) {
					return false;
				}
				// A null out is allowed and turns the call into a test for the key.
				if (out && outSize) {
					const size_t n = std::min((size_t)(ve - v), outSize - 1);
					memcpy(out, v, n);
					out[n] = '\0';
				}
				return true;
			}
		}
		// On a last line without a newline, end already points at the terminator; stepping past it
		// would read beyond the text.
		line = *end ? end + 1 : end;
	}
	return false;
}

namespace {

/* The string value of the quoted key at position at (pointing at the opening
 * quote of the key), within [at, limit): false when no ':' and '"' follow. */
bool s_jsonStringAt(const char *at, const char *limit, size_t quotedLen, char *out, size_t outSize)
{
	const char *p = at + quotedLen;
	while (p < limit && weaponCharIsSpace(*p)) {
		p++;
	}
	if (p >= limit || *p != ':') {
		return false;
	}
	p++;
	while (p < limit && weaponCharIsSpace(*p)) {
		p++;
	}
	if (p >= limit || *p != '"') {
		return false;
	}
	p++;
	size_t n = 0;
	while (p < limit && *p != '"') {
		if (*p == '\\' && p + 1 < limit) {
			p++;
		}
		// A value too long for out is cut, but the scan goes on to the closing quote, so a cut
		// value is still reported as found.
		if (out && n + 1 < outSize) {
			out[n++] = *p;
		}
		p++;
	}
	// The limit came before the closing quote, so the piece already stored is discarded.
	if (p >= limit) {
		if (out && outSize) {
			out[0] = '\0';
		}
		return false;
	}
	if (out && outSize) {
		out[n] = '\0';
	}
	// n counts stored characters, so an empty string is reported as not found and a true result
	// needs a real out buffer.
	return n > 0;
}

/* The first occurrence of needle in [from, limit), or null. */
const char *s_find(const char *from, const char *limit, const std::string &needle)
{
	// The size comparison relies on from being below limit; with from past limit the subtraction
	// would turn into a huge unsigned number.
	if (needle.empty() || from >= limit || (size_t)(limit - from) < needle.size()) {
		return nullptr;
	}
	const char *hit = std::search(from, limit, needle.begin(), needle.end());
	return hit == limit ? nullptr : hit;
}

bool s_firstStringIn(const char *from, const char *limit, const char *key, char *out, size_t outSize)
{
	const std::string quoted = std::string("\"") + key + "\"";
	// The quoted key can also occur as a value, as in "kind": "projectile_ref". No ':' follows
	// there, so s_jsonStringAt refuses the hit and the search resumes one byte further on.
	for (const char *hit = s_find(from, limit, quoted); hit; hit = s_find(hit + 1, limit, quoted)) {
		if (s_jsonStringAt(hit, limit, quoted.size(), out, outSize)) {
			return true;
		}
	}
	s_copy(out, outSize, "");
	return false;
}

} // namespace

extern "C" bool weaponJsonFindFirstStringField(const char *json, const char *key, char *out, size_t outSize)
{
	s_copy(out, outSize, "");
	if (!json || !key || !key[0]) {
		return false;
	}
	// This is a text search and not a parse: nesting is ignored and the first usable hit in
	// document order wins, at whatever depth it stands.
	return s_firstStringIn(json, json + strlen(json), key, out, outSize);
}

extern "C" bool weaponJsonFindFieldForMatchedObject(const char *json, const char *matchKey, const char *matchValue,
	const char *outKey, char *out, size_t outSize)
{
	s_copy(out, outSize, "");
	if (!json || !matchKey || !matchKey[0] || !matchValue || !outKey || !outKey[0]) {
		return false;
	}
	const char *end = json + strlen(json);
	const std::string quoted = std::string("\"") + matchKey + "\"";
	// Two bytes more than the wanted value: one for the terminator and one spare so that longer
	// values stay distinguishable. For "mod:a" the buffer holds 6 characters, so "mod:abc" is
	// stored as "mod:ab" and fails the comparison; without the spare byte it would be cut to
	// "mod:a" and match.
	std::string value(strlen(matchValue) + 2, '\0');
	for (const char *hit = s_find(json, end, quoted); hit; hit = s_find(hit + 1, end, quoted)) {
		const char *spanStart = hit;
		// The object is taken as the text from the nearest '{' before the key to the first '}'
		// after it, which fits flat objects. Going back to the brace lets outKey stand before or
		// after matchKey.
		while (spanStart > json && *spanStart != '{') {
			spanStart--;
		}
		const char *close = (const char *)memchr(hit, '}', (size_t)(end - hit));
		// Without a closing brace, as in text that was cut to its buffer, the span runs to the end
		// of the text.
		const char *spanEnd = close ? close + 1 : end;
		if (!s_jsonStringAt(hit, spanEnd, quoted.size(), &value[0], value.size()) ||
			strcmp(value.c_str(), matchValue) != 0) {
			continue;
		}
		if (s_firstStringIn(spanStart, spanEnd, outKey, out, outSize)) {
			return true;
		}
	}
	return false;
}

extern "C" bool weaponArchiveReadNestedCatalogId(const char *archivePath, const char *member, char *out, size_t outSize)
{
	s_copy(out, outSize, "");
	if (!archivePath || !archivePath[0] || !member || !member[0]) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(archivePath);
	if (!arc) {
		return false;
	}
	const s32 idx = modArchiveFindEntry(arc, member);
	u32 size = 0;
	// The member is itself an archive. It is extracted whole into memory and its descriptors are
	// then read from that buffer, so nothing is written to disk.
	void *nested = idx >= 0 ? modArchiveExtractAlloc(arc, idx, &size) : nullptr;
	// The outer archive can be closed here because the extracted copy is a separate allocation,
	// owned by this function and freed on each way out.
	modArchiveClose(arc);
	if (!nested || size == 0) {
		free(nested);
		return false;
	}
	bool found = false;
	for (s32 i = 0; i < WEAPON_DESCRIPTOR_ENTRY_COUNT && !found; i++) {
		u32 descSize = 0;
		void *desc = modArchiveExtractMemAlloc(nested, size, kDescriptorEntries[i], &descSize);
		if (!desc) {
			continue;
		}
		// Building the string from pointer and length supplies the terminator that
		// weaponIniGetValue needs, without assuming that the extracted bytes end in one.
		const std::string text((const char *)desc, descSize);
		free(desc);
		char id[WEAPON_ID_SIZE];
		// An id without ':' does not stop the loop; the next descriptor name is tried.
		if (weaponIniGetValue(text.c_str(), "catalog_id", id, sizeof(id)) && strchr(id, ':')) {
			s_copy(out, outSize, id);
			found = true;
		}
	}
	free(nested);
	return found;
}

// [SECTION] archives and previews

namespace {

/* A weapon registered from a typed archive keeps its component folder as source path; its members are recorded
 * as "archive::member", so the archive file is the part before "::" when it is a plain ".qvweapon" file. */
bool weaponArchiveOfMembers(const asset_entry *entry, char *out, size_t outSize)
{
	if (entry->type != ASSET_WEAPON) {
		return false;
	}
	const auto &w = entry->ext.weapon;
	static const char kExt[] = ".qvweapon";
	// Fields are tried in this order, and the first one that names an archive wins.
	for (const char *member : { w.behavior_graph, w.primary_graph, w.secondary_graph, w.model_file }) {
		const char *sep = strstr(member, "::");
		const size_t len = sep ? (size_t)(sep - member) : 0;
		// In "mods/a/gun.qvweapon::models/x.qvmesh" the separator is at 19 and the 9 characters
		// before it are the extension. The first test keeps memcmp from reading before the start
		// of the string and rejects a bare ".qvweapon". A path too long for out is passed over,
		// not cut, since a cut path would name a different file.
		if (len > sizeof(kExt) - 1 && len < outSize && memcmp(sep - (sizeof(kExt) - 1), kExt, sizeof(kExt) - 1) == 0) {
			memcpy(out, member, len);
			out[len] = '\0';
			return true;
		}
	}
	return false;
}

} // namespace

extern "C" void weaponArchivePathForEntry(const asset_entry *entry, char *out, size_t outSize)
{
	// Out stays empty on each early return below, and callers take the empty string as "no
	// archive".
	s_copy(out, outSize, "");
	if (!entry || !out || !outSize) {
		return;
	}
	if (entry->bundled || strncmp(entry->id, "base:", 5) == 0) {
		// A catalog id names a data-directory file only through the shared id-to-name rule.
		char leaf[WEAPON_ID_SIZE + 8];
		if (!fsIdToFileName(entry->id, leaf, sizeof(leaf))) {
			return;
		}
		char rel[WEAPON_PATH_SIZE];
		snprintf(rel, sizeof(rel), "weapons/%s.qvweapon", leaf);
		char data[WEAPON_PATH_SIZE];
		fsDataPathFor(rel, data, sizeof(data));
		fsFullPath(data, out, outSize);
		return;
	}
	char source[WEAPON_PATH_SIZE];
	// A source path that names a .qvweapon is used as it stands; only otherwise are the recorded
	// members consulted.
	if (strstr(entry->dirpath, ".qvweapon")) {
		s_copy(source, sizeof(source), entry->dirpath);
	} else if (!weaponArchiveOfMembers(entry, source, sizeof(source))) {
		return;
	}
	if (hubPathIsAbsolute(source)) {
		s_copy(out, outSize, source);
	} else {
		fsFullPath(source, out, outSize);
	}
}

extern "C" void weaponToolLoadSelected(void)
{
	// Cleared before anything can fail, so that a weapon without an archive does not show the
	// texts of the one viewed before.
	s_WeaponArchivePath[0] = '\0';
	s_WeaponIniPreview[0] = '\0';
	s_WeaponGraphPreview[0] = '\0';
	s_WeaponNestedPreview[0] = '\0';
	s_status(true, "");
	const asset_entry *entry = weaponSelectedEntry();
	if (!entry) {
		s_status(false, "No weapon selected");
		return;
	}
	// Recorded before the archive is looked up. The detail pane then sees the weapon as loaded
	// even when its archive is missing, and does not repeat the attempt on each frame;
	// weaponToolRefresh allows another try.
	s_copy(s_WeaponLoadedId, sizeof(s_WeaponLoadedId), entry->id);
	weaponArchivePathForEntry(entry, s_WeaponArchivePath, sizeof(s_WeaponArchivePath));
	if (!s_WeaponArchivePath[0] || !hubPathExists(s_WeaponArchivePath)) {
		s_status(false, entry->dirpath[0] ? "Archive preview unavailable for this catalog source"
										  : "Archive preview unavailable until base assets regenerate");
		return;
	}
	struct Preview {
		const char *member;
		char *dst;
		size_t cap;
	};
	const Preview previews[] = {
		{ "weapon.ini", s_WeaponIniPreview, sizeof(s_WeaponIniPreview) },
		{ "behavior.graph.json", s_WeaponGraphPreview, sizeof(s_WeaponGraphPreview) },
		{ "nested_payloads.json", s_WeaponNestedPreview, sizeof(s_WeaponNestedPreview) },
	};
	for (const Preview &p : previews) {
		// An absent member is not an error: its preview stays empty and the tab shows its
		// "unavailable" text.
		if (!weaponGraphArchiveReadTextFile || !weaponArchiveHasEntry(s_WeaponArchivePath, p.member)) {
			continue;
		}
		char *text = nullptr;
		u32 size = 0;
		if (weaponGraphArchiveReadTextFile(s_WeaponArchivePath, p.member, &text, &size) == 0 && text) {
			weaponCopyPreview(p.dst, p.cap, text);
		}
		free(text);
	}
	s_status(true, "Loaded weapon archive preview");
}

// [SECTION] template start

extern "C" void weaponToolPopulateTemplateRefs(const asset_entry *entry)
{
	(void)entry;
	// Reads the descriptor preview, the template archive and the builder's graph text, so
	// weaponToolStartTemplate must have filled all three beforehand. The reference fields must
	// have been reset too, because the fallbacks below act only on empty ones.
	const char *ini = s_WeaponIniPreview;
	const char *archive = s_WeaponEditTemplateArchive;
	const char *graph = weaponGraphBuilderText ? weaponGraphBuilderText() : "";
	char value[WEAPON_PATH_SIZE];

	// 1-2. Model: the descriptor's first naming key, else the nested held model.
	static const char *const kModelKeys[] = { "model_ref", "model_file", "model" };
	for (const char *key : kModelKeys) {
		if (weaponIniGetValue(ini, key, value, sizeof(value))) {
			weaponCopyCatalogOrArchiveRef(s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef), value);
			// A value without ':' is a member path and is also kept as the template's model file.
			// "models/held_hi.qvmesh" sets both fields, while "base:gun" sets only the reference.
			if (!strchr(value, ':')) {
				s_copy(s_WeaponEditTemplateModelFile, sizeof(s_WeaponEditTemplateModelFile), value);
			}
			break;
		}
	}
	// Reached with an empty field only if neither the catalog entry, copied in by
	// weaponToolStartTemplate, nor the descriptor named a model.
	if (!s_WeaponEditModelRef[0]) {
		static const char kHeldModel[] = "models/held_hi.qvmesh";
		char id[WEAPON_ID_SIZE];
		if (weaponArchiveReadNestedCatalogId(archive, kHeldModel, id, sizeof(id))) {
			s_copy(s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef), id);
			s_copy(s_WeaponEditTemplateModelFile, sizeof(s_WeaponEditTemplateModelFile), kHeldModel);
		}
	}

	// 3. Texture.
	if (weaponIniGetValue(ini, "texture_ref", value, sizeof(value))) {
		weaponCopyCatalogRef(s_WeaponEditTextureRef, sizeof(s_WeaponEditTextureRef), value);
	}

	// 4-5. Animation: the descriptor, then the animation bindings.
	if (weaponIniGetValue(ini, "animation_ref", value, sizeof(value))) {
		weaponCopyCatalogOrArchiveRef(s_WeaponEditAnimationRef, sizeof(s_WeaponEditAnimationRef), value);
		// Unlike the model, an animation path is recorded as a template file only if the archive
		// really has that member.
		if (!strchr(value, ':') && weaponArchiveHasEntry(archive, value)) {
			s_copy(s_WeaponEditTemplateAnimationFile, sizeof(s_WeaponEditTemplateAnimationFile), value);
		}
	}
	if (weaponArchiveHasEntry(archive, "bindings/animations.json")) {
		// The extra byte holds the terminator, so a full WEAPON_BINDINGS_READ_MAX bytes of text
		// fit.
		std::vector<char> bindings(WEAPON_BINDINGS_READ_MAX + 1);
		if (weaponArchiveReadEntryText(archive, "bindings/animations.json", bindings.data(), bindings.size())) {
			if (!s_WeaponEditAnimationRef[0] &&
				weaponJsonFindFirstStringField(bindings.data(), "catalog_id", value, sizeof(value))) {
				weaponCopyCatalogRef(s_WeaponEditAnimationRef, sizeof(s_WeaponEditAnimationRef), value);
			}
			// Also runs when the reference came from the descriptor: the binding object with the
			// same catalog_id supplies the archive_entry, which must exist in the archive.
			if (!s_WeaponEditTemplateAnimationFile[0] && s_WeaponEditAnimationRef[0] &&
				weaponJsonFindFieldForMatchedObject(bindings.data(), "catalog_id", s_WeaponEditAnimationRef,
					"archive_entry", value, sizeof(value)) &&
				weaponArchiveHasEntry(archive, value)) {
				s_copy(s_WeaponEditTemplateAnimationFile, sizeof(s_WeaponEditTemplateAnimationFile), value);
			}
		}
	}

	// 6. Audio: the descriptor, then the first nested sound the bindings name.
	if (weaponIniGetValue(ini, "audio_ref", value, sizeof(value))) {
		weaponCopyCatalogRef(s_WeaponEditAudioRef, sizeof(s_WeaponEditAudioRef), value);
	}
	// Here the id takes two steps: the bindings give a member name, and the archive nested under
	// that name gives the catalog id. Only the first archive_entry found is tried.
	if (!s_WeaponEditAudioRef[0] && weaponArchiveHasEntry(archive, "bindings/audio.json")) {
		std::vector<char> bindings(WEAPON_BINDINGS_READ_MAX + 1);
		if (weaponArchiveReadEntryText(archive, "bindings/audio.json", bindings.data(), bindings.size()) &&
			weaponJsonFindFirstStringField(bindings.data(), "archive_entry", value, sizeof(value))) {
			char id[WEAPON_ID_SIZE];
			if (weaponArchiveReadNestedCatalogId(archive, value, id, sizeof(id))) {
				s_copy(s_WeaponEditAudioRef, sizeof(s_WeaponEditAudioRef), id);
			}
		}
	}

	// 7-8. Projectile and entity: the descriptor, then the graph's own references.
	if (weaponIniGetValue(ini, "projectile_ref", value, sizeof(value))) {
		weaponCopyCatalogRef(s_WeaponEditProjectileRef, sizeof(s_WeaponEditProjectileRef), value);
	}
	// A descriptor value without ':' was refused above and left the field empty, so the graph
	// still gets its turn in that case.
	if (!s_WeaponEditProjectileRef[0] && weaponJsonFindFirstStringField(graph, "projectile_ref", value, sizeof(value))) {
		weaponCopyCatalogRef(s_WeaponEditProjectileRef, sizeof(s_WeaponEditProjectileRef), value);
	}
	if (weaponIniGetValue(ini, "entity_ref", value, sizeof(value))) {
		weaponCopyCatalogRef(s_WeaponEditEntityRef, sizeof(s_WeaponEditEntityRef), value);
	}
	if (!s_WeaponEditEntityRef[0] && weaponJsonFindFirstStringField(graph, "entity_ref", value, sizeof(value))) {
		weaponCopyCatalogRef(s_WeaponEditEntityRef, sizeof(s_WeaponEditEntityRef), value);
	}
	// payload_ref is the last choice for the entity, used only when neither entity_ref source gave
	// a catalog id.
	if (!s_WeaponEditEntityRef[0] && weaponJsonFindFirstStringField(graph, "payload_ref", value, sizeof(value))) {
		weaponCopyCatalogRef(s_WeaponEditEntityRef, sizeof(s_WeaponEditEntityRef), value);
	}
}

extern "C" void weaponToolStartTemplate(const asset_entry *entry)
{
	if (!s_builderLinked()) {
		return;
	}
	if (!entry) {
		s_status(false, "Select a weapon before creating a template");
		return;
	}
	if (strcmp(entry->id, s_WeaponLoadedId) != 0) {
		// The previews and archive path must be this weapon's.
		s_copy(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), entry->id);
		weaponToolLoadSelected();
	}
	// Tested before any edit field is cleared, so a start that fails here leaves an edit already
	// in progress as it was.
	if (!s_WeaponArchivePath[0] || !hubPathExists(s_WeaponArchivePath)) {
		s_status(false, "Template archive is not available yet");
		return;
	}

	// Fields of an earlier template must go first: the discovery step writes only what it finds,
	// and anything left over would pass for a reference of the new template.
	s_WeaponEditTemplateId[0] = '\0';
	s_WeaponEditTemplateArchive[0] = '\0';
	s_WeaponEditTemplateModelFile[0] = '\0';
	s_WeaponEditTemplateAnimationFile[0] = '\0';
	char *refs[] = { s_WeaponEditModelRef, s_WeaponEditTextureRef, s_WeaponEditAnimationRef, s_WeaponEditAudioRef,
		s_WeaponEditProjectileRef, s_WeaponEditEntityRef };
	for (char *r : refs) {
		r[0] = '\0';
	}
	char *imports[] = { s_WeaponImportModelPath, s_WeaponImportTexturePath, s_WeaponImportAnimationPath,
		s_WeaponImportAudioPath, s_WeaponImportProjectilePath, s_WeaponImportEntityPath, s_WeaponImportGraphPath };
	for (char *p : imports) {
		p[0] = '\0';
	}
	weaponGraphBuilderClear();

	s_copy(s_WeaponEditTemplateId, sizeof(s_WeaponEditTemplateId), entry->id);
	s_copy(s_WeaponEditTemplateArchive, sizeof(s_WeaponEditTemplateArchive), s_WeaponArchivePath);
	s_WeaponEditDualWieldable = entry->ext.weapon.dual_wieldable != 0;

	char display[WEAPON_DISPLAY_NAME_SIZE];
	// A weapon named "Laser" becomes "Laser Custom"; an unnamed one uses its id in place of the
	// name.
	snprintf(display, sizeof(display), "%s Custom", entry->ext.weapon.name[0] ? entry->ext.weapon.name : entry->id);
	weaponEditSetDisplayName(display);
	// Without a slug the catalog id below would be a bare "mod:", so a fixed one is used, giving
	// "mod:weapon_custom".
	if (!weaponCatalogSlugForDisplayName(display, s_WeaponEditSlug, sizeof(s_WeaponEditSlug))) {
		s_copy(s_WeaponEditSlug, sizeof(s_WeaponEditSlug), "weapon_custom");
	}
	char catalogId[WEAPON_ID_SIZE];
	snprintf(catalogId, sizeof(catalogId), "mod:%s", s_WeaponEditSlug);
	weaponEditSetCatalogId(catalogId);
	// Tested separately because s_builderLinked does not cover this function.
	if (weaponSaveResetModal) {
		weaponSaveResetModal(display, weaponActiveAgentName());
	}

	// The catalog's model is only a starting value: the discovery step replaces it if the
	// descriptor names one.
	weaponCopyCatalogOrArchiveRef(s_WeaponEditModelRef, sizeof(s_WeaponEditModelRef), entry->ext.weapon.model_file);

	// This is the builder's own buffer, edited in place, so each write must respect
	// WEAPON_EDIT_GRAPH_SIZE.
	char *graph = weaponGraphBuilderText();
	if (s_WeaponGraphPreview[0]) {
		s_copy(graph, WEAPON_EDIT_GRAPH_SIZE, s_WeaponGraphPreview);
	} else {
		weaponDefaultGraph(catalogId, graph, WEAPON_EDIT_GRAPH_SIZE);
	}
	// A graph copied from the template may still carry the template's asset_id; it has to name the
	// new mod instead.
	weaponReplaceJsonStringField(graph, WEAPON_EDIT_GRAPH_SIZE, "asset_id", catalogId);

	// Must come after the graph text is in place, since the projectile and entity fallbacks search
	// that text.
	weaponToolPopulateTemplateRefs(entry);

	// If the text cannot be turned into an edit model, the builder is seeded with a single-shot
	// setup so that the creator has something to edit.
	if (!weaponGraphBuilderLoadEditModelFromJson(true)) {
		weaponGraphBuilderSeedSingleShot();
	}

	if (s_WeaponNestedPreview[0]) {
		s_copy(s_WeaponEditNested, sizeof(s_WeaponEditNested), s_WeaponNestedPreview);
	} else {
		// Without a list from the template, an empty payload list under the new id is written in
		// its place.
		snprintf(s_WeaponEditNested, sizeof(s_WeaponEditNested),
			"{\n  \"schema\": \"qv.weapon_nested_payloads.v1\",\n  \"asset_id\": \"%s\",\n  \"payloads\": []\n}\n",
			catalogId);
	}

	s_WeaponEditActive = true;
	s_WeaponTemplateMenuOpen = true;
	sysLogPrintf(LOG_NOTE, "WEAPONMOD.TEMPLATE.START template=%s display='%s' catalog=%s dual=%d archive='%s'",
		s_logText(s_WeaponEditTemplateId).c_str(), s_logText(display).c_str(), catalogId,
		s_WeaponEditDualWieldable ? 1 : 0, s_logText(s_WeaponEditTemplateArchive).c_str());
	s_status(true, "Template ready. Edit fields, then save as a weapon mod.");
}

// [SECTION] list view

void weaponToolRefresh(void)
{
	// The next detail drawing finds an id mismatch and calls weaponToolLoadSelected, so the
	// archive is read there and not here.
	s_WeaponLoadedId[0] = '\0';
	s_status(true, "");
}

namespace {

void s_greyed(const char *text)
{
	ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
	ImGui::TextUnformatted(text);
	ImGui::PopStyleColor();
}

std::vector<modhub_weapon_list_entry> s_weaponRows(void)
{
	std::vector<modhub_weapon_list_entry> rows;
	const s32 pool = assetCatalogGetPoolSize();
	for (s32 i = 0; i < pool; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e || e->type != ASSET_WEAPON) {
			continue;
		}
		modhub_weapon_list_entry row;
		row.entry = e;
		// Unnamed weapons are listed, and therefore sorted, by their id.
		s_copy(row.name, sizeof(row.name), e->ext.weapon.name[0] ? e->ext.weapon.name : e->id);
		rows.push_back(row);
	}
	// Skips the sort for an empty vector, whose data pointer may be null. qsort moves rows as raw
	// bytes, so the row type must stay plain data.
	if (!rows.empty()) {
		qsort(rows.data(), rows.size(), sizeof(rows[0]), modhubWeaponListCompare);
	}
	return rows;
}

void s_drawList(const std::vector<modhub_weapon_list_entry> &rows)
{
	if (rows.empty()) {
		s_greyed("No weapon assets registered.");
		return;
	}
	for (size_t i = 0; i < rows.size(); i++) {
		char label[96];
		// ImGui does not show the part after "##" but uses it for the widget's identity, which
		// keeps two weapons of the same name apart.
		snprintf(label, sizeof(label), "%s##weapon_%d", rows[i].name, (int)i);
		const bool selected = strcmp(rows[i].entry->id, s_WeaponSelectedId) == 0;
		if (ImGui::Selectable(label, selected)) {
			s_copy(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), rows[i].entry->id);
			// Clicking the weapon that is already selected also passes through here and makes its
			// archive be read again.
			weaponToolRefresh();
		}
	}
}

void s_drawPreviewTab(const char *tab, const char *child, const char *text, const char *unavailable)
{
	// EndTabItem may be called only when BeginTabItem returned true, hence the early return.
	if (!ImGui::BeginTabItem(tab)) {
		return;
	}
	if (ImGui::BeginChild(child, ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar)) {
		ImGui::TextUnformatted(text[0] ? text : unavailable);
	}
	// Unlike the tab calls, EndChild must follow BeginChild whatever that returned, so it stands
	// outside the if.
	ImGui::EndChild();
	ImGui::EndTabItem();
}

void s_drawDetail(float scale)
{
	const asset_entry *entry = weaponSelectedEntry();
	if (!entry) {
		s_greyed("Select a weapon.");
		return;
	}
	// Archive reading happens only when the selection changed or a refresh emptied the loaded id,
	// not on each frame.
	if (strcmp(entry->id, s_WeaponLoadedId) != 0) {
		weaponToolLoadSelected();
		entry = weaponSelectedEntry();
		if (!entry) {
			return;
		}
	}
	const char *shown = entry->ext.weapon.name[0] ? entry->ext.weapon.name : entry->id;
	ImGui::PushStyleColor(ImGuiCol_Text, qvguiVec4TitleGlow(255));
	ImGui::TextUnformatted(shown);
	ImGui::PopStyleColor();
	ImGui::SameLine();
	s_greyed(entry->bundled ? "Base" : "Mod");
	ImGui::Separator();

	ImGui::Text("Catalog Name: %s", entry->id);
	ImGui::Text("Model: %s", entry->ext.weapon.model_file[0] ? entry->ext.weapon.model_file : "(catalog/runtime)");
	ImGui::Text("Dual Wield: %s", entry->ext.weapon.dual_wieldable ? "yes" : "no");
	ImGui::Text("Archive: %s", s_WeaponArchivePath[0] ? s_WeaponArchivePath : "(not resolved)");

	const bool bundled = entry->bundled != 0;
	if (QvButton("Use as Template", 204.0f * scale, 28.0f * scale)) {
		weaponToolStartTemplate(entry);
	}
	// Tested after the template button, so a start that just succeeded shows the second button in
	// the same frame.
	if (s_WeaponEditActive) {
		ImGui::SameLine();
		if (QvButton("Open Creator", 132.0f * scale, 28.0f * scale)) {
			s_WeaponTemplateMenuOpen = true;
		}
	}
	s_greyed(bundled ? "Base weapon is read-only; templates save as a new mod."
					 : "Mod weapon can be cloned into a new self-contained .qvweapon.");

	const char *status = weaponStatusText ? weaponStatusText() : "";
	const bool ok = weaponStatusOk ? weaponStatusOk() : true;
	ImGui::PushStyleColor(ImGuiCol_Text, ok ? ImVec4(0.55f, 0.9f, 0.68f, 0.86f) : qvguiVec4TextWarning(220));
	// The status goes in as an argument and not as the format, so a percent sign in it is drawn
	// literally. An empty status reads "Ready".
	ImGui::TextWrapped("%s", status[0] ? status : "Ready");
	ImGui::PopStyleColor();

	if (ImGui::BeginTabBar("##weapon_detail_tabs")) {
		s_drawPreviewTab("Descriptor", "##weapon_ini_preview", s_WeaponIniPreview, "(weapon.ini unavailable)");
		s_drawPreviewTab("Behavior Graph", "##weapon_graph_preview", s_WeaponGraphPreview,
			"(behavior.graph.json unavailable)");
		s_drawPreviewTab("Nested Payloads", "##weapon_nested_preview", s_WeaponNestedPreview,
			"(nested_payloads.json unavailable)");
		ImGui::EndTabBar();
	}
}

} // namespace

void renderWeaponTool(float contentW, float contentH, float scale)
{
	if (!s_builderLinked()) {
		return;
	}
	const std::vector<modhub_weapon_list_entry> rows = s_weaponRows();
	// Picks the first row of the sorted list only while nothing is selected. A selected id that no
	// longer resolves is kept, and the detail pane then asks for a selection.
	if (!s_WeaponSelectedId[0] && !rows.empty()) {
		s_copy(s_WeaponSelectedId, sizeof(s_WeaponSelectedId), rows[0].entry->id);
	}
	if (ImGui::BeginChild("##weapon_list", ImVec2(contentW * 0.3f, contentH), true)) {
		s_drawList(rows);
	}
	ImGui::EndChild();
	ImGui::SameLine();
	// A width of 0 makes the child take what the list's 30 percent leaves on the line.
	if (ImGui::BeginChild("##weapon_detail", ImVec2(0, contentH), true)) {
		s_drawDetail(scale);
	}
	ImGui::EndChild();
}
