#ifndef QV_GAME_FILE_H
#define QV_GAME_FILE_H
/*
 * The game's file table: data files named by number (1 to 2047), loaded
 * from ROM import's copy into stage memory, inflated from the studio's
 * compression, converted to the native layout by ROM import, with the
 * loaded and allocated sizes that later code asks for.
 */
#include <stdint.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FILE_NUM_SLOTS 2048 /* file numbers 1..2047; 0 is never a file */

/* Keeps 32 KB of spare room after the data. */
#define FILELOADMETHOD_EXTRAMEM 17
/* Shrinks the buffer to the loaded size. */
#define FILELOADMETHOD_DEFAULT 34

typedef struct fileinfo {
	u32 loadedsize; /* bytes of the loaded data, rounded up to 16; 0 when not loaded */
	u32 allocsize;  /* bytes of the buffer the data went into */
} fileinfo;

/* One word per file number; a file's number is its entry's distance from the start. */
extern uintptr_t g_FileTable[FILE_NUM_SLOTS];
extern fileinfo g_FileInfo[FILE_NUM_SLOTS];
/* Native conversion the next load needs (1..7); every load resets it to 0. */
extern u8 g_LoadType;

void filesInit(void);
void filesStop(u8 pool);
void func0f167330(void);
u8 *fileGetRomAddress(s32 filenum);
s32 fileGetRomSize(s32 filenum);
u32 fileGetRomSizeByTableAddress(uintptr_t *entry);
u32 file0f166ea8(uintptr_t *entry);
s32 fileGetInflatedSize(s32 filenum, u32 loadtype);
void *fileLoadRomToNew(s32 filenum, u32 method, u32 loadtype);
void *fileLoadRomToAddr(s32 filenum, u32 method, void *ptr, u32 size);
void fileLoad(u8 *dst, u32 allocationlen, uintptr_t *entry, fileinfo *info);
void fileRemove(s32 filenum);
s32 fileGetLoadedSize(s32 filenum);
u32 fileGetAllocationSize(s32 filenum);
void fileSetSize(s32 filenum, void *ptr, u32 size, s32 reallocate);

#ifdef __cplusplus
}
#endif

#endif
