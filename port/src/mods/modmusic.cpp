/*
 * The mod music player: a mod's MP3, Ogg or WAV file decoded whole into
 * 16-bit stereo at 22050 Hz (the output's format) and added into each
 * output block at a rate the network synchronisation may nudge. While a
 * track plays the sequenced game music is silenced (its volume 0); when
 * the track runs out or is stopped the user's volumes are applied again.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] decoding    which decoder, reading, MP3, Ogg and WAV, conversion
 *   [SECTION] player      play, stop, volume, rate, position, seek, mix
 *
 * The cursor is position / 2 (a frame index) plus a fraction; the samples
 * stay held after a track finishes on its own, so its duration can still be
 * asked for, until the next track is installed or the player is stopped.
 *
 * MP3 goes through our minimp3 layer (libmpg123), frame by frame; the LAME
 * information frame's encoder delay and padding are honoured, so a 10 s
 * file gives 10 s of samples. Ogg and WAV use the audio output's decoders
 * (libvorbisfile, SDL's WAV parser); SDL's converter makes the rate.
 *
 * Main thread only, like the audio output's end-of-frame step that mixes.
 */
#include "modmusic_internal.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "audio.h"
#include "fs.h"
#include "minimp3.h"
#include "modvfs.h"
#include "platform.h"
#include "system.h"

// [SECTION] state

namespace {

constexpr u32 kMaxFileBytes = 256u << 20;        /* an MP3 read whole */
constexpr u64 kMp3FirstCapacity = 26460000;      /* samples: five minutes of 44.1 kHz stereo */
constexpr s32 kDecoderDelay = 529;               /* frames the layer III synthesis lags its input */

s16 *s_ModMusicPCM = nullptr;
u32 s_ModMusicLen = 0;
u32 s_ModMusicPos = 0;
f64 s_ModMusicPosFrac = 0.0;
s32 s_ModMusicPlaying = 0;
f32 s_ModMusicVolume = 1.0f;
f32 s_ModMusicRateMul = 1.0f;

f32 s_clamp(f32 v, f32 lo, f32 hi)
{
	return !(v >= lo) ? lo : v > hi ? hi : v; // NaN goes to the low end
}

// [SECTION] decoding

/* The whole file: the file layer first (archives, mods), then the disk for names that pass the outside-name check. */
u8 *s_readFile(const char *path, const char *given, u32 *outSize)
{
	*outSize = 0;
	if (!fsNestedArchiveSeparator(path)) {
		const s32 size = fsFileSize(path);
		if (size == 0 || (size > 0 && (u32)size > kMaxFileBytes)) {
			return nullptr;
		}
	}
	u32 size = 0;
	u8 *data = (u8 *)fsFileLoad(path, &size);
	if (data && (size == 0 || size > kMaxFileBytes)) {
		free(data);
		return nullptr;
	}
	if (data) {
		*outSize = size;
		return data;
	}
	if (!given || !fsOutsideNameCheck(given, 0, nullptr)) {
		return nullptr;
	}
	const s64 disk = platFileSize(given);
	if (disk <= 0 || disk > (s64)kMaxFileBytes || platIsDir(given)) {
		return nullptr;
	}
	const int fd = platOpenRead(given);
	if (fd < 0) {
		return nullptr;
	}
	data = (u8 *)malloc((size_t)disk);
	s64 got = 0;
	while (data && got < disk) {
		const s64 n = platRead(fd, data + got, (size_t)(disk - got));
		if (n <= 0) {
			break;
		}
		got += n;
	}
	platClose(fd);
	if (!data || got != disk) {
		free(data);
		return nullptr;
	}
	*outSize = (u32)disk;
	return data;
}

/*
 * Converts a decoder's block to the output format: the block itself when no
 * work is needed, else a new block (the decoder's is freed either way on
 * failure). The warnings name the decoder as the caller's format strings do.
 */
s16 *s_convert(s16 *pcm, u32 frames, s32 channels, s32 rate, const char *buildFmt, const char *failFmt,
	const char *label, bool withReason, u32 *outSamples)
{
	*outSamples = 0;
	s16 *out = nullptr;
	u32 samples = 0;
	const char *reason = "";
	const s32 r = audioConvertToOutput(pcm, frames, channels, rate, &out, &samples, &reason);
	if (r == -1) {
		*outSamples = frames * 2;
		return pcm;
	}
	free(pcm);
	if (r == 1) {
		*outSamples = samples;
		return out;
	}
	const char *fmt = r == AUDIO_CONVERT_BUILD_FAILED ? buildFmt : failFmt;
	if (withReason) {
		sysLogPrintf(LOG_WARNING, fmt, label, reason ? reason : "");
	} else {
		sysLogPrintf(LOG_WARNING, fmt, label);
	}
	return nullptr;
}

u32 s_be32(const u8 *p)
{
	return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
}

/* What a LAME/Xing information frame tells: the frame count and, with an encoder tag, its delay and padding. */
struct Mp3Info {
	bool isInfo = false;
	bool hasGapless = false;
	bool hasFrames = false;
	u32 frames = 0;
	u32 delay = 0;
	u32 padding = 0;
};

Mp3Info s_mp3Info(const u8 *f, u32 len)
{
	Mp3Info info;
	if (len < 4 || ((f[1] >> 1) & 3) != 1) {
		return info; // not layer III
	}
	const int version = (f[1] >> 3) & 3;
	const bool mono = ((f[3] >> 6) & 3) == 3;
	const u32 side = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
	u32 at = 4 + side;
	if (at + 8 > len || (memcmp(f + at, "Xing", 4) != 0 && memcmp(f + at, "Info", 4) != 0)) {
		return info;
	}
	info.isInfo = true;
	const u32 flags = s_be32(f + at + 4);
	at += 8;
	if (flags & 1) {
		if (at + 4 > len) {
			return info;
		}
		info.frames = s_be32(f + at);
		info.hasFrames = true;
		at += 4;
	}
	at += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
	if ((u64)at + 24 > len) {
		return info;
	}
	const u8 *t = f + at;
	if (memcmp(t, "LAME", 4) != 0 && memcmp(t, "Lavf", 4) != 0 && memcmp(t, "Lavc", 4) != 0) {
		return info;
	}
	info.delay = (u32)t[21] << 4 | t[22] >> 4;
	info.padding = (u32)(t[22] & 0xF) << 8 | t[23];
	info.hasGapless = true;
	return info;
}

s16 *s_decodeMp3(const u8 *data, u32 size, const char *label, u32 *outSamples, s32 *outRate)
{
	*outSamples = 0;
	if (!data || size == 0 || size > kMaxFileBytes) {
		return nullptr;
	}
	mp3dec_t dec;
	mp3dec_init(&dec);
	mp3d_sample_t frame[MINIMP3_MAX_SAMPLES_PER_FRAME];
	s16 *acc = nullptr;
	u64 cap = 0, len = 0, limit = 0;
	s32 hz = 0, channels = 0, spf = 0;
	bool first = true, truncated = false;
	Mp3Info info;
	u64 skip = 0; /* leading frames still to drop: the encoder's delay and the decoder's lag */
	u32 pos = 0;
	while (pos < size) {
		mp3dec_frame_info_t fi;
		const int n = mp3dec_decode_frame(&dec, data + pos, (int)(size - pos), frame, &fi);
		if (fi.frame_bytes <= 0) {
			break;
		}
		const u8 *start = data + pos + fi.frame_offset;
		const u32 flen = (u32)(fi.frame_bytes - fi.frame_offset);
		pos += (u32)fi.frame_bytes;
		if (first && fi.channels > 0) {
			first = false;
			info = s_mp3Info(start, flen);
			if (info.isInfo) {
				skip = info.hasGapless ? (u64)info.delay + kDecoderDelay : 0;
				continue; // the information frame decodes to silence that is no part of the track
			}
		}
		if (n <= 0 || fi.channels <= 0) {
			continue;
		}
		if (!hz) {
			hz = fi.hz;
			channels = fi.channels;
			spf = n;
			limit = (u64)AUDIO_PCM_MAX_SECONDS * (u64)hz * (u64)channels;
		}
		// The first sounding frame fixes the layout; a frame of another would be mixed up with it.
		if (fi.hz != hz || fi.channels != channels) {
			continue;
		}
		u64 drop = skip < (u64)n ? skip : (u64)n;
		skip -= drop;
		const u64 add = ((u64)n - drop) * (u64)channels;
		if (add == 0) {
			continue;
		}
		if (len + add > limit) {
			truncated = true;
			break;
		}
		if (len + add > cap) {
			// The information frame's count sizes the block exactly; without one, five minutes, then doubling.
			const u64 counted = info.hasFrames ? (u64)info.frames * (u64)spf * (u64)channels : 0;
			u64 next = cap ? cap * 2 : counted > 0 && counted < kMp3FirstCapacity ? counted : kMp3FirstCapacity;
			while (next < len + add) {
				next *= 2;
			}
			next = next < limit ? next : limit;
			s16 *grown = (s16 *)realloc(acc, (size_t)next * sizeof(s16));
			if (!grown) {
				free(acc);
				return nullptr;
			}
			acc = grown;
			cap = next;
		}
		memcpy(acc + len, frame + drop * (u64)channels, (size_t)add * sizeof(s16));
		len += add;
	}
	if (!acc || len == 0 || hz <= 0) {
		free(acc);
		sysLogPrintf(LOG_WARNING, "modmusic: MP3 decode yielded no audio '%s'", label);
		return nullptr;
	}
	if (truncated) {
		sysLogPrintf(LOG_WARNING, "modmusic: MP3 '%s' is longer than %d minutes; the rest is not played", label,
			AUDIO_PCM_MAX_SECONDS / 60);
	}
	u64 frames = len / (u64)channels;
	if (info.hasGapless && info.hasFrames && spf > 0) {
		// The leading delay was dropped as it came; the padding (less the decoder's lag) ends the stream.
		const u64 total = (u64)info.frames * (u64)spf;
		const u64 cut = (u64)info.delay + info.padding;
		if (total > cut && total - cut < frames) {
			frames = total - cut;
		}
	}
	*outRate = hz;
	return s_convert(acc, (u32)frames, channels, hz, "modmusic: MP3 AudioCVT build failed '%s'",
		"modmusic: MP3 AudioCVT failed '%s'", label, false, outSamples);
}

s16 *s_finishDecoded(s32 frames, s32 channels, s32 rate, s16 *pcm, s32 kind, const char *label, u32 *outSamples,
	s32 *outRate)
{
	if (kind == MODMUSIC_KIND_OGG && (frames <= 0 || channels <= 0 || !pcm)) {
		free(pcm);
		sysLogPrintf(LOG_WARNING, "modmusic: OGG decode failed '%s'", label);
		return nullptr;
	}
	if (frames <= 0 || channels <= 0 || !pcm) {
		free(pcm);
		return nullptr;
	}
	*outRate = rate > 0 ? rate : AUDIO_RATE;
	if (kind == MODMUSIC_KIND_OGG) {
		return s_convert(pcm, (u32)frames, channels, *outRate, "modmusic: OGG AudioCVT build failed '%s'",
			"modmusic: OGG AudioCVT failed '%s'", label, false, outSamples);
	}
	return s_convert(pcm, (u32)frames, channels, *outRate, "modmusic: SDL_BuildAudioCVT failed for '%s': %s",
		"modmusic: SDL_ConvertAudio failed for '%s': %s", label, true, outSamples);
}

/* A file by the decoder its ending selects; null (count 0, rate 22050) when nothing decodes. */
s16 *s_loadAudio(const char *path, const char *given, u32 *outSamples, s32 *outRate)
{
	*outSamples = 0;
	*outRate = AUDIO_RATE;
	if (!path || !path[0]) {
		return nullptr;
	}
	const s32 kind = modMusicKindForPath(path);
	u32 size = 0;
	u8 *data = s_readFile(path, given, &size);
	if (kind == MODMUSIC_KIND_MP3) {
		if (!data) {
			sysLogPrintf(LOG_WARNING, "modmusic: cannot open MP3 '%s'", path);
			return nullptr;
		}
		s16 *pcm = s_decodeMp3(data, size, path, outSamples, outRate);
		free(data);
		return pcm;
	}
	if (data) {
		s16 *pcm = modMusicDecodeMemory(data, size, kind, path, outSamples, outRate);
		free(data);
		if (pcm || kind == MODMUSIC_KIND_OGG) {
			return pcm;
		}
	}
	if (kind == MODMUSIC_KIND_OGG) {
		sysLogPrintf(LOG_WARNING, "modmusic: OGG decode failed '%s'", path);
		return nullptr;
	}
	sysLogPrintf(LOG_WARNING, "modmusic: failed to load WAV '%s': %s", path,
		data ? "not a WAV the decoder reads" : "the file could not be read");
	return nullptr;
}

} // namespace

s32 modMusicKindForPath(const char *path)
{
	const char *dot = path ? strrchr(path, '.') : nullptr;
	if (dot && strcasecmp(dot + 1, "mp3") == 0) {
		return MODMUSIC_KIND_MP3;
	}
	if (dot && strcasecmp(dot + 1, "ogg") == 0) {
		return MODMUSIC_KIND_OGG;
	}
	return MODMUSIC_KIND_WAV;
}

s16 *modMusicDecodeMemory(const u8 *data, u32 size, s32 kind, const char *label, u32 *out_samples, s32 *out_rate)
{
	u32 samples = 0;
	s32 rate = AUDIO_RATE;
	s16 *pcm = nullptr;
	label = label ? label : "";
	if (data && size > 0 && size <= kMaxFileBytes) {
		if (kind == MODMUSIC_KIND_MP3) {
			pcm = s_decodeMp3(data, size, label, &samples, &rate);
		} else {
			s32 channels = 0, srcRate = 0;
			s16 *raw = nullptr;
			const s32 frames = kind == MODMUSIC_KIND_OGG
				? audioDecodeOggMemory(data, (s32)size, &channels, &srcRate, &raw)
				: audioDecodeWavMemory(data, (s32)size, &channels, &srcRate, &raw);
			pcm = s_finishDecoded(frames, channels, srcRate, raw, kind, label, &samples, &rate);
		}
	}
	if (!pcm) {
		samples = 0;
		rate = AUDIO_RATE;
	}
	if (out_samples) {
		*out_samples = samples;
	}
	if (out_rate) {
		*out_rate = rate;
	}
	return pcm;
}

s16 *modMusicLoadAudioPcm22050(const char *path, u32 *out_samples, s32 *out_rate)
{
	if (!out_samples) {
		return nullptr;
	}
	s32 rate = AUDIO_RATE;
	s16 *pcm = s_loadAudio(path, path, out_samples, &rate);
	if (!pcm) {
		*out_samples = 0;
		rate = AUDIO_RATE;
	}
	if (out_rate) {
		*out_rate = rate;
	}
	return pcm;
}

// [SECTION] player

namespace {

void s_release()
{
	free(s_ModMusicPCM);
	s_ModMusicPCM = nullptr;
	s_ModMusicLen = 0;
	s_ModMusicPos = 0;
	s_ModMusicPosFrac = 0.0;
}

void s_finish()
{
	s_ModMusicPlaying = 0;
	audioApplyVolumes();
	sysLogPrintf(LOG_NOTE, "modmusic: track finished");
}

} // namespace

void modMusicStop(void)
{
	s_release();
	s_ModMusicRateMul = 1.0f;
	s_ModMusicPlaying = 0;
	audioApplyVolumes();
	sysLogPrintf(LOG_NOTE, "modmusic: stopped");
}

s32 modMusicPlay(const char *path)
{
	if (!path || !path[0]) {
		sysLogPrintf(LOG_WARNING, "modmusic: play called with empty path");
		return 0;
	}
	if (s_ModMusicPlaying) {
		modMusicStop();
	}
	char full[512];
	const char *resolved = path;
	if (!modVfsCanResolve(path) && path[0] != '/' && path[0] != '\\' && path[1] != ':') {
		const char *expanded = fsFullPath(path, full, sizeof(full));
		if (expanded && expanded[0]) {
			resolved = expanded;
		}
	}
	sysLogPrintf(LOG_NOTE, "modmusic: loading '%s' (resolved from '%s')", resolved, path);
	u32 samples = 0;
	s32 rate = AUDIO_RATE;
	s16 *pcm = s_loadAudio(resolved, path, &samples, &rate);
	if (!pcm || samples < 2) {
		free(pcm);
		sysLogPrintf(LOG_WARNING, "modmusic: could not load '%s'", resolved);
		return 0;
	}
	s_release();
	s_ModMusicPCM = pcm;
	s_ModMusicLen = samples & ~1u;
	s_ModMusicRateMul = 1.0f;
	s_ModMusicPlaying = 1;
	musicSetVolume(0);
	sysLogPrintf(LOG_NOTE, "modmusic: playing '%s' (%u samples, %.1f sec)", resolved, s_ModMusicLen,
		(double)s_ModMusicLen / 44100.0);
	return 1;
}

s32 modMusicIsPlaying(void)
{
	return s_ModMusicPlaying;
}

void modMusicSetVolume(f32 volume)
{
	s_ModMusicVolume = s_clamp(volume, 0.0f, 1.0f);
}

f32 modMusicGetVolume(void)
{
	return s_ModMusicVolume;
}

void modMusicSetRate(f32 rate)
{
	s_ModMusicRateMul = s_clamp(rate, 0.97f, 1.03f);
}

f32 modMusicGetRate(void)
{
	return s_ModMusicRateMul;
}

u32 modMusicGetPositionMs(void)
{
	if (!s_ModMusicPlaying) {
		return 0;
	}
	const f64 cursor = (f64)(s_ModMusicPos / 2) + s_ModMusicPosFrac;
	return (u32)(cursor * 1000.0 / AUDIO_RATE);
}

u32 modMusicGetDurationMs(void)
{
	if (!s_ModMusicPCM) {
		return 0;
	}
	return (u32)((u64)(s_ModMusicLen / 2) * 1000 / AUDIO_RATE);
}

void modMusicSetPositionMs(u32 ms)
{
	if (!s_ModMusicPlaying || !s_ModMusicPCM || s_ModMusicLen < 2) {
		return;
	}
	const u32 frames = s_ModMusicLen / 2;
	const f64 target = (f64)ms * AUDIO_RATE / 1000.0;
	u32 index = target >= (f64)(frames - 1) ? frames - 1 : (u32)target;
	s_ModMusicPos = index * 2;
	s_ModMusicPosFrac = target - (f64)index;
	sysLogPrintf(LOG_NOTE, "modmusic: hard-seek to %u ms (frame %u of %u)", ms, index, frames);
}

void modMusicMixInto(s16 *out, u32 n)
{
	if (!s_ModMusicPlaying || !s_ModMusicPCM || s_ModMusicLen < 2 || !out) {
		return;
	}
	const f32 volume = audioGetMasterVolume() * audioGetMusicVolume() * s_ModMusicVolume;
	const f64 step = s_ModMusicRateMul > 0.001f ? (f64)s_ModMusicRateMul : 0.001;
	const u32 frames = s_ModMusicLen / 2;
	f64 cursor = (f64)(s_ModMusicPos / 2) + s_ModMusicPosFrac;
	if ((u64)cursor >= frames) {
		s_finish();
		return;
	}
	const f64 avail = ((f64)(frames - 1) - cursor) / step;
	const u32 available = avail <= 0.0 ? 0 : avail >= (f64)n ? n : (u32)avail;
	const u32 written = available < n ? available : n;
	for (u32 i = 0; i < written; i++) {
		const u32 i0 = (u32)cursor;
		const u32 i1 = i0 + 1 < frames ? i0 + 1 : i0;
		const f64 t = cursor - (f64)i0;
		for (u32 c = 0; c < 2; c++) {
			const f64 a = s_ModMusicPCM[i0 * 2 + c];
			const f64 b = s_ModMusicPCM[i1 * 2 + c];
			const s32 v = (s32)((a + (b - a) * t) * volume) + out[i * 2 + c];
			out[i * 2 + c] = (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
		}
		cursor += step;
	}
	const u32 whole = (u32)cursor;
	s_ModMusicPos = (whole < frames ? whole : frames) * 2;
	s_ModMusicPosFrac = cursor - (f64)whole;
	if (available < n || s_ModMusicPos >= s_ModMusicLen) {
		s_finish();
	}
}

void modMusicResetForTest(void)
{
	s_release();
	s_ModMusicPlaying = 0;
	s_ModMusicVolume = 1.0f;
	s_ModMusicRateMul = 1.0f;
}
