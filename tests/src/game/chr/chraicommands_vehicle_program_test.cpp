// The program under Xvfb on the fixture stage served as solo stage 0x30 with the vehicles that run AI lists of their
// own: a hover car whose list starts it on a path of the stage and sets its speed, and a chopper whose list arms it
// and asks for rockets. The car logs each step of its path it reaches, the chopper each rocket it fires or holds.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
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
	return p.r > 200 && p.g > 200 && p.b > 200;
}

struct Reached {
	int step = 0, pad = 0, frame = 0;
	float x = 0, y = 0, z = 0;
};

std::vector<Reached> carSteps(const std::string &log)
{
	std::vector<Reached> out;
	const std::string tag = "HOVERCAR: step ";
	for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
		Reached r;
		if (sscanf(log.c_str() + at, "HOVERCAR: step %d (pad %d) reached at (%f,%f,%f) frame %d", &r.step, &r.pad, &r.x,
				&r.y, &r.z, &r.frame) == 6) {
			out.push_back(r);
		}
	}
	return out;
}

// A hover car of the setup (the data folder's white 40-unit box) on pad 5 in room 1, its AI list (through the
// package's object row) starting it on path 0, a loop over pads 5, 6, 7 and 8 at 100 over the floor, at speed 768
// (5 units a frame). The player stands at (500, 0, -450) looking along +z over the square. The car reaches each pad
// of the path in turn, lap after lap; captures on the frames it reaches pads 6 and 8 show it there.
TEST(ChraiVehicleProgram, AHoverCarLapsThePathItsListGivesIt)
{
	const std::string dir = "chrai_hovercar_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	// 00d5 begin path 0, 00d6 speed 768 (0x0300) at once (time 0), then a yield loop.
	const std::string options = std::string("--solo-stage 0x30 --pad 1:500:0:-450 --pad 1:250:100:0 "
		"--pad 1:750:100:0 --pad 1:750:100:400 --pad 1:250:100:400 --spawn 4 --path 0:1:5,6,7,8 --object hover_car,5,")
		+ fixturestage::kCrateModel + ",ailist=0x401 --ailist 0x401:0x00d5.0,0x00d6.3.0.0.0,0x0002.1,0x0003,0x0001.1,"
		"0x0004";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	// (The frames the car reaches pads 6 and 8 on the fixed step.)
	std::ofstream(dir + "/lap.json") << R"({"scenario_name": "lap", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 137, "type": "capture", "file": "pad6.png"},
		{"at_frame": 378, "type": "capture", "file": "pad8.png"},
		{"at_frame": 640, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke lap.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: object type=55 pad=5 placed at",
		"SPAWN: pre-ground pos=(500.0,0.0,-450.0) room=1",
		"SMOKE: captured frame 137 to pad6.png (640x480)",
		"SMOKE: captured frame 378 to pad8.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("CHRAI: ")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	fixturestage::expectNoStandin(log, {"hovercarTick", "hovercarStartNextPath"});

	// A lap and more: the steps in the path's order, each reached within the car's reach (10 units a unit of speed)
	// of its pad, around the square and back to its first pad.
	const std::vector<Reached> steps = carSteps(log);
	ASSERT_GE(steps.size(), 6u) << log;
	const float padx[4] = {250, 750, 750, 250}, padz[4] = {0, 0, 400, 400};
	for (size_t i = 0; i < steps.size(); i++) {
		const Reached &r = steps[i];
		EXPECT_EQ((int)(i % 4), r.step) << i;
		EXPECT_EQ(5 + (int)(i % 4), r.pad) << i;
		EXPECT_LE(hypotf(r.x - padx[r.step], r.z - padz[r.step]), 55.0f) << i << ": (" << r.x << ", " << r.z << ")";
		if (i > 0) {
			EXPECT_GT(r.frame, steps[i - 1].frame) << i;
		}
	}

	// Each capture shows the box where the car stood as it reached the pad: a plain projection from the player's eye
	// (looking along +z, 60 degrees up the view, +x to the left) puts its column and its width.
	struct Shot {
		const char *file;
		int step;
	};
	for (const Shot &shot : {Shot{"pad6.png", 1}, Shot{"pad8.png", 3}}) {
		screencap::Image img;
		ASSERT_TRUE(screencap::readPng(dir + "/" + shot.file, &img)) << shot.file;
		const Reached &r = steps[(size_t)shot.step];
		const double f = 240 / tan(30 * M_PI / 180), d = r.z + 450;
		const screencap::Box box = screencap::find(img, white);
		ASSERT_FALSE(box.empty()) << "no car in " << shot.file;
		EXPECT_NEAR(320 - (r.x - 500) * f / d, (box.x0 + box.x1 + 1) / 2.0, 10) << shot.file;
		EXPECT_NEAR(40 * f / d, box.x1 + 1 - box.x0, 0.35 * 40 * f / d) << shot.file;
	}
}

// A chopper of the setup hangs before and to the right of player 0 (as in the machines' run); its list starts its
// attack, arms its weapons and asks for a rocket from each side in turn every five frames. A rocket leaves only
// while the chopper is on target: the first asks, while its gun comes round, are held; then rockets fly at player 0.
TEST(ChraiVehicleProgram, TheChopperArmsAndFiresRocketsOnlyOnTarget)
{
	const std::string dir = "chrai_chopper_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	// 0017 try modify attack (label 2 either way), 0143 arm, then 0167 fire a rocket from side 0 and from side 1,
	// each followed by five yields.
	const std::string wait = "0x0003,0x0003,0x0003,0x0003,0x0003,";
	const std::string options = std::string("--solo-stage 0x30 --spawn 0 --weapon-set --pad 1:700:200:-350 "
		"--object chopper,4,") + fixturestage::kCrateModel + ",base.flags=0x8,ailist=0x401 --ailist "
		"0x401:0x0017.0.0.0.0.2,0x0002.2,0x0143,0x0002.1,0x0167.0," + wait + "0x0167.1," + wait + "0x0001.1,0x0004";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	std::ofstream(dir + "/wait.json") << R"({"scenario_name": "chopper", "timeout_seconds": 80, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [{"at_frame": 240, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke wait.json",
		"SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SETUP: object type=57 pad=4 placed at",
		"CHOPPER: weapons armed",
		"CHOPPER: rocket from side 0 held: not on target",
		"CHOPPER: rocket from side 0 fired at the target at (300.0,",
		"CHOPPER: rocket from side 1 fired at the target at (300.0,",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(1, programrun::count(log, "CHOPPER: weapons armed")) << log;
	// Every rocket is aimed at player 0 where he stands.
	const std::string tag = "CHOPPER: rocket from side ";
	int fired = 0, held = 0;
	for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
		int side = -1;
		float x = 0, y = 0, z = 0;
		if (sscanf(log.c_str() + at, "CHOPPER: rocket from side %d fired at the target at (%f,%f,%f)", &side, &x, &y,
				&z) == 4) {
			fired++;
			EXPECT_FLOAT_EQ(300, x);
			EXPECT_FLOAT_EQ(0, z);
		} else {
			held++;
		}
	}
	EXPECT_GT(held, 0) << log;
	EXPECT_GT(fired, 4) << log;
	EXPECT_EQ(std::string::npos, log.find("CHRAI: ")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
}

} // namespace
