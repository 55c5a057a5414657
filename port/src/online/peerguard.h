#ifndef QV_ONLINE_PEERGUARD_H
#define QV_ONLINE_PEERGUARD_H
/*
 * What the signed peer services share on their receive paths: a
 * per-source-address allowance (checked before any signature work, so a
 * flood from one address costs a table lookup, not an Ed25519 check each)
 * and the little-endian field access of their frames.
 */
#include <string.h>

#include "types.h"

#define PEERGUARD_SLOTS 64

typedef struct peerguard_slot_s {
	u32 addr; /* network byte order */
	u32 last_ms;
	u64 credit; /* frames times the window's length: one frame costs windowMs */
	u8 used;
} peerguard_slot_t;

typedef struct peerguard_s {
	peerguard_slot_t slots[PEERGUARD_SLOTS];
} peerguard_t;

/* 1 when addr may send one more frame now: maxFrames per windowMs. The
 * allowance comes back evenly over the window rather than all at once when a
 * window ends, so a flood from many addresses costs a few signature checks
 * each frame instead of every address's whole allowance once a second. A new
 * address starts with the whole allowance and takes a free slot, else the
 * one heard from longest ago. */
s32 peerguardAllow(peerguard_t *g, u32 addr, u32 nowMs, u32 windowMs, u32 maxFrames);

/* A service's UDP socket: the descriptor (-1 when closed), whether it is
 * open, and the port it was bound to. */
typedef struct peersock_s {
	s32 fd;
	s32 ready;
	u16 port;
} peersock_t;

/* Closes the socket if open and marks it closed. */
void peerSockClose(peersock_t *sock);

/* At most maxlen bytes of a frame's text field (stopping at a NUL), NUL-terminated in dst. */
static inline void peerCopyCut(char *dst, size_t dstsize, const char *src, size_t maxlen)
{
	size_t n = 0;
	while (src && n < maxlen && n + 1 < dstsize && src[n]) {
		n++;
	}
	if (n) {
		memcpy(dst, src, n);
	}
	dst[n] = '\0';
}

static inline u16 peerRd16(const u8 *p)
{
	return (u16)(p[0] | p[1] << 8);
}

static inline u32 peerRd32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

static inline u64 peerRd64(const u8 *p)
{
	return (u64)peerRd32(p) | (u64)peerRd32(p + 4) << 32;
}

static inline void peerWr16(u8 *p, u16 v)
{
	p[0] = (u8)v;
	p[1] = (u8)(v >> 8);
}

static inline void peerWr32(u8 *p, u32 v)
{
	for (s32 i = 0; i < 4; i++) {
		p[i] = (u8)(v >> (8 * i));
	}
}

static inline void peerWr64(u8 *p, u64 v)
{
	peerWr32(p, (u32)v);
	peerWr32(p + 4, (u32)(v >> 32));
}

/* Addresses: the sockets speak network byte order, the social store host order. */
static inline u32 peerNetToHost(u32 net)
{
	u8 b[4];
	memcpy(b, &net, 4);
	return (u32)b[0] << 24 | (u32)b[1] << 16 | (u32)b[2] << 8 | b[3];
}

static inline u32 peerHostToNet(u32 host)
{
	const u8 b[4] = { (u8)(host >> 24), (u8)(host >> 16), (u8)(host >> 8), (u8)host };
	u32 net;
	memcpy(&net, b, 4);
	return net;
}

/* The address the peer services bind: the "--bind" address when one was
 * given and parses, else any (network byte order). */
u32 peerBindAddress(void);

#ifdef __cplusplus
#include <string>

/* The whole of a service's file of at most maxBytes into out: 1 when read
 * (as far as it could be), 0 when it is missing, empty, a folder, larger
 * than maxBytes or cannot be opened. */
s32 peerReadFileCapped(const char *path, s64 maxBytes, std::string *out);
#endif

#endif
