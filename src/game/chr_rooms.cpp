/*
 * The rooms a character's box enters, least form until the characters
 * subsystem is built: the rooms whose bounds the box meets.
 */
#include "game/chr.h"

#include "game/bg.h"
#include "lib/vars.h"
#include "standin.h"

void chr0f021fa8(chrdata *chr, const coord *pos, RoomNum *rooms)
{
	STANDIN();
	s32 count = 0;

	for (s32 r = 1; g_Rooms && r < g_Vars.roomcount && count < 7; r++) {
		const room *rm = &g_Rooms[r];

		if (pos->x + 50 >= rm->bbmin[0] && pos->x - 50 <= rm->bbmax[0]
				&& pos->y + 110 >= rm->bbmin[1] && pos->y - 110 <= rm->bbmax[1]
				&& pos->z + 50 >= rm->bbmin[2] && pos->z - 50 <= rm->bbmax[2]) {
			rooms[count++] = (RoomNum)r;
		}
	}

	rooms[count] = -1;
}
