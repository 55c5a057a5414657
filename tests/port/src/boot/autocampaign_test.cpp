// The automated campaign driver over fake game services and a frame counter
// the test advances: the start index from the command line, the dwells
// (fast, normal and held by cutscenes), a two-mission run to the credits
// with the completion line once, the load timeout, the end screen that
// never appears, and the last row whose next mission is itself.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "autocampaign.h"
#include "autocampaign_internal.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "system.h"
#include "game/debug.h"
#include "game/player.h"

namespace {

/*
 * A small stand-in for the game: a stage change lands after two ticks and
 * its frame counter then runs from 0; a mission end raises the end screen
 * after endscreenDelay ticks (never when negative); accepting a mission
 * changes to the configured stage.
 */
struct FakeGame {
	// -1 means that no stage change is waiting.
	s32 pendingStage = -1;
	s32 pendingTicks = 0;
	s32 endscreenDelay = 5;
	s32 endscreenIn = -1;
	s32 cutsceneTicks = 0;
	s32 lvframeCap = 1 << 30;
	s32 changes = 0;
	s32 endStages = 0;
	s32 checks = 0;
	s32 accepts = 0;
	// The recorded arguments start at -1, so a service that was never called differs from one
	// called with 0.
	s32 numPlayers = -1;
	s32 titleStage = -1;
	s32 titleMode = -1;
	s32 difficulty = -1;
	std::vector<s32> continues;
	bool resolveFails = false;

	void changeTo(s32 stagenum)
	{
		// Only one change can wait: a second request before the first lands replaces it and starts
		// the two ticks again.
		changes++;
		pendingStage = stagenum;
		pendingTicks = 2;
	}

	// One frame of the game before the driver's tick.
	void frame()
	{
		// The counter stands still while a change is pending and is 0 on the frame where it lands.
		// It therefore reads 31 on the 31st frame after that. Landing also takes down the end
		// screen, as a new stage would otherwise look finished.
		if (pendingStage >= 0 && --pendingTicks <= 0) {
			g_Vars.stagenum = pendingStage;
			g_Vars.lvframenum = 0;
			g_MainIsEndscreen = 0;
			pendingStage = -1;
		} else if (pendingStage < 0 && g_Vars.lvframenum < lvframeCap) {
			g_Vars.lvframenum++;
		}
		// The countdown acts once, on the step from 1 to 0. At 0 or -1 it is idle.
		if (endscreenIn > 0 && --endscreenIn == 0) {
			g_MainIsEndscreen = 1;
		}
		if (cutsceneTicks > 0) {
			cutsceneTicks--;
		}
	}
};

// The services are plain function pointers without a context argument, so the fakes reach the
// current test's game through this global.
FakeGame *g_Fake = nullptr;
player g_Player;

// Looks the id up in the real solo table, passing over rows without one. On failure it returns 0
// and leaves out unwritten, which lets a test see the driver's fallback.
s32 fakeResolve(const char *id, catalog_stage_result_t *out)
{
	if (g_Fake->resolveFails) {
		return 0;
	}
	for (s32 i = 0; i < NUM_SOLOSTAGES; i++) {
		if (g_SoloStages[i].catalog_id && strcmp(g_SoloStages[i].catalog_id, id) == 0) {
			out->stagenum = (s32)g_SoloStages[i].stagenum;
			return 1;
		}
	}
	return 0;
}

s32 fakeSoloIndex(s32 stagenum)
{
	for (s32 i = 0; i < NUM_SOLOSTAGES; i++) {
		if ((s32)g_SoloStages[i].stagenum == stagenum) {
			return i;
		}
	}
	return -1;
}

s32 fakeCutscene(void) { return g_Fake->cutsceneTicks > 0; }
void fakeCheckAll(void) { g_Fake->checks++; }
void fakeEndStage(void)
{
	g_Fake->endStages++;
	// With a negative delay the call is still counted, but no end screen follows.
	if (g_Fake->endscreenDelay >= 0) {
		g_Fake->endscreenIn = g_Fake->endscreenDelay;
	}
}
void fakeContinue(s32 context) { g_Fake->continues.push_back(context); }
uintptr_t fakeAccept(s32 operation, struct menuitem *, union handlerdata *)
{
	g_Fake->accepts++;
	// Each call is counted, but only operation 6 changes the stage. The number is taken from
	// g_MissionConfig at that moment, so the driver must have filled in the next mission before it
	// accepts.
	if (operation == 6) {
		g_Fake->changeTo(g_MissionConfig.stagenum);
	}
	return 0;
}
void fakeSetNumPlayers(s32 n) { g_Fake->numPlayers = n; }
void fakeTitleStage(s32 s) { g_Fake->titleStage = s; }
void fakeDifficulty(s32 d) { g_Fake->difficulty = d; }
void fakeTitleMode(s32 m) { g_Fake->titleMode = m; }
void fakeChange(s32 s) { g_Fake->changeTo(s); }

// The entries are positional and have to stay in the order of the acServices members. Two
// neighbours with the same signature could be swapped without a compile error.
const acServices kFakes = {
	fakeResolve, fakeSoloIndex, fakeCutscene, fakeCheckAll, fakeEndStage, fakeContinue, fakeAccept,
	fakeSetNumPlayers, fakeTitleStage, fakeDifficulty, fakeTitleMode, fakeChange,
};

// Returns the log entries newer than since that contain the given text, which may stand anywhere
// in the line. Line ends are trimmed so that callers can compare whole strings.
std::vector<std::string> linesSince(u32 since, const char *prefix)
{
	std::vector<std::string> out;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && e->sequence > since && strstr(e->text, prefix)) {
			std::string t = e->text;
			while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) {
				t.pop_back();
			}
			out.push_back(t);
		}
	}
	return out;
}

struct AutoCampaign : ::testing::Test {
	FakeGame fake;
	u32 since = 0;
	// Held in the fixture so that the array handed to sysInitArgs lasts as long as the test.
	std::vector<char *> argv;

	void SetUp() override
	{
		g_Fake = &fake;
		autocampaignResetForTest();
		autocampaignSetServices(&kFakes);
		memset(&g_MissionConfig, 0, sizeof(g_MissionConfig));
		// These values are deliberately unlike what a campaign needs, as are the two player
		// numbers below. The boot test can then tell that the driver reset them.
		g_MissionConfig.difficulty = 2;
		g_MissionConfig.qvmode = 1;
		g_MissionConfig.iscoop = 1;
		// 0x5a is not a solo stage, so the driver cannot mistake the starting stage for a loaded
		// mission.
		g_Vars.stagenum = 0x5a;
		g_Vars.lvframenum = 0;
		g_Vars.varek = &g_Player;
		g_Vars.coopplayernum = 1;
		g_Vars.antiplayernum = 1;
		g_MainIsEndscreen = 0;
		g_DebugObjectives = 0;
		// Taken last, so that lines logged by earlier tests or by the set-up are not counted.
		since = sysLogEntryGetSequence();
	}
	void TearDown() override
	{
		autocampaignResetForTest();
		autocampaignSetServices(nullptr);
		g_DebugObjectives = 0;
		g_MainIsEndscreen = 0;
		g_Vars.varek = nullptr;
		sysInitArgs(0, nullptr);
		// Cleared last, since the fakes read through it for as long as the driver can still call
		// them.
		g_Fake = nullptr;
	}
	void args(std::initializer_list<const char *> list)
	{
		argv.clear();
		argv.push_back(const_cast<char *>("QorvaneVell"));
		for (const char *a : list) {
			argv.push_back(const_cast<char *>(a));
		}
		argv.push_back(nullptr);
		sysInitArgs((s32)argv.size() - 1, argv.data());
	}
	void tick()
	{
		// The game moves first, so the driver sees a stage change or an end screen on the very
		// tick it happens. The tick counts in the tests depend on this order.
		fake.frame();
		autocampaignTick();
	}
	// Ticks until the driver is in state s; returns the ticks taken (-1 past limit).
	s32 runUntil(acState s, s32 limit = 20000)
	{
		// The state is looked at only after a tick. A result of 1 thus means that the very next
		// tick made the change, and 0 is never returned.
		for (s32 n = 1; n <= limit; n++) {
			tick();
			if (autocampaignGetState() == s) {
				return n;
			}
		}
		return -1;
	}
	std::vector<std::string> lines(const char *prefix = "CAMPAIGN.AUTO: ") const { return linesSince(since, prefix); }
};

TEST_F(AutoCampaign, StartIndexFromTheCommandLineIsClampedAndFastIsBitZero)
{
	struct Case {
		std::vector<const char *> argv;
		s32 armed;
		s32 start;
		// Row 20 is the last, so 25 becomes 20. A missing number means row 0, and an option that
		// follows is not taken as the number. The fast option alone sets nothing going.
		u32 flags;
	} cases[] = {
		{{"--auto-campaign", "25"}, 1, 20, 0},
		{{"--auto-campaign", "-3"}, 1, 0, 0},
		{{"--auto-campaign"}, 1, 0, 0},
		{{"--auto-campaign", "--auto-campaign-fast"}, 1, 0, 1},
		{{"--auto-campaign-fast", "--auto-campaign", "15"}, 1, 15, 1},
		{{"--auto-campaign-fast"}, 0, 0, 0},
		{{}, 0, 0, 0},
	};
	for (const Case &c : cases) {
		autocampaignResetForTest();
		argv.clear();
		argv.push_back(const_cast<char *>("QorvaneVell"));
		for (const char *a : c.argv) {
			argv.push_back(const_cast<char *>(a));
		}
		// The closing null follows the C convention for argv and is left out of the count: one
		// option with its number makes four entries and a count of 3.
		argv.push_back(nullptr);
		sysInitArgs((s32)argv.size() - 1, argv.data());
		const std::string what = c.argv.empty() ? "(none)" : std::string(c.argv[0]) + " ...";
		autocampaignInitFromCli();
		EXPECT_EQ(c.armed, autocampaignIsActive()) << what;
		if (c.armed) {
			EXPECT_EQ(AC_STATE_BOOT, autocampaignGetState()) << what;
			EXPECT_EQ(c.start, autocampaignGetStartIndex()) << what;
			EXPECT_EQ(c.flags, autocampaignGetFlags()) << what;
		}
	}
	// since is not moved between cases, so the counts cover the whole table, and each of these
	// lines comes from exactly one case.
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: armed start_idx=20 flags=0x0").size());
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: armed start_idx=15 flags=0x1").size());
	// A negative index armed directly starts at the first row too.
	autocampaignResetForTest();
	autocampaignArm(-3, 0);
	EXPECT_EQ(0, autocampaignGetStartIndex());
	EXPECT_EQ(1, g_DebugObjectives);
}

TEST_F(AutoCampaign, BootConfiguresTheFirstMissionForOnePlayerAtTheLowestDifficulty)
{
	autocampaignArm(15, AUTOCAMPAIGN_FLAG_FAST);
	// One tick does all of the boot work and leaves the driver waiting for the load.
	tick();
	EXPECT_EQ(AC_STATE_WAIT_LOAD, autocampaignGetState());
	EXPECT_EQ(15, g_MissionConfig.stageindex);
	EXPECT_EQ(0, g_MissionConfig.difficulty);
	EXPECT_EQ(0, g_MissionConfig.qvmode);
	EXPECT_EQ(0, g_MissionConfig.iscoop);
	EXPECT_STREQ(g_SoloStages[15].catalog_id, g_MissionConfig.stage_id);
	EXPECT_EQ(g_SoloStages[15].stagenum, g_MissionConfig.stagenum);
	EXPECT_EQ(0, g_Vars.varekplayernum);
	EXPECT_EQ(-1, g_Vars.coopplayernum);
	EXPECT_EQ(-1, g_Vars.antiplayernum);
	EXPECT_EQ(1, fake.numPlayers);
	EXPECT_EQ((s32)g_SoloStages[15].stagenum, fake.titleStage);
	EXPECT_EQ(0, fake.difficulty);
	EXPECT_EQ(5, fake.titleMode);
	EXPECT_EQ(1, fake.changes);
	char boot[128];
	snprintf(boot, sizeof(boot), "CAMPAIGN.AUTO: boot stage_id='%s' stagenum=0x%02x idx=15", g_SoloStages[15].catalog_id,
		g_SoloStages[15].stagenum);
	EXPECT_EQ(1u, lines(boot).size());

	// The catalog not knowing the id keeps the table's stage number.
	autocampaignResetForTest();
	// The lookup now returns 0, so the stage number can come only from the solo table.
	fake.resolveFails = true;
	autocampaignArm(3, 0);
	tick();
	EXPECT_EQ(g_SoloStages[3].stagenum, g_MissionConfig.stagenum);
}

TEST_F(AutoCampaign, TwoMissionsRunToTheCreditsAndTheCompletionLineIsLoggedOnce)
{
	autocampaignArm(15, AUTOCAMPAIGN_FLAG_FAST);
	ASSERT_GT(runUntil(AC_STATE_DONE), 0);
	// Further ticks show that DONE is final and that the completion line is not repeated.
	for (s32 i = 0; i < 500; i++) {
		tick();
	}
	EXPECT_EQ(AC_STATE_DONE, autocampaignGetState());
	EXPECT_EQ(0, autocampaignIsActive());
	EXPECT_EQ(2u, autocampaignGetCompletedCount());
	// The two missions end in different ways: row 15 goes on to row 16 through the accept service,
	// while the last one goes to the credits through the continue service.
	EXPECT_EQ(std::vector<s32>{2}, fake.continues);
	EXPECT_EQ(1, fake.accepts);
	EXPECT_EQ(2, fake.endStages);
	EXPECT_EQ(2, fake.checks);
	EXPECT_EQ(1, g_DebugObjectives) << "the objectives switch stays on in DONE";

	std::vector<std::string> states;
	for (const std::string &l : lines("CAMPAIGN.AUTO: state ")) {
		// Keeps the text between the prefix and the frame counter, for example "IDLE -> BOOT", so
		// that the list does not depend on timing.
		states.push_back(l.substr(strlen("CAMPAIGN.AUTO: state "), l.find(" lvframenum=") - strlen("CAMPAIGN.AUTO: state ")));
	}
	const std::vector<std::string> want = {
		"IDLE -> BOOT", "BOOT -> WAIT_LOAD",
		"WAIT_LOAD -> DWELL_PRE", "DWELL_PRE -> FORCE_END", "FORCE_END -> WAIT_END", "WAIT_END -> DWELL_END",
		"DWELL_END -> ADVANCE", "ADVANCE -> WAIT_LOAD",
		"WAIT_LOAD -> DWELL_PRE", "DWELL_PRE -> FORCE_END", "FORCE_END -> WAIT_END", "WAIT_END -> DWELL_END",
		"DWELL_END -> ADVANCE", "ADVANCE -> DONE",
	};
	EXPECT_EQ(want, states);
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: queue next mission idx=16 stagenum=0x2a stage_id='base:zozevoruins'").size());
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: advance after stagenum=0x2a (completed=2)").size());
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: Zozevo Ruins -> Credits, campaign complete").size());
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: campaign complete:").size());
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: campaign complete: 2 missions ran (last=0x2a)").size());
	// The first stage is entered only once its frame counter passes 30.
	const std::vector<std::string> entered = lines("CAMPAIGN.AUTO: state WAIT_LOAD -> DWELL_PRE");
	ASSERT_EQ(2u, entered.size());
	EXPECT_NE(std::string::npos, entered[0].find("lvframenum=31 "));
	EXPECT_NE(std::string::npos, lines("CAMPAIGN.AUTO: state WAIT_END -> DWELL_END")[0].find("isend=1"));
}

// A dwell of 30 ends on tick 31 and one of 240 on tick 241. A cutscene stops the count while it
// runs, so 100 ticks of it turn 31 into 131.
TEST_F(AutoCampaign, DwellLastsItsLengthPlusOneTickAndCutscenesHoldIt)
{
	struct Case {
		u32 flags;
		s32 cutscene;
		s32 ticks;
	} cases[] = {
		{AUTOCAMPAIGN_FLAG_FAST, 0, 31},
		{0, 0, 241},
		{AUTOCAMPAIGN_FLAG_FAST, 100, 131},
	};
	for (const Case &c : cases) {
		autocampaignResetForTest();
		// Assigning in place keeps g_Fake valid, because it points at this same member.
		fake = FakeGame{};
		// Without this the stage left by the previous case, which is also row 0, could count as
		// loaded before the new change lands.
		g_Vars.stagenum = 0x5a;
		g_MainIsEndscreen = 0;
		autocampaignArm(0, c.flags);
		ASSERT_GT(runUntil(AC_STATE_DWELL_PRE), 0);
		EXPECT_EQ(c.flags ? 30u : 240u, autocampaignGetDwell());
		fake.cutsceneTicks = c.cutscene + 1; // the next frame() takes one off first
		EXPECT_EQ(c.ticks, runUntil(AC_STATE_FORCE_END)) << "flags " << c.flags << " cutscene " << c.cutscene;
		ASSERT_GT(runUntil(AC_STATE_DWELL_END), 0);
		EXPECT_EQ(c.flags ? 30u : 240u, autocampaignGetDwell());
		// The end screen's dwell ignores cutscenes.
		fake.cutsceneTicks = 1000;
		EXPECT_EQ(c.flags ? 31 : 241, runUntil(AC_STATE_ADVANCE));
	}
}

TEST_F(AutoCampaign, StageThatNeverPassesFrame30DisarmsAfter3601Ticks)
{
	// A stage must get past 30 to count as loaded, so a counter stuck at exactly 30 is the closest
	// miss.
	fake.lvframeCap = 30;
	autocampaignArm(0, AUTOCAMPAIGN_FLAG_FAST);
	tick(); // BOOT
	// The boot tick is not part of the wait. 3600 ticks are tolerated and the next one gives up.
	for (s32 n = 1; n <= 3600; n++) {
		tick();
		ASSERT_EQ(AC_STATE_WAIT_LOAD, autocampaignGetState()) << "tick " << n;
	}
	tick();
	EXPECT_EQ(AC_STATE_IDLE, autocampaignGetState());
	EXPECT_EQ(0, g_DebugObjectives);
	char warn[96];
	snprintf(warn, sizeof(warn), "CAMPAIGN.AUTO: load timeout at stagenum=0x%02x lvframenum=30; disarming",
		g_SoloStages[0].stagenum);
	EXPECT_EQ(1u, lines(warn).size());
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: disarmed (completed_count=0 state=WAIT_LOAD)").size());
	// Disarming again, or ticking idle, does nothing.
	autocampaignDisarm();
	tick();
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: disarmed").size());
}

TEST_F(AutoCampaign, EndScreenMissingTwiceRetriesOnceThenDisarms)
{
	fake.endscreenDelay = -1;
	autocampaignArm(0, AUTOCAMPAIGN_FLAG_FAST);
	ASSERT_GT(runUntil(AC_STATE_WAIT_END), 0);
	// The wait allows 600 ticks and acts on the one after.
	EXPECT_EQ(601, runUntil(AC_STATE_FORCE_END));
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: endscreen never appeared after mainEndStage; retrying FORCE_END once").size());
	// The retry goes through FORCE_END again in a single tick, which is why the end of the stage
	// is requested twice in total.
	EXPECT_EQ(1, runUntil(AC_STATE_WAIT_END));
	EXPECT_EQ(2, fake.endStages);
	EXPECT_EQ(601, runUntil(AC_STATE_IDLE));
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: endscreen still missing after retry; disarming to avoid hang").size());
	// The line names the state the driver was in when it gave up, not the IDLE it moves to.
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: disarmed (completed_count=0 state=WAIT_END)").size());
	EXPECT_EQ(0, g_DebugObjectives);
}

TEST_F(AutoCampaign, ForceEndRevivesTheMainPlayerAndRecordsTheStage)
{
	autocampaignArm(2, AUTOCAMPAIGN_FLAG_FAST);
	ASSERT_GT(runUntil(AC_STATE_FORCE_END), 0);
	// These are set only once the driver has reached FORCE_END, so the next tick alone must undo
	// them. The objectives switch is turned off as well, to show that forcing the end turns it on
	// again.
	g_Player.isdead = 1;
	g_Player.aborted = 1;
	g_DebugObjectives = 0;
	tick();
	EXPECT_EQ(AC_STATE_WAIT_END, autocampaignGetState());
	EXPECT_EQ(0, g_Player.isdead);
	EXPECT_EQ(0, g_Player.aborted);
	EXPECT_EQ(1, g_DebugObjectives);
	char line[96];
	snprintf(line, sizeof(line), "CAMPAIGN.AUTO: force-end stagenum=0x%02x idx=2 completed_so_far=0",
		g_SoloStages[2].stagenum);
	EXPECT_EQ(1u, lines(line).size());
}

TEST_F(AutoCampaign, LastRowQueuesItselfAndTimesOutInWaitLoad)
{
	autocampaignArm(20, AUTOCAMPAIGN_FLAG_FAST);
	ASSERT_GT(runUntil(AC_STATE_ADVANCE), 0);
	tick();
	EXPECT_EQ(AC_STATE_WAIT_LOAD, autocampaignGetState());
	// There is no row after 20, so the next mission is row 20 again, and it is queued by accepting
	// it like any other. The credits are not involved.
	EXPECT_EQ(20, g_MissionConfig.stageindex);
	EXPECT_EQ(1, fake.accepts);
	EXPECT_TRUE(fake.continues.empty());
	// The same stage loads again, but it is the one just ended.
	EXPECT_EQ(3601, runUntil(AC_STATE_IDLE));
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: disarmed (completed_count=1 state=WAIT_LOAD)").size());
	EXPECT_EQ(1u, lines("CAMPAIGN.AUTO: load timeout at").size());
}

TEST_F(AutoCampaign, WaitLoadIgnoresEndScreensNonSoloStagesAndAMissingPlayer)
{
	struct Case {
		const char *what;
		s32 endscreen;
		s32 stagenum;
		bool player;
	} cases[] = {
		{"end screen up", 1, (s32)g_SoloStages[0].stagenum, true},
		{"not a solo stage", 0, 0x5a, true},
		{"no main player", 0, (s32)g_SoloStages[0].stagenum, false},
	};
	for (const Case &c : cases) {
		autocampaignResetForTest();
		fake = FakeGame{};
		autocampaignArm(0, AUTOCAMPAIGN_FLAG_FAST);
		tick();
		// Dropping the change requested at boot keeps it from overwriting the stage, counter and
		// end screen set up here.
		fake.pendingStage = -1;
		g_Vars.stagenum = c.stagenum;
		// 100 is well past the required 30, so the single condition named in the case is what
		// holds the driver back.
		g_Vars.lvframenum = 100;
		g_MainIsEndscreen = c.endscreen;
		g_Vars.varek = c.player ? &g_Player : nullptr;
		// Fifty ticks are far below the load timeout, so staying in WAIT_LOAD is not the result of
		// giving up.
		for (s32 i = 0; i < 50; i++) {
			tick();
		}
		EXPECT_EQ(AC_STATE_WAIT_LOAD, autocampaignGetState()) << c.what;
	}
	g_Vars.varek = &g_Player;
}

} // namespace
