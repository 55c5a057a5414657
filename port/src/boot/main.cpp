/*
 * Program entry.
 *
 * Start-up runs once, in this fixed order:
 *   1. arguments; the pending-update installer; the crash handler; the
 *      main thread's stack guard for character ticking;
 *   2. command-line latches;
 *   3. console, system services and the log, the path layer, the archive
 *      benchmark modes, the action map, the configuration file "$S/qv.ini";
 *   4. address sanitising, key bindings, input layers, scene events,
 *      updater, saves, identity and social state, the release check;
 *   5. unless only extracting assets: window, GUI, statistics,
 *      achievements, preferences, rich presence, input devices, the input
 *      context stack and the audio device (a dedicated server mutes it);
 *   6. boot progress and the boot worker pool; the boot catalog job runs
 *      on a worker while this thread only pumps the progress overlay, at
 *      most one frame a 60th, and ends its wait as soon as the job is done;
 *   7. "--extract-assets-only" ends here with 0, saving nothing;
 *   8. the exit handler, the scheduler, the game heap, the first stage,
 *      the command-line fast paths, and the main loop, which never returns.
 *
 * A quit request (SIGTERM, SIGINT) during boot stops and joins the boot
 * job and exits with 0; in the main loop it runs the same shut-down as
 * closing the window. A fatal error of the boot job (a refused ROM) is
 * shown and ends the process from this thread's boot wait, never from the
 * worker, which would pull the window from under this thread's drawing.
 *
 * Shut-down is the exit handler `cleanup`. It is registered only once the
 * boot job has completed, so the extract-only path and a process that ends
 * inside the boot job (a missing or wrong ROM) write nothing back. When the
 * display went away under the window, the run ends with 1 through the same
 * handler, which then leaves SDL's video alone.
 *
 * Configuration keys are registered by static constructors before main
 * runs, so the file read in step 3 finds every key bound to its variable;
 * the boot pool and progress keys, registered later, receive their file
 * values from the registry's pending values.
 */
#include <SDL2/SDL.h>
#include <stdlib.h>

#include "actionmap.h"
#include "assetcatalog.h"
#include "boot.h"
#include "bootpool.h"
#include "bootprogress.h"
#include "bootsvc.h"
#include "chat.h"
#include "config.h"
#include "console.h"
#include "crash.h"
#include "fs.h"
#include "input.h"
#include "inputctx.h"
#include "inputlayer.h"
#include "scene.h"
#include "lib/memp.h"
#include "modarchive.h"
#include "modmgr.h"
#include "netdistrib.h"
#include "repeatrun.h"
#include "smoke.h"
#include "social.h"
#include "system.h"

#define BOOT_OVERLAY_FRAME_MS 16

static void cleanup(void)
{
	sysLogPrintf(LOG_NOTE, "shutdown");
	catalogLoadLogStats();
	g_AppQuitting = 1;
	discordShutdown();
	inputLayerShutdown();
	sceneShutdown();
	inputCtxShutdown();
	updaterShutdown();
	qvguiShutdown();
	netDisconnect();
	// Chat lines and last-seen times of the last moments are still in memory: the services stay online to
	// the end, the files do not wait.
	chatFlush();
	socialSaveIfChanged();
	netDistribExitCleanup();
	modmgrShutdown();
	actionmapSaveBinds();
	configSave("$S/qv.ini");
	statsShutdown();
	videoShutdown();
	crashShutdown();
	mempPCValidate("shutdown");
	mempPCFreeAll();
	if (sysDisplayLost()) {
		// SDL's window teardown would wait for ever on the dead connection;
		// the rest closes as usual and the window goes with the process.
		SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC
			| SDL_INIT_SENSOR | SDL_INIT_TIMER);
	} else {
		SDL_Quit();
	}
}

int main(int argc, char **argv)
{
	// Log lines leave whole: where standard output and error share one file,
	// a library writing to stderr (the audio driver's, say) cannot cut into
	// a line that a full output buffer would otherwise write in two parts.
	setvbuf(stdout, nullptr, _IOLBF, 0);
	bootTelemetryMark("entry");
	sysInitArgs(argc, argv);
	sysLogAwaitBaseDir(); // the log file goes into the base folder, once known
	sysEndOnMainThread();
	updaterApplyPending();
	if (!sysArgCheck("--no-crash-handler")) {
		crashInit();
	}
	sysInstallQuitHandler();
	chrTickStackInit();
	bootCaptureLatches();
	const s32 extractOnly = g_BootExtractAssetsOnly;

	conInit();
	sysInit();
	fsInit();
	modArchiveRunBenchmark();
	actionmapInit();
	configInit();
	// A repeatable run's step and seed hold from the first clock reading on.
	repeatRunInitFromCli();
	smokeHarnessPreInit();

	netConfigSanitizeLoadedAddresses();
	actionmapLoadBinds();
	inputLayerInit();
	sceneInit();
	updaterInit();
	saveMigrateInit();
	saveInit();
	identityInit();
	socialInit();
	if (!extractOnly && !sysArgCheck("--no-update-check")) {
		updaterCheckAsync();
	}
	bootTelemetryMark("services");

	if (extractOnly) {
		sysLogPrintf(LOG_NOTE, "BOOT: --extract-assets-only set; window/UI/input startup skipped");
		sysLogPrintf(LOG_NOTE, "BOOT: --extract-assets-only set; audioInit() skipped");
	} else {
		videoInit();
		qvguiInit(videoGetWindowHandle());
		bootTelemetryMark("gui");
		statsInit();
		achievementsInit();
		prefsAgentInit();
		discordInit();
		inputInit();
		inputCtxInit();
		inputCtxPush(&g_CtxGameplay);
		audioInit(); // without a device the game runs silent
		if (g_NetDedicated) {
			optionsSetMusicVolume(0);
			sndSetSfxVolume(0);
		}
		smokeHarnessInit();
		bootTelemetryMark("devices");
	}

	bootProgressInit();
	bootPoolInit();
	if (!extractOnly) {
		qvguiBootOverlayInit();
	}
	bootPoolEnqueue(bootRunCatalogWork, NULL);
	bootTelemetryMark("boot_pool");
	bool firstOverlayFrame = true;
	while (!bootProgressIsComplete()) {
		sysEndProcessPoll(); // a refused ROM or a fatal error of the boot job
		if (sysQuitRequested()) {
			sysLogPrintf(LOG_NOTE, "BOOT: quit requested; stopping the boot job");
			sysExit(0);
		}
		sysLogFlush();
		if (extractOnly) {
			bootProgressWaitComplete(1);
		} else {
			// One overlay frame a 60th at most: faster frames only take the
			// cores the boot job runs on. Completion ends the wait at once.
			const u64 frameStart = SDL_GetTicks64();
			qvguiBootOverlayPump();
			smokeHarnessTick();
			if (firstOverlayFrame) {
				firstOverlayFrame = false;
				bootTelemetryMark("first_overlay_frame");
				sysLogPrintf(LOG_NOTE, "BOOT: first overlay frame shown");
				sysLogFlush();
			}
			const u64 spent = SDL_GetTicks64() - frameStart;
			if (spent < BOOT_OVERLAY_FRAME_MS) {
				bootProgressWaitComplete((u32)(BOOT_OVERLAY_FRAME_MS - spent));
			}
		}
	}
	bootTelemetryMark("boot_job");
	bootPoolWaitIdle();
	smokeHarnessBootFinished();
	if (!extractOnly) {
		qvguiBootOverlayShutdown();
	}
	bootPoolShutdown();
	bootProgressShutdown();

	if (extractOnly) {
		sysLogPrintf(LOG_NOTE, "BOOT: --extract-assets-only complete; exiting before scheduler/stage/gameplay init");
		sysLogPrintf(LOG_NOTE, "BOOT: --extract-assets-only shutdown; gameplay/window teardown skipped");
		catalogLoadLogStats(); // the interception's counters, as at every shut-down
		return 0;
	}

	atexit(cleanup);
	bootCreateSched();
	bootAllocateGameHeap();
	g_SndDisabled = sysArgCheck("--no-sound");
	bootChooseFirstStage();
	for (s32 i = 0; i < 8; i++) {
		if (g_PlayerConfigsArray[i].options <= 1) {
			g_PlayerConfigsArray[i].options |= 1;
		}
	}
	romExtractToastDrain();
	bootApplyCliFastPaths();
	autocampaignInitFromCli();
	bootTelemetryMark("handover");
	mainProc();
	// The main loop ends the process itself; until it exists, leaving here
	// runs the exit handler like any other exit.
	return 0;
}
