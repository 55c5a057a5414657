// The program on the fixture ROM and the fixture stage package under Xvfb,
// driven through its own event paths with the fixed step: a frame-keyed
// --smoke script holds move-forward for 2 s, a captured mouse's relative
// motion turns the view, the script strafes right for 1 s and walks into the
// wall for 4 s, then exits with 0. The movement frame's smoke note every 60
// stage sixtieths gives the positions: the distance walked matches the
// walk of the fixture's head cycles as the python reference computes it,
// the heading changes as the mouse scale says, the strafe goes to the
// right of the view, and against the wall the position stands still.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const double kPi = 3.14159265358979;

struct Sample {
	int frame60;     /* stage time */
	double x, z, theta;
	size_t at;       /* offset of the line in the log */
};

std::vector<Sample> samples(const std::string &log)
{
	std::vector<Sample> out;
	const std::string key = "BMOVE: smoke player=0 frame60=";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		Sample s{};
		double y = 0;
		if (sscanf(log.c_str() + at + key.size(), "%d pos=(%lf,%lf,%lf) theta=%lf", &s.frame60, &s.x, &y, &s.z,
				&s.theta) == 5) {
			s.at = at;
			out.push_back(s);
		}
	}
	return out;
}

/* Where the log holds `what` (npos when it does not). */
size_t lineOf(const std::string &log, const std::string &what, size_t from = 0)
{
	return log.find(what, from);
}

/* The reference walk straight ahead from standing: distance after each 60th (frame length 4 240ths). */
std::vector<double> referenceWalk(int frames)
{
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string script = "walk_ref_in.txt";
	{
		std::ofstream f(script);
		f << "start 0 0 0\n";
		for (int i = 0; i < frames; i++) {
			f << "4 1 0 0 0 0\n";
		}
	}
	const std::string cmd = "/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/src/game/player/bwalk_ref.py' < " + script;
	FILE *p = popen(cmd.c_str(), "r");
	std::vector<double> out{ 0.0 };
	double x, z, t;
	while (p && fscanf(p, "%lf %lf %lf", &x, &z, &t) == 3) {
		out.push_back(sqrt(x * x + z * z));
	}
	if (p) {
		pclose(p);
	}
	return out;
}

double dist(const Sample &a, const Sample &b)
{
	return hypot(b.x - a.x, b.z - a.z);
}

TEST(BmoveProgram, WalkTurnStrafeAndAWallOnTheFixtureStage)
{
	const std::string dir = "bmove_walk";
	fixturestage::prepare(dir, "--text-bank 1",
		"[Video]\nDisplayFPS=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// The fixture stage as a solo mission's stage: the player starts on pad 0 at (300, 0, 0) looking along +z, and
	// no agent selection holds the stage's clock, so stage time runs with the script's frames.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0").c_str()));
	// Console control style (the stage starts without an agent's options): the move keys walk and turn, the
	// C buttons step sideways.
	// 1636 pixels at the default mouse speed 2.5 and a 60-degree view: 1636 x 2.5 x 0.022 = 89.98 degrees.
	const int dx = 1636;
	const int press = 120, release = 240;
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "walk", "timeout_seconds": 120, "input_sequence": [
		{"at_frame": )" << press << R"(, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": )" << release << R"(, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 270, "type": "mouse_move", "dx": )" << dx << R"(, "dy": 0},
		{"at_frame": 390, "type": "action", "name": "CButtonRight", "action": "press"},
		{"at_frame": 450, "type": "action", "name": "CButtonRight", "action": "release"},
		{"at_frame": 540, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 780, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 870, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --launch-mission 0x30 --debug-fixed-step --debug-seed 26 "
		"--smoke walk.json", "SMOKE: result=", "wait $pid; rc=$?; exit $rc", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const size_t spawn = lineOf(log, "SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1 angle=");
	const size_t frame0 = lineOf(log, "SMOKE: frame 0", spawn);
	const size_t press1 = lineOf(log, "SMOKE: action press id=0 ", frame0);
	const size_t release1 = lineOf(log, "SMOKE: action release id=0 ", press1);
	const size_t turn = lineOf(log, "SMOKE: mouse move dxy=(" + std::to_string(dx) + ",0)", release1);
	const size_t strafe = lineOf(log, "SMOKE: action press id=15 ", turn);
	const size_t strafeEnd = lineOf(log, "SMOKE: action release id=15 ", strafe);
	const size_t press2 = lineOf(log, "SMOKE: action press id=0 ", strafeEnd);
	const size_t release2 = lineOf(log, "SMOKE: action release id=0 ", press2);
	ASSERT_TRUE(spawn != std::string::npos && frame0 != std::string::npos && press1 != std::string::npos
		&& release1 != std::string::npos && turn != std::string::npos && strafe != std::string::npos
		&& strafeEnd != std::string::npos && press2 != std::string::npos && release2 != std::string::npos)
		<< "the stage stands before the script's events, which follow in order\n" << log;
	const std::vector<Sample> s = samples(log);
	ASSERT_GE(s.size(), 15u) << log;
	// The stage's first frame is frame 0's (stage time 1) and each frame one sixtieth on: the note of stage time N
	// comes in frame N - 1. A press given at frame N (stage time N + 1) moves the player from stage time N + 3 on:
	// the movement frame takes the input two frames after it is given.
	ASSERT_EQ(1, s[0].frame60) << log;
	ASSERT_LT(frame0, s[0].at) << log;
	for (const Sample &x : s) {
		if (x.frame60 == press) {
			EXPECT_LT(x.at, press1) << log;
		}
		if (x.frame60 == press + 60) {
			EXPECT_GT(x.at, press1) << log;
		}
	}

	// Forward: each whole window between two notes inside the hold, from the press on (the note of stage time 120
	// stands where the walk starts), against the reference walk over the same frames of walking.
	const int start = press + 2;
	const std::vector<double> ref = referenceWalk(200);
	int windows = 0;
	for (size_t i = 1; i < s.size(); i++) {
		if (s[i - 1].frame60 < press || s[i].frame60 > release) {
			continue;
		}
		const int from = std::max(0, s[i - 1].frame60 - start), to = s[i].frame60 - start;
		ASSERT_TRUE(to < (int)ref.size()) << to;
		const double want = ref[(size_t)to] - ref[(size_t)from];
		EXPECT_NEAR(want, dist(s[i - 1], s[i]), 0.05 * want) << "frames " << from << " to " << to << " after the press\n"
															  << log;
		EXPECT_NEAR(0.0, s[i].x - 300.0, 1.0) << "straight ahead along +z";
		windows++;
	}
	EXPECT_EQ(2, windows) << log;

	// The turn: the heading before the strafe against the heading before the first press.
	const Sample *beforeTurn = nullptr, *afterTurn = nullptr, *beforeStrafe = nullptr, *afterStrafe = nullptr;
	for (const Sample &x : s) {
		if (x.at < press1) {
			beforeTurn = &x;
		}
		if (x.at > release1 && x.at < strafe) {
			afterTurn = &x;
			beforeStrafe = &x;
		}
		if (!afterStrafe && x.at > strafeEnd && x.at < press2) {
			afterStrafe = &x;
		}
	}
	ASSERT_TRUE(beforeTurn && afterTurn && afterStrafe) << log;
	const double turned = fmod(afterTurn->theta - beforeTurn->theta + 360.0, 360.0);
	EXPECT_NEAR(dx * 2.5 * 0.022, turned, 0.05 * dx * 2.5 * 0.022) << log;

	// The strafe: to the right of the view (the view looks along (-sin t, 0, cos t); its right is (-cos t, 0, -sin t)).
	const double t = afterTurn->theta * kPi / 180;
	const double mx = afterStrafe->x - beforeStrafe->x, mz = afterStrafe->z - beforeStrafe->z;
	const double right = mx * -cos(t) + mz * -sin(t), ahead = mx * -sin(t) + mz * cos(t);
	EXPECT_GT(right, 100.0) << log;
	EXPECT_LT(fabs(ahead), 0.2 * right) << log;

	// Into the wall at x = 0: the body's radius of 30 from it, and standing still while the key is held.
	int still = 0;
	for (size_t i = 1; i < s.size(); i++) {
		if (s[i - 1].at > press2 && s[i].at < release2 && dist(s[i - 1], s[i]) < 0.5) {
			EXPECT_NEAR(30.0, s[i].x, 2.0) << log;
			still++;
		}
	}
	EXPECT_GE(still, 1) << log;
	EXPECT_NE(std::string::npos, log.find("SMOKE: result=scripted_exit", release2)) << log;
}

} // namespace
