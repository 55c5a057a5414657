// The program on the fixture stage served as solo stage 0x30, under Xvfb:
// a pushable crate (a 40-unit white box of the data folder, colliding,
// flags3 bit 0x1) stands on a pad 280 ahead of the start pad. A --smoke
// script on the fixed step walks player 0 forward into it and back. The
// walk shoves the crate, which slides on along the walk and comes to rest
// further away, off its pad: the log names where its slide ended, and the
// capture after the walk shows it smaller and higher in the view than the
// one before.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

bool white(screencap::Rgb p)
{
	return p.r >= 235 && p.g >= 235 && p.b >= 235;
}

/* The crate's region in a capture: the largest white one above the HUD's bottom row. */
screencap::Region crate(const screencap::Image &img, const screencap::Box &win)
{
	const std::vector<screencap::Region> r = screencap::regions(img, {win.x0, win.y0, win.x1, win.y0 + 455}, white, 50);
	return r.empty() ? screencap::Region{} : r[0];
}

TEST(PushProgram, WalkingIntoAPushableCrateShovesItOffItsPadAndItSlidesToRest)
{
	const std::string dir = "push_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --pad 1:300:0:280 "
		"--object prop,4," + std::string(fixturestage::kCrateModel) + ",base.flags=0x100,base.flags3=0x1").c_str()));
	fixturestage::writeWalkThereAndBackByFrame(dir);
	screencap::Image before, after;
	const int rc = fixturestage::runBeforeAndAfter(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke "
		"walk.json", &before, &after);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_FALSE(HasFailure()) << "no capture";
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: object type=3 pad=4 placed at (300.0,4.0,280.0) room=1",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 60 to before.png (640x480)",
		"SMOKE: action press id=0 ",
		"SLIDE: object type=3 pad=4 at rest at (",
		"SMOKE: action release id=1 ",
		"SMOKE: captured frame 438 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	// Shoved along the walk (+z), it rests further on, still on the room's floor, and slid once to rest.
	EXPECT_EQ(1, programrun::count(log, "SLIDE: object type=3 pad=4 at rest")) << log;
	const size_t at = log.find("SLIDE: object type=3 pad=4 at rest at (");
	float x = 0, y = 0, z = 0;
	ASSERT_EQ(3, sscanf(log.c_str() + at, "SLIDE: object type=3 pad=4 at rest at (%f,%f,%f)", &x, &y, &z)) << log;
	EXPECT_GT(z, 320) << "off its pad at z 280";
	EXPECT_LT(z, 481) << "short of the far wall";
	EXPECT_NEAR(x, 300, 40) << "along the walk";
	EXPECT_NEAR(y, 4, 1) << "on the floor";
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error:"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
	fixturestage::expectNoStandin(log, {"objApplyMomentum", "objTickPushedSlide", "func0f082e84"});

	// The captures are the window's own frames, its top left at 0, 0.
	ASSERT_EQ(640, before.width);
	ASSERT_EQ(480, before.height);
	const screencap::Box win{0, 0, 639, 479};
	// Seen from the same start pad, the crate further away shows smaller, its foot higher in the view.
	const screencap::Region was = crate(before, win), is = crate(after, win);
	ASSERT_GT(was.pixels, 0) << "the crate before the walk";
	ASSERT_GT(is.pixels, 0) << "the crate after the walk";
	EXPECT_LT(is.pixels, was.pixels * 3 / 4);
	EXPECT_LT(is.box.y1, was.box.y1 - 5);
}

} // namespace
