/* The video settings facade (not built yet: no window). */
#include "bootsvc.h"
#include "standin.h"

s32 videoInit(void)
{
	STANDIN();
	return 0;
}

void *videoGetWindowHandle(void)
{
	STANDIN();
	return nullptr;
}

void videoShutdown(void)
{
	STANDIN();
}
