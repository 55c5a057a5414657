// The program on the fixture stage served as solo stage 0x30, the view held
// in first person looking straight down the stage. The intro gives the data
// folder's weapon in slot 86: an automatic gun whose file is the fixture's
// flat magenta model with a muzzle (part 50) and a flash toggle (part 90)
// over a yellow square at the muzzle. The smoke script runs on the fixed
// step from a seed and holds the trigger from one frame for a second and a
// half; the program captures three frames before the press and every frame
// from a few before it to the last one held. No capture before the first
// shot's frame shows the flash's colour; every shot's frame shows the flash
// where the muzzle projects, and every capture shows the gun.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "pyref.h"
#include "screen_capture.h"

namespace {

/* The gun file of the data folder's weapon: a magenta model with its muzzle flash in the fixture image. */
const int kGunFile = 1700;

/*
 * A weapon archive for the data folder's weapons (the catalog gives it slot 86) whose gun file is kGunFile: it shows
 * the hands and is drawn, and has no sway; one automatic function at 600 rounds a minute from the start, with the
 * flash (no flag 0x2000) and a clip of 30.
 */
std::string automaticWeaponCommand(const std::string &dir)
{
	return fixturestage::weaponArchiveCommand(dir, "auto_gun", "base:fixture_gun",
		R"({"qv_kind": "weapon", "qv_schema_version": 1, "id": "base:fixture_gun",
		"hi_model": )" + std::to_string(kGunFile) + R"(, "lo_model": 0, "flags": 131136,
		"equip_animation": "base:invanim_placeholder_000", "unequip_animation": "base:invanim_placeholder_000",
		"functions": [{"_struct": "weaponfunc_shootauto", "type": 257, "name": 0, "unk06": 0, "ammoindex": 0,
			"flags": 0,
			"noisesettings": {"minradius": 10, "maxradius": 60, "incradius": 5, "decbasespeed": 1, "decremspeed": 0.5},
			"recoilsettings": {"xrange": 0.5, "yrange": 0.25, "zrange": 0.1, "unk0c": 0, "unk10": 3},
			"recoverytime60": 10, "damage": 1, "spread": 2, "recoildist": 1, "recoilangle": 1, "slidemax": 0.5,
			"impactforce": 1, "duration60": 4, "penetration": 1, "initialrpm": 600, "maxrpm": 600}, null],
		"ammos": [{"type": 1, "casingeject": 1, "clipsize": 30, "flags": 0}, null],
		"aimsettings": {"zoomfov": 60, "guntransup": 1, "guntransdown": 1, "guntransside": 0.5, "aimdamppal": 0.9,
			"aimdamp": 0.95, "tracktype": 1, "flags": 0},
		"muzzlez": -20, "posx": 10, "posy": -12, "posz": -25, "sway": 0})");
}

/*
 * The screen centres and pixel counts the numpy reference gives the gun's drawn triangles (the fixture's flat model)
 * and the flash's square (10 model units each way about (15, 20, 100) of the gun's root, as the fixture tool builds
 * them) on the 640 x 480 window at field of view 60, placed by the weapon's offsets (10, -12, -25) and aimed 1,000
 * units ahead: {gun, flash}, each {origin x, y, centre x, y, pixels}; empty without numpy. The flash's random roll and
 * growth turn and scale it about the muzzle, so its centre stays where the muzzle projects.
 */
std::vector<std::vector<double>> referenceGunAndMuzzle()
{
	const std::string view = "640 480 60 1.3333333 10 -12 -25 0 0 -1000 0.1";
	std::ostringstream gun, flash;
	gun << view << " 3";
	const int drawn[3][3] = {{0, 1, 2}, {2, 3, 0}, {4, 6, 7}}; // two of the first node, one of the second
	for (const auto &tri : drawn) {
		for (const int v : tri) {
			const int i = v % 4, k = v / 4;
			gun << " " << i * 9 - 12 + 30 * k << " " << (i & 1 ? 8 : -8) << " " << i * 3;
		}
	}
	flash << view << " 2";
	const int x0 = 5, x1 = 25, y0 = 10, y1 = 30, z = 100;
	const int corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
	for (const auto &c : corners) {
		flash << " " << c[0] << " " << c[1] << " " << z;
	}
	const auto out = pyref::run("gunview_ref.py", {gun.str(), flash.str()});
	return out.size() == 2 && out[0].size() == 5 && out[1].size() == 5 ? out : std::vector<std::vector<double>>();
}

/* The script's frames (a 60th of game time each on the fixed step): the trigger is pressed at kPress, five seconds
 * into the stage (the gun has loaded in its first frames), and released 90 frames (1.5 s, some 15 rounds) later. */
const int kPress = 300, kHeld = 90;
/* Frames captured before the press, and every frame from a few before it to the release. */
const int kEarly[] = {120, 180, 240};
const int kFromFrame = kPress - 6, kToFrame = kPress + kHeld - 1;

/*
 * hold.json on the fixed step and a seed: a capture at each of kEarly, then one every frame from kFromFrame to
 * kToFrame (frame N in fN.png), the trigger held from kPress to kPress + kHeld, and the exit a frame after the
 * last capture.
 */
void writeHoldScript(const std::string &dir)
{
	std::string events;
	const auto add = [&](int frame, const std::string &fields) {
		events += std::string(events.empty() ? "" : ",\n") + "{\"at_frame\": " + std::to_string(frame) + ", " + fields
			+ "}";
	};
	const auto capture = [&](int frame) {
		add(frame, "\"type\": \"capture\", \"file\": \"f" + std::to_string(frame) + ".png\"");
	};
	for (const int f : kEarly) {
		capture(f);
	}
	for (int f = kFromFrame; f <= kToFrame; f++) {
		if (f == kPress) {
			add(f, R"("type": "action", "name": "FirePrimary", "action": "press")");
		}
		capture(f);
	}
	add(kPress + kHeld, R"("type": "action", "name": "FirePrimary", "action": "release")");
	add(kPress + kHeld + 1, R"("type": "exit")");
	std::ofstream(dir + "/hold.json") << R"({"scenario_name": "hold", "timeout_seconds": 300, "verbose": 1,
		"fixed_step": true, "seed": 5, "input_sequence": [
)" << events << "]}";
}

/*
 * The frame each shot was fired in, from the log's order: a frame's shots come before its capture's line, so a shot
 * after frame N - 1's "captured" line and before frame N's is frame N's. -1 for a shot outside the captured frames.
 */
std::vector<int> shotFrames(const std::string &log)
{
	std::vector<int> out;
	int lastCaptured = -1;
	std::istringstream in(log);
	std::string line;
	while (std::getline(in, line)) {
		const size_t at = line.find("SMOKE: captured frame ");
		if (at != std::string::npos) {
			lastCaptured = atoi(line.c_str() + at + strlen("SMOKE: captured frame "));
		} else if (line.find("COMBAT: SHOT_FIRED ") != std::string::npos) {
			out.push_back(lastCaptured >= kFromFrame && lastCaptured < kToFrame ? lastCaptured + 1 : -1);
		}
	}
	return out;
}

/* What one capture shows: the gun's and the flash's pixels and centres. */
struct Seen {
	int gunPixels = 0, flashPixels = 0;
	double gx = 0, gy = 0, fx = 0, fy = 0;
};

bool look(const std::string &png, Seen *out)
{
	screencap::Image img;
	if (!screencap::readPng(png, &img) || img.width != 640 || img.height != 480) {
		return false;
	}
	const auto magenta = [](screencap::Rgb c) { return c.r > 200 && c.g < 80 && c.b > 200; };
	const auto yellow = [](screencap::Rgb c) { return c.r > 200 && c.g > 200 && c.b < 80; };
	const screencap::Box all{0, 0, img.width - 1, img.height - 1};
	Seen s;
	for (const auto &r : screencap::regions(img, all, magenta, 1)) {
		s.gunPixels += r.pixels, s.gx += r.cx * r.pixels, s.gy += r.cy * r.pixels;
	}
	for (const auto &r : screencap::regions(img, all, yellow, 1)) {
		s.flashPixels += r.pixels, s.fx += r.cx * r.pixels, s.fy += r.cy * r.pixels;
	}
	if (s.gunPixels) {
		s.gx /= s.gunPixels, s.gy /= s.gunPixels;
	}
	if (s.flashPixels) {
		s.fx /= s.flashPixels, s.fy /= s.flashPixels;
	}
	*out = s;
	return true;
}

TEST(GunFlashProgram, HeldAutomaticTriggerShowsTheFlashAtTheMuzzleAndNoneBeforeTheFirstShot)
{
	const std::string dir = "gunflash_capture";
	fixturestage::prepare(dir,
		"--text-bank 1 --flat-hand --gun-model " + std::to_string(kGunFile) + " --gun-flash --cart-models",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	const std::vector<std::vector<double>> ref = referenceGunAndMuzzle();
	if (ref.empty()) {
		GTEST_SKIP() << "python3 with numpy is needed for the reference";
	}
	ASSERT_EQ(0, system(automaticWeaponCommand(dir).c_str()));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir,
		"--solo-stage 0x30 --spawn 0 --intro-weapon 86 --intro-ammo 1:60").c_str()));
	writeHoldScript(dir);
	ASSERT_EQ(0, system(("rm -f '" + dir + "'/f*.png").c_str()));
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-weapon-diag --debug-force-first-person --debug-force-first-person-look "
		"0,0,-1 --launch-mission 0x30 --smoke hold.json",
		"SMOKE: result=", ":", 300);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"RNG: seed 5 (fixed)",
		"BOOT: --debug-force-first-person-look active:",
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		"SMOKE: captured frame " + std::to_string(kEarly[0]) + " ",
		"SMOKE: action press id=20 ",
		"COMBAT: SHOT_FIRED ",
		"SMOKE: captured frame " + std::to_string(kToFrame) + " ",
		"SMOKE: action release id=20 ",
		"SMOKE: result=scripted_exit",
	})) << log;
	// The gun has loaded before the first capture: every capture shows it.
	EXPECT_LT(log.find("CARTS->LOADED newwpn=86"), log.find("SMOKE: captured frame " + std::to_string(kEarly[0]) + " "));
	const std::vector<int> shots = shotFrames(log);
	// Held for 1.5 s at 10 rounds a second: an automatic stream, not a single shot, every shot in a captured frame.
	ASSERT_GE(shots.size(), 14u) << log;
	std::string shotList;
	for (const int f : shots) {
		shotList += " " + std::to_string(f);
		ASSERT_GE(f, kPress) << "a shot outside the held frames:" << shotList;
	}
	fprintf(stderr, "shots in frames%s\n", shotList.c_str());

	std::vector<int> frames(std::begin(kEarly), std::end(kEarly));
	for (int f = kFromFrame; f <= kToFrame; f++) {
		frames.push_back(f);
	}
	int flashes = 0;
	for (const int f : frames) {
		Seen s;
		ASSERT_TRUE(look(dir + "/f" + std::to_string(f) + ".png", &s)) << "no 640 x 480 capture of frame " << f;
		// The gun is drawn in every capture, so a capture without the flash shows the gun without it.
		ASSERT_GT(s.gunPixels, ref[0][4] * 0.8) << "frame " << f;
		const bool shotHere = std::find(shots.begin(), shots.end(), f) != shots.end();
		if (f < shots[0]) {
			EXPECT_EQ(0, s.flashPixels) << "the flash's colour in frame " << f << ", before the first shot in frame "
										<< shots[0];
			continue;
		}
		if (s.flashPixels == 0) {
			EXPECT_FALSE(shotHere) << "no flash in frame " << f << ", a shot's";
			continue;
		}
		flashes++;
		fprintf(stderr, "frame %d%s: flash at (%.1f, %.1f) from the gun at (%.1f, %.1f), %d pixels; the reference's "
			"flash (%.1f, %.1f) from its gun (%.1f, %.1f), %.0f pixels\n", f, shotHere ? " (shot)" : "", s.fx, s.fy,
			s.gx, s.gy, s.flashPixels, ref[1][2], ref[1][3], ref[0][2], ref[0][3], ref[1][4]);
		// At the muzzle, whole (its growth only adds to the square), wherever the bob and the recoil take the gun:
		// measured from the gun's centre in the same capture (the nearer gun moves a little further on the screen
		// than the muzzle, some 2 pixels here).
		const double offX = s.fx - s.gx - (ref[1][2] - ref[0][2]), offY = s.fy - s.gy - (ref[1][3] - ref[0][3]);
		EXPECT_LE(std::abs(offX), 4.0) << "frame " << f << ": the flash off the muzzle by " << offX << " across";
		EXPECT_LE(std::abs(offY), 4.0) << "frame " << f << ": the flash off the muzzle by " << offY << " down";
		EXPECT_GT(s.flashPixels, ref[1][4] * 0.8) << "frame " << f;
	}
	fprintf(stderr, "%zu captures, the first shot in frame %d; %d show the flash\n", frames.size(), shots[0], flashes);
	EXPECT_GE(flashes, (int)shots.size()) << "every shot's frame shows the flash";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
