// A match of four players and two simulants on an open arena of the analytic
// world (spawn_world.h), loaded the way the stage load loads it: every
// player's reset and first spawn from the stage's spawn pool, a kill with a
// named gun, the victim's new life elsewhere, the kill feed line and the
// profile statistics, then a simulant's kill.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "log_fixture.h"
#include "prop_fixture.h"
#include "spawn_world.h"
#include "framesvc.h"
#include "launchsvc.h"
#include "playerstats.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "lib/vars.h"
#include "net.h"

// The match's characters (the player module's, until the match module has its own).
extern "C" s32 g_MpNumChrs;
extern "C" mpchrconfig *g_MpAllChrConfigPtrs[40];
// The network's player numbering, as a client's stage load sets it.
extern "C" void netPlayersAllocate(void);
extern "C" s32 netLocalPlayerSlot(s32);

using namespace qvtest;

namespace {

constexpr s32 PLAYERS = 4, SIMULANTS = 2, PARTICIPANTS = PLAYERS + SIMULANTS;

f32 flatDist(const coord &a, const coord &b)
{
	return hypotf(a.x - b.x, a.z - b.z);
}

/*
 * The arena: one room 6000 x 6000, 1000 high; the intro declares four spawn
 * pads at the quarter points (too few for six participants, so the pool
 * serves every spawn) and a K7 Avenger. Players 0..3 are "Ana", "Bob",
 * "Cyd", "Dee"; the simulants "Sim1", "Sim2" stand at match indexes 4 and 5.
 */
struct Arena {
	std::vector<s32> intro = std::vector<s32>(16, 0); /* 64 header bytes, then the intro words */
	std::vector<prop> props = std::vector<prop>(16);
	std::vector<chrdata> slots = std::vector<chrdata>(8);
	std::vector<s16> chrnums = std::vector<s16>(8, -1), chrindexes = std::vector<s16>(8, -1);
	std::unique_ptr<player> others[PLAYERS - 1];
	mpchrconfig configs[PARTICIPANTS] = {};
	prop botprops[SIMULANTS] = {};
	std::vector<chrdata> bots = std::vector<chrdata>(SIMULANTS);

	/* shift moves the arena along x and z (-3000 centres it on the map's origin). */
	explicit Arena(f32 shift = 0)
	{
		SpawnWorld &w = spawnWorldReset();
		w.room({{{shift, 0, shift}}}, {{{shift + 6000, 1000, shift + 6000}}});
		for (const f32 z : {1500.0f, 4500.0f}) {
			for (const f32 x : {1500.0f, 4500.0f}) {
				intro.insert(intro.end(), {0, w.addPad({{{shift + x, 0, shift + z}}}, 1), 0});
			}
		}
		intro.insert(intro.end(), {1, WEAPON_K7AVENGER, -1, 0, 12});
		w.install();
		g_AxCreditsData = (u8 *)intro.data();
		g_SetupBlockSize = (u32)(intro.size() * 4);
		g_StageSetup.intro = intro.data() + 16;
		strcpy(g_MissionConfig.stage_id, "qv:arena");

		propFixtureAdopt(props.data(), (s32)props.size(), g_Vars.roomcount);
		for (chrdata &c : slots) {
			c.chrnum = -1;
		}
		g_ChrSlots = slots.data();
		g_NumChrSlots = (s32)slots.size();
		g_Chrnums = chrnums.data();
		g_ChrIndexes = chrindexes.data();
		g_NumChrs = 0;

		for (s32 i = 1; i < PLAYERS; i++) {
			others[i - 1].reset(new player());
			g_Vars.players[i] = others[i - 1].get();
		}
		g_Vars.mplayerisrunning = 1;
		g_Vars.normmplayerisrunning = 1;
		const char *names[PARTICIPANTS] = {"Ana\n", "Bob\n", "Cyd\n", "Dee\n", "Sim1\n", "Sim2\n"};
		for (s32 i = 0; i < PARTICIPANTS; i++) {
			strcpy(configs[i].name, names[i]);
			g_MpAllChrConfigPtrs[i] = &configs[i];
		}
		g_MpNumChrs = PARTICIPANTS;
		for (s32 i = 0; i < 8; i++) {
			g_Vars.playerstats[i] = {};
			g_Vars.playerstats[i].mpindex = i;
			g_Vars.playerstats[i].fastest2kills = 0x7fffffff;
			g_Vars.playerstats[i].shortestlife = 0x7fffffff;
		}
		for (s32 i = 0; i < PLAYERS; i++) {
			player *p = g_Vars.players[i];
			p->lastkilltime60 = p->lastkilltime60_2 = p->lastkilltime60_3 = p->lastkilltime60_4 = -1;
		}
		for (s32 k = 0; k < SIMULANTS; k++) {
			botprops[k].type = PROPTYPE_CHR;
			botprops[k].chr = &bots[k];
			memset(botprops[k].rooms, -1, sizeof(botprops[k].rooms));
			bots[k].prop = &botprops[k];
			g_MpBotChrPtrs[k] = &bots[k];
		}
		g_BotCount = SIMULANTS;
	}

	~Arena()
	{
		for (s32 i = 1; i < MAX_PLAYERS; i++) {
			g_Vars.players[i] = nullptr;
		}
		g_Vars.players[0]->prop = nullptr;
		for (chrdata *&c : g_MpBotChrPtrs) {
			c = nullptr;
		}
		for (mpchrconfig *&c : g_MpAllChrConfigPtrs) {
			c = nullptr;
		}
		g_MpNumChrs = 0;
		g_BotCount = 0;
		g_ChrSlots = nullptr;
		g_NumChrSlots = 0;
		g_Chrnums = g_ChrIndexes = nullptr;
		g_NumChrs = 0;
		propFixtureRelease();
		g_AxCreditsData = nullptr;
		g_SetupBlockSize = 0;
		g_StageSetup.intro = nullptr;
		g_MissionConfig.stage_id[0] = '\0';
		g_NumSpawnPoints = 0;
		spawnPoolReset();
		setCurrentPlayerNum(0);
	}

	/*
	 * The stage load's share: each player's defaults and reset, the
	 * match-start assignment, then each player's spawn. The simulants stand
	 * on the points the assignment kept for them (their own spawn takes
	 * them so); reshape, when given, changes the pool before the assignment.
	 */
	void load(const std::function<void(spawn_pool_t *)> &reshape = nullptr)
	{
		for (s32 i = 0; i < PLAYERS; i++) {
			setCurrentPlayerNum(i);
			playerLoadDefaults();
			playerReset();
		}
		if (reshape) {
			reshape(spawnPoolGet());
		}
		mpOrchestrateMatchStartSpawns();
		const spawn_pool_t *pool = spawnPoolGet();
		for (s32 k = 0; k < SIMULANTS; k++) {
			const s32 idx = g_MpOrchestrateBotPoolIdx[k];
			if (idx >= 0 && idx < pool->count) {
				botprops[k].pos = pool->points[idx].pos;
				botprops[k].rooms[0] = pool->points[idx].room;
			}
		}
		for (s32 i = 0; i < PLAYERS; i++) {
			setCurrentPlayerNum(i);
			playerSpawn();
		}
		setCurrentPlayerNum(0);
	}

	/* Every participant's position: the players', then the simulants'. */
	std::vector<coord> positions() const
	{
		std::vector<coord> out;
		for (s32 i = 0; i < PLAYERS; i++) {
			out.push_back(g_Vars.players[i]->prop->pos);
		}
		for (const prop &b : botprops) {
			out.push_back(b.pos);
		}
		return out;
	}

	/* The pool point standing at pos (x and z), or -1. */
	static s32 poolIndexAt(const coord &pos)
	{
		const spawn_pool_t *pool = spawnPoolGet();
		for (s32 j = 0; j < pool->count; j++) {
			if (flatDist(pool->points[j].pos, pos) < 0.01f) {
				return j;
			}
		}
		return -1;
	}
};

} // namespace

TEST(PlayerMatch, EveryParticipantStartsOnItsOwnPoolPointAtTheSpacingApart)
{
	Arena a;
	LogMark mark;
	a.load();

	EXPECT_EQ(4, g_NumSpawnPoints) << "the four declared pads, fewer than six participants need";
	EXPECT_EQ(4u, mark.count("SPAWN: MP initial placement deferred to orchestrator (temp)"));
	EXPECT_EQ(4u, mark.count("SPAWN.ORCH: apply player "));
	EXPECT_EQ(1u, mark.count("SPAWN.ORCH: done participants=6 pool=18 sectors=1 teams_mask=0x"));
	EXPECT_EQ(0u, mark.count("SPAWN.ORCH: RELAX")) << "the pool's points already keep the spacing";
	ASSERT_TRUE(spawnPoolIsReady());
	const spawn_pool_t *pool = spawnPoolGet();
	// 16 at least, and two more for an arena 6000 wide.
	EXPECT_EQ(18, pool->needed);
	EXPECT_EQ(18, pool->count);
	EXPECT_LE(pool->max_layer_used, 3) << "the declared pads and the grid filled it: every point kept the spacing";

	coord lo, hi;
	s32 valid = 0;
	spawnPoolComputeAABB(&lo, &hi, &valid);
	const f32 spacing = spawnPoolComputeMinSpacing(&lo, &hi, pool->needed);
	EXPECT_NEAR(8485.28f / 36, spacing, 0.1f) << "the box's diagonal over twice the needed count";

	const std::vector<coord> at = a.positions();
	std::set<s32> points;
	for (s32 i = 0; i < PARTICIPANTS; i++) {
		const s32 j = Arena::poolIndexAt(at[i]);
		EXPECT_GE(j, 0) << "participant " << i << " at (" << at[i].x << "," << at[i].z << ")";
		points.insert(j);
		for (s32 k = 0; k < i; k++) {
			EXPECT_GE(flatDist(at[i], at[k]), spacing) << "participants " << k << " and " << i;
		}
	}
	EXPECT_EQ((size_t)PARTICIPANTS, points.size()) << "six distinct start points";
	for (s32 i = 0; i < PLAYERS; i++) {
		const player *p = g_Vars.players[i];
		EXPECT_EQ(0, p->isdead);
		EXPECT_FLOAT_EQ(159, p->prop->pos.y) << "player " << i << ": the eye above the arena's floor";
		EXPECT_EQ(1, p->prop->rooms[0]);
	}
}

/* Teams on, three a team: each team starts in a zone of its own, the zones far apart. */
TEST(PlayerMatch, TwoTeamsStartInZonesOfTheirOwn)
{
	Arena a;
	LogMark mark;
	g_MpSetup.options |= 0x2;
	a.load([&](spawn_pool_t *) {
		for (s32 i = 0; i < PLAYERS; i++) {
			g_Vars.players[i]->prop->chr->team = i < 2 ? 0x1 : 0x2;
		}
		a.bots[0].team = 0x1;
		a.bots[1].team = 0x2;
	});
	g_MpSetup.options &= ~0x2u;
	EXPECT_EQ(1u, mark.count("SPAWN.ORCH: done participants=6 pool=18 sectors=2 teams_mask=0x3"));
	const std::vector<coord> at = a.positions();
	const s32 team[PARTICIPANTS] = {0, 0, 1, 1, 0, 1};
	coord mean[2] = {};
	for (s32 i = 0; i < PARTICIPANTS; i++) {
		mean[team[i]].x += at[i].x / 3;
		mean[team[i]].z += at[i].z / 3;
	}
	EXPECT_GT(flatDist(mean[0], mean[1]), 3000.0f) << "the zones lie far apart in an arena 6000 wide";
	for (s32 i = 0; i < PARTICIPANTS; i++) {
		EXPECT_LT(flatDist(at[i], mean[team[i]]), flatDist(at[i], mean[1 - team[i]])) << "participant " << i;
	}
}

/* On an arena centred on the map's origin, the point by the origin (the nearest to the middle, where a lone team
 * gathers) is taken only when nothing else is left; with fewer points than participants the players come first,
 * and those left over get none (the simulants then choose a live spawn point). */
TEST(PlayerMatch, TheAssignmentShunsTheOriginAndLeavesTheLastWithoutAPoint)
{
	const auto reshape = [](s32 count) {
		return [count](spawn_pool_t *pool) {
			const coord at[] = {{{40, 0, 40}}, {{{-2000, 0, -2000}}}, {{{2000, 0, 2000}}}, {{{-2000, 0, 2000}}},
				{{{2000, 0, -2000}}}, {{{0, 0, 2500}}}, {{{0, 0, -2500}}}};
			for (s32 i = 0; i < count; i++) {
				pool->points[i] = {};
				pool->points[i].pos = at[i];
				pool->points[i].room = 1;
				pool->points[i].source_pad = -1;
			}
			pool->count = count;
		};
	};
	{
		Arena a(-3000);
		LogMark mark;
		a.load(reshape(7));
		EXPECT_EQ(0u, mark.count("SPAWN.ORCH: RELAX"));
		for (const coord &c : a.positions()) {
			EXPECT_GT(hypotf(c.x, c.z), 85.0f) << "at (" << c.x << "," << c.z << ")";
		}
	}
	{
		Arena a(-3000);
		LogMark mark;
		a.load(reshape(3));
		EXPECT_EQ(1u, mark.count("SPAWN.ORCH: participants 6 > pool 3 - truncating"));
		EXPECT_EQ(3u, mark.count("SPAWN.ORCH: no pool slot for part "));
		EXPECT_EQ(3u, mark.count("SPAWN.ORCH: apply player ")) << "players 0 to 2, on the three points";
		EXPECT_EQ(0u, mark.count("SPAWN.ORCH: apply player 3 "));
		EXPECT_EQ(-1, g_MpOrchestrateBotPoolIdx[0]);
		EXPECT_EQ(-1, g_MpOrchestrateBotPoolIdx[1]);
		EXPECT_EQ(1u, mark.count("SPAWN.ORCH: done participants=6 pool=3"));
	}
}

// On a client the server numbered 2, which numbers its own player 0 and the server's player 0 as 2, every player
// starts on the point the server gives it: the assignment goes by the server's numbers.
TEST(PlayerMatch, AClientStartsEveryPlayerOnThePointTheServerGivesIt)
{
	std::vector<coord> server;
	{
		Arena a;
		a.load();
		server = a.positions();
	}
	{
		Arena a;
		netClientResetAll();
		g_NetMode = NETMODE_CLIENT;
		for (s32 i = 0; i < PLAYERS; i++) {
			g_NetClients[i].state = CLSTATE_GAME;
			g_NetClients[i].playernum = (u8)i;
		}
		g_NetLocalClient = &g_NetClients[2];
		netPlayersAllocate();
		ASSERT_EQ(2, netLocalPlayerSlot(0));
		a.load();
		const std::vector<coord> client = a.positions();
		for (s32 i = 0; i < PLAYERS; i++) {
			const s32 theirs = i == 0 ? 2 : i == 2 ? 0 : i;
			EXPECT_LT(flatDist(client[i], server[theirs]), 1.0f) << "this machine's player " << i;
		}
	}
	g_NetMode = NETMODE_NONE;
	netClientResetAll();
	g_NetLocalClient = nullptr;
}

TEST(PlayerMatch, AKillFeedsTheStatisticsAndTheVictimLivesAgainFarFromEverybody)
{
	Arena a;
	a.load();
	player *killer = g_Vars.players[0], *victim = g_Vars.players[3];
	const coord start = victim->prop->pos;
	// Both walked from their start points; the killer holds the intro's gun.
	killer->prop->pos = {{{3800, 159, 3800}}};
	const coord deathpos = {{{4200, 159, 4200}}};
	victim->prop->pos = deathpos;
	killer->gunctrl.weaponnum = WEAPON_K7AVENGER;
	victim->prop->chr->lastattacker = killer->prop->chr;

	const char *keys[] = {"kills.total", "kills.vs_player", "kills.weapon.k7avenger", "deaths.total",
		"deaths.by_player", "deaths.by_bot"};
	u64 before[6];
	for (s32 i = 0; i < 6; i++) {
		before[i] = statGet(keys[i]);
	}
	killer->varekviewlevtime60 = victim->varekviewlevtime60 = 1800;
	LogMark mark;
	setCurrentPlayerNum(3);
	playerDie(0);

	EXPECT_EQ(1, victim->isdead);
	EXPECT_FLOAT_EQ(deathpos.x, victim->posdie.x);
	EXPECT_FLOAT_EQ(deathpos.z, victim->posdie.z);
	EXPECT_EQ(1u, mark.count("KILLFEED: push aplayernum=0 vplayernum=3 a='Ana' v='Dee' ampchr="));
	const u64 added[6] = {1, 1, 1, 1, 1, 0};
	for (s32 i = 0; i < 6; i++) {
		EXPECT_EQ(before[i] + added[i], statGet(keys[i])) << keys[i];
	}
	EXPECT_EQ(1, g_Vars.playerstats[0].killcount);
	EXPECT_EQ(1u, killer->killsthislife);
	EXPECT_EQ(1u, victim->deathcount);
	EXPECT_EQ(1, a.configs[0].killcounts[3]);
	EXPECT_EQ(1, a.configs[3].numdeaths);

	// The next life, a few frames on.
	g_Vars.lvframenum = 200;
	g_Vars.lvframe60 = 1900;
	victim->dostartnewlife = 1;
	playerStartNewLife();
	EXPECT_EQ(0, victim->isdead);
	EXPECT_EQ(0, victim->dostartnewlife);
	EXPECT_FLOAT_EQ(1.0f, victim->varekhealth);
	EXPECT_EQ(1u, mark.count("SPAWN.TIER: T1_OPTIMAL respawn pool["));

	const coord reborn = victim->prop->pos;
	ASSERT_GE(Arena::poolIndexAt(reborn), 0) << "(" << reborn.x << "," << reborn.z << ")";
	EXPECT_EQ(1, victim->prop->rooms[0]);
	EXPECT_FLOAT_EQ(159, reborn.y);
	EXPECT_GE(flatDist(reborn, deathpos), 1000.0f);
	EXPECT_GE(flatDist(reborn, start), 1000.0f);
	// The farthest of the pool's points from its nearest other participant.
	std::vector<coord> others = a.positions();
	others.erase(others.begin() + 3);
	const auto nearest = [&](const coord &p) {
		f32 d = 1e9f;
		for (const coord &o : others) {
			d = fminf(d, flatDist(p, o));
		}
		return d;
	};
	f32 best = 0;
	const spawn_pool_t *pool = spawnPoolGet();
	for (s32 j = 0; j < pool->count; j++) {
		best = fmaxf(best, nearest(pool->points[j].pos));
	}
	EXPECT_FLOAT_EQ(best, nearest(reborn));

	// Simulant 2 (match index 5) kills Bob: a death by a simulant, and no player's kill.
	g_Vars.players[1]->prop->chr->lastattacker = &a.bots[1];
	setCurrentPlayerNum(1);
	playerDie(0);
	EXPECT_EQ(1u, mark.count("KILLFEED: push aplayernum=5 vplayernum=1 a='Sim2' v='Bob' ampchr="));
	EXPECT_EQ(before[5] + 1, statGet("deaths.by_bot"));
	EXPECT_EQ(before[4] + 1, statGet("deaths.by_player"));
	EXPECT_EQ(before[0] + 1, statGet("kills.total"));
	EXPECT_EQ(1, a.configs[5].killcounts[1]);
	g_Vars.lvframenum = 0;
	g_Vars.lvframe60 = 0;
}
