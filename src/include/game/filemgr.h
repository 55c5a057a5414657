#ifndef QV_GAME_FILEMGR_H
#define QV_GAME_FILEMGR_H
/*
 * The file manager between the menus and the pak file system: one save or
 * load per player at a time named by its fileguid, retry and the failure
 * dialogs, deletion, and per-type lists of the stored files on every device.
 */
#include "game/menu.h"
#include "game/savebuffer.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FILELIST_MAX 8
#define FILELIST_MAX_FILES 30

/* List file types. */
#define FILETYPE_GAME 0
#define FILETYPE_MPSETUP 1
#define FILETYPE_MPPLAYER 2
#define FILETYPE_CAMERA 3

/* Operation codes; below 100 saves, from 100 loads. */
#define FILEOP_SAVE_GAME_000 0
#define FILEOP_SAVE_GAME_001 1
#define FILEOP_SAVE_GAME_002 2
#define FILEOP_SAVE_MPPLAYER 3
#define FILEOP_SAVE_MPSETUP 4
#define FILEOP_WRITE_GAME 6
#define FILEOP_WRITE_MPSETUP 7
#define FILEOP_WRITE_MPPLAYER 8
#define FILEOP_LOAD_GAME 100
#define FILEOP_LOAD_MPPLAYER 101
#define FILEOP_READ_GAME 104
#define FILEOP_READ_MPSETUP 105
#define FILEOP_READ_MPPLAYER 106

typedef struct filelistfile {
	s32 fileid;
	u16 deviceserial;
	char name[16];
} filelistfile;

typedef struct filelist {
	filelistfile files[FILELIST_MAX_FILES];
	s16 numfiles;
	s8 spacesfree[5];
	fileguid deviceguids[5];
	s8 devicestartindexes[5];
	s8 unk305[5];
	u8 numdevices;
	u8 filetype;
	u8 timeuntilupdate;
	u8 updatedthisframe;
} filelist;

/* The file-manager part of a player's menu data. */
typedef struct filemgrdata {
	u32 filetypeplusone;
	/* The pak whose notes the notes editor shows. */
	u32 device;
	/* Bit n: controller pak n is queued for a check when the pak chooser closes. */
	u32 pakrecheckbits;
	u32 isdeletingforsave;
	/* The note chosen in the notes editor; kept apart from isdeletingforsave, which a later
	 * delete list's closing reads. */
	u32 noteindex;
	s32 selectsavedfile;
	u16 errnum;
	filelistfile *filetodelete;
	u8 device1;
	u8 filetypetodelete;
	u8 renamesubject;
	u8 listnum;
	u8 fileop;
	s32 mpplayernum;
	u32 fileid;
	u32 deviceserial;
	u16 isretryingsave;
	u8 device2;
	char filename[16];
} filemgrdata;

extern filelist *g_FileLists[FILELIST_MAX];
extern s32 g_FilelistKnownPlugCounts[5];
extern s32 g_FilelistRefreshRequests[4];
extern const u32 g_FileTypeSizes[4];
extern fileguid g_FilemgrFileToDelete;
extern fileguid g_FilemgrFileToCopy;
extern s32 g_FilemgrLastPakError;

extern struct menudialogdef g_FilemgrSaveErrorMenuDialog;
extern struct menudialogdef g_FilemgrSaveElsewhereMenuDialog;
extern struct menudialogdef g_FilemgrFileLostMenuDialog;
extern struct menudialogdef g_PakNotOriginalMenuDialog;
extern struct menudialogdef g_FilemgrErrorMenuDialog;
extern struct menudialogdef g_FilemgrFileSavedMenuDialog;
extern struct menudialogdef g_FilemgrFileSelectMenuDialog;
extern struct menudialogdef g_FilemgrEnterNameMenuDialog;
extern struct menudialogdef g_FilemgrOperationsMenuDialog;
extern struct menudialogdef g_FilemgrCopyMenuDialog;
extern struct menudialogdef g_FilemgrDeleteMenuDialog;
extern struct menudialogdef g_FilemgrFileInUseMenuDialog;
extern struct menudialogdef g_FilemgrConfirmDeleteMenuDialog;
extern struct menudialogdef g_FilemgrSelectLocationMenuDialog;
extern struct menudialogdef g_FilemgrDuplicateNameMenuDialog;
extern struct menudialogdef g_FilemgrRenameMenuDialog;
extern struct menudialogdef g_PakGameNotesMenuDialog;
extern struct menudialogdef g_PakDeleteNoteMenuDialog;
/* The note table the notes editor shows; null without one. */
extern struct pakdata *g_EditingPak;

/* The current menu player's file-manager data (player 0 outside 0..7). */
filemgrdata *filemgrData(void);

/* fileop -1 keeps the operation and player in progress; 1 on success. */
s32 filemgrSaveOrLoad(struct fileguid *guid, s32 fileop, s32 playernum);
s32 filemgrAttemptOperation(s32 device, s32 closeonsuccess);
void filemgrHandleSuccess(void);
void filemgrRetrySave(s32 context);
void filemgrEraseCorruptFile(void);
void filemgrDeleteCurrentFile(void);
void filemgrPushSelectLocationDialog(s32 context, u32 filetype);
void filemgrSaveGameToDevice(s32 device);
/* Saves the subject of renamesubject into the free slot of device2, unless its name is taken there. */
void filemgrSaveToDevice(void);
/* 1 unless a file of list listnum on the device already carries the subject's name (any case). */
s32 filemgrIsNameAvailable(s32 device);
/* 1 when the file is the loaded agent's. */
s32 filemgrIsFileInUse(const filelistfile *file);
/* The delete list over list listnum. */
void filemgrPushDeleteFileDialog(s32 listnum);
void filemgrPushErrorDialog(u16 errnum);
void filemgrSetDevice1BySerial(s32 serial);

// File lists.
void filelistCreate(s32 listnum, u32 filetype);
s32 filelistFindOrCreate(u32 filetype);
void filelistInvalidatePak(s8 device);
void filelistUpdate(filelist *list);
void filelistsTick(void);
/* Frees every list. */
void func0f110bf8(void);
char *filemgrGetDeviceName(s32 index);
/* Of the listnum-th list's display positions that have files, the i-th: its name for
 * MENUOP_GETOPTGROUPTEXT, else its start index. */
MenuItemHandlerResult filemgrGetDeviceNameOrStartIndex(s32 listnum, s32 operation, s32 optionindex);

// Dialog texts and handlers.
char *filemgrMenuTextErrorTitle(struct menudialogdef *dialogdef);
char *filemgrMenuTextFailReason(struct menuitem *item);
char *filemgrMenuTextDeviceName(struct menuitem *item);
char *filemgrMenuTextFileType(struct menuitem *item);
char *filemgrMenuTextInsertOriginalPak(struct menuitem *item);
MenuItemHandlerResult filemgrRetrySaveMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult filemgrReinsertedOkMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult filemgrReinsertedCancelMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrSaveElsewhereYesMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrCancelSave2MenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult filemgrAcknowledgeFileLostMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);

// The console file-select dialog: agent list (file list 0 and "new agent"), name keyboard, dialog.
MenuItemHandlerResult filemgrChooseAgentListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrAgentNameKeyboardMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuDialogHandlerResult filemgrMainMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
// The console-only dialogs: file operations, copy and delete lists, save location, names, pak notes.
MenuItemHandlerResult filemgrOpenCopyFileMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult filemgrOpenDeleteFileMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrFileToCopyOrDeleteListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data, s32 isdelete);
MenuItemHandlerResult filemgrFileToCopyListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrFileToDeleteListMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrConfirmDeleteMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult filemgrCopyOrDeleteListMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
char *filemgrMenuTextLocationName2(struct menuitem *item);
char *filemgrMenuTextSaveLocationSpaces(struct menuitem *item);
MenuItemHandlerResult filemgrSelectLocationMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrDeleteFilesForSaveMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrCancelSaveMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult filemgrDuplicateNameCancelMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult filemgrConfirmRenameMenuHandler(s32 operation, struct menuitem *item,
	union handlerdata *data);
MenuItemHandlerResult pakSelectionMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuDialogHandlerResult pakChoosePakMenuDialog(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data);
MenuItemHandlerResult pakGameNoteListMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
MenuItemHandlerResult pakDeleteGameNoteMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data);
char *pakMenuTextPagesFree(struct menuitem *item);
char *pakMenuTextPagesUsed(struct menuitem *item);
char *pakMenuTextStatusMessage(struct menuitem *item);

/* Unless the player's menu may not open: file select as the file-manager root; 1 when pushed. */
s32 filemgrConsiderPushingFileSelectDialog(void);
/* The boot pak stage's root: the pak chooser, as menu player 0. */
void bootmenuReset(void);

// The multiplayer player file (not built yet: weak least forms that fail).
s32 mpplayerfileSave(s32 playernum, s32 device, s32 fileid, u16 deviceserial);
s32 mpplayerfileLoad(s32 playernum, s32 device, s32 fileid, u16 deviceserial);

#ifdef __cplusplus
}
#endif

#endif
