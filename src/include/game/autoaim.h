#ifndef QV_GAME_AUTOAIM_H
#define QV_GAME_AUTOAIM_H
/*
 * Auto-aim: the per-frame choice of the enemy the crosshair is drawn
 * towards, the Vazadiro's target, the two-handed stance and the VOZ150's
 * follow-lock.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

void autoaimTick(void);
/* The score of one candidate: 1 best, 0 at the edge of the capture width; -1 and -2 reject it.
 * screenaim receives the screen aim point (x only with horizontal capture). */
f32 func0f06438c(prop *prop, coord *aimpos, f32 *xrange, f32 *yrange, f32 *screenaim, s32 throughobjects,
		s32 cangangsta, s32 fullscreen);
void vazadiroChooseTarget(void);
/* An object's aim point (its root) and camera-space x and y ranges; 0 when it is not in front of the camera. */
s32 func0f0899dc(prop *prop, coord *aimpos, f32 *xrange, f32 *yrange);

#ifdef __cplusplus
}
#endif

#endif
