#ifndef QV_QVGUI_THEMEREG_H
#define QV_QVGUI_THEMEREG_H
/*
 * The theme registry: the seven built-in themes, the themes of installed
 * mods (folders and ".qvmod" archives) and of the asset catalog, their
 * enable flags, the seen list and the active theme. Main thread only,
 * except romExtractAllQvtheme, which a boot worker may run too.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVTHEME_MAX_ROWS 64
#define QVTHEME_BUILTIN_COUNT 7
#define QVTHEME_DEFAULT_ID "base:theme_blue"

/* Writes the built-in ".qvtheme" archives: the number written, 0 when the fast cache vouches, -1 on failure. */
s32 romExtractAllQvtheme(s32 forceRewrite);

void qvguiThemeLoaderInit(void);
void qvguiThemeLoaderShutdown(void);
void qvguiThemeRescanMods(void);
/* Scans the mods again when a mod folder row's theme file is gone (the mod
 * manager's start-up migration packed the folder into a ".qvmod" and moved
 * it aside); the scan moves such a row onto the archive of its slug. 1 when
 * it scanned. */
s32 qvguiThemeRescanMovedMods(void);
/* 1 on success or palette fallback, 0 otherwise. */
s32 qvguiThemeLoadFromCatalog(const char *catalog_id);
/* 1 when the registry grew. */
s32 qvguiThemeRegisterModDir(const char *slug, const char *filepath);

s32 qvguiThemeGetCount(void);
const char *qvguiThemeGetId(s32 index);
const char *qvguiThemeGetName(s32 index);
const char *qvguiThemeGetFilePath(s32 index);
const char *qvguiThemeGetActiveId(void);
const char *qvguiThemePaletteIndexToId(s32 index);
s32 qvguiThemeIdToPaletteIndex(const char *catalog_id);
s32 qvguiThemeIsEnabled(s32 index);
void qvguiThemeSetEnabled(s32 index, s32 enabled);
/* 1 when the row at index was seen for the first time this run. */
s32 qvguiThemeIsFirstSight(s32 index);

/* The mods roots in scan order ("$E/../mods", "mods", "$E/mods", the full path of "mods"); 0 for an empty one. */
#define QVTHEME_MODS_ROOTS 4
s32 qvguiThemeGetModsRoot(s32 index, char *out, size_t outSize);

/* The display name of a theme text (searched as plain text, len bytes at most), else the prettified
 * fallback ("Custom Theme" when null); out always ends with a NUL. */
void qvguiThemeScanDisplayName(const char *text, size_t len, const char *fallback, char *out, size_t outSize);
/* The seen list: 1 when slug is one of its comma-separated elements; recording appends when it fits. */
s32 qvguiThemeSeenListHas(const char *list, const char *slug);
s32 qvguiThemeSeenListRecord(char *list, size_t listSize, const char *slug);

#ifdef __cplusplus
}
#endif

#endif
