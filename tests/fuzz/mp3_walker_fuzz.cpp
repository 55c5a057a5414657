// Feeds arbitrary bytes as a voice line: the frame walker over the whole
// source, then the stream's pulls with their block decoding.
#include <string.h>

#include "audiocmd.h"
#include "fuzz_seeds.h"
#include "lib/mp3.h"

static void s_seeds(void)
{
	// Mono MPEG-2 Layer III frames at 22050 Hz, one with a CRC, junk first.
	std::vector<uint8_t> s = { 0x00, 0xFF, 0x12 };
	for (int f = 0; f < 4; f++) {
		std::vector<uint8_t> fr(208, 0);
		fr[0] = 0xFF;
		fr[1] = f == 2 ? 0xF2 : 0xF3;
		fr[2] = 0x80;
		fr[3] = 0xC0;
		s.insert(s.end(), fr.begin(), fr.end());
	}
	fuzzseeds::writeSeed("frames.mp3", s);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "mp3_walker", s_seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	// A private copy: the block decoder restarts on a new source pointer.
	uint8_t *copy = new uint8_t[size ? size : 1];
	memcpy(copy, data, size);
	mp3Init(nullptr);
	mp3PlayFile((uintptr_t)copy, (s32)size);
	mp3WalkerOpen();
	for (int i = 0; i < 10000 && mp3WalkerStep(); i++) {
	}
	mp3Init(nullptr);
	mp3PlayFile((uintptr_t)copy, (s32)size);
	for (int i = 0; i < 64 && (i < 6 || func00037ea4()); i++) {
		func00037fc0(AUDIOCMD_FRAME_SAMPLES, nullptr);
	}
	func00037e1c();
	delete[] copy;
	return 0;
}
