#ifndef QV_MODMIGRATE_H
#define QV_MODMIGRATE_H
/* One-shot migration of legacy folder mods into ".qvmod" archives. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mod_migrate_summary_t {
	s32 packaged;
	s32 skipped;
	s32 failed;
} mod_migrate_summary_t;

/* 1 when a pass ran, 0 when skipped (no directory, marker present, unreadable). */
s32 modMigrateRun(const char *modsDir, mod_migrate_summary_t *summary);
const char *modMigrateSentinelName(void);

#ifdef __cplusplus
}
#endif

#endif
