#ifndef QV_MINIMP3_H
#define QV_MINIMP3_H
/*
 * MPEG audio frame decoding with the minimp3 calls: one call decodes one
 * frame from a pointer into the stream and says how many bytes it used.
 * Our own layer over libmpg123 (port/src/platform/minimp3_mpg123.cpp);
 * used by the console audio commands, the music of mods and the audio
 * mixer.
 *
 * mp3dec_decode_frame(dec, data, bytes, pcm, &info) finds the next frame at
 * or after `data` (skipping junk and ID3v2 tags), decodes it into `pcm`
 * (signed 16-bit, interleaved, at most MINIMP3_MAX_SAMPLES_PER_FRAME values)
 * and returns the samples per channel. info.frame_bytes is what the caller
 * advances by: junk plus the frame, or only the junk when the frame does not
 * fit in `bytes` (0 when a partial frame starts at `data`: the stream ends).
 * A frame that decodes to nothing (the bit reservoir not yet filled, a
 * damaged frame) returns 0 with frame_bytes covering it. Decoding continues
 * the stream given to earlier calls; mp3dec_init starts a new one.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MINIMP3_MAX_SAMPLES_PER_FRAME (1152 * 2)

typedef int16_t mp3d_sample_t;

typedef struct mp3dec_frame_info_t {
	int frame_bytes;  /* bytes used: junk skipped plus the frame */
	int frame_offset; /* junk skipped before the frame */
	int channels;
	int hz;
	int layer;
	int bitrate_kbps;
} mp3dec_frame_info_t;

typedef struct mp3dec_t {
	void *impl; /* set by mp3dec_init */
} mp3dec_t;

void mp3dec_init(mp3dec_t *dec);
int mp3dec_decode_frame(mp3dec_t *dec, const uint8_t *mp3, int mp3_bytes, mp3d_sample_t *pcm,
	mp3dec_frame_info_t *info);

#ifdef __cplusplus
}
#endif

#endif
