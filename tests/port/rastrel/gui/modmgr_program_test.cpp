// The modding hub's Mod Manager and Mod Pack in the built program on the
// fixture image, on the fixed step, walked by smoke scripts from the main
// menu's "Mods" over a mods folder the test builds:
//   - Mod Manager: the mod weapon's group unticked (the only mod weapon, so
//     one pending change) offers "Apply Changes (1)"; the apply runs to its
//     completion window and the component state on disk holds the weapon
//     disabled; ticking a mod above the size threshold (a sparse file from
//     truncate) opens "Large Mod", whose "Yes, Enable" rewrites
//     "save/mods-enabled.json" (read back by python3's json).
//   - Mod Pack: a map folder laid out as the level editor saves it is
//     packed, the archive passes unzip -t and python3's zipfile and its
//     comment parses; "Use Output" and "Import .qvmod" install an equal copy
//     (cmp) that the mod manager lists; the sample beside the program packs
//     too; a folder holding "x.bin" fails with its reason.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

/* Clicks the input labelled label in the hub and replaces its text. */
void field(programrun::FrameKeyScript &s, const char *label, const std::string &t)
{
	s.item("##modhub", label, 12);
	s.scancode(77, 3); // End
	s.key("Backspace", 48, 3);
	// No Return: the hub's focused Close would take it. The next click ends the edit.
	s.text(t.c_str(), 12);
}

// "--main-menu" opens the menu a few frames into the hub stage; the first click comes once it takes input.
constexpr int kStart = 60;

void writeFile(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

/* A fresh run folder with its save folder and a mods folder whose one-shot migration has run. */
void freshRun(const std::string &dir)
{
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'").c_str()));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\n");
}

std::string runScript(const std::string &dir, const programrun::FrameKeyScript &s, int *rc)
{
	writeFile(dir + "/script.json", s.json("modding hub", 240));
	*rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":", 300);
	return programrun::readFile(dir + "/out.txt");
}

int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

TEST(ModManagerProgram, UntickedWeaponAppliesDisabledAndALargeModAsksBeforeItIsEnabled)
{
	const std::string dir = "modmgr_program";
	freshRun(dir);
	// A folder mod with one weapon component in its "weapons" family folder.
	ASSERT_EQ(0, sh("mkdir -p '" + dir + "/mods/mod_guns/weapons/padgun'"));
	writeFile(dir + "/mods/mod_guns/mod.json", "{\"id\":\"mod_guns\",\"name\":\"Mod Guns\",\"version\":\"1.0\"}");
	writeFile(dir + "/mods/mod_guns/weapons/padgun/weapon.ini",
		"[weapon]\ncatalog_id = mod:padgun\nname = Pad Gun\nmodel_file = model.obj\n");
	writeFile(dir + "/mods/mod_guns/weapons/padgun/model.obj", "v -8 0 -8\nv 8 0 -8\nv 8 1 8\nf 1 2 3\n");
	// A mod above the 50 MB threshold: a sparse 60 MB file.
	ASSERT_EQ(0, sh("mkdir -p '" + dir + "/mods/bigmod' && truncate -s 60M '" + dir + "/mods/bigmod/big.dat'"));
	writeFile(dir + "/mods/bigmod/mod.json", "{\"id\":\"bigmod\",\"name\":\"Big Mod\",\"version\":\"2.0\"}");
	writeFile(dir + "/save/mods-enabled.json", "[\n  \"mod_guns\"\n]\n");

	programrun::FrameKeyScript s{ kStart, "" };
	s.item("##main_menu", "Mods", 60);
	// The screen opens on "By Category"; the weapon group holds the one mod weapon.
	s.item("##modhub", "hdr_5", 30);
	s.item("##modhub", "Apply Changes (1)", 30);
	s.item("Applying Changes", "OK", 30);
	// Installed Mods: "Big Mod" sorts before "Mod Guns".
	s.item("##modhub", "Installed Mods", 30);
	s.item("##modhub", "mod_0", 30);
	s.item("Large Mod", "Yes, Enable", 30);
	s.wait(30).exit();
	int rc = -1;
	const std::string out = runScript(dir, s, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MODMGR: snapshot loaded — ", "MODHUB: opened", "SMOKE: item 'hdr_5' in '##modhub' clicked",
			"SMOKE: item 'Apply Changes (1)' in '##modhub' clicked", "modmgr: applying changes...",
			"modmgr: saved component state (1 disabled)", "MODMGR: snapshot loaded — ",
			"SMOKE: item 'OK' in 'Applying Changes' clicked", "SMOKE: item 'mod_0' in '##modhub' clicked",
			"SMOKE: item 'Yes, Enable' in 'Large Mod' clicked", "modmgr: saved mods-enabled.json" }));
	// The catalog's state after the apply: the weapon is the one disabled component.
	const std::string state = programrun::readFile(dir + "/mods/.modstate");
	EXPECT_NE(state.find("\nmod:padgun\n"), std::string::npos) << state;
	// Ticking the large mod saved nothing before the confirmation.
	const size_t clicked = out.find("SMOKE: item 'mod_0' in '##modhub' clicked");
	const size_t confirmed = out.find("SMOKE: item 'Yes, Enable' in 'Large Mod' clicked");
	ASSERT_NE(clicked, std::string::npos);
	ASSERT_NE(confirmed, std::string::npos);
	EXPECT_EQ(out.substr(clicked, confirmed - clicked).find("modmgr: saved mods-enabled.json"), std::string::npos);
	EXPECT_EQ(0, sh("python3 -c 'import json,sys; ids=json.load(open(sys.argv[1])); "
					"assert sorted(ids)==[\"bigmod\",\"mod_guns\"], ids' '"
		+ dir + "/save/mods-enabled.json'"))
		<< programrun::readFile(dir + "/save/mods-enabled.json");
}

TEST(ModPackProgram, MapFolderAndSamplePackImportGivesAnEqualCopyAndABinFileShowsItsReason)
{
	const std::string dir = "modpack_program";
	freshRun(dir);
	// A map as the level editor saves it: "Forge Maps/<slug>" with "mod.json" and "map.json".
	const std::string map = dir + "/mods/Forge Maps/my-map";
	ASSERT_EQ(0, sh("mkdir -p '" + map + "'"));
	writeFile(map + "/mod.json", "{\"id\":\"my-map\",\"name\":\"My Map\",\"author\":\"tester\",\"description\":\"\","
								 "\"type\":\"forge-map\",\"format_version\":1,\"dependencies\":[]}");
	writeFile(map + "/map.json", "{\"format_version\":1,\"name\":\"My Map\",\"objects\":[]}");
	ASSERT_EQ(0, sh("mkdir -p '" + dir + "/mods/binmod'"));
	writeFile(dir + "/mods/binmod/mod.json", "{\"id\":\"binmod\",\"name\":\"Bin Mod\",\"version\":\"1\"}");
	writeFile(dir + "/mods/binmod/x.bin", "raw");
	// The sample the build put beside the program, under this run's base folder.
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, sh("cp -r '" + std::string(bin ? bin : ".") + "/bin/examples' '" + dir + "/'"));

	programrun::FrameKeyScript s{ kStart, "" };
	s.item("##main_menu", "Mods", 60);
	s.item("##modhub", "Mod Pack", 30);
	field(s, "qvmodsrc", "mods/Forge Maps/my-map");
	s.item("##modhub", "Pack .qvmod", 30);
	s.item("##modhub", "Use Output", 12);
	s.item("##modhub", "Import .qvmod", 30);
	s.item("##modhub", "Use Sample Folder", 12);
	s.item("##modhub", "Pack .qvmod", 30);
	field(s, "qvmodsrc", "mods/binmod");
	s.item("##modhub", "Pack .qvmod", 30);
	s.wait(12).exit();
	int rc = -1;
	const std::string out = runScript(dir, s, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MODHUB: opened", "MODPACK.QVMOD: packed mods/Forge Maps/my-map -> mods/packed.qvmod",
			"modmgr: installed .qvmod archive -> ",
			"MODPACK.QVMOD: packed examples/modding/typed-qvxxx-basic/ -> mods/typed-qvxxx-basic.qvmod",
			"MODPACK.QVMOD: failed folder=mods/binmod output=mods/typed-qvxxx-basic.qvmod rc=-6 reason=external layout "
			"validation failed detail=" }))
		<< out;
	// The failure names the file at fault.
	const size_t failed = out.find("MODPACK.QVMOD: failed folder=mods/binmod");
	ASSERT_NE(failed, std::string::npos);
	EXPECT_NE(out.substr(failed, out.find('\n', failed) - failed).find("x.bin"), std::string::npos);

	const std::string packed = dir + "/mods/packed.qvmod";
	EXPECT_EQ(0, sh("unzip -t '" + packed + "' >/dev/null"));
	EXPECT_EQ(0, sh("python3 -m zipfile -t '" + packed + "' >/dev/null"));
	EXPECT_EQ(0, sh("python3 -c 'import json,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
					"assert {\"mod.json\",\"map.json\"} <= set(z.namelist()), z.namelist(); "
					"c=json.loads(z.comment); assert c[\"name\"]==\"My Map\", c' '"
		+ packed + "'"));
	// The installed copy is the packed archive, and the mod manager found it on its rescan.
	EXPECT_EQ(0, sh("cmp -s '" + packed + "' '" + dir + "/mods/installed/packed.qvmod'"));
	const size_t installed = out.find("modmgr: installed .qvmod archive -> ");
	ASSERT_NE(installed, std::string::npos);
	const std::string before = out.substr(0, installed);
	const size_t rescan = before.rfind("modmgr: rescanning mods/");
	ASSERT_NE(rescan, std::string::npos);
	const std::string rescanned = before.substr(rescan);
	EXPECT_NE(rescanned.find("[.qvmod]"), std::string::npos) << rescanned;
	EXPECT_NE(rescanned.find("installed/packed.qvmod"), std::string::npos) << rescanned;
	const std::string sample = dir + "/mods/typed-qvxxx-basic.qvmod";
	EXPECT_EQ(0, sh("unzip -t '" + sample + "' >/dev/null"));
	EXPECT_EQ(0, sh("python3 -c 'import sys,zipfile; n=zipfile.ZipFile(sys.argv[1]).namelist(); "
					"assert \"basic-sidearm.qvweapon\" in n, n' '"
		+ sample + "'"));
}

} // namespace
