// The released program plays the fixture stage with the weather and storms built here: the stage loads, ticks and
// renders past frame 120 and quits cleanly, and its verbose log names none of the null forms these replaced. As
// stage 29, whose background AI list starts rain, a walk from room 1 into the weather-proof room 3 ends with
// captures of room 3 in which nothing moves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <utility>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

TEST(WeatherProgram, TheFixtureStagePlaysWithTheRealWeatherAndStorms)
{
	const std::string dir = "weather_fixture_stage";
	const std::string out = fixturestage::playVerbose(dir);
	if (HasFatalFailure() || out.empty()) {
		return;
	}
	EXPECT_TRUE(programrun::inOrder(out, {"LOAD: setupCreateProps done", "DIAG poll: frame=121", "SYS: quit requested"}));
	fixturestage::expectNoStandin(out, {"weatherReset", "weatherStop", "weatherTick", "weatherRender", "func0f0099a4",
			 "nbombsTick", "nbombsRender", "nbombRenderOverlay", "gasRender", "nbombCreateStorm",
			 "weatherConfigureRain", "weatherConfigureSnow"});
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

/* The pixels of the view's box x0..x1, y0..y1 (window pixels) that differ between two captures: on a still camera
 * in a still room only the weather moves. */
int changed(const screencap::Image &a, const screencap::Image &b, int x0, int y0, int x1, int y1)
{
	int n = 0;
	for (int y = y0; y <= y1; y++) {
		for (int x = x0; x <= x1; x++) {
			const screencap::Rgb p = a.at(x, y), q = b.at(x, y);
			n += abs(p.r - q.r) + abs(p.g - q.g) + abs(p.b - q.b) > 24;
		}
	}
	return n;
}

/* The share of the box's pixels within a little of `room`, a room's own colour. */
double share(const screencap::Image &img, int x0, int y0, int x1, int y1, screencap::Rgb room)
{
	int n = 0;
	for (int y = y0; y <= y1; y++) {
		for (int x = x0; x <= x1; x++) {
			const screencap::Rgb p = img.at(x, y);
			n += abs(p.r - room.r) + abs(p.g - room.g) + abs(p.b - room.b) <= 24;
		}
	}
	return (double)n / ((x1 - x0 + 1) * (y1 - y0 + 1));
}

// Stage 29's weather: rooms 1 and 2 outdoors, 3 and up weather-proof. A background AI list sets rain of
// intensity 3 at the stage's start; the player stands by room 1's far side and walks sideways (+x) through room 2
// into room 3. Room 1's wall towards room 2 and room 2's walls are left open so that the walk passes.
TEST(WeatherProgram, TheWalkFromTheRainyOutdoorRoomEndsInTheWeatherProofRoomWhereNothingFalls)
{
	const std::string dir = "weather_rain_walk";
	fixturestage::prepare(dir, "--text-bank 25", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x1d --spawn 2 --open-face 1:5 --open-face 2:4 "
		"--open-face 2:5 --open-face 3:4 --ailist 0x1001:0x018b.3,0x0004").c_str()));
	std::ofstream(dir + "/rain.json") << R"({"scenario_name": "rain", "timeout_seconds": 90, "verbose": 1,
		"input_sequence": [
		{"at_ms": 15000, "type": "wait"},
		{"at_ms": 17000, "type": "action", "name": "MoveLeft", "action": "press"},
		{"at_ms": 24000, "type": "action", "name": "MoveLeft", "action": "release"},
		{"at_ms": 30000, "type": "exit"}]})";
	const std::string then = "i=0; while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null && ! grep -q 'SMOKE: wait marker' "
							 "out.txt; do sleep 0.1; i=$((i+1)); done; sleep 0.3; "
		+ screencap::shellCapture("room1a.ppm") + "; " + screencap::shellCapture("room1b.ppm")
		+ "; i=0; while [ $i -lt 600 ] && kill -0 $pid 2>/dev/null && ! grep -q 'SMOKE: action release' out.txt; do "
		  "sleep 0.1; i=$((i+1)); done; sleep 2; " + screencap::shellCapture("room3a.ppm") + "; "
		+ screencap::shellCapture("room3b.ppm") + "; wait $pid; rc=$?; exit $rc";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x1d --smoke rain.json",
		"SPAWN: pre-ground", then, 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x1d",
		"SPAWN: pre-ground pos=(990.0,0.0,0.0) room=1",
		"SMOKE: wait marker at_ms=15000",
		"SMOKE: action press id=",
		"SMOKE: action release id=",
		"SMOKE: scripted exit at_ms=30000",
	})) << log;
	fixturestage::expectNoStandin(log, {"weatherReset", "weatherTick", "weatherRender", "weatherConfigureRain"});
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image a1, b1, a3, b3;
	for (auto [name, img] : {std::pair{"room1a", &a1}, {"room1b", &b1}, {"room3a", &a3}, {"room3b", &b3}}) {
		ASSERT_TRUE(screencap::parsePpm(programrun::readFile(dir + "/" + name + ".ppm"), img)) << name;
	}
	const screencap::Box win = screencap::find(a1, [](screencap::Rgb p) { return p.r + p.g + p.b > 0; });
	ASSERT_EQ(640, win.x1 - win.x0 + 1);
	ASSERT_EQ(480, win.y1 - win.y0 + 1);
	// The view's upper part, clear of the HUD and the crosshair.
	const int x0 = win.x0 + 40, y0 = win.y0 + 20, x1 = win.x0 + 600, y1 = win.y0 + 200;
	// At the start the player looks along room 1's far side, room 2's green beyond the open wall on the left; after
	// the walk room 3's blue fills the view, and between its two captures nothing moves there: no rain inside.
	EXPECT_GT(share(a1, x0, y0, x1, y1, {60, 200, 60}), 0.2) << "room 2 beside the start";
	EXPECT_GT(share(a3, x0, y0, x1, y1, {60, 60, 200}), 0.95) << "the walk ends in room 3";
	EXPECT_EQ(0, changed(a3, b3, x0, y0, x1, y1)) << "nothing falls in the weather-proof room";
}

} // namespace
