/*
 * Converter of tiles files (load type 2): a room count n, n + 1 room
 * offsets (room r's tiles run from entry r to entry r + 1) and the tiles,
 * each an integer tile: type, vertex count, flags, floor type, the byte
 * bounds, the floor colour and three s16 per vertex. Sizes are equal in
 * both layouts; the room table takes the converted offsets, so rooms
 * without tiles share the next room's offset. The result is padded to 16.
 */
#include "filestage_internal.h"

using qvstage::StageConv;

namespace {

constexpr u32 kTileHeaderBytes = 14;

u32 s_convertTiles(StageConv &c)
{
	u32 n;
	if (!c.r32(0, &n)) {
		return 0;
	}
	if (n > (c.srcSize - 4) / 4 - 1 || c.srcSize < 8) {
		c.fail("room table outside the file", 4);
		return 0;
	}
	u32 first, last;
	if (!c.w32(0, n) || !c.r32(4, &first) || !c.r32(4 + 4 * n, &last)) {
		return 0;
	}
	if (first < 8 + 4 * n || last < first || last > c.srcSize) {
		c.fail("room offsets outside the file", 4);
		return 0;
	}
	u32 room = 0;
	u32 s = first;
	for (;;) {
		// Every room whose tiles start here (none between, for rooms without tiles).
		for (u32 at; room <= n && c.r32(4 + 4 * room, &at) && at == s; room++) {
			if (!c.w32(4 + 4 * room, s)) {
				return 0;
			}
		}
		if (s >= last) {
			break;
		}
		u8 type, nv, bounds[6];
		if (!c.r8(s, &type) || !c.r8(s + 1, &nv)) {
			return 0;
		}
		const u32 len = kTileHeaderBytes + 6u * nv;
		if (len > last - s) {
			c.fail("tile past its room's end", s);
			return 0;
		}
		for (u32 i = 0; i < 6; i++) {
			bounds[i] = c.src[s + 6 + i];
		}
		if (!c.w8(s, type) || !c.w8(s + 1, nv) || !c.copy16(s + 2, s + 2) || !c.copy16(s + 4, s + 4) ||
				!c.copy16(s + 12, s + 12)) {
			return 0;
		}
		memcpy(c.dst + s + 6, bounds, 6);
		for (u32 v = 0; v < 3u * nv; v++) {
			if (!c.copy16(s + kTileHeaderBytes + 2 * v, s + kTileHeaderBytes + 2 * v)) {
				return 0;
			}
		}
		s += len;
	}
	if (room <= n) {
		c.fail("room offset inside a tile or out of order", 4 + 4 * room);
		return 0;
	}
	const u32 size = (last + 15) & ~15u;
	if (size > c.cap) {
		c.fail("result past the estimate", size);
		return 0;
	}
	return size;
}

} // namespace

extern "C" u8 *preprocessTilesFile(u8 *data, u32 size, u32 *outSize)
{
	return qvstage::convertStageFile("preprocessTilesFile", "tiles", LOADTYPE_TILES, data, size, outSize,
			s_convertTiles);
}
