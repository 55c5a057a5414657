// The menu render pass in the built program: the main menu on the fixture
// image draws its blur background, the HUD piece and the health bar every
// frame under the sanitizers; the script's exit ends the run with 0 and the
// program reports no memory or undefined-behaviour fault.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

TEST(MenuDrawProgram, MainMenuBackgroundsDrawCleanlyUntilTheScriptedExit)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	// The menu opens a few frames into the hub stage; some seconds of frames follow.
	// A loaded machine can take most of the first exit time to open the menu: a run
	// counts only when the menu was open before the exit, else it runs again later.
	std::string out;
	std::string exitLine;
	for (const int atMs : { 22000, 45000, 90000 }) {
		const std::string script = "{\"scenario_name\":\"menu drawing\",\"verbose\":1,\"timeout_seconds\":150,"
			"\"input_sequence\":[{\"at_ms\":" + std::to_string(atMs) + ",\"type\":\"exit\"}]}";
		out.clear();
		ASSERT_EQ(0, smoketest::runWithSettings("menudraw_smoke", "[Video]\nDefaultFullscreen=0\n", script, &out,
			"--main-menu")) << out;
		exitLine = "SMOKE: scripted exit at_ms=" + std::to_string(atMs);
		if (programrun::inOrder(out, { "MENU_IMGUI: main menu OPEN", exitLine })) {
			break;
		}
	}
	EXPECT_TRUE(programrun::inOrder(out, { "MENU_IMGUI: main menu OPEN", exitLine })) << out;
	EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
	EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
	EXPECT_EQ(out.find("menuRenderModel: "), std::string::npos) << "the HUD piece's request was not refused";
}

} // namespace
