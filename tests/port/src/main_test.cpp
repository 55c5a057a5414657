// Runs the built program as a person would: three starts with a hand-edited
// settings file, then looks at the logs and the settings left behind. Each
// run opens the window, reaches the main loop and is asked to quit.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <fstream>
#include <sstream>
#include <string>

#include "program_run.h"

namespace {

std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

TEST(Program, ThreeRunsRotateLogsAndKeepUnknownSettings)
{
	ASSERT_EQ(0, system("rm -rf run3 && mkdir -p run3/save"));
	std::ofstream("run3/save/qv.ini") << "; mine\n[Mystery.Box]\nfoo = bar baz\n[Game]\nMemorySize=4096\n";
	for (int i = 0; i < 3; i++) {
		ASSERT_EQ(0, programrun::run("run3", "--savedir ./save")) << readFile("run3/out.txt");
	}
	for (const char *name : { "qv-client.log", "qv-client.1.log", "qv-client.2.log" }) {
		std::string log = readFile(std::string("run3/logs/game client/") + name);
		EXPECT_NE(log.find("version: "), std::string::npos) << name;
		EXPECT_NE(log.find("] shutdown\n"), std::string::npos) << name;
	}
	std::string ini = readFile("run3/save/qv.ini");
	// Spaces after "=" are part of a value and survive the round trip.
	EXPECT_NE(ini.find("\n[Mystery.Box]\nfoo= bar baz\n"), std::string::npos) << ini;
	EXPECT_NE(ini.find("[Game]\nMemorySize=2048\n"), std::string::npos) << ini;
	EXPECT_NE(ini.find("[Debug]\nVerboseLogging=0\nLogChannelMask=65535\n"), std::string::npos);
}

TEST(Program, DedicatedServerLogsUnderItsOwnName)
{
	ASSERT_EQ(0, system("rm -rf rundedi && mkdir -p rundedi/save"));
	ASSERT_EQ(0, programrun::run("rundedi", "--savedir ./save --dedicated")) << readFile("rundedi/out.txt");
	EXPECT_NE(readFile("rundedi/logs/game client/qv-server.log").find("shutdown"), std::string::npos);
}

} // namespace
