/*
 * Lookups between the running match's characters and its participants.
 *
 * The match's characters are listed players first (g_MpAllChrPtrs, with
 * their configurations in g_MpAllChrConfigPtrs); a match chr index is a
 * position in that list. A participant slot is 0..7 for player
 * configurations 0..7 and 8 + n for simulant configuration n.
 */
#include "bootsvc.h"
#include "game/mplayer.h"

// [SECTION] simulant slots

s32 mpHasSimulants(void)
{
	return mpGetActiveBotCount() > 0;
}

s32 mpHasUnusedBotSlots(void)
{
	return mpGetActiveBotCount() < MP_MAX_SIMULANTS;
}

s32 mpIsSimSlotEnabled(s32 botnum)
{
	if (botnum < 0 || botnum >= MP_MAX_SIMULANTS) {
		return 0;
	}
	return mpIsParticipantActive(MP_MAX_PLAYERS + botnum) || mpGetActiveBotCount() < MP_MAX_SIMULANTS;
}

// [SECTION] match characters

static s32 s_numChrs(void)
{
	return g_MpNumChrs < 0 ? 0 : g_MpNumChrs > MP_MAX_PARTICIPANTS ? MP_MAX_PARTICIPANTS : g_MpNumChrs;
}

s32 mpPlayerGetIndex(struct chrdata *chr)
{
	for (s32 i = 0; chr && i < s_numChrs(); i++) {
		if (g_MpAllChrPtrs[i] == chr) {
			return i;
		}
	}
	return -1;
}

struct chrdata *mpGetChrFromPlayerIndex(s32 index)
{
	return index >= 0 && index < s_numChrs() ? g_MpAllChrPtrs[index] : nullptr;
}

/* The participant slot whose configuration is config, or -1. */
static s32 s_slotOfConfig(const mpchrconfig *config)
{
	for (s32 i = 0; config && i < MP_MAX_PLAYERS; i++) {
		if (&g_PlayerConfigsArray[i].base == config) {
			return i;
		}
	}
	for (s32 i = 0; config && i < MP_MAX_SIMULANTS; i++) {
		if (&g_BotConfigsArray[i].base == config) {
			return MP_MAX_PLAYERS + i;
		}
	}
	return -1;
}

s32 mpChrIndexToParticipantSlot(s32 chrindex)
{
	return chrindex >= 0 && chrindex < s_numChrs() ? s_slotOfConfig(g_MpAllChrConfigPtrs[chrindex]) : -1;
}

s32 mpParticipantSlotToChrIndex(s32 slot)
{
	const mpchrconfig *config = mpParticipantConfig(slot);
	for (s32 i = 0; config && i < s_numChrs(); i++) {
		if (g_MpAllChrConfigPtrs[i] == config) {
			return i;
		}
	}
	return -1;
}
