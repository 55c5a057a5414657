/*
 * The minimp3 calls over libmpg123. The caller hands us the stream one
 * frame at a time, so we find each frame ourselves (header sync and frame
 * length) and feed exactly that frame to an mpg123 handle in feed mode with
 * read-ahead off, which then decodes it at once; the handle keeps the bit
 * reservoir and the synthesis history between frames.
 *
 * A decoder record (mp3dec_t) may be uninitialised memory before its first
 * mp3dec_init, so its handle is not trusted from the record: handles are
 * kept in a table keyed by the record's address, and mp3dec_init reuses the
 * record's handle (restarting it) or makes one. Handles live until exit.
 *
 * Like minimp3's frame decoder, a LAME/Xing information frame is decoded as
 * an ordinary (silent) frame, and free-format streams are not supported.
 */
#include "minimp3.h"

#include <mpg123.h>
#include <string.h>

#include <mutex>
#include <unordered_map>

#include "system.h"

namespace {

std::mutex s_Lock;
// Never destroyed: decoders may run during exit, and the handles stay reachable.
std::unordered_map<const mp3dec_t *, mpg123_handle *> *s_Handles = new std::unordered_map<const mp3dec_t *, mpg123_handle *>;

struct FrameHeader {
	int version; /* 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1 */
	int layer;   /* 1, 2 or 3 */
	int bitrate_kbps;
	int hz;
	int channels;
	int length;  /* bytes, header included */
};

const int s_BitratesMpeg1[3][15] = {
	{ 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
	{ 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
	{ 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 },
};
const int s_BitratesMpeg2[3][15] = {
	{ 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
	{ 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
	{ 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
};
const int s_RatesMpeg1[3] = { 44100, 48000, 32000 };

bool s_parseHeader(const uint8_t *h, FrameHeader *out)
{
	if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
		return false;
	}
	int version = (h[1] >> 3) & 3;
	int layerBits = (h[1] >> 1) & 3;
	int brIndex = h[2] >> 4;
	int srIndex = (h[2] >> 2) & 3;
	if (version == 1 || layerBits == 0 || brIndex == 0 || brIndex == 15 || srIndex == 3) {
		return false;
	}
	int layer = 4 - layerBits;
	int padding = (h[2] >> 1) & 1;
	int kbps = version == 3 ? s_BitratesMpeg1[layer - 1][brIndex] : s_BitratesMpeg2[layer - 1][brIndex];
	int hz = s_RatesMpeg1[srIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
	int bps = kbps * 1000;
	int length;
	if (layer == 1) {
		length = (12 * bps / hz + padding) * 4;
	} else if (layer == 3 && version != 3) {
		length = 72 * bps / hz + padding;
	} else {
		length = 144 * bps / hz + padding;
	}
	out->version = version;
	out->layer = layer;
	out->bitrate_kbps = kbps;
	out->hz = hz;
	out->channels = ((h[3] >> 6) & 3) == 3 ? 1 : 2;
	out->length = length;
	return length > 4;
}

// Bytes of an ID3v2 tag starting at p, or 0.
int s_id3v2Size(const uint8_t *p, int avail)
{
	if (avail < 10 || p[0] != 'I' || p[1] != 'D' || p[2] != '3' || ((p[6] | p[7] | p[8] | p[9]) & 0x80)) {
		return 0;
	}
	int size = ((p[6] & 0x7F) << 21) | ((p[7] & 0x7F) << 14) | ((p[8] & 0x7F) << 7) | (p[9] & 0x7F);
	return 10 + size + ((p[5] & 0x10) ? 10 : 0);
}

mpg123_handle *s_newHandle()
{
	static std::once_flag s_initOnce;
	std::call_once(s_initOnce, [] { mpg123_init(); });
	int err = MPG123_OK;
	mpg123_handle *mh = mpg123_new(nullptr, &err);
	if (!mh) {
		sysLogPrintf(LOG_ERROR, "AUDIO: mp3 decoder unavailable: %s", mpg123_plain_strerror(err));
		return nullptr;
	}
	mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME, 0);
	mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS | MPG123_AUTO_RESAMPLE, 0);
	mpg123_format_none(mh);
	const long *rates = nullptr;
	size_t count = 0;
	mpg123_rates(&rates, &count);
	for (size_t i = 0; i < count; i++) {
		mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
	}
	return mh;
}

} // namespace

void mp3dec_init(mp3dec_t *dec)
{
	std::lock_guard<std::mutex> lock(s_Lock);
	mpg123_handle *&mh = (*s_Handles)[dec];
	if (!mh) {
		mh = s_newHandle();
	}
	if (mh) {
		mpg123_open_feed(mh);
	}
	dec->impl = mh;
}

int mp3dec_decode_frame(mp3dec_t *dec, const uint8_t *mp3, int mp3_bytes, mp3d_sample_t *pcm,
	mp3dec_frame_info_t *info)
{
	mp3dec_frame_info_t dummy;
	if (!info) {
		info = &dummy;
	}
	memset(info, 0, sizeof(*info));
	if (!mp3 || mp3_bytes <= 0) {
		return 0;
	}

	FrameHeader hdr{};
	int i = 0;
	bool found = false;
	while (i + 4 <= mp3_bytes) {
		int tag = s_id3v2Size(mp3 + i, mp3_bytes - i);
		if (tag > 0) {
			i = tag < mp3_bytes - i ? i + tag : mp3_bytes;
			continue;
		}
		if (s_parseHeader(mp3 + i, &hdr)) {
			found = true;
			break;
		}
		i++;
	}
	if (!found) {
		// Nothing decodable here: all of it is junk.
		info->frame_bytes = mp3_bytes;
		return 0;
	}
	if (hdr.length > mp3_bytes - i) {
		info->frame_bytes = i;
		return 0;
	}

	info->frame_bytes = i + hdr.length;
	info->frame_offset = i;
	info->channels = hdr.channels;
	info->hz = hdr.hz;
	info->layer = hdr.layer;
	info->bitrate_kbps = hdr.bitrate_kbps;

	mpg123_handle *mh = (mpg123_handle *)dec->impl;
	if (!mh || mpg123_feed(mh, mp3 + i, (size_t)hdr.length) != MPG123_OK) {
		return 0;
	}
	for (;;) {
		off_t num = 0;
		unsigned char *audio = nullptr;
		size_t bytes = 0;
		int ret = mpg123_decode_frame(mh, &num, &audio, &bytes);
		if (ret == MPG123_NEW_FORMAT) {
			continue;
		}
		if (ret == MPG123_OK) {
			const size_t cap = MINIMP3_MAX_SAMPLES_PER_FRAME * sizeof(mp3d_sample_t);
			if (bytes > cap) {
				bytes = cap;
			}
			if (pcm && audio) {
				memcpy(pcm, audio, bytes);
			}
			return (int)(bytes / (sizeof(mp3d_sample_t) * (size_t)hdr.channels));
		}
		if (ret != MPG123_NEED_MORE) {
			// A damaged frame: start the stream afresh with the next one.
			mpg123_open_feed(mh);
		}
		return 0;
	}
}
