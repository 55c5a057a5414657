#ifndef QV_GAME_TILES_H
#define QV_GAME_TILES_H
/*
 * The current stage's room collision geometry: one block holding a u32 room
 * count, count + 1 u32 offsets from the block's start, then the packed
 * geometry records (lib/collision.h). Room r's list lies between offsets r
 * and r + 1. Null and 0 while no stage geometry is loaded.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

extern u8 *g_TileFileData;
extern u32 *g_TileRooms;
extern s32 g_TileNumRooms;
/* Length of the block in bytes, so its offsets can be checked. */
extern u32 g_TileFileSize;

/* Run once after the tile block is loaded: checks the room offsets and
 * rewrites the locators of every integer tile from vertex indices into byte
 * offsets. */
void stageParseTiles(void);
/* Builds, installs and prepares the current stage's tile block (the process ends when there is none). */
void tilesReset(void);

#ifdef __cplusplus
}
#endif

#endif
