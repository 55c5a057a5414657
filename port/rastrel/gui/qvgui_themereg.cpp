/*
 * The theme registry: one row per theme the GUI can offer.
 *
 * Rows 0-6 are the built-ins, one per built-in palette; each is written once
 * as a typed archive "<data>/themes/<slug>.qvtheme" (the slug is the id with
 * ':', '/' and '\' turned into '_') and read back through its "theme.json"
 * member. When that archive cannot be read the built-in palette itself is
 * applied, so a built-in never fails. Mod themes come from folders holding
 * "theme.json" (or a "mod.json" that mentions "theme") and from ".qvmod"
 * archives under four mods roots, catalog themes from enabled THEME entries.
 * Rows are only added during a run, never removed. The registry is built at
 * GUI start-up, before the boot job's mod manager packs legacy folder mods
 * into ".qvmod" archives and moves the folders aside: a scan that finds the
 * archive of a folder row whose theme file is gone moves the row onto it,
 * and the late init (after the boot job) scans again when a row is so left.
 *
 * Every non-built-in row has an enable key ("Theme.Enable.<slug>" or
 * "Theme.EnableCatalog.<net hash>") and is recorded in "Theme.SeenMods" the
 * first time it is found; the first enabled first-seen row is applied once
 * at start-up. "Theme.ActiveTheme" follows every successful load.
 *
 * Roots are deduplicated by their real paths and walks follow no symbolic
 * link; theme texts over THEME_JSON_MAX bytes are refused unread.
 *
 * Index:
 *   [SECTION] built-in table and names
 *   [SECTION] built-in archives
 *   [SECTION] display names and the seen list
 *   [SECTION] registry rows
 *   [SECTION] mod and catalog scan
 *   [SECTION] loading
 *   [SECTION] start-up and queries
 */
#include "qvgui_themereg.h"
#include "qvgui_uitex.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "asset_archive_writer.h"
#include "assetcatalog.h"
#include "bootprogress.h"
#include "config.h"
#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "qvgui_style.h"
#include "qvgui_themefile.h"
#include "romextract.h"
#include "system.h"

// Test programs link the GUI without the typed archive writer or the ROM import's fast cache: there no archive
// can be written, and without the cache every start checks each archive itself.
#pragma weak romExtractQvFastCacheCanSkip
#pragma weak romExtractQvFastCacheWrite
#pragma weak assetArchiveWriterInit
#pragma weak assetArchiveWriterSetProvenance
#pragma weak assetArchiveWriterAddDescriptor
#pragma weak assetArchiveWriterAddManifestJson
#pragma weak assetArchiveWriterAddPublicMem
#pragma weak assetArchiveWriterFinishMetadata

// [SECTION] built-in table and names

namespace {

struct BuiltinTheme {
	const char *id;
	const char *name;
	u32 glow;
};

const BuiltinTheme k_Builtins[QVTHEME_BUILTIN_COUNT] = {
	{ "base:theme_grey", "QV Grey", 0x20202080u },
	{ "base:theme_blue", "QV Blue", 0x00F0FF80u },
	{ "base:theme_red", "QV Red", 0xFF000080u },
	{ "base:theme_green", "QV Green", 0x00FF0080u },
	{ "base:theme_white", "QV White", 0xFFFFFF80u },
	{ "base:theme_silver", "QV Silver", 0xAAAAAA80u },
	{ "base:theme_blackgold", "QV Black & Gold", 0xFFC84080u },
};

const char *const k_PaletteNames[15] = { "dialog_border1", "dialog_titlebg", "dialog_border2", "dialog_titlefg",
	"dialog_bodybg", "unused14", "item_unfocused", "item_disabled", "item_focused_inner", "checkbox_checked",
	"item_focused_outer", "listgroup_headerbg", "listgroup_headerfg", "unused34", "unused38" };

#define QVTHEME_CACHE_KIND "qvtheme_builtin_v1"
#define QVTHEME_DESC_MAX 511
#define QVTHEME_MANIFEST_MAX 511
#define QVTHEME_JSON_MAX 4095
#define QVTHEME_SEEN_MAX 2048

// The id as a file name: ':', '/' and '\' become '_', at most 63 characters.
void s_slugOf(const char *id, char *out, size_t outSize)
{
	size_t n = 0;
	for (; id[n] && n + 1 < outSize && n < 63; n++) {
		const char c = id[n];
		out[n] = (c == ':' || c == '/' || c == '\\') ? '_' : c;
	}
	out[n] = '\0';
}

bool s_themesDir(char *rel, size_t relSize, char *full, size_t fullSize)
{
	char dir[FS_PATH_MAX + 1];
	if (!fsDataDir(dir, sizeof(dir)) || !dir[0]) {
		return false;
	}
	const int n = snprintf(rel, relSize, "%s/themes", dir);
	if (n <= 0 || (size_t)n >= relSize) {
		return false;
	}
	fsFullPath(rel, full, fullSize);
	return full[0] != '\0';
}

} // namespace

// [SECTION] built-in archives

namespace {

// The three texts of a built-in archive; false when one does not fit its limit.
bool s_composeBuiltin(s32 index, std::string *ini, std::string *manifest, std::string *json)
{
	const BuiltinTheme &t = k_Builtins[index];
	const u32 *words = qvguiGetBuiltinPaletteRaw(index);
	if (!words) {
		return false;
	}
	char buf[QVTHEME_JSON_MAX + 1];
	int n = snprintf(buf, sizeof(buf), "[theme]\ncatalog_id = %s\nname = %s\ntheme_file = theme.json\ncategory = base\n",
			t.id, t.name);
	if (n < 0 || n > QVTHEME_DESC_MAX) {
		return false;
	}
	ini->assign(buf, (size_t)n);
	n = snprintf(buf, sizeof(buf),
			"{\"qv_kind\":\"theme\",\"qv_schema_version\":1,\"id\":\"%s\",\"theme_file\":\"theme.json\"}", t.id);
	if (n < 0 || n > QVTHEME_MANIFEST_MAX) {
		return false;
	}
	manifest->assign(buf, (size_t)n);
	std::string j = "{\n  \"schema\": \"qv2.theme.v1\",\n  \"catalog_id\": \"";
	j += t.id;
	j += "\",\n  \"name\": \"";
	j += t.name;
	j += "\",\n  \"author\": \"Qorvane Vell 2\",\n  \"version\": \"1\",\n  \"palette\": {\n";
	for (s32 i = 0; i < 15; i++) {
		snprintf(buf, sizeof(buf), "    \"%s\": \"%08x\",\n", k_PaletteNames[i], words[i]);
		j += buf;
	}
	snprintf(buf, sizeof(buf),
			"    \"title_glow\": \"%08x\"\n  },\n  \"textGlow\": {\n    \"enabled\": true,\n    \"intensity\": 0.6,\n"
			"    \"color\": \"%08x\"\n  }\n}\n",
			t.glow, t.glow);
	j += buf;
	if (j.size() > QVTHEME_JSON_MAX) {
		return false;
	}
	*json = std::move(j);
	return true;
}

bool s_archiveComplete(const char *path)
{
	return qvguiUiArchiveHasMembers(path, "theme.ini", "theme.json") != 0;
}

// 1 written, 0 skipped, -1 failed.
s32 s_writeBuiltin(s32 index, const char *dirFull, s32 force)
{
	const BuiltinTheme &t = k_Builtins[index];
	char slug[64], path[FS_PATH_MAX + 80];
	s_slugOf(t.id, slug, sizeof(slug));
	const int pn = snprintf(path, sizeof(path), "%s/%s.qvtheme", dirFull, slug);
	if (pn <= 0 || (size_t)pn >= sizeof(path)) {
		return -1;
	}
	if (!force && s_archiveComplete(path)) {
		return 0;
	}
	std::string ini, manifest, json;
	if (!s_composeBuiltin(index, &ini, &manifest, &json)) {
		return -1;
	}
	// The ZIP writer writes beside the archive and renames over it on finish.
	mod_archive_writer_t *zip = modArchiveBegin(path);
	if (!zip) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVTHEME: modArchiveBegin failed for \"%s\"", path);
		return -1;
	}
	asset_archive_writer *aw = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	if (!aw || !assetArchiveWriterInit || assetArchiveWriterInit(aw, zip, "theme", t.id) != 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVTHEME: assetArchiveWriterInit failed for \"%s\"", path);
		free(aw);
		modArchiveAbort(zip);
		return -1;
	}
	assetArchiveWriterSetProvenance(aw, "qvgui_theme_loader", "builtin_theme_palette", index, t.id);
	const bool ok = assetArchiveWriterAddDescriptor(aw, "theme.ini", ini.data(), (u32)ini.size()) == 0 &&
			assetArchiveWriterAddManifestJson(aw, manifest.data(), (u32)manifest.size()) == 0 &&
			assetArchiveWriterAddPublicMem(aw, "theme.json", json.data(), (u32)json.size(), "theme-source") == 0 &&
			assetArchiveWriterFinishMetadata(aw) == 0;
	free(aw);
	if (!ok) {
		modArchiveAbort(zip);
		return -1;
	}
	if (modArchiveFinish(zip) != 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVTHEME: modArchiveFinish failed for \"%s\"", path);
		return -1;
	}
	return 1;
}

// The GUI's start-up and the boot catalog job may both run the writer; one at a time.
std::mutex s_WriterLock;

} // namespace

s32 romExtractAllQvtheme(s32 forceRewrite)
{
	std::lock_guard<std::mutex> hold(s_WriterLock);
	if (!fsDataDirEnsure()) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVTHEME: fsDataDirEnsure failed");
		return -1;
	}
	char rel[FS_PATH_MAX + 16], full[FS_PATH_MAX + 16];
	if (!s_themesDir(rel, sizeof(rel), full, sizeof(full)) ||
			(platPathType(full) != PLAT_PATH_DIR && !fsCreateDir(rel))) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVTHEME: failed to create theme output dir");
		return -1;
	}
	if (!forceRewrite && romExtractQvFastCacheCanSkip &&
			romExtractQvFastCacheCanSkip(QVTHEME_CACHE_KIND, full, ".qvtheme", 0)) {
		bootProgressUpdate(QVTHEME_BUILTIN_COUNT, QVTHEME_BUILTIN_COUNT);
		sysLogPrintf(LOG_NOTE, "romextract qvtheme: written=0 skipped=themes failed=0 (fast-cache)");
		return 0;
	}
	s32 written = 0, skipped = 0, failed = 0;
	bootProgressUpdate(0, QVTHEME_BUILTIN_COUNT);
	for (s32 i = 0; i < QVTHEME_BUILTIN_COUNT; i++) {
		const s32 rc = s_writeBuiltin(i, full, forceRewrite);
		written += rc > 0;
		skipped += rc == 0;
		failed += rc < 0;
		bootProgressUpdate(i + 1, QVTHEME_BUILTIN_COUNT);
	}
	sysLogPrintf(LOG_NOTE, "romextract qvtheme: written=%d skipped=%d failed=%d", written, skipped, failed);
	if (failed) {
		return -1; // no stamp: the next start tries again
	}
	if (romExtractQvFastCacheWrite) {
		romExtractQvFastCacheWrite(QVTHEME_CACHE_KIND, full, ".qvtheme");
	}
	return written;
}

// [SECTION] display names and the seen list

namespace {

// The quoted value after key (with its quotes) in text, or false.
bool s_scanQuoted(const char *text, size_t len, const char *key, char *out, size_t outSize)
{
	const size_t klen = strlen(key);
	for (size_t at = 0; at + klen <= len; at++) {
		if (memcmp(text + at, key, klen) != 0) {
			continue;
		}
		size_t p = at + klen;
		while (p < len && text[p] && text[p] != ':') {
			p++;
		}
		if (p >= len || text[p] != ':') {
			return false;
		}
		p++;
		while (p < len && (text[p] == ' ' || text[p] == '\t')) {
			p++;
		}
		if (p >= len || text[p] != '"') {
			return false;
		}
		p++;
		size_t n = 0;
		while (p < len && text[p] && text[p] != '"' && n < 127 && n + 1 < outSize) {
			out[n++] = text[p++];
		}
		out[n] = '\0';
		return n > 0;
	}
	return false;
}

} // namespace

void qvguiThemeScanDisplayName(const char *text, size_t len, const char *fallback, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return;
	}
	out[0] = '\0';
	if (text) {
		// The text may hold a NUL before len: the scan stops there.
		len = strnlen(text, len);
		if (s_scanQuoted(text, len, "\"display_name\"", out, outSize) || s_scanQuoted(text, len, "\"name\"", out, outSize)) {
			return;
		}
	}
	snprintf(out, outSize, "%s", fallback ? fallback : "Custom Theme");
	if (out[0] >= 'a' && out[0] <= 'z') {
		out[0] = (char)(out[0] - 'a' + 'A');
	}
	for (char *c = out; *c; c++) {
		if (*c == '-' || *c == '_') {
			*c = ' ';
		}
	}
}

s32 qvguiThemeSeenListHas(const char *list, const char *slug)
{
	if (!list || !slug || !slug[0]) {
		return 0;
	}
	const size_t n = strlen(slug);
	for (const char *p = list; *p;) {
		const char *comma = strchr(p, ',');
		const size_t elen = comma ? (size_t)(comma - p) : strlen(p);
		if (elen == n && memcmp(p, slug, n) == 0) {
			return 1;
		}
		if (!comma) {
			break;
		}
		p = comma + 1;
	}
	return 0;
}

s32 qvguiThemeSeenListRecord(char *list, size_t listSize, const char *slug)
{
	if (!list || !slug || !slug[0] || listSize == 0) {
		return 0;
	}
	const size_t have = strlen(list), n = strlen(slug);
	if (have == 0) {
		if (n + 1 > listSize) {
			return 0;
		}
		memcpy(list, slug, n + 1);
		return 1;
	}
	if (have + 1 + n > listSize - 1) {
		return 0;
	}
	list[have] = ',';
	memcpy(list + have + 1, slug, n + 1);
	return 1;
}

// [SECTION] registry rows

namespace {

struct ThemeEntry {
	char catalog_id[64];
	char name[128];
	char filepath[256];
	s32 palette_index;
	s32 enabled;
	s32 first_sight;
	char cfg_enabled_key[96];
	char *embed_data;
	u32 embed_size;
};

ThemeEntry s_Themes[QVTHEME_MAX_ROWS];
s32 s_ThemeCount;
bool s_LoaderInitDone;
char s_CfgThemeId[64] = QVTHEME_DEFAULT_ID;
char s_ActiveThemeId[64] = QVTHEME_DEFAULT_ID;
char s_SeenModThemes[QVTHEME_SEEN_MAX];
bool s_KeysRegistered;
s32 s_ScanWalked;

s32 s_find(const char *id)
{
	for (s32 i = 0; i < s_ThemeCount; i++) {
		if (strcmp(s_Themes[i].catalog_id, id) == 0) {
			return i;
		}
	}
	return -1;
}

ThemeEntry *s_addRow(const char *id, const char *name, const char *path, s32 paletteIndex)
{
	if (s_ThemeCount >= QVTHEME_MAX_ROWS) {
		sysLogPrintf(LOG_WARNING, "QVGUI theme loader: registry full (%d themes); '%s' not registered", QVTHEME_MAX_ROWS,
				id);
		return nullptr;
	}
	ThemeEntry *e = &s_Themes[s_ThemeCount++];
	memset(e, 0, sizeof(*e));
	snprintf(e->catalog_id, sizeof(e->catalog_id), "%s", id);
	snprintf(e->name, sizeof(e->name), "%s", name);
	snprintf(e->filepath, sizeof(e->filepath), "%s", path ? path : "");
	e->palette_index = paletteIndex;
	e->enabled = 1;
	return e;
}

// The enable key and the first sight of a non-built-in row (seenKey: its element in the seen list).
void s_bindRow(ThemeEntry *e, const char *key, const char *seenKey)
{
	snprintf(e->cfg_enabled_key, sizeof(e->cfg_enabled_key), "%s", key);
	configRegisterInt(e->cfg_enabled_key, &e->enabled, 0, 1);
	e->first_sight = !qvguiThemeSeenListHas(s_SeenModThemes, seenKey);
	if (e->first_sight) {
		qvguiThemeSeenListRecord(s_SeenModThemes, sizeof(s_SeenModThemes), seenKey);
	}
}

// "mod:<slug>", refused when it does not fit a row's id (a cut id could name another theme).
bool s_modId(const char *slug, char *out, size_t outSize)
{
	const int n = snprintf(out, outSize, "mod:%s", slug);
	return n > 0 && n < 64 && (size_t)n < outSize;
}

bool s_isRegularFile(const char *path)
{
	return platPathType(path) == PLAT_PATH_FILE;
}

// A mod folder row whose theme file is no longer there (its folder was packed and moved aside).
bool s_folderGone(const ThemeEntry &e)
{
	return e.palette_index < 0 && !e.embed_data && strncmp(e.catalog_id, "mod:", 4) == 0 && e.filepath[0] &&
			!strstr(e.filepath, "::") && !s_isRegularFile(e.filepath);
}

// A whole small file as a NUL-terminated text; null when missing or over THEME_JSON_MAX.
char *s_loadText(const char *path, u32 *outLen)
{
	const s32 size = fsFileSize(path);
	if (size <= 0 || size > THEME_JSON_MAX) {
		return nullptr;
	}
	return (char *)fsFileLoad(path, outLen);
}

s32 s_registerModFolder(const char *modsDir, const char *slug)
{
	char themePath[256], modPath[256];
	const int a = snprintf(themePath, sizeof(themePath), "%s/%s/theme.json", modsDir, slug);
	const int b = snprintf(modPath, sizeof(modPath), "%s/%s/mod.json", modsDir, slug);
	if (a <= 0 || (size_t)a >= sizeof(themePath) || b <= 0 || (size_t)b >= sizeof(modPath)) {
		return 0;
	}
	const char *file = nullptr;
	u32 len = 0;
	char *text = nullptr;
	if (s_isRegularFile(themePath)) {
		file = themePath;
		text = s_loadText(themePath, &len);
	} else if (s_isRegularFile(modPath)) {
		text = s_loadText(modPath, &len);
		if (!text || !strstr(text, "\"theme\"")) {
			free(text);
			return 0;
		}
		file = modPath;
	} else {
		return 0;
	}
	char id[80];
	if (!s_modId(slug, id, sizeof(id))) {
		return 0;
	}
	if (s_find(id) >= 0) {
		sysLogPrintf(LOG_VERBOSE, "QVGUI theme loader: '%s' already registered, skipping", id);
		free(text);
		return 0;
	}
	char name[128];
	qvguiThemeScanDisplayName(text, text ? len : 0, slug, name, sizeof(name));
	free(text);
	ThemeEntry *e = s_addRow(id, name, file, -1);
	if (!e) {
		return 0;
	}
	char key[96];
	snprintf(key, sizeof(key), "Theme.Enable.%s", slug);
	s_bindRow(e, key, slug);
	sysLogPrintf(LOG_NOTE, "QVGUI theme loader: registered mod theme '%s' (\"%s\") from %s [enabled=%d, first_sight=%d]",
			id, name, file, e->enabled, e->first_sight);
	return 1;
}

// A member's text of an open archive, NUL-terminated; null when missing or over THEME_JSON_MAX.
char *s_archiveText(mod_archive_t *arc, const char *member, u32 *outLen)
{
	const s32 idx = modArchiveFindEntry(arc, member);
	if (idx < 0 || modArchiveGetEntrySize(arc, idx) > THEME_JSON_MAX) {
		return nullptr;
	}
	u32 size = 0;
	void *raw = modArchiveExtractAlloc(arc, idx, &size);
	if (!raw) {
		return nullptr;
	}
	char *text = (char *)malloc((size_t)size + 1);
	if (text) {
		memcpy(text, raw, size);
		text[size] = '\0';
		*outLen = size;
	}
	free(raw);
	return text;
}

s32 s_registerModArchive(const char *path)
{
	const char *base = strrchr(path, '/');
	base = base ? base + 1 : path;
	const size_t blen = strlen(base);
	if (blen <= 6) {
		return 0;
	}
	char slug[64];
	const size_t slen = blen - 6 < 63 ? blen - 6 : 63;
	memcpy(slug, base, slen);
	slug[slen] = '\0';
	char id[80];
	if (!s_modId(slug, id, sizeof(id))) {
		return 0;
	}
	const s32 known = s_find(id);
	ThemeEntry *moved = known >= 0 && s_folderGone(s_Themes[known]) ? &s_Themes[known] : nullptr;
	if (known >= 0 && !moved) {
		sysLogPrintf(LOG_VERBOSE, "QVGUI theme loader: '%s' already registered, skipping (archive)", id);
		return 0;
	}
	mod_archive_t *arc = modArchiveOpen(path);
	if (!arc) {
		return 0;
	}
	u32 len = 0;
	char *text = s_archiveText(arc, "theme.json", &len);
	if (!text) {
		text = s_archiveText(arc, "mod.json", &len);
		if (text && !strstr(text, "\"theme\"")) {
			free(text);
			text = nullptr;
		}
	}
	modArchiveClose(arc);
	if (!text) {
		return 0;
	}
	char file[256];
	const int n = snprintf(file, sizeof(file), "%s::theme.json", path);
	if (n <= 0 || (size_t)n >= sizeof(file)) {
		free(text);
		return 0;
	}
	char name[128];
	qvguiThemeScanDisplayName(text, len, slug, name, sizeof(name));
	if (moved) {
		// Same slug, so the same id, enable key and seen entry: only where the text comes from changes.
		snprintf(moved->name, sizeof(moved->name), "%s", name);
		snprintf(moved->filepath, sizeof(moved->filepath), "%s", file);
		moved->embed_data = text;
		moved->embed_size = len;
		sysLogPrintf(LOG_NOTE,
				"QVGUI theme loader: mod theme '%s' (\"%s\") now read from %s [its folder is gone, archive]", id, name,
				file);
		return 0;
	}
	ThemeEntry *e = s_addRow(id, name, file, -1);
	if (!e) {
		free(text);
		return 0;
	}
	e->embed_data = text;
	e->embed_size = len;
	char key[96];
	snprintf(key, sizeof(key), "Theme.Enable.%s", slug);
	s_bindRow(e, key, slug);
	sysLogPrintf(LOG_NOTE,
			"QVGUI theme loader: registered mod theme '%s' (\"%s\") from %s [enabled=%d, first_sight=%d, archive]", id,
			name, file, e->enabled, e->first_sight);
	return 1;
}

} // namespace

// [SECTION] mod and catalog scan

s32 qvguiThemeGetModsRoot(s32 index, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return 0;
	}
	out[0] = '\0';
	switch (index) {
	case 0: fsFullPath("$E/../mods", out, outSize); break;
	case 1: snprintf(out, outSize, "%s", "mods"); break;
	case 2: fsFullPath("$E/mods", out, outSize); break;
	case 3: fsFullPath("mods", out, outSize); break;
	default: break;
	}
	return out[0] != '\0';
}

namespace {

bool s_endsWithCi(const char *s, size_t n, const char *suffix)
{
	const size_t m = strlen(suffix);
	return n >= m && strcasecmp(s + n - m, suffix) == 0;
}

struct WalkCtx {
	const char *dir;
	bool top;
	std::vector<std::pair<std::string, s32>> entries;
};

s32 s_collect(const char *name, s32 type, void *user)
{
	WalkCtx *w = (WalkCtx *)user;
	if (name[0] != '.') {
		w->entries.emplace_back(name, type);
	}
	return 0;
}

void s_walk(const char *modsDir, bool top)
{
	WalkCtx w{ modsDir, top, {} };
	if (platDirList(modsDir, s_collect, &w) < 0) {
		return;
	}
	// Registration order decides ids on clashes: sort, never trust the folder's order.
	std::sort(w.entries.begin(), w.entries.end());
	for (const auto &[name, type] : w.entries) {
		char path[256];
		const int n = snprintf(path, sizeof(path), "%s/%s", modsDir, name.c_str());
		if (n <= 0 || (size_t)n >= sizeof(path)) {
			continue;
		}
		if (type == PLAT_PATH_FILE) {
			if (name.size() > 6 && s_endsWithCi(name.c_str(), name.size(), ".qvmod")) {
				s_ScanWalked++;
				s_registerModArchive(path);
			}
			continue;
		}
		if (type != PLAT_PATH_DIR) {
			continue; // symbolic links and the rest are not followed
		}
		if (top && (name == "shared" || name == "inbox" || name == "untrusted" ||
						   (name.size() > 14 && s_endsWithCi(name.c_str(), name.size(), ".legacy_backup")))) {
			continue;
		}
		char themePath[300], modPath[300];
		snprintf(themePath, sizeof(themePath), "%s/theme.json", path);
		snprintf(modPath, sizeof(modPath), "%s/mod.json", path);
		if (s_isRegularFile(themePath) || s_isRegularFile(modPath)) {
			s_ScanWalked++;
			s_registerModFolder(modsDir, name.c_str());
		} else if (top) {
			s_walk(path, false);
		}
	}
}

void s_scanMods(void)
{
	char roots[QVTHEME_MODS_ROOTS][256] = {};
	for (s32 i = 0; i < QVTHEME_MODS_ROOTS; i++) {
		qvguiThemeGetModsRoot(i, roots[i], sizeof(roots[i]));
	}
	std::vector<std::string> seen;
	s_ScanWalked = 0;
	for (const char *root : roots) {
		if (!root[0]) {
			continue;
		}
		// The same folder reached through two roots is walked once.
		char real[FS_PATH_MAX + 1];
		const std::string key = platRealPath(root, real, sizeof(real)) ? std::string(real) : std::string(root);
		if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
			continue;
		}
		seen.push_back(key);
		if (platPathType(root) != PLAT_PATH_DIR) {
			continue;
		}
		s_walk(root, true);
	}
	sysLogPrintf(LOG_NOTE, "QVGUI theme loader: scanned mods/ — %d directories walked, %d total themes registered",
			s_ScanWalked, s_ThemeCount);
}

struct CatalogTheme {
	std::string id, path;
	u32 net_hash;
};

void s_collectCatalog(const asset_entry *e, void *user)
{
	if (e && e->enabled) {
		((std::vector<CatalogTheme> *)user)->push_back({ e->id, e->dirpath, e->net_hash });
	}
}

void s_scanCatalog(void)
{
	std::vector<CatalogTheme> found;
	assetCatalogIterateByType(ASSET_THEME, s_collectCatalog, &found);
	for (const CatalogTheme &c : found) {
		if (s_find(c.id.c_str()) >= 0) {
			continue;
		}
		if (c.path.empty()) {
			sysLogPrintf(LOG_WARNING, "QVGUI theme loader: catalog theme '%s' has no loadable theme file", c.id.c_str());
			continue;
		}
		u32 len = 0;
		char *text = s_loadText(c.path.c_str(), &len);
		char name[128];
		qvguiThemeScanDisplayName(text, text ? len : 0, c.id.c_str(), name, sizeof(name));
		free(text);
		ThemeEntry *e = s_addRow(c.id.c_str(), name, c.path.c_str(), -1);
		if (!e) {
			continue;
		}
		char key[96];
		snprintf(key, sizeof(key), "Theme.EnableCatalog.%08x", c.net_hash);
		s_bindRow(e, key, c.id.c_str());
		sysLogPrintf(LOG_NOTE,
				"QVGUI theme loader: registered catalog theme '%s' (\"%s\") from %s [enabled=%d, first_sight=%d]",
				c.id.c_str(), name, c.path.c_str(), e->enabled, e->first_sight);
	}
}

} // namespace

// [SECTION] loading

namespace {

void s_setActive(const char *id)
{
	snprintf(s_ActiveThemeId, sizeof(s_ActiveThemeId), "%s", id);
	snprintf(s_CfgThemeId, sizeof(s_CfgThemeId), "%s", id);
}

void s_paletteFallback(s32 index, const char *id)
{
	qvguiThemeSetPalette(index);
	qvguiThemeSetTextGlow(0.6f, k_Builtins[index].glow);
	s_setActive(id);
}

} // namespace

s32 qvguiThemeLoadFromCatalog(const char *requested)
{
	if (!requested || !requested[0]) {
		return 0;
	}
	// Callers re-apply the active theme by passing qvguiThemeGetActiveId() itself: work on a copy.
	char catalog_id[64];
	snprintf(catalog_id, sizeof(catalog_id), "%s", requested);
	const s32 pal = qvguiThemeIdToPaletteIndex(catalog_id);
	const s32 row = s_find(catalog_id);
	if (row < 0 || !s_Themes[row].filepath[0]) {
		if (pal >= 0) {
			s_paletteFallback(pal, catalog_id);
			sysLogPrintf(LOG_WARNING, "QVGUI theme loader: built-in '%s' used palette fallback; archive source missing",
					catalog_id);
			return 1;
		}
		sysLogPrintf(LOG_WARNING, "QVGUI theme loader: '%s' not found in registry", catalog_id);
		return 0;
	}
	const ThemeEntry &e = s_Themes[row];
	char *text = nullptr;
	u32 len = 0;
	if (e.embed_data) {
		text = (char *)malloc((size_t)e.embed_size + 1);
		if (text) {
			memcpy(text, e.embed_data, e.embed_size);
			text[e.embed_size] = '\0';
			len = e.embed_size;
		}
	} else if (strstr(e.filepath, "::") || fsFileSize(e.filepath) <= THEME_JSON_MAX) {
		text = (char *)fsFileLoad(e.filepath, &len);
	}
	const char *failure = nullptr;
	theme_def *def = nullptr;
	if (!text || len > THEME_JSON_MAX) {
		failure = "QVGUI theme loader: failed to load '%s'";
	} else {
		def = (theme_def *)calloc(1, sizeof(theme_def));
		if (!def || !parse_theme_json(text, def)) {
			failure = "QVGUI theme loader: parse failed for '%s'";
		}
	}
	free(text);
	if (failure) {
		free(def);
		sysLogPrintf(LOG_WARNING, failure, e.filepath);
		if (pal >= 0) {
			s_paletteFallback(pal, catalog_id);
			return 1;
		}
		return 0;
	}
	apply_theme_def(def);
	free(def);
	s_setActive(catalog_id);
	sysLogPrintf(LOG_NOTE, "QVGUI theme loader: applied '%s' from '%s'", catalog_id, e.filepath);
	return 1;
}

// [SECTION] start-up and queries

namespace {

void s_registerKeys(void)
{
	if (s_KeysRegistered) {
		return;
	}
	s_KeysRegistered = true;
	configRegisterString("Theme.ActiveTheme", s_CfgThemeId, sizeof(s_CfgThemeId));
	configRegisterString("Theme.SeenMods", s_SeenModThemes, sizeof(s_SeenModThemes));
}

void s_registerBuiltins(void)
{
	for (s32 i = 0; i < QVTHEME_BUILTIN_COUNT; i++) {
		const BuiltinTheme &t = k_Builtins[i];
		if (s_find(t.id) >= 0) {
			continue;
		}
		char slug[64], rel[128], path[sizeof(asset_entry::dirpath)];
		s_slugOf(t.id, slug, sizeof(slug));
		snprintf(rel, sizeof(rel), "themes/%s.qvtheme::theme.json", slug);
		if (!fsDataPathFor(rel, path, sizeof(path))) {
			path[0] = '\0';
		}
		asset_entry *c = assetCatalogGetMutable(t.id);
		if (!c) {
			c = assetCatalogRegister(t.id, ASSET_THEME);
		}
		if (c) {
			snprintf(c->category, sizeof(c->category), "%s", "base");
			c->bundled = 1;
			c->enabled = 1;
			snprintf(c->dirpath, sizeof(c->dirpath), "%s", path);
			catalogSetPrimaryFile(c, path);
			c->load_state = ASSET_STATE_LOADED;
			c->ref_count = 0x7FFFFFFF;
		}
		s_addRow(t.id, t.name, path, i);
	}
}

} // namespace

void qvguiThemeLoaderInit(void)
{
	if (s_LoaderInitDone) {
		return;
	}
	s_LoaderInitDone = true;
	s_registerKeys();
	if (s_CfgThemeId[0]) {
		snprintf(s_ActiveThemeId, sizeof(s_ActiveThemeId), "%s", s_CfgThemeId);
	}
	romExtractAllQvtheme(0);
	s_registerBuiltins();
	s_scanMods();
	s_scanCatalog();
	sysLogPrintf(LOG_NOTE, "QVGUI theme loader: init — %d themes registered (built-in + mods), active='%s'", s_ThemeCount,
			s_ActiveThemeId);
	for (s32 i = QVTHEME_BUILTIN_COUNT; i < s_ThemeCount; i++) {
		const ThemeEntry &e = s_Themes[i];
		if (e.palette_index < 0 && e.first_sight && e.enabled) {
			sysLogPrintf(LOG_NOTE, "QVGUI theme loader: auto-applying first-sight theme '%s'", e.catalog_id);
			qvguiThemeLoadFromCatalog(e.catalog_id);
			configSave("$S/qv.ini");
			return;
		}
	}
	char active[64];
	snprintf(active, sizeof(active), "%s", s_ActiveThemeId);
	if (active[0] && !qvguiThemeLoadFromCatalog(active)) {
		sysLogPrintf(LOG_WARNING,
				"QVGUI theme loader: saved theme '%s' not resolvable on startup — falling back to default palette", active);
		qvguiThemeLoadFromCatalog(QVTHEME_DEFAULT_ID);
	}
}

void qvguiThemeLoaderShutdown(void)
{
	for (s32 i = 0; i < s_ThemeCount; i++) {
		free(s_Themes[i].embed_data);
		s_Themes[i].embed_data = nullptr;
	}
	s_ThemeCount = 0;
	s_LoaderInitDone = false;
}

void qvguiThemeRescanMods(void)
{
	s_scanMods();
	s_scanCatalog();
}

s32 qvguiThemeRescanMovedMods(void)
{
	for (s32 i = QVTHEME_BUILTIN_COUNT; i < s_ThemeCount; i++) {
		if (s_folderGone(s_Themes[i])) {
			s_scanMods();
			return 1;
		}
	}
	return 0;
}

s32 qvguiThemeRegisterModDir(const char *slug, const char *filepath)
{
	if (!slug || !slug[0]) {
		return 0;
	}
	// The mods folder is the parent of the folder holding filepath.
	char modsDir[256] = "mods";
	if (filepath && filepath[0]) {
		std::string p = filepath;
		const size_t slash = p.rfind('/');
		if (slash != std::string::npos) {
			std::string folder = p.substr(0, slash);
			while (!folder.empty() && folder.back() == '/') {
				folder.pop_back();
			}
			const size_t up = folder.rfind('/');
			if (up != std::string::npos) {
				std::string parent = folder.substr(0, up);
				while (!parent.empty() && parent.back() == '/') {
					parent.pop_back();
				}
				if (!parent.empty() && parent.size() <= 255) {
					snprintf(modsDir, sizeof(modsDir), "%s", parent.c_str());
				}
			}
		}
	}
	return s_registerModFolder(modsDir, slug);
}

s32 qvguiThemeGetCount(void)
{
	return s_ThemeCount;
}

const char *qvguiThemeGetId(s32 index)
{
	return index >= 0 && index < s_ThemeCount ? s_Themes[index].catalog_id : nullptr;
}

const char *qvguiThemeGetName(s32 index)
{
	return index >= 0 && index < s_ThemeCount ? s_Themes[index].name : nullptr;
}

const char *qvguiThemeGetFilePath(s32 index)
{
	return index >= 0 && index < s_ThemeCount ? s_Themes[index].filepath : nullptr;
}

const char *qvguiThemeGetActiveId(void)
{
	return s_ActiveThemeId;
}

const char *qvguiThemePaletteIndexToId(s32 index)
{
	return index >= 0 && index < QVTHEME_BUILTIN_COUNT ? k_Builtins[index].id : nullptr;
}

s32 qvguiThemeIdToPaletteIndex(const char *catalog_id)
{
	for (s32 i = 0; catalog_id && i < QVTHEME_BUILTIN_COUNT; i++) {
		if (strcmp(k_Builtins[i].id, catalog_id) == 0) {
			return i;
		}
	}
	return -1;
}

s32 qvguiThemeIsEnabled(s32 index)
{
	if (index < 0 || index >= s_ThemeCount) {
		return 0;
	}
	return s_Themes[index].palette_index >= 0 ? 1 : s_Themes[index].enabled;
}

s32 qvguiThemeIsFirstSight(s32 index)
{
	return index >= 0 && index < s_ThemeCount ? s_Themes[index].first_sight : 0;
}

void qvguiThemeSetEnabled(s32 index, s32 enabled)
{
	if (index < 0 || index >= s_ThemeCount || s_Themes[index].palette_index >= 0) {
		return;
	}
	s_Themes[index].enabled = enabled ? 1 : 0;
	if (!enabled && strcmp(s_ActiveThemeId, s_Themes[index].catalog_id) == 0) {
		qvguiThemeLoadFromCatalog(QVTHEME_DEFAULT_ID);
	}
	configSave("$S/qv.ini");
}
