/*
 * Registration of a received component.
 *
 * Distribution unpacks a component into its own folder and calls
 * distribRegisterReceivedComponent once, on the main thread, with the
 * folder, the catalog id and the category the server announced. The
 * component becomes usable at once, without a catalog rescan:
 *
 *   1. The component INI names are tried in a fixed order (k_IniOrder); the
 *      first that parses and registers ends the search, so a folder holding
 *      both "map.ini" and "weapon.ini" is a map.
 *   2. The entry is registered under the announced id (never the INI's own
 *      id) with its common fields, then populateExtFromIni fills the type's
 *      fields and primary file, and the "deps" list is registered.
 *   3. A regular "theme.json" in the folder registers a UI theme as well.
 *
 * File values are relative to the component folder. The folder came from a
 * server, so a value that would leave it (absolute, drive letter, "..") is
 * dropped with a warning before anything is joined or opened.
 *
 * Index:
 *   [SECTION] text helpers
 *   [SECTION] named values and mode strings
 *   [SECTION] paths
 *   [SECTION] private numbers and records
 *   [SECTION] per-type fields
 *   [SECTION] registration
 *   [SECTION] link fallbacks
 */
#include "netdistrib_register.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../mods/modcomp_internal.h"
#include "assetcatalog_svc.h"
#include "catalogmgr.h"
#include "fs.h"
#include "game/stagetable.h"
#include "loaderpool.h"
#include "modmgr.h"
#include "platform.h"
#include "qvgui_themereg.h"
#include "standin.h"
#include "system.h"

namespace {

// Shared size of the stack buffers for joined paths. A path that does not fit whole, with its
// terminator, is refused by the builders rather than cut.
constexpr size_t k_PathCap = 2048;

// One INI file name and the catalog type that a file of this name registers.
struct IniName {
	const char *name;
	asset_type_e type;
};

// Position is priority: distribRegisterReceivedComponent walks this table from the top, so moving
// or inserting a row changes which INI wins in a folder that holds several. iniFilenameToAssetType
// reads the same rows as a plain lookup. Several names may share a type: "mesh.ini" and
// "model.ini" both give ASSET_MODEL, with "mesh.ini" tried first.
const IniName k_IniOrder[] = {
	{"map.ini", ASSET_MAP}, {"character.ini", ASSET_CHARACTER}, {"bot.ini", ASSET_BOT_VARIANT},
	{"prop.ini", ASSET_PROP}, {"textures.ini", ASSET_TEXTURES}, {"texture.ini", ASSET_TEXTURE},
	{"skin.ini", ASSET_SKIN}, {"material.ini", ASSET_MATERIAL}, {"mesh.ini", ASSET_MODEL},
	{"model.ini", ASSET_MODEL}, {"effect.ini", ASSET_EFFECT}, {"weapon.ini", ASSET_WEAPON},
	{"projectile.ini", ASSET_PROJECTILE}, {"entity.ini", ASSET_ENTITY}, {"head.ini", ASSET_HEAD},
	{"body.ini", ASSET_BODY}, {"arena.ini", ASSET_ARENA}, {"scenario.ini", ASSET_SCENARIO},
	{"animation.ini", ASSET_ANIMATION}, {"vehicle.ini", ASSET_VEHICLE}, {"mission.ini", ASSET_MISSION},
	{"gamemode.ini", ASSET_GAMEMODE}, {"botprofile.ini", ASSET_BOT_PROFILE}, {"audio.ini", ASSET_AUDIO},
	{"hud.ini", ASSET_HUD}, {"sound.ini", ASSET_AUDIO}, {"sfx.ini", ASSET_AUDIO}, {"voice.ini", ASSET_AUDIO},
	{"music.ini", ASSET_AUDIO}, {"ui.ini", ASSET_UI}, {"font.ini", ASSET_FONT}, {"lang.ini", ASSET_LANG},
	{"theme.ini", ASSET_THEME},
};

// [SECTION] text helpers

bool isSpace(char c)
{
	// Spelled out instead of calling isspace, so the result does not depend on the locale and a
	// negative char is a valid argument.
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Decides between the number and the name reading of a value by its first character alone. A
// leading sign is enough, so a name starting with '-' or '+' is never looked up as a name. The
// text must not be null; an empty one gives false.
bool startsNumber(const char *t)
{
	return (t[0] >= '0' && t[0] <= '9') || t[0] == '-' || t[0] == '+';
}

// Folds ASCII letters only; bytes of multi-byte characters pass through unchanged.
char lowerChar(char c)
{
	return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

bool equalsNoCase(const char *a, const char *b)
{
	for (; *a && *b; a++, b++) {
		if (lowerChar(*a) != lowerChar(*b)) {
			return false;
		}
	}
	// The loop stops at the end of the shorter text, so this is true only when both ended
	// together: "map.ini" against "map.in" compares 'i' with the terminator and fails.
	return *a == *b;
}

/* Outside text for a log line: control characters shown as '?'. */
std::string logText(const char *s)
{
	std::string out = s ? s : "(null)";
	for (char &c : out) {
		// The cast matters where char is signed: without it, bytes from 0x80 up would be negative,
		// count as below 0x20 and turn every non-ASCII character into question marks.
		if ((unsigned char)c < 0x20 || c == 0x7F) {
			c = '?';
		}
	}
	return out;
}

// Bounded copy that ends the text with a terminator for any non-zero size and cuts what does not
// fit. A null source is stored as an empty text.
void copyText(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src ? src : "");
}

/* The value of the first key present (even when empty), else null. */
const char *firstPresent(const ini_section &s, std::initializer_list<const char *> keys)
{
	for (const char *k : keys) {
		// Any non-null result ends the search, so an empty text returned for an early key hides
		// the aliases listed after it. The order of the keys in each call is therefore their
		// precedence.
		if (const char *v = iniGet(&s, k, nullptr)) {
			return v;
		}
	}
	return nullptr;
}

// Like firstPresent, but a missing key gives an empty text, so callers can test the first
// character or copy without a null check. The pointer may lead into the section's own storage; use
// it while the section is alive.
const char *text(const ini_section &s, std::initializer_list<const char *> keys)
{
	const char *v = firstPresent(s, keys);
	return v ? v : "";
}

/* A text field from the first key present, cut to the field's length. */
void field(char *dst, size_t size, const ini_section &s, std::initializer_list<const char *> keys)
{
	copyText(dst, size, text(s, keys));
}

// Reads one key with no aliases. Without an explicit default, a missing key counts as 0.
s32 integer(const ini_section &s, const char *key, s32 def = 0)
{
	return iniGetInt(&s, key, def);
}

// Picks a fallback by content, unlike firstPresent, which picks by presence: an empty first text
// gives way to the second. The second is returned as it stands, empty or not.
const char *nonEmpty(const char *a, const char *b)
{
	return a && a[0] ? a : b;
}

// Saturates instead of wrapping where long is 64 bits wide: "99999999999" becomes INT32_MAX.
// Reading stops at the first character that is not a digit, so "12abc" gives 12 and a lone "-"
// gives 0.
s32 decimal(const char *t)
{
	const long v = strtol(t, nullptr, 10);
	return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (s32)v;
}

} // namespace

// Trims in place, so the text must be writable. The result points into the caller's buffer, past
// the leading blanks, and must not be freed on its own. "  a b \n" becomes "a b"; a text of blanks
// only becomes empty; null comes back as null.
char *distribTrimWhitespace(char *t)
{
	if (!t) {
		return t;
	}
	while (isSpace(*t)) {
		t++;
	}
	size_t n = strlen(t);
	while (n > 0 && isSpace(t[n - 1])) {
		t[--n] = '\0';
	}
	return t;
}

// Turns a written name into the form used for table lookups: lower case, with spaces and dashes as
// underscores, so "Time Limit-A" becomes "time_limit_a". The output always ends with a terminator
// when there is room for one; longer names are cut and a null name gives an empty key.
void distribLowerKey(const char *t, char *out, size_t size)
{
	if (!out || size == 0) {
		return;
	}
	size_t n = 0;
	for (; t && t[n] && n < size - 1; n++) {
		const char c = t[n];
		out[n] = c == ' ' || c == '-' ? '_' : lowerChar(c);
	}
	out[n] = '\0';
}

// [SECTION] named values and mode strings

s32 distribParseNamedIntValue(const char *t, s32 def, const char *const *names, const s32 *values, s32 count)
{
	if (!t) {
		return def;
	}
	// Numbers are taken as they are, without checking that the value occurs in the table.
	if (startsNumber(t)) {
		return decimal(t);
	}
	char key[64];
	distribLowerKey(t, key, sizeof(key));
	for (s32 i = 0; names && values && i < count; i++) {
		// Only the searched name is folded, so the table's names must already be in the form
		// distribLowerKey produces. The first match wins, and null names are skipped.
		if (names[i] && !strcmp(names[i], key)) {
			return values[i];
		}
	}
	return def;
}

// The tables are the component descriptors' own: one list of names for every reader.
s32 distribParsePropKeyValue(const char *t, s32 def)
{
	return modcompNamedValue(MODCOMP_NAMED_PROP_TYPE, t, def);
}

s32 distribParseModeKeyValue(const char *t, s32 def)
{
	return modcompNamedValue(MODCOMP_NAMED_GAME_MODE, t, def);
}

s32 distribParseHudElementKeyValue(const char *t, s32 def)
{
	return modcompNamedValue(MODCOMP_NAMED_HUD_ELEMENT, t, def);
}

s32 distribParseEffectTypeKeyValue(const char *t, s32 def)
{
	return modcompNamedValue(MODCOMP_NAMED_EFFECT_TYPE, t, def);
}

s32 distribParseEffectTargetKeyValue(const char *t, s32 def)
{
	return modcompNamedValue(MODCOMP_NAMED_EFFECT_TARGET, t, def);
}

s32 distribParseBotTypeKeyValue(const char *t, s32 def)
{
	return modcompNamedValue(MODCOMP_NAMED_BOT_TYPE, t, def);
}

s32 distribParseBotDifficultyKeyValue(const char *t, s32 def)
{
	return modcompNamedValue(MODCOMP_NAMED_BOT_DIFFICULTY, t, def);
}

// Combines the words between '|' signs into one number: "mp | coop" gives 1 + 4 = 5. Unknown words
// add nothing, so "mp|other" is still 1. When no word is known, the whole text may be a number
// instead; "3" gives 3, and other text, or null, gives 0. Words are matched in lower case only.
s32 distribParseModeString(const char *t)
{
	char buf[64];
	// strtok_r and the trimming write into the text, so they work on a copy; at most 63 characters
	// are read.
	copyText(buf, sizeof(buf), t);
	s32 sum = 0;
	bool any = false;
	char *save = nullptr;
	for (char *tok = strtok_r(buf, "|", &save); tok; tok = strtok_r(nullptr, "|", &save)) {
		const char *w = distribTrimWhitespace(tok);
		const s32 bit = !strcmp(w, "mp") ? 1 : !strcmp(w, "solo") ? 2 : !strcmp(w, "coop") ? 4 : 0;
		sum += bit;
		any = any || bit;
	}
	if (any) {
		return sum;
	}
	// The loop above has put terminators into the buffer, so the number form needs a fresh copy of
	// the input.
	copyText(buf, sizeof(buf), t);
	const char *w = distribTrimWhitespace(buf);
	return startsNumber(w) ? decimal(w) : 0;
}

s32 distribParseAudioCategoryValue(const char *t, s32 def)
{
	return modmgrParseAudioCategoryValue(t, def);
}

// Looks up the bare file name, without a folder, ignoring ASCII case: "SFX.ini" gives ASSET_AUDIO.
// Null and unlisted names give ASSET_NONE.
asset_type_e iniFilenameToAssetType(const char *iniName)
{
	for (const IniName &n : k_IniOrder) {
		if (iniName && equalsNoCase(iniName, n.name)) {
			return n.type;
		}
	}
	return ASSET_NONE;
}

// Registers one dependency of ownerId for each name between commas or '|' signs. Without an owner
// or a list it does nothing.
void distribRegisterDependencyList(const char *ownerId, const char *list, s32 bundled)
{
	if (!ownerId || !ownerId[0] || !list) {
		return;
	}
	(void)bundled; // received components never ship bundled dependencies
	char buf[512];
	copyText(buf, sizeof(buf), list);
	char *save = nullptr;
	for (char *tok = strtok_r(buf, ",|", &save); tok; tok = strtok_r(nullptr, ",|", &save)) {
		const char *dep = distribTrimWhitespace(tok);
		// strtok_r already skips adjacent separators, but not blanks between them: in "a, ,b" the
		// middle piece is a single space, which trims to nothing and must not be registered as an
		// id.
		if (dep[0]) {
			catalogDepRegister(ownerId, dep, 0);
		}
	}
}

// [SECTION] paths

s32 distribQualifyFilePath(const char *folder, const char *relPath, char *out, size_t size)
{
	if (!out || size == 0) {
		return 0;
	}
	out[0] = '\0';
	// Without a folder the value would be joined to the root.
	if (!relPath || !relPath[0] || !folder || !folder[0]) {
		return 0;
	}
	std::string v(relPath);
	// Backslashes become slashes before the check, so that the check and the joined path see the
	// same separators and "..\x" is judged as "../x".
	std::replace(v.begin(), v.end(), '\\', '/');
	const char *reason = nullptr;
	if (!fsOutsideNameCheck(v.c_str(), FSNAME_NESTED, &reason)) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: file value '%s' in %s leaves the component folder; dropped (%s)",
			logText(relPath).c_str(), logText(folder).c_str(), reason ? reason : "refused");
		return 0;
	}
	const int n = snprintf(out, size, "%s/%s", folder, v.c_str());
	// snprintf returns the length it wanted to write, so a result equal to size already means that
	// the last character was lost. A cut path could name a different file, hence it is dropped
	// whole.
	if (n < 0 || (size_t)n >= size) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: file value '%s' in %s is too long; dropped", logText(relPath).c_str(),
			logText(folder).c_str());
		out[0] = '\0';
		return 0;
	}
	return 1;
}

// The one way most types set their primary file. An empty, refused or overlong value leaves the
// entry's primary file as it was, so callers can pass an optional field without testing it first.
void distribSetPrimaryFromFile(asset_entry *e, const char *folder, const char *relPath)
{
	char path[k_PathCap];
	if (e && distribQualifyFilePath(folder, relPath, path, sizeof(path))) {
		catalogSetPrimaryFile(e, path);
	}
}

// Finds the innermost "::", the mark between an archive and a member inside it. For
// "a.zip::b.zip::c" it points at the second mark. Null is returned when there is none or the path
// is null.
const char *distribFindLastArchiveSeparator(const char *path)
{
	const char *last = nullptr;
	// Searching on from one character after the last hit, not two, also finds a mark that overlaps
	// it, so a run of three colons yields the later pair.
	for (const char *p = path ? strstr(path, "::") : nullptr; p; p = strstr(p + 1, "::")) {
		last = p;
	}
	return last;
}

// Names the manifest that sits beside a mesh archive. For a nested mesh, "f/pack.zip::mesh.zip"
// gives "f/pack.zip::_meta/manifest.json"; for a loose one, "f/mesh.zip" gives
// "f/_meta/manifest.json". Only text is built here; whether the manifest exists shows when
// parseManifest loads it.
s32 distribManifestPathFromMeshArchive(const char *mesh, char *out, size_t size)
{
	if (!out || size == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!mesh || !mesh[0]) {
		return 0;
	}
	int n;
	if (const char *nest = distribFindLastArchiveSeparator(mesh)) {
		// A mark at the very start leaves no archive name to put before the manifest.
		if (nest == mesh) {
			return 0;
		}
		n = snprintf(out, size, "%.*s::_meta/manifest.json", (int)(nest - mesh), mesh);
	} else {
		const char *slash = strrchr(mesh, '/');
		const char *back = strrchr(mesh, '\\');
		// Either kind of slash may end the folder part; the later of the two counts.
		if (back && (!slash || back > slash)) {
			slash = back;
		}
		// A mesh without a folder, or directly under the root, has no neighbouring place for a
		// manifest that this can name.
		if (!slash || slash == mesh) {
			return 0;
		}
		n = snprintf(out, size, "%.*s/_meta/manifest.json", (int)(slash - mesh), mesh);
	}
	if (n < 0 || (size_t)n >= size) {
		out[0] = '\0';
		return 0;
	}
	return 1;
}

// Chooses the model inside the mesh archive: the first of the three names with a size above zero,
// so an OBJ is preferred over the glTF forms. A return of 1 means that out holds a path, not that
// the model was found.
s32 distribSourceModelPathFromMeshArchive(const char *mesh, char *out, size_t size)
{
	if (!out || size == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!mesh || !mesh[0]) {
		return 0;
	}
	for (const char *leaf : {"model.obj", "model.gltf", "model.glb"}) {
		const int n = snprintf(out, size, "%s::%s", mesh, leaf);
		if (n < 0 || (size_t)n >= size) {
			out[0] = '\0';
			return 0;
		}
		if (fsFileSize(out) > 0) {
			return 1;
		}
	}
	// With no match the OBJ name is handed out anyway. The length needs no second check, because
	// the same text already fitted in the first pass of the loop.
	snprintf(out, size, "%s::model.obj", mesh);
	return 1;
}

// [SECTION] private numbers and records

namespace {

// Shared by bodies and heads; the flag selects the resolver and the log wording. The slot depends
// on the id alone: declared and folder only appear in the log lines. A negative result means no
// slot, and it is returned to the caller as it is.
s32 resolveSlot(const char *id, s32 declared, const char *folder, bool body)
{
	const char *tag = body ? "BODY" : "HEAD";
	const s32 slot = body ? assetCatalogResolveBodyPrivateSlot(id) : assetCatalogResolveHeadPrivateSlot(id);
	if (slot >= 0) {
		sysLogPrintf(LOG_NOTE, "NETDISTRIB.%s.CUSTOM_SLOT: id=%s slot=%d path=%s", tag, logText(id).c_str(), slot,
			logText(folder).c_str());
	} else {
		sysLogPrintf(LOG_WARNING, "NETDISTRIB.%s.RUNTIME_SLOT_MISSING: id=%s %s=%d path=%s", tag, logText(id).c_str(),
			body ? "bodynum" : "headnum", declared, logText(folder).c_str());
	}
	return slot;
}

// Feeds the manifest beside the mesh to the loader for the given slot, then records the id for
// that slot. Returns 1 only when every step worked. bodyOrHeadFields does not look at the result,
// so a component without a usable manifest still stays registered.
s32 parseManifest(const char *id, const char *mesh, s32 slot, bool body)
{
	// Stops for slots up to 151, which also covers the -1 of an id that received no slot. Slot 152
	// is the first that is parsed.
	if (slot <= 151) {
		return 0;
	}
	const char *tag = body ? "BODY" : "HEAD";
	char manifest[k_PathCap];
	if (!distribManifestPathFromMeshArchive(mesh, manifest, sizeof(manifest))) {
		sysLogPrintf(LOG_WARNING, "NETDISTRIB.%s.MANIFEST_PATH_MISSING: id=%s mesh=%s", tag, logText(id).c_str(),
			logText(mesh).c_str());
		return 0;
	}
	u32 size = 0;
	char *json = modcompLoadCapped(manifest, &size);
	if (!json) {
		sysLogPrintf(LOG_WARNING, "NETDISTRIB.%s.MANIFEST_MISSING: id=%s path=%s", tag, logText(id).c_str(),
			logText(manifest).c_str());
		return 0;
	}
	const s32 ok = body ? loaderPoolParseBodyJsonForSlot(json, (s32)size, slot)
			: loaderPoolParseHeadJsonForSlot(json, (s32)size, slot);
	// The loaded text belongs to this method and is released on success and failure alike, before
	// the result is examined.
	free(json);
	if (!ok) {
		return 0;
	}
	// Reached only after a successful parse, and before the id is recorded for the slot; a
	// rejected manifest leaves both steps undone.
	loaderPoolFinalize();
	if (!modcompRegisterSlotRecord(id, slot, body ? 1 : 0)) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "NETDISTRIB.%s.LOADER_SLOT: id=%s slot=%d manifest=%s", tag, logText(id).c_str(), slot,
		logText(manifest).c_str());
	return 1;
}

} // namespace

// Public form of resolveSlot for bodies. The declared number has no influence on the slot; it is
// only shown in the warning when none is available.
s32 distribResolveBodyRuntimeSlot(const char *id, s32 declared, const char *folder)
{
	return resolveSlot(id, declared, folder, true);
}

s32 distribResolveHeadRuntimeSlot(const char *id, s32 declared, const char *folder)
{
	return resolveSlot(id, declared, folder, false);
}

// meshArchive must already be joined to the component folder, since the manifest path is derived
// from it and opened. Returns 0 without loading anything for slots that parseManifest skips.
s32 distribParseBodyManifestForPrivateSlot(const char *id, const char *meshArchive, s32 slot)
{
	return parseManifest(id, meshArchive, slot, true);
}

s32 distribParseHeadManifestForPrivateSlot(const char *id, const char *meshArchive, s32 slot)
{
	return parseManifest(id, meshArchive, slot, false);
}

// Loads the JSON file named by an animation's commands_file and gives it to the loader pool. A
// value that does not qualify has been dealt with by distribQualifyFilePath, so this simply
// returns; a missing or rejected file is logged and the animation's registration carries on.
void distribRegisterAnimationCommandSource(const char *id, const char *folder, const char *relPath)
{
	char path[k_PathCap];
	if (!distribQualifyFilePath(folder, relPath, path, sizeof(path))) {
		return;
	}
	u32 size = 0;
	char *json = modcompLoadCapped(path, &size);
	if (!json) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: animation command source missing for '%s': %s", logText(id).c_str(),
			logText(path).c_str());
		return;
	}
	const s32 ok = loaderPoolParseAnimationSourceJson(json, (s32)size, path);
	// The text is freed before the result is acted on, so neither branch has to release it.
	free(json);
	if (ok) {
		loaderPoolFinalize();
		sysLogPrintf(LOG_NOTE, "DISTRIB: animation command source registered for '%s': %s", logText(id).c_str(),
			logText(path).c_str());
	} else {
		sysLogPrintf(LOG_WARNING, "DISTRIB: animation command source rejected for '%s': %s", logText(id).c_str(),
			logText(path).c_str());
	}
}

// [SECTION] per-type fields

namespace {

// Fills the audio entry, chooses its primary file and, where needed, gives it a sound number. The
// order matters: the sample fields come first because sound_id is tested below, and the primary
// file must be set before its provider is tested.
void audioFields(asset_entry *e, const ini_section &s, const char *folder)
{
	auto &a = e->ext.audio;
	modcompAudioSampleFields(e, &s);
	field(a.file_path, sizeof(a.file_path), s, {"file_path"});
	const char *path = text(s, {"file_path"});
	// An absent or empty file_path falls back to the music keys. Only the primary file uses that
	// fallback; the stored file_path field stays empty.
	if (!path[0]) {
		path = text(s, {"music_file", "midi_file"});
	}
	distribSetPrimaryFromFile(e, folder, path);
	// A private sound slot is taken only when three things hold: no sound number was set, the
	// category is not 1, and a primary file is in place. An entry whose file value was refused and
	// that had no provider before therefore takes no slot.
	if (a.sound_id < 0 && a.category != 1 && e->source.primary.provider) {
		const s32 slot = assetCatalogResolveSoundPrivateSlot(e->id);
		if (slot >= 0) {
			a.sound_id = slot;
			e->source_soundnum = slot;
		}
	}
}

/* Weapon numbers come from the entry this id had; new ids take a private pair. */
void weaponFields(asset_entry *e, const ini_section &s, const char *folder, const asset_entry *p)
{
	auto &w = e->ext.weapon;
	// The old numbers count only if the id was a weapon before; an entry of another type has no
	// weapon fields to carry over.
	const bool had = p && p->type == ASSET_WEAPON;
	w.weapon_id = had ? p->ext.weapon.weapon_id : -1;
	e->runtime_index = had ? p->runtime_index : -1;
	e->mp_index = had ? p->mp_index : -1;
	// Carried over from the previous entry or 0; the INI is not asked for this value.
	w.requirefeature = had ? p->ext.weapon.requirefeature : 0;
	const s32 dual = had ? p->ext.weapon.dual_wieldable : 0;
	// Ids 0 to 50 keep their multiplayer number and look up the runtime number from it: a previous
	// weapon_id of 12 gives mp_index 12 and catalogGetMpWeaponNum(12). Any other id, including the
	// -1 of a new weapon, asks for a private pair.
	if (w.weapon_id >= 0 && w.weapon_id <= 50) {
		e->mp_index = (s16)w.weapon_id;
		e->runtime_index = catalogGetMpWeaponNum(w.weapon_id);
	} else {
		s32 runtime = -1, mp = -1;
		// When no pair is available, the values set above remain: the previous entry's numbers, or
		// -1 throughout for a new weapon.
		if (assetCatalogResolveWeaponPrivateSlots(e->id, -1, 0, &runtime, &mp)) {
			w.weapon_id = mp;
			e->mp_index = (s16)mp;
			e->runtime_index = runtime;
		}
	}
	// A non-empty INI name wins, then the previous entry's name. Without either the name is empty.
	copyText(w.name, sizeof(w.name), nonEmpty(text(s, {"name"}), had ? p->ext.weapon.name : ""));
	field(w.model_file, sizeof(w.model_file), s, {"model_file"});
	field(w.behavior_graph, sizeof(w.behavior_graph), s, {"behavior_graph", "graph"});
	field(w.primary_graph, sizeof(w.primary_graph), s, {"primary_graph"});
	field(w.secondary_graph, sizeof(w.secondary_graph), s, {"secondary_graph"});
	field(w.shared_context, sizeof(w.shared_context), s, {"shared_context_file", "shared_context"});
	field(w.settings_file, sizeof(w.settings_file), s, {"settings_file", "settings"});
	field(w.variables_file, sizeof(w.variables_file), s, {"variables_file", "variables"});
	field(w.presentation_file, sizeof(w.presentation_file), s, {"presentation_file", "presentation"});
	// A missing key keeps the previous entry's setting instead of resetting it to 0.
	w.dual_wieldable = integer(s, "dual_wieldable", dual);
	distribSetPrimaryFromFile(e, folder, w.primary_graph);
}

/* Bodies and heads share everything but the slot kind and their fields. */
void bodyOrHeadFields(asset_entry *e, const ini_section &s, const char *folder, bool body)
{
	// The slot comes first because the number fields, the runtime index and the manifest parse all
	// depend on it. The -1 stands for "none declared" and only reaches the log.
	const s32 slot = body ? distribResolveBodyRuntimeSlot(e->id, -1, folder)
			: distribResolveHeadRuntimeSlot(e->id, -1, folder);
	if (slot >= 0) {
		e->runtime_index = slot;
	}
	const char *mesh = text(s, {"mesh_archive"});
	if (body) {
		auto &b = e->ext.body;
		// The entry's own number is the resolved slot or -1, never a number written in the INI.
		b.bodynum = (s16)(slot >= 0 ? slot : -1);
		b.name_langid = (s16)integer(s, "name_langid");
		b.headnum = -1;
		b.requirefeature = (u8)integer(s, "requirefeature");
		catalogSetBodyDisplayName(e, text(s, {"display_name", "name"}));
		catalogSetBodyRigClass(e, text(s, {"rig_class"}));
		copyText(b.mesh_archive, sizeof(b.mesh_archive), mesh);
		field(b.hand_archive, sizeof(b.hand_archive), s, {"hand_archive"});
	} else {
		auto &h = e->ext.head;
		h.headnum = (s16)(slot >= 0 ? slot : -1);
		h.requirefeature = (u8)integer(s, "requirefeature");
		catalogSetHeadRigClass(e, text(s, {"rig_class"}));
		copyText(h.mesh_archive, sizeof(h.mesh_archive), mesh);
	}
	char qualified[k_PathCap];
	// The stored mesh_archive stays relative, while model and manifest need the joined path. With
	// no usable mesh value both are skipped, and the entry keeps the fields set so far.
	if (!distribQualifyFilePath(folder, mesh, qualified, sizeof(qualified))) {
		return;
	}
	char model[k_PathCap];
	// With the mesh "body.zip" in folder "f", the primary file becomes "f/body.zip::model.obj" or
	// one of the glTF names. It is left alone only when that path would be too long.
	if (distribSourceModelPathFromMeshArchive(qualified, model, sizeof(model))) {
		catalogSetPrimaryFile(e, model);
	}
	if (body) {
		distribParseBodyManifestForPrivateSlot(e->id, qualified, slot);
	} else {
		distribParseHeadManifestForPrivateSlot(e->id, qualified, slot);
	}
}

void animationFields(asset_entry *e, const ini_section &s, const char *folder)
{
	auto &a = e->ext.anim;
	// Set before the slot is asked for, so an animation without a slot ends with -1 rather than an
	// older number.
	a.anim_id = -1;
	const s32 slot = assetCatalogResolveAnimPrivateSlot(e->id);
	if (slot >= 0) {
		a.anim_id = slot;
		e->source_animnum = slot;
		e->runtime_index = slot;
	}
	field(a.name, sizeof(a.name), s, {"name"});
	a.frame_count = integer(s, "frame_count");
	a.bytes_per_frame = integer(s, "bytes_per_frame");
	a.header_len = integer(s, "header_len");
	a.framelen = integer(s, "framelen");
	a.flags = integer(s, "flags");
	field(a.target_body, sizeof(a.target_body), s, {"target_body"});
	const char *commands = text(s, {"commands_file"});
	// The test avoids a call for the common case of no command source. The same file may serve
	// twice: it is parsed here and, without an animation_file key, is also the primary file below.
	if (commands[0]) {
		distribRegisterAnimationCommandSource(e->id, folder, commands);
	}
	distribSetPrimaryFromFile(e, folder, text(s, {"animation_file", "commands_file", "file_path"}));
}

void scenarioFields(asset_entry *e, const ini_section &s, const char *folder)
{
	auto &c = e->ext.scenario;
	// The entry's own id is the stage key. An arena that names this scenario passes the same key,
	// see the arena case of populateExtFromIni.
	c.stagenum = modcompMintStage(e, e->id);
	// Only the low eight bits are kept. The word form stays below that limit, but the number form
	// can exceed it: "300" is stored as 44.
	c.mode = distribParseModeString(text(s, {"mode"})) & 0xFF;
	field(c.scene_file, sizeof(c.scene_file), s,
		{"scene_file", "scene", "runtime_source_file", "blender_scene_file", "visual_scene_file"});
	field(c.collision_file, sizeof(c.collision_file), s,
		{"collision_file", "collision_source_file", "collision_source"});
	field(c.rooms_file, sizeof(c.rooms_file), s, {"rooms_file", "rooms", "geometry_file", "geometry"});
	field(c.portals_file, sizeof(c.portals_file), s, {"portals_file"});
	field(c.pads_file, sizeof(c.pads_file), s, {"pads_file"});
	field(c.spawns_file, sizeof(c.spawns_file), s, {"spawns_file"});
	field(c.volumes_file, sizeof(c.volumes_file), s, {"volumes_file"});
	field(c.setup_fields_file, sizeof(c.setup_fields_file), s, {"setup_fields_file"});
	field(c.ai_lists_file, sizeof(c.ai_lists_file), s, {"ai_lists_file"});
	field(c.objectives_file, sizeof(c.objectives_file), s, {"objectives_file"});
	field(c.navigation_file, sizeof(c.navigation_file), s, {"navigation_file"});
	field(c.objects_file, sizeof(c.objects_file), s, {"objects_file", "props_file"});
	field(c.navigation_waypoints_file, sizeof(c.navigation_waypoints_file), s, {"waypoints_file"});
	field(c.navigation_waygroups_file, sizeof(c.navigation_waygroups_file), s, {"waygroups_file"});
	field(c.navigation_covers_file, sizeof(c.navigation_covers_file), s, {"covers_file"});
	field(c.navigation_paths_file, sizeof(c.navigation_paths_file), s, {"paths_file"});
	field(c.level_graph_file, sizeof(c.level_graph_file), s, {"level_graph_file", "level_graph"});
	// The scene is the preferred primary file, and the rooms file stands in when the scene value
	// is empty. The other files are stored as relative names only.
	distribSetPrimaryFromFile(e, folder, nonEmpty(c.scene_file, c.rooms_file));
}

void uiFields(asset_entry *e, const ini_section &s, const char *folder)
{
	auto &u = e->ext.ui;
	// file_path comes first here, so it overrides the texture keys when a component carries both.
	field(u.texture_file, sizeof(u.texture_file), s, {"file_path", "texture_file", "texture", "ui_file"});
	field(u.layout_file, sizeof(u.layout_file), s, {"layout_file"});
	field(u.nineslice_file, sizeof(u.nineslice_file), s, {"nineslice_file"});
	field(u.texture_name, sizeof(u.texture_name), s, {"texture_name"});
	u.width = integer(s, "width");
	u.height = integer(s, "height");
	u.data_size = integer(s, "data_size");
	u.nineslice_left = integer(s, "nineslice_left");
	u.nineslice_right = integer(s, "nineslice_right");
	u.nineslice_top = integer(s, "nineslice_top");
	u.nineslice_bottom = integer(s, "nineslice_bottom");
	field(u.nineslice_edge_mode, sizeof(u.nineslice_edge_mode), s, {"nineslice_edge_mode"});
	field(u.nineslice_center_mode, sizeof(u.nineslice_center_mode), s, {"nineslice_center_mode"});
	distribSetPrimaryFromFile(e, folder, u.texture_file);
}

} // namespace

// Apart from the descriptors' own fields on purpose: values stay relative to the folder (only the primary file
// is qualified), and some defaults and number forms are the received component's own.
void populateExtFromIni(asset_entry *e, asset_type_e type, const char *folder, const ini_section *ini,
		const asset_entry *preserved)
{
	// Without an entry or an INI nothing is written, so the entry keeps what it had.
	if (!e || !ini) {
		return;
	}
	const ini_section &s = *ini;
	auto &x = e->ext;
	switch (type) {
	case ASSET_MAP:
		// Maps take their stage from their own id and set no primary file here; the music file is
		// only stored.
		x.map.stagenum = modcompMintStage(e, e->id);
		x.map.mode = distribParseModeString(text(s, {"mode"})) & 0xFF;
		field(x.map.music_file, sizeof(x.map.music_file), s, {"music_file"});
		break;
	case ASSET_CHARACTER:
		field(x.character.bodyfile, sizeof(x.character.bodyfile), s, {"body_archive", "bodyfile"});
		field(x.character.headfile, sizeof(x.character.headfile), s, {"head_archive", "headfile"});
		field(x.character.portrait_file, sizeof(x.character.portrait_file), s, {"portrait_file"});
		// Only the body archive becomes the primary file; head and portrait stay plain fields.
		distribSetPrimaryFromFile(e, folder, x.character.bodyfile);
		break;
	case ASSET_SKIN:
		field(x.skin.target_id, sizeof(x.skin.target_id), s, {"target"});
		field(x.skin.skin_file, sizeof(x.skin.skin_file), s, {"skin_file", "file_path"});
		field(x.skin.texture_file, sizeof(x.skin.texture_file), s, {"texture_file", "texture"});
		field(x.skin.swatches_file, sizeof(x.skin.swatches_file), s, {"swatches_file"});
		field(x.skin.material_archive, sizeof(x.skin.material_archive), s, {"material_archive"});
		field(x.skin.texture_archive, sizeof(x.skin.texture_archive), s, {"texture_archive"});
		// The texture is preferred, and the skin file is used when the texture value is empty.
		distribSetPrimaryFromFile(e, folder, nonEmpty(x.skin.texture_file, x.skin.skin_file));
		break;
	case ASSET_BOT_VARIANT:
		copyText(x.bot_variant.base_type, sizeof(x.bot_variant.base_type),
			iniGet(&s, "base_type", "NormalSim"));
		x.bot_variant.accuracy = iniGetFloat(&s, "accuracy", 0.5f);
		x.bot_variant.reaction_time = iniGetFloat(&s, "reaction_time", 0.5f);
		x.bot_variant.aggression = iniGetFloat(&s, "aggression", 0.5f);
		break;
	case ASSET_WEAPON:
		weaponFields(e, s, folder, preserved);
		break;
	case ASSET_PROP:
		// firstPresent is used rather than text, so a missing key reaches the parser as null and
		// not as an empty value.
		x.prop.prop_type = distribParsePropKeyValue(firstPresent(s, {"prop_key", "prop_type"}), 0);
		field(x.prop.name, sizeof(x.prop.name), s, {"name"});
		field(x.prop.prop_file, sizeof(x.prop.prop_file), s, {"prop_file", "file_path"});
		field(x.prop.model_file, sizeof(x.prop.model_file), s, {"model_file"});
		field(x.prop.behavior_graph, sizeof(x.prop.behavior_graph), s, {"behavior_graph", "graph"});
		x.prop.flags = (u32)integer(s, "flags");
		x.prop.health = iniGetFloat(&s, "health", 100.0f);
		distribSetPrimaryFromFile(e, folder, nonEmpty(x.prop.model_file, x.prop.prop_file));
		break;
	case ASSET_VEHICLE:
		field(x.vehicle.model_file, sizeof(x.vehicle.model_file), s, {"model_file", "file_path"});
		field(x.vehicle.physics_file, sizeof(x.vehicle.physics_file), s, {"physics_file"});
		field(x.vehicle.behavior_graph, sizeof(x.vehicle.behavior_graph), s, {"behavior_graph"});
		distribSetPrimaryFromFile(e, folder, nonEmpty(x.vehicle.model_file, x.vehicle.behavior_graph));
		break;
	case ASSET_MISSION:
		field(x.mission.scenario_archive, sizeof(x.mission.scenario_archive), s, {"scenario_archive", "file_path"});
		field(x.mission.objectives_file, sizeof(x.mission.objectives_file), s, {"objectives_file"});
		field(x.mission.briefing_file, sizeof(x.mission.briefing_file), s, {"briefing_file"});
		field(x.mission.mission_graph_file, sizeof(x.mission.mission_graph_file), s, {"mission_graph_file", "graph"});
		distribSetPrimaryFromFile(e, folder, x.mission.mission_graph_file);
		break;
	case ASSET_UI:
		uiFields(e, s, folder);
		break;
	case ASSET_ARENA:
		field(x.arena.scenario_id, sizeof(x.arena.scenario_id), s, {"scenario"});
		// An arena that names a scenario uses that scenario's id as the stage key, the same key
		// the scenario's own registration passes. Otherwise its own id is the key. scenario_id
		// must be filled before this line.
		x.arena.stagenum = modcompMintStage(e, nonEmpty(x.arena.scenario_id, e->id));
		field(x.arena.scenario_archive, sizeof(x.arena.scenario_archive), s, {"scenario_archive"});
		x.arena.requirefeature = (u8)integer(s, "requirefeature");
		x.arena.name_langid = integer(s, "name_langid");
		x.arena.load_mode = (u8)integer(s, "load_mode");
		distribSetPrimaryFromFile(e, folder, x.arena.scenario_archive);
		break;
	case ASSET_BODY:
		bodyOrHeadFields(e, s, folder, true);
		break;
	case ASSET_HEAD:
		bodyOrHeadFields(e, s, folder, false);
		break;
	case ASSET_ANIMATION:
		animationFields(e, s, folder);
		break;
	case ASSET_TEXTURE: {
		// texture_id stays -1 for received textures; a resolved slot goes into source_texnum and
		// runtime_index instead.
		x.texture.texture_id = -1;
		const s32 slot = assetCatalogResolveTexturePrivateSlot(e->id);
		if (slot >= 0) {
			e->source_texnum = slot;
			e->runtime_index = slot;
		}
		x.texture.width = integer(s, "width");
		x.texture.height = integer(s, "height");
		x.texture.format = integer(s, "format");
		field(x.texture.file_path, sizeof(x.texture.file_path), s, {"file_path", "texture_file"});
		distribSetPrimaryFromFile(e, folder, x.texture.file_path);
		break;
	}
	case ASSET_GAMEMODE:
		x.gamemode.mode_id = distribParseModeKeyValue(firstPresent(s, {"mode_key", "mode_id"}), -1);
		field(x.gamemode.name, sizeof(x.gamemode.name), s, {"name"});
		field(x.gamemode.description, sizeof(x.gamemode.description), s, {"description"});
		x.gamemode.min_players = integer(s, "min_players", 2);
		// The player range is stored as written, with 2 and 8 only for missing keys; the two
		// values are not compared with each other.
		x.gamemode.max_players = integer(s, "max_players", 8);
		x.gamemode.team_based = integer(s, "team_based");
		x.gamemode.requirefeature = (u8)integer(s, "requirefeature");
		field(x.gamemode.rules_file, sizeof(x.gamemode.rules_file), s, {"rules_file", "file_path"});
		distribSetPrimaryFromFile(e, folder, x.gamemode.rules_file);
		break;
	case ASSET_AUDIO:
		audioFields(e, s, folder);
		break;
	case ASSET_HUD:
		x.hud.element_type = distribParseHudElementKeyValue(firstPresent(s, {"hud_key", "element", "element_type"}), 0);
		// The element type doubles as the default id, so it has to be parsed first. A component
		// with only an element key gets a hud_id equal to its type.
		x.hud.hud_id = integer(s, "hud_id", x.hud.element_type);
		field(x.hud.name, sizeof(x.hud.name), s, {"name"});
		field(x.hud.texture_file, sizeof(x.hud.texture_file), s, {"texture_file"});
		field(x.hud.layout_file, sizeof(x.hud.layout_file), s, {"layout_file", "file_path"});
		distribSetPrimaryFromFile(e, folder, x.hud.layout_file);
		break;
	case ASSET_EFFECT:
		field(x.effect.name, sizeof(x.effect.name), s, {"name"});
		x.effect.effect_type = distribParseEffectTypeKeyValue(firstPresent(s, {"effect_key", "effect_type"}), 5);
		x.effect.target = distribParseEffectTargetKeyValue(firstPresent(s, {"target_key", "target"}), 0);
		field(x.effect.effect_file, sizeof(x.effect.effect_file), s, {"effect_file", "behavior_graph", "file_path"});
		field(x.effect.timeline_file, sizeof(x.effect.timeline_file), s, {"timeline_file", "timeline"});
		field(x.effect.shader_id, sizeof(x.effect.shader_id), s, {"shader_id"});
		x.effect.intensity = iniGetFloat(&s, "intensity", 1.0f);
		// An effect without an effect file is represented by its timeline.
		distribSetPrimaryFromFile(e, folder, nonEmpty(x.effect.effect_file, x.effect.timeline_file));
		break;
	case ASSET_MODEL:
		// Models have no fields of their own here; the first key present directly names the
		// primary file.
		distribSetPrimaryFromFile(e, folder,
			text(s, {"model_file", "model", "geometry_file", "geometry", "file_path"}));
		break;
	case ASSET_LANG:
		// Two keys can give the bank: bank_id wins, source_bank is its default, and -1 remains
		// when neither is there.
		x.lang.bank_id = integer(s, "bank_id", integer(s, "source_bank", -1));
		field(x.lang.locale, sizeof(x.lang.locale), s, {"locale"});
		field(x.lang.lang_category, sizeof(x.lang.lang_category), s, {"category"});
		x.lang.string_count = (u32)integer(s, "string_count");
		field(x.lang.strings_file, sizeof(x.lang.strings_file), s, {"strings_file", "strings", "file_path"});
		distribSetPrimaryFromFile(e, folder, x.lang.strings_file);
		break;
	case ASSET_BOT_PROFILE:
		x.bot_profile.type = distribParseBotTypeKeyValue(firstPresent(s, {"type_key", "type"}), 0);
		x.bot_profile.difficulty =
			distribParseBotDifficultyKeyValue(firstPresent(s, {"difficulty_key", "difficulty"}), 2);
		x.bot_profile.body = (s16)integer(s, "body", -1);
		x.bot_profile.name_langid = (s16)integer(s, "name_langid");
		x.bot_profile.requirefeature = (u8)integer(s, "requirefeature");
		field(x.bot_profile.target_body, sizeof(x.bot_profile.target_body), s, {"target_body", "body_id", "body_ref"});
		field(x.bot_profile.profile_file, sizeof(x.bot_profile.profile_file), s, {"profile_file", "file_path"});
		distribSetPrimaryFromFile(e, folder, x.bot_profile.profile_file);
		break;
	case ASSET_PROJECTILE:
		field(x.projectile.name, sizeof(x.projectile.name), s, {"name"});
		field(x.projectile.model_file, sizeof(x.projectile.model_file), s, {"model_file", "model"});
		field(x.projectile.behavior_graph, sizeof(x.projectile.behavior_graph), s, {"behavior_graph", "graph"});
		field(x.projectile.entity_ref, sizeof(x.projectile.entity_ref), s, {"entity_ref", "transition_entity"});
		// The behavior graph is the primary file for projectiles, as it is for entities below; the
		// model is only stored by name.
		distribSetPrimaryFromFile(e, folder, x.projectile.behavior_graph);
		break;
	case ASSET_ENTITY:
		field(x.entity.name, sizeof(x.entity.name), s, {"name"});
		field(x.entity.archetype, sizeof(x.entity.archetype), s, {"archetype"});
		field(x.entity.model_file, sizeof(x.entity.model_file), s, {"model_file", "model"});
		field(x.entity.behavior_graph, sizeof(x.entity.behavior_graph), s, {"behavior_graph", "graph"});
		distribSetPrimaryFromFile(e, folder, x.entity.behavior_graph);
		break;
	case ASSET_MATERIAL:
		field(x.material.material_file, sizeof(x.material.material_file), s, {"material_file", "file_path"});
		field(x.material.texture_archive, sizeof(x.material.texture_archive), s, {"texture_archive"});
		field(x.material.effect_archive, sizeof(x.material.effect_archive), s, {"effect_archive"});
		distribSetPrimaryFromFile(e, folder, x.material.material_file);
		break;
	case ASSET_FONT:
		field(x.font.font_file, sizeof(x.font.font_file), s, {"font_file", "glyphs_file", "file_path", "font"});
		field(x.font.metrics_file, sizeof(x.font.metrics_file), s, {"metrics_file"});
		distribSetPrimaryFromFile(e, folder, x.font.font_file);
		break;
	case ASSET_SCENARIO:
		scenarioFields(e, s, folder);
		break;
	case ASSET_THEME:
		field(x.theme.theme_file, sizeof(x.theme.theme_file), s, {"theme_file", "file_path"});
		field(x.theme.ui_archive, sizeof(x.theme.ui_archive), s, {"ui_archive"});
		field(x.theme.font_archive, sizeof(x.theme.font_archive), s, {"font_archive"});
		field(x.theme.audio_archive, sizeof(x.theme.audio_archive), s, {"audio_archive"});
		field(x.theme.music_archive, sizeof(x.theme.music_archive), s, {"music_archive"});
		field(x.theme.effect_archive, sizeof(x.theme.effect_archive), s, {"effect_archive"});
		distribSetPrimaryFromFile(e, folder, x.theme.theme_file);
		break;
	default: // textures and the rest keep the common fields only
		break;
	}
}

// [SECTION] registration

namespace {

/* The folder's regular files by name, sorted so that a choice between names differing in case is stable. */
std::vector<std::string> folderFiles(const char *folder)
{
	std::vector<std::string> names;
	// The callback captures nothing, so it can be passed as a plain function pointer; the vector
	// travels through the user argument. Subfolders are left out, so a folder called "map.ini" is
	// never taken for an INI.
	platDirList(folder, [](const char *name, s32 type, void *user) -> s32 {
		if (type == PLAT_PATH_FILE) {
			((std::vector<std::string> *)user)->emplace_back(name);
		}
		return 0;
	}, &names);
	std::sort(names.begin(), names.end());
	return names;
}

/* The file of the folder that answers to name: itself when present, else the first in any case. */
const std::string *findFile(const std::vector<std::string> &files, const char *name)
{
	// The exact name returns at once; otherwise the first loose match is kept while the search
	// goes on. With "MAP.INI" and "Map.ini" but no "map.ini", the sorted order makes "MAP.INI" the
	// answer. The pointer leads into files and lasts only as long as that list stays unchanged.
	const std::string *loose = nullptr;
	for (const std::string &f : files) {
		if (f == name) {
			return &f;
		}
		if (!loose && equalsNoCase(f.c_str(), name)) {
			loose = &f;
		}
	}
	return loose;
}

// Must run after populateExtFromIni, since the projectile and animation links are read from the
// fields it fills, not from the INI.
void commonDeps(const asset_entry *e, const ini_section &s)
{
	distribRegisterDependencyList(e->id, text(s, {"deps"}), 0);
	if (e->type == ASSET_PROJECTILE && e->ext.projectile.entity_ref[0]) {
		catalogDepRegister(e->id, e->ext.projectile.entity_ref, 0);
	}
	if (e->type == ASSET_ANIMATION && e->ext.anim.target_body[0]) {
		// The direction is reversed on purpose of lookup: the target body is the owner and the
		// animation its dependency, whereas the projectile above owns the link to its entity.
		catalogDepRegister(e->ext.anim.target_body, e->id, 0);
	}
}

// Path for "audio.ini". The registrar wants name, category, duration and file at creation, so
// these are gathered first; populateExtFromIni then fills the audio fields over them. Returns
// false when the catalog gives no entry, which lets the search go on to the next INI name.
bool registerAudioIni(const ini_section &s, const char *folder, const char *id, s32 temporary)
{
	char path[k_PathCap];
	// The result is not needed: path is empty when the value is missing or refused, and
	// registration continues with that empty path.
	distribQualifyFilePath(folder, text(s, {"file_path"}), path, sizeof(path));
	const s32 category = distribParseAudioCategoryValue(firstPresent(s, {"audio_category", "kind", "category"}), 0);
	asset_entry *e = assetCatalogRegisterAudio(id, 0, iniGet(&s, "name", id), category, integer(s, "duration_ms"),
		path);
	if (!e) {
		return false;
	}
	copyText(e->dirpath, sizeof(e->dirpath), folder);
	e->enabled = 1;
	e->temporary = temporary;
	e->bundled = 0;
	populateExtFromIni(e, ASSET_AUDIO, folder, &s, nullptr);
	// The audio fields leave the name empty without a "name" key; the registrar's default (the id) stays.
	if (!e->ext.audio.name[0]) {
		copyText(e->ext.audio.name, sizeof(e->ext.audio.name), id);
	}
	commonDeps(e, s);
	sysLogPrintf(LOG_NOTE, "DISTRIB: hot-registered audio '%s' from %s", logText(id).c_str(), logText(folder).c_str());
	return true;
}

// Path for every INI but "audio.ini". It creates the entry, sets the common fields and then lets
// populateExtFromIni fill the rest. The temporary flag is stored as given, and the server's
// category text is cut to the field's length.
bool registerTyped(const ini_section &s, asset_type_e type, const char *folder, const char *id, const char *category,
		s32 temporary)
{
	std::unique_ptr<asset_entry> preserved;
	if (type == ASSET_WEAPON) {
		const asset_entry *old = assetCatalogResolve(id);
		if (old && old->type == ASSET_WEAPON) {
			// A full copy, not the pointer: the entry is registered again under the same id below,
			// and weaponFields still needs the numbers, name and flags it had before. The copy is
			// freed when this method returns.
			preserved = std::make_unique<asset_entry>(*old);
		}
	}
	asset_entry *e = assetCatalogRegister(id, type);
	if (!e) {
		return false;
	}
	copyText(e->category, sizeof(e->category), category);
	copyText(e->dirpath, sizeof(e->dirpath), folder);
	e->enabled = 1;
	e->temporary = temporary;
	e->bundled = 0;
	e->model_scale = iniGetFloat(&s, "model_scale", 1.0f);
	// preserved is null for everything but a weapon that replaces a weapon; weaponFields then
	// treats the id as new.
	populateExtFromIni(e, type, folder, &s, preserved.get());
	commonDeps(e, s);
	sysLogPrintf(LOG_NOTE, "DISTRIB: hot-registered '%s' (type=%d) from %s", logText(id).c_str(), (int)type,
		logText(folder).c_str());
	return true;
}

bool isRegularFile(const std::string &path)
{
	return platPathType(path.c_str()) == PLAT_PATH_FILE;
}

} // namespace

// Returns 1 when an INI or a theme was registered and 0 otherwise. The folder is listed once, and
// all INI names are matched against that list.
s32 distribRegisterReceivedComponent(const char *folder, const char *catalogId, const char *category, s32 temporary)
{
	if (!folder || !folder[0] || !catalogId || !catalogId[0]) {
		sysLogPrintf(LOG_WARNING, "DISTRIB: cannot register a component without folder or id ('%s' in %s)",
			logText(catalogId).c_str(), logText(folder).c_str());
		return 0;
	}
	const std::vector<std::string> files = folderFiles(folder);
	bool registered = false;
	for (const IniName &n : k_IniOrder) {
		const std::string *file = findFile(files, n.name);
		if (!file) {
			continue;
		}
		// Uses the spelling found on disk, so a file called "Map.INI" also opens on a file system
		// that tells upper from lower case.
		const std::string path = std::string(folder) + "/" + *file;
		ini_section s;
		// A file that does not parse only ends this attempt; the next name in the table is still
		// tried, just as after a failed registration.
		if (!iniParse(path.c_str(), &s)) {
			continue;
		}
		// Values that would leave the folder are emptied before any is joined or opened.
		modcompDropUnsafeSources(&s, path.c_str());
		// The comparison uses the table's spelling, so "AUDIO.INI" on disk also takes the audio
		// path. "sound.ini", "sfx.ini", "voice.ini" and "music.ini" go through registerTyped with
		// ASSET_AUDIO, where the server's category text is stored too.
		registered = !strcmp(n.name, "audio.ini") ? registerAudioIni(s, folder, catalogId, temporary)
				: registerTyped(s, n.type, folder, catalogId, category ? category : "", temporary);
		if (registered) {
			break;
		}
	}
	const std::string theme = std::string(folder) + "/theme.json";
	// Runs whether or not an INI was registered, so a folder with nothing but "theme.json" still
	// counts as a registered component and returns 1.
	if (isRegularFile(theme)) {
		qvguiThemeRegisterModDir(catalogId, theme.c_str());
		sysLogPrintf(LOG_NOTE, "DISTRIB: hot-registered theme '%s' from %s", logText(catalogId).c_str(),
			logText(folder).c_str());
		return 1;
	}
	if (!registered) {
		sysLogPrintf(LOG_NOTE, "DISTRIB: no recognized INI for '%s' -- catalog entry skipped",
			logText(catalogId).c_str());
	}
	return registered ? 1 : 0;
}

// [SECTION] link fallbacks
// Programs that link the network library without the mods library or the
// GUI (the network's own tests and tools) find no INI and register no theme.

__attribute__((weak)) s32 iniParse(const char *path, ini_section *out)
{
	LINK_FALLBACK();
	(void)path;
	if (out) {
		// Clears the section even on failure, so the caller's local variable does not hold
		// indeterminate values.
		memset(out, 0, sizeof(*out));
	}
	return 0;
}

// Every key looks missing: firstPresent, which asks with a null default, returns null, and text
// turns that into an empty value.
__attribute__((weak)) const char *iniGet(const ini_section *sec, const char *key, const char *def)
{
	LINK_FALLBACK();
	(void)sec;
	(void)key;
	return def;
}

__attribute__((weak)) s32 iniGetInt(const ini_section *sec, const char *key, s32 def)
{
	LINK_FALLBACK();
	(void)sec;
	(void)key;
	return def;
}

__attribute__((weak)) f32 iniGetFloat(const ini_section *sec, const char *key, f32 def)
{
	LINK_FALLBACK();
	(void)sec;
	(void)key;
	return def;
}

__attribute__((weak)) s32 modcompDropUnsafeSources(ini_section *rec, const char *label)
{
	LINK_FALLBACK();
	(void)rec;
	(void)label;
	return 0;
}

__attribute__((weak)) s32 modcompNamedValue(ModcompNamedTable table, const char *value, s32 fallback)
{
	LINK_FALLBACK();
	(void)table;
	(void)value;
	return fallback;
}

// Gives -1 as the stage number, whatever the key.
__attribute__((weak)) s32 modcompMintStage(asset_entry *e, const char *key)
{
	LINK_FALLBACK();
	(void)e;
	(void)key;
	return -1;
}

// Reports failure, so parseManifest returns 0 even if the loader accepted the manifest.
__attribute__((weak)) s32 modcompRegisterSlotRecord(const char *id, s32 slot, s32 body)
{
	LINK_FALLBACK();
	(void)id;
	(void)slot;
	(void)body;
	return 0;
}

// Null means nothing was loaded, and the callers then skip both parse and free. outSize is written
// without a test and must not be null; both callers pass a local.
__attribute__((weak)) char *modcompLoadCapped(const char *path, u32 *outSize)
{
	LINK_FALLBACK();
	(void)path;
	*outSize = 0;
	return nullptr;
}

__attribute__((weak)) void modcompAudioSampleFields(asset_entry *e, const ini_section *rec)
{
	LINK_FALLBACK();
	(void)rec;
	// Marks the entry as having no sound number; audioFields tests this field right after the
	// call, so it must be set.
	e->ext.audio.sound_id = -1;
}

__attribute__((weak)) s32 modmgrParseAudioCategoryValue(const char *value, s32 defaultCategory)
{
	LINK_FALLBACK();
	(void)value;
	return defaultCategory;
}

__attribute__((weak)) s32 qvguiThemeRegisterModDir(const char *slug, const char *filepath)
{
	LINK_FALLBACK();
	(void)slug;
	(void)filepath;
	return 0;
}
