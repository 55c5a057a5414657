/*
 * Typed archive walker.
 *
 * Index
 *   [SECTION] envelope and member paths
 *   [SECTION] kinds walked together
 *   [SECTION] whole walk
 *
 * After the extractors wrote one folder of typed archives per kind under
 * the data directory, the walk reads every archive's manifest back (a ZIP
 * member, or the file itself when it is bare JSON), checks its envelope
 * (`qv_kind`, `id`) and hands it to the kind's registration function
 * (loaderwalker_kinds.cpp), which fills the catalog entry and, for
 * weapons, heads, bodies, arenas and gun animations, the runtime pools.
 *
 * Determinism: a kind's listing is sorted by name (byte order). The
 * manifests of all the kinds walked together load and are checked in
 * parallel on the boot pool, while one participant registers them kind
 * after kind, each in listing order, every archive as soon as it is
 * loaded; so which of two duplicate ids wins never depends on the folder's
 * order or on timing, and registration overlaps the loading instead of
 * waiting for it. Registration is the walk's serial part, so what needs
 * no catalog state is done while loading: each manifest's keys are
 * indexed once, and a kind may look files up in a prepare step; and a few
 * participants keep the catalog's room (pool chunks, mapped pages) ahead
 * of registration. The pools are reset before the kinds and finalised
 * after them.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "assetcatalog_internal.h"
#include "bootpool.h"
#include "bootprogress.h"
#include "fs.h"
#include "loaderpool.h"
#include "loaderwalker.h"
#include "loaderwalker_internal.h"
#include "modarchive.h"
#include "platform.h"
#include "system.h"
#include "weapon_graph_registry.h"

namespace {

std::atomic<s32> s_walkerActive{0};

} // namespace

s32 loaderWalkerIsActive(void)
{
	return s_walkerActive.load();
}

// [SECTION] envelope and member paths

namespace {

bool isJsonSpace(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Every key of a manifest with the position of its first value, built once
// per manifest on the loading thread. Registration asks for many keys of the
// same text; without it each lookup scans the text from the start again.
// It pairs every quote with the next one, which is exactly what the scan
// below matches for a key without quotes, so both find the same first
// occurrence.
struct KeyIndex {
	struct Key {
		u32 hash;
		u32 nameOffset;
		u32 nameLength;
		u32 valueOffset;
	};
	const char *text = nullptr;
	u32 length = 0;
	u64 present = 0; // bit (hash & 63) of every key: most lookups are for absent keys
	std::vector<Key> keys;
};

// Registration hashes every key it asks for, most of them absent from the
// manifest: the key's first and last eight bytes and its length, mixed by
// one multiplication, cost a fraction of a full byte hash, and a hit still
// compares the whole name.
u32 keyHash(const char *s, size_t n)
{
	u64 first = 0;
	u64 last = 0;
	if (n >= 8) {
		memcpy(&first, s, 8);
		memcpy(&last, s + n - 8, 8);
	} else {
		memcpy(&first, s, n);
	}
	const u64 mixed = (first ^ (last * 0xC2B2AE3D27D4EB4Full) ^ (u64)n) * 0x9E3779B97F4A7C15ull;
	return (u32)(mixed >> 32);
}

void buildKeyIndex(KeyIndex &ix, const char *text, u32 length)
{
	ix.text = text;
	ix.length = length;
	ix.present = 0;
	ix.keys.clear();
	const char *end = text + length;
	const char *p = (const char *)memchr(text, '"', length);
	while (p) {
		const char *q = (const char *)memchr(p + 1, '"', (size_t)(end - (p + 1)));
		if (!q) {
			break;
		}
		const char *v = q + 1;
		while (v < end && isJsonSpace(*v)) {
			v++;
		}
		if (v < end && *v == ':') {
			v++;
			while (v < end && isJsonSpace(*v)) {
				v++;
			}
			const size_t n = (size_t)(q - (p + 1));
			const u32 h = keyHash(p + 1, n);
			bool seen = false;
			for (const KeyIndex::Key &k : ix.keys) {
				if (k.hash == h && k.nameLength == n && !memcmp(text + k.nameOffset, p + 1, n)) {
					seen = true;
					break;
				}
			}
			if (!seen) {
				ix.keys.push_back({h, (u32)(p + 1 - text), (u32)n, (u32)(v - text)});
				ix.present |= (u64)1 << (h & 63);
			}
		}
		p = q;
	}
}

// The index of the manifest being registered on this thread (registration
// of one text at a time), consulted only for that very text.
thread_local const KeyIndex *t_KeyIndex = nullptr;

// Position just after `"key"` + optional space + ':' + optional space, or null.
const char *envelopeValueStart(const char *text, u32 length, const char *key)
{
	if (!text || !key) {
		return nullptr;
	}
	const size_t klen = strlen(key);
	const KeyIndex *ix = t_KeyIndex;
	if (ix && ix->text == text && ix->length == length && klen > 0) {
		const u32 h = keyHash(key, klen);
		if (ix->present & ((u64)1 << (h & 63))) {
			for (const KeyIndex::Key &k : ix->keys) {
				if (k.hash == h && k.nameLength == klen && !memcmp(text + k.nameOffset, key, klen)) {
					return text + k.valueOffset; // an indexed name holds no quote
				}
			}
		}
		// Only a key with a quote in it can be in the text and not indexed.
		if (!memchr(key, '"', klen)) {
			return nullptr;
		}
	}
	const char *end = text + length;
	for (const char *p = text; p + klen + 2 <= end; p++) {
		if (p[0] != '"' || memcmp(p + 1, key, klen) != 0 || p[1 + klen] != '"') {
			continue;
		}
		const char *q = p + klen + 2;
		while (q < end && isJsonSpace(*q)) {
			q++;
		}
		if (q >= end || *q != ':') {
			// A string value equal to the key ("qv_kind": "font" before "font": ...)
			// is not the key: keep looking.
			continue;
		}
		q++;
		while (q < end && isJsonSpace(*q)) {
			q++;
		}
		return q;
	}
	return nullptr;
}

} // namespace

s32 loaderWalkerEnvelopeStr(const char *text, u32 length, const char *key, const char **outValue, u32 *outLen)
{
	const char *q = envelopeValueStart(text, length, key);
	const char *end = text ? text + length : nullptr;
	if (!q || q >= end || *q != '"') {
		return 0;
	}
	const char *start = ++q;
	while (q < end && *q != '"') {
		q += (*q == '\\') ? 2 : 1;
	}
	if (q >= end) {
		return 0;
	}
	if (outValue) {
		*outValue = start;
	}
	if (outLen) {
		*outLen = (u32)(q - start);
	}
	return 1;
}

s32 loaderWalkerEnvelopeStrCopy(const char *text, u32 length, const char *key, char *out, u32 outN)
{
	if (!out || outN == 0) {
		return 0;
	}
	out[0] = '\0';
	const char *v = nullptr;
	u32 n = 0;
	if (!loaderWalkerEnvelopeStr(text, length, key, &v, &n)) {
		return 0;
	}
	n = std::min(n, outN - 1);
	memcpy(out, v, n);
	out[n] = '\0';
	return 1;
}

s32 loaderWalkerEnvelopeInt(const char *text, u32 length, const char *key, s64 *outValue)
{
	if (outValue) {
		*outValue = 0;
	}
	const char *q = envelopeValueStart(text, length, key);
	const char *end = text ? text + length : nullptr;
	if (!q) {
		return 0;
	}
	bool neg = false;
	if (q < end && *q == '-') {
		neg = true;
		q++;
	}
	if (q >= end || *q < '0' || *q > '9') {
		return 0;
	}
	u64 v = 0;
	while (q < end && *q >= '0' && *q <= '9') {
		v = v * 10 + (u64)(*q - '0'); // wraps like the unchecked original; never traps
		q++;
	}
	if (outValue) {
		*outValue = neg ? (s64)(0 - v) : (s64)v;
	}
	return 1;
}

s32 loaderWalkerArchiveMemberPath(const char *archivePath, const char *member, char *out, u32 outN)
{
	if (!out || outN == 0) {
		return 0;
	}
	out[0] = '\0';
	if (!archivePath) {
		return 0;
	}
	if (!member || !member[0]) {
		catalogCopyText(out, outN, archivePath, SIZE_MAX);
		return out[0] != '\0';
	}
	while (*member == '/' || *member == '\\') {
		member++;
	}
	if (!member[0] || strstr(member, "::")
			|| (((member[0] | 0x20) >= 'a' && (member[0] | 0x20) <= 'z') && member[1] == ':')) {
		return 0;
	}
	// Names from manifests are outside input: nothing may climb out of the
	// archive. Nearly every archive of a kind names the same member, so the
	// last name that passed is not checked again.
	thread_local char t_LastSafeMember[64];
	if (strcmp(t_LastSafeMember, member) != 0) {
		if (!fsOutsideNameCheck(member, FSNAME_NESTED, nullptr)) {
			return 0;
		}
		const size_t len = strlen(member);
		if (len < sizeof(t_LastSafeMember)) {
			memcpy(t_LastSafeMember, member, len + 1); // whole names only: a cut one could differ
		}
	}
	// "archive::member", cut to fit like the formatted join it replaces
	// (registration builds many of these; a plain copy is far cheaper).
	const size_t a = strnlen(archivePath, outN - 1);
	memcpy(out, archivePath, a);
	size_t n = a;
	for (const char *part : {"::", member}) {
		const size_t k = strnlen(part, outN - 1 - n);
		memcpy(out + n, part, k);
		n += k;
	}
	out[n] = '\0';
	return out[0] != '\0';
}

void loaderWalkerMarkBaseArchiveEntry(asset_entry *e)
{
	if (!e) {
		return;
	}
	memset(e->category, 0, sizeof(e->category));
	memcpy(e->category, "base", 4);
	e->bundled = 1;
	e->enabled = 1;
	if (e->load_state < ASSET_STATE_LOADED) {
		e->load_state = ASSET_STATE_LOADED;
	}
	e->ref_count = 2147483647;
}

// [SECTION] kinds walked together

namespace {

struct WalkItem {
	std::string path;
	s32 step = 0; // its kind among the walk's steps
	char *manifest = nullptr; // terminated copy
	u32 length = 0;
	char kind[32] = {};
	char id[128] = {};
	bool envelopeOk = false;
	std::string warning; // what loading found wrong, logged when registration reaches the item
	KeyIndex keys;
	std::string prepared; // the kind's prepare step
	// 0 waiting, 1 taken by a loading thread, 2 loaded (its fields above are then complete)
	std::atomic<s32> state{0};
};

struct StepItems {
	bool listed = false; // the kind's folder exists
	s32 first = 0;
	s32 count = 0;
};

struct ScanCtx {
	loader_walker_step_t *steps;
	std::vector<StepItems> ranges;
	std::unique_ptr<WalkItem[]> items;
	s32 count = 0;
	std::atomic<s32> nextLoad{0}; // the first item no loading thread has looked at
	std::atomic<s32> registering{0}; // 0 before registration, 1 while it runs, 2 once it ran
	std::atomic<s32> registeredItems{0}; // items registration is done with
	s32 releasedItems = 0; // the first room maker freed the manifests of the items before it
	s32 roomMakers = 0; // loading threads that make registration's room (makeRoom)
	std::atomic<s32> roomTaken{0};
	bool registered = false; // registerInOrder ran
};

// The manifest text (terminated), or null. Texts above the archive text cap are refused unread.
char *loadManifest(const char *path, u32 *outLen)
{
	char full[FS_PATH_MAX + 1];
	if (!fsFullPath(path, full, sizeof(full))) {
		return nullptr;
	}
	// Nearly every file is a ZIP: opening it first spares a separate peek at
	// its first bytes (one open instead of two per archive).
	mod_archive_t *arc = modArchiveOpen(full);
	if (arc) {
		char *text = nullptr;
		// The manifest under the metadata folder, else at the root (the archive
		// policy's lookup; the policy itself lives in a library above this one).
		s32 idx = modArchiveFindEntry(arc, "_meta/manifest.json");
		if (idx < 0) {
			idx = modArchiveFindEntry(arc, "manifest.json");
		}
		if (idx >= 0 && modArchiveGetEntrySize(arc, idx) <= ASSET_ARCHIVE_TEXT_SCAN_MAX) {
			u32 n = 0;
			void *raw = modArchiveExtractAlloc(arc, idx, &n);
			if (raw) {
				text = (char *)fsTerminateArchiveBytes(raw, n, &n);
				*outLen = n;
			}
		}
		modArchiveClose(arc);
		return text;
	}
	// Not a readable ZIP: a bare JSON manifest, unless it claims to be a ZIP.
	s32 size = fsFileSize(full);
	if (size < 2 || (u32)size > ASSET_ARCHIVE_TEXT_SCAN_MAX) {
		return nullptr;
	}
	u32 n = 0;
	void *raw = fsFileLoad(full, &n);
	if (!raw) {
		return nullptr;
	}
	if (n < 2 || (((const char *)raw)[0] == 'P' && ((const char *)raw)[1] == 'K')) {
		free(raw);
		return nullptr;
	}
	char *text = (char *)fsTerminateArchiveBytes(raw, n, &n);
	*outLen = n;
	return text;
}

void loadItem(ScanCtx *ctx, WalkItem &it)
{
	const loader_walker_kind_desc_t &desc = ctx->steps[it.step].desc;
	const char *path = it.path.c_str();
	it.manifest = loadManifest(path, &it.length);
	if (it.manifest) {
		buildKeyIndex(it.keys, it.manifest, it.length);
	}
	t_KeyIndex = &it.keys;
	char line[1400];
	line[0] = '\0';
	if (!it.manifest) {
		snprintf(line, sizeof(line), "LOUDFAIL.LOAD.UNIVERSAL.PARSE_FAIL: manifest unreadable for kind=%s file=\"%s\"",
				desc.kind_str, path);
	} else if (!loaderWalkerEnvelopeStrCopy(it.manifest, it.length, "qv_kind", it.kind, sizeof(it.kind))) {
		snprintf(line, sizeof(line), "LOUDFAIL.LOAD.UNIVERSAL.PARSE_FAIL: missing qv_kind in \"%s\"", path);
	} else if (!loaderWalkerEnvelopeStrCopy(it.manifest, it.length, "id", it.id, sizeof(it.id))) {
		snprintf(line, sizeof(line), "LOUDFAIL.LOAD.UNIVERSAL.PARSE_FAIL: missing id in \"%s\"", path);
	} else if (!loaderWalkerKindMatches(desc.kind_str, it.kind)) {
		snprintf(line, sizeof(line), "LOUDFAIL.LOAD.SCHEMA.KIND_MISMATCH: expected qv_kind=\"%s\" got \"%s\" in \"%s\"",
				desc.kind_str, it.kind, path);
	} else {
		it.envelopeOk = true;
	}
	it.warning = line;
	if (it.envelopeOk && desc.prepare) {
		char out[2048];
		out[0] = '\0';
		desc.prepare(it.manifest, it.length, path, out, sizeof(out));
		it.prepared = out;
	}
	t_KeyIndex = nullptr;
	it.state.store(2, std::memory_order_release);
}

// The item's manifest text and key index, once registration is done with it.
void releaseItem(WalkItem &it)
{
	free(it.manifest);
	it.manifest = nullptr;
	it.keys = KeyIndex();
}

// What the kind's prepare step gave the item being registered on this thread.
thread_local const char *t_Prepared = nullptr;

// Loads the item unless another thread already took it. Once the pool is
// asked to stop (the process is ending) an item not taken yet is left
// unread and counts as a failed envelope.
bool claimAndLoad(ScanCtx *ctx, WalkItem &it)
{
	s32 expected = 0;
	if (!it.state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
		return false;
	}
	if (bootPoolStopRequested()) {
		it.state.store(2, std::memory_order_release);
	} else {
		loadItem(ctx, it);
	}
	return true;
}

// Registration kind after kind, each in listing order, each item as soon
// as it is loaded. It loads the next item itself when no thread has taken
// it yet, so it never waits on work nobody does (one thread, or a pool
// asked to stop).
void registerInOrder(ScanCtx *ctx)
{
	ctx->registered = true;
	ctx->registering.store(1, std::memory_order_release);
	for (size_t s = 0; s < ctx->ranges.size(); s++) {
		loader_walker_step_t &step = ctx->steps[s];
		const StepItems &range = ctx->ranges[s];
		if (step.before) {
			step.before();
		}
		if (!range.listed) {
			continue;
		}
		loader_walker_kind_result_t &r = step.result;
		if (range.count > 0) {
			bootProgressUpdate(0, range.count);
		}
		for (s32 i = 0; i < range.count; i++) {
			WalkItem &it = ctx->items[(size_t)(range.first + i)];
			if (!claimAndLoad(ctx, it)) {
				for (s32 spins = 0; it.state.load(std::memory_order_acquire) != 2; spins++) {
					if (spins < 4096) {
						platCpuRelax();
					} else {
						platSleepHns(100); // 10 us: a slow archive, let its loader run
					}
				}
			}
			if (!it.warning.empty()) {
				sysLogPrintf(LOG_WARNING, "%s", it.warning.c_str());
			}
			r.entries_scanned++;
			if (!it.envelopeOk) {
				r.envelope_failures++;
			} else if (!step.desc.always_invoke && assetCatalogResolve(it.id)) {
				r.entries_registered++;
			} else {
				t_KeyIndex = &it.keys;
				t_Prepared = step.desc.prepare ? it.prepared.c_str() : nullptr;
				s32 res = step.fn(it.manifest, it.length, it.kind, it.id, it.path.c_str());
				t_Prepared = nullptr;
				t_KeyIndex = nullptr;
				if (res > 0) {
					r.entries_registered++;
				} else if (res < 0) {
					r.register_failures++;
				}
			}
			if (ctx->roomMakers == 0) {
				releaseItem(it);
			}
			// Done with the item: the room maker may free it from now on.
			ctx->registeredItems.store(range.first + i + 1, std::memory_order_release);
			// Progress every 16 files, counted where they complete in order.
			if ((i + 1) % 16 == 0 || i + 1 == range.count) {
				bootProgressUpdate(i + 1, range.count);
			}
		}
		sysLogPrintf(LOG_NOTE, "LOADER.UNIVERSAL.OK: kind=%s scanned=%d registered=%d envelope_failures=%d register_failures=%d",
				step.desc.kind_str, r.entries_scanned, r.entries_registered, r.envelope_failures, r.register_failures);
	}
	ctx->registering.store(2, std::memory_order_release);
}

// A few threads keep the catalog's room ahead of registration, the walk's
// serial part: the entry pool's next chunk allocated before registration
// needs it, and the pages of the entries it is about to fill mapped ahead.
// A fresh page costs a fault on its first write, and registration writes
// thousands of new entries in a row, each on pages of its own; one thread
// faults pages in more slowly than registration fills them, so several
// share the mapping (each takes its own run of entries). They stay no
// further ahead than the items left could need; once that far ahead they
// load the next item nobody has taken, so the walk loses no loading thread
// to them.
void makeRoom(ScanCtx *ctx, bool first)
{
	while (ctx->registering.load(std::memory_order_acquire) != 2 && !bootPoolStopRequested()) {
		const s32 done = ctx->registeredItems.load(std::memory_order_acquire);
		// Registration leaves its items' manifests for the first room maker to
		// free: they come from the loading threads' heaps, and freeing there costs.
		for (; first && ctx->releasedItems < done; ctx->releasedItems++) {
			releaseItem(ctx->items[(size_t)ctx->releasedItems]);
		}
		const s32 left = ctx->count - done;
		if (catalogPrepareAhead(left < 512 ? left : 512) > 0) {
			continue;
		}
		if (ctx->nextLoad.load(std::memory_order_relaxed) < ctx->count) {
			const s32 k = ctx->nextLoad.fetch_add(1, std::memory_order_relaxed);
			if (k < ctx->count) {
				claimAndLoad(ctx, ctx->items[(size_t)k]);
			}
		} else {
			platSleepHns(200); // 20 us: everything is loaded or being loaded
		}
	}
}

// Index 0 registers; every other index loads items in listing order, each
// the first nobody has taken yet, until none is left. The pool hands
// indices out in chunks, one thread per chunk: were an item tied to its
// index, registration would wait at the front for one thread working
// through its chunk, and the items sharing registration's own chunk would
// wait for registration itself. The shared cursor keeps every loading
// thread just ahead of registration.
void scanStep(s32 index, void *p)
{
	ScanCtx *ctx = (ScanCtx *)p;
	if (index == 0) {
		registerInOrder(ctx);
		return;
	}
	if (ctx->roomMakers > 0 && ctx->roomTaken.load(std::memory_order_relaxed) < ctx->roomMakers) {
		const s32 maker = ctx->roomTaken.fetch_add(1, std::memory_order_relaxed);
		if (maker < ctx->roomMakers) {
			makeRoom(ctx, maker == 0);
			return;
		}
	}
	for (;;) {
		const s32 k = ctx->nextLoad.fetch_add(1, std::memory_order_relaxed);
		if (k >= ctx->count) {
			return;
		}
		claimAndLoad(ctx, ctx->items[(size_t)k]);
	}
}

struct ListCtx {
	const char *ext;
	size_t extLen;
	std::vector<std::string> names;
};

s32 listOne(const char *name, s32 type, void *p)
{
	ListCtx *l = (ListCtx *)p;
	size_t n = strlen(name);
	if (name[0] == '.' || n <= l->extLen || memcmp(name + n - l->extLen, l->ext, l->extLen) != 0) {
		return 0;
	}
	l->names.emplace_back(name);
	return 0;
}

// One kind's folder: its archive names in byte order.
struct StepListing {
	bool done = false; // listStep ran for it
	bool listed = false; // the folder exists and could be read
	std::string prefix;
	std::vector<std::string> names;
};

struct ListJob {
	const char *tierDir;
	const loader_walker_step_t *steps;
	StepListing *out;
};

void listStep(s32 k, void *p)
{
	ListJob *job = (ListJob *)p;
	const loader_walker_step_t &step = job->steps[k];
	StepListing &out = job->out[k];
	out.done = true;
	const loader_walker_kind_desc_t &desc = step.desc;
	if (!desc.subdir || !desc.extension || !step.fn) {
		return;
	}
	out.prefix = std::string(job->tierDir) + "/" + desc.subdir;
	char full[FS_PATH_MAX + 1];
	if (!fsFullPath(out.prefix.c_str(), full, sizeof(full)) || platPathType(full) != PLAT_PATH_DIR) {
		return;
	}
	ListCtx list{desc.extension, strlen(desc.extension), {}};
	if (platDirList(full, listOne, &list) < 0) {
		return;
	}
	out.listed = true;
	std::sort(list.names.begin(), list.names.end()); // byte order
	out.names = std::move(list.names);
}

} // namespace

const char *loaderWalkerPrepared(void)
{
	return t_Prepared;
}

s32 loaderWalkerKindMatches(const char *expected, const char *found)
{
	if (!strcmp(expected, found)) {
		return 1;
	}
	// Older exporters wrote the long forms.
	return (!strcmp(expected, "botprofile") && !strcmp(found, "bot_profile"))
		|| (!strcmp(expected, "lang") && !strcmp(found, "language"));
}

void loaderWalkerRunSteps(const char *tierDir, loader_walker_step_t *steps, s32 count)
{
	if (!tierDir || !steps || count <= 0) {
		return;
	}
	ScanCtx ctx;
	ctx.steps = steps;
	ctx.ranges.resize((size_t)count);
	// The folders are listed (and sorted) in parallel, each kind on its own;
	// one a stopping pool left out is listed here.
	std::unique_ptr<StepListing[]> listings(new StepListing[(size_t)count]);
	ListJob job{tierDir, steps, listings.get()};
	bootPoolForRangeBlocking(0, count, listStep, &job);
	std::vector<std::string> paths;
	std::vector<s32> pathSteps;
	for (s32 k = 0; k < count; k++) {
		loader_walker_step_t &step = steps[k];
		step.result = {};
		StepItems &range = ctx.ranges[(size_t)k];
		range.first = (s32)paths.size();
		StepListing &list = listings[(size_t)k];
		if (!list.done) {
			listStep(k, &job);
		}
		if (!list.listed) {
			continue;
		}
		range.listed = true;
		for (const std::string &name : list.names) {
			std::string p = list.prefix + "/" + name;
			paths.push_back(p.size() > 1023 ? p.substr(0, 1023) : p);
			pathSteps.push_back(k);
		}
		range.count = (s32)paths.size() - range.first;
	}
	ctx.count = (s32)paths.size();
	// One room maker for every four workers: enough to fault registration's
	// pages in ahead of it, few enough to leave most threads loading.
	ctx.roomMakers = ctx.count >= 32 ? bootPoolGetWorkerCount() / 4 : 0;
	ctx.items.reset(new WalkItem[paths.size()]);
	for (size_t i = 0; i < paths.size(); i++) {
		ctx.items[i].path = std::move(paths[i]);
		ctx.items[i].step = pathSteps[i];
	}
	// Manifests of every kind load in parallel while registration follows them in order.
	bootPoolForRangeBlocking(0, ctx.count + 1, scanStep, &ctx);
	if (!ctx.registered) {
		registerInOrder(&ctx); // a stopping pool handed index 0 to nobody
	}
	for (s32 i = ctx.releasedItems; i < ctx.count; i++) {
		releaseItem(ctx.items[(size_t)i]); // what the room maker left (all when it did not run)
	}
}

s32 loaderWalkerScanKind(const char *tierDir, const loader_walker_kind_desc_t *desc, loader_walker_register_fn fn,
		loader_walker_kind_result_t *out)
{
	if (out) {
		*out = {};
	}
	if (!tierDir || !desc || !desc->subdir || !desc->extension || !fn) {
		return 0;
	}
	loader_walker_step_t step = {*desc, fn, nullptr, {}};
	loaderWalkerRunSteps(tierDir, &step, 1);
	weaponGraphRuntimeDropCompiledAhead(); // what the weapon kind's prepare step made for this scan alone
	if (out) {
		*out = step.result;
	}
	return 0;
}

// [SECTION] whole walk

namespace {

// The content shipped beside the program (the project's default stage): a
// second tier walked after the data directory, also when there is none.
bool contentTierDir(char *out, size_t outSize)
{
	char full[FS_PATH_MAX + 1];
	if (!fsFullPath("$E/content", full, sizeof(full)) || !full[0] || platPathType(full) != PLAT_PATH_DIR) {
		return false;
	}
	snprintf(out, outSize, "%s", full);
	return true;
}

} // namespace

s32 loaderWalkerLoadAll(loader_walker_result_t *out)
{
	loader_walker_result_t r = {};
	if (out) {
		*out = {};
	}
	char dataDir[FS_PATH_MAX + 1];
	dataDir[0] = '\0';
	const bool haveData = fsDataDir(dataDir, sizeof(dataDir)) && dataDir[0];
	char contentDir[FS_PATH_MAX + 1];
	const bool haveContent = contentTierDir(contentDir, sizeof(contentDir));
	if (!haveData && !haveContent) {
		sysLogPrintf(LOG_NOTE, "LOADER.UNIVERSAL.OK: skipped (no data dir; first-launch pre-extract)");
		return 0;
	}
	loaderPoolReset();
	// Every kind's archives load in one parallel pass; registration goes
	// kind after kind in this order, as one scan after another would.
	static const char *const k_Before[] = {"mesh", "animation", "weapon", "head", "body", "scenario", "arena", "sfx",
		"voice", "song"};
	static const char *const k_After[] = {"ui", "font", "lang"};
	loader_walker_step_t steps[40];
	s32 n = 0;
	for (const char *kind : k_Before) {
		n += loaderWalkerKindStep(kind, &steps[n]);
	}
	const s32 metaFirst = n;
	n += loaderWalkerMetadataSteps(&steps[n], 40 - n - 3);
	const s32 metaEnd = n;
	for (const char *kind : k_After) {
		n += loaderWalkerKindStep(kind, &steps[n]);
	}
	loader_walker_kind_result_t results[40] = {};
	if (haveData) {
		sysLogPrintf(LOG_NOTE, "LOADER.UNIVERSAL.OK: walking %s/<kind>/*.qv<ext> for public typed archive kinds",
				dataDir);
		loaderWalkerRunSteps(dataDir, steps, n);
		for (s32 i = 0; i < n; i++) {
			results[i] = steps[i].result;
		}
	}
	if (haveContent) {
		// What the data directory registered wins: the second tier only adds
		// ids the catalog does not hold yet, and no kind's reset runs again.
		for (s32 i = 0; i < n; i++) {
			steps[i].desc.always_invoke = 0;
			steps[i].before = nullptr;
		}
		sysLogPrintf(LOG_NOTE, "LOADER.UNIVERSAL.OK: walking %s/<kind>/*.qv<ext> for public typed archive kinds",
				contentDir);
		loaderWalkerRunSteps(contentDir, steps, n);
		for (s32 i = 0; i < n; i++) {
			const loader_walker_kind_result_t &k = steps[i].result;
			results[i].entries_scanned += k.entries_scanned;
			results[i].entries_registered += k.entries_registered;
			results[i].envelope_failures += k.envelope_failures;
			results[i].register_failures += k.register_failures;
		}
	}
	s32 registered = 0;
	for (s32 i = 0; i < n; i++) {
		const loader_walker_kind_result_t &k = results[i];
		s32 *slot = nullptr;
		if (i >= metaFirst && i < metaEnd) {
			slot = &r.metadata_registered;
		} else {
			const char *kind = steps[i].desc.kind_str;
			struct {
				const char *kind;
				s32 *field;
			} fields[] = {{"mesh", &r.meshes_registered}, {"animation", &r.animations_registered},
				{"weapon", &r.weapons_registered}, {"head", &r.heads_registered}, {"body", &r.bodies_registered},
				{"scenario", &r.scenarios_registered}, {"arena", &r.arenas_registered}, {"sfx", &r.sfx_registered},
				{"voice", &r.voices_registered}, {"song", &r.songs_registered}, {"ui", &r.uis_registered},
				{"font", &r.fonts_registered}, {"lang", &r.langs_registered}};
			for (auto &f : fields) {
				if (!strcmp(f.kind, kind)) {
					slot = f.field;
				}
			}
		}
		if (slot) {
			*slot += k.entries_registered;
		}
		registered += k.entries_registered;
		r.total_files_scanned += k.entries_scanned;
		r.total_envelope_failures += k.envelope_failures;
		r.total_register_failures += k.register_failures;
	}
	if (registered > 0) {
		s_walkerActive.store(1);
	}
	loaderWalkerSyncModWeapons();
	loaderPoolFinalize();
	sysLogPrintf(LOG_NOTE,
			"LOADER.UNIVERSAL.SUMMARY: scanned=%d registered=%d envelope_failures=%d register_failures=%d active=%d",
			r.total_files_scanned, registered, r.total_envelope_failures, r.total_register_failures,
			s_walkerActive.load());
	sysLogPrintf(LOG_NOTE,
			"LOADER.UNIVERSAL.SUMMARY: per-kind weapons=%d heads=%d bodies=%d arenas=%d meshes=%d anims=%d sfx=%d "
			"voices=%d songs=%d scenarios=%d metadata=%d ui=%d fonts=%d lang=%d",
			r.weapons_registered, r.heads_registered, r.bodies_registered, r.arenas_registered, r.meshes_registered,
			r.animations_registered, r.sfx_registered, r.voices_registered, r.songs_registered,
			r.scenarios_registered, r.metadata_registered, r.uis_registered, r.fonts_registered, r.langs_registered);
	if (out) {
		*out = r;
	}
	return 0;
}

void loaderWalkerScanUi(const char *dataDir, loader_walker_kind_result_t *out)
{
	loaderWalkerScanUiKind(dataDir, out);
}
