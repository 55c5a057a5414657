// The compact-MIDI sequence player: channel enable and fades, pitch bend,
// tempo changes against pending note-offs, releases during attack, a bank
// without instruments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "lib/osc.h"
#include "lib/seqplayer.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

// Runs a sequence player on top of a rendering synthesizer and inspects its voices, channels and
// event queue at chosen times. The player acts only while sound is rendered, so a test queues
// something with play() or a MIDI message, advances time with runUs() and then looks at the state.
// Tests that send their own messages first start an idle sequence, because a stopped player starts
// no notes. The helpers voices() and queued() walk the player's own lists and change nothing.
struct Player {
	Synth s;
	N_ALCSPlayer p;
	std::unique_ptr<u32[]> seqData;
	ALCSeq seq;

	Player()
	{
		ALSeqpConfig c = {};
		c.maxVoices = 44;
		c.maxEvents = 64;
		c.maxChannels = 16;
		c.heap = &s.heap;
		func00030c98(&c);
		n_alCSPNew(&p, &c);
		n_alCSPSetBank(&p, s.bank);
	}
	void play(const std::vector<u8> &bytes)
	{
		// The reader works inside this buffer, so it is a member and lasts as long as the player;
		// a second call to play() replaces the bytes under the sequence attached before.
		seqData.reset(new u32[bytes.size() / 4 + 1]());
		memcpy(seqData.get(), bytes.data(), bytes.size());
		ASSERT_EQ(n_alCSeqNew(&seq, (u8 *)seqData.get(), (u32)bytes.size()), 1);
		n_alCSPSetSeq(&p, &seq);
		n_alCSPPlay(&p);
	}
	// Plays an empty but endless sequence so the player counts as playing.
	void playIdle()
	{
		SeqWriter w;
		w.end(0, 100000);
		play(w.build());
	}
	// Time moves in whole blocks of 184 samples, rounded up: 185 samples become 368. A check may
	// therefore happen up to a block later than the number says, and the times in the tests leave
	// room for that.
	void runUs(s32 us) { s.render(((_timeToSamplesNoRound(us) + 183) / 184) * 184); }
	s32 voices(u8 channel) const
	{
		s32 n = 0;
		for (N_ALVoiceState *v = p.vAllocHead; v; v = v->next) {
			n += v->channel == channel;
		}
		return n;
	}
	s32 queued(s16 type) const
	{
		s32 n = 0;
		// Starts at the link after the list's head, which is not an event itself.
		for (ALLink *l = p.evtq.allocList.next; l; l = l->next) {
			n += ((N_ALEventListItem *)l)->evt.type == type;
		}
		return n;
	}
};

} // namespace

TEST(SeqPlayer, NoteOnADisabledChannelStartsNothingAndItsNoteOffIsHarmless)
{
	Player pl;
	SeqWriter w;
	w.bytes(3, {0x00, 0xB3, 252, 0}); // channel 3 faded to 0: disabled
	w.noteOn(3, 10, 60, 100, 20);
	w.end(3, 200);
	pl.play(w.build());
	// The note runs from tick 10 to tick 30, about 14.6 ms at 488 us per tick, so after 19.8 ms
	// its note-off is due and done.
	pl.runUs(20 * 488 + 10000);
	EXPECT_EQ(pl.p.chanMask & (1u << 3), 0u);
	EXPECT_EQ(pl.voices(3), 0);
	EXPECT_EQ(pl.queued(AL_CSP_NOTEOFF_EVT), 0) << "the note-off of the disabled note ran and found nothing";
	pl.runUs(50000);
	EXPECT_EQ(pl.voices(3), 0);
}

TEST(SeqPlayer, ABankWithoutInstrumentsIgnoresNoteOnsAndProgramChanges)
{
	// The pass with the test bank is the control: it shows that the same sequence does start a
	// voice on both channels when there are instruments.
	for (bool empty : {false, true}) {
		SCOPED_TRACE(empty ? "no instruments" : "the test bank");
		Player pl;
		ALBank none = {}; // no instruments and no percussion
		none.sampleRate = 22020;
		if (empty) {
			n_alCSPSetBank(&pl.p, &none);
		}
		SeqWriter w;
		w.bytes(0, {0x00, 0xC0, 2}); // program change on channel 0
		w.noteOn(0, 10, 60, 100, 200);
		w.noteOn(9, 10, 36, 100, 200); // the percussion channel
		w.end(0, 400);
		w.end(9, 400);
		pl.play(w.build());
		// Tick 100, with both notes lasting from tick 10 to tick 210, so a voice that was started
		// is still held.
		pl.runUs(100 * 488);
		EXPECT_EQ(pl.voices(0), empty ? 0 : 1);
		EXPECT_EQ(pl.voices(9), empty ? 0 : 1);
		pl.runUs(400 * 488 + 100000);
		EXPECT_EQ(n_alCSPGetState(&pl.p), 0) << "the sequence still plays to its end";
	}
}

TEST(SeqPlayer, FadesRiseInOneStepFallBySixteenAndTheCurrentTargetDoesNothing)
{
	Player pl;
	pl.playIdle();
	pl.runUs(20000);
	// A reference, so each check below sees the channel as it is after the latest run. In it unk0d
	// is the level now, unk0e the target and unk0f the speed.
	ALChanState &c = pl.p.chanState[2];
	ASSERT_EQ(c.unk0d, 255);

	n_alCSPSendMidi(&pl.p, 0, 0xB2, 255, 255); // current target: nothing
	pl.runUs(20000);
	EXPECT_EQ(c.unk0d, 255);
	EXPECT_EQ(c.unk0f, 0x90) << "a speed of 0 becomes 144";
	EXPECT_EQ(pl.queued(AL_SEQP_MIDI_EVT), 0);

	func00039e5c(&pl.p, 2, 200, 0x90); // falling: 16 per step, every 100 ticks
	// The first step is taken at once, giving 239; the next one comes 100 ticks later and gives
	// 223.
	pl.runUs(20000);
	EXPECT_EQ(c.unk0d, 255 - 16);
	EXPECT_EQ(c.unk0e, 200);
	pl.runUs(100 * 488);
	EXPECT_EQ(c.unk0d, 255 - 32);
	// Two more steps are enough: 207, then 200, because a full step to 191 would pass the target.
	// The spare time shows that the level stays there.
	pl.runUs(4 * 100 * 488);
	EXPECT_EQ(c.unk0d, 200) << "the last step stops at the target";
	EXPECT_EQ(pl.queued(AL_SEQP_MIDI_EVT), 0);

	func00039e5c(&pl.p, 2, 0, 0x90);
	// From 200 down to 0 takes 13 steps of 16, the last one cut short. The first is immediate, so
	// 12 waits of 100 ticks are needed and 14 are given.
	pl.runUs(14 * 100 * 488);
	EXPECT_EQ(c.unk0d, 0);
	EXPECT_EQ(pl.p.chanMask & (1u << 2), 0u) << "a channel faded to 0 is disabled";

	func00039e5c(&pl.p, 2, 250, 0x90); // rising: one step
	pl.runUs(20000);
	EXPECT_EQ(c.unk0d, 250);
	EXPECT_NE(pl.p.chanMask & (1u << 2), 0u);
}

TEST(SeqPlayer, PitchBendCentreIsUnityAndTheExtremesAreTwoSemitones)
{
	// The two data bytes form a 14-bit value, msb x 128 + lsb, with its centre at 8192. Msb 0x60
	// gives 12288, which is 4096 above the centre, and 4096 x 200 / 8192 = 100 cents.
	struct Case {
		u8 lsb, msb;
		f64 cents;
	} cases[] = {
		{0x00, 0x40, 0.0},
		{0x00, 0x00, -200.0},
		{0x7F, 0x7F, 199.0}, // 8191 * 200 / 8192, truncated
		{0x00, 0x60, 100.0},
	};
	Player pl;
	pl.playIdle();
	for (const Case &k : cases) {
		n_alCSPSendMidi(&pl.p, 0, 0xE1, k.lsb, k.msb);
		pl.runUs(20000);
		// One cent near the top changes the ratio by about 0.00065, so this tolerance tells the
		// truncated 199 cents from 200.
		EXPECT_NEAR(pl.p.chanState[1].pitchBend, std::pow(2.0, k.cents / 1200.0), 1e-4) << k.cents;
	}
}

TEST(SeqPlayer, ATempoChangeKeepsPendingNotesLengthInTicks)
{
	Player pl;
	SeqWriter w(96);
	w.tempo(0, 0, 96 * 500); // 500 us per tick
	w.noteOn(0, 0, 60, 100, 100);
	w.tempo(0, 40, 96 * 1000); // 1000 us per tick after 40 ticks
	w.end(0, 1000);
	pl.play(w.build());
	// The note ends at 40 x 500 + 60 x 1000 = 80000 us; its release lasts
	// 100 ms.
	pl.runUs(75000);
	// If the note-off kept its first due time, 100 x 500 = 50000 us, the voice would be in its
	// release by now.
	ASSERT_EQ(pl.voices(0), 1);
	EXPECT_NE(pl.p.vAllocHead->envPhase, 3) << "still held at 75 ms";
	pl.runUs(10000);
	ASSERT_EQ(pl.voices(0), 1);
	EXPECT_EQ(pl.p.vAllocHead->envPhase, 3) << "released by 85 ms";
	EXPECT_EQ(pl.p.uspt, 1000);
}

TEST(SeqPlayer, ReleasingDuringAttackCancelsTheDecayStep)
{
	Player pl;
	pl.playIdle();
	n_alCSPSendMidi(&pl.p, 0, 0xB0, 20, 100); // attack time from the table
	n_alCSPSendMidi(&pl.p, 0, 0xB0, 21, 127);
	n_alCSPSendMidi(&pl.p, 0, 0xB0, 23, 90); // decay level 90
	n_alCSPSendMidi(&pl.p, 0, 0x90, 60, 100);
	pl.runUs(2000);
	ASSERT_EQ(pl.voices(0), 1);
	N_ALVoiceState *v = pl.p.vAllocHead;
	ASSERT_EQ(v->envPhase, 0);
	// A precondition on the table: the attack must outlast both short runs, or the voice would
	// leave phase 0 before the note-off reaches it.
	ASSERT_GT(var8005f150[100], 20000);
	EXPECT_EQ(pl.queued(AL_SEQP_ENV_EVT), 1);
	n_alCSPSendMidi(&pl.p, 0, 0x80, 60, 0);
	pl.runUs(2000);
	EXPECT_EQ(v->envPhase, 3);
	// The step queued for the end of the attack must go with the note-off; left in the queue, it
	// would come due during the release.
	EXPECT_EQ(pl.queued(AL_SEQP_ENV_EVT), 0);
	EXPECT_EQ(v->envGain, 0);
}

TEST(SeqPlayer, StopReleasesWithinFiftyMillisecondsThenFreesEveryVoice)
{
	Player pl;
	pl.playIdle();
	// Ten different keys, so each note-on takes a voice of its own.
	for (u8 k = 50; k < 60; k++) {
		n_alCSPSendMidi(&pl.p, 0, 0x90, k, 100);
	}
	pl.runUs(20000);
	EXPECT_EQ(pl.voices(0), 10);
	n_alSeqpStop(&pl.p);
	pl.runUs(40000);
	// State 2 lies between playing (1) and stopped (0): the voices are fading, but the stop event
	// has not run yet.
	EXPECT_EQ(n_alCSPGetState(&pl.p), 2);
	EXPECT_EQ(pl.p.vAllocHead->envPhase, 3) << "released over 50 ms";
	pl.runUs(60000);
	EXPECT_EQ(n_alCSPGetState(&pl.p), 0) << "the stop event ran behind the queued events";
	EXPECT_EQ(pl.voices(0), 0);
	EXPECT_EQ(pl.p.unk89, 0);
	n_alCSPSendMidi(&pl.p, 0, 0x90, 60, 100);
	pl.runUs(10000);
	EXPECT_EQ(pl.voices(0), 0) << "a stopped player starts no note";
}

TEST(SeqPlayer, ADeltaTooLongForThirtyTwoBitsOfMicrosecondsWaitsAtTheQueuesEnd)
{
	struct Case {
		const char *what;
		// The first delta is the largest that four bytes of seven bits can hold. In the second,
		// 200 x 16777215 us = 3355443000, more than a signed 32-bit number holds; wrapped, it
		// would be negative and the read would be due at once.
		u32 division, usPerQuarter, ticks;
	} cases[] = {
		{"the longest delta at the default tempo", 96, 0, 0x0FFFFFFF},
		{"a modest delta at the slowest tempo", 1, 0xFFFFFF, 200},
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.what);
		Player pl;
		SeqWriter w(k.division);
		if (k.usPerQuarter) {
			w.tempo(0, 0, k.usPerQuarter);
		}
		w.noteOn(0, 0, 60, 100, 10);
		w.end(0, k.ticks);
		pl.play(w.build());
		pl.runUs(20000);
		EXPECT_EQ(n_alCSPGetState(&pl.p), 1) << "the sequence waits for its end";
		// Each queue entry stores its time relative to the one before, so the due time is the
		// running sum, kept in 64 bits so that adding cannot overflow. The start value of -1 makes
		// the test fail if no read is queued.
		s64 at = 0, readAt = -1;
		for (ALLink *l = pl.p.evtq.allocList.next; l; l = l->next) {
			at += ((N_ALEventListItem *)l)->delta;
			if (((N_ALEventListItem *)l)->evt.type == AL_SEQ_REF_EVT) {
				readAt = at;
			}
		}
		EXPECT_GT(readAt, (s64)1 << 30) << "the read is due far ahead, not wrapped";
		EXPECT_LT(readAt, (s64)AL_EVTQ_END);
	}
}
