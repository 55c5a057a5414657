/*
 * ROM-number interception: catalog entries standing in for the game's
 * console numbers.
 *
 * catalogLoadInit (at boot and after every mod rebuild) indexes every
 * usable entry (bundled or enabled) by the ROM file, texture, animation and
 * sound numbers it declares; for each number the highest pool index wins,
 * so mod entries, registered later, replace base ones. The file, texture,
 * animation and sound loaders then ask catalogResolve* and get the claiming
 * entry's pool index and, when it has one, the file to read instead of the
 * console data. A bundled entry bound to the ROM claims its number without
 * a path, and the console data is used. Sound number 0 (no sound) is never
 * claimed.
 *
 * The tables also keep each claiming entry's answer (path, type and id)
 * beside its position, valid while the registry is unchanged since they
 * were built: the AI gates read a sound's id that way on every command,
 * without the lock. Otherwise a resolve looks the position up under the
 * catalog lock. An
 * entry no longer occupied claims nothing. Counters and the first-query
 * flag are atomic: boot workers load files while verifying.
 *
 * [SECTION] tables
 * [SECTION] init and custom animation rows
 * [SECTION] resolves
 * [SECTION] override getters and statistics
 */
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "assetcatalog_internal.h"
#include "assetcatalog_svc.h"
#include "asset_source_debug.h"
#include "lib/anim.h"
#include "system.h"

namespace {

// [SECTION] tables

constexpr s32 kFileSlots = 2048;
constexpr s32 kTexSlots = 4096;
constexpr s32 kAnimSlots = 2048;
constexpr s32 kSoundSlots = 4096;
/* Sound number 0 is no sound: the sound player starts nothing for it, bank sounds count from 1, and
 * the mapping table's placeholder rows name it to start nothing. No entry stands in for it, else
 * every such start would play that entry's file. */
constexpr s32 kNoSound = 0;

/* A claim: the entry's position, with what a resolve answers from it (its path and type) taken when
 * the tables were built, so the load paths read no entry while the registry is unchanged. */
struct Slot {
	const char *path;
	s32 pos;
	u8 type;
	const char *id; // the claimant's id, read in place: registration alone writes an id, and counts as a change
};

Slot s_FilenumOverride[kFileSlots];
Slot s_TexnumOverride[kTexSlots];
Slot s_AnimnumOverride[kAnimSlots];
Slot s_SoundnumOverride[kSoundSlots];

std::atomic<bool> s_Initialized{false};
std::atomic<u32> s_TablesChange{0};
// Query counters (file, texture, animation, sound), counted per thread: a locked add on every
// load-path query would cost more than the lookup. Each thread's counts are atomic (read by the
// statistics), written by that thread alone; a thread's counts join the retired sums when it ends.
enum { kQueryFile, kQueryTex, kQueryAnim, kQuerySnd, kQueryKinds };

std::mutex s_CountsMutex;
s32 s_RetiredCounts[kQueryKinds];
struct ThreadCounts;
std::vector<ThreadCounts *> s_LiveCounts;

void s_registerCounts(ThreadCounts *c);

/* Constant-initialised and trivially destroyed, so a query reads it without a per-access guard; it joins
 * the live list on its thread's first query and leaves it (into the retired sums) when the thread ends. */
struct ThreadCounts {
	std::atomic<s32> n[kQueryKinds];
	bool live;
};

thread_local ThreadCounts t_Counts;

/* Retires the thread's counts when the thread ends. Armed only as the counts go live, so the guard of a
 * thread-local with a destructor stays off the queries' path. */
struct CountsRetirer {
	bool armed;
	~CountsRetirer()
	{
		if (!armed || !t_Counts.live) {
			return;
		}
		std::lock_guard<std::mutex> lock(s_CountsMutex);
		for (s32 k = 0; k < kQueryKinds; k++) {
			s_RetiredCounts[k] += t_Counts.n[k].load(std::memory_order_relaxed);
		}
		s_LiveCounts.erase(std::find(s_LiveCounts.begin(), s_LiveCounts.end(), &t_Counts));
		t_Counts.live = false;
	}
};

thread_local CountsRetirer t_Retirer;

void s_registerCounts(ThreadCounts *c)
{
	t_Retirer.armed = true;
	std::lock_guard<std::mutex> lock(s_CountsMutex);
	s_LiveCounts.push_back(c);
	c->live = true;
}

s32 s_queryCount(s32 kind)
{
	std::lock_guard<std::mutex> lock(s_CountsMutex);
	s32 sum = s_RetiredCounts[kind];
	for (const ThreadCounts *c : s_LiveCounts) {
		sum += c->n[kind].load(std::memory_order_relaxed);
	}
	return sum;
}
std::atomic<bool> s_FirstFileQueryLogged{false};

void s_fill(Slot *table, s32 n)
{
	for (s32 i = 0; i < n; i++) {
		table[i] = Slot{nullptr, -1, 0, nullptr};
	}
}

/* The file a claimant answers with: mod entries and bundled entries bound to a file give their path. */
const char *s_answerPath(const asset_entry *e, bool bundled)
{
	return !bundled || e->source.primary.provider == fileProvider() ? entryGetFilePath(e) : nullptr;
}

/* Claims a number of a table; 1 when it lay inside it. */
s32 s_index(Slot *table, s32 n, s32 num, s32 pos, asset_entry *e)
{
	if (num < 0 || num >= n) {
		return 0;
	}
	table[num] = Slot{s_answerPath(e, e->bundled != 0), pos, (u8)e->type, e->id};
	return 1;
}

/* Bundled metadata preloaded from files: the metadata family without scenarios. */
bool s_preloadFamily(asset_type_e t)
{
	return t != ASSET_SCENARIO && catalogIsMetadataType(t);
}

} // namespace

// [SECTION] init and custom animation rows

void catalogLoadInit(void)
{
	s32 baseHits = 0, modHits = 0;
	{
		std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
		s_fill(s_FilenumOverride, kFileSlots);
		s_fill(s_TexnumOverride, kTexSlots);
		s_fill(s_AnimnumOverride, kAnimSlots);
		s_fill(s_SoundnumOverride, kSoundSlots);
		const s32 size = catalogPoolSizeLocked();
		for (s32 pos = 0; pos < size; pos++) {
			asset_entry *e = catalogPoolAtLocked(pos);
			if (!e->occupied || (!e->bundled && !e->enabled)) {
				continue;
			}
			s32 hits = s_index(s_FilenumOverride, kFileSlots, e->source_filenum, pos, e);
			hits += s_index(s_TexnumOverride, kTexSlots, e->source_texnum, pos, e);
			hits += s_index(s_AnimnumOverride, kAnimSlots, e->source_animnum, pos, e);
			if (e->source_soundnum != kNoSound) {
				hits += s_index(s_SoundnumOverride, kSoundSlots, e->source_soundnum, pos, e);
			}
			(e->bundled ? baseHits : modHits) += hits;
		}
		s_TablesChange = catalogRegistryChangeCount();

		for (s32 pos = 0; pos < size; pos++) {
			asset_entry *e = catalogPoolAtLocked(pos);
			if (!e->occupied || !e->bundled || !s_preloadFamily(e->type) || e->source.primary.provider != fileProvider()) {
				continue;
			}
			asset_entry *m = assetCatalogGetMutable(e->id);
			if (!m || m->load_state > ASSET_STATE_LOADED) {
				continue;
			}
			if (assetSourceDebugEntryRequiresPublicFileSource(m)) {
				sysLogPrintf(LOG_WARNING,
						"ASSET.SOURCE_ONLY: bundled metadata preload for typed '%s' %s has no public FileProvider source; refusing activation",
						m->id, assetSourceDebugTypeLabel(m->type));
				continue;
			}
			catalogLoadMetadataPayload(m);
		}
	}
	s_Initialized = true;
	sysLogPrintf(LOG_NOTE, "catalogLoadInit: %d base-game + %d mod override(s) indexed from %d catalog entries", baseHits,
			modHits, assetCatalogGetCount());
	catalogSeedCustomAnimRows();
}

void catalogSeedCustomAnimRows(void)
{
	if (!g_Anims) {
		return;
	}
	const s32 first = g_NumAnimations;
	const s32 total = animGetTotalCount();
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (!e->occupied || !e->enabled || e->type != ASSET_ANIMATION) {
			continue;
		}
		const s32 num = e->ext.anim.anim_id;
		if (num < first || num >= total) {
			continue; // rows of ROM animations are never touched here
		}
		animtableentry &row = g_Anims[num];
		row.numframes = (u16)e->ext.anim.frame_count;
		row.bytesperframe = (u16)e->ext.anim.bytes_per_frame;
		row.data = 0xFFFFFFFFu; // frames come from the catalog
		row.headerlen = (u16)e->ext.anim.header_len;
		row.framelen = (u8)e->ext.anim.framelen;
		row.flags = (u8)e->ext.anim.flags;
		if (g_AnimReplacements) {
			g_AnimReplacements[num] = nullptr;
		}
	}
}

// [SECTION] resolves

namespace {

CatalogResolveResult s_empty()
{
	return CatalogResolveResult{ nullptr, -1, 0, 0 };
}

/* The claim of a slot read the long way: the entry's answer as indexed while the registry is unchanged, else
 * read again under the lock (null when the entry is gone), and the source policy asked. */
__attribute__((noinline)) bool s_claim(const Slot &slot, CatalogResolveResult &r)
{
	if (slot.pos < 0) {
		return false;
	}
	const asset_entry *e = nullptr;
	s32 type;
	const char *path;
	if (s_TablesChange.load(std::memory_order_relaxed) == catalogRegistryChangeCount()) {
		// Entries leave the pool only through ClearMods, Clear and Init, which all count as
		// changes: while nothing changed, every claimant is occupied and answers as indexed.
		type = slot.type, path = slot.path;
	} else {
		e = assetCatalogGetByIndex(slot.pos);
		if (!e) {
			return false;
		}
		type = e->type, path = s_answerPath(e, e->bundled != 0);
	}
	r.catalog_id = slot.pos;
	if (path) {
		r.path = path;
		r.is_mod_override = 1;
	}
	// The policy is read first: with it off (the usual case) the entry is not read.
	const s32 only = assetSourceDebugOnlyType();
	if (only && only == type) {
		r.source_only_blocked = assetSourceDebugEntryRequiresPublicFileSource(e ? e : assetCatalogGetByIndex(slot.pos));
	}
	return true;
}

/* A query of a table: counted, and true when the number lies inside it once the tables are built. */
__attribute__((always_inline)) inline bool s_query(s32 n, s32 num, s32 kind)
{
	if (!s_Initialized.load(std::memory_order_acquire) || num < 0 || num >= n) {
		return false;
	}
	if (__builtin_expect(!t_Counts.live, 0)) {
		s_registerCounts(&t_Counts);
	}
	std::atomic<s32> &counter = t_Counts.n[kind];
	counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
	if (kind == kQueryFile && !s_FirstFileQueryLogged.load(std::memory_order_relaxed) &&
			!s_FirstFileQueryLogged.exchange(true)) {
		sysLogPrintf(LOG_NOTE, "CATALOG: C-4 intercept live (first filenum=%d query)", num);
	}
	return true;
}

__attribute__((always_inline)) inline CatalogResolveResult s_resolve(const Slot *table, s32 n, s32 num, s32 kind)
{
	CatalogResolveResult r = s_empty();
	if (!s_query(n, num, kind)) {
		return r;
	}
	const Slot &slot = table[num];
	if (slot.pos < 0) {
		return r;
	}
	// The load paths' usual case, answered in line: the registry unchanged since the tables were built and the
	// source policy off, so the slot's answer stands and nothing is blocked. Anything else takes s_claim.
	if (__builtin_expect(catalogSourceOnlyType() == 0
					&& s_TablesChange.load(std::memory_order_relaxed) == catalogRegistryChangeCount(),
				1)) {
		r.catalog_id = slot.pos;
		if (slot.path) {
			r.path = slot.path;
			r.is_mod_override = 1;
		}
		return r;
	}
	s_claim(slot, r);
	return r;
}

} // namespace

CatalogResolveResult catalogResolveFile(s32 fileNum)
{
	return s_resolve(s_FilenumOverride, kFileSlots, fileNum, kQueryFile);
}

CatalogResolveResult catalogResolveTexture(s32 texNum)
{
	return s_resolve(s_TexnumOverride, kTexSlots, texNum, kQueryTex);
}

CatalogResolveResult catalogResolveAnim(s32 animNum)
{
	return s_resolve(s_AnimnumOverride, kAnimSlots, animNum, kQueryAnim);
}

CatalogResolveResult catalogResolveSound(s32 soundNum)
{
	return s_resolve(s_SoundnumOverride, kSoundSlots, soundNum, kQuerySnd);
}

const char *catalogResolveSoundId(s32 soundNum)
{
	if (!s_query(kSoundSlots, soundNum, kQuerySnd)) {
		return nullptr;
	}
	const Slot &slot = s_SoundnumOverride[soundNum];
	if (slot.pos < 0) {
		return nullptr;
	}
	// As s_claim: while nothing changed the claimant is occupied and its id is the one indexed, so the AI
	// gates, which prove every sound of every command, read it without the lock.
	if (s_TablesChange.load(std::memory_order_relaxed) == catalogRegistryChangeCount()) {
		return slot.id;
	}
	const asset_entry *e = assetCatalogGetByIndex(slot.pos);
	return e ? e->id : nullptr;
}

CatalogResolveResult catalogResolveMusicSequence(s32 track)
{
	const char *virtualId = modSequenceVirtualTrackId(track);
	CatalogResolveResult r = s_empty();
	if (!s_Initialized.load(std::memory_order_acquire) || track < 0) {
		return r;
	}
	std::lock_guard<std::recursive_mutex> lock(catalogRegistryLock());
	const asset_entry *chosen = nullptr;
	s32 chosenPos = -1;
	const s32 size = catalogPoolSizeLocked();
	for (s32 pos = 0; pos < size; pos++) {
		const asset_entry *e = catalogPoolAtLocked(pos);
		if (!e->occupied || !e->enabled || e->type != ASSET_AUDIO || e->ext.audio.category != 1) {
			continue;
		}
		const bool match = virtualId ? strncmp(e->id, virtualId, 64) == 0 : e->ext.audio.sound_id == track;
		if (match) {
			chosen = e; // the last one in pool order wins
			chosenPos = pos;
		}
	}
	if (chosen) {
		r.catalog_id = chosenPos;
		if (const char *path = entryGetFilePath(chosen)) {
			r.path = path;
			r.is_mod_override = 1;
		}
		r.source_only_blocked = assetSourceDebugEntryRequiresPublicFileSource(chosen) ? 1 : 0;
	}
	return r;
}

// [SECTION] override getters and statistics

const char *catalogEntryIdAt(s32 poolIndex)
{
	const asset_entry *e = assetCatalogGetByIndex(poolIndex);
	return e ? e->id : nullptr;
}

namespace {

const char *s_override(CatalogResolveResult r, const char *kind, s32 num)
{
	if (r.source_only_blocked) {
		const asset_entry *e = assetCatalogGetByIndex(r.catalog_id);
		sysFatalError("ASSET.SOURCE_ONLY: %s %d maps to %s '%s' but has no public FileProvider source; refusing "
					  "ROM/static fallback.",
				kind, num, e ? assetSourceDebugTypeLabel(e->type) : "?", e ? e->id : "?");
	}
	return r.is_mod_override ? r.path : nullptr;
}

} // namespace

const char *catalogGetFileOverride(s32 fileNum)
{
	return s_override(catalogResolveFile(fileNum), "file", fileNum);
}

const char *catalogGetTextureOverride(s32 texNum)
{
	return s_override(catalogResolveTexture(texNum), "texture", texNum);
}

const char *catalogGetAnimOverride(s32 animNum)
{
	return s_override(catalogResolveAnim(animNum), "animation", animNum);
}

const char *catalogGetSoundOverride(s32 soundNum)
{
	return s_override(catalogResolveSound(soundNum), "sound", soundNum);
}

void catalogLoadLogStats(void)
{
	sysLogPrintf(LOG_NOTE, "CATALOG: intercept stats: file=%d tex=%d anim=%d snd=%d queries", s_queryCount(kQueryFile),
			s_queryCount(kQueryTex), s_queryCount(kQueryAnim), s_queryCount(kQuerySnd));
}
