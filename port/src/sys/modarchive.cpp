/*
 * This folder holds system services: log, configuration, paths, files, archives, SHA-256, crash handling, the console and the console-OS calls.
 *
 * ZIP archive reader.
 *
 * A ZIP file ends with the end-of-central-directory record (22 bytes and a
 * comment of up to 65535 bytes); it points at the central directory, one
 * 46-byte record plus name, extra field and comment per entry, and each of
 * those points at the entry's 30-byte local header, behind which the data
 * lies. The reader finds the end record by scanning the last 65557 bytes
 * backwards for a record that ends exactly at the end of the data, indexes
 * the central directory once at open, and reads entry data on demand.
 *
 * Only what the program's own writer produces plus stored and deflated
 * entries from other tools are read: encrypted entries, other methods and
 * ZIP64 values are left out of the index (or refused when asked for by
 * name in memory). Every name is normalised by sanitiseEntryName before it
 * is listed or compared, so an indexed name never leaves the folder it is
 * extracted into.
 *
 * Sizes read from the archive are checked against the data before use, and
 * an entry's uncompressed size against the entry cap before anything is
 * allocated. Every entry owns its stretch of the file: records that share a
 * local header, or whose header-to-data-end ranges overlap, would let a tiny
 * archive inflate one compressed stream again and again, so such archives
 * are refused (-2). Opening checks the ranges the central directory proves
 * (header plus compressed size); extraction, which reads the local header,
 * checks that the data ends before the next entry's header. The in-memory
 * walk has every byte at hand and checks the exact ranges first.
 *
 * Names are looked up through a hash index built at open (first entry of a
 * name wins), so resolving every entry costs what a hash map does. Each
 * archive carries a lock around its file position, so the VFS may serve one
 * mounted archive to several threads; the last error is per thread.
 *
 * Extraction remembers where the stream stands: a seek costs a system call
 * even inside the stream's buffer, so a read that starts where the last one
 * ended (entries read in file order) or a few bytes after it does not seek.
 * Each thread keeps one inflate stream and resets it per entry rather than
 * allocating its 40 KiB of state and window every time.
 *
 * Index:
 *   [SECTION] errors and the entry cap
 *   [SECTION] little-endian fields and names
 *   [SECTION] end record
 *   [SECTION] entry ranges
 *   [SECTION] name index
 *   [SECTION] archives on disk
 *   [SECTION] archives in memory
 */
#include "modarchive.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "config.h"
#include "modarchive_internal.h"
#include "sha256.h"

#define SIG_LFH  0x04034B50u
#define SIG_CDH  0x02014B50u
#define SIG_EOCD 0x06054B50u
#define LFH_SIZE 30u
#define CDH_SIZE 46u
#define EOCD_SIZE 22u
#define SIG_Z64_LOCATOR 0x07064B50u
#define SIG_Z64_LOCATOR_SIZE 20u
#define EOCD_SEARCH_MAX (EOCD_SIZE + 65535u)
#define EXTRACT_CHUNK 16384u
#define SKIP_BY_READ_MAX 1024u /* a forward gap this small is read past, not sought */

// [SECTION] errors and the entry cap

static thread_local s32 t_LastError;

void modArchiveSetLastError(s32 code)
{
	t_LastError = code;
}

static void setError(s32 code)
{
	t_LastError = code;
}

s32 modArchiveLastError(void)
{
	return t_LastError;
}

// Generous: typed archives hold whole stage scenes, but a 300-byte archive
// must not be able to demand 4 GiB. 0 in the override means "use the key".
static s32 g_ModArchiveEntryMaxMB = 512;
static std::atomic<u64> s_EntryCapOverride{0};

static struct s_EntryCapKey {
	s_EntryCapKey() { configRegisterInt("Mods.ArchiveEntryMaxMB", &g_ModArchiveEntryMaxMB, 1, 4095); }
} s_EntryCapKeyInit;

u64 modArchiveGetEntryCapBytes(void)
{
	u64 over = s_EntryCapOverride.load();
	if (over) {
		return over;
	}
	s32 mb = g_ModArchiveEntryMaxMB;
	return (u64)(mb < 1 ? 1 : mb) << 20;
}

void modArchiveSetEntryCapBytes(u64 bytes)
{
	s_EntryCapOverride.store(bytes);
}

static bool s_entryTooLarge(u32 size)
{
	return (u64)size > modArchiveGetEntryCapBytes();
}

// [SECTION] little-endian fields and names

static u16 readU16LE(const u8 *p)
{
	return (u16)(p[0] | (p[1] << 8));
}

static u32 readU32LE(const u8 *p)
{
	return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24);
}

static bool s_isAsciiLetter(u8 c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/*
 * Normalises name[0..len) in place and terminates it at len: backslashes
 * become "/", one trailing "/" is dropped. Refuses absolute names, drive
 * letters, and empty (when more follows), "." and ".." segments; a zero
 * byte inside the stored name ends a segment like "/" does, and the name
 * there. One pass, since opening an archive runs it on every name; *outLen
 * gets the length of the normalised name.
 */
static bool s_sanitiseName(char *name, u32 len, u32 *outLen)
{
	name[len] = '\0';
	if (name[0] == '/' || name[0] == '\\') {
		return false;
	}
	if (len >= 2 && s_isAsciiLetter((u8)name[0]) && name[1] == ':') {
		return false;
	}
	u32 end = len; // the first zero byte: where the name ends
	u32 start = 0;
	for (u32 i = 0; i <= len; i++) {
		char c = name[i];
		if (i < len && c != '/' && c != '\\' && c != '\0') {
			continue;
		}
		if (c == '\\') {
			name[i] = '/';
		} else if (c == '\0' && i < end) {
			end = i;
		}
		u32 seglen = i - start;
		if (seglen == 0 && i < len) {
			return false; // a//b, or a NUL where a segment should start
		}
		if (seglen == 1 && name[start] == '.') {
			return false;
		}
		if (seglen == 2 && name[start] == '.' && name[start + 1] == '.') {
			return false;
		}
		start = i + 1;
	}
	if (end > 0 && name[end - 1] == '/') {
		name[--end] = '\0';
	}
	*outLen = end;
	return end > 0;
}

s32 sanitiseEntryName(char *name, u32 len)
{
	u32 n = 0;
	return name && len > 0 && s_sanitiseName(name, len, &n) ? 1 : 0;
}

s32 memEntryNameHasForbiddenBinPayload(const char *name)
{
	if (!name) {
		return 0;
	}
	for (const char *p = strchr(name, '.'); p; p = strchr(p + 1, '.')) {
		if ((p[1] == 'b' || p[1] == 'B') && (p[2] == 'i' || p[2] == 'I') && (p[3] == 'n' || p[3] == 'N')) {
			char after = p[4];
			if (after == '\0' || after == '.' || after == '/') {
				return 1;
			}
		}
	}
	return 0;
}

// [SECTION] end record

struct s_Eocd {
	u32 offset;     // of the record in the data
	u32 entries;
	u32 cdSize;
	u32 cdOffset;
	u32 commentLen;
};

/*
 * Scans tail (the last tailLen bytes of the data) backwards for the end
 * record that ends exactly at the end. tailStart is the tail's offset in
 * the whole data.
 */
static s32 s_findEocdInTail(const u8 *tail, u32 tailLen, u32 tailStart, s_Eocd *out)
{
	if (tailLen < EOCD_SIZE) {
		return MODARCHIVE_ERR_FORMAT;
	}
	for (u32 i = tailLen - EOCD_SIZE + 1; i-- > 0;) {
		const u8 *p = tail + i;
		if (readU32LE(p) != SIG_EOCD) {
			continue;
		}
		u32 clen = readU16LE(p + 20);
		if ((u64)i + EOCD_SIZE + clen != tailLen) {
			continue;
		}
		out->offset = tailStart + i;
		out->entries = readU16LE(p + 10);
		out->cdSize = readU32LE(p + 12);
		out->cdOffset = readU32LE(p + 16);
		out->commentLen = clen;
		if (out->cdSize == 0xFFFFFFFFu || out->cdOffset == 0xFFFFFFFFu) {
			return MODARCHIVE_ERR_ZIP64;
		}
		// 0xFFFF is also a true count: the writer may write 65535 entries.
		// It is a ZIP64 escape when the ZIP64 locator precedes the record
		// (or could, lying before the bytes searched).
		bool locator = i >= SIG_Z64_LOCATOR_SIZE ? readU32LE(p - SIG_Z64_LOCATOR_SIZE) == SIG_Z64_LOCATOR : tailStart > 0;
		if (out->entries == 0xFFFF && locator) {
			return MODARCHIVE_ERR_ZIP64;
		}
		return MODARCHIVE_OK;
	}
	return MODARCHIVE_ERR_FORMAT;
}

static s32 findEocdOffsetMem(const u8 *bytes, u32 size, s_Eocd *out)
{
	if (size < EOCD_SIZE) {
		return MODARCHIVE_ERR_FORMAT;
	}
	u32 tailLen = size < EOCD_SEARCH_MAX ? size : EOCD_SEARCH_MAX;
	return s_findEocdInTail(bytes + (size - tailLen), tailLen, size - tailLen, out);
}

// [SECTION] entry ranges

struct s_Range {
	u32 start; // the local header
	u64 end;   // the data's end (or what the central directory proves of it)
};

/* Sorts the ranges (most archives list them in file order already); false when two share a start or overlap. */
static bool s_rangesDisjoint(std::vector<s_Range> &ranges)
{
	const auto byStart = [](const s_Range &a, const s_Range &b) { return a.start < b.start; };
	if (!std::is_sorted(ranges.begin(), ranges.end(), byStart)) {
		std::sort(ranges.begin(), ranges.end(), byStart);
	}
	for (size_t i = 1; i < ranges.size(); i++) {
		if (ranges[i].start == ranges[i - 1].start || ranges[i - 1].end > ranges[i].start) {
			return false;
		}
	}
	return true;
}

/*
 * The first local header after start, or limit when none lies before it
 * (ranges sorted). *hint is where the last call's answer stood: entries
 * asked for in file order find theirs a step or two past it, the rest by a
 * binary search.
 */
static u32 s_nextStart(const std::vector<s_Range> &sorted, u32 start, u32 limit, size_t *hint)
{
	const auto after = [](u32 v, const s_Range &r) { return v < r.start; };
	const size_t n = sorted.size();
	size_t k = *hint;
	if (k > 0 && k <= n && sorted[k - 1].start <= start) {
		// Everything before k starts at or before start: the answer lies at k or beyond.
		for (int step = 0; step < 4 && k < n && sorted[k].start <= start; step++) {
			k++;
		}
		if (k < n && sorted[k].start <= start) {
			k = (size_t)(std::upper_bound(sorted.begin() + (ptrdiff_t)k, sorted.end(), start, after) - sorted.begin());
		}
	} else {
		k = (size_t)(std::upper_bound(sorted.begin(), sorted.end(), start, after) - sorted.begin());
	}
	*hint = k;
	return (k < n && sorted[k].start < limit) ? sorted[k].start : limit;
}

// [SECTION] name index

/*
 * Open addressing over a power-of-two table at most half full; each slot
 * keeps the name's hash beside the entry index so a probe compares strings
 * only on a hash match.
 */
struct s_NameIndex {
	u32 mask;
	struct Slot {
		u32 hash;
		s32 idx; // -1 empty
	} *slots;
};

/* FNV-1a over the name's bytes. */
static u32 s_nameHash(const char *name)
{
	u32 h = 2166136261u;
	for (const u8 *p = (const u8 *)name; *p; p++) {
		h = (h ^ *p) * 16777619u;
	}
	return h;
}

static void s_indexFree(void *index)
{
	s_NameIndex *ix = (s_NameIndex *)index;
	if (ix) {
		free(ix->slots);
		free(ix);
	}
}

static s_NameIndex *s_indexBuild(const mod_archive_entry *entries, s32 count)
{
	u32 cap = 16;
	while (cap < (u32)count * 2u) {
		cap <<= 1;
	}
	s_NameIndex *ix = (s_NameIndex *)malloc(sizeof(s_NameIndex));
	if (!ix) {
		return nullptr;
	}
	ix->mask = cap - 1;
	ix->slots = (s_NameIndex::Slot *)malloc(sizeof(s_NameIndex::Slot) * cap);
	if (!ix->slots) {
		free(ix);
		return nullptr;
	}
	for (u32 i = 0; i < cap; i++) {
		ix->slots[i] = { 0, -1 };
	}
	for (s32 i = 0; i < count; i++) {
		u32 h = s_nameHash(entries[i].name);
		u32 at = h & ix->mask;
		bool dup = false;
		while (ix->slots[at].idx >= 0) {
			const s_NameIndex::Slot &sl = ix->slots[at];
			if (sl.hash == h && strcmp(entries[sl.idx].name, entries[i].name) == 0) {
				dup = true; // the first entry of a name answers lookups
				break;
			}
			at = (at + 1) & ix->mask;
		}
		if (!dup) {
			ix->slots[at] = { h, i };
		}
	}
	return ix;
}

static s32 s_indexFind(const s_NameIndex *ix, const mod_archive_entry *entries, const char *name)
{
	u32 h = s_nameHash(name);
	for (u32 at = h & ix->mask;; at = (at + 1) & ix->mask) {
		const s_NameIndex::Slot &sl = ix->slots[at];
		if (sl.idx < 0) {
			return -1;
		}
		if (sl.hash == h && strcmp(entries[sl.idx].name, name) == 0) {
			return sl.idx;
		}
	}
}

// [SECTION] archives on disk

static bool s_readAt(FILE *fp, u32 offset, void *dst, u32 len)
{
	if (fseek(fp, (long)offset, SEEK_SET) != 0) {
		return false;
	}
	return len == 0 || fread(dst, 1, len, fp) == len;
}

static s32 findEocdOffset(FILE *fp, u32 fileSize, s_Eocd *out)
{
	if (fileSize < EOCD_SIZE) {
		return MODARCHIVE_ERR_FORMAT;
	}
	u32 tailLen = fileSize < EOCD_SEARCH_MAX ? fileSize : EOCD_SEARCH_MAX;
	u8 *tail = (u8 *)malloc(tailLen);
	if (!tail) {
		return MODARCHIVE_ERR_NOMEM;
	}
	s32 rc = s_readAt(fp, fileSize - tailLen, tail, tailLen) ? s_findEocdInTail(tail, tailLen, fileSize - tailLen, out)
	                                                         : MODARCHIVE_ERR_IO;
	free(tail);
	return rc;
}

/*
 * Reads len bytes at offset through the archive's stream, seeking only when
 * the stream stands elsewhere (or further back than a short skip). The
 * caller holds the archive's lock.
 */
static bool s_arcReadAt(mod_archive_t *arc, u32 offset, void *dst, u32 len)
{
	s64 gap = arc->pos < 0 ? -1 : (s64)offset - arc->pos;
	if (gap > 0 && gap <= (s64)SKIP_BY_READ_MAX) {
		u8 skip[SKIP_BY_READ_MAX];
		if (fread(skip, 1, (size_t)gap, arc->fp) != (size_t)gap) {
			arc->pos = -1;
			return false;
		}
	} else if (gap != 0 && fseek(arc->fp, (long)offset, SEEK_SET) != 0) {
		arc->pos = -1;
		return false;
	}
	if (len > 0 && fread(dst, 1, len, arc->fp) != len) {
		arc->pos = -1; // a short read leaves the stream somewhere unknown
		return false;
	}
	arc->pos = (s64)offset + len;
	return true;
}

/* Offset of an entry's data behind its local header, or -1 (error set). */
static s64 lfhDataOffset(mod_archive_t *arc, u32 lfhOffset)
{
	u8 lfh[LFH_SIZE];
	if ((u64)lfhOffset + LFH_SIZE > arc->file_size) {
		setError(MODARCHIVE_ERR_FORMAT);
		return -1;
	}
	if (!s_arcReadAt(arc, lfhOffset, lfh, LFH_SIZE)) {
		setError(MODARCHIVE_ERR_IO);
		return -1;
	}
	if (readU32LE(lfh) != SIG_LFH) {
		setError(MODARCHIVE_ERR_FORMAT);
		return -1;
	}
	return (s64)lfhOffset + LFH_SIZE + readU16LE(lfh + 26) + readU16LE(lfh + 28);
}

static void s_freeArchive(mod_archive_t *arc)
{
	if (!arc) {
		return;
	}
	if (arc->fp) {
		fclose(arc->fp);
	}
	free(arc->entries);
	free(arc->names_pool);
	free(arc->comment);
	s_indexFree(arc->name_index);
	delete (std::mutex *)arc->lock;
	free(arc);
}

static mod_archive_t *s_failOpen(mod_archive_t *arc, u8 *cd, s32 code)
{
	free(cd);
	s_freeArchive(arc);
	setError(code);
	return nullptr;
}

mod_archive_t *modArchiveOpen(const char *path)
{
	if (!path || !path[0] || strlen(path) > MODARCHIVE_PATH_MAX) {
		setError(MODARCHIVE_ERR_OPEN);
		return nullptr;
	}
	mod_archive_t *arc = (mod_archive_t *)calloc(1, sizeof(mod_archive_t));
	if (!arc) {
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	snprintf(arc->path, sizeof(arc->path), "%s", path);
	arc->fp = fopen(path, "rb");
	if (!arc->fp) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_OPEN);
	}
	if (fseek(arc->fp, 0, SEEK_END) != 0) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_OPEN);
	}
	long end = ftell(arc->fp);
	if (end <= 0 || end > 0x7FFFFFFFL) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_OPEN);
	}
	arc->file_size = (u32)end;

	s_Eocd eocd;
	s32 rc = findEocdOffset(arc->fp, arc->file_size, &eocd);
	if (rc != MODARCHIVE_OK) {
		return s_failOpen(arc, nullptr, rc);
	}
	arc->comment = (char *)malloc(eocd.commentLen + 1);
	if (!arc->comment) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_NOMEM);
	}
	if (!s_readAt(arc->fp, eocd.offset + EOCD_SIZE, arc->comment, eocd.commentLen)) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_IO);
	}
	arc->comment[eocd.commentLen] = '\0';

	if ((u64)eocd.cdOffset + eocd.cdSize > eocd.offset) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_FORMAT);
	}
	u8 *cd = (u8 *)malloc(eocd.cdSize ? eocd.cdSize : 1);
	if (!cd) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_NOMEM);
	}
	if (!s_readAt(arc->fp, eocd.cdOffset, cd, eocd.cdSize)) {
		return s_failOpen(arc, cd, MODARCHIVE_ERR_IO);
	}

	// First pass: count records and the room their names need.
	u32 records = 0;
	u64 namesNeeded = 0;
	for (u32 pos = 0; (u64)pos + CDH_SIZE <= eocd.cdSize;) {
		const u8 *p = cd + pos;
		if (readU32LE(p) != SIG_CDH) {
			break;
		}
		u64 reclen = (u64)CDH_SIZE + readU16LE(p + 28) + readU16LE(p + 30) + readU16LE(p + 32);
		if (pos + reclen > eocd.cdSize) {
			break;
		}
		records++;
		namesNeeded += readU16LE(p + 28) + 1u;
		pos += (u32)reclen;
	}
	if (records == 0) {
		return s_failOpen(arc, cd, MODARCHIVE_ERR_FORMAT);
	}
	arc->entries = (mod_archive_entry *)calloc(records, sizeof(mod_archive_entry));
	arc->names_pool = (char *)malloc((size_t)namesNeeded);
	if (!arc->entries || !arc->names_pool) {
		return s_failOpen(arc, cd, MODARCHIVE_ERR_NOMEM);
	}

	// Second pass: index the usable entries and note what every record's
	// stretch of the file is at least (its header and compressed data).
	std::vector<s_Range> ranges;
	ranges.reserve(records);
	u32 pos = 0;
	for (u32 r = 0; r < records; r++) {
		const u8 *p = cd + pos;
		u16 flags = readU16LE(p + 8);
		u16 method = readU16LE(p + 10);
		u32 crc = readU32LE(p + 16);
		u32 csize = readU32LE(p + 20);
		u32 usize = readU32LE(p + 24);
		u16 nlen = readU16LE(p + 28);
		u32 lfh = readU32LE(p + 42);
		const u8 *name = p + CDH_SIZE;
		pos += CDH_SIZE + nlen + readU16LE(p + 30) + readU16LE(p + 32);

		if (lfh < arc->file_size) {
			ranges.push_back({ lfh, (u64)lfh + LFH_SIZE + (csize == 0xFFFFFFFFu ? 0 : csize) });
		}
		if ((flags & 1) || csize == 0xFFFFFFFFu || usize == 0xFFFFFFFFu || lfh == 0xFFFFFFFFu
				|| (method != 0 && method != 8) || lfh >= arc->file_size) {
			continue;
		}
		char *dst = arc->names_pool + arc->names_pool_used;
		memcpy(dst, name, nlen);
		u32 dstLen = 0;
		if (nlen == 0 || !s_sanitiseName(dst, nlen, &dstLen)) {
			continue;
		}
		mod_archive_entry *e = &arc->entries[arc->entry_count++];
		e->name = dst;
		e->size_compressed = csize;
		e->size_uncompressed = usize;
		e->crc32 = crc;
		e->lfh_offset = lfh;
		e->method = method;
		arc->names_pool_used += dstLen + 1;
	}
	free(cd);
	if (arc->entry_count == 0 || !s_rangesDisjoint(ranges)) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_FORMAT);
	}
	// Data lies before the central directory when the header does.
	size_t hint = 0;
	for (s32 i = 0; i < arc->entry_count; i++) {
		mod_archive_entry *e = &arc->entries[i];
		u32 limit = e->lfh_offset < eocd.cdOffset ? eocd.cdOffset : arc->file_size;
		e->data_limit = s_nextStart(ranges, e->lfh_offset, limit, &hint);
	}
	arc->name_index = s_indexBuild(arc->entries, arc->entry_count);
	arc->pos = -1; // the reads above went through s_readAt
	arc->lock = new (std::nothrow) std::mutex();
	if (!arc->lock || !arc->name_index) {
		return s_failOpen(arc, nullptr, MODARCHIVE_ERR_NOMEM);
	}
	setError(MODARCHIVE_OK);
	return arc;
}

void modArchiveClose(mod_archive_t *arc)
{
	s_freeArchive(arc);
}

s32 modArchiveGetEntryCount(const mod_archive_t *arc)
{
	return arc ? arc->entry_count : 0;
}

static const mod_archive_entry *s_entryAt(const mod_archive_t *arc, s32 idx)
{
	return (arc && idx >= 0 && idx < arc->entry_count) ? &arc->entries[idx] : nullptr;
}

const char *modArchiveGetEntryName(const mod_archive_t *arc, s32 idx)
{
	const mod_archive_entry *e = s_entryAt(arc, idx);
	return e ? e->name : nullptr;
}

u32 modArchiveGetEntrySize(const mod_archive_t *arc, s32 idx)
{
	const mod_archive_entry *e = s_entryAt(arc, idx);
	return e ? e->size_uncompressed : 0;
}

u32 modArchiveGetEntryCrc32(const mod_archive_t *arc, s32 idx)
{
	const mod_archive_entry *e = s_entryAt(arc, idx);
	return e ? e->crc32 : 0;
}

const char *modArchiveGetPath(const mod_archive_t *arc)
{
	return arc ? arc->path : "";
}

const char *modArchiveGetComment(const mod_archive_t *arc)
{
	return (arc && arc->comment) ? arc->comment : "";
}

s32 modArchiveFindEntry(const mod_archive_t *arc, const char *name)
{
	if (!arc || !name || !arc->name_index) {
		return -1;
	}
	return s_indexFind((const s_NameIndex *)arc->name_index, arc->entries, name);
}

/* The calling thread's raw-deflate stream, reset for a new entry; null when zlib has no memory. */
struct s_Inflater {
	z_stream zs;
	bool ready = false;
	~s_Inflater()
	{
		if (ready) {
			inflateEnd(&zs);
		}
	}
};

static z_stream *s_inflater(void)
{
	static thread_local s_Inflater t;
	if (t.ready) {
		return inflateReset(&t.zs) == Z_OK ? &t.zs : nullptr;
	}
	memset(&t.zs, 0, sizeof(t.zs));
	t.ready = inflateInit2(&t.zs, -MAX_WBITS) == Z_OK;
	return t.ready ? &t.zs : nullptr;
}

/* Streams a deflated entry at offset through a 16 KiB input block; returns an error code. */
static s32 s_inflateFromFile(mod_archive_t *arc, u32 offset, u32 csize, u8 *out, u32 usize)
{
	u8 in[EXTRACT_CHUNK];
	z_stream *zs = s_inflater();
	if (!zs) {
		return MODARCHIVE_ERR_INFLATE;
	}
	zs->next_out = out;
	zs->avail_out = usize;
	u32 at = offset;
	u32 remaining = csize;
	int ret = Z_OK;
	s32 rc = MODARCHIVE_OK;
	while (ret != Z_STREAM_END && remaining > 0 && zs->avail_out > 0) {
		u32 n = remaining < EXTRACT_CHUNK ? remaining : EXTRACT_CHUNK;
		if (!s_arcReadAt(arc, at, in, n)) {
			rc = MODARCHIVE_ERR_IO;
			break;
		}
		at += n;
		remaining -= n;
		zs->next_in = in;
		zs->avail_in = n;
		while (zs->avail_in > 0 && zs->avail_out > 0) {
			ret = inflate(zs, Z_NO_FLUSH);
			if (ret == Z_STREAM_END || ret == Z_BUF_ERROR) {
				break;
			}
			if (ret != Z_OK) {
				rc = MODARCHIVE_ERR_INFLATE;
				break;
			}
		}
		if (rc != MODARCHIVE_OK || ret == Z_STREAM_END) {
			break;
		}
	}
	if (rc == MODARCHIVE_OK && zs->total_out != usize) {
		rc = MODARCHIVE_ERR_INFLATE;
	}
	return rc;
}

/* A zero-size entry: one zero byte, so callers always get a buffer. */
static void *s_emptyEntry(u32 *outSize)
{
	u8 *one = (u8 *)calloc(1, 1);
	if (!one) {
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	if (outSize) {
		*outSize = 0;
	}
	setError(MODARCHIVE_OK);
	return one;
}

/* The first len bytes of an entry (len at most its size); the CRC is checked when that is all of it. */
static void *s_extractBytes(mod_archive_t *arc, const mod_archive_entry *e, u32 len, u32 *outSize)
{
	std::lock_guard<std::mutex> guard(*(std::mutex *)arc->lock);
	s64 data = lfhDataOffset(arc, e->lfh_offset);
	if (data < 0) {
		return nullptr;
	}
	if ((u64)data + e->size_compressed > e->data_limit) {
		setError(MODARCHIVE_ERR_FORMAT); // beyond the file, or into the next entry's stretch
		return nullptr;
	}
	if (e->method == 0 && e->size_compressed != e->size_uncompressed) {
		setError(MODARCHIVE_ERR_FORMAT);
		return nullptr;
	}
	if (s_entryTooLarge(len)) {
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	u8 *out = (u8 *)malloc(len);
	if (!out) {
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	s32 rc;
	if (e->method == 0) {
		rc = s_arcReadAt(arc, (u32)data, out, len) ? MODARCHIVE_OK : MODARCHIVE_ERR_IO;
	} else {
		rc = s_inflateFromFile(arc, (u32)data, e->size_compressed, out, len); // stops once the output is full
	}
	if (rc == MODARCHIVE_OK && len == e->size_uncompressed && crc32(0L, out, len) != e->crc32) {
		rc = MODARCHIVE_ERR_INFLATE;
	}
	if (rc != MODARCHIVE_OK) {
		free(out);
		setError(rc);
		return nullptr;
	}
	if (outSize) {
		*outSize = len;
	}
	setError(MODARCHIVE_OK);
	return out;
}

void *modArchiveExtractAlloc(mod_archive_t *arc, s32 idx, u32 *outSize)
{
	const mod_archive_entry *e = s_entryAt(arc, idx);
	if (!e) {
		setError(MODARCHIVE_ERR_NOTFOUND);
		return nullptr;
	}
	if (e->size_uncompressed == 0) {
		return s_emptyEntry(outSize);
	}
	return s_extractBytes(arc, e, e->size_uncompressed, outSize);
}

void *modArchiveExtractPrefixAlloc(mod_archive_t *arc, s32 idx, u32 maxBytes, u32 *outSize)
{
	const mod_archive_entry *e = s_entryAt(arc, idx);
	if (!e) {
		setError(MODARCHIVE_ERR_NOTFOUND);
		return nullptr;
	}
	const u32 len = maxBytes < e->size_uncompressed ? maxBytes : e->size_uncompressed;
	return len == 0 ? s_emptyEntry(outSize) : s_extractBytes(arc, e, len, outSize);
}

s32 modArchiveStreamEntry(mod_archive_t *arc, s32 idx, mod_archive_chunk_cb cb, void *user)
{
	const mod_archive_entry *e = s_entryAt(arc, idx);
	if (!e || !cb) {
		setError(MODARCHIVE_ERR_NOTFOUND);
		return MODARCHIVE_ERR_NOTFOUND;
	}
	std::lock_guard<std::mutex> guard(*(std::mutex *)arc->lock);
	const s64 data = lfhDataOffset(arc, e->lfh_offset);
	if (data < 0) {
		return modArchiveLastError();
	}
	if ((u64)data + e->size_compressed > e->data_limit || (e->method == 0 && e->size_compressed != e->size_uncompressed)) {
		setError(MODARCHIVE_ERR_FORMAT);
		return MODARCHIVE_ERR_FORMAT;
	}
	// One input block and one output block: the memory never depends on the entry's size.
	std::vector<u8> in(EXTRACT_CHUNK), out(4 * EXTRACT_CHUNK);
	z_stream *zs = e->method == 0 ? nullptr : s_inflater();
	if (e->method != 0 && !zs) {
		setError(MODARCHIVE_ERR_INFLATE);
		return MODARCHIVE_ERR_INFLATE;
	}
	u32 at = (u32)data, remaining = e->size_compressed;
	u64 total = 0;
	uLong crc = crc32(0L, Z_NULL, 0);
	bool ended = e->method == 0;
	s32 rc = MODARCHIVE_OK, stop = 0;
	while (rc == MODARCHIVE_OK && !stop && remaining > 0) {
		const u32 n = remaining < EXTRACT_CHUNK ? remaining : EXTRACT_CHUNK;
		if (!s_arcReadAt(arc, at, in.data(), n)) {
			rc = MODARCHIVE_ERR_IO;
			break;
		}
		at += n;
		remaining -= n;
		const auto deliver = [&](const u8 *p, u32 len) {
			total += len;
			if (total > e->size_uncompressed) {
				rc = MODARCHIVE_ERR_INFLATE; // more than the header declares
				return;
			}
			crc = crc32(crc, p, len);
			stop = cb(p, len, user);
		};
		if (!zs) {
			deliver(in.data(), n);
			continue;
		}
		zs->next_in = in.data();
		zs->avail_in = n;
		// Until this block's input is used up and the output has stopped filling a whole block.
		for (;;) {
			zs->next_out = out.data();
			zs->avail_out = (uInt)out.size();
			const int ret = inflate(zs, Z_NO_FLUSH);
			if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
				rc = MODARCHIVE_ERR_INFLATE;
				break;
			}
			const u32 got = (u32)(out.size() - zs->avail_out);
			if (got) {
				deliver(out.data(), got);
			}
			ended = ret == Z_STREAM_END;
			if (rc != MODARCHIVE_OK || stop || ended || ret == Z_BUF_ERROR ||
				(zs->avail_in == 0 && zs->avail_out > 0)) {
				break;
			}
		}
		if (ended) {
			break;
		}
	}
	if (rc == MODARCHIVE_OK && !stop && (!ended || total != e->size_uncompressed || crc != e->crc32)) {
		rc = MODARCHIVE_ERR_INFLATE;
	}
	setError(rc);
	return rc != MODARCHIVE_OK ? rc : stop;
}

void *modArchiveReadManifest(mod_archive_t *arc, u32 *outSize)
{
	s32 idx = modArchiveFindEntry(arc, "mod.json");
	if (idx < 0) {
		setError(MODARCHIVE_ERR_NOTFOUND);
		return nullptr;
	}
	u32 size = 0;
	u8 *data = (u8 *)modArchiveExtractAlloc(arc, idx, &size);
	if (!data) {
		return nullptr;
	}
	u8 *grown = (u8 *)realloc(data, (size_t)size + 1);
	if (!grown) {
		free(data);
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	grown[size] = 0;
	if (outSize) {
		*outSize = size;
	}
	setError(MODARCHIVE_OK);
	return grown;
}

s32 modArchiveSha256(const char *path, u8 *digest)
{
	if (!path || !digest) {
		return -1;
	}
	return sha256HashFile(path, digest);
}

// [SECTION] archives in memory

struct s_MemRecord {
	const char *name;  // normalised
	u16 flags;
	u16 method;
	u32 crc;
	u32 csize;
	u32 usize;
	u32 lfh;
};

/*
 * Walks the central directory of an archive in memory, handing each record
 * with a safe name to fn (which returns non-zero to stop; that value is
 * returned). Returns 0 after the last record, or an error code.
 */
static s64 lfhDataOffsetMem(const u8 *bytes, u32 size, u32 lfhOffset);

/*
 * Every record's stretch, from its local header to the end of its data
 * (the header alone when it is unreadable), must be its own.
 */
static bool s_memRangesDisjoint(const u8 *bytes, u32 size, const u8 *cd, u32 cdSize)
{
	std::vector<s_Range> ranges;
	for (u32 pos = 0; (u64)pos + CDH_SIZE <= cdSize;) {
		const u8 *p = cd + pos;
		if (readU32LE(p) != SIG_CDH) {
			break;
		}
		u64 reclen = (u64)CDH_SIZE + readU16LE(p + 28) + readU16LE(p + 30) + readU16LE(p + 32);
		if (pos + reclen > cdSize) {
			break;
		}
		pos += (u32)reclen;
		u32 lfh = readU32LE(p + 42);
		u32 csize = readU32LE(p + 20);
		if (lfh >= size) {
			continue;
		}
		s64 data = lfhDataOffsetMem(bytes, size, lfh);
		u64 end = data < 0 ? (u64)lfh + LFH_SIZE : (u64)data + (csize == 0xFFFFFFFFu ? 0 : csize);
		ranges.push_back({ lfh, end });
	}
	return s_rangesDisjoint(ranges);
}

template <typename Fn>
static s32 s_walkMem(const u8 *bytes, u32 size, Fn fn)
{
	s_Eocd eocd;
	s32 rc = findEocdOffsetMem(bytes, size, &eocd);
	if (rc != MODARCHIVE_OK) {
		return rc;
	}
	if ((u64)eocd.cdOffset + eocd.cdSize > eocd.offset) {
		return MODARCHIVE_ERR_FORMAT;
	}
	const u8 *cd = bytes + eocd.cdOffset;
	if (!s_memRangesDisjoint(bytes, size, cd, eocd.cdSize)) {
		return MODARCHIVE_ERR_FORMAT;
	}
	char name[65536];
	for (u32 pos = 0; (u64)pos + CDH_SIZE <= eocd.cdSize;) {
		const u8 *p = cd + pos;
		if (readU32LE(p) != SIG_CDH) {
			break;
		}
		u16 nlen = readU16LE(p + 28);
		u64 reclen = (u64)CDH_SIZE + nlen + readU16LE(p + 30) + readU16LE(p + 32);
		if (pos + reclen > eocd.cdSize) {
			break;
		}
		pos += (u32)reclen;
		memcpy(name, p + CDH_SIZE, nlen);
		if (!sanitiseEntryName(name, nlen)) {
			continue;
		}
		s_MemRecord rec = { name, readU16LE(p + 8), readU16LE(p + 10), readU32LE(p + 16),
			readU32LE(p + 20), readU32LE(p + 24), readU32LE(p + 42) };
		s32 stop = fn(rec);
		if (stop) {
			return stop;
		}
	}
	return 0;
}

static bool s_recordUsable(const s_MemRecord &r, u32 size)
{
	return !(r.flags & 1) && (r.method == 0 || r.method == 8) && r.csize != 0xFFFFFFFFu
		&& r.usize != 0xFFFFFFFFu && r.lfh < size;
}

/* Offset of the entry's data inside the bytes, or -1 when the header or data lies outside. */
static s64 lfhDataOffsetMem(const u8 *bytes, u32 size, u32 lfhOffset)
{
	if ((u64)lfhOffset + LFH_SIZE > size || readU32LE(bytes + lfhOffset) != SIG_LFH) {
		return -1;
	}
	const u8 *p = bytes + lfhOffset;
	return (s64)lfhOffset + LFH_SIZE + readU16LE(p + 26) + readU16LE(p + 28);
}

static bool s_dataInside(const u8 *bytes, u32 size, const s_MemRecord &r)
{
	s64 data = lfhDataOffsetMem(bytes, size, r.lfh);
	return data >= 0 && (u64)data + r.csize <= size;
}

/*
 * Looks targetName up (outEntry filled, 0 returned; -3 when absent, -2 when
 * the record is unusable), or with a null targetName reports the first
 * ".bin" payload in outForbidden (1 returned; 0 when there is none).
 */
s32 walkMemCentralDirectory(const void *bytes, u32 size, const char *targetName,
	mod_archive_mem_entry *outEntry, char *outForbidden, u32 outForbiddenCap)
{
	const u8 *b = (const u8 *)bytes;
	if (!b) {
		return MODARCHIVE_ERR_NOTFOUND;
	}
	if (targetName) {
		s32 found = 0;
		s32 rc = s_walkMem(b, size, [&](const s_MemRecord &r) -> s32 {
			if (strcmp(r.name, targetName) != 0) {
				return 0;
			}
			if (!s_recordUsable(r, size)) {
				return MODARCHIVE_ERR_FORMAT;
			}
			if (outEntry) {
				*outEntry = { r.csize, r.usize, r.crc, r.lfh, r.method };
			}
			found = 1;
			return 1;
		});
		if (rc < 0) {
			return rc;
		}
		return found ? MODARCHIVE_OK : MODARCHIVE_ERR_NOTFOUND;
	}
	return s_walkMem(b, size, [&](const s_MemRecord &r) -> s32 {
		if (!memEntryNameHasForbiddenBinPayload(r.name)) {
			return 0;
		}
		if (outForbidden && outForbiddenCap > 0) {
			snprintf(outForbidden, outForbiddenCap, "%s", r.name);
		}
		return 1;
	});
}

void *modArchiveExtractMemAlloc(const void *archiveBytes, u32 archiveSize, const char *entryName, u32 *outSize)
{
	if (!archiveBytes || archiveSize == 0 || !entryName || !entryName[0]) {
		setError(MODARCHIVE_ERR_NOTFOUND);
		return nullptr;
	}
	mod_archive_mem_entry e;
	s32 rc = walkMemCentralDirectory(archiveBytes, archiveSize, entryName, &e, nullptr, 0);
	if (rc != MODARCHIVE_OK) {
		setError(rc);
		return nullptr;
	}
	return modArchiveExtractMemEntryAlloc(archiveBytes, archiveSize, &e, outSize);
}

void *modArchiveExtractMemEntryAlloc(const void *archiveBytes, u32 archiveSize, const mod_archive_mem_entry *entry,
	u32 *outSize)
{
	if (!archiveBytes || !entry) {
		setError(MODARCHIVE_ERR_NOTFOUND);
		return nullptr;
	}
	const u8 *b = (const u8 *)archiveBytes;
	const mod_archive_mem_entry &e = *entry;
	if ((e.method != 0 && e.method != 8) || e.size_compressed == 0xFFFFFFFFu || e.size_uncompressed == 0xFFFFFFFFu
			|| e.lfh_offset >= archiveSize) {
		setError(MODARCHIVE_ERR_FORMAT);
		return nullptr;
	}
	s32 rc;
	if (e.size_uncompressed == 0) {
		return s_emptyEntry(outSize);
	}
	s64 data = lfhDataOffsetMem(b, archiveSize, e.lfh_offset);
	if (data < 0 || (u64)data + e.size_compressed > archiveSize) {
		setError(MODARCHIVE_ERR_FORMAT);
		return nullptr;
	}
	if (e.method == 0 && e.size_compressed != e.size_uncompressed) {
		setError(MODARCHIVE_ERR_FORMAT);
		return nullptr;
	}
	if (s_entryTooLarge(e.size_uncompressed)) {
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	u8 *out = (u8 *)malloc(e.size_uncompressed);
	if (!out) {
		setError(MODARCHIVE_ERR_NOMEM);
		return nullptr;
	}
	rc = MODARCHIVE_OK;
	if (e.method == 0) {
		memcpy(out, b + data, e.size_uncompressed);
	} else {
		z_stream *zs = s_inflater();
		if (!zs) {
			rc = MODARCHIVE_ERR_INFLATE;
		} else {
			zs->next_in = (Bytef *)(b + data);
			zs->avail_in = e.size_compressed;
			zs->next_out = out;
			zs->avail_out = e.size_uncompressed;
			int ret = inflate(zs, Z_FINISH);
			if (ret != Z_STREAM_END || zs->total_out != e.size_uncompressed) {
				rc = MODARCHIVE_ERR_INFLATE;
			}
		}
	}
	if (rc == MODARCHIVE_OK && crc32(0L, out, e.size_uncompressed) != e.crc32) {
		rc = MODARCHIVE_ERR_INFLATE;
	}
	if (rc != MODARCHIVE_OK) {
		free(out);
		setError(rc);
		return nullptr;
	}
	if (outSize) {
		*outSize = e.size_uncompressed;
	}
	setError(MODARCHIVE_OK);
	return out;
}

s32 modArchiveMemForEachEntry(const void *archiveBytes, u32 archiveSize, mod_archive_mem_entry_cb cb, void *user)
{
	if (!archiveBytes || archiveSize < EOCD_SIZE || !cb) {
		setError(MODARCHIVE_ERR_FORMAT);
		return MODARCHIVE_ERR_FORMAT;
	}
	const u8 *b = (const u8 *)archiveBytes;
	s32 delivered = 0;
	s32 result = 0;
	s32 rc = s_walkMem(b, archiveSize, [&](const s_MemRecord &r) -> s32 {
		if (!s_recordUsable(r, archiveSize) || !s_dataInside(b, archiveSize, r)) {
			return 0;
		}
		delivered++;
		result = cb(r.name, r.usize, user);
		return result ? 1 : 0;
	});
	if (rc < 0) {
		setError(rc);
		return rc;
	}
	if (result) {
		setError(MODARCHIVE_OK);
		return result;
	}
	rc = delivered ? MODARCHIVE_OK : MODARCHIVE_ERR_FORMAT;
	setError(rc);
	return rc;
}

s32 modArchiveMemForEachRecord(const void *archiveBytes, u32 archiveSize, mod_archive_mem_record_cb cb, void *user)
{
	if (!archiveBytes || archiveSize < EOCD_SIZE || !cb) {
		setError(MODARCHIVE_ERR_FORMAT);
		return MODARCHIVE_ERR_FORMAT;
	}
	const u8 *b = (const u8 *)archiveBytes;
	s32 result = 0;
	s32 rc = s_walkMem(b, archiveSize, [&](const s_MemRecord &r) -> s32 {
		mod_archive_mem_entry e = { r.csize, r.usize, r.crc, r.lfh, r.method };
		s32 usable = s_recordUsable(r, archiveSize) && s_dataInside(b, archiveSize, r) ? 1 : 0;
		result = cb(r.name, &e, usable, user);
		return result ? 1 : 0;
	});
	rc = rc < 0 ? rc : MODARCHIVE_OK;
	setError(rc);
	return rc < 0 ? rc : result;
}

s32 modArchiveMemFindForbiddenBinPayload(const void *archiveBytes, u32 archiveSize, char *outName, u32 outNameCap)
{
	if (outName && outNameCap > 0) {
		outName[0] = '\0';
	}
	if (!archiveBytes) {
		return 0;
	}
	return walkMemCentralDirectory(archiveBytes, archiveSize, nullptr, nullptr, outName, outNameCap) == 1 ? 1 : 0;
}
