/* The asset catalog registry (not built yet: it stays empty). */
#include "assetcatalog.h"
#include "standin.h"

// Registrations, scans and the count return 0 and lookups return null whatever the id, so callers
// must handle null. The only state kept is this type, which passes from its setter to its getter
// and starts at 0.
static s32 s_SourceOnlyType;

void assetCatalogInit(void)
{
	STANDIN();
}

s32 assetCatalogRegisterBaseGame(void)
{
	STANDIN();
	return 0;
}

s32 assetCatalogRegisterStageSceneFiles(void)
{
	STANDIN();
	return 0;
}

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

s32 assetCatalogGetCount(void)
{
	STANDIN();
	return 0;
}

s32 assetCatalogRegisterWeaponModelFiles(void)
{
	STANDIN();
	return 0;
}

const asset_entry *assetCatalogResolve(const char *id)
{
	STANDIN();
	(void)id;
	return nullptr;
}

asset_entry *assetCatalogGetMutable(const char *id)
{
	STANDIN();
	(void)id;
	return nullptr;
}

s32 assetSourceDebugOnlyType(void)
{
	STANDIN();
	return s_SourceOnlyType;
}

void assetSourceDebugSetOnlyType(s32 type)
{
	STANDIN();
	// Keeps 1 to 31 and stores 0 for the rest: 31 stays 31, while 32 or -1 replaces an earlier
	// choice with 0.
	s_SourceOnlyType = (type >= 1 && type <= 31) ? type : 0;
}
