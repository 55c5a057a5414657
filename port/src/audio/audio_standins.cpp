/*
 * Least forms of what the audio output calls in other libraries, for test
 * programs that leave those out: the mod music player (qv_modmusic), the
 * game music's volume and temporary track, the music-advance message
 * (network) and the sound player's group volumes. They are weak, so the
 * real module (and a test's fake) takes their place without an edit here.
 *
 * The nine volume groups start at full.
 */
#include "audio.h"
#include "lib/sndplayer.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

// [SECTION] mod music

QV_WEAK s32 modMusicPlay(const char *path)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK void modMusicStop(void)
{
	LINK_FALLBACK();
}

QV_WEAK s32 modMusicIsPlaying(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK void modMusicSetRate(f32 rate)
{
	LINK_FALLBACK();
}

QV_WEAK f32 modMusicGetRate(void)
{
	LINK_FALLBACK();
	return 1.0f;
}

QV_WEAK u32 modMusicGetPositionMs(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK void modMusicSetPositionMs(u32 ms)
{
	LINK_FALLBACK();
}

QV_WEAK void modMusicMixInto(s16 *out, u32 frames)
{
	LINK_FALLBACK();
}

QV_WEAK s16 *modMusicLoadAudioPcm22050(const char *path, u32 *out_samples, s32 *out_rate)
{
	LINK_FALLBACK();
	if (out_samples) {
		*out_samples = 0;
	}
	if (out_rate) {
		*out_rate = 22050;
	}
	return nullptr;
}

// [SECTION] game music and network

QV_WEAK void musicStartTemporaryPrimary(s32 tracknum)
{
	LINK_FALLBACK();
}

QV_WEAK void musicSetVolume(u16 volume)
{
	LINK_FALLBACK();
}

QV_WEAK u8 g_LocalRoomId = 255;

QV_WEAK void netMusicBroadcastAdvance(const char *track_id, u8 room_id, u32 match_clock_offset_ms)
{
	LINK_FALLBACK();
}

// [SECTION] sound player

static s16 s_GroupVolumes[SNDP_NUM_GROUPS] = {
	0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
};

QV_WEAK s16 func00033ec4(u8 group)
{
	LINK_FALLBACK();
	return group < SNDP_NUM_GROUPS ? s_GroupVolumes[group] : 0;
}

QV_WEAK void func00033f44(u8 group, s16 volume)
{
	LINK_FALLBACK();
	if (group < SNDP_NUM_GROUPS) {
		s_GroupVolumes[group] = volume;
	}
}
