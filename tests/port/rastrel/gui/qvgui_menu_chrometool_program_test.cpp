// The Menu Style tool in the built program on the fixture image. A smoke
// script on the fixed step walks it as a player would: the main menu's
// "Mods" opens the hub, its "Menu Style" tab, the image path typed and
// "Load", "Advanced" and "Square Auto", the mod name replaced by
// "My Frame #2" and "Save as Mod". The run folder then holds
// "mods/UI Chrome/my-frame-2/ui_chrome_frame.tga", equal byte for byte to
// what the python reference of the processing makes of the same PNG (PIL
// wrote it), a "mod.json" python's json reads, and "save/qv.ini" with the
// style enabled (configparser); the log has the registration and activation.
// ImageMagick's identify reads the TGA too.
#include <gtest/gtest.h>

#include <stdlib.h>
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

/* 200 x 100, square preset (columns cut, 50 %), 100 % scale, no desaturation: the expected TGA. */
const char kReference[] = R"PY(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGBA')
w, h = im.size
px = im.tobytes()
cutX = w * ((w - h) * 100 // w) // 100
stW = w - cutX
ow, oh = stW, h
out = bytearray(b'\0\0\x02' + b'\0' * 9 + bytes([ow & 255, ow >> 8, oh & 255, oh >> 8, 32, 0x28]))
for y in range(oh):
    for x in range(ow):
        sx = stW * x // ow
        if sx >= stW // 2:
            sx += cutX
        i = (y * w + min(sx, w - 1)) * 4
        out += bytes([px[i + 2], px[i + 1], px[i], px[i + 3]])
open(sys.argv[2], 'wb').write(out)
)PY";

TEST(ChromeToolProgram, SquareAutoFrameSavedAsModEqualsTheReference)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "chrometool_program";
	ASSERT_EQ(0, shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'"));
	writeFile(dir + "/mods/.qvmod-migration-done", "done\n");
	writeFile(dir + "/save/qv.ini", "[Video]\nDefaultFullscreen=0\nDefaultWidth=1280\nDefaultHeight=1000\nUIScaleMult=0.6\nScanlines=0\n");
	writeFile(dir + "/reference.py", kReference);
	ASSERT_EQ(0, shell(std::string(QV_PYTHON3) + " -c \"import random,sys; from PIL import Image; r=random.Random(11); "
		"Image.frombytes('RGBA',(200,100),bytes(r.randrange(256) for _ in range(200*100*4))).save(sys.argv[1])\" '" +
		dir + "/frame.png'"));

	programrun::FrameKeyScript s{ 60, "" };
	// The previous-tab input walks 0, 9, 8 to 7 (the tab row is wider than the panel); a small UI scale keeps the
	// settings pane's presets on screen.
	s.item("##main_menu", "Mods", 30).action("ACTION_MENU_TAB_PREV", 3, 12).wait(12);
	s.item("##modhub", "chrome_img").text("frame.png", 12).item("##modhub", "Load", 30);
	s.item("##modhub", "Advanced", 20).item("##modhub", "Square Auto", 20);
	s.item("##modhub", "Mod Name", 12).scancode(77, 4).key("Backspace", 12, 4).text("My Frame #2", 12);
	s.item("##modhub", "Save as Mod", 30).exit();
	writeFile(dir + "/tools.json", s.json("menu style", 150));
	const std::string cmd = "cd '" + dir + "' && '" + programrun::program() +
		"' --main-menu --savedir ./save --smoke tools.json " + programrun::withFixtureRom(dir, "") + " > out.txt 2>&1";
	const int rc = shell(cmd);
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {
		"modhub: active tool -> 7 (Menu Style)",
		"MODHUB: menu style saved to ",
		"UI.CHROME: registered style 'mod:my-frame-2_ui_chrome_frame'",
		"UI.CHROME: activated newly-registered style 'mod:my-frame-2_ui_chrome_frame'",
		"modmgr: discovered mod",
		"modmgr: saved config",
	})) << out;
	const std::string folder = dir + "/mods/UI Chrome/my-frame-2";
	ASSERT_EQ(0, shell(std::string(QV_PYTHON3) + " '" + dir + "/reference.py' '" + dir + "/frame.png' '" + dir +
		"/expected.tga'"));
	const std::string got = programrun::readFile(folder + "/ui_chrome_frame.tga");
	ASSERT_EQ(18u + 100 * 100 * 4, got.size()) << out;
	EXPECT_TRUE(got == programrun::readFile(dir + "/expected.tga"));
	EXPECT_EQ("100 100 RGBA\n", programrun::output(std::string(QV_PYTHON3) + " -c \"import sys; from PIL import Image; "
		"im=Image.open(sys.argv[1]); print(*im.size, im.mode)\" '" + folder + "/ui_chrome_frame.tga'"));
	// ImageMagick reads it as well: a 100 x 100 TGA of 8-bit channels with alpha, rows from the top.
	ASSERT_EQ(0, shell("command -v identify > /dev/null")) << "ImageMagick's identify is installed by scripts/setup.sh";
	EXPECT_EQ("TGA 100 100 8 True TopLeft\n", programrun::output("identify -format '%m %w %h %z %A %[orientation]\\n' '" +
		folder + "/ui_chrome_frame.tga'"));
	EXPECT_EQ(0, shell(std::string(QV_PYTHON3) + " -c \"import json,sys; m=json.load(open(sys.argv[1])); "
		"assert m['id']=='user.my-frame-2.ui-chrome' and m['name']=='My Frame #2', m\" '" + folder + "/mod.json'"));
	EXPECT_EQ("1 mod:my-frame-2_ui_chrome_frame\n",
		programrun::output(std::string(QV_PYTHON3) + " -c \"import configparser,sys; c=configparser.ConfigParser(strict=False, "
			"interpolation=None); c.read(sys.argv[1]); print(c['Video']['UiChromeEnabled'], c['Video']['UiChromeStyleId'])\" '" +
			dir + "/save/qv.ini'"));
	EXPECT_NE(std::string::npos, programrun::readFile(dir + "/save/mods-enabled.json").find("user.my-frame-2.ui-chrome"));
}

} // namespace
