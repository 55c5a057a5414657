/*
 * The replay theater's per-tick work, on its own clock.
 *
 * Record: one live snapshot of 16 participants becomes one state frame
 * (1,038 bytes) appended to the recording; beside a bare write of the same
 * bytes to a file measured in the same run. Play: one tick of playback
 * reads one such frame and hands it to the real spectator; beside a bare
 * read of the same bytes from the same file. Goals: within 3x of the bare
 * operation and under 1 % of a 60 Hz frame (16.7 ms).
 *
 * The recording is restarted every few thousand frames (outside the
 * timing) so the file stays small; playback reopens its file at its end.
 * A live source needs a friend's server, so the spectator's state is
 * pretended live through the linker's wrapping while recording.
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_quiet.h"
#include "frame_budget.h"
#include "platform.h"
#include "spectator.h"
#include "system.h"
#include "theater.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRestartEvery = 4096;
constexpr size_t kFrameBytes = 5 + 9 + 16 * SPECTATOR_RECORD_SIZE;

u32 s_Ms = 1000;
u32 s_msClock(void)
{
	return s_Ms;
}
bool s_FakeLive = false;
spectator_state_s s_Live;

std::vector<spectator_participant_s> s_parts()
{
	std::vector<spectator_participant_s> parts(16);
	for (int i = 0; i < 16; i++) {
		spectator_participant_s &p = parts[i];
		memset(&p, 0, sizeof(p));
		p.in_use = 1;
		p.team = (u8)(i % 4);
		p.score = (s16)i;
		p.pos[0] = (f32)i * 10.0f;
		p.pos[1] = 5.0f;
		p.pos[2] = -(f32)i;
		p.angle_theta = 0.1f * (f32)i;
		snprintf(p.name, sizeof(p.name), "Participant number %02d", i);
	}
	return parts;
}

void s_home()
{
	static bool done = false;
	if (!done) {
		done = true;
		char cwd[4096];
		setenv("XDG_DATA_HOME", (std::string(getcwd(cwd, sizeof(cwd)) ? cwd : ".") + "/xdg").c_str(), 1);
		theaterResetForTest();
		g_TheaterMsClock = s_msClock;
		spectatorInit();
		memset(&s_Live, 0, sizeof(s_Live));
		s_Live.source = SPECTATOR_SOURCE_LIVE;
		s_Live.host_handle = 0x12345678u;
	}
}

void BM_RecordTick(benchmark::State &state)
{
	s_home();
	const std::vector<spectator_participant_s> parts = s_parts();
	const std::vector<u8> bytes(kFrameBytes, 0x5a);
	const std::string barePath = std::string(theaterDir()) + "/bare.bin";
	benchquiet::QuietStdout quiet;
	s_FakeLive = true;
	theaterStartRecording("bench.qvth");
	int n = 0;
	double ours = 0.0;
	for (auto _ : state) {
		if (++n % kRestartEvery == 0) {
			state.PauseTiming();
			theaterStopRecording();
			theaterStartRecording("bench.qvth");
			state.ResumeTiming();
		}
		s_Ms += 100;
		const auto t0 = Clock::now();
		theaterRecordSnapshot(parts.data(), 16);
		ours += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	theaterStopRecording();
	// The bare write of the same bytes, the same number of times, in this run.
	int fd = platOpenTruncate(barePath.c_str());
	double bare = 0.0;
	for (int i = 1; i <= n; i++) {
		if (i % kRestartEvery == 0) {
			platClose(fd);
			fd = platOpenTruncate(barePath.c_str());
		}
		const auto t0 = Clock::now();
		benchmark::DoNotOptimize(platWriteAll(fd, bytes.data(), bytes.size()));
		bare += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	platClose(fd);
	s_FakeLive = false;
	const double per = n ? ours / n : 0, barePer = n ? bare / n : 0;
	framebudget::shareBeside(state, "record one 16-participant tick (goal <= 1 %, within 3x)", per,
		"bare write of the same 1038 bytes", barePer);
	char line[192];
	snprintf(line, sizeof(line), "record one tick: %.4g us; bare write %.4g us, ratio %.3g (reference 3x = %.4g us, 1 %% of 16.7 ms = 167 us)",
		per * 1e6, barePer * 1e6, barePer > 0 ? per / barePer : 0.0, 3 * barePer * 1e6);
	framebudget::lines()["record one tick ratio"] = line;
	state.counters["ratio"] = barePer > 0 ? per / barePer : 0;
}

/* A replay of many 16-participant frames, recorded through the theater itself. */
void s_makeReplay(int frames)
{
	const std::vector<spectator_participant_s> parts = s_parts();
	benchquiet::QuietStdout quiet;
	s_FakeLive = true;
	theaterStartRecording("play.qvth");
	for (int i = 0; i < frames; i++) {
		s_Ms += 100;
		theaterRecordSnapshot(parts.data(), 16);
	}
	theaterStopRecording();
	s_FakeLive = false;
}

void BM_PlayTick(benchmark::State &state)
{
	s_home();
	s_makeReplay(kRestartEvery);
	benchquiet::QuietStdout quiet;
	theaterStartReplay("play.qvth");
	int n = 0, played = 0;
	double ours = 0.0;
	for (auto _ : state) {
		if (++n % kRestartEvery == 0) {
			state.PauseTiming();
			theaterStopReplay();
			theaterStartReplay("play.qvth");
			state.ResumeTiming();
		}
		s_Ms += 100;
		const auto t0 = Clock::now();
		theaterTick();
		ours += std::chrono::duration<double>(Clock::now() - t0).count();
		played += spectatorGet()->participants[15].in_use;
	}
	theaterStopReplay();
	// The bare read of the same bytes from the same file, the same number of times.
	const std::string path = std::string(theaterDir()) + "/play.qvth";
	std::vector<u8> buf(kFrameBytes);
	int fd = platOpenRead(path.c_str());
	double bare = 0.0;
	for (int i = 1; i <= n; i++) {
		if (i % kRestartEvery == 0) {
			platClose(fd);
			fd = platOpenRead(path.c_str());
		}
		const auto t0 = Clock::now();
		benchmark::DoNotOptimize(platRead(fd, buf.data(), buf.size()));
		bare += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	platClose(fd);
	if (played < n / 2) {
		state.SkipWithError("playback did not hand the frames to the spectator");
		return;
	}
	const double per = n ? ours / n : 0, barePer = n ? bare / n : 0;
	framebudget::shareBeside(state, "play one 16-participant tick (goal <= 1 %, within 3x)", per,
		"bare read of the same 1038 bytes", barePer);
	char line[192];
	snprintf(line, sizeof(line), "play one tick: %.4g us; bare read %.4g us, ratio %.3g (reference 3x = %.4g us, 1 %% of 16.7 ms = 167 us)",
		per * 1e6, barePer * 1e6, barePer > 0 ? per / barePer : 0.0, 3 * barePer * 1e6);
	framebudget::lines()["play one tick ratio"] = line;
	state.counters["ratio"] = barePer > 0 ? per / barePer : 0;
}

BENCHMARK(BM_RecordTick)->Iterations(20000);
BENCHMARK(BM_PlayTick)->Iterations(20000);

} // namespace

extern "C" {
const spectator_state_s *__real_spectatorGet(void);
const spectator_state_s *__wrap_spectatorGet(void)
{
	return s_FakeLive ? &s_Live : __real_spectatorGet();
}
}
