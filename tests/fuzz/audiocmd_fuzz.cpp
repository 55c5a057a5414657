// Runs arbitrary audio command sequences with arbitrary arguments: every
// address, length and codebook size must stay inside the work memory.
#include <string.h>

#include "audiocmd.h"

namespace {

// Decodes the input into at most 64 audio commands and runs them against one shared work memory,
// so buffers and settings left by one command feed the next. Reader supplies opcodes and
// arguments, and yields zeros once the input runs out, so a command cut short still runs.
struct Reader {
	const uint8_t *p;
	size_t left;
	uint8_t u8()
	{
		if (!left) {
			return 0;
		}
		left--;
		return *p++;
	}
	uint16_t u16() { return (uint16_t)(u8() | (u8() << 8)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static s16 source[4096];
	static s16 dest[4096];
	static ADPCM_STATE adpcm;
	static ADPCM_STATE loop;
	static RESAMPLE_STATE resample;
	static ENVMIX_STATE env;
	Reader r{ data, size };
	// Work memory and command settings start at zero for each input, whatever the previous one
	// left.
	memset(&rspa, 0, sizeof(rspa));
	for (int step = 0; step < 64 && r.left; step++) {
		switch (r.u8() % 13) {
		case 0: aClearBufferImpl(r.u16(), (s16)r.u16()); break;
		case 1: aLoadBufferImpl(source, r.u16(), r.u16()); break;
		case 2: aSaveBufferImpl(r.u16(), dest, r.u16()); break;
		case 3: aDMEMMoveImpl(r.u16(), r.u16(), (s16)r.u16()); break;
		case 4: aLoadADPCMImpl((s16)r.u16(), source); break;
		case 5: aSetLoopImpl(r.u8() & 1 ? loop : nullptr); break;
		case 6: aADPCMdecImpl(r.u8(), adpcm, (s16)r.u16(), r.u16(), r.u16()); break;
		case 7: {
			u8 flags = r.u8();
			u16 pitch = r.u16();
			// The resampler's saved state comes from the input too, so it can hold values no
			// earlier resample would have produced.
			for (auto &w : resample) {
				w = (s16)r.u16();
			}
			aResampleImpl(flags, pitch, resample, r.u16(), r.u8());
			break;
		}
		case 8: aSetVolumeImpl(r.u8(), (s16)r.u16(), (s16)r.u16(), (s16)r.u16()); break;
		case 9: aEnvMixerImpl(r.u8(), &env, (s16)r.u16()); break;
		case 10: aMixImpl(0, (s16)r.u16(), r.u16(), r.u16()); break;
		case 11: aInterleaveImpl(); break;
		default: {
			// Raw bytes into the work memory, as sound data would arrive.
			u16 at = r.u16() % AUDIOCMD_BUF_SIZE;
			// Stops at the next multiple of 64: a start at 100 writes up to 28 bytes.
			while (r.left && at < AUDIOCMD_BUF_SIZE) {
				rspa.buf.bytes[at++] = r.u8();
				if ((at & 63) == 0) {
					break;
				}
			}
		}
		}
	}
	return 0;
}
