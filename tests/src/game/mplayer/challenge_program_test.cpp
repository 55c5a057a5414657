// The built program works out the open challenges at start-up.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program_run.h"

TEST(ChallengeProgram, StartUpLogsFourOpenChallenges)
{
	const std::string dir = "challenge_start";
	ASSERT_EQ(0, system(("rm -rf " + dir + " && mkdir -p " + dir + "/save").c_str()));
	std::ofstream(dir + "/script.json") << R"({"timeout_seconds": 120})";
	programrun::run(dir, "--savedir ./save --smoke script.json", "CHALLENGE: ");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, out.find("CHALLENGE: 4 of 30 challenges open")) << out;
}
