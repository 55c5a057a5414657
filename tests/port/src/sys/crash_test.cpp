#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "crash.h"
#include "platform.h"
#include "system.h"

namespace {

std::string readFile(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream ss;
	ss << f.rdbuf();
	return ss.str();
}

std::string dump(u32 wanted)
{
	char *buf = nullptr;
	size_t len = 0;
	FILE *f = open_memstream(&buf, &len);
	crashBreadcrumbDump(f, wanted);
	fclose(f);
	std::string s(buf, len);
	free(buf);
	return s;
}

// Runs body in a forked child (in its own directory) and returns its exit status.
int inChild(const char *dir, void (*body)())
{
	platMkdir(dir);
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(dir) != 0) {
			_exit(99);
		}
		body();
		_exit(0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return status;
}

// A child inherits the parent's log, which an earlier case may have opened;
// a child that crashes before any log drops it first (no log file from now on).
void noLogYet()
{
	sysLogSilence();
}

// The ring is the process's: each case starts from an empty one, and the
// children it forks inherit that.
class Breadcrumbs : public ::testing::Test {
protected:
	void SetUp() override { crashBreadcrumbClear(); }
};
class CrashHandler : public Breadcrumbs {};

TEST_F(Breadcrumbs, RingKeepsNewest256)
{
	crashBreadcrumbInit();
	EXPECT_EQ(dump(0), "[breadcrumb ring is empty]\n");
	for (int i = 1; i <= 300; i++) {
		crashBreadcrumbPush("crumb %d", i);
	}
	std::string d = dump(0);
	EXPECT_EQ(d.rfind("[breadcrumb ring: total=300 dumping=256]\n", 0), 0u);
	EXPECT_EQ(d.find("#44 "), std::string::npos);
	EXPECT_NE(d.find("  #45 ["), std::string::npos);
	EXPECT_NE(d.find("] crumb 300\n"), std::string::npos);
	EXPECT_NE(dump(3).find("dumping=3"), std::string::npos);

	crashBreadcrumbPush("%s", std::string(200, 'q').c_str());
	std::string last = dump(1);
	EXPECT_NE(last.find(std::string(111, 'q') + "\n"), std::string::npos);
	EXPECT_EQ(last.find(std::string(112, 'q')), std::string::npos);
	crashBreadcrumbPush(nullptr);
	EXPECT_EQ(crashBreadcrumbCount(), 301u);
}

// A value breadcrumb reads as printf would have written it, in the dump, the log and the crash report, and takes
// its place in the ring's order among text ones.
TEST_F(Breadcrumbs, ValueBreadcrumbsReadAsPrintfWouldWriteThem)
{
	struct Case {
		const char *fmt;
		s64 v[5];
	};
	int local = 0;
	const Case cases[] = {
		{"CHR.TICK slot=%d chrnum=%d action=%d race=%d model=%p", {3, 100, 5, 0, (s64)(uintptr_t)&local}},
		{"CHR.TICK slot=%d chrnum=%d action=%d race=%d model=%p", {-1, -32768, 0, 7, 0}},
		{"min=%d max=%d 100%% %p", {INT64_MIN, INT64_MAX, (s64)UINT64_MAX, 0, 0}},
		{"two %d %d", {1, 2, 3, 4, 5}},
		{"LVTICK frame=%d stage=0x%02x update240=%d paused=%d", {1234, 0x26, 4, 0, 0}},
		{"wide %02x %x %08x %5d %05d", {0x1ff, -1, 0xabc, -42, -42}},
		{"narrow %3d %012d %1x %02x", {123456, INT64_MIN, 0, 0x100000026ll, 0}},
		{"none", {9, 9, 9, 9, 9}},
	};
	for (const Case &c : cases) {
		crashBreadcrumbPush("text before");
		crashBreadcrumbPushValues(c.fmt, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4]);
		char want[256];
		snprintf(want, sizeof(want), "] %s\n", c.fmt);
		if (strcmp(c.fmt, "none") != 0) {
			std::string f = c.fmt;
			// printf of the same values, by conversion.
			std::string expect;
			int k = 0;
			for (size_t i = 0; i < f.size(); i++) {
				if (f[i] != '%') {
					expect += f[i];
					continue;
				}
				i++;
				char buf[64];
				if (f[i] == '%') {
					expect += '%';
					continue;
				}
				std::string conv = "%";
				while (f[i] >= '0' && f[i] <= '9') {
					conv += f[i++];
				}
				if (f[i] == 'd') {
					snprintf(buf, sizeof(buf), (conv + "lld").c_str(), (long long)c.v[k++]);
				} else if (f[i] == 'x') {
					snprintf(buf, sizeof(buf), (conv + "x").c_str(), (unsigned)c.v[k++]);
				} else {
					snprintf(buf, sizeof(buf), "%p", (void *)(uintptr_t)c.v[k++]);
				}
				expect += buf;
			}
			snprintf(want, sizeof(want), "] %s\n", expect.c_str());
		}
		const std::string d = dump(2);
		EXPECT_NE(d.find("] text before\n  #"), std::string::npos) << d;
		EXPECT_NE(d.find(want), std::string::npos) << want << " in " << d;
		EXPECT_GT(d.find(want), d.find("] text before\n")) << d;
	}
	crashBreadcrumbPushValues(nullptr, 1, 2, 3, 4, 5);

	// The crash report (written from the signal handler, without stdio) shows the same text.
	int status = inChild("crash_values", [] {
		noLogYet();
		crashInit();
		crashBreadcrumbPushValues("CHR.TICK slot=%d chrnum=%d action=%d race=%d model=%p", 4, 101, -2, 0, 0x1234abcd);
		raise(SIGSEGV);
	});
	ASSERT_TRUE(WIFEXITED(status));
	const std::string log = readFile("crash_values/logs/game client/qv.crash.log");
	EXPECT_NE(log.find("] CHR.TICK slot=4 chrnum=101 action=-2 race=0 model=0x1234abcd\n"), std::string::npos) << log;
}

TEST_F(CrashHandler, FaultBeforeAnyLogWritesCrashLog)
{
	int status = inChild("crash_nolog", [] {
		noLogYet();
		crashInit();
		crashBreadcrumbPush("before the fault");
		raise(SIGSEGV);
	});
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 1);
	std::string log = readFile("crash_nolog/logs/game client/qv.crash.log");
	EXPECT_EQ(log.rfind("Crash!\n\nEXCEPTION: 0xc0000005\nPC: 0x", 0), 0u) << log;
	EXPECT_NE(log.find("\nBACKTRACE:\n#00: 0x"), std::string::npos);
	// Frames name their module's base and the offset in it (for addr2line).
	EXPECT_TRUE(std::regex_search(log, std::regex("\n#0[0-9]: 0x[0-9a-f]{16}: \\[0x[0-9a-f]{16}\\]\\+0x[0-9a-f]+\n")))
		<< log;
	EXPECT_EQ(log.find("MODULE: [0x0000000000000000]"), std::string::npos) << log;
	EXPECT_NE(log.find("CRASH.DIAG: breadcrumb ring dump follows:"), std::string::npos);
	EXPECT_NE(log.find("] before the fault\n"), std::string::npos);
}

TEST_F(CrashHandler, FaultWithLogAppendsToIt)
{
	int status = inChild("crash_log", [] {
		sysLogSetPath("logs/game client", "qv-client.log");
		crashInit();
		sysLogPrintf(LOG_NOTE, "alive");
		crashBreadcrumbPush("crumb in log");
		raise(SIGILL);
	});
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 1);
	std::string log = readFile("crash_log/logs/game client/qv-client.log");
	EXPECT_NE(log.find("FATAL: EXCEPTION PC="), std::string::npos) << log;
	EXPECT_NE(log.find("chr_slot=-1"), std::string::npos);
	EXPECT_NE(log.find("EXCEPTION: 0xc000001d"), std::string::npos);
	EXPECT_NE(log.find("] crumb in log\n"), std::string::npos);
	EXPECT_EQ(platFileSize("crash_log/logs/game client/qv.crash.log"), -1);
}

__attribute__((noinline)) int overflowStack(void *depth)
{
	volatile char pad[4096];
	pad[0] = (char)(uintptr_t)depth;
	return overflowStack((char *)depth + 1) + pad[0]; // not a tail call: every level keeps its frame
}

TEST_F(CrashHandler, StackOverflowOnAProgramThreadWritesTheReportWithTheNewestBreadcrumbs)
{
	int status = inChild("crash_thread", [] {
		noLogYet();
		crashInit();
		// Long breadcrumbs: the newest must survive however long the dump gets.
		for (int i = 1; i <= 200; i++) {
			crashBreadcrumbPush("crumb %03d %s", i, std::string(100, 'x').c_str());
		}
		SDL_Thread *t = crashCreateSdlThread(overflowStack, "overflow", nullptr);
		SDL_WaitThread(t, nullptr);
		_exit(98); // not reached: the overflow ends the process
	});
	ASSERT_TRUE(WIFEXITED(status)) << status;
	EXPECT_EQ(WEXITSTATUS(status), 1);
	std::string log = readFile("crash_thread/logs/game client/qv.crash.log");
	EXPECT_EQ(log.rfind("Crash!\n\nEXCEPTION: 0xc0000005\n", 0), 0u) << log.substr(0, 400);
	EXPECT_NE(log.find("CRASH.DIAG: breadcrumb ring dump follows:\n"), std::string::npos);
	EXPECT_EQ(log.find("  #72 ["), std::string::npos);
	EXPECT_NE(log.find("  #73 ["), std::string::npos);
	EXPECT_NE(log.find("] crumb 200 " + std::string(100, 'x') + "\n"), std::string::npos) << log.size();
}

TEST_F(CrashHandler, ProgramThreadsGetTheirOwnAlternateStack)
{
	int has = -1;
	SDL_Thread *t = crashCreateSdlThread([](void *out) {
		*(int *)out = crashThreadHasAltStack();
		return 0;
	}, "altstack", &has);
	ASSERT_NE(t, nullptr);
	SDL_WaitThread(t, nullptr);
	EXPECT_EQ(has, 1);
}

TEST_F(CrashHandler, AbortEndsWithStatusThree)
{
	int status = inChild("crash_abrt", [] {
		sysLogSetPath("logs/game client", "qv-client.log");
		crashInit();
		abort();
	});
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 3);
	std::string log = readFile("crash_abrt/logs/game client/qv-client.log");
	EXPECT_NE(log.find("FATAL: SIGABRT caught"), std::string::npos);
}

// The log's standard-output copy is buffered; a crash must not drop the
// lines still in the buffer.
TEST_F(CrashHandler, BufferedStandardOutputLinesSurviveTheCrash)
{
	static int s_Signal;
	const struct {
		const char *dir;
		int sig;
		int status;
	} cases[] = {
		{ "crash_out_fault", SIGSEGV, 1 },
		{ "crash_out_abort", SIGABRT, 3 },
	};
	for (const auto &c : cases) {
		s_Signal = c.sig;
		int status = inChild(c.dir, [] {
			FILE *out = freopen("stdout.txt", "w", stdout);
			if (!out || setvbuf(stdout, nullptr, _IOFBF, 1 << 16) != 0) {
				_exit(97);
			}
			sysLogSetPath("logs/game client", "qv-client.log");
			crashInit();
			sysLogPrintf(LOG_NOTE, "TEST: note before the crash");
			raise(s_Signal);
			_exit(98);
		});
		ASSERT_TRUE(WIFEXITED(status)) << c.dir;
		EXPECT_EQ(WEXITSTATUS(status), c.status) << c.dir;
		const std::string out = readFile(std::string(c.dir) + "/stdout.txt");
		EXPECT_NE(out.find("] TEST: note before the crash\n"), std::string::npos) << c.dir << ": " << out;
	}
}

} // namespace
