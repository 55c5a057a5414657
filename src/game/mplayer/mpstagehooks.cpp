/*
 * What the stage load and the stage render ask of the running match: which
 * simulants play on a team without humans, and the modal texts over a
 * player's view (the pause text, and the dead player's restart prompt with
 * its countdown).
 *
 * The match characters are listed players first: indexes below the number
 * of human players are humans, the rest simulants.
 */
#include <stdio.h>

#include "game/bot.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/text.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "mpmatch_local.h"

#define L_MPWEAPONS(n) (42 * 512 + (n))

// [SECTION] simulant teams

void mpCalculateTeamIsOnlyAi(void)
{
	const s32 humans = mpGetActivePlayerCount();
	const bool teams = (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
	const s32 numchrs = g_MpNumChrs < MP_MAX_PARTICIPANTS ? g_MpNumChrs : MP_MAX_PARTICIPANTS;
	for (s32 i = humans; i < numchrs; i++) {
		chrdata *chr = g_MpAllChrPtrs[i];
		const mpchrconfig *cfg = g_MpAllChrConfigPtrs[i];
		if (!chr || !chr->aibot) {
			continue;
		}
		bool onlyai = true;
		for (s32 h = 0; teams && cfg && h < humans && h < numchrs; h++) {
			if (g_MpAllChrConfigPtrs[h] && g_MpAllChrConfigPtrs[h]->team == cfg->team) {
				onlyai = false;
			}
		}
		chr->aibot->teamisonlyai = onlyai ? 1 : 0;
	}
}

// [SECTION] modal texts

/* Draws text centred horizontally in the view at y (centred vertically too when y < 0). */
static Gfx *s_centred(Gfx *gdl, const char *text, s32 y, struct fontchar *chars, struct font *font, u32 colour,
	s32 *height)
{
	s32 w = 0, h = 0;
	textMeasure(&h, &w, text, chars, font, 0);
	s32 x = viGetViewLeft() + (viGetViewWidth() - w) / 2;
	if (y < 0) {
		y = viGetViewTop() + (viGetViewHeight() - h) / 2;
	}
	*height = h;
	gdl = text0f153628(gdl);
	gdl = textRender(gdl, &x, &y, text, chars, font, colour, 0x000000ff, viGetWidth(), viGetHeight(), 0, 0);
	return text0f153780(gdl);
}

/* Whether the current player may be shown the restart prompt. */
static bool s_mayRestart(const player *p)
{
	if (!p || !p->isdead || !p->redbloodfinished || !p->deathanimfinished || g_NumReasonsToEndMpMatch > 0) {
		return false;
	}
	if (g_Vars.coopplayernum >= 0) {
		const player *a = g_Vars.players[g_Vars.coopplayernum];
		const player *b = g_Vars.players[g_Vars.coopplayernum == 0 ? 1 : 0];
		if ((a && a->isdead && b && b->isdead) || !p->coopcanrestart || g_Vars.in_cutscene) {
			return false;
		}
	}
	if (g_Vars.antiplayernum >= 0 && (g_Vars.currentplayernum != g_Vars.antiplayernum || g_Vars.in_cutscene)) {
		return false;
	}
	return true;
}

Gfx *mpRenderModalText(Gfx *gdl)
{
	const s32 playernum = g_Vars.currentplayernum;
	s32 h = 0;
	if (g_MpSetup.paused == 1) {
		const f32 f = g_20SecIntervalFrac;
		const u32 red = (u32)((s32)((1.0f - f) * 20.0f * 255.0f) % 255);
		const bool menuopen = playernum >= 0 && playernum < MAX_MENUS && g_Menus[playernum].curdialog;
		const s32 y = menuopen ? viGetViewTop() + 10 : -1;
		const char *text = langGet(L_MPWEAPONS(40));
		return s_centred(gdl, text ? text : "", y, g_CharsHandelGothicSm, g_FontHandelGothicSm,
			red << 24 | 0x0000ffffu, &h);
	}
	if (g_MpSetup.paused != 0) {
		return gdl;
	}
	player *p = g_Vars.currentplayer;
	if (!s_mayRestart(p)) {
		return gdl;
	}
	const char *text = langGet(L_MPWEAPONS(39));
	gdl = s_centred(gdl, text ? text : "", -1, g_CharsHandelGothicMd, g_FontHandelGothicMd, 0xff0000ff, &h);
	if (p->deadtimer > 0) {
		char secs[16];
		snprintf(secs, sizeof(secs), "%d\n", (p->deadtimer + 59) / 60);
		const s32 y = viGetViewTop() + (viGetViewHeight() - h) / 2 + h + 2;
		gdl = s_centred(gdl, secs, y, g_CharsHandelGothicMd, g_FontHandelGothicMd, 0xff0000ff, &h);
	}
	if (playernum >= 0 && playernum < MAX_MENUS) {
		g_Menus[playernum].openinhibit = 10;
	}
	return gdl;
}
