// The program on the fixture ROM: the first start exports the text banks
// every stage loads (and the training stage's own), the stage table starts with its built-in rows, and the
// first stage's start loads the banks through the language manifest before
// the tick loop runs frames on the stage's display-list memory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

TEST(StageProgram, FirstStageLoadsTheStageBanksAndRunsFrames)
{
	const std::string dir = "stage_prog";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	// Sixty frames on the fixed step after the tick loop starts, then the script's exit. The run's own save
	// folder: the per-user one is shared with every other run on the machine.
	std::ofstream(dir + "/frames.json") << programrun::FrameKeyScript{60}.exit().json("stage", 120);
	const int rc = programrun::run(dir, "--savedir ./save --verbose --no-update-check --smoke frames.json",
		"SMOKE: result=", "wait $pid");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	std::vector<std::string> order = { "STAGE: table init, 87 entries", "romextract qvlang: written=8 ",
		"LOAD: calling langReset(0x" };
	for (int bank : { 38, 40, 41, 42, 43, 44 }) {
		order.push_back("LANG-MANIFEST: loaded JSON bank " + std::to_string(bank) + " ");
	}
	order.push_back("INTRO: mainLoop - entering tick loop");
	order.push_back("SMOKE: result=scripted_exit");
	EXPECT_TRUE(programrun::inOrder(out, order));
	EXPECT_EQ(std::string::npos, out.find("ASSET.CHAIN:"));
	EXPECT_EQ(std::string::npos, out.find("GFX: no stage memory"));
	EXPECT_EQ(std::string::npos, out.find("FRAME.STANDIN: filesStop"));
}

} // namespace
