/* The typed archive walker (not built yet: no archives are registered). */
#include "assetcatalog.h"
#include "standin.h"

s32 loaderWalkerLoadAll(loader_walker_result_t *out)
{
	STANDIN();
	if (out) {
		*out = {};
	}
	return 0;
}

void loaderWalkerScanUi(const char *dataDir, loader_walker_kind_result_t *out)
{
	STANDIN();
	(void)dataDir;
	if (out) {
		*out = {};
	}
}

s32 loaderPoolIsActive(void)
{
	STANDIN();
	return 0;
}
