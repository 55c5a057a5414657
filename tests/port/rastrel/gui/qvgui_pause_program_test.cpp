// The built program in a combat match on the fixture arena, on the fixed
// step from one seed: the Pause action opens the pause window once (a
// second press within 100 ms does nothing), End Game opens the
// confirmation, an accept in its first two frames is ignored and a later
// one fires "end_mission".
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

/* The place of the n-th (from 0) occurrence of what, or npos. */
size_t nth(const std::string &log, const std::string &what, int n)
{
	size_t at = log.find(what);
	while (at != std::string::npos && n-- > 0) {
		at = log.find(what, at + 1);
	}
	return at;
}

TEST(GuiPauseProgram, PauseOpensOnceEndGameIgnoresAnEarlyAcceptThenEndsTheMission)
{
	const std::string dir = "pause_program";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	// Pause at 600 and again two frames (33 ms) later; End Game at 640; accept one frame after the confirmation
	// opened and again twenty frames later.
	const std::string events = "{\"at_frame\":600,\"type\":\"action\",\"name\":\"Pause\",\"action\":\"tap\"},"
							   "{\"at_frame\":602,\"type\":\"action\",\"name\":\"Pause\",\"action\":\"tap\"},"
							   "{\"at_frame\":640,\"type\":\"item\",\"window\":\"##QvPauseMenu\",\"label\":\"End Game\"},"
							   "{\"at_frame\":642,\"type\":\"action\",\"name\":\"ACTION_MENU_ACCEPT\",\"action\":\"tap\"},"
							   "{\"at_frame\":662,\"type\":\"action\",\"name\":\"ACTION_MENU_ACCEPT\",\"action\":\"tap\"},"
							   "{\"at_frame\":760,\"type\":\"exit\"}";
	std::ofstream(dir + "/pause.json") << "{\"scenario_name\":\"pause\",\"verbose\":1,\"fixed_step\":true,\"seed\":7,"
									   "\"timeout_seconds\":300,\"input_sequence\":[" << events << "]}";
	const int rc = system(programrun::command(dir,
		programrun::withFixtureRom(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 3 "
										"--debug-auto-start-match --debug-fixed-step --debug-seed 7 --smoke pause.json"),
		"SMOKE: result=", ":", 300).c_str());
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log;

	const size_t firstPause = nth(log, "SMOKE: action tap-press", 0);
	const size_t secondPause = nth(log, "SMOKE: action tap-press", 1);
	const size_t earlyAccept = nth(log, "SMOKE: action tap-press", 2);
	const size_t lateAccept = nth(log, "SMOKE: action tap-press", 3);
	ASSERT_NE(std::string::npos, lateAccept) << log;
	const size_t acquired = log.find("MENUPOOL: acquired pause_menu", firstPause);
	ASSERT_NE(std::string::npos, acquired) << log;
	EXPECT_LT(acquired, secondPause) << "the first press opens the window in its own frame";
	EXPECT_EQ(1, programrun::count(log, "MENUPOOL: acquired pause_menu")) << log;
	const size_t clicked = log.find("SMOKE: item 'End Game' in '##QvPauseMenu' clicked");
	ASSERT_NE(std::string::npos, clicked) << "the window was not open at frame 640\n" << log;
	const size_t released = log.find("MENUPOOL: released pause_menu");
	EXPECT_TRUE(released == std::string::npos || released > lateAccept) << "the second press closed the window";

	const size_t fired = log.find("edge=end_mission");
	ASSERT_NE(std::string::npos, fired) << log;
	EXPECT_GT(fired, lateAccept) << "an accept two frames or fewer after the confirmation opened ended the match";
	EXPECT_GT(fired, earlyAccept);
	EXPECT_NE(std::string::npos, log.rfind("MENU.GRAPH.FIRE", fired)) << log;
	EXPECT_NE(std::string::npos, log.find("MENUPOOL: released pause_menu", fired)) << log;
	fixturestage::expectNoStandin(log, { "qvguiPauseMenuOpen", "qvguiIsPauseMenuOpen", "qvguiPauseMenuRender" });
}

} // namespace
