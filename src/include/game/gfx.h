#ifndef QV_GAME_GFX_H
#define QV_GAME_GFX_H
/*
 * The frame's display-list memory as the engine uses it: per-frame colour
 * arrays and matrices that display lists point to, and the master display
 * list the main tick fills each frame.
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Space for count 32-bit colours from the frame's colour buffer (cursor advances by count x 4 rounded to 16). */
u32 *gfxAllocateColours(s32 count);
/* The next free fixed-point matrix of the frame's graphics memory. */
Mtx *gfxAllocateMatrix(void);
/* Sizes the display-list and vertex buffers for the stage ("-mgfx", "-mgfxtra", "-mvtx"). */
void gfxReset(void);
/* The start of the active display-list buffer (room for the two header commands first). */
Gfx *gfxGetMasterDisplayList(void);
/* Switches to the other display-list and vertex buffer pair. */
void gfxSwapBuffers(void);

#ifdef __cplusplus
}
#endif

#endif
