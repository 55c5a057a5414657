#ifndef QV_GAME_SKY_LOCAL_H
#define QV_GAME_SKY_LOCAL_H
/*
 * Helpers the sky's files share.
 */
#include "types.h"
#include "lib/mathtypes.h"

struct textureconfig;

/* value truncated into [min, max]; NaN gives min. */
s32 skyToInt(f32 value, s32 min, s32 max);
/* Two RGBA 5551 copies, the fill colour word. */
u32 skyPackFillColour(u8 r, u8 g, u8 b);
/* Entry index of a stage texture table, or null when the table has none there. */
struct textureconfig *skyTextureConfig(struct textureconfig **table, s32 index);
const Mtxf *skyMtxOrIdentity(const Mtxf *mtx);
Gfx *skyCmd(Gfx *gdl, uintptr_t w0, uintptr_t w1);
Gfx *skyFillRect(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2);

extern "C" s32 skyGetCasePoints(s32 caseindex, s32 water, s8 *points);

#endif
