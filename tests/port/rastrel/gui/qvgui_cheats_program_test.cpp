// The cheats hub in the built program on the fixture image: the main menu's
// Cheats opens the hub; its Unlock All... opens the confirmation, whose Yes
// (taken once the confirmation has been open more than two frames) unlocks
// the agent's file, and the rows that were locked for an agent without a
// single best time are then checkboxes carrying their names. A frame-keyed
// --smoke script on the fixed step taps the keys and clicks the row.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=960\n"
							  "DefaultHeight=720\n";

TEST(CheatsProgram, UnlockAllFromTheHubTurnsTheLockedRowsIntoCheckboxes)
{
	const std::string dir = "cheats_hub";
	fixturestage::prepare(dir, "", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	programrun::writeAgentFile(dir + "/save", "BOB", [](int) { return "[0, 0, 0]"; });

	programrun::FrameKeyScript s{ 60 };
	s.key("Down", 5).key("Return").wait(60); // Cheats: the hub, Back highlighted
	s.key("Left").key("Return").wait(60);    // Unlock All...: the confirmation
	s.key("Return").wait(60);                // Yes, long after its first two frames
	s.item("##cheats_hub", "Tiny Mode").wait(30);
	s.exit();
	std::ofstream(dir + "/cheats.json", std::ios::binary) << s.json("cheats hub", 120);
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke cheats.json", "SMOKE: result=", ":", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"qvgui_menu_cheats: Registered (hub + 6 sub-redirects + 2 modals)",
		"RNG: seed 1 (fixed)",
		"SAVE: agent 'BOB' loaded",
		"MENU_IMGUI: main menu OPEN",
		"MENU.GRAPH.FIRE source=main_menu edge=cheats",
		"MENU_IMGUI: Cheats hub OPEN (tab=0)",
		"MENU.GRAPH.FIRE source=cheats edge=unlock_all",
		"MENU_IMGUI: Cheats -- Unlock Everything applied",
		"MENU.GRAPH.FIRE source=warning_modal edge=confirm",
		"SMOKE: item 'Tiny Mode' in '##cheats_hub' clicked at (",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "MENU_IMGUI: Cheats -- Unlock Everything applied")) << log;
	EXPECT_EQ(0, programrun::count(log, "SMOKE: no GUI item")) << log;
}

} // namespace
