/*
 * The message buffer (see netbuf.h). Every access tests its room before a
 * byte moves, so a failed write leaves what is already written intact and a
 * failed composite write (string, coordinate, matrix) writes none of its
 * parts. A read failure is logged once per buffer: the first one, while the
 * flag was still clear.
 */
#include "netbuf.h"

#include <string.h>

#include "system.h"

// Stands for a string whose stored length is 0, so the caller still gets readable text and NULL is
// left to mean a failed read.
static const char s_EmptyStr[1] = {0};

void netbufStartWrite(netbuf *buf)
{
	buf->wp = 0;
	buf->error = 0;
}

void netbufStartRead(netbuf *buf)
{
	buf->error = 0;
	// While reading, wp marks the end of the valid bytes; setting it to size makes the whole block
	// readable.
	buf->wp = buf->size;
	buf->rp = 0;
}

void netbufStartReadData(netbuf *buf, u8 *data, u32 size)
{
	buf->data = data;
	buf->size = size;
	netbufStartRead(buf);
}

void netbufReadBack(netbuf *in, const netbuf *written)
{
	memset(in, 0, sizeof(*in));
	// No bytes are copied: the reader shares the writer's memory and sees its first wp bytes, so
	// that memory must outlive it. Reading starts past byte 0; if nothing was written, rp 1 lies
	// beyond wp 0 and the first read fails.
	netbufStartReadData(in, written->data, written->wp);
	in->rp = 1;
}

void netbufReset(netbuf *buf)
{
	memset(buf, 0, sizeof(*buf));
}

// [SECTION] reading

u32 netbufCanRead(netbuf *buf, u32 n)
{
	// The order of rp and wp is tested before the subtraction, because both are unsigned: rp 1 and
	// wp 0 would otherwise look like 4294967295 bytes left.
	if (!buf->error && buf->rp <= buf->wp && buf->wp - buf->rp >= n) {
		return 1;
	}
	if (!buf->error) {
		sysLogPrintf(LOG_WARNING, "NET: could not read %u bytes (rp=%u wp=%u)", n, buf->rp, buf->wp);
	}
	buf->error = 1;
	return 0;
}

u64 netbufReadFail(netbuf *buf, u32 n)
{
	netbufCanRead(buf, n);
	// Set here as well, because netbufCanRead leaves the flag clear when n bytes were in fact
	// there.
	buf->error = 1;
	return 0;
}

u32 netbufReadData(netbuf *buf, void *out, u32 n)
{
	if (!netbufCanRead(buf, n)) {
		return 0;
	}
	if (n) {
		memcpy(out, buf->data + buf->rp, n);
	}
	buf->rp += n;
	return n;
}

u32 netbufReadSkip(netbuf *buf, u32 n)
{
	if (!netbufCanRead(buf, n)) {
		return 0;
	}
	buf->rp += n;
	return n;
}

u32 netbufReadCoord(netbuf *buf, coord *out)
{
	if (!netbufCanRead(buf, 12)) {
		return 0;
	}
	out->x = netbufReadF32(buf);
	out->y = netbufReadF32(buf);
	out->z = netbufReadF32(buf);
	return 12;
}

u32 netbufReadMtxf(netbuf *buf, Mtxf *out)
{
	if (!netbufCanRead(buf, 64)) {
		return 0;
	}
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			out->m[r][c] = netbufReadF32(buf);
		}
	}
	return 64;
}

const char *netbufReadStrSlow(netbuf *buf)
{
	const u32 len = netbufReadU16(buf);
	if (buf->error) {
		return NULL;
	}
	if (len == 0) {
		return s_EmptyStr;
	}
	if (!netbufCanRead(buf, len)) {
		return NULL;
	}
	// The stored length counts the terminator, so "abc" has length 4 and its last byte must be 0.
	// The pointer returned lies inside the buffer and is valid as long as its memory.
	if (buf->data[buf->rp + len - 1] != 0) {
		sysLogPrintf(LOG_WARNING, "NET: malformed string missing terminator (len=%u rp=%u)", len, buf->rp);
		buf->error = 1;
		return NULL;
	}
	const char *s = (const char *)buf->data + buf->rp;
	buf->rp += len;
	return s;
}

// [SECTION] writing

u32 netbufWriteFail(netbuf *buf)
{
	buf->error = 1;
	return 0;
}

static inline u32 netbufHasRoom(netbuf *buf, u32 n)
{
	if (!buf->error && buf->wp <= buf->size && buf->size - buf->wp >= n) {
		return 1;
	}
	buf->error = 1;
	return 0;
}

u32 netbufWriteData(netbuf *buf, const void *data, u32 n)
{
	if (!netbufHasRoom(buf, n)) {
		return 0;
	}
	if (n) {
		memcpy(buf->data + buf->wp, data, n);
	}
	buf->wp += n;
	return n;
}

u32 netbufWriteCoord(netbuf *buf, const coord *v)
{
	if (!netbufHasRoom(buf, 12)) {
		return 0;
	}
	netbufWriteF32(buf, v->x);
	netbufWriteF32(buf, v->y);
	netbufWriteF32(buf, v->z);
	return 12;
}

u32 netbufWriteMtxf(netbuf *buf, const Mtxf *m)
{
	if (!netbufHasRoom(buf, 64)) {
		return 0;
	}
	for (s32 r = 0; r < 4; r++) {
		for (s32 c = 0; c < 4; c++) {
			netbufWriteF32(buf, m->m[r][c]);
		}
	}
	return 64;
}

u32 netbufWriteStr(netbuf *buf, const char *s)
{
	if (!s) {
		return 0;
	}
	// Text is cut to NETBUF_STR_MAX - 1 characters so that the terminator fits. "abc" gives len 4,
	// takes 6 bytes with its length field, and returns 6.
	const size_t n = strnlen(s, NETBUF_STR_MAX);
	const u32 len = (u32)(n + 1 > NETBUF_STR_MAX ? NETBUF_STR_MAX : n + 1);
	if (!netbufHasRoom(buf, 2 + len)) {
		return 0;
	}
	netbufWriteU16(buf, (u16)len);
	memcpy(buf->data + buf->wp, s, len - 1);
	buf->data[buf->wp + len - 1] = 0;
	buf->wp += len;
	return len + 2;
}
