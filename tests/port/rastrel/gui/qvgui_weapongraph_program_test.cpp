// The built program with the weapon-graph node editor linked in: the main
// menu's quit walk on the fixed step, the editor's canvas made at GUI
// start and freed at shut-down, and no stand-in left for either.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

TEST(WeaponGraphProgram, CanvasLivesWithTheGuiThroughTheQuitWalk)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	// The main menu takes keys from frame 60 of the hub stage; Quit Game, then its confirmation once open.
	const std::string script = "{\"scenario_name\":\"weapon graph quit\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
		"\"timeout_seconds\":120,\"input_sequence\":["
		"{\"at_frame\":60,\"type\":\"item\",\"window\":\"##main_menu\",\"label\":\"Quit Game\"},"
		"{\"at_frame\":96,\"type\":\"item\",\"window\":\"Quit Game?\",\"label\":\"Quit\"}]}";
	std::string out;
	const int rc = smoketest::runWithSettings("weapongraph_quit", "[Video]\nDefaultFullscreen=0\nScanlines=0\n", script,
		&out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "QVGUI.WEAPONGRAPH: node editor canvas created", "MENU_IMGUI: main menu OPEN",
			"SMOKE: item 'Quit Game' in '##main_menu' clicked", "SMOKE: item 'Quit' in 'Quit Game?' clicked",
			"MENU.GRAPH.FIRE source=main_menu edge=quit", "QVGUI.WEAPONGRAPH: node editor canvas destroyed" }))
		<< out;
	EXPECT_EQ(std::string::npos, out.find("STANDIN: qvguiWeaponGraphNodeEditorInit")) << out;
	EXPECT_EQ(std::string::npos, out.find("STANDIN: qvguiWeaponGraphNodeEditorShutdown")) << out;
	EXPECT_EQ(std::string::npos, out.find("AddressSanitizer")) << out;
}

} // namespace
