/*
 * Start-up state that the entry fills and the main loop inherits.
 *
 * The entry (port/src/boot/main.cpp) runs the start-up order; this file holds
 * what it captures and decides on the way: the command-line latches
 * (strings point into the argument vector and live for the whole run), the
 * first stage, the game heap and the scheduler's message queue.
 *
 * First stage: the title (0x5a) unless "--boot-stage" names another; an
 * intro skip ("--skip-intro" or Game.SkipIntro) or "--main-menu" turns the
 * title into the menu stage (0x26), and so does a networking host or join
 * request latched during boot. A stage outside 1..95 falls back to the
 * title.
 */
#include "boot.h"

#include <string.h>

#include "bootsvc.h"
#include "gamesettings.h"
#include "strutil.h"
#include "system.h"

// [SECTION] latches

s32 g_BootNoNet = 0;
s32 g_BootExtractAssetsOnly = 0;
s32 g_BootMainMenu = 0;
const char *g_BootLaunchScenario = NULL;
const char *g_BootLaunchMission = NULL;
const char *g_BootLaunchDifficulty = NULL;
const char *g_BootLaunchMpArena = NULL;
const char *g_BootLaunchMpScenario = NULL;
s32 g_BootLaunchMpBotCount = 0;
s32 g_BootMountBike = 0;
s32 g_BootDebugForceFirstPerson = 0;
s32 g_BootDebugAutoStartMatch = 0;
const char *g_BootDebugSwarmMap = NULL;
const char *g_BootDebugInstallReceivedMod = NULL;
const char *g_BootDebugSpawnWeapon = NULL;
const char *g_BootDebugBotBody = NULL;
const char *g_BootDebugBotHead = NULL;
s32 g_BootDebugPlaceBotNearPlayer = 0;
u32 g_BootDebugMpOptions = 0;
s32 g_BootDebugMpOptionsSet = 0;

void bootCaptureLatches(void)
{
	if (sysArgCheck("--dedicated")) {
		g_NetDedicated = 1;
	}
	g_BootNoNet = sysArgCheck("--no-net");
	g_BootExtractAssetsOnly = sysArgCheck("--extract-assets-only");
	g_BootMainMenu = sysArgCheck("--main-menu");
	g_BootLaunchScenario = sysArgGetString("--launch-scenario");
	g_BootLaunchMission = sysArgGetString("--launch-mission");
	g_BootLaunchDifficulty = sysArgGetString("--difficulty");
	g_BootLaunchMpArena = sysArgGetString("--launch-mp-room");
	g_BootMountBike = sysArgCheck("--debug-mount-bike");
	g_BootDebugForceFirstPerson = sysArgCheck("--debug-force-first-person");
	const char *look = sysArgGetString("--debug-force-first-person-look");
	if (look) {
		bootApplyDebugForceFirstPersonLook(look);
	}
	const char *camOffset = sysArgGetString("--debug-force-first-person-cam-offset");
	if (camOffset) {
		bootApplyDebugForceFirstPersonCamOffset(camOffset);
	}
	g_BootDebugAutoStartMatch = sysArgCheck("--debug-auto-start-match");
	g_BootDebugSwarmMap = sysArgGetString("--debug-swarm-map");
	g_BootDebugInstallReceivedMod = sysArgGetString("--debug-install-received-mod");
	g_BootDebugSpawnWeapon = sysArgGetString("--debug-spawn-weapon");
	g_BootDebugBotBody = sysArgGetString("--debug-bot-body");
	g_BootDebugBotHead = sysArgGetString("--debug-bot-head");
	g_BootDebugPlaceBotNearPlayer = sysArgCheck("--debug-place-bot-near-player");
	const char *mpOptions = sysArgGetString("--debug-mp-options");
	if (mpOptions && *mpOptions) {
		g_BootDebugMpOptions = strToU32(mpOptions, NULL);
		g_BootDebugMpOptionsSet = 1;
	}

	// The room's scenario and bot count are the two arguments after the
	// arena. The latch above matches the option in any letter case; this
	// scan wants it exactly, so other spellings cancel the room launch.
	if (g_BootLaunchMpArena) {
		s32 argc = sysGetArgc();
		char **argv = sysGetArgv();
		s32 at = -1;
		for (s32 i = 1; i < argc - 1; i++) {
			if (argv[i] && strcmp(argv[i], "--launch-mp-room") == 0) {
				at = i;
				break;
			}
		}
		if (at < 0 || at + 3 >= argc) {
			g_BootLaunchMpArena = NULL;
		} else {
			g_BootLaunchMpScenario = argv[at + 2];
			s32 bots = strToS32(argv[at + 3], NULL);
			g_BootLaunchMpBotCount = bots < 0 ? 0 : bots > 31 ? 31 : bots;
		}
	}
}

// [SECTION] hand-over

u32 g_OsMemSize = 0;
u32 g_MempHeapSize = 0;
u8 *g_MempHeap = NULL;
OSMesgQueue g_MainMesgQueue;
OSMesg g_MainMesgBuf[32];
s32 g_AppQuitting = 0;

#define OS_TV_MPAL 2

void bootCreateSched(void)
{
	osCreateMesgQueue(&g_MainMesgQueue, g_MainMesgBuf, 32);
	osCreateScheduler(&g_Sched, NULL, osTvType == OS_TV_MPAL ? 30 : 2, 1);
}

u32 bootGetMemSize(void)
{
	return g_OsMemSize;
}

void *bootAllocateStack(s32 threadId, s32 size)
{
	static u8 s_Stack[4096];
	(void)threadId;
	(void)size;
	return s_Stack;
}

void bootAllocateGameHeap(void)
{
	u32 size = osGetMemSize();
	g_OsMemSize = size;
	g_MempHeapSize = size;
	g_MempHeap = (u8 *)sysMemZeroAlloc(size);
	if (!g_MempHeap) {
		sysFatalError("Could not alloc %u bytes for memp heap.", size);
	}
	sysLogPrintf(LOG_NOTE, "memp heap at %p - %p", (void *)g_MempHeap, (void *)(g_MempHeap + size));
	if (g_RomFile) {
		sysLogPrintf(LOG_NOTE, "rom  file at %p - %p", (void *)g_RomFile, (void *)(g_RomFile + g_RomFileSize));
	} else {
		sysLogPrintf(LOG_NOTE, "rom  file released (Phase 3 Pass C): runtime reads disk-only");
	}
}

// [SECTION] first stage

s32 bootChooseFirstStage(void)
{
	g_FileAutoSelect = sysArgGetInt("--profile", -1);

	s32 stage = STAGE_TITLE;
	const char *id = sysArgGetString("--boot-stage");
	if (id && *id) {
		stage = bootResolveStageIdToNum(id);
		if (stage < 0) {
			sysLogPrintf(LOG_WARNING, "BOOT: --boot-stage '%s' unresolved (try 0xNN, decimal, or base:* catalog ID)", id);
			stage = STAGE_TITLE;
		}
	}

	if (stage == STAGE_TITLE && (sysArgCheck("--skip-intro") || g_SkipIntro == 1)) {
		stage = STAGE_CITRAINING;
	} else if (stage < 1 || stage > 95) {
		stage = STAGE_TITLE;
	}
	if (g_BootMainMenu && stage == STAGE_TITLE) {
		stage = STAGE_CITRAINING;
	}
	if (g_NetHostLatch || g_NetJoinLatch) {
		if (g_FileAutoSelect < 0) {
			g_FileAutoSelect = 0;
		}
		if (g_NetDedicated) {
			gamefileLoadDefaults(&g_GameFile);
		}
		stage = STAGE_CITRAINING;
	}

	if (stage != STAGE_TITLE) {
		sysLogPrintf(LOG_NOTE, "boot stage set to 0x%02x", stage);
	}
	if (g_FileAutoSelect >= 0) {
		sysLogPrintf(LOG_NOTE, "player profile set to %d", g_FileAutoSelect);
	}
	g_StageNum = stage;
	return stage;
}
