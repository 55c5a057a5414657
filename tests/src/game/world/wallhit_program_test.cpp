// The program on the fixture stage served as solo stage 0x30, the player on
// pad 0 at (300, 0, 0) looking along +z at room 1's textured wall at z 500.
// A --smoke script on the fixed step fires the pistol once at the wall: the
// verbose log names the wall hit it made and its corners, the frame right
// after the shot shows its sparks, and later captures show the decal at the
// pixels a pinhole projection of those corners gives (the camera fitted to
// the wall's edges in the same capture). Then the player turns aside and the
// second gun puts sixty more hits into the room, past the room's limit: the
// oldest, the first decal, fades, and with the view turned back its place
// shows bare wall while the later decals still draw.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "wall_camera.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

using wallcam::white;

/* A spark's streak: white at the particle to light yellow at its tips, never the wall's deeper yellow nor the grey
 * of the shot's smoke. */
bool spark(screencap::Rgb c)
{
	return c.r > 240 && c.g > 240 && c.b > 120;
}

/* The player's camera: at the eye the log names, turned by the yaw, pitch and roll a capture's fit gives. The head's
 * sway turns the view by a few pixels from capture to capture. */
using View = wallcam::Camera;

/*
 * The turn of one capture, fitted to lines in the far wall's plane, where the decals lie: its ceiling and floor edges
 * across the view and the corner where it meets the side wall at x 0 (the first column, right of column 500, where
 * the side wall's red starts). A grid search narrowed around its best point, on the squared distances of the
 * lines' pixels from where the view projects the lines. False when the capture shows too little of them.
 */
bool fitView(const screencap::Image &img, const screencap::Box &win, View *view)
{
	std::vector<wallcam::Edge> edges = wallcam::wallEdges(img, win, {40, 120, 200, 280, 360, 440, 520});
	wallcam::Edge corner{0, 0, 500, 0, 300, 500, {}};
	for (int row = 120; row <= 320; row += 10) {
		const screencap::Rgb wall = img.at(win.x0 + 500, win.y0 + row);
		// Six pixels on, so that a falling drop is not taken for the corner; a row where the side wall's red
		// does not start there (the HUD's ammunition bar lies next to the corner) tells nothing.
		const int x = wallcam::firstRun(img, win, row, 501, 6, [&](screencap::Rgb p) {
			return abs(p.r - wall.r) + abs(p.g - wall.g) + abs(p.b - wall.b) > 60;
		});
		if (x >= 0 && !wallcam::wall(img.at(win.x0 + x, win.y0 + row))) {
			corner.seen.push_back({(double)x, row + 0.5});
		}
	}
	if (edges[0].seen.size() < 5 || corner.seen.size() < 8) {
		return false;
	}
	edges.push_back(corner);
	View centre = *view;
	double span[3] = {0.05, 0.25, 0.05};
	for (int round = 0; round < 12; round++) {
		View best = centre;
		double err = 1e300;
		for (int i = -4; i <= 4; i++) {
			for (int j = -4; j <= 4; j++) {
				for (int k = -4; k <= 4; k++) {
					View v = centre;
					v.yaw += span[0] * i / 4, v.pitch += span[1] * j / 4, v.roll += span[2] * k / 4;
					const double e = wallcam::edgeError(v, edges);
					if (e < err) {
						err = e, best = v;
					}
				}
			}
		}
		centre = best;
		for (double &sp : span) {
			sp /= 3;
		}
	}
	*view = centre;
	return true;
}

/* The screen box (window pixels, right and bottom edges exclusive) of a decal's four corners. */
struct Quad {
	double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};

Quad project(const View &view, const double corners[4][3])
{
	Quad q;
	for (int i = 0; i < 4; i++) {
		double sx, sy;
		view.project(corners[i][0], corners[i][1], corners[i][2], &sx, &sy);
		q.x0 = std::min(q.x0, sx), q.x1 = std::max(q.x1, sx), q.y0 = std::min(q.y0, sy), q.y1 = std::max(q.y1, sy);
	}
	return q;
}

/* The pixels matching `is` within `margin` of a box, as a box of their own (x1, y1 exclusive) and their count. */
struct Found {
	int count = 0;
	int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

template <typename Is>
Found near(const screencap::Image &img, const screencap::Box &win, const Quad &q, int margin, Is is)
{
	Found f;
	for (int y = (int)q.y0 - margin; y < (int)q.y1 + margin; y++) {
		for (int x = (int)q.x0 - margin; x < (int)q.x1 + margin; x++) {
			if (is(img.at(win.x0 + x, win.y0 + y))) {
				f.count++;
				f.x0 = std::min(f.x0, x), f.y0 = std::min(f.y0, y), f.x1 = std::max(f.x1, x + 1),
				f.y1 = std::max(f.y1, y + 1);
			}
		}
	}
	return f;
}

TEST(WallhitProgram, AShotsDecalShowsWhereItsCornersProjectWithSparksAndFadesWhenTheRoomIsFull)
{
	const std::string dir = "wallhit_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// Sixty more rounds for the second gun (11, 30 a clip): three clips in all.
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set "
		"--intro-ammo 2:60").c_str()));
	// The shot at frame 120 (2 s in) and the captures: the bare wall before it, its sparks in the next frame, the
	// decal a second and a half later and once the view is turned back. The turn (the mouse's 120 counts, some 6.6
	// degrees) and the turn back are the same motion reversed, so the view returns to where it was.
	std::ofstream(dir + "/shots.json") << R"({"scenario_name": "shots", "timeout_seconds": 120, "verbose": 1,
		"fixed_step": true, "seed": 1, "input_sequence": [
		{"at_frame": 60, "type": "capture", "file": "before.png"},
		{"at_frame": 120, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 121, "type": "capture", "file": "sparks.png"},
		{"at_frame": 124, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 210, "type": "capture", "file": "after.png"},
		{"at_frame": 240, "type": "action", "name": "WeaponNext"},
		{"at_frame": 270, "type": "mouse_move", "dx": 120, "dy": 0},
		{"at_frame": 330, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 528, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 540, "type": "action", "name": "Reload"},
		{"at_frame": 570, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 768, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 780, "type": "action", "name": "Reload"},
		{"at_frame": 810, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 870, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 960, "type": "mouse_move", "dx": -120, "dy": 0},
		{"at_frame": 1080, "type": "capture", "file": "faded.png"},
		{"at_frame": 1081, "type": "exit"}]})";
	for (const char *f : {"before.png", "sparks.png", "after.png", "faded.png"}) {
		remove((dir + "/" + f).c_str());
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 --smoke shots.json",
		"SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	screencap::Image before, sparks, after, faded;
	for (auto [name, img] : {std::pair{"before.png", &before}, {"sparks.png", &sparks}, {"after.png", &after},
			 {"faded.png", &faded}}) {
		ASSERT_TRUE(screencap::readPng(dir + "/" + name, img)) << name;
		ASSERT_EQ(640, img->width) << name;
		ASSERT_EQ(480, img->height) << name;
	}
	// The captures are the window's own frames, its top left at 0, 0.
	const screencap::Box win{0, 0, 639, 479};

	EXPECT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: captured frame 60 to before.png (640x480)",
		"SMOKE: action press id=20 ",
		"COMBAT: SHOT_RESULT HIT_BG",
		"WALLHIT: made in room 1 texture ",
		"SMOKE: captured frame 121 to sparks.png (640x480)",
		"SMOKE: captured frame 210 to after.png (640x480)",
		"SMOKE: mouse move dxy=(120,0) ",
		"SMOKE: mouse move dxy=(-120,0) ",
		"SMOKE: captured frame 1080 to faded.png (640x480)",
		"SMOKE: result=scripted_exit",
	})) << log;
	// The hit asks for a ricochet of the bullet-on-background list (the fixture's bank has none of them, so it
	// is looked up and not heard); the world's hit names no texture, and so no material follows it.
	{
		const size_t made = log.find("WALLHIT: made in room 1 texture ");
		ASSERT_NE(std::string::npos, made);
		const size_t next = log.find("\n", made);
		const size_t ask = log.find("CATALOG: sound ", next);
		ASSERT_NE(std::string::npos, ask) << log;
		EXPECT_EQ(log.find("\n", next + 1), log.find("\n", ask)) << "the ricochet is not the hit's next line\n" << log;
		const int sound = atoi(log.c_str() + ask + strlen("CATALOG: sound "));
		EXPECT_TRUE(sound >= 19 && sound <= 42) << sound;
	}
	// Room 1 holds 60 background hits: the first one is faded to make room.
	EXPECT_GE(programrun::count(log, "WALLHIT: made in room 1 "), 61) << log;
	EXPECT_EQ(std::string::npos, log.find("RASTREL.TEXTURE: zero-sized")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;

	// The first hit's corners, in world units.
	const size_t at = log.find("WALLHIT: made in room 1 texture ");
	ASSERT_NE(std::string::npos, at);
	int tex = -1;
	double pos[3], c[4][3];
	ASSERT_EQ(16, sscanf(log.c_str() + at,
		"WALLHIT: made in room 1 texture %d at (%lf,%lf,%lf) corners (%lf,%lf,%lf) (%lf,%lf,%lf) (%lf,%lf,%lf) "
		"(%lf,%lf,%lf)", &tex, &pos[0], &pos[1], &pos[2], &c[0][0], &c[0][1], &c[0][2], &c[1][0], &c[1][1], &c[1][2],
		&c[2][0], &c[2][1], &c[2][2], &c[3][0], &c[3][1], &c[3][2])) << log.substr(at, 200);
	for (const auto &corner : c) {
		EXPECT_EQ(500.0, corner[2]) << "on the far wall";
	}

	// Before the shot the wall there is bare; after it the decal's white covers the box its corners project to,
	// within a pixel and a half (its spot's corners are clear, and its edge pixels only partly covered). The eye is
	// where the log places the player's camera; on the fixed step the standing head's sway is the same every run.
	View view;
	const size_t cam = log.find("BMOVE: smoke player=0 ", log.find("SMOKE: action press id=20 "));
	ASSERT_NE(std::string::npos, cam);
	const size_t eye = log.find("pos=(", cam);
	ASSERT_EQ(3, sscanf(log.c_str() + eye, "pos=(%lf,%lf,%lf)", &view.x, &view.eye, &view.z));
	View back = view;
	ASSERT_TRUE(fitView(after, win, &view)) << "the wall is not in view";
	const Quad q = project(view, c);
	EXPECT_EQ(0, near(before, win, q, 12, white).count) << "white on the wall before the shot";
	const Found decal = near(after, win, q, 12, white);
	fprintf(stderr, "decal: corners project to x %.1f-%.1f y %.1f-%.1f (eye %.1f,%.1f,%.1f yaw %.4f pitch %.4f roll "
		"%.4f); white pixels x %d-%d y %d-%d, %d of them\n", q.x0, q.x1, q.y0, q.y1, view.x, view.eye,
		view.z, view.yaw, view.pitch, view.roll, decal.x0, decal.x1, decal.y0, decal.y1, decal.count);
	EXPECT_GE(decal.x0, q.x0 - 1.5);
	EXPECT_LE(decal.x1, q.x1 + 1.5);
	EXPECT_GE(decal.y0, q.y0 - 1.5);
	EXPECT_LE(decal.y1, q.y1 + 1.5);
	EXPECT_GE(decal.x1 - decal.x0, q.x1 - q.x0 - 3) << "the decal is narrower than its corners";
	EXPECT_GE(decal.y1 - decal.y0, q.y1 - q.y0 - 3) << "the decal is shorter than its corners";
	// The decal's size is drawn at random: on a small one the edge pixels, which blend with the wall, are a large
	// share of the box, so the half is taken of the box less its edge pixels.
	EXPECT_GE(decal.count * 2, (q.x1 - q.x0 - 2) * (q.y1 - q.y0 - 2)) << "the decal covers less than half its box";

	// Right after the shot its sparks fly about it; a second and a half later they are gone.
	Quad around = q;
	around.x0 -= 2, around.y0 -= 2, around.x1 += 2, around.y1 += 2;
	auto sparksAround = [&](const screencap::Image &img) {
		return near(img, win, around, 60, spark).count - near(img, win, around, 0, spark).count;
	};
	const int flying = sparksAround(sparks), left = sparksAround(after);
	fprintf(stderr, "sparks: %d pixels about the decal right after the shot, %d later\n", flying, left);
	EXPECT_GT(flying, 0) << "no sparks right after the shot";
	EXPECT_EQ(0, left) << "sparks still there";

	// Turned back after the second gun's hits: the first decal's place is bare, the later decals draw to its side.
	ASSERT_TRUE(fitView(faded, win, &back)) << "the wall is not in view";
	const Quad q2 = project(back, c);
	const Found gone = near(faded, win, q2, 2, white);
	const Found later = near(faded, win, q2, 120, white);
	fprintf(stderr, "faded: the first decal's box x %.1f-%.1f y %.1f-%.1f holds %d white pixels; %d about it\n",
		q2.x0, q2.x1, q2.y0, q2.y1, gone.count, later.count);
	EXPECT_EQ(0, gone.count) << "the first decal still draws";
	EXPECT_GT(later.count, 0) << "none of the later decals draws";
}

} // namespace
