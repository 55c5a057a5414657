// The main loop on the stand-in stage, driven pass by pass on a scripted
// console clock: frame pacing for each divisor, the extra sleep, the display
// list handed to the renderer, stage changes with their reset and stop
// order, the end screen and the stage diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot.h"
#include "frame_fixture.h"
#include "framesvc.h"
#include "game/file.h"
#include "game/gfx.h"
#include "gamesettings.h"
#include "lang_fixture.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "boot/qvmain_internal.h"
#include "qvsched.h"

using namespace framefx;

/* The mission graph's phase record, as the main loop reports stage ends into it (the scenario libraries are not
 * linked here). */
extern "C" s32 scenarioSourceMissionGraphRecordPhase(const char *phase, const char *source)
{
	sysLogPrintf(LOG_VERBOSE, "FAKE.STAGE: scenarioSourceMissionGraphRecordPhase %s %s", phase, source);
	return 1;
}

namespace {

constexpr OSTime kSixtieth = 781250;

int s_sleeps;

void countSleep(s64 hns)
{
	EXPECT_EQ(1000, hns);
	s_sleeps++;
}

// Each needle must appear, in this order, in text.
void expectInOrder(const std::string &text, const std::vector<std::string> &needles)
{
	size_t at = 0;
	for (const std::string &n : needles) {
		const size_t found = text.find(n, at);
		ASSERT_NE(std::string::npos, found) << "missing or out of order: " << n << "\n" << text;
		at = found + n.size();
	}
}

size_t count(const std::string &text, const std::string &needle)
{
	size_t n = 0;
	for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
		n++;
	}
	return n;
}

class MainLoop : public ::testing::Test {
protected:
	void SetUp() override
	{
		sysLogSetVerbose(1);
		g_clockNow = 1000000;
		g_clockStep = 1000;
		osSetTimeSource(fakeClock);
		mainSetSleepForTest(countSleep);
		s_sleeps = 0;
		g_TickRateDiv = 1;
		g_TickExtraSleep = 0;
		allocateGameHeap();
		openFakeVideo();
		bootCreateSched();
		mainInit();
		qvtest::registerStageTextBanks("mainloop_lang_" + std::to_string(getpid()));
		mainLoopEnter();
		mainStageStart();
	}
	void TearDown() override
	{
		osSetTimeSource(nullptr);
		mainSetSleepForTest(nullptr);
	}

	// Runs passes until one runs a frame, moving the clock a 60th each time.
	void runFrame()
	{
		for (int i = 0; i < 10; i++) {
			g_clockNow += kSixtieth;
			if (mainTickLoopPass()) {
				return;
			}
		}
		FAIL() << "no frame ran";
	}

	// One full stage change as mainLoop does it.
	void changeStage()
	{
		while (g_MainChangeToStageNum < 0) {
			runFrame();
		}
		mainStageStop();
		mainStageStart();
	}
};

TEST_F(MainLoop, FramesRunOnceTheDivisorsTimeHasPassed)
{
	struct Case {
		s32 divisor;
		OSTime threshold; // counts after the last frame start
	};
	for (const Case &c : {Case {1, 390625}, Case {2, 1171875}, Case {3, 1953125}}) {
		g_TickRateDiv = c.divisor;
		runFrame(); // the divisor takes effect with the frame's timing
		runFrame();
		const OSTime start = (u32)g_Vars.thisframestartt;
		const OSTime base = g_clockNow - ((g_clockNow - start) & 0xffffffffu);
		g_clockNow = base + c.threshold - 2000;
		EXPECT_EQ(0, mainTickLoopPass()) << "divisor " << c.divisor;
		g_clockNow = base + c.threshold - 1000;
		EXPECT_EQ(0, mainTickLoopPass()) << "divisor " << c.divisor;
		g_clockNow = base + c.threshold;
		EXPECT_EQ(1, mainTickLoopPass()) << "divisor " << c.divisor;
	}
}

TEST_F(MainLoop, DivisorZeroRunsAFrameOnEveryPass)
{
	g_TickRateDiv = 0;
	runFrame();
	g_clockStep = 10;
	for (int i = 0; i < 20; i++) {
		EXPECT_EQ(1, mainTickLoopPass()) << i;
	}
}

TEST_F(MainLoop, ElapsedCountsWrapInThirtyTwoBits)
{
	runFrame();
	// The last frame started just before the clock's low 32 bits wrap.
	const OSTime startFull = (((g_clockNow >> 32) + 1) << 32) - 0x1000;
	g_Vars.thisframestartt = (s32)(u32)startFull;
	g_clockNow = startFull + 390625 - 1000;
	EXPECT_EQ(0, mainTickLoopPass());
	g_clockNow = startFull + 390625;
	EXPECT_EQ(1, mainTickLoopPass());
}

TEST_F(MainLoop, ExtraSleepRunsAfterEveryPassWhenOn)
{
	struct Case {
		s32 extraSleep;
		int sleeps;
	};
	for (const Case &c : {Case {0, 0}, Case {1, 3}}) {
		g_TickExtraSleep = c.extraSleep;
		runFrame();
		s_sleeps = 0;
		g_clockStep = 1000;
		// Two passes without a frame, one with: three sleeps. (The frame's
		// own timing may also sleep while it waits, which it does not here.)
		mainTickLoopPass();
		mainTickLoopPass();
		g_clockNow += kSixtieth;
		EXPECT_EQ(1, mainTickLoopPass());
		EXPECT_EQ(c.sleeps, s_sleeps) << "ExtraSleep " << c.extraSleep;
	}
	g_TickExtraSleep = 0;
}

TEST_F(MainLoop, DisplayListStartsAndEndsWithTheFixedCommands)
{
	g_ren.lists.clear();
	runFrame();
	runFrame();
	ASSERT_EQ(2u, g_ren.lists.size());
	EXPECT_NE(g_ren.lists[0], g_ren.lists[1]) << "two display-list buffers take turns";
	EXPECT_EQ((Gfx *)g_GfxBuffers[0], g_ren.lists[0] == (Gfx *)g_GfxBuffers[0] ? g_ren.lists[0] : g_ren.lists[1])
			<< "the lists lie in the stage's command area";
	for (Gfx *list : g_ren.lists) {
		EXPECT_EQ(0xf5100000u, list[0].words.w0);
		EXPECT_EQ(0x07000000u, list[0].words.w1);
		EXPECT_EQ(0xf5000100u, list[1].words.w0);
		EXPECT_EQ(0x06000000u, list[1].words.w1);
		int end = 2;
		while (end < 64 && (list[end].words.w0 >> 24) != 0xb8) {
			end++;
		}
		ASSERT_LT(end, 64) << "no end of list";
		EXPECT_EQ(0xe9000000u, list[end - 1].words.w0);
		EXPECT_EQ(0u, list[end].words.w1);
	}
	EXPECT_EQ(2u, g_Sched.frameCount);
}

TEST_F(MainLoop, StageChangeStopsTheStageThenLoadsTheNextInOrder)
{
	runFrame();
	const u32 from = sysLogEntryGetSequence();
	SceneFireCounts fired;
	sceneInstrumentReset(NULL);
	mainChangeToStage(0x1d);
	EXPECT_EQ(0x5a, g_StageNum) << "the change waits for the end of the frame";
	g_FileInfo[7].loadedsize = 64;
	changeStage();
	EXPECT_EQ(0u, g_FileInfo[7].loadedsize) << "the stage pool's files are forgotten";
	// The display-list areas are sized by the stage's options for one player.
	EXPECT_EQ(2 * 110 * 1024, g_GfxBuffers[1] - g_GfxBuffers[0]);
	EXPECT_EQ(100 * 1024, g_VtxBuffers[1] - g_VtxBuffers[0]);
	const std::string log = logSince(from);
	expectInOrder(log, {"GAMELOOP.MANIFEST: SP transition to 0x1d (coop=0 anti=0)",
		"FAKE.STAGE: lvStop 0x5a",
		"LOAD: 8Mb alloc index=", "stagenum_in_table=0x1d string=\"-ml0 -me0 -mgfx110 -mgfxtra80 -mvtx100 -ma700\"",
		"LOAD: memaHeapSize=716800 bytes, calling memaReset",
		"LOAD: calling langReset(0x1d)", "LOAD: playermgrReset done", "FAKE.STAGE: lvReset 0x1d",
		"INTRO: mainLoop - entering tick loop with g_StageNum=0x1d, g_Vars.stagenum=0x1d",
		"ACTIONMAP: scene -> Mission"});
	sceneInstrumentReset(&fired);
	EXPECT_EQ(1, fired.fire_count[SCENE_EVENT_STAGE_TEARDOWN]) << "the old stage stops";
	EXPECT_EQ(1, fired.fire_count[SCENE_EVENT_STAGE_READY]) << "the new one is ready";
	EXPECT_EQ(0x1d, g_StageNum);
	EXPECT_EQ(-1, g_MainChangeToStageNum);
	EXPECT_EQ(1, g_MainGameLogicEnabled);
	EXPECT_EQ(1, g_ViBackData->mode) << "a game stage draws at 320 x 220";
	EXPECT_EQ(-1, g_Vars.coopplayernum) << "one player: solo";
	EXPECT_NE(nullptr, g_Vars.players[0]);

	// Back to the title range: teardown instead of ready, the menu mode.
	const u32 from2 = sysLogEntryGetSequence();
	mainChangeToStage(0x5b);
	changeStage();
	expectInOrder(logSince(from2), {"GAMELOOP.MANIFEST: menu transition to 0x5b", "clearing manifest (0 entries)",
		"FAKE.STAGE: lvStop 0x1d", "stagenum_in_table=0x00"});
	sceneInstrumentReset(&fired);
	EXPECT_EQ(2, fired.fire_count[SCENE_EVENT_STAGE_TEARDOWN]) << "the stop, and teardown instead of ready";
	EXPECT_EQ(0, fired.fire_count[SCENE_EVENT_STAGE_READY]);
}

TEST_F(MainLoop, TheLastStageRequestOfAFrameWins)
{
	runFrame();
	const u32 from = sysLogEntryGetSequence();
	mainChangeToStage(0x1d);
	mainChangeToStage(0x1d);
	mainChangeToStage(0x22);
	const std::string log = logSince(from);
	EXPECT_EQ(1u, count(log, "MAIN: replacing pending stage change 0x1d -> 0x22")) << log;
	changeStage();
	EXPECT_EQ(0x22, g_StageNum);

	mainChangeToStage(0);
	changeStage();
	EXPECT_EQ(0x26, g_StageNum) << "stage 0 means the menu stage";
}

TEST_F(MainLoop, APendingChangeSkipsTheGameFrameButNotThePerFrameServices)
{
	runFrame();
	g_ren.lists.clear();
	mainChangeToStage(0x26);
	const s32 startBefore = g_Vars.thisframestartt;
	runFrame();
	EXPECT_TRUE(g_ren.lists.empty()) << "no display list while the change is pending";
	EXPECT_EQ(startBefore, g_Vars.thisframestartt) << "no frame timing either";
}

TEST_F(MainLoop, EndScreenWorkRunsOncePerStage)
{
	mainChangeToStage(0x1d);
	changeStage();
	const u32 from = sysLogEntryGetSequence();
	sceneInstrumentReset(NULL);
	mainEndStage();
	mainEndStage();
	const std::string log = logSince(from);
	EXPECT_EQ(2u, count(log, "scenarioSourceMissionGraphRecordPhase end mainEndStage"));
	EXPECT_EQ(2, sceneInstrumentGet()->fire_count[SCENE_EVENT_CUTSCENE_END]);
	EXPECT_EQ(1u, count(log, "FAKE.STAGE: endscreenPrepare"));
	EXPECT_EQ(1, g_MainIsEndscreen);

	// The next stage clears it.
	mainChangeToStage(0x22);
	changeStage();
	EXPECT_EQ(0, g_MainIsEndscreen);
}

TEST_F(MainLoop, StageDiagnosticsSkipTheFirstStageAndSettleThirtyFramesLater)
{
	// The first stage after start-up (here a game stage) logs nothing.
	mainChangeToStage(0x1d);
	u32 from = sysLogEntryGetSequence();
	changeStage();
	for (int i = 0; i < 40; i++) {
		runFrame();
	}
	std::string log = logSince(from);
	EXPECT_EQ(1u, count(log, "LV.DIAG: first-render stage=0x1d"));
	EXPECT_EQ(1u, count(log, "LV.DIAG: settled stage=0x1d"));
	expectInOrder(log, {"LV.DIAG: first-render stage=0x1d", "frame=", "LV.DIAG: settled stage=0x1d"});

	// A title-range stage has no player view to report.
	mainChangeToStage(0x5a);
	from = sysLogEntryGetSequence();
	changeStage();
	for (int i = 0; i < 40; i++) {
		runFrame();
	}
	EXPECT_EQ(0u, count(logSince(from), "LV.DIAG"));
}

TEST(MainLoopStart, FirstStageOfStartUpLogsNoDiagnostics)
{
	sysLogSetVerbose(1);
	osSetTimeSource(fakeClock);
	allocateGameHeap();
	openFakeVideo();
	bootCreateSched();
	g_StageNum = 0x1d;
	const u32 from = sysLogEntryGetSequence();
	mainInit();
	qvtest::registerStageTextBanks("mainloop_lang_" + std::to_string(getpid()));
	mainLoopEnter();
	mainStageStart();
	for (int i = 0; i < 40; i++) {
		g_clockNow += kSixtieth;
		mainTickLoopPass();
	}
	const std::string log = logSince(from);
	expectInOrder(log, {"INTRO: mainInit complete, g_MainIsBooting=0",
		"INTRO: mainLoop - after argGetLevel, g_StageNum=0x1d",
		"INTRO: mainLoop - g_StageNum != STAGE_TITLE, calling titleSetNextStage", "STAGE: titleSetNextStage(0x1d)",
		"LOAD: 8Mb alloc index="});
	EXPECT_EQ(0u, count(log, "LV.DIAG"));
	osSetTimeSource(nullptr);
}

TEST(MainLoopTable, MemoryStringsForStages)
{
	EXPECT_EQ(0, mainFindStageAllocation(0x5a));
	EXPECT_STREQ("-ml0 -me0 -mgfx120 -mvtx98 -ma400", g_StageAllocations8Mb[mainFindStageAllocation(0x26)].string);
	EXPECT_STREQ("-ml0 -me0 -mgfx110 -mgfxtra80 -mvtx100 -ma600",
		g_StageAllocations8Mb[mainFindStageAllocation(0x2c)].string);
	EXPECT_STREQ("-ml0 -me0 -mgfx120 -mvtx100 -ma500", g_StageAllocations8Mb[mainFindStageAllocation(0x09)].string);
	EXPECT_STREQ("-ml0 -me0 -mgfx200 -mvtx200 -ma400", g_StageAllocations8Mb[mainFindStageAllocation(0x5f)].string);
	// Unlisted stages, and stage + 400, take the end row.
	const s32 end = mainFindStageAllocation(0x60);
	EXPECT_EQ(88, end);
	EXPECT_EQ(0, g_StageAllocations8Mb[end].stagenum);
	EXPECT_STREQ("-ml0 -me0 -mgfx120 -mvtx98 -ma300", g_StageAllocations8Mb[end].string);
	EXPECT_EQ(end, mainFindStageAllocation(0x26 + 400));
	// Every stage is listed once.
	for (int i = 0; i < 88; i++) {
		EXPECT_EQ(i, mainFindStageAllocation(g_StageAllocations8Mb[i].stagenum)) << i;
	}
}

} // namespace
