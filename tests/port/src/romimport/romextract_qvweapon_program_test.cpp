/*
 * The program itself, as a player's first and later starts run it with
 * "--extract-assets-only", on the fixture image with every solo mission's
 * stage files in place (each stage's setup holds an objective and a
 * criterion, so its scenario archive has objective rows): the metadata,
 * mission and weapon archives it writes pass release validation, the typed
 * archive checker (nested archives too), unzip -t and python's json and
 * configparser; the walker registers as many as were written; a later start
 * answers from the fast cache and changes nothing; a weapon whose
 * dependency is missing fails alone and leaves the stamp stale, so the next
 * start tries again. With the text banks and the bare hand added, a solo
 * mission launched after the first start plays its stage's exported
 * scenario and activates the graph member of its exported mission archive.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "asset_archive_policy.h"
#include "assetcatalog_base.h"
#include "bg_builder.h"
#include "console_model.h"
#include "fixture_stage_run.h"
#include "game/stagetable.h"
#include "rom_fixture.h"
#include "romimport_test_util.h"
#include "stage_console.h"

using namespace qvtest;

namespace {

bool has(const std::string &text, const std::string &needle)
{
	return text.find(needle) != std::string::npos;
}

/* The number after "key=" in the first line holding prefix, or -1. */
int field(const std::string &log, const std::string &prefix, const std::string &key)
{
	const size_t at = log.find(prefix);
	if (at == std::string::npos) {
		return -1;
	}
	const std::string line = log.substr(at, log.find('\n', at) - at);
	const size_t k = line.find(" " + key + "=");
	return k == std::string::npos ? -1 : atoi(line.c_str() + k + key.size() + 2);
}

/*
 * The standard image with the four stage files of every solo mission's stage at their stage-table numbers; with
 * `textBanks`, also the text banks a stage loads, so that one can be played.
 */
const char k_Idle[] = R"({"scenario_name": "idle", "timeout_seconds": 120, "verbose": 1, "fixed_step": true, "seed": 1,
	"input_sequence": [{"at_frame": 120, "type": "exit"}]})";

Bytes missionImage(bool textBanks = false)
{
	RomImageBuilder image = romStandardImage();
	if (textBanks) {
		romAddStageTextBanks(image, { 1 });
		// The bare hand of an unarmed player, which the gun memory loads.
		image.setFile(1253, "Ghandfixture", consolemodel::handConsoleModel());
	}
	stageTableInit();
	const uint16_t tex = (uint16_t)romStandardTextures()[0].num;
	ConsoleSetup setup;
	setup.commands = { consoleCommand(23), consoleCommand(26) };
	ConsolePads pads;
	pads.pads.resize(2);
	pads.pads[0].header = 0x4000;
	ConsoleTiles tiles;
	const ConsoleTile floor{ 0, 0, 0, 0, {}, { 0, 0, 0, 100, 0, 0, 0, 0, 100 } };
	// Room 0 is no room: a stage that is played needs its floor in a room of its own.
	tiles.rooms = textBanks ? std::vector<std::vector<ConsoleTile>>{ {}, { floor } }
							: std::vector<std::vector<ConsoleTile>>{ { floor }, {} };
	int stages = 0;
	for (s32 i = 0; i < g_ArenaDataCount; i++) {
		const arena_authored_record_t &a = g_ArenaData[i];
		if (std::string(a.category) != "Solo Missions") {
			continue;
		}
		const stagetableentry *row = stageGetEntry(stageGetIndex(a.stagenum));
		EXPECT_NE(nullptr, row) << a.slug;
		if (!row) {
			continue;
		}
		const std::string s = a.slug;
		image.setFile(row->bgfileid, "bgdata/bg_" + s + "Z", buildBgFile(bgSmallStage(tex)));
		image.setFile(row->setupfileid, "U" + s + "setupZ", setup.build());
		image.setFile(row->padsfileid, "bgdata/bg_" + s + "_padsZ", pads.build());
		image.setFile(row->tilefileid, "bgdata/bg_" + s + "_tilesZ", tiles.build());
		stages++;
	}
	EXPECT_EQ(14, stages);
	return image.build();
}

const char *const k_Folders[] = { "weapons", "gamemodes", "botprofiles", "hud", "missions", "materials", "skins",
	"effects", "props", "vehicles" };

/* Every archive of the folders: typed archive checker, unzip -t, json and configparser on every member, nested too. */
const char *const k_CheckPy = R"PY(
import configparser, importlib.util, io, json, os, subprocess, sys, zipfile
data, checker = sys.argv[1], sys.argv[2]
found = importlib.util.spec_from_file_location("typed_archive_check", checker)
tac = importlib.util.module_from_spec(found)
found.loader.exec_module(tac)
counts, problems = {}, []
def parse(label, z):
    for n in z.namelist():
        try:
            if n.endswith(".json"):
                json.loads(z.read(n).decode())
            elif n.endswith(".ini"):
                configparser.ConfigParser(interpolation=None).read_string(z.read(n).decode())
        except Exception as e:
            problems.append(f"{label}::{n}: {e}")
        if n.startswith("dependencies/assets/") and n.rsplit(".", 1)[-1].startswith("qv"):
            parse(f"{label}::{n}", zipfile.ZipFile(io.BytesIO(z.read(n))))
for d in sys.argv[3:]:
    ext = ".qv" + {"weapons": "weapon", "gamemodes": "gamemode", "botprofiles": "botprofile", "hud": "hud", "missions": "mission", "materials": "material", "skins": "skin", "effects": "effect", "props": "prop", "vehicles": "vehicle"}[d]
    files = sorted(f for f in os.listdir(os.path.join(data, d)) if f.endswith(ext))
    counts[d] = len(files)
    if files:
        r = subprocess.run(["unzip", "-tq", os.path.join(data, d, "*" + ext)], capture_output=True, text=True)
        ok = f"{len(files)} archives were successfully processed" in r.stdout if len(files) > 1 else "No errors detected" in r.stdout
        if r.returncode or not ok:
            problems.append(f"{d}: unzip -t: {r.stdout.strip()}")
    for f in files:
        p = os.path.join(data, d, f)
        tac.check(f"{d}/{f}", p, problems)
        parse(f"{d}/{f}", zipfile.ZipFile(p))
print(" ".join(f"{d}={counts[d]}" for d in sys.argv[3:]))
print("problems", len(problems))
for p in problems[:20]:
    print(p)
)PY";

std::string listing(const std::string &data)
{
	std::string all;
	for (const char *d : k_Folders) {
		all += romtest::folderListing(data + "/" + d);
	}
	return all;
}

TEST(WeaponMetaExportProgram, FirstStartWritesEveryArchiveALaterStartChangesNoneAFailureLeavesTheStampStale)
{
	const std::string base = romtest::cwd() + "/weaponmeta_prog";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "'");
	writeBytes(base + "/qv.ntsc-final.z64", missionImage());
	const std::string data = base + "/data/ntsc-final";

	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvweapon: written=85 skipped=1 failed=0 total=86")) << log;
	const int meta = field(log, "romextract qvmeta: written=", "written");
	EXPECT_EQ(0, field(log, "romextract qvmeta: written=", "failed")) << log;
	EXPECT_EQ(33, field(log, "romextract qvmeta: written=", "skipped")) << log;
	for (const char *bad : { "LOUDFAIL.EXTRACT.QVWEAPON", "LOUDFAIL.EXTRACT.QVMETA", "romextract qvmission:",
				 "romextract qvweapon: missing dependency" }) {
		EXPECT_FALSE(has(log, bad)) << bad;
	}

	std::vector<std::string> args = { data, romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py" };
	for (const char *d : k_Folders) {
		args.push_back(d);
	}
	const std::string out = romtest::runPythonScript(base + "/check.py", k_CheckPy, args);
	ASSERT_TRUE(has(out, "\nproblems 0\n")) << out;
	EXPECT_TRUE(has(out, "weapons=85 ")) << out;
	EXPECT_TRUE(has(out, " missions=14 ")) << out;
	// Every archive written is one the walker registers, kind by kind.
	int written = 0;
	const std::vector<std::pair<std::string, std::string>> kinds = { { "weapons", "weapon" },
		{ "gamemodes", "gamemode" }, { "botprofiles", "botprofile" }, { "hud", "hud" }, { "missions", "mission" },
		{ "materials", "material" }, { "skins", "skin" }, { "effects", "effect" }, { "props", "prop" },
		{ "vehicles", "vehicle" } };
	for (const auto &k : kinds) {
		const size_t at = out.find(k.first + "=");
		ASSERT_NE(std::string::npos, at) << k.first;
		const int n = atoi(out.c_str() + at + k.first.size() + 1);
		if (k.first != "weapons") {
			written += n;
		}
		EXPECT_TRUE(has(log, "LOADER.UNIVERSAL.OK: kind=" + k.second + " scanned=" + std::to_string(n) +
							 " registered=" + std::to_string(n) + " envelope_failures=0 register_failures=0"))
			<< k.second << " " << n;
		std::string names;
		romtest::sh("ls '" + data + "/" + k.first + "'", &names);
		for (size_t p = 0, e; (e = names.find('\n', p)) != std::string::npos; p = e + 1) {
			const std::string f = names.substr(p, e - p);
			if (f.find(".qv") == std::string::npos || f.find(".sha256") != std::string::npos) {
				continue; // not an archive, or an archive's sidecar
			}
			char err[512] = "";
			EXPECT_EQ(0, assetArchiveValidateFile((data + "/" + k.first + "/" + f).c_str(),
								 ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)))
				<< f << ": " << err;
		}
	}
	EXPECT_EQ(meta, written);

	// A later start: the weapons' fast-cache line, nothing written, no archive touched.
	const std::string before = listing(data);
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvweapon: written=0 skipped=86 failed=0 total=86 (fast-cache)")) << log;
	EXPECT_TRUE(has(log, "romextract qvmeta: written=0 skipped=" + std::to_string(meta + 33) + " failed=0")) << log;
	EXPECT_EQ(before, listing(data));

	// One weapon gone and an animation it needs that cannot be written: that weapon fails alone, the stamp stays
	// stale and the next start tries again.
	const std::string anim = data + "/animations/base_invanim_placeholder_000.qvanim";
	romtest::sh("rm -f '" + data + "/weapons/base_raduvu2.qvweapon' '" + anim + "' && mkdir -p '" + anim + "/x'");
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "LOUDFAIL.EXTRACT.QVWEAPON: animation dependency embed failed for \"base:raduvu2\" "
						 "(invanim_placeholder_000)"))
		<< log;
	EXPECT_TRUE(has(log, "romextract qvweapon: written=0 skipped=85 failed=1 total=86")) << log;
	EXPECT_FALSE(romtest::exists(data + "/weapons/base_raduvu2.qvweapon"));
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	EXPECT_TRUE(has(log, "romextract qvweapon: written=0 skipped=85 failed=1 total=86")) << log;
	if (!HasFailure()) {
		romtest::sh("rm -rf '" + base + "'"); // tens of megabytes of archives
	}
}

// A solo mission launched on the program after the first start: its stage's exported scenario activates the
// exported mission archive of that stage, whose mission graph member is the entry's primary file.
TEST(WeaponMetaExportProgram, ALaunchedSoloMissionActivatesTheGraphOfItsExportedMissionArchive)
{
	const std::string base = romtest::cwd() + "/weaponmeta_launch";
	romtest::sh("rm -rf '" + base + "' && mkdir -p '" + base + "/save'");
	writeBytes(base + "/qv.ntsc-final.z64", missionImage(true));
	std::string log;
	ASSERT_EQ(0, romtest::runExtractOnly(base, &log)) << log;
	writeBytes(base + "/idle.json", Bytes(std::begin(k_Idle), std::end(k_Idle) - 1));
	// Defection is solo stage 0x30; on the fixed step its mission goes active in the stage's first frame and the
	// script's exit comes 120 frames later.
	const int rc = fixturestage::runHeadless(base,
		"--basedir '" + base + "' --savedir ./save --verbose --launch-mission 0x30 --smoke idle.json", "SMOKE: result=",
		120);
	log = romtest::readText(base + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, { "REPEAT: fixed step on", "SMOKE: frame 0", "phase=active reason=lvTick.start",
		"SMOKE: result=scripted_exit" }));
	EXPECT_TRUE(has(log, "MISSION.GRAPH: activated mission graph 'base:mission_defection' scenario='base:scenario_defection' "
						 "path=data/ntsc-final/missions/base_mission_defection.qvmission::mission.graph.json bytes="))
		<< log;
	EXPECT_FALSE(has(log, "MISSION.GRAPH: graph source")) << log;
	EXPECT_FALSE(has(log, "FATAL")) << log;
	if (!HasFailure()) {
		romtest::sh("rm -rf '" + base + "'");
	}
}

} // namespace
