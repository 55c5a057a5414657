#ifndef QV_BOOT_H
#define QV_BOOT_H
/*
 * Start-up: the latches the entry captures from the command line, the state
 * it hands to the main loop (game heap, scheduler queue), the boot catalog
 * job, the first-stage rule, and the command-line catalog probes.
 */
#include "types.h"
#include "oslib.h"

#ifdef __cplusplus
extern "C" {
#endif

#define STAGE_TITLE       0x5a
#define STAGE_CITRAINING  0x26 /* the menu stage */

// [SECTION] command-line latches (strings point into the argument vector)

extern s32 g_BootNoNet;
extern s32 g_BootExtractAssetsOnly;
extern s32 g_BootMainMenu;
extern const char *g_BootLaunchScenario;
extern const char *g_BootLaunchMission;
extern const char *g_BootLaunchDifficulty;
extern const char *g_BootLaunchMpArena;
extern const char *g_BootLaunchMpScenario;
extern s32 g_BootLaunchMpBotCount;
extern s32 g_BootMountBike;
extern s32 g_BootDebugForceFirstPerson;
extern s32 g_BootDebugAutoStartMatch;
extern const char *g_BootDebugSwarmMap;
extern const char *g_BootDebugInstallReceivedMod;
extern const char *g_BootDebugSpawnWeapon;
extern const char *g_BootDebugBotBody;
extern const char *g_BootDebugBotHead;
extern s32 g_BootDebugPlaceBotNearPlayer;
extern u32 g_BootDebugMpOptions;
extern s32 g_BootDebugMpOptionsSet;

/* Steps 6 and 7 of start-up: "--dedicated", the latches above in order and
 * the positional values of "--launch-mp-room". */
void bootCaptureLatches(void);

// [SECTION] hand-over to the main loop

extern u32 g_OsMemSize;
extern u32 g_MempHeapSize;
extern u8 *g_MempHeap;
extern OSMesgQueue g_MainMesgQueue;
extern OSMesg g_MainMesgBuf[32];
extern s32 g_AppQuitting;

void bootCreateSched(void);
u32 bootGetMemSize(void);
/* One static 4096-byte buffer whatever is asked (the audio manager's stack). */
void *bootAllocateStack(s32 threadId, s32 size);
/* Allocates the zeroed game heap of osGetMemSize bytes (fatal on failure)
 * and logs where it and the ROM image lie. */
void bootAllocateGameHeap(void);
/* The first stage from "--boot-stage", "--skip-intro"/Game.SkipIntro,
 * "--main-menu" and a networking host or join request; sets and returns
 * g_StageNum. Reads g_FileAutoSelect, which it may raise to 0. */
s32 bootChooseFirstStage(void);

// [SECTION] boot catalog job

/* The job main queues on the boot worker pool; the argument is ignored. */
void bootRunCatalogWork(void *unused);
/* 1 once the UI source archives are known to be ready. */
s32 bootEnsureUiArchivesReadyAfterTextureInit(void);
s32 bootEnsureUiArchivesReadyForCliSourceLoads(void);

// [SECTION] command-line launch options (port/src/boot/bootcli.cpp)

/* Latches armed before the main loop; each per-frame tick disarms its own. */
extern s32 g_BootLaunchScenarioId;
extern s32 g_BootLaunchScenarioPending;
extern s32 g_BootLaunchMpMatchPending;
extern s32 g_BootMountBikePending;
extern f32 g_BootSpawnAtX;
extern f32 g_BootSpawnAtY;
extern f32 g_BootSpawnAtZ;
extern s32 g_BootSpawnAtRoom;
extern s32 g_BootSpawnAtPending;
extern char g_BootLoadAgentName[64];
extern s32 g_BootLoadAgentArmed;
extern s32 g_BootListenBindPort;
extern s32 g_BootListenBindArmed;
extern char g_BootConnectHostAddr[64];
extern s32 g_BootConnectHostArmed;
extern char g_BootDumpSwarmPath[260];
extern s32 g_BootDumpSwarmArmed;
extern s32 g_BootDumpSwarmDumpsLeft;
extern s32 g_BootDumpSwarmTickCounter;
extern s32 g_BootDebugForceFirstPersonPending;
extern s32 g_BootDebugForceFirstPersonFrames;
extern f32 g_BootDebugForceFirstPersonLookVec[3];
extern s32 g_BootDebugForceFirstPersonLook;
extern s32 g_BootDebugForceFirstPersonLookLogged;
extern f32 g_BootDebugForceFirstPersonCamOffsetVec[3];
extern s32 g_BootDebugForceFirstPersonCamOffset;
extern s32 g_BootDebugPlaceBotNearPlayerPending;
extern struct prop *g_BootDebugPlaceBotNearPlayerProp;
extern s32 g_BootDebugPlaceBotNearPlayerLogged;
extern s32 g_BootDebugPlaceBotNearPlayerHoldFrames;
extern s32 g_BootDebugPlaceBotNearPlayerFrames;
extern u32 g_BootDebugPlaceBotNearPlayerTraceMask;
extern s32 g_BootDebugPlaceBotNearPlayerTraceBudget;

/* Once, after the first stage was chosen and before the main loop: applies
 * or arms every launch, automation and debug option in a fixed order. */
void bootApplyCliFastPaths(void);
s32 bootResolveStageIdToNum(const char *id);
/* 0 Agent (also unknown names, with a warning), 1 Special, 2 Velnar. */
s32 bootResolveDifficulty(const char *name);
/* The id when it names a catalog entry of the type with a multiplayer
 * index (stored in *outIndex), else null with a warning; null for no id. */
const char *bootValidateDebugBotAsset(const char *option, const char *id, s32 expectedType, s32 *outIndex);
/* 1 once while "--debug-auto-start-match" is still armed. */
s32 bootConsumeDebugAutoStartMatch(void);
s32 bootDebugPlaceBotNearPlayerIsAuditProp(const struct prop *prop);
void bootApplyDebugForceFirstPersonLook(const char *value);
void bootApplyDebugForceFirstPersonCamOffset(const char *value);

// [SECTION] launch latch ticks (port/src/boot/bootcli_tick.cpp, frame library)

/* Each fires its armed latch once the game reaches the state it waits for;
 * 1 when it acted or is holding, else 0. mainTick calls them in this
 * order; the first-person hold runs after the per-player ticks and the bot
 * placement from the stage render. */
s32 bootLaunchScenarioTick(void);
s32 bootLaunchMpMatchTick(void);
s32 bootDebugMountBikeTick(void);
s32 bootDebugSpawnAtTick(void);
s32 bootLaunchLoadAgentTick(void);
s32 bootListenBindTick(void);
s32 bootConnectHostTick(void);
s32 bootDumpSwarmStateTick(void);
s32 bootDebugForceFirstPersonPreRenderTick(void);
s32 bootDebugPlaceBotNearPlayerPreRenderTick(void);
/* One "BOT.RENDER.AUDIT" line for the placed bot (a null prop means it)
 * while the generated-model render audit is on; once bits 0..31 log once
 * each, higher bits draw from the trace budget. */
void bootDebugPlaceBotNearPlayerTrace(const char *stage, struct prop *prop, u32 onceBit, s32 a, s32 b, s32 c,
		s32 d);

// [SECTION] command-line catalog probes (port/src/boot/bootprobe.cpp)

extern const char *g_BootDebugLoadCatalogAssetsArg;
extern const char *g_BootDebugLoadCatalogAssetsFileArg;
extern const char *g_BootDebugProbeAnimationSourceArg;
extern const char *g_BootDebugPlayCatalogAudioArg;
extern s32 g_BootDebugLoadCatalogAssetsSourceOnly;
extern s32 g_BootDebugProbeAnimationSourceOnly;
extern s32 g_BootDebugPlayCatalogAudioSourceOnly;
extern s32 g_BootDebugLoadCatalogAssetsPending;
extern s32 g_BootDebugLoadCatalogAssetsApplied;

void bootArmDebugLoadCatalogAssets(void);
s32 bootDebugCatalogProbesCanRunBeforeBaseEmit(void);
s32 bootDebugCatalogProbesNeedCompletedBaseEmit(void);
s32 bootDebugCatalogProbesNeedAnimationTable(void);
/* 1 while an armed audio list waits for the sound system. */
s32 bootDebugCatalogProbesNeedSoundSystem(void);
/* Called once the sound system has started (or was left out by "--no-sound"); runs the probes that
 * waited for it. */
void bootDebugCatalogProbesSoundSystemStarted(void);
/* Runs the armed probes once their prerequisites hold; 1 when they ran. */
s32 bootApplyDeferredDebugLoadCatalogAssets(void);
void bootExitAfterCatalogProbesIfRequested(void);
s32 bootDebugParseAssetType(const char *name);
const char *bootDebugAssetTypeName(s32 type);
s32 bootDebugParseAudioCategory(const char *name);
const char *bootDebugAudioCategoryName(s32 category);
/* Trims white space at both ends in place; returns the first kept character. */
char *bootTrimArgToken(char *token);

#ifdef __cplusplus
}
#endif

#endif
