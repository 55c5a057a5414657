/*
 * The files of an update both updaters share: the hand-over paths beside
 * the executable and the version file, the protected user paths, the
 * unpacking of a release archive into the staging folder with the
 * project's ZIP reader, and the walks of an install (copy, delete, stale
 * clean-up).
 *
 * Safety rules of every walk here: symbolic links are never followed (a
 * link is removed or replaced as the link itself), recursion stops at a
 * depth limit, a folder tree is deleted only after checking that it lies
 * inside the folder it belongs to, and a path that does not fit is skipped
 * and logged, never cut. Entries the reader cannot place safely inside the
 * staging folder refuse the whole archive. A copy or deletion that fails is
 * counted and the count returned.
 *
 * Index
 *   [SECTION] hand-over paths
 *   [SECTION] version file
 *   [SECTION] protected paths
 *   [SECTION] folder walks
 *   [SECTION] extraction
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <set>
#include <string>

#include "modarchive.h"
#include "platform.h"
#include "update_common.h"

#define UPD_WALK_DEPTH_MAX 64
#define UPD_EXTRACT_MAX_BYTES (4096ll * 1024 * 1024)

// [SECTION] hand-over paths

s32 updaterPathsDerive(const char *exePath, const char *fallbackDir, upd_paths_t *out, s32 *usedFallback)
{
	memset(out, 0, sizeof(*out));
	if (usedFallback) {
		*usedFallback = 0;
	}
	if (!exePath || strlen(exePath) + 8 >= UPD_PATH_MAX) {
		return -1;
	}
	snprintf(out->exePath, sizeof(out->exePath), "%s", exePath);
	snprintf(out->installDir, sizeof(out->installDir), "%s", exePath);
	char *a = strrchr(out->installDir, '\\');
	char *b = strrchr(out->installDir, '/');
	char *cut = a > b ? a : b;
	if (cut) {
		*cut = '\0';
	} else {
		out->installDir[0] = '\0';
	}
	if (!out->installDir[0]) {
		snprintf(out->installDir, sizeof(out->installDir), "%s", fallbackDir ? fallbackDir : "");
		size_t n = strlen(out->installDir);
		while (n > 0 && (out->installDir[n - 1] == '/' || out->installDir[n - 1] == '\\')) {
			out->installDir[--n] = '\0';
		}
		if (usedFallback) {
			*usedFallback = 1;
		}
	}
	if (updPathJoin(out->updatePath, out->installDir, UPD_ARCHIVE_NAME) != 0
		|| updPathJoin(out->versionPath, out->installDir, UPD_VERSION_NAME) != 0
		|| updPathJoin(out->sha256Path, out->installDir, UPD_SHA256_NAME) != 0
		|| updPathJoin(out->sigPath, out->installDir, UPD_SIG_NAME) != 0
		|| updPathJoin(out->partPath, out->installDir, UPD_PART_NAME) != 0
		|| updPathJoin(out->stagingDir, out->installDir, UPD_STAGING_NAME) != 0
		|| snprintf(out->oldPath, sizeof(out->oldPath), "%s%s", exePath, UPD_OLD_SUFFIX) >= UPD_PATH_MAX) {
		return -1;
	}
	return 0;
}

// [SECTION] version file

s32 parseStagedVersionText(const char *data, size_t len, qvver_t *ver, char *tag, size_t tagSize)
{
	memset(ver, 0, sizeof(*ver));
	if (tag && tagSize) {
		tag[0] = '\0';
	}
	if (!data) {
		return -1;
	}
	char line[32];
	size_t i = 0, n = 0;
	while (i < len && data[i] != '\r' && data[i] != '\n' && data[i] != '\0') {
		if (n < sizeof(line) - 1) {
			line[n++] = data[i];
		}
		i++;
	}
	line[n] = '\0';
	if (versionParseStr(line, ver) != 0) {
		return -1;
	}
	// The line break: CR, LF or CR LF.
	if (i < len && data[i] == '\r') {
		i++;
	}
	if (i < len && data[i] == '\n') {
		i++;
	}
	if (tag && tagSize) {
		size_t o = 0;
		while (i < len && data[i] != '\r' && data[i] != '\n' && data[i] != '\0' && o + 1 < tagSize && o < UPD_TAG_MAX - 1) {
			tag[o++] = data[i++];
		}
		tag[o] = '\0';
	}
	return 0;
}

s32 readStagedVersionFile(const char *path, qvver_t *ver, char *tag, size_t tagSize)
{
	memset(ver, 0, sizeof(*ver));
	if (tag && tagSize) {
		tag[0] = '\0';
	}
	int fd = platOpenRead(path);
	if (fd < 0) {
		return -1;
	}
	char buf[4096];
	size_t got = 0;
	for (;;) {
		s64 n = platRead(fd, buf + got, sizeof(buf) - got);
		if (n <= 0) {
			break;
		}
		got += (size_t)n;
		if (got == sizeof(buf)) {
			break;
		}
	}
	platClose(fd);
	return parseStagedVersionText(buf, got, ver, tag, tagSize);
}

s32 writeStagedVersionFile(const char *path, const qvver_t *ver, const char *tag)
{
	const char *t = tag ? tag : "";
	if (strlen(t) >= UPD_TAG_MAX) {
		return -1;
	}
	for (const char *p = t; *p; p++) {
		if ((unsigned char)*p < 0x20 || *p == 0x7f) {
			return -1; // the line would not read back as the tag it was
		}
	}
	char text[160];
	s32 n = snprintf(text, sizeof(text), "%d.%d.%d\n%s\n", ver->major, ver->minor, ver->patch, t);
	if (n < 0 || (size_t)n >= sizeof(text)) {
		return -1;
	}
	return platWriteFileAtomic(path, text, (size_t)n);
}

// [SECTION] protected paths

static char s_ProtectedList[64][64];
static s32 s_ProtectedCount;
static s32 s_FoldEntries;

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

static s32 s_hasUpper(const char *s, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		if (s[i] >= 'A' && s[i] <= 'Z') {
			return 1;
		}
	}
	return 0;
}

void buildProtectedList(const char *text, const char *extraFile, s32 foldCase)
{
	s_FoldEntries = foldCase ? 1 : 0;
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
		if (!s_FoldEntries && s_hasUpper(a, (size_t)(b - a))) {
			// Paths are lower-cased before the comparison: this entry can never match.
			updLog(UPD_LOG_WARNING, "protected folder entry '%.*s' has upper-case letters and protects nothing; "
				"write it in lower case", (int)(b - a > 63 ? 63 : b - a), a);
		}
		if (!comma) {
			break;
		}
		p = comma + 1;
	}
	s_addProtected("qv.ini", 6);
	if (extraFile) {
		s_addProtected(extraFile, strlen(extraFile));
	}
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
	char path[512];
	s_normalise(rel, path, sizeof(path));
	if (isProtectedRootRomRelPath(path)) {
		return 1;
	}
	for (s32 i = 0; i < s_ProtectedCount; i++) {
		char entry[64];
		if (s_FoldEntries) {
			s_normalise(s_ProtectedList[i], entry, sizeof(entry));
		} else {
			snprintf(entry, sizeof(entry), "%s", s_ProtectedList[i]);
		}
		size_t n = strlen(entry);
		if (n && strncmp(path, entry, n) == 0 && (path[n] == '\0' || path[n] == '/')) {
			return 1;
		}
	}
	return 0;
}

void protectedFoldersFromIniText(const char *text, size_t len, char *out, size_t outSize)
{
	if (!outSize) {
		return;
	}
	snprintf(out, outSize, "%s", UPD_DEFAULT_PROTECTED);
	if (!text) {
		return;
	}
	static const char key[] = "ProtectedFolders=";
	const size_t keyLen = sizeof(key) - 1;
	s32 inUpdate = 0;
	size_t i = 0;
	while (i < len) {
		// One line, CR and LF removed; a NUL ends the text.
		size_t start = i;
		while (i < len && text[i] != '\n' && text[i] != '\0') {
			i++;
		}
		size_t end = i;
		s32 atNul = i < len && text[i] == '\0';
		i++;
		while (end > start && text[end - 1] == '\r') {
			end--;
		}
		const char *line = text + start;
		size_t n = end - start;
		if (n > 0 && line[0] == '[') {
			inUpdate = n == 8 && memcmp(line, "[Update]", 8) == 0;
		} else if (inUpdate && n >= keyLen && memcmp(line, key, keyLen) == 0) {
			size_t v = n - keyLen;
			if (v > 511) {
				v = 511;
			}
			if (v > outSize - 1) {
				v = outSize - 1;
			}
			memcpy(out, line + keyLen, v);
			out[v] = '\0';
			return;
		}
		if (atNul) {
			return;
		}
	}
}

void readProtectedFoldersFromIni(const char *iniPath, char *out, size_t outSize)
{
	std::string text;
	int fd = iniPath ? platOpenRead(iniPath) : -1;
	if (fd >= 0) {
		char buf[8192];
		for (;;) {
			s64 n = platRead(fd, buf, sizeof(buf));
			if (n <= 0) {
				break;
			}
			text.append(buf, (size_t)n);
			if (text.size() >= 1024 * 1024) {
				break; // a settings file is small; the rest is not read
			}
		}
		platClose(fd);
	}
	protectedFoldersFromIniText(text.data(), text.size(), out, outSize);
}

// [SECTION] folder walks

s32 updPathJoin(char *out, const char *dir, const char *name)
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

static s32 s_collect(const char *name, s32 type, void *user)
{
	((upd_dir_list_t *)user)->push_back({ name, type });
	return 0;
}

s32 updDirList(const char *dir, upd_dir_list_t *out)
{
	out->clear();
	if (platDirList(dir, s_collect, out) < 0) {
		return -1;
	}
	// By name: what the walks log and in which order never depends on the folder's order.
	std::sort(out->begin(), out->end(), [](const upd_dir_entry_t &a, const upd_dir_entry_t &b) { return a.name < b.name; });
	return 0;
}

static s32 s_removeTree(const char *dir, s32 depth)
{
	if (depth > UPD_WALK_DEPTH_MAX) {
		updLog(UPD_LOG_ERROR, "ERROR: folder tree too deep, left in place: %s", dir);
		return 1;
	}
	s32 failures = 0;
	upd_dir_list_t entries;
	if (updDirList(dir, &entries) != 0) {
		return 1;
	}
	for (const upd_dir_entry_t &e : entries) {
		char path[UPD_PATH_MAX];
		if (updPathJoin(path, dir, e.name.c_str()) != 0) {
			updLog(UPD_LOG_ERROR, "ERROR: path too long, left in place: %s/%s", dir, e.name.c_str());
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
		updLog(UPD_LOG_ERROR, "ERROR: refusing to delete '%s': not inside '%s'", dir, within);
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
		updLog(UPD_LOG_ERROR, "ERROR: folder tree too deep, not copied: %s", src);
		return 1;
	}
	upd_dir_list_t entries;
	if (updDirList(src, &entries) != 0) {
		updLog(UPD_LOG_ERROR, "ERROR: could not read folder %s", src);
		return 1;
	}
	s32 failures = 0;
	for (const upd_dir_entry_t &e : entries) {
		char from[UPD_PATH_MAX], to[UPD_PATH_MAX];
		if (updPathJoin(from, src, e.name.c_str()) != 0 || updPathJoin(to, dst, e.name.c_str()) != 0) {
			updLog(UPD_LOG_ERROR, "ERROR: path too long, skipped: %s/%s", src, e.name.c_str());
			failures++;
			continue;
		}
		if (e.type == PLAT_PATH_DIR) {
			if (platPathType(to) != PLAT_PATH_DIR && platMkdir(to) != 0) {
				updLog(UPD_LOG_ERROR, "ERROR: could not create folder %s", to);
				failures++;
				continue;
			}
			failures += s_copyTree(from, to, depth + 1);
		} else if (e.type == PLAT_PATH_FILE) {
			s_testCopyPause();
			if (platCopyFile(from, to) != 0) {
				updLog(UPD_LOG_ERROR, "ERROR: could not copy %s", to);
				failures++;
			}
		} else {
			updLog(UPD_LOG_ERROR, "ERROR: not a file or folder, skipped: %s", from);
			failures++;
		}
	}
	return failures;
}

s32 copyDirRecursive(const char *src, const char *dst)
{
	return s_copyTree(src, dst, 0);
}

s32 updCleanupSkipsName(const char *name)
{
	size_t n = strlen(name);
	if (strcmp(name, UPD_STAGING_NAME) == 0 || strcmp(name, UPD_INSTALLING_MARKER) == 0) {
		return 1;
	}
	return n > 4 && (str_ends_with(name, ".old") || str_ends_with(name, ".zip") || str_ends_with(name, ".ver"));
}

static s32 s_cleanup(const char *installDir, const char *stagingDir, const char *relBase, s32 depth)
{
	if (depth > UPD_WALK_DEPTH_MAX) {
		updLog(UPD_LOG_ERROR, "ERROR: folder tree too deep, not cleaned: %s", relBase);
		return 0;
	}
	char dir[UPD_PATH_MAX];
	if (relBase[0] ? updPathJoin(dir, installDir, relBase) != 0 : snprintf(dir, sizeof(dir), "%s", installDir) >= UPD_PATH_MAX) {
		return 0;
	}
	upd_dir_list_t entries;
	if (updDirList(dir, &entries) != 0) {
		return 0;
	}
	s32 failures = 0;
	for (const upd_dir_entry_t &e : entries) {
		const char *name = e.name.c_str();
		if (updCleanupSkipsName(name)) {
			continue;
		}
		char rel[UPD_PATH_MAX], path[UPD_PATH_MAX], staged[UPD_PATH_MAX];
		s32 relOk = relBase[0] ? updPathJoin(rel, relBase, name) == 0 : snprintf(rel, sizeof(rel), "%s", name) < UPD_PATH_MAX;
		if (!relOk || updPathJoin(path, installDir, rel) != 0 || updPathJoin(staged, stagingDir, rel) != 0) {
			updLog(UPD_LOG_ERROR, "ERROR: path too long, left in place: %s/%s", relBase, name);
			continue;
		}
		if (isProtectedRelPath(rel)) {
			updLog(UPD_LOG_NOTE, "Preserved protected path: %s", rel);
			continue;
		}
		s32 present = platPathType(staged) != PLAT_PATH_NONE;
		if (e.type == PLAT_PATH_DIR) {
			if (present) {
				failures += s_cleanup(installDir, stagingDir, rel, depth + 1);
			} else {
				s32 f = removeDirRecursive(path, installDir);
				updLog(f ? UPD_LOG_ERROR : UPD_LOG_NOTE, f ? "ERROR: could not remove stale dir: %s" : "Removed stale dir: %s", rel);
				failures += f;
			}
		} else if (!present) {
			if (platRemove(path) == 0) {
				updLog(UPD_LOG_NOTE, "Removed stale file: %s", rel);
			} else {
				updLog(UPD_LOG_ERROR, "ERROR: could not remove stale file: %s", rel);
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
	if (updPathJoin(path, root, rel) != 0) {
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
		if (updPathJoin(path, stagingDir, name) != 0) {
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

