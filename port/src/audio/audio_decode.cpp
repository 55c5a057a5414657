/*
 * Whole-file decoders for the mod music loader and the file sounds: RIFF
 * WAV through SDL's parser (audio_sdl.cpp) and Ogg Vorbis through
 * libvorbisfile. Both give interleaved signed 16-bit samples at the file's
 * own channel count and rate and return the frames (samples per channel),
 * or -1. Decoded sound is capped at 30 minutes before anything that size
 * is allocated. The conversion of decoded samples to the output format
 * closes the file.
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include "audio.h"
#include "audio_internal.h"
#include "platform.h"
#include "system.h"

#define DECODE_FILE_MAX (256u << 20) /* bytes read into memory for a decode */
#define DECODE_MAX_CHANNELS 8
#define DECODE_MAX_RATE 384000

static void s_zero(s32 *channels, s32 *rate, s16 **output)
{
	*channels = 0;
	*rate = 0;
	*output = nullptr;
}

static bool s_fitsCap(u64 frames, s32 rate)
{
	return rate > 0 && frames <= (u64)AUDIO_PCM_MAX_SECONDS * (u64)rate;
}

// [SECTION] WAV

/* The shared tail: reports the format, copies or converts to 16-bit, and
 * always frees the parsed buffer. */
static s32 s_decodeLoaded(audiowav *w, s32 *channels, s32 *rate, s16 **output)
{
	*channels = w->channels;
	*rate = w->freq;
	s32 result = -1;
	u32 bytesPerSample = w->bytesPerSample;
	if (w->channels == 0 || w->freq <= 0 || w->freq > DECODE_MAX_RATE || bytesPerSample == 0 ||
			!s_fitsCap(w->len / bytesPerSample / w->channels, w->freq)) {
		sysLogPrintf(LOG_WARNING, "AUDIO: WAV refused (channels=%u rate=%d bytes=%u)", w->channels, w->freq, w->len);
		audioSdlWavFree(w);
		return -1;
	}
	u8 *buf = nullptr;
	u32 len = 0;
	if (w->format == AUDIO_FMT_S16LSB && w->channels <= 2) {
		len = w->len & ~1u;
		buf = (u8 *)malloc(len ? len : 1);
		if (buf) {
			if (len) {
				memcpy(buf, w->buf, len);
			}
		}
	} else {
		s32 r = audioSdlConvert(w, w->channels, w->freq, &buf, &len);
		if (r <= 0) {
			buf = nullptr;
		}
	}
	if (buf) {
		*output = (s16 *)buf;
		result = (s32)(len / 2 / w->channels);
	}
	audioSdlWavFree(w);
	return result;
}

s32 audioDecodeWavMemory(const u8 *data, s32 data_len, s32 *channels, s32 *sample_rate, s16 **output)
{
	if (!data || data_len <= 0 || !channels || !sample_rate || !output) {
		return -1;
	}
	s_zero(channels, sample_rate, output);
	audiowav w;
	if (!audioSdlWavParseMemory(data, (u32)data_len, &w)) {
		return -1;
	}
	return s_decodeLoaded(&w, channels, sample_rate, output);
}

/* The whole file in a malloc block (1 byte to 256 MiB, exactly its size). */
static u8 *s_readWhole(const char *path, u32 *outLen)
{
	s64 size = platFileSize(path);
	if (size <= 0 || size > (s64)DECODE_FILE_MAX || platIsDir(path)) {
		return nullptr;
	}
	int fd = platOpenRead(path);
	if (fd < 0) {
		return nullptr;
	}
	u8 *buf = (u8 *)malloc((size_t)size);
	s64 got = 0;
	while (buf && got < size) {
		s64 n = platRead(fd, buf + got, (size_t)(size - got));
		if (n <= 0) {
			break;
		}
		got += n;
	}
	platClose(fd);
	if (!buf || got != size) {
		free(buf);
		return nullptr;
	}
	*outLen = (u32)size;
	return buf;
}

s32 audioDecodeWavFile(const char *filename, s32 *channels, s32 *sample_rate, s16 **output)
{
	if (!filename || !channels || !sample_rate || !output) {
		return -1;
	}
	s_zero(channels, sample_rate, output);
	audiowav w;
	if (audioSdlWavParseFile(filename, &w)) {
		return s_decodeLoaded(&w, channels, sample_rate, output);
	}
	u32 len = 0;
	u8 *data = s_readWhole(filename, &len);
	if (!data) {
		return -1;
	}
	s32 ok = audioSdlWavParseMemory(data, len, &w);
	free(data);
	return ok ? s_decodeLoaded(&w, channels, sample_rate, output) : -1;
}

// [SECTION] Ogg Vorbis

struct OggMem {
	const u8 *data;
	size_t len;
	size_t pos;
};

static size_t s_oggRead(void *ptr, size_t size, size_t nmemb, void *src)
{
	OggMem *m = (OggMem *)src;
	size_t want = size * nmemb;
	size_t left = m->len - m->pos;
	size_t n = want < left ? want : left;
	memcpy(ptr, m->data + m->pos, n);
	m->pos += n;
	return size ? n / size : 0;
}

static int s_oggSeek(void *src, ogg_int64_t off, int whence)
{
	OggMem *m = (OggMem *)src;
	s64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (s64)m->pos : (s64)m->len;
	s64 p = base + off;
	if (p < 0 || p > (s64)m->len) {
		return -1;
	}
	m->pos = (size_t)p;
	return 0;
}

static long s_oggTell(void *src)
{
	return (long)((OggMem *)src)->pos;
}

s32 audioDecodeOggMemory(const u8 *data, s32 data_len, s32 *channels, s32 *sample_rate, s16 **output)
{
	if (!data || data_len <= 0 || !channels || !sample_rate || !output) {
		return -1;
	}
	s_zero(channels, sample_rate, output);
	OggMem mem = { data, (size_t)data_len, 0 };
	ov_callbacks cb = { s_oggRead, s_oggSeek, nullptr, s_oggTell };
	OggVorbis_File vf;
	if (ov_open_callbacks(&mem, &vf, nullptr, 0, cb) != 0) {
		return -1;
	}
	vorbis_info *vi = ov_info(&vf, -1);
	if (!vi || vi->channels < 1 || vi->channels > DECODE_MAX_CHANNELS || vi->rate <= 0 || vi->rate > DECODE_MAX_RATE) {
		ov_clear(&vf);
		return -1;
	}
	s32 ch = vi->channels;
	s32 rate = (s32)vi->rate;
	u64 capFrames = (u64)AUDIO_PCM_MAX_SECONDS * (u64)rate;
	ogg_int64_t total = ov_pcm_total(&vf, -1);
	u64 cap = total > 0 && (u64)total < capFrames ? (u64)total : capFrames;
	// Grown as data arrives; the declared length (outside data) only sizes
	// the first block, and at most to a minute.
	u64 capacity = cap < (u64)rate * 60 ? cap : (u64)rate * 60;
	s16 *buf = (s16 *)malloc((size_t)(capacity ? capacity : 1) * ch * sizeof(s16));
	u64 frames = 0;
	bool failed = buf == nullptr;
	int section = 0;
	while (!failed && frames < capFrames) {
		if (frames == capacity) {
			u64 next = capacity * 2 < capFrames ? capacity * 2 : capFrames;
			s16 *grown = (s16 *)realloc(buf, (size_t)next * ch * sizeof(s16));
			if (!grown) {
				failed = true;
				break;
			}
			buf = grown;
			capacity = next;
		}
		u64 room = (capacity - frames) * ch * sizeof(s16);
		long n = ov_read(&vf, (char *)(buf + frames * ch), (int)(room < 65536 ? room : 65536), 0, 2, 1, &section);
		if (n == OV_HOLE) {
			continue;
		}
		if (n < 0) {
			failed = true;
			break;
		}
		if (n == 0) {
			break;
		}
		// A chained stream may change its layout: refuse rather than mix.
		vorbis_info *cur = ov_info(&vf, section);
		if (!cur || cur->channels != ch) {
			failed = true;
			break;
		}
		frames += (u64)n / (sizeof(s16) * ch);
	}
	ov_clear(&vf);
	if (failed || frames == 0) {
		free(buf);
		return -1;
	}
	*channels = ch;
	*sample_rate = rate;
	*output = buf;
	return (s32)frames;
}

s32 audioDecodeOggFile(const char *filename, s32 *channels, s32 *sample_rate, s16 **output)
{
	if (!filename || !channels || !sample_rate || !output) {
		return -1;
	}
	s_zero(channels, sample_rate, output);
	u32 len = 0;
	u8 *data = s_readWhole(filename, &len);
	if (!data) {
		return -1;
	}
	s32 r = audioDecodeOggMemory(data, (s32)len, channels, sample_rate, output);
	free(data);
	return r;
}

// [SECTION] conversion to the output format

namespace {

/* A half-band low-pass of 31 taps (Blackman-windowed sinc, cut at a quarter of the input rate): every other tap but
 * the middle one is zero, so an output sample costs eight pairs of inputs. */
constexpr int kHalfTaps = 8;

struct HalfBand {
	float h[kHalfTaps]; /* the taps at odd distances 1, 3, ... 15 from the middle */
	HalfBand()
	{
		const double n = 2 * (2 * kHalfTaps - 1) + 1; /* 31 */
		double sum = 0.5;
		for (int i = 0; i < kHalfTaps; i++) {
			const int k = 2 * i + 1;
			const double x = (double)k + (n - 1) / 2; /* position in the window */
			const double w = 0.42 - 0.5 * cos(2 * M_PI * x / (n - 1)) + 0.08 * cos(4 * M_PI * x / (n - 1));
			const double sinc = sin(M_PI * k / 2) / (M_PI * k);
			h[i] = (float)(sinc * w);
			sum += 2 * h[i];
		}
		for (float &t : h) {
			t = (float)(t / sum);
		}
		middle = (float)(0.5 / sum);
	}
	float middle;
};

s16 s_sat(float v)
{
	v += v >= 0 ? 0.5f : -0.5f;
	return (s16)(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : (s32)v);
}

/* 44.1 kHz to 22050 Hz stereo: every second frame of the filtered input. */
s16 *s_halve(const s16 *pcm, u32 frames, s32 channels, u32 *outSamples)
{
	static const HalfBand s_Filter;
	const u32 outFrames = frames / 2;
	s16 *out = (s16 *)malloc((size_t)(outFrames ? outFrames : 1) * 2 * sizeof(s16));
	if (!out) {
		return nullptr;
	}
	const s64 reach = 2 * kHalfTaps - 1;
	u32 o = 0;
	if (channels == 2) {
		// Both sides in one pass over the inner frames (the edges below read zeros past the ends).
		for (; o < outFrames; o++) {
			const s64 mid = 2 * (s64)o;
			if (mid < reach) {
				continue;
			}
			if (mid + reach >= (s64)frames) {
				break;
			}
			const s16 *p = pcm + mid * 2;
			float l = s_Filter.middle * (float)p[0];
			float r = s_Filter.middle * (float)p[1];
			for (int i = 0; i < kHalfTaps; i++) {
				const s64 d = (2 * i + 1) * 2;
				l += s_Filter.h[i] * (float)(p[-d] + p[d]);
				r += s_Filter.h[i] * (float)(p[1 - d] + p[1 + d]);
			}
			out[2 * o] = s_sat(l);
			out[2 * o + 1] = s_sat(r);
		}
	}
	const u32 innerEnd = o;
	for (s32 c = 0; c < channels; c++) {
		auto at = [&](s64 i) -> float { return i < 0 || i >= (s64)frames ? 0.0f : (float)pcm[i * channels + c]; };
		for (u32 o = 0; o < outFrames; o++) {
			const s64 mid = 2 * (s64)o;
			if (channels == 2 && mid >= reach && o < innerEnd) {
				continue; // done above
			}
			float acc = s_Filter.middle * (float)pcm[mid * channels + c];
			if (mid >= reach && mid + reach < (s64)frames) {
				const s16 *p = pcm + mid * channels + c;
				for (int i = 0; i < kHalfTaps; i++) {
					const s64 d = (2 * i + 1) * (s64)channels;
					acc += s_Filter.h[i] * (float)(p[-d] + p[d]);
				}
			} else {
				for (int i = 0; i < kHalfTaps; i++) {
					acc += s_Filter.h[i] * (at(mid - (2 * i + 1)) + at(mid + (2 * i + 1)));
				}
			}
			const s16 v = s_sat(acc);
			out[2 * o + (u32)c] = v;
			if (channels == 1) {
				out[2 * o + 1] = v;
			}
		}
	}
	*outSamples = outFrames * 2;
	return out;
}

} // namespace

s32 audioConvertToOutput(const s16 *pcm, u32 frames, s32 channels, s32 rate, s16 **out, u32 *out_samples,
		const char **reason)
{
	*out = nullptr;
	*out_samples = 0;
	if (reason) {
		*reason = "";
	}
	if (pcm && frames >= 2 && (channels == 1 || channels == 2) && rate == 2 * AUDIO_RATE) {
		*out = s_halve(pcm, frames, channels, out_samples);
		if (!*out) {
			if (reason) {
				*reason = "out of memory";
			}
			return AUDIO_CONVERT_FAILED;
		}
		return 1;
	}
	return audioSdlConvertS16(pcm, frames, channels, rate, out, out_samples, reason);
}
