/*
 * Typed asset archive writer. Every exporter writes its archives through
 * this file; asset_archive_writer.h gives the order of use and the codes.
 *
 * Concepts:
 *   - tracked member: the descriptor, every public payload member and every
 *     bundled (non-public) member, in the order added, with path, role, size
 *     and SHA-256. The inventory, hashes and validation documents and the
 *     default manifest's dependency list are built from this table.
 *   - public member: tracked, with a sidecar "_meta/<path>.sha256" holding
 *     the 64 hexadecimal digits of its hash and a line feed.
 *   - metadata document: a "_meta/" file added whole; not tracked. The six
 *     documents the writer knows (manifest, inventory, hashes, provenance,
 *     validation, source handles) are written at finish unless the caller
 *     added them first.
 *
 * The documents are JSON built line by line with one key per line and two
 * spaces per nesting level; every text goes through one escaping function,
 * so ids, roles and paths from mods cannot break the document.
 *
 * Index:
 *   [SECTION] texts
 *   [SECTION] members
 *   [SECTION] documents
 */
#include "asset_archive_writer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asset_archive_policy.h"
#include "sha256.h"

// Failure codes made in this file. A nonzero result from the archive calls is passed on unchanged,
// so callers should compare with 0 and not only with these values.
#define W_ERR_ARGS -2
#define W_ERR_FULL -8
#define W_ERR_OPEN -1
#define W_ERR_IO -6
#define W_ERR_NOMEM -5

// [SECTION] texts

static void s_copy(char *dst, size_t cap, const char *src)
{
	// A null source is stored as empty text, so optional texts such as the tool or the source
	// symbol may be left out.
	if (!src) {
		src = "";
	}
	size_t n = strlen(src);
	// Text that does not fit is cut and still ends in a NUL: with cap 8, "projectile" is stored as
	// "project". cap must be at least 1, or cap - 1 would wrap around.
	if (n >= cap) {
		n = cap - 1;
	}
	memcpy(dst, src, n);
	dst[n] = '\0';
}

// A null or empty role is recorded as "source", so the role in the documents is never empty.
static const char *s_role(const char *role)
{
	return (role && role[0]) ? role : "source";
}

// The separator after the root is part of the test: root plus "/a.zip" matches, but a longer name
// that merely begins with the root does not. Equal first n characters also mean that path[n] can
// be read, at worst as the NUL.
static bool s_isDependencyPath(const char *path)
{
	static const char root[] = ASSET_ARCHIVE_DEPENDENCY_ROOT;
	size_t n = sizeof(root) - 1;
	return strncmp(path, root, n) == 0 && (path[n] == '/' || path[n] == '\\');
}

/* A growable text: capacity from 512 bytes, doubled until the addition and a NUL fit. */
struct text_builder {
	// Null until the first append; whoever created the builder must free it, also after a failure.
	char *data;
	// Length without the closing NUL, which is the length handed to the archive.
	u32 len;
	u32 cap;
	// Once set it stays set, and later appends do nothing. The builders can therefore append
	// without checks, and the finish step tests this once.
	bool failed;
};

static void s_tbAppend(text_builder *tb, const char *s, size_t n)
{
	if (tb->failed) {
		return;
	}
	// Computed in 64 bits so the sum cannot wrap in u32. With 500 bytes held and 20 to add, need
	// is 521, so a capacity of 512 grows to 1024.
	u64 need = (u64)tb->len + n + 1;
	if (need > tb->cap) {
		u64 cap = tb->cap ? tb->cap : 512;
		while (cap < need) {
			cap *= 2;
		}
		// The capacity must still fit in u32, so doubling past 2 GiB counts as a failure. When
		// realloc fails the old block stays valid and remains in tb->data, to be freed by the
		// owner.
		char *grown = cap <= 0xFFFFFFFFull ? (char *)realloc(tb->data, (size_t)cap) : nullptr;
		if (!grown) {
			tb->failed = true;
			return;
		}
		tb->data = grown;
		tb->cap = (u32)cap;
	}
	memcpy(tb->data + tb->len, s, n);
	tb->len += (u32)n;
	tb->data[tb->len] = '\0';
}

static void s_tbText(text_builder *tb, const char *s)
{
	s_tbAppend(tb, s, strlen(s));
}

/* A JSON string: quote and backslash escaped, control bytes as escapes, everything else copied. */
static void s_tbString(text_builder *tb, const char *s)
{
	s_tbAppend(tb, "\"", 1);
	// run marks the first byte not yet copied. For a"b the quote flushes a, the escape is written,
	// run moves to b, and the closing NUL flushes b.
	const char *run = s;
	for (const char *p = s;; p++) {
		// Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
		// would be taken for control bytes. This way UTF-8 text passes through unchanged.
		u8 c = (u8)*p;
		if (c != '\0' && c != '"' && c != '\\' && c >= 0x20) {
			continue;
		}
		// The flush comes before the end test, so the text after the last escape is written too.
		s_tbAppend(tb, run, (size_t)(p - run));
		run = p + 1;
		if (c == '\0') {
			break;
		}
		char esc[8];
		switch (c) {
		case '"': s_tbText(tb, "\\\""); break;
		case '\\': s_tbText(tb, "\\\\"); break;
		case '\n': s_tbText(tb, "\\n"); break;
		case '\r': s_tbText(tb, "\\r"); break;
		case '\t': s_tbText(tb, "\\t"); break;
		default:
			snprintf(esc, sizeof(esc), "\\u%04x", c);
			s_tbText(tb, esc);
			break;
		}
	}
	s_tbAppend(tb, "\"", 1);
}

/* One key line: indentation, "key": value, and a comma unless it is the last. */
static void s_tbKeyString(text_builder *tb, s32 indent, const char *key, const char *value, bool last)
{
	for (s32 i = 0; i < indent; i++) {
		s_tbAppend(tb, " ", 1);
	}
	s_tbString(tb, key);
	s_tbText(tb, ": ");
	s_tbString(tb, value);
	s_tbText(tb, last ? "\n" : ",\n");
}

// The value is written without quotes or escaping, so it must already be valid JSON, such as true
// or a formatted number. Free text belongs in s_tbKeyString.
static void s_tbKeyRaw(text_builder *tb, s32 indent, const char *key, const char *raw, bool last)
{
	for (s32 i = 0; i < indent; i++) {
		s_tbAppend(tb, " ", 1);
	}
	s_tbString(tb, key);
	s_tbText(tb, ": ");
	s_tbText(tb, raw);
	s_tbText(tb, last ? "\n" : ",\n");
}

static void s_tbKeyNumber(text_builder *tb, s32 indent, const char *key, s64 value, bool last)
{
	// The longest s64 takes 20 characters with its sign, plus the NUL.
	char num[24];
	snprintf(num, sizeof(num), "%lld", (long long)value);
	s_tbKeyRaw(tb, indent, key, num, last);
}

/* "key": ["role", "type", ...] on one line. */
static void s_tbKeyFieldList(text_builder *tb, s32 indent, const char *key, bool last)
{
	// The manifest and the validation document both take their field list from here, so the two
	// always name the same fields in the same order.
	for (s32 i = 0; i < indent; i++) {
		s_tbAppend(tb, " ", 1);
	}
	s_tbString(tb, key);
	s_tbText(tb, ": [");
	for (s32 i = 0; i < ASSET_ARCHIVE_DEPENDENCY_FIELD_COUNT; i++) {
		if (i > 0) {
			s_tbText(tb, ", ");
		}
		s_tbString(tb, g_AssetArchiveDependencyFields[i]);
	}
	s_tbText(tb, last ? "]\n" : "],\n");
}

// [SECTION] members

s32 assetArchiveWriterInit(asset_archive_writer *w, mod_archive_writer_t *archive, const char *family, const char *catalogId)
{
	// Only the two pointers are required; a null family or id is stored as empty text.
	if (!w || !archive) {
		return W_ERR_ARGS;
	}
	// Zeroing empties the member table and clears the six document flags, so a second init forgets
	// everything tracked before.
	memset(w, 0, sizeof(*w));
	w->archive = archive;
	s_copy(w->family, sizeof(w->family), family);
	s_copy(w->catalog_id, sizeof(w->catalog_id), catalogId);
	// Zero is a usable index, so "no index" has to be -1. The source handles document treats any
	// index from 0 up as given.
	w->source_index = -1;
	return 0;
}

// The values are only read when the documents are built, so this must be called before the finish
// step. Each call replaces all four values; a caller without an index should pass a negative one.
void assetArchiveWriterSetProvenance(asset_archive_writer *w, const char *tool, const char *sourcePath,
	s32 sourceIndex, const char *sourceSymbol)
{
	if (!w) {
		return;
	}
	s_copy(w->tool, sizeof(w->tool), tool);
	s_copy(w->source_path, sizeof(w->source_path), sourcePath);
	s_copy(w->source_symbol, sizeof(w->source_symbol), sourceSymbol);
	w->source_index = sourceIndex;
}

/* "_meta/<path>.sha256"; W_ERR_FULL when it does not fit in 255 characters. */
static s32 s_sidecarPath(const char *path, char *out, size_t cap)
{
	// snprintf returns the length the whole text would have had, so a result of cap or more means
	// it was cut. Prefix and suffix add 13 characters to the path.
	int n = snprintf(out, cap, "_meta/%s.sha256", path);
	return (n < 0 || (size_t)n >= cap) ? W_ERR_FULL : 0;
}

/*
 * Room in the member table, checked before anything is written. A path the
 * table cannot hold whole is refused too: the inventory must name the
 * member that is really in the ZIP.
 */
static s32 s_canTrack(const asset_archive_writer *w, const char *path)
{
	if (w->entry_count >= ASSET_ARCHIVE_WRITER_MAX_ENTRIES || strlen(path) >= ASSET_ARCHIVE_WRITER_PATH_MAX) {
		return W_ERR_FULL;
	}
	return 0;
}

// Appends without a bounds check, so s_canTrack must have passed first. It is called after the
// archive has accepted the member, so a refused member leaves no row.
static void s_track(asset_archive_writer *w, const char *path, const char *role, u32 size, const char *hex)
{
	asset_archive_writer_entry *e = &w->entries[w->entry_count++];
	s_copy(e->path, sizeof(e->path), path);
	s_copy(e->role, sizeof(e->role), s_role(role));
	e->size = size;
	s_copy(e->sha256, sizeof(e->sha256), hex);
}

// hex must hold at least 64 digits. The line is 65 bytes long in the archive; the NUL in the
// buffer is not written.
static s32 s_addSidecar(asset_archive_writer *w, const char *sidecar, const char *hex)
{
	char line[66];
	memcpy(line, hex, 64);
	line[64] = '\n';
	line[65] = '\0';
	return modArchiveAddFileMem(w->archive, sidecar, line, 65);
}

// Common path for members held in memory. Hashing and both path checks come first, then the
// archive call, the table row and last the sidecar, so a refusal by the checks leaves archive and
// table untouched.
static s32 s_addMem(asset_archive_writer *w, const char *path, const void *data, u32 len, const char *role, bool isPublic)
{
	if (!w || !w->archive || !path || !path[0] || (!data && len > 0)) {
		return W_ERR_ARGS;
	}
	// An empty member may come with a null pointer; the hash and archive calls then get a valid
	// address with length 0.
	static const u8 s_none[1] = { 0 };
	if (!data) {
		data = s_none;
	}
	u8 digest[32];
	char hex[65];
	sha256Hash(data, len, digest);
	sha256ToHex(digest, hex);
	// Built before the member is written, so a path whose sidecar name is too long is refused
	// early. With the 255 character limit a public path can have 242 characters, while a bundled
	// one can use all 255.
	char sidecar[ASSET_ARCHIVE_WRITER_PATH_MAX];
	if (isPublic) {
		s32 rc = s_sidecarPath(path, sidecar, sizeof(sidecar));
		if (rc != 0) {
			return rc;
		}
	}
	s32 rc = s_canTrack(w, path);
	if (rc != 0) {
		return rc;
	}
	rc = modArchiveAddFileMem(w->archive, path, data, len);
	if (rc != 0) {
		return rc;
	}
	s_track(w, path, role, len, hex);
	return isPublic ? s_addSidecar(w, sidecar, hex) : 0;
}

s32 assetArchiveWriterAddDescriptor(asset_archive_writer *w, const char *name, const void *data, u32 len)
{
	if (!w || !name || !name[0]) {
		return W_ERR_ARGS;
	}
	s32 rc = s_addMem(w, name, data, len, "descriptor", true);
	// The name is kept only after a successful add, and the validation document reports it. A
	// later descriptor replaces the name, though both members stay in the table.
	if (rc == 0) {
		s_copy(w->descriptor, sizeof(w->descriptor), name);
	}
	return rc;
}

s32 assetArchiveWriterAddPublicMem(asset_archive_writer *w, const char *path, const void *data, u32 len, const char *role)
{
	return s_addMem(w, path, data, len, role, true);
}

s32 assetArchiveWriterAddBundledMem(asset_archive_writer *w, const char *path, const void *data, u32 len, const char *role)
{
	// Bundled members get a table row and a hash like public ones, but no sidecar.
	return s_addMem(w, path, data, len, role, false);
}

// Works like s_addMem, but hashes the file in pieces and gives the archive the disk path instead
// of a buffer, so the file is never held whole in memory here.
s32 assetArchiveWriterAddPublicDisk(asset_archive_writer *w, const char *path, const char *srcPath, const char *role)
{
	if (!w || !w->archive || !path || !path[0] || !srcPath || !srcPath[0]) {
		return W_ERR_ARGS;
	}
	char sidecar[ASSET_ARCHIVE_WRITER_PATH_MAX];
	s32 rc = s_sidecarPath(path, sidecar, sizeof(sidecar));
	if (rc != 0) {
		return rc;
	}
	FILE *fp = fopen(srcPath, "rb");
	if (!fp) {
		return W_ERR_OPEN;
	}
	long end = -1;
	if (fseek(fp, 0, SEEK_END) == 0) {
		end = ftell(fp);
	}
	// The table keeps sizes in u32, so a larger file is refused before it is read. The seek back
	// to the start is needed because measuring left the position at the end.
	if (end < 0 || (unsigned long)end > 0xFFFFFFFFul || fseek(fp, 0, SEEK_SET) != 0) {
		fclose(fp);
		return W_ERR_IO;
	}
	sha256_ctx ctx;
	sha256Init(&ctx);
	u8 buf[8192];
	u64 total = 0;
	size_t got;
	// A file of 20000 bytes is hashed in pieces of 8192, 8192 and 3616; the next read gives 0 and
	// ends the loop.
	while ((got = fread(buf, 1, sizeof(buf), fp)) > 0) {
		sha256Update(&ctx, buf, got);
		total += got;
	}
	// fread returns 0 both at the end and on an error, so ferror tells them apart. Comparing the
	// total with the measured size also catches a file that shrank or grew in between.
	bool readFailed = ferror(fp) != 0 || total != (u64)end;
	fclose(fp);
	u8 digest[32];
	sha256Final(&ctx, digest); // also on failure: it releases the context
	if (readFailed) {
		return W_ERR_IO;
	}
	char hex[65];
	sha256ToHex(digest, hex);
	rc = s_canTrack(w, path);
	if (rc != 0) {
		return rc;
	}
	rc = modArchiveAddFileDisk(w->archive, path, srcPath);
	if (rc != 0) {
		return rc;
	}
	// The cast loses nothing, because end was checked against the u32 range above.
	s_track(w, path, role, (u32)end, hex);
	return s_addSidecar(w, sidecar, hex);
}

/* The flag of one of the six documents the writer knows, or null. */
static s32 *s_documentFlag(asset_archive_writer *w, const char *leaf)
{
	// The prefix is optional: "_meta/hashes.json" and "hashes.json" find the same flag. The rest
	// must match exactly, including case.
	if (strncmp(leaf, "_meta/", 6) == 0) {
		leaf += 6;
	}
	if (strcmp(leaf, "manifest.json") == 0) {
		return &w->has_manifest;
	}
	if (strcmp(leaf, "inventory.json") == 0) {
		return &w->has_inventory;
	}
	if (strcmp(leaf, "hashes.json") == 0) {
		return &w->has_hashes;
	}
	if (strcmp(leaf, "provenance.json") == 0) {
		return &w->has_provenance;
	}
	if (strcmp(leaf, "validation.json") == 0) {
		return &w->has_validation;
	}
	if (strcmp(leaf, "source-handles.json") == 0) {
		return &w->has_source_handles;
	}
	return nullptr;
}

// Adds a document without a table row or sidecar, so it uses no room in the member table and does
// not appear in the inventory or hashes.
s32 assetArchiveWriterAddMetaJson(asset_archive_writer *w, const char *leaf, const void *data, u32 len)
{
	if (!w || !w->archive || !leaf || !leaf[0] || (!data && len > 0)) {
		return W_ERR_ARGS;
	}
	char path[ASSET_ARCHIVE_WRITER_PATH_MAX];
	assetArchiveMetaPath(leaf, path, sizeof(path));
	s32 rc = modArchiveAddFileMem(w->archive, path, data ? data : "", len);
	if (rc != 0) {
		return rc;
	}
	// Set only after the archive took the document. After a failed add the flag stays clear, and
	// the finish step still writes its own version.
	s32 *flag = s_documentFlag(w, leaf);
	if (flag) {
		*flag = 1;
	}
	return 0;
}

// A manifest added here before the finish step replaces the default one, including its dependency
// list.
s32 assetArchiveWriterAddManifestJson(asset_archive_writer *w, const void *data, u32 len)
{
	return assetArchiveWriterAddMetaJson(w, "manifest.json", data, len);
}

// [SECTION] documents

static bool s_isTracked(const asset_archive_writer *w, const char *path)
{
	// Exact comparison, so a member added as "./bindings.json" does not count as "bindings.json".
	for (u32 i = 0; i < w->entry_count; i++) {
		if (strcmp(w->entries[i].path, path) == 0) {
			return true;
		}
	}
	return false;
}

// Counts rows under the dependency root whether they were added as public or bundled.
static u32 s_dependencyCount(const asset_archive_writer *w)
{
	u32 n = 0;
	for (u32 i = 0; i < w->entry_count; i++) {
		n += s_isDependencyPath(w->entries[i].path) ? 1 : 0;
	}
	return n;
}

static void s_buildManifest(const asset_archive_writer *w, text_builder *tb)
{
	s_tbText(tb, "{\n");
	s_tbKeyString(tb, 2, "qv_kind", w->family, false);
	s_tbKeyNumber(tb, 2, "qv_schema_version", 1, false);
	s_tbKeyString(tb, 2, "id", w->catalog_id, false);
	// The family's source fields name the members its loader reads first.
	if (strcmp(w->family, "projectile") == 0) {
		// Each source field is written only when its member was added, so the default manifest
		// does not name a file the table lacks.
		if (s_isTracked(w, "behavior.graph.json")) {
			s_tbKeyString(tb, 2, "behavior_graph", "behavior.graph.json", false);
		}
	} else if (strcmp(w->family, "entity") == 0) {
		if (s_isTracked(w, "bindings.json")) {
			s_tbKeyString(tb, 2, "bindings_file", "bindings.json", false);
		}
		if (s_isTracked(w, "behavior.graph.json")) {
			s_tbKeyString(tb, 2, "behavior_graph", "behavior.graph.json", false);
		}
		if (s_isTracked(w, "composition.json")) {
			s_tbKeyString(tb, 2, "composition_file", "composition.json", false);
		}
	}
	// A dependencies key is written in both branches, which is why every key line before it can
	// end in a comma.
	if (s_dependencyCount(w) == 0) {
		s_tbText(tb, "  \"dependencies\": [],\n");
	} else {
		s_tbText(tb, "  \"dependencies\": [\n");
		bool first = true;
		for (u32 i = 0; i < w->entry_count; i++) {
			const asset_archive_writer_entry *e = &w->entries[i];
			if (!s_isDependencyPath(e->path)) {
				continue;
			}
			char id[ASSET_ARCHIVE_WRITER_PATH_MAX];
			assetArchiveDependencyIdForPath(e->path, id, sizeof(id));
			// The comma goes in front of each object except the first, because the loop cannot
			// tell whether a later row is also a dependency.
			s_tbText(tb, first ? "    {\n" : ",\n    {\n");
			first = false;
			s_tbKeyString(tb, 6, "role", e->role, false);
			s_tbKeyString(tb, 6, "type", assetArchiveDependencyTypeName(assetArchiveTypeForPath(e->path)), false);
			s_tbKeyString(tb, 6, "id", id, false);
			s_tbKeyString(tb, 6, "archive", e->path, false);
			s_tbKeyRaw(tb, 6, "required", "true", false);
			// The member table holds no version or fallback, so these keys are present with empty
			// values.
			s_tbKeyString(tb, 6, "version", "", false);
			s_tbKeyString(tb, 6, "sha256", e->sha256, false);
			s_tbText(tb, "      \"fallback\": {\n");
			s_tbKeyString(tb, 8, "id", "", false);
			s_tbKeyString(tb, 8, "reason", "", true);
			s_tbText(tb, "      }\n    }");
		}
		s_tbText(tb, "\n  ],\n");
	}
	s_tbText(tb, "  \"dependency_schema\": {\n");
	s_tbKeyString(tb, 4, "root", ASSET_ARCHIVE_DEPENDENCY_ROOT, false);
	s_tbKeyFieldList(tb, 4, "required_fields", true);
	s_tbText(tb, "  }\n}\n");
}

/* The tracked members as "entries"; inventory order path, role, size, sha256, else path, sha256, size, role. */
static void s_buildEntries(const asset_archive_writer *w, text_builder *tb, bool inventoryOrder)
{
	// Both branches end without a comma, so "entries" must be the last key of the document that
	// calls this.
	if (w->entry_count == 0) {
		s_tbText(tb, "  \"entries\": []\n");
		return;
	}
	s_tbText(tb, "  \"entries\": [\n");
	for (u32 i = 0; i < w->entry_count; i++) {
		const asset_archive_writer_entry *e = &w->entries[i];
		s_tbText(tb, i == 0 ? "    {\n" : ",\n    {\n");
		s_tbKeyString(tb, 6, "path", e->path, false);
		if (inventoryOrder) {
			s_tbKeyString(tb, 6, "role", e->role, false);
			s_tbKeyNumber(tb, 6, "size", e->size, false);
			s_tbKeyString(tb, 6, "sha256", e->sha256, true);
		} else {
			s_tbKeyString(tb, 6, "sha256", e->sha256, false);
			s_tbKeyNumber(tb, 6, "size", e->size, false);
			s_tbKeyString(tb, 6, "role", e->role, true);
		}
		s_tbText(tb, "    }");
	}
	s_tbText(tb, "\n  ]\n");
}

static void s_buildInventory(const asset_archive_writer *w, text_builder *tb)
{
	s_tbText(tb, "{\n");
	s_tbKeyString(tb, 2, "schema", "qv2.asset.inventory.v1", false);
	s_tbKeyString(tb, 2, "id", w->catalog_id, false);
	s_tbKeyString(tb, 2, "family", w->family, false);
	s_tbKeyString(tb, 2, "dependency_archive_root", ASSET_ARCHIVE_DEPENDENCY_ROOT, false);
	s_buildEntries(w, tb, true);
	s_tbText(tb, "}\n");
}

static void s_buildHashes(const asset_archive_writer *w, text_builder *tb)
{
	s_tbText(tb, "{\n");
	s_tbKeyString(tb, 2, "schema", "qv2.asset.hashes.v1", false);
	s_buildEntries(w, tb, false);
	s_tbText(tb, "}\n");
}

static void s_buildProvenance(const asset_archive_writer *w, text_builder *tb)
{
	s_tbText(tb, "{\n");
	s_tbKeyString(tb, 2, "schema", "qv2.asset.provenance.v1", false);
	s_tbKeyString(tb, 2, "tool", w->tool, false);
	s_tbKeyString(tb, 2, "family", w->family, false);
	s_tbKeyString(tb, 2, "id", w->catalog_id, false);
	s_tbKeyString(tb, 2, "source_path", w->source_path, false);
	s_tbKeyNumber(tb, 2, "source_index", w->source_index, false);
	s_tbKeyString(tb, 2, "source_symbol", w->source_symbol, true);
	s_tbText(tb, "}\n");
}

static void s_buildValidation(const asset_archive_writer *w, text_builder *tb)
{
	s_tbText(tb, "{\n");
	s_tbKeyString(tb, 2, "schema", "qv2.asset.validation.v1", false);
	s_tbKeyString(tb, 2, "status", "writer_checked", false);
	s_tbKeyRaw(tb, 2, "release_contract", "true", false);
	s_tbKeyString(tb, 2, "descriptor", w->descriptor, false);
	s_tbKeyString(tb, 2, "manifest", ASSET_ARCHIVE_MANIFEST_PATH, false);
	s_tbKeyNumber(tb, 2, "public_entry_count", w->entry_count, false);
	s_tbKeyNumber(tb, 2, "dependency_archive_count", s_dependencyCount(w), false);
	s_tbKeyFieldList(tb, 2, "dependency_schema_fields", true);
	s_tbText(tb, "}\n");
}

static void s_buildSourceHandles(const asset_archive_writer *w, text_builder *tb)
{
	s_tbText(tb, "{\n");
	s_tbKeyString(tb, 2, "schema", "qv2.asset.source-handles.v1", false);
	// Any one of the three values is enough for a handle. A source index of 0 with empty texts
	// gives one entry; the initial -1 with empty texts gives an empty list.
	if (w->source_path[0] || w->source_symbol[0] || w->source_index >= 0) {
		s_tbText(tb, "  \"handles\": [\n    {\n");
		s_tbKeyString(tb, 6, "path", w->source_path, false);
		s_tbKeyNumber(tb, 6, "index", w->source_index, false);
		s_tbKeyString(tb, 6, "symbol", w->source_symbol, true);
		s_tbText(tb, "    }\n  ]\n");
	} else {
		s_tbText(tb, "  \"handles\": []\n");
	}
	s_tbText(tb, "}\n");
}

// Call this after the last member: rows added later would be missing from documents already
// written. Documents that are done have their flag set, so a call after a failure goes on with the
// remaining ones, and a call after success adds nothing.
s32 assetArchiveWriterFinishMetadata(asset_archive_writer *w)
{
	if (!w || !w->archive) {
		return W_ERR_ARGS;
	}
	struct Document {
		s32 *flag;
		const char *leaf;
		void (*build)(const asset_archive_writer *, text_builder *);
	};
	// Documents are added to the archive in this order. Each leaf must be a name s_documentFlag
	// knows and map to the same flag, because AddMetaJson sets the flag by name.
	const Document docs[] = {
		{ &w->has_manifest, "manifest.json", s_buildManifest },
		{ &w->has_inventory, "inventory.json", s_buildInventory },
		{ &w->has_hashes, "hashes.json", s_buildHashes },
		{ &w->has_provenance, "provenance.json", s_buildProvenance },
		{ &w->has_validation, "validation.json", s_buildValidation },
		{ &w->has_source_handles, "source-handles.json", s_buildSourceHandles },
	};
	for (const Document &doc : docs) {
		if (*doc.flag) {
			continue;
		}
		text_builder tb = {};
		doc.build(w, &tb);
		// A text that ran out of memory is incomplete, so it is never passed to the archive.
		s32 rc = tb.failed ? W_ERR_NOMEM : assetArchiveWriterAddMetaJson(w, doc.leaf, tb.data, tb.len);
		// Freed on success and failure alike; free accepts the null left when the very first
		// allocation failed.
		free(tb.data);
		if (rc != 0) {
			return rc;
		}
	}
	return 0;
}
