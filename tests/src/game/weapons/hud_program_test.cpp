// The program on the fixture ROM (block font in the font segments) under
// Xvfb, playing the fixture stage served as solo stage 0x30 with the
// fixture weapon set, the player standing on the start pad with the pistol
// drawn and the crosshair colour set to an opaque magenta in the settings
// file. A --smoke script holds the aim button, then fires three rounds
// through the program's own input path. The frames captured before and
// after the shots show the HUD as the user sees it: the aimer's lines meet at
// the view's centre in the crosshair colour, the magazine count reads 12
// and then 9 while the reserve count reads 24 in both (read from the
// block font's seven-segment digits), and the gauge's top three units turn from
// the full to the empty colour while the units below stay full.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"
#include "text_font_fixture.h"

namespace {

// A plain 640 x 480 window and player 1's crosshair in 0xFF00FFFF.
const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n[Game]\nPlayer1.CrosshairColour=4278255615\n";

// Every frame one 60th of game time and one seed: the scripts' frames and captures land on the same game state
// however fast the machine runs.
const char *const kRepeat = "--debug-fixed-step --debug-seed 1";

bool magenta(screencap::Rgb c)
{
	return c.r > 200 && c.g < 80 && c.b > 200;
}

// The counts are translucent over the scene: the magazine's green, the reserve's cyan.
bool magazineDigit(screencap::Rgb c)
{
	return c.r < 130 && c.g > 150 && c.b < 70;
}

bool reserveDigit(screencap::Rgb c)
{
	return c.r < 130 && c.g > 150 && c.b > 100;
}

/*
 * Reads a count drawn in the block font's seven-segment digits (text_font_fixture.h: 9 x 13 glyphs, segments on
 * rows 1, 6 and 11 and columns 1 and 7, 10 glyph pixels apart) at `scale` screen pixels a glyph pixel, from the
 * pixels `is` accepts inside `area`: the count's top row is the first row of its pixels and its last digit's
 * column 7 the last column. Segments in `hidden` (bit 0 = a) are not read: the reserve count's top row covers the
 * magazine count's bottom one, and the ten digits stay apart without it. Each segment is looked for around its
 * middle; -1 when no digit is read.
 */
long readCount(const screencap::Image &img, const screencap::Box &area, const std::function<bool(screencap::Rgb)> &is,
		double scale, uint8_t hidden)
{
	int top = 1 << 30, right = -1;
	for (int y = area.y0; y <= area.y1; y++) {
		for (int x = area.x0; x <= area.x1; x++) {
			if (is(img.at(x, y))) {
				top = std::min(top, y);
				right = std::max(right, x);
			}
		}
	}
	if (right < 0) {
		return -1;
	}
	static const int pts[7][2] = {{4, 1}, {7, 3}, {7, 9}, {4, 11}, {1, 9}, {1, 3}, {4, 6}};
	const auto lit = [&](double cx, double cy) {
		for (int dy = -1; dy <= 1; dy++) {
			for (int dx = -1; dx <= 1; dx++) {
				if (is(img.at((int)cx + dx, (int)cy + dy))) {
					return true;
				}
			}
		}
		return false;
	};
	std::string digits;
	for (int k = 0; k < 4; k++) {
		// Column 7's middle of digit k from the right, row 1's middle.
		const double col7 = right + 1 - scale / 2 - k * 10 * scale, row1 = top + scale / 2;
		uint8_t mask = 0;
		for (int seg = 0; seg < 7; seg++) {
			if (!(hidden & (1u << seg)) && lit(col7 + (pts[seg][0] - 7) * scale, row1 + (pts[seg][1] - 1) * scale)) {
				mask |= (uint8_t)(1u << seg);
			}
		}
		int digit = -1;
		for (int d = 0; d < 10; d++) {
			digit = mask && (textfix::kDigitSegments[d] & ~hidden) == mask ? d : digit;
		}
		if (digit < 0) {
			break;
		}
		digits.insert(digits.begin(), (char)('0' + digit));
	}
	return digits.empty() ? -1 : atol(digits.c_str());
}

/* The magazine's ink over the red floor as well as over the yellow wall: more green than red, little blue. */
bool magazineOverScene(screencap::Rgb c)
{
	return c.g > c.r + 10 && 2 * c.b < c.g;
}

/* The reserve's ink over the red floor as well as over the yellow wall: more green and blue than red. */
bool reserveOverScene(screencap::Rgb c)
{
	return c.g > c.r + 10 && c.b + 10 > c.r && c.g > 80;
}

/* The reserve's ink for reading, blended rows too: at 2.18 screen rows a glyph row its bottom row falls between two. */
bool reserveInk(screencap::Rgb c)
{
	return c.g > c.r + 30 && c.g > 110 && c.b > 90;
}

TEST(HudProgram, AimingAndThreeShotsShowTheAimerAtTheCentreTheCountsAndTheEmptiedUnits)
{
	const std::string dir = "hud_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set").c_str()));
	// The stage stands before frame 0 and the pistol is drawn some ten frames later; the aim button (FireSecondary)
	// is held from frame 60, the view captured 42 frames into the aim. The held trigger refires the pistol every 10
	// sixtieths: released 25 sixtieths after the press, three shots; the second capture once the gauge has settled.
	std::ofstream(dir + "/hud.json") << R"({"scenario_name": "hud", "timeout_seconds": 110, "verbose": 1,
		"input_sequence": [
		{"at_frame": 60, "type": "action", "name": "FireSecondary", "action": "press"},
		{"at_frame": 102, "type": "capture", "file": "before.png"},
		{"at_frame": 120, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 145, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 235, "type": "capture", "file": "after.png"},
		{"at_frame": 236, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 "
		+ std::string(kRepeat) + " --smoke hud.json", "SMOKE: result=", ":", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string wpn = "LOG.WPN.DIAG: bgunSetState player=0 hand=0 0->4 valid=1 wpn=2";
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --launch-mission '0x30' -> stagenum=0x30",
		"SPAWN: pre-ground pos=(300.0,0.0,0.0) room=1",
		"SMOKE: action press id=21 ",
		"SMOKE: captured frame 102 to before.png (640x480)",
		"SMOKE: action press id=20 ",
		wpn, wpn, wpn,
		"SMOKE: action release id=20 ",
		"SMOKE: captured frame 235 to after.png (640x480)",
		"SMOKE: result=scripted_exit",
	}));
	EXPECT_EQ(std::string::npos, log.find(wpn, log.find(wpn, log.find(wpn, log.find(wpn) + 1) + 1) + 1))
		<< "three shots\n" << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;

	screencap::Image before, after;
	ASSERT_TRUE(screencap::readPng(dir + "/before.png", &before)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/after.png", &after)) << "no capture";
	const screencap::Box win = { 0, 0, before.width - 1, before.height - 1 };
	// The HUD's space is 320 x 220, stretched over the window.
	const double sx = (win.x1 - win.x0 + 1) / 320.0, sy = (win.y1 - win.y0 + 1) / 220.0;
	ASSERT_NEAR(2.0, sx, 0.01);
	const int s = 2; // tolerances in window pixels per HUD pixel
	auto X = [&](double x) { return win.x0 + (int)(x * sx); };
	auto Y = [&](double y) { return win.y0 + (int)(y * sy); };

	// The aimer: the row and the column with the most crosshair pixels cross at the view's centre.
	int bestrow = -1, bestcol = -1, rowcount = 0, colcount = 0;
	for (int y = win.y0; y <= win.y1; y++) {
		int n = 0;
		for (int x = win.x0; x <= win.x1; x++) {
			n += magenta(before.at(x, y));
		}
		if (n > rowcount) {
			rowcount = n, bestrow = y;
		}
	}
	for (int x = win.x0; x <= win.x1; x++) {
		int n = 0;
		for (int y = win.y0; y <= win.y1; y++) {
			n += magenta(before.at(x, y));
		}
		if (n > colcount) {
			colcount = n, bestcol = x;
		}
	}
	EXPECT_NEAR(X(160), bestcol, 2 * s);
	EXPECT_NEAR(Y(110), bestrow, 2 * s);
	EXPECT_GT(rowcount, 150 * s) << "the lines run out towards the view's edges";
	EXPECT_GT(colcount, 150 * s);

	// The counts left of the gauge, the magazine's green digits over the reserve's cyan ones: the shots change
	// the first and leave the second.
	int magChanged = 0, magPixels = 0, reserveChanged = 0, reservePixels = 0;
	for (int y = Y(145); y < Y(176); y++) {
		for (int x = X(200); x < X(287); x++) {
			const screencap::Rgb a = before.at(x, y), b = after.at(x, y);
			magPixels += magazineDigit(a);
			magChanged += magazineDigit(a) != magazineDigit(b);
			reservePixels += reserveDigit(a);
			reserveChanged += reserveDigit(a) != reserveDigit(b);
		}
	}
	// Read as the user reads them: the magazine's 12 rounds, then 9 after the three shots; the reserve's 24 stays.
	const screencap::Box counts = { X(200), Y(145), X(287) - 1, Y(176) - 1 };
	EXPECT_EQ(12, readCount(before, counts, magazineDigit, sy, 0x08));
	EXPECT_EQ(9, readCount(after, counts, magazineDigit, sy, 0x08));
	EXPECT_EQ(24, readCount(before, counts, reserveInk, sy, 0));
	EXPECT_EQ(24, readCount(after, counts, reserveInk, sy, 0));
	EXPECT_GT(magPixels, 40) << "no magazine count";
	EXPECT_GT(magChanged, 20) << "the magazine count changes";
	EXPECT_GT(reservePixels, 40) << "no reserve count";
	EXPECT_LT(reserveChanged, reservePixels / 10) << "the reserve count stays";

	// The magazine gauge (x 287..296, bottom at y 168): the rows that turned darker are the top three units (the pistol's
	// magazine of 12 rounds: units of 5 pixels with a one-pixel gap), the units below stay full.
	const int column = X(291.5);
	const int unit = 5;
	// A full unit over the yellow wall is greener and less red than the wall; a gap shows the wall.
	// Darker rows below the full units are strays: the shots' recoil can move the wall's edge behind the gauge by a
	// row or two, far less than a unit.
	int emptied = 0, stray = 0, firstFull = 1 << 30;
	for (int y = Y(100); y < Y(168); y++) {
		const screencap::Rgb a = before.at(column, y), b = after.at(column, y);
		if (b.g + 40 < a.g) {
			(y < firstFull ? emptied : stray)++;
		} else if (a.g > 200 && a.r < 200 && abs(a.g - b.g) < 10 && y < firstFull) {
			firstFull = y;
		}
	}
	EXPECT_GE(emptied, (int)(3 * (unit - 1) * sy) - 2);
	EXPECT_LE(emptied, (int)(3 * unit * sy) + 2);
	EXPECT_LE(stray, (int)(2 * sy) + 1) << "the emptied units sit above the full ones";
	EXPECT_NE(1 << 30, firstFull) << "the units below stay full";
}

/*
 * The pickups of the fixture stage's setup (stage_world_package.py --object, their model a data-folder mesh): a
 * shield and then a crate of the pistol's ammunition lie ahead of the start pad, and a --smoke walk collects both.
 * Captures before the walk and once the player has walked back to the start show the reserve count risen from
 * 24 to 44 under the unchanged magazine count and the crate's message at the bottom left in the block font.
 */
TEST(HudProgram, TheAmmunitionPickupShowsItsMessageAndRaisesTheReserve)
{
	const std::string dir = "hud_program_pickups";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	const std::string m = std::string(",") + fixturestage::kCrateModel;
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --weapon-set "
		"--pad 1:300:0:300 --pad 1:300:0:150 --object ammo_crate,4" + m + ",ammo_crate.ammo_kind=1 "
		"--object shield,5" + m + ",shield.amount=1,shield.initial_amount=1").c_str()));
	// Forward for 78 frames (1.3 s) from frame 60, then as long backward from frame 150. Captures: before the walk,
	// 36 frames after the shield is taken (the walk reaches it some 25 frames in; its bar has opened and filled),
	// 24 frames after the walk back.
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "walk", "timeout_seconds": 80, "verbose": 1,
		"input_sequence": [
		{"at_frame": 50, "type": "capture", "file": "before.png"},
		{"at_frame": 60, "type": "action", "name": "MoveForward", "action": "press"},
		{"at_frame": 121, "type": "capture", "file": "shield.png"},
		{"at_frame": 138, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 150, "type": "action", "name": "MoveBackward", "action": "press"},
		{"at_frame": 228, "type": "action", "name": "MoveBackward", "action": "release"},
		{"at_frame": 252, "type": "capture", "file": "after.png"},
		{"at_frame": 253, "type": "exit"}]})";
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 " + std::string(kRepeat)
		+ " --smoke walk.json", "SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SMOKE: captured frame 50 to before.png",
		"SMOKE: action press id=0 ",
		"PICKUP: player=0 object type=21 pad=5 op=1 ammotype=-1 reserve=-1 shield=1.00",
		"SMOKE: captured frame 121 to shield.png",
		"PICKUP: player=0 object type=7 pad=4 op=1 ammotype=1 reserve=44 shield=1.00",
		"SMOKE: action release id=1 ",
		"SMOKE: captured frame 252 to after.png",
		"SMOKE: result=scripted_exit",
	})) << log;

	screencap::Image before, after;
	ASSERT_TRUE(screencap::readPng(dir + "/before.png", &before)) << "no capture";
	ASSERT_TRUE(screencap::readPng(dir + "/after.png", &after)) << "no capture";
	const screencap::Box win = { 0, 0, before.width - 1, before.height - 1 };
	const double sx = (win.x1 - win.x0 + 1) / 320.0, sy = (win.y1 - win.y0 + 1) / 220.0;
	ASSERT_NEAR(2.0, sx, 0.01);
	auto X = [&](double x) { return win.x0 + (int)(x * sx); };
	auto Y = [&](double y) { return win.y0 + (int)(y * sy); };
	// The counts' box stops short of the gauge, whose units the looser inks would take for a digit's last column.
	const screencap::Box counts = { X(200), Y(145), X(283) - 1, Y(176) - 1 };
	EXPECT_EQ(12, readCount(before, counts, magazineOverScene, sy, 0x08));
	EXPECT_EQ(12, readCount(after, counts, magazineOverScene, sy, 0x08));
	EXPECT_EQ(24, readCount(before, counts, reserveOverScene, sy, 0));
	EXPECT_EQ(44, readCount(after, counts, reserveOverScene, sy, 0));

	// The message: the block font's green ink in the bottom left quarter, which held none before.
	const auto ink = [](screencap::Rgb c) { return c.g > 140 && c.r < 80 && c.b < 60; };
	int inkBefore = 0, inkAfter = 0, outside = 0;
	for (int y = win.y0; y <= win.y1; y++) {
		for (int x = win.x0; x <= win.x1; x++) {
			const bool quarter = x < X(160) && y >= Y(165);
			inkBefore += quarter && ink(before.at(x, y));
			inkAfter += quarter && ink(after.at(x, y));
			outside += !quarter && ink(after.at(x, y)) && !ink(before.at(x, y)) && x < X(200);
		}
	}
	EXPECT_EQ(0, inkBefore);
	EXPECT_GT(inkAfter, 200) << "no message at the bottom left";
	EXPECT_LT(outside, 20) << "the message stays in the bottom left quarter";

	// The health bar at the top opened with the life at shield 0: its bands are empty, black at alpha 0x80 over
	// the wall, which before the walk is red (200, 60, 60), so they show (100, 30, 30). Once the shield is taken
	// the outer arc fills with the shield colour (16, 80, 0) at alpha 0x90 over whatever wall lies behind it.
	// Each band pixel is told shield or empty by the nearer of the two blends over the wall just above the bar.
	screencap::Image shield;
	ASSERT_TRUE(screencap::readPng(dir + "/shield.png", &shield)) << "no capture";
	const auto near = [](screencap::Rgb c, int r, int g, int b, int tol) {
		return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
	};
	const auto dist = [](screencap::Rgb c, double r, double g, double b) {
		return std::abs(c.r - r) + std::abs(c.g - g) + std::abs(c.b - b);
	};
	const double a = 0x90 / 255.0;
	const auto shieldLike = [&](const screencap::Image &img, int x, int y, int above) {
		const screencap::Rgb bg = img.at(x, above), c = img.at(x, y);
		return dist(c, a * 16 + (1 - a) * bg.r, a * 80 + (1 - a) * bg.g, (1 - a) * bg.b)
			< dist(c, 0.5 * bg.r, 0.5 * bg.g, 0.5 * bg.b);
	};
	int band = 0, shieldBefore = 0, shieldAfter = 0;
	for (int x = win.x0; x <= win.x1; x++) {
		int top = -1;
		for (int y = win.y0; y < Y(40); y++) {
			if (!near(before.at(x, y), 100, 30, 30, 3)) {
				continue;
			}
			top = top < 0 ? y : top;
			if (top - 3 < win.y0) {
				continue;
			}
			band++;
			shieldBefore += shieldLike(before, x, y, top - 3);
			shieldAfter += shieldLike(shield, x, y, top - 3);
		}
	}
	ASSERT_GT(band, 1000) << "the health bar's empty bands at the top after the life's start";
	EXPECT_LT(shieldBefore, band / 20) << "no shield before the pickup";
	EXPECT_GT(shieldAfter, band / 2) << "the shield fills the health bar's outer arc";
}

} // namespace

namespace {

/* A fresh run folder for the fall: pad 0 stands at (300, 0, 0) looking along +z with the floor hole in front of it,
 * so any walk forward ends in it; the script walks forward from frame `walkFrame` on (`moreEvents`, frame-keyed,
 * follow in its list). */
void prepareFall(const std::string &dir, const std::string &morePackageOptions, int walkFrame,
	const std::string &moreEvents, const std::string &hole = "1:100:100:500:500")
{
	fixturestage::prepare(dir, "--text-bank 1 --block-font --death-anims", kSettings);
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir,
						"--floor-hole " + hole + " --solo-stage 0x30 --spawn 0 --weapon-set" + morePackageOptions)
							.c_str()));
	std::ofstream(dir + "/fall.json") << R"({"scenario_name": "fall", "timeout_seconds": 80, "verbose": 1,
		"input_sequence": [{"at_frame": )" << walkFrame
		<< R"(, "type": "action", "name": "MoveForward", "action": "press"})" << moreEvents << "]}";
}

/* Script events capturing every `step`th frame from `first` to `last` into deathK.png (K counting from 0), each
 * led by a comma, then the exit a frame after the last. */
std::string deathCaptures(int first, int last, int step)
{
	std::string events;
	for (int f = first, k = 0; f <= last; f += step, k++) {
		events += R"(, {"at_frame": )" + std::to_string(f) + R"(, "type": "capture", "file": "death)"
			+ std::to_string(k) + R"(.png"})";
	}
	return events + R"(, {"at_frame": )" + std::to_string(last + 1) + R"(, "type": "exit"})";
}

/* Each capture deathK.png of the view that the log shows taken after the line `from` and before the line `until`
 * (to the log's end when that is empty), which below the kill plane is black, as one letter: R when the tint covers
 * it (150, 0, 0 at 70 % over black gives 106), B when it is black, D when it is darker than the tint but not black
 * (the fade's red going down to black at full alpha), . otherwise (the first dead frames). */
std::string deathSequence(const std::string &dir, const std::string &log, const std::string &from,
	const std::string &until = "")
{
	const std::string taken = "SMOKE: captured frame ";
	const size_t start = log.find(from), end = until.empty() ? std::string::npos : log.find(until, start);
	std::string sequence;
	for (size_t at = log.find(taken, start); at != std::string::npos && at < end; at = log.find(taken, at + 1)) {
		const size_t name = log.find(" to ", at) + 4;
		screencap::Image img;
		if (!screencap::readPng(dir + "/" + log.substr(name, log.find(' ', name) - name), &img)) {
			ADD_FAILURE() << "no capture " << log.substr(at, log.find('\n', at) - at);
			break;
		}
		long tinted = 0, darker = 0, black = 0, all = 0;
		for (int y = 0; y < img.height; y++) {
			for (int x = 0; x < img.width; x++) {
				const screencap::Rgb c = img.at(x, y);
				tinted += c.r >= 100 && c.r <= 115 && c.g <= 60 && c.b <= 60;
				darker += c.r < 100 && c.g <= 60 && c.b <= 60;
				black += c.r <= 8 && c.g <= 8 && c.b <= 8;
				all++;
			}
		}
		sequence += black > all * 95 / 100 ? 'B' : tinted > all * 95 / 100 ? 'R' : darker > all * 95 / 100 ? 'D' : '.';
	}
	return sequence;
}

/* The tint from the first captures on (within two), at least four of them, without a break; the last tinted
 * capture (npos when none). */
size_t expectTintWhileTheDeathPlays(const std::string &sequence)
{
	const size_t firstRed = sequence.find('R'), lastRed = sequence.rfind('R');
	EXPECT_NE(std::string::npos, firstRed) << "no capture shows the red tint";
	if (firstRed == std::string::npos) {
		return firstRed;
	}
	EXPECT_LE(firstRed, 2u) << "the tint comes with the death";
	EXPECT_GE(std::count(sequence.begin(), sequence.end(), 'R'), 4) << "the tint lasts while the death plays";
	EXPECT_EQ(std::string::npos, sequence.substr(firstRed, lastRed - firstRed + 1).find_first_not_of('R'))
		<< "the tint holds until the death has played out";
	return lastRed;
}

/*
 * Falling into the hole before the start pad: the kill plane kills the player. With the fixture image's death
 * animations (the head held 60 animation frames at a quarter speed, some four seconds) the view is tinted red
 * while the death plays. Every sixth frame is captured from before the fall on; those from the death to the end
 * screen show the tint, (150, 0, 0) at 70 % over the black below the kill plane, covering the whole view for most
 * of the death. A solo stage ends on the frame the death animation has played out, so the fade to black that begins
 * then is cut short by the end screen.
 */
TEST(HudProgram, FallingIntoTheHoleTintsTheViewRedWhileTheDeathPlaysUntilTheStageEnds)
{
	const std::string dir = "hud_program_death";
	// The walk from frame 60 reaches the kill plane some 170 frames in and the death plays some 235 frames.
	prepareFall(dir, "", 60, deathCaptures(200, 482, 6));
	if (HasFatalFailure()) {
		return;
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --launch-mission 0x30 " + std::string(kRepeat)
		+ " --smoke fall.json", "SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, { "SMOKE: action press id=0 ", "SMOKE: captured frame 200 to death0.png",
		"KILLPLANE: player 0", "endscreenPrepare", "SMOKE: captured frame 482 to death47.png",
		"SMOKE: result=scripted_exit" })) << log;

	const std::string sequence = deathSequence(dir, log, "KILLPLANE: player 0", "endscreenPrepare");
	SCOPED_TRACE("captures from the death on (R tinted, D darker, B black, . neither): " + sequence);
	expectTintWhileTheDeathPlays(sequence);
}

/*
 * The same fall in a local match on the same package (served as the arena): a match death waits for the fade (the
 * new life then waits for the player), so the captures from the kill plane on show the red tint while the death
 * plays and then the fade darkening the view to black, where it stays.
 */
TEST(HudProgram, FallingIntoTheHoleInAMatchTintsTheViewRedThenFadesItToBlack)
{
	const std::string dir = "hud_program_match_death";
	// A lone player starts on the spawn point nearest the arena's middle, the pad of room 3; the walk (from frame
	// 180: the match opens with the camera's swirl round the player, some two seconds in which he cannot move) stops
	// over the hole before it. Every sixth frame for ten seconds from before the fall.
	prepareFall(dir, " --spawn 3", 180,
		R"(, {"at_frame": 270, "type": "action", "name": "MoveForward", "action": "release"})"
			+ deathCaptures(300, 900, 6),
		"3:2300:100:2700:500");
	if (HasFatalFailure()) {
		return;
	}
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 0 --debug-auto-start-match "
			+ std::string(kRepeat) + " --smoke fall.json",
		"SMOKE: result=", ":", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, { "MATCHSETUP: starting match", "SPAWN.ORCH: apply player 0 pool=1 pos=(2500,0,0) room=3",
		"SMOKE: action press id=0 ", "SMOKE: captured frame 300 to death0.png", "KILLPLANE: player 0",
		"SMOKE: captured frame 900 to death100.png", "SMOKE: result=scripted_exit" })) << log;
	EXPECT_EQ(std::string::npos, log.find("endscreenPrepare")) << "a match death does not end the stage";

	const std::string sequence = deathSequence(dir, log, "KILLPLANE: player 0");
	SCOPED_TRACE("captures from the death on (R tinted, D darker, B black, . neither): " + sequence);
	const size_t lastRed = expectTintWhileTheDeathPlays(sequence);
	ASSERT_NE(std::string::npos, lastRed);
	// After the tint the fade darkens the view to black, where it stays.
	const size_t firstBlack = sequence.find('B', lastRed);
	ASSERT_NE(std::string::npos, firstBlack) << "the fade never reaches black";
	EXPECT_GE(firstBlack - lastRed - 1, 2u) << "the fade darkens the view over some frames";
	EXPECT_EQ(std::string::npos, sequence.substr(lastRed + 1, firstBlack - lastRed - 1).find_first_not_of('D'))
		<< "between the tint and black only the fade's darker frames";
	EXPECT_EQ(std::string::npos, sequence.substr(firstBlack).find_first_not_of('B')) << "black holds";
	EXPECT_GE(sequence.size() - firstBlack, 10u) << "black holds";
}

/* The newest "BMOVE: smoke" position of player 0 in log that starts before `before`. */
bool lastPosition(const std::string &log, size_t before, float *x, float *y, float *z)
{
	const size_t at = log.rfind("BMOVE: smoke player=0 ", before);
	const size_t p = at == std::string::npos ? at : log.find("pos=(", at);
	return p != std::string::npos && sscanf(log.c_str() + p, "pos=(%f,%f,%f)", x, y, z) == 3;
}

// A match death is not the stage's end: once the lone player has fallen through the hole, the trigger asks for a
// new life, which starts on a spawn point of its own, on the floor and away from where the player fell.
TEST(HudProgram, AfterAMatchDeathTheTriggerStartsANewLifeOnASpawnPoint)
{
	const std::string dir = "hud_program_match_newlife";
	prepareFall(dir, " --spawn 3", 180,
		R"(, {"at_frame": 270, "type": "action", "name": "MoveForward", "action": "release"},
		{"at_frame": 840, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_frame": 858, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_frame": 1080, "type": "exit"})", "3:2300:100:2700:500");
	if (HasFatalFailure()) {
		return;
	}
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 0 --debug-auto-start-match "
			+ std::string(kRepeat) + " --smoke fall.json",
		"SMOKE: result=", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {"SPAWN.ORCH: apply player 0 pool=1 pos=(2500,0,0) room=3",
		"KILLPLANE: player 0", "SMOKE: action press id=", "PLAYER_SPAWN: varekhealth=1.0000 ",
		"SPAWN: scenarioChooseSpawnLocation scenario=0 normmplay=1 ", "SPAWN: player 0 spawned with weapon ",
		"SMOKE: result="})) << log;
	EXPECT_EQ(std::string::npos, log.find("endscreenPrepare")) << "a match death does not end the stage";
	// Where the player went down, and where it stands a second into its new life.
	const size_t fell = log.find("KILLPLANE: player 0"), reborn = log.find("PLAYER_SPAWN: ", fell);
	float dx, dy, dz, nx, ny, nz;
	ASSERT_TRUE(lastPosition(log, fell, &dx, &dy, &dz)) << log;
	const size_t later = log.find("BMOVE: smoke player=0 ", reborn);
	ASSERT_NE(std::string::npos, later) << log;
	ASSERT_TRUE(lastPosition(log, later + 1, &nx, &ny, &nz)) << log;
	EXPECT_NEAR(ny, 159.0f, 1.0f) << "standing on the floor, eyes at their height";
	EXPECT_GT(std::hypot(nx - dx, nz - dz), 150.0f) << "a new life elsewhere";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
