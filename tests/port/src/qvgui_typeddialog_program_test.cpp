// Typed dialogs in the built program on the fixture image: the main menu's
// Cheats opens the console cheats dialog, which has no screen of its own and
// is drawn as a typed dialog; its "Unlock Everything" opens the danger
// confirmation, whose "Yes" closes it and unlocks the agent's missions. The
// agent had no best time, so only stage 0 was open; after the unlock the
// mission list starts stage 1, which the fixture package serves. A --smoke
// script taps the keys.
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

	const struct {
		int start, stageWait;
	} tries[] = { { 12000, 15000 }, { 30000, 30000 }, { 60000, 60000 } };
	std::string log;
	int rc = -1;
	for (const auto &t : tries) {
		programrun::KeyScript s{ t.start, "" };
		s.key("Down", 5).key("Return").wait(1000);  // Cheats: the typed cheats dialog
		s.key("Down").key("Right", 2).key("Return").wait(1000); // Unlock Everything: the danger confirmation
		s.key("Right").key("Return").wait(1000);    // Yes
		s.key("Escape").wait(1000);                 // out of the cheats dialog
		s.key("Down").key("Up").key("Return").wait(600); // Play (focused once the menu has seen a move)
		s.key("Return").wait(1500);                 // Solo Missions
		s.key("Down").key("Right").key("Return");   // stage 1, its detail panel, Agent
		s.key("Return").wait(t.stageWait);          // Start Mission
		const int timeout = s.at / 1000 + 60;
		std::ofstream(dir + "/typed.json", std::ios::binary) << s.json("typed dialogs", timeout);
		rc = programrun::run(dir, "--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke typed.json",
			"LOAD: lv entering stage load sequence for stagenum=0x33", "sleep 3", timeout + 30);
		log = programrun::readFile(dir + "/out.txt");
		if (programrun::beforeTap(log, "MENU_IMGUI: main menu OPEN", t.start)) {
			break;
		}
		fprintf(stderr, "the menu was not up before the first tap (start %d ms); running again later\n", t.start);
	}
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"qvgui_menu_warning: Registered DEFAULT + DANGER + SUCCESS fallbacks",
		"SAVE: agent 'BOB' loaded",
		"MENU.GRAPH.FIRE source=main_menu edge=cheats",
		"MENU.GRAPH.FIRE source=warning_modal edge=confirm", // Yes closes the confirmation
		"MENU.GRAPH.FIRE source=warning_modal edge=cancel",  // Escape closes the cheats dialog
		"MENU.GRAPH.FIRE source=main_solo_view edge=solo_missions",
		"GAMELOOP.CAMPAIGN: menuhandlerAcceptMission entry stage_id='base:investigation' stagenum=0x",
		" stageindex=1 diff=0",
		"LOAD: lv entering stage load sequence for stagenum=0x33",
	})) << log;
}

} // namespace
