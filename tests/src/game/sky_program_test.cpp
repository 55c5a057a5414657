// The program on the fixture ROM (with the text bank of stage 0x22) under Xvfb plays the fixture stage's package
// served as solo stage 0x22 (a night stage: black sky, no clouds or water, a
// star field of 200 in the upper half): the stage loads through the sky's and
// the stars' resets, ticks and renders its views past frame 120 and quits
// cleanly, and the verbose log names none of the sky's former stand-ins.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

TEST(SkyProgram, TheNightStagePlaysWithTheRealSkyAndStars)
{
	const std::string dir = "sky_night_stage";
	fixturestage::prepare(dir, "--text-bank 3", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x22").c_str()));

	const int rc =
		programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x22", "DIAG poll: frame=121");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: lv entering stage load sequence for stagenum=0x22",
		"LOAD: skyReset done",
		"TICK: lvTick enter tick=0 stagenum=0x22",
		"DIAG poll: frame=121",
		"SYS: quit requested",
	})) << out;
	ASSERT_NE(std::string::npos, out.find("STANDIN: ")) << "the verbose log lists the stand-ins reached";
	for (const char *name : {"skyReset", "skyTick", "skyRender", "skyRenderSuns", "skyRenderArtifacts",
			 "skyRenderOverexposure", "starsReset"}) {
		EXPECT_EQ(std::string::npos, out.find(std::string("STANDIN: ") + name + "\n")) << name;
	}
	EXPECT_EQ(std::string::npos, out.find("SKY: ")) << "no sky warnings for the stage's own environment";
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

} // namespace
