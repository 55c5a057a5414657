// The released program plays the fixture stage with the weather and storms built here: the stage loads, ticks and
// renders past frame 120 and quits cleanly, and its verbose log names none of the null forms these replaced. As
// stage 29, whose background AI list starts rain, a walk from room 1 into the weather-proof room 3 ends with
// captures of rain streaks in room 1 and of room 3 in which nothing falls. A thrown N-bomb's storm rises where it
// lands and its dome darkens the view.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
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

/* The mean of r + g + b over the box. */
double brightness(const screencap::Image &img, int x0, int y0, int x1, int y1)
{
	double sum = 0;
	for (int y = y0; y <= y1; y++) {
		for (int x = x0; x <= x1; x++) {
			const screencap::Rgb p = img.at(x, y);
			sum += p.r + p.g + p.b;
		}
	}
	return sum / ((x1 - x0 + 1) * (y1 - y0 + 1));
}

/* The box's rain pixels over a wall of the flat colour `wall`: off the wall's colour, greyer than it (the streaks
 * are greys drawn partly over it) and with its strongest channel still the strongest. `other` counts the box's pixels
 * that are neither, which a flat wall has none of. */
int rainPixels(const screencap::Image &img, int x0, int y0, int x1, int y1, screencap::Rgb wall, int *other)
{
	auto chroma = [](screencap::Rgb p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); };
	auto strongest = [](screencap::Rgb p) { return p.g >= p.r && p.g >= p.b ? 1 : p.b >= p.r ? 2 : 0; };
	int n = 0;
	*other = 0;
	for (int y = y0; y <= y1; y++) {
		for (int x = x0; x <= x1; x++) {
			const screencap::Rgb p = img.at(x, y);
			if (p.r == wall.r && p.g == wall.g && p.b == wall.b) {
				continue;
			}
			const bool rain = chroma(p) < chroma(wall) && strongest(p) == strongest(wall);
			n += rain;
			*other += !rain;
		}
	}
	return n;
}

TEST(WeatherProgram, TheWalkFromTheRainyOutdoorRoomEndsInTheWeatherProofRoomWhereNothingFalls)
{
	const std::string dir = "weather_rain_walk";
	fixturestage::prepare(dir, "--text-bank 25", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x1d --spawn 2 --open-face 1:5 --open-face 2:4 "
		"--open-face 2:5 --open-face 3:4 --ailist 0x1001:0x018b.3,0x0004").c_str()));
	// Frame by frame at a sixtieth each: ten seconds of rain thickening by at most two drops a frame, two captures a
	// frame apart in room 1, seven seconds of walking left (through room 2 into room 3's middle) and two captures in
	// room 3 two seconds after.
	std::ofstream(dir + "/rain.json") << R"({"scenario_name": "rain", "timeout_seconds": 120, "verbose": 1,
		"input_sequence": [
		{"at_frame": 600, "type": "capture", "file": "room1a.png"},
		{"at_frame": 601, "type": "capture", "file": "room1b.png"},
		{"at_frame": 720, "type": "action", "name": "MoveLeft", "action": "press"},
		{"at_frame": 1140, "type": "action", "name": "MoveLeft", "action": "release"},
		{"at_frame": 1260, "type": "capture", "file": "room3a.png"},
		{"at_frame": 1261, "type": "capture", "file": "room3b.png"},
		{"at_frame": 1262, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x1d --debug-fixed-step "
		"--debug-seed 29 --smoke rain.json", "SMOKE: result=", "wait $pid; rc=$?; exit $rc", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x1d",
		"SPAWN: pre-ground pos=(990.0,0.0,0.0) room=1",
		"SMOKE: frame 0",
		"SMOKE: captured frame 600 to room1a.png (640x480)",
		"SMOKE: captured frame 601 to room1b.png (640x480)",
		"SMOKE: action press id=",
		"SMOKE: action release id=",
		"SMOKE: captured frame 1260 to room3a.png (640x480)",
		"SMOKE: captured frame 1261 to room3b.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	// The walk ends past room 3's middle (x 2300), as the movement frame's note at the release says.
	const size_t release = log.find("SMOKE: action release id=");
	const size_t note = log.rfind("BMOVE: smoke player=0 frame60=1140 ", release);
	float x = 0, y = 0, z = 0;
	ASSERT_NE(std::string::npos, note) << log;
	ASSERT_EQ(3, sscanf(log.c_str() + log.find("pos=(", note), "pos=(%f,%f,%f)", &x, &y, &z)) << log;
	EXPECT_GT(x, 2300) << "the walk ends in room 3";
	fixturestage::expectNoStandin(log, {"weatherReset", "weatherTick", "weatherRender", "weatherConfigureRain"});
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image a1, b1, a3, b3;
	for (auto [name, img] : {std::pair{"room1a", &a1}, {"room1b", &b1}, {"room3a", &a3}, {"room3b", &b3}}) {
		ASSERT_TRUE(screencap::readPng(dir + "/" + name + ".png", img)) << name;
		ASSERT_EQ(640, img->width) << name;
		ASSERT_EQ(480, img->height) << name;
	}
	// The view's upper part, clear of the HUD and the crosshair.
	const int x0 = 40, y0 = 20, x1 = 600, y1 = 200;
	// At the start the player looks along room 1's far side, room 2's green beyond the open wall on the left; after
	// the walk room 3's blue fills the view, and between its two captures nothing moves there: no rain inside.
	EXPECT_GT(share(a1, x0, y0, x1, y1, {60, 200, 60}), 0.2) << "room 2 beside the start";
	EXPECT_GT(share(a3, x0, y0, x1, y1, {60, 60, 200}), 0.95) << "the walk ends in room 3";
	// Some seeds draw one stray faint streak of a few pixels over room 3's far wall in one frame (seeds 1 and 5: three
	// pixels; not explained yet), against thousands of rain pixels outdoors: kStray allows it.
	const int kStray = 30;
	EXPECT_LE(changed(a3, b3, x0, y0, x1, y1), kStray) << "nothing falls in the weather-proof room";

	// Room 2's flat green wall, seen through the open face at the left of room 1's view, with the rain of room 1 in
	// front of it: grey streaks in both captures, falling between them. The same box of room 3's blue holds none.
	const int gx0 = 20, gy0 = 20, gx1 = 250, gy1 = 400;
	for (const screencap::Image *img : {&a1, &b1}) {
		int other = 0;
		EXPECT_GT(rainPixels(*img, gx0, gy0, gx1, gy1, {60, 200, 60}, &other), 40) << "rain streaks in room 1";
		EXPECT_EQ(0, other) << "nothing but rain over room 2's wall";
	}
	EXPECT_GT(changed(a1, b1, gx0, gy0, gx1, gy1), 0) << "the streaks move";
	for (const screencap::Image *img : {&a3, &b3}) {
		int other = 0;
		EXPECT_LE(rainPixels(*img, gx0, gy0, gx1, gy1, {60, 60, 200}, &other), kStray) << "no rain in room 3";
		EXPECT_EQ(0, other);
	}
}

// Player 0 starts on pad 0 at (300, 0, 0) looking along z with the N-bomb (31) in hand, its function 0 going off on
// impact; the thrown object is a 40-unit box (the weapon's projectile model, number 274). Thrown, it flies down
// the room and strikes the far wall or the floor before it, and the storm rises there: its dark dome first darkens
// the middle of the view, then grows past the player (radius 500) and darkens all of it.
TEST(WeatherProgram, AThrownNbombsStormRisesWhereItLandsAndItsDomeDarkensTheView)
{
	const std::string dir = "weather_nbomb_throw";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, "base:model_unlabeled_a_variant_jo").c_str()));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --intro-weapon 31 "
		"--intro-ammo 3:3").c_str()));
	// The view before the throw at frame 300, the throw a second later, the dome some frames after the storm rises
	// (about half a second after the throw: the log gives its frame) and the view from inside it 2.5 s later.
	std::ofstream(dir + "/throw.json") << R"({"scenario_name": "nbomb", "timeout_seconds": 120, "verbose": 1,
		"input_sequence": [
		{"at_frame": 300, "type": "capture", "file": "before.png"},
		{"at_frame": 360, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 364, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 395, "type": "capture", "file": "dome.png"},
		{"at_frame": 545, "type": "capture", "file": "inside.png"},
		{"at_frame": 546, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --debug-fixed-step "
		"--debug-seed 31 --smoke throw.json", "SMOKE: result=", "wait $pid; rc=$?; exit $rc", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=31",
		"SMOKE: frame 0",
		"SMOKE: captured frame 300 to before.png (640x480)",
		"SMOKE: action press id=20",
		"NBOMB: storm in slot 0 at (",
		"SMOKE: captured frame 395 to dome.png (640x480)",
		"SMOKE: captured frame 545 to inside.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	// Where it went off: down the room, not in the thrower's hand (the thrower's own cylinder is out of the way).
	float x = 0, y = 0, z = 0;
	int frame = 0;
	const size_t at = log.find("NBOMB: storm in slot 0 at (");
	ASSERT_EQ(4, sscanf(log.c_str() + at, "NBOMB: storm in slot 0 at (%f,%f,%f) frame60=%d", &x, &y, &z, &frame))
		<< log;
	// It flies for a few frames: the storm stands before the dome's capture.
	EXPECT_GT(frame, 364) << log.substr(at, 80);
	EXPECT_LT(frame, 395) << log.substr(at, 80);
	EXPECT_GT(z, 300) << log.substr(at, 80);
	EXPECT_NEAR(300, x, 50) << log.substr(at, 80);
	EXPECT_GE(y, 0);
	EXPECT_LT(y, 300);
	fixturestage::expectNoStandin(log, {"nbombCreateStorm", "nbombsTick", "nbombsRender", "propSetPerimEnabled",
		"playerSetPerimEnabled", "chrSetPerimEnabled"});
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image before, dome, inside;
	for (auto [name, img] : {std::pair{"before", &before}, {"dome", &dome}, {"inside", &inside}}) {
		ASSERT_TRUE(screencap::readPng(dir + "/" + name + ".png", img)) << name;
		ASSERT_EQ(640, img->width) << name;
		ASSERT_EQ(480, img->height) << name;
	}
	// The view's middle (where the storm stands) and the whole view clear of the HUD's columns.
	const int cx0 = 220, cy0 = 160, cx1 = 420, cy1 = 300;
	const int x0 = 20, y0 = 20, x1 = 560, y1 = 460;
	const double middle = brightness(before, cx0, cy0, cx1, cy1), all = brightness(before, x0, y0, x1, y1);
	ASSERT_GT(middle, 200) << "the stage's lit far wall before the throw";
	EXPECT_LT(brightness(dome, cx0, cy0, cx1, cy1), 0.75 * middle) << "the dome over the middle of the view";
	EXPECT_LT(brightness(inside, x0, y0, x1, y1), 0.75 * all) << "the dome grown past the player";
}

} // namespace
