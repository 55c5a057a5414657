/*
 * The spatial members of a stage package: "pads.json" and "volumes.json"
 * from the converted pads file, the three navigation tables
 * ("navigation/waypoints.json", "navigation/waygroups.json",
 * "navigation/covers.json") from its waypoint, waygroup and cover tables,
 * and "navigation/paths.json" and "spawns.json" from the converted setup
 * file's path table and intro.
 *
 * Packed pads: a header word (lift in bits 0-3, the room as a signed 10-bit
 * number in bits 4-13, 18 flag bits above), then only the parts the flags
 * say are stored. Segment lists hold an index in bits 0-13 with outward and
 * inward flags in bits 14 and 15, ended by -1. Every table entry, list entry
 * and pad part is checked to lie inside the file before it is read; setup
 * locations are byte offsets only.
 */
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "romextract_qvarena_internal.h"

using namespace qvarena;

namespace {

// Turns a converted pads file and a converted setup file into JSON row tables, appended to text
// buffers that the caller owns. Each builder zeroes the counts it was given, checks its arguments,
// writes an opening that leaves the rows array open, walks its table and closes the array with a
// footer. Pad rows are decoded into a Pad and put together on the stack; the other tables are
// formatted straight into the buffer. No state is kept between calls. A nonzero return means
// failure, and the buffers may then hold the start of a document that must not be used.
constexpr u32 kMaxPads = 8192;
constexpr u32 kMaxRows = 8192;
constexpr s32 kMaxIntroCommands = 10000;
// Starts with a newline because a row is written without one; kEmptyFooter follows the header
// directly, which already ends its line.
const char *const kFooter = "\n  ]\n}\n";
const char *const kEmptyFooter = "  ]\n}\n";

// Compares by subtraction because offset + length could wrap: an offset of 2^64 - 4 with length 8
// would add up to 4 and seem to fit. The first test keeps size - offset from going below zero. A
// zero length at offset == size fits.
bool s_fits(u32 size, u64 offset, u64 length)
{
	return offset <= size && size - offset >= length;
}

// Leaves the rows array open. Rows carry no trailing comma; each one after the first writes ",\n"
// ahead of itself.
s32 s_header(qvscenario_textbuf_t *buf, const char *schema)
{
	return s_textbufAppendf(buf, "{\n  \"schema\": \"%s\",\n  \"rows\": [\n", schema);
}

// One decoded pad. Only the defaults of min and max can outlive a successful s_decodePad, for a
// pad that stores no box; all the other fields are overwritten from the header word or the parts
// behind it.
struct Pad {
	f32 pos[3] = { 0, 0, 0 }, up[3] = { 0, 1, 0 }, look[3] = { 0, 0, 1 };
	f32 min[3] = { -100, -100, -100 }, max[3] = { 100, 100, 100 };
	s32 room = 0, lift = 0;
	u32 flags = 0;
};

// Builds a unit vector along one axis from flag bits, so the pad need not store three floats. With
// several axis bits set x wins over y and y over z. For the up vector, flags 0x14 hold the y bit
// 0x4 and the invert bit 0x10 and give (0, -1, 0).
void s_padAlignedVec(f32 *v, u32 flags, u32 x, u32 y, u32 z, u32 invert)
{
	v[0] = v[1] = v[2] = 0;
	const f32 one = flags & invert ? -1.0f : 1.0f;
	if (flags & x) {
		v[0] = one;
	} else if (flags & y) {
		v[1] = one;
	} else if (flags & z) {
		v[2] = one;
	}
}

// Reads n floats and moves *at past them; when they do not fit, *at and out stay as they were.
bool s_floats(const u8 *data, u32 size, u32 *at, f32 *out, u32 n)
{
	if (!s_fits(size, *at, 4ull * n)) {
		return false;
	}
	for (u32 i = 0; i < n; i++) {
		out[i] = readAt<f32>(data + *at + 4 * i);
	}
	*at += 4 * n;
	return true;
}

// Decodes the pad at byte offset at. cur steps over stored parts only, so the parts must be taken
// in file order: position, up, look, box. Skipping or swapping one would shift every later read.
// On false *p may be half filled.
bool s_decodePad(const u8 *data, u32 size, u32 at, Pad *p)
{
	if (!s_fits(size, at, 4)) {
		return false;
	}
	const u32 h = readU32(data + at);
	p->lift = (s32)(h & 0xF);
	const s32 room = (s32)((h >> 4) & 0x3FF);
	// Sign-extends the ten bits: 0x1FF stays 511, 0x200 becomes -512 and 0x3FF becomes -1, which
	// is written as an empty room reference.
	p->room = room >= 0x200 ? room - 0x400 : room;
	// The masks below count from here, so flag 0x1 is bit 14 of the header word.
	p->flags = h >> 14;
	u32 cur = at + 4;
	if (p->flags & 0x1) {
		if (!s_fits(size, cur, 6)) {
			return false;
		}
		for (u32 i = 0; i < 3; i++) {
			p->pos[i] = (f32)readAt<s16>(data + cur + 2 * i);
		}
		// Three 16-bit numbers take six bytes but the position fills two whole words, so the next
		// part starts eight bytes on. If that passes the end of the file, the next s_floats
		// refuses it.
		cur += 8;
	} else if (!s_floats(data, size, &cur, p->pos, 3)) {
		return false;
	}
	if (p->flags & 0xE) {
		s_padAlignedVec(p->up, p->flags, 0x2, 0x4, 0x8, 0x10);
	} else if (!s_floats(data, size, &cur, p->up, 3)) {
		return false;
	}
	if (p->flags & 0xE0) {
		s_padAlignedVec(p->look, p->flags, 0x20, 0x40, 0x80, 0x100);
	} else if (!s_floats(data, size, &cur, p->look, 3)) {
		return false;
	}
	if (p->flags & 0x200) {
		f32 box[6];
		if (!s_floats(data, size, &cur, box, 6)) {
			return false;
		}
		// The box is stored axis by axis as min x, max x, min y, max y, min z, max z, not as two
		// corners.
		for (u32 i = 0; i < 3; i++) {
			p->min[i] = box[2 * i];
			p->max[i] = box[2 * i + 1];
		}
	}
	return true;
}

// Returns out so that the call can stand inside a format argument list; references used in the
// same list need separate buffers. Four digits are a minimum: 12345 gives "waypoint_12345". n must
// be at least 1, since the empty case writes a byte regardless.
const char *s_indexRef(char *out, size_t n, const char *prefix, s32 v)
{
	if (v < 0) {
		out[0] = '\0';
	} else {
		snprintf(out, n, "%s_%04d", prefix, v);
	}
	return out;
}

// Takes its length from the array type, so pass string literals only. The final NUL is left out,
// and the caller must have room for the N - 1 bytes.
template <size_t N>
char *s_put(char *w, const char (&text)[N])
{
	memcpy(w, text, N - 1);
	return w + N - 1;
}

/* "room_%04d" of a room, nothing for a negative one (the reference is then ""). */
char *s_roomRefAt(char *w, s32 room)
{
	return room < 0 ? w : dec04(s_put(w, "room_"), room);
}

/* "%05x". */
char *s_hex05(char *w, u32 v)
{
	char digits[8];
	s32 n = 0;
	// Digits come out lowest first and are copied back in reverse after the zero padding: 0x1a
	// gives "0001a". The loop runs once even for 0, and eight digits hold any u32.
	do {
		digits[n++] = "0123456789abcdef"[v & 0xF];
		v >>= 4;
	} while (v);
	for (s32 k = n; k < 5; k++) {
		*w++ = '0';
	}
	while (n) {
		*w++ = digits[--n];
	}
	return w;
}

/* "[%.6f, %.6f, %.6f]" of three floats widened to double. */
char *s_vec(char *w, f32 x, f32 y, f32 z)
{
	*w++ = '[';
	w = fixed6(w, (double)x);
	w = s_put(w, ", ");
	w = fixed6(w, (double)y);
	w = s_put(w, ", ");
	w = fixed6(w, (double)z);
	*w++ = ']';
	return w;
}

} // namespace

extern "C" {

s32 s_offsetRangeValid(u32 size, u64 offset, u64 length)
{
	return s_fits(size, offset, length) ? 1 : 0;
}

// Appends one list entry as a quoted reference: 0xC005 with the prefix "waypoint" gives
// "waypoint_0005|outward|inward". Bits above 15 are ignored, so the caller has to catch the -1
// terminator first.
s32 s_appendSegmentRef(qvscenario_textbuf_t *buf, s32 entry, const char *prefix)
{
	char ref[64];
	snprintf(ref, sizeof ref, "%s_%04u%s%s", prefix, (u32)entry & 0x3FFF, entry & 0x4000 ? "|outward" : "",
			entry & 0x8000 ? "|inward" : "");
	return s_textbufAppendJsonString(buf, ref);
}

// Appends a segment list as a JSON array. Offset 0 stands for no list and gives "[]"; a list that
// runs out of the file or past the row limit fails with the array left open.
s32 s_appendSegmentListJson(qvscenario_textbuf_t *buf, const u8 *data, u32 size, u64 offset, const char *prefix)
{
	if (s_textbufAppend(buf, "[") != 0) {
		return -1;
	}
	for (u32 i = 0; offset; i++) {
		// The terminator counts towards the limit, so a list can hold at most 8191 entries.
		if (i >= kMaxRows || !s_fits(size, offset + 4ull * i, 4)) {
			return -1;
		}
		const s32 entry = (s32)readU32(data + offset + 4ull * i);
		if (entry == -1) {
			break;
		}
		if ((i && s_textbufAppend(buf, ", ") != 0) || s_appendSegmentRef(buf, entry, prefix) != 0) {
			return -1;
		}
	}
	return s_textbufAppend(buf, "]");
}

// Writes one row per pad to out and, when volumes is not null, a matching row there with the same
// number. One bad pad fails the whole build, since leaving it out would shift the numbers that
// other tables use to refer to pads.
s32 s_buildPadsJson(const u8 *pads, u32 size, qvscenario_textbuf_t *out, qvscenario_textbuf_t *spawns,
		qvscenario_textbuf_t *volumes, s32 *out_count)
{
	(void)spawns; // the package carries its spawns from the intro (s_buildIntroSpawnsTable)
	if (out_count) {
		*out_count = 0;
	}
	if (!pads || size < 40 || !out) {
		return -1;
	}
	const u32 n = readU32(pads);
	// The count is bounded before the offset table is checked: n 16-bit byte offsets starting at
	// byte 32, one for each pad.
	if (n > kMaxPads || !s_fits(size, 32, 2ull * n)) {
		return -1;
	}
	if (s_header(out, "qv2.scenario.pads.v1") != 0 || (volumes && s_header(volumes, "qv2.scenario.volumes.v1") != 0)) {
		return -1;
	}
	// A full stage has thousands of pads of two dozen numbers each: rows are put together in place,
	// numbers written as "%.6f" writes them (fixed6), and appended whole.
	char row[2048]; // 18 floats of at most 47 bytes and the keys
	for (u32 i = 0; i < n; i++) {
		Pad p;
		if (!s_decodePad(pads, size, readU16(pads + 32 + 2 * i), &p)) {
			return -1;
		}
		char *w = row;
		if (i) {
			w = s_put(w, ",\n");
		}
		w = s_put(w, "    { \"pad_ref\": \"pad_");
		w = dec04(w, (s32)i);
		w = s_put(w, "\", \"room_ref\": \"");
		w = s_roomRefAt(w, p.room);
		w = s_put(w, "\", \"liftnum\": ");
		w = dec04(w, p.lift, 1);
		w = s_put(w, ", \"flags\": \"0x");
		w = s_hex05(w, p.flags);
		w = s_put(w, "\", \"position\": ");
		w = s_vec(w, p.pos[0], p.pos[1], p.pos[2]);
		w = s_put(w, ", \"up\": ");
		w = s_vec(w, p.up[0], p.up[1], p.up[2]);
		w = s_put(w, ", \"look\": ");
		w = s_vec(w, p.look[0], p.look[1], p.look[2]);
		w = s_put(w, ", \"bbox\": { \"min\": ");
		w = s_vec(w, p.min[0], p.min[1], p.min[2]);
		w = s_put(w, ", \"max\": ");
		w = s_vec(w, p.max[0], p.max[1], p.max[2]);
		w = s_put(w, " } }");
		if (s_textbufAppendBytes(out, row, (size_t)(w - row)) != 0) {
			return -1;
		}
		if (volumes) {
			// The same stack row is used again; the pad row has already been copied into out.
			w = row;
			if (i) {
				w = s_put(w, ",\n");
			}
			w = s_put(w, "    { \"volume_id\": \"volume_pad_");
			w = dec04(w, (s32)i);
			w = s_put(w, "\", \"pad_ref\": \"pad_");
			w = dec04(w, (s32)i);
			w = s_put(w, "\", \"kind\": \"pad_bounds\", \"room_ref\": \"");
			w = s_roomRefAt(w, p.room);
			w = s_put(w, "\", \"shape\": \"aabb\", \"min\": ");
			// Pad rows give the box relative to the pad, volume rows give it moved to the pad's
			// position: x = 250 with the default box becomes 150 to 350. The box is not turned by
			// up or look.
			w = s_vec(w, p.pos[0] + p.min[0], p.pos[1] + p.min[1], p.pos[2] + p.min[2]);
			w = s_put(w, ", \"max\": ");
			w = s_vec(w, p.pos[0] + p.max[0], p.pos[1] + p.max[1], p.pos[2] + p.max[2]);
			w = s_put(w, " }");
			if (s_textbufAppendBytes(volumes, row, (size_t)(w - row)) != 0) {
				return -1;
			}
		}
	}
	if (volumes && s_textbufAppend(volumes, kFooter) != 0) {
		return -1;
	}
	if (out_count) {
		*out_count = (s32)n;
	}
	return s_textbufAppend(out, kFooter);
}

// Writes the three navigation tables from the header of the pads file: two counts, then the 64-bit
// offsets of the waypoint, waygroup and cover tables. An offset of 0 leaves the waypoint or
// waygroup table without rows.
s32 s_buildNavigationJson(const u8 *pads, u32 size, qvscenario_textbuf_t *waypoints, qvscenario_textbuf_t *waygroups,
		qvscenario_textbuf_t *covers, s32 *out_waypoints, s32 *out_waygroups, s32 *out_covers)
{
	for (s32 *p : { out_waypoints, out_waygroups, out_covers }) {
		if (p) {
			*p = 0;
		}
	}
	if (!pads || size < 40 || !waypoints || !waygroups || !covers) {
		return -1;
	}
	const u32 numpads = readU32(pads);
	const s32 numcovers = (s32)readU32(pads + 4);
	if (numpads > kMaxPads || numcovers < 0 || numcovers > (s32)kMaxPads) {
		return -1;
	}
	if (s_header(waypoints, "qv2.scenario.waypoints.v1") != 0 ||
			s_header(waygroups, "qv2.scenario.waygroups.v1") != 0 || s_header(covers, "qv2.scenario.covers.v1") != 0) {
		return -1;
	}
	char a[32], b[32], c[32];
	s32 wpRows = 0, wgRows = 0;
	const u64 wpAt = readAt<u64>(pads + 8), wgAt = readAt<u64>(pads + 16), cvAt = readAt<u64>(pads + 24);
	// wpAt does not change, so it decides only whether the loop runs at all; a negative pad number
	// ends the table. An entry has 24 bytes: pad at 0, neighbour list offset at 8, group at 16,
	// step at 20. The closing entry must fit in full too.
	for (u32 w = 0; wpAt; w++) {
		const u64 at = wpAt + 24ull * w;
		if (w >= kMaxRows || !s_fits(size, at, 24)) {
			return -1;
		}
		const s32 padnum = (s32)readU32(pads + at);
		if (padnum < 0) {
			break;
		}
		// The appends are chained with || so that they run strictly left to right and stop at the
		// first failure.
		if (s_textbufAppendf(waypoints,
					"%s    { \"waypoint_ref\": \"%s\", \"pad_ref\": \"%s\", \"group_ref\": \"%s\", \"step\": %d, "
					"\"neighbours\": ",
					w ? ",\n" : "", s_indexRef(a, sizeof a, "waypoint", (s32)w), padRef(b, sizeof b, padnum),
					s_indexRef(c, sizeof c, "waygroup", (s32)readU32(pads + at + 16)), (s32)readU32(pads + at + 20)) != 0 ||
				s_appendSegmentListJson(waypoints, pads, size, readAt<u64>(pads + at + 8), "waypoint") != 0 ||
				s_textbufAppend(waypoints, " }") != 0) {
			return -1;
		}
		wpRows++;
	}
	for (u32 g = 0; wgAt; g++) {
		const u64 at = wgAt + 24ull * g;
		if (g >= kMaxRows || !s_fits(size, at, 24)) {
			return -1;
		}
		const u64 neighbours = readAt<u64>(pads + at);
		// A zero neighbour offset ends the table, so a group without neighbours has to point at a
		// list that holds just the -1.
		if (neighbours == 0) {
			break;
		}
		if (s_textbufAppendf(waygroups, "%s    { \"waygroup_ref\": \"%s\", \"step\": %d, \"waypoints\": ", g ? ",\n" : "",
					s_indexRef(a, sizeof a, "waygroup", (s32)g), (s32)readU32(pads + at + 16)) != 0 ||
				s_appendSegmentListJson(waygroups, pads, size, readAt<u64>(pads + at + 8), "waypoint") != 0 ||
				s_textbufAppend(waygroups, ", \"neighbours\": ") != 0 ||
				s_appendSegmentListJson(waygroups, pads, size, neighbours, "waygroup") != 0 ||
				s_textbufAppend(waygroups, " }") != 0) {
			return -1;
		}
		wgRows++;
	}
	// Covers have a count and no terminator, so the table is checked once as a whole and the loop
	// below reads without further checks. An entry is 28 bytes: position at 0, look at 12, flags
	// at 24.
	if (numcovers > 0 && (cvAt == 0 || !s_fits(size, cvAt, 28ull * (u64)numcovers))) {
		return -1;
	}
	for (s32 i = 0; i < numcovers; i++) {
		const u8 *cv = pads + cvAt + 28ull * (u64)i;
		if (s_textbufAppendf(covers,
					"%s    { \"cover_ref\": \"cover_%04u\", \"flags\": %u, \"position\": [%.6f, %.6f, %.6f], \"look\": "
					"[%.6f, %.6f, %.6f] }",
					i ? ",\n" : "", (u32)i, (u32)readU16(cv + 24), (double)readAt<f32>(cv), (double)readAt<f32>(cv + 4),
					(double)readAt<f32>(cv + 8), (double)readAt<f32>(cv + 12), (double)readAt<f32>(cv + 16),
					(double)readAt<f32>(cv + 20)) != 0) {
			return -1;
		}
	}
	if (s_textbufAppend(waypoints, kFooter) != 0 || s_textbufAppend(waygroups, kFooter) != 0 ||
			s_textbufAppend(covers, kFooter) != 0) {
		return -1;
	}
	// The counts are stored after the last footer, so a failed call leaves them at 0.
	if (out_waypoints) {
		*out_waypoints = wpRows;
	}
	if (out_waygroups) {
		*out_waygroups = wgRows;
	}
	if (out_covers) {
		*out_covers = numcovers;
	}
	return 0;
}

// Writes one row for each entry of the path table. Entries are 16 bytes: the offset of a pad list,
// an id byte at 8 and a flags byte at 9. A zero list offset ends the table, a negative number ends
// a pad list.
s32 s_buildPathsJson(const u8 *setup, u32 size, qvscenario_textbuf_t *paths, s32 *out_count)
{
	if (out_count) {
		*out_count = 0;
	}
	if (!setup || size < 64 || !paths || s_header(paths, "qv2.scenario.paths.v1") != 0) {
		return -1;
	}
	const u64 table = readAt<u64>(setup + 40);
	if (table == 0) {
		return s_textbufAppend(paths, kEmptyFooter);
	}
	// The first 64 bytes hold the file's own offsets, so no table or list may begin there, and
	// both must be aligned to four bytes.
	if (table < 64 || (table & 3) || !s_fits(size, table, 8)) {
		return -1;
	}
	s32 count = 0;
	for (u32 i = 0;; i++) {
		const u64 at = table + 16ull * i;
		// Only eight bytes are asked for here because the closing entry may be just its zero
		// offset; a real entry is checked for all 16 below.
		if (!s_fits(size, at, 8)) {
			return -1;
		}
		const u64 list = readAt<u64>(setup + at);
		if (list == 0) {
			break;
		}
		if (i + 1 >= kMaxRows || !s_fits(size, at, 16) || list < 64 || (list & 3) || !s_fits(size, list, 4)) {
			return -1;
		}
		char ref[32];
		snprintf(ref, sizeof ref, "path_%04d", setup[at + 8]);
		if ((i && s_textbufAppend(paths, ",\n") != 0) || s_textbufAppend(paths, "    { \"path_ref\": ") != 0 ||
				s_textbufAppendJsonString(paths, ref) != 0 ||
				s_textbufAppendf(paths, ", \"flags\": \"0x%02x\", \"pads\": [", setup[at + 9]) != 0) {
			return -1;
		}
		for (u32 k = 0;; k++) {
			if (!s_fits(size, list + 4ull * k, 4)) {
				return -1;
			}
			const s32 padnum = (s32)readU32(setup + list + 4ull * k);
			if (padnum < 0) {
				break;
			}
			// ref can be used again for the pads, since the path's own reference is already in the
			// buffer.
			if (k + 1 >= kMaxRows || (k && s_textbufAppend(paths, ", ") != 0) ||
					s_textbufAppendJsonString(paths, padRef(ref, sizeof ref, padnum)) != 0) {
				return -1;
			}
		}
		if (s_textbufAppend(paths, "] }") != 0) {
			return -1;
		}
		count++;
	}
	if (s_textbufAppend(paths, kFooter) != 0) {
		return -1;
	}
	if (out_count) {
		*out_count = count;
	}
	return 0;
}

// Walks the intro commands and writes rows for spawns, starting equipment and scenario pads. The
// count handed back covers the spawns alone, not the other rows.
s32 s_buildIntroSpawnsTable(const u8 *setup, u32 size, qvscenario_textbuf_t *spawns, s32 *out_count)
{
	// Command lengths in 32-bit words by type, the type word included. A wrong entry would make
	// the walk read the middle of a command as a type.
	static const u8 kWords[13] = { 3, 4, 4, 8, 2, 2, 10, 3, 2, 3, 3, 2, 1 };
	if (out_count) {
		*out_count = 0;
	}
	if (!setup || size < 64 || !spawns || s_header(spawns, "qv2.scenario.spawns.v1") != 0) {
		return -1;
	}
	const u64 intro = readAt<u64>(setup + 24);
	if (intro == 0) {
		return s_textbufAppend(spawns, kEmptyFooter);
	}
	if (!s_fits(size, intro, 4)) {
		return -1;
	}
	s32 n = 0;
	s32 rows = 0; // spawn and intro rows written, for the separators
	s32 introRows = 0;
	u64 at = intro;
	for (s32 cmd = 0;; cmd++) {
		if (cmd >= kMaxIntroCommands || !s_fits(size, at, 4)) {
			return -1;
		}
		const u32 type = readU32(setup + at);
		// The range test has to come first, because type is the index into kWords.
		if (type > 12 || !s_fits(size, at, 4ull * kWords[type])) {
			return -1;
		}
		if (type == 12) {
			break;
		}
		if (type == 0) {
			char pad[32], team[24];
			const s32 t = (s32)readU32(setup + at + 8);
			if (t == 0) {
				snprintf(team, sizeof team, "any");
			} else {
				snprintf(team, sizeof team, "team_%d", t);
			}
			if ((rows && s_textbufAppend(spawns, ",\n") != 0) ||
					s_textbufAppendf(spawns, "    { \"spawn_id\": \"spawn_%04u\", \"pad_ref\": ", (u32)n) != 0 ||
					s_textbufAppendJsonString(spawns, padRef(pad, sizeof pad, (s32)readU32(setup + at + 4))) != 0 ||
					s_textbufAppend(spawns, ", \"room_ref\": \"\", \"team\": ") != 0 ||
					s_textbufAppendJsonString(spawns, team) != 0 ||
					s_textbufAppend(spawns, ", \"profile\": \"intro\", \"position\": null, \"look\": null }") != 0) {
				return -1;
			}
			n++;
			// n numbers the spawns, introRows the other rows, and rows decides on the separator. A
			// spawn, a weapon and a spawn become spawn_0000, intro_0000 and spawn_0001.
			rows++;
		} else if ((type == 1 || type == 2) && readU32(setup + at + 12) == 0) {
			// Starting weapons (right, left) and ammunition (type, count) for
			// every player: the stage reader rebuilds commands 1 and 2 from
			// these rows. A command with word 3 set is never given, so it
			// has no row.
			const s32 a = (s32)readU32(setup + at + 4);
			const s32 b = (s32)readU32(setup + at + 8);
			const bool weapon = type == 1;
			if ((rows && s_textbufAppend(spawns, ",\n") != 0) ||
					s_textbufAppendf(spawns,
							weapon ? "    { \"spawn_id\": \"intro_%04u\", \"intro\": \"weapon\", \"right\": %d, \"left\": %d }"
								   : "    { \"spawn_id\": \"intro_%04u\", \"intro\": \"ammo\", \"ammo_type\": %d, \"count\": %d }",
							(u32)introRows, a, b) != 0) {
				return -1;
			}
			introRows++;
			rows++;
		} else if (type == 9 || type == 10 || type == 11) {
			// The scenarios' pads (bases, briefcase and uplink pads, hills): the stage reader rebuilds
			// commands 9 to 11 from these rows.
			const s32 w1 = (s32)readU32(setup + at + 4);
			// Command 11 is only two words long; the word at byte 8 would already belong to the
			// next command.
			const s32 w2 = type == 11 ? 0 : (s32)readU32(setup + at + 8);
			if ((rows && s_textbufAppend(spawns, ",\n") != 0) ||
					(type == 11 ? s_textbufAppendf(spawns,
								  "    { \"spawn_id\": \"intro_%04u\", \"intro\": \"hill\", \"pad\": %d }",
								  (u32)introRows, w1)
								: s_textbufAppendf(spawns,
										  "    { \"spawn_id\": \"intro_%04u\", \"intro\": \"scenario_pad\", "
										  "\"command\": %u, \"base\": %d, \"pad\": %d }",
										  (u32)introRows, type, w1, w2)) != 0) {
				return -1;
			}
			introRows++;
			rows++;
		}
		// Types 3 to 8 write no row but must still be stepped over by their length; type 6, for
		// instance, moves on 40 bytes.
		at += 4ull * kWords[type];
	}
	if (s_textbufAppend(spawns, kFooter) != 0) {
		return -1;
	}
	if (out_count) {
		*out_count = n;
	}
	return 0;
}

} // extern "C"
