#ifndef QV_QVGUI_MENU_MPPAUSE_H
#define QV_QVGUI_MENU_MPPAUSE_H
/*
 * The multiplayer pause screens over the console pause dialogs
 * (qvgui_menu_mppause.cpp): the control hub, the inventory, the player
 * statistics, the player and team rankings and the display options.
 * Inside the GUI frame only.
 */
#include "types.h"

struct menudialog;
struct menu;

extern "C" {
/* Binds the six dialogs once and logs one note line. */
void qvguiMenuMpPauseRegister(void);
/* Forgets the registration (a test that restarts the GUI binds them again). */
void qvguiMenuMpPauseResetRegistrationForTests(void);
s32 renderMpPauseControl(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPauseInventory(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPausePlayerStats(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPausePlayerRanking(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPauseTeamRankings(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPlayerOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
}

#endif
