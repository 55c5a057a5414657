// The reverb and chorus effect of the aux buses.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "lib/audiomgr.h"
#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "lib/speaker.h"
#include "synth_harness.h"

using namespace synthfix;

TEST(SynthReverb, BuildsTheTwoTablesOfTheAudioManager)
{
	Synth s;
	ALFx *big = n_syn->auxBus[0].fx;
	ALFx *echo = n_syn->auxBus[1].fx;
	ASSERT_TRUE(big && echo);
	EXPECT_EQ(big->section_count, 8);
	EXPECT_EQ(big->length, 7040u);
	EXPECT_EQ(big->delay[2].input, 880u);
	EXPECT_EQ(big->delay[2].output, 2816u);
	EXPECT_EQ(big->delay[2].fbcoef, 16384);
	EXPECT_EQ(big->delay[2].ffcoef, -16384);
	EXPECT_EQ(big->delay[2].gain, 4587);
	EXPECT_EQ(big->delay[7].rs != nullptr, true);
	EXPECT_FLOAT_EQ(big->delay[7].rsinc, 0.38f * 2.0f / 22020.0f);
	EXPECT_FLOAT_EQ(big->delay[7].rsgain, 6512.0f * 10.0f / 173123.4f);
	EXPECT_EQ(big->delay[0].rs, nullptr);
	EXPECT_EQ(echo->section_count, 1);
	EXPECT_EQ(echo->length, 2640u);
	EXPECT_EQ(echo->delay[0].output, 2200u);
	EXPECT_EQ(echo->delay[0].gain, 29493);
}

TEST(SynthReverb, TheMonoEchoGainIsBoostedButCappedAtFull)
{
	// A wet-only tone on bus 1: its left wet part, averaged with the silent
	// right one, comes back 2200 samples later at 29493 x 1.4142 capped to
	// 32767, on both sides.
	Synth s;
	ScriptPlayer sp;
	VoiceStart vs;
	vs.pan = 0;
	vs.fx = 127;
	vs.bus = 1;
	vs.unity = 1;
	sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
	sp.attach();
	s.renderChunks(184 * 24, 736);

	EXPECT_EQ(s.out[100 * 2], 0) << "no dry sound";
	const std::vector<s16> &x = s.sb.decoded[INST_TONE];
	double in = 0, echo = 0;
	for (s32 t = 2400; t < 4300; t++) {
		double half = x[t - 2200] / 2.0;
		in += half * half;
		echo += (double)s.out[t * 2] * s.out[t * 2];
		ASSERT_EQ(s.out[t * 2], s.out[t * 2 + 1]) << t;
	}
	EXPECT_NEAR(sqrt(echo / in), 1.0, 0.01);
}

TEST(SynthReverb, InvertedStereoRunsLineZeroWithNegatedGainsAndRestoresThem)
{
	Synth s(SPEAKERMODE_STEREO);
	speaker00034104(0, 5);
	ASSERT_EQ(var8009c344[0], 1);
	ASSERT_EQ(var8009c346[0], 1);
	ScriptPlayer sp;
	VoiceStart vs;
	vs.inst = INST_NOISE;
	vs.fx = 127;
	sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
	sp.attach();
	s.renderChunks(184 * 40, 736);

	ALFx *fx = n_syn->auxBus[0].fx;
	const s32 *p = g_AmgrFxParamsBus0;
	for (s32 i = 0; i < 8; i++) {
		EXPECT_EQ(fx->delay[i].fbcoef, p[2 + i * 8 + 2]) << i;
		EXPECT_EQ(fx->delay[i].ffcoef, p[2 + i * 8 + 3]) << i;
	}
	// Inverted stereo: line 0 is mixed into the right side and line 1
	// subtracted from the left, so the sides carry different signals.
	double diff = 0;
	for (s32 t = 4000; t < 7000; t++) {
		diff += fabs((double)s.out[t * 2] - s.out[t * 2 + 1]);
	}
	EXPECT_GT(diff, 1000.0);
}

TEST(SynthReverb, TheChorusReadDriftsAroundItsTap)
{
	Synth s;
	ScriptPlayer sp;
	sp.attach();
	ALDelay *d = &n_syn->auxBus[0].fx->delay[7];
	s32 lo = 0, hi = 0;
	f32 expectVal = 1.0f;
	for (s32 block = 0; block < 1200; block++) {
		s.render(184);
		lo = d->rsdelta < lo ? d->rsdelta : lo;
		hi = d->rsdelta > hi ? d->rsdelta : hi;
		expectVal += d->rsinc * 184.0f;
		if (expectVal > 2.0f) {
			expectVal -= 4.0f;
		}
		ASSERT_NEAR(d->rsval, expectVal, 1e-4) << block;
		ASSERT_GE(d->rs->delta, 0.0f);
		ASSERT_LT(d->rs->delta, 1.0f);
	}
	// The excursion is +-0.376 samples: the offset wanders a sample or two.
	EXPECT_LT(lo, 0);
	EXPECT_GE(lo, -3);
	EXPECT_LE(hi, 3);
}
