/*
 * Runs the audio commands on the global work memory rspa and compares what they leave there with
 * hand-worked values, with a Python reference and with mpg123. The command tests zero rspa, place
 * 16-bit samples by byte offset, issue commands and read the results back from the offsets those
 * commands write to. State arrays passed by the caller carry history from one block to the next,
 * and A_INIT starts them afresh. The scripted frame chains the stages in order, each reading what
 * the one before it wrote. The MP3 tests share one sine, encoded and decoded once for the suite.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audiocmd.h"
#include "minimp3.h"

namespace {

// Work memory is addressed in bytes but read in samples, so the offset is halved and an odd one
// falls back: smp(1249) is smp(1248). The returned reference serves both for setting up input and
// for checking output.
s16 &smp(u32 byteoff)
{
	return rspa.buf.samples[byteoff / 2];
}

void resetRspa()
{
	// This clears the ADPCM table along with the sample buffer, so a book loaded by an earlier
	// test cannot colour the next one.
	memset(&rspa, 0, sizeof(rspa));
}

std::string sourceDir()
{
	const char *d = getenv("QV_SOURCE_DIR");
	return d ? d : ".";
}

// python3 with numpy: Debian's interpreter first (set-up installs numpy there).
std::string python()
{
	return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// Each line is a name followed by integers, and reading a line stops at the first token that is
// not one. A name that occurs twice has its values appended, and a file that cannot be opened
// gives an empty map.
std::map<std::string, std::vector<long>> readFields(const std::string &path)
{
	std::map<std::string, std::vector<long>> out;
	std::ifstream f(path);
	std::string line;
	while (std::getline(f, line)) {
		std::istringstream ss(line);
		std::string name;
		ss >> name;
		long v;
		while (ss >> v) {
			out[name].push_back(v);
		}
	}
	return out;
}

// [SECTION] Single commands

TEST(AudioMix, GainNearOneAddsAndMinusOneSubtracts)
{
	// Gain is a fraction of 0x8000, so -0x8000 is exactly -1: 32767 + 32768 clamps to 32767, and
	// -30000 - 5000 clamps to -32768. The last row shows that the output is scaled too, even at
	// gain 0: 32767 * 0x7FFF >> 15 is 32766.
	const struct {
		s16 gain, out, in, want;
	} cases[] = {
		{ 0x7FFF, 1000, 1000, 2000 },
		{ -0x8000, 32767, -32768, 32767 },
		{ -0x8000, -30000, 5000, -32768 },
		{ -0x8000, 100, 40, 60 },
		{ 0, 32767, 123, 32766 },
	};
	for (const auto &c : cases) {
		resetRspa();
		// One sample more than the command handles is filled, so that a write past the 184th shows
		// up in the last check.
		for (int i = 0; i < 185; i++) {
			smp(1248 + 2 * i) = c.out;
			smp(1984 + 2 * i) = c.in;
		}
		aMixImpl(0, c.gain, 1984, 1249); // odd addresses round down
		EXPECT_EQ(smp(1248), c.want) << "gain " << c.gain;
		EXPECT_EQ(smp(1248 + 2 * 183), c.want);
		EXPECT_EQ(smp(1248 + 2 * 184), c.out) << "only 184 samples";
	}
}

TEST(AudioResample, UnitPitchReadsRowZeroEverySample)
{
	resetRspa();
	const u32 in = 1024;
	// Filling starts four samples before the base, yet A_INIT must replace those four with zeros
	// rather than read them.
	for (int i = -4; i < 200; i++) {
		smp(in + 2 * i) = (s16)(i * 100);
	}
	RESAMPLE_STATE st = {};
	aResampleImpl(A_INIT, 0x8000, st, in, 0);
	// Row 0 on the taps x[i-4+k]: the history is zero for the first four.
	for (int i = 4; i < 184; i++) {
		s32 want = 0;
		for (int k = 0; k < 4; k++) {
			// Each product is rounded by itself before the sum. Rounding the total once can give a
			// different last digit.
			want += (((i - 4 + k) * 100) * resample_table[0][k] + 0x4000) >> 15;
		}
		ASSERT_EQ(smp(2 * i), want) << i;
	}
	// Pitch 0x8000 moves one whole input sample per output, so no fraction is left. Reading
	// started at sample -4 and advanced 184, which ends at sample 180 with the value 18000.
	EXPECT_EQ(st[4], 0);
	EXPECT_EQ(st[0], 180 * 100) << "the taps where reading stopped";
}

// Output two bytes past the read start: each sample's first tap is the
// sample written just before it, so the command is a feedback filter and
// must take its samples one after another.
TEST(AudioResample, OutputOverItsOwnInputReadsTheSamplesWrittenBeforeIt)
{
	resetRspa();
	// This is a wider copy of the work memory, updated in the same order as the command, so that
	// later expectations use earlier outputs.
	std::vector<s32> mem(AUDIOCMD_BUF_SIZE / 2);
	// Byte 374 is sample 187. Samples 183 to 186 stay zero in both copies because A_INIT supplies
	// zero history there.
	for (int i = 187; i < 380; i++) {
		mem[i] = smp(2 * i) = (s16)((i * 7919) % 40000 - 20000);
	}
	RESAMPLE_STATE st = {};
	aResampleImpl(A_INIT, 0x8000, st, 374, 1); // reads from 366, writes from 368
	for (int i = 0; i < 184; i++) {
		s32 want = 0;
		for (int k = 0; k < 4; k++) {
			want += (mem[183 + i + k] * resample_table[0][k] + 0x4000) >> 15;
		}
		// The clamp comes before the store since this value is the first tap of the next sample,
		// and an unclamped one would feed on into later outputs.
		mem[184 + i] = want < -32768 ? -32768 : want > 32767 ? 32767 : want;
		ASSERT_EQ(smp(368 + 2 * i), mem[184 + i]) << i;
	}
}

TEST(AudioResample, HalfPitchAlternatesRowsZeroAnd32)
{
	resetRspa();
	const u32 in = 1024;
	for (int i = 0; i < 200; i++) {
		smp(in + 2 * i) = 1000;
	}
	// The history equals the constant input, so every tap reads 1000 and the output depends on the
	// filter row alone.
	RESAMPLE_STATE st = { 1000, 1000, 1000, 1000 };
	// Pitch 0x4000 is half a sample per output: the fraction goes 0, 1/2, 0, 1/2, which selects
	// rows 0 and 32.
	aResampleImpl(0, 0x4000, st, in, 1);
	auto rowSum = [](int r) {
		s32 s = 0;
		for (int k = 0; k < 4; k++) {
			s += (1000 * resample_table[r][k] + 0x4000) >> 15;
		}
		return s;
	};
	for (int i = 0; i < 184; i++) {
		ASSERT_EQ(smp(368 + 2 * i), rowSum(i % 2 ? 32 : 0)) << i;
	}
	// 184 half steps are 92 whole samples, leaving a fraction of zero.
	EXPECT_EQ((u16)st[4], 0);
	// 92 samples advanced from 4 before the base, plus 4: 92 & 7 = 4.
	EXPECT_EQ(st[5], -12);
	EXPECT_EQ(st[8], 1000);
}

TEST(AudioEnvelope, RampReachesTargetAndHolds)
{
	resetRspa();
	for (int i = 0; i < 184; i++) {
		// 0x4000 is one half, so the expected output is half the volume: 110 gives 55.
		smp(2 * i) = 0x4000;
	}
	aSetVolumeImpl(A_VOL | A_LEFT, 100, 0x7FFF, 0);
	aSetVolumeImpl(0, 110, 8, 0);     // left: target 110, one unit per sample after >> 3
	aSetVolumeImpl(A_VOL, 0, 0, 0); // right: target 0 at once
	ENVMIX_STATE st = {};
	aEnvMixerImpl(A_INIT, &st, 0);
	// Volumes are kept in 16.16 fixed point. The ramp from 100 needs only ten of the 184 samples,
	// then must stay exactly on the target.
	EXPECT_EQ(st.vol[0], 110 << 16);
	EXPECT_EQ(st.rate[0], 0) << "cleared at the target";
	EXPECT_EQ(st.target[0], 110);
	EXPECT_EQ(st.dry, 0x7FFF);
	// Samples are taken in swapped pairs: sample 1 sees volume 101, sample 0 volume 102.
	auto gainOf = [](s32 v) { return (s16)((v * 0x7FFF + 0x4000) >> 15); };
	EXPECT_EQ(smp(1248 + 2), (gainOf(101) * 0x4000) >> 15);
	EXPECT_EQ(smp(1248 + 0), (gainOf(102) * 0x4000) >> 15);
	EXPECT_EQ(smp(1248 + 2 * 19), (gainOf(110) * 0x4000) >> 15);
	EXPECT_EQ(smp(1248 + 2 * 183), (gainOf(110) * 0x4000) >> 15);
	EXPECT_EQ(smp(1616 + 2 * 5), 0) << "right volume 0";
	EXPECT_EQ(smp(1984), 0) << "no wet gain";
}

TEST(AudioEnvelope, RampToFullVolumeStopsAtTheTargetWithoutWrapping)
{
	resetRspa();
	for (int i = 0; i < 184; i++) {
		smp(2 * i) = 0x4000;
	}
	// 1 to 32766 over 2208 samples: the last step would pass 2^31 in 16.16.
	aSetVolumeImpl(A_VOL | A_LEFT, 1, 0x7FFF, 0);
	// 118 and 0xB6DB are the high and low halves of one 16.16 rate. Shifted right by 3 it is about
	// 14.84 per sample, and 2208 such steps cover the 32765 between start and target.
	aSetVolumeImpl(0, 32766, 118, (s16)0xB6DB);
	aSetVolumeImpl(A_VOL, 0, 0, 0);
	ENVMIX_STATE st = {};
	// Twelve blocks of 184 make the 2208 samples of the ramp, and the thirteenth runs on after it.
	// Only the first passes A_INIT, as a later one would start the ramp again.
	for (int block = 0; block < 13; block++) {
		aEnvMixerImpl(block == 0 ? A_INIT : 0, &st, 0);
	}
	EXPECT_EQ(st.vol[0], 32766 << 16);
	EXPECT_EQ(st.rate[0], 0);
}

TEST(AudioAdpcm, ZeroFrameDecodesToZerosAndKeepsState)
{
	resetRspa();
	memset(rspa.buf.bytes + 2720, 0, 9);
	ADPCM_STATE st;
	for (int i = 0; i < 16; i++) {
		// If A_INIT let the old state through, 77 would show in the first 16 output samples and in
		// the state afterwards.
		st[i] = 77;
	}
	aADPCMdecImpl(A_INIT, st, 32, 2720, 401);
	// 32 samples are checked though only 32 bytes are requested: the output begins with the 16
	// samples of state, and the decoded frame follows them.
	for (int i = 0; i < 32; i++) {
		EXPECT_EQ(smp(400 + 2 * i), 0) << i;
	}
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(st[i], 0);
	}
}

TEST(AudioBounds, RequestsOutsideTheWorkMemoryChangeNothing)
{
	resetRspa();
	// A nonzero fill is needed to notice a refused clear, since zeros written over zeros would go
	// unseen.
	memset(rspa.buf.bytes, 0x5A, sizeof(rspa.buf.bytes));
	static u8 src[4096];
	s16 dst[2048];
	memset(dst, 0x11, sizeof(dst));
	s16 book[256] = { 1 };
	ADPCM_STATE ast = {};
	RESAMPLE_STATE rst = {};
	// Each request crosses an edge: here 3060 + 16 ends at 3076, past the 3072 bytes of work
	// memory. A refused request must do nothing at all, not a shortened part of its work.
	aClearBufferImpl(3060, 16);
	aClearBufferImpl(0, -1);
	aLoadBufferImpl(src, 3070, 8);
	aSaveBufferImpl(3068, dst, 16);
	aDMEMMoveImpl(0, 3064, 32);
	// The table takes 256 bytes, so 272 is too many. Had either load gone through, the 1 at
	// book[0] would appear in the table entry checked below.
	aLoadADPCMImpl(272, book);
	aLoadADPCMImpl(-16, book);
	// The output needs 32 bytes of state plus 64 decoded, and 3040 + 96 is beyond the end. In the
	// next call it is the nine-byte input frame at 3068 that does not fit.
	aADPCMdecImpl(A_INIT, ast, 64, 0, 3040);
	aADPCMdecImpl(A_INIT, ast, 32, 3068, 0);
	// At pitch 0xFFFF, 184 outputs consume nearly 368 input samples, or 736 bytes, far more than
	// remain after 2900.
	aResampleImpl(A_INIT, 0xFFFF, rst, 2900, 0);
	aResampleImpl(A_LOOP, 0x8000, rst, 8, 0);
	aMixImpl(0, 0x7FFF, 3000, 0);
	for (u32 i = 0; i < sizeof(rspa.buf.bytes); i++) {
		ASSERT_EQ(rspa.buf.bytes[i], 0x5A) << i;
	}
	EXPECT_EQ(rspa.adpcm_table[0][0][0], 0);
	EXPECT_EQ(dst[0], 0x1111);
	// 3056 + 16 is exactly 3072, so a bounds test that is one too strict fails here.
	aClearBufferImpl(3056, 16);
	EXPECT_EQ(rspa.buf.bytes[3071], 0) << "the last bytes are still reachable";
}

TEST(AudioAdpcm, PredictorsBeyondTheTablePredictNothing)
{
	resetRspa();
	s16 book[128];
	for (int i = 0; i < 128; i++) {
		// With these coefficients and a state of 1000, reading a table row would give a large
		// prediction. A 1 followed by 0 is possible only with no prediction from the state or from
		// the sample just decoded.
		book[i] = 2048;
	}
	aLoadADPCMImpl(256, book);
	ADPCM_STATE st;
	for (int i = 0; i < 16; i++) {
		st[i] = 1000;
	}
	u8 frame[9] = { 0x0C, 0x10, 0, 0, 0, 0, 0, 0, 0 }; // predictor 12, first code 1
	memcpy(rspa.buf.bytes + 2720, frame, 9);
	aADPCMdecImpl(0, st, 32, 2720, 400);
	EXPECT_EQ(smp(432), 1) << "the code alone";
	EXPECT_EQ(smp(434), 0);
}

// [SECTION] A scripted frame against the reference

TEST(AudioFrame, ScriptedFrameMatchesNumpyReference)
{
	resetRspa();
	u32 seed = 12345;
	auto rnd = [&seed](int lo, int hi) {
		// The fixed seed makes each run identical. The low eight bits are dropped because they
		// repeat quickly in a generator of this kind, and both lo and hi can be returned.
		seed = seed * 1103515245u + 12345u;
		return lo + (int)((seed >> 8) % (u32)(hi - lo + 1));
	};

	s16 book[64];
	for (int i = 0; i < 64; i++) {
		book[i] = (s16)rnd(-2600, 4000);
	}
	std::vector<u8> adpcm[2];
	for (auto &a : adpcm) {
		for (int f = 0; f < 16; f++) {
			// The book holds four predictors, 64 coefficients at 16 each, hence 0 to 3. Frame 5
			// asks for predictor 12 so that the reference comparison covers one outside the table.
			int pred = f == 5 ? 12 : rnd(0, 3);
			a.push_back((u8)((rnd(0, 11) << 4) | pred));
			for (int b = 0; b < 8; b++) {
				a.push_back((u8)rnd(0, 255));
			}
		}
	}
	ADPCM_STATE astate;
	for (auto &s : astate) {
		s = (s16)rnd(-3000, 3000);
	}
	const u16 pitch = 0x5B3D;
	// Three triples, one for each aSetVolumeImpl call below. The left volume climbs from 20000 by
	// 0x9000 >> 3, about 0.07 a sample, so it is still ramping after both frames and the rate in
	// the final state is tested.
	const s16 setvol[9] = { 20000, 0x6000, 0x2000, 26000, 0, (s16)0x9000, 9000, -1, (s16)0xF000 };
	const s16 rvol = 15000;
	const s16 mixgain = 0x5000;

	const std::string inPath = "audioframe" + std::to_string(getpid()) + ".in";
	const std::string outPath = "audioframe" + std::to_string(getpid()) + ".out";
	{
		// The block closes the file, which flushes it before the Python process opens it.
		std::ofstream f(inPath);
		f << "book";
		for (s16 v : book) {
			f << ' ' << v;
		}
		for (int k = 0; k < 2; k++) {
			f << "\nadpcm" << k;
			for (u8 v : adpcm[k]) {
				// Without the cast a u8 is written as a character, not as a number.
				f << ' ' << (int)v;
			}
		}
		f << "\nadpcmstate";
		for (s16 v : astate) {
			f << ' ' << v;
		}
		f << "\npitch " << pitch << "\nsetvol";
		for (s16 v : setvol) {
			f << ' ' << v;
		}
		f << "\nrvol " << rvol << "\nmixgain " << mixgain << "\n";
	}
	std::string cmd = python() + " " + sourceDir() + "/tests/port/src/audio/audiocmd_ref.py " + inPath + " " + outPath;
	ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
	auto ref = readFields(outPath);
	remove(inPath.c_str());
	remove(outPath.c_str());

	// The same script through the commands.
	RESAMPLE_STATE rstate = {};
	ENVMIX_STATE env = {};
	aSetVolumeImpl(A_VOL | A_LEFT, setvol[0], setvol[1], setvol[2]);
	aSetVolumeImpl(0, setvol[3], setvol[4], setvol[5]);
	aSetVolumeImpl(A_VOL, setvol[6], setvol[7], setvol[8]);
	for (int frame = 0; frame < 2; frame++) {
		u8 init = frame == 0 ? A_INIT : 0;
		if (frame == 0) {
			aClearBufferImpl(0, 3072);
		}
		// Four outputs of 368 bytes, at 1248, 1616, 1984 and 2352, are cleared together. 1248 +
		// 1472 stops at 2720, where the compressed input is loaded.
		aClearBufferImpl(1248, 1472);
		aLoadADPCMImpl(128, book);
		aLoadBufferImpl(adpcm[frame].data(), 2720, (u16)adpcm[frame].size());
		aADPCMdecImpl(init, astate, 16 * 32, 2720, 400);
		// The decoder wrote its 16 state samples at 400, so new samples begin 32 bytes later at
		// 432.
		aResampleImpl(init, pitch, rstate, 432, 0);
		aEnvMixerImpl(init, &env, rvol);
		// The wet outputs are mixed back into the dry ones, left into 1248 and right into 1616,
		// before the two are interleaved.
		aMixImpl(0, mixgain, 1984, 1248);
		aMixImpl(0, mixgain, 2352, 1616);
		aInterleaveImpl();
		s16 out[368];
		aSaveBufferImpl(0, out, 736);

		const auto &want = ref["frame" + std::to_string(frame)];
		ASSERT_EQ(want.size(), 368u);
		int differ = 0;
		for (int i = 0; i < 368; i++) {
			// All differences are counted, but only the first five are printed.
			if (out[i] != want[i] && differ++ < 5) {
				ADD_FAILURE() << "frame " << frame << " sample " << i << ": " << out[i] << " != " << want[i];
			}
		}
		EXPECT_EQ(differ, 0);
	}
	// The end states are compared as well, because an error there might not be heard until the
	// following frame.
	std::vector<long> a(astate, astate + 16), r(rstate, rstate + 16);
	EXPECT_EQ(a, ref["adpcmstate"]);
	EXPECT_EQ(r, ref["resamplestate"]);
	std::vector<long> e = { env.vol[0], env.vol[1], env.rate[0], env.rate[1], env.target[0], env.target[1], env.dry,
		env.wet };
	EXPECT_EQ(e, ref["envstate"]);

	// The frame is not silent: the script exercises every stage.
	long peak = 0;
	for (long v : ref["frame1"]) {
		peak = std::max(peak, labs(v));
	}
	EXPECT_GT(peak, 100);
}

// [SECTION] MP3 blocks

std::vector<u8> readBytes(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	return std::vector<u8>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The samples of a 16-bit PCM WAV file.
std::vector<s16> wavSamples(const std::string &path)
{
	std::vector<u8> w = readBytes(path);
	// The RIFF header takes 12 bytes, and chunks with an 8-byte header each come after it.
	size_t pos = 12;
	while (pos + 8 <= w.size()) {
		u32 len = w[pos + 4] | (w[pos + 5] << 8) | (w[pos + 6] << 16) | ((u32)w[pos + 7] << 24);
		if (memcmp(&w[pos], "data", 4) == 0) {
			// The stated length is limited to what the file really holds, so an overstated one
			// cannot cause a read past the end.
			size_t n = std::min<size_t>(len, w.size() - pos - 8) / 2;
			std::vector<s16> out(n);
			memcpy(out.data(), &w[pos + 8], n * 2);
			return out;
		}
		// RIFF chunks are padded to an even length: one of 5 bytes is followed by the next 14
		// bytes on.
		pos += 8 + len + (len & 1);
	}
	return {};
}

// A one-second 440 Hz sine at 22,050 Hz mono, encoded by lame (no info
// frame) and decoded by mpg123 without gap removal for reference.
class Mp3Sine : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		std::vector<s16> pcm(22050);
		for (size_t i = 0; i < pcm.size(); i++) {
			pcm[i] = (s16)lrint(12000.0 * sin(2.0 * M_PI * 440.0 * (double)i / 22050.0));
		}
		// Tests run in parallel in one folder: the files carry the process id.
		const std::string name = "mp3sine" + std::to_string(getpid());
		{
			std::ofstream f(name + ".raw", std::ios::binary);
			f.write((const char *)pcm.data(), (std::streamsize)(pcm.size() * 2));
		}
		const std::string lame = "lame -r -s 22.05 --bitwidth 16 --signed --little-endian -m m -t -b 32 "
								 "--resample 22.05 --quiet " + name + ".raw " + name + ".mp3 2>/dev/null";
		const std::string mpg123 = "mpg123 --no-gapless -q -w " + name + ".wav " + name + ".mp3";
		// The outcome is only stored here and asserted in SetUp, so that each test reports missing
		// tools itself.
		s_encoded = system(lame.c_str()) == 0 && system(mpg123.c_str()) == 0;
		s_mp3 = readBytes(name + ".mp3");
		s_ref = wavSamples(name + ".wav");
		for (const char *ext : { ".raw", ".mp3", ".wav" }) {
			remove((name + ext).c_str());
		}
	}
	void SetUp() override
	{
		ASSERT_TRUE(s_encoded) << "lame and mpg123 (scripts/setup.sh installs them)";
		ASSERT_GT(s_mp3.size(), 1000u);
		ASSERT_EQ(s_ref.size() % 576, 0u) << "MPEG-2 layer III frames of 576 samples";
	}
	static bool s_encoded;
	static std::vector<u8> s_mp3;
	static std::vector<s16> s_ref;
};

bool Mp3Sine::s_encoded = false;
std::vector<u8> Mp3Sine::s_mp3;
std::vector<s16> Mp3Sine::s_ref;

TEST_F(Mp3Sine, BlocksOf580ThenSilenceAgreeWithMpg123)
{
	const size_t frames = s_ref.size() / 576;
	s16 out[580];
	int maxDiff = 0;
	for (size_t f = 0; f < frames; f++) {
		// The 0x55 fill keeps samples that were never written from passing as silence.
		memset(out, 0x55, sizeof(out));
		aPlayMP3Impl(s_mp3.data(), (u32)s_mp3.size(), out, f == 0);
		for (int i = 0; i < 576; i++) {
			// Each call yields one frame of 576 samples, so block f lines up with the reference at
			// f * 576.
			maxDiff = std::max(maxDiff, abs(out[i] - s_ref[f * 576 + i]));
		}
		for (int i = 576; i < 580; i++) {
			ASSERT_EQ(out[i], 0) << "block " << f << " is zero-filled to 580";
		}
	}
	EXPECT_LE(maxDiff, 1) << "within rounding";
	for (int extra = 0; extra < 3; extra++) {
		memset(out, 0x55, sizeof(out));
		aPlayMP3Impl(s_mp3.data(), (u32)s_mp3.size(), out, 0);
		for (int i = 0; i < 580; i++) {
			ASSERT_EQ(out[i], 0) << "past the end";
		}
	}

	// A new data pointer restarts the decoder.
	std::vector<u8> copy = s_mp3;
	// The bytes are identical and the restart argument is 0, so only the changed address can bring
	// back the first frame.
	aPlayMP3Impl(copy.data(), (u32)copy.size(), out, 0);
	for (int i = 0; i < 576; i++) {
		ASSERT_LE(abs(out[i] - s_ref[i]), 1) << i;
	}
}

TEST_F(Mp3Sine, PartialLastFrameEndsTheStream)
{
	const size_t frames = s_ref.size() / 576;
	// Twenty bytes less leaves the last frame incomplete and the earlier ones whole.
	const u32 cut = (u32)s_mp3.size() - 20;
	s16 out[580];
	size_t audible = 0;
	for (size_t f = 0; f < frames + 5; f++) {
		aPlayMP3Impl(s_mp3.data(), cut, out, f == 0);
		bool silent = true;
		for (int i = 0; i < 580; i++) {
			silent = silent && out[i] == 0;
		}
		if (!silent) {
			// Equality holds only while every block so far had sound, so a silent block in the
			// middle fails as soon as sound returns.
			ASSERT_EQ(audible, f) << "no sound after the stream ended";
			audible++;
		}
	}
	EXPECT_EQ(audible, frames - 1);
}

TEST_F(Mp3Sine, DecoderSkipsJunkAndReportsFrames)
{
	// The 0xFF looks like the start of a frame sync, but the 0x00 after it lacks the remaining
	// sync bits, so the search has to go on to offset 7.
	std::vector<u8> data = { 'j', 'u', 'n', 'k', 0xFF, 0x00, 0x12 };
	data.insert(data.end(), s_mp3.begin(), s_mp3.end());
	mp3dec_t dec;
	mp3dec_init(&dec);
	static mp3d_sample_t pcm[MINIMP3_MAX_SAMPLES_PER_FRAME];
	mp3dec_frame_info_t info;
	int n = mp3dec_decode_frame(&dec, data.data(), (int)data.size(), pcm, &info);
	EXPECT_EQ(n, 576);
	EXPECT_EQ(info.frame_offset, 7);
	// frame_bytes counts the skipped junk too. A frame of 32 kbit/s at 22,050 Hz is 72 * 32000 /
	// 22050, about 104 bytes.
	EXPECT_GT(info.frame_bytes, 7 + 100);
	EXPECT_EQ(info.channels, 1);
	EXPECT_EQ(info.hz, 22050);
	EXPECT_EQ(info.layer, 3);
	EXPECT_EQ(info.bitrate_kbps, 32);
	for (int i = 0; i < 576; i++) {
		ASSERT_LE(abs(pcm[i] - s_ref[i]), 1);
	}

	// Nothing but junk: all of it is skipped. A partial frame: nothing is.
	const u8 junk[16] = { 1, 2, 3 };
	// Both calls return 0 samples, and frame_bytes tells them apart: 16 means drop these bytes,
	// while 0 means keep them and supply more.
	EXPECT_EQ(mp3dec_decode_frame(&dec, junk, sizeof(junk), pcm, &info), 0);
	EXPECT_EQ(info.frame_bytes, 16);
	EXPECT_EQ(mp3dec_decode_frame(&dec, s_mp3.data(), 50, pcm, &info), 0);
	EXPECT_EQ(info.frame_bytes, 0);
}

} // namespace
