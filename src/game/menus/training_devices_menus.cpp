/*
 * The device and holo training dialogs under MENUROOT_TRAINING: the lists, the details (which start, resume,
 * cancel or abort a session) and the result dialogs the ticks open, with their handlers and text providers. The
 * holo dialogs mirror the device ones. Closing a result dialog tells the stage's scripts through stage flag
 * 0x8000000; the cancel item ends the mode's session even when none runs, so it always leaves the player restored.
 *
 * Text providers write into the shared menu text buffers (g_StringPointer2 for values) and return them.
 *
 * Index: [SECTION] texts, handlers, dialogs.
 */
#include <stdio.h>

#include "game/bgun.h"
#include "game/chrai.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menumodel.h"
#include "game/training_devices.h"
#include "game/training_menus.h"

/* The shared value buffer of the training menus. */
extern char g_StringPointer2[150];

extern "C" {
/* The solo menus' weapon preview set-up. */
void func0f105948(s32 weaponnum);
}

namespace {

// Text ids are bank times 512 plus entry, so 20480 is the start of bank 40 and L_MPMENU(428) is
// 20908. Being constexpr, it can fill the item and dialog tables below.
constexpr s32 L_MPMENU(s32 n)
{
	return 20480 + n;
}

constexpr u32 CLOSES = MENUITEMFLAG_SELECT_CLOSES_DIALOG;
constexpr u32 FIXED = MENUDIALOGFLAG_FIXEDSIZE;

/* The gadget preview is drawn smaller than a gun's. */
constexpr f32 kGadgetPreviewShrink = 2.5f;

/* The time texts are the training menus' own, so every mode prints a time the same way. */
char *s_timeTaken(const trainingdata *data)
{
	// sizeof gives the full 150 bytes only because the extern declaration above carries the array
	// bound. That bound has to match the definition in training_menus.cpp, or the formatter is
	// told the wrong size.
	return trainingFormatTimeTaken(data->timetaken, g_StringPointer2, sizeof(g_StringPointer2));
}

// g_DtSlot is a position among the unlocked devices, not an index into the device table. With only
// devices 0 and 3 unlocked, slot 1 is device 3; a slot past the unlocked ones falls back to device
// 0.
s32 s_dtDevice(void)
{
	return dtGetIndexBySlot(g_DtSlot);
}

} // namespace

extern "C" {

// [SECTION] texts

char *dtMenuTextName(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	// Looked up on each call, so the dialog title follows whichever slot the list stored last.
	return bgunGetName(dtGetWeaponByDeviceIndex(s_dtDevice()));
}

char *htMenuTextName(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	return htGetName(htGetIndexBySlot(var80088bb4));
}

char *dtMenuTextOkOrResume(struct menuitem *item)
{
	(void)item;
	// The record's running mark picks the label, so one item table serves both a fresh start and a
	// session in progress. The firing range uses the same two texts for its pre-game and in-game
	// dialogs.
	return langGet(g_DtData.intraining ? L_MPMENU(428) : L_MPMENU(427));
}

char *htMenuTextOkOrResume(struct menuitem *item)
{
	(void)item;
	return langGet(g_HtData.intraining ? L_MPMENU(428) : L_MPMENU(427));
}

char *dtMenuTextCancelOrAbort(struct menuitem *item)
{
	(void)item;
	return langGet(g_DtData.intraining ? L_MPMENU(430) : L_MPMENU(429));
}

char *htMenuTextCancelOrAbort(struct menuitem *item)
{
	(void)item;
	return langGet(g_HtData.intraining ? L_MPMENU(430) : L_MPMENU(429));
}

char *dtMenuTextTimeTakenValue(struct menuitem *item)
{
	(void)item;
	// The tick adds to timetaken only while a session runs and the end leaves it alone, so the
	// result dialog still finds the final time here. The text lasts until the next provider writes
	// the shared buffer.
	return s_timeTaken(&g_DtData);
}

char *htMenuTextTimeTakenValue(struct menuitem *item)
{
	(void)item;
	return s_timeTaken(&g_HtData);
}

// [SECTION] handlers

MenuItemHandlerResult dtDeviceListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	// The cases below read or write the list data, so a call without it is answered with 0 before
	// the switch.
	if (!data) {
		return 0;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		// list.value works both ways: here it takes the answer, while for the option text and the
		// selection it brings in the slot.
		data->list.value = (uintptr_t)dtGetNumAvailable();
		break;
	case MENUOP_GETOPTIONTEXT:
		// The name pointer travels back in the integer result. The slot must go through
		// dtGetIndexBySlot first, since rows count only unlocked devices.
		return (MenuItemHandlerResult)bgunGetName(dtGetWeaponByDeviceIndex(dtGetIndexBySlot((s32)data->list.value)));
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 0;
		break;
	case MENUOP_GETGROUPSTARTINDEX:
		data->list.groupstartindex = 0;
		break;
	case MENUOP_SET:
		// The slot is stored before the push because the details dialog's title and open handler
		// both read it. The u8 is wide enough, as there is at most one row per device.
		g_DtSlot = (u8)data->list.value;
		menuPushDialog(&g_DtDetailsMenuDialog);
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = g_DtSlot;
		break;
	}
	return 0;
}

MenuItemHandlerResult htHoloListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (!data) {
		return 0;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)htGetNumUnlocked();
		break;
	case MENUOP_GETOPTIONTEXT:
		// Same slot-to-index step as in the device list, but against the holo sessions.
		return (MenuItemHandlerResult)htGetName(htGetIndexBySlot((s32)data->list.value));
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 0;
		break;
	case MENUOP_GETGROUPSTARTINDEX:
		data->list.groupstartindex = 0;
		break;
	case MENUOP_SET:
		// Stored before the push, since the details title, htBegin and htEnd all find their
		// session through this slot.
		var80088bb4 = (u8)data->list.value;
		menuPushDialog(&g_HtDetailsMenuDialog);
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = var80088bb4;
		break;
	}
	return 0;
}

MenuDialogHandlerResult dtTrainingDetailsMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		// Besides clearing stale results on its first call, this raises var80088adc, without which
		// dtTick returns at once and no session would ever be timed or decided.
		func0f1a1ac0();
		const s32 weapon = dtGetWeaponByDeviceIndex(s_dtDevice());
		g_Menus[g_MpPlayerNum].scratch.training.weaponnum = weapon;
		func0f105948(weapon);
		// Divides whatever scale stands after the set-up call, so it has to follow that call; a
		// scale of 1.0 becomes 0.4.
		g_Menus[g_MpPlayerNum].menumodel.newscale /= kGadgetPreviewShrink;
	}
	return 0;
}

MenuDialogHandlerResult menudialog001a6aa4(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		// The holo counterpart raises var80088bb8, the mark htTick waits for. There is no gadget
		// here, so no weapon number or preview is set.
		func0f1a2198();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerDtOkOrResume(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// dtBegin zeroes the timer, clears the previous outcome flags and raises the device's own
		// flag, so it relies on g_DtSlot still naming the device shown in this dialog.
		dtBegin();
		func0f0f8120();
	}
	return 0;
}

MenuItemHandlerResult menuhandler001a6a34(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		htBegin();
		func0f0f8120();
	}
	return 0;
}

MenuItemHandlerResult menuhandler001a6514(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// dtEnd clears the running mark without setting finished, so dtTick has nothing to count
		// down and an aborted session opens no result dialog.
		dtEnd();
	}
	return 0;
}

MenuItemHandlerResult menuhandler001a6a70(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// Beyond restoring the player, htEnd reopens the navigation segment and removes weapons
		// lying in the holo rooms, and it does so whether or not a fight was started.
		htEnd();
	}
	return 0;
}

MenuDialogHandlerResult menudialogDeviceTrainingResults(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	// Raised on closing, not opening, so scripts waiting on the flag hold until the player has
	// dismissed the result. The success and failure dialogs share this handler.
	if (operation == MENUOP_DIALOGCLOSE) {
		chrSetStageFlag(nullptr, TRAININGFLAG_RESULTSEEN);
	}
	return 0;
}

// Despite its name, this is the handler of the two holo result dialogs below.
MenuDialogHandlerResult menudialogFiringRangeResults(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGCLOSE) {
		chrSetStageFlag(nullptr, TRAININGFLAG_RESULTSEEN);
	}
	return 0;
}

}

// [SECTION] dialogs

namespace {

#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

menuitem s_DtListItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, CLOSES, 160, 0, dtDeviceListMenuHandler),
	END,
};

menuitem s_HtListItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, CLOSES, 160, 0, htHoloListMenuHandler),
	END,
};

// Both choices carry CLOSES, so the dialog goes away whichever is picked. Their labels are
// provider functions, which is how the wording changes with the session state without a second
// table.
menuitem s_DtDetailsItems[] = {
	menuitem(MENUITEMTYPE_SCROLLABLE, 5, 0, 170, 190, nullptr),
	menuitem(MENUITEMTYPE_MODEL, 0, MENUITEMFLAG_NEWCOLUMN, 140, 156, nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, dtMenuTextOkOrResume, 0, menuhandlerDtOkOrResume),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, dtMenuTextCancelOrAbort, 0, menuhandler001a6514),
	END,
};

menuitem s_HtDetailsItems[] = {
	menuitem(MENUITEMTYPE_SCROLLABLE, 8, 0, 170, 190, nullptr),
	menuitem(MENUITEMTYPE_MODEL, 0, MENUITEMFLAG_NEWCOLUMN, 140, 156, nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, htMenuTextOkOrResume, 0, menuhandler001a6a34),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, htMenuTextCancelOrAbort, 0, menuhandler001a6a70),
	END,
};

/* A result: its headline, the time taken and, as the scrollable's kind, the tip it shows. */
#define RESULT_ITEMS(headline, timeprovider, tipkind)                                                         \
	{                                                                                                         \
		menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(headline), 0, nullptr), SEPARATOR,                        \
			menuitem(MENUITEMTYPE_LABEL, 0, 0, L_MPMENU(424), timeprovider, nullptr), SEPARATOR,             \
			menuitem(MENUITEMTYPE_SCROLLABLE, tipkind, 0, 130, 100, nullptr), END,                           \
	}

// The last argument differs in every table: 12 and 11 for device success and failure, 10 and 9 for
// holo. Swapping two of them would show the tip of the other outcome or mode.
menuitem s_DtCompletedItems[] = RESULT_ITEMS(425, dtMenuTextTimeTakenValue, 12);
menuitem s_DtFailedItems[] = RESULT_ITEMS(426, dtMenuTextTimeTakenValue, 11);
menuitem s_HtCompletedItems[] = RESULT_ITEMS(425, htMenuTextTimeTakenValue, 10);
menuitem s_HtFailedItems[] = RESULT_ITEMS(426, htMenuTextTimeTakenValue, 9);

} // namespace

extern "C" {

menudialogdef g_DtListMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(417), s_DtListItems, nullptr, 0, nullptr};

// The title is a function, not a text id, because it depends on the chosen slot.
menudialogdef g_DtDetailsMenuDialog = {MENUDIALOGTYPE_DEFAULT, dtMenuTextName, s_DtDetailsItems,
	dtTrainingDetailsMenuDialog, FIXED | MENUDIALOGFLAG_STARTSELECTS | MENUDIALOGFLAG_0002, nullptr};

// The success and failure dialogs differ in type and items only; both link to the device list
// through the last field.
menudialogdef g_DtCompletedMenuDialog = {MENUDIALOGTYPE_SUCCESS, L_MPMENU(423), s_DtCompletedItems,
	menudialogDeviceTrainingResults, FIXED, &g_DtListMenuDialog};

menudialogdef g_DtFailedMenuDialog = {MENUDIALOGTYPE_DANGER, L_MPMENU(423), s_DtFailedItems,
	menudialogDeviceTrainingResults, FIXED, &g_DtListMenuDialog};

menudialogdef g_HtListMenuDialog = {MENUDIALOGTYPE_DEFAULT, L_MPMENU(416), s_HtListItems, nullptr, 0, nullptr};

menudialogdef g_HtDetailsMenuDialog = {MENUDIALOGTYPE_DEFAULT, htMenuTextName, s_HtDetailsItems,
	menudialog001a6aa4, FIXED | MENUDIALOGFLAG_STARTSELECTS | MENUDIALOGFLAG_0002, nullptr};

menudialogdef g_HtCompletedMenuDialog = {MENUDIALOGTYPE_SUCCESS, L_MPMENU(423), s_HtCompletedItems,
	menudialogFiringRangeResults, FIXED, &g_HtListMenuDialog};

menudialogdef g_HtFailedMenuDialog = {MENUDIALOGTYPE_DANGER, L_MPMENU(423), s_HtFailedItems,
	menudialogFiringRangeResults, FIXED, &g_HtListMenuDialog};

}
