/* Input devices (not built yet: no device is opened). */
#include "bootsvc.h"
#include "standin.h"

void inputInit(void)
{
	STANDIN();
}
