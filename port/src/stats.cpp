/* Player statistics (not built yet: nothing is counted). */
#include "bootsvc.h"
#include "standin.h"

void statsInit(void)
{
	STANDIN();
}

void statsShutdown(void)
{
	STANDIN();
}
