/*
 * The view of each player: the resolution modes, the viewport rectangle of
 * the current player on the 320 by 220 logical screen (by player count,
 * two-player split, screen-size option and cutscene letterbox, with the
 * return tween after a cutscene), the view aspect, the view set-up that the
 * player tick and the screens without one share, and the screen size in
 * force.
 *
 * One view covers the screen whenever the view is shared: in a network
 * game, in co-op or counter-op on the multiplayer end screen, during any
 * cutscene outside the end screen, and on the solo end screen.
 */
#include "game/camera.h"

#include "game/menu.h"
#include "game/menusvc.h"
#include "game/player.h"
#include "game/gamefile_svc.h"
#include "gamesettings.h"
#include "framesvc.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "player_local.h"
#include "qvmain.h"
#include "video.h"

#define STAGE_TRAINING 0x26

/* Rows 1 to 3 are never selected; they stay for the record. */
vimode g_ViModes[4] = {
	{320, 220, 320, 1.0f, 1, 220, 0, 180, 20, 136, 42},
	{640, 220, 640, 0.5f, 1, 220, 0, 180, 20, 136, 42},
	{320, 480, 320, 2.0f, 2, 440, 20, 360, 60, 272, 104},
	{440, 330, 440, 1.0f, 1, 330, 0, 330, 0, 330, 0},
};
s32 g_ViRes;
s32 g_HiResEnabled;

/* The control-style dialogs of the menus; absent until the menu screens exist. */
extern struct menudialogdef g_CiControlStylePlayer2MenuDialog __attribute__((weak));
extern struct menudialogdef g_CiControlStyleMenuDialog __attribute__((weak));
extern struct menudialogdef g_SoloMissionControlStyleMenuDialog __attribute__((weak));

namespace {

const vimode &s_mode(void)
{
	return g_ViModes[g_ViRes >= 0 && g_ViRes < 4 ? g_ViRes : 0];
}

s32 s_playernum(void)
{
	return g_Vars.currentplayernum;
}

bool s_subtitlesRaise(void)
{
	return optionsGetCutsceneSubtitles() && g_Vars.stagenum != STAGE_TRAINING;
}

bool s_letterboxed(void)
{
	return playerAnyInCutscene() && !var8009dfc0;
}

/* Height and top of a single or shared view. */
void s_singleView(s32 *height, s32 *top)
{
	const vimode &m = s_mode();
	const s32 size = optionsGetEffectiveScreenSize();

	if (size == 2) {
		*height = m.cinemaheight;
		*top = m.cinematop;
		return;
	}
	const bool tween = g_CutsceneTweenDuration60 > 0;
	if (!s_letterboxed() && !tween) {
		*height = size == 1 ? m.wideheight : m.fullheight;
		*top = size == 1 ? m.widetop : m.fulltop;
		return;
	}

	*height = m.wideheight;
	*top = s_subtitlesRaise() ? 0 : m.widetop;
	if (tween) {
		const f32 t = g_CutsceneTweenFrac;
		if (size == 0) {
			*height = (s32)((1.0f - t) * m.wideheight + t * m.fullheight);
			*top = (s32)((1.0f - t) * *top);
		} else if (*top == 0) {
			*top = (s32)(t * m.widetop);
		}
	}
}

} // namespace

extern "C" void playerSetHiResEnabled(s32 enable)
{
	(void)enable;
	g_HiResEnabled = 0;
}

extern "C" s16 playerGetFbWidth(void)
{
	return (s16)s_mode().fbwidth;
}

extern "C" s16 playerGetFbHeight(void)
{
	return (s16)s_mode().fbheight;
}

extern "C" s32 playerHasSharedViewport(void)
{
	if (g_NetMode != 0) {
		return 1;
	}
	if ((g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) && g_MenuData.root == MENUROOT_MPENDSCREEN &&
			!var8009dfc0) {
		return 1;
	}
	if (playerAnyInCutscene() && !g_MainIsEndscreen) {
		return 1;
	}
	return g_MenuData.root == MENUROOT_COOPCONTINUE;
}

namespace {

struct viewrect {
	s32 width, height, left, top;
};

/* The current player's view by player count, split and screen size. */
viewrect s_viewRect(void)
{
	const vimode &m = s_mode();
	const s32 n = playerGetCount();
	const s32 num = s_playernum();
	const s32 left = m.fbwidth - m.width;
	viewrect r = {m.width, m.fullheight, left, m.fulltop};

	if (playerHasSharedViewport() || n < 2) {
		s_singleView(&r.height, &r.top);
	} else if (n >= 3) {
		r.width = m.width / 2 - (num == 0 || num == 2 ? 1 : 0);
		r.height = m.fullheight / 2 - (num == 0 || num == 1 ? 1 : 0);
		r.left = left + (num == 1 || num == 3 ? m.width / 2 : 0);
		r.top = m.fulltop + (num == 2 || num == 3 ? m.fullheight / 2 : 0);
	} else if (optionsGetScreenSplit() == 1) {
		r.width = m.width / 2 - (num == 0 ? 1 : 0);
		r.left = left + (num == 1 ? m.width / 2 : 0);
	} else {
		r.height = m.fullheight / 2 - (num == 0 ? 1 : 0);
		r.top = m.fulltop + (num == 1 ? m.fullheight / 2 : 0);
	}
	return r;
}

} // namespace

extern "C" s16 playerGetViewportWidth(void)
{
	return (s16)s_viewRect().width;
}

extern "C" s16 playerGetViewportHeight(void)
{
	return (s16)s_viewRect().height;
}

extern "C" s16 playerGetViewportLeft(void)
{
	return (s16)s_viewRect().left;
}

extern "C" s16 playerGetViewportTop(void)
{
	return (s16)s_viewRect().top;
}

extern "C" f32 player0f0bd358(void)
{
	const f32 width = playerGetViewportWidth();
	const f32 height = playerGetViewportHeight();
	return videoGetAspect() / 1.4545455f * (width / height) * s_mode().yscale;
}

extern "C" void playerConfigureVi(void)
{
	g_ViRes = 0;
	const f32 aspect = player0f0bd358();
	const s32 mpindex = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;

	playermgrSetFovY(g_PlayerExtCfg[mpindex & 3].fovy);
	playermgrSetAspectRatio(aspect);
	playermgrSetViewSize(playerGetViewportWidth(), playerGetViewportHeight());
	playermgrSetViewPosition(playerGetViewportLeft(), playerGetViewportTop());

	const player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	const vimode &m = s_mode();
	viSetMode(m.xscale);
	viSetFovAspectAndSize(p->fovy, p->aspect, p->viewwidth, p->viewheight);
	viSetViewPosition(p->viewleft, p->viewtop);
	viSetSize((s16)m.fbwidth, (s16)m.fbheight);
	viSetBufSize((s16)m.fbwidth, (s16)m.fbheight);
}

extern "C" s32 optionsGetEffectiveScreenSize(void)
{
	if (g_MenuData.root == MENUROOT_TRAINING) {
		g_MpPlayerNum = 0;
		if (g_Menus[0].curdialog && var8009dfc0) {
			return 0;
		}
	}
	const s32 num = g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0;
	const menudialog *top = g_Menus[num].curdialog;
	if (top && top->definition &&
			(top->definition == &g_CiControlStylePlayer2MenuDialog || top->definition == &g_CiControlStyleMenuDialog ||
				top->definition == &g_SoloMissionControlStyleMenuDialog)) {
		return 0;
	}
	if (playerGetCount() > 1 || g_MenuData.root == MENUROOT_MPSETUP) {
		return 0;
	}
	return optionsGetScreenSize();
}
