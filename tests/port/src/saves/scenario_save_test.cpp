// Saved match scenarios: a round trip read by python3's json, version and
// path refusals, the bot limit, and the defaults of old files.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "launchsvc.h"
#include "log_fixture.h"
#include "platform.h"
#include "savefile_test_util.h"
#include "scenario_save.h"

using savetest::readText;
using savetest::writeText;

namespace {

// Drives saving, listing, loading and deleting of match scenarios on real files in a fresh folder.
// SetUp points the path layer at that folder before it registers one weapon, one game mode and one
// map under known numbers and resets the match configuration. Tests then either fill g_MatchConfig
// and save it, or build JSON with file(), write it with put() and hand the returned path to
// scenarioLoad. Results are read back from the global g_MatchConfig and the log, so successive
// loads in one test act on the same configuration.
struct Scenario : ::testing::Test {
	std::string dir;
	std::string folder;
	void SetUp() override
	{
		dir = savetest::freshDir("sc_");
		savetest::startPathLayer(dir);
		folder = dir + "/scenarios";
		assetCatalogInit();
		assetCatalogRegisterWeapon("base:falcon", 2, "falcon", "", 0);
		assetCatalogRegisterGameMode("base:mode_ctc", 5, "ctc", "", 2, 8, 1);
		// The runtime index 12 differs from the 0x30 given at registration, so the later check for
		// stage 12 shows which number a load takes from the map's id.
		assetCatalogRegisterMap("mod:arena", 0x30, "")->runtime_index = 12;
		matchConfigInit();
	}
	/* A version 2 file with these members and n bot objects. */
	std::string file(const std::string &members, int bots)
	{
		// The members are pasted in front of "bots", so the string must be empty or end with a
		// comma to keep the JSON valid.
		std::string t = "{\n  \"version\": 2,\n" + members + "  \"bots\": [\n";
		for (int i = 0; i < bots; i++) {
			t += "    {\"name\": \"Bot" + std::to_string(i) + "\", \"difficulty\": 9}" + (i + 1 < bots ? ",\n" : "\n");
		}
		return t + "  ]\n}\n";
	}
	std::string put(const std::string &name, const std::string &text)
	{
		// The result is ignored because a second put() in the same test finds the folder already
		// there.
		platMkdir(folder.c_str());
		writeText(folder + "/" + name, text);
		return folder + "/" + name;
	}
	int bots()
	{
		int n = 0;
		for (const matchslot &s : g_MatchConfig.slots) {
			n += s.type == MATCHSLOT_BOT;
		}
		return n;
	}
};

} // namespace

TEST_F(Scenario, RoundTripWithBotsIsReadByPython)
{
	matchconfig &m = g_MatchConfig;
	m.scenario = 5;
	// With the id empty, the "base:mode_ctc" expected in the file has to come from scenario number
	// 5.
	snprintf(m.scenario_id, sizeof(m.scenario_id), "%s", "");
	snprintf(m.stage_id, sizeof(m.stage_id), "%s", "mod:arena");
	m.timelimit = 20;
	// Engine-forced bits are left out of the file: 0x13 without 0x10 is saved as 3.
	m.options = 0x13;
	m.options_engine_forced = 0x10;
	m.weapons[0] = 2;
	m.spawnWeaponMode = SPAWNWEAPON_MODE_FIESTA;
	// Only the id is set for this slot; the weapon number 2 expected after the load is the one
	// registered for base:falcon.
	snprintf(m.weapon_ids[1], sizeof(m.weapon_ids[1]), "%s", "base:falcon");
	matchConfigAddBot(0, 3, "mod:body", nullptr, "Sly \"Q\" \\");
	matchConfigAddBot(0, 5, nullptr, "mod:head", "Two");
	g_MpSetup.weapons[2] = 5; // every row unlocked: its position is its row
	LogMark mark;
	ASSERT_EQ(0, scenarioSave("  My/Match!  "));
	// Outer spaces are dropped and the slash and exclamation mark each become an underscore, while
	// the log line keeps the name as given.
	const std::string path = folder + "/My_Match_.json";
	EXPECT_EQ(1u, mark.count(("SCENARIO: saved '  My/Match!  ' \xE2\x86\x92 " + path).c_str()));
	const std::string cmd = std::string(QV_PYTHON3) + " -c 'import json,sys; d=json.load(open(sys.argv[1])); "
		"print(d[\"scenarioId\"], d[\"options\"], d[\"weapon_id1\"], d[\"weapon2\"], [b[\"name\"] for b in d[\"bots\"]])' '"
		+ path + "'";
	// Python prints list items in quoted form and doubles the name's single backslash, hence four
	// in this literal.
	EXPECT_EQ("base:mode_ctc 3 base:falcon 5 ['Sly \"Q\" \\\\', 'Two']\n", savetest::commandOutput(cmd));

	// The reset wipes the values set above, so what the checks below find was put there by the
	// load.
	matchConfigInit();
	char list[4][SCENARIO_PATH_LEN];
	ASSERT_EQ(1, scenarioListFiles(list, 4));
	ASSERT_EQ(0, scenarioLoad(list[0], 1));
	EXPECT_EQ(1u, mark.count("SCENARIO: loaded '  My/Match!  ' \xE2\x80\x94 arena=0x0c scenario=5 bots=2/31 (humanCount=1)"));
	EXPECT_EQ(12, m.stagenum);
	EXPECT_STREQ("mod:arena", m.stage_id); // not the fresh configuration's default arena
	EXPECT_EQ(20, m.timelimit);
	EXPECT_EQ(3u, m.options);
	EXPECT_STREQ("base:falcon", m.weapon_ids[1]);
	EXPECT_EQ(2, m.weapons[1]);
	EXPECT_EQ(2, bots());
	EXPECT_STREQ("Sly \"Q\" \\", m.slots[1].name);
	EXPECT_EQ(3, m.slots[1].botDifficulty);
	EXPECT_STREQ("mod:body", m.slots[1].body_id);
	EXPECT_EQ(SPAWNWEAPON_MODE_FIESTA, m.spawnWeaponMode); // as saved

	ASSERT_EQ(0, scenarioDelete(list[0]));
	EXPECT_EQ(-1, platFileSize(path.c_str()));
	// A name of spaces only is saved as "scenario"; an empty one is refused.
	ASSERT_EQ(0, scenarioSave("   "));
	EXPECT_GE(platFileSize((folder + "/scenario.json").c_str()), 0);
	EXPECT_EQ(-1, scenarioSave(""));
	EXPECT_EQ(1u, mark.count("SCENARIO: scenarioSave called with empty name"));
}

TEST_F(Scenario, RefusedFilesAndPathsLeaveTheConfigurationUnchanged)
{
	g_MatchConfig.timelimit = 33;
	const std::string outside = dir + "/outside.json";
	// The content is a valid version 2 file, so only its location can be the reason for a refusal.
	writeText(outside, file("", 0));
	put("notjson.txt", file("", 0));
	struct Case {
		std::string path;
		const char *line;
	} cases[] = {
		{put("v3.json", "{\"version\": 3, \"timelimit\": 1}"), "SCENARIO: unsupported version 3 in '"},
		{put("nov.json", "{\"timelimit\": 1}"), "SCENARIO: unsupported version 0 in '"},
		{put("empty.json", ""), "SCENARIO: file '"},
		{put("big.json", file("  \"pad\": \"" + std::string(65536, 'x') + "\",\n", 0)), "is empty or too large"},
		{outside, "SCENARIO: failed to open '"},
		{folder + "/../outside.json", "SCENARIO: failed to open '"},
		{folder + "/notjson.txt", "SCENARIO: failed to open '"},
		{folder + "/" + std::string(1100, 'a') + ".json", "SCENARIO: failed to open '"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path.substr(0, 120));
		// A new mark for each case keeps the count at one, since several cases expect the same
		// text.
		LogMark mark;
		EXPECT_EQ(-1, scenarioLoad(c.path.c_str(), 1));
		EXPECT_EQ(1u, mark.count(c.line));
		EXPECT_EQ(33, g_MatchConfig.timelimit);
	}
	EXPECT_EQ(-1, scenarioDelete(outside.c_str()));
	EXPECT_EQ(-1, scenarioDelete((folder + "/../outside.json").c_str()));
	EXPECT_GE(platFileSize(outside.c_str()), 0);
	EXPECT_EQ(-1, scenarioLoad("", 1));
}

TEST_F(Scenario, BotLimitDefaultsAndOldFiles)
{
	// With 31 humans only the first bot object is handled.
	ASSERT_EQ(0, scenarioLoad(put("many.json", file("", 5)).c_str(), 31));
	EXPECT_EQ(1, bots());
	EXPECT_EQ(5, g_MatchConfig.slots[1].botDifficulty); // clamped
	// An object longer than 511 characters is skipped, yet counted no further.
	std::string longBot = "{\"version\": 1, \"bots\": [{\"name\": \"" + std::string(500, 'n') + "\"}, {\"name\": \"ok\"}]}";
	// The first object is 512 characters long, 500 for the name and 12 around it, just one over
	// the limit.
	ASSERT_EQ(0, scenarioLoad(put("long.json", longBot).c_str(), 0));
	EXPECT_EQ(1, bots());
	EXPECT_STREQ("ok", g_MatchConfig.slots[1].name);
	// A version 1 file with numbers only; a scenario of 16 keeps the reset's.
	ASSERT_EQ(0, scenarioLoad(put("old.json", "{\"version\": 1, \"arena\": 7, \"scenario\": 16, \"weapon3\": 2, "
		"\"spawnWeaponId\": \"base:falcon\", \"bots\": []}").c_str(), 0));
	EXPECT_EQ(7, g_MatchConfig.stagenum);
	EXPECT_EQ(0, g_MatchConfig.scenario);
	EXPECT_STREQ("base:combat", g_MatchConfig.scenario_id);
	EXPECT_EQ(2, g_MatchConfig.weapons[3]);
	EXPECT_EQ(9, g_MatchConfig.scorelimit);
	EXPECT_EQ(0, g_MatchConfig.spawnWeaponMode); // a spawn weapon without a mode
	// A missing top-level "name" is found in the first bot (the search spans the text).
	LogMark mark;
	ASSERT_EQ(0, scenarioLoad(put("noname.json", file("", 1)).c_str(), 0));
	EXPECT_EQ(1u, mark.count("SCENARIO: loaded 'Bot0'"));
}

TEST_F(Scenario, AWeaponSetOutsideTheMenuIsRefusedForTheFirstSet)
{
	// Values from -1 to 14 are kept without a warning. The 15 comes right after -1, so the 0
	// expected for it cannot be left over from the previous load.
	struct Case {
		const char *value;
		s32 index;
		bool warned;
	} cases[] = {
		{"3", 3, false},
		{"14", 14, false},
		{"-1", -1, false},
		{"15", 0, true},
		{"2147483647", 0, true},
		{"-2147483648", 0, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		LogMark mark;
		ASSERT_EQ(0, scenarioLoad(put("ws.json", file(std::string("  \"weaponset\": ") + c.value + ",\n", 0)).c_str(), 1));
		EXPECT_EQ(c.index, g_MatchConfig.weaponSetIndex);
		EXPECT_EQ(c.warned ? 1u : 0u, mark.count("SCENARIO: weaponset "));
	}
}
