#ifndef QV_AUDIO_H
#define QV_AUDIO_H
/*
 * PC audio output: the device, the frame queued to it every tick, the
 * "Audio." settings and the four user volumes; the file-sound mixer with
 * its WAV and Ogg Vorbis decoders; the mod playlist and the network music
 * synchronisation.
 *
 * Output format everywhere: 22050 Hz, signed 16-bit, stereo interleaved
 * (one frame is 4 bytes). Main thread only.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AUDIO_RATE 22050
#define AUDIO_MIX_FRAMES 4096          /* frames of the one mix buffer */
#define AUDIO_UNDERRUN_FRAMES 128
#define AUDIO_HITCH_MS 50
#define AUDIO_SUMMARY_MS 30000
#define AUDIO_PCM_MAX_SECONDS (30 * 60) /* decoded sound is capped at this length */

// [SECTION] output (port/src/audio/audio.cpp)

s32 audioInit(void);
/* Closes the device (tests, and a sink change). */
void audioShutdown(void);
void audioSetNextBuffer(s16 *samples, u32 nbytes);
s32 audioGetBytesBuffered(void);
s32 audioGetSamplesBuffered(void);
void audioEndFrame(void);
void audioConfigInit(void);

extern s32 g_AudioVerboseLog;
extern u32 g_AudioDropCount;
extern u32 g_AudioUnderrunCount;
extern u32 g_AudioHitchCount;
extern s32 g_AudioEngineReady;

/* The window counters of the 30-second summary (tests and diagnostics). */
typedef struct audiowindow {
	u32 frames;
	u32 gapCount;
	u64 gapSumMs;
	u32 minQueued; /* 0 while unset */
	u32 maxQueued;
	u32 maxGapMs;
	u32 mixOverflows;
	u32 nullProducer;
} audiowindow;
const audiowindow *audioGetWindow(void);
/* Forgets counters, window, hand-over and timing (tests). */
void audioResetStats(void);

// [SECTION] volumes (port/src/audio/audio.cpp)

f32 audioGetMasterVolume(void);
f32 audioGetMusicVolume(void);
f32 audioGetGameplayVolume(void);
f32 audioGetUiVolume(void);
void audioSetMasterVolume(f32 vol);
void audioSetMusicVolume(f32 vol);
void audioSetGameplayVolume(f32 vol);
void audioSetUiVolume(f32 vol);
void audioApplyVolumes(void);
void audioNotifyEngineReady(void);
void audioResetToDefaults(void);
u16 audioGetUiVolumeScaled(void);

// [SECTION] file sounds (port/src/audio/audio_filesound.cpp)

struct sndstate;
struct sndstate *audioStartFileSound(const char *path, u16 volume, u8 pan, f32 pitch, f32 base_pitch,
		u8 sample_pan, u8 sample_volume, u8 key_volume_index, s32 has_loop, u32 loop_start_samples,
		u32 loop_end_samples, u32 loop_count, s32 has_envelope, u32 attack_time_us, u32 decay_time_us,
		u32 release_time_us, s32 attack_volume, s32 decay_volume, u8 fxmix, u8 fxbus, u8 fxmix_key_offset,
		struct sndstate **handle);
s32 audioFileSoundOwnsHandle(const struct sndstate *handle);
s32 audioFileSoundGetState(const struct sndstate *handle);
void audioFileSoundStop(struct sndstate *handle);
void audioFileSoundPostEvent(struct sndstate *handle, s16 type, s32 data);
/* Decodes a file to interleaved stereo at 22050 Hz; 1 on success (the
 * caller frees *out_pcm with free()). */
s32 audioLoadFilePcmStereo22050(const char *path, s16 **out_pcm, u32 *out_frames, s32 *out_source_rate);
void audioMixFileSoundsInto(s16 *dst, u32 frames);
s32 audioFileSoundsActive(void);
s32 audioFileSoundFxActive(void);
/* Releases every slot and clears the echo lines (tests, shut-down). */
void audioFileSoundsReset(void);

/* The slot behind a handle, for tests and diagnostics (null when unknown). */
typedef struct audiofilesoundinfo {
	u32 frames;
	f32 cursor;
	f32 step;
	u16 volume;
	u8 pan;
	u32 loop_start_frame, loop_end_frame, loop_count;
	s32 has_loop;
	u32 attack_frames, decay_frames, release_frames;
	s32 releasing;
	u32 release_elapsed_frames;
	f32 release_start_scale;
	u8 effective_fxmix;
} audiofilesoundinfo;
s32 audioFileSoundInfo(const struct sndstate *handle, audiofilesoundinfo *out);
f32 audioFileSoundEnvelopeScaleOf(const struct sndstate *handle);

// [SECTION] decoders (port/src/audio/audio_decode.cpp)

/*
 * WAV (RIFF) decoding for the mod music loader: returns frames (samples per
 * channel) with the interleaved signed 16-bit samples in *output (freed by
 * the caller with free()), the file's channel count and rate unchanged; -1
 * for anything else, Ogg Vorbis included. The Ogg pair has the same
 * contract for Ogg Vorbis data.
 */
s32 audioDecodeWavMemory(const u8 *data, s32 data_len, s32 *channels, s32 *sample_rate, s16 **output);
s32 audioDecodeWavFile(const char *filename, s32 *channels, s32 *sample_rate, s16 **output);
s32 audioDecodeOggMemory(const u8 *data, s32 data_len, s32 *channels, s32 *sample_rate, s16 **output);
s32 audioDecodeOggFile(const char *filename, s32 *channels, s32 *sample_rate, s16 **output);
/*
 * Interleaved signed 16-bit samples (`channels` of them a frame, at `rate`)
 * into the output format, 16-bit stereo at 22050 Hz: 44.1 kHz mono or
 * stereo (most music) through a half-band filter of ours, which keeps a
 * whole track's conversion well below its decoding, everything else
 * through SDL's converter. 1 with a new malloc block in *out and its sample count,
 * -1 when the samples are already in that format (nothing is allocated),
 * AUDIO_CONVERT_BUILD_FAILED or AUDIO_CONVERT_FAILED (SDL's reason in
 * *reason when given).
 */
#define AUDIO_CONVERT_BUILD_FAILED 0
#define AUDIO_CONVERT_FAILED (-2)
s32 audioConvertToOutput(const s16 *pcm, u32 frames, s32 channels, s32 rate, s16 **out, u32 *out_samples,
		const char **reason);

// [SECTION] playlist and music synchronisation (port/src/audio/audio_playlist.cpp)

#define AUDIO_PLAYLIST_MAX 16
#define AUDIO_PLAYLIST_STR 1040
#define AUDIO_TRACK_ID 64

extern char g_AudioModPlaylist[AUDIO_PLAYLIST_MAX][AUDIO_TRACK_ID];
extern s32 g_AudioModPlaylistCount;
extern s32 g_AudioModPlaylistSeqIdx;
extern char g_AudioModPlaylistStr[AUDIO_PLAYLIST_STR];
extern char g_AudioModTrackId[AUDIO_TRACK_ID];
extern s32 g_AudioModShuffle;

const char *audioGetModTrackId(void);
void audioSetModTrackId(const char *id);
s32 audioGetModPlaylistCount(void);
const char *audioGetModPlaylistEntry(s32 idx);
s32 audioAddModPlaylistEntry(const char *catalog_id);
s32 audioRemoveModPlaylistEntry(const char *catalog_id);
void audioClearModPlaylist(void);
s32 audioIsInModPlaylist(const char *catalog_id);
s32 audioGetModShuffle(void);
void audioSetModShuffle(s32 on);
const char *audioPickNextPlaylistTrack(void);
void audioResetPlaylistIndex(void);
/* The full path of a catalog audio entry's file for the mod music player;
 * 0 when the entry has none or the shared name check refuses it. */
struct asset_entry;
s32 audioModTrackFilePath(const struct asset_entry *e, char *out, size_t outSize);
void audioPlaylistSerialise(void);
void audioPlaylistDeserialise(void);

void audioNetworkMusicTick(void);
void audioMusicSyncReceive(const char *track_id, u32 match_clock_offset_ms);
void audioMusicSyncCorrectionTick(void);
s32 audioMusicSyncIsActive(void);
/* Forgets the server and client synchronisation state (tests). */
void audioMusicSyncReset(void);

// [SECTION] services of other subsystems the audio output calls

/* Mod music player. */
s32 modMusicPlay(const char *path);
void modMusicStop(void);
s32 modMusicIsPlaying(void);
void modMusicSetRate(f32 rate);
f32 modMusicGetRate(void);
u32 modMusicGetPositionMs(void);
void modMusicSetPositionMs(u32 ms);
void modMusicMixInto(s16 *out, u32 frames);
s16 *modMusicLoadAudioPcm22050(const char *path, u32 *out_samples, s32 *out_rate);
void modMusicSetVolume(f32 volume);
f32 modMusicGetVolume(void);
u32 modMusicGetDurationMs(void);
/* Music sequence sources and the game music. */
s32 modSequenceVirtualTrackForCatalogId(const char *id);
void musicStartTemporaryPrimary(s32 tracknum);
void musicSetVolume(u16 volume);
/* Network. */
extern u8 g_LocalRoomId;
void netMusicBroadcastAdvance(const char *track_id, u8 room_id, u32 match_clock_offset_ms);

#ifdef __cplusplus
}
#endif

#endif
