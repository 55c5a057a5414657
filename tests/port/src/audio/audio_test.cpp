// PC audio output: the queue and its counters on the virtual sink, the
// settings and volumes, a real synthesizer through SDL's disk driver, an
// hour's soak, and the built program's device and settings.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <math.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "audio.h"
#include "audio_fakes.h"
#include "lib/music.h"
#include "audio_fixture.h"
#include "audiosink.h"
#include "config.h"
#include "lib/audiomgr.h"
#include "lib/mp3.h"
#include "lib/sndplayer.h"
#include "log_fixture.h"
#include "program_run.h"
#include "synth_harness.h"
#include "system.h"

using namespace audiofix;

// ASan's allocation hooks count every malloc and new of the process.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
		void (*)(const volatile void *)) __attribute__((weak));
static volatile bool s_Counting = false;
static volatile long s_Allocs = 0;
static void s_onMalloc(const volatile void *, size_t)
{
	if (s_Counting) {
		s_Allocs = s_Allocs + 1;
	}
}
static void s_onFree(const volatile void *)
{
}

namespace {

class AudioOut : public ::testing::Test {
protected:
	void SetUp() override
	{
		audioSetSink(audioSinkVirtual());
		audioVirtualSinkReset();
		ASSERT_EQ(0, audioInit());
		audioResetStats();
		audioFileSoundsReset();
		configSetFromString("Audio.QueueLimit", "8192");
		configSetFromString("Audio.VerboseLog", "0");
	}
	void TearDown() override
	{
		audioShutdown();
		audioFileSoundsReset();
		audioSetSink(nullptr);
	}
	// Queues `frames` frames of silence straight to the device.
	static void prefill(u32 frames)
	{
		static s16 zeros[4096 * 2];
		while (frames) {
			u32 n = frames < 4096 ? frames : 4096;
			audioSinkVirtual()->queue(1, zeros, n * 4);
			frames -= n;
		}
	}
};

TEST_F(AudioOut, QueueEdges)
{
	static s16 frame[5000 * 2];
	for (s32 i = 0; i < 10000; i++) {
		frame[i] = (s16)(i & 0xFF);
	}
	const std::string edge = local("edge.wav");
	ASSERT_TRUE(makeWav(edge, 1, 16, 22050, 22050, 440));
	struct Case {
		const char *name;
		u32 queued;     // frames on the device before the frame arrives
		u32 gapMs;      // since the previous frame end
		u32 frameBytes; // handed over
		bool mixing;    // a file sound plays, so the frame goes through the mix buffer
		u32 drops, hitches, overflows;
		u32 added; // frames the device gains
	} cases[] = {
		{ "8192 queued drops", 8192, 16, 368 * 4, false, 1, 0, 0, 0 },
		{ "8191 queued queues", 8191, 16, 368 * 4, false, 0, 0, 0, 368 },
		{ "8191 queued queues a mixed frame", 8191, 16, 368 * 4, true, 0, 0, 0, 368 },
		{ "60 ms gap is a hitch", 1000, 60, 368 * 4, false, 0, 1, 0, 368 },
		{ "50 ms gap is not", 1000, 50, 368 * 4, false, 0, 0, 0, 368 },
		{ "oversized mixed frame is cut", 0, 16, 5000 * 4, true, 0, 0, 1, 4096 },
		{ "4096 frames fit", 0, 16, 4096 * 4, true, 0, 0, 0, 4096 },
		{ "oversized unmixed frame queues whole", 0, 16, 5000 * 4, false, 0, 0, 0, 5000 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		audioShutdown();
		audioVirtualSinkReset();
		ASSERT_EQ(0, audioInit());
		audioFileSoundsReset();
		audioResetStats();
		audioEndFrame(); // the previous frame end, without a frame
		audioVirtualSinkAdvanceUs((u64)c.gapMs * 1000);
		prefill(c.queued);
		ASSERT_EQ(c.queued, (u32)audioGetSamplesBuffered());
		if (c.mixing) {
			ASSERT_NE(nullptr, audioStartFileSound(edge.c_str(), 32767, 64, 1, 1, 64, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0,
					127, 127, 0, 0, 0, nullptr));
		}
		audioSetNextBuffer(frame, c.frameBytes);
		audioEndFrame();
		EXPECT_EQ(c.drops, g_AudioDropCount);
		EXPECT_EQ(c.hitches, g_AudioHitchCount);
		EXPECT_EQ(c.overflows, audioGetWindow()->mixOverflows);
		EXPECT_EQ(c.queued + c.added, (u32)audioGetSamplesBuffered());
	}
}

TEST_F(AudioOut, CountsUnderrunsAndFramesWithoutProducer)
{
	static s16 frame[368 * 2];
	prefill(127);
	audioResetStats();
	audioSetNextBuffer(frame, sizeof(frame));
	audioEndFrame(); // 127 queued: starving, still queued
	audioSetNextBuffer(frame, sizeof(frame));
	audioEndFrame(); // 495 queued
	audioEndFrame(); // nothing handed over
	EXPECT_EQ(1u, g_AudioUnderrunCount);
	EXPECT_EQ(1u, audioGetWindow()->nullProducer);
	EXPECT_EQ(127u, audioGetWindow()->minQueued);
	EXPECT_EQ(495u, audioGetWindow()->maxQueued);
	EXPECT_EQ(127 + 2 * 368, audioGetSamplesBuffered());
}

TEST_F(AudioOut, SummaryEvery30SecondsResetsOnlyTheWindow)
{
	static s16 frame[368 * 2];
	audioEndFrame();
	audioVirtualSinkAdvanceUs(100000); // a hitch
	audioSetNextBuffer(frame, sizeof(frame));
	audioEndFrame();
	LogMark mark;
	audioVirtualSinkAdvanceUs(30001000);
	audioEndFrame();
	EXPECT_EQ(1u, mark.count("AUDIO[B-141]: 30s summary drops=0 underruns=1 hitches=2 nullProducer=2 mixOverflow=0 "
							 "frames=3 gap(ms) max=30001 mean=15050 buffered(samples) min=0 max=0"))
		<< ::testing::PrintToString(mark.lines());
	EXPECT_EQ(0u, audioGetWindow()->frames);
	EXPECT_EQ(2u, g_AudioHitchCount);
}

TEST_F(AudioOut, WithoutADeviceTheSummarySaysSoOnceAndCountsNoUnderruns)
{
	static s16 frame[368 * 2];
	audioShutdown(); // as when the device would not open
	audioResetStats();
	LogMark mark;
	for (s32 i = 0; i < 6000; i++) { // 100 s of frames at 60 a second
		audioSetNextBuffer(frame, sizeof(frame));
		audioEndFrame();
		audioVirtualSinkAdvanceUs(16667);
	}
	EXPECT_EQ(1u, mark.count("AUDIO[B-141]: no audio device is open")) << ::testing::PrintToString(mark.lines());
	EXPECT_EQ(0u, mark.count("30s summary drops=")) << ::testing::PrintToString(mark.lines());
	EXPECT_EQ(0u, g_AudioUnderrunCount);
	EXPECT_EQ(0u, g_AudioDropCount);

	// A device that opens again gets its summaries back.
	ASSERT_EQ(0, audioInit());
	audioResetStats();
	audioEndFrame();
	LogMark reopened;
	audioVirtualSinkAdvanceUs(30001000);
	audioEndFrame();
	EXPECT_EQ(1u, reopened.count("30s summary drops=")) << ::testing::PrintToString(reopened.lines());
}

TEST_F(AudioOut, VolumesApplyOnceTheEngineIsReadyAndResetToTheirBaselines)
{
	g_ModMusicFake.reset();
	g_AudioEngineReady = 0;
	g_MusicVolume = 1234; // untouched until the engine is ready
	audioSetMasterVolume(0.8f);
	audioSetMusicVolume(0.5f);
	EXPECT_EQ(1234, g_MusicVolume);
	audioSetUiVolume(0.5f);
	audioSetMasterVolume(1.0f);
	EXPECT_EQ(10240, audioGetUiVolumeScaled());
	audioSetMasterVolume(0.8f);
	audioNotifyEngineReady();
	EXPECT_EQ(8192, g_MusicVolume); // 0.5 x 0.8 x 20480
	audioSetMusicVolume(7.0f);      // clamped to 1
	EXPECT_EQ(16384, g_MusicVolume);
	EXPECT_FLOAT_EQ(1.0f, audioGetMusicVolume());
	audioSetUiVolume(-1.0f);
	EXPECT_EQ(0, audioGetUiVolumeScaled());
	audioResetToDefaults();
	EXPECT_FLOAT_EQ(0.5f, audioGetMusicVolume());
	EXPECT_FLOAT_EQ(0.5f, audioGetUiVolume());
	EXPECT_EQ(8192, g_MusicVolume);
	audioSetMasterVolume(1.0f);
	audioSetMusicVolume(1.0f);
	audioSetUiVolume(1.0f);
	g_AudioEngineReady = 0;
}

TEST(AudioSettings, KeysRoundTripInTheIniClamped)
{
	std::ofstream(local("audio_in.ini")) << "[Audio]\nBufferSize=2000000\nQueueLimit=-4\nVerboseLog=3\nMasterVolume=2.5\n"
								  "MusicVolume=0.25\nGameplayVolume=-1\nUIVolume=0.75\nModPlaylist=a:x;b:y\n"
								  "ModShuffle=0\nModTrackId=a:x\n";
	ASSERT_EQ(1, configLoad(local("audio_in.ini").c_str()));
	ASSERT_EQ(1, configSave(local("audio_out.ini").c_str()));
	std::ifstream f(local("audio_out.ini"));
	std::string ini((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	for (const char *line : { "\nBufferSize=1048576\n", "\nQueueLimit=0\n", "\nVerboseLog=1\n", "\nModShuffle=0\n",
				"\nModPlaylist=a:x;b:y\n", "\nModTrackId=a:x\n" }) {
		EXPECT_NE(std::string::npos, ini.find(line)) << line << ini;
	}
	EXPECT_FLOAT_EQ(1.0f, audioGetMasterVolume());
	EXPECT_FLOAT_EQ(0.25f, audioGetMusicVolume());
	EXPECT_FLOAT_EQ(0.0f, audioGetGameplayVolume());
	EXPECT_FLOAT_EQ(0.75f, audioGetUiVolume());
	std::ofstream(local("audio_back.ini")) << "[Audio]\nBufferSize=512\nQueueLimit=8192\nVerboseLog=0\nMasterVolume=1\n"
									"MusicVolume=1\nGameplayVolume=1\nUIVolume=1\nModPlaylist=\nModShuffle=1\nModTrackId=\n";
	ASSERT_EQ(1, configLoad(local("audio_back.ini").c_str()));
}

TEST(AudioSettings, BufferSizeOutsideSixteenBitsIsClampedNotWrapped)
{
	struct {
		const char *value;
		u32 samples;
	} cases[] = { { "65536", 65535 }, { "0", 1 }, { "512", 512 } };
	for (const auto &c : cases) {
		configSetFromString("Audio.BufferSize", c.value);
		audioSetSink(audioSinkVirtual());
		LogMark mark;
		ASSERT_EQ(0, audioInit());
		std::string want = "got(freq=22050 fmt=0x8010 ch=2 samples=" + std::to_string(c.samples) + " size=";
		bool found = false;
		for (const std::string &l : mark.matching("AUDIO.DIAG: init dev=")) {
			found |= l.find(want) != std::string::npos;
		}
		EXPECT_TRUE(found) << c.value;
		audioSetSink(nullptr);
	}
	configSetFromString("Audio.BufferSize", "512");
}

// Frames through the output with 32 looping file sounds on both echo buses
// and a voice line pulled by the main bus: nothing allocates per frame.
TEST(AudioAlloc, NoAllocationPerFrameInOutputMixerOrMp3Pull)
{
	if (!__sanitizer_install_malloc_and_free_hooks) {
		GTEST_SKIP() << "allocation hooks need the sanitizer build";
	}
	audioSetSink(audioSinkVirtual());
	audioVirtualSinkReset();
	ASSERT_EQ(0, audioInit());
	std::vector<short> pcm(22050 * 2);
	for (size_t i = 0; i < pcm.size(); i++) {
		pcm[i] = (short)((i * 37) % 20000 - 10000);
	}
	const std::string loop = local("alloc_loop.wav");
	writeWav16(loop, 2, 22050, pcm);
	for (int i = 0; i < 32; i++) {
		ASSERT_NE(nullptr, audioStartFileSound(loop.c_str(), 20000, (u8)(i * 4), 1.0f + 0.01f * i, 1.0f, 64, 127,
				0, 1, 100, 20000, 0xFFFFFFFFu, 1, 1000, 1000, 100000, 127, 100, 60, (u8)(i & 1), 0, nullptr));
	}
	std::vector<unsigned char> line;
	if (tool("lame")) {
		ASSERT_TRUE(makeWav(local("alloc_line.wav"), 1, 16, 22050, 22050 * 8, 400));
		ASSERT_EQ(0, system(("lame --quiet -m m -b 64 " + local("alloc_line.wav") + " " + local("alloc_line.mp3")).c_str()));
		line = readFile(local("alloc_line.mp3"));
		mp3Init(nullptr);
		mp3PlayFile((uintptr_t)line.data(), (s32)line.size());
	}
	static s16 frame[368 * 2];
	auto tick = [&] {
		func00037fc0(184, nullptr);
		func00037fc0(184, nullptr);
		audioSetNextBuffer(frame, sizeof(frame));
		audioEndFrame();
		audioVirtualSinkAdvanceUs(16667);
	};
	for (int i = 0; i < 10; i++) {
		tick(); // the decoder's first frame sets up its handle
	}
	__sanitizer_install_malloc_and_free_hooks(s_onMalloc, s_onFree);
	s_Allocs = 0;
	s_Counting = true;
	for (int i = 0; i < 300; i++) {
		tick();
	}
	s_Counting = false;
	EXPECT_EQ(0, s_Allocs);
	if (!line.empty()) {
		EXPECT_EQ((u32)MP3STATE_PLAYING, func00037ea4());
	}
	EXPECT_EQ(1, audioFileSoundsActive());
	EXPECT_EQ(1, audioFileSoundFxActive());
	func00037e1c();
	audioFileSoundsReset();
	audioShutdown();
	audioSetSink(nullptr);
}

// The soak: an hour of 60 Hz ticks whose lengths jitter by up to 8 ms, each
// elapsed 60th making a frame sized the audio manager's way.
TEST(AudioSoak, AnHourWithJitterNeitherDropsNorStarvesAfterStartUp)
{
	audioSetSink(audioSinkVirtual());
	audioVirtualSinkReset();
	ASSERT_EQ(0, audioInit());
	audioResetStats();
	static s16 buf[736 * 2];
	var8005cf94 = 0;
	u64 nowUs = 0;
	u64 ticksDone = 0;
	u32 seed = 12345;
	u32 underrunsAtStart = 0;
	u64 starvedAtStart = 0;
	const u64 hourUs = 3600ull * 1000000;
	while (nowUs < hourUs) {
		seed = seed * 1103515245 + 12345;
		s64 jitter = (s64)((seed >> 8) % 16001) - 8000;
		u64 step = (u64)(16667 + jitter);
		nowUs += step;
		audioVirtualSinkAdvanceUs(step);
		u64 due = nowUs * 60 / 1000000;
		for (; ticksDone < due; ticksDone++) {
			s32 frames = amgrFrameSize((u32)audioGetSamplesBuffered());
			audioSetNextBuffer(buf, (u32)frames * 4);
			audioEndFrame();
		}
		if (ticksDone == 60) { // one second of start-up
			underrunsAtStart = g_AudioUnderrunCount;
			starvedAtStart = audioVirtualSinkStarvedFrames();
		}
	}
	EXPECT_EQ(0u, g_AudioDropCount);
	EXPECT_EQ(underrunsAtStart, g_AudioUnderrunCount);
	EXPECT_EQ(starvedAtStart, audioVirtualSinkStarvedFrames());
	EXPECT_GE(ticksDone, 215000u);
	audioShutdown();
	audioSetSink(nullptr);
}

// The synthesizer's tone, through the audio manager's frames and the
// output, into SDL's disk driver: the captured file holds the tone.
TEST(AudioDevice, SynthToneReachesSdlDiskDriver)
{
	char cwd[1024];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	const std::string raw = std::string(cwd) + "/" + local("disk_out.raw");
	remove(raw.c_str());
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
	audioSetSink(nullptr);
	audioResetStats();
	ASSERT_EQ(0, audioInit());
	{
		synthfix::Synth s;
		synthfix::ScriptPlayer sp;
		N_ALVoice *v = &sp.voices[0];
		sp.at(0, [&] { synthfix::startVoice(s, v, synthfix::VoiceStart{}); });
		sp.attach();
		// Frames go in as the device drains them, well under the queue's
		// limit so none is dropped, until the file holds the stretch of tone
		// checked below. The bound only ends a run whose device never writes.
		const size_t needFrames = 500 + 16384 + 1024;
		auto toneFramesWritten = [&]() -> size_t {
			std::ifstream f(raw, std::ios::binary);
			const std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
			for (size_t at = 0; at + 4 <= b.size(); at += 4) {
				if (b[at] || b[at + 1]) {
					return (b.size() - at) / 4;
				}
			}
			return 0;
		};
		const u32 giveUp = SDL_GetTicks() + 60000;
		while (toneFramesWritten() < needFrames && SDL_GetTicks() < giveUp) {
			for (s32 i = 0; i < 16 && audioGetSamplesBuffered() < 6000; i++) {
				amgrFrame();
				audioEndFrame();
			}
			SDL_Delay(5);
		}
		EXPECT_EQ(0u, g_AudioDropCount);
		while (audioGetBytesBuffered() > 0) {
			SDL_Delay(5);
		}
	}
	audioShutdown();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	std::string py = "import numpy as np, sys\n"
		"d = np.fromfile(sys.argv[1], dtype='<i2').reshape(-1, 2)[:, 0].astype(float)\n"
		"start = int(np.nonzero(d)[0][0]) if d.any() else 0\n"
		"d = d[start + 500:start + 500 + 16384]\n"
		"s = np.abs(np.fft.rfft(d * np.hanning(len(d))))\n"
		"k = int(np.argmax(s[5:])) + 5\n"
		"print(len(d), k * 22050.0 / len(d), s[k] / (np.sum(s) + 1e-9))\n";
	std::ofstream(local("disk_fft.py")) << py;
	std::string r = programrun::output(python() + " " + local("disk_fft.py") + " '" + raw + "'");
	size_t n = 0;
	double hz = 0, share = 0;
	remove(raw.c_str());
	ASSERT_EQ(3, sscanf(r.c_str(), "%zu %lf %lf", &n, &hz, &share)) << r;
	EXPECT_EQ(16384u, n);
	// The synthesizer runs at 22020 and the device at 22050: 367 Hz plays a
	// little higher.
	EXPECT_NEAR(367.0 * 22050 / 22020, hz, 2.0);
	EXPECT_GT(share, 0.02);
}

// The built program: the device opens with the Part's log line on SDL's
// dummy driver, the buffer size from qv.ini is clamped to 16 bits, the
// volumes are saved clamped; "--no-sound" opens nothing.
TEST(AudioProgram, OpensTheDeviceWithClampedSettingsAndNoSoundOpensNothing)
{
	auto runWith = [](const std::string &dir, const std::string &args, const std::string &ini, std::string *out) {
		system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str());
		std::ofstream(dir + "/save/qv.ini") << ini;
		setenv("SDL_AUDIODRIVER", "dummy", 1);
		int rc = programrun::run(dir, "--savedir ./save --verbose --no-net " + args);
		std::ifstream f(dir + "/out.txt");
		*out = std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
		return rc;
	};
	std::string out;
	ASSERT_EQ(0, runWith("prog_audio", "", "[Audio]\nBufferSize=70000\nMasterVolume=3\nUIVolume=0.5\n", &out));
	EXPECT_NE(std::string::npos, out.find("AUDIO: Audio.BufferSize 70000 out of 1..65535 frames; using 65535")) << out;
	EXPECT_NE(std::string::npos, out.find("AUDIO.DIAG: init dev=")) << out;
	EXPECT_NE(std::string::npos,
			out.find("wanted(freq=22050 fmt=0x8010 ch=2 samples=65535) got(freq=22050 fmt=0x8010 ch=2")) << out;
	std::ifstream f("prog_audio/save/qv.ini");
	std::string ini((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	EXPECT_NE(std::string::npos, ini.find("[Audio]\nBufferSize=70000\n")) << ini;
	EXPECT_NE(std::string::npos, ini.find("\nMasterVolume=1.0")) << ini;
	EXPECT_NE(std::string::npos, ini.find("\nUIVolume=0.5")) << ini;

	ASSERT_EQ(0, runWith("prog_nosound", "--no-sound", "", &out));
	EXPECT_NE(std::string::npos, out.find("AUDIO: --no-sound set; no audio device opened")) << out;
	EXPECT_EQ(std::string::npos, out.find("AUDIO.DIAG: init")) << out;
}

} // namespace
