/*
 * Peer file transfer between two processes on loopback, each ticking the
 * service at 60 Hz as the game's main loop does: a 16 MiB file (the sender
 * hashes it, chunks, signs; the receiver verifies, writes its part file,
 * hashes it from disk and moves it into the inbox), timed from the send's
 * start to the receiver's completion. Goal: at least 2 MiB/s (16 MiB in at
 * most 8 s). Beside it, the same 16 MiB copied over a loopback TCP
 * connection in the same run, and the ratio.
 *
 * Each process has its own per-user folder, identity and social store; the
 * two learn each other's handle and port through a pipe and are friends
 * with each other's endpoint, as presence would leave them.
 */
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_quiet.h"
#include "bench_row.h"
#include "chat.h"
#include "filetransfer.h"
#include "frame_budget.h"
#include "identity.h"
#include "net_platform.h"
#include "platform.h"
#include "sha256.h"
#include "social.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kBytes = 16u * 1024 * 1024;
constexpr double kGoalSeconds = 8.0; // 2 MiB/s
constexpr int kTickUs = 16667;
constexpr int kLimitSeconds = 120;

struct Hello {
	u32 handle;
	u16 port;
	char agent[16];
};

void s_writeAll(int fd, const void *p, size_t n)
{
	const char *c = (const char *)p;
	while (n) {
		const ssize_t w = write(fd, c, n);
		if (w <= 0) {
			return;
		}
		c += w;
		n -= (size_t)w;
	}
}

bool s_readAll(int fd, void *p, size_t n)
{
	char *c = (char *)p;
	while (n) {
		const ssize_t r = read(fd, c, n);
		if (r <= 0) {
			return false;
		}
		c += r;
		n -= (size_t)r;
	}
	return true;
}

/* This process as agent `agent` in its own per-user folder, the service on a free port. */
Hello s_bringUp(const std::string &dir, const char *agent)
{
	char cwd[4096];
	const std::string xdg = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/" + dir;
	(void)!system(("rm -rf '" + xdg + "' && mkdir -p '" + xdg + "/qorvanevell'").c_str());
	setenv("XDG_DATA_HOME", xdg.c_str(), 1);
	fileTransferResetForTest();
	chatResetForTest();
	socialResetForTest();
	identityResetForTest();
	identityInit();
	socialInit();
	socialRebindToActiveAgent(agent);
	g_ChatBindPort = 0;
	g_FileTransferBindPort = 0;
	chatInit();
	fileTransferInit();
	Hello h{};
	h.handle = socialMyHandle();
	h.port = fileTransferLocalPort();
	snprintf(h.agent, sizeof(h.agent), "%s", agent);
	return h;
}

void s_befriend(const Hello &other)
{
	char code[96];
	socialEncodeHandle(other.handle, code, sizeof(code));
	socialFriendAdd(code, other.agent);
	socialFriendUpdateEndpoint(other.handle, 0x7f000001u, other.port, 3600);
	g_FileTransferPeerPort = other.port;
}

/* Sleeps to the next 60 Hz deadline. */
void s_pace(Clock::time_point *next)
{
	*next += std::chrono::microseconds(kTickUs);
	std::this_thread::sleep_until(*next);
}

/* The receiving process: ticks until the file is in, reports the time, ticks on a little, ends. */
[[noreturn]] void s_receiver(int toParent, int fromParent)
{
	const Hello me = s_bringUp("b", "B");
	s_writeAll(toParent, &me, sizeof(me));
	Hello a{};
	if (!s_readAll(fromParent, &a, sizeof(a))) {
		_exit(2);
	}
	s_befriend(a);
	bool started = false;
	u32 doneMs = 0;
	Clock::time_point next = Clock::now();
	const auto limit = Clock::now() + std::chrono::seconds(kLimitSeconds);
	while (Clock::now() < limit) {
		fileTransferTick();
		const s32 active = fileTransferActiveReceiveCount();
		started = started || active > 0;
		if (started && active == 0) {
			doneMs = platMilliseconds();
			break;
		}
		s_pace(&next);
	}
	s_writeAll(toParent, &doneMs, sizeof(doneMs));
	// The last acknowledgements are already out; a few more ticks answer a repeat.
	for (int i = 0; i < 30; i++) {
		fileTransferTick();
		s_pace(&next);
	}
	_exit(0);
}

double s_tcpCopySeconds(const std::string &bytes)
{
	const int lsock = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr{};
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(addr);
	if (lsock < 0 || bind(lsock, (sockaddr *)&addr, sizeof(addr)) != 0 || listen(lsock, 1) != 0
			|| getsockname(lsock, (sockaddr *)&addr, &len) != 0) {
		return 0;
	}
	const auto t0 = Clock::now();
	std::thread writer([&] {
		const int s = socket(AF_INET, SOCK_STREAM, 0);
		if (connect(s, (sockaddr *)&addr, sizeof(addr)) == 0) {
			for (size_t off = 0; off < bytes.size(); off += 65536) {
				s_writeAll(s, bytes.data() + off, std::min<size_t>(65536, bytes.size() - off));
			}
		}
		close(s);
	});
	const int c = accept(lsock, nullptr, nullptr);
	std::vector<char> buf(65536);
	size_t got = 0;
	for (;;) {
		const ssize_t r = read(c, buf.data(), buf.size());
		if (r <= 0) {
			break;
		}
		got += (size_t)r;
	}
	const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
	writer.join();
	close(c);
	close(lsock);
	return got == bytes.size() ? secs : 0;
}

void BM_SixteenMiBBetweenTwoProcessesAt60Hz(benchmark::State &state)
{
	std::string bytes(kBytes, '\0');
	u32 x = 12345;
	for (char &ch : bytes) {
		x = x * 1664525u + 1013904223u;
		ch = (char)(x >> 24);
	}
	{
		std::ofstream("big.bin", std::ios::binary) << bytes;
	}
	char cwd[4096];
	const std::string src = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/big.bin";
	u8 want[32];
	sha256Hash(bytes.data(), bytes.size(), want);
	double ftSeconds = 0, tcpSeconds = 0;
	for (auto _ : state) {
		int up[2], down[2];
		if (pipe(up) != 0 || pipe(down) != 0) {
			state.SkipWithError("no pipe");
			return;
		}
		const pid_t pid = fork();
		if (pid == 0) {
			benchquiet::QuietStdout quiet;
			close(up[0]);
			close(down[1]);
			s_receiver(up[1], down[0]);
		}
		close(up[1]);
		close(down[0]);
		u32 doneMs = 0;
		u32 startMs = 0;
		bool sent = false;
		{
			benchquiet::QuietStdout quiet;
			Hello b{};
			const Hello me = s_bringUp("a", "A");
			if (s_readAll(up[0], &b, sizeof(b))) {
				s_writeAll(down[1], &me, sizeof(me));
				s_befriend(b);
				startMs = platMilliseconds();
				sent = fileTransferSendFile(b.handle, src.c_str()) == 0;
				Clock::time_point next = Clock::now();
				const auto limit = Clock::now() + std::chrono::seconds(kLimitSeconds);
				while (sent && fileTransferActiveSendCount() > 0 && Clock::now() < limit) {
					s_pace(&next);
					fileTransferTick();
				}
			}
			s_readAll(up[0], &doneMs, sizeof(doneMs));
		}
		int status = 0;
		waitpid(pid, &status, 0);
		close(up[0]);
		close(down[1]);
		u8 got[32] = {};
		const std::string inbox = std::string(cwd) + "/b/qorvanevell/social/inbox/files/A/big.bin";
		if (!sent || !doneMs || sha256HashFile(inbox.c_str(), got) != 0 || memcmp(got, want, 32) != 0) {
			state.SkipWithError("the file did not arrive whole");
			return;
		}
		ftSeconds = (double)(doneMs - startMs) / 1000.0;
		tcpSeconds = s_tcpCopySeconds(bytes);
		state.SetIterationTime(ftSeconds);
	}
	const double mib = (double)kBytes / (1024.0 * 1024.0);
	state.counters["ft_MiBps"] = ftSeconds > 0 ? mib / ftSeconds : 0;
	state.counters["tcp_MiBps"] = tcpSeconds > 0 ? mib / tcpSeconds : 0;
	const std::string label = "FT: 16 MiB between two processes ticking at 60 Hz (goal at least 2 MiB/s)";
	benchrow::row(label, label, ftSeconds, "s", "16 MiB at 2 MiB/s", kGoalSeconds, 1.0);
	char text[320];
	snprintf(text, sizeof(text),
		"%s: %.3g s (%.3g MiB/s); loopback TCP copy of the same bytes %.3g s (%.4g MiB/s), ratio %.3g", label.c_str(),
		ftSeconds, ftSeconds > 0 ? mib / ftSeconds : 0.0, tcpSeconds, tcpSeconds > 0 ? mib / tcpSeconds : 0.0,
		tcpSeconds > 0 ? ftSeconds / tcpSeconds : 0.0);
	framebudget::lines()[label] = text;
}

} // namespace

BENCHMARK(BM_SixteenMiBBetweenTwoProcessesAt60Hz)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
