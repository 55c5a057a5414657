/*
 * Least forms of what the session core calls of later network pieces:
 * distribution, the identity and
 * save names and the console menus. None of them sends anything.
 */
#include "net_internal.h"
#include "standin.h"

/* The kill-feed ring is the rooms' (netgate.cpp); the distribution start empties it. */
void netDistribInit(void)
{
	STANDIN();
	netDistribKillFeedReset();
}

void netDistribServerSendCatalogInfo(netclient *cl)
{
	STANDIN();
	(void)cl;
}

void netDistribTick(void) { STANDIN(); }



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
