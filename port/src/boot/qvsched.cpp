/*
 * The frame scheduler's record, tasks, artifact lists and crash hooks.
 *
 * The console scheduler's record `g_Sched` is created once after the boot
 * job (bootCreateSched) and lives until exit. No scheduler thread exists:
 * its queues are records only, and a task posted with `schedSubmitTask` is
 * executed at once (a graphics task hands its display list to the
 * renderer). The per-frame calls around each game frame are in
 * qvsched_frame.cpp.
 *
 * The light-artifact lists are three lists of 120 records taking turns:
 * the world code writes glare artifacts into the write list while drawing
 * from the front list; the indices advance modulo 3 and are reset at every
 * stage load.
 *
 * The crash-screen hooks keep their flags and the clock stamp but draw
 * nothing.
 */
#include "qvsched.h"

#include <string.h>

#include "video.h"

// [SECTION] state

extern "C" {

OSSched g_Sched;
OSViMode osViModeTable[OS_VI_MODE_COUNT] = {};

artifact g_ArtifactLists[3][MAX_ARTIFACTS];
s32 g_SchedWriteArtifactsIndex;
s32 g_SchedFrontArtifactsIndex;
s32 g_SchedPendingArtifactsIndex;
u8 g_SchedSpecialArtifactIndexes[3];

OSViMode var8008dd68[2];
OSViMode *var8008dd60[2];
u32 var8008de08;
u32 g_ViCurVStart0;
u32 g_ViCurVStart1;

s32 g_PrevFrameFb;
s32 g_BlurFb;
s32 g_BlurFbCapTimer = -1;
s32 g_BlurFbDirty;

s32 g_SchedIsFirstTask = 1;
s32 var8005ce74;

s32 g_SchedCrashEnable1;
s32 g_SchedCrashEnable2;
s32 g_SchedCrashedUnexpectedly;
u32 g_SchedCrashLastRendered;

s8 g_Resetting;
u32 g_ViYScalesBySlot[8];

}

#define OS_VI_MANAGER_PRIORITY 254
#define OS_SC_RETRACE_EVENT    666 /* the message the video manager posts at retrace */

// [SECTION] the scheduler record

extern "C" void osCreateScheduler(OSSched *sc, OSThread *thread, u8 mode, u8 numFields)
{
	sc->curRSPTask = nullptr;
	sc->curRDPTask = nullptr;
	sc->clientList = nullptr;
	sc->frameCount = 0;
	sc->audioListHead = nullptr;
	sc->gfxListHead = nullptr;
	sc->audioListTail = nullptr;
	sc->gfxListTail = nullptr;
	sc->retraceMsg.type = OS_SC_RETRACE_MSG;
	sc->prenmiMsg.type = OS_SC_PRE_NMI_MSG;
	sc->thread = thread;

	osCreateMesgQueue(&sc->interruptQ, sc->intBuf, OS_SC_MAX_MESGS);
	osCreateMesgQueue(&sc->cmdQ, sc->cmdMsgBuf, OS_SC_MAX_MESGS);
	osCreateViManager(OS_VI_MANAGER_PRIORITY);

	// A mode index past the table keeps the first mode rather than reading
	// beyond it.
	const OSViMode *entry = &osViModeTable[mode < OS_VI_MODE_COUNT ? mode : 0];
	var8008dd68[0] = *entry;
	var8008dd68[1] = *entry;
	var8008dd60[0] = &var8008dd68[0];
	var8008dd60[1] = &var8008dd68[1];
	var8008de08 = entry->comRegs.hStart;
	g_ViCurVStart0 = entry->fldRegs[0].vStart;
	g_ViCurVStart1 = entry->fldRegs[1].vStart;

	osViSetEvent(&sc->interruptQ, (OSMesg)(uintptr_t)OS_SC_RETRACE_EVENT, numFields);
	g_SchedCrashLastRendered = osGetCount();

	g_PrevFrameFb = videoCreateFramebuffer(0, 0, 0, 1);
	g_BlurFb = videoCreateFramebuffer(0, 0, 0, 1);
}

extern "C" void osScAddClient(OSSched *sc, OSScClient *c, OSMesgQueue *msgQ, s32 is30fps)
{
	c->msgQ = msgQ;
	c->is30fps = is30fps;
	c->next = sc->clientList;
	sc->clientList = c;
}

extern "C" OSMesgQueue *osScGetCmdQ(OSSched *sc)
{
	return &sc->cmdQ;
}

extern "C" void schedSubmitTask(OSSched *sc, OSScTask *t)
{
	(void)sc;
	if (t && t->list.t.type == M_GFXTASK) {
		videoSubmitCommands((Gfx *)t->list.t.data_ptr);
	}
}

// [SECTION] artifact lists

extern "C" artifact *schedGetWriteArtifacts(void)
{
	return g_ArtifactLists[g_SchedWriteArtifactsIndex];
}

extern "C" artifact *schedGetFrontArtifacts(void)
{
	return g_ArtifactLists[g_SchedFrontArtifactsIndex];
}

extern "C" artifact *schedGetPendingArtifacts(void)
{
	return g_ArtifactLists[g_SchedPendingArtifactsIndex];
}

extern "C" void schedIncrementWriteArtifacts(void)
{
	g_SchedWriteArtifactsIndex = (g_SchedWriteArtifactsIndex + 1) % 3;
}

extern "C" void schedIncrementFrontArtifacts(void)
{
	g_SchedFrontArtifactsIndex = (g_SchedFrontArtifactsIndex + 1) % 3;
}

extern "C" s32 schedIncrementPendingArtifacts(void)
{
	g_SchedPendingArtifactsIndex = (g_SchedPendingArtifactsIndex + 1) % 3;
	return g_SchedPendingArtifactsIndex;
}

extern "C" void schedResetArtifacts(void)
{
	g_SchedWriteArtifactsIndex = 0;
	g_SchedFrontArtifactsIndex = 1;
	g_SchedPendingArtifactsIndex = 0;
}

extern "C" void schedInitArtifacts(void)
{
	for (auto &list : g_ArtifactLists) {
		for (artifact &a : list) {
			a.type = 0;
		}
	}
	memset(g_SchedSpecialArtifactIndexes, 0, sizeof(g_SchedSpecialArtifactIndexes));
}

extern "C" void schedUpdatePendingArtifacts(void)
{
	g_SchedSpecialArtifactIndexes[g_SchedPendingArtifactsIndex] = 0;
	schedIncrementPendingArtifacts();
}

// [SECTION] crash-screen hooks

extern "C" void schedSetCrashEnable1(s32 enable)
{
	g_SchedCrashEnable1 = enable;
}

extern "C" void schedSetCrashEnable2(s32 enable)
{
	g_SchedCrashEnable2 = enable;
}

extern "C" void schedSetCrashedUnexpectedly(s32 crashed)
{
	g_SchedCrashedUnexpectedly = crashed;
}

extern "C" void schedSetCrashRenderInterval(s32 cycles)
{
	g_ViYScalesBySlot[4] = (u32)cycles;
}

extern "C" void schedRenderCrashOnBuffer(void *framebuffer)
{
	(void)framebuffer;
	if ((g_SchedCrashEnable1 && g_SchedCrashEnable2) || g_SchedCrashedUnexpectedly) {
		g_SchedCrashLastRendered = osGetCount();
	}
}

extern "C" void schedRenderCrashPeriodically(u32 framecount)
{
	if ((framecount & 0xf) == 0 && ((g_SchedCrashEnable1 && g_SchedCrashEnable2) || g_SchedCrashedUnexpectedly)) {
		(void)osGetCount();
	}
}

extern "C" void schedInitCrashLastRendered(void)
{
	g_SchedCrashLastRendered = osGetCount();
}
