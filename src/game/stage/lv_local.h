/* What the stage loop calls of the player and the paks that their headers do not declare yet. */
#ifndef QV_GAME_LV_LOCAL_H
#define QV_GAME_LV_LOCAL_H
#include "types.h"

extern "C" {
/* The current player's health and shield, each 0..1. */
f32 playerGetHealthFrac(void);
f32 playerGetShieldFrac(void);
/* Rumble of every player's controller pak, held off while the stage is paused. */
void pakDisableRumbleForAllPlayers(void);
void pakEnableRumbleForAllPlayers(void);
/* A HUD message for the current player. */
void hudmsgCreate(const char *text, s32 type);
}

#endif
