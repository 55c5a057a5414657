// The menu's HUD piece in the built program: on a fixture image that carries
// a model at the piece's file 601 (on the piece's skeleton, with its parts
// 0 to 2), the model is exported as a mesh archive, built by the model
// builder and drawn on the main menu. The piece shows in a capture of the
// program's frame (a smoke script on the fixed step) where its pose
// projects to: left of the main menu's window, in the strip the window
// leaves free. Without that model the strip stays empty. Both runs end 0
// without a sanitizer report.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "console_model.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *kSettings = "[Video]\nDisplayFPS=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n";

/* The piece is drawn without texture in its material's white; the window's scanlines darken every other row to
 * grey. The menu's own colours are blue and cyan. */
bool pieceColour(screencap::Rgb c)
{
	return c.r >= 150 && abs(c.r - c.g) < 8 && abs(c.g - c.b) < 8;
}

struct MenuRun {
	int rc = -1;
	std::string log;
	screencap::Image shot;
	bool captured = false;
};

/* The main menu on a fresh image built with `imageArgs`, on the fixed step, captured at frame 180 (three seconds
 * in). */
MenuRun runMainMenu(const std::string &dir, const std::string &imageArgs)
{
	MenuRun r;
	if (system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()) != 0) {
		return r;
	}
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	if (system(("'" + tool + "' '" + dir + "/qv.ntsc-final.z64' " + imageArgs + " >/dev/null").c_str()) != 0) {
		return r;
	}
	// The first start's extraction is inside the run.
	std::ofstream(dir + "/menu.json") << R"({"scenario_name": "menu", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 180, "type": "capture", "file": "menu.png"},
		{"at_frame": 181, "type": "exit"}]})";
	r.rc = programrun::run(dir, "--savedir ./save --verbose --main-menu --smoke menu.json", "SMOKE: result=", ":",
		120);
	r.log = programrun::readFile(dir + "/out.txt");
	r.captured = screencap::readPng(dir + "/menu.png", &r.shot) && r.shot.width == 640 && r.shot.height == 480;
	return r;
}

void expectCleanRun(const MenuRun &r)
{
	EXPECT_EQ(0, r.rc) << r.log;
	EXPECT_TRUE(programrun::inOrder(r.log, { "REPEAT: fixed step on", "MENU_IMGUI: main menu OPEN",
		"SMOKE: captured frame 180 to menu.png (640x480)", "SMOKE: result=scripted_exit", "shutdown" })) << r.log;
	EXPECT_EQ(r.log.find("runtime error"), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("AddressSanitizer"), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("menuRenderModel: "), std::string::npos) << r.log;
	EXPECT_EQ(r.log.find("FATAL"), std::string::npos) << r.log;
}

/* The strip left of the main menu's window (70 % of the width, centred), less a margin, in window pixels. */
const int kStripRight = 640 * 15 / 100 - 6;

TEST(MenuDrawProgram, HudPieceShowsLeftOfTheMainMenuWhereItsPoseProjects)
{
	const MenuRun r = runMainMenu("menudraw_hudpiece", "--hand-model --hud-piece-model --chr-anims");
	expectCleanRun(r);
	ASSERT_TRUE(programrun::inOrder(r.log, {
		"MODASSET.COMPILER: built hierarchy modeldef 'base:model_hudpiece_menu'",
		"nodes=3 parts=3 matrices=2 vertices=12 tris=4",
		"skeleton=SKEL_HUDPIECE",
		"MODELDEF.SOURCE: loaded catalog model source type=23 filenum=601 id=base:model_hudpiece_menu",
	})) << r.log;
	EXPECT_EQ(r.log.find("HUD piece model file 601 is not in the file table"), std::string::npos) << r.log;
	ASSERT_TRUE(r.captured) << "no capture of the window";

	// Where the pose puts the quad. The player's view is 320 x 220 with a 60 degree field of view and a 4:3
	// perspective; the piece stands 100 - 68.3 units in front of its screen point (-205.5, 244.7), scaled by
	// 0.12209 and turned half round about y (model -x to screen right, model y up).
	const double depth = 100.0 - 68.3, scale = 0.12209;
	const double ky = 110.0 / tan(30.0 * M_PI / 180.0);
	const double kx = ky * (160.0 / 110.0) / (4.0 / 3.0);
	const double px = kx / depth * scale, py = ky / depth * scale;
	const double x0 = -205.5 + consolemodel::kHudPieceX0 * px, x1 = -205.5 + consolemodel::kHudPieceX1 * px;
	const double y0 = 244.7 - consolemodel::kHudPieceY1 * py, y1 = 244.7 - consolemodel::kHudPieceY0 * py;
	// The view is stretched over the 640 x 480 window. Its wandering moves the screen point by up to 40 units on
	// x and y; two pixels more for the edges.
	const double sx = 640.0 / 320.0, sy = 480.0 / 220.0, wander = 40.0;
	const screencap::Box region = { (int)floor((x0 - wander) * sx) - 2, (int)floor((y0 - wander) * sy) - 2,
		(int)ceil((x1 + wander) * sx) + 2, (int)ceil((y1 + wander) * sy) + 2 };
	ASSERT_LT(region.x0, kStripRight) << "the pose reaches the strip left of the menu";

	long inside = 0, outside = 0;
	for (int y = 0; y < 480; y++) {
		for (int x = 0; x < kStripRight; x++) {
			if (!pieceColour(r.shot.at(x, y))) {
				continue;
			}
			const bool in = x >= region.x0 && x <= region.x1 && y >= region.y0 && y <= region.y1;
			(in ? inside : outside)++;
		}
	}
	// The quad is 40 by 40 view units, 80 by 87 window pixels: a good part of it shows even when it has
	// wandered half out of the strip.
	EXPECT_GT(inside, 400) << "the piece is drawn in its region";
	EXPECT_EQ(0, outside) << "nothing of the piece's colour outside its region";
}

TEST(MenuDrawProgram, WithoutTheHudPieceModelTheStripLeftOfTheMenuStaysEmpty)
{
	const MenuRun r = runMainMenu("menudraw_nohudpiece", "--hand-model --chr-anims");
	expectCleanRun(r);
	EXPECT_NE(r.log.find("MENU: HUD piece model file 601 is not in the file table; the piece is not shown"),
		std::string::npos) << r.log;
	ASSERT_TRUE(r.captured) << "no capture of the window";
	long n = 0;
	for (int y = 0; y < 480; y++) {
		for (int x = 0; x < kStripRight; x++) {
			n += pieceColour(r.shot.at(x, y));
		}
	}
	EXPECT_EQ(0, n);
}

} // namespace
