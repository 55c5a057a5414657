/*
 * Least forms of what the catalog calls that is not built yet: the
 * component and bot-variant scans. Each goes when its owner brings the
 * real one.
 */
#include "assetcatalog.h"
#include "standin.h"

// [SECTION] scans

s32 assetCatalogScanComponents(const char *modsDir)
{
	STANDIN();
	(void)modsDir;
	return 0;
}

s32 assetCatalogScanBotVariants(const char *modsDir)
{
	STANDIN();
	(void)modsDir;
	return 0;
}
