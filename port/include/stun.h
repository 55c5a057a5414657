#ifndef QV_STUN_H
#define QV_STUN_H
/*
 * The external (server-reflexive) address of a local UDP port and the kind
 * of NAT in front of it, learnt by a background worker from two STUN probes
 * (port/src/net/stun.cpp); and a blocking HTTPS lookup of the public address
 * (port/src/net/nethttp_publicip.cpp).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	STUN_STATUS_IDLE = 0,
	STUN_STATUS_RUNNING = 1,
	STUN_STATUS_DONE = 2,
	STUN_STATUS_FAILED = 3,
};

enum {
	STUN_NAT_UNKNOWN = 0,
	STUN_NAT_CONE = 1,
	STUN_NAT_SYMMETRIC = 2,
};

void stunInit(void);
/* Starts the worker for localport; 0, also while one runs (it is left
 * alone); -1 when no thread could be made. */
s32 stunDiscoverAsync(u16 localport);
s32 stunGetStatus(void);
s32 stunGetNatType(void);
/* Dotted text of the first probe's answer; never null, "" until known. */
const char *stunGetExternalIP(void);
u16 stunGetExternalPort(void);
/* Stops a running worker before its next probe, waking a probe that
 * waits, and returns once the worker has ended. */
void stunCancel(void);
void stunShutdown(void);
/* A datagram on the running server's socket (main thread): 1 when it is
 * STUN's (a Binding response or error, or whatever the probed server sends
 * while its answer is awaited), which the caller then drops; 0 when not.
 * Addresses in network byte order, ports in host order. */
s32 stunOfferDatagram(u32 from, u16 fromPort, const u8 *data, u32 len);

/* The public address as an HTTPS service answers it ("Net.PublicIpUrl");
 * 0 on success, -1 on failure. Blocks up to 5 s. */
s32 netHttpGetPublicIP(char *buf, s32 size);

#ifdef __cplusplus
}
#endif

#endif
