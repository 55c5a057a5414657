/*
 * The buses: one block of output is the main bus (the MP3 stream's samples
 * or silence) plus, per aux bus, the reverb of that bus's wet sum, routed by
 * the bus's speaker flags, interleaved and saved to the synthesizer's
 * current output address.
 *
 * An aux bus renders every physical voice whose virtual voice (the current
 * one, or the last one a released voice served) uses the bus; released
 * voices are still pulled, so their pending hand-over fades, stops and
 * frees are carried out. Voices that have never served a virtual voice are
 * pulled by bus 0.
 */
#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "lib/mp3.h"
#include "lib/speaker.h"

#define GAIN_ADD 0x7FFF
#define GAIN_SUBTRACT (-0x8000)

static bool s_lowpassVoice(const N_ALVoice *vv)
{
	return vv->pvoice && vv->pvoice->unk8c >= 64;
}

void n_alAuxBusPull(s32 sampleOffset, s32 bus)
{
	N_ALAuxBus *ab = &n_syn->auxBus[bus];
	aClearBufferImpl(N_AL_AUX_L_OUT, N_AL_BLOCK_BYTES * 2);

	bool filtered = false;
	for (s32 i = 0; i < ab->sourceCount; i++) {
		N_PVoice *pv = ab->sources[i];
		N_ALVoice *vv = pv->vvoice;
		if (vv && vv->fxBus == bus && s_lowpassVoice(vv)) {
			n_alEnvmixerPull(pv, sampleOffset);
			filtered = true;
		}
	}
	if (filtered) {
		// The bus low-pass: no effect in the executor.
		aPoleFilterImpl(0, 0, nullptr, N_AL_MAIN_L_OUT);
		aPoleFilterImpl(0, 0, nullptr, N_AL_MAIN_R_OUT);
	}

	for (s32 i = 0; i < ab->sourceCount; i++) {
		N_PVoice *pv = ab->sources[i];
		N_ALVoice *vv = pv->vvoice;
		if (!vv) {
			if (bus == 0) {
				n_alEnvmixerPull(pv, sampleOffset);
			}
		} else if (vv->fxBus == bus && !s_lowpassVoice(vv)) {
			n_alEnvmixerPull(pv, sampleOffset);
		}
	}
}

void n_alMainBusPull(s32 sampleOffset)
{
	if (!func00037fc0(N_AL_BLOCK_SAMPLES, nullptr)) {
		aClearBufferImpl(N_AL_MAIN_L_OUT, N_AL_BLOCK_BYTES * 2);
	}

	for (s32 bus = 0; bus < n_syn->maxAuxBusses; bus++) {
		n_syn->mainBus->handler(sampleOffset, bus);

		bool stereo = var8009c344[bus] != 0;
		bool invert = var8009c346[bus] != 0;
		if (!stereo) {
			aMixImpl(0, invert ? GAIN_SUBTRACT : GAIN_ADD, N_AL_AUX_L_OUT, N_AL_MAIN_R_OUT);
			aMixImpl(0, GAIN_ADD, N_AL_AUX_L_OUT, N_AL_MAIN_L_OUT);
		} else if (!invert) {
			aMixImpl(0, GAIN_ADD, N_AL_AUX_L_OUT, N_AL_MAIN_R_OUT);
		} else {
			aMixImpl(0, GAIN_SUBTRACT, N_AL_AUX_L_OUT, N_AL_MAIN_L_OUT);
		}
	}
}

void n_alSavePull(s32 sampleOffset)
{
	n_alMainBusPull(sampleOffset);
	aInterleaveImpl();
	aSaveBufferImpl(N_AL_RESAMPLER_OUT, n_syn->sv_dramout, N_AL_BLOCK_BYTES * 2);
}
