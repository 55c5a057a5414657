// The program on the fixture ROM: it sets the title sequence up at start,
// its stage loop runs the title stage through the whole sequence on its own
// (the fixture ROM has no logo models, so each logo skips itself) and hands
// over to the training stage, which the default stage beside the program
// serves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

TEST(TitleProgram, StartAsksForTheLegalScreenBeforeTheTickLoop)
{
	const std::string dir = "title_prog";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	// The run's own save folder: the per-user one is shared with every other run on the machine. A few frames
	// on the fixed step, then the script's exit.
	std::ofstream(dir + "/frames.json") << programrun::FrameKeyScript{30}.exit().json("title", 120);
	const int rc = programrun::run(dir, "--savedir ./save --verbose --no-update-check --smoke frames.json",
		"SMOKE: result=", "wait $pid");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{"INTRO: titleInit() called - setting up title sequence",
			"INTRO: titleInit() - g_TitleNextMode set to TITLEMODE_LEGAL (0)",
			"INTRO: mainInit - titleInit() done, g_StageNum=0x5a", "INTRO: mainLoop - entering tick loop",
			"SMOKE: result=scripted_exit"}));
	EXPECT_EQ(std::string::npos, out.find("STANDIN: titleInit"));
}

TEST(TitleProgram, TheSequenceRunsThroughAndHandsOverToTraining)
{
	const std::string dir = "title_sequence";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	// The fixed step gives each frame one 60th of game time, so the timers count one tick a frame.
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --no-update-check --debug-fixed-step --debug-seed 4",
		"SCENARIO.GRAPH: level tick from graph source");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{"REPEAT: fixed step on", "RNG: seed 4 (fixed)", "INTRO: mainLoop - entering tick loop with g_StageNum=0x5a",
			"INTRO: Applying mode transition: -1 -> 0", "INTRO: -> titleInitLegal",
			"INTRO: Legal done -> CHECKCONTROLLERS (timer=211)",
			"INTRO: Applying mode transition: 0 -> 1", "INTRO: titleTickCheckControllers timer=7 controllers=0x",
			"INTRO: Applying mode transition: 1 -> 4", "INTRO: titleInitVossikLogo()",
			"INTRO: Vossik logo modeldef load failed -- skipping mode", "INTRO: Applying mode transition: 4 -> 3",
			"INTRO: Marivo logo modeldef load failed -- skipping mode", "INTRO: Applying mode transition: 3 -> 2",
			"INTRO: QvLogo sequence cannot init (QVTWO missing or no FRONTSIDE part) -- skipping to main menu",
			"INTRO: Applying mode transition: 2 -> 5", "INTRO: -> titleInitSkip (will call mainChangeToStage)",
			"INTRO: titleInitSkip() - transitioning out of title sequence",
			"INTRO: titleInitSkip - calling mainChangeToStage(0x26)", "LOAD: calling langReset(0x26)",
			"SCENARIO.GRAPH: activated level graph 'qv:default_stage'", "SCENARIO.GRAPH: level tick from graph source"}));
	// The legal screen stays its full 211 ticks, not one more or less.
	const std::string legal = "INTRO: Legal done -> CHECKCONTROLLERS (timer=";
	const size_t legalAt = out.find(legal);
	ASSERT_NE(std::string::npos, legalAt) << out;
	EXPECT_EQ(211, atoi(out.c_str() + legalAt + legal.size())) << out;
	// Each change waits out the black gap: one transition line per mode.
	size_t transitions = 0;
	for (size_t p = out.find("INTRO: Applying mode transition"); p != std::string::npos;
		 p = out.find("INTRO: Applying mode transition", p + 1)) {
		transitions++;
	}
	EXPECT_EQ(6u, transitions) << out;
}

} // namespace
