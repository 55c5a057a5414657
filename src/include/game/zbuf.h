#ifndef QV_GAME_ZBUF_H
#define QV_GAME_ZBUF_H
/*
 * The z-buffer set-up of each view.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZBUF_WIDTH  640
#define ZBUF_HEIGHT 220

/* The stage's z-buffer, 64-byte aligned; null on stage 0x5a and before allocation. */
extern u16 *g_ZbufPtr1;
/* The address this frame's display list names; g_ZbufPtr1 after each swap. */
extern u16 *g_ZbufPtr2;
extern u32 g_ZbufWidth;
extern u32 g_ZbufHeight;

void zbufReset(s32 stagenum);
void zbufAllocate(void);
void *zbufGetAllocation(void);
void zbufSwap(void);
/* Pipe sync and the depth-image command, with the split-screen offset of the current view. */
Gfx *zbufConfigureRdp(Gfx *gdl);

#ifdef __cplusplus
}
#endif

#endif
