/* The stage table (not built yet: no stages). */
#include "bootsvc.h"
#include "standin.h"

void stageTableInit(void)
{
	STANDIN();
}
