/*
 * The file manager's operations: one save or load per player, named by its
 * fileguid, on the device whose file system carries that serial; success
 * follow-ups, retry by context, the failure dialogs and deletion.
 *
 * A failed load deletes the file only when the pak layer calls it damaged;
 * device, readiness and EEPROM failures keep it. Every deletion and failure
 * is logged with the file id and the result code.
 */
#include "game/filemgr.h"

#include <stdio.h>
#include <string.h>

#include "game/bossfile.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/menurender.h"
#include "game/menusvc.h"
#include "game/mplayer.h"
#include "game/pak.h"
#include "lib/vars.h"
#include "system.h"

extern "C" {

// Filled when a file is picked in the delete list and read after the confirmation, so the choice
// does not depend on the list staying unchanged in between.
fileguid g_FilemgrFileToDelete;
fileguid g_FilemgrFileToCopy;
// Body sizes in bytes, indexed by list type. Copies read this many bytes into s_CopyBuffer, so a
// size that a copy uses must stay within the buffer's 1200.
const u32 g_FileTypeSizes[4] = {160, 49, 78, 1184};

} // extern "C"

namespace {

filemgrdata s_Fm[MAX_MENUS];
/* Where a copied body goes (codes 104-106 read it, 6-8 write it). */
fileguid s_CopyTarget;
// One buffer for all players, filled by a read operation and kept until the write succeeds or is
// given up, so a failed write can be retried without reading the source again.
u8 s_CopyBuffer[1200];

bool s_isLoad(s32 op)
{
	return op >= 100;
}

/* A result by which the pak layer says the file itself is damaged. */
bool s_isDamaged(s32 result)
{
	// filemgrEraseCorruptFile() deletes the file for exactly these codes, so adding one here makes
	// another kind of load failure cost the player the file.
	return result == PAKERR_HEADERCRC || result == PAKERR_BODYCRC || result == PAKERR_BADHEADER ||
		result == PAKERR_INCOMPLETE;
}

u32 s_pakTypeOf(s32 listtype)
{
	static const u32 types[] = {PAKFILETYPE_GAM, PAKFILETYPE_MPG, PAKFILETYPE_MPP, PAKFILETYPE_CAM};
	// A type outside 0-3 gives 0 instead of reading past the table.
	return listtype >= 0 && listtype < 4 ? types[listtype] : 0;
}

void s_refreshAllLists(void)
{
	for (filelist *l : g_FileLists) {
		if (l) {
			// A countdown of 1 makes the next filelistsTick() rebuild the list; nothing is read
			// from the paks here.
			l->timeuntilupdate = 1;
		}
	}
}

void s_clearBanner(void)
{
	menuSetBanner(-1, 0);
}

} // namespace

// The text argument takes either a language text number or a function that returns the text.
#define LABEL(text, flags, fn) menuitem(MENUITEMTYPE_LABEL, 0, (flags), (text), 0, (fn))
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)
#define SELECT(text, flags, fn) menuitem(MENUITEMTYPE_SELECTABLE, 0, (flags), (text), 0, (fn))
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

extern "C" {

// Shown after a failed save. The operation, its guid and any copied body stay in place beneath it,
// which is what the retry and save-elsewhere items work from.
static menuitem s_SaveErrorItems[] = {
	LABEL(filemgrMenuTextDeviceName, MENUITEMFLAG_LESSHEIGHT, nullptr),
	LABEL(22364, 0, nullptr),
	SELECT(22365, 0, filemgrRetrySaveMenuHandler),
	SELECT(22366, 0, filemgrSaveElsewhereYesMenuHandler),
	SELECT(22367, 0, filemgrCancelSave2MenuHandler),
	END,
};

static menuitem s_SaveElsewhereItems[] = {
	LABEL(22376, 0, nullptr),
	SELECT(22377, 0, filemgrSaveElsewhereYesMenuHandler),
	SELECT(22378, 0, filemgrCancelSave2MenuHandler),
	END,
};

// Offers no retry, because it is pushed after a damaged file has been sent for deletion.
static menuitem s_FileLostItems[] = {
	LABEL(filemgrMenuTextDeviceName, MENUITEMFLAG_LESSHEIGHT, nullptr),
	LABEL(21746, 0, nullptr),
	SELECT(22370, 0, filemgrAcknowledgeFileLostMenuHandler),
	END,
};

static menuitem s_PakNotOriginalItems[] = {
	LABEL(filemgrMenuTextInsertOriginalPak, 0, nullptr),
	SELECT(22381, 0, filemgrReinsertedOkMenuHandler),
	SELECT(22382, 0, filemgrReinsertedCancelMenuHandler),
	END,
};

static menuitem s_ErrorItems[] = {
	LABEL(filemgrMenuTextDeviceName, MENUITEMFLAG_LESSHEIGHT, nullptr),
	LABEL(filemgrMenuTextFailReason, 0, nullptr),
	SEPARATOR,
	SELECT(22337, MENUITEMFLAG_SELECT_CLOSES_DIALOG, nullptr),
	END,
};

static menuitem s_SavedItems[] = {
	LABEL(22362, 0, nullptr),
	SELECT(22363, MENUITEMFLAG_SELECT_CLOSES_DIALOG, nullptr),
	END,
};

menudialogdef g_FilemgrSaveErrorMenuDialog = {MENUDIALOGTYPE_DANGER, filemgrMenuTextErrorTitle, s_SaveErrorItems,
	nullptr, MENUDIALOGFLAG_IGNOREBACK | MENUDIALOGFLAG_NOBANNER, nullptr};
menudialogdef g_FilemgrSaveElsewhereMenuDialog = {MENUDIALOGTYPE_DANGER, 22375, s_SaveElsewhereItems, nullptr,
	MENUDIALOGFLAG_IGNOREBACK | MENUDIALOGFLAG_NOBANNER, nullptr};
menudialogdef g_FilemgrFileLostMenuDialog = {MENUDIALOGTYPE_DANGER, filemgrMenuTextErrorTitle, s_FileLostItems,
	nullptr, MENUDIALOGFLAG_IGNOREBACK | MENUDIALOGFLAG_NOBANNER, nullptr};
menudialogdef g_PakNotOriginalMenuDialog = {MENUDIALOGTYPE_DANGER, filemgrMenuTextErrorTitle, s_PakNotOriginalItems,
	nullptr, MENUDIALOGFLAG_IGNOREBACK | MENUDIALOGFLAG_NOBANNER, nullptr};
menudialogdef g_FilemgrErrorMenuDialog = {MENUDIALOGTYPE_DANGER, 22336, s_ErrorItems, nullptr,
	MENUDIALOGFLAG_NOBANNER, nullptr};
menudialogdef g_FilemgrFileSavedMenuDialog = {MENUDIALOGTYPE_SUCCESS, 22361, s_SavedItems, nullptr,
	MENUDIALOGFLAG_NOBANNER, nullptr};

filemgrdata *filemgrData(void)
{
	// A player number outside the array falls back to the first record, so callers may use the
	// result without a null test.
	return &s_Fm[g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0];
}

// Sets the device whose name the error dialogs show. When no pak carries the serial the value is
// 5, which filemgrGetDeviceName() maps to its last text.
void filemgrSetDevice1BySerial(s32 serial)
{
	const s32 device = pakFindBySerial(serial);
	filemgrData()->device1 = (u8)(device >= 0 && device < PAK_NUM_DEVICES ? device : 5);
}

void filemgrPushErrorDialog(u16 errnum)
{
	// Must be set before the dialog is pushed: its label adds the number to 22338, so error 2
	// shows text 22340.
	filemgrData()->errnum = errnum;
	menuPushDialog(&g_FilemgrErrorMenuDialog);
}

/* Runs the operation in progress on the device; the pak layer's result (0 success). */
static s32 s_perform(s32 device)
{
	filemgrdata *fm = filemgrData();
	const s32 op = fm->fileop;
	const u16 serial = (u16)fm->deviceserial;
	s32 r = 0;
	switch (op) {
	case FILEOP_SAVE_GAME_000:
	case FILEOP_SAVE_GAME_001:
	case FILEOP_SAVE_GAME_002:
		// The save routines report only success or failure, and the reason is taken from this
		// global. Clearing it first keeps a code left by an earlier operation from being taken for
		// this one's.
		g_FilemgrLastPakError = PAKERR_OK;
		r = gamefileSave(device, (s32)fm->fileid, serial) == 0 ? 0 : g_FilemgrLastPakError;
		break;
	case FILEOP_SAVE_MPPLAYER:
		g_FilemgrLastPakError = PAKERR_OK;
		r = mpplayerfileSave(fm->mpplayernum, device, (s32)fm->fileid, serial) == 0 ? 0 : g_FilemgrLastPakError;
		break;
	case FILEOP_WRITE_GAME:
	case FILEOP_WRITE_MPSETUP:
	case FILEOP_WRITE_MPPLAYER: {
		// The write codes run in list-type order: operation 7 gives type 1, which s_pakTypeOf()
		// turns into PAKFILETYPE_MPG.
		const s32 type = op - FILEOP_WRITE_GAME;
		r = pakSaveAtGuid((s8)device, (s32)fm->fileid, (s32)s_pakTypeOf(type), s_CopyBuffer, nullptr, nullptr);
		// Asked for whatever the result, so the next tick reads the lists of this type again after
		// a failed write too.
		g_FilelistRefreshRequests[type] = 1;
		break;
	}
	case FILEOP_LOAD_GAME:
		g_FilemgrLastPakError = PAKERR_OK;
		r = gamefileLoad(device) == 0 ? 0 : g_FilemgrLastPakError;
		break;
	case FILEOP_LOAD_MPPLAYER:
		g_FilemgrLastPakError = PAKERR_OK;
		r = mpplayerfileLoad(fm->mpplayernum, device, (s32)fm->fileid, serial) == 0 ? 0 : g_FilemgrLastPakError;
		break;
	case FILEOP_READ_GAME:
	case FILEOP_READ_MPSETUP:
	case FILEOP_READ_MPPLAYER: {
		const s32 type = op - FILEOP_READ_GAME;
		// Bodies differ in length by type; zeroing the whole buffer keeps the tail of an earlier,
		// longer copy out of this one.
		memset(s_CopyBuffer, 0, sizeof(s_CopyBuffer));
		r = pakReadBodyAtGuid((s8)device, (s32)fm->fileid, s_CopyBuffer, 0, g_FileTypeSizes[type]);
		break;
	}
	default:
		break;
	}
	// A failure never reads as success, even when the layer below gave no code.
	if (r == 0 && (op <= FILEOP_SAVE_GAME_002 || op == FILEOP_LOAD_GAME) && g_FilemgrLastPakError != PAKERR_OK) {
		r = g_FilemgrLastPakError;
	}
	// Kept after the return because filemgrEraseCorruptFile() decides from this global whether the
	// file is damaged.
	g_FilemgrLastPakError = r;
	return r;
}

// Runs the operation in progress once and returns its own result. After a successful read the
// write of the copy runs inside this call, and a failure of that write is reported by the inner
// filemgrSaveOrLoad(), not through this return value.
s32 filemgrAttemptOperation(s32 device, s32 closeonsuccess)
{
	filemgrdata *fm = filemgrData();
	// Both values are taken before the operation runs, because a successful read starts a write
	// from filemgrHandleSuccess() and so changes fileop and isretryingsave in the same record.
	const bool showsaved = (fm->isretryingsave & 1) || fm->fileop == FILEOP_SAVE_GAME_002;
	const s32 op = fm->fileop;
	const s32 r = s_perform(device);
	// The dialog is closed before the success follow-ups, which can push dialogs of their own;
	// closing later could take one of those away instead.
	if (r == 0 && closeonsuccess) {
		menuCloseDialog();
	}
	if (r == 0) {
		filemgrHandleSuccess();
		// A first save passes silently unless it is FILEOP_SAVE_GAME_002; a save that succeeds
		// after a failure is confirmed, since the player has just seen an error.
		if (!s_isLoad(op) && showsaved) {
			menuPushDialog(&g_FilemgrFileSavedMenuDialog);
		}
	} else {
		sysLogPrintf(LOG_WARNING, "SAVE: operation %d on file %u of pak %d failed with result %d", op, fm->fileid,
			device, r);
	}
	menuUpdateCurFrame();
	return r;
}

void filemgrHandleSuccess(void)
{
	filemgrdata *fm = filemgrData();
	menuSetBanner(-1, 0);
	switch (fm->fileop) {
	case FILEOP_SAVE_GAME_000:
	case FILEOP_SAVE_GAME_001:
	case FILEOP_SAVE_GAME_002:
	case FILEOP_SAVE_MPPLAYER:
		// The saved file took the offered slot: a list still offering it would let the
		// next new file overwrite this one.
		g_FilelistRefreshRequests[fm->fileop == FILEOP_SAVE_MPPLAYER ? FILETYPE_MPPLAYER : FILETYPE_GAME] = 1;
		break;
	case FILEOP_LOAD_GAME: {
		// The guid of the game just loaded is put in g_Vars before bossfileSave() runs.
		g_Vars.bossfileid = g_GameFileGuid.fileid;
		g_Vars.bossdeviceserial = g_GameFileGuid.deviceserial;
		bossfileSave();
		// Closes every player's menu and asks for the main-menu root.
		func0f0f820c(&g_CiMenuViaPcMenuDialog, MENUROOT_MAINMENU);
		break;
	}
	case FILEOP_READ_GAME:
	case FILEOP_READ_MPSETUP:
	case FILEOP_READ_MPPLAYER:
		// Second half of a copy: subtracting 98 turns read codes 104, 105 and 106 into write codes
		// 6, 7 and 8. The write ends in the default case here, so the nesting stops after one
		// step.
		filemgrSaveOrLoad(&s_CopyTarget, fm->fileop - 98, 0);
		break;
	default:
		break;
	}
}

// Starts an operation on the file named by guid and returns 1 on success, 0 otherwise. Except for
// a null guid, each failure pushes a dialog. With fileop -1 the operation in progress is repeated
// on the new guid, keeping its player and its retry flag, so that success is confirmed to the
// player.
s32 filemgrSaveOrLoad(struct fileguid *guid, s32 fileop, s32 playernum)
{
	filemgrdata *fm = filemgrData();
	if (!guid) {
		return 0;
	}
	if (fileop != -1) {
		fm->fileop = (u8)fileop;
		fm->mpplayernum = playernum;
		fm->isretryingsave = 0;
		g_FilemgrLastPakError = 0;
	}
	// Stored before the pak is looked up, so that a retry from the dialog below knows which file
	// and serial to look for.
	fm->fileid = (u32)guid->fileid;
	fm->deviceserial = guid->deviceserial;
	const s32 device = pakFindBySerial(guid->deviceserial);
	if (device < 0) {
		fm->isretryingsave |= 1;
		sysLogPrintf(LOG_WARNING, "SAVE: no pak carries serial %u for file %d", guid->deviceserial, guid->fileid);
		menuPushDialog(&g_PakNotOriginalMenuDialog);
		return 0;
	}
	if (filemgrAttemptOperation(device, 0) == 0) {
		return 1;
	}
	// Makes a later successful save show the saved dialog; a new operation clears the flag again.
	fm->isretryingsave |= 1;
	filemgrSetDevice1BySerial(guid->deviceserial);
	// A failed load goes on to the keep-or-delete decision, a failed save to the dialog that
	// offers another try. fileop still names the failed operation, since it moves on only after
	// success.
	if (s_isLoad(fm->fileop)) {
		filemgrEraseCorruptFile();
	} else {
		menuPushDialog(&g_FilemgrSaveErrorMenuDialog);
	}
	return 0;
}

// Repeats the operation in progress after looking its pak up again. Context 1 comes from the
// reinsert dialog and 2 from the save-error dialog; they differ in which dialog reports another
// failure.
void filemgrRetrySave(s32 context)
{
	filemgrdata *fm = filemgrData();
	const s32 device = pakFindBySerial((s32)fm->deviceserial);
	if (device < 0) {
		if (context == 1) {
			filemgrPushErrorDialog(0);
		} else if (context == 2) {
			func0f0f3704(&g_PakNotOriginalMenuDialog);
		}
		return;
	}
	// The 1 closes the dialog from which the retry was chosen once the operation succeeds.
	if (filemgrAttemptOperation(device, 1) == 0) {
		return;
	}
	filemgrSetDevice1BySerial((s32)fm->deviceserial);
	if (context == 2) {
		// The save-error dialog is already open in this context, so only the reason is pushed:
		// text 22340 for a load, 22339 for a save.
		filemgrPushErrorDialog(s_isLoad(fm->fileop) ? 2 : 1);
	} else if (s_isLoad(fm->fileop)) {
		filemgrEraseCorruptFile();
	} else {
		func0f0f3704(&g_FilemgrSaveErrorMenuDialog);
	}
}

void filemgrEraseCorruptFile(void)
{
	filemgrdata *fm = filemgrData();
	const s32 device = pakFindBySerial((s32)fm->deviceserial);
	// Copied before the deletion so that the log names the load's own failure beside the
	// deletion's result.
	const s32 why = g_FilemgrLastPakError;
	// Both conditions are needed: the pak must still be found by its serial, and the result must
	// put the blame on the file.
	if (device >= 0 && s_isDamaged(why)) {
		const s32 r = pakDeleteFile((s8)device, (s32)fm->fileid);
		sysLogPrintf(LOG_WARNING, "SAVE: file %u of pak %d is damaged (result %d) and was deleted (result %d)",
			fm->fileid, device, why, r);
		s_refreshAllLists();
		menuPushDialog(&g_FilemgrFileLostMenuDialog);
		return;
	}
	// Not the file's fault: it stays, and the load is reported as failed.
	sysLogPrintf(LOG_WARNING, "SAVE: file %u could not be loaded (result %d); it is kept", fm->fileid, why);
	filemgrPushErrorDialog(2);
}

void filemgrDeleteCurrentFile(void)
{
	filemgrdata *fm = filemgrData();
	const s32 device = pakFindBySerial(g_FilemgrFileToDelete.deviceserial);
	// A pak that has gone since the choice counts as a failed deletion, with result -1.
	const s32 r = device >= 0 ? pakDeleteFile((s8)device, g_FilemgrFileToDelete.fileid) : -1;
	// The list is read again after a failure too, as its contents may no longer match the pak.
	if (fm->listnum < FILELIST_MAX && g_FileLists[fm->listnum]) {
		g_FileLists[fm->listnum]->timeuntilupdate = 1;
	}
	if (r != 0) {
		sysLogPrintf(LOG_WARNING, "SAVE: deleting file %d failed with result %d", g_FilemgrFileToDelete.fileid, r);
		filemgrSetDevice1BySerial(g_FilemgrFileToDelete.deviceserial);
		filemgrPushErrorDialog(3);
		return;
	}
	sysLogPrintf(LOG_NOTE, "SAVE: file %d deleted", g_FilemgrFileToDelete.fileid);
	// Players whose configuration came from the deleted file are put back to defaults. Id and
	// serial must both match, because the same id can occur on another device.
	for (s32 i = 0; i < 4; i++) {
		const fileguid *g = menuPlayerConfigFileGuid(i);
		if (g && g->fileid == g_FilemgrFileToDelete.fileid && g->deviceserial == g_FilemgrFileToDelete.deviceserial) {
			mpPlayerSetDefaults(i, 1);
		}
	}
}

void filemgrSaveGameToDevice(s32 device)
{
	filemgrdata *fm = filemgrData();
	if (device < 0 || device >= PAK_NUM_DEVICES || fm->listnum >= FILELIST_MAX || !g_FileLists[fm->listnum]) {
		return;
	}
	// The guid comes from the last rebuild of the list, so the list must have been ticked since it
	// was created.
	fileguid guid = g_FileLists[fm->listnum]->deviceguids[device];
	filemgrSaveOrLoad(&guid, FILEOP_SAVE_GAME_000, 0);
}

/*
 * Runs what the context names into list listnum's free slot of the device:
 * 0 the agent, 1-3 a copy of g_FilemgrFileToCopy (list type + 1), 6 the menu
 * player's player file, 7 a setup, 9 and above the operation in progress
 * again; anything else nothing.
 */
static void s_saveOnDevice(s32 context, s32 device)
{
	filemgrdata *fm = filemgrData();
	if (device < 0 || device >= PAK_NUM_DEVICES || fm->listnum >= FILELIST_MAX || !g_FileLists[fm->listnum]) {
		return;
	}
	fileguid guid = g_FileLists[fm->listnum]->deviceguids[device];
	if (context == 0) {
		filemgrSaveGameToDevice(device);
	} else if (context >= 1 && context <= 3) {
		// A chosen copy is carried out: the body is read, then written into the free slot.
		s_CopyTarget = guid;
		// Contexts 1, 2 and 3 become read codes 104, 105 and 106. s_CopyTarget has to be set
		// first, because a successful read writes to it before this call returns.
		filemgrSaveOrLoad(&g_FilemgrFileToCopy, FILEOP_READ_GAME + context - 1, 0);
	} else if (context == 6) {
		filemgrSaveOrLoad(&guid, FILEOP_SAVE_MPPLAYER, g_MpPlayerNum);
	} else if (context == 7) {
		filemgrSaveOrLoad(&guid, FILEOP_SAVE_MPSETUP, 0);
	} else if (context >= 9) {
		// Here guid replaces the failed target while the operation stays. For a copy, the body
		// still in s_CopyBuffer is written to the new place.
		filemgrSaveOrLoad(&guid, -1, 0);
	}
}

// Opens no location dialog: it notes the context, makes sure a list of this type exists and saves
// into the game pak's free slot straight away.
void filemgrPushSelectLocationDialog(s32 context, u32 filetype)
{
	filemgrdata *fm = filemgrData();
	fm->renamesubject = (u8)context;
	const s32 listnum = filelistFindOrCreate(filetype);
	if (listnum < 0) {
		sysLogPrintf(LOG_WARNING, "SAVE: every file list is in use; the save is refused");
		filemgrSetDevice1BySerial(-1);
		menuPushDialog(&g_FilemgrSaveErrorMenuDialog);
		return;
	}
	fm->listnum = (u8)listnum;
	// A list created just now holds no guids yet. Ticking here runs its countdown of 1 out at
	// once, so the free slot is known before the save below.
	filelistsTick();
	fm->device2 = PAK_EEPROM;
	s_saveOnDevice(context, PAK_EEPROM);
}

void filemgrSaveToDevice(void)
{
	filemgrdata *fm = filemgrData();
	// The rename dialog ends here as well, so a new name is checked again before anything is
	// written.
	if (!filemgrIsNameAvailable(fm->device2)) {
		menuPushDialog(&g_FilemgrDuplicateNameMenuDialog);
		return;
	}
	s_saveOnDevice(fm->renamesubject, fm->device2);
}

// [SECTION] dialog texts and handlers

char *filemgrGetDeviceName(s32 index)
{
	// Indexed by device: 0-3 are the controller paks, 4 is PAK_EEPROM and 5 is the value used when
	// no device is known. Any other index gives null.
	static const s32 names[] = {22128, 22129, 22130, 22131, 22127, 21724};
	return index >= 0 && index <= 5 ? langGet(names[index]) : nullptr;
}

char *filemgrMenuTextErrorTitle(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	const s32 op = filemgrData()->fileop;
	s32 text = 22355;
	if (op <= 2 || op == 4) {
		text = 22348;
	} else if (op == 3) {
		text = 22350;
	} else if (op >= 6 && op <= 8) {
		text = 22354;
	} else if (op == 100 || op == 102) {
		text = 22347;
	} else if (op == 101) {
		text = 22349;
	} else if (op >= 104 && op <= 106) {
		text = 22353;
	}
	return langGet(text);
}

char *filemgrMenuTextFailReason(struct menuitem *item)
{
	(void)item;
	return langGet(22338 + filemgrData()->errnum);
}

char *filemgrMenuTextDeviceName(struct menuitem *item)
{
	(void)item;
	// The top bit of device1 is masked off so that it cannot push the index out of the table.
	return filemgrGetDeviceName(filemgrData()->device1 & 0x7f);
}

char *filemgrMenuTextFileType(struct menuitem *item)
{
	(void)item;
	const s32 op = filemgrData()->fileop;
	return langGet(op == 3 || op == 8 || op == 101 || op == 106 ? 22121 : 22119);
}

/*
 * Text 22379 with the file-type text in place of its first "%s"; any other
 * directive is copied as it stands, so a translated text cannot steer the
 * formatter. Line ends of the file-type text are dropped.
 */
char *filemgrMenuTextInsertOriginalPak(struct menuitem *item)
{
	// Static, so the text stays valid until the next call overwrites it.
	static char out[256];
	const char *tmpl = langGet(22379);
	const char *type = filemgrMenuTextFileType(item);
	size_t n = 0;
	bool used = false;
	// The n + 1 bound here and in the inner loop keeps one byte for the terminator, so a long text
	// is cut at 255 characters.
	for (const char *c = tmpl ? tmpl : ""; *c && n + 1 < sizeof(out); c++) {
		if (!used && c[0] == '%' && c[1] == 's') {
			for (const char *t = type ? type : ""; *t && n + 1 < sizeof(out); t++) {
				if (*t != '\n') {
					out[n++] = *t;
				}
			}
			used = true;
			// Steps onto the 's'; the loop's own increment then passes it.
			c++;
			continue;
		}
		out[n++] = *c;
	}
	out[n] = '\0';
	return out;
}

MenuItemHandlerResult filemgrRetrySaveMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		filemgrRetrySave(2);
	}
	return 0;
}

MenuItemHandlerResult filemgrReinsertedOkMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		pakExecuteDebugOperations();
		filemgrRetrySave(1);
	}
	return 0;
}

MenuItemHandlerResult filemgrReinsertedCancelMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		const s32 op = filemgrData()->fileop;
		// A save can go to another device, so that is offered when its pak is not reinserted. A
		// load needs this very file, and FILEOP_SAVE_GAME_001 is not offered another place either;
		// both just drop the dialog.
		if (!s_isLoad(op) && op != FILEOP_SAVE_GAME_001) {
			func0f0f3704(&g_FilemgrSaveElsewhereMenuDialog);
		} else {
			menuPopDialog();
		}
	}
	return 0;
}

MenuItemHandlerResult filemgrSaveElsewhereYesMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// Closed first, because the save started below can push new dialogs.
		menuCloseDialog();
		const s32 op = filemgrData()->fileop;
		const u32 type = op == 3 || op == 8 ? FILETYPE_MPPLAYER : op == 4 || op == 7 ? FILETYPE_MPSETUP : FILETYPE_GAME;
		// Contexts from 9 up carry the operation as op + 9: a failed player save, 3, becomes 12.
		// s_saveOnDevice() repeats the operation in progress for all of these, while
		// s_subjectName() uses the exact number to find the name.
		filemgrPushSelectLocationDialog(op + 9, type);
	}
	return 0;
}

static void s_closeAndRelease(void)
{
	menuCloseDialog();
	s_clearBanner();
	const s32 op = filemgrData()->fileop;
	// Giving up a copy drops its body; other operations leave the buffer alone.
	if ((op >= 6 && op <= 8) || (op >= 104 && op <= 106)) {
		memset(s_CopyBuffer, 0, sizeof(s_CopyBuffer));
	}
	menuUpdateCurFrame();
}

MenuItemHandlerResult filemgrCancelSave2MenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		s_closeAndRelease();
	}
	return 0;
}

/* Acknowledging a lost file ends the operation as cancelling does. */
MenuItemHandlerResult filemgrAcknowledgeFileLostMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	return filemgrCancelSave2MenuHandler(operation, item, data);
}

} // extern "C"
