/*
 * Texture pools and loading: which words are references, pools and their
 * free-space rules, the shared pool's blocks in the stage pool, display
 * lists and configurations, sources (public images, legacy blobs, the ROM),
 * refusals resolving to the placeholder, and the stage reset of the tables.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "preprocess.h"
#include "rom_fixture.h"
#include "tex_cases.h"

namespace {

using texcases::Case;
using texcases::TexRom;

const std::vector<Case> &stageCases()
{
	static std::vector<Case> cases = texcases::load("stage");
	return cases;
}

/* Blobs by number: the stage cases at 0.., the given extra ones, the rest empty. */
std::vector<std::vector<uint8_t>> blobs(size_t count, std::vector<std::pair<int, std::vector<uint8_t>>> extra = {})
{
	std::vector<std::vector<uint8_t>> b(count);
	for (size_t i = 0; i < stageCases().size() && i < count; i++) {
		b[i] = stageCases()[i].blob;
	}
	for (auto &e : extra) {
		b[e.first] = e.second;
	}
	return b;
}

struct PrivatePool {
	std::vector<uint8_t> mem;
	texpool pool;
	explicit PrivatePool(size_t len) : mem(len + 16)
	{
		texInitPool(&pool, mem.data(), (int32_t)len);
	}
};

const uint8_t *placeholder()
{
	return texGetPlaceholder();
}

class TexLoadTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_GE(stageCases().size(), 13u) << "the python encoder did not run";
		texSetSourceHooks(nullptr, nullptr);
	}
	void TearDown() override
	{
		texSetSourceHooks(nullptr, nullptr);
		texSetSegments(nullptr, nullptr, nullptr, nullptr);
	}
};

TEST_F(TexLoadTest, OnlyReferenceWordsAreResolved)
{
	TexRom rom(blobs(300, {{291, stageCases()[3].blob}}));
	struct Row {
		uint64_t word;
		bool resolved;
	} rows[] = {
		{0xabcd0123u, true},
		{0x00000123u, true},
		{0x12340123u, false},
		{0xabce0123u, false},
		{0x1abcd0123ull, false},
	};
	for (const Row &r : rows) {
		PrivatePool p(64 * 1024);
		uintptr_t word = (uintptr_t)r.word;
		texLoad(&word, &p.pool, 0);
		if (r.resolved) {
			tex *t = texFindInPool(291, &p.pool);
			ASSERT_NE(t, nullptr) << std::hex << r.word;
			EXPECT_EQ(word, (uintptr_t)t->data);
			EXPECT_TRUE(std::vector<uint8_t>(t->data, t->data + stageCases()[3].expect.size())
				== stageCases()[3].expect);
		} else {
			EXPECT_EQ(word, (uintptr_t)r.word);
			EXPECT_EQ(texFindInPool(291, &p.pool), nullptr);
		}
	}
}

TEST_F(TexLoadTest, SecondLoadIntoOnePoolReusesTheFirstDecode)
{
	TexRom rom(blobs(20));
	PrivatePool p(64 * 1024);
	uintptr_t a = 4, b = 0xabcd0004u;
	texLoad(&a, &p.pool, 0);
	uint8_t *left = texGetPoolLeftPos(&p.pool);
	texLoad(&b, &p.pool, 0);
	EXPECT_EQ(a, b);
	EXPECT_EQ(texGetPoolLeftPos(&p.pool), left);
	// The number word sits in front of the data.
	uint16_t num;
	memcpy(&num, (uint8_t *)a - 8, 2);
	EXPECT_EQ(num, 4);

	uintptr_t c = 4, d = 4;
	texLoad(&c, nullptr, 0);
	uint32_t stagefree = mempGetPoolFree(MEMPOOL_STAGE, MEMBANK_ONBOARD);
	texLoad(&d, nullptr, 0);
	EXPECT_EQ(c, d);
	EXPECT_EQ(mempGetPoolFree(MEMPOOL_STAGE, MEMBANK_ONBOARD), stagefree);
	EXPECT_NE(c, a);
}

TEST_F(TexLoadTest, NumbersAbove3566AreNeverLoaded)
{
	TexRom rom(blobs(3569, {{3566, stageCases()[1].blob}, {3567, stageCases()[2].blob}}));
	PrivatePool p(64 * 1024);
	uintptr_t w3566 = 3566, w3567 = 3567;
	texLoad(&w3566, &p.pool, 0);
	texLoad(&w3567, &p.pool, 0);
	ASSERT_NE(texFindInPool(3566, &p.pool), nullptr);
	EXPECT_EQ(w3566, (uintptr_t)texFindInPool(3566, &p.pool)->data);
	EXPECT_EQ(w3567, 3567u);

	textureconfig configs[2] = {};
	configs[0].texturenum = 3566;
	configs[1].texturenum = 3567;
	texLoadFromConfigs(configs, 2, &p.pool, 0x100);
	EXPECT_EQ(configs[0].texturenum, w3566);
	EXPECT_EQ(configs[0].unk0b, 1);
	EXPECT_EQ(configs[1].texturenum, 3567u + 0x100);
	EXPECT_EQ(configs[1].unk0b, 0);
}

TEST_F(TexLoadTest, PrivatePoolFreeBytesDecideByMethod)
{
	TexRom rom(blobs(20));
	const int plain = 0, zlib = 9; // a non-zlib and a zlib stage blob
	ASSERT_FALSE(stageCases()[plain].blob[0] & 0x40);
	ASSERT_TRUE(stageCases()[zlib].blob[0] & 0x40);
	struct Row {
		int free, num;
		bool loads;
	} rows[] = {{4299, plain, false}, {4300, plain, true}, {4299, zlib, true}, {2599, zlib, false}, {2600, zlib, true}};
	for (const Row &r : rows) {
		std::vector<uint8_t> mem(8192);
		texpool pool;
		texInitPool(&pool, mem.data(), 8192);
		pool.leftpos = (uint8_t *)pool.rightpos - r.free;
		ASSERT_EQ(texGetPoolFreeBytes(&pool), r.free);
		uintptr_t word = (uintptr_t)r.num;
		texLoad(&word, &pool, 0);
		if (r.loads) {
			ASSERT_NE(texFindInPool(r.num, &pool), nullptr) << r.free;
			EXPECT_EQ(word, (uintptr_t)texFindInPool(r.num, &pool)->data);
		} else {
			// Refused for space: the word names the transparent placeholder.
			EXPECT_EQ(word, (uintptr_t)placeholder()) << r.free;
			EXPECT_EQ(texFindInPool(r.num, &pool), nullptr);
		}
	}
	uint16_t num;
	memcpy(&num, placeholder() - 8, 2);
	EXPECT_EQ(num & 0xfff, 0xfff);
	EXPECT_EQ(placeholder()[0] | placeholder()[1] | placeholder()[2] | placeholder()[3], 0);
}

TEST_F(TexLoadTest, EmptySlotsAndRefusedStreams)
{
	std::vector<uint8_t> bad = {0x01, 0x7f, 0xff}; // cut short in its first image
	TexRom rom(blobs(20, {{12, {}}, {15, bad}}));
	PrivatePool p(64 * 1024);
	uintptr_t empty = 12, beyond = 25, refused = 15;
	texLoad(&empty, &p.pool, 0);
	texLoad(&beyond, &p.pool, 0);
	EXPECT_EQ(empty, 12u);
	EXPECT_EQ(beyond, 25u); // past the list's last entry
	uint8_t *left = texGetPoolLeftPos(&p.pool);
	texLoad(&refused, &p.pool, 0);
	EXPECT_EQ(refused, (uintptr_t)placeholder());
	tex *t = texFindInPool(15, &p.pool);
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(t->width, 1);
	EXPECT_EQ(t->height, 1);
	EXPECT_EQ(texGetPoolLeftPos(&p.pool), left + 8); // a number word, no data
	uintptr_t again = 15;
	texLoad(&again, &p.pool, 0);
	EXPECT_EQ(again, refused);

	// An image command never keeps an unresolved number.
	Gfx gdl[4] = {};
	gdl[0].words.w0 = 0xfd100000u;
	gdl[0].words.w1 = 0xabcd000cu; // empty slot 12
	gdl[1].words.w0 = 0xfd100000u;
	gdl[1].words.w1 = 0xabce0003u;
	gdl[2].words.w0 = 0xb8000000u;
	gdl[3].words.w0 = 0xfd100000u;
	gdl[3].words.w1 = 0xabcd0003u; // after the end of the list
	texLoadFromDisplayList(gdl, sizeof(gdl), &p.pool, 0);
	EXPECT_EQ(gdl[0].words.w1, (uintptr_t)placeholder());
	EXPECT_EQ(gdl[1].words.w1, 0xabce0003u);
	EXPECT_EQ(gdl[3].words.w1, 0xabcd0003u);
	// Without an end command the walk stops at the buffer's end.
	Gfx two[2] = {};
	two[1].words.w0 = 0xfd100000u;
	two[1].words.w1 = 0xabcd0003u;
	texLoadFromDisplayList(two, sizeof(Gfx), &p.pool, 0);
	EXPECT_EQ(two[1].words.w1, 0xabcd0003u);
	texLoadFromDisplayList(two, sizeof(two), &p.pool, 0);
	EXPECT_EQ(two[1].words.w1, (uintptr_t)texFindInPool(3, &p.pool)->data);
}

TEST_F(TexLoadTest, SharedPoolTakesOneStageBlockPerTexture)
{
	TexRom rom(blobs(20), 64 * 1024);
	uintptr_t a = 2, b = 10;
	uint32_t before = mempGetPoolFree(MEMPOOL_STAGE, MEMBANK_ONBOARD);
	texLoad(&a, nullptr, 0);
	texLoad(&b, nullptr, 0);
	tex *ta = texFindInPool(2, nullptr), *tb = texFindInPool(10, nullptr);
	ASSERT_TRUE(ta && tb);
	EXPECT_EQ(g_TexSharedPool.end, ta); // the head, in load order
	EXPECT_EQ(ta->next, tb);
	EXPECT_EQ(tb->next, nullptr);
	EXPECT_EQ(g_TexSharedPool.start, tb);
	EXPECT_EQ(g_TexSharedPool.rightpos, tb);
	EXPECT_EQ(a, (uintptr_t)ta->data);
	EXPECT_EQ(ta->data, (uint8_t *)ta + 40);
	const Case &cb = stageCases()[10];
	EXPECT_TRUE(std::vector<uint8_t>(tb->data, tb->data + cb.expect.size()) == cb.expect);
	uint32_t used = ((uint32_t)stageCases()[2].expect.size() + 79) / 16 * 16 + ((uint32_t)cb.expect.size() + 79) / 16 * 16;
	EXPECT_EQ(before - mempGetPoolFree(MEMPOOL_STAGE, MEMBANK_ONBOARD), used);

	// A stage pool without room refuses to the placeholder.
	g_MempOnboardPools[MEMPOOL_STAGE].rightpos = g_MempOnboardPools[MEMPOOL_STAGE].leftpos + 2000;
	uintptr_t c = 5;
	texLoad(&c, nullptr, 0);
	EXPECT_EQ(c, (uintptr_t)placeholder());
}

int32_t s_publicSource(int32_t num, modtexrgba32source *src)
{
	if (num == 7) {
		return -1;
	}
	if (num != 6) {
		return 0;
	}
	src->width = 3;
	src->height = 2;
	src->stride_pixels = 4;
	src->data_size = 4 * 2 * 4;
	src->pixels = (uint32_t *)calloc(8, 4);
	for (int i = 0; i < 8; i++) {
		src->pixels[i] = 0x11223300u + (uint32_t)i;
	}
	return 1;
}

int32_t s_legacyBlob(int32_t num, void *buffer, int32_t size)
{
	if (num != 8) {
		return 0;
	}
	const std::vector<uint8_t> &b = stageCases()[1].blob;
	if ((int32_t)b.size() > size) {
		return 0;
	}
	memcpy(buffer, b.data(), b.size());
	return (int32_t)b.size();
}

TEST_F(TexLoadTest, PublicImagesAndLegacyBlobsComeFirst)
{
	TexRom rom(blobs(20));
	texSetSourceHooks(s_publicSource, s_legacyBlob);
	for (bool shared : {false, true}) {
		SCOPED_TRACE(shared ? "shared" : "private");
		PrivatePool p(64 * 1024);
		texpool *pool = shared ? nullptr : &p.pool;
		uintptr_t pub = 6, failed = 7, legacy = 8;
		texLoad(&pub, pool, 0);
		texLoad(&failed, pool, 0);
		texLoad(&legacy, pool, 0);
		tex *t = texFindInPool(6, pool);
		ASSERT_NE(t, nullptr);
		EXPECT_EQ(pub, (uintptr_t)t->data);
		EXPECT_EQ(t->width, 3);
		EXPECT_EQ(t->height, 2);
		EXPECT_EQ(t->gbiformat, 0);
		EXPECT_EQ(t->depth, 3);
		EXPECT_EQ(t->numlods, 1);
		uint32_t px;
		memcpy(&px, t->data + 4 * 5, 4);
		EXPECT_EQ(px, 0x11223305u);
		EXPECT_EQ(failed, (uintptr_t)placeholder());
		// Texture 8 decodes the legacy blob (the ROM holds another one there).
		tex *l = texFindInPool(8, pool);
		ASSERT_NE(l, nullptr);
		const Case &c = stageCases()[1];
		EXPECT_TRUE(std::vector<uint8_t>(l->data, l->data + c.expect.size()) == c.expect);
	}
}

TEST_F(TexLoadTest, StageResetRestoresTablesAndClearsRecords)
{
	TexRom rom(blobs(20));
	std::vector<textureconfig> wallhits(18);
	for (size_t i = 0; i < wallhits.size(); i++) {
		wallhits[i].texturenum = i % 5;
		wallhits[i].width = 8;
		wallhits[i].height = 8;
	}
	std::vector<texturepair> pairs(15);
	for (size_t i = 0; i < pairs.size(); i++) {
		pairs[i] = {(uintptr_t)(i % 3), 0xabcd0000u + (uintptr_t)(i % 4 + 3)};
	}
	texSetStageTableSource(4, wallhits.data());
	texSetStageTableSource(3, pairs.data());
	for (int stage = 0; stage < 2; stage++) {
		g_MempOnboardPools[MEMPOOL_STAGE].leftpos = g_MempOnboardPools[MEMPOOL_STAGE].start;
		g_MempOnboardPools[MEMPOOL_STAGE].rightpos = g_MempOnboardPools[MEMPOOL_STAGE].end;
		surfaceReset();
		texReset();
		ASSERT_NE(g_TexWallhitConfigs, nullptr);
		EXPECT_EQ(g_TexNumConfigs, 204);
		EXPECT_EQ(g_TexBeamConfigs, g_TexWallhitConfigs + 18);
		EXPECT_EQ(g_TexRadarConfigs, g_TexWallhitConfigs + 203);
		EXPECT_EQ(memcmp(g_TexWallhitConfigs, wallhits.data(), 18 * sizeof(textureconfig)), 0) << stage;
		for (int i = 0; i < 204; i++) {
			ASSERT_EQ(g_TexWords[i], nullptr) << stage;
		}
		// The explosion pairs are loaded into the shared pool.
		EXPECT_EQ(g_ExplosionTexturePairs[0].texturenum1, (uintptr_t)texFindInPool(0, nullptr)->data);
		EXPECT_EQ(g_ExplosionTexturePairs[14].texturenum2, (uintptr_t)texFindInPool(5, nullptr)->data);
		// The built-in lists are drawn as branches: each must end before the table behind it, which
		// holds the pool pointers just written.
		for (Gfx *list : {g_TexGdl1, g_TexGdl2, g_TexGdl3}) {
			const size_t rows = list == g_TexGdl2 ? 13 : 14;
			EXPECT_EQ(list[rows - 1].words.w0 >> 24, (uintptr_t)GBI_ENDDL) << stage;
		}
		// Selection loads a configuration and caches its record.
		Gfx gdl[64];
		Gfx *pos = gdl;
		texSelect(&pos, &g_TexWallhitConfigs[2], 2, 1, 0, 1, nullptr);
		EXPECT_EQ(g_TexWallhitConfigs[2].unk0b, 1);
		EXPECT_EQ(g_TexWords[2], texFindInPool(2, nullptr));
	}
	texSetStageTableSource(4, nullptr);
	texSetStageTableSource(3, nullptr);
}

// The built-in general rows that the weather, the lasersight, the planes, the end credits and the GUI's
// texture archives select hold texels of their own, at the sizes those users draw, in formats both the
// renderer and the archive writer decode, with rows that need no padding.
TEST(TexStageGeneral, BuiltInRowsCarryTexelsForTheirUsers)
{
	struct Row {
		int index, width, height;
	};
	static const Row k_Rows[] = {{0, 8, 8}, {1, 8, 8}, {2, 16, 16}, {3, 4, 8}, {4, 8, 8}, {5, 16, 16}, {6, 64, 64},
		{7, 8, 8}, {10, 8, 8}, {11, 64, 64}, {34, 16, 16}, {35, 12, 12}, {36, 16, 16}, {37, 32, 32}, {38, 16, 16},
		{42, 16, 16}, {43, 16, 16}, {45, 32, 32}};
	const texstagetable &table = g_TexStageTables[18];
	ASSERT_EQ(table.count, 56u);
	const textureconfig *rows = (const textureconfig *)table.source;
	for (const Row &r : k_Rows) {
		const textureconfig &c = rows[r.index];
		SCOPED_TRACE(r.index);
		EXPECT_GT(c.texturenum, (uintptr_t)TEX_MAX_NUM) << "names texels, not a texture number";
		EXPECT_EQ(c.width, r.width);
		EXPECT_EQ(c.height, r.height);
		const bool rgba32 = c.format == 0 && c.depth == 3, ia16 = c.format == 3 && c.depth == 2;
		EXPECT_TRUE(rgba32 || ia16) << (int)c.format << "/" << (int)c.depth;
		EXPECT_EQ(c.width % 4, 0) << "a row of texels fills whole 8-byte words";
		EXPECT_EQ(c.level, 0);
	}
	// The lasersight's dot is a quarter mirrored into a whole one.
	EXPECT_EQ(rows[4].s, 1);
	EXPECT_EQ(rows[4].t, 1);
	// The credits' particles show the texels at the origin: opaque and bright there.
	for (int index : {42, 43}) {
		EXPECT_EQ(rows[index].textureptr[0], 255) << index;
		EXPECT_EQ(rows[index].textureptr[1], 255) << index;
	}
	// Rows no user selects stay empty.
	for (int index : {8, 9, 12, 33, 39, 44, 46, 55}) {
		EXPECT_EQ(rows[index].texturenum, 0u) << index;
		EXPECT_EQ(rows[index].width, 0) << index;
	}
}

TEST_F(TexLoadTest, RomTextureSegmentsLoadAfterTheImportsConversion)
{
	// The segments as the ROM holds them, converted as the import converts the
	// list, with an empty slot at 3.
	std::vector<qvtest::Bytes> rom;
	for (int i = 0; i < 6; i++) {
		rom.push_back(i == 3 ? qvtest::Bytes() : stageCases()[(size_t)i * 2].blob);
	}
	qvtest::Bytes list, data;
	qvtest::buildTextureSegments(rom, &list, &data);
	preprocessTexturesList(list.data(), (u32)list.size(), nullptr);
	TexRom pools({});
	texSetSegments(list.data(), list.data() + list.size(), data.data(), data.data() + data.size());
	texInit();
	ASSERT_EQ(g_TexNumTextures, 7);
	EXPECT_EQ(g_Textures[4].dataoffset, rom[0].size() + rom[1].size() + rom[2].size());
	EXPECT_EQ(g_Textures[4].surfacetype, 4);
	EXPECT_EQ(g_Textures[4].soundsurfacetype, 1);
	PrivatePool p(64 * 1024);
	for (int i = 0; i < 6; i++) {
		uintptr_t word = (uintptr_t)i;
		texLoad(&word, &p.pool, 0);
		if (i == 3) {
			EXPECT_EQ(word, 3u);
			continue;
		}
		const Case &c = stageCases()[(size_t)i * 2];
		EXPECT_TRUE(std::vector<uint8_t>((uint8_t *)word, (uint8_t *)word + c.expect.size()) == c.expect) << i;
	}
}

} // namespace
