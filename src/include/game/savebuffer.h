#ifndef QV_GAME_SAVEBUFFER_H
#define QV_GAME_SAVEBUFFER_H
/*
 * The bit-packed body format of every console-era save file: a 220-byte
 * buffer written and read field by field, most significant bit first, with
 * no gaps. Bit n lives in byte n / 8 under the mask 0x80 >> (n % 8). Also the
 * fixed-width name fields, the file guid codec and formatTime.
 *
 * Past bit 1760 nothing is stored: reads give 0 and set the sticky
 * `overflow` flag, writes are dropped and set it too.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SAVEBUFFER_SIZE 220
#define SAVEBUFFER_BITS (SAVEBUFFER_SIZE * 8)

typedef struct savebuffer {
	u32 bitpos;
	u8 bytes[SAVEBUFFER_SIZE];
	u8 overflow; /* set once an access went past the last bit */
} savebuffer;

/* Names a file on a pak device: 7-bit id (0 none) and 13-bit device serial. */
typedef struct fileguid {
	s32 fileid;
	u16 deviceserial;
} fileguid;

void savebufferClear(savebuffer *buffer);
/* Appends the low numbits (1-64) of value by OR-ing its 1 bits in. */
void savebufferOr(savebuffer *buffer, u64 value, s32 numbits);
/* The same walk, setting or clearing each bit of dst (dstsize bytes) at bitpos. */
void savebufferWriteBits(savebuffer *buffer, u64 value, s32 numbits, u8 *dst, u32 dstsize);
u64 savebufferReadBits(savebuffer *buffer, s32 numbits);
/* Copies len bytes (clamped to 0-220) and rewinds for reading. */
void savebufferWriteData(savebuffer *buffer, const void *data, s32 len);

/* A name field of len characters: src up to its first NUL or line feed, zero-filled. */
void savebufferWriteString_ext(savebuffer *buffer, const char *src, s32 len);
void savebufferWriteString(savebuffer *buffer, const char *src);
/*
 * Reads a name field of len characters into dst (dstsize bytes, always
 * terminated): characters up to the first zero, then a line feed when
 * addlinebreak is set, then NUL. The field always takes len x 8 bits.
 */
void savebufferReadString_ext(savebuffer *buffer, char *dst, u32 dstsize, s32 addlinebreak, s32 len);
void savebufferReadString(savebuffer *buffer, char *dst, u32 dstsize, s32 addlinebreak);

void savebufferWriteGuid(savebuffer *buffer, const fileguid *guid);
void savebufferReadGuid(savebuffer *buffer, fileguid *guid);

/* The name field opening a raw body (datalen bytes) into dst, as the reader above does. */
void func0f0d564c_ext(const u8 *data, u32 datalen, char *dst, u32 dstsize, s32 addlinebreak, s32 len);
void func0f0d564c(const u8 *data, u32 datalen, char *dst, u32 dstsize, s32 addlinebreak);
/* Overwrites the 10-character name field at the start of body (bodylen bytes). */
void func0f0d5690(u8 *body, u32 bodylen, const char *name);

/* A duration in 1/60 s as text, up to part `precision` (2 minutes, 3 seconds, 4 hundredths). */
void formatTime(char *dst, u32 dstsize, s32 time60, s32 precision);

#ifdef __cplusplus
}
#endif

#endif
