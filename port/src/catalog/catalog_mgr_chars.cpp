/*
 * The body and head managers: 184 slots each (0..151 base numbers, 152..183
 * the private custom slots), built from the authored tables, replaced by
 * the loader pool's record when the pool holds one, and caching each
 * slot's model definition on first use through the catalog lifecycle.
 *
 * A custom slot a mod installed keeps its record: rebuilds and the loader
 * pool leave it alone, since nothing authored exists to refill it from.
 *
 * Index:
 *   [SECTION] the two tables
 *   [SECTION] build and refresh
 *   [SECTION] models
 *   [SECTION] bodies
 *   [SECTION] heads
 */
#include <stdio.h>
#include <string.h>

#include <type_traits>

#include "asset_source_debug.h"
#include "assetcatalog_base.h"
#include "assetcatalog_load.h"
#include "assetprovider.h"
#include "catalogmgr.h"
#include "lib/rng.h"
#include "loaderpool.h"
#include "system.h"

// [SECTION] the two tables

namespace {

/* What differs between the body and head managers. */
template <typename Rec, typename Pool, typename Authored>
struct Table {
	// Indexed directly by body or head number, so a pointer handed out by s_get points into this
	// array and a later call for the same number can rewrite the record behind it.
	Rec slots[CATALOG_MGR_HEADBODY_SLOTS];
	// Set by s_build and lowered by the shutdown calls. While it is false the next access through
	// s_ensure rebuilds the table.
	bool inited;
	const char *word;  /* "BODY" */
	asset_type_e type; /* ASSET_BODY */
	const Authored *(*lookup)(s32 num);
	s32 (*poolActive)(void);
	Pool *(*poolGet)(s32 num);
	// Writes the authored fields and empties the id, but leaves the number and the cached model
	// alone, so it can refresh a live slot.
	void (*fill)(Rec *slot, const Authored *a);
	// A pointer to member, so the shared templates can write bodynum or headnum without knowing
	// which record they hold.
	s16 Rec::*num;
};

// A null record fills the slot with zeros. For a custom slot, zero filenum plus empty catalog_id
// is the state s_get reports as null.
void s_fillBody(body_data_t *s, const body_authored_record_t *a)
{
	s->catalog_id[0] = '\0';
	s->ismale = a ? a->ismale : 0;
	s->unk00_01 = a ? a->unk00_01 : 0;
	s->canvaryheight = a ? a->canvaryheight : 0;
	s->type = a ? a->type : 0;
	s->height = a ? a->height : 0;
	s->filenum = a ? a->filenum : 0;
	s->scale = a ? a->scale : 0.0f;
	s->animscale = a ? a->animscale : 0.0f;
	s->handfilenum = a ? a->handfilenum : 0;
}

void s_fillHead(head_data_t *s, const head_authored_record_t *a)
{
	// An empty id also takes a custom slot out of s_isInstalledCustom, so the next rebuild may
	// clear it.
	s->catalog_id[0] = '\0';
	s->ismale = a ? a->ismale : 0;
	s->unk00_01 = a ? a->unk00_01 : 0;
	s->type = a ? a->type : 0;
	s->height = a ? a->height : 0;
	s->filenum = a ? a->filenum : 0;
	s->scale = a ? a->scale : 0.0f;
	s->animscale = a ? a->animscale : 0.0f;
}

using BodyTable = Table<body_data_t, body_data, body_authored_record_t>;
using HeadTable = Table<head_data_t, head_data, head_authored_record_t>;

// The initialisers follow the member order of Table, so a field added there must be added in the
// same place here and in s_Heads.
BodyTable s_Bodies = {{}, false, "BODY", ASSET_BODY, bodyDataLookupByBodynum, loaderPoolBodiesActive, loaderPoolGetBody,
		s_fillBody, &body_data_t::bodynum};
HeadTable s_Heads = {{}, false, "HEAD", ASSET_HEAD, headDataLookupByHeadnum, loaderPoolHeadsActive, loaderPoolGetHead,
		s_fillHead, &head_data_t::headnum};

bool s_inRange(s32 n)
{
	return n >= 0 && n < CATALOG_MGR_HEADBODY_SLOTS;
}

/* A custom slot holding a mod's record. */
template <typename Rec>
bool s_isInstalledCustom(const Rec &r, s32 n)
{
	// The number test matters because s_register writes an id into base slots too; an id protects
	// the record from 152 up, not below.
	return n >= CATALOG_MGR_HEADBODY_BASE && r.catalog_id[0];
}

// [SECTION] build and refresh

template <typename T>
void s_build(T &t)
{
	for (s32 n = 0; n < CATALOG_MGR_HEADBODY_SLOTS; n++) {
		auto &slot = t.slots[n];
		if (s_isInstalledCustom(slot, n)) {
			continue;
		}
		// This clears the cached model pointer along with the record, so the next model query for
		// the slot loads again.
		memset(&slot, 0, sizeof(slot));
		// Has to come after the memset, and fill does not write it.
		slot.*t.num = (s16)n;
		t.fill(&slot, t.lookup(n));
	}
	t.inited = true;
	const char *word = t.type == ASSET_BODY ? "BODY" : "HEAD";
	sysLogPrintf(LOG_NOTE, "CATALOG.MGR.%s.LOAD: init complete count=%d (parity-period bridge)", word,
			CATALOG_MGR_HEADBODY_BASE);
}

template <typename T>
void s_ensure(T &t)
{
	if (!t.inited) {
		s_build(t);
	}
}

// Sources are tried in order: an installed custom record as it stands, then the pool's record,
// then the authored table for base numbers. The choice is made afresh on each call, so a pool that
// becomes active after the build is picked up without a rebuild.
template <typename T>
auto *s_get(T &t, s32 n)
{
	using Rec = std::remove_reference_t<decltype(t.slots[0])>;
	if (!s_inRange(n)) {
		return (Rec *)nullptr;
	}
	s_ensure(t);
	Rec &slot = t.slots[n];
	if (!s_isInstalledCustom(slot, n) && t.poolActive()) {
		if (const auto *p = t.poolGet(n)) {
			// The copy below replaces the whole record, modeldef included. Without saving the
			// pointer, a plain record lookup would lose the cached model and force another load.
			struct modeldef *cached = slot.modeldef;
			// Only the sizes are compared. Two structs of equal size with fields in a different
			// order would still compile, so both must be changed together.
			static_assert(sizeof(*p) == sizeof(slot), "pool and manager records share one layout");
			memcpy(&slot, p, sizeof(slot));
			slot.modeldef = cached;
			return &slot;
		}
	}
	// Reached when the pool is inactive or has no record for n. If slot 10 was last filled from
	// the pool, it goes back to its authored values here and keeps its cached model.
	if (n < CATALOG_MGR_HEADBODY_BASE) {
		t.fill(&slot, t.lookup(n));
		return &slot;
	}
	// Either a file number or an id is enough to count as occupied: slot 160 with an id and
	// filenum 0 is returned, with neither it is null.
	return slot.filenum == 0 && !slot.catalog_id[0] ? (Rec *)nullptr : &slot;
}

template <typename T>
auto *s_getById(T &t, const char *id)
{
	using Rec = std::remove_reference_t<decltype(t.slots[0])>;
	if (!id || !id[0]) {
		return (Rec *)nullptr;
	}
	const asset_entry *e = assetCatalogResolve(id);
	// Bodies and heads resolve through the same catalog, so the type test stops a head's id from
	// indexing the body table.
	if (!e || e->type != t.type) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.%s.MISS: catalog_id=\"%s\" not registered", t.word, id);
		return (Rec *)nullptr;
	}
	if (!s_inRange(e->runtime_index)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.%s.MISS: catalog_id=\"%s\" runtime_index=%d invalid", t.word, id,
				e->runtime_index);
		return (Rec *)nullptr;
	}
	// Can still be null without a log line, when the id leads to an empty custom slot.
	return s_get(t, e->runtime_index);
}

template <typename T, typename Rec>
void s_register(T &t, const char *id, const Rec *record)
{
	if (!id || !record) {
		return;
	}
	const asset_entry *e = assetCatalogResolve(id);
	const char *numName = t.type == ASSET_BODY ? "bodynum" : "headnum";
	if (!e || e->type != t.type) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.%s.MISS: register id=\"%s\" not in catalog", t.word, id);
		return;
	}
	if (!s_inRange(e->runtime_index)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.%s.MISS: register id=\"%s\" %s=%d invalid", t.word, id, numName,
				e->runtime_index);
		return;
	}
	// Build before writing: a lazy build after the write would clear a base slot again.
	s_ensure(t);
	Rec &slot = t.slots[e->runtime_index];
	// Copies the caller's modeldef too, so a non-null one there is served as the cached model.
	slot = *record;
	// The catalog entry decides the number, not the record: one carrying 0 but registered under
	// runtime index 160 is stored with 160.
	slot.*t.num = (s16)e->runtime_index;
	snprintf(slot.catalog_id, sizeof(slot.catalog_id), "%s", e->id);
	sysLogPrintf(LOG_NOTE, "CATALOG.MGR.%s.OVERRIDE: id=\"%s\" %s=%d", t.word, id, numName, e->runtime_index);
}

// Puts the slot back to its authored state and drops its cached model. Unlike s_build it does not
// spare installed custom slots, since removing them is its purpose. The id must still resolve when
// this is called, otherwise the slot keeps its record.
template <typename T>
void s_unregister(T &t, const char *id)
{
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	if (!e || e->type != t.type || !s_inRange(e->runtime_index)) {
		return;
	}
	s_ensure(t);
	auto &slot = t.slots[e->runtime_index];
	memset(&slot, 0, sizeof(slot));
	slot.*t.num = (s16)e->runtime_index;
	t.fill(&slot, t.lookup(e->runtime_index));
}

// [SECTION] models

template <typename T>
struct modeldef *s_modeldef(T &t, s32 n, const char *id, s32 fallbackFilenum, asset_data_handle_t (*handleOf)(s32),
		const char *context)
{
	// There is no range check here; the callers have already tested n and built the table.
	auto &slot = t.slots[n];
	if (id && id[0] && catalogLoadTypedAsset(t.type, id)) {
		if (struct modeldef *def = catalogGetLoadedModeldef(id)) {
			slot.modeldef = def;
			return def;
		}
	}
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	// An entry whose primary source is the file provider stops here instead of falling back to the
	// handle. The slot stays empty, so the next query tries the load again.
	if (e && e->source.primary.provider && e->source.primary.provider == fileProvider()) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MGR.%s.MISS: catalog_id=\"%s\" public source modeldef conversion failed", t.word,
				id);
		return nullptr;
	}
	const asset_data_handle_t h = handleOf(n);
	assetSourceDebugFatalHandleFallback(t.type, context, id, h);
	// A null result is stored as well, which is the same as not loaded, so failures are not
	// remembered.
	slot.modeldef = modeldefLoadToNewFromHandle(h, fallbackFilenum);
	return slot.modeldef;
}

// A cached model wins before id or fallbackFilenum is looked at, which is why the body getter may
// pass a null id when the slot is filled.
template <typename T>
struct modeldef *s_cachedOrLoad(T &t, s32 n, const char *id, s32 fallbackFilenum, asset_data_handle_t (*handleOf)(s32),
		const char *context)
{
	return t.slots[n].modeldef ? t.slots[n].modeldef : s_modeldef(t, n, id, fallbackFilenum, handleOf, context);
}

template <typename T>
s32 s_isLoaded(const T &t, s32 n)
{
	// The range test must come first, as it guards the index. After a shutdown this reports 0 even
	// where a pointer is still in the slot.
	return s_inRange(n) && t.inited && t.slots[n].modeldef ? 1 : 0;
}

// Forgets the pointer without freeing the model definition; the next model query loads again.
template <typename T>
void s_reset(T &t, s32 n)
{
	if (s_inRange(n)) {
		t.slots[n].modeldef = nullptr;
	}
}

template <typename T>
void s_resetAll(T &t)
{
	for (auto &slot : t.slots) {
		slot.modeldef = nullptr;
	}
}

} // namespace

extern "C" {

// [SECTION] bodies

void catalogManagerBodyInit(void)
{
	s_build(s_Bodies);
}

s32 catalogManagerBodyCount(void)
{
	return CATALOG_MGR_HEADBODY_BASE;
}

/* Weak, like the head form: a test program may put records of its own in place. */
__attribute__((weak)) body_data_t *catalogManagerGetBodyByIndex(s32 bodynum)
{
	return s_get(s_Bodies, bodynum);
}

body_data_t *catalogManagerGetBodyAt(s32 index)
{
	// Pairs with the count for loops over base numbers: index 160 is null here, while
	// catalogManagerGetBodyByIndex can return that custom slot.
	return index >= 0 && index < CATALOG_MGR_HEADBODY_BASE ? s_get(s_Bodies, index) : nullptr;
}

body_data_t *catalogManagerGetBodyById(const char *catalogId)
{
	return s_getById(s_Bodies, catalogId);
}

struct modeldef *catalogManagerGetBodyModeldef(s32 bodynum)
{
	if (!s_inRange(bodynum)) {
		return nullptr;
	}
	s_ensure(s_Bodies);
	// The id is looked up only when a load will be needed.
	const char *id = s_Bodies.slots[bodynum].modeldef ? nullptr : catalogBodyIdByBodynum(bodynum);
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	return s_cachedOrLoad(s_Bodies, bodynum, id, e ? e->source_filenum : -1, catalogGetBodyHandle,
			"body manager modeldef fallback");
}

s32 catalogManagerBodyIsModeldefLoaded(s32 bodynum)
{
	return s_isLoaded(s_Bodies, bodynum);
}

void catalogManagerResetBodyModeldef(s32 bodynum)
{
	s_reset(s_Bodies, bodynum);
}

void catalogManagerResetAllBodyModeldefs(void)
{
	s_resetAll(s_Bodies);
}

void catalogManagerRegisterBody(const char *catalogId, const body_data_t *record)
{
	s_register(s_Bodies, catalogId, record);
}

void catalogManagerUnregisterBody(const char *catalogId)
{
	s_unregister(s_Bodies, catalogId);
}

void catalogManagerBodyShutdown(void)
{
	// Records stay in place until the next access rebuilds the table, and that rebuild skips
	// installed custom slots, so mod records survive a shutdown.
	s_Bodies.inited = false;
}

s32 catalogManagerBodyModeldefPassesSourceOnlyCheck(s32 bodynum, const char *catalogId, asset_data_handle_t h)
{
	(void)bodynum;
	assetSourceDebugFatalHandleFallback(ASSET_BODY, "body manager modeldef fallback", catalogId, h);
	return 1;
}

s32 catalogMgrBodyIsInRangePure(s32 bodynum)
{
	return s_inRange(bodynum) ? 1 : 0;
}

s32 catalogMgrBodyIsIntegratedHeadPure(u8 unk00_01)
{
	return unk00_01 == 1 ? 1 : 0;
}

// [SECTION] heads

void catalogManagerHeadInit(void)
{
	s_build(s_Heads);
}

s32 catalogManagerHeadCount(void)
{
	return CATALOG_MGR_HEADBODY_BASE;
}

__attribute__((weak)) head_data_t *catalogManagerGetHeadByIndex(s32 headnum)
{
	return s_get(s_Heads, headnum);
}

head_data_t *catalogManagerGetHeadAt(s32 index)
{
	return index >= 0 && index < CATALOG_MGR_HEADBODY_BASE ? s_get(s_Heads, index) : nullptr;
}

head_data_t *catalogManagerGetHeadById(const char *catalogId)
{
	return s_getById(s_Heads, catalogId);
}

struct modeldef *catalogManagerGetHeadModeldef(s32 headnum)
{
	if (!s_inRange(headnum)) {
		return nullptr;
	}
	s_ensure(s_Heads);
	if (s_Heads.slots[headnum].modeldef) {
		return s_Heads.slots[headnum].modeldef;
	}
	return s_cachedOrLoad(s_Heads, headnum, catalogHeadIdByHeadnum(headnum), (u16)catalogGetHeadFilenumByIndex(headnum),
			catalogGetHeadHandle, "head manager modeldef fallback");
}

s32 catalogManagerHeadIsModeldefLoaded(s32 headnum)
{
	return s_isLoaded(s_Heads, headnum);
}

void catalogManagerResetHeadModeldef(s32 headnum)
{
	s_reset(s_Heads, headnum);
}

void catalogManagerResetAllHeadModeldefs(void)
{
	s_resetAll(s_Heads);
}

void catalogManagerRegisterHead(const char *catalogId, const head_data_t *record)
{
	s_register(s_Heads, catalogId, record);
}

void catalogManagerUnregisterHead(const char *catalogId)
{
	s_unregister(s_Heads, catalogId);
}

void catalogManagerHeadShutdown(void)
{
	s_Heads.inited = false;
}

s32 catalogManagerHeadModeldefPassesSourceOnlyCheck(s32 headnum, const char *catalogId, asset_data_handle_t h)
{
	(void)headnum;
	assetSourceDebugFatalHandleFallback(ASSET_HEAD, "head manager modeldef fallback", catalogId, h);
	return 1;
}

s32 catalogMgrHeadIsInRangePure(s32 headnum)
{
	return s_inRange(headnum) ? 1 : 0;
}

s32 catalogMgrHeadIsGenderPoolEligiblePure(u8 ismale, u8 unk00_01, s32 wantMale)
{
	// Both sides are reduced to true or false before comparing, so wantMale 5 matches ismale 1. A
	// head with unk00_01 of 0 is never eligible.
	return unk00_01 != 0 && (ismale != 0) == (wantMale != 0) ? 1 : 0;
}

s32 catalogMgrHeadIsRandomGenderSentinelPure(s32 headnum)
{
	return headnum == CATALOG_MGR_RANDOM_HEAD ? 1 : 0;
}

// Reads the slots directly instead of through s_get, so it sees what the build or the last refresh
// left there. Custom heads are not drawn, as the loop ends at the base count.
static s32 s_pickRandomHead(s32 wantMale)
{
	s_ensure(s_Heads);
	s32 candidates[CATALOG_MGR_HEADBODY_BASE];
	s32 count = 0;
	for (s32 n = 0; n < CATALOG_MGR_HEADBODY_BASE; n++) {
		const head_data_t &h = s_Heads.slots[n];
		if (catalogMgrHeadIsGenderPoolEligiblePure(h.ismale, h.unk00_01, wantMale)) {
			candidates[count++] = n;
		}
	}
	// The test for zero avoids a modulo by zero and leaves the generator untouched when nothing
	// matches. With three candidates, a random value of 10 picks candidates[1].
	return count ? candidates[rngRandom() % (u32)count] : CATALOG_MGR_RANDOM_HEAD;
}

s32 catalogManagerHeadPickRandomMale(void)
{
	return s_pickRandomHead(1);
}

s32 catalogManagerHeadPickRandomFemale(void)
{
	return s_pickRandomHead(0);
}

} // extern "C"
