// The Grid view in the built program on the fixture image, on the fixed
// step: "--main-menu" opens the menu, a smoke script clicks The Grid and
// Enter The Grid on the blank entry, and the log shows the arena list, the
// commit into the match configuration and the editor's session start (the
// run then changes to the blank map's stage, which the fixture image lacks).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

// With the fixed step "--main-menu" opens the menu at frame 6 of the hub stage; the first click comes once the
// menu has taken the input.
constexpr int kStart = 60;

std::string itemEvent(int frame, const char *window, const char *label)
{
	return "{\"at_frame\":" + std::to_string(frame) + ",\"type\":\"item\",\"window\":\"" + window +
		"\",\"label\":\"" + label + "\"}";
}

TEST(GridProgram, EnterTheGridOnTheBlankEntryStartsTheEditor)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::vector<std::string> events = { itemEvent(kStart, "##main_menu", "The Grid"),
		itemEvent(kStart + 36, "##main_menu", "Enter The Grid"),
		"{\"at_frame\":" + std::to_string(kStart + 180) + ",\"type\":\"exit\"}" };
	std::string script = "{\"scenario_name\":\"grid\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
						 "\"timeout_seconds\":120,\"input_sequence\":[";
	for (size_t i = 0; i < events.size(); i++) {
		script += (i ? "," : "") + events[i];
	}
	script += "]}";
	std::string out;
	const int rc = smoketest::runWithSettings("grid_smoke", "[Video]\nDefaultFullscreen=0\nScanlines=0\n", script,
		&out, "--main-menu");
	ASSERT_GE(rc, 0) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: main menu OPEN", "MENU_STACK: Grid submenu OPEN (s_MenuView=6)", "GRID.MENU: arena list built (",
			"MENU.GRAPH.FIRE source=grid_submenu edge=enter",
			"GRID.MENU: enter map='(blank)' stagenum=0x1a scenario='", "GRID: launching session (base stage 0x1a)",
			"MENU.GRAPH.RESULT source=grid_submenu edge=enter rc=0 ok=1", "MENU_GRAPH: main menu view 6 -> 0 (grid-enter)" }))
		<< out;
	// The fixture image carries no scenario package for the blank map's stage (0x1a): the stage change the
	// editor asked for ends the run with the loader's refusal. With a package the run goes on to the exit.
	if (rc != 0) {
		EXPECT_NE(std::string::npos, out.find("No scenario package provides this stage")) << out;
	}
}

} // namespace
