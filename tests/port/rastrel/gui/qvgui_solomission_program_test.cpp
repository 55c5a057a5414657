// The solo flow in the built program on the fixture image: an agent whose
// best times open stages 0-2 is loaded at start, the main menu's Play and
// Solo Missions open the mission list, the list's stage 0 at Special Agent
// starts the fixture stage served as solo stage 0; in the mission the pause
// key opens the pause screen, and Abort's modal confirmed ends the stage.
// A frame-keyed --smoke script on the fixed step taps the keys.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "program_run.h"
#include "solo_stage_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=960\n"
							  "DefaultHeight=720\n";

// On the fixed step the menu opens in the hub stage's first frames and the mission's stage stands a frame after
// Start Mission, whatever the machine's speed: each frame-keyed tap meets the screen it is for, which the log's
// order shows up before it.
TEST(SoloMissionProgram, MainMenuToStageZeroAtSpecialAgentThenPauseAndAbort)
{
	const std::string dir = "solomission_flow";
	// Best times (seconds) on stages 0 and 1 at Agent only.
	solostage::prepare(dir, kSettings,
		[](int i) { return i == 0 ? "[125, 0, 0]" : i == 1 ? "[3725, 0, 0]" : "[0, 0, 0]"; });
	if (HasFatalFailure()) {
		return;
	}

	programrun::FrameKeyScript s{ 60 };
	solostage::startStageZeroAtSpecialAgent(s);
	s.wait(120);
	s.key("Escape").wait(90);                 // the pause key
	s.key("Up").key("Return").wait(90);       // Abort Mission
	s.key("Return").wait(60).exit();          // Abort
	std::ofstream(dir + "/solo.json", std::ios::binary) << s.json("solo", 120);
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke solo.json", "SMOKE: result=", ":", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	const std::string tap = "SMOKE: tap-press scancode=";
	EXPECT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"qvgui_menu_solomission: Registered Group 1 + Batch 2",
		"RNG: seed 1 (fixed)",
		"SAVE: agent 'BOB' loaded",
		"MENU_IMGUI: main menu OPEN",
		tap + "81",
		"MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions",
		"MENU.GRAPH.FIRE source=solo_mission edge=start",
		"GAMELOOP.CAMPAIGN: menuhandlerAcceptMission entry stage_id='base:defection' stagenum=0x",
		" stageindex=0 diff=1",
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0)",
		tap + "41",
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: attached ctx to active solo_mission_pause",
		tap + "82",
		"MENU.GRAPH.FIRE source=solo_mission_pause edge=abort",
		"MENUPOOL: acquired warning_modal",
		tap + "40",
		"endscreenPrepare", // the abort ends the stage before the modal's edge pops it
		"MENU.GRAPH.FIRE source=warning_modal edge=confirm",
		"SMOKE: result=scripted_exit",
	}));
}

// The image carries the setup file and text bank of stage 0 only: stage 1,
// open by its best time, has neither. Its row shows as unavailable, and
// highlighting it leaves the menu running until the script's exit.
TEST(SoloMissionProgram, ARowWithoutItsSetupFileIsGreyedAndHighlightingItKeepsTheMenu)
{
	const std::string dir = "solomission_missing";
	stageTableInit();
	const stagetableentry *row = stageGetEntry(stageGetIndex(0x30));
	ASSERT_NE(nullptr, row);
	fixturestage::prepare(dir, "--text-bank 1 --setup-file " + std::to_string(row->setupfileid), kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30").c_str()));
	programrun::writeAgentFile(dir + "/save", "BOB",
		[](int i) { return i == 0 ? "[125, 0, 0]" : i == 1 ? "[3725, 0, 0]" : "[0, 0, 0]"; });

	programrun::FrameKeyScript s{ 60 };
	s.key("Down").key("Up").key("Return").wait(36); // Play
	s.key("Return").wait(90);                       // Solo Missions
	s.key("Down").wait(60);                         // stage 1's row
	s.key("Down").wait(60).exit();                  // and stage 2's
	std::ofstream(dir + "/solo.json", std::ios::binary) << s.json("solo missing", 120);
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke solo.json", "SMOKE: result=", ":", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	const std::string missing = "SOLO: stage 1 ('base:investigation') is unavailable: its setup file or text bank is "
								"missing";
	EXPECT_EQ(1, programrun::count(log, "WARNING: " + missing)) << log; // once, however often the list is drawn
	EXPECT_TRUE(programrun::inOrder(log, {
		"MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions",
		missing,
		"SMOKE: tap-press scancode=81", // onto stage 1
		"SMOKE: tap-press scancode=81", // onto stage 2
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(0, programrun::count(log, "FATAL")) << log;
}

} // namespace
