/*
 * This folder holds mods: the manager, packing, import, migration and the mod asset compiler.
 *
 * The mod manager: the table of installed mods, discovery in the mods
 * directory, the persisted selection, loading and unloading, the catalog
 * rebuild with the merged multiplayer tables, and the path layer's lookup.
 *
 * The table is published whole: a scan builds its records aside and swaps
 * them in under the table lock, so the path layer (which boot workers call)
 * never sees a half-built table.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "config.h"
#include "fs.h"
#include "loaderpool.h"
#include "loaderwalker.h"
#include "modarchive.h"
#include "modcomp_internal.h"
#include "modfiles_internal.h"
#include "modmgr.h"
#include "modmgr_internal.h"
#include "modmigrate.h"
#include "modvfs.h"
#include "platform.h"
#include "qvmain.h"
#include "sha256.h"
#include "system.h"
#include "video.h"

// The frame loop is not linked into every program that carries the manager.
#pragma weak mainChangeToStage

#define EM_DASH "\xE2\x80\x94"

static modinfo_t g_ModRegistry[MODMGR_MAX_MODS];
static s32 g_ModRegistryCount;
static s32 g_ModManagerInitialized;
static s32 g_ModDirty;
static char g_ModsDirPath[1025];
char g_ModEnabledList[2048];
s32 g_ModSizeThresholdMB = 50;
static s32 g_ModAssetCacheMB = MODVFS_DEFAULT_CAP_MB;

// Guards the table against the path layer's readers (boot workers) while records are
// replaced, reordered, enabled or loaded; readers share it.
static std::shared_mutex s_TableLock;
using TableWrite = std::lock_guard<std::shared_mutex>;

// The records a scan builds before they are published.
static modinfo_t s_Scan[MODMGR_MAX_MODS];
static s32 s_ScanCount;

static mpbody s_CatalogBodies[MODMGR_CACHE_ROWS];
static mphead s_CatalogHeads[MODMGR_CACHE_ROWS];
static mparena s_CatalogArenas[MODMGR_CACHE_ROWS];
static s32 s_CatalogBodyCount, s_CatalogHeadCount, s_CatalogArenaCount;
static s32 s_CatalogCacheDirty = 1;

#define SIZE_WALK_DEPTH_MAX MODFILES_WALK_DEPTH_MAX

// [SECTION] configuration

void modmgrConfigInit(void)
{
	configRegisterString("Mods.EnabledMods", g_ModEnabledList, sizeof(g_ModEnabledList));
	configRegisterInt("Mods.SizeThresholdMB", &g_ModSizeThresholdMB, 0, 10000);
	configRegisterInt("Mods.AssetCacheMB", &g_ModAssetCacheMB, 0, 16384);
}

__attribute__((constructor)) static void s_modmgrConfigCtor(void)
{
	modmgrConfigInit();
}

// [SECTION] small helpers

std::string modmgrLogText(const char *s)
{
	std::string out;
	for (const char *c = s ? s : ""; *c; c++) {
		out += ((unsigned char)*c < 0x20 || *c == 0x7f) ? '?' : *c;
	}
	return out;
}

static void s_copy(char *dst, size_t cap, const char *src)
{
	snprintf(dst, cap, "%s", src ? src : "");
}

static bool s_endsWith(const std::string &s, const char *suffix)
{
	size_t n = strlen(suffix);
	return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

static bool s_isBackupName(const char *name)
{
	return strlen(name) >= 15 && s_endsWith(name, ".legacy_backup");
}

/* Regular files below dir, links never followed, hidden names skipped, bounded depth. */
static u64 s_folderSize(ModListings &listings, const std::string &dir, s32 depth)
{
	if (depth > SIZE_WALK_DEPTH_MAX) {
		return 0;
	}
	const std::vector<ModDirEntry> *list = listings.get(dir);
	if (!list) {
		return 0;
	}
	u64 total = 0;
	for (const ModDirEntry &e : *list) {
		if (e.name.empty() || e.name[0] == '.') {
			continue;
		}
		std::string p = dir + "/" + e.name;
		if (e.type == PLAT_PATH_FILE) {
			s64 sz = platFileSize(p.c_str());
			total += sz > 0 ? (u64)sz : 0;
		} else if (e.type == PLAT_PATH_DIR) {
			total += s_folderSize(listings, p, depth + 1);
		}
		if (total > 0xffffffffull) {
			return 0xffffffffull;
		}
	}
	return total;
}

static u32 s_saturate(u64 v)
{
	return v > 0xffffffffull ? 0xffffffffu : (u32)v;
}

static bool s_scanHasId(const char *id)
{
	for (s32 i = 0; i < s_ScanCount; i++) {
		if (strcmp(s_Scan[i].id, id) == 0) {
			return true;
		}
	}
	return false;
}

s32 modmgrWriteFileIfChanged(const char *path, const std::string &text, bool synced)
{
	// A synced rewrite costs far more than reading a small file back.
	char *old = nullptr;
	u64 size = 0;
	bool same = modFileReadAll(path, text.size(), &old, &size) == MODREAD_OK && size == text.size() &&
		memcmp(old, text.data(), text.size()) == 0;
	free(old);
	if (same) {
		return 1;
	}
	if (!synced) {
		return platWriteFileAtomicUnsynced(path, text.data(), text.size()) == 0 ? 1 : 0;
	}
	return modWriteFileAtomic(path, text.data(), text.size());
}

/*
 * Archives a scan opened (or an unload closed), kept until the loads that
 * follow: start-up loads the enabled archives right after the scan, apply
 * and reload load them again right after unloading, and reading an
 * archive's directory again is most of what loading it costs. Whatever is
 * left is closed once those loads are done. A parked archive serves a load
 * only while the file at its path is still the one it was opened from;
 * one replaced or rewritten since is opened afresh.
 *
 * An open archive remembers the identity of its file (taken before it was
 * opened, so a file replaced meanwhile reads as changed) and, once read, its
 * manifest: the handle reads the same bytes every time.
 */
struct ArchiveMemo {
	plat_file_identity_t file;
	bool known;
	bool hasManifest;
	std::string manifest;
};
static std::map<const mod_archive_t *, ArchiveMemo> s_ArchiveMemos;
static std::vector<std::pair<std::string, mod_archive_t *>> s_Parked;

static mod_archive_t *s_openArchive(const char *path)
{
	ArchiveMemo memo = {};
	memo.known = platFileIdentity(path, &memo.file) == 0;
	mod_archive_t *arc = modArchiveOpen(path);
	if (arc) {
		s_ArchiveMemos[arc] = std::move(memo);
	}
	return arc;
}

/* The identity of the file an open archive was opened from; null when it could not be read. */
static const plat_file_identity_t *s_openedAs(const mod_archive_t *arc)
{
	auto it = s_ArchiveMemos.find(arc);
	return it != s_ArchiveMemos.end() && it->second.known ? &it->second.file : nullptr;
}

static void s_closeArchive(mod_archive_t *arc)
{
	s_ArchiveMemos.erase(arc);
	modArchiveClose(arc);
}

/* The archive's manifest as modArchiveReadManifest gives it (malloc'd, caller frees), read once per handle. */
static char *s_archiveManifest(mod_archive_t *arc, u32 *size)
{
	auto it = s_ArchiveMemos.find(arc);
	if (it != s_ArchiveMemos.end() && it->second.hasManifest) {
		const std::string &m = it->second.manifest;
		char *copy = (char *)malloc(m.size() + 1);
		if (copy) {
			memcpy(copy, m.data(), m.size());
			copy[m.size()] = '\0';
			*size = (u32)m.size();
		}
		return copy;
	}
	char *data = (char *)modArchiveReadManifest(arc, size);
	if (data && it != s_ArchiveMemos.end()) {
		it->second.hasManifest = true;
		it->second.manifest.assign(data, *size);
	}
	return data;
}

static void s_parkHandle(const char *path, mod_archive_t *arc)
{
	s_Parked.emplace_back(path, arc);
}

static bool s_sameFile(const plat_file_identity_t &a, const plat_file_identity_t &b)
{
	return a.size == b.size && a.mtime_ns == b.mtime_ns && a.inode == b.inode && a.device == b.device;
}

static mod_archive_t *s_takeParked(const char *path)
{
	for (size_t i = 0; i < s_Parked.size(); i++) {
		if (s_Parked[i].first == path) {
			mod_archive_t *arc = s_Parked[i].second;
			s_Parked.erase(s_Parked.begin() + (ptrdiff_t)i);
			auto it = s_ArchiveMemos.find(arc);
			plat_file_identity_t now;
			if (it == s_ArchiveMemos.end() || !it->second.known || platFileIdentity(path, &now) != 0 ||
				!s_sameFile(now, it->second.file)) {
				s_closeArchive(arc);
				return nullptr;
			}
			return arc;
		}
	}
	return nullptr;
}

/*
 * What a scan read of its folder mods, kept with the parked archives for the
 * loads of start-up that follow it at once: the folders' listings (the
 * external-layout scan walks the folders the size walk has just listed) and
 * each manifest, so those loads neither list the folders nor read the
 * manifests again. Dropped with the parked archives; apply and reload read
 * the folders afresh.
 */
static std::unique_ptr<ModListings> s_ScanListings;
static std::map<std::string, std::string> s_ScanManifests;

static void s_closeParked(void)
{
	for (auto &p : s_Parked) {
		s_closeArchive(p.second);
	}
	s_Parked.clear();
	s_ScanListings.reset();
	s_ScanManifests.clear();
}

// [SECTION] registration

static ModListings &s_scanListings(void)
{
	if (!s_ScanListings) {
		s_ScanListings = std::make_unique<ModListings>();
	}
	return *s_ScanListings;
}

/* A folder mod into the scan table; 1 when a record was added. */
static s32 s_tryRegisterModEntry(const std::string &path, const char *displayId, const char *sourceTag, bool dedup)
{
	if (s_ScanCount >= MODMGR_MAX_MODS || s_isBackupName(displayId)) {
		return 0;
	}
	ModListings &listings = s_scanListings();
	std::string json = path + "/mod.json", ini = path + "/audio.ini";
	bool useJson = listings.typeBelow(path, "mod.json") == PLAT_PATH_FILE && platFileSize(json.c_str()) >= 1;
	bool useIni = !useJson && listings.typeBelow(path, "audio.ini") == PLAT_PATH_FILE && platFileSize(ini.c_str()) >= 1;
	if (!useJson && !useIni) {
		return 0;
	}
	modinfo_t *m = &s_Scan[s_ScanCount];
	memset(m, 0, sizeof(*m));
	if (path.size() > 1023) {
		return 0; // the record could not name its own folder
	}
	s_copy(m->dirpath, sizeof(m->dirpath), path.c_str());
	const char *tag = nullptr;
	std::string manifest;
	if (useJson) {
		if (modmgrParseModJsonKeep(m, &manifest)) {
			tag = "[mod.json]";
		} else {
			snprintf(m->id, sizeof(m->id), "%.63s", displayId);
			snprintf(m->name, sizeof(m->name), "%.127s", displayId);
			m->valid = 0;
			m->has_modjson = 0;
			s_copy(m->validation_error, sizeof(m->validation_error), "Malformed mod.json " EM_DASH " failed to parse");
			sysLogPrintf(LOG_WARNING, "modmgr: '%s' has invalid mod.json (kept for error display)",
				modmgrLogText(displayId).c_str());
			modmgrSetIdentity(m, nullptr, 0);
			tag = "[legacy]";
		}
	} else {
		if (modmgrParseAudioIni(m)) {
			tag = "[audio.ini]";
		} else {
			snprintf(m->id, sizeof(m->id), "%.63s", displayId);
			snprintf(m->name, sizeof(m->name), "%.127s", displayId);
			m->valid = 0;
			m->has_audioini = 0;
			s_copy(m->validation_error, sizeof(m->validation_error), "Malformed audio.ini " EM_DASH " failed to parse");
			sysLogPrintf(LOG_WARNING, "modmgr: '%s' has invalid audio.ini (kept for error display)",
				modmgrLogText(displayId).c_str());
			modmgrSetIdentity(m, nullptr, 0);
			tag = "[legacy]";
		}
	}
	if (dedup && s_scanHasId(m->id)) {
		memset(m, 0, sizeof(*m));
		return 0;
	}
	m->bundled = 0;
	m->size_bytes = s_saturate(s_folderSize(listings, path, 0));
	m->enabled = 0;
	if (!manifest.empty()) {
		s_ScanManifests[m->dirpath] = std::move(manifest);
	}
	s32 index = s_ScanCount++;
	std::string from = sourceTag && sourceTag[0] ? std::string(" from '") + modmgrLogText(sourceTag) + "'" : "";
	sysLogPrintf(LOG_NOTE, "modmgr: discovered mod [%d] '%s' (%s) %s%s", index, modmgrLogText(m->id).c_str(),
		modmgrLogText(m->name).c_str(), tag, from.c_str());
	return 1;
}

/* An archive mod into the scan table; 1 when a record was added. */
/*
 * Archives refused at an earlier start, remembered by size, modification
 * time and the file's SHA-256 in ".qvmod-refused" beside the mods folder's
 * other bookkeeping: an unchanged one is refused again from its record,
 * without reading its members. The digest is only computed for a file whose
 * size and time match a record. At most 64 records, newest last.
 */
struct Refusal {
	u64 size;
	s64 mtime;
	std::string sha, why;
};
static std::vector<Refusal> s_Refused;
static std::string s_RefusedFile;

static std::string s_refusedPath(void)
{
	return g_ModsDirPath[0] ? std::string(g_ModsDirPath) + "/.qvmod-refused" : std::string();
}

static void s_refusedLoad(void)
{
	const std::string file = s_refusedPath();
	if (file == s_RefusedFile) {
		return;
	}
	s_RefusedFile = file;
	s_Refused.clear();
	char *text = nullptr;
	u64 size = 0;
	if (file.empty() || modFileReadAll(file.c_str(), 256 * 1024, &text, &size) != MODREAD_OK) {
		free(text);
		return;
	}
	std::string all(text, size);
	free(text);
	size_t at = 0;
	while (at < all.size()) {
		size_t nl = all.find('\n', at);
		const std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
		at = nl == std::string::npos ? all.size() : nl + 1;
		unsigned long long sz = 0;
		long long mt = 0;
		char sha[65] = "";
		int used = 0;
		if (sscanf(line.c_str(), "%llu\t%lld\t%64[0-9a-f]\t%n", &sz, &mt, sha, &used) == 3 && used > 0 &&
			strlen(sha) == 64 && s_Refused.size() < 64) {
			s_Refused.push_back({sz, mt, sha, line.substr((size_t)used)});
		}
	}
}

static std::string s_fileSha(const std::string &path)
{
	u8 d[32];
	if (modArchiveSha256(path.c_str(), d) != 0) {
		return "";
	}
	char hex[65];
	for (s32 i = 0; i < 32; i++) {
		snprintf(hex + 2 * i, 3, "%02x", d[i]);
	}
	return hex;
}

/*
 * 1 with the reason when the archive at path is a remembered refusal,
 * unchanged; file is the identity of the file at path when it was opened
 * (null when it could not be read).
 */
static s32 s_refusedRecall(const std::string &path, const plat_file_identity_t *file, std::string *why)
{
	s_refusedLoad();
	if (s_Refused.empty()) {
		return 0;
	}
	const s64 size = file ? file->size : -1;
	const s64 mtime = file ? platMTimeSeconds(file->mtime_ns) : -1;
	std::string sha;
	for (const Refusal &r : s_Refused) {
		if ((s64)r.size != size || r.mtime != mtime) {
			continue;
		}
		if (sha.empty() && (sha = s_fileSha(path)).empty()) {
			return 0;
		}
		if (r.sha == sha) {
			*why = r.why;
			return 1;
		}
	}
	return 0;
}

static void s_refusedRemember(const std::string &path, const std::string &why)
{
	s_refusedLoad();
	const std::string file = s_refusedPath(), sha = s_fileSha(path);
	const s64 size = platFileSize(path.c_str()), mtime = platFileMTime(path.c_str());
	if (file.empty() || sha.empty() || size < 0) {
		return;
	}
	std::string clean;
	for (char c : why) {
		clean += (unsigned char)c < 0x20 ? ' ' : c; // one record a line
	}
	s_Refused.erase(std::remove_if(s_Refused.begin(), s_Refused.end(), [&](const Refusal &r) { return r.sha == sha; }),
		s_Refused.end());
	s_Refused.push_back({(u64)size, mtime, sha, clean});
	if (s_Refused.size() > 64) {
		s_Refused.erase(s_Refused.begin());
	}
	std::string text;
	for (const Refusal &r : s_Refused) {
		char head[128];
		snprintf(head, sizeof(head), "%llu\t%lld\t%s\t", (unsigned long long)r.size, (long long)r.mtime, r.sha.c_str());
		text += head + r.why + "\n";
	}
	if (!modmgrWriteFileIfChanged(file.c_str(), text, false)) {
		sysLogPrintf(LOG_WARNING, "modmgr: could not write '%s'; refused archives are checked again next start",
			modmgrLogText(file.c_str()).c_str());
	}
}

static s32 s_tryRegisterArchive(const std::string &path, const char *displayId, const char *sourceTag, bool dedup)
{
	if (s_ScanCount >= MODMGR_MAX_MODS || path.empty()) {
		return 0;
	}
	if (g_ModsDirPath[0] && !modmgrArchivePathIsTrusted(path.c_str(), g_ModsDirPath)) {
		sysLogPrintf(LOG_ERROR,
			"modmgr: REFUSING to register archive '%s' -- under reserved trust-gate directory; manual install required",
			modmgrLogText(path.c_str()).c_str());
		return 0;
	}
	mod_archive_t *arc = s_openArchive(path.c_str());
	if (!arc) {
		sysLogPrintf(LOG_WARNING, "modmgr: archive '%s' could not be opened (err=%d) -- skipping",
			modmgrLogText(path.c_str()).c_str(), modArchiveLastError());
		return 0;
	}
	// What the file was when it was opened (the handle is closed before the record is done).
	const plat_file_identity_t *seen = s_openedAs(arc);
	const std::optional<plat_file_identity_t> openedAs = seen ? std::optional(*seen) : std::nullopt;
	const plat_file_identity_t *opened = openedAs ? &*openedAs : nullptr;
	s32 mi = modArchiveFindEntry(arc, "mod.json");
	if (mi < 0) {
		sysLogPrintf(LOG_NOTE, "modmgr: archive '%s' has no root mod.json -- not a mod",
			modmgrLogText(path.c_str()).c_str());
		s_closeArchive(arc);
		return 0;
	}
	u32 size = 0;
	char *manifest = nullptr;
	bool tooLarge = modArchiveGetEntrySize(arc, mi) > MODMGR_MANIFEST_MAX_BYTES;
	if (!tooLarge) {
		manifest = s_archiveManifest(arc, &size);
	}
	u8 digest[32] = {};
	sha256Hash(manifest ? manifest : "", manifest ? size : 0, digest);

	modinfo_t *m = &s_Scan[s_ScanCount];
	memset(m, 0, sizeof(*m));
	m->is_archive = 1;
	snprintf(m->archive_path, sizeof(m->archive_path), "%.1024s", path.c_str());
	m->dirpath[0] = '\0';
	char label[1100];
	snprintf(label, sizeof(label), "%.1024s:mod.json", path.c_str());
	if (manifest && modmgrParseModJsonBuf(m, manifest, size, label)) {
		char name[256], kind[64];
		std::string remembered;
		if (s_refusedRecall(path, opened, &remembered)) {
			m->valid = 0;
			s_copy(m->validation_error, sizeof(m->validation_error), remembered.c_str());
			sysLogPrintf(LOG_NOTE, "modmgr: archive '%s' is unchanged since it was refused -- not read again (%s)",
				modmgrLogText(path.c_str()).c_str(), modmgrLogText(remembered.c_str()).c_str());
		} else if (modmgrArchiveFindForbiddenPublicPayload(arc, name, sizeof(name), kind, sizeof(kind))) {
			m->valid = 0;
			std::string why = std::string("External-format archives cannot contain ") + kind + " payloads: " + name;
			s_copy(m->validation_error, sizeof(m->validation_error), why.c_str());
			sysLogPrintf(LOG_ERROR, "modmgr: archive '%s' rejected for %s payload '%s'",
				modmgrLogText(path.c_str()).c_str(), kind, modmgrLogText(name).c_str());
			s_refusedRemember(path, why);
		}
	} else {
		snprintf(m->id, sizeof(m->id), "%.63s", displayId);
		snprintf(m->name, sizeof(m->name), "%.63s", displayId);
		m->valid = 0;
		m->has_modjson = 0;
		s_copy(m->validation_error, sizeof(m->validation_error),
			tooLarge ? "mod.json inside archive is larger than 8 MiB"
					 : "Malformed mod.json inside archive -- failed to parse");
	}
	free(manifest);
	if (dedup && s_scanHasId(m->id)) {
		s_closeArchive(arc);
		memset(m, 0, sizeof(*m));
		return 0;
	}
	if (m->valid) {
		s_parkHandle(m->archive_path, arc); // the load that usually follows takes it over
	} else {
		s_closeArchive(arc);
	}
	m->bundled = 0;
	modmgrSetIdentity(m, nullptr, 0);
	memcpy(m->sha256, digest, sizeof(digest));
	const s64 fsz = opened ? opened->size : platFileSize(path.c_str()); // the file the archive was opened from
	m->size_bytes = fsz > 0 ? s_saturate((u64)fsz) : 0;
	m->enabled = 0;
	s32 index = s_ScanCount++;
	std::string from = sourceTag && sourceTag[0] ? std::string(" from '") + modmgrLogText(sourceTag) + "'" : "";
	sysLogPrintf(LOG_NOTE, "modmgr: discovered mod [%d] '%s' (%s) [.qvmod]%s file=%s sha256=%s..",
		index, modmgrLogText(m->id).c_str(), modmgrLogText(m->name).c_str(), from.c_str(),
		modmgrLogText(path.c_str()).c_str(), modmgrShortSha256(m->sha256, 8));
	return 1;
}

/* One root: folder mods, archives and one level of category folders. */
static void s_walkRoot(const std::string &root, bool top, bool dedup, const char *rootTag)
{
	std::vector<ModDirEntry> list;
	if (modDirListSorted(root.c_str(), &list) < 0) {
		return;
	}
	for (const ModDirEntry &e : list) {
		if (s_ScanCount >= MODMGR_MAX_MODS) {
			break;
		}
		const char *name = e.name.c_str();
		if (name[0] == '.') {
			continue;
		}
		if (modmgrIsReservedTopLevel(name)) {
			if (top) {
				sysLogPrintf(LOG_NOTE, "modmgr: skipping reserved top-level '%s' (read-only inbox)", name);
			}
			continue;
		}
		if (s_isBackupName(name)) {
			continue;
		}
		std::string p = root + "/" + e.name;
		if (e.type == PLAT_PATH_FILE) {
			if (modmgrHasArchiveExtension(name)) {
				s_tryRegisterArchive(p, name, rootTag, dedup);
			}
			continue;
		}
		if (e.type != PLAT_PATH_DIR) {
			continue; // links and special files are never followed
		}
		if (s_tryRegisterModEntry(p, name, rootTag, dedup)) {
			continue;
		}
		ModListings &listings = s_scanListings();
		if (listings.typeBelow(p, "mod.json") == PLAT_PATH_FILE || listings.typeBelow(p, "audio.ini") == PLAT_PATH_FILE) {
			continue;
		}
		sysLogPrintf(LOG_NOTE, "modmgr: entering category folder '%s'", modmgrLogText(name).c_str());
		const std::vector<ModDirEntry> *sub = listings.get(p);
		if (!sub) {
			continue;
		}
		for (const ModDirEntry &s : *sub) {
			if (s_ScanCount >= MODMGR_MAX_MODS) {
				break;
			}
			if (s.name[0] == '.' || s_isBackupName(s.name.c_str())) {
				continue;
			}
			std::string sp = p + "/" + s.name;
			if (s.type == PLAT_PATH_DIR) {
				s_tryRegisterModEntry(sp, s.name.c_str(), name, dedup);
			} else if (s.type == PLAT_PATH_FILE && modmgrHasArchiveExtension(s.name.c_str())) {
				s_tryRegisterArchive(sp, s.name.c_str(), name, dedup);
			}
		}
	}
}

static void s_logSharedInbox(void)
{
	std::string shared = std::string(g_ModsDirPath) + "/shared";
	std::vector<ModDirEntry> friends;
	if (platPathType(shared.c_str()) != PLAT_PATH_DIR || modDirListSorted(shared.c_str(), &friends) < 0) {
		return;
	}
	s32 folders = 0, archives = 0;
	for (const ModDirEntry &f : friends) {
		if (f.type != PLAT_PATH_DIR) {
			continue;
		}
		folders++;
		std::vector<ModDirEntry> files;
		if (modDirListSorted((shared + "/" + f.name).c_str(), &files) < 0) {
			continue;
		}
		for (const ModDirEntry &a : files) {
			if (a.type == PLAT_PATH_FILE && modmgrHasArchiveExtension(a.name.c_str())) {
				archives++;
			}
		}
	}
	if (folders > 0 || archives > 0) {
		sysLogPrintf(LOG_NOTE,
			"modmgr: shared inbox present -- %d friend folder(s), %d archive(s) (browse-only, never auto-mounted)",
			folders, archives);
	}
}

static std::string s_canonical(const std::string &p)
{
	char buf[FS_PATH_MAX + 1];
	if (platRealPath(p.c_str(), buf, sizeof(buf))) {
		return buf;
	}
	return p;
}

/* Closes every handle of the live table (the records are about to be replaced). */
static void s_closeHandles(void)
{
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		modinfo_t *m = &g_ModRegistry[i];
		if (m->archive_handle) {
			modVfsUnmount(m->id);
			s_closeArchive(m->archive_handle);
			m->archive_handle = nullptr;
		}
	}
}

static void s_publishScan(void)
{
	TableWrite lock(s_TableLock);
	memcpy(g_ModRegistry, s_Scan, sizeof(modinfo_t) * (size_t)s_ScanCount);
	g_ModRegistryCount = s_ScanCount;
}

static void s_scanDirectory(void);

void modmgrScanDirectory(void)
{
	s_scanDirectory();
	s_closeParked();
}

/* The scan; archives it registered stay open for the loads of start-up. */
static void s_scanDirectory(void)
{
	s_closeParked();
	s_closeHandles();
	{
		TableWrite lock(s_TableLock);
		g_ModRegistryCount = 0;
	}
	s_ScanCount = 0;
	g_ModsDirPath[0] = '\0';
	// "./mods" is the base folder's own only when the program started
	// there; started from anywhere else it would make (and mark) a mods
	// folder in that folder, so the base folder's takes its place.
	char buf[4][FS_PATH_MAX + 1];
	char here[FS_PATH_MAX + 1], base[FS_PATH_MAX + 1];
	const char *baseDir = fsGetBaseDir();
	const bool startedInBase = baseDir && platRealPath(".", here, sizeof(here))
		&& platRealPath(baseDir, base, sizeof(base)) && strcmp(here, base) == 0;
	const char *local = startedInBase ? "./mods" : fsFullPath("$B/mods", buf[1], sizeof(buf[1]));
	if (local && local[0] && platPathType(local) == PLAT_PATH_NONE) {
		platMkdir(local);
	}
	const char *roots[4] = {
		fsFullPath("$E/../mods", buf[0], sizeof(buf[0])),
		local,
		fsFullPath("$E/mods", buf[2], sizeof(buf[2])),
		fsFullPath("mods", buf[3], sizeof(buf[3])),
	};
	s32 chosen = -1;
	for (s32 i = 0; i < 4; i++) {
		if (roots[i] && roots[i][0] && platIsDir(roots[i])) {
			chosen = i;
			break;
		}
	}
	if (chosen < 0) {
		sysLogPrintf(LOG_WARNING, "modmgr: could not open mods directory (tried $E/../%s, ./%s, $E/%s, base/%s)",
			"mods", "mods", "mods", "mods");
		return;
	}
	s_copy(g_ModsDirPath, sizeof(g_ModsDirPath), roots[chosen]);

	mod_migrate_summary_t summary;
	modMigrateRun(g_ModsDirPath, &summary);

	sysLogPrintf(LOG_NOTE, "modmgr: scanning '%s' for mods...", modmgrLogText(g_ModsDirPath).c_str());
	s_walkRoot(g_ModsDirPath, true, false, nullptr);

	// The same folder reached under another spelling is not walked twice.
	std::vector<std::string> seen = { s_canonical(g_ModsDirPath) };
	for (s32 i = 0; i < 4; i++) {
		if (i == chosen || !roots[i] || !roots[i][0] || strcmp(roots[i], g_ModsDirPath) == 0 || !platIsDir(roots[i])) {
			continue;
		}
		std::string canon = s_canonical(roots[i]);
		if (std::find(seen.begin(), seen.end(), canon) != seen.end()) {
			continue;
		}
		seen.push_back(canon);
		sysLogPrintf(LOG_NOTE, "modmgr: also scanning '%s'", modmgrLogText(roots[i]).c_str());
		s_walkRoot(roots[i], false, true, roots[i]);
	}
	s_publishScan();
	sysLogPrintf(LOG_NOTE, "modmgr: scan complete -- %d mods found", g_ModRegistryCount);
	s_logSharedInbox();
}

static void s_sortByName(void)
{
	if (g_ModRegistryCount < 2) {
		return;
	}
	TableWrite lock(s_TableLock);
	std::sort(g_ModRegistry, g_ModRegistry + g_ModRegistryCount,
		[](const modinfo_t &a, const modinfo_t &b) { return strcmp(a.name, b.name) < 0; });
}

void modmgrRescanDirectory(void)
{
	struct remembered {
		char id[64];
		s32 enabled, loaded;
	};
	std::vector<remembered> old;
	for (s32 i = 0; i < g_ModRegistryCount && i < MODMGR_MAX_MODS; i++) {
		remembered r;
		s_copy(r.id, sizeof(r.id), g_ModRegistry[i].id);
		r.enabled = g_ModRegistry[i].enabled;
		r.loaded = g_ModRegistry[i].loaded;
		old.push_back(r);
	}
	sysLogPrintf(LOG_NOTE, "modmgr: rescanning mods/ (was %d mods)", g_ModRegistryCount);
	modmgrScanDirectory();
	s_sortByName();
	{
		TableWrite lock(s_TableLock);
		for (s32 i = 0; i < g_ModRegistryCount; i++) {
			modinfo_t *m = &g_ModRegistry[i];
			for (const remembered &r : old) {
				if (strcmp(r.id, m->id) == 0) {
					m->enabled = r.enabled;
					m->loaded = m->is_archive ? 0 : r.loaded;
					break;
				}
			}
		}
	}
	sysLogPrintf(LOG_NOTE, "modmgr: rescan complete (now %d mods)", g_ModRegistryCount);
}

// [SECTION] loading and unloading

static void s_setLoaded(modinfo_t *m, s32 loaded)
{
	TableWrite lock(s_TableLock);
	m->loaded = loaded;
}

static void s_setEnabled(modinfo_t *m, s32 enabled)
{
	TableWrite lock(s_TableLock);
	m->enabled = enabled;
}

/* A loaded mod's manifest gives its content lists and its simulant names. */
static void s_registerManifest(modinfo_t *m, const char *manifest, u32 size)
{
	modmgrRegisterModJsonContentBuf(m, manifest, size);
	modmgrParseBotNamesBuf(m, manifest, size);
}

static void s_loadMod(modinfo_t *m)
{
	if (m->loaded || !m->valid) {
		return;
	}
	if (m->is_archive) {
		sysLogPrintf(LOG_NOTE, "modmgr: loading mod '%s' from archive '%s' sha256=%s..", modmgrLogText(m->id).c_str(),
			modmgrLogText(m->archive_path).c_str(), modmgrShortSha256(m->sha256, 8));
		if (m->archive_handle) {
			modVfsUnmount(m->id);
			s_closeArchive(m->archive_handle);
			m->archive_handle = nullptr;
		}
		mod_archive_t *arc = s_takeParked(m->archive_path);
		if (!arc) {
			arc = s_openArchive(m->archive_path);
		}
		if (!arc) {
			sysLogPrintf(LOG_WARNING, "modmgr: archive '%s' would not reopen during load (err=%d) -- mod skipped",
				modmgrLogText(m->archive_path).c_str(), modArchiveLastError());
			return;
		}
		m->archive_handle = arc;
		s32 mi = modArchiveFindEntry(arc, "mod.json");
		if (mi >= 0 && modArchiveGetEntrySize(arc, mi) <= MODMGR_MANIFEST_MAX_BYTES) {
			u32 size = 0;
			char *manifest = s_archiveManifest(arc, &size);
			if (manifest) {
				s_registerManifest(m, manifest, size);
			}
			free(manifest);
		}
		modVfsMount(m->id, arc);
		assetCatalogScanComponentsFromArchive(arc, m->id);
	} else {
		sysLogPrintf(LOG_NOTE, "modmgr: loading mod '%s' from %s", modmgrLogText(m->id).c_str(),
			modmgrLogText(m->dirpath).c_str());
		if (m->has_audioini) {
			modmgrLoadAudioIni(m);
		} else {
			// One read of the manifest serves the content lists and the simulant names (the scan's
			// read, when the scan has just read it).
			auto held = s_ScanManifests.find(m->dirpath);
			char *read = nullptr;
			u64 size = 0;
			if (m->has_modjson && held != s_ScanManifests.end()) {
				s_registerManifest(m, held->second.c_str(), (u32)held->second.size());
			} else if (m->has_modjson && modFileReadAll((std::string(m->dirpath) + "/mod.json").c_str(),
											 MODMGR_MANIFEST_MAX_BYTES, &read, &size) == MODREAD_OK) {
				s_registerManifest(m, read, (u32)size);
			}
			free(read);
			modcompScanExternalLayout(m->dirpath, m->id, s_ScanListings.get());
		}
	}
	s_setLoaded(m, 1);
}

/* With reloadFollows the open archives are kept aside for the loads of the rebuild that comes next. */
static void s_unloadAllMods(bool reloadFollows)
{
	modVfsUnmountAll();
	TableWrite lock(s_TableLock);
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		modinfo_t *m = &g_ModRegistry[i];
		m->loaded = 0;
		if (m->archive_handle) {
			if (reloadFollows) {
				s_parkHandle(m->archive_path, m->archive_handle);
			} else {
				s_closeArchive(m->archive_handle);
			}
			m->archive_handle = nullptr;
		}
	}
	modmgrClearBotNames();
	stageTableReset();
}

// [SECTION] lifecycle

void modmgrInit(void)
{
	if (g_ModManagerInitialized) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "modmgr: initializing...");
	modVfsInit();
	modVfsSetCacheCapMB(g_ModAssetCacheMB);
	s_scanDirectory();
	s_sortByName();
	modmgrLoadConfig();
	s32 enabled = 0;
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		modinfo_t *m = &g_ModRegistry[i];
		if (m->enabled || m->has_audioini) {
			s_loadMod(m);
		}
		enabled += m->enabled ? 1 : 0;
	}
	s_closeParked();
	g_ModDirty = 0;
	g_ModManagerInitialized = 1;
	sysLogPrintf(LOG_NOTE, "modmgr: initialized " EM_DASH " %d mods, %d enabled", g_ModRegistryCount, enabled);
}

void modmgrShutdown(void)
{
	s_closeParked();
	s_unloadAllMods(false);
	g_ModManagerInitialized = 0;
	{
		TableWrite lock(s_TableLock);
		g_ModRegistryCount = 0;
	}
	sysLogPrintf(LOG_NOTE, "modmgr: shutdown");
}

void modmgrReload(void)
{
	sysLogPrintf(LOG_NOTE, "modmgr: reloading " EM_DASH " rebuilding asset tables...");
	s_unloadAllMods(true);
	modmgrRebuildCatalogFromCurrentSelection();
	s_closeParked();
	g_ModDirty = 0;
	sysLogPrintf(LOG_NOTE, "modmgr: reload complete");
	modmgrCatalogChanged();
	videoResetTextureCache();
	if (mainChangeToStage) {
		mainChangeToStage(90);
	}
}

// [SECTION] queries

s32 modmgrGetCount(void)
{
	return g_ModRegistryCount;
}

static modinfo_t *s_at(s32 index)
{
	return index >= 0 && index < g_ModRegistryCount ? &g_ModRegistry[index] : nullptr;
}

modinfo *modmgrGetMod(s32 index)
{
	return s_at(index);
}

modinfo *modmgrFindMod(const char *id)
{
	if (!id) {
		return nullptr;
	}
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		if (strcmp(g_ModRegistry[i].id, id) == 0) {
			return &g_ModRegistry[i];
		}
	}
	return nullptr;
}

const char *modmgrGetModsDir(void)
{
	return g_ModsDirPath[0] ? g_ModsDirPath : nullptr;
}

const char *modmgrGetModDir(s32 index)
{
	modinfo_t *m = s_at(index);
	return m ? m->dirpath : nullptr;
}

#define TEXT_GETTER(fn, field) \
	const char *fn(s32 index) \
	{ \
		modinfo_t *m = s_at(index); \
		return m ? m->field : ""; \
	}
#define INT_GETTER(fn, type, field) \
	type fn(s32 index) \
	{ \
		modinfo_t *m = s_at(index); \
		return m ? m->field : 0; \
	}

TEXT_GETTER(modmgrGetModId, id)
TEXT_GETTER(modmgrGetModName, name)
TEXT_GETTER(modmgrGetModVersion, version)
TEXT_GETTER(modmgrGetModAuthor, author)
TEXT_GETTER(modmgrGetModDescription, description)
TEXT_GETTER(modmgrGetModBaseFallback, base_fallback)
TEXT_GETTER(modmgrGetModValidationError, validation_error)
TEXT_GETTER(modmgrGetModArchivePath, archive_path)
INT_GETTER(modmgrGetModEnabled, s32, enabled)
INT_GETTER(modmgrGetModValid, s32, valid)
INT_GETTER(modmgrGetModSizeBytes, u32, size_bytes)
INT_GETTER(modmgrGetModNumDeps, s32, num_dependencies)
INT_GETTER(modmgrGetModIsTemplate, s32, is_template)
INT_GETTER(modmgrGetModNumTags, s32, num_tags)
INT_GETTER(modmgrGetModIsArchive, s32, is_archive)
INT_GETTER(modmgrGetModRequiresRestart, s32, requires_restart)
INT_GETTER(modmgrGetModPendingRestart, s32, pending_restart)

const char *modmgrGetModDep(s32 index, s32 depIndex)
{
	modinfo_t *m = s_at(index);
	return m && depIndex >= 0 && depIndex < m->num_dependencies ? m->dependencies[depIndex] : "";
}

const char *modmgrGetModTag(s32 index, s32 tagIndex)
{
	modinfo_t *m = s_at(index);
	return m && tagIndex >= 0 && tagIndex < m->num_tags ? m->tags[tagIndex] : nullptr;
}

s32 modmgrModHasTag(s32 index, const char *tag)
{
	modinfo_t *m = s_at(index);
	if (!m || !tag || !tag[0]) {
		return 0;
	}
	for (s32 i = 0; i < m->num_tags; i++) {
		if (strcmp(m->tags[i], tag) == 0) {
			return 1;
		}
	}
	return 0;
}

s32 modmgrGetPendingRestartCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		n += g_ModRegistry[i].pending_restart ? 1 : 0;
	}
	return n;
}

// [SECTION] selection and order

void modmgrSetEnabled(s32 index, s32 enabled)
{
	modinfo_t *m = s_at(index);
	if (!m || (enabled && !m->valid)) {
		return;
	}
	s32 v = enabled ? 1 : 0;
	if (m->enabled != v) {
		g_ModDirty = 1;
	}
	s_setEnabled(m, v);
}

s32 modmgrIsDirty(void)
{
	return g_ModDirty;
}

void modmgrSwapOrder(s32 indexA, s32 indexB)
{
	if (!s_at(indexA) || !s_at(indexB) || indexA == indexB) {
		return;
	}
	TableWrite lock(s_TableLock);
	std::swap(g_ModRegistry[indexA], g_ModRegistry[indexB]);
	g_ModDirty = 1;
}

s32 modmgrCheckDependencies(s32 index, char *missing, s32 misslen)
{
	modinfo_t *m = s_at(index);
	if (!m || m->num_dependencies <= 0) {
		return 0;
	}
	if (missing && misslen > 0) {
		missing[0] = '\0';
	}
	s32 count = 0;
	for (s32 d = 0; d < m->num_dependencies; d++) {
		const char *dep = m->dependencies[d];
		if (!dep[0]) {
			continue;
		}
		modinfo_t *r = modmgrFindMod(dep);
		if (r && r->enabled) {
			continue;
		}
		count++;
		if (!missing || misslen <= 0) {
			continue;
		}
		size_t cur = strlen(missing);
		size_t add = strlen(dep) + (cur ? 2 : 0);
		if ((s64)(cur + add) < (s64)misslen - 1) {
			if (cur) {
				strcat(missing, ", ");
			}
			strcat(missing, dep);
		}
	}
	return count;
}

// [SECTION] persisted selection

s32 modmgrParseEnabledList(const char *src, u32 size, void (*cb)(const char *id, void *user), void *user)
{
	const char *p = src, *end = src + size;
	auto ws = [&]() {
		while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) {
			p++;
		}
	};
	// A string starting at p (on its quote); fills out when given, leaves p after it.
	auto readString = [&](std::string *out) -> bool {
		p++;
		while (p < end && *p != '"') {
			char c = *p++;
			if (c == '\\' && p < end) {
				char e = *p++;
				switch (e) {
				case 'n': c = '\n'; break;
				case 't': c = '\t'; break;
				case 'r': c = '\r'; break;
				case 'b': c = '\b'; break;
				case 'f': c = '\f'; break;
				case 'u':
					p += std::min<ptrdiff_t>(4, end - p);
					c = '?';
					break;
				default: c = e; break;
				}
			}
			if (out) {
				out->push_back(c);
			}
		}
		if (p >= end) {
			return false;
		}
		p++;
		return true;
	};
	ws();
	if (p >= end || *p != '[') {
		return -1;
	}
	p++;
	s32 n = 0;
	while (p < end) {
		ws();
		if (p >= end || *p == ']') {
			break;
		}
		if (*p == ',') {
			p++;
			continue;
		}
		if (*p == '"') {
			std::string id;
			if (!readString(&id)) {
				break;
			}
			if (id.size() > 63) {
				id.resize(63);
			}
			if (cb && id.find('\0') == std::string::npos) {
				cb(id.c_str(), user);
			}
			n++;
			continue;
		}
		// Any other element is passed over, nested brackets and strings included.
		const char *start = p;
		s32 depth = 0;
		while (p < end) {
			if (*p == '"') {
				if (!readString(nullptr)) {
					return n;
				}
				continue;
			}
			if (*p == '[' || *p == '{') {
				depth++;
			} else if (*p == ']' || *p == '}') {
				if (depth == 0) {
					break;
				}
				depth--;
			} else if (*p == ',' && depth == 0) {
				break;
			}
			p++;
		}
		if (p == start) {
			p++; // a stray closing brace
		}
	}
	return n;
}

static void s_enableById(const char *id, const char *unknownFmt)
{
	modinfo_t *m = modmgrFindMod(id);
	if (m) {
		s_setEnabled(m, 1);
	} else {
		sysLogPrintf(LOG_WARNING, unknownFmt, modmgrLogText(id).c_str());
	}
}

static void s_clearEnabled(void)
{
	TableWrite lock(s_TableLock);
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		g_ModRegistry[i].enabled = 0;
	}
}

void modmgrLoadConfig(void)
{
	char path[FS_PATH_MAX + 1];
	fsFullPath("$S/mods-enabled.json", path, sizeof(path));
	bool fileExists = platPathType(path) == PLAT_PATH_FILE;
	if (fileExists) {
		char *data = nullptr;
		u64 size = 0;
		if (modFileReadAll(path, MODMGR_MANIFEST_MAX_BYTES, &data, &size) == MODREAD_OK && size > 0) {
			s_clearEnabled();
			s32 n = modmgrParseEnabledList(data, (u32)size, [](const char *id, void *) {
				s_enableById(id, "modmgr: mods-enabled.json references unknown mod '%s'");
			}, nullptr);
			free(data);
			if (n >= 0) {
				sysLogPrintf(LOG_NOTE, "modmgr: loaded mods-enabled.json");
				return;
			}
		} else {
			free(data);
		}
	}
	if (!g_ModEnabledList[0]) {
		if (fileExists) {
			s_clearEnabled();
		}
		return;
	}
	s_clearEnabled();
	std::string list(g_ModEnabledList);
	size_t pos = 0;
	while (pos <= list.size()) {
		size_t comma = list.find(',', pos);
		if (comma == std::string::npos) {
			comma = list.size();
		}
		std::string part = list.substr(pos, comma - pos);
		size_t a = part.find_first_not_of(' '), b = part.find_last_not_of(' ');
		if (a != std::string::npos) {
			part = part.substr(a, b - a + 1);
			s_enableById(part.c_str(), "modmgr: config references unknown mod '%s'");
		}
		pos = comma + 1;
	}
}

/* A JSON string: quotes, backslashes and control characters escaped so the file stays readable. */
static void s_jsonString(std::string *out, const char *s)
{
	out->push_back('"');
	for (const char *c = s; *c; c++) {
		if (*c == '"' || *c == '\\') {
			out->push_back('\\');
			out->push_back(*c);
		} else if ((unsigned char)*c < 0x20) {
			char esc[8];
			snprintf(esc, sizeof(esc), "\\u%04x", (unsigned char)*c);
			*out += esc;
		} else {
			out->push_back(*c);
		}
	}
	out->push_back('"');
}

/*
 * What a save of the selection writes, taken from the table and the
 * settings at one moment, and how the writes went. Apply writes it on a
 * thread of its own while it rebuilds the catalog (the settings' write waits
 * for the disk, and the rebuild reads neither file).
 */
struct SelectionSave {
	std::string text;     // mods-enabled.json
	std::string list;     // the enabled ids as Mods.EnabledMods holds them
	bool listHoldsAll;    // the setting gives back exactly this selection
	std::string settings; // qv.ini
	char settingsPath[4096]; // as configSave sizes it
	char path[FS_PATH_MAX + 1];
	bool settingsSaved;
	bool saved;
};

static void s_selectionTake(SelectionSave *s)
{
	std::string text = "[\n";
	s32 written = 0;
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		if (!g_ModRegistry[i].enabled) {
			continue;
		}
		if (written++) {
			text += ",\n";
		}
		text += "  ";
		s_jsonString(&text, g_ModRegistry[i].id);
	}
	if (written) {
		text += "\n";
	}
	text += "]\n";

	std::string list;
	bool listHoldsAll = true;
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		if (!g_ModRegistry[i].enabled) {
			continue;
		}
		const char *id = g_ModRegistry[i].id;
		const size_t idLen = strlen(id);
		if (strchr(id, ',') || idLen == 0 || id[0] == ' ' || id[idLen - 1] == ' ') {
			listHoldsAll = false; // the setting's reader would split or trim it
		}
		std::string next = list.empty() ? id : list + "," + id;
		if (next.size() > 2046) {
			listHoldsAll = false;
			break;
		}
		list = next;
	}
	s_copy(g_ModEnabledList, sizeof(g_ModEnabledList), list.c_str());
	s->text = std::move(text);
	s->list = std::move(list);
	s->listHoldsAll = listHoldsAll;
	s->settings = configSaveText();
	fsFullPath("$S/qv.ini", s->settingsPath, sizeof(s->settingsPath));
	fsFullPath("$S/mods-enabled.json", s->path, sizeof(s->path));
	s->settingsSaved = s->saved = false;
}

/* File writes only: safe on a thread of its own. */
static void s_selectionWrite(SelectionSave *s)
{
	// The settings go first and wait for the disk. The list file then needs
	// no wait of its own: a crash can leave it old (the selection before this
	// save), new, or empty, and an empty or unreadable list falls back to
	// Mods.EnabledMods, which already holds the new selection. Only when the
	// settings holding the whole selection could not be saved does it wait.
	s->settingsSaved = configSaveTextTo(s->settingsPath, s->settings) != 0;
	const bool settingsHoldAll = s->settingsSaved && s->listHoldsAll;
	s->saved = modmgrWriteFileIfChanged(s->path, s->text, !settingsHoldAll) != 0;
}

static void s_selectionReport(const SelectionSave &s)
{
	if (s.saved) {
		sysLogPrintf(LOG_NOTE, "modmgr: saved mods-enabled.json");
	} else {
		sysLogPrintf(LOG_WARNING, "modmgr: could not write %s", modmgrLogText(s.path).c_str());
	}
	sysLogPrintf(LOG_NOTE, "modmgr: saved config " EM_DASH " enabled mods: %s",
		s.list.empty() ? "(none)" : modmgrLogText(s.list.c_str()).c_str());
}

void modmgrSaveConfig(void)
{
	SelectionSave s;
	s_selectionTake(&s);
	s_selectionWrite(&s);
	s_selectionReport(s);
}

// [SECTION] catalog rebuild and apply

void modmgrRebuildCatalogFromCurrentSelection(void)
{
	sysLogPrintf(LOG_NOTE, "MOD: catalog rebuild " EM_DASH " clearing mod entries");
	assetCatalogClearMods();
	if (g_ModsDirPath[0]) {
		s32 n = assetCatalogScanComponents(g_ModsDirPath);
		n += assetCatalogScanBotVariants(g_ModsDirPath);
		sysLogPrintf(LOG_NOTE, "MOD: catalog rebuild " EM_DASH " %d component(s) re-registered", n);
	}
	modmgrLoadComponentState();
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		s_setLoaded(&g_ModRegistry[i], 0);
	}
	s32 enabled = 0;
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		modinfo_t *m = &g_ModRegistry[i];
		if (m->enabled || m->has_audioini) {
			s_loadMod(m);
		}
		enabled += m->enabled ? 1 : 0;
	}
	catalogLoadInit();
	// Weapon mods in custom slots take, or give back, their copies of their templates' records (at start-up the
	// typed walk does this once its pools hold the templates).
	if (loaderPoolIsActive()) {
		loaderWalkerSyncModWeapons();
	}
	sysLogPrintf(LOG_NOTE, "MOD: catalog rebuild complete " EM_DASH " %d total entries (%d enabled mod package(s))",
		assetCatalogGetCount(), enabled);
}

void modmgrSyncCatalogToRegistry(void)
{
	modmgrRebuildCatalogFromCurrentSelection();
	modmgrCatalogChanged();
	videoResetTextureCache();
}

void modmgrApplyChanges(void)
{
	sysLogPrintf(LOG_NOTE, "modmgr: applying changes...");
	s32 n = g_ModRegistryCount;
	std::vector<s32> wanted((size_t)n), running((size_t)n), deferred((size_t)n, 0);
	for (s32 i = 0; i < n; i++) {
		wanted[i] = g_ModRegistry[i].enabled;
		running[i] = g_ModRegistry[i].loaded;
	}
	s32 pending = 0;
	for (s32 i = 0; i < n; i++) {
		modinfo_t *m = &g_ModRegistry[i];
		if (m->requires_restart && (wanted[i] != 0) != (running[i] != 0)) {
			m->pending_restart = 1;
			deferred[i] = 1;
			pending++;
			sysLogPrintf(LOG_NOTE, "modmgr: '%s' requires_restart=true -- %s deferred until next launch",
				modmgrLogText(m->id).c_str(), wanted[i] ? "enable" : "disable");
		} else {
			m->pending_restart = 0;
		}
	}
	// The component state stays a write before the rebuild, which reads it back.
	modmgrSaveComponentState();
	SelectionSave save;
	s_selectionTake(&save);
	std::thread writer;
	try {
		writer = std::thread([&save] { s_selectionWrite(&save); });
	} catch (const std::system_error &) {
		s_selectionWrite(&save);
	}
	for (s32 i = 0; i < n; i++) {
		if (deferred[i]) {
			s_setEnabled(&g_ModRegistry[i], running[i] ? 1 : 0);
		}
	}
	s_unloadAllMods(true);
	modmgrRebuildCatalogFromCurrentSelection();
	s_closeParked();
	if (writer.joinable()) {
		writer.join();
	}
	s_selectionReport(save);
	for (s32 i = 0; i < n; i++) {
		if (deferred[i]) {
			s_setEnabled(&g_ModRegistry[i], wanted[i]);
		}
	}
	modmgrCatalogChanged();
	videoResetTextureCache();
	g_ModDirty = 0;
	qvguiThemeRescanMods();
	qvguiThemeRescanChromeStyles();
	qvguiThemeApplyEnabledModUiTextures();
	if (pending) {
		sysLogPrintf(LOG_NOTE, "modmgr: apply complete -- %d mod(s) require restart to take effect", pending);
	} else {
		sysLogPrintf(LOG_NOTE, "modmgr: apply complete -- no stage restart");
	}
}

// [SECTION] merged tables

void modmgrCatalogChanged(void)
{
	s_CatalogCacheDirty = 1;
	qvguiGridArenasInvalidate();
}

namespace {

/* Bodies and heads take running positions in catalog order, written back as their multiplayer index. */
struct cache_walk {
	const char *kind;
	s32 position;
	s32 *count;
	void (*fill)(const asset_entry *e, s32 pos);
};

void s_placeRow(const asset_entry *e, void *user)
{
	cache_walk *cw = (cache_walk *)user;
	s32 pos = cw->position++;
	if (pos >= MODMGR_CACHE_ROWS) {
		sysLogPrintf(LOG_WARNING, "modmgr: %s \"%s\" position %d out of cache range", cw->kind, e->id, pos);
		return;
	}
	cw->fill(e, pos);
	if (asset_entry *me = assetCatalogGetMutable(e->id)) {
		me->mp_index = (s16)pos;
	}
	*cw->count = pos + 1;
}

} // namespace

static void s_rebuildAllCaches(void)
{
	memset(s_CatalogBodies, 0, sizeof(s_CatalogBodies));
	memset(s_CatalogHeads, 0, sizeof(s_CatalogHeads));
	memset(s_CatalogArenas, 0, sizeof(s_CatalogArenas));
	s_CatalogBodyCount = s_CatalogHeadCount = s_CatalogArenaCount = 0;
	cache_walk bodies = { "body", 0, &s_CatalogBodyCount, [](const asset_entry *e, s32 pos) {
		mpbody *row = &s_CatalogBodies[pos];
		row->bodynum = e->ext.body.bodynum;
		row->name = e->ext.body.name_langid;
		row->headnum = e->ext.body.headnum;
		row->requirefeature = e->ext.body.requirefeature;
	} };
	assetCatalogIterateByType(ASSET_BODY, s_placeRow, &bodies);
	cache_walk heads = { "head", 0, &s_CatalogHeadCount, [](const asset_entry *e, s32 pos) {
		s_CatalogHeads[pos].headnum = e->ext.head.headnum;
		s_CatalogHeads[pos].requirefeature = e->ext.head.requirefeature;
	} };
	assetCatalogIterateByType(ASSET_HEAD, s_placeRow, &heads);
	assetCatalogIterateByType(ASSET_ARENA, [](const asset_entry *e, void *) {
		s32 pos = e->runtime_index;
		if (pos < 0 || pos >= MODMGR_CACHE_ROWS) {
			sysLogPrintf(LOG_WARNING, "modmgr: arena \"%s\" runtime_index %d out of cache range", e->id, pos);
			return;
		}
		mparena *row = &s_CatalogArenas[pos];
		row->stagenum = (s16)e->ext.arena.stagenum;
		row->requirefeature = e->ext.arena.requirefeature;
		row->name = (s16)e->ext.arena.name_langid;
		if (pos + 1 > s_CatalogArenaCount) {
			s_CatalogArenaCount = pos + 1;
		}
	}, nullptr);
	s_CatalogCacheDirty = 0;
	sysLogPrintf(LOG_NOTE, "modmgr: rebuilt catalog caches " EM_DASH " bodies=%d heads=%d arenas=%d",
		s_CatalogBodyCount, s_CatalogHeadCount, s_CatalogArenaCount);
}

static void s_ensureCaches(void)
{
	if (s_CatalogCacheDirty) {
		s_rebuildAllCaches();
	}
}

/*
 * Before the manager starts (the model catalog reads the lists first, ahead
 * of base registration) the body and head lists are the base lists.
 */
s32 modmgrGetTotalBodies(void)
{
	if (!g_ModManagerInitialized) {
		return NUM_MPBODIES;
	}
	s_ensureCaches();
	return s_CatalogBodyCount ? s_CatalogBodyCount : NUM_MPBODIES;
}

mpbody *modmgrGetBody(s32 index)
{
	if (!g_ModManagerInitialized) {
		return &g_MpBodies[index >= 0 && index < NUM_MPBODIES ? index : 0];
	}
	s_ensureCaches();
	return &s_CatalogBodies[index >= 0 && index < s_CatalogBodyCount ? index : 0];
}

s32 modmgrGetTotalHeads(void)
{
	if (!g_ModManagerInitialized) {
		return NUM_MPHEADS;
	}
	s_ensureCaches();
	return s_CatalogHeadCount ? s_CatalogHeadCount : NUM_MPHEADS;
}

mphead *modmgrGetHead(s32 index)
{
	if (!g_ModManagerInitialized) {
		return &g_MpHeads[index >= 0 && index < NUM_MPHEADS ? index : 0];
	}
	s_ensureCaches();
	return &s_CatalogHeads[index >= 0 && index < s_CatalogHeadCount ? index : 0];
}

s32 modmgrGetTotalArenas(void)
{
	s_ensureCaches();
	return s_CatalogArenaCount ? s_CatalogArenaCount : 75;
}

mparena *modmgrGetArena(s32 index)
{
	s_ensureCaches();
	return &s_CatalogArenas[index >= 0 && index < s_CatalogArenaCount ? index : 0];
}

// [SECTION] path layer

/* Every folder between the mod's folder and the file is a real folder, not a link leading elsewhere. */
static bool s_noLinkBelow(char *path, size_t dirLen)
{
	for (size_t i = dirLen + 1; path[i]; i++) {
		if (path[i] != '/') {
			continue;
		}
		path[i] = '\0';
		bool dir = platPathType(path) == PLAT_PATH_DIR;
		path[i] = '/';
		if (!dir) {
			return false;
		}
	}
	return true;
}

const char *modmgrResolvePath(const char *relPath)
{
	static thread_local char s_path[1025 + FS_PATH_MAX + 2];
	if (!relPath || !fsOutsideNameCheck(relPath, 0, nullptr)) {
		return nullptr;
	}
	std::shared_lock<std::shared_mutex> lock(s_TableLock);
	for (s32 i = 0; i < g_ModRegistryCount; i++) {
		const modinfo_t *m = &g_ModRegistry[i];
		if (!m->enabled || !m->loaded || m->is_archive || !m->dirpath[0]) {
			continue;
		}
		snprintf(s_path, sizeof(s_path), "%s/%s", m->dirpath, relPath);
		if (platPathType(s_path) == PLAT_PATH_FILE && s_noLinkBelow(s_path, strlen(m->dirpath))) {
			return s_path;
		}
	}
	return nullptr;
}

// [SECTION] state shared with the installer

const char *modmgrInternalModsDir(void)
{
	return g_ModsDirPath;
}
