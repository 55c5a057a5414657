#ifndef QV_NETBUF_H
#define QV_NETBUF_H
/*
 * The message buffer: a bounded little-endian cursor over memory somebody
 * else owns. Every game message, query datagram and serialised manifest is
 * written and read through it.
 *
 * An access that would run past the end sets a sticky error flag instead of
 * touching memory; every later access on the buffer then fails quietly, so a
 * writer or reader runs its whole field sequence and tests the flag once.
 * The flag is cleared only by a rewind (netbufStartWrite, netbufStartRead,
 * netbufStartReadData) or netbufReset. Strings are a u16 length that counts
 * the terminating NUL, then the bytes; reads return them in place.
 * Main thread only; no operation allocates.
 */
#include <string.h>

#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct netbuf {
	u8 *data;  /* not owned */
	u32 size;  /* capacity (writing) or valid bytes (reading) */
	u32 rp;
	u32 wp;
	u32 error; /* 0 clean, 1 an access failed */
} netbuf;

#define NETBUF_STR_MAX 65535u

void netbufStartWrite(netbuf *buf);
void netbufStartRead(netbuf *buf);
void netbufStartReadData(netbuf *buf, u8 *data, u32 size);
void netbufReset(netbuf *buf);
/* in reads the one message just written into `written`, from past its id byte:
 * how a listen host hands its own player what no peer carries. */
void netbufReadBack(netbuf *in, const netbuf *written);

u32 netbufCanRead(netbuf *buf, u32 n);
u32 netbufReadData(netbuf *buf, void *out, u32 n);
u32 netbufReadSkip(netbuf *buf, u32 n);
u32 netbufReadCoord(netbuf *buf, coord *out);
u32 netbufReadMtxf(netbuf *buf, Mtxf *out);
/* The failure and edge paths of netbufReadStr (logged as the rules say). */
const char *netbufReadStrSlow(netbuf *buf);

u32 netbufWriteData(netbuf *buf, const void *data, u32 n);
u32 netbufWriteCoord(netbuf *buf, const coord *v);
u32 netbufWriteMtxf(netbuf *buf, const Mtxf *m);
u32 netbufWriteStr(netbuf *buf, const char *s);

/* The fixed-width reads and writes are inline: a frame moves thousands of
 * them, and each is one bounds test and a few bytes. Their failure paths
 * (the flag and the one log line) are out of line. */
u64 netbufReadFail(netbuf *buf, u32 n);  /* sets the flag, logs once, returns 0 */
u32 netbufWriteFail(netbuf *buf);        /* sets the flag, returns 0 */

static inline u64 netbufReadLE_(netbuf *buf, u32 width)
{
	if (buf->error || buf->wp - buf->rp < width || buf->rp > buf->wp) {
		return netbufReadFail(buf, width);
	}
	const u8 *p = buf->data + buf->rp;
	u64 v = 0;
	for (u32 i = 0; i < width; i++) {
		v |= (u64)p[i] << (8 * i);
	}
	buf->rp += width;
	return v;
}

static inline u32 netbufWriteLE_(netbuf *buf, u64 v, u32 width)
{
	if (buf->error || buf->wp > buf->size || buf->size - buf->wp < width) {
		return netbufWriteFail(buf);
	}
	u8 *p = buf->data + buf->wp;
	for (u32 i = 0; i < width; i++) {
		p[i] = (u8)(v >> (8 * i));
	}
	buf->wp += width;
	return width;
}

static inline u8 netbufReadU8(netbuf *buf) { return (u8)netbufReadLE_(buf, 1); }
static inline u16 netbufReadU16(netbuf *buf) { return (u16)netbufReadLE_(buf, 2); }
static inline u32 netbufReadU32(netbuf *buf) { return (u32)netbufReadLE_(buf, 4); }
static inline u64 netbufReadU64(netbuf *buf) { return netbufReadLE_(buf, 8); }
static inline s8 netbufReadS8(netbuf *buf) { return (s8)netbufReadU8(buf); }
static inline s16 netbufReadS16(netbuf *buf) { return (s16)netbufReadU16(buf); }
static inline s32 netbufReadS32(netbuf *buf) { return (s32)netbufReadU32(buf); }
static inline s64 netbufReadS64(netbuf *buf) { return (s64)netbufReadU64(buf); }
static inline f32 netbufReadF32(netbuf *buf)
{
	const u32 bits = netbufReadU32(buf);
	f32 v;
	memcpy(&v, &bits, sizeof(v));
	return v;
}

static inline u32 netbufWriteU8(netbuf *buf, u8 v) { return netbufWriteLE_(buf, v, 1); }
static inline u32 netbufWriteU16(netbuf *buf, u16 v) { return netbufWriteLE_(buf, v, 2); }
static inline u32 netbufWriteU32(netbuf *buf, u32 v) { return netbufWriteLE_(buf, v, 4); }
static inline u32 netbufWriteU64(netbuf *buf, u64 v) { return netbufWriteLE_(buf, v, 8); }
static inline u32 netbufWriteS8(netbuf *buf, s8 v) { return netbufWriteLE_(buf, (u8)v, 1); }
static inline u32 netbufWriteS16(netbuf *buf, s16 v) { return netbufWriteLE_(buf, (u16)v, 2); }
static inline u32 netbufWriteS32(netbuf *buf, s32 v) { return netbufWriteLE_(buf, (u32)v, 4); }
static inline u32 netbufWriteS64(netbuf *buf, s64 v) { return netbufWriteLE_(buf, (u64)v, 8); }
static inline u32 netbufWriteF32(netbuf *buf, f32 v)
{
	u32 bits;
	memcpy(&bits, &v, sizeof(bits));
	return netbufWriteLE_(buf, bits, 4);
}

/* A string in place: the u16 length L (counting the NUL), then L bytes
 * whose last is 0; 0 means the empty string. */
static inline const char *netbufReadStr(netbuf *buf)
{
	if (!buf->error && buf->rp <= buf->wp && buf->wp - buf->rp >= 2) {
		const u8 *p = buf->data + buf->rp;
		const u32 len = (u32)p[0] | ((u32)p[1] << 8);
		if (len != 0 && buf->wp - buf->rp - 2 >= len && p[2 + len - 1] == 0) {
			buf->rp += 2 + len;
			return (const char *)p + 2;
		}
	}
	return netbufReadStrSlow(buf);
}

static inline s32 netbufReadLeft(const netbuf *buf) { return (s32)(buf->wp - buf->rp); }
static inline s32 netbufWriteLeft(const netbuf *buf) { return (s32)(buf->size - buf->wp); }

#ifdef __cplusplus
}
#endif

#endif
