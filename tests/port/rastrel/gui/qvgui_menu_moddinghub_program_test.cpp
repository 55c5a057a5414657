// The modding hub in the built program on the fixture image, its run folder
// holding a folder mod with a weapon whose weapon.ini has a header and
// comments. A smoke script on the fixed step walks it as a player would:
// the main menu's "Mods" opens the hub at once, a cancel right after opening
// is ignored, "Close" closes it and the modding view's "Open Modding Hub"
// reopens it, a later cancel closes it, the tab inputs walk the tools, the
// INI editor types a value into the mod weapon's file and saves it (read
// back with python's configparser, the other lines unchanged), and a base
// entry selected after it has no Save button to click.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "ini_readback.h"
#include "program_run.h"

namespace {

int shell(const std::string &cmd)
{
	const int rc = system(cmd.c_str());
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

void writeFile(const std::string &path, const std::string &text)
{
	FILE *f = fopen(path.c_str(), "wb");
	ASSERT_NE(nullptr, f) << path;
	fwrite(text.data(), 1, text.size(), f);
	fclose(f);
}

using inireadback::configValue;
using inireadback::fixedLines;

const char kWeaponIni[] = "; Blaster, the hub test's mod weapon\n[weapon]\n# the id the catalog knows it by\n"
	"catalog_id = mod:blaster\nname = Blaster\ndamage = 10\nmodel_file = model.gltf\n";

TEST(ModdingHubProgram, MainMenuOpensTheHubAndTheIniEditorSavesAModValue)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "moddinghub_program";
	ASSERT_EQ(0, shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir +
		"/mods/extmod/weapons/blaster'"));
	// Folder mods stay folders: the one-shot migration has run.
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/mods/extmod/mod.json", R"({"id":"extmod","name":"Ext","version":"1.0.0"})");
	const std::string ini = dir + "/mods/extmod/weapons/blaster/weapon.ini";
	writeFile(ini, kWeaponIni);
	writeFile(dir + "/save/mods-enabled.json", "[\"extmod\"]\n");
	writeFile(dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\n");

	// "--main-menu" opens the menu at frame 6 of the hub stage; the first click comes once it has the keys.
	programrun::FrameKeyScript s{ 60, "" };
	s.item("##main_menu", "Mods", 3).key("Escape", 1, 30);       // at once, and a cancel inside the guard
	// The mod manager has a Close and closes on a cancel of its own: the hub's are tried on tool 1.
	s.action("ACTION_MENU_TAB_NEXT").item("##modhub", "Close", 30);
	s.item("##main_menu", "Open Modding Hub", 30);
	s.action("ACTION_MENU_TAB_NEXT", 2).action("ACTION_MENU_TAB_PREV").key("Escape", 1, 30);
	s.item("##main_menu", "Open Modding Hub", 30).action("ACTION_MENU_TAB_NEXT");
	// The weapon's records: 0 comment, 1 header, 2 comment, 3 catalog_id, 4 name, 5 damage.
	s.item("##modhub", "mod:blaster").item("##modhub", "ini_v5").text("9", 24).item("##modhub", "Save");
	// A base entry: its page has no Save, so the script's click finds nothing and the run ends there.
	s.item("##modhub", "base:test_silo").item("##modhub", "Save");
	writeFile(dir + "/hub.json", s.json("modding hub", 150));
	const std::string cmd = "cd '" + dir + "' && '" + programrun::program() +
		"' --main-menu --savedir ./save --smoke hub.json " + programrun::withFixtureRom(dir, "") + " > out.txt 2>&1";
	const int rc = shell(cmd);
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(1, rc) << out;
	// "Mods" opens the hub at once: all three lines come before the script's next click.
	const size_t mods = out.find("SMOKE: item 'Mods' in '##main_menu' clicked");
	ASSERT_NE(std::string::npos, mods) << out;
	const std::string opening = out.substr(mods, out.find("SMOKE: item", mods + 1) - mods);
	for (const char *line : { "MENU_STACK: modding hub OPEN (s_MenuView=3)", "MODHUB: opened",
			 "MODMGR: snapshot loaded \xE2\x80\x94 " }) {
		EXPECT_NE(std::string::npos, opening.find(line)) << line << "\n" << opening;
	}
	ASSERT_TRUE(programrun::inOrder(out.substr(mods), {
		"modhub.ini: refresh complete total=256 mod=1 base=255",
		"modhub: active tool -> 1 (INI Editor)",
		"MODHUB: closed (close-button)",
		"MODHUB: opened",
		"modhub: active tool -> 0 (Mod Manager)",
		"modhub: active tool -> 1 (INI Editor)",
		"modhub: active tool -> 2 (Scale Tool)",
		"modhub: active tool -> 1 (INI Editor)",
		"MODHUB: closed (escape-or-b-button)",
		"MODHUB: opened",
		"modhub: active tool -> 0 (Mod Manager)",
		"modhub: active tool -> 1 (INI Editor)",
		"modhub.ini: selected idx=0 id='mod:blaster' bundled=0",
		"modhub.ini: loaded id='mod:blaster' pairs=7 editable=5 comments=2 blanks=0",
		"modhub.ini: first edit in session id='mod:blaster' key='damage' value='109'",
		"modhub.ini: saved id='mod:blaster'",
		"id='base:test_silo' bundled=1",
		"SMOKE: no GUI item 'Save' in '##modhub'",
	})) << out;
	// The cancel right after opening closed nothing: the first close is the button's.
	const size_t firstClose = out.find("MODHUB: closed");
	ASSERT_NE(std::string::npos, firstClose);
	EXPECT_EQ(firstClose, out.find("MODHUB: closed (close-button)"));
	EXPECT_EQ(std::string::npos, out.find("explicit-hide")) << out;
	EXPECT_EQ(std::string::npos, out.find("mod-manager-request")) << out;
	EXPECT_EQ("109", configValue(ini, "weapon", "damage"));
	EXPECT_EQ("Blaster", configValue(ini, "weapon", "name"));
	EXPECT_EQ(fixedLines(kWeaponIni), fixedLines(programrun::readFile(ini)));
}

} // namespace
