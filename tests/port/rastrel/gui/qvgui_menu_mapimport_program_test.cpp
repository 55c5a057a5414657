// The hub's Map Import page in the built program on the fixture image, on
// the fixed step, walked by a smoke script from the main menu's "Mods" over
// source folders under the run's base folder:
//   - a folder holding only "scene.glb" (the stage scene writer's) imports
//     with "Import successful! …" into mods/imported_<name>/scenarios/<name>/
//     with a "scenario.ini" (configparser) and a "mod.json" (json);
//   - a ".BIN" in a subfolder fails with code 3 and its relative path;
//   - a link to a folder outside holding a native payload is not followed
//     (the import succeeds) and not copied;
//   - "Run All" writes its CSV under the base folder;
//   - enabled and restarted, the imported scenario is registered and loads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

void field(programrun::FrameKeyScript &s, const char *label, const std::string &t)
{
	s.item("##modhub", label, 12);
	s.scancode(77, 3); // End
	s.key("Backspace", 48, 3);
	s.text(t.c_str(), 12);
}

void writeFile(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

TEST(MapImportProgram, SceneFolderImportsPayloadFailsLinkIsNotFollowedAndTheEnabledScenarioLoads)
{
	const std::string dir = "mapimport_program";
	ASSERT_EQ(0, sh("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods' '" + dir
		+ "/srcmaps/Glb Quarry' '" + dir + "/srcmaps/payload/sub' '" + dir + "/srcmaps/linked' '" + dir + "/outside' '"
		+ dir + "/glb'"));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\n");
	ASSERT_EQ(0, sh(QV_PYTHON3 " '" QV_FIXTURES_DIR "/scene_glb.py' '" + dir + "/glb' >/dev/null && cp '" + dir
		+ "/glb/quad_tex.glb' '" + dir + "/srcmaps/Glb Quarry/scene.glb'"));
	writeFile(dir + "/srcmaps/payload/geometry.obj", "v 0 0 0\n");
	writeFile(dir + "/srcmaps/payload/sub/LEVEL.BIN", "raw");
	writeFile(dir + "/srcmaps/linked/geometry.obj", "v 0 0 0\n");
	writeFile(dir + "/outside/stage.bin", "native");
	ASSERT_EQ(0, sh("ln -s ../../outside '" + dir + "/srcmaps/linked/elsewhere'"));

	programrun::FrameKeyScript s{ 60, "" };
	s.item("##main_menu", "Mods", 60);
	s.item("##modhub", "Map Import", 30);
	field(s, "mapimp_path", "srcmaps/Glb Quarry");
	s.item("##modhub", "Import Map", 30);
	field(s, "mapimp_path", "srcmaps/payload");
	s.item("##modhub", "Import Map", 30);
	field(s, "mapimp_path", "srcmaps/linked");
	s.item("##modhub", "Import Map", 30);
	s.item("##modhub", "Run All", 30);
	s.wait(12).exit();
	writeFile(dir + "/script.json", s.json("map import", 240));
	const int rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":", 300);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"MODHUB: opened",
		"modhub: active tool -> 6 (Map Import)",
		"MAPIMPORT: === BEGIN IMPORT === source='",
		"/srcmaps/Glb Quarry' name='(auto)'",
		"MAPIMPORT: === IMPORT COMPLETE === map='glb_quarry' output='",
		"MODHUB: map import status: Import successful! 0 rooms, 0 pads, 0 spawns generated.",
		"MAPIMPORT: Map Import accepts editable source, not native payloads: sub/LEVEL.BIN",
		"MAPIMPORT: === IMPORT FAILED === map='payload'",
		"MODHUB: map import status: Import failed: Native map payloads are not accepted",
		"MAPIMPORT: === IMPORT COMPLETE === map='linked'",
		"MODHUB: map import status: Import successful! 0 rooms, 0 pads, 0 spawns generated.",
		"SPAWNPOOL SMOKE ALL: sweeping catalog arenas...",
		"SPAWNPOOL SMOKE: CSV written to ",
		"MODHUB: map import status: Smoke sweep done: ",
	})) << out;
	// The sweep's CSV lies under the base folder (the run folder), never the working folder's.
	EXPECT_EQ(0, sh(QV_PYTHON3 " -c 'import csv,sys; r=list(csv.reader(open(sys.argv[1]))); "
					"assert r[0][:2]==[\"stage_id\",\"needed\"], r' '" + dir + "/Build/smoke-test-results.csv'"));

	const std::string scen = dir + "/mods/imported_glb_quarry/scenarios/glb_quarry";
	EXPECT_EQ(0, sh("cmp -s '" + dir + "/glb/quad_tex.glb' '" + scen + "/scene.glb'"));
	EXPECT_EQ(0, sh(QV_PYTHON3 " -c 'import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
					"assert c[\"scenario\"][\"catalog_id\"]==\"imported:glb_quarry_scenario\" and "
					"c[\"source\"][\"scene_file\"]==\"scene.glb\", dict(c[\"scenario\"])' '"
		+ scen + "/scenario.ini'"));
	EXPECT_EQ(0, sh(QV_PYTHON3 " -c 'import json,sys; m=json.load(open(sys.argv[1])); "
					"assert m[\"id\"]==\"imported:glb_quarry\" and m[\"content\"][\"arenas\"][0][\"mode\"]==1, m' '"
		+ dir + "/mods/imported_glb_quarry/mod.json'"));
	EXPECT_NE(0, sh("test -e '" + dir + "/mods/imported_payload'"));
	EXPECT_EQ(0, sh("test -f '" + dir + "/mods/imported_linked/maps/linked/geometry.obj'"));
	EXPECT_NE(0, sh("test -e '" + dir + "/mods/imported_linked/maps/linked/elsewhere'"));
	EXPECT_NE(0, sh("test -L '" + dir + "/mods/imported_linked/maps/linked/elsewhere'"));
	// Enabled and restarted, the imported scenario is in the catalog.
	writeFile(dir + "/save/mods-enabled.json", "[\"imported:glb_quarry\"]\n");
	const int rc2 = programrun::run(dir,
		"--savedir ./save --verbose --debug-load-catalog-assets scenario=imported:glb_quarry_scenario",
		"debug-load-catalog-assets result");
	const std::string out2 = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc2) << out2;
	EXPECT_TRUE(programrun::inOrder(out2, {
		"modmgr: discovered mod [0] 'imported:glb_quarry' (glb_quarry (Imported)) [mod.json]",
		"modmgr: loading mod 'imported:glb_quarry' from ",
		"assetcatalog_scanner: folder imported:glb_quarry: 1 external-layout/.qv* descriptors registered",
		"BOOT: --debug-load-catalog-assets result type=scenario id='imported:glb_quarry_scenario' result=OK",
	})) << out2;
	// Nothing under the working folder's own "mods".
	EXPECT_EQ(0, sh("ls '" + dir + "/mods' | grep -c imported_ | grep -qx 2"));
}

} // namespace
