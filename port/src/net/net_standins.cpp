/*
 * Least forms of what the session core calls of later network pieces:
 * the identity and save names and the console menus. None of them sends
 * anything.
 */
#include "net_internal.h"
#include "standin.h"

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
