#ifndef QV_QVGUI_MENU_MPSETUP_H
#define QV_QVGUI_MENU_MPSETUP_H
/*
 * The setup-core screens over the console setup dialogs
 * (qvgui_menu_mpsetup.cpp): the scenario lists, the scenario options and
 * "More Options", the limits, the weapons, the quick-team weapons, the
 * random-weapon selection and the arena list. Inside the GUI frame only.
 */
#include "types.h"

struct menudialog;
struct menudialogdef;
struct menu;

#ifdef __cplusplus
extern "C" {
#endif

/* The "More Options" dialog the scenario option screens push: the match
 * options that do not fit the scenario's own dialog. */
extern struct menudialogdef g_ExtGameOptionsMenuDialog;
/* The scenario lists' dialogs, which the game's headers do not carry. */
extern struct menudialogdef g_MpScenarioMenuDialog;
extern struct menudialogdef g_MpQuickTeamScenarioMenuDialog;

/* Binds the fourteen dialogs once and logs one note line. */
void qvguiMenuMpSetupRegister(void);
/* Forgets the registration and the arena list (a test that restarts the GUI binds it again). */
void qvguiMenuMpSetupResetForTests(void);

s32 renderMpArena(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpScenario(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpQuickTeamScenario(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpWeapons(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpSelectRandomWeapons(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpQuickTeamWeapons(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpLimits(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpCombatOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpCtcOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpHtmOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpHtbOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpKohOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpPacOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpExtGameOptions(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

/* The arena list as last built, for tests: the row count and one row's
 * display name, section and stage number (null past the end). */
s32 qvguiMpSetupArenaCount(void);
const char *qvguiMpSetupArenaAt(s32 i, s32 *section, s32 *stagenum);

#ifdef __cplusplus
}
#endif

#endif
