/*
 * Declares the state, dialog definitions and callbacks that make up the network menus. The
 * callbacks take no pointer to a menu state of their own, so what one screen must pass to another,
 * such as the typed code or the chosen stage, lives in the globals below. Item handlers share one
 * signature and get the operation, the item and a data union; the dialog handler gets its dialog
 * definition instead. C linkage lets C and C++ sources use the same symbols.
 */
#ifndef QV_NETMENUS_H
#define QV_NETMENUS_H
/*
 * The network menus of the console menu engine: join by connect code, the
 * server browser, "Connecting...", the co-op setup and the pause controls
 * (port/src/net/netmenus.cpp). The GUI's multiplayer screen shares the code
 * buffer and the hosting port.
 */
#include "types.h"
#include "game/menu.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The connect code the player types (a code, never an address). */
extern char g_NetJoinAddr[257];
extern s32 g_NetJoinAddrPtr;
extern s32 g_NetJoinAddrEditing;
/* Eight rows of 128 bytes: a row index must stay within 0 to 7, and a row's text within 127
   characters plus its NUL. */
extern char g_NetRecentServerStatusText[8][128];
extern s32 g_NetCoopStageIndex;
extern s32 g_NetCoopDiffIndex;
/* Wider than the u16 a UDP port fits in, so a value above 65535 would lose its high bits when
   narrowed: 65536 would become 0. */
extern s32 g_NetMenuPort;
extern s32 g_NetMenuMaxPlayers;
/* Three names, so an index into it must be 0, 1 or 2. */
extern const char *g_DifficultyNames[3];

extern struct menudialogdef g_NetMenuDialog;
extern struct menudialogdef g_NetRecentServersMenuDialog;
extern struct menudialogdef g_NetJoiningDialog;
extern struct menudialogdef g_NetJoinAddressDialog;
extern struct menudialogdef g_NetCoopHostMenuDialog;
extern struct menudialogdef g_NetPauseControlsMenuDialog;

/* The text callbacks are given no output buffer, so the string they return has to outlive the
   call; a local array would not do. */
char *menutextJoinAddress(struct menuitem *item);
char *menutextRecentServerEntry(struct menuitem *item);
void recentServersPopulateText(void);

MenuItemHandlerResult menuhandlerJoinAddress(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerJoinStart(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMultiplayerConnect(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerEnterJoinAddress(s32 operation, struct menuitem *item, union handlerdata *data);
/* Returns a dialog result and takes a menudialogdef, so it cannot stand in for an item handler. */
MenuDialogHandlerResult menuhandlerRecentServersDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerRecentServer(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerRecentRefresh(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerJoining(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerJoinCharacter(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopCharacter(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopStage(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetCoopDifficulty(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetCoopFriendlyFire(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetCoopRadar(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopConfigStart(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCoopConfigBack(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetReversePitch(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetLookAhead(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetMouseSpeedX(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerNetMouseSpeedY(s32 operation, struct menuitem *item, union handlerdata *data);

#ifdef __cplusplus
}
#endif

#endif
