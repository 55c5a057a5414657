/*
 * The debug test-fire queue: the platform layer's end-of-frame step queues a
 * shot a second ahead when the test-fire key is pressed, and the input stage
 * pulls the trigger of controller 0 on the frame it falls due. It lives in
 * the engine library because the frame scheduler calls it in every program
 * and test that runs frames.
 */
#include "game/bmove_input.h"
#include "bmove_input_local.h"

#include "lib/vars.h"
#include "system.h"

static s32 s_F2TestFireTargetFrame[BMOVE_TESTFIRE_QUEUE];
static s32 s_F2TestFireQueueCount;

void bmoveTestFireReset(void)
{
	s_F2TestFireQueueCount = 0;
}

void bmoveScheduleTestFire(s32 delay_ticks_60hz)
{
	// A full queue refuses the shot.
	if (s_F2TestFireQueueCount >= BMOVE_TESTFIRE_QUEUE) {
		return;
	}
	s32 target = g_Vars.lvframenum + delay_ticks_60hz;
	s_F2TestFireTargetFrame[s_F2TestFireQueueCount++] = target;
	sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: F2-test-fire scheduled at +1s (target_frame=%d cur_frame=%d queue_depth=%d)",
		target, g_Vars.lvframenum, s_F2TestFireQueueCount);
}

s32 bmoveTestFireDueThisFrame(void)
{
	s32 due = 0;
	for (s32 i = 0; i < s_F2TestFireQueueCount;) {
		if (s_F2TestFireTargetFrame[i] <= g_Vars.lvframenum) {
			for (s32 j = i; j + 1 < s_F2TestFireQueueCount; j++) {
				s_F2TestFireTargetFrame[j] = s_F2TestFireTargetFrame[j + 1];
			}
			s_F2TestFireQueueCount--;
			sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: F2-test-fire triggered (1s elapsed) frame=%d", g_Vars.lvframenum);
			due = 1;
		} else {
			i++;
		}
	}
	return due;
}
