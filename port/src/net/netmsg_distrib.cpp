/*
 * The catalog and distribution messages: the server's catalog advertisement
 * in batches (SVC_CATALOG_INFO), the client's request for what it lacks
 * (CLC_CATALOG_DIFF), and one component archive as BEGIN, CHUNK... and END.
 *
 * Every reader checks a count against the bytes left before it allocates,
 * reads the whole message, and hands nothing on when the buffer reports a
 * read error. Chunk data is handed on in place, without a copy.
 *
 * Index: [SECTION] batch support, catalog info, catalog diff, distribution.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "assetcatalog.h"
#include "net_internal.h"
#include "netdistrib.h"
#include "system.h"

// [SECTION] batch support

u32 catalogInfoStringWireSize(const char *str)
{
	// Null is measured as the empty string, 3 bytes; an id of 10 characters comes to 13.
	// catalogInfoWriteChunkCb trusts this sum for its room test, so it must not fall below what
	// netbufWriteStr puts in the buffer.
	return (u32)strlen(str ? str : "") + 3u;
}

void catalogInfoPatchU16(netbuf *dst, u32 pos, u16 value)
{
	// The first test must come first: the sizes are unsigned, so with pos past size the
	// subtraction would wrap to a huge number and pass. In a 10-byte buffer pos 8 is accepted and
	// pos 9 sets the error and writes nothing.
	if (pos > dst->size || dst->size - pos < 2) {
		dst->error = 1;
		return;
	}
	// Low byte first, so 0x1234 is stored as 0x34, 0x12. The field is read back with netbufReadU16
	// and has to keep the byte order of the other u16 fields.
	dst->data[pos] = (u8)(value & 0xff);
	dst->data[pos + 1] = (u8)(value >> 8);
}

/* The advertised types, in the order their entries go on the wire. */
static const asset_type_e s_AdvertisedTypes[] = { ASSET_MAP, ASSET_CHARACTER, ASSET_SKIN, ASSET_BOT_VARIANT,
	ASSET_WEAPON, ASSET_PROJECTILE, ASSET_ENTITY, ASSET_ARENA, ASSET_BODY, ASSET_HEAD, ASSET_MODEL, ASSET_ANIMATION,
	ASSET_TEXTURES, ASSET_TEXTURE, ASSET_MATERIAL, ASSET_EFFECT, ASSET_SFX, ASSET_MUSIC, ASSET_AUDIO, ASSET_PROP,
	ASSET_VEHICLE, ASSET_MISSION, ASSET_GAMEMODE, ASSET_BOT_PROFILE, ASSET_SCENARIO, ASSET_HUD, ASSET_UI, ASSET_FONT,
	ASSET_LANG, ASSET_THEME, ASSET_TOOL };

typedef struct catalog_info_walk {
	netbuf *dst;
	// Position in the advertised sequence where this batch begins; entries before it are counted
	// and not written.
	u32 start;
	u32 running; /* advertised entries seen, stops at 65535 */
	// Entries put into dst by this walk. It becomes the batch's count field and the step from
	// start_offset to the next offset.
	u32 written;
	s32 stopped; /* an entry did not fit: later ones are only counted */
} catalog_info_walk;

static void catalogInfoWriteChunkCb(const asset_entry *e, void *userdata)
{
	catalog_info_walk *w = (catalog_info_walk *)userdata;
	// Counting and writing share this filter, which keeps an offset pointing at the same entry in
	// each batch as long as the catalog does not change.
	if (!e || !e->enabled || e->bundled) {
		return;
	}
	// The index is taken before the increment, so the first entry has index 0. The count stops at
	// 65535 because it is later sent as a u16, where 65536 would read as 0.
	const u32 index = w->running;
	if (w->running < 0xFFFF) {
		w->running++;
	}
	if (index < w->start || w->stopped) {
		return;
	}
	// Id and category are measured together so that an entry goes out whole or not at all. An id
	// of 10 characters and a category of 4 need 13 + 7 = 20 bytes.
	const u32 need = catalogInfoStringWireSize(e->id) + catalogInfoStringWireSize(e->category);
	if (w->dst->error || (u32)netbufWriteLeft(w->dst) < need || w->written >= 0xFFFF) {
		// Stopping for good matters: if a shorter entry further on were still written, start plus
		// written would no longer name the first unsent entry and the next batch would miss one.
		w->stopped = 1;
		return;
	}
	netbufWriteStr(w->dst, e->id);
	netbufWriteStr(w->dst, e->category);
	w->written++;
}

static void s_collectAdvertised(const asset_entry *e, void *userdata)
{
	// Just the pointer is kept, so the catalog's entries must stay where they are until
	// s_walkAdvertised has finished its loops.
	if (e && !e->bundled) {
		((std::vector<const asset_entry *> *)userdata)->push_back(e);
	}
}

static void s_walkAdvertised(catalog_info_walk *w)
{
	// One walk of the catalog, not one a type: every join writes its batches from it, and a walk a type over some
	// ten thousand entries held the server's network step for milliseconds a join.
	std::vector<const asset_entry *> found;
	assetCatalogIterateEnabled(s_collectAdvertised, &found);
	// Entries go out grouped by type in table order, and within a type in the catalog's own order.
	// An entry whose type is not in the table is collected but neither counted nor sent.
	for (asset_type_e t : s_AdvertisedTypes) {
		for (const asset_entry *e : found) {
			if (e->type == t) {
				catalogInfoWriteChunkCb(e, w);
			}
		}
	}
}

u32 netDistribAdvertisedCount(void)
{
	u8 none[1];
	netbuf sink = { none, 0, 0, 0, 0 };
	// Counts without writing: stopped is already set, and the start lies above 65535, the highest
	// index the callback can see. The zero-sized sink is therefore never touched.
	catalog_info_walk w = { &sink, 0xFFFFFFFFu, 0, 0, 1 };
	s_walkAdvertised(&w);
	return w.running;
}

// [SECTION] catalog info

u32 netmsgSvcCatalogInfoWriteChunk(netbuf *dst, u16 start_offset, u16 *next_offset, u16 *total_count)
{
	netmsgWriteId(dst, SVC_CATALOG_INFO);
	// Total and count are known only after the walk, so zeros hold their places and the write
	// positions are kept for patching. The order is total, offset, count, then the id and category
	// pairs.
	const u32 posTotal = dst->wp;
	netbufWriteU16(dst, 0);
	netbufWriteU16(dst, start_offset);
	const u32 posCount = dst->wp;
	netbufWriteU16(dst, 0);
	catalog_info_walk w = { dst, start_offset, 0, 0, 0 };
	s_walkAdvertised(&w);
	catalogInfoPatchU16(dst, posTotal, (u16)w.running);
	catalogInfoPatchU16(dst, posCount, (u16)w.written);
	// With start_offset 200 and 150 entries written the next batch starts at 350; nothing remains
	// once that equals the total.
	if (next_offset) {
		*next_offset = (u16)(start_offset + w.written);
	}
	if (total_count) {
		*total_count = (u16)w.running;
	}
	// An entry too big for an empty batch would leave the next offset equal to start_offset, and a
	// caller stepping by it would not advance, so this counts as an error. A start at or past the
	// end is a valid empty batch.
	if (w.stopped && w.written == 0 && start_offset < w.running) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_CATALOG_INFO could not fit one catalog entry at offset %u",
			(u32)start_offset);
		dst->error = 1;
	}
	return dst->error;
}

u32 netmsgSvcCatalogInfoWrite(netbuf *dst)
{
	// One batch from the first entry on; what does not fit is left out, and the caller is not told
	// where it ended.
	return netmsgSvcCatalogInfoWriteChunk(dst, 0, nullptr, nullptr);
}

static void s_copyId(char *out, const char *in)
{
	// The target must hold 64 bytes. Longer ids are cut to 63 characters and null becomes the
	// empty string.
	snprintf(out, 64, "%s", in ? in : "");
}

u32 netmsgSvcCatalogInfoRead(netbuf *src)
{
	const u16 total = netbufReadU16(src);
	const u16 offset = netbufReadU16(src);
	const u16 count = netbufReadU16(src);
	if (src->error) {
		return 1;
	}
	// An entry is two strings of at least 2 bytes each, so 400 bytes left allow at most 100
	// entries. This bounds the allocations below by the real packet size.
	if ((u32)count > (u32)netbufReadLeft(src) / 4u) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_CATALOG_INFO count %u exceeds packet capacity", (u32)count);
		return 1;
	}
	// The extra row keeps the size above zero, since calloc may return null for a size of zero and
	// an empty batch would then look like a lack of memory.
	char(*ids)[64] = (char(*)[64])calloc((size_t)count + 1, 64);
	char(*cats)[64] = (char(*)[64])calloc((size_t)count + 1, 64);
	if (!ids || !cats) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_CATALOG_INFO OOM for %u entries", (u32)count);
		free(ids);
		free(cats);
		return 1;
	}
	for (u32 i = 0; i < count && !src->error; i++) {
		s_copyId(ids[i], netbufReadStr(src));
		s_copyId(cats[i], netbufReadStr(src));
	}
	const u32 err = src->error;
	if (!err) {
		// Both arrays are freed right after this call, so the handler must copy whatever it wants
		// to keep.
		netDistribClientHandleCatalogInfo(ids, cats, count, offset, total);
	}
	free(ids);
	free(cats);
	return err;
}

// [SECTION] catalog diff

u32 netmsgClcCatalogDiffWrite(netbuf *dst, const char (*missing_ids)[64], u16 count, u8 temporary)
{
	netmsgWriteId(dst, CLC_CATALOG_DIFF);
	netbufWriteU8(dst, temporary);
	netbufWriteU16(dst, count);
	for (u32 i = 0; i < count; i++) {
		// A null list still sends count empty strings, so the number announced matches what the
		// reader finds.
		netbufWriteStr(dst, missing_ids ? missing_ids[i] : "");
	}
	return dst->error;
}

u32 netmsgClcCatalogDiffRead(netbuf *src, netclient *cl)
{
	const u8 temporary = netbufReadU8(src);
	const u16 count = netbufReadU16(src);
	if (src->error) {
		return 1;
	}
	// One string takes at least 2 bytes here, so 100 bytes left allow at most 50 ids.
	if ((u32)count > (u32)netbufReadLeft(src) / 2u) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_CATALOG_DIFF count %u exceeds packet capacity", (u32)count);
		return 1;
	}
	char(*ids)[64] = (char(*)[64])calloc((size_t)count + 1, 64);
	if (!ids) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_CATALOG_DIFF OOM for %u entries", (u32)count);
		return 1;
	}
	for (u32 i = 0; i < count && !src->error; i++) {
		s_copyId(ids[i], netbufReadStr(src));
	}
	const u32 err = src->error;
	if (!err) {
		// The ids live only until this call returns.
		netDistribServerHandleDiff(cl, ids, count, temporary);
	}
	free(ids);
	return err;
}

// [SECTION] distribution

u32 netmsgSvcDistribBeginWrite(netbuf *dst, const char *catalog_id, const char *category, u32 total_chunks,
	u32 archive_bytes, const u8 *expected_sha256)
{
	static const u8 zero[32] = {};
	netmsgWriteId(dst, SVC_DISTRIB_BEGIN);
	netbufWriteStr(dst, catalog_id ? catalog_id : "");
	netbufWriteStr(dst, category ? category : "");
	netbufWriteU32(dst, total_chunks);
	netbufWriteU32(dst, archive_bytes);
	// The hash field has a fixed width and no length, so a null hash is sent as 32 zero bytes to
	// keep the reader in step.
	netbufWriteData(dst, expected_sha256 ? expected_sha256 : zero, 32);
	return dst->error;
}

u32 netmsgSvcDistribChunkWrite(netbuf *dst, const char *catalog_id, u16 chunk_idx, u8 compression, const u8 *data,
	u16 data_len)
{
	netmsgWriteId(dst, SVC_DISTRIB_CHUNK);
	netbufWriteStr(dst, catalog_id ? catalog_id : "");
	netbufWriteU16(dst, chunk_idx);
	netbufWriteU8(dst, compression);
	netbufWriteU16(dst, data_len);
	// With a length of 0 the data pointer is not used and may be null.
	if (data_len) {
		netbufWriteData(dst, data, data_len);
	}
	return dst->error;
}

u32 netmsgSvcDistribEndWrite(netbuf *dst, const char *catalog_id, u8 success)
{
	netmsgWriteId(dst, SVC_DISTRIB_END);
	netbufWriteStr(dst, catalog_id ? catalog_id : "");
	netbufWriteU8(dst, success);
	return dst->error;
}

u32 netmsgSvcDistribBeginRead(netbuf *src)
{
	const char *id = netbufReadStr(src);
	const char *category = netbufReadStr(src);
	const u32 chunks = netbufReadU32(src);
	const u32 bytes = netbufReadU32(src);
	u8 sha[32];
	netbufReadData(src, sha, sizeof(sha));
	if (src->error) {
		return 1;
	}
	if (!id || !*id) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_DISTRIB_BEGIN: empty catalog_id");
		return 1;
	}
	// The hash is a local array, valid only during this call.
	netDistribClientHandleBegin(id, category ? category : "", chunks, bytes, sha, 0);
	return 0;
}

u32 netmsgSvcDistribChunkRead(netbuf *src)
{
	const char *id = netbufReadStr(src);
	const u16 idx = netbufReadU16(src);
	const u8 compression = netbufReadU8(src);
	const u16 len = netbufReadU16(src);
	if (src->error) {
		return 1;
	}
	if (len > DISTRIB_CHUNK_READ_MAX) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_DISTRIB_CHUNK data_len %u too large", (u32)len);
		return 1;
	}
	// The bytes are not fetched through a read call, so nothing else would notice a length running
	// past the end of the packet.
	if (!netbufCanRead(src, len)) {
		src->error = 1;
		return 1;
	}
	// This points into the packet buffer and holds only as long as that buffer's content does. The
	// read position is then moved by hand past the data, to where the next message begins.
	const u8 *data = src->data + src->rp;
	src->rp += len;
	if (!id || !*id) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_DISTRIB_CHUNK: empty catalog_id");
		return 1;
	}
	netDistribClientHandleChunk(id, idx, compression, data, len);
	return 0;
}

u32 netmsgSvcDistribEndRead(netbuf *src)
{
	const char *id = netbufReadStr(src);
	const u8 success = netbufReadU8(src);
	// The error is tested before the id, so a cut-off message is not reported as one with an empty
	// id.
	if (src->error) {
		return 1;
	}
	if (!id || !*id) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_DISTRIB_END: empty catalog_id");
		return 1;
	}
	netDistribClientHandleEnd(id, success);
	return 0;
}
