#ifndef QV_MODFILES_INTERNAL_H
#define QV_MODFILES_INTERNAL_H
/*
 * File helpers shared by the mod files (manifests, INI files, the packer,
 * the migration and component packs). Mod folders are outside data: reads
 * are capped before anything is allocated, and walks never follow symbolic
 * links (they are skipped with a warning) and stop at a depth limit.
 */
#include <string>
#include <vector>

#include "types.h"

#define MODFILES_WALK_DEPTH_MAX 32

enum ModReadResult {
	MODREAD_OK = 0,
	MODREAD_MISSING = -1, /* no regular file there */
	MODREAD_TOO_LARGE = -2,
	MODREAD_NOMEM = -3,
	MODREAD_SHORT = -4
};

/*
 * The whole regular file plus one zero byte (caller frees with free()).
 * Sizes above cap give MODREAD_TOO_LARGE before any allocation; *outSize
 * receives the file size whenever it is known.
 */
s32 modFileReadAll(const char *path, u64 cap, char **outData, u64 *outSize);

/* One directory level, names sorted byte-wise; type is a PLAT_PATH_* value. */
struct ModDirEntry {
	std::string name;
	s32 type;
};
s32 modDirListSorted(const char *path, std::vector<ModDirEntry> *out);

/* Writes data to a temporary file beside path and renames it over path; 1 on success. */
s32 modWriteFileAtomic(const char *path, const void *data, size_t len);

/* Creates every missing folder of path (itself included); 1 on success. */
s32 modMakeDirs(const char *path);

/* "\" read as "/", then the shared outside-name check; 1 when the name is safe. */
s32 modOutsideNameSafe(const char *name, std::string *normalised);

#endif
