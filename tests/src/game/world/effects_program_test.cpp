// The released program runs the pad effects of a stage's setup: sparking points burst and sound, smoke vents smoke.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

/* A sparking point's events over the frames counted, by what it made. */
struct Sparking {
	int plain = 0, doubled = 0, big = 0; // type 9 alone, 9 with 10, 9 with 11
	int silent = 0;                      // events no sound followed
	int stray = 0;                       // bursts and spark sounds that fit no event
};

/* The sparking point's lines between the two frame marks: each event is its bursts (9; 9 and 10; 9 and 11) and then
 * the sound it starts. */
Sparking sparkingEvents(const std::string &log, const std::string &at, size_t from, size_t to)
{
	std::vector<std::string> lines;
	std::istringstream in(log.substr(from, to - from));
	for (std::string line; std::getline(in, line);) {
		if (line.find("SPARKS: burst of type ") != std::string::npos && line.find(at) != std::string::npos) {
			const size_t t = line.find("type ") + 5;
			lines.push_back(line.substr(t, line.find(' ', t) - t));
		} else if (line.find("PROPSND: sound 0x80b") != std::string::npos) {
			// The six spark sounds are 0x80b0 to 0x80b5.
			const char d = line[line.find("0x80b") + 5];
			lines.push_back(d >= '0' && d <= '5' ? "sound" : "other sound");
		}
	}
	Sparking s;
	for (size_t i = 0; i < lines.size(); i++) {
		if (lines[i] != "9") {
			s.stray++;
			continue;
		}
		const std::string second = i + 1 < lines.size() ? lines[i + 1] : "";
		if (second == "10" || second == "11") {
			(second == "10" ? s.doubled : s.big)++;
			i++;
		} else {
			s.plain++;
		}
		if (i + 1 < lines.size() && lines[i + 1] == "sound") {
			i++;
		} else {
			s.silent++;
		}
	}
	return s;
}

/* The captures of the sparking point: one every kCaptureStep frames over frames kFirstCapture to kLastCapture. */
constexpr int kCaptureStep = 6, kFirstCapture = 126, kLastCapture = 1326;

std::string captureName(int frame)
{
	return "sparks" + std::to_string(frame) + ".png";
}

/* The white pixels in the box of the middle fifth either side of a capture's centre, where the sparking point lies. */
int whiteAboutThePoint(const screencap::Image &img)
{
	const int cx = img.width / 2, cy = img.height / 2, r = img.width / 5;
	int white = 0;
	for (int y = cy - r; y < cy + r; y++) {
		for (int x = cx - r; x < cx + r; x++) {
			const screencap::Rgb c = img.at(x, y);
			white += c.r > 200 && c.g > 200 && c.b > 160;
		}
	}
	return white;
}

/*
 * Solo stage 0x30 from the fixture package, its setup holding four pad effects in room 1 before the start: a
 * sparking point (effect 0) 40 units over the floor, smoke vents of effects 2 and 4, and the closing cutscene's vent
 * (effect 5). The player stands still, on the fixed step. Over 2,880 frames each frame gives the sparking point 51
 * chances in 2,048 of a plain burst (type 9), one in 128 of a doubled one (9 and 10) and 6 in 2,048 of a big one (9
 * and 11), each with a spark sound: on average 71.7, 22.5 and 8.4 of them. The vents of effects 2 and 4 make clouds
 * of types 20 and 21; the cutscene's vent makes none during play. Captures every sixth frame over twenty seconds: each
 * one taken within six frames of a doubled or big burst shows its sparks about the point (they live up to a second,
 * a plain burst's a sixth of one), and each one taken more than a second after the last doubled or big burst and a
 * sixth of a second after the last plain one shows none. The smoke's puffs draw with the stage's smoke texture, game
 * data this system does not carry, so they are not looked for on the screen.
 */
TEST(EffectsProgram, PadEffectsSparkWithSoundsAndVentSmokeOnTheProgram)
{
	const std::string dir = "effects_pad_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	const std::string options = "--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:300:40:300 --pad 1:150:0:400 "
								"--pad 1:450:0:400 --pad 1:300:0:500 --pad-effect 0:4 --pad-effect 2:5 "
								"--pad-effect 4:6 --pad-effect 5:7";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	std::string events;
	for (int frame = kFirstCapture; frame <= kLastCapture; frame += kCaptureStep) {
		remove((dir + "/" + captureName(frame)).c_str());
		events += "{\"at_frame\": " + std::to_string(frame) + ", \"type\": \"capture\", \"file\": \""
			+ captureName(frame) + "\"},\n";
	}
	// The exit comes after the poll's frame 3001 (the poll's frame 1 is the script's frame 0).
	std::ofstream(dir + "/idle.json") << R"({"scenario_name": "idle", "timeout_seconds": 270, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		)" << events << R"({"at_frame": 3010, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke idle.json",
		"SMOKE: result=", ":", 280);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"DIAG poll: frame=121 ",
		"SMOKE: captured frame " + std::to_string(kLastCapture) + " to ",
		"DIAG poll: frame=3001 ",
		"SMOKE: result=scripted_exit",
	})) << log;
	fixturestage::expectNoStandin(log, {"sparksCreate", "smokeCreateAtPadEffect", "psCreate", "propsTickPadEffects"});

	const std::string at = "in room 1 at (300.0,40.0,300.0)";
	const size_t from = log.find("DIAG poll: frame=121 "), to = log.find("DIAG poll: frame=3001 ");
	const Sparking s = sparkingEvents(log, at, from, to);
	printf("sparking point: %d plain, %d doubled, %d big bursts; %d without a sound, %d stray\n", s.plain, s.doubled,
		s.big, s.silent, s.stray);
	// Bounds about four standard deviations either side of the means.
	EXPECT_GE(s.plain, 38);
	EXPECT_LE(s.plain, 106);
	EXPECT_GE(s.doubled, 5);
	EXPECT_LE(s.doubled, 41);
	EXPECT_GE(s.big, 1);
	EXPECT_LE(s.big, 21);
	EXPECT_EQ(0, s.silent);
	EXPECT_EQ(0, s.stray);

	EXPECT_NE(std::string::npos, log.find("SMOKE: cloud of type 20 at (150.0,0.0,400.0)")) << log;
	EXPECT_NE(std::string::npos, log.find("SMOKE: cloud of type 21 at (450.0,0.0,400.0)")) << log;
	EXPECT_EQ(std::string::npos, log.find("SMOKE: cloud of type 21 at (300.0,0.0,500.0)")) << "the cutscene's vent";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	// The sparks fly from the point, which lies below the middle of the view: white in a box about it that holds
	// none between bursts. A burst the log names between two captures' lines came in the frames between them: it is
	// taken to have come in the later capture's frame, the latest it can have.
	int fresh = 0, quiet = 0;
	size_t prev = from;
	int lastBig = -1000, lastPlain = -1000;
	for (int frame = kFirstCapture; frame <= kLastCapture; frame += kCaptureStep) {
		SCOPED_TRACE("frame " + std::to_string(frame));
		const size_t line = log.find("SMOKE: captured frame " + std::to_string(frame) + " to ", prev);
		ASSERT_NE(std::string::npos, line);
		bool big = false;
		const std::string burst = "SPARKS: burst of type ";
		for (size_t b = log.find(burst, prev); b < line; b = log.find(burst, b + 1)) {
			if (log.substr(b, log.find('\n', b) - b).find(at) == std::string::npos) {
				continue;
			}
			const int type = atoi(log.c_str() + b + burst.size());
			big |= type == 10 || type == 11;
			lastPlain = frame;
			lastBig = type == 10 || type == 11 ? frame : lastBig;
		}
		prev = line;
		screencap::Image img;
		ASSERT_TRUE(screencap::readPng(dir + "/" + captureName(frame), &img)) << "no capture";
		ASSERT_EQ(640, img.width);
		ASSERT_EQ(480, img.height);
		const int white = whiteAboutThePoint(img);
		if (big) {
			fresh++;
			printf("frame %d, a doubled or big burst at most %d frames before: %d white pixels\n", frame, kCaptureStep,
				white);
			EXPECT_GE(white, 8) << "no sparks right after a doubled or big burst";
		} else if (frame - lastBig > 60 && frame - lastPlain > 10) {
			quiet++;
			EXPECT_EQ(0, white) << "white about the point between bursts";
		}
	}
	printf("%d captures right after a doubled or big burst, %d between bursts\n", fresh, quiet);
	EXPECT_GE(fresh, 3) << "too few captures right after a doubled or big burst";
	EXPECT_GE(quiet, 10) << "too few captures between bursts";
}

} // namespace
