// The built program in a combat match on the fixture arena with three armed
// simulants, on the fixed step from one seed: in-process captures show the
// score panel in its row colours and the kill feed at the lower left once
// the first kill is pushed, gone five seconds after the last.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "screen_capture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

TEST(GuiHudProgram, ScorePanelInItsRowColoursAndAKillFeedAtTheLowerLeftThatFadesAfterFiveSeconds)
{
	const std::string dir = "hud_program";
	// Simulants that can fire (the hand joint and the pistol's mesh), with weapons on pads beside their spawn spots.
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, fixturestage::kCrateModel, 10).c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, "base:model_unlabeled_a_variant_il", 10).c_str()));
	std::string padargs, objects;
	const char *const pads[] = { "3:2729:0:-100", "3:2122:0:300", "2:1500:0:100", "4:3335:0:-100" };
	for (int i = 0; i < 4; i++) {
		padargs += std::string(" --pad ") + pads[i];
		objects += " --object weapon_pickup," + std::to_string(4 + i) + "," + fixturestage::kCrateModel +
			",pickup.weapon@base:raduvu2";
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3" + padargs + objects)
							.c_str()));
	// Captures every 10 frames up to frame 600, then every second; F9 at 400 opens the diagnostics window, at 460
	// it closes it again.
	std::vector<int> frames;
	for (int f = 60; f <= 5340; f += f < 600 ? 10 : 60) {
		frames.push_back(f);
	}
	std::vector<std::pair<int, std::string>> evs;
	for (int f : frames) {
		evs.push_back({ f, "\"type\":\"capture\",\"file\":\"c" + std::to_string(f) + ".png\"" });
	}
	evs.push_back({ 400, "\"type\":\"key\",\"key\":\"F9\"" });
	evs.push_back({ 460, "\"type\":\"key\",\"key\":\"F9\"" });
	evs.push_back({ 5400, "\"type\":\"exit\"" });
	std::stable_sort(evs.begin(), evs.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
	std::string events;
	for (const auto &e : evs) {
		events += std::string(events.empty() ? "" : ",") + "{\"at_frame\":" + std::to_string(e.first) + "," + e.second + "}";
	}
	std::ofstream(dir + "/hud.json") << "{\"scenario_name\":\"hud\",\"verbose\":1,\"fixed_step\":true,\"seed\":7,"
									 "\"timeout_seconds\":600,\"input_sequence\":[" << events << "]}";
	const int rc = system(programrun::command(dir,
		programrun::withFixtureRom(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 3 "
										"--debug-auto-start-match --debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat "
										"--debug-bot-head base:head_vantis_combat --smoke hud.json"),
		"SMOKE: result=", ":", 600).c_str());
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << log;
	EXPECT_NE(std::string::npos, log.find("SMOKE: result=scripted_exit")) << log;
	const size_t firstKill = log.find("KILLFEED: push");
	ASSERT_NE(std::string::npos, firstKill) << log;
	// Each capture's place in the log, and the kills pushed before it.
	struct Shot {
		int frame;
		size_t at;
	};
	std::vector<Shot> shots;
	for (int f : frames) {
		const size_t at = log.find("SMOKE: captured frame " + std::to_string(f) + " to ");
		if (at != std::string::npos) {
			shots.push_back({ f, at });
		}
	}
	const auto pushesBetween = [&](size_t from, size_t to) {
		int n = 0;
		for (size_t at = log.find("KILLFEED: push", from); at != std::string::npos && at < to;
				at = log.find("KILLFEED: push", at + 1)) {
			n++;
		}
		return n;
	};
	int before = -1, after = -1;
	for (size_t i = 0; i < shots.size(); i++) {
		if (shots[i].at < firstKill) {
			before = (int)i;
		} else if (after < 0) {
			after = (int)i;
		}
	}
	ASSERT_GE(before, 0) << "no capture before the first kill\n" << log;
	ASSERT_GE(after, 0) << log;
	const auto load = [&](int frame, screencap::Image *img) {
		return screencap::readPng(dir + "/c" + std::to_string(frame) + ".png", img);
	};
	screencap::Image a, b;
	ASSERT_TRUE(load(shots[before].frame, &b));
	ASSERT_TRUE(load(shots[after].frame, &a));
	ASSERT_EQ(640, a.width);

	// The score panel: the player is dead from an early kill, so no radar shows and the panel stands in the
	// top-right corner (s = 0.5 at 480 lines: 75 wide, 7 from the right, 5 from the top); the leader's name in
	// gold, the second row's in grey, both at 0.6 alpha over the view.
	const auto gold = [](screencap::Rgb c) { return c.r > 150 && c.g > 110 && c.b < 110 && c.r - c.b > 80; };
	const screencap::Box panel = screencap::find(a, gold);
	ASSERT_FALSE(panel.empty());
	EXPECT_GE(panel.x0, 640 - 75 - 7);
	EXPECT_LE(panel.x1, 640 - 7);
	EXPECT_LE(panel.y1, 5 + 45);
	const auto grey = [](screencap::Rgb c) { return c.r > 150 && abs(c.r - c.g) < 30 && c.b > c.r - 10; };
	int greyRow = 0;
	for (int y = panel.y1 + 1; y < 5 + 45; y++) {
		for (int x = 640 - 75 - 7; x < 640 - 7; x++) {
			greyRow += grey(a.at(x, y));
		}
	}
	EXPECT_GT(greyRow, 0);

	// The kill feed: white and grey names at the lower left (10 s from the left, 28 s from the bottom) once the
	// first kill is pushed; none before.
	const auto white = [](screencap::Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
	const auto feedText = [&](const screencap::Image &img) {
		int n = 0;
		for (int y = 480 - 14 - 6 - 18 * 12; y < 480 - 14; y++) {
			for (int x = 5; x < 5 + 210; x++) {
				n += white(img.at(x, y));
			}
		}
		return n;
	};
	EXPECT_EQ(0, feedText(b));
	EXPECT_GT(feedText(a), 10);

	// Five seconds (300 frames) after the last kill the feed is gone.
	bool faded = false;
	for (size_t i = (size_t)after; i < shots.size() && !faded; i++) {
		size_t from = 0;
		for (size_t k = 0; k < i; k++) {
			if (shots[k].frame <= shots[i].frame - 320) {
				from = shots[k].at;
			}
		}
		if (from == 0 || pushesBetween(from, shots[i].at) != 0) {
			continue;
		}
		screencap::Image img;
		ASSERT_TRUE(load(shots[i].frame, &img));
		EXPECT_EQ(0, feedText(img)) << "frame " << shots[i].frame;
		faded = true;
	}
	EXPECT_TRUE(faded) << "no capture 5 s after a kill";

	// F9: the diagnostics window's corner at (12, 48) x 0.5 while it is open; the second tap hides it.
	screencap::Image open, closed;
	ASSERT_TRUE(load(430, &open));
	ASSERT_TRUE(load(490, &closed));
	screencap::Box diff{ 640, 480, -1, -1 };
	for (int y = 0; y < 240; y++) {
		for (int x = 0; x < 320; x++) {
			const screencap::Rgb p = open.at(x, y), q = closed.at(x, y);
			if (abs(p.r - q.r) > 40 || abs(p.g - q.g) > 40 || abs(p.b - q.b) > 40) {
				diff.x0 = std::min(diff.x0, x);
				diff.y0 = std::min(diff.y0, y);
				diff.x1 = std::max(diff.x1, x);
				diff.y1 = std::max(diff.y1, y);
			}
		}
	}
	ASSERT_GE(diff.x1, 0) << "the diagnostics window did not show";
	EXPECT_NEAR(6, diff.x0, 2);
	EXPECT_NEAR(24, diff.y0, 2);
	EXPECT_GT(diff.x1 - diff.x0, 60);
}

} // namespace
