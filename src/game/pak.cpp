/* The console save layer's pak devices (not built yet: nothing is plugged). */
#include "game/pak.h"
#include "standin.h"

struct pak g_Paks[PAK_NUM_DEVICES];
OSPfs g_Pfses[8];

void pakSetState(s8 device, s32 state)
{
	STANDIN();
	if (device >= 0 && device < PAK_NUM_DEVICES) {
		g_Paks[device].state = state;
	}
}
