// The program on the fixture ROM, headless, starting a match straight from
// the command line on the fixture stage served as the arena's stage. A mod's
// game mode may name any scenario number; one the scenario table lacks (7)
// is played as Combat, and every dispatch that meets it says so.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

using programrun::count;

TEST(MatchProgram, AModsGameModeOfAnUnknownScenarioPlaysAsCombat)
{
	const std::string dir = "match_scenario7";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	// A folder mod (the one-shot archive migration already done) with one game mode of scenario 7.
	ASSERT_EQ(0, system(("mkdir -p '" + dir + "/mods/extmod/gamemodes/seven'").c_str()));
	std::ofstream(dir + "/mods/.qvmod-migration-done") << "done\n";
	std::ofstream(dir + "/mods/extmod/mod.json") << R"({"id":"extmod","name":"Ext","version":"1.0.0"})";
	std::ofstream(dir + "/mods/extmod/gamemodes/seven/gamemode.ini")
		<< "[gamemode]\ncatalog_id = mod:seven\nname = Seven\nmode_id = 7\n";
	std::ofstream(dir + "/save/mods-enabled.json") << "[\"extmod\"]\n";

	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection mod:seven 0 --debug-auto-start-match",
		"LV.DIAG: settled stage=0x30", 60);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	ASSERT_TRUE(programrun::inOrder(log, {
		"modmgr: loading mod 'extmod' from ./mods/extmod",
		"MATCHSTART.DIAG: entry stage_id='base:arena_defection' scenario_id='mod:seven'",
		"MATCH: options=0x00200000 onehitkills=0 slowmo=0 scenario=7 handicap0=128",
		"PARTICIPANTS: 1 active (1 players, 0 bots)",
		"MATCH: mpReset normmplay=1 mplay=1 activeMask=0x0000000000000001",
		"MATCH: mpReset player enum done: g_MpNumChrs=1",
		"SCENARIO.MISS: mpReset invalid scenario=7; using Combat",
		"SCENARIO.MISS: scenarioTick invalid scenario=7; using Combat",
		"LV.DIAG: settled stage=0x30",
	})) << log;
	// The stage runs on frame after frame as Combat would: each tick asks again and hears the same answer, which the
	// log gives once and counts when the run ends.
	std::smatch repeats;
	ASSERT_TRUE(std::regex_search(log, repeats,
		std::regex("SCENARIO\\.MISS: scenarioTick invalid scenario=7; using Combat \\(repeated ([0-9]+) times\\)")))
		<< log;
	EXPECT_GE(std::stoi(repeats[1].str()), 29) << log;
	EXPECT_EQ(0, count(log, "invalid scenario=") - count(log, "invalid scenario=7; using Combat")) << log;
	for (const char *bad : {"FATAL", "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

/* Model 17 (the briefcase and the cases) has no file in the fixture ROM's model table: a box of the data folder's
 * mesh archives stands for it, as the crate box does for model 1. */
const char *const kBriefcaseModel = "base:model_unlabeled_a_variant_r";

/* Each base game mode on the fixture arena with seven simulants, 70 seconds at the fixed step from one seed. */
struct BaseMode {
	const char *id;
	int scenario;
};

class MatchModeProgram : public ::testing::TestWithParam<BaseMode> {};

TEST_P(MatchModeProgram, PlaysSeventySecondsAndExitsCleanly)
{
	const BaseMode m = GetParam();
	const std::string dir = std::string("match_mode_") + std::to_string(m.scenario);
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	if (m.scenario == 1 || m.scenario == 5) {
		ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, kBriefcaseModel, 8).c_str()));
	}
	// Capture the case: every base's home is pad 3 and its spawn pad pad 0 (intro commands 9 and 10; the spawn pads
	// serve respawns, the match's start places everybody from the spawn pool).
	std::string bases;
	for (int b = 0; m.scenario == 5 && b < 4; b++) {
		bases += " --scenario-pad 9:" + std::to_string(b) + ":3 --scenario-pad 10:" + std::to_string(b) + ":0";
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3" + bases).c_str()));
	programrun::FrameKeyScript script{4200};
	script.exit();
	std::ofstream(dir + "/run.json") << script.json("mode", 600, 7);
	const int rc = fixturestage::runHeadless(dir,
		std::string("--savedir ./save --verbose --launch-mp-room base:arena_defection ") + m.id +
			" 7 --debug-auto-start-match --debug-fixed-step --debug-seed 7 --smoke run.json",
		"SMOKE: result=", 600);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_NE(std::string::npos, log.find("SMOKE: result=scripted_exit")) << log;
	std::smatch opts;
	const std::regex options("MATCH: options=0x([0-9a-f]+) .* scenario=" + std::to_string(m.scenario) + " ");
	ASSERT_TRUE(std::regex_search(log, opts, options)) << log;
	if (m.scenario == 4) {
		EXPECT_TRUE(std::stoul(opts[1].str(), nullptr, 16) & 2) << "a teams-only scenario plays with teams";
	}
	if (m.scenario == 3) {
		EXPECT_GE(count(log, "SCENARIO: victim is "), 1) << log;
	}
	if (m.scenario == 4) {
		EXPECT_EQ(1, count(log, "SCENARIO: hill at pad ")) << "placed once: the mobile hill is off" << log;
	}
	if (m.scenario == 1) {
		EXPECT_GE(count(log, "SCENARIO: briefcase at pad "), 1) << log;
	}
	if (m.scenario == 5) {
		EXPECT_TRUE(std::stoul(opts[1].str(), nullptr, 16) & 2) << "a teams-only scenario plays with teams";
		// Teams come from the scenario alone (the record has them off): the player and the seven simulants are dealt
		// to two teams, so two cases stand at two bases.
		EXPECT_TRUE(std::regex_search(log, std::regex("SCENARIO: case of team 0 at base [0-3] pad 3\\b"))) << log;
		EXPECT_TRUE(std::regex_search(log, std::regex("SCENARIO: case of team 1 at base [0-3] pad 3\\b"))) << log;
		const std::regex placed("SCENARIO: case of team [0-9] at base ");
		EXPECT_EQ(2, std::distance(std::sregex_iterator(log.begin(), log.end(), placed), std::sregex_iterator())) << log;
	}
	if (m.scenario == 1 || m.scenario == 5) {
		EXPECT_EQ(0, count(log, "could not be placed")) << log;
	}
	EXPECT_EQ(0, count(log, "SCENARIO.MISS")) << log;
	for (const char *bad : {"FATAL", "LeakSanitizer", "ERROR: AddressSanitizer", "runtime error"}) {
		EXPECT_EQ(std::string::npos, log.find(bad)) << bad << "\n" << log;
	}
}

/* King of the hill without simulants, the player put in the hill (pad 0's room) at the start: the hill time
 * (10 s by default) + 10 s later it scores, and not before. */
TEST(MatchProgram, ThePlayerAloneInTheHillScoresAfterTheHillTimeAndTenSeconds)
{
	const std::string dir = "match_hill_alone";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --spawn 3").c_str()));
	auto play = [&](int exitFrame) {
		programrun::FrameKeyScript script{exitFrame};
		script.exit();
		std::ofstream(dir + "/run.json") << script.json("hill", 300, 7);
		const int rc = fixturestage::runHeadless(dir,
			"--savedir ./save --verbose --launch-mp-room base:arena_defection base:king_of_the_hill 0 "
			"--debug-auto-start-match --debug-fixed-step --debug-seed 7 --debug-spawn-at 300,0,0,1 --smoke run.json",
			"SMOKE: result=", 300);
		const std::string log = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << log;
		EXPECT_NE(std::string::npos, log.find("SMOKE: result=scripted_exit")) << log;
		EXPECT_TRUE(programrun::inOrder(log, {"SCENARIO: hill at pad 0 room 1", "BOOT: --debug-spawn-at consumed:",
			"SCENARIO: hill taken by team 0"})) << log;
		return log;
	};
	// 20 s are 1200 frames from the frame the player took the hill, its first.
	const std::string before = play(1190);
	EXPECT_EQ(0, count(before, "SCENARIO: hill point to")) << before;
	const std::string after = play(1260);
	EXPECT_EQ(1, count(after, "SCENARIO: hill point to 0 (total 1)")) << after;
}

/* The package's hill rows ("spawns.json", intro command 11) reach the match: the hill stands at one of them. */
TEST(MatchProgram, ThePackagesHillPadsPlaceTheHill)
{
	const std::string dir = "match_hill_pads";
	fixturestage::prepare(dir, "--text-bank 1", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--solo-stage 0x30 --spawn 0 --hill 1 --hill 3").c_str()));
	programrun::FrameKeyScript script{60};
	script.exit();
	std::ofstream(dir + "/run.json") << script.json("hill", 300, 7);
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --launch-mp-room base:arena_defection base:king_of_the_hill 0 "
		"--debug-auto-start-match --debug-fixed-step --debug-seed 7 --smoke run.json",
		"SMOKE: result=", 300);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_EQ(1, count(log, "SCENARIO: hill at pad ")) << log;
	EXPECT_TRUE(std::regex_search(log, std::regex("SCENARIO: hill at pad (1 room 2|3 room 3)\\b"))) << log;
	EXPECT_EQ(0, count(log, "SCENARIO: the stage's intro")) << log;
}

/* Hold the briefcase without simulants: a multi-ammunition crate on an added pad (4) gives the briefcase its pad,
 * the player is put there at the start and takes it at once; 30 s of carrying later (1800 frames) it scores, and
 * not before. */
TEST(MatchProgram, ThePlayerCarryingTheBriefcaseScoresAfterThirtySeconds)
{
	const std::string dir = "match_briefcase_alone";
	fixturestage::prepare(dir, "--text-bank 1 --body-model --chr-anims", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir).c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, false, kBriefcaseModel, 8).c_str()));
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, std::string("--solo-stage 0x30 --spawn 0 --spawn 3 ") +
		"--pad 1:300:0:300 --object multi_ammo_crate,4," + fixturestage::kCrateModel).c_str()));
	auto play = [&](int exitFrame) {
		programrun::FrameKeyScript script{exitFrame};
		script.exit();
		std::ofstream(dir + "/run.json") << script.json("briefcase", 300, 7);
		const int rc = fixturestage::runHeadless(dir,
			"--savedir ./save --verbose --launch-mp-room base:arena_defection base:hold_the_briefcase 0 "
			"--debug-auto-start-match --debug-fixed-step --debug-seed 7 --debug-spawn-at 300,0,300,1 --smoke run.json",
			"SMOKE: result=", 300);
		const std::string log = programrun::readFile(dir + "/out.txt");
		EXPECT_EQ(0, rc) << log;
		EXPECT_NE(std::string::npos, log.find("SMOKE: result=scripted_exit")) << log;
		EXPECT_TRUE(programrun::inOrder(log, {"MATCH: options=", "SCENARIO: briefcase at pad 4 (1 crates)",
			"BOOT: --debug-spawn-at consumed:", "SCENARIO: briefcase taken by 0"})) << log;
		EXPECT_EQ(0, count(log, "could not be placed")) << log;
		return log;
	};
	const std::string before = play(1790);
	EXPECT_EQ(0, count(before, "SCENARIO: briefcase point to")) << before;
	const std::string after = play(1860);
	EXPECT_EQ(1, count(after, "SCENARIO: briefcase point to 0 (total 1)")) << after;
}

INSTANTIATE_TEST_SUITE_P(BaseModes, MatchModeProgram,
	::testing::Values(BaseMode{"base:combat", 0}, BaseMode{"base:hold_the_briefcase", 1},
		BaseMode{"base:hacker_central", 2}, BaseMode{"base:pop_a_cap", 3}, BaseMode{"base:king_of_the_hill", 4},
		BaseMode{"base:capture_the_case", 5}),
	[](const ::testing::TestParamInfo<BaseMode> &i) { return std::string("Scenario") + std::to_string(i.param.scenario); });

} // namespace
