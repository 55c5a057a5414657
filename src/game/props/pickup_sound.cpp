/*
 * What a pickup sounds like and the HUD line it leaves: the pickup sound
 * of an ammunition type and the one place pickup sounds and messages are
 * started and queued for the current player, each logged once per pickup
 * ("PICKUP.SOUND:", "PICKUP.HUDMSG:") so a run shows what the player heard
 * and read.
 */
#include <string.h>

#include "game/hudmsg.h"
#include "game/pickup.h"
#include "lib/vars.h"
#include "system.h"

/* The player's sound channel (a weak reference: not every program links the player). */
extern "C" struct sndstate *playerSndStart(s32 sndplayer, s16 sound, struct sndstate **handle, s32 playernum,
	f32 pitch, s32 fxbus, s32 fxmix) __attribute__((weak));

namespace {

constexpr s32 kSfxPickupAmmo = 234;
constexpr s32 kSfxPickupKnife = 233;
constexpr s32 kSfxPickupMine = 235;

} // namespace

void pickupPlaySound(s32 sound)
{
	sysLogPrintf(LOG_NOTE, "PICKUP.SOUND: player=%d sound=%d", g_Vars.currentplayernum, sound);
	if (playerSndStart) {
		playerSndStart(0, (s16)sound, nullptr, g_Vars.currentplayernum, -1.0f, -1, -1);
	}
}

void pickupQueueHudmsg(const char *text, u32 flags)
{
	// The texts are the language bank's (a mod's): the log line gets them without their line breaks.
	char line[PICKUP_MSGLEN];
	size_t n = 0;
	for (const char *c = text ? text : ""; *c && n + 1 < sizeof(line); c++) {
		line[n++] = (unsigned char)*c < 0x20 || *c == 0x7f ? ' ' : *c;
	}
	while (n > 0 && line[n - 1] == ' ') {
		n--;
	}
	line[n] = '\0';
	sysLogPrintf(LOG_NOTE, "PICKUP.HUDMSG: player=%d flags=%u text=\"%s\"", g_Vars.currentplayernum, flags, line);
	hudmsgCreateWithFlags(text ? text : "", 0, flags);
}

s32 ammotypeGetPickupSound(s32 ammotype)
{
	switch (ammotype) {
	case 3: case 6: case 22: case 23: case 27: case 28: case 29: case 31:
		return 0;
	case 9:
		return kSfxPickupKnife;
	case 12: case 13: case 14: case 24: case 25: case 26: case 32:
		return kSfxPickupMine;
	default:
		return ammotype >= 1 && ammotype <= 32 ? kSfxPickupAmmo : 0;
	}
}

void ammotypePlayPickupSound(u32 ammotype)
{
	const s32 sound = ammotypeGetPickupSound(ammotype > 32 ? 0 : (s32)ammotype);
	if (sound) {
		pickupPlaySound(sound);
	}
}
