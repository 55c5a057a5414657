/*
 * The mod music player on files made by the standard tools (sox, lame,
 * oggenc; mpg123 -w as the reference decoder): which decoder an ending
 * picks, the output's length and content, and the edge list of play, rate,
 * seek, mix, finish and stop, with the sequenced music's volume silenced and
 * given back.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "audio.h"
#include "audio_fixture.h"
#include "lib/music.h"
#include "log_fixture.h"
#include "mods/modmusic_internal.h"

namespace {

class ModMusic : public ::testing::Test {
protected:
	void SetUp() override
	{
		modMusicResetForTest();
		g_AudioEngineReady = 1;
		audioSetMasterVolume(1.0f);
		audioSetMusicVolume(1.0f);
	}
	void TearDown() override
	{
		modMusicResetForTest();
		g_AudioEngineReady = 0;
	}

	/* A 16-bit stereo WAV at 22050 Hz of `frames` frames holding `left` and `right` throughout. */
	std::string flatWav(const std::string &name, u32 frames, short left, short right)
	{
		std::vector<short> s;
		for (u32 i = 0; i < frames; i++) {
			s.push_back(left);
			s.push_back(right);
		}
		const std::string path = audiofix::local(name);
		audiofix::writeWav16(path, 2, 22050, s);
		return path;
	}

	/* The frames one mix block after another consumes until the track finishes (at most `limit` blocks). */
	u32 framesUntilFinished(u32 block, u32 limit)
	{
		std::vector<s16> out(block * 2);
		u32 total = 0;
		for (u32 i = 0; i < limit && modMusicIsPlaying(); i++) {
			std::fill(out.begin(), out.end(), 0);
			modMusicMixInto(out.data(), block);
			total += block;
		}
		return total;
	}
};

/* lame's 10 s stereo file at 44.1 kHz; "" when a tool is missing. */
std::string lameTone(const std::string &name, int seconds)
{
	const std::string wav = audiofix::local(name + ".wav"), mp3 = audiofix::local(name + ".mp3");
	const std::string cmd = "sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth " + std::to_string(seconds)
		+ " sine 440 sine 660 vol 0.5 && lame --quiet -b 128 '" + wav + "' '" + mp3 + "'";
	return system(cmd.c_str()) == 0 ? mp3 : "";
}

TEST(ModMusicDecode, TheEndingAfterTheLastDotPicksTheDecoder)
{
	const struct {
		const char *path;
		s32 kind;
	} cases[] = {
		{ "track.MP3", MODMUSIC_KIND_MP3 },
		{ "music/a.b/track.mp3", MODMUSIC_KIND_MP3 },
		{ "track.Ogg", MODMUSIC_KIND_OGG },
		{ "track.mp3.bak", MODMUSIC_KIND_WAV },
		{ "track", MODMUSIC_KIND_WAV },
		{ "track.mp33", MODMUSIC_KIND_WAV },
		{ "track.wav", MODMUSIC_KIND_WAV },
		{ "pack.qvsong::song.mp3", MODMUSIC_KIND_MP3 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.kind, modMusicKindForPath(c.path)) << c.path;
	}
}

TEST_F(ModMusic, TenSecondsOfLameMp3GiveTenSecondsOfOutputLikeTheReferenceDecoder)
{
	const std::string mp3 = lameTone("ten", 10);
	ASSERT_FALSE(mp3.empty()) << "sox and lame are installed by scripts/setup.sh";
	u32 samples = 0;
	s32 rate = 0;
	s16 *pcm = modMusicLoadAudioPcm22050(mp3.c_str(), &samples, &rate);
	ASSERT_NE(nullptr, pcm);
	EXPECT_EQ(220500u * 2, samples) << "the information frame's delay and padding are left out";
	EXPECT_EQ(44100, rate);

	// mpg123's own output, resampled by sox, is the same sound sample for sample.
	const std::string ref = audiofix::local("ten_ref.wav"), ref22 = audiofix::local("ten_ref22.wav");
	ASSERT_EQ(0, system(("mpg123 -q -w '" + ref + "' '" + mp3 + "' && sox '" + ref + "' -r 22050 '" + ref22 + "'").c_str()));
	const audiofix::Pcm want = audiofix::readWav(ref22);
	ASSERT_EQ(2, want.channels);
	const size_t n = std::min(want.samples.size(), (size_t)samples);
	EXPECT_GT(n, 220000u * 2);
	EXPECT_GT(audiofix::correlation(pcm, want.samples.data(), n), 0.99);
	free(pcm);

	ASSERT_EQ(1, modMusicPlay(mp3.c_str()));
	EXPECT_EQ(10000u, modMusicGetDurationMs());
	EXPECT_EQ(0, musicGetVolume()) << "the sequenced music is silenced";
}

TEST_F(ModMusic, OggAndWavAreConvertedToStereoAt22050)
{
	// Two seconds of mono at 44.1 kHz through oggenc; a WAV of 8-bit mono at 11025 Hz.
	const std::string wav = audiofix::local("og.wav"), ogg = audiofix::local("og.ogg");
	ASSERT_TRUE(audiofix::makeWav(wav, 1, 16, 44100, 88200, 440));
	ASSERT_EQ(0, system(("oggenc -Q -o '" + ogg + "' '" + wav + "'").c_str()));
	u32 samples = 0;
	s32 rate = 0;
	s16 *pcm = modMusicLoadAudioPcm22050(ogg.c_str(), &samples, &rate);
	ASSERT_NE(nullptr, pcm);
	EXPECT_EQ(44100u * 2, samples);
	EXPECT_EQ(44100, rate);
	EXPECT_EQ(pcm[2000], pcm[2001]) << "mono is heard on both sides";
	free(pcm);

	const std::string eight = audiofix::local("eight.wav");
	ASSERT_TRUE(audiofix::makeWav(eight, 1, 8, 11025, 11025, 300));
	pcm = modMusicLoadAudioPcm22050(eight.c_str(), &samples, &rate);
	ASSERT_NE(nullptr, pcm);
	EXPECT_EQ(22050u * 2, samples);
	EXPECT_EQ(11025, rate);
	free(pcm);

	const std::string same = flatWav("same.wav", 300, 1000, -1000);
	pcm = modMusicLoadAudioPcm22050(same.c_str(), &samples, &rate);
	ASSERT_NE(nullptr, pcm);
	EXPECT_EQ(600u, samples);
	EXPECT_EQ(1000, pcm[0]);
	EXPECT_EQ(-1000, pcm[599]);
	free(pcm);
}

TEST_F(ModMusic, HalvingTheRateKeepsTheBandAndStopsTheAliases)
{
	// 44.1 kHz stereo: 1 kHz on the left passes; 16 kHz on the right, above the new Nyquist, would fold to 6050 Hz.
	std::vector<short> s;
	for (int i = 0; i < 44100; i++) {
		s.push_back((short)(16000 * sin(2 * M_PI * 1000 * i / 44100.0)));
		s.push_back((short)(16000 * sin(2 * M_PI * 16000 * i / 44100.0)));
	}
	const std::string path = audiofix::local("bands.wav");
	audiofix::writeWav16(path, 2, 44100, s);
	u32 samples = 0;
	s32 rate = 0;
	s16 *pcm = modMusicLoadAudioPcm22050(path.c_str(), &samples, &rate);
	ASSERT_NE(nullptr, pcm);
	ASSERT_EQ(44100u, samples);
	double left = 0, right = 0;
	for (u32 f = 100; f < samples / 2 - 100; f++) {
		left += (double)pcm[2 * f] * pcm[2 * f];
		right += (double)pcm[2 * f + 1] * pcm[2 * f + 1];
	}
	const double n = samples / 2 - 200, full = 16000 / sqrt(2.0);
	EXPECT_NEAR(full, sqrt(left / n), full * 0.02);
	EXPECT_LT(sqrt(right / n), full * 0.02);
	// The left keeps its phase: the output's frame f is the input's frame 2f.
	EXPECT_NEAR(16000 * sin(2 * M_PI * 1000 * 2 * 5000 / 44100.0), pcm[2 * 5000], 400);
	free(pcm);
}

TEST_F(ModMusic, BrokenFilesGiveNothingAndLeaveThePlayerIdle)
{
	const std::string junk = audiofix::local("junk.mp3");
	audiofix::writeFile(junk, std::vector<unsigned char>(5000, 0x11));
	const std::string badOgg = audiofix::local("bad.ogg");
	audiofix::writeFile(badOgg, std::vector<unsigned char>(100, 'O'));
	const struct {
		std::string path;
		const char *warning;
	} cases[] = {
		{ junk, "modmusic: MP3 decode yielded no audio '" },
		{ audiofix::local("absent.mp3"), "modmusic: cannot open MP3 '" },
		{ badOgg, "modmusic: OGG decode failed '" },
		{ audiofix::local("absent.wav"), "modmusic: failed to load WAV '" },
	};
	for (const auto &c : cases) {
		LogMark mark;
		u32 samples = 7;
		s32 rate = 0;
		EXPECT_EQ(nullptr, modMusicLoadAudioPcm22050(c.path.c_str(), &samples, &rate)) << c.path;
		EXPECT_EQ(0u, samples);
		EXPECT_EQ(22050, rate);
		EXPECT_EQ(1u, mark.count(c.warning)) << c.path;
		EXPECT_EQ(0, modMusicPlay(c.path.c_str()));
		EXPECT_EQ(1u, mark.count("modmusic: could not load '")) << c.path;
		EXPECT_EQ(0, modMusicIsPlaying());
	}
	EXPECT_EQ(nullptr, modMusicLoadAudioPcm22050(junk.c_str(), nullptr, nullptr)) << "no result without a count";
	LogMark mark;
	EXPECT_EQ(0, modMusicPlay(""));
	EXPECT_EQ(0, modMusicPlay(nullptr));
	EXPECT_EQ(2u, mark.count("modmusic: play called with empty path"));
	EXPECT_NE(0, musicGetVolume()) << "the game music keeps playing";
}

TEST_F(ModMusic, RateIsClampedAndAFasterTrackEndsSooner)
{
	const struct {
		f32 set, got;
	} clamps[] = { { 2.0f, 1.03f }, { 0.5f, 0.97f }, { 1.01f, 1.01f }, { -1.0f, 0.97f } };
	for (const auto &c : clamps) {
		modMusicSetRate(c.set);
		EXPECT_FLOAT_EQ(c.got, modMusicGetRate()) << c.set;
	}
	const std::string one = flatWav("one.wav", 22050, 100, 100);
	ASSERT_EQ(1, modMusicPlay(one.c_str()));
	EXPECT_FLOAT_EQ(1.0f, modMusicGetRate()) << "a new track starts at rate 1";
	modMusicSetRate(1.03f);
	const u32 heard = framesUntilFinished(441, 100);
	// 22050 frames at 1.03 are about 0.97 s of output: the block that runs out is the last one counted.
	EXPECT_GE(heard, 21407u - 441u);
	EXPECT_LE(heard, 21407u + 441u);
	modMusicPlay(one.c_str());
	EXPECT_EQ(22050u, framesUntilFinished(441, 100)) << "at rate 1 it lasts exactly its second";
}

TEST_F(ModMusic, SeekingPastTheEndFinishesAtTheNextMix)
{
	const std::string three = flatWav("three.wav", 66150, 50, 50);
	ASSERT_EQ(1, modMusicPlay(three.c_str()));
	EXPECT_EQ(3000u, modMusicGetDurationMs());
	LogMark mark;
	modMusicSetPositionMs(1500);
	EXPECT_EQ(1500u, modMusicGetPositionMs());
	modMusicSetPositionMs(5000);
	EXPECT_EQ(1u, mark.count("modmusic: hard-seek to 5000 ms (frame 66149 of 66150)"));
	EXPECT_EQ(1, modMusicIsPlaying());
	std::vector<s16> out(512 * 2, 0);
	modMusicMixInto(out.data(), 512);
	EXPECT_EQ(0, modMusicIsPlaying());
	EXPECT_EQ(1u, mark.count("modmusic: track finished"));
	EXPECT_EQ(0, out[10]) << "nothing past the end is mixed";
	// The finished track's samples stay for its duration; the position is 0 while not playing.
	EXPECT_EQ(3000u, modMusicGetDurationMs());
	EXPECT_EQ(0u, modMusicGetPositionMs());
	modMusicSetPositionMs(100);
	EXPECT_EQ(0u, mark.count("hard-seek to 100 ms")) << "no seek while not playing";
}

TEST_F(ModMusic, MixAddsAtTheVolumesAndSaturates)
{
	const std::string loud = flatWav("loud.wav", 2000, 32767, -32768);
	ASSERT_EQ(1, modMusicPlay(loud.c_str()));
	std::vector<s16> out(256 * 2);
	for (size_t i = 0; i < out.size(); i += 2) {
		out[i] = 32767, out[i + 1] = -32768;
	}
	modMusicMixInto(out.data(), 256);
	for (size_t i = 0; i < out.size(); i += 2) {
		ASSERT_EQ(32767, out[i]) << i;
		ASSERT_EQ(-32768, out[i + 1]) << i;
	}
	// The player's volume, the music volume and the master volume multiply; the result truncates toward zero.
	modMusicSetVolume(0.5f);
	EXPECT_FLOAT_EQ(0.5f, modMusicGetVolume());
	audioSetMusicVolume(0.5f);
	std::fill(out.begin(), out.end(), 0);
	modMusicMixInto(out.data(), 4);
	EXPECT_EQ(8191, out[0]);
	EXPECT_EQ(-8192, out[1]);
	modMusicSetVolume(3.0f);
	EXPECT_FLOAT_EQ(1.0f, modMusicGetVolume());
	modMusicSetVolume(-1.0f);
	EXPECT_FLOAT_EQ(0.0f, modMusicGetVolume());
}

TEST_F(ModMusic, TheGameMusicIsSilencedWhileATrackPlaysAndComesBack)
{
	audioSetMusicVolume(1.0f);
	const u16 user = musicGetVolume();
	ASSERT_NE(0, user);
	const std::string short1 = flatWav("short.wav", 1000, 10, 10);
	LogMark mark;
	ASSERT_EQ(1, modMusicPlay(short1.c_str()));
	EXPECT_EQ(1u, mark.count("modmusic: loading '"));
	EXPECT_EQ(1u, mark.count("modmusic: playing '"));
	EXPECT_EQ(1u, mark.count("' (2000 samples, 0.0 sec)"));
	EXPECT_EQ(0, musicGetVolume());
	framesUntilFinished(600, 10);
	EXPECT_EQ(1u, mark.count("modmusic: track finished"));
	EXPECT_EQ(user, musicGetVolume());

	// A second play stops a playing track first; stop always gives the volumes back and logs.
	ASSERT_EQ(1, modMusicPlay(short1.c_str()));
	ASSERT_EQ(1, modMusicPlay(short1.c_str()));
	EXPECT_EQ(1u, mark.count("modmusic: stopped"));
	modMusicStop();
	EXPECT_EQ(user, musicGetVolume());
	EXPECT_EQ(0u, modMusicGetDurationMs()) << "stop releases the samples";
	modMusicStop();
	EXPECT_EQ(3u, mark.count("modmusic: stopped")) << "also when nothing plays";
	musicSetVolume(0);
	modMusicStop();
	EXPECT_EQ(user, musicGetVolume()) << "an idle stop restores the game music too";
}

} // namespace
