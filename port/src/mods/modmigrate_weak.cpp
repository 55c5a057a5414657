/*
 * Weak null form of the legacy migration, which the core's "--migrate-qvmod"
 * mode calls: executables that link the core library without the mods
 * library (the core's tests and tools) still link and skip the pass. The
 * game links qv_mods and gets the real one.
 */
#include <string.h>

#include "modmigrate.h"

__attribute__((weak)) s32 modMigrateRun(const char *modsDir, mod_migrate_summary_t *summary)
{
	(void)modsDir;
	if (summary) {
		memset(summary, 0, sizeof(*summary));
	}
	return 0;
}
