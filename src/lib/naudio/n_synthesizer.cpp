/*
 * The synthesizer driver: creation, the audio frame, client scheduling,
 * physical voice allocation with stealing, and the parameter setters.
 *
 * Sample time. `curSamples` is the time of the next sample to render; it
 * advances by 184 per block and wraps as a 32-bit counter, so every
 * comparison of two times is made on their wrapped difference. While a
 * client's callback runs, `paramSamples` is that client's call time rounded
 * down to 16, and every parameter posted then is due at that time (plus the
 * voice's hand-over offset after a steal).
 *
 * A frame: call every client whose time falls inside the frame, earliest
 * first (the most recently added first on a tie), then render the frame
 * block by block through the pull chain (n_bus.cpp), then return the voices
 * released during the frame to the free list.
 *
 * Index:
 *   [SECTION] Creation
 *   [SECTION] Frame
 *   [SECTION] Voices
 *   [SECTION] Parameters
 */
#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"

N_ALSynth *n_syn = nullptr;
N_ALGlobals *n_alGlobals = nullptr;

static inline s32 s_wrapAdd(s32 a, s32 b)
{
	return (s32)((u32)a + (u32)b);
}

static inline s32 s_wrapSub(s32 a, s32 b)
{
	return (s32)((u32)a - (u32)b);
}

// [SECTION] Creation

void n_alInit(N_ALGlobals *g, ALSynConfig *c)
{
	if (n_alGlobals) {
		return;
	}
	n_alGlobals = g;
	n_syn = &g->drvr;
	n_alSynNew(c);
}

void n_alSynNew(ALSynConfig *c)
{
	N_ALSynth *drvr = n_syn;
	ALHeap *hp = c->heap;

	drvr->head = nullptr;
	drvr->pFreeList.next = drvr->pFreeList.prev = nullptr;
	drvr->pAllocList.next = drvr->pAllocList.prev = nullptr;
	drvr->pLameList.next = drvr->pLameList.prev = nullptr;
	drvr->curSamples = 0;
	drvr->paramSamples = 0;
	drvr->numPVoices = c->maxPVoices;
	drvr->outputRate = c->outputRate;
	drvr->dma = c->dmaproc;
	drvr->heap = hp;
	drvr->paramList = nullptr;
	drvr->maxOutSamples = N_AL_BLOCK_SAMPLES;
	drvr->sv_dramout = nullptr;
	drvr->sv_first = 1;

	s32 buses = c->maxFXbusses;
	if (buses < 1) {
		buses = 1;
	}
	if (buses > 2) {
		buses = 2;
	}
	drvr->maxAuxBusses = buses;
	drvr->auxBus = (N_ALAuxBus *)alHeapAlloc(hp, buses, sizeof(N_ALAuxBus));
	for (s32 i = 0; i < buses; i++) {
		N_ALAuxBus *bus = &drvr->auxBus[i];
		bus->sourceCount = 0;
		bus->maxSources = c->maxPVoices;
		bus->sources = (N_PVoice **)alHeapAlloc(hp, c->maxPVoices, sizeof(N_PVoice *));
		bus->fx = c->fxTypes[i] ? n_alSynAllocFX((s16)i, c, hp) : nullptr;
		bus->unk44.cutoff = 0;
		bus->unk44.dirty = 0;
	}

	drvr->mainBus = (N_ALMainBus *)alHeapAlloc(hp, 1, sizeof(N_ALMainBus));
	drvr->mainBus->handler = n_alFxPull;

	N_PVoice *voices = (N_PVoice *)alHeapAlloc(hp, c->maxPVoices, sizeof(N_PVoice));
	for (s32 i = 0; i < c->maxPVoices; i++) {
		N_PVoice *pv = &voices[i];
		alLink(&pv->node, &drvr->pFreeList);
		pv->vvoice = nullptr;
		n_alPVoiceInit(pv, drvr->dma);
		for (s32 b = 0; b < buses; b++) {
			N_ALAuxBus *bus = &drvr->auxBus[b];
			if (bus->sourceCount < bus->maxSources) {
				bus->sources[bus->sourceCount++] = pv;
			}
		}
	}

	ALParamRecord *params = (ALParamRecord *)alHeapAlloc(hp, c->maxUpdates, sizeof(ALParamRecord));
	for (s32 i = 0; i < c->maxUpdates; i++) {
		params[i].param.next = drvr->paramList;
		drvr->paramList = &params[i].param;
	}
}

void n_alSynAddSeqPlayer(ALPlayer *client)
{
	client->samplesLeft = n_syn->curSamples;
	client->next = n_syn->head;
	n_syn->head = client;
}

void n_alSynAddSndPlayer(ALPlayer *client)
{
	n_alSynAddSeqPlayer(client);
}

s32 _timeToSamplesNoRound(s32 micros)
{
	f64 tmp = (f64)((f32)micros * (f32)n_syn->outputRate) / 1000000.0 + 0.5;
	return (s32)tmp;
}

s32 _timeToSamples(s32 micros)
{
	return _timeToSamplesNoRound(micros) & ~0xF;
}

// [SECTION] Frame

static ALPlayer *s_nextClient(void)
{
	ALPlayer *best = nullptr;
	s32 bestDelta = 0;
	for (ALPlayer *cl = n_syn->head; cl; cl = cl->next) {
		s32 d = s_wrapSub(cl->samplesLeft, n_syn->curSamples);
		if (!best || d < bestDelta) {
			best = cl;
			bestDelta = d;
		}
	}
	return best;
}

Acmd *n_alAudioFrame(Acmd *cmdList, s32 *cmdLen, s16 *outBuf, s32 outLen)
{
	*cmdLen = 0;
	if (!n_syn->head) {
		return cmdList;
	}

	for (ALPlayer *client = s_nextClient();
		 s_wrapSub(client->samplesLeft, n_syn->curSamples) < outLen; client = s_nextClient()) {
		n_syn->paramSamples = client->samplesLeft & ~0xF;
		ALMicroTime us = client->handler(client);
		client->samplesLeft = s_wrapAdd(client->samplesLeft, _timeToSamplesNoRound(us));
	}
	n_syn->paramSamples &= ~0xF;

	// Whole blocks only: a partial block would be written past the buffer.
	for (s32 blocks = outLen / N_AL_BLOCK_SAMPLES; blocks > 0; blocks--) {
		n_syn->sv_dramout = outBuf;
		n_alSavePull(n_syn->curSamples);
		outBuf += N_AL_BLOCK_SAMPLES * 2;
		n_syn->curSamples = s_wrapAdd(n_syn->curSamples, N_AL_BLOCK_SAMPLES);
	}

	ALLink *ln;
	while ((ln = n_syn->pLameList.next) != nullptr) {
		alUnlink(ln);
		alLink(ln, &n_syn->pFreeList);
	}
	return cmdList;
}

// [SECTION] Voices

void _n_freePVoice(N_PVoice *pv)
{
	alUnlink(&pv->node);
	alLink(&pv->node, &n_syn->pLameList);
}

// Returns 1 when the voice was stolen; *out is null when none could be had.
static s32 s_allocatePVoice(N_PVoice **out, s16 priority)
{
	ALLink *dl = n_syn->pLameList.next;
	if (!dl) {
		dl = n_syn->pFreeList.next;
	}
	if (dl) {
		alUnlink(dl);
		alLink(dl, &n_syn->pAllocList);
		*out = (N_PVoice *)dl;
		return 0;
	}

	// Newest first; each later match of no higher priority replaces the
	// choice, so the lowest priority wins and among equals the oldest.
	*out = nullptr;
	for (dl = n_syn->pAllocList.next; dl; dl = dl->next) {
		N_PVoice *pv = (N_PVoice *)dl;
		if (pv->vvoice && pv->vvoice->priority <= priority && pv->offset == 0) {
			*out = pv;
			priority = pv->vvoice->priority;
		}
	}
	return *out != nullptr;
}

static ALParam *s_takeParam(void)
{
	ALParam *p = n_syn->paramList;
	if (p) {
		n_syn->paramList = p->next;
		p->next = nullptr;
	}
	return p;
}

s32 n_alSynAllocVoice(N_ALVoice *voice, ALVoiceConfig *vc)
{
	voice->priority = vc->priority;
	voice->unityPitch = vc->unityPitch;
	voice->table = nullptr;
	voice->fxBus = vc->fxBus;
	voice->state = 0;
	voice->pvoice = nullptr;

	N_PVoice *pv;
	s32 stolen = s_allocatePVoice(&pv, vc->priority);
	if (!pv) {
		return 0;
	}

	if (!stolen) {
		pv->offset = 0;
		pv->vvoice = voice;
		voice->pvoice = pv;
		return 1;
	}

	// The old sound fades out, then stops; everything of the new owner is
	// posted N_AL_STEAL_OFFSET samples late, after the fade.
	pv->offset = N_AL_STEAL_OFFSET;
	if (pv->vvoice) {
		pv->vvoice->pvoice = nullptr;
	}
	pv->vvoice = voice;
	voice->pvoice = pv;

	ALParam *update = s_takeParam();
	if (update) {
		update->delta = n_syn->paramSamples;
		update->type = AL_FILTER_SET_VOLUME;
		update->data.d.i = 0;
		update->moredata.i = N_AL_STEAL_RAMP;
		n_alEnvmixerParam(pv, AL_FILTER_ADD_UPDATE, update);
	}
	update = s_takeParam();
	if (update) {
		update->delta = s_wrapAdd(n_syn->paramSamples, N_AL_STEAL_OFFSET);
		update->type = AL_FILTER_STOP_VOICE;
		n_alEnvmixerParam(pv, AL_FILTER_ADD_UPDATE, update);
	}
	return 1;
}

void n_alSynFreeVoice(N_ALVoice *voice)
{
	N_PVoice *pv = voice->pvoice;
	if (!pv) {
		return;
	}
	if (pv->offset) {
		ALParam *update = s_takeParam();
		if (update) {
			update->delta = s_wrapAdd(n_syn->paramSamples, pv->offset);
			update->type = AL_FILTER_FREE_VOICE;
			update->data.pvoice = pv;
			n_alEnvmixerParam(pv, AL_FILTER_ADD_UPDATE, update);
		}
	} else {
		_n_freePVoice(pv);
	}
	voice->pvoice = nullptr;
}

void n_alSynSetPriority(N_ALVoice *voice, s16 priority)
{
	voice->priority = priority;
}

// [SECTION] Parameters

// A record for the voice's physical voice, due now (plus its hand-over
// offset); null when the voice has none or the pool is empty.
static ALParam *s_newParam(N_ALVoice *voice, s16 type)
{
	if (!voice->pvoice) {
		return nullptr;
	}
	ALParam *p = s_takeParam();
	if (p) {
		p->delta = s_wrapAdd(n_syn->paramSamples, voice->pvoice->offset);
		p->type = type;
	}
	return p;
}

static void s_post(N_ALVoice *voice, ALParam *p)
{
	n_alEnvmixerParam(voice->pvoice, AL_FILTER_ADD_UPDATE, p);
}

void n_alSynStartVoiceParams(N_ALVoice *voice, ALWaveTable *w, f32 pitch, s16 vol, u8 pan, u8 fxmix,
	u8 filterType, f32 filterFreq, u8 lowpass, ALMicroTime t)
{
	ALParam *p = s_newParam(voice, AL_FILTER_START_VOICE_ALT);
	if (!p) {
		return;
	}
	ALStartParamAlt *s = (ALStartParamAlt *)p;
	s->unity = voice->unityPitch;
	s->pitch = pitch;
	s->volume = vol;
	s->pan = pan;
	s->fxMix = fxmix;
	s->unk14 = lowpass;
	s->unk15 = filterType;
	s->unk18 = filterFreq;
	s->samples = _timeToSamples(t);
	s->wave = w;
	s_post(voice, p);
}

void n_alSynStopVoice(N_ALVoice *voice)
{
	ALParam *p = s_newParam(voice, AL_FILTER_STOP_VOICE);
	if (p) {
		s_post(voice, p);
	}
}

void n_alSynSetVol(N_ALVoice *voice, s16 vol, ALMicroTime t)
{
	ALParam *p = s_newParam(voice, AL_FILTER_SET_VOLUME);
	if (p) {
		p->data.d.i = vol;
		p->moredata.i = _timeToSamples(t);
		s_post(voice, p);
	}
}

void n_alSynSetPan(N_ALVoice *voice, u8 pan)
{
	ALParam *p = s_newParam(voice, AL_FILTER_SET_PAN);
	if (p) {
		p->data.d.i = pan;
		s_post(voice, p);
	}
}

void n_alSynSetPitch(N_ALVoice *voice, f32 ratio)
{
	ALParam *p = s_newParam(voice, AL_FILTER_SET_PITCH);
	if (p) {
		p->data.d.f = ratio;
		s_post(voice, p);
	}
}

void n_alSynSetFXMix(N_ALVoice *voice, u8 fxmix)
{
	ALParam *p = s_newParam(voice, AL_FILTER_SET_FXAMT);
	if (p) {
		p->data.d.i = fxmix;
		s_post(voice, p);
	}
}

void n_alSynFilter11(N_ALVoice *voice, u8 amount)
{
	ALParam *p = s_newParam(voice, AL_FILTER_SET_LOWPASS);
	if (p) {
		p->data.d.i = amount;
		s_post(voice, p);
	}
}

void n_alSynFilter12(N_ALVoice *voice, u8 type)
{
	ALParam *p = s_newParam(voice, AL_FILTER_SET_FILTERTYPE);
	if (p) {
		p->data.d.i = type;
		s_post(voice, p);
	}
}

void n_alSynFilter13(N_ALVoice *voice, f32 freq)
{
	ALParam *p = s_newParam(voice, AL_FILTER_SET_FILTERFREQ);
	if (p) {
		p->data.d.f = freq;
		s_post(voice, p);
	}
}
