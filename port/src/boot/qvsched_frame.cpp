/*
 * The frame scheduler's calls around every game frame.
 *
 * schedStartFrame, in order: the video layer's frame start (window events,
 * the renderer's frame start); the action map's poll; and, only when at
 * least one 60th elapsed in the last frame, the network: with a network
 * session the frame rate is capped at 120 and messages are received and
 * dispatched, otherwise the cap is removed.
 *
 * schedEndFrame, in order: the frame count; the retrace (shake and
 * blackout); input devices and the console; the debug hot keys; the
 * controllers; the network send (again only when a 60th elapsed); the sound
 * retrace and the audio frames, one per elapsed 60th; the crash hook; the
 * video layer's frame end (pacing and buffer swap); the frame capture for
 * the menu blur (not while booting); the action map's end of frame; and the
 * video-mode update.
 */
#include "qvsched.h"

#include "actionmap.h"
#include "bootsvc.h"
#include "console.h"
#include "framesvc.h"
#include "gfx_opengl.h"
#include "gfx_sdl.h"
#include "lib/audiomgr.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "qvmain.h"
#include "video.h"

extern "C" void schedStartFrame(OSSched *sc)
{
	(void)sc;
	videoStartFrame();
	actionmapPollFrame();
	if (g_Vars.diffframe60 != 0) {
		if (g_NetMode != 0) {
			videoCapFramerate(120);
			netStartFrame();
		} else {
			videoCapFramerate(0);
		}
	}
}

extern "C" void schedAudioFrame(void)
{
	if (g_SndDisabled) {
		return;
	}
	for (s32 i = 0; i < g_Vars.diffframe60; i++) {
		amgrFrame();
		audioEndFrame();
	}
}

extern "C" void schedConsiderScreenshot(void)
{
	if (g_MenuData.screenshottimer == 1) {
		menugfxCreateBlur();
		g_MenuData.screenshottimer = 0;
	}

	if (g_BlurFbCapTimer == 0) {
		videoCopyFramebuffer(g_BlurFb, 0, -1, -1);
		g_BlurFbCapTimer = -1;
		g_BlurFbDirty = 0;
	} else if (g_BlurFbCapTimer > 0) {
		g_BlurFbCapTimer--;
	} else {
		g_BlurFbDirty = 1;
	}

	if (g_MenuData.screenshottimer > 1) {
		g_MenuData.screenshottimer--;
	}
}

extern "C" void __scUpdateViMode(void)
{
	if (g_SchedIsFirstTask) {
		osViBlack(0);
		g_SchedIsFirstTask = 0;
	}

	var8005ce74 ^= 1;
	if (g_SchedViModesPending[1 - var8005ce74]) {
		videoUpdateNativeResolution(g_ViBackData->bufx, g_ViBackData->bufy);
		g_SchedViModesPending[1 - var8005ce74] = 0;
	}

	if (g_ViUnblackTimer != 0 && g_ViUnblackTimer <= 2) {
		g_ViUnblackTimer--;
	}
}

extern "C" void schedEndFrame(OSSched *sc)
{
	// 1.
	sc->frameCount++;

	// 2.
	if (!g_Resetting) {
		viHandleRetrace();
	}

	// 3.
	inputUpdate();
	conTick();

	// 4. Debug hot keys, in this order (both apply when held together).
	if (actionPressed(0, ACTION_DEBUG_TOGGLE)) {
		g_NetDebugDraw = !g_NetDebugDraw;
		qvguiMenuStackOverlayToggle();
	}
	if (actionPressed(0, ACTION_CONSOLE_TOGGLE)) {
		qvguiConsoleToggle();
	}
	if (actionPressed(0, ACTION_HOTSWAP_TOGGLE)) {
		qvguiHotswapToggle();
	}
	if (actionPressed(0, ACTION_DEBUG_MESH_TOGGLE)) {
		meshDebugToggle();
	}
	if (actionPressed(0, ACTION_DEBUG_CULL_MODE_CYCLE)) {
		gfxDebugCullModeCycle();
	}
	if (actionPressed(0, ACTION_DEBUG_TESTFIRE)) {
		bmoveScheduleTestFire(60);
	}
	if (actionPressed(0, ACTION_DEBUG_WIREFRAME_TOGGLE)) {
		gfxDebugWireframeToggle();
	}
	if (actionPressed(0, ACTION_TOGGLE_FULLSCREEN)) {
		gfxFullscreenToggle();
	}

	// 5.
	joyStartReadData(&g_PiMesgQueue);
	joyReadData();
	joy00014238();

	// 6.
	if (g_Vars.diffframe60 != 0) {
		netEndFrame();
	}

	// 7.
	sndHandleRetrace();
	schedAudioFrame();

	// 8.
	schedRenderCrashPeriodically(sc->frameCount);

	// 9.
	videoEndFrame();

	// 10.
	if (!g_MainIsBooting) {
		schedConsiderScreenshot();
	}

	// 11.
	actionmapEndFrame();

	// 12.
	__scUpdateViMode();
}
