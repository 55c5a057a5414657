#ifndef QV_AUDIO_INTERNAL_H
#define QV_AUDIO_INTERNAL_H
/*
 * Internals shared by the audio output's files: the WAV parser and format
 * converter of the SDL back-end (port/src/audio/audio_sdl.cpp).
 */
#include "types.h"

#define AUDIO_FMT_S16LSB 0x8010
#define AUDIO_WAV_MAX_BYTES (256u << 20) /* a WAV read whole into memory */

/* A parsed WAV: its data in the file's own format. */
typedef struct audiowav {
	u8 *buf;
	u32 len;
	u16 format;
	u8 channels;
	u8 bytesPerSample;
	s32 freq;
} audiowav;

/* 1 when the bytes parse as WAV. */
s32 audioSdlWavParseMemory(const u8 *data, u32 len, audiowav *out);
/* 1 when the file opened straight from disk parses as WAV. */
s32 audioSdlWavParseFile(const char *path, audiowav *out);
void audioSdlWavFree(audiowav *w);
/* Converts w to signed 16-bit with dstChannels at dstRate into a new
 * malloc block; 1 on success, 0 when set-up or conversion failed, -1 when
 * no conversion is needed. Sizes from outside are checked first. */
s32 audioSdlConvert(const audiowav *w, u8 dstChannels, s32 dstRate, u8 **out, u32 *outLen);
/* Interleaved 16-bit samples to the output format through SDL's converter: audioConvertToOutput's contract. */
s32 audioSdlConvertS16(const s16 *pcm, u32 frames, s32 channels, s32 rate, s16 **out, u32 *out_samples,
		const char **reason);

#endif
