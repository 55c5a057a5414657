/* The immediate-mode GUI back end (not built yet: there is no GUI). */
#include "bootsvc.h"
#include "standin.h"

void qvguiInit(void *windowHandle)
{
	STANDIN();
	(void)windowHandle;
}

void qvguiShutdown(void)
{
	STANDIN();
}
