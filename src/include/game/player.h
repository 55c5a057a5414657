#ifndef QV_GAME_PLAYER_H
#define QV_GAME_PLAYER_H
/*
 * Players as far as the engine library reads them. Least form until the
 * player subsystem is built: a player record holds its prop.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s16 RoomNum;
typedef struct prop prop;

typedef struct player {
	prop *prop;
} player;

/* Writes into rooms (-1 terminated, at most 7) the rooms entered by the
 * player's box at pos. */
void bmoveFindEnteredRoomsByPos(player *player, const coord *pos, RoomNum *rooms);

#ifdef __cplusplus
}
#endif

#endif
