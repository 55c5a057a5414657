// The try-out mission's objective played through scripts/run.sh without a ROM, on the fixed step from a seed: the
// player picks up the tagged gun on the way to the lift, rides up into the upper room with it, and a few seconds
// later the stage's background list ends the mission on the solo end screen of a completed mission, which offers
// no next mission the try-out cannot load.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program_run.h"
#include "screen_capture.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

/* The share of the box's pixels (fractions of the image's size) whose green stands well above red and blue: the
 * completed mission's palette (a failed one's is red). */
double greenShare(const screencap::Image &img, double x0, double y0, double x1, double y1)
{
	long n = 0, green = 0;
	for (int y = (int)(img.height * y0); y < (int)(img.height * y1); y++) {
		for (int x = (int)(img.width * x0); x < (int)(img.width * x1); x++) {
			const screencap::Rgb p = img.at(x, y);
			n++;
			green += p.g > p.r + 25 && p.g > p.b + 25;
		}
	}
	return n ? (double)green / n : 0;
}

/* The pixels in the dialog's title band drawn in the completed title's gold. */
int goldTitlePixels(const screencap::Image &img)
{
	int n = 0;
	for (int y = img.height / 10; y < img.height / 4; y++) {
		for (int x = img.width * 15 / 100; x < img.width * 85 / 100; x++) {
			const screencap::Rgb p = img.at(x, y);
			n += p.r > 200 && p.g > 170 && p.b < 140;
		}
	}
	return n;
}

TEST(TryoutObjective, TheGunCarriedIntoTheLiftsUpperRoomCompletesTheMissionOnItsEndScreen)
{
	const std::string dir = "tryout_objective";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// The mission walk: Return takes the ready agent, Escape closes the main menu its load opens; a step right onto
	// the doorways' line, on through room 2, a held use opens the door, on over the gun to the shaft, and onto the
	// lift as it comes down, riding it up and walking out into the upper room.
	programrun::FrameKeyScript s{360, ""};
	s.key("return", 1, 60).key("escape", 1, 70).hold("MoveRight", 29, true, 21).hold("MoveForward", 125, true, 55);
	s.hold("Use", 36, true, 104).hold("MoveForward", 140, true, 350).hold("MoveForward", 290, true, 0);
	// In the upper room before the mission ends (some three seconds after the player came in with the gun), then
	// the end screen once it is up. The try-out has no next stage to offer: Return takes the focused button, which
	// plays the mission again.
	s.capture("upper.png").wait(359).capture("end.png").key("return", 1, 300).exit();
	std::ofstream(dir + "/objective.json") << s.json("objective", 400);
	const int rc = runScript(dir, "--smoke objective.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	// The gun is picked up; the background list finds every objective complete (its wait starts) only after that;
	// the stage ends through its end command, the agent is saved without complaint and the solo end screen opens;
	// the run ends on it by the script's exit.
	EXPECT_TRUE(programrun::inOrder(out, {
		"SETUP: object type=8 pad=8 placed at (1400.0,0.0,300.0) room=3",
		"SCENARIO.GRAPH: AI condition if_all_objectives_complete label=1 branch=0 ",
		"PICKUP: player=0 object type=8 pad=8 op=1",
		"SCENARIO.GRAPH: AI action restart_timer target=chr ",
		"SMOKE: captured frame 1640 to upper.png",
		"GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x26 ",
		"MENUPOOL: acquired endscreen_solo",
		"SAVE: agent 'Tester' saved to ",
		"SCENARIO.GRAPH: AI action end_level autocut=0 ",
		"SMOKE: captured frame 2000 to end.png",
		"GAMELOOP.CAMPAIGN: endscreen RETRY mission",
		"GAMELOOP.MANIFEST: SP transition to ",
		"SMOKE: result=scripted_exit scenario=objective",
	})) << out;
	// The wait is the background list's (list 4096 runs as character 4000).
	const size_t wait = out.find("SCENARIO.GRAPH: AI action restart_timer target=chr ");
	ASSERT_NE(std::string::npos, wait) << out;
	EXPECT_NE(std::string::npos, out.substr(wait, out.find('\n', wait) - wait).find(" target_chr=4000 ")) << out;
	EXPECT_EQ(1, programrun::count(out, "GAMELOOP.CAMPAIGN: endscreenPrepare")) << out;
	// Nothing started another mission: the run's stage changes are the title's to the mission and the retry's.
	EXPECT_EQ(2, programrun::count(out, "GAMELOOP.MANIFEST: SP transition to ")) << out;
	EXPECT_EQ(std::string::npos, out.find("endscreen NEXT_MISSION")) << out;
	EXPECT_EQ(std::string::npos, out.find("could not be saved")) << out;
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;

	// The upper room is the stage's view; the end screen covers it with the completed mission's green dialog and
	// its title in gold.
	const screencap::Image upper = programCapture(dir, "upper.png"), end = programCapture(dir, "end.png");
	ASSERT_GT(upper.width, 0);
	ASSERT_GT(end.width, 0);
	EXPECT_LT(greenShare(upper, 0.25, 0.15, 0.75, 0.85), 0.1);
	EXPECT_GT(greenShare(end, 0.25, 0.15, 0.75, 0.85), 0.8);
	EXPECT_LT(goldTitlePixels(upper), 3);
	EXPECT_GE(goldTitlePixels(end), 10);
}

} // namespace
