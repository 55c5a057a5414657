/*
 * Capture the case (scenario 5). Up to four teams each keep a case (weapon
 * 79) at a base; carrying an enemy case to the own team's case at home
 * scores, three points a capture.
 *
 * The stage's intro names the bases (command 9: home pad, command 10: spawn
 * pads); a base the intro leaves without a home pad keeps pad b, as the
 * scenario's init set it. Teams are folded into 0..3, each team with
 * players draws a base of its own (a random permutation), and its case is
 * placed at that base's home pad. A case dropped by its carrier (death or a
 * capture) goes straight back home.
 *
 * Room lighting changes no room here: the bases show by radar and glow.
 *
 * Index:
 *   [SECTION] bases and cases
 *   [SECTION] pick-up and drop
 *   [SECTION] score, spawn, radar, glow and rooms
 */
#include <stdio.h>
#include <string.h>

#include "game/bgun.h"
#include "game/bossfile.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/menuformat.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/weapontypes.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "launchsvc.h"
#include "system.h"

#include "mpcarry_local.h"

#define L_MPWEAPONS(n) (42 * 512 + (n))
#define SFX_MP_SCOREPOINT 1464
#define SFX_PICKUP_GUN 232
#define CTC_CMDINDEX 1000
#define CTC_MODEL 17
#define CTC_POINTS 3

/* Libraries above the match: the radar, the simulants' drop, the player's drop, the object placement and projectile
 * records, the pad-based spawn choice. */
extern "C" union Gfx *radarDrawDot(union Gfx *gdl, struct prop *prop, struct coord *offset, u32 colour1, u32 colour2,
	s32 swapcolours) __attribute__((weak));
extern "C" void botinvDrop(struct chrdata *chr, s32 weaponnum, u8 dropall) __attribute__((weak));
extern "C" struct prop *weaponCreateForPlayerDrop(s32 weaponnum) __attribute__((weak));
extern "C" void objFreeProjectile(struct defaultobj *obj) __attribute__((weak));
extern "C" void func0f06a580(struct defaultobj *obj, struct coord *pos, Mtxf *mtx, RoomNum *rooms)
	__attribute__((weak));
extern "C" f32 playerChooseSpawnLocation(f32 chrradius, struct coord *dstpos, RoomNum *dstrooms, struct prop *prop,
	s16 *pads, s32 numpads) __attribute__((weak));
/* The current player's inventory (inv.h, whose item record the simulants' header also defines); giving and asking
 * are declared with the carried-weapon helpers. */
extern "C" void invRemoveItemByNum(s32 weaponnum);

weaponobj g_CtcTokenObj0;
weaponobj g_CtcTokenObj1;
weaponobj g_CtcTokenObj2;
weaponobj g_CtcTokenObj3;

namespace {

weaponobj *const kTemplates[CTC_NUM_BASES] = {&g_CtcTokenObj0, &g_CtcTokenObj1, &g_CtcTokenObj2, &g_CtcTokenObj3};

scenariodata_ctc *s_d(void)
{
	return &g_ScenarioData.ctc;
}

bool s_isCase(const prop *p)
{
	return p && p->type == PROPTYPE_WEAPON && p->weapon && p->weapon->gunsettings.weaponnum == WEAPON_BRIEFCASE2;
}

/* The team a case object stands for (0..3). */
s32 s_caseTeam(const prop *p)
{
	const s32 t = p->weapon->timer240;
	return t >= 0 && t < CTC_NUM_BASES ? t : 0;
}

/* Team t has players and so a base. */
bool s_hasBase(s32 t)
{
	return t >= 0 && t < CTC_NUM_BASES && s_d()->teamindexes[t] >= 0;
}

/* The team whose case chr carries, -1 for none. */
s32 s_carried(const chrdata *chr)
{
	for (s32 t = 0; chr && chr->prop && t < CTC_NUM_BASES; t++) {
		if (s_d()->tokens[t] == chr->prop) {
			return t;
		}
	}
	return -1;
}

/* Folds a team number into the scenario's teams by repeated subtraction. */
u8 s_fold(u8 team)
{
	const s32 max = scenarioGetMaxTeams();
	s32 t = team;
	while (max > 0 && t >= max) {
		t -= max;
	}
	return (u8)t;
}

void s_teamName(s32 team, char *out, u32 size)
{
	const char *src = g_BossFile.teamnames[team < 0 ? 0 : team & 7];
	u32 n = 0;
	while (n + 1 < size && n < sizeof(g_BossFile.teamnames[0]) && src[n] && src[n] != '\n') {
		out[n] = src[n];
		n++;
	}
	out[n] = '\0';
}

/* The three messages of a pick-up or capture: to the chr, to the case team's players, to everybody else. */
void s_tell(s32 actor, s32 caseteam, s32 own, s32 theirs, s32 others)
{
	char name[16];
	char teamname[16];
	mpcarry::chrName(actor, name, sizeof(name));
	s_teamName(caseteam, teamname, sizeof(teamname));
	const char *weapon = bgunGetShortName(WEAPON_BRIEFCASE2);
	const char *casename = weapon ? weapon : "";
	char owntext[64];
	char theirtext[64];
	char othertext[64];
	const menufmtarg ownargs[2] = {menuFmtStr(teamname), menuFmtStr(casename)};
	menuFormat(owntext, sizeof(owntext), langGet(L_MPWEAPONS(own)), ownargs, 2);
	const menufmtarg theirargs[2] = {menuFmtStr(name), menuFmtStr(casename)};
	menuFormat(theirtext, sizeof(theirtext), langGet(L_MPWEAPONS(theirs)), theirargs, 2);
	const menufmtarg otherargs[3] = {menuFmtStr(name), menuFmtStr(teamname), menuFmtStr(casename)};
	menuFormat(othertext, sizeof(othertext), langGet(L_MPWEAPONS(others)), otherargs, 3);
	for (s32 i = 0; i < mpcarry::numChrs() && i < MP_MAX_PLAYERS; i++) {
		const chrdata *chr = g_MpAllChrPtrs[i];
		if (!chr || chr->aibot) {
			continue;
		}
		if (i == actor) {
			scenarioCreateHudmsg(i, owntext);
		} else if (scenarioChrTeamIndex(chr) == caseteam) {
			scenarioCreateHudmsg(i, theirtext);
		} else {
			scenarioCreateHudmsg(i, othertext);
		}
	}
}

// [SECTION] bases and cases

void s_resetTemplate(weaponobj *w)
{
	memset(w, 0, sizeof(*w));
	defaultobj *o = &w->base;
	o->type = OBJTYPE_WEAPON;
	o->modelnum = CTC_MODEL;
	o->extrascale = 256;
	o->maxdamage = 1000;
	w->gunsettings.weaponnum = WEAPON_BRIEFCASE2;
	w->dualweaponnum = -1;
}

/* A permutation of the bases drawn as the teams are walked: each draw modulo 4 until an untaken base comes up. */
void s_drawBases(void)
{
	scenariodata_ctc *d = s_d();
	bool taken[CTC_NUM_BASES] = {};
	for (s32 t = 0; t < CTC_NUM_BASES; t++) {
		s32 base;
		do {
			base = (s32)(rngRandom() % CTC_NUM_BASES);
		} while (taken[base]);
		taken[base] = true;
		d->teamindexes[t] = (s16)base;
	}
}

/* Team t's base home pad (a base the intro named none for keeps its own number, as init set it). */
s32 s_homePad(s32 t)
{
	const s32 base = s_d()->teamindexes[t];
	const s32 pad = s_d()->spawnpadsperteam[base].homepad;
	return pad >= 0 ? pad : base;
}

} // namespace

extern "C" {

void ctcInit(void)
{
	g_MpSetup.options |= MPOPTION_TEAMSENABLED;
	scenariodata_ctc *d = s_d();
	for (s32 b = 0; b < CTC_NUM_BASES; b++) {
		d->spawnpadsperteam[b].homepad = (s16)b;
		d->spawnpadsperteam[b].numspawnpads = 0;
		d->playercountsperteam[b] = 0;
		d->teamindexes[b] = -1;
	}
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
		mpchrconfig *c = mpIsParticipantActive(i) ? mpParticipantConfig(i) : nullptr;
		if (c) {
			c->team = s_fold(c->team);
		}
	}
}

s32 ctcNumProps(void)
{
	return CTC_NUM_BASES;
}

void ctcInitProps(void)
{
	scenariodata_ctc *d = s_d();
	s_drawBases();
	for (s32 t = 0; t < CTC_NUM_BASES; t++) {
		d->playercountsperteam[t] = 0;
	}
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
		mpchrconfig *c = mpIsParticipantActive(i) ? mpParticipantConfig(i) : nullptr;
		if (!c) {
			continue;
		}
		c->team = s_fold(c->team);
		const s32 index = mpParticipantSlotToChrIndex(i);
		chrdata *chr = index >= 0 && index < mpcarry::numChrs() ? g_MpAllChrPtrs[index] : nullptr;
		if (chr) {
			chr->team = (u8)(1u << c->team);
		}
		if (c->team < CTC_NUM_BASES) {
			d->playercountsperteam[c->team]++;
		}
	}
	for (s32 t = 0; t < CTC_NUM_BASES; t++) {
		if (d->playercountsperteam[t] == 0) {
			d->teamindexes[t] = -1;
		}
		d->tokens[t] = nullptr;
		d->baserooms[t] = -1;
	}
	for (s32 t = 0; t < CTC_NUM_BASES; t++) {
		if (!s_hasBase(t)) {
			continue;
		}
		weaponobj *w = kTemplates[t];
		s_resetTemplate(w);
		const s32 pad = s_homePad(t);
		w->base.pad = (s16)pad;
		w->timer240 = (s16)t;
		setupPlaceWeapon(w, CTC_CMDINDEX + t);
		w->base.hidden2 &= ~OBJH2FLAG_CANREGEN;
		d->tokens[t] = w->base.prop;
		if (w->base.prop) {
			d->baserooms[t] = w->base.prop->rooms[0];
			sysLogPrintf(LOG_NOTE, "SCENARIO: case of team %d at base %d pad %d", t, (s32)d->teamindexes[t], pad);
		} else {
			sysLogPrintf(LOG_WARNING, "SCENARIO: the case of team %d could not be placed at pad %d", t, pad);
		}
	}
}

void ctcTick(void)
{
}

void ctcTickChr(struct chrdata *chr)
{
	(void)chr;
}

// [SECTION] pick-up and drop

s32 ctcPickUpBriefcase(struct chrdata *chr, struct prop *prop)
{
	scenariodata_ctc *d = s_d();
	if (!chr || !chr->prop || !s_isCase(prop)) {
		return 0;
	}
	const s32 caseteam = s_caseTeam(prop);
	const s32 ownteam = scenarioChrTeamIndex(chr);
	const s32 index = mpPlayerGetIndex(chr);
	const s32 carried = s_carried(chr);
	const bool carrying = chr->aibot ? chr->aibot->hascase : invHasSingleWeaponIncAllGuns(WEAPON_BRIEFCASE2) != 0;
	if (caseteam == ownteam) {
		if (!carrying || carried < 0) {
			return 0;
		}
		mpchrconfig *c = index >= 0 ? g_MpAllChrConfigPtrs[index] : nullptr;
		if (c) {
			c->numpoints++;
			sysLogPrintf(LOG_NOTE, "SCENARIO: %s point to %d (total %d)", "case", index, (s32)c->numpoints);
		}
		// The carried case goes home through the drop (scenarioHandleDroppedToken).
		if (chr->aibot) {
			if (botinvDrop) {
				botinvDrop(chr, WEAPON_BRIEFCASE2, 0);
			}
			chr->aibot->hascase = 0;
		} else {
			scenarioPlaySound(SFX_MP_SCOREPOINT);
			if (weaponCreateForPlayerDrop) {
				weaponCreateForPlayerDrop(WEAPON_BRIEFCASE2);
			}
			invRemoveItemByNum(WEAPON_BRIEFCASE2);
		}
		if (d->tokens[carried] == chr->prop) {
			// No drop library: the case stays with nobody rather than with the scorer.
			d->tokens[carried] = nullptr;
		}
		s_tell(index, carried, 4, 5, 6);
		return 0;
	}
	if (carrying || carried >= 0) {
		return 0;
	}
	d->tokens[caseteam] = chr->prop;
	if (chr->aibot) {
		chr->aibot->hascase = 1;
	}
	const s32 result = scenarioGiveCase(chr, prop);
	s_tell(index, caseteam, 3, 2, 1);
	sysLogPrintf(LOG_NOTE, "SCENARIO: case of team %d taken by %d", caseteam, index);
	return result;
}

void scenarioHandleDroppedToken(struct chrdata *chr, struct prop *prop)
{
	if (!g_Vars.normmplayerisrunning || g_MpSetup.scenario != MPSCENARIO_CAPTURETHECASE || !s_isCase(prop)) {
		return;
	}
	const s32 team = s_carried(chr);
	if (team < 0 || !s_hasBase(team)) {
		return;
	}
	scenariodata_ctc *d = s_d();
	weaponobj *w = prop->weapon;
	if (objFreeProjectile) {
		objFreeProjectile(&w->base);
	}
	d->tokens[team] = prop;
	w->timer240 = (s16)team;
	const s32 padnum = s_homePad(team);
	pad p = {};
	padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_ROOM, &p);
	Mtxf m;
	mtx00016b58(&m, 0.0f, 0.0f, 0.0f, p.look.x, p.look.y, p.look.z, p.up.x, p.up.y, p.up.z);
	if (w->base.model) {
		mtx00015f4c(w->base.model->scale, &m);
	}
	RoomNum rooms[8] = {(RoomNum)p.room, -1};
	if (func0f06a580 && w->base.prop) {
		func0f06a580(&w->base, &p.pos, &m, rooms);
	} else {
		prop->pos = p.pos;
	}
	sysLogPrintf(LOG_NOTE, "SCENARIO: case of team %d returned to pad %d", team, padnum);
}

// [SECTION] score, spawn, radar, glow and rooms

void ctcCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths)
{
	*score = mpchr->numpoints * CTC_POINTS;
	if (g_MpSetup.options & MPOPTION_SCENARIO_KILLSCORE) {
		*score += mpCombatKillScore(mpchr, slot);
	}
	*deaths = mpchr->numdeaths;
}

s32 ctcChooseSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop, f32 *angle)
{
	if (!prop || !prop->chr || !playerChooseSpawnLocation) {
		return 0;
	}
	const s32 team = scenarioChrTeamIndex(prop->chr);
	if (!s_hasBase(team)) {
		return 0;
	}
	ctcspawnpadsperteam *b = &s_d()->spawnpadsperteam[s_d()->teamindexes[team]];
	if (b->numspawnpads <= 0) {
		return 0;
	}
	*angle = playerChooseSpawnLocation(radius, pos, rooms, prop, b->spawnpads, b->numspawnpads);
	return 1;
}

s32 ctcGetMaxTeams(void)
{
	return CTC_NUM_BASES;
}

union Gfx *ctcRadarExtra(union Gfx *gdl)
{
	const player *p = g_Vars.currentplayer;
	if (!(g_MpSetup.options & MPOPTION_CTC_ONRADAR) || !radarDrawDot || !p || !p->prop) {
		return gdl;
	}
	for (s32 t = 0; t < CTC_NUM_BASES; t++) {
		prop *token = s_d()->tokens[t];
		if (!s_hasBase(t) || !s_isCase(token)) {
			continue;
		}
		coord offset;
		offset.x = token->pos.x - p->prop->pos.x;
		offset.y = token->pos.y - p->prop->pos.y;
		offset.z = token->pos.z - p->prop->pos.z;
		gdl = radarDrawDot(gdl, token, &offset, scenarioTeamColour(t), 0, 0);
	}
	return gdl;
}

s32 ctcRadarChr(union Gfx **gdl, struct prop *prop)
{
	const player *p = g_Vars.currentplayer;
	if (!(g_MpSetup.options & MPOPTION_CTC_ONRADAR) || !prop || !prop->chr ||
		(prop->type != PROPTYPE_CHR && prop->type != PROPTYPE_PLAYER) || !radarDrawDot || !p || !p->prop) {
		return 0;
	}
	const s32 team = s_carried(prop->chr);
	if (team < 0) {
		return 0;
	}
	coord offset;
	offset.x = prop->pos.x - p->prop->pos.x;
	offset.y = prop->pos.y - p->prop->pos.y;
	offset.z = prop->pos.z - p->prop->pos.z;
	*gdl = radarDrawDot(*gdl, prop, &offset, scenarioTeamColour(team),
		scenarioTeamColour(scenarioChrTeamIndex(prop->chr)), 0);
	return 1;
}

s32 ctcHighlightProp(struct prop *prop, s32 *colour)
{
	if (!s_isCase(prop)) {
		return 0;
	}
	const u32 c = scenarioTeamColour(s_caseTeam(prop));
	colour[0] = (s32)(c >> 24 & 0xff);
	colour[1] = (s32)(c >> 16 & 0xff);
	colour[2] = (s32)(c >> 8 & 0xff);
	colour[3] = 75;
	return 1;
}

/* The team whose base room room is, -1 for none. */
static s32 s_baseTeamOfRoom(s16 room)
{
	for (s32 t = 0; room >= 0 && t < CTC_NUM_BASES; t++) {
		if (s_hasBase(t) && s_d()->baserooms[t] == room) {
			return t;
		}
	}
	return -1;
}

s32 ctcIsRoomHighlighted(s16 room)
{
	return s_baseTeamOfRoom(room) >= 0;
}

void ctcHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b)
{
	const s32 team = s_baseTeamOfRoom(room);
	if (team < 0) {
		return;
	}
	const u32 c = scenarioTeamColour(team);
	*r = *r * (s32)((c >> 24 & 0xff) + 255) / 512;
	*g = *g * (s32)((c >> 16 & 0xff) + 255) / 512;
	*b = *b * (s32)((c >> 8 & 0xff) + 255) / 512;
}

} // extern "C"
