/*
 * Least forms of what the rooms and the ready gate call of pieces not built
 * yet: the GUI's in-room flag and countdown reset and the social store's
 * own handle. None of them changes a state the network code reads back.
 */
#include "net_internal.h"
#include "standin.h"

#define WEAK __attribute__((weak))

WEAK void qvguiSetInRoom(s32 inRoom)
{
	STANDIN();
	(void)inRoom;
}

WEAK void qvguiCountdownReset(void)
{
	STANDIN();
}

WEAK u32 socialMyHandle(void)
{
	STANDIN();
	return 0;
}

