/* Characters (not built yet: no stack guard is recorded). */
#include "bootsvc.h"
#include "standin.h"

void chrTickStackInit(void)
{
	STANDIN();
}
