/* Rich presence (not built yet: the pipe is never opened). */
#include "bootsvc.h"
#include "standin.h"

void discordInit(void)
{
	STANDIN();
}

void discordShutdown(void)
{
	STANDIN();
}
