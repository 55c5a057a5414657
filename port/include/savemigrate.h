#ifndef QV_SAVEMIGRATE_H
#define QV_SAVEMIGRATE_H
/*
 * Upgrades a JSON save file one version at a time through registered
 * text-to-text steps, after copying the file as it was to
 * "<file>.v<version>.bak" beside it (the first backup of a version is
 * never overwritten). The file is replaced only when every step ran.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum savetype {
	SAVETYPE_AGENT = 0,
	SAVETYPE_PLAYER = 1,
	SAVETYPE_SETUP = 2,
	SAVETYPE_SYSTEM = 3,
	SAVETYPE_COUNT = 4,
} savetype_t;

#define SAVEMIGRATE_MAX 32

/* Given the text (NUL-terminated), its length and its buffer's capacity in
 * bytes: returns the same buffer edited within that capacity, a new text
 * allocated with malloc (the caller's to free), or null on failure. */
typedef char *(*savemigrate_fn)(char *text, size_t len, size_t capacity);

typedef struct migration_entry {
	savetype_t type;
	s32 fromVersion;
	s32 toVersion;
	savemigrate_fn fn;
} migration_entry_t;

void saveMigrateInit(void);
void saveMigrateRegister(savetype_t type, s32 fromVersion, s32 toVersion, savemigrate_fn fn);
/* 0 equal, -1 the file is newer than the target, 1 older. */
s32 saveMigrateCheck(s32 fileVersion, s32 targetVersion);
s32 saveMigrateBackup(const char *filepath, s32 version);
/* 1 nothing to do, 0 migrated, -2 newer than the program (read-only), -1 failure. */
s32 saveMigrateFile(const char *filepath, savetype_t type, s32 fileVersion, s32 targetVersion);
const migration_entry_t *findMigration(savetype_t type, s32 fromVersion);
s32 saveMigrateCount(void);

#ifdef __cplusplus
}
#endif

#endif
