#ifndef QV_QVGUI_THEMEEDITOR_H
#define QV_QVGUI_THEMEEDITOR_H
/*
 * The theme editor: a modal window over the GUI that edits the 24 palette
 * words live, previews typical widgets, starts from any registered theme
 * and saves the result as a theme mod (a folder under "mods" or one
 * ".qvmod" archive), optionally bundling a menu style and a UI font.
 * Main thread only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define THEMEEDITOR_FIELD_COUNT 24

typedef enum PalFieldGroup {
	PFG_FRAME = 0,
	PFG_TEXT = 1,
	PFG_INTERACT = 2,
	PFG_SEMANTIC = 3,
	PFG_RESERVED = 4,
} PalFieldGroup;

typedef struct PalFieldInfo {
	const char *label;
	const char *jsonKey;
	s32 index;
	PalFieldGroup group;
	const char *tooltip;
} PalFieldInfo;

void qvguiThemeEditorShow(void);
void qvguiThemeEditorHide(void);
s32 qvguiThemeEditorIsVisible(void);
void qvguiThemeEditorRender(s32 winW, s32 winH);

/* The field table (palette order); null outside 0..23. */
const PalFieldInfo *qvguiThemeEditorField(s32 row);

/* What the editor's buttons and inputs do, for the window and for tests. */
void qvguiThemeEditorSetSaveName(const char *name);
void qvguiThemeEditorSetSaveAuthor(const char *author);
void qvguiThemeEditorSetBundle(const char *chromeId, const char *fontId);
/* The working palette's word (0 outside the table); setting one applies the palette live. */
u32 qvguiThemeEditorGetWord(s32 index);
void qvguiThemeEditorSetWord(s32 index, u32 rgba);
/* "Reset": the opening copy again, applied. */
void qvguiThemeEditorReset(void);
/* "Save" and "Save as .qvmod": 1 on success (status line and sounds as the buttons give). */
s32 qvguiThemeEditorSaveFolder(void);
s32 qvguiThemeEditorSaveQvmod(void);
const char *qvguiThemeEditorGetStatus(s32 *outSuccess);

/* The slug of a name: ' ' to '-', A-Z lowered, a-z 0-9 '-' '_' kept, the rest dropped, at most 62. */
void qvguiThemeEditorSlug(const char *name, char *out, size_t outSize);
/* A name or author as written into the JSON texts: '"', '\' and control characters removed. */
void qvguiThemeEditorCleanText(const char *in, char *out, size_t outSize);
/* The "mod.json" and "theme.json" texts of the current state for slug: their length, or -1 when they do
 * not fit outSize. */
s32 qvguiThemeEditorComposeModJson(const char *slug, char *out, size_t outSize);
s32 qvguiThemeEditorComposeThemeJson(char *out, size_t outSize);

#ifdef __cplusplus
}
#endif

#endif
