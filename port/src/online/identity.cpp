/* The player identity (not built yet: none is loaded). */
#include "bootsvc.h"
#include "standin.h"

void identityInit(void)
{
	STANDIN();
}
