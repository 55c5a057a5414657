/*
 * The ADPCM decoder stage of a voice. Wave data is a run of 9-byte frames
 * of 16 samples, fetched through the voice's sample-fetch channel and
 * decoded by the executor into work memory from 368 upward. Every decode
 * first writes 16 samples of history (zeros on the first decode, the loop
 * state after a loop jump, else the last 16 samples decoded), so samples
 * still unused of the previous frame come out ahead of the new ones and the
 * caller is handed the position of the first sample it asked for.
 *
 * Loops: while a loop is active (count non-zero) a request that crosses the
 * loop end is decoded up to the end, then again from the loop start (from
 * its stored decoder state) as often as it needs; each segment is decoded a
 * little above the samples so far and moved down onto their end, so the
 * samples lie contiguously. The count decides only at the start of a pull.
 *
 * End of data: frames past the end of the wave are never fetched; the
 * samples they would hold are cleared, so an ended voice plays silence.
 *
 * Bounds: the bank loader has checked that the wave lies in the sample data
 * and that its loop lies in the wave, with start before end (a loop that
 * does not run forward is never taken, whatever made the record), and the
 * fetch channel reads only registered sample data. A request is
 * at most 368 samples, so the decoder output, loop segments included, stays
 * below the main bus at 1248.
 */
#include <string.h>

#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "system.h"

#define ADPCMFSIZE 16
#define ADPCMFBYTES 9

void n_alLoadParam(N_PVoice *pv, s32 paramID, void *param)
{
	switch (paramID) {
	case AL_FILTER_SET_WAVETABLE: {
		ALWaveTable *w = (ALWaveTable *)param;
		pv->dc_table = w;
		pv->dc_loop.start = pv->dc_loop.end = pv->dc_loop.count = 0;
		if (!w) {
			break;
		}
		pv->dc_memin = (uintptr_t)w->base;
		pv->dc_sample = 0;
		if (w->type == AL_ADPCM_WAVE) {
			w->len = ADPCMFBYTES * (w->len / ADPCMFBYTES);
			const ALADPCMBook *book = w->waveInfo.adpcmWave.book;
			pv->dc_bookSize = book ? book->order * book->npredictors * 16 : 0;
			const ALADPCMloop *loop = w->waveInfo.adpcmWave.loop;
			// A loop that runs nowhere (a record that bypassed the bank
			// loader's checks) is not taken: it would never fill a request.
			if (loop && loop->end > loop->start) {
				pv->dc_loop.start = loop->start;
				pv->dc_loop.end = loop->end;
				pv->dc_loop.count = loop->count;
				memcpy(pv->dc_lstate, loop->state, sizeof(pv->dc_lstate));
			}
		}
		break;
	}
	case AL_FILTER_RESET:
		pv->dc_lastsam = 0;
		pv->dc_first = 1;
		pv->dc_sample = 0;
		if (pv->dc_table) {
			pv->dc_memin = (uintptr_t)pv->dc_table->base;
			const ALADPCMloop *loop =
				pv->dc_table->type == AL_ADPCM_WAVE ? pv->dc_table->waveInfo.adpcmWave.loop : nullptr;
			if (loop && loop->end > loop->start) {
				pv->dc_loop.count = loop->count;
			}
		}
		break;
	default:
		break;
	}
}

// Fetches nbytes of frames at the input address and decodes tsam samples
// (rounded up to whole frames) after 16 samples of history at outp.
static void s_decodeChunk(N_PVoice *pv, s32 tsam, s32 nbytes, s32 outp, u8 flags)
{
	s32 align = 0;
	if (tsam < 0) {
		tsam = 0;
	}
	if (nbytes > 0) {
		uintptr_t addr = pv->dc_dma(pv->dc_memin, nbytes, pv->dc_dmaState);
		align = (s32)(addr & 7);
		nbytes += align;
		aLoadBufferImpl((const void *)(addr - align), N_AL_DECODER_IN, (u16)(nbytes + 8 - (nbytes & 7)));
	}
	if (flags & A_LOOP) {
		aSetLoopImpl(pv->dc_lstate);
	}
	aADPCMdecImpl(flags, pv->dc_state, tsam * 2, (u16)(N_AL_DECODER_IN + align), (u16)outp);
	pv->dc_first = 0;
}

static void s_silence(s32 outp, s32 n)
{
	aClearBufferImpl((u16)outp, n * 2 + 16);
}

void n_alAdpcmPull(N_PVoice *pv, s32 *outp, s32 outCount)
{
	if (outCount <= 0) {
		return;
	}
	ALWaveTable *w = pv->dc_table;
	if (!w || w->type != AL_ADPCM_WAVE || !w->waveInfo.adpcmWave.book || !pv->dc_dma) {
		// Raw 16-bit waves are not played by this decoder: the game's banks
		// hold ADPCM waves only.
		static bool s_logged = false;
		if (w && w->type != AL_ADPCM_WAVE && !s_logged) {
			s_logged = true;
			sysLogPrintf(LOG_WARNING, "AUDIO: wave type %d is not played; the voice is silent", w->type);
		}
		s_silence(*outp, outCount);
		return;
	}

	aLoadADPCMImpl(pv->dc_bookSize, w->waveInfo.adpcmWave.book->book);

	s32 first = pv->dc_first ? A_INIT : 0;
	bool looped = pv->dc_loop.count != 0 && (s64)outCount + pv->dc_sample > (s64)pv->dc_loop.end;
	s32 nSam = looped ? (s32)((s64)pv->dc_loop.end - pv->dc_sample) : outCount;
	if (nSam < 0) {
		nSam = 0;
	}
	s32 nLeft = pv->dc_lastsam ? ADPCMFSIZE - pv->dc_lastsam : 0;
	s32 tsam = nSam - nLeft;
	if (tsam < 0) {
		tsam = 0;
	}
	s32 nframes = (tsam + ADPCMFSIZE - 1) >> 4;
	s32 nbytes = nframes * ADPCMFBYTES;

	if (looped) {
		s_decodeChunk(pv, tsam, nbytes, *outp, (u8)first);
		*outp += pv->dc_lastsam ? pv->dc_lastsam * 2 : ADPCMFSIZE * 2;

		pv->dc_lastsam = (s32)(pv->dc_loop.start & 15);
		pv->dc_memin = (uintptr_t)w->base + ADPCMFBYTES * ((pv->dc_loop.start >> 4) + 1);
		pv->dc_sample = (s32)pv->dc_loop.start;

		s32 bEnd = *outp; // end of the samples laid out so far
		while (outCount > nSam) {
			outCount -= nSam;
			bEnd += nSam * 2;
			s32 op = (bEnd + 15) & ~15;

			if (pv->dc_loop.count != 0xFFFFFFFF && pv->dc_loop.count != 0) {
				pv->dc_loop.count--;
			}

			s32 loopLen = (s32)(pv->dc_loop.end - pv->dc_loop.start);
			nSam = outCount < loopLen ? outCount : loopLen;
			tsam = nSam - ADPCMFSIZE + pv->dc_lastsam;
			if (tsam < 0) {
				tsam = 0;
			}
			nframes = (tsam + ADPCMFSIZE - 1) >> 4;
			nbytes = nframes * ADPCMFBYTES;
			s_decodeChunk(pv, tsam, nbytes, op, (u8)(first | A_LOOP));
			aDMEMMoveImpl((u16)(op + pv->dc_lastsam * 2), (u16)bEnd, nSam * 2);
		}

		pv->dc_lastsam = (outCount + pv->dc_lastsam) & 15;
		pv->dc_sample += outCount;
		pv->dc_memin += ADPCMFBYTES * nframes;
		return;
	}

	nSam = nframes << 4;

	// Bytes past the end of the wave that the frames would need.
	s64 overFlow = (s64)(pv->dc_memin - (uintptr_t)w->base) + nbytes - w->len;
	if (overFlow < 0) {
		overFlow = 0;
	}
	s64 nOver64 = (overFlow / ADPCMFBYTES) << 4;
	if (nOver64 > nSam + nLeft) {
		nOver64 = nSam + nLeft;
	}
	s32 nOver = (s32)nOver64;
	nbytes -= (s32)(overFlow < nbytes ? overFlow : nbytes);

	bool decoded = false;
	if (nOver - (nOver & 15) < outCount) {
		decoded = true;
		s_decodeChunk(pv, nSam - nOver, nbytes, *outp, (u8)first);
		*outp += pv->dc_lastsam ? pv->dc_lastsam * 2 : ADPCMFSIZE * 2;
		pv->dc_lastsam = (outCount + pv->dc_lastsam) & 15;
		pv->dc_sample += outCount;
		pv->dc_memin += ADPCMFBYTES * nframes;
	} else {
		pv->dc_lastsam = 0;
		pv->dc_memin += ADPCMFBYTES * nframes;
	}

	if (nOver) {
		pv->dc_lastsam = 0;
		s32 startZero = decoded ? (nLeft + nSam - nOver) * 2 : 0;
		if (startZero < 0) {
			startZero = 0;
		}
		aClearBufferImpl((u16)(startZero + *outp), nOver * 2);
	}
}
