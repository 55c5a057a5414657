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

// [SECTION] command-line launch options (port/src/bootcli.cpp)

void bootApplyCliFastPaths(void);
s32 bootResolveStageIdToNum(const char *id);
void bootApplyDebugForceFirstPersonLook(const char *value);
void bootApplyDebugForceFirstPersonCamOffset(const char *value);

// [SECTION] command-line catalog probes (port/src/bootprobe.cpp)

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
