// The combat simulator's entry in the built program on the fixture image
// with the setup dialogs' texts: the main menu's Play and Combat Simulator
// open the hub as the setup root, drawn by the GUI's typed dialog; its
// Advanced Setup opens the advanced setup, whose Teams and Simulants open
// their dialogs; going back out of the advanced setup drops the player out of it
// and the hub is drawn again. Quick team in its players-against-simulants
// mode shows its setup, and finishing it opens quick go. A frame-keyed --smoke script on the fixed step
// taps the keys and clicks the dialogs' items by their labels (the GUI's item
// recorder): a click lands only on an item the dialog has drawn. Save
// Settings of the advanced setup names a new setup through the GUI's text
// entry, and python reads it back from "mpsetups.bin". A quick-team match of one
// minute plays to its team game-over dialog and back to the hub.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=960\n"
							  "DefaultHeight=720\n";

/* Key taps and item clicks keyed by frame, one every `step` frames. */
struct Script {
	int at = 60;
	std::string events;
	Script &key(const char *name, int step = 24) { return add("\"type\":\"key\",\"key\":\"" + std::string(name) + "\"", step); }
	Script &item(const char *window, const char *label, int step = 36)
	{
		return add("\"type\":\"item\",\"window\":\"" + std::string(window) + "\",\"label\":\"" + label + "\"", step);
	}
	Script &wait(int frames)
	{
		at += frames;
		return *this;
	}
	Script &text(const char *t, int step = 24)
	{
		return add("\"type\":\"text\",\"text\":\"" + std::string(t) + "\"", step);
	}
	/* A left click at window pixel (x, y). */
	Script &tap(int x, int y, int step = 12)
	{
		return add("\"type\":\"mouse\",\"button\":\"left\",\"action\":\"tap\",\"x\":" + std::to_string(x) + ",\"y\":"
			+ std::to_string(y), step);
	}
	Script &capture(const char *file) { return add("\"type\":\"capture\",\"file\":\"" + std::string(file) + "\"", 0); }
	Script &exit() { return add("\"type\":\"exit\"", 0); }
	/* The timeout only catches a run that hangs: what the run does is keyed by frames on the fixed step. */
	std::string json(const std::string &name, int timeoutSeconds = 120) const
	{
		return "{\"scenario_name\":\"" + name + "\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
			   "\"timeout_seconds\":" + std::to_string(timeoutSeconds) + ",\"input_sequence\":[" + events + "]}";
	}

private:
	Script &add(const std::string &fields, int step)
	{
		events += std::string(events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(at) + "," + fields + "}";
		at += step;
		return *this;
	}
};

// Off: the main menu's Combat Simulator now opens the GUI's room screen in place of this console hub, and the
// program offers no other way to it before a match; the hub's dialogs are covered in process (MpSetupMenu.*).
TEST(MpSetupMenuProgram, DISABLED_CombatSimulatorOpensTheHubAdvancedSetupTeamsAndSimulantsThenBackToTheHub)
{
	const std::string dir = "mpsetupmenu_hub";
	fixturestage::prepare(dir, "--mp-setup-texts", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// An agent loaded at start keeps the menu stage from opening the agent selection.
	programrun::writeAgentFile(dir + "/save", "BOB", [](int) { return "[0, 0, 0]"; });
	Script s;
	s.key("Down").key("Up").key("Return").wait(36); // Play
	s.key("Down").key("Return").wait(60);           // Combat Simulator
	s.item("Combat Simulator", "Advanced Setup").wait(30);
	s.item("Game Setup", "Teams").wait(30);
	s.key("Escape").wait(30); // the teams dialog
	s.item("Game Setup", "Simulants").wait(30);
	s.key("Escape").wait(30); // the simulants dialog
	s.key("Escape").wait(60); // the advanced setup: drop out, back to the hub
	s.item("Combat Simulator", "Challenges").wait(30);
	s.key("Escape").wait(30); // the challenges, back to the hub
	// Quick team in mode 3: finishing its setup opens quick go.
	s.item("Combat Simulator", "Quick Team").wait(30);
	s.item("Quick Team Mode", "Players vs. Simulants").wait(30);
	s.item("Game Setup", "Finished Setup").wait(60);
	s.item("Quick Go", "Drop Out").wait(30);
	s.exit();
	std::ofstream(dir + "/hub.json", std::ios::binary) << s.json("hub");
	const int rc = programrun::run(dir, "--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke hub.json", "SMOKE: result=",
		":", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"MENU_IMGUI: main menu OPEN",
		"MENU.GRAPH.FIRE source=main_solo_view edge=combat_simulator",
		"SMOKE: item 'Advanced Setup' in 'Combat Simulator' clicked",
		"SMOKE: item 'Teams' in 'Game Setup' clicked",
		"MENUPOOL: acquired mp_team_setup",
		"SMOKE: item 'Simulants' in 'Game Setup' clicked",
		"MENUPOOL: acquired mp_bot_setup",
		"SMOKE: item 'Challenges' in 'Combat Simulator' clicked",
		"SMOKE: item 'Quick Team' in 'Combat Simulator' clicked",
		"SMOKE: item 'Players vs. Simulants' in 'Quick Team Mode' clicked",
		"SMOKE: item 'Finished Setup' in 'Game Setup' clicked",
		"SMOKE: item 'Drop Out' in 'Quick Go' clicked",
		"SMOKE: result=scripted_exit",
	})) << log;
}

// Off: the main menu's Combat Simulator now opens the GUI's room screen in place of this console hub, and the
// program offers no other way to it before a match; the hub's dialogs are covered in process (MpSetupMenu.*).
TEST(MpSetupMenuProgram, DISABLED_SaveSettingsNamesANewSetupThatTheSavedSetupsFileHolds)
{
	const std::string dir = "mpsetupmenu_save";
	fixturestage::prepare(dir, "--mp-setup-texts", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	programrun::writeAgentFile(dir + "/save", "BOB", [](int) { return "[0, 0, 0]"; });
	Script s;
	s.key("Down").key("Up").key("Return").wait(36); // Play
	s.key("Down").key("Return").wait(60);           // Combat Simulator
	s.item("Combat Simulator", "Advanced Setup").wait(30);
	s.item("Game Setup", "Save Settings").wait(30); // never saved: the name dialog
	s.text("Program Setup").key("Return").wait(30);
	s.exit();
	std::ofstream(dir + "/save.json", std::ios::binary) << s.json("save");
	const int rc = programrun::run(dir, "--savedir ./save --verbose --main-menu --launch-load-agent BOB --smoke save.json",
		"SMOKE: result=", ":", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"SMOKE: item 'Save Settings' in 'Game Setup' clicked",
		"SMOKE: result=scripted_exit",
	})) << log;
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string cmd = "/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/fixtures/mprecord_golden.py' list '"
		+ dir + "/save/mpsetups.bin' 2>&1";
	const std::string listing = programrun::output(cmd);
	EXPECT_NE(std::string::npos, listing.find("count=1 ")) << listing << log;
	EXPECT_NE(std::string::npos, listing.find("block=0 name=Program Setup ")) << listing << log;
}

/*
 * A whole match from the hub: quick team with the players against two simulants (two teams dealt by the mode), a
 * time limit of one minute set on the limits' slider by a click at its left end, and Start Game of quick go, whose ready
 * dialog starts the match on the default arena (the package serves its stage, 0x32, with eight spawn pads). The
 * minute is 3600 frames of the fixed step; then the end screen ranks the three participants and its Play Again
 * leaves for the hub, drawn again. The click waits at most 120 frames past its frame, so a longer limit fails the
 * run.
 */
// Off: the main menu's Combat Simulator now opens the GUI's room screen in place of this console hub, and the
// program offers no other way to it before a match; the hub's dialogs are covered in process (MpSetupMenu.*).
TEST(MpSetupMenuProgram, DISABLED_AQuickTeamMatchOfOneMinuteEndsInTheTeamGameOverAndReturnsToTheHub)
{
	const std::string dir = "mpsetupmenu_match";
	fixturestage::prepare(dir, "--mp-setup-texts --text-bank 23 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// Four pads more in the first two rooms: eight spawn pads, one for each of up to eight participants.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x32 --pad 1:150:0:-200 --pad 1:150:0:200 "
		"--pad 2:1300:0:-200 --pad 2:1300:0:200 --spawn 0 --spawn 1 --spawn 2 --spawn 3 --spawn 4 --spawn 5 "
		"--spawn 6 --spawn 7").c_str()));
	programrun::writeAgentFile(dir + "/save", "BOB", [](int) { return "[0, 0, 0]"; });
	Script s;
	s.key("Down").key("Up").key("Return").wait(36); // Play
	s.key("Down").key("Return").wait(60);           // Combat Simulator
	s.item("Combat Simulator", "Quick Team").wait(30);
	s.item("Quick Team Mode", "Players vs. Simulants").wait(30);
	s.item("Game Setup", "Number of Simulants", 20);
	s.item("##Combo_00", "2").wait(20);
	s.item("Game Setup", "Limits").wait(20);
	// The time limit, the first slider: found by its label (the click puts it halfway), then pressed at its left end
	// (one minute), where the 960 x 720 window draws it.
	s.item("Limits", "slider_val", 12);
	s.tap(299, 315, 12);
	s.item("Limits", "Back").wait(20);
	s.item("Game Setup", "Finished Setup").wait(40);
	s.item("Quick Go", "Start Game");
	// The minute is over and the end screen up by frame 4,373 on the fixed step; its first frames ignore input.
	s.wait(3680);
	s.item("##MpEndscreen", "Play Again", 0).wait(60);
	s.item("Combat Simulator", "Challenges", 30);
	s.exit();
	// A minute and more of match frames under the sanitizers: a slow machine takes over two minutes.
	std::ofstream(dir + "/match.json", std::ios::binary) << s.json("match", 280);
	const int rc = programrun::run(dir, "--savedir ./save --verbose --main-menu --launch-load-agent BOB --debug-seed 7 "
		"--smoke match.json", "SMOKE: result=", ":", 300);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"SMOKE: item 'Quick Team' in 'Combat Simulator' clicked",
		"SMOKE: item 'Start Game' in 'Quick Go' clicked",
		"PARTICIPANTS: 3 active (1 players, 2 bots)",
		"ENDSCREEN_DIAG: mpPushEndscreenDialog player=0 slot=0 ",
		"ENDSCREEN.DIAG: rankings built count=3",
		"SMOKE: item 'Play Again' in '##MpEndscreen' clicked",
		"MPENDSCREEN \xe2\x86\x92 CITRAINING lobby return",
		"SMOKE: item 'Challenges' in 'Combat Simulator' clicked",
		"SMOKE: result=scripted_exit",
	})) << log;
	// Two teams (option bit 0x2) on the default arena's stage.
	EXPECT_TRUE(programrun::inOrder(log, {"MATCH: options=0x021ffe02 ", "STAGE: mpStartMatch: menu_stage=0x32"})) << log;
	EXPECT_EQ(1, programrun::count(log, "ENDSCREEN_DIAG: mpPushEndscreenDialog")) << log;
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad;
	}
}

} // namespace
