// Voice lines (priorities, responses, where their bytes come from), the
// nosedive and UFO loops and the sound layer's tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "asset_source_debug.h"
#include "bootsvc.h"
#include "log_fixture.h"
#include "snd_services_fake.h"
#include "synth_harness.h"
#include "lib/mp3.h"
#include "lib/music.h"
#include "lib/snd.h"
#include "lib/snd_init.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"

using namespace synthfix;

namespace {

// The sound player over a bank whose 1545 sounds all hold one looping
// wave until stopped, the voice-line stream, and catalog files for voice
// lines.
struct Voice {
	Synth s;
	// A decay time of -1 never runs out, so a sound stays on until it is stopped, as the loop
	// tests need.
	ALEnvelope env = {0, -1, 20000, 127, 100};
	ALKeyMap km = {0, 0, 0, 0, 60, 0};
	ALSound sound;
	std::vector<ALSound *> table;
	std::vector<std::string> files;

	Voice()
	{
		sound = ALSound{&env, &km, s.wave(INST_SUSTAIN), 64, 127, 0};
		// Every entry points to the one sound above. The table reaches up to number SND_UFO, so
		// the loop sounds can start like any other.
		table.assign(SND_UFO, &sound);
		sndSetEffectSounds(table.data(), (s32)table.size());
		g_NumSounds = (s32)table.size() + 1;
		sndfake::startSoundPlayer(&s.heap);
		mp3Init(&s.heap);
		sndResetCurMp3();
		// One unit of time passes per sndTick, so the tests can count ticks directly. The loop
		// test raises this to 24.
		g_Vars.lvupdate240 = 1;
		g_Vars.diffframe240 = 1;
		g_Vars.stagenum = 0x30;
		g_Vars.tickmode = 0;
		assetCatalogInit();
	}
	~Voice()
	{
		// The stream is ended before the source buffer it reads from is freed, and the catalog is
		// emptied before its files are removed.
		func00037e1c();
		sndResetCurMp3();
		sndMp3FreeSourceBuffer();
		sndSetEffectSounds(nullptr, 0);
		g_NumSounds = 0;
		g_SndMp3Enabled = 1;
		g_Vars.stagenum = 0;
		assetCatalogInit();
		catalogLoadInit();
		for (const std::string &f : files) {
			remove(f.c_str());
		}
		sndfake::reset();
	}
	// The test's own voice file for a ROM file number: tests run side by
	// side in one folder and each removes its files at its end.
	static std::string path(s32 n)
	{
		return std::string("./snd_voice_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
			std::to_string(n) + ".bin";
	}
	// A catalog voice file for each ROM file number given.
	void sources(std::initializer_list<s32> filenums)
	{
		for (s32 n : filenums) {
			const std::string path = Voice::path(n);
			FILE *f = fopen(path.c_str(), "wb");
			// Each file is filled with the low byte of its number, so a test can tell from the
			// first byte which file was loaded.
			std::vector<u8> bytes(600, (u8)n);
			fwrite(bytes.data(), 1, bytes.size(), f);
			fclose(f);
			files.push_back(path);
			std::string id = "mod:voice" + std::to_string(n);
			asset_entry *e = assetCatalogRegisterAudio(id.c_str(), n, "v", 2, 0, path.c_str());
			e->source_filenum = n;
		}
		// Loaded once, after all the entries have their file numbers.
		catalogLoadInit();
	}
	// Ends the playing line as the stream does at its end.
	void end() { func00037e1c(); }
};

} // namespace

TEST(SndVoice, APlayingLineIsReplacedOnlyByOneOfEqualOrHigherRank)
{
	Voice v;
	v.sources({100, 101});
	// A lower number is a higher rank. Equal ranks replace each other except at rank 1, where the
	// playing line stays.
	struct Case {
		s32 playing, next;
		bool replaced;
	} cases[] = {
		{1, 2, false}, {2, 1, true}, {1, 1, false}, {2, 2, true}, {3, 2, true}, {2, 3, false},
	};
	for (const Case &c : cases) {
		sndResetCurMp3();
		// A reference holds the rank from bit 11 up and the file number in the low 11 bits: rank 2
		// with file 100 is 2 << 11 | 100.
		sndStartMp3((s16)(c.playing << 11 | 100), -1, -1, 0);
		ASSERT_EQ(g_SndCurMp3.playing, 1u);
		EXPECT_NE(func00037ea4(), 0u);
		sndStartMp3((s16)(c.next << 11 | 101), -1, -1, 0);
		EXPECT_EQ(g_SndCurMp3.sfxref & 0x7FF, c.replaced ? 101 : 100) << c.playing << " then " << c.next;
	}
	// Stopping ends the line, unless it is to replay and still streaming.
	EXPECT_EQ(sndStopMp3(0), 1);
	EXPECT_EQ(g_SndCurMp3.playing, 0u);
	EXPECT_EQ(func00037ea4(), 0u);
	sndStartMp3((s16)(1 << 11 | 100), -1, -1, 0);
	g_SndCurMp3.unk08 = 1;
	EXPECT_EQ(sndStopMp3(0), 0);
	EXPECT_EQ(g_SndCurMp3.playing, 1u);

	// Without voice lines nothing starts.
	sndResetCurMp3();
	g_SndMp3Enabled = 0;
	sndStartMp3((s16)(1 << 11 | 100), -1, -1, 0);
	EXPECT_EQ(g_SndCurMp3.playing, 0u);
	EXPECT_EQ(sndStopMp3(0), 1);
}

TEST(SndVoice, AnEndedLineGetsItsResponseSixtyTicksLaterNeverTheSamePickTwice)
{
	Voice v;
	// File 100 is the line itself, 0x4F8 to 0x4FB are the four acknowledgements and 0x7B6 to 0x7B9
	// the four greetings.
	v.sources({100, 0x4F8, 0x4F9, 0x4FA, 0x4FB, 0x7B6, 0x7B7, 0x7B8, 0x7B9});
	s32 previous = -1;
	// Several rounds are needed because the pick varies. The starting value of -1 matches none, so
	// the first round cannot fail the comparison.
	for (s32 round = 0; round < 12; round++) {
		sndStartMp3((s16)(0x4000 | 0x0800 | 100), -1, -1, 0);
		ASSERT_EQ(g_SndCurMp3.responsetype, 1);
		v.end();
		sndTick();
		EXPECT_EQ(g_SndCurMp3.playing, 0u);
		EXPECT_EQ(g_SndCurMp3.responsetimer240, 60);
		// The tick that notices the end sets the timer to 60. After 59 more the old line is still
		// the current one, and the sixtieth starts the response.
		for (s32 t = 0; t < 59; t++) {
			sndTick();
		}
		EXPECT_EQ(g_SndCurMp3.sfxref & 0x7FF, 100) << "not yet";
		sndTick();
		// 0x7CF8 is the full reference of the first acknowledgement. Its low 11 bits are 0x4F8, so
		// the difference is the pick, 0 to 3.
		const s32 pick = g_SndCurMp3.sfxref - 0x7CF8;
		ASSERT_GE(pick, 0);
		ASSERT_LE(pick, 3);
		EXPECT_NE(pick, previous);
		previous = pick;
		EXPECT_EQ(g_SndCurMp3.responsetype, 0) << "a response asks for none";
		v.end();
		sndTick();
		// A response asks for no further response, so its end leaves no timer running.
		EXPECT_EQ(g_SndCurMp3.responsetimer240, -1);
	}

	// A greeting (asked by the caller or by the config) follows at once.
	sndStartMp3((s16)(0x0800 | 100), -1, -1, 1);
	EXPECT_EQ(g_SndCurMp3.responsetype, 3);
	v.end();
	sndTick();
	EXPECT_EQ(g_SndCurMp3.responsetimer240, 1);
	sndTick();
	EXPECT_GE(g_SndCurMp3.sfxref, 0x77B6);
	EXPECT_LE(g_SndCurMp3.sfxref, 0x77B9);
}

TEST(SndVoice, BytesComeFromTheCatalogElseTheRomAndALineWithoutAnyIsSkipped)
{
	Voice v;
	v.sources({100});
	{
		LogMark mark;
		sndStartMp3((s16)(0x0800 | 100), -1, -1, 0);
		EXPECT_EQ(g_SndCurMp3.playing, 1u);
		EXPECT_EQ(g_SndCurMp3.romsize, 600u);
		EXPECT_EQ(*(const u8 *)g_SndCurMp3.romaddr, 100);
		EXPECT_EQ(mark.count(("CATALOG: MP3 file 100 -> typed public source \"" + Voice::path(100) + "\" (600 bytes)").c_str()),
			1u);
	}
	v.end();
	sndTick();
	sndResetCurMp3();
	const s32 fallbacks = assetFallbackCountFor(ASSET_MUSIC);
	{
		// No typed source, no loose copy and no ROM here: the line is
		// skipped after the fallback line.
		LogMark mark;
		sndStartMp3((s16)(0x0800 | 102), -1, -1, 0);
		EXPECT_EQ(g_SndCurMp3.playing, 0u);
		EXPECT_EQ(mark.count("LOUDFAIL.FALLBACK: MP3 file 102 -> raw ROM bytes (no typed source, no loose cache)"), 1u);
		EXPECT_EQ(assetFallbackCountFor(ASSET_MUSIC), fallbacks + 1);
	}
	// Both start at 1 so that a 0 shows the call wrote the address. 2048 is one more than 11 bits
	// can hold.
	uintptr_t addr = 1;
	u32 size = 1;
	EXPECT_EQ(sndMp3ResolveSourceOrFallback(2048, &addr, &size), 0);
	EXPECT_EQ(addr, 0u);
}

TEST(SndLoops, NosediveRisesThenFallsAndTheUfoPitchFollowsItsCurve)
{
	Voice v;
	g_Vars.lvupdate240 = 24;
	g_Vars.diffframe240 = 24;
	g_Vars.stagenum = 0x31;
	// At 24 units per tick the 240 units last ten ticks. Volume gains 960 a tick up to 8640, then
	// loses 1920 a tick. Pitch gains 0.1 a tick and holds at 1.34 during the fall.
	sndPlayNosedive(1); // 240 ticks of 240 Hz
	struct Step {
		s32 volume;
		f32 pitch; // of the playing sound
	} nosedive[] = {
		{960, 0.54f}, {1920, 0.64f}, {2880, 0.74f}, {3840, 0.84f}, {4800, 0.94f}, {5760, 1.04f}, {6720, 1.14f},
		{7680, 1.24f}, {8640, 1.34f}, {6720, 1.34f}, {4800, 1.34f}, {2880, 1.34f}, {960, 1.34f},
	};
	for (const Step &s : nosedive) {
		sndTick();
		// The tick only posts volume and pitch, and the sound's state follows when the synthesizer
		// renders.
		v.s.render(184 * 4);
		EXPECT_EQ(g_SndNosediveVolume, s.volume);
		ASSERT_NE(g_SndNosediveHandle, nullptr);
		EXPECT_EQ(g_SndNosediveHandle->soundnum, SND_NOSEDIVE);
		EXPECT_EQ(g_SndNosediveHandle->vol, s.volume);
		EXPECT_NEAR(g_SndNosediveHandle->pitch, s.pitch, 1e-4);
	}
	sndTick();
	EXPECT_EQ(g_SndNosediveVolume, 0);
	EXPECT_EQ(g_SndNosediveHandle, nullptr) << "stopped and forgotten at 0";

	// A pause lets it fall; a stop ends the rise.
	sndPlayNosedive(10);
	sndTick();
	sndTick();
	EXPECT_EQ(g_SndNosediveVolume, 1920);
	sndfake::g.paused = 1;
	// One falling tick takes off 1920, exactly what the two rising ticks had built up.
	sndTick();
	EXPECT_EQ(g_SndNosediveVolume, 0);
	EXPECT_EQ(g_SndNosediveHandle, nullptr);
	sndfake::g.paused = 0;
	sndTick();
	EXPECT_EQ(g_SndNosediveVolume, 960);
	sndStopNosedive();
	// Stopping moves the age just past the end, 10 * 240 + 1, so the next tick takes the falling
	// branch and 960 - 1920 is held at 0.
	EXPECT_EQ(g_SndNosediveAge240, 2401);
	sndTick();
	EXPECT_EQ(g_SndNosediveVolume, 0);

	g_Vars.stagenum = 0x19;
	sndPlayUfo(1);
	struct Ufo {
		s32 ticks;
		f32 pitch;
	} ufo[] = {{1, 0.7f + 0.3f * 0.1f / 0.65f}, {5, 0.7f + 0.3f * 0.6f / 0.65f}, {3, 1.0f + 0.8f * 0.25f / 0.35f}};
	for (const Ufo &u : ufo) {
		for (s32 t = 0; t < u.ticks; t++) {
			sndTick();
		}
		v.s.render(184 * 4);
		ASSERT_NE(g_SndUfoHandle, nullptr);
		EXPECT_NEAR(g_SndUfoHandle->pitch, u.pitch, 1e-4);
	}
	EXPECT_EQ(g_SndUfoVolume, 9 * 960);

	// Without voice lines the loops do not run.
	g_SndMp3Enabled = 0;
	sndPlayUfo(1);
	sndTick();
	EXPECT_EQ(g_SndUfoVolume, 0);
}

TEST(SndTick, CountsPlayingSoundsAgesTheCacheAndFollowsTheEffectsVolume)
{
	Voice v;
	sndstate *h[3] = {};
	for (s32 i = 0; i < 3; i++) {
		ASSERT_NE(sndStart(-1, (s16)(i + 1), &h[i], -1, -1, -1.0f, -1, -1), nullptr);
	}
	// Loaded but not started, so nothing holds this entry and the tick may age it from 1 to 2.
	ALSound *idle = sndLoadSound(10);
	const u16 idleEntry = (u16)(idle - g_SndCache.sounds);
	v.s.render(184);
	g_SndMostEverPlaying = 0;
	sndTick();
	EXPECT_EQ(g_SndNumPlaying, 3);
	EXPECT_EQ(g_SndMostEverPlaying, 3);
	EXPECT_EQ(g_SndCache.ages[idleEntry], 2);
	EXPECT_EQ(g_SndCache.ages[g_SndCache.indexes[1]], 1) << "a held entry does not age";
	for (sndstate *s : h) {
		audioStop(s);
	}
	v.s.render(184 * 40);
	sndTick();
	EXPECT_EQ(g_SndNumPlaying, 0);
	// The peak stays at 3 after the sounds have ended.
	EXPECT_EQ(g_SndMostEverPlaying, 3);

	sndSetSfxVolume(1000);
	snd0000ea80(500); // a temporary volume
	sndTick();
	// The tick puts the set volume back over the temporary 500.
	EXPECT_EQ(snd0000e9dc(), 1000);
	g_Vars.tickmode = 6; // cutscenes follow the music volume when louder
	musicSetVolume(8000);
	sndTick();
	EXPECT_EQ(func00033ec4(8), 8000);
	g_Vars.tickmode = 0;
	sndTick();
	EXPECT_EQ(snd0000e9dc(), 1000);
	sndSetSfxVolume(0x7FFF);
	musicSetVolume(MUSIC_MAX_VOLUME);
}

TEST(SndVoice, ALineSoundsThroughTheSynthesizerUntilItEndsAndTheTickNoticesTheEnd)
{
	if (system("command -v lame >/dev/null && command -v sox >/dev/null") != 0) {
		GTEST_SKIP() << "lame and sox are needed";
	}
	ASSERT_EQ(0, system("sox -n -r 22050 -c 1 -b 16 snd_line_src.wav synth 0.5 sine 523 vol 0.5 && "
						"lame --quiet -m m -b 64 snd_line_src.wav snd_line.mp3"));
	Voice v;
	// Listed for removal, so the destructor deletes the generated files along with the rest.
	v.files.push_back("snd_line_src.wav");
	v.files.push_back("snd_line.mp3");
	asset_entry *e = assetCatalogRegisterAudio("mod:line", 300, "v", 2, 0, "./snd_line.mp3");
	e->source_filenum = 300;
	catalogLoadInit();

	auto rms = [&](size_t from, size_t to) {
		double sum = 0;
		for (size_t i = from; i < to; i++) {
			sum += (double)v.s.out[i] * v.s.out[i];
		}
		return std::sqrt(sum / (double)(to - from));
	};
	v.s.render(184 * 20);
	const size_t before = v.s.out.size();
	EXPECT_LT(rms(0, before), 1.0) << "silence before the line";
	sndStartMp3((s16)(0x4000 | 0x0800 | 300), -1, -1, 0);
	ASSERT_EQ(g_SndCurMp3.playing, 1u);
	v.s.render(184 * 40); // a third of a second
	// Skips the first ten frames, at two samples for each of 184 steps, so the quiet start of the
	// stream does not pull the level down.
	EXPECT_GT(rms(before + 184 * 2 * 10, v.s.out.size()), 500.0) << "the line sounds";
	// The limit of 100 frames keeps the test from hanging if the stream never reports its end.
	for (s32 i = 0; i < 100 && func00037ea4(); i++) {
		v.s.render(184);
	}
	EXPECT_EQ(func00037ea4(), 0u) << "the stream reached the end of the file";
	sndTick();
	EXPECT_EQ(g_SndCurMp3.playing, 0u);
	EXPECT_EQ(g_SndCurMp3.responsetimer240, 60) << "an acknowledge is due";
}
