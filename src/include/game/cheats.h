#ifndef QV_GAME_CHEATS_H
#define QV_GAME_CHEATS_H
/*
 * Cheats: the fixed table of 35 cheats, which of them the solo game file has
 * earned, the player's switched-on set (enabled banks) and the set in force
 * for the current stage (active banks), the cheats dialogs and their handlers.
 * Gameplay code only asks cheatIsActive.
 */
#include "types.h"
#include "game/menu.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NUM_CHEATS 35

#define CHEATFLAG_COMPANION  0x02
#define CHEATFLAG_COMPLETION 0x04

struct cheat {
	u16 nametextid;
	u16 time;
	u8 stage_index;
	u8 difficulty;
	u8 flags;
};

extern const struct cheat g_Cheats[NUM_CHEATS];
extern u32 g_CheatsEnabledBank0;
extern u32 g_CheatsEnabledBank1;
extern u32 g_CheatsActiveBank0;
extern u32 g_CheatsActiveBank1;
extern char g_CheatMarqueeString[300];

extern struct menudialogdef g_CheatsMenuDialog;
extern struct menudialogdef g_CheatsFunMenuDialog;
extern struct menudialogdef g_CheatsGameplayMenuDialog;
extern struct menudialogdef g_CheatsSoloWeaponsMenuDialog;
extern struct menudialogdef g_CheatsWeaponsMenuDialog;
extern struct menudialogdef g_CheatsBuddiesMenuDialog;
extern struct menudialogdef g_CheatsConfirmUnlockMenuDialog;
extern struct menudialogdef g_CheatsWarningMenuDialog;

s32 cheatIsActive(s32 cheat_id);
u32 cheatIsUnlocked(s32 cheat_id);
s32 cheatGetTime(s32 cheat_id);
char *cheatGetName(s32 cheat_id);
s32 cheatGetByTimedStageIndex(s32 stage_index, s32 difficulty);
s32 cheatGetByCompletedStageIndex(s32 stage_index);

void cheatsInit(void);
void cheatsReset(void);
void cheatActivate(s32 cheat_id);
void cheatDeactivate(s32 cheat_id);

MenuItemHandlerResult cheatCheckboxMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult cheatMenuHandleBuddyCheckbox(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult cheatMenuHandleTurnOffAllCheats(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerUnlockEverything(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult cheatMenuHandleDialog(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);
char *cheatGetNameIfUnlocked(struct menuitem *item);
char *cheatGetMarquee(struct menuitem *item);

#ifdef __cplusplus
}
#endif

#endif
