/*
 * The audio manager (see lib/audiomgr.h).
 *
 * Frame sizing: at 60 frames a second, 368 frames each give 22080 frames a
 * second, a little more than the output's 22050 play, so the queue slowly
 * grows; when more than 3000 frames are queued one frame makes only 184
 * and the two after it 368 whatever the queue; below 2500 a frame makes
 * 736. The synthesizer runs at 22020 samples a second (the rate the output
 * grants for the request) while the device plays 22050.
 *
 * Buffers: three, used in turn by the sample-fetch cache's frame counter;
 * each frame hands the buffer of the frame before to the output, so the
 * first frame hands over nothing.
 */
#include "lib/audiomgr.h"
#include "framesvc.h"
#include "lib/audiodma.h"
#include "lib/osc.h"

AMAudioMgr g_AudioManager;
u8 var8005cf94;
u32 var8005cf90;
AudioInfo *g_AmgrPrevAudioInfo;

s32 g_AmgrFxParamsBus0[] = {
	8, 7040,
	0, 192, 9830, -9830, 0, 0, 0, 0,
	192, 392, 9830, -9830, 11140, 0, 0, 0,
	880, 2816, 16384, -16384, 4587, 0, 0, 0,
	1056, 2112, 8192, -8192, 0, 0, 0, 0,
	3520, 6160, 16384, -16384, 4587, 0, 0, 0,
	3696, 5280, 8192, -8192, 0, 0, 0, 0,
	5280, 5944, 8192, -8192, 0, 0, 0, 0,
	0, 6512, 13000, -13000, 0, 380, 10, 0,
};

s32 g_AmgrFxParamsBus1[] = {
	1, 2640,
	0, 2200, 13108, 0, 29493, 0, 0, 0,
};

static void s_amgrMain(void *arg)
{
}

void amgrCreate(ALSynConfig *config)
{
	ALHeap *hp = config->heap;

	config->outputRate = osAiSetFrequency(AMGR_OUTPUT_RATE);
	config->dmaproc = admaNew;

	for (s32 i = 0; i < 2; i++) {
		g_AudioManager.ACMDList[i] = (Acmd *)alHeapAlloc(hp, 1, AMGR_CMDLIST_LEN * sizeof(Acmd));
	}
	for (s32 i = 0; i < AMGR_NUM_BUFFERS; i++) {
		AudioInfo *info = (AudioInfo *)alHeapAlloc(hp, 1, sizeof(AudioInfo));
		info->data = (s16 *)alHeapAlloc(hp, 1, AMGR_BUFFER_BYTES);
		info->frameSamples = 0;
		info->task = nullptr;
		g_AudioManager.audioInfo[i] = info;
	}
	g_AmgrPrevAudioInfo = nullptr;
	var8005cf94 = 0;
	var8005cf90 = 0;

	config->params[0] = g_AmgrFxParamsBus0;
	config->params[1] = g_AmgrFxParamsBus1;

	osCreateMesgQueue(&g_AudioManager.audioFrameMsgQ, g_AudioManager.audioFrameMsgBuf, 8);
	osCreateMesgQueue(&g_AudioManager.audioReplyMsgQ, g_AudioManager.audioReplyMsgBuf, 8);
	osCreateThread(&g_AudioManager.thread, 4, s_amgrMain, nullptr, nullptr, 60);

	n_alInit(&g_AudioManager.g, config);
	func00030bfc(hp, 60);
}

/* The console took the audio thread's stack here; the synthesizer itself is
 * created by the sound start-up (amgrCreate), so nothing is left to do. */
void amgrInit(void)
{
}

void amgrStartThread(void)
{
	osStartThread(&g_AudioManager.thread);
}

s32 amgrFrameSize(u32 queuedFrames)
{
	if (queuedFrames > 3000 && var8005cf94 == 0) {
		var8005cf94 = 2;
		return 184;
	}
	s32 frames = (queuedFrames <= 2499 && var8005cf94 == 0) ? 736 : 368;
	if (var8005cf94) {
		var8005cf94--;
	}
	return frames;
}

void amgrFrame(void)
{
	// Nothing to synthesize before the sound start-up built the synthesizer.
	if (!g_AudioManager.audioInfo[0]) {
		return;
	}
	AudioInfo *info = g_AudioManager.audioInfo[g_AdmaCurFrame % AMGR_NUM_BUFFERS];
	admaBeginFrame();

	u32 queued = osAiGetLength() / 4;
	if (g_AmgrPrevAudioInfo) {
		osAiSetNextBuffer(g_AmgrPrevAudioInfo->data, (u32)g_AmgrPrevAudioInfo->frameSamples * 4);
	}

	s32 frames = amgrFrameSize(queued);
	info->frameSamples = (s16)frames;

	s32 cmdLen;
	n_alAudioFrame(g_AudioManager.ACMDList[var8005cf90], &cmdLen, info->data, frames);
	var8005cf90 ^= 1;
	g_AmgrPrevAudioInfo = info;
}
