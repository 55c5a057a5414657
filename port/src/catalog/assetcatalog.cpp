/*
 * The asset catalog registry.
 *
 * Every asset the game can use is one asset_entry found by its id. The
 * registry holds:
 *   - the entry pool: chunks that never move. Chunk 0 holds positions
 *     0..511; each later chunk is as large as everything before it, so the
 *     capacity doubles (512, 1024, 2048, ...) and a position maps to its
 *     chunk with one bit scan. An entry pointer therefore stays valid until
 *     assetCatalogInit runs again, and a position names the same entry until
 *     assetCatalogClear.
 *   - the index: open addressing with linear probing from the id's FNV-1a,
 *     a power of two of slots holding pool positions (-1 empty) beside
 *     their ids' hashes, so a probe compares the ids of other entries only
 *     when the hashes match. It doubles
 *     once more than 70 % of its slots are used; the used slots are counted
 *     as they are filled rather than rescanned after every id. Entries
 *     leave the index only when the whole index is cleared or rebuilt, so
 *     it needs no tombstones.
 *   - a generation, raised whenever entries are dropped, so consumers notice
 *     a rebuilt catalog.
 * One recursive lock guards pool and index; iteration callbacks run under it
 * and may query the catalog. Ids are at most 63 bytes: a longer id is
 * refused everywhere, since stored cut it could never be found again.
 *
 * [SECTION] hashes
 * [SECTION] pool and index
 * [SECTION] lifecycle
 * [SECTION] registration
 * [SECTION] lookup and iteration
 * [SECTION] setters and data sources
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <atomic>

#include "assetcatalog_internal.h"
#include "assetcatalog_lock.h"
#include "platform.h"
#include "system.h"

// [SECTION] hashes

namespace {

// Keeps asset entries in a chunked pool and finds them by id through a hash index of pool
// positions. Registration hashes the id, finds its slot or a free one, then fills an entry with
// defaults that the typed register functions extend with their own fields. Lookups take the same
// lock and share one path, which can leave out disabled entries. Removing mod entries empties
// their positions without reusing them, so scans test the occupied flag. Each entry carries a
// primary and an override data handle, and the override wins while it has a provider.
constexpr std::array<u32, 256> s_makeCrcTable()
{
	std::array<u32, 256> t{};
	for (u32 i = 0; i < 256; i++) {
		u32 c = i;
		for (int k = 0; k < 8; k++) {
			c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
		}
		t[i] = c;
	}
	return t;
}

// Built at compile time with the reflected CRC-32 polynomial, one entry per byte value. For index
// 128, seven shifts bring it to 1 and the eighth step yields 0xEDB88320.
constexpr std::array<u32, 256> crc32_table = s_makeCrcTable();

} // namespace

// FNV-1a over the bytes of the id; the index takes its starting slot from the low bits. The bytes
// are read as unsigned, so ids with bytes above 127 hash alike on every platform. A null id gives
// the starting value.
u32 assetCatalogHashId(const char *id)
{
	u32 h = 0x811C9DC5u;
	for (const u8 *p = (const u8 *)id; p && *p; p++) {
		h ^= *p;
		h *= 0x01000193u;
	}
	return h;
}

// Standard CRC-32 of the id, stored in net_hash beside the index hash. "123456789" gives
// 0xCBF43926.
u32 assetCatalogNetHashId(const char *id)
{
	u32 c = 0xFFFFFFFFu;
	for (const u8 *p = (const u8 *)id; p && *p; p++) {
		c = crc32_table[(c ^ *p) & 0xFF] ^ (c >> 8);
	}
	return ~c;
}

// Copies at most max bytes and at most what fits beside the terminator: for a 32-byte field and a
// max of 63, the limit is 31. A null source empties the field, and a null or zero-sized
// destination is left alone. Longer text is cut without notice.
void catalogCopyText(char *dst, size_t dstSize, const char *src, size_t max)
{
	if (!dst || dstSize == 0) {
		return;
	}
	size_t n = 0;
	if (src) {
		size_t limit = max < dstSize - 1 ? max : dstSize - 1;
		while (n < limit && src[n]) {
			n++;
		}
		memcpy(dst, src, n);
	}
	dst[n] = '\0';
}

// Null passes here because the callers test for it themselves. The scan stops at ASSET_ID_MAX, so
// an overlong id is not read to its end, and the log prints just its first 63 bytes.
bool catalogIdFits(const char *id, const char *what)
{
	if (!id) {
		return true;
	}
	size_t len = strnlen(id, ASSET_ID_MAX);
	if (len < ASSET_ID_MAX) {
		return true;
	}
	sysLogPrintf(LOG_WARNING, "CATALOG: %s refused an id longer than 63 bytes: \"%.63s...\"", what, id);
	return false;
}

// [SECTION] pool and index

namespace {

constexpr s32 kPoolStart = 512;
constexpr s32 kIndexStart = 2048;
constexpr s32 kMaxChunks = 22; /* 512 << 21 positions: far beyond any catalog */

// Recursive because locked functions call one another and iteration callbacks may query the
// catalog on the same thread.
std::recursive_mutex s_CatalogMutex;
std::atomic<u32> s_CatalogGeneration{0};

asset_entry *s_Chunks[kMaxChunks];
s32 s_NumChunks;
s32 s_EntryPoolCapacity;
// Counts positions handed out, including those emptied by assetCatalogClearMods. Positions at or
// above it are all zero, which lets registration skip clearing a new entry.
s32 s_EntryPoolSize;
struct IndexSlot {
	s32 pos; // -1 empty
	// Kept beside the position so that a probe can reject most other ids, and a rebuild can place
	// entries, without reading id text.
	u32 hash; // the entry's id_hash
};

IndexSlot *s_HashTable;
s32 s_HashTableSize;
// Counts filled index slots for the load test. It drops with the index, not when an entry is
// merely disabled.
s32 s_HashTableUsed;
s32 s_PrefaultEnd; /* positions below it were prefaulted (or used) since the pool was made */

// Finds the chunk of a position by a bit scan; the position must lie below the capacity.
inline asset_entry *entryAt(s32 pos)
{
	u32 q = (u32)pos >> 9;
	if (q == 0) {
		return &s_Chunks[0][pos];
	}
	// For position 1500, q is 2 and c becomes 2. Chunk 2 starts at 512 << 1 = 1024, so the entry
	// is element 476 there.
	s32 c = 32 - __builtin_clz(q);
	return &s_Chunks[c][pos - (kPoolStart << (c - 1))];
}

// False before the first assetCatalogInit and after one that could not get its memory. Lookups
// then return null and registrations are refused.
bool poolReady()
{
	return s_NumChunks > 0 && s_HashTable && s_HashTableSize > 0;
}

// The new chunk is as large as the current capacity, so the total doubles: 512 becomes 1024, then
// 2048. It relies on chunk 0 being present, because doubling a capacity of 0 would add nothing;
// poolReady guards this in registration.
bool growEntryPool()
{
	if (s_NumChunks >= kMaxChunks) {
		return false;
	}
	asset_entry *chunk = (asset_entry *)calloc((size_t)s_EntryPoolCapacity, sizeof(asset_entry));
	if (!chunk) {
		return false;
	}
	s_Chunks[s_NumChunks++] = chunk;
	s_EntryPoolCapacity *= 2;
	return true;
}

/* Position of the id, or -1 with *freeSlot the slot where it would go (-1 when the index is full). */
s32 findSlot(const char *id, u32 hash, s32 *freeSlot)
{
	*freeSlot = -1;
	// The table size is a power of two, so masking replaces a division and also wraps the probe at
	// the end of the table.
	const u32 mask = (u32)s_HashTableSize - 1;
	u32 slot = hash & mask;
	// Bounded by the table size, so a completely full table ends the search instead of looping.
	for (s32 i = 0; i < s_HashTableSize; i++) {
		const s32 v = s_HashTable[slot].pos;
		// An empty slot proves the id absent, since ids are placed at the first free slot of their
		// probe path and single slots are not emptied.
		if (v == -1) {
			*freeSlot = (s32)slot;
			return -1;
		}
		// The stored hash is tested first; the id text decides when two ids share a hash.
		if (s_HashTable[slot].hash == hash && v >= 0 && v < s_EntryPoolSize && strcmp(entryAt(v)->id, id) == 0) {
			return v;
		}
		slot = (slot + 1) & mask;
	}
	return -1;
}

// Expects a table filled with -1 and a power-of-two size. Emptied positions are skipped, which is
// how dropped mod entries leave the index. The used count is set anew from the slots filled here.
void insertAll(IndexSlot *table, s32 size)
{
	const u32 mask = (u32)size - 1;
	s32 used = 0;
	for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
		asset_entry *e = entryAt(pos);
		if (!e->occupied) {
			continue;
		}
		u32 slot = e->id_hash & mask;
		for (s32 i = 0; i < size && table[slot].pos != -1; i++) {
			slot = (slot + 1) & mask;
		}
		if (table[slot].pos == -1) {
			table[slot] = {pos, e->id_hash};
			used++;
		}
	}
	s_HashTableUsed = used;
}

void rehashTable()
{
	// Stops doubling once the table has more than 2^29 slots, because twice 2^30 would overflow an
	// s32. The existing table then goes on filling up.
	if (s_HashTableSize > (1 << 29)) {
		return;
	}
	const s32 size = s_HashTableSize * 2;
	IndexSlot *table = (IndexSlot *)malloc((size_t)size * sizeof(IndexSlot));
	// Allocating first means a failure costs speed but loses no entry.
	if (!table) {
		return; // the old index stays in use
	}
	// Bytes of 0xFF make each position -1, the mark of an empty slot.
	memset(table, 0xFF, (size_t)size * sizeof(IndexSlot));
	free(s_HashTable);
	s_HashTable = table;
	s_HashTableSize = size;
	// Each entry must be placed again because the mask has one more bit, so its starting slot may
	// differ.
	insertAll(s_HashTable, s_HashTableSize);
}

// Frees the chunks only; payloads must be dropped beforehand while the entries can still be read.
// All entry pointers become invalid.
void freeAll()
{
	for (s32 i = 0; i < s_NumChunks; i++) {
		free(s_Chunks[i]);
		s_Chunks[i] = nullptr;
	}
	s_NumChunks = 0;
	s_EntryPoolCapacity = 0;
	s_EntryPoolSize = 0;
}

// Called after entries were dropped, so that numbers assigned to custom assets do not outlive
// them.
void resetAllSlotTables()
{
	assetCatalogResetCustomWeaponSlots();
	assetCatalogResetCustomBodyHeadSlots();
	assetCatalogResetCustomModelSlots();
	assetCatalogResetCustomSoundSlots();
	assetCatalogResetCustomTextureSlots();
	assetCatalogResetCustomAnimSlots();
	assetCatalogResetCustomStageSlots();
}

/* The occupied (and, when asked, enabled) entry with the id, or null. */
asset_entry *lookupLocked(const char *id, bool enabledOnly)
{
	if (!id || !poolReady() || !catalogIdFits(id, "lookup")) {
		return nullptr;
	}
	s32 freeSlot;
	const s32 pos = findSlot(id, assetCatalogHashId(id), &freeSlot);
	if (pos < 0) {
		return nullptr;
	}
	asset_entry *e = entryAt(pos);
	if (!e->occupied || (enabledOnly && !e->enabled)) {
		return nullptr;
	}
	return e;
}

} // namespace

std::recursive_mutex &catalogRegistryLock(void)
{
	return s_CatalogMutex;
}

std::recursive_mutex &assetCatalogLock(void)
{
	return s_CatalogMutex;
}

// The caller holds the lock. The size includes emptied positions and reads 0 while the pool is not
// ready.
s32 catalogPoolSizeLocked(void)
{
	return poolReady() ? s_EntryPoolSize : 0;
}

// The returned entry may be an unoccupied one, so callers have to test that flag. A position out
// of range gives null.
asset_entry *catalogPoolAtLocked(s32 pos)
{
	return pos >= 0 && pos < catalogPoolSizeLocked() ? entryAt(pos) : nullptr;
}

// Prepares memory for coming registrations in steps of at most 8 entries and returns how many it
// covered. It first grows the pool until the requested number fits, then picks the ranges under
// the lock and maps them after releasing it. A return of 0 means nothing was left to prepare, the
// pool is not ready, or memory ran out.
s32 catalogPrepareAhead(s32 ahead)
{
	// Registration writes an entry's leading fields, the start of its type's
	// fields and its trailing fields; the pages between stay untouched.
	constexpr size_t kLead = offsetof(asset_entry, ext) + 512;
	constexpr size_t kTrail = sizeof(asset_entry) - offsetof(asset_entry, source_filenum);
	constexpr s32 kBatch = 8;
	struct Range {
		u8 *p;
		size_t n;
	} ranges[2 * kBatch];
	// An entry adds at most two ranges, its leading part and, at the end of a chunk, its own
	// trailing part, which is why the array holds 2 * kBatch.
	s32 count = 0;
	s32 mapped = 0;
	for (;;) {
		s32 index = -1;
		s32 capacity = 0;
		{
			std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
			if (!poolReady() || ahead <= 0) {
				return 0;
			}
			// The sum is taken in 64 bits so that a large request cannot wrap. With 510 entries in
			// a pool of 512, an ahead of 10 needs 520 and leads to another chunk.
			if ((s64)s_EntryPoolSize + ahead > s_EntryPoolCapacity && s_NumChunks < kMaxChunks) {
				index = s_NumChunks;
				capacity = s_EntryPoolCapacity;
			} else {
				// Entries already in use or already prepared are skipped, so repeated calls
				// continue where the last one ended.
				const s32 from = s_PrefaultEnd > s_EntryPoolSize ? s_PrefaultEnd : s_EntryPoolSize;
				s32 to = s_EntryPoolSize + ahead;
				to = to < s_EntryPoolCapacity ? to : s_EntryPoolCapacity;
				to = to < from + kBatch ? to : from + kBatch;
				// An entry's leading part goes with the trailing part of the one
				// before it, unless a chunk starts with it.
				auto chunkStart = [](s32 pos) { return pos == 0 || (pos >= kPoolStart && (pos & (pos - 1)) == 0); };
				for (s32 pos = from; pos < to; pos++, mapped++) {
					u8 *e = (u8 *)entryAt(pos);
					// Inside a chunk, one range spans the previous entry's tail and this entry's
					// start, which are adjacent in memory. At a chunk start, such as position
					// 1024, there is no entry before it in that block, so the range begins at the
					// entry itself.
					ranges[count++] = chunkStart(pos) ? Range{e, kLead} : Range{e - kTrail, kTrail + kLead};
					// The last entry of a chunk, such as position 1023, has no neighbor after it
					// to cover its tail, so it gets a range of its own.
					if (chunkStart(pos + 1)) {
						ranges[count++] = {e + sizeof(asset_entry) - kTrail, kTrail};
					}
				}
				if (to > s_PrefaultEnd) {
					s_PrefaultEnd = to;
				}
				break;
			}
		}
		// The chunk registration would add next (same size, same place in the
		// order), allocated and cleared outside the lock; dropped when the
		// pool grew meanwhile.
		asset_entry *chunk = (asset_entry *)calloc((size_t)capacity, sizeof(asset_entry));
		// Registration can still grow the pool by itself, so a failure here only means nothing was
		// prepared.
		if (!chunk) {
			return 0;
		}
		{
			std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
			// Another thread may have added this chunk while the lock was released. Both values
			// must be unchanged, or the chunk would have the wrong size for its place in the
			// order.
			if (s_NumChunks == index && s_EntryPoolCapacity == capacity) {
				s_Chunks[s_NumChunks++] = chunk;
				s_EntryPoolCapacity *= 2;
				chunk = nullptr;
			}
		}
		// Frees the chunk that was not taken over; after a takeover the pointer is null and this
		// does nothing. The loop then looks at the pool again.
		free(chunk);
	}
	// Outside the lock: chunks stay until assetCatalogInit, and mapping a
	// page already in use changes nothing.
	for (s32 i = 0; i < count; i++) {
		platMemPrefault(ranges[i].p, ranges[i].n);
	}
	return mapped;
}

// [SECTION] lifecycle

void assetCatalogInit(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	// The new index is allocated before anything old is given up, so a failure leaves the entry
	// pointers handed out earlier intact.
	IndexSlot *table = (IndexSlot *)malloc(kIndexStart * sizeof(IndexSlot));
	if (!table) {
		s_HashTableSize = 0; // the old pool stays; the catalog reads as empty
		return;
	}
	free(s_HashTable);
	s_HashTable = table;
	memset(s_HashTable, 0xFF, kIndexStart * sizeof(IndexSlot));
	s_HashTableSize = kIndexStart;
	s_HashTableUsed = 0;
	s_PrefaultEnd = 0;
	s_CatalogGeneration++, g_CatalogChangeCount++; // every entry pointer handed out so far goes
	// Payloads are dropped while the entries still exist, as freeAll releases the memory that
	// describes them.
	for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
		catalogLifecycleDropPayload(entryAt(pos));
	}
	freeAll();
	catalogDropRuntimeCachesLocked();
	asset_entry *chunk = (asset_entry *)calloc(kPoolStart, sizeof(asset_entry));
	// Without this chunk the index exists but poolReady stays false, so registrations return null
	// instead of writing through a null chunk.
	if (chunk) {
		s_Chunks[0] = chunk;
		s_NumChunks = 1;
		s_EntryPoolCapacity = kPoolStart;
	}
}

// Empties the catalog but keeps the chunks and the grown index for the next fill. Entry pointers
// remain readable and show zeroed entries until the positions are handed out again.
// assetCatalogInit differs in that it frees the chunks.
void assetCatalogClear(void)
{
	{
		std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
		if (s_HashTable) {
			memset(s_HashTable, 0xFF, (size_t)s_HashTableSize * sizeof(IndexSlot));
		}
		s_HashTableUsed = 0;
		// Positions past the size were never handed out and are still zero.
		for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
			catalogLifecycleDropPayload(entryAt(pos));
			memset(entryAt(pos), 0, sizeof(asset_entry));
		}
		s_EntryPoolSize = 0;
		s_CatalogGeneration++, g_CatalogChangeCount++;
		catalogDropRuntimeCachesLocked();
	}
	// Runs after the inner block has released the registry lock.
	resetAllSlotTables();
}

// Drops the entries not marked bundled. Their positions stay empty and the pool size does not
// shrink, so remaining entries keep both position and address.
void assetCatalogClearMods(void)
{
	{
		std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
		if (poolReady()) {
			for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
				asset_entry *e = entryAt(pos);
				// Registration zeroes the bundled flag, so an entry that should survive this must
				// be marked after it was registered.
				if (e->occupied && !e->bundled) {
					catalogLifecycleDropPayload(e);
					e->occupied = 0;
				}
			}
			// The index is rebuilt whole: clearing single slots would cut probe paths and hide ids
			// placed further along them.
			memset(s_HashTable, 0xFF, (size_t)s_HashTableSize * sizeof(IndexSlot));
			insertAll(s_HashTable, s_HashTableSize);
			s_CatalogGeneration++, g_CatalogChangeCount++;
		}
	}
	resetAllSlotTables();
}

void catalogRefreshMods(const char *modsdir)
{
	// Old mod entries go before the scan, so a mod that is no longer present does not linger. With
	// a null or empty directory just the bundled entries remain.
	assetCatalogClearMods();
	if (modsdir && modsdir[0]) {
		assetCatalogScanComponents(modsdir);
		assetCatalogScanBotVariants(modsdir);
	}
}

u32 assetCatalogGetGeneration(void)
{
	return s_CatalogGeneration.load();
}

// Raised with the generation when entries are dropped, and also on registrations and changes of
// data handles. A holder of cached results can compare it, while the generation alone tells of
// dropped entries.
std::atomic<u32> g_CatalogChangeCount{0};

s32 assetCatalogGetIndexSize(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	return s_HashTable ? s_HashTableSize : 0;
}

// [SECTION] registration

namespace {

// Returns the entry for the id with all common fields at their defaults, or null. A known id keeps
// its position and address but loses its former contents, type and payload included, so
// registering again replaces it completely. The caller must hold the lock.
asset_entry *s_registerLocked(const char *id, asset_type_e type)
{
	if (!id || !poolReady() || !catalogIdFits(id, "registration")) {
		return nullptr;
	}
	const u32 hash = assetCatalogHashId(id);
	s32 freeSlot;
	s32 pos = findSlot(id, hash, &freeSlot);
	asset_entry *e;
	if (pos < 0) {
		if (freeSlot < 0) {
			return nullptr; // the index is full
		}
		// The pool grows before the index is written, so a failed allocation leaves no slot
		// pointing at a missing entry.
		if (s_EntryPoolSize >= s_EntryPoolCapacity && !growEntryPool()) {
			return nullptr;
		}
		// Positions past the size are always zero (fresh chunks are zeroed and
		// assetCatalogClear zeroes what it takes back), so a new entry needs no clearing.
		pos = s_EntryPoolSize++;
		e = entryAt(pos);
		s_HashTable[freeSlot] = {pos, hash};
		s_HashTableUsed++;
		// The percentage is a whole number, so doubling starts at 71. With 2048 slots, 1454 used
		// gives 70 and stays; the 1455th gives 71 and the index grows to 4096. freeSlot refers to
		// the old table and must not be used afterwards.
		if ((s64)s_HashTableUsed * 100 / s_HashTableSize > 70) {
			// The new entry is inserted by the rebuild only once it is occupied.
			e->occupied = 1;
			// insertAll places entries by id_hash, so it has to be set before the rebuild as well
			// as in the common part below.
			e->id_hash = hash;
			rehashTable();
		}
	} else {
		e = entryAt(pos);
		// The payload goes first, since the memset erases the fields that refer to it.
		catalogLifecycleDropPayload(e);
		memset(e, 0, sizeof(*e));
	}
	g_CatalogChangeCount.fetch_add(1, std::memory_order_relaxed);
	catalogCopyText(e->id, sizeof(e->id), id, 63);
	e->id_hash = hash;
	e->net_hash = assetCatalogNetHashId(id);
	e->type = type;
	e->model_scale = 1.0f;
	e->enabled = 1;
	// The numeric fields get -1 because 0 left by the zeroing could be taken for a real index or
	// source number.
	e->runtime_index = -1;
	e->mp_index = -1;
	e->source_filenum = -1;
	e->source_texnum = -1;
	e->source_animnum = -1;
	e->source_soundnum = -1;
	e->load_state = ASSET_STATE_REGISTERED;
	e->payload_kind = ASSET_PAYLOAD_NONE;
	e->occupied = 1;
	return e;
}

/* Registration slot of a body or head number: 0..183 stays, anything else takes a private slot. */
s32 s_bodyHeadSlot(const char *id, s16 requested, bool head)
{
	if (requested >= 0 && requested <= 183) {
		return requested;
	}
	// The private slot is asked for by id. When no usable slot comes back the result is -1, and
	// the body or head is still registered but without a runtime index.
	const s32 slot = head ? assetCatalogResolveHeadPrivateSlot(id) : assetCatalogResolveBodyPrivateSlot(id);
	if (slot < 0 || slot > 183) {
		return -1;
	}
	sysLogPrintf(LOG_NOTE, head ? "CATALOG.HEAD.REGISTER.CUSTOM_SLOT: id=%s slot=%d" : "CATALOG.BODY.REGISTER.CUSTOM_SLOT: id=%s slot=%d",
			id, slot);
	return slot;
}

} // namespace

// Declares the lock and e in the calling function, so the lock is held until that function returns
// and its field writes are covered too. It contains a return, so it belongs at the top level of a
// function that returns a pointer.
#define CATALOG_REGISTER(id, type) \
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex); \
	asset_entry *e = s_registerLocked(id, type); \
	if (!e) { \
		return nullptr; \
	}

asset_entry *assetCatalogRegister(const char *id, asset_type_e type)
{
	CATALOG_REGISTER(id, type);
	return e;
}

asset_entry *assetCatalogRegisterTextures(const char *id)
{
	return assetCatalogRegister(id, ASSET_TEXTURES);
}

asset_entry *assetCatalogRegisterSfx(const char *id)
{
	return assetCatalogRegister(id, ASSET_SFX);
}

asset_entry *assetCatalogRegisterMap(const char *id, s32 stagenum, const char *dirpath)
{
	CATALOG_REGISTER(id, ASSET_MAP);
	e->ext.map.stagenum = stagenum;
	e->ext.map.mode = 0;
	if (dirpath) {
		catalogCopyText(e->dirpath, sizeof(e->dirpath), dirpath, 1023);
	}
	return e;
}

asset_entry *assetCatalogRegisterSkin(const char *id, const char *targetId)
{
	CATALOG_REGISTER(id, ASSET_SKIN);
	catalogCopyText(e->ext.skin.target_id, sizeof(e->ext.skin.target_id), targetId, 63);
	return e;
}

asset_entry *assetCatalogRegisterBotVariant(const char *id, const char *baseType, f32 accuracy, f32 reactionTime,
		f32 aggression)
{
	CATALOG_REGISTER(id, ASSET_BOT_VARIANT);
	catalogCopyText(e->ext.bot_variant.base_type, sizeof(e->ext.bot_variant.base_type), baseType, 31);
	e->ext.bot_variant.accuracy = accuracy;
	e->ext.bot_variant.reaction_time = reactionTime;
	e->ext.bot_variant.aggression = aggression;
	return e;
}

asset_entry *assetCatalogRegisterArena(const char *id, s32 stagenum, u8 requirefeature, s32 nameLangid)
{
	CATALOG_REGISTER(id, ASSET_ARENA);
	e->ext.arena.stagenum = stagenum;
	e->ext.arena.requirefeature = requirefeature;
	e->ext.arena.name_langid = nameLangid;
	e->ext.arena.load_mode = 0;
	return e;
}

asset_entry *assetCatalogRegisterBody(const char *id, s16 bodynum, s16 nameLangid, s16 headnum, u8 requirefeature)
{
	CATALOG_REGISTER(id, ASSET_BODY);
	const s32 slot = s_bodyHeadSlot(e->id, bodynum, false);
	e->ext.body.bodynum = (s16)slot;
	// With no slot, bodynum holds -1 and runtime_index keeps its default of -1. A requested number
	// of 200 lies outside 0 to 183 and goes through the private slots.
	if (slot >= 0) {
		e->runtime_index = slot;
	}
	e->ext.body.name_langid = nameLangid;
	e->ext.body.headnum = headnum;
	e->ext.body.requirefeature = requirefeature;
	return e;
}

asset_entry *assetCatalogRegisterHead(const char *id, s16 headnum, u8 requirefeature)
{
	CATALOG_REGISTER(id, ASSET_HEAD);
	const s32 slot = s_bodyHeadSlot(e->id, headnum, true);
	e->ext.head.headnum = (s16)slot;
	if (slot >= 0) {
		e->runtime_index = slot;
	}
	e->ext.head.requirefeature = requirefeature;
	return e;
}

asset_entry *assetCatalogRegisterWeapon(const char *id, s32 weaponId, const char *name, const char *modelFile,
		s32 dualWieldable)
{
	CATALOG_REGISTER(id, ASSET_WEAPON);
	e->ext.weapon.weapon_id = weaponId;
	catalogCopyText(e->ext.weapon.name, sizeof(e->ext.weapon.name), name, 63);
	catalogCopyText(e->ext.weapon.model_file, sizeof(e->ext.weapon.model_file), modelFile, 127);
	e->ext.weapon.dual_wieldable = dualWieldable;
	return e;
}

asset_entry *assetCatalogRegisterAnimation(const char *id, s32 animId, const char *name, s32 frameCount,
		const char *targetBody)
{
	CATALOG_REGISTER(id, ASSET_ANIMATION);
	e->ext.anim.anim_id = animId;
	e->source_animnum = animId;
	catalogCopyText(e->ext.anim.name, sizeof(e->ext.anim.name), name, 63);
	e->ext.anim.frame_count = frameCount;
	catalogCopyText(e->ext.anim.target_body, sizeof(e->ext.anim.target_body), targetBody, 63);
	return e;
}

asset_entry *assetCatalogRegisterGameMode(const char *id, s32 modeId, const char *name, const char *description,
		s32 minPlayers, s32 maxPlayers, s32 teamBased)
{
	CATALOG_REGISTER(id, ASSET_GAMEMODE);
	e->ext.gamemode.mode_id = modeId;
	catalogCopyText(e->ext.gamemode.name, sizeof(e->ext.gamemode.name), name, 63);
	catalogCopyText(e->ext.gamemode.description, sizeof(e->ext.gamemode.description), description, 255);
	e->ext.gamemode.min_players = minPlayers;
	e->ext.gamemode.max_players = maxPlayers;
	e->ext.gamemode.team_based = teamBased;
	return e;
}

asset_entry *assetCatalogRegisterBotProfile(const char *id, s32 type, s32 difficulty, s16 body, s16 nameLangid,
		u8 requirefeature)
{
	CATALOG_REGISTER(id, ASSET_BOT_PROFILE);
	e->ext.bot_profile.type = type;
	e->ext.bot_profile.difficulty = difficulty;
	e->ext.bot_profile.body = body;
	e->ext.bot_profile.name_langid = nameLangid;
	e->ext.bot_profile.requirefeature = requirefeature;
	return e;
}

asset_entry *assetCatalogRegisterHud(const char *id, s32 hudId, const char *name, s32 elementType,
		const char *textureFile)
{
	CATALOG_REGISTER(id, ASSET_HUD);
	e->ext.hud.hud_id = hudId;
	catalogCopyText(e->ext.hud.name, sizeof(e->ext.hud.name), name, 63);
	e->ext.hud.element_type = elementType;
	catalogCopyText(e->ext.hud.texture_file, sizeof(e->ext.hud.texture_file), textureFile, 127);
	return e;
}

asset_entry *assetCatalogRegisterCharacter(const char *id, const char *bodyfile, const char *headfile)
{
	CATALOG_REGISTER(id, ASSET_CHARACTER);
	catalogCopyText(e->ext.character.bodyfile, sizeof(e->ext.character.bodyfile), bodyfile, 1023);
	catalogCopyText(e->ext.character.headfile, sizeof(e->ext.character.headfile), headfile, 1023);
	// The handle is made from the stored name, so it matches what the entry reports if the given
	// path was cut. An empty name leaves the entry without a primary source.
	catalogSetPrimaryFile(e, e->ext.character.bodyfile);
	return e;
}

asset_entry *assetCatalogRegisterTexture(const char *id, s32 textureId, s32 width, s32 height, s32 format,
		const char *filePath)
{
	CATALOG_REGISTER(id, ASSET_TEXTURE);
	e->ext.texture.texture_id = textureId;
	// A negative id leaves source_texnum at its default of -1.
	if (textureId >= 0) {
		e->source_texnum = textureId;
	}
	e->ext.texture.width = width;
	e->ext.texture.height = height;
	e->ext.texture.format = format;
	catalogCopyText(e->ext.texture.file_path, sizeof(e->ext.texture.file_path), filePath, 127);
	catalogSetPrimaryFile(e, e->ext.texture.file_path);
	return e;
}

asset_entry *assetCatalogRegisterProp(const char *id, s32 propType, const char *name, const char *modelFile, u32 flags,
		f32 health)
{
	CATALOG_REGISTER(id, ASSET_PROP);
	e->ext.prop.prop_type = propType;
	catalogCopyText(e->ext.prop.name, sizeof(e->ext.prop.name), name, 63);
	catalogCopyText(e->ext.prop.model_file, sizeof(e->ext.prop.model_file), modelFile, 127);
	catalogSetPrimaryFile(e, e->ext.prop.model_file);
	e->ext.prop.flags = flags;
	e->ext.prop.health = health;
	return e;
}

asset_entry *assetCatalogRegisterAudio(const char *id, s32 soundId, const char *name, s32 category, s32 durationMs,
		const char *filePath)
{
	CATALOG_REGISTER(id, ASSET_AUDIO);
	auto &a = e->ext.audio;
	a.sound_id = soundId;
	catalogCopyText(a.name, sizeof(a.name), name, 63);
	a.category = category;
	a.duration_ms = durationMs;
	a.key_max = 127;
	a.key_base = 60;
	a.sample_pan = 64;
	a.sample_volume = 127;
	a.attack_volume = 127;
	a.decay_volume = 127;
	catalogCopyText(a.file_path, sizeof(a.file_path), filePath, 127);
	catalogSetPrimaryFile(e, a.file_path);
	return e;
}

#undef CATALOG_REGISTER

// [SECTION] lookup and iteration

const asset_entry *assetCatalogResolve(const char *id)
{
	// The lock covers the search, not the use of the result. The pointer stays readable until
	// assetCatalogInit, but its contents can be replaced by a new registration of the id.
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	return lookupLocked(id, true);
}

s32 assetCatalogIsEnabled(const char *id)
{
	return assetCatalogResolve(id) ? 1 : 0;
}

// Also finds disabled entries, unlike assetCatalogResolve, so that they can be changed or enabled
// again.
asset_entry *assetCatalogGetMutable(const char *id)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	return lookupLocked(id, false);
}

s32 assetCatalogHasEntry(const char *id)
{
	return assetCatalogGetMutable(id) ? 1 : 0;
}

// Needs an enabled ASSET_CHARACTER entry. The result is -1 for an unknown or disabled id, another
// type, or an entry that has no runtime index yet.
s32 assetCatalogResolveBodyIndex(const char *id)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	const asset_entry *e = lookupLocked(id, true);
	return e && e->type == ASSET_CHARACTER ? e->runtime_index : -1;
}

s32 assetCatalogResolveStageIndex(const char *id)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	const asset_entry *e = lookupLocked(id, true);
	return e && e->type == ASSET_MAP ? e->runtime_index : -1;
}

// Scans the pool, as the index is keyed by the other hash. Disabled entries are found too, and if
// two ids share a net hash the one at the lower position is returned.
const asset_entry *assetCatalogResolveByNetHash(u32 netHash)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
		const asset_entry *e = entryAt(pos);
		if (e->occupied && e->net_hash == netHash) {
			return e;
		}
	}
	return nullptr;
}

// Counts occupied positions, disabled entries included. After mods were dropped this is lower than
// assetCatalogGetPoolSize, which also counts the emptied positions.
s32 assetCatalogGetCount(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	s32 n = 0;
	for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
		n += entryAt(pos)->occupied ? 1 : 0;
	}
	return n;
}

s32 assetCatalogGetCountByType(asset_type_e type)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	s32 n = 0;
	for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
		const asset_entry *e = entryAt(pos);
		n += e->occupied && e->type == type ? 1 : 0;
	}
	return n;
}

s32 assetCatalogGetPoolSize(void)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	return s_EntryPoolSize;
}

// To walk the catalog, use assetCatalogGetPoolSize as the bound and skip nulls, which mark emptied
// positions; the entry count could end the walk too early.
const asset_entry *assetCatalogGetByIndex(s32 index)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	if (index < 0 || index >= s_EntryPoolSize) {
		return nullptr;
	}
	const asset_entry *e = entryAt(index);
	return e->occupied ? e : nullptr;
}

namespace {

// Calls fn for the occupied entries that pass pred, in pool order and with the lock held. Entries
// a callback registers are appended and visited in the same pass if they match, so a callback that
// adds a matching entry on each call would keep it going.
template <typename Pred>
void s_iterate(Pred pred, asset_iter_fn fn, void *userdata)
{
	if (!fn) {
		return;
	}
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	// The size is read each round: a callback may register on this thread.
	for (s32 pos = 0; pos < s_EntryPoolSize; pos++) {
		const asset_entry *e = entryAt(pos);
		if (e->occupied && pred(e)) {
			fn(e, userdata);
		}
	}
}

} // namespace

void assetCatalogIterateByType(asset_type_e type, asset_iter_fn fn, void *userdata)
{
	s_iterate([type](const asset_entry *e) { return e->enabled && e->type == type; }, fn, userdata);
}

void assetCatalogIterateEnabled(asset_iter_fn fn, void *userdata)
{
	s_iterate([](const asset_entry *e) { return e->enabled != 0; }, fn, userdata);
}

void assetCatalogIterateByTypeIncludingDisabled(asset_type_e type, asset_iter_fn fn, void *userdata)
{
	s_iterate([type](const asset_entry *e) { return e->type == type; }, fn, userdata);
}

void assetCatalogIterateByCategory(const char *category, asset_iter_fn fn, void *userdata)
{
	if (!category) {
		return;
	}
	s_iterate([category](const asset_entry *e) { return e->enabled && strcmp(e->category, category) == 0; }, fn,
			userdata);
}

// Disabled skins are included. At most maxout pointers are written, and a return equal to maxout
// can mean that more exist.
s32 assetCatalogGetSkinsForTarget(const char *targetId, const asset_entry **out, s32 maxout)
{
	if (!targetId || !out || maxout <= 0) {
		return 0;
	}
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	s32 n = 0;
	for (s32 pos = 0; pos < s_EntryPoolSize && n < maxout; pos++) {
		const asset_entry *e = entryAt(pos);
		if (e->occupied && e->type == ASSET_SKIN && strcmp(e->ext.skin.target_id, targetId) == 0) {
			out[n++] = e;
		}
	}
	return n;
}

// Lists categories in the order they first appear in the pool, leaving out empty ones and "base".
// Each row of out takes 64 bytes, and the scan stops once maxout names are found.
s32 assetCatalogGetUniqueCategories(char (*out)[64], s32 maxout)
{
	if (!out || maxout <= 0) {
		return 0;
	}
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	s32 n = 0;
	for (s32 pos = 0; pos < s_EntryPoolSize && n < maxout; pos++) {
		const asset_entry *e = entryAt(pos);
		if (!e->occupied || !e->category[0] || strcmp(e->category, "base") == 0) {
			continue;
		}
		bool seen = false;
		// Compares with the names already written, so the output array itself serves as the record
		// of what was seen.
		for (s32 i = 0; i < n && !seen; i++) {
			seen = strcmp(out[i], e->category) == 0;
		}
		if (!seen) {
			catalogCopyText(out[n++], 64, e->category, 63);
		}
	}
	return n;
}

// [SECTION] setters and data sources

void assetCatalogSetEnabled(const char *id, s32 enabled)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	asset_entry *e = lookupLocked(id, false);
	if (!e) {
		return;
	}
	e->enabled = enabled ? 1 : 0;
	// Enabling lifts only the registered state, so an entry that has moved on to another state
	// keeps it. Disabling leaves the load state as it is.
	if (enabled && e->load_state == ASSET_STATE_REGISTERED) {
		e->load_state = ASSET_STATE_ENABLED;
	}
}

void assetCatalogSetCategoryById(const char *id, const char *category)
{
	if (!category) {
		return;
	}
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	asset_entry *e = lookupLocked(id, false);
	if (e) {
		catalogCopyText(e->category, sizeof(e->category), category, 63);
	}
}

asset_load_state_t assetCatalogGetLoadState(const char *id)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	const asset_entry *e = lookupLocked(id, false);
	// An unknown id also reads as registered, so use assetCatalogHasEntry to tell the two apart.
	return e ? e->load_state : ASSET_STATE_REGISTERED;
}

void assetCatalogSetLoadState(const char *id, asset_load_state_t state)
{
	std::lock_guard<std::recursive_mutex> lock(s_CatalogMutex);
	asset_entry *e = lookupLocked(id, false);
	if (e) {
		// Records the state and nothing more; no data is loaded or released here.
		e->load_state = state;
	}
}

void catalogSetBodyDisplayName(asset_entry *e, const char *name)
{
	if (e && e->type == ASSET_BODY) {
		catalogCopyText(e->ext.body.display_name, sizeof(e->ext.body.display_name), name, 63);
	}
}

void catalogSetBodyRigClass(asset_entry *e, const char *rigClass)
{
	if (e && e->type == ASSET_BODY) {
		catalogCopyText(e->ext.body.rig_class, sizeof(e->ext.body.rig_class), rigClass, 31);
	}
}

void catalogSetHeadRigClass(asset_entry *e, const char *rigClass)
{
	if (e && e->type == ASSET_HEAD) {
		catalogCopyText(e->ext.head.rig_class, sizeof(e->ext.head.rig_class), rigClass, 31);
	}
}

void catalogSetPrimary(asset_entry *e, asset_data_handle_t h)
{
	if (e) {
		e->source.primary = h;
		g_CatalogChangeCount.fetch_add(1, std::memory_order_relaxed);
	}
}

void catalogSetPrimaryFile(asset_entry *e, const char *path)
{
	if (!e || !path || !path[0]) {
		return;
	}
	asset_data_handle_t h = fileProviderHandle(path);
	// If the provider gives no handle, the entry keeps its former primary source and the change
	// count stays put.
	if (h.provider) {
		e->source.primary = h;
		g_CatalogChangeCount.fetch_add(1, std::memory_order_relaxed);
	}
}

asset_data_handle_t catalogHandleForSourceFile(const char *path)
{
	if (!path || !path[0]) {
		return asset_data_handle_t{};
	}
	return fileProviderHandle(path);
}

// File numbers start at 1 here; zero or a negative number leaves the entry unchanged.
void catalogSetPrimaryRomFilenum(asset_entry *e, s32 filenum)
{
	if (e && filenum > 0) {
		e->source.primary = romProviderHandle(filenum);
		g_CatalogChangeCount.fetch_add(1, std::memory_order_relaxed);
	}
}

// Binds the ROM handle and also records the number in source_filenum, which
// catalogSetPrimaryRomFilenum alone does not do.
void catalogBindPrimaryFromDiskOrRom(asset_entry *e, s32 filenum)
{
	if (e && filenum > 0) {
		catalogSetPrimaryRomFilenum(e, filenum);
		e->source_filenum = filenum;
	}
}

// Leaves the primary handle in place, so catalogClearOverride can bring it back. Setting a handle
// without a provider has the same effect as clearing.
void catalogSetOverride(asset_entry *e, asset_data_handle_t h)
{
	if (e) {
		e->source.override = h;
		g_CatalogChangeCount.fetch_add(1, std::memory_order_relaxed);
	}
}

void catalogClearOverride(asset_entry *e)
{
	if (e) {
		e->source.override = asset_data_handle_t{};
		g_CatalogChangeCount.fetch_add(1, std::memory_order_relaxed);
	}
}

asset_data_handle_t catalogEffectiveHandle(const asset_entry *e)
{
	if (!e) {
		return asset_data_handle_t{};
	}
	// The provider pointer alone decides whether an override is present. If neither handle was
	// set, the result has no provider either, so callers should test it.
	return e->source.override.provider ? e->source.override : e->source.primary;
}
