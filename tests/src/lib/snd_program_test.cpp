// The sound start-up on the built program: the fixture ROM's banks and
// sequence table become the sound system, its audio frames reach the
// device (SDL's disk driver), "-nomp3" turns voice lines off and
// "--no-sound" builds nothing; "--extract-assets-only" opens no device
// either. A sound started through the catalog is heard in the captured
// output at its own length; one whose file cannot play is heard from the
// bank, since the request waits for the sound system; sound 0 is no sound.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "program_run.h"

namespace {

/* `fresh`: the run starts from an empty folder; otherwise it keeps what an earlier run left. */
std::string runProgram(const std::string &dir, const std::string &args, const std::string &then = "sleep 1",
	bool fresh = true)
{
	if (fresh) {
		system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str());
	}
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
	// Run past the start of the tick loop so frames are queued.
	programrun::run(dir, "--savedir ./save --verbose --no-net " + args, "entering tick loop", then);
	unsetenv("SDL_DISKAUDIOFILE");
	return programrun::readFile(dir + "/out.txt");
}


} // namespace

TEST(SndProgram, BuildsTheSoundSystemFromTheRomBanksAndItsFramesReachTheDevice)
{
	std::string out = runProgram("prog_snd", "");
	EXPECT_NE(std::string::npos, out.find("SND: sound system ready: 7 sounds, 2 sequences, voice lines on")) << out;
	EXPECT_EQ(std::string::npos, out.find("bank refused")) << out;
	// 22050 frames of 4 bytes a second: well over a tenth of a second made it.
	EXPECT_GT(programrun::readFile("prog_snd/audio.raw").size(), 22050u * 4 / 10);

}

TEST(SndProgram, NoMp3TurnsVoiceLinesOffAndNoSoundBuildsNothing)
{
	std::string out = runProgram("prog_snd_nomp3", "-nomp3");
	EXPECT_NE(std::string::npos, out.find("SND: sound system ready: 7 sounds, 2 sequences, voice lines off")) << out;

	// A sound asked for at start-up opens no device either.
	out = runProgram("prog_snd_off", "--no-sound --debug-play-catalog-audio sfx=base:sfx_unlabeled_d");
	EXPECT_EQ(std::string::npos, out.find("SND: sound system ready")) << out;
	EXPECT_TRUE(programrun::readFile("prog_snd_off/audio.raw").empty());
}

TEST(SndProgram, ExtractAssetsOnlyOpensNoDevice)
{
	const std::string dir = "prog_snd_extract";
	system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str());
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --no-net --extract-assets-only", "extract-assets-only shutdown");
	unsetenv("SDL_DISKAUDIOFILE");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_NE(std::string::npos, out.find("BOOT: --extract-assets-only set; audioInit() skipped")) << out;
	EXPECT_EQ(std::string::npos, out.find("AUDIO.DIAG: init")) << out;
	EXPECT_EQ(std::string::npos, out.find("SND: sound system ready")) << out;
	EXPECT_TRUE(programrun::readFile(dir + "/audio.raw").empty());
}

TEST(SndProgram, ACatalogSoundIsHeardInTheDeviceOutputAtItsLength)
{
	// Sound 3 of the fixture's effect bank, as the first start extracts it:
	// its WAV (22020 Hz) plays through the file-sound mixer.
	const std::string dir = "prog_snd_play";
	const std::string out = runProgram(dir, "--debug-play-catalog-audio sfx=base:sfx_unlabeled_d", "sleep 2");
	ASSERT_NE(std::string::npos, out.find("--debug-play-catalog-audio result kind=sfx id='base:sfx_unlabeled_d' result=OK sound=3"))
		<< out;

	const std::string ini = programrun::output("unzip -p '" + dir + "/data/ntsc-final/audio/sfx/base_sfx_unlabeled_d.qvsfx' sound.ini");
	const size_t at = ini.find("decoded_sample_count = ");
	ASSERT_NE(std::string::npos, at) << ini;
	const long samples = strtol(ini.c_str() + at + strlen("decoded_sample_count = "), nullptr, 10);
	ASSERT_NE(std::string::npos, ini.find("sample_rate_hz = 22020\n")) << ini;
	ASSERT_GT(samples, 1000);

	const std::vector<int16_t> s = audiofix::readCapture(dir + "/audio.raw");
	ASSERT_GE(s.size(), 4u);
	// Frames from the first to the last sounding one, less the silent runs
	// between them long enough to be a starved device rather than the
	// sound's own zero crossings.
	size_t first = s.size(), last = 0, gaps = 0, run = 0;
	int peakL = 0, peakR = 0;
	for (size_t f = 0; 2 * f + 1 < s.size(); f++) {
		if (s[2 * f] || s[2 * f + 1]) {
			if (first == s.size()) {
				first = f;
			} else if (run >= 64) {
				gaps += run;
			}
			last = f;
			run = 0;
		} else {
			run++;
		}
		peakL = std::max(peakL, abs(s[2 * f]));
		peakR = std::max(peakR, abs(s[2 * f + 1]));
	}
	ASSERT_LT(first, s.size()) << "the captured output is silent";
	// One sound, once, converted from 22020 to 22050 Hz: played unconverted
	// it would be 15 frames short, cut or repeated far off. Heard on both
	// sides, well above noise.
	const double want = (double)samples * 22050.0 / 22020.0;
	EXPECT_NEAR(want, (double)(last - first + 1 - gaps), 5.0) << first << ".." << last << " gaps " << gaps;
	EXPECT_GT(peakL, 4000);
	EXPECT_GT(peakR, 4000);
}

TEST(SndProgram, ACatalogSoundWhoseFileCannotPlayIsHeardFromTheBankAndSound0IsNoSound)
{
	// The first start extracts the sounds. Then sound 3's WAV is spoilt inside its archive (the
	// archive keeps its members, so later starts leave it): its catalog file cannot play and the
	// sound layer falls back to the bank sound, which exists only once the sound system has started.
	const std::string dir = "prog_snd_bank";
	runProgram(dir, "");
	const std::string archive = dir + "/data/ntsc-final/audio/sfx/base_sfx_unlabeled_d.qvsfx";
	const std::string spoil = "python3 - '" + archive + "' <<'EOF'\n"
		"import sys, zipfile\n"
		"p = sys.argv[1]\n"
		"with zipfile.ZipFile(p) as z:\n"
		"    items = [(i, z.read(i.filename)) for i in z.infolist()]\n"
		"with zipfile.ZipFile(p, 'w') as z:\n"
		"    for i, d in items:\n"
		"        z.writestr(i, b'not a wave' if i.filename == 'sample.wav' else d)\n"
		"EOF";
	ASSERT_EQ(0, system(spoil.c_str()));

	// Sound 0 twice: the voice line of the placeholder rows' voice configurations, and the alias of
	// a placeholder mapping row, which names sound 0 to start nothing. Sounds count from 1 (sound 3
	// is the bank's record 2), so the first start exported nothing for either.
	const std::string out = runProgram(dir,
		"--debug-play-catalog-audio sfx=base:sfx_unlabeled_d,voice=base:voice_line_a,sfx=base:sfx_door_8001", "sleep 2",
		false);
	EXPECT_NE(std::string::npos,
		out.find("MOD: sound 3 catalog override failed (data/ntsc-final/audio/sfx/base_sfx_unlabeled_d.qvsfx::sample.wav), "
				 "falling back to ROM"))
		<< out;
	EXPECT_TRUE(programrun::inOrder(out, { "SND: sound system ready",
		"BOOT: --debug-play-catalog-audio request kind=sfx id='base:sfx_unlabeled_d'",
		"BOOT: --debug-play-catalog-audio result kind=sfx id='base:sfx_unlabeled_d' result=OK sound=3 handle=0x" }));
	// Started, not merely registered.
	const size_t line = out.find("id='base:sfx_unlabeled_d' result=OK sound=3");
	ASSERT_NE(std::string::npos, line);
	EXPECT_EQ(std::string::npos, out.substr(line, out.find('\n', line) - line).find("state=registered")) << out;

	EXPECT_EQ(std::string::npos, out.find("CATALOG: sound 0 \xe2\x86\x92 mod override")) << out;
	EXPECT_FALSE(programrun::readFile(dir + "/data/ntsc-final/audio/voice/base_voice_line_a.qvvoice").size());
	EXPECT_FALSE(programrun::readFile(dir + "/data/ntsc-final/audio/sfx/base_sfx_door_8001.qvsfx").size());
	EXPECT_NE(std::string::npos, out.find("--debug-play-catalog-audio playback kind=voice id='base:voice_line_a' result=FAIL"))
		<< out;
	EXPECT_NE(std::string::npos, out.find("--debug-play-catalog-audio playback kind=sfx id='base:sfx_door_8001' result=FAIL"))
		<< out;

	// The bank sound reaches the device, on both sides.
	const std::vector<int16_t> s = audiofix::readCapture(dir + "/audio.raw");
	int peakL = 0, peakR = 0;
	for (size_t f = 0; 2 * f + 1 < s.size(); f++) {
		peakL = std::max(peakL, abs(s[2 * f]));
		peakR = std::max(peakR, abs(s[2 * f + 1]));
	}
	EXPECT_GT(peakL, 4000);
	EXPECT_GT(peakR, 4000);
}
