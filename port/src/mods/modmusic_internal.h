#ifndef QV_MODMUSIC_INTERNAL_H
#define QV_MODMUSIC_INTERNAL_H
/*
 * The mod music player's decoders over bytes already in memory, for the
 * tests and fuzz targets: the same code modMusicPlay and
 * modMusicLoadAudioPcm22050 run once a file is read.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	MODMUSIC_KIND_WAV = 0,
	MODMUSIC_KIND_MP3 = 1,
	MODMUSIC_KIND_OGG = 2,
};

/* The decoder a path's ending selects: "mp3" or "ogg" after the last dot, any case; everything else WAV. */
s32 modMusicKindForPath(const char *path);

/*
 * Decodes bytes of the kind into 16-bit stereo at 22050 Hz: a malloc block
 * (free()) and its sample count (two a frame), or null with the count 0.
 * The source rate is reported in *out_rate (22050 when unknown). `label`
 * names the file in warnings.
 */
s16 *modMusicDecodeMemory(const u8 *data, u32 size, s32 kind, const char *label, u32 *out_samples, s32 *out_rate);

/* Forgets the track and the state without logging or touching the game music (tests). */
void modMusicResetForTest(void);

#ifdef __cplusplus
}
#endif

#endif
