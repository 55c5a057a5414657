/*
 * The envelope mixer of a physical voice: it applies the voice's timed
 * parameter records at block boundaries, ramps the left and right volumes
 * and splits the voice into its dry (main bus) and wet (aux bus) parts.
 *
 * Records are applied in posting order. A record due inside the block
 * being pulled first lets the block render with the old values and takes
 * effect after it; a record due at (or before) the block start takes effect
 * before it. Volume, pan and fx-mix changes restart the ramp from the
 * volumes reached so far; `em_delta` counts samples since the last volume
 * record and `em_segEnd` is the ramp length, a multiple of 184.
 *
 * The lowest bits of the dry and wet gains carry the surround flag; the
 * executor treats them as part of the gain.
 *
 * Index:
 *   [SECTION] Tables and ramp arithmetic
 *   [SECTION] Voice set-up and parameters
 *   [SECTION] Pull
 */
#include <math.h>
#include <string.h>

#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "lib/speaker.h"

// [SECTION] Tables and ramp arithmetic

// 32767 cos(i pi / 254), rounded: pan and dry/wet gains of equal power.
const s16 n_eqpower[128] = {
	32767, 32764, 32757, 32744, 32727, 32704, 32677, 32644,
	32607, 32564, 32517, 32464, 32407, 32344, 32277, 32205,
	32127, 32045, 31958, 31866, 31770, 31668, 31561, 31450,
	31334, 31213, 31087, 30957, 30822, 30682, 30537, 30388,
	30234, 30075, 29912, 29744, 29572, 29395, 29214, 29028,
	28838, 28643, 28444, 28241, 28033, 27821, 27605, 27385,
	27160, 26931, 26698, 26461, 26220, 25975, 25726, 25473,
	25216, 24956, 24691, 24423, 24151, 23875, 23596, 23313,
	23026, 22736, 22442, 22145, 21845, 21541, 21234, 20924,
	20610, 20294, 19974, 19651, 19325, 18997, 18665, 18331,
	17993, 17653, 17310, 16965, 16617, 16266, 15913, 15558,
	15200, 14840, 14477, 14113, 13746, 13377, 13006, 12633,
	12258, 11881, 11503, 11122, 10740, 10357, 9971, 9584,
	9196, 8806, 8415, 8023, 7630, 7235, 6839, 6442,
	6044, 5646, 5246, 4845, 4444, 4042, 3640, 3237,
	2833, 2429, 2025, 1620, 1216, 810, 405, 0,
};

s16 _getRate(f64 vol, f64 tgt, s32 count, u16 *ratel)
{
	if (count == 0) {
		if (tgt >= vol) {
			*ratel = 0xFFFF;
			return 0x7FFF;
		}
		*ratel = 0;
		return -0x8000;
	}
	if (tgt < 1.0) {
		tgt = 1.0;
	}
	if (vol <= 0.0) {
		vol = 1.0;
	}
	f64 r = 8.0 * (tgt - vol) / count;
	f64 whole = floor(r);
	*ratel = (u16)((r - whole) * 65535.0);
	return (s16)whole;
}

s16 _getVol(s16 ivol, s32 samples, s16 ratem, u16 ratel)
{
	if (samples < 8) {
		return ivol;
	}
	s32 n = samples >> 3;
	s64 v = ivol + (s64)n * ratem + (((s64)n * ratel) >> 16);
	return (s16)v;
}

static s32 s_roundUpBlock(s32 samples)
{
	if (samples <= 0) {
		return 0;
	}
	return (s32)(((s64)samples + N_AL_BLOCK_SAMPLES - 1) / N_AL_BLOCK_SAMPLES * N_AL_BLOCK_SAMPLES);
}

// Bit 7 of a pan is not part of it: the table has 128 entries.
static s16 s_speakerPan(s32 value)
{
	value &= 127;
	if (var8009c340.headphone) {
		return (s16)(value / 2 + 32);
	}
	if (var8009c340.mono) {
		return 64;
	}
	return (s16)value;
}

static s16 s_target(const N_PVoice *pv, s32 pan)
{
	return (s16)((pv->em_volume * n_eqpower[pan]) >> 15);
}

// The volumes reached so far become the start of the next ramp.
static void s_updateCurVolumes(N_PVoice *pv)
{
	if (pv->em_delta >= pv->em_segEnd) {
		pv->em_ltgt = s_target(pv, pv->em_pan);
		pv->em_rtgt = s_target(pv, 127 - pv->em_pan);
		pv->em_delta = pv->em_segEnd;
		pv->em_cvolL = pv->em_ltgt;
		pv->em_cvolR = pv->em_rtgt;
	} else {
		pv->em_cvolL = _getVol(pv->em_cvolL, pv->em_delta, pv->em_lratm, pv->em_lratl);
		pv->em_cvolR = _getVol(pv->em_cvolR, pv->em_delta, pv->em_rratm, pv->em_rratl);
	}
	if (pv->em_cvolL == 0) {
		pv->em_cvolL = 1;
	}
	if (pv->em_cvolR == 0) {
		pv->em_cvolR = 1;
	}
}

// [SECTION] Voice set-up and parameters

void n_alPVoiceInit(N_PVoice *pv, ALDMANew dmaNew)
{
	memset(pv->dc_state, 0, sizeof(pv->dc_state));
	memset(pv->dc_lstate, 0, sizeof(pv->dc_lstate));
	pv->dc_loop.start = pv->dc_loop.end = pv->dc_loop.count = 0;
	pv->dc_table = nullptr;
	pv->dc_bookSize = 0;
	pv->dc_dmaState = nullptr;
	pv->dc_dma = dmaNew ? dmaNew(&pv->dc_dmaState) : nullptr;
	pv->dc_sample = 0;
	pv->dc_lastsam = 0;
	pv->dc_first = 1;
	pv->dc_memin = 0;

	memset(pv->rs_state, 0, sizeof(pv->rs_state));
	pv->rs_ratio = 1.0f;
	pv->rs_upitch = 0;
	pv->rs_delta = 0.0f;
	pv->rs_first = 1;

	memset(&pv->em_state, 0, sizeof(pv->em_state));
	pv->em_pan = 0;
	pv->em_volume = 1;
	pv->em_cvolL = 1;
	pv->em_cvolR = 1;
	pv->em_dryamt = 0;
	pv->em_wetamt = 0;
	pv->em_lratm = 1;
	pv->em_lratl = 0;
	pv->em_rratm = 0;
	pv->em_rratl = 0;
	pv->em_ltgt = 1;
	pv->em_rtgt = 1;
	pv->em_delta = 0;
	pv->em_segEnd = 0;
	pv->em_first = 1;
	pv->em_ctrlList = nullptr;
	pv->em_ctrlTail = nullptr;
	pv->em_motion = 0;

	pv->offset = 0;
	pv->unk8c = 0;
	pv->fx.type = 0;
	pv->fx.freq = 0.0f;
	pv->unkb8 = 0;
	memset(pv->unkbc, 0, sizeof(pv->unkbc));
}

static void s_reset(N_PVoice *pv)
{
	pv->em_first = 1;
	pv->em_motion = 0;
	pv->em_volume = 1;
	pv->em_segEnd = 0;
	pv->rs_delta = 0.0f;
	pv->rs_first = 1;
	pv->rs_upitch = 0;
	pv->fx.type = 0;
	n_alLoadParam(pv, AL_FILTER_RESET, nullptr);
}

void n_alEnvmixerParam(N_PVoice *pv, s32 paramID, void *param)
{
	switch (paramID) {
	case AL_FILTER_ADD_UPDATE: {
		ALParam *p = (ALParam *)param;
		p->next = nullptr;
		if (pv->em_ctrlTail) {
			pv->em_ctrlTail->next = p;
		} else {
			pv->em_ctrlList = p;
		}
		pv->em_ctrlTail = p;
		break;
	}
	case AL_FILTER_RESET:
		s_reset(pv);
		break;
	case AL_FILTER_START:
		pv->em_motion = 1;
		break;
	default:
		n_alLoadParam(pv, paramID, param);
		break;
	}
}

static void s_startGains(N_PVoice *pv, s32 m)
{
	pv->em_dryamt = (s16)(n_eqpower[m & 127] & ~1);
	pv->em_wetamt = (s16)(n_eqpower[127 - (m & 127)] & ~1);
	if (var8009c340.surround) {
		pv->em_dryamt = (s16)(pv->em_dryamt | ((m >> 7) & 1));
	}
}

// The lowest bits stay; in surround output one of them is flipped when
// together they no longer say what the mix byte's flag says.
static void s_changeGains(N_PVoice *pv, s32 m)
{
	s16 dry = (s16)((n_eqpower[m & 127] & ~1) | (pv->em_dryamt & 1));
	s16 wet = (s16)((n_eqpower[127 - (m & 127)] & ~1) | (pv->em_wetamt & 1));
	if (var8009c340.surround && ((dry ^ wet) & 1) != ((m + 1) >> 7)) {
		if (pv->em_pan <= 64) {
			wet ^= 1;
		} else {
			dry ^= 1;
		}
	}
	pv->em_dryamt = dry;
	pv->em_wetamt = wet;
}

// [SECTION] Pull

static void s_pullSubFrame(N_PVoice *pv)
{
	if (!pv->em_motion) {
		return;
	}
	n_alResamplePull(pv);

	if (pv->em_first) {
		pv->em_first = 0;
		pv->em_ltgt = s_target(pv, pv->em_pan);
		pv->em_rtgt = s_target(pv, 127 - pv->em_pan);
		pv->em_lratm = _getRate(pv->em_cvolL, pv->em_ltgt, pv->em_segEnd, &pv->em_lratl);
		pv->em_rratm = _getRate(pv->em_cvolR, pv->em_rtgt, pv->em_segEnd, &pv->em_rratl);
		aSetVolumeImpl(A_VOL | A_LEFT, pv->em_cvolL, pv->em_dryamt, pv->em_wetamt);
		aSetVolumeImpl(A_VOL, pv->em_rtgt, pv->em_rratm, (s16)pv->em_rratl);
		aSetVolumeImpl(0, pv->em_ltgt, pv->em_lratm, (s16)pv->em_lratl);
		aEnvMixerImpl(A_INIT, &pv->em_state, pv->em_cvolR);
	} else {
		aEnvMixerImpl(0, &pv->em_state, pv->em_cvolR);
	}
	pv->em_delta += N_AL_BLOCK_SAMPLES;
}

static void s_applyStart(N_PVoice *pv, ALStartParamAlt *s)
{
	if (s->unity) {
		pv->rs_upitch = 1;
	}
	n_alLoadParam(pv, AL_FILTER_SET_WAVETABLE, s->wave);
	pv->em_motion = 1;
	pv->em_first = 1;
	pv->em_delta = 0;
	pv->em_segEnd = s_roundUpBlock(s->samples);
	pv->em_volume = s->volume;
	pv->em_pan = s_speakerPan(s->pan);
	s_startGains(pv, s->fxMix);
	if (s->samples) {
		pv->em_cvolL = 1;
		pv->em_cvolR = 1;
	} else {
		pv->em_cvolL = s_target(pv, pv->em_pan);
		pv->em_cvolR = s_target(pv, 127 - pv->em_pan);
	}
	pv->rs_ratio = s->pitch;
	pv->fx.type = s->unk15;
	pv->fx.freq = s->unk18;
	pv->unk8c = s->unk14;
	pv->unkb8 |= 1;
}

void n_alEnvmixerPull(N_PVoice *pv, s32 sampleOffset)
{
	s32 remaining = N_AL_BLOCK_SAMPLES;
	s32 blockStart = sampleOffset;

	while (pv->em_ctrlList) {
		ALParam *p = pv->em_ctrlList;
		s64 diff = (s32)((u32)p->delta - (u32)blockStart);
		s64 samples = (diff + N_AL_BLOCK_SAMPLES - 1) / N_AL_BLOCK_SAMPLES * N_AL_BLOCK_SAMPLES;
		// A record already past due applies now.
		if (samples < 0) {
			samples = 0;
		}
		if (samples > remaining) {
			break;
		}
		bool render = samples != 0;

		switch (p->type) {
		case AL_FILTER_FREE_VOICE: {
			N_PVoice *freed = p->data.pvoice;
			freed->offset = 0;
			_n_freePVoice(freed);
			break;
		}
		case AL_FILTER_SET_PITCH:
			if (render) {
				s_pullSubFrame(pv);
			}
			pv->rs_ratio = p->data.d.f;
			break;
		case AL_FILTER_SET_VOLUME:
			if (render) {
				s_pullSubFrame(pv);
			}
			s_updateCurVolumes(pv);
			pv->em_delta = 0;
			pv->em_volume = (s16)p->data.d.i;
			pv->em_segEnd = s_roundUpBlock(p->moredata.i);
			pv->em_first = 1;
			break;
		case AL_FILTER_SET_PAN:
			if (render) {
				s_pullSubFrame(pv);
			}
			s_updateCurVolumes(pv);
			pv->em_pan = s_speakerPan(p->data.d.i);
			pv->em_first = 1;
			break;
		case AL_FILTER_START_VOICE_ALT:
			s_applyStart(pv, (ALStartParamAlt *)p);
			break;
		case AL_FILTER_STOP_VOICE:
			if (render) {
				s_pullSubFrame(pv);
			}
			s_reset(pv);
			break;
		case AL_FILTER_SET_FXAMT:
			if (render) {
				s_pullSubFrame(pv);
			}
			s_updateCurVolumes(pv);
			s_changeGains(pv, p->data.d.i);
			pv->em_first = 1;
			break;
		case AL_FILTER_SET_LOWPASS:
			if (render) {
				s_pullSubFrame(pv);
			}
			pv->unk8c = (u8)p->data.d.i;
			break;
		case AL_FILTER_SET_FILTERTYPE:
			if (render) {
				s_pullSubFrame(pv);
			}
			pv->fx.type = (s16)p->data.d.i;
			pv->unkb8 |= 1;
			break;
		case AL_FILTER_SET_FILTERFREQ:
			if (render) {
				s_pullSubFrame(pv);
			}
			pv->fx.freq = p->data.d.f;
			pv->unkb8 |= 1;
			break;
		default:
			break;
		}

		pv->em_ctrlList = p->next;
		if (!pv->em_ctrlList) {
			pv->em_ctrlTail = nullptr;
		}
		p->next = n_syn->paramList;
		n_syn->paramList = p;

		remaining -= (s32)samples;
		if (samples) {
			blockStart = p->delta;
		}
	}

	if (remaining) {
		s_pullSubFrame(pv);
	}
	if (pv->em_delta > pv->em_segEnd) {
		pv->em_delta = pv->em_segEnd;
	}
}
