/*
 * Simulant configurations of the match setup: the 18 profiles, creating a
 * simulant from a profile, its name, removing and copying simulants, and
 * the free team and slot a new simulant takes.
 *
 * Simulant i is participant slot 8 + i. Names are generated from the
 * profiles: a profile used by one simulant gives the bare name, one used by
 * several numbers them in slot order ("Name:1", "Name:2", ...). Head draws
 * are bounded (64 draws, the last one standing) and keep their count: peers
 * and replays rely on it.
 */
#include <stdio.h>
#include <string.h>

#include "asset_runtime.h"
#include "assetcatalog.h"
#include "assetcatalog_base.h"
#include "assetcatalog_svc.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "lib/rng.h"
#include "mpmatch_local.h"
#include "system.h"

/* The mod manager's profile names; weak, since the mod library sits above the match. */
extern "C" const char *modmgrGetBotProfileName(s32 profileIndex) __attribute__((weak));

u8 g_MpSimulantDifficultiesPerNumPlayers[MP_MAX_SIMULANTS][MP_MAX_PLAYERS];

#define L_MISC(n) (44 * 512 + (n))

botprofile g_BotProfiles[NUM_BOTPROFILES] = {
	{0, 0, L_MISC(88), 26, 0},
	{0, 1, L_MISC(89), 25, 0},
	{0, 2, L_MISC(90), 27, 0},
	{0, 3, L_MISC(91), 23, 25},
	{0, 4, L_MISC(92), 41, 26},
	{0, 5, L_MISC(93), 58, 28},
	{1, 2, L_MISC(94), 44, 0},
	{2, 2, L_MISC(95), 34, 0},
	{3, 2, L_MISC(96), 33, 0},
	{4, 2, L_MISC(97), 53, 0},
	{5, 2, L_MISC(98), 55, 0},
	{6, 2, L_MISC(99), 23, 0},
	{7, 2, L_MISC(100), 51, 0},
	{8, 2, L_MISC(101), 48, 0},
	{9, 2, L_MISC(102), 52, 0},
	{10, 2, L_MISC(103), 16, 0},
	{11, 2, L_MISC(104), 14, 0},
	{12, 2, L_MISC(105), 46, 0},
};

static bool s_idInUse(const char *id)
{
	for (s32 i = mpParticipantFirst(); i >= 0; i = mpParticipantNext(i)) {
		const mpchrconfig *c = mpParticipantConfig(i);
		if (c && strcmp(c->head_id, id) == 0) {
			return true;
		}
	}
	return false;
}

/* The unlocked heads a new simulant draws from, in catalog order. */
struct HeadCandidates {
	const asset_entry *entries[128];
	s32 count = 0;
};

static void s_addHead(const asset_entry *e, void *userdata)
{
	HeadCandidates *h = (HeadCandidates *)userdata;
	if (h->count < 128) {
		h->entries[h->count++] = e;
	}
}

// [SECTION] profiles

s32 mpFindBotProfile(s32 type, s32 difficulty)
{
	for (s32 i = 0; i < MP_NUM_BOTPROFILES; i++) {
		if (type != 0 ? g_BotProfiles[i].type == type : g_BotProfiles[i].difficulty == difficulty) {
			return i;
		}
	}
	return -1;
}

// [SECTION] teams and slots

s32 mpFindUnusedTeamNum(void)
{
	for (s32 team = 0; team < MP_MAX_TEAMS - 1; team++) {
		bool used = false;
		for (s32 i = mpParticipantFirst(); i >= 0 && !used; i = mpParticipantNext(i)) {
			const mpchrconfig *c = mpParticipantConfig(i);
			used = c && c->team == team;
		}
		if (!used) {
			return team;
		}
	}
	return MP_MAX_TEAMS - 1;
}

s32 mpGetSlotForNewBot(void)
{
	for (s32 i = 0; i < MP_MAX_SIMULANTS - 1; i++) {
		if (!mpIsParticipantActive(MP_MAX_PLAYERS + i)) {
			return i;
		}
	}
	return MP_MAX_SIMULANTS - 1;
}

void mpSetBotDifficulty(s32 botnum, s32 difficulty)
{
	if (botnum < 0 || botnum >= MP_MAX_SIMULANTS) {
		return;
	}
	// Difficulties from files and peers above 6 read as 6 (empty slot).
	const u8 d = (u8)(difficulty < 0 ? 0 : difficulty > MP_BOTDIFF_DISABLED ? MP_BOTDIFF_DISABLED : difficulty);
	g_BotConfigsArray[botnum].difficulty = d;
	memset(g_MpSimulantDifficultiesPerNumPlayers[botnum], d, MP_MAX_PLAYERS);
}

// [SECTION] names

void mpGenerateBotNames(void)
{
	sysLogPrintf(LOG_NOTE, "BOT_NAMES: generating, activeMask=0x%016llx MAX_PLAYERS=%d MAX_MPCHRS=%d",
		(unsigned long long)mpParticipantsEncodeActiveMask(), MP_MAX_PLAYERS, MP_MAX_PARTICIPANTS);
	s32 uses[MP_NUM_BOTPROFILES] = {};
	s32 profiles[MP_MAX_SIMULANTS];
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		profiles[i] = -1;
		if (mpIsParticipantActive(MP_MAX_PLAYERS + i)) {
			const mpbotconfig &b = g_BotConfigsArray[i];
			const u8 type = b.type <= 12 ? b.type : 12;
			profiles[i] = mpFindBotProfile(type, b.difficulty);
			if (profiles[i] >= 0) {
				uses[profiles[i]]++;
			}
		}
	}
	s32 numbered[MP_NUM_BOTPROFILES] = {};
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		const s32 p = profiles[i];
		if (p < 0) {
			continue;
		}
		const char *modname = modmgrGetBotProfileName ? modmgrGetBotProfileName(p) : nullptr;
		const char *base = modname && modname[0] ? modname : langGet(g_BotProfiles[p].name);
		char text[16];
		if (uses[p] == 1) {
			snprintf(text, sizeof(text), "%s\n", base ? base : "");
		} else {
			snprintf(text, sizeof(text), "%s:%d\n", base ? base : "", ++numbered[p]);
		}
		char *name = g_BotConfigsArray[i].base.name;
		memset(name, 0, sizeof(g_BotConfigsArray[i].base.name));
		memcpy(name, text, strnlen(text, 14)); // at most 14 characters, terminated
	}
}

// [SECTION] create, remove, copy

const asset_runtime_binding *mpBotProfileRuntimeBinding(s32 profilenum)
{
	if (profilenum < 0 || profilenum >= MP_NUM_BOTPROFILES) {
		return nullptr;
	}
	char id[80] = "";
	if (profilenum < k_BotProfileSlugsCount && k_BotProfileSlugs[profilenum]) {
		snprintf(id, sizeof(id), "base:%s", k_BotProfileSlugs[profilenum]);
	}
	const asset_runtime_binding *b = id[0] ? assetRuntimeFindByTypeAndId(ASSET_BOT_PROFILE, id) : nullptr;
	static bool s_warned;
	if (!b && !s_warned) {
		s_warned = true;
		sysLogPrintf(LOG_WARNING, "CATALOG.BOTPROFILE.RUNTIME_MISS: profile %d (id %s) has no runtime binding; using g_BotProfiles",
			profilenum, id[0] ? id : "(none)");
	}
	return b;
}

void mpCreateBotFromProfile(s32 botnum, s32 profilenum)
{
	if (botnum < 0 || botnum >= MP_MAX_SIMULANTS || profilenum < 0 || profilenum >= MP_NUM_BOTPROFILES) {
		return;
	}
	mpbotconfig *b = &g_BotConfigsArray[botnum];
	const s32 team = mpFindUnusedTeamNum();
	botprofile row = g_BotProfiles[profilenum];
	if (const asset_runtime_binding *rb = mpBotProfileRuntimeBinding(profilenum)) {
		// Bound values come from files: out-of-range ones read as the nearest valid.
		row.type = (u8)(rb->bot_profile_type < 0 ? 0 : rb->bot_profile_type > 12 ? 12 : rb->bot_profile_type);
		row.difficulty = (u8)(rb->bot_profile_difficulty < 0 ? 0
			: rb->bot_profile_difficulty > 6                  ? 6
									  : rb->bot_profile_difficulty);
		row.body = (s16)rb->bot_profile_body;
	}
	b->type = row.type;
	mpSetBotDifficulty(botnum, row.difficulty);
	mpAddParticipantAt(MP_MAX_PLAYERS + botnum, PARTICIPANT_BOT, team, 255, 255);

	memset(b->base.name, 0, sizeof(b->base.name));
	memcpy(b->base.name, "Sim\n", 4);
	b->base.team = (u8)team;

	// Heads: up to 128 unlocked ones listed; up to 64 draws for one nobody wears.
	HeadCandidates heads;
	assetCatalogIterateUnlockedByType(ASSET_HEAD, s_addHead, &heads);
	b->base.mpheadnum = 0;
	b->base.head_id[0] = '\0';
	if (heads.count > 0) {
		const asset_entry *pick = nullptr;
		for (s32 draw = 0; draw < 64; draw++) {
			pick = heads.entries[rngRandom() % (u32)heads.count];
			if (!s_idInUse(pick->id)) {
				break;
			}
		}
		b->base.mpheadnum = (u8)(pick->mp_index < 0 ? 0 : pick->mp_index);
		snprintf(b->base.head_id, sizeof(b->base.head_id), "%.63s", pick->id);
	}
	const char *body = catalogBodyIdByBodynum(row.body);
	snprintf(b->base.body_id, sizeof(b->base.body_id), "%.63s", body ? body : "");
	const asset_entry *e = body ? assetCatalogResolve(body) : nullptr;
	b->base.mpbodynum = (u8)(e && e->type == ASSET_BODY && e->mp_index > 0 ? e->mp_index : 0);
}

void mpRemoveSimulant(s32 botnum)
{
	if (botnum < 0 || botnum >= MP_MAX_SIMULANTS) {
		return;
	}
	mpRemoveParticipant(MP_MAX_PLAYERS + botnum);
	g_BotConfigsArray[botnum].base.name[0] = '\0';
	mpBotSetDefaults(botnum);
	mpGenerateBotNames();
}

s32 mpCopySimulant(s32 botnum)
{
	if (botnum < 0 || botnum >= MP_MAX_SIMULANTS) {
		return -1;
	}
	const s32 slot = mpGetSlotForNewBot();
	if (mpIsParticipantActive(MP_MAX_PLAYERS + slot)) {
		return -1;
	}
	mpAddParticipantAt(MP_MAX_PLAYERS + slot, PARTICIPANT_BOT, 0, 255, 255);
	const mpbotconfig &src = g_BotConfigsArray[botnum];
	mpbotconfig &dst = g_BotConfigsArray[slot];
	dst.base.mpheadnum = src.base.mpheadnum;
	dst.base.mpbodynum = src.base.mpbodynum;
	memcpy(dst.base.head_id, src.base.head_id, sizeof(dst.base.head_id));
	memcpy(dst.base.body_id, src.base.body_id, sizeof(dst.base.body_id));
	dst.base.team = 0;
	dst.type = src.type;
	mpSetBotDifficulty(slot, src.difficulty);
	mpGenerateBotNames();
	return slot;
}
