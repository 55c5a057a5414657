/*
 * Legacy folder mod migration. Older installations kept every mod as a plain
 * folder with "mod.json" in the mods directory; one pass per mods directory
 * packs each such folder into "<name>.qvmod" beside it and moves the folder
 * aside as "<name>.legacy_backup", which the manager never registers. The
 * sentinel file written after the pass makes every later call return at
 * once; deleting it runs the pass again, and folders already converted are
 * then backups and are left alone.
 *
 * A folder that cannot be packed, re-opened, re-read or renamed keeps
 * working as a folder mod and its archive is removed, so one mod id is
 * never registered twice. Symbolic links in the mods directory are skipped.
 */
#include "modmigrate.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "modarchive.h"
#include "modfiles_internal.h"
#include "modpack_qvmod.h"
#include "platform.h"
#include "system.h"

#define MIGRATE_BACKUP_SUFFIX ".legacy_backup"

static const char s_SentinelText[] =
	"# Priority M / B-238 / M-4.1 sentinel.\n"
	"# Presence of this file means the one-shot folder->.qvmod\n"
	"# auto-migration has run for this mods directory.\n"
	"# Delete to retry the migration on next launch.\n";

const char *modMigrateSentinelName(void)
{
	return ".qvmod-migration-done";
}

static bool s_isReserved(const std::string &name)
{
	return name == "shared" || name == "inbox" || name == "untrusted";
}

static bool s_isBackup(const std::string &name)
{
	size_t n = strlen(MIGRATE_BACKUP_SUFFIX);
	return name.size() > n && name.compare(name.size() - n, n, MIGRATE_BACKUP_SUFFIX) == 0;
}

/* Packs one folder; returns 1 packaged, 0 skipped, -1 failed. */
static s32 s_migrateFolder(const std::string &dir, const std::string &name)
{
	std::string folder = dir + "/" + name;
	std::string archive = folder + ".qvmod";
	std::string backup = folder + MIGRATE_BACKUP_SUFFIX;
	if (platPathType(archive.c_str()) == PLAT_PATH_FILE) {
		sysLogPrintf(LOG_NOTE, "MIGRATE: '%s' already has a corresponding .qvmod -- skipping", name.c_str());
		return 0;
	}
	if (platPathType(backup.c_str()) == PLAT_PATH_DIR) {
		sysLogPrintf(LOG_WARNING, "MIGRATE: '%s%s' already exists -- skipping '%s' to avoid clobber", name.c_str(),
			MIGRATE_BACKUP_SUFFIX, name.c_str());
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "MIGRATE: packaging '%s' -> '%s.qvmod'", name.c_str(), name.c_str());
	s32 rc = modpackQvmodFromFolder(folder.c_str(), archive.c_str());
	if (rc != 0) {
		sysLogPrintf(LOG_WARNING, "MIGRATE: failed to package '%s' (err=%d) -- folder left intact", name.c_str(), rc);
		sysLogPrintf(LOG_WARNING, "MIGRATE: %s", modpackQvmodLastError());
		platRemove(archive.c_str());
		return -1;
	}
	mod_archive_t *arc = modArchiveOpen(archive.c_str());
	if (!arc) {
		sysLogPrintf(LOG_WARNING, "MIGRATE: '%s.qvmod' wrote but failed to re-open (err=%d) -- removing, folder left intact",
			name.c_str(), modArchiveLastError());
		platRemove(archive.c_str());
		return -1;
	}
	u32 size = 0;
	void *manifest = modArchiveReadManifest(arc, &size);
	modArchiveClose(arc);
	if (!manifest) {
		sysLogPrintf(LOG_WARNING,
			"MIGRATE: '%s.qvmod' wrote but mod.json could not be re-read -- removing, folder left intact", name.c_str());
		platRemove(archive.c_str());
		return -1;
	}
	free(manifest);
	if (platRename(folder.c_str(), backup.c_str()) != 0) {
		int err = errno;
		// Keeping the archive would register the same mod id twice beside the still active folder.
		platRemove(archive.c_str());
		sysLogPrintf(LOG_WARNING,
			"MIGRATE: '%s' archive landed but rename to '%s%s' failed (errno %d) -- archive removed; original folder still active.",
			name.c_str(), name.c_str(), MIGRATE_BACKUP_SUFFIX, err);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "MIGRATE: packaged '%s' -> '%s.qvmod' + renamed source to '%s%s'", name.c_str(),
		name.c_str(), name.c_str(), MIGRATE_BACKUP_SUFFIX);
	return 1;
}

s32 modMigrateRun(const char *modsDir, mod_migrate_summary_t *summary)
{
	if (summary) {
		memset(summary, 0, sizeof(*summary));
	}
	if (!modsDir || !modsDir[0]) {
		return 0;
	}
	std::string dir(modsDir);
	while (dir.size() > 1 && dir.back() == '/') {
		dir.pop_back();
	}
	std::string sentinel = dir + "/" + modMigrateSentinelName();
	if (platPathType(sentinel.c_str()) == PLAT_PATH_FILE) {
		return 0;
	}
	std::vector<ModDirEntry> entries;
	if (modDirListSorted(dir.c_str(), &entries) != 0) {
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "MIGRATE: scanning '%s' for legacy folder mods...", dir.c_str());
	s32 packaged = 0, skipped = 0, failed = 0;
	for (const ModDirEntry &e : entries) {
		if (e.name[0] == '.' || s_isReserved(e.name) || s_isBackup(e.name)) {
			continue;
		}
		if (e.type == PLAT_PATH_LINK) {
			sysLogPrintf(LOG_WARNING, "MIGRATE: skipping symbolic link '%s'", e.name.c_str());
			continue;
		}
		if (e.type != PLAT_PATH_DIR || platPathType((dir + "/" + e.name + "/mod.json").c_str()) != PLAT_PATH_FILE) {
			continue;
		}
		s32 r = s_migrateFolder(dir, e.name);
		packaged += r == 1;
		skipped += r == 0;
		failed += r < 0;
	}
	if (!modWriteFileAtomic(sentinel.c_str(), s_SentinelText, strlen(s_SentinelText))) {
		sysLogPrintf(LOG_WARNING, "MIGRATE: could not write sentinel '%s' -- migration may retry on next launch",
			sentinel.c_str());
	}
	if (summary) {
		summary->packaged = packaged;
		summary->skipped = skipped;
		summary->failed = failed;
		sysLogPrintf(LOG_NOTE, "MIGRATE: pass complete -- packaged=%d skipped=%d failed=%d", packaged, skipped, failed);
	} else {
		sysLogPrintf(LOG_NOTE, "MIGRATE: pass complete");
	}
	return 1;
}
