// The program on the fixture stage served as solo stage 0x30, rooms 1 and 2
// joined by a doorway in their shared wall at x = 1000 and a door of the
// setup standing in it on the description's door pad (drawn with the data
// folder's box mesh, white). The player starts 150 units before it, facing
// it. A --smoke script on the fixed step captures the door filling the
// doorway, holds the use action, and once the door has slid away a second
// capture shows room 2 behind the doorway. A dropout door floating in room 1
// opens by itself, falls free and comes to rest on the floor.
#include <gtest/gtest.h>
#include <stdio.h>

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
Counts doorway(const screencap::Image &img)
{
	Counts c;
	for (int y = 150; y < 350; y += 2) {
		for (int x = 200; x < 440; x += 2) {
			const screencap::Rgb p = img.at(x, y);
			c.white += white(p);
			c.behind += roomBehind(p);
			c.all++;
		}
	}
	return c;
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
	// The views a second after arrival and four seconds after the use began.
	fixturestage::writeHoldUseByFrame(dir, 360);
	screencap::Image before, after;
	const int rc = fixturestage::runBeforeAndAfter(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke "
		"use.json", &before, &after);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	if (HasFailure()) {
		return;
	}

	EXPECT_TRUE(programrun::inOrder(log, {
		"SETUP: door pad=2 placed at (1000.0,100.0,0.0) room=2 portal=0 scale=(5.00,5.00,0.50)",
		"SPAWN: pre-ground pos=(850.0,0.0,0.0) room=1",
		"SMOKE: captured frame 60 to before.png (640x480)",
		"SMOKE: action press id=24 ",
		"DOOR: player=0 used the door on pad 2, mode 1",
		"SMOKE: action release id=24 ",
		"SMOKE: captured frame 360 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "DOOR: player=")) << log;
	for (const char *standin : {"STANDIN: door", "STANDIN: propdoor", "STANDIN: lift", "STANDIN: escastep"}) {
		EXPECT_EQ(std::string::npos, log.find(standin)) << standin << "\n" << log;
	}
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;

	// Shut, the door fills the doorway; open, the doorway shows room 2 and nothing of the door.
	const Counts shut = doorway(before);
	EXPECT_GE(shut.white * 10, shut.all * 9) << "the door is not in the doorway: " << shut.white << " of " << shut.all;
	const Counts open = doorway(after);
	EXPECT_EQ(0, open.white) << "the door still stands in the doorway";
	EXPECT_GE(open.behind * 10, open.all * 9) << "room 2 is not seen through the doorway: " << open.behind << " of "
											 << open.all;
}

/* The near-white pixels of the white box the door is drawn with (the window's only ones): their number and their
 * top and bottom rows in the window. */
struct WhiteBox {
	int count = 0, top = 0, bottom = -1;
};

WhiteBox whiteBox(const screencap::Image &img)
{
	const auto doorWhite = [](screencap::Rgb p) { return p.r > 235 && p.g > 235 && p.b > 235; };
	const screencap::Box box = screencap::find(img, doorWhite);
	return {screencap::count(img, doorWhite), box.y0, box.y1};
}

// Pad 4 floats 100 units above room 1's floor, 300 ahead of the player (pad 5, looking along +z at it); the door
// of type 8 standing on it (the white 100-unit box) opens by itself at once, slides 100 units along the pad's look
// (at most 500 in 16.16, 0.0076 of the way per tick: over some 2.2 s, so the first capture sees it floating),
// falls free when fully open and comes to rest on the floor; its auto-close time (the setup's 0) never closes it.
// The first capture is taken in the stage's first moments, the second after the dust of the landing has gone.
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
		  "door.accel=1.8367099231598242e-40,door.decel=1.8367099231598242e-40,door.maxspeed=7.006492321624085e-43";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// The views a fifth of a second in and 20 s in, long after the door came to rest.
	std::ofstream(dir + "/wait.json") << R"({"scenario_name": "dropout", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 12, "type": "capture", "file": "before.png"},
		{"at_frame": 1200, "type": "capture", "file": "after.png"},
		{"at_frame": 1201, "type": "exit"}]})";
	screencap::Image before, after;
	const int rc = fixturestage::runBeforeAndAfter(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke "
		"wait.json", &before, &after);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	if (HasFailure()) {
		return;
	}
	const WhiteBox floating = whiteBox(before);
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: door pad=4 placed at (300.0,150.0,0.0) room=1",
		"SPAWN: pre-ground pos=(300.0,0.0,-300.0) room=1",
		"SMOKE: captured frame 12 to before.png (640x480)",
		"DOOR: dropout door falls free at (300.0,150.0,100.0)",
		"PROJECTILE: door comes to rest at (",
		"SMOKE: captured frame 1200 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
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
	const WhiteBox lying = whiteBox(after);
	fprintf(stderr, "the door floating: rows %d to %d (%d px); lying: rows %d to %d (%d px)\n", floating.top,
		floating.bottom, floating.count, lying.top, lying.bottom, lying.count);
	ASSERT_GE(lying.count, 2000) << "no door on the floor in the second view";
	EXPECT_GT(lying.top, floating.top + 60) << floating.top << " " << lying.top;
	EXPECT_GT(lying.bottom, floating.bottom + 40) << floating.bottom << " " << lying.bottom;
}

} // namespace
