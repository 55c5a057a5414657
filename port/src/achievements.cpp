/* Achievements (not built yet: none unlock). */
#include "bootsvc.h"
#include "standin.h"

void achievementsInit(void)
{
	STANDIN();
}
