/*
 * King of the hill (scenario 4). One room of the arena is the hill: the room
 * of a hill pad from the stage's intro (command 11), or of pad 0 when the
 * stage names fewer than two. A team holds the hill while its members are
 * the only living match chrs whose first room is the hill room; when it has
 * held it for the hill time, (g_Vars.mphilltime + 10) seconds, each of its
 * members there scores a point and, with the mobile hill, the hill fades to
 * white and moves to another hill pad.
 *
 * Order per frame: a moving hill waits for its colour to reach white, then
 * is placed anew; otherwise the teams present decide the holder (several
 * teams: the holder keeps it while among them, its time standing still) and
 * the holder's time runs. Last, the room's colour eases towards its target
 * once per sixtieth.
 *
 * Room lighting changes no room here: the hill shows by its colour, the
 * radar dot and the holder's countdown. The hill time is also the
 * scenario's 32-bit data word in the setup record (8 bits in version 0).
 *
 * Index:
 *   [SECTION] setup record
 *   [SECTION] placing the hill
 *   [SECTION] tick
 *   [SECTION] score, HUD, radar and room
 */
#include <stdio.h>

#include "game/bossfile.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/menuformat.h"
#include "game/mplayer.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/savebuffer.h"
#include "lib/collision.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "launchsvc.h"
#include "system.h"

#define KOH_MAX_HILLTIME 110
#define L_MPWEAPONS(n) (42 * 512 + (n))
#define SFX_MP_SCOREPOINT 1464
#define SFX_MP_HILLENTERED 1465
#define KOH_COLOUR_NONE_R 0.25f
#define KOH_COLOUR_NONE_G 1.0f
#define KOH_COLOUR_NONE_B 0.25f

/* The radar sits in the HUD library above the match. */
extern "C" union Gfx *radarDrawDot(union Gfx *gdl, struct prop *prop, struct coord *offset, u32 colour1, u32 colour2,
	s32 swapcolours) __attribute__((weak));

extern "C" {

// [SECTION] setup record

void kohWriteSave(savebuffer *buffer)
{
	savebufferOr(buffer, (u32)g_Vars.mphilltime, 32);
}

void kohReadSave(savebuffer *buffer, s32 version)
{
	const u32 value = (u32)savebufferReadBits(buffer, version == 0 ? 8 : 32);
	// The menu's slider ends at 110; a larger stored value is held there.
	g_Vars.mphilltime = (s32)(value > KOH_MAX_HILLTIME ? KOH_MAX_HILLTIME : value);
}

s32 kohGetHillTime240(void)
{
	s32 t = g_Vars.mphilltime;
	t = t < 0 ? 0 : t > KOH_MAX_HILLTIME ? KOH_MAX_HILLTIME : t;
	return t * 240 + 2400;
}

} // extern "C"

namespace {

scenariodata_koh *s_d(void)
{
	return &g_ScenarioData.koh;
}

s32 s_numChrs(void)
{
	return g_MpNumChrs < 0 ? 0 : g_MpNumChrs > MP_MAX_PARTICIPANTS ? MP_MAX_PARTICIPANTS : g_MpNumChrs;
}

/* Match chr index i is human player i when it has no simulant record. */
player *s_humanOf(s32 i)
{
	const chrdata *chr = g_MpAllChrPtrs[i];
	if (i >= MP_MAX_PLAYERS || !chr || chr->aibot) {
		return nullptr;
	}
	return g_Vars.players[i];
}

bool s_alive(s32 i)
{
	const chrdata *chr = g_MpAllChrPtrs[i];
	if (!chr || !chr->prop) {
		return false;
	}
	if (const player *pl = s_humanOf(i)) {
		return !pl->isdead;
	}
	return chr->actiontype != ACT_DIE && chr->actiontype != ACT_DEAD;
}

bool s_inHill(s32 i)
{
	const chrdata *chr = g_MpAllChrPtrs[i];
	return chr && chr->prop && chr->prop->rooms[0] == s_d()->hillrooms[0] && s_d()->hillrooms[0] >= 0;
}

/* A team's name as the boss file keeps it (12 bytes, maybe unterminated). */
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

/* Every human player of the match on (own true) or off the team gets text. */
void s_tellPlayers(s32 team, bool own, const char *text)
{
	for (s32 i = 0; i < s_numChrs() && i < MP_MAX_PLAYERS; i++) {
		if (s_humanOf(i) && (scenarioChrTeamIndex(g_MpAllChrPtrs[i]) == team) == own) {
			scenarioCreateHudmsg(i, text);
		}
	}
}

void s_message(s32 textid, const char *teamname, char *out, u32 size)
{
	const menufmtarg arg = menuFmtStr(teamname);
	menuFormat(out, size, langGet(textid), &arg, teamname ? 1 : 0);
}

} // namespace

// [SECTION] placing the hill

namespace {

void s_placeHill(bool move)
{
	scenariodata_koh *d = s_d();
	s32 padnum = 0;
	if (d->hillcount >= 2) {
		s32 index;
		do {
			index = (s32)(rngRandom() % (u32)d->hillcount);
		} while (move && index == d->hillindex);
		d->hillindex = (s16)index;
		padnum = d->hillpads[index];
	} else {
		d->hillindex = 0;
	}
	if (move) {
		// The old room's lighting would return to normal here; the hill changes no room.
		d->occupiedteam = -1;
		d->elapsed240 = 0;
	}
	pad p = {};
	padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &p);
	d->hillrooms[0] = (s16)p.room;
	d->hillrooms[1] = -1;
	coord pos = p.pos;
	const RoomNum rooms[2] = {(RoomNum)p.room, -1};
	const f32 ground = cdFindGroundAtCyl(&pos, 20.0f, rooms, nullptr, nullptr);
	// A pad above no floor (a stage without geometry) keeps its own height.
	d->hillpos[0] = pos.x;
	d->hillpos[1] = ground > CD_NOFLOOR ? ground : pos.y;
	d->hillpos[2] = pos.z;
	sysLogPrintf(LOG_NOTE, "SCENARIO: hill at pad %d room %d", padnum, (s32)d->hillrooms[0]);
}

} // namespace

extern "C" {

void kohInit(void)
{
	g_MpSetup.options |= MPOPTION_TEAMSENABLED;
	scenariodata_koh *d = s_d();
	d->occupiedteam = -1;
	d->elapsed240 = 0;
	d->movehill = 0;
	d->hillindex = -1;
	d->hillcount = 0;
	d->hillrooms[0] = -1;
	d->hillrooms[1] = -1;
	d->hillpos[0] = d->hillpos[1] = d->hillpos[2] = 0.0f;
	d->colourfracr = KOH_COLOUR_NONE_R;
	d->colourfracg = KOH_COLOUR_NONE_G;
	d->colourfracb = KOH_COLOUR_NONE_B;
	for (s16 &pad : d->hillpads) {
		pad = -1;
	}
}

void kohInitProps(void)
{
	s_placeHill(false);
	s_d()->movehill = 0;
}

} // extern "C"

// [SECTION] tick

namespace {

/* The holder's time reached the hill time: its members in the hill score. */
void s_score(s32 team)
{
	scenariodata_koh *d = s_d();
	scenarioPlaySound(SFX_MP_SCOREPOINT);
	for (s32 i = 0; i < s_numChrs(); i++) {
		mpchrconfig *c = g_MpAllChrConfigPtrs[i];
		if (c && s_inHill(i) && scenarioChrTeamIndex(g_MpAllChrPtrs[i]) == team) {
			c->numpoints++;
			sysLogPrintf(LOG_NOTE, "SCENARIO: %s point to %d (total %d)", "hill", i, (s32)c->numpoints);
		}
	}
	char text[64];
	s_message(L_MPWEAPONS(20), nullptr, text, sizeof(text));
	s_tellPlayers(team, true, text);
	d->elapsed240 = 0;
	if (g_MpSetup.options & MPOPTION_KOH_MOBILEHILL) {
		d->movehill = 1;
	}
}

/* The teams alone decide the holder; returns the colour target's team (-1 none). */
void s_tickHolder(void)
{
	scenariodata_koh *d = s_d();
	u32 present = 0;
	for (s32 i = 0; i < s_numChrs(); i++) {
		if (s_inHill(i) && s_alive(i)) {
			present |= 1u << scenarioChrTeamIndex(g_MpAllChrPtrs[i]);
		}
	}
	if (present == 0) {
		d->occupiedteam = -1;
		d->elapsed240 = 0;
		return;
	}
	const bool alone = (present & (present - 1)) == 0;
	s32 team = -1;
	if (alone) {
		team = __builtin_ctz(present);
	} else if (d->occupiedteam >= 0 && (present & (1u << d->occupiedteam))) {
		team = d->occupiedteam; // contested: the holder keeps the hill, its time stands
	}
	if (team < 0) {
		d->occupiedteam = -1;
		d->elapsed240 = 0;
		return;
	}
	if (team != d->occupiedteam) {
		scenarioPlaySound(SFX_MP_HILLENTERED);
		sysLogPrintf(LOG_NOTE, "SCENARIO: hill taken by team %d", team);
		d->occupiedteam = (s16)team;
		d->elapsed240 = 0;
		char name[16];
		s_teamName(team, name, sizeof(name));
		char text[64];
		s_message(L_MPWEAPONS(21), nullptr, text, sizeof(text));
		s_tellPlayers(team, true, text);
		s_message(L_MPWEAPONS(22), name, text, sizeof(text));
		s_tellPlayers(team, false, text);
		return;
	}
	if (!alone) {
		return;
	}
	const s32 elapsed = d->elapsed240 + g_Vars.lvupdate240;
	if (elapsed >= kohGetHillTime240()) {
		s_score(team);
	} else {
		d->elapsed240 = (s16)elapsed;
	}
}

void s_ease(f32 *value, f32 target)
{
	if (*value != target) {
		*value = target * 0.05f + *value * 0.95f;
	}
}

} // namespace

extern "C" {

void kohTick(void)
{
	scenariodata_koh *d = s_d();
	if (d->hillindex == -1) {
		return;
	}
	f32 target[3] = {1.0f, 1.0f, 1.0f};
	if (d->movehill) {
		d->elapsed240 = 0;
		if (d->colourfracr >= 0.95f && d->colourfracg >= 0.95f && d->colourfracb >= 0.95f) {
			s_placeHill(true);
			d->movehill = 0;
		}
	} else {
		s_tickHolder();
		if (d->occupiedteam < 0) {
			target[0] = KOH_COLOUR_NONE_R;
			target[1] = KOH_COLOUR_NONE_G;
			target[2] = KOH_COLOUR_NONE_B;
		} else {
			const u32 c = scenarioTeamColour(d->occupiedteam);
			target[0] = (f32)((c >> 24 & 0xff) + 255) / 512.0f;
			target[1] = (f32)((c >> 16 & 0xff) + 255) / 512.0f;
			target[2] = (f32)((c >> 8 & 0xff) + 255) / 512.0f;
		}
	}
	for (s32 i = 0; i < g_Vars.lvupdate60; i++) {
		s_ease(&d->colourfracr, target[0]);
		s_ease(&d->colourfracg, target[1]);
		s_ease(&d->colourfracb, target[2]);
	}
}

// [SECTION] score, HUD, radar and room

void kohCalculatePlayerScore(mpchrconfig *mpchr, s32 slot, s32 *score, s32 *deaths)
{
	*score = mpchr->numpoints;
	if (g_MpSetup.options & MPOPTION_SCENARIO_KILLSCORE) {
		*score += mpCombatKillScore(mpchr, slot);
	}
	*deaths = mpchr->numdeaths;
}

union Gfx *kohRenderHud(union Gfx *gdl)
{
	const scenariodata_koh *d = s_d();
	const s32 pn = g_Vars.currentplayernum;
	if (d->movehill || d->occupiedteam < 0 || pn < 0 || pn >= s_numChrs() || !s_humanOf(pn) ||
		scenarioChrTeamIndex(g_MpAllChrPtrs[pn]) != d->occupiedteam) {
		return gdl;
	}
	s32 left = kohGetHillTime240() - d->elapsed240;
	left = left < 0 ? 0 : left;
	// Whole seconds rounded up first, so a minute never reads as ":60".
	const s32 secs = (left + 239) / 240;
	char text[16];
	if (g_Vars.mphilltime < 50) {
		snprintf(text, sizeof(text), "%02d", secs);
	} else {
		snprintf(text, sizeof(text), "%d:%02d", secs / 60, secs % 60);
	}
	return scenarioRenderTimer(gdl, text);
}

union Gfx *kohRadarExtra(union Gfx *gdl)
{
	const scenariodata_koh *d = s_d();
	const player *p = g_Vars.currentplayer;
	if (!(g_MpSetup.options & MPOPTION_KOH_HILLONRADAR) || d->movehill || d->hillindex == -1 || !radarDrawDot ||
		!p || !p->prop) {
		return gdl;
	}
	coord offset;
	offset.x = d->hillpos[0] - p->prop->pos.x;
	offset.y = d->hillpos[1] - p->prop->pos.y;
	offset.z = d->hillpos[2] - p->prop->pos.z;
	const u32 colour = d->occupiedteam < 0 ? 0xFF000000u : scenarioTeamColour(d->occupiedteam);
	return radarDrawDot(gdl, nullptr, &offset, colour, 0, 0);
}

s32 kohIsRoomHighlighted(s16 room)
{
	return room >= 0 && room == s_d()->hillrooms[0];
}

void kohHighlightRoom(s16 room, s32 *r, s32 *g, s32 *b)
{
	const scenariodata_koh *d = s_d();
	if (room < 0 || room != d->hillrooms[0]) {
		return;
	}
	*r = (s32)((f32)*r * d->colourfracr);
	*g = (s32)((f32)*g * d->colourfracg);
	*b = (s32)((f32)*b * d->colourfracb);
}

} // extern "C"
