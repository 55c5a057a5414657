#ifndef QV_GAME_GFX_H
#define QV_GAME_GFX_H
/*
 * The frame's display-list memory as the engine uses it: per-frame colour
 * arrays that display lists point to.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Space for count 32-bit colours from the frame's colour buffer (cursor advances by count x 4 rounded to 16). */
u32 *gfxAllocateColours(s32 count);

#ifdef __cplusplus
}
#endif

#endif
