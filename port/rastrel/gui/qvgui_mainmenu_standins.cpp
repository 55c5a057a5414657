/*
 * What the main menu and its settings view call of screens and services
 * not built yet: the solo room and level editor answer
 * "closed"; the combat simulator's
 * handler opens the solo room and the solo missions' one opens the list.
 * All are weak: the real screens replace them wherever they are linked.
 */
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"

#include <string.h>

#include "boot.h"
#include "game/filemgr.h"
#include "game/player.h"
#include "launchsvc.h"
#include "qvgui_lobby.h"
#include "qvgui_solomission_internal.h"
#include "lib/vars.h"
#include "standin.h"
#include "system.h"

#define WEAK __attribute__((weak))

extern "C" {

// [SECTION] surfaces that stay closed

// The editor session (qv_forge) brings the real one.
WEAK s32 forgeIsActive(void)
{
	LINK_FALLBACK();
	return 0;
}

// [SECTION] panels and tabs that draw nothing

// [SECTION] solo menus and player

/* Least form: the select operation opens the mission list, the modes cleared. */
WEAK MenuItemHandlerResult menuhandlerMainMenuSoloMissions(s32 operation, struct menuitem *item, union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		g_MissionConfig.iscoop = 0;
		g_MissionConfig.isanti = 0;
		menuPushDialog(&g_SelectMissionMenuDialog);
	}
	return 0;
}

/* Least form (the solo library's handler also sets the combat simulator's
 * modes and closes the console menus): the select operation opens the solo
 * room. */
WEAK MenuItemHandlerResult menuhandlerMainMenuCombatSimulator(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	LINK_FALLBACK();
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		qvguiSoloRoomOpen();
	}
	return 0;
}

WEAK void playerUnpause(void)
{
	LINK_FALLBACK();
}

WEAK void playerPause(s32 root)
{
	LINK_FALLBACK();
	(void)root;
}

}
