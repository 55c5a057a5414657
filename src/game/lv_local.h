/* What the stage loop reads of the player that the player's header does not declare yet. */
#ifndef QV_GAME_LV_LOCAL_H
#define QV_GAME_LV_LOCAL_H
#include "types.h"

extern "C" {
/* The current player's health and shield, each 0..1. */
f32 playerGetHealthFrac(void);
f32 playerGetShieldFrac(void);
}

#endif
