/*
 * PC audio output and volumes.
 *
 * The device runs in queue mode: nothing calls back. Each elapsed 60th of
 * a second the audio manager hands over the frame it synthesized the tick
 * before (`audioSetNextBuffer`) and synthesizes the next; `audioEndFrame`
 * then mixes mod music and file sounds into that frame when either needs
 * it and queues it, or drops it when the device already holds
 * `queueLimit` frames or more. The synthesizer thus runs one frame ahead
 * of the queue. Everything is main-thread; the device's own thread only
 * drains the queue.
 *
 * Diagnostics: drops, underruns (fewer than 128 frames queued when a frame
 * arrives) and hitches (more than 50 ms between two frame ends) are
 * counted for good; the window counters feed a summary every 30 s. With
 * no device open the frames go nowhere and nothing is counted; the first
 * summary says so once.
 *
 * The device is reached through a sink (audiosink.h): SDL's device for the
 * program, a virtual one drained on an injected clock for tests.
 *
 * Index: [SECTION] settings, device, frame, volumes.
 */
#include <math.h>
#include <string.h>

#include "audio.h"
#include "audiosink.h"
#include "bootsvc.h"
#include "config.h"
#include "system.h"

// [SECTION] settings

static s32 s_BufferSize = 512;
static s32 s_QueueLimit = 8192;
s32 g_AudioVerboseLog = 0;
static f32 g_AudioMasterVolume = 1.0f;
static f32 g_AudioMusicVolume = 1.0f;
static f32 g_AudioGameplayVolume = 1.0f;
static f32 g_AudioUiVolume = 1.0f;
static f32 g_AudioBaselineMaster = 1.0f;
static f32 g_AudioBaselineMusic = 1.0f;
static f32 g_AudioBaselineGameplay = 1.0f;
static f32 g_AudioBaselineUi = 1.0f;
s32 g_AudioEngineReady = 0;

// Registered before the configuration file is read, like every key.
__attribute__((constructor)) void audioConfigInit(void)
{
	configRegisterInt("Audio.BufferSize", &s_BufferSize, 0, 1048576);
	configRegisterInt("Audio.QueueLimit", &s_QueueLimit, 0, 1048576);
	configRegisterInt("Audio.VerboseLog", &g_AudioVerboseLog, 0, 1);
	configRegisterFloat("Audio.MasterVolume", &g_AudioMasterVolume, 0.0f, 1.0f);
	configRegisterFloat("Audio.MusicVolume", &g_AudioMusicVolume, 0.0f, 1.0f);
	configRegisterFloat("Audio.GameplayVolume", &g_AudioGameplayVolume, 0.0f, 1.0f);
	configRegisterFloat("Audio.UIVolume", &g_AudioUiVolume, 0.0f, 1.0f);
	configRegisterString("Audio.ModPlaylist", g_AudioModPlaylistStr, AUDIO_PLAYLIST_STR);
	configRegisterInt("Audio.ModShuffle", &g_AudioModShuffle, 0, 1);
	configRegisterString("Audio.ModTrackId", g_AudioModTrackId, AUDIO_TRACK_ID);
	audioPlaylistDeserialise();
	if (g_AudioModPlaylistCount == 0 && g_AudioModTrackId[0]) {
		audioAddModPlaylistEntry(g_AudioModTrackId);
	}
}

// [SECTION] device

static const audiosink *s_Sink = nullptr;
static u32 s_Dev = 0;
static s32 s_NoDeviceSaid = 0;
static s16 *s_NextBuf = nullptr;
static u32 s_NextSize = 0;
static s16 s_MixBuf[AUDIO_MIX_FRAMES * 2];

u32 g_AudioDropCount = 0;
u32 g_AudioUnderrunCount = 0;
u32 g_AudioHitchCount = 0;
static audiowindow s_Window;
static u32 s_AudioLastEndTick = 0;
static u32 s_AudioLastSummaryTick = 0;

const audiosink *audioGetSink(void)
{
	return s_Sink ? s_Sink : audioSinkSdl();
}

void audioSetSink(const audiosink *sink)
{
	audioShutdown();
	s_Sink = sink;
}

void audioShutdown(void)
{
	if (s_Dev) {
		audioGetSink()->close(s_Dev);
		s_Dev = 0;
	}
	s_NextBuf = nullptr;
	s_NextSize = 0;
}

s32 audioInit(void)
{
	if (sysArgCheck("--no-sound")) {
		sysLogPrintf(LOG_NOTE, "AUDIO: --no-sound set; no audio device opened");
		return -1;
	}
	audioShutdown(); // a second call reopens rather than leaking the device
	const audiosink *sink = audioGetSink();
	char err[256] = "";
	if (sink->init(err, sizeof(err)) != 0) {
		sysLogPrintf(LOG_ERROR, "SDL audio init error: %s", err);
		return -1;
	}

	// The request is a 16-bit count; a size outside it is clamped, never
	// wrapped (65536 would become 0).
	s32 frames = s_BufferSize;
	if (frames < 1 || frames > 65535) {
		s32 clamped = frames < 1 ? 1 : 65535;
		sysLogPrintf(LOG_WARNING, "AUDIO: Audio.BufferSize %d out of 1..65535 frames; using %d", frames, clamped);
		frames = clamped;
	}
	audiosinkformat want = {};
	want.freq = AUDIO_RATE;
	want.format = AUDIOSINK_FORMAT_S16LSB;
	want.channels = 2;
	want.samples = (u16)frames;
	audiosinkformat got = {};
	s_NextBuf = nullptr;
	s_NextSize = 0;
	u32 dev = sink->open(&want, &got, err, sizeof(err));
	if (dev == 0) {
		sysLogPrintf(LOG_ERROR, "SDL_OpenAudio error: %s", err);
		return -1;
	}
	s_Dev = dev;
	s_NoDeviceSaid = 0;
	sysLogPrintf(LOG_NOTE,
			"AUDIO.DIAG: init dev=%u wanted(freq=%d fmt=0x%04x ch=%d samples=%d) got(freq=%d fmt=0x%04x ch=%d "
			"samples=%d size=%u) queueLimit=%d",
			dev, want.freq, want.format, want.channels, want.samples, got.freq, got.format, got.channels, got.samples,
			got.size, s_QueueLimit);
	if (got.freq != want.freq) {
		sysLogPrintf(LOG_WARNING, "AUDIO.DIAG: SAMPLE RATE MISMATCH wanted=%d got=%d — expect pitch-shifted audio (B-82 class)",
				want.freq, got.freq);
	}
	sink->unpause(dev);
	return 0;
}

void audioSetNextBuffer(s16 *samples, u32 nbytes)
{
	s_NextBuf = samples;
	s_NextSize = nbytes;
}

s32 audioGetBytesBuffered(void)
{
	if (!s_Dev) {
		return 0;
	}
	u32 b = audioGetSink()->queuedBytes(s_Dev);
	return b > 0x7FFFFFFFu ? 0x7FFFFFFF : (s32)b;
}

s32 audioGetSamplesBuffered(void)
{
	return audioGetBytesBuffered() / 4;
}

// [SECTION] frame

const audiowindow *audioGetWindow(void)
{
	return &s_Window;
}

void audioResetStats(void)
{
	g_AudioDropCount = 0;
	g_AudioUnderrunCount = 0;
	g_AudioHitchCount = 0;
	memset(&s_Window, 0, sizeof(s_Window));
	s_AudioLastEndTick = 0;
	s_AudioLastSummaryTick = 0;
	s_NextBuf = nullptr;
	s_NextSize = 0;
}

static void s_queue(const void *data, u32 bytes)
{
	if (s_Dev && bytes) {
		audioGetSink()->queue(s_Dev, data, bytes);
	}
}

static void s_summary(u32 now)
{
	if (now - s_AudioLastSummaryTick <= AUDIO_SUMMARY_MS) {
		return;
	}
	s_AudioLastSummaryTick = now;
	audiowindow *w = &s_Window;
	if (g_AudioDropCount || g_AudioUnderrunCount || g_AudioHitchCount || w->nullProducer || w->mixOverflows) {
		u32 mean = w->gapCount ? (u32)(w->gapSumMs / w->gapCount) : 0;
		sysLogPrintf(LOG_NOTE,
				"AUDIO[B-141]: 30s summary drops=%u underruns=%u hitches=%u nullProducer=%u mixOverflow=%u frames=%u "
				"gap(ms) max=%u mean=%u buffered(samples) min=%u max=%u",
				g_AudioDropCount, g_AudioUnderrunCount, g_AudioHitchCount, w->nullProducer, w->mixOverflows, w->frames,
				w->maxGapMs, mean, w->minQueued, w->maxQueued);
	}
	memset(w, 0, sizeof(*w));
}

void audioEndFrame(void)
{
	u32 now = audioGetSink()->ticksMs();
	audiowindow *w = &s_Window;

	// Without a device nothing is queued or drained: the first summary says
	// so once, and no underruns of a missing queue are counted.
	if (!s_Dev) {
		s_NextBuf = nullptr;
		s_NextSize = 0;
		if (!s_NoDeviceSaid && now - s_AudioLastSummaryTick > AUDIO_SUMMARY_MS) {
			s_NoDeviceSaid = 1;
			s_AudioLastSummaryTick = now;
			sysLogPrintf(LOG_NOTE, "AUDIO[B-141]: no audio device is open (the device error is above); the game runs "
					"silent and the 30s summaries are off until a device opens");
		}
		audioMusicSyncCorrectionTick();
		return;
	}

	w->frames++;
	if (s_AudioLastEndTick != 0) {
		u32 gap = now - s_AudioLastEndTick;
		if (gap > w->maxGapMs) {
			w->maxGapMs = gap;
		}
		w->gapSumMs += gap;
		w->gapCount++;
		if (gap > AUDIO_HITCH_MS) {
			g_AudioHitchCount++;
			if (g_AudioVerboseLog) {
				sysLogPrintf(LOG_WARNING, "AUDIO[B-141]: frame hitch delta=%ums", gap);
			}
		}
	}
	s_AudioLastEndTick = now;

	if (s_NextBuf && s_NextSize) {
		s32 queued = audioGetSamplesBuffered();
		if (w->minQueued == 0 || (u32)queued < w->minQueued) {
			w->minQueued = (u32)queued;
		}
		if ((u32)queued > w->maxQueued) {
			w->maxQueued = (u32)queued;
		}
		if (queued < AUDIO_UNDERRUN_FRAMES) {
			g_AudioUnderrunCount++;
			if (g_AudioVerboseLog) {
				sysLogPrintf(LOG_WARNING, "AUDIO[B-141]: underrun buffered=%d", queued);
			}
		}
		if (queued < s_QueueLimit) {
			bool music = modMusicIsPlaying() != 0;
			bool files = audioFileSoundsActive() || audioFileSoundFxActive();
			if (music || files) {
				u32 size = s_NextSize;
				if (size / 2 > AUDIO_MIX_FRAMES * 2) {
					w->mixOverflows++;
					if (g_AudioVerboseLog) {
						sysLogPrintf(LOG_WARNING, "AUDIO.DIAG: mix buffer OVERFLOW req=%u cap=%zu — truncating",
								size / 2, (size_t)(AUDIO_MIX_FRAMES * 2));
					}
					size = AUDIO_MIX_FRAMES * 4;
				} else if (size > sizeof(s_MixBuf)) {
					size = sizeof(s_MixBuf); // a stray odd byte
				}
				u32 frames = size / 4;
				memcpy(s_MixBuf, s_NextBuf, size);
				if (music) {
					modMusicMixInto(s_MixBuf, frames);
				}
				if (files) {
					audioMixFileSoundsInto(s_MixBuf, frames);
				}
				s_queue(s_MixBuf, size);
			} else {
				s_queue(s_NextBuf, s_NextSize);
			}
		} else {
			g_AudioDropCount++;
			if (g_AudioVerboseLog) {
				sysLogPrintf(LOG_WARNING, "AUDIO[B-141]: drop buffered=%d limit=%d", queued, s_QueueLimit);
			}
		}
		s_NextBuf = nullptr;
		s_NextSize = 0;
	} else {
		w->nullProducer++;
	}

	s_summary(now);
	audioMusicSyncCorrectionTick();
}

// [SECTION] volumes

static f32 s_clamp01(f32 v)
{
	// NaN counts as silence.
	return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

static u16 s_engineWord(f32 a, f32 b)
{
	f32 v = a * b * 20480.0f;
	u32 w = v > 0.0f ? (u32)v : 0;
	return (u16)(w > 20480 ? 20480 : w);
}

f32 audioGetMasterVolume(void) { return g_AudioMasterVolume; }
f32 audioGetMusicVolume(void) { return g_AudioMusicVolume; }
f32 audioGetGameplayVolume(void) { return g_AudioGameplayVolume; }
f32 audioGetUiVolume(void) { return g_AudioUiVolume; }

void audioSetMasterVolume(f32 vol)
{
	g_AudioMasterVolume = s_clamp01(vol);
	audioApplyVolumes();
}

void audioSetMusicVolume(f32 vol)
{
	g_AudioMusicVolume = s_clamp01(vol);
	audioApplyVolumes();
}

void audioSetGameplayVolume(f32 vol)
{
	g_AudioGameplayVolume = s_clamp01(vol);
	audioApplyVolumes();
}

void audioSetUiVolume(f32 vol)
{
	g_AudioUiVolume = s_clamp01(vol);
}

void audioApplyVolumes(void)
{
	if (!g_AudioEngineReady) {
		return;
	}
	musicSetVolume(s_engineWord(g_AudioMusicVolume, g_AudioMasterVolume));
	sndSetSfxVolume(s_engineWord(g_AudioGameplayVolume, g_AudioMasterVolume));
}

void audioNotifyEngineReady(void)
{
	g_AudioEngineReady = 1;
	g_AudioBaselineMaster = g_AudioMasterVolume;
	g_AudioBaselineMusic = g_AudioMusicVolume;
	g_AudioBaselineGameplay = g_AudioGameplayVolume;
	g_AudioBaselineUi = g_AudioUiVolume;
	audioApplyVolumes();
}

void audioResetToDefaults(void)
{
	audioSetMasterVolume(g_AudioBaselineMaster);
	audioSetMusicVolume(g_AudioBaselineMusic);
	audioSetGameplayVolume(g_AudioBaselineGameplay);
	audioSetUiVolume(g_AudioBaselineUi);
}

u16 audioGetUiVolumeScaled(void)
{
	return s_engineWord(g_AudioUiVolume, g_AudioMasterVolume);
}
