/* Per-profile preferences (not built yet: no baseline is kept). */
#include "bootsvc.h"
#include "standin.h"

void prefsAgentInit(void)
{
	STANDIN();
}
