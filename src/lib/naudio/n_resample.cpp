/*
 * The resampler stage of a voice: asks the decoder for as many samples as
 * the pitch needs for one 184-sample block (the fraction carried to the
 * next block) and resamples them into the envelope mixer's input at work
 * memory 0. A unity-pitch voice skips resampling. Pitch ratios are capped
 * just under 2.0, the most the 16-bit pitch of the executor holds.
 */
#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"

void n_alResamplePull(N_PVoice *pv)
{
	s32 inp = N_AL_DECODER_OUT;

	if (pv->rs_upitch) {
		n_alAdpcmPull(pv, &inp, N_AL_BLOCK_SAMPLES);
		aDMEMMoveImpl((u16)inp, N_AL_RESAMPLER_OUT, N_AL_BLOCK_BYTES);
	} else {
		f32 ratio = pv->rs_ratio;
		// A negative or undefined ratio reads nothing rather than running wild.
		if (!(ratio > 0.0f)) {
			ratio = 0.0f;
		}
		if (ratio > N_AL_MAX_RATIO) {
			ratio = N_AL_MAX_RATIO;
		}
		ratio = (f32)(s32)(ratio * 32768.0f) / 32768.0f;
		pv->rs_ratio = ratio;

		f32 need = pv->rs_delta + ratio * (f32)N_AL_BLOCK_SAMPLES;
		s32 count = (s32)need;
		pv->rs_delta = need - (f32)count;

		n_alAdpcmPull(pv, &inp, count);
		aResampleImpl((u8)(pv->rs_first ? A_INIT : 0), (u16)(s32)(ratio * 32768.0f), pv->rs_state, (u16)inp, 0);
		pv->rs_first = 0;
	}

	// The voice filters: the executor leaves the samples as they are.
	if (pv->unk8c >= 1 && pv->unk8c < 64) {
		aPoleFilterImpl(0, pv->unk8c, nullptr, N_AL_RESAMPLER_OUT);
	}
	if (pv->fx.type > 0) {
		aPoleFilterImpl(0, 0, nullptr, N_AL_RESAMPLER_OUT);
	}
}
