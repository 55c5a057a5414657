// The stand-in marker logs once per call site, however many boot workers
// reach it at the same moment.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "log_fixture.h"
#include "standin.h"

namespace {

void s_standinSite(void)
{
	STANDIN();
}

TEST(Standin, LogsOncePerSiteAcrossThreads)
{
	sysLogSetVerbose(1);
	LogMark mark;
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++) {
		threads.emplace_back([] {
			for (int n = 0; n < 100; n++) {
				s_standinSite();
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(1u, mark.count("STANDIN: s_standinSite"));
}

} // namespace
