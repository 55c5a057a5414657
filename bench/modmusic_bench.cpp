// The mod music player's costs beside their limits, measured in the same run:
// decoding a five-minute 44.1 kHz stereo MP3 (lame) and Ogg (oggenc) whole,
// with the conversion to 22050 Hz stereo, against libmpg123 and
// libvorbisfile decoding the same bytes alone (goal: within 1.5x); and
// mixing one 4,096-frame block at a nudged rate against a 60 Hz frame (goal:
// at most 0.5 % of it).
#include <benchmark/benchmark.h>

#include <mpg123.h>
#include <stdlib.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "audio.h"
#include "audio_fixture.h"
#include "bench_quiet.h"
#include "bench_row.h"
#include "bench_temp.h"
#include "frame_budget.h"
#include "mods/modmusic_internal.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Files {
	std::vector<unsigned char> mp3, ogg;
};

/* Five minutes of two sweeps and some noise, encoded once for the whole run. */
const Files &files()
{
	static Files f;
	if (f.mp3.empty()) {
		const std::string dir = benchtemp::dir("modmusic");
		const std::string cmd = "cd '" + dir + "' && sox -n -r 44100 -c 2 -b 16 five.wav synth 300 sine 100-4000 "
			"sine 3000-200 synth 300 pinknoise mix vol 0.4 && lame --quiet -b 160 five.wav five.mp3 && "
			"oggenc -Q -q 4 -o five.ogg five.wav";
		if (system(cmd.c_str()) != 0) {
			abort();
		}
		f.mp3 = audiofix::readFile(dir + "/five.mp3");
		f.ogg = audiofix::readFile(dir + "/five.ogg");
		if (f.mp3.empty() || f.ogg.empty()) {
			abort();
		}
	}
	return f;
}

template <typename F>
double seconds(F &&f)
{
	const auto t0 = Clock::now();
	f();
	return std::chrono::duration<double>(Clock::now() - t0).count();
}

/* libmpg123 alone: the whole stream fed at once and read out as 16-bit samples. */
size_t mpg123Alone(const std::vector<unsigned char> &mp3)
{
	static bool s_init = (mpg123_init(), true);
	(void)s_init;
	mpg123_handle *mh = mpg123_new(nullptr, nullptr);
	mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
	mpg123_format_none(mh);
	mpg123_format(mh, 44100, MPG123_STEREO, MPG123_ENC_SIGNED_16);
	mpg123_open_feed(mh);
	mpg123_feed(mh, mp3.data(), mp3.size());
	std::vector<unsigned char> out(1 << 16);
	size_t total = 0;
	for (;;) {
		size_t got = 0;
		const int r = mpg123_read(mh, out.data(), out.size(), &got);
		total += got;
		if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
			break;
		}
	}
	mpg123_delete(mh);
	return total / 2;
}

struct Mem {
	const unsigned char *data;
	size_t len, pos;
};

/* libvorbisfile alone over the same bytes in memory. */
size_t vorbisAlone(const std::vector<unsigned char> &ogg)
{
	Mem m{ ogg.data(), ogg.size(), 0 };
	ov_callbacks cb = {
		[](void *p, size_t s, size_t n, void *src) -> size_t {
			Mem *mm = (Mem *)src;
			const size_t k = std::min(s * n, mm->len - mm->pos);
			memcpy(p, mm->data + mm->pos, k);
			mm->pos += k;
			return s ? k / s : 0;
		},
		[](void *src, ogg_int64_t off, int whence) -> int {
			Mem *mm = (Mem *)src;
			const long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)mm->pos : (long long)mm->len;
			if (base + off < 0 || base + off > (long long)mm->len) {
				return -1;
			}
			mm->pos = (size_t)(base + off);
			return 0;
		},
		nullptr, [](void *src) -> long { return (long)((Mem *)src)->pos; } };
	OggVorbis_File vf;
	if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) {
		abort();
	}
	std::vector<char> out(1 << 16);
	size_t total = 0;
	int section = 0;
	for (;;) {
		const long n = ov_read(&vf, out.data(), (int)out.size(), 0, 2, 1, &section);
		if (n <= 0) {
			break;
		}
		total += (size_t)n;
	}
	ov_clear(&vf);
	return total / 2;
}

void decodeBeside(benchmark::State &state, s32 kind, const char *key, const char *what, const char *refname)
{
	const Files &f = files();
	const std::vector<unsigned char> &bytes = kind == MODMUSIC_KIND_MP3 ? f.mp3 : f.ogg;
	double ours = 1e9, ref = 1e9;
	u32 samples = 0;
	size_t refSamples = 0;
	for (auto _ : state) {
		ours = std::min(ours, seconds([&] {
			s32 rate = 0;
			s16 *pcm = modMusicDecodeMemory(bytes.data(), (u32)bytes.size(), kind, "bench", &samples, &rate);
			benchmark::DoNotOptimize(pcm);
			free(pcm);
		}));
		ref = std::min(ref, seconds([&] {
			refSamples = kind == MODMUSIC_KIND_MP3 ? mpg123Alone(bytes) : vorbisAlone(bytes);
		}));
	}
	if (samples < 300u * 22050u * 2u - 4096u || refSamples < 300u * 44100u * 2u) {
		abort(); // both decoded the whole five minutes
	}
	state.counters["ours_s"] = ours;
	state.counters["alone_s"] = ref;
	state.counters["ratio"] = ours / ref;
	benchrow::row(key, what, ours, "s", refname, ref, 1.5);
}

void BM_DecodeMp3FiveMinutes(benchmark::State &state)
{
	decodeBeside(state, MODMUSIC_KIND_MP3, "modmusic mp3 decode", "a five-minute MP3 decoded and converted",
		"libmpg123 decoding it alone");
}
BENCHMARK(BM_DecodeMp3FiveMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodeOggFiveMinutes(benchmark::State &state)
{
	decodeBeside(state, MODMUSIC_KIND_OGG, "modmusic ogg decode", "a five-minute Ogg decoded and converted",
		"libvorbisfile decoding it alone");
}
BENCHMARK(BM_DecodeOggFiveMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Mix4096Frames(benchmark::State &state)
{
	std::vector<short> pcm;
	for (int i = 0; i < 22050 * 60; i++) {
		pcm.push_back((short)((i * 37) % 20000 - 10000));
		pcm.push_back((short)((i * 53) % 20000 - 10000));
	}
	const std::string path = benchtemp::dir("modmusic_mix") + "/minute.wav";
	audiofix::writeWav16(path, 2, 22050, pcm);
	double best = 1e9;
	{
	// The player notes each start and finish.
	benchquiet::QuietStdout quiet;
	if (!modMusicPlay(path.c_str())) {
		abort();
	}
	std::vector<s16> block(4096 * 2);
	for (auto _ : state) {
		if (!modMusicIsPlaying()) {
			state.PauseTiming();
			modMusicPlay(path.c_str());
			state.ResumeTiming();
		}
		modMusicSetRate(1.013f); // between frames, as the network synchronisation nudges it
		std::fill(block.begin(), block.end(), 1000);
		best = std::min(best, seconds([&] { modMusicMixInto(block.data(), 4096); }));
		benchmark::DoNotOptimize(block.data());
	}
	modMusicStop();
	}
	state.counters["mix_us"] = best * 1e6;
	state.counters["frame_us"] = framebudget::kFrameSeconds * 1e6;
	benchrow::row("modmusic mix 4096", "one 4,096-frame block mixed at rate 1.013", best * 1e6, "us",
		"one 60 Hz frame", framebudget::kFrameSeconds * 1e6, 0.005);
}
BENCHMARK(BM_Mix4096Frames)->Unit(benchmark::kMicrosecond);

} // namespace
