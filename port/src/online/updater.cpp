/*
 * This folder holds the online services: social services, identity and the in-game updater.
 *
 * The in-game updater (not built yet: nothing is installed or checked).
 */
#include "bootsvc.h"
#include "standin.h"

void updaterApplyPending(void)
{
	STANDIN();
}

void updaterInit(void)
{
	STANDIN();
}

void updaterCheckAsync(void)
{
	STANDIN();
}

void updaterShutdown(void)
{
	STANDIN();
}
