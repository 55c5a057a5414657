// The program drawing setup guards on the fixture stage, served as solo
// stage 0x30, under Xvfb. The fixture image's body (--body-model
// --body-joints) is a flat white figure 50 wide and 170 tall with a right
// hand 70 to its side at 90 up and a head joint at 190 up; the stage
// package places two idle guards 400 ahead of the start pad, and gives the
// second one a gun in its hand and a hat (setup records assigned to its
// character number), both drawn with a white 40-unit box of the data
// folder. A capture on the fixed step shows each guard's figure, and the
// second guard's gun beside its figure and hat above it: each a white
// region of its own.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";
const char *const kBody = "base:vantis_combat";
const char *const kHead = "base:head_vantis_combat";
// What the guard carries: a box 400 model units across, which the body's scale of 0.1 makes 40 in the world.
const char *const kCarried = "base:model_unlabeled_a_variant_d";

std::string guard(int pad, int list)
{
	return " --chr " + std::to_string(pad) + ":" + kBody + ":" + std::to_string(list) + ":" + kHead;
}

bool white(screencap::Rgb p)
{
	return p.r >= 235 && p.g >= 235 && p.b >= 235;
}

TEST(ChrRenderProgram, AGuardIsDrawnWithTheGunInItsHandAndTheHatOnItsHead)
{
	const std::string dir = "chr_render_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, kCarried, 200).c_str()));
	// Guard 100 on pad 4, screen right of the view's middle (the player looks along +z, so +x is to the left);
	// guard 101 on pad 5, left of it. The gun and the hat name guard 101 (flag 0x4000: held by that character).
	const std::string idle = "0x0002.9,0x0003,0x0001.9,0x0004";
	const std::string m = std::string(",") + kCarried;
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:160:0:400 "
		"--pad 1:360:0:400" + guard(4, 0x401) + guard(5, 0x401) + " --ailist 0x401:" + idle
		+ " --object weapon_pickup,101" + m + ",pickup.weapon@base:raduvu2,base.flags=0x4000"
		+ " --object hat,101" + m + ",base.flags=0x4000").c_str()));
	// The guards two seconds after arrival, on the fixed step.
	std::ofstream(dir + "/idle.json") << R"({"scenario_name": "idle", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 120, "type": "capture", "file": "guards.png"},
		{"at_frame": 121, "type": "exit"}]})";
	remove((dir + "/guards.png").c_str());
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke idle.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"MODASSET.COMPILER: built hierarchy modeldef 'base:vantis_combat'",
		"nodes=6 parts=3 matrices=3",
		"CHR: chrnum=100 made on pad 4 at (160, 100, 400) ground 0 room 1",
		"CHR: chrnum=101 made on pad 5 at (360, 100, 400) ground 0 room 1",
		"SETUP: setupLoadStage complete",
		"SPAWN: pre-ground",
		"SMOKE: captured frame 120 to guards.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	for (const char *bad : {"no head part for a hat", "CHR.STALE", "FATAL", "ERROR: AddressSanitizer",
			 "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	fixturestage::expectNoStandin(log, {"chrRender", "chr0f02472c", "hatAssignToChr", "func0f08b25c", "weaponCreateForChr"});

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/guards.png", &img)) << "no capture";
	ASSERT_EQ(640, img.width);
	ASSERT_EQ(480, img.height);
	// The capture is the window's own frame, its top left at 0, 0.
	const screencap::Box win{0, 0, 639, 479};
	const int mid = win.x0 + 320;

	// The plain guard, right of the middle: its figure alone.
	const std::vector<screencap::Region> right = screencap::regions(img, {mid, win.y0, win.x1, win.y1}, white, 100);
	ASSERT_EQ(1u, right.size()) << "the plain guard is one figure";
	const screencap::Box plain = right[0].box;
	EXPECT_GT(plain.y1 - plain.y0, 2 * (plain.x1 - plain.x0)) << "a figure standing up";

	// The armed guard, left of it: its figure, and two regions apart from it, the hat above the figure's top
	// and the gun beside it between its top and its foot.
	const std::vector<screencap::Region> left = screencap::regions(img, {win.x0, win.y0, mid - 1, win.y1}, white, 100);
	ASSERT_EQ(3u, left.size()) << "figure, gun and hat";
	const screencap::Region &figure = left[0];
	// The armed guard holds another pose than the plain one, and its figure covers fewer pixels.
	EXPECT_GT(figure.pixels, right[0].pixels / 3) << "a figure";
	int hats = 0, guns = 0;
	for (size_t i = 1; i < left.size(); i++) {
		const screencap::Region &r = left[i];
		EXPECT_GT(r.pixels, 300) << "a 40-unit box 400 away";
		if (r.box.y1 < figure.box.y0 + 10 && r.cy < figure.box.y0) {
			hats++;
		} else if (r.cy > figure.box.y0 && r.cy < figure.box.y1 && (r.box.x1 < figure.cx || r.box.x0 > figure.cx)) {
			guns++;
		}
	}
	EXPECT_EQ(1, hats) << "a hat above the armed guard's figure";
	EXPECT_EQ(1, guns) << "a gun beside the armed guard's figure";
}

} // namespace
