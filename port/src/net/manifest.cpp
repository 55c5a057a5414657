/*
 * Match content manifest: the entry list, its hash, wire form, the diff
 * between two manifests and the load and release of that diff, the client's
 * check of a received manifest and the late add of assets a pre-scan missed.
 *
 * Entries are unique by id (the first add wins). `net_hash` is the local
 * catalog's hash of the id when it resolves at the moment of the add, else
 * the FNV-1a of the id; diffs match entries by that hash alone. The list
 * hash covers ids, kinds and slots in list order, never hashes or SHA-256s.
 * Storage grows 64, 128, ... up to the configured limit; what does not fit
 * is dropped with a warning, never aborting a transition or a match.
 * The duplicate test goes through an index of ids kept beside each entry
 * array (keyed by the array, rebuilt whenever its count no longer matches
 * and dropped when a copy replaces the ids), so a list of 4,096 received
 * entries costs no quadratic scan and no string copy per entry. The log of
 * a list goes out in blocks of lines formatted here (a printf and a file
 * write per line would cost a 4,096-entry start most of a frame).
 *
 * Index: [SECTION] entry list, wire form, diff, apply, check, late add.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "config.h"
#include "manifest.h"
#include "modmgr.h"
#include "net_internal.h"
#include "netidindex.h"
#include "netnoteblock.h"
#include "system.h"

extern "C" {
void manifestLogLateModeldef(const asset_entry *e, s32 kind); /* manifest_build.cpp */
// Record of what manifestApplyDiff last put in place; manifestEnsureLoaded scans it and appends
// late finds. Static storage starts it zeroed, which s_reserve relies on: a null entries pointer
// means the array is still to be allocated.
match_manifest_t g_CurrentLoadedManifest;
match_manifest_t g_ClientManifest;
match_manifest_t g_ServerManifest;
}

namespace {

// The address is registered with the config system, so a value can arrive here without passing
// manifestSetMaxEntries; code takes the limit through manifestGetMaxEntries, which clamps again.
s32 s_ManifestMaxEntries = MANIFEST_MAX_ENTRIES;

// Indexed by manifest kind, so the order must match the kind values and the table in
// manifestKindAssetType.
const char *const s_KindNames[] = {"BODY", "HEAD", "STAGE", "WEAPON", "COMPONENT", "MODEL", "ANIM", "TEXTURE",
	"LANG", "AUDIO", "PROJECTILE", "ENTITY", "ASSET"};

// The last argument caps which kinds get a name. manifestLog's lines pass 9, so kinds 10 to 12
// print as "?", while manifestCheck passes 12 and names them.
const char *s_kindName(u8 kind, u8 last)
{
	return kind <= last ? s_KindNames[kind] : "?";
}

// Truncates to 63 bytes and terminates; dst must hold 64. A null src gives the empty string.
void s_copyId(char *dst, const char *src)
{
	const size_t n = src ? strnlen(src, 63) : 0;
	if (n) {
		memcpy(dst, src, n);
	}
	dst[n] = '\0';
}

// Null-tolerant length: a null manifest or one without an array counts as empty, so loops bounded
// by this need no check of their own.
s32 s_count(const match_manifest_t *m)
{
	return m && m->entries ? m->num_entries : 0;
}

// count is the number of array entries the index was built for. s_index compares it with
// num_entries to tell whether the index is still current.
struct IdIndex {
	netidindex::Index ids;
	s32 count = 0;
};

// One map serves every manifest, with no lock here, so adds to different manifests must not run at
// the same time either. An address missing from the map gets an empty index with count 0, which
// already fits an empty array.
std::unordered_map<const void *, IdIndex> s_Indexes;

const char *s_entryId(const match_manifest_t *m, u32 pos)
{
	return m->entries[pos].id;
}

// Needs a non-null entries array, whose address is the key. A matching count is taken as proof
// that the ids are unchanged, so code that replaces ids without changing the count must call
// s_dropIndex.
IdIndex &s_index(const match_manifest_t *m)
{
	IdIndex &ix = s_Indexes[m->entries];
	if (ix.count != m->num_entries) {
		ix.ids.clear();
		ix.ids.reserve((size_t)m->num_entries);
		for (s32 i = 0; i < m->num_entries; i++) {
			const char *id = m->entries[i].id;
			const size_t len = strnlen(id, sizeof(m->entries[i].id) - 1);
			const u32 h = netidindex::hashId(id, len);
			// The index holds positions and hashes, and the lambda fetches the id at a position
			// for the comparison. Should the array hold an id twice, the first position is the one
			// kept.
			if (ix.ids.find(id, len, h, [m](u32 pos) { return s_entryId(m, pos); }) < 0) {
				ix.ids.add(h, (u32)i);
			}
		}
		ix.count = m->num_entries;
	}
	return ix;
}

// Call this before an array is freed or when a new one is allocated: malloc may hand out an old
// address again, and a leftover index there could match by count alone.
void s_dropIndex(const void *entries)
{
	if (entries) {
		s_Indexes.erase(entries);
	}
}

/* Keeps an array's index when realloc moved the array. */
void s_moveIndex(const void *from, const void *to)
{
	if (from == to) {
		return;
	}
	// Re-keying the extracted node moves the index without rehashing its ids. Whatever was filed
	// under the new address belonged to an earlier array and goes first, since insert would not
	// replace it.
	auto node = s_Indexes.extract(from);
	s_Indexes.erase(to);
	if (!node.empty()) {
		node.key() = to;
		s_Indexes.insert(std::move(node));
	}
}

/* Makes room for one more entry; 0 when the list is at its limit. */
s32 s_reserve(match_manifest_t *m)
{
	// Free slots are used before the limit is looked at, so lowering the limit below the present
	// capacity stops growth but does not shrink the array.
	if (m->entries && m->num_entries < m->capacity) {
		return 1;
	}
	const s32 limit = manifestGetMaxEntries();
	if (!m->entries) {
		auto *p = (match_manifest_entry_t *)malloc(sizeof(match_manifest_entry_t) * MANIFEST_MIN_ENTRIES);
		if (!p) {
			sysLogPrintf(LOG_WARNING, "MANIFEST: malloc failed (cap=%d)", MANIFEST_MIN_ENTRIES);
			return 0;
		}
		s_dropIndex(p);
		m->entries = p;
		m->capacity = MANIFEST_MIN_ENTRIES;
		m->num_entries = 0;
		return 1;
	}
	if (m->capacity >= limit) {
		return 0;
	}
	// Doubles, then stops at the limit: with a limit of 100, capacity 64 goes to 100 rather than
	// 128.
	const s32 newcap = m->capacity * 2 < limit ? m->capacity * 2 : limit;
	const void *old = m->entries;
	auto *p = (match_manifest_entry_t *)realloc(m->entries, sizeof(match_manifest_entry_t) * (size_t)newcap);
	// A failed realloc leaves the old block valid, so the manifest and its index stay as they were
	// and just the new entry is lost.
	if (!p) {
		sysLogPrintf(LOG_WARNING, "MANIFEST: realloc failed (old_cap=%d new_cap=%d)", m->capacity, newcap);
		return 0;
	}
	s_moveIndex(old, p);
	m->entries = p;
	m->capacity = (u16)newcap;
	return 1;
}

// Returns the new entry, or null for a duplicate id or a list without room. The pointer holds
// until the next append, which may move the array. manifest_hash is not updated, so
// manifestComputeHash has to run after the last add.
match_manifest_entry_t *s_append(match_manifest_t *m, const char *id, u8 type, u8 slot, bool mod)
{
	// Search, index and storage all use this cut copy, so two ids that differ only after byte 63
	// count as duplicates.
	char clean[64];
	s_copyId(clean, id);
	const size_t len = strlen(clean);
	const u32 h = netidindex::hashId(clean, len);
	if (m->entries && s_index(m).ids.find(clean, len, h, [m](u32 pos) { return s_entryId(m, pos); }) >= 0) {
		return nullptr;
	}
	if (!s_reserve(m)) {
		sysLogPrintf(LOG_WARNING,
			mod ? "MANIFEST: manifest full (%d entries max), dropping mod '%s'"
				: "MANIFEST: manifest full (%d entries max), dropping '%s'",
			manifestGetMaxEntries(), id ? id : "?");
		return nullptr;
	}
	// Fetched after s_reserve because the array, and with it the key, may have changed there.
	// Where an index was moved along, the counts agree and nothing is rebuilt.
	IdIndex &ix = s_index(m);
	const s32 pos = m->num_entries++;
	match_manifest_entry_t &e = m->entries[pos];
	ix.ids.add(h, (u32)pos);
	// Keeps the counts in step; otherwise the next append would rebuild the whole index, making a
	// long run of adds quadratic.
	ix.count = m->num_entries;
	memset(&e, 0, sizeof(e));
	memcpy(e.id, clean, len + 1);
	/* The id's own FNV-1a when the catalog does not know it. */
	const asset_entry *a = len ? assetCatalogResolve(clean) : nullptr;
	// An empty id gets hash 0 without asking the catalog. An id the catalog does not know gets h,
	// which has to equal manifestFnv1a of the same text, because manifestEnsureLoaded searches
	// with that.
	e.net_hash = len == 0 ? 0 : a ? a->net_hash : h;
	e.type = type;
	e.slot_index = slot;
	return &e;
}

/* Decimal v at least width characters wide, right-aligned (%Nd) or left-aligned (%-Nd). */
char *s_putDec(char *o, u32 v, s32 width, bool left)
{
	// Ten digits hold the largest u32, 4294967295. They are collected lowest first and written out
	// backwards; the do-while makes 0 print as "0".
	char d[10];
	s32 n = 0;
	do {
		d[n++] = (char)('0' + v % 10);
		v /= 10;
	} while (v);
	// A number wider than the field is written in full: 7 at width 2 becomes " 7", 123 at width 2
	// stays "123".
	const s32 pad = width > n ? width - n : 0;
	for (s32 k = 0; !left && k < pad; k++) {
		*o++ = ' ';
	}
	while (n) {
		*o++ = d[--n];
	}
	for (s32 k = 0; left && k < pad; k++) {
		*o++ = ' ';
	}
	return o;
}

char *s_putText(char *o, const char *t, size_t n)
{
	memcpy(o, t, n);
	return o + n;
}

/* One entry's log line and its line feed, as "MANIFEST:   [%2d] %-9s hash=0x%08x slot=MATCH  id='%s'" (slot
 * 255) or "... slot=%-3d   id='%s'" would print it; out holds 192 bytes. Returns the length. */
size_t s_entryLine(char *out, s32 i, const match_manifest_entry_t &e, size_t idlen)
{
	// The literal lengths passed to s_putText are counted by hand and must change with the text.
	// The longest line with a 63-byte id is 13+10+2+9+8+8+17+63+2 = 132 bytes, within the 192 of
	// the buffer.
	static const char kHex[] = "0123456789abcdef";
	char *o = s_putText(out, "MANIFEST:   [", 13);
	o = s_putDec(o, (u32)i, 2, false);
	o = s_putText(o, "] ", 2);
	const char *kind = s_kindName(e.type, 9);
	const size_t klen = strlen(kind);
	o = s_putText(o, kind, klen);
	for (size_t k = klen; k < 9; k++) {
		*o++ = ' ';
	}
	o = s_putText(o, " hash=0x", 8);
	for (s32 k = 7; k >= 0; k--) {
		*o++ = kHex[(e.net_hash >> (4 * k)) & 0xF];
	}
	if (e.slot_index == MANIFEST_SLOT_MATCH) {
		o = s_putText(o, " slot=MATCH  id='", 17);
	} else {
		o = s_putText(o, " slot=", 6);
		o = s_putDec(o, e.slot_index, 3, true);
		o = s_putText(o, "   id='", 7);
	}
	o = s_putText(o, e.id, idlen);
	o = s_putText(o, "'\n", 2);
	return (size_t)(o - out);
}

// out needs 65 bytes: each snprintf writes two digits and a terminator that the next one
// overwrites, and the last terminator lands at out[64].
void s_hex(char *out, const u8 *sha)
{
	for (s32 i = 0; i < 32; i++) {
		snprintf(out + i * 2, 3, "%02x", sha[i]);
	}
}

bool s_allZero(const u8 *p, size_t n)
{
	for (size_t i = 0; i < n; i++) {
		if (p[i]) {
			return false;
		}
	}
	return true;
}


} // namespace

extern "C" {

// [SECTION] entry list

__attribute__((constructor)) void manifestConfigInit(void)
{
	// Runs as a constructor, before main. The variable has a constant initialiser, so it already
	// holds its default by then.
	configRegisterInt("Debug.ManifestMaxEntries", &s_ManifestMaxEntries, MANIFEST_MIN_ENTRIES, MANIFEST_MAX_ENTRIES);
}

s32 manifestGetMaxEntries(void)
{
	const s32 n = s_ManifestMaxEntries;
	return n < MANIFEST_MIN_ENTRIES ? MANIFEST_MIN_ENTRIES : n > MANIFEST_MAX_ENTRIES ? MANIFEST_MAX_ENTRIES : n;
}

void manifestSetMaxEntries(s32 n)
{
	s_ManifestMaxEntries = n < MANIFEST_MIN_ENTRIES ? MANIFEST_MIN_ENTRIES : n > MANIFEST_MAX_ENTRIES ? MANIFEST_MAX_ENTRIES : n;
}

// 32-bit FNV-1a with the standard offset basis and prime: "a" gives 0xe40c292c. Null and "" both
// give the basis 0x811c9dc5.
u32 manifestFnv1a(const char *s)
{
	u32 h = 0x811c9dc5u;
	for (; s && *s; s++) {
		h ^= (u8)*s;
		h *= 0x01000193u;
	}
	return h;
}

// Maps a manifest kind to the catalog's asset type. Components give ASSET_NONE, since mods are
// checked through modmgrFindMod instead of the catalog.
s32 manifestKindAssetType(u8 kind, u8 slot_index)
{
	static const s32 types[] = {ASSET_BODY, ASSET_HEAD, ASSET_MAP, ASSET_WEAPON, ASSET_NONE, ASSET_MODEL,
		ASSET_ANIMATION, ASSET_TEXTURE, ASSET_LANG, ASSET_AUDIO, ASSET_PROJECTILE, ASSET_ENTITY};
	if (kind < sizeof(types) / sizeof(types[0])) {
		return types[kind];
	}
	if (kind == MANIFEST_TYPE_ASSET) {
		// For a generic asset the slot byte carries the asset type itself: slot 5 gives type 5,
		// while 0 or 255 gives ASSET_NONE.
		return slot_index >= 1 && slot_index <= 31 ? (s32)slot_index : (s32)ASSET_NONE;
	}
	return ASSET_NONE;
}

// Keeps the array and its capacity for reuse. The index is left behind with its old count, and the
// next append sees the mismatch and rebuilds it.
void manifestClear(match_manifest_t *m)
{
	if (m) {
		m->num_entries = 0;
		m->manifest_hash = 0;
	}
}

void manifestFree(match_manifest_t *m)
{
	if (m) {
		s_dropIndex(m->entries);
		free(m->entries);
		memset(m, 0, sizeof(*m));
	}
}

// Duplicates and entries that do not fit are left out without telling the caller; compare
// num_entries before and after where that matters.
void manifestAddEntry(match_manifest_t *m, const char *id, u8 type, u8 slot_index)
{
	if (m) {
		s_append(m, id, type, slot_index, false);
	}
}

void manifestAddModEntry(match_manifest_t *m, const char *id, u8 slot_index, const u8 *sha256)
{
	if (!m) {
		return;
	}
	match_manifest_entry_t *e = s_append(m, id, MANIFEST_TYPE_COMPONENT, slot_index, true);
	// The hash is stored just for a newly added entry, so a second add of the same id cannot
	// replace the first one's SHA-256. A null sha256 leaves the zeros set by s_append.
	if (e && sha256) {
		memcpy(e->sha256, sha256, sizeof(e->sha256));
	}
}

// Order matters: the same entries listed differently give another hash. An empty list gives the
// FNV basis 0x811c9dc5, not the 0 that manifestClear stores.
void manifestComputeHash(match_manifest_t *m)
{
	if (!m) {
		return;
	}
	u32 h = 0x811c9dc5u;
	for (s32 i = 0; i < s_count(m); i++) {
		const match_manifest_entry_t &e = m->entries[i];
		for (const char *c = e.id; *c; c++) {
			h = (h ^ (u8)*c) * 0x01000193u;
		}
		h = (h ^ e.type) * 0x01000193u;
		h = (h ^ e.slot_index) * 0x01000193u;
	}
	m->manifest_hash = h;
}

void manifestLog(const match_manifest_t *m)
{
	if (!m) {
		return;
	}
	netlog::NoteBlock notes;
	notes.add("MANIFEST: built — %d entries, hash=0x%08x", s_count(m), m->manifest_hash);
	char line[192];
	for (s32 i = 0; i < s_count(m); i++) {
		const match_manifest_entry_t &e = m->entries[i];
		// The line feed that s_entryLine appends is cut off by the -1 before the text goes to the
		// block.
		notes.addText(line, s_entryLine(line, i, e, strnlen(e.id, sizeof(e.id))) - 1);
	}
}

// [SECTION] wire form

u32 manifestSerialize(netbuf *dst, const match_manifest_t *m)
{
	const s32 n = s_count(m);
	netbufWriteU16(dst, (u16)n);
	for (s32 i = 0; i < n; i++) {
		const match_manifest_entry_t &e = m->entries[i];
		netbufWriteU8(dst, e.type);
		netbufWriteU8(dst, e.slot_index);
		netbufWriteStr(dst, e.id);
		if (e.type == MANIFEST_TYPE_COMPONENT) {
			netbufWriteData(dst, e.sha256, sizeof(e.sha256));
		}
	}
	return dst->error;
}

// Appends to whatever out already holds and returns 0 on success, 1 on failure. manifest_hash is
// not computed here, so it keeps its earlier value until someone sets it.
s32 manifestDeserialize(netbuf *src, match_manifest_t *out)
{
	const u16 before = out->num_entries;
	const u32 beforeHash = out->manifest_hash;
	const u16 count = netbufReadU16(src);
	if (src->error || count > manifestGetMaxEntries()) {
		sysLogPrintf(LOG_WARNING, "MANIFEST: deserialize: bad entry count %u", count);
		return 1;
	}
	for (s32 i = 0; i < count; i++) {
		const u8 kind = netbufReadU8(src);
		const u8 slot = netbufReadU8(src);
		const char *id = netbufReadStr(src);
		u8 sha[32];
		// The SHA-256 is read before any decision about the entry, so a component dropped below
		// has still used up its bytes and the next entry starts at the right place.
		if (!src->error && kind == MANIFEST_TYPE_COMPONENT) {
			netbufReadData(src, sha, sizeof(sha));
		}
		if (src->error || !id) {
			sysLogPrintf(LOG_WARNING, "MANIFEST: deserialize: truncated at entry %d", i);
			// Undoes a partial read. Appends go to the end, so restoring the count cuts off
			// exactly the new entries; the array may stay larger, and the index is rebuilt by the
			// next append.
			out->num_entries = before;
			out->manifest_hash = beforeHash;
			return 1;
		}
		if (kind != MANIFEST_TYPE_COMPONENT) {
			manifestAddEntry(out, id, kind, slot);
		} else if (s_allZero(sha, sizeof(sha))) {
			char clean[64];
			// The id came over the network, so it is cleaned before it goes into the log.
			netSanitizeText(clean, sizeof(clean), id);
			sysLogPrintf(LOG_ERROR, "MANIFEST: dropping COMPONENT entry '%s' — zero SHA-256 (no integrity)",
				clean[0] ? clean : "?");
		} else {
			manifestAddModEntry(out, id, slot, sha);
		}
	}
	return 0;
}

} // extern "C"

// [SECTION] diff

namespace {

// Grows like s_reserve but starts from capacity 0 with a null array, where realloc acts as malloc.
// If realloc fails, the old list stays usable and the entry is left out.
void s_diffPush(manifest_diff_entry_t **arr, s32 *num, s32 *cap, const match_manifest_entry_t &e)
{
	if (*num >= *cap) {
		const s32 limit = manifestGetMaxEntries();
		if (*cap >= limit) {
			return;
		}
		const s32 newcap = *cap == 0 ? MANIFEST_MIN_ENTRIES : (*cap * 2 < limit ? *cap * 2 : limit);
		auto *p = (manifest_diff_entry_t *)realloc(*arr, sizeof(manifest_diff_entry_t) * (size_t)newcap);
		if (!p) {
			sysLogPrintf(LOG_WARNING, "MANIFEST: diff realloc failed (cap=%d->%d)", *cap, newcap);
			return;
		}
		*arr = p;
		*cap = newcap;
	}
	manifest_diff_entry_t &d = (*arr)[(*num)++];
	memcpy(d.id, e.id, sizeof(d.id));
	d.net_hash = e.net_hash;
	d.type = e.type;
	// The type is resolved now because the diff entry does not keep the slot, which a generic
	// asset needs to find it.
	d.asset_type = (u8)manifestKindAssetType(e.type, e.slot_index);
}

std::unordered_set<u32> s_hashSet(const match_manifest_t *m)
{
	std::unordered_set<u32> set;
	// Twice the count keeps the set from rehashing while it fills.
	set.reserve((size_t)s_count(m) * 2);
	for (s32 i = 0; i < s_count(m); i++) {
		set.insert(m->entries[i].net_hash);
	}
	return set;
}

} // namespace

extern "C" {

// With current {A, B} and needed {B, C}, B is kept, C loaded and A unloaded; a null or empty
// current loads everything. out must be zeroed or come from an earlier diff, because its arrays
// and capacities are reused and just the counts restart.
void manifestDiff(const match_manifest_t *current, const match_manifest_t *needed, manifest_diff_t *out)
{
	out->num_to_load = out->num_to_unload = out->num_to_keep = 0;
	const std::unordered_set<u32> have = s_hashSet(current);
	const std::unordered_set<u32> want = s_hashSet(needed);
	for (s32 i = 0; i < s_count(needed); i++) {
		const match_manifest_entry_t &e = needed->entries[i];
		if (have.count(e.net_hash)) {
			s_diffPush(&out->to_keep, &out->num_to_keep, &out->cap_to_keep, e);
		} else {
			s_diffPush(&out->to_load, &out->num_to_load, &out->cap_to_load, e);
		}
	}
	for (s32 i = 0; i < s_count(current); i++) {
		const match_manifest_entry_t &e = current->entries[i];
		if (!want.count(e.net_hash)) {
			s_diffPush(&out->to_unload, &out->num_to_unload, &out->cap_to_unload, e);
		}
	}
}

void manifestDiffFree(manifest_diff_t *diff)
{
	if (diff) {
		free(diff->to_load);
		free(diff->to_unload);
		free(diff->to_keep);
		memset(diff, 0, sizeof(*diff));
	}
}

} // extern "C"

namespace {

struct DepCheck {
	const char *owner;
	s32 bad;
};

// Callback for catalogDepForEach; ud is the DepCheck of the parent entry. It counts dependencies
// that are unknown or disabled and never stops the walk.
void s_checkDep(const char *dep, void *ud)
{
	auto *c = (DepCheck *)ud;
	const asset_entry *e = assetCatalogResolve(dep);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: dep '%s' of '%s' not found in catalog", dep, c->owner);
		c->bad++;
	} else if (!e->enabled) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: dep '%s' of '%s' is disabled", dep, c->owner);
		c->bad++;
	}
}

bool s_validOne(const manifest_diff_entry_t &d)
{
	if (d.type == MANIFEST_TYPE_COMPONENT) {
		// Components return from this branch, so they need no catalog entry, but their mod has to
		// be enabled, valid and have a mod.json.
		const modinfo *mod = modmgrFindMod(d.id);
		if (!mod || !mod->enabled || !mod->valid || !mod->has_modjson) {
			sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: component '%s' not enabled/valid locally, skipping", d.id);
			return false;
		}
		return true;
	}
	const asset_entry *e = assetCatalogResolve(d.id);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: entry '%s' not found in catalog, skipping", d.id);
		return false;
	}
	if (!e->enabled) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: entry '%s' is disabled, skipping", d.id);
		return false;
	}
	if (d.type == MANIFEST_TYPE_LANG) {
		if (e->type != ASSET_LANG) {
			sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: entry '%s' expected ASSET_LANG but got type %d, skipping",
				d.id, (s32)e->type);
			return false;
		}
		if (e->ext.lang.bank_id <= 0) {
			sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: entry '%s' has invalid bank_id %d, skipping", d.id,
				e->ext.lang.bank_id);
			return false;
		}
	}
	if (d.type == MANIFEST_TYPE_ASSET) {
		if (d.asset_type < 1 || d.asset_type > 31) {
			sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: entry '%s' has invalid generic asset type %d, skipping",
				d.id, d.asset_type);
			return false;
		}
		// The sender's asset type must agree with the local catalog, since manifestApplyDiff
		// passes d.asset_type to the loader.
		if ((s32)e->type != d.asset_type) {
			sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: entry '%s' expected asset type %d but got type %d, skipping",
				d.id, d.asset_type, (s32)e->type);
			return false;
		}
	}
	// Bad dependencies are logged but do not reject the parent; it still counts as valid.
	DepCheck c{d.id, 0};
	catalogDepForEach(e->id, s_checkDep, &c);
	if (c.bad) {
		sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: WARN: '%s' has %d unresolvable dep(s) — loading parent, skipping missing deps",
			d.id, c.bad);
	}
	return true;
}

/* Copies the entries, count and hash of a manifest into another. */
void s_copyManifest(match_manifest_t *dst, const match_manifest_t *src)
{
	const s32 n = s_count(src);
	if (n == 0) {
		dst->num_entries = 0;
		dst->manifest_hash = 0;
		return;
	}
	if (!dst->entries || dst->capacity < n) {
		const s32 cap = n > MANIFEST_MIN_ENTRIES ? n : MANIFEST_MIN_ENTRIES;
		// A fresh block instead of realloc, as the old contents are about to be overwritten
		// anyway. On failure dst becomes an empty list but keeps its old array.
		auto *p = (match_manifest_entry_t *)malloc(sizeof(match_manifest_entry_t) * (size_t)cap);
		if (!p) {
			sysLogPrintf(LOG_WARNING, "MANIFEST: copy malloc failed (n=%d)", n);
			dst->num_entries = 0;
			dst->manifest_hash = 0;
			return;
		}
		s_dropIndex(dst->entries);
		free(dst->entries);
		s_dropIndex(p);
		dst->entries = p;
		dst->capacity = (u16)cap;
	}
	memcpy(dst->entries, src->entries, sizeof(match_manifest_entry_t) * (size_t)n);
	/* Other ids now: an index of the old ones with the same count would pass for current. */
	s_dropIndex(dst->entries);
	dst->num_entries = (u16)n;
	dst->manifest_hash = src->manifest_hash;
}


} // namespace

extern "C" {

// Returns how many entries it rejected. Run it between manifestDiff and manifestApplyDiff.
s32 manifestValidate(manifest_diff_t *diff)
{
	if (!diff || diff->num_to_load == 0) {
		return 0;
	}
	s32 bad = 0;
	for (s32 i = 0; i < diff->num_to_load; i++) {
		manifest_diff_entry_t &d = diff->to_load[i];
		if (d.id[0] && !s_validOne(d)) {
			// An empty id is the mark for "skip": manifestApplyDiff passes over it, while
			// num_to_load stays the same and still counts it.
			d.id[0] = '\0';
			bad++;
		}
	}
	if (bad == 0) {
		sysLogPrintf(LOG_NOTE, "MANIFEST-VALIDATE: all %d to-load entries valid", diff->num_to_load);
	} else {
		sysLogPrintf(LOG_WARNING, "MANIFEST-VALIDATE: %d of %d to-load entries invalid and skipped", bad,
			diff->num_to_load);
	}
	return bad;
}

// [SECTION] apply

void manifestApplyDiff(const match_manifest_t *needed, manifest_diff_t *diff)
{
	for (s32 i = 0; i < diff->num_to_load; i++) {
		const manifest_diff_entry_t &d = diff->to_load[i];
		if (!d.id[0]) {
			continue;
		}
		if (catalogLoadTypedAsset(d.asset_type, d.id)) {
			sysLogPrintf(LOG_NOTE, "MANIFEST-SP: load '%s'", d.id);
		} else {
			sysLogPrintf(LOG_WARNING, "MANIFEST-SP: load failed '%s' — asset missing, skipping", d.id);
		}
	}
	for (s32 i = 0; i < diff->num_to_unload; i++) {
		const manifest_diff_entry_t &d = diff->to_unload[i];
		if (d.id[0]) {
			catalogReleaseTypedAsset(d.asset_type, d.id);
			sysLogPrintf(LOG_NOTE, "MANIFEST-SP: unload '%s'", d.id);
		}
	}
	// When needed is the record itself there is nothing to copy, and memcpy may not be given
	// overlapping blocks. Otherwise the record takes the whole needed list, whatever the
	// individual loads returned.
	if (needed != &g_CurrentLoadedManifest) {
		s_copyManifest(&g_CurrentLoadedManifest, needed);
	}
	sysLogPrintf(LOG_NOTE, "MANIFEST-SP: applied diff — load=%d unload=%d keep=%d", diff->num_to_load,
		diff->num_to_unload, diff->num_to_keep);
}

// [SECTION] check

void manifestCheck(const match_manifest_t *m)
{
	const s32 n = s_count(m);
	if (n == 0) {
		sysLogPrintf(LOG_WARNING, "MANIFEST: check requested for empty manifest");
		return;
	}
	netlog::NoteBlock notes;
	notes.add("MANIFEST: checking %u entries against local catalog (hash=0x%08x)", (u32)n, m->manifest_hash);
	// Sized for the worst case, every entry missing, so the loop below needs no bounds check.
	auto *missing = (char(*)[64])calloc((size_t)n, 64);
	if (!missing) {
		notes.flush();
		sysLogPrintf(LOG_WARNING, "MANIFEST: failed to allocate missing-id list for %u entries", (u32)n);
		return;
	}
	s32 nmissing = 0;
	for (s32 i = 0; i < n; i++) {
		const match_manifest_entry_t &e = m->entries[i];
		const char *kind = s_kindName(e.type, 12);
		const asset_entry *ae = e.id[0] ? assetCatalogResolve(e.id) : nullptr;
		bool miss = false;
		u8 tempHash[32];
		/* A mod installed for this match only is never rescanned: its copy's hash stands for it. */
		if (e.type == MANIFEST_TYPE_COMPONENT && netDistribTempModHash(e.id, tempHash) &&
			(s_allZero(e.sha256, 32) || memcmp(tempHash, e.sha256, 32) == 0)) {
			notes.add("MANIFEST: [%2d] %-9s id='%s' — OK (installed for this match)", i, kind, e.id);
		} else if (ae) {
			// A mismatch needs a known mod and a nonzero expected hash. Without either, a
			// component that resolves in the catalog passes.
			const modinfo *mod = e.type == MANIFEST_TYPE_COMPONENT ? modmgrFindMod(e.id) : nullptr;
			if (mod && !s_allZero(e.sha256, 32) && memcmp(mod->sha256, e.sha256, 32) != 0) {
				char want[65], got[65];
				s_hex(want, e.sha256);
				s_hex(got, mod->sha256);
				// Sends out the collected notes first, so the warning printed directly does not
				// overtake the lines before it.
				notes.flush();
				sysLogPrintf(LOG_WARNING, "MANIFEST: [%2d] COMPONENT id='%s' SHA-256 MISMATCH: want %s got %s", i, e.id,
					want, got);
				miss = true;
			} else {
				notes.add("MANIFEST: [%2d] %-9s id='%s' — OK", i, kind, e.id);
			}
		} else if (e.type == MANIFEST_TYPE_COMPONENT) {
			notes.add("MANIFEST: [%2d] COMPONENT  id='%s' — MISSING", i, e.id);
			// What remains did not resolve. Components are missing, and so is an id such as
			// "foo:bar" from another namespace; "base:bar" or plain "bar" is taken as base game
			// content and passes.
			miss = true;
		} else if (strchr(e.id, ':') && strncmp(e.id, "base:", 5) != 0) {
			notes.add("MANIFEST: [%2d] %-9s id='%s' — unresolved non-base namespace, marking MISSING", i, kind, e.id);
			miss = true;
		} else {
			notes.add("MANIFEST: [%2d] %-9s id='%s' — not in catalog, assumed base game", i, kind, e.id);
		}
		if (miss) {
			memcpy(missing[nmissing++], e.id, 64);
		}
	}
	if (nmissing) {
		notes.add("MANIFEST: check found %d missing component(s) of %d entries, sending NEED_ASSETS", nmissing, n);
		notes.flush();
		// The expected ids are set before the status message goes out, so they are in place before
		// any answer to it can arrive.
		netDistribClientExpectManifestIds((const char(*)[64])missing, nmissing);
	} else {
		notes.add("MANIFEST: check passed — %d/%d entries OK, sending READY", n, n);
	}
	notes.flush();
	netbufStartWrite(&g_NetMsgRel);
	netmsgClcManifestStatusWrite(&g_NetMsgRel, m->manifest_hash, nmissing ? 1 : 0, (const char(*)[64])missing, (u16)nmissing);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_CONTROL);
	free(missing);
}

// [SECTION] late add

s32 manifestEnsureLoaded(s32 kind, const char *catalog_id)
{
	if (!catalog_id || !*catalog_id || g_NetMode != NETMODE_NONE || s_count(&g_CurrentLoadedManifest) == 0) {
		return 0;
	}
	const asset_entry *e = assetCatalogResolve(catalog_id);
	// Must be worked out the way s_append does it, or an entry added earlier would not be found by
	// the scan.
	const u32 hash = e ? e->net_hash : manifestFnv1a(catalog_id);
	for (s32 i = 0; i < s_count(&g_CurrentLoadedManifest); i++) {
		if (g_CurrentLoadedManifest.entries[i].net_hash == hash) {
			return 1;
		}
	}
	if (!e) {
		sysLogPrintf(LOG_NOTE, "MANIFEST-SP: late-add '%s' not in catalog, using synthetic hash", catalog_id);
		// The unknown id is recorded although nothing is loaded, so later calls find its hash in
		// the scan and do not log it again.
		manifestAddEntry(&g_CurrentLoadedManifest, catalog_id, (u8)kind, MANIFEST_SLOT_MATCH);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "MANIFEST-SP: late-add '%s' type=%d (missed by pre-scan)", catalog_id, kind);
	manifestAddEntry(&g_CurrentLoadedManifest, e->id, (u8)kind, MANIFEST_SLOT_MATCH);
	catalogLoadTypedAsset(manifestKindAssetType((u8)kind, MANIFEST_SLOT_MATCH), e->id);
	if (kind != MANIFEST_TYPE_BODY && kind != MANIFEST_TYPE_HEAD) {
		return 1;
	}
	manifestLogLateModeldef(e, kind);
	return 1;
}

} // extern "C"
