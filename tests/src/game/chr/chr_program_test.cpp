// Runs the built program with verbose logging: its start-up takes the
// character library's race and body steps, not least forms.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "program_run.h"

namespace {

using programrun::readFile;

TEST(ChrProgram, StartUpRunsTheRealRaceAndBodySteps)
{
	ASSERT_EQ(0, system("rm -rf runchr && mkdir -p runchr/save"));
	std::ofstream("runchr/save/qv.ini") << "[Debug]\nVerboseLogging=1\n";
	ASSERT_EQ(0, programrun::run("runchr", "--savedir ./save")) << readFile("runchr/out.txt");
	const std::string log = readFile("runchr/logs/game client/qv-client.log");
	EXPECT_TRUE(programrun::inOrder(log, {"INIT: racesInit...", "INIT: bodiesInit...", "entering tick loop"}));
	EXPECT_EQ(log.find("STANDIN: racesInit"), std::string::npos);
	EXPECT_EQ(log.find("STANDIN: bodiesInit"), std::string::npos);
}

} // namespace
