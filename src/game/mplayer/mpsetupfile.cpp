/*
 * The setup record: the match setup, its 32 simulants, the weapons, the
 * limits and the players' teams packed most significant bit first into a
 * save buffer (game/savebuffer.h). 1182 bits in this order:
 *
 *   name 144 (18 characters; 80 / 10 characters in version 0) | simulant
 *   count 4 | stage 7 | scenario 3 | scenario data 32 (8 in version 0) |
 *   options 32 (21 in version 0) | 32 x (type 5, difficulty 3, head 7,
 *   body 7, team 3) | 6 weapon slots x 7 | random-candidate flags 64 (not in
 *   version 0) | weapon set 8 | time limit 6 | score limit 7 | team score
 *   limit 9 | 8 player teams x 3
 *
 * Stored setups come in pieces shorter than the record (80-byte blocks of
 * the saved-setups file, 49-byte pak bodies), so the reader takes the number
 * of bits that hold data: a field that does not fit keeps the value a fresh
 * match setup has, and a simulant whose 25 bits are not all there is empty.
 * Values that index tables are held to them (type above 12, heads and
 * bodies past the lists, weapon slots above 50, weapon set above 14 become
 * 0; difficulty 7 becomes 6, empty).
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "game/challenge.h"
#include "game/mplayer.h"
#include "game/savebuffer.h"
#include "system.h"

#define MPSETUP_CUSTOM_STAGE_FIRST 0x60
#define MPSETUP_DEFAULT_STAGE 0x32
#define MPSETUP_MAX_BOTTYPE 12
#define MPSETUP_MAX_WEAPONSET 14

namespace {

/* The reads left in a piece of limit bits. */
struct reader {
	savebuffer *buffer;
	u32 limit;

	bool has(u32 numbits) const { return buffer->bitpos + numbits <= limit; }
	/* The field when it fits; else the field is skipped, fallback kept. */
	u64 read(s32 numbits, u64 fallback)
	{
		if (!has((u32)numbits)) {
			buffer->bitpos = limit;
			return fallback;
		}
		return savebufferReadBits(buffer, numbits);
	}
};

/* The body the setup writes for a simulant without a body id: its profile's (profile 0 when none). */
s32 s_profileBody(const mpbotconfig *b)
{
	const s32 p = mpFindBotProfile(b->type, b->difficulty);
	return g_BotProfiles[p >= 0 ? p : 0].body;
}

void s_setStage(s32 stagenum)
{
	g_MpSetup.stagenum = (u8)stagenum;
	const char *id = catalogStageIdByStagenum(stagenum);
	snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%.63s", id ? id : "");
}

} // namespace

extern "C" {

void mpsetupfileSaveWad(savebuffer *buffer)
{
	savebufferWriteString_ext(buffer, g_MpSetup.name, 18);
	savebufferOr(buffer, (u64)mpGetActiveBotCount() & 0xF, 4);
	savebufferOr(buffer, g_MpSetup.stagenum, 7);
	savebufferOr(buffer, g_MpSetup.scenario, 3);
	scenarioWriteSave(buffer);
	savebufferOr(buffer, g_MpSetup.options, 32);
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		const mpbotconfig *b = &g_BotConfigsArray[i];
		savebufferOr(buffer, b->type, 5);
		savebufferOr(buffer, mpIsParticipantActive(MP_MAX_PLAYERS + i) ? b->difficulty : MP_BOTDIFF_DISABLED, 3);
		savebufferOr(buffer, b->base.mpheadnum, 7);
		savebufferOr(buffer, b->base.body_id[0] ? b->base.mpbodynum : (u64)s_profileBody(b), 7);
		savebufferOr(buffer, b->base.team, 3);
	}
	for (s32 i = 0; i < 6; i++) {
		savebufferOr(buffer, g_MpSetup.weapons[i], 7);
	}
	savebufferOr(buffer, mpGetRandomWeapons(), 64);
	savebufferOr(buffer, (u64)g_MpWeaponSetNum, 8);
	savebufferOr(buffer, g_MpSetup.timelimit, 6);
	savebufferOr(buffer, g_MpSetup.scorelimit, 7);
	savebufferOr(buffer, g_MpSetup.teamscorelimit, 9);
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		savebufferOr(buffer, g_PlayerConfigsArray[i].base.team, 3);
	}
}

void mpsetupfileLoadWadLimited(savebuffer *buffer, s32 version, u32 numbits)
{
	reader r{buffer, numbits < SAVEBUFFER_BITS ? numbits : SAVEBUFFER_BITS};
	const s32 namelen = version == 0 ? 10 : 18;
	if (r.has((u32)namelen * 8)) {
		char name[20] = {};
		savebufferReadString_ext(buffer, name, sizeof(name), 0, namelen);
		snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "%.17s", name);
	} else {
		r.read(namelen * 8, 0);
	}
	r.read(4, 0); // the overview's simulant count
	s32 stagenum = (s32)r.read(7, g_MpSetup.stagenum);
	if (stagenum >= MPSETUP_CUSTOM_STAGE_FIRST) {
		sysLogPrintf(LOG_WARNING,
			"MPSETUP: saved stagenum 0x%02x is a machine-local custom slot -- resetting to default", stagenum);
		stagenum = MPSETUP_DEFAULT_STAGE;
	}
	s_setStage(stagenum);
	g_MpSetup.scenario = (u8)r.read(3, g_MpSetup.scenario);
	const u32 scenariobits = version == 0 ? 8 : 32;
	if (version != 0) {
		scenarioInit();
	}
	if (r.has(scenariobits)) {
		scenarioReadSave(buffer, version);
	} else {
		r.read((s32)scenariobits, 0);
	}
	g_MpSetup.options = (u32)r.read(version == 0 ? 21 : 32, g_MpSetup.options);

	const s32 numheads = mpGetNumHeads();
	const s32 numbodies = mpGetNumBodies();
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		mpRemoveParticipant(MP_MAX_PLAYERS + i);
	}
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		mpbotconfig *b = &g_BotConfigsArray[i];
		b->base.name[0] = '\0';
		if (!r.has(25)) {
			r.read(25, 0);
			mpSetBotDifficulty(i, MP_BOTDIFF_DISABLED);
			continue;
		}
		const u32 type = (u32)savebufferReadBits(buffer, 5);
		const u32 difficulty = (u32)savebufferReadBits(buffer, 3);
		const s32 head = (s32)savebufferReadBits(buffer, 7);
		const s32 body = (s32)savebufferReadBits(buffer, 7);
		const u8 team = (u8)savebufferReadBits(buffer, 3);
		b->type = (u8)(type > MPSETUP_MAX_BOTTYPE ? 0 : type);
		mpSetBotDifficulty(i, (s32)difficulty);
		if (b->difficulty != MP_BOTDIFF_DISABLED) {
			mpAddParticipantAt(MP_MAX_PLAYERS + i, PARTICIPANT_BOT, 0, -1, 255);
		}
		mpchrSetHeadByIndex(&b->base, head < numheads ? head : 0);
		mpchrSetBodyByIndex(&b->base, body < numbodies ? body : 0);
		b->base.team = team;
	}
	if (version != 0) {
		mpGenerateBotNames();
	}

	for (s32 i = 0; i < 6; i++) {
		g_MpSetup.weapons[i] = (u8)r.read(7, g_MpSetup.weapons[i]);
	}
	if (version != 0 && r.has(64)) {
		mpSetRandomWeapons(savebufferReadBits(buffer, 64));
	} else if (version != 0) {
		r.read(64, 0);
	}
	if (version < 2) {
		for (s32 i = 0; i < 6; i++) {
			if (g_MpSetup.weapons[i] > 38) {
				g_MpSetup.weapons[i] = 40;
			}
		}
		mpSetRandomWeapons(0);
	}
	for (s32 i = 0; i < 6; i++) {
		if (g_MpSetup.weapons[i] >= MP_NUM_WEAPONS) {
			g_MpSetup.weapons[i] = 0;
		}
	}
	const s32 set = (s32)r.read(8, (u64)g_MpWeaponSetNum);
	g_MpWeaponSetNum = set > MPSETUP_MAX_WEAPONSET ? 0 : set;
	// Limits the piece does not reach are those of a fresh setup.
	g_MpSetup.timelimit = (u8)r.read(6, MPSETUP_DEFAULT_TIMELIMIT);
	g_MpSetup.scorelimit = (u8)r.read(7, MPSETUP_DEFAULT_SCORELIMIT);
	g_MpSetup.teamscorelimit = (u16)r.read(9, MPSETUP_DEFAULT_TEAMSCORELIMIT);
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		g_PlayerConfigsArray[i].base.team = (u8)r.read(3, g_PlayerConfigsArray[i].base.team);
	}
	challengeForceUnlockBotFeatures();
}

void mpsetupfileLoadWad(savebuffer *buffer, s32 version)
{
	mpsetupfileLoadWadLimited(buffer, version, SAVEBUFFER_BITS);
}

void mpsetupfileGetOverview(const u8 *bytes, u32 len, char *name, u32 namesize, s32 *numsims, s32 *stagenum,
	s32 *scenario)
{
	savebuffer b;
	savebufferClear(&b);
	savebufferWriteData(&b, bytes, (s32)(len < MPSETUP_OVERVIEW_BYTES ? len : MPSETUP_OVERVIEW_BYTES));
	if (name && namesize) {
		name[0] = '\0'; // an empty field leaves the first byte as it was
	}
	savebufferReadString_ext(&b, name, namesize, 0, 18);
	*numsims = (s32)savebufferReadBits(&b, 4);
	*stagenum = (s32)savebufferReadBits(&b, 7);
	*scenario = (s32)savebufferReadBits(&b, 3);
}

} // extern "C"
