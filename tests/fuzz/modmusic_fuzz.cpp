// Feeds arbitrary bytes to the mod music player's decoding: WAV, or MP3
// (our libmpg123 layer, the information frame's delay and padding) when
// built with MODMUSIC_FUZZ_MP3. Every sample a result promises must be
// there to read, in the output format (two a frame).
#include <stdlib.h>

#include "audio_fixture.h"
#include "fuzz_seeds.h"
#include "mods/modmusic_internal.h"

static void s_seeds(void)
{
	const std::string dir = fuzzseeds::g_Dir;
	std::vector<short> tone;
	for (int i = 0; i < 2000; i++) {
		tone.push_back((short)(i * 97));
	}
#ifdef MODMUSIC_FUZZ_MP3
	// Short lame files, one with the information frame and one without, when lame is installed.
	audiofix::writeWav16(dir + "/src.wav", 2, 44100, tone);
	system(("lame --quiet -b 32 '" + dir + "/src.wav' '" + dir + "/tone.mp3' 2>/dev/null").c_str());
	system(("lame --quiet -t -m m -b 8 --resample 8 '" + dir + "/src.wav' '" + dir + "/bare.mp3' 2>/dev/null").c_str());
	remove((dir + "/src.wav").c_str());
#else
	audiofix::writeWav16(dir + "/mono16.wav", 1, 11025, tone);
	audiofix::writeWav16(dir + "/stereo16.wav", 2, 48000, tone);
	audiofix::makeWav(dir + "/mono8.wav", 1, 8, 8000, 300, 440);
	remove((dir + "/mono8.wav.py").c_str());
#endif
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "modmusic_decode", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
#ifdef MODMUSIC_FUZZ_MP3
	const s32 kind = MODMUSIC_KIND_MP3;
#else
	const s32 kind = MODMUSIC_KIND_WAV;
#endif
	u32 samples = 0;
	s32 rate = 0;
	s16 *out = modMusicDecodeMemory(data, (u32)size, kind, "fuzz", &samples, &rate);
	if (out) {
		if (samples % 2 != 0 || rate <= 0) {
			abort();
		}
		volatile u32 sum = 0;
		for (u32 i = 0; i < samples; i++) {
			sum = sum + (u32)(u16)out[i];
		}
	} else if (samples != 0) {
		abort();
	}
	free(out);
	return 0;
}
