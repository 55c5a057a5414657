// The program on the fixture ROM, headless and with the leak check on,
// playing the fixture stage served as solo stage 0x30. A --smoke script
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
 * Runs the script's events (times in ms) on the fixture stage whose package takes `package` options; a slow start
 * that stands the stage only after the first event runs again with every event later. Returns the log; `offset` is
 * what was added to the times.
 */
std::string runWeapons(const std::string &dir, const std::string &package,
		const std::vector<std::pair<int, std::string>> &events, int *offset)
{
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (::testing::Test::HasFatalFailure()) {
		return "";
	}
	EXPECT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 " + package).c_str()));
	std::string log;
	for (const int later : { 0, 12000, 30000 }) {
		*offset = later;
		const int end = events.back().first + later;
		std::string script = "{\"scenario_name\": \"weapons\", \"timeout_seconds\": " + std::to_string(end / 1000 + 60)
			+ ", \"verbose\": 1, \"input_sequence\": [";
		for (const auto &e : events) {
			script += std::string(&e == &events.front() ? "" : ",") + "{\"at_ms\": " + std::to_string(e.first + later)
				+ ", " + e.second + "}";
		}
		std::ofstream(dir + "/weapons.json") << script << ",{\"at_ms\": " << end + 4000 << ", \"type\": \"exit\"}]}";
		const int rc = fixturestage::runHeadless(dir,
			"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke weapons.json",
			"SMOKE: result=", end / 1000 + 63);
		log = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << log;
		const size_t stage = log.find("INTRO: mainLoop - entering tick loop with g_StageNum=0x30");
		const size_t first = log.find("SMOKE: action");
		if (stage != std::string::npos && first != std::string::npos && stage < first) {
			break;
		}
		fprintf(stderr, "the stage stood only after the script's first event (%d ms later); running again\n", later);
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

/* The log offset of the smoke line of an event at `ms` (npos when missing). */
size_t eventAt(const std::string &log, const std::string &what, int ms)
{
	return log.find("SMOKE: action " + what + " at_ms=" + std::to_string(ms));
}

// The fixture weapon set: the pistol (2) held at the start, a single-shot primary and a three-round burst
// secondary, its 12-round clip and 36 in reserve; the automatic Cyclone (11), 300 to 600 rounds a minute,
// spinning up and down over 2 sixtieths; the grenade (30), thrown.
TEST(BgunProgram, PistolBurstReloadAutomaticSpinDownAndGrenadeOnTheProgramsOwnInput)
{
	const std::string dir = "bgun_program_set";
	int offset = 0;
	const std::string log = runWeapons(dir, "--weapon-set", {
		{ 9000, action("FirePrimary", "press") },
		{ 9060, action("FirePrimary", "release") },
		// The function button: a tap changes the pistol to its burst.
		{ 10000, action("FireMode", "press") },
		{ 10100, action("FireMode", "release") },
		{ 11000, action("FirePrimary", "press") },
		{ 11060, action("FirePrimary", "release") },
		{ 12000, action("Reload") },
		{ 13000, action("WeaponNext") },
		{ 14000, action("FirePrimary", "press") },
		{ 15000, action("FirePrimary", "release") },
		{ 16000, action("WeaponNext") },
		{ 17000, action("FirePrimary", "press") },
		{ 19500, action("FirePrimary", "release") },
	}, &offset);
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	const auto at = [&](const char *what, int ms) { return eventAt(log, what, ms + offset); };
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

	// The first press: one round of the 12.
	const std::vector<Ammo> single = pick(all, "fire", 2, at("press id=20", 9000), at("press id=22", 10000));
	ASSERT_EQ(1u, single.size()) << log;
	EXPECT_EQ(0, single[0].func);
	EXPECT_EQ(1, single[0].attacktype);
	EXPECT_EQ(11, single[0].clip);
	EXPECT_EQ(24, single[0].reserve);

	// The burst: one press, three rounds. The attack's first frame counts as the first of the first wait, so the
	// second round comes 2 sixtieths after the first and the third 3 after the second (a slower frame waits longer).
	const std::vector<Ammo> burst = pick(all, "fire", 2, at("press id=20", 11000), at("tap-press id=23", 12000));
	ASSERT_EQ(3u, burst.size()) << log;
	for (size_t i = 0; i < burst.size(); i++) {
		EXPECT_EQ(1, burst[i].func);
		EXPECT_EQ(10 - (int)i, burst[i].clip);
		if (i > 0) {
			const int gap = burst[i].frame60 - burst[i - 1].frame60;
			const int wait = i == 1 ? 2 : 3;
			// A frame of several sixtieths fires its rounds in its own sub-steps but logs them all at its
			// frame60, so a gap may be off by the extra sixtieths of the frames of both rounds.
			const int extra = (burst[i].lvupdate60 - 1) + (burst[i - 1].lvupdate60 - 1);
			EXPECT_GE(gap, wait - extra) << "round " << i;
			EXPECT_LE(gap, wait + extra) << "round " << i;
		}
	}

	// The reload takes the four missing rounds from the reserve.
	const std::vector<Ammo> reload = pick(all, "load", 2, at("tap-press id=23", 12000), at("tap-press id=33", 13000));
	ASSERT_EQ(1u, reload.size()) << log;
	EXPECT_EQ(4, reload[0].moved);
	EXPECT_EQ(12, reload[0].clip);
	EXPECT_EQ(20, reload[0].reserve);

	// The Cyclone: its first round goes in the frame of the press, then the spun-up rate (600 a minute, a round
	// every 6 sixtieths). Released, it spins down over 2 sixtieths and fires on while a round comes due in them:
	// at most one, and only when the rounds' remainder completes one (so not in every run).
	const std::vector<Ammo> cyclone = pick(all, "fire", 11, at("press id=20", 14000), at("tap-press id=33", 16000));
	ASSERT_GE(cyclone.size(), 6u) << log;
	EXPECT_EQ(1, cyclone[0].trigger);
	// In the frame of the press the trigger has been held at most that frame's 240ths, which its whole 60ths
	// (lvupdate60, rounded down) undercount by up to 3.
	EXPECT_LE(cyclone[0].held240, 4 * cyclone[0].lvupdate60 + 3) << "the first round at once";
	int spinDown = 0;
	for (size_t i = 0; i < cyclone.size(); i++) {
		EXPECT_EQ(29 - (int)i, cyclone[i].clip);
		spinDown += cyclone[i].trigger == 0 && cyclone[i].at > at("release id=20", 15000);
		if (i > 2 && cyclone[i].trigger) {
			EXPECT_GE(cyclone[i].frame60 - cyclone[i - 1].frame60, 5);
			EXPECT_LE(cyclone[i].frame60 - cyclone[i - 1].frame60, 6 + cyclone[i].lvupdate60);
		}
	}
	EXPECT_LE(spinDown, 1) << log;
	if (spinDown) {
		EXPECT_LE(cyclone.back().frame60 - cyclone[cyclone.size() - 2].frame60, 6 + cyclone.back().lvupdate60);
	}

	// The grenade leaves the hand in the frame of the press: the placeholder grenade has no fire animation to
	// hold it primed. Its clip is then empty with rounds in reserve, so the trigger still held clicks dry, once
	// every 25 sixtieths; the release reloads it.
	const std::vector<Ammo> thrown = pick(all, "fire", 30, at("press id=20", 17000), at("release id=20", 19500));
	ASSERT_EQ(1u, thrown.size()) << log;
	EXPECT_EQ(3, thrown[0].attacktype);
	EXPECT_EQ(0, thrown[0].clip);
	EXPECT_LE(thrown[0].held240, 4 * thrown[0].lvupdate60 + 3);
	const std::vector<Ammo> clicks = pick(all, "click", 30, at("press id=20", 17000), at("release id=20", 19500));
	ASSERT_GE(clicks.size(), 3u) << log;
	for (size_t i = 1; i < clicks.size(); i++) {
		const int gap = clicks[i].frame60 - clicks[i - 1].frame60;
		EXPECT_GE(gap, 24) << "a wrap within a long frame can come a sixtieth early";
		EXPECT_LE(gap, 25 + clicks[i].lvupdate60);
	}
	EXPECT_EQ(1u, pick(all, "load", 30, at("release id=20", 19500), std::string::npos).size()) << log;
	EXPECT_EQ(std::string::npos, log.find("BGUN.ANIM.NULL")) << log;
}

// Two more placeholder weapons given by the stage's intro: the Dragon (15), an automatic outside the weapons whose
// dry fire waits for a fire animation, held at the start with a 30-round clip and 30 in reserve; the Sniper Rifle
// (21), whose second function is a three-round burst.
TEST(BgunProgram, AnEmptiedDragonClicksEvery25SixtiethsTheSnipersButtonFiresItsSecondFunctionAndDeathPutsTheGunAway)
{
	const std::string dir = "bgun_program_intro";
	int offset = 0;
	// Pad 0 stands at (300, 0, 0) looking along +z, a hole in the floor in front of it.
	const std::string log = runWeapons(dir,
		"--floor-hole 1:100:100:500:500 --intro-weapon 15 --intro-weapon 21 --intro-ammo 1:36 --intro-ammo 2:60", {
		{ 9000, action("FirePrimary", "press") },
		{ 15000, action("FirePrimary", "release") },
		{ 16000, action("WeaponNext") },
		// The function button on the Sniper Rifle (the keyboard's own button) engages its second function at once.
		{ 17000, action("FireMode", "press") },
		{ 17100, action("FireMode", "release") },
		// Walking into the hole: the kill plane's death puts the gun away.
		{ 18000, action("MoveForward", "press") },
	}, &offset);
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	const auto at = [&](const char *what, int ms) { return eventAt(log, what, ms + offset); };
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
	const size_t held = at("press id=20", 9000), released = at("release id=20", 15000);
	const std::vector<Ammo> rounds = pick(all, "fire", 15, held, released);
	ASSERT_EQ(30u, rounds.size()) << log;
	EXPECT_EQ(0, rounds.back().clip);
	EXPECT_EQ(30, rounds.back().reserve);
	const std::vector<Ammo> clicks = pick(all, "click", 15, held, released);
	ASSERT_GE(clicks.size(), 3u) << log;
	EXPECT_GT(clicks.front().at, rounds.back().at);
	for (size_t i = 1; i < clicks.size(); i++) {
		const int gap = clicks[i].frame60 - clicks[i - 1].frame60;
		EXPECT_GE(gap, 24) << "a wrap within a long frame can come a sixtieth early";
		EXPECT_LE(gap, 25 + clicks[i].lvupdate60);
		EXPECT_EQ(0, clicks[i].clip);
	}
	// The release reloads the clip from the reserve.
	const std::vector<Ammo> reload = pick(all, "load", 15, released, at("tap-press id=33", 16000));
	ASSERT_EQ(1u, reload.size()) << log;
	EXPECT_EQ(30, reload[0].moved);
	EXPECT_EQ(30, reload[0].clip);
	EXPECT_EQ(0, reload[0].reserve);

	// The Sniper Rifle's second function fires without the trigger: a burst of three from its 12 rounds.
	const std::vector<Ammo> burst = pick(all, "fire", 21, at("press id=22", 17000), std::string::npos);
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
	int offset = 0;
	const std::string log = runWeapons(dir, "--intro-weapon 11:11 --intro-ammo 2:200", {
		{ 9000, action("FirePrimary", "press") },
		{ 9040, action("FirePrimary", "release") },
		{ 9500, action("FirePrimary", "press") },
		{ 9540, action("FirePrimary", "release") },
		{ 10000, action("FirePrimary", "press") },
		{ 10040, action("FirePrimary", "release") },
		{ 11000, action("FirePrimary", "press") },
		{ 12000, action("FirePrimary", "release") },
		{ 13000, action("Reload") },
	}, &offset);
	if (::testing::Test::HasFatalFailure()) {
		return;
	}
	const auto at = [&](const char *what, int ms) { return eventAt(log, what, ms + offset); };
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
	const int taps[] = { 9000, 9500, 10000 };
	for (int i = 0; i < 3; i++) {
		SCOPED_TRACE(taps[i]);
		const std::vector<Ammo> shot = pick(all, "fire", 11, at("press id=20", taps[i]),
			i < 2 ? at("press id=20", taps[i + 1]) : at("press id=20", 11000));
		ASSERT_EQ(1u, shot.size()) << log;
		EXPECT_EQ(i % 2 == 0 ? 1 : 0, shot[0].hand);
	}
	// Held, the right gun fires alone for the first 80/240 and both fire after.
	const std::vector<Ammo> hold = pick(all, "fire", 11, at("press id=20", 11000), at("tap-press id=23", 13000));
	int first[2] = { -1, -1 }, count[2] = { 0, 0 };
	for (const Ammo &a : hold) {
		if (first[a.hand] < 0) {
			first[a.hand] = a.held240;
		}
		count[a.hand]++;
	}
	EXPECT_LE(first[0], 4 * hold.front().lvupdate60 + 3) << "the right gun at once";
	EXPECT_GT(first[1], 80) << "the left gun only past 80/240";
	EXPECT_GE(count[0], 7);
	EXPECT_GE(count[1], 4);
	// Reload: each hand fills its own clip once. The left hand starts its reload only after the right one's has
	// run a while, but a dual-wielded reload plays at a random speed, so either hand may take its cartridges first.
	const std::vector<Ammo> loads = pick(all, "load", 11, at("tap-press id=23", 13000), std::string::npos);
	ASSERT_EQ(2u, loads.size()) << log;
	EXPECT_NE(loads[0].hand, loads[1].hand);
	EXPECT_EQ(30, loads[0].clip);
	EXPECT_EQ(30, loads[1].clip);
}

}  // namespace
