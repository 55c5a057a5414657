#ifndef QV_GAME_MENU_LOCAL_H
#define QV_GAME_MENU_LOCAL_H
/* Internals shared by the menu engine's files. */
#include "game/menu.h"

/* Sends op to the item's handler, unless the item has none or selecting it
 * opens a dialog (such items receive no operation); 0 then. A null data
 * sends a zeroed record; callers that pass inputs zero the record first. */
MenuItemHandlerResult menuItemCall(menuitem *item, s32 op, handlerdata *data);
/* Sends op to the dialog definition's handler, if any. */
void menuDialogCall(menudialogdef *dialogdef, s32 op, handlerdata *data);

/* The columns, rows and state words a dialog's layout takes; false when
 * its item array has no end within the pools' reach. */
bool menuLayoutNeeds(menudialogdef *dialogdef, s32 *cols, s32 *rows, s32 *blocks);
/* Whether the player's layout pools can take the dialog; logs a warning
 * naming the dialog when they cannot. */
bool menuLayoutFits(menudialogdef *dialogdef, menu *menu);

#endif
