// The door mode request the logic graph makes of a live door, without the
// objects library: play mode has no live doors yet, so nothing reaches it.
#include "game/door.h"

void doorsRequestMode(doorobj *door, s32 newmode)
{
	(void)door;
	(void)newmode;
}
