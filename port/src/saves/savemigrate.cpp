/*
 * Save file migration: a registry of at most 32 steps, each upgrading one
 * kind of save file from one version to the next. saveMigrateFile backs the
 * file up, runs the steps one version at a time on the text in memory and
 * replaces the file atomically only when all of them succeeded, so a failed
 * step never reaches the disk. Each step is told the capacity of the buffer
 * it is given; a text returned by a step is copied into a buffer of known
 * capacity before the next step runs.
 */
#include "savemigrate.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform.h"
#include "savefile.h"
#include "savefile_internal.h"
#include "system.h"

#define SAVEMIGRATE_SLACK 4096 /* room a step may grow the text by in place */
#define SAVEMIGRATE_FILE_MAX (64L << 20)

static migration_entry_t s_Migrations[SAVEMIGRATE_MAX];
static s32 s_MigrationCount;

static const char *s_typeName(savetype_t type)
{
	switch (type) {
	case SAVETYPE_AGENT: return "agent";
	case SAVETYPE_PLAYER: return "player";
	case SAVETYPE_SETUP: return "setup";
	case SAVETYPE_SYSTEM: return "system";
	default: return "unknown";
	}
}

void saveMigrateInit(void)
{
	s_MigrationCount = 0;
	memset(s_Migrations, 0, sizeof(s_Migrations));
	sysLogPrintf(LOG_NOTE, "SAVEMIGRATE: Initialized (%d migrations registered, current save version: %d)",
		s_MigrationCount, SAVE_VERSION);
}

s32 saveMigrateCount(void)
{
	return s_MigrationCount;
}

void saveMigrateRegister(savetype_t type, s32 fromVersion, s32 toVersion, savemigrate_fn fn)
{
	if (s_MigrationCount >= SAVEMIGRATE_MAX) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Migration registry full (%d max)", SAVEMIGRATE_MAX);
		return;
	}
	if (fromVersion >= toVersion || !fn) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Invalid migration %d→%d", fromVersion, toVersion);
		return;
	}
	s_Migrations[s_MigrationCount++] = {type, fromVersion, toVersion, fn};
	sysLogPrintf(LOG_NOTE, "SAVEMIGRATE: Registered %s migration v%d → v%d", s_typeName(type), fromVersion, toVersion);
}

s32 saveMigrateCheck(s32 fileVersion, s32 targetVersion)
{
	return fileVersion == targetVersion ? 0 : fileVersion > targetVersion ? -1 : 1;
}

const migration_entry_t *findMigration(savetype_t type, s32 fromVersion)
{
	for (s32 i = 0; i < s_MigrationCount; i++) {
		if (s_Migrations[i].type == type && s_Migrations[i].fromVersion == fromVersion) {
			return &s_Migrations[i];
		}
	}
	return nullptr;
}

s32 saveMigrateBackup(const char *filepath, s32 version)
{
	char backup[1100];
	const int n = snprintf(backup, sizeof(backup), "%s.v%d.bak", filepath, version);
	if (n < 0 || (size_t)n >= sizeof(backup)) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Cannot create backup: %s", filepath);
		return -1;
	}
	if (platFileSize(backup) >= 0) {
		sysLogPrintf(LOG_NOTE, "SAVEMIGRATE: Backup already exists: %s", backup);
		return 0;
	}
	if (platPathType(filepath) != PLAT_PATH_FILE) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Cannot open source for backup: %s", filepath);
		return -1;
	}
	// Copied to a temporary name and renamed: a cut backup never takes the name.
	if (platCopyFile(filepath, backup) != 0) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Write error during backup");
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "SAVEMIGRATE: Backed up %s (v%d)", filepath, version);
	return 0;
}

/* The whole file in a buffer of size + 1 + SAVEMIGRATE_SLACK bytes. */
static char *s_readForMigration(const char *path, size_t *outLen, size_t *outCap)
{
	char *text = saveReadWhole(path, 0, SAVEMIGRATE_FILE_MAX, SAVEMIGRATE_SLACK, outLen);
	*outCap = *outLen + 1 + SAVEMIGRATE_SLACK;
	return text;
}

s32 saveMigrateFile(const char *filepath, savetype_t type, s32 fileVersion, s32 targetVersion)
{
	const s32 check = saveMigrateCheck(fileVersion, targetVersion);
	if (check == 0) {
		return 1;
	}
	if (check < 0) {
		sysLogPrintf(LOG_WARNING, "SAVEMIGRATE: %s is version %d, game is version %d — loading read-only (cannot downgrade)",
			filepath, fileVersion, targetVersion);
		return -2;
	}
	if (saveMigrateBackup(filepath, fileVersion) != 0) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Backup failed — aborting migration for %s", filepath);
		return -1;
	}
	size_t len = 0;
	size_t cap = 0;
	char *text = s_readForMigration(filepath, &len, &cap);
	if (!text) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Cannot open %s for migration", filepath);
		return -1;
	}
	for (s32 version = fileVersion; version < targetVersion; version++) {
		const migration_entry_t *m = findMigration(type, version);
		if (!m) {
			sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: No migration found for v%d → v%d (%s)", version, version + 1, filepath);
			free(text);
			return -1;
		}
		sysLogPrintf(LOG_NOTE, "SAVEMIGRATE: Running migration v%d → v%d for %s", version, version + 1, filepath);
		char *out = m->fn(text, len, cap);
		if (!out) {
			sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: Migration v%d → v%d FAILED for %s", version, version + 1, filepath);
			free(text);
			return -1;
		}
		if (out == text) {
			text[cap - 1] = '\0';
			len = strlen(text);
			continue;
		}
		// A new text of unknown capacity: copy it into one whose capacity the next step is told.
		len = strlen(out);
		cap = len + SAVEMIGRATE_SLACK;
		char *copy = (char *)malloc(cap);
		if (!copy) {
			free(out);
			free(text);
			return -1;
		}
		memcpy(copy, out, len + 1);
		free(out);
		free(text);
		text = copy;
	}
	if (platWriteFileAtomic(filepath, text, len) != 0) {
		sysLogPrintf(LOG_ERROR, "SAVEMIGRATE: write error for %s", filepath);
		free(text);
		return -1;
	}
	free(text);
	sysLogPrintf(LOG_NOTE, "SAVEMIGRATE: Successfully migrated %s from v%d to v%d", filepath, fileVersion, targetVersion);
	return 0;
}
