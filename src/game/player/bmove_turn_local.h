/*
 * Angles of the movement modes: a whole turn and the wrap into it, shared
 * by the modes that turn the player or what the player carries or rides.
 */
#ifndef QV_GAME_BMOVE_TURN_LOCAL_H
#define QV_GAME_BMOVE_TURN_LOCAL_H
#include "types.h"

/* A whole turn (a hair under 2 pi, as the game's angles have it). */
constexpr f32 BMOVE_FULLTURN = 6.282185f;

/* a brought into [0, BMOVE_FULLTURN). */
inline f32 bmoveWrapTurn(f32 a)
{
	while (a >= BMOVE_FULLTURN) {
		a -= BMOVE_FULLTURN;
	}
	while (a < 0) {
		a += BMOVE_FULLTURN;
	}
	return a;
}

#endif
