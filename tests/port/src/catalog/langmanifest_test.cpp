// Language manifest: strings files into bank tables, the best catalog entry
// per bank, loading by id, recording and reset, on files the test writes.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "langmanifest.h"
#include "log_fixture.h"

namespace {

/* The texts of a table, by index. */
std::map<int, std::string> tableTexts(const u8 *table, size_t size)
{
	std::map<int, std::string> out;
	for (int i = 0; i < LANG_BANK_SLOTS; i++) {
		// Each slot holds a 64-bit offset from the start of the table, with 0 for an absent text.
		// memcpy reads it without assuming that the byte pointer is aligned for a u64.
		u64 off;
		memcpy(&off, table + (size_t)i * 8, 8);
		if (off) {
			EXPECT_LT(off, size);
			out[i] = (const char *)table + off;
		}
	}
	return out;
}

// The error code tells the outcomes apart: 0 gives a table, 1 means the JSON is malformed, 2 means
// it parses but has no "strings" array. With 1 or 2 the table must be null.
TEST(LangManifestStrings, TableCases)
{
	// These are the three bytes of the UTF-8 signature, which the parser has to skip before the
	// opening brace.
	const std::string bom = "\xEF\xBB\xBF";
	struct Case {
		const char *name;
		std::string json;
		s32 err;
		std::map<int, std::string> texts;
	} cases[] = {
		{ "signature and hex index", bom + " {\"strings\": [ {\"index\": 0x10, \"text\": \"sixteen\"} ]}", 0, { { 16, "sixteen" } } },
		{ "quoted hex index and octal", "{\"strings\":[{\"index\":\"0x10\",\"text\":\"a\"},{\"index\":010,\"text\":\"b\"}]}", 0,
			{ { 16, "a" }, { 8, "b" } } },
		{ "512 and -1 ignored, 511 kept", "{\"strings\":[{\"index\":512,\"text\":\"x\"},{\"index\":-1,\"text\":\"y\"},"
			"{\"index\":511,\"text\":\"z\"}]}", 0, { { 511, "z" } } },
		{ "repeated index keeps the last", "{\"strings\":[{\"index\":3,\"text\":\"one\"},{\"index\":3,\"text\":\"two\"}]}", 0,
			{ { 3, "two" } } },
		{ "escapes", "{\"strings\":[{\"index\":0,\"text\":\"Caf\\u00e9 \\u20ac \\u0000 \\\"q\\\" \\t\\n\\\\ \\/ \\x\"}]}", 0,
			{ { 0, "Caf\xE9 \xE2\x82\xAC ? \"q\" \t\n\\ / \\x" } } },
		{ "two-byte form and raw bytes", "{\"strings\":[{\"index\":1,\"text\":\"\\u0100\xC3\xA9\"}]}", 0, { { 1, "\xC4\x80\xC3\xA9" } } },
		{ "other keys, nested index not taken, non-string text", "{\"qv_kind\":\"language_strings\",\"strings\":["
			"{\"meta\":{\"index\":4},\"text\":\"n\"},{\"index\":5,\"text\":7},{\"text\":\"t\",\"index\":6},\"junk\",9]}", 0,
			{ { 6, "t" } } },
		{ "huge index saturates and is ignored", "{\"strings\":[{\"index\":4294967312,\"text\":\"w\"}]}", 0, {} },
		{ "empty array", "{\"strings\":[]}", 0, {} },
		{ "strings is an object", "{\"strings\":{\"index\":1}}", 2, {} },
		{ "no strings key", "{\"other\":[]}", 2, {} },
		{ "top object unclosed", "{\"strings\":[]", 1, {} },
		{ "not an object", "[1,2]", 1, {} },
		{ "bad unicode escape", "{\"strings\":[{\"index\":0,\"text\":\"\\u12\"}]}", 1, {} },
		{ "array closes wrongly", "{\"strings\":[{\"index\":0,\"text\":\"a\"}}", 1, {} },
	};
	for (const Case &c : cases) {
		size_t size = 0;
		// Starts at a value no row expects, so a builder that forgets to set the code fails the
		// row.
		s32 err = -1;
		u8 *t = langManifestBuildBankTable(c.json.data(), c.json.size(), &size, &err);
		EXPECT_EQ(c.err, err) << c.name;
		if (c.err == 0) {
			ASSERT_NE(nullptr, t) << c.name;
			EXPECT_EQ(c.texts, tableTexts(t, size)) << c.name;
			// The size must be exact: the fixed offset part plus each kept text with its
			// terminator. With index 3 given as "one" and then "two", only 4 bytes are added, so a
			// replaced text may not leave its bytes behind.
			size_t want = LANG_BANK_TABLE_BYTES;
			for (const auto &kv : c.texts) {
				want += kv.second.size() + 1;
			}
			EXPECT_EQ(want, size) << c.name;
		} else {
			EXPECT_EQ(nullptr, t) << c.name;
		}
		// The caller owns the table. In the failing rows it is null, which free accepts.
		free(t);
	}
}

class LangManifest : public ::testing::Test {
protected:
	std::string root;

	void SetUp() override
	{
		// Reset frees the loaded tables, so the bank pointers are zeroed after it and no test
		// starts with one left over from the test before.
		langManifestReset();
		memset(g_LangBanks, 0, sizeof(g_LangBanks));
		assetCatalogClear();
		assetCatalogInit();
		char cwd[1024];
		ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		// A folder named after the running test keeps the tests from reading each other's files,
		// and the wipe below removes what an earlier run left.
		root = std::string(cwd) + "/lang_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + root + "' && mkdir -p '" + root + "'").c_str()));
	}

	void TearDown() override
	{
		langManifestReset();
		memset(g_LangBanks, 0, sizeof(g_LangBanks));
	}

	// Returns the absolute path, ready for entry(). An empty text still creates a file, which the
	// failure test uses as an unreadable bank.
	std::string file(const std::string &name, const std::string &text)
	{
		const std::string p = root + "/" + name;
		FILE *f = fopen(p.c_str(), "wb");
		EXPECT_NE(nullptr, f);
		fwrite(text.data(), 1, text.size(), f);
		fclose(f);
		return p;
	}

	// Registers a language entry without checking the bank, so tests can pass numbers such as 0 or
	// 70 that the manifest must refuse. An empty path leaves the entry without a primary file.
	asset_entry *entry(const char *id, s32 bank, bool bundled, const std::string &path)
	{
		asset_entry *e = assetCatalogRegister(id, ASSET_LANG);
		e->ext.lang.bank_id = bank;
		e->bundled = bundled ? 1 : 0;
		if (!path.empty()) {
			catalogSetPrimaryFile(e, path.c_str());
		}
		return e;
	}

	// Reads the global bank pointer directly, as opposed to the manifest's accessor, and keeps a
	// bank that is not loaded distinct from a loaded one lacking this text. Neither argument is
	// range checked.
	static std::string text(s32 bank, int index)
	{
		const u8 *t = g_LangBanks[bank];
		if (!t) {
			return "<unloaded>";
		}
		u64 off;
		memcpy(&off, t + index * 8, 8);
		return off ? (const char *)t + off : "<absent>";
	}

	// The text goes into the JSON unescaped, so it must hold no quotes or backslashes.
	static std::string strings(const std::string &t)
	{
		return "{\"strings\":[{\"index\":0,\"text\":\"" + t + "\"}]}";
	}
};

TEST_F(LangManifest, ModEntriesBeatBaseOnesAndTheLaterEqualWins)
{
	entry("base:lang_a_en", 5, true, file("base.json", strings("base")));
	entry("mod:one", 5, false, file("one.json", strings("one")));
	entry("mod:two", 5, false, file("two.json", strings("two")));
	// Registered after both mods, so picking simply the latest entry would give the wrong answer
	// here.
	entry("base:lang_b_en", 5, true, file("base2.json", strings("base2")));
	// This entry and mod:nopath come later than mod:two and would win on order alone; being
	// disabled or having no file must rule them out.
	asset_entry *off = entry("mod:off", 5, false, file("off.json", strings("off")));
	off->enabled = 0;
	entry("mod:nopath", 5, false, "");
	entry("mod:other", 6, false, file("six.json", strings("six")));

	EXPECT_STREQ("mod:two", langManifestFindBestEntryForBank(5)->id);
	EXPECT_EQ(nullptr, langManifestFindBestEntryForBank(0));
	EXPECT_EQ(nullptr, langManifestFindBestEntryForBank(69));

	LogMark mark;
	ASSERT_EQ(1, langManifestLoadBankFromCatalog(5));
	EXPECT_EQ("two", text(5, 0));
	EXPECT_STREQ("mod:two", langManifestBankCatalogId(5));
	EXPECT_EQ(g_LangBanks[5], langManifestBankTable(5));
	EXPECT_EQ(1u, mark.count(("LANG-MANIFEST: loaded JSON bank 5 (mod:two) from " + root + "/two.json").c_str()));

	EXPECT_EQ(0, langManifestLoadBankFromCatalog(7));
	EXPECT_EQ(1u, mark.count("LANG-MANIFEST: no enabled FileProvider .qvlang source for bank 7"));
	// Base entries alone: the later one.
	EXPECT_STREQ("base:lang_b_en", (assetCatalogClearMods(), langManifestFindBestEntryForBank(5))->id);
}

TEST_F(LangManifest, FailuresWarnAndKeepTheBankAsItWas)
{
	asset_entry *e = entry("mod:x", 9, false, file("good.json", strings("good")));
	ASSERT_EQ(1, langManifestLoadExternalJson(e));
	// Keeping the pointer as well as the text shows that a failed load leaves the very same table
	// in place, not an equal copy.
	const u8 *before = g_LangBanks[9];
	struct Case {
		const char *body;
		const char *line;
	} cases[] = {
		{ "{\"strings\":{}}", "LANG-MANIFEST: JSON bank 'mod:x' missing strings array (" },
		{ "{\"strings\":[", "LANG-MANIFEST: malformed JSON bank 'mod:x' (" },
		{ "", "LANG-MANIFEST: failed to load JSON '" },
	};
	for (const Case &c : cases) {
		LogMark mark;
		// The same entry is pointed at a new bad file each time, so bank 9 is the target of every
		// failing load.
		catalogSetPrimaryFile(e, file("bad.json", c.body).c_str());
		EXPECT_EQ(0, langManifestLoadExternalJson(e)) << c.body;
		EXPECT_EQ(1u, mark.count(c.line)) << c.body;
		EXPECT_EQ(before, g_LangBanks[9]);
		EXPECT_EQ("good", text(9, 0));
	}
	// Silent refusals: wrong type, bank out of range, no path.
	LogMark mark;
	asset_entry *tex = assetCatalogRegister("mod:tex", ASSET_TEXTURE);
	EXPECT_EQ(0, langManifestLoadExternalJson(tex));
	EXPECT_EQ(0, langManifestLoadExternalJson(entry("mod:b0", 0, false, file("b0.json", strings("z")))));
	EXPECT_EQ(0, langManifestLoadExternalJson(entry("mod:np", 3, false, "")));
	EXPECT_EQ(0, langManifestLoadExternalJson(nullptr));
	EXPECT_EQ(0u, mark.count("LANG-MANIFEST"));
}

TEST_F(LangManifest, EnsureIdLoadsOnceAndRecords)
{
	entry("mod:a", 12, false, file("a.json", strings("A")));
	entry("mod:b", 12, false, file("b.json", strings("B")));
	// Bank 70 is past the last usable bank, 68, so the id is known to the catalog but cannot be
	// loaded.
	asset_entry *bad = entry("mod:bad", 70, false, file("c.json", strings("C")));
	(void)bad;

	LogMark mark;
	EXPECT_EQ(0, langManifestEnsureId(""));
	EXPECT_EQ(0, langManifestEnsureId(nullptr));
	EXPECT_EQ(0, langManifestEnsureId("mod:none"));
	EXPECT_EQ(1u, mark.count("LANG-MANIFEST: unknown lang id 'mod:none'"));
	EXPECT_EQ(0, langManifestEnsureId("mod:bad"));
	EXPECT_EQ(1u, mark.count("LANG-MANIFEST: invalid bank_id 70 for 'mod:bad'"));

	ASSERT_EQ(1, langManifestEnsureId("mod:a"));
	EXPECT_EQ("A", text(12, 0));
	ASSERT_EQ(1, langManifestEnsureId("mod:a")); // already current: not read again
	// Counted over both calls for mod:a: a second read would have logged the line twice.
	EXPECT_EQ(1u, mark.count("LANG-MANIFEST: loaded JSON bank 12 (mod:a)"));
	ASSERT_EQ(1, langManifestEnsureId("mod:b")); // another entry of the bank replaces it
	EXPECT_EQ("B", text(12, 0));
	// The manifest records banks, not entries, so mod:a and mod:b share one record, and the ids
	// refused above added none.
	EXPECT_EQ(1, g_LangManifest.count);
	EXPECT_EQ(12, g_LangManifest.bank_ids[0]);

	// An entry without a path loads the bank's best entry when the bank is not loaded.
	asset_entry *nopath = entry("base:lang_np_en", 20, true, "");
	entry("mod:twenty", 20, false, file("t.json", strings("T")));
	// The text comes from mod:twenty, the best entry of bank 20, while the log line names the id
	// that was asked for.
	ASSERT_EQ(1, langManifestEnsureId(nopath->id));
	EXPECT_EQ("T", text(20, 0));
	EXPECT_EQ(1u, mark.count("LANG-MANIFEST: loaded catalog bank 20 (base:lang_np_en)"));
	asset_entry *lonely = entry("base:lang_lonely_en", 21, true, "");
	EXPECT_EQ(0, langManifestEnsureId(lonely->id));
	EXPECT_EQ(1u, mark.count("LANG-MANIFEST: failed to load catalog bank 21 (base:lang_lonely_en)"));
	// Banks 12 and 20 are recorded; bank 21 failed to load and is not.
	EXPECT_EQ(2, g_LangManifest.count);
}

TEST_F(LangManifest, RecordingAndReset)
{
	// Banks 1 to 68 are accepted and kept in the order first seen. Of these eight numbers, 0, 69
	// and -1 are refused and the second 38 is dropped, which leaves four.
	for (s32 b : { 0, 69, -1, 38, 38, 40, 68, 1 }) {
		langManifestRecordBank(b);
	}
	EXPECT_EQ(4, g_LangManifest.count);
	// The fifth slot is read on purpose: unused slots hold -1.
	EXPECT_EQ((std::vector<s32>{ 38, 40, 68, 1, -1 }), std::vector<s32>(g_LangManifest.bank_ids, g_LangManifest.bank_ids + 5));
	ASSERT_EQ(1, langManifestLoadExternalJson(entry("mod:r", 2, false, file("r.json", strings("r")))));
	EXPECT_NE(nullptr, langManifestBankTable(2));
	langManifestReset(); // frees the table (the sanitizer build would report a leak otherwise)
	EXPECT_EQ(0, g_LangManifest.count);
	EXPECT_EQ(-1, g_LangManifest.bank_ids[0]);
	EXPECT_EQ(nullptr, langManifestBankTable(2));
	EXPECT_STREQ("", langManifestBankCatalogId(2));
}

TEST_F(LangManifest, EntryFilePathPrefersTheFileProvider)
{
	EXPECT_EQ(nullptr, langEntryFilePath(nullptr));
	asset_entry *e = entry("mod:p", 3, false, "");
	EXPECT_EQ(nullptr, langEntryFilePath(e));
	strcpy(e->ext.lang.strings_file, "fallback.json");
	EXPECT_STREQ("fallback.json", langEntryFilePath(e));
	catalogSetPrimaryFile(e, "pack.qvlang::strings.json");
	EXPECT_STREQ("pack.qvlang::strings.json", langEntryFilePath(e));
	// With a ROM file number as its primary source the entry no longer has a file path there, so
	// the strings_file fallback answers again.
	catalogSetPrimaryRomFilenum(e, 1392);
	EXPECT_STREQ("fallback.json", langEntryFilePath(e));
}

} // namespace
