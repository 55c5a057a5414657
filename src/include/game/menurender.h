#ifndef QV_GAME_MENURENDER_H
#define QV_GAME_MENURENDER_H
/*
 * The menu render pass: once per frame while menus are shown, after the
 * world and the HUD, it hands every visible dialog to the GUI.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;
struct menudialog;
struct menu;

Gfx *menuRender(Gfx *gdl);
/* The dialogs of the menu player g_MpPlayerNum. */
Gfx *menuRenderDialogs(Gfx *gdl);
/* Hands one dialog (with its definition) to the GUI. */
Gfx *menuRenderDialog(Gfx *gdl, struct menudialog *dialog, struct menu *menu, s32 lightweight);

#ifdef __cplusplus
}
#endif

#endif
