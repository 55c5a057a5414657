/*
 * The stage loop's misc sound slots: three looping sounds keyed by a type
 * (0 the boost pill loop, 1 and 2 the rocket view's pair). A slot is free
 * while its type is −1; its handle is cleared by the sound player when the
 * sound ends, so a freed slot whose sound is still fading out is not
 * reused until it has. Built with the sound library, whose player it
 * starts and stops.
 *
 * Each frame the slots follow the game: the boost loop while the boost
 * pill is in effect at normal speed outside cutscenes, the rocket pair
 * while any player steers a rocket. A frame that stands still (paused)
 * silences them and the match countdown.
 */
#include "bootsvc.h"
#include "game/lv.h"
#include "game/player.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"

extern "C" {

s32 g_MiscSfxActiveTypes[LV_NUM_MISC_SFX] = {-1, -1, -1};
struct sndstate *g_MiscSfxAudioHandles[LV_NUM_MISC_SFX];
s32 g_MiscSfxSounds[LV_NUM_MISC_SFX] = {0x05c8, 0x8068, 0x01c8};

void lvResetMiscSfx(void)
{
	for (s32 i = 0; i < LV_NUM_MISC_SFX; i++) {
		g_MiscSfxActiveTypes[i] = -1;
		g_MiscSfxAudioHandles[i] = nullptr;
	}
}

s32 lvGetMiscSfxIndex(u32 type)
{
	for (s32 i = 0; i < LV_NUM_MISC_SFX; i++) {
		if ((u32)g_MiscSfxActiveTypes[i] == type) {
			return i;
		}
	}

	return -1;
}

void lvSetMiscSfxState(u32 type, s32 play)
{
	s32 index = lvGetMiscSfxIndex(type);

	if (!play) {
		if (index >= 0) {
			audioStop(g_MiscSfxAudioHandles[index]);
			g_MiscSfxActiveTypes[index] = -1;
		}
		return;
	}

	if (index >= 0 || type >= LV_NUM_MISC_SFX) {
		// Already playing, or a type without a sound.
		return;
	}

	index = lvGetMiscSfxIndex((u32)-1);

	if (index < 0 || g_MiscSfxAudioHandles[index]) {
		return;
	}

	sndStart(var80095200, (s16)(g_MiscSfxSounds[type] & 0xffff), &g_MiscSfxAudioHandles[index], -1, -1, -1.0f, -1,
		-1);
	g_MiscSfxActiveTypes[index] = (s32)type;
}

void lvUpdateMiscSfx(void)
{
	if (g_Vars.lvupdate240 == 0) {
		for (u32 type = 0; type < LV_NUM_MISC_SFX; type++) {
			lvSetMiscSfxState(type, 0);
		}
		if (g_MiscAudioHandle && sndGetState(g_MiscAudioHandle)) {
			audioStop(g_MiscAudioHandle);
		}
		return;
	}

	const s32 boost = g_Vars.speedpillon && lvGetSlowMotionType() == SLOWMOTION_OFF && !playerAnyCutsceneInProgress();
	lvSetMiscSfxState(0, boost);

	s32 rocket = 0;
	// Players are counted, not slots: the loop stops below the count and skips empty entries.
	const s32 count = playerGetCount();
	for (s32 i = 0; i < count; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->visionmode == 2) {
			rocket = 1;
		}
	}
	lvSetMiscSfxState(1, rocket);
	lvSetMiscSfxState(2, rocket);
}

}
