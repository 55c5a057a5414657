/*
 * The SDL back-end of the audio output: the queue-mode device with SDL's
 * clock, and SDL's WAV parser and format converter for the decoders. The
 * only audio file that calls SDL.
 */
#include <SDL2/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "audio.h"
#include "audio_internal.h"
#include "audiosink.h"

// [SECTION] device

static s32 s_sdlInit(char *err, size_t errSize)
{
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		snprintf(err, errSize, "%s", SDL_GetError());
		return -1;
	}
	return 0;
}

static u32 s_sdlOpen(const audiosinkformat *want, audiosinkformat *got, char *err, size_t errSize)
{
	SDL_AudioSpec w = {};
	SDL_AudioSpec g = {};
	w.freq = want->freq;
	w.format = want->format;
	w.channels = want->channels;
	w.samples = want->samples;
	w.callback = nullptr; // queue mode
	SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &w, &g, 0);
	if (dev == 0) {
		snprintf(err, errSize, "%s", SDL_GetError());
		return 0;
	}
	got->freq = g.freq;
	got->format = g.format;
	got->channels = g.channels;
	got->samples = g.samples;
	got->size = g.size;
	return dev;
}

static void s_sdlUnpause(u32 dev)
{
	SDL_PauseAudioDevice(dev, 0);
}

static void s_sdlClose(u32 dev)
{
	SDL_CloseAudioDevice(dev);
}

static s32 s_sdlQueue(u32 dev, const void *data, u32 bytes)
{
	return SDL_QueueAudio(dev, data, bytes) == 0 ? 0 : -1;
}

static u32 s_sdlQueued(u32 dev)
{
	return SDL_GetQueuedAudioSize(dev);
}

static u32 s_sdlTicks(void)
{
	return SDL_GetTicks();
}

static u64 s_sdlTicks64(void)
{
	return SDL_GetTicks64();
}

static const audiosink s_SdlSink = {
	"sdl", s_sdlInit, s_sdlOpen, s_sdlUnpause, s_sdlClose, s_sdlQueue, s_sdlQueued, s_sdlTicks, s_sdlTicks64,
};

const audiosink *audioSinkSdl(void)
{
	return &s_SdlSink;
}

// [SECTION] WAV and conversion

static s32 s_wavFrom(SDL_RWops *rw, audiowav *out)
{
	if (!rw) {
		return 0;
	}
	SDL_AudioSpec fmt = {};
	Uint8 *buf = nullptr;
	Uint32 len = 0;
	if (!SDL_LoadWAV_RW(rw, 1, &fmt, &buf, &len)) {
		return 0;
	}
	out->buf = buf;
	out->len = len;
	out->format = fmt.format;
	out->channels = fmt.channels;
	out->bytesPerSample = (u8)(SDL_AUDIO_BITSIZE(fmt.format) / 8);
	out->freq = fmt.freq;
	return 1;
}

/*
 * SDL's parser allocates what a chunk header claims before it reads: the
 * chunks are walked here first, so a header claiming more than the data
 * holds never reaches it. A data chunk cut short (a truncated file) is
 * given its real length in a copy; any other overrun is refused.
 */
static const u8 *s_wavChecked(const u8 *data, u32 len, u8 **copy)
{
	*copy = nullptr;
	if (len < 12 || len > AUDIO_WAV_MAX_BYTES || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) {
		return nullptr;
	}
	u32 at = 12;
	while (at + 8 <= len) {
		u32 clen = (u32)data[at + 4] | (u32)data[at + 5] << 8 | (u32)data[at + 6] << 16 | (u32)data[at + 7] << 24;
		u32 room = len - at - 8;
		if (clen > room) {
			if (memcmp(data + at, "data", 4) != 0) {
				return nullptr;
			}
			u8 *c = (u8 *)malloc(len);
			if (!c) {
				return nullptr;
			}
			memcpy(c, data, len);
			c[at + 4] = (u8)room;
			c[at + 5] = (u8)(room >> 8);
			c[at + 6] = (u8)(room >> 16);
			c[at + 7] = (u8)(room >> 24);
			*copy = c;
			return c;
		}
		if (memcmp(data + at, "data", 4) == 0) {
			return data;
		}
		u64 next = (u64)at + 8 + clen + (clen & 1);
		if (next > len) {
			break;
		}
		at = (u32)next;
	}
	return nullptr; // no data chunk
}

s32 audioSdlWavParseMemory(const u8 *data, u32 len, audiowav *out)
{
	memset(out, 0, sizeof(*out));
	if (!data) {
		return 0;
	}
	u8 *copy = nullptr;
	const u8 *checked = s_wavChecked(data, len, &copy);
	if (!checked) {
		return 0;
	}
	s32 ok = s_wavFrom(SDL_RWFromConstMem(checked, (int)len), out);
	free(copy);
	return ok;
}

s32 audioSdlWavParseFile(const char *path, audiowav *out)
{
	memset(out, 0, sizeof(*out));
	SDL_RWops *rw = SDL_RWFromFile(path, "rb");
	if (!rw) {
		return 0;
	}
	Sint64 size = SDL_RWsize(rw);
	u8 *buf = size > 0 && size <= (Sint64)AUDIO_WAV_MAX_BYTES ? (u8 *)malloc((size_t)size) : nullptr;
	bool read = buf && SDL_RWread(rw, buf, 1, (size_t)size) == (size_t)size;
	SDL_RWclose(rw);
	s32 ok = read ? audioSdlWavParseMemory(buf, (u32)size, out) : 0;
	free(buf);
	return ok;
}

void audioSdlWavFree(audiowav *w)
{
	if (w->buf) {
		SDL_FreeWAV(w->buf);
	}
	w->buf = nullptr;
	w->len = 0;
}

s32 audioSdlConvert(const audiowav *w, u8 dstChannels, s32 dstRate, u8 **out, u32 *outLen)
{
	*out = nullptr;
	*outLen = 0;
	SDL_AudioCVT cvt;
	s32 r = SDL_BuildAudioCVT(&cvt, w->format, w->channels, w->freq, AUDIO_S16LSB, dstChannels, dstRate);
	if (r < 0) {
		return 0;
	}
	if (r == 0) {
		return -1;
	}
	// The converter works in place in a block len x len_mult long.
	u64 need = (u64)w->len * (u64)(cvt.len_mult > 0 ? cvt.len_mult : 1);
	if (need == 0 || need > 0x7FFFFFFFu) {
		return 0;
	}
	u8 *buf = (u8 *)malloc((size_t)need);
	if (!buf) {
		return 0;
	}
	memcpy(buf, w->buf, w->len);
	cvt.buf = buf;
	cvt.len = (int)w->len;
	if (SDL_ConvertAudio(&cvt) != 0) {
		free(buf);
		return 0;
	}
	*out = buf;
	*outLen = (u32)cvt.len_cvt;
	return 1;
}

s32 audioSdlConvertS16(const s16 *pcm, u32 frames, s32 channels, s32 rate, s16 **out, u32 *out_samples,
		const char **reason)
{
	*out = nullptr;
	*out_samples = 0;
	if (reason) {
		*reason = "";
	}
	SDL_AudioCVT cvt;
	if (!pcm || channels < 1 || channels > 8 || rate <= 0
			|| SDL_BuildAudioCVT(&cvt, AUDIO_S16LSB, (Uint8)channels, rate, AUDIO_S16LSB, 2, AUDIO_RATE) < 0) {
		if (reason) {
			*reason = SDL_GetError();
		}
		return AUDIO_CONVERT_BUILD_FAILED;
	}
	if (!cvt.needed) {
		return -1;
	}
	// The converter works in place in a block len x len_mult long.
	const u64 len = (u64)frames * (u64)channels * 2;
	const u64 need = len * (u64)(cvt.len_mult > 0 ? cvt.len_mult : 1);
	if (len == 0 || need > 0x7FFFFFFFu) {
		if (reason) {
			*reason = "too long to convert";
		}
		return AUDIO_CONVERT_FAILED;
	}
	u8 *buf = (u8 *)malloc((size_t)need);
	if (!buf) {
		if (reason) {
			*reason = "out of memory";
		}
		return AUDIO_CONVERT_FAILED;
	}
	memcpy(buf, pcm, (size_t)len);
	cvt.buf = buf;
	cvt.len = (int)len;
	if (SDL_ConvertAudio(&cvt) != 0) {
		if (reason) {
			*reason = SDL_GetError();
		}
		free(buf);
		return AUDIO_CONVERT_FAILED;
	}
	*out = (s16 *)buf;
	*out_samples = (u32)cvt.len_cvt / 2;
	return 1;
}
