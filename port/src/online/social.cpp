/* Social state (not built yet: no friends, blocks or presence). */
#include "bootsvc.h"
#include "standin.h"

void socialInit(void)
{
	STANDIN();
}
