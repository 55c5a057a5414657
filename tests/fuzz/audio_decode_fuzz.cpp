// Feeds arbitrary bytes to one whole-file decoder of the mod music loader:
// WAV, or Ogg Vorbis when built with AUDIO_FUZZ_OGG. Every sample a result
// promises must be there to read.
#include <stdlib.h>

#include "audio.h"
#include "audio_fixture.h"
#include "fuzz_seeds.h"

static void s_seeds(void)
{
	std::string dir = fuzzseeds::g_Dir;
	std::vector<short> tone;
	for (int i = 0; i < 400; i++) {
		tone.push_back((short)(i * 97));
	}
#ifdef AUDIO_FUZZ_OGG
	// A short tone encoded by oggenc when it is installed.
	audiofix::writeWav16(dir + "/src.wav", 1, 8000, tone);
	system(("oggenc -Q -q 0 -o '" + dir + "/tone.ogg' '" + dir + "/src.wav' 2>/dev/null").c_str());
	remove((dir + "/src.wav").c_str());
#else
	audiofix::writeWav16(dir + "/mono16.wav", 1, 11025, tone);
	audiofix::writeWav16(dir + "/stereo16.wav", 2, 44100, tone);
	audiofix::makeWav(dir + "/mono8.wav", 1, 8, 8000, 300, 440);
	remove((dir + "/mono8.wav.py").c_str());
#endif
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "audio_decode", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	s32 ch, rate;
	s16 *out = nullptr;
#ifdef AUDIO_FUZZ_OGG
	s32 frames = audioDecodeOggMemory(data, (s32)size, &ch, &rate, &out);
#else
	s32 frames = audioDecodeWavMemory(data, (s32)size, &ch, &rate, &out);
#endif
	if (frames >= 0) {
		volatile s32 sum = 0;
		for (s64 i = 0; i < (s64)frames * ch; i++) {
			sum += out[i];
		}
	}
	free(out);
	return 0;
}
