// The solo flow in the built program on the fixture image: an agent whose
// best times open stages 0-2 is loaded at start, the main menu's Play and
// Solo Missions open the mission list, the list's stage 0 at Special Agent
// starts the fixture stage served as solo stage 0; in the mission the pause
// key opens the pause screen, and Abort's modal confirmed ends the stage.
// A --smoke script taps the keys.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "game/stagetable.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=960\n"
							  "DefaultHeight=720\n";

/* The menu opens a few frames into the hub stage and the mission's stage takes its time to load, which a loaded
 * machine may stretch: a run counts only when the menu was open before the first tap, the stage stood before
 * the pause tap and the pause screen and the warning were up before their taps; otherwise it runs again, starting
 * later and waiting longer. */
TEST(SoloMissionProgram, MainMenuToStageZeroAtSpecialAgentThenPauseAndAbort)
{
	const std::string dir = "solomission_flow";
	// The package serves the stage; the mission list reads its briefing from the image's own setup file.
	stageTableInit();
	const stagetableentry *row = stageGetEntry(stageGetIndex(0x30));
	ASSERT_NE(nullptr, row);
	fixturestage::prepare(dir, "--text-bank 1 --setup-file " + std::to_string(row->setupfileid), kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30").c_str()));
	// Best times (seconds) on stages 0 and 1 at Agent only.
	programrun::writeAgentFile(dir + "/save", "BOB",
		[](int i) { return i == 0 ? "[125, 0, 0]" : i == 1 ? "[3725, 0, 0]" : "[0, 0, 0]"; });

	const struct {
		int start, stageWait;
	} tries[] = { { 12000, 15000 }, { 30000, 30000 }, { 60000, 60000 } };
	std::string log;
	int rc = -1;
	for (const auto &t : tries) {
		programrun::KeyScript s{ t.start, "" };
		s.key("Down").key("Up").key("Return").wait(600); // Play (focused once the menu has seen a move)
		s.key("Return").wait(1500);              // Solo Missions
		s.key("Right").key("Down").key("Return"); // the detail panel, Special Agent
		s.key("Return").wait(t.stageWait);       // Start Mission
		const int pauseAt = s.at;
		s.key("Escape").wait(1500);              // the pause key
		const int abortAt = s.at;
		s.key("Up").key("Return").wait(1500);    // Abort Mission
		const int confirmAt = s.at;
		s.key("Return");                         // Abort
		const int timeout = s.at / 1000 + 60;
		std::ofstream(dir + "/solo.json", std::ios::binary) << s.json("solo", timeout);
		rc = programrun::run(dir, "--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke solo.json",
			"endscreenPrepare", "sleep 1", timeout + 30);
		log = programrun::readFile(dir + "/out.txt");
		if (programrun::beforeTap(log, "MENU_IMGUI: main menu OPEN", t.start) && programrun::beforeTap(log, "SPAWN: pre-ground", pauseAt)
			&& programrun::beforeTap(log, "MENUPOOL: attached ctx to active solo_mission_pause", abortAt)
			&& programrun::beforeTap(log, "MENUPOOL: acquired warning_modal", confirmAt)) {
			break;
		}
		fprintf(stderr, "a screen was not up before its tap (start %d ms); running again later\n", t.start);
	}
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"qvgui_menu_solomission: Registered Group 1 + Batch 2",
		"SAVE: agent 'BOB' loaded",
		"MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions",
		"MENU.GRAPH.FIRE source=solo_mission edge=start",
		"GAMELOOP.CAMPAIGN: menuhandlerAcceptMission entry stage_id='base:defection' stagenum=0x",
		" stageindex=0 diff=1",
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"MENU: ACTION_PAUSE detected",
		"MENU.GRAPH.FIRE source=solo_mission_pause edge=abort",
		"endscreenPrepare", // the abort ends the stage before the modal's edge pops it
		"MENU.GRAPH.FIRE source=warning_modal edge=confirm",
	}));
}

} // namespace
