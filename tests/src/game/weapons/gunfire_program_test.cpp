// The program on the fixture stage served as solo stage 0x30, the player on
// pad 0 looking at room 1's wall. A --smoke script fires the pistol three
// times, with gaps of 1.5 and 1.8 seconds. The data folder holds effect
// archives for the bullet-on-background list (sounds 19 to 42), each a
// 1500 Hz tone, and the device's output goes to a file (SDL's disk driver).
// Every shot asks for one of them right after its wall hit, and the capture
// holds a tone's onset for each shot and none before the first, spaced as
// the log spaces the shots.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "audio_fixture.h"
#include "fixture_stage_run.h"
#include "log_stamp.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

constexpr double kRate = 22050.0; // the device's stream: S16LSB, stereo
constexpr double kToneHz = 1500.0;
constexpr int kWindow = 441;      // 20 ms: the gun's noise spreads thin over one bin of it

/*
 * Onsets (seconds into the capture) of the tone: windows whose amplitude at the tone's frequency passes 4000 (the
 * tone plays at some 10000, the noise of a shot reaches about 1000 in the bin) after one that did not, held for
 * 100 ms so that no peak of noise counts.
 */
std::vector<double> toneOnsets(const std::vector<int16_t> &s)
{
	const size_t frames = s.size() / 2;
	std::vector<double> amp(frames / kWindow);
	for (size_t w = 0; w < amp.size(); w++) {
		double re = 0, im = 0;
		for (int i = 0; i < kWindow; i++) {
			const size_t f = w * kWindow + (size_t)i;
			const double mono = (s[2 * f] + s[2 * f + 1]) / 2.0;
			const double phase = 2 * M_PI * kToneHz * i / kRate;
			re += mono * cos(phase), im -= mono * sin(phase);
		}
		amp[w] = 2 * sqrt(re * re + im * im) / kWindow;
	}
	std::vector<double> onsets;
	for (size_t w = 1; w + 5 <= amp.size(); w++) {
		bool held = true;
		for (size_t k = w; k < w + 5; k++) {
			held = held && amp[k] > 4000;
		}
		if (held && amp[w - 1] <= 4000) {
			onsets.push_back(w * kWindow / kRate);
		}
	}
	return onsets;
}

} // namespace

TEST(GunfireProgram, EachOfThreeShotsAtTheWallIsHeardAsARicochetSpacedAsTheShots)
{
	const std::string dir = "gunfire_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set").c_str()));
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string sfx = dir + "/data/ntsc-final/audio/sfx";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/fixtures/tone_sfx.py' '" + sfx
		+ "/base_sfx_unlabeled_d.qvsfx' '" + sfx + "' 1500 19 42").c_str()));
	// Frame-keyed, from five seconds after the stage stands (before frame 0), but paced by the clock: SDL's disk
	// driver writes its capture in real time, so the game must run in real time too. On the fixed step it runs
	// several times faster than the writer drains the device's queue, which fills: frames are dropped and the
	// synthesizer shortens its own, and the capture no longer follows the game's time.
	std::ofstream(dir + "/shots.json") << R"({"scenario_name": "shots", "timeout_seconds": 90, "verbose": 1,
		"input_sequence": [
		{"at_frame": 300, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 304, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 390, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 394, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 498, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 502, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 630, "type": "exit"}]})";

	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
	remove((dir + "/audio.raw").c_str());
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke shots.json",
		"SMOKE: result=", ":", 120);
	unsetenv("SDL_DISKAUDIOFILE");
	unsetenv("SDL_AUDIODRIVER");
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;

	// Each shot hits the wall and asks for a ricochet of the list, played from its tone archive, before the next.
	std::vector<double> shots;
	for (size_t at = log.find("COMBAT: SHOT_FIRED "); at != std::string::npos;
			at = log.find("COMBAT: SHOT_FIRED ", at + 1)) {
		shots.push_back(logstamp::secondsOfLine(log, at));
		const size_t next = log.find("COMBAT: SHOT_FIRED ", at + 1);
		const std::string shot = log.substr(at, next == std::string::npos ? std::string::npos : next - at);
		EXPECT_NE(std::string::npos, shot.find("COMBAT: SHOT_RESULT HIT_BG")) << shot;
		const size_t ask = shot.find("/base_sfx_tone_");
		ASSERT_NE(std::string::npos, ask) << "no ricochet after the shot\n" << shot;
		const int sound = atoi(shot.c_str() + ask + strlen("/base_sfx_tone_"));
		EXPECT_TRUE(sound >= 19 && sound <= 42) << sound;
	}
	ASSERT_EQ(3u, shots.size()) << log;

	// One onset a shot and none before the first: the capture starts when the device opens, long before it.
	const std::vector<int16_t> capture = audiofix::readCapture(dir + "/audio.raw");
	const std::vector<double> onsets = toneOnsets(capture);
	ASSERT_EQ(3u, onsets.size()) << "tone onsets in the capture";
	EXPECT_GT(onsets[0], 5.0) << "a tone long before the first shot";
	// SDL's disk driver sleeps a buffer's time per buffer, so on a loaded machine it writes slower than the clock, and
	// the program, sizing its frames to the device's queue, follows it: a tone's gap can then come short of the log's
	// by what the writer fell behind over the run (the device's time in the log less the capture's), never long.
	const double opened = logstamp::secondsAt(log, "AUDIO.DIAG: init");
	ASSERT_GE(opened, 0.0) << log;
	const double ended = logstamp::secondsOfLine(log, log.rfind("\n[") + 1);
	const double behind = fmax(0.0, ended - opened - capture.size() / 2 / kRate);
	for (size_t i = 1; i < 3; i++) {
		fprintf(stderr, "shot %zu: %.2f s after the one before it in the log, its tone %.3f s after the tone before "
			"(the writer %.2f s behind)\n", i + 1, shots[i] - shots[i - 1], onsets[i] - onsets[i - 1], behind);
		EXPECT_LE(onsets[i] - onsets[i - 1], shots[i] - shots[i - 1] + 0.1);
		EXPECT_GE(onsets[i] - onsets[i - 1], shots[i] - shots[i - 1] - 0.1 - behind);
	}
}
