#ifndef QV_GAME_GAME_096360_H
#define QV_GAME_GAME_096360_H
/*
 * Small motion helpers of the game: random rotations for dropped objects,
 * the gravity step, repeated affine products and the square root of one
 * plus the tangent. The random ones draw from rngRandom (main thread).
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A small random rotation (each angle within about +-0.0245 radians). */
void mtxLoadRandomRotation(Mtxf *mtx);
/* A random offset (x, z in about +-3.33, y in 0..6.67) and a small random rotation. */
void func0f0964b4(coord *coord, Mtxf *mtx);
/* One gravity step: v' = v - dt 0.2777778; p += (v + v') dt / 2; v = v'. */
void func0f0965e4(f32 *pos, f32 *vel, f32 step);
/* Gravity on component 1, straight motion on components 0 and 2. */
void func0f096628(f32 pos[3], f32 vel[3], f32 step);
/* target = target x step x ... x step (count factors, affine); nothing when count <= 0. */
void func0f096698(Mtxf *target, const Mtxf *step, s32 count);
/* sqrtf(sinf(value) / cosf(value) + 1) */
f32 func0f096700(f32 value);

#ifdef __cplusplus
}
#endif

#endif
