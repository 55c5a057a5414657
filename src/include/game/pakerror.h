#ifndef QV_GAME_PAKERROR_H
#define QV_GAME_PAKERROR_H
/*
 * The pak dialogs: which player's menu reports a pak, whether an error may
 * be shown now, the eight dialogs (damaged, full, data lost, unreadable
 * handheld cartridge, repair prompt and its two results, pak removed) and
 * their handlers.
 */
#include "game/menu.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Error kinds the pak layer passes. */
#define PAKERROR_FULL 0
#define PAKERROR_DAMAGED 1
#define PAKERROR_DEVICE 2
#define PAKERROR_TVPAK 3
#define PAKERROR_DATALOST 4

extern struct menudialogdef g_PakDamagedMenuDialog;
extern struct menudialogdef g_PakFullMenuDialog;
extern struct menudialogdef g_PakDataLostMenuDialog;
extern struct menudialogdef g_PakCannotReadTovanPocketMenuDialog;
extern struct menudialogdef g_PakAttemptRepairMenuDialog;
extern struct menudialogdef g_PakRepairSuccessMenuDialog;
extern struct menudialogdef g_PakRepairFailedMenuDialog;
extern struct menudialogdef g_PakRemovedMenuDialog;
/* The file manager's pak chooser; a full pak is not reported while it is shown. */
extern struct menudialogdef g_PakChoosePakMenuDialog;

/* Nonzero once an agent has been chosen (set by the file manager). */
extern s32 g_FileState;

/* The pak a player's pak dialog is about (0-3 controller paks, 4 the game pak); -1 none. */
s8 menuGetPakDialogDevice(s32 playernum);
s32 menuPakNumToPlayerNum(s32 paknum);
s32 menuIsReadyForPakError(s32 paknum, s32 kind);
void menuPushPakErrorDialog(s32 paknum, s32 kind);
void menuPushPakDialogForPlayer(struct menudialogdef *dialogdef, s32 playernum, s32 paknum);
char *menuTextSaveDeviceName(struct menuitem *item);

MenuItemHandlerResult menuhandlerWarnRepairPak(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerRepairPak(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerRetrySavePak(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandler000fcc34(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult menudialog000fcd48(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data);

#ifdef __cplusplus
}
#endif

#endif
