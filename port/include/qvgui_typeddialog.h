#ifndef QV_QVGUI_TYPEDDIALOG_H
#define QV_QVGUI_TYPEDDIALOG_H
/*
 * Typed dialogs: the GUI's catch-all for console dialogs without a screen of
 * their own. A console dialog definition is drawn as a small modal window by
 * walking its items and driving each item's handler through the console
 * handler protocol, in one of three looks picked by the dialog type
 * (default, danger, success). The registration binds these looks as the
 * hot-swap fallbacks of dialog types 0 to 3, plus a few explicit dialogs:
 * the multiplayer end-match confirmation, placeholders for the console
 * pak file-manager dialogs, and console dialogs drawn as nothing.
 * Main thread only, inside the GUI frame.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialogdef;
struct menudialog;
struct menuitem;
struct menu;

/* Once (later calls do nothing): the type fallbacks and the explicit dialogs, then one log line. */
void qvguiMenuWarningRegister(void);
/* Tests: lets the next qvguiMenuWarningRegister run again. */
void qvguiMenuWarningResetRegistrationForTests(void);

/* The definition's title (a literal with the literal-title flag, else a text id), or the fallback when empty. */
const char *getDialogTitle(struct menudialogdef *def, const char *fallback);
/* The item's label (a literal with the literal-text flag, a text id below 23040, or a text function); "" when none. */
const char *getItemLabel(struct menuitem *item);

/* The registry's render functions (dialog, menu, window width, window height): 0 without a definition, else 1. */
s32 qvguiTypedDialogRenderDefault(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 qvguiTypedDialogRenderDanger(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 qvguiTypedDialogRenderSuccess(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 qvguiTypedDialogRenderSuppressed(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

/* Tests: called after each widget a typed dialog draws with its screen rectangle; option is the dropdown option
 * (0 up) inside an open list, else -1. Null stops it. */
typedef void (*QvguiTypedDialogItemObserver)(const struct menuitem *item, s32 option, f32 x0, f32 y0, f32 x1, f32 y1);
void qvguiTypedDialogSetItemObserver(QvguiTypedDialogItemObserver observer);

#ifdef __cplusplus
}
#endif

#endif
