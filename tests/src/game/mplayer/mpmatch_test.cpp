// Match defaults, reset and end with the awards: a four-player Combat match
// on synthetic statistics, kills written as the stage would count them.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/bossfile.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menutick.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/args.h"
#include "lib/rng.h"
#include "langmanifest.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "playerstats.h"
#include "port/src/saves/savefile_test_util.h"

// Answer given by __wrap_mpCheatsActive, the name under which the linker's wrap option redirects
// calls to mpCheatsActive. SetUp() puts it back to 0, so a test that sets it does not affect the
// next.
static s32 s_Cheats;

/* The cheats owner answers whether a cheat was active: the test decides. */
extern "C" s32 __wrap_mpCheatsActive(void)
{
	return s_Cheats;
}

namespace {

// Each test gets a fresh save directory, zeroed statistics and player configs, then mpInit(1) for
// the defaults. Tests add participants with players(), write results with kill() and the
// playerstats fields, and then run the match functions. Kills have to be written after mpReset(),
// which clears them.
struct MatchEnd : ::testing::Test {
	void SetUp() override
	{
		const std::string dir = savetest::freshDir("mpmatch_");
		// The save path is set before statsInit(), so the counters read by the tests belong to
		// this fresh directory.
		savetest::startPathLayer(dir);
		statsInit();
		argSetString("");
		s_Cheats = 0;
		g_NetMode = 0;
		g_BossFile = {};
		memset(&g_Vars.playerstats, 0, sizeof(g_Vars.playerstats));
		// Has to come before mpInit(1), which writes its defaults into these configs.
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		mpInit(1);
		// Seeded last, after the setup calls, so a test's draws start from a known state.
		rngSetSeed(42);
	}
	void TearDown() override
	{
		mpParticipantPoolFree();
		argSetString("");
	}

	static void players(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			mpAddParticipantAt(i, PARTICIPANT_LOCAL, 0, 0, i);
		}
	}
	// Records both sides of a kill: the killer's count against that victim and the victim's death.
	// With killer and victim the same it is a suicide, found on the killer's own index.
	static void kill(s32 killer, s32 victim, s32 times = 1)
	{
		mpParticipantConfig(killer)->killcounts[victim] += (s16)times;
		mpParticipantConfig(victim)->numdeaths += (s16)times;
	}
};

} // namespace

TEST_F(MatchEnd, InitSetsDefaultsAndLogsTheMissingArena)
{
	// SetUp() has already run mpInit(1) once; the mark limits the counts below to the second run.
	LogMark mark;
	// The value is joined to the option name. "z" is reported and leaves set 0, while "-mpwpnset3"
	// further down selects set 3.
	argSetString("-mpwpnsetz");
	g_Vars.mplayerisrunning = 1;
	mpInit(1);
	EXPECT_EQ(1u, mark.count("MPLAYER: catalog arena 'base:arena_mp_zozevo' not found"));
	for (s32 i = 0; i < sysLogEntryGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		// The log also holds entries from before the mark, so they are skipped by sequence number.
		if (e && e->sequence > mark.sequence && strstr(e->text, "catalog arena")) {
			EXPECT_EQ(LOG_ERROR, e->level) << "a missing catalog entry is an error";
		}
	}
	EXPECT_EQ(1u, mark.count("-mpwpnset 'z'")) << "a letter is no weapon set";
	EXPECT_EQ(0, g_MpWeaponSetNum);
	EXPECT_EQ(0x32, g_MpSetup.stagenum);
	EXPECT_STREQ("", g_MpSetup.stage_id);
	EXPECT_EQ(0x21FFE00u, g_MpSetup.options);
	EXPECT_EQ(9, g_MpSetup.timelimit);
	EXPECT_EQ(9, g_MpSetup.scorelimit);
	EXPECT_EQ(19, g_MpSetup.teamscorelimit);
	// The hill test adds 10 s to this value, so the default comes to 20 s for a point.
	EXPECT_EQ(10, g_Vars.mphilltime);
	EXPECT_EQ(0u, g_Vars.mplayerisrunning);
	// 40 places: 8 for players and 32 for simulants, the simulants starting at slot 8.
	EXPECT_EQ(40, g_MpParticipants.capacity);
	EXPECT_EQ(-1, g_MpLockInfo.lastwinner);
	EXPECT_EQ(-1, g_MpLockInfo.unk04);
	for (s32 i = 0; i < MAX_MPPLAYERCONFIGS; i++) {
		EXPECT_EQ(128, g_PlayerConfigsArray[i].handicap);
		EXPECT_EQ(0x07ED, g_PlayerConfigsArray[i].options);
		EXPECT_EQ(1000u, g_PlayerConfigsArray[i].accuracy);
		EXPECT_EQ(12u, g_PlayerConfigsArray[i].base.displayoptions);
	}
	EXPECT_EQ(MP_BOTDIFF_DISABLED, g_BotConfigsArray[31].difficulty);
	// One message for each of the 32 simulant configs.
	EXPECT_EQ(32u, mark.count("MPLAYER: catalog body 'base:vantis_combat' not found for bot"));

	argSetString("-mpwpnset3");
	mpInit(0);
	EXPECT_EQ(3, g_MpWeaponSetNum);
}

TEST_F(MatchEnd, ResetNumbersThePlayersAndClearsTheKillCounts)
{
	players(4);
	// Slot 9 is the second simulant slot. Its bit 0x200 joins the players' 0xF to give the mask
	// 0x20f logged below.
	mpAddParticipantAt(9, PARTICIPANT_BOT, 0, -1, 255);
	kill(0, 9, 3);
	g_PlayerConfigsArray[2].kills = 120; // one title point, no title yet
	g_Vars.velnarbuddynum = 1;
	LogMark mark;
	mpReset();
	EXPECT_EQ(1u, mark.count("MATCH: mpReset normmplay=1 mplay=1 activeMask=0x000000000000020f hasSim=1 netmode=0"));
	EXPECT_EQ(1u, mark.count("MATCH: mpReset player enum done: g_MpNumChrs=4 activeMask=0x000000000000020f"));
	EXPECT_EQ(0, g_Vars.velnarbuddynum);
	EXPECT_EQ(1, g_Vars.lvmpbotlevel);
	// The reset numbers the four players; the simulant is in the mask but not in this count.
	EXPECT_EQ(4, g_MpNumChrs);
	for (s32 k = 0; k < 4; k++) {
		EXPECT_EQ(k, g_Vars.playerstats[k].mpindex);
		EXPECT_EQ(k, g_PlayerConfigsArray[k].contpad1);
	}
	EXPECT_EQ(0, mpParticipantConfig(0)->killcounts[9]);
	EXPECT_EQ(0, mpParticipantConfig(9)->numdeaths);
	EXPECT_EQ(0, g_MpSetup.paused);

	// The expected nine command bytes per scenario. Against the row for 0, scenarios 1 to 4 change
	// the entries at index 6 and 8, scenario 5 those at 3 and 5, and 7 uses the same row as 0.
	const struct {
		u8 scenario;
		u8 want[9];
	} cases[] = {
		{0, {0, 1, 13, 2, 4, 3, 4, 4, 4}},
		{1, {0, 1, 13, 2, 4, 3, 11, 4, 11}},
		{2, {0, 1, 13, 2, 4, 3, 5, 4, 5}},
		{3, {0, 1, 13, 2, 4, 3, 12, 4, 12}},
		{4, {0, 1, 13, 2, 4, 3, 9, 4, 10}},
		{5, {0, 1, 13, 6, 4, 8, 4, 4, 4}},
		{7, {0, 1, 13, 2, 4, 3, 4, 4, 4}},
	};
	for (const auto &c : cases) {
		g_MpSetup.scenario = c.scenario;
		// Run again for each row, so an entry left over from the preceding scenario would show as
		// a difference.
		mpReset();
		EXPECT_EQ(0, memcmp(c.want, g_AmBotCommands, 9)) << (int)c.scenario;
	}
}

TEST_F(MatchEnd, EndCountsTheMatchAndRewardsTheScriptedKills)
{
	players(4);
	mpReset();
	// The script gives scores of 5, 1, 0 and -1, and deaths of 0, 3, 3 and 1 for players 0 to 3.
	kill(0, 1, 3);
	kill(0, 2, 2);
	kill(1, 2);
	kill(3, 3); // suicide
	// 3600 frames at 60 per second are the 60 seconds expected in the player's time.
	g_Vars.lvframe60 = 3600;
	// Entry 0 counts the shots fired and the later entries the hits by body part: 4 + 4 hits out
	// of 10 give the accuracy of 800 in thousandths.
	g_Vars.playerstats[0].shotcount[0] = 10;
	g_Vars.playerstats[0].shotcount[1] = 4; // head
	g_Vars.playerstats[0].shotcount[2] = 4; // body
	g_Vars.playerstats[1].shotcount[0] = 10;
	g_Vars.playerstats[1].shotcount[2] = 1;
	g_Vars.playerstats[2].maxsimulkills = 3;
	// Set to 0 so that the value checked below must have been written by mpEndMatch().
	g_MenuData.prevmenuroot = 0;
	mpEndMatch();

	EXPECT_EQ(2, g_MpSetup.paused);
	EXPECT_EQ(MENUROOT_CMD_ENDSCREENS, g_MenuData.prevmenuroot) << "the menus close for the end screens";
	EXPECT_EQ(nullptr, g_MenuData.prevmenudialog);
	EXPECT_EQ(1u, statGet("matches.played"));
	const mpplayerconfig &p0 = g_PlayerConfigsArray[0];
	EXPECT_EQ(5u, p0.kills);
	EXPECT_EQ(1u, p0.gamesplayed);
	EXPECT_EQ(1u, p0.gameswon);
	EXPECT_EQ(60u, p0.time);
	EXPECT_EQ(800u, p0.accuracy) << "8 of 10 shots hit in the first game";
	EXPECT_EQ(1 | 2 | 4 | 8, p0.medals) << "kill master, headshots, accuracy, survivor";
	EXPECT_EQ(1u, p0.killmastermedals);
	// Player 0 is the only one without a death, which earns the survivor medal alone.
	EXPECT_EQ(1u, p0.survivormedals);
	EXPECT_EQ(0, g_PlayerConfigsArray[3].medals) << "a suicide is a death";
	EXPECT_EQ(1u, g_PlayerConfigsArray[3].gameslost) << "last on -1";
	EXPECT_EQ(1u, g_PlayerConfigsArray[3].deaths);
	EXPECT_EQ(3u, g_PlayerConfigsArray[2].deaths);
	EXPECT_EQ(1u, statGet("mp.matches_won"));
	EXPECT_EQ(1u, statGet("mp.matches_lost"));
	EXPECT_NE(nullptr, mpGetAwardText(2, 0)) << "three kills at once is always an award";

	// The same match and seed give the same records.
	const mpplayerconfig first[4] = {g_PlayerConfigsArray[0], g_PlayerConfigsArray[1], g_PlayerConfigsArray[2],
		g_PlayerConfigsArray[3]};
	// The seed reached after the awards; the second run must end on it too, which shows that it
	// makes the same draws.
	const u64 seedAfter = g_RngSeed;
	for (s32 i = 0; i < 4; i++) {
		// These totals add up from match to match, so they are cleared to make the second end
		// start like the first. The kill counts and shot statistics are left in place as its
		// input.
		g_PlayerConfigsArray[i].kills = g_PlayerConfigsArray[i].deaths = g_PlayerConfigsArray[i].gamesplayed = 0;
		g_PlayerConfigsArray[i].gameswon = g_PlayerConfigsArray[i].gameslost = g_PlayerConfigsArray[i].time = 0;
		g_PlayerConfigsArray[i].killmastermedals = g_PlayerConfigsArray[i].headshotmedals = 0;
		g_PlayerConfigsArray[i].accuracymedals = g_PlayerConfigsArray[i].survivormedals = 0;
		g_PlayerConfigsArray[i].damagedealt = g_PlayerConfigsArray[i].painreceived = 0;
		g_PlayerConfigsArray[i].headshots = g_PlayerConfigsArray[i].ammoused = g_PlayerConfigsArray[i].distance = 0;
		// Accuracy goes back to its default of 1000, not to 0, because that is where the first run
		// began.
		g_PlayerConfigsArray[i].accuracy = 1000;
	}
	rngSetSeed(42);
	mpEndMatch();
	EXPECT_EQ(seedAfter, g_RngSeed);
	// Compares whole records byte by byte, so a new field that accumulates has to be reset in the
	// loop above as well.
	EXPECT_EQ(0, memcmp(first, g_PlayerConfigsArray, sizeof(first)));
}

TEST_F(MatchEnd, OneHumanAgainstSimulantsGetsOnlySoloAwardsAndNoSkillMedal)
{
	players(1);
	mpAddParticipantAt(8, PARTICIPANT_BOT, 0, -1, 255);
	mpReset();
	kill(0, 8, 2);
	g_Vars.playerstats[0].shotcount[0] = 4;
	// All four shots hit the head, which would suit both the headshot and the accuracy medal; the
	// check below expects neither against simulants.
	g_Vars.playerstats[0].shotcount[1] = 4;
	g_Vars.playerstats[0].armourcount = 9.0f; // bit 3 would be most armour
	g_Vars.playerstats[0].longestlife = 500;
	// The awards are drawn at random from those earned, so several seeds are tried.
	for (u64 seed = 1; seed < 20; seed++) {
		rngSetSeed(seed);
		g_PlayerConfigsArray[0].medals = 0;
		// Called directly, without mpEndMatch(), so the loop does not count 19 matches.
		mpCalculateAwards();
		for (s32 which = 0; which < 2; which++) {
			const char *t = mpGetAwardText(0, which);
			EXPECT_NE(nullptr, t) << "bits 4, 5, 6 and 10 are set";
		}
		EXPECT_EQ(0, g_PlayerConfigsArray[0].medals & (2 | 4));
		EXPECT_EQ(1, g_PlayerConfigsArray[0].medals & 1) << "kill master over the simulant";
	}
	// The mask has bits 4, 5, 6, 9, 10, 14, 15 and 16 set. Bit 3, most armour, is not among them,
	// so the armour set above cannot lead to an award here.
	EXPECT_EQ(0x1C670u, MP_SOLO_AWARD_MASK);
}

TEST_F(MatchEnd, ACheatBlocksEveryCounterAndZeroKillsGiveNoKillMaster)
{
	players(2);
	mpReset();
	g_Vars.lvframe60 = 600;
	g_Vars.playerstats[0].shotcount[0] = 5;
	s_Cheats = 1;
	mpEndMatch();
	EXPECT_EQ(1u, statGet("matches.played")) << "the match itself still counts";
	// 600 frames would have been 10 seconds of play.
	EXPECT_EQ(0u, statGet("mp.time_played_seconds"));
	for (s32 i = 0; i < 2; i++) {
		EXPECT_EQ(0u, g_PlayerConfigsArray[i].gamesplayed);
		EXPECT_EQ(0u, g_PlayerConfigsArray[i].ammoused);
		EXPECT_EQ(0, g_PlayerConfigsArray[i].medals);
	}
	s_Cheats = 0;
	// The same match is ended again without the cheat. A count of exactly 1 afterwards shows that
	// the first end added nothing.
	mpEndMatch();
	EXPECT_EQ(1u, g_PlayerConfigsArray[0].gamesplayed);
	// Nobody has a kill, so although both players share the highest count there is no kill master.
	EXPECT_EQ(0u, g_PlayerConfigsArray[0].killmastermedals + g_PlayerConfigsArray[1].killmastermedals);
	EXPECT_EQ(0u, g_PlayerConfigsArray[0].gameswon + g_PlayerConfigsArray[1].gameswon) << "a tie for first wins nothing";
	EXPECT_EQ(0u, g_PlayerConfigsArray[0].gameslost + g_PlayerConfigsArray[1].gameslost);
}

TEST_F(MatchEnd, EmptyNamesGetDefaults)
{
	g_MpSetup.name[0] = '\0';
	strcpy(g_BossFile.teamnames[2], "Mine");
	// A name that is already set is kept as it is, with its line break.
	strcpy(g_PlayerConfigsArray[1].base.name, "Ana\n");
	mpSetDefaultNamesIfEmpty();
	EXPECT_STREQ("Red", g_BossFile.teamnames[0]);
	EXPECT_STREQ("Mine", g_BossFile.teamnames[2]);
	EXPECT_STREQ("White", g_BossFile.teamnames[7]);
	EXPECT_STREQ("Ana\n", g_PlayerConfigsArray[1].base.name);
	const std::string p7 = g_PlayerConfigsArray[7].base.name;
	// Only the ending is compared, as the word before it comes from the language bank. The number
	// is the slot plus one.
	EXPECT_EQ(" 8\n", p7.substr(p7.size() - 3));
}

TEST_F(MatchEnd, DefaultNamesTakeTheTextsFirstLine)
{
	// Bank texts end in a line break; a default name is "<text> <n>" on one
	// line, so the kill feed and the scores show the whole of it.
	static const char kJson[] = "{\"strings\":[{\"index\":437,\"text\":\"Player\\n\"}]}";
	size_t size = 0;
	s32 err = 0;
	u8 *table = langManifestBuildBankTable(kJson, sizeof(kJson) - 1, &size, &err);
	ASSERT_NE(nullptr, table);
	// The bank pointer is global, so the previous one is kept and put back at the end.
	u8 *const before = g_LangBanks[44];
	g_LangBanks[44] = table;
	// A text id is the bank times 512 plus the index: 44 * 512 + 437 = 22965.
	ASSERT_STREQ("Player\n", langGet(44 * 512 + 437));
	mpSetDefaultNamesIfEmpty();
	// The text's own line break is cut, then the number and one new break follow; otherwise the
	// number would land on a second line.
	EXPECT_STREQ("Player 1\n", g_PlayerConfigsArray[0].base.name);
	EXPECT_STREQ("Player 8\n", g_PlayerConfigsArray[7].base.name);
	mpPlayerSetDefaults(2, 1);
	EXPECT_STREQ("Player 3\n", g_PlayerConfigsArray[2].base.name);
	// The pointer goes back before the table is freed, so the bank never refers to released
	// memory.
	g_LangBanks[44] = before;
	free(table);
}

TEST_F(MatchEnd, ALonePlayersMenuPausesTheMatch)
{
	players(1);
	mpAddParticipantAt(8, PARTICIPANT_BOT, 0, -1, 255);
	g_Vars.normmplayerisrunning = 1;
	EXPECT_FALSE(mpIsPaused());
	menudialog open = {};
	g_Menus[1].curdialog = &open;
	EXPECT_FALSE(mpIsPaused()) << "another player's menu";
	g_Menus[0].curdialog = &open;
	EXPECT_TRUE(mpIsPaused()) << "one human: an open menu pauses";
	// Adds player 0 again in its slot and player 1 beside it. Both menus are open now, yet neither
	// pauses the match.
	players(2);
	EXPECT_FALSE(mpIsPaused()) << "two humans: only the paused value counts";
	mpSetPaused(1);
	EXPECT_TRUE(mpIsPaused());
	mpSetPaused(0);
	// The dialog is a local variable, so the global menus must let go of it before the test
	// returns.
	g_Menus[0].curdialog = g_Menus[1].curdialog = nullptr;
	g_Vars.normmplayerisrunning = 0;
}

// Connection state by client number. The host test treats 3 and 4 as ready and 2 as not yet ready;
// a client outside 0 to 3 reads as 0.
static s32 s_ClientStates[4];

/* The session's client records: the test decides who is past the handshake. */
extern "C" s32 mpNetMaxClients(void)
{
	return 4;
}

extern "C" s32 mpNetClientState(s32 client)
{
	return client >= 0 && client < 4 ? s_ClientStates[client] : 0;
}

TEST_F(MatchEnd, StartFixesOptionsAndLogsTheParticipants)
{
	players(4);
	// Both bits are set on top of the default options, and the log below shows them gone again:
	// 0x021ffe00.
	g_MpSetup.options |= 1 | 0x40; // one-hit kills and slow motion, both locked
	// 0 is replaced by the default, logged as handicap0=128, while player 3's 200 is kept.
	g_PlayerConfigsArray[0].handicap = 0;
	g_PlayerConfigsArray[3].handicap = 200;
	g_MpSetup.stagenum = 2; // random multiplayer arena
	LogMark mark;
	mpStartMatch();
	EXPECT_EQ(1u, mark.count("MATCH: options=0x021ffe00 onehitkills=0 slowmo=0 scenario=0 handicap0=128"));
	EXPECT_EQ(1u, mark.count("PARTICIPANTS: 4 active (4 players, 0 bots)"));
	// The catalog has no arena to draw from here, so the random choice falls back to stage 0x32.
	EXPECT_EQ(1u, mark.count("STAGE: mpStartMatch: menu_stage=0x02, resolved_stage=0x32, numplayers=4"));
	EXPECT_EQ(1u, mark.count("MPLAYER: no catalog entry for stagenum=0x32"));
	EXPECT_EQ(1u, mark.count("MATCH: local MP manifest prepared entries=0"));
	EXPECT_EQ(0x32, g_MpSetup.stagenum) << "the random choice becomes the concrete arena";
	EXPECT_EQ(200, g_PlayerConfigsArray[3].handicap);
	// Set by the start and cleared by mpReset(), which is expected to run after it.
	EXPECT_EQ(1, g_Vars.velnarbuddynum);
	EXPECT_EQ(1u, g_Vars.normmplayerisrunning);

	// The main loop then resets the match.
	LogMark reset;
	mpReset();
	EXPECT_EQ(1u, reset.count("MATCH: mpReset normmplay=1 mplay=1 activeMask=0x000000000000000f hasSim=0 netmode=0"));
	EXPECT_EQ(0, g_Vars.velnarbuddynum);
}

TEST_F(MatchEnd, HostsFillPlayerSlotsFromTheirClients)
{
	s_ClientStates[0] = 3;
	s_ClientStates[1] = 3;
	s_ClientStates[2] = 2; // still in the handshake
	s_ClientStates[3] = 4;
	g_NetMode = 1;
	const struct {
		s32 dedicated;
		u64 mask;
		s32 firstRemoteClient;
	} cases[] = {{0, 0x7, 1}, {1, 0x7, 0}};
	for (const auto &c : cases) {
		g_NetDedicated = c.dedicated;
		mpClearAllParticipants();
		// Slot 6 would add 0x40 to the mask if the start left it in place.
		mpAddParticipantAt(6, PARTICIPANT_REMOTE, 0, 9, 6); // a stale player goes
		mpStartMatch();
		EXPECT_EQ(c.mask, mpParticipantsEncodeActiveMask()) << c.dedicated;
		EXPECT_EQ(c.dedicated ? PARTICIPANT_REMOTE : PARTICIPANT_LOCAL, mpGetParticipant(0)->type);
		EXPECT_EQ(c.firstRemoteClient, mpGetParticipant(c.dedicated ? 0 : 1)->client_id);
		EXPECT_EQ(3, mpGetParticipant(2)->client_id) << "client 2 is not ready";
	}
	// SetUp() does not reset the dedicated flag or the client states, so they are put back here
	// for the tests that follow.
	g_NetDedicated = 0;
	g_NetMode = 0;
	memset(s_ClientStates, 0, sizeof(s_ClientStates));
}

TEST_F(MatchEnd, RandomArenasComeFromTheUnlockedArenasOfTheirCategories)
{
	assetCatalogInit();
	struct Arena {
		const char *id, *category;
		s32 stagenum, feature;
	};
	// The last three must never be drawn: one needs a feature that is locked, one has no stage
	// number, and one has a category outside the three pools.
	const Arena arenas[] = {
		{"t:vantis", "Vantis", 0x20, 0}, {"t:classic", "Classic", 0x21, 0}, {"t:solo", "Solo Missions", 0x22, 0},
		{"t:locked", "Vantis", 0x23, 77}, {"t:nostage", "Bonus", 0, 0}, {"t:mod", "Mods", 0x24, 0},
	};
	for (const Arena &a : arenas) {
		asset_entry *e = assetCatalogRegisterArena(a.id, a.stagenum, (u8)a.feature, 0);
		ASSERT_NE(nullptr, e);
		// Registering takes no category, so it is written into the entry afterwards.
		snprintf(e->category, sizeof(e->category), "%s", a.category);
	}
	struct Case {
		s32 (*choose)(void);
		std::set<s32> pool;
	};
	const Case cases[] = {
		{mpChooseRandomStage, {0x20, 0x21, 0x22}},
		{mpChooseRandomMultiStage, {0x20, 0x21}},
		{mpChooseRandomSoloStage, {0x22}},
	};
	for (const Case &c : cases) {
		std::set<s32> seen;
		rngSetSeed(3);
		for (s32 i = 0; i < 60; i++) {
			u64 afterOne = g_RngSeed;
			// Rotating a copy of the seed once predicts the state after a single draw, which shows
			// that the choice uses exactly one random number.
			rngRotateSeed(&afterOne);
			seen.insert(c.choose());
			EXPECT_EQ(afterOne, g_RngSeed) << "one draw";
		}
		// Equal sets mean that no excluded arena came up and that each allowed one did within the
		// 60 draws.
		EXPECT_EQ(c.pool, seen);
	}

	// The start replaces the random choice by the drawn arena.
	players(1);
	g_MpSetup.stagenum = 3;
	LogMark mark;
	mpStartMatch();
	// Menu stage 3 asks for a random solo arena, and 0x22 is the only one in that pool.
	EXPECT_EQ(0x22, g_MpSetup.stagenum);
	EXPECT_EQ(1u, mark.count("STAGE: mpStartMatch: menu_stage=0x03, resolved_stage=0x22"));

	// Nothing to draw: the fallbacks, and no draw.
	assetCatalogClear();
	rngSetSeed(9);
	EXPECT_EQ(0x32, mpChooseRandomStage());
	EXPECT_EQ(0x32, mpChooseRandomMultiStage());
	EXPECT_EQ(0x30, mpChooseRandomSoloStage());
	// rngSetSeed(9) leaves the seed at 10; finding it unchanged shows that none of the fallbacks
	// drew a number.
	EXPECT_EQ(10u, g_RngSeed);
}

TEST_F(MatchEnd, QuickTeamModesAddTheirSimulantsAtTheStart)
{
	struct Case {
		u32 mode;
		s32 numsims, perteam, difficulty;
		std::vector<u8> teams; // of the simulants added, in slot order
		s32 wantdifficulty;
	};
	const Case cases[] = {
		{0, 3, 1, 2, {}, 0},
		{1, 3, 1, 4, {1, 2, 4}, 4},           // the free team of each new simulant
		{2, 3, 1, 2, {}, 0},
		{3, 2, 1, 1, {1, 1}, 1},              // every simulant configuration in team 1
		{4, 9, 2, 3, {3, 3, 0, 0}, 3},        // the last player's team first
		{1, 40, 1, 99, std::vector<u8>(32, 0), 5}, // a full table stops; the profile held to the six
		{5, 3, 1, 2, {}, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.mode);
		// Participants and configs persist between the cases, so both are emptied before each one.
		mpClearAllParticipants();
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		players(2);
		g_PlayerConfigsArray[0].base.team = 0;
		g_PlayerConfigsArray[1].base.team = 3;
		g_Vars.mpquickteam = c.mode;
		g_Vars.mpquickteamnumsims = c.numsims;
		// Holds the number of simulants per team.
		g_Vars.unk0004a0 = c.perteam;
		g_Vars.mpsimdifficulty = c.difficulty;
		mpConfigureQuickTeamSimulants();
		ASSERT_EQ((s32)c.teams.size(), mpGetActiveBotCount());
		for (s32 i = 0; i < (s32)c.teams.size(); i++) {
			// With the full table the list serves only for its length; the teams given there are
			// not compared.
			if (c.teams.size() < 32) {
				EXPECT_EQ(c.teams[i], g_BotConfigsArray[i].base.team) << i;
			}
			EXPECT_EQ(c.wantdifficulty, g_BotConfigsArray[i].difficulty) << i;
		}
		if (c.mode == 3) {
			// Mode 3 added two simulants but writes the team to the configs of unused slots as
			// well.
			EXPECT_EQ(1, g_BotConfigsArray[31].base.team) << "all 32 configurations";
		}
	}

	// Through the start: the log sees the simulants.
	mpClearAllParticipants();
	players(1);
	g_Vars.mpquickteam = 1;
	g_Vars.mpquickteamnumsims = 2;
	LogMark mark;
	mpStartMatch();
	EXPECT_EQ(1u, mark.count("MATCH: pre-quickteam activeMask=0x0000000000000001 hasSim=0"));
	// 0x301 is player 0 plus slots 8 and 9, the first two simulant slots.
	EXPECT_EQ(1u, mark.count("MATCH: post-quickteam activeMask=0x0000000000000301 hasSim=1"));
	// mpStartMatch() reads this mode, so leaving it set would add simulants to matches started by
	// later tests.
	g_Vars.mpquickteam = 0;
}
