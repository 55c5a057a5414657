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
	// With the fixed step the menu opens at frame 6 of the hub stage; ten seconds of frames follow.
	const std::string script = "{\"scenario_name\":\"menu drawing\",\"verbose\":1,\"fixed_step\":true,\"seed\":3,"
		"\"timeout_seconds\":150,\"input_sequence\":[{\"at_frame\":600,\"type\":\"exit\"}]}";
	std::string out;
	ASSERT_EQ(0, smoketest::runWithSettings("menudraw_smoke", "[Video]\nDefaultFullscreen=0\n", script, &out,
		"--main-menu")) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "REPEAT: fixed step on", "SMOKE: frame 0", "MENU_IMGUI: main menu OPEN",
		"SMOKE: scripted exit", "SMOKE: result=scripted_exit" })) << out;
	EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
	EXPECT_EQ(out.find("AddressSanitizer"), std::string::npos) << out;
	EXPECT_EQ(out.find("menuRenderModel: "), std::string::npos) << "the HUD piece's request was not refused";
}

} // namespace
