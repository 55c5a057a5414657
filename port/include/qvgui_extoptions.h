/*
 * Supplies the parts the options screens are assembled from: a table of bindable actions, the
 * dialog definitions and the handlers their items refer to. Reading a setting and changing it go
 * through the same function, told apart by the operation passed in. The handler arguments have no
 * place for a player or a pending bind, so that state is kept in globals that must be set before a
 * dialog relying on them opens. qvguiMenuExtOptionsRegister has to run before the bind-key dialog
 * is used, because it ties that dialog to the per-frame key capture poll.
 */
#ifndef QV_QVGUI_EXTOPTIONS_H
#define QV_QVGUI_EXTOPTIONS_H
/*
 * "Extended Options": the desktop-only options as console dialog tables,
 * drawn by whichever renderer takes console dialogs (the typed dialogs for
 * all of them). Every item carries a handler speaking the console handler
 * protocol over the per-player extended settings (g_PlayerExtCfg), the
 * video and input services, the gameplay bindings and a few display and
 * audio globals. The per-player dialogs edit the player chosen in "Select
 * Player" (g_ExtMenuPlayer). Main thread only.
 */
#include "actionmap.h"
#include "game/menu.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Fixes the length of menuBinds, so valid rows are 0 to 18. Adding an action means raising this
// number together with the table: a twentieth initialiser is rejected by the compiler, while 20
// here with 19 rows leaves the last row zeroed, with null labels.
#define EXT_NUM_BINDS 19

/* One bindable row: the action, its desktop label and its console-controller label (each ending in a newline). */
typedef struct menubind {
	InputAction action;
	// Both labels are borrowed pointers, so the text they point at has to outlive the table;
	// string literals do.
	const char *pclabel;
	const char *consolelabel;
} menubind;

// A const array in C++ has internal linkage by default, so a C++ source defining this table must
// see this declaration first or the other users fail to link.
extern const menubind menuBinds[EXT_NUM_BINDS];

// One value shared by the per-player dialogs, not one per dialog: changing it redirects whatever
// per-player handler runs next.
extern s32 g_ExtMenuPlayer;
// Holds the address of a dialog table, not a copy, so it must point at one with static storage
// such as those declared below.
extern struct menudialogdef *g_ExtNextDialog;
// Kept outside the handlers together with g_BindIndex because a key capture spans several frames,
// longer than a single handler call.
extern InputAction g_BindAction;
extern s32 g_BindIndex;

// Declared ahead of their definitions so that dialogs and handlers can refer to one another by
// address in whatever order they are defined.
extern struct menudialogdef g_ExtendedMenuDialog;
extern struct menudialogdef g_ExtendedSelectPlayerMenuDialog;
extern struct menudialogdef g_ExtendedVideoMenuDialog;
extern struct menudialogdef g_ExtendedAudioMenuDialog;
extern struct menudialogdef g_ExtendedMouseMenuDialog;
extern struct menudialogdef g_ExtendedControllerMenuDialog;
extern struct menudialogdef g_ExtendedStickMenuDialog;
extern struct menudialogdef g_ExtPlayerGameOptionsMenuDialog;
extern struct menudialogdef g_ExtendedGameCrosshairColourMenuDialog;
extern struct menudialogdef g_ExtendedBindsMenuDialog;
extern struct menudialogdef g_ExtendedBindKeyMenuDialog;

/* Binds the bind-key dialog to a renderer that polls the key capture each frame; once. */
void qvguiMenuExtOptionsRegister(void);
void qvguiMenuExtOptionsResetForTests(void);

// [SECTION] handlers (operation, item, data) -> result

MenuItemHandlerResult menuhandlerOpenControllerMenu(s32 op, struct menuitem *item, union handlerdata *data);
// The handlers share one signature so that an item can store the address of whichever it needs.
// Since data is a union, op decides which member is meaningful and has to be checked before data
// is read or written.
MenuItemHandlerResult menuhandlerOpenGameMenu(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerOpenBindsMenu(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSelectPlayer(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerFullScreen(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerFullScreenMode(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerResolution(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCenterWindow(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMSAA(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerVsync(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerFramerateLimit(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerUncapTickrate(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerDisplayFPS(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerTexFilter(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerTexFilter2D(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerTexDetail(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCenterHUD(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAxMuzzleFlashes(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerScreenShake(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerDisableMpDeathMusic(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMouseEnabled(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMouseAimLock(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMouseLockMode(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMenuMouseControl(s32 op, struct menuitem *item, union handlerdata *data);
// The mouse speeds have one function per axis, since the signature has no axis argument.
MenuItemHandlerResult menuhandlerMouseSpeedX(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMouseSpeedY(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMouseAimSpeedX(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerMouseAimSpeedY(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerRadialMenuSpeed(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerController(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerAnalogMovement(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSwapSticks(s32 op, struct menuitem *item, union handlerdata *data);
// Declared once, without the X and Y pair the mouse speeds have, so a difference between sticks or
// axes can come only from the item.
MenuItemHandlerResult menuhandlerStickSpeed(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerStickDeadzone(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerVibration(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrouchMode(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerFieldOfView(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrosshairSway(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrosshairSize(s32 op, struct menuitem *item, union handlerdata *data);
// Red, green, blue and alpha are separate entry points because no argument names the channel; a
// change to how one is scaled belongs in the other three as well.
MenuItemHandlerResult menuhandlerCrosshairR(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrosshairG(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrosshairB(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrosshairA(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrosshairColorPreview(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerCrosshairHealth(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerUseKeyReloads(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerPlayerJumpHeight(s32 op, struct menuitem *item, union handlerdata *data);
// Takes no output buffer, so the caller does not choose where the text is stored and should not
// count on it surviving another call.
char *menutextBind(struct menuitem *item);
// One function serves the bindable rows, so the row has to be worked out from the arguments; a
// result outside 0 to 18 must not be used to index menuBinds.
MenuItemHandlerResult menuhandlerBind(s32 op, struct menuitem *item, union handlerdata *data);
/* Polled while the bind-key dialog is open (any operation): 1 when it closed the dialog. */
MenuItemHandlerResult menuhandlerDoBind(s32 op, struct menuitem *item, union handlerdata *data);
// Like the other handlers, this can be called with operations that merely query the item, so
// bindings may be replaced only on the operation that means the item was chosen.
MenuItemHandlerResult menuhandlerResetBindsPC(s32 op, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerResetBindsTovan(s32 op, struct menuitem *item, union handlerdata *data);

#ifdef __cplusplus
}
#endif

#endif
