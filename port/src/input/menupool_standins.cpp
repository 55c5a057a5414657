/*
 * STANDIN: placeholder console dialog tables: the menu pool registers all 91
 * definitions now, and the front-end screens that own these tables have not
 * been built yet. Each is an empty definition, weak, so a screen's real
 * table replaces it without touching this file.
 */
#include "game/menu.h"

extern "C" {
#define MENUPOOL_DIALOG(def, type) __attribute__((weak)) struct menudialogdef def = {};
#include "menupool_dialogs.def"
#undef MENUPOOL_DIALOG
}
