#ifndef QV_ASSET_SOURCE_DEBUG_H
#define QV_ASSET_SOURCE_DEBUG_H
/*
 * Watching fallbacks to console data.
 *
 * The source policy ("Debug.AssetSourceOnlyType", 0 off) names one asset
 * type whose data must come from a public file (an extracted typed archive
 * or a mod file): a fallback to a ROM file, a raw extracted ROM payload or
 * compiled-in data stops the program with a message naming the asset.
 *
 * The fallback telemetry counts fallbacks per family (an asset_type_e value;
 * ASSET_NONE stands for plain files) from any thread, reports them at each
 * checkpoint and stops the program at a checkpoint when a family that must
 * come from public sources fell back.
 */
#include "assetcatalog.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] source policy (port/src/catalog/asset_source_debug.cpp)

void assetSourceDebugConfigInit(void);
/* assetSourceDebugOnlyType and assetSourceDebugSetOnlyType: see assetcatalog.h */
s32 assetSourceDebugIsEnabledFor(s32 type);
/* 1 for a null or empty path, one ending in ".bin", or one with a "data" segment and a "files" or "segments" segment. */
s32 assetSourceDebugPathIsRawRomPayload(const char *path);
s32 assetSourceDebugHandleUsesPublicFileSource(asset_data_handle_t h);
s32 assetSourceDebugEntryUsesPublicFileSource(const asset_entry *e);
s32 assetSourceDebugEntryRequiresPublicFileSource(const asset_entry *e);
s32 assetSourceDebugHandleRequiresPublicFileSource(s32 type, asset_data_handle_t h);
const char *assetSourceDebugTypeLabel(s32 type);
/* Returns when the handle needs no public source; otherwise ends the program. */
void assetSourceDebugFatalHandleFallback(s32 type, const char *context, const char *assetId, asset_data_handle_t h);

// [SECTION] fallback telemetry (port/src/catalog/asset_fallback_telemetry.cpp)

void assetFallbackRecord(s32 family, s32 number, const char *reason);
s32 assetFallbackReportAndReset(const char *checkpoint);
s32 assetFallbackPendingTotal(void);
s32 assetFallbackCountFor(s32 family);
s32 assetFallbackFamilyIsFatalCutover(s32 family);
s32 assetFallbackFatalCutoverPending(void);

#ifdef __cplusplus
}
#endif

#endif
