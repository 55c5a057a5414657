// The empty-map test scenario: refused in a network session with the
// "Local sessions only" reason and while another scenario is armed; a launch
// sets up the combat match with no limits and requests a level editor
// session on the training stage; a refused editor start resets the state.
#include <gtest/gtest.h>

#include <string.h>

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

} // namespace
