// The program on the fixture ROM, headless, starting a match straight from
// the command line on the fixture stage served as the arena's stage. A mod's
// game mode may name any scenario number; one the scenario table lacks (7)
// is played as Combat, and every dispatch that meets it says so.
#include <gtest/gtest.h>

#include <fstream>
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

} // namespace
