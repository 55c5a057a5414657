// The program in a real window: its title, the paced loop at about 60
// frames a second on the stand-in stage, the dedicated server's title, and
// a clean quit that saves the Video.* settings.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "log_stamp.h"
#include "program_run.h"

namespace {

std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

void freshDir(const std::string &dir)
{
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
}

// Seconds since start of the first log line containing needle, or -1.
double logTime(const std::string &log, const std::string &needle)
{
	return logstamp::secondsAt(log, needle);
}

TEST(FrameProgram, WindowCarriesTheTitleAndTheLoopRunsAtSixtyFramesASecond)
{
	freshDir("client");
	const int rc = programrun::run("client", "--savedir ./save --verbose", "DIAG poll: frame=241",
		"xwininfo -root -tree > tree.txt");
	const std::string out = readFile("client/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_NE(std::string::npos, readFile("client/tree.txt").find("\"Qorvane Vell 2.0 - v0.1.102\""))
		<< readFile("client/tree.txt");

	// The action map reports every 120th frame: 120 paced frames take at
	// least about two seconds (unpaced they would take milliseconds). Only
	// the pacing's floor is checked: how slow a loaded machine runs is not
	// this test's business.
	const double t1 = logTime(out, "DIAG poll: frame=121 ");
	const double t2 = logTime(out, "DIAG poll: frame=241 ");
	ASSERT_GE(t1, 0.0) << out;
	ASSERT_GE(t2, 0.0) << out;
	EXPECT_GT(t2 - t1, 1.6) << "faster than about 75 frames a second";

	// The quit ran the exit handler, which saved the window's settings.
	EXPECT_NE(std::string::npos, out.find("] shutdown\n")) << out;
	const std::string ini = readFile("client/save/qv.ini");
	EXPECT_NE(std::string::npos, ini.find("[Video]\nDefaultFullscreen=")) << ini;
	EXPECT_NE(std::string::npos, ini.find("\nUIScaleMult=1.000000\n")) << ini;
}

TEST(FrameProgram, DedicatedServerShowsItsTitle)
{
	freshDir("server");
	const int rc = programrun::run("server", "--savedir ./save --dedicated --verbose", "DIAG poll: frame=121",
		"xwininfo -root -tree > tree.txt");
	const std::string out = readFile("server/out.txt");
	ASSERT_EQ(0, rc) << out;
	const std::string tree = readFile("server/tree.txt");
	const size_t at = tree.find("\"QV2 Server v0.1.102 - port ");
	ASSERT_NE(std::string::npos, at) << tree;
	const std::string line = tree.substr(at, tree.find('\n', at) - at);
	// No session yet: nobody connected of the default 32 slots.
	EXPECT_NE(std::string::npos, line.find(" - 0/32 connected\"")) << line;
	EXPECT_NE(std::string::npos, line.find("800x500")) << line;
}

/* A window size no window can have: the game starts at the default size with
 * a warning naming the setting, the file saved at the quit holds that size,
 * and the next start is clean. */
TEST(FrameProgram, AWindowSizeNoWindowCanHaveStartsAtTheDefaultAndIsRepaired)
{
	freshDir("bigwin");
	std::ofstream("bigwin/save/qv.ini") << "[Video]\nDefaultFullscreen=0\nDefaultWidth=800\nDefaultHeight=16385\n";
	const std::string warning = "WARNING: VIDEO: Video.DefaultHeight=16385 is larger than the 8192 pixels a window may have";
	for (int run = 0; run < 2; run++) {
		SCOPED_TRACE(run == 0 ? "first start" : "second start");
		const int rc = programrun::run("bigwin", "--savedir ./save", "entering tick loop", "xwininfo -root -tree > tree.txt");
		const std::string out = readFile("bigwin/out.txt");
		ASSERT_EQ(0, rc) << out;
		EXPECT_EQ(run == 0 ? 1 : 0, programrun::count(out, warning)) << out;
		EXPECT_EQ(run == 0 ? 1 : 0, programrun::count(out, "WARNING: VIDEO:")) << "one warning, on the first start";
		const std::string tree = readFile("bigwin/tree.txt");
		const size_t at = tree.find("\"Qorvane Vell 2.0 - v0.1.102\"");
		ASSERT_NE(std::string::npos, at) << tree;
		EXPECT_NE(std::string::npos, tree.substr(at, tree.find('\n', at) - at).find(" 640x480+")) << tree;
		const std::string ini = readFile("bigwin/save/qv.ini");
		EXPECT_NE(std::string::npos, ini.find("\nDefaultWidth=640\nDefaultHeight=480\n")) << ini;
	}
}

} // namespace
