/*
 * Hacker central (scenario 2). A data uplink (weapon 46) lies in the arena;
 * whoever carries it to the terminal and holds it towards the terminal for
 * 20 seconds scores a download (two points).
 *
 * At stage start the ammunition crates (types 7 and 20 of model 193) add
 * their pads to the intro's scenario pads, and the terminal pad is drawn
 * among the entries numbered above 0 (a stage with none puts the terminal at
 * pad 0 and says so once). The uplink is placed and tracked as the briefcase
 * of Hold the briefcase is.
 *
 * One download runs at a time (dlplayernum): a carrier uses the terminal
 * (a player through the use key, recorded in the terminal's hidden word; a
 * simulant by carrying the uplink) and the download starts; it pauses while
 * the downloader is turned away or not holding the uplink, ends past 250
 * units away or 200 above or below, and scores above 4800 240ths.
 *
 * Index:
 *   [SECTION] the terminal and the uplink
 *   [SECTION] tick
 *   [SECTION] terminal use and pick-up
 *   [SECTION] score, HUD, radar and glow
 */
#include <math.h>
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
#include "game/text.h"
#include "game/weapontypes.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "launchsvc.h"
#include "system.h"

#include "mpcarry_local.h"

#define L_MPWEAPONS(n) (42 * 512 + (n))
#define SFX_01BF 0x01BF
#define SFX_01C1 0x01C1
#define SFX_01CC 0x01CC
#define HTM_DOWNLOAD240 4800
#define HTM_CMDINDEX 999
#define HTM_CRATE_REGEN60 1200
#define HTM_CRATEMODEL 193
#define HTM_UPLINKMODEL 19
#define HTM_TERMINALMODEL 342
#define HTM_TERMINAL_INUSE 0x4000u
#define HTM_TERMINAL_FLAG3 0x2000u
#define HTM_RANGE 250.0f
#define HTM_HEIGHT 200.0f
#define HTM_ANGLE 45.0f

/* The simulants' facing, a library above the match. */
extern "C" f32 chrGetInverseTheta(struct chrdata *chr) __attribute__((weak));

weaponobj g_HtmUplinkObj;
defaultobj g_HtmTerminalObj;

namespace {

prop *s_HiddenCrate;
bool s_Unplaced;
bool s_NoTerminalPad;

scenariodata_htm *s_d(void)
{
	return &g_ScenarioData.htm;
}

bool s_isUplink(const prop *p)
{
	return mpcarry::isLying(p, WEAPON_DATAUPLINK);
}

void s_tell(s32 playernum, s32 textid)
{
	char text[64];
	menuFormat(text, sizeof(text), langGet(textid), nullptr, 0);
	scenarioCreateHudmsg(playernum, text);
}

// [SECTION] the terminal and the uplink

bool s_isAmmoCrate(const prop *p)
{
	return p && p->type == PROPTYPE_OBJ && p->obj && p->obj->modelnum == HTM_CRATEMODEL &&
		(p->obj->type == OBJTYPE_AMMOCRATE || p->obj->type == OBJTYPE_MULTIAMMOCRATE);
}

void s_createTerminal(s32 pad)
{
	scenariodata_htm *d = s_d();
	memset(&g_HtmTerminalObj, 0, sizeof(g_HtmTerminalObj));
	g_HtmTerminalObj.type = OBJTYPE_BASIC;
	g_HtmTerminalObj.modelnum = HTM_TERMINALMODEL;
	g_HtmTerminalObj.extrascale = 51; // 0.2
	g_HtmTerminalObj.flags = 0x420001;
	g_HtmTerminalObj.flags2 = 0x204000;
	g_HtmTerminalObj.flags3 = 0x12000;
	g_HtmTerminalObj.maxdamage = 1000;
	g_HtmTerminalObj.pad = (s16)pad;
	setupCreateObject(&g_HtmTerminalObj, HTM_CMDINDEX);
	d->terminals[0].prop = g_HtmTerminalObj.prop;
	d->terminals[0].padnum = (s16)pad;
	d->terminals[0].team = 255;
	// The crate standing on the terminal's pad makes way for it.
	s32 guard = 0;
	for (prop *p = g_Vars.activeprops; p && guard < 100000; p = p->next, guard++) {
		if (s_isAmmoCrate(p) && p->obj->pad == pad) {
			p->obj->hidden |= OBJHFLAG_REMOVE;
			p->obj->hidden2 |= OBJH2FLAG_CANREGEN;
		}
	}
	if (d->terminals[0].prop) {
		sysLogPrintf(LOG_NOTE, "SCENARIO: terminal at pad %d", pad);
	} else {
		sysLogPrintf(LOG_WARNING, "SCENARIO: the terminal could not be placed at pad %d; no downloads this stage", pad);
	}
}

/* Draws a terminal pad among the entries above 0 and takes it; -1 when none is left. */
s32 s_drawTerminalPad(void)
{
	scenariodata_htm *d = s_d();
	s32 eligible[HTM_MAX_PADS];
	s32 n = 0;
	for (s32 i = 0; i < d->numpads && i < HTM_MAX_PADS; i++) {
		if (d->padnums[i] > 0) {
			eligible[n++] = i;
		}
	}
	if (n == 0) {
		return -1;
	}
	const s32 entry = eligible[rngRandom() % (u32)n];
	const s32 pad = d->padnums[entry];
	d->padnums[entry] = -1;
	return pad;
}

void s_createUplink(void)
{
	scenariodata_htm *d = s_d();
	s32 pad = 0;
	if (prop *crate = mpcarry::takeCrate()) {
		pad = crate->obj->pad;
		s_HiddenCrate = crate;
		for (s32 i = 0; i < d->numpads; i++) {
			if (d->padnums[i] == pad) {
				d->padnums[i] = -1; // taken
			}
		}
	} else {
		s32 free[HTM_MAX_PADS];
		s32 n = 0;
		for (s32 i = 0; i < d->numpads && i < HTM_MAX_PADS; i++) {
			if (d->padnums[i] >= 0) {
				free[n++] = d->padnums[i];
			}
		}
		if (n > 0) {
			pad = free[rngRandom() % (u32)n];
		}
	}
	memset(&g_HtmUplinkObj, 0, sizeof(g_HtmUplinkObj));
	g_HtmUplinkObj.base.type = OBJTYPE_WEAPON;
	g_HtmUplinkObj.base.modelnum = HTM_UPLINKMODEL;
	g_HtmUplinkObj.base.extrascale = 512;
	g_HtmUplinkObj.base.maxdamage = 1000;
	g_HtmUplinkObj.base.pad = (s16)pad;
	g_HtmUplinkObj.gunsettings.weaponnum = WEAPON_DATAUPLINK;
	g_HtmUplinkObj.dualweaponnum = -1;
	setupPlaceWeapon(&g_HtmUplinkObj, HTM_CMDINDEX);
	g_HtmUplinkObj.base.hidden2 &= ~OBJH2FLAG_CANREGEN;
	d->uplink = g_HtmUplinkObj.base.prop;
	if (d->uplink) {
		d->uplink->flags |= PROPFLAG_ENABLED;
		sysLogPrintf(LOG_NOTE, "SCENARIO: uplink at pad %d", pad);
	} else if (!s_Unplaced) {
		s_Unplaced = true;
		sysLogPrintf(LOG_WARNING, "SCENARIO: the uplink could not be placed at pad %d; none this stage", pad);
	}
}

void s_stopDownload(void)
{
	scenariodata_htm *d = s_d();
	d->playernuminrange = -1;
	d->dlplayernum = -1;
	d->dlterminalnum = -1;
}

} // namespace

extern "C" {

void htmInit(void)
{
	s_d()->uplink = nullptr;
}

s32 htmNumProps(void)
{
	return 2;
}

void htmInitProps(void)
{
	scenariodata_htm *d = s_d();
	s_HiddenCrate = nullptr;
	s_Unplaced = false;
	g_HtmUplinkObj.base.prop = nullptr;
	s32 guard = 0;
	for (prop *p = g_Vars.activeprops; p && guard < 100000; p = p->next, guard++) {
		if (s_isAmmoCrate(p)) {
			htmAddPad(p->obj->pad);
		}
	}
	s32 first = -1;
	while (d->numterminals < htmNumProps()) {
		const s32 pad = s_drawTerminalPad();
		if (pad < 0) {
			break;
		}
		if (first < 0) {
			first = pad;
		}
		d->numterminals++;
	}
	if (first < 0) {
		// No pad above 0 to draw: the terminal stands at pad 0.
		if (!s_NoTerminalPad) {
			s_NoTerminalPad = true;
			sysLogPrintf(LOG_WARNING, "SCENARIO: no terminal pad numbered above 0; the terminal is at pad 0");
		}
		first = 0;
	}
	s_createTerminal(first);
	s_createUplink();
}

// [SECTION] tick

void htmTick(void)
{
	scenariodata_htm *d = s_d();
	prop *uplink = mpcarry::locate(WEAPON_DATAUPLINK, &s_HiddenCrate, HTM_CRATE_REGEN60,
		[](const aibot &bot) { return bot.hasuplink != 0; });
	if (!uplink && !g_HtmUplinkObj.base.prop && !s_Unplaced) {
		s_createUplink();
		uplink = d->uplink;
	}
	d->uplink = uplink;
}

void htmTickChr(struct chrdata *chr)
{
	scenariodata_htm *d = s_d();
	const bool simulant = chr && chr->aibot;
	player *pl = simulant ? nullptr : g_Vars.currentplayer;
	if (!simulant && (chr || !pl || !pl->prop)) {
		return;
	}
	chrdata *self = simulant ? chr : pl->prop->chr;
	const s32 index = mpPlayerGetIndex(self);
	prop *terminal = d->terminals[0].prop;
	if (index < 0 || !terminal || !terminal->obj) {
		return;
	}
	const bool hasuplink = simulant ? chr->aibot->hasuplink
									: invHasSingleWeaponIncAllGuns(WEAPON_DATAUPLINK) &&
										  bgunGetWeaponNum(0) == WEAPON_DATAUPLINK;
	defaultobj *tobj = terminal->obj;
	s32 user = -1;
	if (simulant) {
		user = hasuplink ? index : -1;
	} else if (tobj->hidden & HTM_TERMINAL_INUSE) {
		user = (s32)(tobj->hidden >> 28);
	}
	if (user == index) {
		tobj->hidden &= ~HTM_TERMINAL_INUSE;
		if (hasuplink) {
			if (d->dlplayernum < 0) {
				d->dlterminalnum = 0;
				d->dlplayernum = (s16)index;
				d->playernuminrange = (s16)index;
				d->dltime240[index] = 0;
				sysLogPrintf(LOG_NOTE, "SCENARIO: uplink download started by %d", index);
				if (!simulant) {
					s_tell(g_Vars.currentplayernum, L_MPWEAPONS(18));
					scenarioPlaySound(SFX_01BF);
				}
			}
		} else if (!simulant) {
			s_tell(g_Vars.currentplayernum, L_MPWEAPONS(19));
			scenarioPlaySound(SFX_01CC);
		}
	}
	if (d->dlplayernum != index || !self->prop) {
		return;
	}
	const coord &me = self->prop->pos;
	const coord &at = terminal->pos;
	const f32 dx = at.x - me.x, dz = at.z - me.z;
	const f32 dist = sqrtf(dx * dx + dz * dz);
	const f32 height = fabsf(at.y - me.y);
	f32 facing;
	if (simulant) {
		const f32 inv = chrGetInverseTheta ? chrGetInverseTheta(chr) : 0.0f;
		facing = (6.282185f - inv) * 180.0f / 3.1415927f;
	} else {
		facing = pl->vv_theta;
	}
	f32 towards = atan2f(dx, dz) * 180.0f / 3.1415927f;
	f32 rel = towards - facing;
	while (rel > 180.0f) {
		rel -= 360.0f;
	}
	while (rel < -180.0f) {
		rel += 360.0f;
	}
	const bool holding = simulant ? chr->aibot->weaponnum == WEAPON_UNARMED : bgunGetWeaponNum(0) == WEAPON_DATAUPLINK;
	const bool away = fabsf(rel) > HTM_ANGLE || !holding;
	const bool outside = dist > HTM_RANGE || height > HTM_HEIGHT || (away && (dist == HTM_RANGE || height == HTM_HEIGHT));
	if (outside) {
		s_stopDownload();
		d->dltime240[index] = 0;
		sysLogPrintf(LOG_NOTE, "SCENARIO: uplink download by %d ended out of range", index);
		if (!simulant) {
			s_tell(g_Vars.currentplayernum, L_MPWEAPONS(17));
			scenarioPlaySound(SFX_01CC);
		}
		return;
	}
	if (away) {
		d->playernuminrange = (s16)index;
		return;
	}
	d->dltime240[index] += g_Vars.lvupdate240;
	if (d->dltime240[index] > HTM_DOWNLOAD240) {
		d->numpoints[index]++;
		sysLogPrintf(LOG_NOTE, "SCENARIO: %s point to %d (total %d)", "uplink", index, 2 * d->numpoints[index]);
		d->playernuminrange = (s16)index;
		d->dlplayernum = -1;
		d->dlterminalnum = -1;
		d->dltime240[index] = 0;
		if (!simulant) {
			s_tell(g_Vars.currentplayernum, L_MPWEAPONS(16));
			scenarioPlaySound(SFX_01C1);
		}
	}
}

// [SECTION] terminal use and pick-up

void scenarioHandleActivatedProp(struct chrdata *chr, struct prop *prop)
{
	if (!g_Vars.normmplayerisrunning || g_MpSetup.scenario != MPSCENARIO_HACKERCENTRAL || !prop || !prop->obj) {
		return;
	}
	defaultobj *obj = prop->obj;
	const s32 index = mpPlayerGetIndex(chr);
	// The user's index has four bits: the players' (0..7) always fit, a later simulant's would not.
	if (index < 0 || index > 15 || !(obj->flags3 & HTM_TERMINAL_FLAG3) || (obj->hidden & HTM_TERMINAL_INUSE)) {
		return;
	}
	obj->hidden = (obj->hidden & 0x0fffffffu) | ((u32)index << 28) | HTM_TERMINAL_INUSE;
}

s32 scenarioPickUpUplink(struct chrdata *chr, struct prop *prop)
{
	scenariodata_htm *d = s_d();
	if (g_MpSetup.scenario != MPSCENARIO_HACKERCENTRAL || !chr || !prop) {
		return 0;
	}
	d->uplink = chr->prop;
	const s32 carrier = mpPlayerGetIndex(chr);
	mpcarry::tellTaken(carrier, WEAPON_DATAUPLINK, L_MPWEAPONS(0));
	sysLogPrintf(LOG_NOTE, "SCENARIO: uplink taken by %d", carrier);
	const s32 result = mpcarry::give(chr, prop, WEAPON_DATAUPLINK);
	if (chr->aibot) {
		chr->aibot->hasuplink = 1;
	}
	return result;
}

// [SECTION] score, HUD, radar and glow

void htmCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths)
{
	*score = 0;
	for (s32 i = 0; i < mpcarry::numChrs(); i++) {
		if (g_MpAllChrConfigPtrs[i] == mpchr) {
			*score = 2 * s_d()->numpoints[i];
			break;
		}
	}
	if (g_MpSetup.options & MPOPTION_SCENARIO_KILLSCORE) {
		*score += mpCombatKillScore(mpchr, slot);
	}
	*deaths = mpchr->numdeaths;
}

union Gfx *htmRenderHud(union Gfx *gdl)
{
	const scenariodata_htm *d = s_d();
	const player *pl = g_Vars.currentplayer;
	const s32 index = pl && pl->prop ? mpPlayerGetIndex(pl->prop->chr) : -1;
	if (index < 0 || d->dlplayernum != index) {
		return gdl;
	}
	const s32 width = viGetViewWidth() / 3;
	const s32 left = viGetViewLeft() + viGetViewWidth() / 2 - width / 2;
	const s32 top = viGetViewTop() + 8;
	const s32 bottom = viGetViewTop() + 16;
	gdl = text0f153a34(gdl, left, top, left + width, bottom, 0x60000060);
	s32 progress = d->dltime240[index];
	progress = progress < 0 ? 0 : progress > HTM_DOWNLOAD240 ? HTM_DOWNLOAD240 : progress;
	const s32 filled = width * progress / HTM_DOWNLOAD240;
	for (s32 x = 0; x < filled; x += 2) {
		gdl = text0f153a34(gdl, left + x, top, left + x + 1, bottom, 0xC00000D0);
	}
	return gdl;
}

union Gfx *htmRadarExtra(union Gfx *gdl)
{
	const scenariodata_htm *d = s_d();
	const player *p = g_Vars.currentplayer;
	if (!(g_MpSetup.options & MPOPTION_HTM_ONRADAR) || !radarDrawDot || !p || !p->prop) {
		return gdl;
	}
	if (s_isUplink(d->uplink)) {
		coord o = {d->uplink->pos.x - p->prop->pos.x, d->uplink->pos.y - p->prop->pos.y,
			d->uplink->pos.z - p->prop->pos.z};
		gdl = radarDrawDot(gdl, d->uplink, &o, 0xFF000000u, 0, 0);
	}
	prop *t = d->terminals[0].prop;
	if (t) {
		coord o = {t->pos.x - p->prop->pos.x, t->pos.y - p->prop->pos.y, t->pos.z - p->prop->pos.z};
		const bool team = d->terminals[0].team != 255 && (g_MpSetup.options & MPOPTION_TEAMSENABLED);
		gdl = radarDrawDot(gdl, t, &o, team ? scenarioTeamColour(d->terminals[0].team) : 0x00FF0000u, 0, 0);
	}
	return gdl;
}

s32 htmRadarChr(union Gfx **gdl, struct prop *prop)
{
	return mpcarry::radarCarrier(gdl, prop, s_d()->uplink, MPOPTION_HTM_ONRADAR);
}

s32 htmHighlightProp(struct prop *prop, s32 *colour)
{
	const scenariodata_htm *d = s_d();
	if (!(g_MpSetup.options & MPOPTION_HTM_HIGHLIGHT) || !prop ||
		!((prop == d->uplink && s_isUplink(prop)) || prop == d->terminals[0].prop)) {
		return 0;
	}
	return mpcarry::glow(colour);
}

} // extern "C"
