/*
 * The path layer.
 *
 * Five directories are chosen once by fsInit and only read afterwards:
 *   $E  exeDir   the executable's directory
 *   $H  homeDir  the per-user directory ($E with "--portable")
 *   $B  baseDir  the game's data ("--basedir", else the first of $E, the
 *                working directory and $H that exists)
 *   $M  modDir   "--moddir", empty when not given or not found
 *   $S  saveDir  settings and saves ("--savedir", else $E portable, $H)
 *
 * A name is, in this order: "$X..." (that directory followed by the rest;
 * unchanged for another letter or an empty directory), absolute ("/x",
 * "C:x"), working-directory relative (".", "./x", "../x", ".\x"), or a
 * plain relative name. Plain names go through the search chain once baseDir
 * is set: the asset catalog, the enabled mod folders, modDir, and finally
 * baseDir whether the file exists there or not.
 *
 * Loading asks, in order: nested archive names ("a.zip::b.zip::c.txt", the
 * archive part found like any other name, each "::" descending one archive
 * level), the mounted archive mods (modvfs), and the disk. Names that come
 * from outside the program are checked with fsOutsideNameCheck first; the
 * path layer itself trusts its callers' names, as internal names may be
 * absolute or "$"-prefixed on purpose.
 *
 * Windows finds files regardless of letter case and mods rely on it; where
 * an exact disk lookup misses, each missing component is matched without
 * regard to case (the first match in name order wins).
 *
 * Thread safety: the directory strings are written by fsInit on the main
 * thread before workers exist; everything else writes only the caller's
 * buffers. The catalog and mod-manager lookups hand back per-thread
 * buffers, and the VFS takes its own lock.
 *
 * Index:
 *   [SECTION] directories
 *   [SECTION] names and the search chain
 *   [SECTION] letter case on disk
 *   [SECTION] start-up
 *   [SECTION] nested archive names
 *   [SECTION] loading
 *   [SECTION] data directory
 *   [SECTION] names from outside
 */
#include "fs.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <filesystem>
#include <string>

#include "assetcatalog.h"
#include "modarchive.h"
#include "modmgr.h"
#include "modvfs.h"
#include "platform.h"
#include "system.h"

// [SECTION] directories

#define FS_DIR_SIZE (FS_PATH_MAX + 1)
#define FS_FULL_MAX 4096

static char s_ExeDir[FS_DIR_SIZE];
static char s_HomeDir[FS_DIR_SIZE];
static char s_BaseDir[FS_DIR_SIZE];
static char s_ModDir[FS_DIR_SIZE];
static char s_SaveDir[FS_DIR_SIZE];

const char *fsGetBaseDir(void)
{
	return s_BaseDir[0] ? s_BaseDir : nullptr;
}

const char *fsGetModDir(void)
{
	s32 count = modmgrGetCount();
	for (s32 i = 0; i < count; i++) {
		const modinfo *mod = modmgrGetMod(i);
		if (mod && mod->enabled && mod->dirpath[0]) {
			return mod->dirpath;
		}
	}
	return s_ModDir[0] ? s_ModDir : nullptr;
}

// [SECTION] names and the search chain

static bool s_isLetter(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

s32 fsPathIsAbsolute(const char *path)
{
	if (!path) {
		return 0;
	}
	return (path[0] == '/' || (s_isLetter(path[0]) && path[1] == ':')) ? 1 : 0;
}

s32 fsPathIsCwdRelative(const char *path)
{
	if (!path || path[0] != '.') {
		return 0;
	}
	return (path[1] == '\0' || path[1] == '.' || path[1] == '/' || path[1] == '\\') ? 1 : 0;
}

static const char *s_prefixDir(char letter)
{
	switch (letter) {
	case 'B': return s_BaseDir;
	case 'E': return s_ExeDir;
	case 'H': return s_HomeDir;
	case 'M': return s_ModDir;
	case 'S': return s_SaveDir;
	default: return nullptr;
	}
}

static s64 s_diskSize(const char *full);

/* a + b + c into out, cut to outSize - 1 characters (callers' buffers may be small on purpose). */
static void s_concat(char *out, size_t outSize, const char *a, const char *b, const char *c = "")
{
	size_t used = 0;
	for (const char *part : { a, b, c }) {
		size_t len = strlen(part);
		size_t room = outSize - 1 - used;
		size_t n = len < room ? len : room;
		memcpy(out + used, part, n);
		used += n;
	}
	out[used] = '\0';
}

static void s_logChoice(const char *relPath, const char *source, const char *out)
{
	if (strstr(relPath, "bgdata/")) {
		sysLogPrintf(LOG_VERBOSE, "FSPATH: \"%s\" -> %s -> \"%s\"", relPath, source, out);
	}
}

char *fsFullPath(const char *relPath, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return (char *)(relPath ? relPath : "");
	}
	if (!relPath) {
		out[0] = '\0';
		return out;
	}
	if (relPath[0] == '$') {
		const char *dir = s_prefixDir(relPath[1]);
		if (dir && dir[0]) {
			s_concat(out, outSize, dir, relPath + 2);
		} else {
			snprintf(out, outSize, "%s", relPath);
		}
		return out;
	}
	if (fsPathIsAbsolute(relPath) || fsPathIsCwdRelative(relPath) || !s_BaseDir[0]) {
		snprintf(out, outSize, "%s", relPath);
		return out;
	}

	const char *found = assetCatalogResolvePath(relPath);
	if (found) {
		snprintf(out, outSize, "%s", found);
		s_logChoice(relPath, "CATALOG", out);
		return out;
	}
	found = modmgrResolvePath(relPath);
	if (found) {
		snprintf(out, outSize, "%s", found);
		s_logChoice(relPath, "MODMGR", out);
		return out;
	}
	if (s_ModDir[0]) {
		char candidate[FS_FULL_MAX];
		s_concat(candidate, sizeof(candidate), s_ModDir, "/", relPath);
		if (s_diskSize(candidate) >= 0) {
			snprintf(out, outSize, "%s", candidate);
			s_logChoice(relPath, "MODDIR", out);
			return out;
		}
	}
	s_concat(out, outSize, s_BaseDir, "/", relPath);
	s_logChoice(relPath, "BASEDIR", out);
	return out;
}

// [SECTION] letter case on disk

/* The entry of dir whose name equals want but for letter case (the first in byte order). */
static std::string s_caseMatch(const std::string &dir, const std::string &want)
{
	// std::filesystem is portable C++, so this needs nothing of the platform
	// layer; on the target's file system the exact lookup never misses here.
	std::error_code ec;
	std::string best;
	std::filesystem::directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec);
	for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
		std::string name = it->path().filename().string();
		if (strcasecmp(name.c_str(), want.c_str()) == 0 && (best.empty() || name < best)) {
			best = name;
		}
	}
	return best;
}

/*
 * The existing path that equals full but for letter case, into out. Only
 * components that do not exist as written are looked up case-blind.
 */
static bool s_findNoCase(const char *full, char *out, size_t outSize)
{
	if (!full || !full[0] || strlen(full) >= FS_FULL_MAX) {
		return false;
	}
	std::string done;
	const char *p = full;
	if (*p == '/') {
		done = "/";
		while (*p == '/') {
			p++;
		}
	}
	bool changed = false;
	while (*p) {
		const char *end = p;
		while (*end && *end != '/' && *end != '\\') {
			end++;
		}
		std::string comp(p, (size_t)(end - p));
		std::string next = done.empty() ? comp : (done.back() == '/' ? done + comp : done + "/" + comp);
		if (platFileSize(next.c_str()) < 0) {
			if (comp == "." || comp == ".." || comp.empty()) {
				return false;
			}
			std::string match = s_caseMatch(done.empty() ? "." : done, comp);
			if (match.empty()) {
				return false;
			}
			next = done.empty() ? match : (done.back() == '/' ? done + match : done + "/" + match);
			changed = true;
		}
		done = next;
		p = end;
		while (*p == '/' || *p == '\\') {
			p++;
		}
	}
	if (!changed || done.size() >= outSize) {
		return false;
	}
	memcpy(out, done.c_str(), done.size() + 1);
	return true;
}

/* full, or the path that matches it but for letter case when only that exists. */
static const char *s_diskPath(const char *full, char *alt, size_t altSize)
{
	if (platFileSize(full) >= 0) {
		return full;
	}
	return s_findNoCase(full, alt, altSize) ? alt : full;
}

static s64 s_diskSize(const char *full)
{
	char alt[FS_FULL_MAX];
	return platFileSize(s_diskPath(full, alt, sizeof(alt)));
}

// [SECTION] start-up

/* Cuts trailing "/." pairs: /games/x/./. becomes /games/x. */
static void s_trimDotSlash(char *dir)
{
	size_t len = strlen(dir);
	while (len > 1 && dir[len - 1] == '.' && (dir[len - 2] == '/' || dir[len - 2] == '\\')) {
		len -= 2;
		dir[len] = '\0';
	}
}

static bool s_exists(const char *name)
{
	return fsFileSize(name) >= 0;
}

static void s_chooseModDir(bool portable)
{
	s_ModDir[0] = '\0';
	const char *arg = sysArgGetString("--moddir");
	if (!arg) {
		return;
	}
	char full[FS_FULL_MAX];
	if (fsPathIsAbsolute(arg) || fsPathIsCwdRelative(arg) || arg[0] == '$') {
		if (s_exists(arg)) {
			snprintf(s_ModDir, sizeof(s_ModDir), "%s", fsFullPath(arg, full, sizeof(full)));
		}
	} else {
		const char *roots[] = { ".", "$E", portable ? "$H" : nullptr };
		for (const char *root : roots) {
			if (!root) {
				continue;
			}
			char candidate[FS_FULL_MAX];
			snprintf(candidate, sizeof(candidate), "%s/%s", root, arg);
			if (s_exists(candidate)) {
				snprintf(s_ModDir, sizeof(s_ModDir), "%s", fsFullPath(candidate, full, sizeof(full)));
				break;
			}
		}
	}
	if (!s_ModDir[0]) {
		sysLogPrintf(LOG_WARNING, "could not find specified moddir `%s`", arg);
	}
}

/*
 * Copies an older "eeprom.bin" or "qv.ini" into the save directory. The copy
 * goes to a temporary file renamed into place, so a failed copy leaves no
 * truncated file that would stop the next start from migrating again.
 */
static void s_migrateFile(const char *fname)
{
	char dst[FS_FULL_MAX];
	snprintf(dst, sizeof(dst), "%s/%s", s_SaveDir, fname);
	if (s_diskSize(dst) >= 0) {
		return;
	}
	const char *dirs[] = { s_ExeDir, "." };
	for (const char *dir : dirs) {
		char src[FS_FULL_MAX];
		snprintf(src, sizeof(src), "%s/%s", dir, fname);
		if (platFileSize(src) <= 0) {
			continue;
		}
		FILE *in = fopen(src, "rb");
		if (!in) {
			return;
		}
		platMkdir(s_SaveDir);
		char tmp[FS_FULL_MAX];
		platTempNameBeside(dst, tmp, sizeof(tmp));
		FILE *out = fopen(tmp, "wb");
		if (!out) {
			fclose(in);
			return;
		}
		bool ok = true;
		u8 block[4096];
		size_t n;
		while ((n = fread(block, 1, sizeof(block), in)) > 0) {
			if (fwrite(block, 1, n, out) != n) {
				sysLogPrintf(LOG_WARNING, "fs: short write during migration copy");
				ok = false;
				break;
			}
		}
		if (ferror(in)) {
			ok = false;
		}
		fclose(in);
		if (fclose(out) != 0) {
			ok = false;
		}
		if (ok && platRename(tmp, dst) == 0) {
			sysLogPrintf(LOG_NOTE, "migrated %s -> %s", src, dst);
		} else {
			platRemove(tmp);
		}
		return;
	}
}

s32 fsInit(void)
{
	s_BaseDir[0] = s_ModDir[0] = s_SaveDir[0] = '\0';
	sysGetExecutablePath(s_ExeDir, sizeof(s_ExeDir));
	const bool portable = sysArgCheck("--portable") != 0;
	if (portable) {
		snprintf(s_HomeDir, sizeof(s_HomeDir), "%s", s_ExeDir);
	} else {
		sysGetHomePath(s_HomeDir, sizeof(s_HomeDir));
	}

	char full[FS_FULL_MAX];
	const char *base = sysArgGetString("--basedir");
	if (!base) {
		base = "$E/.";
		if (!portable) {
			const char *choices[] = { "$E/.", "./.", "$H/." };
			for (const char *c : choices) {
				if (s_exists(c)) {
					base = c;
					break;
				}
			}
		}
	}
	snprintf(s_BaseDir, sizeof(s_BaseDir), "%s", fsFullPath(base, full, sizeof(full)));
	s_trimDotSlash(s_BaseDir);

	s_chooseModDir(portable);

	const char *save = sysArgGetString("--savedir");
	if (!save) {
		save = portable ? "$E" : "$H";
	}
	char saveFull[FS_FULL_MAX];
	snprintf(s_SaveDir, sizeof(s_SaveDir), "%s", fsFullPath(save, saveFull, sizeof(saveFull)));

	if (!portable) {
		s_migrateFile("eeprom.bin");
		s_migrateFile("qv.ini");
	}
	sysLogSetBaseDir(s_BaseDir); // the log's folder, "logs" of the base folder
	if (s_ModDir[0]) {
		sysLogPrintf(LOG_NOTE, " mod dir: %s", s_ModDir);
	}
	sysLogPrintf(LOG_NOTE, "base dir: %s", s_BaseDir);
	sysLogPrintf(LOG_NOTE, "save dir: %s", s_SaveDir);
	return 0;
}

void fsResetForTests(void)
{
	s_ExeDir[0] = s_HomeDir[0] = s_BaseDir[0] = s_ModDir[0] = s_SaveDir[0] = '\0';
}

// [SECTION] nested archive names

const char *fsNestedArchiveSeparator(const char *name)
{
	return name ? strstr(name, "::") : nullptr;
}

/* Normalises entry[0..len): leading separators dropped, "\" to "/"; length or -1. */
static s32 s_copyEntryName(const char *entry, size_t len, char *out, size_t outSize)
{
	while (len > 0 && (*entry == '/' || *entry == '\\')) {
		entry++;
		len--;
	}
	if (len == 0 || len > FS_PATH_MAX || len >= outSize) {
		if (out && outSize) {
			out[0] = '\0';
		}
		return -1;
	}
	for (size_t i = 0; i < len; i++) {
		out[i] = entry[i] == '\\' ? '/' : entry[i];
	}
	out[len] = '\0';
	return (s32)len;
}

s32 fsCopyArchiveEntryName(const char *entry, char *out, size_t outSize)
{
	if (!entry || !out || outSize == 0) {
		return -1;
	}
	return s_copyEntryName(entry, strlen(entry), out, outSize);
}

void *fsTerminateArchiveBytes(void *raw, u32 entrySize, u32 *outSize)
{
	if (!raw) {
		return nullptr;
	}
	u8 *grown = (u8 *)realloc(raw, (size_t)entrySize + 1);
	if (!grown) {
		free(raw);
		return nullptr;
	}
	grown[entrySize] = 0;
	if (outSize) {
		*outSize = entrySize;
	}
	return grown;
}

/*
 * Splits the next chain part off *chain into out; *more tells whether a
 * "::" followed it. False when the part is empty or too long.
 */
static bool s_nextChainPart(const char **chain, char *out, size_t outSize, bool *more)
{
	const char *sep = strstr(*chain, "::");
	size_t len = sep ? (size_t)(sep - *chain) : strlen(*chain);
	if (s_copyEntryName(*chain, len, out, outSize) < 0) {
		return false;
	}
	*more = sep != nullptr;
	*chain = sep ? sep + 2 : *chain + len;
	return true;
}

void *fsExtractNestedArchiveChain(const void *archiveBytes, u32 archiveSize, const char *entryChain, u32 *outSize)
{
	if (!archiveBytes || !entryChain) {
		return nullptr;
	}
	const char *chain = entryChain;
	u8 *owned = nullptr; // the current level, once it is ours to free
	const u8 *bytes = (const u8 *)archiveBytes;
	u32 size = archiveSize;
	for (;;) {
		char part[FS_PATH_MAX + 1];
		bool more = false;
		if (!s_nextChainPart(&chain, part, sizeof(part), &more)) {
			free(owned);
			return nullptr;
		}
		u32 innerSize = 0;
		u8 *inner = (u8 *)modArchiveExtractMemAlloc(bytes, size, part, &innerSize);
		free(owned);
		if (!inner) {
			return nullptr;
		}
		if (!more) {
			return fsTerminateArchiveBytes(inner, innerSize, outSize);
		}
		owned = inner;
		bytes = inner;
		size = innerSize;
	}
}

void *fsLoadNestedArchiveEntry(const char *name, u32 *outSize)
{
	const char *sep = fsNestedArchiveSeparator(name);
	if (!sep) {
		return nullptr;
	}
	size_t archiveLen = (size_t)(sep - name);
	const char *chain = sep + 2;
	while (*chain == '/' || *chain == '\\') {
		chain++;
	}
	if (archiveLen == 0 || archiveLen > FS_PATH_MAX || !*chain) {
		return nullptr;
	}
	char archivePart[FS_PATH_MAX + 1];
	memcpy(archivePart, name, archiveLen);
	archivePart[archiveLen] = '\0';

	u32 outerSize = 0;
	void *outer = modVfsResolveAnyAlloc(archivePart, &outerSize, nullptr, 0);
	if (outer) {
		void *result = fsExtractNestedArchiveChain(outer, outerSize, chain, outSize);
		free(outer);
		return result;
	}

	char full[FS_FULL_MAX];
	char alt[FS_FULL_MAX];
	const char *path = s_diskPath(fsFullPath(archivePart, full, sizeof(full)), alt, sizeof(alt));
	mod_archive_t *arc = modArchiveOpen(path);
	if (!arc) {
		return nullptr;
	}
	char part[FS_PATH_MAX + 1];
	u8 *first = nullptr;
	u32 firstSize = 0;
	bool more = false;
	if (s_nextChainPart(&chain, part, sizeof(part), &more)) {
		s32 idx = modArchiveFindEntry(arc, part);
		first = idx >= 0 ? (u8 *)modArchiveExtractAlloc(arc, idx, &firstSize) : nullptr;
	}
	modArchiveClose(arc);
	if (!first) {
		return nullptr;
	}
	if (!more) {
		return fsTerminateArchiveBytes(first, firstSize, outSize);
	}
	void *result = fsExtractNestedArchiveChain(first, firstSize, chain, outSize);
	free(first);
	return result;
}

// [SECTION] loading

/* The disk path of a name: fsFullPath, then the letter-case match. */
static const char *s_resolveDisk(const char *name, char *full, char *alt)
{
	return s_diskPath(fsFullPath(name, full, FS_FULL_MAX), alt, FS_FULL_MAX);
}

void *fsFileLoad(const char *name, u32 *outSize)
{
	if (!name) {
		return nullptr;
	}
	if (fsNestedArchiveSeparator(name)) {
		void *data = fsLoadNestedArchiveEntry(name, outSize);
		if (!data) {
			sysLogPrintf(LOG_ERROR, "fsFileLoad: could not find file: %s", name);
		}
		return data;
	}
	void *mounted = modVfsResolveAnyAlloc(name, outSize, nullptr, 0);
	if (mounted) {
		return mounted;
	}
	char full[FS_FULL_MAX];
	char alt[FS_FULL_MAX];
	const char *path = s_resolveDisk(name, full, alt);
	FILE *f = fopen(path, "rb");
	if (!f) {
		sysLogPrintf(LOG_ERROR, "fsFileLoad: could not find file: %s", path);
		return nullptr;
	}
	long size = -1;
	if (fseek(f, 0, SEEK_END) == 0) {
		size = ftell(f);
	}
	if (size < 0 || size > 0x7FFFFFFEL) {
		sysLogPrintf(LOG_ERROR, "fsFileLoad: empty file or invalid size (%d): %s", size < 0 ? -1 : 0x7FFFFFFF, path);
		fclose(f);
		return nullptr;
	}
	if (size == 0) {
		fclose(f);
		if (outSize) {
			*outSize = 0;
		}
		return nullptr;
	}
	u8 *data = (u8 *)calloc((size_t)size + 1, 1);
	if (!data) {
		sysLogPrintf(LOG_ERROR, "fsFileLoad: could not alloc %d bytes for file: %s", (int)size + 1, path);
		fclose(f);
		return nullptr;
	}
	bool ok = fseek(f, 0, SEEK_SET) == 0 && fread(data, 1, (size_t)size, f) == (size_t)size;
	fclose(f);
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "fsFileLoad: short read: %s", path);
		free(data);
		if (outSize) {
			*outSize = 0;
		}
		return nullptr;
	}
	if (outSize) {
		*outSize = (u32)size;
	}
	return data;
}

s32 fsFileLoadTo(const char *name, void *dst, u32 dstSize)
{
	if (!name || !dst) {
		return -1;
	}
	u32 size = 0;
	if (fsNestedArchiveSeparator(name)) {
		void *data = fsLoadNestedArchiveEntry(name, &size);
		if (!data) {
			return -1;
		}
		if (size > dstSize) {
			sysLogPrintf(LOG_ERROR, "fsFileLoadTo: archive entry too big for buffer (%u > %u): %s", size, dstSize, name);
			free(data);
			return -1;
		}
		memcpy(dst, data, size);
		free(data);
		return (s32)size;
	}
	void *mounted = modVfsResolveAnyAlloc(name, &size, nullptr, 0);
	if (mounted) {
		if (size > dstSize) {
			sysLogPrintf(LOG_ERROR, "fsFileLoadTo: vfs entry too big for buffer (%u > %u): %s", size, dstSize, name);
			free(mounted);
			return -1;
		}
		memcpy(dst, mounted, size);
		free(mounted);
		return (s32)size;
	}
	char full[FS_FULL_MAX];
	char alt[FS_FULL_MAX];
	const char *path = s_resolveDisk(name, full, alt);
	FILE *f = fopen(path, "rb");
	if (!f) {
		return -1;
	}
	long fsize = -1;
	if (fseek(f, 0, SEEK_END) == 0) {
		fsize = ftell(f);
	}
	if (fsize <= 0 || fsize > 0x7FFFFFFFL) {
		sysLogPrintf(LOG_ERROR, "fsFileLoadTo: empty file or invalid size (%d): %s", fsize <= 0 ? (int)fsize : 0x7FFFFFFF, path);
		fclose(f);
		return -1;
	}
	if ((u64)fsize > dstSize) {
		sysLogPrintf(LOG_ERROR, "fsFileLoadTo: file too big for buffer (%u > %u): %s", (u32)fsize, dstSize, path);
		fclose(f);
		return -1;
	}
	bool ok = fseek(f, 0, SEEK_SET) == 0 && fread(dst, 1, (size_t)fsize, f) == (size_t)fsize;
	fclose(f);
	if (!ok) {
		sysLogPrintf(LOG_WARNING, "fsFileLoadTo: short read: %s", path);
		return -1;
	}
	return (s32)fsize;
}

s32 fsFileSize(const char *name)
{
	if (!name) {
		return -1;
	}
	if (fsNestedArchiveSeparator(name)) {
		u32 size = 0;
		void *data = fsLoadNestedArchiveEntry(name, &size);
		if (!data) {
			return -1;
		}
		free(data);
		return size > 0x7FFFFFFFu ? 0x7FFFFFFF : (s32)size;
	}
	s32 mounted = modVfsGetSize(name);
	if (mounted >= 0) {
		return mounted;
	}
	char full[FS_FULL_MAX];
	s64 size = s_diskSize(fsFullPath(name, full, sizeof(full)));
	return size > 0x7FFFFFFF ? 0x7FFFFFFF : (s32)size;
}

FILE *fsFileOpenRead(const char *name)
{
	char full[FS_FULL_MAX];
	char alt[FS_FULL_MAX];
	return fopen(s_resolveDisk(name, full, alt), "rb");
}

FILE *fsFileOpenWrite(const char *name)
{
	// An existing file that differs only in letter case is the one replaced,
	// as on the target's file system; no twin file appears beside it.
	char full[FS_FULL_MAX];
	char alt[FS_FULL_MAX];
	return fopen(s_resolveDisk(name, full, alt), "wb");
}

void fsFileFree(FILE *f)
{
	if (f) {
		fclose(f);
	}
}

s32 fsCreateDir(const char *path)
{
	char full[FS_FULL_MAX];
	fsFullPath(path, full, sizeof(full));
	return platMkdir(full) == 0 ? 1 : 0;
}

// [SECTION] data directory

#define FS_DATA_ROOT "data"
#define FS_DATA_NAME "ntsc-final"

char *fsDataDir(char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return (char *)"";
	}
	snprintf(out, outSize, FS_DATA_ROOT "/%s", FS_DATA_NAME);
	return out;
}

char *fsDataPathFor(const char *rel, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return (char *)"";
	}
	while (rel && (*rel == '/' || *rel == '\\')) {
		rel++;
	}
	if (!rel || !rel[0]) {
		return fsDataDir(out, outSize);
	}
	snprintf(out, outSize, FS_DATA_ROOT "/%s/%s", FS_DATA_NAME, rel);
	return out;
}

s32 fsDataDirEnsure(void)
{
	char dataDir[FS_FULL_MAX];
	char full[FS_FULL_MAX];
	fsDataDir(dataDir, sizeof(dataDir));
	fsCreateDir(FS_DATA_ROOT);
	fsCreateDir(dataDir);
	fsFullPath(dataDir, full, sizeof(full));
	if (!platIsDir(full)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.DATA: failed to create or stat data dir \"%s\" (errno will appear in next syscall)", full);
		return 0;
	}
	return 1;
}

// [SECTION] names from outside

static const char *s_checkPart(const char *name, size_t len)
{
	if (len == 0) {
		return "empty name";
	}
	if (name[0] == '/' || name[0] == '\\') {
		return "absolute name";
	}
	if (len >= 2 && s_isLetter(name[0]) && name[1] == ':') {
		return "drive letter";
	}
	if (name[0] == '$') {
		return "leading '$'";
	}
	for (size_t i = 0; i < len; i++) {
		u8 c = (u8)name[i];
		if (c == '\0') {
			return "NUL byte";
		}
		if (c < 0x20 || c == 0x7F) {
			return "control character";
		}
		if (c == '\\') {
			return "backslash";
		}
	}
	size_t start = 0;
	for (size_t i = 0; i <= len; i++) {
		if (i < len && name[i] != '/') {
			continue;
		}
		size_t seg = i - start;
		if (seg == 0 && i < len) {
			return "empty segment";
		}
		if (seg == 1 && name[start] == '.') {
			return "'.' segment";
		}
		if (seg == 2 && name[start] == '.' && name[start + 1] == '.') {
			return "'..' segment";
		}
		start = i + 1;
	}
	return nullptr;
}

s32 fsOutsideNameCheckN(const char *name, size_t len, u32 flags, const char **outReason)
{
	const char *reason = nullptr;
	if (!name) {
		reason = "empty name";
	} else {
		size_t start = 0;
		for (size_t i = 0; i + 1 < len; i++) {
			if (name[i] == ':' && name[i + 1] == ':') {
				if (!(flags & FSNAME_NESTED)) {
					reason = "'::' in name";
					break;
				}
				reason = s_checkPart(name + start, i - start);
				if (reason) {
					break;
				}
				start = i + 2;
				i++;
			}
		}
		if (!reason) {
			reason = s_checkPart(name + start, len - start);
		}
	}
	if (outReason) {
		*outReason = reason;
	}
	return reason ? 0 : 1;
}

s32 fsOutsideNameCheck(const char *name, u32 flags, const char **outReason)
{
	return fsOutsideNameCheckN(name, name ? strlen(name) : 0, flags, outReason);
}

s32 fsOutsideNameJoin(const char *dir, const char *name, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!dir || !fsOutsideNameCheck(name, 0, nullptr)) {
		return 0;
	}
	size_t dlen = strlen(dir);
	while (dlen > 1 && dir[dlen - 1] == '/') {
		dlen--;
	}
	int n = snprintf(out, outSize, "%.*s/%s", (int)dlen, dir, name);
	if (n < 0 || (size_t)n >= outSize) {
		out[0] = '\0';
		return 0;
	}
	return 1;
}

s32 fsIdToFileName(const char *id, char *out, size_t outSize)
{
	if (!out || outSize == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!id || !id[0]) {
		return 0;
	}
	size_t len = strlen(id);
	if (len >= outSize) {
		return 0;
	}
	for (size_t i = 0; i < len; i++) {
		char c = id[i];
		bool keep = s_isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || (c == '.' && i > 0);
		out[i] = keep ? c : '_';
	}
	out[len] = '\0';
	// "." and ".." cannot survive: a leading dot is always replaced.
	return 1;
}
