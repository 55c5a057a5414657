/*
 * What the main menu and its settings view call of screens and services
 * not built yet: the social panel, solo room, modding hub and level editor
 * answer "closed"; the statistics panel, grid submenu, cinema list and the
 * Interface, Updates and Catalog tabs draw nothing; the combat simulator's
 * handler only records its call and the solo missions' one opens the list.
 * All are weak: the real screens replace them wherever they are linked.
 *
 * The menu tick's deferred main menu is here too, least form: once the
 * training stage has run a few frames it opens the menu at the view the
 * start or the last stage asked for. So are its file-list refresh while a
 * menu is open, its push of a pending root once every menu has closed and
 * the player's menu flag, by which the stage render draws the menus; and
 * the stage reset's clearing of the menu records that flag reads.
 */
#include "qvgui_mainmenu.h"
#include "qvgui_mainmenu_internal.h"

#include <string.h>

#include "boot.h"
#include "game/filemgr.h"
#include "game/player.h"
#include "launchsvc.h"
#include "qvgui_solomission_internal.h"
#include "lib/vars.h"
#include "standin.h"
#include "system.h"

#define WEAK __attribute__((weak))

extern "C" {

// [SECTION] surfaces that stay closed

WEAK s32 qvguiSoloRoomIsActive(void)
{
	STANDIN();
	return 0;
}

WEAK s32 forgeIsActive(void)
{
	STANDIN();
	return 0;
}

WEAK s32 qvguiFriendsSocialIsOpen(void)
{
	STANDIN();
	return 0;
}

WEAK void qvguiFriendsSocialOpen(void)
{
	STANDIN();
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social panel is closed in this build");
}

WEAK void qvguiFriendsSocialOpenPublicMods(void)
{
	STANDIN();
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: social panel is closed in this build");
}

WEAK void qvguiModdingHubShow(void)
{
	STANDIN();
}

WEAK void qvguiModdingHubHide(void)
{
	STANDIN();
}

// [SECTION] panels and tabs that draw nothing

WEAK void qvguiStatsPanelShow(void)
{
	STANDIN();
}

WEAK void qvguiStatsPanelHide(void)
{
	STANDIN();
}

WEAK s32 qvguiStatsPanelRender(f32 scale)
{
	STANDIN();
	(void)scale;
	return 1;
}

WEAK void renderGridSubmenu(f32 scale, f32 contentW, f32 buttonH, f32 spacing)
{
	STANDIN();
	(void)scale;
	(void)contentW;
	(void)buttonH;
	(void)spacing;
}

WEAK s32 renderCinemaList(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	STANDIN();
	(void)dialog;
	(void)menu;
	(void)winW;
	(void)winH;
	return 1;
}

WEAK void renderSettingsInterface(f32 scale)
{
	STANDIN();
	(void)scale;
}

WEAK void renderSettingsUpdates(f32 scale)
{
	STANDIN();
	(void)scale;
}

WEAK void renderSettingsCatalog(f32 scale)
{
	STANDIN();
	(void)scale;
}

// [SECTION] solo menus and player

/* Least form: the select operation opens the mission list, the modes cleared. */
WEAK MenuItemHandlerResult menuhandlerMainMenuSoloMissions(s32 operation, struct menuitem *item, union handlerdata *data)
{
	STANDIN();
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		g_MissionConfig.iscoop = 0;
		g_MissionConfig.isanti = 0;
		menuPushDialog(&g_SelectMissionMenuDialog);
	}
	return 0;
}

WEAK MenuItemHandlerResult menuhandlerMainMenuCombatSimulator(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	STANDIN();
	(void)item;
	(void)data;
	sysLogPrintf(LOG_NOTE, "MENU_IMGUI: combat simulator handler (op %d) not built yet", operation);
	return 0;
}

WEAK void playerUnpause(void)
{
	STANDIN();
}

WEAK void playerPause(s32 root)
{
	STANDIN();
	(void)root;
}

// [SECTION] the menu tick's deferred main menu

/* The file lists while a menu is open: the agent screen draws list 0,
 * which only this refresh fills (and fills again after a delete or save). */
static void s_tickFileLists(void)
{
	bool anyOpen = false;
	for (const menu &m : g_Menus) {
		anyOpen |= m.curdialog != nullptr;
	}
	bool anyList = false;
	for (const filelist *l : g_FileLists) {
		anyList |= l != nullptr;
	}
	if (anyOpen && anyList) {
		filelistsTick();
	}
}

/* A root change asked for while menus were open (a loaded agent returns
 * to the main menu): pushed once every menu has closed. */
static void s_pushPendingRoot(void)
{
	if (g_MenuData.prevmenuroot < 1 || g_MenuData.prevmenuroot > 13 || !g_MenuData.prevmenudialog) {
		return;
	}
	for (const menu &m : g_Menus) {
		if (m.curdialog) {
			return;
		}
	}
	const s32 prev = g_MpPlayerNum;
	g_MpPlayerNum = 0;
	menuPushRootDialog(g_MenuData.prevmenudialog, g_MenuData.prevmenuroot);
	g_MpPlayerNum = prev;
	g_MenuData.prevmenudialog = nullptr;
	g_MenuData.prevmenuroot = -1;
}

/* Outside a match only game player 0 with menu 0 is handled. */
static void s_setPlayerMenuFlag(void)
{
	player *p = g_Vars.players[0];
	if (!p) {
		return;
	}
	const bool background = g_MenuData.bg != 0 || g_MenuData.nextbg != 255;
	p->menuisactive = background || g_MenuData.hudpieceopening || g_MenuData.hudpiecepending
		|| g_Menus[0].curdialog != nullptr || g_MenuData.bannernum != -1;
}

WEAK void menuTick(void)
{
	STANDIN();
	s_tickFileLists();
	s_pushPendingRoot();
	s_setPlayerMenuFlag();
	if (g_PostExitMainMenuView < 0 || g_Vars.stagenum != STAGE_CITRAINING || g_Vars.lvframenum <= 3) {
		return;
	}
	const s32 view = g_PostExitMainMenuView;
	g_PostExitMainMenuView = -1;
	qvguiMainMenuOpenAtView(view, "post-exit");
	playerPause(MENUROOT_MAINMENU);
}

/* The stage reset's clearing of the menu records; no blur buffer, textures or preview models yet. */
WEAK void menuReset(void)
{
	STANDIN();
	var8009dfc0 = 0;
	g_MenuData.gunmemreleased = 0;
	for (menu &m : g_Menus) {
		m.curdialog = nullptr;
		m.depth = 0;
		m.numdialogs = 0;
		m.rowend = 0;
		m.colend = 0;
		m.blockend = 0;
		m.bannernum = -1;
	}
	g_MenuData.hudpiecepending = 0;
	g_MenuData.hudpieceopening = 0;
	g_MenuData.prevmenuroot = -1;
	g_MenuData.prevmenudialog = nullptr;
	g_MenuData.count = 0;
	g_MenuData.root = 0;
	g_MenuData.bgfrac = 0;
	g_MenuData.bg = 0;
	g_MenuData.nextbg = 255;
	g_MenuData.isdialogopen = 0;
	g_MenuData.bannernum = -1;
	memset(g_MenuData.savequeue, 255, sizeof(g_MenuData.savequeue));
	g_MenuData.savequeuelen = 0;
	g_MenuData.savequeuetimer = 0;
}

}
