/* Legacy folder mod migration (not built yet: every pass is skipped). */
#include "modmigrate.h"

#include <string.h>

#include "standin.h"

const char *modMigrateSentinelName(void)
{
	return ".qvmod-migration-done";
}

s32 modMigrateRun(const char *modsDir, mod_migrate_summary_t *summary)
{
	STANDIN();
	(void)modsDir;
	if (summary) {
		memset(summary, 0, sizeof(*summary));
	}
	return 0;
}
