#ifndef QV_GAME_PROPMOTION_H
#define QV_GAME_PROPMOTION_H
/*
 * The eased approach of moving things (src/game/chr/propmotion.cpp): a value
 * or an angle moves towards its target for this frame's 60ths with an
 * acceleration, a deceleration and a top speed (units per 60th).
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void applySpeed(f32 *distdone, f32 maxdist, f32 *speed, f32 accel, f32 decel, f32 maxspeed);
/* applySpeed on an angle in radians, the short way round; the result wraps into [0, 6.282185). */
void applyRotation(f32 *angle, f32 maxrot, f32 *speed, f32 accel, f32 decel, f32 maxspeed);

#ifdef __cplusplus
}
#endif

#endif
