/*
 * The challenge dialogs: the list of challenges open to the players, the
 * confirmation with the chosen challenge's description (loaded into the menu
 * player's preview-model memory), the list-or-details view that starts or
 * abandons a challenge in progress, and the list of challenges a player has
 * completed. While a challenge is being confirmed its slot waits in the menu
 * player's setup scratch.
 */
#include <stdio.h>

#include "game/challenge.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menuformat.h"
#include "game/menumodel.h"

extern "C" {
extern struct menudialogdef g_MpQuickGoMenuDialog;
extern struct menudialogdef g_MpReadyMenuDialog;
extern struct menudialogdef g_MpChallengesMenuDialog;
// Declared ahead because the list handler pushes the two confirmation dialogs, while their
// definitions at the end need item tables that name the handlers.
extern struct menudialogdef g_MpConfirmChallengeMenuDialog;
extern struct menudialogdef g_MpChallengeListOrDetailsMenuDialog;
extern struct menudialogdef g_MpChallengeListOrDetailsViaAdvChallengeMenuDialog;
extern struct menudialogdef g_MpConfirmChallengeViaListOrDetailsMenuDialog;
extern struct menudialogdef g_MpCompletedChallengesMenuDialog;
extern struct menudialogdef g_MpAdvancedSetupMenuDialog;
}

namespace {

constexpr s32 k_LockChallenge = 5;

// A player number outside 0 to MAX_MENUS - 1 falls back to menu 0, so the index stays in bounds
// but such a caller shares menu 0's scratch and model state.
menu *s_menu(void)
{
	return &g_Menus[g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0];
}

// This one test decides which half of the list-or-details view shows: the list hides while it
// holds, the description and the start and abort items hide while it does not.
bool s_challengeLocked(void)
{
	return mpGetLockType() == k_LockChallenge;
}

} // namespace

extern "C" {

// data->list.value works both ways: it carries the count out, and the row in for the text and the
// choice. A row is a slot among the available challenges, not a challenge index, so it may only go
// to the BySlot functions.
MenuItemHandlerResult mpChallengesListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)challengeGetNumAvailable();
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)challengeGetNameBySlot((s32)data->list.value);
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 0;
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = 0xfffff;
		break;
	case MENUOP_CHECKHIDDEN:
		return s_challengeLocked() ? 1 : 0;
	case MENUOP_SET:
		// A start-button confirmation of the list is swallowed: only a chosen row opens the dialog.
		if (data->list.aux) {
			break;
		}
		// Stored before the push because the confirmation's title, its open handler and its accept
		// item all read the slot from here.
		s_menu()->scratch.mpsetup.slotindex = (s32)data->list.value;
		// The item's param tells the two lists apart: 1 comes from s_ChallengesItems, 0 from
		// s_ListOrDetailsItems. The dialogs differ in what accepting does.
		menuPushDialog(item->param == 1 ? &g_MpConfirmChallengeMenuDialog
										: &g_MpConfirmChallengeViaListOrDetailsMenuDialog);
		break;
	}
	return 0;
}

// Rows here are challenge indices, unlike the slots of the other list: a count of 3 lists
// challenges 0, 1 and 2. MENUOP_SET is not handled, so choosing a row does nothing here.
MenuItemHandlerResult mpChallengesListHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)challengeGetAutoFocusedIndex(g_MpPlayerNum);
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)challengeGetName((s32)data->list.value);
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 0;
		break;
	}
	return 0;
}

// The result points to a static buffer shared by both confirmation dialogs, so it holds only until
// the next call.
char *func0f17e318(struct menudialogdef *dialogdef)
{
	static char title[120];
	const menufmtarg arg = menuFmtStr(challengeGetNameBySlot(s_menu()->scratch.mpsetup.slotindex));
	menuFormat(title, sizeof(title), langGet(20536), &arg, 1);
	return title;
}

MenuDialogHandlerResult menudialog0017e3fc(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	if (operation == MENUOP_DIALOGOPEN) {
		menu *m = s_menu();
		// Cleared because the load below reuses the model's memory, so what curparams described no
		// longer holds.
		m->menumodel.curparams = 0;
		// The length is capped before the cast to s32, since a larger one would not fit:
		// 0x80000000 is passed as 0x7fffffff.
		m->scratch.mpsetup.mpconfig = challengeLoadBySlot(m->scratch.mpsetup.slotindex, m->menumodel.allocstart,
			m->menumodel.alloclen > 0x7fffffff ? 0x7fffffff : (s32)m->menumodel.alloclen);
	}
	return 0;
}

MenuItemHandlerResult menuhandler0017ec64(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_SET) {
		challengeSetCurrentBySlot(s_menu()->scratch.mpsetup.slotindex);
		func0f0f820c(&g_MpQuickGoMenuDialog, MENUROOT_MPSETUP);
	}
	return 0;
}

// Accepting from the list-or-details view returns to it instead of changing the menu root. The new
// challenge is set last, as the unset would otherwise drop it, and the slot is read after the pop,
// so popping must leave the scratch intact.
MenuItemHandlerResult menuhandler0017e38c(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_SET) {
		challengeUnsetCurrent();
		menuPopDialog();
		challengeSetCurrentBySlot(s_menu()->scratch.mpsetup.slotindex);
	}
	return 0;
}

MenuItemHandlerResult menuhandler0017e9d8(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return operation == MENUOP_CHECKHIDDEN && !s_challengeLocked() ? 1 : 0;
}

MenuItemHandlerResult menuhandlerMpStartChallenge(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_CHECKHIDDEN) {
		return s_challengeLocked() ? 0 : 1;
	}
	if (operation == MENUOP_SET) {
		menuPushDialog(&g_MpReadyMenuDialog);
	}
	return 0;
}

// No dialog is pushed or popped: the items ask for the lock through MENUOP_CHECKHIDDEN, so the
// same dialog turns back into the list once the lock type is no longer k_LockChallenge.
MenuItemHandlerResult menuhandlerMpAbortChallenge(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_CHECKHIDDEN) {
		return s_challengeLocked() ? 0 : 1;
	}
	if (operation == MENUOP_SET) {
		challengeRemovePlayerLock();
	}
	return 0;
}

// Unlocked, the title is the plain list's own text, 20530; locked, it is the current challenge's
// name, cut to fit the static buffer.
char *mpMenuTextChallengeName(struct menudialogdef *dialogdef)
{
	static char title[64];
	if (!s_challengeLocked()) {
		return langGet(20530);
	}
	snprintf(title, sizeof(title), "%s:\n", challengeGetName(challengeGetCurrent()));
	return title;
}

// Closing drops the current challenge only while curparams still marks the model memory as holding
// a challenge; with any other value the challenge stays current.
MenuDialogHandlerResult mpCombatChallengesMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	if (operation == MENUOP_DIALOGCLOSE && s_menu()->menumodel.curparams == MENUMODELPARAMS_CHALLENGE) {
		challengeUnsetCurrent();
	}
	return 0;
}

} // extern "C"

// [SECTION] dialogs

#define LIST(param, fn) menuitem(MENUITEMTYPE_LIST, (param), 0, 0, 0, (fn))
#define SCROLLABLE(kind, fn) menuitem(MENUITEMTYPE_SCROLLABLE, (kind), 0, 0, 0, (fn))
#define SEPARATOR(fn) menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, (fn))
#define SELECT(text, flags, fn) menuitem(MENUITEMTYPE_SELECTABLE, 0, (flags), (text), 0, (fn))
#define CLOSES(text) menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, (text), 0, nullptr)
// Dialogs receive a bare pointer to their items with no count, so every table must finish with
// this entry.
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

namespace {

menuitem s_ChallengesItems[] = {
	LIST(1, mpChallengesListMenuHandler),
	END,
};

menuitem s_ConfirmItems[] = {
	SCROLLABLE(1, nullptr),
	SEPARATOR(nullptr),
	SELECT(20537, 0, menuhandler0017ec64),
	CLOSES(20538),
	END,
};

// Both halves of the view sit in one table and their handlers hide whichever does not apply, so a
// new item needs a lock test of its own.
menuitem s_ListOrDetailsItems[] = {
	LIST(0, mpChallengesListMenuHandler),
	SCROLLABLE(2, menuhandler0017e9d8),
	SEPARATOR(menuhandler0017e9d8),
	SELECT(21666, 0, menuhandlerMpStartChallenge),
	SELECT(20531, 0, menuhandlerMpAbortChallenge),
	END,
};

// Matches s_ConfirmItems except for the accept item, which has its own handler and the lockable
// flag.
menuitem s_ConfirmViaListItems[] = {
	SCROLLABLE(1, nullptr),
	SEPARATOR(nullptr),
	SELECT(20537, MENUITEMFLAG_LOCKABLEMAJOR, menuhandler0017e38c),
	CLOSES(20538),
	END,
};

menuitem s_CompletedItems[] = {
	LIST(0, mpChallengesListHandler),
	END,
};

} // namespace

extern "C" {

struct menudialogdef g_MpChallengesMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20530, s_ChallengesItems, mpCombatChallengesMenuDialog, 0, nullptr};
struct menudialogdef g_MpConfirmChallengeMenuDialog = {MENUDIALOGTYPE_DEFAULT, func0f17e318, s_ConfirmItems,
	menudialog0017e3fc, MENUDIALOGFLAG_STARTSELECTS, nullptr};
struct menudialogdef g_MpChallengeListOrDetailsMenuDialog = {MENUDIALOGTYPE_DEFAULT, mpMenuTextChallengeName,
	s_ListOrDetailsItems, mpCombatChallengesMenuDialog, MENUDIALOGFLAG_FREESCROLL | MENUDIALOGFLAG_DROPOUTONBACK,
	nullptr};
// Differs from the dialog above only in its last field, which links the advanced setup dialog.
struct menudialogdef g_MpChallengeListOrDetailsViaAdvChallengeMenuDialog = {MENUDIALOGTYPE_DEFAULT,
	mpMenuTextChallengeName, s_ListOrDetailsItems, mpCombatChallengesMenuDialog,
	MENUDIALOGFLAG_FREESCROLL | MENUDIALOGFLAG_DROPOUTONBACK, &g_MpAdvancedSetupMenuDialog};
struct menudialogdef g_MpConfirmChallengeViaListOrDetailsMenuDialog = {MENUDIALOGTYPE_DEFAULT, func0f17e318,
	s_ConfirmViaListItems, menudialog0017e3fc,
	MENUDIALOGFLAG_STARTSELECTS | MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
// Has no dialog handler, so closing it leaves the current challenge alone.
struct menudialogdef g_MpCompletedChallengesMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20645, s_CompletedItems, nullptr, 0, nullptr};

} // extern "C"
