// Runs that repeat, on the built program. The fixture stage with the fixed
// step and a seed, driven by a frame-keyed script that closes the agent
// selection, walks, turns, fires three shots and captures three frames: two
// runs with one seed give the same captures to the byte and the same game
// lines, another seed another spread. A combat match of four simulants
// started from the command line plays its first minute the same twice from
// one seed (spawns, stuck relocations, kill feed, movement notes), and
// differently from another. The main menu driven by item events:
// Settings, the Game tab and the Skip Intro check box clicked by their
// labels, and the settings file holds the change; an item that is never
// drawn ends the run with 1.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"
#include "smoke_fixture.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

// The agent selection opens some 30 frames after arrival; Escape at 90 closes it.
const char *const kWalkAndFire = R"({"scenario_name": "repeat", "timeout_seconds": 300, "verbose": 1,
	"input_sequence": [
	{"at_frame": 90, "type": "key", "key": "Escape"},
	{"at_frame": 120, "type": "capture", "file": "f120.png"},
	{"at_frame": 130, "type": "key", "key": "w", "action": "press"},
	{"at_frame": 230, "type": "key", "key": "w", "action": "release"},
	{"at_frame": 230, "type": "key", "key": "d", "action": "press"},
	{"at_frame": 260, "type": "key", "key": "d", "action": "release"},
	{"at_frame": 300, "type": "capture", "file": "f300.png"},
	{"at_frame": 320, "type": "action", "name": "FirePrimary", "action": "press"},
	{"at_frame": 324, "type": "action", "name": "FirePrimary", "action": "release"},
	{"at_frame": 380, "type": "action", "name": "FirePrimary", "action": "press"},
	{"at_frame": 384, "type": "action", "name": "FirePrimary", "action": "release"},
	{"at_frame": 440, "type": "action", "name": "FirePrimary", "action": "press"},
	{"at_frame": 444, "type": "action", "name": "FirePrimary", "action": "release"},
	{"at_frame": 600, "type": "capture", "file": "f600.png"},
	{"at_frame": 601, "type": "exit"}]})";

/* The log's game lines (movement notes, shots, wall hits and their sparks), time stamps removed. */
std::string gameLines(const std::string &log)
{
	std::istringstream in(log);
	std::string line;
	std::string out;
	while (std::getline(in, line)) {
		const size_t stamp = line.rfind("] ", 12);
		std::string text = line.compare(0, 1, "[") == 0 && stamp != std::string::npos ? line.substr(stamp + 2) : line;
		if (text.compare(0, 9, "VERBOSE: ") == 0) {
			text = text.substr(9);
		}
		for (const char *kind : { "BMOVE: smoke ", "COMBAT: ", "WALLHIT: ", "SPARKS: " }) {
			if (text.compare(0, strlen(kind), kind) == 0) {
				out += text + "\n";
			}
		}
	}
	return out;
}

/* A PNG's width and height from its header (0 x 0 when it is none). */
std::pair<int, int> pngSize(const std::string &png)
{
	if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
		return { 0, 0 };
	}
	auto be = [&](size_t at) {
		return (int)((unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8
			| (unsigned char)png[at + 3]);
	};
	return { be(16), be(20) };
}

struct WalkRun {
	int rc;
	std::string log;
	std::string captures[3];
};

WalkRun walkAndFire(const std::string &dir, unsigned seed)
{
	for (const char *f : { "f120.png", "f300.png", "f600.png" }) {
		remove((dir + "/" + f).c_str());
	}
	std::ofstream(dir + "/walk.json") << kWalkAndFire;
	WalkRun r;
	r.rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26 --debug-fixed-step --debug-seed "
		+ std::to_string(seed) + " --smoke walk.json", "SMOKE: result=", ":", 300);
	r.log = programrun::readFile(dir + "/out.txt");
	const char *files[] = { "f120.png", "f300.png", "f600.png" };
	for (int i = 0; i < 3; i++) {
		r.captures[i] = programrun::readFile(dir + "/" + files[i]);
	}
	return r;
}

/* The match's lines from the seed on (simulants, spawns, relocations, kill feed, movement notes), addresses removed. */
std::string matchLines(const std::string &log)
{
	const size_t from = log.find("RNG: seed ");
	std::istringstream in(from == std::string::npos ? "" : log.substr(from));
	std::string line;
	std::string out;
	const std::regex address("0x[0-9a-f]{8,}");
	while (std::getline(in, line)) {
		for (const char *kind : { "RNG: ", "MATCHSETUP: ", "SIMULANT: ", "CHR.DIAG: botSpawn", "STUCK: ", "KILLFEED: ",
				 "BMOVE: smoke ", "SPAWN: ", "TICK: rng " }) {
			const size_t at = line.find(kind);
			if (at != std::string::npos) {
				out += std::regex_replace(line.substr(at), address, "0x?") + "\n";
				break;
			}
		}
	}
	return out;
}

/* The armed match's lines: matchLines' kinds, and the simulants' pick-ups, hits and once-a-second traces. */
std::string fightLines(const std::string &log)
{
	std::istringstream in(log.substr(std::min(log.size(), log.find("RNG: seed "))));
	std::string line;
	std::string out;
	const std::regex address("0x[0-9a-f]{8,}");
	while (std::getline(in, line)) {
		for (const char *kind : { "RNG: ", "SIMULANT: ", "CHR.DIAG: botSpawn", "STUCK: ", "KILLFEED: ", "SPAWN: ",
				 "BOT.PICKUP: ", "COMBAT: chrDamage ", "CHR.TRACE: smoke frame60=" }) {
			const size_t at = line.find(kind);
			if (at != std::string::npos) {
				out += std::regex_replace(line.substr(at), address, "0x?") + "\n";
				break;
			}
		}
	}
	return out;
}

} // namespace

TEST(RepeatProgram, OneSeedAndTheFixedStepRepeatCapturesAndGameLinesAnotherSeedChangesTheSpread)
{
	const std::string dir = "repeat_program";
	fixturestage::prepare(dir, "--text-bank 1 --block-font", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	// Without the options the clock seeds, and says so.
	const std::string first = programrun::readFile(dir + "/out.txt");
	EXPECT_NE(std::string::npos, first.find(" (clock)\n")) << first;
	EXPECT_EQ(std::string::npos, first.find("RNG: seed 0 (clock)\n"));
	EXPECT_EQ(std::string::npos, first.find("REPEAT: fixed step on"));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--weapon-set").c_str()));

	const WalkRun a = walkAndFire(dir, 7);
	ASSERT_EQ(0, a.rc) << a.log;
	EXPECT_TRUE(programrun::inOrder(a.log, { "REPEAT: fixed step on", "RNG: seed 7 (fixed)", "SMOKE: frame 0",
		"SMOKE: captured frame 120 to f120.png (640x480)", "SMOKE: captured frame 300 to f300.png (640x480)",
		"COMBAT: SHOT_FIRED", "COMBAT: SHOT_FIRED", "COMBAT: SHOT_FIRED",
		"SMOKE: captured frame 600 to f600.png (640x480)", "SMOKE: result=scripted_exit" }));
	for (const std::string &png : a.captures) {
		EXPECT_EQ((std::pair<int, int>{ 640, 480 }), pngSize(png));
	}
	// The frame's own image: the stage's rooms, not a blank buffer.
	screencap::Image shot;
	ASSERT_TRUE(screencap::readPng(dir + "/f300.png", &shot));
	EXPECT_GT(screencap::count(shot, [](screencap::Rgb c) { return c.r + c.g + c.b > 60; }), 640 * 480 / 4);
	const std::string lines = gameLines(a.log);
	EXPECT_EQ(3, programrun::count(lines, "WALLHIT: made")) << lines;
	EXPECT_GE(programrun::count(lines, "BMOVE: smoke"), 5) << lines;

	const WalkRun b = walkAndFire(dir, 7);
	ASSERT_EQ(0, b.rc) << b.log;
	for (int i = 0; i < 3; i++) {
		EXPECT_TRUE(a.captures[i] == b.captures[i]) << "capture " << i << " differs between two runs of seed 7";
	}
	EXPECT_EQ(lines, gameLines(b.log));

	const WalkRun c = walkAndFire(dir, 8);
	ASSERT_EQ(0, c.rc) << c.log;
	EXPECT_NE(std::string::npos, c.log.find("RNG: seed 8 (fixed)"));
	EXPECT_EQ(3, programrun::count(gameLines(c.log), "WALLHIT: made"));
	auto hits = [](const std::string &l) {
		std::string out;
		for (size_t at = l.find("WALLHIT: made"); at != std::string::npos; at = l.find("WALLHIT: made", at + 1)) {
			out += l.substr(at, l.find('\n', at) - at) + "\n";
		}
		return out;
	};
	EXPECT_NE(hits(lines), hits(gameLines(c.log))) << "another seed, another spread";
}

TEST(RepeatProgram, ItemEventsClickSettingsTheGameTabAndSkipIntroByTheirLabels)
{
	const std::string script = R"({"scenario_name": "items", "timeout_seconds": 300, "verbose": 1,
		"fixed_step": true, "seed": 3, "input_sequence": [
		{"at_frame": 10, "type": "item", "window": "##main_menu", "label": "Settings"},
		{"type": "item", "window": "##main_menu", "label": "Game"},
		{"type": "item", "window": "##main_menu", "label": "Skip Intro"},
		{"at_frame": 400, "type": "exit"}]})";
	// The GUI draws only in a window.
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	std::string out;
	const int rc = smoketest::runWithSettings("items_program", "[Video]\nDefaultFullscreen=0\nScanlines=0\n", script,
		&out, "--main-menu");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, { "REPEAT: fixed step on", "RNG: seed 3 (fixed)", "MENU_IMGUI: main menu OPEN",
		"SMOKE: item 'Settings' in '##main_menu' clicked", "MENU_STACK: settings OPEN",
		"SMOKE: item 'Game' in '##main_menu' clicked", "SMOKE: item 'Skip Intro' in '##main_menu' clicked",
		"SMOKE: result=scripted_exit" }));
	const std::string ini = programrun::readFile("items_program/save/qv.ini");
	EXPECT_NE(std::string::npos, ini.find("\nSkipIntro=1\n")) << ini;
}

TEST(RepeatProgram, AnItemNeverDrawnEndsTheRunWithOneAndItsLine)
{
	const std::string script = R"({"scenario_name": "missing", "timeout_seconds": 300, "fixed_step": true,
		"input_sequence": [
		{"at_frame": 10, "type": "item", "window": "##main_menu", "label": "No Such Button"},
		{"at_frame": 400, "type": "exit"}]})";
	// The GUI draws only in a window.
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	std::string out;
	const int rc = smoketest::runWithSettings("missing_item_program", "[Video]\nDefaultFullscreen=0\nScanlines=0\n",
		script, &out, "--main-menu");
	EXPECT_EQ(1, rc) << out;
	EXPECT_NE(std::string::npos, out.find("SMOKE: no GUI item 'No Such Button' in '##main_menu'")) << out;
	EXPECT_NE(std::string::npos, out.find("result=no_gui_item"));
}

TEST(RepeatProgram, AFourSimulantMatchPlaysItsFirstMinuteTheSameFromOneSeed)
{
	const std::string dir = "repeat_match";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	// Every run starts from the same saved state: statistics and settings a run saves would steer the next.
	ASSERT_EQ(0, system(("cp -a '" + dir + "/save' '" + dir + "/save.start'").c_str()));
	std::ofstream(dir + "/minute.json") << R"({"scenario_name": "minute", "timeout_seconds": 300, "verbose": 1,
		"input_sequence": [{"at_frame": 3600, "type": "exit"}]})";
	auto play = [&](unsigned seed) {
		EXPECT_EQ(0, system(("rm -rf '" + dir + "/save' && cp -a '" + dir + "/save.start' '" + dir + "/save'").c_str()));
		const int rc = fixturestage::runHeadless(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection "
			"base:combat 4 --debug-auto-start-match --debug-bot-body base:vantis_combat --debug-bot-head "
			"base:head_vantis_combat --debug-fixed-step --debug-seed " + std::to_string(seed) + " --smoke minute.json",
			"SMOKE: result=", 300);
		const std::string log = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << log;
		EXPECT_NE(std::string::npos, log.find("SMOKE: result=scripted_exit")) << log;
		return matchLines(log);
	};
	const std::string a = play(7);
	EXPECT_EQ(4, programrun::count(a, "CHR.DIAG: botSpawn DONE")) << a;
	EXPECT_GE(programrun::count(a, "BMOVE: smoke "), 60) << "a minute of movement notes, one every second";
	EXPECT_GE(programrun::count(a, "TICK: rng "), 60) << "a minute of the generators' states, one every second";
	const std::string b = play(7);
	EXPECT_EQ(a, b);
	const std::string c = play(8);
	EXPECT_NE(a.substr(a.find('\n')), c.substr(c.find('\n'))) << "another seed, another match";
}

// Eight simulants that fire (the body's gun hand, the pistol's model as a mesh) with pistols lying beside them, for
// ninety seconds on the fixed step: two runs from one seed pick up, hit, kill, respawn and stand the same, to the
// once-a-second positions; another seed plays another fight.
TEST(RepeatProgram, EightArmedSimulantsFightTheSameNinetySecondsFromOneSeed)
{
	const std::string dir = "repeat_fight";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, fixturestage::kCrateModel, 10).c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, "base:model_unlabeled_a_variant_il", 10).c_str()));
	std::string lying;
	const char *const pads[] = { "3:2729:0:-100", "3:2122:0:300", "2:1500:0:100", "4:3335:0:-100" };
	for (int i = 0; i < 4; i++) {
		lying += std::string(" --pad ") + pads[i] + " --object weapon_pickup," + std::to_string(4 + i) + ","
			+ fixturestage::kCrateModel + ",pickup.weapon@base:raduvu2";
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3" + lying).c_str()));
	ASSERT_EQ(0, system(("cp -a '" + dir + "/save' '" + dir + "/save.start'").c_str()));
	std::ofstream(dir + "/ninety.json") << R"({"scenario_name": "ninety", "timeout_seconds": 300, "verbose": 1,
		"input_sequence": [{"at_frame": 5400, "type": "exit"}]})";
	auto play = [&](unsigned seed) {
		EXPECT_EQ(0, system(("rm -rf '" + dir + "/save' && cp -a '" + dir + "/save.start' '" + dir + "/save'").c_str()));
		const int rc = fixturestage::runHeadless(dir, "--savedir ./save --verbose --launch-mp-room base:arena_defection "
			"base:combat 8 --debug-auto-start-match --debug-bot-body base:vantis_combat --debug-bot-head "
			"base:head_vantis_combat --debug-fixed-step --debug-seed " + std::to_string(seed) + " --smoke ninety.json",
			"SMOKE: result=", 300);
		const std::string log = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << log;
		EXPECT_NE(std::string::npos, log.find("SMOKE: result=scripted_exit")) << log;
		return fightLines(log);
	};
	const std::string a = play(7);
	EXPECT_GE(programrun::count(a, "KILLFEED: push "), 1) << a;
	EXPECT_GE(programrun::count(a, "BOT.PICKUP: "), 1) << a;
	EXPECT_GE(programrun::count(a, "CHR.TRACE: smoke frame60="), 8 * 80) << "eight positions a second";
	const std::string b = play(7);
	EXPECT_EQ(a, b);
	const std::string c = play(8);
	EXPECT_NE(a.substr(a.find('\n')), c.substr(c.find('\n'))) << "another seed, another fight";
}
