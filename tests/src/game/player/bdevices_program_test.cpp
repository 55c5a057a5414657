// The program on the fixture stage served as solo stage 0x30 under Xvfb, on the fixed step, with a hoverbike beside
// the start pad, a grabbable crate further on and the drone, night vision and the IR scanner as intro weapons (the
// drone's character and the player's body from the fixture ROM). One frame-keyed --smoke script, in the Ext (PC) control style the settings
// give: --debug-mount-bike mounts the bike, VehicleAccelerate rides it along +x and VehicleExit gets off beside it;
// the player turns (mouse_move), walks to the crate and holds Use to grab it, walks and turns with it (it keeps its
// offset) and lets go while walking (it slides on to rest). Weapon3 switches the drone on: it starts 100 ahead, flies
// forward 2 s to the wall, turns round and sees player 0's body; the captures show the circular lens in black
// corners, small at first and open after 50 frames, with the read-out's lines. DpadLeft leaves the drone parked, and
// walking up to it picks it up (switched on again it starts 100 ahead of the player, not where it was left).
// Weapon2 shows night vision's dim and bright green rows, Weapon4 the IR scanner's black mask with two openings.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <math.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n[Game.Player1]\nExtendedControls=1\n";

/* One pair of the movement frame's once-a-second smoke lines. */
struct Sample {
	int frame60;
	double px, pz, theta;
	int mode, active;
	double gx, gz, bx, bz, dx, dy, dz;
};

std::vector<Sample> samples(const std::string &log)
{
	std::vector<Sample> out;
	const std::string key = "BMOVE: smoke player=0 frame60=";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		Sample s{};
		double py = 0, gy = 0, by = 0;
		if (sscanf(log.c_str() + at + key.size(), "%d pos=(%lf,%lf,%lf) theta=%lf", &s.frame60, &s.px, &py, &s.pz,
				&s.theta) != 5) {
			continue;
		}
		const size_t m = log.find("BMOVE: smoke mode=", at);
		if (m == std::string::npos || sscanf(log.c_str() + m, "BMOVE: smoke mode=%d grabbed=(%lf,%lf,%lf) "
				"bike=(%lf,%lf,%lf) drone=(%lf,%lf,%lf) active=%d", &s.mode, &s.gx, &gy, &s.gz, &s.bx, &by, &s.bz,
				&s.dx, &s.dy, &s.dz, &s.active) != 11) {
			continue;
		}
		out.push_back(s);
	}
	return out;
}

/* The device bit that the first start's archive of weapon `base` switches ("" when it cannot be read). */
std::string exportedDevice(const std::string &dir, const std::string &base)
{
	return programrun::output("/usr/bin/python3 -c 'import json, sys, zipfile; "
		"print(json.loads(zipfile.ZipFile(sys.argv[1]).read(\"_meta/manifest.json\"))[\"functions\"][0][\"device\"])' '"
		+ dir + "/data/ntsc-final/weapons/" + base + ".qvweapon'");
}

bool black(screencap::Rgb p)
{
	return p.r < 8 && p.g < 8 && p.b < 8;
}

bool lit(screencap::Rgb p)
{
	return p.r + p.g + p.b > 60;
}

/* The read-out's green lines and figures. */
bool readout(screencap::Rgb p)
{
	return p.g >= 60 && p.r < 40 && p.b < 40;
}

bool white(screencap::Rgb p)
{
	return p.r >= 200 && p.g >= 200 && p.b >= 200;
}

void expectBlackCorners(const screencap::Image &img, const char *what)
{
	for (const auto &[x, y] : std::vector<std::pair<int, int>>{{2, 2}, {637, 2}, {2, 477}, {637, 477}}) {
		EXPECT_TRUE(black(img.at(x, y))) << what << " corner " << x << "," << y;
	}
}

TEST(DevicesProgram, BikeGrabDroneAndLensesInOneScriptedRun)
{
	const std::string dir = "bdevices_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --eyespy-body", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	// Pad 4: the bike 150 ahead of the start pad, heading +x. Pad 5: the crate on the way back from where the ride
	// ends, grabbable (flags3 0x2) and not pushable, so walking into it stops there.
	const std::string crate = fixturestage::kCrateModel;
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:300:0:150:1:0 "
		"--object hoverbike,4," + crate + ",hover.type=0,hover.flags=1 --pad 1:700:0:100 --object prop,5," + crate
		+ ",base.flags=0x100,base.flags3=0x2 --intro-weapon 38 --intro-weapon 37 --intro-weapon 40").c_str()));
	// Each worn device switches its own bit: the drone 0x4, the IR scanner 0x8, night vision 0x1.
	EXPECT_EQ("4\n", exportedDevice(dir, "base_camspy"));
	EXPECT_EQ("8\n", exportedDevice(dir, "base_irscanner"));
	EXPECT_EQ("1\n", exportedDevice(dir, "base_nightvision"));

	// A Use hold (18 frames at the 300 ms hold) activates in this style; the inventory's slots 2 to 4 hold night
	// vision, the drone and the scanner; the drone is left by the D-pad.
	std::ofstream(dir + "/devices.json") << R"({"scenario_name": "devices", "timeout_seconds": 150, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 120, "type": "action", "name": "VehicleAccelerate", "action": "press"},
		{"at_frame": 300, "type": "action", "name": "VehicleAccelerate", "action": "release"},
		{"at_frame": 420, "type": "action", "name": "VehicleExit", "action": "press"},
		{"at_frame": 424, "type": "action", "name": "VehicleExit", "action": "release"},
		{"at_frame": 440, "type": "mouse_move", "dx": 3272, "dy": 0},
		{"at_frame": 460, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 560, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 562, "type": "mouse_move", "dx": 0, "dy": 818},
		{"at_frame": 570, "type": "action", "name": "Use", "action": "press"},
		{"at_frame": 600, "type": "action", "name": "Use", "action": "release"},
		{"at_frame": 610, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 650, "type": "mouse_move", "dx": -1636, "dy": 0},
		{"at_frame": 690, "type": "action", "name": "Use", "action": "press"},
		{"at_frame": 720, "type": "action", "name": "Use", "action": "release"},
		{"at_frame": 740, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 750, "type": "mouse_move", "dx": 1195, "dy": 0},
		{"at_frame": 780, "type": "action", "name": "Weapon3", "action": "press"},
		{"at_frame": 784, "type": "action", "name": "Weapon3", "action": "release"},
		{"at_frame": 790, "type": "capture", "file": "lens_start.png"},
		{"at_frame": 800, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 850, "type": "capture", "file": "lens_open.png"},
		{"at_frame": 920, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 925, "type": "mouse_move", "dx": 4000, "dy": 0},
		{"at_frame": 928, "type": "mouse_move", "dx": 4000, "dy": 0},
		{"at_frame": 935, "type": "capture", "file": "drone_back.png"},
		{"at_frame": 980, "type": "action", "name": "DpadLeft", "action": "press"},
		{"at_frame": 990, "type": "action", "name": "DpadLeft", "action": "release"},
		{"at_frame": 1000, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 1300, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 1320, "type": "action", "name": "Weapon2", "action": "press"},
		{"at_frame": 1324, "type": "action", "name": "Weapon2", "action": "release"},
		{"at_frame": 1340, "type": "capture", "file": "nightvision.png"},
		{"at_frame": 1360, "type": "action", "name": "Weapon4", "action": "press"},
		{"at_frame": 1364, "type": "action", "name": "Weapon4", "action": "release"},
		{"at_frame": 1380, "type": "capture", "file": "irscanner.png"},
		{"at_frame": 1390, "type": "mouse_move", "dx": 3272, "dy": 0},
		{"at_frame": 1400, "type": "action", "name": "Weapon3", "action": "press"},
		{"at_frame": 1404, "type": "action", "name": "Weapon3", "action": "release"},
		{"at_frame": 1440, "type": "exit"}]})";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --launch-mission 0x30 --debug-mount-bike --smoke devices.json", "SMOKE: result=",
		":", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: object type=51 pad=4 placed at",
		"SETUP: object type=3 pad=5 placed at (700.0,4.0,100.0)",
		"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=38 L=-1 default=38 +eyespy",
		"BOOT: --debug-mount-bike consumed:",
		"SMOKE: captured frame 790 to lens_start.png (640x480)",
		"SMOKE: captured frame 850 to lens_open.png (640x480)",
		"SMOKE: captured frame 935 to drone_back.png (640x480)",
		"SMOKE: captured frame 1340 to nightvision.png (640x480)",
		"SMOKE: captured frame 1380 to irscanner.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_NE(std::string::npos, log.find("result=MOUNTED")) << log;
	for (const char *bad : {"FATAL", "BODY.IDENTITY", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	fixturestage::expectNoStandin(log, {"bgrabInit", "bgrabExit", "bgrabTick", "bgrabApplyMoveData",
		"bgrabHandleActivate", "bbikeInit", "bbikeExit", "bbikeTick", "bbikeApplyMoveData", "bbikeHandleActivate",
		"bmoveGetHoverbikeLean", "eyespyTryLaunch", "eyespyProcessInput", "chrToEyespy", "eyespyGetHeight",
		"eyespyIsDeployed", "eyespyIsActive", "bviewDrawEyespyMetrics", "bviewDrawFisheye", "bviewDrawNvLens",
		"bviewDrawIrLens", "bviewDrawNvBinoculars", "bviewDrawIrBinoculars", "bviewDrawHorizonScanner",
		"bviewPrepareStaticRgba16", "bviewDrawIntroText", "bviewDrawMotionBlur", "bviewDrawStatic"});
	EXPECT_EQ(std::string::npos, log.find("STANDIN: bview")) << log;
	EXPECT_EQ(std::string::npos, log.find("STANDIN: eyespy")) << log;
	EXPECT_EQ(std::string::npos, log.find("STANDIN: bgrab")) << log;
	EXPECT_EQ(std::string::npos, log.find("STANDIN: bbike")) << log;

	const std::vector<Sample> s = samples(log);
	ASSERT_GE(s.size(), 20u) << log;
	for (const Sample &x : s) {
		ASSERT_TRUE(isfinite(x.px) && isfinite(x.pz) && isfinite(x.gx) && isfinite(x.gz) && isfinite(x.dx)
			&& isfinite(x.dz)) << x.frame60;
		// Nobody inside the room's walls (x 0 to 1000, z -500 to 500; the player's radius 30, the drone's 26).
		EXPECT_TRUE(x.px >= 29 && x.px <= 1000 - 29 && x.pz >= -500 + 29 && x.pz <= 500 - 29) << x.frame60;
	}

	// The ride: the throttle carries the bike along +x.
	std::vector<Sample> riding;
	for (const Sample &x : s) {
		if (x.mode == 3) {
			riding.push_back(x);
		}
	}
	ASSERT_GE(riding.size(), 5u) << log;
	EXPECT_NEAR(300, riding.front().bx, 5) << "at rest before the throttle";
	EXPECT_GT(riding.back().bx, riding.front().bx + 100) << log;

	// The grab: held from the Use hold (frame 570) until the second one (690); the crate keeps its offset from the
	// player within the lag while the pair walks and turns.
	std::vector<Sample> held;
	for (const Sample &x : s) {
		if (x.mode == 4) {
			held.push_back(x);
		}
	}
	ASSERT_GE(held.size(), 2u) << log;
	EXPECT_GE(held.front().frame60, 570);
	EXPECT_LE(held.back().frame60, 720);
	const double offset = hypot(held.front().gx - held.front().px, held.front().gz - held.front().pz);
	EXPECT_NEAR(56, offset, 8) << "the crate just ahead of the player when grabbed";
	for (const Sample &x : held) {
		EXPECT_NEAR(offset, hypot(x.gx - x.px, x.gz - x.pz), 10) << x.frame60;
	}
	EXPECT_GT(fabs(held.back().theta - held.front().theta), 10) << "turned while holding it";
	EXPECT_GT(hypot(held.back().px - held.front().px, held.back().pz - held.front().pz), 100) << "walked with it";
	// Let go while walking, the crate slides on to rest beyond where it was last seen held.
	const size_t rest = log.find("SLIDE: object type=3 pad=5 at rest at (");
	ASSERT_NE(std::string::npos, rest) << log;
	double rx = 0, ry = 0, rz = 0;
	ASSERT_EQ(3, sscanf(log.c_str() + rest, "SLIDE: object type=3 pad=5 at rest at (%lf,%lf,%lf)", &rx, &ry, &rz));
	EXPECT_GT(hypot(rx - held.back().gx, rz - held.back().gz), 30) << "slid on after the release";
	EXPECT_NEAR(4, ry, 1) << "on the floor";
	EXPECT_TRUE(rx > 20 && rx < 980 && rz > -480 && rz < 480) << rx << "," << rz;

	// The drone: active from the switch (frame 780); it starts 100 ahead of the player, who looks along -x, and
	// flies on along -x to the wall at x 0, stopped at its radius.
	const Sample *launch = nullptr, *flown = nullptr, *parked = nullptr, *relaunched = nullptr;
	for (const Sample &x : s) {
		if (x.active && x.frame60 > 780 && x.frame60 <= 840 && !launch) {
			launch = &x;
		}
		if (x.active && x.frame60 > 900 && x.frame60 <= 960) {
			flown = &x;
		}
		if (!x.active && x.frame60 > 990 && x.frame60 <= 1020 && !parked) {
			parked = &x;
		}
		if (x.active && x.frame60 > 1400) {
			relaunched = &x;
		}
	}
	ASSERT_TRUE(launch && flown && parked && relaunched) << log;
	EXPECT_NEAR(90, launch->theta, 2) << "the player looks along -x";
	EXPECT_LT(launch->dx, launch->px - 100) << "ahead of the player and flying";
	EXPECT_NEAR(launch->pz, launch->dz, 5);
	EXPECT_NEAR(26, flown->dx, 1) << "at the wall, the drone's radius from it";
	EXPECT_GT(flown->dy, 80 - 1) << "at least the lowest height over the floor";
	EXPECT_LT(flown->dy, 160 + 1);
	// Parked by the D-pad, the player walks up to it; switched on again, it starts 100 ahead of the player where he
	// now looks: it had been picked up (a parked drone switched on flies on from where it was left).
	for (const Sample &x : s) {
		EXPECT_FALSE(x.active && x.frame60 > 990 && x.frame60 <= 1400) << x.frame60;
	}
	const Sample &r = *relaunched;
	const double t = r.theta * M_PI / 180;
	EXPECT_NEAR(r.px - 100 * sin(t), r.dx, 8) << log;
	EXPECT_NEAR(r.pz + 100 * cos(t), r.dz, 8) << log;
	EXPECT_GT(hypot(r.dx - parked->dx, r.dz - parked->dz), 50) << "not where it was left";

	// The lens: black corners about a disc that is small 10 frames after the switch and open after 50; the read-out's
	// green figures and lines stand at the top left and the bars at the bottom right in both.
	screencap::Image start, open, back, nv, ir;
	ASSERT_TRUE(screencap::readPng(dir + "/lens_start.png", &start));
	ASSERT_TRUE(screencap::readPng(dir + "/lens_open.png", &open));
	ASSERT_TRUE(screencap::readPng(dir + "/drone_back.png", &back));
	ASSERT_TRUE(screencap::readPng(dir + "/nightvision.png", &nv));
	ASSERT_TRUE(screencap::readPng(dir + "/irscanner.png", &ir));
	for (const screencap::Image *img : {&start, &open, &back, &nv, &ir}) {
		ASSERT_EQ(640, img->width);
		ASSERT_EQ(480, img->height);
	}
	expectBlackCorners(start, "start");
	expectBlackCorners(open, "open");
	EXPECT_TRUE(lit(start.at(320, 240))) << "the lens's middle";
	for (const auto &[x, y] : std::vector<std::pair<int, int>>{{320, 100}, {200, 240}, {440, 240}, {320, 380}}) {
		EXPECT_TRUE(black(start.at(x, y))) << "not yet open at " << x << "," << y;
		EXPECT_TRUE(lit(open.at(x, y))) << "open at " << x << "," << y;
	}
	for (const screencap::Image *img : {&start, &open}) {
		const screencap::Box topLeft{0, 0, 180, 140}, bottomRight{480, 340, 639, 479};
		EXPECT_GE(screencap::regions(*img, topLeft, readout, 20).size(), 3u) << "the read-out's figures";
		EXPECT_GT(screencap::regions(*img, bottomRight, readout, 20).size(), 1u) << "the read-out's bars";
	}
	// Turned round, the drone sees player 0's body: the fixture body's white figure, upright (170 by 50), drawn in
	// the lens's rows; the crate stands at its foot. Columns whose white reaches over 90 rows are the figure's.
	int tall = 0, first = -1, last = -1;
	for (int x = 100; x < 540; x++) {
		int top = -1, bottom = -1, n = 0;
		for (int y = 0; y < 480; y++) {
			if (white(back.at(x, y))) {
				top = top < 0 ? y : top;
				bottom = y;
				n++;
			}
		}
		if (n >= 30 && bottom - top >= 90) {
			tall++;
			first = first < 0 ? x : first;
			last = x;
		}
	}
	EXPECT_GE(tall, 20) << "an upright figure in the drone's view";
	EXPECT_LE(last - first, 80) << "as narrow as the body";

	// Night vision: the view's rows alternate dim and bright green (each logical row is two of the window's).
	int dim = 0, bright = 0, run = 0, longest = 0;
	double prev = -1;
	for (int y = 100; y < 380; y++) {
		double g = 0, rb = 0;
		for (int x = 200; x < 440; x++) {
			g += nv.at(x, y).g;
			rb += nv.at(x, y).r + nv.at(x, y).b;
		}
		g /= 240;
		EXPECT_LT(rb / 240, 4) << "green only, row " << y;
		const bool isBright = g > 28;
		(isBright ? bright : dim)++;
		run = prev < 0 || (prev > 28) == isBright ? run + 1 : 1;
		longest = run > longest ? run : longest;
		prev = g;
	}
	EXPECT_GT(dim, 80);
	EXPECT_GT(bright, 80);
	EXPECT_LE(longest, 3) << "alternating rows";

	// IR: black outside two overlapping openings, left and right of the middle; the mask's black between their tops.
	expectBlackCorners(ir, "ir");
	EXPECT_TRUE(black(ir.at(320, 5))) << "between the openings' tops";
	EXPECT_TRUE(lit(ir.at(210, 240))) << "the left opening";
	EXPECT_TRUE(lit(ir.at(430, 240))) << "the right opening";
	EXPECT_GT(ir.at(210, 240).r, 3 * (ir.at(210, 240).g + 1)) << "the scanner's red";
}

} // namespace
