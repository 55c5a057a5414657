// Music on the built program: a room the stage's AI flags 0x4000 gives its
// players the stage's ambient track; the log says so when the player walks
// into it and again when the player walks out.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

} // namespace

TEST(MusicProgram, TheAmbientTrackStartsWhenThePlayerEntersAFlaggedRoomAndStopsWhenItLeaves)
{
	const std::string dir = "music_ambient_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// Stage 0x30 (ambient track 8) as a solo stage: the player starts in room 1 at x 850 looking along +x at the
	// open doorway into room 2, which a background AI list flags 0x4000 at once (configure_environment, room 2,
	// operation 5, value 1) and then ends.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --pad 1:850:0:0:1:0 --spawn 4 "
		"--doorway 1:5:-100:0:100:200 --doorway 2:4:-100:0:100:200 --ailist 0x1001:0x01d6.0.2.5.1,0x0004").c_str()));
	// Forward from frame 120 into room 2 (some 280 units), backward from frame 300 into room 1, the exit at 480.
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "ambient", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 120, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 198, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 300, "type": "action", "name": "MoveBackward", "action": "press"},
		{"at_frame": 378, "type": "action", "name": "MoveBackward", "action": "release"},
		{"at_frame": 480, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke walk.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_NE(std::string::npos, log.find("REPEAT: fixed step on")) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"SPAWN: pre-ground pos=(850.0,0.0,0.0) room=1",
		"SMOKE: action press id=",
		"MUSIC: a player entered an ambient room: ambient track 8 starts",
		"SMOKE: action press id=",
		"MUSIC: no player is in an ambient room: ambient track 8 fades out",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "MUSIC: a player entered an ambient room")) << log;
	EXPECT_EQ(1, programrun::count(log, "MUSIC: no player is in an ambient room")) << log;
	EXPECT_EQ(std::string::npos, log.find("AI: command 01d6")) << "the room is the stage's";
	EXPECT_EQ(std::string::npos, log.find("STANDIN: musicPlayersInAmbientRoom")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}
