/*
 * Sound and voice archives from the effect bank.
 *
 * At boot (phases BOOT_PHASE_EMIT_SFX and BOOT_PHASE_EMIT_VOICE) the bank
 * is walked twice: once for sound effects, once for voice lines. Every
 * sound's wave is decoded (VADPCM or raw big-endian 16-bit) into a 16-bit
 * mono WAV and written with "sound.ini"/"voice.ini" and a manifest as a
 * typed asset archive. Sounds run in parallel on the boot pool, each item
 * touching only its own archive; the counters are atomic. The configured
 * aliases follow, on the pool as well. The fast-cache stamp is written only
 * when nothing failed (and the run was not cut short).
 *
 * Sound numbers count from 1: the game's sound n is the instrument's record
 * n - 1, as the sound layer plays it, and sound 0 is no sound. Everything an
 * archive says of its sound (catalog id, symbol, source index) is by sound
 * number, so the catalog's file for sound n holds the bytes the bank would
 * play for n. Alias rows and the voice set name sounds by number too.
 *
 * The bank is outside data: every offset is checked against the segment,
 * in 64 bits so no sum wraps.
 *
 * Index:
 *   [SECTION] bank records
 *   [SECTION] VADPCM and WAV
 *   [SECTION] one sound
 *   [SECTION] MP3 aliases
 *   [SECTION] the walk
 */
#include "romextract_qvaudio.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include "assetcatalog_svc.h"
#include "bootpool.h"
#include "bootprogress.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "loader_enum_reverse.h"
#include "modarchive.h"
#include "platform.h"
#include "romdata.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

// [SECTION] bank records

namespace {

// Byte sizes of the bank's records in the ctl segment, used for the range check that comes before
// their fields are read. They are spelled out because the records are read by offset, not through
// C structs. WAV_HEADER is the 44 bytes written before the samples: 12 for RIFF/WAVE, 24 for the
// fmt chunk and 8 for the data chunk's head.
enum : u32 {
	SOUND_SIZE = 32,
	WAVETABLE_SIZE = 32,
	ADPCMLOOP_SIZE = 44,
	RAWLOOP_SIZE = 12,
	KEYMAP_SIZE = 6,
	ENVELOPE_SIZE = 16,
	WAV_HEADER = 44,
};

// Built byte by byte, so neither the alignment of the offset nor the host's byte order matters.
// These readers check no range: the caller must have passed the offset through s_inside first.
u16 s_le16(const u8 *d, u64 at)
{
	return (u16)(d[at] | d[at + 1] << 8);
}

u32 s_le32(const u8 *d, u64 at)
{
	return (u32)d[at] | (u32)d[at + 1] << 8 | (u32)d[at + 2] << 16 | (u32)d[at + 3] << 24;
}

u64 s_le64(const u8 *d, u64 at)
{
	return (u64)s_le32(d, at) | (u64)s_le32(d, at + 4) << 32;
}

/* True when len bytes from at lie inside a segment of size bytes (no wrap). */
bool s_inside(u64 at, u64 len, u32 size)
{
	// Subtracting from size instead of adding to at is what avoids the wrap. With size 120, at 100
	// and len 24, 24 <= 20 is false. An empty range at the very end (at == size, len 0) counts as
	// inside.
	return at <= size && len <= size - at;
}

/* The bank's first instrument, its sounds and the rate. */
struct BankView {
	// Borrowed pointers: the view owns neither segment, and both must outlive the walk that uses
	// it.
	const u8 *ctl = nullptr, *tbl = nullptr;
	u32 ctlSize = 0, tblSize = 0;
	s32 soundCount = 0;
	u64 soundArray = 0;
	s32 sampleRate = 22050;

	/* The record of sound number n (1..soundCount). */
	u64 soundOffset(s32 n) const { return s_le64(ctl, soundArray + 8ull * (u32)(n - 1)); }
};

/* Checks the bank file down to the sound array; false after the step's warning. */
bool s_openBank(const char *tag, BankView *v)
{
	// Needs ctlSize >= 16, which both callers test beforehand: the reads at 2 and 8 below have no
	// check of their own.
	const u8 *ctl = v->ctl;
	const u32 size = v->ctlSize;
	const s16 bankCount = (s16)s_le16(ctl, 2);
	if (bankCount < 1) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: ALBankFile bankCount=%d (<1)", tag, bankCount);
		return false;
	}
	const u64 bank = s_le64(ctl, 8);
	// 24 bytes reach through the first instrument's offset at bank + 16, so the count, rate and
	// offset reads below are covered by this one check.
	if (!s_inside(bank, 24, size)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: bank[0] offset 0x%llx past ctl size 0x%x", tag, (unsigned long long)bank, size);
		return false;
	}
	const s16 instCount = (s16)s_le16(ctl, bank);
	if (instCount < 1) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: ALBank instCount=%d (<1)", tag, instCount);
		return false;
	}
	const s32 rate = (s32)s_le32(ctl, bank + 4);
	// A zero or negative rate falls back to 22050, so a WAV header never gets a rate below 1.
	v->sampleRate = rate < 1 ? 22050 : rate;
	const u64 inst = s_le64(ctl, bank + 16);
	if (!s_inside(inst, 16, size)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: inst[0] offset 0x%llx past ctl size 0x%x", tag, (unsigned long long)inst, size);
		return false;
	}
	const s16 soundCount = (s16)s_le16(ctl, inst + 14);
	if (soundCount <= 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: ALInstrument soundCount=%d (<=0)", tag, soundCount);
		return false;
	}
	// The whole offset array is checked here, so soundOffset can read any number from 1 to
	// soundCount unchecked. The offsets stored in it are still raw: whoever fetches one must check
	// it before reading the record. inst + 16 cannot wrap, as the check above has placed it inside
	// the segment.
	if (!s_inside(inst + 16, 8ull * (u16)soundCount, size)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: inst soundArray spans past ctl size (count=%d off=0x%llx)", tag, soundCount,
				(unsigned long long)(inst + 16));
		return false;
	}
	v->soundCount = soundCount;
	v->soundArray = inst + 16;
	return true;
}

// [SECTION] VADPCM and WAV

/* The codebook check: order 1 or 2, 1 to 8 predictors, all coefficients inside. */
bool s_validateAdpcmBook(const u8 *ctl, u32 size, u64 off, s32 *order, s32 *npred)
{
	if (off == 0 || !s_inside(off, 8, size)) {
		return false;
	}
	*order = (s32)s_le32(ctl, off);
	*npred = (s32)s_le32(ctl, off + 4);
	// The ranges are tested before the size is computed from them. With order 2 and 4 predictors
	// the book takes 2 * 4 * 16 + 8 = 136 bytes. The same limits keep the coefficients within the
	// 128 entries that the WAV builder sets aside.
	return *order >= 1 && *order <= 2 && *npred >= 1 && *npred <= 8 &&
			s_inside(off, (u64)*order * (u64)*npred * 16 + 8, size);
}

} // namespace

// Turns one 9-byte frame into 16 samples, in two groups of eight. Of state only the last two
// entries are read, the two samples before this frame, and it is overwritten with this frame's
// output. So the caller zeroes it before the first frame and passes the frames in order.
void romExtractQvaudioDecodeAdpcmFrame(const u8 *in, const s16 *book, s32 order, s32 npredictors, s16 *state, s16 *out)
{
	// The header byte holds the scale in its high four bits and the predictor in its low four:
	// 0x53 gives scale 5, predictor 3.
	const s32 scale = in[0] >> 4;
	s32 pred = in[0] & 15;
	// A predictor number beyond the book falls back to the first one, which keeps the row pointer
	// inside the coefficients.
	if (pred >= npredictors) {
		pred = 0;
	}
	const s16 *row0 = book + (size_t)pred * (size_t)order * 8;
	static const s16 k_Zeros[8] = {};
	const s16 *row1 = order >= 2 ? row0 + 8 : k_Zeros;
	s32 values[16];
	for (s32 i = 0; i < 8; i++) {
		// The s8 casts extend the sign of each 4-bit value: the byte 0xF3 gives hi = -1 and lo =
		// 3.
		const s32 hi = (s8)(in[1 + i] & 0xF0) >> 4;
		const s32 lo = (s8)(in[1 + i] << 4) >> 4;
		// Multiplying avoids shifting a negative number left. The s16 cast wraps large results
		// instead of clamping them: 7 at scale 12 is 28672, but at scale 13 it is 57344 and
		// becomes -8192.
		values[2 * i] = (s16)(hi * (1 << scale));
		values[2 * i + 1] = (s16)(lo * (1 << scale));
	}
	s32 p2 = state[14], p1 = state[15];
	for (s32 g = 0; g < 2; g++) {
		const s32 *v = values + 8 * g;
		for (s32 j = 0; j < 8; j++) {
			// 64 bits: nine products of two 16-bit numbers can pass 32 bits.
			s64 acc = (s64)row0[j] * p2 + (s64)row1[j] * p1 + 2048ll * v[j];
			// Adds the share of the values before j in this group, since the prediction starts
			// from the two samples before the group and not from the direct neighbour. For j = 2
			// it adds row1[1] * v[0] and row1[0] * v[1].
			for (s32 k = 0; k < j; k++) {
				acc += (s64)row1[j - k - 1] * v[k];
			}
			// Coefficients are fixed point with 2048 as 1.0, hence the 2048 weight on the value
			// itself and the shift by 11 here. The clamp comes before the cast, so a result of
			// 40000 becomes 32767 and does not wrap to a negative sample.
			s64 s = acc >> 11;
			s = s < -32768 ? -32768 : s > 32767 ? 32767 : s;
			out[8 * g + j] = (s16)s;
		}
		// The second group is predicted from the clamped samples 6 and 7 of the first, so the
		// groups cannot be decoded apart.
		p2 = out[8 * g + 6];
		p1 = out[8 * g + 7];
	}
	// Carries the samples to the next frame. state and out must be separate arrays, as memcpy does
	// not allow overlap.
	memcpy(state, out, 16 * sizeof(s16));
}

// Builds a complete WAV in memory from the wave record at waveOff. The caller frees the result. On
// failure it returns null with both out values at 0. It repeats the range checks on the record and
// its samples, so it does not rely on the caller having made them.
u8 *romExtractQvaudioBuildWav(const u8 *ctl, u32 ctlSize, const u8 *tbl, u32 tblSize, u64 waveOff, s32 sampleRate,
		u32 *outLen, u32 *outSamples)
{
	*outLen = 0;
	*outSamples = 0;
	if (!ctl || !s_inside(waveOff, WAVETABLE_SIZE, ctlSize)) {
		return nullptr;
	}
	const u64 base = s_le64(ctl, waveOff);
	const u32 len = s_le32(ctl, waveOff + 8);
	const u8 type = ctl[waveOff + 12];
	if (!tbl || !s_inside(base, len, tblSize)) {
		return nullptr;
	}
	s32 order = 0, npred = 0;
	u32 samples = 0;
	if (type == 1) {
		// Less than one whole 16-bit sample is refused. An odd last byte is dropped by the
		// division: 7 bytes give 3 samples.
		if (len < 2) {
			return nullptr;
		}
		samples = len / 2;
	} else if (type == 0) {
		if (len < 9 || !s_validateAdpcmBook(ctl, ctlSize, s_le64(ctl, waveOff + 24), &order, &npred)) {
			return nullptr;
		}
		// Whole 9-byte frames count, 16 samples each: 100 bytes give 11 frames and 176 samples,
		// and the last byte is ignored.
		samples = len / 9 * 16;
	} else {
		return nullptr;
	}
	const u64 dataSize = 2ull * samples;
	u8 *wav = (u8 *)malloc((size_t)(WAV_HEADER + dataSize));
	if (!wav) {
		return nullptr;
	}
	auto put32 = [&](u32 at, u32 v) {
		wav[at] = (u8)v;
		wav[at + 1] = (u8)(v >> 8);
		wav[at + 2] = (u8)(v >> 16);
		wav[at + 3] = (u8)(v >> 24);
	};
	auto put16 = [&](u32 at, u32 v) {
		wav[at] = (u8)v;
		wav[at + 1] = (u8)(v >> 8);
	};
	memcpy(wav, "RIFF", 4);
	// The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
	// samples.
	put32(4, (u32)dataSize + 36);
	memcpy(wav + 8, "WAVEfmt ", 8);
	// A 16-byte fmt chunk: format 1 (PCM), one channel, the rate, bytes per second, 2 bytes per
	// sample frame and 16 bits per sample. At 22050 Hz the bytes per second are 44100.
	put32(16, 16);
	put16(20, 1);
	put16(22, 1);
	put32(24, (u32)sampleRate);
	put32(28, (u32)sampleRate * 2);
	put16(32, 2);
	put16(34, 16);
	memcpy(wav + 36, "data", 4);
	put32(40, (u32)dataSize);
	u8 *pcm = wav + WAV_HEADER;
	const u8 *src = tbl + base;
	if (type == 1) {
		for (u32 i = 0; i < samples; i++) {
			// Raw samples are big-endian in the bank and little-endian in a WAV, so each pair of
			// bytes is swapped: 12 34 becomes 34 12.
			pcm[2 * i] = src[2 * i + 1];
			pcm[2 * i + 1] = src[2 * i];
		}
	} else {
		// Steps over the book's 8-byte head (order and predictor count) to the first coefficient.
		const u64 bookOff = s_le64(ctl, waveOff + 24) + 8;
		s16 book[2 * 8 * 8];
		const u32 coeffs = (u32)(order * npred * 8);
		for (u32 i = 0; i < coeffs; i++) {
			book[i] = (s16)s_le16(ctl, bookOff + 2ull * i);
		}
		// Silence stands before the first frame. The one state array runs through the loop, so a
		// frame depends on those before it.
		s16 state[16] = {}, out[16];
		for (u32 f = 0; f < len / 9; f++) {
			romExtractQvaudioDecodeAdpcmFrame(src + 9ull * f, book, order, npred, state, out);
			for (u32 i = 0; i < 16; i++) {
				// A decoded frame fills 32 bytes: frame 1 starts at 44 + 32 = 76.
				put16(WAV_HEADER + 32 * f + 2 * i, (u16)out[i]);
			}
		}
	}
	*outLen = (u32)(WAV_HEADER + dataSize);
	*outSamples = samples;
	return wav;
}

// [SECTION] one sound

namespace {

const char *s_channel(s32 mode)
{
	return mode == QVAUDIO_MODE_VOICE ? "EXTRACT.QVVOICE" : "EXTRACT.QVSFX";
}

const char *s_kindLabel(s32 mode)
{
	// Also the label under which the fast-cache stamp is tested and written, so both calls must
	// get the same one for a mode.
	return mode == QVAUDIO_MODE_VOICE ? "qvvoice" : "qvsfx";
}

/* "<folder>/<file name of the id>.<ext>" and its full path; false when the id gives no name. */
bool s_archivePath(const char *folder, const char *catalogId, const char *ext, char *rel, size_t relSize, char *full,
		size_t fullSize)
{
	char slug[128];
	if (!fsIdToFileName(catalogId, slug, sizeof(slug))) {
		return false;
	}
	snprintf(rel, relSize, "%s/%s.%s", folder, slug, ext);
	// Cleared first so that a path that was not filled in reads as empty, which the callers test
	// before they write.
	full[0] = '\0';
	fsFullPath(rel, full, fullSize);
	return true;
}

// The lists end with a null pointer, which stops the member loop. MP3 voices have their own list
// because their sample member has another name.
const char *const k_SfxMembers[] = {"sound.ini", "_meta/manifest.json", "sample.wav", nullptr};
const char *const k_VoiceMembers[] = {"voice.ini", "_meta/manifest.json", "sample.wav", nullptr};
const char *const k_Mp3Members[] = {"voice.ini", "_meta/manifest.json", "sample.mp3", nullptr};

/* Current: every member, and the manifest has the keys older layouts lack. */
bool s_soundArchiveIsCurrent(const char *full, s32 mode)
{
	if (platFileSize(full) <= 0) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(full);
	if (!arc) {
		return false;
	}
	bool ok = true;
	for (const char *const *m = mode == QVAUDIO_MODE_VOICE ? k_VoiceMembers : k_SfxMembers; *m && ok; m++) {
		ok = modArchiveFindEntry(arc, *m) >= 0;
	}
	if (ok) {
		u32 size = 0;
		char *text = (char *)modArchiveExtractAlloc(arc, modArchiveFindEntry(arc, "_meta/manifest.json"), &size);
		for (const char *key : {"\"key_base\"", "\"attack_time_us\"", "\"velocity_max\""}) {
			// The manifest is searched as text, not parsed, and by length, so it needs no
			// terminator. A manifest that could not be extracted counts as not current, and the
			// sound is written again.
			ok = ok && text && memmem(text, size, key, strlen(key)) != nullptr;
		}
		free(text);
	}
	modArchiveClose(arc);
	return ok;
}

// The defaults are what goes into the archive when a sound has no usable key map, envelope or
// loop.
struct SoundFacts {
	u32 loopStart = 0, loopEnd = 0, loopCount = 0;
	bool hasLoop = false;
	u32 keyMin = 0, keyMax = 127, keyBase = 60, velMin = 0, velMax = 0;
	s32 detune = 0;
	bool hasEnvelope = false;
	u32 attack = 0, decay = 0, release = 0, attackVol = 127, decayVol = 127;
};

// sound and wave must already be checked, as their records are read straight away. The loop, key
// map and envelope are optional: an offset that is 0 or out of range leaves the defaults in place
// and does not fail the sound.
SoundFacts s_readFacts(const u8 *ctl, u32 size, u64 sound, u64 wave, u8 type)
{
	SoundFacts f;
	const u64 loop = s_le64(ctl, wave + 16);
	// The loop record's size depends on the wave type, though both kinds start with the same
	// start, end and count. An unknown type gives 0 and so no loop.
	const u32 loopLen = type == 0 ? (u32)ADPCMLOOP_SIZE : type == 1 ? (u32)RAWLOOP_SIZE : 0u;
	if (loop != 0 && loopLen && s_inside(loop, loopLen, size)) {
		f.loopStart = s_le32(ctl, loop);
		f.loopEnd = s_le32(ctl, loop + 4);
		f.loopCount = s_le32(ctl, loop + 8);
		f.hasLoop = true;
	}
	const u64 key = s_le64(ctl, sound + 8);
	if (key != 0 && s_inside(key, KEYMAP_SIZE, size)) {
		f.velMin = ctl[key];
		f.velMax = ctl[key + 1];
		f.keyMin = ctl[key + 2];
		f.keyMax = ctl[key + 3];
		f.keyBase = ctl[key + 4];
		// Detune is signed: the byte 0xFB is stored as -5.
		f.detune = (s8)ctl[key + 5];
	}
	const u64 env = s_le64(ctl, sound);
	if (env != 0 && s_inside(env, ENVELOPE_SIZE, size)) {
		f.hasEnvelope = true;
		f.attack = s_le32(ctl, env);
		f.decay = s_le32(ctl, env + 4);
		f.release = s_le32(ctl, env + 8);
		f.attackVol = ctl[env + 12];
		f.decayVol = ctl[env + 13];
	}
	return f;
}

// Writes one sound's archive. Returns 0 when there is nothing to write or the archive is current,
// -1 after a warning, and otherwise the archive writer's result, or 1 for a run without a folder.
// The cheap tests come first and the decoding last, so a boot with current archives decodes
// nothing. Aliases pass their own id and symbol, while soundnum still names the bank's sound.
s32 s_emitOneSound(s32 soundnum, const BankView &bank, u64 sound, s32 mode, const char *folder, s32 force,
		const char *channel, const char *idOverride, const char *symbolOverride)
{
	const u8 *ctl = bank.ctl;
	const u32 size = bank.ctlSize;
	if (sound == 0 || !s_inside(sound, SOUND_SIZE, size)) {
		return 0;
	}
	const u64 wave = s_le64(ctl, sound + 16);
	if (wave == 0) {
		return 0;
	}
	if (!s_inside(wave, WAVETABLE_SIZE, size)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: sfx_idx=%d wavetable offset 0x%llx + sizeof past ctl size 0x%x", channel,
				soundnum, (unsigned long long)wave, size);
		return -1;
	}
	const u64 base = s_le64(ctl, wave);
	const u32 len = s_le32(ctl, wave + 8);
	const u8 type = ctl[wave + 12];
	if (len == 0) {
		return 0;
	}
	if (!s_inside(base, len, bank.tblSize)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: sfx_idx=%d sample range 0x%llx..0x%llx past tbl size 0x%x", channel,
				soundnum, (unsigned long long)base, (unsigned long long)(base + len), bank.tblSize);
		return -1;
	}
	const SoundFacts f = s_readFacts(ctl, size, sound, wave, type);

	char catalogId[128];
	if (idOverride) {
		snprintf(catalogId, sizeof(catalogId), "%s", idOverride);
	} else if (mode == QVAUDIO_MODE_VOICE) {
		catalogReadableVoiceId(soundnum, catalogId, sizeof(catalogId));
	} else {
		catalogReadableSfxId(soundnum, catalogId, sizeof(catalogId));
	}
	const char *ext = mode == QVAUDIO_MODE_VOICE ? "qvvoice" : "qvsfx";
	char rel[FS_PATH_MAX + 200] = "", full[FS_PATH_MAX + 200] = "";
	// Without a folder both paths stay empty, so the test for a current archive below is passed
	// over and the sound is decoded.
	if (folder && !s_archivePath(folder, catalogId, ext, rel, sizeof(rel), full, sizeof(full))) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: no file name for catalog id of sfx_idx=%d", channel, soundnum);
		return -1;
	}
	if (!force && full[0] && s_soundArchiveIsCurrent(full, mode)) {
		return 0;
	}

	const char *sourceFormat = type == 0 ? "ALADPCM" : type == 1 ? "PCM16" : "UNKNOWN";
	u32 wavLen = 0, samples = 0;
	u8 *wav = romExtractQvaudioBuildWav(ctl, size, bank.tbl, bank.tblSize, wave, bank.sampleRate, &wavLen, &samples);
	if (!wav) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: sfx_idx=%d could not decode %s sample to WAV", channel, soundnum, sourceFormat);
		return -1;
	}
	const char *symbol = symbolOverride ? symbolOverride : loaderEnumNameForSfxEnum(soundnum);
	const bool voice = mode == QVAUDIO_MODE_VOICE;
	const char *kind = voice ? "voice" : "sfx";
	// Named strings, because the c_str pointers passed below must stay valid through the call.
	const std::string jId = romExtractQvJsonText(catalogId), jSym = romExtractQvJsonText(symbol ? symbol : "");
	char manifest[3072];
	int n = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"%s\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"format\": \"%s\",\n"
			"  \"source_format\": \"%s\",\n  \"sample_rate_hz\": %d,\n  \"data\": \"sample.wav\",\n  \"data_size\": %u,\n"
			"  \"source_data_size\": %u,\n  \"decoded_sample_count\": %u,\n%s  \"loop_start_samples\": %u,\n"
			"  \"loop_end_samples\": %u,\n  \"loop_count\": %u,\n  \"has_loop\": %s,\n  \"sample_pan\": %u,\n"
			"  \"sample_volume\": %u,\n  \"sound_flags\": %u,\n  \"source_index\": %d,\n  \"source_offset\": %u,\n"
			"  \"key_min\": %u,\n  \"key_max\": %u,\n  \"key_base\": %u,\n  \"key_detune\": %d,\n  \"velocity_min\": %u,\n"
			"  \"velocity_max\": %u,\n  \"has_envelope\": %s,\n  \"attack_time_us\": %u,\n  \"decay_time_us\": %u,\n"
			"  \"release_time_us\": %u,\n  \"attack_volume\": %u,\n  \"decay_volume\": %u,\n  \"source_symbol\": \"%s\"\n}\n",
			kind, jId.c_str(), "WAV_PCM16", sourceFormat, bank.sampleRate, wavLen, len, samples,
			voice ? "  \"actor\": \"unknown\",\n  \"transcript\": \"\",\n  \"language\": \"\",\n  \"context\": \"\",\n" : "",
			f.loopStart, f.loopEnd, f.loopCount, f.hasLoop ? "true" : "false", ctl[sound + 24], ctl[sound + 25],
			ctl[sound + 26], soundnum, (u32)base, f.keyMin, f.keyMax, f.keyBase, f.detune, f.velMin, f.velMax,
			f.hasEnvelope ? "true" : "false", f.attack, f.decay, f.release, f.attackVol, f.decayVol, jSym.c_str());
	// snprintf returns the length the full text would have: 3071 still fits beside the terminator,
	// 3072 means it was cut. A cut manifest is never archived.
	if (n < 0 || n >= (int)sizeof(manifest)) {
		free(wav);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: manifest.json snprintf truncated for sfx_idx=%d", channel, soundnum);
		return -1;
	}
	// Kept now because n is reused for the ini text.
	const u32 manifestLen = (u32)n;
	const char *descName = voice ? "voice.ini" : "sound.ini";
	const std::string iId = romExtractQvIniText(catalogId), iSym = romExtractQvIniText(symbol ? symbol : "");
	char desc[3072];
	// The same facts as the manifest but in another order: the sound flags come after the envelope
	// here. A new field needs its format and its argument put in place in both lists.
	n = snprintf(desc, sizeof(desc),
			"[%s]\ncatalog_id = %s\nformat = %s\nsource_format = %s\nsample_rate_hz = %d\nfile_path = sample.wav\n"
			"data_size = %u\nsource_data_size = %u\ndecoded_sample_count = %u\nloop_start_samples = %u\n"
			"loop_end_samples = %u\nloop_count = %u\nhas_loop = %s\nsample_pan = %u\nsample_volume = %u\nkey_min = %u\n"
			"key_max = %u\nkey_base = %u\nkey_detune = %d\nvelocity_min = %u\nvelocity_max = %u\nhas_envelope = %s\n"
			"attack_time_us = %u\ndecay_time_us = %u\nrelease_time_us = %u\nattack_volume = %u\ndecay_volume = %u\n"
			"sound_flags = %u\nsource_index = %d\nsource_offset = %u\nsource_symbol = %s\n%s",
			kind, iId.c_str(), "WAV_PCM16", sourceFormat, bank.sampleRate, wavLen, len, samples, f.loopStart, f.loopEnd,
			f.loopCount, f.hasLoop ? "true" : "false", ctl[sound + 24], ctl[sound + 25], f.keyMin, f.keyMax, f.keyBase,
			f.detune, f.velMin, f.velMax, f.hasEnvelope ? "true" : "false", f.attack, f.decay, f.release, f.attackVol,
			f.decayVol, ctl[sound + 26], soundnum, (u32)base, iSym.c_str(),
			voice ? "actor = unknown\ntranscript = \nlanguage = \ncontext = \n" : "");
	if (n < 0 || n >= (int)sizeof(desc)) {
		free(wav);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: %s snprintf truncated for sfx_idx=%d", channel, descName, soundnum);
		return -1;
	}
	if (!folder) {
		free(wav); // a dry run: everything but the writing
		return 1;
	}
	// Tested only after the dry run has returned, since that run has an empty path by design.
	if (!full[0]) {
		free(wav);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: fsFullPath empty for \"%s\"", channel, rel);
		return -1;
	}
	char tag[48], who[64];
	snprintf(tag, sizeof(tag), "LOUDFAIL.%s", channel);
	snprintf(who, sizeof(who), "sfx_idx=%d len=%u", soundnum, len);
	// The member only points at wav, so the buffer is freed after the archive is written.
	const QvArchiveMember sample = {"sample.wav", wav, wavLen, "sample"};
	const s32 r = romExtractQvWriteArchive(tag, full, kind, catalogId, voice ? "romextract_qvvoice" : "romextract_qvsfx",
			"sfxctl/sfxtbl", soundnum, symbol ? symbol : "", descName, desc, (u32)n, manifest, manifestLen, &sample, 1, who);
	free(wav);
	return r;
}

// [SECTION] MP3 aliases

bool s_aliasIsMp3(s32 soundnum)
{
	// Bits 11 and 12 of a mapped number decide its kind, and the low 11 bits hold the number.
	// 0x0A34 has bit 11 set and means MP3 file 0x234 (564), while 0x0234 means bank sound 564.
	return ((soundnum >> 11) & 3) != 0;
}

bool s_mp3AliasPath(s32 aliasIndex, const char *folder, char *catalogId, size_t idSize, char *rel, size_t relSize,
		char *full, size_t fullSize)
{
	// The 0x8000 bit marks a reference to an alias row rather than a sound number: row 5 becomes
	// 0x8005. Writing and checking both get the path here, so they look at the same file.
	catalogReadableSoundRefId(aliasIndex | 0x8000, catalogId, (s32)idSize);
	return s_archivePath(folder, catalogId, "qvvoice", rel, relSize, full, fullSize);
}

bool s_mp3AliasIsCurrent(const char *full)
{
	return romExtractQvArchiveIsCurrent(full, k_Mp3Members, "_meta/manifest.json", "\"source_filenum\"");
}

// Packs an already extracted MP3 unchanged; nothing is decoded. Returns 0 when the archive is
// current and -1 after a warning. A missing alias name shows as "(unknown)" in the log but as an
// empty symbol in the archive.
s32 s_emitOneMp3VoiceAlias(s32 aliasIndex, s32 mapped, const char *folder, s32 force, const char *channel,
		const char *aliasName)
{
	const char *name = aliasName ? aliasName : "(unknown)";
	char catalogId[128], rel[FS_PATH_MAX + 200], full[FS_PATH_MAX + 200];
	if (!s_mp3AliasPath(aliasIndex, folder, catalogId, sizeof(catalogId), rel, sizeof(rel), full, sizeof(full))) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: no file name for configured alias %s", channel, name);
		return -1;
	}
	if (!force && full[0] && s_mp3AliasIsCurrent(full)) {
		return 0;
	}
	const s32 fileNum = mapped & 0x7FF;
	const u32 priority = (u32)((mapped >> 11) & 3);
	char srcRel[FS_PATH_MAX];
	if (romExtractRelPathForFilenum(fileNum, srcRel, sizeof(srcRel)) <= 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: configured alias %s maps to MP3 file %d but no extracted source path exists",
				channel, name, fileNum);
		return -1;
	}
	u32 mp3Len = 0;
	u8 *mp3 = (u8 *)fsFileLoad(srcRel, &mp3Len);
	if (!mp3 || mp3Len == 0) {
		// An empty file can still come with a buffer, so it is freed here too; free accepts null.
		free(mp3);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: configured alias %s maps to MP3 file %d but source \"%s\" is missing or empty",
				channel, name, fileNum, srcRel);
		return -1;
	}
	const char *fileSym = loaderEnumNameForFileEnum(fileNum);
	const s32 ref = aliasIndex | 0x8000;
	const std::string jId = romExtractQvJsonText(catalogId), jName = romExtractQvJsonText(aliasName ? aliasName : ""),
					  jFile = romExtractQvJsonText(fileSym ? fileSym : "");
	char manifest[2048];
	int n = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"voice\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"format\": \"MP3\",\n"
			"  \"source_format\": \"MP3\",\n  \"data\": \"sample.mp3\",\n  \"data_size\": %u,\n  \"source_filenum\": %d,\n"
			"  \"source_index\": %d,\n  \"mapped_soundnum\": %d,\n  \"mp3_priority\": %u,\n  \"actor\": \"unknown\",\n"
			"  \"transcript\": \"\",\n  \"language\": \"\",\n  \"context\": \"\",\n  \"source_symbol\": \"%s\",\n"
			"  \"source_file_symbol\": \"%s\"\n}\n",
			jId.c_str(), mp3Len, fileNum, ref, mapped, priority, jName.c_str(), jFile.c_str());
	if (n < 0 || n >= (int)sizeof(manifest)) {
		free(mp3);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: manifest.json snprintf truncated for MP3 alias %s", channel, name);
		return -1;
	}
	const u32 manifestLen = (u32)n;
	const std::string iId = romExtractQvIniText(catalogId), iName = romExtractQvIniText(aliasName ? aliasName : ""),
					  iFile = romExtractQvIniText(fileSym ? fileSym : "");
	char desc[2048];
	n = snprintf(desc, sizeof(desc),
			"[voice]\ncatalog_id = %s\nformat = MP3\nsource_format = MP3\nfile_path = sample.mp3\ndata_size = %u\n"
			"source_index = %d\nmapped_soundnum = %d\nmp3_priority = %u\nsource_symbol = %s\nsource_file_symbol = %s\n"
			"actor = unknown\ntranscript = \nlanguage = \ncontext = \n",
			iId.c_str(), mp3Len, ref, mapped, priority, iName.c_str(), iFile.c_str());
	if (n < 0 || n >= (int)sizeof(desc)) {
		free(mp3);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: voice.ini snprintf truncated for MP3 alias %s", channel, name);
		return -1;
	}
	if (!full[0]) {
		free(mp3);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: fsFullPath empty for \"%s\"", channel, rel);
		return -1;
	}
	char tag[48], who[96];
	snprintf(tag, sizeof(tag), "LOUDFAIL.%s", channel);
	snprintf(who, sizeof(who), "MP3 alias %s", name);
	const QvArchiveMember sample = {"sample.mp3", mp3, mp3Len, "sample"};
	const s32 r = romExtractQvWriteArchive(tag, full, "voice", catalogId, "romextract_qvvoice", srcRel, fileNum,
			aliasName ? aliasName : "", "voice.ini", desc, (u32)n, manifest, manifestLen, &sample, 1, who);
	free(mp3);
	if (r < 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: failed writing MP3 voice archive \"%s\"", channel, full);
	}
	return r;
}

// [SECTION] the walk

struct qvaudio_walk_ctx_t {
	const BankView *bank;
	const u8 *voiceSet;
	s32 mode;
	s32 force;
	bool progress;
	const char *folder;
	QvFanoutCounters n;
	std::atomic<s32> mp3Handled{0};
};

/* Record index of the bank: the archive of sound number index + 1. */
void s_soundItem(s32 index, void *arg)
{
	qvaudio_walk_ctx_t *ctx = (qvaudio_walk_ctx_t *)arg;
	const BankView &bank = *ctx->bank;
	const char *channel = s_channel(ctx->mode);
	const s32 soundnum = index + 1;
	s32 r = 0;
	const bool isVoice = ctx->voiceSet && ctx->voiceSet[soundnum];
	// A sound belongs to one of the two walks. In the other it is recorded as skipped, so the
	// counters still add up to the sound count.
	if (isVoice != (ctx->mode == QVAUDIO_MODE_VOICE)) {
		r = 0;
	} else {
		const u64 sound = bank.soundOffset(soundnum);
		if (sound != 0 && !s_inside(sound, SOUND_SIZE, bank.ctlSize)) {
			sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: sound[%d] offset 0x%llx past ctl size 0x%x", channel, index,
					(unsigned long long)sound, bank.ctlSize);
			r = -1;
		} else {
			r = s_emitOneSound(soundnum, bank, sound, ctx->mode, ctx->folder, ctx->force, channel, nullptr, nullptr);
		}
	}
	// Each index must be recorded exactly once: the returned running total drives the progress,
	// and the last update depends on it reaching count.
	const s32 done = ctx->n.record(r);
	if (ctx->progress && (done % 64 == 0 || done == ctx->n.count)) {
		bootProgressUpdate(done, ctx->n.count);
	}
}

/* One byte per sound number 0..soundCount: 1 when a voice-configured alias row names it. */
u8 *s_buildVoiceCache(s32 soundCount)
{
	// One entry more than there are sounds, so a sound number is used as the index without
	// subtracting 1.
	u8 *set = (u8 *)calloc((size_t)soundCount + 1, 1);
	if (!set) {
		return nullptr;
	}
	for (s32 i = 0; g_AudioHaldoMappings && i < g_NumAudioHaldoMappings; i++) {
		const s32 leaf = (u16)g_AudioHaldoMappings[i].soundnum & 0x7FF;
		if (leaf <= soundCount && catalogReadableIsVoiceConfig(g_AudioHaldoMappings[i].audioconfig_index)) {
			set[leaf] = 1;
		}
	}
	return set;
}

s32 s_aliasCount()
{
	// With no table the count is 0, so the loops and the pool range over aliases have nothing to
	// run and the table is not touched.
	return g_AudioHaldoMappings ? g_NumAudioHaldoMappings : 0;
}

/* Every alias archive of this mode is there (the extra condition of the fast-cache skip). */
bool s_aliasesComplete(s32 mode, const char *folder)
{
	for (s32 i = 0; i < s_aliasCount(); i++) {
		// These conditions must match s_aliasItem. If a row that is never written were demanded
		// here, the fast-cache skip would never be taken.
		if (!loaderEnumNameForSfxEnum(i | 0x8000)) {
			continue;
		}
		const s32 mapped = (u16)g_AudioHaldoMappings[i].soundnum;
		char catalogId[128], rel[FS_PATH_MAX + 200], full[FS_PATH_MAX + 200];
		if (s_aliasIsMp3(mapped)) {
			if (mode == QVAUDIO_MODE_VOICE &&
					(!s_mp3AliasPath(i, folder, catalogId, sizeof(catalogId), rel, sizeof(rel), full, sizeof(full)) ||
							!s_mp3AliasIsCurrent(full))) {
				return false;
			}
		} else if (mode == QVAUDIO_MODE_SFX && (mapped & 0x7FF) != 0) {
			catalogReadableSoundRefId(i | 0x8000, catalogId, sizeof(catalogId));
			// For aliases of bank sounds a file that is not empty is enough; its members are not
			// looked at.
			if (!s_archivePath(folder, catalogId, "qvsfx", rel, sizeof(rel), full, sizeof(full)) || platFileSize(full) <= 0) {
				return false;
			}
		}
	}
	return true;
}

/* One configured alias: its archive in this walk's mode, or nothing. */
void s_aliasItem(s32 i, void *arg)
{
	qvaudio_walk_ctx_t *ctx = (qvaudio_walk_ctx_t *)arg;
	const BankView &bank = *ctx->bank;
	const char *channel = s_channel(ctx->mode);
	const char *name = loaderEnumNameForSfxEnum(i | 0x8000);
	if (!name) {
		return;
	}
	const s32 mapped = (u16)g_AudioHaldoMappings[i].soundnum;
	if (s_aliasIsMp3(mapped)) {
		if (ctx->mode == QVAUDIO_MODE_VOICE) {
			ctx->n.record(s_emitOneMp3VoiceAlias(i, mapped, ctx->folder, ctx->force, channel, name));
			// Counts the aliases handled, whether written, current or failed; it serves only the
			// log note.
			ctx->mp3Handled.fetch_add(1);
		} else {
			ctx->n.record(0);
		}
		return;
	}
	if (ctx->mode != QVAUDIO_MODE_SFX) {
		return;
	}
	// The leaf is a sound number: 0 (a placeholder row) names no sound and has nothing to write.
	const s32 leaf = mapped & 0x7FF;
	if (leaf == 0) {
		ctx->n.record(0);
		return;
	}
	// Must come before soundOffset, which reads the array without a check. A leaf can be as high
	// as 2047, whatever the bank holds.
	if (leaf > bank.soundCount) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: configured alias %s maps outside sound bank (leaf=%d)", channel, name, leaf);
		ctx->n.record(-1);
		return;
	}
	const u64 sound = bank.soundOffset(leaf);
	if (sound != 0 && !s_inside(sound, SOUND_SIZE, bank.ctlSize)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: configured alias %s sound[%d] offset 0x%llx past ctl size 0x%x", channel, name,
				leaf - 1, (unsigned long long)sound, bank.ctlSize);
		ctx->n.record(-1);
		return;
	}
	char catalogId[128];
	catalogReadableSoundRefId(i | 0x8000, catalogId, sizeof(catalogId));
	// The archive gets the alias's id and name, with the leaf as its source index. Several aliases
	// of one sound thus give separate archives with the same samples.
	ctx->n.record(s_emitOneSound(leaf, bank, sound, ctx->mode, ctx->folder, ctx->force, channel, catalogId, name));
}

/*
 * The configured aliases after the bank's sounds. They go through the pool
 * as the sounds do: each writes its own archive (several hundred archives
 * of the same few sounds, which one thread would keep the boot waiting for).
 */
void s_emitConfiguredAliasSounds(qvaudio_walk_ctx_t *ctx)
{
	// Needs a ctx already filled by s_walkSounds, which sets the bank, mode and folder the items
	// read. The call blocks, so ctx may live on the caller's stack.
	bootPoolForRangeBlocking(0, s_aliasCount(), s_aliasItem, ctx);
	if (ctx->mode == QVAUDIO_MODE_VOICE && ctx->mp3Handled.load() > 0) {
		sysLogPrintf(LOG_NOTE, "romextract qvvoice: %d configured MP3 alias archive(s) checked", ctx->mp3Handled.load());
	}
}

/* The bank's sounds on the pool, counted into ctx; false when the voice set cannot be made. */
bool s_walkSounds(const BankView &bank, s32 mode, s32 force, bool progress, const char *folder, qvaudio_walk_ctx_t *ctx)
{
	u8 *voiceSet = s_buildVoiceCache(bank.soundCount);
	if (!voiceSet) {
		return false;
	}
	// ctx keeps a pointer to the caller's bank, so the bank must live as long as ctx is used,
	// through the alias pass as well.
	ctx->bank = &bank;
	ctx->voiceSet = voiceSet;
	ctx->mode = mode;
	ctx->force = force;
	ctx->progress = progress;
	ctx->folder = folder;
	ctx->n.count = bank.soundCount;
	if (progress) {
		bootProgressUpdate(0, bank.soundCount);
	}
	bootPoolForRangeBlocking(0, bank.soundCount, s_soundItem, ctx);
	// Possible here because the pool call returns only when its items are done. The alias pass
	// does not use the set, and the pointer is cleared so that none is left to freed memory.
	free(voiceSet);
	ctx->voiceSet = nullptr;
	return true;
}

/* The named ROM segment when it is loaded and not empty. */
const u8 *s_segment(const char *name, u32 *size)
{
	*size = 0;
	for (s32 i = 0; i < romdataSegmentCount(); i++) {
		const char *n = romdataSegmentGetName(i);
		if (n && strcmp(n, name) == 0) {
			const u8 *d = romdataSegmentGetData(i);
			*size = d ? romdataSegmentGetSize(i) : 0;
			// An empty segment is reported like a missing one, with size 0 and null.
			return *size ? d : nullptr;
		}
	}
	return nullptr;
}

} // namespace

// Walks a bank held in the caller's buffers, without aliases, progress or stamp. A null rel makes
// it a dry run that decodes and counts but writes nothing. The three out pointers must not be
// null. Returns the number written, or -1 when the bank cannot be opened or the voice set cannot
// be made.
s32 romExtractQvaudioWalkSegments(const u8 *ctl, u32 ctlSize, const u8 *tbl, u32 tblSize, s32 mode, const char *rel,
		s32 forceRewrite, s32 *written, s32 *skipped, s32 *failed)
{
	*written = *skipped = *failed = 0;
	const char *channel = s_channel(mode);
	if (!ctl || ctlSize < 16) {
		return -1;
	}
	BankView bank;
	bank.ctl = ctl;
	bank.ctlSize = ctlSize;
	bank.tbl = tbl;
	// Without a tbl the size is forced to 0, so a sound with sample data fails its range check
	// instead of reading through null.
	bank.tblSize = tbl ? tblSize : 0;
	if (!s_openBank(channel, &bank)) {
		return -1;
	}
	qvaudio_walk_ctx_t ctx;
	if (!s_walkSounds(bank, mode, forceRewrite, false, rel, &ctx)) {
		return -1;
	}
	*written = ctx.n.written.load();
	*skipped = ctx.n.skipped.load();
	*failed = ctx.n.failed.load();
	return *written;
}

// The boot's walk over the loaded segments. A missing segment is no error and returns 0; a
// malformed bank or an unusable output folder returns -1.
s32 romextract_qvaudio_walkBank(s32 mode, s32 forceRewrite)
{
	const char *channel = s_channel(mode);
	const char *label = s_kindLabel(mode);
	BankView bank;
	bank.ctl = s_segment("sfxctl", &bank.ctlSize);
	if (!bank.ctl) {
		sysLogPrintf(LOG_NOTE, "romextract %s: \"sfxctl\" segment not loaded (server build or pre-romdata-init); skipping",
				label);
		return 0;
	}
	bank.tbl = s_segment("sfxtbl", &bank.tblSize);
	if (!bank.tbl) {
		sysLogPrintf(LOG_NOTE, "romextract %s: \"sfxtbl\" segment not loaded; skipping", label);
		return 0;
	}
	if (bank.ctlSize < 16) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: sfxctl size %u smaller than ALBankFile header", channel, bank.ctlSize);
		return -1;
	}
	char tag[48];
	snprintf(tag, sizeof(tag), "LOUDFAIL.%s", channel);
	char audioRel[FS_PATH_MAX], audioFull[FS_PATH_MAX], rel[FS_PATH_MAX], fullDir[FS_PATH_MAX];
	if (!romExtractQvOutputDir(tag, "audio", audioRel, sizeof(audioRel), audioFull, sizeof(audioFull)) ||
			!romExtractQvOutputDir(tag, mode == QVAUDIO_MODE_VOICE ? "audio/voice" : "audio/sfx", rel, sizeof(rel), fullDir,
					sizeof(fullDir))) {
		return -1;
	}
	if (!s_openBank(channel, &bank)) {
		return -1;
	}
	const char *ext = mode == QVAUDIO_MODE_VOICE ? ".qvvoice" : ".qvsfx";
	// The bank is opened before this test because the skip reports its sound count as progress.
	// The aliases are checked separately, so one missing alias archive is enough to bring on the
	// full walk.
	if (romExtractQvFastCacheCanSkip(label, fullDir, ext, forceRewrite) && s_aliasesComplete(mode, rel)) {
		bootProgressUpdate(bank.soundCount, bank.soundCount);
		sysLogPrintf(LOG_NOTE, "romextract %s: written=0 skipped=%d failed=0 sound_count=%d sample_rate=%d (out=%s, fast-cache)",
				label, bank.soundCount, bank.soundCount, bank.sampleRate, rel);
		return 0;
	}
	qvaudio_walk_ctx_t ctx;
	if (!s_walkSounds(bank, mode, forceRewrite, true, rel, &ctx)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.%s: sysMemZeroAlloc(%d) failed for voice cache", channel, bank.soundCount);
		return -1;
	}
	// Runs before the counters are read, so a failed alias also keeps the stamp from being
	// written. Aliases are counted on top of the sounds, so written and skipped together can
	// exceed sound_count.
	s_emitConfiguredAliasSounds(&ctx);
	const s32 written = ctx.n.written.load(), failed = ctx.n.failed.load();
	sysLogPrintf(LOG_NOTE, "romextract %s: written=%d skipped=%d failed=%d sound_count=%d sample_rate=%d (out=%s)", label,
			written, ctx.n.skipped.load(), failed, bank.soundCount, bank.sampleRate, rel);
	// A run cut short by the program's end has not seen every sound: no stamp.
	if (failed == 0 && !bootPoolStopRequested()) {
		romExtractQvFastCacheWrite(label, fullDir, ext);
	}
	// Failed sounds do not change the result: they show in the log and in the stamp not being
	// written, so the next run walks the bank again.
	return written;
}

// This pass also writes the aliases that point at bank sounds.
s32 romExtractAllQvsfx(s32 forceRewrite)
{
	return romextract_qvaudio_walkBank(QVAUDIO_MODE_SFX, forceRewrite);
}

// This pass also writes the MP3 aliases, which the effects pass records as skipped.
s32 romExtractAllQvvoice(s32 forceRewrite)
{
	return romextract_qvaudio_walkBank(QVAUDIO_MODE_VOICE, forceRewrite);
}
