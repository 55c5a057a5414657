/*
 * Challenges against a small configuration table installed by the test:
 * challenge i uses multiplayer weapon 1 + i, whose unlock feature is 1 + i
 * (the catalog's weapon features, the firing range's found weapons, the team
 * rankings and the weapon-set re-apply answer through link wraps, the ROM's
 * string banks are the test's own buffers), so every
 * feature list is known by hand.
 */
#include "game/challenge.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>
#include <string>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "game/cheats.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/gamefile.h"
#include "game/player.h"
#include "lib/vars.h"

namespace {

std::set<s32> s_FoundWeapons;
s32 s_WinningTeam;
s32 s_WeaponSetApplied;
mpconfig s_Configs[MP_NUM_CONFIGS];
std::map<std::string, std::vector<u8>> s_Banks;

} // namespace

extern "C" {

s32 __wrap_catalogGetMpWeaponUnlockFeature(s32 idx)
{
	return idx >= 1 && idx < 50 ? idx : 0;
}

s32 __wrap_func0f19cbcc(s32 weapon)
{
	return s_FoundWeapons.count(weapon) ? 1 : 0;
}

void __wrap_mpApplyWeaponSet(void)
{
	s_WeaponSetApplied++;
}

/* The ROM's multiplayer-string banks, as the test writes them (empty: no ROM). */
u8 *romdataSegGetData(const char *name)
{
	auto it = s_Banks.find(name);
	return it == s_Banks.end() || it->second.empty() ? nullptr : it->second.data();
}

u32 romdataSegGetSize(const char *name)
{
	auto it = s_Banks.find(name);
	return it == s_Banks.end() ? 0 : (u32)it->second.size();
}

s32 __wrap_mpGetTeamRankings(ranking *rankings)
{
	rankings[0] = {};
	rankings[0].teamnum = (u32)s_WinningTeam;
	return 1;
}
}

namespace {

class ChallengeTest : public ::testing::Test {
protected:
	player m_Players[2] = {};

	void SetUp() override
	{
		for (s32 k = 0; k < MP_NUM_CONFIGS; k++) {
			mpconfig &c = s_Configs[k];
			memset(&c, 0, sizeof(c));
			c.setup.scenario = 0;
			c.setup.stagenum = 0xff; // no arena of the merged table
			c.setup.weapons[0] = (u8)(k >= 14 ? 1 + (k - 14) : 0);
			for (mpconfigsim &s : c.simulants) {
				s.mpbodynum = s.mpheadnum = 255;
				memset(s.difficulties, 6, sizeof(s.difficulties));
			}
		}
		s_Configs[7].setup.weapons[0] = 6; // preset 0 needs challenge 5's weapon
		challengeInstallConfigTable(s_Configs);
		s_FoundWeapons.clear();
		s_WinningTeam = 0;
		g_MpWeaponSetNum = 14;
		memset(&g_GameFile, 0, sizeof(g_GameFile));
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, -1, 0);
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		g_Vars.players[0] = &m_Players[0];
		g_Vars.playerstats[0].mpindex = 0;
		cheatsInit();
		mpSetLock(0, 0);
		challengesInit();
	}

	void TearDown() override
	{
		for (player *&p : g_Vars.players) {
			p = nullptr;
		}
		mpParticipantPoolFree();
		challengeInstallConfigTable(nullptr);
	}

	static std::set<s32> openToAnyone()
	{
		std::set<s32> open;
		for (s32 i = 0; i < NUM_CHALLENGES; i++) {
			if (g_MpChallenges[i].availability & 1) {
				open.insert(i);
			}
		}
		return open;
	}

	static void complete(std::initializer_list<s32> indexes, s32 numplayers = 1)
	{
		for (s32 i : indexes) {
			challengeSetCompletedByAnyPlayerWithNumPlayers(i, numplayers, 1);
		}
		challengeDetermineUnlockedFeatures();
	}
};

TEST_F(ChallengeTest, CompletionsOpenTheNextChallengesAndKeepFourUnfinishedOpen)
{
	struct Case {
		std::vector<s32> completed;
		s32 numplayers;
		std::set<s32> open;
	} cases[] = {
		{{}, 1, {0, 1, 2, 3}},
		{{2}, 1, {0, 1, 2, 3, 4}}, // 3 was open already; the top-up opens 4 to keep four unfinished
		{{3}, 2, {0, 1, 2, 3, 4}},
		{{10}, 4, {0, 1, 2, 3, 10, 11}},
		{{0, 1, 2, 3}, 3, {0, 1, 2, 3, 4, 5, 6, 7}},
		{{29}, 1, {0, 1, 2, 3, 29}},
		{{0, 1, 2, 3}, 5, {0, 1, 2, 3}}, // five players do not count
	};
	for (const Case &c : cases) {
		for (challenge &ch : g_MpChallenges) {
			memset(ch.completions, 0, sizeof(ch.completions));
		}
		for (s32 i : c.completed) {
			challengeSetCompletedByAnyPlayerWithNumPlayers(i, c.numplayers, 1);
		}
		challengeDetermineUnlockedFeatures();
		EXPECT_EQ(openToAnyone(), c.open) << "completed " << c.completed.size() << " first " << (c.completed.empty() ? -1 : c.completed[0]);
		EXPECT_EQ(challengeGetNumAvailable(), (s32)c.open.size());
	}

	// Whatever is finished, four unfinished ones stay open while closed ones remain.
	for (s32 seed = 1; seed < 40; seed++) {
		for (s32 i = 0; i < NUM_CHALLENGES; i++) {
			challengeSetCompletedByAnyPlayerWithNumPlayers(i, 1, (i * 7 + seed * 13) % 5 == 0);
		}
		challengeDetermineUnlockedFeatures();
		s32 unfinished = 0, closed = 0;
		for (s32 i = 0; i < NUM_CHALLENGES; i++) {
			const bool open = g_MpChallenges[i].availability & 1;
			unfinished += open && !challengeIsCompletedByAnyPlayerWithNumPlayers(i, 1);
			closed += !open;
		}
		EXPECT_TRUE(closed == 0 || unfinished >= 4) << "seed " << seed;
	}
}

TEST_F(ChallengeTest, PlayerCompletionsOpenChallengesOnlyWhileTheParticipantTakesPart)
{
	for (s32 i = 0; i < 4; i++) {
		challengeSetCompletedByPlayerWithNumPlayers(1, i, 2, 1);
	}
	challengeDetermineUnlockedFeatures();
	EXPECT_FALSE(challengeIsAvailableToAnyPlayer(4)) << "player 1 is not in the pool";
	EXPECT_EQ(challengeGetNumAvailable(), 4);
	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, -1, 1);
	EXPECT_TRUE(challengeIsAvailableToPlayer(1, 4));
	EXPECT_FALSE(challengeIsAvailableToPlayer(0, 4));
	EXPECT_EQ(challengeGetNumAvailable(), 8);
	EXPECT_STREQ(challengeGetNameBySlot(7), challengeGetName(7));
	EXPECT_TRUE(challengeIsCompletedByChrWithNumPlayersBySlot(1, 3, 2));
	EXPECT_FALSE(challengeIsCompletedByAnyChrWithNumPlayersBySlot(3, 2));
	EXPECT_STREQ(challengeGetNameBySlot(8), "");
	EXPECT_EQ(challengeLoadBySlot(8, nullptr, 0), nullptr);
}

TEST_F(ChallengeTest, MatchEndRecordsAWinUnlessCheatedAbortedOrLost)
{
	struct Case {
		const char *what;
		bool cheat, aborted;
		s32 winner;
		bool recorded;
	} cases[] = {
		{"won", false, false, 0, true},
		{"won with a cheat active", true, false, 0, false},
		{"a player aborted", false, true, 0, false},
		{"simulants won", false, false, 1, false},
	};
	for (const Case &c : cases) {
		for (challenge &ch : g_MpChallenges) {
			memset(ch.completions, 0, sizeof(ch.completions));
		}
		challengeDetermineUnlockedFeatures();
		g_Vars.players[1] = &m_Players[1];
		g_Vars.playerstats[1].mpindex = 7; // no bit of its own
		m_Players[1].aborted = c.aborted;
		g_CheatsActiveBank1 = c.cheat ? 1 : 0;
		s_WinningTeam = c.winner;
		g_MpChallengeIndex = 3;
		challengeConsiderMarkingComplete();
		EXPECT_EQ(g_MpChallenges[3].completions[1], c.recorded ? 0x03 : 0) << c.what;
		EXPECT_EQ(openToAnyone().count(4), c.recorded ? 1u : 0u) << c.what;
	}
	g_CheatsActiveBank1 = 0;
}

TEST_F(ChallengeTest, AutoFocusFollowsThePlayersHighestCompletion)
{
	EXPECT_EQ(challengeGetAutoFocusedIndex(0), 4);
	challengeSetCompletedByPlayerWithNumPlayers(0, 6, 3, 1);
	EXPECT_EQ(challengeGetAutoFocusedIndex(0), 7);
	challengeSetCompletedByPlayerWithNumPlayers(0, 29, 4, 1);
	EXPECT_EQ(challengeGetAutoFocusedIndex(0), 30);
	challengeSetCompletedByPlayerWithNumPlayers(0, 29, 4, 0);
	challengeSetCompletedByPlayerWithNumPlayers(0, 29, 5, 1); // five players do not count
	EXPECT_EQ(challengeGetAutoFocusedIndex(0), 7);
}

TEST_F(ChallengeTest, OpenChallengesUnlockTheFeaturesTheyUse)
{
	// Challenge 12 uses weapon feature 13, and from index 10 on feature 64.
	const u8 expect12[16] = {13, 64};
	EXPECT_EQ(memcmp(g_MpChallenges[12].unlockfeatures, expect12, 16), 0);
	const u8 expect27[16] = {28, 64}; // weapon feature 28 and the index feature 28 once
	EXPECT_EQ(memcmp(g_MpChallenges[27].unlockfeatures, expect27, 16), 0);

	for (s32 f : {1, 2, 3, 4}) {
		EXPECT_TRUE(challengeIsFeatureUnlocked(f)) << f;
	}
	EXPECT_FALSE(challengeIsFeatureUnlocked(5));
	EXPECT_TRUE(challengeIsFeatureUnlocked(0));
	EXPECT_FALSE(challengeIsFeatureUnlocked(80));
	EXPECT_FALSE(challengeIsFeatureUnlocked(-1));

	EXPECT_FALSE(mpIsPresetUnlocked(0)) << "preset 0 needs challenge 5's weapon";
	complete({3});
	EXPECT_FALSE(mpIsPresetUnlocked(0));
	EXPECT_TRUE(challengeIsFeatureUnlocked(5));
	complete({4});
	EXPECT_TRUE(mpIsPresetUnlocked(0));

	const u8 weaponnum = g_MpWeapons[45].weaponnum;
	g_MpWeapons[45].weaponnum = 77;
	s_FoundWeapons.insert(77);
	challengeDetermineUnlockedFeatures();
	EXPECT_TRUE(challengeIsFeatureUnlocked(45)) << "a found solo weapon opens its multiplayer feature";
	EXPECT_FALSE(challengeIsFeatureUnlocked(44));
	g_MpWeapons[45].weaponnum = weaponnum;

	g_MpWeaponSetNum = 3;
	const s32 applied = s_WeaponSetApplied;
	challengeDetermineUnlockedFeatures();
	EXPECT_EQ(s_WeaponSetApplied, applied + 1);
}

TEST_F(ChallengeTest, UnlockedCatalogWalksFollowTheFeatures)
{
	assetCatalogInit();
	asset_entry *arena = assetCatalogRegister("base:challenge_arena", ASSET_ARENA);
	ASSERT_NE(arena, nullptr);
	arena->ext.arena.requirefeature = 9;
	const s32 before = assetCatalogGetUnlockedCountByType(ASSET_ARENA);
	complete({0, 1, 2, 3, 4, 5, 6, 7});
	EXPECT_EQ(assetCatalogGetUnlockedCountByType(ASSET_ARENA), before + 1);
}

TEST_F(ChallengeTest, UnlockEverythingOpensAllChallengesAndTheirFeatures)
{
	gamefileUnlockEverything();
	EXPECT_EQ(challengeGetNumAvailable(), NUM_CHALLENGES);
	for (s32 f = 1; f <= 30; f++) {
		EXPECT_TRUE(challengeIsFeatureUnlocked(f)) << f;
	}
	for (s32 f : {28, 35, 64, 77}) {
		EXPECT_TRUE(challengeIsFeatureUnlocked(f)) << f;
	}
}

TEST_F(ChallengeTest, LoadingAlignsCopiesAndRefusesBadRequests)
{
	alignas(16) static u8 buffer[sizeof(mpconfigfull) + 32];
	memset(buffer, 0xee, sizeof(buffer));
	mpconfigfull *full = challengeLoad(2, buffer + 1, sizeof(mpconfigfull) + 15);
	ASSERT_NE(full, nullptr);
	EXPECT_EQ((uintptr_t)full % 16, 0u);
	EXPECT_EQ(full->config.setup.weapons[0], 3);
	EXPECT_EQ(full->strings.description[0], '\0') << "no string bank: empty texts";
	EXPECT_EQ(full->strings.aibotnames[31][14], '\0');

	struct Bad {
		s32 confignum;
		s32 len;
	} bad[] = {{-1, sizeof(buffer)}, {44, sizeof(buffer)}, {0, (s32)sizeof(mpconfigfull) + 14}};
	for (const Bad &b : bad) {
		EXPECT_EQ(challengeLoadConfig(b.confignum, buffer, b.len), nullptr) << b.confignum << " " << b.len;
	}

	g_MpChallengeIndex = 5;
	challengeLoadAndStoreCurrent(buffer, sizeof(buffer));
	EXPECT_TRUE(challengeIsLoaded());
	EXPECT_STREQ(challengeGetCurrentDescription(), "");
	challengeUnsetCurrent();
	EXPECT_FALSE(challengeIsLoaded());
	EXPECT_STREQ(challengeGetConfigDescription(nullptr), "");
}

TEST_F(ChallengeTest, TextsComeBoundedFromTheCurrentLanguagesBank)
{
	// Every field of the record filled to its end, no terminator anywhere.
	std::vector<u8> english(MP_NUM_CONFIGS * MP_STRINGS_RECORD, 'e');
	std::vector<u8> japanese(MP_NUM_CONFIGS * MP_STRINGS_RECORD, 'j');
	s_Banks = {{"mpstringsE", english}, {"mpstringsJ", japanese}};
	alignas(16) static u8 buffer[sizeof(mpconfigfull) + 16];
	struct Case {
		s32 jpn;
		char fill;
	} cases[] = {{0, 'e'}, {1, 'j'}};
	for (const Case &c : cases) {
		g_Jpn = c.jpn;
		mpconfigfull *full = challengeLoadConfig(43, buffer, sizeof(buffer));
		ASSERT_NE(full, nullptr);
		EXPECT_EQ(std::string(full->strings.description), std::string(199, c.fill));
		EXPECT_EQ(std::string(full->strings.aibotnames[7]), std::string(14, c.fill));
		EXPECT_STREQ(full->strings.aibotnames[8], "") << "only the first eight names come from the bank";
	}
	g_Jpn = 0;
	s_Banks["mpstringsE"].resize(43 * MP_STRINGS_RECORD + 319); // the last record cut short
	mpconfigfull *full = challengeLoadConfig(43, buffer, sizeof(buffer));
	ASSERT_NE(full, nullptr);
	EXPECT_STREQ(full->strings.description, "");
	s_Banks.clear();
}

TEST_F(ChallengeTest, ApplyLocksTheSetupAndUpkeepPlacesSimulantsByPlayerCount)
{
	s_Configs[14].setup.scenario = MPSCENARIO_KINGOFTHEHILL;
	s_Configs[14].simulants[0].difficulties[1] = 2;
	s_Configs[14].simulants[2].difficulties[1] = 3;
	s_Configs[14].simulants[3].difficulties[0] = 4; // only with one player
	g_PlayerConfigsArray[1].base.team = 3;
	challengeSetCurrentBySlot(99);
	EXPECT_EQ(challengeGetCurrent(), 0);
	EXPECT_EQ(mpGetLockType(), 5);
	EXPECT_EQ(g_PlayerConfigsArray[1].base.team, 0);
	EXPECT_NE(g_MpSetup.options & 0x02000000u, 0u);

	mpAddParticipantAt(1, PARTICIPANT_LOCAL, 0, -1, 1);
	mpAddParticipantAt(20, PARTICIPANT_BOT, 0, 255, 255);
	g_PlayerConfigsArray[1].handicap = 40;
	g_Vars.mphilltime = 3;
	challengePerformSanityChecks();
	std::set<s32> active;
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
		if (mpIsParticipantActive(i)) {
			active.insert(i);
		}
	}
	EXPECT_EQ(active, (std::set<s32>{0, 1, 8, 10}));
	EXPECT_EQ(g_BotConfigsArray[0].difficulty, 2);
	EXPECT_EQ(g_BotConfigsArray[1].difficulty, 6);
	EXPECT_EQ(g_PlayerConfigsArray[1].handicap, 128);
	EXPECT_EQ(g_Vars.mphilltime, 10);

	challengeRemovePlayerLock();
	mpAddParticipantAt(30, PARTICIPANT_BOT, 0, 255, 255);
	challengePerformSanityChecks();
	EXPECT_TRUE(mpIsParticipantActive(30)) << "no upkeep without the challenge lock";
}

} // namespace

extern "C" {
MenuItemHandlerResult mpChallengesListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMpAbortChallenge(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult menudialog0017e3fc(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
char *mpMenuTextChallengeName(struct menudialogdef *dialogdef);
}

namespace {

TEST_F(ChallengeTest, DialogsListOpenChallengesAndLoadTheChosenOne)
{
	menuitem list(MENUITEMTYPE_LIST, 1, 0, 0, 0, mpChallengesListMenuHandler);
	handlerdata data = {};
	mpChallengesListMenuHandler(MENUOP_GETOPTIONCOUNT, &list, &data);
	EXPECT_EQ(data.list.value, 4u);
	data.list.value = 2;
	EXPECT_STREQ((const char *)mpChallengesListMenuHandler(MENUOP_GETOPTIONTEXT, &list, &data), challengeGetName(2));

	alignas(16) static u8 memory[sizeof(mpconfigfull) + 16];
	g_MpPlayerNum = 0;
	g_Menus[0].menumodel.allocstart = memory;
	g_Menus[0].menumodel.alloclen = sizeof(memory);
	g_Menus[0].menumodel.curparams = 123;
	g_Menus[0].scratch.mpsetup.slotindex = 3;
	menudialog0017e3fc(MENUOP_DIALOGOPEN, nullptr, nullptr);
	const mpconfigfull *loaded = (const mpconfigfull *)g_Menus[0].scratch.mpsetup.mpconfig;
	ASSERT_NE(loaded, nullptr);
	EXPECT_EQ(loaded->config.setup.weapons[0], 4) << "slot 3 is challenge 3";
	EXPECT_EQ(g_Menus[0].menumodel.curparams, 0u);

	EXPECT_EQ(mpChallengesListMenuHandler(MENUOP_CHECKHIDDEN, &list, &data), 0u);
	EXPECT_STREQ(mpMenuTextChallengeName(nullptr), langGet(20530));
	challengeSetCurrentBySlot(1);
	EXPECT_EQ(mpChallengesListMenuHandler(MENUOP_CHECKHIDDEN, &list, &data), 1u) << "hidden under the challenge lock";
	EXPECT_EQ(std::string(mpMenuTextChallengeName(nullptr)), std::string(challengeGetName(1)) + ":\n");
	menuhandlerMpAbortChallenge(MENUOP_SET, &list, &data);
	EXPECT_EQ(mpGetLockType(), 0);
	g_Menus[0].menumodel = {};
}

} // namespace
