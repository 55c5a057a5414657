// The program on the fixture stage served as solo stage 0x30 with hover objects of the setup: room 1 gains a grey
// ramp rising along z, and the package places a hover prop of row 0 on the floor, one of row 3 on the ramp and a
// hoverbike on the floor, all drawn with the data folder's white OBJ box. Each is set to snap to its ground on its
// first tick, so it floats from the first frames on. Two captures of a --smoke run on the fixed step show each box
// floating at its row's bob height over its ground (the ramp's slope for the one on it), where a plain projection
// puts it. A plain crate resting on the floor beside the bike gives the camera fit a known height near the eye.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <math.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "wall_camera.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

using wallcam::Camera;
using wallcam::white;

/* The crate lies below this row; the floating boxes above it. */
const int kCrateRows = 295;

/* The ramp's grey (its own colour, unlit). */
bool rampGrey(screencap::Rgb c)
{
	return abs(c.r - 128) <= 4 && abs(c.g - 128) <= 4 && abs(c.b - 128) <= 4;
}

/*
 * The camera from the far wall's edges, the ramp's left side (x 250, from the floor at z 200 to 100 up at z 480) and
 * the resting crate's top back edge (x 360..400, y 44, z 270). The wall alone lies at one depth and cannot tell a
 * higher eye from a steeper pitch; the crate, near the eye at a known height, can. The player's head sways while it
 * stands, so each capture gets its own fit. Wall columns lie clear of the boxes; the side is the first run of ramp
 * grey in each row right of the bike; the crate's edge is its highest white row in the columns where its top face
 * shows its back edge (the view's bottom cuts off its foot).
 */
Camera cameraFromCapture(const screencap::Image &img, const screencap::Box &win)
{
	std::vector<wallcam::Edge> edges = wallcam::wallEdges(img, win, {10, 30, 50, 70, 90, 110, 245, 265});
	wallcam::Edge back{400, 44, 270, 360, 44, 270, {}};
	for (int x = 175; x <= 220; x += 5) {
		for (int y = kCrateRows; y < 480; y++) {
			if (white(img.at(win.x0 + x, win.y0 + y))) {
				back.seen.push_back({x + 0.5, (double)y});
				break;
			}
		}
	}
	edges.push_back(back);
	wallcam::Edge side{250, 0, 200, 250, 100, 480, {}};
	for (int y = 0; y < 480; y += 3) {
		const int x = wallcam::firstRun(img, win, y, 360, 6, rampGrey);
		if (x >= 0) {
			side.seen.push_back({(double)x, y + 0.5});
		}
	}
	// (The first rows meet the ramp's top corner.)
	if (side.seen.size() > 2) {
		side.seen.erase(side.seen.begin(), side.seen.begin() + 2);
	}
	edges.push_back(side);
	return wallcam::cameraFromEdges(edges);
}

/* A hover object: the box's base centre at (x, base, z), pitched nose up by `tilt` about its base, and the screen
 * columns and rows its white pixels are looked for in. */
struct Floater {
	const char *what;
	double x, base, z, tilt;
	int col0, col1, row1;
};

/* The screen bounds of the box with its base at `base` (the rest of its pose as in `f`). */
void project(const Camera &cam, const Floater &f, double base, double *x0, double *y0, double *x1, double *y1)
{
	*x0 = *y0 = 1e9, *x1 = *y1 = -1e9;
	for (int k = 0; k < 8; k++) {
		const double lx = k & 1 ? 20 : -20, ly = k & 2 ? 40 : 0, lz = k & 4 ? 20 : -20;
		const double y = base + ly * cos(f.tilt) + lz * sin(f.tilt), z = f.z + lz * cos(f.tilt) - ly * sin(f.tilt);
		double sx, sy;
		cam.project(f.x + lx, y, z, &sx, &sy);
		*x0 = std::min(*x0, sx), *x1 = std::max(*x1, sx), *y0 = std::min(*y0, sy), *y1 = std::max(*y1, sy);
	}
}

void expectFloating(const screencap::Image &img, const screencap::Box &win, const Camera &cam, const Floater &f,
	const char *capture)
{
	int wx0 = 1 << 30, wy0 = 1 << 30, wx1 = -1, wy1 = -1, count = 0;
	for (int y = 0; y < f.row1; y++) {
		for (int x = f.col0; x < f.col1; x++) {
			if (white(img.at(win.x0 + x, win.y0 + y))) {
				wx0 = std::min(wx0, x), wx1 = std::max(wx1, x), wy0 = std::min(wy0, y), wy1 = std::max(wy1, y);
				count++;
			}
		}
	}
	ASSERT_GT(count, 0) << f.what << " not in the view (" << capture << ")";
	// Across the view the box stands where its pad is, within a few pixels.
	double x0, y0, x1, y1;
	project(cam, f, f.base, &x0, &y0, &x1, &y1);
	EXPECT_NEAR(x0, wx0, 6) << f.what << " " << capture;
	EXPECT_NEAR(x1, wx1 + 1, 6) << f.what << " " << capture;
	// Up the view it floats at its row's middle over its ground, give or take 10 units: the bob's reach (3 or 4
	// either side) and its small rocking. A box resting on its ground, or floating at the other row's height (80
	// apart), lies far outside.
	double hx0, hy0, hx1, hy1, lx0, ly0, lx1, ly1;
	project(cam, f, f.base + 10, &hx0, &hy0, &hx1, &hy1);
	project(cam, f, f.base - 10, &lx0, &ly0, &lx1, &ly1);
	// (Plus 3 pixels of slack for the box's edge rows and the fit's rounding.)
	const double slack = 3;
	EXPECT_GE(wy0, hy0 - slack) << f.what << " " << capture;
	EXPECT_LE(wy0, ly0 + slack) << f.what << " " << capture;
	EXPECT_GE(wy1 + 1, hy1 - slack) << f.what << " " << capture;
	EXPECT_LE(wy1 + 1, ly1 + slack) << f.what << " " << capture;
	EXPECT_GT(count, (int)(0.7 * (x1 - x0) * (y1 - y0))) << f.what << ": the box is filled (" << capture << ")";
}

TEST(HoverProgram, HoverPropsAndTheBikeFloatOverTheFloorAndTheRamp)
{
	const std::string dir = "hover_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	// Pads 4.. after the description's four, ahead of the start pad (the player looks along +z): a row-0 prop on
	// the floor to the left, a row-3 prop on the ramp to the right (the ramp rises from 0 at z 200 to 100 at z 480
	// over x 50..250; the pad sits just above it), the bike on the floor in the middle and a plain crate on the
	// floor left of it, at its depth. Hover flag 1 snaps to the ground on the first tick.
	const std::string m = std::string(",") + fixturestage::kCrateModel;
	const std::string options = "--solo-stage 0x30 --spawn 0 --ramp 1:50:200:250:480:100 "
		"--pad 1:450:0:400 --pad 1:180:80:400 --pad 1:300:0:250 --pad 1:380:0:250 "
		"--object hover_prop,4" + m + ",hover.type=0,hover.flags=1 "
		"--object hover_prop,5" + m + ",hover.type=3,hover.flags=1 "
		"--object hoverbike,6" + m + ",hover.type=0,hover.flags=1 --object prop,7" + m;
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// Two views on the fixed step, two and five seconds after arrival.
	std::ofstream(dir + "/wait.json") << R"({"scenario_name": "hover", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 120, "type": "capture", "file": "first.png"},
		{"at_frame": 300, "type": "capture", "file": "second.png"},
		{"at_frame": 301, "type": "exit"}]})";
	for (const char *capture : {"first.png", "second.png"}) {
		remove((dir + "/" + capture).c_str());
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke wait.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=53 pad=4 placed at",
		"SETUP: object type=53 pad=5 placed at",
		"SETUP: object type=51 pad=6 placed at",
		"SETUP: object type=3 pad=7 placed at (380.0,4.0,250.0) room=1",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 120 to first.png (640x480)",
		"SMOKE: captured frame 300 to second.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("PROP: hover type")) << "rows 0 and 3 are in range";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	fixturestage::expectNoStandin(log, {"hovTick", "hovUpdateGround", "objGetHovBobOffsetY", "hoverpropTick",
		"hoverbikeTick", "hoverbikeUpdateMovement", "hoverpropGetTurnAngle", "hovercarTick", "hovercarStartNextPath",
		"chopperTick", "chopperStop", "chopperAttack", "chopperSetMaxDamage", "dropshipUpdateInterior",
		"currentPlayerTryMountHoverbike"});

	// Row 0 bobs about 90 over its ground, row 3 about 170; the ramp's ground under the prop's centre (z 400) and
	// its slope.
	const double rampGround = 100.0 * (400 - 200) / (480 - 200), rampTilt = atan2(100.0, 480 - 200);
	const Floater floaters[] = {
		{"the row-0 prop over the floor", 450, 90, 400, 0, 100, 240, kCrateRows},
		{"the bike over the floor", 300, 90, 250, 0, 250, 390, 455},
		{"the row-3 prop over the ramp", 180, rampGround + 170, 400, rampTilt, 390, 500, 455},
	};
	for (const char *capture : {"first.png", "second.png"}) {
		screencap::Image img;
		ASSERT_TRUE(screencap::readPng(dir + "/" + capture, &img)) << "no " << capture;
		ASSERT_EQ(640, img.width);
		ASSERT_EQ(480, img.height);
		// The captures are the window's own frames, its top left at 0, 0.
		const screencap::Box win{0, 0, 639, 479};
		const Camera cam = cameraFromCapture(img, win);
		// A standing player's eye (159 over the floor), nearly level: its head sways by a few units and a fraction of a
		// degree.
		EXPECT_NEAR(159, cam.eye, 10) << capture;
		EXPECT_NEAR(0, cam.roll, 0.03) << capture;
		for (const Floater &f : floaters) {
			expectFloating(img, win, cam, f, capture);
		}
	}
}

} // namespace
