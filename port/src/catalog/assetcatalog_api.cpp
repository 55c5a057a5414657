/*
 * Typed queries of the asset catalog.
 *
 * Game code asks typed questions instead of reading entries: the body with
 * an id, the stage a peer named by its session wire id, the file number of
 * a body number, whether a head is unlocked. Every query zeroes its result
 * record first, so a miss leaves a zeroed record and one warning line.
 * Lookups by game number also raise the catalog health flag, which the
 * stage loader checks with catalogAssertHealthy. Accessors ending in
 * Checked log a miss once per new index.
 *
 * Wire ids come from peers: a stage result reads the stage-table row only
 * when the entry's runtime number lies inside the table.
 *
 * [SECTION] record fills
 * [SECTION] by id and by session id
 * [SECTION] unlock-aware iteration
 * [SECTION] body and head choices
 * [SECTION] by game number
 * [SECTION] per-number properties and Checked accessors
 * [SECTION] health
 */
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <vector>

#include "assetcatalog_internal.h"
#include "assetcatalog_svc.h"
#include "asset_source_debug.h"
#include "fs.h"
#include "game/weapontypes.h"
#include "lib/rng.h"
#include "romdata.h"
#include "system.h"

// Turns catalog entries into result records and single values, whether the caller holds a text id,
// a session id or a game number. The resolver macros generate functions that clear the record,
// find an entry, check its type and run the matching fill; number lookups first map the number to
// an id and then take the same text lookup. Misses by number, and unpopulated body or head slots,
// set the failure flag and message below, which stay set until catalogAssertHealthy or
// catalogClearHealth resets them. Head lists share one static buffer, so a returned list lasts
// only until the next list is built.
s32 g_CatalogFailure = 0;
// Detail of the latest failure only: the writers here overwrite it, so after two misses the health
// check prints the second.
char g_CatalogFailureMsg[256] = "";

namespace {

// [SECTION] record fills

inline s32 s_filenum(const asset_entry *e)
{
	// Folds every negative number to -1, so -7 becomes -1, while 0 and above pass through
	// unchanged.
	return e->source_filenum < 0 ? -1 : e->source_filenum;
}

// A template because the result records are separate types that share these field names. The
// record borrows the entry pointer and does not own it, so it is usable only while that entry
// stays in place.
template <typename R>
void s_fillCommon(R *out, const asset_entry *e)
{
	out->entry = e;
	out->filenum = s_filenum(e);
	out->handle = catalogEffectiveHandle(e);
	out->net_hash = e->net_hash;
	// Looked up from the entry's id here; the by-session resolvers afterwards overwrite it with
	// the session id they were asked for.
	out->session_id = sessionCatalogLookupWireId(e->id);
}

// Fills head records too: catalogResolveHead passes its own record type to this function, so that
// type must stay compatible with catalog_body_result_t.
void s_fillBody(catalog_body_result_t *out, const asset_entry *e)
{
	s_fillCommon(out, e);
	out->model_scale = e->model_scale;
	out->display_name = e->id;
}

void s_fillModel(catalog_model_result_t *out, const asset_entry *e)
{
	s_fillCommon(out, e);
	out->modelnum = e->runtime_index;
}

void s_fillProp(catalog_prop_result_t *out, const asset_entry *e)
{
	s_fillCommon(out, e);
	out->prop_type = e->ext.prop.prop_type;
}

// File numbers of 0 and below mean no ROM file, and give an empty handle instead of a provider
// handle.
asset_data_handle_t s_romHandleOr(s32 filenum)
{
	return filenum > 0 ? romProviderHandle(filenum) : asset_data_handle_t{};
}

// Does its own common part because a stage has five files instead of one. The file ids and handles
// come from the g_Stages row picked by runtime_index: with 10 rows, index 9 reads a row, while 10
// or -1 takes the else branch.
void s_fillStage(catalog_stage_result_t *out, const asset_entry *e)
{
	out->entry = e;
	// catalogResolveStageBySession also passes ASSET_ARENA entries, so moving stagenum in either
	// the map or the arena layout would break this read.
	out->stagenum = e->ext.map.stagenum; // arena.stagenum sits at the same place
	out->net_hash = e->net_hash;
	out->session_id = sessionCatalogLookupWireId(e->id);
	if (g_Stages && e->runtime_index >= 0 && e->runtime_index < g_NumStages) {
		const stagetableentry &row = g_Stages[e->runtime_index];
		out->bgfileid = row.bgfileid;
		out->padsfileid = row.padsfileid;
		out->setupfileid = row.setupfileid;
		out->mpsetupfileid = row.mpsetupfileid;
		out->tilefileid = row.tilefileid;
		out->bg_handle = s_romHandleOr(out->bgfileid);
		out->pads_handle = s_romHandleOr(out->padsfileid);
		out->setup_handle = s_romHandleOr(out->setupfileid);
		out->mpsetup_handle = s_romHandleOr(out->mpsetupfileid);
		out->tile_handle = s_romHandleOr(out->tilefileid);
	} else {
		// Without a table row only the background can name a file, from the entry's own source
		// number. The five handles are not assigned here and stay zeroed from the caller's memset,
		// which therefore has to run before this fill.
		out->bgfileid = s_filenum(e);
		out->padsfileid = out->setupfileid = out->mpsetupfileid = out->tilefileid = -1;
	}
}

// Picks the handle in rising order of preference: the entry's effective handle from s_fillCommon,
// then the handle of the model entry with the same source file, and first of all the weapon's own
// model file when its path can be interned.
void s_fillWeapon(catalog_weapon_result_t *out, const asset_entry *e)
{
	s_fillCommon(out, e);
	out->mp_weapon_id = e->ext.weapon.weapon_id;
	// Needs mp_weapon_id from the line above. With runtime_index -1 and weapon_id 5, the number is
	// g_MpWeapons[5].weaponnum; a weapon_id outside that table gives 0.
	out->weapon_num = e->runtime_index >= 0 ? e->runtime_index : catalogGetMpWeaponNum(out->mp_weapon_id);
	if (e->ext.weapon.model_file[0] && fileProviderInternPath(e->ext.weapon.model_file) > 0) {
		out->handle = fileProviderHandle(e->ext.weapon.model_file);
		return;
	}
	if (e->source_filenum > 0) {
		asset_data_handle_t h = catalogHandleByModelSourceFilenum(ASSET_MODEL, e->source_filenum);
		// An empty result must not replace the handle that s_fillCommon already set.
		if (!assetHandleIsEmpty(h)) {
			out->handle = h;
		}
	}
}

void s_fillAudio(catalog_audio_result_t *out, const asset_entry *e)
{
	out->entry = e;
	out->sound_id = e->ext.audio.sound_id;
	out->category = e->ext.audio.category;
	out->file_path = e->ext.audio.file_path;
}

// [SECTION] by id and by session id

/* The enabled entry of the id when its type is accepted, else null after the warning. */
const asset_entry *s_byId(const char *id, asset_type_e type, const char *what)
{
	const asset_entry *e = assetCatalogResolve(id);
	if (!e || e->type != type) {
		sysLogPrintf(LOG_WARNING, "[CATALOG-ERROR] %s: '%s' not found or wrong type", what, id ? id : "(null)");
		return nullptr;
	}
	return e;
}

// Tries the local mapping of the session id first, and only when that gives nothing resolves the
// text id stored in the session row. The alt type lets a stage query accept an arena as well; the
// other callers pass the same type twice.
const asset_entry *s_bySession(u16 sessionId, asset_type_e type, asset_type_e alt, const char *what)
{
	const asset_entry *e = sessionCatalogLocalResolve(sessionId);
	if (!e) {
		const session_catalog_entry_t *row = sessionCatalogLookupEntry(sessionId);
		if (row && row->catalog_id[0]) {
			char id[ASSET_ID_MAX];
			catalogCopyText(id, sizeof(id), row->catalog_id, 63); // a peer's row need not be terminated
			e = assetCatalogResolve(id);
		}
	}
	// Checks the outcome of either route. A local hit of the wrong type is rejected here and is
	// not retried through the row's text id.
	if (!e || (e->type != type && e->type != alt)) {
		sysLogPrintf(LOG_WARNING, "[CATALOG-ERROR] %s: id %u not resolved or wrong type", what, (unsigned)sessionId);
		return nullptr;
	}
	return e;
}

} // namespace

// The record is cleared before the lookup so that every failing path leaves zeroes. A null out
// still runs the lookup and its warning but returns 0, so 0 means that no record was filled, not
// always that the id is unknown. The function's own name goes into the log text through #fn.
#define CATALOG_BY_ID(fn, rec, type, fill) \
	s32 fn(const char *id, rec *out) \
	{ \
		if (out) { \
			memset(out, 0, sizeof(*out)); \
		} \
		const asset_entry *e = s_byId(id, type, #fn); \
		if (!e || !out) { \
			return 0; \
		} \
		fill(out, e); \
		return 1; \
	}

CATALOG_BY_ID(catalogResolveBody, catalog_body_result_t, ASSET_BODY, s_fillBody)
CATALOG_BY_ID(catalogResolveHead, catalog_head_result_t, ASSET_HEAD, s_fillBody)
CATALOG_BY_ID(catalogResolveStage, catalog_stage_result_t, ASSET_MAP, s_fillStage)
CATALOG_BY_ID(catalogResolveModel, catalog_model_result_t, ASSET_MODEL, s_fillModel)
CATALOG_BY_ID(catalogResolveProp, catalog_prop_result_t, ASSET_PROP, s_fillProp)
CATALOG_BY_ID(catalogResolveWeapon, catalog_weapon_result_t, ASSET_WEAPON, s_fillWeapon)
CATALOG_BY_ID(catalogResolveAudio, catalog_audio_result_t, ASSET_AUDIO, s_fillAudio)

#define CATALOG_BY_SESSION(fn, rec, type, alt, fill) \
	s32 fn(u16 sessionId, rec *out) \
	{ \
		if (out) { \
			memset(out, 0, sizeof(*out)); \
		} \
		const asset_entry *e = s_bySession(sessionId, type, alt, #fn); \
		if (!e || !out) { \
			return 0; \
		} \
		fill(out, e); \
		out->session_id = sessionId; \
		return 1; \
	}

CATALOG_BY_SESSION(catalogResolveBodyBySession, catalog_body_result_t, ASSET_BODY, ASSET_BODY, s_fillBody)
CATALOG_BY_SESSION(catalogResolveHeadBySession, catalog_head_result_t, ASSET_HEAD, ASSET_HEAD, s_fillBody)
CATALOG_BY_SESSION(catalogResolveStageBySession, catalog_stage_result_t, ASSET_MAP, ASSET_ARENA, s_fillStage)
CATALOG_BY_SESSION(catalogResolvePropBySession, catalog_prop_result_t, ASSET_PROP, ASSET_PROP, s_fillProp)
CATALOG_BY_SESSION(catalogResolveWeaponBySession, catalog_weapon_result_t, ASSET_WEAPON, ASSET_WEAPON, s_fillWeapon)

const asset_entry *catalogResolveByNetHash(u32 netHash)
{
	// Adds no type check, so the caller has to look at the type of the returned entry before
	// reading its ext data.
	return assetCatalogResolveByNetHash(netHash);
}

// [SECTION] unlock-aware iteration

namespace {

// The type selects which ext member may be read. Types not listed have no unlock requirement and
// give 0, which s_isUnlocked treats as open.
s32 s_unlockFeature(const asset_entry *e)
{
	switch (e->type) {
	case ASSET_WEAPON: return e->ext.weapon.requirefeature;
	case ASSET_ARENA: return e->ext.arena.requirefeature;
	case ASSET_BODY: return e->ext.body.requirefeature;
	case ASSET_HEAD: return e->ext.head.requirefeature;
	case ASSET_GAMEMODE: return e->ext.gamemode.requirefeature;
	case ASSET_BOT_PROFILE: return e->ext.bot_profile.requirefeature;
	default: return 0;
	}
}

bool s_isUnlocked(const asset_entry *e)
{
	const s32 f = s_unlockFeature(e);
	return f == 0 || challengeIsFeatureUnlocked(f) != 0;
}

// A track whose unlockstage lies outside 0..16 is open from the start. Otherwise one nonzero best
// time among the stage's three slots is enough: times 0, 0 and 95 unlock it, three zeroes do not.
bool s_musicUnlocked(const asset_entry *e)
{
	const s32 stage = e->ext.audio.unlockstage;
	if (stage < 0 || stage > 16) {
		return true;
	}
	for (s32 d = 0; d < 3; d++) {
		if (gamefileGetBestTime(stage, d) != 0) {
			return true;
		}
	}
	return false;
}

// Travels through the catalog iterator's single userdata pointer, carrying the test, the caller's
// callback with its own userdata, and the running count.
struct FilterCtx {
	bool (*pred)(const asset_entry *);
	asset_iter_fn fn;
	void *userdata;
	s32 count;
};

// Sits between the catalog iterator and the caller's callback. Entries that fail the test are
// neither counted nor passed on, and a null fn makes it a pure counter.
void s_filterVisit(const asset_entry *e, void *ud)
{
	FilterCtx *c = (FilterCtx *)ud;
	if (!c->pred(e)) {
		return;
	}
	c->count++;
	if (c->fn) {
		c->fn(e, c->userdata);
	}
}

// Reads ext.audio without checking the type, so it may only be used while iterating ASSET_AUDIO,
// as both music functions do.
bool s_isMusicTrack(const asset_entry *e)
{
	return e->ext.audio.category == 1 && s_musicUnlocked(e);
}

} // namespace

void assetCatalogIterateUnlockedByType(asset_type_e type, asset_iter_fn fn, void *userdata)
{
	if (!fn) {
		return;
	}
	FilterCtx c{s_isUnlocked, fn, userdata, 0};
	assetCatalogIterateByType(type, s_filterVisit, &c);
}

s32 assetCatalogGetUnlockedCountByType(asset_type_e type)
{
	// Uses the same test as assetCatalogIterateUnlockedByType, so the count matches the number of
	// callbacks there as long as no unlock changes between the two calls.
	FilterCtx c{s_isUnlocked, nullptr, nullptr, 0};
	assetCatalogIterateByType(type, s_filterVisit, &c);
	return c.count;
}

void assetCatalogIterateUnlockedMusic(asset_iter_fn fn, void *userdata)
{
	if (!fn) {
		return;
	}
	FilterCtx c{s_isMusicTrack, fn, userdata, 0};
	assetCatalogIterateByType(ASSET_AUDIO, s_filterVisit, &c);
}

s32 assetCatalogGetUnlockedMusicCount(void)
{
	FilterCtx c{s_isMusicTrack, nullptr, nullptr, 0};
	assetCatalogIterateByType(ASSET_AUDIO, s_filterVisit, &c);
	return c.count;
}

// [SECTION] body and head choices

namespace {

// Result buffer of catalogGetBodyValidHeadIds, refilled from the start on each list. It holds
// pointers to id text owned elsewhere, so callers must neither free them nor keep the array across
// another call, including one made through catalogPickRandomHeadIdForBody.
const char *s_ValidHeadBuf[256];

struct HeadCollect {
	const char *rigClass;
	s32 count;
};

void s_collectHead(const asset_entry *e, void *ud)
{
	HeadCollect *c = (HeadCollect *)ud;
	// Heads beyond the 256th are dropped, which keeps the write inside the buffer. A head with no
	// rig class never matches, and the comparison is bounded by the field size, so it cannot run
	// past the field.
	if (c->count < 256 && e->id[0] && e->ext.head.rig_class[0] &&
			strncmp(e->ext.head.rig_class, c->rigClass, sizeof(e->ext.head.rig_class)) == 0) {
		s_ValidHeadBuf[c->count++] = e->id;
	}
}

} // namespace

const char *catalogGetBodyDefaultHead(const char *bodyId)
{
	if (!bodyId || !bodyId[0]) {
		return nullptr;
	}
	const asset_entry *e = assetCatalogResolve(bodyId);
	// Head number 1000 marks a body whose head is built in, so there is no separate head id to
	// return.
	if (!e || e->type != ASSET_BODY || e->ext.body.headnum < 0 || e->ext.body.headnum == 1000) {
		return nullptr;
	}
	return catalogHeadIdByHeadnum(e->ext.body.headnum);
}

const char *catalogGetBodyDisplayName(s32 mpbodynum)
{
	const asset_entry *e = assetCatalogResolve(catalogMpBodyId(mpbodynum));
	if (!e || e->type != ASSET_BODY || !e->ext.body.display_name[0]) {
		return nullptr;
	}
	return e->ext.body.display_name;
}

// Collects the heads whose rig class equals the body's. If there are none it falls back to a list
// holding just the default head, and if that is missing too it returns null with a count of 0.
// Unlocks are not considered here; catalogPickRandomHeadIdForBody applies them.
const char **catalogGetBodyValidHeadIds(const char *bodyId, s32 *outCount)
{
	if (outCount) {
		*outCount = 0;
	}
	if (!bodyId || !bodyId[0]) {
		return nullptr;
	}
	const asset_entry *body = assetCatalogResolve(bodyId);
	if (!body || body->type != ASSET_BODY) {
		return nullptr;
	}
	HeadCollect c{body->ext.body.rig_class, 0};
	// A body without a rig class skips the walk and goes straight to the fallback below. With
	// headnum 12 that gives a one-item list when head 12 has an id, with headnum 1000 no list at
	// all.
	if (body->ext.body.rig_class[0]) {
		assetCatalogIterateByType(ASSET_HEAD, s_collectHead, &c);
	}
	if (c.count == 0) {
		sysLogPrintf(LOG_WARNING,
				"CATALOG: body '%s' (rig_class=\"%s\") has no rig-compatible heads; falling back to catalogGetBodyDefaultHead",
				body->id, body->ext.body.rig_class);
		const char *def = catalogGetBodyDefaultHead(bodyId);
		if (def) {
			s_ValidHeadBuf[c.count++] = def;
		}
	}
	if (outCount) {
		*outCount = c.count;
	}
	return c.count ? s_ValidHeadBuf : nullptr;
}

// Answers whether the entry's model data can be found without loading it. The check depends on
// which provider owns the handle: ROM file presence, file size on disk, or the provider's own size
// callback.
s32 catalogEntryModelIsPresent(const asset_entry *e)
{
	if (!e) {
		return 0;
	}
	// An entry held to a public file source counts as absent whatever its handle says, so the
	// random head pick skips it.
	if (assetSourceDebugEntryRequiresPublicFileSource(e)) {
		return 0;
	}
	const asset_data_handle_t h = catalogEffectiveHandle(e);
	if (assetHandleIsEmpty(h)) {
		return 1; // nothing named to look at: the loader decides, as before
	}
	if (h.provider == romProvider()) {
		return romdataFileIsPresent(romProviderFilenum(h));
	}
	if (h.provider == fileProvider()) {
		// An extracted or a mod's archive: the outer file's size is a stat, where a member's would inflate it.
		const char *path = fileProviderPath(h);
		const char *sep = path ? fsNestedArchiveSeparator(path) : nullptr;
		if (!sep) {
			return path && fsFileSize(path) > 0;
		}
		char outer[FS_PATH_MAX];
		// Length of the path in front of the separator. Zero would leave no outer file name, and a
		// length equal to the buffer size would leave no room for the terminator, so both count as
		// absent.
		const size_t len = (size_t)(sep - path);
		if (len == 0 || len >= sizeof(outer)) {
			return 0;
		}
		memcpy(outer, path, len);
		outer[len] = '\0';
		return fsFileSize(outer) > 0;
	}
	// A provider that offers no size callback cannot confirm the data, so its entry counts as
	// absent.
	return h.provider->resolve_size && h.provider->resolve_size(h.provider, h) > 0;
}

const char *catalogPickRandomHeadIdForBody(const char *bodyId)
{
	s32 count = 0;
	const char **heads = catalogGetBodyValidHeadIds(bodyId, &count);
	if (!heads || count == 0) {
		return nullptr;
	}
	std::vector<const char *> unlocked;
	// Holds a filtered copy of the pointers, leaving the shared buffer as it was. Nothing in the
	// loop below may build another head list, because heads still points into that buffer.
	unlocked.reserve((size_t)count);
	for (s32 i = 0; i < count; i++) {
		const asset_entry *h = assetCatalogResolve(heads[i]);
		if (h && h->type == ASSET_HEAD && s_isUnlocked(h) && catalogEntryModelIsPresent(h)) {
			unlocked.push_back(heads[i]);
		}
	}
	if (unlocked.empty()) {
		// With no candidate left the default head is returned without the unlock and presence
		// tests; the result can still be null, for example for a body with a built-in head.
		return catalogGetBodyDefaultHead(bodyId);
	}
	// The empty case has to be gone by now, since a size of 0 would divide by zero. With three
	// candidates a random value of 10 picks index 1. The generator is advanced only when this
	// point is reached.
	const u32 pick = rngRandom() % (u32)unlocked.size();
	return unlocked[pick];
}

// Follows the body number to its entry, the entry's headnum to a head entry, and returns that
// head's mp_index. A break anywhere in the chain gives -1.
s32 catalogGetBodyDefaultMpHeadIdx(s32 mpbodynum)
{
	const asset_entry *body = assetCatalogResolve(catalogMpBodyId(mpbodynum));
	if (!body || body->type != ASSET_BODY || body->ext.body.headnum < 0) {
		return -1;
	}
	const asset_entry *head = assetCatalogResolve(catalogHeadIdByHeadnum(body->ext.body.headnum));
	if (!head || head->type != ASSET_HEAD) {
		return -1;
	}
	return head->mp_index;
}

// [SECTION] by game number

namespace {

// The format must take exactly one integer. Text longer than the message buffer is cut off, still
// terminated.
void s_healthFail(const char *fmt, s32 num)
{
	g_CatalogFailure = 1;
	snprintf(g_CatalogFailureMsg, sizeof(g_CatalogFailureMsg), fmt, num);
}

/* The enabled entry for a runtime number of the type, or null after the error and health failure. */
const asset_entry *s_byNumber(asset_type_e type, s32 num, const char *fn, const char *key, const char *detail)
{
	const asset_entry *e = assetCatalogResolve(catalogIdByRuntime(type, num));
	if (e && e->type == type) {
		return e;
	}
	// Logged on every miss, repeated numbers included; the once-per-new-index rule of the Checked
	// accessors covers only their own warning.
	sysLogPrintf(LOG_ERROR, "[CATALOG-FATAL] %s: %s=%d not in catalog", fn, key, num);
	s_healthFail(detail, num);
	return nullptr;
}

s32 s_filenumLogged(const asset_entry *e, s32 filenum)
{
	sysLogPrintf(LOG_VERBOSE, "CATALOG: %s (%d) → base", e->id, filenum);
	return filenum;
}

} // namespace

s32 catalogGetBodyFilenumByIndex(s32 bodynum)
{
	const asset_entry *e = s_byNumber(ASSET_BODY, bodynum, "catalogGetBodyFilenumByIndex", "bodynum",
			"CATALOG-FATAL: body bodynum=%d not found in catalog");
	// The two empty results differ: 0 means the number has no entry, while -1 means the entry
	// exists but has no source file number.
	return e ? s_filenumLogged(e, s_filenum(e)) : 0;
}

s32 catalogGetHeadFilenumByIndex(s32 headnum)
{
	// Has to come before the lookup, otherwise an ordinary body with a built-in head would raise
	// the health flag.
	if (headnum == 1000) {
		return 0; // the body's head is built in
	}
	const asset_entry *e = s_byNumber(ASSET_HEAD, headnum, "catalogGetHeadFilenumByIndex", "headnum",
			"CATALOG-FATAL: head headnum=%d not found in catalog");
	return e ? s_filenumLogged(e, s_filenum(e)) : 0;
}

f32 catalogGetBodyScaleByIndex(s32 bodynum)
{
	const asset_entry *e = s_byNumber(ASSET_BODY, bodynum, "catalogGetBodyScaleByIndex", "bodynum",
			"CATALOG-FATAL: body scale bodynum=%d not found in catalog");
	// A miss gives 1.0, so a caller that multiplies by the scale leaves the model size unchanged
	// instead of collapsing it to zero.
	return e ? e->model_scale : 1.0f;
}

s32 catalogGetStageResultByIndex(s32 stageindex, catalog_stage_result_t *out)
{
	if (out) {
		// Cleared here as well because an unknown number never reaches catalogResolveStage, which
		// does its own clearing.
		memset(out, 0, sizeof(*out));
	}
	const asset_entry *e = s_byNumber(ASSET_MAP, stageindex, "catalogGetStageResultByIndex", "stageindex",
			"CATALOG-FATAL: stage stageindex=%d not found in catalog");
	// Passes the id on so that number and id queries fill the record in the same way. A null out
	// therefore gives 0 even for a known stage.
	return e ? catalogResolveStage(e->id, out) : 0;
}

s32 catalogResolveModelByModelnum(s32 modelnum, catalog_model_result_t *out)
{
	if (out) {
		memset(out, 0, sizeof(*out));
	}
	const asset_entry *e = s_byNumber(ASSET_MODEL, modelnum, "catalogResolveModelByModelnum", "modelnum",
			"CATALOG-FATAL: model modelnum=%d not found in catalog");
	return e ? catalogResolveModel(e->id, out) : 0;
}

s32 catalogGetModelFilenumByModelnum(s32 modelnum)
{
	const asset_entry *e = s_byNumber(ASSET_MODEL, modelnum, "catalogGetModelFilenumByModelnum", "modelnum",
			"CATALOG-FATAL: model modelnum=%d not found in catalog");
	// Returns the source number as stored, without the folding to -1 that the body and head
	// versions apply.
	return e ? s_filenumLogged(e, e->source_filenum) : 0;
}

s32 catalogGetPropFilenumByIndex(s32 propnum)
{
	// Prop numbers are looked up as model numbers, so a miss is logged and flagged under the model
	// function's name.
	return catalogGetModelFilenumByModelnum(propnum);
}

asset_data_handle_t catalogGetBodyHandle(s32 bodynum)
{
	const asset_entry *e = s_byNumber(ASSET_BODY, bodynum, "catalogGetBodyHandle", "bodynum",
			"CATALOG-FATAL: body bodynum=%d not found in catalog");
	return e ? catalogEffectiveHandle(e) : asset_data_handle_t{};
}

asset_data_handle_t catalogGetHeadHandle(s32 headnum)
{
	if (headnum == 1000) {
		return asset_data_handle_t{};
	}
	const asset_entry *e = s_byNumber(ASSET_HEAD, headnum, "catalogGetHeadHandle", "headnum",
			"CATALOG-FATAL: head headnum=%d not found in catalog");
	return e ? catalogEffectiveHandle(e) : asset_data_handle_t{};
}

asset_data_handle_t catalogGetModelHandle(s32 modelnum)
{
	const asset_entry *e = s_byNumber(ASSET_MODEL, modelnum, "catalogGetModelHandle", "modelnum",
			"CATALOG-FATAL: model modelnum=%d not found in catalog");
	return e ? catalogEffectiveHandle(e) : asset_data_handle_t{};
}

asset_data_handle_t catalogGetPropHandle(s32 propnum)
{
	return catalogGetModelHandle(propnum);
}

// [SECTION] per-number properties and Checked accessors

namespace {

/* The manager's record when populated; an in-range unpopulated slot raises the health flag. */
template <typename R>
R *s_recordChecked(R *rec, s32 num, const char *accessor, const char *fmt)
{
	// A record counts as populated when it has either a file number or a catalog id; one of the
	// two is enough.
	const bool populated = rec && (rec->filenum != 0 || rec->catalog_id[0]);
	// Only slots 0..183 can raise the flag. An empty record at 40 sets it and gives null, while
	// number 200 returns whatever the manager gave and leaves the flag alone, so callers still
	// test for null.
	if (num >= 0 && num <= 183 && !populated) {
		g_CatalogFailure = 1;
		// The format has to take the accessor name first and the number second.
		snprintf(g_CatalogFailureMsg, sizeof(g_CatalogFailureMsg), fmt, accessor, num);
		return nullptr;
	}
	return rec;
}

body_data_t *s_body(s32 bodynum, const char *accessor)
{
	return s_recordChecked(catalogManagerGetBodyByIndex(bodynum), bodynum, accessor,
			"CATALOG-MISS: %s bodynum=%d in-range but unregistered");
}

head_data_t *s_head(s32 headnum, const char *accessor)
{
	return s_recordChecked(catalogManagerGetHeadByIndex(headnum), headnum, accessor,
			"CATALOG-MISS: %s headnum=%d in-range but unregistered");
}

/* Logs a miss of an accessor only when its index differs from the accessor's previous logged miss. */
void s_logMiss(std::atomic<s32> &lastBad, const char *accessor, s32 idx, s32 result)
{
	// The exchange stores the new index and reads the old one in a single step, so threads missing
	// on the same index do not each log it. Misses on 5, 5, 7, 5 log three lines, as only the
	// latest index is remembered.
	if (lastBad.exchange(idx) != idx) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: %s idx=%d reason=%s", accessor, idx, catalogCheckedResultName(result));
	}
}

s32 s_mpWeaponCheck(s32 idx)
{
	return idx < 0 || idx >= NUM_MPWEAPONS ? CATALOG_CHECKED_OOB : CATALOG_CHECKED_OK;
}

/* A body slot: out of 0..183, or in range without a populated record. */
s32 s_bodySlotCheck(s32 bodynum, const char *accessor)
{
	if (bodynum < 0 || bodynum > 183) {
		return CATALOG_CHECKED_OOB;
	}
	// An unpopulated slot also sets the health flag inside s_body, so a Checked accessor that
	// merely returns 0 can still make the next catalogAssertHealthy fail. An out-of-range number
	// does not.
	return s_body(bodynum, accessor) ? CATALOG_CHECKED_OK : CATALOG_CHECKED_UNPOPULATED;
}

} // namespace

const char *catalogCheckedResultName(s32 result)
{
	switch (result) {
	case CATALOG_CHECKED_OK: return "ok";
	case CATALOG_CHECKED_OOB: return "oob";
	case CATALOG_CHECKED_UNPOPULATED: return "unpopulated";
	default: return "unknown";
	}
}

// The value for a missing record can equal a real field value, so the result alone does not tell a
// miss from a stored 0. Callers who need the difference use a Checked accessor where there is one.
#define CATALOG_BODY_FIELD(fn, field, none) \
	s32 fn(s32 bodynum) \
	{ \
		const body_data_t *b = s_body(bodynum, #fn); \
		return b ? (s32)b->field : none; \
	}
#define CATALOG_HEAD_FIELD(fn, field) \
	s32 fn(s32 headnum) \
	{ \
		const head_data_t *h = s_head(headnum, #fn); \
		return h ? (s32)h->field : 0; \
	}

CATALOG_BODY_FIELD(catalogGetBodyIsMale, ismale, 0)
CATALOG_BODY_FIELD(catalogGetBodyType, type, 0)
CATALOG_BODY_FIELD(catalogGetBodyHeight, height, 0)
CATALOG_BODY_FIELD(catalogGetBodyCanVaryHeight, canvaryheight, 0)
CATALOG_BODY_FIELD(catalogGetBodyIsComplete, unk00_01, 0)
CATALOG_BODY_FIELD(catalogGetBodyHandFilenum, handfilenum, 0)
CATALOG_HEAD_FIELD(catalogGetHeadIsMale, ismale)
CATALOG_HEAD_FIELD(catalogGetHeadType, type)
CATALOG_HEAD_FIELD(catalogGetHeadHeight, height)

f32 catalogGetBodyAnimScale(s32 bodynum)
{
	const body_data_t *b = s_body(bodynum, "catalogGetBodyAnimScale");
	return b ? b->animscale : 1.0f;
}

// An index outside the table gives 0 without a log line or a health failure. s_fillWeapon relies
// on this when an entry carries a weapon_id that may be out of range.
#define CATALOG_MPWEAPON_FIELD(fn, field) \
	s32 fn(s32 idx) \
	{ \
		return idx >= 0 && idx < NUM_MPWEAPONS ? (s32)g_MpWeapons[idx].field : 0; \
	}

CATALOG_MPWEAPON_FIELD(catalogGetMpWeaponNum, weaponnum)
CATALOG_MPWEAPON_FIELD(catalogGetMpWeaponUnlockFeature, unlockfeature)
CATALOG_MPWEAPON_FIELD(catalogGetMpWeaponPriAmmoType, priammotype)
CATALOG_MPWEAPON_FIELD(catalogGetMpWeaponPriAmmoQty, priammoqty)
CATALOG_MPWEAPON_FIELD(catalogGetMpWeaponSecAmmoType, secammotype)
CATALOG_MPWEAPON_FIELD(catalogGetMpWeaponSecAmmoQty, secammoqty)

/* A Checked accessor: writes the default, checks the index, logs a new miss, else writes the value. */
#define CATALOG_CHECKED(fn, T, dflt, check, value) \
	s32 fn(s32 idx, T *out) \
	{ \
		static std::atomic<s32> s_lastBadIdx{-1}; \
		if (out) { \
			*out = dflt; \
		} \
		const s32 r = check; \
		if (r != CATALOG_CHECKED_OK) { \
			s_logMiss(s_lastBadIdx, #fn, idx, r); \
			return 0; \
		} \
		if (out) { \
			*out = value; \
		} \
		return 1; \
	}

CATALOG_CHECKED(catalogGetMpWeaponNumChecked, s32, 0, s_mpWeaponCheck(idx), catalogGetMpWeaponNum(idx))
CATALOG_CHECKED(catalogGetMpWeaponPriAmmoTypeChecked, s32, 0, s_mpWeaponCheck(idx), catalogGetMpWeaponPriAmmoType(idx))
CATALOG_CHECKED(catalogGetMpWeaponPriAmmoQtyChecked, s32, 0, s_mpWeaponCheck(idx), catalogGetMpWeaponPriAmmoQty(idx))
CATALOG_CHECKED(catalogGetBodyScaleChecked, f32, 1.0f, s_bodySlotCheck(idx, "catalogGetBodyScaleChecked"),
		catalogGetBodyScaleByIndex(idx))
CATALOG_CHECKED(catalogGetBodyAnimScaleChecked, f32, 1.0f, s_bodySlotCheck(idx, "catalogGetBodyAnimScaleChecked"),
		catalogGetBodyAnimScale(idx))
CATALOG_CHECKED(catalogGetBodyHandFilenumChecked, s32, 0, s_bodySlotCheck(idx, "catalogGetBodyHandFilenumChecked"),
		catalogGetBodyHandFilenum(idx))

namespace {

/* A model definition behind a slot check; a null definition is a "loadfail" miss. */
s32 s_modeldefChecked(std::atomic<s32> &lastBad, const char *fn, const char *key, s32 num, s32 check,
		struct modeldef *(*get)(s32), struct modeldef **out)
{
	if (out) {
		*out = nullptr;
	}
	// The getter is not called for a slot that failed its check, so the log names the slot problem
	// and not a load failure.
	if (check != CATALOG_CHECKED_OK) {
		s_logMiss(lastBad, fn, num, check);
		return 0;
	}
	struct modeldef *def = get(num);
	if (!def) {
		// Load failures share the remembered index with slot misses: if 12 is logged as
		// unpopulated and then fails to load, the second line is suppressed until another index
		// misses.
		if (lastBad.exchange(num) != num) {
			sysLogPrintf(LOG_WARNING, "CATALOG.MISS: %s %s=%d reason=loadfail", fn, key, num);
		}
		return 0;
	}
	if (out) {
		*out = def;
	}
	return 1;
}

} // namespace

s32 catalogGetBodyModeldefChecked(s32 bodynum, struct modeldef **out)
{
	// Static to this function, so its misses do not silence those of the other accessors.
	static std::atomic<s32> s_lastBadIdx{-1};
	return s_modeldefChecked(s_lastBadIdx, "catalogGetBodyModeldefChecked", "bodynum", bodynum,
			s_bodySlotCheck(bodynum, "catalogGetBodyModeldefChecked"), catalogGetBodyModeldef, out);
}

s32 catalogGetHeadModeldefChecked(s32 headnum, struct modeldef **out)
{
	static std::atomic<s32> s_lastBadIdx{-1};
	// 1000 lies outside 0..183 and would otherwise be logged as out of bounds, although a built-in
	// head is a normal case.
	if (headnum == 1000) {
		if (out) {
			*out = nullptr;
		}
		return 0; // the body's head is built in
	}
	// Starts as out of bounds, and s_head is asked only for numbers within range.
	s32 check = CATALOG_CHECKED_OOB;
	if (headnum >= 0 && headnum <= 183) {
		check = s_head(headnum, "catalogGetHeadModeldefChecked") ? CATALOG_CHECKED_OK : CATALOG_CHECKED_UNPOPULATED;
	}
	return s_modeldefChecked(s_lastBadIdx, "catalogGetHeadModeldefChecked", "headnum", headnum, check,
			catalogGetHeadModeldef, out);
}

s32 catalogGetStageResultByIndexChecked(s32 stageindex, catalog_stage_result_t *out)
{
	static std::atomic<s32> s_lastBadIdx{-1};
	catalog_stage_result_t tmp;
	// Resolves into a local record because the inner call returns 0 for a null out. This way a
	// caller can pass null just to ask whether the stage exists. The inner call clears tmp before
	// using it, and on a miss it has already logged an error and raised the health flag.
	if (catalogGetStageResultByIndex(stageindex, &tmp)) {
		if (out) {
			*out = tmp;
		}
		return 1;
	}
	if (out) {
		memset(out, 0, sizeof(*out));
	}
	if (s_lastBadIdx.exchange(stageindex) != stageindex) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: catalogGetStageResultByIndexChecked stageindex=%d reason=resolve",
				stageindex);
	}
	return 0;
}

// [SECTION] health

void catalogClearHealth(void)
{
	// The flag alone decides health; the message is emptied with it so that old detail is not
	// reported with a later failure.
	g_CatalogFailure = 0;
	g_CatalogFailureMsg[0] = '\0';
}

// Returns 1 when nothing has failed since the last reset. Otherwise it logs the checkpoint with
// the latest detail, stops the program if catalogHealthShouldFatal says so, and returns 0.
s32 catalogAssertHealthy(const char *checkpoint)
{
	if (g_CatalogFailure == 0) {
		return 1;
	}
	const char *where = checkpoint && checkpoint[0] ? checkpoint : "(unspecified)";
	const char *detail = g_CatalogFailureMsg[0] ? g_CatalogFailureMsg : "(no detail)";
	sysLogPrintf(LOG_ERROR, "CATALOG.HEALTH: FAIL at %s -- %s", where, detail);
	if (catalogHealthShouldFatal(g_CatalogFailure, assetSourceDebugOnlyType() != 0)) {
		sysFatalError("CATALOG.HEALTH: %s -- %s", where, detail);
	}
	// Must follow the last use of detail, which points into the message buffer being cleared. When
	// execution continues, the failure is reported once and the next checkpoint starts fresh.
	catalogClearHealth();
	return 0;
}
