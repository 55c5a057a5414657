// The solo room in the built program on the fixture image, on the fixed
// step so each frame-keyed event meets the screen it is for: "--main-menu"
// opens the main menu, Play and Combat Simulator (clicked by their labels)
// open the room screen, Escape asks for the leave confirmation, Return on
// its first frames does nothing and a later Return confirms; the main menu
// draws again and the run quits through its own confirmation.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "program_run.h"
#include "smoke_fixture.h"

namespace {

/* A frame-keyed script of key and item events, in order, from frame `start`. */
class Script {
public:
	explicit Script(int start) : m_At(start) {}
	Script &key(const char *name, int step = 24)
	{
		add("\"type\":\"key\",\"key\":\"" + std::string(name) + "\"", step);
		return *this;
	}
	Script &item(const char *window, const char *label, int step = 24)
	{
		add("\"type\":\"item\",\"window\":\"" + std::string(window) + "\",\"label\":\"" + label + "\"", step);
		return *this;
	}
	Script &wait(int frames)
	{
		m_At += frames;
		return *this;
	}
	std::string json(int timeoutSeconds = 120) const
	{
		std::string s = "{\"scenario_name\":\"solo room\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,"
						"\"timeout_seconds\":" +
			std::to_string(timeoutSeconds) + ",\"input_sequence\":[";
		for (size_t i = 0; i < m_Events.size(); i++) {
			s += (i ? "," : "") + m_Events[i];
		}
		return s + "]}";
	}

private:
	void add(const std::string &fields, int step)
	{
		m_Events.push_back("{\"at_frame\":" + std::to_string(m_At) + "," + fields + "}");
		m_At += step;
	}
	int m_At;
	std::vector<std::string> m_Events;
};

const char *const kSettings = "[Video]\nDefaultFullscreen=0\nScanlines=0\n";
// "--main-menu" opens the menu at frame 6 of the hub stage; the first event comes once the menu has the keys.
constexpr int kStart = 60;

TEST(SoloRoomProgram, CombatSimulatorOpensTheRoomAndBackToMenuNeedsTheConfirmation)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	Script s(kStart);
	s.item("##main_menu", "Play", 36).item("##main_menu", "Combat Simulator", 48);
	// Escape opens the confirmation; Return on its next frame is too early, one a second later confirms.
	s.key("Escape", 1).key("Return", 60).key("Return", 48);
	s.item("##main_menu", "Quit Game", 36).item("Quit Game?", "Quit");
	std::string out;
	const int rc = smoketest::runWithSettings("solo_room_smoke", kSettings, s.json(), &out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{ "MENU_IMGUI: main menu OPEN", "MENU_IMGUI: room OPEN (solo=1)",
			"MENU_IMGUI: room CLOSE confirmed via Back to Menu (solo=1)",
			"MENU.GRAPH.FIRE source=main_menu edge=quit" }))
		<< out;
	size_t n = 0;
	for (size_t at = out.find("room CLOSE confirmed"); at != std::string::npos;
		 at = out.find("room CLOSE confirmed", at + 1)) {
		n++;
	}
	EXPECT_EQ(1u, n);
}

} // namespace
