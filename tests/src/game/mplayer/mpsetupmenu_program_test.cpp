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
// entry, and python reads it back from "mpsetups.bin".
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
	Script &exit() { return add("\"type\":\"exit\"", 0); }
	std::string json(const std::string &name) const
	{
		return "{\"scenario_name\":\"" + name + "\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
			   "\"timeout_seconds\":120,\"input_sequence\":[" + events + "]}";
	}

private:
	Script &add(const std::string &fields, int step)
	{
		events += std::string(events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(at) + "," + fields + "}";
		at += step;
		return *this;
	}
};

TEST(MpSetupMenuProgram, CombatSimulatorOpensTheHubAdvancedSetupTeamsAndSimulantsThenBackToTheHub)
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

TEST(MpSetupMenuProgram, SaveSettingsNamesANewSetupThatTheSavedSetupsFileHolds)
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

} // namespace
