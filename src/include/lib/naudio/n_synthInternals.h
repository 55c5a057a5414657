#ifndef QV_LIB_NAUDIO_N_SYNTHINTERNALS_H
#define QV_LIB_NAUDIO_N_SYNTHINTERNALS_H
/*
 * Inside the synthesizer: the per-block pull stages, the envelope ramp
 * arithmetic and the reverb records. For the synthesizer's own files, the
 * audio manager, the MP3 stream (which shares the envelope arithmetic) and
 * the tests.
 *
 * Work-memory layout of one block (byte offsets into the executor's memory):
 *   0     decoder input; resampler output; envelope-mixer input; interleave
 *   368   decoder output (several blocks long); reverb scratch
 *   736   reverb chorus input
 *   1248  main left      1616 main right
 *   1984  aux left (wet sum), then the effect output
 *   2352  aux right (wet sum), then the reverb accumulator
 */
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

#define N_AL_BLOCK_SAMPLES 184 /* one block, in samples */
#define N_AL_BLOCK_BYTES 368
#define N_AL_DECODER_IN 0
#define N_AL_RESAMPLER_OUT 0
#define N_AL_DECODER_OUT 368
#define N_AL_TEMP_0 0
#define N_AL_TEMP_1 368
#define N_AL_TEMP_2 736
#define N_AL_MAIN_L_OUT 1248
#define N_AL_MAIN_R_OUT 1616
#define N_AL_AUX_L_OUT 1984
#define N_AL_AUX_R_OUT 2352

#define N_AL_STEAL_OFFSET 552 /* samples a stolen voice is handed over late */
#define N_AL_STEAL_RAMP 368 /* samples the stolen sound fades over */
#define N_AL_MAX_RATIO 1.99996f

// ---------------------------------------------------------------------------
// Reverb

typedef struct ALResampler {
	RESAMPLE_STATE state[2];
	f32 delta;
	s32 first;
} ALResampler;

typedef struct ALLowPass {
	s16 fc;
	s16 fgain;
	s16 fccoef[16];
	s32 first;
} ALLowPass;

typedef struct ALDelay {
	u32 input;
	u32 output;
	s16 ffcoef;
	s16 fbcoef;
	s16 gain;
	f32 rsinc;
	f32 rsval;
	s32 rsdelta;
	f32 rsgain;
	ALLowPass *lp;
	ALResampler *rs;
} ALDelay;

typedef struct ALFx {
	u32 length;
	ALDelay *delay;
	u8 section_count;
	s16 *base[2];
	s16 *input[2];
} ALFx;

/* Parameter table layout: count, length, then 8 values per section. */
enum {
	AL_FX_INPUT = 0,
	AL_FX_OUTPUT,
	AL_FX_FBCOEF,
	AL_FX_FFCOEF,
	AL_FX_GAIN,
	AL_FX_CHORUSRATE,
	AL_FX_CHORUSDEPTH,
	AL_FX_LPFILT,
	AL_FX_SECTION_SIZE
};

struct ALFx *n_alSynAllocFX(s16 bus, ALSynConfig *c, ALHeap *hp);
void n_alFxNew(struct ALFx *r, ALSynConfig *c, s16 bus, ALHeap *hp);
void n_alFxPull(s32 sampleOffset, s32 bus);

// ---------------------------------------------------------------------------
// Pull stages, top to bottom

void n_alSavePull(s32 sampleOffset);
void n_alMainBusPull(s32 sampleOffset);
void n_alAuxBusPull(s32 sampleOffset, s32 bus);
void n_alEnvmixerPull(N_PVoice *pv, s32 sampleOffset);
void n_alResamplePull(N_PVoice *pv);
/* Decodes n samples; *outp (a work-memory offset, first N_AL_DECODER_OUT)
 * is moved to the first of them. */
void n_alAdpcmPull(N_PVoice *pv, s32 *outp, s32 n);

void n_alEnvmixerParam(N_PVoice *pv, s32 paramID, void *param);
void n_alLoadParam(N_PVoice *pv, s32 paramID, void *param);
/* Sets a physical voice up as the creation step leaves it. */
void n_alPVoiceInit(N_PVoice *pv, ALDMANew dmaNew);
/* Moves a physical voice from the allocated to the released list. */
void _n_freePVoice(N_PVoice *pv);

// ---------------------------------------------------------------------------
// Envelope arithmetic

extern const s16 n_eqpower[128];

/* Change per 8 samples from vol to tgt over count samples: whole part
 * returned, fraction (of 65535) in *ratel. */
s16 _getRate(f64 vol, f64 tgt, s32 count, u16 *ratel);
/* The volume reached after `samples` samples at that rate. */
s16 _getVol(s16 ivol, s32 samples, s16 ratem, u16 ratel);

#ifdef __cplusplus
}
#endif

#endif
