#ifndef QV_MODVFS_H
#define QV_MODVFS_H
/*
 * The archive VFS: archive mods (".qvmod") mounted under their mod ids,
 * asked by the path layer before the disk, with one least-recently-used
 * byte cache shared by all mounts.
 *
 * Mounts are searched in mount order; unmounting keeps the order of the
 * remaining mounts. Returned bytes are a fresh heap copy with one zero byte
 * after the data (outSize excludes it); the caller frees them with free().
 * Every function may be called from any thread (one lock guards the mount
 * table, the cache and the counters).
 */
#include "modarchive.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MODVFS_MAX_MOUNTS 32
#define MODVFS_MAX_CACHED_PER_MOUNT 1024
#define MODVFS_MOD_ID_MAX 63
#define MODVFS_DEFAULT_CAP_MB 256

typedef struct mod_vfs_stats_t {
	u64 hits;
	u64 misses;
	u64 bytes_resident;
	u64 bytes_evicted_total;
	u64 cap_bytes;
	s32 entries_resident;
	s32 mounts_active;
} mod_vfs_stats_t;

void modVfsInit(void);
/* The mount does not own the archive: the caller closes it after unmounting. */
s32 modVfsMount(const char *mod_id, mod_archive_t *archive);
void modVfsUnmount(const char *mod_id);
void modVfsUnmountAll(void);
void modVfsShutdown(void);
void *modVfsResolveAnyAlloc(const char *relPath, u32 *outSize, char *outModId, s32 outModIdCap);
void *modVfsResolveAllocFromMount(const char *mod_id, const char *relPath, u32 *outSize);
s32 modVfsCanResolve(const char *relPath);
s32 modVfsGetSize(const char *relPath);
void modVfsGetStats(mod_vfs_stats_t *out);
void modVfsSetCacheCapMB(s32 mb);

#ifdef __cplusplus
}
#endif

#endif
