// Unlocking in the built program on the fixture image: the main menu's
// Cheats opens the cheats hub; its "Unlock All..." opens the danger
// confirmation, whose "Yes" closes it and unlocks the agent's missions. The
// agent had no best time, so only stage 0 was open; after the unlock the
// mission list starts stage 1, which the fixture package serves. A
// frame-keyed --smoke script on the fixed step taps the keys.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "game/stagetable.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=960\n"
							  "DefaultHeight=720\n";

TEST(TypedDialogProgram, CheatsUnlockEverythingThroughTheDangerConfirmationOpensStageOne)
{
	const std::string dir = "typeddialog_flow";
	stageTableInit();
	// The package serves stage 1; the mission list reads the briefings of stages 0 and 1 from the image's setup files
	// and their texts from its text banks.
	const stagetableentry *first = stageGetEntry(stageGetIndex(0x30));
	const stagetableentry *second = stageGetEntry(stageGetIndex(0x33));
	ASSERT_NE(nullptr, first);
	ASSERT_NE(nullptr, second);
	fixturestage::prepare(dir,
		"--text-bank 1 --text-bank 15 --setup-file " + std::to_string(first->setupfileid) + " --setup-file " +
			std::to_string(second->setupfileid),
		kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x33").c_str()));
	// An agent without a single best time: the unlock rule opens stage 0 alone.
	programrun::writeAgentFile(dir + "/save", "BOB", [](int) { return "[0, 0, 0]"; });

	// On the fixed step the menu opens in the hub stage's first frames, whatever the machine's speed: each
	// frame-keyed tap meets the screen it is for.
	programrun::FrameKeyScript s{ 60 };
	s.key("Down", 5).key("Return").wait(60);             // Cheats: the hub, Back highlighted
	s.key("Left").key("Return").wait(60);                // Unlock All...: the danger confirmation
	s.key("Return").wait(60);                            // Yes
	s.key("Escape").wait(60);                            // out of the hub
	s.key("Down").key("Up").key("Return").wait(36);      // Play (focused once the menu has seen a move)
	s.key("Return").wait(90);                            // Solo Missions
	s.key("Down").key("Right").key("Return");            // stage 1, its detail panel, Agent
	s.key("Return").wait(120).exit();                    // Start Mission
	std::ofstream(dir + "/typed.json", std::ios::binary) << s.json("typed dialogs", 120);
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke typed.json", "SMOKE: result=", ":", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"qvgui_menu_warning: Registered DEFAULT + DANGER + SUCCESS fallbacks",
		"RNG: seed 1 (fixed)",
		"SAVE: agent 'BOB' loaded",
		"MENU_IMGUI: main menu OPEN",
		"SMOKE: tap-press scancode=81",
		"MENU.GRAPH.FIRE source=main_menu edge=cheats",
		"MENU.GRAPH.FIRE source=cheats edge=unlock_all",
		"MENU_IMGUI: Cheats -- Unlock Everything applied",
		"MENU.GRAPH.FIRE source=warning_modal edge=confirm", // Yes closes the confirmation
		"MENU.GRAPH.FIRE source=cheats edge=back",           // Escape closes the hub
		"MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions",
		"GAMELOOP.CAMPAIGN: menuhandlerAcceptMission entry stage_id='base:investigation' stagenum=0x",
		" stageindex=1 diff=0",
		"LOAD: lv entering stage load sequence for stagenum=0x33",
		"SMOKE: result=scripted_exit",
	})) << log;
}

} // namespace
