#ifndef QV_QVGUI_MENU_CHALLENGES_H
#define QV_QVGUI_MENU_CHALLENGES_H
/*
 * The combat-simulator challenges screen (qvgui_menu_challenges.cpp): one
 * screen over the challenge list, the completed-challenges list and the
 * challenges root dialog. Main thread, inside the GUI frame only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct menudialog;
struct menu;

void qvguiMenuChallengesRegister(void);
s32 renderChallenges(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderCompletedChallenges(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
/* The highlighted slot among the available challenges. */
s32 qvguiChallengesSelectedSlot(void);
/* Forgets the registration and the selection (a test that restarts the GUI binds it again). */
void qvguiMenuChallengesResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
