/*
 * Match start: turns the match configuration into the match setup and the
 * participant pool and starts the match. The first 8 human slots become
 * players 0..7 and the first 32 simulant slots simulants 0..31; further
 * slots are left out. Nothing but the engine-forced option bits and the
 * player roles changes before the stage is known to resolve.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "boot.h"
#include "bootsvc.h"
#include "crash.h"
#include "game/gamefile_svc.h"
#include "game/mplayer.h"
#include "launchsvc.h" /* g_MpSetup */
#include "matchconfig.h"
#include "matchconfig_local.h"
#include "lib/vars.h"
#include "romdata.h"
#include "romimport_svc.h"
#include "scene.h"
#include "system.h"

extern "C" {
void netServerStageStartMark(void);
void menuStop(void);
void challengeSetCurrentBySlot(s32 slot);
}

namespace {

/* The multiplayer weapon number of a weapon id, or -1 when it names none. */
s32 s_weaponRow(const char *id)
{
	if (!id || !*id) {
		return -1;
	}
	const asset_entry *e = assetCatalogResolve(id);
	return e && e->type == ASSET_WEAPON ? e->ext.weapon.weapon_id : -1;
}

void s_applyScenario(matchconfig &m)
{
	if (!m.scenario_id[0]) {
		g_MpSetup.scenario = m.scenario;
		return;
	}
	const asset_entry *e = assetCatalogResolve(m.scenario_id);
	if (e && e->type == ASSET_GAMEMODE) {
		m.scenario = (u8)e->ext.gamemode.mode_id;
	} else {
		sysLogPrintf(LOG_WARNING, "MATCHSETUP: scenario_id '%s' not in catalog — falling back to integer %d",
			m.scenario_id, m.scenario);
	}
	g_MpSetup.scenario = m.scenario;
}

void s_applyWeaponSlots(const matchconfig &m)
{
	for (s32 i = 0; i < 6; i++) {
		const s32 row = s_weaponRow(m.weapon_ids[i]);
		if (row < 0) {
			continue;
		}
		if (row > MPWEAPON_LAST_ROW) {
			sysLogPrintf(LOG_NOTE,
				"MATCHSETUP: weapon slot %d uses catalog-only weapon '%s' (no MPWEAPON binding yet); disabling "
				"legacy slot %u",
				i, m.weapon_ids[i], (unsigned)i);
			g_MpSetup.weapons[i] = MPWEAPON_DISABLED_ROW;
		} else {
			g_MpSetup.weapons[i] = (u8)row;
		}
	}
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: weapon set %d applied — slots: %d %d %d %d %d %d", m.weaponSetIndex,
		g_MpSetup.weapons[0], g_MpSetup.weapons[1], g_MpSetup.weapons[2], g_MpSetup.weapons[3],
		g_MpSetup.weapons[4], g_MpSetup.weapons[5]);
}

void s_applySpawnWeapon(matchconfig &m)
{
	if (m.spawnWeaponMode == SPAWNWEAPON_MODE_RANDOM) {
		s32 row = spawnWeaponPickFromMatchManifest();
		if (row == 0) {
			sysLogPrintf(LOG_WARNING,
				"MATCHSETUP: RANDOM roll found zero eligible weapons (manifest + active set both empty) — "
				"falling back to MPWEAPON_RADUVU2");
			row = MPWEAPON_RADUVU2_ROW;
		}
		m.spawnWeaponNum = (u8)catalogGetMpWeaponNum(row);
		sysLogPrintf(LOG_NOTE, "MATCHSETUP: spawn weapon mode=RANDOM — rolled mpidx=%d weaponnum=%d for the match",
			row, m.spawnWeaponNum);
		return;
	}
	if (m.spawnWeaponMode == SPAWNWEAPON_MODE_FIESTA) {
		m.spawnWeaponNum = SPAWNWEAPON_NUM_FIESTA;
		sysLogPrintf(LOG_NOTE, "MATCHSETUP: spawn weapon mode=FIESTA — every spawn rolls from active weapon set");
		return;
	}
	m.spawnWeaponNum = SPAWNWEAPON_NUM_DEFAULT;
	if (m.spawn_weapon_id[0]) {
		const s32 row = s_weaponRow(m.spawn_weapon_id);
		if (row < 0) {
			sysLogPrintf(LOG_WARNING, "MATCHSETUP: spawn_weapon_id '%s' not in catalog — defaulting to Random fallback",
				m.spawn_weapon_id);
		} else if (row >= 1 && row <= MPWEAPON_LAST_ROW) {
			m.spawnWeaponNum = (u8)catalogGetMpWeaponNum(row);
		}
	}
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: spawn weapon mode=SPECIFIC '%s' → weaponnum=%d",
		m.spawn_weapon_id[0] ? m.spawn_weapon_id : "(empty)", m.spawnWeaponNum);
}

void s_fillChr(mpchrconfig &c, const matchslot &s, u8 team)
{
	c.mpbodynum = s.bodynum;
	c.mpheadnum = s.headnum;
	matchMpIndexOf(s.body_id, ASSET_BODY, &c.mpbodynum);
	matchMpIndexOf(s.head_id, ASSET_HEAD, &c.mpheadnum);
	snprintf(c.body_id, sizeof(c.body_id), "%.63s", s.body_id);
	snprintf(c.head_id, sizeof(c.head_id), "%.63s", s.head_id);
	c.team = team;
	snprintf(c.name, sizeof(c.name), "%.14s", s.name);
}

void s_startAndLeaveMenus(const char *reason)
{
	g_NotLoadMod = 0;
	romdataFileFreeForSolo();
	mpStartMatch();
	sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: post-mpStartMatch returned, about to menuStop()");
	crashBreadcrumbPush("MATCHSTART post-mpStartMatch");
	menuStop();
	sceneStageTransitionPrepare(SCENE_TRANSITION_RELEASE_MENUS, reason);
}

} // namespace

extern "C" {

s32 matchStart(void)
{
	matchconfig &m = g_MatchConfig;
	if (m.options_engine_forced != 0) {
		const u32 forced = m.options_engine_forced;
		matchOptionsRestoreUserOriginal(&m.options, &m.options_engine_forced);
		sysLogPrintf(LOG_NOTE,
			"MATCHSETUP: cleared engine-forced MP option bits 0x%08x at matchStart (restoring user-original options); "
			"B-181 will re-evaluate for new stage",
			forced);
	}
	const s32 numSlots = m.numSlots < MATCHCONFIG_MAX_SLOTS ? m.numSlots : MATCHCONFIG_MAX_SLOTS;
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: starting match — %d slots, scenario=%d stage='%s'", numSlots, m.scenario,
		m.stage_id);
	sysLogPrintf(LOG_NOTE,
		"MATCHSTART.DIAG: entry stage_id='%s' scenario_id='%s' numSlots=%d weaponSet=%d spawn_weapon='%s'",
		m.stage_id, m.scenario_id, numSlots, m.weaponSetIndex, m.spawn_weapon_id);
	crashBreadcrumbPush("MATCHSTART entry stage='%s' slots=%d", m.stage_id, numSlots);

	matchSetRoles();
	challengeDetermineUnlockedFeatures();
	s_applyScenario(m);

	const asset_entry *stage = assetCatalogResolve(m.stage_id);
	if (!stage || (stage->type != ASSET_ARENA && stage->type != ASSET_MAP)) {
		sysLogPrintf(LOG_ERROR, "MATCHSETUP: cannot resolve stage '%s' — aborting", m.stage_id);
		return -1;
	}
	g_MpSetup.stagenum = (u8)(stage->type == ASSET_ARENA ? stage->ext.arena.stagenum : stage->ext.map.stagenum);
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: stage '%s' → stagenum=0x%02x", m.stage_id, g_MpSetup.stagenum);
	g_MpSetup.timelimit = m.timelimit;
	g_MpSetup.scorelimit = m.scorelimit;
	g_MpSetup.teamscorelimit = m.teamscorelimit;
	g_MpSetup.options = m.options;
	/* Options given on the command line hold for the match it starts: the record's own (what the player set)
	 * would otherwise undo them here, after start-up applied them. */
	if (g_BootDebugMpOptionsSet) {
		g_MpSetup.options = g_BootDebugMpOptions;
	}
	// The scenario's init, as choosing it in the setup menu runs it: King of the hill and Capture the case force
	// teams on.
	scenarioInit();
	mpSetWeaponSet(m.weaponSetIndex);
	s_applyWeaponSlots(m);
	s_applySpawnWeapon(m);

	/* Simulants are dealt to teams only while the record has teams on (matchConfigAddBot). With teams on for the
	 * match alone (forced by the scenario's init, or given on the command line) every slot would be on team 0: one
	 * team, one base, nobody to play against. Such a start deals its simulants as adding them with teams on would
	 * have: each joins the smaller of teams 0 and 1 so far. The record keeps its own teams. */
	const bool deal = (g_MpSetup.options & MATCH_OPTION_TEAMS) && !(m.options & MATCH_OPTION_TEAMS);
	s32 perTeam[2] = {};
	mpClearAllParticipants();
	s32 p = 0;
	s32 b = 0;
	for (s32 i = 0; i < numSlots; i++) {
		const matchslot &s = m.slots[i];
		const bool player = s.type == MATCHSLOT_PLAYER && p < MATCHCONFIG_MAX_PLAYERS;
		const bool bot = s.type == MATCHSLOT_BOT && b < MATCHCONFIG_MAX_BOTS;
		const u8 team = bot && deal ? (u8)(perTeam[1] < perTeam[0] ? 1 : 0) : s.team;
		if ((player || bot) && team < 2) {
			perTeam[team]++;
		}
		if (player) {
			mpAddParticipantAt(p, PARTICIPANT_LOCAL, team, 0, p);
			mpchrconfig &c = g_PlayerConfigsArray[p].base;
			s_fillChr(c, s, team);
			sysLogPrintf(LOG_NOTE, "MATCHSETUP: player slot %d: %s body='%s' head='%s' mpbody=%d mphead=%d team=%d", p,
				s.name, c.body_id, c.head_id, c.mpbodynum, c.mpheadnum, c.team);
			p++;
		} else if (bot) {
			mpAddParticipantAt(MATCHCONFIG_MAX_PLAYERS + b, PARTICIPANT_BOT, team, -1, 255);
			mpbotconfig &bc = g_BotConfigsArray[b];
			s_fillChr(bc.base, s, team);
			bc.type = s.botType;
			mpSetBotDifficulty(b, s.botDifficulty); // and its eight per-player-count difficulties
			sysLogPrintf(LOG_NOTE, "MATCHSETUP: bot slot %d: %s type=%d diff=%d body='%s' head='%s' mpbody=%d mphead=%d",
				b, s.name, bc.type, bc.difficulty, bc.base.body_id, bc.base.head_id, bc.base.mpbodynum,
				bc.base.mpheadnum);
			b++;
		}
	}
	if (deal) {
		sysLogPrintf(LOG_NOTE, "MATCHSETUP: teams on for this match only — simulants dealt to teams 0 and 1 (%d and %d "
			"playing)", perTeam[0], perTeam[1]);
	}
	const unsigned long long mask = (unsigned long long)mpParticipantsEncodeActiveMask();
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: activeMask=0x%016llx (%d players, %d bots)", mask, p, b);
	if (p == 0) {
		sysLogPrintf(LOG_WARNING, "MATCHSETUP: no players configured — aborting");
		sysLogPrintf(LOG_WARNING, "MATCHSTART.DIAG: abort reason=no_players numSlots=%d", numSlots);
		return -1;
	}
	sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: pre-mpStartMatch stagenum=0x%02x activeMask=0x%llx players=%d bots=%d",
		g_MpSetup.stagenum, mask, p, b);
	crashBreadcrumbPush("MATCHSTART pre-mpStartMatch stage=0x%02x players=%d bots=%d", g_MpSetup.stagenum, p, b);
	/* A hosting machine's start reaches its clients from the level reset,
	 * which names the stage by its id; the server may come up after this
	 * start (the launch options bind it later), so the start is marked
	 * whether or not a session runs yet. */
	snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%s", m.stage_id);
	netServerStageStartMark();
	s_startAndLeaveMenus("matchStart");
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: match started successfully");
	return 0;
}

s32 matchStartFromChallenge(s32 slot)
{
	matchconfig &m = g_MatchConfig;
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: starting challenge slot %d", slot);
	matchSetRoles();
	challengeSetCurrentBySlot(slot);
	m.stagenum = g_MpSetup.stagenum;
	m.scenario = g_MpSetup.scenario;
	const char *mode = catalogGameModeIdByScenarioIndex(g_MpSetup.scenario);
	snprintf(m.scenario_id, sizeof(m.scenario_id), "%s", mode ? mode : "");
	snprintf(m.stage_id, sizeof(m.stage_id), "%.63s", g_MpSetup.stage_id);
	sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: pre-mpStartMatch stagenum=0x%02x activeMask=0x%llx players=%d bots=%d",
		g_MpSetup.stagenum, (unsigned long long)mpParticipantsEncodeActiveMask(), mpGetActivePlayerCount(),
		mpGetActiveBotCount());
	crashBreadcrumbPush("MATCHSTART pre-mpStartMatch stage=0x%02x players=%d bots=%d", g_MpSetup.stagenum,
		mpGetActivePlayerCount(), mpGetActiveBotCount());
	s_startAndLeaveMenus("matchStartFromChallenge");
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: challenge match started");
	return 0;
}

} // extern "C"
