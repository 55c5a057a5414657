// The player's frame on the movement fixture's stage: the kill plane under
// the world mesh and the forced death, the end of a played-out death (solo,
// training, co-op, counter-op, network client), mission time, co-op buddies
// and the collision geometry.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "bmove_fixture.h"
#include "framesvc.h"
#include "game/eyespy.h"
#include "game/player_tick.h"
#include "launchsvc.h"
#include "lib/mesh.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "player_tick_fakes.h"

extern "C" {
extern u8 g_NetGameMode;
extern s32 g_NetMode;
}

namespace {

struct BuddySpawn {
	s32 body, head;
	f32 angle;
};
// Filled by the wrapped spawn function below and emptied in SetUp, so a test counts only the
// spawns of its own frames.
std::vector<BuddySpawn> g_BuddySpawns;

} // namespace

// The linker's --wrap option sends calls of chrSpawnAtCoord here. The wrapper keeps body, head and
// angle for the tests and returns null, so no character is made and the caller has to go on
// without a prop.
extern "C" struct prop *__wrap_chrSpawnAtCoord(s32 bodynum, s32 headnum, coord *pos, RoomNum *rooms, f32 angle,
	u8 *ailist, u32 spawnflags)
{
	(void)pos, (void)rooms, (void)ailist, (void)spawnflags;
	g_BuddySpawns.push_back({bodynum, headnum, angle});
	return nullptr;
}

namespace {

using qvtest::BmoveWorld;
using qvtest::bmoveCalls;

/* The fixture's player in normal play with control, on a solo stage that is not the training stage. */
class PlayerTick : public ::testing::Test {
protected:
	BmoveWorld w;
	// Copied after w is constructed, since members initialise in declaration order, and before
	// SetUp empties the mesh. TearDown puts this copy back.
	meshgrid savedmesh = g_WorldMesh;

	void SetUp() override
	{
		g_Vars.stagenum = 0x09;
		g_Vars.tickmode = TICKMODE_NORMAL;
		// -1 stands for no such player; 0 would be a valid player number and turn the solo set-up
		// into another game type.
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		g_Vars.mplayerisrunning = 0;
		g_Vars.normmplayerisrunning = 0;
		qvtest::g_PlayerTickStageEnds = 0;
		g_NetMode = 0;
		g_NetGameMode = 0;
		// Without a ready mesh the kill plane lies at -10000, so tests that give no mesh of their
		// own stay well above it.
		g_WorldMesh.ready = 0;
		g_WorldMesh.numtris = 0;
		g_BuddySpawns.clear();
	}

	void TearDown() override
	{
		g_WorldMesh = savedmesh;
		g_MissionConfig.iscoop = 0;
		g_Vars.numaibuddies = 0;
		g_Vars.aibuddiesspawned = 0;
	}

	// Runs one frame of the given length in quarters of a 60 Hz frame: the default 4 makes
	// diffframe60freal 1.0, and 8 makes it 2.0. The clock moves first because the player's frame
	// works from the updated times.
	void tick(s32 lvupdate240 = 4)
	{
		qvtest::chrStageAdvanceClock(lvupdate240);
		g_Vars.diffframe60freal = lvupdate240 / 4.0f;
		playerTick(1);
	}
};

TEST_F(PlayerTick, KillPlaneLiesFarBelowTheWorldMeshOrAtMinusTenThousandWithout)
{
	// The two filled meshes show both sides of the choice between 2000 and six spans, whichever is
	// greater. For -50..50 six spans are only 600, so the plane is -50 - 2000 = -2050; for 0..1000
	// they are 6000, so it is 0 - 6000.
	struct Case {
		s32 ready, numtris;
		f32 miny, maxy, plane;
	} cases[] = {
		{0, 0, 0, 0, -10000},
		{1, 0, -50, 50, -10000},     // ready but empty
		{1, 12, -50, 50, -2050},     // a span of 100: 2000 below
		{1, 12, 0, 1000, -6000},     // a span of 1000: six spans below
	};
	for (const Case &c : cases) {
		g_WorldMesh.ready = c.ready;
		g_WorldMesh.numtris = c.numtris;
		g_WorldMesh.miny = c.miny;
		g_WorldMesh.maxy = c.maxy;
		EXPECT_FLOAT_EQ(c.plane, playerGetKillPlaneY()) << c.miny << ".." << c.maxy;
	}
}

TEST_F(PlayerTick, PlayerBelowTheKillPlaneDiesWithTheLineOnlyInNormalPlay)
{
	// A span of 100 from 0 puts the plane at -2000, so the first two rows stand one unit on either
	// side of it. The last two are far below and are spared only by the tick mode or by being dead
	// already.
	g_WorldMesh.ready = 1;
	g_WorldMesh.numtris = 2;
	g_WorldMesh.miny = 0;
	g_WorldMesh.maxy = 100;

	struct Case {
		s32 tickmode, isdead;
		f32 y;
		s32 deaths;
	} cases[] = {
		{TICKMODE_NORMAL, 0, -1999, 0},
		{TICKMODE_NORMAL, 0, -2001, 1},
		{TICKMODE_OPENING, 0, -5000, 0},
		{TICKMODE_NORMAL, 1, -5000, 0},
	};
	for (const Case &c : cases) {
		bmoveCalls().deaths = 0;
		g_Vars.tickmode = c.tickmode;
		w.p->isdead = c.isdead;
		// Keeps the row with a dead player short of a played-out death, so that the stage end
		// stays out of this test.
		w.p->redbloodfinished = 0;
		w.p->prop->pos.y = c.y;
		LogMark mark;
		playerTick(1);
		EXPECT_EQ(c.deaths, bmoveCalls().deaths) << "mode " << c.tickmode << " y " << c.y;
		const auto lines = mark.matching("KILLPLANE:");
		// Must stop the test on a mismatch, because lines[0] is read next.
		ASSERT_EQ((size_t)c.deaths, lines.size());
		if (c.deaths) {
			EXPECT_NE(std::string::npos, lines[0].find("KILLPLANE: player 0 at Y=-2001.0 below killplane=-2000.0, "
				"forcing death")) << lines[0];
		}
	}
}

TEST_F(PlayerTick, SelfKillDeviceKillsByThePlayerItself)
{
	w.p->devicesactive = DEVICE_SUICIDEPILL;
	tick();
	ASSERT_EQ(1u, bmoveCalls().shooters.size());
	EXPECT_EQ(0, bmoveCalls().shooters[0]);
}

TEST_F(PlayerTick, PlayedOutDeathEndsTheStageAsTheGameTypeSays)
{
	player other{};
	// The two client rows differ only in netgame: with 1 the client leaves the stage end to the
	// server, with 0 it ends the stage itself. The co-op rows differ only in the partner, whose
	// death is needed as well.
	struct Case {
		const char *name;
		s32 stagenum, mp, coop, anti, netmode, netgame;
		bool otherdead;
		s32 ends;
	} cases[] = {
		{"solo", 0x09, 0, -1, -1, 0, 0, false, 1},
		{"training stage", STAGE_TRAINING, 0, -1, -1, 0, 0, false, 0},
		{"network client in co-op", 0x09, 0, -1, -1, 2, 1, false, 0},
		{"network client alone", 0x09, 0, -1, -1, 2, 0, false, 1},
		{"co-op, partner alive", 0x09, 1, 1, -1, 0, 0, false, 0},
		{"co-op, partner dead", 0x09, 1, 1, -1, 0, 0, true, 1},
		{"counter-op main player", 0x09, 1, -1, 1, 0, 0, false, 1},
	};
	for (const Case &c : cases) {
		qvtest::g_PlayerTickStageEnds = 0;
		g_Vars.stagenum = c.stagenum;
		g_Vars.mplayerisrunning = c.mp;
		g_Vars.coopplayernum = c.coop;
		g_Vars.antiplayernum = c.anti;
		g_NetMode = c.netmode;
		g_NetGameMode = (u8)c.netgame;
		g_Vars.varek = w.p;
		g_Vars.coop = c.coop >= 0 ? &other : nullptr;
		// One bool sets all three flags, so a dead partner is one whose death has also played out.
		other.isdead = other.redbloodfinished = other.deathanimfinished = c.otherdead;
		w.p->isdead = 1;
		w.p->redbloodfinished = 1;
		w.p->deathanimfinished = 1;
		LogMark mark;
		tick();
		EXPECT_EQ(c.ends, qvtest::g_PlayerTickStageEnds) << c.name;
		EXPECT_EQ(c.netmode == 2 && c.netgame ? 1u : 0u,
			mark.count("NET: client suppressing mainEndStage on death (waiting for server)")) << c.name;
	}
	// The pointer leads to a local of this test and TearDown does not clear it, so it must go
	// before the test returns.
	g_Vars.coop = nullptr;
	g_Vars.varek = nullptr;
}

TEST_F(PlayerTick, DeathNotYetPlayedOutLeavesTheStageRunning)
{
	w.p->isdead = 1;
	w.p->redbloodfinished = 1;
	// The one flag that differs from the solo row above, where the stage ends.
	w.p->deathanimfinished = 0;
	tick();
	EXPECT_EQ(0, qvtest::g_PlayerTickStageEnds);
}

TEST_F(PlayerTick, MissionTimeRunsInTheOpeningAndNormalPlayOnly)
{
	const s32 modes[] = {TICKMODE_OPENING, TICKMODE_NORMAL, TICKMODE_WARP, TICKMODE_AUTOWALK};
	// Paired with modes by index. Each tick of 8 quarter frames is worth 2 units of mission time
	// where the time runs.
	const s32 advances[] = {2, 2, 0, 0};
	for (s32 i = 0; i < 4; i++) {
		g_Vars.tickmode = modes[i];
		w.p->autocontrol_aimpad = 0;
		// The mission time carries over from row to row, so only the difference tells what this
		// mode did.
		const s32 before = w.p->varekviewlevtime60;
		tick(8);
		EXPECT_EQ(advances[i], w.p->varekviewlevtime60 - before) << "mode " << modes[i];
	}
}

TEST_F(PlayerTick, CoopBuddiesAppearFromTheTwentyFirstFrameAndOnlyOnce)
{
	g_MissionConfig.iscoop = 1;
	g_Vars.numaibuddies = 1;
	g_Vars.aibuddiesspawned = 0;
	w.p->vv_theta = 90;
	g_Vars.lvframenum = 19;
	tick(); // frame 20
	EXPECT_TRUE(g_BuddySpawns.empty());
	tick(); // frame 21
	ASSERT_EQ(1u, g_BuddySpawns.size());
	EXPECT_EQ(86, g_BuddySpawns[0].body);
	EXPECT_EQ(62, g_BuddySpawns[0].head);
	// Half of 90 is 45, and 45 * 0.017450513 is about 0.785.
	EXPECT_NEAR(0.5f * 90 * 0.017450513f, g_BuddySpawns[0].angle, 1e-5);
	tick();
	tick();
	// The spawn returned null, yet it is not tried again in later frames.
	EXPECT_EQ(1u, g_BuddySpawns.size());
}

TEST_F(PlayerTick, CutsceneRecallsADeployedDroneAndTurnsItsDeviceOff)
{
	eyespy drone{};
	drone.deployed = 1;
	drone.active = 1;
	w.p->eyespy = &drone;
	w.p->devicesactive = DEVICE_EYESPY;
	tick();
	EXPECT_EQ(CAMERAMODE_EYESPY, w.p->cameramode) << "the drone has the view";
	EXPECT_FLOAT_EQ(120, w.p->fovy);
	EXPECT_EQ(-40, w.p->invdowntime);

	g_Vars.tickmode = TICKMODE_CUTSCENE;
	tick();
	EXPECT_EQ(0, drone.deployed);
	EXPECT_EQ(1, drone.held);
	EXPECT_EQ(0, drone.active);
	EXPECT_EQ(0u, w.p->devicesactive & DEVICE_EYESPY);
	// The drone is a local, so the player must not keep its address.
	w.p->eyespy = nullptr;
}

TEST_F(PlayerTick, CollisionGeometryFollowsTheMoveModeAndTheShotSwitch)
{
	player *p = w.p;
	// The feet are at 100. Head height 172 less the crouch offset of 150 leaves 22, under the
	// minimum of 80, so the top comes to 100 + 80 = 180.
	p->vv_manground = 100;
	p->vv_headheight = 172;
	p->crouchoffsetrealsmall = -150;
	p->varek2.radius = 30;
	p->varekperimenabled = 1;

	// Crouched in walk mode the top is held at 80 above the feet.
	playerUpdatePerimInfo();
	EXPECT_EQ(GEOTYPE_CYL, p->periminfo.header.type);
	EXPECT_EQ(0x14, p->periminfo.header.flags);
	EXPECT_FLOAT_EQ(100, p->periminfo.ymin);
	EXPECT_FLOAT_EQ(180, p->periminfo.ymax);
	f32 radius, ymax, ymin;
	playerGetBbox(p->prop, &radius, &ymax, &ymin);
	EXPECT_FLOAT_EQ(30, radius);
	// The box starts 30 above the cylinder's own bottom of 100, while both share the top at 180.
	EXPECT_FLOAT_EQ(130, ymin);
	EXPECT_FLOAT_EQ(180, ymax);

	u8 *start, *end;
	g_Vars.useperimshoot = 0;
	ASSERT_EQ(1, playerUpdateGeometry(p->prop, &start, &end));
	EXPECT_EQ((u8 *)&p->periminfo, start);
	EXPECT_EQ(start + sizeof(geocyl), end);

	// The switch selects a second cylinder of half the radius, 15 for 30, and leaves periminfo as
	// it was.
	g_Vars.useperimshoot = 1;
	ASSERT_EQ(1, playerUpdateGeometry(p->prop, &start, &end));
	EXPECT_EQ((u8 *)&p->perimshoot, start);
	EXPECT_FLOAT_EQ(15, p->perimshoot.radius);
	EXPECT_FLOAT_EQ(30, p->periminfo.radius);
	g_Vars.useperimshoot = 0;

	// A dead player in a multiplayer game gives no geometry: the result is 0 and both pointers are
	// nulled, not left at their earlier values.
	g_Vars.mplayerisrunning = 1;
	p->isdead = 1;
	EXPECT_EQ(0, playerUpdateGeometry(p->prop, &start, &end));
	EXPECT_EQ(nullptr, start);
	EXPECT_EQ(nullptr, end);
	p->isdead = 0;
	g_Vars.mplayerisrunning = 0;

	playerSetPerimEnabled(p->prop, 0);
	EXPECT_EQ(0, playerUpdateGeometry(p->prop, &start, &end));
}

struct RunResult {
	u64 seed;
	coord pos;
	f32 theta;
	s32 explosions;
	// Floats are compared exactly on purpose: two equal runs must agree to the last bit, and the
	// seed shows even one extra random draw.
	bool operator==(const RunResult &o) const
	{
		return seed == o.seed && pos.x == o.pos.x && pos.y == o.pos.y && pos.z == o.pos.z && theta == o.theta;
	}
};

/* One scripted run: walk and turn with explosions round the player, from the same seed. */
RunResult s_scriptedRun(void)
{
	BmoveWorld w;
	g_Vars.stagenum = 0x09;
	g_Vars.tickmode = TICKMODE_NORMAL;
	g_PlayerInvincible = 0;
	// Seeded before the explosions start, so their draws begin from the same state in both runs.
	rngSetSeed(1234);
	qvtest::bmoveScript().digitalstepforward = 1;
	playerSurroundWithExplosions(3);
	for (s32 i = 0; i < 120; i++) {
		qvtest::chrStageAdvanceClock(4);
		g_Vars.diffframe60freal = 1;
		// Set anew each frame, so the turn does not hang on what the last frame left in it.
		w.p->speedtheta = 0.3f;
		playerTick(1);
	}
	w.p->varekexploding = 0;
	return {g_RngSeed, w.p->prop->pos, w.p->vv_theta, w.p->varekcurexplode};
}

TEST(PlayerTickRuns, TwoRunsOfOneScriptEndAlike)
{
	const RunResult a = s_scriptedRun();
	const RunResult b = s_scriptedRun();
	EXPECT_TRUE(a == b) << a.pos.x << "," << a.pos.z << " vs " << b.pos.x << "," << b.pos.z;
	// The value compared is one above the seed of 1234 given at the start, the state of a
	// generator nothing has drawn from.
	EXPECT_NE(1235u, a.seed) << "the explosions drew from the main generator";
	EXPECT_GT(a.pos.z, 520) << "the script walked";
}

} // namespace
