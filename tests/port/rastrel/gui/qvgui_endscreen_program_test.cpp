// The built program under Xvfb on the fixture ROM, playing the fixture
// stage's package as solo row 0 with a hole in room 1's floor: the player
// walks into the hole, the mission fails and the solo end screen is drawn.
// Cancel on it asks first (nothing leaves the stage); the confirmation's
// accept then fires the main-menu edge, not the focused Retry Mission.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

TEST(GuiEndscreenProgram, AFailedMissionShowsTheSoloScreenAndMainMenuAsksFirst)
{
	const std::string dir = "endscreen_gui_program";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--floor-hole 1:100:100:500:500 --solo-stage 0x30").c_str()));
	programrun::writeAgentFile(dir + "/save", "BOB", [](int) { return "[0, 0, 0]"; });
	// On the fixed step: the walk starts on frame 30 and the end screen stands well before frame 480.
	std::ofstream(dir + "/hole.json") << R"({"scenario_name": "hole", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 30, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 480, "type": "key", "key": "Escape"},
		{"at_frame": 560, "type": "key", "key": "Return"},
		{"at_frame": 660, "type": "exit"}]})";

	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --launch-mission base:defection --launch-load-agent BOB --smoke hole.json",
		"SMOKE: result=", "wait $pid", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string tap = "SMOKE: tap-press scancode=";
	EXPECT_TRUE(programrun::inOrder(log, {
		"KILLPLANE: player 0 at Y=",
		"GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x30",
		"MENUPOOL: acquired endscreen_solo",
		tap + "41", // Escape: the confirmation opens
		tap + "40", // Return: confirmed
		"MENU.GRAPH.FIRE source=endscreen_solo edge=main_menu",
		"endscreen EXIT_TO_MAIN_MENU",
		"GAMELOOP.MANIFEST: menu transition to 0x5a", // the stage is left for the menus
		"SMOKE: result=scripted_exit",
	})) << log;
	// Nothing left between the Escape and the Return, and the focused Retry Mission never fired.
	const size_t esc = log.find(tap + "41");
	const size_t ret = log.find(tap + "40", esc == std::string::npos ? 0 : esc);
	ASSERT_NE(std::string::npos, esc);
	ASSERT_NE(std::string::npos, ret);
	EXPECT_EQ(std::string::npos, log.substr(esc, ret - esc).find("MENU.GRAPH.FIRE source=endscreen_solo")) << log;
	EXPECT_EQ(std::string::npos, log.find("edge=retry")) << log;
	EXPECT_EQ(1, programrun::count(log, "MENU.GRAPH.FIRE source=endscreen_solo")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace

namespace {

// A local combat match with three simulants on the fixed step from one seed: the pause window's End Game and its
// confirmation end the match, the multiplayer end screen enters fresh with the four participants' rankings, the
// confirming Return does not reach it, and a later Return (Play Again) leaves for the main menu.
TEST(GuiEndscreenProgram, EndGameShowsTheMatchRankingsAndPlayAgainLeavesForTheRoom)
{
	const std::string dir = "endscreen_mp_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	std::ofstream(dir + "/mp.json") << R"({"scenario_name": "mp", "timeout_seconds": 300, "verbose": 1,
		"fixed_step": true, "seed": 7, "input_sequence": [
		{"at_frame": 300, "type": "key", "key": "Escape"},
		{"at_frame": 360, "type": "item", "window": "##QvPauseMenu", "label": "End Game"},
		{"at_frame": 420, "type": "key", "key": "Return"},
		{"at_frame": 700, "type": "key", "key": "Return"},
		{"at_frame": 800, "type": "exit"}]})";
	const int rc = system(programrun::command(dir,
		programrun::withFixtureRom(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 3 "
										"--debug-auto-start-match --debug-fixed-step --debug-seed 7 --smoke mp.json"),
		"SMOKE: result=", ":", 300).c_str());
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"edge=end_mission",
		"ENDSCREEN.DIAG: ENTRY (fresh)",
		"ENDSCREEN.DIAG: rankings built count=4",
		"debounce=0 rankings=4", // drawn frame 30's actions line: the five ignored frames are over
		"SMOKE: tap-press scancode=40",				   // the second Return: Play Again
		"MENU.GRAPH.FIRE source=endscreen_mp edge=continue",
		"endscreen EXIT_TO_MAIN_MENU",
		"GAMELOOP.CAMPAIGN: MPENDSCREEN → CITRAINING lobby return", // the match's stage is left
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "ENDSCREEN.DIAG: ENTRY (fresh)")) << log;
	// The Return that confirmed End Match did not also leave the end screen.
	EXPECT_EQ(1, programrun::count(log, "MENU.GRAPH.FIRE source=endscreen_mp")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
