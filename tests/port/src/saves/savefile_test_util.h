#ifndef QV_TESTS_SAVEFILE_TEST_UTIL_H
#define QV_TESTS_SAVEFILE_TEST_UTIL_H
/* Files and folders of the save file tests: each test runs in its own
 * process and folder (ctest runs them in parallel). */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fs.h"
#include "system.h"

namespace savetest {

inline void writeText(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

inline std::string readText(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

/* What a shell command printed (standard output and error). */
inline std::string commandOutput(const std::string &cmd)
{
	std::string out;
	FILE *p = popen((cmd + " 2>&1").c_str(), "r");
	char buf[512];
	while (p && fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	if (p) {
		pclose(p);
	}
	return out;
}

/* A fresh folder "<prefix><test name>" in the working folder; its full path. */
inline std::string freshDir(const char *prefix)
{
	char buf[4096];
	const std::string dir = std::string(getcwd(buf, sizeof(buf)) ? buf : ".") + "/" + prefix
		+ ::testing::UnitTest::GetInstance()->current_test_info()->name();
	EXPECT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()));
	return dir;
}

/* Starts the path layer with dir as the save folder ("$S"), as the program's --savedir does. */
inline void startPathLayer(const std::string &dir)
{
	static std::string s_Arg;
	static char prog[] = "qv_savefile_test", opt[] = "--savedir";
	static char *argv[] = {prog, opt, nullptr, nullptr};
	s_Arg = dir;
	argv[2] = s_Arg.data();
	sysInitArgs(3, argv);
	fsInit();
}

} // namespace savetest

#endif
