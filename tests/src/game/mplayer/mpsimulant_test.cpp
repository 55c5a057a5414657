// Simulant setup: names from profiles, creation with its bounded head draws,
// removal and copies, the free team and slot of a new simulant, and the
// profiles' runtime bindings.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "asset_runtime.h"
#include "assetcatalog.h"
#include "game/mplayer.h"
#include "lib/rng.h"
#include "log_fixture.h"

namespace {

// Every test gets an empty participant pool, zeroed simulant configs and seed 7, because the
// functions under test work on globals that outlive a test. Tests that fill the asset catalog or
// the runtime bindings clear those themselves.
struct Simulants : ::testing::Test {
	void SetUp() override
	{
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		rngSetSeed(7);
	}
	void TearDown() override { mpParticipantPoolFree(); }

	// Sets up a simulant by hand, without a profile or a name. Simulant n sits in participant slot
	// MP_MAX_PLAYERS + n, so with 8 player slots simulant 5 is participant 13, while its config
	// stays at index 5.
	static void bot(s32 botnum, u8 type, u8 difficulty)
	{
		mpAddParticipantAt(MP_MAX_PLAYERS + botnum, PARTICIPANT_BOT, 0, -1, 255);
		g_BotConfigsArray[botnum].type = type;
		g_BotConfigsArray[botnum].difficulty = difficulty;
	}
	static std::string name(s32 botnum)
	{
		const char *n = g_BotConfigsArray[botnum].base.name;
		const char *colon = strrchr(n, ':');
		return colon ? colon : n; // the profile texts are absent: only the suffix is ours
	}
};

} // namespace

TEST_F(Simulants, OneOfAProfileKeepsTheBareNameSeveralAreNumberedInSlotOrder)
{
	bot(0, 3, 2);
	bot(2, 0, 1);
	bot(5, 3, 2);
	bot(9, 3, 4); // type 3: the same profile whatever the difficulty
	LogMark mark;
	mpGenerateBotNames();
	// Simulants 0, 2, 5 and 9 are participants 8, 10, 13 and 17, and 0x100 + 0x400 + 0x2000 +
	// 0x20000 = 0x22500.
	EXPECT_EQ(1u, mark.count("BOT_NAMES: generating, activeMask=0x0000000000022500 MAX_PLAYERS=8 MAX_MPCHRS=40"));
	EXPECT_EQ(":1\n", name(0));
	EXPECT_EQ(":2\n", name(5));
	EXPECT_EQ(":3\n", name(9));
	EXPECT_EQ(nullptr, strchr(g_BotConfigsArray[2].base.name, ':'));
	EXPECT_EQ('\n', g_BotConfigsArray[2].base.name[strlen(g_BotConfigsArray[2].base.name) - 1]);

	// Removal takes the simulant number, not the participant slot, and renumbers by itself: no
	// call to mpGenerateBotNames follows, yet simulant 9 moves from 3 to 2.
	mpRemoveSimulant(5);
	EXPECT_FALSE(mpIsParticipantActive(13));
	EXPECT_EQ(MP_BOTDIFF_DISABLED, g_BotConfigsArray[5].difficulty);
	EXPECT_EQ(":2\n", name(9)) << "renumbered";
}

TEST_F(Simulants, ProfilesTeamsAndSlots)
{
	// For type 0 the difficulty picks profile 0 to 5; type 1 gives 6 whatever the difficulty, and
	// type 12 gives 17. Type 13, and difficulty 6 of type 0, match no profile and give -1.
	EXPECT_EQ(0, mpFindBotProfile(0, 0));
	EXPECT_EQ(5, mpFindBotProfile(0, 5));
	EXPECT_EQ(6, mpFindBotProfile(1, 5));
	EXPECT_EQ(17, mpFindBotProfile(12, 0));
	EXPECT_EQ(-1, mpFindBotProfile(13, 0));
	EXPECT_EQ(-1, mpFindBotProfile(0, 6));

	EXPECT_EQ(0, mpFindUnusedTeamNum());
	for (s32 t = 0; t < 7; t++) {
		mpAddParticipantAt(t, PARTICIPANT_LOCAL, t, 0, t);
		mpParticipantConfig(t)->team = (u8)t;
	}
	EXPECT_EQ(7, mpFindUnusedTeamNum()) << "all of 0..6 used";

	EXPECT_EQ(0, mpGetSlotForNewBot());
	for (s32 i = 0; i < 31; i++) {
		mpAddParticipantAt(8 + i, PARTICIPANT_BOT, 0, -1, 255);
	}
	// Simulants 0 to 30 now fill participants 8 to 38, so 31 is the last free number. Participant
	// 39 takes it, and the copy must fail with -1.
	EXPECT_EQ(31, mpGetSlotForNewBot());
	mpAddParticipantAt(39, PARTICIPANT_BOT, 0, -1, 255);
	EXPECT_EQ(-1, mpCopySimulant(0)) << "no room";

	mpSetBotDifficulty(4, 9);
	EXPECT_EQ(MP_BOTDIFF_DISABLED, g_BotConfigsArray[4].difficulty) << "above 6 reads as 6";
	// The clamped value goes into the entries for all player counts of simulant 4, not just into
	// its config.
	for (u8 d : g_MpSimulantDifficultiesPerNumPlayers[4]) {
		EXPECT_EQ(MP_BOTDIFF_DISABLED, d);
	}
}

TEST_F(Simulants, CreationTakesTheProfileAndAFreeTeam)
{
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpCreateBotFromProfile(3, 12);
	const mpbotconfig &b = g_BotConfigsArray[3];
	EXPECT_TRUE(mpIsParticipantActive(11));
	EXPECT_EQ(PARTICIPANT_BOT, mpGetParticipant(11)->type);
	EXPECT_EQ(7, b.type);
	EXPECT_EQ(2, b.difficulty);
	EXPECT_EQ(2, g_MpSimulantDifficultiesPerNumPlayers[3][7]);
	EXPECT_EQ(1, b.base.team) << "team 0 is the player's";
	EXPECT_STREQ("Sim\n", b.base.name);
	EXPECT_STREQ("", b.base.head_id) << "no heads listed";

	// The copy takes the lowest free simulant number, 0, and so comes before its source. Names are
	// numbered in slot order, which makes the copy number 1 and simulant 3 number 2.
	const s32 copy = mpCopySimulant(3);
	EXPECT_EQ(0, copy);
	EXPECT_EQ(7, g_BotConfigsArray[0].type);
	EXPECT_EQ(0, g_BotConfigsArray[0].base.team);
	EXPECT_EQ(":2\n", name(3)) << "the copy shares the profile";
}

TEST_F(Simulants, AProfilesRuntimeBindingWinsOverItsRowAndItsValuesAreClamped)
{
	asset_entry e = {};
	snprintf(e.id, sizeof(e.id), "base:bot_meat");
	e.type = ASSET_BOT_PROFILE;
	e.ext.bot_profile.type = 9;
	e.ext.bot_profile.difficulty = 200; // from a damaged file
	e.ext.bot_profile.body = 14;
	snprintf(e.ext.bot_profile.profile_file, sizeof(e.ext.bot_profile.profile_file), "bot.json");
	ASSERT_EQ(1, assetRuntimeActivateCatalogEntry(&e, "profile.json"));
	ASSERT_NE(nullptr, mpBotProfileRuntimeBinding(0));

	mpCreateBotFromProfile(0, 0);
	EXPECT_EQ(9, g_BotConfigsArray[0].type);
	EXPECT_EQ(MP_BOTDIFF_DISABLED, g_BotConfigsArray[0].difficulty) << "a difficulty above 6 reads as 6";

	LogMark mark;
	EXPECT_EQ(nullptr, mpBotProfileRuntimeBinding(1));
	EXPECT_EQ(nullptr, mpBotProfileRuntimeBinding(1));
	// At most one warning is accepted rather than exactly one, since an earlier test in the same
	// process may have used it up.
	EXPECT_GE(1u, mark.count("CATALOG.BOTPROFILE.RUNTIME_MISS: profile 1 (id base:bot_easy) has no runtime binding"))
		<< "warned once per process";
	mpCreateBotFromProfile(1, 1);
	EXPECT_EQ(1, g_BotConfigsArray[1].difficulty) << "the row of profile 1";
	EXPECT_EQ(nullptr, mpBotProfileRuntimeBinding(18));
	// Without the reset the binding would outlive this test and give type 9 to later simulants
	// made from profile 0.
	assetRuntimeReset();
}

TEST_F(Simulants, HeadsAreDrawnFromTheUnlockedOnesNobodyWears)
{
	assetCatalogInit();
	struct Head {
		const char *id;
		s32 feature, mpindex;
	};
	const Head heads[] = {{"t:head_worn", 0, 4}, {"t:head_free", 0, 9}, {"t:head_locked", 77, 2}};
	for (const Head &h : heads) {
		asset_entry *e = assetCatalogRegister(h.id, ASSET_HEAD);
		ASSERT_NE(nullptr, e);
		e->ext.head.requirefeature = (u8)h.feature;
		e->mp_index = (s16)h.mpindex;
	}
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	snprintf(mpParticipantConfig(0)->head_id, sizeof(mpParticipantConfig(0)->head_id), "t:head_worn");

	mpCreateBotFromProfile(0, 0);
	EXPECT_STREQ("t:head_free", g_BotConfigsArray[0].base.head_id) << "the only unlocked head nobody wears";
	EXPECT_EQ(9, g_BotConfigsArray[0].base.mpheadnum) << "its list index";

	// Every unlocked head worn: after 64 draws the last stands, never the locked one.
	for (u64 seed = 1; seed <= 8; seed++) {
		rngSetSeed(seed);
		mpCreateBotFromProfile(1, 0);
		const std::string id = g_BotConfigsArray[1].base.head_id;
		EXPECT_TRUE(id == "t:head_worn" || id == "t:head_free") << id;
		// Stepping the generator 64 times by hand gives the state that a creation must leave
		// behind. The creation is then repeated from the same seed, with the first simulant
		// removed so that both runs start from the same participants.
		rngSetSeed(seed);
		for (s32 i = 0; i < 64; i++) {
			rngRandom();
		}
		const u64 after64 = g_RngSeed;
		rngSetSeed(seed);
		mpRemoveParticipant(MP_MAX_PLAYERS + 1);
		mpCreateBotFromProfile(1, 0);
		EXPECT_EQ(after64, g_RngSeed) << "64 draws, no more";
		mpRemoveParticipant(MP_MAX_PLAYERS + 1);
	}
	assetCatalogClear();
}
