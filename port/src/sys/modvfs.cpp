/*
 * The archive VFS.
 *
 * The mod manager opens each archive mod (".qvmod") it loads and mounts it
 * here under the mod's id; the path layer then asks the mounts, in mount
 * order, for every file before it looks on disk, so a file inside an
 * archive mod shadows the same relative path on disk. The order is the
 * mods' override precedence, so unmounting closes the gap and keeps the
 * order of the remaining mounts.
 *
 * Extracted entries are kept in one least-recently-used cache shared by
 * all mounts and bounded by a byte cap (Mods.AssetCacheMB, set by the mod
 * manager) and by 1024 entries per mount. Callers always get their own
 * copy. A path "x.zip::y" inside a mount extracts y from the (cached) bytes
 * of x.zip; deeper chains are left to the path layer.
 *
 * One mutex guards the mount table, the cache and the counters, so boot
 * workers may resolve while the main thread mounts. It is released while an
 * entry is inflated (the archive has its own lock), and the mount is looked
 * up again by id before the result is cached, since the table may have
 * changed meanwhile. The mount never owns its archive.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] cache
 *   [SECTION] mounts
 *   [SECTION] resolution
 */
#include "modvfs.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "fs.h"
#include "system.h"

// [SECTION] state

struct vfs_mount_t;

struct vfs_cache_entry_t {
	vfs_mount_t *mount;
	char *relPath;
	u8 *bytes;      // with one zero byte after the data
	u32 size;
	vfs_cache_entry_t *prevLRU;
	vfs_cache_entry_t *nextLRU;
};

struct vfs_mount_t {
	char mod_id[MODVFS_MOD_ID_MAX + 1];
	mod_archive_t *archive;
	vfs_cache_entry_t *entries[MODVFS_MAX_CACHED_PER_MOUNT];
	s32 entry_count;
};

static std::mutex s_Lock;
static vfs_mount_t s_Mounts[MODVFS_MAX_MOUNTS];
static s32 s_MountCount;
static vfs_cache_entry_t *s_LruHead; // most recently used
static vfs_cache_entry_t *s_LruTail;
static u64 s_CapBytes = (u64)MODVFS_DEFAULT_CAP_MB << 20;
static u64 s_BytesResident;
static u64 s_BytesEvicted;
static u64 s_Hits;
static u64 s_Misses;
static s32 s_EntriesResident;

// [SECTION] cache

static void s_lruUnlink(vfs_cache_entry_t *e)
{
	if (e->prevLRU) {
		e->prevLRU->nextLRU = e->nextLRU;
	} else {
		s_LruHead = e->nextLRU;
	}
	if (e->nextLRU) {
		e->nextLRU->prevLRU = e->prevLRU;
	} else {
		s_LruTail = e->prevLRU;
	}
	e->prevLRU = e->nextLRU = nullptr;
}

static void s_lruPushFront(vfs_cache_entry_t *e)
{
	e->prevLRU = nullptr;
	e->nextLRU = s_LruHead;
	if (s_LruHead) {
		s_LruHead->prevLRU = e;
	}
	s_LruHead = e;
	if (!s_LruTail) {
		s_LruTail = e;
	}
}

static void s_freeCacheEntry(vfs_cache_entry_t *e)
{
	free(e->relPath);
	free(e->bytes);
	free(e);
}

/* Drops e from its mount's list (the mount's last entry takes its place) and the LRU list. */
static void s_dropCacheEntry(vfs_cache_entry_t *e)
{
	vfs_mount_t *m = e->mount;
	for (s32 i = 0; i < m->entry_count; i++) {
		if (m->entries[i] == e) {
			m->entries[i] = m->entries[--m->entry_count];
			m->entries[m->entry_count] = nullptr;
			break;
		}
	}
	s_lruUnlink(e);
	s_BytesResident -= e->size;
	s_EntriesResident--;
}

static void evictUntilFits(u64 incoming)
{
	while (s_LruTail && s_BytesResident + incoming > s_CapBytes) {
		vfs_cache_entry_t *e = s_LruTail;
		s_dropCacheEntry(e);
		s_BytesEvicted += e->size;
		s_freeCacheEntry(e);
	}
}

static vfs_cache_entry_t *s_findCached(vfs_mount_t *m, const char *relPath)
{
	for (s32 i = 0; i < m->entry_count; i++) {
		if (strcmp(m->entries[i]->relPath, relPath) == 0) {
			return m->entries[i];
		}
	}
	return nullptr;
}

/* Caches a copy of data under relPath; failures only skip the caching. */
static void s_cacheStore(vfs_mount_t *m, const char *relPath, const u8 *data, u32 size)
{
	if (m->entry_count >= MODVFS_MAX_CACHED_PER_MOUNT || s_findCached(m, relPath)) {
		return;
	}
	evictUntilFits(size);
	vfs_cache_entry_t *e = (vfs_cache_entry_t *)calloc(1, sizeof(vfs_cache_entry_t));
	if (!e) {
		return;
	}
	e->relPath = strdup(relPath);
	e->bytes = (u8 *)malloc((size_t)size + 1);
	if (!e->relPath || !e->bytes) {
		s_freeCacheEntry(e);
		return;
	}
	memcpy(e->bytes, data, size);
	e->bytes[size] = 0;
	e->size = size;
	e->mount = m;
	m->entries[m->entry_count++] = e;
	s_lruPushFront(e);
	s_BytesResident += size;
	s_EntriesResident++;
}

static u8 *s_copyTerminated(const u8 *data, u32 size)
{
	u8 *out = (u8 *)malloc((size_t)size + 1);
	if (out) {
		memcpy(out, data, size);
		out[size] = 0;
	}
	return out;
}

// [SECTION] mounts

static vfs_mount_t *s_findMount(const char *mod_id)
{
	for (s32 i = 0; i < s_MountCount; i++) {
		if (strcmp(s_Mounts[i].mod_id, mod_id) == 0) {
			return &s_Mounts[i];
		}
	}
	return nullptr;
}

void modVfsInit(void)
{
}

s32 modVfsMount(const char *mod_id, mod_archive_t *archive)
{
	if (!mod_id || !mod_id[0] || !archive) {
		return 0;
	}
	std::lock_guard<std::mutex> guard(s_Lock);
	if (s_findMount(mod_id)) {
		sysLogPrintf(LOG_WARNING, "modvfs: mount '%s' already exists -- ignoring", mod_id);
		return 0;
	}
	if (s_MountCount >= MODVFS_MAX_MOUNTS) {
		sysLogPrintf(LOG_WARNING, "modvfs: mount table full -- '%s' rejected", mod_id);
		return 0;
	}
	vfs_mount_t *m = &s_Mounts[s_MountCount++];
	memset(m, 0, sizeof(*m));
	snprintf(m->mod_id, sizeof(m->mod_id), "%s", mod_id);
	m->archive = archive;
	sysLogPrintf(LOG_NOTE, "modvfs: mounted '%s' -- %d archive entries indexed", m->mod_id, modArchiveGetEntryCount(archive));
	return 1;
}

void modVfsUnmount(const char *mod_id)
{
	if (!mod_id) {
		return;
	}
	std::lock_guard<std::mutex> guard(s_Lock);
	vfs_mount_t *m = s_findMount(mod_id);
	if (!m) {
		return;
	}
	char id[MODVFS_MOD_ID_MAX + 1];
	memcpy(id, m->mod_id, sizeof(id));
	while (m->entry_count > 0) {
		vfs_cache_entry_t *e = m->entries[0];
		s_dropCacheEntry(e);
		s_freeCacheEntry(e);
	}
	// Close the gap without reordering: later mounts keep their precedence.
	s32 slot = (s32)(m - s_Mounts);
	for (s32 i = slot; i + 1 < s_MountCount; i++) {
		s_Mounts[i] = s_Mounts[i + 1];
		for (s32 k = 0; k < s_Mounts[i].entry_count; k++) {
			s_Mounts[i].entries[k]->mount = &s_Mounts[i];
		}
	}
	s_MountCount--;
	memset(&s_Mounts[s_MountCount], 0, sizeof(vfs_mount_t));
	sysLogPrintf(LOG_NOTE, "modvfs: unmounted '%s' (%d mounts remain)", id, s_MountCount);
}

void modVfsUnmountAll(void)
{
	// All at once, in mount order: unmounting the first mount again and
	// again would move every later mount (8 KiB each) every time.
	std::lock_guard<std::mutex> guard(s_Lock);
	const s32 count = s_MountCount;
	for (s32 i = 0; i < count; i++) {
		vfs_mount_t *m = &s_Mounts[i];
		while (m->entry_count > 0) {
			vfs_cache_entry_t *e = m->entries[0];
			s_dropCacheEntry(e);
			s_freeCacheEntry(e);
		}
		sysLogPrintf(LOG_NOTE, "modvfs: unmounted '%s' (%d mounts remain)", m->mod_id, count - 1 - i);
	}
	memset(s_Mounts, 0, sizeof(vfs_mount_t) * (size_t)count);
	s_MountCount = 0;
}

void modVfsShutdown(void)
{
	modVfsUnmountAll();
}

void modVfsGetStats(mod_vfs_stats_t *out)
{
	if (!out) {
		return;
	}
	std::lock_guard<std::mutex> guard(s_Lock);
	out->hits = s_Hits;
	out->misses = s_Misses;
	out->bytes_resident = s_BytesResident;
	out->bytes_evicted_total = s_BytesEvicted;
	out->cap_bytes = s_CapBytes;
	out->entries_resident = s_EntriesResident;
	out->mounts_active = s_MountCount;
}

void modVfsSetCacheCapMB(s32 mb)
{
	std::lock_guard<std::mutex> guard(s_Lock);
	s_CapBytes = (u64)(mb < 0 ? 0 : mb) << 20;
	evictUntilFits(0);
}

// [SECTION] resolution

/* Splits "outer::entry" (both non-empty, outer shorter than 1025); false for a plain path. */
static bool s_splitNested(const char *relPath, char *outer, size_t outerCap, const char **entry)
{
	const char *sep = fsNestedArchiveSeparator(relPath);
	if (!sep) {
		return false;
	}
	size_t len = (size_t)(sep - relPath);
	const char *rest = sep + 2;
	while (*rest == '/' || *rest == '\\') {
		rest++;
	}
	if (len == 0 || len > FS_PATH_MAX || len >= outerCap || !*rest) {
		return false;
	}
	memcpy(outer, relPath, len);
	outer[len] = '\0';
	*entry = rest;
	return true;
}

static void *resolveFromMount(const char *mod_id, const char *relPath, u32 *outSize);

/* x.zip::y: y extracted from the mount's (cached) x.zip; the entry text is used whole. */
static void *s_resolveNested(const char *mod_id, const char *outer, const char *entry, u32 *outSize)
{
	u32 outerSize = 0;
	u8 *outerBytes = (u8 *)resolveFromMount(mod_id, outer, &outerSize);
	if (!outerBytes) {
		return nullptr;
	}
	char name[FS_PATH_MAX + 1];
	size_t n = strlen(entry);
	void *inner = nullptr;
	if (n <= FS_PATH_MAX) {
		for (size_t i = 0; i <= n; i++) {
			name[i] = entry[i] == '\\' ? '/' : entry[i];
		}
		inner = modArchiveExtractMemAlloc(outerBytes, outerSize, name, outSize);
	}
	free(outerBytes);
	if (!inner) {
		return nullptr;
	}
	u32 size = outSize ? *outSize : 0;
	u8 *out = (u8 *)realloc(inner, (size_t)size + 1);
	if (!out) {
		free(inner);
		return nullptr;
	}
	out[size] = 0;
	return out;
}

static void *resolveFromMount(const char *mod_id, const char *relPath, u32 *outSize)
{
	char outer[FS_PATH_MAX + 1];
	const char *entry = nullptr;
	if (s_splitNested(relPath, outer, sizeof(outer), &entry)) {
		return s_resolveNested(mod_id, outer, entry, outSize);
	}

	mod_archive_t *archive;
	s32 idx;
	{
		std::lock_guard<std::mutex> guard(s_Lock);
		vfs_mount_t *m = s_findMount(mod_id);
		if (!m) {
			return nullptr;
		}
		vfs_cache_entry_t *hit = s_findCached(m, relPath);
		if (hit) {
			s_Hits++;
			s_lruUnlink(hit);
			s_lruPushFront(hit);
			u8 *copy = s_copyTerminated(hit->bytes, hit->size);
			if (copy && outSize) {
				*outSize = hit->size;
			}
			return copy;
		}
		archive = m->archive;
		idx = modArchiveFindEntry(archive, relPath);
		if (idx < 0) {
			return nullptr;
		}
	}

	u32 size = 0;
	u8 *data = (u8 *)modArchiveExtractAlloc(archive, idx, &size);
	if (!data) {
		return nullptr;
	}
	{
		std::lock_guard<std::mutex> guard(s_Lock);
		s_Misses++;
		vfs_mount_t *m = s_findMount(mod_id);
		if (m && m->archive == archive) {
			s_cacheStore(m, relPath, data, size);
		}
	}
	u8 *out = (u8 *)realloc(data, (size_t)size + 1);
	if (!out) {
		free(data);
		return nullptr;
	}
	out[size] = 0;
	if (outSize) {
		*outSize = size;
	}
	return out;
}

/* The ids of the mounts in search order, taken under the lock. */
static s32 s_snapshotIds(char ids[MODVFS_MAX_MOUNTS][MODVFS_MOD_ID_MAX + 1])
{
	std::lock_guard<std::mutex> guard(s_Lock);
	for (s32 i = 0; i < s_MountCount; i++) {
		memcpy(ids[i], s_Mounts[i].mod_id, sizeof(ids[i]));
	}
	return s_MountCount;
}

void *modVfsResolveAnyAlloc(const char *relPath, u32 *outSize, char *outModId, s32 outModIdCap)
{
	if (!relPath || !relPath[0]) {
		return nullptr;
	}
	char ids[MODVFS_MAX_MOUNTS][MODVFS_MOD_ID_MAX + 1];
	s32 count = s_snapshotIds(ids);
	for (s32 i = 0; i < count; i++) {
		void *bytes = resolveFromMount(ids[i], relPath, outSize);
		if (bytes) {
			if (outModId && outModIdCap > 0) {
				snprintf(outModId, (size_t)outModIdCap, "%s", ids[i]);
			}
			return bytes;
		}
	}
	return nullptr;
}

void *modVfsResolveAllocFromMount(const char *mod_id, const char *relPath, u32 *outSize)
{
	if (!mod_id || !relPath || !relPath[0]) {
		return nullptr;
	}
	return resolveFromMount(mod_id, relPath, outSize);
}

/* Size of relPath in the first mount that has it, or -1. */
static s64 s_sizeOf(const char *relPath)
{
	if (!relPath || !relPath[0]) {
		return -1;
	}
	char outer[FS_PATH_MAX + 1];
	const char *entry = nullptr;
	bool nested = s_splitNested(relPath, outer, sizeof(outer), &entry);
	char ids[MODVFS_MAX_MOUNTS][MODVFS_MOD_ID_MAX + 1];
	s32 count = s_snapshotIds(ids);
	for (s32 i = 0; i < count; i++) {
		if (nested) {
			u32 size = 0;
			void *bytes = resolveFromMount(ids[i], relPath, &size);
			if (bytes) {
				free(bytes);
				return size;
			}
			continue;
		}
		std::lock_guard<std::mutex> guard(s_Lock);
		vfs_mount_t *m = s_findMount(ids[i]);
		s32 idx = m ? modArchiveFindEntry(m->archive, relPath) : -1;
		if (idx >= 0) {
			return modArchiveGetEntrySize(m->archive, idx);
		}
	}
	return -1;
}

s32 modVfsCanResolve(const char *relPath)
{
	return s_sizeOf(relPath) >= 0 ? 1 : 0;
}

s32 modVfsGetSize(const char *relPath)
{
	s64 size = s_sizeOf(relPath);
	return size > 0x7FFFFFFF ? 0x7FFFFFFF : (s32)size;
}
