// Text banks: the stage-to-bank table, langReset's banks through the
// language manifest, look-ups, the bank range, and the Japanese glyph cache.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "boot.h"
#include "game/lang.h"
#include "langmanifest.h"
#include "lib/memp.h"
#include "log_fixture.h"
#include "stage_heap_fixture.h"

namespace {

// Each test gets a folder of its own and a newly initialised asset catalog, so a bank number has a
// source file only when the test has written one with bank().
class Lang : public ::testing::Test {
protected:
	std::string root;

	void SetUp() override
	{
		assetCatalogClear();
		assetCatalogInit();
		char cwd[1024];
		ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		root = std::string(cwd) + "/lang_" + std::to_string(getpid()) + "_" +
				::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()));
	}

	void TearDown() override
	{
		langManifestReset();
		// The bank pointers are cleared together with the manifest, so the next test cannot find a
		// table loaded by this one.
		memset(g_LangBanks, 0, sizeof(g_LangBanks));
		system(("rm -rf '" + root + "'").c_str());
	}

	/* A language entry for the bank whose strings are "B<bank> S<i>" for i < count. */
	void bank(s32 number, int count)
	{
		std::string json = "{\"strings\":[";
		for (int i = 0; i < count; i++) {
			json += std::string(i ? "," : "") + "{\"index\":" + std::to_string(i) + ",\"text\":\"B" +
					std::to_string(number) + " S" + std::to_string(i) + "\"}";
		}
		json += "]}";
		const std::string path = root + "/bank" + std::to_string(number) + ".json";
		FILE *f = fopen(path.c_str(), "wb");
		ASSERT_NE(nullptr, f);
		fwrite(json.data(), 1, json.size(), f);
		fclose(f);
		asset_entry *e = assetCatalogRegister(("base:lang_test" + std::to_string(number)).c_str(), ASSET_LANG);
		e->ext.lang.bank_id = number;
		e->bundled = 1;
		catalogSetPrimaryFile(e, path.c_str());
	}
};

TEST(LangBanks, StageNumbersMapToTheirBanks)
{
	struct Case {
		s32 stage;
		u32 bank;
	} cases[] = { { 0x30, 1 }, { 0x51, 3 }, { 0x58, 8 }, { 0x57, 9 }, { 0x09, 30 }, { 0x16, 35 }, { 0x5e, 35 },
		{ 0x4d, 45 }, { 0x39, 49 }, { 0x3a, 50 }, { 0x55, 59 }, { 0x5f, 61 }, { 0x4c, 68 }, { 0x27, 7 } };
	for (const Case &c : cases) {
		EXPECT_EQ(c.bank, langGetLangBankIndexFromStagenum(c.stage)) << c.stage;
	}
	// 0x5a and 0x5c lie within the range of stage numbers and yet have no bank. For -1 the line
	// reads stagenum=0xffffffff, since %02x sets only a minimum width.
	for (s32 unknown : { 0x60, 0x00, 0x5a, 0x5c, -1 }) {
		LogMark mark;
		EXPECT_EQ(49u, langGetLangBankIndexFromStagenum(unknown));
		char line[120];
		snprintf(line, sizeof(line),
				"LOAD: langGetLangBankIndexFromStagenum UNKNOWN stagenum=0x%02x! Falling back to LANGBANK_MP1", unknown);
		EXPECT_EQ(1u, mark.count(line)) << unknown;
	}
	// Every bank 1-68 but 6 and 38-44 serves some stage.
	std::vector<bool> seen(69);
	// Stages without a bank mark 49, which stage 0x39 marks anyway, so the fallback hides no gap
	// in the table.
	for (s32 s = 0; s < 0x60; s++) {
		LogMark quiet;
		seen[langGetLangBankIndexFromStagenum(s)] = true;
	}
	for (s32 b = 1; b <= 68; b++) {
		EXPECT_EQ(!(b == 6 || (b >= 38 && b <= 44)), (bool)seen[b]) << b;
	}

	EXPECT_EQ(1392, langGetFileId(1));
	EXPECT_EQ(1511, langGetFileId(38));
	EXPECT_EQ(1651, langGetFileId(68));
	// The Japanese flag adds an offset of one to the file id: 1511 becomes 1512 for bank 38. It is
	// global and has to be 0 again for the tests after this one.
	g_Jpn = 1;
	EXPECT_EQ(1, langGetFileNumOffset());
	EXPECT_EQ(1512, langGetFileId(38));
	g_Jpn = 0;
	EXPECT_EQ(0, langGetFileId(69));
}

TEST_F(Lang, ResetLoadsTheBanksEveryStageUses)
{
	for (s32 b = 38; b <= 44; b++) {
		bank(b, 6);
	}
	// Bank 25 plays the outgoing stage's bank. It has to be loaded first, or the check that
	// langReset drops it would show nothing.
	bank(25, 2);
	langLoad(25);
	ASSERT_EQ(1, langIsBankLoaded(25));

	struct Case {
		s32 stage;
		std::vector<s32> banks;
	} cases[] = { { 0x5c, { 38, 40, 41, 42, 43, 44, 39 } }, { 0x26, { 38, 40, 41, 42, 43, 44 } } };
	// Both resets run on the same state, so the second also shows that bank 39, loaded for stage
	// 0x5c, is gone on 0x26.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stage);
		langReset(c.stage);
		EXPECT_EQ(0, langIsBankLoaded(25)) << "a stage's own bank goes at the change";
		ASSERT_EQ((s32)c.banks.size(), g_LangManifest.count);
		for (size_t i = 0; i < c.banks.size(); i++) {
			EXPECT_EQ(c.banks[i], g_LangManifest.bank_ids[i]);
			EXPECT_EQ(1, langIsBankLoaded(c.banks[i]));
		}
		EXPECT_EQ(c.stage == 0x5c, langIsBankLoaded(39) == 1);
		// A text id holds the bank above its low nine bits and the string's index in them: 0x4c05
		// is 38 * 512 + 5, the last of the six strings.
		EXPECT_STREQ("B38 S5", langGet(0x4c05));
		EXPECT_STREQ("B44 S0", langGet(44 << 9));
		EXPECT_EQ(nullptr, langGet((38 << 9) | 6)) << "a missing string";
		EXPECT_EQ(nullptr, langGet(25 << 9)) << "an unloaded bank";
	}

	langClearBank(38);
	EXPECT_EQ(0, langIsBankLoaded(38));
	EXPECT_EQ(nullptr, langGet(0x4c05));
	EXPECT_EQ(0, langIsBankLoaded(69));
	EXPECT_EQ(0, langIsBankLoaded(-1));
	EXPECT_EQ(nullptr, langGet(69 << 9));
	EXPECT_EQ(nullptr, langGet(-1));
}

// A slot naming a byte before the texts or past the table's end gives no text
// rather than reading outside the table.
TEST_F(Lang, OffsetsOutsideAManifestTableGiveNoText)
{
	bank(38, 6);
	langLoad(38);
	ASSERT_STREQ("B38 S5", langGet(0x4c05));
	u8 *table = g_LangBanks[38];
	const size_t size = langManifestBankSize(38);
	ASSERT_GT(size, (size_t)4096);
	// 8 and 4095 fall among the 512 eight-byte slots in front of the texts, the size is the first
	// byte past the end, and the all-ones value would wrap round if added to the table's address
	// unchecked.
	for (u64 offset : { (u64)8, (u64)4095, (u64)size, (u64)size + 100, ~(u64)0 }) {
		SCOPED_TRACE(offset);
		memcpy(table + 5 * 8, &offset, sizeof(offset));
		EXPECT_EQ(nullptr, langGet(0x4c05));
	}
	EXPECT_STREQ("B38 S0", langGet(0x4c00));
}

TEST_F(Lang, BanksOutsideTheRangeAreIgnoredWithAWarning)
{
	// 0 and 69 stand just outside the valid 1 to 68. None of the four has a source either, so the
	// range has to be checked before a missing source can end the process.
	for (s32 b : { 0, 69, -1, 1000 }) {
		LogMark mark;
		langLoad(b);
		EXPECT_EQ(1u, mark.count(("LANG: invalid bank=" + std::to_string(b)).c_str()));
	}
	u8 buf[16];
	bank(7, 1);
	langLoadToAddr(7, buf, sizeof(buf));
	EXPECT_STREQ("B7 S0", langGet(7 << 9));
}

using LangDeathTest = Lang;

TEST_F(LangDeathTest, ABankWithoutAPublicSourceEndsTheProcess)
{
	// The threadsafe style starts the test binary anew for the child, which then runs the
	// fixture's set-up itself.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(langLoad(12), "ASSET.CHAIN: language bank 12 has no public .qvlang FileProvider source; refusing ROM fallback.");
}

class JpnCache : public qvtest::StageHeapTest {
protected:
	std::vector<u8> single, dbl;

	void SetUp() override
	{
		StageHeapTest::SetUp();
		mempResetPool(MEMPOOL_PERMANENT);
		single.resize(96 * 300);
		dbl.resize(128 * 300);
		for (size_t i = 0; i < single.size(); i++) {
			// Each glyph is filled with its own number, 96 bytes apiece, so a copied bitmap tells
			// which glyph it came from. The wide glyphs count from 0x80, giving 0x87 for glyph 7.
			single[i] = (u8)(i / 96);
		}
		for (size_t i = 0; i < dbl.size(); i++) {
			dbl[i] = (u8)(0x80 + i / 128);
		}
		g_JpnFontSingle = single.data();
		g_JpnFontSingleLen = (u32)single.size();
		g_JpnFontDouble = dbl.data();
		g_JpnFontDoubleLen = (u32)dbl.size();
		g_Jpn = 1;
		langInit();
		ASSERT_NE(nullptr, g_JpnCacheCacheItems);
	}
	void TearDown() override { g_Jpn = 0; }

	// code(7, true) is 0x200e: the glyph number shifted up one bit, with 0x2000 for double width.
	static s32 code(s32 glyph, bool wide) { return glyph << 1 | (wide ? 0x2000 : 0); }
	static s32 cellOf(const u8 *p) { return (s32)((p - g_JpnCharCachePixels) / 96); }
};

TEST_F(JpnCache, GlyphsStayWhileUsedAndDoubleWidthNeedsAnIdlePair)
{
	for (s32 i = 0; i < 124; i++) {
		EXPECT_EQ(0xfffc, g_JpnCacheCacheItems[i]) << "empty: ttl 0, codepoint all ones";
	}
	// The last idle item takes a new single-width glyph.
	u8 *a = langGetJpnCharPixels(code(5, false));
	EXPECT_EQ(123, cellOf(a));
	EXPECT_EQ(5, a[0]);
	EXPECT_EQ(5, a[95]);
	EXPECT_EQ(a, langGetJpnCharPixels(code(5, false))) << "a hit";
	EXPECT_EQ(122, cellOf(langGetJpnCharPixels(code(6, false))));

	// A double-width glyph takes the last idle pair and 128 bytes.
	u8 *w = langGetJpnCharPixels(code(7, true));
	// Items 123 and 122 are taken, which leaves 120 and 121 as the last pair. Two cells of 96
	// bytes hold the 128.
	EXPECT_EQ(120, cellOf(w));
	EXPECT_EQ(0x87, w[0]);
	EXPECT_EQ(0x87, w[127]);
	EXPECT_EQ(w, langGetJpnCharPixels(code(7, true)));

	// Fill every item, then no idle pair is left: cell 0 and nothing changes.
	for (s32 g = 100; g < 100 + 120; g++) {
		// The glyphs so far hold four items, so 120 new ones fill the 124.
		langGetJpnCharPixels(code(g, false));
	}
	std::vector<u16> before(g_JpnCacheCacheItems, g_JpnCacheCacheItems + 124);
	EXPECT_EQ(g_JpnCharCachePixels, langGetJpnCharPixels(code(9, true)));
	EXPECT_EQ(before, std::vector<u16>(g_JpnCacheCacheItems, g_JpnCacheCacheItems + 124));
	EXPECT_EQ(g_JpnCharCachePixels, langGetJpnCharPixels(code(10, false)));

	// Two ticks free an entry that is not used again.
	langTick();
	langTick();
	u8 *again = langGetJpnCharPixels(code(11, false));
	EXPECT_NE(g_JpnCharCachePixels, again);
	EXPECT_EQ(11, again[0]);

	// A glyph outside the font segment gives an empty bitmap.
	langTick();
	langTick();
	// Glyph 4000 would start at byte 384000 of a 28800-byte font.
	u8 *far = langGetJpnCharPixels(code(4000, false));
	EXPECT_EQ(0, far[0]);
	EXPECT_EQ(0, far[95]);
}

} // namespace
