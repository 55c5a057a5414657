/*
 * Release installation. After a verified download the worker unpacks
 * "qv.update.zip" into a fresh "qv_update_staging" with the project's ZIP
 * reader, checks that the release carries a plausible game executable,
 * moves the running updater aside when the release replaces it, copies the
 * staged tree over the install directory, deletes what the old installation
 * had and the new one lacks (sparing the protected user paths), and removes
 * the staging folder and the update files.
 *
 * Safety rules of every walk here: symbolic links are never followed (a
 * link is removed or replaced as the link itself), recursion stops at a
 * depth limit, a folder tree is deleted only after checking that it lies
 * inside the folder it belongs to, and a path that does not fit is skipped
 * and logged, never cut. Only an archive verified in this run is unpacked,
 * entries the reader cannot place safely inside the staging folder refuse
 * the whole release, and the stale-file clean-up runs only when the install
 * directory held the game's executable before the install (so an updater
 * started from some other folder never empties it). A copy or deletion that
 * fails is counted, and any count makes the installation a failure.
 *
 * Index
 *   [SECTION] protected paths
 *   [SECTION] folder walks
 *   [SECTION] extraction
 *   [SECTION] installation worker
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <set>
#include <string>

#include "modarchive.h"
#include "platform.h"
#include "sha256.h"
#include "updater.h"
#include "updater_window.h"

#define UPD_WALK_DEPTH_MAX 64
#define UPD_EXTRACT_MAX_BYTES (4096ll * 1024 * 1024)

// [SECTION] protected paths

static char s_ProtectedList[64][64];
static s32 s_ProtectedCount;

static void s_addProtected(const char *entry, size_t len)
{
	if (s_ProtectedCount >= 64 || len == 0) {
		return;
	}
	if (len > 63) {
		len = 63;
	}
	memcpy(s_ProtectedList[s_ProtectedCount], entry, len);
	s_ProtectedList[s_ProtectedCount][len] = '\0';
	s_ProtectedCount++;
}

void buildProtectedList(const char *text)
{
	s_ProtectedCount = 0;
	char buf[512];
	snprintf(buf, sizeof(buf), "%s", text ? text : "");
	const char *p = buf;
	while (*p && s_ProtectedCount < 62) {
		const char *comma = strchr(p, ',');
		const char *end = comma ? comma : p + strlen(p);
		const char *a = p;
		const char *b = end;
		while (a < b && (*a == ' ' || *a == '\t')) {
			a++;
		}
		while (b > a && (b[-1] == ' ' || b[-1] == '\t')) {
			b--;
		}
		s_addProtected(a, (size_t)(b - a));
		if (!comma) {
			break;
		}
		p = comma + 1;
	}
	s_addProtected("qv.ini", 6);
	s_addProtected("qv-updater.ini", 14);
}

static void s_normalise(const char *in, char *out, size_t size)
{
	size_t i = 0;
	for (; in[i] && i + 1 < size; i++) {
		char c = in[i] == '\\' ? '/' : in[i];
		out[i] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
	}
	out[i] = '\0';
}

s32 isProtectedRootRomRelPath(const char *normalised)
{
	if (strchr(normalised, '/')) {
		return 0;
	}
	const char *dot = strrchr(normalised, '.');
	return dot && (strcmp(dot, ".z64") == 0 || strcmp(dot, ".v64") == 0 || strcmp(dot, ".tovan") == 0);
}

s32 isProtectedRelPath(const char *rel)
{
	char path[260];
	s_normalise(rel, path, sizeof(path));
	if (isProtectedRootRomRelPath(path)) {
		return 1;
	}
	for (s32 i = 0; i < s_ProtectedCount; i++) {
		char entry[64];
		s_normalise(s_ProtectedList[i], entry, sizeof(entry));
		size_t n = strlen(entry);
		if (n && strncmp(path, entry, n) == 0 && (path[n] == '\0' || path[n] == '/')) {
			return 1;
		}
	}
	return 0;
}

// [SECTION] folder walks

static s32 s_join(char *out, const char *dir, const char *name)
{
	s32 n = snprintf(out, UPD_PATH_MAX, "%s/%s", dir, name);
	return (n < 0 || n >= UPD_PATH_MAX) ? -1 : 0;
}

// 1 when path lies strictly inside folder (textually, without "." or ".."
// components, which our own joins never make).
static s32 s_isInside(const char *path, const char *folder)
{
	size_t n = strlen(folder);
	if (n == 0 || strncmp(path, folder, n) != 0 || path[n] != '/' || path[n + 1] == '\0') {
		return 0;
	}
	return strstr(path + n, "/../") == NULL && strstr(path + n, "/./") == NULL
		&& !str_ends_with(path, "/..") && !str_ends_with(path, "/.");
}

typedef struct dir_entry_t {
	std::string name;
	s32 type;
} dir_entry_t;

typedef std::vector<dir_entry_t> dir_list_t;

static s32 s_collect(const char *name, s32 type, void *user)
{
	((dir_list_t *)user)->push_back({ name, type });
	return 0;
}

static s32 s_list(const char *dir, dir_list_t *out)
{
	out->clear();
	return platDirList(dir, s_collect, out) < 0 ? -1 : 0;
}

static s32 s_removeTree(const char *dir, s32 depth)
{
	if (depth > UPD_WALK_DEPTH_MAX) {
		updaterLog("ERROR: folder tree too deep, left in place: %s", dir);
		return 1;
	}
	s32 failures = 0;
	dir_list_t entries;
	if (s_list(dir, &entries) != 0) {
		return 1;
	}
	for (const dir_entry_t &e : entries) {
		char path[UPD_PATH_MAX];
		if (s_join(path, dir, e.name.c_str()) != 0) {
			updaterLog("ERROR: path too long, left in place: %s/%s", dir, e.name.c_str());
			failures++;
			continue;
		}
		if (e.type == PLAT_PATH_DIR) {
			failures += s_removeTree(path, depth + 1);
		} else if (platRemove(path) != 0) {
			failures++;
		}
	}
	if (platRmdir(dir) != 0) {
		failures++;
	}
	return failures;
}

s32 removeDirRecursive(const char *dir, const char *within)
{
	if (!s_isInside(dir, within)) {
		updaterLog("ERROR: refusing to delete '%s': not inside '%s'", dir, within);
		return 1;
	}
	s32 type = platPathType(dir);
	if (type == PLAT_PATH_NONE) {
		return 0;
	}
	if (type != PLAT_PATH_DIR) {
		return platRemove(dir) == 0 ? 0 : 1; // a link to a folder goes as the link
	}
	return s_removeTree(dir, 0);
}

// A test build can slow the copy down (QV_UPDATER_TEST_COPY_PAUSE_MS per
// file), so a test can stop the process in the middle of an install.
static void s_testCopyPause(void)
{
#ifdef QV_UPDATER_TEST_CHANNEL
	static const long pauseMs = [] {
		const char *v = platGetEnv("QV_UPDATER_TEST_COPY_PAUSE_MS");
		return v ? strtol(v, NULL, 10) : 0L;
	}();
	if (pauseMs > 0) {
		platSleepHns((s64)pauseMs * 10000);
	}
#endif
}

static s32 s_copyTree(const char *src, const char *dst, s32 depth)
{
	if (depth > UPD_WALK_DEPTH_MAX) {
		updaterLog("ERROR: folder tree too deep, not copied: %s", src);
		return 1;
	}
	dir_list_t entries;
	if (s_list(src, &entries) != 0) {
		updaterLog("ERROR: could not read folder %s", src);
		return 1;
	}
	s32 failures = 0;
	for (const dir_entry_t &e : entries) {
		char from[UPD_PATH_MAX], to[UPD_PATH_MAX];
		if (s_join(from, src, e.name.c_str()) != 0 || s_join(to, dst, e.name.c_str()) != 0) {
			updaterLog("ERROR: path too long, skipped: %s/%s", src, e.name.c_str());
			failures++;
			continue;
		}
		if (e.type == PLAT_PATH_DIR) {
			if (platPathType(to) != PLAT_PATH_DIR && platMkdir(to) != 0) {
				updaterLog("ERROR: could not create folder %s", to);
				failures++;
				continue;
			}
			failures += s_copyTree(from, to, depth + 1);
		} else if (e.type == PLAT_PATH_FILE) {
			s_testCopyPause();
			if (platCopyFile(from, to) != 0) {
				updaterLog("ERROR: could not copy %s", to);
				failures++;
			}
		} else {
			updaterLog("ERROR: not a file or folder, skipped: %s", from);
			failures++;
		}
	}
	return failures;
}

s32 copyDirRecursive(const char *src, const char *dst)
{
	return s_copyTree(src, dst, 0);
}

static s32 s_skippedName(const char *name)
{
	size_t n = strlen(name);
	if (strcmp(name, "qv_update_staging") == 0 || strcmp(name, UPD_INSTALLING_MARKER) == 0) {
		return 1;
	}
	return n > 4 && (str_ends_with(name, ".old") || str_ends_with(name, ".zip") || str_ends_with(name, ".ver"));
}

static s32 s_cleanup(const char *installDir, const char *stagingDir, const char *relBase, s32 depth)
{
	if (depth > UPD_WALK_DEPTH_MAX) {
		updaterLog("ERROR: folder tree too deep, not cleaned: %s", relBase);
		return 0;
	}
	char dir[UPD_PATH_MAX];
	if (relBase[0] ? s_join(dir, installDir, relBase) != 0 : snprintf(dir, sizeof(dir), "%s", installDir) >= UPD_PATH_MAX) {
		return 0;
	}
	dir_list_t entries;
	if (s_list(dir, &entries) != 0) {
		return 0;
	}
	s32 failures = 0;
	for (const dir_entry_t &e : entries) {
		const char *name = e.name.c_str();
		if (s_skippedName(name)) {
			continue;
		}
		char rel[UPD_PATH_MAX], path[UPD_PATH_MAX], staged[UPD_PATH_MAX];
		s32 relOk = relBase[0] ? s_join(rel, relBase, name) == 0 : snprintf(rel, sizeof(rel), "%s", name) < UPD_PATH_MAX;
		if (!relOk || s_join(path, installDir, rel) != 0 || s_join(staged, stagingDir, rel) != 0) {
			updaterLog("Path too long, left in place: %s/%s", relBase, name);
			continue;
		}
		if (isProtectedRelPath(rel)) {
			updaterLog("Preserved protected path: %s", rel);
			continue;
		}
		s32 present = platPathType(staged) != PLAT_PATH_NONE;
		if (e.type == PLAT_PATH_DIR) {
			if (present) {
				failures += s_cleanup(installDir, stagingDir, rel, depth + 1);
			} else {
				s32 f = removeDirRecursive(path, installDir);
				updaterLog(f ? "ERROR: could not remove stale dir: %s" : "Removed stale dir: %s", rel);
				failures += f;
			}
		} else if (!present) {
			if (platRemove(path) == 0) {
				updaterLog("Removed stale file: %s", rel);
			} else {
				updaterLog("ERROR: could not remove stale file: %s", rel);
				failures++;
			}
		}
	}
	return failures;
}

s32 cleanupStaleFiles(const char *installDir, const char *stagingDir, const char *relBase)
{
	return s_cleanup(installDir, stagingDir, relBase ? relBase : "", 0);
}

// "<target>.tmp<pid>.<n>": the name a copy writes before it renames.
static s32 s_isTempLeftover(const char *name)
{
	const char *t = strstr(name, ".tmp");
	for (; t; t = strstr(t + 1, ".tmp")) {
		const char *p = t + 4;
		const char *digits = p;
		while (*p >= '0' && *p <= '9') {
			p++;
		}
		if (p == digits || *p != '.') {
			continue;
		}
		digits = ++p;
		while (*p >= '0' && *p <= '9') {
			p++;
		}
		if (p != digits && *p == '\0' && t != name) {
			return 1;
		}
	}
	return 0;
}

static s32 s_removeTemps(const char *installDir, const char *relBase, s32 depth)
{
	char dir[UPD_PATH_MAX];
	dir_list_t entries;
	if (depth > UPD_WALK_DEPTH_MAX
		|| (relBase[0] ? s_join(dir, installDir, relBase) != 0 : snprintf(dir, sizeof(dir), "%s", installDir) >= UPD_PATH_MAX)
		|| s_list(dir, &entries) != 0) {
		return 0;
	}
	s32 removed = 0;
	for (const dir_entry_t &e : entries) {
		char rel[UPD_PATH_MAX], path[UPD_PATH_MAX];
		s32 relOk = relBase[0] ? s_join(rel, relBase, e.name.c_str()) == 0
		                       : snprintf(rel, sizeof(rel), "%s", e.name.c_str()) < UPD_PATH_MAX;
		if (!relOk || s_join(path, installDir, rel) != 0 || isProtectedRelPath(rel)
			|| strcmp(e.name.c_str(), "qv_update_staging") == 0) {
			continue; // the user's data keeps whatever the game left there
		}
		if (e.type == PLAT_PATH_DIR) {
			removed += s_removeTemps(installDir, rel, depth + 1);
		} else if (e.type == PLAT_PATH_FILE && s_isTempLeftover(e.name.c_str()) && platRemove(path) == 0) {
			updaterLog("Removed temporary leftover: %s", rel);
			removed++;
		}
	}
	return removed;
}

s32 removeTempLeftovers(const char *installDir)
{
	buildProtectedList("mods,data,extracted,saves,logs");
	return s_removeTemps(installDir, "", 0);
}

// [SECTION] extraction

static u16 s_u16(const u8 *p)
{
	return (u16)(p[0] | p[1] << 8);
}

/*
 * The number of entries the archive's end record declares. The reader
 * leaves out of its index every entry it cannot place safely (a name that
 * would leave the target folder, encryption, other methods); comparing the
 * two counts tells a complete release from one with such entries.
 */
static s32 s_zipDeclaredEntryCount(const char *path)
{
	FILE *f = fopen(path, "rb");
	if (!f) {
		return -1;
	}
	s32 result = -1;
	if (fseek(f, 0, SEEK_END) == 0) {
		long size = ftell(f);
		long span = size < 22 + 65535 ? size : 22 + 65535;
		std::string tail((size_t)(span > 0 ? span : 0), '\0');
		if (span >= 22 && fseek(f, size - span, SEEK_SET) == 0 && fread(&tail[0], 1, tail.size(), f) == tail.size()) {
			const u8 *t = (const u8 *)tail.data();
			for (long i = span - 22; i >= 0; i--) {
				if (t[i] == 'P' && t[i + 1] == 'K' && t[i + 2] == 5 && t[i + 3] == 6
					&& i + 22 + s_u16(t + i + 20) == span) {
					result = s_u16(t + i + 10);
					break;
				}
			}
		}
	}
	fclose(f);
	return result;
}

static s32 s_mkdirs(const char *root, const char *rel)
{
	char path[UPD_PATH_MAX];
	if (s_join(path, root, rel) != 0) {
		return -1;
	}
	// Every folder on the way must be a real folder made here: a link
	// would carry the extraction elsewhere.
	for (char *p = path + strlen(root) + 1; *p; p++) {
		if (*p != '/') {
			continue;
		}
		*p = '\0';
		s32 type = platPathType(path);
		s32 ok = type == PLAT_PATH_DIR || (type == PLAT_PATH_NONE && platMkdir(path) == 0);
		*p = '/';
		if (!ok) {
			return -1;
		}
	}
	s32 type = platPathType(path);
	return (type == PLAT_PATH_DIR || (type == PLAT_PATH_NONE && platMkdir(path) == 0)) ? 0 : -1;
}

static s32 s_parentDirs(const char *root, const char *rel)
{
	const char *slash = strrchr(rel, '/');
	if (!slash) {
		return 0;
	}
	std::string parent(rel, (size_t)(slash - rel));
	return s_mkdirs(root, parent.c_str());
}

static s32 s_writeEntry(const char *path, const void *data, u32 size)
{
	FILE *f = fopen(path, "wb");
	if (!f) {
		return -1;
	}
	s32 ok = size == 0 || fwrite(data, 1, size, f) == size;
	if (fclose(f) != 0) {
		ok = 0;
	}
	return ok ? 0 : -1;
}

static void s_parentOf(const char *path, char *out, size_t size)
{
	snprintf(out, size, "%s", path);
	char *cut = strrchr(out, '/');
	if (cut && cut != out) {
		*cut = '\0';
	}
}

s32 extractZipToStaging(const char *zipPath, const char *stagingDir, char *err, size_t errSize)
{
	// Always a fresh folder: leftovers of an interrupted run are not part of
	// the verified release and must not be installed with it.
	char parent[UPD_PATH_MAX];
	s_parentOf(stagingDir, parent, sizeof(parent));
	if (removeDirRecursive(stagingDir, parent) != 0 || platMkdir(stagingDir) != 0) {
		snprintf(err, errSize, "the staging folder cannot be prepared");
		return -1;
	}
	s32 declared = s_zipDeclaredEntryCount(zipPath);
	mod_archive_t *arc = modArchiveOpen(zipPath);
	if (!arc) {
		snprintf(err, errSize, "the archive cannot be read, error %d", modArchiveLastError());
		return -1;
	}
	s32 count = modArchiveGetEntryCount(arc);
	if (declared != count) {
		snprintf(err, errSize, "%d of its entries would leave the staging folder or cannot be read",
			declared > count ? declared - count : 1);
		modArchiveClose(arc);
		return -1;
	}
	// Folders: every entry's parents. A directory entry arrives as a name
	// without its trailing "/" and size 0.
	std::set<std::string> dirs;
	u64 total = 0;
	for (s32 i = 0; i < count; i++) {
		std::string name = modArchiveGetEntryName(arc, i);
		total += modArchiveGetEntrySize(arc, i);
		for (size_t s = name.find('/'); s != std::string::npos; s = name.find('/', s + 1)) {
			dirs.insert(name.substr(0, s));
		}
	}
	if (total > (u64)UPD_EXTRACT_MAX_BYTES) {
		snprintf(err, errSize, "it unpacks to more than %lld MiB", UPD_EXTRACT_MAX_BYTES / (1024 * 1024));
		modArchiveClose(arc);
		return -1;
	}
	s32 rc = 0;
	for (s32 i = 0; i < count && rc == 0; i++) {
		const char *name = modArchiveGetEntryName(arc, i);
		char path[UPD_PATH_MAX];
		if (s_join(path, stagingDir, name) != 0) {
			snprintf(err, errSize, "an entry's path is too long: %.200s", name);
			rc = -1;
			break;
		}
		if (modArchiveGetEntrySize(arc, i) == 0 && dirs.count(name)) {
			if (s_mkdirs(stagingDir, name) != 0) {
				snprintf(err, errSize, "cannot create folder %.200s", name);
				rc = -1;
			}
			continue;
		}
		if (s_parentDirs(stagingDir, name) != 0) {
			snprintf(err, errSize, "cannot create the folder of %.200s", name);
			rc = -1;
			break;
		}
		u32 size = 0;
		void *data = modArchiveExtractAlloc(arc, i, &size);
		if (!data) {
			snprintf(err, errSize, "cannot unpack %.200s, error %d", name, modArchiveLastError());
			rc = -1;
			break;
		}
		if (s_writeEntry(path, data, size) != 0) {
			snprintf(err, errSize, "cannot write %.200s", name);
			rc = -1;
		}
		free(data);
	}
	modArchiveClose(arc);
	return rc;
}

// [SECTION] installation worker

static s32 s_applyFail(const char *text)
{
	setError(text);
	updwinPostMessage(UPD_WM_APP + 9, 0, 0);
	g_App.verifiedArchive = 0;
	g_App.workerBusy.exchange(0);
	return 1;
}

static const char *s_baseName(const char *path)
{
	const char *a = strrchr(path, '/');
	const char *b = strrchr(path, '\\');
	const char *cut = a > b ? a : b;
	return cut ? cut + 1 : path;
}

static s32 s_apply(void)
{
	char text[UPD_ERROR_MAX];
	const char *gameExe = updaterGameExeName();

	// Only the archive this run verified, unchanged since.
	u8 digest[32];
	if (!g_App.verifiedArchive || sha256HashFile(g_App.updateZipPath, digest) != 0
		|| memcmp(digest, g_App.verifiedDigest, sizeof(digest)) != 0) {
		return s_applyFail("The update archive was not verified in this run; it is not installed.");
	}

	postApplyStatus("Extracting archive...");
	char why[256];
	if (extractZipToStaging(g_App.updateZipPath, g_App.stagingDir, why, sizeof(why)) != 0) {
		removeDirRecursive(g_App.stagingDir, g_App.installDir);
		snprintf(text, sizeof(text), "ZIP extraction failed (%s).", why);
		return s_applyFail(text);
	}

	char stagedExe[UPD_PATH_MAX];
	if (s_join(stagedExe, g_App.stagingDir, gameExe) != 0 || platPathType(stagedExe) != PLAT_PATH_FILE) {
		removeDirRecursive(g_App.stagingDir, g_App.installDir);
		snprintf(text, sizeof(text), "Extracted archive is missing %s.", gameExe);
		return s_applyFail(text);
	}
	s64 exeSize = platFileSize(stagedExe);
	if (exeSize >= 0 && exeSize < 1048576) {
		removeDirRecursive(g_App.stagingDir, g_App.installDir);
		snprintf(text, sizeof(text), "Extracted %s looks truncated.", gameExe);
		return s_applyFail(text);
	}
	// The archive cannot carry file modes through the reader: the programs
	// it ships must be able to start.
	platSetExecutable(stagedExe);

	char installedExe[UPD_PATH_MAX];
	s32 hadGame = s_join(installedExe, g_App.installDir, gameExe) == 0 && platPathType(installedExe) == PLAT_PATH_FILE;

	// From here on the install folder is half old, half new until the end:
	// the marker tells the next start so.
	char marker[UPD_PATH_MAX];
	if (s_join(marker, g_App.installDir, UPD_INSTALLING_MARKER) != 0
		|| platWriteFileAtomic(marker, g_App.verifiedTag, strlen(g_App.verifiedTag)) != 0) {
		removeDirRecursive(g_App.stagingDir, g_App.installDir);
		return s_applyFail("Could not write the install marker; nothing was changed.");
	}

	const char *self = s_baseName(g_App.exePath);
	char stagedSelf[UPD_PATH_MAX];
	if (s_join(stagedSelf, g_App.stagingDir, self) == 0 && platPathType(stagedSelf) == PLAT_PATH_FILE) {
		snprintf(text, sizeof(text), "Freeing %.200s...", self);
		postApplyStatus(text);
		platSetExecutable(stagedSelf);
		if (platRename(g_App.exePath, g_App.selfOldPath) != 0) {
			updaterLog("ERROR: could not move '%s' aside", g_App.exePath);
		} else if (platCopyFile(stagedSelf, g_App.exePath) != 0) {
			// Put in place at once, so an install stopped half-way still
			// leaves an updater that can finish it.
			updaterLog("ERROR: could not put the new '%s' in place yet", g_App.exePath);
		}
	}

	postApplyStatus("Copying new files...");
	s32 failures = copyDirRecursive(g_App.stagingDir, g_App.installDir);

	postApplyStatus("Cleaning up stale files...");
	if (hadGame) {
		buildProtectedList("mods,data,extracted,saves,logs");
		failures += cleanupStaleFiles(g_App.installDir, g_App.stagingDir, "");
	} else {
		updaterLog("Stale-file clean-up skipped: %s was not in the install directory before the install", gameExe);
	}

	postApplyStatus("Finalising...");
	removeDirRecursive(g_App.stagingDir, g_App.installDir);
	platRemove(g_App.updateZipPath);
	char ver[UPD_PATH_MAX + 8];
	snprintf(ver, sizeof(ver), "%s.ver", g_App.updateZipPath);
	platRemove(ver);
	g_App.verifiedArchive = 0;

	if (failures > 0) {
		snprintf(text, sizeof(text), "%d files could not be copied or deleted; the installation is incomplete "
			"(see logs/updater/qv-updater.log).", failures);
		return s_applyFail(text);
	}
	platRemove(marker);
	g_App.incompleteTag[0] = '\0';
	updaterLog("Update installed");
	updwinPostMessage(UPD_WM_APP + 8, 0, 0);
	g_App.workerBusy.exchange(0);
	return 0;
}

void applyThread(void *)
{
	s_apply();
}
