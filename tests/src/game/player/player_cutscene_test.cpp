// Cutscene state: per-player records with the fallback for missing slots,
// the queries over all players and the protection of the players' bodies.
#include <gtest/gtest.h>

#include "game/chr.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "player_table.h"

// Each test starts from cleared cutscene records. The fallback record is a global, so a flag one
// test leaves in it would otherwise answer the queries of the next.
class PlayerCutsceneTest : public qvtest::PlayerTableTest {
protected:
	void SetUp() override
	{
		PlayerTableTest::SetUp();
		playerResetAllCutsceneStates();
	}
};

TEST_F(PlayerCutsceneTest, PlayerNineUsesTheFallback)
{
	// Two players fill slots 0 and 1. The lookup returns null for 9 and for 5, while the setters
	// and readers below turn to the fallback record instead.
	allocate({.count = 2});
	EXPECT_EQ(nullptr, playerCutsceneStateForNum(9));
	EXPECT_EQ(nullptr, playerCutsceneStateForNum(5)) << "empty slot";

	playerSetCutsceneInProgress(9, 1);
	EXPECT_EQ(1, s_CutsceneFallbackState.in_progress);
	EXPECT_EQ(1, s_CutsceneFallbackState.active) << "in progress sets active";
	EXPECT_EQ(1, playerInCutscene(9));
	EXPECT_EQ(1, playerInCutscene(-3)) << "every missing slot reads the same record";
	// Player 0 has a record of its own, so the flag set in the fallback does not show through.
	EXPECT_EQ(0, playerInCutscene(0));
	playerSetCutsceneAnimNum(9, 77);
	EXPECT_EQ(77, s_CutsceneFallbackState.animnum);
}

TEST_F(PlayerCutsceneTest, AnyQueriesFallBackWhenNoPlayerHasTheFlag)
{
	// With no players left, only the fallback can answer the query, so writing its flag directly
	// turns the answer from 0 to 1.
	playermgrReset();
	EXPECT_EQ(0, playerAnyInCutscene());
	s_CutsceneFallbackState.active = 1;
	EXPECT_EQ(1, playerAnyInCutscene());
	EXPECT_EQ(&s_CutsceneFallbackState, playerCurrentCutsceneState()) << "no current player";

	allocate({.count = 2});
	playerResetAllCutsceneStates();
	EXPECT_EQ(0, s_CutsceneFallbackState.active) << "the stage reset clears the fallback too";
	playerSetCutsceneSkipRequested(1, 5);
	EXPECT_EQ(1, playerAnyCutsceneSkipRequested()) << "stored as 0/1";
	EXPECT_EQ(1, g_Vars.players[1]->cutscene.skiprequested);
	// The request sits on player 1, who is not the current player: the query over all players
	// finds it, this one does not.
	EXPECT_EQ(0, playerCurrentCutsceneSkipRequested());
}

TEST_F(PlayerCutsceneTest, ClearingActiveClearsInProgressAndMasksAddressPlayers)
{
	allocate({.count = 3});
	playerSetCutsceneInProgress(2, 1);
	EXPECT_EQ(1, playerAnyCutsceneInProgress());
	// Setting in progress also set active. Clearing active has to drop both, or a record would be
	// in progress without being active.
	playerSetCutsceneActive(2, 0);
	EXPECT_EQ(0, playerCutsceneInProgress(2));

	// 0x105 has bits 0, 2 and 8 set. Bit 8 is dropped, which leaves players 0 and 2, or 0x05. A
	// mask changes only the players it names, so clearing 0x01 next leaves 0x04.
	playerSetCutsceneActiveMask(0x105, 1);
	EXPECT_EQ(0x05u, playerCutsceneActiveMask()) << "only the low eight bits name players";
	playerSetCutsceneActiveMask(0x01, 0);
	EXPECT_EQ(0x04u, playerCutsceneActiveMask());
}

TEST_F(PlayerCutsceneTest, ProtectionFollowsActive)
{
	allocate({.count = 2});
	chrdata chrs[2] = {};
	prop props[2] = {};
	// The protection flag lies on the chr reached through the player's prop, so both links must be
	// in place before a cutscene starts.
	for (s32 i = 0; i < 2; i++) {
		props[i].chr = &chrs[i];
		g_Vars.players[i]->prop = &props[i];
	}
	playerSetCutsceneInProgress(1, 1);
	EXPECT_EQ(0, chrs[0].cutscene_protect);
	EXPECT_EQ(1, chrs[1].cutscene_protect);
	playerSetCutsceneActive(1, 0);
	EXPECT_EQ(0, chrs[1].cutscene_protect);
}

TEST_F(PlayerCutsceneTest, CurrentPlayerAccessors)
{
	allocate({.count = 2});
	setCurrentPlayerNum(1);
	playerSetCutsceneAnimNum(1, -2);
	playerSetCutsceneCurAnimFrame60(1, 345);
	playerSetCutsceneCurTotalFrame60f(1, 12.5f);
	// The number reads back as an unsigned 16-bit value: -2 becomes 0xfffe, not a sign-extended
	// 32-bit value.
	EXPECT_EQ(0xfffeu, playerCurrentCutsceneAnimNum());
	EXPECT_EQ(345, playerCurrentCutsceneCurAnimFrame60());
	EXPECT_EQ(12.5f, g_Vars.players[1]->cutscene.curtotalframe60f);
	playerSetCutsceneActive(1, 1);
	EXPECT_EQ(1, playerCurrentInCutscene());
	// The link runs one way: in progress sets active, but active alone leaves in progress at 0.
	EXPECT_EQ(0, playerCurrentCutsceneInProgress());

	playerResetCutsceneState(1);
	EXPECT_EQ(0, playerCurrentInCutscene());
	EXPECT_EQ(0, playerCurrentCutsceneCurAnimFrame60());
}
