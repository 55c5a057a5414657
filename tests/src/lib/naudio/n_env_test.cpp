// The envelope mixer: ramp arithmetic, when parameter records take effect,
// pans per speaker mode, pitch cap, attack, fx-mix gains.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "lib/speaker.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

// RMS of the left channel of block b (184 frames) from frame `from` on.
double blockRms(const Synth &s, s32 b, s32 from = 0)
{
	double e = 0;
	for (s32 i = from; i < 184; i++) {
		double x = s.out[(size_t)(b * 184 + i) * 2];
		e += x * x;
	}
	return sqrt(e / 184);
}

} // namespace

TEST(SynthEnvelope, RampArithmetic)
{
	struct RateCase {
		f64 vol, tgt;
		s32 count;
		s16 whole;
		u16 frac;
	} rates[] = {
		{0, 32767, 0, 0x7FFF, 0xFFFF}, // no ramp: jump up
		{100, 50, 0, -0x8000, 0}, // jump down
		{1, 32766, 2208, 118, 46776}, // 8 x 32765 / 2208 = 118.7319
		{23026, 0, 368, -501, 29918}, // the target is taken as 1
		{0, 1000, 184, 43, 28493}, // the volume is taken as 1: 8 x 999 / 184
	};
	for (const RateCase &c : rates) {
		u16 frac = 0;
		EXPECT_EQ(_getRate(c.vol, c.tgt, c.count, &frac), c.whole) << c.vol << " " << c.tgt;
		EXPECT_EQ(frac, c.frac) << c.vol << " " << c.tgt;
	}

	EXPECT_EQ(_getVol(500, 7, 100, 0), 500); // fewer than 8 samples
	EXPECT_EQ(_getVol(1, 184, 118, 46776), 1 + 23 * 118 + ((23 * 46776) >> 16));
	EXPECT_EQ(_getVol(23026, 368, -501, 29918), 23026 - 46 * 501 + ((46 * 29918) >> 16));

	EXPECT_EQ(n_eqpower[0], 32767);
	EXPECT_EQ(n_eqpower[64], 23026);
	EXPECT_EQ(n_eqpower[127], 0);
}

TEST(SynthEnvelope, ARecordInsideABlockTakesEffectAfterItAndOneAtItsStartBefore)
{
	for (s32 late : {0, 16}) {
		Synth s;
		ScriptPlayer sp;
		VoiceStart vs;
		vs.pan = 0;
		vs.unity = 1;
		sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
		sp.at(8 * 184 + late, [&]() { n_alSynSetVol(&sp.voices[0], 0, 0); });
		sp.attach();
		s.render(184 * 12);
		// A volume change without a ramp still takes the executor 8 samples.
		EXPECT_GT(blockRms(s, 7), 5000.0) << late;
		if (late) {
			EXPECT_GT(blockRms(s, 8), 5000.0);
			EXPECT_EQ(blockRms(s, 9, 8), 0.0);
		} else {
			EXPECT_EQ(blockRms(s, 8, 8), 0.0);
		}
	}
}

TEST(SynthEnvelope, AttackZeroStartsAtFullVolumeAndAnAttackRampsFromOne)
{
	Synth s;
	ScriptPlayer sp;
	VoiceStart instant, ramped;
	instant.pan = ramped.pan = 0;
	ramped.attackUs = 100000;
	sp.at(0, [&]() {
		startVoice(s, &sp.voices[0], instant);
		startVoice(s, &sp.voices[1], ramped);
	});
	sp.attach();
	s.render(184);
	N_PVoice *a = sp.voices[0].pvoice;
	N_PVoice *b = sp.voices[1].pvoice;
	EXPECT_EQ(a->em_cvolL, (32767 * 32767) >> 15);
	EXPECT_EQ(a->em_segEnd, 0);
	EXPECT_EQ(b->em_cvolL, 1);
	EXPECT_EQ(b->em_segEnd, 2208);
	EXPECT_EQ(b->em_delta, 184);
	EXPECT_EQ(b->em_ltgt, (32767 * 32767) >> 15);
}

TEST(SynthEnvelope, PansFollowTheSpeakerMode)
{
	struct Case {
		s32 mode;
		u8 pan;
		s16 want;
	} cases[] = {
		{SPEAKERMODE_STEREO, 0, 0},
		{SPEAKERMODE_STEREO, 127, 127},
		{SPEAKERMODE_STEREO, 0x80 | 10, 10}, // bit 7 is no part of a pan
		{SPEAKERMODE_MONO, 0, 64},
		{SPEAKERMODE_MONO, 127, 64},
		{SPEAKERMODE_HEADPHONE, 0, 32},
		{SPEAKERMODE_HEADPHONE, 127, 95},
		{SPEAKERMODE_HEADPHONE, 64, 64},
		{SPEAKERMODE_SURROUND, 20, 20},
	};
	for (const Case &c : cases) {
		Synth s(c.mode);
		ScriptPlayer sp;
		VoiceStart vs;
		vs.pan = 64;
		sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
		sp.at(184, [&]() { n_alSynSetPan(&sp.voices[0], c.pan); });
		sp.attach();
		s.render(368);
		EXPECT_EQ(sp.voices[0].pvoice->em_pan, c.want) << c.mode << " " << (int)c.pan;
	}
}

TEST(SynthEnvelope, PitchRatiosAboveTheCapPlayAtTheCap)
{
	Synth s;
	ScriptPlayer sp;
	VoiceStart vs;
	vs.pitch = 3.0f;
	sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
	sp.at(368, [&]() { n_alSynSetPitch(&sp.voices[0], 1.5f); });
	sp.attach();
	s.render(184);
	EXPECT_EQ(sp.voices[0].pvoice->rs_ratio, (f32)(s32)(1.99996f * 32768.0f) / 32768.0f);
	EXPECT_EQ(sp.voices[0].pvoice->dc_sample, 367); // 65534 / 32768 x 184 = 367.9
	s.render(368);
	EXPECT_EQ(sp.voices[0].pvoice->rs_ratio, 1.5f);
}

TEST(SynthEnvelope, FxMixGainsCarryTheSurroundFlagInTheirLowestBits)
{
	// Start: dry and wet from the table with bit 0 cleared; in surround mode
	// the dry gain's bit 0 is the mix byte's bit 7.
	struct Start {
		s32 mode;
		u8 mix;
		s16 dry, wet;
	} starts[] = {
		{SPEAKERMODE_STEREO, 0, 32766, 0},
		{SPEAKERMODE_STEREO, 0x80 | 64, 23026, 23312},
		{SPEAKERMODE_SURROUND, 0x80 | 64, 23027, 23312},
		{SPEAKERMODE_SURROUND, 64, 23026, 23312},
	};
	for (const Start &c : starts) {
		Synth s(c.mode);
		ScriptPlayer sp;
		VoiceStart vs;
		vs.fx = c.mix;
		sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
		sp.attach();
		s.render(184);
		EXPECT_EQ(sp.voices[0].pvoice->em_dryamt, c.dry) << (int)c.mix;
		EXPECT_EQ(sp.voices[0].pvoice->em_wetamt, c.wet) << (int)c.mix;
	}

	// A change keeps the bits, except in surround output where one flips
	// when together they disagree with (mix + 1) >> 7: the wet one for pans
	// up to 64, else the dry one.
	struct Change {
		u8 startMix, pan, mix;
		s16 dry, wet;
	} changes[] = {
		{0x80 | 10, 64, 0x80 | 20, 31771, 8022}, // agree: 1 ^ 0 = 1
		{0, 64, 0x80 | 20, 31770, 8023}, // disagree, pan 64: wet flips
		{0, 100, 0x80 | 20, 31771, 8022}, // disagree, pan 100: dry flips
		{0x80 | 10, 64, 20, 31771, 8023}, // disagree: 1 != 0
	};
	for (const Change &c : changes) {
		Synth s(SPEAKERMODE_SURROUND);
		ScriptPlayer sp;
		VoiceStart vs;
		vs.fx = c.startMix;
		vs.pan = c.pan;
		sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
		sp.at(184, [&]() { n_alSynSetFXMix(&sp.voices[0], c.mix); });
		sp.attach();
		s.render(368);
		EXPECT_EQ(sp.voices[0].pvoice->em_dryamt, c.dry) << (int)c.startMix << " " << (int)c.mix;
		EXPECT_EQ(sp.voices[0].pvoice->em_wetamt, c.wet) << (int)c.startMix << " " << (int)c.mix;
	}
}
