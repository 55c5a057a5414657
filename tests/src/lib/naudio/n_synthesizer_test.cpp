// The synthesizer driver: heap, client scheduling, voice allocation and
// stealing, parameter posting.
#include <gtest/gtest.h>

#include <vector>

#include "lib/audiomgr.h"
#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

// Walks the synth's free list of parameter records. Counting it before and after a setter shows
// whether the setter took a record.
s32 freeParams()
{
	s32 n = 0;
	for (ALParam *p = n_syn->paramList; p; p = p->next) {
		n++;
	}
	return n;
}

// Copies a voice's pending updates out of their linked list, in list order, so that a test can
// index them. The copy is a snapshot: read the list again after a call that posts.
std::vector<ALParam *> ctrlList(N_PVoice *pv)
{
	std::vector<ALParam *> v;
	for (ALParam *p = pv->em_ctrlList; p; p = p->next) {
		v.push_back(p);
	}
	return v;
}

} // namespace

// Traced against 256 bytes: 3 x 5 = 15 and 1 x 1 each take 16, so cur stands at 32. A request for
// 240 would end at 272 and is refused without moving cur, so 224 still fits, ending exactly at
// 256. After that not even one byte is left.
TEST(SynthHeap, RoundsToSixteenAndRefusesWhatDoesNotFit)
{
	alignas(16) static u8 block[256];
	ALHeap hp;
	alHeapInit(&hp, block, sizeof(block));
	u8 *a = (u8 *)alHeapAlloc(&hp, 3, 5);
	u8 *b = (u8 *)alHeapAlloc(&hp, 1, 1);
	EXPECT_EQ(a, block);
	EXPECT_EQ(b, block + 16);
	EXPECT_EQ(alHeapAlloc(&hp, 1, 240), nullptr);
	EXPECT_EQ(hp.cur, block + 32);
	EXPECT_EQ(alHeapAlloc(&hp, 1, 224), block + 32);
	EXPECT_EQ(alHeapAlloc(&hp, 1, 1), nullptr);
}

// The buffer starts as 0x5555 and cmdLen as 7 so that the outcome shows: the samples must stay as
// they are, while the length must really be written as 0.
TEST(SynthFrame, WithoutPlayersLeavesTheBufferAndReportsNoCommands)
{
	Synth s;
	std::vector<s16> buf(736 * 2, 0x5555);
	s32 cmdLen = 7;
	Acmd *list = g_AudioManager.ACMDList[0];
	EXPECT_EQ(n_alAudioFrame(list, &cmdLen, buf.data(), 736), list);
	EXPECT_EQ(cmdLen, 0);
	for (s16 v : buf) {
		ASSERT_EQ(v, 0x5555);
	}
	EXPECT_EQ(n_syn->curSamples, 0);
}

TEST(SynthFrame, PlayersDueTogetherRunNewestFirstAndParamTimeIsRoundedTo16)
{
	Synth s;
	static std::vector<std::pair<s32, s32>> calls; // (player, paramSamples)
	calls.clear();
	struct P {
		ALPlayer node;
		s32 id;
		s32 step;
	};
	// A lambda without captures converts to the plain function pointer in the player node, so it
	// reaches its P through clientData and logs into a static vector. It returns the time until
	// its next call: 100 samples for a, 300 for b.
	auto handler = [](void *self) -> ALMicroTime {
		P *p = (P *)((ALPlayer *)self)->clientData;
		calls.push_back({p->id, n_syn->paramSamples});
		return samplesToUs(p->step);
	};
	P a = {{nullptr, nullptr, handler, 0, 0}, 1, 100};
	P b = {{nullptr, nullptr, handler, 0, 0}, 2, 300};
	// Set before rendering, because the handler dereferences it.
	a.node.clientData = &a;
	b.node.clientData = &b;
	n_alSynAddSeqPlayer(&a.node);
	n_alSynAddSndPlayer(&b.node);
	s.render(368);

	// Both due at 0: b (added last) first. Then a at 100 (param 96), a at
	// 200 (192), b at 300 (288), a at 300 (288: b is earlier in the list).
	std::vector<std::pair<s32, s32>> want = {{2, 0}, {1, 0}, {1, 96}, {1, 192}, {2, 288}, {1, 288}};
	EXPECT_EQ(calls, want);
	EXPECT_EQ(n_syn->curSamples, 368);
}

TEST(SynthVoices, StealTakesTheLowestPriorityThenTheOldestAndNeverOneHandedOver)
{
	Synth s;
	static N_ALVoice v[66];
	// The array is static and keeps its contents between runs in one process; zeroing it gives a
	// repeated run unbound voices.
	memset(v, 0, sizeof(v));
	// Priorities by age: oldest first.
	for (s32 i = 0; i < 64; i++) {
		ALVoiceConfig vc = {(s16)(i == 10 || i == 20 ? 2 : 5), 0, 0};
		ASSERT_EQ(n_alSynAllocVoice(&v[i], &vc), 1);
	}
	N_PVoice *old10 = v[10].pvoice;
	N_PVoice *old20 = v[20].pvoice;

	ALVoiceConfig hi = {5, 0, 0};
	ASSERT_EQ(n_alSynAllocVoice(&v[64], &hi), 1);
	EXPECT_EQ(v[64].pvoice, old10); // lowest priority, the older of the two
	EXPECT_EQ(v[10].pvoice, nullptr);
	EXPECT_EQ(old10->offset, N_AL_STEAL_OFFSET);

	ASSERT_EQ(n_alSynAllocVoice(&v[65], &hi), 1);
	EXPECT_EQ(v[65].pvoice, old20); // 10 is being handed over

	// Nothing at or below priority 1 is left to steal.
	N_ALVoice extra = {};
	ALVoiceConfig low = {1, 0, 0};
	EXPECT_EQ(n_alSynAllocVoice(&extra, &low), 0);
	EXPECT_EQ(extra.pvoice, nullptr);
}

TEST(SynthVoices, AStealFadesTheOldSoundAndHandsOverLate)
{
	Synth s;
	static N_ALVoice v[65];
	memset(v, 0, sizeof(v));
	for (s32 i = 0; i < 64; i++) {
		ALVoiceConfig vc = {5, 0, 0};
		ASSERT_EQ(n_alSynAllocVoice(&v[i], &vc), 1);
	}
	// No frame has run, so the parameter clock is set by hand. The fade is then due at 1600 and
	// the stop and start at 1600 + 552 = 2152.
	n_syn->paramSamples = 1600;
	N_PVoice *pv = v[0].pvoice;
	ASSERT_EQ(startVoice(s, &v[64], VoiceStart()), 1);
	ASSERT_EQ(v[64].pvoice, pv);

	std::vector<ALParam *> list = ctrlList(pv);
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(list[0]->type, AL_FILTER_SET_VOLUME);
	EXPECT_EQ(list[0]->delta, 1600);
	EXPECT_EQ(list[0]->data.d.i, 0);
	EXPECT_EQ(list[0]->moredata.i, N_AL_STEAL_RAMP);
	EXPECT_EQ(list[1]->type, AL_FILTER_STOP_VOICE);
	EXPECT_EQ(list[1]->delta, 1600 + 552);
	EXPECT_EQ(list[2]->type, AL_FILTER_START_VOICE_ALT);
	EXPECT_EQ(list[2]->delta, 1600 + 552);

	// The old owner's setters do nothing now.
	s32 before = freeParams();
	n_alSynSetVol(&v[0], 100, 0);
	n_alSynSetPitch(&v[0], 2.0f);
	n_alSynStopVoice(&v[0]);
	EXPECT_EQ(freeParams(), before);
	EXPECT_EQ(ctrlList(pv).size(), 3u);

	// Freeing during the hand-over posts a free record; reaching it clears
	// the offset and releases the voice.
	n_alSynFreeVoice(&v[64]);
	list = ctrlList(pv);
	ASSERT_EQ(list.size(), 4u);
	EXPECT_EQ(list[3]->type, AL_FILTER_FREE_VOICE);
	EXPECT_EQ(list[3]->delta, 1600 + 552);
	// The handle is unbound at once, although the free record is not due until 2152.
	EXPECT_EQ(v[64].pvoice, nullptr);
}

TEST(SynthVoices, ReleasedVoicesAreReusedFirstAndFreedAtTheFrameEnd)
{
	Synth s;
	N_ALVoice a = {}, b = {};
	ALVoiceConfig vc = {5, 0, 0};
	ASSERT_EQ(n_alSynAllocVoice(&a, &vc), 1);
	N_PVoice *pv = a.pvoice;
	n_alSynFreeVoice(&a);
	EXPECT_EQ(a.pvoice, nullptr);
	EXPECT_EQ(n_syn->pLameList.next, &pv->node);
	ASSERT_EQ(n_alSynAllocVoice(&b, &vc), 1);
	EXPECT_EQ(b.pvoice, pv);

	n_alSynFreeVoice(&b);
	// A frame without players does no work, so one is attached to let the frame move the voice
	// from pLameList to pFreeList.
	ScriptPlayer sp;
	sp.attach();
	s.render(184);
	EXPECT_EQ(n_syn->pLameList.next, nullptr);
	EXPECT_EQ(n_syn->pFreeList.next, &pv->node);
}

TEST(SynthVoices, AnEmptyParameterPoolDropsTheSetter)
{
	Synth s;
	N_ALVoice v = {};
	ALVoiceConfig vc = {5, 0, 0};
	ASSERT_EQ(n_alSynAllocVoice(&v, &vc), 1);
	for (s32 i = 0; i < 64; i++) {
		n_alSynSetPan(&v, (u8)i);
	}
	// Each of the 64 pan changes took one record and the pool is now empty. The next setter must
	// leave the list alone: still 64 entries, the last holding 63 and not 100.
	EXPECT_EQ(freeParams(), 0);
	n_alSynSetPan(&v, 100);
	EXPECT_EQ(ctrlList(v.pvoice).size(), 64u);
	EXPECT_EQ(ctrlList(v.pvoice).back()->data.d.i, 63);
}

// The plain conversion at 22020 Hz goes to the nearest sample: 22 us is 0.484 and gives 0, 23 us
// is 0.506 and gives 1. The aligned one then drops to a multiple of 16, so 10000 us gives 220 and
// then 208.
TEST(SynthTime, MicrosecondsToSamples)
{
	Synth s;
	struct Case {
		s32 us;
		s32 plain;
		s32 aligned;
	} cases[] = {
		{0, 0, 0},
		{1000000, 22020, 22016},
		{16000, 352, 352},
		{10000, 220, 208},
		{22, 0, 0},
		{23, 1, 0},
		{50000, 1101, 1088},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(_timeToSamplesNoRound(c.us), c.plain) << c.us;
		EXPECT_EQ(_timeToSamples(c.us), c.aligned) << c.us;
	}
}
