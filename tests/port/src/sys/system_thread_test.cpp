// The log from many threads at once (built under ThreadSanitizer too, label
// tsan): the first lines choose the log file while other threads log, and
// every line reaches the ring, the file and the stream whole and once.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "system.h"

namespace {

TEST(SysLogThreads, EightThreadsLogWholeLinesOnce)
{
	// The log file is chosen lazily by the first line: in a folder of our own.
	platMkdir("log_threads");
	ASSERT_EQ(chdir("log_threads"), 0);
	sysLogSetVerbose(1);
	const int kThreads = 8, kLines = 400;
	testing::internal::CaptureStdout();
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([t] {
			for (int i = 0; i < kLines; i++) {
				sysLogPrintf(i % 2 ? LOG_NOTE : LOG_VERBOSE, "TEST: thread %d line %d %s", t, i, "payload");
				if (i % 50 == 0) {
					sysLogFlush();
				}
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	sysLogFlush();
	std::string out = testing::internal::GetCapturedStdout();
	sysLogSetVerbose(0);

	std::ifstream f(sysLogGetPath(), std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	for (const std::string &text : { ss.str(), out }) {
		std::set<std::string> seen;
		std::istringstream lines(text);
		std::string line;
		while (std::getline(lines, line)) {
			size_t at = line.find("TEST: thread ");
			if (at == std::string::npos) {
				continue;
			}
			EXPECT_EQ(line.rfind(" payload"), line.size() - 8) << line; // one line, nothing after its end
			EXPECT_TRUE(seen.insert(line.substr(at)).second) << line;
		}
		EXPECT_EQ(seen.size(), (size_t)(kThreads * kLines));
	}
	EXPECT_GE(sysLogEntryGetSequence(), (u32)(kThreads * kLines));
	ASSERT_EQ(chdir(".."), 0);
}

// Blocks of lines logged from several threads while others log single lines: each block's lines stand together
// and in order in the file and on standard output, and every line is there once.
TEST(SysLogThreads, BlocksStayTogetherAmongOtherThreadsLines)
{
	char cwd[4096];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	const std::string dir = std::string(cwd) + "/log_blocks";
	platMkdir(dir.c_str());
	sysLogSetPath(dir.c_str(), "qv-client.log");
	const int kThreads = 4, kBlocks = 60, kBlockLines = 8;
	testing::internal::CaptureStdout();
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([t] {
			for (int b = 0; b < kBlocks; b++) {
				std::string block;
				for (int k = 0; k < kBlockLines; k++) {
					block += "TEST: block " + std::to_string(t) + "." + std::to_string(b) + " line " + std::to_string(k) + "\n";
				}
				sysLogLines(LOG_NOTE, block.c_str());
			}
		});
		threads.emplace_back([t] {
			for (int i = 0; i < kBlocks * 2; i++) {
				sysLogPrintf(LOG_NOTE, "TEST: single %d.%d", t, i);
			}
		});
	}
	for (std::thread &th : threads) {
		th.join();
	}
	sysLogFlush();
	const std::string out = testing::internal::GetCapturedStdout();
	std::ifstream f(sysLogGetPath(), std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	for (const std::string &text : {ss.str(), out}) {
		std::vector<std::string> lines;
		std::istringstream in(text);
		for (std::string line; std::getline(in, line);) {
			const size_t at = line.find("TEST: ");
			if (at != std::string::npos) {
				lines.push_back(line.substr(at));
			}
		}
		ASSERT_EQ(lines.size(), (size_t)(kThreads * kBlocks * (kBlockLines + 2)));
		std::set<std::string> seen(lines.begin(), lines.end());
		EXPECT_EQ(seen.size(), lines.size()) << "every line once";
		for (size_t i = 0; i < lines.size(); i++) {
			if (lines[i].find(" line 0") == std::string::npos) {
				continue;
			}
			const std::string name = lines[i].substr(0, lines[i].size() - 1);
			ASSERT_LE(i + kBlockLines, lines.size()) << lines[i];
			for (int k = 1; k < kBlockLines; k++) {
				EXPECT_EQ(lines[i + k], name + std::to_string(k)) << "a block's lines stand together";
			}
		}
	}
}

} // namespace
