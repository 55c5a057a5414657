/*
 * Least forms of what the session core calls of later network pieces:
 * bans, STUN, the hole punch, the identity and
 * save names, the console menus and the connectionless query intercept. None of
 * them sends anything; a query datagram is left to ENet.
 */
#include "net_internal.h"
#include "standin.h"

s32 serverBansIsBanned(const char *addr)
{
	STANDIN();
	(void)addr;
	return 0;
}

void stunInit(void) { STANDIN(); }

s32 stunDiscoverAsync(u16 localport)
{
	STANDIN();
	(void)localport;
	return 0;
}

void stunCancel(void) { STANDIN(); }

s32 stunGetStatus(void)
{
	STANDIN();
	return 0;
}

const char *stunGetExternalIP(void)
{
	STANDIN();
	return "";
}

/* The public address over HTTP; until it is built the lookup fails. */
s32 netHttpGetPublicIP(char *buf, s32 size)
{
	STANDIN();
	if (buf && size > 0) {
		buf[0] = '\0';
	}
	return -1;
}
void netHolePunchClientTick(void) { STANDIN(); }
void netHolePunchOnConnect(void) { STANDIN(); }

s32 netHolePunchHandleTimeout(void)
{
	STANDIN();
	return 0;
}

void netHolePunchReset(void) { STANDIN(); }


const char *identityGetActiveName(void)
{
	STANDIN();
	return "";
}

const char *saveGetAgentName(void)
{
	STANDIN();
	return "";
}

__attribute__((weak)) void qvguiMainMenuReset(void) { LINK_FALLBACK(); }

int netServerConnectionlessIntercept(struct _ENetHost *host, struct _ENetEvent *event)
{
	STANDIN();
	(void)host;
	(void)event;
	return 0;
}
