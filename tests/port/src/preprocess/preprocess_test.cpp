// Converters of console data: the marker table, display lists and
// vertices, text banks, fonts, the animation table, multiplayer
// configurations, the texture list, sequences, audio bank files and the
// compressed-MIDI header. Inputs come from the fixture's console-format
// builders; outputs are read back at the native layout's byte offsets.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "lib/anim.h"
#include "log_fixture.h"
#include "preprocess.h"
#include "preprocess/common.h"
#include "rom_fixture.h"
#include "romimport/romimport_test_util.h"

using namespace qvtest;

namespace {

u64 le64(const u8 *p, size_t at)
{
	u64 v;
	memcpy(&v, p + at, 8);
	return v;
}
u32 le32(const u8 *p, size_t at)
{
	u32 v;
	memcpy(&v, p + at, 4);
	return v;
}
u16 le16(const u8 *p, size_t at)
{
	u16 v;
	memcpy(&v, p + at, 2);
	return v;
}

// [SECTION] markers and display lists

TEST(PreprocessCommon, MarkersFindTheFirstAndRefuseTheOverflow)
{
	ptrReset();
	ASSERT_EQ(1, ptrAdd(0x100, 10));
	ASSERT_EQ(1, ptrAdd(0x100, 20));
	ASSERT_NE(nullptr, ptrFind(0x100));
	EXPECT_EQ(10u, ptrFind(0x100)->ptr_host);
	EXPECT_EQ(nullptr, ptrFind(0x104));
	ptrReset();
	for (s32 i = 0; i < PTRMARKER_MAX; i++) {
		ASSERT_EQ(1, ptrAdd((u32)i, (uintptr_t)i));
	}
	LogMark mark;
	EXPECT_EQ(0, ptrAdd(0xFFFF, 1));
	EXPECT_EQ(1u, mark.count("ptrmarker limit exceeded"));
	EXPECT_EQ(PTRMARKER_MAX, numPtrMarkers);
}

TEST(PreprocessGbi, AListOfThreeCommandsConvertsTo48Bytes)
{
	Bytes src = buildConsoleGdl({ { 0x01020304, 0x05000010 }, { 0xE7000000, 0 }, { 0xB8000000, 0 } });
	u8 dst[128];
	memset(dst, 0xEE, sizeof(dst));
	const u32 end = gbiConvertGdl(dst, 3, sizeof(dst), src.data(), 0, (u32)src.size(), 1);
	EXPECT_EQ(8u + 48u, end);
	EXPECT_EQ(0x01020304u, le64(dst, 8));
	EXPECT_EQ(0x05000011u, le64(dst, 16)); // address-carrying: bit 0 set
	EXPECT_EQ(0xE7000000u, le64(dst, 24));
	EXPECT_EQ(0xB8000000u, le64(dst, 40));
	// Without the segmented flag the address stays as it is.
	gbiConvertGdl(dst, 0, sizeof(dst), src.data(), 0, (u32)src.size(), 0);
	EXPECT_EQ(0x05000010u, le64(dst, 8));
}

TEST(PreprocessGbi, ASourceEndingInsideTheListGetsAnEndCommand)
{
	Bytes src = buildConsoleGdl({ { 0xE7000000, 1 }, { 0xE7000000, 2 }, { 0xE7000000, 3 } });
	u8 dst[128] = {};
	LogMark mark;
	const u32 end = gbiConvertGdl(dst, 0, sizeof(dst), src.data(), 0, 20, 0);
	EXPECT_EQ(48u, end);
	EXPECT_EQ(2u, le64(dst, 24));
	EXPECT_EQ(0xB8000000u, le64(dst, 32));
	EXPECT_EQ(0u, le64(dst, 40));
	EXPECT_EQ(1u, mark.count("gbiConvertGdl: source overrun at srcpos=16 src_size=20"));
	// A destination too small is refused, never overrun.
	EXPECT_EQ(0u, gbiConvertGdl(dst, 0, 40, src.data(), 0, (u32)src.size(), 0));
}

TEST(PreprocessGbi, AddressRewriting)
{
	gbiReset();
	gbiSetVtx(0x100, 0x400);
	ASSERT_EQ(1, gbiAddTexAddr(0x20, 0x80));
	s32 ok = 1;
	EXPECT_EQ(0x06000123u, gbiRewriteAddr(0x06000123, 0x04, &ok)); // segment 6: unchanged
	EXPECT_EQ(0x05000410u, gbiRewriteAddr(0x05000110, 0x04, &ok)); // vertex block moved
	EXPECT_EQ(1, ok);
	EXPECT_EQ(0x05000080u, gbiRewriteAddr(0x05000020, 0xFD, &ok)); // texture found
	EXPECT_EQ(0x05000000u, gbiRewriteAddr(0x05000024, 0xFD, &ok)); // texture not in the table
	LogMark mark;
	gbiRewriteAddr(0x05000010, 0x04, &ok);
	EXPECT_EQ(0, ok); // below the vertex block: the conversion fails, the process goes on
	EXPECT_EQ(1u, mark.count("Tried to load data from offset 0x10 but segment starts at 0x100"));

	// A converted list: rewritten addresses and the segmented bit.
	Bytes src = buildConsoleGdl({ { 0x04000000, 0x05000200 }, { 0xFD100000, 0x05000020 }, { 0x06000000, 0x06000040 },
			{ 0xB8000000, 0 } });
	Bytes buf(16 + 64, 0);
	ASSERT_EQ(80u, gbiConvertGdl(buf.data(), 16, (u32)buf.size(), src.data(), 0, (u32)src.size(), 0));
	ASSERT_EQ(1, gbiGdlRewriteAddrs(buf.data(), (u32)buf.size(), 16));
	EXPECT_EQ(0x05000501u, le64(buf.data(), 24));
	EXPECT_EQ(0x05000081u, le64(buf.data(), 40));
	EXPECT_EQ(0x06000041u, le64(buf.data(), 56));
	EXPECT_EQ(1, gbiGdlRewriteAddrs(buf.data(), (u32)buf.size(), 0)); // offset 0: nothing
	// No end within 8,192 commands: a warning.
	Bytes endless(16 + 8192 * 16, 0);
	LogMark warn;
	EXPECT_EQ(1, gbiGdlRewriteAddrs(endless.data(), (u32)endless.size(), 16));
	EXPECT_EQ(1u, warn.count("gbiGdlRewriteAddrs: no ENDDL within 8192 commands at offset=0x00000010"));
	// A list running off the buffer is refused.
	EXPECT_EQ(0, gbiGdlRewriteAddrs(endless.data(), 64, 16));
}

TEST(PreprocessGbi, TextureTableHolds64AndVerticesSwapInPlace)
{
	gbiReset();
	for (u32 i = 0; i < 64; i++) {
		ASSERT_EQ(1, gbiAddTexAddr(i * 8, i * 16));
	}
	LogMark mark;
	EXPECT_EQ(0, gbiAddTexAddr(0x999, 1));
	EXPECT_EQ(1u, mark.count("gbiAddTexAddr: texture address table full (64)"));
	EXPECT_EQ(0u, gbiFindTexAddr(0x999));

	u8 v[4 + 24] = {};
	const u8 vtx[12] = { 0x01, 0x02, 0xFF, 0xFE, 0x00, 0x10, 0xAA, 0xBB, 0x12, 0x34, 0x80, 0x00 };
	memcpy(v + 4, vtx, 12);
	memcpy(v + 16, vtx, 12);
	ASSERT_EQ(1, gbiConvertVtx(v, sizeof(v), 4, 2));
	EXPECT_EQ(0x0102, le16(v, 4));
	EXPECT_EQ((u16)-2, le16(v, 6));
	EXPECT_EQ(0x0010, le16(v, 8));
	EXPECT_EQ(0xAA, v[10]); // flags and colour stay
	EXPECT_EQ(0xBB, v[11]);
	EXPECT_EQ(0x1234, le16(v, 12));
	EXPECT_EQ(0x8000, le16(v, 14));
	EXPECT_EQ(0x0102, le16(v, 16));
	EXPECT_EQ(0, gbiConvertVtx(v, sizeof(v), 4, 3)); // past the end: refused
}

// [SECTION] text banks

TEST(PreprocessLang, StringsTableAndRounding)
{
	// First non-zero word is 12: three strings, the second absent. The last
	// runs to the end of the file, 2 bytes past a multiple of 4, and loses
	// those 2 bytes.
	Bytes bank(12, 0);
	putBE32(bank, 0, 12);
	putBE32(bank, 8, 12 + 64);
	Bytes first(64, 0);
	memcpy(first.data(), "Hello", 5);
	bank.insert(bank.end(), first.begin(), first.end());
	const char *last = "abcdef";
	bank.insert(bank.end(), last, last + 6);
	Bytes buf(romdataFileGetEstimatedSize((u32)bank.size(), LOADTYPE_LANG), 0xEE);
	memcpy(buf.data(), bank.data(), bank.size());
	u32 out = 0;
	EXPECT_EQ(nullptr, preprocessLangFile(buf.data(), (u32)bank.size(), &out));
	EXPECT_EQ(96u, out); // 24 + 64 + 4, rounded up to 16
	EXPECT_EQ(24u, le64(buf.data(), 0));
	EXPECT_EQ(0u, le64(buf.data(), 8));
	EXPECT_EQ(88u, le64(buf.data(), 16));
	EXPECT_STREQ("Hello", (const char *)buf.data() + 24);
	EXPECT_EQ(0, memcmp(buf.data() + 88, "abcd", 4));
	EXPECT_EQ(0, buf[92]); // the zeroed buffer ends the cut string
	// A bank whose table words are all zero holds one absent string.
	Bytes empty(32, 0);
	Bytes ebuf(romdataFileGetEstimatedSize(32, LOADTYPE_LANG), 0xEE);
	memcpy(ebuf.data(), empty.data(), empty.size());
	preprocessLangFile(ebuf.data(), 32, &out);
	EXPECT_EQ(16u, out);
	EXPECT_EQ(0u, le64(ebuf.data(), 0));
}

TEST(PreprocessLang, RefusesTablesAndStringsOutsideTheBank)
{
	Bytes bank(8, 0);
	putBE32(bank, 0, 400); // a 100-string table in 8 bytes
	Bytes buf(romdataFileGetEstimatedSize(8, LOADTYPE_LANG) + 8, 0);
	memcpy(buf.data(), bank.data(), bank.size());
	u32 out = 99;
	preprocessLangFile(buf.data(), 8, &out);
	EXPECT_EQ(0u, out);
	EXPECT_EQ(0, memcmp(buf.data(), bank.data(), 8)); // untouched

	Bytes two(64, 0);
	putBE32(two, 0, 8);
	putBE32(two, 4, 0x7000); // second string far outside
	buf.assign(romdataFileGetEstimatedSize(64, LOADTYPE_LANG), 0);
	memcpy(buf.data(), two.data(), two.size());
	out = 99;
	LogMark mark;
	preprocessLangFile(buf.data(), 64, &out);
	EXPECT_EQ(0u, out);
	EXPECT_EQ(1u, mark.count("preprocessLangFile: string 1 at 0x7000 lies outside the bank"));
}

// [SECTION] fonts

TEST(PreprocessFont, HeaderGrowsBy380)
{
	FontDesc f = sampleFont(3);
	f.kerning[0] = -7;
	f.kerning[168] = 0x01020304;
	f.chars[1].pixeldata = FONT_CONSOLE_HEADER;
	f.chars[2].kerningindex = -2;
	Bytes in = buildFont(f);
	u32 out = 0;
	u8 *native = preprocessFont(in.data(), (u32)in.size(), &out);
	ASSERT_NE(nullptr, native);
	EXPECT_EQ(((u32)in.size() + 380 + 15) & ~15u, out);
	EXPECT_EQ((u32)-7, le32(native, 0));
	EXPECT_EQ(0x01020304u, le32(native, 168 * 4));
	const size_t chars = 680;
	EXPECT_EQ(0u, le64(native, chars + 0 * 16 + 8)); // pixeldata 0 stays 0
	EXPECT_EQ(2184u, le64(native, chars + 1 * 16 + 8));
	EXPECT_EQ((u32)-2, le32(native, chars + 2 * 16 + 4));
	EXPECT_EQ(f.chars[2].index, native[chars + 2 * 16]);
	EXPECT_EQ((u8)f.chars[2].baseline, native[chars + 2 * 16 + 1]);
	EXPECT_EQ(f.chars[2].width, native[chars + 2 * 16 + 3]);
	EXPECT_EQ(0, memcmp(native + 2184, f.pixels.data(), f.pixels.size()));
	free(native);

	LogMark mark;
	out = 5;
	EXPECT_EQ(nullptr, preprocessFont(in.data(), 1000, &out));
	EXPECT_EQ(0u, out);
	EXPECT_EQ(1u, mark.count("preprocessFont: 1000 bytes is no font"));
	out = 5;
	EXPECT_EQ(nullptr, preprocessJpnFont(in.data(), 1000, &out));
	EXPECT_EQ(5u, out);
}

// [SECTION] animations, configurations, textures, sequences

TEST(PreprocessMisc, AnimationTableRowsAndModReplacements)
{
	std::string base = romtest::startBase("anims");
	romtest::sh("mkdir -p '" + base + "/animations' && echo x > '" + base + "/animations/0002.txt'");
	AnimTableRow r;
	r.numframes = 0x0102;
	r.bytesperframe = 0x0304;
	r.data = 0x05060708;
	r.headerlen = 0x090A;
	r.framelen = 0x0B;
	r.flags = 0x0C;
	Bytes seg = buildAnimationsSegment(Bytes(64, 1), { AnimTableRow(), r, r }, 0x8000);
	u32 size = (u32)seg.size();
	EXPECT_EQ(nullptr, preprocessAnimations(seg.data(), (u32)seg.size(), &size));
	EXPECT_EQ(0x8000u, size);
	EXPECT_EQ(seg.data() + 0x8000 - ROM_ANIMTABLE_LEN, _animationsTableRomStart);
	EXPECT_EQ(seg.data() + 0x8000, _animationsTableRomEnd);
	const u8 *t = _animationsTableRomStart;
	EXPECT_EQ(3u, le32(t, 0));
	animtableentry e;
	memcpy(&e, t + 4 + 12, 12);
	EXPECT_EQ(0x0102, e.numframes);
	EXPECT_EQ(0x0304, e.bytesperframe);
	EXPECT_EQ(0x05060708u, e.data);
	EXPECT_EQ(0x090A, e.headerlen);
	EXPECT_EQ(0x0B, e.framelen);
	EXPECT_EQ(0x0C, e.flags);
	memcpy(&e, t + 4 + 24, 12);
	EXPECT_EQ(0x05060708u, e.data); // a descriptor file replaces nothing until descriptors are read

	// A count the table cannot hold, or a segment shorter than the table: refused untouched.
	Bytes bad = buildAnimationsSegment(Bytes(), {}, 0x8000);
	putBE32(bad, 0x8000 - ROM_ANIMTABLE_LEN, 5000);
	Bytes copy = bad;
	size = 1;
	preprocessAnimations(bad.data(), (u32)bad.size(), &size);
	EXPECT_EQ(0u, size);
	EXPECT_EQ(copy, bad);
	size = 1;
	preprocessAnimations(bad.data(), 100, &size);
	EXPECT_EQ(0u, size);
}

TEST(PreprocessMisc, MpConfigsOnlyWholeRecords)
{
	Bytes seg(0x11E0, 0);
	for (size_t i = 0; i < seg.size(); i++) {
		seg[i] = (u8)i;
	}
	Bytes copy = seg;
	u32 size = (u32)seg.size();
	preprocessMpConfigs(seg.data(), (u32)seg.size(), &size);
	EXPECT_EQ(copy, seg); // 4,576 bytes hold no 4,596-byte record

	Bytes two(MPCONFIG_NATIVE_SIZE * 2, 0);
	for (size_t r = 0; r < 2; r++) {
		u8 *rec = two.data() + r * MPCONFIG_NATIVE_SIZE;
		rec[20] = 0x11;
		rec[23] = 0x44;
		rec[92] = 0xAB;
		rec[93] = 0xCD;
		rec[94] = 34;
		rec[95] = 35;
		rec[99] = 200;
		rec[100] = 200;
	}
	preprocessMpConfigs(two.data(), (u32)two.size(), &size);
	for (size_t r = 0; r < 2; r++) {
		const u8 *rec = two.data() + r * MPCONFIG_NATIVE_SIZE;
		EXPECT_EQ(0x11000044u, le32(rec, 20));
		EXPECT_EQ(0xABCD, le16(rec, 92));
		EXPECT_EQ(34, rec[94]);
		EXPECT_EQ(37, rec[95]);
		EXPECT_EQ(202, rec[99]);
		EXPECT_EQ(200, rec[100]);
	}
}

TEST(PreprocessMisc, TextureListEntries)
{
	Bytes list = { 0x5A, 0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF, 0x01, 0x00, 0x00, 0x00, 0x01, 0, 0, 0, 0 };
	preprocessTexturesList(list.data(), (u32)list.size(), nullptr);
	u32 w0 = le32(list.data(), 0);
	EXPECT_EQ(0x5u, w0 & 0xF);          // sound surface type: the console's high nibble
	EXPECT_EQ(0xAu, (w0 >> 4) & 0xF);   // surface type
	EXPECT_EQ(0x123456u, w0 >> 8);      // data offset
	EXPECT_EQ(0xAB, list[4]);           // second word unchanged
	EXPECT_EQ(0x01, list[7]);
	EXPECT_EQ(0x000001u, le32(list.data(), 8) >> 8);
}

TEST(PreprocessAudio, SequenceTableAndMidiHeader)
{
	Bytes seq = buildSequenceTable({ { 0x11223344, 0x5566, 0x7788 }, { 1, 2, 3 } });
	u32 size = (u32)seq.size();
	EXPECT_EQ(nullptr, preprocessSequences(seq.data(), (u32)seq.size(), &size));
	EXPECT_EQ(2, le16(seq.data(), 0));
	EXPECT_EQ(0x11223344u, le32(seq.data(), 4));
	EXPECT_EQ(0x5566, le16(seq.data(), 8));
	EXPECT_EQ(0x7788, le16(seq.data(), 10));
	EXPECT_EQ(3, le16(seq.data(), 18));
	Bytes bad = buildSequenceTable({ { 1, 2, 3 } });
	putBE16(bad, 0, 50);
	Bytes copy = bad;
	size = 9;
	preprocessSequences(bad.data(), (u32)bad.size(), &size);
	EXPECT_EQ(0u, size);
	EXPECT_EQ(copy, bad);

	Bytes hdr;
	for (u32 i = 0; i < 17; i++) {
		appendBE32(hdr, i * 0x01010101u);
	}
	hdr.push_back(0x99);
	preprocessALCMidiHdr(hdr.data(), (u32)hdr.size(), nullptr);
	EXPECT_EQ(16u * 0x01010101u, le32(hdr.data(), 64));
	EXPECT_EQ(0x99, hdr[68]);
	size = 1;
	preprocessALCMidiHdr(hdr.data(), 60, &size);
	EXPECT_EQ(0u, size);
}

TEST(PreprocessAudio, BankFileRecordsAndASharedInstrumentStoredOnce)
{
	SoundBankDesc bank = sampleSoundBank();
	Bytes in = buildSoundBank(bank);
	u32 size = 0;
	u8 *out = preprocessALBankFile(in.data(), (u32)in.size(), &size);
	ASSERT_NE(nullptr, out);
	ASSERT_EQ(0u, size % 16);
	ASSERT_LE(size, 3 * in.size());
	auto at = [&](u64 off, size_t len) {
		EXPECT_EQ(0u, off % 8);
		EXPECT_LE(off + len, size);
		return out + off;
	};
	EXPECT_EQ(0x4231, le16(out, 0));
	ASSERT_EQ(2, le16(out, 2));
	const u8 *b1 = at(le64(out, 8), 16 + 16);
	const u8 *b2 = at(le64(out, 16), 16 + 8);
	EXPECT_EQ(2, le16(b1, 0));
	EXPECT_EQ(22050u, le32(b1, 4));
	EXPECT_EQ(1, b2[2]);
	EXPECT_EQ(32000u, le32(b2, 4));
	// Bank 1's instrument 0 and bank 2's instrument 0 are one record.
	EXPECT_EQ(le64(b1, 16), le64(b2, 16));
	EXPECT_EQ(le64(b1, 8), le64(b1, 24)); // the percussion instrument is instrument 1
	EXPECT_NE(le64(b1, 16), le64(b1, 24));
	const u8 *inst = at(le64(b1, 16), 16 + 16);
	EXPECT_EQ(0, memcmp(inst, bank.instruments[0].settings, 12));
	EXPECT_EQ(200, (s16)le16(inst, 12));
	EXPECT_EQ(2, le16(inst, 14));
	const u8 *snd0 = at(le64(inst, 16), 32);
	const u8 *snd1 = at(le64(inst, 24), 32);
	EXPECT_EQ(64, snd0[24]);
	EXPECT_EQ(127, snd0[25]);
	EXPECT_EQ(1, snd1[26]);
	const u8 *env = at(le64(snd0, 0), 16);
	EXPECT_EQ(1000u, le32(env, 0));
	EXPECT_EQ(20000u, le32(env, 4));
	EXPECT_EQ(90, env[13]);
	const u8 *env1 = at(le64(snd1, 0), 16);
	EXPECT_EQ(0xFFFFFFFFu, le32(env1, 4)); // decay -1
	const u8 *km = at(le64(snd1, 8), 6);
	EXPECT_EQ(0, memcmp(km, bank.keymaps[1].b, 6));
	const u8 *wav = at(le64(snd0, 16), 32);
	EXPECT_EQ(0u, le64(wav, 0));
	EXPECT_EQ(0x480u, le32(wav, 8));
	EXPECT_EQ(0, wav[12]);
	const u8 *loop = at(le64(wav, 16), 44);
	EXPECT_EQ(16u, le32(loop, 0));
	EXPECT_EQ(0xFFFFFFFFu, le32(loop, 8));
	EXPECT_EQ((u16)-8, le16(loop, 12));
	const u8 *book = at(le64(wav, 24), 264);
	EXPECT_EQ(2u, le32(book, 0));
	EXPECT_EQ(2u, le32(book, 4));
	EXPECT_EQ((u16)-4000, le16(book, 8));
	EXPECT_EQ((u16)(31 * 311 - 4000), le16(book, 8 + 62));
	const u8 *raw = at(le64(snd1, 16), 32);
	EXPECT_EQ(0x480u, le64(raw, 0));
	EXPECT_EQ(1, raw[12]);
	EXPECT_EQ(0u, le64(raw, 24)); // a raw wave has no book
	const u8 *rloop = at(le64(raw, 16), 12);
	EXPECT_EQ(400u, le32(rloop, 4));
	// The ADPCM wave without a loop keeps a null loop and shares the book.
	const u8 *inst1 = at(le64(b1, 24), 16 + 16);
	const u8 *snd2 = at(le64(inst1, 16), 32);
	const u8 *wav2 = at(le64(snd2, 16), 32);
	EXPECT_EQ(0u, le64(wav2, 16));
	EXPECT_EQ(le64(wav, 24), le64(wav2, 24));
	free(out);
}

TEST(PreprocessAudio, BankFilesWithOffsetsOutsideAreRefused)
{
	Bytes in = buildSoundBank(sampleSoundBank());
	struct Case {
		const char *what;
		size_t at;
		u32 value;
	} cases[] = {
		{ "bank outside", 4, 0x7FFFFFF0 },
		{ "bank count", 2, 0x7FFF },
		{ "negative bank count", 2, 0x8000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Bytes bad = in;
		if (c.at == 2) {
			putBE16(bad, 2, (u16)c.value);
		} else {
			putBE32(bad, c.at, c.value);
		}
		u32 size = 7;
		EXPECT_EQ(nullptr, preprocessALBankFile(bad.data(), (u32)bad.size(), &size));
		EXPECT_EQ(0u, size);
	}
	// A zero-filled segment is an empty bank file.
	Bytes zero(4096, 0);
	u32 size = 0;
	u8 *out = preprocessALBankFile(zero.data(), (u32)zero.size(), &size);
	ASSERT_NE(nullptr, out);
	EXPECT_EQ(16u, size);
	free(out);
}

} // namespace
