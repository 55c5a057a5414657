// The players' cost: one second of three dense sequences on the sequence
// players and 48 effect sounds on the sound player, every one of the 64
// synthesizer voices busy, against real time (goal at most 0.1) and
// against the synthesizer rendering the same 64 voices started directly,
// without players (goal at most 1.5), measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench_row.h"
#include "lib/audiomgr.h"
#include "lib/osc.h"
#include "lib/seqplayer.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

using Clock = std::chrono::steady_clock;

// Synthesizer voices bound to a client right now.
s32 boundVoices()
{
	s32 n = 0;
	for (ALLink *l = n_syn->pAllocList.next; l; l = l->next) {
		n++;
	}
	return n;
}

struct Second {
	f64 seconds = 0;
	s32 minBusy = 0;
	s32 maxBusy = 0;
};

// 30 frames of 736 samples: one second at 22020 per second. The bound
// voices are counted after each frame, outside the timed part.
Second renderSecond()
{
	Second r;
	r.minBusy = 1 << 30;
	for (s32 i = 0; i < 30; i++) {
		Clock::time_point t0 = Clock::now();
		amgrFrame();
		r.seconds += std::chrono::duration<f64>(Clock::now() - t0).count();
		const s32 busy = boundVoices();
		r.minBusy = busy < r.minBusy ? busy : r.minBusy;
		r.maxBusy = busy > r.maxBusy ? busy : r.maxBusy;
	}
	benchmark::DoNotOptimize(g_AmgrPrevAudioInfo->data[0]);
	return r;
}

// Channel 0 holds eight long notes at priority 6 through the measured
// second; from tick 128, once the long notes hold their voices, channels 1
// to 3 play a note every 8 ticks lasting 24 for about three seconds (a tick
// is 488 us). The short notes (priority 5) cannot take a voice from the
// long notes or the effect sounds (64), so none ends holding a voice and
// every voice stays bound.
std::vector<u8> denseSequence(s32 seed)
{
	SeqWriter w;
	w.delta(0, 0);
	w.bytes(0, {0xB0, 16, 6}); // channel priority
	for (s32 n = 0; n < 8; n++) {
		w.noteOn(0, n ? 8 : 0, (u8)(48 + (n * 5 + seed) % 24), 100, 6000);
	}
	w.end(0, 6000);
	for (s32 t = 1; t < 4; t++) {
		for (s32 n = 0; n < 800; n++) {
			w.noteOn(t, n ? 8 : 128, (u8)(48 + (n * 7 + seed + t * 3) % 24), 100, 24);
		}
		w.end(t, 10);
	}
	return w.build();
}

struct WithPlayers {
	Synth s;
	N_ALCSPlayer seqp[3];
	ALCSeq seq[3];
	std::vector<u32> data[3];
	// The sound player scales the decay by 1/pitch and drops a sound whose
	// scaled decay passes its 5.5 s limit: 3 s lasts 2.56 s at the highest
	// pitch (1.17, past the measured second) and 4.29 s at the lowest (0.7).
	ALEnvelope env = {0, 3000000, 20000, 127, 120};
	ALKeyMap km = {0, 0, 0, 0, 60, 0};
	std::vector<ALSound> sounds;
	std::vector<ALSound *> table;

	WithPlayers()
	{
		ALSeqpConfig c = {};
		c.maxVoices = 44;
		c.maxEvents = 64;
		c.maxChannels = 16;
		c.heap = &s.heap;
		func00030c98(&c);
		for (s32 i = 0; i < 3; i++) {
			std::vector<u8> b = denseSequence(i * 5);
			data[i].assign(b.size() / 4 + 1, 0);
			memcpy(data[i].data(), b.data(), b.size());
			n_alCSeqNew(&seq[i], (u8 *)data[i].data(), (u32)b.size());
			n_alCSPNew(&seqp[i], &c);
			n_alCSPSetBank(&seqp[i], s.bank);
			n_alCSPSetSeq(&seqp[i], &seq[i]);
			n_alCSPPlay(&seqp[i]);
		}
		sounds.assign(48, ALSound{&env, &km, s.wave(INST_SUSTAIN), 64, 127, 0});
		for (ALSound &x : sounds) {
			table.push_back(&x);
		}
		sndSetEffectSounds(table.data(), (s32)table.size());
		ALSndpConfig sc = {64, 64, 48, &s.heap, 9};
		n_alSndpNew(&sc);
		sndpSetAddRefCallback(sndAddRef);
		sndpSetRemoveRefCallback(sndRemoveRef);
		// 40 sound numbers: the bank cache holds 45 sounds at a time.
		for (s32 i = 0; i < 48; i++) {
			func00033820(-1, (s16)(i % 40 + 1), 0x3000, (u8)(i * 2), 0.7f + 0.01f * (f32)i, (u8)(i % 4 ? 0 : 40),
				(u8)(i & 1), nullptr);
		}
	}
	~WithPlayers() { sndSetEffectSounds(nullptr, 0); }
};

void BM_PlayersOneSecondAllVoicesBusy(benchmark::State &state)
{
	f64 players = 0, reference = 0;
	s32 busy = 0, minBusy = 1 << 30, maxBusy = 0;
	for (auto _ : state) {
		{
			WithPlayers w;
			renderSecond(); // the players fill the voices
			const Second r = renderSecond();
			players += r.seconds;
			minBusy = r.minBusy < minBusy ? r.minBusy : minBusy;
			maxBusy = r.maxBusy > maxBusy ? r.maxBusy : maxBusy;
			busy = boundVoices();
			state.counters["effect_voices"] = var8005f130;
			state.counters["note_voices"] = w.seqp[0].unk89 + w.seqp[1].unk89 + w.seqp[2].unk89;
		}
		{
			Synth s;
			ScriptPlayer sp;
			for (s32 i = 0; i < 64; i++) {
				VoiceStart vs;
				vs.inst = INST_SUSTAIN;
				vs.pitch = 0.6f + 0.01f * (f32)i;
				vs.vol = 0x3000;
				vs.pan = (u8)(i * 2);
				vs.fx = (u8)(i % 4 ? 0 : 40);
				vs.bus = (s16)(i & 1);
				sp.at(0, [&s, &sp, i, vs]() { startVoice(s, &sp.voices[i], vs); });
			}
			sp.attach();
			renderSecond();
			reference += renderSecond().seconds;
		}
	}
	const f64 n = (f64)state.iterations();
	state.counters["voices_bound_at_end"] = busy;
	// Over the measured seconds' frames with players: both 64 when every
	// voice stays busy.
	state.counters["min_busy"] = minBusy;
	state.counters["max_busy"] = maxBusy;
	state.counters["players_s_per_s"] = players / n;
	state.counters["reference_s_per_s"] = reference / n;
	state.counters["ratio_to_real_time"] = players / n; // goal <= 0.1
	state.counters["ratio_to_reference"] = players / reference; // goal <= 1.5
	benchrow::row("players, all voices busy", "sound players a second of sound, every voice busy", players / n, "s", "the same voices started directly", reference / n, 1.5);
	benchrow::row("players vs real time", "sound players a second of sound, every voice busy", players / n, "s", "real time", 1.0, 0.1);
}
BENCHMARK(BM_PlayersOneSecondAllVoicesBusy)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
