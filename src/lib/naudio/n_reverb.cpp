/*
 * The reverb and chorus effect of an aux bus: a ring of delay-line
 * sections over the bus's wet sum, run once per 184-sample block.
 *
 * Each section reads its input tap (A) and its output tap (B) behind the
 * line's write position, adds A x feed-forward into B, feeds B x feedback
 * back into A at the input tap, writes B at the output tap and adds
 * B x gain to the effect output. A chorus section reads its output tap
 * through a resampler whose ratio swings with a slow triangle wave. In mono
 * (the bus's stereo flag clear) the two wet channels are averaged into one
 * line; in stereo each has its own line, and with the invert flag line 0
 * runs with negated feedback and feed-forward gains. The output is left at
 * work memory 1984 for the main bus (n_bus.cpp).
 *
 * Lines are rings of `length` samples. The taps, the length and the block
 * length are multiples of 4 samples, so every transfer into or out of a
 * ring is a whole number of the executor's 8-byte units, split only at the
 * ring's end; each line carries 4 spare samples after its end for the
 * executor's rounding of the chorus reads.
 */
#include <math.h>
#include <string.h>

#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "lib/speaker.h"
#include "system.h"

#define LINE_PAD 4

// Used for effect types this program never selects, and for a table that
// breaks the rules above: one section whose output is silent.
static s32 s_fallbackParams[2 + AL_FX_SECTION_SIZE] = {
	1, 736,
	0, 368, 0, 0, 0, 0, 0, 0,
};

static bool s_paramsUsable(const s32 *p)
{
	if (!p || p[0] < 1 || p[0] > 255 || p[1] < N_AL_BLOCK_SAMPLES || (p[1] & 3)) {
		return false;
	}
	for (s32 i = 0; i < p[0]; i++) {
		const s32 *s = p + 2 + i * AL_FX_SECTION_SIZE;
		s32 in = s[AL_FX_INPUT];
		s32 out = s[AL_FX_OUTPUT];
		if (in < 0 || out < 0 || in >= p[1] || out >= p[1] || (in & 3) || (out & 3)) {
			return false;
		}
		if (s[AL_FX_CHORUSRATE] && out <= in) {
			return false;
		}
	}
	return true;
}

struct ALFx *n_alSynAllocFX(s16 bus, ALSynConfig *c, ALHeap *hp)
{
	ALFx *fx = (ALFx *)alHeapAlloc(hp, 1, sizeof(ALFx));
	if (fx) {
		n_alFxNew(fx, c, bus, hp);
	}
	return fx;
}

void n_alFxNew(struct ALFx *r, ALSynConfig *c, s16 bus, ALHeap *hp)
{
	s32 *param = c->fxTypes[bus] == 6 ? c->params[bus] : s_fallbackParams;
	if (!s_paramsUsable(param)) {
		sysLogPrintf(LOG_WARNING, "AUDIO: reverb table of bus %d is not usable; the bus has no effect", bus);
		param = s_fallbackParams;
	}

	r->section_count = (u8)param[0];
	r->length = (u32)param[1];
	r->delay = (ALDelay *)alHeapAlloc(hp, r->section_count, sizeof(ALDelay));
	for (s32 j = 0; j < 2; j++) {
		r->base[j] = (s16 *)alHeapAlloc(hp, (s32)r->length + LINE_PAD, sizeof(s16));
		if (r->base[j]) {
			memset(r->base[j], 0, (r->length + LINE_PAD) * sizeof(s16));
		}
		r->input[j] = r->base[j];
	}

	for (s32 i = 0; i < r->section_count; i++) {
		ALDelay *d = &r->delay[i];
		const s32 *s = param + 2 + i * AL_FX_SECTION_SIZE;
		d->input = (u32)s[AL_FX_INPUT];
		d->output = (u32)s[AL_FX_OUTPUT];
		d->fbcoef = (s16)s[AL_FX_FBCOEF];
		d->ffcoef = (s16)s[AL_FX_FFCOEF];
		d->gain = (s16)s[AL_FX_GAIN];
		d->rsinc = 0.0f;
		d->rsval = 1.0f;
		d->rsdelta = 0;
		d->rsgain = 0.0f;
		d->rs = nullptr;
		d->lp = nullptr;
		if (s[AL_FX_CHORUSRATE]) {
			d->rsinc = (((f32)s[AL_FX_CHORUSRATE] / 1000.0f) * 2.0f) / (f32)c->outputRate;
			d->rsgain = ((f32)(s32)(d->output - d->input) * (f32)s[AL_FX_CHORUSDEPTH]) / 173123.4f;
			d->rs = (ALResampler *)alHeapAlloc(hp, 1, sizeof(ALResampler));
			if (d->rs) {
				memset(d->rs, 0, sizeof(*d->rs));
				d->rs->delta = 0.0f;
				d->rs->first = 1;
			}
		}
		if (s[AL_FX_LPFILT]) {
			d->lp = (ALLowPass *)alHeapAlloc(hp, 1, sizeof(ALLowPass));
			if (d->lp) {
				memset(d->lp, 0, sizeof(*d->lp));
				d->lp->fc = (s16)s[AL_FX_LPFILT];
				d->lp->first = 1;
			}
		}
	}
}

// [SECTION] Delay lines

static s32 s_ringPos(const ALFx *r, s64 pos)
{
	s64 len = r->length;
	pos %= len;
	if (pos < 0) {
		pos += len;
	}
	return (s32)pos;
}

static void s_loadLine(ALFx *r, s32 line, s64 pos, u16 wm, s32 count)
{
	s32 p = s_ringPos(r, pos);
	s32 first = (s32)r->length - p;
	if (first > count) {
		first = count;
	}
	aLoadBufferImpl(r->base[line] + p, wm, (u16)(first * 2));
	if (count > first) {
		aLoadBufferImpl(r->base[line], (u16)(wm + first * 2), (u16)((count - first) * 2));
	}
}

static void s_saveLine(ALFx *r, s32 line, s64 pos, u16 wm, s32 count)
{
	s32 p = s_ringPos(r, pos);
	s32 first = (s32)r->length - p;
	if (first > count) {
		first = count;
	}
	aSaveBufferImpl(wm, r->base[line] + p, (u16)(first * 2));
	if (count > first) {
		aSaveBufferImpl((u16)(wm + first * 2), r->base[line], (u16)((count - first) * 2));
	}
}

// The chorus section's delayed output, read at a ratio that swings around
// 1.0, into B (368).
static void s_chorusRead(ALFx *r, ALDelay *d, s32 line, s64 pos)
{
	d->rsval += d->rsinc * (f32)N_AL_BLOCK_SAMPLES;
	if (d->rsval > 2.0f) {
		d->rsval -= 4.0f;
	}
	f32 excursion = (fabsf(d->rsval) - 1.0f) * d->rsgain;
	f32 span = (f32)(s32)(d->output - d->input);
	f32 ratio = 1.0f - floorf(excursion / span * 32768.0f) / 32768.0f;

	f32 need = ratio * (f32)N_AL_BLOCK_SAMPLES + d->rs->delta;
	s32 count = (s32)need;
	d->rs->delta = need - (f32)count;

	s32 rp = s_ringPos(r, pos - (s64)d->output + d->rsdelta);
	s32 rem = rp & 3;
	s_loadLine(r, line, rp - rem, N_AL_TEMP_2, count + rem);
	aResampleImpl((u8)(d->rs->first ? A_INIT : 0), (u16)(s32)(ratio * 32768.0f), d->rs->state[line],
		(u16)(N_AL_TEMP_2 + rem * 2), 1);
	d->rs->first = 0;
	d->rsdelta += count - N_AL_BLOCK_SAMPLES;
}

// [SECTION] Block

void n_alFxPull(s32 sampleOffset, s32 bus)
{
	ALFx *r = n_syn->auxBus[bus].fx;
	n_alAuxBusPull(sampleOffset, bus);
	if (!r || !r->base[0] || !r->base[1] || !r->delay) {
		// No effect on this bus: its wet sum passes as it is.
		return;
	}

	bool stereo = var8009c344[bus] != 0;
	bool invert = var8009c346[bus] != 0;
	s32 lines = stereo ? 2 : 1;

	if (!stereo) {
		aMixImpl(0, (s16)0xC000, N_AL_AUX_L_OUT, N_AL_AUX_L_OUT);
		aMixImpl(0, 0x4000, N_AL_AUX_R_OUT, N_AL_AUX_L_OUT);
	}
	s_saveLine(r, 0, r->input[0] - r->base[0], N_AL_AUX_L_OUT, N_AL_BLOCK_SAMPLES);
	if (stereo) {
		s_saveLine(r, 1, r->input[1] - r->base[1], N_AL_AUX_R_OUT, N_AL_BLOCK_SAMPLES);
	}

	for (s32 j = 0; j < lines; j++) {
		s64 pos = r->input[j] - r->base[j];
		aClearBufferImpl(N_AL_AUX_R_OUT, N_AL_BLOCK_BYTES);

		for (s32 i = 0; i < r->section_count; i++) {
			ALDelay *d = &r->delay[i];
			if (stereo && invert) {
				d->ffcoef = (s16)-d->ffcoef;
				d->fbcoef = (s16)-d->fbcoef;
			}

			s_loadLine(r, j, pos - (s64)d->input, N_AL_TEMP_0, N_AL_BLOCK_SAMPLES);
			if (d->rs) {
				s_chorusRead(r, d, j, pos);
			} else {
				s_loadLine(r, j, pos - (s64)d->output, N_AL_TEMP_1, N_AL_BLOCK_SAMPLES);
			}

			if (d->ffcoef) {
				aMixImpl(0, d->ffcoef, N_AL_TEMP_0, N_AL_TEMP_1);
				if (!d->rs && !d->lp) {
					s_saveLine(r, j, pos - (s64)d->output, N_AL_TEMP_1, N_AL_BLOCK_SAMPLES);
				}
			}
			if (d->fbcoef) {
				aMixImpl(0, d->fbcoef, N_AL_TEMP_1, N_AL_TEMP_0);
				s_saveLine(r, j, pos - (s64)d->input, N_AL_TEMP_0, N_AL_BLOCK_SAMPLES);
			}
			if (d->lp) {
				aPoleFilterImpl(0, (u16)d->lp->fc, d->lp->fccoef, N_AL_TEMP_1);
			}
			if (!d->rs) {
				s_saveLine(r, j, pos - (s64)d->output, N_AL_TEMP_1, N_AL_BLOCK_SAMPLES);
			}
			if (d->gain) {
				s32 g = d->gain;
				if (!stereo) {
					g = (s32)((f32)d->gain * 1.4142f);
					if (g > 32767) {
						g = 32767;
					}
				}
				aMixImpl(0, (s16)g, N_AL_TEMP_1, N_AL_AUX_R_OUT);
			}
		}

		if (stereo && j == 0) {
			aMixImpl(0, 23170, N_AL_AUX_R_OUT, invert ? N_AL_MAIN_R_OUT : N_AL_MAIN_L_OUT);
		}
		aDMEMMoveImpl(N_AL_AUX_R_OUT, N_AL_AUX_L_OUT, N_AL_BLOCK_BYTES);

		r->input[j] = r->base[j] + s_ringPos(r, pos + N_AL_BLOCK_SAMPLES);
	}
}
