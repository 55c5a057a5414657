#ifndef QV_AUTOCAMPAIGN_H
#define QV_AUTOCAMPAIGN_H
/*
 * The automated campaign driver: plays the solo campaign through without a
 * player, from "--auto-campaign <index>" (and "--auto-campaign-fast" for
 * short dwells). Main thread only, ticked once a frame by the main loop.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bit of the flags: 30-tick dwells instead of 240. */
#define AUTOCAMPAIGN_FLAG_FAST 0x1

/* Arms the driver when "--auto-campaign" is on the command line. */
void autocampaignInitFromCli(void);
void autocampaignArm(s32 start_solo_index, u32 flags);
/* Back to idle with the objectives switch cleared; nothing when idle. */
void autocampaignDisarm(void);
/* 1 while the driver is running a campaign (neither idle nor done). */
s32 autocampaignIsActive(void);
void autocampaignTick(void);

#ifdef __cplusplus
}
#endif

#endif
