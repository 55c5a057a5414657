/* The model catalog and the catalog managers (not built yet). */
#include "assetcatalog.h"
#include "standin.h"

void catalogInit(void)
{
	STANDIN();
}

void catalogManagerHeadInit(void)
{
	STANDIN();
}

void catalogManagerBodyInit(void)
{
	STANDIN();
}

void catalogManagerArenaInit(void)
{
	STANDIN();
}
