#ifndef QV_GAME_MENUTICK_H
#define QV_GAME_MENUTICK_H
/*
 * The menu tick and the menu roots: the once-per-frame state machine
 * between the menus and play, the stage reset of the menu state and the
 * way out of menu mode (src/game/menus/menutick.cpp, menutick_reset.cpp,
 * menustop.cpp).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pending root commands, stored in g_MenuData.prevmenuroot. */
#define MENUROOT_CMD_STARTMATCH  -5
#define MENUROOT_CMD_ENDSCREENS  -6
#define MENUROOT_CMD_CHANGEAGENT -7

/* Pending return to the combat-simulator setup (3 after a match). */
extern s32 var80087260;
/* Some menu was open this tick; the setup's file list exists; file lists are active. */
extern u8 var8006294c;
extern u8 var80062948;
extern u8 var80062944;

void menuTick(void);
void menuReset(void);
void menuStop(void);
void menuCountDialogs(void);
void coopRestorePlayerConfigs(void);
s32 ciReadyForMenuOpen(void);
void ciHoldMenuOpenUntilCameraReady(void);
void menuProcessInput(void);

#ifdef __cplusplus
}
#endif

#endif
