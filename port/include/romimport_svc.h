#ifndef QV_ROMIMPORT_SVC_H
#define QV_ROMIMPORT_SVC_H
/*
 * What the ROM import calls of subsystems that are not built yet. The least
 * forms live in port/src/romimport/romimport_standins.cpp (marked STANDIN); whoever
 * builds the real service defines it in its own module, declares it in its
 * own public header, and deletes the stand-in and its line here.
 */
#include "types.h"
#include "asset_source_debug.h" /* assetFallbackRecord */
#include "assetcatalog_load.h" /* catalogResolveFile, catalogEntryIdAt */

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] front end: the solo flag

extern s32 g_NotLoadMod;

// [SECTION] GUI: the toast queue

/* The GUI's (qvgui_hud.h); import test programs without the GUI link a weak fallback. */
s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body);

// [SECTION] mods: animation descriptors

struct animtableentry;
s32 modAnimationLoadDescriptor(s32 animnum, struct animtableentry *entry);

#ifdef __cplusplus
}
#endif

#endif
