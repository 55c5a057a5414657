// The synthesizer's cost: one second of 24 voices (pitched, panned, some
// with reverb) rendered through the audio manager's frames, and the cost of
// one 60th-of-a-second frame, which must stay a small fraction of 16.7 ms.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_row.h"
#include "lib/audiomgr.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

void startVoices(Synth &s, ScriptPlayer &sp, s32 count)
{
	for (s32 i = 0; i < count; i++) {
		VoiceStart vs;
		vs.inst = i % 3 == 0 ? INST_SUSTAIN : INST_TONE;
		vs.pitch = 0.6f + 0.05f * (f32)i;
		vs.vol = 1200;
		vs.pan = (u8)(i * 5);
		vs.fx = (u8)(i % 4 == 0 ? 40 : 0);
		vs.bus = (s16)(i & 1);
		sp.at(0, [&s, &sp, i, vs]() { startVoice(s, &sp.voices[i], vs); });
	}
	sp.attach();
}

// 30 frames of 736 = 22080 samples: one second at 22020 per second.
void BM_SynthOneSecond24Voices(benchmark::State &state)
{
	Synth s;
	ScriptPlayer sp;
	startVoices(s, sp, 24);
	for (auto _ : state) {
		for (s32 i = 0; i < 30; i++) {
			amgrFrame();
		}
		benchmark::DoNotOptimize(g_AmgrPrevAudioInfo->data[0]);
	}
	state.counters["audio_frames_per_s"] = benchmark::Counter(30, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SynthOneSecond24Voices)->Unit(benchmark::kMillisecond);

// One audio frame as the scheduler calls it 60 times a second (368 frames in
// the steady state; 736 with nothing queued, as here).
void BM_SynthFrame24Voices(benchmark::State &state)
{
	Synth s;
	ScriptPlayer sp;
	startVoices(s, sp, 24);
	const auto t0 = std::chrono::steady_clock::now();
	for (auto _ : state) {
		amgrFrame();
	}
	const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count()
		/ (double)state.iterations();
	// The synthesizer runs beside the whole game: 2 % of a frame at most.
	benchrow::row("synth frame, 24 voices", "one audio frame of 24 voices through the audio manager", us, "us",
		"a 60 Hz frame", 1e6 / 60.0, 0.02);
}
BENCHMARK(BM_SynthFrame24Voices)->Unit(benchmark::kMicrosecond);

} // namespace
