/*
 * The arena manager: 47 rows by arena number, built from the enabled arena
 * entries of the catalog, replaced by the loader pool's record when the
 * pool holds one, or by a registered override.
 */
#include <stdio.h>
#include <string.h>

#include "catalogmgr.h"
#include "loaderpool.h"
#include "system.h"

namespace {

// One row per arena number, in static storage. The getters return pointers into this table, so a
// row's address stays valid, but its contents change on init, register, unregister or a pool
// refresh.
arena_data_t s_Arenas[CATALOG_MGR_ARENAS];
bool s_ArenasInited = false;

void s_copyText(char *dst, size_t size, const char *src)
{
	// snprintf cuts a long text to fit and still terminates it. A null source, such as a missing
	// slug, becomes an empty string.
	snprintf(dst, size, "%s", src ? src : "");
}

/* Fills a row from a catalog entry's arena fields. */
void s_fillFromEntry(arena_data_t *row, const asset_entry *e)
{
	// arena_index isn't written here, so callers set it themselves before or after clearing the
	// row.
	s_copyText(row->catalog_id, sizeof(row->catalog_id), e->id);
	const char *slug = catalogMgrArenaSlugFromIdPure(e->id);
	s_copyText(row->slug, sizeof(row->slug), slug);
	s_copyText(row->category, sizeof(row->category), e->category);
	row->stagenum = (s16)e->ext.arena.stagenum;
	row->requirefeature = e->ext.arena.requirefeature;
	row->name_langid = e->ext.arena.name_langid;
	row->load_mode = e->ext.arena.load_mode;
}

void s_initEntry(const asset_entry *e, void *)
{
	if (e->runtime_index < 0 || e->runtime_index >= CATALOG_MGR_ARENAS) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.ARENA.MISS: init id=\"%s\" runtime_index=%d out of range", e->id,
				e->runtime_index);
		return;
	}
	// If two entries share a runtime_index, the one iterated last keeps the row.
	s_fillFromEntry(&s_Arenas[e->runtime_index], e);
}

void s_ensure()
{
	if (!s_ArenasInited) {
		catalogManagerArenaInit();
	}
}

/* The arena entry of an id, or null. */
const asset_entry *s_arenaEntry(const char *id)
{
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	// An id that resolves to another asset type counts as not found.
	return e && e->type == ASSET_ARENA ? e : nullptr;
}

} // namespace

extern "C" {

s32 catalogMgrArenaIsInRangePure(s32 index)
{
	return index >= 0 && index < CATALOG_MGR_ARENAS ? 1 : 0;
}

u32 catalogMgrArenaCategoryToMaskPure(const char *category)
{
	// Each category has its own bit, so masks can be combined with OR. The match is exact and
	// case-sensitive; null or an unknown name gives 0.
	static const struct {
		const char *name;
		u32 mask;
	} k_Masks[] = {{"Vantis", 1}, {"Classic", 2}, {"Bonus", 4}, {"Solo Missions", 8}};
	for (const auto &m : k_Masks) {
		if (category && strcmp(category, m.name) == 0) {
			return m.mask;
		}
	}
	return 0;
}

const char *catalogMgrArenaSlugFromIdPure(const char *catalogId)
{
	const char *colon = catalogId ? strchr(catalogId, ':') : nullptr;
	// For "x:arena_abc", colon + 1 starts the six-character prefix and colon[7] is 'a', so the
	// result is "abc". A bare "x:arena_" gives null. The result points into the caller's string
	// and lives only as long as it.
	if (!colon || strncmp(colon + 1, "arena_", 6) != 0 || !colon[7]) {
		return nullptr;
	}
	return colon + 7;
}

void catalogManagerArenaInit(void)
{
	// Clearing the whole table also drops registered overrides.
	memset(s_Arenas, 0, sizeof(s_Arenas));
	for (s32 i = 0; i < CATALOG_MGR_ARENAS; i++) {
		s_Arenas[i].arena_index = (s16)i;
	}
	assetCatalogIterateByType(ASSET_ARENA, s_initEntry, nullptr);
	s_ArenasInited = true;
	sysLogPrintf(LOG_NOTE, "CATALOG.MGR.ARENA.LOAD: init complete count=%d (parity-period bridge)", CATALOG_MGR_ARENAS);
}

s32 catalogManagerArenaCount(void)
{
	return CATALOG_MGR_ARENAS;
}

arena_data_t *catalogManagerGetArenaByIndex(s32 index)
{
	if (!catalogMgrArenaIsInRangePure(index)) {
		return nullptr;
	}
	s_ensure();
	if (loaderPoolArenasActive()) {
		if (const arena_data *p = loaderPoolGetArena(index)) {
			// The pool's record is copied in again on each call, so while the pool is active it
			// replaces an override registered for the same index.
			s_Arenas[index] = *p;
		}
	}
	return &s_Arenas[index];
}

arena_data_t *catalogManagerGetArenaAt(s32 index)
{
	return catalogManagerGetArenaByIndex(index);
}

arena_data_t *catalogManagerGetArenaById(const char *catalogId)
{
	if (!catalogId || !catalogId[0]) {
		return nullptr;
	}
	const asset_entry *e = s_arenaEntry(catalogId);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.ARENA.MISS: catalog_id=\"%s\" not registered", catalogId);
		return nullptr;
	}
	if (!catalogMgrArenaIsInRangePure(e->runtime_index)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.ARENA.MISS: catalog_id=\"%s\" runtime_index=%d invalid", catalogId,
				e->runtime_index);
		return nullptr;
	}
	return catalogManagerGetArenaByIndex(e->runtime_index);
}

arena_data_t *catalogManagerGetArenaByStagenum(s32 stagenum)
{
	s_ensure();
	for (s32 i = 0; i < CATALOG_MGR_ARENAS; i++) {
		// Rows no entry has filled have an empty catalog_id; without this test their zero stagenum
		// would match a search for stage 0. The lowest matching index wins, and the pool isn't
		// consulted here.
		if (s_Arenas[i].catalog_id[0] && s_Arenas[i].stagenum == (s16)stagenum) {
			return &s_Arenas[i];
		}
	}
	return nullptr;
}

void catalogManagerRegisterArena(const char *catalogId, const arena_data_t *record)
{
	if (!catalogId || !record) {
		return;
	}
	const asset_entry *e = s_arenaEntry(catalogId);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.ARENA.MISS: register id=\"%s\" not in catalog", catalogId);
		return;
	}
	if (!catalogMgrArenaIsInRangePure(e->runtime_index)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.ARENA.MISS: register id=\"%s\" arena_index=%d invalid", catalogId,
				e->runtime_index);
		return;
	}
	// The table must be built before the write, or the first later lookup would run init and wipe
	// the override.
	s_ensure();
	arena_data_t &row = s_Arenas[e->runtime_index];
	row = *record;
	// Index and id come from the catalog entry, whatever the record holds, so the row stays
	// consistent with its position.
	row.arena_index = (s16)e->runtime_index;
	s_copyText(row.catalog_id, sizeof(row.catalog_id), e->id);
	sysLogPrintf(LOG_NOTE, "CATALOG.MGR.ARENA.OVERRIDE: id=\"%s\" arena_index=%d", catalogId, e->runtime_index);
}

void catalogManagerUnregisterArena(const char *catalogId)
{
	const asset_entry *e = s_arenaEntry(catalogId);
	if (!e || !catalogMgrArenaIsInRangePure(e->runtime_index)) {
		return;
	}
	s_ensure();
	arena_data_t &row = s_Arenas[e->runtime_index];
	memset(&row, 0, sizeof(row));
	row.arena_index = (s16)e->runtime_index;
	// Removing an override restores the row from the catalog entry instead of leaving it empty.
	s_fillFromEntry(&row, e);
}

void catalogManagerArenaShutdown(void)
{
	// Rows keep their contents until the next access that calls s_ensure, which rebuilds them.
	s_ArenasInited = false;
}

} // extern "C"
