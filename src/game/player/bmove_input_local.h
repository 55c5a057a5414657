#ifndef QV_GAME_BMOVE_INPUT_LOCAL_H
#define QV_GAME_BMOVE_INPUT_LOCAL_H
/* Internals shared by the input stage's files, and the hooks its tests use. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Alerts the characters to the current player's firing (both hands). */
void bmoveMakeFiringAudible(void);

/* Empties the test-fire queue. */
void bmoveTestFireReset(void);

/* Tests: the module state back to its start (crouch jumps, use taps, the
 * smoke note and the test-fire queue). */
void bmoveInputResetState(void);

/* Tests: where the mouse deltas come from (null: the input module's scaled
 * delta). */
typedef void (*BmoveMouseDeltaFn)(f32 *dx, f32 *dy);
void bmoveInputSetMouseDeltaFn(BmoveMouseDeltaFn fn);

#ifdef __cplusplus
}
#endif

#endif
