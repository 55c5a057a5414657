/*
 * Rich presence's share of a frame: one discordTick while connected to a
 * listening AF_UNIX socket with an unchanged text (the frame every frame
 * is, between the 15 s re-sends), as a share of 16.7 ms, goal at most
 * 0.5 %, and its ratio to that budget. The re-send frame itself (drain,
 * build, write) has the same goal and is reported beside a bare send of
 * the same bytes on the same socket; the listener reads what it gets
 * outside the timing (what it sends back is what the next re-send drains).
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "bench_quiet.h"
#include "discord.h"
#include "frame_budget.h"
#include "launchsvc.h"
#include "qvmain.h"

namespace {

u64 s_Now = 1000;
u64 s_clock(void)
{
	return s_Now;
}

/* A listener in a fresh runtime folder, the connection it accepted, and the
 * presence module connected to it. */
struct Connected {
	std::string dir;
	int listener = -1;
	int conn = -1;

	Connected()
	{
		char tmpl[] = "/tmp/qvdiscb.XXXXXX";
		dir = mkdtemp(tmpl) ? tmpl : ".";
		setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
		listener = socket(AF_UNIX, SOCK_STREAM, 0);
		struct sockaddr_un sa = {};
		sa.sun_family = AF_UNIX;
		snprintf(sa.sun_path, sizeof(sa.sun_path), "%s/discord-ipc-0", dir.c_str());
		bind(listener, (struct sockaddr *)&sa, sizeof(sa));
		listen(listener, 1);
		discordResetForTests();
		g_DiscordClock = s_clock;
		g_StageNum = 0x30;
		snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "base:defection");
		g_MissionConfig.stagenum = 0x30;
		discordInit();
		conn = accept(listener, nullptr, nullptr);
		discordTick();
		drain();
	}
	~Connected()
	{
		discordResetForTests();
		close(conn);
		close(listener);
		unlink((dir + "/discord-ipc-0").c_str());
		rmdir(dir.c_str());
	}
	void drain()
	{
		char buf[4096];
		while (recv(conn, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
		}
	}
};

void BM_TickUnchanged(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	Connected c;
	const auto start = std::chrono::steady_clock::now();
	u64 frames = 0;
	for (auto _ : state) {
		discordTick();
		frames++;
	}
	const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
	const std::string label = "discordTick, connected, unchanged text (goal <= 0.5 %)";
	framebudget::share(state, label, perFrame);
	// The budget itself as the reference: the tick's share of it.
	const double budget = 0.005 * framebudget::kFrameSeconds;
	char text[128];
	snprintf(text, sizeof(text), "; budget 0.5 %% = %.4g ms, tick / budget %.3g", budget * 1e3, perFrame / budget);
	state.counters["x_budget"] = perFrame / budget;
	framebudget::lines()[label] += text;
}

void BM_TickResend(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	Connected c;
	double spent = 0;
	double bare = 0;
	u64 frames = 0;
	char frame[4096];
	for (auto _ : state) {
		s_Now += 15;
		const auto t0 = std::chrono::steady_clock::now();
		discordTick();
		const auto t1 = std::chrono::steady_clock::now();
		const ssize_t n = recv(c.conn, frame, sizeof(frame), MSG_DONTWAIT);
		// The reference: the same bytes written back through a bare send on the same kind of socket.
		const auto t2 = std::chrono::steady_clock::now();
		if (n > 0) {
			send(c.conn, frame, (size_t)n, MSG_DONTWAIT);
		}
		const auto t3 = std::chrono::steady_clock::now();
		spent += std::chrono::duration<double>(t1 - t0).count();
		bare += std::chrono::duration<double>(t3 - t2).count();
		frames++;
		c.drain();
	}
	// Every frame of the tick has the same budget as the unchanged one; the bare send is printed beside it.
	framebudget::shareBeside(state, "discordTick, the 15 s re-send frame (goal <= 0.5 %)", spent / frames,
		"a bare send of its bytes", bare / frames);
}

} // namespace

BENCHMARK(BM_TickUnchanged)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_TickResend)->Unit(benchmark::kMicrosecond);
