// The program on the fixture ROM (with the text bank of stage 0x22) under Xvfb plays the fixture stage's package
// served as solo stage 0x22 (a night stage: black sky, no clouds or water, a
// star field of 200 in the upper half): the stage loads through the sky's and
// the stars' resets, ticks and renders its views past frame 120 and quits
// cleanly, and the verbose log names none of the sky's former stand-ins.
// With room 1 opened to the void, captures of the view show the black sky
// and its stars above the horizon, where the field recomputed from the
// generator's logged state puts them.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "pyref.h"
#include "screen_capture.h"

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
	// Stand-ins log at verbose level only: without verbose lines, "none reached" would prove nothing.
	ASSERT_NE(std::string::npos, out.find("] VERBOSE: ")) << "the log is verbose, so it names any stand-in reached";
	for (const char *name : {"skyReset", "skyTick", "skyRender", "skyRenderSuns", "skyRenderArtifacts",
			 "skyRenderOverexposure", "starsReset"}) {
		EXPECT_EQ(std::string::npos, out.find(std::string("STANDIN: ") + name + "\n")) << name;
	}
	EXPECT_EQ(std::string::npos, out.find("SKY: ")) << "no sky warnings for the stage's own environment";
	EXPECT_EQ(std::string::npos, out.find("FATAL"));
}

/* Black: the night sky's colour (environment row 34), which the sky's fill gives the whole view before the rooms. */
bool black(screencap::Rgb c)
{
	return c.r < 12 && c.g < 12 && c.b < 12;
}

/* The four star colours, dimmed on this stage and drawn at half alpha over black: grey, blue or pale blue, blue
 * never the weakest channel. */
bool starColour(screencap::Rgb c)
{
	return c.b >= 24 && c.b + 2 >= c.r && c.b + 2 >= c.g;
}

struct Star {
	int x, y, w, h;
	int cls; /* starClass of its brightest pixel */
};

int starClass(screencap::Rgb c);

/* The small clusters of star-coloured pixels inside the box x0..x1, y0..y1 (window pixels), each surrounded by black:
 * a star is a one-pixel fill of the view, a few window pixels wide once the window scales it, and a cluster holds one
 * star or two neighbouring ones. */
std::vector<Star> findStars(const screencap::Image &img, int x0, int y0, int x1, int y1, int *other)
{
	std::vector<Star> stars;
	std::vector<char> seen((size_t)img.width * img.height, 0);
	*other = 0;
	for (int y = y0; y <= y1; y++) {
		for (int x = x0; x <= x1; x++) {
			if (seen[(size_t)y * img.width + x] || black(img.at(x, y))) {
				continue;
			}
			// The lit cluster's box, by a flood over its 8-neighbours.
			int bx0 = x, by0 = y, bx1 = x, by1 = y;
			bool coloured = true;
			screencap::Rgb brightest = img.at(x, y);
			std::vector<std::pair<int, int>> todo{{x, y}};
			seen[(size_t)y * img.width + x] = 1;
			while (!todo.empty()) {
				const auto [px, py] = todo.back();
				todo.pop_back();
				coloured = coloured && starColour(img.at(px, py));
				brightest = img.at(px, py).b > brightest.b ? img.at(px, py) : brightest;
				bx0 = std::min(bx0, px), bx1 = std::max(bx1, px), by0 = std::min(by0, py), by1 = std::max(by1, py);
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						const int qx = px + dx, qy = py + dy;
						if (qx < x0 || qx > x1 || qy < y0 || qy > y1 || seen[(size_t)qy * img.width + qx]
							|| black(img.at(qx, qy))) {
							continue;
						}
						seen[(size_t)qy * img.width + qx] = 1;
						todo.push_back({qx, qy});
					}
				}
			}
			// Two stars can fall on neighbouring view pixels, side by side or one above the other.
			const int w = bx1 - bx0, h = by1 - by0;
			if (coloured && ((w < 6 && h < 12) || (w < 12 && h < 6))) {
				stars.push_back({bx0, by0, bx1 - bx0 + 1, by1 - by0 + 1, starClass(brightest)});
			} else {
				(*other)++;
			}
		}
	}
	return stars;
}

/* The colour a star of a run is drawn in, as a class of what the capture shows: 0 grey (the first run's white to
 * grey), 1 deep blue (the second and third runs'), 2 pale blue (the fourth run's). */
int starClass(screencap::Rgb c)
{
	if (c.r * 10 < c.b * 4 && c.g * 10 < c.b * 4) {
		return 1;
	}
	return c.r * 10 < c.b * 8 ? 2 : 0;
}

/* A life starts looking 4 degrees down, the stars' view with it. */
const double kPitch = -4.0 * M_PI / 180.0;

/* The star field recomputed from the generator's state the log gives at the field's reset (python, apart from the
 * game's code), projected by the numpy camera reference for the spawn pad's view along +z, 4 degrees down (60
 * degrees over the window's 480 rows): at least 90 % of the stars it puts inside the box x0..x1, y0..y1 light their
 * pixel within one pixel in their run's colour, and every star seen there is one it predicts. */
void expectStarsWhereTheFieldPutsThem(const std::string &log, const std::vector<Star> &seen, int x0, int y0, int x1,
	int y1, const char *name)
{
	const size_t at = log.find("STARS: reset rng=");
	ASSERT_NE(std::string::npos, at) << "the field's reset logs the generator's state";
	const unsigned long long rng = strtoull(log.c_str() + at + 17, nullptr, 16);
	ASSERT_NE(std::string::npos, log.find("count=200 grid=2 below=0", at)) << "stage 0x22's field";
	// The reference takes a seed and starts from seed + 1, as the generator's seeding does.
	char seed[64];
	snprintf(seed, sizeof(seed), "%llx 200 2 0", rng - 1);
	const auto field = pyref::run("stars_ref.py", {seed});
	ASSERT_EQ(1u, field.size()) << "python3 with numpy runs the field's reference";
	const int cells = 6 * 2 * 2;
	ASSERT_EQ((size_t)(cells + 1 + 3 * 200), field[0].size());

	struct Predicted {
		int cls;
		double x, y;
	};
	std::vector<std::string> cases;
	std::vector<int> classes;
	for (int c = 0; c < cells; c++) {
		const int first = (int)field[0][c], num = (int)field[0][c + 1] - first, runlen = num / 4 + 1;
		for (int k = 0; k < num; k++) {
			const double *v = &field[0][cells + 1 + 3 * (first + k)];
			char line[256];
			snprintf(line, sizeof(line), "screen 320 240 0 0 60 %.9f 0 0 0 0 %.9f %.9f 0 1 0 %g %g %g", 640.0 / 480.0,
				sin(kPitch), cos(kPitch), v[0], v[1], v[2]);
			// Stars behind the camera plane draw nothing; the reference would mirror them.
			if (v[2] > 0) {
				cases.push_back(line);
				const int run = k / runlen;
				classes.push_back(run == 0 ? 0 : run == 3 ? 2 : 1);
			}
		}
	}
	const auto screen = pyref::run("camref.py", cases);
	ASSERT_EQ(cases.size(), screen.size());
	std::vector<Predicted> inside;
	for (size_t i = 0; i < screen.size(); i++) {
		// A pixel's margin inside the box, so a star on its edge is neither asked for nor refused.
		if (screen[i][0] >= x0 + 1 && screen[i][0] <= x1 - 1 && screen[i][1] >= y0 + 1 && screen[i][1] <= y1 - 1) {
			inside.push_back({classes[i], screen[i][0], screen[i][1]});
		}
	}
	ASSERT_GE(inside.size(), 4u) << name;

	auto near = [](const Star &s, double x, double y) {
		return x >= s.x - 1 && x <= s.x + s.w + 1 && y >= s.y - 1 && y <= s.y + s.h + 1;
	};
	int lit = 0;
	std::string missed;
	for (const Predicted &p : inside) {
		bool found = false;
		for (const Star &s : seen) {
			found = found || (near(s, p.x, p.y) && s.cls == p.cls);
		}
		lit += found;
		if (!found) {
			missed += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") class " + std::to_string(p.cls);
		}
	}
	EXPECT_GE(lit * 10, (int)inside.size() * 9) << name << ": " << lit << " of " << inside.size()
											   << " predicted stars lit; missed" << missed;
	for (const Star &s : seen) {
		bool predicted = false;
		for (size_t i = 0; i < screen.size(); i++) {
			predicted = predicted || near(s, screen[i][0], screen[i][1]);
		}
		EXPECT_TRUE(predicted) << name << ": a star at (" << s.x << ", " << s.y << ") the field does not put there";
	}
}

// Room 1 without its ceiling and its far wall (z 500, which the start pad's player faces): past the floor's far
// edge the view looks into the void, where only the sky and the stars draw.
TEST(SkyProgram, TheNightSkyShowsBlackWithStarsAboveTheHorizonThroughTheOpenRoom)
{
	const std::string dir = "sky_night_capture";
	fixturestage::prepare(dir, "--text-bank 3", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x22 --spawn 0 --open-face 1:1 --open-face 1:3")
						   .c_str()));
	// The stage stands before frame 0 and the health bar the life opens with has closed some 150 frames later; the
	// view is captured at frame 240 and twice more 42 frames (0.7 s) apart.
	std::ofstream(dir + "/night.json") << R"({"scenario_name": "night", "timeout_seconds": 80, "verbose": 1,
		"input_sequence": [
		{"at_frame": 240, "type": "capture", "file": "night.png"},
		{"at_frame": 282, "type": "capture", "file": "night1.png"},
		{"at_frame": 324, "type": "capture", "file": "night2.png"},
		{"at_frame": 325, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x22 --debug-fixed-step "
		"--debug-seed 1 --smoke night.json", "SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x22",
		"LOAD: skyReset done",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 240 to night.png (640x480)",
		"SMOKE: captured frame 282 to night1.png (640x480)",
		"SMOKE: captured frame 324 to night2.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	fixturestage::expectNoStandin(log, {"skyReset", "skyTick", "skyRender", "skyRenderSuns", "skyRenderArtifacts",
										   "skyRenderOverexposure", "starsReset"});
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(dir + "/night.png", &img)) << "no capture";
	ASSERT_EQ(640, img.width);
	ASSERT_EQ(480, img.height);
	// The floor fills the view's bottom row from edge to edge.
	int floorRow = 0;
	for (int x = 0; x < 640; x++) {
		floorRow += !black(img.at(x, 479));
	}
	ASSERT_EQ(640, floorRow) << "the view's bottom row is the floor's";

	// The void: above the floor's far edge, found up the view's left column, and left of the side wall (x 0, in the
	// view's right part), whose edge is leftmost just above the floor.
	int floorTop = 479;
	while (floorTop > 0 && !black(img.at(4, floorTop - 1))) {
		floorTop--;
	}
	ASSERT_GT(floorTop, 260) << "the floor's far edge lies below the horizon";
	ASSERT_LT(floorTop, 470);
	int wallLeft = 639;
	while (wallLeft > 0 && !black(img.at(wallLeft - 1, floorTop - 6))) {
		wallLeft--;
	}
	ASSERT_GT(wallLeft, 400) << "the side wall fills only the view's right part";

	int blackCount = 0, total = 0;
	for (int y = 4; y < floorTop - 4; y++) {
		for (int x = 4; x < wallLeft - 4; x++) {
			blackCount += black(img.at(x, y));
			total++;
		}
	}
	EXPECT_GT(blackCount, total * 99 / 100) << "the sky's colour fills the void";

	// Three captures 0.7 s apart, the stars' pulsing colours at three points of their swing.
	for (const char *name : {"night.png", "night1.png", "night2.png"}) {
		screencap::Image shot;
		ASSERT_TRUE(screencap::readPng(dir + "/" + name, &shot)) << name;
		int other = 0;
		const std::vector<Star> stars = findStars(shot, 4, 4, wallLeft - 5, floorTop - 5, &other);
		// 200 directions over the upper half, about a tenth of which fall in this part of the view.
		EXPECT_GE(stars.size(), 4u) << "stars in the night sky: " << name;
		EXPECT_LT(stars.size(), 120u) << name;
		EXPECT_EQ(0, other) << "nothing but stars lights the void (no clouds, water or sun on this stage): " << name;
		// The view looks 4 degrees down, which puts the horizon on row 240 - 415.69 tan 4° = 210.9: the field's
		// directions all point up, so no star lies below it, though the void runs on down to the floor's edge.
		for (const Star &s : stars) {
			EXPECT_LE(s.y, 211) << "a star at (" << s.x << ", " << s.y << ") below the horizon in " << name;
		}
		expectStarsWhereTheFieldPutsThem(log, stars, 4, 4, wallLeft - 5, floorTop - 5, name);
	}
}

} // namespace
