/*
 * Character animation archives: every row of the "animations" segment's
 * table decoded into a glTF 2.0 animation (one node per animated part,
 * translation, rotation and scale sampled once per frame) and written as
 * "<data>/animations/base_animation_<slug>.qvanim" with "animation.ini",
 * "_meta/manifest.json" and "animation.gltf".
 *
 * Rows run in parallel on the boot pool; the segment is read-only and each
 * row owns its buffers and its archive. No fast-cache stamp: the weapon
 * animations share the folder, so every start probes each archive.
 *
 * Index:
 *   [SECTION] header and frame decoding
 *   [SECTION] the glTF document
 *   [SECTION] one animation
 *   [SECTION] the run
 */
#include "romextract_qvanimchr.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "bootpool.h"
#include "bootprogress.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "loader_enum_reverse.h"
#include "modarchive.h"
#include "platform.h"
#include "romdata.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

// Every warning about a failed row or run starts with this tag.
#define QVANIM_CHR_TAG "LOUDFAIL.EXTRACT.QVANIM_CHR"
// This text goes into each document's asset block, and s_archiveIsCurrent searches for the same
// text, so changing it makes existing archives count as out of date.
#define QVANIM_CHR_GENERATOR "Qorvane Vell 2 qvanim_chr semantic extractor v4"
/* The format its archives' sidecars carry: a change to what this file writes changes it. */
#define QVANIM_CHR_FORMAT "qvanim_chr_gltf_v4"
/* The engine's angle unit: a full turn is slightly less than 2 pi. */
#define QVANIM_CHR_ANGLE_TURN 6.282185
/* Buffers and texts never grow past this. */
#define QVANIM_CHR_MAX_BYTES (1ull << 31)

namespace {

void s_reason(char *reason, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// Formats a failure text. The attribute on the declaration lets the compiler check the arguments
// against the format.
void s_reason(char *reason, size_t size, const char *fmt, ...)
{
	// Callers may pass no buffer; the text is then dropped.
	if (!reason || size == 0) {
		return;
	}
	// The text is cut to QVANIM_CHR_REASON_LEN even when the caller's buffer is larger, terminator
	// included.
	const size_t cap = size < QVANIM_CHR_REASON_LEN ? size : QVANIM_CHR_REASON_LEN;
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(reason, cap, fmt, ap);
	va_end(ap);
}

// [SECTION] header and frame decoding

u16 s_be16(const u8 *p)
{
	return (u16)((p[0] << 8) | p[1]);
}

u32 s_be32(const u8 *p)
{
	// The top byte is widened to u32 before the shift, because shifting it by 24 as an int could
	// reach the sign bit.
	return ((u32)p[0] << 24) | ((u32)p[1] << 16) | ((u32)p[2] << 8) | p[3];
}

// Flag bits of one part's descriptor. Translation bits exclude each other by precedence, 0x08 over
// 0x02 over 0x20, and rotation 0x01 wins over 0x10. s_partSize and s_decodePart must apply the
// same precedence, or the bit positions of later fields drift.
enum : u8 {
	PART_ROT16 = 0x01,
	PART_TRANS16 = 0x02,
	PART_POSANGLE = 0x08,
	PART_ROTF32 = 0x10,
	PART_TRANS32 = 0x20,
	PART_CAMERA = 0x40,
	PART_SCALE = 0x80,
};

// One part as found in the header. fields points into the caller's animation bytes and owns
// nothing; bit_offset is where the part's bits start in a frame record, the same for every frame.
struct qvanim_part_desc_t {
	u8 flags;
	const u8 *fields;
	u32 bit_offset;
};

struct PartChannels {
	bool t, r, s;
};

// A part with 0x08 gives no translation channel even if 0x02 or 0x20 is also set. Flags 0x83 give
// all three channels, flags 0x0A give none.
PartChannels s_channelsOf(u8 flags)
{
	return { !(flags & PART_POSANGLE) && (flags & (PART_TRANS16 | PART_TRANS32)) != 0,
		(flags & (PART_ROT16 | PART_ROTF32)) != 0, (flags & PART_SCALE) != 0 };
}

/* A frame record read most significant bit first; bits past its end read as 0. */
class BitReader {
public:
	// The bytes are borrowed and must outlive the reader. Both the limit and the position count
	// bits from the start of the record.
	BitReader(const u8 *bytes, u32 bitLimit, u32 bit) : m_bytes(bytes), m_limit(bitLimit), m_bit(bit) {}

	/* n bits (any count); the low 32 of them. */
	u32 read(u32 n)
	{
		// Takes at most the rest of one byte per turn. Reading 3 bits at bit 6 of 0x03 0x80 takes
		// 11 from the first byte, then 1 from the second, giving 7.
		u32 v = 0;
		while (n > 0) {
			if (m_bit >= m_limit) {
				// The missing bits become zeros at the low end. A shift by 32 or more is
				// undefined, hence the separate case; the position still advances as if the bits
				// had been there.
				v = n >= 32 ? 0 : v << n;
				m_bit += n;
				return v;
			}
			const u32 inByte = 8 - (m_bit & 7);
			// Three limits: the bits still wanted, the bits left in this byte and the bits left in
			// the record. The result is at most 8, so the mask shift below stays in range.
			const u32 take = std::min(std::min(n, inByte), m_limit - m_bit);
			const u32 bits = ((u32)m_bytes[m_bit >> 3] >> (inByte - take)) & ((1u << take) - 1);
			// The 64-bit shift lets the oldest bits fall off the top when more than 32 are asked
			// for.
			v = (u32)(((u64)v << take) | bits);
			m_bit += take;
			n -= take;
		}
		return v;
	}
	/* n bits as a signed value: 1-15 sign-extended, 16 and more the low 16 bits. */
	s16 readSigned(u32 n)
	{
		const u32 v = read(n);
		// A width of 0 means no stored bits; returning here also keeps n - 1 below from wrapping.
		if (n == 0) {
			return 0;
		}
		// With n = 5 and the bits 11110, v is 30, its top bit is set, and filling the bits above
		// gives -2.
		if (n < 16 && (v & (1u << (n - 1)))) {
			return (s16)(u16)(v | ~((1u << n) - 1));
		}
		return (s16)(u16)v;
	}
	float readFloat()
	{
		const u32 v = read(32);
		float f;
		// The assembled 32 bits are copied as the float's bit pattern, with no numeric conversion.
		memcpy(&f, &v, sizeof(f));
		return f;
	}
	void skip(u32 n) { m_bit += n; }

private:
	const u8 *m_bytes;
	u32 m_limit;
	u32 m_bit;
};

/* Field block bytes and frame bits of a descriptor, walking translation 0x08, 0x02, 0x20 in that order. */
void s_partSize(u8 flags, const u8 *q, u32 *blockBytes, u32 *bits)
{
	// With q null only the block length is complete, since widths stored in the block cannot be
	// read. The caller uses that first to check that the block fits, then calls again with the
	// bytes to get the bit count.
	u32 len = 0, b = 0;
	if (flags & PART_POSANGLE) {
		// Each field here is a two-byte base followed by its width byte, so the widths stand at
		// offsets 2, 5, 8 and 11.
		if (q) b += (u32)q[2] + q[5] + q[8] + q[11];
		len += 12;
	} else if (flags & PART_TRANS16) {
		if (q) b += (u32)q[2] + q[5] + q[8];
		len += 9;
	} else if (flags & PART_TRANS32) {
		// These fields put the width byte first and a four-byte base after it, so the widths stand
		// at 0, 5 and 10.
		if (q) b += (u32)q[0] + q[5] + q[10];
		len += 15;
	}
	if (flags & PART_ROT16) {
		// Rotation fields follow the translation block, so they are indexed from len. Flags 0x03
		// with widths 4, 4, 4, 8, 8, 8 give an 18-byte block and 36 bits.
		if (q) b += (u32)q[len + 2] + q[len + 5] + q[len + 8];
		len += 9;
	} else if (flags & PART_ROTF32) {
		// Three raw 32-bit floats per frame, with no field bytes in the header.
		b += 96;
	}
	if (flags & PART_CAMERA) {
		// The camera field is one width byte and four more bytes; only its width matters here, to
		// step over its bits.
		if (q) b += q[len];
		len += 5;
	}
	if (flags & PART_SCALE) {
		b += 96;
	}
	*blockBytes = len;
	*bits = b;
}

// The lists cut off the end of a header. descLen is the number of bytes left in front of them for
// the part descriptors.
struct Tails {
	std::vector<std::pair<s16, s16>> ranges; // (repeat_to_frame, repeat_from_frame), header order
	std::vector<s16> skips;                   // header order
	u32 descLen = 0;
};

/* The repeat and cut-skip lists read backwards from the header end; false with a reason. */
bool s_splitTails(const u8 *h, u32 headerLen, u8 animFlags, Tails &t, char *reason, size_t reasonSize)
{
	// The repeat list is the last thing in the header and the cut-skip list stands before it, so
	// they must be taken off in this order. After a failure t may hold half a list, and the caller
	// has to discard it.
	u32 pos = headerLen;
	if (animFlags & 0x04) {
		if (pos < 2) {
			s_reason(reason, reasonSize, "repeat-frame tail underflow");
			return false;
		}
		for (;;) {
			if (pos < 2) {
				s_reason(reason, reasonSize, "repeat-frame tail missing negative terminator");
				return false;
			}
			// Backwards, the second word of a pair comes first. A header ending in FFFF 000A 0014
			// yields from = 20 and to = 10, then stops at FFFF with six bytes removed.
			const u16 from = s_be16(h + pos - 2);
			pos -= 2;
			if (from & 0x8000) {
				break;
			}
			if (pos < 2) {
				s_reason(reason, reasonSize, "repeat-frame tail missing negative terminator");
				return false;
			}
			const u16 to = s_be16(h + pos - 2);
			pos -= 2;
			if (to & 0x8000) {
				break; // a half pair before the terminator is no range
			}
			// Without this cap a header with no early terminator could fill the lists with
			// descriptor bytes read as numbers.
			if (t.ranges.size() >= QVANIM_CHR_MAX_TAIL) {
				s_reason(reason, reasonSize, "animation tail exceeds semantic export cap repeats=%u skips=%u",
						(u32)t.ranges.size() + 1, 0u);
				return false;
			}
			t.ranges.push_back({ (s16)to, (s16)from });
		}
	}
	if (animFlags & 0x08) {
		if (pos < 2) {
			s_reason(reason, reasonSize, "cut-skip tail underflow before repeat terminator");
			return false;
		}
		for (;;) {
			if (pos < 2) {
				s_reason(reason, reasonSize, "cut-skip tail missing negative terminator");
				return false;
			}
			const u16 v = s_be16(h + pos - 2);
			pos -= 2;
			// Any word with the top bit set ends the list, so a stored frame number is never
			// negative.
			if (v & 0x8000) {
				break;
			}
			if (t.skips.size() >= QVANIM_CHR_MAX_TAIL) {
				s_reason(reason, reasonSize, "animation tail exceeds semantic export cap repeats=%u skips=%u",
						(u32)t.ranges.size(), (u32)t.skips.size() + 1);
				return false;
			}
			t.skips.push_back((s16)v);
		}
	}
	// The lists were collected from the back; reversing restores header order.
	std::reverse(t.ranges.begin(), t.ranges.end());
	std::reverse(t.skips.begin(), t.skips.end());
	t.descLen = pos;
	return true;
}

/* One part of one frame into its channel slots (t: 3, r: 4, s: 3 floats). */
void s_decodePart(const qvanim_part_desc_t &p, const u8 *frame, u32 frameBits, u8 framelen, float *t, float *r,
		float *s)
{
	// Each part starts at its own offset, so a part can be decoded without decoding those before
	// it.
	BitReader in(frame, frameBits, p.bit_offset);
	const u8 *q = p.fields;
	float trans[3] = { 0, 0, 0 }, rot[3] = { 0, 0, 0 }, scale[3] = { 1, 1, 1 };
	// The header walk's order, so each field reads the bits the walk gave it.
	if (p.flags & PART_POSANGLE) {
		// These bits give no translation, but they must be stepped over so that the rotation and
		// scale after them are read from the right place.
		in.skip((u32)q[2] + q[5] + q[8] + q[11]);
		q += 12;
	} else if (p.flags & PART_TRANS16) {
		for (int a = 0; a < 3; a++, q += 3) {
			const s16 delta = in.readSigned(q[2]);
			// The sum wraps at 16 bits before it is taken as signed: base 0xFFF0 plus delta 0x20
			// gives 16.
			trans[a] = (float)(s16)(u16)(s_be16(q) + (u32)(u16)delta);
		}
	} else if (p.flags & PART_TRANS32) {
		for (int a = 0; a < 3; a++, q += 5) {
			// The delta is added unsigned and the wrapped 32-bit sum is then read as signed, in
			// thousandths. Base 1000 with delta 500 gives 1.5, and a width of 0 leaves the base
			// alone.
			const u32 sum = in.read(q[0]) + s_be32(q + 1);
			trans[a] = (float)((double)(s32)sum * 0.001);
		}
	}
	if (p.flags & PART_ROT16) {
		// Angles of fewer than 16 bits are moved up so that a full turn is 65536 at any precision.
		// With framelen 12, the value 0x800 becomes 0x8000, half a turn. A framelen of 0 shifts
		// everything out and gives angle 0.
		const u32 shift = framelen < 16 ? 16u - framelen : 0u;
		for (int a = 0; a < 3; a++, q += 3) {
			const u32 v = ((((in.read(q[2]) + s_be16(q)) & 0xFFFF) << shift) & 0xFFFF);
			rot[a] = (float)(v * (QVANIM_CHR_ANGLE_TURN / 65536.0));
		}
	} else if (p.flags & PART_ROTF32) {
		for (float &v : rot) {
			v = in.readFloat();
		}
	}
	if (p.flags & PART_CAMERA) {
		// The camera bits lie between rotation and scale and are not exported.
		in.skip(q[0]);
		q += 5;
	}
	if (p.flags & PART_SCALE) {
		for (float &v : scale) {
			v = in.readFloat();
		}
	}
	if (t) {
		memcpy(t, trans, sizeof(trans));
	}
	if (r) {
		// Turns the three angles into one quaternion in x, y, z, w order, as glTF stores it. The
		// rotation about X applies first, then Y, then Z. Changing the order or a sign changes any
		// pose that turns about more than one axis.
		const double cx = cos(rot[0] * 0.5), sx = sin(rot[0] * 0.5);
		const double cy = cos(rot[1] * 0.5), sy = sin(rot[1] * 0.5);
		const double cz = cos(rot[2] * 0.5), sz = sin(rot[2] * 0.5);
		r[0] = (float)(sx * cy * cz - cx * sy * sz);
		r[1] = (float)(cx * sy * cz + sx * cy * sz);
		r[2] = (float)(cx * cy * sz - sx * sy * cz);
		r[3] = (float)(cx * cy * cz + sx * sy * sz);
	}
	if (s) {
		memcpy(s, scale, sizeof(scale));
	}
}

// [SECTION] the glTF document

void s_appendTailLists(std::string &out, const Tails &t)
{
	// Expects an open "extras" object whose last text was a comma, and closes that object itself.
	out += "\"qv_repeat_ranges\": [";
	for (size_t i = 0; i < t.ranges.size(); i++) {
		romExtractQvAppendf(out, "%s{ \"repeat_to_frame\": %d, \"repeat_from_frame\": %d }", i ? ", " : "", t.ranges[i].first,
				t.ranges[i].second);
	}
	out += "], \"qv_cut_skip_frames\": [";
	for (size_t i = 0; i < t.skips.size(); i++) {
		romExtractQvAppendf(out, "%s%d", i ? ", " : "", t.skips[i]);
	}
	out += "] }\n";
}

void s_appendHead(std::string &out, u32 partCount)
{
	// Leaves the top-level object open after the comma behind "nodes". Node i is part i, which the
	// channel targets rely on.
	out += "{\n";
	out += "  \"asset\": { \"version\": \"2.0\", \"generator\": \"" QVANIM_CHR_GENERATOR "\" },\n";
	out += "  \"nodes\": [\n";
	for (u32 i = 0; i < partCount; i++) {
		romExtractQvAppendf(out, "    { \"name\": \"part_%03u\" }%s\n", i, i + 1 < partCount ? "," : "");
	}
	out += "  ],\n";
}

} // namespace

std::string romExtractQvBase64(const u8 *data, size_t len)
{
	static const char k_Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string out;
	// Rounds up to whole groups of four characters: 4 bytes give 8 characters, and no bytes give
	// an empty string.
	out.resize((len + 2) / 3 * 4);
	char *o = &out[0];
	size_t i = 0;
	for (; i + 3 <= len; i += 3) {
		const u32 v = ((u32)data[i] << 16) | ((u32)data[i + 1] << 8) | data[i + 2];
		*o++ = k_Alphabet[v >> 18];
		*o++ = k_Alphabet[(v >> 12) & 63];
		*o++ = k_Alphabet[(v >> 6) & 63];
		*o++ = k_Alphabet[v & 63];
	}
	// One byte left over gives two characters and "==", two bytes give three characters and "=".
	if (i < len) {
		const u32 v = ((u32)data[i] << 16) | (i + 1 < len ? (u32)data[i + 1] << 8 : 0);
		*o++ = k_Alphabet[v >> 18];
		*o++ = k_Alphabet[(v >> 12) & 63];
		*o++ = i + 1 < len ? k_Alphabet[(v >> 6) & 63] : '=';
		*o++ = '=';
	}
	return out;
}

// Splits the header into descriptors and tails, sizes every channel, decodes all frames into one
// float buffer, then writes that buffer as base64 with the JSON describing it. Allocation failures
// are caught and returned as -1.
s32 romExtractQvanimChrBuildGltf(const u8 *anim, u32 headerLen, u32 numFrames, u32 bytesPerFrame, u8 framelen,
		u8 animFlags, const char *id, std::string &out, qvanim_build_stats_t *stats, char *reason, size_t reasonSize)
{
	qvanim_build_stats_t local;
	qvanim_build_stats_t &st = stats ? *stats : local;
	memset(&st, 0, sizeof(st));
	st.anim_flags = animFlags;
	out.clear();
	// Preset so that an exit without its own text still has one. The buffer is therefore not empty
	// after success either, and means something only when -1 is returned.
	s_reason(reason, reasonSize, "unknown GLTF build failure");
	// Null is accepted only when there is nothing to read; such a call then ends at the check for
	// no descriptors.
	if (!anim && (headerLen > 0 || (numFrames > 0 && bytesPerFrame > 0))) {
		return -1;
	}

	// 1. Tails; a bad tail leaves the whole header to the descriptors.
	Tails tails;
	if (!s_splitTails(anim, headerLen, animFlags, tails, reason, reasonSize)) {
		// Drops whatever the failed split had already collected.
		tails = Tails();
		tails.descLen = headerLen;
	}
	st.descriptor_header_len = tails.descLen;
	st.repeat_range_count = (u32)tails.ranges.size();
	st.cut_skip_count = (u32)tails.skips.size();

	// 2. Descriptors.
	std::vector<qvanim_part_desc_t> parts;
	u32 bits = 0, pos = 0;
	// Each descriptor is a flags byte followed by its field block, so flags 0x03 advance pos by 19
	// bytes.
	while (pos < tails.descLen) {
		const u32 start = pos;
		const u8 flags = anim[pos++];
		u32 blockBytes = 0, partBits = 0;
		// Sized without the bytes first: the widths may be read only once the block is known to
		// lie inside the descriptor area.
		s_partSize(flags, nullptr, &blockBytes, &partBits);
		// Compared with the remaining length rather than by adding to pos, so the sum cannot
		// overflow.
		if (blockBytes > tails.descLen - pos) {
			s_reason(reason, reasonSize, "part header overflow at part=%u flags=0x%02x offset=%u header_len=%u",
					(u32)parts.size(), flags, start, headerLen);
			st.part_count = (u32)parts.size();
			st.bits_per_frame = bits;
			return -1;
		}
		s_partSize(flags, anim + pos, &blockBytes, &partBits);
		try {
			if (parts.empty()) {
				parts.reserve(32);
			}
			// The part starts at the bits summed so far; its own are added afterwards.
			parts.push_back({ flags, anim + pos, bits });
		} catch (const std::bad_alloc &) {
			s_reason(reason, reasonSize, "part descriptor allocation failed at part=%u", (u32)parts.size());
			return -1;
		}
		bits += partBits;
		pos += blockBytes;
		// These counters follow the decoding precedence, so a part with both 0x08 and 0x02 counts
		// only as pos_angle.
		st.fields_pos_angle += (flags & PART_POSANGLE) ? 1 : 0;
		st.fields_s16_translate += !(flags & PART_POSANGLE) && (flags & PART_TRANS16) ? 1 : 0;
		st.fields_s32_translate += !(flags & (PART_POSANGLE | PART_TRANS16)) && (flags & PART_TRANS32) ? 1 : 0;
		st.fields_s16_rotate += (flags & PART_ROT16) ? 1 : 0;
		st.fields_f32_rotate += !(flags & PART_ROT16) && (flags & PART_ROTF32) ? 1 : 0;
		st.fields_camera += (flags & PART_CAMERA) ? 1 : 0;
		st.fields_scale += (flags & PART_SCALE) ? 1 : 0;
	}
	st.part_count = (u32)parts.size();
	st.bits_per_frame = bits;
	if (parts.empty()) {
		s_reason(reason, reasonSize, "no animation part descriptors");
		return -1;
	}

	// 3. The frame record must hold every part's bits.
	const u32 tableBits = bytesPerFrame * 8;
	// Spare bits at the end of a record are fine, missing ones are not. This runs before the
	// no-frames case, so with bytesPerFrame 0 the placeholder is reached only when the parts need
	// no bits at all.
	if (bits > tableBits) {
		s_reason(reason, reasonSize, "decoded frame bits exceed table bytes: bits=%u table_bits=%u", bits, tableBits);
		return -1;
	}

	// 4. Channels: per part translation, rotation, scale.
	u64 floatsPerFrame = 0;
	// Counts channels and floats together. A part with translation and rotation adds two channels
	// and 7 floats per frame.
	for (const qvanim_part_desc_t &p : parts) {
		const PartChannels c = s_channelsOf(p.flags);
		st.channel_count += (u32)c.t + (u32)c.r + (u32)c.s;
		floatsPerFrame += (c.t ? 3 : 0) + (c.r ? 4 : 0) + (c.s ? 3 : 0);
	}

	// 5. No frames: the placeholder.
	if (numFrames == 0 || bytesPerFrame == 0) {
		// The placeholder lists no channels, so the count found above is cleared to match it.
		st.channel_count = 0;
		try {
			s_appendHead(out, st.part_count);
			out += "  \"animations\": [ { \"name\": \"";
			out += romExtractQvJsonText(id ? id : "");
			out += "\", \"samplers\": [], \"channels\": [] } ],\n";
			romExtractQvAppendf(out,
					"  \"extras\": { \"qv_kind\": \"animation\", \"qv_category\": \"character_animation\", "
					"\"qv_part_count\": %u, \"qv_channel_count\": 0, \"qv_anim_flags\": %u, "
					"\"qv_zero_frame_placeholder\": true, ",
					st.part_count, (u32)animFlags);
			s_appendTailLists(out, tails);
			out += "}\n";
		} catch (const std::bad_alloc &) {
			out.clear();
			s_reason(reason, reasonSize, "GLTF text append failed at nodes open");
			return -1;
		}
		return 0;
	}

	// 6. The data buffer: times, then every channel's values frame by frame.
	const u64 totalFloats = (u64)numFrames * (1 + floatsPerFrame);
	if (totalFloats * 4 > QVANIM_CHR_MAX_BYTES) {
		s_reason(reason, reasonSize, "GLTF channel allocation failed");
		return -1;
	}
	st.bin_len = (u32)(totalFloats * 4);
	std::vector<float> values;
	// These four vectors run in parallel, with the channel number as index.
	std::vector<u64> chanStart; // per channel: first float in values
	std::vector<u32> chanComps;
	std::vector<u32> chanNode;
	std::vector<const char *> chanPath;
	try {
		values.resize((size_t)totalFloats);
		chanStart.reserve(st.channel_count + 1);
		// The key times fill the first numFrames floats. For 100 frames and one part with
		// translation and rotation, the times are floats 0 to 99, translation 100 to 399 and
		// rotation 400 to 799.
		u64 next = numFrames;
		for (u32 i = 0; i < parts.size(); i++) {
			const PartChannels c = s_channelsOf(parts[i].flags);
			const bool has[3] = { c.t, c.r, c.s };
			static const u32 k_Comps[3] = { 3, 4, 3 };
			static const char *const k_Paths[3] = { "translation", "rotation", "scale" };
			// Channels are numbered translation, rotation, scale within each part. The frame loop
			// below counts them in the same order, so the two must change together.
			for (int k = 0; k < 3; k++) {
				if (has[k]) {
					chanStart.push_back(next);
					chanComps.push_back(k_Comps[k]);
					chanNode.push_back(i);
					chanPath.push_back(k_Paths[k]);
					next += (u64)numFrames * k_Comps[k];
				}
			}
		}
	} catch (const std::bad_alloc &) {
		s_reason(reason, reasonSize, "GLTF channel allocation failed");
		return -1;
	}
	for (u32 f = 0; f < numFrames; f++) {
		// The key time is the frame number itself: frame 10 sits at time 10.
		values[f] = (float)f;
		// The frame records begin after the whole header, tails included, hence headerLen and not
		// descLen.
		const u8 *frame = anim + headerLen + (size_t)f * bytesPerFrame;
		size_t ch = 0;
		for (const qvanim_part_desc_t &p : parts) {
			const PartChannels c = s_channelsOf(p.flags);
			// ch restarts at 0 for every frame and moves on only for channels the part has. A null
			// pointer tells s_decodePart not to store that channel.
			float *t = c.t ? &values[chanStart[ch++] + (u64)f * 3] : nullptr;
			float *r = c.r ? &values[chanStart[ch++] + (u64)f * 4] : nullptr;
			float *s = c.s ? &values[chanStart[ch++] + (u64)f * 3] : nullptr;
			// A part with no channel needs no decoding; its bits are already counted in the
			// offsets of the parts after it.
			if (t || r || s) {
				s_decodePart(p, frame, tableBits, framelen, t, r, s);
			}
		}
	}
	std::vector<u8> bin;
	try {
		bin.resize(st.bin_len);
	} catch (const std::bad_alloc &) {
		s_reason(reason, reasonSize, "GLTF channel allocation failed");
		return -1;
	}
	for (size_t i = 0; i < values.size(); i++) {
		u32 v;
		// glTF buffers are little-endian, so the bytes are placed one by one instead of copying
		// the host's layout.
		memcpy(&v, &values[i], 4);
		bin[i * 4] = (u8)v;
		bin[i * 4 + 1] = (u8)(v >> 8);
		bin[i * 4 + 2] = (u8)(v >> 16);
		bin[i * 4 + 3] = (u8)(v >> 24);
	}
	// Swapping with an empty vector releases the memory now, before the base64 text is built.
	std::vector<float>().swap(values);

	// 7. Base64 and the document.
	if ((u64)(st.bin_len + 2ull) / 3 * 4 > QVANIM_CHR_MAX_BYTES) {
		s_reason(reason, reasonSize, "base64 encode failed for bin_len=%u", st.bin_len);
		return -1;
	}
	try {
		const std::string b64 = romExtractQvBase64(bin.data(), bin.size());
		st.b64_len = (u32)b64.size();
		// The raw bytes are no longer needed; from here on only bin_len is used.
		std::vector<u8>().swap(bin);
		// An estimate to avoid repeated regrowth of a large string, not a limit.
		out.reserve(b64.size() + 1024 + (size_t)st.part_count * 32 + (size_t)st.channel_count * 320);
		s_appendHead(out, st.part_count);
		out += "  \"buffers\": [ { \"uri\": \"data:application/octet-stream;base64,";
		out += b64;
		romExtractQvAppendf(out, "\", \"byteLength\": %u } ],\n", st.bin_len);
		// View 0 holds the key times and view k + 1 holds channel k. The accessors use the same
		// numbers, which is why every sampler has input 0 and output k + 1.
		const u32 views = st.channel_count + 1;
		out += "  \"bufferViews\": [\n";
		for (u32 v = 0; v < views; v++) {
			// chanStart counts floats, so it is multiplied by 4 for bytes. The total was limited
			// to 2^31 bytes, so the casts to u32 below lose nothing.
			const u64 start = v == 0 ? 0 : chanStart[v - 1] * 4;
			const u64 len = v == 0 ? (u64)numFrames * 4 : (u64)numFrames * chanComps[v - 1] * 4;
			romExtractQvAppendf(out, "    { \"buffer\": 0, \"byteOffset\": %u, \"byteLength\": %u }%s\n", (u32)start, (u32)len,
					v + 1 < views ? "," : "");
		}
		out += "  ],\n";
		out += "  \"accessors\": [\n";
		for (u32 v = 0; v < views; v++) {
			const char *type = v == 0 ? "SCALAR" : chanComps[v - 1] == 4 ? "VEC4" : "VEC3";
			romExtractQvAppendf(out, "    { \"bufferView\": %u, \"componentType\": 5126, \"count\": %u, \"type\": \"%s\" }%s\n", v,
					numFrames, type, v + 1 < views ? "," : "");
		}
		out += "  ],\n";
		out += "  \"animations\": [ { \"name\": \"";
		out += romExtractQvJsonText(id ? id : "");
		out += "\", \"samplers\": [\n";
		for (u32 k = 0; k < st.channel_count; k++) {
			romExtractQvAppendf(out, "      { \"input\": 0, \"output\": %u, \"interpolation\": \"LINEAR\" }%s\n", k + 1,
					k + 1 < st.channel_count ? "," : "");
		}
		out += "    ], \"channels\": [\n";
		for (u32 k = 0; k < st.channel_count; k++) {
			romExtractQvAppendf(out, "      { \"sampler\": %u, \"target\": { \"node\": %d, \"path\": \"%s\" } }%s\n", k,
					(s32)chanNode[k], chanPath[k], k + 1 < st.channel_count ? "," : "");
		}
		out += "    ] } ],\n";
		romExtractQvAppendf(out,
				"  \"extras\": { \"qv_kind\": \"animation\", \"qv_category\": \"character_animation\", "
				"\"qv_part_count\": %u, \"qv_channel_count\": %u, \"qv_anim_flags\": %u, ",
				st.part_count, st.channel_count, (u32)animFlags);
		s_appendTailLists(out, tails);
		out += "}\n";
	} catch (const std::bad_alloc &) {
		// Half a document is not left behind for the caller.
		out.clear();
		s_reason(reason, reasonSize, "GLTF text append failed at embedded buffer bin_len=%u b64_len=%u", st.bin_len,
				st.b64_len);
		return -1;
	}
	return 0;
}

// [SECTION] one animation

namespace {

/* Current: all three members, the version-4 manifest naming its glTF, and the version-4 generator. */
bool s_archiveIsCurrent(const char *fullPath)
{
	// A missing or empty file needs no attempt to open it.
	if (platFileSize(fullPath) <= 0) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(fullPath);
	if (!arc) {
		return false;
	}
	const s32 ini = modArchiveFindEntry(arc, "animation.ini");
	const s32 man = modArchiveFindEntry(arc, "_meta/manifest.json");
	const s32 gltf = modArchiveFindEntry(arc, "animation.gltf");
	bool ok = ini >= 0 && man >= 0 && gltf >= 0;
	if (ok) {
		u32 size = 0;
		char *text = (char *)modArchiveExtractAlloc(arc, man, &size);
		// These must match the manifest text of romExtractQvanimChrEmitOne byte for byte, spaces
		// included. A change of layout there makes every archive look out of date.
		static const char k_Schema[] = "\"qv_schema_version\": 4";
		static const char k_Member[] = "\"animation\": \"animation.gltf\"";
		// Searched by length, so the extracted text need not end in a NUL.
		ok = text && memmem(text, size, k_Schema, sizeof(k_Schema) - 1) &&
			memmem(text, size, k_Member, sizeof(k_Member) - 1);
		free(text);
	}
	if (ok) {
		u32 size = 0;
		// The generator stands in the document's first lines: its start is enough.
		char *text = (char *)modArchiveExtractPrefixAlloc(arc, gltf, 256, &size);
		static const char k_Generator[] = "\"generator\": \"" QVANIM_CHR_GENERATOR "\"";
		ok = text && memmem(text, size, k_Generator, sizeof(k_Generator) - 1);
		free(text);
	}
	modArchiveClose(arc);
	return ok;
}

// Shared by all rows of a run: romExtractAllQvanimChr resets it before the rows start and logs it
// after they finish.
QvArchiveTally s_Tally;

} // namespace

// Checks the row's range, builds the document, writes both description texts and hands everything
// to the archive writer. It is called from several threads at once, so its working data is local
// apart from s_Tally.
s32 romExtractQvanimChrEmitOne(s32 index, const animtableentry *entry, const u8 *seg, u32 segSize, const char *outDir,
		s32 forceRewrite)
{
	// The segment must be longer than its table, or the region computed below would wrap.
	if (!entry || !seg || !outDir || segSize <= QVANIM_CHR_TABLE_LEN) {
		return -1;
	}
	const animtableentry e = *entry;
	if (e.data == 0xFFFFFFFFu) {
		sysLogPrintf(LOG_WARNING,
				"romextract qvanim_chr: anim_idx=%d marked mod-override (data=0xffffffff); skipping -- boot order regression?",
				index);
		return 0;
	}
	// A row with neither header nor frames is an unused slot and counts as skipped, not failed.
	if (e.numframes == 0 && e.headerlen == 0) {
		return 0;
	}
	const u32 region = segSize - QVANIM_CHR_TABLE_LEN;
	// Computed in 64 bits so that large row values cannot wrap past the check. Header 20 with 30
	// frames of 12 bytes is 380 bytes, and data + 380 must not go past the start of the table.
	const u64 len = (u64)e.headerlen + (u64)e.numframes * e.bytesperframe;
	if ((u64)e.data + len > region) {
		sysLogPrintf(LOG_WARNING,
				QVANIM_CHR_TAG ": anim_idx=%d byte range overflow: data=0x%x + len=0x%x > frame_region=0x%x "
				"(numframes=%u bytesperframe=%u headerlen=%u)",
				index, e.data, (u32)len, region, e.numframes, e.bytesperframe, e.headerlen);
		return -1;
	}
	char id[160];
	catalogReadableAnimationId(index, "character", id, sizeof(id));
	const char *symbol = loaderEnumNameForAnimEnum(index);
	// An empty name is treated like no name, so the log says "(unnamed)".
	if (symbol && !symbol[0]) {
		symbol = nullptr;
	}
	// The one id-to-file-name rule of every writer: nothing leaves the folder.
	char fileName[128];
	char full[FS_PATH_MAX + 160];
	// A path cut short by snprintf would name another file, so truncation is a failure.
	if (!fsIdToFileName(id, fileName, sizeof(fileName)) ||
			snprintf(full, sizeof(full), "%s/%s.qvanim", outDir, fileName) >= (int)sizeof(full)) {
		sysLogPrintf(LOG_WARNING, QVANIM_CHR_TAG ": fsFullPath failed for \"%s\"", id);
		return -1;
	}
	// forceRewrite bypasses this check; otherwise an archive that is still good ends the row as
	// skipped before any decoding.
	if (!forceRewrite && romExtractQvArchiveVouched(full, QVANIM_CHR_FORMAT, &s_Tally, s_archiveIsCurrent)) {
		return 0;
	}

	std::string gltf;
	qvanim_build_stats_t st;
	char reason[QVANIM_CHR_REASON_LEN];
	if (romExtractQvanimChrBuildGltf(seg + e.data, e.headerlen, e.numframes, e.bytesperframe, e.framelen, e.flags, id,
				gltf, &st, reason, sizeof(reason)) != 0) {
		sysLogPrintf(LOG_WARNING,
				QVANIM_CHR_TAG ": failed to build GLTF animation payload for anim_idx=%d sym=%s reason=\"%s\" "
				"frames=%u bytesperframe=%u headerlen=%u descriptor_header_len=%u framelen=%u anim_flags=0x%02x "
				"repeat_ranges=%u cut_skips=%u part_count=%u channel_count=%u bits_per_frame=%u table_bits=%u "
				"fields={pos_angle:%u,s16_t:%u,s32_t:%u,s16_r:%u,f32_r:%u,camera:%u,scale:%u} bin_len=%u b64_len=%u",
				index, symbol ? symbol : "(unnamed)", reason[0] ? reason : "unknown", e.numframes, e.bytesperframe,
				e.headerlen, st.descriptor_header_len, e.framelen, e.flags, st.repeat_range_count, st.cut_skip_count,
				st.part_count, st.channel_count, st.bits_per_frame, (u32)e.bytesperframe * 8, st.fields_pos_angle,
				st.fields_s16_translate, st.fields_s32_translate, st.fields_s16_rotate, st.fields_f32_rotate,
				st.fields_camera, st.fields_scale, st.bin_len, st.b64_len);
		return -1;
	}

	// The manifest and the ini need different escaping, so each has its own conversion of the id
	// and symbol.
	const std::string idJson = romExtractQvJsonText(id);
	const std::string symJson = romExtractQvJsonText(symbol ? symbol : "");
	char manifest[1152];
	const int mn = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"animation\",\n  \"qv_schema_version\": 4,\n  \"id\": \"%s\",\n"
			"  \"category\": \"character_animation\",\n  \"animation\": \"animation.gltf\",\n"
			"  \"runtime_source\": \"animation.gltf\",\n  \"frame_count\": %u,\n  \"bytes_per_frame\": %u,\n"
			"  \"header_len\": %u,\n  \"animation_size\": %u,\n  \"framelen\": %u,\n  \"flags\": %u,\n"
			"  \"source_index\": %d,\n  \"source_offset\": %u,\n  \"source_symbol\": \"%s\"\n}\n",
			idJson.c_str(), e.numframes, e.bytesperframe, e.headerlen, (u32)gltf.size(), e.framelen, e.flags, index,
			e.data, symJson.c_str());
	// A truncated manifest would be broken JSON, so the row fails before anything is written.
	if (mn < 0 || (size_t)mn >= sizeof(manifest)) {
		sysLogPrintf(LOG_WARNING, QVANIM_CHR_TAG ": manifest.json snprintf truncated for anim_idx=%d", index);
		return -1;
	}
	char ini[1024];
	const int in = snprintf(ini, sizeof(ini),
			"[animation]\ncatalog_id = %s\ncategory = character_animation\nanimation_file = animation.gltf\n"
			"frame_count = %u\nbytes_per_frame = %u\nheader_len = %u\nanimation_size = %u\nframelen = %u\n"
			"flags = %u\nsource_index = %d\nsource_offset = %u\nsource_symbol = %s\n",
			romExtractQvIniText(id).c_str(), e.numframes, e.bytesperframe, e.headerlen, (u32)gltf.size(), e.framelen,
			e.flags, index, e.data, romExtractQvIniText(symbol ? symbol : "").c_str());
	if (in < 0 || (size_t)in >= sizeof(ini)) {
		sysLogPrintf(LOG_WARNING, QVANIM_CHR_TAG ": animation.ini snprintf truncated for anim_idx=%d", index);
		return -1;
	}
	// The member points at the text inside gltf, which must stay alive and unchanged until the
	// archive has been written.
	const QvArchiveMember members[] = {
		{ "animation.gltf", gltf.data(), (u32)gltf.size(), "animation" },
	};
	char who[64];
	snprintf(who, sizeof(who), "anim_idx=%d len=%u", index, (u32)gltf.size());
	const s32 r = romExtractQvWriteArchive(QVANIM_CHR_TAG, full, "animation", id, "romextract_qvanim_chr", "animations",
			index, symbol ? symbol : "", "animation.ini", ini, (u32)in, manifest, (u32)mn, members, 1, who);
	// Only a written archive is sealed with the current format; a failed write is not.
	if (r > 0) {
		romExtractArchiveSeal(full, QVANIM_CHR_FORMAT);
	}
	return r;
}

// [SECTION] the run

namespace {

// One instance serves every worker. The plain fields are set before the rows start and only read
// afterwards; what the workers change is the atomic and the counters.
struct qvanimchr_fanout_ctx_t {
	char full_dir[FS_PATH_MAX];
	s32 force_rewrite = 0;
	const u8 *seg = nullptr;
	u32 seg_size = 0;
	const u8 *table = nullptr;
	std::atomic<s32> named{0};
	QvFanoutCounters n;
};

void s_chrAnimItem(s32 index, void *arg)
{
	qvanimchr_fanout_ctx_t *ctx = (qvanimchr_fanout_ctx_t *)arg;
	animtableentry e;
	// The rows follow the four-byte count. Copying the row out avoids any demand on the alignment
	// of the table.
	memcpy(&e, ctx->table + 4 + (size_t)index * sizeof(animtableentry), sizeof(e));
	const char *symbol = loaderEnumNameForAnimEnum(index);
	if (symbol && symbol[0]) {
		ctx->named.fetch_add(1);
	}
	const s32 done = ctx->n.record(
			romExtractQvanimChrEmitOne(index, &e, ctx->seg, ctx->seg_size, ctx->full_dir, ctx->force_rewrite));
	// Reports every 64th row and the last one, so 200 rows report at 64, 128, 192 and 200.
	if (done % 64 == 0 || done == ctx->n.count) {
		bootProgressUpdate(done, ctx->n.count);
	}
}

} // namespace

s32 romExtractAllQvanimChr(s32 forceRewrite)
{
	// The row address is computed from sizeof, so padding in the struct would shift every row
	// after the first.
	static_assert(sizeof(animtableentry) == 12, "table rows are 12 bytes");
	const u8 *seg = romdataSegGetData("animations");
	const u32 size = seg ? romdataSegGetSize("animations") : 0;
	if (!seg || size == 0) {
		// No segment is not an error: the run returns 0, the same as when nothing had to be
		// written.
		sysLogPrintf(LOG_NOTE,
				"romextract qvanim_chr: \"animations\" segment not loaded (server build or pre-romdata-init); skipping");
		return 0;
	}
	if (size <= QVANIM_CHR_TABLE_LEN) {
		sysLogPrintf(LOG_WARNING, QVANIM_CHR_TAG ": animations segment too small (size=%u, expected > 0x%x)", size,
				QVANIM_CHR_TABLE_LEN);
		return -1;
	}
	qvanimchr_fanout_ctx_t ctx;
	ctx.force_rewrite = forceRewrite;
	ctx.seg = seg;
	ctx.seg_size = size;
	// The table takes up the last QVANIM_CHR_TABLE_LEN bytes of the segment; the row offsets count
	// from the segment's start.
	ctx.table = seg + size - QVANIM_CHR_TABLE_LEN;
	char rel[FS_PATH_MAX];
	if (!romExtractQvOutputDir(QVANIM_CHR_TAG, "animations", rel, sizeof(rel), ctx.full_dir, sizeof(ctx.full_dir))) {
		return -1;
	}
	u32 count;
	memcpy(&count, ctx.table, sizeof(count));
	// Keeps every row read inside the table: 0x38A0 is 14496 bytes, and after the count word that
	// leaves room for 1207 whole rows of 12.
	if (count > QVANIM_CHR_MAX_ANIMS) {
		sysLogPrintf(LOG_WARNING, QVANIM_CHR_TAG ": anim_count=%u exceeds table capacity=%u (table_tail=0x%x bytes)",
				count, (u32)QVANIM_CHR_MAX_ANIMS, QVANIM_CHR_TABLE_LEN);
		return -1;
	}
	ctx.n.count = (s32)count;
	bootProgressUpdate(0, (s32)count);
	s_Tally.reset();
	// Must block until all rows are done, because ctx lives on this stack frame and its counters
	// are read below.
	bootPoolForRangeBlocking(0, (s32)count, s_chrAnimItem, &ctx);
	romExtractQvArchiveTallyLog("qvanim_chr", s_Tally);
	bootProgressUpdate((s32)count, (s32)count);
	const s32 written = ctx.n.written.load();
	sysLogPrintf(LOG_NOTE, "romextract qvanim_chr: written=%d skipped=%d failed=%d total=%u named=%d (anim_chr lump emitted to %s)",
			written, ctx.n.skipped.load(), ctx.n.failed.load(), count, ctx.named.load(), rel);
	// Failed rows appear only in the log line above; the caller gets the number written, which is
	// 0 when every archive was current.
	return written;
}
