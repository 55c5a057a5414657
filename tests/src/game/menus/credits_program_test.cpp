// The end credits in the built program: started on the credits stage
// (--boot-stage 0x5c) of the fixture image (the block font in the font
// segments, bank 39's placeholder texts), on the fixed step and a seed. The
// stage loads, the credits reset for their slides, the frame keeps the
// letterbox bands (30 of the 240 screen lines at the top and at the bottom)
// black, the first slide's text shows between them, the background layers
// colour the screen there and move on,
// and a scripted press of secondary fire leaves for the training stage,
// which loads; the run ends 0 without a sanitizer report.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
						"DefaultHeight=480\n";

TEST(CreditsProgram, TheCreditsStageKeepsItsLetterboxAndSecondaryFireLeavesForTraining)
{
	const std::string dir = "credits_program";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	std::ofstream(dir + "/save/qv.ini", std::ios::binary) << kSettings;
	const char *bin = getenv("QV_BINARY_DIR");
	const std::string tool = std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool";
	ASSERT_EQ(0, system(("'" + tool + "' '" + dir + "/qv.ntsc-final.z64' --hand-model --block-font >/dev/null").c_str()));
	// The first slide's lines have faded in by frame 90; the press comes during that slide.
	std::ofstream(dir + "/credits.json") << R"({"scenario_name": "credits", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 3, "input_sequence": [
		{"at_frame": 90, "type": "capture", "file": "slide.png"},
		{"at_frame": 146, "type": "capture", "file": "later.png"},
		{"at_frame": 150, "type": "action", "name": "FireSecondary", "action": "press"},
		{"at_frame": 154, "type": "action", "name": "FireSecondary", "action": "release"},
		{"at_frame": 240, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x5c --smoke credits.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"LOAD: calling langReset(0x5c)",
		"LOAD: setupLoadFiles(0x5c)",
		"LOAD: setupCreateProps done, calling reset functions",
		"CREDITS: reset, slides",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x5c",
		"SMOKE: captured frame 90 to slide.png (640x480)",
		"SMOKE: captured frame 146 to later.png (640x480)",
		"SMOKE: action press id=21",
		"LOAD: calling langReset(0x26)",
		"LOAD: lv entering stage load sequence for stagenum=0x26",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x26",
		"SMOKE: result=scripted_exit",
	})) << log;
	for (const char *gone : {"STANDIN: creditsReset", "STANDIN: creditsDraw", "LINK FALLBACK: creditsReset",
			 "LINK FALLBACK: creditsDraw", "STANDIN: creditsRequestAltTitle"}) {
		EXPECT_EQ(std::string::npos, log.find(gone)) << gone;
	}
	EXPECT_EQ(std::string::npos, log.find("AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	// The bands are 30 of 240 lines, 60 of the window's 480: black to the last pixel (two rows of the filtered
	// scaling at their inner edges are left out).
	screencap::Image shot;
	ASSERT_TRUE(screencap::readPng(dir + "/slide.png", &shot));
	ASSERT_EQ(640, shot.width);
	ASSERT_EQ(480, shot.height);
	long lit = 0;
	for (int y = 0; y < 480; y++) {
		if (y >= 58 && y < 422) {
			continue;
		}
		for (int x = 0; x < 640; x++) {
			const screencap::Rgb p = shot.at(x, y);
			lit += p.r + p.g + p.b > 0;
		}
	}
	EXPECT_EQ(0, lit) << "pixels lit in the letterbox bands";

	// The first slide's lines stand near white in the band's middle, where the layers are blue and the
	// particles carry no red.
	long text = 0;
	for (int y = 62; y < 418; y++) {
		for (int x = 0; x < 640; x++) {
			const screencap::Rgb p = shot.at(x, y);
			text += p.r > 170 && p.g > 170 && p.b > 170;
		}
	}
	EXPECT_GT(text, 300) << "no credit text between the bands";

	// Between the bands the two layers show their textures in the colours of their grids (dark blues and
	// purples), and those colours have moved on 56 frames later.
	screencap::Image later;
	ASSERT_TRUE(screencap::readPng(dir + "/later.png", &later));
	ASSERT_EQ(640, later.width);
	ASSERT_EQ(480, later.height);
	long coloured = 0, changed = 0, blue = 0;
	const long inside = 640L * (418 - 62);
	for (int y = 62; y < 418; y++) {
		for (int x = 0; x < 640; x++) {
			const screencap::Rgb p = shot.at(x, y), q = later.at(x, y);
			coloured += p.r + p.g + p.b > 0;
			blue += p.b > p.g;
			changed += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b) > 6;
		}
	}
	EXPECT_GT(coloured, inside * 9 / 10) << "background pixels between the bands are black";
	EXPECT_GT(blue, inside / 2) << "the layers' grid colours run blue over green";
	EXPECT_GT(changed, inside / 4) << "the layers' colours stand still";
}

} // namespace
