/*
 * Player movement, least form until the player subsystem is built: the
 * rooms a player's box enters are the rooms whose bounds it meets.
 */
#include "game/player.h"

#include "game/bg.h"
#include "lib/vars.h"
#include "standin.h"

void bmoveFindEnteredRoomsByPos(player *player, const coord *pos, RoomNum *rooms)
{
	STANDIN();
	s32 count = 0;

	// The box reaches 50 out in x and z; without the player's height, 10 up
	// and down.
	for (s32 r = 1; g_Rooms && r < g_Vars.roomcount && count < 7; r++) {
		const room *rm = &g_Rooms[r];

		if (pos->x + 50 >= rm->bbmin[0] && pos->x - 50 <= rm->bbmax[0]
				&& pos->y + 10 >= rm->bbmin[1] && pos->y - 10 <= rm->bbmax[1]
				&& pos->z + 50 >= rm->bbmin[2] && pos->z - 50 <= rm->bbmax[2]) {
			rooms[count++] = (RoomNum)r;
		}
	}

	rooms[count] = -1;
}
