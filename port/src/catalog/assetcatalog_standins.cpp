/*
 * Weak null forms of the component and bot-variant scans for programs that
 * link the core library without the mods library (the core's tests and
 * tools): there no mod component is found. The game links qv_mods and gets
 * the real scans (port/src/mods/modscan.cpp, port/src/mods/modcomp_botvariant.cpp).
 */
#include "assetcatalog.h"

// [SECTION] scans

__attribute__((weak)) s32 assetCatalogScanComponents(const char *modsDir)
{
	(void)modsDir;
	return 0;
}

__attribute__((weak)) s32 assetCatalogScanBotVariants(const char *modsDir)
{
	(void)modsDir;
	return 0;
}
