#ifndef QV_GAME_PAK_H
#define QV_GAME_PAK_H
/*
 * The console save layer's pak devices: controller paks 0 to 3 and the
 * EEPROM 4, and the game's small file system inside a device's note (files
 * laid end to end from offset 0, each a 16-byte header and its body, ended
 * by a terminator file). Only device 4 stores data in this system; the
 * controller slots carry rumble only.
 */
#include "oslib.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PAK_NUM_DEVICES 5
#define PAK_EEPROM 4

/* Device types (`type`). */
#define PAKTYPE_NONE 0
#define PAKTYPE_RUMBLE 1
#define PAKTYPE_MEMORY 2
#define PAKTYPE_TVPAK 3

/* Features (`features`). */
#define PAKFEATURE_MEMORY 0x01
#define PAKFEATURE_RUMBLE 0x02
#define PAKFEATURE_TVPAK 0x04

/* Flag bits (`flags`). */
#define PAKFLAG_USAGESTALE (1 << 1)
#define PAKFLAG_ISTVCAMERA (1 << 2)
#define PAKFLAG_ISTVQV (1 << 3)
#define PAKFLAG_SHOWDATALOST (1 << 6)

/* Device states (`state`); shared with the controller layer and the file lists. */
#define PAKSTATE_IDLE 0
#define PAKSTATE_UNPLUGGED 1
#define PAKSTATE_PROBE 2
#define PAKSTATE_PROBED 3
#define PAKSTATE_PREPARE_BANNER 4
#define PAKSTATE_PREPARE 5
#define PAKSTATE_PREPARED 6
#define PAKSTATE_UNWANTED 7
#define PAKSTATE_TVPAK_WAIT 8
#define PAKSTATE_TVPAK_9 9
#define PAKSTATE_TVPAK_10 10
#define PAKSTATE_READY 11
#define PAKSTATE_BUSY 12
#define PAKSTATE_JOYREADY 13
#define PAKSTATE_RUMBLE_PENDING PAKSTATE_JOYREADY
#define PAKSTATE_ERROR_DEVICE 14
#define PAKSTATE_ERROR_CORRUPT 15
#define PAKSTATE_ERROR_FULL 16
#define PAKSTATE_17 17
#define PAKSTATE_18 18
#define PAKSTATE_ERROR_DEVICE_SHOWN 19
#define PAKSTATE_ERROR_CORRUPT_SHOWN 20
#define PAKSTATE_ERROR_FULL_SHOWN 21
#define PAKSTATE_FAILED 22
#define PAKSTATE_TVPAK_24 24
#define PAKSTATE_TVPAK_25 25
#define PAKSTATE_TVPAK_BADGAME 26
#define PAKSTATE_TVPAK_BADGAME_SHOWN 27

/* Rumble states (`rumblestate`). */
enum {
	RUMBLESTATE_PROBED = 1,
	RUMBLESTATE_IDLE = 2,
	RUMBLESTATE_START = 3,
	RUMBLESTATE_RUNNING = 4,
	RUMBLESTATE_STOP = 5, /* stopping */
	RUMBLESTATE_STOP_HOLD = 6, /* disabling */
	RUMBLESTATE_HELD = 7, /* disabled */
	RUMBLESTATE_RESET = 8, /* enabling */
};

/* File types (one bit each); a query mask of 256 means every type. */
#define PAKFILETYPE_BLANK 0x02
#define PAKFILETYPE_TERMINATOR 0x04
#define PAKFILETYPE_CAM 0x08
#define PAKFILETYPE_BOS 0x10
#define PAKFILETYPE_MPP 0x20
#define PAKFILETYPE_MPG 0x40
#define PAKFILETYPE_GAM 0x80
#define PAKFILETYPE_ALL 0x100

/* Result codes of the file and note operations. */
#define PAKERR_OK 0
#define PAKERR_NOPAK 1
#define PAKERR_NOTEFAILED 2
#define PAKERR_BADOFFSET 3
#define PAKERR_FATAL 4
#define PAKERR_NOSPACE 5
#define PAKERR_NOTREADY 6
#define PAKERR_HEADERCRC 7
#define PAKERR_BODYCRC 8
#define PAKERR_VERSION 9
#define PAKERR_NODATA 10
#define PAKERR_BADHEADER 11
#define PAKERR_WRONGTYPE 12
#define PAKERR_INITIALISING 13
#define PAKERR_NOROOM 14
#define PAKERR_INCOMPLETE 15
#define PAKERR_NOEEPROM 128
#define PAKERR_EEPROMREAD 129
#define PAKERR_EEPROMWRITE 130
#define PAKERR_EEPROMFLAG 131
#define PAKERR_NONOTE 132

/* The game's own note: its company code ("QV") and game code ("NQVE"). */
#define PAK_COMPANY_CODE 0x5156
#define PAK_GAME_CODE (('N' << 24) | ('Q' << 16) | ('V' << 8) | 'E')

#define PAK_HEADER_SIZE 16
#define PAK_HEADERCACHE_MAX 50
/* Every id list handed to pakGetFileIdsByType holds this many entries. */
#define PAK_MAX_FILEIDS 256
/* Absent from pakFindFile. */
#define PAK_OFFSET_NONE 0xffff

typedef struct pakfileheader {
	u16 headersum[2];    /* over bytes 8-15 of the stored header */
	u16 bodysum[2];      /* over the body; 0xffff twice without data */
	u32 filetype;        /* 9 bits */
	u32 bodylen;         /* 11 bits */
	u32 filelen;         /* 12 bits, a multiple of the block size */
	u32 deviceserial;    /* 13 bits */
	u32 fileid;          /* 7 bits */
	u32 generation;      /* 9 bits, wraps */
	u32 occupied;        /* the file holds data */
	u32 writecompleted;
	u32 version;         /* written under "-forceversion" */
} pakfileheader;

typedef struct pakheadercache {
	s32 blocknum; /* -1 void */
	u8 payload[32];
} pakheadercache;

typedef struct paknotestate {
	u32 file_size;
	u32 game_code;
	u16 company_code;
	char ext_name[4];
	char game_name[16];
} paknotestate;

typedef struct pakdata {
	paknotestate notes[16];
	s32 notesinuse[16];
	u16 pagesused;
	u16 pagesfree;
} pakdata;

typedef struct pak {
	s32 type;
	u32 rumblestate;
	u32 tvsubstate;          /* handheld-adapter transfer state; unchanged here */
	u32 tvimagekind;
	s32 state;
	u8 features;
	struct pakdata pakdata;
	u32 maxfileid;           /* new ids are (maxfileid + 1) taken to 7 bits */
	u32 serial;              /* of the file system on the device, 13 bits */
	u32 plugcount;
	u32 tvwords[7];
	s32 rumblepulsestopat;   /* -1: no pulsing */
	u32 rumblepulselen;
	u32 rumblepulsetimer;
	s32 notestotal;
	s32 notesused;
	u32 tvword;
	s32 qvnoteindex;         /* -1 until found */
	u32 qvnumbytes;
	u32 qvnumblocks;
	u32 qvnumpages;
	u32 tvwords2[2];
	f32 rumblettl;           /* frames of rumble left, -1 none */
	u8 flags;                /* PAKFLAG_* */
	u8 tvbytes[3];
	u8 qvnumnotes;
	u8 tvcamslot;
	u8 headercachecount;
	struct pakheadercache *headercache;
	u8 *tvbuffer;
	u32 seed;
} pak;

extern struct pak g_Paks[PAK_NUM_DEVICES];
/* One console pak record per controller channel, handed to the motor calls. */
extern OSPfs g_Pfses[8];
extern u32 g_PakHasEeprom;
extern s32 g_PakDebugPakCache;
extern u8 g_PakNoteGameName[16];
extern u8 g_PakNoteExtName[4];
extern const char *const g_TovanFontCodeMap[66];

// [SECTION] records and geometry
void pakSetDefaults(s8 device);
void pakSetFeatures(s8 device, u8 features);
void pakSetState(s8 device, s32 state);
s32 pakGetBlockSize(s8 device);
u32 pakAlign(s8 device, u32 size);
s32 pakGetMaxFileSize(s8 device);
s32 pakGetBodyLenByType(s8 device, u32 filetype);
u32 pakGetAlignedFileLenByBodyLen(s8 device, u32 bodylen);
u32 pakGetBodyLenByFileLen(u32 filelen);
s32 pakGetType(s8 device);
u16 pakGetSerial(s8 device);
s32 pakGetPlugCount(s8 device);
s32 pakGetQvNumBlocks(s8 device);
s32 pakGetQvNumPages(s8 device);
s32 pakGetQvNumBytes(s8 device);
s32 mempakIsReady(s8 device);
s32 mempakIsReadyOrFull(s8 device);
s32 mempakIsOkay(s8 device);
s32 pak0f1167d8(s8 device);
s32 pak0f119298(s8 device);
s32 pakFindBySerial(s32 serial);
s32 pakHandleResult(s32 result, s8 device, s32 setstate, u32 line);

// [SECTION] headers and device access
void pakHeaderPack(const pakfileheader *header, u8 bytes[PAK_HEADER_SIZE]);
void pakHeaderUnpack(const u8 bytes[PAK_HEADER_SIZE], pakfileheader *header);
s32 pakReadWriteBlock(s8 device, OSPfs *pfs, s32 file_no, u8 flag, u32 offset, u32 len, u8 *buffer);
s32 pakReadHeaderAtOffset(s8 device, u32 offset, pakfileheader *header);
void pakEmptyHeaderCache(s8 device);

// [SECTION] directory
s32 pakGetFileIdsByType(s8 device, u32 filetypemask, u32 *fileids);
s32 pakFindFile(s8 device, u32 fileid, pakfileheader *header);
s32 pakGetFilesystemLength(s8 device, u32 *outlen);
s32 pakFindMaxFileId(s8 device);
s32 pakCheckFileCanFitInNote(s8 device, u32 filetype, s32 *numspaces);
s32 pakCanFitCameraFileInPak(s8 device);
s32 pakGetNumFreeCameraSpacesInPak(s8 device);

// [SECTION] files
/*
 * Reads file `fileid` after its header into body (bodysize bytes; longer
 * content is cut there). bodylen 0: the whole body, checksum checked;
 * positive: that many leading bytes, unchecked; -1: the whole aligned
 * content, with or without data.
 */
s32 pakReadBodyAtGuid(s8 device, s32 fileid, u8 *body, s32 bodylen, u32 bodysize);
s32 pakSaveAtGuid(s8 device, s32 fileid, s32 filetype, const u8 *body, s32 *outfileid, const u8 *olddata);
s32 pakDeleteFile(s8 device, s32 fileid);
s32 pakWriteFileAtOffset(s8 device, u32 offset, u32 filetype, const u8 *newdata, s32 bodylen, s32 *outfileid,
	const u8 *olddata, u32 fileid, u32 generation);
s32 pakWriteBlankFile(s8 device, u32 offset, const pakfileheader *header);

// [SECTION] creation and repair
s32 pak0f118674(s8 device, u32 filetype, s32 *outfileid);
s32 pakCreateInitialFiles(s8 device);
s32 pakCreateFilesystem(s8 device);
s32 pakGenerateSerial(s8 device);
s32 pakRepairAsBlank(s8 device, u32 *offsetptr, const pakfileheader *header);
s32 pakRepairFilesystem(s8 device);

// [SECTION] note services
/* The console note services; device 4 emulates one note, the whole EEPROM. */
s32 pakInitPak(s8 device);
s32 pakQueryNumNotes(s8 device, s32 *max_files, s32 *files_used);
s32 pakQueryNumFreeBytes(s8 device, s32 *bytes_not_used);
s32 pakQueryNoteState(s8 device, s32 file_no, paknotestate *note);
s32 pakAllocateNote(s8 device, u16 company_code, u32 game_code, const u8 *game_name, const u8 *ext_name, s32 size,
	s32 *file_no);
s32 pakFindNote(s8 device, u16 company_code, u32 game_code, const u8 *game_name, const u8 *ext_name, s32 *file_no);
s32 pakDeleteGameNote3(s8 device, u16 company_code, u32 game_code, const u8 *game_name, const u8 *ext_name);
s32 pakQueryTotalUsage(s8 device);
void pakQueryQvSize(s8 device);
s32 pakQueryNumFreePages(s8 device);
s32 pakGetNumPagesRequired(void);
s32 pak0f1168c4(s8 device, struct pakdata **outpakdata);
s32 pakDeleteGameNote(s8 device, u16 companycode, u32 gamecode, const u8 *gamename, const u8 *extname);
s32 pakResizeNote(s8 device, s32 numpages);
s32 pakRepair(s8 device);

// [SECTION] game-file flags and note names
void pakSetBitflag(u32 flagnum, u8 *bytes, s32 set);
s32 pakHasBitflag(u32 flagnum, const u8 *bytes);
void pakClearAllBitflags(u8 *bytes);
void pakTovanFontCodeToAscii(const u8 *src, char *dst, s32 len);

// [SECTION] device state machine and rumble
/* Bit d: device d was last seen plugged. */
extern u8 g_PaksPlugged;
/* The state steps may clear the pak banner (off while the deferred check shows it). */
extern s32 var80075d14;
void paksInit(void);
void paksTick(void);
void pakExecuteDebugOperations(void);
void pakTickState(s8 device);
s32 pakProbe(s8 device);
void pakCheckPlugged(void);
s32 mempakPrepare(s8 device);
void pakProbeEeprom(void);
void pak0f1169c8(s8 device, s32 tick);
void pak0f11c6d0(void);
void pak0f116994(void);
void paksReset(void);
/* numsecs of rumble; onduration -1 is continuous, else frames on then offduration frames off. */
void pakRumble(s8 device, f32 numsecs, s32 onduration, s32 offduration);
void paksStop(s32 disablepolling);
void pakDisableRumbleForPlayer(s8 playernum);
void pakEnableRumbleForPlayer(s8 playernum);
void pakDisableRumbleForAllPlayers(void);
void pakEnableRumbleForAllPlayers(void);
s32 tvpakIsAnyQorvaneVell(void);
/* The file lists forget what they read of the device. */
void filelistInvalidatePak(s8 device);
/* Copies the EEPROM image file beside itself as "<name>.bak-<UTC time>"; 1 when a copy was made. */
s32 pakBackupEepromImage(void);

#ifdef __cplusplus
}
#endif

#endif
