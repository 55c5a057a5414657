/*
 * Sound effects: the layer between the game and the sound player.
 *
 * The layer itself lives in the audio library; here are the switch that
 * turns the whole sound system off and weak least forms of the start and
 * the effects volume for programs built without that library.
 */
#include "bootsvc.h"
#include "lib/sndplayer.h"
#include "standin.h"

s32 g_SndDisabled = 0;

/* Least forms for programs built without the audio library, whose sound
 * layer takes their place. */
__attribute__((weak)) void sndSetSfxVolume(u16 volume)
{
	LINK_FALLBACK();
	(void)volume;
}

__attribute__((weak)) struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
		s32 fxmix)
{
	LINK_FALLBACK();
	(void)arg0;
	(void)sound;
	(void)vol;
	(void)pan;
	(void)pitch;
	(void)fxbus;
	(void)fxmix;
	if (handle) {
		*handle = nullptr;
	}
	return nullptr;
}
