#ifndef QV_GAME_GAME_097AA0_H
#define QV_GAME_GAME_097AA0_H
/* Two-component vector helpers. Pure. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* dst[i] = a[i] b[i] */
void func0f097b40(const f32 a[2], const f32 b[2], f32 dst[2]);
/* dst[i] = a[i] + (b[i] - a[i]) scale */
void func0f097b64(const f32 a[2], const f32 b[2], f32 scale, f32 dst[2]);

#ifdef __cplusplus
}
#endif

#endif
