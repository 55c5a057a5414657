/*
 * Start-up of the sound system (`sndInit`) and the per-frame hooks that
 * belong with it.
 *
 * Order: the "-nomp3" switch; nothing more with "--no-sound". The audio
 * heap (762880 bytes of the permanent pool) holds everything built here:
 * the synthesizer, the three sequence players with their sequence buffers,
 * the sound player and the MP3 stream. The effect bank's first instrument
 * gives the sound numbers (sound n is its sound n - 1); the music bank's
 * first bank is what the sequence players play; the sequence table keeps
 * each sequence's address. Nothing allocates after this.
 */
#include <string.h>

#include "bootsvc.h"
#include "framesvc.h"
#include "system.h"
#include "lib/audiodma.h"
#include "lib/audiomgr.h"
#include "lib/memp.h"
#include "lib/mp3.h"
#include "lib/osc.h"
#include "lib/seqplayer.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/snd.h"
#include "lib/speaker.h"
#include "lib/vars.h"

#define SND_HEAP_SIZE 762880
#define SND_CUSTOM_START 1546

s32 g_SndMp3Enabled = 1;
s32 g_SndMaxFxBusses = 2;
s32 g_NumSounds;
s32 g_SoundMode = 1;
s32 var80095200;
ALBank *var80095204;
ALHeap g_SndHeap;
seqinstance g_SeqInstances[3];
u32 g_SeqBufferSize = 0x4800;
u8 *g_SeqTableBase;
u16 g_SeqTableCount;
u32 g_SeqTableSize;

static ALSynConfig s_SynConfig;

/* The ROM's audio segments. Weak references: programs built without the ROM
 * import (tools, tests of the audio library alone) start without banks. */
#define SND_SEGMENT(n) \
	extern "C" u8 *_##n##SegmentRomStart __attribute__((weak)); \
	extern "C" u8 *_##n##SegmentRomEnd __attribute__((weak));
SND_SEGMENT(sfxctl)
SND_SEGMENT(sfxtbl)
SND_SEGMENT(seqctl)
SND_SEGMENT(seqtbl)
SND_SEGMENT(sequences)
#undef SND_SEGMENT
#define SND_SEG_START(n) (&_##n##SegmentRomStart ? _##n##SegmentRomStart : nullptr)
#define SND_SEG_END(n) (&_##n##SegmentRomEnd ? _##n##SegmentRomEnd : nullptr)

/* Makes a bank file in the ROM ready; its first bank, or null. */
static ALBank *s_readBank(const char *what, u8 *ctl, u8 *ctlEnd, u8 *tbl, u8 *tblEnd)
{
	if (!ctl || ctlEnd <= ctl) {
		sysLogPrintf(LOG_WARNING, "SND: no %s bank in the ROM", what);
		return nullptr;
	}
	ALBankFile *file = (ALBankFile *)ctl;
	u32 tblSize = tbl && tblEnd > tbl ? (u32)(tblEnd - tbl) : 0;
	if (!alBnkfNew(file, (u32)(ctlEnd - ctl), tbl, tblSize) || file->bankCount < 1 || !file->bankArray[0]) {
		sysLogPrintf(LOG_WARNING, "SND: %s bank refused", what);
		return nullptr;
	}
	if (tblSize) {
		admaAddSource(tbl, tblSize);
	}
	return file->bankArray[0];
}

void sndSetSoundMode(s32 mode)
{
	static const s32 speaker[4] = {1, 2, 3, 4};
	g_SoundMode = mode;
	speakersSetMode(speaker[mode >= 0 && mode < 4 ? mode : 1]);
	speaker00034104(0, 4);
	for (s32 b = 1; b < g_SndMaxFxBusses; b++) {
		if (mode >= 1 && mode <= 3) {
			speaker00034104(b, 4);
		}
	}
}

void sndInit(void)
{
	g_Vars.langfilteron = 0;
	g_SndMp3Enabled = sysArgCheck("-nomp3") ? 0 : 1;
	g_SndMaxFxBusses = 2;
	if (g_SndDisabled) {
		return;
	}

	u8 *heap = (u8 *)mempAlloc(SND_HEAP_SIZE, MEMPOOL_PERMANENT);
	if (!heap) {
		sysFatalError("SND: cannot allocate the audio heap (%d bytes from the permanent pool)", SND_HEAP_SIZE);
	}
	memset(heap, 0, SND_HEAP_SIZE);
	alHeapInit(&g_SndHeap, heap, SND_HEAP_SIZE);

	// Effect bank: the first instrument's sounds are the sound numbers.
	g_NumSounds = 0;
	ALBank *sfx = s_readBank("effect", SND_SEG_START(sfxctl), SND_SEG_END(sfxctl), SND_SEG_START(sfxtbl),
		SND_SEG_END(sfxtbl));
	ALInstrument *inst = sfx && sfx->instCount > 0 ? sfx->instArray[0] : nullptr;
	if (inst) {
		g_NumSounds = inst->soundCount + 1;
		if (inst->soundCount > SND_CUSTOM_START - 1) {
			sysLogPrintf(LOG_WARNING, "SND: bank soundCount %d overlaps SND_CUSTOM_START %d -- custom sfx slots collide",
				g_NumSounds, SND_CUSTOM_START);
		}
		sndSetEffectSounds(inst->soundArray, inst->soundCount);
	}

	var80095200 = -1;
	var80095204 = s_readBank("music", SND_SEG_START(seqctl), SND_SEG_END(seqctl), SND_SEG_START(seqtbl),
		SND_SEG_END(seqtbl));

	// Sequence table (made native by the import): count, pad, then
	// (address, lengths) entries of 8 bytes.
	g_SeqTableBase = nullptr;
	g_SeqTableCount = 0;
	g_SeqTableSize = 0;
	u8 *seqs = SND_SEG_START(sequences);
	u8 *seqsEnd = SND_SEG_END(sequences);
	u32 seqsLen = seqs && seqsEnd > seqs ? (u32)(seqsEnd - seqs) : 0;
	if (seqsLen >= 4) {
		u16 count;
		memcpy(&count, seqs, 2);
		if ((u64)4 + (u64)count * 8 <= seqsLen) {
			g_SeqTableBase = seqs;
			g_SeqTableCount = count;
			g_SeqTableSize = seqsLen;
		} else {
			sysLogPrintf(LOG_WARNING, "SND: sequence table of %u bytes cannot hold %u entries", seqsLen, count);
		}
	}

	memset(&s_SynConfig, 0, sizeof(s_SynConfig));
	s_SynConfig.maxVVoices = 96;
	s_SynConfig.maxPVoices = 64;
	s_SynConfig.maxUpdates = 64;
	s_SynConfig.maxFXbusses = g_SndMaxFxBusses;
	s_SynConfig.dmaproc = nullptr;
	s_SynConfig.outputRate = 0;
	s_SynConfig.heap = &g_SndHeap;
	s_SynConfig.fxTypes[0] = 6;
	s_SynConfig.fxTypes[1] = 6;
	amgrCreate(&s_SynConfig);

	if (g_SndMp3Enabled) {
		mp3Init(&g_SndHeap);
		func00037f08(32767, 1);
		func00037f5c(0, 1);
	}

	for (s32 i = 0; i < 3; i++) {
		seqInit(&g_SeqInstances[i]);
	}

	ALSndpConfig sc = {64, 64, 48, &g_SndHeap, 9};
	n_alSndpNew(&sc);
	sndpSetAddRefCallback(sndAddRef);
	sndpSetRemoveRefCallback(sndRemoveRef);
	amgrStartThread();
	sndSetSoundMode(g_SoundMode);

	sysLogPrintf(LOG_NOTE, "SND: sound system ready: %d sounds, %d sequences, voice lines %s, %d bytes of audio heap used",
		g_NumSounds, g_SeqTableCount, g_SndMp3Enabled ? "on" : "off", (s32)(g_SndHeap.cur - g_SndHeap.base));
}

void seqInit(seqinstance *seq)
{
	ALSeqpConfig c = {};
	c.maxVoices = 44;
	c.maxEvents = 64;
	c.maxChannels = 16;
	c.heap = &g_SndHeap;
	func00030c98(&c);
	seq->seqp = (N_ALCSPlayer *)alHeapAlloc(&g_SndHeap, 1, sizeof(N_ALCSPlayer));
	n_alCSPNew(seq->seqp, &c);
	seq->data = (u8 *)alHeapAlloc(&g_SndHeap, 1, g_SeqBufferSize);
	seq->volume = 0x7FFF;
	seq->tracknum = -1;
	if (var80095204) {
		n_alCSPSetBank(seq->seqp, var80095204);
	}
}

void sndHandleRetrace(void)
{
}
