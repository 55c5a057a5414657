#ifndef QV_LIB_JOY_H
#define QV_LIB_JOY_H
/*
 * Controller sampling as the console game did it: a ring of controller
 * samples filled once per frame from the console-OS shim, the buttons that
 * went down or up since the previous frame, which controllers are connected
 * and which players they serve, pak polling and the rumble motors.
 *
 * Frame order: the scheduler's frame end calls joyStartReadData,
 * joyReadData and joy00014238 (read one sample, tick rumble); the next main
 * tick calls joyDebugJoy, which consumes the samples read since.
 */
#include "oslib.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JOY_NUM_SAMPLES 20
#define JOY_MAX_PFS_STATES 100

typedef struct contsample {
	OSContPad pads[MAXCONTROLLERS];
} contsample;

typedef struct joydata {
	contsample samples[JOY_NUM_SAMPLES];
	s32 curlast;        /* last sample of the current frame's window */
	s32 curstart;       /* the sample before the window */
	s32 nextlast;       /* newest sample read */
	s32 nextsecondlast;
	u32 buttonspressed[MAXCONTROLLERS];
	u32 buttonsreleased[MAXCONTROLLERS];
	s32 unk200;         /* -1; 0 or more: the getters skip the connection test */
} joydata;

extern joydata g_JoyData[2];
extern joydata *g_JoyDataPtr;
extern u8 g_JoyConnectedControllers;
extern s32 g_JoyDisableCooldown[MAXCONTROLLERS];
extern u32 g_JoyCyclicPollDisableCount;
extern s32 g_JoyCyclicPollingLocked;
extern s32 g_JoyPfsPollMasterEnabled;
extern s32 g_JoyPfsPollEnabled;
extern s32 g_JoyPfsPollInterval;
extern s32 g_JoyPfsPollTimeRemaining;
extern u32 g_JoyPfsPollCount;
extern u8 g_JoyPfsStates[JOY_MAX_PFS_STATES];
extern s32 g_JoyNextPfsStateIndex;
extern s32 g_JoyNeedsInit;
extern s32 g_JoyInitDone;
extern s32 g_JoyQueuesCreated;
extern OSMesgQueue g_PiMesgQueue;
extern u32 g_JoyBadReadsStickX[MAXCONTROLLERS];
extern u32 g_JoyBadReadsStickY[MAXCONTROLLERS];
extern u32 g_JoyBadReadsRStickX[MAXCONTROLLERS];
extern u32 g_JoyBadReadsRStickY[MAXCONTROLLERS];
extern u32 g_JoyBadReadsButtons[MAXCONTROLLERS];
extern u32 g_JoyBadReadsButtonsPressed[MAXCONTROLLERS];
extern s32 var8005eec0; /* refill flag */
/* Optional hooks; nothing installs them. */
extern s32 (*var8005eec4)(joydata *jd, s32 curlast);
extern void (*var8005eec8)(joydata *jd, s32 curstart, s32 curlast);

// Frame steps and set-up.
void joyInit(void);
void joyReset(void);
void joy00013e84(void);
s32 joyStartReadData(OSMesgQueue *mq);
void joyReadData(void);
void joyDebugJoy(void);
void joyConsumeSamples(joydata *jd);
void joy00014238(void);
void joy00014810(s32 value);
void joyDisableTemporarily(void);
u32 joyGetConnectedControllers(void);
s32 joyGetNumSamples(void);
void joyGetContpadNumsForPlayer(s8 playernum, s32 *pad1, s32 *pad2);

// Sample values (samplenum 0 is the first sample of the current window).
s32 joyGetStickXOnSample(s32 samplenum, s8 contpadnum);
s32 joyGetStickYOnSample(s32 samplenum, s8 contpadnum);
s32 joyGetRStickXOnSample(s32 samplenum, s8 contpadnum);
s32 joyGetRStickYOnSample(s32 samplenum, s8 contpadnum);
s32 joyGetStickYOnSampleIndex(s32 samplenum, s8 contpadnum);
s32 joyGetRStickYOnSampleIndex(s32 samplenum, s8 contpadnum);
u32 joyGetButtonsOnSample(s32 samplenum, s8 contpadnum, u32 mask);
u32 joyGetButtonsPressedOnSample(s32 samplenum, s8 contpadnum, u32 mask);
/* checksamples: null, or one flag per window sample (at most 20 entries read). */
s32 joyCountButtonsOnSpecificSamples(u32 *checksamples, s8 contpadnum, u32 mask);
s8 joyGetStickX(s8 contpadnum);
s8 joyGetStickY(s8 contpadnum);
s8 joyGetRStickX(s8 contpadnum);
s8 joyGetRStickY(s8 contpadnum);
/* Always 0: buttons reach the game through the action map. */
u32 joyGetButtons(s8 contpadnum, u32 mask);
u32 joyGetButtonsPressedThisFrame(s8 contpadnum, u32 mask);

// Cyclic polling and paks.
void joyDisableCyclicPolling(void);
void joyEnableCyclicPolling(void);
s32 joyIsCyclicPollingEnabled(void);
void joyLockCyclicPolling(void);
void joyUnlockCyclicPolling(void);
void joySetPfsPollEnabled(s32 enabled);
s32 joyIsPfsPollEnabled(void);
void joySetPfsPollInterval(s32 value);
void joySetDefaultPfsPollInterval(void);
void joyPollPfs(s32 force);
void joyRecordPfsState(u8 state);
s32 joyShiftPfsStates(void);
void joySetPfsTemporarilyPlugged(s8 index);
s32 joyGetPakState(s8 device);
s32 joyGetPakState2(s8 device);
void joyStopRumble(s8 contpadnum, s32 disablepolling);
void joysTickRumble(void);
s32 contGetFreeSlot(void);
void joyDestroy(void);
void joysHandleRetrace(void);

#ifdef __cplusplus
}
#endif

#endif
