#ifndef QV_LIB_SNDPLAYER_H
#define QV_LIB_SNDPLAYER_H
/*
 * The sound player's handle record and the calls that take a handle. A
 * playing sound is known to its caller by the address of its `sndstate`;
 * the file-sound mixer embeds one in each of its slots, so these calls ask
 * the mixer first whether a handle is one of its own.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SNDP_NUM_GROUPS 9 /* volume groups */

/* Event types a handle takes. */
#define AL_SNDP_PLAY_EVT      0x0001
#define AL_SNDP_STOP_EVT      0x0002
#define AL_SNDP_PAN_EVT       0x0004
#define AL_SNDP_VOL_EVT       0x0008
#define AL_SNDP_PITCH_EVT     0x0010
#define AL_SNDP_FXMIX_EVT     0x0100
#define AL_SNDP_END_EVT       0x0400
#define AL_SNDP_GROUP_EVT     0x0800
#define AL_SNDP_DECAY_EVT     0x1000 /* natural end passed along a chain */
#define AL_SNDP_TICK_EVT      0x0020
#define AL_SNDP_ENTERDECAY_EVT 0x0040
#define AL_SNDP_FREE_EVT      0x0080
#define AL_SNDP_RESTART_EVT   0x0200
#define AL_SNDP_FXBUS_EVT     0x2000
#define AL_SNDP_SURROUND_EVT  0x4000

typedef struct sndstate {
	ALLink node;
	ALSound *sound;
	N_ALVoice voice;
	f32 basepitch;
	f32 pitch;
	struct sndstate **unk30; /* the caller's handle variable */
	s32 unk34;               /* start retries left */
	s16 vol;
	s16 envvol;
	s32 endtime;
	u8 priority;
	u8 pan;
	u8 fxmix;
	u8 fxbus;
	u8 flags;
	u8 state; /* 0 free, 1 playing, 2 releasing, 3 cut, 4 retry, 5 allocated */
	u16 soundnum;
	s32 unk48;
} sndstate;

typedef struct ALSndpConfig {
	s32 maxStates;
	s32 maxEvents;
	s32 maxSounds;
	ALHeap *heap;
	s32 unk10; /* volume groups */
} ALSndpConfig;

typedef struct N_ALSndPlayer {
	ALPlayer node;
	ALEventQueue evtq;
	N_ALEvent nextEvent;
	sndstate *target;
	sndstate *sndState;
	s32 maxSounds;
	ALMicroTime frameTime;
	ALMicroTime nextDelta;
	ALMicroTime curTime;
} N_ALSndPlayer;

extern N_ALSndPlayer *g_SndPlayer;
extern s32 var8005f130; /* sounds that own a synthesizer voice */

/* Builds the player on config->heap and registers it with the synthesizer. */
void n_alSndpNew(ALSndpConfig *config);
/* Starts sound `soundnum` with its chain; the handle state or null, also
 * stored in *handleptr when given. */
sndstate *func00033820(s32 tag, s16 soundnum, u16 vol, u8 pan, f32 pitch, u8 fxmix, u8 fxbus, sndstate **handleptr);
/* Free-now (db0) or stop (dd8) for every handle state. */
void func00033db0(void);
void func00033dd8(void);
sndstate *sndpGetHeadState(void);
ALMicroTime sndpGetCurTime(void);
void sndpSetAddRefCallback(void (*fn)(ALSound *));
void sndpSetRemoveRefCallback(void (*fn)(ALSound *));

/* The bank sound of a sound number (the sound-effect layer loads it). */
ALSound *sndLoadSound(s16 soundnum);
/* Installs the effect sounds sndLoadSound finds: number n is sounds[n - 1]. */
void sndSetEffectSounds(ALSound **sounds, s32 count);

/* The state of a sound (0 for null). */
s32 sndGetState(struct sndstate *state);
/* Stops a sound; null is ignored. */
void audioStop(struct sndstate *state);
/* Posts an event for a sound, due now; null is ignored. */
void audioPostEvent(struct sndstate *state, s16 type, s32 data);
/* The volume of a group (0 for a group the table does not hold). */
s16 func00033ec4(u8 group);
/* Sets a group's volume. */
void func00033f44(u8 group, s16 volume);

#ifdef __cplusplus
}
#endif

#endif
