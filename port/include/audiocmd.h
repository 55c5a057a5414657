#ifndef QV_AUDIOCMD_H
#define QV_AUDIOCMD_H
/*
 * The console audio commands (load, ADPCM decode, resample, envelope mix,
 * mix, interleave, save, MP3 block), each run at once on a 3072-byte work
 * memory. The synthesizer calls them in the order it would have written its
 * command list. Work-memory addresses are byte offsets into `rspa.buf`.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AUDIOCMD_BUF_SIZE      3072
#define AUDIOCMD_FRAME_SAMPLES 184 /* one audio frame of a voice */
#define AUDIOCMD_MP3_BLOCK     1160 /* bytes of one MP3 output block: 580 samples */

/* Fixed regions of the work memory. */
#define DMEM_OUT          0    /* interleaved output; resampler output and mixer input */
#define DMEM_OUT_ALT      368  /* the alternative resampler output */
#define DMEM_MAIN_LEFT    1248
#define DMEM_MAIN_RIGHT   1616
#define DMEM_AUX_LEFT     1984
#define DMEM_AUX_RIGHT    2352

/* Flag bits. */
#define A_INIT   1
#define A_LOOP   2 /* ADPCM decoder and resampler */
#define A_LEFT   2 /* aSetVolumeImpl */
#define A_VOL    4

typedef s16 ADPCM_STATE[16];    /* the last 16 decoded samples of a voice */
typedef s16 RESAMPLE_STATE[16]; /* [0..3] filter history, [4] phase, [5] loop offset, [8..15] loop samples */

typedef struct ENVMIX_STATE {
	s32 vol[2];    /* 16.16, volume in the upper half */
	s32 rate[2];
	s16 target[2];
	s16 dry;
	s16 wet;
} ENVMIX_STATE;

struct rspa_t {
	s16 vol[2];
	s16 target[2];
	s32 rate[2];
	s16 vol_dry;
	s16 vol_wet;
	s16 *adpcm_loop_state;
	s16 adpcm_table[8][2][8];
	union {
		u8 bytes[AUDIOCMD_BUF_SIZE];
		s16 samples[AUDIOCMD_BUF_SIZE / 2];
	} buf;
};

extern struct rspa_t rspa;
extern const s16 resample_table[64][4];

void aClearBufferImpl(u16 addr, s32 nbytes);
void aLoadBufferImpl(const void *source, u16 dest_addr, u16 nbytes);
void aSaveBufferImpl(u16 source_addr, s16 *dest, u16 nbytes);
void aDMEMMoveImpl(u16 in_addr, u16 out_addr, s32 nbytes);
void aLoadADPCMImpl(s32 num_entries_times_16, const s16 *book);
void aSetLoopImpl(s16 *adpcm_loop_state);
void aADPCMdecImpl(u8 flags, ADPCM_STATE state, s32 nbytes, u16 inofs, u16 outofs);
void aResampleImpl(u8 flags, u16 pitch, RESAMPLE_STATE state, u16 inofs, u8 outflag);
void aSetVolumeImpl(u8 flags, s16 v, s16 t, s16 r);
void aEnvMixerImpl(u8 flags, ENVMIX_STATE *state, s16 rvol);
void aMixImpl(u8 flags, s16 gain, u16 in_addr, u16 out_addr);
void aInterleaveImpl(void);
void aPlayMP3Impl(const u8 *mp3, u32 mp3size, s16 *out, s32 reset);
void aPoleFilterImpl(u8 flags, u16 gain, s16 *t, u16 addr);
void aDisableImpl(void *outp, s32 b, s32 c);

#ifdef __cplusplus
}
#endif

#endif
