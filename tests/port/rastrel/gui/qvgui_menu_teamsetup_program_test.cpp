// Team Control in the built program on the fixture image, on the fixed step
// so each frame-keyed event meets the screen it is for: "--main-menu" opens
// the main menu, Play and Combat Simulator open the solo room, a bot is
// added, the room's "Team Setup..." opens Team Control, teams are turned on
// and "Two Teams" alternates the two slots, Done brings the room back and
// the room takes the next click.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

const char *const kSettings = "[Video]\nDefaultFullscreen=0\n";
// "--main-menu" opens the menu at frame 6 of the hub stage; the first event comes once the menu has the keys.
constexpr int kStart = 60;

TEST(TeamSetupProgram, RoomTeamSetupOpensTeamControlWhoseTwoTeamsAlternatesTheSlotsAndDoneReturns)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	programrun::FrameKeyScript s{ kStart, {} };
	s.item("##main_menu", "Play", 36).item("##main_menu", "Combat Simulator", 48);
	s.item("##room_interior", "Add Bot  (0 / 31)");
	// Team Setup... stands below the view at the end of the settings: the click on the time slider gives the
	// keyboard its place, and moving down the settings scrolls the button into view.
	s.item("##room_interior", "Time (min)").key("Down", 24, 4);
	s.item("##room_interior", "Team Setup...", 48);
	s.item("##team_setup", "Teams Enabled").item("##team_setup", "Two Teams").item("##team_setup", "Done", 48);
	s.item("##room_interior", "Add Bot  (1 / 31)").exit();
	std::string out;
	const int rc = smoketest::runWithSettings("team_setup_smoke", kSettings, s.json("team setup", 120), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_teamsetup: registered", "MENU_IMGUI: room OPEN (solo=1)",
			"MENU.GRAPH.FIRE source=room edge=team_setup", "MENU_IMGUI: team setup OPEN (slots=2 teams=0)",
			"MENU_IMGUI: team setup preset \"Two Teams\" slots=2 teams=0,1", "MENU_IMGUI: team setup CLOSE via Done" }))
		<< out;
	EXPECT_EQ(1, programrun::count(out, "MENU_IMGUI: team setup OPEN")) << out;
	EXPECT_EQ(std::string::npos, out.find("SMOKE: no GUI item")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
	EXPECT_EQ(std::string::npos, out.find("runtime error")) << out;
}

} // namespace
