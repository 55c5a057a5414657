#ifndef QV_QVSCHED_H
#define QV_QVSCHED_H
/*
 * The frame scheduler: where the console game had its real-time scheduler
 * thread, a pair of calls around every game frame. `schedStartFrame` opens
 * the frame (window events and the renderer's frame start, input polling,
 * network receive); `schedEndFrame` closes it (input update, console, debug
 * hot keys, controller read, network send, audio, pacing and buffer swap,
 * the frame capture for menu blur, video-mode changes). It also keeps the
 * console scheduler's record for code that still posts tasks to it, the
 * triple-buffered light-artifact lists of the sky and glare code, and inert
 * crash-screen hooks. Main thread only.
 */
#include "types.h"
#include "oslib.h"
#include "lib/rdp.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OS_SC_RETRACE_MSG 1
#define OS_SC_PRE_NMI_MSG 5
#define OS_SC_MAX_MESGS   8

/* One field's registers of a console video mode. */
typedef struct OSViFieldRegs {
	u32 origin;
	u32 yScale;
	u32 vStart;
	u32 vBurst;
	u32 vIntr;
} OSViFieldRegs;

typedef struct OSViCommonRegs {
	u32 ctrl;
	u32 width;
	u32 burst;
	u32 vSync;
	u32 hSync;
	u32 leap;
	u32 hStart;
	u32 xScale;
	u32 vCurrent;
} OSViCommonRegs;

typedef struct OSViMode {
	u8 type;
	OSViCommonRegs comRegs;
	OSViFieldRegs fldRegs[2];
} OSViMode;

#define OS_VI_MODE_COUNT 56
extern OSViMode osViModeTable[OS_VI_MODE_COUNT];

typedef struct OSScMsg {
	s16 type;
	s8 misc[30];
} OSScMsg;

typedef struct OSScClient {
	struct OSScClient *next;
	OSMesgQueue *msgQ;
	s32 is30fps;
} OSScClient;

typedef struct OSSched {
	OSScMsg retraceMsg;
	OSScMsg prenmiMsg;
	OSMesgQueue interruptQ;
	OSMesg intBuf[OS_SC_MAX_MESGS];
	OSMesgQueue cmdQ;
	OSMesg cmdMsgBuf[OS_SC_MAX_MESGS];
	OSThread *thread;
	OSScClient *clientList;
	OSScTask *audioListHead;
	OSScTask *gfxListHead;
	OSScTask *audioListTail;
	OSScTask *gfxListTail;
	OSScTask *curRSPTask;
	OSScTask *curRDPTask;
	u32 frameCount;
	s32 doAudio;
} OSSched;

extern OSSched g_Sched;

/* One light artifact of the sky and glare code. */
typedef struct artifact {
	u16 unk00;
	u16 unk02;
	u16 *unk04;
	u16 *unk08;
	u8 type;
	u16 unk0e;
	u16 unk10;
} artifact;

#define MAX_ARTIFACTS 120
extern artifact g_ArtifactLists[3][MAX_ARTIFACTS];
extern s32 g_SchedWriteArtifactsIndex;
extern s32 g_SchedFrontArtifactsIndex;
extern s32 g_SchedPendingArtifactsIndex;
extern u8 g_SchedSpecialArtifactIndexes[3];

extern OSViMode var8008dd68[2];
extern OSViMode *var8008dd60[2];
extern u32 var8008de08;
extern u32 g_ViCurVStart0;
extern u32 g_ViCurVStart1;

extern s32 g_PrevFrameFb;
extern s32 g_BlurFb;
extern s32 g_BlurFbCapTimer;
extern s32 g_BlurFbDirty;

extern s32 g_SchedIsFirstTask;
extern s32 var8005ce74;

extern s32 g_SchedCrashEnable1;
extern s32 g_SchedCrashEnable2;
extern s32 g_SchedCrashedUnexpectedly;
extern u32 g_SchedCrashLastRendered;

/* The console retrace code's y-scale table; only the crash render interval
 * (fifth word) is kept in it. */
extern u32 g_ViYScalesBySlot[8];

/* Never set in this program; while set the retrace step is skipped. */
extern s8 g_Resetting;

// [SECTION] the scheduler record

void osCreateScheduler(OSSched *sc, OSThread *thread, u8 mode, u8 numFields);
void osScAddClient(OSSched *sc, OSScClient *c, OSMesgQueue *msgQ, s32 is30fps);
OSMesgQueue *osScGetCmdQ(OSSched *sc);
/* A graphics task's display list goes to the renderer; anything else is dropped. */
void schedSubmitTask(OSSched *sc, OSScTask *t);

// [SECTION] frames

void schedStartFrame(OSSched *sc);
void schedEndFrame(OSSched *sc);
void schedAudioFrame(void);
void schedConsiderScreenshot(void);
void __scUpdateViMode(void);

// [SECTION] artifact lists

artifact *schedGetWriteArtifacts(void);
artifact *schedGetFrontArtifacts(void);
artifact *schedGetPendingArtifacts(void);
void schedIncrementWriteArtifacts(void);
void schedIncrementFrontArtifacts(void);
s32 schedIncrementPendingArtifacts(void);
void schedResetArtifacts(void);
void schedInitArtifacts(void);
void schedUpdatePendingArtifacts(void);

// [SECTION] crash-screen hooks (inert: no crash screen is drawn)

void schedSetCrashEnable1(s32 enable);
void schedSetCrashEnable2(s32 enable);
void schedSetCrashedUnexpectedly(s32 crashed);
void schedSetCrashRenderInterval(s32 cycles);
void schedRenderCrashOnBuffer(void *framebuffer);
void schedRenderCrashPeriodically(u32 framecount);
void schedInitCrashLastRendered(void);

#ifdef __cplusplus
}
#endif

#endif
