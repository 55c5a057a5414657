/*
 * What the multiplayer menu reads of the network library, for GUI programs
 * linked without it (the real ones: port/src/net): no session, so a join
 * fails as with networking off and no NAT work is ever running.
 */
#include "net.h"
#include "netmenus.h"
#include "standin.h"

#define WEAK extern "C" __attribute__((weak))

extern "C" {
__attribute__((weak)) char g_NetJoinAddr[257];
__attribute__((weak)) s32 g_NetMenuPort = NET_DEFAULT_PORT;
__attribute__((weak)) char g_NetLastJoinAddr[NET_ADDR_MAX];
}

WEAK s32 netStartClientWithHolePunch(const char *addrtext)
{
	LINK_FALLBACK();
	(void)addrtext;
	return -1;
}

WEAK void netQueryRecentServers(void) { LINK_FALLBACK(); }
WEAK void netPollRecentServers(void) { LINK_FALLBACK(); }
WEAK s32 netUpnpGetStatus(void) { LINK_FALLBACK(); return 0; }
WEAK s32 stunGetStatus(void) { LINK_FALLBACK(); return 0; }
