// The setup record against records packed by the python golden writer from
// the record's field table: whole records, old versions, short pieces and
// values that index tables.
#include <gtest/gtest.h>

#include "game/mplayer.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "mprecord_fixture.h"

using MpSetupRecord = mprecord::Fresh;

namespace {

/* Every simulant set plainly, so the record holds only what the test chose. */
void plainSimulants(void)
{
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		mpbotconfig &b = g_BotConfigsArray[i];
		b.type = 0;
		b.base.mpheadnum = 0;
		b.base.mpbodynum = 0;
		snprintf(b.base.body_id, sizeof(b.base.body_id), "test:body");
		b.base.team = 0;
		// Simulants take the participant slots after the players, so simulant i sits in slot
		// MP_MAX_PLAYERS + i. Removing that participant is what makes it inactive.
		mpRemoveParticipant(MP_MAX_PLAYERS + i);
	}
}

// Fills a simulant's config and then adds its participant. Without that last step the simulant
// would not count as active, whatever its difficulty.
void addSimulant(s32 i, u8 type, u8 difficulty, u8 head, u8 body, u8 team)
{
	mpbotconfig &b = g_BotConfigsArray[i];
	b.type = type;
	mpSetBotDifficulty(i, difficulty);
	b.base.mpheadnum = head;
	b.base.mpbodynum = body;
	b.base.team = team;
	mpAddParticipantAt(MP_MAX_PLAYERS + i, PARTICIPANT_BOT, 0, -1, 255);
}

// Each entry is type, difficulty, head, body and team. The middle one has difficulty 6, an empty
// slot, and the outer two match what the write test adds as simulants 0 and 2.
const char *k_ThreeSims = "[[3,2,4,5,1],[0,6,0,0,0],[12,5,9,10,7]]";

} // namespace

TEST_F(MpSetupRecord, WrittenSetupMatchesTheGoldenRecordBitForBit)
{
	plainSimulants();
	snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "Night arena");
	g_MpSetup.stagenum = 0x1f;
	g_MpSetup.scenario = 0;
	// The same number is 2309737967 in the JSON below. It uses the top bit and differs in every
	// hex digit, so a cut or shifted field shows.
	g_MpSetup.options = 0x89abcdefu;
	addSimulant(0, 3, 2, 4, 5, 1);
	addSimulant(2, 12, 5, 9, 10, 7);
	const u8 weapons[6] = {1, 7, 22, 38, 50, 0};
	memcpy(g_MpSetup.weapons, weapons, 6);
	// In decimal this is 5 * 2^48 + 3 * 2^32 + 2 * 2^16 + 1 = 1407387768586241, the "random" value
	// below.
	mpSetRandomWeapons(0x0005000300020001ull);
	g_MpWeaponSetNum = 14;
	g_MpSetup.timelimit = 60;
	g_MpSetup.scorelimit = 100;
	g_MpSetup.teamscorelimit = 400;
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		// The teams run from 7 down to 0, so a record that mixes up the players' order cannot
		// match.
		g_PlayerConfigsArray[i].base.team = (u8)(7 - i);
	}
	savebuffer b;
	savebufferClear(&b);
	mpsetupfileSaveWad(&b);
	EXPECT_EQ((u32)MPSETUPFILE_BITS, b.bitpos);
	const auto want = mprecord::golden("setup",
		std::string("{\"name\":\"Night arena\",\"numsims\":2,\"stagenum\":31,\"options\":2309737967,\"sims\":")
			+ k_ThreeSims
			+ ",\"weapons\":[1,7,22,38,50,0],\"random\":1407387768586241,\"set\":14,\"time\":60,\"score\":100,"
			  "\"teamscore\":400,\"teams\":[7,6,5,4,3,2,1,0],\"len\":148}");
	ASSERT_EQ(148u, want.size());
	EXPECT_EQ(mprecord::hexOf(want), mprecord::bytesOf(b, 148));
}

TEST_F(MpSetupRecord, GoldenRecordReadsBackIntoTheSetup)
{
	const auto rec = mprecord::golden("setup",
		std::string("{\"name\":\"Night arena\",\"numsims\":2,\"stagenum\":31,\"scenario\":1,\"options\":3,\"sims\":")
			+ k_ThreeSims
			+ ",\"weapons\":[1,7,22,38,50,0],\"random\":5,\"set\":14,\"time\":60,\"score\":100,"
			  "\"teamscore\":400,\"teams\":[7,6,5,4,3,2,1,0]}");
	savebuffer b;
	mprecord::loadInto(&b, rec);
	mpsetupfileLoadWad(&b, 2);
	EXPECT_STREQ("Night arena", g_MpSetup.name);
	EXPECT_EQ(0x1f, g_MpSetup.stagenum);
	EXPECT_EQ(1, g_MpSetup.scenario);
	EXPECT_EQ(3u, g_MpSetup.options);
	EXPECT_EQ(2, mpGetActiveBotCount());
	EXPECT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 0));
	// Simulants keep their slots: the empty one in the middle stays empty and the third is not
	// moved down to fill it.
	EXPECT_FALSE(mpIsParticipantActive(MP_MAX_PLAYERS + 1));
	EXPECT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 2));
	EXPECT_EQ(12, g_BotConfigsArray[2].type);
	EXPECT_EQ(5, g_BotConfigsArray[2].difficulty);
	// Loading also sets the simulant's difficulty in the table kept per number of players; index 7
	// is its entry for eight.
	EXPECT_EQ(5, g_MpSimulantDifficultiesPerNumPlayers[2][7]);
	EXPECT_EQ(7, g_BotConfigsArray[2].base.team);
	EXPECT_EQ(50, g_MpSetup.weapons[4]);
	EXPECT_EQ(5u, mpGetRandomWeapons());
	EXPECT_EQ(14, g_MpWeaponSetNum);
	EXPECT_EQ(60, g_MpSetup.timelimit);
	EXPECT_EQ(100, g_MpSetup.scorelimit);
	EXPECT_EQ(400, g_MpSetup.teamscorelimit);
	EXPECT_EQ(0, g_PlayerConfigsArray[7].base.team);
	EXPECT_EQ(7, g_PlayerConfigsArray[0].base.team);
}

TEST_F(MpSetupRecord, ACustomStageSlotLoadsAsTheDefaultArenaWithItsWarning)
{
	LogMark mark;
	// 96 is 0x60, the number the warning prints.
	const auto rec = mprecord::golden("setup", "{\"stagenum\":96}");
	savebuffer b;
	mprecord::loadInto(&b, rec);
	mpsetupfileLoadWad(&b, 2);
	EXPECT_EQ(0x32, g_MpSetup.stagenum);
	EXPECT_EQ(1u,
		mark.count("MPSETUP: saved stagenum 0x60 is a machine-local custom slot -- resetting to default"));
}

TEST_F(MpSetupRecord, OverviewShowsTheSimulantCountModulo16)
{
	plainSimulants();
	for (s32 i = 0; i < 20; i++) {
		addSimulant(i, 1, 1, 0, 0, 0);
	}
	snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "Twenty");
	g_MpSetup.stagenum = 0x25;
	g_MpSetup.scenario = 3;
	savebuffer b;
	savebufferClear(&b);
	mpsetupfileSaveWad(&b);
	char name[20];
	// The -1 values show that the overview call really wrote each result.
	s32 numsims = -1, stage = -1, scenario = -1;
	mpsetupfileGetOverview(b.bytes, MPSETUP_OVERVIEW_BYTES, name, sizeof(name), &numsims, &stage, &scenario);
	EXPECT_STREQ("Twenty", name);
	// The record keeps the count in four bits, so 20 simulants read as 20 - 16 = 4. The overview
	// is therefore no measure of how many a setup holds.
	EXPECT_EQ(4, numsims);
	EXPECT_EQ(0x25, stage);
	EXPECT_EQ(3, scenario);
}

TEST_F(MpSetupRecord, ValuesThatIndexTablesAreHeldToThem)
{
	// type 13, difficulty 7, head and body past the lists, weapon 51, set 15.
	const auto rec = mprecord::golden("setup",
		"{\"sims\":[[13,7,127,127,2],[31,6,0,0,0],[2,3,1,1,1]],\"weapons\":[51,127,0,0,0,3],\"set\":14}");
	savebuffer b;
	mprecord::loadInto(&b, rec);
	// Types, heads, bodies and weapons past their lists fall back to 0. Weapon 51 is refused here
	// while 50 loads in the test above, and the valid 3 in the last slot stays.
	mpsetupfileLoadWad(&b, 2);
	EXPECT_EQ(0, g_BotConfigsArray[0].type);
	EXPECT_EQ(MP_BOTDIFF_DISABLED, g_BotConfigsArray[0].difficulty);
	EXPECT_FALSE(mpIsParticipantActive(MP_MAX_PLAYERS + 0)) << "difficulty 7 is an empty slot";
	EXPECT_FALSE(mpIsParticipantActive(MP_MAX_PLAYERS + 1)) << "difficulty 6 is an empty slot";
	EXPECT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 2));
	EXPECT_EQ(0, g_BotConfigsArray[0].base.mpheadnum);
	EXPECT_EQ(0, g_BotConfigsArray[0].base.mpbodynum);
	EXPECT_EQ(0, g_MpSetup.weapons[0]);
	EXPECT_EQ(0, g_MpSetup.weapons[1]);
	EXPECT_EQ(3, g_MpSetup.weapons[5]);
	EXPECT_EQ(14, g_MpWeaponSetNum);

	// Set 14 was kept by the load above, so 15 is the first one refused, and it becomes 0.
	mprecord::loadInto(&b, mprecord::golden("setup", "{\"set\":15}"));
	mpsetupfileLoadWad(&b, 2);
	EXPECT_EQ(0, g_MpWeaponSetNum);
}

TEST_F(MpSetupRecord, OlderVersionsReadTheirLayouts)
{
	struct Case {
		s32 version;
		const char *json;
		const char *name;
		u32 options;
		u8 weapon0, weapon1;
		u64 random;
	};
	// The version 0 name has 11 characters and loses its last. Its options 1048577 are 0x100001,
	// which uses bit 20, the top of 21 bits. Weapon 39 becomes 40 in version 0 and 45 becomes 40
	// in version 1, while 12 and 38 stay; version 2 keeps 45 and the random flags.
	const Case cases[] = {
		// Version 0: 10-character name, 8-bit scenario data, 21-bit options, no random flags.
		{0,
			"{\"version\":0,\"name\":\"Old pak one\",\"options\":1048577,\"weapons\":[39,12],\"set\":14,\"sims\":[[1,1,0,0,0]]}",
			"Old pak on", 0x100001u, 40, 12, 0},
		// Version 1: high weapon slots become 40 and the random flags are cleared.
		{1, "{\"version\":1,\"name\":\"One\",\"options\":7,\"set\":14,\"weapons\":[45,38],\"random\":99}", "One", 7u, 40, 38, 0},
		{2, "{\"version\":2,\"name\":\"Two\",\"options\":7,\"set\":14,\"weapons\":[45,38],\"random\":99}", "Two", 7u, 45, 38,
			99},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version);
		// Flags are set beforehand so that the 0 expected from versions 0 and 1 proves the load
		// cleared them.
		mpSetRandomWeapons(0xFFFF);
		savebuffer b;
		mprecord::loadInto(&b, mprecord::golden("setup", c.json));
		mpsetupfileLoadWad(&b, c.version);
		EXPECT_STREQ(c.name, g_MpSetup.name);
		EXPECT_EQ(c.options, g_MpSetup.options);
		EXPECT_EQ(c.weapon0, g_MpSetup.weapons[0]);
		EXPECT_EQ(c.weapon1, g_MpSetup.weapons[1]);
		EXPECT_EQ(c.random, mpGetRandomWeapons());
	}
}

TEST_F(MpSetupRecord, AShortPieceKeepsAFreshSetupPastItsEnd)
{
	// 80 bytes of a version-2 record: 16 whole simulants, the 17th cut, no limits.
	std::string sims = "[";
	// All 32 simulants are enabled, so the number that ends up active depends only on where the
	// piece is cut.
	for (s32 i = 0; i < 32; i++) {
		sims += std::string(i ? "," : "") + "[1,2,0,0,0]";
	}
	sims += "]";
	// This differs from both the default and the record's 0, so the check below shows that the
	// load put the default in place rather than leaving the old value.
	g_MpSetup.timelimit = 1;
	const auto rec = mprecord::golden("setup",
		"{\"name\":\"Short\",\"sims\":" + sims + ",\"time\":0,\"score\":0,\"teamscore\":0,\"len\":80}");
	ASSERT_EQ(80u, rec.size());
	savebuffer b;
	mprecord::loadInto(&b, rec);
	// The limit is given in bits: 80 bytes are 640.
	mpsetupfileLoadWadLimited(&b, 2, 80 * 8);
	EXPECT_STREQ("Short", g_MpSetup.name);
	EXPECT_EQ(16, mpGetActiveBotCount());
	EXPECT_TRUE(mpIsParticipantActive(MP_MAX_PLAYERS + 15));
	EXPECT_FALSE(mpIsParticipantActive(MP_MAX_PLAYERS + 16)) << "the simulant cut off by the block's end";
	EXPECT_EQ(MPSETUP_DEFAULT_TIMELIMIT, g_MpSetup.timelimit);
	EXPECT_EQ(MPSETUP_DEFAULT_SCORELIMIT, g_MpSetup.scorelimit);
	EXPECT_EQ(MPSETUP_DEFAULT_TEAMSCORELIMIT, g_MpSetup.teamscorelimit);
}

TEST_F(MpSetupRecord, KingOfTheHillCarriesItsHillTimeInTheScenarioWord)
{
	struct Case {
		s32 version;
		const char *json;
		s32 hilltime;
		u32 options;
	};
	// The options follow the scenario word, so reading them correctly proves that the word was
	// taken at its right width, also when another scenario skips it. A stored 4000 is held to 110,
	// the same maximum as the menu slider.
	const Case cases[] = {
		{2, "{\"scenario\":4,\"scenariodata\":77,\"options\":5}", 77, 5},
		{0, "{\"version\":0,\"scenario\":4,\"scenariodata\":33,\"options\":6}", 33, 6},
		{2, "{\"scenario\":4,\"scenariodata\":4000,\"options\":5}", 110, 5},
		// Other scenarios skip the word: the hill time stays.
		{2, "{\"scenario\":1,\"scenariodata\":77,\"options\":5}", 10, 5},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.json);
		// Each case starts from 10, which is also what the scenario 1 row must still find
		// afterwards.
		g_Vars.mphilltime = 10;
		savebuffer b;
		mprecord::loadInto(&b, mprecord::golden("setup", c.json));
		mpsetupfileLoadWad(&b, c.version);
		EXPECT_EQ(c.hilltime, g_Vars.mphilltime);
		EXPECT_EQ(c.options, g_MpSetup.options);
	}

	plainSimulants();
	g_MpSetup.scenario = 4;
	g_MpSetup.options = 0;
	g_Vars.mphilltime = 50;
	savebuffer b;
	savebufferClear(&b);
	mpsetupfileSaveWad(&b);
	// The stage and weapon set are taken from the live setup, since the test does not choose them.
	// Only the first 40 bytes are compared; they end among the simulants, before the limits.
	EXPECT_EQ(mprecord::hexOf(mprecord::golden("setup", "{\"name\":\"\",\"stagenum\":" + std::to_string(g_MpSetup.stagenum)
				  + ",\"scenario\":4,\"scenariodata\":50,\"set\":" + std::to_string(g_MpWeaponSetNum)
				  + ",\"time\":9,\"score\":9,\"teamscore\":19,\"random\":2251799813685247,\"len\":40}")),
		mprecord::bytesOf(b, 40));
}
