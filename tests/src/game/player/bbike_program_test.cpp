// The program on the fixture stage served as solo stage 0x30 with a hoverbike of the setup beside the start pad,
// heading +x: --debug-mount-bike mounts it, a --smoke script on the fixed step holds VehicleAccelerate for three
// seconds (the once-a-second movement lines show the ridden bike moving on along +x) and then presses VehicleExit
// (the player walks again, beside the bike); no bike stand-in is reached and the run ends cleanly.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <math.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

struct SmokeLine {
	int mode;
	double bx, by, bz;
};

std::vector<SmokeLine> smokeLines(const std::string &log)
{
	std::vector<SmokeLine> out;
	size_t at = 0;
	while ((at = log.find("BMOVE: smoke mode=", at)) != std::string::npos) {
		SmokeLine l{};
		double gx, gy, gz;
		if (sscanf(log.c_str() + at, "BMOVE: smoke mode=%d grabbed=(%lf,%lf,%lf) bike=(%lf,%lf,%lf)", &l.mode, &gx, &gy,
				&gz, &l.bx, &l.by, &l.bz) == 7) {
			out.push_back(l);
		}
		at++;
	}
	return out;
}

TEST(BikeProgram, TheRiddenBikeMovesOnTheThrottleAndTheRiderGetsOff)
{
	const std::string dir = "bbike_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	// Pad 4, after the description's four: the bike 150 ahead of the start pad (the player looks along +z), heading
	// +x, so the player stands at its side.
	const std::string options = std::string("--solo-stage 0x30 --spawn 0 --pad 1:300:0:150:1:0 --object hoverbike,4,")
		+ fixturestage::kCrateModel + ",hover.type=0,hover.flags=1";
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, options).c_str()));
	std::ofstream(dir + "/ride.json") << R"({"scenario_name": "ride", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 120, "type": "action", "name": "VehicleAccelerate", "action": "press"},
		{"at_frame": 300, "type": "action", "name": "VehicleAccelerate", "action": "release"},
		{"at_frame": 420, "type": "action", "name": "VehicleExit", "action": "press"},
		{"at_frame": 424, "type": "action", "name": "VehicleExit", "action": "release"},
		{"at_frame": 540, "type": "exit"}]})";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --launch-mission 0x30 --debug-mount-bike --smoke ride.json", "SMOKE: result=", ":",
		120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SETUP: object type=51 pad=4 placed at",
		"BOOT: --debug-mount-bike consumed:",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_NE(std::string::npos, log.find("result=MOUNTED")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	fixturestage::expectNoStandin(log, {"bbikeInit", "bbikeExit", "bbikeTick", "bbikeApplyMoveData",
		"bbikeHandleActivate", "bmoveGetHoverbikeLean"});

	const std::vector<SmokeLine> lines = smokeLines(log);
	// Riding from the mount on; the throttle from frame 120 to 300 carries the bike along +x.
	std::vector<SmokeLine> riding;
	for (const SmokeLine &l : lines) {
		ASSERT_TRUE(isfinite(l.bx) && isfinite(l.by) && isfinite(l.bz));
		if (l.mode == 3) {
			riding.push_back(l);
		}
	}
	ASSERT_GE(riding.size(), 5u) << log;
	EXPECT_NEAR(300, riding.front().bx, 5) << "at rest before the throttle";
	EXPECT_GT(riding.back().bx, riding.front().bx + 100) << log;
	for (size_t i = 1; i < riding.size(); i++) {
		EXPECT_GE(riding[i].bx, riding[i - 1].bx - 0.5) << "never back along x";
		EXPECT_NEAR(150, riding[i].bz, 20) << "straight on";
	}
	// After the exit the player walks again, off the bike beside it and clear of the wall it ran into (x 1000).
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(0, lines.back().mode) << log;
	const size_t last = log.rfind("BMOVE: smoke player=0 ");
	ASSERT_NE(std::string::npos, last);
	double px = 0, py = 0, pz = 0;
	int frame = 0;
	ASSERT_EQ(4, sscanf(log.c_str() + last, "BMOVE: smoke player=0 frame60=%d pos=(%lf,%lf,%lf)", &frame, &px, &py,
		&pz));
	const SmokeLine &bike = riding.back();
	EXPECT_LT(hypot(px - bike.bx, pz - bike.bz), 150) << "beside the bike";
	EXPECT_GT(fabs(pz - bike.bz), 30) << "to its side, not on the seat";
	EXPECT_LE(px, 1000 - 29) << "not in the wall";
}

} // namespace
