// A whole Combat match: four local players, a one-minute limit, scripted
// kills, played through the stage loop's limits to the end of the stage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "match_harness.h"
#include "playerstats.h"
#include "port/src/saves/savefile_test_util.h"

namespace {

struct CombatMatch : ::testing::Test {
	void SetUp() override
	{
		const std::string dir = savetest::freshDir("mpcombat_");
		savetest::startPathLayer(dir);
		statsInit();
		g_NetMode = 0;
	}
	void TearDown() override { mpParticipantPoolFree(); }
};

// Player 0 kills player 1 twice and player 2 once, player 1 kills player 2, player 2 kills himself.
const std::vector<qvtest::MatchKill> kScript = {
	{100, 0, 1}, {900, 1, 2}, {1500, 0, 1}, {2400, 2, 2}, {3000, 0, 2},
};

} // namespace

TEST_F(CombatMatch, OneMinuteEndsTheMatchAndTheKillsDecideItsRecords)
{
	LogMark mark;
	qvtest::matchSetup(4, 0);
	const qvtest::MatchRecord r = qvtest::matchRun(7, kScript);

	EXPECT_EQ(1u, mark.count("MATCH: options=0x021ffe00 onehitkills=0 slowmo=0 scenario=0 handicap0=128"));
	EXPECT_EQ(1u, mark.count("PARTICIPANTS: 4 active (4 players, 0 bots)"));
	EXPECT_EQ(1u, mark.count("MATCH: mpReset normmplay=1 mplay=1 activeMask=0x000000000000000f hasSim=0 netmode=0"));
	EXPECT_EQ(1u, mark.count("MATCH: mpReset player enum done: g_MpNumChrs=4 activeMask=0x000000000000000f"));

	EXPECT_EQ(3600, r.endframe) << "the stage loop ends the match at the limit";
	EXPECT_EQ(2, r.paused);
	EXPECT_EQ(1u, statGet("matches.played"));

	EXPECT_EQ((std::vector<u32>{0, 1, 3, 2}), r.rankslots) << "player 3 (no deaths) ahead of player 2 (a suicide)";
	EXPECT_EQ((std::vector<s32>{3, 1, 0, -1}), r.rankscores);
	EXPECT_EQ((std::vector<s32>{0, 1, 3, 2}), r.placements);
	EXPECT_EQ((std::vector<s32>{1, 0, 0, 0}), r.won);
	EXPECT_EQ((std::vector<s32>{0, 0, 1, 0}), r.lost);
	EXPECT_EQ((std::vector<s32>{1, 0, 0, 0}), r.medals) << "kill master only: players 0 and 3 share the fewest deaths";
	EXPECT_EQ((std::vector<s32>{0, 0, 0, 0}), r.titles);

	// The same seed and script give the same match.
	qvtest::matchSetup(4, 0);
	EXPECT_TRUE(r == qvtest::matchRun(7, kScript));
	EXPECT_EQ(2u, statGet("matches.played"));
}
