// The hub's Font Mod page in the built program on the fixture image, on the
// fixed step, walked by a smoke script from the main menu's "Mods": DejaVu
// Sans typed in as the source under a name with quotes is saved into the run
// folder's "mods/Fonts/<slug>/" byte for byte (cmp) with "font.json" and
// "mod.json" that python3's json reads; a truncated copy is refused and
// leaves no folder. The next start discovers "user.<slug>.font" as a valid
// mod and lists the font.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void writeFile(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

int sh(const std::string &cmd)
{
	return system(cmd.c_str());
}

/* Clicks the input labelled label in the hub and types t into it (the field is empty). */
void field(programrun::FrameKeyScript &s, const char *label, const std::string &t)
{
	s.item("##modhub", label, 12);
	s.scancode(77, 3); // End
	s.key("Backspace", 64, 2);
	// No Return: the hub's focused Close would take it. The next click ends the edit.
	s.text(t.c_str(), 12);
}

// "--main-menu" opens the menu a few frames into the hub stage; the first click comes once it takes input.
constexpr int kStart = 60;

std::string runScript(const std::string &dir, const programrun::FrameKeyScript &s, int *rc)
{
	writeFile(dir + "/script.json", s.json("font mod", 240));
	*rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu", "(never printed)", ":", 300);
	return programrun::readFile(dir + "/out.txt");
}

TEST(FontModProgram, DejaVuSansBecomesAFontModTheNextStartDiscoversAndATruncatedCopyIsRefused)
{
	struct stat st;
	ASSERT_EQ(0, stat(kSans, &st)) << "fonts-dejavu-core is missing";
	const std::string dir = "fontmod_program";
	ASSERT_EQ(0, sh("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods' '" + dir + "/src'"));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nScanlines=0\n");
	ASSERT_EQ(0, sh("head -c 300000 '" + std::string(kSans) + "' > '" + dir + "/src/Broken.ttf'"));
	char cwd[4096];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string broken = std::string(cwd) + "/" + dir + "/src/Broken.ttf";

	programrun::FrameKeyScript s{ kStart, "" };
	s.item("##main_menu", "Mods", 60);
	// The tool row is wider than the window: tool 8 is two steps back from tool 0.
	s.action("ACTION_MENU_TAB_PREV", 2, 30);
	field(s, "font_src", kSans);
	field(s, "font_name", "My \\\"Sans\\\" #2"); // JSON in the script: the typed name is My "Sans" #2
	s.item("##modhub", "Save as Font Mod", 30);
	field(s, "font_src", broken);
	field(s, "font_name", "Broken");
	s.item("##modhub", "Save as Font Mod", 30);
	s.wait(12).exit();
	int rc = -1;
	std::string out = runScript(dir, s, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MODHUB: opened", "modhub: active tool -> 9 (", "modhub: active tool -> 8 (Font Mod)",
			"SMOKE: item 'Save as Font Mod' in '##modhub' clicked", "QVGUI font mod: scan complete",
			"modmgr: rescanning mods/", "modmgr: discovered mod ", "'user.my-sans-2.font' (",
			std::string("MODHUB: font mod saved \xE2\x80\x94 slug=my-sans-2 src=") + kSans,
			"SMOKE: item 'Save as Font Mod' in '##modhub' clicked",
			"MODHUB: font mod not saved \xE2\x80\x94 Source must be a .ttf or .otf file" }))
		<< out;

	const std::string mod = dir + "/mods/Fonts/my-sans-2";
	EXPECT_EQ(0, sh("cmp '" + std::string(kSans) + "' '" + mod + "/my-sans-2.ttf'"));
	EXPECT_EQ(0, sh("python3 -c 'import json,sys; d=sys.argv[1]; f=json.load(open(d+\"/font.json\")); "
					"m=json.load(open(d+\"/mod.json\")); n=\"My \\\"Sans\\\" #2\"; "
					"assert f==dict(name=n, author=\"Player\"), f; "
					"assert list(m)==[\"id\",\"name\",\"version\",\"description\",\"author\",\"tags\",\"enabled\"], m; "
					"assert m[\"id\"]==\"user.my-sans-2.font\" and m[\"name\"]==n and m[\"enabled\"] is True, m' '"
		+ mod + "'"));
	EXPECT_NE(0, stat((dir + "/mods/Fonts/broken").c_str(), &st));

	// The next start: the mod manager discovers the mod from its manifest and the font list offers it.
	programrun::FrameKeyScript again{ kStart, "" };
	again.wait(30).exit();
	out = runScript(dir, again, &rc);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "modmgr: entering category folder 'Fonts'", "modmgr: parsed mod.json for 'user.my-sans-2.font' (",
			"modmgr: discovered mod [0] 'user.my-sans-2.font' (", ") [mod.json] from 'Fonts'" }))
		<< out;
	EXPECT_NE(std::string::npos, out.find("QVGUI font mod: scan complete \xE2\x80\x94 1 fonts registered")) << out;
	EXPECT_EQ(std::string::npos, out.find("QVGUI font mod: '")) << out; // no font refused
}

} // namespace
