#ifndef QV_NETDISTRIB_INTERNAL_H
#define QV_NETDISTRIB_INTERNAL_H
/*
 * Inside the distribution module: the pieces its tests and fuzz targets
 * drive directly.
 */
#include "netdistrib.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The mods folder distribution installs into (the mod manager's, else the
 * mod directory); tests point it at a folder of their own. */
extern const char *(*g_DistribModsDir)(void);

/* Non-zero: component archives are built on the main thread, in the frame
 * that starts them (tests that count frames); else on a worker. */
extern s32 g_DistribBuildInline;

/* Unpacks a component archive into folder; the files written. */
s32 distribUnpackArchive(const u8 *data, u32 size, const char *folder);
/* The crash-state text: the count after "crash_count=" and up to 63
 * characters after "suspect="; 1 when either line was there. */
s32 distribParseCrashState(const char *text, u32 len, s32 *count, char *suspect);
/* Active server queue entries for a client record. */
s32 distribServerQueuedFor(const struct netclient *cl);
/* Whether a client record has a component streaming to it. */
s32 distribServerStreaming(const struct netclient *cl);

#ifdef __cplusplus
}
#endif

#endif
