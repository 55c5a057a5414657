/*
 * Least forms of what the video facade reads of networking (declared in
 * framesvc.h): no session, no gateway mapping, no connect code.
 */
#include <string.h>

#include "framesvc.h"
#include "standin.h"

extern "C" {

s32 g_NetMode;
s32 g_NetMaxClients;
s32 g_NetNumClients;
u32 g_NetServerPort = 27100;

s32 netUpnpIsActive(void)
{
	STANDIN();
	return 0;
}

const char *netUpnpGetExternalIP(void)
{
	STANDIN();
	return "";
}

s32 connectCodeEncode(u32 addr, char *buf, s32 bufsize)
{
	STANDIN();
	(void)addr;
	if (!buf || bufsize < 32) {
		return -1;
	}
	buf[0] = '\0';
	return 0;
}

}
