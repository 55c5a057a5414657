#ifndef QV_LIB_SND_H
#define QV_LIB_SND_H
/*
 * The sound-effect layer: sound references, their playback configs,
 * config-aware starts and adjustments, the bank sound cache, MP3 voice
 * lines with their follow-up responses, the tiny-voice and language
 * rules, the two stage loops and the per-tick work.
 *
 * A reference is 16 bits: bit 15 set means bits 0-14 name a mapping row
 * (`g_AudioHaldoMappings`) whose row gives the real reference and a
 * config; otherwise bits 0-10 are the bank sound (1-based) or MP3 file
 * number, bits 11-12 the MP3 priority (non-zero: a voice line) and bits
 * 13-14 the response kind of a voice line.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

struct sndstate;
struct prop;

#define SND_NUM_CONFIGS 64
#define SND_NUM_MAPPINGS 445
#define SNDCACHE_SIZE 45
#define SND_MAX_SOUNDNUM 2048
#define SND_NOSEDIVE 1544
#define SND_UFO 1545

typedef struct audioconfig {
	f32 dist1;
	f32 dist2;
	f32 dist3;
	f32 pitch; /* -1: unchanged */
	s32 volpercentage;
	s32 pan; /* -1: keep the caller's */
	s32 volchangespeed;
	u32 flags; /* 0x10 language filter, 0x04 greeting response */
} audioconfig;

extern audioconfig g_AudioConfigs[SND_NUM_CONFIGS];

/* The bank sound cache: copies of recently used sounds' records. */
typedef struct sndcache {
	u16 indexes[SND_MAX_SOUNDNUM]; /* entry holding each sound number, 0xFFFF none */
	u8 refcounts[SNDCACHE_SIZE];
	u16 ages[SNDCACHE_SIZE];
	ALEnvelope envelopes[SNDCACHE_SIZE];
	ALKeyMap keymaps[SNDCACHE_SIZE];
	ALWaveTable wavetables[SNDCACHE_SIZE];
	ALADPCMBook books[SNDCACHE_SIZE];
	ALADPCMloop loops[SNDCACHE_SIZE];
	ALRawLoop rawloops[SNDCACHE_SIZE];
	ALSound sounds[SNDCACHE_SIZE];
	s16 soundnums[SNDCACHE_SIZE]; /* 0 while the entry is empty */
} sndcache;

extern sndcache g_SndCache;

/* The voice line playing now and its pending response. */
typedef struct curmp3 {
	s32 sfxref;
	u32 playing;
	u32 unk08; /* replay the file when it ends */
	s32 responsetimer240;
	s32 prevwhisper;
	s32 prevacknowledge;
	s32 prevgreeting;
	uintptr_t romaddr;
	u32 romsize;
	s32 responsetype; /* 0 none, 1 acknowledge, 2 whisper, 3 greeting */
} curmp3;

extern curmp3 g_SndCurMp3;
extern u16 g_SfxVolume;
extern s32 g_SndNumPlaying;
extern s32 g_SndMostEverPlaying;
extern struct sndstate *g_SndNosediveHandle;
extern s32 g_SndNosediveAge240;
extern s32 g_SndNosediveDuration240;
extern s32 g_SndNosediveVolume;
extern struct sndstate *g_SndUfoHandle;
extern s32 g_SndUfoAge240;
extern s32 g_SndUfoDuration240;
extern s32 g_SndUfoVolume;

// [SECTION] starts and adjustments (src/lib/snd_fx.cpp)

struct sndstate *snd00010718(struct sndstate **handle, s32 flags, s32 volume, s32 pan, s32 soundnum, f32 pitch,
	s32 fxbus, s32 fxmixarg, s32 forcefxmix);
void sndAdjust(struct sndstate **handle, s32 ismp3, s32 vol, s32 pan, s32 soundnum, f32 pitch, s32 fxbus,
	s32 fxmixarg, s32 forcefxmix);
void snd0000ea80(u16 volume);
u16 snd0000e9dc(void);
s32 sndIsMp3(s16 soundnum);
s32 sndIsDisabled(void);
s32 sndIsFiltered(s32 audio_id);
f32 sndApplyTinyVoicePitch(s16 sound, s32 channeltype, f32 pitch);
f32 sndApplyTinyVoicePitchForProp(struct prop *prop, s16 sound, s32 channeltype, f32 pitch);
s32 sndApplyTinyVoiceVolumeForProp(struct prop *prop, s16 sound, s32 channeltype, s32 volume);

// [SECTION] bank cache (src/lib/snd_cache.cpp)

/* Empties the cache: every sound uncached, ages 1, counts 0. */
void sndCacheReset(void);
/* Ages every unreferenced entry by one (up to 32000). */
void sndCacheAge(void);

// [SECTION] voice lines, loops and the tick (src/lib/snd_mp3.cpp)

void sndStartMp3(s16 soundnum, s32 volume, s32 pan, s32 responseflags);
s32 sndStopMp3(s16 soundnum);
s32 sndIsPlayingMp3(void);
s32 sndMp3ResolveSourceOrFallback(s32 filenum, uintptr_t *outaddr, u32 *outsize);
s32 sndMp3LoadPublicSourceFile(s32 filenum, uintptr_t *outaddr, u32 *outsize);
void sndMp3FreeSourceBuffer(void);
void sndPlayNosedive(s32 seconds);
void sndStopNosedive(void);
void sndPlayUfo(s32 seconds);
void sndStopUfo(void);
void sndTick(void);
void sndResetCurMp3(void);
void snd0000fe20(void);
void snd0000fe50(void);

// [SECTION] services of other subsystems (weak stand-ins until they land)

s32 cheatIsActive(s32 cheat_id);
s32 lvIsPaused(void);

#ifdef __cplusplus
}
#endif

#endif
