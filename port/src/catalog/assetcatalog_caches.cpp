/*
 * Runtime caches and number maps: between the game's numbers (body 86,
 * model 312, stage-table row 24, ROM file 409) and catalog ids.
 *
 * catalogBuildRuntimeCaches fills, once after registration, a table of
 * 32 types x 1024 runtime numbers and two 256-cell selectors (multiplayer
 * bodies and heads). Cells hold pool positions, not pointers: a cell whose
 * entry is no longer occupied (dropped by ClearMods) or lies past the pool
 * counts as empty and the scans answer, so a dropped mod entry is never
 * returned. Scans hold the catalog lock and walk the pool in order.
 *
 * [SECTION] tables and build
 * [SECTION] runtime-number maps
 * [SECTION] scans by field
 * [SECTION] handles by ROM file number
 */
#include <string.h>

#include "assetcatalog_internal.h"
#include "assetcatalog_svc.h"
#include "catalog_readable_ids.h"
#include "game/weapontypes.h"
#include "system.h"

namespace {

// [SECTION] tables and build

constexpr s32 kTypes = ASSET_TYPE_COUNT;
constexpr s32 kNumbers = 1024;
constexpr s32 kSelector = 256;

s32 s_RuntimeCache[kTypes][kNumbers];
s32 s_MpBodyIdCache[kSelector];
s32 s_MpHeadIdCache[kSelector];
bool s_CachesBuilt = false;

using Lock = std::lock_guard<std::recursive_mutex>;

/* The occupied entry at a cached position, or null. Caller holds the lock. */
asset_entry *s_cell(s32 pos)
{
	asset_entry *e = pos >= 0 ? catalogPoolAtLocked(pos) : nullptr;
	return e && e->occupied ? e : nullptr;
}

void s_clearTables()
{
	memset(s_RuntimeCache, 0xFF, sizeof(s_RuntimeCache));
	memset(s_MpBodyIdCache, 0xFF, sizeof(s_MpBodyIdCache));
	memset(s_MpHeadIdCache, 0xFF, sizeof(s_MpHeadIdCache));
}

/* First selector pass: the multiplayer table's rows k = 0..rows-1 by their numbers. */
template <typename Row>
void s_selectorFromTable(s32 *selector, const Row *rows, s32 count, asset_type_e type, s16 Row::*num)
{
	for (s32 k = 0; k < count; k++) {
		const s32 n = rows[k].*num;
		if ((u32)n >= (u32)kNumbers) {
			selector[k] = -1;
			continue;
		}
		const s32 pos = s_RuntimeCache[type][n];
		selector[k] = pos;
		asset_entry *e = s_cell(pos);
		if (e && e->enabled) {
			e->mp_index = (s16)k;
		}
	}
}

/* Second pass: every enabled entry of the type in pool order takes the next index. */
s32 s_selectorFromPool(s32 *selector, asset_type_e type, const char *what)
{
	s32 counter = 0;
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		asset_entry *e = catalogPoolAtLocked(pos);
		if (!e->occupied || !e->enabled || e->type != type) {
			continue;
		}
		if (counter > kSelector - 1) {
			sysLogPrintf(LOG_WARNING, "CATALOG: %s '%s' mp_index %d out of private selector cache range", what, e->id,
					e->mp_index);
			continue;
		}
		e->mp_index = (s16)counter;
		selector[counter++] = pos;
	}
	return counter;
}

const char *s_idAt(s32 pos)
{
	const asset_entry *e = s_cell(pos);
	return e ? e->id : nullptr;
}

} // namespace

void catalogBuildRuntimeCaches(void)
{
	Lock lock(catalogRegistryLock());
	s_clearTables();
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (e->occupied && (u32)e->type < (u32)kTypes && (u32)e->runtime_index < (u32)kNumbers) {
			s_RuntimeCache[e->type][e->runtime_index] = pos;
		}
	}
	s_selectorFromTable(s_MpBodyIdCache, g_MpBodies, NUM_MPBODIES, ASSET_BODY, &mpbody::bodynum);
	s_selectorFromTable(s_MpHeadIdCache, g_MpHeads, NUM_MPHEADS, ASSET_HEAD, &mphead::headnum);
	const s32 bodies = s_selectorFromPool(s_MpBodyIdCache, ASSET_BODY, "body");
	const s32 heads = s_selectorFromPool(s_MpHeadIdCache, ASSET_HEAD, "head");
	s_CachesBuilt = true;
	sysLogPrintf(LOG_NOTE, "[CATALOG] Runtime caches built: %d body selector IDs, %d head selector IDs", bodies, heads);
}

void catalogDropRuntimeCachesLocked(void)
{
	s_clearTables();
	s_CachesBuilt = false;
}

const char *catalogFindMpIndexedAssetId(asset_type_e type, s32 mpIdx)
{
	Lock lock(catalogRegistryLock());
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (e->occupied && e->type == type && e->mp_index == mpIdx) {
			return e->id;
		}
	}
	return nullptr;
}

namespace {

const char *s_selector(const s32 *selector, asset_type_e type, s32 mpIdx)
{
	if ((u32)mpIdx >= (u32)kSelector) {
		return nullptr;
	}
	{
		Lock lock(catalogRegistryLock());
		if (s_CachesBuilt) {
			if (const char *id = s_idAt(selector[mpIdx])) {
				return id;
			}
		}
	}
	return catalogFindMpIndexedAssetId(type, mpIdx);
}

} // namespace

const char *catalogMpBodyId(s32 mpIdx)
{
	return s_selector(s_MpBodyIdCache, ASSET_BODY, mpIdx);
}

const char *catalogMpHeadId(s32 mpIdx)
{
	return s_selector(s_MpHeadIdCache, ASSET_HEAD, mpIdx);
}

// [SECTION] runtime-number maps

const char *catalogIdByRuntime(asset_type_e type, s32 runtimeIndex)
{
	if ((u32)type >= (u32)kTypes || (u32)runtimeIndex >= (u32)kNumbers) {
		return nullptr;
	}
	Lock lock(catalogRegistryLock());
	if (s_CachesBuilt) {
		if (const char *id = s_idAt(s_RuntimeCache[type][runtimeIndex])) {
			return id;
		}
	}
	const char *found = nullptr;
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (e->occupied && e->type == type && e->runtime_index == runtimeIndex) {
			found = e->id; // the last one in pool order
		}
	}
	return found;
}

s32 catalogIdsByRuntime(asset_type_e type, const char **out, s32 count)
{
	if (!out || count <= 0) {
		return 0;
	}
	for (s32 i = 0; i < count; i++) {
		out[i] = nullptr;
	}
	if ((u32)type >= (u32)kTypes) {
		return 0;
	}
	const s32 n = count < kNumbers ? count : kNumbers;
	// One walk of the pool answers every number; asking number by number
	// walks the whole pool each time.
	Lock lock(catalogRegistryLock());
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (e->occupied && e->type == type && (u32)e->runtime_index < (u32)n) {
			out[e->runtime_index] = e->id; // the last one in pool order
		}
	}
	s32 found = 0;
	for (s32 i = 0; i < n; i++) {
		if (s_CachesBuilt) {
			if (const char *id = s_idAt(s_RuntimeCache[type][i])) {
				out[i] = id;
			}
		}
		found += out[i] ? 1 : 0;
	}
	return found;
}

const char *catalogStageIdByStageTableIndex(s32 stageTableIndex)
{
	return catalogIdByRuntime(ASSET_MAP, stageTableIndex);
}

const char *catalogModelIdByModelnum(s32 modelnum)
{
	return catalogIdByRuntime(ASSET_MODEL, modelnum);
}

const char *catalogBodyIdByBodynum(s32 bodynum)
{
	return catalogIdByRuntime(ASSET_BODY, bodynum);
}

const char *catalogHeadIdByHeadnum(s32 headnum)
{
	return catalogIdByRuntime(ASSET_HEAD, headnum);
}

// [SECTION] scans by field

namespace {

/* The id of the first occupied entry of the type matching pred, in pool order. */
template <typename Pred>
const char *s_firstWhere(asset_type_e type, Pred pred)
{
	Lock lock(catalogRegistryLock());
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (e->occupied && e->type == type && pred(e)) {
			return e->id;
		}
	}
	return nullptr;
}

/* A weapon entry standing for a runtime weapon number: its own slot, or its multiplayer row's number. */
bool s_weaponMatches(const asset_entry *e, s32 weaponNum)
{
	if (e->runtime_index == weaponNum) {
		return true;
	}
	const s32 row = e->ext.weapon.weapon_id;
	return row >= 0 && row <= 50 && g_MpWeapons[row].weaponnum == weaponNum;
}

} // namespace

const char *catalogGameModeIdByScenarioIndex(s32 scenarioIndex)
{
	if (scenarioIndex < 0) {
		return nullptr;
	}
	if (const char *id = catalogIdByRuntime(ASSET_GAMEMODE, scenarioIndex)) {
		return id;
	}
	return s_firstWhere(ASSET_GAMEMODE, [=](const asset_entry *e) { return e->ext.gamemode.mode_id == scenarioIndex; });
}

const char *catalogStageIdByStagenum(s32 stagenum)
{
	return s_firstWhere(ASSET_MAP, [=](const asset_entry *e) { return e->ext.map.stagenum == stagenum; });
}

const char *catalogStageIdBySoloStageIndex(s32 soloStageIndex)
{
	if ((u32)soloStageIndex >= (u32)NUM_SOLOSTAGES) {
		return nullptr;
	}
	return catalogStageIdByStagenum((s32)g_SoloStages[soloStageIndex].stagenum);
}

const char *catalogWeaponIdByMpWeaponId(s32 mpWeaponId)
{
	if (mpWeaponId < 0) {
		return nullptr;
	}
	return s_firstWhere(ASSET_WEAPON, [=](const asset_entry *e) { return e->ext.weapon.weapon_id == mpWeaponId; });
}

const char *catalogWeaponIdByRuntimeWeaponNum(s32 weaponNum)
{
	if (weaponNum >= CATALOG_CUSTOM_WEAPON_BASE && weaponNum < CATALOG_CUSTOM_WEAPON_BASE + CATALOG_CUSTOM_WEAPON_SLOTS) {
		Lock lock(catalogRegistryLock());
		const char *found = nullptr;
		const s32 size = catalogPoolSizeLocked();
		for (s32 pos = 0; pos < size; pos++) {
			const asset_entry *e = catalogPoolAtLocked(pos);
			if (e->occupied && e->type == ASSET_WEAPON && !e->bundled && e->source_filenum > 0 &&
					s_weaponMatches(e, weaponNum)) {
				found = e->id; // the last mod weapon wins
			}
		}
		if (found) {
			return found;
		}
	}
	if (const char *id = catalogIdByRuntime(ASSET_WEAPON, weaponNum)) {
		return id;
	}
	return s_firstWhere(ASSET_WEAPON, [=](const asset_entry *e) { return s_weaponMatches(e, weaponNum); });
}

const char *catalogIdBySourceFilenum(asset_type_e type, s32 sourceFilenum)
{
	if (sourceFilenum < 0) {
		return nullptr;
	}
	return s_firstWhere(type, [=](const asset_entry *e) { return e->source_filenum == sourceFilenum; });
}

// [SECTION] handles by ROM file number

namespace {

bool s_handleEquals(asset_data_handle_t a, asset_data_handle_t b)
{
	return a.provider == b.provider && a.opaque[0] == b.opaque[0] && a.opaque[1] == b.opaque[1];
}

} // namespace

asset_data_handle_t catalogHandleBySourceFilenum(asset_type_e type, s32 sourceFilenum)
{
	asset_data_handle_t fallback{};
	if (sourceFilenum < 1) {
		return fallback;
	}
	{
		Lock lock(catalogRegistryLock());
		const s32 size = catalogPoolSizeLocked();
		for (s32 pos = 0; pos < size; pos++) {
			const asset_entry *e = catalogPoolAtLocked(pos);
			if (!e->occupied || e->type != type || e->source_filenum != sourceFilenum) {
				continue;
			}
			const asset_data_handle_t h = catalogEffectiveHandle(e);
			if (assetHandleIsEmpty(h)) {
				continue;
			}
			if (h.provider == fileProvider()) {
				return h; // files on disk before ROM reads
			}
			if (assetHandleIsEmpty(fallback)) {
				fallback = h;
			}
		}
	}
	if (type == ASSET_MODEL) {
		char id[ASSET_ID_MAX];
		if (catalogReadableModelIdForFile(sourceFilenum, nullptr, "unlabeled", id, sizeof(id))) {
			const asset_entry *e = assetCatalogResolve(id);
			if (e) {
				const asset_data_handle_t h = catalogEffectiveHandle(e);
				if (h.provider == fileProvider()) {
					return h;
				}
			}
		}
	}
	return fallback;
}

asset_data_handle_t catalogHandleByModelSourceFilenum(asset_type_e preferredType, s32 sourceFilenum)
{
	if (sourceFilenum <= 0) {
		return asset_data_handle_t{};
	}
	if (preferredType != ASSET_NONE) {
		asset_data_handle_t h = catalogHandleBySourceFilenum(preferredType, sourceFilenum);
		if (!assetHandleIsEmpty(h)) {
			return h;
		}
	}
	static const asset_type_e order[] = {ASSET_MODEL, ASSET_BODY, ASSET_HEAD, ASSET_WEAPON, ASSET_PROP, ASSET_VEHICLE};
	for (asset_type_e t : order) {
		if (t == preferredType) {
			continue;
		}
		asset_data_handle_t h = catalogHandleBySourceFilenum(t, sourceFilenum);
		if (!assetHandleIsEmpty(h)) {
			return h;
		}
	}
	return asset_data_handle_t{};
}

const char *catalogIdBySourceHandle(asset_type_e type, asset_data_handle_t h)
{
	if (!h.provider) {
		return nullptr;
	}
	return s_firstWhere(type, [=](const asset_entry *e) {
		return s_handleEquals(e->source.primary, h) || (e->source.override.provider && s_handleEquals(e->source.override, h));
	});
}
