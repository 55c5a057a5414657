/*
 * The texture decoders against an independent encoder (tex_encoder.py,
 * written from the format's description), refused streams, and the edge
 * cases of the format: Huffman tables, run-length copies, 0-bit reads, the
 * LOD size cache, configuration formats and odd-row reordering.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "tex_cases.h"

namespace {

using texcases::Case;
using texcases::BitWriter;
using texcases::decode;

const std::vector<Case> &encoded()
{
	static std::vector<Case> cases = texcases::load("cases");
	return cases;
}

const std::vector<Case> &badStreams()
{
	static std::vector<Case> cases = texcases::load("bad");
	return cases;
}

std::string hexDiff(const std::vector<uint8_t> &want, const std::vector<uint8_t> &got)
{
	for (size_t i = 0; i < want.size() && i < got.size(); i++) {
		if (want[i] != got[i]) {
			char buf[96];
			snprintf(buf, sizeof(buf), "first difference at byte %zu: want %02x got %02x", i, want[i], got[i]);
			return buf;
		}
	}
	return "sizes " + std::to_string(want.size()) + " / " + std::to_string(got.size());
}

class TexDecompTest : public ::testing::Test {
protected:
	void SetUp() override { surfaceReset(); }
};

TEST_F(TexDecompTest, EveryEncodedBlobDecodesToTheEncodersBytes)
{
	const std::vector<Case> &cases = encoded();
	ASSERT_GT(cases.size(), 200u) << "the python encoder did not run";
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		surfaceReset();
		texcases::Decoded d = decode(c.blob);
		ASSERT_EQ(d.bytes, (int32_t)c.expect.size()) << c.name;
		EXPECT_EQ(d.bytes % 8, 0);
		EXPECT_TRUE(d.data == c.expect) << hexDiff(c.expect, d.data);
		if (d.data != c.expect) {
			textureconfig cfg = {};
			cfg.format = (uint8_t)c.record[3];
			cfg.depth = (uint8_t)c.record[4];
			int format = texConfigToFormat(&cfg);
			texcases::savePng("tex_" + c.name + "_want", format, c.record[0], c.record[1], c.expect);
			texcases::savePng("tex_" + c.name + "_got", format, c.record[0], c.record[1], d.data);
		}
		ASSERT_TRUE(c.hasRecord);
		const tex &r = d.record;
		EXPECT_EQ(r.width, c.record[0]);
		EXPECT_EQ(r.height, c.record[1]);
		EXPECT_EQ(r.numlods, c.record[2]);
		EXPECT_EQ(r.gbiformat, c.record[3]);
		EXPECT_EQ(r.depth, c.record[4]);
		EXPECT_EQ(r.lutmodeindex, c.record[5]);
		if (c.record[6] >= 0) {
			EXPECT_EQ(r.unk0a, c.record[6]);
		}
		EXPECT_EQ(r.hasloddata, c.record[7]);
	}
}

TEST_F(TexDecompTest, RefusesBadStreams)
{
	const std::vector<Case> &cases = badStreams();
	ASSERT_GE(cases.size(), 14u);
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(c.fail);
		EXPECT_EQ(decode(c.blob).bytes, 0);
	}
}

/* A blob cut short anywhere is refused, unless only bytes the decoder never
 * reads were cut (the realignment byte after the last image). */
TEST_F(TexDecompTest, TruncationAtEveryByteFailsOrChangesNothing)
{
	int refused = 0;
	for (const Case &c : encoded()) {
		for (size_t len = 1; len < c.blob.size(); len++) {
			std::vector<uint8_t> cut(c.blob.begin(), c.blob.begin() + len);
			surfaceReset();
			texcases::Decoded d = decode(cut);
			if (d.bytes == 0) {
				refused++;
			} else {
				ASSERT_TRUE(d.data == c.expect) << c.name << " cut to " << len;
			}
		}
	}
	EXPECT_GT(refused, 1000);
}

TEST_F(TexDecompTest, SmallDestinationRefusesInsteadOfOverflowing)
{
	for (const Case &c : encoded()) {
		if (c.expect.size() < 16) {
			continue;
		}
		// Room for the record and less than the decoded bytes.
		texcases::Decoded d = decode(c.blob, 1, 32 + c.expect.size() - 8);
		EXPECT_EQ(d.bytes, 0) << c.name;
	}
}

/* Format 7, w x 1, method 6: a lookup of the given entries, then a Huffman
 * table of the given frequencies coding indices as the given bit string. */
std::vector<uint8_t> huffmanBlob(const std::vector<uint8_t> &entries, const std::vector<uint8_t> &freqs,
	const char *codes, int width)
{
	BitWriter w;
	w.put(7, 4), w.put(width, 8), w.put(1, 8), w.put(6, 4);
	w.put(entries.size(), 11);
	for (uint8_t e : entries) {
		w.put(e, 8);
	}
	for (uint8_t f : freqs) {
		w.put(f, 8);
	}
	w.code(codes);
	return w.blob(0x01);
}

TEST_F(TexDecompTest, HuffmanTablesGiveTheirCodes)
{
	struct Row {
		std::vector<uint8_t> freqs;
		const char *codes; // symbols 0, 1, 2, (3) in order
		std::vector<uint8_t> texels;
	} rows[] = {
		{{5, 1, 1}, "0" "10" "11" "0", {10, 20, 30, 10}},
		{{1, 1, 1, 1}, "11" "10" "00" "01", {10, 20, 30, 40}},
		{{3, 1, 2, 4}, "10" "110" "111" "0", {10, 20, 30, 40}},
	};
	for (const Row &r : rows) {
		std::vector<uint8_t> entries{10, 20, 30, 40};
		entries.resize(r.freqs.size());
		texcases::Decoded d = decode(huffmanBlob(entries, r.freqs, r.codes, 4));
		ASSERT_EQ(d.bytes, 8) << r.codes;
		EXPECT_EQ(std::vector<uint8_t>(d.data.begin(), d.data.begin() + 4), r.texels) << r.codes;
	}
}

TEST_F(TexDecompTest, RunLengthReferenceAtDistanceZeroRepeatsThePreviousElement)
{
	BitWriter w;
	w.put(7, 4), w.put(5, 8), w.put(1, 8), w.put(4, 4);
	w.put(1, 3), w.put(1, 3), w.put(8, 4); // minimum run (1+1+8+1)/9 rounded up = 2
	w.put(0, 1), w.put(7, 8);
	w.put(1, 1), w.put(0, 1), w.put(0, 1), w.put(9, 8); // copy 0 + 2, then a literal
	w.put(0, 1), w.put(5, 8);
	texcases::Decoded d = decode(w.blob(0x01));
	ASSERT_EQ(d.bytes, 8);
	EXPECT_EQ(std::vector<uint8_t>(d.data.begin(), d.data.begin() + 5), (std::vector<uint8_t>{7, 7, 7, 9, 5}));
}

TEST_F(TexDecompTest, SingleEntryLookupReadsZeroBitIndices)
{
	BitWriter w;
	w.put(7, 4), w.put(3, 8), w.put(2, 8), w.put(5, 4);
	w.put(1, 11), w.put(0x42, 8);
	texcases::Decoded d = decode(w.blob(0x01));
	ASSERT_EQ(d.bytes, 16);
	for (int y = 0; y < 2; y++) {
		for (int x = 0; x < 3; x++) {
			EXPECT_EQ(d.data[y * 8 + x], 0x42);
		}
	}
	texSetBitstring(d.data.data(), 1);
	EXPECT_EQ(texReadBits(0), 0u);
	EXPECT_EQ(texReadBits(4), 0x4u); // nothing was consumed by the 0-bit read
}

TEST_F(TexDecompTest, MethodsZeroAndOneDecodeIdentically)
{
	std::vector<uint8_t> blobs[2];
	for (int m = 0; m < 2; m++) {
		BitWriter w;
		w.put(1, 4), w.put(3, 8), w.put(2, 8), w.put(m, 4);
		for (int i = 0; i < 6; i++) {
			w.put(0x1234 * (i + 1), 16);
		}
		blobs[m] = w.blob(0x01);
	}
	texcases::Decoded a = decode(blobs[0]), b = decode(blobs[1]);
	ASSERT_EQ(a.bytes, 16);
	EXPECT_EQ(a.data, b.data);
	EXPECT_EQ(a.data[0], 0x12);
	EXPECT_EQ(a.data[1], 0x34);
}

TEST_F(TexDecompTest, LodSizeCacheWrapsAfter150Textures)
{
	auto blob = [](int w0) {
		BitWriter w;
		w.put(7, 4), w.put(w0, 8), w.put(1, 8), w.put(0, 4);
		for (int i = 0; i < w0; i++) {
			w.put(i, 8);
		}
		w.put(0, 8 - (w.n ? w.n : 8)); // realign: a partial byte is dropped
		w.put(0, 8);
		w.put(7, 4), w.put(3, 8), w.put(5, 8), w.put(0, 4);
		for (int i = 0; i < 15; i++) {
			w.put(i, 8);
		}
		return w.blob(0x82);
	};
	for (int i = 0; i < 150; i++) {
		ASSERT_GT(decode(blob(4), 100 + i).bytes, 0);
	}
	EXPECT_EQ(g_TexCacheCount, 0);
	EXPECT_EQ(g_TexCacheItems[149].texturenum, 249);
	ASSERT_GT(decode(blob(4), 500).bytes, 0);
	EXPECT_EQ(g_TexCacheCount, 1);
	EXPECT_EQ(g_TexCacheItems[0].texturenum, 500);
	EXPECT_EQ(g_TexCacheItems[0].widths[0], 3);
	EXPECT_EQ(g_TexCacheItems[0].heights[0], 5);
	// Texture 100 was in entry 0 and is no longer found: its level 1 is 1 x 1.
	tex t = {};
	t.texturenum = 100;
	t.hasloddata = 1;
	t.width = 4;
	EXPECT_EQ(texGetWidthAtLod(&t, 1), 1);
	t.texturenum = 500;
	EXPECT_EQ(texGetWidthAtLod(&t, 1), 3);
	EXPECT_EQ(texGetHeightAtLod(&t, 1), 5);
}

TEST_F(TexDecompTest, ConfigurationFormats)
{
	struct Row {
		int gbi, depth, format;
	} rows[] = {
		{0, 0, 10}, {0, 1, 9}, {0, 2, 1}, {0, 3, 0}, {2, 0, 12}, {2, 1, 11}, {2, 2, 7}, {3, 0, 6},
		{3, 1, 5}, {3, 2, 4}, {3, 3, 7}, {4, 0, 8}, {4, 1, 7}, {1, 0, 7}, {7, 3, 7},
	};
	for (const Row &r : rows) {
		textureconfig c = {};
		c.format = (uint8_t)r.gbi;
		c.depth = (uint8_t)r.depth;
		EXPECT_EQ(texConfigToFormat(&c), r.format) << r.gbi << "/" << r.depth;
	}
}

TEST_F(TexDecompTest, OddRowsAreReorderedWithinTheBuffer)
{
	// Format 0, width 4: four words a row; odd rows swap words 0<->2, 1<->3.
	uint32_t words[12];
	for (uint32_t i = 0; i < 12; i++) {
		words[i] = i;
	}
	texSwizzleInternal((uint8_t *)words, 4, 3, 0, sizeof(words));
	EXPECT_EQ((std::vector<uint32_t>(words, words + 12)),
		(std::vector<uint32_t>{0, 1, 2, 3, 6, 7, 4, 5, 8, 9, 10, 11}));
	// Format 7, width 8: two words a row, swapped in odd rows; the buffer ends
	// inside row 3, which is left alone.
	uint32_t small[7];
	for (uint32_t i = 0; i < 7; i++) {
		small[i] = i;
	}
	texSwizzleInternal((uint8_t *)small, 8, 4, 7, sizeof(small));
	EXPECT_EQ((std::vector<uint32_t>(small, small + 7)), (std::vector<uint32_t>{0, 1, 3, 2, 4, 5, 6}));
}

} // namespace
