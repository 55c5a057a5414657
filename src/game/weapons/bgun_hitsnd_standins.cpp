/*
 * Weak least forms of the sound placement the hit sounds use, until the
 * prop sounds and the sound player are linked: full volume, centred.
 */
#include "game/propsnd.h"
#include "lib/snd.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK void psGetTheoreticalVolPan(coord *pos, RoomNum *rooms, s16 soundnum, s32 *vol, s32 *pan)
{
	LINK_FALLBACK();
	(void)pos, (void)rooms, (void)soundnum;
	*vol = 32767;
	*pan = 64;
}

QV_WEAK void psApplyVolPan(struct sndstate **handle, coord *pos, f32 dist1, f32 dist2, f32 dist3, RoomNum *rooms,
	s16 soundnum, s32 fullvol, f32 *outdist)
{
	LINK_FALLBACK();
	(void)handle, (void)pos, (void)dist1, (void)dist2, (void)dist3, (void)rooms, (void)soundnum, (void)fullvol;
	if (outdist) {
		*outdist = 0.0f;
	}
}

QV_WEAK void sndAdjust(struct sndstate **handle, s32 ismp3, s32 vol, s32 pan, s32 soundnum, f32 pitch, s32 fxbus,
	s32 fxmixarg, s32 forcefxmix)
{
	LINK_FALLBACK();
	(void)handle, (void)ismp3, (void)vol, (void)pan, (void)soundnum, (void)pitch, (void)fxbus, (void)fxmixarg,
		(void)forcefxmix;
}

} // extern "C"
