/*
 * Controller sampling: the console game's controller module, kept as a
 * small bridge over the desktop input devices.
 *
 * Samples. A ring of 20 samples (four pad records each). The scheduler's
 * frame end reads one sample (joyReadData) from the console-OS shim, which
 * fills it from the input devices' console pad records. The next main tick
 * (joyDebugJoy) consumes every sample read since: the window becomes
 * (curstart, curlast], and per controller the buttons that rose or fell
 * between neighbouring samples of the window are OR-ed into `buttonspressed`
 * and `buttonsreleased`. When the reader laps the consumer the newest slot
 * is overwritten instead of advancing, so `curstart` is never overrun.
 *
 * Most input reaches the game through the action map; here only the
 * movement code counts button samples (joyGetNumSamples,
 * joyCountButtonsOnSpecificSamples). The per-frame button getters answer 0.
 *
 * Controllers and players. The connected mask comes from the shim; a change
 * rewrites `playertojoymap` in g_Vars with the connected controllers in
 * ascending order.
 *
 * Polling and paks. The console stopped and restarted its controller
 * polling around pak access with messages to the serial thread; the queues
 * remain but carry nothing, so disabling is a nesting count. Pak presence is
 * polled on a clock-based interval into a short history of plug states.
 * Rumble paks run a small state machine per frame whose motor calls the
 * shim turns into controller rumble.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] set-up and controllers
 *   [SECTION] samples
 *   [SECTION] getters
 *   [SECTION] cyclic polling
 *   [SECTION] paks and rumble
 */
#include "lib/joy.h"

#include <string.h>

#include "bootsvc.h"
#include "game/pak.h"
#include "lib/vars.h"

#define OS_MESG_NOBLOCK 0
#define OS_MESG_BLOCK 1

// Counted in consumed samples, not frames: with three samples per tick a full cooldown lasts 20
// ticks, and a tick without samples does not shorten it.
#define JOY_COOLDOWN_SAMPLES 60
#define JOY_CENTRE_RANGE 14
// Measured in osGetCount ticks after the shift by 8 in joyPollPfs. The default value of 10 gives
// an interval of 110000 such units.
#define JOY_PFS_INTERVAL_UNIT 11000

// [SECTION] state

joydata g_JoyData[2];
joydata *g_JoyDataPtr = &g_JoyData[0];
u8 g_JoyConnectedControllers;
// 0xff can't equal a mask of four controllers, so the first pass of joy00013e84 sees a change and
// fills playertojoymap.
static u8 s_JoyPrevConnectedControllers = 0xff;
s32 g_JoyDisableCooldown[MAXCONTROLLERS];
u32 g_JoyCyclicPollDisableCount;
// Holds 1 while joyLockCyclicPolling has no hold on polling and 0 between a lock and its unlock.
// joyPollPfs reads it to tell that hold from other reasons for polling being disabled.
s32 g_JoyCyclicPollingLocked = 1;
s32 g_JoyPfsPollMasterEnabled = 1;
s32 g_JoyPfsPollEnabled;
s32 g_JoyPfsPollInterval;
s32 g_JoyPfsPollTimeRemaining = -1;
u32 g_JoyPfsPollCount;
u8 g_JoyPfsStates[JOY_MAX_PFS_STATES];
s32 g_JoyNextPfsStateIndex;
s32 g_JoyNeedsInit = 1;
s32 g_JoyInitDone;
s32 g_JoyQueuesCreated;
// The bad-read tables count getter calls made for a controller that is not connected.
// joysHandleRetrace clears them together on every 60th call, so they show a recent rate and not a
// total.
u32 g_JoyBadReadsStickX[MAXCONTROLLERS];
u32 g_JoyBadReadsStickY[MAXCONTROLLERS];
u32 g_JoyBadReadsRStickX[MAXCONTROLLERS];
u32 g_JoyBadReadsRStickY[MAXCONTROLLERS];
u32 g_JoyBadReadsButtons[MAXCONTROLLERS];
u32 g_JoyBadReadsButtonsPressed[MAXCONTROLLERS];
s32 var8005eec0 = 1;
// When set, this returns the new last sample index for g_JoyData[1], which joyDebugJoy then
// consumes. While it is set, joy00014238 also leaves the rumble state machine alone.
s32 (*var8005eec4)(joydata *jd, s32 curlast);
void (*var8005eec8)(joydata *jd, s32 curstart, s32 curlast);

OSMesgQueue g_PiMesgQueue;
static OSMesg s_PiMesgs[10];
static OSMesgQueue s_JoyStopPollQueue, s_JoyStopPollDoneQueue;
static OSMesgQueue s_JoyStartPollQueue, s_JoyStartPollDoneQueue;
static OSMesgQueue s_JoyReadQueue;
static OSMesg s_JoyStopPollMsg, s_JoyStopPollDoneMsg, s_JoyStartPollMsg, s_JoyStartPollDoneMsg, s_JoyReadMsg;

static OSContStatus s_JoyStatuses[MAXCONTROLLERS];
static s32 s_JoyPfsPollRunning;
static u32 s_JoyPfsPrevCount;
static u8 s_JoyPfsPlugged; // nothing sets it
static s32 s_JoyInTick;
static s32 s_JoyRetraceCount;

// The second addition is for negative indexes, because % keeps the sign in C++. For index -1 the
// steps are -1, 19, 19, so the slot before 0 is the last one in the ring.
static s32 s_ring(s32 index)
{
	return ((index % JOY_NUM_SAMPLES) + JOY_NUM_SAMPLES) % JOY_NUM_SAMPLES;
}

// [SECTION] set-up and controllers

void joyInit(void)
{
	osCreateMesgQueue(&g_PiMesgQueue, s_PiMesgs, 10);
	osCreateMesgQueue(&s_JoyStopPollQueue, &s_JoyStopPollMsg, 1);
	osCreateMesgQueue(&s_JoyStopPollDoneQueue, &s_JoyStopPollDoneMsg, 1);
	osCreateMesgQueue(&s_JoyStartPollQueue, &s_JoyStartPollMsg, 1);
	osCreateMesgQueue(&s_JoyStartPollDoneQueue, &s_JoyStartPollDoneMsg, 1);
	osCreateMesgQueue(&s_JoyReadQueue, &s_JoyReadMsg, 1);
	for (joydata &jd : g_JoyData) {
		jd.curlast = 0;
		jd.curstart = 0;
		jd.nextlast = 0;
		jd.nextsecondlast = 0;
		// A negative value makes s_usable check the connected mask. With zero or more the getters
		// would skip that check.
		jd.unk200 = -1;
		// Slot 0 is where all indexes start, so its buttons are the "previous" state for the first
		// sample ever consumed. Clearing it keeps stale bits from showing up as releases or hiding
		// presses.
		for (OSContPad &pad : jd.samples[0].pads) {
			pad.button = 0;
			pad.stick_x = 0;
			pad.stick_y = 0;
		}
	}
	var8005eec4 = NULL;
	var8005eec8 = NULL;
	memset(g_JoyDisableCooldown, 0, sizeof(g_JoyDisableCooldown));
	g_JoyQueuesCreated = 1;
}

void joyReset(void)
{
	// Nothing is detected before joyInit has created the queues, as the controller calls below are
	// given g_PiMesgQueue.
	if (g_JoyQueuesCreated) {
		joyDisableCyclicPolling();
		joy00013e84();
		joyEnableCyclicPolling();
	}
	var8005eec0 = 1;
}

void joy00013e84(void)
{
	if (g_JoyNeedsInit) {
		g_JoyNeedsInit = 0;
		osContInit(&g_PiMesgQueue, &g_JoyConnectedControllers, s_JoyStatuses);
		g_JoyInitDone = 1;
		for (s32 c = 0; c < MAXCONTROLLERS; c++) {
			joyStopRumble((s8)c, 0);
		}
	} else {
		osContStartQuery(&g_PiMesgQueue);
		osContGetQuery(s_JoyStatuses);
		// Starts from all four controllers present and clears the ones that do not answer. If only
		// controller 1 is silent, 0x0f becomes 0x0d and playertojoymap starts 0, 2, 3; entries
		// after those keep their earlier values.
		u8 mask = 0x0f;
		for (s32 c = 0; c < MAXCONTROLLERS; c++) {
			if (s_JoyStatuses[c].errnum & CONT_NO_RESPONSE_ERROR) {
				mask &= ~(1 << c);
			}
		}
		g_JoyConnectedControllers = mask;
	}
	if (g_JoyConnectedControllers != s_JoyPrevConnectedControllers) {
		s32 n = 0;
		for (s32 c = 0; c < MAXCONTROLLERS; c++) {
			if (g_JoyConnectedControllers & (1 << c)) {
				g_Vars.playertojoymap[n++] = (u8)c;
			}
		}
		s_JoyPrevConnectedControllers = g_JoyConnectedControllers;
	}
}

u32 joyGetConnectedControllers(void)
{
	return g_JoyConnectedControllers;
}

s32 contGetFreeSlot(void)
{
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		if (!(g_JoyConnectedControllers & (1 << c))) {
			return c;
		}
	}
	// With all controllers connected the result is one past the last valid index, so callers must
	// test for it before indexing. A mask of 0x05 would have returned 1.
	return MAXCONTROLLERS;
}

void joyGetContpadNumsForPlayer(s8 playernum, s32 *pad1, s32 *pad2)
{
	// A player number outside the table gives mpindex -1, which also becomes the first pad when
	// normmplayerisrunning is set. A second pad of -1 means the player has none.
	const bool known = playernum >= 0 && playernum < (s32)(sizeof(g_Vars.playerstats) / sizeof(g_Vars.playerstats[0]));
	const s32 mpindex = known ? g_Vars.playerstats[playernum].mpindex : -1;
	s32 first = playernum;
	s32 second = -1;
	if (g_Vars.normmplayerisrunning) {
		first = mpindex;
	} else if (mpindex >= 0 && mpindex < MAX_MPPLAYERCONFIGS) {
		const u8 mode = g_PlayerConfigsArray[mpindex].controlmode;
		if (mode >= 4 && mode <= 7) {
			s32 numplayers = 0;
			for (player *p : g_Vars.players) {
				numplayers += p != NULL;
			}
			// Second pads are numbered after all the first ones, so they can't collide: with two
			// players, player 0 gets pads 0 and 2 and player 1 gets pads 1 and 3.
			second = playernum + numplayers;
		}
	}
	if (pad1) {
		*pad1 = first;
	}
	if (pad2) {
		*pad2 = second;
	}
}

// [SECTION] samples

s32 joyStartReadData(OSMesgQueue *mq)
{
	return osContStartReadData(mq);
}

void joyReadData(void)
{
	joydata *jd = &g_JoyData[0];
	s32 i = jd->nextlast;
	const s32 j = s_ring(i + 1);
	// The limit is curstart and not curlast because getters may still read the current window, and
	// curstart itself holds the state before its first sample. With curstart 5 and nextlast 4,
	// slot 4 is written again. At most 19 samples can therefore wait, so a full window never looks
	// like an empty one.
	if (j != jd->curstart) {
		i = j;
	}
	osContGetReadData(jd->samples[i].pads);
	jd->nextlast = i;
	jd->nextsecondlast = s_ring(i + JOY_NUM_SAMPLES - 1);
}

static bool s_centred(const OSContPad *pad)
{
	const s32 r = JOY_CENTRE_RANGE;
	return pad->stick_x >= -r && pad->stick_x <= r && pad->stick_y >= -r && pad->stick_y <= r &&
		pad->rstick_x >= -r && pad->rstick_x <= r && pad->rstick_y >= -r && pad->rstick_y <= r;
}

void joyConsumeSamples(joydata *jd)
{
	const s32 oldlast = jd->curlast;
	// The old end becomes the new excluded start, so each sample falls in one window only. If
	// curlast was 18 and nextlast is 1, the loop visits 19, 0 and 1. With nothing new the window
	// is empty and both button masks end up 0.
	jd->curstart = oldlast;
	jd->curlast = s_ring(jd->nextlast);
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		jd->buttonspressed[c] = 0;
		jd->buttonsreleased[c] = 0;
		for (s32 s = oldlast; s != jd->curlast;) {
			s = s_ring(s + 1);
			const OSContPad *pad = &jd->samples[s].pads[c];
			const u32 b = pad->button;
			// For the first sample of the window this is the last sample of the previous window,
			// so a change that happens between two ticks is still caught.
			const u32 p = jd->samples[s_ring(s + JOY_NUM_SAMPLES - 1)].pads[c].button;
			jd->buttonspressed[c] |= b & ~p;
			jd->buttonsreleased[c] |= p & ~b;
			if (g_JoyDisableCooldown[c] > 0) {
				// Back as soon as the player lets go and the sticks are centred.
				if (b == 0 && s_centred(pad)) {
					g_JoyDisableCooldown[c] = 0;
				} else {
					g_JoyDisableCooldown[c]--;
				}
			}
		}
	}
}

s32 joyGetNumSamples(void)
{
	// The wrap through s_ring gives the right length across the end of the ring: curlast 1 and
	// curstart 18 give -17, which becomes 3.
	return s_ring(g_JoyDataPtr->curlast - g_JoyDataPtr->curstart);
}

void joyDebugJoy(void)
{
	if (g_Vars.paksneededformenu) {
		joyPollPfs(1);
	}
	if (var8005eec4) {
		// The hook's index must be stored before consuming, since joyConsumeSamples takes nextlast
		// as the end of the new window.
		g_JoyData[1].nextlast = s_ring(var8005eec4(&g_JoyData[1], g_JoyData[1].curlast));
		joyConsumeSamples(&g_JoyData[1]);
	}
	joyConsumeSamples(&g_JoyData[0]);
	if (var8005eec8) {
		var8005eec8(&g_JoyData[0], g_JoyData[0].curstart, g_JoyData[0].curlast);
	}
	// No sample arrived for this tick. The pak and rumble step runs with polling disabled, and the
	// second consume then picks up anything read meanwhile; otherwise the window simply stays
	// empty.
	if (joyIsCyclicPollingEnabled() && var8005eec0 && joyGetNumSamples() == 0) {
		joyDisableCyclicPolling();
		joy00014238();
		joyEnableCyclicPolling();
		joyConsumeSamples(&g_JoyData[0]);
	}
}

void joy00014810(s32 value)
{
	var8005eec0 = value;
}

void joyDisableTemporarily(void)
{
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		g_JoyDisableCooldown[c] = JOY_COOLDOWN_SAMPLES;
	}
}

// [SECTION] getters

/* The two tests every getter starts with; a controller that is not connected counts a bad read. */
static bool s_usable(s8 c, u32 *badreads)
{
	if (c < 0 || c >= MAXCONTROLLERS) {
		return false;
	}
	// This test comes before the cooldown test, so a missing controller is counted as a bad read
	// even while its input is suppressed.
	if (g_JoyDataPtr->unk200 < 0 && !(g_JoyConnectedControllers & (1 << c))) {
		badreads[c]++;
		return false;
	}
	return g_JoyDisableCooldown[c] <= 0;
}

static const OSContPad *s_windowPad(s32 samplenum, s8 c)
{
	// Sample 0 is the oldest one in the window, at curstart + 1, and valid numbers run up to
	// joyGetNumSamples() - 1. s_indexPad differs by one: its sample 0 is curstart, the last sample
	// of the previous window.
	return &g_JoyDataPtr->samples[s_ring(samplenum + g_JoyDataPtr->curstart + 1)].pads[c];
}

static const OSContPad *s_indexPad(s32 samplenum, s8 c)
{
	return &g_JoyDataPtr->samples[s_ring(samplenum + g_JoyDataPtr->curstart)].pads[c];
}

s32 joyGetStickXOnSample(s32 samplenum, s8 c)
{
	return s_usable(c, g_JoyBadReadsStickX) ? s_windowPad(samplenum, c)->stick_x : 0;
}

s32 joyGetStickYOnSample(s32 samplenum, s8 c)
{
	return s_usable(c, g_JoyBadReadsStickY) ? s_windowPad(samplenum, c)->stick_y : 0;
}

s32 joyGetRStickXOnSample(s32 samplenum, s8 c)
{
	return s_usable(c, g_JoyBadReadsRStickX) ? s_windowPad(samplenum, c)->rstick_x : 0;
}

s32 joyGetRStickYOnSample(s32 samplenum, s8 c)
{
	return s_usable(c, g_JoyBadReadsRStickY) ? s_windowPad(samplenum, c)->rstick_y : 0;
}

s32 joyGetStickYOnSampleIndex(s32 samplenum, s8 c)
{
	return s_usable(c, g_JoyBadReadsStickY) ? s_indexPad(samplenum, c)->stick_y : 0;
}

s32 joyGetRStickYOnSampleIndex(s32 samplenum, s8 c)
{
	return s_usable(c, g_JoyBadReadsRStickY) ? s_indexPad(samplenum, c)->rstick_y : 0;
}

u32 joyGetButtonsOnSample(s32 samplenum, s8 c, u32 mask)
{
	return s_usable(c, g_JoyBadReadsButtons) ? s_windowPad(samplenum, c)->button & mask : 0;
}

u32 joyGetButtonsPressedOnSample(s32 samplenum, s8 c, u32 mask)
{
	if (!s_usable(c, g_JoyBadReadsButtonsPressed)) {
		return 0;
	}
	const u32 now = s_windowPad(samplenum, c)->button;
	// For sample 0 this reads curstart, so a button already held at the end of the previous window
	// does not count as a new press.
	const u32 before = s_windowPad(samplenum - 1, c)->button;
	return now & ~before & mask;
}

s32 joyCountButtonsOnSpecificSamples(u32 *checksamples, s8 c, u32 mask)
{
	if (!s_usable(c, g_JoyBadReadsButtons)) {
		return 0;
	}
	// An empty window counts nothing (it never walks the whole ring).
	s32 count = 0;
	s32 i = 0;
	// Counts samples in which a masked button is held, not presses. checksamples is indexed from
	// the oldest sample of the window and needs joyGetNumSamples() entries; null selects all of
	// them.
	for (s32 s = g_JoyDataPtr->curstart; s != g_JoyDataPtr->curlast; i++) {
		s = s_ring(s + 1);
		if ((!checksamples || checksamples[i]) && (g_JoyDataPtr->samples[s].pads[c].button & mask)) {
			count++;
		}
	}
	return count;
}

s8 joyGetStickX(s8 c)
{
	return s_usable(c, g_JoyBadReadsStickX) ? g_JoyDataPtr->samples[g_JoyDataPtr->curlast].pads[c].stick_x : 0;
}

s8 joyGetStickY(s8 c)
{
	return s_usable(c, g_JoyBadReadsStickY) ? g_JoyDataPtr->samples[g_JoyDataPtr->curlast].pads[c].stick_y : 0;
}

s8 joyGetRStickX(s8 c)
{
	return s_usable(c, g_JoyBadReadsRStickX) ? g_JoyDataPtr->samples[g_JoyDataPtr->curlast].pads[c].rstick_x : 0;
}

s8 joyGetRStickY(s8 c)
{
	return s_usable(c, g_JoyBadReadsRStickY) ? g_JoyDataPtr->samples[g_JoyDataPtr->curlast].pads[c].rstick_y : 0;
}

u32 joyGetButtons(s8 c, u32 mask)
{
	// Called only for its side effect: a controller that is not connected still adds to the
	// bad-read count.
	s_usable(c, g_JoyBadReadsButtons);
	return 0;
}

u32 joyGetButtonsPressedThisFrame(s8 c, u32 mask)
{
	s_usable(c, g_JoyBadReadsButtonsPressed);
	return 0;
}

// [SECTION] cyclic polling

void joyDisableCyclicPolling(void)
{
	// Only the outermost disable talks to the queues; nested ones just raise the count. Each call
	// needs a matching joyEnableCyclicPolling, or polling stays disabled.
	if (g_JoyCyclicPollDisableCount == 0) {
		osSendMesg(&s_JoyStopPollQueue, NULL, OS_MESG_BLOCK);
		osRecvMesg(&s_JoyStopPollDoneQueue, NULL, OS_MESG_BLOCK);
	}
	g_JoyCyclicPollDisableCount++;
}

void joyEnableCyclicPolling(void)
{
	if (g_JoyCyclicPollDisableCount == 0) {
		return; // unbalanced: polling stays enabled rather than wrapping to disabled for good
	}
	if (--g_JoyCyclicPollDisableCount == 0) {
		osSendMesg(&s_JoyStartPollQueue, NULL, OS_MESG_BLOCK);
		osRecvMesg(&s_JoyStartPollDoneQueue, NULL, OS_MESG_BLOCK);
	}
}

s32 joyIsCyclicPollingEnabled(void)
{
	return g_JoyCyclicPollDisableCount == 0;
}

void joyLockCyclicPolling(void)
{
	// The flag makes repeated locks add a single count, so one unlock is enough to release them.
	if (g_JoyCyclicPollingLocked == 1) {
		joyDisableCyclicPolling();
		g_JoyCyclicPollingLocked = 0;
	}
}

void joyUnlockCyclicPolling(void)
{
	if (g_JoyCyclicPollingLocked == 0) {
		joyEnableCyclicPolling();
		g_JoyCyclicPollingLocked = 1;
	}
}

// [SECTION] paks and rumble

void joySetPfsPollEnabled(s32 enabled)
{
	g_JoyPfsPollEnabled = enabled;
}

s32 joyIsPfsPollEnabled(void)
{
	return g_JoyPfsPollEnabled;
}

void joySetPfsPollInterval(s32 value)
{
	// Also restarts the countdown. A value of 0 stops polls with force 0 or 1, since joyPollPfs
	// returns early on a zero interval.
	g_JoyPfsPollInterval = value * JOY_PFS_INTERVAL_UNIT;
	g_JoyPfsPollTimeRemaining = value * JOY_PFS_INTERVAL_UNIT;
}

void joySetDefaultPfsPollInterval(void)
{
	joySetPfsPollInterval(10);
}

void joyPollPfs(s32 force)
{
	if (!g_JoyPfsPollMasterEnabled) {
		return;
	}
	// force 0 obeys every gate, 1 ignores the enable flags but still waits for the interval to run
	// out, and 2 polls at once whatever the interval. The master switch above stops all three.
	if (force != 2) {
		if (g_JoyPfsPollInterval == 0) {
			return;
		}
		// Disabled polling blocks the check only when joyLockCyclicPolling is not holding it;
		// during such a lock, pak polling goes on.
		if (force == 0 &&
			((!joyIsCyclicPollingEnabled() && g_JoyCyclicPollingLocked) || !g_JoyPfsPollEnabled)) {
			return;
		}
	}
	if (s_JoyPfsPollRunning) {
		return;
	}
	s_JoyPfsPollRunning = 1;
	const u32 count = osGetCount();
	// Unsigned subtraction survives the counter wrapping: from 0xffffff00 to 0x100 is 0x200 ticks,
	// or 2 units.
	const s64 elapsed = (s64)((count - s_JoyPfsPrevCount) >> 8);
	s_JoyPfsPrevCount = count;
	// A long gap since the last call takes off at most two intervals, which is still enough to
	// make the poll due.
	const s64 cap = 2 * (s64)g_JoyPfsPollInterval;
	g_JoyPfsPollTimeRemaining -= (s32)(elapsed < cap ? elapsed : cap);
	if (g_JoyPfsPollTimeRemaining < 0 || force == 2) {
		u8 pattern = 0;
		g_JoyPfsPollCount++;
		if (force) {
			joyDisableCyclicPolling();
		}
		osPfsIsPlug(&g_PiMesgQueue, &pattern);
		if (force) {
			joyEnableCyclicPolling();
		}
		// Bit 4 lies above the four controller bits, so a polled state is never 0, the value
		// joyShiftPfsStates returns for an empty history. Paks in controllers 0 and 2 give 0x05,
		// recorded as 0x15.
		joyRecordPfsState(pattern | 0x10);
		g_JoyPfsPollTimeRemaining = g_JoyPfsPollInterval;
	}
	s_JoyPfsPollRunning = 0;
}

void joyRecordPfsState(u8 state)
{
	// Drops the oldest state to make room before the append below, so the index stays inside the
	// array.
	if (g_JoyNextPfsStateIndex + 1 >= JOY_MAX_PFS_STATES) {
		memmove(&g_JoyPfsStates[0], &g_JoyPfsStates[1], (size_t)(g_JoyNextPfsStateIndex - 1));
		g_JoyNextPfsStateIndex--;
	}
	// Only changes are stored; a state equal to the newest one is skipped.
	if (g_JoyNextPfsStateIndex == 0 || g_JoyPfsStates[g_JoyNextPfsStateIndex - 1] != state) {
		g_JoyPfsStates[g_JoyNextPfsStateIndex++] = state;
	}
}

s32 joyShiftPfsStates(void)
{
	if (g_JoyNextPfsStateIndex == 0) {
		return 0;
	}
	const s32 first = g_JoyPfsStates[0];
	// The last remaining state is never removed, so once something has been recorded, further
	// calls keep returning the latest known state.
	if (g_JoyNextPfsStateIndex > 1) {
		memmove(&g_JoyPfsStates[0], &g_JoyPfsStates[1], (size_t)(g_JoyNextPfsStateIndex - 1));
		g_JoyNextPfsStateIndex--;
	}
	return first;
}

void joySetPfsTemporarilyPlugged(s8 index)
{
	joyRecordPfsState((u8)(s_JoyPfsPlugged & ~(1 << index)));
}

s32 joyGetPakState(s8 device)
{
	return device >= 0 && device < PAK_NUM_DEVICES ? g_Paks[device].state : 0;
}

s32 joyGetPakState2(s8 device)
{
	return joyGetPakState(device);
}

static void s_motor(s32 c, s32 on)
{
	__osMotorAccess(&g_Pfses[c], on);
}

void joyStopRumble(s8 c, s32 disablepolling)
{
	if (c < 0 || c >= MAXCONTROLLERS || g_Paks[c].type == 2 || g_Paks[c].type == 3) {
		return;
	}
	if (disablepolling) {
		joyDisableCyclicPolling();
	}
	// osMotorProbe returns 0 when it finds a rumble pak, and only then is the motor commanded. The
	// state and time to live below are updated either way.
	if (osMotorProbe(&g_PiMesgQueue, &g_Pfses[c], c) == 0) {
		s_motor(c, 0);
		s_motor(c, 0);
		s_motor(c, 0);
	}
	if (disablepolling) {
		joyEnableCyclicPolling();
	}
	// The two hold states are kept because RUMBLESTATE_STOP would lead joysTickRumble to IDLE and
	// lose the hold.
	if (g_Paks[c].rumblestate != RUMBLESTATE_STOP_HOLD && g_Paks[c].rumblestate != RUMBLESTATE_HELD) {
		g_Paks[c].rumblestate = RUMBLESTATE_STOP;
	}
	g_Paks[c].rumblettl = -1.0f;
}

void joysTickRumble(void)
{
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		pak *p = &g_Paks[c];
		if (p->type != 1 || p->state != PAKSTATE_READY) {
			continue;
		}
		switch (p->rumblestate) {
		case RUMBLESTATE_START:
			p->rumblestate = RUMBLESTATE_RUNNING;
			s_motor(c, 1);
			break;
		case RUMBLESTATE_RUNNING:
			// A stop position of -1 means steady rumble. Otherwise the timer cycles through
			// rumblepulselen ticks: with length 6 and stop position 2 the motor is on for ticks 0
			// and 1 and off for 2 to 5.
			if (p->rumblepulsestopat != -1) {
				if (p->rumblepulsetimer == 0) {
					s_motor(c, 1);
				} else if (p->rumblepulsetimer == (u32)p->rumblepulsestopat) {
					s_motor(c, 0);
				}
				p->rumblepulsetimer++;
				if (p->rumblepulsetimer >= p->rumblepulselen) {
					p->rumblepulsetimer = 0;
				}
			}
			// The test is for below zero, so a time to live of 3.0 lasts four running ticks (2, 1,
			// 0, -1). The motor is switched off one tick later, by the STOP case.
			p->rumblettl -= 1.0f;
			if (p->rumblettl < 0.0f) {
				p->rumblestate = RUMBLESTATE_STOP;
			}
			break;
		case RUMBLESTATE_STOP:
			p->rumblestate = RUMBLESTATE_IDLE;
			s_motor(c, 0);
			break;
		case RUMBLESTATE_STOP_HOLD:
			s_motor(c, 0);
			// HELD has no case of its own, so the pak stays there until other code changes its
			// state.
			p->rumblestate = RUMBLESTATE_HELD;
			break;
		case RUMBLESTATE_RESET:
			p->rumblestate = RUMBLESTATE_IDLE;
			p->rumblettl = -1.0f;
			break;
		default:
			break;
		}
	}
}

void joy00014238(void)
{
	// Keeps a nested call from ticking the rumble timers twice.
	if (s_JoyInTick) {
		return;
	}
	s_JoyInTick = 1;
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		if (joyGetPakState2((s8)c) == PAKSTATE_RUMBLE_PENDING) {
			// Done before the rumble tick, which skips paks that are not PAKSTATE_READY, so a pak
			// promoted here can rumble in the same call.
			pakSetState((s8)c, PAKSTATE_READY);
		}
	}
	if (!var8005eec4) {
		joysTickRumble();
	}
	s_JoyInTick = 0;
}

void joyDestroy(void)
{
	for (s32 c = 0; c < MAXCONTROLLERS; c++) {
		joyStopRumble((s8)c, 0);
	}
}

void joysHandleRetrace(void)
{
	if (++s_JoyRetraceCount >= 60) {
		s_JoyRetraceCount = 0;
		memset(g_JoyBadReadsStickX, 0, sizeof(g_JoyBadReadsStickX));
		memset(g_JoyBadReadsStickY, 0, sizeof(g_JoyBadReadsStickY));
		memset(g_JoyBadReadsRStickX, 0, sizeof(g_JoyBadReadsRStickX));
		memset(g_JoyBadReadsRStickY, 0, sizeof(g_JoyBadReadsRStickY));
		memset(g_JoyBadReadsButtons, 0, sizeof(g_JoyBadReadsButtons));
		memset(g_JoyBadReadsButtonsPressed, 0, sizeof(g_JoyBadReadsButtonsPressed));
	}
}
