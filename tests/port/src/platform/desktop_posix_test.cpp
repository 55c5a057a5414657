// Message boxes with buttons answer at once without a display, and a folder
// reaches the file browser as one argument, never through a shell; the
// finished browser process is collected.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform.h"
#include "romimport/romimport_test_util.h"

namespace {

TEST(PlatformDesktop, HeadlessBoxAnswersWithTheEscapeButton)
{
	ASSERT_TRUE(platIsHeadless());
	static const char *const buttons[] = { "Open Folder", "Exit" };
	testing::internal::CaptureStderr();
	EXPECT_EQ(1, platMessageBoxChoice("ROM File Missing", "text here", buttons, 2, 0, 1));
	EXPECT_EQ("ROM File Missing: text here\n", testing::internal::GetCapturedStderr());
	EXPECT_EQ(0, platMessageBoxChoice("t", "x", buttons, 2, 1, 0));
}

TEST(PlatformDesktop, OpenFolderHandsThePathAsOneArgument)
{
	const std::string dir = romtest::cwd() + "/opener";
	romtest::sh("rm -rf '" + dir + "' && mkdir -p '" + dir + "'");
	// A stand-in opener that records its arguments.
	const std::string script = dir + "/xdg-open";
	romtest::sh("printf '#!/bin/sh\\nprintf \"%%s\\\\n\" \"$#\" \"$1\" > \"" + dir + "/args.tmp\"\\nmv \"" + dir +
			"/args.tmp\" \"" + dir + "/args\"\\n' > '" + script + "' && chmod +x '" + script + "'");
	const char *oldPath = getenv("PATH");
	const std::string path = dir + ":" + (oldPath ? oldPath : "");
	setenv("PATH", path.c_str(), 1);
	const std::string folder = dir + "/a b;touch " + dir + "/pwned $(id)";
	ASSERT_EQ(0, platOpenFolder(folder.c_str()));
	setenv("PATH", oldPath ? oldPath : "", 1);
	for (int i = 0; i < 500 && !romtest::exists(dir + "/args"); i++) {
		usleep(10000);
	}
	EXPECT_EQ("1\n" + folder + "\n", romtest::readText(dir + "/args"));
	EXPECT_FALSE(romtest::exists(dir + "/pwned"));
	// The finished opener is collected: no child of ours is left waiting to be.
	siginfo_t left = {};
	for (int i = 0; i < 500; i++) {
		left = {};
		if (waitid(P_ALL, 0, &left, WEXITED | WNOHANG | WNOWAIT) != 0 || left.si_pid == 0) {
			break;
		}
		usleep(10000);
	}
	EXPECT_EQ(0, left.si_pid) << "a finished opener is never collected";
	EXPECT_EQ(-1, platOpenFolder(""));
}

} // namespace
