/*
 * The MP3 voice-line stream (see lib/mp3.h).
 *
 * Two halves: the frame walker paces the stream by finding one MPEG audio
 * frame header after another in the source, and for each frame it finds
 * the audio command's MP3 decoder fills the frame's sample block from the
 * next frame of the same source. Every frame counts as 576 samples at the
 * output rate, which holds for mono MPEG-2 Layer III at 22050 Hz; a source
 * whose first frame is anything else is refused with one log line rather
 * than played at the wrong speed.
 *
 * The mono samples enter the main bus through the envelope mixer, which
 * ramps volume and equal-power pan from the gains of the last set-up to the
 * new targets over the ramp length (a multiple of 184 samples).
 *
 * The source is outside data: every header field is checked, free-format
 * frames and frames too short for their side information are skipped, and
 * the payload window never overflows.
 *
 * Index: [SECTION] source, walker, control, pull.
 */
#include <string.h>

#include "audiocmd.h"
#include "lib/mp3.h"
#include "lib/naudio/n_synthInternals.h"
#include "lib/speaker.h"
#include "system.h"

mp3vars g_Mp3Vars;
asistream g_AsiStream;

// [SECTION] source

u32 func00038ba8(u8 *dst, u32 len, s32 offset)
{
	mp3vars *mv = &g_Mp3Vars;
	if (offset != -1) {
		mv->readOffset = offset;
	}
	if (!mv->romaddr || mv->filesize <= 0 || mv->readOffset < 0 || mv->readOffset >= mv->filesize) {
		return 0;
	}
	u32 left = (u32)(mv->filesize - mv->readOffset);
	if (len > left) {
		len = left;
	}
	memcpy(dst, (const u8 *)mv->romaddr + mv->readOffset, len);
	mv->readOffset += (s32)len;
	return len;
}

// [SECTION] walker

static const s32 s_Bitrates[2][16] = {
	// MPEG-2 (version bit 0), then MPEG-1, Layer III, kbit/s; 0 is free format.
	{ 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },
	{ 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 },
};
static const s32 s_Rates[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };

s32 mp3WalkerOpen(void)
{
	asistream *as = &g_AsiStream;
	asireadfn read = as->read ? as->read : func00038ba8;
	memset(as, 0, sizeof(*as));
	as->read = read;
	g_Mp3Vars.readOffset = 0;
	return 1;
}

static bool s_readByte(u8 *b)
{
	return g_AsiStream.read(b, 1, -1) == 1;
}

static void s_refuse(const asistream *as)
{
	mp3vars *mv = &g_Mp3Vars;
	if (!mv->refusedLogged) {
		mv->refusedLogged = 1;
		sysLogPrintf(LOG_WARNING,
				"MP3: voice line at 0x%llx (%d bytes) refused: first frame is MPEG-%d layer %d at %d Hz, not 576 "
				"samples at 22050 Hz",
				(unsigned long long)mv->romaddr, mv->filesize, as->version ? 1 : 2, 4 - as->layer, as->samplerate);
	}
}

s32 mp3WalkerStep(void)
{
	asistream *as = &g_AsiStream;
	for (;;) {
		// 1. The sync: 0xFF and a byte with its top four bits set.
		u8 a, b, c, d;
		if (!s_readByte(&a)) {
			return 0;
		}
		if (a != 0xFF) {
			continue;
		}
		if (!s_readByte(&b)) {
			return 0;
		}
		while (b == 0xFF) {
			// 0xFF 0xFF: the second may begin the sync itself.
			u8 next;
			if (!s_readByte(&next)) {
				return 0;
			}
			if ((next & 0xF0) != 0xF0) {
				b = next;
				break;
			}
			b = next;
			if (next != 0xFF) {
				break;
			}
		}
		if ((b & 0xF0) != 0xF0) {
			continue;
		}
		if (!s_readByte(&c) || !s_readByte(&d)) {
			return 0;
		}
		as->header[0] = a;
		as->header[1] = b;
		as->header[2] = c;
		as->header[3] = d;
		// 2. The fields after the twelve sync bits.
		as->version = (b >> 3) & 1;
		as->layer = (b >> 1) & 3;
		as->crctype = b & 1;
		as->bitrateindex = c >> 4;
		as->samplerateindex = (c >> 2) & 3;
		as->haspadding = (c >> 1) & 1;
		as->privatebit = c & 1;
		as->channelmode = d >> 6;
		as->modeext = (d >> 4) & 3;
		as->flag1 = (d >> 3) & 1;
		as->flag2 = (d >> 2) & 1;
		as->emphasis = d & 3;
		// 3. Invalid or free-format headers, and frames unlike the first, search again.
		if (as->bitrateindex == 15 || as->bitrateindex == 0 || as->samplerateindex == 3) {
			continue;
		}
		if (as->doneinitial &&
				(as->version != as->initialversion || as->layer != as->initiallayer ||
						as->crctype != as->initialcrctype || as->samplerateindex != as->initialsamplerateindex ||
						as->channelmode != as->initialchannelmode || as->flag2 != as->initialoriginal)) {
			continue;
		}
		// 4. Layer III only.
		if (as->layer != 1) {
			return 0;
		}
		// 5. Side information and frame length.
		as->numchannels = as->channelmode == 3 ? 1 : 2;
		as->numgranules = as->version ? 2 : 1;
		as->sidelen = as->version ? (as->numchannels == 1 ? 17 : 32) : (as->numchannels == 1 ? 9 : 17);
		as->bitrate = s_Bitrates[as->version][as->bitrateindex] * 1000;
		as->samplerate = s_Rates[as->version][as->samplerateindex];
		as->framelen = (as->version ? 144 : 72) * as->bitrate / as->samplerate + as->haspadding;
		s32 crclen = as->crctype == 0 ? 2 : 0;
		s32 rest = as->framelen - 4 - crclen - as->sidelen;
		if (rest < 0) {
			continue; // shorter than its own header and side information
		}
		if (!as->doneinitial) {
			if (as->version != 0 || as->samplerate != 22050) {
				s_refuse(as);
				return 0;
			}
			as->doneinitial = 1;
			as->initialversion = as->version;
			as->initiallayer = as->layer;
			as->initialcrctype = as->crctype;
			as->initialsamplerateindex = as->samplerateindex;
			as->initialchannelmode = as->channelmode;
			as->initialflag1 = as->flag1;
			as->initialoriginal = as->flag2;
		}
		u8 skip[32];
		if (crclen) {
			as->read(skip, 2, -1);
		}
		as->read(skip, (u32)as->sidelen, -1);
		// 6. The payload into the window, the upper half moving down when full.
		if (as->windowPos + (u32)rest > MP3_WINDOW_BYTES - 5) {
			memmove(as->window, as->window + MP3_WINDOW_BYTES / 2, MP3_WINDOW_BYTES / 2);
			as->windowPos = as->windowPos >= MP3_WINDOW_BYTES / 2 ? as->windowPos - MP3_WINDOW_BYTES / 2 : 0;
		}
		if (as->windowPos + (u32)rest > MP3_WINDOW_BYTES) {
			continue; // cannot happen with the tables above; kept as the bound
		}
		u32 got = as->read(as->window + as->windowPos, (u32)rest, -1);
		memset(as->window + as->windowPos + got, 0, (u32)rest - got);
		as->windowPos += (u32)rest;
		// 7. The next of the six blocks.
		as->blockIndex = (as->blockIndex + as->numchannels) % 6;
		as->frames++;
		return 1;
	}
}

// [SECTION] control

void mp3Init(ALHeap *heap)
{
	// The records are static: nothing to take from the heap.
	(void)heap;
	memset(&g_Mp3Vars, 0, sizeof(g_Mp3Vars));
	memset(&g_AsiStream, 0, sizeof(g_AsiStream));
	g_Mp3Vars.state = MP3STATE_IDLE;
	g_Mp3Vars.targetVolume = 32767;
	g_Mp3Vars.currentPan = 64;
	g_Mp3Vars.targetPan = 64;
	g_Mp3Vars.appliedpan = 64;
	g_Mp3Vars.dry = 32764;
	g_AsiStream.read = func00038ba8;
}

void mp3PlayFile(uintptr_t romaddr, s32 filesize)
{
	mp3vars *mv = &g_Mp3Vars;
	if (!g_AsiStream.read) {
		return;
	}
	mv->romaddr = romaddr;
	mv->filesize = filesize;
	mv->readOffset = 0;
	mv->rampTime = 0;
	mv->targetVolume = 32767;
	mv->delay = MP3_PULL_DELAY;
	mv->reset = 1;
	mv->refusedLogged = 0;
	mv->state = MP3STATE_STARTING;
}

void func00037f08(s32 volume, s32 ramp)
{
	g_Mp3Vars.targetVolume = volume < 0 ? 0 : volume > 32767 ? 32767 : volume;
	g_Mp3Vars.rampTime = ramp < 0 ? 0 : ramp;
}

void func00037f5c(s32 pan, s32 now)
{
	u8 p = (u8)(pan < 0 ? 0 : pan > 255 ? 255 : pan);
	g_Mp3Vars.targetPan = p;
	if (now) {
		g_Mp3Vars.currentPan = p;
	}
}

void func00037e1c(void)
{
	g_Mp3Vars.state = MP3STATE_STOPPED;
}

void func00037e38(void)
{
	if (g_Mp3Vars.state == MP3STATE_PLAYING) {
		g_Mp3Vars.state = MP3STATE_PAUSED;
	}
}

void func00037e68(void)
{
	if (g_Mp3Vars.state == MP3STATE_PAUSED) {
		g_Mp3Vars.state = MP3STATE_RESUMING;
		g_Mp3Vars.delay = MP3_PULL_DELAY;
	}
}

u32 func00037ea4(void)
{
	u32 s = g_Mp3Vars.state;
	return s == MP3STATE_PLAYING || s == MP3STATE_PAUSED || s == MP3STATE_STARTING || s == MP3STATE_RESUMING ? s : 0;
}

// [SECTION] pull

static void s_decodeFrame(void)
{
	mp3vars *mv = &g_Mp3Vars;
	asistream *as = &g_AsiStream;
	for (s32 ch = 0; ch < as->numchannels && ch < 2; ch++) {
		s32 blk = (as->blockIndex + ch) % 6;
		aPlayMP3Impl((const u8 *)mv->romaddr, (u32)mv->filesize, mv->blocks[blk], mv->reset);
		mv->reset = 0;
		mv->curBlock[ch] = blk;
	}
	mv->stereo = as->numchannels == 2;
}

static s16 s_gainReached(s16 ivol, s16 ratem, u16 ratel, s32 samples)
{
	return _getVol(ivol, samples, ratem, ratel);
}

static void s_volumePanUpdate(void)
{
	mp3vars *mv = &g_Mp3Vars;
	if (mv->appliedvol == mv->targetVolume && mv->appliedpan == mv->currentPan) {
		return;
	}
	if (mv->samples < mv->rampLength) {
		mv->ivol1 = s_gainReached(mv->ivol1, mv->ratem1, mv->ratel1, mv->samples);
		mv->ivol2 = s_gainReached(mv->ivol2, mv->ratem2, mv->ratel2, mv->samples);
	} else {
		mv->ivol1 = mv->target1 < 1 ? 1 : mv->target1;
		mv->ivol2 = mv->target2 < 1 ? 1 : mv->target2;
	}
	mv->appliedvol = (s16)mv->targetVolume;
	if (mv->appliedpan != mv->currentPan) {
		// Kept as requested; the speaker mode maps it at the set-up.
		mv->appliedpan = mv->currentPan;
		mv->surround = (mv->currentPan >> 7) & 1;
	}
	mv->samples = 0;
	mv->rampLength = (mv->rampTime + AUDIOCMD_FRAME_SAMPLES - 1) / AUDIOCMD_FRAME_SAMPLES * AUDIOCMD_FRAME_SAMPLES;
	mv->setup = 1;
}

/* The pan the mixer uses: the requested one mapped for the speaker mode. */
static s32 s_mixPan(void)
{
	u8 pan = (u8)g_Mp3Vars.appliedpan;
	if (var8009c340.headphone) {
		return ((pan >> 1) & 63) + 32;
	}
	if (var8009c340.mono) {
		return 64;
	}
	return pan & 127;
}

s32 mp3GetMixPan(void)
{
	return s_mixPan();
}

s32 func00037fc0(s32 nsamples, Acmd *cmd)
{
	mp3vars *mv = &g_Mp3Vars;
	if (nsamples <= 0 || nsamples > AUDIOCMD_FRAME_SAMPLES) {
		nsamples = AUDIOCMD_FRAME_SAMPLES;
	}

	// 1. Pan moves toward its target.
	if (mv->currentPan != mv->targetPan) {
		s32 d = (s32)mv->targetPan - mv->currentPan;
		mv->currentPan = (u8)(d > 2 ? mv->currentPan + 2 : d < -2 ? mv->currentPan - 2 : mv->targetPan);
	}

	// 2, 3. Starting and resuming wait their pulls.
	if (mv->state == MP3STATE_STARTING) {
		if (mv->delay) {
			mv->delay--;
		} else {
			mp3WalkerOpen();
			mv->state = MP3STATE_PLAYING;
			mv->setup = 1;
			mv->frameSamples = 0;
			mv->usedSamples = 0;
			memset(&mv->mixer, 0, sizeof(mv->mixer));
		}
	} else if (mv->state == MP3STATE_RESUMING) {
		if (mv->delay) {
			mv->delay--;
		} else {
			mv->state = MP3STATE_PLAYING;
		}
	}
	if (mv->state != MP3STATE_PLAYING) {
		return 0;
	}

	// 5, 6. The leftover of the current frame, then the next frame.
	s16 left[AUDIOCMD_FRAME_SAMPLES];
	s16 right[AUDIOCMD_FRAME_SAMPLES];
	s32 have = 0;
	if (mv->frameSamples < nsamples + mv->usedSamples) {
		s32 leftover = mv->frameSamples - mv->usedSamples;
		for (s32 i = 0; i < leftover && have < nsamples; i++, have++) {
			left[have] = mv->blocks[mv->curBlock[0]][mv->usedSamples + i];
			right[have] = mv->blocks[mv->curBlock[mv->stereo ? 1 : 0]][mv->usedSamples + i];
		}
		mv->usedSamples = 0;
		mv->frameSamples = 0;
		if (mp3WalkerStep()) {
			s_decodeFrame();
			mv->frameSamples = MP3_FRAME_SAMPLES;
		} else {
			mv->state = MP3STATE_STOPPED;
		}
	}
	while (have < nsamples) {
		if (mv->usedSamples < mv->frameSamples) {
			left[have] = mv->blocks[mv->curBlock[0]][mv->usedSamples];
			right[have] = mv->blocks[mv->curBlock[mv->stereo ? 1 : 0]][mv->usedSamples];
			mv->usedSamples++;
		} else {
			left[have] = 0;
			right[have] = 0;
		}
		have++;
	}

	// 7. Volume and pan.
	s_volumePanUpdate();

	// 8. Stereo enters the dry outputs unscaled.
	if (mv->stereo) {
		aLoadBufferImpl(left, DMEM_MAIN_LEFT, AUDIOCMD_FRAME_SAMPLES * 2);
		aLoadBufferImpl(right, DMEM_MAIN_RIGHT, AUDIOCMD_FRAME_SAMPLES * 2);
		return 1;
	}

	// 9. Mono through the envelope mixer.
	aLoadBufferImpl(left, DMEM_OUT, AUDIOCMD_FRAME_SAMPLES * 2);
	aClearBufferImpl(DMEM_MAIN_LEFT, AUDIOCMD_FRAME_SAMPLES * 2);
	aClearBufferImpl(DMEM_MAIN_RIGHT, AUDIOCMD_FRAME_SAMPLES * 2);
	if (mv->setup) {
		mv->setup = 0;
		s32 pan = s_mixPan();
		mv->target1 = (s16)((mv->appliedvol * n_eqpower[pan & 127]) >> 15);
		mv->target2 = (s16)((mv->appliedvol * n_eqpower[(~pan) & 127]) >> 15);
		mv->ratem1 = _getRate(mv->ivol1, mv->target1, mv->rampLength, &mv->ratel1);
		mv->ratem2 = _getRate(mv->ivol2, mv->target2, mv->rampLength, &mv->ratel2);
		aSetVolumeImpl(A_VOL | A_LEFT, mv->ivol1, mv->dry, mv->surround);
		aSetVolumeImpl(A_VOL, mv->target2, mv->ratem2, (s16)mv->ratel2);
		aSetVolumeImpl(0, mv->target1, mv->ratem1, (s16)mv->ratel1);
		aEnvMixerImpl(A_INIT, &mv->mixer, mv->ivol2);
	} else {
		aEnvMixerImpl(0, &mv->mixer, mv->ivol2);
	}
	mv->samples += AUDIOCMD_FRAME_SAMPLES;
	if (mv->samples > mv->rampLength) {
		mv->samples = mv->rampLength;
	}
	return 1;
}
