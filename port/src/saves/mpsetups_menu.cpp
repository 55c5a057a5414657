/*
 * The saved-setups dialogs (mpsetups.h) of the console menu engine: the list
 * of saved setups, one setup's rename, delete and default, the import and
 * export list with its selection, the name-conflict choice and the two
 * status dialogs. The engine draws nothing; the GUI draws these dialogs.
 *
 * The setup chosen in the list is kept in the menu player's scratch
 * (scratch.mpsetup.slotindex); the list's operation (1 import, 2 export) and
 * the rename field's text per menu player here.
 *
 * A rename edits its own copy of the name: the match setup's name stays as
 * it is, and confirming rewrites only the chosen block's name
 * (mpsetupRenameAt).
 *
 * Index:
 *   [SECTION] dialogs
 *   [SECTION] the list and one setup
 *   [SECTION] import and export
 */
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "game/menu.h"
#include "game/menuitem.h"
#include "mpsetups.h"
#include "system.h"

// Static item tables describe the dialogs, and the menu engine calls their handlers with an
// operation code: some ask for row counts or text, MENUOP_SET carries out a choice. Picking a
// saved setup stores its index, which the rename, delete and default handlers read back later.
// Import and export share one list dialog, so the operation, title and selection must be set
// before it is pushed. Changes to the setups go through the mpsetup functions, and a nonzero
// result leads to the error dialog.
#define L_OPTIONS(n) (43 * 512 + (n))

// Rewritten by menuhandlerOpenImportExportDialog before the shared dialog is pushed; the text here
// is just the starting value.
char g_TitleImportExportDialog[32] = "Import Settings\n";

extern "C" {
// Declared ahead because the item tables below take the handlers' addresses before their
// definitions.
MenuItemHandlerResult menuhandlerSelectSetupHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSetupRename(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSetupDelete(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerSetupSetDefault(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerDeleteSetup(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerRenameSetup(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult menuhandlerOpenImportExportDialog(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerImportOrExportSettings(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult menuhandlerImportAction(s32 operation, struct menuitem *item, union handlerdata *data);
}

// [SECTION] dialogs

#define LITERAL(type, flags, text, param, handler) \
	menuitem(type, param, (flags) | MENUITEMFLAG_LITERAL_TEXT, menuref(text), menuref(), handler)
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), nullptr)
// A dialog definition carries no item count, so each table has to finish with this entry.
#define END menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr)

extern "C" {
extern menudialogdef g_ManageSettingsDialog;
extern menudialogdef g_ManageSetupDialog;
extern menudialogdef g_DeleteSetupDialog;
extern menudialogdef g_RenameSetupDialog;
extern menudialogdef g_NameConflictsDialog;
extern menudialogdef g_ImportExportDialog;
extern menudialogdef g_StatusErrorDialog;
extern menudialogdef g_StatusDialog;
}

// The params 1 and 2 are OP_IMPORT and OP_EXPORT; menuhandlerOpenImportExportDialog tells the two
// rows apart by them.
static menuitem s_ManageSettingsItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), menuhandlerSelectSetupHandler),
	SEPARATOR,
	LITERAL(MENUITEMTYPE_SELECTABLE, 0, "Import Settings\n", 1, menuhandlerOpenImportExportDialog),
	LITERAL(MENUITEMTYPE_SELECTABLE, 0, "Export Settings\n", 2, menuhandlerOpenImportExportDialog),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(L_OPTIONS(213)), menuref(), nullptr),
	END,
};
// The third row shows the g_LabelSetDefault buffer, which has to be refreshed for the chosen setup
// before this dialog is pushed.
static menuitem s_ManageSetupItems[] = {
	LITERAL(MENUITEMTYPE_SELECTABLE, 0, "Rename\n", 0, menuhandlerSetupRename),
	LITERAL(MENUITEMTYPE_SELECTABLE, 0, "Delete\n", 0, menuhandlerSetupDelete),
	LITERAL(MENUITEMTYPE_SELECTABLE, 0, g_LabelSetDefault, 0, menuhandlerSetupSetDefault),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(L_OPTIONS(213)), menuref(), nullptr),
	END,
};
// The deleting row lacks the flag that closes the dialog, because menuhandlerDeleteSetup pops the
// dialogs itself.
static menuitem s_DeleteSetupItems[] = {
	LITERAL(MENUITEMTYPE_LABEL, 0, "Delete Setup?\n", 0, nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(L_OPTIONS(385)), menuref(), nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(L_OPTIONS(386)), menuref(), menuhandlerDeleteSetup),
	END,
};
static menuitem s_RenameSetupItems[] = {
	LITERAL(MENUITEMTYPE_LABEL, 0, "Enter the setup name:\n", 0, nullptr),
	menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, menuref(), menuref(), menuhandlerRenameSetup),
	END,
};
// The param becomes the add argument of mpsetupImportFile: 1 appends each selected setup even if
// its name exists, 0 replaces the saved setup of that name and appends the rest.
static menuitem s_NameConflictsItems[] = {
	LITERAL(MENUITEMTYPE_LABEL, 0, "How to resolve setups\nwith the same name", 0, nullptr),
	SEPARATOR,
	LITERAL(MENUITEMTYPE_SELECTABLE, 0, "Add\n", 1, menuhandlerImportAction),
	LITERAL(MENUITEMTYPE_SELECTABLE, 0, "Overwrite\n", 0, menuhandlerImportAction),
	END,
};
// Selection rows and the action row are all entries of this one list, told apart by index in the
// handler.
static menuitem s_ImportExportItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), menuhandlerImportOrExportSettings),
	END,
};
static menuitem s_StatusItems[] = {
	LITERAL(MENUITEMTYPE_LABEL, 0, g_StatusText, 0, nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(L_OPTIONS(347)), menuref(), nullptr),
	END,
};
static menuitem s_StatusErrorItems[] = {
	LITERAL(MENUITEMTYPE_LABEL, 0, g_StatusText, 0, nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(L_OPTIONS(347)), menuref(), nullptr),
	END,
};

menudialogdef g_ManageSettingsDialog = {MENUDIALOGTYPE_DEFAULT, menuref("Manage Settings\n"), s_ManageSettingsItems,
	nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
menudialogdef g_ManageSetupDialog = {
	MENUDIALOGTYPE_DEFAULT, menuref("Manage Setup"), s_ManageSetupItems, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
menudialogdef g_DeleteSetupDialog = {
	MENUDIALOGTYPE_DANGER, menuref("Delete Setup\n"), s_DeleteSetupItems, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
menudialogdef g_RenameSetupDialog = {
	MENUDIALOGTYPE_DEFAULT, menuref("Setup Name:\n"), s_RenameSetupItems, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
menudialogdef g_NameConflictsDialog = {MENUDIALOGTYPE_DEFAULT, menuref("Name Conflicts\n"), s_NameConflictsItems,
	nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
menudialogdef g_ImportExportDialog = {MENUDIALOGTYPE_DEFAULT, menuref(g_TitleImportExportDialog), s_ImportExportItems,
	nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr};
// The title is a language text number rather than a string, so the literal-title flag is left out.
menudialogdef g_StatusErrorDialog = {
	MENUDIALOGTYPE_DANGER, menuref(L_OPTIONS(277)), s_StatusErrorItems, nullptr, 0, nullptr};
menudialogdef g_StatusDialog = {MENUDIALOGTYPE_SUCCESS, menuref(L_OPTIONS(345)), s_StatusItems, nullptr, 0, nullptr};

namespace {

// These must match the params in s_ManageSettingsItems.
enum { OP_IMPORT = 1, OP_EXPORT = 2 };

// Zero until a list is first opened, which s_listFile treats like an export.
s32 s_Op[MAX_MENUS];
// Holds the name being edited, so the saved block stays unchanged until the rename is confirmed.
char s_RenameText[MAX_MENUS][MENUKEYBOARD_LEN];

// Falls back to menu 0 when the player number is outside the menu arrays, which keeps the indexing
// by s_player in range.
s32 s_player(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0;
}

// Returns a reference so the list handler can assign through it. The index counts from 0, unlike
// defaultsetup, which counts from 1.
s32 &s_chosen(void)
{
	return g_Menus[s_player()].scratch.mpsetup.slotindex;
}

// Import lists the loaded import file, export the saved setups; the selection bits refer to
// positions in whichever list this returns.
const mpsetupfile *s_listFile(void)
{
	return s_Op[s_player()] == OP_IMPORT ? &g_ImportMpSetupFile : &g_MpSetupFile;
}

bool s_anySelected(void)
{
	const mpsetupfile *f = s_listFile();
	// Looks at listed rows only, since mpsetupSelectAll sets the bits of all possible slots. With
	// 3 setups all toggled off, bits from 3 up are still set, yet nothing is selected.
	for (s32 i = 0; i < f->numsetups; i++) {
		if (mpsetupIsSelected(i)) {
			return true;
		}
	}
	return false;
}

/* Whether the menu player's stack shows def. */
bool s_isOpen(const menudialogdef *def)
{
	const menu *m = &g_Menus[s_player()];
	// Searches every layer and its siblings, so a dialog covered by others still counts as open.
	for (s32 i = 0; i < m->depth && i < MENU_MAX_LAYERS; i++) {
		const menulayer &layer = m->layers[i];
		for (s32 j = 0; j < layer.numsiblings && j < MENU_MAX_SIBLINGS; j++) {
			if (layer.siblings[j] && layer.siblings[j]->definition == def) {
				return true;
			}
		}
	}
	return false;
}

void s_setDefaultLabel(s32 index)
{
	// defaultsetup is the index plus one, with 0 for none: index 2 is the default when it holds 3.
	// Without the check for a negative index, -1 would match "no default".
	const bool isdefault = index >= 0 && g_MpSetupFile.defaultsetup == index + 1;
	snprintf(g_LabelSetDefault, sizeof(g_LabelSetDefault), "%s", isdefault ? "Clear Default\n" : "Set Default\n");
}

/* A block's name with a line break, for a list row. */
const char *s_rowName(const mpsetupfile *f, s32 index)
{
	// One buffer serves all rows, so the returned text lasts until the next call.
	static char row[24];
	// One byte is held back for the line break that strcat adds after the name.
	mpsetupGetBlockName(f, index, row, sizeof(row) - 1);
	strcat(row, "\n");
	return row;
}

/* After an import: the list (or the conflict choice) closes and the saved setups show again. */
void s_afterImport(s32 result)
{
	// Exactly one dialog is popped, so the caller must have either the import list or the conflict
	// choice on top.
	menuPopDialog();
	if (result != 0) {
		menuPushDialog(&g_StatusErrorDialog);
		return;
	}
	sysLogPrintf(LOG_NOTE, "MPSETUP: imported, %d setups", (s32)g_MpSetupFile.numsetups);
	// The manage dialog is normally still beneath the import list; pushing it again would stack a
	// second copy.
	if (!s_isOpen(&g_ManageSettingsDialog)) {
		menuPushDialog(&g_ManageSettingsDialog);
	}
}

// A failed export leaves the list open under the error, so the selection can be tried again; a
// successful one replaces the list with the status dialog.
void s_runAction(void)
{
	if (s_Op[s_player()] == OP_EXPORT) {
		if (mpsetupExportFile() != 0) {
			menuPushDialog(&g_StatusErrorDialog);
			return;
		}
		menuPopDialog();
		menuPushDialog(&g_StatusDialog);
		return;
	}
	// The first try asks for conflicts to be reported. That check runs before any block is copied,
	// so a conflict leaves the saved setups unchanged and the import can be run again after the
	// user's choice.
	const s32 r = mpsetupImportFile(0, 0);
	if (r == MPSETUP_IMPORT_CONFLICT) {
		// The conflict choice takes the place of the list, which keeps the single pop in
		// s_afterImport right for both ways in.
		menuPopDialog();
		menuPushDialog(&g_NameConflictsDialog);
		return;
	}
	s_afterImport(r);
}

} // namespace

extern "C" {

// [SECTION] the list and one setup

MenuItemHandlerResult menuhandlerSelectSetupHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = g_MpSetupFile.numsetups;
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 i = (s32)data->list.value;
		// Text goes back to the engine as a pointer cast to the result type; a row out of range
		// gets an empty string.
		return (uintptr_t)(i >= 0 && i < g_MpSetupFile.numsetups ? s_rowName(&g_MpSetupFile, i) : "");
	}
	case MENUOP_SET: {
		const s32 i = (s32)data->list.value;
		if (i < 0 || i >= g_MpSetupFile.numsetups) {
			break;
		}
		// The index and label are set before the push because the setup dialog's items depend on
		// both.
		s_chosen() = i;
		s_setDefaultLabel(i);
		menuPushDialog(&g_ManageSetupDialog);
		break;
	}
	case MENUOP_GETSELECTEDINDEX:
		// No row is current: the list opens with none chosen.
		data->list.value = (uintptr_t)-1;
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerSetupRename(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		char *text = s_RenameText[s_player()];
		// Loads the current name afresh each time, so text from an abandoned rename does not come
		// back.
		mpsetupGetBlockName(&g_MpSetupFile, s_chosen(), text, MENUKEYBOARD_LEN);
		menuPushDialog(&g_RenameSetupDialog);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerSetupDelete(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		// Only asks for confirmation; the setup is removed in menuhandlerDeleteSetup.
		menuPushDialog(&g_DeleteSetupDialog);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerSetupSetDefault(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		const s32 i = s_chosen();
		if (mpsetupToggleDefault(i) != 0) {
			menuPushDialog(&g_StatusErrorDialog);
		}
		// Set from g_MpSetupFile after the toggle, so the label agrees with the state in memory
		// even when writing the file failed.
		s_setDefaultLabel(i);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerDeleteSetup(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item, (void)data;
	if (operation == MENUOP_SET) {
		// The result is kept until both dialogs are popped, so an error is shown over the list and
		// is not itself popped.
		const s32 r = mpsetupDeleteAt(s_chosen());
		// The confirmation and the setup's own dialog close: the setup is gone.
		menuPopDialog();
		menuPopDialog();
		if (r != 0) {
			menuPushDialog(&g_StatusErrorDialog);
		}
	}
	return 0;
}

// The keyboard item reads its starting text from the player's buffer and writes edits back to it.
// Confirming takes the string passed with the operation, or the buffer when there is none;
// mpsetupRenameAt stores 18 bytes of it and saves the file.
MenuItemHandlerResult menuhandlerRenameSetup(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	char *text = s_RenameText[s_player()];
	switch (operation) {
	case MENUOP_GETTEXT:
		if (data && data->keyboard.string) {
			snprintf(data->keyboard.string, MENUKEYBOARD_LEN, "%s", text);
		}
		break;
	case MENUOP_SETTEXT:
		if (data && data->keyboard.string) {
			snprintf(text, MENUKEYBOARD_LEN, "%s", data->keyboard.string);
		}
		break;
	case MENUOP_SET:
		if (mpsetupRenameAt(s_chosen(), data && data->keyboard.string ? data->keyboard.string : text) != 0) {
			menuPushDialog(&g_StatusErrorDialog);
		}
		break;
	default:
		break;
	}
	return 0;
}

// [SECTION] import and export

MenuItemHandlerResult menuhandlerOpenImportExportDialog(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)data;
	if (operation != MENUOP_SET || !item) {
		return 0;
	}
	// Any param other than OP_IMPORT counts as export.
	const s32 op = item->param == OP_IMPORT ? OP_IMPORT : OP_EXPORT;
	if (op == OP_IMPORT) {
		char path[1024];
		struct stat st;
		// A missing file is caught before loading so that the user is told where to put it.
		if (!mpsetupFilePath(MPSETUPFILE_OP_IMPORT, path, sizeof(path), 0) || stat(path, &st) != 0) {
			snprintf(g_StatusText, sizeof(g_StatusText),
				"No import file found.\nPlace the file %s.bin\nNext to your %s.bin file\n", "mpsetups-ext", "mpsetups");
			menuPushDialog(&g_StatusErrorDialog);
			return 0;
		}
		// Loading into the separate import file leaves the saved setups alone, and the file's
		// default setup is not applied to the match setup, which mpsetupLoadFile does just for
		// g_MpSetupFile.
		if (mpsetupLoadFile(&g_ImportMpSetupFile, MPSETUPFILE_OP_IMPORT) != 0) {
			menuPushDialog(&g_StatusErrorDialog);
			return 0;
		}
	}
	// Set after the import file has loaded and before the push, because the list's rows, count and
	// action all depend on it.
	s_Op[s_player()] = op;
	snprintf(g_TitleImportExportDialog, sizeof(g_TitleImportExportDialog), "%s",
		op == OP_IMPORT ? "Import Settings\n" : "Export Settings\n");
	// Every row starts selected, so choosing the action row at once handles the whole list.
	mpsetupSelectAll(1);
	menuPushDialog(&g_ImportExportDialog);
	return 0;
}

MenuItemHandlerResult menuhandlerImportOrExportSettings(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	const mpsetupfile *f = s_listFile();
	const s32 n = f->numsetups;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		// Three rows follow the setups: select all, select none and the action. With 5 setups
		// there are 8 rows: 0 to 4 are setups, 5 and 6 change the selection, 7 runs the import or
		// export.
		data->list.value = (uintptr_t)(n + 3);
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 i = (s32)data->list.value;
		if (i >= 0 && i < n) {
			return (uintptr_t)s_rowName(f, i);
		}
		if (i == n) {
			return (uintptr_t) "Select All\n";
		}
		if (i == n + 1) {
			return (uintptr_t) "Select None\n";
		}
		return (uintptr_t)(s_Op[s_player()] == OP_IMPORT ? "Import\n" : "Export\n");
	}
	case MENUOP_SET: {
		const s32 i = (s32)data->list.value;
		if (i >= 0 && i < n) {
			mpsetupToggleSelected(i);
		} else if (i == n) {
			mpsetupSelectAll(1);
		} else if (i == n + 1) {
			mpsetupSelectAll(0);
		} else if (i == n + 2 && s_anySelected()) {
			// Reached only with at least one listed row selected; otherwise the action row does
			// nothing, and no empty export file is written.
			s_runAction();
		}
		break;
	}
	case MENUOP_GETSELECTEDINDEX:
		// Reports no current row, as the saved-setups list does.
		data->list.value = (uintptr_t)-1;
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerImportAction(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	if (operation == MENUOP_SET && item) {
		// The second argument skips the conflict check, since the user has just answered it;
		// without it the same conflict would be returned again. The selection made in the import
		// list still applies.
		s_afterImport(mpsetupImportFile(item->param ? 1 : 0, 1));
	}
	return 0;
}

} // extern "C"
