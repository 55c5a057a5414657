// The tune screen in the built program on the fixture image, on the fixed
// step so each frame-keyed event meets the screen it is for: "--main-menu"
// opens the main menu, Play and Combat Simulator open the solo room, the
// room's "Select Music..." opens the tune screen, its "Back" brings the
// room back and the room takes the next click (every item is found).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

/* A frame-keyed script of item and key events, in order, from frame `start`. */
class Script {
public:
	explicit Script(int start) : m_At(start) {}
	Script &item(const char *window, const char *label, int step = 24)
	{
		return add("\"type\":\"item\",\"window\":\"" + std::string(window) + "\",\"label\":\"" + label + "\"", step);
	}
	Script &keys(const char *name, int times, int step = 4)
	{
		for (int i = 0; i < times; i++) {
			add("\"type\":\"key\",\"key\":\"" + std::string(name) + "\"", step);
		}
		return *this;
	}
	Script &exit()
	{
		return add("\"type\":\"exit\"", 1);
	}
	std::string json() const
	{
		std::string s = "{\"scenario_name\":\"select tunes\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
						"\"timeout_seconds\":120,\"input_sequence\":[";
		for (size_t i = 0; i < m_Events.size(); i++) {
			s += (i ? "," : "") + m_Events[i];
		}
		return s + "]}";
	}

private:
	Script &add(const std::string &fields, int step)
	{
		m_Events.push_back("{\"at_frame\":" + std::to_string(m_At) + "," + fields + "}");
		m_At += step;
		return *this;
	}
	int m_At;
	std::vector<std::string> m_Events;
};

const char *const kSettings = "[Video]\nDefaultFullscreen=0\n";
// "--main-menu" opens the menu at frame 6 of the hub stage; the first event comes once the menu has the keys.
constexpr int kStart = 60;

TEST(MpSettingsProgram, RoomSelectMusicOpensTheTuneScreenAndBackReturnsToTheRoom)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.item("##main_menu", "Play", 36).item("##main_menu", "Combat Simulator", 48);
	// Select Music... stands below the view at the end of the settings: the click on the time slider gives the
	// keyboard its place, and moving down the settings scrolls the button into view.
	s.item("##room_interior", "Time (min)").keys("Down", 24);
	s.item("##room_interior", "Select Music...", 48);
	s.item("##qvms_tunes", "Shuffle").item("##qvms_tunes", "Back", 48);
	s.item("##room_interior", "Add Bot  (0 / 31)").exit();
	std::string out;
	const int rc = smoketest::runWithSettings("mpsettings_smoke", kSettings, s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "qvgui_menu_mpsettings: registered", "MENU_IMGUI: room OPEN (solo=1)",
			"MENU.GRAPH.FIRE source=room edge=select_music", "SELECTTUNES: open",
			"MENU.GRAPH.FIRE source=mp_tunes edge=back" }))
		<< out;
	EXPECT_EQ(1, programrun::count(out, "SELECTTUNES: open")) << out;
	EXPECT_EQ(std::string::npos, out.find("SMOKE: no GUI item")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;
	EXPECT_EQ(std::string::npos, out.find("runtime error")) << out;
}

} // namespace
