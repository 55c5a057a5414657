// The program on the fixture stage served as solo stage 0x30, the view held
// in first person looking straight down the stage. The intro gives the data
// folder's weapon in slot 86: an automatic gun whose file is the fixture's
// flat magenta model with a muzzle (part 50) and a flash toggle (part 90)
// over a yellow square at the muzzle. The smoke script holds the trigger for
// a second and a half; the window is captured every few tens of milliseconds
// from before the press until shortly before the release. No capture taken
// before the first shot shows the flash's colour; while the trigger is held
// the flash shows where the muzzle projects.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "log_stamp.h"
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

/*
 * The run's `then`: window captures from half a second after the gun has loaded until 9.6 s of the program's clock,
 * every half second until 7.6 s, then as fast as xwd allows (the trigger is held from about 8.3 s to 9.8 s, so every
 * capture after the first shot is taken while it is held); then the script's own exit. Each capture's time, in
 * seconds since the process started (no later than its log's zero), is written once the capture has been read, so a
 * capture stamped before a log line's stamp was taken before that line.
 */
std::string captureWhileFiring()
{
	return "sleep 0.5; w=$(xdotool search --onlyvisible --name 'Qorvane Vell' | head -n 1); "
		   "st=$(cut -d' ' -f22 /proc/$pid/stat); hz=$(getconf CLK_TCK); k=0; "
		   "now() { awk -v s=$st -v hz=$hz '{ printf \"%.2f\", $1 - s / hz }' /proc/uptime; }; "
		   "while [ -n \"$w\" ] && [ $k -lt 120 ] && kill -0 $pid 2>/dev/null; do "
		   "xwd -id $w -silent > flash$k.xwd; t=$(now); echo \"$k $t\" >> captures.txt; k=$((k+1)); "
		   "if awk -v t=$t 'BEGIN { exit !(t >= 9.6) }'; then break; fi; "
		   "if awk -v t=$t 'BEGIN { exit !(t < 7.6) }'; then sleep 0.5; else sleep 0.02; fi; done; "
		+ programrun::awaitLine("SMOKE: result=", 300) + ":";
}

// Off until it runs on frame-keyed in-program captures: it samples the window with xwd on the test's own clock,
// and under a loaded CI run one capture in sixty showed the gun with 71 % of its pixels (passes on a quiet machine).
TEST(GunFlashProgram, DISABLED_HeldAutomaticTriggerShowsTheFlashAtTheMuzzleAndNoneBeforeTheFirstShot)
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
	std::ofstream(dir + "/hold.json") << R"({"scenario_name": "hold", "timeout_seconds": 60, "verbose": 1,
		"input_sequence": [
		{"at_ms": 8000, "type": "action", "name": "FirePrimary", "action": "press"},
		{"at_ms": 9500, "type": "action", "name": "FirePrimary", "action": "release"},
		{"at_ms": 11000, "type": "exit"}]})";
	remove((dir + "/captures.txt").c_str());
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-weapon-diag --debug-force-first-person --debug-force-first-person-look "
		"0,0,-1 --launch-mission 0x30 --smoke hold.json",
		"CARTS->LOADED newwpn=86", captureWhileFiring(), 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --debug-force-first-person-look active:",
		"LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 CARTS->LOADED newwpn=86",
		"SMOKE: action press id=20 at_ms=8000",
		"COMBAT: SHOT_FIRED ",
		"SMOKE: action release id=20 at_ms=9500",
		"SMOKE: result=scripted_exit",
	})) << log;
	// Held for 1.5 s at 10 rounds a second: an automatic stream, not a single shot.
	EXPECT_GE(programrun::count(log, "COMBAT: SHOT_FIRED "), 8) << log;
	const double firstShot = logstamp::secondsAt(log, "COMBAT: SHOT_FIRED ");

	const auto magenta = [](screencap::Rgb c) { return c.r > 200 && c.g < 80 && c.b > 200; };
	const auto yellow = [](screencap::Rgb c) { return c.r > 200 && c.g > 200 && c.b < 80; };
	std::ifstream times(dir + "/captures.txt");
	int k = 0, before = 0, flashes = 0, offMuzzle = 0;
	double t = 0;
	while (times >> k >> t) {
		screencap::Image img;
		ASSERT_TRUE(screencap::parseXwd(programrun::readFile(dir + "/flash" + std::to_string(k) + ".xwd"), &img))
			<< "no window capture " << k;
		ASSERT_EQ(640, img.width);
		const screencap::Box all{0, 0, img.width - 1, img.height - 1};
		int gunPixels = 0, flashPixels = 0;
		double fx = 0, fy = 0, gx = 0, gy = 0;
		for (const auto &r : screencap::regions(img, all, magenta, 1)) {
			gunPixels += r.pixels, gx += r.cx * r.pixels, gy += r.cy * r.pixels;
		}
		for (const auto &r : screencap::regions(img, all, yellow, 1)) {
			flashPixels += r.pixels, fx += r.cx * r.pixels, fy += r.cy * r.pixels;
		}
		// The gun is drawn in every capture, so a capture without the flash shows the gun without it.
		ASSERT_GT(gunPixels, ref[0][4] * 0.8) << "capture " << k << " at " << t << " s";
		gx /= gunPixels, gy /= gunPixels;
		if (t < firstShot) {
			before++;
			EXPECT_EQ(0, flashPixels) << "the flash's colour in capture " << k << " at " << t
									  << " s, before the first shot at " << firstShot << " s";
		} else if (flashPixels > 0) {
			flashes++;
			fx /= flashPixels, fy /= flashPixels;
			fprintf(stderr, "capture %d at %.2f s: flash at (%.1f, %.1f) from the gun at (%.1f, %.1f), %d pixels; the "
				"reference's flash (%.1f, %.1f) from its gun (%.1f, %.1f), %.0f pixels\n", k, t, fx, fy, gx, gy,
				flashPixels, ref[1][2], ref[1][3], ref[0][2], ref[0][3], ref[1][4]);
			// At the muzzle, whole (its growth only adds to the square), wherever the bob and the recoil take the
			// gun: measured from the gun's centre in the same capture (the nearer gun moves a little further on the
			// screen than the muzzle, some 2 pixels here).
			// A capture can catch the window while the frame is being copied in, half the old gun and half the
			// new one: one capture in ten may miss, a misplaced flash misses in all of them.
			const double offX = fx - gx - (ref[1][2] - ref[0][2]), offY = fy - gy - (ref[1][3] - ref[0][3]);
			if (std::abs(offX) > 4.0 || std::abs(offY) > 4.0) {
				fprintf(stderr, "capture %d: the flash is off the muzzle by (%.1f, %.1f)\n", k, offX, offY);
				offMuzzle++;
			}
			EXPECT_GT(flashPixels, ref[1][4] * 0.8) << "capture " << k;
		}
	}
	fprintf(stderr, "%d captures before the first shot at %.2f s; %d later ones show the flash\n", before, firstShot,
		flashes);
	EXPECT_GE(before, 5) << "captures before the first shot at " << firstShot << " s";
	EXPECT_GE(flashes, 1) << "no capture shows the flash while the trigger is held";
	EXPECT_LE(offMuzzle * 10, flashes) << offMuzzle << " of " << flashes << " captures show the flash off the muzzle";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
