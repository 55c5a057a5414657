#ifndef QV_STUN_INTERNAL_H
#define QV_STUN_INTERNAL_H
/*
 * The STUN message forms behind the worker (stun.cpp), for its tests and
 * its fuzz target.
 */
#include "types.h"

#define STUN_HEADER_SIZE 20
#define STUN_TXID_SIZE 12
#define STUN_MAGIC_COOKIE 0x2112A442u

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the 20-byte Binding Request carrying txid into out. */
void stunBuildRequest(u8 *out, const u8 *txid);
/* Reads a Binding Success Response to the request of txid: 1 with the
 * mapped address (network byte order) and port, 0 when it is refused. */
s32 stunParseResponse(const u8 *data, u32 len, const u8 *txid, u32 *addr, u16 *port);
/* How long a probe waits for its answer (3 s); tests that hold an answer
 * back lengthen it, so a slow machine cannot end the probe first. */
extern u32 g_StunProbeTimeoutMs;

#ifdef __cplusplus
}
#endif

#endif
