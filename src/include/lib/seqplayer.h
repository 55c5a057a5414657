#ifndef QV_LIB_SEQPLAYER_H
#define QV_LIB_SEQPLAYER_H
/*
 * The compact-MIDI sequence player: a synthesizer client that reads a
 * sequence and plays its notes on instruments of a bank. Public calls only
 * post events; they take effect when the synthesizer calls the player back.
 *
 * Beyond standard MIDI it takes controllers of its own: envelope and
 * oscillator overrides (2, 11-25), a program bank (32), an aux bus for new
 * notes (92), an MP3 voice line (26) and a per-channel fade (252-255) that
 * the music layer cross-fades with. A channel whose fade level is 0 is
 * disabled: its note-ons start nothing.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct N_ALVoiceState {
	struct N_ALVoiceState *next;
	N_ALVoice voice;
	ALSound *sound;
	ALMicroTime envEndTime;
	f32 pitch;
	f32 vibrato;
	u8 envGain;
	u8 channel;
	u8 key;
	u8 velocity;
	u8 envPhase; /* 0 attack, 1 decay, 3 release */
	u8 phase;    /* 0 key down, 2 key down with pedal, 4 held by the pedal, 3 released */
	u8 tremelo;
	u8 flags;    /* bit 0 tremolo running, bit 1 vibrato running */
	void *oscState;
	void *oscState2;
} N_ALVoiceState;

typedef struct ALChanState {
	ALInstrument *instrument;
	s16 bendRange;
	u8 fxId;
	u8 pan;
	u8 priority;
	u8 vol;
	u8 fxmix;
	u8 unk0b; /* aux bus for new notes */
	u8 sustain;
	u8 unk0d; /* fade level */
	u8 unk0e; /* fade target */
	u8 unk0f; /* fade speed */
	u8 unk10;
	u8 unk11; /* filter type */
	u8 unk12; /* filter key offset */
	u8 unk13; /* low-pass amount */
	f32 pitchBend;
	ALMicroTime attackTime;
	ALMicroTime decayTime;
	ALMicroTime releaseTime;
	u8 unk24; /* use this record's envelope, pitch offset and oscillators */
	u8 attackVolume;
	u8 decayVolume;
	s8 unk27; /* pitch offset, cents */
	u8 tremType, tremRate, tremDepth, tremDelay;
	u8 vibType, vibRate, vibDepth, vibDelay;
	u8 unk31; /* oscillator fade-in */
	u8 unk32; /* program bank */
} ALChanState;

typedef struct N_ALCSPlayer {
	ALPlayer node;
	ALCSeq *target;
	ALBank *bank;
	ALMicroTime curTime;
	s32 uspt;
	ALMicroTime nextDelta;
	N_ALEvent nextEvent;
	s32 state; /* 0 stopped, 1 playing, 2 stopping */
	u16 chanMask;
	s16 vol;
	u8 maxChannels;
	u8 debugFlags;
	ALEventQueue evtq;
	ALMicroTime frameTime;
	ALChanState *chanState;
	N_ALVoiceState *vAllocHead;
	N_ALVoiceState *vAllocTail;
	N_ALVoiceState *vFreeList;
	ALOscInit initOsc;
	ALOscUpdate updateOsc;
	ALOscStop stopOsc;
	f32 unk7c;
	f32 unk80;
	void *queue;
	u8 unk88; /* voice limit */
	u8 unk89; /* voices in use */
} N_ALCSPlayer;

void n_alCSPNew(N_ALCSPlayer *seqp, ALSeqpConfig *config);
void n_alCSPSetBank(N_ALCSPlayer *seqp, ALBank *bank);
void n_alCSPSetSeq(N_ALCSPlayer *seqp, ALCSeq *seq);
void n_alCSPSetVol(N_ALCSPlayer *seqp, s16 vol);
void n_alCSPPlay(N_ALCSPlayer *seqp);
void n_alSeqpStop(N_ALCSPlayer *seqp);
void n_alCSPSendMidi(N_ALCSPlayer *seqp, ALMicroTime delta, u8 status, u8 byte1, u8 byte2);
s32 n_alCSPGetState(N_ALCSPlayer *seqp);
/* Fades a channel towards target at speed (controllers 253 and 255). */
void func00039e5c(N_ALCSPlayer *seqp, u8 channel, u8 target, u8 speed);

/* Starts MP3 voice line `filenum` (the sequence's controller 26). */
void sndStartMp3ByFilenum(u32 filenum);

#ifdef __cplusplus
}
#endif

#endif
