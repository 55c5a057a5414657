// The empty-map test scenario: refused in a network session with the
// "Local sessions only" reason and while another scenario is armed; a launch
// sets up the combat match with no limits and requests a level editor
// session on the training stage; a refused editor start resets the state.
// Swarm launches configure and start a combat match on a multiplayer arena,
// fall back to the base arena, refuse a solo mission's canvas stage, and
// reserve 4096 bots only while a swarm runs.
#include <gtest/gtest.h>

#include <string.h>

#include "assetcatalog.h"
#include "forge.h"
#include "framesvc.h"
#include "game/stagetable.h"
#include "matchconfig.h"
#include "qvmain.h"
#include "system.h"
#include "testscen.h"

namespace {

s32 countSince(const char *text, u32 since)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && e->sequence > since && strstr(e->text, text)) {
			n++;
		}
	}
	return n;
}

struct TestScenario : ::testing::Test {
	u32 since = 0;
	s32 prevNet = 0;
	s32 prevStage = 0;
	void SetUp() override
	{
		testScenarioReset();
		forgeSessionResetForTest();
		stageTableReset();
		stagetableentry e{};
		e.id = 0x26;
		ASSERT_GE(stageTableAppend(&e), 0);
		prevNet = g_NetMode;
		prevStage = g_StageNum;
		g_NetMode = 0;
		g_StageNum = 0x26;
		g_MainChangeToStageNum = -1;
		since = sysLogEntryGetSequence();
	}
	void TearDown() override
	{
		testScenarioReset();
		forgeExitSession();
		stageTableReset();
		g_NetMode = prevNet;
		g_StageNum = prevStage;
		g_MainChangeToStageNum = -1;
	}
	s32 logged(const char *text) const { return countSince(text, since); }
};

TEST_F(TestScenario, EmptyMapRequestsAnEditorSessionOnTheTrainingStage)
{
	g_MatchConfig.timelimit = 30;
	ASSERT_EQ(1, testScenarioLaunch(TESTSCEN_EMPTY_MAP, nullptr));
	EXPECT_EQ(TESTSCEN_EMPTY_MAP, testScenarioActive());
	EXPECT_EQ(SWARM_METHOD_CPU, testScenarioActiveMethod());
	EXPECT_STREQ("base:combat", g_MatchConfig.scenario_id);
	EXPECT_EQ(0, g_MatchConfig.timelimit);
	EXPECT_EQ(0, g_MatchConfig.scorelimit);
	EXPECT_EQ(1, logged("TESTSCEN.LAUNCH: Empty Map -- stagenum=0x26 (CI Training)"));
	EXPECT_EQ(1, logged("GRID: launching session (base stage 0x26)"));
	// Already on the stage: no change is scheduled.
	EXPECT_EQ(-1, g_MainChangeToStageNum);
	// A second launch while one is armed is refused.
	EXPECT_EQ(0, testScenarioLaunch(TESTSCEN_EMPTY_MAP, nullptr));
	EXPECT_EQ(1, logged("TESTSCEN: launch rejected -- another scenario already armed (1)"));
	testScenarioReset();
	EXPECT_EQ(1, logged("TESTSCEN.RESET: clearing scenario 1 (was at count=0)"));
	EXPECT_EQ(TESTSCEN_NONE, testScenarioActive());
}

TEST_F(TestScenario, RefusedInANetworkSessionAndForUnknownScenarios)
{
	g_NetMode = 1;
	EXPECT_EQ(0, testScenarioCanLaunch());
	EXPECT_EQ(0, testScenarioLaunch(TESTSCEN_EMPTY_MAP, nullptr));
	EXPECT_EQ(1, logged("TESTSCEN: launch rejected -- Local sessions only. Disconnect from the server first."));
	EXPECT_EQ(TESTSCEN_NONE, testScenarioActive());
	g_NetMode = 0;
	EXPECT_EQ(nullptr, testScenarioWhyDisabled());
	EXPECT_EQ(0, testScenarioLaunch(9, nullptr));
	EXPECT_EQ(1, logged("TESTSCEN: launch rejected -- unknown scenario 9"));
}

TEST_F(TestScenario, AFailedEditorStartResetsTheScenario)
{
	// A stage change already pending refuses the editor start.
	g_MainChangeToStageNum = 0x24;
	EXPECT_EQ(0, testScenarioLaunch(TESTSCEN_EMPTY_MAP, nullptr));
	EXPECT_EQ(1, logged("TESTSCEN: Empty Map handoff failed; resetting state"));
	EXPECT_EQ(TESTSCEN_NONE, testScenarioActive());
}

// Swarm launches over a small catalog: "base:mp_felicity" (0x43) and another
// arena map, a solo mission map whose arena loads as a canvas, and a match
// start the test answers.
s32 s_MatchStarts = 0;
s32 s_MatchStartResult = 0;
s32 fakeMatchStart(void)
{
	s_MatchStarts++;
	return s_MatchStartResult;
}

struct SwarmLaunch : TestScenario {
	void SetUp() override
	{
		TestScenario::SetUp();
		assetCatalogInit();
		assetCatalogClear();
		ASSERT_NE(nullptr, assetCatalogRegisterMap("base:mp_felicity", 0x43, ""));
		ASSERT_NE(nullptr, assetCatalogRegisterMap("test:yard", 0x44, ""));
		ASSERT_NE(nullptr, assetCatalogRegisterMap("test:mission", 0x30, ""));
		asset_entry *canvas = assetCatalogRegisterArena("test:mission_arena", 0x30, 0, 0);
		ASSERT_NE(nullptr, canvas);
		canvas->ext.arena.load_mode = 1;
		ASSERT_NE(nullptr, assetCatalogRegisterArena("test:yard_arena", 0x44, 0, 0));
		s_MatchStarts = 0;
		s_MatchStartResult = 0;
		testScenarioSetMatchStartForTest(fakeMatchStart);
		since = sysLogEntryGetSequence();
	}
	void TearDown() override
	{
		testScenarioSetMatchStartForTest(nullptr);
		assetCatalogClear();
		TestScenario::TearDown();
	}
};

TEST_F(SwarmLaunch, CpuSwarmConfiguresTheMatchAndStartsIt)
{
	EXPECT_EQ(1, testScenarioLaunch(TESTSCEN_SWARM_CPU, "test:yard"));
	EXPECT_EQ(1, s_MatchStarts);
	EXPECT_EQ(TESTSCEN_SWARM_CPU, testScenarioActive());
	EXPECT_EQ(SWARM_METHOD_CPU, testScenarioActiveMethod());
	EXPECT_EQ(1, testScenarioIsSwarmActive());
	EXPECT_EQ(4096, testScenarioGetSwarmMaxCount());
	EXPECT_EQ(4, testScenarioGetCurrentSwarmCount());
	EXPECT_STREQ("test:yard", g_MatchConfig.stage_id);
	EXPECT_EQ(0x44, g_MatchConfig.stagenum);
	EXPECT_STREQ("base:combat", g_MatchConfig.scenario_id);
	EXPECT_EQ(60, g_MatchConfig.timelimit);
	EXPECT_EQ(100, g_MatchConfig.scorelimit);
	EXPECT_EQ(400, g_MatchConfig.teamscorelimit);
	EXPECT_EQ(1, logged("TESTSCEN.LAUNCH: Swarm-CPU map='test:yard' stagenum=0x44 initial=4 via matchStart"));
	// The GPU sub-method toggle belongs to the GPU swarm only.
	testScenarioCycleGpuSubmode();
	EXPECT_EQ(SWARM_METHOD_CPU, testScenarioActiveMethod());
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: GPU_FULL toggle ignored (scen=2 not GPU swarm)"));
	// One session at a time.
	EXPECT_EQ(0, testScenarioLaunch(TESTSCEN_SWARM_GPU, nullptr));
	EXPECT_EQ(1, logged("TESTSCEN: launch rejected -- another scenario already armed (2)"));
	EXPECT_EQ(1, s_MatchStarts);
	testScenarioSetCurrentSwarmCount(16);
	testScenarioReset();
	EXPECT_EQ(1, logged("TESTSCEN.RESET: clearing scenario 2 (was at count=16)"));
	EXPECT_EQ(0, testScenarioGetSwarmMaxCount());
}

TEST_F(SwarmLaunch, GpuSwarmDefaultsToTheBaseArenaAndCyclesItsSubMethod)
{
	EXPECT_EQ(1, testScenarioLaunch(TESTSCEN_SWARM_GPU, ""));
	EXPECT_EQ(SWARM_METHOD_GPU_FULL, testScenarioActiveMethod());
	EXPECT_EQ(1, logged("TESTSCEN.LAUNCH: Swarm-GPU map='base:mp_felicity' stagenum=0x43 initial=4 via matchStart"));
	testScenarioCycleGpuSubmode();
	EXPECT_EQ(SWARM_METHOD_GPU_POS_ONLY, testScenarioActiveMethod());
	testScenarioCycleGpuSubmode();
	EXPECT_EQ(SWARM_METHOD_GPU_FULL, testScenarioActiveMethod());
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: GPU sub-method -> GPU_POS_ONLY"));
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: GPU sub-method -> GPU_FULL"));
}

TEST_F(SwarmLaunch, UnknownMapFallsBackAndNoResolvableMapFails)
{
	EXPECT_EQ(1, testScenarioLaunch(TESTSCEN_SWARM_CPU, "test:nowhere"));
	EXPECT_EQ(1, logged("TESTSCEN: failed to resolve map_id='test:nowhere' via catalog"));
	EXPECT_EQ(1, logged("TESTSCEN: 'test:nowhere' unresolved; falling back to 'base:mp_felicity'"));
	EXPECT_EQ(0x43, g_MatchConfig.stagenum);
	EXPECT_STREQ("base:mp_felicity", g_MatchConfig.stage_id);
	testScenarioReset();

	assetCatalogClear();
	EXPECT_EQ(0, testScenarioLaunch(TESTSCEN_SWARM_CPU, "test:nowhere"));
	EXPECT_EQ(1, logged("TESTSCEN: launch failed -- no resolvable map"));
	EXPECT_EQ(TESTSCEN_NONE, testScenarioActive());
	EXPECT_EQ(1, s_MatchStarts);
}

TEST_F(SwarmLaunch, SoloMissionStageIsRefusedAsCanvas)
{
	EXPECT_EQ(0, testScenarioLaunch(TESTSCEN_SWARM_CPU, "test:mission"));
	EXPECT_EQ(1, logged("TESTSCEN: launch refused -- arena 'test:mission' (stagenum=0x30) is canvas-loadmode (solo "
			"mission stage). Pick an MP arena instead."));
	EXPECT_EQ(TESTSCEN_NONE, testScenarioActive());
	EXPECT_EQ(0, s_MatchStarts);
}

TEST_F(SwarmLaunch, FailedMatchStartResetsTheState)
{
	s_MatchStartResult = -1;
	EXPECT_EQ(0, testScenarioLaunch(TESTSCEN_SWARM_CPU, nullptr));
	EXPECT_EQ(1, logged("TESTSCEN: Swarm matchStart failed; resetting state"));
	EXPECT_EQ(1, logged("TESTSCEN.RESET: clearing scenario 2 (was at count=4)"));
	EXPECT_EQ(TESTSCEN_NONE, testScenarioActive());
}

TEST_F(TestScenario, EmptyMapReservesNoSwarmBots)
{
	EXPECT_EQ(0, testScenarioGetSwarmMaxCount());
	ASSERT_EQ(1, testScenarioLaunch(TESTSCEN_EMPTY_MAP, nullptr));
	EXPECT_EQ(0, testScenarioIsSwarmActive());
	EXPECT_EQ(0, testScenarioGetSwarmMaxCount());
}

} // namespace
