// The solo room in the built program on the fixture image, on the fixed
// step so each frame-keyed event meets the screen it is for: "--main-menu"
// opens the main menu, Play and Combat Simulator (clicked by their labels)
// open the room screen, Escape asks for the leave confirmation, Return on
// its first frames does nothing and a later Return confirms. A second run,
// on the fixture stage served as the arena base:arena_defection (stage
// 0x30), adds three bots, picks that arena, sets a 5-minute limit, saves
// the scenario and starts: the match loads the stage and plays on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "smoke_fixture.h"
#include "solo_room_script.h"

namespace {

// The scanline overlay keeps its default (on); the solo room also draws without it
// (WithoutScanlinesTheSoloRoomStillDrawsAndTakesClicks).
const char *const kSettings = "[Video]\nDefaultFullscreen=0\n";
const char *const kNoScanlines = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";

/* Play, Combat Simulator; Escape asks for the confirmation, Return on its next frame is too early, one a second later
 * confirms. */
programrun::FrameKeyScript leaveScript()
{
	programrun::FrameKeyScript s = soloroom::openRoom();
	s.key("Escape", 1, 1).key("Return", 1, 60).key("Return", 1, 48);
	return s;
}

TEST(SoloRoomProgram, CombatSimulatorOpensTheRoomAndBackToMenuNeedsTheConfirmation)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	programrun::FrameKeyScript s = leaveScript();
	s.wait(12).exit();
	std::string out;
	const int rc =
		smoketest::runWithSettings("solo_room_smoke", kSettings, s.json("solo room", 120), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	// The early Return (scancode 40) leaves the room open: it closes only after the second one.
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: main menu OPEN", "MENU_IMGUI: room OPEN (solo=1)", "SMOKE: tap-press scancode=41",
			"SMOKE: tap-press scancode=40", "SMOKE: tap-press scancode=40",
			"MENU_IMGUI: room CLOSE confirmed via Back to Menu (solo=1)" }))
		<< out;
	EXPECT_EQ(1, programrun::count(out, "room CLOSE confirmed")) << out;
}

// "Return to the main menu?", the confirmation asks: leaving the solo room brings the main menu back.
TEST(SoloRoomProgram, BackToMenuBringsTheMainMenuBack)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	programrun::FrameKeyScript s = leaveScript();
	s.item("##main_menu", "Quit Game", 36).item("Quit Game?", "Quit");
	std::string out;
	const int rc =
		smoketest::runWithSettings("solo_room_back", kSettings, s.json("solo room", 120), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: room CLOSE confirmed via Back to Menu (solo=1)", "MENU.GRAPH.FIRE source=main_menu edge=quit" }))
		<< out;
}

/* Runs `script` on the prepared folder `dir` (its ROM, data and settings kept) with "--main-menu"; the exit status,
 * and the log in *out. */
int runPrepared(const std::string &dir, const std::string &script, std::string *out)
{
	std::ofstream(dir + "/script.json", std::ios::binary) << script;
	const std::string cmd = "cd '" + dir + "' && '" + programrun::program() + "' --savedir ./save --smoke script.json "
		+ programrun::withFixtureRom(dir, "--main-menu") + " > out.txt 2>&1";
	const int rc = system(cmd.c_str());
	*out = programrun::readFile(dir + "/out.txt");
	return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(SoloRoomProgram, ThreeBotsTheFixtureArenaAndFiveMinutesStartAMatchThatRuns)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "solo_room_match";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// The fixture stage as stage 0x30, the stage of the base catalog's arena base:arena_defection.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30").c_str()));

	// The arena combo opens on the selected arena (base:arena_mp_complex). The list runs by section, then by name:
	// 26 rows down, base:arena_defection is the 7th of the solo missions' section.
	programrun::FrameKeyScript s = soloroom::openRoom();
	soloroom::setUpThreeBotMatch(s, 26, "5");
	// Down to the end of the settings brings Save Scenario into view; the saved file tells what the room holds.
	s.key("Down", 40, 4);
	s.item("##room_interior", "Save Scenario").text("solo5").item("Save Scenario", "Save");
	s.item("##room_interior", "Start Match", 360).exit();

	std::string out;
	const int rc = runPrepared(dir, s.json("solo room", 200), &out);
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: room OPEN (solo=1)", "ROOM: arena selected \"base:arena_defection\"",
			"MENU_IMGUI: scenario SAVE OK \"solo5\"",
			"ROOM: stage selected: \"base:arena_defection\" id='base:arena_defection' stagenum=0x30",
			"MATCHSETUP: activeMask=0x0000000000000701 (1 players, 3 bots)", "MATCHSETUP: match started successfully",
			// The match plays on its stage: three seconds of its frames.
			"TICK: lvTick enter tick=0 stagenum=0x30", "BMOVE: smoke player=0 frame60=180" }))
		<< out;
	EXPECT_EQ(1, programrun::count(out, "ROOM: stage selected:")) << "Start Match fires once";
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
	EXPECT_EQ(std::string::npos, out.find("runtime error")) << out;

	// The slider keeps minutes less one: 4 is the 5-minute limit; the arena's stage number (0x30) goes with its id.
	const std::string saved = programrun::output("/usr/bin/python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); "
												 "print(d[\"timelimit\"], d[\"arenaId\"], d[\"arena\"], len(d[\"bots\"]))' '"
		+ dir + "/save/scenarios/solo5.json'");
	EXPECT_EQ("4 base:arena_defection 48 3\n", saved);
}

// The GUI frame is begun and drawn only while one of the frame gate's reasons holds: the solo room is one, so with
// the scanline overlay off (and no network, pause menu, hot-swap dialog, ...) the room is still drawn and its items
// take the clicks.
TEST(SoloRoomProgram, WithoutScanlinesTheSoloRoomStillDrawsAndTakesClicks)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	programrun::FrameKeyScript s = soloroom::openRoom();
	s.item("##room_interior", "Add Bot  (0 / 31)").item("##room_interior", "Add Bot  (1 / 31)").exit();
	std::string out;
	const int rc =
		smoketest::runWithSettings("solo_room_gate", kNoScanlines, s.json("solo room", 120), &out, "--main-menu");
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ(std::string::npos, out.find("SMOKE: no GUI item")) << out;
}

} // namespace
