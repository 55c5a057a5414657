/*
 * Room lighting's goggle sounds: the night-vision hum while night vision is
 * in use and the overload whine while the player's room is brighter than
 * 128. Built with the sound library, whose player it starts and stops.
 */
#include "bootsvc.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/roomlight.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"

#define SFX_NVHUM 0x0505
#define SFX_NVOVERLOAD 0x01be

static s32 lightsDeviceInUse(const player *p, u32 device)
{
	return p && !p->isdead && !g_Vars.in_cutscene && (p->devicesactive & ~p->devicesinhibit & device);
}

static void lightsStopIfPlaying(struct sndstate *handle)
{
	if (handle && sndGetState(handle)) {
		audioStop(handle);
	}
}

void lightsTick(void)
{
	player *p = g_Vars.currentplayer;

	if (!p) {
		return;
	}

	const s32 room = p->prop ? p->prop->rooms[0] : -1;
	const s32 b = roomGetFinalBrightness(room);

	if (lightsDeviceInUse(p, DEVICE_NIGHTVISION) && !lvIsPaused()) {
		if (!p->nvhum) {
			sndStart(var80095200, SFX_NVHUM, &p->nvhum, -1, -1, -1.0f, -1, -1);
		}

		if (b > 128) {
			if (!p->nvoverload) {
				sndStart(var80095200, SFX_NVOVERLOAD, &p->nvoverload, -1, -1, -1.0f, -1, -1);
			}
		} else {
			lightsStopIfPlaying(p->nvoverload);
		}
	} else {
		lightsStopIfPlaying(p->nvhum);
		lightsStopIfPlaying(p->nvoverload);
	}
}
