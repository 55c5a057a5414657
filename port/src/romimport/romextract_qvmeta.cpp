/*
 * Metadata archives: the base game's content that the catalog knows only
 * as table rows - game modes, simulant profiles, HUD elements, materials,
 * skins, effects, props and vehicles - each as a small typed archive (an
 * INI descriptor, a manifest and one or more JSON payloads), so base
 * content has the same file form as mod content; then the solo missions
 * of the arena table (romextract_qvmission.cpp).
 *
 * Runs once per start on the boot job's thread, after the scenario
 * archives exist; the rows' archives are written on the boot pool, one row
 * per item, the missions after them in order. An existing archive stays
 * when the kind's test finds it current; a failing archive leaves any
 * older one in place, the others are still written, and the run then
 * returns -1 without stamps so the next start tries again. JSON values
 * are escaped and INI values lose control characters; base ids come out
 * unchanged, so the tests hold.
 *
 * Index:
 *   [SECTION] text buffer
 *   [SECTION] archives
 *   [SECTION] key tables
 *   [SECTION] the eight kinds
 *   [SECTION] the run
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "bootpool.h"
#include "bootprogress.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "romextract_qvmeta_internal.h"
#include "system.h"

namespace qvmeta {

// [SECTION] text buffer

s32 s_textbufReserve(qvmeta_textbuf *b, size_t extra)
{
	// The extra byte is for the terminating zero, so callers pass text lengths without it.
	const size_t need = b->len + extra + 1;
	if (need <= b->cap && b->data) {
		return 0;
	}
	// Capacity starts at 4096 and doubles until it holds the need: an empty buffer asked for 5000
	// bytes needs 5001 and gets 8192.
	size_t cap = b->cap ? b->cap : 4096;
	while (cap < need) {
		// Doubling a value above half of size_t would wrap round and the loop might never reach
		// the need, so the request fails instead.
		if (cap > ((size_t)-1) / 2) {
			return -1;
		}
		cap *= 2;
	}
	// The result goes to a separate pointer because a failed realloc leaves the old block alive:
	// the buffer then keeps its text and its owner can still free it.
	char *grown = (char *)realloc(b->data, cap);
	if (!grown) {
		return -1;
	}
	// A first block is made an empty string at once, so data is a valid C string even before an
	// append has written to it.
	if (!b->data) {
		grown[0] = '\0';
	}
	b->data = grown;
	b->cap = cap;
	return 0;
}

// Null counts as empty text, and even an empty append allocates, so data is not null after a 0
// return. On -1 the contents are unchanged. The text must not point into the buffer itself, since
// growing can move the block.
s32 s_textbufAppend(qvmeta_textbuf *b, const char *text)
{
	const size_t n = text ? strlen(text) : 0;
	if (s_textbufReserve(b, n) != 0) {
		return -1;
	}
	memcpy(b->data + b->len, text ? text : "", n);
	b->len += n;
	b->data[b->len] = '\0';
	return 0;
}

// Formats in two passes: the first only measures, then the room is reserved and the second writes
// in place at the end of the text.
s32 s_textbufAppendf(qvmeta_textbuf *b, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	// A va_list is used up by the pass that reads it, so measuring works on a copy and leaves ap
	// for the real write.
	va_list measure;
	va_copy(measure, ap);
	const int n = vsnprintf(nullptr, 0, fmt, measure);
	va_end(measure);
	if (n < 0 || s_textbufReserve(b, (size_t)n) != 0) {
		va_end(ap);
		return -1;
	}
	// The reserve has made room for n characters and the zero, so this cannot cut the text short.
	vsnprintf(b->data + b->len, b->cap - b->len, fmt, ap);
	va_end(ap);
	b->len += (size_t)n;
	return 0;
}

// Writes the text as a quoted JSON string, with null giving an empty one. Bytes from 0x80 up are
// copied as they are, so UTF-8 passes through.
s32 s_textbufAppendJsonString(qvmeta_textbuf *b, const char *text)
{
	std::string out = "\"";
	// The bytes are read as unsigned: as signed chars, those from 0x80 up would be negative and
	// fall into the control character branch below.
	for (const unsigned char *p = (const unsigned char *)(text ? text : ""); *p; p++) {
		switch (*p) {
		case '\b': out += "\\b"; break;
		case '\t': out += "\\t"; break;
		case '\n': out += "\\n"; break;
		case '\f': out += "\\f"; break;
		case '\r': out += "\\r"; break;
		case '"': out += "\\\""; break;
		case '\\': out += "\\\\"; break;
		default:
			if (*p < 0x20) {
				char u[8];
				snprintf(u, sizeof(u), "\\u%04x", *p);
				out += u;
			} else {
				out += (char)*p;
			}
		}
	}
	out += '"';
	return s_textbufAppend(b, out.c_str());
}

// Leaves the struct empty and ready for use again; the next append starts a new block.
void s_textbufFree(qvmeta_textbuf *b)
{
	free(b->data);
	b->data = nullptr;
	b->len = b->cap = 0;
}

std::string s_jsonQuoted(const char *text)
{
	qvmeta_textbuf b{};
	s_textbufAppendJsonString(&b, text);
	// If the buffer could not be allocated, the result is an empty JSON string, so the document it
	// is put into still parses.
	std::string out = b.data ? b.data : "\"\"";
	s_textbufFree(&b);
	return out;
}

// [SECTION] archives

bool s_archiveRelPath(const char *dir, const char *id, const char *ext, char *out, size_t outSize)
{
	char slug[64];
	// The output is emptied first, so a false return always leaves an empty path and not an old
	// one.
	out[0] = '\0';
	if (!dir || !id || !catalogIdToFilenameSlug(id, slug, sizeof(slug)) || !slug[0]) {
		return false;
	}
	// snprintf returns the length it wanted to write, so a value of outSize or more means the path
	// was cut. A cut path could name another file and is refused.
	const int n = snprintf(out, outSize, "%s/%s%s", dir, slug, ext);
	if (n <= 0 || (size_t)n >= outSize) {
		out[0] = '\0';
		return false;
	}
	return true;
}

// On 0 the caller owns both the archive and the writer and must hand them to s_finishWriter or
// s_abortWriter, exactly once. On -1 both outputs are null and there is nothing to release.
s32 s_openWriter(const char *relpath, const char *family, const char *catalog_id, const char *tool,
		const char *source, s32 source_index, mod_archive_writer_t **out_zip, asset_archive_writer **out_writer)
{
	*out_zip = nullptr;
	*out_writer = nullptr;
	char full[FS_PATH_MAX];
	if (!fsFullPath(relpath, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": fsFullPath failed for \"%s\"", relpath);
		return -1;
	}
	mod_archive_writer_t *zip = modArchiveBeginUnnamed(full);
	if (!zip) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": modArchiveBegin failed for \"%s\"", full);
		return -1;
	}
	asset_archive_writer *w = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	// The archive has already been begun here, so a failure must abort it as well as free the
	// writer. w may be null at this point, which free accepts.
	if (!w || assetArchiveWriterInit(w, zip, family, catalog_id) != 0) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": assetArchiveWriterInit failed for \"%s\"", full);
		free(w);
		modArchiveAbort(zip);
		return -1;
	}
	assetArchiveWriterSetProvenance(w, tool, source, source_index, catalog_id);
	*out_zip = zip;
	*out_writer = w;
	return 0;
}

// Takes over both handles whatever the result, so the caller must not touch them afterwards. It
// returns 1 and not 0 on success, because 0 from an emitter means that the existing archive was
// kept.
s32 s_finishWriter(mod_archive_writer_t *zip, asset_archive_writer *w, const char *relpath)
{
	// The metadata has to be finished while the archive is still open; only then is the archive
	// itself closed.
	if (assetArchiveWriterFinishMetadata(w) != 0) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": assetArchiveWriterFinishMetadata failed for \"%s\"", relpath);
		s_abortWriter(zip, w);
		return -1;
	}
	free(w);
	if (modArchiveFinish(zip) != 0) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": modArchiveFinish failed for \"%s\"", relpath);
		return -1;
	}
	return 1;
}

// Accepts null for either handle.
void s_abortWriter(mod_archive_writer_t *zip, asset_archive_writer *w)
{
	free(w);
	if (zip) {
		modArchiveAbort(zip);
	}
}

namespace {

// Returns null when the path does not resolve or the file is missing or empty, so only files with
// content reach modArchiveOpen. The caller closes what it gets.
mod_archive_t *s_openExisting(const char *relpath)
{
	char full[FS_PATH_MAX];
	if (!relpath || !fsFullPath(relpath, full, sizeof(full)) || !full[0] || platFileSize(full) <= 0) {
		return nullptr;
	}
	return modArchiveOpen(full);
}

} // namespace

s32 s_existingArchiveSize(const char *relpath)
{
	char full[FS_PATH_MAX];
	if (!relpath || !fsFullPath(relpath, full, sizeof(full)) || !full[0]) {
		return -1;
	}
	const s64 size = platFileSize(full);
	// The 64-bit size is clamped because a plain cast could turn it negative: a file of 3221225472
	// bytes reports 2147483647 and still counts as existing.
	return size > 0x7FFFFFFF ? 0x7FFFFFFF : (s32)size;
}

// An archive that cannot be opened and a null entry name both give 0, the same as an entry that is
// not there.
s32 s_existingArchiveHasEntry(const char *relpath, const char *entry)
{
	mod_archive_t *arc = s_openExisting(relpath);
	if (!arc) {
		return 0;
	}
	const s32 found = entry && modArchiveFindEntry(arc, entry) >= 0 ? 1 : 0;
	modArchiveClose(arc);
	return found;
}

// The returned text belongs to the caller, who frees it. Null covers a missing archive, a missing
// entry and an empty entry alike, and out_size is then 0.
char *s_archiveEntryTextAlloc(const char *relpath, const char *entry, u32 *out_size)
{
	if (out_size) {
		*out_size = 0;
	}
	mod_archive_t *arc = s_openExisting(relpath);
	if (!arc) {
		return nullptr;
	}
	const s32 idx = entry ? modArchiveFindEntry(arc, entry) : -1;
	u32 size = 0;
	void *raw = idx >= 0 ? modArchiveExtractAlloc(arc, idx, &size) : nullptr;
	// The extracted bytes are their own allocation, so the archive can be closed before they are
	// used.
	modArchiveClose(arc);
	if (!raw || size == 0) {
		free(raw);
		return nullptr;
	}
	// raw is handed on here and not freed: the pointer that comes back is the one the caller
	// frees.
	return (char *)fsTerminateArchiveBytes(raw, size, out_size);
}

s32 s_existingArchiveEntryContains(const char *relpath, const char *entry, const char *needle)
{
	u32 size = 0;
	char *text = s_archiveEntryTextAlloc(relpath, entry, &size);
	// The search runs over the byte count and not up to the first zero, so a zero byte inside the
	// entry does not hide what follows it.
	const s32 found = text && needle && memmem(text, size, needle, strlen(needle)) ? 1 : 0;
	free(text);
	return found;
}

// [SECTION] key tables

namespace {

// Looks up a key by number. Numbers outside the table and null slots both give the fallback, so
// the result is not null as long as the fallback is not. The count is passed by hand and must
// match the table's length.
const char *s_key(const char *const *keys, s32 count, s32 n, const char *fallback)
{
	return n >= 0 && n < count && keys[n] ? keys[n] : fallback;
}

} // namespace

const char *s_modeKey(s32 mode_id)
{
	static const char *const k[] = { "combat", "hold_the_briefcase", "hacker_central", "pop_a_cap",
		"king_of_the_hill", "capture_the_case" };
	return s_key(k, 6, mode_id, "custom");
}

const char *s_botTypeKey(s32 type)
{
	// Slot 0 is null, so type 0 gives "general", as does 13 or more; type 3 gives "rocket". The
	// emitters put these keys into JSON without escaping, so they must stay free of quotes and
	// backslashes.
	static const char *const k[] = { nullptr, "peace", "shield", "rocket", "kaze", "fist", "prey", "coward", "judge",
		"feud", "speed", "turtle", "venge" };
	return s_key(k, 13, type, "general");
}

const char *s_botDifficultyKey(s32 difficulty)
{
	// Difficulty 2 is the null slot and so gives "normal", the same key that unknown numbers get.
	static const char *const k[] = { "meat", "easy", nullptr, "hard", "velnar", "vantis" };
	return s_key(k, 6, difficulty, "normal");
}

const char *s_hudElementKey(s32 element_type)
{
	static const char *const k[] = { "crosshair", "ammo", "radar", "health", "timer", "score" };
	return s_key(k, 6, element_type, "hud");
}

const char *s_propKey(s32 prop_type)
{
	static const char *const k[] = { nullptr, "object", "door", "character", "weapon_pickup", "eyespy", "player",
		"explosion", "smoke" };
	return s_key(k, 9, prop_type, "prop");
}

const char *s_effectTypeKey(s32 effect_type)
{
	static const char *const k[] = { "tint", "glow", "shimmer", "darken", "screen", "particle" };
	return s_key(k, 6, effect_type, "effect");
}

const char *s_effectTargetKey(s32 target)
{
	static const char *const k[] = { "scene", "player", "character", "prop", "weapon", "level" };
	return s_key(k, 6, target, "target");
}

// The preset is read from the words in the catalog id. "translucent" is tested first, so an id
// with both words gives "classic_alpha".
const char *s_materialPresetKey(const char *catalog_id)
{
	if (catalog_id && strstr(catalog_id, "translucent")) {
		return "classic_alpha";
	}
	if (catalog_id && strstr(catalog_id, "emissive")) {
		return "classic_emissive";
	}
	return "classic_lit";
}

// Tests the same words in the same order as s_materialPresetKey; if the two differed, a material's
// name and preset would no longer agree.
const char *s_materialName(const char *catalog_id)
{
	if (catalog_id && strstr(catalog_id, "translucent")) {
		return "Translucent Material";
	}
	if (catalog_id && strstr(catalog_id, "emissive")) {
		return "Emissive Material";
	}
	return "Default Material";
}

// [SECTION] the eight kinds

namespace {

/* The INI form of a value (DECISIONS 7). */
std::string I(const char *text)
{
	return romExtractQvIniText(text);
}

// Owns its text, but path and role are borrowed pointers; the emitters pass string literals.
struct Payload {
	const char *path;
	std::string text;
	const char *role;
};

/* One metadata archive, when its texts fit their buffers: 1, or -1. */
struct MetaArchive {
	// The pointers in this struct are borrowed: rel is the emitter's local buffer and id is the
	// catalog row's own, so write() must run before either goes away.
	const char *rel;
	const char *family;
	const char *id;
	const char *source;
	s32 sourceIndex;
	const char *descName;
	std::string desc;
	// The caps are limits in bytes that a text must stay below: with 1024, a text of 1023 bytes
	// passes and one of 1024 fails the archive.
	size_t descCap = 1024;
	std::string manifest;
	size_t manifestCap = 1024;
	// Emitters fill this through payloadCount++ without a bounds check, so a kind with more than
	// three payloads needs a larger array.
	Payload payloads[3];
	s32 payloadCount = 0;
	size_t payloadCap = 1536;
	const char *diskEntry = nullptr; /* one extracted file copied in last */
	const char *diskSource = nullptr;
	const char *diskRole = nullptr;

	// Empty text fails too, so a text that was never built cannot end up in an archive.
	bool fits(const std::string &text, size_t cap, const char *what) const
	{
		if (!text.empty() && text.size() < cap) {
			return true;
		}
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": %s text too long for \"%s\"", what, rel);
		return false;
	}

	// Every text is measured before the writer is opened, so one that does not fit fails the row
	// without beginning an archive. After that the parts go in one by one, and the first failure
	// stops the rest and aborts the archive.
	s32 write() const
	{
		if (!fits(desc, descCap, descName) || !fits(manifest, manifestCap, "manifest")) {
			return -1;
		}
		for (s32 i = 0; i < payloadCount; i++) {
			if (!fits(payloads[i].text, payloadCap, payloads[i].path)) {
				return -1;
			}
		}
		mod_archive_writer_t *zip;
		asset_archive_writer *w;
		if (s_openWriter(rel, family, id, "romextract_qvmeta", source, sourceIndex, &zip, &w) != 0) {
			return -1;
		}
		bool ok = assetArchiveWriterAddDescriptor(w, descName, desc.data(), (u32)desc.size()) == 0 &&
				assetArchiveWriterAddManifestJson(w, manifest.data(), (u32)manifest.size()) == 0;
		for (s32 i = 0; ok && i < payloadCount; i++) {
			ok = assetArchiveWriterAddPublicMem(w, payloads[i].path, payloads[i].text.data(),
						 (u32)payloads[i].text.size(), payloads[i].role) == 0;
		}
		if (ok && diskEntry) {
			ok = assetArchiveWriterAddPublicDisk(w, diskEntry, diskSource, diskRole) == 0;
		}
		if (!ok) {
			s_abortWriter(zip, w);
			return -1;
		}
		return s_finishWriter(zip, w, rel);
	}
};

/* Left in place unless forced: a size above 0, every entry, and the manifest holding every needle. */
bool s_keep(const char *rel, s32 force, std::initializer_list<const char *> entries,
		std::initializer_list<const char *> manifestNeedles = {})
{
	// Force is tested first, so a forced run does not open the old archive at all.
	if (force || s_existingArchiveSize(rel) <= 0) {
		return false;
	}
	for (const char *e : entries) {
		if (!s_existingArchiveHasEntry(rel, e)) {
			return false;
		}
	}
	for (const char *n : manifestNeedles) {
		// This is a plain text search. The needles carry their own quotes, so they match a whole
		// quoted word and not a part of a longer one.
		if (!s_existingArchiveEntryContains(rel, "_meta/manifest.json", n)) {
			return false;
		}
	}
	return true;
}

// The head ends with a comma and leaves the object open, so the caller must add at least one field
// and the closing brace. kind goes in unescaped and must be a plain word.
std::string s_manifestHead(const char *kind, const char *id)
{
	std::string m = "{\n";
	romExtractQvAppendf(m, "  \"qv_kind\": \"%s\",\n  \"qv_schema_version\": 1,\n  \"id\": %s,\n", kind,
			s_jsonQuoted(id).c_str());
	return m;
}

} // namespace

// The row emitters share one shape: build the path, keep a current archive, build the texts,
// write. They return 1 for written, 0 for kept and -1 for failed, which s_emitEntryArchive counts.
s32 s_emitGamemode(const asset_entry *e, const char *out_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qvgamemode", rel, sizeof(rel))) {
		return -1;
	}
	// The test looks for the manifest's keys and not their values: an archive without them is made
	// again, but one whose player limits differ from the row's is kept unless the rewrite is
	// forced.
	if (s_keep(rel, force_rewrite, { "gamemode.ini", "rules.json" },
				{ "\"name\"", "\"min_players\"", "\"max_players\"", "\"team_based\"" })) {
		return 0;
	}
	const auto &g = e->ext.gamemode;
	const char *key = s_modeKey(g.mode_id);
	MetaArchive a{ rel, "gamemode", e->id, "assetcatalog_base_extended", e->runtime_index, "gamemode.ini" };
	romExtractQvAppendf(a.desc,
			"[gamemode]\ncatalog_id = %s\nmode_key = %s\nname = %s\ndescription = %s\nmin_players = %d\n"
			"max_players = %d\nteam_based = %d\nrequirefeature = %u\nrules_file = rules.json\n",
			I(e->id).c_str(), key, I(g.name).c_str(), I(g.description).c_str(), g.min_players, g.max_players,
			g.team_based, (unsigned)g.requirefeature);
	std::string rules = "{\n  \"schema\": \"qv2.gamemode.rules.v1\",\n";
	// mode_id 1 gives the key "hold_the_briefcase" and the backend
	// "og.mpscenario.hold_the_briefcase". The team flag is true or false here but a number in the
	// descriptor and the manifest.
	romExtractQvAppendf(rules,
			"  \"catalog_id\": %s,\n  \"mode_key\": \"%s\",\n  \"players\": { \"min\": %d, \"max\": %d },\n"
			"  \"teams\": { \"required\": %s },\n  \"score\": { \"source\": \"original_qorvane_vell_rules\" },\n"
			"  \"runtime\": { \"parity_backend\": \"og.mpscenario.%s\" }\n}\n",
			s_jsonQuoted(e->id).c_str(), key, g.min_players, g.max_players, g.team_based ? "true" : "false", key);
	a.payloads[a.payloadCount++] = { "rules.json", rules, "rules" };
	a.manifest = s_manifestHead("gamemode", e->id);
	romExtractQvAppendf(a.manifest,
			"  \"name\": %s,\n  \"description\": %s,\n  \"mode_key\": \"%s\",\n  \"min_players\": %d,\n"
			"  \"max_players\": %d,\n  \"team_based\": %d,\n  \"requirefeature\": %u,\n  \"rules_file\": \"rules.json\"\n}\n",
			s_jsonQuoted(g.name).c_str(), s_jsonQuoted(g.description).c_str(), key, g.min_players, g.max_players,
			g.team_based, (unsigned)g.requirefeature);
	return a.write();
}

s32 s_emitBotProfile(const asset_entry *e, const char *out_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qvbotprofile", rel, sizeof(rel))) {
		return -1;
	}
	if (s_keep(rel, force_rewrite, { "botprofile.ini", "profile.json" }, { "\"type_key\"", "\"difficulty_key\"" })) {
		return 0;
	}
	const auto &p = e->ext.bot_profile;
	const char *type = s_botTypeKey(p.type), *difficulty = s_botDifficultyKey(p.difficulty);
	// A row without a body gets this default, and the same value goes into all three texts so that
	// they agree.
	const char *body = p.target_body[0] ? p.target_body : "base:vantis_combat";
	MetaArchive a{ rel, "botprofile", e->id, "assetcatalog_base_extended", e->runtime_index, "botprofile.ini" };
	romExtractQvAppendf(a.desc,
			"[botprofile]\ncatalog_id = %s\ntype_key = %s\ndifficulty_key = %s\ntarget_body = %s\nrequirefeature = %u\n"
			"profile_file = profile.json\n",
			I(e->id).c_str(), type, difficulty, I(body).c_str(), (unsigned)p.requirefeature);
	std::string profile = "{\n  \"schema\": \"qv2.botprofile.v1\",\n";
	// The backend name joins both keys: type 3 with difficulty 2 gives
	// "og.botprofile.rocket.normal".
	romExtractQvAppendf(profile,
			"  \"catalog_id\": %s,\n  \"type_key\": \"%s\",\n  \"difficulty_key\": \"%s\",\n  \"target_body\": %s,\n"
			"  \"runtime\": { \"parity_backend\": \"og.botprofile.%s.%s\" }\n}\n",
			s_jsonQuoted(e->id).c_str(), type, difficulty, s_jsonQuoted(body).c_str(), type, difficulty);
	a.payloads[a.payloadCount++] = { "profile.json", profile, "profile" };
	a.manifest = s_manifestHead("botprofile", e->id);
	romExtractQvAppendf(a.manifest,
			"  \"type_key\": \"%s\",\n  \"difficulty_key\": \"%s\",\n  \"target_body\": %s,\n"
			"  \"profile_file\": \"profile.json\"\n}\n",
			type, difficulty, s_jsonQuoted(body).c_str());
	return a.write();
}

s32 s_emitHud(const asset_entry *e, const char *out_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qvhud", rel, sizeof(rel))) {
		return -1;
	}
	if (s_keep(rel, force_rewrite, { "hud.ini", "layout.json" })) {
		return 0;
	}
	// The same key is written as hud_key in the descriptor and as element in the layout. An
	// element type outside the table gives "hud".
	const char *key = s_hudElementKey(e->ext.hud.element_type);
	MetaArchive a{ rel, "hud", e->id, "assetcatalog_base_extended", e->runtime_index, "hud.ini" };
	romExtractQvAppendf(a.desc, "[hud]\ncatalog_id = %s\nhud_key = %s\nname = %s\nlayout_file = layout.json\n",
			I(e->id).c_str(), key, I(e->ext.hud.name).c_str());
	std::string layout = "{\n  \"schema\": \"qv2.hud.layout.v1\",\n";
	romExtractQvAppendf(layout,
			"  \"catalog_id\": %s,\n  \"element\": \"%s\",\n  \"renderer\": \"original_qorvane_vell_hud\",\n"
			"  \"slots\": []\n}\n",
			s_jsonQuoted(e->id).c_str(), key);
	a.payloads[a.payloadCount++] = { "layout.json", layout, "layout" };
	// One field and the brace complete the object that s_manifestHead left open.
	a.manifest = s_manifestHead("hud", e->id) + "  \"layout_file\": \"layout.json\"\n}\n";
	return a.write();
}

s32 s_emitMaterial(const asset_entry *e, const char *out_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qvmaterial", rel, sizeof(rel))) {
		return -1;
	}
	if (s_keep(rel, force_rewrite, { "material.ini", "material.json" })) {
		return 0;
	}
	// Both values come from the catalog id alone; nothing else in the row shapes the material.
	const char *preset = s_materialPresetKey(e->id), *name = s_materialName(e->id);
	MetaArchive a{ rel, "material", e->id, "renderer_material_defaults", e->runtime_index, "material.ini" };
	romExtractQvAppendf(a.desc, "[material]\ncatalog_id = %s\nname = %s\npreset = %s\nmaterial_file = material.json\n",
			I(e->id).c_str(), name, preset);
	std::string material = "{\n  \"schema\": \"qv2.material.v1\",\n";
	// Alpha and the emissive flag are read from the preset's name: "classic_alpha" gives 0.5 and
	// false, "classic_emissive" gives 1.0 and true, "classic_lit" gives 1.0 and false. Renaming a
	// preset can therefore change these values.
	romExtractQvAppendf(material,
			"  \"catalog_id\": %s,\n  \"name\": \"%s\",\n  \"shading_model\": \"%s\",\n"
			"  \"base_color\": [1.0, 1.0, 1.0, %s],\n  \"emissive\": %s,\n  \"roughness\": 0.55,\n"
			"  \"metallic\": 0.0\n}\n",
			s_jsonQuoted(e->id).c_str(), name, preset, strstr(preset, "alpha") ? "0.5" : "1.0",
			strstr(preset, "emissive") ? "true" : "false");
	a.payloads[a.payloadCount++] = { "material.json", material, "material" };
	a.manifest = s_manifestHead("material", e->id) + "  \"material_file\": \"material.json\"\n}\n";
	return a.write();
}

s32 s_emitEffect(const asset_entry *e, const char *out_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qveffect", rel, sizeof(rel))) {
		return -1;
	}
	if (s_keep(rel, force_rewrite, { "effect.ini", "effect.graph.json" })) {
		return 0;
	}
	const auto &x = e->ext.effect;
	const char *effect = s_effectTypeKey(x.effect_type), *target = s_effectTargetKey(x.target);
	// An effect without a name is shown under its type key, such as "glow" for type 1.
	const char *name = x.name[0] ? x.name : effect;
	MetaArchive a{ rel, "effect", e->id, "renderer_effect_defaults", e->runtime_index, "effect.ini" };
	romExtractQvAppendf(a.desc,
			"[effect]\ncatalog_id = %s\nname = %s\neffect_key = %s\ntarget_key = %s\nshader_id = %s\nintensity = %.3f\n"
			"effect_file = effect.graph.json\n",
			I(e->id).c_str(), I(name).c_str(), effect, target, I(x.shader_id).c_str(), (double)x.intensity);
	std::string graph = "{\n  \"schema\": \"qv.effect_graph.v1\",\n";
	// The graph is a single node without edges, and its kind is built from the type key: type 1
	// gives "effect.glow". Intensity is rounded to three decimals, so 0.1234 is stored as 0.123.
	romExtractQvAppendf(graph,
			"  \"catalog_id\": %s,\n  \"effect\": \"%s\",\n  \"target\": \"%s\",\n  \"nodes\": [\n"
			"    { \"id\": \"apply\", \"kind\": \"effect.%s\", \"params\": { \"shader\": %s, \"intensity\": %.3f } }\n"
			"  ],\n  \"edges\": []\n}\n",
			s_jsonQuoted(e->id).c_str(), effect, target, effect, s_jsonQuoted(x.shader_id).c_str(), (double)x.intensity);
	a.payloads[a.payloadCount++] = { "effect.graph.json", graph, "effect-graph" };
	a.manifest = s_manifestHead("effect", e->id) + "  \"effect_file\": \"effect.graph.json\"\n}\n";
	return a.write();
}

s32 s_emitProp(const asset_entry *e, const char *out_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qvprop", rel, sizeof(rel))) {
		return -1;
	}
	if (s_keep(rel, force_rewrite, { "prop.ini", "prop.json" })) {
		return 0;
	}
	const auto &p = e->ext.prop;
	const char *key = s_propKey(p.prop_type);
	MetaArchive a{ rel, "prop", e->id, "prop runtime category table", e->runtime_index, "prop.ini" };
	romExtractQvAppendf(a.desc, "[prop]\ncatalog_id = %s\nname = %s\nprop_key = %s\nhealth = %.3f\nprop_file = prop.json\n",
			I(e->id).c_str(), I(p.name).c_str(), key, (double)p.health);
	std::string prop = "{\n  \"schema\": \"qv2.prop.v1\",\n";
	// prop_type 4 gives "weapon_pickup" and the backend "og.prop.weapon_pickup"; 0 is a null slot
	// and gives "prop".
	romExtractQvAppendf(prop,
			"  \"catalog_id\": %s,\n  \"prop_key\": \"%s\",\n  \"display_name\": %s,\n  \"health\": %.3f,\n"
			"  \"runtime\": { \"parity_backend\": \"og.prop.%s\" }\n}\n",
			s_jsonQuoted(e->id).c_str(), key, s_jsonQuoted(p.name).c_str(), (double)p.health, key);
	a.payloads[a.payloadCount++] = { "prop.json", prop, "prop" };
	a.manifest = s_manifestHead("prop", e->id) + "  \"prop_file\": \"prop.json\"\n}\n";
	return a.write();
}

s32 s_emitSkin(const asset_entry *e, const char *out_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qvskin", rel, sizeof(rel))) {
		return -1;
	}
	// All three entries must be there, so an archive without its swatches is made again.
	if (s_keep(rel, force_rewrite, { "skin.ini", "skin.json", "swatches.json" })) {
		return 0;
	}
	// A skin without a target is bound to the default body, in the descriptor, the payload and the
	// manifest alike.
	const char *target = e->ext.skin.target_id[0] ? e->ext.skin.target_id : "base:body_default";
	MetaArchive a{ rel, "skin", e->id, "body catalog default material bindings", e->runtime_index, "skin.ini" };
	romExtractQvAppendf(a.desc, "[skin]\ncatalog_id = %s\ntarget = %s\nskin_file = skin.json\nswatches_file = swatches.json\n",
			I(e->id).c_str(), I(target).c_str());
	std::string skin = "{\n  \"schema\": \"qv2.skin.v1\",\n";
	// Only the id and the target come from the row; the one slot is bound to the default material
	// for every skin.
	romExtractQvAppendf(skin,
			"  \"catalog_id\": %s,\n  \"target\": %s,\n  \"material_slots\": [\n"
			"    { \"slot\": \"default\", \"material\": \"base:material_default\" }\n  ]\n}\n",
			s_jsonQuoted(e->id).c_str(), s_jsonQuoted(target).c_str());
	a.payloads[a.payloadCount++] = { "skin.json", skin, "skin" };
	a.payloads[a.payloadCount++] = { "swatches.json",
		"{\n  \"schema\": \"qv2.skin.swatches.v1\",\n  \"swatches\": [\n"
		"    { \"name\": \"default\", \"rgba\": [1.0, 1.0, 1.0, 1.0] }\n  ]\n}\n",
		"swatches" };
	a.manifest = s_manifestHead("skin", e->id);
	romExtractQvAppendf(a.manifest,
			"  \"target\": %s,\n  \"skin_file\": \"skin.json\",\n  \"swatches_file\": \"swatches.json\"\n}\n",
			s_jsonQuoted(target).c_str());
	return a.write();
}

s32 s_emitVehicle(const asset_entry *e, const char *out_dir, const char *meshes_dir, s32 force_rewrite)
{
	char rel[FS_PATH_MAX];
	if (!s_archiveRelPath(out_dir, e->id, ".qvvehicle", rel, sizeof(rel))) {
		return -1;
	}
	if (s_keep(rel, force_rewrite, { "vehicle.ini", "physics.json", "behavior.graph.json" })) {
		return 0;
	}
	// The catalog names the model as "<archive>::<member>": the member is the entry name, its last part the mesh file.
	const char *model = e->ext.vehicle.model_file;
	const char *sep = nullptr;
	// Finds the last "::", stepping past each match so it is not found twice.
	// "a::b::models/bike.bin" gives the entry "models/bike.bin" and the base "bike.bin"; without
	// "::" the whole text is the entry.
	for (const char *p = strstr(model, "::"); p; p = strstr(p + 2, "::")) {
		sep = p;
	}
	const char *entry = sep ? sep + 2 : model;
	const char *slash = strrchr(entry, '/');
	const char *base = slash ? slash + 1 : entry;
	// meshFull is handed to the archive as diskSource below, so it must live until write()
	// returns.
	char meshRel[FS_PATH_MAX], meshFull[FS_PATH_MAX] = "";
	// The order matters: each step uses what the one before it has proved, so meshRel is read only
	// when it was not cut. If a step fails, the vehicle archive is still written, just without a
	// model.
	const bool embed = base[0] && entry[0] && fsOutsideNameCheck(entry, 0, nullptr) != 0 &&
			snprintf(meshRel, sizeof(meshRel), "%s/%s", meshes_dir, base) < (int)sizeof(meshRel) &&
			fsFullPath(meshRel, meshFull, sizeof(meshFull)) && meshFull[0] && platFileSize(meshFull) > 0;
	MetaArchive a{ rel, "vehicle", e->id, "hoverbike setup/runtime data", e->runtime_index, "vehicle.ini" };
	// Both texts can carry the entry path, so they get more room than the default 1024 bytes.
	a.descCap = a.manifestCap = 1536;
	romExtractQvAppendf(a.desc, "[vehicle]\ncatalog_id = %s\nname = Hoverbike\n", I(e->id).c_str());
	if (embed) {
		romExtractQvAppendf(a.desc, "model_file = %s\n", I(entry).c_str());
	}
	a.desc += "physics_file = physics.json\nbehavior_graph = behavior.graph.json\n";
	// The last field has no comma here: the optional model field brings its own in front, so the
	// JSON is valid with or without it.
	a.manifest = s_manifestHead("vehicle", e->id) +
			"  \"physics_file\": \"physics.json\",\n  \"behavior_graph\": \"behavior.graph.json\"";
	if (embed) {
		romExtractQvAppendf(a.manifest, ",\n  \"model_file\": %s", s_jsonQuoted(entry).c_str());
	}
	a.manifest += "\n}\n";
	a.payloads[a.payloadCount++] = { "physics.json",
		"{\n  \"schema\": \"qv2.vehicle.physics.v1\",\n  \"archetype\": \"hoverbike\",\n"
		"  \"movement\": { \"mode\": \"hover\", \"source\": \"original_qorvane_vell\" },\n"
		"  \"collision\": { \"shape\": \"geocyl\", \"source\": \"original_qorvane_vell\" }\n}\n",
		"vehicle-physics" };
	a.payloads[a.payloadCount++] = { "behavior.graph.json",
		"{\n  \"schema\": \"qv2.vehicle.behavior_graph.v1\",\n  \"nodes\": [\n"
		"    { \"id\": \"mount\", \"kind\": \"vehicle.mount\" },\n"
		"    { \"id\": \"drive\", \"kind\": \"vehicle.hoverbike.drive\" },\n"
		"    { \"id\": \"dismount\", \"kind\": \"vehicle.dismount\" }\n  ],\n  \"edges\": []\n}\n",
		"vehicle-graph" };
	// The entry name is the same one the descriptor and the manifest give as model_file, so a
	// reader finds the mesh under that name.
	if (embed) {
		a.diskEntry = entry;
		a.diskSource = meshFull;
		a.diskRole = "vehicle-model";
	}
	return a.write();
}

namespace {

/* The kinds that become a row's archive. */
bool s_isEntryKind(asset_type_e type)
{
	// This list and the switch in s_emitEntryArchive must match: a kind added only there is never
	// collected, and one added only here is collected but neither written nor counted.
	switch (type) {
	case ASSET_SKIN:
	case ASSET_PROP:
	case ASSET_VEHICLE:
	case ASSET_GAMEMODE:
	case ASSET_HUD:
	case ASSET_EFFECT:
	case ASSET_BOT_PROFILE:
	case ASSET_MATERIAL: return true;
	default: return false;
	}
}

} // namespace

// Runs on the pool's threads, several rows at a time, so the results go into atomic counters:
// above 0 is written, 0 is skipped, below 0 is failed.
void s_emitEntryArchive(const asset_entry *e, qvmeta_ctx *ctx)
{
	s32 r;
	switch (e->type) {
	case ASSET_SKIN: r = s_emitSkin(e, ctx->skins_dir, ctx->force_rewrite); break;
	case ASSET_PROP: r = s_emitProp(e, ctx->props_dir, ctx->force_rewrite); break;
	case ASSET_VEHICLE: r = s_emitVehicle(e, ctx->vehicles_dir, ctx->meshes_dir, ctx->force_rewrite); break;
	case ASSET_GAMEMODE: r = s_emitGamemode(e, ctx->gamemodes_dir, ctx->force_rewrite); break;
	case ASSET_HUD: r = s_emitHud(e, ctx->hud_dir, ctx->force_rewrite); break;
	case ASSET_EFFECT: r = s_emitEffect(e, ctx->effects_dir, ctx->force_rewrite); break;
	case ASSET_BOT_PROFILE: r = s_emitBotProfile(e, ctx->botprofiles_dir, ctx->force_rewrite); break;
	case ASSET_MATERIAL: r = s_emitMaterial(e, ctx->materials_dir, ctx->force_rewrite); break;
	// Returns before the counting, so a row of another kind does not show in the totals.
	default: return;
	}
	(r > 0 ? ctx->written : r == 0 ? ctx->skipped : ctx->failed).fetch_add(1);
}

} // namespace qvmeta

// [SECTION] the run

using namespace qvmeta;

namespace {

// Shared by all items of the range. ctx, rows, total and scale are set before the range starts and
// only read after that; done is atomic, and shown is read and written under progressMutex.
struct EntryRun {
	qvmeta_ctx *ctx = nullptr;
	std::vector<const asset_entry *> rows;
	s32 total = 0;
	double scale = 0.0; // catalog positions per row, for the progress bar
	std::atomic<s32> done{ 0 };
	std::mutex progressMutex;
	s32 shown = 0;
};

void s_entryItem(s32 i, void *arg)
{
	EntryRun *run = (EntryRun *)arg;
	s_emitEntryArchive(run->rows[(size_t)i], run->ctx);
	// The increment returns the new value, so each item gets its own number and exactly one item
	// reaches each multiple of 32.
	const s32 done = ++run->done;
	if (done % 32 == 0) {
		// Items end in any order: the bar only moves forward.
		const s32 at = (s32)(done * run->scale);
		// The lock covers the test and the update together: if the thread at 64 gets here before
		// the one at 32, the later, smaller position is dropped.
		std::lock_guard<std::mutex> lock(run->progressMutex);
		if (at > run->shown) {
			run->shown = at;
			bootProgressUpdate(at, run->total);
		}
	}
}

} // namespace

// Returns the number of archives written, which is 0 when all were current, or -1 when the setup
// or any archive failed.
s32 romExtractAllQvmeta(s32 forceRewrite)
{
	if (!fsDataDirEnsure()) {
		sysLogPrintf(LOG_WARNING, QVMETA_TAG ": fsDataDirEnsure failed");
		return -1;
	}
	qvmeta_ctx ctx;
	char data[256]; // the data directory's relative name is short and fixed
	fsDataDir(data, sizeof(data));
	// ext has two uses: a directory with one is created before the run and stamped after it. One
	// without only has its path built, for the emitters that read from it.
	struct Dir {
		char *field;
		const char *name;
		const char *ext; /* null: read only */
	} dirs[] = {
		{ ctx.gamemodes_dir, "gamemodes", ".qvgamemode" },
		{ ctx.botprofiles_dir, "botprofiles", ".qvbotprofile" },
		{ ctx.hud_dir, "hud", ".qvhud" },
		{ ctx.missions_dir, "missions", ".qvmission" },
		{ ctx.materials_dir, "materials", ".qvmaterial" },
		{ ctx.skins_dir, "skins", ".qvskin" },
		{ ctx.effects_dir, "effects", ".qveffect" },
		{ ctx.props_dir, "props", ".qvprop" },
		{ ctx.vehicles_dir, "vehicles", ".qvvehicle" },
		{ ctx.scenarios_dir, "scenarios", nullptr },
		{ ctx.meshes_dir, "meshes", nullptr },
	};
	for (Dir &d : dirs) {
		// field is a pointer, so its own sizeof would be the pointer's size; one array's size
		// stands for all, which needs every directory field to be at least that large.
		snprintf(d.field, sizeof(ctx.gamemodes_dir), "%s/%s", data, d.name);
		if (d.ext && !fsCreateDir(d.field)) {
			sysLogPrintf(LOG_WARNING, QVMETA_TAG ": failed to create metadata output dirs");
			return -1;
		}
	}
	ctx.force_rewrite = forceRewrite;
	const s32 entries = assetCatalogGetCount();
	// Without an arena table there are no missions, and the loop over them does nothing.
	const s32 missions = g_ArenaData ? g_ArenaDataCount : 0;
	const s32 total = entries + missions;
	sysLogPrintf(LOG_NOTE, "romextract qvmeta: begin entries=%d missions=%d", entries, missions);
	bootProgressUpdate(0, total);
	// Each row's archive is its own file made from its own row alone: one row
	// per item of the boot pool's range (run on this thread without a pool).
	EntryRun run;
	run.ctx = &ctx;
	run.total = total;
	run.rows.reserve((size_t)entries);
	for (s32 i = 0; i < entries; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		// Only occupied, bundled rows of the eight kinds are taken. The list keeps pointers into
		// the catalog, so those rows must stay where they are until the range has ended.
		if (e && e->occupied && e->bundled && s_isEntryKind(e->type)) {
			run.rows.push_back(e);
		}
	}
	// Spreads the chosen rows over the catalog's share of the bar: 3200 entries with 400 rows give
	// 8.0, so 32 finished rows show as 256. No rows would mean a division by zero.
	run.scale = run.rows.empty() ? 0.0 : (double)entries / (double)run.rows.size();
	// The call has to block: run and ctx are on this stack and the items use them, and the
	// counters are final only once the last item has ended.
	bootPoolForRangeBlocking(0, (s32)run.rows.size(), s_entryItem, &run);
	// Items report only at multiples of 32, so this brings the bar to the end of the catalog's
	// share.
	bootProgressUpdate(entries, total);
	for (s32 i = 0; i < missions; i++) {
		const s32 r = s_emitMission(&g_ArenaData[i], ctx.missions_dir, ctx.scenarios_dir, i, forceRewrite);
		(r > 0 ? ctx.written : r == 0 ? ctx.skipped : ctx.failed).fetch_add(1);
		// Missions continue where the rows ended: with 3200 entries and 20 missions, the first
		// reports 3201 and the last 3220.
		bootProgressUpdate(entries + i + 1, total);
	}
	const s32 written = ctx.written.load(), failed = ctx.failed.load();
	sysLogPrintf(LOG_NOTE, "romextract qvmeta: written=%d skipped=%d failed=%d", written, ctx.skipped.load(), failed);
	if (failed > 0) {
		return -1;
	}
	// Reached only without failures, so a stamp stands for a directory whose archives were all
	// written or found current. A path that does not resolve goes without its stamp and does not
	// change the result.
	for (const Dir &d : dirs) {
		char full[FS_PATH_MAX];
		if (d.ext && fsFullPath(d.field, full, sizeof(full)) && full[0]) {
			romExtractQvFastCacheWrite(QVMETA_CACHE_KIND, full, d.ext);
		}
	}
	return written;
}
