/*
 * The match configuration: the one record of the next combat-simulator
 * match in catalog terms (who plays with which body, head, team and name,
 * the mode, the arena, the limits, the options and the weapons), with the
 * simulant name and look generators, the handicaps, the spawn-weapon
 * pickers and the split of option bits into the user's and the engine's.
 *
 * Slot 0 is always the local player. Humans and simulants share the 40
 * slots; simulants stop at 32 minus the humans (at least one human counts).
 * matchStart (matchstart.cpp) turns the record into the match setup.
 *
 * Names and random bodies draw from rand(): they are choices of the menus,
 * not of the simulation, so they stay off the game's generators. A spawn
 * weapon roll is part of the match and draws one rngRandom value.
 *
 * Index:
 *   [SECTION] slots and simulants
 *   [SECTION] bodies, heads and names
 *   [SECTION] handicaps and weapon slots
 *   [SECTION] spawn weapons
 *   [SECTION] option bits
 */
#include "matchconfig.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "fs.h"
#include "game/gamefile.h"
#include "lib/rng.h"
#include "launchsvc.h" /* g_MpSetup */
#include "lib/vars.h"
#include "matchconfig_local.h"
#include "scenario_save.h" /* mpSetWeaponSet */
#include "system.h"

extern "C" {

matchconfig g_MatchConfig;

/* The game state lives in the engine; programs of the core library alone
 * (its tests and tools) have no player roles to set. */
extern g_vars g_Vars __attribute__((weak));

} // extern "C"

namespace {

#define MATCH_DEFAULT_BODY "base:vantis_combat"
#define MATCH_DEFAULT_HEAD "base:head_vantis_combat"
#define MATCH_NAME_POOL    256
#define MATCH_NAME_WORD    14
#define MATCH_BODY_PICKS   128
#define MATCH_BODY_TRIES   10

#include "matchconfig_names.inc"

char s_AdjPool[MATCH_NAME_POOL][MATCH_NAME_WORD];
char s_NounPool[MATCH_NAME_POOL][MATCH_NAME_WORD];
s32 s_AdjCount;
s32 s_NounCount;
bool s_NamesLoaded;

void s_copy(char *dst, size_t cap, const char *src)
{
	snprintf(dst, cap, "%s", src ? src : "");
}

s32 s_slotCount(void)
{
	return g_MatchConfig.numSlots < MATCHCONFIG_MAX_SLOTS ? g_MatchConfig.numSlots : MATCHCONFIG_MAX_SLOTS;
}

s32 s_countType(u8 type)
{
	s32 n = 0;
	for (s32 i = 0; i < s_slotCount(); i++) {
		n += g_MatchConfig.slots[i].type == type;
	}
	return n;
}

} // namespace

extern "C" {

// [SECTION] slots and simulants

bool matchMpIndexOf(const char *id, asset_type_e type, u8 *out)
{
	if (!id || !*id) {
		return false;
	}
	const asset_entry *e = assetCatalogResolve(id);
	if (!e || e->type != type || e->mp_index < 0) {
		return false;
	}
	*out = (u8)e->mp_index;
	return true;
}

void matchSetRoles(void)
{
	if (!&g_Vars) {
		return;
	}
	g_Vars.varekplayernum = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
}

void matchConfigInit(void)
{
	matchconfig &m = g_MatchConfig;
	memset(&m, 0, sizeof(m));
	matchSetRoles();
	if (&g_Vars) {
		g_Vars.mpquickteam = 5;
	}

	s_copy(m.scenario_id, sizeof(m.scenario_id), "base:combat");
	s_copy(m.stage_id, sizeof(m.stage_id), "base:arena_mp_complex");
	const asset_entry *stage = assetCatalogResolve(m.stage_id);
	m.stagenum = stage && stage->type == ASSET_ARENA ? (u8)stage->ext.arena.stagenum : 0;

	m.timelimit = 60;
	m.scorelimit = 9;
	m.teamscorelimit = 400;
	m.options = MATCH_OPTION_SPAWN_ARMED;
	m.weaponSetIndex = 0;
	m.spawnWeaponNum = SPAWNWEAPON_NUM_DEFAULT;
	m.spawnWeaponMode = SPAWNWEAPON_MODE_RANDOM;
	matchResetHandicaps();
	mpSetWeaponSet(m.weaponSetIndex);

	mpplayerconfig &pc = g_PlayerConfigsArray[0];
	matchslot &s = m.slots[0];
	s.type = MATCHSLOT_PLAYER;
	s.team = 0;
	s_copy(s.body_id, sizeof(s.body_id), pc.base.body_id[0] ? pc.base.body_id : MATCH_DEFAULT_BODY);
	s_copy(s.head_id, sizeof(s.head_id), pc.base.head_id[0] ? pc.base.head_id : MATCH_DEFAULT_HEAD);
	s.headnum = pc.base.mpheadnum;
	s.bodynum = pc.base.mpbodynum;

	char agent[sizeof(g_GameFile.name) + 1];
	snprintf(agent, sizeof(agent), "%.*s", (int)sizeof(g_GameFile.name), g_GameFile.name);
	if (agent[0]) {
		s_copy(s.name, sizeof(s.name), agent);
		/* Match names end with a newline before the terminator. */
		snprintf(pc.base.name, sizeof(pc.base.name), "%.11s\n", agent);
	} else {
		snprintf(s.name, sizeof(s.name), "%.*s", (int)strcspn(pc.base.name, "\n"), pc.base.name);
	}

	m.numSlots = 1;
	sysLogPrintf(LOG_NOTE, "MATCHSETUP: config initialized — player '%s' body_id='%s' head_id='%s'", s.name,
		s.body_id, s.head_id);
}

s32 matchConfigCountBots(void)
{
	return s_countType(MATCHSLOT_BOT);
}

s32 matchConfigCountHumans(void)
{
	const s32 n = s_countType(MATCHSLOT_PLAYER);
	return n > 0 ? n : 1;
}

s32 matchConfigMaxBotsForHumans(s32 humanCount)
{
	const s32 left = MATCHCONFIG_MAX_BOTS - (humanCount > 1 ? humanCount : 1);
	return left > 0 ? left : 0;
}

u8 matchConfigChooseBotTeam(s32 numTeams)
{
	const s32 teams = numTeams < 2 ? 2 : numTeams > 8 ? 8 : numTeams;
	s32 counts[8] = {};
	for (s32 i = 0; i < s_slotCount(); i++) {
		const matchslot &s = g_MatchConfig.slots[i];
		if ((s.type == MATCHSLOT_PLAYER || s.type == MATCHSLOT_BOT) && s.team < teams) {
			counts[s.team]++;
		}
	}
	u8 best = 0;
	for (s32 t = 1; t < teams; t++) {
		if (counts[t] < counts[best]) {
			best = (u8)t;
		}
	}
	return best;
}

s32 matchConfigAddBot(s32 bottype, s32 difficulty, const char *body_id, const char *head_id, const char *name)
{
	matchconfig &m = g_MatchConfig;
	if (m.numSlots >= MATCHCONFIG_MAX_SLOTS
			|| matchConfigCountBots() >= matchConfigMaxBotsForHumans(matchConfigCountHumans())) {
		return -1;
	}
	const s32 idx = m.numSlots;
	matchslot &s = m.slots[idx];
	memset(&s, 0, sizeof(s));
	s.type = MATCHSLOT_BOT;
	s.botType = (u8)bottype;
	s.botDifficulty = (u8)difficulty;
	s.team = (m.options & MATCH_OPTION_TEAMS) ? matchConfigChooseBotTeam(2) : 0;

	if (body_id && *body_id) {
		s_copy(s.body_id, sizeof(s.body_id), body_id);
		const char *head = head_id && *head_id ? head_id : pickHeadIdForBody(s.body_id);
		s_copy(s.head_id, sizeof(s.head_id), head && *head ? head : MATCH_DEFAULT_HEAD);
	} else {
		pickRandomBodyHead(s.body_id, sizeof(s.body_id), s.head_id, sizeof(s.head_id));
	}
	matchMpIndexOf(s.body_id, ASSET_BODY, &s.bodynum);
	matchMpIndexOf(s.head_id, ASSET_HEAD, &s.headnum);

	if (name && *name) {
		s_copy(s.name, sizeof(s.name), name);
	} else {
		generateBotName(s.name, sizeof(s.name));
	}
	m.numSlots++;
	return idx;
}

s32 matchConfigRemoveSlot(s32 idx)
{
	matchconfig &m = g_MatchConfig;
	if (idx < 1 || idx >= s_slotCount()) {
		return -1;
	}
	memmove(&m.slots[idx], &m.slots[idx + 1], (size_t)(s_slotCount() - idx - 1) * sizeof(matchslot));
	m.numSlots--;
	memset(&m.slots[m.numSlots], 0, sizeof(matchslot));
	return 0;
}

void matchConfigRerollBotName(s32 idx)
{
	if (idx < 1 || idx >= s_slotCount() || g_MatchConfig.slots[idx].type != MATCHSLOT_BOT) {
		return;
	}
	matchslot &s = g_MatchConfig.slots[idx];
	generateBotName(s.name, sizeof(s.name));
}

void matchConfigRerollBot(s32 idx)
{
	if (idx < 1 || idx >= s_slotCount() || g_MatchConfig.slots[idx].type != MATCHSLOT_BOT) {
		return;
	}
	matchConfigRerollBotName(idx);
	matchslot &s = g_MatchConfig.slots[idx];
	/* Its own body must not count against the new pick. */
	s.body_id[0] = '\0';
	pickRandomBodyHead(s.body_id, sizeof(s.body_id), s.head_id, sizeof(s.head_id));
	s.bodynum = 0;
	s.headnum = 0;
	matchMpIndexOf(s.body_id, ASSET_BODY, &s.bodynum);
	matchMpIndexOf(s.head_id, ASSET_HEAD, &s.headnum);
}

// [SECTION] bodies, heads and names

const char *pickHeadIdForBody(const char *body_id)
{
	return body_id && *body_id ? catalogPickRandomHeadIdForBody(body_id) : nullptr;
}

void pickRandomBodyHead(char *body_id, s32 bodyLen, char *head_id, s32 headLen)
{
	struct picks {
		const char *ids[MATCH_BODY_PICKS];
		s32 count;
	} p = {};
	assetCatalogIterateUnlockedByType(
		ASSET_BODY,
		[](const asset_entry *e, void *ud) {
			picks *pp = (picks *)ud;
			if (pp->count < MATCH_BODY_PICKS && e->id[0] && e->mp_index >= 0) {
				pp->ids[pp->count++] = e->id;
			}
		},
		&p);
	// Only bodies whose model is there: a partial data folder (or the try-out's image) lacks most. Looked at after
	// the walk, which holds the catalog's lock.
	s32 present = 0;
	for (s32 i = 0; i < p.count; i++) {
		if (catalogEntryModelIsPresent(assetCatalogResolve(p.ids[i]))) {
			p.ids[present++] = p.ids[i];
		}
	}
	p.count = present;

	const char *body = MATCH_DEFAULT_BODY;
	if (p.count > 0) {
		for (s32 attempt = 1; attempt <= MATCH_BODY_TRIES; attempt++) {
			const char *pick = p.ids[(u32)rand() % (u32)p.count];
			if (!pick || !*pick) {
				continue;
			}
			bool used = false;
			for (s32 i = 0; i < s_slotCount() && !used; i++) {
				const matchslot &s = g_MatchConfig.slots[i];
				used = s.type != MATCHSLOT_EMPTY && s.body_id != body_id && strcmp(s.body_id, pick) == 0;
			}
			if (!used || attempt == MATCH_BODY_TRIES) {
				body = pick;
				break;
			}
		}
	}
	const char *head = pickHeadIdForBody(body);
	if (!head || !*head) {
		head = MATCH_DEFAULT_HEAD;
	}
	/* The head is chosen before the body buffer is overwritten: body may
	 * point into the catalog, head may too. */
	char headCopy[64];
	s_copy(headCopy, sizeof(headCopy), head);
	if (body_id && bodyLen > 0) {
		snprintf(body_id, (size_t)bodyLen, "%s", body);
	}
	if (head_id && headLen > 0) {
		snprintf(head_id, (size_t)headLen, "%s", headCopy);
	}
}

/* Lines of 1..13 characters, at most 256; the count read. */
s32 matchNamesLoadFile(const char *name, char (*pool)[MATCH_NAME_WORD], s32 cap)
{
	FILE *f = fsFileOpenRead(name);
	if (!f) {
		return 0;
	}
	s32 n = 0;
	char line[64];
	bool continued = false;
	while (n < cap && fgets(line, sizeof(line), f)) {
		const size_t raw = strlen(line);
		const bool whole = raw > 0 && line[raw - 1] == '\n';
		/* The tail of an overlong line is not a word of its own. */
		const bool tail = continued;
		continued = !whole && !feof(f);
		size_t len = strcspn(line, "\r\n");
		line[len] = '\0';
		if (tail || continued || len < 1 || len > MATCH_NAME_WORD - 1) {
			continue;
		}
		memcpy(pool[n++], line, len + 1);
	}
	fclose(f);
	sysLogPrintf(LOG_NOTE, "BOTNAMES: loaded %d entries from %s", n, name);
	return n;
}

static void s_fillDefault(char (*pool)[MATCH_NAME_WORD], s32 *count, const char *const *words, s32 numWords)
{
	for (s32 i = 0; i < numWords && i < MATCH_NAME_POOL; i++) {
		s_copy(pool[i], MATCH_NAME_WORD, words[i]);
	}
	*count = numWords < MATCH_NAME_POOL ? numWords : MATCH_NAME_POOL;
}

static void s_ensureNamePoolsLoaded(void)
{
	if (s_NamesLoaded) {
		return;
	}
	s_NamesLoaded = true;
	s_AdjCount = matchNamesLoadFile("botnames_adj.txt", s_AdjPool, MATCH_NAME_POOL);
	s_NounCount = matchNamesLoadFile("botnames_noun.txt", s_NounPool, MATCH_NAME_POOL);
	if (s_AdjCount == 0) {
		s_fillDefault(s_AdjPool, &s_AdjCount, s_DefaultBotAdj, (s32)(sizeof(s_DefaultBotAdj) / sizeof(*s_DefaultBotAdj)));
	}
	if (s_NounCount == 0) {
		s_fillDefault(s_NounPool, &s_NounCount, s_DefaultBotNoun,
			(s32)(sizeof(s_DefaultBotNoun) / sizeof(*s_DefaultBotNoun)));
	}
	sysLogPrintf(LOG_NOTE, "BOTNAMES: %d adjectives, %d nouns ready", s_AdjCount, s_NounCount);
}

/* Forgets the loaded pools, so the next name reads the files again. */
void matchNamesReset(void)
{
	s_NamesLoaded = false;
	s_AdjCount = 0;
	s_NounCount = 0;
}

void generateBotName(char *dst, s32 maxLen)
{
	if (!dst || maxLen <= 0) {
		return;
	}
	s_ensureNamePoolsLoaded();
	if (s_AdjCount <= 0 || s_NounCount <= 0) {
		snprintf(dst, (size_t)maxLen, "Bot %d", rand() % 999);
		return;
	}
	const char *adj = s_AdjPool[(u32)rand() % (u32)s_AdjCount];
	const char *noun = s_NounPool[(u32)rand() % (u32)s_NounCount];
	snprintf(dst, (size_t)maxLen, "%s %s", adj, noun);
}

// [SECTION] handicaps and weapon slots

u8 matchGetPlayerHandicap(s32 playernum)
{
	return playernum >= 0 && playernum < MATCHCONFIG_MAX_PLAYERS ? g_PlayerConfigsArray[playernum].handicap
								      : MATCH_HANDICAP_NEUTRAL;
}

void matchSetPlayerHandicap(s32 playernum, u8 val)
{
	if (playernum >= 0 && playernum < MATCHCONFIG_MAX_PLAYERS) {
		g_PlayerConfigsArray[playernum].handicap = val;
	}
}

void matchResetHandicaps(void)
{
	for (s32 i = 0; i < MATCHCONFIG_MAX_PLAYERS; i++) {
		g_PlayerConfigsArray[i].handicap = MATCH_HANDICAP_NEUTRAL;
	}
}

const char *matchGetWeaponSlotCatalogId(s32 slot)
{
	if (slot < 0 || slot > 5 || g_MpSetup.weapons[slot] == MPWEAPON_NONE_ROW) {
		return "";
	}
	const char *id = catalogWeaponIdByMpWeaponId(g_MpSetup.weapons[slot]);
	return id ? id : "";
}

// [SECTION] spawn weapons

static bool s_eligible(s32 row)
{
	return row >= 1 && row <= MPWEAPON_LAST_ROW && row != MPWEAPON_SHIELD_ROW && row != MPWEAPON_DISABLED_ROW;
}

u32 spawnWeaponRngBridge(void *userdata)
{
	(void)userdata;
	return rngRandom();
}

s32 spawnWeaponPickFromSlots(const u8 *slots, s32 numSlots, spawn_weapon_rng_fn rng_fn, void *userdata)
{
	if (!slots || numSlots < 1 || !rng_fn) {
		return 0;
	}
	u8 pool[6];
	u32 count = 0;
	for (s32 i = 0; i < numSlots && i < 6; i++) {
		if (s_eligible(slots[i])) {
			pool[count++] = slots[i];
		}
	}
	if (count == 0) {
		return 0;
	}
	return pool[rng_fn(userdata) % count];
}

s32 spawnWeaponPickFromActiveSet(void)
{
	return spawnWeaponPickFromSlots(g_MpSetup.weapons, 6, spawnWeaponRngBridge, nullptr);
}

s32 spawnWeaponPickFromMatchManifest(void)
{
	/* The match manifest carries no weapon list in this build: the
	 * active weapon set is the pool. */
	return spawnWeaponPickFromActiveSet();
}

s32 spawnWeaponAmmoForRow(s32 row, s32 *qty)
{
	s32 type = -1;
	if (row == 38) {
		type = 21;
	} else if (!catalogGetMpWeaponPriAmmoTypeChecked(row, &type)) {
		type = -1;
	}
	s32 n = 0;
	if (!catalogGetMpWeaponPriAmmoQtyChecked(row, &n)) {
		n = 0;
	}
	*qty = n / 2 > 0 ? n / 2 : 1;
	return type;
}

// [SECTION] option bits

u32 matchOptionsUserView(u32 options, u32 engine_forced)
{
	return options & ~engine_forced;
}

u32 matchOptionsEngineView(u32 options, u32 engine_forced)
{
	return options | engine_forced;
}

void matchOptionsForceBit(u32 *options_inout, u32 *engine_forced_inout, u32 bit)
{
	if (!options_inout || !engine_forced_inout) {
		return;
	}
	*options_inout |= bit;
	*engine_forced_inout |= bit;
}

void matchOptionsRestoreUserOriginal(u32 *options_inout, u32 *engine_forced_inout)
{
	if (!options_inout || !engine_forced_inout) {
		return;
	}
	*options_inout &= ~*engine_forced_inout;
	*engine_forced_inout = 0;
}

} // extern "C"
