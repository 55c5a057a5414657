/* The GUI's menu pool (not built yet: no dialog is registered and no slot is held). */
#include "inputsvc.h"
#include "standin.h"

void menupoolInit(void)
{
	STANDIN();
}

void menupoolReleaseAll(void)
{
	STANDIN();
}
