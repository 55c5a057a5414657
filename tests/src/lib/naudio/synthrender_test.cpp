// Rendered sound, end to end: the offline renderer plays scripts and
// sequences with the synthetic bank through the audio manager into WAV
// files, which numpy (synth_check.py) and sox measure.
#include <gtest/gtest.h>
#include <stdio.h>
#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "synthbank_fixture.h"

using namespace synthfix;
using json = nlohmann::json;

namespace {

const double kRate = 22020.0;

std::string sourceDir()
{
	const char *d = getenv("QV_SOURCE_DIR");
	return d ? d : ".";
}

std::string python()
{
	return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string run(const std::string &cmd)
{
	std::string out;
	FILE *p = popen(cmd.c_str(), "r");
	if (!p) {
		return out;
	}
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof(buf), p)) > 0) {
		out.append(buf, n);
	}
	EXPECT_EQ(pclose(p), 0) << cmd;
	return out;
}

// Writes the script and renders it to <name>.wav.
std::string render(const std::string &name, const std::string &script)
{
	std::string txt = name + ".txt";
	std::ofstream(txt) << script;
	std::string wav = name + ".wav";
	std::string cmd = std::string(QV_SYNTHRENDER) + " " + txt + " " + wav;
	EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
	return wav;
}

void writeSeq(const std::string &path, const std::vector<u8> &bytes)
{
	std::ofstream f(path, std::ios::binary);
	f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

json check(const std::string &args)
{
	return json::parse(run(python() + " " + sourceDir() + "/tests/src/lib/naudio/synth_check.py " + args));
}

json stats(const std::string &wav, s32 from, s32 to)
{
	return check("stats " + wav + " " + std::to_string(from) + " " + std::to_string(to));
}

std::vector<double> blocks(const std::string &wav, s32 block)
{
	return check("blocks " + wav + " " + std::to_string(block)).get<std::vector<double>>();
}

// sox's view of left x leftGain - right: its maximum amplitude.
double soxChannelDifference(const std::string &wav, double leftGain = 1.0)
{
	char remix[64];
	snprintf(remix, sizeof(remix), "remix 1v%.7f,2v-1", leftGain);
	std::string out = run("sox -D " + wav + " -n " + remix + " stat 2>&1");
	size_t at = out.find("Maximum amplitude:");
	EXPECT_NE(at, std::string::npos) << out;
	return at == std::string::npos ? 1.0 : atof(out.c_str() + at + 18);
}

double soxRms(const std::string &wav, s32 from, s32 to)
{
	std::string out = run("sox -D " + wav + " -n trim " + std::to_string(from) + "s =" + std::to_string(to) +
		"s stat 2>&1");
	size_t at = out.find("RMS     amplitude:");
	EXPECT_NE(at, std::string::npos) << out;
	return at == std::string::npos ? -1.0 : atof(out.c_str() + at + 18);
}

} // namespace

TEST(SynthRender, TwelveHundredCentsDoublesThePitch)
{
	SeqWriter sw(96);
	sw.bytes(0, {0x00, 0xC0, INST_TONE}); // program change at tick 0
	sw.noteOn(0, 0, 60, 127, 192);
	sw.noteOn(0, 240, 72, 127, 192);
	sw.end(0, 240);
	writeSeq("pitch.seq", sw.build());
	// 488 us per tick: notes at 0 and 117120 us, 93696 us long.
	std::string wav = render("pitch", "length 11010\nseq pitch.seq\n");

	double low = stats(wav, 300, 2000)["hz_l"];
	double high = stats(wav, 2900, 4600)["hz_l"];
	EXPECT_NEAR(low, SYNTHFIX_TONE_HZ, 1.0);
	EXPECT_NEAR(high / low, 2.0, 0.004);
}

TEST(SynthRender, PitchBendReachesTwoSemitonesEachWay)
{
	SeqWriter sw(96);
	sw.bytes(0, {0x00, 0xC0, INST_SUSTAIN});
	sw.noteOn(0, 0, 60, 127, 2000);
	sw.delta(0, 200);
	sw.bytes(0, {0xE0, 0x7F, 0x7F}); // +8191
	sw.delta(0, 200);
	sw.bytes(0, {0xE0, 0x00, 0x00}); // -8192
	sw.delta(0, 200);
	sw.bytes(0, {0xE0, 0x00, 0x40}); // centre
	sw.end(0, 400);
	writeSeq("bend.seq", sw.build());
	std::string wav = render("bend", "length 15000\nseq bend.seq\n");

	// Events at 0, 97600, 195200 and 292800 us: samples 0, 2149, 4298, 6447.
	double base = stats(wav, 200, 2100)["hz_l"];
	double up = stats(wav, 2400, 4250)["hz_l"];
	double down = stats(wav, 4550, 6400)["hz_l"];
	double centre = stats(wav, 6700, 9000)["hz_l"];
	EXPECT_NEAR(base, SYNTHFIX_TONE_HZ, 1.0);
	EXPECT_NEAR(up / base, pow(2.0, 199.0 / 1200.0), 0.004);
	EXPECT_NEAR(down / base, pow(2.0, -200.0 / 1200.0), 0.004);
	EXPECT_NEAR(centre / base, 1.0, 0.003);
}

TEST(SynthRender, AttackAndVolumeRampsAreLinear)
{
	// Attack 100000 us = 2192 samples (aligned to 16), rounded up to 12
	// blocks; a ramp down over 50000 us (1088 samples, 6 blocks) from 8832.
	std::string wav = render("ramp",
		"length 13248\n"
		"at 0 play 0 tone pan 0 attack 100000\n"
		"at 8832 vol 0 0 50000\n");
	std::vector<double> b = blocks(wav, 184);
	ASSERT_GE(b.size(), 72u);
	double full = b[20];
	ASSERT_GT(full, 1000.0);
	// Block k of the attack holds the ramp from k/12 to (k+1)/12.
	for (s32 k = 0; k < 12; k++) {
		EXPECT_NEAR(b[k] / full, (k + 0.5) / 12.0, 0.03) << "attack block " << k;
	}
	for (s32 k = 0; k < 6; k++) {
		EXPECT_NEAR(b[48 + k] / full, 1.0 - (k + 0.5) / 6.0, 0.03) << "release block " << k;
	}
	EXPECT_LT(b[55], full * 0.002);
	// sox's RMS over both channels of the steady part (the right one is silent).
	EXPECT_NEAR(soxRms(wav, 4000, 8000), full / sqrt(2.0) / 32768.0, full / sqrt(2.0) / 32768.0 * 0.02);
}

TEST(SynthRender, LoopWithCountThreePlaysItFourTimesThenEnds)
{
	// 180 samples, the loop [180, 600) four times, then 1608 more to the end
	// of the wave: 3468 samples of sound.
	std::string wav = render("loop3", "length 6624\nat 0 play 0 loop3 pan 0\n");
	std::vector<double> b = blocks(wav, 16);
	size_t last = 0;
	for (size_t i = 0; i < b.size(); i++) {
		if (b[i] > 50.0) {
			last = i;
		}
	}
	EXPECT_NEAR((double)(last + 1) * 16, 3468.0, 32.0);
	EXPECT_NEAR(stats(wav, 300, 3300)["hz_l"].get<double>(), SYNTHFIX_TONE_HZ, 1.0);
	EXPECT_EQ(stats(wav, 3520, 6624)["max_abs"].get<double>(), 0.0);
}

TEST(SynthRender, EndlessLoopKeepsPlaying)
{
	std::string wav = render("loopforever", "length 44160\nat 0 play 0 sustain pan 0\n");
	std::vector<double> b = blocks(wav, 2208);
	ASSERT_EQ(b.size(), 20u);
	for (size_t i = 1; i < b.size(); i++) {
		EXPECT_NEAR(b[i] / b[1], 1.0, 0.02) << i;
	}
	EXPECT_NEAR(stats(wav, 30000, 44000)["hz_l"].get<double>(), SYNTHFIX_TONE_HZ, 1.0);
}

TEST(SynthRender, AStolenVoiceFadesThenTheNewSoundStartsLate)
{
	std::string script = "length 8832\nat 0 play 0 tone pan 0\n";
	for (s32 v = 1; v < 64; v++) {
		script += "at 0 alloc " + std::to_string(v) + "\n";
	}
	// All 64 voices bound: the 65th steals the oldest of priority 5, voice 0.
	script += "at 2944 play 64 high pan 0\n";
	std::string wav = render("steal", script);

	std::vector<double> b = blocks(wav, 92);
	double full = b[20];
	ASSERT_GT(full, 1000.0);
	// 2944 is block 32 of 92: the fade spans 368 samples, blocks 32..35.
	EXPECT_NEAR(b[31] / full, 1.0, 0.03);
	for (s32 k = 0; k < 4; k++) {
		EXPECT_NEAR(b[32 + k] / full, 1.0 - (k + 0.5) / 4.0, 0.05) << k;
	}
	// Silence until 2944 + 552 = 3496, then the new sound.
	EXPECT_LT(stats(wav, 3320, 3490)["max_abs"].get<double>(), 40.0);
	EXPECT_GT(stats(wav, 3500, 3600)["rms_l"].get<double>(), 5000.0);
	EXPECT_NEAR(stats(wav, 3600, 8800)["hz_l"].get<double>(), SYNTHFIX_HIGH_HZ, 2.0);
}

TEST(SynthRender, ReverbLeavesATailThatDiesAway)
{
	std::string wet = render("reverbwet", "length 33120\nat 0 play 0 noise fx 127\n");
	std::string dry = render("reverbdry", "length 33120\nat 0 play 0 noise fx 0\n");

	// The noise is 2205 samples long. Dry: nothing after it.
	EXPECT_GT(stats(dry, 0, 2200)["rms_l"].get<double>(), 3000.0);
	EXPECT_EQ(stats(dry, 2400, 33120)["max_abs"].get<double>(), 0.0);
	// Wet only: no direct sound, but a tail long after the source ended,
	// falling from one stretch to the next.
	double t1 = stats(wet, 4416, 8832)["rms_l"];
	double t2 = stats(wet, 8832, 13248)["rms_l"];
	double t3 = stats(wet, 22080, 26496)["rms_l"];
	EXPECT_GT(t1, 50.0);
	EXPECT_LT(t2, t1);
	EXPECT_LT(t3, t2);
	EXPECT_GT(t3, 0.0);
}

TEST(SynthRender, MonoOutputAndTheMonoReverbBusGiveEqualChannels)
{
	// Mono speaker mode: every pan is 64, so the sides take the equal-power
	// entries 64 and 63 (23026 and 23313) whatever the voice's pan.
	std::string mono = render("monospeaker", "speaker mono\nlength 8832\nat 0 play 0 tone pan 0\n");
	EXPECT_LT(soxChannelDifference(mono, 23313.0 / 23026.0), 0.0005);
	json m = stats(mono, 1000, 8000);
	EXPECT_NEAR(m["rms_r"].get<double>() / m["rms_l"].get<double>(), 23313.0 / 23026.0, 0.001);

	// Stereo, reverb bus in mono: a hard-left voice's wet part is averaged
	// over both sides, processed once and added to both channels alike.
	std::string wet = render("monobus", "length 22080\nat 0 play 0 noise pan 0 fx 127\n");
	EXPECT_EQ(soxChannelDifference(wet), 0.0);
	EXPECT_GT(stats(wet, 4416, 8832)["rms_r"].get<double>(), 50.0);

	// With the bus in stereo the two sides differ.
	std::string st = render("stereobus", "length 22080\nbus 0 4\nat 0 play 0 noise pan 0 fx 127\n");
	EXPECT_GT(soxChannelDifference(st), 0.0);
}

TEST(SynthRender, SequenceLoopsRepeatTheirBody)
{
	SeqWriter sw(96);
	sw.bytes(0, {0x00, 0xC0, INST_TONE});
	sw.loopStart(0, 0, 0);
	u32 target = (u32)sw.pos(0);
	sw.noteOn(0, 0, 60, 127, 48);
	sw.loopEnd(0, 384, 2, target);
	sw.end(0, 0);
	writeSeq("seqloop.seq", sw.build());
	std::string wav = render("seqloop", "length 33120\nseq seqloop.seq\n");

	// A note (23 ms and a 100 ms release) every 384 ticks (187392 us = 4126
	// samples; a start takes effect at the next 184-sample block): three,
	// then silence.
	std::vector<s32> starts = check("bursts " + wav + " 92 500").get<std::vector<s32>>();
	ASSERT_EQ(starts.size(), 3u);
	EXPECT_NEAR(starts[1], 4232, 92);
	EXPECT_NEAR(starts[2], 8280, 92);

	// Count 255: for ever.
	SeqWriter fw(96);
	fw.bytes(0, {0x00, 0xC0, INST_TONE});
	u32 t2 = (u32)fw.pos(0);
	fw.noteOn(0, 0, 60, 127, 48);
	fw.loopEnd(0, 384, 255, t2);
	fw.end(0, 0);
	writeSeq("seqforever.seq", fw.build());
	std::string forever = render("seqforever", "length 66240\nseq seqforever.seq\n");
	EXPECT_EQ(check("bursts " + forever + " 92 500").size(), 17u);
}
