// The skin editor's files in the built program on the fixture image. A smoke
// script on the fixed step walks it as a player would: the main menu's
// "Mods" opens the hub, the tab input walks to the skin editor, "New Skin"
// starts a session on the first body, Fill and Draw paint layer 1, "Save as
// Mod" is named "My Cool Skin!", "Export Template" writes "front" with the
// UV guide and "clean" without, "Import Image" puts a PNG (its left half
// transparent) into a new layer, "QV Style" with 16 colours and
// Floyd-Steinberg is applied, and "after" is exported clean.
//
// The run folder then holds "mods/my-cool-skin/" whose "texture.tga" (read
// by python3 PIL) is the composite the clean export shows, a "skin.ini"
// configparser reads and a "mod.json" python's json reads; the template
// equals the clean export but at the pixels the body's texture coordinates
// project to, each of them tinted; the image after the conversion has at
// most 16 colours, as many as the program reports. The catalog holds
// "mod:my-cool-skin" at once, and again after a restart, as the boot's
// catalog probe reports (before the save it reports it missing).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <string>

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

std::string py(const std::string &script, const std::string &args)
{
	return programrun::output(std::string(QV_PYTHON3) + " -c \"" + script + "\" " + args);
}

/* The template against the clean image: the pixels that differ, as "x,y" in image order, and how many of them are
 * not the clean pixel tinted once or more (red * 0.6, green and blue * 0.6 + 102, alpha 255, each truncated; a
 * pixel where lines meet is tinted once per line). */
const char kTinted[] = "import sys; from PIL import Image; "
	"a=Image.open(sys.argv[1]).convert('RGBA'); w=a.size[0]; a=a.getdata(); "
	"b=Image.open(sys.argv[2]).convert('RGBA').getdata(); "
	"t=lambda p: (int(p[0]*0.6), int(p[1]*0.6+102), int(p[2]*0.6+102), 255); "
	"ok=lambda c, q: any((c := t(c)) == q for _ in range(16)); "
	"d=[i for i in range(len(a)) if a[i] != b[i]]; "
	"print(' '.join('%d,%d' % (i % w, i // w) for i in d), sum(0 if ok(a[i], b[i]) else 1 for i in d))";

const std::string kProbe = "--debug-load-catalog-assets skin=mod:my-cool-skin --debug-load-catalog-assets-source-only";

TEST(SkinEditorFilesProgram, SavedModExportsAndQvStyleOnThePaintedSkin)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "skin_files_program";
	ASSERT_EQ(0, shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/save/qv.ini",
		"[Video]\nDefaultFullscreen=0\nDefaultWidth=1280\nDefaultHeight=1000\nUIScaleMult=0.6\nScanlines=0\n");
	// The fixture's body on the character skeleton, wearing a texture the skin capture reads back.
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	ASSERT_EQ(0, shell("'" + tool + "' '" + dir + "/qv.ntsc-final.z64' --hand-model --body-model --body-joints "
		"--textured-body --chr-anims >/dev/null"));
	// 256 x 256, the left half transparent, the right half seeded noise: many colours over the painted layer.
	ASSERT_EQ(0, shell(std::string(QV_PYTHON3) + " -c \"import random,sys; from PIL import Image; r=random.Random(5); "
		"Image.frombytes('RGBA',(256,256),bytes(b for y in range(256) for x in range(256) for b in "
		"((0,0,0,0) if x < 128 else (r.randrange(256),r.randrange(256),r.randrange(256),255)))).save(sys.argv[1])\" '" +
		dir + "/noise.png'"));

	programrun::FrameKeyScript s{ 60, "" };
	s.item("##main_menu", "Mods", 30).action("ACTION_MENU_TAB_NEXT", 5, 12).wait(12);
	s.item("##modhub", "New Skin", 90);
	s.item("##modhub", "[3] Fill", 12).item("##modhub", "skin_canvas", 20);
	s.item("##modhub", "[1] Draw", 12).item("##modhub", "skin_canvas", 20);
	// The name field proposes "Custom <body>": End, then backspaces enough for any name.
	s.item("##modhub", "Save as Mod", 20).item("Save Skin as Mod", "skin_save_name", 12).scancode(77, 4);
	s.key("Backspace", 64, 3).text("My Cool Skin!", 12).item("Save Skin as Mod", "Save", 30);
	s.item("##modhub", "Export Template", 20).item("Export Template", "skin_export_name", 12).scancode(77, 4);
	s.key("Backspace", 80, 3).text("front", 12).item("Export Template", "Export", 30);
	s.item("##modhub", "Export Template", 20).item("Export Template", "Clean (base texture only)", 12);
	s.item("Export Template", "skin_export_name", 12).scancode(77, 4).key("Backspace", 8, 3).text("clean", 12);
	s.item("Export Template", "Export", 30);
	// The import comes last: a layer more pushes the tool panel's lower buttons down.
	s.item("##modhub", "Import Image", 20).item("Import Image", "skin_import_path", 12).text("noise.png", 12);
	s.item("Import Image", "Import", 30);
	s.item("##modhub", "QV Style", 20).item("Convert to QV Style", "Floyd-Steinberg", 20);
	s.item("Convert to QV Style", "Apply", 30);
	s.item("##modhub", "Export Template", 20).item("Export Template", "skin_export_name", 12).scancode(77, 4);
	s.key("Backspace", 8, 3).text("after", 12).item("Export Template", "Export", 30).exit();
	writeFile(dir + "/skin.json", s.json("skin files", 240));
	const std::string cmd = "cd '" + dir + "' && '" + programrun::program() + "' --main-menu --savedir ./save --smoke skin.json " +
		kProbe + " " + programrun::withFixtureRom(dir, "") + " > out.txt 2>&1";
	const int rc = shell(cmd);
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {
		"BOOT: --debug-load-catalog-assets result type=skin id='mod:my-cool-skin' result=MISSING",
		"modhub: active tool -> 5 (Skin Editor)",
		"skin_uv: extracted ",
		"skin_editor: base texture loaded into layer 0 (",
		"skin_editor: registered 'mod:my-cool-skin' targeting '",
		"skin_editor: saved mod to '",
		"skin_editor: Saved as mod:My Cool Skin!",
		"skin_editor: exported template to '",
		"skin_editor: Exported to exports/front",
		"skin_editor: Exported to exports/clean",
		"skin_editor: imported 'noise.png' (256x256 -> 256x256)",
		"skin_editor: QV style applied to layer 2 (16 colors, dither 2) -> ",
		"skin_editor: Exported to exports/after",
	})) << out;
	const size_t applied = out.find("skin_editor: QV style applied to layer 2 (16 colors, dither 2) -> ");
	ASSERT_NE(std::string::npos, applied);
	const int distinct = atoi(out.c_str() + applied + strlen("skin_editor: QV style applied to layer 2 (16 colors, dither 2) -> "));
	EXPECT_GE(distinct, 2);
	EXPECT_LE(distinct, 16);

	// The mod folder: the composite as the TGA, the INI and the manifest.
	const std::string folder = dir + "/mods/my-cool-skin";
	const std::string skin = folder + "/skins/my-cool-skin";
	const std::string tga = programrun::readFile(skin + "/texture.tga");
	ASSERT_EQ(18u + 262144u, tga.size()) << out;
	EXPECT_EQ(std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\0\x01\0\x01\x20\x28", 18), tga.substr(0, 18));
	const std::string same = "import sys; from PIL import Image; "
		"a=Image.open(sys.argv[1]); b=Image.open(sys.argv[2]); "
		"print(a.size, b.size, a.convert('RGBA').tobytes() == b.convert('RGBA').tobytes())";
	EXPECT_EQ("(256, 256) (256, 256) True\n", py(same, "'" + skin + "/texture.tga' '" + dir + "/exports/clean.png'"));
	const char registered[] = "skin_editor: registered 'mod:my-cool-skin' targeting '";
	const size_t from = out.find(registered) + strlen(registered);
	const std::string body = out.substr(from, out.find('\'', from) - from);
	ASSERT_FALSE(body.empty());
	EXPECT_EQ("My Cool Skin!|" + body + "|texture.tga|mod:my-cool-skin|skin\n",
		py("import configparser,sys; c=configparser.ConfigParser(interpolation=None); c.read(sys.argv[1]); s=c['skin']; "
		   "print(s['name'], s['target'], s['texture_file'], s['catalog_id'], s['type'], sep='|')",
			"'" + skin + "/skin.ini'"));
	EXPECT_EQ("user.my-cool-skin.skin|My Cool Skin!\n",
		py("import json,sys; m=json.load(open(sys.argv[1])); print(m['id'], m['name'], sep='|')",
			"'" + folder + "/mod.json'"));
	EXPECT_NE(std::string::npos, programrun::readFile(dir + "/save/mods-enabled.json").find("user.my-cool-skin.skin"));

	// The template: the clean image but at the guide's pixels, every one of them tinted. The fixture body's vertices
	// have texture coordinates s = 32 i (i = 0..3, texel i) and t = 0, so on the 256 x 256 canvas its outline joins
	// the pixels (0, 0) to (3, 0) of the top row.
	EXPECT_EQ("0,0 1,0 2,0 3,0 0\n", py(kTinted, "'" + dir + "/exports/clean.png' '" + dir + "/exports/front.png'"));
	// After the conversion: the imported layer holds the whole quantised image.
	EXPECT_EQ(std::to_string(distinct) + "\n",
		py("import sys; from PIL import Image; print(len(set(Image.open(sys.argv[1]).convert('RGBA').getdata())))",
			"'" + dir + "/exports/after.png'"));

	// A restart finds the skin in the catalog from the mod's folder.
	programrun::FrameKeyScript again{ 120, "" };
	again.exit();
	writeFile(dir + "/again.json", again.json("skin restart", 120));
	const int rc2 = shell("cd '" + dir + "' && '" + programrun::program() + "' --main-menu --savedir ./save --smoke again.json " +
		kProbe + " " + programrun::withFixtureRom(dir, "") + " > out2.txt 2>&1");
	const std::string out2 = programrun::readFile(dir + "/out2.txt");
	EXPECT_EQ(0, rc2) << out2;
	EXPECT_NE(std::string::npos, out2.find("BOOT: --debug-load-catalog-assets result type=skin id='mod:my-cool-skin' result="))
		<< out2;
	EXPECT_EQ(std::string::npos, out2.find("id='mod:my-cool-skin' result=MISSING")) << out2;
}

} // namespace
