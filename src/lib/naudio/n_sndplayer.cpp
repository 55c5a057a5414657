/*
 * The sound-effect player (see lib/sndplayer.h).
 *
 * A sound effect is a bank sound whose key map bytes carry effect settings:
 * the following sound of its chain and the delay to it, a volume group, an
 * fx-mix boost and the repeating-chain and pitch-sweep flags. A start
 * allocates one state per sound of the chain; the newest (the chain's last)
 * is the caller's handle and carries flag 0x01. States are listed newest
 * first (`node.next` is the next older), so events sent to a handle are
 * passed on to the older states of its chain until the previous handle.
 *
 * At most `maxSounds` (48) states own a synthesizer voice. A start that
 * finds the limit reached retries twice, 33333 us apart, then cuts the
 * oldest ordinary voiced sound (1000 us fade) and starts 1001 us later.
 *
 * Everything is allocated by `n_alSndpNew`; nothing allocates afterwards.
 */
#include <string.h>

#include "audio.h"
#include "bootsvc.h"
#include "lib/sndplayer.h"

N_ALSndPlayer *g_SndPlayer;
s32 var8005f130;

static inline ALLink *s_link(sndstate *s)
{
	return s ? &s->node : nullptr;
}

static sndstate *s_allocHead; /* newest */
static sndstate *s_allocTail; /* oldest */
static sndstate *s_freeHead;
static void (*s_addRef)(ALSound *);
static void (*s_removeRef)(ALSound *);
/* The group table exists from the start so that file sounds keep their level
 * while no sound player is built (tests, "--no-sound"). */
static s16 s_groups[SNDP_NUM_GROUPS] = {
	0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
};

#define SNDP_RETRY_US 33333
#define SNDP_MAX_TIME 5500000
#define SNDP_CUT_US 1000

struct SndpMsg {
	sndstate *state;
	s32 data;
	s32 data2;
};

static void s_post(sndstate *s, s16 type, s32 data, s32 data2, ALMicroTime delta)
{
	N_ALEvent e;
	memset(&e, 0, sizeof(e));
	e.type = type;
	SndpMsg m = {s, data, data2};
	memcpy(e.msg.raw, &m, sizeof(m));
	n_alEvtqPostEvent(&g_SndPlayer->evtq, &e, delta, 0);
}

static SndpMsg s_msg(const N_ALEvent &e)
{
	SndpMsg m;
	memcpy(&m, e.msg.raw, sizeof(m));
	return m;
}

/* Removes queued events of state s (of `type`, or of every type for -1). */
static void s_removeEvents(sndstate *s, s32 type)
{
	ALEventQueue *q = &g_SndPlayer->evtq;
	ALLink *node = q->allocList.next;
	while (node) {
		ALLink *next = node->next;
		N_ALEventListItem *item = (N_ALEventListItem *)node;
		if (item->evt.type != AL_SNDP_TICK_EVT && s_msg(item->evt).state == s &&
				(type < 0 || item->evt.type == type)) {
			if (next) {
				((N_ALEventListItem *)next)->delta += item->delta;
			}
			alUnlink(node);
			alLink(node, &q->freeList);
		}
		node = next;
	}
}

// [SECTION] Formulas

static s16 s_vol(sndstate *s)
{
	u8 group = s->sound->keyMap->keyMin & 31;
	s64 g = s_groups[group < SNDP_NUM_GROUPS ? group : 0];
	s64 v = g * (((s64)s->envvol * s->vol * s->sound->sampleVolume) / 16129) / 32767 - 1;
	return (s16)(v < 0 ? 0 : v > 32767 ? 32767 : v);
}

static u8 s_pan(sndstate *s)
{
	s32 p = s->pan + s->sound->samplePan - 64;
	return (u8)(p < 0 ? 0 : p > 127 ? 127 : p);
}

static u8 s_fxmix(sndstate *s)
{
	s32 wet = (s->fxmix & 127) + (s->sound->keyMap->keyMax & 15) * 8;
	return (u8)((s->fxmix & 0x80) | (wet > 127 ? 127 : wet));
}

/* An envelope time scaled by the pitches; false when above 5.5 s. */
static bool s_time(sndstate *s, ALMicroTime t, ALMicroTime *out)
{
	f64 v = (f64)t / s->pitch / s->basepitch;
	if (!(v <= SNDP_MAX_TIME)) {
		return false;
	}
	// A negative envelope time or pitch from a damaged bank means "now".
	*out = v > 0 ? (ALMicroTime)v : 0;
	return true;
}

// [SECTION] States

static sndstate *s_allocState(ALSound *sound)
{
	sndstate *s = s_freeHead;
	if (!s) {
		return nullptr;
	}
	s_freeHead = (sndstate *)s->node.next;
	s->node.prev = nullptr;
	s->node.next = s_link(s_allocHead);
	if (s_allocHead) {
		s_allocHead->node.prev = &s->node;
	} else {
		s_allocTail = s;
	}
	s_allocHead = s;

	ALKeyMap *km = sound->keyMap;
	bool holding = sound->envelope->decayTime == -1;
	s->sound = sound;
	s->priority = (u8)(64 + (holding ? 1 : 0));
	s->state = 5;
	s->pitch = 1.0f;
	s->unk34 = 2;
	s->flags = (u8)((km->keyMax & 0xF0) | (holding ? 0x02 : 0));
	s->unk30 = nullptr;
	if (km->keyMax & 0x20) {
		s->basepitch = alCents2Ratio((km->keyBase - 60) * 100);
	} else {
		s->basepitch = alCents2Ratio(km->keyBase * 100 + km->detune - 6000);
	}
	s->fxmix = 0;
	s->fxbus = 0;
	s->pan = 64;
	s->vol = 0x7FFF;
	s->envvol = 0;
	s->endtime = 0;
	s->unk48 = 0;
	if (s_addRef) {
		s_addRef(sound);
	}
	return s;
}

static void s_freeState(sndstate *s)
{
	if (s->state == 0) {
		return;
	}
	if (s->flags & 0x04) {
		n_alSynStopVoice(&s->voice);
		n_alSynFreeVoice(&s->voice);
		var8005f130--;
	}
	sndstate *older = (sndstate *)s->node.next;
	sndstate *newer = (sndstate *)s->node.prev;
	if (newer) {
		newer->node.next = s_link(older);
	} else {
		s_allocHead = older;
	}
	if (older) {
		older->node.prev = s_link(newer);
	} else {
		s_allocTail = newer;
	}
	s->node.next = s_link(s_freeHead);
	s->node.prev = nullptr;
	s_freeHead = s;
	s->flags &= ~0x04;
	s->state = 0;
	if (s->unk30 && *s->unk30 == s) {
		*s->unk30 = nullptr;
	}
	if (s_removeRef) {
		s_removeRef(s->sound);
	}
	s_removeEvents(s, -1);
}

// [SECTION] Events

static void s_decay(sndstate *s)
{
	ALEnvelope *env = s->sound->envelope;
	ALMicroTime d;
	if (!s_time(s, env->decayTime, &d)) {
		s_freeState(s);
		return;
	}
	s->envvol = env->decayVolume;
	s->endtime = alTimeAdd(g_SndPlayer->curTime, d);
	n_alSynSetVol(&s->voice, s_vol(s), d);
	s_post(s, AL_SNDP_STOP_EVT, 0, 0, d);
	if (s->flags & 0x20) {
		f32 next = alCents2Ratio(s->sound->keyMap->detune) * s->pitch;
		s32 bits;
		memcpy(&bits, &next, sizeof(bits));
		s_post(s, AL_SNDP_PITCH_EVT, bits, 0, SNDP_RETRY_US);
	}
}

static void s_start(sndstate *s)
{
	N_ALSndPlayer *p = g_SndPlayer;
	ALEnvelope *env = s->sound->envelope;
	bool granted = false;
	if (var8005f130 < p->maxSounds || (s->flags & 0x10)) {
		ALVoiceConfig vc = {s->priority, s->fxbus, 0};
		granted = n_alSynAllocVoice(&s->voice, &vc) != 0;
	}
	if (granted) {
		ALMicroTime a;
		if (!s_time(s, env->attackTime, &a)) {
			n_alSynFreeVoice(&s->voice);
			s_freeState(s);
			return;
		}
		s->unk48 = 0;
		if (!(s->flags & 0x02)) {
			s64 dl = env->decayTime < SNDP_MAX_TIME ? env->decayTime : SNDP_MAX_TIME;
			s64 w = (s64)p->curTime + dl + 1000000;
			s->unk48 = w > 0x7FFFFFFF ? 0 : (s32)w;
		}
		s->flags |= 0x04;
		s->envvol = env->attackVolume;
		s->endtime = alTimeAdd(p->curTime, a);
		n_alSynStartVoiceParams(&s->voice, s->sound->wavetable, s->pitch * s->basepitch, s_vol(s), s_pan(s),
			s_fxmix(s), 0, 0.0f, 0, a);
		s->state = 1;
		var8005f130++;
		if (s->flags & 0x02) {
			return;
		}
		if (a != 0) {
			s_post(s, AL_SNDP_ENTERDECAY_EVT, 0, 0, a);
		} else {
			s_decay(s);
		}
		return;
	}
	if ((s->flags & 0x12) || s->unk34 > 0) {
		s->state = 4;
		s->unk34--;
		s_post(s, AL_SNDP_PLAY_EVT, 0, 0, SNDP_RETRY_US);
		return;
	}
	if (var8005f130 < p->maxSounds) {
		s_freeState(s);
		return;
	}
	for (sndstate *o = s_allocTail; o; o = (sndstate *)o->node.prev) {
		if ((o->flags & 0x12) || !(o->flags & 0x04) || o->state == 3) {
			continue;
		}
		o->state = 3;
		n_alSynSetVol(&o->voice, 0, SNDP_CUT_US);
		s_post(o, AL_SNDP_FREE_EVT, 0, 0, SNDP_CUT_US);
		s->unk34 = 2;
		s_post(s, AL_SNDP_PLAY_EVT, 0, 0, SNDP_CUT_US + 1);
		return;
	}
	s_freeState(s);
}

static void s_release(sndstate *s)
{
	if (s->state == 1) {
		s_removeEvents(s, AL_SNDP_ENTERDECAY_EVT);
		ALMicroTime r;
		// A holding sound has no release of its own: it stops at once.
		if ((s->flags & 0x02) || !s_time(s, s->sound->envelope->releaseTime, &r) || r == 0) {
			s_freeState(s);
			return;
		}
		n_alSynSetVol(&s->voice, 0, r);
		s_post(s, AL_SNDP_FREE_EVT, 0, 0, r);
		s->state = 2;
	} else if (s->state == 4 || s->state == 5) {
		s_freeState(s);
	}
}

static sndstate *s_startChain(s32 tag, s16 soundnum, u16 vol, u8 pan, f32 pitch, u8 fxmix, u8 fxbus,
	sndstate **handleptr);

static void s_event(sndstate *s, s16 type, s32 data, s32 data2)
{
	N_ALSndPlayer *p = g_SndPlayer;
	switch (type) {
	case AL_SNDP_PLAY_EVT:
		if (s->state == 4 || s->state == 5) {
			s_start(s);
		}
		break;
	case AL_SNDP_ENTERDECAY_EVT:
		if (!(s->flags & 0x02) && s->state == 1) {
			s_decay(s);
		}
		break;
	case AL_SNDP_STOP_EVT:
	case AL_SNDP_END_EVT:
		s_release(s);
		break;
	case AL_SNDP_DECAY_EVT:
		if (s->flags & 0x02) {
			s_release(s);
		}
		break;
	case AL_SNDP_PAN_EVT:
		s->pan = (u8)data;
		if (s->state == 1) {
			n_alSynSetPan(&s->voice, s_pan(s));
		}
		break;
	case AL_SNDP_VOL_EVT:
		s->vol = (s16)data;
		if (s->state == 1) {
			ALMicroTime t = alTimeSub(s->endtime, p->curTime);
			n_alSynSetVol(&s->voice, s_vol(s), t > 1000 ? t : 1000);
		}
		break;
	case AL_SNDP_PITCH_EVT:
		memcpy(&s->pitch, &data, sizeof(f32));
		if (s->state == 1) {
			n_alSynSetPitch(&s->voice, s->pitch * s->basepitch);
			if (s->flags & 0x20) {
				f32 next = alCents2Ratio(s->sound->keyMap->detune) * s->pitch;
				s32 bits;
				memcpy(&bits, &next, sizeof(bits));
				s_post(s, AL_SNDP_PITCH_EVT, bits, 0, SNDP_RETRY_US);
			}
		}
		break;
	case AL_SNDP_FREE_EVT:
		s_freeState(s);
		break;
	case AL_SNDP_FXMIX_EVT:
		s->fxmix = (u8)data;
		if (s->state == 1) {
			n_alSynSetFXMix(&s->voice, s_fxmix(s));
		}
		break;
	case AL_SNDP_SURROUND_EVT:
		s->fxmix = (u8)((s->fxmix & 0x7F) | (data & 0x80));
		if (s->state == 1) {
			n_alSynSetFXMix(&s->voice, s_fxmix(s));
		}
		break;
	case AL_SNDP_RESTART_EVT:
		if (s->flags & 0x10) {
			s_startChain(data2, (s16)data, (u16)s->vol, s->pan, s->pitch, s->fxmix, s->fxbus, s->unk30);
		}
		break;
	case AL_SNDP_GROUP_EVT:
		if (s->state == 1) {
			ALMicroTime r = 0;
			s_time(s, s->sound->envelope->releaseTime, &r);
			n_alSynSetVol(&s->voice, s_vol(s), r);
		}
		break;
	case AL_SNDP_FXBUS_EVT:
		s->fxbus = (u8)(data < n_syn->maxAuxBusses ? data : 0);
		if (s->state == 1) {
			s->voice.fxBus = s->fxbus;
		}
		break;
	default:
		break;
	}
}

/* Handles an event and passes it to the older states of the chain. */
static void s_handle(N_ALEvent *e)
{
	SndpMsg m = s_msg(*e);
	sndstate *s = m.state;
	s16 type = e->type;
	while (s) {
		sndstate *older = (sndstate *)s->node.next;
		if (s->state != 0) {
			s_event(s, type, m.data, m.data2);
		}
		if (type == AL_SNDP_PLAY_EVT || type == AL_SNDP_PITCH_EVT || type == AL_SNDP_ENTERDECAY_EVT ||
				type == AL_SNDP_FREE_EVT || type == AL_SNDP_RESTART_EVT) {
			break;
		}
		if (type == AL_SNDP_STOP_EVT) {
			type = AL_SNDP_DECAY_EVT;
		}
		if (!older || (older->flags & 0x01) || older->state == 0) {
			break;
		}
		s = older;
	}
}

static ALMicroTime s_voiceHandler(void *node)
{
	N_ALSndPlayer *p = (N_ALSndPlayer *)((ALPlayer *)node)->clientData;
	do {
		if (p->nextEvent.type == AL_SNDP_TICK_EVT) {
			n_alEvtqPostEvent(&p->evtq, &p->nextEvent, p->frameTime, 1);
		} else {
			s_handle(&p->nextEvent);
		}
		p->nextDelta = n_alEvtqNextEvent(&p->evtq, &p->nextEvent);
	} while (p->nextDelta == 0);
	p->curTime = alTimeAdd(p->curTime, p->nextDelta);
	return p->nextDelta;
}

// [SECTION] Public calls

void n_alSndpNew(ALSndpConfig *c)
{
	N_ALSndPlayer *p = (N_ALSndPlayer *)alHeapAlloc(c->heap, 1, sizeof(N_ALSndPlayer));
	memset(p, 0, sizeof(*p));
	g_SndPlayer = p;
	p->maxSounds = c->maxSounds;
	p->frameTime = 16000;
	p->sndState = (sndstate *)alHeapAlloc(c->heap, c->maxStates, sizeof(sndstate));
	s_allocHead = s_allocTail = s_freeHead = nullptr;
	var8005f130 = 0;
	for (s32 i = c->maxStates - 1; i >= 0; i--) {
		memset(&p->sndState[i], 0, sizeof(sndstate));
		p->sndState[i].node.next = s_link(s_freeHead);
		s_freeHead = &p->sndState[i];
	}
	N_ALEventListItem *items = (N_ALEventListItem *)alHeapAlloc(c->heap, c->maxEvents, sizeof(N_ALEventListItem));
	n_alEvtqNew(&p->evtq, items, c->maxEvents);
	s_addRef = nullptr;
	s_removeRef = nullptr;
	for (s32 i = 0; i < SNDP_NUM_GROUPS; i++) {
		s_groups[i] = 0x7FFF;
	}
	p->node.next = nullptr;
	p->node.handler = s_voiceHandler;
	p->node.clientData = p;
	n_alSynAddSndPlayer(&p->node);

	N_ALEvent tick;
	memset(&tick, 0, sizeof(tick));
	tick.type = AL_SNDP_TICK_EVT;
	n_alEvtqPostEvent(&p->evtq, &tick, p->frameTime, 1);
	p->nextDelta = n_alEvtqNextEvent(&p->evtq, &p->nextEvent);
}

static sndstate *s_startChain(s32 tag, s16 soundnum, u16 vol, u8 pan, f32 pitch, u8 fxmix, u8 fxbus,
	sndstate **handleptr)
{
	ALMicroTime t = 0;
	sndstate *last = nullptr;
	s32 restartNum = 0;
	ALMicroTime restartAt = -1;
	s32 num = soundnum;
	while (num != 0) {
		ALSound *sound = sndLoadSound((s16)num);
		sndstate *s = sound ? s_allocState(sound) : nullptr;
		if (!s) {
			break;
		}
		s32 p2 = s->pan + pan - 64;
		s->pan = (u8)(p2 < 0 ? 0 : p2 > 127 ? 127 : p2);
		s->vol = (s16)(((s32)s->vol * vol) >> 15);
		s->pitch = pitch;
		s->fxmix = fxmix;
		s->fxbus = fxbus;
		s->soundnum = (u16)num;
		s->unk48 = 0;
		ALKeyMap *km = sound->keyMap;
		ALMicroTime d = km->velocityMax * SNDP_RETRY_US;
		// Each sound starts when the delays of the sounds before it have
		// passed: the first at once, its follower after the first's delay.
		if (s->flags & 0x10) {
			s->flags &= ~0x10;
			restartNum = num;
			// A repeating chain without any delay would restart every
			// microsecond and hold the audio thread for ever (a bank from
			// a mod can say so); it waits one delay unit at least.
			restartAt = (t + d > 0 ? t + d : SNDP_RETRY_US) + 1;
		}
		s_post(s, AL_SNDP_PLAY_EVT, 0, 0, t + 1);
		last = s;
		t += d;
		num = km->velocityMin | ((km->keyMin >> 6) << 8);
	}
	if (last) {
		last->flags |= 0x01;
		last->unk30 = handleptr;
		if (restartAt >= 0) {
			last->flags |= 0x11;
			s_post(last, AL_SNDP_RESTART_EVT, restartNum, tag, restartAt);
		}
	}
	if (handleptr) {
		*handleptr = last;
	}
	return last;
}

sndstate *func00033820(s32 tag, s16 soundnum, u16 vol, u8 pan, f32 pitch, u8 fxmix, u8 fxbus, sndstate **handleptr)
{
	if (g_SndDisabled || !g_SndPlayer) {
		return nullptr;
	}
	if (soundnum == 0) {
		return nullptr;
	}
	return s_startChain(tag, soundnum, vol, pan, pitch, fxmix, fxbus, handleptr);
}

s32 sndGetState(sndstate *state)
{
	if (audioFileSoundOwnsHandle(state)) {
		return audioFileSoundGetState(state);
	}
	return state ? state->state : 0;
}

void audioStop(sndstate *state)
{
	if (!state) {
		return;
	}
	if (audioFileSoundOwnsHandle(state)) {
		audioFileSoundStop(state);
		return;
	}
	if (g_SndPlayer) {
		s_post(state, AL_SNDP_END_EVT, 0, 0, 0);
	}
}

void audioPostEvent(sndstate *state, s16 type, s32 data)
{
	if (!state) {
		return;
	}
	if (audioFileSoundOwnsHandle(state)) {
		audioFileSoundPostEvent(state, type, data);
		return;
	}
	if (g_SndPlayer) {
		s_post(state, type, data, 0, 0);
	}
}

s16 func00033ec4(u8 group)
{
	return group < SNDP_NUM_GROUPS ? s_groups[group] : 0;
}

void func00033f44(u8 group, s16 volume)
{
	if (group >= SNDP_NUM_GROUPS) {
		return;
	}
	s_groups[group] = volume;
	for (sndstate *s = s_allocHead; s; s = (sndstate *)s->node.next) {
		if ((s->sound->keyMap->keyMin & 31) == group) {
			s_post(s, AL_SNDP_GROUP_EVT, 0, 0, 0);
		}
	}
}

static void s_postToHandles(s16 type)
{
	for (sndstate *s = s_allocHead; s; s = (sndstate *)s->node.next) {
		if (s->flags & 0x01) {
			s->flags &= ~0x10;
			s_post(s, type, 0, 0, 0);
		}
	}
}

void func00033db0(void)
{
	if (g_SndPlayer) {
		s_postToHandles(AL_SNDP_FREE_EVT);
	}
}

void func00033dd8(void)
{
	if (g_SndPlayer) {
		s_postToHandles(AL_SNDP_END_EVT);
	}
}

sndstate *sndpGetHeadState(void)
{
	return s_allocHead;
}

ALMicroTime sndpGetCurTime(void)
{
	return g_SndPlayer ? g_SndPlayer->curTime : 0;
}

void sndpSetAddRefCallback(void (*fn)(ALSound *))
{
	s_addRef = fn;
}

void sndpSetRemoveRefCallback(void (*fn)(ALSound *))
{
	s_removeRef = fn;
}
