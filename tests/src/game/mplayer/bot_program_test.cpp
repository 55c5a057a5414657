// The program on the fixture ROM, headless, starting a Combat match with four
// simulants straight from the command line on the fixture stage served as the
// arena's stage. The fixture data carries no character meshes, so every
// simulant's model is refused: each creation is logged and refused whole
// (no character, nothing spawned, nothing ticked as a simulant) and the
// match runs on with the player alone. With the fixture image's body and
// head (--body-model) and a full animation table (--chr-anims) given to
// every simulant, eight of them are made, spawned and ticked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

using programrun::count;

TEST(BotProgram, SimulantsWhoseModelsAreRefusedCreateNothingAndTheMatchRunsOn)
{
	const std::string dir = "bot_match";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 4 --debug-auto-start-match",
		"SIMULANT: spawning done", 60);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCHSETUP: activeMask=0x0000000000000f01 (1 players, 4 bots)",
		"SIMULANT: spawning started activeBots=4",
		"CHR.DIAG: botAlloc chrnum=0 slot=",
		"BOT_ALLOC: FAILED - bodyAllocateModel returned NULL for chrnum=0",
		"SIMULANT: spawning done total=4",
	})) << log;
	EXPECT_EQ(4, count(log, "CHR.DIAG: botAlloc chrnum=")) << log;
	EXPECT_EQ(4, count(log, "BOT_ALLOC: FAILED - bodyAllocateModel returned NULL")) << log;
	EXPECT_EQ(0, count(log, "CHR.DIAG: chrAllocate prop=")) << "no character without its model";
	EXPECT_EQ(0, count(log, "CHR.DIAG: botSpawn")) << "nothing to place";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("runtime error")) << log;
}

/* The x and z of every "botSpawn DONE" line. */
std::vector<std::pair<float, float>> spawnSpots(const std::string &log)
{
	std::vector<std::pair<float, float>> out;
	for (size_t at = log.find("CHR.DIAG: botSpawn DONE"); at != std::string::npos;
			at = log.find("CHR.DIAG: botSpawn DONE", at + 1)) {
		const size_t p = log.find("pos=(", at);
		float x, y, z;
		if (p != std::string::npos && sscanf(log.c_str() + p, "pos=(%f,%f,%f)", &x, &y, &z) == 3) {
			out.push_back({x, z});
		}
	}
	return out;
}

TEST(BotProgram, EightSimulantsWithTheFixtureBodySpawnThroughTheFailsafeEquipAndAreRelocatedAtMostOnce)
{
	const std::string dir = "bot_match_bodies";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	// Thirty seconds of match frames, long after the 144-frame grace: the simulants pursue their goals, and the
	// stuck check relocates one that stands still too long at most once a life.
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 8 --debug-auto-start-match "
		"--debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat",
		"NET.HEARTBEAT: frame=1800 ", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCHSETUP: activeMask=0x000000000000ff01 (1 players, 8 bots)",
		"MATCH: options=0x00200000 onehitkills=0 slowmo=0 scenario=0 handicap0=128",
		"PARTICIPANTS: 9 active (1 players, 8 bots)",
		"MATCH: mpReset normmplay=1 mplay=1 activeMask=0x000000000000ff01",
		"SIMULANT: spawning started activeBots=8",
		"CHR.DIAG: botAlloc model=0x",
		"CHR.DIAG: chrAllocate prop=",
		"SIMULANT: spawning done total=8",
		// No AI list places them, so the failsafe spawns them all.
		"SPAWN: botSpawnAll failsafe",
		"-- auto-equipped",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"NET.HEARTBEAT: frame=1800 ",
	})) << log;
	EXPECT_EQ(0, count(log, "BOT_ALLOC: FAILED")) << log;
	EXPECT_EQ(8, count(log, "CHR.DIAG: chrAllocate prop=")) << log;
	EXPECT_EQ(1, count(log, "SPAWN: botSpawnAll failsafe")) << log;
	EXPECT_EQ(8, count(log, "CHR.DIAG: botSpawn DONE")) << log;
	EXPECT_EQ(8, count(log, "SPAWN: bot chr=") - count(log, " underground ")) << "one spawn line a simulant\n" << log;
	EXPECT_EQ(8, count(log, "((null)) -- auto-equipped")) << log;
	EXPECT_EQ(0, count(log, "INVISIBLE")) << log;
	EXPECT_EQ(0, count(log, "invisible=1")) << log;
	// One relocation per simulant and life: none dies here.
	EXPECT_LE(count(log, "STUCK: bot slot="), 8) << log;
	for (int slot = 0; slot < 8; slot++) {
		EXPECT_LE(count(log, "STUCK: bot slot=" + std::to_string(slot) + " "), 1) << slot << "\n" << log;
	}
	// Each is moved onto a free spot of its own: no two stand within 150 units.
	const std::vector<std::pair<float, float>> spots = spawnSpots(log);
	ASSERT_EQ(8u, spots.size()) << log;
	for (size_t i = 0; i < spots.size(); i++) {
		for (size_t k = i + 1; k < spots.size(); k++) {
			EXPECT_GE(std::hypot(spots[i].first - spots[k].first, spots[i].second - spots[k].second), 150.0f)
				<< i << " and " << k << "\n" << log;
		}
	}
	// (A simulant firing may miss a projectile model the fixture image lacks: an error, the entity skipped.)
	for (const char *bad : {"SCENARIO.MISS", "BODY.IDENTITY", "CATALOG.MGR.BODY.MISS", "FATAL", "LeakSanitizer", "ERROR: AddressSanitizer",
			 "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

// Four simulants with the fixture body, the match's options given on the command line: the match runs with those
// options (not the record's), and the simulants' frame runs their own timer, step cap, knock-back, rescue from the
// void and respawn announcement, none of them a stand-in.
TEST(BotProgram, FourSimulantsRunTheirOwnMovementPartsInAMatchWithTheCommandLinesOptions)
{
	const std::string dir = "bot_match_options";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 4 --debug-auto-start-match "
		"--debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat --debug-mp-options 0x00200008",
		"NET.HEARTBEAT: frame=1800 ", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"BOOT: --debug-mp-options applied -- g_MpSetup.options=0x00200008",
		"MATCHSETUP: activeMask=0x0000000000000f01 (1 players, 4 bots)",
		"MATCH: options=0x00200008 ",
		"SIMULANT: spawning done total=4",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"NET.HEARTBEAT: frame=1800 ",
	})) << log;
	EXPECT_EQ(0, count(log, "MATCH: options=0x00200000 ")) << log;
	EXPECT_EQ(4, count(log, "CHR.DIAG: botSpawn DONE")) << log;
	for (const char *fn : {"chrAibotAddTimer", "botTickMovementState", "botApplyShotKnockback", "botRescueFromVoid",
			 "botIsRespawning", "botClearRespawning", "assetCatalogFillBaseWeaponRowAmmo", "botCheckPickups",
			 "botCheckFetch"}) {
		EXPECT_EQ(0, count(log, std::string("STANDIN: ") + fn)) << fn;
	}
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

// Weapons lying on pads beside the simulants' spawn spots: the simulants collect them, each item logged with its kind
// and result. The fixed step and seed fix the spawn weapons drawn.
TEST(BotProgram, SimulantsCollectWeaponsLyingInTheArena)
{
	const std::string dir = "bot_match_pickups";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, fixturestage::kCrateModel, 10).c_str()));
	std::string objects;
	const char *const pads[] = {"3:2729:0:-100", "3:2122:0:300", "2:1500:0:100", "4:3335:0:-100"};
	std::string padargs;
	for (int i = 0; i < 4; i++) {
		padargs += std::string(" --pad ") + pads[i];
		objects += " --object weapon_pickup," + std::to_string(2 + i) + "," + fixturestage::kCrateModel
			+ ",pickup.weapon@base:raduvu2";
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3" + padargs + objects)
							.c_str()));
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 8 --debug-auto-start-match "
		"--debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat",
		"BOT.PICKUP: ", 90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"SIMULANT: spawning done total=8",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"BOT.PICKUP: chrnum=",
	})) << log;
	// A weapon added (1), or a copy of the one held giving its ammunition (2).
	EXPECT_GE(count(log, "kind=weapon result="), 1) << log;
	EXPECT_EQ(count(log, "BOT.PICKUP: "), count(log, "kind=weapon result=1") + count(log, "kind=weapon result=2"))
		<< log;
	for (const char *bad : {"FATAL", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

} // namespace

namespace {

/* A smoke script tapping the primary trigger every 250 ms from `from` to `to` (ms), then waiting. */
std::string tapScript(int from, int to, int timeout)
{
	std::string s = "{\"scenario_name\": \"taps\", \"timeout_seconds\": " + std::to_string(timeout)
		+ ", \"verbose\": 1, \"input_sequence\": [";
	for (int t = from; t < to; t += 250) {
		s += "{\"at_ms\": " + std::to_string(t) + ", \"type\": \"action\", \"name\": \"FirePrimary\", \"action\": "
			"\"press\"}, {\"at_ms\": " + std::to_string(t + 60)
			+ ", \"type\": \"action\", \"name\": \"FirePrimary\", \"action\": \"release\"}, ";
	}
	s += "{\"at_ms\": " + std::to_string(to + 1000) + ", \"type\": \"wait\"}]}";
	return s;
}

} // namespace

// The player's gun against the simulant held in front of it: each shot is tested against the simulant's box,
// hits it and deals the gun's damage through the damage path until the simulant dies. Its death is the match's
// (the kill feed, the player's kill counted in the profile statistics by weapon); it falls, lies as a corpse
// that fades, and comes back through a respawn of its own.
TEST(BotProgram, APlayerShootsTheSimulantHeldBeforeItDeadAndItRespawns)
{
	const std::string dir = "bot_match_kill";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3 --weapon-set").c_str()));
	// Taps of the trigger for as long as the run may last; it is stopped once the simulant is back.
	std::ofstream(dir + "/taps.json") << tapScript(2000, 100000, 150);
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 1 --debug-auto-start-match "
		"--debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat "
		"--debug-place-bot-near-player --debug-spawn-weapon base:raduvu2 --smoke taps.json",
		"CHR.DIAG: botSpawn chrnum=0 respawn=1", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCHSETUP: activeMask=0x0000000000000101 (1 players, 1 bots)",
		"SPAWN: player 0 spawned with weapon 2",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"BOOT: --debug-place-bot-near-player consumed: ",
		"COMBAT: SHOT_FIRED ",
		"COMBAT: SHOT_RESULT HIT proptype=3",
		"COMBAT: PLAYER_HIT chr=",
		"COMBAT: chrDamage sender=PLAYER receiver=BOT ",
		"COMBAT: DMG_APPLIED dmg_scaled=",
		"dead=YES",
		"KILLFEED: push aplayernum=0 vplayernum=1 ",
		"CHR.DIAG: botSpawn chrnum=0 respawn=1 ",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"SYS: quit requested",
	})) << log;
	// The gun's 1 a hit against the simulant's 8: the eighth hit kills it, and shots into the falling body after
	// that change nothing.
	EXPECT_EQ(8, count(log, "COMBAT: DMG_APPLIED ")) << log;
	EXPECT_EQ(1, count(log, "dead=YES")) << log;
	EXPECT_LT(log.rfind("COMBAT: DMG_APPLIED "), log.find("dead=YES")) << log;
	EXPECT_GT(count(log, "COMBAT: PLAYER_HIT chr="), 8) << "the body is still hit while it falls";
	EXPECT_EQ(1, count(log, "KILLFEED: push ")) << log;
	for (const char *bad : {"FATAL", "CHRCRASH", "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}

	// python3 reads the profile statistics the program saved at its end: one kill, of a simulant, with the gun.
	std::ofstream(dir + "/stats.py") << "import json, sys\n"
		"s = json.load(open(sys.argv[1] + '/save/playerstats.json'))\n"
		"w = sorted(k for k in s if k.startswith('kills.weapon.'))\n"
		"print('kills=%d vs_bot=%d deaths=%d weapons=%s' % (s.get('kills.total', 0), s.get('kills.vs_bot', 0),\n"
		"    s.get('deaths.total', 0), ','.join('%s:%d' % (k, s[k]) for k in w)))\n";
	const std::string out = dir + "/stats.txt";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + dir + "/stats.py' '" + dir + "' > '" + out + "' 2>&1").c_str()))
		<< programrun::readFile(out);
	EXPECT_EQ("kills=1 vs_bot=1 deaths=0 weapons=kills.weapon.raduvu2:1\n", programrun::readFile(out));
}

// The other way round: the player, who never fires, walks up to the simulant placed in front of it. Once the target
// has been in sight for the simulant's shoot delay its hand fires; the shot is traced from its gun, meets the
// player's body and deals the gun's damage: an eighth of the player's health. (Close up the simulant's aim error
// cannot carry its shots past the body; whether it goes on to kill is left to chance: the hits push the player
// back and the simulant's stuck check moves it away after three seconds in one place.)
TEST(BotProgram, ASimulantShootsAPlayerWalkingUpToIt)
{
	const std::string dir = "bot_match_shot";
	// The body's joints give it the hand its gun is held in.
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3 --weapon-set").c_str()));
	// The gun a simulant holds is an object of the weapon's model: the pistol's model (number 245) as a mesh.
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, "base:model_unlabeled_a_variant_il", 10).c_str()));
	std::ofstream(dir + "/walk.json") << "{\"scenario_name\": \"walk\", \"timeout_seconds\": 150, \"verbose\": 1, "
		"\"input_sequence\": [{\"at_ms\": 3000, \"type\": \"action\", \"name\": \"MoveForward\", "
		"\"action\": \"press\"}, {\"at_ms\": 140000, \"type\": \"wait\"}]}";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 1 --debug-auto-start-match "
		"--debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat "
		"--debug-place-bot-near-player --debug-spawn-weapon base:raduvu2 --smoke walk.json",
		"COMBAT: PLAYER_HIT_RESULT ", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCHSETUP: activeMask=0x0000000000000101 (1 players, 1 bots)",
		"SPAWN: bot chr=",
		"BOOT: --debug-place-bot-near-player consumed: ",
		"COMBAT: chrDamage sender=BOT receiver=PLAYER ",
		"COMBAT: PLAYER_HIT varekhealth_before=1.0000 damage=1.00 amount=0.1250 ",
		"COMBAT: PLAYER_HIT_RESULT varekhealth_after=0.8750 dead=NO",
		"SYS: quit requested",
	})) << log;
	EXPECT_EQ(0, count(log, "sender=PLAYER")) << "the player never fires\n" << log;
	for (const char *bad : {"FATAL", "CHRCRASH", "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}
