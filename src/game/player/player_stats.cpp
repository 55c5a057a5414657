/*
 * Match statistics: per-player shot counts by body region, kills, deaths,
 * suicides, kill timing and multi-kill chains; the global kill and
 * knock-out counters the AI reads; the participants' kill matrix and death
 * counts; the kill feed; and the named lifetime statistics of the profile
 * ("shots.total", "kills.weapon.vazadiro", ...).
 *
 * A fired shot is remembered as pending until its first hit, so every shot
 * credits at most one hit region. Attacker and victim of a death are match
 * chr indices (the players first, then the simulants); indices from outside
 * the match or the 40-entry kill matrix are refused with a warning.
 *
 * Index:
 *   [SECTION] names
 *   [SECTION] shots
 *   [SECTION] kills and knock-outs
 *   [SECTION] deaths
 */
#include <stdio.h>
#include <string.h>

#include "player_local.h"
#include "player_spawn_local.h"
#include "framesvc.h"
#include "playerstats.h"
#include "game/chr.h"
#include "game/guntypes.h"
#include "game/hudmsg.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/mpstats.h"
#include "net.h"
#include "lib/vars.h"
#include "system.h"

namespace {

s32 s_PendingShot;

struct weaponname {
	s32 weapon;
	const char *name;
};

const weaponname s_WeaponStatNames[] = {
	{WEAPON_RADUVU2, "raduvu2"}, {WEAPON_RADUVU2_SILENCER, "raduvu2_sil"}, {WEAPON_RADUVU2_SCOPE, "raduvu2_scope"},
	{WEAPON_DORAVE4, "dorave4"}, {WEAPON_VERAVO, "veravo"}, {WEAPON_ZEVIDIZ, "zevidiz"},
	{WEAPON_RO357MAGNUM, "ro357"}, {WEAPON_RO357LX, "ro357lx"}, {WEAPON_VOZ150, "voz150"},
	{WEAPON_CYCLONE, "cyclone"}, {WEAPON_VUZIVERO, "vuzivero"}, {WEAPON_RCP120, "rcp120"},
	{WEAPON_LAPTOPGUN, "laptopgun"}, {WEAPON_DRAGON, "dragon"}, {WEAPON_K7AVENGER, "k7avenger"},
	{WEAPON_AR34, "ar34"}, {WEAPON_VUDAVARIRUD, "vudavarirud"}, {WEAPON_SHOTGUN, "shotgun"},
	{WEAPON_REAPER, "reaper"}, {WEAPON_SNIPERRIFLE, "sniperrifle"}, {WEAPON_VAZADIRO, "vazadiro"},
	{WEAPON_DEVASTATOR, "devastator"}, {WEAPON_ROCKETLAUNCHER, "rocketlauncher"}, {WEAPON_SLAYER, "slayer"},
	{WEAPON_COMBATKNIFE, "combatknife"}, {WEAPON_CROSSBOW, "crossbow"}, {WEAPON_TRANQUILIZER, "tranquilizer"},
	{WEAPON_GRENADE, "grenade"}, {WEAPON_NBOMB, "nbomb"}, {WEAPON_TIMEDMINE, "timedmine"},
	{WEAPON_PROXIMITYMINE, "proximitymine"}, {WEAPON_REMOTEMINE, "remotemine"}, {WEAPON_LASER, "laser"},
};

const char *const s_ModeNames[6] = {"combat", "hold_briefcase", "hacker_central", "pop_a_cap", "king_of_hill",
	"capture_case"};

/* "%s %s" before the victim's name: the killer's HUD line. */
constexpr s32 L_KILLED_TEXT = 22712;

/* Weapons flagged so are not counted as shots. */
constexpr u32 WEAPONFLAG_NOSHOTSTATS = 0x100000;
constexpr s32 CHAIN_WINDOW60 = 120;

void s_stat(const char *key)
{
	statIncrement(key, 1);
}

s32 s_numPlayers(void)
{
	return playerGetCount();
}

/* A participant's configuration by match chr index, or null. */
mpchrconfig *s_config(s32 index)
{
	return index >= 0 && index < MAX_MPCHRS && index < g_MpNumChrs ? g_MpAllChrConfigPtrs[index] : nullptr;
}

/* The kill-count entry of a match chr: kill counts are kept by participant slot, which a simulant's match index
 * is not (players come first in the match list, simulants' slots start at 8). A configuration that is no
 * participant's keeps its match index. */
s32 s_killEntry(s32 index)
{
	const s32 slot = mpChrIndexToParticipantSlot(index);
	return slot >= 0 ? slot : index;
}

/* The participant's name for a log line or the kill feed: up to its line break, without control characters. */
void s_name(const mpchrconfig *c, char *out, size_t outlen)
{
	size_t n = 0;
	for (size_t i = 0; c && i < sizeof(c->name) && c->name[i] && c->name[i] != '\n' && n + 1 < outlen; i++) {
		const unsigned char ch = (unsigned char)c->name[i];
		if (ch >= 0x20 && ch != 0x7f) {
			out[n++] = (char)ch;
		}
	}
	out[n] = '\0';
}

/* The match chr at a participant index, or null. */
chrdata *s_matchChr(s32 index)
{
	return index >= 0 && index < MP_MAX_PARTICIPANTS && index < g_MpNumChrs ? g_MpAllChrPtrs[index] : nullptr;
}

/* Runs fn with player num current, then puts the previous current player back. */
template <typename Fn>
void s_asPlayer(s32 num, Fn fn)
{
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(num);
	fn();
	setCurrentPlayerNum(prev);
}

void s_killTiming(player *p, playerstats *st)
{
	const s32 t = playerSpawnMissionTime();
	if (st->killcount > 1 && p->lastkilltime60 >= 0) {
		const s32 gap = t - p->lastkilltime60;
		if (gap > st->slowest2kills) {
			st->slowest2kills = gap;
		}
		if (gap < st->fastest2kills) {
			st->fastest2kills = gap;
		}
	}
	p->lastkilltime60_4 = p->lastkilltime60_3;
	p->lastkilltime60_3 = p->lastkilltime60_2;
	p->lastkilltime60_2 = p->lastkilltime60;
	p->lastkilltime60 = t;
	// Every older kill is measured against this one.
	const s32 older[3] = {p->lastkilltime60_2, p->lastkilltime60_3, p->lastkilltime60_4};
	s32 chain = 1;
	for (const s32 k : older) {
		if (k == -1 || t - k >= CHAIN_WINDOW60) {
			break;
		}
		chain++;
	}
	if (chain > st->maxsimulkills) {
		st->maxsimulkills = chain;
	}
}

} // namespace

extern "C" {

// [SECTION] names

const char *weaponStatName(s32 weaponnum)
{
	for (const weaponname &w : s_WeaponStatNames) {
		if (w.weapon == weaponnum) {
			return w.name;
		}
	}
	return nullptr;
}

void statIncrementWeapon(const char *prefix, s32 weaponnum)
{
	const char *name = weaponStatName(weaponnum);
	if (!name || !prefix) {
		return;
	}
	char key[96];
	snprintf(key, sizeof(key), "%s.weapon.%s", prefix, name);
	s_stat(key);
}

void statIncrementMode(const char *prefix)
{
	if (!g_Vars.normmplayerisrunning || g_MpSetup.scenario > 5 || !prefix) {
		return;
	}
	char key[96];
	snprintf(key, sizeof(key), "%s.mode.%s", prefix, s_ModeNames[g_MpSetup.scenario]);
	s_stat(key);
}

// [SECTION] shots

static bool s_regionOk(s32 region)
{
	if (region < 0 || region > 6) {
		sysLogPrintf(LOG_WARNING, "MPSTATS: shot region %d refused (regions are 0..6)", region);
		return false;
	}
	return g_Vars.currentplayerstats != nullptr;
}

static void s_countShot(const gset *gset, s32 region)
{
	g_Vars.currentplayerstats->shotcount[region]++;
	// Region 0 is the shot itself, the others the part it hit: a hit counted again would make
	// every shot that lands two in the profile's totals.
	if (region == 0) {
		s_stat("shots.total");
		statIncrementWeapon("shots", gset ? gset->weaponnum : 0);
	}
	if (region == 1) {
		s_stat("shots.headshot");
	}
}

void mpstatsIncrementPlayerShotCount(struct gset *gset, s32 region)
{
	if (!s_regionOk(region) || (gset && weaponHasFlag(gset->weaponnum, WEAPONFLAG_NOSHOTSTATS))) {
		return;
	}
	s_countShot(gset, region);
}

void mpstatsIncrementPlayerShotCount2(struct gset *gset, s32 region)
{
	if (!s_regionOk(region)) {
		return;
	}
	const bool flagged = gset && weaponHasFlag(gset->weaponnum, WEAPONFLAG_NOSHOTSTATS);
	if (region == 0) {
		if (!flagged) {
			s_PendingShot = 1;
			s_countShot(gset, 0);
		}
		return;
	}
	if (!s_PendingShot) {
		return;
	}
	if (!flagged) {
		s_countShot(gset, region);
	}
	s_PendingShot = 0;
}

void mpstats0f0b0520(void)
{
	s_PendingShot = 0;
}

s32 mpstatsGetPlayerShotCountByRegion(u32 region)
{
	return region < 7 && g_Vars.currentplayerstats ? g_Vars.currentplayerstats->shotcount[region] : 0;
}

// [SECTION] kills and knock-outs

void mpstatsIncrementTotalKillCount(void)
{
	g_Vars.killcount++;
}

void mpstatsIncrementTotalKnockoutCount(void)
{
	g_Vars.knockoutcount++;
}

void mpstatsDecrementTotalKnockoutCount(void)
{
	g_Vars.knockoutcount--;
}

u8 mpstatsGetTotalKnockoutCount(void)
{
	return (u8)(g_Vars.knockoutcount & 0xff);
}

void mpstatsRecordPlayerKill(void)
{
	player *p = g_Vars.currentplayer;
	playerstats *st = g_Vars.currentplayerstats;
	if (!p || !st) {
		return;
	}
	st->killcount++;
	p->killsthislife++;
	if (g_Vars.normmplayerisrunning) {
		s_killTiming(p, st);
	}
}

s32 mpstatsGetPlayerKillCount(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->killcount : 0;
}

void mpstatsRecordPlayerDeath(void)
{
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->deathcount++;
	}
}

void mpstatsRecordPlayerSuicide(void)
{
	if (g_Vars.normmplayerisrunning && g_Vars.currentplayer && g_Vars.currentplayerstats) {
		s_killTiming(g_Vars.currentplayer, g_Vars.currentplayerstats);
	}
}

// [SECTION] deaths

void mpstatsRecordDeath(s32 aplayernum, s32 vplayernum)
{
	const s32 limit = g_MpNumChrs < MP_MAX_PARTICIPANTS ? g_MpNumChrs : MP_MAX_PARTICIPANTS;
	if (aplayernum < -1 || aplayernum >= limit || vplayernum < -1 || vplayernum >= limit) {
		sysLogPrintf(LOG_WARNING, "MPSTATS: death ignored -- aplayernum=%d vplayernum=%d outside -1..%d", aplayernum,
				vplayernum, limit - 1);
		return;
	}
	if (g_Vars.normmplayerisrunning && g_MpSetup.scenario == MPSCENARIO_DEVIVIV) {
		pacHandleDeath(aplayernum, vplayernum);
	}
	mpchrconfig *a = s_config(aplayernum);
	mpchrconfig *v = s_config(vplayernum);
	const s32 players = s_numPlayers();
	const bool vhuman = vplayernum >= 0 && vplayernum < players;
	char aname[16], vname[16];
	s_name(a, aname, sizeof(aname));
	s_name(v, vname, sizeof(vname));

	if (vplayernum < 0 || aplayernum != vplayernum) {
		if (v) {
			v->numdeaths++;
		}
		if (vhuman) {
			s_asPlayer(vplayernum, [&] {
				s_stat("deaths.total");
				statIncrementMode("deaths");
				s_stat(aplayernum >= 0 && aplayernum < players ? "deaths.by_player" : "deaths.by_bot");
				mpstatsRecordPlayerDeath();
			});
		}
		if (a && vplayernum >= 0) {
			a->killcounts[s_killEntry(vplayernum)]++;
		}
		if (g_Vars.mplayerisrunning && v) {
			const bool named = a && aname[0];
			qvguiKillfeedPush(named ? aname : nullptr, a ? a->team : 0, vname, v->team, !named);
			sysLogPrintf(LOG_NOTE, "KILLFEED: push aplayernum=%d vplayernum=%d a='%s' v='%s' ampchr=%p", aplayernum,
					vplayernum, named ? aname : "(null)", vname, (void *)a);
		} else {
			sysLogPrintf(LOG_WARNING, "KILLFEED: skipped — mplay=%d aplayernum=%d vplayernum=%d ampchr=%p vmpchr=%p",
					(s32)g_Vars.mplayerisrunning, aplayernum, vplayernum, (void *)a, (void *)v);
		}
		if (g_NetMode == 1 && v) {
			netDistribSendKillFeed(a && aname[0] ? aname : "", vname, "", 0);
		}
		if (aplayernum >= 0 && aplayernum < players) {
			const chrdata *achr = s_matchChr(aplayernum);
			if (achr && achr->aibot) {
				// Player slots come first in the match's list: a simulant here means the list is out of step.
				const prop *p0prop = g_Vars.players[0] ? g_Vars.players[0]->prop : nullptr;
				const chrdata *p0 = p0prop ? p0prop->chr : nullptr;
				sysLogPrintf(LOG_WARNING,
					"B-249.DIAG: kill credited to player slot %d but attacker chr at that slot is a BOT (aibot != NULL).  "
					"ampchr='%s' vplayernum=%d att_chr=%p plr0_chr=%p numchrs=%d",
					aplayernum, aname, vplayernum, (const void *)achr, (const void *)p0, g_MpNumChrs);
			}
			s_stat("kills.total");
			statIncrementMode("kills");
			s_stat(vhuman ? "kills.vs_player" : "kills.vs_bot");
			s_asPlayer(aplayernum, [&] {
				if (g_Vars.currentplayer) {
					statIncrementWeapon("kills", g_Vars.currentplayer->gunctrl.weaponnum);
				}
				if (g_Vars.normmplayerisrunning && v) {
					char text[128];
					snprintf(text, sizeof(text), "%s %s", langGet(L_KILLED_TEXT), vname);
					hudmsgCreate(text, 0);
				}
				mpstatsRecordPlayerKill();
			});
		}
		if (g_Vars.normmplayerisrunning && aplayernum >= 0 && vplayernum >= 0 && !vhuman) {
			mpstatsSetSimulantKiller(s_matchChr(vplayernum), aplayernum);
		}
	} else if (v) {
		v->numdeaths++;
		v->killcounts[s_killEntry(vplayernum)]++;
		if (g_Vars.mplayerisrunning) {
			qvguiKillfeedPush(nullptr, 0, vname, v->team, 1);
		}
		sysLogPrintf(LOG_NOTE, "KILLFEED: suicide vplayernum=%d v='%s'", vplayernum, vname);
		if (g_NetMode == 1) {
			netDistribSendKillFeed("", vname, "", 0);
		}
		if (vhuman) {
			s_stat("deaths.total");
			s_stat("deaths.suicide");
			statIncrementMode("deaths");
			s_asPlayer(vplayernum, [] { mpstatsRecordPlayerSuicide(); });
		}
	}
	if (g_Vars.normmplayerisrunning && aplayernum >= 0) {
		mpstatsCreditSimulantWeapon(s_matchChr(aplayernum), aplayernum == vplayernum);
	}
	g_Vars.totalkills++;
	if (g_NetMode == 1) {
		g_NetPendingResyncFlags |= 4;
	}
}

} // extern "C"
