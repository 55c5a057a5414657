#ifndef QV_FS_H
#define QV_FS_H
/*
 * The path layer: the directories chosen at start-up ("$E", "$H", "$B",
 * "$M", "$S"), the search chain for plain relative names, whole-file loads,
 * nested archive names ("a.zip::b.zip::c.txt"), and the one check every
 * caller applies to names that come from outside the program.
 *
 * Buffers returned by the loaders are heap blocks with one zero byte after
 * the data; the caller frees them with free() (sysMemFree is the same).
 * Every function writes only the caller's buffers and may be called from
 * any thread once fsInit has run.
 */
#include <stdio.h>
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FS_PATH_MAX 1024 /* characters of a directory or an archive entry name */

// [SECTION] directories and names

s32 fsInit(void);
/* Forgets the folders fsInit chose: relative names are the working folder's again, as before it (tests only). */
void fsResetForTests(void);
char *fsFullPath(const char *relPath, char *out, size_t outSize);
const char *fsGetBaseDir(void);
const char *fsGetModDir(void);
s32 fsPathIsAbsolute(const char *path);
s32 fsPathIsCwdRelative(const char *path);

// [SECTION] files

void *fsFileLoad(const char *name, u32 *outSize);
s32 fsFileLoadTo(const char *name, void *dst, u32 dstSize);
s32 fsFileSize(const char *name);
FILE *fsFileOpenRead(const char *name);
FILE *fsFileOpenWrite(const char *name);
void fsFileFree(FILE *f);
s32 fsCreateDir(const char *path);

// [SECTION] nested archive names

void *fsLoadNestedArchiveEntry(const char *name, u32 *outSize);
void *fsExtractNestedArchiveChain(const void *archiveBytes, u32 archiveSize, const char *entryChain, u32 *outSize);
const char *fsNestedArchiveSeparator(const char *name);
/* Leading slashes and backslashes dropped, "\" turned into "/"; the length, or -1 when empty or too long. */
s32 fsCopyArchiveEntryName(const char *entry, char *out, size_t outSize);
/* Grows raw by one zero byte (freeing raw when that fails). */
void *fsTerminateArchiveBytes(void *raw, u32 entrySize, u32 *outSize);

// [SECTION] data directory

char *fsDataDir(char *out, size_t outSize);
char *fsDataPathFor(const char *rel, char *out, size_t outSize);
s32 fsDataDirEnsure(void);

// [SECTION] names from outside

/*
 * Every file or entry name that comes from a mod, a stage package, a
 * catalog id, a save, a map or the network passes fsOutsideNameCheck
 * before it is resolved or joined to a folder. Refused: null or empty
 * names, absolute names ("/x", "\x", "C:x"), a leading "$", backslashes,
 * NUL and other control characters, empty, "." and ".." segments (a single
 * trailing "/" is allowed), and "::" unless FSNAME_NESTED is given (then
 * every part of the chain is checked the same way). A name that passes
 * stays below the folder it is joined to.
 */
#define FSNAME_NESTED 0x1 /* the caller means a nested archive name */

/* 1 when safe; 0 when refused, with a short reason in *outReason (optional). */
s32 fsOutsideNameCheck(const char *name, u32 flags, const char **outReason);
/* The same for a name with a length, which may hold NUL bytes (archive, network). */
s32 fsOutsideNameCheckN(const char *name, size_t len, u32 flags, const char **outReason);
/* dir + "/" + name into out, when the name passes the check and fits; 1 on success. */
s32 fsOutsideNameJoin(const char *dir, const char *name, char *out, size_t outSize);
/*
 * Turns an id (a mod id, a catalog id such as "mymod:weapon_x", a profile
 * name) into one file-name component for every writer: letters, digits,
 * '-', '_' and '.' are kept, every other byte becomes '_', a leading '.'
 * becomes '_'. Returns 1, or 0 (out emptied) for a null/empty id or when
 * it does not fit.
 */
s32 fsIdToFileName(const char *id, char *out, size_t outSize);

#ifdef __cplusplus
}
#endif

#endif
