#ifndef QV_ASSETCATALOG_H
#define QV_ASSETCATALOG_H
/*
 * The asset catalog: every base-game and mod asset by string id. Only the
 * path lookup the path layer needs exists so far.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The catalog's file for a game-relative path, or null. The result lives in
 * a per-thread buffer that the thread's next call overwrites.
 */
const char *assetCatalogResolvePath(const char *relPath);

#ifdef __cplusplus
}
#endif

#endif
