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

} // namespace
