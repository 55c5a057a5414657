/*
 * Least forms of what the rooms and the ready gate call outside the network
 * library: the GUI's in-room flag (for test programs without the GUI).
 * It changes no state the network code reads back.
 */
#include "net_internal.h"
#include "standin.h"

#define WEAK __attribute__((weak))

/* The GUI's lobby layer keeps the flag; network test programs link without the GUI. */
WEAK void qvguiSetInRoom(s32 inRoom)
{
	LINK_FALLBACK();
	(void)inRoom;
}

