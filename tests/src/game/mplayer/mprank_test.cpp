// Rankings, titles and the setup values around them: Combat's score, team
// and player rankings with their ties, the scenario's safe index, the
// best-of-four coins, the lock player, handicap and the challenge limit.
#include <gtest/gtest.h>

#include <string.h>

#include "bootsvc.h"
#include "framesvc.h"
#include "game/bossfile.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "log_fixture.h"

namespace {

// Checks scores, rankings and the match settings derived from them. The fixture starts each test
// with an empty pool, zeroed configurations, no lock and no network mode, all of which are
// globals. join() puts a participant into the pool and returns its configuration, where tests set
// kills and deaths before asking for rankings, lock players or limits. Tests that need no
// participants run outside the fixture.
struct Match : ::testing::Test {
	void SetUp() override
	{
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		// Needed because join() sets only the team, so kills and deaths of an earlier test would
		// otherwise count.
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
		g_MpSetup = {};
		g_BossFile.locktype = 0;
		g_NetMode = 0;
	}
	void TearDown() override
	{
		mpParticipantPoolFree();
		g_MpSetup = {};
		g_BossFile.locktype = 0;
		g_NetMode = 0;
	}

	/* A participant at slot with team; returns its configuration. */
	static mpchrconfig *join(s32 slot, s32 team)
	{
		// Slots below 8 become local players that use their slot number as local slot. The others
		// become simulants with client -1 and local slot 255.
		mpAddParticipantAt(slot, slot < 8 ? PARTICIPANT_LOCAL : PARTICIPANT_BOT, team, slot < 8 ? 0 : -1,
			slot < 8 ? slot : 255);
		mpchrconfig *c = mpParticipantConfig(slot);
		// The team is kept in the configuration too, and that is the copy the rankings follow when
		// a test changes it later.
		c->team = (u8)team;
		return c;
	}
};

} // namespace

TEST(MatchRankable, PacksClampedScoreAndDeaths)
{
	const struct {
		s32 score, deaths;
		u32 want;
	} cases[] = {
		{0, 0, 0x8000FFFFu},
		{3, 2, 0x8003FFFDu},
		{-1, 0, 0x7FFFFFFFu},
		{40000, -5, 0xFFFFFFFFu},
		{-40000, 70000, 0x00000000u},
	};
	for (const auto &c : cases) {
		// The upper half is the score plus 0x8000 and the lower half 0xFFFF minus the deaths, so a
		// plain unsigned comparison ranks them. Score 3 with 2 deaths gives 0x8003 and 0xFFFD.
		// Both inputs are clamped first: 40000 becomes 32767, and -5 deaths become 0.
		EXPECT_EQ(c.want, mpRankableValue(c.score, c.deaths)) << c.score << " " << c.deaths;
	}
	EXPECT_GT(mpRankableValue(1, 9), mpRankableValue(0, 0)) << "score before deaths";
	EXPECT_GT(mpRankableValue(1, 0), mpRankableValue(1, 1)) << "then fewer deaths";
}

TEST_F(Match, CombatScoreCountsKillsAgainstSuicidesAndTeamKills)
{
	mpchrconfig *a = join(0, 1);
	join(1, 1);
	join(8, 2);
	a->killcounts[0] = 1; // suicide
	a->killcounts[1] = 2; // team mate
	a->killcounts[8] = 5;
	a->killcounts[20] = 1; // a slot nobody uses still counts
	a->numdeaths = 4;
	s32 score = 0;
	s32 deaths = 0;
	scenarioCalculatePlayerScore(a, 0, &score, &deaths);
	// 2 + 5 + 1 kills minus 1 suicide.
	EXPECT_EQ(7, score) << "teams off: only the own slot counts against";
	EXPECT_EQ(4, deaths);
	// Turns teams on, so the two kills of slot 1 change sides: 5 + 1 - 1 - 2 = 3.
	g_MpSetup.options = 0x2;
	scenarioCalculatePlayerScore(a, 0, &score, &deaths);
	EXPECT_EQ(3, score);
}

TEST_F(Match, EqualTeamsRankTheLowerNumberFirst)
{
	join(0, 5);
	join(1, 2);
	join(9, 7)->killcounts[0] = 1;
	join(10, 12); // read as team 7
	ranking rows[MP_MAX_TEAMS];
	// Teams without members get no row. Four participants make three rows, as team 12 joins team
	// 7.
	ASSERT_EQ(3, mpGetTeamRankings(rows));
	EXPECT_EQ(7u, rows[0].teamnum);
	EXPECT_EQ(1, rows[0].score);
	// Positions count from 1 in team rankings, but from 0 in the player rankings.
	EXPECT_EQ(1u, rows[0].positionindex);
	EXPECT_EQ(2u, rows[1].teamnum);
	EXPECT_EQ(5u, rows[2].teamnum);
	EXPECT_EQ(3u, rows[2].positionindex);
	EXPECT_EQ(nullptr, rows[2].mpchr);
	// A marker value that shows whether the call below writes its output.
	s32 score = 99;
	EXPECT_EQ(0, mpCalculateTeamScore(4, &score));
	EXPECT_EQ(99, score) << "a team without members leaves the score alone";
}

TEST_F(Match, PlayerRankingKeepsSlotOrderOnTiesAndNamesWinnerAndLoser)
{
	mpchrconfig *p0 = join(0, 0);
	mpchrconfig *p2 = join(2, 0);
	mpchrconfig *b = join(8, 0);
	join(3, 0)->numdeaths = 1;
	b->killcounts[0] = 3;
	p2->killcounts[8] = 1;
	ranking rows[MP_MAX_PARTICIPANTS];
	ASSERT_EQ(4, mpGetPlayerRankings(rows));
	// Slot 8 has three kills and slot 2 has one. Slots 0 and 3 have none, and the death of slot 3
	// puts it last.
	const u32 slots[] = {8, 2, 0, 3};
	for (s32 j = 0; j < 4; j++) {
		EXPECT_EQ(slots[j], rows[j].teamnum) << j;
		EXPECT_EQ((u32)j, rows[j].positionindex);
		EXPECT_EQ(mpParticipantConfig((s32)slots[j]), rows[j].mpchr);
	}
	EXPECT_EQ(3, rows[0].score);
	EXPECT_EQ(2, p0->placement);
	EXPECT_EQ((s32)mpRankableValue(0, 0), p0->rankablescore);
	// Slot 8 leads the ranking, but only slots 0 to 3 can be last winner or loser.
	EXPECT_EQ(2, g_MpLockInfo.lastwinner) << "the best of slots 0..3";
	EXPECT_EQ(3, g_MpLockInfo.lastloser);

	// With teams: the place of the participant's team. The simulant's kills
	// of its team mate in slot 0 count against team 0 (-3), so team 1 leads.
	g_MpSetup.options = 0x2;
	p2->team = 1;
	ASSERT_EQ(4, mpGetPlayerRankings(rows));
	EXPECT_EQ(0, p2->placement);
	// With teams on the value is 255 minus the placement, no longer the packed score and deaths:
	// place 0 gives 255 and place 1 gives 254.
	EXPECT_EQ(255, p2->rankablescore);
	EXPECT_EQ(1, p0->placement);
	EXPECT_EQ(254, p0->rankablescore);
}

TEST_F(Match, RandomLockDrawsANewLockPlayerAmongActiveSlots)
{
	join(2, 0);
	g_BossFile.locktype = 3;
	for (u64 seed : {1ULL, 2ULL, 3ULL, 77ULL}) {
		// The same seed is set three times in each round: for the ranking, for a manual draw to
		// compare the generator's state, and for the direct call with nobody present.
		rngSetSeed(seed);
		ranking rows[MP_MAX_PARTICIPANTS];
		mpGetPlayerRankings(rows);
		const u64 after = g_RngSeed;
		rngSetSeed(seed);
		const u32 r = rngRandom();
		EXPECT_EQ(after, g_RngSeed) << "one draw";
		EXPECT_EQ(2, g_MpLockInfo.lockedplayernum) << "the only active slot of 0..3";
		// With nobody in slots 0..3 the search ends where it began: r mod 4.
		mpRemoveParticipant(2);
		rngSetSeed(seed);
		EXPECT_EQ((s32)(r % 4), mpChooseRandomLockPlayer());
		// Puts slot 2 back for the next seed.
		join(2, 0);
	}
}

TEST_F(Match, ScenarioOutsideTheTablePlaysAsCombat)
{
	g_MpSetup.scenario = 4;
	EXPECT_EQ(4, scenarioGetSafeIndex("x"));
	g_MpSetup.scenario = 7;
	// Taken before the calls, so only lines logged from here on are counted.
	LogMark mark;
	EXPECT_EQ(0, scenarioGetSafeIndex("scenarioTick"));
	EXPECT_EQ(0, scenarioGetSafeIndex(nullptr));
	EXPECT_EQ(1u, mark.count("SCENARIO.MISS: scenarioTick invalid scenario=7; using Combat"));
	EXPECT_EQ(1u, mark.count("SCENARIO.MISS: (unknown) invalid scenario=7; using Combat"));
	// The scenario is still 7 here, so this is the answer for Combat.
	EXPECT_EQ(8, scenarioGetMaxTeams());
	EXPECT_FALSE(scenarioIndexIsValid(6));
	EXPECT_TRUE(scenarioIndexIsValid(5));
}

TEST(MatchBestOfFour, TiesDrawOneCoinEachInOrder)
{
	// The first argument is the number of values that count. With fewer than two the answer is
	// index 0 and nothing is compared.
	EXPECT_EQ(0, mpFindMaxInt(1, 1, 9, 9, 9)) << "fewer than two values";
	EXPECT_EQ(2, mpFindMaxInt(3, 1, 2, 3, 99)) << "values past the count are ignored";
	EXPECT_EQ(1, mpFindMinFloat(2, 0.5f, 0.25f, 0, 0));
	EXPECT_EQ(3, mpFindMinInt(4, 5, 6, 7, -1));

	// Equal values spend a coin per comparison; the same seed gives the same pick.
	rngSetSeed(1234);
	const s32 first = mpFindMaxFloat(4, 1, 1, 1, 1);
	const u64 after = g_RngSeed;
	// Replays the seed and draws three times by hand. Equal generator states prove that the four
	// equal values cost exactly three draws.
	rngSetSeed(1234);
	rngRandom();
	rngRandom();
	rngRandom();
	EXPECT_EQ(after, g_RngSeed) << "three comparisons, three coins";
	rngSetSeed(1234);
	EXPECT_EQ(first, mpFindMaxFloat(4, 1, 1, 1, 1));
	const u64 before = g_RngSeed;
	EXPECT_EQ(3, mpFindMaxInt(4, 1, 2, 3, 4));
	EXPECT_EQ(before, g_RngSeed) << "no tie, no coin";
}

TEST(MatchTitle, TiersOfTheTenCounters)
{
	mpplayerconfig c = {};
	const struct {
		u32 kills, time, distance;
		u8 want;
	} cases[] = {
		{0, 0, 0, 0},
		{119, 0, 0, 0},
		{120, 0, 0, 0}, // 1 point
		{600, 0, 0, 0},             // 3 points
		{1680, 0, 0, 1},            // 5 points
		{18000, 0, 0, 2},           // all ten tiers
		{18000, 1080000, 90000, 6}, // three counters at every tier
	};
	for (const auto &k : cases) {
		// The same configuration serves all cases. Only these three counters change, and the other
		// seven stay 0.
		c.kills = k.kills;
		c.time = k.time;
		c.distance = k.distance;
		// The cases fit one title for each full 5 points: 3 points give title 0, 5 give 1, ten
		// tiers of one counter give 2, and 30 points give 6.
		mpCalculatePlayerTitle(&c);
		EXPECT_EQ(k.want, c.title) << k.kills;
	}
	// Sets all bytes from kills up to medals, which relies on the counters lying between these two
	// fields in the struct.
	memset(&c.kills, 0xff, (size_t)((u8 *)&c.medals - (u8 *)&c.kills));
	mpCalculatePlayerTitle(&c);
	EXPECT_EQ(20, c.title) << "100 points cap at title 20";
}

TEST_F(Match, HandicapScalesAndNetworkPlayIgnoresIt)
{
	const struct {
		u8 h;
		f32 want;
	} cases[] = {{0, 0.1f}, {127, 1.0f}, {128, 1.0f}, {255, 10.0f}};
	// The scale has two halves: 0 to 127 rises from 0.1 to 1, and 128 to 255 from 1 to 10. The two
	// middle values both mean normal damage.
	for (const auto &c : cases) {
		EXPECT_NEAR(c.want, mpHandicapToDamageScale(c.h), 1e-5f) << (int)c.h;
	}
	EXPECT_LT(mpHandicapToDamageScale(64), 1.0f);
	g_NetMode = 1;
	// Both ends of the range give 1.0 under either network mode.
	EXPECT_EQ(1.0f, mpHandicapToDamageScale(0));
	g_NetMode = 2;
	EXPECT_EQ(1.0f, mpHandicapToDamageScale(255));
}

TEST_F(Match, ChallengeTeamLimitGrowsWithThePlayers)
{
	// The stored limit is one less than the score it means: 9 stands for 10 points.
	g_MpSetup.teamscorelimit = 9;
	join(0, 0);
	join(1, 0);
	EXPECT_EQ(9, mpCalculateTeamScoreLimit()) << "no challenge";
	g_BossFile.locktype = 5;
	// Effective limits (value + 1 = 10) x2, x2.5, x3.
	EXPECT_EQ(19, mpCalculateTeamScoreLimit());
	join(2, 0);
	EXPECT_EQ(24, mpCalculateTeamScoreLimit());
	join(3, 0);
	EXPECT_EQ(29, mpCalculateTeamScoreLimit());
	join(8, 0);
	EXPECT_EQ(29, mpCalculateTeamScoreLimit()) << "simulants do not count";
	g_MpSetup.scenario = MPSCENARIO_HOLDTHEBRIEFCASE;
	// Hold the Briefcase keeps the plain limit even in a challenge, while King of the Hill grows
	// like Combat.
	EXPECT_EQ(9, mpCalculateTeamScoreLimit());
	g_MpSetup.scenario = MPSCENARIO_KINGOFTHEHILL;
	EXPECT_EQ(29, mpCalculateTeamScoreLimit());
	g_MpSetup.teamscorelimit = 400;
	EXPECT_EQ(400, mpCalculateTeamScoreLimit()) << "400 means no limit, even in a challenge";
}

TEST_F(Match, LockFollowsTheLastWinnerOrLoserWhilePresent)
{
	join(1, 0);
	join(3, 0);
	// Lock type 1 with slot 0 as the lock player. The others are then locked out.
	EXPECT_EQ(1, mpSetLock(1, 0));
	EXPECT_EQ(0, mpGetLockPlayerNum());
	EXPECT_TRUE(mpIsPlayerLockedOut(1));
	EXPECT_FALSE(mpIsPlayerLockedOut(0));
	g_MpLockInfo.lastwinner = 3;
	g_MpLockInfo.lastloser = 1;
	mpCalculateLockIfLastWinnerOrLoser();
	// Type 1 moves the lock to the last winner, and type 2 below to the last loser.
	EXPECT_EQ(3, mpGetLockPlayerNum());
	mpSetLockType(2);
	mpCalculateLockIfLastWinnerOrLoser();
	EXPECT_EQ(1, mpGetLockPlayerNum());

	// The lock player left: both are forgotten and an active one is drawn.
	g_MpLockInfo.lastloser = 2;
	mpCalculateLockIfLastWinnerOrLoser();
	// The winner is forgotten too, although slot 3 is still present.
	EXPECT_EQ(-1, g_MpLockInfo.lastwinner);
	EXPECT_EQ(-1, g_MpLockInfo.lastloser);
	const s32 p = mpGetLockPlayerNum();
	// The generator is not seeded here, so either active slot is a correct result.
	EXPECT_TRUE(p == 1 || p == 3) << p;

	mpSetLock(0, 0);
	EXPECT_FALSE(mpIsPlayerLockedOut(2)) << "no lock";
}
