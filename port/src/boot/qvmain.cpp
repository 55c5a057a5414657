/*
 * The main loop and stage changes.
 *
 * mainProc: mainInit once, then mainLoop, which never returns:
 *
 *   mainInit -> [ stage reset -> tick loop (frames) -> stage stop ] forever
 *
 * The stage reset empties the per-stage memory (pools 4 and 7, the arena
 * heap sized by the stage's memory string), resets text banks, players and
 * match participants, loads the stage and fires the stage scene event. The
 * tick loop then runs a frame whenever the console clock (46.875 MHz
 * counts) has advanced by at least divisor x 781,250 - 390,625 counts since
 * the last frame started (781,250 counts are a 60th, so a frame may start
 * half a 60th early), or on every pass when the divisor
 * ("Game.TickRateDivisor") is 0; a fixed-step run steps the clock a 60th
 * and runs a frame on every pass. A frame is schedStartFrame, mainTick,
 * schedEndFrame. It runs until someone requests a stage change: the request
 * takes effect after the frame that made it (the next mainTick returns
 * early), the stage stops and the next pass loads the requested stage.
 *
 * Each game frame builds one display list: two header commands, the stage
 * (lvRender), the console rows and the network overlay, then a full sync
 * and the end of the list; it goes to the scheduler as a graphics task,
 * which hands it to the renderer.
 *
 * The console-style argument string only ever holds the per-stage memory
 * options, so "-play", "-coop", "-anti", "-mpbots", "-hard" and "-level_"
 * never match here; the code reads them as the console game did.
 *
 * Index:
 *   [SECTION] state and the memory table
 *   [SECTION] start-up
 *   [SECTION] stage pass
 *   [SECTION] frame
 *   [SECTION] stage changes
 */
#include "qvmain_internal.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "actionmap.h"
#include "console.h"
#include "crash.h"
#include "framesvc.h"
#include "gamesettings.h"
#include "game/gfx.h"
#include "game/player.h"
#include "game/timing.h"
#include "game/utils.h"
#include "lib/anim.h"
#include "lib/args.h"
#include "lib/debughud.h"
#include "lib/dma.h"
#include "lib/fault.h"
#include "lib/mema.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "lib/model.h"
#include "lib/profile.h"
#include "lib/rdp.h"
#include "lib/rmon.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "oslib.h"
#include "oscalls.h"
#include "platform.h"
#include "qvsched.h"
#include "repeatrun.h"
#include "scenario_source_runtime.h"
#include "smoke.h"
#include "boot.h"
#include "bootprogress.h"
#include "strutil.h"
#include "system.h"

// Programs without the scenario library (the frame tests) have no compiled stage tables to forget.
#pragma weak scenarioSourceStageReset

// [SECTION] state and the memory table

#define MEMPOOL_7 7
#define COUNTS_PER_60TH 781250u
#define COUNTS_HALF_60TH 390625u
#define STAGE_LV_DIAG_DELAY 30
#define STAGE_BOSS_TITLE 0x4e

#define MEM_TITLE   "-ml0 -me0 -mgfx80 -mvtx20 -ma001"
#define MEM_MENU    "-ml0 -me0 -mgfx120 -mvtx98 -ma400"
#define MEM_BIG700  "-ml0 -me0 -mgfx110 -mgfxtra80 -mvtx100 -ma700"
#define MEM_BIG600  "-ml0 -me0 -mgfx110 -mgfxtra80 -mvtx100 -ma600"
#define MEM_BIG500  "-ml0 -me0 -mgfx110 -mgfxtra80 -mvtx100 -ma500"
#define MEM_GFX700  "-ml0 -me0 -mgfx120 -mvtx100 -ma700"
#define MEM_GFX500  "-ml0 -me0 -mgfx120 -mvtx100 -ma500"
#define MEM_DEFAULT "-ml0 -me0 -mgfx120 -mvtx98 -ma300"
#define MEM_MP      "-ml0 -me0 -mgfx200 -mvtx200 -ma400"

extern "C" const stageallocation g_StageAllocations8Mb[] = {
	{0x5a, MEM_TITLE},
	{0x26, MEM_MENU}, {0x2e, MEM_MENU}, {0x28, MEM_MENU}, {0x24, MEM_MENU}, {0x1b, MEM_MENU}, {0x1a, MEM_MENU},
	{0x2b, MEM_MENU}, {0x16, MEM_MENU}, {0x4d, MEM_MENU}, {0x4e, MEM_MENU}, {0x50, MEM_MENU},
	{0x30, MEM_BIG700}, {0x33, MEM_BIG700}, {0x22, MEM_BIG700}, {0x1d, MEM_BIG700}, {0x1e, MEM_BIG700},
	{0x27, MEM_BIG700}, {0x31, MEM_BIG700}, {0x1c, MEM_BIG700}, {0x21, MEM_BIG700}, {0x38, MEM_BIG700},
	{0x2d, MEM_BIG700}, {0x34, MEM_BIG700}, {0x2a, MEM_BIG700},
	{0x2c, MEM_BIG600},
	{0x2f, MEM_BIG500}, {0x35, MEM_BIG500}, {0x19, MEM_BIG500},
	{0x37, MEM_GFX700}, {0x4f, MEM_GFX700},
	{0x09, MEM_GFX500},
	{0x36, MEM_DEFAULT},
	{0x32, MEM_MP}, {0x17, MEM_MP}, {0x29, MEM_MP}, {0x20, MEM_MP}, {0x42, MEM_MP}, {0x3c, MEM_MP},
	{0x39, MEM_MP}, {0x1f, MEM_MP}, {0x25, MEM_MP}, {0x43, MEM_MP}, {0x3b, MEM_MP}, {0x47, MEM_MP},
	{0x3d, MEM_MP}, {0x41, MEM_MP}, {0x44, MEM_MP}, {0x45, MEM_MP}, {0x23, MEM_MP}, {0x3a, MEM_MP},
	{0x3e, MEM_MP}, {0x3f, MEM_MP}, {0x40, MEM_MP}, {0x46, MEM_MP}, {0x48, MEM_MP}, {0x49, MEM_MP},
	{0x4a, MEM_MP}, {0x4b, MEM_MP}, {0x4c, MEM_MP}, {0x14, MEM_MP}, {0x18, MEM_MP}, {0x05, MEM_MP},
	{0x06, MEM_MP}, {0x07, MEM_MP}, {0x08, MEM_MP}, {0x0a, MEM_MP}, {0x0b, MEM_MP}, {0x0c, MEM_MP},
	{0x0d, MEM_MP}, {0x0e, MEM_MP}, {0x0f, MEM_MP}, {0x10, MEM_MP}, {0x11, MEM_MP}, {0x12, MEM_MP},
	{0x13, MEM_MP}, {0x15, MEM_MP}, {0x51, MEM_MP}, {0x52, MEM_MP}, {0x53, MEM_MP}, {0x54, MEM_MP},
	{0x55, MEM_MP}, {0x56, MEM_MP}, {0x57, MEM_MP}, {0x58, MEM_MP}, {0x59, MEM_MP}, {0x5e, MEM_MP},
	{0x5f, MEM_MP},
	{0, MEM_DEFAULT},
};
static_assert(sizeof(g_StageAllocations8Mb) / sizeof(g_StageAllocations8Mb[0]) == 89, "89 rows");

/* The console's virtual-memory statistics overlay; never shown. */
// The mission end screens belong to the solo missions, above the frame loop: a
// program without them ends a stage without end screens.
extern "C" __attribute__((weak)) void endscreenPrepare(void);
extern "C" __attribute__((weak)) void endscreenPushCoop(void);
extern "C" __attribute__((weak)) void endscreenPushAnti(void);

extern "C" {
s32 g_VmShowStats;
}

namespace {

std::mutex s_MempMutex;
s32 s_RmonDisabled;
s32 s_B193FirstRenderDiagPending;
s32 s_B193SettledFrameTarget;
bool s_FirstFrameRan;
void (*s_Sleep)(s64 hns) = sysSleep;

/* Number of set entries of g_Vars.players. */
s32 s_countPlayers(void)
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		if (p) {
			n++;
		}
	}
	return n;
}

/* The number right after a console-style switch ("-play2"), or def. */
s32 s_argNumber(const char *prefix, s32 def)
{
	const char *text = argFindByPrefix(1, prefix);
	if (!text || *text < '0' || *text > '9') {
		return def;
	}
	return strToS32(text, nullptr);
}

void s_initStep(const char *name, void (*fn)(void))
{
	sysLogPrintf(LOG_VERBOSE, "INIT: %s...", name);
	fn();
}

} // namespace

extern "C" void mempLockImpl(void)
{
	s_MempMutex.lock();
}

extern "C" void mempUnlockImpl(void)
{
	s_MempMutex.unlock();
}

extern "C" void mainSetSleepForTest(void (*sleep)(s64 hns))
{
	s_Sleep = sleep ? sleep : sysSleep;
}

// [SECTION] start-up

extern "C" void mainInit(void)
{
	faultInit();
	dmaInit();
	amgrInit();
	varsInit();
	mempInit();
	memaInit();
	joyInit();
	joyReset();
	s_RmonDisabled = rmonIsDisabled();
	g_VmShowStats = 0;
	viSetMode(2);
	viConfigureForLegal();
	viBlack(1);
	viUpdateMode();
	filesInit();
	argSetString("          -ml0 -me0 -mgfx100 -mvtx50 -mt700 -ma400");
	mempSetHeap(g_MempHeap, g_MempHeapSize);
	// The pool allocator can be reached from other threads.
	mempSetLockFns(mempLockImpl, mempUnlockImpl);

	sysLogPrintf(LOG_VERBOSE, "INIT: mempResetPool...");
	mempResetPool(MEMPOOL_8);
	mempResetPool(MEMPOOL_PERMANENT);
	s_initStep("crashReset", crashReset);
	s_initStep("challengesInit", challengesInit);
	s_initStep("utilsInit", utilsInit);
	s_initStep("texInit", texInit);
	s_initStep("qvguiThemeLateInit", qvguiThemeLateInit);
	s_initStep("langInit", langInit);
	s_initStep("lvInit", lvInit);
	s_initStep("cheatsInit", cheatsInit);
	s_initStep("textInit", textInit);
	s_initStep("dhudInit", dhudInit);
	s_initStep("playermgrInit", playermgrInit);
	s_initStep("frametimeInit", frametimeInit);
	s_initStep("profileInit", profileInit);
	s_initStep("smokesInit", smokesInit);
	sysLogPrintf(LOG_VERBOSE, "INIT: mpInit...");
	mpInit(1);
	s_initStep("vheadInit", vheadInit);
	// The pak set-up stands or falls as a whole: its transfers reach the image file in one synced save.
	osEepromHoldSaves(1);
	s_initStep("paksInit", paksInit);
	osEepromHoldSaves(0);
	s_initStep("vheadInit2", vheadInit2);
	s_initStep("animsInit", animsInit);
	s_initStep("racesInit", racesInit);
	s_initStep("bodiesInit", bodiesInit);
	s_initStep("titleInit", titleInit);

	sysLogPrintf(LOG_NOTE, "INTRO: mainInit - titleInit() done, g_StageNum=0x%02x", g_StageNum);
	modelSetDistanceChecksDisabled(1);
	g_MainIsBooting = 0;
	sysLogPrintf(LOG_NOTE, "INTRO: mainInit complete, g_MainIsBooting=0");
}

extern "C" void mainProc(void)
{
	mainInit();
	bootTelemetryMark("main_init");
	rdpInit();
	sndInit();
	audioNotifyEngineReady();
	bootTelemetryMark("sound");
	// Catalog sounds asked for on the command line start only now: before, bank sounds do not exist.
	bootDebugCatalogProbesSoundSystemStarted();
	mainLoop();
}

// [SECTION] stage pass

extern "C" s32 mainFindStageAllocation(s32 stagenum)
{
	s32 i = 0;
	while (g_StageAllocations8Mb[i].stagenum != 0 && g_StageAllocations8Mb[i].stagenum != stagenum) {
		i++;
	}
	return i;
}

extern "C" void mainLoopEnter(void)
{
	func0f175f98();
	argGetLevel(&g_StageNum);
	sysLogPrintf(LOG_NOTE, "INTRO: mainLoop - after argGetLevel, g_StageNum=0x%02x, g_DoBootPakMenu=%d", g_StageNum,
		g_DoBootPakMenu);
	if (g_StageNum != STAGE_TITLE) {
		sysLogPrintf(LOG_NOTE, "INTRO: mainLoop - g_StageNum != STAGE_TITLE, calling titleSetNextStage");
		titleSetNextStage(g_StageNum);
		if (!STAGE_IS_TITLE_RANGE(g_StageNum)) {
			func0f01b148(0);
			const char *hard = argFindByPrefix(1, "-hard");
			if (hard && *hard >= '0' && *hard <= '9') {
				lvSetDifficulty(*hard - '0');
			}
		}
	}
	// A chosen seed makes the run repeatable; the log names the seed either way.
	u32 seed = 0;
	const bool fixed = repeatRunGetSeed(&seed) != 0;
	if (!fixed) {
		seed = osGetCount();
	}
	sysLogPrintf(LOG_NOTE, "RNG: seed %u (%s)", seed, fixed ? "fixed" : "clock");
	rngSetSeed(seed);
}

extern "C" void mainStageStart(void)
{
	const bool titleRange = STAGE_IS_TITLE_RANGE(g_StageNum);

	// 1.
	g_MainIsEndscreen = 0;
	g_MainGameLogicEnabled = 1;

	// 2. The row for stage + 400 is tried first with several players; no
	// such row exists, so only the stage's own row or the end row matches.
	s32 row = -1;
	if (!titleRange && getNumPlayers() > 1) {
		row = mainFindStageAllocation(g_StageNum + 400);
		if (g_StageAllocations8Mb[row].stagenum == 0) {
			row = -1;
		}
	}
	if (row < 0) {
		row = mainFindStageAllocation(g_StageNum);
	}
	argSetString(g_StageAllocations8Mb[row].string);
	sysLogPrintf(LOG_NOTE, "LOAD: 8Mb alloc index=%d stagenum_in_table=0x%02x string=\"%s\"", row,
		g_StageAllocations8Mb[row].stagenum, g_StageAllocations8Mb[row].string);

	// 3.
	meshDetachAllStageProps();
	mempResetPool(MEMPOOL_7);
	mempResetPool(MEMPOOL_STAGE);
	if (scenarioSourceStageReset) {
		scenarioSourceStageReset();
	}
	filesStop(MEMPOOL_STAGE);

	// 4.
	const char *ma = argFindByPrefix(1, "-ma");
	if (ma && *ma >= '0' && *ma <= '9') {
		s32 kib = strToS32(ma, nullptr);
		if (kib < 0) {
			kib = 0;
		}
		g_MainMemaHeapSize = kib * 1024;
		if (g_NetMode != 0 && g_NetMaxClients > 4) {
			g_MainMemaHeapSize *= 2;
		}
	}
	sysLogPrintf(LOG_NOTE, "LOAD: memaHeapSize=%d bytes, calling memaReset", g_MainMemaHeapSize);
	memaReset(mempAlloc((u32)g_MainMemaHeapSize, MEMPOOL_STAGE), (u64)g_MainMemaHeapSize);

	// 5.
	sysLogPrintf(LOG_NOTE, "LOAD: calling langReset(0x%02x)", g_StageNum);
	langReset(g_StageNum);
	playermgrReset();
	sysLogPrintf(LOG_NOTE, "LOAD: playermgrReset done, numplayers check next");

	// 6.
	s32 numplayers;
	if (titleRange) {
		numplayers = 0;
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
	} else {
		numplayers = s_argNumber("-play", 1);
		if (getNumPlayers() > 1) {
			numplayers = getNumPlayers();
		}
		if (numplayers <= 1) {
			g_Vars.varekplayernum = 0;
			g_Vars.coopplayernum = -1;
			g_Vars.antiplayernum = -1;
		} else if (argFindByPrefix(1, "-coop")) {
			g_Vars.varekplayernum = 0;
			g_Vars.coopplayernum = 1;
			g_Vars.antiplayernum = -1;
		} else if (argFindByPrefix(1, "-anti")) {
			g_Vars.varekplayernum = 0;
			g_Vars.coopplayernum = -1;
			g_Vars.antiplayernum = 1;
		}
	}

	// 7.
	playermgrAllocatePlayers(numplayers);
	if (argFindByPrefix(1, "-mpbots")) {
		g_Vars.lvmpbotlevel = 1;
	}

	// 8.
	if (g_Vars.coopplayernum < 0 && g_Vars.antiplayernum < 0) {
		if (g_Vars.velnarbuddynum != 0) {
			mpReset();
		} else if (!g_Vars.mplayerisrunning && (numplayers > 1 || g_Vars.lvmpbotlevel)) {
			g_MpSetup.stagenum = (u8)g_StageNum;
			mpReset();
			for (s32 i = 0; i < numplayers && i <= 3; i++) {
				mpAddParticipantAt(i, 1, 0, 0, i);
			}
		}
	} else {
		mpReset();
		if (g_Vars.coopplayernum >= 0) {
			mpAddParticipantAt(0, 1, 0, 0, 0);
			mpAddParticipantAt(1, 1, 0, 0, 1);
		}
	}

	// 9.
	gfxReset();
	joyReset();
	dhudReset();
	zbufReset(g_StageNum);
	lvReset(g_StageNum);
	viReset(g_StageNum);
	bootTelemetryMark("stage_load");
	sysLogPrintf(LOG_NOTE, "INTRO: mainLoop - entering tick loop with g_StageNum=0x%02x, g_Vars.stagenum=0x%02x",
		g_StageNum, g_Vars.stagenum);
	frametimeCalculate();
	profileReset();

	// 10.
	if (titleRange) {
		imcSceneClearGameplay();
	} else if (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) {
		imcSceneSetMission();
	} else if (g_Vars.normmplayerisrunning) {
		imcSceneSetCombatSim();
	} else {
		imcSceneSetMission();
	}

	// 11. Teardown drops every input layer above the bottom one.
	sceneFire(titleRange ? SCENE_EVENT_STAGE_TEARDOWN : SCENE_EVENT_STAGE_READY, nullptr);
}

extern "C" s32 mainTickLoopPass(void)
{
	// A fixed-step run steps its clock a 60th and runs the frame at once: no pacing, no sleep.
	const bool fixedStep = repeatRunIsFixedStep() != 0;
	if (fixedStep) {
		repeatRunAdvanceFrame();
	}
	const u32 now = osGetCount();
	const u32 div = g_Vars.mininc60;
	const u32 elapsed = now - (u32)g_Vars.thisframestartt;
	s32 ran = 0;
	if (fixedStep || div == 0 || elapsed >= div * COUNTS_PER_60TH - COUNTS_HALF_60TH) {
		const u64 cpu0 = platThreadCpuMicroseconds();
		schedStartFrame(&g_Sched);
		mainTick();
		schedEndFrame(&g_Sched);
		if (!s_FirstFrameRan) {
			// The start-up's last step is the first frame: its telemetry is complete.
			s_FirstFrameRan = true;
			bootTelemetryMark("first_frame");
			bootTelemetryReport();
		}
		sysLogFlush();
		smokeRecordFrameCpu((u32)(platThreadCpuMicroseconds() - cpu0));
		ran = 1;
	}
	if (g_TickExtraSleep && !fixedStep) {
		s_Sleep(1000);
	}
	return ran;
}

extern "C" void mainStageStop(void)
{
	sceneFire(SCENE_EVENT_STAGE_TEARDOWN, nullptr);
	imcSceneClearGameplay();
	lvStop();
	mempDisablePool(MEMPOOL_STAGE);
	mempDisablePool(MEMPOOL_7);
	filesStop(MEMPOOL_STAGE);
	viBlack(1);
	pak0f116994();
	g_StageNum = g_MainChangeToStageNum;
	g_MainChangeToStageNum = -1;
	s_B193FirstRenderDiagPending = 1;
}

/* A quit request (SIGTERM, SIGINT) ends the run like closing the window:
 * the exit handler shuts everything down in order. */
extern "C" void mainHonourQuitRequest(void)
{
	sysEndProcessPoll(); // another thread's fatal error ends the run from here
	if (sysQuitRequested()) {
		sysLogPrintf(LOG_NOTE, "SYS: quit requested");
		sysExit(0);
	}
}

extern "C" void mainLoop(void)
{
	mainLoopEnter();
	for (;;) {
		mainStageStart();
		while (g_MainChangeToStageNum < 0) {
			mainTickLoopPass();
			mainHonourQuitRequest();
		}
		mainStageStop();
	}
}

// [SECTION] frame

static void s_stageDiagnostics(void)
{
	player *p = g_Vars.currentplayer;
	if (STAGE_IS_TITLE_RANGE(g_StageNum) || !p) {
		return;
	}
	if (s_B193FirstRenderDiagPending == 1) {
		sysLogPrintf(LOG_VERBOSE, "LV.DIAG: first-render stage=0x%02x rooms=%d playerprop=%p frame=%d tickmode=%d",
			g_StageNum, g_Vars.roomcount, (void *)p->prop, g_lv_frame60, g_Vars.tickmode);
		s_B193FirstRenderDiagPending = 2;
		s_B193SettledFrameTarget = g_lv_frame60 + STAGE_LV_DIAG_DELAY;
	} else if (s_B193FirstRenderDiagPending == 2 && g_lv_frame60 >= s_B193SettledFrameTarget) {
		sysLogPrintf(LOG_VERBOSE, "LV.DIAG: settled stage=0x%02x rooms=%d playerprop=%p frame=%d tickmode=%d",
			g_StageNum, g_Vars.roomcount, (void *)p->prop, g_lv_frame60, g_Vars.tickmode);
		s_B193FirstRenderDiagPending = 0;
	}
}

static void s_gfx(Gfx *g, uintptr_t w0, uintptr_t w1)
{
	g->words.w0 = w0;
	g->words.w1 = w1;
}

extern "C" void mainTick(void)
{
	// 1. Every frame, even while a stage change is pending.
	smokeHarnessTick();
	autocampaignTick();
	bootLaunchScenarioTick();
	bootLaunchMpMatchTick();
	bootDebugMountBikeTick();
	bootDebugSpawnAtTick();
	bootLaunchLoadAgentTick();
	bootListenBindTick();
	bootConnectHostTick();
	bootDumpSwarmStateTick();
	p2pTick();
	presenceTick();
	groupSessionTick();
	chatTick();
	fileTransferTick();
	qvguiToastTick();
	spectatorTick();
	theaterTick();
	listeningRoomTick();
	shareTick();
	voiceTick();

	// 2.
	if (g_MainChangeToStageNum >= 0) {
		return;
	}

	// 3.
	frametimeCalculate();
	profileReset();
	profileSetMarker(0x20000);
	joyDebugJoy();
	schedSetCrashEnable2(0);

	// Game logic is enabled at every stage start and never disabled.
	if (!g_MainGameLogicEnabled) {
		return;
	}

	// 4.
	Gfx *start = gfxGetMasterDisplayList();
	Gfx *gdl = start;
	s_gfx(gdl++, 0xf5100000, 0x07000000);
	s_gfx(gdl++, 0xf5000100, 0x06000000);

	// The stage's own work and the renderer's interpretation are timed apart for the smoke report, and only for it.
	const bool timed = smokeHarnessIsActive();
	const u64 tickCpu0 = timed ? platThreadCpuMicroseconds() : 0;
	lvTick();
	const u64 tickCpu = timed ? platThreadCpuMicroseconds() - tickCpu0 : 0;
	playermgrShuffle();
	forgeTick();
	forgeCoreTick();
	qvguiForgeEditorTick();
	swarmTestTick();

	if (!STAGE_IS_TITLE_RANGE(g_StageNum)) {
		const s32 n = s_countPlayers();
		for (s32 i = 0; i < n; i++) {
			setCurrentPlayerNum(playermgrGetPlayerAtOrder(i));
			player *p = g_Vars.currentplayer;
			if (p && !(g_StageNum == STAGE_BOSS_TITLE && titleIsKeepingMode())) {
				viSetViewPosition(p->viewleft, p->viewtop);
				viSetFovAspectAndSize(p->fovy, p->aspect, p->viewwidth, p->viewheight);
			}
			lvTickPlayer();
		}
	}

	bootDebugForceFirstPersonPreRenderTick();
	s_stageDiagnostics();
	const u64 renderCpu0 = timed ? platThreadCpuMicroseconds() : 0;
	gdl = lvRender(gdl);
	const u64 renderCpu = timed ? platThreadCpuMicroseconds() - renderCpu0 : 0;
	if (debugGetProfileMode() > 1) {
		gdl = profileRender(gdl);
	}
	gdl = conRender(gdl);
	gdl = netDebugRender(gdl);
	s_gfx(gdl++, 0xe9000000, 0);
	s_gfx(gdl++, 0xb8000000, 0);

	// 5.
	gfxSwapBuffers();
	viUpdateMode();

	// 6.
	const u64 interpretCpu0 = timed ? platThreadCpuMicroseconds() : 0;
	rdpCreateTask(start, gdl, 0, 0);
	if (timed) {
		smokeRecordStageCpu((u32)(tickCpu + renderCpu), (u32)(platThreadCpuMicroseconds() - interpretCpu0));
	}
	memaPrint();
	profileSetMarker(0x10000);
	discordTick();
}

extern "C" s32 mainGetStageNum(void)
{
	return g_StageNum;
}

extern "C" s32 qvmainGetLvFrame60(void)
{
	return g_lv_frame60;
}

extern "C" s32 qvmainGetInteractPromptActionPlayer(void)
{
	if (!g_Vars.currentplayer || !g_Vars.currentplayerstats) {
		return 0;
	}
	return optionsGetContpadNum1(g_Vars.currentplayerstats->mpindex);
}

extern "C" void mainOverrideVariable(const char *name, void *value)
{
	(void)name;
	(void)value;
}

// [SECTION] stage changes

extern "C" void mainChangeToStage(s32 stagenum)
{
	// 1.
	pak0f11c6d0();
	stagenum = stageSanitizeLoadStagenum(stagenum);
	const bool titleRange = STAGE_IS_TITLE_RANGE(stagenum);

	// 2.
	if (presenceIsAgentLoaded()) {
		presenceSetLocalState(titleRange ? PRESENCE_ONLINE_IDLE : PRESENCE_IN_MATCH);
	}

	// 3.
	if (titleRange) {
		sysLogPrintf(LOG_NOTE, "GAMELOOP.MANIFEST: menu transition to 0x%02x \xe2\x80\x94 clearing manifest (%d entries)",
			stagenum, g_ClientManifest.num_entries);
		manifestClear(&g_ClientManifest);
		manifestMenuTransition();
	} else if (g_ClientManifest.num_entries > 0) {
		const bool mp = g_NetMode != 0 || g_MissionConfig.iscoop || g_MissionConfig.isanti || g_Vars.normmplayerisrunning;
		if (mp) {
			sysLogPrintf(LOG_NOTE, "GAMELOOP.MANIFEST: MP transition to 0x%02x (manifest=%d netmode=%d iscoop=%d isanti=%d)",
				stagenum, g_ClientManifest.num_entries, g_NetMode, g_MissionConfig.iscoop, g_MissionConfig.isanti);
		} else {
			sysLogPrintf(LOG_WARNING,
				"GAMELOOP.MANIFEST: stale MP manifest (%d entries) leaked into SP transition to 0x%02x \xe2\x80\x94 "
				"routing via MPTransition",
				g_ClientManifest.num_entries, stagenum);
		}
		manifestMPTransition();
	} else {
		sysLogPrintf(LOG_NOTE, "GAMELOOP.MANIFEST: SP transition to 0x%02x (coop=%d anti=%d)", stagenum,
			g_MissionConfig.iscoop, g_MissionConfig.isanti);
		manifestSPTransition(stagenum);
	}

	// 4. The last request of a frame wins.
	if (g_MainChangeToStageNum >= 0 && g_MainChangeToStageNum != stagenum) {
		sysLogPrintf(LOG_WARNING, "MAIN: replacing pending stage change 0x%02x -> 0x%02x", g_MainChangeToStageNum,
			stagenum);
	}
	g_MainChangeToStageNum = stagenum;
}

extern "C" void mainEndStage(void)
{
	// 1.
	scenarioSourceMissionGraphRecordPhase("end", "mainEndStage");
	sndStopNosedive();
	sceneFire(SCENE_EVENT_CUTSCENE_END, nullptr);

	// 2. Set first, so nested calls do nothing.
	if (g_MainIsEndscreen) {
		return;
	}
	g_MainIsEndscreen = 1;
	pak0f11c6d0();
	joyDisableTemporarily();

	if (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) {
		const bool coop = g_Vars.coopplayernum >= 0;
		const s32 prev = g_Vars.currentplayernum;
		const s32 n = s_countPlayers();
		for (s32 i = 0; i < n; i++) {
			setCurrentPlayerNum(i);
			if (coop && endscreenPushCoop) {
				endscreenPushCoop();
			} else if (!coop && endscreenPushAnti) {
				endscreenPushAnti();
			}
		}
		setCurrentPlayerNum(prev);
		musicStartMenu();
	} else if (g_Vars.normmplayerisrunning) {
		mpEndMatch();
	} else {
		if (endscreenPrepare) {
			endscreenPrepare();
		}
		musicStartMenu();
	}

	// 3.
	netServerStageEnd();
}

extern "C" void func0000e990(void)
{
	objectivesCheckAll();
	objectivesDisableChecking();
	mainEndStage();
}
