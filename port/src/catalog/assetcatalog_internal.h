#ifndef QV_ASSETCATALOG_INTERNAL_H
#define QV_ASSETCATALOG_INTERNAL_H
/* What the catalog's own files share: the registry lock and the id checks. */
#include <atomic>
#include <mutex>

#include "assetcatalog.h"

/* The registry's recursive lock; the slot tables take it too. */
std::recursive_mutex &catalogRegistryLock(void);

/*
 * 1 when the id fits an id buffer (at most 63 bytes). A longer id is
 * refused with a warning naming `what`: hashed whole but stored cut, it
 * could never be found again.
 */
bool catalogIdFits(const char *id, const char *what);

/*
 * Makes room for the next `ahead` new entries on the calling thread: the
 * pool gains its next chunk when they would not fit (allocated outside the
 * registry lock, the very chunk registration would add), and their pages
 * are mapped ahead of their first write (platMemPrefault; their contents
 * are never touched). A thread registering many entries in a row can so
 * leave allocation and page faults to another one. Does a bounded batch
 * per call; returns how many entries it mapped, 0 once `ahead` are ready.
 */
s32 catalogPrepareAhead(s32 ahead);

/* Copies at most `max` bytes of src (none for null) and terminates. */
void catalogCopyText(char *dst, size_t dstSize, const char *src, size_t max);

/*
 * Raw pool access for the catalog's own scans, under catalogRegistryLock():
 * the number of positions handed out, and the entry at a position (occupied
 * or not; null outside). Entries never move until assetCatalogInit.
 */
s32 catalogPoolSizeLocked(void);
asset_entry *catalogPoolAtLocked(s32 pos);

/*
 * Forgets the runtime tables and selectors (the lookups scan until the next
 * catalogBuildRuntimeCaches). Init and Clear call it under the registry lock:
 * their positions are handed out again to other entries, which a kept table
 * would answer for the numbers of the entries that stood there before.
 */
void catalogDropRuntimeCachesLocked(void);

/*
 * Frees an entry's payload (dependencies are not touched) and leaves it
 * without one. The registry calls it for entries that ClearMods drops and
 * for an id registered again, so their payloads never leak.
 */
void catalogLifecycleDropPayload(asset_entry *e);

/*
 * Rises with every registration, data-source change and generation: a cache
 * of entry fields built at one value holds while the value is unchanged.
 */
extern std::atomic<u32> g_CatalogChangeCount;
inline u32 catalogRegistryChangeCount(void)
{
	return g_CatalogChangeCount.load(std::memory_order_relaxed);
}

/*
 * The source policy's type as the load paths read it on every query: 0 when
 * off, else the same value assetSourceDebugOnlyType answers.
 */
extern s32 g_AssetSourceOnlyType;
inline s32 catalogSourceOnlyType(void)
{
	const s32 t = __atomic_load_n(&g_AssetSourceOnlyType, __ATOMIC_RELAXED);
	return t >= 1 && t <= 31 ? t : 0;
}

/* The metadata family of the load lifecycle (types whose payload is a runtime-active mark). */
bool catalogIsMetadataType(asset_type_e t);

/* Test seams of the dependency table: a failing growth, and its capacity. */
void catalogDepFailNextGrowthForTests(void);
s32 catalogDepCapacityForTests(void);

/* Test seams of the path pool: emptied (never in the program), and its path count. */
void fileProviderResetForTests(void);
s32 fileProviderPathCountForTests(void);
s32 fileProviderPathBytesForTests(void);

#endif
