/*
 * Texture selection and render modes: the render-mode table, untextured
 * drawing, level counts, load lengths, palette loads from the record, the
 * LOD size cache for explicit levels, and unresolved words.
 */
#include <gtest/gtest.h>

#include "tex_cases.h"

namespace {

using texcases::plainBlob;
using texcases::TexRom;

enum { TEX_CI8 = 1, TEX_EXPLICIT, TEX_RGBA16, TEX_EMPTY = 5 };

std::vector<std::vector<uint8_t>> selectBlobs()
{
	std::vector<std::vector<uint8_t>> b(7);
	b[TEX_CI8] = texcases::palettedBlob(9, 32, 32, 256);
	b[TEX_EXPLICIT] = plainBlob(1, {{8, 8}, {5, 3}}, 2, true, 0xf801);
	b[TEX_RGBA16] = plainBlob(1, {{32, 32}}, 1, false, 0x07c1);
	b[6] = plainBlob(1, {{2, 2}}, 1, false, 1);
	return b;
}

struct Out {
	Gfx cmds[128];
	int n = 0;
	std::vector<uint32_t> ops() const
	{
		std::vector<uint32_t> v;
		for (int i = 0; i < n; i++) {
			v.push_back((uint32_t)cmds[i].words.w0 >> 24);
		}
		return v;
	}
	const Gfx *find(uint32_t opcode, int nth = 0) const
	{
		for (int i = 0; i < n; i++) {
			if (((uint32_t)cmds[i].words.w0 >> 24) == opcode && nth-- == 0) {
				return &cmds[i];
			}
		}
		return nullptr;
	}
	int count(uint32_t opcode) const
	{
		int c = 0;
		for (int i = 0; i < n; i++) {
			c += ((uint32_t)cmds[i].words.w0 >> 24) == opcode;
		}
		return c;
	}
};

Out select(textureconfig *c, u32 mode, s32 depthkind, u32 ulst, s32 setmode)
{
	Out o;
	Gfx *pos = o.cmds;
	texSelect(&pos, c, mode, depthkind, ulst, setmode, nullptr);
	o.n = (int)(pos - o.cmds);
	return o;
}

textureconfig config(uintptr_t word, int w, int h, int level, int format, int depth)
{
	textureconfig c = {};
	c.texturenum = word;
	c.width = (uint8_t)w;
	c.height = (uint8_t)h;
	c.level = (uint8_t)level;
	c.format = (uint8_t)format;
	c.depth = (uint8_t)depth;
	return c;
}

class TexSelectTest : public ::testing::Test {
protected:
	TexRom rom{selectBlobs()};
	uint8_t pixels[8192] = {};
	void TearDown() override { texSetSegments(nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(TexSelectTest, RenderModeTable)
{
	struct Row {
		int mode, depthkind;
		uint32_t one, two;
	} rows[] = {
		{2, 0, 0x5041c8, 0xc1841c8}, {2, 1, 0x5049d8, 0xc1849d8}, {2, 2, 0x504dd8, 0xc184dd8},
		{2, 5, 0x504dd8, 0xc184dd8}, {2, -3, 0x5049d8, 0xc1849d8}, {3, 0, 0x553048, 0xc193048},
		{3, 2, 0x553078, 0xc193078}, {4, 0, 0x504340, 0xc184340}, {4, 1, 0x504b50, 0xc184b50},
		{1, 0, 0x552048, 0xc192048}, {1, 1, 0x552078, 0xc192078}, {0, 2, 0x552d58, 0xc192d58},
	};
	for (const Row &r : rows) {
		for (int cycles : {1, 2}) {
			Gfx g[3];
			Gfx *pos = g;
			texSetRenderMode(&pos, r.mode, cycles, r.depthkind);
			ASSERT_EQ(pos - g, 3);
			EXPECT_EQ(g[0].words.w0, 0xe7000000u);
			EXPECT_EQ(g[1].words.w0, 0xba001402u);
			EXPECT_EQ(g[1].words.w1, cycles == 1 ? 0u : 0x100000u);
			EXPECT_EQ(g[2].words.w0, 0xb900031du);
			EXPECT_EQ(g[2].words.w1, cycles == 1 ? r.one : r.two) << r.mode << "/" << r.depthkind;
		}
	}
}

TEST_F(TexSelectTest, NullConfigurationDrawsWithoutTexture)
{
	Out o = select(nullptr, 2, 2, 2, 1);
	ASSERT_EQ(o.n, 5);
	EXPECT_EQ(o.ops(), (std::vector<uint32_t>{0xe7, 0xba, 0xb9, 0xbb, 0xfc}));
	EXPECT_EQ(o.cmds[2].words.w1, 0x504dd8u);
	EXPECT_EQ(o.cmds[3].words.w0, 0xbb020001u); // depth kind 2 in bits 16..23
	EXPECT_EQ(o.cmds[3].words.w1, 0xffffffffu);
	EXPECT_EQ(o.cmds[4].words.w0, 0xfcffffffu);
	EXPECT_EQ(o.cmds[4].words.w1, 0xfffe793cu);
	EXPECT_EQ(select(nullptr, 2, 1, 2, 1).cmds[3].words.w0, 0xbb000001u);
}

TEST_F(TexSelectTest, LevelCountsAndLoadLengths)
{
	// Nine levels ask for six tiles; the texture command counts them.
	textureconfig nine = config((uintptr_t)pixels, 32, 32, 9, 0, 2);
	Out o = select(&nine, 2, 1, 2, 1);
	EXPECT_EQ(o.count(GBI_SETTILESIZE), 6);
	EXPECT_EQ(o.find(GBI_TEXTURE)->words.w0, 0xbb002801u);
	for (int t = 0; t < 6; t++) {
		EXPECT_EQ(o.find(GBI_SETTILESIZE, t)->words.w1 >> 24, (uintptr_t)t);
	}
	// 32 + 16 + 8 + 4 + 2 + 1 rows: the last level is 1 x 1.
	EXPECT_EQ(o.find(GBI_SETTILESIZE, 5)->words.w1, 0x05002002u);
	EXPECT_EQ(o.find(GBI_LOADBLOCK)->words.w1, 0x0755b000u); // 1024+256+64+16+8+4 units - 1

	// One RGBA16 level of 32 x 32: 1024 units on tile 7, a tile line of 8.
	textureconfig rgba = config((uintptr_t)pixels, 32, 32, 0, 0, 2);
	o = select(&rgba, 2, 0, 0, 1);
	EXPECT_EQ(o.find(GBI_LOADBLOCK)->words.w1, 0x073ff000u);
	EXPECT_EQ(o.find(GBI_SETTILE)->words.w0, 0xf5101000u);
	EXPECT_EQ(o.find(GBI_SETTILE)->words.w1, (uintptr_t)(5 << 14 | 5 << 4));
	EXPECT_EQ(o.find(GBI_SETCOMBINE)->words.w0, 0xfc121824u);
	EXPECT_EQ(o.find(GBI_SETTIMG)->words.w1, (uintptr_t)pixels);
	// Without the setup flag only the image, load and pipe sync are written.
	EXPECT_EQ(select(&rgba, 2, 0, 0, 0).ops(), (std::vector<uint32_t>{0xfd, 0xe6, 0xf3, 0xe7}));
	// 32-bit textures load through tile 5 at depth 3.
	textureconfig rgba32 = config((uintptr_t)pixels, 4, 4, 0, 0, 3);
	EXPECT_EQ(select(&rgba32, 2, 0, 0, 0).ops(), (std::vector<uint32_t>{0xfd, 0xf5, 0xe6, 0xf3, 0xe7}));
}

TEST_F(TexSelectTest, PaletteLoadComesFromTheRecord)
{
	textureconfig ci = config(TEX_CI8, 32, 32, 0, 2, 1);
	Out o = select(&ci, 2, 1, 0, 1);
	EXPECT_EQ(ci.unk0b, 1);
	// n = 512: 1023 - 255 is not below it, so c = 0 and s runs 512..767.
	const Gfx *tlut = o.find(GBI_LOADTLUT);
	ASSERT_NE(tlut, nullptr);
	EXPECT_EQ(tlut->words.w0, 0xf0800000u);
	EXPECT_EQ(tlut->words.w1, 0x06bfc000u);
	EXPECT_EQ(o.find(GBI_SETTIMG)->words.w0, 0xfd500000u);
	EXPECT_EQ(o.find(GBI_SETOTHERMODE_H, 1)->words.w1, 0u);      // tile texture mode
	EXPECT_EQ(o.find(GBI_SETOTHERMODE_H, 2)->words.w1, 0x8000u); // the record's LUT mode
	EXPECT_EQ(o.find(GBI_SETCOMBINE)->words.w1, 0xff33ffffu);

	// A paletted configuration without a record loads no palette.
	textureconfig loose = config((uintptr_t)pixels, 32, 32, 0, 2, 1);
	EXPECT_EQ(select(&loose, 2, 1, 0, 1).find(GBI_LOADTLUT), nullptr);
}

TEST_F(TexSelectTest, ExplicitLevelsUseTheLodSizeCache)
{
	textureconfig c = config(TEX_EXPLICIT, 8, 8, 2, 0, 2);
	Out o = select(&c, 2, 1, 0, 1);
	ASSERT_EQ(o.count(GBI_SETTILESIZE), 2);
	EXPECT_EQ(o.find(GBI_SETTILESIZE, 0)->words.w1, 0x0001c01cu);
	EXPECT_EQ(o.find(GBI_SETTILESIZE, 1)->words.w1, 0x01010008u); // 5 x 3, not 4 x 4
	// Load length from the record: 8 x 8 and 5 x 3 levels (16 + 6 words).
	EXPECT_EQ(o.find(GBI_LOADBLOCK)->words.w1, (uintptr_t)(0x07000000u | (88 - 1) << 12));
	EXPECT_EQ(o.find(GBI_SETTILE, 1)->words.w0 & 0x1ff, 16u); // the second level after 8 rows of 2 words
}

TEST_F(TexSelectTest, UnresolvedWordsDrawThePlaceholder)
{
	textureconfig empty = config(TEX_EMPTY, 8, 8, 0, 0, 2);
	Out o = select(&empty, 2, 1, 0, 0);
	EXPECT_EQ(empty.texturenum, (uintptr_t)TEX_EMPTY);
	EXPECT_EQ(o.find(GBI_SETTIMG)->words.w1, (uintptr_t)texGetPlaceholder());
}

} // namespace
