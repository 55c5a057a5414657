#ifndef QV_SCREENMANIFEST_INTERNAL_H
#define QV_SCREENMANIFEST_INTERNAL_H
/* Screen manifest internals shared with its tests. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s32 (*screen_manifest_load_fn)(s32 type, const char *id);
typedef void (*screen_manifest_release_fn)(s32 type, const char *id);
/* Replaces the catalog's load and release (null: the catalog's own). */
void screenManifestSetCatalogFnsForTests(screen_manifest_load_fn load, screen_manifest_release_fn release);

#ifdef __cplusplus
}
#endif

#endif
