/*
 * Audio segments: the instrument bank files (sfxctl, seqctl), the sequence
 * table and the compressed-MIDI header.
 *
 * A bank file is a tree of records joined by 32-bit offsets: file -> banks
 * -> instruments (a percussion one and a list) -> sounds -> envelope, key
 * map, wave table -> ADPCM loop and book, or raw loop. The converter writes
 * the native records depth first into a new buffer three times the input's
 * size, every pointer an offset from the converted file's start and every
 * record 8-aligned. Records other than banks are converted once and shared
 * by their console offset through the marker table, so an instrument two
 * banks use is stored once.
 */
#include <stdlib.h>
#include <string.h>

#include "preprocess.h"
#include "preprocess/common.h"
#include "system.h"

// [SECTION] bank files

namespace {

// The HEAD sizes leave out the pointer list that follows, 8 bytes per entry. NATIVE_BOOK is two
// u32 and BOOK_ENTRIES s16: 8 + 128 * 2 = 264.
enum : u32 {
	NATIVE_BANKFILE_HEAD = 8,
	NATIVE_BANK_HEAD = 16,
	NATIVE_INST_HEAD = 16,
	NATIVE_SOUND = 32,
	NATIVE_ENVELOPE = 16,
	NATIVE_KEYMAP = 6,
	NATIVE_WAVETABLE = 32,
	NATIVE_ADPCMLOOP = 44,
	NATIVE_BOOK = 264,
	NATIVE_RAWLOOP = 12,
	BOOK_ENTRIES = 128,
};

// Each record method checks its console record, reserves native room, then converts the children
// and stores the offsets they return. A returned 0 means no record, which cannot clash with a real
// one because the file head takes offset 0. Once m_ok is false the output is unfinished and the
// caller must drop it.
class BankConverter {
public:
	BankConverter(const u8 *src, u32 size, u8 *dst, u32 cap) : m_src(src), m_size(size), m_dst(dst), m_cap(cap) {}

	bool convert()
	{
		u16 rev, count;
		// The sign test caps count at 32767, so the size products here and in alloc's argument
		// cannot wrap. The fits test covers the whole offset list, which is why the loop below can
		// ignore rd32's result.
		if (!rd16(0, &rev) || !rd16(2, &count) || (s16)count < 0 || !fits(4, 4u * count)) {
			return fail("bank file header", 0);
		}
		// This must be the first allocation: it puts the head at offset 0, where a reader of the
		// converted file starts.
		const u32 head = alloc(NATIVE_BANKFILE_HEAD + 8u * count);
		if (!m_ok) {
			return false;
		}
		ppWriteLE16(m_dst, m_cap, head, rev);
		ppWriteLE16(m_dst, m_cap, head + 2, count);
		for (u32 i = 0; i < count && m_ok; i++) {
			u32 b;
			rd32(4 + 4 * i, &b);
			// Banks are not looked up in the marker table, so a bank listed twice is written
			// twice, while its instruments are still shared.
			const u64 nb = b ? bank(b) : 0;
			ppWriteLE64(m_dst, m_cap, head + NATIVE_BANKFILE_HEAD + 8 * i, nb);
		}
		return m_ok;
	}

	u32 length() const { return m_pos; }
	bool overflowed() const { return m_overflow; }
	u64 needed() const { return m_needed; }

private:
	// Subtracting after the first test avoids the wrap that at + len could have with a large
	// offset from the file.
	bool fits(u32 at, u32 len) const { return at <= m_size && len <= m_size - at; }
	bool rd16(u32 at, u16 *v) const { return ppReadBE16(m_src, m_size, at, v); }
	bool rd32(u32 at, u32 *v) const { return ppReadBE32(m_src, m_size, at, v); }

	// Only the first failure is logged; the parents then unwind with m_ok false and add no further
	// lines.
	bool fail(const char *what, u32 at)
	{
		if (m_ok) {
			sysLogPrintf(LOG_WARNING, "preprocessALBankFile: %s at 0x%x does not fit the %u-byte bank file", what, at,
					m_size);
		}
		m_ok = false;
		return false;
	}

	// Reserves len bytes at the next multiple of 8: with m_pos at 22, a 16-byte record goes to 24
	// and m_pos becomes 40. The sum is taken in 64 bits so that it cannot wrap before the test
	// against m_cap. Failure returns 0, which is also the first valid offset, so callers test m_ok
	// and not the result.
	u32 alloc(u32 len)
	{
		const u64 at = ((u64)m_pos + 7) & ~(u64)7;
		if (at + len > m_cap) {
			m_overflow = true;
			m_needed = at + len;
			m_ok = false;
			return 0;
		}
		m_pos = (u32)(at + len);
		return (u32)at;
	}

	/* A record converted before: its converted offset; else 0. */
	u64 shared(u32 src) const
	{
		const ptrmarker *m = ptrFind(src);
		return m ? (u64)m->ptr_host : 0;
	}

	// Called before the record's fields are filled in; a marker that cannot be added fails the
	// whole conversion.
	bool mark(u32 src, u32 host)
	{
		if (!ptrAdd(src, host)) {
			m_ok = false;
		}
		return m_ok;
	}

	// The console list starts at 12 and the native one at 16, because the percussion pointer at 8
	// widens to 8 bytes. With two instruments the record grows from 20 to 32 bytes.
	u64 bank(u32 src)
	{
		u16 count;
		u32 rate, perc;
		if (!rd16(src, &count) || (s16)count < 0 || !rd32(src + 4, &rate) || !rd32(src + 8, &perc) ||
				!fits(src + 12, 4u * count)) {
			fail("bank", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_BANK_HEAD + 8u * count);
		if (!m_ok) {
			return 0;
		}
		ppWriteLE16(m_dst, m_cap, at, count);
		m_dst[at + 2] = m_src[src + 2]; // flags
		m_dst[at + 3] = m_src[src + 3]; // pad
		ppWriteLE32(m_dst, m_cap, at + 4, rate);
		const u64 np = perc ? instrument(perc) : 0;
		ppWriteLE64(m_dst, m_cap, at + 8, np);
		for (u32 i = 0; i < count && m_ok; i++) {
			u32 inst;
			rd32(src + 12 + 4 * i, &inst);
			const u64 ni = inst ? instrument(inst) : 0;
			ppWriteLE64(m_dst, m_cap, at + NATIVE_BANK_HEAD + 8 * i, ni);
		}
		return at;
	}

	u64 instrument(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		u16 bend, count;
		if (!fits(src, 12) || !rd16(src + 12, &bend) || !rd16(src + 14, &count) || (s16)count < 0 ||
				!fits(src + 16, 4u * count)) {
			fail("instrument", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_INST_HEAD + 8u * count);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		// The first 12 bytes are copied without swapping and keep their positions.
		memcpy(m_dst + at, m_src + src, 12);
		ppWriteLE16(m_dst, m_cap, at + 12, bend);
		ppWriteLE16(m_dst, m_cap, at + 14, count);
		for (u32 i = 0; i < count && m_ok; i++) {
			u32 snd;
			rd32(src + 16 + 4 * i, &snd);
			const u64 ns = snd ? sound(snd) : 0;
			ppWriteLE64(m_dst, m_cap, at + NATIVE_INST_HEAD + 8 * i, ns);
		}
		return at;
	}

	// Three 4-byte offsets become 8-byte ones, so the three trailing bytes move from 12 to 24.
	u64 sound(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		u32 env, key, wave;
		if (!rd32(src, &env) || !rd32(src + 4, &key) || !rd32(src + 8, &wave) || !fits(src + 12, 3)) {
			fail("sound", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_SOUND);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		// A failed child does not stop its siblings here; they return 0 at their own m_ok test,
		// and the result is discarded anyway.
		const u64 ne = env ? envelope(env) : 0;
		const u64 nk = key ? keymap(key) : 0;
		const u64 nw = wave ? wavetable(wave) : 0;
		ppWriteLE64(m_dst, m_cap, at, ne);
		ppWriteLE64(m_dst, m_cap, at + 8, nk);
		ppWriteLE64(m_dst, m_cap, at + 16, nw);
		memcpy(m_dst + at + 24, m_src + src + 12, 3); // pan, volume, flags
		return at;
	}

	u64 envelope(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		u32 a, d, r;
		if (!rd32(src, &a) || !rd32(src + 4, &d) || !rd32(src + 8, &r) || !fits(src + 12, 2)) {
			fail("envelope", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_ENVELOPE);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		ppWriteLE32(m_dst, m_cap, at, a);
		ppWriteLE32(m_dst, m_cap, at + 4, d);
		ppWriteLE32(m_dst, m_cap, at + 8, r);
		memcpy(m_dst + at + 12, m_src + src + 12, 2);
		return at;
	}

	u64 keymap(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		if (!fits(src, NATIVE_KEYMAP)) {
			fail("key map", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_KEYMAP);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		memcpy(m_dst + at, m_src + src, NATIVE_KEYMAP);
		return at;
	}

	u64 wavetable(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		u32 base, len;
		if (!rd32(src, &base) || !rd32(src + 4, &len) || !fits(src + 8, 2)) {
			fail("wave table", src);
			return 0;
		}
		const u8 type = m_src[src + 8];
		const u8 flags = m_src[src + 9];
		u32 loop = 0, book = 0;
		// How much must fit depends on the type: 20 bytes for type 0, 16 for type 1, and 10 for
		// others, whose loop and book stay 0.
		if ((type == 0 && (!rd32(src + 12, &loop) || !rd32(src + 16, &book))) || (type == 1 && !rd32(src + 12, &loop))) {
			fail("wave table", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_WAVETABLE);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		ppWriteLE64(m_dst, m_cap, at, base);
		ppWriteLE32(m_dst, m_cap, at + 8, len);
		m_dst[at + 12] = type;
		m_dst[at + 13] = flags;
		u64 nl = 0, nb = 0;
		if (type == 0) {
			nl = loop ? adpcmLoop(loop) : 0;
			// The local variable book hides the method, hence this->.
			nb = book ? this->book(book) : 0;
		} else if (type == 1) {
			nl = loop ? rawLoop(loop) : 0;
		}
		ppWriteLE64(m_dst, m_cap, at + 16, nl);
		ppWriteLE64(m_dst, m_cap, at + 24, nb);
		return at;
	}

	// Same size in both layouts: three words and sixteen 16-bit values, 12 + 32 = 44 bytes, with
	// only the byte order changed.
	u64 adpcmLoop(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		if (!fits(src, NATIVE_ADPCMLOOP)) {
			fail("ADPCM loop", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_ADPCMLOOP);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		for (u32 i = 0; i < 3; i++) {
			u32 v;
			rd32(src + 4 * i, &v);
			ppWriteLE32(m_dst, m_cap, at + 4 * i, v);
		}
		for (u32 i = 0; i < 16; i++) {
			u16 v;
			rd16(src + 12 + 2 * i, &v);
			ppWriteLE16(m_dst, m_cap, at + 12 + 2 * i, v);
		}
		return at;
	}

	// The full 264 bytes are reserved whatever order and npred say; both are copied without being
	// checked against BOOK_ENTRIES.
	u64 book(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		u32 order, npred;
		if (!rd32(src, &order) || !rd32(src + 4, &npred)) {
			fail("ADPCM book", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_BOOK);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		ppWriteLE32(m_dst, m_cap, at, order);
		ppWriteLE32(m_dst, m_cap, at + 4, npred);
		// A short book at the end of the file: entries past the end stay zero.
		for (u32 i = 0; i < BOOK_ENTRIES; i++) {
			u16 v;
			if (!rd16(src + 8 + 2 * i, &v)) {
				break;
			}
			ppWriteLE16(m_dst, m_cap, at + 8 + 2 * i, v);
		}
		return at;
	}

	u64 rawLoop(u32 src)
	{
		if (u64 s = shared(src)) {
			return s;
		}
		if (!fits(src, NATIVE_RAWLOOP)) {
			fail("raw loop", src);
			return 0;
		}
		const u32 at = alloc(NATIVE_RAWLOOP);
		if (!m_ok || !mark(src, at)) {
			return 0;
		}
		for (u32 i = 0; i < 3; i++) {
			u32 v;
			rd32(src + 4 * i, &v);
			ppWriteLE32(m_dst, m_cap, at + 4 * i, v);
		}
		return at;
	}

	const u8 *m_src;
	u32 m_size;
	u8 *m_dst;
	u32 m_cap;
	u32 m_pos = 0;
	bool m_ok = true;
	bool m_overflow = false;
	// End offset that a refused allocation would have reached, for the log; not the size the whole
	// file needs.
	u64 m_needed = 0;
};

u8 *s_refuse(u32 *outSize)
{
	if (outSize) {
		*outSize = 0;
	}
	return nullptr;
}

} // namespace

// Returns a new heap buffer that the caller must free, and leaves data unchanged and still the
// caller's. A refusal returns null with an out-size of 0.
u8 *preprocessALBankFile(u8 *data, u32 size, u32 *outSize)
{
	// Markers are keyed by console offset alone, so those of an earlier file would match records
	// of this one.
	ptrReset();
	// The upper limit keeps size * 3 within 32 bits: 0x20000000 * 3 = 0x60000000.
	if (!data || size < 4 || size > 0x20000000) {
		sysLogPrintf(LOG_WARNING, "preprocessALBankFile: %u bytes is no bank file", size);
		return s_refuse(outSize);
	}
	const u32 cap = size * 3;
	u8 *dst = (u8 *)calloc(1, cap);
	if (!dst) {
		sysLogPrintf(LOG_ERROR, "preprocessALBankFile: out of memory for %u bytes", cap);
		return s_refuse(outSize);
	}
	BankConverter conv(data, size, dst, cap);
	const bool ok = conv.convert();
	const u64 rounded = ((u64)conv.length() + 15) & ~(u64)15;
	// Overflow is tested first because alloc logs nothing itself. The rounded length must fit too:
	// a 4-byte file with no banks gives cap 12 and length 8, which rounds to 16 and is refused.
	if (conv.overflowed() || (ok && rounded > cap)) {
		sysLogPrintf(LOG_ERROR, "overflow when trying to preprocess an ALBankFile, size %u dstlen %u reallen %u", size,
				cap, (u32)(conv.overflowed() ? conv.needed() : rounded));
		free(dst);
		return s_refuse(outSize);
	}
	if (!ok) {
		free(dst);
		return s_refuse(outSize);
	}
	u8 *shrunk = (u8 *)realloc(dst, (size_t)rounded);
	// If realloc fails, the old block is still valid and is returned at its full size.
	if (shrunk) {
		dst = shrunk;
	}
	if (outSize) {
		*outSize = (u32)rounded;
	}
	return dst;
}

// [SECTION] sequences and the compressed-MIDI header

u8 *preprocessSequences(u8 *data, u32 size, u32 *outSize)
{
	u16 count;
	// Checks the whole table before the first swap, so a refused one stays unchanged. Three
	// entries need 4 + 8 * 3 = 28 bytes.
	if (!ppReadBE16(data, size, 0, &count) || (u64)4 + (u64)8 * count > size) {
		sysLogPrintf(LOG_WARNING, "preprocessSequences: table of %u bytes cannot hold its entries", size);
		return s_refuse(outSize);
	}
	// Works in place, so a second run would undo the swap. Success also returns null, but leaves
	// outSize alone; only a refusal sets it to 0.
	ppSwap16(data, size, 0);
	for (u32 i = 0; i < count; i++) {
		const u32 at = 4 + 8 * i;
		ppSwap32(data, size, at);
		ppSwap16(data, size, at + 4);
		ppSwap16(data, size, at + 6);
	}
	return nullptr;
}

u8 *preprocessALCMidiHdr(u8 *data, u32 size, u32 *outSize)
{
	if (!data || size < 17 * 4) {
		sysLogPrintf(LOG_WARNING, "preprocessALCMidiHdr: %u bytes cannot hold the 68-byte header", size);
		return s_refuse(outSize);
	}
	// Only the 17 header words are swapped; the data after byte 68 stays as stored.
	for (u32 i = 0; i < 17; i++) {
		ppSwap32(data, size, i * 4);
	}
	return nullptr;
}
