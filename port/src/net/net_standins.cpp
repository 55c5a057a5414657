/*
 * Least forms of what the session core calls of later network pieces:
 * the save name and the console menus. None of them sends
 * anything.
 */
#include "net_internal.h"
#include "standin.h"

const char *saveGetAgentName(void)
{
	STANDIN();
	return "";
}

__attribute__((weak)) void qvguiMainMenuReset(void) { LINK_FALLBACK(); }
