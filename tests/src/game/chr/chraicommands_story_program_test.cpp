// The program under Xvfb plays the fixture stage as solo stage 0x30 with its mission, agent BOB loaded from the save
// folder. Rooms 1, 2 and 3 are joined by doorways at x = 1000 and 2000, a door of the setup (tag 1, the data
// folder's white box) shuts the second, and the fixture image carries a camera animation (row 1200: the camera
// standing at (1500, 100, 0) in room 2, looking back along -x, for two seconds). The mission's background list is
// the test's own story step:
//
//   wait until the player is in room 2; revoke its control; start the camera animation and wait for its end; end the
//   cutscene and grant control; open the door, switch room 3's lights off, set save-file flag 40, set stage flag 0x10
//   (objective 0's criterion); wait until the player stands in the doorway, then end the stage.
//
// The script walks the player along +x from room 1 (MoveForward), and presses it again once the cutscene is over (the
// cutscene's start drops the held input). A capture during the cutscene shows the view letterboxed and player 0's own
// body (the image's white figure on the character skeleton) in front of the camera; one after it shows room 3 through
// the opened door, in its own colour: the stage's rooms have no switchable lights, so the switch changes nothing on
// the screen. The stage ends with the objective complete and the agent's game file is written with flag 40.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <math.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

/* The image's camera animation. */
const int kCameraAnim = 1200;

bool white(screencap::Rgb p)
{
	return p.r > 200 && p.g > 200 && p.b > 200;
}

bool black(screencap::Rgb p)
{
	return p.r < 8 && p.g < 8 && p.b < 8;
}

/* Room 3's blue. */
bool room3(screencap::Rgb p)
{
	return p.r == 60 && p.g == 60 && p.b == 200;
}

/* Rows of the image that are black from side to side. */
int blackRows(const screencap::Image &img, int y0, int y1)
{
	int rows = 0;
	for (int y = y0; y < y1; y++) {
		bool all = true;
		for (int x = 0; x < img.width && all; x += 4) {
			all = black(img.at(x, y));
		}
		rows += all;
	}
	return rows;
}

/* The story step's list: byte code as OPCODE.BYTE..., labels 1 to 8. 248 is the main player. */
std::string storyList()
{
	const std::string cam = std::to_string(kCameraAnim >> 8) + "." + std::to_string(kCameraAnim & 0xff);
	return "0x1001:"
		   // 005b if chr in room (chr, check type 0, room 2, label)
		   "0x0002.1,0x005b.248.0.0.2.2,0x0003,0x0001.1,0x0002.2,"
		   // 00e0 revoke control (chr, flags), 0111 camera animation
		   "0x00e0.248.0,0x0111." + cam + ","
		   // 0113 if in cutscene: wait while it plays
		   "0x0002.3,0x0113.4,0x0001.5,0x0002.4,0x0003,0x0001.3,0x0002.5,"
		   // 00dd end the cutscene, 00e1 grant control, 006c open door tag 1, 0102 room 3 lights off (operation 7),
		   // 0190 save-file flag 40, 00a1 stage flag 0x10
		   "0x00dd,0x00e1.248,0x006c.1,0x0102.0.3.7.0.0.0.0.0.0,0x0190.40,0x00a1.0.0.0.0x10,"
		   // 0054 if chr distance to pad 6 below 170 (17 tens; the player's prop stands 159 over the floor), then 00dc end
		   // the stage
		   "0x0002.6,0x0054.248.0.17.0.6.7,0x0003,0x0001.6,0x0002.7,0x00dc,"
		   "0x0002.8,0x0003,0x0001.8,0x0004";
}

TEST(ChraiStoryProgram, TheBackgroundListPlaysACutsceneOpensTheWayCompletesTheObjectiveAndEndsTheStage)
{
	const std::string dir = "chrai_story_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font --body-model --chr-anims --camera-anim "
		+ std::to_string(kCameraAnim), kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	const std::string missions = dir + "/data/ntsc-final/missions";
	ASSERT_EQ(0, system(("mkdir -p '" + missions + "'").c_str()));
	// Pads 4.. after the description's: the start in room 1 looking along +x, the door's pad across the doorway at
	// x = 2000 (a thin box, so the door fills the doorway), the doorway's own spot just inside room 3. The door's
	// motion fields are 16.16 slots given as floats of the same bits (open at 1.0, speed 0.03 a tick), and it stays
	// open for a minute.
	const std::string options = std::string("--solo-stage 0x30 --mission '") + missions + "/fixture_mission.qvmission' "
		"--pad 1:850:0:0:1:0 --pad 2:1990:0:0 --pad 3:2050:0:0 --pad-box 5:0:20:0:200:-100:100 --spawn 4 "
		"--doorway 1:5:-100:0:100:200 --doorway 2:4:-100:0:100:200 --doorway 2:5:-100:0:100:200 "
		"--doorway 3:4:-100:0:100:200 --object door,5," + fixturestage::kCrateModel
		+ ",base.flags=0x10000000,door.maxfrac=9.183549615799121e-41,door.perimfrac=9.183549615799121e-41,"
		  "door.accel=1.8367099231598242e-40,door.decel=1.8367099231598242e-40,door.maxspeed=2.802596928649634e-42,"
		  "door.autoclosetime=3600 --tag 1:0 --ailist " + storyList();
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	std::string rows;
	for (int i = 0; i < 21; i++) {
		rows += std::string("[0, 0, 0]") + (i < 20 ? ", " : "");
	}
	std::ofstream(dir + "/save/agent_BOB.json") << "{\n  \"version\": 2,\n  \"name\": \"BOB\",\n  \"totaltime\": 5,\n"
		"  \"besttimes\": [" << rows << "]\n}\n";
	std::ofstream(dir + "/story.json") << R"({"scenario_name": "story", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 30, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 170, "type": "capture", "file": "cutscene.png"},
		{"at_frame": 225, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 230, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 400, "type": "capture", "file": "room3.png"},
		{"at_frame": 560, "type": "exit"}]})";
	for (const char *capture : {"cutscene.png", "room3.png"}) {
		remove((dir + "/" + capture).c_str());
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-load-agent BOB --launch-mission 0x30 "
		"--smoke story.json", "SMOKE: result=", "wait $pid", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string objectives = "data/ntsc-final/missions/fixture_mission.qvmission::objectives.json";
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: door pad=5 placed at (2000.0,100.0,0.0) room=3 portal=1",
		"SPAWN: pre-ground pos=(850.0,0.0,0.0) room=1",
		"BOOT: --launch-load-agent consumed: name='BOB' result=OK",
		"SMOKE: action press id=0 ",
		// In room 2 the camera animation starts and player 0's body is built for it.
		"body0f02ce8c: bodynum 86 (file 0x0042)",
		"ACTIONMAP: cutscene IMC entered",
		"SMOKE: captured frame 170 to cutscene.png (640x480)",
		"ACTIONMAP: cutscene IMC exited",
		// Stage flag 0x10 completes objective 0.
		"MISSION.GRAPH: mission flags updated in graph runtime '" + objectives + "' flags=0x00000010",
		"MISSION.GRAPH: phase transition from graph source 'data/ntsc-final/missions/fixture_mission.qvmission::"
		"mission.graph.json' phase=complete reason=objectives.check",
		"SMOKE: action press id=0 ",
		"SMOKE: captured frame 400 to room3.png (640x480)",
		// The stage ends.
		"phase=end reason=mainEndStage",
		"GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x30",
		"SAVE: agent 'BOB' saved to ./save/agent_BOB.json",
		// The script's exit, frames after the end screen came up.
		"SMOKE: result=scripted_exit",
	})) << log;
	// One stage end, no refused or unbuilt command in the list.
	EXPECT_EQ(1, programrun::count(log, "GAMELOOP.CAMPAIGN: endscreenPrepare")) << log;
	EXPECT_EQ(std::string::npos, log.find("CHRAI: ")) << log;
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error:", "CUTSCENE: animation"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}

	// The player stands still through the cutscene (control revoked, the camera elsewhere) and the stage ends as he
	// comes into the doorway: the last position logged before the end is short of it, within the 60 frames' walk.
	float cx = 0, cy = 0, cz = 0, sx = 0, sy = 0, sz = 0;
	const size_t at120 = log.find("BMOVE: smoke player=0 frame60=120 pos=(");
	const size_t at180 = log.find("BMOVE: smoke player=0 frame60=180 pos=(");
	ASSERT_NE(std::string::npos, at120) << log;
	ASSERT_NE(std::string::npos, at180) << log;
	ASSERT_EQ(3, sscanf(log.c_str() + at120, "BMOVE: smoke player=0 frame60=120 pos=(%f,%f,%f)", &cx, &cy, &cz));
	ASSERT_EQ(3, sscanf(log.c_str() + at180, "BMOVE: smoke player=0 frame60=180 pos=(%f,%f,%f)", &sx, &sy, &sz));
	EXPECT_GT(cx, 1000) << "in room 2";
	EXPECT_FLOAT_EQ(cx, sx) << "he walked on during the cutscene";
	const size_t end = log.find("GAMELOOP.CAMPAIGN: endscreenPrepare");
	const size_t last = log.rfind("BMOVE: smoke player=0 frame60=", end);
	ASSERT_NE(std::string::npos, last);
	int frame = 0;
	float ex = 0, ey = 0, ez = 0;
	ASSERT_EQ(4, sscanf(log.c_str() + last, "BMOVE: smoke player=0 frame60=%d pos=(%f,%f,%f)", &frame, &ex, &ey, &ez));
	EXPECT_GT(ex, 1700) << frame;
	EXPECT_LT(ex, 1990) << frame;

	// The cutscene's view: letterboxed, the camera standing at (1500, 100, 0) looking back along -x; player 0's
	// figure (50 wide, 170 tall, white) stands where he stopped, d units ahead, on the view's middle column.
	screencap::Image cut, far;
	ASSERT_TRUE(screencap::readPng(dir + "/cutscene.png", &cut));
	ASSERT_TRUE(screencap::readPng(dir + "/room3.png", &far));
	// The bars and the figure are measured on the stage's own view.
	screencap::paintOutStatusPill(&cut);
	int top = 0, bottom = cut.height - 1;
	while (top < cut.height && blackRows(cut, top, top + 1)) {
		top++;
	}
	while (bottom > top && blackRows(cut, bottom, bottom + 1)) {
		bottom--;
	}
	EXPECT_GE(top, 30) << "no bar above";
	EXPECT_LE(bottom, cut.height - 31) << "no bar below";
	EXPECT_NEAR(top, cut.height - 1 - bottom, 3) << "the bars are even";
	const double f = (bottom - top + 1) / 2.0 / tan(30 * M_PI / 180), mid = (top + bottom + 1) / 2.0;
	const double d = 1500 - cx;
	const screencap::Box body = screencap::find(cut, white);
	ASSERT_FALSE(body.empty()) << "player 0's body is not in the cutscene's view";
	EXPECT_NEAR(320 - 25 * f / d, body.x0, 3);
	EXPECT_NEAR(320 + 25 * f / d, body.x1 + 1, 3);
	EXPECT_NEAR(mid - 70 * f / d, body.y0, 3);
	EXPECT_NEAR(mid + 100 * f / d, body.y1 + 1, 3);
	EXPECT_GE(screencap::count(cut, white), (int)(0.9 * (50 * f / d) * (170 * f / d))) << "the figure is whole";

	// After it, walking on, the doorway ahead shows room 3 through the open door; the lights switch leaves its colour
	// as it was (the stage's rooms carry no switchable lights).
	EXPECT_EQ(0, blackRows(far, 0, far.height)) << "the view is no longer letterboxed";
	int blue = 0, whites = 0, all = 0;
	for (int y = 300; y < 400; y += 2) {
		for (int x = 240; x < 400; x += 2) {
			blue += room3(far.at(x, y));
			whites += white(far.at(x, y));
			all++;
		}
	}
	EXPECT_EQ(0, whites) << "the door still stands in the doorway";
	EXPECT_GE(blue * 10, all * 9) << "room 3 is not seen through the doorway: " << blue << " of " << all;

	// python3 reads the agent's game file back: flag 40 (byte 5, bit 0) is set and no other.
	const std::string check = dir + "/check.py";
	std::ofstream(check) << "import json, sys\n"
		"a = json.load(open(sys.argv[1] + '/save/agent_BOB.json'))\n"
		"print('name=%s flags=%s' % (a['name'], a['flags']))\n";
	const std::string out = dir + "/check.txt";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + check + "' '" + dir + "' > '" + out + "' 2>&1").c_str()))
		<< programrun::readFile(out);
	EXPECT_EQ("name=BOB flags=[0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0]\n", programrun::readFile(out));
}

} // namespace
