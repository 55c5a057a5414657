/* Scene events (not built yet: no event pushes a layer). */
#include "bootsvc.h"
#include "standin.h"

void sceneInit(void)
{
	STANDIN();
}

void sceneShutdown(void)
{
	STANDIN();
}
