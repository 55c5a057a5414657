#ifndef QV_ROMEXTRACT_QVAUDIO_H
#define QV_ROMEXTRACT_QVAUDIO_H
/*
 * Sound and voice archives: every sound of the effect bank ("sfxctl", the
 * samples in "sfxtbl") decoded to a 16-bit mono WAV and written as a typed
 * asset archive, ".qvsfx" under "audio/sfx" or ".qvvoice" under
 * "audio/voice" (a sound is a voice line when a voice-configured alias row
 * names it). Configured aliases that name a bank sound become extra ".qvsfx"
 * archives; those that name an MP3 file become ".qvvoice" archives holding
 * the MP3. romExtractAllQvsfx / romExtractAllQvvoice (romextract.h) run the
 * two walks; the pieces below are exposed for tests and fuzzing.
 *
 * Archives are named and numbered by the game's sound number, which counts
 * from 1: sound n is the instrument's record n - 1, the one the sound layer
 * plays for n.
 *
 * The bank is the ROM import's native form: little-endian numbers, every
 * pointer a 64-bit offset from the segment's start (0 = none).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVAUDIO_MODE_SFX 0
#define QVAUDIO_MODE_VOICE 1

/*
 * One 9-byte VADPCM frame into 16 samples. book holds npredictors
 * predictors of order rows of 8 coefficients; state carries the previous
 * frame's 16 outputs (zeros at the start) and receives this frame's.
 */
void romExtractQvaudioDecodeAdpcmFrame(const u8 *in, const s16 *book, s32 order, s32 npredictors, s16 *state,
		s16 *out);

/*
 * The WAV file of one wave table at waveOff of the bank ctl: 44 header
 * bytes then the samples (raw big-endian 16-bit, or decoded VADPCM).
 * A heap block (free()) of *outLen bytes and the sample count, or null when
 * the wave cannot be converted (other type, too short, bad codebook, out of
 * the segments).
 */
u8 *romExtractQvaudioBuildWav(const u8 *ctl, u32 ctlSize, const u8 *tbl, u32 tblSize, u64 waveOff, s32 sampleRate,
		u32 *outLen, u32 *outSamples);

/*
 * One bank walk: archives written (also when some failed), 0 when the
 * segments are absent or the fast cache allowed skipping everything, -1
 * when the bank or the folders cannot be used.
 */
s32 romextract_qvaudio_walkBank(s32 mode, s32 forceRewrite);

/*
 * The walk over given segments (the program passes the ROM's); the bank
 * sounds only, written into the folder rel (a data-relative path), without
 * aliases, fast cache or progress. Counts into written/skipped/failed.
 * A null rel is a dry run: every sound is read, decoded and described but
 * nothing is written. For the fuzz target and tests.
 */
s32 romExtractQvaudioWalkSegments(const u8 *ctl, u32 ctlSize, const u8 *tbl, u32 tblSize, s32 mode, const char *rel,
		s32 forceRewrite, s32 *written, s32 *skipped, s32 *failed);

#ifdef __cplusplus
}
#endif

#endif
