/* The model catalog (not built yet). */
#include "assetcatalog.h"
#include "standin.h"

void catalogInit(void)
{
	STANDIN();
}
