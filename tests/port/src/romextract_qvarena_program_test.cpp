/*
 * The program itself on the standard fixture image: the image holds no
 * stage files, so every stage's scenario fails and only the two random
 * arenas (which need no stage) are written; they carry "scenario": null,
 * pass release validation, the typed archive checker and unzip -t, and a
 * later start leaves them as they are.
 */
#include <gtest/gtest.h>

#include <string>

#include "asset_archive_policy.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"

using namespace qvtest;

namespace {

bool has(const std::string &text, const std::string &needle)
{
	return text.find(needle) != std::string::npos;
}

} // namespace

TEST(ArenaExportProgram, RandomArenasAreWrittenWithoutAScenarioAndKeptByALaterStart)
{
	const std::string base = romtest::cwd() + "/arena_export_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	const std::string arenas = base + "/data/ntsc-final/arenas";

	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvarena: arenas written=2 skipped=0 failed=45 total=47")) << log;
	EXPECT_TRUE(has(log, "LOADER.UNIVERSAL.OK: kind=arena scanned=2 registered=2 envelope_failures=0")) << log;
	for (const char *name : { "base_arena_mp_random_multi", "base_arena_mp_random_solo" }) {
		SCOPED_TRACE(name);
		const std::string archive = arenas + "/" + name + ".qvarena";
		char err[256] = "";
		EXPECT_EQ(0, assetArchiveValidateFile(archive.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err))) << err;
		std::string out;
		EXPECT_EQ(0, romtest::sh("unzip -tq '" + archive + "'", &out)) << out;
		EXPECT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() +
									 "/tests/fixtures/typed_archive_check.py' '" + archive + "' 2>&1",
							 &out))
				<< out;
		EXPECT_EQ(0, romtest::sh("unzip -p '" + archive + "' _meta/manifest.json | tail -n 2 | head -n 1", &out));
		EXPECT_EQ("  \"scenario\": null\n", out);
		EXPECT_NE(0, romtest::sh("unzip -l '" + archive + "' | grep -q dependencies/"));
	}
	// A failing stage never leaves a partial scenario archive behind.
	std::string listing;
	romtest::sh("ls '" + base + "/data/ntsc-final/scenarios' | wc -l", &listing);
	EXPECT_EQ("0\n", listing);

	// A later start finds the two archives clean and changes neither.
	const std::string before = romtest::folderListing(arenas);
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvarena: arenas written=0 skipped=2 failed=45 total=47")) << log;
	EXPECT_EQ(before, romtest::folderListing(arenas));
}
