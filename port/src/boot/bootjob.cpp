/*
 * The boot catalog job: the one job the entry queues on the boot worker
 * pool. It turns the ROM image and the data directory into a ready asset
 * catalog, in this order:
 *
 *   ROM load and check, file extraction  (extract_files)
 *   file verification                    (verify_files)
 *   segment extraction, verification     (extract_segs, verify_segs)
 *   release of the ROM image             (release_rom)
 *   networking, companion ROM, game settings
 *   model catalog, stage table, asset catalog, mods  (catalog_init)
 *   the per-kind extractors, one phase each          (emit_*)
 *     (the arena's beside the textures', on the pool)
 *   the typed archive walker                         (walker)
 *   runtime caches                                   (build_caches)
 *
 * then marks progress complete, which ends the main thread's wait. The
 * extractors' order is not the order of their phase values; progress sums
 * the completed phases, so it does not care. The character extractor
 * reuses the body phase, whose time then covers both.
 *
 * A process that must end during boot asks the pool to stop; the job then
 * returns after the phase it is in, without marking progress complete.
 *
 * The job never looks at the results of extraction and verification: the
 * ROM import handles its failures itself, and a missing or wrong ROM ends
 * the process inside romdataInit.
 */
#include "boot.h"

#include <atomic>

#include "assetcatalog.h"
#include "bootpool.h"
#include "bootprogress.h"
#include "bootsvc.h"
#include "fs.h"
#include "gamesettings.h"
#include "modmgr.h"
#include "netdistrib.h"
#include "system.h"
#include "weapon_graph_registry.h"

typedef s32 (*boot_extractor_fn)(s32 forceRewrite);

typedef struct boot_emit_step_t {
	boot_phase_t phase;
	boot_extractor_fn extract;
} boot_emit_step_t;

static const boot_emit_step_t s_EmitSteps[] = {
	{ BOOT_PHASE_EMIT_MESH, romExtractAllQvmesh },
	{ BOOT_PHASE_EMIT_ANIM, romExtractAllQvanim },
	{ BOOT_PHASE_EMIT_SFX, romExtractAllQvsfx },
	{ BOOT_PHASE_EMIT_VOICE, romExtractAllQvvoice },
	{ BOOT_PHASE_EMIT_SONG, romExtractAllQvsong },
	{ BOOT_PHASE_EMIT_WPN, romExtractAllQvweapon },
	{ BOOT_PHASE_EMIT_HEAD, romExtractAllQvhead },
	{ BOOT_PHASE_EMIT_BODY, romExtractAllQvbody },
	{ BOOT_PHASE_EMIT_BODY, romExtractAllQvcharacter },
	{ BOOT_PHASE_EMIT_ANIMCHR, romExtractAllQvanimChr },
	{ BOOT_PHASE_EMIT_FONT, romExtractAllQvfont },
	{ BOOT_PHASE_EMIT_LANG, romExtractAllQvlang },
	{ BOOT_PHASE_EMIT_TEXTURE, romExtractAllQvtexture }, // with the arena export beside it
	{ BOOT_PHASE_EMIT_UI, romExtractAllQvui },
};

// Set once this process's boot job exported every texture without a failure:
// a texture reset after it has no texture archive left to write.
static std::atomic<s32> s_TextureExportDone{0};

/*
 * The texture export and the arena export run side by side, when the
 * texture step comes: they share no file and no state (the arena's stage
 * converters are its own, the textures' decoders per thread), the texture
 * export keeps the pool's other workers busy with its own textures, and
 * the arena export, one item after another, runs beside it on one worker
 * instead of before it. The arena's phase is a side phase: the overlay
 * shows the textures' counts.
 */
struct boot_side_by_side_t {
	s32 textureResult;
};

static void s_sideBySideLane(s32 lane, void *arg)
{
	boot_side_by_side_t *run = (boot_side_by_side_t *)arg;
	if (lane == 0) {
		bootProgressBeginPhase(BOOT_PHASE_EMIT_TEXTURE);
		run->textureResult = romExtractAllQvtexture(0);
		bootProgressEndPhase();
	} else {
		bootProgressBeginSidePhase(BOOT_PHASE_EMIT_ARENA);
		romExtractAllQvarena(0);
		bootProgressEndSidePhase();
	}
}

void bootRunCatalogWork(void *unused)
{
	(void)unused;

	bootProgressBeginPhase(BOOT_PHASE_EXTRACT_FILES);
	romdataInit();
	// romdataInit hashed the image it loaded from this very file: check that
	// digest instead of reading and hashing 32 MiB again.
	char romHex[65];
	if (romdataRomSha256Hex(romHex)) {
		catalogCacheCheckRomHash(romHex);
	} else {
		catalogCacheVerifyRom(g_RomName, NULL);
	}
	romExtractAllFiles();
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	bootProgressBeginPhase(BOOT_PHASE_VERIFY_FILES);
	romExtractVerifyAll();
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	bootProgressBeginPhase(BOOT_PHASE_EXTRACT_SEGS);
	romExtractAllSegments();
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	bootProgressBeginPhase(BOOT_PHASE_VERIFY_SEGS);
	romExtractVerifyAllSegments();
	romExtractEmitBootIntegrityReport();
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	bootProgressBeginPhase(BOOT_PHASE_RELEASE_ROM);
	romdataReleaseRom();
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	if (g_BootExtractAssetsOnly) {
		sysLogPrintf(LOG_NOTE, "BOOT: --extract-assets-only set; netInit() skipped");
	} else if (g_BootNoNet) {
		sysLogPrintf(LOG_NOTE, "BOOT: --no-net set; netInit() skipped");
	} else {
		netInit();
	}

	g_ValidTvpRomFound = romdataCheckTvpRom();
	gameInit();

	bootProgressBeginPhase(BOOT_PHASE_CATALOG_INIT);
	catalogInit();
	stageTableInit();
	assetCatalogInit();
	assetCatalogRegisterBaseGame();
	assetCatalogRegisterStageSceneFiles();
	catalogManagerHeadInit();
	catalogManagerBodyInit();
	catalogManagerArenaInit();
	modmgrInit();
	/* Components kept for one run by the last session go before anything scans the mods folder. */
	netDistribStartupRecovery();
	const char *modsDir = modmgrGetModsDir();
	if (modsDir) {
		assetCatalogScanComponents(modsDir);
		assetCatalogScanBotVariants(modsDir);
	}
	sysLogPrintf(LOG_NOTE, "Asset Catalog: %d entries registered", assetCatalogGetCount());
	bootArmDebugLoadCatalogAssets();
	if (bootDebugCatalogProbesCanRunBeforeBaseEmit()) {
		bootApplyDeferredDebugLoadCatalogAssets();
	}
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	for (const boot_emit_step_t &step : s_EmitSteps) {
		if (step.extract == romExtractAllQvtexture) {
			boot_side_by_side_t run = { -1 };
			bootPoolForRangeBlocking(0, 2, s_sideBySideLane, &run);
			if (run.textureResult >= 0) {
				s_TextureExportDone.store(1);
			}
		} else {
			bootProgressBeginPhase(step.phase);
			step.extract(0);
			bootProgressEndPhase();
		}
		if (bootPoolStopRequested()) {
			return;
		}
	}
	bootProgressBeginPhase(BOOT_PHASE_EMIT_META);
	romExtractAllQvmeta(0);
	romExtractAllQvtheme(0);
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	bootProgressBeginPhase(BOOT_PHASE_WALKER);
	loader_walker_result_t walked = {};
	loaderWalkerLoadAll(&walked);
	if (loaderPoolIsActive()) {
		assetCatalogRegisterWeaponModelFiles();
	}
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	bootProgressBeginPhase(BOOT_PHASE_BUILD_CACHES);
	catalogBuildRuntimeCaches();
	catalogLoadInit();
	// The walker's and the preload's registrations of the weapon archives are done with what was made ahead.
	weaponGraphRuntimeDropCompiledAhead();
	modmgrLoadComponentState();
	modmgrCatalogChanged();
	bootProgressEndPhase();
	if (bootPoolStopRequested()) {
		return;
	}

	bootProgressMarkComplete();
}

// [SECTION] UI archives after a texture reset

static std::atomic<s32> s_UiArchivesReady{0};

s32 bootEnsureUiArchivesReadyAfterTextureInit(void)
{
	if (s_UiArchivesReady.load()) {
		return 1;
	}
	if (!s_TextureExportDone.load()) {
		romExtractAllQvtexture(0);
	}
	s32 written = romExtractAllQvui(0);

	char dataDir[FS_PATH_MAX + 1];
	dataDir[0] = '\0';
	if (!fsDataDir(dataDir, sizeof(dataDir)) || !dataDir[0]) {
		return 0;
	}
	loader_walker_kind_result_t ui = {};
	loaderWalkerScanUi(dataDir, &ui);
	if (ui.entries_scanned > 0 || ui.entries_registered > 0 || written > 0) {
		s_UiArchivesReady.store(1);
		modmgrCatalogChanged();
		sysLogPrintf(LOG_NOTE, "BOOT: UI source archives ready after texReset written=%d scanned=%d registered=%d",
				written, ui.entries_scanned, ui.entries_registered);
		qvguiThemeReloadQvuiSourceTextures();
	}
	return s_UiArchivesReady.load();
}

s32 bootEnsureUiArchivesReadyForCliSourceLoads(void)
{
	return bootEnsureUiArchivesReadyAfterTextureInit();
}
