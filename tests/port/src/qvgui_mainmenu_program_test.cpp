// The main menu in the built program on the fixture image with the default
// stage: "--main-menu" opens it, a smoke script walks it by keys (Settings,
// VSync to Adaptive on the Video tab, Skip Intro on the Game tab, Escape,
// the Quit confirmation) and the process exits through its quit path; the
// settings file is read back with python's configparser. A second script
// saves input profile 1 from the Input tab.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <fstream>

#include <string>
#include <vector>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

/* A script of timed key and action taps, in order, from `start` ms. */
class Script {
public:
	explicit Script(int start) : m_At(start) {}
	Script &key(const char *name, int times = 1, int step = 400)
	{
		for (int i = 0; i < times; i++) {
			add("{\"at_ms\":" + std::to_string(m_At) + ",\"type\":\"key\",\"key\":\"" + name + "\"}", step);
		}
		return *this;
	}
	Script &scancode(int code, int step = 400)
	{
		add("{\"at_ms\":" + std::to_string(m_At) + ",\"type\":\"key\",\"scancode\":" + std::to_string(code) + "}",
			step);
		return *this;
	}
	Script &action(const char *name, int times = 1, int step = 400)
	{
		for (int i = 0; i < times; i++) {
			add("{\"at_ms\":" + std::to_string(m_At) + ",\"type\":\"action\",\"name\":\"" + name + "\"}", step);
		}
		return *this;
	}
	Script &wait(int ms)
	{
		m_At += ms;
		return *this;
	}
	// When the next event fires, in ms from the start.
	int at() const { return m_At; }
	// No exit event: only the program's own quit path ends the run with 0.
	std::string json(int timeoutSeconds) const
	{
		std::string s = "{\"scenario_name\":\"main menu\",\"verbose\":1,\"timeout_seconds\":" +
			std::to_string(timeoutSeconds) + ",\"input_sequence\":[";
		for (size_t i = 0; i < m_Events.size(); i++) {
			s += (i ? "," : "") + m_Events[i];
		}
		return s + "]}";
	}

private:
	void add(const std::string &ev, int step)
	{
		m_Events.push_back(ev);
		m_At += step;
	}
	int m_At;
	std::vector<std::string> m_Events;
};

// Windowed, so the Video tab's rows are the same on every display.
const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
// The menu opens a few frames into the hub stage, which a loaded machine
// may take many seconds to reach. A run counts only when the menu was open
// before the script's first key; otherwise it runs again, starting later.
constexpr int kStartsMs[] = { 15000, 30000, 60000 };

bool menuOpenBeforeFirstKey(const std::string &out, int start)
{
	const size_t open = out.find("MENU_IMGUI: main menu OPEN");
	const size_t first = out.find(" at_ms=" + std::to_string(start) + "\n");
	return open != std::string::npos && (first == std::string::npos || open < first);
}

/* Runs `run(start)` (a script from `start` ms; it returns the program's
 * output) from the first start at which the menu was open in time. */
template <class Run> std::string runOnOpenMenu(Run run)
{
	std::string out;
	for (int start : kStartsMs) {
		out = run(start);
		if (menuOpenBeforeFirstKey(out, start)) {
			break;
		}
		fprintf(stderr, "menu opened after the script's first key at %d ms; running again later\n", start);
	}
	return out;
}

std::string configValue(const std::string &ini, const char *section, const char *key)
{
	const std::string cmd = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(strict=False, "
		"interpolation=None); c.optionxform=str; c.read(sys.argv[1]); print(c['" + std::string(section) + "']['" + key +
		"'])\" '" + ini + "' > '" + ini + ".value' 2>&1";
	if (system(cmd.c_str()) != 0) {
		return "(unreadable)";
	}
	std::string v = programrun::readFile(ini + ".value");
	while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) {
		v.pop_back();
	}
	return v;
}

TEST(MainMenuProgram, SettingsByKeysThenQuitThroughTheConfirmation)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	int rc = -1;
	const std::string out = runOnOpenMenu([&rc](int start) {
		Script s(start);
		s.key("Down", 3).key("Return").wait(600);                 // Play, Social, Change Agent, Settings
		// Video tab: VSync, its list, Home (the list wraps, so Up counts
		// would depend on what the driver reports), Adaptive.
		s.key("Down", 5).key("Return").scancode(74).key("Return");
		s.action("ACTION_MENU_TAB_NEXT", 4).wait(600);             // Video -> Game
		s.key("Down", 6).key("Return").wait(600);                  // Skip Intro
		s.key("Escape").wait(600);                                 // Settings -> top level
		s.key("Down", 8).key("Return").wait(600).key("Return");    // Quit Game, Quit
		std::string text;
		rc = smoketest::runWithSettings("mainmenu_smoke", kSettings, s.json(start / 1000 + 100), &text, "--main-menu");
		return text;
	});
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_mainmenu: Registered (PC + Pause + 9 CI redirects + Cinema)", "boot stage set to 0x26",
			"MENU_IMGUI: main menu OPEN", "MENU_STACK: settings OPEN (s_MenuView=2)",
			"MENU_IMGUI: main menu ESC — settings CLOSE (view 2->0)",
			"MENU_GRAPH: main menu view 2 -> 0 (close-subview)",
			"MENU.GRAPH.FIRE source=main_menu edge=quit trigger=24 dest=process_exit" }));
	const std::string ini = "mainmenu_smoke/save/qv.ini";
	// The video layer keeps what the driver accepted: a GL without adaptive
	// swap control (Mesa under Xvfb) refuses -1 and the layer stores 0.
	const std::string vsync = configValue(ini, "Video", "VSync");
	if (out.find("SDL: failed to set vsync -1") == std::string::npos) {
		EXPECT_EQ("-1", vsync);
	} else {
		EXPECT_EQ("0", vsync);
	}
	EXPECT_EQ("1", configValue(ini, "Game", "SkipIntro"));
}

TEST(MainMenuProgram, InputTabSavesProfileOne)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	int rc = -1;
	const std::string out = runOnOpenMenu([&rc](int start) {
		Script s(start);
		s.key("Down", 3).key("Return").wait(600);            // Settings
		s.action("ACTION_MENU_TAB_NEXT", 3).wait(600);       // Video -> Input
		s.key("Right", 2).key("Return").wait(600);           // Active Profile, Load, Save
		s.key("Escape").wait(600);                           // Settings -> top level
		s.key("Down", 8).key("Return").wait(600).key("Return");
		std::string text;
		rc = smoketest::runWithSettings("mainmenu_profile", kSettings, s.json(start / 1000 + 100), &text, "--main-menu");
		return text;
	});
	ASSERT_EQ(0, rc) << out;
	EXPECT_NE(out.find("ACTIONMAP: saved input profile '$S/input-profiles/profile1.ini'"), std::string::npos) << out;
	const std::string text = programrun::readFile("mainmenu_profile/save/input-profiles/profile1.ini");
	EXPECT_NE(text.find("# Qorvane Vell 2 input profile\n"), std::string::npos) << text;
	EXPECT_NE(text.find("# Format: context.P0.ActionName=VK,VK\n"), std::string::npos) << text;
	EXPECT_NE(text.find(".P0."), std::string::npos) << text;
}

TEST(MainMenuProgram, SkipIntroIsWrittenAtOnce)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "mainmenu_skipintro";
	int rc = -1;
	const std::string out = runOnOpenMenu([&rc, &dir](int start) {
		Script s(start);
		s.key("Down", 3).key("Return").wait(600);         // Settings
		s.action("ACTION_MENU_TAB_NEXT", 4).wait(600);    // Video -> Game
		s.key("Down", 6);
		const int toggleAt = s.at();
		s.key("Return");                                  // Skip Intro
		EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
		std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
		std::ofstream(dir + "/script.json", std::ios::binary) << s.json(start / 1000 + 100);
		// The settings view stays open and the program keeps running: the
		// file is copied once it holds the setting, well before the script's
		// timeout, and the program is asked to quit (its exit save) only
		// after that. A loaded machine may take seconds per frame, so the
		// copy waits for the file, not for a later log line.
		const std::string copyWhenWritten = "i=0; while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null && "
			"! grep -Eq '^SkipIntro *= *1' save/qv.ini; do sleep 0.1; i=$((i+1)); done; cp save/qv.ini during.ini";
		rc = programrun::run(dir, "--savedir ./save --smoke script.json --main-menu",
			"SMOKE: tap-press scancode=40 at_ms=" + std::to_string(toggleAt), copyWhenWritten);
		return programrun::readFile(dir + "/out.txt");
	});
	// 1 would be the script's timeout, which ends the run with its own save.
	EXPECT_EQ(0, rc) << out;
	EXPECT_EQ("1", configValue(dir + "/during.ini", "Game", "SkipIntro")) << out;
}

} // namespace
