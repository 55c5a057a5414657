#ifndef QV_QVGUI_WEAPONCREATOR_H
#define QV_QVGUI_WEAPONCREATOR_H
/*
 * The weapon creator view: the editing screen of the Weapons tool that the
 * modding hub draws, with its mesh picker, in place of the tool row and the
 * list while a template is open. Its tabs edit only the creator state
 * (qvgui_weapontool.h, qvgui_weapongraph_builder.h); the save modal
 * (qvgui_weaponsave.h) writes the files. weaponRenderTemplateEditor and
 * weaponRenderMeshPickerPopup are declared with the hub's tools
 * (qvgui_moddinghub_tools.h). Main thread, inside the GUI frame.
 */
#include "assetcatalog.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The "Assets" tab's three kinds of rows. The catalog picker returns true
 * when the player chose a different reference. */
void weaponRenderMeshSelector(f32 scale);
bool weaponRenderCatalogPicker(const char *label, s32 assetType, char *ref, size_t capacity);
void weaponRenderImportRow(const char *label, s32 target, const char *filters);

/* "Select Mesh": the picker's first selection, a fresh preview, the picker requested. */
void weaponOpenMeshPicker(void);
void weaponRenderMeshPreviewPanel(f32 width, f32 height, f32 scale);

/* The path text of an import row (1024 bytes), null for WEAPON_IMPORT_NONE
 * and values outside 1..7. */
char *weaponImportPathMutableForTarget(s32 target);

/* The weapon-mesh rule. */
bool weaponMeshIdLooksWeaponScoped(const char *id);
bool weaponMeshEntryIsWeaponMesh(const asset_entry *entry);
/* The first catalog model in slot order that the picker lists (any model when
 * includeNonWeapon, else the first weapon mesh), or null. */
const asset_entry *weaponFindFirstMeshForPicker(bool includeNonWeapon);

/* What the creator does with the file the import browser reports for the
 * pending row: the path copied into the row, the graph row's file read into
 * the graph; the pending row returns to NONE and the browser closes. */
void weaponImportTakeChosenFile(const char *path);

#ifdef __cplusplus
}
#endif

#endif
