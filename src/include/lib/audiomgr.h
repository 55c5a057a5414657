#ifndef QV_LIB_AUDIOMGR_H
#define QV_LIB_AUDIOMGR_H
/*
 * The audio manager: creates the synthesizer with its reverb settings and,
 * once per elapsed 60th of a second, hands the previous buffer to the
 * output and synthesizes the next one, sized by how much sound is still
 * queued at the output so the queue stays near a fixed depth.
 */
#include "types.h"
#include "oslib.h"
#include "lib/naudio/n_libaudio.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AMGR_CMDLIST_LEN 2000
#define AMGR_NUM_BUFFERS 3
#define AMGR_BUFFER_BYTES 3072 /* 768 stereo frames */
#define AMGR_OUTPUT_RATE 22020

typedef struct AudioInfo {
	s16 *data;
	s16 frameSamples;
	void *task;
} AudioInfo;

typedef struct AMAudioMgr {
	Acmd *ACMDList[2];
	AudioInfo *audioInfo[AMGR_NUM_BUFFERS];
	OSThread thread;
	OSMesgQueue audioFrameMsgQ;
	OSMesg audioFrameMsgBuf[8];
	OSMesgQueue audioReplyMsgQ;
	OSMesg audioReplyMsgBuf[8];
	N_ALGlobals g;
} AMAudioMgr;

extern AMAudioMgr g_AudioManager;
extern u8 var8005cf94; /* frames left in a queue recovery */
extern u32 var8005cf90; /* command list in use */
extern AudioInfo *g_AmgrPrevAudioInfo; /* the buffer to hand over next */

/* The reverb tables: 8 sections on bus 0, one long echo on every other bus. */
extern s32 g_AmgrFxParamsBus0[];
extern s32 g_AmgrFxParamsBus1[];

/* Completes the configuration (output rate, fetch channels, reverb tables)
 * and creates the synthesizer and the oscillator pool on config->heap. */
void amgrCreate(ALSynConfig *config);
void amgrStartThread(void);
/* One audio frame. */
void amgrFrame(void);
/* Frames to synthesize next with queuedFrames still queued at the output
 * (184, 368 or 736); advances the recovery counter. */
s32 amgrFrameSize(u32 queuedFrames);

#ifdef __cplusplus
}
#endif

#endif
