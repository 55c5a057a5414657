/*
 * Catalog dependencies: for an owning id, the ids of the assets it needs
 * (a component's "deps", a projectile's entity, a body's animations). The
 * entry lifecycle releases an owner's dependencies with it and the match
 * manifest sends them to clients. Pairs keep their registration order;
 * pairs of base-game owners are never visited and survive a mod change.
 * Used by the boot job's thread while scanning and by the main thread
 * afterwards, never at once, so the table has no lock.
 */
#include <stdlib.h>
#include <string.h>

#include "assetcatalog_internal.h"
#include "system.h"

namespace {

struct s_DepPair {
	u32 owner_hash;
	char owner_id[64];
	char dep_id[64];
	s32 is_bundled;
};

s_DepPair *s_DepTable;
s32 s_DepCap;
s32 s_NumDepPairs;

/* A test seam: makes the next growth fail. */
bool s_FailNextGrowth;

} // namespace

void catalogDepFailNextGrowthForTests(void)
{
	s_FailNextGrowth = true;
}

void catalogDepRegister(const char *ownerId, const char *depId, s32 isBundled)
{
	if (!ownerId || !ownerId[0] || !depId || !depId[0]) {
		return;
	}
	if (!catalogIdFits(ownerId, "dependency owner") || !catalogIdFits(depId, "dependency")) {
		return;
	}
	const u32 hash = assetCatalogHashId(ownerId);
	for (s32 i = 0; i < s_NumDepPairs; i++) {
		const s_DepPair &p = s_DepTable[i];
		if (p.owner_hash == hash && strcmp(p.owner_id, ownerId) == 0 && strcmp(p.dep_id, depId) == 0) {
			return;
		}
	}
	if (s_NumDepPairs >= s_DepCap) {
		const s32 cap = s_DepCap ? s_DepCap * 2 : 256;
		s_DepPair *grown = s_FailNextGrowth ? nullptr : (s_DepPair *)realloc(s_DepTable, sizeof(s_DepPair) * (size_t)cap);
		s_FailNextGrowth = false;
		if (!grown) {
			sysLogPrintf(LOG_WARNING, "CATALOG-DEPS: realloc failed (cap=%d), dropping dep '%s' -> '%s'", s_DepCap, ownerId,
					depId);
			return;
		}
		s_DepTable = grown;
		s_DepCap = cap;
	}
	s_DepPair &p = s_DepTable[s_NumDepPairs++];
	p.owner_hash = hash;
	catalogCopyText(p.owner_id, sizeof(p.owner_id), ownerId, 63);
	catalogCopyText(p.dep_id, sizeof(p.dep_id), depId, 63);
	p.is_bundled = isBundled;
}

void catalogDepForEach(const char *ownerId, CatalogDepIterFn fn, void *userdata)
{
	if (!ownerId || !ownerId[0] || !fn) {
		return;
	}
	const u32 hash = assetCatalogHashId(ownerId);
	for (s32 i = 0; i < s_NumDepPairs; i++) {
		const s_DepPair &p = s_DepTable[i];
		if (!p.is_bundled && p.owner_hash == hash && strcmp(p.owner_id, ownerId) == 0) {
			fn(p.dep_id, userdata);
		}
	}
}

void catalogDepClearMods(void)
{
	s32 kept = 0;
	for (s32 i = 0; i < s_NumDepPairs; i++) {
		if (s_DepTable[i].is_bundled) {
			s_DepTable[kept++] = s_DepTable[i];
		}
	}
	s_NumDepPairs = kept;
}

void catalogDepClear(void)
{
	free(s_DepTable);
	s_DepTable = nullptr;
	s_DepCap = 0;
	s_NumDepPairs = 0;
}

s32 catalogDepCount(void)
{
	return s_NumDepPairs;
}

s32 catalogDepCapacityForTests(void)
{
	return s_DepCap;
}
