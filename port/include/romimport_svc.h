#ifndef QV_ROMIMPORT_SVC_H
#define QV_ROMIMPORT_SVC_H
/*
 * What the ROM import calls of subsystems that are not built yet. The least
 * forms live in port/src/romimport_standins.cpp (marked STANDIN); whoever
 * builds the real service defines it in its own module, declares it in its
 * own public header, and deletes the stand-in and its line here.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] asset catalog: ROM-number interception and fallback telemetry

typedef struct CatalogResolveResult {
	const char *path;        /* file to read instead of the console data, or null */
	s32 catalog_id;          /* pool index of the claiming entry, -1 when none */
	s32 is_mod_override;     /* 1 when path is set */
	s32 source_only_blocked; /* 1 when no fall-back to console data is allowed */
} CatalogResolveResult;

CatalogResolveResult catalogResolveFile(s32 fileNum);
/* The id of the entry at a pool position, or null. */
const char *catalogEntryIdAt(s32 poolIndex);
void assetFallbackRecord(s32 family, s32 number, const char *reason);

// [SECTION] front end: the solo flag

extern s32 g_NotLoadMod;

// [SECTION] GUI: the toast queue

s32 qvguiToastEnqueue(const void *friendHandle, u32 category, const char *title, const char *body);

// [SECTION] mods: animation descriptors

struct animtableentry;
s32 modAnimationLoadDescriptor(s32 animnum, struct animtableentry *entry);

#ifdef __cplusplus
}
#endif

#endif
