#ifndef QV_QVGUI_SKIN_EDITOR_DIALOGS_H
#define QV_QVGUI_SKIN_EDITOR_DIALOGS_H
/*
 * The skin editor's four modal dialogs and the files behind them:
 *   "Save Skin as Mod"     the composite as a skin mod folder, registered in
 *                          the running catalog at once and found again by the
 *                          mod manager's folder scan after a restart;
 *   "Import Image"         a PNG, JPEG, BMP or TGA into a new layer;
 *   "Convert to QV Style"  a 16, 32 or 256 colour palette with optional
 *                          dithering, previewed, applied to the active layer;
 *   "Export Template"      a PNG of the skin, optionally with the body's UV
 *                          outline burned in, under "exports/".
 *
 * The editor (qvgui_skin_editor.cpp) opens the dialogs from its tool panel
 * and draws them each frame of a paint session after its three panels; this
 * file owns their state. Pixel work and files never need GL. Main thread.
 */
#include <stddef.h>

#include "types.h"

// [SECTION] what the editor calls

/* Opening. Each empties the dialog's status. The save and export dialogs
 * propose "Custom %s" and "%s_template.png" (spaces made "_") from the
 * selected character row's name when their text is empty; pass null or ""
 * when no row is selected (the save action of the action map passes null). */
void skinEditorOpenSaveDialog(const char *selectedRowName);
void skinEditorOpenImportDialog(void);
/* Palette 16, Bayer dithering, and the old preview dropped. */
void skinEditorOpenDownrezDialog(void);
void skinEditorOpenExportDialog(const char *selectedRowName);

/* Draws whichever dialogs are open (call once per frame of a paint session,
 * after the canvas, preview and tool panel). */
void skinEditorRenderDialogs(float scale);

/* Closes all four and frees the convert preview and its texture (the hub
 * closing, its Escape, the end of a session). Logs nothing. */
void skinEditorDismissDialogs(void);
/* "Back to Characters" and the hub's Escape: the save and export status
 * texts are emptied. */
void skinEditorDialogsClearStatus(void);
/* "New Skin" in the tool panel: the skin name, the export file name and
 * both status texts are emptied. */
void skinEditorDialogsNewSkinReset(void);

/* The tool panel's status lines under "Save as Mod": the text ("" when
 * none) and whether that operation succeeded. */
const char *skinEditorGetSaveStatus(bool *ok);
const char *skinEditorGetExportStatus(bool *ok);

// [SECTION] what the editor provides (defined in qvgui_skin_editor.cpp)

/* The catalog id of the body being edited (s_PreviewBodyId), "" for none. */
const char *skinEditorGetPreviewBodyId(void);
/* The selected character row's name, or null while no row is selected. */
const char *skinEditorGetSelectedCharName(void);

// [SECTION] the dialogs' work (also for tests and the fuzz target)

#define SKIN_IMPORT_MAX_DIM 8192
#define SKIN_IMPORT_MAX_FILE_BYTES (64u * 1024u * 1024u)

/* Writes the skin folder "<mods>/<slug>/" with "mod.json" and
 * "skins/<slug>/skin.ini" + "texture.tga", registers "mod:<slug>" as a
 * skin of targetBodyId and enables the mod. */
bool saveSkinAsMod(const char *displayName, const char *targetBodyId);
/* An uncompressed 32-bit top-left-origin TGA (18-byte header, BGRA rows),
 * written atomically; path is resolved through the path layer. */
bool writeTga(const char *path, const u8 *rgba, int w, int h);
/* Decodes an image file into a new layer; the outcome is the import status. */
void importImageToLayer(const char *path);
/* The same for an image held in memory; label names it in the log. */
void importImageBytesToLayer(const u8 *data, size_t len, const char *label);
/* The convert preview (the composite quantised with the dialog's settings)
 * and its texture when a GL context exists. */
void downrezGeneratePreview(void);
/* "exports/<filename>[.png]" under the base directory; mode 0 burns the UV
 * outline of the edited body in, mode 1 writes the composite alone. */
bool exportSkinTemplate(const char *filename, int mode);

/* The slug of a skin name: spaces to "-", A-Z lowered, a-z 0-9 - _ kept,
 * everything else dropped, at most 63 characters. */
void skinEditorSlug(const char *name, char *out, size_t outSize);
/* The export path for a typed file name ("exports/<name>", ".png" appended
 * unless it ends so); false for a name that is empty, holds a separator or
 * fails the outside-name check. */
bool skinEditorExportPath(const char *filename, char *out, size_t outSize);

/* Dialog state, for tests. */
const char *skinEditorGetImportStatus(void);
bool skinEditorSaveDialogIsOpen(void);
bool skinEditorImportDialogIsOpen(void);
bool skinEditorDownrezDialogIsOpen(void);
bool skinEditorExportDialogIsOpen(void);
/* Sets the convert dialog's palette size (16, 32, 256) and dithering (0-2). */
void skinEditorSetDownrezOptions(int maxColors, int ditherMode);
const u8 *skinEditorGetDownrezPreview(int *w, int *h);
/* "Apply" of the convert dialog: an undo step, the preview over the active
 * layer, the dialog closed. */
void skinEditorApplyDownrez(void);

#endif
