/*
 * Hold the briefcase (scenario 1). One briefcase (weapon 79) is in the
 * match; whoever carries it scores a point for every 30 seconds of carrying.
 *
 * The briefcase is made from one object template (g_HtbTokenObj) placed as
 * a weapon: on a random multi-ammunition crate's pad (the crate is removed
 * and kept from regenerating while the briefcase lies there), else on a
 * random scenario pad of the intro, else on pad 0. Each frame the token is
 * found again: the briefcase lying in the world, else the first human player
 * holding it, else the first simulant with it; with none of these a new one
 * is placed.
 *
 * Holders count their carrying time in 240ths (a player's playerstats
 * tokenheldtime, a simulant's htbheldtimer60); letting go resets it.
 *
 * Index:
 *   [SECTION] the briefcase
 *   [SECTION] tick
 *   [SECTION] pick-up
 *   [SECTION] score, HUD, radar and glow
 */
#include <stdio.h>
#include <string.h>

#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/menuformat.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/weapontypes.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "launchsvc.h"
#include "system.h"

#include "mpcarry_local.h"

#define L_MPWEAPONS(n) (42 * 512 + (n))
#define SFX_MP_SCOREPOINT 1464
#define HTB_POINT240 7200
#define HTB_CMDINDEX 999
#define HTB_CRATE_REGEN60 1200
#define HTB_MODEL 17

weaponobj g_HtbTokenObj;

namespace {

/* The crate removed under the briefcase, null when forgotten. */
prop *s_HiddenCrate;
/* A failed placement was logged. */
bool s_Unplaced;

scenariodata_htb *s_d(void)
{
	return &g_ScenarioData.htb;
}

bool s_isBriefcase(const prop *p)
{
	return mpcarry::isLying(p, WEAPON_BRIEFCASE2);
}

// [SECTION] the briefcase

void s_resetTemplate(void)
{
	memset(&g_HtbTokenObj, 0, sizeof(g_HtbTokenObj));
	defaultobj *o = &g_HtbTokenObj.base;
	o->type = OBJTYPE_WEAPON;
	o->modelnum = HTB_MODEL;
	o->extrascale = 256;
	o->maxdamage = 1000;
	g_HtbTokenObj.gunsettings.weaponnum = WEAPON_BRIEFCASE2;
	g_HtbTokenObj.dualweaponnum = -1;
}

void s_createBriefcase(void)
{
	scenariodata_htb *d = s_d();
	s32 numcrates = 0;
	s32 pad = 0;
	if (prop *crate = mpcarry::takeCrate(&numcrates)) {
		pad = crate->obj->pad;
		s_HiddenCrate = crate;
	} else if (d->nextindex > 0) {
		pad = d->padnums[rngRandom() % (u32)d->nextindex];
	}
	s_resetTemplate();
	g_HtbTokenObj.base.pad = (s16)pad;
	setupPlaceWeapon(&g_HtbTokenObj, HTB_CMDINDEX);
	g_HtbTokenObj.base.hidden2 &= ~OBJH2FLAG_CANREGEN;
	d->tokenpad = pad;
	d->token = g_HtbTokenObj.base.prop;
	if (d->token) {
		d->token->flags |= PROPFLAG_ENABLED;
	}
	if (d->token) {
		sysLogPrintf(LOG_NOTE, "SCENARIO: briefcase at pad %d (%d crates)", pad, numcrates);
	} else if (!s_Unplaced) {
		s_Unplaced = true;
		sysLogPrintf(LOG_WARNING, "SCENARIO: the briefcase could not be placed at pad %d; none this stage", pad);
	}
}

} // namespace

extern "C" {

void htbInit(void)
{
	s_d()->token = nullptr;
}

s32 htbNumProps(void)
{
	return 1;
}

void htbInitProps(void)
{
	s_HiddenCrate = nullptr;
	s_Unplaced = false;
	// A new stage: the template's object of the last one is gone with it.
	g_HtbTokenObj.base.prop = nullptr;
	s_createBriefcase();
}

// [SECTION] tick

void htbTick(void)
{
	scenariodata_htb *d = s_d();
	prop *token = mpcarry::locate(WEAPON_BRIEFCASE2, &s_HiddenCrate, HTB_CRATE_REGEN60,
		[](const aibot &bot) { return bot.hasbriefcase != 0; });
	// Nobody has it: a new one, unless the template's object still stands (removed, not yet freed) or this
	// stage could not place one (its model is missing: trying each frame would fail each frame).
	if (!token && !g_HtbTokenObj.base.prop && !s_Unplaced) {
		s_createBriefcase();
		token = d->token;
	}
	d->token = token;
	if (token) {
		d->pos[0] = token->pos.x;
		d->pos[1] = token->pos.y;
		d->pos[2] = token->pos.z;
	} else {
		d->pos[0] = d->pos[1] = d->pos[2] = 0.0f;
	}
}

void htbTickChr(struct chrdata *chr)
{
	s32 *timer = nullptr;
	bool holds = false;
	s32 index = -1;
	if (chr && chr->aibot) {
		holds = chr->aibot->hasbriefcase;
		timer = &chr->aibot->htbheldtimer60;
		index = mpPlayerGetIndex(chr);
	} else if (!chr && g_Vars.currentplayer && g_Vars.currentplayerstats) {
		holds = invHasSingleWeaponIncAllGuns(WEAPON_BRIEFCASE2) != 0;
		timer = &g_Vars.currentplayerstats->tokenheldtime;
		index = g_Vars.currentplayer->prop ? mpPlayerGetIndex(g_Vars.currentplayer->prop->chr) : -1;
	}
	if (!timer) {
		return;
	}
	if (!holds) {
		*timer = 0;
		return;
	}
	*timer += g_Vars.lvupdate240;
	if (*timer < HTB_POINT240) {
		return;
	}
	*timer = 0;
	scenarioPlaySound(SFX_MP_SCOREPOINT);
	mpchrconfig *c = index >= 0 ? g_MpAllChrConfigPtrs[index] : nullptr;
	if (c) {
		c->numpoints++;
		sysLogPrintf(LOG_NOTE, "SCENARIO: %s point to %d (total %d)", "briefcase", index, (s32)c->numpoints);
	}
	if (!chr) {
		const menufmtarg none = menuFmtInt(0);
		char text[64];
		menuFormat(text, sizeof(text), langGet(L_MPWEAPONS(24)), &none, 0);
		scenarioCreateHudmsg(g_Vars.currentplayernum, text);
	}
}

// [SECTION] pick-up

s32 htbPickUpBriefcase(struct chrdata *chr, struct prop *prop)
{
	scenariodata_htb *d = s_d();
	if (!chr || !prop) {
		return 0;
	}
	d->token = chr->prop;
	const s32 carrier = mpPlayerGetIndex(chr);
	if (chr->aibot) {
		chr->aibot->hasbriefcase = 1;
	}
	const s32 result = scenarioGiveCase(chr, prop);
	mpcarry::tellTaken(carrier, WEAPON_BRIEFCASE2, L_MPWEAPONS(0));
	sysLogPrintf(LOG_NOTE, "SCENARIO: briefcase taken by %d", carrier);
	return result;
}

// [SECTION] score, HUD, radar and glow

void htbCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths)
{
	*score = mpchr->numpoints;
	if (g_MpSetup.options & MPOPTION_SCENARIO_KILLSCORE) {
		*score += mpCombatKillScore(mpchr, slot);
	}
	*deaths = mpchr->numdeaths;
}

union Gfx *htbRenderHud(union Gfx *gdl)
{
	if (!g_Vars.currentplayer || !g_Vars.currentplayerstats || !invHasSingleWeaponIncAllGuns(WEAPON_BRIEFCASE2)) {
		return gdl;
	}
	s32 left = HTB_POINT240 - g_Vars.currentplayerstats->tokenheldtime;
	left = left < 0 ? 0 : left;
	// Whole seconds rounded up, then minutes and seconds: 30 s reads "0:30".
	const s32 secs = (left + 239) / 240;
	char text[16];
	snprintf(text, sizeof(text), "%d:%02d", secs / 60, secs % 60);
	return scenarioRenderTimer(gdl, text);
}

union Gfx *htbRadarExtra(union Gfx *gdl)
{
	const scenariodata_htb *d = s_d();
	const player *p = g_Vars.currentplayer;
	if (!(g_MpSetup.options & MPOPTION_HTB_ONRADAR) || !s_isBriefcase(d->token) || !radarDrawDot || !p || !p->prop) {
		return gdl;
	}
	coord offset;
	offset.x = d->token->pos.x - p->prop->pos.x;
	offset.y = d->token->pos.y - p->prop->pos.y;
	offset.z = d->token->pos.z - p->prop->pos.z;
	return radarDrawDot(gdl, d->token, &offset, 0xFF000000u, 0, 0);
}

s32 htbRadarChr(union Gfx **gdl, struct prop *prop)
{
	return mpcarry::radarCarrier(gdl, prop, s_d()->token, MPOPTION_HTB_ONRADAR);
}

s32 htbHighlightProp(struct prop *prop, s32 *colour)
{
	if (!(g_MpSetup.options & MPOPTION_HTB_HIGHLIGHT) || !prop || prop != s_d()->token || !s_isBriefcase(prop)) {
		return 0;
	}
	return mpcarry::glow(colour);
}

// [SECTION] shared pick-up and drop dispatch

s32 scenarioGiveCase(struct chrdata *chr, struct prop *prop)
{
	return mpcarry::give(chr, prop, WEAPON_BRIEFCASE2);
}

s32 scenarioPickUpBriefcase(struct chrdata *chr, struct prop *prop)
{
	if (g_MpSetup.scenario == MPSCENARIO_HOLDTHEBRIEFCASE) {
		return htbPickUpBriefcase(chr, prop);
	}
	if (g_MpSetup.scenario == MPSCENARIO_CAPTURETHECASE) {
		return ctcPickUpBriefcase(chr, prop);
	}
	return 0;
}

} // extern "C"
