/*
 * Records calls to the mod music player in one shared g_ModMusicFake for tests to read and set. No
 * clock runs here: the position changes through play, a seek or a test's own write.
 */
#include "audio_fakes.h"

#include "audio.h"

ModMusicFake g_ModMusicFake;

extern "C" {

s32 modMusicPlay(const char *path)
{
	g_ModMusicFake.played.push_back(path);
	g_ModMusicFake.playing = true;
	g_ModMusicFake.positionMs = 0;
	return 1;
}

void modMusicStop(void)
{
	g_ModMusicFake.stops++;
	g_ModMusicFake.playing = false;
}

s32 modMusicIsPlaying(void)
{
	return g_ModMusicFake.playing;
}

void modMusicSetRate(f32 rate)
{
	// The player clamps the rate to 0.97..1.03.
	g_ModMusicFake.rate = rate < 0.97f ? 0.97f : rate > 1.03f ? 1.03f : rate;
}

f32 modMusicGetRate(void)
{
	return g_ModMusicFake.rate;
}

u32 modMusicGetPositionMs(void)
{
	// modMusicStop leaves positionMs as it was, so a stopped player has to report 0 here.
	return g_ModMusicFake.playing ? g_ModMusicFake.positionMs : 0;
}

void modMusicSetPositionMs(u32 ms)
{
	g_ModMusicFake.seeks.push_back(ms);
	g_ModMusicFake.positionMs = ms;
}

void modMusicMixInto(s16 *out, u32 frames)
{
}

void netMusicBroadcastAdvance(const char *track_id, u8 room_id, u32 match_clock_offset_ms)
{
	g_ModMusicFake.sends.push_back({ track_id, room_id, match_clock_offset_ms });
}

}
