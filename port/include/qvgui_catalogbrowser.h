#ifndef QV_QVGUI_CATALOGBROWSER_H
#define QV_QVGUI_CATALOGBROWSER_H
/*
 * The settings view's read-only Catalog tab: the UI texture self-test, the
 * catalog's counts by type, a filtered and sorted table of every entry and
 * the current stage's content manifest. Main thread only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Columns of the entries table, in their sort-key order. */
enum {
	QVGUI_CATCOL_ID = 0,
	QVGUI_CATCOL_TYPE = 1,
	QVGUI_CATCOL_STATE = 2,
	QVGUI_CATCOL_IDX = 3,
	QVGUI_CATCOL_NAMESPACE = 4,
	QVGUI_CATCOL_SRC = 5,
};

/* The tab (the settings view draws it inside its scrolling child). */
void renderSettingsCatalog(f32 scale);

/* An asset type's name: the table's for 0..27, "Type %d" in buf for 28..31, "?" above. */
const char *qvguiCatalogTypeName(s32 type, char *buf, size_t size);
/* The namespace shown for an id: the text before its first ":" when that is not the first character, else "base". */
const char *qvguiCatalogNamespace(const char *id, char *buf, size_t size);
/* <0, 0, >0: ids by the text before their first ":" (an id without one by its first four characters). */
int qvguiCatalogNamespaceCompare(const char *a, const char *b);
/* Sorts catalog pool indices as the entries table does for a column, ascending unless descending. */
void qvguiCatalogBrowserSortIndices(s32 *indices, s32 count, s32 column, bool descending);

// [SECTION] the tab's state, read and set by its tests and benchmark
void qvguiCatalogBrowserSetFilter(s32 type, const char *search);
s32 qvguiCatalogBrowserRowCount(void);
/* The catalog pool index of row n of the entries table, -1 outside. */
s32 qvguiCatalogBrowserRowPoolIndex(s32 row);
/* How many times the entries table has been gathered and sorted. */
u32 qvguiCatalogBrowserRebuildCount(void);
/* The counts line: total registered, loaded or active, not bundled; per-type count for 0..31. */
void qvguiCatalogBrowserCounts(s32 *total, s32 *loaded, s32 *mods, s32 perType[32]);
s32 qvguiCatalogBrowserManifestRowCount(void);
s32 qvguiCatalogBrowserManifestRow(s32 row);
void qvguiCatalogBrowserResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
