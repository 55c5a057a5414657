/* Networking (not built yet: it never starts). */
#include "bootsvc.h"
#include "standin.h"

s32 g_NetInit = 0;

void netInit(void)
{
	STANDIN();
}

s32 netDisconnect(void)
{
	STANDIN();
	return -1;
}

void netConfigSanitizeLoadedAddresses(void)
{
	STANDIN();
}
