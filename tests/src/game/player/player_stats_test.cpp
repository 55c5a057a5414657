// Match statistics: kill chains against the player's mission clock, the pending shot,
// the knock-out counter, deaths with the kill feed and the named
// statistics, refused indexes and names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "spawn_match.h"
#include "spawn_world.h"
#include "playerstats.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/lv.h"
#include "game/mpstats.h"
#include "game/mplayer.h"
#include "game/playerspawn.h"
#include "game/setup.h"
#include "lib/vars.h"

using namespace qvtest;


/* The match's weapon slots, as the simulants' lookup answers them: the K7 stands in slot 3. */
extern "C" s32 mpGetWeaponSlotByWeaponNum(s32 weaponnum)
{
	return weaponnum == WEAPON_K7AVENGER ? 3 : -1;
}



TEST(MatchStats, KillChainsCountKillsWithinTwoSecondsOfEachOne)
{
	struct Case {
		s32 gap, kills, chain;
	} cases[] = {{30, 4, 4}, {100, 4, 2}, {120, 2, 1}, {119, 2, 2}};
	for (const Case &c : cases) {
		Match m;
		for (s32 k = 0; k < c.kills; k++) {
			spawnPlayer().varekviewlevtime60 = 1000 + k * c.gap;
			mpstatsRecordPlayerKill();
		}
		EXPECT_EQ(c.chain, g_Vars.playerstats[0].maxsimulkills) << "gap " << c.gap;
		EXPECT_EQ(c.gap, g_Vars.playerstats[0].fastest2kills);
		EXPECT_EQ(c.kills, g_Vars.playerstats[0].killcount);
	}
	// A suicide moves the history like a kill.
	Match m;
	spawnPlayer().varekviewlevtime60 = 500;
	g_StageTimeElapsed60 = 9000; // the stage clock times nothing here
	mpstatsRecordPlayerSuicide();
	EXPECT_EQ(500, spawnPlayer().lastkilltime60);
	g_StageTimeElapsed60 = 0;
}

TEST(MatchStats, EveryShotCreditsAtMostOneHit)
{
	Match m;
	gset gun = {};
	gun.weaponnum = WEAPON_VAZADIRO;
	mpstats0f0b0520();
	const u64 total = statGet("shots.total"), weapon = statGet("shots.weapon.vazadiro"),
			  head = statGet("shots.headshot");
	mpstatsIncrementPlayerShotCount2(&gun, 2); // no shot pending
	mpstatsIncrementPlayerShotCount2(&gun, 0);
	mpstatsIncrementPlayerShotCount2(&gun, 1);
	mpstatsIncrementPlayerShotCount2(&gun, 3); // the same shot's second hit
	// One shot that hit the head: one shot in the profile's totals, not one per region.
	EXPECT_EQ(total + 1, statGet("shots.total"));
	EXPECT_EQ(weapon + 1, statGet("shots.weapon.vazadiro"));
	EXPECT_EQ(head + 1, statGet("shots.headshot"));
	EXPECT_EQ(1, mpstatsGetPlayerShotCountByRegion(0));
	EXPECT_EQ(1, mpstatsGetPlayerShotCountByRegion(1));
	EXPECT_EQ(0, mpstatsGetPlayerShotCountByRegion(2));
	EXPECT_EQ(0, mpstatsGetPlayerShotCountByRegion(3));
	LogMark mark;
	mpstatsIncrementPlayerShotCount(&gun, 7);
	EXPECT_EQ(1u, mark.count("MPSTATS: shot region 7 refused"));

	g_Vars.knockoutcount = 255;
	mpstatsIncrementTotalKnockoutCount();
	EXPECT_EQ(0, mpstatsGetTotalKnockoutCount());
	mpstatsDecrementTotalKnockoutCount();
	EXPECT_EQ(255, mpstatsGetTotalKnockoutCount());
}

TEST(MatchStats, DeathsFeedTheKillMatrixTheFeedAndTheNamedStatistics)
{
	Match m;
	spawnPlayer().gunctrl.weaponnum = WEAPON_VAZADIRO;
	const u64 kills = statGet("kills.total"), weapon = statGet("kills.weapon.vazadiro"),
			  byPlayer = statGet("deaths.by_player"), byBot = statGet("deaths.by_bot");
	const s32 total = g_Vars.totalkills;
	LogMark mark;
	mpstatsRecordDeath(0, 1); // player 0 kills player 1
	EXPECT_EQ(1, m.configs[0].killcounts[1]);
	EXPECT_EQ(1, m.configs[1].numdeaths);
	EXPECT_EQ(1u, m.second->deathcount);
	EXPECT_EQ(kills + 1, statGet("kills.total"));
	EXPECT_EQ(weapon + 1, statGet("kills.weapon.vazadiro"));
	EXPECT_EQ(byPlayer + 1, statGet("deaths.by_player"));
	// The victim's name loses its control characters.
	EXPECT_EQ(1u, mark.count("KILLFEED: push aplayernum=0 vplayernum=1 a='Ana' v='B[2Job'"));

	mpstatsRecordDeath(2, 0); // the simulant kills player 0
	EXPECT_EQ(byBot + 1, statGet("deaths.by_bot"));
	EXPECT_EQ(kills + 1, statGet("kills.total")) << "a simulant's kill gives no kill statistics";
	EXPECT_EQ(total + 2, g_Vars.totalkills);

	for (const auto &bad : std::vector<std::pair<s32, s32>>{{3, 0}, {0, 40}, {-2, 1}}) {
		mpstatsRecordDeath(bad.first, bad.second);
	}
	EXPECT_EQ(3u, mark.count("MPSTATS: death ignored"));
	EXPECT_EQ(1, m.configs[0].killcounts[1]) << "refused deaths change nothing";
}

TEST(MatchStats, SimulantsRecordTheirKillerAndTheirKillsByTheSlotOfTheWeaponInHand)
{
	Match m;
	chrdata players[2] = {}, simchr = {};
	aibot bot = {};
	simchr.aibot = &bot;
	bot.lastkilledbyplayernum = -1;
	bot.weaponnum = WEAPON_K7AVENGER;
	bot.gunfunc = 1;
	g_MpAllChrPtrs[0] = &players[0];
	g_MpAllChrPtrs[1] = &players[1];
	g_MpAllChrPtrs[2] = &simchr;
	spawnWorld().hud.clear();
	LogMark mark;

	mpstatsRecordDeath(1, 2); // player 1 kills the simulant
	EXPECT_EQ(1, bot.lastkilledbyplayernum);
	ASSERT_EQ(1u, spawnWorld().hud.size()) << "the killer is told whom it killed";
	EXPECT_EQ(" Sim", spawnWorld().hud[0].substr(spawnWorld().hud[0].size() - 4)) << spawnWorld().hud[0];

	mpstatsRecordDeath(2, 0); // the simulant kills player 0 with the K7's second function
	mpstatsRecordDeath(2, 2); // and then itself
	EXPECT_EQ(1.0f, bot.killsbygunfunc[3][1]);
	EXPECT_EQ(1.0f, bot.suicidesbygunfunc[3][1]);
	EXPECT_EQ(1, bot.lastkilledbyplayernum) << "a suicide names no killer";
	bot.weaponnum = WEAPON_VAZADIRO; // in no slot of the match
	mpstatsRecordDeath(2, 0);
	f32 sum = 0;
	for (const auto &row : bot.killsbygunfunc) {
		sum += row[0] + row[1];
	}
	EXPECT_EQ(1.0f, sum) << "a weapon outside the match's slots is not counted";
	EXPECT_EQ(1u, spawnWorld().hud.size()) << "a simulant's kill tells no player";

	EXPECT_EQ(0u, mark.count("B-249.DIAG"));
	g_MpAllChrPtrs[1] = &simchr; // out of step: a simulant where player 1 stands
	mpstatsRecordDeath(1, 0);
	EXPECT_EQ(1u, mark.count("B-249.DIAG: kill credited to player slot 1 but attacker chr at that slot is a BOT"));
	for (chrdata *&c : g_MpAllChrPtrs) {
		c = nullptr;
	}
}
