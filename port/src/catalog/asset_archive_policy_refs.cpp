/*
 * References inside typed asset archives: text members (descriptors, JSON,
 * glTF, OBJ and MTL files) name other members by archive-relative path, and
 * the manifest names the nested archives the asset depends on. Every such
 * name comes from a mod, so it must be safe (relative, no "..", no colon,
 * nothing the shared outside-name check refuses) and must resolve to a
 * member, either as written or beside the member that names it.
 *
 * The scanners are lexical on purpose: they find the same key and value
 * pairs in broken text as in well-formed text, so a malformed file cannot
 * hide a reference from the check.
 *
 * Index:
 *   [SECTION] text helpers
 *   [SECTION] one reference
 *   [SECTION] scanners by kind
 *   [SECTION] manifest dependencies
 *   [SECTION] walk
 */
#include <stdlib.h>
#include <string.h>

#include "asset_archive_policy_internal.h"
#include "fs.h"

// [SECTION] text helpers

#define KEY_MAX 127
#define VALUE_MAX 1024
#define FALLBACK_ID_MAX 63
#define FALLBACK_REASON_MAX 255

static bool s_isSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

static std::string s_trim(const std::string &s)
{
	size_t b = 0;
	size_t e = s.size();
	while (b < e && s_isSpace(s[b])) {
		b++;
	}
	while (e > b && s_isSpace(s[e - 1])) {
		e--;
	}
	return s.substr(b, e - b);
}

static bool s_equalsNoCase(const std::string &s, const char *word)
{
	return s.size() == strlen(word) && aapStartsWithNoCase(s, word);
}

static bool s_endsWithAnyNoCase(const std::string &s, const char *const *suffixes)
{
	for (; *suffixes; suffixes++) {
		if (aapEndsWithNoCase(s.c_str(), *suffixes)) {
			return true;
		}
	}
	return false;
}

static bool s_equalsAnyNoCase(const std::string &s, const char *const *words)
{
	for (; *words; words++) {
		if (s_equalsNoCase(s, *words)) {
			return true;
		}
	}
	return false;
}

static size_t s_skipSpace(const std::string &t, size_t i)
{
	while (i < t.size() && s_isSpace(t[i])) {
		i++;
	}
	return i;
}

/*
 * Reads the JSON string whose opening quote is at t[pos]; a backslash takes
 * the next character literally. Keeps at most cap characters in out and
 * returns the position after the closing quote (the end for an open string).
 */
static size_t s_readQuoted(const std::string &t, size_t pos, size_t cap, std::string *out)
{
	out->clear();
	size_t i = pos + 1;
	while (i < t.size()) {
		char c = t[i];
		if (c == '\\') {
			if (i + 1 >= t.size()) {
				return t.size();
			}
			c = t[i + 1];
			i += 2;
		} else if (c == '"') {
			return i + 1;
		} else {
			i++;
		}
		if (out->size() < cap) {
			out->push_back(c);
		}
	}
	return t.size();
}

/* Position of the quoted key (a quoted text followed by ":") in [from, to), or npos. */
static size_t s_findKey(const std::string &t, const char *quotedKey, size_t from, size_t to)
{
	size_t len = strlen(quotedKey);
	for (size_t q = t.find(quotedKey, from); q != std::string::npos && q < to; q = t.find(quotedKey, q + 1)) {
		size_t k = s_skipSpace(t, q + len);
		if (k < t.size() && t[k] == ':') {
			return q;
		}
	}
	return std::string::npos;
}

/* The string value of the key at keyPos; false when the value is no string. */
static bool s_keyStringValue(const std::string &t, size_t keyPos, size_t keyLen, size_t cap, std::string *out, size_t *outEnd)
{
	size_t k = s_skipSpace(t, keyPos + keyLen);
	if (k >= t.size() || t[k] != ':') {
		return false;
	}
	k = s_skipSpace(t, k + 1);
	if (k >= t.size() || t[k] != '"') {
		return false;
	}
	size_t end = s_readQuoted(t, k, cap, out);
	if (outEnd) {
		*outEnd = end;
	}
	return true;
}

// [SECTION] one reference

std::string aapNormaliseReference(const std::string &ref)
{
	std::string out = s_trim(ref);
	for (char &c : out) {
		if (c == '\\') {
			c = '/';
		}
	}
	return out;
}

bool aapReferenceIsUnsafe(const std::string &ref)
{
	if (ref.empty() || ref[0] == '/' || ref[0] == '\\' || ref.find(':') != std::string::npos) {
		return true;
	}
	size_t start = 0;
	while (start <= ref.size()) {
		size_t slash = ref.find_first_of("/\\", start);
		size_t end = slash == std::string::npos ? ref.size() : slash;
		if (ref.compare(start, end - start, "..") == 0) {
			return true;
		}
		if (slash == std::string::npos) {
			break;
		}
		start = slash + 1;
	}
	// The one check every name from outside passes (control characters,
	// a leading "$", empty and "." segments).
	return !fsOutsideNameCheckN(ref.data(), ref.size(), 0, nullptr);
}

/* A value that names a file rather than a word, a web address or inline data. */
static bool s_looksLikeFile(const std::string &v)
{
	if (v.empty() || aapStartsWithNoCase(v, "data:") || aapStartsWithNoCase(v, "http:")
			|| aapStartsWithNoCase(v, "https:")) {
		return false;
	}
	return v.find_first_of("./\\") != std::string::npos;
}

static s32 s_checkReference(aap_context *ctx, const aap_source *src, const char *entry, const char *context,
	const std::string &raw)
{
	std::string ref = aapNormaliseReference(raw);
	if (ref.empty() || aapStartsWithNoCase(ref, "data:")) {
		return 0;
	}
	const char *an = aapName(src->name);
	const char *en = (entry && entry[0]) ? entry : "(entry)";
	if (aapReferenceIsUnsafe(ref)) {
		return aapFail(ctx, "%s has unsafe internal reference %s in %s: %s", an,
			(context && context[0]) ? context : "reference", en, ref.c_str());
	}
	if (assetArchiveEntryIsForbiddenBinPayload(ref.c_str())) {
		return aapFail(ctx, "%s references forbidden authored .bin payload in %s: %s", an, en, ref.c_str());
	}
	if (aapHasMember(src, ref.c_str())) {
		return 0;
	}
	const char *slash = entry ? strrchr(entry, '/') : nullptr;
	if (slash) {
		std::string beside = std::string(entry, (size_t)(slash - entry) + 1) + ref;
		if (aapHasMember(src, beside.c_str())) {
			return 0;
		}
	}
	return aapFail(ctx, "%s references missing internal file in %s: %s", an, en, ref.c_str());
}

// [SECTION] scanners by kind

enum s_TextKind { TEXT_NONE, TEXT_INI, TEXT_JSON, TEXT_OBJ, TEXT_MTL };

static s_TextKind s_textKind(const char *name)
{
	if (aapEndsWithNoCase(name, ".ini")) {
		return TEXT_INI;
	}
	if (aapEndsWithNoCase(name, ".json") || aapEndsWithNoCase(name, ".gltf")) {
		return TEXT_JSON;
	}
	if (aapEndsWithNoCase(name, ".obj")) {
		return TEXT_OBJ;
	}
	if (aapEndsWithNoCase(name, ".mtl")) {
		return TEXT_MTL;
	}
	return TEXT_NONE;
}

static const char *const s_KeyNotFileSuffixes[] = {
	"_id", "_format", "_closure", "_class", "_role", "_tag", "_tags", nullptr,
};
static const char *const s_KeyFileSuffixes[] = {
	"_file", "_path", "_graph", "_payloads", "_archive", nullptr,
};
static const char *const s_IniFileKeys[] = {
	"manifest", "model", "geometry", "texture", "font", "strings", "rooms", "pads", "setup", "mpsetup",
	"props", "objectives", "tiles", "collision", "material", "animation", "music", "midi", "events",
	"bodyfile", "bindings", "composition", nullptr,
};

static bool s_iniKeyNamesFile(const std::string &key)
{
	static const char *const idKeys[] = { "catalog_id", "asset_id", nullptr };
	if (key.empty() || s_equalsAnyNoCase(key, idKeys) || s_endsWithAnyNoCase(key, s_KeyNotFileSuffixes)) {
		return false;
	}
	return s_endsWithAnyNoCase(key, s_KeyFileSuffixes) || s_equalsAnyNoCase(key, s_IniFileKeys);
}

static bool s_jsonKeyNamesFile(const std::string &key)
{
	static const char *const notKeys[] = { "catalog_id", "asset_id", "canonical_sha256", "schema", "type", nullptr };
	static const char *const notSuffixes[] = { "_id", "_sha256", nullptr };
	static const char *const fileKeys[] = { "uri", "archive", "entry", "file", "path", "data", nullptr };
	static const char *const fileSuffixes[] = {
		"_file", "_path", "_graph", "_payloads", "_archive", "_uri", nullptr,
	};
	if (s_equalsAnyNoCase(key, notKeys) || s_endsWithAnyNoCase(key, notSuffixes)) {
		return false;
	}
	return s_equalsAnyNoCase(key, fileKeys) || s_endsWithAnyNoCase(key, fileSuffixes);
}

/* Calls fn on every line (split at line feeds); stops at the first non-zero result. */
template <typename Fn>
static s32 s_forEachLine(const std::string &text, Fn fn)
{
	size_t start = 0;
	while (start < text.size()) {
		size_t nl = text.find('\n', start);
		size_t end = nl == std::string::npos ? text.size() : nl;
		if (fn(text.substr(start, end - start)) != 0) {
			return -1;
		}
		start = end + 1;
	}
	return 0;
}

// Comment lines count too: a commented-out file key still has to point somewhere safe.
static s32 s_scanIni(aap_context *ctx, const aap_source *src, const char *entry, const std::string &text)
{
	return s_forEachLine(text, [&](const std::string &line) -> s32 {
		size_t eq = line.find('=');
		if (eq == std::string::npos) {
			return 0;
		}
		std::string key = s_trim(line.substr(0, eq)).substr(0, KEY_MAX);
		std::string value = s_trim(line.substr(eq + 1)).substr(0, VALUE_MAX);
		if (!s_iniKeyNamesFile(key) || !s_looksLikeFile(value)) {
			return 0;
		}
		return s_checkReference(ctx, src, entry, key.c_str(), value);
	});
}

static s32 s_scanJson(aap_context *ctx, const aap_source *src, const char *entry, const std::string &text)
{
	std::string key;
	std::string value;
	size_t i = 0;
	while (i < text.size()) {
		if (text[i] != '"') {
			i++;
			continue;
		}
		size_t afterKey = s_readQuoted(text, i, KEY_MAX, &key);
		size_t k = s_skipSpace(text, afterKey);
		if (k >= text.size() || text[k] != ':') {
			i = afterKey;
			continue;
		}
		k = s_skipSpace(text, k + 1);
		if (k >= text.size() || text[k] != '"') {
			i = k; // not a string value: skipped
			continue;
		}
		i = s_readQuoted(text, k, VALUE_MAX, &value);
		if (s_looksLikeFile(value) && s_jsonKeyNamesFile(key)
				&& s_checkReference(ctx, src, entry, key.c_str(), value) != 0) {
			return -1;
		}
	}
	return 0;
}

static s32 s_scanObj(aap_context *ctx, const aap_source *src, const char *entry, const std::string &text)
{
	return s_forEachLine(text, [&](const std::string &raw) -> s32 {
		std::string line = s_trim(raw);
		if (line.rfind("mtllib ", 0) != 0) {
			return 0;
		}
		return s_checkReference(ctx, src, entry, "mtllib", s_trim(line.substr(7)));
	});
}

// "map_Kd -o 0 0 0 -s 1 1 1 wall.png": options come first, the file name last.
static s32 s_scanMtl(aap_context *ctx, const aap_source *src, const char *entry, const std::string &text)
{
	return s_forEachLine(text, [&](const std::string &raw) -> s32 {
		std::string line = s_trim(raw);
		if (line.rfind("map_", 0) != 0) {
			return 0;
		}
		size_t firstEnd = 0;
		while (firstEnd < line.size() && !s_isSpace(line[firstEnd])) {
			firstEnd++;
		}
		if (firstEnd >= line.size()) {
			return 0;
		}
		size_t lastStart = line.size();
		while (lastStart > 0 && !s_isSpace(line[lastStart - 1])) {
			lastStart--;
		}
		return s_checkReference(ctx, src, entry, "map", line.substr(lastStart));
	});
}

// [SECTION] manifest dependencies

static bool s_hasExplicitFallback(const std::string &m, size_t from, size_t to)
{
	if (from >= to) {
		return false;
	}
	size_t f = s_findKey(m, "\"fallback\"", from, to);
	if (f == std::string::npos) {
		return false;
	}
	std::string id;
	std::string reason;
	size_t idKey = s_findKey(m, "\"id\"", f + 10, to);
	size_t reasonKey = s_findKey(m, "\"reason\"", f + 10, to);
	if (idKey == std::string::npos || reasonKey == std::string::npos) {
		return false;
	}
	if (!s_keyStringValue(m, idKey, 4, FALLBACK_ID_MAX, &id, nullptr)
			|| !s_keyStringValue(m, reasonKey, 8, FALLBACK_REASON_MAX, &reason, nullptr)) {
		return false;
	}
	return !id.empty() && !reason.empty();
}

s32 aapCheckManifestDependencies(aap_context *ctx, const aap_source *src, const std::string &m)
{
	size_t deps = m.find("\"dependencies\"");
	if (deps == std::string::npos) {
		return 0;
	}
	size_t schema = m.find("\"dependency_schema\"", deps);
	if (schema == std::string::npos) {
		schema = m.size();
	}
	std::vector<size_t> keys;
	for (size_t q = s_findKey(m, "\"archive\"", deps, schema); q != std::string::npos;
			q = s_findKey(m, "\"archive\"", q + 1, schema)) {
		keys.push_back(q);
	}
	if (keys.empty()) {
		return 0;
	}
	const char *an = aapName(src->name);
	for (const char *field : g_AssetArchiveDependencyFields) {
		std::string quoted = std::string("\"") + field + "\"";
		if (m.find(quoted, schema) == std::string::npos) {
			return aapFail(ctx, "%s dependency manifest is missing required dependency_schema fields", an);
		}
	}
	for (size_t n = 0; n < keys.size(); n++) {
		std::string value;
		size_t valueEnd = 0;
		if (!s_keyStringValue(m, keys[n], 9, VALUE_MAX, &value, &valueEnd)) {
			return 0;
		}
		std::string ref = aapNormaliseReference(value);
		if (!ref.empty() && aapReferenceIsUnsafe(ref)) {
			return aapFail(ctx, "%s has unsafe dependency archive reference: %s", an, ref.c_str());
		}
		if (!ref.empty() && aapHasMember(src, ref.c_str())) {
			continue;
		}
		size_t windowEnd = n + 1 < keys.size() ? keys[n + 1] : schema;
		if (s_hasExplicitFallback(m, valueEnd, windowEnd)) {
			continue;
		}
		return aapFail(ctx, "%s dependency archive missing and no explicit fallback: %s", an,
			ref.empty() ? "(empty)" : ref.c_str());
	}
	return 0;
}

// [SECTION] walk

s32 aapCheckReferences(aap_context *ctx, const aap_source *src, s32 depth)
{
	const char *an = aapName(src->name);
	if (depth > ASSET_ARCHIVE_MAX_NESTING) {
		return aapFail(ctx, "%s exceeds nested typed archive validation depth", an);
	}
	std::vector<aap_entry> entries;
	if (!aapListEntries(src, &entries)) {
		return aapFail(ctx, "%s is not a zip-openable typed archive", an);
	}
	for (const aap_entry &e : entries) {
		const char *en = e.name.c_str();
		s_TextKind kind = strncmp(en, "_meta/", 6) == 0 ? TEXT_NONE : s_textKind(en);
		if (kind != TEXT_NONE && e.size <= ASSET_ARCHIVE_TEXT_SCAN_MAX) {
			// The recorded size is what extraction proves, so it is charged first.
			if (e.size > ctx->textBudget) {
				return aapFail(ctx, "%s text members exceed validation size budget: %s", an, en);
			}
			ctx->textBudget -= e.size;
			u32 size = 0;
			void *data = aapExtract(src, en, &size);
			if (data) {
				std::string text((const char *)data, size);
				free(data);
				s32 rc = 0;
				switch (kind) {
				case TEXT_INI: rc = s_scanIni(ctx, src, en, text); break;
				case TEXT_JSON: rc = s_scanJson(ctx, src, en, text); break;
				case TEXT_OBJ: rc = s_scanObj(ctx, src, en, text); break;
				case TEXT_MTL: rc = s_scanMtl(ctx, src, en, text); break;
				case TEXT_NONE: break;
				}
				if (rc != 0) {
					return -1;
				}
			}
		}
		if (assetArchivePathIsDeprecated(en)) {
			return aapFail(ctx, "%s embeds deprecated .qvwpn: %s", an, en);
		}
		if (!assetArchivePathIsTyped(en)) {
			continue;
		}
		// Nested archives are read whole: untrusted sizes are capped first.
		if (e.size > ctx->nestedCap || e.size > ctx->nestedBudget) {
			return aapFail(ctx, "%s nested typed archive exceeds validation size cap: %s", an, en);
		}
		u32 size = 0;
		void *nested = aapExtract(src, en, &size);
		if (!nested) {
			return aapFail(ctx, "%s could not read nested typed archive: %s", an, en);
		}
		ctx->nestedBudget -= size;
		s32 rc = aapValidateMem(ctx, (const u8 *)nested, size, en, depth + 1);
		free(nested);
		if (rc != 0) {
			return -1;
		}
	}
	return 0;
}
