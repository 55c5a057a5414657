/*
 * The menu render pass's state that needs no drawing: the background
 * choice (with its fresh-capture rule), the banners, the menu music by root
 * and the join prompts' reset. Kept apart from the drawing so that the
 * dialog stack, which sets backgrounds, does not pull in the GUI.
 */
#include <string.h>

#include "game/bg.h"
#include "game/menu.h"
#include "game/menurender.h"
#include "game/objectives.h"
#include "game/player.h"
#include "lib/vars.h"

extern "C" {

void menuSetBackground(s32 bg)
{
	if (bg != g_MenuData.bg) {
		const u8 prevnext = g_MenuData.nextbg;
		g_MenuData.nextbg = (u8)bg;
		// From no background the blur needs a fresh capture before it shows.
		if (g_MenuData.bg == 0 && prevnext != MENUBG_BLUR && prevnext != MENUBG_CONE) {
			g_MenuData.screenshottimer = 1;
		}
	}
}

void menuSetBanner(s32 bannernum, s32 allplayers)
{
	if (allplayers) {
		g_MenuData.bannernum = (s8)bannernum;
	} else if (g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS) {
		g_Menus[g_MpPlayerNum].bannernum = (s8)bannernum;
	}
}

s32 menuChooseMusic(void)
{
	const s32 success = g_StageIndex == 25 ? 27 : 73;
	auto lost = [](player *p) { return !p || p->isdead || p->aborted; };

	switch (g_MenuData.root) {
	case MENUROOT_ENDSCREEN:
		return lost(g_Vars.varek) || !objectiveIsAllComplete() ? 71 : success;
	case MENUROOT_MPENDSCREEN:
		if (g_Vars.coopplayernum >= 0) {
			player *a = g_Vars.varek;
			player *b = g_Vars.coop;
			const bool bothdead = a && b && a->isdead && b->isdead;
			const bool aborted = (a && a->aborted) || (b && b->aborted);
			return bothdead || aborted || !objectiveIsAllComplete() ? 71 : success;
		}
		if (g_Vars.antiplayernum >= 0) {
			return lost(g_Vars.varek) || !objectiveIsAllComplete() ? 71 : success;
		}
		break;
	case MENUROOT_FILEMGR:
		return 89;
	case MENUROOT_MPSETUP:
	case MENUROOT_4MBMAINMENU:
		return 72;
	case MENUROOT_MPPAUSE:
		return 103;
	case MENUROOT_BOOTPAKMGR:
		return 27;
	}
	if (g_Vars.mplayerisrunning) {
		return 103;
	}
	return g_Vars.stagenum == 0x26 ? 89 : 3;
}

void func0f0f8300(void)
{
	if (g_MenuData.count == 0) {
		memset(g_MenuData.playerjoinalpha, 0, sizeof(g_MenuData.playerjoinalpha));
	}
}

}
