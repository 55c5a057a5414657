/*
 * Converter of pads files (load type 5): the header with its 16-bit pad
 * offsets, the packed pads, waypoints, waygroups and cover definitions.
 *
 * Console header: numpads, numcovers, then the waypoint, waygroup and cover
 * offsets (u32) and numpads u16 pad offsets at 20. Native header: numpads,
 * numcovers, the three offsets as 8-byte slots, the pad offsets at 32. The
 * pads follow (from a 4-byte boundary, each a header word and only the
 * parts it announces), then the waypoint rows, the waygroup rows and the
 * covers, each part from an 8-byte boundary with its offset in the header
 * (0 when the console file has none). Pad offsets are 16 bits: a pad area
 * reaching 65,536 bytes is refused.
 */
#include "filestage_internal.h"

using qvstage::StageConv;

namespace {

constexpr u32 kHeaderBytes = 32;
constexpr u32 kPadPosShort = 1u << 14;
constexpr u32 kPadUpBits = 7u << 15;
constexpr u32 kPadLookBits = 7u << 19;
constexpr u32 kPadBbox = 1u << 23;

u32 s_align(u32 v, u32 a)
{
	return (v + a - 1) & ~(a - 1);
}

bool s_copyWords(StageConv &c, u32 *s, u32 *d, u32 n)
{
	for (u32 i = 0; i < n; i++, *s += 4, *d += 4) {
		if (!c.copy32(*s, *d)) {
			return false;
		}
	}
	return true;
}

bool s_convertPad(StageConv &c, u32 s, u32 *d)
{
	u32 h;
	if (!c.r32(s, &h) || !c.w32(*d, h)) {
		return false;
	}
	s += 4;
	*d += 4;
	if (h & kPadPosShort) {
		for (u32 i = 0; i < 3; i++, s += 2, *d += 2) {
			if (!c.copy16(s, *d)) {
				return false;
			}
		}
		if (!c.w16(*d, 0)) {
			return false;
		}
		s += 2;
		*d += 2;
	} else if (!s_copyWords(c, &s, d, 3)) {
		return false;
	}
	if (!(h & kPadUpBits) && !s_copyWords(c, &s, d, 3)) {
		return false;
	}
	if (!(h & kPadLookBits) && !s_copyWords(c, &s, d, 3)) {
		return false;
	}
	return !(h & kPadBbox) || s_copyWords(c, &s, d, 6);
}

/* A list of s32 numbers ending with -1, copied with its end. */
bool s_copyList(StageConv &c, u32 s, u32 *d)
{
	for (;; s += 4, *d += 4) {
		u32 v;
		if (!c.r32End(s, &v, "list without its end")) {
			return false;
		}
		if (!c.w32(*d, v)) {
			return false;
		}
		if (v == 0xFFFFFFFFu) {
			*d += 4;
			return true;
		}
	}
}

bool s_convertWaypoints(StageConv &c, u32 from, u32 *pos)
{
	u32 n = 0;
	for (;; n++) {
		u32 padnum;
		if (!c.r32End(from + 16 * n, &padnum, "waypoints without their end")) {
			return false;
		}
		if (padnum == 0xFFFFFFFFu) {
			break;
		}
	}
	const u32 rows = *pos;
	u32 lists = rows + 24 * (n + 1);
	for (u32 i = 0; i < n; i++) {
		const u32 s = from + 16 * i, d = rows + 24 * i;
		u32 neighbours;
		if (!c.copy32(s, d) || !c.r32(s + 4, &neighbours) || !c.w64(d + 8, lists) || !c.copy32(s + 8, d + 16) ||
				!s_copyList(c, neighbours, &lists)) {
			return false;
		}
	}
	if (!c.w32(rows + 24 * n, 0xFFFFFFFFu)) {
		return false;
	}
	*pos = lists;
	return true;
}

bool s_convertWaygroups(StageConv &c, u32 from, u32 *pos)
{
	u32 n = 0;
	for (;; n++) {
		u32 first;
		if (!c.r32End(from + 12 * n, &first, "waygroups without their end")) {
			return false;
		}
		if (first == 0) {
			break;
		}
	}
	const u32 rows = *pos;
	u32 lists = rows + 24 * (n + 1);
	for (u32 i = 0; i < n; i++) {
		u32 waypoints;
		if (!c.r32(from + 12 * i + 4, &waypoints) || !c.w64(rows + 24 * i + 8, lists) ||
				!s_copyList(c, waypoints, &lists)) {
			return false;
		}
	}
	for (u32 i = 0; i < n; i++) {
		u32 neighbours;
		if (!c.r32(from + 12 * i, &neighbours) || !c.w64(rows + 24 * i, lists) || !s_copyList(c, neighbours, &lists)) {
			return false;
		}
	}
	// The zero end row must exist in the result even when nothing follows it.
	if (!c.w64(rows + 24 * n + 16, 0)) {
		return false;
	}
	*pos = lists;
	return true;
}

u32 s_convertPads(StageConv &c)
{
	u32 numpads, numcovers, waypoints, waygroups, covers;
	if (!c.r32(0, &numpads) || !c.r32(4, &numcovers) || !c.r32(8, &waypoints) || !c.r32(12, &waygroups) ||
			!c.r32(16, &covers)) {
		return 0;
	}
	if ((s32)numpads < 0 || (s32)numcovers < 0 || !c.fits(20, numpads * 2)) {
		c.fail("pad or cover count outside the file", 0);
		return 0;
	}
	if (!c.w32(0, numpads) || !c.w32(4, numcovers)) {
		return 0;
	}
	u32 pos = s_align(kHeaderBytes + 2 * numpads, 4);
	for (u32 i = 0; i < numpads; i++) {
		u16 at;
		if (pos >= 0x10000) {
			c.fail("pad area reaching 65,536 bytes", pos);
			return 0;
		}
		if (!c.r16(20 + 2 * i, &at) || !c.w16(kHeaderBytes + 2 * i, (u16)pos) || !s_convertPad(c, at, &pos)) {
			return 0;
		}
	}
	if (pos > 0x10000) {
		c.fail("pad area reaching 65,536 bytes", pos);
		return 0;
	}
	if (waypoints) {
		pos = s_align(pos, 8);
		if (!c.w64(8, pos) || !s_convertWaypoints(c, waypoints, &pos)) {
			return 0;
		}
	}
	if (waygroups) {
		pos = s_align(pos, 8);
		if (!c.w64(16, pos) || !s_convertWaygroups(c, waygroups, &pos)) {
			return 0;
		}
	}
	if (covers) {
		pos = s_align(pos, 8);
		if (!c.w64(24, pos)) {
			return 0;
		}
		u32 s = covers;
		for (u32 i = 0; i < numcovers; i++) {
			if (!s_copyWords(c, &s, &pos, 6) || !c.copy16(s, pos) || !c.copy16(s + 2, pos + 2)) {
				return 0;
			}
			s += 4;
			pos += 4;
		}
	}
	return pos;
}

} // namespace

extern "C" u8 *preprocessPadsFile(u8 *data, u32 size, u32 *outSize)
{
	return qvstage::convertStageFile("preprocessPadsFile", "pads", LOADTYPE_PADS, data, size, outSize, s_convertPads);
}
