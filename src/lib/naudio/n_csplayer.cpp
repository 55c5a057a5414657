/*
 * The compact-MIDI sequence player (see lib/seqplayer.h).
 *
 * Everything happens in the callback: the synthesizer calls it at the time
 * of the event taken off the queue last (`nextEvent`); it handles that
 * event and every further one due at the same time, then returns the time
 * to the next. The queue's times are therefore relative to `curTime` both
 * inside the callback and between callbacks, when the public calls post.
 *
 * Voice records: 44 per player, in-use records listed oldest first. A
 * record lives from its note-on until its note-end event (release + 32 ms)
 * or until a stop cuts it; every event that names a record (note end,
 * envelope step, oscillator updates) is removed before the record is
 * reused, so no late event reaches a recycled record.
 *
 * Index:
 *   [SECTION] Queue helpers
 *   [SECTION] Voices
 *   [SECTION] Channels
 *   [SECTION] MIDI
 *   [SECTION] Callback
 *   [SECTION] Public calls
 */
#include <string.h>

#include "lib/seqplayer.h"
#include "lib/osc.h"

/* Payload of the player's own events, laid over the event's bytes. */
struct SeqpMsg {
	// Null for events that concern the whole player. s_handle decodes every event through s_msg,
	// MIDI ones included, so the fields mean something only when the event's type says this layout
	// was written.
	N_ALVoiceState *vs;
	s32 a; /* note end: -; envelope: time; oscillators: - ; volume: vol */
	s32 b; /* envelope: level; vibrato: channel */
	void *p; /* sequence, bank or oscillator */
};
static_assert(sizeof(SeqpMsg) <= sizeof(((N_ALEvent *)nullptr)->msg), "payload fits the event");

// Both in microseconds. A voice faded by a stop is released over 50000 and its record comes back
// after 50000 + 32000 = 82000.
#define SEQP_STOP_RELEASE 50000
#define SEQP_NOTE_END_EXTRA 32000

static void s_post(N_ALCSPlayer *p, s16 type, const SeqpMsg &m, ALMicroTime delta)
{
	N_ALEvent e;
	memset(&e, 0, sizeof(e));
	e.type = type;
	memcpy(e.msg.raw, &m, sizeof(m));
	n_alEvtqPostEvent(&p->evtq, &e, delta, 0);
}

static SeqpMsg s_msg(const N_ALEvent &e)
{
	SeqpMsg m;
	memcpy(&m, e.msg.raw, sizeof(m));
	return m;
}

// The event is cleared first, so the duration stays 0: a note-on sent this way gets no automatic
// note-off and sounds until one is sent or the player stops.
static void s_postMidi(N_ALCSPlayer *p, s16 type, u8 status, u8 b1, u8 b2, ALMicroTime delta)
{
	N_ALEvent e;
	memset(&e, 0, sizeof(e));
	e.type = type;
	e.msg.midi.status = status;
	e.msg.midi.byte1 = b1;
	e.msg.midi.byte2 = b2;
	n_alEvtqPostEvent(&p->evtq, &e, delta, 0);
}

// Each item's delta counts from the item before it, so a removed item hands its delta to its
// successor: with 300, 200, 500, removing the middle one leaves 300, 700. The removed item keeps
// its own delta, which the callers still subtract from their running time.
static void s_unlinkItem(ALEventQueue *q, N_ALEventListItem *item)
{
	if (item->node.next) {
		((N_ALEventListItem *)item->node.next)->delta += item->delta;
	}
	alUnlink(&item->node);
	alLink(&item->node, &q->freeList);
}

/* Removes every queued event of `type` naming voice record vs; returns the
 * due time of the last removed one (-1 when none). */
static ALMicroTime s_removeVoiceEvents(N_ALCSPlayer *p, s16 type, N_ALVoiceState *vs)
{
	ALMicroTime at = 0, found = -1;
	ALLink *node = p->evtq.allocList.next;
	while (node) {
		// Read before the unlink, because linking the item into the free list rewrites its node.
		ALLink *next = node->next;
		N_ALEventListItem *item = (N_ALEventListItem *)node;
		at += item->delta;
		if (item->evt.type == type && s_msg(item->evt).vs == vs) {
			found = at;
			s_unlinkItem(&p->evtq, item);
			at -= item->delta; // its delta now lies in the next item's

		}
		node = next;
	}
	return found;
}

/* When the note-end event of vs is due, or -1. */
static ALMicroTime s_noteEndDue(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	ALMicroTime at = 0;
	for (ALLink *node = p->evtq.allocList.next; node; node = node->next) {
		N_ALEventListItem *item = (N_ALEventListItem *)node;
		at += item->delta;
		if (item->evt.type == AL_NOTE_END_EVT && s_msg(item->evt).vs == vs) {
			return at;
		}
	}
	return -1;
}

// [SECTION] Voices

static s16 s_vsVol(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	ALChanState *c = &p->chanState[vs->channel];
	// With 127 for tremelo, velocity and envGain this is 2048383 >> 6 = 32005. Sample and channel
	// volume of 127 with player volume 32767 make b 32257, and the result is 31505, which fits
	// s16.
	u32 a = ((u32)vs->tremelo * vs->velocity * vs->envGain) >> 6;
	u32 b = ((u32)vs->sound->sampleVolume * (u32)(u16)p->vol * c->vol) >> 14;
	// 255 means no channel fade and skips the scaling altogether; 128 halves b.
	if (c->unk0d != 255) {
		b = (b * c->unk0d + 1) >> 8;
	}
	return (s16)((a * b) >> 15);
}

// Both pans are centred on 64, so one centre is subtracted: 64 and 64 give 64, while 100 and 100
// give 136, held at 127.
static u8 s_vsPan(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	s32 pan = p->chanState[vs->channel].pan + vs->sound->samplePan - 64;
	return (u8)(pan < 0 ? 0 : pan > 127 ? 127 : pan);
}

// Time left in the current envelope segment, so a volume change made midway still arrives when the
// segment ends. Once the segment is over, the change takes 1000 microseconds.
static ALMicroTime s_vsDelta(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	ALMicroTime d = alTimeSub(vs->envEndTime, p->curTime);
	return d < 0 ? 1000 : d;
}

static f32 s_vsPitch(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	// All three are ratios, so multiplying them adds up their cents.
	return vs->vibrato * vs->pitch * p->chanState[vs->channel].pitchBend;
}

// Bit 1 of flags says oscState holds a live tremolo oscillator, bit 2 the same for oscState2 and
// vibrato. The queued update goes first because it carries the oscillator's pointer; clearing the
// bit makes a second call do nothing.
static void s_stopOscs(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	if (vs->flags & 1) {
		s_removeVoiceEvents(p, AL_TREM_OSC_EVT, vs);
		if (p->stopOsc) {
			p->stopOsc(vs->oscState);
		}
		vs->flags &= ~1;
	}
	if (vs->flags & 2) {
		s_removeVoiceEvents(p, AL_VIB_OSC_EVT, vs);
		if (p->stopOsc) {
			p->stopOsc(vs->oscState2);
		}
		vs->flags &= ~2;
	}
}

// Takes a free record and appends it at the tail, which keeps the in-use list oldest first. When
// none is free, or unk89 has reached the limit in unk88, it returns null; no sounding voice is
// taken over.
static N_ALVoiceState *s_mapVoice(N_ALCSPlayer *p, u8 key, u8 vel, u8 channel)
{
	N_ALVoiceState *vs = p->vFreeList;
	if (!vs || p->unk89 >= p->unk88) {
		return nullptr;
	}
	p->vFreeList = vs->next;
	vs->next = nullptr;
	if (p->vAllocTail) {
		p->vAllocTail->next = vs;
	} else {
		p->vAllocHead = vs;
	}
	p->vAllocTail = vs;
	vs->key = key;
	vs->velocity = vel;
	vs->channel = channel;
	vs->voice.clientPrivate = vs;
	p->unk89++;
	return vs;
}

static void s_unmapVoice(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	N_ALVoiceState *prev = nullptr;
	for (N_ALVoiceState *v = p->vAllocHead; v; prev = v, v = v->next) {
		if (v != vs) {
			continue;
		}
		if (prev) {
			prev->next = v->next;
		} else {
			p->vAllocHead = v->next;
		}
		// Without this the next s_mapVoice would append behind a record that is already free. When
		// the last voice leaves, prev is null and head and tail are both null again.
		if (p->vAllocTail == v) {
			p->vAllocTail = prev;
		}
		v->next = p->vFreeList;
		p->vFreeList = v;
		p->unk89--;
		return;
	}
}

/* Stops the synthesizer voice and returns the record, with every event that
 * names it. */
static void s_killVoice(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	// Unmapping comes last: it overwrites the record's next link and offers the record for reuse,
	// so everything that refers to it must be gone by then.
	n_alSynStopVoice(&vs->voice);
	n_alSynFreeVoice(&vs->voice);
	s_stopOscs(p, vs);
	s_removeVoiceEvents(p, AL_NOTE_END_EVT, vs);
	s_removeVoiceEvents(p, AL_SEQP_ENV_EVT, vs);
	s_unmapVoice(p, vs);
}

// Starts the fade to silence and queues the event that returns the record. A caller that releases
// a voice a second time must first remove the earlier note-end event, as s_stopping does, or two
// of them would name the same record.
static void s_releaseVoice(N_ALCSPlayer *p, N_ALVoiceState *vs, ALMicroTime t)
{
	// In phase 0 the step that follows the attack is still queued and would raise the volume again
	// during the release. In later phases it has already been handled.
	if (vs->envPhase == 0) {
		s_removeVoiceEvents(p, AL_SEQP_ENV_EVT, vs);
	}
	// With velocity and envGain both zero, s_vsVol gives 0 for this voice whatever else changes.
	// Key or channel pressure may overwrite the velocity afterwards, but envGain still holds the
	// product at zero.
	vs->velocity = 0;
	vs->envPhase = 3;
	vs->envGain = 0;
	vs->envEndTime = alTimeAdd(p->curTime, t);
	n_alSynSetPriority(&vs->voice, 0);
	n_alSynSetVol(&vs->voice, 0, t);
	SeqpMsg m = {vs, 0, 0, nullptr};
	s_post(p, AL_NOTE_END_EVT, m, t + SEQP_NOTE_END_EXTRA);
}

static ALMicroTime s_releaseTimeOf(N_ALCSPlayer *p, N_ALVoiceState *vs)
{
	ALChanState *c = &p->chanState[vs->channel];
	// unk24 is set once a controller has changed one of the channel's sound settings. From then on
	// the channel's copies are used in place of the instrument's.
	return c->unk24 ? c->releaseTime : vs->sound->envelope->releaseTime;
}

/* Binary search over the instrument's sounds by key and velocity ranges. */
static ALSound *s_lookupSound(ALInstrument *inst, u8 key, u8 vel)
{
	// Positions run from 1, hence soundArray[m - 1]; five sounds start at m = 3, index 2. The
	// search relies on the sounds being sorted by key range, then by velocity within a key range.
	// An instrument without sounds, or a key in a gap, gives null.
	s32 l = 1, r = inst->soundCount;
	while (l <= r) {
		s32 m = (l + r) / 2;
		ALSound *s = inst->soundArray[m - 1];
		ALKeyMap *km = s->keyMap;
		if (key >= km->keyMin && key <= km->keyMax && vel >= km->velocityMin && vel <= km->velocityMax) {
			return s;
		}
		if (key < km->keyMin || (vel < km->velocityMin && key <= km->keyMax)) {
			r = m - 1;
		} else {
			l = m + 1;
		}
	}
	return nullptr;
}

// [SECTION] Channels

static void s_resetChannel(ALChanState *c)
{
	c->bendRange = 200;
	c->fxId = 0;
	c->pan = 64;
	c->priority = 5;
	c->vol = 127;
	c->fxmix = 0;
	c->unk0b = 0;
	c->sustain = 0;
	// Level and target are equal, so no fade is pending, and 255 is the level that s_vsVol leaves
	// unscaled.
	c->unk0d = 255;
	c->unk0e = 255;
	c->unk0f = 0;
	c->unk10 = 0;
	c->unk11 = 0;
	c->unk12 = 0;
	c->unk13 = 0;
	c->pitchBend = 1.0f;
	c->unk32 = 0;
}

static void s_setInstrument(ALChanState *c, ALInstrument *inst)
{
	c->instrument = inst;
	c->pan = inst->pan;
	c->vol = inst->volume;
	c->priority = inst->priority;
	c->bendRange = inst->bendRange;
	// These copies come from the first sound and are the starting point for the controllers. After
	// one of them sets unk24, the settings it did not touch still hold these values. Clearing
	// unk24 here returns the channel to the instrument's own values.
	if (inst->soundCount > 0) {
		ALEnvelope *env = inst->soundArray[0]->envelope;
		c->attackTime = env->attackTime;
		c->decayTime = env->decayTime;
		c->releaseTime = env->releaseTime;
		c->attackVolume = env->attackVolume;
		c->decayVolume = env->decayVolume;
		c->tremType = inst->tremType;
		c->tremRate = inst->tremRate;
		c->tremDepth = inst->tremDepth;
		c->tremDelay = inst->tremDelay;
		c->vibType = inst->vibType;
		c->vibRate = inst->vibRate;
		c->vibDepth = inst->vibDepth;
		c->vibDelay = inst->vibDelay;
		c->unk27 = 0;
		c->unk24 = 0;
		c->unk31 = 0;
	}
}

// Every channel starts with the bank's first instrument that is not null, except channel 9, which
// takes the percussion instrument if there is one. It reads the bank without a check, so one must
// be set. With no instrument at all the pointer stays null and s_noteOn finds no sound.
static void s_initChannels(N_ALCSPlayer *p)
{
	ALBank *b = p->bank;
	ALInstrument *first = nullptr;
	for (s32 i = 0; i < b->instCount && !first; i++) {
		first = b->instArray[i];
	}
	for (s32 c = 0; c < p->maxChannels; c++) {
		s_resetChannel(&p->chanState[c]);
		ALInstrument *inst = (c == 9 && b->percussion) ? b->percussion : first;
		p->chanState[c].instrument = nullptr;
		if (inst) {
			s_setInstrument(&p->chanState[c], inst);
		}
	}
}

// The mask only decides whether s_noteOn may start a note; voices already sounding are untouched.
static void s_setChanEnabled(N_ALCSPlayer *p, u8 c, bool on)
{
	if (on) {
		p->chanMask |= (u16)(1u << c);
	} else {
		p->chanMask &= (u16)~(1u << c);
	}
}

static void s_revolumeChannel(N_ALCSPlayer *p, u8 c)
{
	for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
		// Phase 3 is the release, whose fade to zero is already running.
		if (vs->channel == c && vs->envPhase != 3) {
			n_alSynSetVol(&vs->voice, s_vsVol(p, vs), s_vsDelta(p, vs));
		}
	}
}

// Moves the level unk0d one step towards the target unk0e and queues the next step until they
// meet. When they are already equal the step is held at 0 and nothing more is queued, so a
// leftover step event ends there.
static void s_fadeStep(N_ALCSPlayer *p, u8 c)
{
	ALChanState *cs = &p->chanState[c];
	s32 diff = (s32)cs->unk0e - cs->unk0d;
	s32 step;
	if (diff > 0) {
		// A speed with the top bit set is doubled on the way up: 0x90 gives 288, more than the
		// full range of 255, so the rise takes one step. On the way down the bit is dropped, and
		// 0x90 gives 16 per step, 16 steps from 255 to 0.
		step = (cs->unk0f & 0x80) ? cs->unk0f * 2 : cs->unk0f;
		if (step > diff) {
			step = diff;
		}
	} else {
		step = -(cs->unk0f & 127);
		if (step < diff) {
			step = diff;
		}
	}
	cs->unk0d = (u8)(cs->unk0d + step);
	if (cs->unk0d != cs->unk0e) {
		// Controller 254 leads back to s_fadeStep after 100 ticks at the present tempo. s_stopping
		// flushes events of this type, which also ends a fade.
		s_postMidi(p, AL_SEQP_MIDI_EVT, (u8)(AL_MIDI_ControlChange | c), 254, 0, 100 * p->uspt);
	}
	s_setChanEnabled(p, c, cs->unk0d != 0);
	s_revolumeChannel(p, c);
}

// [SECTION] MIDI

static void s_noteOn(N_ALCSPlayer *p, u8 c, u8 key, u8 vel, u32 duration)
{
	ALChanState *cs = &p->chanState[c];
	if (p->state == 1 && (p->chanMask & (1u << c))) {
		ALSound *sound = cs->instrument ? s_lookupSound(cs->instrument, key, vel) : nullptr;
		N_ALVoiceState *vs = sound ? s_mapVoice(p, key, vel, c) : nullptr;
		if (!vs) {
			// No matching sound or no free record drops the note, and its queued note-off with it.
			return;
		}
		ALVoiceConfig vc = {cs->priority, cs->unk0b, 0};
		n_alSynAllocVoice(&vs->voice, &vc);

		vs->sound = sound;
		vs->envPhase = 0;
		// phase follows key and pedal: 0 key down, 2 key down with the pedal held, 4 key up but
		// kept by the pedal, 3 released. envPhase follows the volume envelope separately.
		vs->phase = cs->sustain >= 64 ? 2 : 0;
		// Key 72 on a sound based at 60 with detune 5 gives 12 * 100 + 5 = 1205 cents, a ratio
		// just above 2.
		s32 cents = (key - sound->keyMap->keyBase) * 100 + sound->keyMap->detune;
		if (cs->unk24) {
			cents += cs->unk27;
		}
		vs->pitch = alCents2Ratio((s16)cents);
		ALEnvelope *env = sound->envelope;
		ALMicroTime attack = cs->unk24 ? cs->attackTime : env->attackTime;
		vs->envGain = cs->unk24 ? cs->attackVolume : env->attackVolume;
		vs->envEndTime = alTimeAdd(p->curTime, attack);
		// Cleared before the oscillators are set up: a bit is raised below only when initOsc
		// returns a delay, and s_stopOscs acts on just those bits.
		vs->flags = 0;

		ALInstrument *inst = cs->instrument;
		u8 tremType = cs->unk24 ? cs->tremType : inst->tremType;
		vs->tremelo = 127;
		if (tremType && p->initOsc) {
			f32 init = 127.0f;
			void *osc = nullptr;
			ALMicroTime d = cs->unk24
				? p->initOsc(&osc, &init, tremType, cs->tremRate, cs->tremDepth, cs->tremDelay, cs->unk31)
				: p->initOsc(&osc, &init, tremType, inst->tremRate, inst->tremDepth, inst->tremDelay, cs->unk31);
			// A zero delay means there is nothing to update later. The starting value is still
			// applied, and stays constant for the note.
			if (d) {
				vs->oscState = osc;
				vs->flags |= 1;
				SeqpMsg m = {vs, 0, 0, osc};
				s_post(p, AL_TREM_OSC_EVT, m, d);
			}
			vs->tremelo = (u8)init;
		}
		u8 vibType = cs->unk24 ? cs->vibType : inst->vibType;
		vs->vibrato = 1.0f;
		if (vibType && p->initOsc) {
			f32 init = 1.0f;
			void *osc = nullptr;
			ALMicroTime d = cs->unk24
				? p->initOsc(&osc, &init, vibType, cs->vibRate, cs->vibDepth, cs->vibDelay, cs->unk31)
				: p->initOsc(&osc, &init, vibType, inst->vibRate, inst->vibDepth, inst->vibDelay, cs->unk31);
			if (d) {
				vs->oscState2 = osc;
				vs->flags |= 2;
				SeqpMsg m = {vs, 0, c, osc};
				s_post(p, AL_VIB_OSC_EVT, m, d);
			}
			vs->vibrato = init;
		}

		// s_vsPitch, s_vsVol and s_vsPan read the record, so sound, pitch, gain and both
		// oscillator values have to be filled in before this call.
		n_alSynStartVoiceParams(&vs->voice, sound->wavetable, s_vsPitch(p, vs), s_vsVol(p, vs), s_vsPan(p, vs),
			cs->fxmix, cs->unk11, 0.0f, cs->unk13, attack);

		// Due when the attack ends; its handler then moves the volume to the decay level over the
		// decay time carried here.
		SeqpMsg m = {vs, cs->unk24 ? cs->decayTime : env->decayTime,
			cs->unk24 ? cs->decayVolume : env->decayVolume, nullptr};
		s_post(p, AL_SEQP_ENV_EVT, m, attack);
	}
	if (duration) {
		// The separate event type lets s_retimeNoteOffs and s_stopping pick out these note-offs.
		// At 5208 microseconds per tick, 96 ticks give 499968.
		s_postMidi(p, AL_CSP_NOTEOFF_EVT, (u8)(AL_MIDI_NoteOff | c), key, 0, (ALMicroTime)(duration * (u32)p->uspt));
	}
}

static N_ALVoiceState *s_findVoice(N_ALCSPlayer *p, u8 c, u8 key)
{
	for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
		// Voices already let go are skipped, so with the same key struck twice each note-off
		// reaches the next older note still held.
		if (vs->channel == c && vs->key == key && vs->phase != 3 && vs->phase != 4) {
			return vs;
		}
	}
	return nullptr;
}

static void s_controller(N_ALCSPlayer *p, u8 c, u8 ctl, u8 v)
{
	ALChanState *cs = &p->chanState[c];
	switch (ctl) {
	case 1:
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel != c || !(vs->flags & 2)) {
				continue;
			}
			// Assumes the installed initOsc hands out oscData records.
			oscData *o = (oscData *)vs->oscState2;
			if (o->type == 1 || o->type == 128) {
				continue;
			}
			f32 depth = _depth2Cents((u8)(2 * v));
			// Drops the top bit that controller 11 adds, so both forms of a type are scaled alike.
			u8 t = o->type & 0x7F;
			if (t == 7 || t == 9 || t == 13) {
				depth *= 0.5f;
			} else if (t == 10) {
				depth *= 2.0f;
			}
			o->data.unk28 = depth;
			if (t == 2) {
				o->unk10 = -depth;
			}
		}
		break;
	// 64 is no detune and 0 is -64 cents. It goes into the pitch only at note-on, so sounding
	// notes keep theirs.
	case 2: cs->unk27 = (s8)(v - 64); cs->unk24 = 1; break;
	// Controller 3 sets the cents and controller 4 the semitones, each keeping the other's part:
	// from 200, a 3 with value 50 gives 250, then a 4 with value 12 gives 1250.
	case 3: cs->bendRange = (s16)((cs->bendRange / 100) * 100 + v); break;
	case 4: cs->bendRange = (s16)((cs->bendRange % 100) + v * 100); break;
	case 7:
		cs->vol = v;
		s_revolumeChannel(p, c);
		break;
	case 10:
		cs->pan = v;
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel == c) {
				n_alSynSetPan(&vs->voice, s_vsPan(p, vs));
			}
		}
		break;
	case 11: cs->vibType = v ? (u8)(v + 128) : 0; cs->unk24 = 1; break;
	case 12: cs->vibRate = v; cs->unk24 = 1; break;
	case 13: cs->vibDepth = (u8)(2 * v); cs->unk24 = 1; break;
	case 14: cs->vibDelay = v; cs->unk24 = 1; break;
	case 15: cs->tremType = v; cs->unk24 = 1; break;
	case 16: cs->priority = v; break;
	case 17: cs->tremRate = v; cs->unk24 = 1; break;
	case 18: cs->tremDepth = v; cs->unk24 = 1; break;
	case 19: cs->tremDelay = v; cs->unk24 = 1; break;
	// Values past the end of the time table use its last entry.
	case 20: cs->attackTime = var8005f150[v < OSC_TIME_COUNT ? v : OSC_TIME_COUNT - 1]; cs->unk24 = 1; break;
	case 21: cs->attackVolume = v; cs->unk24 = 1; break;
	case 22: cs->decayTime = var8005f150[v < OSC_TIME_COUNT ? v : OSC_TIME_COUNT - 1]; cs->unk24 = 1; break;
	case 23: cs->decayVolume = v; cs->unk24 = 1; break;
	// Read at the moment of release, so unlike the attack and decay times it also affects notes
	// already sounding.
	case 24: cs->releaseTime = var8005f150[v < OSC_TIME_COUNT ? v : OSC_TIME_COUNT - 1]; cs->unk24 = 1; break;
	case 25: cs->unk31 = v; break;
	case 26: sndStartMp3ByFilenum(v); break;
	case 32: cs->unk32 = v; break;
	case 33:
	case 34:
		if (ctl == 33) {
			cs->unk11 = v;
		} else {
			cs->unk12 = v;
		}
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel == c) {
				n_alSynFilter12(&vs->voice, cs->unk11);
			}
		}
		break;
	case 35:
		cs->unk13 = v;
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel == c) {
				n_alSynFilter11(&vs->voice, v);
			}
		}
		break;
	case 64:
		cs->sustain = v;
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel != c || vs->phase == 3) {
				continue;
			}
			// Pedal up: held keys return to phase 0, and notes whose key went up meanwhile are
			// released now, over at least 16000 microseconds. Pedal down only marks the held keys,
			// so a note already released is not caught again.
			if (v < 64) {
				if (vs->phase == 2) {
					vs->phase = 0;
				} else if (vs->phase == 4) {
					vs->phase = 3;
					ALMicroTime r = s_releaseTimeOf(p, vs);
					s_releaseVoice(p, vs, r > 16000 ? r : 16000);
				}
			} else if (vs->phase == 0) {
				vs->phase = 2;
			}
		}
		break;
	case 65:
	case 91:
		if (ctl == 65) {
			// The top bit belongs to controller 65 and the low seven to controller 91. With 40
			// stored, a 65 with value 1 gives 168.
			cs->fxmix = (u8)((cs->fxmix & 0x7F) | ((v & 1) << 7));
		} else {
			cs->fxmix = (u8)((cs->fxmix & 0x80) | (v & 0x7F));
		}
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel == c) {
				n_alSynSetFXMix(&vs->voice, cs->fxmix);
			}
		}
		break;
	case 92:
		// A bus the synthesizer does not have is ignored. The choice is passed on when a voice is
		// allocated, so it applies from the next note.
		if (v < n_syn->maxAuxBusses) {
			cs->unk0b = v;
		}
		break;
	case 252:
		// Setting both at once cancels a running fade: its queued step finds no distance left.
		cs->unk0d = cs->unk0e = v;
		s_setChanEnabled(p, c, v != 0);
		s_revolumeChannel(p, c);
		break;
	case 253: cs->unk0f = v; break;
	case 254: s_fadeStep(p, c); break;
	case 255:
		if (cs->unk0f == 0) {
			cs->unk0f = 0x90;
		}
		if (v == cs->unk0e) {
			break;
		}
		// A step is already queued and will head for the new target. Starting another here would
		// run two chains and double the speed.
		if (cs->unk0d != cs->unk0e) {
			cs->unk0e = v;
			break;
		}
		cs->unk0e = v;
		s_fadeStep(p, c);
		break;
	default:
		break;
	}
}

static void s_midi(N_ALCSPlayer *p, const ALMIDIEvent &m)
{
	u8 c = m.status & 15;
	u8 k = m.byte1, v = m.byte2;
	ALChanState *cs = &p->chanState[c];
	switch (m.status & 0xF0) {
	case AL_MIDI_NoteOn:
		// In MIDI a note-on with velocity 0 is a note-off.
		if (v) {
			s_noteOn(p, c, k, v, m.duration);
			break;
		}
		[[fallthrough]];
	case AL_MIDI_NoteOff: {
		N_ALVoiceState *vs = s_findVoice(p, c, k);
		if (!vs) {
			break;
		}
		// While the pedal is down the release is only remembered; controller 64 carries it out.
		if (vs->phase == 2) {
			vs->phase = 4;
		} else {
			vs->phase = 3;
			s_releaseVoice(p, vs, s_releaseTimeOf(p, vs));
		}
		break;
	}
	case AL_MIDI_PolyKeyPressure: {
		N_ALVoiceState *vs = s_findVoice(p, c, k);
		if (vs) {
			vs->velocity = v;
			n_alSynSetVol(&vs->voice, s_vsVol(p, vs), s_vsDelta(p, vs));
		}
		break;
	}
	case AL_MIDI_ChannelPressure:
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel == c) {
				vs->velocity = k;
				n_alSynSetVol(&vs->voice, s_vsVol(p, vs), s_vsDelta(p, vs));
			}
		}
		break;
	case AL_MIDI_PitchBendChange: {
		// The two 7-bit halves make 0 to 16383 with 8192 as centre. With a range of 200, v = 64
		// and k = 0 give 0 cents, v = 0 and k = 0 give -200, and the top value gives 8191 * 200 /
		// 8192 = 199.
		s32 bend = (v * 128 + k) - 8192;
		s32 cents = bend * cs->bendRange / 8192;
		cs->pitchBend = alCents2Ratio(cents);
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			if (vs->channel == c) {
				n_alSynSetPitch(&vs->voice, s_vsPitch(p, vs));
			}
		}
		break;
	}
	case AL_MIDI_ProgramChange: {
		// Controller 32 selects a group of 128 programs: unk32 = 1 with program 5 is instrument
		// 133. An index past the bank or an empty slot leaves the present instrument in place.
		s32 index = cs->unk32 * 128 + k;
		if (p->bank && index < p->bank->instCount && p->bank->instArray[index]) {
			s_setInstrument(cs, p->bank->instArray[index]);
		}
		break;
	}
	case AL_MIDI_ControlChange:
		s_controller(p, c, k, v);
		break;
	default:
		break;
	}
}

// [SECTION] Callback

/* Ticks to microseconds in 64 bits: a sequence's delta (up to 28 bits) times
 * a slow tempo overflows 32. A time past the queue's range is held just below
 * AL_EVTQ_END, which would mean "after everything" instead. */
static ALMicroTime s_ticksToUs(s64 ticks, s32 uspt)
{
	const s64 us = ticks * uspt;
	return us < 0 ? 0 : us >= AL_EVTQ_END ? AL_EVTQ_END - 1 : (ALMicroTime)us;
}

// Queues the read of the next sequence event. Each handled read calls this at most once, so one
// read is pending at a time; a second would run the sequence ahead of its own deltas. Outside
// state 1, or with no tracks left, nothing is queued and reading ceases.
static void s_scheduleRead(N_ALCSPlayer *p)
{
	s32 ticks;
	if (p->state == 1 && p->target && __alCSeqNextDelta(p->target, &ticks)) {
		N_ALEvent e;
		memset(&e, 0, sizeof(e));
		e.type = AL_SEQ_REF_EVT;
		n_alEvtqPostEvent(&p->evtq, &e, s_ticksToUs(ticks, p->uspt), 0);
	}
}

/* Keeps every queued note-off's remaining length in ticks across a tempo
 * change. */
static void s_retimeNoteOffs(N_ALCSPlayer *p, s32 oldUspt)
{
	struct Pending {
		ALMicroTime at;
		N_ALEvent evt;
	} pending[64];
	s32 n = 0;
	ALMicroTime at = 0;
	ALLink *node = p->evtq.allocList.next;
	while (node) {
		ALLink *next = node->next;
		N_ALEventListItem *item = (N_ALEventListItem *)node;
		at += item->delta;
		// The array holds 64; any further note-offs stay queued at their old times. All are taken
		// out before the first is put back, so the walk cannot meet one it has already moved.
		if (item->evt.type == AL_CSP_NOTEOFF_EVT && n < 64) {
			pending[n].at = at;
			pending[n].evt = item->evt;
			n++;
			s_unlinkItem(&p->evtq, item);
			at -= item->delta; // its delta now lies in the next item's
		}
		node = next;
	}
	for (s32 i = 0; i < n; i++) {
		// A note-off 1000000 microseconds away at 5000 per tick has 200 ticks left; at 2500 per
		// tick it is queued again at 500000.
		ALMicroTime d = oldUspt ? s_ticksToUs(pending[i].at / oldUspt, p->uspt) : pending[i].at;
		n_alEvtqPostEvent(&p->evtq, &pending[i].evt, d, 0);
	}
}

static void s_readSequence(N_ALCSPlayer *p)
{
	if (!p->target) {
		return;
	}
	N_ALEvent e;
	n_alCSeqNextEvent(p->target, &e, 1);
	switch (e.type) {
	case AL_SEQ_MIDI_EVT:
		s_midi(p, e.msg.midi);
		s_scheduleRead(p);
		break;
	case AL_TEMPO_EVT: {
		s32 tempo = (e.msg.tempo.byte1 << 16) | (e.msg.tempo.byte2 << 8) | e.msg.tempo.byte3;
		s32 old = p->uspt;
		// The tempo is in microseconds per quarter note and qnpt is one over the ticks per quarter
		// note: 500000 at 96 ticks gives 5208. The floor of 1 keeps time moving and keeps the
		// divisor in s_retimeNoteOffs above zero.
		p->uspt = (s32)((f32)tempo * p->target->qnpt);
		if (p->uspt < 1) {
			p->uspt = 1;
		}
		s_retimeNoteOffs(p, old);
		s_scheduleRead(p);
		break;
	}
	case AL_SEQ_END_EVT: {
		// State 2 admits no new notes, while the stop waits behind the pending events so that
		// sounding notes can finish.
		p->state = 2;
		N_ALEvent stop;
		memset(&stop, 0, sizeof(stop));
		stop.type = AL_SEQP_STOP_EVT;
		n_alEvtqPostEvent(&p->evtq, &stop, AL_EVTQ_END, 0);
		break;
	}
	default:
		s_scheduleRead(p);
		break;
	}
}

static void s_stopping(N_ALCSPlayer *p)
{
	// With the reads, note-offs and queued MIDI gone, nothing already scheduled can start a note
	// or release a voice again after the loop below.
	n_alEvtqFlushType(&p->evtq, AL_SEQ_REF_EVT);
	n_alEvtqFlushType(&p->evtq, AL_CSP_NOTEOFF_EVT);
	n_alEvtqFlushType(&p->evtq, AL_SEQP_MIDI_EVT);
	for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
		ALMicroTime due = s_noteEndDue(p, vs);
		// A voice due to end in 40000 is left alone; one due in 90000, or with no end queued, gets
		// the short release.
		if (due >= 0 && due < SEQP_STOP_RELEASE) {
			continue;
		}
		// The note-end handler does not look for a second such event, so an old one left here
		// would fire after the record had gone to another note.
		s_removeVoiceEvents(p, AL_NOTE_END_EVT, vs);
		s_releaseVoice(p, vs, SEQP_STOP_RELEASE);
	}
	for (s32 c = 0; c < p->maxChannels; c++) {
		// The queued fade steps were flushed above, so an unfinished fade jumps to its target.
		p->chanState[c].unk0d = p->chanState[c].unk0e;
		s_setChanEnabled(p, (u8)c, p->chanState[c].unk0d != 0);
	}
	p->state = 2;
	N_ALEvent stop;
	memset(&stop, 0, sizeof(stop));
	stop.type = AL_SEQP_STOP_EVT;
	n_alEvtqPostEvent(&p->evtq, &stop, AL_EVTQ_END, 0);
}

static void s_handle(N_ALCSPlayer *p, N_ALEvent *e)
{
	SeqpMsg m = s_msg(*e);
	switch (e->type) {
	case AL_SEQ_REF_EVT:
		s_readSequence(p);
		break;
	case AL_SEQP_MIDI_EVT:
	case AL_CSP_NOTEOFF_EVT:
		s_midi(p, e->msg.midi);
		break;
	case AL_NOTE_END_EVT:
		n_alSynStopVoice(&m.vs->voice);
		n_alSynFreeVoice(&m.vs->voice);
		s_stopOscs(p, m.vs);
		s_removeVoiceEvents(p, AL_SEQP_ENV_EVT, m.vs);
		s_unmapVoice(p, m.vs);
		break;
	case AL_SEQP_ENV_EVT:
		if (m.vs->envPhase == 0) {
			m.vs->envPhase = 1;
		}
		m.vs->envEndTime = alTimeAdd(p->curTime, m.a);
		m.vs->envGain = (u8)m.b;
		n_alSynSetVol(&m.vs->voice, s_vsVol(p, m.vs), m.a);
		break;
	// Posts itself again each time, so the callback keeps waking every frameTime even when nothing
	// plays.
	case AL_SEQP_API_EVT: {
		N_ALEvent tick;
		memset(&tick, 0, sizeof(tick));
		tick.type = AL_SEQP_API_EVT;
		n_alEvtqPostEvent(&p->evtq, &tick, p->frameTime, 1);
		break;
	}
	case AL_SEQP_VOL_EVT:
		p->vol = (s16)m.a;
		for (N_ALVoiceState *vs = p->vAllocHead; vs; vs = vs->next) {
			n_alSynSetVol(&vs->voice, s_vsVol(p, vs), s_vsDelta(p, vs));
		}
		break;
	case AL_SEQP_SEQ_EVT:
		p->target = (ALCSeq *)m.p;
		p->chanMask = 0xFFFF;
		// Both this event and the bank event set up the channels, so sequence and bank may be set
		// in either order; whatever controllers had changed is reset.
		if (p->bank) {
			s_initChannels(p);
		}
		break;
	case AL_SEQP_BANK_EVT:
		p->bank = (ALBank *)m.p;
		s_initChannels(p);
		break;
	case AL_SEQP_PLAY_EVT:
		if (p->state != 1 && p->target) {
			p->state = 1;
			s_scheduleRead(p);
		}
		break;
	case AL_SEQP_STOP_EVT:
		// If play was handled while the stop was waiting, the state is 1 again and this old stop
		// does nothing.
		if (p->state == 2) {
			while (p->vAllocHead) {
				s_killVoice(p, p->vAllocHead);
			}
			p->state = 0;
		}
		break;
	case AL_SEQP_STOPPING_EVT:
		if (p->state == 1) {
			s_stopping(p);
		}
		break;
	case AL_TREM_OSC_EVT: {
		f32 val = 127.0f;
		ALMicroTime d = p->updateOsc(m.p, &val);
		m.vs->tremelo = (u8)val;
		n_alSynSetVol(&m.vs->voice, s_vsVol(p, m.vs), s_vsDelta(p, m.vs));
		// Posted with the same payload, so the updates go on until s_stopOscs removes the queued
		// one. updateOsc is called unchecked and must be supplied whenever initOsc is.
		s_post(p, AL_TREM_OSC_EVT, m, d);
		break;
	}
	case AL_VIB_OSC_EVT: {
		f32 val = 1.0f;
		ALMicroTime d = p->updateOsc(m.p, &val);
		m.vs->vibrato = val;
		n_alSynSetPitch(&m.vs->voice, s_vsPitch(p, m.vs));
		s_post(p, AL_VIB_OSC_EVT, m, d);
		break;
	}
	default:
		break;
	}
}

static ALMicroTime s_voiceHandler(void *node)
{
	N_ALCSPlayer *p = (N_ALCSPlayer *)((ALPlayer *)node)->clientData;
	do {
		s_handle(p, &p->nextEvent);
		p->nextDelta = n_alEvtqNextEvent(&p->evtq, &p->nextEvent);
	} while (p->nextDelta == 0);
	// Moves the clock to the event just fetched, which is when the callback runs next. An event
	// posted with delta 0 before then is therefore handled in that next callback.
	p->curTime = alTimeAdd(p->curTime, p->nextDelta);
	return p->nextDelta;
}

// [SECTION] Public calls

void n_alCSPNew(N_ALCSPlayer *seqp, ALSeqpConfig *c)
{
	memset(seqp, 0, sizeof(*seqp));
	seqp->bank = nullptr;
	seqp->target = nullptr;
	seqp->chanMask = 0xFFFF;
	// Microseconds per tick until the sequence's first tempo event.
	seqp->uspt = 488;
	seqp->state = 0;
	seqp->vol = 0x7FFF;
	seqp->maxChannels = c->maxChannels;
	seqp->debugFlags = c->debugFlags;
	seqp->frameTime = 16000;
	seqp->curTime = 0;
	seqp->initOsc = c->initOsc;
	seqp->updateOsc = c->updateOsc;
	seqp->stopOsc = c->stopOsc;
	seqp->unk7c = 0.0f;
	seqp->unk80 = 1.0f;
	seqp->queue = nullptr;
	// Stored in eight bits, so maxVoices must not exceed 255.
	seqp->unk88 = (u8)c->maxVoices;
	seqp->unk89 = 0;

	// s_midi takes its index from the low four bits of a status byte, so the channels used must
	// lie below maxChannels.
	seqp->chanState = (ALChanState *)alHeapAlloc(c->heap, c->maxChannels, sizeof(ALChanState));
	for (s32 i = 0; i < c->maxChannels; i++) {
		memset(&seqp->chanState[i], 0, sizeof(ALChanState));
		s_resetChannel(&seqp->chanState[i]);
	}
	N_ALVoiceState *vs = (N_ALVoiceState *)alHeapAlloc(c->heap, c->maxVoices, sizeof(N_ALVoiceState));
	for (s32 i = 0; i < c->maxVoices; i++) {
		memset(&vs[i], 0, sizeof(vs[i]));
		vs[i].next = seqp->vFreeList;
		seqp->vFreeList = &vs[i];
	}
	N_ALEventListItem *items =
		(N_ALEventListItem *)alHeapAlloc(c->heap, c->maxEvents, sizeof(N_ALEventListItem));
	n_alEvtqNew(&seqp->evtq, items, c->maxEvents);

	seqp->nextDelta = 0;
	memset(&seqp->nextEvent, 0, sizeof(seqp->nextEvent));
	// Starts the repeating tick: the first callback handles this event, which queues its
	// successor.
	seqp->nextEvent.type = AL_SEQP_API_EVT;

	seqp->node.next = nullptr;
	seqp->node.handler = s_voiceHandler;
	seqp->node.clientData = seqp;
	// Last, because the handler can be called once the player is registered. The node lies inside
	// seqp, which must therefore outlive its registration.
	n_alSynAddSeqPlayer(&seqp->node);
}

static void s_postNow(N_ALCSPlayer *p, s16 type, s32 a, void *ptr)
{
	SeqpMsg m = {nullptr, a, 0, ptr};
	s_post(p, type, m, 0);
}

void n_alCSPSetBank(N_ALCSPlayer *seqp, ALBank *bank)
{
	s_postNow(seqp, AL_SEQP_BANK_EVT, 0, bank);
}

void n_alCSPSetSeq(N_ALCSPlayer *seqp, ALCSeq *seq)
{
	s_postNow(seqp, AL_SEQP_SEQ_EVT, 0, seq);
}

void n_alCSPSetVol(N_ALCSPlayer *seqp, s16 vol)
{
	s_postNow(seqp, AL_SEQP_VOL_EVT, vol, nullptr);
}

void n_alCSPPlay(N_ALCSPlayer *seqp)
{
	s_postNow(seqp, AL_SEQP_PLAY_EVT, 0, nullptr);
}

// Only posts a request: the fade starts when the callback handles it, and the state goes to 2 and
// then to 0 when the voices are gone.
void n_alSeqpStop(N_ALCSPlayer *seqp)
{
	s_postNow(seqp, AL_SEQP_STOPPING_EVT, 0, nullptr);
}

void n_alCSPSendMidi(N_ALCSPlayer *seqp, ALMicroTime delta, u8 status, u8 byte1, u8 byte2)
{
	s_postMidi(seqp, AL_SEQP_MIDI_EVT, status, byte1, byte2, delta);
}

s32 n_alCSPGetState(N_ALCSPlayer *seqp)
{
	// 0 is stopped, 1 playing, 2 stopping. It changes only in the callback, so right after
	// n_alCSPPlay it still shows the old state.
	return seqp->state;
}

void func00039e5c(N_ALCSPlayer *seqp, u8 channel, u8 target, u8 speed)
{
	// The speed goes first because controller 255 takes its first step at once using it. A speed
	// of 0 is replaced there by 0x90.
	n_alCSPSendMidi(seqp, 0, (u8)(AL_MIDI_ControlChange | channel), 253, speed);
	n_alCSPSendMidi(seqp, 0, (u8)(AL_MIDI_ControlChange | channel), 255, target);
}
