#ifndef QV_ROMDATA_H
#define QV_ROMDATA_H
/*
 * The ROM module: the console ROM image the player supplies, its 27 named
 * segments (published through start and end pointers the game reads), and
 * the 2,047 numbered files of its file table, loaded from the best source
 * (catalog override, loose file, extracted copy, the image itself).
 *
 * The boot catalog job loads and checks the image (romdataInit), extraction
 * writes every file and segment to disk, and romdataReleaseRom then moves
 * every segment onto its disk copy and frees the image; from then on the
 * game runs from extracted data only.
 */
#include <stdbool.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ROM_SIZE 0x2000000            /* 33,554,432 bytes, the one supported release */
#define ROM_VERSION_DIR "ntsc-final"  /* folder name of the supported release */
#define ROM_DATASEG_OFFSET 0x39850
#define ROM_FILETABLE_OFFSET 0x28080  /* in the inflated data segment */
#define ROM_ANIMTABLE_LEN 14496       /* the animation table ends the animations segment */
#define ROM_NUM_SEGMENTS 27
#define ROM_NUM_FILESLOTS 2048        /* file numbers 1..2047; slot 0 unused */

/*
 * A converter of console data: converts size bytes at data and writes the
 * converted size through outSize. Returns a new heap buffer holding the
 * result, or null when it converted in place. A converter that refuses its
 * input logs why and writes 0 through outSize.
 */
typedef u8 *(*preprocessfunc)(u8 *data, u32 size, u32 *outSize);

enum loadsource {
	SRC_UNLOADED = 0,
	SRC_ROM = 1,      /* points into g_RomFile */
	SRC_EXTERNAL = 2, /* a heap buffer owned by this module */
	SRC_MISSING = 3,  /* an optional load found no source (until the slot is freed or reset) */
};

typedef struct romfilepatch {
	u32 ofs;
	u32 len;
	const u8 *src; /* len bytes expected at ofs */
	const u8 *dst; /* len bytes written instead */
} romfilepatch;

/* A segment row, or a file slot (then segstart, segend, preprocess are null). */
typedef struct romfile {
	u8 **segstart;
	u8 **segend;
	const char *name;
	u8 *data;
	u32 size;
	preprocessfunc preprocess;
	s32 source;
	s32 preprocessed;
	const romfilepatch *patches;
	u32 numpatches;
	u32 romofs;     /* segments: offset in the image (0: the release has none) */
	s32 nameOwned;  /* the name is a heap copy */
} romfile;

// [SECTION] the image and its segments (port/src/romimport/romdata.cpp)

extern const char *g_RomName;  /* "qv.ntsc-final.z64" unless "--rom-file" names another */
extern u8 *g_RomFile;          /* the whole image, big-endian; null once released */
extern u32 g_RomFileSize;
extern u8 *romDataSeg;         /* the inflated data segment; lives until exit */
extern u32 romDataSegSize;
extern romfile romSegs[ROM_NUM_SEGMENTS + 1]; /* terminated by a row whose name is null */

s32 romdataInit(void);
void romdataLoadRom(void);
void romdataInitSegment(romfile *seg);
void romdataUpdateSegStartEnd(romfile *seg);
romfile *romdataGetSeg(const char *name);
u8 *romdataSegGetData(const char *name);
u8 *romdataSegGetDataEnd(const char *name);
u32 romdataSegGetSize(const char *name);
s32 romdataSegmentCount(void);
u8 *romdataSegmentGetData(s32 idx);
/* The segment as converted from the image, for repairing its copy; converts it now when it came from the copy. */
u8 *romdataSegmentGetImageData(s32 idx);
u32 romdataSegmentGetSize(s32 idx);
const char *romdataSegmentGetName(s32 idx);
bool romdataPtrInRom(const void *p);
/*
 * Reads the part [offset, offset + len) of the image where it is not read
 * yet (a start whose digest came from the cache reads the image lazily);
 * false when nothing lies there. Thread-safe. Every getter below that hands
 * out image bytes calls it; code that holds a pointer into the image from
 * elsewhere calls romdataRomEnsurePtr before reading.
 */
bool romdataRomEnsure(u32 offset, u32 len);
bool romdataRomEnsurePtr(const void *p, u32 len);
/* How many bytes of the image have been read from the file so far (a start's telemetry and its tests). */
u32 romdataRomBytesRead(void);
/* The image's NUL-terminated string at start, read as far as its end; null when none ends inside the image. */
const char *romdataRomString(u32 start);
/* Segment idx's size while it has bytes, without reading them from the image; 0 when it has none. */
u32 romdataSegmentGetPlacedSize(s32 idx);
s32 romdataReleaseRom(void);
s32 romdataCheckTvpRom(void);
bool romdataCheckTvpRomContents(const u8 *data, u32 size);
void romdataWrongRomError(const char *fmt, ...) __attribute__((noreturn, format(printf, 1, 2)));
void romdataShowMissingRomDialog(const char *romName, const char *dataDir) __attribute__((noreturn));
void romdataEnsureDataDir(const char *dataDir, const char *romName);
void romdataVerifyRomHash(void);
/* The SHA-256 of the image romdataInit loaded, as 64 hex digits and a zero; 0 when none was loaded. */
s32 romdataRomSha256Hex(char *out65);

/* Segment pointers the game reads (the animations start lives in lib/anim). */
#define ROMSEG_EXTERN(n) extern u8 *_##n##SegmentRomStart; extern u8 *_##n##SegmentRomEnd;
ROMSEG_EXTERN(fontjpnsingle)
ROMSEG_EXTERN(fontjpnmulti)
extern u8 *_animationsSegmentRomStart;
extern u8 *_animationsSegmentRomEnd;
ROMSEG_EXTERN(mpconfigs)
ROMSEG_EXTERN(mpstringsE)
ROMSEG_EXTERN(mpstringsJ)
ROMSEG_EXTERN(mpstringsP)
ROMSEG_EXTERN(mpstringsG)
ROMSEG_EXTERN(mpstringsF)
ROMSEG_EXTERN(mpstringsS)
ROMSEG_EXTERN(mpstringsI)
ROMSEG_EXTERN(firingrange)
ROMSEG_EXTERN(fonttahoma)
ROMSEG_EXTERN(fontnumeric)
ROMSEG_EXTERN(fonthandelgothicsm)
ROMSEG_EXTERN(fonthandelgothicxs)
ROMSEG_EXTERN(fonthandelgothicmd)
ROMSEG_EXTERN(fonthandelgothiclg)
ROMSEG_EXTERN(sfxctl)
ROMSEG_EXTERN(sfxtbl)
ROMSEG_EXTERN(seqctl)
ROMSEG_EXTERN(seqtbl)
ROMSEG_EXTERN(sequences)
ROMSEG_EXTERN(texturesdata)
ROMSEG_EXTERN(textureslist)
ROMSEG_EXTERN(copyright)
ROMSEG_EXTERN(fontjpn)
#undef ROMSEG_EXTERN

// [SECTION] the file table and file loading (port/src/romimport/romdata_files.cpp)

extern romfile fileSlots[ROM_NUM_FILESLOTS];

enum loadtype {
	LOADTYPE_NONE = 0,
	LOADTYPE_BG = 1,
	LOADTYPE_TILES = 2,
	LOADTYPE_LANG = 3,
	LOADTYPE_SETUP = 4,
	LOADTYPE_PADS = 5,
	LOADTYPE_MODEL = 6,
	LOADTYPE_GUN = 7,
};

void romdataInitFiles(void);
u8 *romdataFileLoad(s32 fileNum, u32 *outSize);
/* romdataFileLoad for a file the caller can go on without: where that would end the process for want of a
 * source, it warns once and returns null (and keeps returning null until the slot is freed or reset). */
u8 *romdataFileLoadIfPresent(s32 fileNum, u32 *outSize);
/* 1 when romdataFileLoadIfPresent would find bytes for the file: its sources are looked at, none is read. */
s32 romdataFileIsPresent(s32 fileNum);
u8 *romdataFileGetData(s32 fileNum);
/* The image's own bytes of a file, whatever source its slot uses; null after the release. */
u8 *romdataFileGetRomData(s32 fileNum, u32 *outSize);
/* The size of the image's bytes of a file (0 when none), without reading them. */
u32 romdataFileGetRomSize(s32 fileNum);
s32 romdataFileGetSize(s32 fileNum);
void romdataFilePreprocess(s32 fileNum, s32 loadType, u8 *data, u32 size, u32 *outSize);
u32 romdataFileGetEstimatedSize(u32 size, u32 loadType);
void romdataFileFree(s32 fileNum);
void romdataResetFile(s32 fileNum);
void romdataFileFreeForSolo(void);
const char *romdataFileGetName(s32 fileNum);
s32 romdataFileGetNumForName(const char *name);

#ifdef __cplusplus
}
#endif

#endif
