/*
 * What the mod manager calls of the catalog's scans that is not built yet:
 * the typed and INI components inside a loaded archive and the external
 * layout of a loaded folder. Weak, so the catalog's own definitions replace
 * them when they land.
 */
#include "modmgr.h"
#include "standin.h"

__attribute__((weak)) s32 assetCatalogScanComponentsFromArchive(struct mod_archive_t *arc, const char *modId)
{
	STANDIN();
	(void)arc;
	(void)modId;
	return 0;
}

__attribute__((weak)) s32 assetCatalogScanExternalLayoutFolder(const char *dir, const char *modId)
{
	STANDIN();
	(void)dir;
	(void)modId;
	return 0;
}
