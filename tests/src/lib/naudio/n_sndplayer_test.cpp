// The sound-effect player: chains, the voice limit with retries and
// stealing, holding sounds, handle variables, pitch sweeps, volume groups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib/sndplayer.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

// Effect sounds over the looping test wave; their key maps carry the effect
// settings.
struct Fx {
	ALEnvelope env;
	ALKeyMap km;
	ALSound snd;
};

struct Player {
	Synth s;
	std::vector<Fx> fx;
	std::vector<ALSound *> table;

	// Each key map: {next low byte, delay units, group | next high bits << 6,
	// boost | flags, key base, detune}; decay -1 makes a holding sound.
	explicit Player(std::initializer_list<std::pair<ALKeyMap, s32>> sounds)
	{
		fx.resize(sounds.size());
		size_t i = 0;
		for (const auto &k : sounds) {
			fx[i].env = {0, k.second, 20000, 127, 127};
			fx[i].km = k.first;
			fx[i].snd = {&fx[i].env, &fx[i].km, s.wave(INST_SUSTAIN), 64, 127, 0};
			table.push_back(&fx[i].snd);
			i++;
		}
		sndSetEffectSounds(table.data(), (s32)table.size());
		ALSndpConfig c = {64, 64, 48, &s.heap, 9};
		n_alSndpNew(&c);
	}
	~Player() { sndSetEffectSounds(nullptr, 0); }
	void runUs(s32 us) { s.render(((_timeToSamplesNoRound(us) + 183) / 184) * 184); }
	sndstate *start(s16 num, sndstate **h = nullptr)
	{
		return func00033820(-1, num, 0x7FFF, 64, 1.0f, 0, 0, h);
	}
	f64 rms(s32 fromFrame) const
	{
		f64 sum = 0;
		size_t n = 0;
		for (size_t i = (size_t)fromFrame * 2; i < s.out.size(); i++, n++) {
			sum += (f64)s.out[i] * s.out[i];
		}
		return n ? std::sqrt(sum / n) : 0;
	}
};

const ALKeyMap kPlain = {0, 0, 0, 0, 60, 0};

} // namespace

TEST(SndPlayer, ChainsStartAtTheirDelaysAndFollowersTakeStopPanVolumeNotPitch)
{
	// 1 -> 2 after 3 units (100 ms) -> 3 after 3 more.
	Player pl({{{2, 3, 0, 0, 60, 0}, 4000000}, {{3, 3, 0, 0, 60, 0}, 4000000}, {kPlain, 4000000}});
	sndstate *h = nullptr;
	sndstate *last = pl.start(1, &h);
	ASSERT_NE(last, nullptr);
	EXPECT_EQ(h, last);
	EXPECT_EQ(last->soundnum, 3);
	EXPECT_EQ(last->flags & 0x01, 0x01);
	sndstate *first = (sndstate *)((sndstate *)last->node.next)->node.next;
	sndstate *second = (sndstate *)last->node.next;
	ASSERT_EQ(first->soundnum, 1);
	pl.runUs(20000);
	EXPECT_EQ(first->state, 1);
	EXPECT_EQ(second->state, 5);
	pl.runUs(100000);
	EXPECT_EQ(second->state, 1);
	EXPECT_EQ(last->state, 5);
	pl.runUs(100000);
	EXPECT_EQ(last->state, 1);

	audioPostEvent(h, AL_SNDP_PAN_EVT, 20);
	audioPostEvent(h, AL_SNDP_VOL_EVT, 1000);
	f32 two = 2.0f;
	s32 bits;
	memcpy(&bits, &two, 4);
	audioPostEvent(h, AL_SNDP_PITCH_EVT, bits);
	pl.runUs(20000);
	for (sndstate *st : {first, second, last}) {
		EXPECT_EQ(st->pan, 20);
		EXPECT_EQ(st->vol, 1000);
	}
	EXPECT_EQ(last->pitch, 2.0f);
	EXPECT_EQ(first->pitch, 1.0f) << "pitch stays with the handle";

	audioStop(h);
	pl.runUs(40000);
	for (sndstate *st : {first, second, last}) {
		EXPECT_EQ(st->state, 0);
	}
	EXPECT_EQ(h, nullptr) << "the handle variable reads null after the free";
	EXPECT_EQ(var8005f130, 0);
}

TEST(SndPlayer, TheFortyNinthSoundRetriesTwiceThenStealsTheOldest)
{
	Player pl({{kPlain, 4000000}});
	std::vector<sndstate *> st;
	for (s32 i = 0; i < 48; i++) {
		st.push_back(pl.start(1));
		pl.runUs(1000);
	}
	pl.runUs(10000);
	EXPECT_EQ(var8005f130, 48);
	sndstate *late = pl.start(1);
	pl.runUs(10000);
	EXPECT_EQ(late->state, 4);
	EXPECT_EQ(late->unk34, 1);
	pl.runUs(33333);
	EXPECT_EQ(late->state, 4);
	EXPECT_EQ(late->unk34, 0);
	EXPECT_EQ(st[0]->state, 1);
	pl.runUs(33333);
	// Third try: the oldest is cut and the new sound waits 1001 us.
	EXPECT_EQ(st[0]->state, 0);
	EXPECT_EQ(late->state, 1);
	EXPECT_EQ(st[1]->state, 1);
	EXPECT_EQ(var8005f130, 48);
}

TEST(SndPlayer, AHoldingSoundHasPriority65NeverDecaysAndStopsAtOnce)
{
	Player pl({{kPlain, -1}});
	sndstate *h = nullptr;
	pl.start(1, &h);
	ASSERT_NE(h, nullptr);
	sndstate *st = h;
	EXPECT_EQ(st->priority, 65);
	EXPECT_EQ(st->flags & 0x02, 0x02);
	pl.runUs(300000);
	EXPECT_EQ(st->state, 1);
	EXPECT_EQ(st->envvol, 127) << "no decay step";
	EXPECT_EQ(st->unk48, 0) << "no watchdog";
	audioStop(h);
	pl.runUs(9000);
	EXPECT_EQ(st->state, 0);
	EXPECT_EQ(h, nullptr);
}

TEST(SndPlayer, APitchSweepOfMinusTenDropsTenCentsPerStep)
{
	Player pl({{{0, 0, 0, 0x20, 60, -10}, 4000000}});
	sndstate *st = pl.start(1);
	pl.runUs(1000);
	ASSERT_EQ(st->state, 1);
	EXPECT_FLOAT_EQ(st->basepitch, 1.0f) << "a sweep's detune is no tuning";
	pl.runUs(5 * 33333 + 2000);
	EXPECT_NEAR(std::log2(st->pitch) * 1200.0, -50.0, 0.1);
}

TEST(SndPlayer, GroupVolumeZeroSilencesItsSoundsAndAnUnknownGroupUsesGroupZero)
{
	Player pl({{{0, 0, 3, 0, 60, 0}, 4000000}, {{0, 0, 20, 0, 60, 0}, 4000000}});
	pl.start(1);
	pl.runUs(100000);
	size_t mark = pl.s.out.size() / 2;
	EXPECT_GT(pl.rms((s32)mark - 2000), 1000.0);
	func00033f44(3, 0);
	pl.runUs(100000);
	size_t after = pl.s.out.size() / 2;
	pl.runUs(50000);
	EXPECT_LT(pl.rms((s32)after), 5.0);

	func00033f44(0, 0);
	pl.start(2); // group 20 reads group 0
	pl.runUs(50000);
	size_t at = pl.s.out.size() / 2;
	pl.runUs(50000);
	EXPECT_LT(pl.rms((s32)at), 5.0);
	EXPECT_EQ(func00033ec4(20), 0);
	func00033f44(0, 0x7FFF);
	func00033f44(3, 0x7FFF);
}

namespace {
s32 s_allocations;
void s_countAllocation(ALSound *) { s_allocations++; }
} // namespace

TEST(SndPlayer, ARepeatingSoundWithoutDelayRestartsOncePerDelayUnitNotEveryMicrosecond)
{
	// Repeating flag 0x10, no follower, delay 0: with a 20 ms decay and release, and with a 40 us decay and no
	// release (the fuzz target's "zero_delay_repeat"), whose state is gone, with its restart, before one delay unit
	// has passed: it plays once, where restarts every microsecond would have freed states as fast as they made them
	// and never ended.
	struct Case {
		s32 decay, release, atLeast;
	};
	for (const Case c : {Case{20000, 20000, 20}, Case{40, 0, 1}}) {
		SCOPED_TRACE(c.decay);
		Player pl({{{0, 0, 0, 0x10, 60, 0}, c.decay}});
		pl.fx[0].env.releaseTime = c.release;
		s_allocations = 0;
		sndpSetAddRefCallback(s_countAllocation);
		sndstate *h = nullptr;
		ASSERT_NE(pl.start(1, &h), nullptr);
		pl.runUs(1000000);
		sndpSetAddRefCallback(nullptr);
		EXPECT_GE(s_allocations, c.atLeast) << "it keeps repeating";
		EXPECT_LE(s_allocations, 32) << "at most one restart per 33333 us";
	}
}
