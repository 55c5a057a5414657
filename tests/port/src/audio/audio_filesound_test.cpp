// The file-sound mixer: levels, loops, envelopes, echo, events and slots
// on synthetic PCM; loading WAVs of every shape to the output format; the
// WAV and Ogg Vorbis decoders against the reference tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio.h"
#include "audio_fixture.h"
#include "lib/sndplayer.h"

using namespace audiofix;

namespace {

// Playback moves on as mix() pulls frames, with no device or clock, so a test can read a sound's
// state at an exact frame. The sounds belong to the process and not to the fixture, hence the
// reset at both ends of a test.
class FileSounds : public ::testing::Test {
protected:
	void SetUp() override { audioFileSoundsReset(); }
	void TearDown() override { audioFileSoundsReset(); }

	// The defaults make a one-shot sound at full volume and centre pan, without envelope or echo,
	// so a test sets just the fields it checks.
	struct Start {
		u16 volume = 32767;
		u8 pan = 64;
		f32 pitch = 1.0f;
		u8 samplePan = 64;
		u8 sampleVolume = 127;
		s32 hasLoop = 0;
		u32 loopStart = 0, loopEnd = 0, loopCount = 0;
		s32 hasEnvelope = 0;
		u32 attackUs = 0, decayUs = 0, releaseUs = 0;
		s32 attackVol = 127, decayVol = 127;
		u8 fxmix = 0, fxbus = 0;
	};
	// The variable behind handle is set to null when the sound ends, so it must live as long as
	// the sound.
	sndstate *start(const std::string &path, const Start &s, sndstate **handle = nullptr)
	{
		return audioStartFileSound(path.c_str(), s.volume, s.pan, s.pitch, 1.0f, s.samplePan, s.sampleVolume, 0,
			s.hasLoop, s.loopStart, s.loopEnd, s.loopCount, s.hasEnvelope, s.attackUs, s.decayUs, s.releaseUs,
			s.attackVol, s.decayVol, s.fxmix, s.fxbus, 0, handle);
	}
	// Mixes n frames into silence; returns the interleaved result.
	static std::vector<s16> mix(u32 n)
	{
		std::vector<s16> out(n * 2, 0);
		// A block holds at most 4096 frames, and the offset doubles for two samples a frame:
		// 100000 frames make 24 full blocks and one of 1696.
		for (u32 at = 0; at < n; at += 4096) {
			u32 k = n - at < 4096 ? n - at : 4096;
			audioMixFileSoundsInto(out.data() + at * 2, k);
		}
		return out;
	}
	// A stereo 22050 Hz ramp: frame i holds i on both sides.
	static std::string ramp(u32 frames)
	{
		// The file has the output's own rate, so at pitch 1 one source frame gives one output
		// frame and a sample names the frame it came from. More than 32768 frames would not fit a
		// short.
		std::vector<short> s;
		for (u32 i = 0; i < frames; i++) {
			s.push_back((short)i);
			s.push_back((short)i);
		}
		std::string path = local("ramp" + std::to_string(frames) + ".wav");
		writeWav16(path, 2, 22050, s);
		return path;
	}
	static std::string level(short v, u32 frames)
	{
		// The name holds the level but not the length, so a second call with the same level
		// overwrites the first file.
		std::string path = local("level" + std::to_string(v) + ".wav");
		writeWav16(path, 2, 22050, std::vector<short>(frames * 2, v));
		return path;
	}
};

TEST_F(FileSounds, CentrePanPlaysAtFullLevelOnBothSides)
{
	ASSERT_NE(nullptr, start(level(10000, 64), Start{}));
	std::vector<s16> out = mix(32);
	// Each side is 2 x its pan share, capped at 1: 126/127 and 1.
	EXPECT_EQ(9921, out[0]);
	// Pan 64 gives the right 64/127, which doubled passes 1 and is capped. The left has the other
	// 63/127: 10000 x 126/127 gives 9921.
	EXPECT_EQ(10000, out[1]);
}

TEST_F(FileSounds, LoopCountsWrapThatOftenThenPlayToTheEnd)
{
	const std::string path = ramp(100);
	struct Case {
		const char *name;
		u32 start, end, count;
		std::vector<s32> expect; // the source frames read, in order
	};
	// Runs are half-open, as the loop bounds are: { 0, 60 }, { 20, 60 } lists 0 to 59, then 20 to
	// 59.
	auto seq = [](std::initializer_list<std::pair<s32, s32>> runs) {
		std::vector<s32> v;
		for (auto r : runs) {
			for (s32 i = r.first; i < r.second; i++) {
				v.push_back(i);
			}
		}
		return v;
	};
	// The count is the number of jumps back, so count 2 plays the loop body three times: 60 + 40 +
	// 40 + 40 = 180 frames. A loop whose start is not below its end holds no frames, and the file
	// plays straight through.
	Case cases[] = {
		{ "count 2", 20, 60, 2, seq({ { 0, 60 }, { 20, 60 }, { 20, 60 }, { 60, 100 } }) },
		{ "count 0 plays through", 20, 60, 0, seq({ { 0, 100 } }) },
		{ "start at end never wraps", 60, 60, 5, seq({ { 0, 100 } }) },
		{ "start past end never wraps", 70, 60, 5, seq({ { 0, 100 } }) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		audioFileSoundsReset();
		Start s;
		s.pan = 0; // left only, at exactly 1
		s.hasLoop = 1;
		s.loopStart = c.start;
		s.loopEnd = c.end;
		s.loopCount = c.count;
		sndstate *h = nullptr;
		ASSERT_NE(nullptr, start(path, s, &h));
		std::vector<s16> out = mix((u32)c.expect.size() + 50);
		for (size_t i = 0; i < c.expect.size(); i++) {
			ASSERT_EQ(c.expect[i], out[i * 2]) << i;
		}
		for (size_t i = c.expect.size(); i < c.expect.size() + 50; i++) {
			ASSERT_EQ(0, out[i * 2]) << i;
		}
		EXPECT_EQ(nullptr, h); // released at the end of its data
		EXPECT_EQ(0, audioFileSoundsActive());
	}
	audioFileSoundsReset();
	Start s;
	s.hasLoop = 1;
	s.loopStart = 20;
	s.loopEnd = 60;
	// This count loops without end: after 100000 frames the 100-frame file still reports state 1.
	s.loopCount = 0xFFFFFFFFu;
	sndstate *h = start(path, s);
	mix(100000);
	EXPECT_EQ(1, audioFileSoundGetState(h));
}

TEST_F(FileSounds, StopFadesFromTheReachedLevelOverTheReleaseScaledByPitch)
{
	// At centre pan the right side is 2 x 64/127 of the level, capped at 1.
	auto right = [](double scale) { return 20000.0 * std::min(1.0, 2.0 * 64 / 127 * scale); };
	Start s;
	s.hasEnvelope = 1;
	s.releaseUs = 100000;
	sndstate *h = nullptr;
	// Two seconds of source outlast the 100 + 1000 + 2205 frames mixed below, so it is the fade
	// that ends the sound, not the end of its data.
	ASSERT_NE(nullptr, start(level(20000, 44100), s, &h));
	audiofilesoundinfo info;
	ASSERT_TRUE(audioFileSoundInfo(h, &info));
	EXPECT_EQ(2205u, info.release_frames);
	mix(100);
	audioFileSoundStop(h);
	EXPECT_EQ(2, audioFileSoundGetState(h));
	std::vector<s16> out = mix(1000);
	// The gain falls in a straight line: at frame 100 the scale is 1 - 100/2205 = 0.9546, about
	// 19243 on the right.
	for (u32 i = 0; i < 1000; i += 100) {
		EXPECT_NEAR(right(1.0 - i / 2205.0), out[i * 2 + 1], 2.0) << i;
	}
	f32 reached = audioFileSoundEnvelopeScaleOf(h);
	EXPECT_NEAR(1.0 - 1000 / 2205.0, reached, 1e-4);
	audioFileSoundStop(h); // again: from the reached level, over the whole length
	ASSERT_TRUE(audioFileSoundInfo(h, &info));
	EXPECT_EQ(0u, info.release_elapsed_frames);
	EXPECT_FLOAT_EQ(reached, info.release_start_scale);
	// This is the whole second release, so the sound ends within this mix and h becomes null.
	// Halfway, at frame 1102, the scale is about 0.5465 / 2 = 0.273.
	out = mix(2205);
	EXPECT_NEAR(right(reached), out[1], 2.0);
	EXPECT_NEAR(right(reached * (1.0 - 1102 / 2205.0)), out[1102 * 2 + 1], 2.0);
	EXPECT_EQ(nullptr, h);

	s.pitch = 2.0f;
	h = start(level(20000, 44100), s);
	ASSERT_TRUE(audioFileSoundInfo(h, &info));
	EXPECT_EQ(1103u, info.release_frames); // 1102.5 rounded
	// Without an envelope release a stop frees the slot at once.
	Start plain;
	sndstate *p = start(level(20000, 100), plain);
	// The general sound calls take a file sound's handle too, and its state can still be read
	// after the stop.
	audioStop(p);
	EXPECT_EQ(0, sndGetState(p));
}

TEST_F(FileSounds, EchoKeepsTheMixPathActiveUntilItsLinesHoldZeros)
{
	for (u8 bus : { 0, 1 }) {
		SCOPED_TRACE(bus);
		audioFileSoundsReset();
		Start s;
		s.fxmix = 127;
		s.fxbus = bus;
		ASSERT_NE(nullptr, start(level(16000, 200), s));
		// The 200 source frames end inside this block, so from here on the echo alone keeps the
		// mix path active.
		std::vector<s16> out = mix(4096);
		EXPECT_EQ(0, audioFileSoundsActive());
		EXPECT_EQ(1, audioFileSoundFxActive());
		// The first repeat comes one line later at the bus's return gain.
		out = mix(4096);
		// The level of 16000 returns at 0.5 on bus 1 and at 0.42 on bus 0: 16000 x 0.42 = 6720.
		EXPECT_NEAR(bus ? 8000 : 6720, out[1], 60);
		s32 blocks = 0;
		// The bound of 100 blocks turns an echo that never dies away into a failed check instead
		// of a hang.
		while (audioFileSoundFxActive() && blocks < 100) {
			mix(4096);
			blocks++;
		}
		EXPECT_EQ(0, audioFileSoundFxActive());
		EXPECT_GT(blocks, 3);
		// Once the echo reports itself inactive no tail may be left, or ending the mix path would
		// cut it off.
		out = mix(4096);
		for (s16 v : out) {
			ASSERT_EQ(0, v);
		}
	}
}

TEST_F(FileSounds, EventsChangeTheSoundAndUnknownHandlesAreIgnored)
{
	sndstate *h = start(level(1000, 1000), Start{});
	ASSERT_NE(nullptr, h);
	f32 two = 2.0f;
	s32 bits;
	// The pitch event carries the bits of a float in its integer; a plain conversion would send
	// the number 2 instead.
	memcpy(&bits, &two, 4);
	struct {
		s16 type;
		s32 data;
	} events[] = { { AL_SNDP_PAN_EVT, 500 }, { AL_SNDP_VOL_EVT, 16384 }, { AL_SNDP_PITCH_EVT, bits },
		{ AL_SNDP_FXMIX_EVT, 300 }, { AL_SNDP_FXBUS_EVT, 7 }, { AL_SNDP_SURROUND_EVT, 0 } };
	// Values out of range are not stored as given: pan 500 ends at 127, and bus 7 leaves the sound
	// on bus 0.
	for (const auto &e : events) {
		audioPostEvent(h, e.type, e.data);
	}
	audiofilesoundinfo info;
	ASSERT_TRUE(audioFileSoundInfo(h, &info));
	EXPECT_EQ(127, info.pan);
	EXPECT_EQ(16384, info.volume);
	EXPECT_FLOAT_EQ(2.0f, info.step);
	EXPECT_EQ(127, info.effective_fxmix); // 255 clamped, then the surround bit cleared
	EXPECT_EQ(0, h->fxbus);
	// This handle is the test's own and not one of the mixer's slots, so the mixer must not claim
	// it.
	sndstate stray = {};
	audioPostEvent(&stray, AL_SNDP_STOP_EVT, 0);
	EXPECT_EQ(0, audioFileSoundOwnsHandle(&stray));
	audioPostEvent(h, AL_SNDP_END_EVT, 0);
	EXPECT_EQ(0, sndGetState(h));
}

TEST_F(FileSounds, ThirtyTwoSlotsThenNullAndFailedLoadsGiveNull)
{
	const std::string path = level(100, 100);
	// Nothing is mixed between the starts, so no sound ends and the 32 slots stay taken. The next
	// start is refused instead of taking over a slot.
	for (s32 i = 0; i < 32; i++) {
		ASSERT_NE(nullptr, start(path, Start{})) << i;
	}
	EXPECT_EQ(nullptr, start(path, Start{}));
	// Frees the slots first, so that the nulls below come from failed loads and not from a full
	// table.
	audioFileSoundsReset();
	writeFile(local("junk.wav"), { 'R', 'I', 'F', 'F', 1, 2, 3 });
	EXPECT_EQ(nullptr, start(local("junk.wav"), Start{}));
	EXPECT_EQ(nullptr, start("missing.wav", Start{}));
}

TEST(FileSoundLoading, WavsOfEveryShapeBecomeStereo22050)
{
	struct Case {
		const char *name;
		int channels, bits, rate, frames;
		bool sox;
		u32 expectFrames;
	} cases[] = {
		{ "mono 16-bit 22050", 1, 16, 22050, 22050, false, 22050 },
		{ "stereo 16-bit 22050", 2, 16, 22050, 1000, false, 1000 },
		{ "mono 8-bit 11025", 1, 8, 11025, 11025, false, 22050 },
		{ "stereo 16-bit 44100 gives half", 2, 16, 44100, 44100, false, 22050 },
		{ "mono 16-bit 44100 by sox", 1, 16, 44100, 44100, true, 22050 },
		{ "stereo 8-bit 11025 by sox", 2, 8, 11025, 5000, true, 10000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string path = local("shape_") + std::to_string(c.channels) + "_" + std::to_string(c.bits) + "_" +
			std::to_string(c.rate) + (c.sox ? "_sox" : "") + ".wav";
		if (c.sox) {
			// GTEST_SKIP leaves the whole test, not just this case; the four cases without sox
			// come first and are still checked.
			if (!tool("sox")) {
				GTEST_SKIP() << "sox is not installed";
			}
			// sox converts a 22050 Hz mono source of the same length.
			const std::string src = local("sox_src.wav");
			// The source must last as long as the result: 5000 frames at 11025 Hz need 10000 at
			// 22050 Hz. The largest product, 44100 x 22050 = 972405000, still fits an int.
			ASSERT_TRUE(makeWav(src, 1, 16, 22050, c.frames * 22050 / c.rate, 440));
			std::string cmd = "sox '" + src + "' -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) +
				" -b " + std::to_string(c.bits) + " '" + path + "'";
			ASSERT_EQ(0, system(cmd.c_str()));
		} else {
			ASSERT_TRUE(makeWav(path, c.channels, c.bits, c.rate, c.frames, 440));
		}
		s16 *pcm = nullptr;
		u32 frames = 0;
		s32 rate = 0;
		ASSERT_EQ(1, audioLoadFilePcmStereo22050(path.c_str(), &pcm, &frames, &rate));
		// The rate reported is the file's own, although the samples come back at 22050 Hz.
		EXPECT_EQ(c.rate, rate);
		EXPECT_NEAR((double)c.expectFrames, (double)frames, 16.0);
		// The 440 Hz sine survives at about half scale on the left.
		s32 peak = 0;
		// The second quarter lies clear of both ends of the file, and even the 1000-frame case has
		// about five periods of the sine there.
		for (u32 i = frames / 4; i < frames / 2; i++) {
			peak = std::max(peak, (s32)abs(pcm[i * 2]));
		}
		// One 8-bit step is 256 in 16-bit units, hence the wider tolerance.
		EXPECT_NEAR(16383, peak, c.bits == 8 ? 700 : 400);
		free(pcm);
	}
}

TEST(FileSoundLoading, LoopPointsConvertToOutputFrames)
{
	const std::string path = local("loop44.wav");
	ASSERT_TRUE(makeWav(path, 1, 16, 44100, 44100, 440));
	// The loop points 1001 and 44100 count frames of the 44100 Hz source. The output has half as
	// many, so the end lands on 22050, the end of the data.
	sndstate *h = audioStartFileSound(path.c_str(), 32767, 64, 1, 1, 64, 127, 0, 1, 1001, 44100, 3, 0, 0, 0, 0, 127,
			127, 0, 0, 0, nullptr);
	audiofilesoundinfo info;
	ASSERT_TRUE(audioFileSoundInfo(h, &info));
	EXPECT_EQ(501u, info.loop_start_frame); // 500.5 rounds up
	EXPECT_EQ(info.frames, info.loop_end_frame);
	EXPECT_TRUE(info.has_loop);
	// This test has no fixture to reset the mixer, so it must not leave its sound to the next one.
	audioFileSoundsReset();
}

TEST(Decoders, OggDecodesToTheSamplesOfOggdecAndWavDecoderRefusesIt)
{
	if (!tool("oggenc") || !tool("oggdec")) {
		GTEST_SKIP() << "vorbis-tools is not installed";
	}
	const std::string src = local("src.wav"), ogg = local("tone.ogg"), refWav = local("ref.wav");
	ASSERT_TRUE(makeWav(src, 2, 16, 44100, 44100, 660));
	ASSERT_EQ(0, system(("oggenc -Q -q 3 -o " + ogg + " " + src + " && oggdec -Q -o " + refWav + " " + ogg).c_str()));
	Pcm ref = readWav(refWav);
	ASSERT_EQ(2, ref.channels);
	s32 ch = 0, rate = 0;
	s16 *out = nullptr;
	s32 frames = audioDecodeOggFile(ogg.c_str(), &ch, &rate, &out);
	ASSERT_GT(frames, 0);
	EXPECT_EQ(2, ch);
	EXPECT_EQ(44100, rate);
	// The lengths must agree before the memcmp, which reads as many bytes from out as the
	// reference holds.
	ASSERT_EQ(ref.frames(), (size_t)frames);
	EXPECT_EQ(0, memcmp(ref.samples.data(), out, ref.samples.size() * 2));
	free(out);

	// out still holds the pointer just freed, so the null below shows that a refused file clears
	// it.
	EXPECT_EQ(-1, audioDecodeWavFile(ogg.c_str(), &ch, &rate, &out));
	EXPECT_EQ(nullptr, out);
	std::vector<unsigned char> oggBytes = readFile(ogg);
	EXPECT_EQ(-1, audioDecodeWavMemory(oggBytes.data(), (s32)oggBytes.size(), &ch, &rate, &out));
	std::vector<unsigned char> wav = readFile(src);
	EXPECT_EQ(-1, audioDecodeOggMemory(wav.data(), (s32)wav.size(), &ch, &rate, &out));
	// A stream cut to a fiftieth of its bytes is refused as a whole, as are null data and a zero
	// length below.
	EXPECT_EQ(-1, audioDecodeOggMemory(oggBytes.data(), (s32)oggBytes.size() / 50, &ch, &rate, &out));
	EXPECT_EQ(-1, audioDecodeWavMemory(nullptr, 10, &ch, &rate, &out));
	EXPECT_EQ(-1, audioDecodeWavMemory(wav.data(), 0, &ch, &rate, &out));
}

TEST(Decoders, WavKeepsChannelsAndRateAndWidensEightBits)
{
	struct {
		int channels, bits, rate, frames;
	} cases[] = { { 1, 8, 11025, 500 }, { 2, 16, 44100, 700 }, { 1, 16, 22050, 300 } };
	for (const auto &c : cases) {
		std::string path = local("dec_") + std::to_string(c.channels) + "_" + std::to_string(c.bits) + ".wav";
		ASSERT_TRUE(makeWav(path, c.channels, c.bits, c.rate, c.frames, 300));
		std::vector<unsigned char> bytes = readFile(path);
		for (bool fromFile : { false, true }) {
			s32 ch = 0, rate = 0;
			s16 *out = nullptr;
			s32 frames = fromFile ? audioDecodeWavFile(path.c_str(), &ch, &rate, &out)
					: audioDecodeWavMemory(bytes.data(), (s32)bytes.size(), &ch, &rate, &out);
			// The result counts frames, not samples: the 700 stereo frames return 700, with 1400
			// samples in out.
			EXPECT_EQ(c.frames, frames) << path;
			EXPECT_EQ(c.channels, ch);
			EXPECT_EQ(c.rate, rate);
			if (c.bits == 16 && out) {
				Pcm ref = readWav(path);
				EXPECT_EQ(0, memcmp(ref.samples.data(), out, ref.samples.size() * 2));
			}
			free(out);
		}
	}
}

TEST(Decoders, ChunkLengthsBeyondTheDataAreCutOrRefusedBeforeAnythingIsAllocated)
{
	std::vector<short> tone(200, 1234);
	const std::string path = local("claims.wav");
	writeWav16(path, 1, 22050, tone);
	std::vector<unsigned char> wav = readFile(path);
	struct {
		const char *name;
		size_t at;   // offset of the length to patch
		s32 frames;  // -1 refused
	} cases[] = { { "data chunk claiming 3 GB is cut to what is there", 40, 200 },
		{ "fmt chunk claiming 3 GB is refused", 16, -1 } };
	for (const auto &c : cases) {
		std::vector<unsigned char> b = wav;
		// The length is little-endian, so these bytes read 0xC0000000, about 3 GB, which is
		// negative as a signed 32-bit number.
		b[c.at] = 0x00, b[c.at + 1] = 0x00, b[c.at + 2] = 0x00, b[c.at + 3] = 0xC0;
		s32 ch = 0, rate = 0;
		s16 *out = nullptr;
		EXPECT_EQ(c.frames, audioDecodeWavMemory(b.data(), (s32)b.size(), &ch, &rate, &out)) << c.name;
		if (out) {
			EXPECT_EQ(1234, out[199]);
		}
		// out is null in the refused case, which free accepts.
		free(out);
	}
}

} // namespace
