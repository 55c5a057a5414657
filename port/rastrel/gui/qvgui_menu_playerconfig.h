#ifndef QV_QVGUI_MENU_PLAYERCONFIG_H
#define QV_QVGUI_MENU_PLAYERCONFIG_H
/*
 * One player's multiplayer configuration screens over the console dialogs
 * (qvgui_menu_playerconfig.cpp): load player, load settings and presets,
 * statistics with medals, and the character with its model preview.
 * Inside the GUI frame only.
 */
#include <stddef.h>

#include "types.h"

struct menudialog;
struct menu;

extern "C" {
/* Binds the five dialogs once and logs one note line. */
void qvguiMenuPlayerConfigRegister(void);
/* Forgets the registration and the catalog lists (a test that restarts the
 * GUI or refills the catalog starts over). */
void qvguiMenuPlayerConfigResetForTests(void);
s32 renderMpCharacter(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPlayerStats(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpLoadSettings(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpLoadPreset(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpLoadPlayer(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
}

/* The character lists as the screen holds them (sorted, at most 128 each). */
s32 pcBodyListCount(void);
s32 pcHeadListCount(void);
const char *pcBodyListId(s32 pos);
const char *pcBodyListDisplay(s32 pos);
const char *pcHeadListId(s32 pos);
const char *pcHeadListDisplay(s32 pos);
/* The head list's display name of a catalog id: "head_" dropped, words
 * capitalised, '_' as spaces, at most outsz - 1 characters. */
void pcFormatHeadName(const char *raw, char *out, size_t outsz);

#endif
