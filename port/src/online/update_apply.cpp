/*
 * The apply at start: the first step of start-up installs a release that
 * the in-game updater downloaded and verified during an earlier run, then
 * starts the new program in place of this one with the same arguments.
 *
 * The download leaves, beside the executable, "qv.update.zip" with its two
 * sidecars as received ("qv.update.zip.sha256", "qv.update.zip.sig") and,
 * last, "qv.update.zip.ver" (the version, then the release tag). Before
 * anything is unpacked the archive is checked again: its SHA-256 digest
 * against the checksum sidecar and the Ed25519 signature over the 32 digest
 * bytes followed by the tag against the release key. An archive that fails
 * is deleted with its files and the old program runs on. An archive without
 * a version file is the standalone updater's (it installs its own) and is
 * left alone.
 *
 * Order: the previous executable (".old") and an unfinished download
 * (".part") go first; the archive is checked, unpacked into
 * "qv_update_staging" with the project's ZIP reader (never a shell), and
 * must carry the game executable at its root, at least 1 MiB. Only then is
 * the running executable renamed to ".old", the staged tree copied over the
 * installation and what the new release no longer has deleted, sparing the
 * protected paths ("[Update]" "ProtectedFolders=" of qv.ini) and only when
 * the folder held the game executable before. Then the staging folder and
 * the hand-over files go and the program replaces itself with the new one.
 *
 * It runs before logging, the path layer and the configuration exist, so
 * every step also goes to standard error. The update library's walks keep
 * their rules: links never followed, deletes only inside the installation.
 */
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "bootsvc.h"
#include "ed25519.h"
#include "fs.h"
#include "platform.h"
#include "sha256.h"
#include "system.h"
#include "update_apply.h"
#include "update_common.h"
#include "updater_pubkey.h"

// [SECTION] output

// Set while the apply runs: the library's lines then reach standard error too.
static s32 s_ToStderr;

static void s_logHook(s32 level, const char *text)
{
	// File names of the installation reach these lines: no raw control characters.
	char line[1024];
	snprintf(line, sizeof(line), "%s", text);
	for (char *c = line; *c; c++) {
		if ((unsigned char)*c < 0x20 || *c == 0x7f) {
			*c = '?';
		}
	}
	s32 logLevel = level == UPD_LOG_ERROR ? LOG_ERROR : level == UPD_LOG_WARNING ? LOG_WARNING : LOG_NOTE;
	sysLogPrintf(logLevel, "UPDATER: %s", line);
	if (s_ToStderr) {
		fprintf(stderr, "UPDATER: %s\n", line);
	}
}

static void s_err(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void s_err(const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	vfprintf(stderr, fmt, ap);
	va_end(ap);
	fflush(stderr);
}

// [SECTION] verification

// The whole of a small file (a sidecar), at most cap bytes; -1 when absent,
// unreadable or larger.
static s32 s_readSmall(const char *path, std::string *out, size_t cap)
{
	out->clear();
	int fd = platOpenRead(path);
	if (fd < 0) {
		return -1;
	}
	char buf[4096];
	s32 rc = 0;
	for (;;) {
		s64 n = platRead(fd, buf, sizeof(buf));
		if (n < 0) {
			rc = -1;
			break;
		}
		if (n == 0) {
			break;
		}
		out->append(buf, (size_t)n);
		if (out->size() > cap) {
			rc = -1;
			break;
		}
	}
	platClose(fd);
	return rc;
}

static char s_lower(char c)
{
	return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

// 0 when the archive is the release its sidecars and tag name; else -1 with why.
static s32 s_verifyStaged(const upd_paths_t *p, const char *tag, const u8 *key, char *why, size_t whySize)
{
	std::string body;
	char expected[65];
	if (s_readSmall(p->sha256Path, &body, (size_t)UPD_SIDECAR_MAX_BYTES) != 0
		|| sidecarParseSha256(body.data(), body.size(), expected) != 0) {
		snprintf(why, whySize, "no usable .sha256 sidecar");
		return -1;
	}
	std::string sig;
	if (s_readSmall(p->sigPath, &sig, (size_t)UPD_SIDECAR_MAX_BYTES) != 0 || sig.size() < 64) {
		snprintf(why, whySize, "no usable .sig sidecar");
		return -1;
	}
	u8 digest[32];
	if (sha256HashFile(p->updatePath, digest) != 0) {
		snprintf(why, whySize, "the archive cannot be read");
		return -1;
	}
	char hex[65];
	sha256ToHex(digest, hex);
	for (s32 i = 0; i < 64; i++) {
		if (s_lower(hex[i]) != s_lower(expected[i])) {
			snprintf(why, whySize, "SHA-256 mismatch (expected %.64s, got %s)", expected, hex);
			return -1;
		}
	}
	u8 message[32 + 63];
	size_t tagLen = strnlen(tag, 63);
	memcpy(message, digest, 32);
	memcpy(message + 32, tag, tagLen);
	s32 v = ed25519Verify((const u8 *)sig.data(), message, 32 + tagLen, key);
	if (v != 1) {
		snprintf(why, whySize, "Ed25519 verify returned %d", v);
		return -1;
	}
	return 0;
}

static void s_removeHandOver(const upd_paths_t *p)
{
	platRemove(p->updatePath);
	platRemove(p->sha256Path);
	platRemove(p->sigPath);
	platRemove(p->versionPath);
}

// [SECTION] apply

void updaterCleanupOld(void)
{
	char exe[UPD_PATH_MAX];
	upd_paths_t *p = (upd_paths_t *)calloc(1, sizeof(upd_paths_t));
	if (p && platExecutablePath(exe, sizeof(exe)) == 0 && updaterPathsDerive(exe, "", p, NULL) == 0) {
		platRemove(p->oldPath);
	}
	free(p);
}

static const char *s_baseName(const char *path)
{
	const char *a = strrchr(path, '/');
	const char *b = strrchr(path, '\\');
	const char *cut = a > b ? a : b;
	return cut ? cut + 1 : path;
}

static s32 s_applyAt(const char *exePath, char *const *argv, upd_paths_t *p)
{
	// The folder when the path has none: the path layer's, once it knows it.
	char fallback[UPD_PATH_MAX];
	fsFullPath("$E/", fallback, sizeof(fallback));
	if (fallback[0] == '$') {
		fallback[0] = '\0';
	}
	s32 usedFallback = 0;
	if (updaterPathsDerive(exePath, fallback, p, &usedFallback) != 0) {
		s_err("UPDATER: Executable path too long; no update applied\n");
		sysLogPrintf(LOG_ERROR, "UPDATER: executable path too long; no update applied: %.200s", exePath ? exePath : "");
		return -1;
	}
	if (usedFallback) {
		sysLogPrintf(LOG_WARNING, "UPDATER: installDir was empty; resolved via fsFullPath to: %s", p->installDir);
	}
	s_err("UPDATER: Checking for pending update at: %s\n", p->updatePath);
	s_err("UPDATER: Current exe path: %s\n", p->exePath);
	sysLogPrintf(LOG_NOTE, "UPDATER: Checking for pending update at: %s", p->updatePath);

	platRemove(p->oldPath);
	if (platRemove(p->partPath) == 0) {
		s_logHook(UPD_LOG_NOTE, "Removed an unfinished download: " UPD_PART_NAME);
	}

	if (platPathType(p->updatePath) != PLAT_PATH_FILE) {
		s_err("UPDATER: No pending update found (file does not exist)\n");
		sysLogPrintf(LOG_NOTE, "UPDATER: No pending update found at %s", p->updatePath);
		return 0;
	}
	qvver_t ver;
	char tag[UPD_TAG_MAX];
	if (platPathType(p->versionPath) == PLAT_PATH_NONE) {
		// The standalone updater downloads to this name and installs it itself.
		s_err("UPDATER: %s has no version file; left for the standalone updater\n", p->updatePath);
		sysLogPrintf(LOG_NOTE, "UPDATER: %s has no version file; left for the standalone updater", p->updatePath);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "UPDATER: Found pending update ZIP: %s", p->updatePath);

	u8 key[32];
	memcpy(key, UPDATER_PUBKEY, sizeof(key));
	updaterTestChannelRead(NULL, NULL, key, NULL);
	char why[256] = "the version file does not parse";
	if (readStagedVersionFile(p->versionPath, &ver, tag, sizeof(tag)) != 0
		|| s_verifyStaged(p, tag, key, why, sizeof(why)) != 0) {
		s_removeHandOver(p);
		s_err("UPDATER: Staged update failed verification (%s); deleted\n", why);
		sysLogPrintf(LOG_ERROR, "UPDATER: Staged update failed verification (%s) — deleted, not installed", why);
		return -1;
	}
	char verText[48];
	versionFmt(&ver, verText, sizeof(verText));
	sysLogPrintf(LOG_NOTE, "UPDATER: Staged update v%s (%s) verified", verText, tag);

	s_err("UPDATER: Extracting ZIP to staging: %s\n", p->stagingDir);
	if (extractZipToStaging(p->updatePath, p->stagingDir, why, sizeof(why)) != 0) {
		removeDirRecursive(p->stagingDir, p->installDir);
		s_err("UPDATER: ZIP extraction failed\n");
		sysLogPrintf(LOG_ERROR, "UPDATER: ZIP extraction failed (%s)", why);
		return -1;
	}

	char stagedExe[UPD_PATH_MAX];
	if (updPathJoin(stagedExe, p->stagingDir, UPD_GAME_EXE_NAME) != 0 || platPathType(stagedExe) != PLAT_PATH_FILE) {
		// The staging goes before the lines, as for a failed extraction: whoever waits on them finds it gone.
		removeDirRecursive(p->stagingDir, p->installDir);
		s_err("UPDATER: Staging appears empty or invalid — extraction failed\n");
		sysLogPrintf(LOG_ERROR, "UPDATER: Staging dir missing " UPD_GAME_EXE_NAME " after extraction");
		return -1;
	}
	long long exeSize = (long long)platFileSize(stagedExe);
	if (exeSize < UPD_EXE_MIN_BYTES) {
		removeDirRecursive(p->stagingDir, p->installDir);
		s_err("UPDATER: Extracted " UPD_GAME_EXE_NAME " is too small (%lld bytes) — extraction incomplete or wrong asset\n",
			exeSize);
		sysLogPrintf(LOG_ERROR, "UPDATER: Extracted exe too small (%lld bytes) — aborting apply", exeSize);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "UPDATER: Extracted exe size OK: %lld bytes", exeSize);
	// The reader carries no file modes: the new program must be able to start.
	platSetExecutable(stagedExe);

	char installedExe[UPD_PATH_MAX];
	s32 hadGame = updPathJoin(installedExe, p->installDir, UPD_GAME_EXE_NAME) == 0
		&& platPathType(installedExe) == PLAT_PATH_FILE;

	if (platRename(p->exePath, p->oldPath) != 0) {
		s_err("UPDATER: Failed to rename exe to .old\n");
		sysLogPrintf(LOG_ERROR, "UPDATER: Failed to rename exe to .old (error %d)", errno);
		removeDirRecursive(p->stagingDir, p->installDir);
		return -1;
	}

	// Checked and past the point of return: the sidecars are not installed files.
	platRemove(p->sha256Path);
	platRemove(p->sigPath);

	s_err("UPDATER: Copying staging → install dir: %s\n", p->installDir);
	s32 failures = copyDirRecursive(p->stagingDir, p->installDir);
	if (strcmp(s_baseName(p->exePath), UPD_GAME_EXE_NAME) != 0) {
		// Installed under another name: the new program takes that name too,
		// so the start below finds it where this one was.
		if (platCopyFile(stagedExe, p->exePath) != 0) {
			s_logHook(UPD_LOG_ERROR, "ERROR: could not put the new program at its own path");
			failures++;
		}
	}

	if (hadGame) {
		char iniPath[UPD_PATH_MAX], folders[512];
		updPathJoin(iniPath, p->installDir, "qv.ini");
		readProtectedFoldersFromIni(iniPath, folders, sizeof(folders));
		buildProtectedList(folders, NULL);
		s_err("UPDATER: Protected folders: %s (+ qv.ini always)\n", folders);
		s_err("UPDATER: Cleaning up stale files...\n");
		failures += cleanupStaleFiles(p->installDir, p->stagingDir, "");
	} else {
		s_logHook(UPD_LOG_WARNING, "Stale-file clean-up skipped: " UPD_GAME_EXE_NAME
			" was not in the install folder before the update");
	}

	removeDirRecursive(p->stagingDir, p->installDir);
	s_removeHandOver(p);
	if (failures > 0) {
		sysLogPrintf(LOG_WARNING, "UPDATER: %d files could not be copied or deleted during the update", failures);
	}
	sysLogPrintf(LOG_NOTE, "UPDATER: Update applied successfully — restarting...");
	s_err("UPDATER: Update applied — restarting...\n");

	std::vector<char *> args;
	if (argv && argv[0]) {
		for (s32 i = 0; argv[i]; i++) {
			args.push_back(argv[i]);
		}
	} else {
		args.push_back(p->exePath);
	}
	args.push_back(NULL);
	// The log's buffered lines would be lost with this image.
	fflush(stdout);
	char err[256];
	platExecProgram(p->exePath, args.data(), err, sizeof(err));
	s_err("UPDATER: Re-launch failed (%s), continuing with new binary\n", err);
	sysLogPrintf(LOG_WARNING, "UPDATER: Re-launch failed (error %s), continuing with new binary", err);
	return 1;
}

s32 updaterApplyPendingAt(const char *exePath, char *const *argv)
{
	upd_log_fn previous = updCommonGetLog();
	updCommonSetLog(s_logHook);
	s_ToStderr = 1;
	upd_paths_t *p = (upd_paths_t *)calloc(1, sizeof(upd_paths_t));
	s32 rc = p ? s_applyAt(exePath, argv, p) : -1;
	free(p);
	s_ToStderr = 0;
	updCommonSetLog(previous ? previous : s_logHook);
	return rc;
}

s32 updaterApplyPending(void)
{
	char exe[UPD_PATH_MAX];
	if (platExecutablePath(exe, sizeof(exe)) != 0) {
		s_err("UPDATER: The executable's path is unknown; no update applied\n");
		return -1;
	}
	return updaterApplyPendingAt(exe, sysGetArgv());
}
