/* The automated campaign driver (not built yet: never armed). */
#include "bootsvc.h"
#include "standin.h"

void autocampaignInitFromCli(void)
{
	STANDIN();
}
