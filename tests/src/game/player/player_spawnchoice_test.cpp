// The spawn location choice in the analytic world (spawn_world.h): when the
// declared pads are enough the pool stays unused, the same pad is not taken
// twice in a row, and with no pads and no pool the player goes to the ring
// around the stage's centre.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "log_fixture.h"
#include "spawn_world.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/setupsvc.h"
#include "lib/vars.h"

using namespace qvtest;

TEST(SpawnChoice, EnoughDeclaredPadsLeaveThePoolUnused)
{
	struct Case {
		s32 players, bots, pads;
		bool pool;
	} cases[] = {{4, 0, 6, false}, {4, 0, 5, true}, {1, 0, 1, false}, {1, 8, 20, true}}; // nine always use it
	for (const Case &c : cases) {
		SpawnWorld &w = spawnWorldReset();
		w.room({{{0, 0, 0}}}, {{{4000, 1000, 4000}}});
		w.install();
		std::vector<std::unique_ptr<player>> others;
		for (s32 i = 1; i < c.players; i++) {
			others.emplace_back(new player());
			g_Vars.players[i] = others.back().get();
		}
		g_Vars.mplayerisrunning = 1;
		g_NumSpawnPoints = c.pads;
		g_BotCount = c.bots;
		spawnPoolBuildGlobal("base:choice", 5, 16);
		coord pos = {};
		RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
		EXPECT_EQ(c.pool ? 1 : 0, playerTrySelectPoolSpawn(&pos, rooms, nullptr)) << c.players << " players, " << c.pads;
		if (c.pool) {
			EXPECT_EQ(1, rooms[0]);
		}
		for (s32 i = 1; i < MAX_PLAYERS; i++) {
			g_Vars.players[i] = nullptr;
		}
	}
	g_NumSpawnPoints = 0;
	g_BotCount = 0;
}

TEST(SpawnChoice, TheLastPadIsNotChosenTwiceInARow)
{
	SpawnWorld &w = spawnWorldReset();
	w.room({{{0, 0, 0}}}, {{{4000, 1000, 4000}}});
	s16 pads[2];
	pads[0] = (s16)w.addPad({{{1000, 0, 1000}}}, 1);
	pads[1] = (s16)w.addPad({{{3000, 0, 3000}}}, 1);
	w.install();
	coord last = {};
	for (s32 i = 0; i < 12; i++) {
		coord pos = {};
		RoomNum rooms[8];
		playerChooseSpawnLocation(30, &pos, rooms, nullptr, pads, 2);
		EXPECT_EQ(1, rooms[0]);
		if (i > 0) {
			EXPECT_NE(last.x, pos.x) << "choice " << i;
		}
		last = pos;
	}
}

TEST(SpawnChoice, NoPadsAndNoPoolPlaceOnTheRingFacingZero)
{
	SpawnWorld &w = spawnWorldReset();
	w.room({{{0, 0, 0}}}, {{{4000, 1000, 4000}}});
	w.install();
	coord pos = {};
	RoomNum rooms[8];
	LogMark mark;
	EXPECT_EQ(0.0f, playerChooseSpawnLocation(30, &pos, rooms, nullptr, nullptr, 0));
	// Centre (2000, 500, 2000); a quarter of the diagonal, 1414, clamped to 800; no one there: angle 0.
	EXPECT_NEAR(2800, pos.x, 0.5f);
	EXPECT_NEAR(2000, pos.z, 0.5f);
	EXPECT_EQ(1, rooms[0]);
	EXPECT_EQ(1u, mark.count("SPAWN.TIER: T4_LAST_RESORT — synthesised pos=(2800,500,2000) room=1"));
}
