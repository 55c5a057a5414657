/*
 * The file manager's console dialogs: the file operations menu, the copy
 * and delete lists with the in-use and confirm dialogs, the save-location
 * choice, the duplicate-name and rename dialogs, and the pak chooser with
 * its notes editor.
 *
 * The copy and delete lists read file list 0 (opening either from the
 * operations menu recreates it for the chosen type); the delete list opened
 * to make room for a save reads list listnum instead. Closing a list puts
 * list 0 back on game files, which the file-select dialog beneath reads.
 *
 * The pak chooser lowers the pak poll interval while open and, on closing,
 * queues every controller pak whose notes were changed for a new check,
 * except on the boot pak stage.
 *
 * Names compare as the lists show them (the stored name decoded, ten
 * characters) and in any case. A copy chosen from the copy list is carried
 * out into the game pak's free slot like every other save of this system.
 *
 * Index:
 *   [SECTION] operations, copy and delete
 *   [SECTION] save location and names
 *   [SECTION] pak chooser and notes editor
 */
#include <string.h>
#include <strings.h>

#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/menuformat.h"
#include "game/mplayer.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "game/savebuffer.h"
#include "lib/joy.h"
#include "lib/vars.h"

#define BOOTPAK_STAGE 0x5b
#define COPY_LIST 0
#define NAME_MAX 16
#define NUM_NOTES 16

namespace {

/* One text at a time, valid until the next provider call. */
char s_Text[300];

filelist *s_list(s32 listnum)
{
	// Null covers both a number out of range and a list not yet created, so callers need one test.
	return listnum >= 0 && listnum < FILELIST_MAX ? g_FileLists[listnum] : nullptr;
}

s32 s_param(const menuitem *item)
{
	return item ? item->param : 0;
}

/* A stored name as the lists show it, without its line end. */
void s_storedName(const filelistfile *file, char *dst, u32 dstsize)
{
	func0f0d564c((const u8 *)file->name, sizeof(file->name), dst, dstsize, 0);
}

/* The text the rename dialog edits for this subject; null where none is kept. */
char *s_subjectName(u32 *size)
{
	filemgrdata *fm = filemgrData();
	// The subject is the context given to filemgrPushSelectLocationDialog(): 0 the agent, 1-3 a
	// copy, 6 a player file, and from 9 up an operation plus 9. Operation 7, writing a copied
	// setup, is therefore 16 and uses fm->filename.
	const u8 s = fm->renamesubject;
	if (s == 0 || (s >= 9 && s <= 11)) {
		*size = sizeof(g_GameFile.name);
		return g_GameFile.name;
	}
	if ((s >= 1 && s <= 4) || (s >= 15 && s <= 17)) {
		*size = sizeof(fm->filename);
		return fm->filename;
	}
	if (s == 6 || s == 12) {
		// A new player file is the menu player's; a repeated save keeps the player it was for.
		mpchrconfig *c = mpParticipantConfig(s == 6 ? g_MpPlayerNum : fm->mpplayernum);
		if (c) {
			*size = sizeof(c->name);
			return c->name;
		}
	}
	// Setups (7, 13) keep no name here: their saves write nothing.
	*size = 0;
	return nullptr;
}

/* Copies a name without its line end. */
void s_plainName(const char *src, char *dst, u32 dstsize)
{
	// A null source gives an empty name. The terminator is written in every case, so dstsize must
	// be at least 1; a longer name is cut to dstsize - 1 characters.
	u32 n = 0;
	for (; src && src[n] && src[n] != '\n' && n + 1 < dstsize; n++) {
		dst[n] = src[n];
	}
	dst[n] = '\0';
}

} // namespace

extern "C" {

// Null until a note table is available; the note handlers and texts below all test it before use.
struct pakdata *g_EditingPak;

// [SECTION] operations, copy and delete

MenuItemHandlerResult filemgrGetDeviceNameOrStartIndex(s32 listnum, s32 operation, s32 optionindex)
{
	// Turns the menu's group number, which counts only devices that have files, into a display
	// position. With start indexes 0, -1, 3, -1, -1, group 1 is position 2: its name is that of
	// device 1 and its start index is 3.
	const filelist *l = s_list(listnum);
	for (s32 pos = 0, seen = 0; l && pos < 5; pos++) {
		// The order of the two tests matters: seen advances only for positions that hold files.
		if (l->devicestartindexes[pos] < 0 || seen++ != optionindex) {
			continue;
		}
		if (operation == MENUOP_GETOPTGROUPTEXT) {
			// Groups run in device order 4, 0-3.
			return (MenuItemHandlerResult)filemgrGetDeviceName(pos == 0 ? PAK_EEPROM : pos - 1);
		}
		// The one return type carries a text pointer or a number depending on the operation;
		// callers must read it according to the operation they passed.
		return (MenuItemHandlerResult)l->devicestartindexes[pos];
	}
	// No such group or no list: a null text, or start index 0.
	return 0;
}

s32 filemgrIsFileInUse(const filelistfile *file)
{
	// A zero serial in g_GameFileGuid matches no file, so an unset guid does not block a deletion.
	return file && g_GameFileGuid.deviceserial != 0 && file->fileid == g_GameFileGuid.fileid &&
		file->deviceserial == g_GameFileGuid.deviceserial;
}

void filemgrPushDeleteFileDialog(s32 listnum)
{
	// Set before the push, because the delete list's handler finds its list through listnum.
	filemgrData()->listnum = (u8)listnum;
	menuPushDialog(&g_FilemgrDeleteMenuDialog);
}

static void s_openCopyOrDelete(const menuitem *item, bool isdelete)
{
	filemgrdata *fm = filemgrData();
	const s32 type = s_param(item);
	// Stored one higher so that 0 can mean that no copy or delete is under way.
	fm->filetypeplusone = (u32)type + 1;
	// Switches list 0 to the chosen type; its entries follow on the next tick.
	filelistCreate(COPY_LIST, (u32)type);
	if (isdelete) {
		// Not a subject s_subjectName() knows, so no name is tied to a deletion.
		fm->renamesubject = 255;
		filemgrPushDeleteFileDialog(COPY_LIST);
	} else {
		menuPushDialog(&g_FilemgrCopyMenuDialog);
	}
}

MenuItemHandlerResult filemgrOpenCopyFileMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	if (operation == MENUOP_SET) {
		s_openCopyOrDelete(item, false);
	}
	return 0;
}

MenuItemHandlerResult filemgrOpenDeleteFileMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)data;
	if (operation == MENUOP_SET) {
		s_openCopyOrDelete(item, true);
	}
	return 0;
}

static void s_chooseToCopy(filelistfile *file)
{
	filemgrdata *fm = filemgrData();
	// Without a copy in progress there is no type to copy as.
	if (fm->filetypeplusone < 1 || fm->filetypeplusone > 3) {
		return;
	}
	g_FilemgrFileToCopy.fileid = file->fileid;
	g_FilemgrFileToCopy.deviceserial = file->deviceserial;
	// The shown form of the name is kept, because the duplicate check compares it and the rename
	// dialog edits it.
	s_storedName(file, fm->filename, sizeof(fm->filename));
	// For a player file filetypeplusone is 3: context 3 selects read code 106, and type 2 finds or
	// creates the list with the free slot.
	filemgrPushSelectLocationDialog((s32)fm->filetypeplusone, fm->filetypeplusone - 1);
}

static void s_chooseToDelete(filelist *l, filelistfile *file)
{
	// The loaded game is refused before anything is recorded, so an earlier choice in
	// g_FilemgrFileToDelete is left as it was.
	if (filemgrIsFileInUse(file)) {
		menuPushDialog(&g_FilemgrFileInUseMenuDialog);
		return;
	}
	filemgrdata *fm = filemgrData();
	fm->filetodelete = file;
	fm->filetypetodelete = l->filetype;
	// The guid is copied out because file points into the list, whose entries are overwritten at
	// each rebuild. The deletion itself works from this copy.
	g_FilemgrFileToDelete.fileid = file->fileid;
	g_FilemgrFileToDelete.deviceserial = file->deviceserial;
	menuPushDialog(&g_FilemgrConfirmDeleteMenuDialog);
}

MenuItemHandlerResult filemgrFileToCopyOrDeleteListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data, s32 isdelete)
{
	(void)item;
	if (!data) {
		return 0;
	}
	// The delete list may belong to a save that needs room, so its number comes from listnum; the
	// copy list is fixed to list 0.
	const s32 listnum = isdelete ? filemgrData()->listnum : COPY_LIST;
	filelist *l = s_list(listnum);
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)(l ? l->numfiles : 0);
		break;
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = (uintptr_t)(l ? l->numdevices : 0);
		break;
	case MENUOP_GETOPTGROUPTEXT:
		// The text goes back as the return value, unlike the counts and the start index, which are
		// written into data.
		return filemgrGetDeviceNameOrStartIndex(listnum, operation, (s32)data->list.value);
	case MENUOP_GETGROUPSTARTINDEX:
		data->list.groupstartindex = (s32)filemgrGetDeviceNameOrStartIndex(listnum, operation, (s32)data->list.value);
		break;
	case MENUOP_GETLINEHEIGHT:
		data->list.value = 11;
		break;
	case MENUOP_SET: {
		const uintptr_t i = data->list.value;
		// The list can have shrunk since it was drawn, so the index is checked against the present
		// count. Being unsigned, the comparison also rejects a negative value.
		if (!l || i >= (uintptr_t)l->numfiles) {
			break;
		}
		if (isdelete) {
			s_chooseToDelete(l, &l->files[i]);
		} else {
			s_chooseToCopy(&l->files[i]);
		}
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult filemgrFileToCopyListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	return filemgrFileToCopyOrDeleteListMenuHandler(operation, item, data, 0);
}

MenuItemHandlerResult filemgrFileToDeleteListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	return filemgrFileToCopyOrDeleteListMenuHandler(operation, item, data, 1);
}

MenuItemHandlerResult filemgrConfirmDeleteMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The confirm dialog goes first; popping it after the deletion would remove the error
		// dialog that a failed deletion pushes.
		menuPopDialog();
		filemgrDeleteCurrentFile();
	}
	return 0;
}

MenuDialogHandlerResult filemgrCopyOrDeleteListMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGCLOSE) {
		filemgrdata *fm = filemgrData();
		// A deletion made to free room leaves list 0 alone and keeps filetypeplusone, since the
		// save is still waiting on them; only the flag is used up. An ordinary close ends the copy
		// or delete.
		if (fm->isdeletingforsave) {
			fm->isdeletingforsave = 0;
		} else {
			filelistCreate(COPY_LIST, FILETYPE_GAME);
			fm->filetypeplusone = 0;
		}
	}
	return 0;
}

#define SELECT(text, fn) menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, (text), 0, (fn))
#define SELECTP(param, text, fn) menuitem(MENUITEMTYPE_SELECTABLE, (param), 0, (text), 0, (fn))
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

// The param of the first four items is the file type, which s_openCopyOrDelete() reads to set up
// list 0.
static menuitem s_OperationsItems[] = {
	SELECTP(FILETYPE_GAME, 0, filemgrOpenCopyFileMenuHandler),
	SELECTP(FILETYPE_MPPLAYER, 0, filemgrOpenCopyFileMenuHandler),
	SELECTP(FILETYPE_GAME, 0, filemgrOpenDeleteFileMenuHandler),
	SELECTP(FILETYPE_MPPLAYER, 0, filemgrOpenDeleteFileMenuHandler),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, 22118, 0, &g_PakChoosePakMenuDialog),
	END,
};

static menuitem s_CopyItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_HANDLER_LINEHEIGHT, 0, 0, filemgrFileToCopyListMenuHandler),
	END,
};

static menuitem s_DeleteItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_HANDLER_LINEHEIGHT, 0, 0, filemgrFileToDeleteListMenuHandler),
	END,
};

static menuitem s_FileInUseItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, 0, 0, nullptr),
	END,
};

static menuitem s_ConfirmDeleteItems[] = {
	SELECT(22398, filemgrConfirmDeleteMenuHandler),
	END,
};

menudialogdef g_FilemgrOperationsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 0, s_OperationsItems, nullptr, 0, nullptr};
menudialogdef g_FilemgrCopyMenuDialog = {MENUDIALOGTYPE_DEFAULT, 0, s_CopyItems, filemgrCopyOrDeleteListMenuDialog, 0,
	nullptr};
menudialogdef g_FilemgrDeleteMenuDialog = {MENUDIALOGTYPE_DEFAULT, 0, s_DeleteItems, filemgrCopyOrDeleteListMenuDialog,
	0, nullptr};
menudialogdef g_FilemgrFileInUseMenuDialog = {MENUDIALOGTYPE_DANGER, 0, s_FileInUseItems, nullptr, 0, nullptr};
menudialogdef g_FilemgrConfirmDeleteMenuDialog = {MENUDIALOGTYPE_DANGER, 0, s_ConfirmDeleteItems, nullptr, 0,
	nullptr};

// [SECTION] save location and names

s32 filemgrIsNameAvailable(s32 device)
{
	filemgrdata *fm = filemgrData();
	const filelist *l = s_list(fm->listnum);
	u32 size = 0;
	const char *subject = s_subjectName(&size);
	// With nothing to compare, the name counts as available. That covers setups, which keep no
	// name here, so they do not raise the duplicate dialog.
	if (!l || !subject || device < 0 || device >= PAK_NUM_DEVICES) {
		return 1;
	}
	char want[NAME_MAX];
	s_plainName(subject, want, sizeof(want));
	const u16 serial = pakGetSerial((s8)device);
	for (s32 i = 0; i < l->numfiles; i++) {
		// The list spans all devices but a name has to be unique on the target device only, so
		// files with other serials are passed over.
		if (l->files[i].deviceserial != serial) {
			continue;
		}
		char have[NAME_MAX];
		s_storedName(&l->files[i], have, sizeof(have));
		// "Alpha" and "ALPHA" count as the same name.
		if (strcasecmp(have, want) == 0) {
			return 0;
		}
	}
	return 1;
}

char *filemgrMenuTextLocationName2(struct menuitem *item)
{
	// A missing item becomes an out-of-range device, which takes the same path as an unusable one.
	const s32 device = item ? item->param : PAK_NUM_DEVICES;
	const filelist *l = s_list(filemgrData()->listnum);
	// Negative spacesfree is set by filelistUpdate() when the device could not be read, so the
	// placeholder text replaces the device name.
	if (!l || device >= PAK_NUM_DEVICES || l->spacesfree[device] < 0) {
		return langGet(22020);
	}
	return filemgrGetDeviceName(device);
}

char *filemgrMenuTextSaveLocationSpaces(struct menuitem *item)
{
	const s32 device = item ? item->param : PAK_NUM_DEVICES;
	const filelist *l = s_list(filemgrData()->listnum);
	// Three outcomes: a bare line end for a device that could not be read, a fixed text for a full
	// one, and otherwise the number of spaces.
	if (!l || device >= PAK_NUM_DEVICES || l->spacesfree[device] < 0) {
		strcpy(s_Text, "\n");
		return s_Text;
	}
	if (l->spacesfree[device] == 0) {
		return langGet(22388);
	}
	const menufmtarg arg = menuFmtInt(l->spacesfree[device]);
	menuFormat(s_Text, sizeof(s_Text), "%d", &arg, 1);
	return s_Text;
}

MenuItemHandlerResult filemgrSelectLocationMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)data;
	const s32 device = s_param(item);
	if (operation == MENUOP_CHECKDISABLED) {
		const filelist *l = s_list(filemgrData()->listnum);
		// Disabled at 0 as well as below it: without a free slot the device's guid names no file
		// to save into.
		return !l || device >= PAK_NUM_DEVICES || l->spacesfree[device] <= 0;
	}
	if (operation == MENUOP_SET && device < PAK_NUM_DEVICES) {
		// filemgrSaveToDevice() takes its target from device2, and so does the retry after a
		// rename.
		filemgrData()->device2 = (u8)device;
		filemgrSaveToDevice();
	}
	return 0;
}

MenuItemHandlerResult filemgrDeleteFilesForSaveMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// Raised before the list opens, so that closing the list returns to the save without
		// turning list 0 back to game files.
		filemgrData()->isdeletingforsave = 1;
		filemgrPushDeleteFileDialog(filemgrData()->listnum);
	}
	return 0;
}

MenuItemHandlerResult filemgrCancelSaveMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		menuPopDialog();
	}
	return 0;
}

/* Back past the location choice the duplicate name came from. */
MenuItemHandlerResult filemgrDuplicateNameCancelMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		menuPopDialog();
		menuPopDialog();
	}
	return 0;
}

MenuItemHandlerResult filemgrConfirmRenameMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	u32 size = 0;
	// Looked up on every operation, because the subject decides which field is edited. It is null
	// for subjects without a name, and size is then 0.
	char *name = s_subjectName(&size);
	switch (operation) {
	case MENUOP_GETTEXT:
		if (data && data->keyboard.string) {
			// Copies at most the edited field's size into the keyboard buffer. The 1 stands in for
			// a size of 0, so that a missing name still produces an empty, terminated string.
			s_plainName(name, data->keyboard.string, size ? size : 1);
		}
		break;
	case MENUOP_SETTEXT:
		if (data && data->keyboard.string && name) {
			// Player names keep their line end inside the field.
			const bool lineend = filemgrData()->renamesubject == 6 || filemgrData()->renamesubject == 12;
			// One byte is held back for the line end added below. In a 15-byte field room is 14,
			// so at most 13 characters, the line end and the terminator fill it exactly.
			const u32 room = lineend ? size - 1 : size;
			// Clears the whole field first, so a shorter name leaves no remains of the old one
			// behind its terminator.
			memset(name, 0, size);
			s_plainName(data->keyboard.string, name, room);
			if (lineend) {
				strcat(name, "\n");
			}
		}
		break;
	case MENUOP_SET:
		// Checks the new name and then saves; if it is taken as well, the duplicate dialog comes
		// up again.
		filemgrSaveToDevice();
		break;
	default:
		break;
	}
	return 0;
}

// The device number travels as the item's param, from which the name, the spaces and the handler
// all work.
#define LOCATION(device)                                                                                     \
	menuitem(MENUITEMTYPE_SELECTABLE, (device), 0, filemgrMenuTextLocationName2, filemgrMenuTextSaveLocationSpaces, \
		filemgrSelectLocationMenuHandler)

static menuitem s_SelectLocationItems[] = {
	LOCATION(4),
	LOCATION(0),
	LOCATION(1),
	LOCATION(2),
	LOCATION(3),
	SELECT(22386, filemgrDeleteFilesForSaveMenuHandler),
	SELECT(22387, filemgrCancelSaveMenuHandler),
	END,
};

static menuitem s_DuplicateNameItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, 21730, 0, &g_FilemgrRenameMenuDialog),
	SELECT(21732, filemgrDuplicateNameCancelMenuHandler),
	END,
};

static menuitem s_RenameItems[] = {
	menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, 0, 0, filemgrConfirmRenameMenuHandler),
	END,
};

menudialogdef g_FilemgrSelectLocationMenuDialog = {MENUDIALOGTYPE_DEFAULT, 0, s_SelectLocationItems, nullptr, 0,
	nullptr};
menudialogdef g_FilemgrDuplicateNameMenuDialog = {MENUDIALOGTYPE_DANGER, 0, s_DuplicateNameItems, nullptr, 0,
	nullptr};
menudialogdef g_FilemgrRenameMenuDialog = {MENUDIALOGTYPE_DEFAULT, 0, s_RenameItems, nullptr, 0, nullptr};

// [SECTION] pak chooser and notes editor

// The notes editor shows g_EditingPak, which stays null (the texts without a pak) until a note
// table is read into it.

static s32 s_editingDevice(void)
{
	// The device chosen in pakSelectionMenuHandler(), which sets it before the notes dialog opens.
	return (s32)filemgrData()->device;
}

MenuItemHandlerResult pakSelectionMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	const s32 device = s_param(item);
	if (operation == MENUOP_CHECKDISABLED) {
		// Asked each time the menu checks the item, so a pak that stops being usable becomes
		// unselectable while the chooser is open.
		return !mempakIsOkay((s8)device);
	}
	if (operation == MENUOP_SET) {
		filemgrData()->device = (u32)device;
		menuPushDialog(&g_PakGameNotesMenuDialog);
	}
	return 0;
}

MenuDialogHandlerResult pakChoosePakMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	filemgrdata *fm = filemgrData();
	if (operation == MENUOP_DIALOGOPEN) {
		joySetPfsPollInterval(3);
		// Marks from an earlier visit are dropped; from here on, pakDeleteGameNoteMenuHandler()
		// sets a bit for each pak it is used on.
		fm->pakrecheckbits = 0;
	} else if (operation == MENUOP_DIALOGCLOSE) {
		if (g_Vars.stagenum != BOOTPAK_STAGE) {
			for (s32 pak = 0; pak < 4; pak++) {
				if (fm->pakrecheckbits & (1u << pak)) {
					// The low four bits are replaced by 8 and bit pak + 8 is added, keeping the
					// bits of other paks. Starting from 0, pak 0 gives 0x108 and pak 2 after it
					// gives 0x508.
					g_Vars.pakstocheck = (u16)((g_Vars.pakstocheck & ~0xf) | 8 | (1 << (pak + 8)));
				}
			}
		}
		joySetDefaultPfsPollInterval();
	}
	return 0;
}

MenuItemHandlerResult pakGameNoteListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	if (!data) {
		return 0;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		// All 16 rows are counted, used or not, so a row number is also the index into the note
		// table.
		data->list.value = NUM_NOTES;
		break;
	case MENUOP_GETLINEHEIGHT:
		data->list.value = 11;
		break;
	case MENUOP_SET: {
		const uintptr_t i = data->list.value;
		// An empty row does nothing. The index is stored before the dialog opens, because the
		// delete handler reads it from there.
		if (g_EditingPak && i < NUM_NOTES && g_EditingPak->notesinuse[i]) {
			filemgrData()->noteindex = (u32)i;
			menuPushDialog(&g_PakDeleteNoteMenuDialog);
		}
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult pakDeleteGameNoteMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	filemgrdata *fm = filemgrData();
	const s32 device = s_editingDevice();
	if (device < PAK_NUM_DEVICES) {
		// Marked before the deletion is tried, so the pak is also checked again when the deletion
		// fails.
		fm->pakrecheckbits |= 1u << device;
	}
	// Popped before the attempt, so that an error dialog pushed below stays on top.
	menuPopDialog();
	// Starts as a failure: without a note table, or with an index or device out of range, the
	// player gets the error instead of silence.
	s32 r = 1;
	if (g_EditingPak && fm->noteindex < NUM_NOTES && device < PAK_NUM_DEVICES) {
		const paknotestate *note = &g_EditingPak->notes[fm->noteindex];
		// The note is identified to the pak layer by its codes and names, taken from the table
		// read earlier, and not by its row.
		r = pakDeleteGameNote((s8)device, note->company_code, note->game_code, (const u8 *)note->game_name,
			(const u8 *)note->ext_name);
	}
	if (r != 0) {
		fm->device1 = (u8)(device < PAK_NUM_DEVICES ? device : 5);
		filemgrPushErrorDialog(8);
	}
	return 0;
}

static char *s_pages(s32 withpak, s32 without, s32 count)
{
	// Without a pak the second text is shown as it stands and the count is not used.
	if (!g_EditingPak) {
		return langGet(without);
	}
	const menufmtarg arg = menuFmtInt(count);
	menuFormat(s_Text, sizeof(s_Text), langGet(withpak), &arg, 1);
	return s_Text;
}

char *pakMenuTextPagesFree(struct menuitem *item)
{
	(void)item;
	// The count is worked out before s_pages() makes its own null test, so the pointer has to be
	// tested here as well.
	return s_pages(22411, 22410, g_EditingPak ? g_EditingPak->pagesfree : 0);
}

char *pakMenuTextPagesUsed(struct menuitem *item)
{
	(void)item;
	return s_pages(22413, 22412, g_EditingPak ? g_EditingPak->pagesused : 0);
}

char *pakMenuTextStatusMessage(struct menuitem *item)
{
	(void)item;
	bool ours = false;
	bool slotfree = false;
	// Looks for two things in one pass: a note with this game's codes, and an unused note slot.
	// With no pak the loop does not run and both stay false.
	for (s32 i = 0; g_EditingPak && i < NUM_NOTES; i++) {
		const paknotestate *n = &g_EditingPak->notes[i];
		if (!g_EditingPak->notesinuse[i]) {
			slotfree = true;
		} else if (n->company_code == PAK_COMPANY_CODE && n->game_code == (u32)PAK_GAME_CODE) {
			ours = true;
		}
	}
	if (ours) {
		return langGet(22414);
	}
	// A new note needs both a free slot and at least 28 free pages. With 28 pages free but all 16
	// notes in use the answer is 22416, as it is without a pak.
	return langGet(g_EditingPak && g_EditingPak->pagesfree > 27 && slotfree ? 22415 : 22416);
}

// The param is the controller pak's device number; the game pak, device 4, has no notes and is not
// listed.
static menuitem s_ChoosePakItems[] = {
	SELECTP(0, 22128, pakSelectionMenuHandler),
	SELECTP(1, 22129, pakSelectionMenuHandler),
	SELECTP(2, 22130, pakSelectionMenuHandler),
	SELECTP(3, 22131, pakSelectionMenuHandler),
	END,
};

static menuitem s_GameNotesItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_HANDLER_LINEHEIGHT, 0, 0, pakGameNoteListMenuHandler),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, pakMenuTextPagesFree, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, pakMenuTextPagesUsed, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, pakMenuTextStatusMessage, 0, nullptr),
	END,
};

static menuitem s_DeleteNoteItems[] = {
	SELECT(0, pakDeleteGameNoteMenuHandler),
	END,
};

menudialogdef g_PakChoosePakMenuDialog = {MENUDIALOGTYPE_DEFAULT, 0, s_ChoosePakItems, pakChoosePakMenuDialog, 0,
	nullptr};
menudialogdef g_PakGameNotesMenuDialog = {MENUDIALOGTYPE_DEFAULT, 0, s_GameNotesItems, nullptr, 0, nullptr};
menudialogdef g_PakDeleteNoteMenuDialog = {MENUDIALOGTYPE_DANGER, 0, s_DeleteNoteItems, nullptr, 0, nullptr};

} // extern "C"
