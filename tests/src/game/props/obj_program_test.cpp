// The program on the fixture stage served as solo stage 0x30 with objects
// of the setup: the stage package places an ammunition crate, a shield,
// two crates on one spot, a crate over the hole in room 3's floor, an
// upright and an upside-down one and a pistol, all drawn with one mesh
// archive of the data folder (an OBJ box standing for model number 1,
// which the base model table carries no file for). The load logs where
// each object came to rest. A --smoke script on the fixed step captures the
// ammunition crate where a plain projection of its box puts it, then walks
// the player from the start pad over the shield and up to the crate, which
// the pickups collect and free in the order the walk reaches them, and
// back: the second capture shows the floor where the crate stood.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <math.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "wall_camera.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

using wallcam::Camera;
using wallcam::cameraFromWall;
using wallcam::white;

TEST(ObjProgram, SetupObjectsArePlacedTheCrateIsDrawnWhereItsBoxProjectsAndTheWalkCollectsAndFreesIt)
{
	const std::string dir = "obj_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	// Pads 4.. after the description's four: the crate and the shield ahead of the start pad (the player looks
	// along +z), two crates on one spot, one over the hole in room 3's floor, 50 units up.
	const std::string m = std::string(",") + fixturestage::kCrateModel;
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --floor-hole 3:2400:-100:2600:100 "
		"--pad 1:300:0:300 --pad 1:300:0:150 --pad 1:700:0:300 --pad 1:700:0:300 --pad 3:2500:50:0 "
		"--pad 1:700:0:-300 --pad 1:500:0:-300 --pad 1:300:0:-300 "
		"--object ammo_crate,4" + m + ",ammo_crate.ammo_kind=1 "
		"--object shield,5" + m + ",shield.amount=1,shield.initial_amount=1 "
		// Colliding crates (flag 0x100), the second on the first's spot; one upright (0x8), one upside down (0x4).
		"--object prop,6" + m + ",base.flags=0x100 --object prop,7" + m + ",base.flags=0x100 "
		"--object prop,8" + m + ",base.flags=0x100 --object prop,9" + m + ",base.flags=0x8 "
		"--object prop,10" + m + ",base.flags=0x4 --object weapon_pickup,11" + m + ",pickup.weapon@base:raduvu2";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// About 280 units forward (past the shield and into the crate's pickup range, which it may reach while it slows
	// down), then as long backward.
	fixturestage::writeWalkThereAndBackByFrame(dir);
	screencap::Image before, after;
	const int rc = fixturestage::runBeforeAndAfter(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke "
		"walk.json", &before, &after);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_FALSE(HasFailure()) << "no capture";

	// Placement: objects resting on the floor stand 4 units above it; the second crate on a spot rests on the
	// first one's block (its top at 4 + 40) and is marked so (0x8000); a crate over the hole stays where its pad is;
	// an upright object stands on its pad without a floor search, an upside-down one hangs from its box's top; a
	// weapon touches the floor. (The weapon lies behind the start pad, out of the walk's reach.)
	EXPECT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=7 pad=4 placed at (300.0,4.0,300.0) room=1 hidden=0x00000000",
		"SETUP: object type=21 pad=5 placed at (300.0,4.0,150.0) room=1 hidden=0x00000000",
		"SETUP: object type=3 pad=6 placed at (700.0,4.0,300.0) room=1 hidden=0x00000000",
		"SETUP: object type=3 pad=7 placed at (700.0,44.0,300.0) room=1 hidden=0x00008000",
		"SETUP: object type=3 pad=8 placed at (2500.0,50.0,0.0) room=3 hidden=0x00000000",
		"SETUP: object type=3 pad=9 placed at (700.0,0.0,-300.0) room=1 hidden=0x00000000",
		"SETUP: object type=3 pad=10 placed at (500.0,40.0,-300.0) room=1 hidden=0x00000000",
		"SETUP: object type=8 pad=11 placed at (300.0,0.0,-300.0) room=1 hidden=0x00000000",
		"SETUP: prop iteration done (8 objects)",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 60 to before.png (640x480)",
		"SMOKE: action press id=0 ",
		// The shield (tick operation 1: freed) fills the shield; the crate's 20 rounds of type 1 join the 24 held.
		"PICKUP: player=0 object type=21 pad=5 op=1 ammotype=-1 reserve=-1 shield=1.00",
		"PICKUP: player=0 object type=7 pad=4 op=1 ammotype=1 reserve=44 shield=1.00",
		"SMOKE: action press id=1 ",
		"SMOKE: action release id=1 ",
		"SMOKE: captured frame 438 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(2, programrun::count(log, "PICKUP: ")) << "each pickup once, and nothing else collected\n" << log;
	EXPECT_EQ(std::string::npos, log.find("modeldef NULL after load")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	// The captures are the window's own frames, its top left at 0, 0.
	ASSERT_EQ(640, before.width);
	ASSERT_EQ(480, before.height);
	const screencap::Box win{0, 0, 639, 479};

	// The camera from the wall's edges in a column clear of the crate, the crosshair and the HUD: the run of wall
	// pixels through the view's middle row (the health bar, open after the life's start, sits above it).
	int top = 0, bottom = 0;
	ASSERT_TRUE(wallcam::wallRows(before, win, 420, &top, &bottom)) << "the wall faces the view's middle";
	ASSERT_GT(top, 0);
	ASSERT_GT(bottom, top);
	const Camera cam = cameraFromWall(top, bottom + 1);

	// The crate's box (40 units, resting at y 4 on its pad at (300, 300)) projected: its eight corners' bounds.
	double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
	for (int k = 0; k < 8; k++) {
		double sx, sy;
		cam.project(k & 1 ? 320 : 280, k & 2 ? 44 : 4, k & 4 ? 320 : 280, &sx, &sy);
		x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
	}
	ASSERT_LT(y1, 455) << "the crate lies above the shield at the view's bottom edge";
	// The white pixels above the shield and left of the HUD's counts and gauge (whose full units can be nearly
	// white) are the crate's, within a few pixels of its projection.
	ASSERT_LT(x1, 500);
	int wx0 = 1 << 30, wy0 = 1 << 30, wx1 = -1, wy1 = -1, count = 0;
	for (int y = 0; y < 455; y++) {
		for (int x = 0; x < 500; x++) {
			if (white(before.at(x, y))) {
				wx0 = std::min(wx0, x), wx1 = std::max(wx1, x), wy0 = std::min(wy0, y), wy1 = std::max(wy1, y);
				count++;
			}
		}
	}
	ASSERT_GT(count, 0) << "no crate in the view";
	// The two wall edges fix the eye's height and pitch, not how far the eye sits from the prop's centre along
	// the view: a few pixels of slack (a crate placed 10 units off, or drawn 10% too large, moves an edge by 10 or
	// more).
	const double tol = 6;
	EXPECT_NEAR(x0, wx0, tol);
	EXPECT_NEAR(x1, wx1 + 1, tol);
	EXPECT_NEAR(y0, wy0, tol);
	EXPECT_NEAR(y1, wy1 + 1, tol);
	EXPECT_GT(count, (int)(0.8 * (x1 - x0) * (y1 - y0))) << "the box is filled";

	// Back at the start the crate is gone: its box shows the floor.
	int left = 0;
	for (int y = (int)y0; y < (int)y1; y++) {
		for (int x = (int)x0; x < (int)x1; x++) {
			left += white(after.at(x, y));
		}
	}
	EXPECT_EQ(0, left) << "the freed crate is still drawn";
}

} // namespace
