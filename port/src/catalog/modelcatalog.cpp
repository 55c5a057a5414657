/*
 * The model catalog: metadata rows for body and head numbers, validated
 * loads, safe lookups with base-game fallbacks, and the thumbnail ring.
 *
 * A validated load has no signal handler: the file loader converts and
 * checks every model (the model validator), so a corrupt model comes back
 * as no model definition instead of a fault. That refusal makes the row
 * INVALID with the loader's reason.
 *
 * Index:
 *   [SECTION] table
 *   [SECTION] build
 *   [SECTION] validation
 *   [SECTION] safe lookups
 *   [SECTION] thumbnails
 *   [SECTION] summary
 */
#include "modelcatalog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "assetprovider.h"
#include "game/lang.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "modmgr.h"
#include "romdata.h"
#include "system.h"

// [SECTION] table

namespace {

// Keeps one metadata row per head or body number, so that number is the row's index. catalogInit
// fills the rows without loading a model; catalogValidateOne later loads a row's model and settles
// its status, called by catalogValidateAll or on demand by the safe lookups, which swap an
// unusable number or id for a base-game one. Thumbnails run beside this: requests enter a ring,
// and catalogPollThumbnails passes them one at a time to the GUI preview and stores the texture id
// in the row. catalogInit has to run first, since s_CatalogCount is 0 until then and no index is
// in range.
modelcatalog_entry_t s_Catalog[MODELCAT_MAX];
s32 s_CatalogCount = 0;
bool s_Initialized = false;
s32 s_NumValidBodies = 0, s_NumValidHeads = 0;
s32 s_BodyMpToCatalog[256], s_HeadMpToCatalog[256];

// The ring holds at most 255 requests, because head equal to tail has to mean empty.
constexpr s32 k_ThumbSlots = 256;
s32 s_ThumbQueue[k_ThumbSlots];
s32 s_ThumbQHead = 0, s_ThumbQTail = 0;
// Row whose preview was requested and is not yet baked, or -1 when the preview is free.
s32 s_ThumbActive = -1;

const char k_FallbackBodyId[] = "base:vantis_combat";
const char k_FallbackHeadId[] = "base:head_vantis_combat";

// Also true for gaps, the zeroed rows below s_CatalogCount that neither authoring table filled.
bool s_inTable(s32 n)
{
	return n >= 0 && n < s_CatalogCount;
}

/* A multiplayer list's length, clamped to 0..256. */
s32 s_clampList(s32 total, const char *what)
{
	// The limit matches the 256-entry maps: 300 becomes 256 with a warning, while -1 becomes 0
	// silently, so loops over the list simply do not run.
	if (total > 256) {
		sysLogPrintf(LOG_WARNING, "CATALOG: %s() returned %d, clamping to %d", what, total, 256);
		return 256;
	}
	return total < 0 ? 0 : total;
}

// An UNCHECKED row counts as usable here, so a caller that needs a real verdict has to validate
// first, as s_safe does. The index is not checked.
bool s_usable(s32 n)
{
	return s_Catalog[n].status != MODELCAT_STATUS_INVALID && s_Catalog[n].status != MODELCAT_STATUS_MISSING;
}

const char *s_statusWord(u8 status)
{
	switch (status) {
	case MODELCAT_STATUS_VALID: return "OK";
	case MODELCAT_STATUS_CLAMPED: return "CLAMPED";
	case MODELCAT_STATUS_INVALID: return "INVALID";
	case MODELCAT_STATUS_MISSING: return "MISSING";
	default: return "?";
	}
}

} // namespace

extern "C" {

// [SECTION] build

void catalogInit(void)
{
	sysLogPrintf(LOG_NOTE, "CATALOG: initializing model catalog (metadata only)...");
	sysLogPrintf(LOG_NOTE, "CATALOG: head+body authoring tables: heads=%d bodies=%d", g_HeadData ? g_HeadDataCount : 0,
			g_BodyData ? g_BodyDataCount : 0);
	memset(s_Catalog, 0, sizeof(s_Catalog));
	// The maps start at -1 because 0 is a real row number.
	for (s32 i = 0; i < 256; i++) {
		s_BodyMpToCatalog[i] = s_HeadMpToCatalog[i] = -1;
	}
	s_CatalogCount = s_NumValidBodies = s_NumValidHeads = 0;
	catalogFlushThumbnailQueue();

	const s32 mpHeads = s_clampList(modmgrGetTotalHeads(), "modmgrGetTotalHeads");
	const s32 mpBodies = s_clampList(modmgrGetTotalBodies(), "modmgrGetTotalBodies");
	for (s32 n = 0; n < MODELCAT_MAX; n++) {
		const head_authored_record_t *h = headDataLookupByHeadnum(n);
		const body_authored_record_t *b = bodyDataLookupByBodynum(n);
		if (!h && !b) {
			continue;
		}
		modelcatalog_entry_t &e = s_Catalog[n];
		// The head record wins when both tables know the number. The hand file and canvaryheight
		// come from body records only and stay 0 on a head row.
		if (h) {
			e.filenum = h->filenum;
			e.ismale = h->ismale;
			e.type = h->type;
			e.height = (u8)h->height;
			// scale keeps the authored value for good, while correctedScale is replaced by the
			// model's own scale on validation; catalogLogSummary prints both side by side.
			e.scale = e.correctedScale = h->scale;
			e.animscale = h->animscale;
		} else {
			e.filenum = b->filenum;
			e.ismale = b->ismale;
			e.type = b->type;
			e.height = (u8)b->height;
			e.scale = e.correctedScale = b->scale;
			e.animscale = b->animscale;
			e.canvaryheight = b->canvaryheight;
			e.handfilenum = b->handfilenum;
		}
		e.category = 1;
		// A row is category 1 unless the multiplayer head list names its number. Validation and
		// thumbnails later pick the asset type from this value, not from the authoring table that
		// filled the row.
		for (s32 i = 0; i < mpHeads; i++) {
			const mphead *m = modmgrGetHead(i);
			if (m && m->headnum == n) {
				e.category = 0;
				break;
			}
		}
		e.mpIndex = -1;
		for (s32 i = 0; i < mpBodies && e.mpIndex < 0; i++) {
			const mpbody *m = modmgrGetBody(i);
			// langGet is asked only for a matching body. An empty or null name does not end the
			// search, so a later list entry for the same body can still supply one.
			const char *name = m && m->bodynum == n ? langGet(m->name) : nullptr;
			if (name && name[0]) {
				snprintf(e.displayName, sizeof(e.displayName), "%s", name);
				e.mpIndex = i;
			}
		}
		// Runs only if no named body matched, since the loop condition needs mpIndex to be still
		// negative. The label uses the row number, not the list position.
		for (s32 i = 0; i < mpHeads && e.mpIndex < 0; i++) {
			const mphead *m = modmgrGetHead(i);
			if (m && m->headnum == n) {
				snprintf(e.displayName, sizeof(e.displayName), "Head %d", n);
				e.mpIndex = i;
			}
		}
		if (e.mpIndex < 0) {
			snprintf(e.displayName, sizeof(e.displayName), "Model %d", n);
		}
		// The upper bound keeps the write inside the 256-entry maps. These counts cover listed
		// rows whatever their status, until catalogValidateAll recounts them.
		if (e.mpIndex >= 0 && e.mpIndex <= 255) {
			if (e.category == 1) {
				s_BodyMpToCatalog[e.mpIndex] = n;
				s_NumValidBodies++;
			} else {
				s_HeadMpToCatalog[e.mpIndex] = n;
				s_NumValidHeads++;
			}
		}
		// Ends as the highest filled number plus one, not the number of filled rows: with only 0,
		// 1 and 5 filled it is 6.
		s_CatalogCount = n + 1;
	}
	if (s_CatalogCount > 0) {
		sysLogPrintf(LOG_NOTE, "CATALOG: found %d head/body entries (max index)", s_CatalogCount);
		sysLogPrintf(LOG_NOTE, "CATALOG: modmgr reports %d MP bodies, %d MP heads", mpBodies, mpHeads);
		sysLogPrintf(LOG_NOTE, "CATALOG: metadata cached \xE2\x80\x94 %d entries, %d bodies, %d heads (validation deferred)",
				s_CatalogCount, s_NumValidBodies, s_NumValidHeads);
	} else {
		sysLogPrintf(LOG_WARNING,
				"CATALOG: head+body authoring tables empty -- check headdata_authored.c / bodydata_authored.c");
	}
	s_Initialized = true;
}

// The pointer refers to the live row, so its status, scale and thumbnail fields can change later.
// Out of range gives null.
const modelcatalog_entry_t *catalogGetEntry(s32 index)
{
	return s_inTable(index) ? &s_Catalog[index] : nullptr;
}

// [SECTION] validation

} // extern "C"

namespace {

/* The reason of the loader's latest refusal of a model logged after mark, or a plain one. */
std::string s_refusalSince(u32 mark)
{
	std::string why = "the loader built no model definition";
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *le = sysLogEntryGet(i);
		// Only entries logged after the mark count, so an older refusal of another model is not
		// blamed on this one.
		const char *at = le && le->sequence > mark ? strstr(le->text, "MODELDEF: file ") : nullptr;
		const char *r = at ? strstr(at, " refused: ") : nullptr;
		if (r) {
			// Skips the 10 characters of " refused: ". The loop goes on after a match, so the last
			// matching entry wins.
			why = r + 10;
			while (!why.empty() && (why.back() == '\n' || why.back() == '\r')) {
				why.pop_back();
			}
		}
	}
	return why;
}

/* The checks of a loaded model: the status, with the scale corrected in place. */
u8 s_checkModeldef(s32 n, modelcatalog_entry_t &e, modeldef *def)
{
	if (!def) {
		sysLogPrintf(LOG_WARNING, "CATALOG: [%3d] file 0x%04x \xE2\x80\x94 modeldef is NULL (MISSING)", n, e.filenum);
		return MODELCAT_STATUS_MISSING;
	}
	if (!def->skel) {
		sysLogPrintf(LOG_WARNING, "CATALOG: [%3d] file 0x%04x \xE2\x80\x94 skel is NULL (INVALID)", n, e.filenum);
		return MODELCAT_STATUS_INVALID;
	}
	if (!def->rootnode) {
		sysLogPrintf(LOG_WARNING, "CATALOG: [%3d] file 0x%04x \xE2\x80\x94 rootnode is NULL (INVALID)", n, e.filenum);
		return MODELCAT_STATUS_INVALID;
	}
	// A count above 500 is refused for heads and bodies alike; the next check refuses an empty
	// part list for category 1 only.
	if (def->numparts > 500) {
		sysLogPrintf(LOG_WARNING, "CATALOG: [%3d] file 0x%04x \xE2\x80\x94 numparts=%d out of range (INVALID)", n, e.filenum,
				def->numparts);
		return MODELCAT_STATUS_INVALID;
	}
	if (e.category == 1 && def->numparts <= 0) {
		sysLogPrintf(LOG_WARNING,
				"CATALOG: [%3d] file 0x%04x \xE2\x80\x94 body numparts=%d (INVALID, bodies require skeletal parts)", n,
				e.filenum, def->numparts);
		return MODELCAT_STATUS_INVALID;
	}
	// Written as a negated comparison so that NaN is caught along with zero and negative scales.
	// The 1.0 goes into the loaded model as well as the row, which keeps the two in agreement.
	if (!(def->scale > 0.0f)) {
		sysLogPrintf(LOG_WARNING, "CATALOG: [%3d] file 0x%04x \xE2\x80\x94 degenerate scale %.4f, setting to 1.0", n,
				e.filenum, (double)def->scale);
		def->scale = 1.0f;
		e.correctedScale = 1.0f;
		return MODELCAT_STATUS_CLAMPED;
	}
	e.correctedScale = def->scale;
	return MODELCAT_STATUS_VALID;
}

} // namespace

extern "C" {

// Settles a row once: any status other than UNCHECKED returns at once, so a model is not loaded
// again and a refusal stands until catalogInit clears the table.
void catalogValidateOne(s32 index)
{
	if (!s_inTable(index) || s_Catalog[index].status != MODELCAT_STATUS_UNCHECKED) {
		return;
	}
	modelcatalog_entry_t &e = s_Catalog[index];
	const asset_type_e type = e.category == 1 ? ASSET_BODY : ASSET_HEAD;
	const asset_data_handle_t h = catalogHandleByModelSourceFilenum(type, e.filenum);
	if (assetHandleIsEmpty(h)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.MISS: modelcatalog index=%d filenum=0x%04x has no provider handle", index,
				e.filenum);
	}
	assetSourceDebugFatalHandleFallback(type,
			e.category == 1 ? "modelcatalog body validation modeldef" : "modelcatalog head validation modeldef",
			catalogIdBySourceHandle(type, h), h);
	// The empty handle is tested first, so the size query runs only for a real one. A size of zero
	// or less also counts as MISSING, and no load is tried.
	if (assetHandleIsEmpty(h) || assetLoadGetInflatedSize(h, LOADTYPE_MODEL) <= 0) {
		e.status = MODELCAT_STATUS_MISSING;
		sysLogPrintf(LOG_WARNING, "CATALOG: [%3d] file 0x%04x -- not in ROM data (MISSING)", index, e.filenum);
		return;
	}
	// The mark has to be taken before the load; taken afterwards, it would hide the loader's own
	// refusal line from s_refusalSince.
	const u32 mark = sysLogEntryGetSequence();
	modeldef *def = modeldefLoadToNewFromHandle(h, e.filenum);
	if (!def) {
		e.status = MODELCAT_STATUS_INVALID;
		sysLogPrintf(LOG_WARNING,
				"CATALOG: model index %d (file 0x%04x) refused: %s \xE2\x80\x94 marking INVALID. This is likely a corrupt "
				"mod model.",
				index, e.filenum, s_refusalSince(mark).c_str());
		return;
	}
	e.status = s_checkModeldef(index, e, def);
	// Only VALID is logged here, because s_checkModeldef has already logged every other outcome.
	if (e.status == MODELCAT_STATUS_VALID) {
		sysLogPrintf(LOG_NOTE, "CATALOG: [%3d] file 0x%04x -- OK (scale=%.2f, parts=%d)", index, e.filenum,
				(double)e.correctedScale, def->numparts);
	}
}

void catalogValidateAll(void)
{
	if (!s_Initialized) {
		sysLogPrintf(LOG_WARNING, "CATALOG: catalogValidateAll() called before catalogInit()");
		return;
	}
	if (s_CatalogCount == 0) {
		sysLogPrintf(LOG_WARNING, "CATALOG: no entries to validate");
		return;
	}
	// Models load into stage memory, so without a stage allocation this returns before touching a
	// row. The rows stay UNCHECKED and a later call can still validate them.
	if (!mempGetNextStageAllocation()) {
		sysLogPrintf(LOG_ERROR,
				"CATALOG: catalogValidateAll() called before stage pool ready \xE2\x80\x94 model loading requires "
				"mempResetPool(MEMPOOL_STAGE). Skipping validation.");
		return;
	}
	sysLogPrintf(LOG_NOTE, "CATALOG: validating all %d models (heap is ready)...", s_CatalogCount);
	s32 tally[5] = {0, 0, 0, 0, 0};
	// Recounted from zero, because catalogInit counted listed rows without knowing whether their
	// models load. From here on only VALID and CLAMPED rows count.
	s_NumValidBodies = s_NumValidHeads = 0;
	for (s32 n = 0; n < s_CatalogCount; n++) {
		// Rows already settled by a safe lookup return at once but are still tallied below, since
		// the tally reads the stored status.
		catalogValidateOne(n);
		if ((n + 1) % 50 == 0) {
			sysLogPrintf(LOG_NOTE, "CATALOG: ...validated %d/%d", n + 1, s_CatalogCount);
		}
		const modelcatalog_entry_t &e = s_Catalog[n];
		// A status outside the five tally slots is counted in slot 0 rather than written past the
		// array.
		tally[e.status < 5 ? e.status : 0]++;
		if (e.mpIndex >= 0 && (e.status == MODELCAT_STATUS_VALID || e.status == MODELCAT_STATUS_CLAMPED)) {
			(e.category == 1 ? s_NumValidBodies : s_NumValidHeads)++;
		}
	}
	sysLogPrintf(LOG_NOTE, "CATALOG: === Validation Summary ===");
	sysLogPrintf(LOG_NOTE, "CATALOG:   %3d VALID", tally[MODELCAT_STATUS_VALID]);
	sysLogPrintf(LOG_NOTE, "CATALOG:   %3d CLAMPED (scale corrected)", tally[MODELCAT_STATUS_CLAMPED]);
	if (tally[MODELCAT_STATUS_INVALID] == 0) {
		sysLogPrintf(LOG_NOTE, "CATALOG:   %3d INVALID", 0);
	} else {
		sysLogPrintf(LOG_WARNING, "CATALOG:   %3d INVALID (structural failures \xE2\x80\x94 check warnings above)",
				tally[MODELCAT_STATUS_INVALID]);
	}
	if (tally[MODELCAT_STATUS_MISSING] == 0) {
		sysLogPrintf(LOG_NOTE, "CATALOG:   %3d MISSING", 0);
	} else {
		sysLogPrintf(LOG_WARNING, "CATALOG:   %3d MISSING (file not found)", tally[MODELCAT_STATUS_MISSING]);
	}
	sysLogPrintf(LOG_NOTE, "CATALOG:   %d usable bodies, %d usable heads", s_NumValidBodies, s_NumValidHeads);
	sysLogPrintf(LOG_NOTE, "CATALOG: === End Validation ===");
}

s32 catalogGetCount(void)
{
	return s_CatalogCount;
}

s32 catalogGetNumBodies(void)
{
	return s_NumValidBodies;
}

s32 catalogGetNumHeads(void)
{
	return s_NumValidHeads;
}

const char *catalogGetName(s32 index)
{
	return s_inTable(index) ? s_Catalog[index].displayName : "Unknown";
}

// Equal types always match, and types 1 and 2 also match each other: 1 with 2 gives 1, 3 with 3
// gives 1, 0 with 1 gives 0. A number outside the table matches nothing.
s32 catalogIsHeadBodyCompatible(s32 headnum, s32 bodynum)
{
	if (!s_inTable(headnum) || !s_inTable(bodynum)) {
		return 0;
	}
	const u8 a = s_Catalog[headnum].type, b = s_Catalog[bodynum].type;
	return a == b || (a >= 1 && a <= 2 && b >= 1 && b <= 2) ? 1 : 0;
}

// Turns a head number into its position in the multiplayer head list. The first match wins, and an
// unlisted head gives the fallback.
s32 catalogFindMpHeadByHeadnum(s32 headnum)
{
	const s32 total = s_clampList(modmgrGetTotalHeads(), "modmgrGetTotalHeads");
	for (s32 i = 0; i < total; i++) {
		const mphead *m = modmgrGetHead(i);
		if (m && m->headnum == headnum) {
			return i;
		}
	}
	return MODELCAT_FALLBACK_HEAD;
}

// [SECTION] safe lookups

static s32 s_safe(s32 n, const char *word, s32 fallback)
{
	if (!s_inTable(n)) {
		sysLogPrintf(LOG_WARNING, "CATALOG: FALLBACK: %s %d out of range [0,%d), using basegame %s %d", word, n,
				s_CatalogCount, word, fallback);
		return fallback;
	}
	// The first lookup of a row may therefore load its model; later ones only read the status.
	if (s_Catalog[n].status == MODELCAT_STATUS_UNCHECKED) {
		catalogValidateOne(n);
	}
	if (!s_usable(n)) {
		sysLogPrintf(LOG_WARNING, "CATALOG: FALLBACK: %s %d is %s, using basegame %s %d", word, n,
				s_statusWord(s_Catalog[n].status), word, fallback);
		return fallback;
	}
	return n;
}

s32 catalogGetSafeBody(s32 bodynum)
{
	return s_safe(bodynum, "body", MODELCAT_FALLBACK_BODY);
}

s32 catalogGetSafeHead(s32 headnum)
{
	return s_safe(headnum, "head", MODELCAT_FALLBACK_HEAD);
}

// outMpHeadIndex is written only when a fallback is taken, so the caller should set it beforehand.
// It may be null.
s32 catalogGetSafeBodyPaired(s32 bodynum, s32 *outMpHeadIndex)
{
	const s32 safe = catalogGetSafeBody(bodynum);
	if (safe == bodynum) {
		return bodynum;
	}
	const s32 pick = rand() % NUM_MPBODIES;
	// pick is a position in the multiplayer body list, from 0 to NUM_MPBODIES - 1. The head comes
	// from the same list entry, so the two belong together.
	const mpbody *m = modmgrGetBody(pick);
	const s32 head = m ? catalogFindMpHeadByHeadnum(m->headnum) : MODELCAT_FALLBACK_HEAD;
	sysLogPrintf(LOG_WARNING, "CATALOG: FALLBACK: body %d unavailable, using basegame body %d (head %d)", bodynum, pick,
			head);
	if (outMpHeadIndex) {
		*outMpHeadIndex = head;
	}
	return pick;
}

// The type test keeps a head id from passing as a body. The safe lookup returns its argument when
// the row is usable, so a different number means a fallback was taken.
static bool s_idUsable(const char *id, asset_type_e type, s32 (*safe)(s32))
{
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	return e && e->type == type && safe(e->runtime_index) == e->runtime_index;
}

// Returns either the caller's own pointer or a static constant, so there is nothing to free and
// the result lives no longer than bodyId does.
const char *catalogValidateBodyId(const char *bodyId)
{
	return s_idUsable(bodyId, ASSET_BODY, catalogGetSafeBody) ? bodyId : k_FallbackBodyId;
}

const char *catalogValidateHeadId(const char *headId)
{
	return s_idUsable(headId, ASSET_HEAD, catalogGetSafeHead) ? headId : k_FallbackHeadId;
}

const char *catalogValidateBodyIdPaired(const char *bodyId, char *outHeadId, s32 headIdCap)
{
	if (s_idUsable(bodyId, ASSET_BODY, catalogGetSafeBody)) {
		return bodyId;
	}
	s32 head = MODELCAT_FALLBACK_HEAD;
	// -1 lies outside the table, which forces the fallback branch and yields a random list body
	// with its head. outHeadId is left untouched when bodyId was usable.
	const s32 mpBody = catalogGetSafeBodyPaired(-1, &head);
	const char *body = catalogMpBodyId(mpBody);
	const char *headId = catalogMpHeadId(head);
	if (outHeadId && headIdCap > 0) {
		snprintf(outHeadId, (size_t)headIdCap, "%s", headId && headId[0] ? headId : k_FallbackHeadId);
	}
	return body && body[0] ? body : k_FallbackBodyId;
}

// [SECTION] thumbnails

void catalogRequestThumbnail(s32 index)
{
	if (!s_inTable(index)) {
		return;
	}
	const modelcatalog_entry_t &e = s_Catalog[index];
	// UNCHECKED rows are accepted, and asking does not load the model. A row already waiting is
	// not detected, so it can be queued twice.
	if (e.mpIndex < 0 || e.thumbnailReady || e.thumbnailTexId != 0 || !s_usable(index)) {
		return;
	}
	// With head 0 and tail 255, next wraps to 0 and equals head, so the ring is full and the
	// request is dropped silently. The caller may ask again later.
	const s32 next = (s_ThumbQTail + 1) % k_ThumbSlots;
	if (next == s_ThumbQHead) {
		return; // full: one slot stays free
	}
	s_ThumbQueue[s_ThumbQTail] = index;
	s_ThumbQTail = next;
}

static s32 s_thumbPop(void)
{
	if (s_ThumbQHead == s_ThumbQTail) {
		return -1;
	}
	const s32 n = s_ThumbQueue[s_ThumbQHead];
	s_ThumbQHead = (s_ThumbQHead + 1) % k_ThumbSlots;
	return n;
}

void catalogPollThumbnails(void)
{
	// Finishing one preview and starting the next take separate calls, so a thumbnail needs at
	// least two polls. In a program with the weak preview functions ready stays 0, so the first
	// request remains active and the queue only fills.
	if (s_ThumbActive >= 0) {
		if (!qvguiCharPreviewIsReady()) {
			return;
		}
		const u32 tex = qvguiCharPreviewBakeToTexture();
		// Texture 0 means the bake gave nothing: the row stays without a thumbnail and can be
		// requested again, and the preview is freed either way.
		if (tex != 0 && s_inTable(s_ThumbActive)) {
			modelcatalog_entry_t &e = s_Catalog[s_ThumbActive];
			e.thumbnailTexId = tex;
			e.thumbnailReady = 1;
			sysLogPrintf(LOG_NOTE, "CATALOG: thumbnail baked [%d] '%s' texId=%u", s_ThumbActive, e.displayName, tex);
		}
		s_ThumbActive = -1;
		return;
	}
	s32 n;
	// Drops requests whose thumbnail was baked while they waited, such as duplicates. An empty
	// ring yields -1, which ends the loop and fails the range test below.
	do {
		n = s_thumbPop();
	} while (n >= 0 && s_inTable(n) && s_Catalog[n].thumbnailReady);
	if (!s_inTable(n)) {
		return;
	}
	// Only one side is named, by the row's category; the other stays an empty string, and so does
	// a side whose id is not found.
	const char *body = "", *head = "";
	if (s_Catalog[n].category == 1) {
		const char *id = catalogBodyIdByBodynum(n);
		body = id ? id : "";
	} else {
		const char *id = catalogHeadIdByHeadnum(n);
		head = id ? id : "";
	}
	qvguiCharPreviewRequest(head, body);
	s_ThumbActive = n;
}

void catalogFlushThumbnailQueue(void)
{
	s_ThumbQHead = s_ThumbQTail = 0;
	s_ThumbActive = -1;
	// Walks the whole array, so it does not depend on s_CatalogCount. Texture ids handed out
	// earlier are no longer valid after this.
	for (s32 n = 0; n < MODELCAT_MAX; n++) {
		if (s_Catalog[n].thumbnailTexId) {
			qvguiCharPreviewFreeTexture(s_Catalog[n].thumbnailTexId);
		}
		s_Catalog[n].thumbnailTexId = 0;
		s_Catalog[n].thumbnailReady = 0;
	}
}

// 0 means no thumbnail yet, or an index outside the table.
u32 catalogGetThumbnailTexId(s32 index)
{
	return s_inTable(index) ? s_Catalog[index].thumbnailTexId : 0;
}

// [SECTION] summary

void catalogLogSummary(void)
{
	sysLogPrintf(LOG_NOTE, "CATALOG: === Model Catalog Summary ===");
	sysLogPrintf(LOG_NOTE, "CATALOG: Total entries: %d", s_CatalogCount);
	for (s32 n = 0; n < s_CatalogCount; n++) {
		const modelcatalog_entry_t &e = s_Catalog[n];
		sysLogPrintf(LOG_NOTE, "  [%3d] %-12s file=0x%04x scale=%.2f\xE2\x86\x92%.2f %s mp=%d '%s'", n,
				e.category == 1 ? "BODY" : "HEAD", e.filenum, (double)e.scale, (double)e.correctedScale,
				s_statusWord(e.status), e.mpIndex, e.displayName);
	}
	sysLogPrintf(LOG_NOTE, "CATALOG: === End Summary ===");
}

} // extern "C"
