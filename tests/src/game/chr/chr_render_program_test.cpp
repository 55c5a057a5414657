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

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "pyref.h"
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

bool magenta(screencap::Rgb p)
{
	return p.r >= 200 && p.b >= 200 && p.g < 80;
}

/* A screen box the numpy reference gives a flat upright rectangle: centre x, width, top and foot rows. */
struct ScreenBox {
	double cx;
	int width, top, foot;
};

/* What a capture shows inside the box, 3 pixels in from its sides and 4 from its top and foot (the guard's idle pose
 * leans a pixel or two), and as far left of column `right`: its pixels, and how many are white and magenta. */
struct Inside {
	int all = 0, white = 0, magenta = 0;
};

Inside inside(const screencap::Image &img, const ScreenBox &b, int right = 639)
{
	Inside c;
	const int x0 = (int)(b.cx - b.width / 2.0) + 3, x1 = std::min(right - 4, (int)(b.cx + b.width / 2.0) - 4);
	for (int y = b.top + 4; y <= b.foot - 4; y++) {
		for (int x = x0; x <= x1; x++) {
			const screencap::Rgb p = img.at(x, y);
			c.all++, c.white += white(p), c.magenta += magenta(p);
		}
	}
	return c;
}

/* The guard's two halves and the door as the numpy view reference (tests/fixtures/bodyview_ref.py) draws them from
 * the start pad's eye (300, 159, 0), looking 4 degrees down along +z, on the 640 x 480 window at field of view 60:
 * the door 200 by 200 at z 388 (its face towards the eye) across x 200 to 400; the guard's halves 25 wide and 170
 * tall, each at its centre, 9 units nearer the eye than the guard's root at (200, 0, z); empty without numpy. */
std::vector<ScreenBox> doorAndHalves(double z)
{
	const std::string view = "640 480 60 300 159 0 0 -0.0697565 0.9975641 ";
	const std::string face = std::to_string(z - 9);
	const auto out = pyref::run("bodyview_ref.py", {view + "300 0 388 0 200 200", view + "187.5 0 " + face + " 0 25 170",
		view + "212.5 0 " + face + " 0 25 170"});
	std::vector<ScreenBox> boxes;
	for (const auto &v : out) {
		if (v.size() != 4 || v[1] <= 0) {
			return {};
		}
		boxes.push_back({v[0], (int)v[1], (int)v[2], (int)v[3]});
	}
	return boxes;
}

/* One run with the guard's root at (200, 0, z), facing the eye, beside the closed magenta door: its capture at
 * frame 120, with the log in `log`. */
bool guardByTheDoor(const std::string &dir, int z, screencap::Image *img, std::string *log)
{
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --boxed-body --chr-anims --flat-hand",
		kSettings);
	if (::testing::Test::HasFatalFailure()) {
		return false;
	}
	// The door's model: the 40-unit box covered with the fixture image's magenta gun texture (number 8).
	EXPECT_EQ(0, system(fixturestage::crateMeshCommand(dir, true, fixturestage::kCrateModel, 20,
		"base:texture_unlabeled_i").c_str()));
	// Pad 4 holds the guard, looking back at the eye. Pad 5 the door: a pad looking along +x gives a door its
	// face across z, and its box (4 thick, 200 high, 200 across) the door's size.
	const std::string idle = "0x0002.9,0x0003,0x0001.9,0x0004";
	EXPECT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:200:0:"
		+ std::to_string(z) + ":0:-1 --pad 1:300:0:390:1:0 --pad-box 5:-2:2:0:200:-100:100" + guard(4, 0x401)
		+ " --ailist 0x401:" + idle + " --object door,5," + fixturestage::kCrateModel).c_str()));
	std::ofstream(dir + "/idle.json") << R"({"scenario_name": "door", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 120, "type": "capture", "file": "door.png"},
		{"at_frame": 121, "type": "exit"}]})";
	remove((dir + "/door.png").c_str());
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke idle.json",
		"SMOKE: result=", ":", 120);
	*log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << *log;
	EXPECT_TRUE(programrun::inOrder(*log, {
		"REPEAT: fixed step on",
		"MODASSET.COMPILER: built hierarchy modeldef 'base:vantis_combat'",
		"CHR: chrnum=100 made on pad 4 at (200, 100, " + std::to_string(z) + ") ground 0 room 1",
		"SETUP: door pad=5 placed at (300.0,100.0,390.0) room=1 portal=-1 scale=(5.00,5.00,0.10)",
		"SMOKE: captured frame 120 to door.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << *log;
	for (const char *bad : {"STANDIN: doorsOccludeBox", "FATAL", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log->find(bad)) << bad << "\n" << *log;
	}
	return screencap::readPng(dir + "/door.png", img);
}

// The fixture body drawn as two halves, each under its own bounding box, with its quads 9 units ahead of its root,
// beside a closed door 4 units thick; the guard straddles the door's frame edge at x 200. With its root just
// behind the door (z 395) both halves stand in front of the door's face (z 386 against 388), yet the half inside the
// door's frame is not drawn: the door shows there, while the half beyond the frame's edge is drawn where the numpy
// view reference puts it. With its root in front of the door (z 385) the same half is drawn over the door.
TEST(ChrRenderProgram, AGuardBehindADoorIsDrawnWithoutTheHalfItsFrameHides)
{
	const auto behind = doorAndHalves(395), before = doorAndHalves(385);
	if (behind.size() != 3 || before.size() != 3) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	screencap::Image img;
	std::string log;
	ASSERT_TRUE(guardByTheDoor("chr_render_door_behind", 395, &img, &log)) << "no capture\n" << log;
	ASSERT_EQ(640, img.width);
	// The door: magenta all over its box but where the guard's outer half stands in front of its edge.
	const Inside door = inside(img, behind[0]);
	EXPECT_GT(door.magenta, door.all * 95 / 100) << "the door";
	// The half beyond the frame's edge, on screen at the door's right edge: white where the reference puts it, and
	// alone (drawn, the other half would widen its region).
	const auto outer = screencap::regions(img, {(int)behind[2].cx, 0, 639, 479}, white, 50);
	ASSERT_EQ(1u, outer.size()) << "the half beyond the frame";
	EXPECT_NEAR(behind[1].cx, (outer[0].box.x0 + outer[0].box.x1 + 1) / 2.0, 2.0);
	EXPECT_NEAR(behind[1].width, outer[0].box.x1 - outer[0].box.x0 + 1, 2.0);
	EXPECT_NEAR(behind[1].top, outer[0].box.y0, 3.0);
	EXPECT_NEAR(behind[1].foot, outer[0].box.y1, 3.0);
	// The half inside the frame: not a white pixel, the door's magenta.
	const Inside hidden = inside(img, behind[2], (int)(behind[1].cx - behind[1].width / 2.0));
	EXPECT_EQ(0, hidden.white) << "the half inside the frame is drawn";
	EXPECT_GT(hidden.magenta, hidden.all * 95 / 100);

	ASSERT_TRUE(guardByTheDoor("chr_render_door_before", 385, &img, &log)) << "no capture\n" << log;
	const Inside shown = inside(img, before[2], (int)(before[1].cx - before[1].width / 2.0));
	EXPECT_GT(shown.white, shown.all * 95 / 100) << "the half inside the frame, in front of the door";
	const Inside beside = inside(img, before[1]);
	EXPECT_GT(beside.white, beside.all * 95 / 100) << "the half beyond the frame, in front of the door";
}

} // namespace
