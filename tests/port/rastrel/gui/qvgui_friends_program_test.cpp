// The social panel in the built program on the fixture image, on the fixed
// step: "--main-menu" opens the main menu, whose "Social" button opens the
// panel on its Friends tab through the menu graph's edge and takes the
// social shell's menu-pool entry; "Close" closes it, "Public Mods"
// opens it on its Public mods tab, and Escape closes the panel without
// closing the main menu under it. With only the sidebar open (the social
// toggle), Escape is the main menu's: closing it releases the menu pool,
// and the shell closes with it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

// Windowed, so the layout is the same on every display.
const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
// The main menu takes keys from about frame 60 under the fixed step.
constexpr int kStart = 60;

TEST(FriendsProgram, TheMainMenusSocialButtonsOpenThePanelOnTheirTabsAndEscapeClosesOnlyThePanel)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	programrun::FrameKeyScript s{ kStart, "" };
	s.item("##main_menu", "Social", 36).wait(48);
	s.item("##qv2_social_menu", "Close", 36);
	s.item("##main_menu", "Public Mods", 36).key("Escape").wait(36);
	s.exit();
	std::string out;
	const int rc = smoketest::runWithSettings("friends_smoke", kSettings, s.json("social panel", 120), &out,
		"--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: main menu OPEN", "MENU.GRAPH.FIRE source=main_menu edge=social", "MENUPOOL: acquired social_shell",
			"MENU_IMGUI: social panel OPEN tab=0", "MENU.GRAPH.RESULT source=main_menu edge=social rc=0 ok=1",
			"MENU_IMGUI: social panel CLOSE", "MENUPOOL: released social_shell",
			"MENU.GRAPH.FIRE source=main_menu edge=public_mods", "MENUPOOL: acquired social_shell",
			"MENU_IMGUI: social panel OPEN tab=4", "MENU.GRAPH.RESULT source=main_menu edge=public_mods rc=0 ok=1",
			"MENU_IMGUI: social panel CLOSE", "MENUPOOL: released social_shell" }));
	EXPECT_EQ(std::string::npos, out.find("MENU_IMGUI: main menu CLOSE")) << "Escape was the panel's";
	EXPECT_EQ(std::string::npos, out.find("social panel is closed in this build"));
}

TEST(FriendsProgram, TheSidebarClosesWhenTheMainMenuTakesTheMenuPoolAway)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	// The social toggle as an action: a window that has the keyboard keeps Tab from the action map.
	programrun::FrameKeyScript s{ kStart + 24,
		"{\"at_frame\":" + std::to_string(kStart) + ",\"type\":\"action\",\"name\":\"ACTION_SOCIAL_TOGGLE\"}" };
	s.key("Escape").wait(36);
	s.exit();
	std::string out;
	const int rc = smoketest::runWithSettings("friends_force_smoke", kSettings, s.json("social shell", 120), &out,
		"--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: main menu OPEN", "MENUPOOL: acquired social_shell", "MENU_IMGUI: main menu CLOSE via ESC/B",
			"MENUPOOL: released social_shell",
			"MENU_IMGUI: social shell closed -- another screen took the menu pool" }));
	EXPECT_EQ(1u, [&] {
		size_t n = 0;
		for (size_t at = out.find("MENUPOOL: acquired social_shell"); at != std::string::npos;
			 at = out.find("MENUPOOL: acquired social_shell", at + 1)) {
			n++;
		}
		return n;
	}()) << "closed, the shell does not take the pool again";
}

} // namespace
