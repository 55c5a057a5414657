#ifndef QV_LIB_VZIP_H
#define QV_LIB_VZIP_H
/*
 * The studio's compression format.
 *
 *   "1173": 0x11 0x73, the decompressed length as 24 bits big-endian, then a
 *           raw deflate stream (no zlib or gzip header, 32 KiB window).
 *   "1172": 0x11 0x72, then a raw deflate stream (no length field).
 *
 * Every function takes the size of its source and the capacity of its
 * destination: a 1173 length above the capacity is refused, 1172 output
 * stops at the capacity, and a stream that is corrupt or ends before the
 * announced length is refused. Nothing reads past the source or writes past
 * the destination. Reports go through rmonPrintf.
 *
 * vzipInflate may run on several threads at once (the ROM import inflates on
 * the boot workers); each call has its own zlib stream.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct z_stream_s;

#define VZIP_1173_HEADER_LEN 5
#define VZIP_1172_HEADER_LEN 2

/* 1 when the buffer holds at least two bytes and starts 0x11 0x73. */
s32 vzipIs1173(const void *buffer, u32 len);
/* 1 when the buffer holds at least two bytes and starts 0x11 0x72. */
s32 vzipIs1172(const void *buffer, u32 len);

/*
 * Inflates a 1173 or 1172 block of srclen bytes into dst (dstcap bytes).
 * Returns the number of bytes written, 0 on failure (destination may then
 * hold partial output). scratch is ignored; callers may pass null.
 */
s32 vzipInflate(const void *srcp, u32 srclen, void *dst, u32 dstcap, void *scratch);

/* The two stream bodies; strm must be initialised for raw deflate. */
s32 vzipInflate1173(struct z_stream_s *strm, const u8 *src, u32 srclen, void *dst, u32 dstLen);
s32 vzipInflate1172(struct z_stream_s *strm, const u8 *src, u32 srclen, void *dst, u32 dstcap);

/*
 * Where zlib stopped reading in the last successful vzipInflate (null before
 * the first). The texture decoder reads bit fields that follow a block.
 */
const void *vzipGetSomething(void);

u32 vzipInit(void);

#ifdef __cplusplus
}
#endif

#endif
