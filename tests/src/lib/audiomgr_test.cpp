// The audio manager: frame sizing by the output queue, buffer hand-over.
#include <gtest/gtest.h>

#include <vector>

#include "lib/audiodma.h"
#include "lib/audiomgr.h"
#include "lib/naudio/n_synthInternals.h"
#include "lib/osc.h"
#include "synth_harness.h"

using namespace synthfix;

TEST(AudioManager, FrameSizesFollowTheQueue)
{
	// (frames queued, frames made) in sequence, recovery counter carried.
	struct Step {
		u32 queued;
		s32 frames;
	} steps[] = {
		{2600, 368},
		{2400, 736},
		{2499, 736},
		{2500, 368},
		{3000, 368},
		{3100, 184}, // recovery: the next two make 368 whatever the queue
		{3100, 368},
		{100, 368},
		{100, 736},
		{3001, 184},
		{0, 368},
		{5000, 368},
		{5000, 184},
	};
	var8005cf94 = 0;
	for (const Step &s : steps) {
		EXPECT_EQ(amgrFrameSize(s.queued), s.frames) << s.queued;
	}
}

TEST(AudioManager, CreatesTheSynthesizerAndHandsBuffersOverOneFrameLate)
{
	Synth s;
	EXPECT_EQ(n_syn->outputRate, AMGR_OUTPUT_RATE);
	EXPECT_EQ(n_syn->maxAuxBusses, 2);
	EXPECT_EQ(n_syn->numPVoices, 64);
	EXPECT_EQ(g_AdmaState.initialised, 1);
	s32 oscs = 0;
	for (oscData *o = freeOscStateList; o; o = o->next) {
		oscs++;
	}
	EXPECT_EQ(oscs, 60);
	// Everything fits the start-up heap with room to spare for the players.
	EXPECT_LT(s.heap.cur - s.heap.base, 700000);

	ScriptPlayer sp;
	sp.attach();
	EXPECT_EQ(g_AmgrPrevAudioInfo, nullptr);
	for (s32 i = 0; i < 4; i++) {
		amgrFrame();
		// Nothing is queued at the output here: every frame makes 736.
		ASSERT_NE(g_AmgrPrevAudioInfo, nullptr);
		EXPECT_EQ(g_AmgrPrevAudioInfo, g_AudioManager.audioInfo[i % 3]);
		EXPECT_EQ(g_AmgrPrevAudioInfo->frameSamples, 736);
		EXPECT_EQ(var8005cf90, (u32)((i + 1) & 1));
	}
	EXPECT_EQ(n_syn->curSamples, 4 * 736);
}
