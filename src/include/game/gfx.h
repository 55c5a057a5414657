#ifndef QV_GAME_GFX_H
#define QV_GAME_GFX_H
/*
 * The frame's display-list memory: a command area holding the master
 * display list and a vertex area holding the vertices, matrices, look-at
 * records and colours the commands point to. Both are double-buffered per
 * stage (the frame being built never overwrites the one the renderer may
 * still read) and sized by the number of players and the "-mgfx",
 * "-mgfxtra" and "-mvtx" options. Also the table-driven rewrite of
 * render-mode and colour-combiner commands in room display lists.
 */
#include <string.h>

#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GFX_MAX_PLAYERS 8
#define GFX_NUM_REPLACE_GROUPS 8

extern u32 g_GfxSizesByPlayerCount[GFX_MAX_PLAYERS];
extern u32 g_VtxSizesByPlayerCount[GFX_MAX_PLAYERS];
/* Start of buffer 0, start of buffer 1 (end of buffer 0), end of buffer 1. */
extern u8 *g_GfxBuffers[3];
extern u8 *g_VtxBuffers[3];
extern u32 g_GfxActiveBufferIndex;
extern u8 *g_GfxMemPos;
extern u8 g_GfxRequestedDisplayList;
extern u32 g_GfxNumSwaps;
extern u32 g_GfxNumSwapsPerBuffer[2];

/* Sizes both areas for the stage's players and options and allocates them from the stage pool. */
void gfxReset(void);
/* The start of the active command buffer. */
Gfx *gfxGetMasterDisplayList(void);
/* Reservations from the active vertex area, 16-byte aligned; null when the area is exhausted. */
Vtx *gfxAllocateVertices(u32 count);
Mtx *gfxAllocateMatrix(void);
LookAt *gfxAllocateLookAt(s32 count);
u32 *gfxAllocateColours(s32 count);
/* A packed 0xRRGGBBAA colour as an entry of a colour table, which the renderer reads byte by byte: red, green,
 * blue, alpha in memory order. */
static inline u32 gfxColourEntry(u32 rgba)
{
	const u8 b[4] = {(u8)(rgba >> 24), (u8)(rgba >> 16), (u8)(rgba >> 8), (u8)rgba};
	u32 out;
	memcpy(&out, b, 4);
	return out;
}
void *gfxAllocate(u32 size);
/* Flips to the other command and vertex buffer pair; what it held two swaps ago is reused. */
void gfxSwapBuffers(void);
/* How many 16-byte commands fit between gdl and the end of the active command buffer. */
s32 gfxGetFreeGfx(Gfx *gdl);
/* Bytes left in the active vertex area. */
u32 gfxGetFreeVtx(void);

/* A room's display-list tree: a leaf (type 0) holds a display list, a branch (type 1) a child chain. */
typedef struct roomblock {
	u8 type;
	u8 pad[7];
	struct roomblock *next;
	union {
		Gfx *gdl;
		struct roomblock *child;
	};
	void *vertices;
	void *colours;
} roomblock;

/* Rewrites the commands from start up to end (or, with a null end, up to the end-of-list command). */
void gfxReplaceGbiCommands(Gfx *start, Gfx *end, s32 group);
void gfxReplaceGbiCommandsRecursively(roomblock *block, s32 group);

#ifdef __cplusplus
}
#endif

#endif
