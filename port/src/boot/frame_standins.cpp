/*
 * Least forms of what the video facade reads of networking (declared in
 * framesvc.h): no session, no gateway mapping. The session
 * globals and the gateway getters are weak: the network library's real ones
 * replace them wherever it is linked.
 */
#include <string.h>

#include "framesvc.h"
#include "standin.h"

extern "C" {

__attribute__((weak)) s32 g_NetMaxClients;
__attribute__((weak)) s32 g_NetNumClients;
__attribute__((weak)) u32 g_NetServerPort = 27100;

__attribute__((weak)) s32 netUpnpIsActive(void)
{
	LINK_FALLBACK();
	return 0;
}

__attribute__((weak)) const char *netUpnpGetExternalIP(void)
{
	LINK_FALLBACK();
	return "";
}

}
