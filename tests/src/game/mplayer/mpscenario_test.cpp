// Scenario dispatch: the fifth-frame messages, a damaged scenario number, the
// stage-load reset's skip line, the intro walk's bounds and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bossfile.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "log_fixture.h"

namespace {

struct Recorded {
	std::vector<std::pair<s32, std::string>> hudmsgs;
	std::vector<s32> pads, hills;
	s32 bases = 0;
	s32 limits[3] = {-1, -1, -1};
} s_Rec;

} // namespace

/* Recording fakes of the HUD, the scenario modules and the stage loop. */
extern "C" {
void mpHudmsgCreate(s32 playernum, const char *text)
{
	s_Rec.hudmsgs.emplace_back(playernum, text);
}
void mpScenarioAddPad(s32 pad)
{
	s_Rec.pads.push_back(pad);
}
void mpScenarioAddHillPad(s32 pad)
{
	s_Rec.hills.push_back(pad);
}
void mpScenarioBasePad(const s32 *command)
{
	(void)command;
	s_Rec.bases++;
}
void mpSetStageLimits(s32 time60, s32 score, s32 teamscore)
{
	s_Rec.limits[0] = time60;
	s_Rec.limits[1] = score;
	s_Rec.limits[2] = teamscore;
}
const char *mpCurrentChallengeName(void)
{
	return "Challenge 3";
}
}

namespace {

struct Scenario : ::testing::Test {
	void SetUp() override
	{
		s_Rec = Recorded();
		g_MpSetup = {};
		g_BossFile.locktype = 0;
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		g_Vars.normmplayerisrunning = 1;
		g_Vars.lvframenum = 0;
	}
	void TearDown() override
	{
		mpParticipantPoolFree();
		g_Vars.normmplayerisrunning = 0;
		g_BossFile.locktype = 0;
	}
};

} // namespace

TEST_F(Scenario, FifthFrameGreetsEveryHumanPlayerOnce)
{
	mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	mpAddParticipantAt(2, PARTICIPANT_LOCAL, 0, 0, 2);
	mpAddParticipantAt(8, PARTICIPANT_BOT, 0, -1, 255);
	for (s32 f = 1; f <= 8; f++) {
		g_Vars.lvframenum = f;
		scenarioTick();
	}
	ASSERT_EQ(2u, s_Rec.hudmsgs.size());
	EXPECT_EQ(0, s_Rec.hudmsgs[0].first);
	EXPECT_EQ(2, s_Rec.hudmsgs[1].first);
	EXPECT_EQ('\n', s_Rec.hudmsgs[0].second.back());

	// A challenge names itself first.
	s_Rec.hudmsgs.clear();
	g_BossFile.locktype = 5;
	g_Vars.lvframenum = 5;
	scenarioTick();
	ASSERT_EQ(4u, s_Rec.hudmsgs.size());
	EXPECT_EQ("Challenge 3:\n", s_Rec.hudmsgs[0].second);

	// Outside a normal match the tick does nothing.
	s_Rec.hudmsgs.clear();
	g_Vars.normmplayerisrunning = 0;
	scenarioTick();
	EXPECT_TRUE(s_Rec.hudmsgs.empty());
}

TEST_F(Scenario, ScenarioSevenPlaysAsCombatAndANonMatchStageSkipsTheReset)
{
	g_MpSetup.scenario = 7;
	g_MpSetup.stagenum = 0x32;
	LogMark mark;
	g_Vars.lvframenum = 5;
	scenarioTick();
	EXPECT_EQ(1u, mark.count("SCENARIO.MISS: scenarioTick invalid scenario=7; using Combat"));
	scenarioResetForStageLoad(0x32);
	EXPECT_EQ(1u, mark.count("SCENARIO: skip MP scenario reset for stage load stage=0x32 mp_stage=0x32 scenario=7"));
	g_MpSetup.scenario = 0;
	scenarioResetForStageLoad(0x26);
	EXPECT_EQ(1u, mark.count("SCENARIO: skip MP scenario reset for stage load stage=0x26 mp_stage=0x32 scenario=0"));
	scenarioResetForStageLoad(0x32);
	EXPECT_EQ(2u, mark.count("SCENARIO: skip")) << "the match's own stage resets";
}

TEST_F(Scenario, IntroWalkReadsPadsAndStopsAtItsBounds)
{
	// 9 (3 words), 0 (3), 11 (2), 10 (3), 12 end, then a command never read.
	const std::vector<s32> intro = {9, 0, 41, 0, 1, 2, 11, 77, 10, 0, 42, 12, 9, 0, 43};
	g_MpSetup.scenario = MPSCENARIO_HOLDTHEBRIEFCASE;
	EXPECT_EQ(4, scenarioWalkIntro(intro.data(), (s32)intro.size()));
	EXPECT_EQ((std::vector<s32>{41, 42}), s_Rec.pads);
	EXPECT_TRUE(s_Rec.hills.empty());

	g_MpSetup.scenario = MPSCENARIO_KINGOFTHEHILL;
	scenarioWalkIntro(intro.data(), (s32)intro.size());
	EXPECT_EQ((std::vector<s32>{77}), s_Rec.hills);
	g_MpSetup.scenario = MPSCENARIO_CAPTURETHECASE;
	scenarioWalkIntro(intro.data(), (s32)intro.size());
	EXPECT_EQ(2, s_Rec.bases);

	// No terminator: 9999 commands at most; a block ending inside a command stops before it.
	const std::vector<s32> endless(20000, 4); // command 4: two words each
	EXPECT_EQ(9999, scenarioWalkIntro(endless.data(), (s32)endless.size()));
	const std::vector<s32> cut = {4, 0, 6, 0, 0};
	EXPECT_EQ(1, scenarioWalkIntro(cut.data(), (s32)cut.size()));
	EXPECT_EQ(0, scenarioWalkIntro(nullptr, 10));
}

TEST_F(Scenario, LimitsGoToTheStageLoop)
{
	g_MpSetup.timelimit = 0;
	g_MpSetup.scorelimit = 9;
	g_MpSetup.teamscorelimit = 19;
	mpApplyLimits();
	EXPECT_EQ(3600, s_Rec.limits[0]) << "one minute";
	EXPECT_EQ(10, s_Rec.limits[1]);
	EXPECT_EQ(20, s_Rec.limits[2]);
	g_MpSetup.timelimit = 60;
	g_MpSetup.scorelimit = 100;
	g_MpSetup.teamscorelimit = 400;
	mpApplyLimits();
	EXPECT_EQ(0, s_Rec.limits[0]);
	EXPECT_EQ(0, s_Rec.limits[1]);
	EXPECT_EQ(0, s_Rec.limits[2]);
}
