// The program on the fixture ROM sets the title sequence up at start: the
// legal screen is the first mode asked for, before the tick loop runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "program_run.h"

namespace {

TEST(TitleProgram, StartAsksForTheLegalScreenBeforeTheTickLoop)
{
	const std::string dir = "title_prog";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
	const int rc = programrun::run(dir, "--verbose --no-update-check", "entering tick loop", "sleep 1");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{"INTRO: titleInit() called - setting up title sequence",
			"INTRO: titleInit() - g_TitleNextMode set to TITLEMODE_LEGAL (0)",
			"INTRO: mainInit - titleInit() done, g_StageNum=0x5a", "INTRO: mainLoop - entering tick loop"}));
	EXPECT_EQ(std::string::npos, out.find("STANDIN: titleInit"));
}

} // namespace
