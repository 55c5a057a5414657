// The program on the fixture stage served as solo stage 0x30, rooms 1 and 2
// joined by a doorway in their shared wall at x = 1000 and a door of the
// setup standing in it on the description's door pad (drawn with the data
// folder's box mesh, white). The player starts 150 units before it, facing
// it. Under Xvfb a capture shows the door filling the doorway; a --smoke
// script holds the use action, the door slides away and a second capture
// shows room 2 behind the doorway.
#include <gtest/gtest.h>
#include <stdio.h>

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

	// On a loaded machine the play view can come up after the first capture: at most three runs.
	std::string log;
	screencap::Image before, after;
	screencap::Box win{};
	Counts shut, open;
	for (int attempt = 0; attempt < 3 && (shut.all == 0 || shut.white * 10 < shut.all * 9); attempt++) {
		remove((dir + "/before.ppm").c_str());
		remove((dir + "/after.ppm").c_str());
		const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke use.json",
			"SPAWN: pre-ground", then, 90);
		log = programrun::readFile(dir + "/out.txt");
		ASSERT_EQ(0, rc) << log;
		ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/before.ppm"), &before)) << "no capture";
		ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/after.ppm"), &after)) << "no capture";
		win = screencap::find(before, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
		if (win.x1 - win.x0 + 1 == 640 && win.y1 - win.y0 + 1 == 480) {
			shut = doorway(before, win);
		}
	}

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
	open = doorway(after, win);
	EXPECT_EQ(0, open.white) << "the door still stands in the doorway";
	EXPECT_GE(open.behind * 10, open.all * 9) << "room 2 is not seen through the doorway: " << open.behind << " of "
											 << open.all;
}

} // namespace
