#ifndef QV_LIB_SND_INIT_H
#define QV_LIB_SND_INIT_H
/*
 * The sound system's start-up and what it builds: the audio heap, the
 * banks, the sequence table and the three sequence players.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"
#include "lib/seqplayer.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct seqinstance {
	ALCSeq seq;
	N_ALCSPlayer *seqp;
	u8 *data;
	u16 volume;
	s32 tracknum;
} seqinstance;

extern s32 g_SndMp3Enabled;
extern s32 g_SndMaxFxBusses;
extern s32 g_NumSounds;
extern s32 g_SoundMode;
extern s32 var80095200;
extern ALBank *var80095204;
extern ALHeap g_SndHeap;
extern seqinstance g_SeqInstances[3];
extern u32 g_SeqBufferSize;
extern u8 *g_SeqTableBase; /* count, pad, then 8-byte entries */
extern u16 g_SeqTableCount;
extern u32 g_SeqTableSize; /* bytes of the segment the table heads */

void sndInit(void);
void seqInit(seqinstance *seq);
/* Loads sequence `tracknum` into a stopped player and plays it: 1, or 0
 * when the player is busy or the sequence cannot be loaded. */
s32 seqPlay(seqinstance *seq, s32 tracknum);
void sndSetSoundMode(s32 mode);
void sndAddRef(ALSound *sound);
void sndRemoveRef(ALSound *sound);

#ifdef __cplusplus
}
#endif

#endif
