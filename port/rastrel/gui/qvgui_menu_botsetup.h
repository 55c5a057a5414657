#ifndef QV_QVGUI_MENU_BOTSETUP_H
#define QV_QVGUI_MENU_BOTSETUP_H
/*
 * The simulant setup screens (qvgui_menu_botsetup.cpp): the simulant list,
 * adding or changing a simulant from its profile, editing one, and its
 * character with a model preview. Inside the GUI frame only.
 */
#include <stddef.h>

#include "types.h"

struct menudialog;
struct menu;

#ifdef __cplusplus
extern "C" {
#endif

/* Binds the five simulant dialogs once. */
void qvguiMenuBotSetupRegister(void);
/* The same registration under the name the menu registration calls. */
void qvguiMenuSimulantSetupRegister(void);
/* Forgets the registration and the character lists (a test that restarts the GUI binds it again). */
void qvguiMenuBotSetupResetForTests(void);

/* The simulant list's body; bodyHeight <= 0 takes the available height. */
void qvguiBotSetupDrawSimulantsBody(f32 bodyHeight);

s32 renderMpSimulants(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpAddSimulant(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpChangeSimulant(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpEditSimulant(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);
s32 renderMpSimulantCharacter(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH);

/* The display name of multiplayer head index: its catalog id without a
 * leading "head_", '_' as spaces, each word title-cased; "Head %d" when the
 * index names no head. Cut to outsz - 1 characters. */
void bot_FormatHeadName(s32 index, char *out, size_t outsz);

/* What the character screen's lists hold, for tests: the count and the
 * display name and multiplayer index of one entry (null past the end). */
s32 qvguiBotSetupHeadListCount(void);
s32 qvguiBotSetupBodyListCount(void);
const char *qvguiBotSetupHeadListAt(s32 i, s32 *mpIdx);
const char *qvguiBotSetupBodyListAt(s32 i, s32 *mpIdx);

#ifdef __cplusplus
}
#endif

#endif
