// A player's life in the analytic world (spawn_world.h): the spawn weapon
// of a match with its fallbacks, and a death that happens once and what it
// undoes.
#include <gtest/gtest.h>

#include <vector>

#include "log_fixture.h"
#include "spawn_match.h"
#include "spawn_world.h"
#include "launchsvc.h"
#include "net.h"
#include "game/playerspawn.h"
#include "game/setup.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {
std::vector<s32> s_HudCleared;
s32 s_Drops;
std::vector<struct netclient *> s_StatsQueued;
}

// The HUD messages and the weapon drops live above the player code: the death reaches them only where they are linked.
extern "C" void hudmsgsRemoveForDeadPlayer(s32 playernum)
{
	s_HudCleared.push_back(playernum);
}

extern "C" void currentPlayerDropAllItems(void)
{
	s_Drops++;
}

extern "C" u32 __wrap_netmsgSvcPlayerStatsWrite(struct netbuf *dst, struct netclient *cl)
{
	(void)dst;
	s_StatsQueued.push_back(cl);
	return 0;
}

TEST(PlayerLife, SpawnWeaponFallsBackToTheIntroDefaultsThenBareHands)
{
	struct Case {
		u8 num, slot0;
		s32 defaults[2];
		const char *line;
	} cases[] = {
		{0, 39, {2, 3}, "falling back to INTROCMD defaults R=2 L=3"}, // row 39 gives no weapon
		{200, 0, {2, 0}, "falling back to INTROCMD defaults R=2 L=0"}, // no weapon 200
		{0, 0, {0, 0}, "AND no INTROCMD defaults; forcing WEAPON_UNARMED"},
	};
	for (const Case &c : cases) {
		Match m;
		g_MpSetup.options = 0x200000;
		g_MatchConfig.spawnWeaponMode = 0;
		g_MatchConfig.spawnWeaponNum = c.num;
		g_MpSetup.weapons[0] = c.slot0;
		g_DefaultWeapons[0] = c.defaults[0];
		g_DefaultWeapons[1] = c.defaults[1];
		LogMark mark;
		playerSpawn();
		EXPECT_EQ(1u, mark.count(c.line)) << c.line;
		EXPECT_EQ(WEAPON_UNARMED, spawnWorld().given.front().first);
		g_MpSetup.options = 0;
	}

	// A weapon number the match asks for directly.
	Match m;
	g_MpSetup.options = 0x200000;
	g_MatchConfig.spawnWeaponNum = WEAPON_VAZADIRO;
	LogMark mark;
	playerSpawn();
	EXPECT_EQ(1u, mark.count("SPAWN: player 0 spawned with weapon"));
	EXPECT_EQ(WEAPON_VAZADIRO, spawnWorld().given.back().first);
	g_MpSetup.options = 0;
}

TEST(PlayerLife, APlayerDiesOnceAndNotWhileInvincible)
{
	Match m;
	player &p = spawnPlayer();
	p.invincible = 1;
	playerDieByShooter(1, 0);
	EXPECT_EQ(0, p.isdead);
	playerDieByShooter(1, 1);
	playerDieByShooter(1, 1);
	EXPECT_EQ(1, p.isdead);
	EXPECT_EQ(1u, p.deathcount) << "no second death";
	EXPECT_EQ(1, m.configs[1].killcounts[0]);
	EXPECT_NE(0, g_PlayersOwnerCleanupPending & 1);
}

TEST(PlayerLife, AMatchDeathClearsTheHudDropsTheItemsAndPutsTheGunAwayButACounterOperativesSuicideKeepsItsItems)
{
	Match m;
	player &p = spawnPlayer();
	p.gunctrl.weaponnum = p.gunctrl.switchtoweaponnum = 2;
	p.hands[0].matmot1 = 0.5f;
	s_HudCleared.clear();
	s_Drops = 0;
	playerDieByShooter(1, 0);
	EXPECT_EQ(std::vector<s32>{0}, s_HudCleared);
	EXPECT_EQ(1, s_Drops);
	EXPECT_EQ(0.0f, p.hands[0].matmot1) << "the guns go away at the death";

	// Player 0 as the counter-operative, killed by itself.
	p.isdead = 0;
	g_Vars.antiplayernum = 0;
	playerDieByShooter(0, 0);
	g_Vars.antiplayernum = -1;
	EXPECT_EQ(1, p.isdead);
	EXPECT_EQ(2u, s_HudCleared.size());
	EXPECT_EQ(1, s_Drops) << "what the counter-operative carries stays with it";
}

TEST(PlayerLife, OnAServerAClientsPlayerHearsItsOwnDeathAndAClientNeverKillsLocally)
{
	Match m;
	player &p = spawnPlayer();
	auto *client = reinterpret_cast<struct netclient *>(&m); // only compared
	p.client = client;
	s_StatsQueued.clear();
	g_NetMode = NETMODE_CLIENT;
	playerDie(1);
	EXPECT_EQ(0, p.isdead) << "the server decides a client's deaths";
	g_NetMode = NETMODE_SERVER;
	playerDie(1);
	g_NetMode = NETMODE_NONE;
	p.client = nullptr;
	EXPECT_EQ(1, p.isdead);
	EXPECT_EQ(std::vector<struct netclient *>{client}, s_StatsQueued);
}
