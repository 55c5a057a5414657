#ifndef QV_NETPUNCH_H
#define QV_NETPUNCH_H
/*
 * Joining a server through the connection waterfall: a direct connect, then
 * a UDP hole punch and a second connect (port/src/net/netpunch.cpp).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
	NETPUNCH_PHASE_IDLE = 0,
	NETPUNCH_PHASE_DIRECT = 1, /* direct connect in flight */
	NETPUNCH_PHASE_PUNCH = 2,  /* PUNCH_REQ sent, waiting for the acknowledgement */
	NETPUNCH_PHASE_RETRY = 3,  /* post-punch connect in flight */
	NETPUNCH_PHASE_DONE = 4,   /* connected, or failed with an error text */
};

/* Starts the plain client toward addrtext and the waterfall after it: 0,
 * -2 for an address that does not parse, else the client start's result. */
s32 netStartClientWithHolePunch(const char *addrtext);
s32 netGetConnectionPhase(void);
/* The user-facing text of a failed waterfall; "" otherwise. */
const char *netHolePunchGetError(void);

#ifdef __cplusplus
}
#endif

#endif
