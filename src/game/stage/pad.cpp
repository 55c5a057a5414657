/*
 * Pads and cover. A packed pad is one header word and then only what the
 * header says is stored: the position (three s16 and two padding bytes, or
 * three floats), the up and look vectors unless they are unit axes, and the
 * box. Reads go through memcpy, since records sit on 4-byte boundaries, and
 * every record is checked to lie inside the loaded file before it is read
 * or edited.
 */
#include "game/pad.h"

#include <math.h>
#include <string.h>

extern "C" {

// Turns pad and cover numbers into positions, directions and state held in the loaded pads file.
// Pad calls go through s_record, which finds the offset, checks the bounds and hands back a
// pointer into the file itself, so edits to a pad show in every later unpack. Covers split in two:
// fixed definitions inside the file, and separate flag and room arrays that change at run time.
// padsSetFile has to succeed first; until then pads unpack as zeros with room -1 and cover calls
// by number do nothing.
padsfileheader *g_PadsFile;
u32 g_PadsFileSize;
u16 *g_PadOffsets;
u32 *g_PadOffsets32;
coverdefinition *g_CoverDefinitions;
u16 *g_CoverFlags;
s32 *g_CoverRooms;
u16 *g_SpecialCoverNums;
u16 g_NumSpecialCovers;

}

namespace {

constexpr u32 kPacked = 1u << 14;
constexpr u32 kUpAxes = 7u << 15;
constexpr u32 kUpNeg = 1u << 18;
constexpr u32 kLookAxes = 7u << 19;
constexpr u32 kLookNeg = 1u << 22;
constexpr u32 kBbox = 1u << 23;

u8 *s_base()
{
	return (u8 *)g_PadsFile;
}

f32 s_f32(const u8 *p)
{
	f32 v;
	memcpy(&v, p, 4);
	return v;
}

void s_putF32(u8 *p, f32 v)
{
	memcpy(p, &v, 4);
}

/* Bytes of a record with this header word. */
u32 s_recordBytes(u32 h)
{
	// The smallest record is 12 bytes: packed position, both axes, no box. The largest is 16 + 12
	// + 12 + 24 = 64.
	u32 n = (h & kPacked) ? 12 : 16;
	n += (h & kUpAxes) ? 0 : 12;
	n += (h & kLookAxes) ? 0 : 12;
	n += (h & kBbox) ? 24 : 0;
	return n;
}

/* The record of a pad inside the loaded file, or null. */
u8 *s_record(s32 padnum)
{
	if (!g_PadsFile || padnum < 0 || padnum >= g_PadsFile->numpads) {
		return nullptr;
	}
	const u32 off = padGetPackedOffset(padnum);
	// Offset 0, which padGetPackedOffset returns on failure, is refused here. The header word must
	// fit before it is read, since the full length depends on it; the u64 sums cannot wrap.
	if (off < PADSFILE_HEADER_BYTES || (u64)off + 4 > g_PadsFileSize) {
		return nullptr;
	}
	u8 *rec = s_base() + off;
	u32 h;
	memcpy(&h, rec, 4);
	if ((u64)off + s_recordBytes(h) > g_PadsFileSize) {
		return nullptr;
	}
	return rec;
}

u32 s_header(const u8 *rec)
{
	u32 h;
	memcpy(&h, rec, 4);
	return h;
}

coord s_axis(u32 h, u32 axes, u32 neg)
{
	coord c{};
	const f32 v = (h & neg) ? -1.0f : 1.0f;
	// For kUpAxes this gives 1 << 15, so bits 15, 16 and 17 mean x, y and z. If several are set,
	// the lowest wins.
	const u32 first = axes & (0u - axes); // lowest set bit of the three
	const u32 bits = h & axes;
	if (bits & first) {
		c.x = v;
	} else if (bits & (first << 1)) {
		c.y = v;
	} else {
		c.z = v;
	}
	return c;
}

coord s_vec(const u8 *p)
{
	coord c;
	c.x = s_f32(p);
	c.y = s_f32(p + 4);
	c.z = s_f32(p + 8);
	return c;
}

bool s_coverValid(s32 covernum)
{
	return g_PadsFile && covernum >= 0 && covernum < g_PadsFile->numcovers;
}

} // namespace

extern "C" {

void padsSetFile(void *data, u32 size)
{
	// Cleared before any check, so refused data leaves no file loaded. The wide offsets are not
	// reset here and must be set to match the new file.
	g_PadsFile = nullptr;
	g_PadsFileSize = 0;
	g_PadOffsets = nullptr;
	g_CoverDefinitions = nullptr;
	if (!data || size < PADSFILE_HEADER_BYTES) {
		return;
	}
	padsfileheader *h = (padsfileheader *)data;
	if (h->numpads < 0 || h->numcovers < 0 || PADSFILE_HEADER_BYTES + 2ull * (u32)h->numpads > size) {
		return;
	}
	g_PadsFile = h;
	g_PadsFileSize = size;
	g_PadOffsets = (u16 *)((u8 *)data + PADSFILE_HEADER_BYTES);
	// A cover table that fails these checks leaves only the covers without definitions; pads still
	// work. The offset is compared with size before the subtraction, which would otherwise wrap.
	if (h->numcovers > 0 && h->coversoffset >= PADSFILE_HEADER_BYTES && h->coversoffset % 4 == 0 &&
		h->coversoffset <= size && 28ull * (u32)h->numcovers <= size - h->coversoffset) {
		g_CoverDefinitions = (coverdefinition *)((u8 *)data + h->coversoffset);
	}
}

void padSetWideOffsets(u32 *offsets)
{
	g_PadOffsets32 = offsets;
}

u32 padGetPackedOffset(s32 padnum)
{
	if (padnum < 0 || (g_PadsFile && padnum >= g_PadsFile->numpads)) {
		return 0;
	}
	// Wide offsets take priority over the file's own 16-bit table, which cannot express offsets
	// above 65535.
	if (g_PadOffsets32) {
		return g_PadOffsets32[padnum];
	}
	if (g_PadOffsets) {
		u16 v;
		memcpy(&v, &g_PadOffsets[padnum], 2);
		return v;
	}
	return 0;
}

// Writes only the requested fields and leaves the rest of out as it was, except when the pad has
// no valid record: then all of out is cleared and room is -1.
void padUnpack(s32 padnum, u32 fields, pad *out)
{
	const u8 *rec = s_record(padnum);
	if (!rec) {
		memset(out, 0, sizeof(*out));
		out->room = -1;
		return;
	}
	const u32 h = s_header(rec);
	if (fields & PADFIELD_ROOM) {
		// The room is the signed 10-bit number in bits 4 to 13. The left shift drops the flags,
		// and the arithmetic right shift drops the lift bits and extends the sign, so 0x3ff
		// becomes -1.
		out->room = (s32)(h << 18) >> 22;
	}
	if (fields & PADFIELD_LIFT) {
		out->liftnum = (u8)(h & 0xf);
	}
	u32 cur;
	if (h & kPacked) {
		if (fields & PADFIELD_POS) {
			s16 v[3];
			memcpy(v, rec + 4, 6);
			out->pos.x = v[0];
			out->pos.y = v[1];
			out->pos.z = v[2];
		}
		cur = 12;
	} else {
		if (fields & PADFIELD_POS) {
			out->pos = s_vec(rec + 4);
		}
		cur = 16;
	}
	// The normal is computed from up and look, so asking for it also fills those two.
	const bool wantUp = fields & (PADFIELD_UP | PADFIELD_NORMAL);
	const bool wantLook = fields & (PADFIELD_LOOK | PADFIELD_NORMAL);
	if (!(h & kUpAxes)) {
		if (wantUp) {
			out->up = s_vec(rec + cur);
		}
		// The cursor moves past a stored vector even when nobody asked for it; otherwise look and
		// the box would be read from the wrong place.
		cur += 12;
	} else if (wantUp) {
		out->up = s_axis(h, kUpAxes, kUpNeg);
	}
	if (!(h & kLookAxes)) {
		if (wantLook) {
			out->look = s_vec(rec + cur);
		}
		cur += 12;
	} else if (wantLook) {
		out->look = s_axis(h, kLookAxes, kLookNeg);
	}
	if (fields & PADFIELD_NORMAL) {
		const coord &u = out->up, &l = out->look;
		// Cross product of up and look: up (0,1,0) and look (0,0,1) give (1,0,0).
		out->normal.x = u.y * l.z - l.y * u.z;
		out->normal.y = u.z * l.x - l.z * u.x;
		out->normal.z = l.y * u.x - u.y * l.x;
	}
	if (fields & PADFIELD_BBOX) {
		if (h & kBbox) {
			const u8 *b = rec + cur;
			out->bbox = {s_f32(b), s_f32(b + 4), s_f32(b + 8), s_f32(b + 12), s_f32(b + 16), s_f32(b + 20)};
		} else {
			out->bbox = {-100, 100, -100, 100, -100, 100};
		}
	}
	if (fields & PADFIELD_FLAGS) {
		out->flags = h >> 14;
	}
}

s32 padHasBboxData(s32 padnum)
{
	const u8 *rec = s_record(padnum);
	return rec && (s_header(rec) & kBbox) ? 1 : 0;
}

void padGetCentre(s32 padnum, coord *out)
{
	pad p{};
	padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_NORMAL | PADFIELD_BBOX, &p);
	// Each sum is twice the box's middle on that axis, hence the 0.5 below. With xmin -100 and
	// xmax 300, the centre moves 100 along the normal. The default box sums to zero, so the centre
	// is then the pad's position.
	const f32 sx = p.bbox.xmin + p.bbox.xmax, sy = p.bbox.ymin + p.bbox.ymax, sz = p.bbox.zmin + p.bbox.zmax;
	out->x = p.pos.x + 0.5f * (sx * p.normal.x + sy * p.up.x + sz * p.look.x);
	out->y = p.pos.y + 0.5f * (sx * p.normal.y + sy * p.up.y + sz * p.look.y);
	out->z = p.pos.z + 0.5f * (sx * p.normal.z + sy * p.up.z + sz * p.look.z);
}

// Edits the loaded record so that up lies flat and look points along +Y. A stored up with x 3 and
// z 4 has length 5 and becomes (0.6, 0, 0.8); an up given as an axis is not changed.
void padRotateForDoor(s32 padnum)
{
	u8 *rec = s_record(padnum);
	if (!rec) {
		return;
	}
	u32 h = s_header(rec);
	u32 cur = (h & kPacked) ? 12 : 16;
	if (!(h & kUpAxes)) {
		const f32 x = s_f32(rec + cur), z = s_f32(rec + cur + 8);
		const f32 len = sqrtf(x * x + z * z);
		// A vertical up has no horizontal direction to keep; it is left as stored.
		if (len > 0.0f) {
			s_putF32(rec + cur, x / len);
			s_putF32(rec + cur + 4, 0.0f);
			s_putF32(rec + cur + 8, z / len);
		}
		cur += 12;
	}
	if (h & kLookAxes) {
		// Bit 20 is the y bit of kLookAxes, and clearing kLookNeg makes it positive.
		h = (h & ~(kLookAxes | kLookNeg)) | (1u << 20);
		memcpy(rec, &h, 4);
	} else {
		// A stored look is overwritten in place rather than turned into an axis bit, because that
		// would shorten the record and shift where its box is read.
		s_putF32(rec + cur, 0.0f);
		s_putF32(rec + cur + 4, 1.0f);
		s_putF32(rec + cur + 8, 0.0f);
	}
}

void padCopyBboxFromPad(s32 padnum, pad *src)
{
	u8 *rec = s_record(padnum);
	if (!rec) {
		return;
	}
	const u32 h = s_header(rec);
	// A record without a box has no room for one, and writing it would run into whatever follows,
	// so the call does nothing.
	if (!(h & kBbox)) {
		return;
	}
	u32 cur = (h & kPacked) ? 12 : 16;
	cur += (h & kUpAxes) ? 0 : 12;
	cur += (h & kLookAxes) ? 0 : 12;
	const f32 v[6] = {src->bbox.xmin, src->bbox.xmax, src->bbox.ymin, src->bbox.ymax, src->bbox.zmin, src->bbox.zmax};
	memcpy(rec + cur, v, sizeof(v));
}

void padSetFlag(s32 padnum, u32 flag)
{
	if (u8 *rec = s_record(padnum)) {
		// Flags are numbered as in pad.flags, from header bit 14 up. That range includes the bits
		// that describe the record's layout; changing those would make later reads use wrong
		// offsets.
		const u32 h = s_header(rec) | (flag << 14);
		memcpy(rec, &h, 4);
	}
}

void padUnsetFlag(s32 padnum, u32 flag)
{
	if (u8 *rec = s_record(padnum)) {
		const u32 h = s_header(rec) & ~(flag << 14);
		memcpy(rec, &h, 4);
	}
}

// [SECTION] cover

s32 coverGetCount(void)
{
	return g_PadsFile ? g_PadsFile->numcovers : 0;
}

s32 coverUnpack(s32 covernum, cover *c)
{
	if (!s_coverValid(covernum) || !g_CoverDefinitions || !g_CoverFlags || !g_CoverRooms) {
		return 0;
	}
	coverdefinition *d = &g_CoverDefinitions[covernum];
	// pos and look point into the loaded file, so the cover is usable only while that data stays
	// in memory.
	c->pos = &d->pos;
	c->look = &d->look;
	// The definition's flags are merged in at every unpack, so one removed with coverUnsetFlag
	// comes back if the definition has it.
	g_CoverFlags[covernum] |= d->flags;
	c->flags = g_CoverFlags[covernum];
	c->rooms[0] = (s16)g_CoverRooms[covernum];
	c->rooms[1] = -1;
	return 1;
}

s32 getNumSpecialCovers(void)
{
	return g_NumSpecialCovers;
}

s32 coverGetNumBySpecialNum(s32 index)
{
	if (!g_SpecialCoverNums || index < 0 || index >= g_NumSpecialCovers) {
		return -1;
	}
	return g_SpecialCoverNums[index];
}

s32 coverUnpackBySpecialNum(s32 index, cover *c)
{
	const s32 num = coverGetNumBySpecialNum(index);
	return num < 0 ? 0 : coverUnpack(num, c);
}

s32 coverIsInUse(s32 covernum)
{
	if (!s_coverValid(covernum) || !g_CoverFlags) {
		return 0;
	}
	// Returns the masked bit itself, so test for non-zero rather than comparing with 1.
	return g_CoverFlags[covernum] & COVERFLAG_INUSE;
}

void coverSetInUse(s32 covernum, s32 enable)
{
	if (s_coverValid(covernum) && g_CoverFlags) {
		g_CoverFlags[covernum] = enable ? (u16)(g_CoverFlags[covernum] | COVERFLAG_INUSE)
		                                : (u16)(g_CoverFlags[covernum] & ~COVERFLAG_INUSE);
	}
}

void coverSetOutOfSight(s32 covernum, s32 enable)
{
	if (s_coverValid(covernum) && g_CoverFlags) {
		g_CoverFlags[covernum] = enable ? (u16)(g_CoverFlags[covernum] | COVERFLAG_OUTOFSIGHT)
		                                : (u16)(g_CoverFlags[covernum] & ~COVERFLAG_OUTOFSIGHT);
	}
}

void coverSetFlag(s32 covernum, u32 flag)
{
	// Outside data names cover numbers too: a bad number changes nothing.
	if (s_coverValid(covernum) && g_CoverFlags) {
		g_CoverFlags[covernum] |= (u16)flag;
	}
}

void coverUnsetFlag(s32 covernum, u32 flag)
{
	if (s_coverValid(covernum) && g_CoverFlags) {
		// The flags are 16 bits wide, so bits of flag above 15 have no effect.
		g_CoverFlags[covernum] &= (u16)~flag;
	}
}

s32 coverIsSpecial(cover *c)
{
	// Tests the flags copied by coverUnpack, not the current ones. Any of bits 5 to 7 is enough:
	// 0x20 gives 1, 0x1f gives 0.
	return c && (c->flags & 0xe0) ? 1 : 0;
}

} // extern "C"
