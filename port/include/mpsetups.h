#ifndef QV_MPSETUPS_H
#define QV_MPSETUPS_H
/*
 * The saved-setups file "$S/mpsetups.bin": every saved match setup in one
 * file with a default one, import from "$S/mpsetups-ext.bin", export to
 * "$S/exported/mpsetups-ext.bin", and the copy of old pak setup files.
 *
 * Layout: version (1 byte), default (1 + block index, 0 none), count (at
 * most 128), then the blocks. Version 3 blocks are 148 bytes, a whole setup
 * record (1182 bits); versions 0 to 2 have 80-byte blocks (the record's
 * first 640 bits), which are turned into whole records as they are read.
 *
 * Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MPSETUPFILE_VERSION 3
#define MPSETUPFILE_MAX_SETUPS 128
#define MPSETUPFILE_BLOCK_LEN 148
#define MPSETUPFILE_OLD_BLOCK_LEN 80
#define MPSETUPFILE_HEADER_LEN 3
/* What mpsetupImportFile returns when names clash and no choice was made yet. */
#define MPSETUP_IMPORT_CONFLICT 4883

enum {
	MPSETUPFILE_OP_MAIN = 0,
	MPSETUPFILE_OP_IMPORT = 1,
	MPSETUPFILE_OP_EXPORT = 2,
};

typedef struct mpsetupblock {
	u8 bytes[MPSETUPFILE_BLOCK_LEN];
} mpsetupblock;

typedef struct mpsetupfile {
	u8 version;
	u8 defaultsetup;
	u8 numsetups;
	mpsetupblock setups[MPSETUPFILE_MAX_SETUPS];
} mpsetupfile;

extern mpsetupfile g_MpSetupFile;
extern mpsetupfile g_ImportMpSetupFile;
/* The block last saved or loaded, -1 none. */
extern s16 g_MpCurrentSetup;
/* Selected blocks of the import/export list: bit i of word i / 64. */
extern u64 g_MpImportExportFilter[2];
extern char g_StatusText[128];
extern char g_LabelSetDefault[32];

/* The full path of the file of op ("$S/..."); the export folder is made when asked. */
char *mpsetupFilePath(s32 op, char *out, u32 outsize, s32 makedir);
/* Reads a file's bytes into file (blocks of older versions become whole
 * records); -1 when the data is refused, with a log line naming what. */
s32 mpsetupParseFile(const u8 *data, u32 size, mpsetupfile *file, const char *what);
/* The bytes of file as version 3 into out (at least 3 + 128 x 148 bytes); their number. */
u32 mpsetupEncodeFile(const mpsetupfile *file, u8 *out);
/* Writes file as the file of op (atomically); 0, or -1 with the status text set. */
s32 mpsetupSaveFile(s32 op, const mpsetupfile *file);
/* Loads the file of op into file; the main file's default setup is loaded. -1 when absent or refused. */
s32 mpsetupLoadFile(mpsetupfile *file, s32 op);
s32 mpsetupSaveCurrentFile(void);
s32 mpsetupLoadCurrentFile(void);
/* Stores the match setup in block slot (slot = count appends); with savefile the main file is saved. */
s32 mpsetupSaveSetup(s32 slot, s32 savefile);
/* Block index becomes the match setup and the current setup; -1 outside the list. */
s32 mpsetupLoadSetup(s32 index);
/* Rewrites only the name of block index (18 characters at most, up to a line
 * break) and saves the main file; the block's other fields and the match
 * setup stay as they are. -1 outside the list or when the save fails. */
s32 mpsetupRenameAt(s32 index, const char *name);
/* Removes block index, shifting the current setup and the default; saves the main file. */
s32 mpsetupDeleteAt(s32 index);
/* The name of block index (18 characters at most). */
void mpsetupGetBlockName(const mpsetupfile *file, s32 index, char *out, u32 outsize);
/* Makes block index the default, or clears the default when it already is; saves the main file. */
s32 mpsetupToggleDefault(s32 index);
void mpsetupSelectAll(s32 on);
void mpsetupToggleSelected(s32 index);
s32 mpsetupIsSelected(s32 index);
/* Imports the selected blocks of the import file: 0, MPSETUP_IMPORT_CONFLICT, or -1 (status text set). */
s32 mpsetupImportFile(s32 add, s32 skipconflicts);
/* Writes the selected blocks of the main file to the export file: 0 or -1 (status text set). */
s32 mpsetupExportFile(void);
/* Only when the main file is missing or empty: appends every setup file of the paks. The number copied. */
s32 mpsetupCopyAllFromPak(void);
/* At start-up, once the pak store is ready: the copy from the paks, then the main file is loaded. */
void mpsetupStartupLoad(void);

/* The dialogs of the saved setups (mpsetups_menu.cpp): the list, one setup's rename, delete and default, the
 * import/export list, the name-conflict choice and the status dialogs. */
extern char g_TitleImportExportDialog[32];
extern struct menudialogdef g_ManageSettingsDialog;
extern struct menudialogdef g_ManageSetupDialog;
extern struct menudialogdef g_DeleteSetupDialog;
extern struct menudialogdef g_RenameSetupDialog;
extern struct menudialogdef g_NameConflictsDialog;
extern struct menudialogdef g_ImportExportDialog;
extern struct menudialogdef g_StatusErrorDialog;
extern struct menudialogdef g_StatusDialog;

#ifdef __cplusplus
}
#endif

#endif
