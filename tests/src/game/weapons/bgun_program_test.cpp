// The program on the fixture ROM, headless and with the leak check on,
// playing the fixture stage served as solo stage 0x30. A frame-keyed
// --smoke script on the fixed step (every frame one sixtieth of game time)
// drives the player's weapons through the program's own input path
// (trigger presses, holds and releases, the function button, reload and
// next weapon), and the weapon diagnostics (--debug-weapon-diag) tell what
// each hand did: its states, the shots of each frame with the clip and the
// reserve, dry clicks and cartridges loaded, each with the frame in 60ths.
//
// The fixture's weapons are the project's placeholder records: no gun
// models, and no function-change, fire or reload list that plays an
// animation the guns could show: each such animation is dropped, and a
// reload takes two frames. The thrown record has no fire animation to hold
// it primed, so a grenade leaves the hand at once and never goes off in it.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

/* One "hand ammo" diagnostic line of a hand. */
struct Ammo {
	int hand, frame60, lvupdate60, wpn, func, attacktype, shots, moved, trigger, held240, clip, reserve;
	std::string what;
	size_t at; // where it stands in the log
};

/* The hand lines of the log, in order. */
std::vector<Ammo> ammoLines(const std::string &log)
{
	std::vector<Ammo> out;
	const std::string tag = "LOG.WPN.DIAG: hand ammo player=0 ";
	for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
		Ammo a;
		char what[16] = {};
		if (sscanf(log.c_str() + at + tag.size(),
					"hand=%d %15s frame60=%d lvupdate60=%d wpn=%d func=%d attacktype=%d shots=%d moved=%d trigger=%d "
					"held240=%d clip=%d reserve=%d",
					&a.hand, what, &a.frame60, &a.lvupdate60, &a.wpn, &a.func, &a.attacktype, &a.shots, &a.moved,
					&a.trigger, &a.held240, &a.clip, &a.reserve) == 13) {
			a.what = what;
			a.at = at;
			out.push_back(a);
		}
	}
	return out;
}

/* The lines of `what` for weapon `wpn` between log offsets from and to. */
std::vector<Ammo> pick(const std::vector<Ammo> &all, const char *what, int wpn, size_t from, size_t to)
{
	std::vector<Ammo> out;
	for (const Ammo &a : all) {
		if (a.what == what && a.wpn == wpn && a.at > from && a.at < to) {
			out.push_back(a);
		}
	}
	return out;
}

/*
 * Runs the script's events (frames, on the fixed step) on the fixture stage whose package takes `package` options, and
 * exits four seconds of game time after the last. Returns the log.
 */
std::string runWeapons(const std::string &dir, const std::string &package,
		const std::vector<std::pair<int, std::string>> &events)
{
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (::testing::Test::HasFatalFailure()) {
		return "";
	}
	EXPECT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 " + package).c_str()));
	std::string script = R"({"scenario_name": "weapons", "timeout_seconds": 120, "verbose": 1, "fixed_step": true, )"
		R"("seed": 1, "input_sequence": [)";
	for (const auto &e : events) {
		script += std::string(&e == &events.front() ? "" : ",") + "{\"at_frame\": " + std::to_string(e.first) + ", "
			+ e.second + "}";
	}
	std::ofstream(dir + "/weapons.json") << script << ",{\"at_frame\": " << events.back().first + 240
										 << ", \"type\": \"exit\"}]}";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke weapons.json", "SMOKE: result=",
		150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << log;
	// The stage stands before the script's first event.
	EXPECT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x30",
		"SMOKE: frame 0",
		"SMOKE: action",
	}));
	// Every frame is one sixtieth of game time: no hand line covers more.
	for (const Ammo &a : ammoLines(log)) {
		EXPECT_EQ(1, a.lvupdate60) << "stage time " << a.frame60;
	}
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	return log;
}

std::string action(const char *name, const char *how = nullptr)
{
	return std::string("\"type\": \"action\", \"name\": \"") + name + "\"" + (how ? std::string(", \"action\": \"") + how + "\"" : "");
}

/* The log offset of the n-th (from 0) smoke line of the action event `what` (npos when missing). */
size_t eventAt(const std::string &log, const std::string &what, int n)
{
	const std::string line = "SMOKE: action " + what + " at_ms=";
	size_t at = log.find(line);
	for (int i = 0; i < n && at != std::string::npos; i++) {
		at = log.find(line, at + 1);
	}
	return at;
}

// The fixture weapon set: the pistol (2) held at the start, a single-shot primary and a three-round burst
// secondary, its 12-round clip and 36 in reserve; the automatic Cyclone (11), 300 to 600 rounds a minute,
// spinning up and down over 2 sixtieths; the grenade (30), thrown.
TEST(BgunProgram, PistolBurstReloadAutomaticSpinDownAndGrenadeOnTheProgramsOwnInput)
{
	const std::string dir = "bgun_program_set";
	const std::string log = runWeapons(dir, "--weapon-set", {
		{ 120, action("FirePrimary", "press") },
		{ 124, action("FirePrimary", "release") },
		// The function button: a tap changes the pistol to its burst.
		{ 180, action("FireMode", "press") },
		{ 186, action("FireMode", "release") },
		{ 240, action("FirePrimary", "press") },
		{ 244, action("FirePrimary", "release") },
		{ 300, action("Reload") },
		{ 360, action("WeaponNext") },
		{ 420, action("FirePrimary", "press") },
		{ 480, action("FirePrimary", "release") },
		{ 540, action("WeaponNext") },
		{ 600, action("FirePrimary", "press") },
		{ 750, action("FirePrimary", "release") },
	});
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	const auto at = [&](const char *what, int n) { return eventAt(log, what, n); };
	const std::string wpn = "LOG.WPN.DIAG: ";
	ASSERT_TRUE(programrun::inOrder(log, {
		"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=2 L=-1 default=2",
		wpn + "bgunEquipWeapon enter player=0 wpn=2 cur_wpn=0",
		// Drawing the pistol fills its clip from the reserve.
		wpn + "hand ammo player=0 hand=0 load frame60=",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=2 inuse=1",
		"SMOKE: action press id=20",
		wpn + "fire handler enter player=0 triggeron=1 gunctrl_wpn=2 switchto=-1 passive=0 tickmode=1",
		wpn + "fire handler hands player=0 R(wpn=2 inuse=1",
		wpn + "bgunSetState player=0 hand=0 0->4 valid=1 wpn=2 inuse=1",
		"BGUN.ANIM.SOURCE: hand=0 animation=base:invanim_placeholder_001 source=",
		wpn + "bgunSetState player=0 hand=0 4->0 valid=1 wpn=2 inuse=1",
		"SMOKE: action press id=22",
		wpn + "bgunSetState player=0 hand=0 0->7 valid=1 wpn=2 inuse=1",
		"BGUN.ANIM.SOURCE: hand=0 animation=base:invanim_placeholder_003 source=",
		wpn + "bgunSetState player=0 hand=0 7->0 valid=1 wpn=2 inuse=1",
		"SMOKE: action tap-press id=23",
		wpn + "bgunSetState player=0 hand=0 0->1 valid=1 wpn=2 inuse=1",
		"BGUN.ANIM.SOURCE: hand=0 animation=base:invanim_placeholder_002 source=",
		// The reload list plays an animation no gun of the fixture shows: it is dropped and the clip fills.
		wpn + "bgunTickHand player=0 hand=0 wpn=2 animation load=",
		wpn + "bgunSetState player=0 hand=0 1->0 valid=1 wpn=2 inuse=1",
		wpn + "bgunEquipWeapon enter player=0 wpn=11 cur_wpn=2",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=11 inuse=1",
		wpn + "bgunEquipWeapon enter player=0 wpn=30 cur_wpn=11",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=30 inuse=1",
		"SMOKE: result=scripted_exit",
	}));
	const std::vector<Ammo> all = ammoLines(log);

	// The first press: one round of the 12, in the frame of the press (frame 120 runs stage time 121).
	const std::vector<Ammo> single = pick(all, "fire", 2, at("press id=20", 0), at("press id=22", 0));
	ASSERT_EQ(1u, single.size()) << log;
	EXPECT_EQ(121, single[0].frame60);
	EXPECT_EQ(0, single[0].func);
	EXPECT_EQ(1, single[0].attacktype);
	EXPECT_EQ(11, single[0].clip);
	EXPECT_EQ(24, single[0].reserve);

	// The burst: one press, three rounds, the first in the frame of the press. The attack's first frame counts as
	// the first of the first wait, so the second round comes 2 sixtieths after the first and the third 3 after the
	// second.
	const std::vector<Ammo> burst = pick(all, "fire", 2, at("press id=20", 1), at("tap-press id=23", 0));
	ASSERT_EQ(3u, burst.size()) << log;
	EXPECT_EQ(241, burst[0].frame60);
	for (size_t i = 0; i < burst.size(); i++) {
		EXPECT_EQ(1, burst[i].func);
		EXPECT_EQ(10 - (int)i, burst[i].clip);
		if (i > 0) {
			EXPECT_EQ(i == 1 ? 2 : 3, burst[i].frame60 - burst[i - 1].frame60) << "round " << i;
		}
	}

	// The reload takes the four missing rounds from the reserve.
	const std::vector<Ammo> reload = pick(all, "load", 2, at("tap-press id=23", 0), at("tap-press id=33", 0));
	ASSERT_EQ(1u, reload.size()) << log;
	EXPECT_EQ(4, reload[0].moved);
	EXPECT_EQ(12, reload[0].clip);
	EXPECT_EQ(20, reload[0].reserve);

	// The Cyclone: its first round goes in the frame of the press (the trigger held that frame's four 240ths),
	// then the spun-up rate (600 a minute, a round every 6 sixtieths). Released, it spins down over 2 sixtieths and
	// fires on while a round comes due in them: at most one, and only when the rounds' remainder completes one.
	const std::vector<Ammo> cyclone = pick(all, "fire", 11, at("press id=20", 2), at("tap-press id=33", 1));
	ASSERT_GE(cyclone.size(), 6u) << log;
	EXPECT_EQ(1, cyclone[0].trigger);
	EXPECT_EQ(421, cyclone[0].frame60) << "the first round at once";
	EXPECT_LE(cyclone[0].held240, 4) << "the first round at once";
	int spinDown = 0;
	for (size_t i = 0; i < cyclone.size(); i++) {
		EXPECT_EQ(29 - (int)i, cyclone[i].clip);
		spinDown += cyclone[i].trigger == 0 && cyclone[i].at > at("release id=20", 2);
		if (i > 2 && cyclone[i].trigger) {
			EXPECT_EQ(6, cyclone[i].frame60 - cyclone[i - 1].frame60) << "round " << i;
		}
	}
	EXPECT_LE(spinDown, 1) << log;
	if (spinDown) {
		EXPECT_LE(cyclone.back().frame60 - cyclone[cyclone.size() - 2].frame60, 6);
	}

	// The grenade leaves the hand in the frame of the press: the placeholder grenade has no fire animation to
	// hold it primed. Its clip is then empty with rounds in reserve, so the trigger still held clicks dry, once
	// every 25 sixtieths; the release reloads it.
	const std::vector<Ammo> thrown = pick(all, "fire", 30, at("press id=20", 3), at("release id=20", 3));
	ASSERT_EQ(1u, thrown.size()) << log;
	EXPECT_EQ(3, thrown[0].attacktype);
	EXPECT_EQ(0, thrown[0].clip);
	EXPECT_EQ(601, thrown[0].frame60);
	EXPECT_LE(thrown[0].held240, 4);
	const std::vector<Ammo> clicks = pick(all, "click", 30, at("press id=20", 3), at("release id=20", 3));
	ASSERT_GE(clicks.size(), 3u) << log;
	for (size_t i = 1; i < clicks.size(); i++) {
		EXPECT_EQ(25, clicks[i].frame60 - clicks[i - 1].frame60) << "click " << i;
	}
	EXPECT_EQ(1u, pick(all, "load", 30, at("release id=20", 3), std::string::npos).size()) << log;
	EXPECT_EQ(std::string::npos, log.find("BGUN.ANIM.NULL")) << log;
}

// Two more placeholder weapons given by the stage's intro: the Dragon (15), an automatic outside the weapons whose
// dry fire waits for a fire animation, held at the start with a 30-round clip and 30 in reserve; the Sniper Rifle
// (21), whose second function is a three-round burst.
TEST(BgunProgram, AnEmptiedDragonClicksEvery25SixtiethsTheSnipersButtonFiresItsSecondFunctionAndDeathPutsTheGunAway)
{
	const std::string dir = "bgun_program_intro";
	// Pad 0 stands at (300, 0, 0) looking along +z, a hole in the floor in front of it.
	const std::string log = runWeapons(dir,
		"--floor-hole 1:100:100:500:500 --intro-weapon 15 --intro-weapon 21 --intro-ammo 1:36 --intro-ammo 2:60", {
		{ 120, action("FirePrimary", "press") },
		{ 480, action("FirePrimary", "release") },
		{ 540, action("WeaponNext") },
		// The function button on the Sniper Rifle (the keyboard's own button) engages its second function at once.
		{ 600, action("FireMode", "press") },
		{ 606, action("FireMode", "release") },
		// Walking into the hole: the kill plane's death puts the gun away.
		{ 660, action("MoveForward", "press") },
	});
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	const auto at = [&](const char *what, int n) { return eventAt(log, what, n); };
	const std::string wpn = "LOG.WPN.DIAG: ";
	ASSERT_TRUE(programrun::inOrder(log, {
		"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=15 L=-1 default=15",
		"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=21 L=-1 default=15",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=15 inuse=1",
		"SMOKE: action press id=20",
		wpn + "bgunSetState player=0 hand=0 0->4 valid=1 wpn=15 inuse=1",
		wpn + "bgunSetState player=0 hand=0 4->0 valid=1 wpn=15 inuse=1",
		wpn + "bgunSetState player=0 hand=0 0->3 valid=1 wpn=15 inuse=1",
		"SMOKE: action release id=20",
		wpn + "bgunSetState player=0 hand=0 3->0 valid=1 wpn=15 inuse=1",
		wpn + "bgunSetState player=0 hand=0 0->1 valid=1 wpn=15 inuse=1",
		wpn + "bgunSetState player=0 hand=0 1->0 valid=1 wpn=15 inuse=1",
		wpn + "bgunEquipWeapon enter player=0 wpn=21 cur_wpn=15",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=21 inuse=1",
		"SMOKE: action press id=22",
		wpn + "bgunSetState player=0 hand=0 0->7 valid=1 wpn=21 inuse=1",
		wpn + "bgunSetState player=0 hand=0 7->0 valid=1 wpn=21 inuse=1",
		wpn + "bgunSetState player=0 hand=0 0->4 valid=1 wpn=21 inuse=1",
		wpn + "bgunSetState player=0 hand=0 4->0 valid=1 wpn=21 inuse=1",
		"SMOKE: action press id=0",
		"KILLPLANE: player 0 at Y=",
		wpn + "bgunHandlePlayerDead player=0 wpn=21 switchto=-1 R(inuse=1) L(inuse=0) gunmemtype=",
		wpn + "bgunEquipWeapon2 enter player=0 hand=1 req_wpn=0",
		wpn + "bgunEquipWeapon2 enter player=0 hand=0 req_wpn=0",
		"SMOKE: result=scripted_exit",
	}));
	const std::vector<Ammo> all = ammoLines(log);

	// The whole clip goes, then the trigger still held clicks dry every 25 sixtieths until it is released.
	const size_t held = at("press id=20", 0), released = at("release id=20", 0);
	const std::vector<Ammo> rounds = pick(all, "fire", 15, held, released);
	ASSERT_EQ(30u, rounds.size()) << log;
	EXPECT_EQ(0, rounds.back().clip);
	EXPECT_EQ(30, rounds.back().reserve);
	const std::vector<Ammo> clicks = pick(all, "click", 15, held, released);
	ASSERT_GE(clicks.size(), 3u) << log;
	EXPECT_GT(clicks.front().at, rounds.back().at);
	for (size_t i = 1; i < clicks.size(); i++) {
		EXPECT_EQ(25, clicks[i].frame60 - clicks[i - 1].frame60) << "click " << i;
		EXPECT_EQ(0, clicks[i].clip);
	}
	// The release reloads the clip from the reserve.
	const std::vector<Ammo> reload = pick(all, "load", 15, released, at("tap-press id=33", 0));
	ASSERT_EQ(1u, reload.size()) << log;
	EXPECT_EQ(30, reload[0].moved);
	EXPECT_EQ(30, reload[0].clip);
	EXPECT_EQ(0, reload[0].reserve);

	// The Sniper Rifle's second function fires without the trigger: a burst of three from its 12 rounds.
	const std::vector<Ammo> burst = pick(all, "fire", 21, at("press id=22", 0), std::string::npos);
	ASSERT_EQ(3u, burst.size()) << log;
	for (size_t i = 0; i < burst.size(); i++) {
		EXPECT_EQ(1, burst[i].func);
		EXPECT_EQ(0, burst[i].trigger);
		EXPECT_EQ(11 - (int)i, burst[i].clip);
	}
}

// A pair of Cyclones given by the intro, held in both hands from the start.
TEST(BgunProgram, DualCyclonesAlternateOnTapsFireTogetherOnAHoldAndReloadOneAfterTheOther)
{
	const std::string dir = "bgun_program_dual";
	const std::string log = runWeapons(dir, "--intro-weapon 11:11 --intro-ammo 2:200", {
		{ 120, action("FirePrimary", "press") },
		{ 123, action("FirePrimary", "release") },
		{ 150, action("FirePrimary", "press") },
		{ 153, action("FirePrimary", "release") },
		{ 180, action("FirePrimary", "press") },
		{ 183, action("FirePrimary", "release") },
		{ 240, action("FirePrimary", "press") },
		{ 300, action("FirePrimary", "release") },
		{ 360, action("Reload") },
	});
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	const auto at = [&](const char *what, int n) { return eventAt(log, what, n); };
	const std::string wpn = "LOG.WPN.DIAG: ";
	ASSERT_TRUE(programrun::inOrder(log, {
		"GAMELOOP.WEAPON: playernum=0 mission=0x30 INTRO gave R=11 L=11 default=11",
		wpn + "bgunEquipWeapon2 exit player=0 hand=1 req_wpn=11 now_gunctrl_wpn=0 switchto=-1 dualwield=1",
		wpn + "bgunSetState player=0 hand=0 5->0 valid=1 wpn=11 inuse=1",
		wpn + "bgunSetState player=0 hand=1 5->0 valid=1 wpn=11 inuse=1",
		"SMOKE: result=scripted_exit",
	}));
	const std::vector<Ammo> all = ammoLines(log);
	// Each tap fires the other gun, the left one first (the right one is the gun to fire before any press).
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(i);
		const std::vector<Ammo> shot = pick(all, "fire", 11, at("press id=20", i), at("press id=20", i + 1));
		ASSERT_EQ(1u, shot.size()) << log;
		EXPECT_EQ(i % 2 == 0 ? 1 : 0, shot[0].hand);
	}
	// Held, the right gun fires alone for the first 80/240 and both fire after.
	const std::vector<Ammo> hold = pick(all, "fire", 11, at("press id=20", 3), at("tap-press id=23", 0));
	int first[2] = { -1, -1 }, count[2] = { 0, 0 };
	for (const Ammo &a : hold) {
		if (first[a.hand] < 0) {
			first[a.hand] = a.held240;
		}
		count[a.hand] += a.trigger;
	}
	EXPECT_LE(first[0], 4) << "the right gun at once";
	EXPECT_GT(first[1], 80) << "the left gun only past 80/240";
	// While the trigger is held for 60 sixtieths, a round every 6: ten from the right gun, seven from the left from
	// 84/240 on.
	EXPECT_EQ(10, count[0]);
	EXPECT_EQ(7, count[1]);
	// Reload: each hand fills its own clip once. The left hand starts its reload only after the right one's has
	// run a while, but a dual-wielded reload plays at a random speed, so either hand may take its cartridges first.
	const std::vector<Ammo> loads = pick(all, "load", 11, at("tap-press id=23", 0), std::string::npos);
	ASSERT_EQ(2u, loads.size()) << log;
	EXPECT_NE(loads[0].hand, loads[1].hand);
	EXPECT_EQ(30, loads[0].clip);
	EXPECT_EQ(30, loads[1].clip);
}

}  // namespace
