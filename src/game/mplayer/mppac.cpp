/*
 * Dev i viv (scenario 3). The match chrs take turns as the victim in an
 * order drawn at the start (g_ScenarioData.pac.victims, a permutation of the
 * match chr indexes). Killing the victim scores two; the victim scores one
 * for each minute it survives. The victim role passes on when the victim
 * dies to anyone but itself; a suicide only restarts its minute.
 *
 * A victim's minute runs in 240ths (age240) and stands still while a human
 * victim is dead or gone; a simulant victim's runs on. A match without
 * characters has no victim.
 *
 * Index:
 *   [SECTION] victims
 *   [SECTION] tick and deaths
 *   [SECTION] score, HUD, radar and glow
 */
#include <stdio.h>

#include "game/chr.h"
#include "game/lang.h"
#include "game/menuformat.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "launchsvc.h"
#include "system.h"

#define L_MPWEAPONS(n) (42 * 512 + (n))
#define PAC_MINUTE240 14400

/* The radar sits in the HUD library above the match. */
extern "C" union Gfx *radarDrawDot(union Gfx *gdl, struct prop *prop, struct coord *offset, u32 colour1, u32 colour2,
	s32 swapcolours) __attribute__((weak));

namespace {

scenariodata_pac *s_d(void)
{
	return &g_ScenarioData.pac;
}

s32 s_numChrs(void)
{
	return g_MpNumChrs < 0 ? 0 : g_MpNumChrs > MP_MAX_PARTICIPANTS ? MP_MAX_PARTICIPANTS : g_MpNumChrs;
}

/* Match chr index i is human player i when it has no simulant record. */
bool s_isHuman(s32 i)
{
	const chrdata *chr = i >= 0 && i < s_numChrs() ? g_MpAllChrPtrs[i] : nullptr;
	return i < MP_MAX_PLAYERS && chr && !chr->aibot;
}

/* The current victim's match chr index, -1 without one. */
s32 s_victim(void)
{
	const scenariodata_pac *d = s_d();
	if (d->victimindex < 0 || d->victimindex >= s_numChrs()) {
		return -1;
	}
	const s32 v = d->victims[d->victimindex];
	return v >= 0 && v < s_numChrs() ? v : -1;
}

/* The scenario's points of match chr index i: two per victim killed, one per minute survived. */
s32 s_points(s32 i)
{
	return 2 * s_d()->killcounts[i] + s_d()->survivalcounts[i];
}

/* A configuration's name without its closing line break. */
void s_name(s32 chrindex, char *out, u32 size)
{
	const mpchrconfig *c = chrindex >= 0 && chrindex < s_numChrs() ? g_MpAllChrConfigPtrs[chrindex] : nullptr;
	u32 n = 0;
	while (c && n + 1 < size && n < sizeof(c->name) && c->name[n] && c->name[n] != '\n') {
		out[n] = c->name[n];
		n++;
	}
	out[n] = '\0';
}

/* Text textid formatted with the victim's name, to match chr index i when it is a human player. */
void s_tell(s32 i, s32 textid, const char *victimname)
{
	if (!s_isHuman(i)) {
		return;
	}
	const menufmtarg arg = menuFmtStr(victimname);
	char text[64];
	menuFormat(text, sizeof(text), langGet(textid), &arg, 1);
	scenarioCreateHudmsg(i, text);
}

} // namespace

extern "C" {

// [SECTION] victims

void pacReset(void)
{
	scenariodata_pac *d = s_d();
	d->victimindex = -1;
	d->age240 = 0;
	for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
		d->victims[i] = -1;
		d->killcounts[i] = 0;
		d->survivalcounts[i] = 0;
	}
	const s32 n = s_numChrs();
	bool used[MP_MAX_PARTICIPANTS] = {};
	for (s32 i = 0; i < n; i++) {
		s32 pick;
		do {
			pick = (s32)(rngRandom() % (u32)n);
		} while (used[pick]);
		used[pick] = true;
		d->victims[i] = (s16)pick;
	}
}

void pacChooseNextVictim(void)
{
	scenariodata_pac *d = s_d();
	const s32 n = s_numChrs();
	if (n == 0) {
		return;
	}
	d->victimindex = d->victimindex + 1 >= n ? 0 : d->victimindex + 1;
	d->age240 = 0;
	const s32 v = s_victim();
	char name[16];
	s_name(v, name, sizeof(name));
	sysLogPrintf(LOG_NOTE, "SCENARIO: victim is %d", v);
	for (s32 i = 0; i < n && i < MP_MAX_PLAYERS; i++) {
		if (i == v) {
			s_tell(i, L_MPWEAPONS(13), name);
		} else if (scenarioChrsAreSameTeam(i, v)) {
			s_tell(i, L_MPWEAPONS(14), name);
		} else {
			s_tell(i, L_MPWEAPONS(15), name);
		}
	}
}

// [SECTION] tick and deaths

void pacTick(void)
{
	scenariodata_pac *d = s_d();
	if (s_numChrs() == 0) {
		return;
	}
	if (s_victim() < 0) {
		pacChooseNextVictim();
	}
	const s32 v = s_victim();
	if (v < 0) {
		return;
	}
	if (s_isHuman(v)) {
		const player *pl = g_Vars.players[v];
		if (!pl || pl->isdead) {
			return;
		}
	}
	const s32 age = d->age240 + g_Vars.lvupdate240;
	if (age > PAC_MINUTE240) {
		d->age240 = 0;
		d->survivalcounts[v]++;
		sysLogPrintf(LOG_NOTE, "SCENARIO: %s point to %d (total %d)", "victim", v, s_points(v));
		char name[16];
		s_name(v, name, sizeof(name));
		s_tell(v, L_MPWEAPONS(7), name);
	} else {
		d->age240 = (u16)age;
	}
}

void pacHandleDeath(s32 aplayernum, s32 vplayernum)
{
	scenariodata_pac *d = s_d();
	const s32 v = s_victim();
	if (v < 0 || vplayernum != v) {
		return;
	}
	if (aplayernum == vplayernum) {
		d->age240 = 0;
		return;
	}
	char name[16];
	s_name(v, name, sizeof(name));
	if (aplayernum >= 0 && aplayernum < s_numChrs()) {
		if (scenarioChrsAreSameTeam(aplayernum, v)) {
			s_tell(aplayernum, L_MPWEAPONS(8), name);
			s_tell(aplayernum, L_MPWEAPONS(9), name);
		} else {
			d->killcounts[aplayernum]++;
			sysLogPrintf(LOG_NOTE, "SCENARIO: %s point to %d (total %d)", "victim", aplayernum, s_points(aplayernum));
			s_tell(aplayernum, L_MPWEAPONS(10), name);
			s_tell(aplayernum, L_MPWEAPONS(11), name);
			s_tell(aplayernum, L_MPWEAPONS(12), name);
		}
	}
	pacChooseNextVictim();
}

// [SECTION] score, HUD, radar and glow

void pacCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths)
{
	*score = 0;
	for (s32 i = 0; i < s_numChrs(); i++) {
		if (g_MpAllChrConfigPtrs[i] == mpchr) {
			*score = s_points(i);
			break;
		}
	}
	if (g_MpSetup.options & MPOPTION_SCENARIO_KILLSCORE) {
		*score += mpCombatKillScore(mpchr, slot);
	}
	*deaths = mpchr->numdeaths;
}

union Gfx *pacRenderHud(union Gfx *gdl)
{
	const s32 v = s_victim();
	const s32 pn = g_Vars.currentplayernum;
	if (v < 0 || v != pn || !s_isHuman(v) || !g_Vars.players[v] || g_Vars.players[v]->isdead) {
		return gdl;
	}
	s32 left = PAC_MINUTE240 - s_d()->age240;
	left = left < 0 ? 0 : left;
	const s32 secs = (left + 239) / 240; // rounded up, so a minute never reads ":60"
	char text[16];
	snprintf(text, sizeof(text), "%d:%02d", secs / 60, secs % 60);
	return scenarioRenderTimer(gdl, text);
}

union Gfx *pacRadarExtra(union Gfx *gdl)
{
	return gdl;
}

s32 pacRadarChr(union Gfx **gdl, struct prop *prop)
{
	const s32 v = s_victim();
	const player *p = g_Vars.currentplayer;
	if (!(g_MpSetup.options & MPOPTION_PAC_VICTIMONRADAR) || v < 0 || !prop || !g_MpAllChrPtrs[v] ||
		g_MpAllChrPtrs[v]->prop != prop || !radarDrawDot || !p || !p->prop) {
		return 0;
	}
	coord offset;
	offset.x = prop->pos.x - p->prop->pos.x;
	offset.y = prop->pos.y - p->prop->pos.y;
	offset.z = prop->pos.z - p->prop->pos.z;
	const u32 colour = (g_MpSetup.options & MPOPTION_TEAMSENABLED) && g_MpAllChrConfigPtrs[v]
		? scenarioTeamColour(g_MpAllChrConfigPtrs[v]->team)
		: 0xFF000000u;
	*gdl = radarDrawDot(*gdl, prop, &offset, colour, 0, 0);
	return 1;
}

s32 pacHighlightProp(struct prop *prop, s32 *colour)
{
	const s32 v = s_victim();
	if (!(g_MpSetup.options & MPOPTION_PAC_HIGHLIGHTVICTIM) || v < 0 || !prop || !g_MpAllChrPtrs[v] ||
		g_MpAllChrPtrs[v]->prop != prop) {
		return 0;
	}
	colour[0] = 0;
	colour[1] = 255;
	colour[2] = 0;
	colour[3] = 64;
	return 1;
}

} // extern "C"
