/*
 * Leaving menu mode and the small questions the menu tick asks of the
 * menu records. Kept apart from the tick because the stage stop and the
 * network session code call menuStop without the rest of the front end.
 */
#include "game/menutick.h"

#include <utility>

#include "bootsvc.h"
#include "game/filemgr.h"
#include "game/menu.h"
#include "input.h"
#include "lib/joy.h"

extern "C" {

s32 var80087260;
u8 var8006294c;
u8 var80062948;
u8 var80062944;

/* The flag follows the lists, which the GUI's agent screens may create
 * between two menu ticks. */
static bool s_fileListsActive(void)
{
	for (const filelist *l : g_FileLists) {
		if (l) {
			return true;
		}
	}
	return var80062944 != 0;
}

void menuStop(void)
{
	inputAutoLockMouse(1);
	if (s_fileListsActive()) {
		var80062944 = 0;
		var80062948 = 0;
		joySetDefaultPfsPollInterval();
		func0f110bf8();
	}
}

void menuCountDialogs(void)
{
	s32 count = 0;
	for (const menu &m : g_Menus) {
		count += m.curdialog != nullptr;
	}
	g_MenuData.count = count;
}

/* A co-op or counter-op session borrowed configurations 4 and 5 for its two
 * players; swap the whole records back. */
void coopRestorePlayerConfigs(void)
{
	std::swap(g_PlayerConfigsArray[0], g_PlayerConfigsArray[4]);
	std::swap(g_PlayerConfigsArray[1], g_PlayerConfigsArray[5]);
}

} // extern "C"
