/*
 * Stage background file conversion.
 *
 * A background file is read section by section and each section is
 * converted while it is loaded:
 *   section 1  (the primary data) header, rooms, lights, portals, portal
 *              vertex lists and commands. Console layout: a 24-byte header of
 *              six words (first, rooms, portals, commands, lights, last),
 *              each table where its pointer says (rooms right after the
 *              header). Native layout: a 48-byte header of 8-byte offsets,
 *              then rooms, lights (padded to 4), portals, vertex lists and
 *              commands packed in that order. A 'd' command's parameter
 *              points into the vertex lists, so it moves with them.
 *   rooms      one room's geometry: header, blocks (20 -> 40 bytes), point
 *              pairs, vertices, colours and display lists (8 -> 16-byte
 *              commands). Pointers are addresses based at the room's base
 *              offset; each moved record leaves a marker, and every pointer
 *              is relinked through the markers at the end.
 *   2 and 3    per-room tables of 16-bit values and bounding boxes.
 *
 * Sizes: section 1 grows by 24 bytes plus 4 per room (and light padding);
 * a room's result never passes max(8 x size, 4096) bytes - a room that
 * would is dropped. A pointer that cannot be relinked drops its room too:
 * background files come from mods as well, and one bad room must not end
 * the process.
 */
#include "preprocess/filebg.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "lib/vars.h"
#include "preprocess/common.h"
#include "system.h"

namespace {

u32 s_up(u32 v, u32 m)
{
	return (v + m - 1) & ~(m - 1);
}

/* Reads of the console data and writes of the result, both bounded; the first failure is kept. */
struct BgConv {
	const u8 *src;
	u32 srcSize;
	u8 *dst;
	u32 cap;
	bool ok = true;
	u32 need = 0;       // highest position a write wanted
	const char *why = nullptr;
	u32 whyAt = 0;

	bool fail(const char *what, u32 at)
	{
		if (ok) {
			why = what;
			whyAt = at;
		}
		ok = false;
		return false;
	}
	bool fits(u32 at, u32 len) const { return at <= srcSize && len <= srcSize - at; }
	u32 r32(u32 at)
	{
		u32 v = 0;
		if (!ppReadBE32(src, srcSize, at, &v)) {
			fail("read past the data", at);
		}
		return v;
	}
	u16 r16(u32 at)
	{
		u16 v = 0;
		if (!ppReadBE16(src, srcSize, at, &v)) {
			fail("read past the data", at);
		}
		return v;
	}
	u8 r8(u32 at)
	{
		if (!fits(at, 1)) {
			fail("read past the data", at);
			return 0;
		}
		return src[at];
	}
	bool room(u32 at, u32 len)
	{
		const u64 end = (u64)at + len;
		if (end > need) {
			need = end > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)end;
		}
		if (at > cap || len > cap - at) {
			return fail("result too large", at);
		}
		return true;
	}
	void w8(u32 at, u8 v)
	{
		if (room(at, 1)) {
			dst[at] = v;
		}
	}
	void w16(u32 at, u16 v)
	{
		if (room(at, 2)) {
			ppWriteLE16(dst, cap, at, v);
		}
	}
	void w32(u32 at, u32 v)
	{
		if (room(at, 4)) {
			ppWriteLE32(dst, cap, at, v);
		}
	}
	void w64(u32 at, u64 v)
	{
		if (room(at, 8)) {
			ppWriteLE64(dst, cap, at, v);
		}
	}
	void copy16(u32 from, u32 to) { w16(to, r16(from)); }
	void copy32(u32 from, u32 to) { w32(to, r32(from)); }
	void copyCrd(u32 from, u32 to)
	{
		copy32(from, to);
		copy32(from + 4, to + 4);
		copy32(from + 8, to + 8);
	}
};

// [SECTION] section 1

u32 s_convertSection1(BgConv &c, u32 base)
{
	const u32 hdrRooms = c.r32(4);
	const u32 hdrPortals = c.r32(8);
	const u32 hdrCommands = c.r32(12);
	const u32 hdrLights = c.r32(16);
	(void)hdrRooms;
	if (!c.ok) {
		return 0;
	}
	u32 src = BG_SECTION1_CONSOLE_HEADER;
	u32 dst = BG_SECTION1_NATIVE_HEADER;

	// Rooms: record 0 always counts, then records up to the first whose first word is 0.
	u32 k = 1;
	while (c.ok && c.r32(src + k * BG_ROOM_CONSOLE_SIZE) != 0) {
		k++;
	}
	for (u32 i = 0; c.ok && i < k; i++) {
		const u32 s = src + i * BG_ROOM_CONSOLE_SIZE;
		const u32 d = dst + i * BG_ROOM_NATIVE_SIZE;
		c.w64(d, c.r32(s));
		c.copyCrd(s + 4, d + 8);
		c.w8(d + 20, c.r8(s + 16));
		c.w8(d + 21, c.r8(s + 17));
	}
	// The terminator stays zero.
	src += (k + 1) * BG_ROOM_CONSOLE_SIZE;
	dst += (k + 1) * BG_ROOM_NATIVE_SIZE;
	if (!c.fits(src - BG_ROOM_CONSOLE_SIZE, BG_ROOM_CONSOLE_SIZE)) {
		c.fail("room table past the data", src);
	}

	// Lights run from their pointer up to the commands.
	u32 lightsDst = 0;
	if (c.ok && hdrLights != 0) {
		if (hdrLights < base || hdrCommands < hdrLights) {
			c.fail("light table outside the section", hdrLights);
			return 0;
		}
		const u32 from = hdrLights - base;
		const u32 count = (hdrCommands - hdrLights) / BG_LIGHT_SIZE;
		if (!c.fits(from, 0) || count > (c.srcSize - from) / BG_LIGHT_SIZE) {
			c.fail("light table past the data", from);
			return 0;
		}
		lightsDst = dst;
		for (u32 i = 0; c.ok && i < count; i++) {
			const u32 s = from + i * BG_LIGHT_SIZE;
			const u32 d = dst + i * BG_LIGHT_SIZE;
			c.copy16(s, d);         // roomnum
			c.copy16(s + 2, d + 2); // colour
			c.w8(d + 4, c.r8(s + 4));
			c.w8(d + 5, c.r8(s + 5) & 0x1F);
			for (u32 b = 6; b < 10; b++) { // brightnessmult, dirx, diry, dirz
				c.w8(d + b, c.r8(s + b));
			}
			for (u32 b = 10; b < BG_LIGHT_SIZE; b += 2) { // bbox
				c.copy16(s + b, d + b);
			}
		}
		dst += s_up(count * BG_LIGHT_SIZE, 4);
	}

	// Portals up to the one whose vertex offset is 0, then the vertex lists behind them.
	if (hdrPortals != 0) {
		if (hdrPortals < base) {
			c.fail("portal table outside the section", hdrPortals);
			return 0;
		}
		src = hdrPortals - base;
	}
	const u32 portalsDst = dst;
	while (c.ok && c.r16(src) != 0) {
		c.copy16(src, dst);
		c.copy16(src + 2, dst + 2);
		c.copy16(src + 4, dst + 4);
		c.w8(dst + 6, c.r8(src + 6));
		src += BG_PORTAL_SIZE;
		dst += BG_PORTAL_SIZE;
	}
	src += BG_PORTAL_SIZE;
	dst += BG_PORTAL_SIZE;
	const u32 vertsSrc = src;
	const u32 vertsDst = dst;
	while (c.ok) {
		const u8 count = c.r8(src);
		c.w8(dst, count);
		if (count == 0) {
			src += 4;
			dst += 4;
			break;
		}
		for (u32 i = 0; i < count; i++) {
			c.copyCrd(src + 4 + 12 * i, dst + 4 + 12 * i);
		}
		src += 4 + 12u * count;
		dst += 4 + 12u * count;
	}

	// Commands up to and including the first of type 0.
	if (hdrCommands != 0) {
		if (hdrCommands < base) {
			c.fail("command list outside the section", hdrCommands);
			return 0;
		}
		src = hdrCommands - base;
	}
	const u32 commandsDst = dst;
	while (c.ok) {
		const u8 type = c.r8(src);
		u32 param = c.r32(src + 4);
		if (type == BG_CMD_PORTALVERTS) {
			param += vertsDst - vertsSrc;
		}
		c.w8(dst, type);
		c.w8(dst + 1, c.r8(src + 1));
		c.w32(dst + 4, param);
		src += BG_COMMAND_SIZE;
		dst += BG_COMMAND_SIZE;
		if (type == 0) {
			break;
		}
	}

	c.w64(0, 0);
	c.w64(8, (u64)base + BG_SECTION1_NATIVE_HEADER);
	c.w64(16, (u64)base + portalsDst);
	c.w64(24, (u64)base + commandsDst);
	c.w64(32, hdrLights ? (u64)base + lightsDst : 0);
	c.w64(40, 0);
	return c.ok ? dst : 0;
}

// [SECTION] room geometry

struct BgBlock {
	u32 src, dst;
	u8 type;
	u32 next, f1, f2, f3;
};

/* A pointer through the markers; 0 stays 0. False when a non-zero one has no marker. */
bool s_relink(u32 value, u64 *out)
{
	if (value == 0) {
		*out = 0;
		return true;
	}
	const ptrmarker *m = ptrFind(value);
	if (!m) {
		sysLogPrintf(LOG_WARNING, "[BG] WARNING: Unable to relink pointer: %p", (void *)(uintptr_t)value);
		return false;
	}
	*out = m->ptr_host;
	return true;
}

/* A field inside a moved block: its distance from the block's console start, from the converted start. */
bool s_relinkInBlock(u32 value, bool have, u32 srcStart, u32 dstStart, u64 *out)
{
	if (value == 0) {
		*out = 0;
		return true;
	}
	if (!have) {
		sysLogPrintf(LOG_WARNING, "[BG] WARNING: Unable to relink pointer: %p", (void *)(uintptr_t)value);
		return false;
	}
	*out = (u32)(dstStart + (value - srcStart));
	return true;
}

bool s_addMarker(u32 src, u32 dst)
{
	return ptrAdd(src, dst) != 0;
}

/* An address as an offset of the room, or -1 below its base. */
s64 s_rel(u32 addr, u32 base)
{
	return (s64)addr - (s64)base;
}

u32 s_convertRoomGfxData(BgConv &c, u32 base)
{
	ptrReset();
	gbiReset();
	const u32 size = c.srcSize;
	const u32 hVertices = c.r32(0);
	const u32 hColours = c.r32(4);
	const u32 hOpa = c.r32(8);
	const u32 hXlu = c.r32(12);
	for (u32 i = 0; i < 4; i++) {
		c.copy16(16 + 2 * i, 32 + 2 * i);
	}
	if (!c.ok) {
		return 0;
	}
	const u16 numVertices = c.r16(20);
	const u16 numColours = c.r16(22);
	if (!hVertices && !hColours && !hOpa && !hXlu && !numVertices && !numColours) {
		return BG_ROOMGFX_NATIVE_HEADER;
	}

	s64 end = s_rel(hVertices, base);
	if (end < 0 || end > size) {
		sysLogPrintf(LOG_WARNING,
				"convertRoomGfxData: ptr_vertices yields endpos=%lld outside src_size=%u — clamping (roomblock loop cut)",
				(long long)end, size);
		end = size;
	}

	// Blocks, one after another until the end (a branch's point pair may bring the end nearer).
	std::vector<BgBlock> blocks;
	std::vector<u32> gdls;
	u32 src = BG_ROOMGFX_CONSOLE_HEADER;
	u32 dst = BG_ROOMGFX_NATIVE_HEADER;
	while (c.ok && (s64)src + BG_BLOCK_CONSOLE_SIZE <= end) {
		BgBlock b;
		b.src = src;
		b.dst = dst;
		b.type = c.r8(src);
		b.next = c.r32(src + 4);
		b.f1 = c.r32(src + 8);
		b.f2 = c.r32(src + 12);
		b.f3 = c.r32(src + 16);
		if (!c.room(dst, BG_BLOCK_NATIVE_SIZE) || !s_addMarker(base + src, base + dst)) {
			c.fail("block table too large", dst);
			break;
		}
		if (b.type == 1) {
			const s64 target = s_rel(b.f2, base);
			if (target >= 0 && target < end) {
				end = target;
			}
		} else if (b.f1 != 0) {
			gdls.push_back(b.f1);
		}
		blocks.push_back(b);
		src += BG_BLOCK_CONSOLE_SIZE;
		dst += BG_BLOCK_NATIVE_SIZE;
	}

	// One point pair per branch block.
	for (const BgBlock &b : blocks) {
		if (!c.ok || b.type != 1) {
			continue;
		}
		for (u32 w = 0; w < 24; w += 4) {
			c.copy32(src + w, dst + w);
		}
		if (c.ok && !s_addMarker(base + src, base + dst)) {
			c.fail("marker table full", src);
		}
		src += 24;
		dst += 24;
	}
	if (!c.ok) {
		return 0;
	}

	// Vertices: from the vertex pointer (rounded up to 8) to the colours.
	dst = s_up(dst, 8);
	const s64 vtxRel = s_rel(hVertices, base);
	const bool haveVtx = hVertices != 0 && vtxRel >= 0 && vtxRel <= size;
	const u32 vtxSrc = haveVtx ? s_up((u32)vtxRel, 8) : 0;
	const u32 vtxDst = dst;
	if (haveVtx) {
		s_addMarker(base + vtxSrc, base + vtxDst);
		if (hColours != 0) {
			s64 vtxEnd = s_rel(hColours, base);
			if (vtxEnd < 0 || vtxEnd > size) {
				sysLogPrintf(LOG_WARNING,
						"convertRoomGfxData: ptr_colours yields vtx_end=%llu outside src_size=%u — clamping (vertex loop cut)",
						(unsigned long long)(u32)(hColours - base), size);
				vtxEnd = size;
			}
			for (u32 v = vtxSrc; c.ok && (s64)v + 12 <= vtxEnd; v += 12) {
				c.copy16(v, dst);
				c.copy16(v + 2, dst + 2);
				c.copy16(v + 4, dst + 4);
				c.w8(dst + 6, c.r8(v + 6));
				c.w8(dst + 7, c.r8(v + 7));
				c.copy16(v + 8, dst + 8);
				c.copy16(v + 10, dst + 10);
				dst += 12;
			}
		}
	}

	// Colours: copied from the colour pointer (rounded up to 8) to the first display list.
	const s64 colRel = s_rel(hColours, base);
	const bool haveCol = hColours != 0 && colRel >= 0 && colRel <= size;
	u32 colSrc = 0;
	u32 colDst = 0;
	if (haveCol) {
		dst = s_up(dst, 8);
		colSrc = s_up((u32)colRel, 8);
		colDst = dst;
		s_addMarker(base + colSrc, base + colDst);
		s64 colEnd = gdls.empty() ? (s64)size : s_rel(gdls[0], base);
		if (colEnd < 0 || colEnd > size) {
			sysLogPrintf(LOG_WARNING,
					"convertRoomGfxData: gdls_addr[0] yields col_end=%llu outside src_size=%u — clamping (color memcpy cut)",
					(unsigned long long)(u32)(gdls[0] - base), size);
			colEnd = size;
		}
		if (colEnd > colSrc) {
			const u32 len = (u32)colEnd - colSrc;
			if (c.room(dst, len)) {
				memcpy(c.dst + dst, c.src + colSrc, len);
			}
			dst += len;
		}
	}

	// Display lists, in block order.
	for (u32 i = 0; c.ok && i < gdls.size(); i++) {
		const s64 at = s_rel(gdls[i], base);
		if (at < 0 || at >= size) {
			sysLogPrintf(LOG_WARNING, "convertRoomGfxData: gdl[%u] src_offset=%u outside src_size=%u — skipping", i,
					gdls[i] - base, size);
			continue;
		}
		dst = s_up(dst, 8);
		if (!s_addMarker(gdls[i], base + dst)) {
			c.fail("marker table full", (u32)at);
			break;
		}
		const u32 after = gbiConvertGdl(c.dst, dst, c.cap, c.src, (u32)at, size, 1);
		if (after == 0) {
			c.room(c.cap, 1); // the list passes the buffer: at least one byte more than it holds
			c.fail("result too large", dst);
			break;
		}
		dst = after;
		c.room(0, dst);
	}
	if (!c.ok) {
		return 0;
	}

	// Relink every pointer through the markers.
	for (const BgBlock &b : blocks) {
		u64 next, a, m, n = 0;
		if (!s_relink(b.next, &next)) {
			return 0;
		}
		if (b.type == 1) {
			if (!s_relink(b.f1, &a) || !s_relink(b.f2, &m)) {
				return 0;
			}
		} else if (!s_relink(b.f1, &a) || !s_relinkInBlock(b.f2, haveVtx, base + vtxSrc, base + vtxDst, &m)
				|| !s_relinkInBlock(b.f3, haveCol, base + colSrc, base + colDst, &n)) {
			return 0;
		}
		c.w8(b.dst, b.type);
		c.w64(b.dst + 8, next);
		c.w64(b.dst + 16, a);
		c.w64(b.dst + 24, m);
		c.w64(b.dst + 32, n);
	}
	const u32 header[4] = { hVertices, hColours, hOpa, hXlu };
	for (u32 i = 0; i < 4; i++) {
		u64 v;
		if (!s_relink(header[i], &v)) {
			return 0;
		}
		c.w64(8 * i, v);
	}
	return c.ok ? dst : 0;
}

} // namespace

s32 preprocessBgSection1(u8 *data, u32 size, u32 base)
{
	if (!data || size < BG_SECTION1_CONSOLE_HEADER) {
		sysLogPrintf(LOG_ERROR, "BG: section1 refused: %u bytes hold no header", size);
		return 0;
	}
	// The result grows by the header, 4 bytes a room and the light padding: size + size/4 + 64 bounds it.
	const u64 cap64 = (u64)size + size / 4 + 64;
	const u32 cap = cap64 > 0xFFFFFFF0u ? 0xFFFFFFF0u : (u32)cap64;
	u8 *tmp = (u8 *)calloc(1, cap);
	if (!tmp) {
		sysLogPrintf(LOG_ERROR, "BG: section1 refused: no memory for %u bytes", cap);
		return 0;
	}
	BgConv c{ data, size, tmp, cap };
	const u32 newSize = s_convertSection1(c, base);
	s32 ok = 0;
	if (!c.ok) {
		if (c.why && strcmp(c.why, "result too large") == 0) {
			sysLogPrintf(LOG_ERROR, "BG: section1 overflow size=%u newsize=%u — skipping conversion to avoid crash", size,
					c.need);
		} else {
			sysLogPrintf(LOG_ERROR, "BG: section1 refused: %s at 0x%x", c.why ? c.why : "bad data", c.whyAt);
		}
	} else if (newSize > size) {
		sysLogPrintf(LOG_ERROR, "BG: section1 overflow size=%u newsize=%u — skipping conversion to avoid crash", size,
				newSize);
	} else {
		memcpy(data, tmp, newSize);
		ok = 1;
	}
	free(tmp);
	return ok;
}

u32 preprocessBgRoomCapacity(u32 size)
{
	const u64 cap = (u64)size * 8;
	if (cap > 0xFFFFFFF0u) {
		return 0;
	}
	return cap < 4096 ? 4096 : (u32)cap;
}

u32 preprocessBgRoom(u8 *data, u32 size, u32 base)
{
	const u32 cap = preprocessBgRoomCapacity(size);
	if (!data || cap == 0) {
		sysLogPrintf(LOG_ERROR, "preprocessBgRoom: room of %u bytes refused — dropping room", size);
		return 0;
	}
	u8 *tmp = (u8 *)calloc(1, cap);
	if (!tmp) {
		sysLogPrintf(LOG_ERROR, "preprocessBgRoom: no memory for %u bytes — dropping room", cap);
		return 0;
	}
	BgConv c{ data, size, tmp, cap };
	u32 newSize = s_convertRoomGfxData(c, base);
	if (!c.ok && c.why && strcmp(c.why, "result too large") == 0) {
		sysLogPrintf(LOG_ERROR, "preprocessBgRoom: overflow src_size=%u dst_size=%u newSize=%u — dropping room", size,
				cap, c.need);
		newSize = 0;
	} else if (!c.ok) {
		sysLogPrintf(LOG_WARNING, "preprocessBgRoom: room at 0x%08x refused: %s at 0x%x — dropping room", base,
				c.why ? c.why : "bad data", c.whyAt);
		newSize = 0;
	} else if (newSize == 0) {
		sysLogPrintf(LOG_WARNING, "preprocessBgRoom: room at 0x%08x has a pointer without a target — dropping room",
				base);
	}
	if (newSize) {
		memcpy(data, tmp, newSize);
	}
	free(tmp);
	return newSize;
}

s32 preprocessBgSection2(u8 *data, u32 size, u32 count)
{
	if (!data || count > size / 2) {
		sysLogPrintf(LOG_WARNING, "BG: section2 of %u entries passes its %u bytes", count, size);
		return 0;
	}
	for (u32 i = 0; i < count; i++) {
		ppSwap16(data, size, 2 * i);
	}
	return 1;
}

s32 preprocessBgSection3Header(u8 *data, u32 size)
{
	if (!data || size < 4) {
		sysLogPrintf(LOG_WARNING, "BG: section3 header of %u bytes refused", size);
		return 0;
	}
	ppSwap16(data, size, 0);
	ppSwap16(data, size, 2);
	return 1;
}

s32 preprocessBgSection3(u8 *data, u32 size)
{
	const u32 rooms = g_Vars.roomcount > 1 ? (u32)(g_Vars.roomcount - 1) : 0;
	// Six s16 of a bounding box and one u16 per room.
	if (!data || (u64)rooms * 14 > size) {
		sysLogPrintf(LOG_WARNING, "BG: section3 of %u rooms passes its %u bytes", rooms, size);
		return 0;
	}
	for (u32 i = 0; i < rooms * 6; i++) {
		ppSwap16(data, size, 2 * i);
	}
	for (u32 i = 0; i < rooms; i++) {
		ppSwap16(data, size, rooms * 12 + 2 * i);
	}
	return 1;
}
