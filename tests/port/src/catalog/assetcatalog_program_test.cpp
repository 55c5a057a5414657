// The program's ROM hash cache, as a player starts it with
// "--extract-assets-only": the first start writes catalog-hash-cache.json
// with the image's sha256sum, the second verifies it, another valid image
// changes it, and a missing image leaves it alone.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "rom_fixture.h"
#include "../romimport/romimport_test_util.h"

using namespace qvtest;

namespace {

int run(const std::string &base, const std::string &args, std::string *log)
{
	const std::string cmd = "cd '" + base + "' && timeout 300 '" + romtest::binaryDir() + "/bin/QorvaneVell' --basedir '" +
			base + "' --savedir ./save " + args + " > out.txt 2>&1";
	const int rc = romtest::sh(cmd);
	*log = romtest::readText(base + "/out.txt");
	return rc;
}

std::string sha256sum(const std::string &path)
{
	std::string out;
	romtest::sh("sha256sum '" + path + "'", &out);
	return out.substr(0, 64);
}

TEST(CatalogProgram, ExtractAssetsOnlyCachesVerifiesAndRewritesTheRomHash)
{
	const std::string base = romtest::cwd() + "/catalog_prog";
	const std::string rom = base + "/qv.ntsc-final.z64";
	const std::string cache = base + "/save/catalog-hash-cache.json";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(rom, romStandardImage().build());
	const std::string first = sha256sum(rom);

	std::string log;
	ASSERT_EQ(0, run(base, "--extract-assets-only", &log)) << log;
	EXPECT_EQ("{\"version\":1,\"rom_hash\":\"" + first + "\"}\n", romtest::readText(cache));
	EXPECT_NE(std::string::npos, log.find("CATALOG: ROM hash cached (" + first + ")")) << log;

	ASSERT_EQ(0, run(base, "--extract-assets-only", &log)) << log;
	EXPECT_NE(std::string::npos, log.find("CATALOG: ROM hash verified")) << log;
	EXPECT_EQ(std::string::npos, log.find("CATALOG: ROM hash cached"));

	// Another valid image: one more file changes the hash.
	RomImageBuilder other = romStandardImage();
	other.addFile("Zcatalogextra", noiseBytes(64, 3));
	writeBytes(rom, other.build());
	const std::string second = sha256sum(rom);
	ASSERT_NE(first, second);
	romtest::sh("rm -rf '" + base + "/data'");
	ASSERT_EQ(0, run(base, "--extract-assets-only", &log)) << log;
	EXPECT_NE(std::string::npos, log.find("CATALOG: ROM hash changed — expected " + first.substr(0, 8) + "... got " +
			second.substr(0, 8) + "..."))
			<< log;
	EXPECT_EQ("{\"version\":1,\"rom_hash\":\"" + second + "\"}\n", romtest::readText(cache));

	// A missing image: the cache stays as it was.
	romtest::sh("rm -f '" + rom + "'");
	run(base, "--extract-assets-only", &log);
	EXPECT_EQ("{\"version\":1,\"rom_hash\":\"" + second + "\"}\n", romtest::readText(cache));
}

TEST(CatalogProgram, ExtractAssetsOnlyIndexesTheCatalogAndReportsInterceptStatsAtShutdown)
{
	const std::string base = romtest::cwd() + "/catalog_prog_intercept";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	std::string log;
	ASSERT_EQ(0, run(base, "--extract-assets-only", &log)) << log;
	// Every registered entry is indexed; the base game alone is thousands.
	const size_t at = log.find("Asset Catalog: ");
	ASSERT_NE(std::string::npos, at) << log;
	const int entries = atoi(log.c_str() + at + 15);
	EXPECT_GT(entries, 7000);
	// The six font archives the exporter writes from the image's font segments, its two song archives and the
	// 110 weapon animation archives register after the count, seven of the image's eight character animations
	// (the sound archives and the character animation with a named symbol take the ids of base entries already
	// counted); then the 45 weapon slots whose ids the base weapon table lacks, and, with the weapon records
	// loaded, the four cartridge models and the menu model (the metadata archives take their base entries' ids);
	// the 15 UI texture archives and the seven built-in themes the GUI writes; and the default stage beside the
	// program.
	const size_t init = log.find(
			"mod override(s) indexed from " + std::to_string(entries + 125 + 45 + 5 + 15 + 7 + 1) + " catalog entries");
	const size_t down = log.find("BOOT: --extract-assets-only shutdown");
	const size_t stats = log.find("CATALOG: intercept stats: file=0 tex=0 anim=0 snd=0 queries");
	ASSERT_NE(std::string::npos, init) << log;
	ASSERT_NE(std::string::npos, stats) << log;
	EXPECT_LT(init, down);
	EXPECT_LT(down, stats);
}

TEST(CatalogProgram, ExtractAssetsOnlyRegistersTheBaseGameBeforeCountingTheCatalog)
{
	const std::string base = romtest::cwd() + "/catalog_prog_base";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	std::string log;
	ASSERT_EQ(0, run(base, "--extract-assets-only", &log)) << log;
	// The count lines of every step, in order, ahead of the catalog's total.
	const char *lines[] = {
		"assetcatalog: registered 87 base stages",
		"assetcatalog: registered 63 base bodies",
		"assetcatalog: registered 76 base heads (all g_MpHeads[])",
		"assetcatalog: registered 47 base arenas",
		"assetcatalog: base game registration complete (",
		"CATALOG.SWEEP: registered 41 base weapons (with requirefeature)",
		"assetcatalog: registered 1207 base animations",
		"assetcatalog: registered 3503 base textures",
		"assetcatalog: registered 1545 base audio entries (",
		"CATALOG.SWEEP: registered 43 base music tracks (with unlockstage)",
		"CATALOG.SWEEP: registered 18 base bot profiles",
		"assetcatalog: registered 441 base prop models (ASSET_MODEL)",
		"assetcatalog: registered 68 base lang banks (with source_filenum)",
		"assetcatalog: extended registration added ",
		"assetcatalog: registered 282 stage scene files across 87 stages (ASSET_MODEL)",
		"Asset Catalog: ",
	};
	size_t at = 0;
	for (const char *line : lines) {
		const size_t found = log.find(line, at);
		ASSERT_NE(std::string::npos, found) << line << "\n" << log;
		at = found;
	}
	EXPECT_EQ(std::string::npos, log.find("failed to register"));
	// About 7,900 entries before the stage scene files (282 from the stage
	// table's file ids): the total the steps report plus those, less the ids
	// that the placeholder multiplayer tables let the single-player records
	// register again.
	const size_t totalAt = log.find("assetcatalog: extended registration added ");
	const int total = atoi(log.c_str() + log.find("(", totalAt) + 1);
	const int entries = atoi(log.c_str() + at + 15);
	EXPECT_GE(total, 7800);
	EXPECT_LE(total, 8000);
	EXPECT_LE(entries, total + 282);
	EXPECT_GE(entries, total + 282 - 8);
}

// The typed archive walk as the program runs it at start-up: a data folder
// holding a weapon, a font, a game mode and a body archive misplaced among
// the heads gives the per-kind and summary lines; the heads folder is
// walked twice (typed kind, then its metadata family), so the misplaced
// body counts twice.
TEST(WalkerProgram, ExtractAssetsOnlyWalksTheDataFolder)
{
	const std::string base = romtest::cwd() + "/walker_prog";
	const std::string data = base + "/data/ntsc-final";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + data + "/weapons' '" + data + "/heads' '" + data + "/fonts' '" + data + "/gamemodes'");
	writeBytes(base + "/qv.ntsc-final.z64", romStandardImage().build());
	const std::string weapon = R"({"qv_kind":"weapon","id":"base:walked_gun","weapon_id":61,"model_file":"gun.obj"})";
	const std::string body = R"({"qv_kind":"body","id":"base:misplaced","bodynum":3})";
	const std::string font = R"({"qv_kind":"font","id":"base:walked_font","face":"plain"})";
	writeBytes(data + "/weapons/gun.qvweapon", Bytes(weapon.begin(), weapon.end()));
	writeBytes(data + "/heads/body.qvhead", Bytes(body.begin(), body.end()));
	writeBytes(data + "/fonts/plain.qvfont", Bytes(font.begin(), font.end()));
	const std::string mode = R"({"qv_kind":"gamemode","id":"base:walked_mode","mode_key":"pop_a_cap"})";
	writeBytes(data + "/gamemodes/mode.qvgamemode", Bytes(mode.begin(), mode.end()));
	std::string log;
	ASSERT_EQ(0, run(base, "--extract-assets-only", &log)) << log;
	const char *lines[] = {
		"LOADER.UNIVERSAL.OK: walking data/ntsc-final/<kind>/*.qv<ext> for public typed archive kinds",
		// Every weapon animation list registers, those that include or play another list among them, and the
		// image's six character animations.
		"LOADER.UNIVERSAL.OK: kind=animation scanned=118 registered=118 envelope_failures=0 register_failures=0",
		// The hand-made weapon beside the 85 the weapon exporter writes from the authored table.
		"LOADER.UNIVERSAL.OK: kind=weapon scanned=86 registered=86 envelope_failures=0 register_failures=0",
		"LOUDFAIL.LOAD.SCHEMA.KIND_MISMATCH: expected qv_kind=\"head\" got \"body\" in \"data/ntsc-final/heads/body.qvhead\"",
		"LOADER.UNIVERSAL.OK: kind=head scanned=1 registered=0 envelope_failures=1 register_failures=0",
		// The hand-made game mode beside the metadata exporter's six.
		"LOADER.UNIVERSAL.OK: kind=gamemode scanned=7 registered=7 envelope_failures=0 register_failures=0",
		// The hand-made font beside the six the exporter writes from the image's font segments.
		"LOADER.UNIVERSAL.OK: kind=font scanned=7 registered=7 envelope_failures=0 register_failures=0",
		// Then the program's own content beside it: the default stage.
		"LOADER.UNIVERSAL.OK: walking ",
		"/bin/content/<kind>/*.qv<ext> for public typed archive kinds",
		"LOADER.UNIVERSAL.OK: kind=scenario scanned=1 registered=1 envelope_failures=0 register_failures=0",
		"LOADER.POOL.WEAPON.OK: active=1 weapons=86",
		// The sound exporter's archives of the image's six-sound bank: its sounds 1 to 6 (records 0 to 5)
		// as effects; the built-in alias rows add none (the first names sound 1466, past the bank, the
		// others are placeholders naming sound 0, no sound); the image's two songs; the 110 weapon
		// animation lists and six character animations (walked before the weapons above); the two random
		// arenas, which need no stage (the image holds no stage files, so no scenario is written), walked as
		// their kind and again in the metadata family; the metadata exporter's skins, props, vehicle, game
		// modes, simulant profiles, HUD elements, effects and materials (no mission: no scenario); the GUI's 15
		// UI texture archives and seven built-in themes (as metadata); and the default stage beside the program.
		"LOADER.UNIVERSAL.SUMMARY: scanned=424 registered=422 envelope_failures=2 register_failures=0 active=1",
		"LOADER.UNIVERSAL.SUMMARY: per-kind weapons=86 heads=0 bodies=0 arenas=2 meshes=0 anims=118 sfx=6 voices=0 "
		"songs=2 scenarios=1 metadata=185 ui=15 fonts=7 lang=0",
	};
	size_t at = 0;
	for (const char *line : lines) {
		const size_t found = log.find(line, at);
		ASSERT_NE(std::string::npos, found) << line << "\n" << log;
		at = found;
	}
}

} // namespace
