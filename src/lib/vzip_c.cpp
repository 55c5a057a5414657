/*
 * The studio's compression format ("1173" and "1172" blocks, see
 * lib/vzip.h): a two-byte tag, for 1173 a 24-bit big-endian length, and a
 * raw deflate stream that zlib inflates.
 *
 * Blocks come from outside (ROM files, mod data), so each call is bounded by
 * the source size and the destination capacity: a 1173 length above the
 * capacity is refused before anything is written, 1172 output stops at the
 * capacity, and a 1173 stream that is corrupt or ends before its announced
 * length, or a 1172 stream that is corrupt or cut short, fails with 0.
 *
 * Each call has its own z_stream, so boot workers may inflate in parallel;
 * the saved input position of the last success is an atomic.
 */
#include <string.h>
#include <zlib.h>

#include <atomic>

#include "lib/rmon.h"
#include "lib/vzip.h"

#define VZIP_1172_STEP 8192

static std::atomic<const void *> var80091558{nullptr};

extern "C" s32 vzipIs1173(const void *buffer, u32 len)
{
	const u8 *b = (const u8 *)buffer;
	return b && len >= 2 && b[0] == 0x11 && b[1] == 0x73;
}

extern "C" s32 vzipIs1172(const void *buffer, u32 len)
{
	const u8 *b = (const u8 *)buffer;
	return b && len >= 2 && b[0] == 0x11 && b[1] == 0x72;
}

extern "C" s32 vzipInflate1173(struct z_stream_s *strm, const u8 *src, u32 srclen, void *dst, u32 dstLen)
{
	strm->next_in = (Bytef *)src;
	strm->avail_in = srclen;
	strm->next_out = (Bytef *)dst;
	strm->avail_out = dstLen;

	// One call: decoding stops when dstLen bytes are written or the stream ends.
	s32 rc = inflate(strm, Z_SYNC_FLUSH);
	if (rc == Z_STREAM_ERROR) {
		rmonPrintf("vzipInflate1173: Z_STREAM_ERROR\n");
		return 0;
	}
	if (strm->total_out < dstLen) {
		rmonPrintf("vzipInflate1173: stream corrupt or cut short after %lu of %u bytes\n",
			(unsigned long)strm->total_out, dstLen);
		return 0;
	}
	return (s32)strm->total_out;
}

extern "C" s32 vzipInflate1172(struct z_stream_s *strm, const u8 *src, u32 srclen, void *dst, u32 dstcap)
{
	strm->next_in = (Bytef *)src;
	strm->avail_in = srclen;
	strm->next_out = (Bytef *)dst;

	s32 rc = Z_OK;
	for (;;) {
		u32 room = dstcap - (u32)strm->total_out;
		u32 step = room < VZIP_1172_STEP ? room : VZIP_1172_STEP;
		if (step == 0) {
			break; // the capacity is reached: keep what fits
		}
		strm->avail_out = step;
		rc = inflate(strm, Z_FINISH);
		if (rc == Z_STREAM_ERROR) {
			rmonPrintf("vzipInflate1172: Z_STREAM_ERROR\n");
			return 0;
		}
		if (rc == Z_STREAM_END || strm->avail_out != 0) {
			break;
		}
	}

	if (rc != Z_STREAM_END && strm->total_out < dstcap) {
		rmonPrintf("vzipInflate1172: stream corrupt or cut short after %lu bytes\n",
			(unsigned long)strm->total_out);
		return 0;
	}
	return (s32)strm->total_out;
}

extern "C" s32 vzipInflate(const void *srcp, u32 srclen, void *dst, u32 dstcap, void *scratch)
{
	const u8 *src = (const u8 *)srcp;
	z_stream strm;
	memset(&strm, 0, sizeof(strm));

	s32 rc = inflateInit2(&strm, -MAX_WBITS);
	if (rc != Z_OK) {
		rmonPrintf("vzipInflate: inflateInit2 failed: %d\n", rc);
		return 0;
	}

	s32 result = 0;
	if (vzipIs1173(src, srclen)) {
		if (srclen < VZIP_1173_HEADER_LEN) {
			rmonPrintf("vzipInflate: 1173 block of %u bytes has no length field\n", srclen);
		} else {
			u32 len = (u32)src[2] << 16 | (u32)src[3] << 8 | src[4];
			if (len > dstcap) {
				rmonPrintf("vzipInflate: 1173 length %u exceeds the destination's %u bytes\n", len, dstcap);
			} else {
				result = vzipInflate1173(&strm, src + VZIP_1173_HEADER_LEN, srclen - VZIP_1173_HEADER_LEN, dst, len);
			}
		}
	} else if (vzipIs1172(src, srclen)) {
		result = vzipInflate1172(&strm, src + VZIP_1172_HEADER_LEN, srclen - VZIP_1172_HEADER_LEN, dst, dstcap);
	} else {
		rmonPrintf("vzipInflate: input not in any known vossik zip format\n");
	}

	if (result != 0) {
		var80091558.store(strm.next_in);
	}
	inflateEnd(&strm);
	return result;
}

extern "C" const void *vzipGetSomething(void)
{
	return var80091558.load();
}

extern "C" u32 vzipInit(void)
{
	return 0;
}
