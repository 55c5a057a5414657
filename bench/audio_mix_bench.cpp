// The file-sound mixer's cost: one second of output (60 frames of 368) with
// 32 looping file sounds, each sending to one of the two echo buses, beside
// the limit it must stay far below: one second of real time. Goal: at most
// 0.02 of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_row.h"
#include "audio.h"
#include "audio_fixture.h"
#include "bench_temp.h"

namespace {

void startSounds(void)
{
	std::vector<short> pcm;
	for (int i = 0; i < 22050 * 2; i++) {
		pcm.push_back((short)((i * 37) % 20000 - 10000));
	}
	const std::string path = benchtemp::dir("audio_mix") + "/loop.wav";
	audiofix::writeWav16(path, 2, 22050, pcm);
	audioFileSoundsReset();
	for (int i = 0; i < 32; i++) {
		void *h = audioStartFileSound(path.c_str(), 20000, (u8)(i * 4), 0.7f + 0.02f * i, 1.0f, 64, 127, 0, 1, 100,
				20000, 0xFFFFFFFFu, 0, 0, 0, 0, 127, 127, (u8)(30 + i), (u8)(i & 1), 0, nullptr);
		if (!h) {
			abort();
		}
	}
}

void mixOneSecond(std::vector<s16> &buf)
{
	for (int f = 0; f < 60; f++) {
		std::fill(buf.begin(), buf.end(), 0);
		audioMixFileSoundsInto(buf.data(), 368);
	}
	benchmark::DoNotOptimize(buf.data());
}

void BM_MixOneSecond32LoopingSoundsBothEchoBuses(benchmark::State &state)
{
	startSounds();
	std::vector<s16> buf(368 * 2);
	for (auto _ : state) {
		mixOneSecond(buf);
	}
	// The ratio to the limit, from the best of ten one-second mixes.
	double best = 1e9;
	for (int r = 0; r < 10; r++) {
		auto t0 = std::chrono::steady_clock::now();
		mixOneSecond(buf);
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
	}
	state.counters["limit_s"] = 1.0;
	state.counters["mix_s"] = best;
	state.counters["ratio_to_realtime"] = best / 1.0;
	state.counters["goal"] = 0.02;
	benchrow::fromCounters(state, "mix 32 looping sounds", "one second of 32 looping sounds on both echo buses", "mix_s", "s", "real time", "limit_s", 0.02);
	audioFileSoundsReset();
}
BENCHMARK(BM_MixOneSecond32LoopingSoundsBothEchoBuses)->Unit(benchmark::kMillisecond);

} // namespace
