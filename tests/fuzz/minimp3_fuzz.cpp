// Feeds arbitrary bytes as an MPEG audio stream to the frame decoder, the
// way the console MP3 blocks and the music of mods walk a stream.
#include <string.h>

#include "audiocmd.h"
#include "minimp3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static mp3dec_t dec;
	static mp3d_sample_t pcm[MINIMP3_MAX_SAMPLES_PER_FRAME];
	mp3dec_init(&dec);
	size_t pos = 0;
	while (pos < size) {
		mp3dec_frame_info_t info;
		int n = mp3dec_decode_frame(&dec, data + pos, (int)(size - pos), pcm, &info);
		if (n < 0 || n * (info.channels ? info.channels : 1) > MINIMP3_MAX_SAMPLES_PER_FRAME) {
			__builtin_trap();
		}
		if (info.frame_bytes <= 0) {
			break;
		}
		pos += (size_t)info.frame_bytes;
	}

	// The console blocks over a private copy (a new pointer restarts them).
	uint8_t *copy = new uint8_t[size ? size : 1];
	memcpy(copy, data, size);
	s16 out[AUDIOCMD_MP3_BLOCK / 2];
	for (int i = 0; i < 64; i++) {
		aPlayMP3Impl(copy, (u32)size, out, i == 0);
	}
	aPlayMP3Impl(nullptr, 0, out, 1);
	delete[] copy;
	return 0;
}
