// The ADPCM decoder stage, bit for bit: a unity-pitch voice at full volume,
// hard left, renders exactly the encoder's decoded samples scaled by the
// envelope mixer, through loops and past the end of its wave.
#include <gtest/gtest.h>

#include <vector>

#include "lib/naudio/n_libaudio.h"
#include "lib/naudio/n_synthInternals.h"
#include "synth_harness.h"

using namespace synthfix;

namespace {

s16 clamp16(s32 v)
{
	return (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The samples a voice plays: the decoded wave with its loop taken `count`
// times (0xFFFFFFFF: for ever), then zeros past the end.
std::vector<s16> playedStream(const Synth &s, s32 inst, u32 count, size_t n)
{
	const std::vector<s16> &d = s.sb.decoded[inst];
	u32 ls = s.sb.loopStart[inst], le = s.sb.loopEnd[inst];
	std::vector<s16> out;
	size_t i = 0;
	while (out.size() < n) {
		out.push_back(i < d.size() ? d[i] : 0);
		i++;
		if (le && count && i == le) {
			i = ls;
			if (count != 0xFFFFFFFF) {
				count--;
			}
		}
	}
	return out;
}

// Left output of a sample x: volume 32766 (32767 hard left) times dry gain
// 32766, then the two silent reverb buses mixed in (each scales by
// 32767 / 32768 with rounding).
s16 leftOf(s16 x)
{
	s32 g = clamp16((32766 * 32766 + 0x4000) >> 15);
	s32 v = clamp16((g * x) >> 15);
	for (s32 bus = 0; bus < 2; bus++) {
		v = clamp16((v * 32767 + 0x4000) >> 15);
	}
	return (s16)v;
}

void expectPlaysWith(Synth &s, s32 inst, u32 count, s32 blocks)
{
	ScriptPlayer sp;
	VoiceStart vs;
	vs.inst = inst;
	vs.pan = 0;
	vs.unity = 1;
	sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
	sp.attach();
	s.renderChunks(blocks * 184, 736);

	std::vector<s16> want = playedStream(s, inst, count, (size_t)blocks * 184);
	s32 differ = 0;
	for (size_t i = 0; i < want.size(); i++) {
		if (s.out[i * 2] != leftOf(want[i]) || s.out[i * 2 + 1] != 0) {
			if (differ++ < 5) {
				ADD_FAILURE() << "instrument " << inst << " sample " << i << ": " << s.out[i * 2] << ","
							  << s.out[i * 2 + 1] << " want " << leftOf(want[i]);
			}
		}
	}
	EXPECT_EQ(differ, 0);
}

void expectPlays(s32 inst, u32 count, s32 blocks)
{
	Synth s;
	expectPlaysWith(s, inst, count, blocks);
}

} // namespace

TEST(SynthAdpcm, TheEncoderReportsWhatTheDecoderMakes)
{
	AdpcmBook book = adpcmMakeBook({{0.0, 0.0}, {1.6, -0.8}});
	std::vector<s16> pcm = noise(500, 9000, 7);
	std::vector<s16> tone = sine(500, 37.0, 30000);
	pcm.insert(pcm.end(), tone.begin(), tone.end());
	AdpcmEncoding enc = adpcmEncode(pcm, book);
	ASSERT_EQ(enc.bytes.size(), 63u * 9);
	EXPECT_EQ(adpcmDecode(enc.bytes, book), enc.decoded);
	double err = 0, sig = 0;
	for (size_t i = 0; i < pcm.size(); i++) {
		err += (double)(enc.decoded[i] - pcm[i]) * (enc.decoded[i] - pcm[i]);
		sig += (double)pcm[i] * pcm[i];
	}
	EXPECT_LT(err / sig, 0.01);
}

TEST(SynthAdpcm, AWaveWithoutALoopPlaysToItsEndThenSilence)
{
	// 22032 decoded samples, then zeros.
	expectPlays(INST_TONE, 0, 122);
}

TEST(SynthAdpcm, ALoopWithCountThreePlaysThreeMoreTimes)
{
	expectPlays(INST_LOOP3, 3, 24);
}

TEST(SynthAdpcm, AnEndlessLoopNeverEnds)
{
	expectPlays(INST_SUSTAIN, 0xFFFFFFFF, 60);
}

TEST(SynthAdpcm, ALoopShorterThanABlockRestartsWithinOnePull)
{
	// A 40-sample loop in the sustain wave, count 9: several restarts in one
	// pull, the count running out inside a pull that already looped.
	Synth s;
	ALADPCMloop *loop = s.wave(INST_SUSTAIN)->waveInfo.adpcmWave.loop;
	loop->start = 600;
	loop->end = 640;
	loop->count = 9;
	const std::vector<s16> &d = s.sb.decoded[INST_SUSTAIN];
	for (s32 i = 0; i < 16; i++) {
		loop->state[i] = d[(600 / 16) * 16 + i];
	}

	ScriptPlayer sp;
	VoiceStart vs;
	vs.inst = INST_SUSTAIN;
	vs.pan = 0;
	vs.unity = 1;
	sp.at(0, [&]() { startVoice(s, &sp.voices[0], vs); });
	sp.attach();
	s.render(184 * 12);

	// The pull that starts looping keeps restarting until it is filled; the
	// count only decides at the start of a pull.
	std::vector<s16> want;
	u32 count = 9;
	size_t i = 0;
	for (s32 pull = 0; pull < 12; pull++) {
		bool looping = count != 0 && i + 184 > 640;
		for (s32 k = 0; k < 184; k++) {
			want.push_back(i < d.size() ? d[i] : 0);
			i++;
			if (looping && i == 640) {
				i = 600;
				if (count) {
					count--;
				}
			}
		}
	}
	s32 differ = 0;
	for (size_t k = 0; k < want.size(); k++) {
		if (s.out[k * 2] != leftOf(want[k]) && differ++ < 5) {
			ADD_FAILURE() << "sample " << k;
		}
	}
	EXPECT_EQ(differ, 0);
}

TEST(SynthAdpcm, ALoopThatDoesNotRunForwardIsNotTaken)
{
	// A record changed after the loader checked it (the sound cache of the
	// effect bank builds its own): the wave plays through once.
	Synth s;
	ALADPCMloop *loop = s.wave(INST_LOOP3)->waveInfo.adpcmWave.loop;
	loop->start = 600;
	loop->end = 600;
	expectPlaysWith(s, INST_LOOP3, 0, 16);
}
