// The MP3 voice-line stream: a lame-encoded line against mpg123's decode,
// the start, pause and stop timing, pans per speaker mode, and the frame
// walker over hand-built streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio_fixture.h"
#include "audiocmd.h"
#include "lib/mp3.h"
#include "lib/speaker.h"
#include "log_fixture.h"

using namespace audiofix;

namespace {

// One 184-sample pull; the left and right dry outputs appended.
s32 pull(std::vector<s16> *left = nullptr, std::vector<s16> *right = nullptr)
{
	// A zero return appends nothing, so the size of left counts only the pulls that produced
	// output.
	s32 r = func00037fc0(AUDIOCMD_FRAME_SAMPLES, nullptr);
	if (r && left) {
		// The DMEM constants are halved because samples is indexed in 16-bit units.
		const s16 *l = &rspa.buf.samples[DMEM_MAIN_LEFT / 2];
		const s16 *rr = &rspa.buf.samples[DMEM_MAIN_RIGHT / 2];
		left->insert(left->end(), l, l + AUDIOCMD_FRAME_SAMPLES);
		if (right) {
			right->insert(right->end(), rr, rr + AUDIOCMD_FRAME_SAMPLES);
		}
	}
	return r;
}

class Mp3Line : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// Leaving early keeps s_Line empty, which SetUp turns into a skip of each test in the
		// suite.
		if (!tool("lame") || !tool("mpg123")) {
			return;
		}
		ASSERT_TRUE(makeWav(local("line_src.wav"), 1, 16, 22050, 22050 * 2, 523));
		// The reference is decoded from the same MP3 the tests play, so the encoder's loss is in
		// both sides of the comparison.
		ASSERT_EQ(0, system(("lame --quiet -m m -b 64 " + local("line_src.wav") + " " + local("line.mp3") +
						" && mpg123 -q -w " + local("line_ref.wav") + " " + local("line.mp3")).c_str()));
		s_Line = readFile(local("line.mp3"));
	}
	void SetUp() override
	{
		if (s_Line.empty()) {
			GTEST_SKIP() << "lame and mpg123 are needed";
		}
		// This state outlives a test, so it is zeroed before mp3Init to stop one test's playback
		// from leaking into the next.
		memset(&var8009c340, 0, sizeof(var8009c340));
		mp3Init(nullptr);
	}
	void play() { mp3PlayFile((uintptr_t)s_Line.data(), (s32)s_Line.size()); }
	static std::vector<unsigned char> s_Line;
};
std::vector<unsigned char> Mp3Line::s_Line;

TEST_F(Mp3Line, StartsAfterFivePullsAndMatchesTheReferenceDecoder)
{
	play();
	for (s32 i = 0; i < MP3_PULL_DELAY; i++) {
		EXPECT_EQ(0, pull()) << i;
		EXPECT_EQ((u32)MP3STATE_STARTING, func00037ea4());
	}
	std::vector<s16> left, right;
	// The cap of 88200 samples ends the loop if the line never stops; the state check below then
	// fails instead of the test hanging.
	while (func00037ea4() != 0 && left.size() < 22050 * 4) {
		ASSERT_EQ(1, pull(&left, &right));
	}
	EXPECT_EQ((u32)MP3STATE_STOPPED, g_Mp3Vars.state);
	Pcm ref = readWav(local("line_ref.wav"));
	ASSERT_EQ(1, ref.channels);
	ASSERT_GT(ref.samples.size(), 40000u);
	ASSERT_GT(left.size(), 40000u);
	// Best alignment within a few frames, then the correlation over a second.
	const size_t n = 22050;
	double best = -1;
	// The window into left starts between 1000 and 7000, so the unsigned index never goes below
	// zero. With over 40000 samples on both sides the last window ends at 29050, so every lag is
	// tried.
	for (s32 lag = -3000; lag <= 3000; lag++) {
		size_t a = 4000 + lag, b = 4000;
		if (a + n > left.size() || b + n > ref.samples.size()) {
			continue;
		}
		best = std::max(best, correlation(left.data() + a, ref.samples.data() + b, n));
	}
	EXPECT_GT(best, 0.99);
	// Centred: the two sides' equal-power gains (pans 64 and 63) differ by
	// about one per cent.
	double l = 0, r = 0;
	for (size_t i = 0; i < left.size(); i++) {
		l += std::abs((double)left[i]);
		r += std::abs((double)right[i]);
	}
	EXPECT_NEAR(1.0, l / r, 0.02);
}

TEST_F(Mp3Line, PauseResumeWaitsFivePullsAndStopSilencesTheNextPull)
{
	play();
	// Ten pulls outlast the start delay, so the pause hits a line that is already sounding.
	for (s32 i = 0; i < 10; i++) {
		pull();
	}
	func00037e38();
	EXPECT_EQ((u32)MP3STATE_PAUSED, func00037ea4());
	EXPECT_EQ(0, pull());
	// Resuming counts the whole start delay again before the first audible pull.
	func00037e68();
	for (s32 i = 0; i < MP3_PULL_DELAY; i++) {
		EXPECT_EQ(0, pull()) << i;
	}
	EXPECT_EQ(1, pull());
	func00037e1c();
	EXPECT_EQ(0, pull());
	EXPECT_EQ(0u, func00037ea4());
}

TEST_F(Mp3Line, PansFollowTheSpeakerMode)
{
	struct {
		s32 mode;
		s32 lo, hi;
	} modes[] = { { SPEAKERMODE_HEADPHONE, 32, 95 }, { SPEAKERMODE_MONO, 64, 64 }, { SPEAKERMODE_STEREO, 0, 127 } };
	for (const auto &m : modes) {
		SCOPED_TRACE(m.mode);
		// The mode is set before mp3Init and play, so each pass starts a new line under its own
		// mode. Mono's equal bounds pin the mix pan to 64 for every input.
		speakersSetMode(m.mode);
		mp3Init(nullptr);
		play();
		for (s32 pan = 0; pan <= 255; pan += 5) {
			func00037f5c(pan, 1);
			pull();
			s32 p = mp3GetMixPan();
			EXPECT_GE(p, m.lo) << pan;
			EXPECT_LE(p, m.hi) << pan;
		}
	}
	// The speaker mode is global, so stereo is left set for whatever test runs next.
	speakersSetMode(SPEAKERMODE_STEREO);
}

// [SECTION] walker streams

struct Frame {
	u8 b = 0xF3;   // MPEG-2 Layer III, no CRC
	u8 c = 0x80;   // 64 kbit/s, 22050 Hz, no padding
	u8 d = 0xC0;   // mono
	// The exact quotient is 208.98; without padding the fraction is dropped.
	s32 len = 208; // 72 x 64000 / 22050
	s32 cut = 0;   // bytes left off the end
};

// Joins the junk and the frames into one buffer. A frame's cut comes off its tail and must not
// exceed its len.
std::vector<u8> stream(const std::vector<Frame> &frames, const std::vector<u8> &junk = {})
{
	std::vector<u8> s(junk);
	for (const Frame &f : frames) {
		std::vector<u8> fr(f.len, 0);
		fr[0] = 0xFF;
		fr[1] = f.b;
		fr[2] = f.c;
		fr[3] = f.d;
		for (s32 i = 4; i < f.len; i++) {
			fr[i] = (u8)(i * 7); // never 0xFF followed by 0xF0 or more
			// For example, i = 73 gives 511, whose low byte is 0xFF. Zeroing it keeps false syncs
			// out of the payload.
			if (fr[i] == 0xFF) {
				fr[i] = 0;
			}
		}
		s.insert(s.end(), fr.begin(), fr.end() - f.cut);
	}
	return s;
}

// Counts successful walker steps, capped at 100 so that a walker that never ends still fails the
// comparison. The player gets only an address, so bytes must stay alive throughout.
s32 walk(const std::vector<u8> &bytes)
{
	mp3Init(nullptr);
	mp3PlayFile((uintptr_t)bytes.data(), (s32)bytes.size());
	mp3WalkerOpen();
	s32 n = 0;
	while (n < 100 && mp3WalkerStep()) {
		n++;
	}
	return n;
}

TEST(Mp3Walker, FindsFramesInHandBuiltStreams)
{
	Frame l3;
	Frame crc;
	// Clearing the lowest bit of the second header byte announces a CRC.
	crc.b = 0xF2;
	Frame l2;
	l2.b = 0xF5;
	Frame free;
	// Bitrate index 0 means free format, so the header alone gives no frame length.
	free.c = 0x00;
	Frame badRate;
	badRate.c = 0x8C;
	Frame cut;
	cut.cut = 100;
	Frame stereo;
	stereo.d = 0x00;
	struct Case {
		const char *name;
		std::vector<u8> bytes;
		s32 frames;
	} cases[] = {
		{ "three frames", stream({ l3, l3, l3 }), 3 },
		{ "junk before the sync", stream({ l3, l3 }, { 0x00, 0xFF, 0x12, 0xFF, 0xEF, 0x55 }), 2 },
		{ "CRC frames", stream({ crc, crc }), 2 },
		{ "Layer II first ends the walk", stream({ l2, l3 }), 0 },
		{ "Layer II later is skipped", stream({ l3, l2, l3 }), 2 },
		{ "free format skipped", stream({ free, l3 }), 1 },
		{ "sample-rate index 3 skipped", stream({ badRate, l3 }), 1 },
		{ "a channel mode unlike the first is skipped", stream({ l3, stereo, l3 }), 2 },
		{ "cut last frame still counts", stream({ l3, cut }), 2 },
		{ "no sync at all", std::vector<u8>(1000, 0x42), 0 },
		{ "empty", {}, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.frames, walk(c.bytes)) << c.name;
	}
}

TEST(Mp3Walker, RefusesAFirstFrameNotOf576SamplesAt22050WithOneLine)
{
	Frame mpeg1; // MPEG-1 Layer III, 44100 Hz
	mpeg1.b = 0xFB;
	mpeg1.c = 0x90;
	// 144 x 128000 / 44100 is 417.96, cut to 417.
	mpeg1.len = 417;
	Frame mpeg2at24k;
	// Still 576 samples per frame, so only the 24000 Hz rate is wrong here.
	mpeg2at24k.c = 0x84;
	mpeg2at24k.len = 192;
	for (const Frame &f : { mpeg1, mpeg2at24k }) {
		std::vector<u8> bytes = stream({ f, f, f });
		memset(&var8009c340, 0, sizeof(var8009c340));
		mp3Init(nullptr);
		LogMark mark;
		mp3PlayFile((uintptr_t)bytes.data(), (s32)bytes.size());
		std::vector<s16> left;
		// Twelve pulls run well past the start delay, so a message repeated on each pull would
		// push the count above one.
		for (s32 i = 0; i < 12; i++) {
			pull(&left);
		}
		EXPECT_EQ(0u, func00037ea4());
		EXPECT_EQ(1u, mark.count("MP3: voice line at 0x")) << ::testing::PrintToString(mark.lines());
		for (s16 v : left) {
			ASSERT_EQ(0, v);
		}
	}
}

TEST(Mp3Walker, NoSyncSourceStaysSilentAndInactive)
{
	// No byte is 0xFF, so no frame header can be found anywhere.
	std::vector<u8> bytes(4000, 0x11);
	mp3Init(nullptr);
	mp3PlayFile((uintptr_t)bytes.data(), (s32)bytes.size());
	std::vector<s16> left;
	for (s32 i = 0; i < 10; i++) {
		pull(&left);
	}
	EXPECT_EQ(0u, func00037ea4());
	for (s16 v : left) {
		ASSERT_EQ(0, v);
	}
}

} // namespace
