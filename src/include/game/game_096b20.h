#ifndef QV_GAME_GAME_096B20_H
#define QV_GAME_GAME_096B20_H
/* Linear and Catmull-Rom interpolation of positions. Pure. */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* vel = from + (to - from) standfrac, per component. */
void func0f096b20(const coord *from, const coord *to, f32 standfrac, coord *vel);
/* Catmull-Rom point between p1 (t = 0) and p2 (t = 1). */
void func0f096b70(const coord *p0, const coord *p1, const coord *p2, const coord *p3, f32 t, coord *out);

#ifdef __cplusplus
}
#endif

#endif
