/* Path lookups of the asset catalog (not built yet: it has no data root). */
#include "assetcatalog.h"
#include "standin.h"

const char *assetCatalogResolvePath(const char *relPath)
{
	STANDIN();
	(void)relPath;
	return nullptr;
}
