#ifndef QV_MODFILES_INTERNAL_H
#define QV_MODFILES_INTERNAL_H
/*
 * File helpers shared by the mod files (manifests, INI files, the packer,
 * the migration and component packs). Mod folders are outside data: reads
 * are capped before anything is allocated, and walks never follow symbolic
 * links (they are skipped with a warning) and stop at a depth limit.
 */
#include <map>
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

/*
 * Folder listings taken once and read many times: walks over the same
 * folders (a mod's size, its probes, its typed archives) list each folder
 * once, and whether an entry exists, and of which type, is read from its
 * folder's listing instead of being looked up by name. A listing is as old
 * as its first use; holders keep one only for the span of work that needs
 * the folders as they were at its start.
 */
class ModListings {
public:
	/* The sorted listing of path (modDirListSorted); null when it cannot be listed. */
	const std::vector<ModDirEntry> *get(const std::string &path);
	/*
	 * platPathType of root/rel, rel "/"-separated, read from listings. A
	 * folder on the way that is not a plain folder (a link, say), or that
	 * cannot be listed, is left to platPathType itself.
	 */
	s32 typeBelow(const std::string &root, const char *rel);
	/* platIsDir of here/name (name one component) from here's listing; links are followed as platIsDir does. */
	bool isDirIn(const std::string &here, const std::string &name);

private:
	struct Listing {
		bool ok = false;
		std::vector<ModDirEntry> entries;
	};
	std::map<std::string, Listing> m_;
};

/* Writes data to a temporary file beside path and renames it over path; 1 on success. */
s32 modWriteFileAtomic(const char *path, const void *data, size_t len);

/* Creates every missing folder of path (itself included); 1 on success. */
s32 modMakeDirs(const char *path);

/* "\" read as "/", then the shared outside-name check; 1 when the name is safe. */
s32 modOutsideNameSafe(const char *name, std::string *normalised);

#endif
