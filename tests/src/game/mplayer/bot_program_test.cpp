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
#include <cstdlib>
#include <cstring>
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
		"--debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat",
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
	const std::vector<std::pair<float, float>> spots = programrun::spawnSpots(log);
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
		"--debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat "
		"--debug-mp-options 0x00200008",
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

/* The chrnum and x, z of every "botSpawn DONE" line, in the log's order. */
struct Spawned {
	int chrnum;
	float x, z;
};

std::vector<Spawned> spawnsByChr(const std::string &log)
{
	std::vector<Spawned> out;
	for (size_t at = log.find("CHR.DIAG: botSpawn DONE chrnum="); at != std::string::npos;
			at = log.find("CHR.DIAG: botSpawn DONE chrnum=", at + 1)) {
		Spawned s;
		float y;
		if (sscanf(log.c_str() + at, "CHR.DIAG: botSpawn DONE chrnum=%d pos=(%f,%f,%f)", &s.chrnum, &s.x, &y, &s.z) == 4) {
			out.push_back(s);
		}
	}
	return out;
}

// Ninety seconds of game time, on the fixed step and a seed, of eight simulants that can fire: the body has the hand
// a gun is held in (--body-joints) and the pistol they spawn with has its model (245) as a mesh; without either the
// gun is never built and nobody fires, so nobody dies. Weapons lie on pads beside their spawn spots. The simulants
// kill one another (attacker and victim simulants in the kill feed), each killed one comes back through a respawn
// of its own, and the lying weapons are collected.
TEST(BotProgram, NinetySecondsOfEightArmedSimulantsGiveKillsRespawnsAndPickups)
{
	const std::string dir = "bot_match_ninety";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --body-joints --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, fixturestage::kCrateModel, 10).c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, "base:model_unlabeled_a_variant_il", 10).c_str()));
	std::string padargs, objects;
	const char *const pads[] = {"3:2729:0:-100", "3:2122:0:300", "2:1500:0:100", "4:3335:0:-100"};
	for (int i = 0; i < 4; i++) {
		padargs += std::string(" --pad ") + pads[i];
		objects += " --object weapon_pickup," + std::to_string(4 + i) + "," + fixturestage::kCrateModel
			+ ",pickup.weapon@base:raduvu2";
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3" + padargs + objects)
							.c_str()));
	std::ofstream(dir + "/ninety.json") << R"({"scenario_name": "ninety", "timeout_seconds": 300, "verbose": 1,
		"input_sequence": [{"at_frame": 5400, "type": "exit"}]})";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 8 --debug-auto-start-match "
		"--debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat "
		"--smoke ninety.json",
		"SMOKE: result=", 300);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCHSETUP: activeMask=0x000000000000ff01 (1 players, 8 bots)",
		"SIMULANT: spawning done total=8",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"KILLFEED: push aplayernum=",
		"CHR.DIAG: botSpawn chrnum=",
		"SMOKE: result=scripted_exit",
	})) << log;
	// Kills of simulants by simulants (the player is number 0 and never fires).
	int simKills = 0;
	for (size_t at = log.find("KILLFEED: push aplayernum="); at != std::string::npos;
			at = log.find("KILLFEED: push aplayernum=", at + 1)) {
		int attacker = -1, victim = -1;
		if (sscanf(log.c_str() + at, "KILLFEED: push aplayernum=%d vplayernum=%d", &attacker, &victim) == 2) {
			EXPECT_NE(0, attacker) << log.substr(at, 120);
			simKills += attacker >= 1 && victim >= 1;
		}
	}
	EXPECT_GE(simKills, 1) << log;
	// Every respawn is placed: its "DONE" line follows for the same simulant.
	const int respawns = count(log, "CHR.DIAG: botSpawn chrnum=") - 8;
	EXPECT_GE(respawns, 1) << log;
	EXPECT_EQ(respawns, count(log, " respawn=1 ")) << log;
	const std::vector<Spawned> spawns = spawnsByChr(log);
	ASSERT_EQ(8u + respawns, spawns.size()) << log;
	for (size_t at = log.find(" respawn=1 "); at != std::string::npos; at = log.find(" respawn=1 ", at + 1)) {
		const size_t line = log.rfind("CHR.DIAG: botSpawn chrnum=", at);
		const int chrnum = atoi(log.c_str() + line + strlen("CHR.DIAG: botSpawn chrnum="));
		EXPECT_EQ(log.find("CHR.DIAG: botSpawn DONE chrnum=" + std::to_string(chrnum) + " ", at),
			log.find("CHR.DIAG: botSpawn DONE chrnum=", at)) << chrnum;
	}
	// The respawns take spots of the stage beyond the first ones.
	int elsewhere = 0;
	for (size_t i = 8; i < spawns.size(); i++) {
		for (size_t k = 0; k < 8; k++) {
			if (spawns[k].chrnum == spawns[i].chrnum) {
				elsewhere += std::hypot(spawns[i].x - spawns[k].x, spawns[i].z - spawns[k].z) > 150.0f;
			}
		}
	}
	EXPECT_GE(elsewhere, 1) << log;
	EXPECT_GE(count(log, "BOT.PICKUP: chrnum="), 1) << log;
	EXPECT_EQ(count(log, "BOT.PICKUP: "), count(log, "kind=weapon result=1") + count(log, "kind=weapon result=2"))
		<< log;
	// Characters crossing from room to room leave no entries behind in the rooms' prop lists, whose pool would fill.
	for (const char *bad : {"PROP.ROOMS: chunk pool full", "FATAL", "CHRCRASH", "LeakSanitizer", "ERROR: AddressSanitizer",
			 "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

/* Model 17, the briefcase's, has no file in the fixture ROM's model table: without a box of the data folder's mesh
 * archives standing for it the briefcase's object is skipped and none lies on the stage. */
const char *const kBriefcaseModel = "base:model_unlabeled_a_variant_r";

/* The number after `needle` in the first line holding it, -1 when absent. */
long numberAfter(const std::string &log, const std::string &needle)
{
	const size_t at = log.find(needle);
	return at == std::string::npos ? -1 : strtol(log.c_str() + at + needle.size(), nullptr, 10);
}

// Hold the briefcase with eight simulants. With no crate of several ammunitions on the stage the briefcase lies on its
// one briefcase pad, in the far room beside two simulants' spawn spots and away from the player's; it is built from
// model 17, which the data folder gives a mesh. A simulant collects it (logged as any item it picks up), carries it,
// and thirty seconds of carrying score it the scenario's point.
TEST(BotProgram, ASimulantCarriesTheBriefcaseAndScoresItsPoint)
{
	const std::string dir = "bot_match_briefcase";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, kBriefcaseModel, 10).c_str()));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3 --pad 4:3500:0:100 "
		"--scenario-pad 9:0:4").c_str()));
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:hold_the_briefcase 8 "
		"--debug-auto-start-match --debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat "
		"--debug-bot-head base:head_vantis_combat",
		"SCENARIO: briefcase point to ", 120);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"MATCH: options=0x00200000 onehitkills=0 slowmo=0 scenario=1 ",
		"SIMULANT: spawning done total=8",
		"SCENARIO: briefcase at pad 4 (0 crates)",
		"CHR.DIAG: botSpawn DONE chrnum=0 ",
		"SCENARIO: briefcase taken by ",
		"SCENARIO: briefcase point to ",
	})) << log;
	EXPECT_EQ(0, count(log, "SCENARIO: the briefcase could not be placed")) << log;
	// The carrier is a simulant (the player is number 0), its pick-up the briefcase's, and the point is its own.
	const long carrier = numberAfter(log, "SCENARIO: briefcase taken by ");
	EXPECT_GE(carrier, 1) << log;
	EXPECT_EQ(1, count(log, "SCENARIO: briefcase taken by ")) << "nobody takes it away from the carrier\n" << log;
	EXPECT_EQ(carrier, numberAfter(log, "SCENARIO: briefcase point to ")) << log;
	// The simulant's pick-up is the next line: the briefcase is a weapon object, and the scenario's hand-over gives
	// the result.
	const size_t next = log.find('\n', log.find("SCENARIO: briefcase taken by ")) + 1;
	const std::string line = log.substr(next, log.find('\n', next) - next);
	EXPECT_NE(std::string::npos, line.find("BOT.PICKUP: chrnum=")) << line;
	EXPECT_NE(std::string::npos, line.find(" kind=weapon result=0")) << line;
	for (const char *bad : {"SCENARIO.MISS", "FATAL", "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

} // namespace

namespace {

/* A smoke script tapping the primary trigger every 15 frames from frame `from` to `to`, then waiting: keyed by
 * frames, so with the fixed step the taps land on the same frames however busy the machine is. */
std::string tapScript(int from, int to, int timeout)
{
	std::string s = "{\"scenario_name\": \"taps\", \"timeout_seconds\": " + std::to_string(timeout)
		+ ", \"verbose\": 1, \"input_sequence\": [";
	for (int f = from; f < to; f += 15) {
		s += "{\"at_frame\": " + std::to_string(f) + ", \"type\": \"action\", \"name\": \"FirePrimary\", \"action\": "
			"\"press\"}, {\"at_frame\": " + std::to_string(f + 4)
			+ ", \"type\": \"action\", \"name\": \"FirePrimary\", \"action\": \"release\"}, ";
	}
	s += "{\"at_frame\": " + std::to_string(to + 60) + ", \"type\": \"wait\"}]}";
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
	std::ofstream(dir + "/taps.json") << tapScript(120, 6000, 150);
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 1 --debug-auto-start-match "
		"--debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat "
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
		"\"input_sequence\": [{\"at_frame\": 180, \"type\": \"action\", \"name\": \"MoveForward\", "
		"\"action\": \"press\"}, {\"at_frame\": 8400, \"type\": \"wait\"}]}";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:combat 1 --debug-auto-start-match "
		"--debug-fixed-step --debug-seed 7 --debug-bot-body base:vantis_combat --debug-bot-head base:head_vantis_combat "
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
