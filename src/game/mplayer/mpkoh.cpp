/*
 * King of the hill (scenario 4): its part of the setup record. The hill
 * time (g_Vars.mphilltime, 0 to 110; a point takes mphilltime + 10 seconds)
 * is the scenario's 32-bit data word in the setup record (8 bits in
 * version 0, the old pak setups).
 */
#include "game/mplayer.h"
#include "game/savebuffer.h"
#include "lib/vars.h"

#define KOH_MAX_HILLTIME 110

extern "C" {

void kohWriteSave(savebuffer *buffer)
{
	savebufferOr(buffer, (u32)g_Vars.mphilltime, 32);
}

void kohReadSave(savebuffer *buffer, s32 version)
{
	const u32 value = (u32)savebufferReadBits(buffer, version == 0 ? 8 : 32);
	// The menu's slider ends at 110; a larger stored value is held there.
	g_Vars.mphilltime = (s32)(value > KOH_MAX_HILLTIME ? KOH_MAX_HILLTIME : value);
}

} // extern "C"
