// The per-stage player reset in the analytic world (spawn_world.h): the
// intro commands of a small setup block (two spawn pads, a weapon pair,
// ammunition, outfit, watch, credits, unknown kinds), the bounds of the
// intro walk, the spawn-point fallbacks of a match, the wall probe, a pad
// over the void, the pool's needed count and the intro's eyespy drone.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "spawn_world.h"
#include "framesvc.h"
#include "net.h"
#include "game/bg.h"
#include "game/eyespy.h"
#include "game/player_tick.h"
#include "game/playerspawn.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"

using namespace qvtest;

/* The warp latch and the intro skip state are the frame library's, which this program does not link. */
extern "C" {
u32 var8007073c;
u32 var8007074c;
}

namespace {

/* A setup block: 64 header bytes, then the intro words. */
struct IntroBlock {
	std::vector<s32> words = std::vector<s32>(16, 0);

	IntroBlock &cmd(std::initializer_list<s32> w)
	{
		words.insert(words.end(), w);
		return *this;
	}
	/* Installs it as the stage's setup and intro. */
	void install()
	{
		g_AxCreditsData = (u8 *)words.data();
		g_SetupBlockSize = (u32)(words.size() * 4);
		g_StageSetup.intro = words.data() + 16;
	}
};

/* Room 1: x, z 0..2000, 300 high; pads 0 (500, 0, 500) and 1 (1500, 0, 1500), both looking +x. */
SpawnWorld &twoPadRoom()
{
	SpawnWorld &w = spawnWorldReset();
	w.room({{{0, 0, 0}}}, {{{2000, 300, 2000}}});
	w.addPad({{{500, 0, 500}}}, 1, {{{1, 0, 0}}});
	w.addPad({{{1500, 0, 1500}}}, 1, {{{1, 0, 0}}});
	w.install();
	return w;
}

} // namespace

TEST(PlayerReset, SoloStartsOnTheFirstIntroPadWithTheIntroCommands)
{
	SpawnWorld &w = twoPadRoom();
	IntroBlock b;
	b.cmd({0, 1, 0})        // spawn pad 1
		.cmd({0, 0, 0})     // spawn pad 0
		.cmd({1, 2, 3, 0})  // the weapon pair
		.cmd({1, 4, -1, 1}) // not a starting weapon
		.cmd({2, 1, 50, 0}) // ammunition
		.cmd({5, 12})       // outfit
		.cmd({7, 13, 45})   // watch 13:45
		.cmd({8, 8})        // credits at byte 8 of the block
		.cmd({40})          // an unknown kind: one word
		.cmd({6, 0, 0, 0, 0, 0, 0, 0, 0, 0}).cmd({3, 0, 0, 0, 0, 0, 0, 0}).cmd({9, 0, 0}) // skipped by their lengths
		.cmd({12});
	b.install();
	playerLoadDefaults();
	g_CutsceneFrameOverrun240 = 77; // left by the last stage's cutscene
	var8007073c = 2;                // and its warp latch
	var8007074c = 2;                // and a skipped intro's fade
	LogMark mark;
	playerReset();
	player &p = spawnPlayer();

	EXPECT_EQ(0, g_CutsceneFrameOverrun240);
	EXPECT_EQ(0u, var8007073c);
	EXPECT_EQ(0u, var8007074c) << "the AI fade commands fade again on the new stage";
	EXPECT_EQ(1, g_NumSpawnPoints) << "a solo player's list is cut to the first intro pad";
	EXPECT_EQ(1, g_SpawnPoints[0]);
	EXPECT_EQ(2, g_DefaultWeapons[0]);
	EXPECT_EQ(3, g_DefaultWeapons[1]);
	EXPECT_EQ((std::vector<std::pair<s32, s32>>{{2, 3}, {WEAPON_UNARMED, -1}}), w.given);
	EXPECT_EQ((std::vector<std::pair<s32, s32>>{{1, 50}}), w.ammo);
	EXPECT_EQ(12u, p.varektype);
	EXPECT_FLOAT_EQ(45 * 3600 + 1 * 216000, p.varekwatchtime60);
	EXPECT_EQ(g_AxCreditsData + 8, g_CurrentAxCreditsData);

	EXPECT_EQ(1u, mark.count("GAMELOOP.WEAPON: playernum=0 mission=0x26 INTRO gave R=2 L=3 default=2"));
	EXPECT_EQ(1u, mark.count("SPAWN: pre-ground pos=(1500.0,0.0,1500.0) room=1"));
	EXPECT_FLOAT_EQ(1500, w.campos.x);
	EXPECT_FLOAT_EQ(159, w.campos.y) << "the eye stands the eye height above the ground";
	EXPECT_EQ(1, w.camroom);
	// Facing the pad's look (+x): the facing vector (-sin theta, 0, cos theta) points along +x at 270 degrees.
	EXPECT_NEAR(270.0f, p.vv_theta, 0.1f);
	EXPECT_NEAR(1.0f, p.varek2.unk00.x, 1e-4f);

	s32 body = 0, head = 0;
	playerChooseBodyAndHead(&body, &head, nullptr);
	EXPECT_EQ(91, body) << "outfit 12";
	EXPECT_EQ(8, head);
}

TEST(PlayerReset, BadIntroCommandsAreSkippedWithAWarning)
{
	struct Case {
		std::vector<s32> cmd;
		const char *warning;
	} cases[] = {
		{{1, 96, -1, 0}, "has no weapon definition"},
		{{1, 0, -1, 0}, "has no weapon definition"},
		{{1, 2, 77, 0}, "has no weapon definition"}, // 77 has none in this world
		{{2, 33, 10, 0}, "ammo type 33 out of range"},
		{{2, -1, 10, 0}, "ammo type -1 out of range"},
		{{8, 100000}, "credits offset 100000 outside the credits data"},
	};
	for (const Case &c : cases) {
		SpawnWorld &w = twoPadRoom();
		w.missingWeapons = {77};
		IntroBlock b;
		b.words.insert(b.words.end(), c.cmd.begin(), c.cmd.end());
		b.cmd({12}).install();
		LogMark mark;
		playerReset();
		EXPECT_EQ(1u, mark.count(c.warning)) << c.warning;
		EXPECT_EQ((std::vector<std::pair<s32, s32>>{{WEAPON_UNARMED, -1}}), w.given) << c.warning;
		EXPECT_TRUE(w.ammo.empty()) << c.warning;
		EXPECT_EQ(nullptr, g_CurrentAxCreditsData);
		EXPECT_EQ(WEAPON_UNARMED, g_DefaultWeapons[0]) << "no weapon command counted";
	}
}

TEST(PlayerReset, IntroWalkStopsAtItsCapAndAtTheBlockEnd)
{
	struct Counter {
		s32 n = 0;
		static void fn(void *ctx, s32 kind, const s32 *cmd, s32 words)
		{
			(void)kind;
			(void)cmd;
			(void)words;
			((Counter *)ctx)->n++;
		}
	};
	// Endless: 10001 two-word commands without an end.
	std::vector<s32> endless;
	for (s32 i = 0; i < 10001; i++) {
		endless.insert(endless.end(), {4, 0});
	}
	LogMark mark;
	Counter c;
	EXPECT_EQ(10000, playerWalkIntro((const u8 *)endless.data(), (u32)endless.size() * 4, endless.data(), 10000,
						 Counter::fn, &c));
	EXPECT_EQ(10000, c.n);
	EXPECT_EQ(1u, mark.count("LOAD: playerReset intro loop exceeded 10000 iterations — breaking (cmd type=4"));

	// A ten-word command cut by the block's end is not handed on.
	const s32 cut[] = {0, 3, 0, 6, 1, 2};
	Counter c2;
	EXPECT_EQ(1, playerWalkIntro((const u8 *)cut, sizeof(cut), cut, 10000, Counter::fn, &c2));
	EXPECT_EQ(1, c2.n);
	EXPECT_EQ(1u, mark.count("runs past the setup block"));

	// An intro outside its block is not walked.
	EXPECT_EQ(0, playerWalkIntro((const u8 *)cut, sizeof(cut), endless.data(), 10000, Counter::fn, &c2));
}

TEST(PlayerReset, MatchSpawnPointsFallBackToWaypointsThenPads)
{
	// Every waypoint on pad 0: spacing keeps one point until spacing 0 takes them all, then the sequential rebuild.
	SpawnWorld &w = twoPadRoom();
	for (s32 i = 0; i < 5; i++) {
		w.waypoints.push_back({0, nullptr, 0, 0});
	}
	w.install();
	g_Vars.mplayerisrunning = 1;
	g_Vars.normmplayerisrunning = 1;
	LogMark mark;
	playerReset();
	EXPECT_EQ(1u, mark.count("SPAWN: all 20 pads collapsed to padnum=0 — sequential fallback"));
	EXPECT_EQ(5, g_NumSpawnPoints);
	EXPECT_EQ(1u, mark.count("SPAWN: populated 5 spawn points from 5 navmesh waypoints (adaptive spacing)"));

	// No waypoints and no pad in a room: nothing anywhere, and the player still gets a place.
	SpawnWorld &v = spawnWorldReset();
	v.room({{{0, 0, 0}}}, {{{2000, 300, 2000}}});
	v.addPad({{{500, 0, 500}}}, -1);
	v.install();
	g_Vars.mplayerisrunning = 1;
	g_Vars.normmplayerisrunning = 1;
	LogMark none;
	playerReset();
	EXPECT_EQ(1u, none.count("SPAWN: all fallbacks found 0 valid spawn positions (netmode=0 normmplay=1)"));
	EXPECT_EQ(1u, none.count("LOAD: no spawn points from intro data, using pad 0 fallback"));
	EXPECT_EQ(1u, none.count("SPAWN: pre-ground pos=(500.0,0.0,500.0) room=-1"));
}

TEST(PlayerReset, WallProbeFacesAwayFromNearWalls)
{
	struct Case {
		const char *what;
		Box wall;
		f32 angle;
	} cases[] = {
		{"north (+z)", {{{{800, 0, 1100}}}, {{{1200, 300, 1400}}}}, 3.14159265f},
		{"east (+x)", {{{{1100, 0, 800}}}, {{{1400, 300, 1200}}}}, 1.5707963f},
		{"none", {{{{0, 0, 0}}}, {{{0, 0, 0}}}}, 0},
	};
	for (const Case &c : cases) {
		SpawnWorld &w = spawnWorldReset();
		w.room({{{0, 0, 0}}}, {{{2000, 300, 2000}}});
		w.solids.push_back(c.wall);
		w.install();
		coord pos = {{{1000, 0, 1000}}};
		RoomNum rooms[2] = {1, -1};
		EXPECT_NEAR(c.angle, playerResetWallProbeAngle(&pos, rooms), 1e-3f) << c.what;
	}
}

TEST(PlayerReset, PadOverTheVoidKeepsItsOwnHeight)
{
	SpawnWorld &w = twoPadRoom();
	w.pads[1].pos.y = 100;
	w.holes.push_back({{{{1400, 0, 1400}}}, {{{1600, 0, 1600}}}});
	IntroBlock b;
	b.cmd({0, 1, 0}).cmd({12}).install();
	playerLoadDefaults();
	LogMark mark;
	playerReset();
	EXPECT_EQ(1u, mark.count("SPAWN.INIT: source-authored spawn Y used because no floor hit at pos=(1500,100,1500) room=1"));
	EXPECT_FLOAT_EQ(100, spawnPlayer().vv_ground);
	EXPECT_FLOAT_EQ(100 + 159, w.campos.y);
}

TEST(PlayerReset, PoolAsksForPlayersSimulantsAReserveAndTheSpan)
{
	struct Case {
		s32 netmode, bots;
		f32 width;
		s32 needed;
	} cases[] = {
		{1, 10, 10000, 26}, // 8 + 10 + 4, and floor((10000 - 4000) / 2000) + 1
		{0, 0, 2000, 16},   // a solo machine's match of one player asks for 16
		{1, 40, 2000, 40},  // never above 40
		{0, 12, 4000, 17},  // 1 + 12 + 4, no span bonus at 4000
	};
	for (const Case &c : cases) {
		SpawnWorld &w = spawnWorldReset();
		w.room({{{0, 0, 0}}}, {{{c.width, 300, 2000}}});
		w.install();
		g_Vars.mplayerisrunning = 1;
		g_NetMode = c.netmode;
		g_BotCount = c.bots;
		LogMark mark;
		playerReset();
		const std::vector<std::string> start = mark.matching("SPAWNPOOL: build start");
		ASSERT_EQ(1u, start.size());
		EXPECT_NE(std::string::npos, start[0].find("needed=" + std::to_string(c.needed) + " ")) << start[0];
		EXPECT_TRUE(spawnPoolIsReady());
	}
	g_NetMode = 0;
	g_BotCount = 0;
}

TEST(PlayerReset, StageDefaultsGiveTheStageRowsTheirHealth)
{
	const struct {
		s32 row;
		f32 health;
	} cases[] = {{39, 0.01f}, {0, 0.5f}, {18, 1.0f}};
	for (const auto &c : cases) {
		spawnWorldReset();
		g_StageIndex = c.row;
		playerLoadDefaults();
		EXPECT_FLOAT_EQ(c.health, spawnPlayer().varekhealth) << c.row;
		EXPECT_FLOAT_EQ(159, spawnPlayer().vv_eyeheight);
		EXPECT_FLOAT_EQ(356, spawnPlayer().vv_verta360);
	}
}

TEST(PlayerReset, TheIntroEyespyGivesAHeldDroneOnTheNextPadWithTheStagesVariant)
{
	// The drone's record comes from the stage pool.
	static u8 *heap = (u8 *)calloc(1, 64u << 20);
	mempInit();
	mempSetHeap(heap, 64u << 20);
	mempResetPool(MEMPOOL_STAGE);
	struct Case {
		s32 row;
		u8 mode;
		bool bodyfails;
	} cases[] = {{19, 1, false}, {35, 2, false}, {9, 2, false}, {18, 0, false}, {18, 0, true}};
	f32 lastx = -1;
	for (const Case &c : cases) {
		SpawnWorld &w = spawnWorldReset();
		w.room({{{0, 0, 0}}}, {{{30000, 300, 2000}}});
		for (s32 i = 0; i < 256; i++) {
			w.addPad({{{100.0f * (f32)i + 50, 0, 500}}}, 1);
		}
		w.install();
		w.eyespyBodyFails = c.bodyfails;
		g_StageIndex = c.row;
		IntroBlock b;
		b.cmd({0, 0, 0}).cmd({1, WEAPON_EYESPY, -1, 0}).cmd({12}).install();
		LogMark mark;
		playerReset();
		player &p = spawnPlayer();
		EXPECT_EQ(1u, mark.count(" +eyespy")) << c.row;
		ASSERT_EQ(1u, w.eyespyPads.size()) << c.row;
		// The pad counter runs on across stages (a byte: pad 255 is followed by pad 0).
		const f32 x = w.eyespyPads[0].x;
		if (lastx >= 0) {
			EXPECT_FLOAT_EQ(fmodf(lastx + 100, 25600), x) << c.row;
		}
		lastx = x;
		if (c.bodyfails) {
			EXPECT_EQ(nullptr, p.eyespy) << "no drone body, no eyespy";
			EXPECT_TRUE(w.eyespyStages.empty());
			continue;
		}
		ASSERT_NE(nullptr, p.eyespy) << c.row;
		const eyespy &e = *p.eyespy;
		EXPECT_EQ(&w.eyespyProp, e.prop);
		EXPECT_EQ(1, e.held);
		EXPECT_EQ(0, e.deployed + e.active + e.buttonheld + e.camerabuttonheld + e.hit + e.opendoor);
		EXPECT_FLOAT_EQ(1, e.look.z);
		EXPECT_FLOAT_EQ(1, e.up.y);
		EXPECT_FLOAT_EQ(1, e.costheta);
		EXPECT_FLOAT_EQ(1, e.cosverta);
		EXPECT_EQ(1, e.bobdir);
		EXPECT_EQ(1, e.bobactive);
		EXPECT_EQ(c.mode, e.mode) << c.row;
		EXPECT_EQ(std::vector<s32>{c.row}, w.eyespyStages);

		// A player who has one gets no second; the drone takes its owner's team.
		playerInitEyespy();
		EXPECT_EQ(1u, w.eyespyPads.size());
		prop own = {};
		chrdata body = {};
		own.chr = &body;
		body.team = 0x02;
		p.prop = &own;
		p.eyespy = nullptr;
		playerInitEyespy();
		p.prop = nullptr;
		EXPECT_EQ(0x02, w.eyespyChr.team);
		lastx = w.eyespyPads.back().x;
	}
	mempResetPool(MEMPOOL_STAGE);
	g_StageIndex = 18;
}
