/*
 * The program itself on the standard fixture image: the image holds no
 * stage files, so every stage's scenario fails and only the two random
 * arenas (which need no stage) are written; they carry "scenario": null,
 * pass release validation, the typed archive checker and unzip -t, and a
 * later start leaves them as they are. With one stage's four files placed
 * at its stage-table numbers, that stage's scenario archive is written and
 * its arena carries a copy.
 */
#include <gtest/gtest.h>

#include <string>

#include "asset_archive_policy.h"
#include "bg_builder.h"
#include "rom_fixture.h"
#include "stage_console.h"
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
	// Its failures repeat while nothing it reads changed: that start ran nothing of the export.
	EXPECT_TRUE(has(log, "(failures remembered: nothing it reads changed)")) << log;
	EXPECT_FALSE(has(log, "stage source missing")) << log;

	// An archive gone is a change: the export runs again and writes it.
	romtest::sh("rm '" + arenas + "/base_arena_mp_random_solo.qvarena'");
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvarena: arenas written=1 skipped=1 failed=45 total=47")) << log;
	EXPECT_FALSE(has(log, "failures remembered")) << log;
	EXPECT_TRUE(romtest::exists(arenas + "/base_arena_mp_random_solo.qvarena"));
}

TEST(ArenaExportProgram, AStageWithItsFilesGetsItsScenarioAndItsArenaACopy)
{
	// The grid arena's stage (0x47): background 0x37, setup 0x219, pads 0x21b, tiles 0x21c.
	RomImageBuilder image = romStandardImage();
	const int have = (int)image.files().size();
	ASSERT_LT(have, 0x36);
	image.addNoiseFiles(0x36 - have, 16, 32, 5);
	ASSERT_EQ(0x37, image.addFile("bgdata/bg_gridZ", buildBgFile(bgSmallStage((uint16_t)romStandardTextures()[0].num))));
	image.addNoiseFiles(0x218 - 0x37, 16, 32, 6);
	ASSERT_EQ(0x219, image.addFile("Ump_gridsetupZ", ConsoleSetup{}.build()));
	image.addFile("Ump_gridmpsetupZ", ConsoleSetup{}.build());
	ConsolePads pads;
	pads.pads.resize(2);
	pads.pads[0].header = 0x4000;
	ASSERT_EQ(0x21b, image.addFile("bgdata/bg_grid_padsZ", pads.build()));
	ConsoleTiles tiles;
	tiles.rooms = { { ConsoleTile{ 0, 0, 0, 0, {}, { 0, 0, 0, 100, 0, 0, 0, 0, 100 } } }, {} };
	ASSERT_EQ(0x21c, image.addFile("bgdata/bg_grid_tilesZ", tiles.build()));

	const std::string base = romtest::cwd() + "/arena_stage_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", image.build());
	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvarena: arenas written=3 skipped=0 failed=44 total=47")) << log;
	const std::string scenario = base + "/data/ntsc-final/scenarios/base_scenario_mp_grid.qvscenario";
	const std::string arena = base + "/data/ntsc-final/arenas/base_arena_mp_grid.qvarena";
	for (const std::string &archive : { scenario, arena }) {
		SCOPED_TRACE(archive);
		char err[256] = "";
		EXPECT_EQ(0, assetArchiveValidateFile(archive.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err))) << err;
		std::string out;
		EXPECT_EQ(0, romtest::sh("unzip -tq '" + archive + "'", &out)) << out;
		EXPECT_EQ(0, romtest::sh(romtest::python3() + " '" + romtest::sourceDir() +
									 "/tests/fixtures/typed_archive_check.py' '" + archive + "' 2>&1",
							 &out))
				<< out;
	}
	std::string same;
	romtest::sh("cd '" + base + "' && unzip -p '" + arena +
					"' dependencies/assets/scenarios/base_scenario_mp_grid.qvscenario | cmp - '" + scenario +
					"' && echo same",
			&same);
	EXPECT_EQ("same\n", same);

	// A later start keeps both archives.
	const std::string before = romtest::folderListing(base + "/data/ntsc-final/scenarios") +
			romtest::folderListing(base + "/data/ntsc-final/arenas");
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvarena: arenas written=0 skipped=3 failed=44 total=47")) << log;
	EXPECT_EQ(before, romtest::folderListing(base + "/data/ntsc-final/scenarios") +
			romtest::folderListing(base + "/data/ntsc-final/arenas"));

	// Other bytes in the scenario's pads.json: that archive alone is written again.
	const char *py = R"PY(
import sys, zipfile
src = sys.argv[1]
items = [(i.filename, zipfile.ZipFile(src).read(i.filename)) for i in zipfile.ZipFile(src).infolist()]
with zipfile.ZipFile(src, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in items:
        z.writestr(name, b'{"schema": "qv2.scenario.pads.v1", "rows": [ ]}' if name == "pads.json" else data)
)PY";
	romtest::runPythonScript(base + "/replace_pads.py", py, { scenario });
	const std::string arenasBefore = romtest::folderListing(base + "/data/ntsc-final/arenas");
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvscenario: fast-cache blocked by stale archive")) << log;
	EXPECT_TRUE(has(log, "romextract qvscenario: written=1 skipped=")) << log;
	EXPECT_TRUE(has(log, "romextract qvarena: arenas written=0 skipped=3 failed=44 total=47")) << log;
	EXPECT_EQ(arenasBefore, romtest::folderListing(base + "/data/ntsc-final/arenas"));
	std::string out;
	EXPECT_EQ(0, romtest::sh("unzip -p '" + scenario + "' pads.json | grep -c pad_0001", &out)) << out;
}
