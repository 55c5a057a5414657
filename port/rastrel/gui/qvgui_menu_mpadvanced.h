#ifndef QV_QVGUI_MENU_MPADVANCED_H
#define QV_QVGUI_MENU_MPADVANCED_H
/*
 * The hub screens of the combat simulator's setup (qvgui_menu_mpadvanced.cpp):
 * the game setup hub and its challenge variant, the player setup hub by the
 * three paths that reach it, "Stuff", quick go, and quick team with its game
 * setup. Inside the GUI frame only.
 */
#include "types.h"

struct menudialog;
struct menu;

/* Which path reached the player setup hub; only its window id differs. */
enum PlayerSetupHubVariant {
	PSH_VIA_ADV = 0,
	PSH_VIA_ADV_CHAL = 1,
	PSH_VIA_QUICKGO = 2,
};

extern "C" {
/* Binds the ten dialogs once and logs one note line. */
void qvguiMenuMpAdvancedRegister(void);
/* Forgets the registration (a test that restarts the GUI binds them again). */
void qvguiMenuMpAdvancedResetRegistrationForTests(void);
s32 renderMpAdvancedSetup(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpAdvancedSetupViaChallenge(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpQuickGo(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpQuickTeam(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpQuickTeamGameSetup(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpStuff(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpStuffViaChallenge(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPlayerSetupViaAdv(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPlayerSetupViaAdvChallenge(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPlayerSetupViaQuickGo(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
}

#endif
