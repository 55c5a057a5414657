// Multiplayer player and setup files: catalog ids beside numbers, read back
// by python3's json, and the cases where an id names nothing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "launchsvc.h"
#include "log_fixture.h"
#include "savefile.h"
#include "saves/savefile_internal.h"
#include "savefile_test_util.h"

using savetest::readText;
using savetest::writeText;

namespace {

// The catalog links ids to numbers. Each list index differs from the entry's other number (head 40
// has index 7, the arena 0x30 has 12), so a mix-up of the two would show in a test.
struct SaveMp : ::testing::Test {
	std::string dir;
	void SetUp() override
	{
		dir = savetest::freshDir("mp_");
		saveSetDirForTests(dir.c_str());
		assetCatalogInit();
		assetCatalogRegisterHead("mod:head_a", 40, 0)->mp_index = 7;
		assetCatalogRegisterHead("base:head_b", 41, 0)->mp_index = 3;
		assetCatalogRegisterBody("mod:body_a", 50, 0, 40, 0)->mp_index = 5;
		assetCatalogRegisterWeapon("base:falcon", 2, "falcon", "", 0);
		// The quotes in this id force the writer to escape them, or the setup file would not parse
		// as JSON.
		assetCatalogRegisterWeapon("mod:\"quoted\"", 9, "q", "", 0);
		assetCatalogRegisterGameMode("base:mode_ctc", 5, "ctc", "", 2, 8, 1);
		assetCatalogRegisterMap("mod:arena", 0x30, "")->runtime_index = 12;
		// These records are globals, and tests compare whole records and rely on unset fields
		// being zero.
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memset(&g_MpSetup, 0, sizeof(g_MpSetup));
		memset(g_MatchConfig.scenario_id, 0, sizeof(g_MatchConfig.scenario_id));
	}
	// The expression lands inside a single-quoted shell argument, so it must use double quotes
	// only.
	std::string python(const std::string &file, const std::string &expr)
	{
		return savetest::commandOutput(std::string(QV_PYTHON3) + " -c 'import json,sys; d=json.load(open(sys.argv[1])); print("
			+ expr + ")' '" + file + "'");
	}
};

} // namespace

TEST_F(SaveMp, PlayerRoundTripWithCatalogIds)
{
	mpplayerconfig &c = g_PlayerConfigsArray[2];
	strcpy(c.base.head_id, "mod:head_a");
	strcpy(c.base.body_id, "mod:body_a");
	c.base.mpheadnum = 7;
	c.base.mpbodynum = 5;
	c.base.team = 3;
	// Above 2147483647, so a signed 32-bit step anywhere in the round trip would spoil it.
	c.kills = 4000000000u;
	c.survivormedals = 9;
	c.controlmode = 2;
	c.options = 0xBEEF;
	const mpplayerconfig want = c;
	ASSERT_EQ(0, saveSaveMpPlayer("Long Player Name 123", 2));
	// The name is cut to 14 characters, "Long Player Na", and then its blanks become underscores.
	const std::string file = dir + "/player_Long_Player_Na.json";
	EXPECT_EQ("Long Player Na mod:head_a 4000000000 48879 options\n",
		python(file, "d[\"name\"], d[\"head_id\"], d[\"kills\"], d[\"options\"], list(d)[-1]"));
	memset(&c, 0, sizeof(c));
	ASSERT_EQ(0, saveLoadMpPlayer("Long Player Name 123", 2));
	EXPECT_STREQ("Long Player Na", c.base.name);
	// The wanted copy was taken with an empty name, while the load fills it in. Levelling the name
	// lets memcmp check every other byte of the record.
	memcpy(c.base.name, want.base.name, sizeof(c.base.name));
	EXPECT_EQ(0, memcmp(&want, &c, sizeof(want)));

	// Slot numbers 8 and -1 are refused, even for a file that exists.
	EXPECT_EQ(-1, saveSaveMpPlayer("x", 8));
	EXPECT_EQ(-1, saveLoadMpPlayer("Long Player Name 123", 8));
	EXPECT_EQ(-1, saveLoadMpPlayer("Long Player Name 123", -1));
}

TEST_F(SaveMp, PlayerIdsThatNameNothingKeepTheirNumbers)
{
	mpplayerconfig &c = g_PlayerConfigsArray[0];
	// Values that no registered head or body uses, so an unchanged number can be told from a
	// looked-up one.
	c.base.mpheadnum = 11;
	c.base.mpbodynum = 12;
	writeText(dir + "/player_P.json", "{\"version\": 1, \"head_id\": \"mod:not_installed\", \"body_id\": \"base:head_b\"}");
	ASSERT_EQ(0, saveLoadMpPlayer("P", 0));
	// An unknown id is kept as text although it gives no number, so the choice is not lost while
	// its mod is absent.
	EXPECT_STREQ("mod:not_installed", c.base.head_id);
	EXPECT_EQ(11, c.base.mpheadnum);
	EXPECT_EQ(12, c.base.mpbodynum); // a head's id is not a body
	// A later list index wins and overwrites the id.
	writeText(dir + "/player_P.json", "{\"head_id\": \"mod:head_a\", \"mpheadnum\": 3}");
	ASSERT_EQ(0, saveLoadMpPlayer("P", 0));
	// The id first gives index 7, then the later mpheadnum sets 3. The id is rewritten to match:
	// the head registered with index 3 is base:head_b.
	EXPECT_EQ(3, c.base.mpheadnum);
	EXPECT_STREQ("base:head_b", c.base.head_id);
	// Refused or cut files change nothing.
	const mpplayerconfig before = c;
	// The team value stands before the point of failure in the first two texts, so a loader that
	// wrote fields as it read them would be caught.
	for (const char *text : {"{\"team\": 9, \"version\": 3}", "{\"team\": 9, \"kills\": 5", ""}) {
		writeText(dir + "/player_P.json", text);
		EXPECT_EQ(-1, saveLoadMpPlayer("P", 0)) << text;
		EXPECT_EQ(0, memcmp(&before, &c, sizeof(c))) << text;
	}
}

TEST_F(SaveMp, SetupRoundTripWithCatalogIds)
{
	g_MpSetup.scenario = 5;
	strcpy(g_MpSetup.stage_id, "mod:arena");
	g_MpSetup.timelimit = 10;
	g_MpSetup.teamscorelimit = 400;
	g_MpSetup.options = 0x80000001u;
	// Only 2 and 9 are registered weapons. 77, 0 and 255 get empty ids in the file, and the plain
	// number list must bring them back.
	const u8 weapons[6] = {2, 9, 77, 0, 2, 255};
	memcpy(g_MpSetup.weapons, weapons, sizeof(weapons));
	ASSERT_EQ(0, saveSaveMpSetup("My Setup"));
	const std::string file = dir + "/mpsetup_My_Setup.json";
	EXPECT_EQ("base:mode_ctc [\"base:falcon\", \"mod:\\\"quoted\\\"\", \"\", \"\", \"base:falcon\", \"\"] weapons\n",
		python(file, "d[\"scenario_id\"], json.dumps(d[\"weapon_ids\"]), list(d)[-1]"));

	memset(&g_MpSetup, 0, sizeof(g_MpSetup));
	ASSERT_EQ(0, saveLoadMpSetup("My Setup"));
	EXPECT_EQ(5, g_MpSetup.scenario);
	// The stage number was never set before the save, so 12 can only come from looking up
	// mod:arena.
	EXPECT_EQ(12, g_MpSetup.stagenum);
	EXPECT_EQ(0x80000001u, g_MpSetup.options);
	EXPECT_EQ(400, g_MpSetup.teamscorelimit);
	EXPECT_EQ(0, memcmp(weapons, g_MpSetup.weapons, sizeof(weapons)));
	EXPECT_STREQ("base:mode_ctc", g_MatchConfig.scenario_id);
}

TEST_F(SaveMp, SetupEdgeCases)
{
	strcpy(g_MatchConfig.scenario_id, "mod:held");
	g_MpSetup.stagenum = 4;
	g_MpSetup.scenario = 1;
	// Slot 0 has an empty id and takes 7 from the number list. Slot 1 gets 2 from base:falcon and
	// keeps it, as the number list ends after one entry.
	writeText(dir + "/mpsetup_S.json", "{\"scenario\": 3, \"scenario_id\": \"\", \"stage_id\": \"mod:nowhere\", "
		"\"weapon_ids\": [\"\", \"base:falcon\"], \"weapons\": [7]}");
	ASSERT_EQ(0, saveLoadMpSetup("S"));
	EXPECT_STREQ("mod:held", g_MatchConfig.scenario_id); // an empty id keeps the held one
	EXPECT_EQ(1, g_MpSetup.scenario); // and "scenario" applies only without one
	// mod:nowhere is not in the catalog, so the earlier stage number stays.
	EXPECT_EQ(4, g_MpSetup.stagenum);
	EXPECT_EQ(7, g_MpSetup.weapons[0]);
	EXPECT_EQ(2, g_MpSetup.weapons[1]);
	const mpsetup before = g_MpSetup;
	// The version follows the options, so the refusal comes after a value has been read, and still
	// nothing may change.
	writeText(dir + "/mpsetup_S.json", "{\"options\": 5, \"version\": 3}");
	EXPECT_EQ(-1, saveLoadMpSetup("S"));
	EXPECT_EQ(0, memcmp(&before, &g_MpSetup, sizeof(before)));
}
