// The program on the fixture ROM and the fixture stage package under Xvfb,
// driven through its own event paths: a --smoke script holds move-forward
// for 3 s, mouse motion (xdotool, a real X pointer in the captured window)
// turns the view, the script strafes right for 1 s and walks into the wall
// for 4 s, then exits with 0. The movement frame's smoke note every 60
// stage sixtieths gives the positions: the distance walked matches the
// walk of the fixture's head cycles as the python reference computes it,
// the heading changes as the mouse scale says, the strafe goes to the
// right of the view, and against the wall the position stands still.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "log_stamp.h"
#include "program_run.h"

namespace {

const double kPi = 3.14159265358979;

struct Sample {
	double wall;     /* seconds of the log's stamp */
	int frame60;     /* stage time */
	double x, z, theta;
	size_t at;       /* offset of the line in the log */
};

double stampAt(const std::string &log, size_t at)
{
	return logstamp::secondsOfLine(log, at);
}

std::vector<Sample> samples(const std::string &log)
{
	std::vector<Sample> out;
	const std::string key = "BMOVE: smoke player=0 frame60=";
	for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
		Sample s{};
		double y = 0;
		if (sscanf(log.c_str() + at + key.size(), "%d pos=(%lf,%lf,%lf) theta=%lf", &s.frame60, &s.x, &y, &s.z,
				&s.theta) == 5) {
			s.wall = stampAt(log, at);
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

/* The stage time at a log offset, interpolated between the smoke notes around it by their stamps. */
double frame60At(const std::vector<Sample> &s, const std::string &log, size_t at)
{
	const double wall = stampAt(log, at);
	for (size_t i = 1; i < s.size(); i++) {
		if (s[i].at > at) {
			const double span = s[i].wall - s[i - 1].wall;
			const double t = span > 0 ? (wall - s[i - 1].wall) / span : 0;
			return s[i - 1].frame60 + t * (s[i].frame60 - s[i - 1].frame60);
		}
	}
	return -1;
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
	const std::string cmd = "/usr/bin/python3 '" + std::string(src ? src : ".") + "/tests/src/game/bwalk_ref.py' < " + script;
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
	fixturestage::prepare(dir, "", "[Video]\nDisplayFPS=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	// Console control style (the stage starts without an agent's options): the move keys walk and turn, the
	// C buttons step sideways. Times leave the start well behind; the script's own line shows it did.
	// 1636 pixels at the default mouse speed 2.5 and a 60-degree view: 1636 x 2.5 x 0.022 = 89.98 degrees.
	const int dx = 1636;
	// The first arrival's agent selection is closed before the script's first press.
	const std::string turn = programrun::closeAgentSelection() + "; while kill -0 $pid 2>/dev/null && ! grep -q 'SMOKE: action release id=0' out.txt; do sleep 0.05; "
							 "done; w=$(xdotool search --sync --pid $pid | head -n 1); xdotool windowfocus --sync $w; "
							 "xdotool mousemove_relative -- " + std::to_string(dx) + " 0; "
							 "while kill -0 $pid 2>/dev/null; do sleep 0.1; done";
	// A start slower than the first press runs again with every event later.
	int later = 0;
	int rc = -1;
	std::string log;
	const auto at = [&later](int ms) { return std::to_string(ms + later); };
	for (const int offset : { 0, 15000, 35000 }) {
		later = offset;
		std::ofstream(dir + "/walk.json") << "{\"scenario_name\": \"walk\", \"timeout_seconds\": " << 90 + later / 1000
			<< ", \"input_sequence\": ["
			"{\"at_ms\": " << at(12000) << ", \"type\": \"action\", \"name\": \"MoveForward\", \"action\": \"press\"},"
			"{\"at_ms\": " << at(15000) << ", \"type\": \"action\", \"name\": \"MoveForward\", \"action\": \"release\"},"
			"{\"at_ms\": " << at(17500) << ", \"type\": \"action\", \"name\": \"CButtonRight\", \"action\": \"press\"},"
			"{\"at_ms\": " << at(18500) << ", \"type\": \"action\", \"name\": \"CButtonRight\", \"action\": \"release\"},"
			"{\"at_ms\": " << at(20000) << ", \"type\": \"action\", \"name\": \"MoveForward\", \"action\": \"press\"},"
			"{\"at_ms\": " << at(24000) << ", \"type\": \"action\", \"name\": \"MoveForward\", \"action\": \"release\"},"
			"{\"at_ms\": " << at(25500) << ", \"type\": \"exit\"}]}";
		rc = programrun::run(dir, "--savedir ./save --boot-stage 0x26 --smoke walk.json", "SPAWN: pre-ground pos=", turn,
			90 + later / 1000);
		log = programrun::readFile(dir + "/out.txt");
		const size_t spawned = log.find("SPAWN: pre-ground pos=");
		const size_t pressed = log.find("SMOKE: action press id=0");
		if (spawned != std::string::npos && pressed != std::string::npos && spawned < pressed) {
			break;
		}
		fprintf(stderr, "the player spawned only after the script's first press (%d ms later); running again\n", later);
	}
	ASSERT_EQ(0, rc) << log;
	const size_t spawn = lineOf(log, "SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1 angle=0.000");
	const size_t press1 = lineOf(log, "SMOKE: action press id=0 at_ms=" + at(12000));
	const size_t release1 = lineOf(log, "SMOKE: action release id=0 at_ms=" + at(15000));
	const size_t strafe = lineOf(log, "SMOKE: action press id=15 at_ms=" + at(17500));
	const size_t strafeEnd = lineOf(log, "SMOKE: action release id=15 at_ms=" + at(18500));
	const size_t press2 = lineOf(log, "SMOKE: action press id=0 at_ms=" + at(20000));
	const size_t release2 = lineOf(log, "SMOKE: action release id=0 at_ms=" + at(24000));
	ASSERT_TRUE(spawn < press1 && press1 < release1 && release1 < strafe && strafe < strafeEnd && strafeEnd < press2
		&& press2 < release2 && release2 != std::string::npos)
		<< "the stage must stand before the script's first press\n" << log;
	const std::vector<Sample> s = samples(log);
	ASSERT_GE(s.size(), 15u) << log;

	// Forward: each whole window between two notes inside the hold, from the end of the start-up ramp on, against
	// the reference walk over the same stage time after the press (taken between the notes around it by their
	// stamps). A loaded machine runs fewer stage sixtieths a second; the 3-second hold leaves one window then too.
	const double start = frame60At(s, log, press1);
	ASSERT_GE(start, 0) << log;
	const std::vector<double> ref = referenceWalk(300);
	int windows = 0;
	for (size_t i = 1; i < s.size(); i++) {
		const int from = (int)lround(s[i - 1].frame60 - start), to = (int)lround(s[i].frame60 - start);
		// On open floor only: the room's far wall (z = 500) stops the walk at z = 470.
		if (s[i - 1].at < press1 || s[i].at > release1 || from < 15 || s[i].z > 460) {
			continue;
		}
		ASSERT_TRUE(to < (int)ref.size()) << to;
		const double want = ref[(size_t)to] - ref[(size_t)from];
		EXPECT_NEAR(want, dist(s[i - 1], s[i]), 0.05 * want) << "frames " << from << " to " << to << " after the press\n"
															  << log;
		EXPECT_NEAR(0.0, s[i].x - 300.0, 1.0) << "straight ahead along +z";
		windows++;
	}
	EXPECT_GE(windows, 1) << log;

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
	EXPECT_NE(std::string::npos, log.find("SMOKE: scripted exit at_ms=" + at(25500))) << log;
}

} // namespace
