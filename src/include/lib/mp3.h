#ifndef QV_LIB_MP3_H
#define QV_LIB_MP3_H
/*
 * The MP3 voice-line stream: one mono stream of MPEG-2 Layer III frames
 * (576 samples at 22050 Hz each) that the synthesizer's main bus pulls 184
 * samples at a time and mixes, through the envelope mixer, before the aux
 * buses. States: 0 idle, 1 playing, 2 paused, 3 stopped, 4 starting, 5
 * resuming; starting and resuming wait 5 pulls.
 */
#include "types.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MP3_BLOCK_SAMPLES 580
#define MP3_FRAME_SAMPLES 576
#define MP3_PULL_DELAY 5
#define MP3_WINDOW_BYTES 8192

enum {
	MP3STATE_IDLE = 0,
	MP3STATE_PLAYING = 1,
	MP3STATE_PAUSED = 2,
	MP3STATE_STOPPED = 3,
	MP3STATE_STARTING = 4,
	MP3STATE_RESUMING = 5,
};

typedef u32 (*asireadfn)(u8 *dst, u32 len, s32 offset);

/* The frame walker: paces the stream over the source's frames. */
typedef struct asistream {
	asireadfn read;
	u8 window[MP3_WINDOW_BYTES];
	u32 windowPos;
	u8 header[4];
	u8 version, layer, crctype, bitrateindex, samplerateindex, haspadding, privatebit, channelmode, modeext;
	u8 flag1, flag2, emphasis;
	u8 doneinitial, initialversion, initiallayer, initialcrctype, initialsamplerateindex, initialchannelmode;
	u8 initialflag1, initialoriginal;
	u8 numchannels, numgranules;
	s32 bitrate, samplerate, framelen, sidelen;
	s32 blockIndex; /* which of the six blocks the frame uses next */
	u32 frames;     /* frames walked since the source was opened */
} asistream;

typedef struct mp3vars {
	uintptr_t romaddr;
	s32 filesize;
	s16 blocks[6][MP3_BLOCK_SAMPLES]; /* sample blocks used in turn */
	s32 curBlock[2];                  /* blocks of the current frame */
	ENVMIX_STATE mixer;
	s16 appliedpan, appliedvol;
	s16 ivol1, ivol2;
	u16 ratel1, ratel2;
	s16 ratem1, ratem2;
	s16 target1, target2;
	s16 dry;
	u8 surround;
	s32 samples, rampLength;
	s32 readOffset;
	s32 frameSamples, usedSamples;
	u32 state;
	s32 targetVolume, rampTime;
	u8 currentPan, targetPan;
	u8 delay;
	u8 stereo;
	u8 reset;
	u8 setup;
	u8 refusedLogged;
} mp3vars;

extern mp3vars g_Mp3Vars;
extern asistream g_AsiStream;

void mp3Init(ALHeap *heap);
void mp3PlayFile(uintptr_t romaddr, s32 filesize);
/* Target volume (0..32767) and its ramp in samples. */
void func00037f08(s32 volume, s32 ramp);
/* Target pan (0..255, bit 7 surround); now non-zero applies it at once. */
void func00037f5c(s32 pan, s32 now);
void func00037e1c(void); /* stop */
void func00037e38(void); /* pause */
void func00037e68(void); /* resume */
/* The state while the stream is active (1, 2, 4 or 5), else 0. */
u32 func00037ea4(void);

/* Writes nsamples into the main bus's dry buffers and returns 1, or returns
 * 0 when it produced nothing (the main bus then clears them itself). */
s32 func00037fc0(s32 nsamples, Acmd *cmd);
/* The read callback over the source: offset -1 continues. */
u32 func00038ba8(u8 *dst, u32 len, s32 offset);

/* One step of the walker over the installed source; 1 when a frame was
 * found (fuzzing and tests). */
s32 mp3WalkerOpen(void);
s32 mp3WalkerStep(void);
/* The pan the mixer uses now: the applied pan mapped for the speaker mode
 * (centre in mono, 32..95 for headphones). */
s32 mp3GetMixPan(void);

#ifdef __cplusplus
}
#endif

#endif
