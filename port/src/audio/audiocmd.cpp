/*
 * Audio command emulation: the console's signal-processor commands as
 * functions, bit-exact, on a 3072-byte work memory (`rspa.buf`) that stands
 * in for the processor's data memory. The synthesizer calls them one after
 * another while it builds an audio frame; each runs at once to completion.
 *
 * All sample arithmetic is integer: samples are signed 16-bit, gains and
 * coefficients signed 16-bit fractions (0x8000 = -1.0), products taken in 32
 * bits, rounded by adding 0x4000 where the command says so and shifted right
 * by 15, and every result written back clamped to 16 bits. The resampler
 * and the envelope mixer take several samples at a time with SSE2 where the
 * build targets it (every x86-64 build), to the same bits as their plain
 * loops.
 *
 * Bounds: a command whose bytes would reach outside the work memory, or a
 * codebook longer than the 256-byte table, is refused whole (nothing is
 * touched; the first refusal of each command is logged). ADPCM frames name
 * predictors 0 to 15 but the table holds 8: the others predict nothing.
 * An MP3 frame that uses no bytes ends the stream instead of repeating.
 *
 * Index:
 *   [SECTION] Bounds
 *   [SECTION] Memory commands
 *   [SECTION] ADPCM decode
 *   [SECTION] Resample
 *   [SECTION] Envelope and mix
 *   [SECTION] MP3 block
 */
#include "audiocmd.h"

#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "minimp3.h"
#include "system.h"

struct rspa_t rspa;

const s16 resample_table[64][4] = {
	{ 3129, 26285, 3398, -33 }, { 2873, 26262, 3679, -40 }, { 2628, 26217, 3971, -48 },
	{ 2394, 26150, 4276, -56 }, { 2173, 26061, 4592, -65 }, { 1963, 25950, 4920, -74 },
	{ 1764, 25817, 5260, -84 }, { 1576, 25663, 5611, -95 }, { 1399, 25487, 5974, -106 },
	{ 1233, 25291, 6347, -118 }, { 1077, 25075, 6732, -130 }, { 932, 24838, 7127, -143 },
	{ 796, 24583, 7532, -156 }, { 671, 24309, 7947, -170 }, { 554, 24016, 8371, -184 },
	{ 446, 23706, 8804, -198 }, { 347, 23379, 9246, -212 }, { 257, 23036, 9696, -226 },
	{ 174, 22678, 10153, -240 }, { 99, 22304, 10618, -254 }, { 31, 21917, 11088, -268 },
	{ -30, 21517, 11564, -280 }, { -84, 21104, 12045, -293 }, { -132, 20679, 12531, -304 },
	{ -173, 20244, 13020, -314 }, { -210, 19799, 13512, -323 }, { -241, 19345, 14006, -330 },
	{ -267, 18882, 14501, -336 }, { -289, 18413, 14997, -340 }, { -306, 17937, 15493, -341 },
	{ -320, 17456, 15988, -340 }, { -330, 16970, 16480, -337 },
	// Rows 32 to 63 are rows 31 to 0 reversed.
	{ -337, 16480, 16970, -330 }, { -340, 15988, 17456, -320 }, { -341, 15493, 17937, -306 },
	{ -340, 14997, 18413, -289 }, { -336, 14501, 18882, -267 }, { -330, 14006, 19345, -241 },
	{ -323, 13512, 19799, -210 }, { -314, 13020, 20244, -173 }, { -304, 12531, 20679, -132 },
	{ -293, 12045, 21104, -84 }, { -280, 11564, 21517, -30 }, { -268, 11088, 21917, 31 },
	{ -254, 10618, 22304, 99 }, { -240, 10153, 22678, 174 }, { -226, 9696, 23036, 257 },
	{ -212, 9246, 23379, 347 }, { -198, 8804, 23706, 446 }, { -184, 8371, 24016, 554 },
	{ -170, 7947, 24309, 671 }, { -156, 7532, 24583, 796 }, { -143, 7127, 24838, 932 },
	{ -130, 6732, 25075, 1077 }, { -118, 6347, 25291, 1233 }, { -106, 5974, 25487, 1399 },
	{ -95, 5611, 25663, 1576 }, { -84, 5260, 25817, 1764 }, { -74, 4920, 25950, 1963 },
	{ -65, 4592, 26061, 2173 }, { -56, 4276, 26150, 2394 }, { -48, 3971, 26217, 2628 },
	{ -40, 3679, 26262, 2873 }, { -33, 3398, 26285, 3129 },
};

static s16 clamp16(s32 v)
{
	return v < -32768 ? -32768 : v > 32767 ? 32767 : (s16)v;
}

// [SECTION] Bounds

static bool s_inBuf(s64 off, s64 len)
{
	return off >= 0 && len >= 0 && off + len <= AUDIOCMD_BUF_SIZE;
}

static void s_refuse(bool *logged, const char *cmd)
{
	if (!*logged) {
		*logged = true;
		sysLogPrintf(LOG_WARNING, "AUDIO: %s refused: it would reach outside the work memory", cmd);
	}
}

// Sample at a byte offset (even) of the work memory.
static s16 &s_smp(s64 byteoff)
{
	return rspa.buf.samples[byteoff >> 1];
}

// [SECTION] Memory commands

void aClearBufferImpl(u16 addr, s32 nbytes)
{
	static bool s_logged = false;
	s64 n = ((s64)nbytes + 15) & ~(s64)15;
	if (!s_inBuf(addr, n)) {
		s_refuse(&s_logged, "clear");
		return;
	}
	memset(rspa.buf.bytes + addr, 0, (size_t)n);
}

void aLoadBufferImpl(const void *source, u16 dest_addr, u16 nbytes)
{
	static bool s_logged = false;
	s64 n = ((s64)nbytes + 7) & ~(s64)7;
	if (!s_inBuf(dest_addr, n)) {
		s_refuse(&s_logged, "load");
		return;
	}
	memcpy(rspa.buf.bytes + dest_addr, source, (size_t)n);
}

void aSaveBufferImpl(u16 source_addr, s16 *dest, u16 nbytes)
{
	static bool s_logged = false;
	s64 src = source_addr & ~1;
	s64 n = ((s64)nbytes + 7) & ~(s64)7;
	if (!s_inBuf(src, n)) {
		s_refuse(&s_logged, "save");
		return;
	}
	memcpy(dest, rspa.buf.bytes + src, (size_t)n);
}

void aDMEMMoveImpl(u16 in_addr, u16 out_addr, s32 nbytes)
{
	static bool s_logged = false;
	s64 n = ((s64)nbytes + 15) & ~(s64)15;
	if (!s_inBuf(in_addr, n) || !s_inBuf(out_addr, n)) {
		s_refuse(&s_logged, "move");
		return;
	}
	memmove(rspa.buf.bytes + out_addr, rspa.buf.bytes + in_addr, (size_t)n);
}

void aLoadADPCMImpl(s32 num_entries_times_16, const s16 *book)
{
	static bool s_logged = false;
	if (num_entries_times_16 < 0 || num_entries_times_16 > (s32)sizeof(rspa.adpcm_table)) {
		if (!s_logged) {
			s_logged = true;
			sysLogPrintf(LOG_WARNING, "AUDIO: codebook of %d bytes refused: the table holds %d",
				num_entries_times_16, (s32)sizeof(rspa.adpcm_table));
		}
		return;
	}
	memcpy(rspa.adpcm_table, book, (size_t)num_entries_times_16);
}

void aSetLoopImpl(s16 *adpcm_loop_state)
{
	rspa.adpcm_loop_state = adpcm_loop_state;
}

// [SECTION] ADPCM decode

void aADPCMdecImpl(u8 flags, ADPCM_STATE state, s32 nbytes, u16 inofs, u16 outofs)
{
	static bool s_logged = false;
	static const s16 s_zeroRows[2][8] = {};
	s64 out = outofs & ~1;
	s64 n = nbytes > 0 ? (((s64)nbytes + 31) & ~(s64)31) : 0;
	s64 frames = n / 32;
	if (!s_inBuf(out, 32 + n) || !s_inBuf(inofs, frames * 9)) {
		s_refuse(&s_logged, "ADPCM decode");
		return;
	}

	s16 *hist = &s_smp(out);
	if (flags & A_INIT) {
		memset(hist, 0, 32);
	} else if ((flags & A_LOOP) && rspa.adpcm_loop_state) {
		memcpy(hist, rspa.adpcm_loop_state, 32);
	} else if (flags & A_LOOP) {
		memset(hist, 0, 32);
	} else {
		memcpy(hist, state, 32);
	}

	const u8 *in = rspa.buf.bytes + inofs;
	s16 *dst = hist + 16;
	for (s64 f = 0; f < frames; f++) {
		u8 h = *in++;
		s32 shift = h >> 4;
		s32 pred = h & 15;
		const s16(*rows)[8] = pred < 8 ? rspa.adpcm_table[pred] : s_zeroRows;

		for (s32 half = 0; half < 2; half++) {
			s16 code[8];
			for (s32 b = 0; b < 4; b++) {
				u8 byte = *in++;
				s32 hi = (s32)(s8)(byte & 0xF0) >> 4;
				s32 lo = (s32)(s8)(byte << 4) >> 4;
				code[b * 2] = (s16)(u16)((u32)hi << shift);
				code[b * 2 + 1] = (s16)(u16)((u32)lo << shift);
			}
			s32 x2 = dst[-2];
			s32 x1 = dst[-1];
			for (s32 k = 0; k < 8; k++) {
				s64 acc = (s64)rows[0][k] * x2 + (s64)rows[1][k] * x1 + ((s64)code[k] << 11);
				for (s32 m = 0; m < k; m++) {
					acc += (s64)rows[1][k - 1 - m] * code[m];
				}
				s64 v = acc >> 11;
				dst[k] = v < -32768 ? -32768 : v > 32767 ? 32767 : (s16)v;
			}
			dst += 8;
		}
	}
	memcpy(state, dst - 16, 32);
}

// [SECTION] Resample

void aResampleImpl(u8 flags, u16 pitch, RESAMPLE_STATE state, u16 inofs, u8 outflag)
{
	static bool s_logged = false;
	s16 tmp[16];
	if (flags & A_INIT) {
		memset(tmp, 0, sizeof(tmp));
	} else {
		memcpy(tmp, state, sizeof(tmp));
	}

	s64 base = inofs & ~1;
	s64 pos = base; // byte offset of the read position
	if (flags & A_LOOP) {
		pos = base - ((s32)tmp[5] & ~1);
	}
	pos -= 8;

	// Where the read position ends, to check every byte the command touches:
	// the phase steps by twice the pitch, and every carry out of its 16 bits
	// advances the read by one sample.
	u32 acc = (u16)tmp[4];
	const s64 advance = (acc + (u32)AUDIOCMD_FRAME_SAMPLES * 2u * pitch) >> 16;
	s64 end = pos + advance * 2;
	s64 nsamples = (end - base) / 2 + 4;
	s64 back = nsamples & 7;
	s64 lo = pos;
	s64 hi = end + 8;
	if (end - back * 2 < lo) {
		lo = end - back * 2;
	}
	if (end - back * 2 + 16 > hi) {
		hi = end - back * 2 + 16;
	}
	bool ok = s_inBuf(lo, hi - lo);
	if (flags & A_LOOP) {
		ok = ok && s_inBuf(base - 16, 16);
	}
	if (!ok) {
		s_refuse(&s_logged, "resample");
		return;
	}

	if (flags & A_LOOP) {
		memcpy(&s_smp(base - 16), tmp + 8, 16);
	}
	memcpy(&s_smp(pos), tmp, 8);

	const s64 outb = (outflag & 3) ? DMEM_OUT_ALT : DMEM_OUT;
	s16 *out = &s_smp(outb);
	acc = (u16)tmp[4];
	/* Four samples at a time: their read positions and filter rows first,
	 * then the products. A group whose output would land on its own input
	 * (the command allows it) is done sample by sample, so each sample still
	 * reads the outputs written before it. */
	static_assert(AUDIOCMD_FRAME_SAMPLES % 4 == 0, "the resampler takes four samples at a time");
	for (s32 i = 0; i < AUDIOCMD_FRAME_SAMPLES; i += 4) {
		s64 at[4];
		const s16 *rows[4];
		for (s32 k = 0; k < 4; k++) {
			at[k] = pos;
			rows[k] = resample_table[acc >> 10];
			u32 a32 = acc + 2u * pitch;
			pos += (s64)(a32 >> 16) * 2;
			acc = a32 & 0xFFFF;
		}
#if defined(__SSE2__)
		const s64 w = outb + i * 2;
		if (w + 8 <= at[0] || w >= at[3] + 8) {
			const __m128i round = _mm_set1_epi32(0x4000);
			__m128i terms[4];
			for (s32 k = 0; k < 4; k++) {
				const __m128i x = _mm_loadl_epi64((const __m128i *)&s_smp(at[k]));
				const __m128i c = _mm_loadl_epi64((const __m128i *)rows[k]);
				const __m128i p = _mm_unpacklo_epi16(_mm_mullo_epi16(x, c), _mm_mulhi_epi16(x, c));
				terms[k] = _mm_srai_epi32(_mm_add_epi32(p, round), 15);
			}
			// The four sums side by side, clamped by the saturating pack.
			const __m128i t01 =
				_mm_add_epi32(_mm_unpacklo_epi32(terms[0], terms[1]), _mm_unpackhi_epi32(terms[0], terms[1]));
			const __m128i t23 =
				_mm_add_epi32(_mm_unpacklo_epi32(terms[2], terms[3]), _mm_unpackhi_epi32(terms[2], terms[3]));
			const __m128i sums = _mm_add_epi32(_mm_unpacklo_epi64(t01, t23), _mm_unpackhi_epi64(t01, t23));
			_mm_storel_epi64((__m128i *)&out[i], _mm_packs_epi32(sums, sums));
			continue;
		}
#endif
		for (s32 k = 0; k < 4; k++) {
			const s16 *in = &s_smp(at[k]);
			s32 sample = 0;
			for (s32 t = 0; t < 4; t++) {
				sample += (in[t] * rows[k][t] + 0x4000) >> 15;
			}
			out[i + k] = clamp16(sample);
		}
	}

	state[4] = (s16)acc;
	memcpy(state, &s_smp(pos), 8);
	s64 i = ((pos - base) / 2 + 4) & 7;
	memcpy(state + 8, &s_smp(pos - i * 2), 16);
	state[5] = i ? (s16)(-8 - i) : 0;
}

// [SECTION] Envelope and mix

#if defined(__SSE2__)
/* The envelope mixer's arithmetic eight samples at a time: products of
 * 16-bit lanes in 32 bits, and the clamp to 16 bits as the saturating pack. */
static inline __m128i s_load8(const s16 *p)
{
	return _mm_loadu_si128((const __m128i *)p);
}

static inline void s_store8(s16 *p, __m128i v)
{
	_mm_storeu_si128((__m128i *)p, v);
}

static inline void s_mul8(__m128i a, __m128i b, __m128i *lo, __m128i *hi)
{
	const __m128i l = _mm_mullo_epi16(a, b);
	const __m128i h = _mm_mulhi_epi16(a, b);
	*lo = _mm_unpacklo_epi16(l, h);
	*hi = _mm_unpackhi_epi16(l, h);
}

// clamp16((a * b + 0x4000) >> 15) in each lane.
static inline __m128i s_gain8(__m128i a, __m128i b)
{
	__m128i lo, hi;
	s_mul8(a, b, &lo, &hi);
	const __m128i round = _mm_set1_epi32(0x4000);
	return _mm_packs_epi32(
		_mm_srai_epi32(_mm_add_epi32(lo, round), 15), _mm_srai_epi32(_mm_add_epi32(hi, round), 15));
}

// clamp16(acc + ((g * x) >> 15)) in each lane.
static inline __m128i s_addScaled8(__m128i acc, __m128i g, __m128i x)
{
	__m128i lo, hi;
	s_mul8(g, x, &lo, &hi);
	const __m128i accLo = _mm_srai_epi32(_mm_unpacklo_epi16(acc, acc), 16);
	const __m128i accHi = _mm_srai_epi32(_mm_unpackhi_epi16(acc, acc), 16);
	return _mm_packs_epi32(
		_mm_add_epi32(accLo, _mm_srai_epi32(lo, 15)), _mm_add_epi32(accHi, _mm_srai_epi32(hi, 15)));
}
#endif

/* One frame of a volume ramp: step n (from 1) is V + n R until the first
 * step that reaches or passes the target T, which makes it T and stops the
 * ramp (a ramp that does not move is at its target at once when it lies at
 * or below it). Steps that run straight are V + n R exactly (they lie
 * between V and T), so only the step that reaches T is found, in 64 bits: a
 * ramp towards a target near full volume would pass the top of 32 bits. */
static void s_ramp(s32 *V, s32 *R, s32 T, s16 *out)
{
	const s64 v0 = *V;
	const s64 r = *R;
	s64 reach = AUDIOCMD_FRAME_SAMPLES + 1; // the first step at the target
	if (r > 0) {
		reach = T - v0 <= 0 ? 1 : (T - v0 + r - 1) / r;
	} else if (r < 0) {
		reach = v0 - T <= 0 ? 1 : (v0 - T - r - 1) / -r;
	} else if (v0 <= T) {
		reach = 1;
	}
	const s32 run = reach > AUDIOCMD_FRAME_SAMPLES ? AUDIOCMD_FRAME_SAMPLES : (s32)(reach - 1);
	s32 v = *V;
	for (s32 n = 0; n < run; n++) {
		v = (s32)((u32)v + (u32)*R);
		out[n ^ 1] = (s16)(v >> 16);
	}
	if (run < AUDIOCMD_FRAME_SAMPLES) {
		for (s32 n = run; n < AUDIOCMD_FRAME_SAMPLES; n++) {
			out[n ^ 1] = (s16)(T >> 16);
		}
		v = T;
		*R = 0;
	}
	*V = v;
}

void aSetVolumeImpl(u8 flags, s16 v, s16 t, s16 r)
{
	s32 rate = (s32)(((u32)(u16)t << 16) | (u16)r);
	if (flags & A_VOL) {
		if (flags & A_LEFT) {
			rspa.vol[0] = v;
			rspa.vol_dry = t;
			rspa.vol_wet = r;
		} else {
			rspa.target[1] = v;
			rspa.rate[1] = rate;
		}
	} else {
		rspa.target[0] = v;
		rspa.rate[0] = rate;
	}
}

void aEnvMixerImpl(u8 flags, ENVMIX_STATE *state, s16 rvol)
{
	rspa.vol[1] = rvol;

	s32 V[2], R[2], T[2];
	s16 dry, wet;
	for (s32 j = 0; j < 2; j++) {
		if (flags & A_INIT) {
			V[j] = (s32)((u32)(u16)rspa.vol[j] << 16);
			R[j] = rspa.rate[j] >> 3;
			T[j] = (s32)((u32)(u16)rspa.target[j] << 16);
		} else {
			V[j] = state->vol[j];
			R[j] = state->rate[j];
			T[j] = (s32)((u32)(u16)state->target[j] << 16);
		}
	}
	if (flags & A_INIT) {
		dry = rspa.vol_dry;
		wet = rspa.vol_wet;
	} else {
		dry = state->dry;
		wet = state->wet;
	}

	/* The volumes of both ramps first, each stored where the mix takes it
	 * (the two samples of each pair are taken in swapped order); the mix is
	 * then the same arithmetic for every sample, done eight at a time. */
	s16 vol[2][AUDIOCMD_FRAME_SAMPLES];
	for (s32 j = 0; j < 2; j++) {
		s_ramp(&V[j], &R[j], T[j], vol[j]);
	}

	const s16 *__restrict in = &s_smp(DMEM_OUT);
	s16 *__restrict mainL = &s_smp(DMEM_MAIN_LEFT);
	s16 *__restrict mainR = &s_smp(DMEM_MAIN_RIGHT);
	s16 *__restrict auxL = &s_smp(DMEM_AUX_LEFT);
	s16 *__restrict auxR = &s_smp(DMEM_AUX_RIGHT);
#if defined(__SSE2__)
	static_assert(AUDIOCMD_FRAME_SAMPLES % 8 == 0, "the mix takes eight samples at a time");
	const __m128i dry8 = _mm_set1_epi16(dry);
	const __m128i wet8 = _mm_set1_epi16(wet);
	for (s32 i = 0; i < AUDIOCMD_FRAME_SAMPLES; i += 8) {
		const __m128i l = s_load8(&vol[0][i]);
		const __m128i r = s_load8(&vol[1][i]);
		const __m128i x = s_load8(&in[i]);
		s_store8(&mainL[i], s_addScaled8(s_load8(&mainL[i]), s_gain8(l, dry8), x));
		s_store8(&mainR[i], s_addScaled8(s_load8(&mainR[i]), s_gain8(r, dry8), x));
		s_store8(&auxL[i], s_addScaled8(s_load8(&auxL[i]), s_gain8(l, wet8), x));
		s_store8(&auxR[i], s_addScaled8(s_load8(&auxR[i]), s_gain8(r, wet8), x));
	}
#else
	for (s32 i = 0; i < AUDIOCMD_FRAME_SAMPLES; i++) {
		const s32 l = vol[0][i];
		const s32 r = vol[1][i];
		s32 dryL = clamp16((l * dry + 0x4000) >> 15);
		s32 dryR = clamp16((r * dry + 0x4000) >> 15);
		s32 wetL = clamp16((l * wet + 0x4000) >> 15);
		s32 wetR = clamp16((r * wet + 0x4000) >> 15);
		s32 x = in[i];
		mainL[i] = clamp16(mainL[i] + ((dryL * x) >> 15));
		mainR[i] = clamp16(mainR[i] + ((dryR * x) >> 15));
		auxL[i] = clamp16(auxL[i] + ((wetL * x) >> 15));
		auxR[i] = clamp16(auxR[i] + ((wetR * x) >> 15));
	}
#endif

	for (s32 j = 0; j < 2; j++) {
		state->vol[j] = V[j];
		state->rate[j] = R[j];
		state->target[j] = (s16)(T[j] >> 16);
	}
	state->dry = dry;
	state->wet = wet;
}

void aMixImpl(u8 flags, s16 gain, u16 in_addr, u16 out_addr)
{
	static bool s_logged = false;
	s64 inb = in_addr & ~1;
	s64 outb = out_addr & ~1;
	if (!s_inBuf(inb, AUDIOCMD_FRAME_SAMPLES * 2) || !s_inBuf(outb, AUDIOCMD_FRAME_SAMPLES * 2)) {
		s_refuse(&s_logged, "mix");
		return;
	}
	s16 *in = &s_smp(inb);
	s16 *out = &s_smp(outb);
	for (s32 i = 0; i < AUDIOCMD_FRAME_SAMPLES; i++) {
		if (gain == -0x8000) {
			out[i] = clamp16(out[i] - in[i]);
		} else {
			out[i] = clamp16((out[i] * 32767 + in[i] * gain + 0x4000) >> 15);
		}
	}
}

void aInterleaveImpl(void)
{
	const s16 *left = &s_smp(DMEM_MAIN_LEFT);
	const s16 *right = &s_smp(DMEM_MAIN_RIGHT);
	s16 *out = &s_smp(DMEM_OUT);
	for (s32 i = 0; i < 192; i++) {
		out[i * 2] = left[i];
		out[i * 2 + 1] = right[i];
	}
}

void aPoleFilterImpl(u8 flags, u16 gain, s16 *t, u16 addr)
{
}

void aDisableImpl(void *outp, s32 b, s32 c)
{
}

// [SECTION] MP3 block

static mp3dec_t s_Mp3Dec;
static const u8 *s_Mp3Data = nullptr;
static u32 s_Mp3Pos = 0;

void aPlayMP3Impl(const u8 *mp3, u32 mp3size, s16 *out, s32 reset)
{
	static mp3d_sample_t s_pcm[MINIMP3_MAX_SAMPLES_PER_FRAME];
	const u32 blockSamples = AUDIOCMD_MP3_BLOCK / 2;

	if (mp3 != s_Mp3Data || reset) {
		mp3dec_init(&s_Mp3Dec);
		s_Mp3Data = mp3;
		s_Mp3Pos = 0;
	}
	if (!mp3 || s_Mp3Pos >= mp3size) {
		memset(out, 0, AUDIOCMD_MP3_BLOCK);
		return;
	}

	u32 left = mp3size - s_Mp3Pos;
	mp3dec_frame_info_t info;
	int n = mp3dec_decode_frame(&s_Mp3Dec, mp3 + s_Mp3Pos, left > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)left, s_pcm, &info);
	if (info.frame_bytes <= 0) {
		// Nothing was used (a partial last frame): the stream ends here.
		s_Mp3Pos = mp3size;
		memset(out, 0, AUDIOCMD_MP3_BLOCK);
		return;
	}
	u32 count = n < 0 ? 0 : (u32)n > blockSamples ? blockSamples : (u32)n;
	memcpy(out, s_pcm, count * sizeof(s16));
	memset(out + count, 0, (blockSamples - count) * sizeof(s16));
	s_Mp3Pos += (u32)info.frame_bytes;
}
