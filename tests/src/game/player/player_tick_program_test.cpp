// The program on the fixture ROM (with the text bank of solo stage 0x30),
// headless and with LeakSanitizer on (no GL driver to keep allocations),
// playing the fixture stage's package served as that solo stage, with
// room 1's floor open over the void in front of the player. A --smoke
// script holds move-forward: the player walks off the floor's edge and
// falls; once below the kill plane (the collision mesh spans y 0 .. 300,
// so 2000 below its bottom) the player's frame forces the death, the death
// plays out and, the stage being solo and not the training stage, the
// stage ends (its solo end screen is prepared) instead of a new life
// starting; the program then quits cleanly on its quit request, nothing
// leaked.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

/* How often the log holds `what`. */
using programrun::count;

TEST(PlayerTickProgram, FallingThroughAHoleBelowTheKillPlaneEndsTheSoloStage)
{
	const std::string dir = "player_tick_killplane";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// Pad 0 stands at (300, 0, 0) looking along +z; the hole takes x 100 .. 500, z 100 .. 500 (up to the far wall).
	// The press leaves a slow start well behind: the stage must stand before it.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--floor-hole 1:100:100:500:500 --solo-stage 0x30").c_str()));
	std::ofstream(dir + "/hole.json") << R"({"scenario_name": "hole", "timeout_seconds": 90, "verbose": 1,
		"input_sequence": [{"at_ms": 9000, "type": "action", "name": "MoveForward", "action": "press"}]})";
	// The quit request follows the solo end screen's preparation (its own lines or its stand-in's, both naming it);
	// a second more shows nothing restarts the stage.
	const int rc = fixturestage::runHeadless(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke hole.json",
		"endscreenPrepare", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"SCENARIO.SOURCE: compiled scene tiles 'base:fixture_world' for stage 'base:defection'",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: action press id=0 at_ms=9000",
		"KILLPLANE: player 0 at Y=",
		"endscreenPrepare",
		"SYS: quit requested",
		"shutdown",
	}));

	// The player fell over the hole before the plane: a movement note with the eye below the floor and the
	// position inside the hole's rectangle.
	const size_t kill = log.find("KILLPLANE: player 0 at Y=");
	bool fellInHole = false;
	const std::string note = "BMOVE: smoke player=0 frame60=";
	for (size_t at = log.find(note); at != std::string::npos && at < kill; at = log.find(note, at + 1)) {
		int frame = 0;
		double x = 0, y = 0, z = 0;
		if (sscanf(log.c_str() + at + note.size(), "%d pos=(%lf,%lf,%lf)", &frame, &x, &y, &z) == 4 && y < 0) {
			EXPECT_TRUE(x > 100 && x < 500 && z > 100 - 30) << "fell at (" << x << ", " << z << ")\n" << log;
			fellInHole = true;
		}
	}
	EXPECT_TRUE(fellInHole) << log;
	// The line names the plane 2000 below the mesh's bottom, crossed by at most one frame's fall.
	double y = 0, plane = 0;
	ASSERT_EQ(2, sscanf(log.c_str() + kill, "KILLPLANE: player 0 at Y=%lf below killplane=%lf", &y, &plane)) << log;
	EXPECT_DOUBLE_EQ(-2000.0, plane);
	EXPECT_LT(y, plane);
	EXPECT_GT(y, plane - 200.0);

	// One death, one stage end: the dead player is not killed again and the solo stage neither reloads nor
	// starts a new life.
	EXPECT_EQ(1, count(log, "KILLPLANE:")) << log;
	EXPECT_EQ(1, count(log, "LOAD: lv entering stage load sequence")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
