/* Audio output (not built yet: no device is opened, so the game runs silent). */
#include "bootsvc.h"
#include "standin.h"

s32 audioInit(void)
{
	STANDIN();
	return -1;
}
