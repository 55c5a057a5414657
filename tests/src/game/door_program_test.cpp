// The program on the fixture stage served as solo stage 0x30, rooms 1 and 2
// joined by a doorway in their shared wall at x = 1000 and a door of the
// setup standing in it on the description's door pad (drawn with the data
// folder's box mesh, white). The player starts 150 units before it, facing
// it. Under Xvfb a capture shows the door filling the doorway; a --smoke
// script holds the use action, the door slides away and a second capture
// shows room 2 behind the doorway. A dropout door floating in room 1 opens by
// itself, falls free and comes to rest on the floor.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "wall_camera.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

using wallcam::white;

/* Room 2's and room 3's colours (room 2's far wall shares its plane with room 3's near wall). */
bool roomBehind(screencap::Rgb p)
{
	return (p.r == 60 && p.g == 200 && p.b == 60) || (p.r == 60 && p.g == 60 && p.b == 200);
}

struct Counts {
	int white = 0, behind = 0, all = 0;
};

/* The doorway's middle on the screen (the door spans columns 36-604 from row 126 down, 150 units ahead), clear of
 * the HUD's counts and gauge. */
Counts doorway(const screencap::Image &img, const screencap::Box &win)
{
	Counts c;
	for (int y = 150; y < 350; y += 2) {
		for (int x = 200; x < 440; x += 2) {
			const screencap::Rgb p = img.at(win.x0 + x, win.y0 + y);
			c.white += white(p);
			c.behind += roomBehind(p);
			c.all++;
		}
	}
	return c;
}

/* The two captures of a run and the window in the first. */
struct Views {
	screencap::Image before, after;
	screencap::Box win{};
};

/*
 * Runs the program with `args` and the capture script `then`. On a loaded machine the play view can come up after
 * the first capture, so it runs again, at most three times in all, until `seen` accepts the first capture of a
 * 640 x 480 window. Returns the last run's log.
 */
std::string runUntilSeen(const std::string &dir, const std::string &args, const std::string &then, Views *v,
	const std::function<bool(const Views &)> &seen)
{
	std::string log;
	for (int attempt = 0; attempt < 3; attempt++) {
		remove((dir + "/before.ppm").c_str());
		remove((dir + "/after.ppm").c_str());
		const int rc = programrun::run(dir, args, "SPAWN: pre-ground", then, 120);
		log = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << log;
		if (rc != 0 || !screencap::parsePpm(programrun::readFile(dir + "/before.ppm"), &v->before)
			|| !screencap::parsePpm(programrun::readFile(dir + "/after.ppm"), &v->after)) {
			ADD_FAILURE() << "no capture";
			return log;
		}
		v->win = screencap::find(v->before, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
		if (v->win.x1 - v->win.x0 + 1 == 640 && v->win.y1 - v->win.y0 + 1 == 480 && seen(*v)) {
			break;
		}
	}
	return log;
}

TEST(DoorProgram, UsingTheDoorAheadSlidesItAwayAndShowsTheRoomBehind)
{
	const std::string dir = "door_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	// Pad 4 at x 850 looks along +x at the doorway. The door's motion fields are 16.16 setup slots the package
	// gives as floats of the same bits: 65536 (open at 1.0), accel and decel 131072 (0.002 per tick squared), top
	// speed 2000 (0.03 per tick); it stays open for a minute.
	const std::string options = std::string("--solo-stage 0x30 --weapon-set --pad 1:850:0:0:1:0 --spawn 4 "
		"--doorway 1:5:-100:0:100:200 --doorway 2:4:-100:0:100:200 --object door,2,") + fixturestage::kCrateModel
		+ ",base.flags=0x10000000,door.maxfrac=9.183549615799121e-41,door.perimfrac=9.183549615799121e-41,"
		  "door.accel=1.8367099231598242e-40,door.decel=1.8367099231598242e-40,door.maxspeed=2.802596928649634e-42,"
		  "door.autoclosetime=3600";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	fixturestage::writeHoldUse(dir, 19000);
	const std::string then = fixturestage::captureBeforeAndAfterMarker(19000);

	Views v;
	const std::string log = runUntilSeen(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke use.json",
		then, &v, [](const Views &w) {
			const Counts c = doorway(w.before, w.win);
			return c.all > 0 && c.white * 10 >= c.all * 9;
		});
	if (HasFailure()) {
		return;
	}
	const Counts shut = doorway(v.before, v.win);

	EXPECT_TRUE(programrun::inOrder(log, {
		"SETUP: door pad=2 placed at (1000.0,100.0,0.0) room=2 portal=0 scale=(5.00,5.00,0.50)",
		"SPAWN: pre-ground pos=(850.0,0.0,0.0) room=1",
		"SMOKE: action press id=24 at_ms=15000",
		"DOOR: player=0 used the door on pad 2, mode 1",
		"SMOKE: action release id=24 at_ms=15600",
		"SMOKE: wait marker at_ms=19000",
		"SYS: quit requested",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "DOOR: player=")) << log;
	for (const char *standin : {"STANDIN: door", "STANDIN: propdoor", "STANDIN: lift", "STANDIN: escastep"}) {
		EXPECT_EQ(std::string::npos, log.find(standin)) << standin << "\n" << log;
	}
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;

	// Shut, the door fills the doorway; open, the doorway shows room 2 and nothing of the door.
	ASSERT_GT(shut.all, 0) << "the play view never came up\n" << log;
	EXPECT_GE(shut.white * 10, shut.all * 9) << "the door is not in the doorway: " << shut.white << " of " << shut.all;
	const Counts open = doorway(v.after, v.win);
	EXPECT_EQ(0, open.white) << "the door still stands in the doorway";
	EXPECT_GE(open.behind * 10, open.all * 9) << "room 2 is not seen through the doorway: " << open.behind << " of "
											 << open.all;
}

/* The near-white pixels of the white box the door is drawn with (the window's only ones): their number and their
 * top and bottom rows in the window. */
struct WhiteBox {
	int count = 0, top = 0, bottom = -1;
};

WhiteBox whiteBox(const screencap::Image &img, const screencap::Box &win)
{
	const auto doorWhite = [](screencap::Rgb p) { return p.r > 235 && p.g > 235 && p.b > 235; };
	const screencap::Box box = screencap::find(img, doorWhite);
	return {screencap::count(img, doorWhite), box.y0 - win.y0, box.y1 - win.y0};
}

// Pad 4 floats 100 units above room 1's floor, 300 ahead of the player (pad 5, looking along +z at it); the door
// of type 8 standing on it (the white 100-unit box) opens by itself at once, slides 100 units along the pad's look
// (at most 125 in 16.16, 0.0019 of the way per tick: over some 9 s, so the first capture sees it floating even on a
// loaded machine), falls free when fully open and comes to rest on the floor; its auto-close time (the setup's 0)
// never closes it. The first capture is taken in the stage's first moments, the second after the dust of the
// landing has gone.
TEST(DoorProgram, ADropoutDoorOpensByItselfFallsFreeAndComesToRestOnTheFloor)
{
	const std::string dir = "door_dropout_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	const std::string options = std::string("--solo-stage 0x30 --weapon-set --pad 1:300:100:0 --pad 1:300:0:-300:0:1 "
		"--spawn 5 --object door,4,") + fixturestage::kCrateModel
		+ ",door.doortype=8,door.maxfrac=9.183549615799121e-41,door.perimfrac=9.183549615799121e-41,"
		  "door.accel=1.8367099231598242e-40,door.decel=1.8367099231598242e-40,door.maxspeed=1.7516230804060213e-43";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	std::ofstream(dir + "/wait.json") << R"({"scenario_name": "dropout", "timeout_seconds": 80, "verbose": 1,
		"input_sequence": [{"at_ms": 34000, "type": "wait"}, {"at_ms": 36000, "type": "exit"}]})";
	const std::string then = programrun::awaitLine("entering tick loop", 1200, "0.05") + "sleep 0.2; "
		+ screencap::shellCapture("before.ppm") + "; " + programrun::awaitLine("SMOKE: wait marker at_ms=34000")
		+ screencap::shellCapture("after.ppm") + "; wait $pid; rc=$?; exit $rc";

	Views v;
	const std::string log = runUntilSeen(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke wait.json",
		then, &v, [](const Views &w) { return whiteBox(w.before, w.win).count >= 2000; });
	if (HasFailure()) {
		return;
	}
	const WhiteBox floating = whiteBox(v.before, v.win);
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: door pad=4 placed at (300.0,150.0,0.0) room=1",
		"SPAWN: pre-ground pos=(300.0,0.0,-300.0) room=1",
		"DOOR: dropout door falls free at (300.0,150.0,100.0)",
		"PROJECTILE: door comes to rest at (",
		"SMOKE: wait marker at_ms=34000",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "DOOR: dropout door falls free")) << "opened, fell and never closed again";
	float x = 0, y = 0, z = 0;
	const size_t at = log.find("PROJECTILE: door comes to rest at (");
	ASSERT_EQ(3, sscanf(log.c_str() + at, "PROJECTILE: door comes to rest at (%f,%f,%f)", &x, &y, &z)) << log;
	// Straight down onto the floor: its middle half its height (50) above it, give or take its ground offset.
	EXPECT_NEAR(300, x, 5);
	EXPECT_NEAR(100, z, 5);
	EXPECT_GE(y, 45);
	EXPECT_LE(y, 60);
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	for (const char *standin : {"STANDIN: door", "STANDIN: projectile", "STANDIN: func0f0685e4", "STANDIN: objFall",
			 "STANDIN: objFreeProjectile", "STANDIN: objLand", "STANDIN: objDrop", "STANDIN: func0f06cd00",
			 "STANDIN: func0f06d37c"}) {
		EXPECT_EQ(std::string::npos, log.find(standin)) << standin;
	}

	// Floating, then lying on the floor a hundred units further on: lower on the screen by about as much as it fell.
	ASSERT_GE(floating.count, 2000) << "no floating door in the first view\n" << log;
	const WhiteBox lying = whiteBox(v.after, v.win);
	fprintf(stderr, "the door floating: rows %d to %d (%d px); lying: rows %d to %d (%d px)\n", floating.top,
		floating.bottom, floating.count, lying.top, lying.bottom, lying.count);
	ASSERT_GE(lying.count, 2000) << "no door on the floor in the second view";
	EXPECT_GT(lying.top, floating.top + 60) << floating.top << " " << lying.top;
	EXPECT_GT(lying.bottom, floating.bottom + 40) << floating.bottom << " " << lying.bottom;
}

} // namespace
