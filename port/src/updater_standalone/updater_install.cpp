/*
 * Release installation. After a verified download the worker unpacks
 * "qv.update.zip" into a fresh "qv_update_staging" (the update library's
 * extraction, with the project's ZIP reader), checks that the release
 * carries a plausible game executable, moves the running updater aside when
 * the release replaces it, copies the staged tree over the install
 * directory, deletes what the old installation had and the new one lacks
 * (sparing the protected user paths), and removes the staging folder and
 * the update files.
 *
 * The walks keep the library's rules (update_common.h): links never
 * followed, a depth limit, deletes only inside their folder, paths never
 * cut. Only an archive verified in this run is unpacked, and the stale-file
 * clean-up runs only when the install directory held the game's executable
 * before the install (so an updater started from some other folder never
 * empties it). A copy or deletion that fails is counted, and any count
 * makes the installation a failure.
 *
 * Index
 *   [SECTION] protected paths and leftovers
 *   [SECTION] installation worker
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "platform.h"
#include "sha256.h"
#include "updater.h"
#include "updater_window.h"

#define UPD_WALK_DEPTH_MAX 64

// [SECTION] protected paths and leftovers

// This program's fixed list compares case-insensitively, and its own
// settings file is always kept beside "qv.ini".
void buildProtectedList(const char *text)
{
	buildProtectedList(text, "qv-updater.ini", 1);
}

void updaterLogHook(s32 level, const char *text)
{
	(void)level;
	updaterLog("%s", text);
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
	upd_dir_list_t entries;
	if (depth > UPD_WALK_DEPTH_MAX
		|| (relBase[0] ? updPathJoin(dir, installDir, relBase) != 0 : snprintf(dir, sizeof(dir), "%s", installDir) >= UPD_PATH_MAX)
		|| updDirList(dir, &entries) != 0) {
		return 0;
	}
	s32 removed = 0;
	for (const upd_dir_entry_t &e : entries) {
		char rel[UPD_PATH_MAX], path[UPD_PATH_MAX];
		s32 relOk = relBase[0] ? updPathJoin(rel, relBase, e.name.c_str()) == 0
		                       : snprintf(rel, sizeof(rel), "%s", e.name.c_str()) < UPD_PATH_MAX;
		if (!relOk || updPathJoin(path, installDir, rel) != 0 || isProtectedRelPath(rel)
			|| strcmp(e.name.c_str(), UPD_STAGING_NAME) == 0) {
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
	if (updPathJoin(stagedExe, g_App.stagingDir, gameExe) != 0 || platPathType(stagedExe) != PLAT_PATH_FILE) {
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
	s32 hadGame = updPathJoin(installedExe, g_App.installDir, gameExe) == 0 && platPathType(installedExe) == PLAT_PATH_FILE;

	// From here on the install folder is half old, half new until the end:
	// the marker tells the next start so.
	char marker[UPD_PATH_MAX];
	if (updPathJoin(marker, g_App.installDir, UPD_INSTALLING_MARKER) != 0
		|| platWriteFileAtomic(marker, g_App.verifiedTag, strlen(g_App.verifiedTag)) != 0) {
		removeDirRecursive(g_App.stagingDir, g_App.installDir);
		return s_applyFail("Could not write the install marker; nothing was changed.");
	}

	const char *self = s_baseName(g_App.exePath);
	char stagedSelf[UPD_PATH_MAX];
	if (updPathJoin(stagedSelf, g_App.stagingDir, self) == 0 && platPathType(stagedSelf) == PLAT_PATH_FILE) {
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
