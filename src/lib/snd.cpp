/* Sound effects (not built yet: nothing plays). */
#include "bootsvc.h"
#include "standin.h"

s32 g_SndDisabled = 0;

void sndSetSfxVolume(u16 volume)
{
	STANDIN();
	(void)volume;
}

struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
		s32 fxmix)
{
	STANDIN();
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
