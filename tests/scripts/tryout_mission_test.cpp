// The try-out's mission stage played through scripts/run.sh without a ROM, on the fixed step from a seed: the
// player walks over the ammunition and the shield in room 2 (the HUD's reserve count rises), opens the door to
// room 3 by using it, walks over the weapon into the lift shaft and rides the lift up to the upper room; a second
// walk crosses the courtyard, open to the sky, and climbs the ramp beyond it onto its ledge.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"
#include "screen_capture.h"
#include "tryout_run.h"

namespace {

using namespace tryoutrun;

/* The pixels of the HUD's counts in the reserve count's colour (cyan) at the lower right, keyed y * width + x. */
std::set<int> reserveDigits(const screencap::Image &img)
{
	const auto reserve = [](screencap::Rgb c) { return c.r < 130 && c.g > 150 && c.b > 100; };
	const std::vector<int> at = lowerRight(img, reserve);
	return std::set<int>(at.begin(), at.end());
}

/* The reserve count's box: its digits are the cyan pixels of the lowest 27 rows (the gauge beside them reaches
 * higher). */
struct Box {
	int x0, y0, x1, y1;
};

Box reserveBox(const std::set<int> &digits, int width)
{
	int bottom = -1;
	for (int at : digits) {
		bottom = std::max(bottom, at / width);
	}
	Box b{width, bottom - 26, -1, bottom};
	for (int at : digits) {
		if (at / width >= b.y0) {
			b.x0 = std::min(b.x0, at % width), b.x1 = std::max(b.x1, at % width);
		}
	}
	return b;
}

/* The pixels of a in the box with none of b within two pixels, and the other way round: the strokes one count has
 * and the other lacks (the HUD is drawn over the view, so a stroke's edge moves a pixel with what is behind it). */
int strokesApart(const std::set<int> &a, const std::set<int> &b, const Box &box, int width)
{
	const auto lacks = [&](const std::set<int> &from, const std::set<int> &in) {
		int n = 0;
		for (int at : from) {
			const int x = at % width, y = at / width;
			if (x < box.x0 || x > box.x1 || y < box.y0 || y > box.y1) {
				continue;
			}
			bool near = false;
			for (int dy = -2; dy <= 2 && !near; dy++) {
				for (int dx = -2; dx <= 2 && !near; dx++) {
					near = in.count((y + dy) * width + x + dx) > 0;
				}
			}
			n += !near;
		}
		return n;
	};
	return lacks(a, b) + lacks(b, a);
}

} // namespace

namespace {

TEST(TryoutMission, TheWalkPicksUpTheAmmunitionOpensTheDoorAndRidesTheLiftToTheUpperRoom)
{
	const std::string dir = "tryout_mission";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// On through room 2 over the ammunition and the shield, stopping some 150 units before the door.
	MissionEvents e;
	e.capture(530, "before.png");
	e.hold(540, 665, "MoveForward");
	e.capture(700, "ammo.png");
	// A held use (a tap reloads) opens the door; through it, over the weapon, to the shaft's doorway in room 3.
	e.hold(720, 756, "Use");
	e.capture(800, "door.png");
	e.hold(860, 1000, "MoveForward");
	// Onto the lift as it comes down to the shaft's floor, then forward against the shaft's far wall while it
	// rises, out through the upper doorway as it reaches the top, and across the upper room, captured there before
	// the mission ends (the gun brought in completes it, and the end screen follows some three seconds later).
	e.hold(1350, 1640, "MoveForward");
	e.capture(1640, "top.png");
	e.hold(1641, 1900, "MoveForward");
	e.write(dir + "/mission.json", "mission", 1911);
	const int rc = runScript(dir, "--smoke mission.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	// The door fills the doorway between rooms 2 and 3 (the portal it closes); the pickups and the lift stand on
	// their pads, drawn with the data folder's models.
	EXPECT_TRUE(programrun::inOrder(out, {
		"SETUP: door pad=5 placed at (1200.0,120.0,300.0) room=3 portal=1 scale=(6.00,4.00,0.50)",
		"SETUP: object type=7 pad=6 placed at (800.0,4.0,300.0) room=2",
		"SETUP: object type=21 pad=7 placed at (1000.0,4.0,300.0) room=2",
		"SETUP: object type=8 pad=8 placed at (1400.0,0.0,300.0) room=3",
		"SETUP: object type=48 pad=11 placed at (1900.0,4.0,300.0) room=6",
		"SPAWN: pre-ground pos=(450.0,0.0,150.0) room=1",
		"SMOKE: captured frame 530 to before.png",
		// The crate's 20 rounds join the 60 in reserve (the magazine holds 30 of the start's 90).
		"PICKUP: player=0 object type=7 pad=6 op=1 ammotype=1 reserve=80",
		"PICKUP: player=0 object type=21 pad=7 op=1 ammotype=-1 reserve=-1 shield=1.00",
		"SMOKE: captured frame 700 to ammo.png",
		"DOOR: player=0 used the door on pad 5, mode 1",
		"SMOKE: captured frame 800 to door.png",
		"PICKUP: player=0 object type=8 pad=8 op=1",
		"SMOKE: captured frame 1640 to top.png",
		"SMOKE: result=scripted_exit scenario=mission",
	})) << out;
	EXPECT_EQ(1, programrun::count(out, "DOOR: player=")) << out;
	EXPECT_EQ(std::string::npos, out.find("modeldef NULL after load")) << out;
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;
	EXPECT_EQ(std::string::npos, out.find("ERROR: AddressSanitizer")) << out;

	// The walk: short of the door until it was used, through it after; at the shaft's doorway on room 3's floor
	// (the eye 159 above it), then in the shaft higher at each line (nothing else lifts the player there), and
	// standing on the upper room's floor (at 300) beyond the shaft.
	const size_t used = out.find("DOOR: player=0 used the door");
	ASSERT_NE(std::string::npos, used);
	const std::vector<Trace> before = traces(out.substr(0, used)), after = traces(out.substr(used));
	ASSERT_FALSE(before.empty());
	ASSERT_FALSE(after.empty());
	for (const Trace &t : before) {
		EXPECT_LT(t.x, 1190) << "past the shut door at frame " << t.frame;
	}
	int low = -1, upper = -1, rises = 0;
	float last = 0;
	for (const Trace &t : after) {
		if (t.x > 1650 && t.x < 1800 && t.y > 150 && t.y < 170 && low < 0) {
			low = t.frame;
		}
		if (t.x > 1820 && t.x < 2000 && t.y > 170 && t.y < 450 && low >= 0 && upper < 0) {
			rises += t.y > last + 50;
			last = t.y;
		}
		if (t.x > 2050 && t.y > 450 && t.y < 470 && rises > 0 && upper < 0) {
			upper = t.frame;
		}
	}
	EXPECT_GE(low, 0) << "never at the shaft's doorway\n" << out;
	EXPECT_GE(rises, 2) << "the lift never carried the player up\n" << out;
	EXPECT_GT(upper, low) << "never in the upper room\n" << out;

	// The HUD's reserve count (cyan, under the magazine's) shows the pickup: its strokes differ between the views
	// before and after it (60 and 80), and stay as they are between the views after it and after the door's use,
	// though the view behind them changed.
	const screencap::Image shot0 = programCapture(dir, "before.png"), shot1 = programCapture(dir, "ammo.png");
	const screencap::Image shot2 = programCapture(dir, "door.png");
	ASSERT_GT(shot0.width, 0);
	ASSERT_EQ(shot0.width, shot1.width);
	ASSERT_EQ(shot0.width, shot2.width);
	const std::set<int> digits0 = reserveDigits(shot0), digits1 = reserveDigits(shot1), digits2 = reserveDigits(shot2);
	ASSERT_GT(digits0.size(), 20u) << "no reserve count";
	const Box box = reserveBox(digits0, shot0.width);
	EXPECT_GE(strokesApart(digits0, digits1, box, shot0.width), 12) << "the reserve count did not change";
	EXPECT_LE(strokesApart(digits1, digits2, box, shot0.width), 3) << "the reserve count changed by itself";
}

/* The sky's tone (the clear colour), in the top rows of the view's left part, above the status line at the top right
 * (its box starts 6 pixels down in this window, and its width follows its text: the connect code comes when the
 * online service answers). */
int skyPixels(const screencap::Image &img)
{
	int n = 0;
	for (int y = 0; y < 5; y++) {
		for (int x = 0; x < img.width * 4 / 10; x++) {
			const screencap::Rgb p = img.at(x, y);
			n += p.b > p.r + 80 && p.g > p.r + 30;
		}
	}
	return n;
}

TEST(TryoutMission, TheCourtyardIsOpenToTheSkyAndTheRampClimbsToItsLedge)
{
	const std::string dir = "tryout_mission_ramp";
	freshCopy(dir);
	if (HasFatalFailure()) {
		return;
	}
	// Into room 2, under its ceiling; to the right through its doorway into the courtyard (room 4); then ahead
	// through the courtyard's doorway into room 5, up the ramp and onto its ledge (120 up) at the far wall.
	MissionEvents e;
	e.hold(540, 636, "MoveForward");
	e.capture(690, "room2.png");
	e.hold(700, 822, "MoveRight");
	e.capture(900, "yard.png");
	e.hold(910, 1100, "MoveForward");
	e.write(dir + "/ramp.json", "ramp", 1161);
	const int rc = runScript(dir, "--smoke ramp.json");
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	ASSERT_TRUE(programrun::inOrder(out, {
		"SMOKE: captured frame 690 to room2.png",
		"SMOKE: captured frame 900 to yard.png",
		"SMOKE: result=scripted_exit scenario=ramp",
	})) << out;
	EXPECT_EQ(std::string::npos, out.find("FATAL")) << out;

	// On the floor in the courtyard, on the slope partway up, and on the ledge: the eye 159 above each.
	const std::vector<Trace> walk = traces(out);
	bool yard = false, slope = false, ledge = false;
	for (const Trace &t : walk) {
		yard |= t.x > 620 && t.x < 1180 && t.z > 620 && t.z < 1180 && t.y > 150 && t.y < 170;
		slope |= t.x > 1400 && t.x < 1650 && t.y > 170 && t.y < 270;
		ledge |= t.x > 1650 && t.y > 270 && t.y < 290;
	}
	EXPECT_TRUE(yard) << "never in the courtyard\n" << out;
	EXPECT_TRUE(slope) << "never partway up the ramp\n" << out;
	EXPECT_TRUE(ledge) << "never on the ledge\n" << out;

	// Room 2's ceiling tops the view there; the courtyard has none, and the sky shows above its walls.
	const screencap::Image room2 = programCapture(dir, "room2.png"), open = programCapture(dir, "yard.png");
	ASSERT_GT(room2.width, 0);
	ASSERT_GT(open.width, 0);
	EXPECT_EQ(0, skyPixels(room2));
	EXPECT_GT(skyPixels(open), 200);
}

} // namespace
