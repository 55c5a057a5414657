/*
 * Match setup defaults, match reset and end, and the end-of-match awards.
 *
 * Order of a match: mpStartMatch (menus, network) sets the pending flag
 * (g_Vars.velnarbuddynum) and asks for the stage; the main loop begins the
 * stage and calls mpReset, which numbers the human players' statistics and
 * clears every configuration's kill counts; the stage loop ends the match
 * and calls mpEndMatch, which counts the match, computes the awards
 * (two texts per human player, the medals, the career counters and
 * titles) and leaves paused = 2 for the end screens.
 *
 * Awards only change career counters, statistics and medals when no cheat
 * was active; the texts are shown either way. Random draws (award bits,
 * best-of-four coins, lock player) keep their order and count: peers and
 * replays rely on it.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/bossfile.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menusvc.h"
#include "game/menutick.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/setupsvc.h"
#include "game/stagetable.h"
#include "gamesettings.h"
#include "lib/args.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "manifest.h"
#include "mpmatch_local.h"
#include "playerstats.h"
#include "qvmain.h"
#include "system.h"

/* Weak: the sound player and the network's manifest build sit in libraries above the match. */
extern "C" void func00033dd8(void) __attribute__((weak));
extern "C" void manifestBuildForHost(match_manifest_t *out) __attribute__((weak));

s32 g_MpNumChrs;
// mpReset sets these entries to null while g_MpNumChrs already counts the human players, so
// mpGetChrFromPlayerIndex can return null for an index that is in range until the entries are
// filled.
struct chrdata *g_MpAllChrPtrs[MP_MAX_PARTICIPANTS];
mpchrconfig *g_MpAllChrConfigPtrs[MP_MAX_PARTICIPANTS];
u8 g_AmBotCommands[9];

// Text ids pack a bank of 512 entries with the entry in it: L_MISC(437) is 44 * 512 + 437 = 22965.
#define LANG(bank, entry) ((bank) * 512 + (entry))
#define L_MPMENU(n) LANG(40, n)
#define L_MISC(n) LANG(44, n)

#define MP_DEFAULT_ARENA "base:arena_mp_zozevo"

static const char *const kDefaultTeamNames[MP_MAX_TEAMS] = {
	"Red", "Blue", "Green", "Yellow", "Orange", "Purple", "Grey", "White"};
// Bodies for player configurations 0..3 in order; configurations from 4 up take the first one.
static const char *const kDefaultBodies[4] = {
	"base:vantis_combat", "base:redovevaz", "base:zidududivi", "base:cilabtech"};

/* The two award texts of each human player of the last match. */
static const char *s_Awards[MP_MAX_PLAYERS][2];

// [SECTION] configuration helpers

/* Copies a catalog id and takes its list index when the entry has the type. */
static bool s_setById(char *dst, size_t dstsize, u8 *index, const char *id, asset_type_e type)
{
	// The id is copied before it is checked, so a false return leaves the new id in dst but the
	// old number in *index. A caller with a fallback has to write both again, as
	// mpPlayerSetDefaults does for the head.
	snprintf(dst, dstsize, "%s", id);
	const asset_entry *e = id[0] ? assetCatalogResolve(id) : nullptr;
	if (!e || e->type != type) {
		return false;
	}
	*index = (u8)(e->mp_index < 0 ? 0 : e->mp_index);
	return true;
}

static const char *s_text(s32 textid)
{
	// A missing text becomes an empty string, so results can go straight to strcspn and "%s".
	const char *t = langGet(textid);
	return t ? t : "";
}

/* "<text> <n>\n" for a default player name: the text ends in a line break
 * of its own, and a name is read up to its first one. */
static void s_defaultName(char *out, size_t outlen, s32 number)
{
	// Only the part before the first line break is kept, then the number and a new break follow: a
	// text "Abc\n" with number 2 gives "Abc 2\n". Without the cut the name would be read as "Abc"
	// and lose its number.
	const char *t = s_text(L_MISC(437));
	const int len = (int)strcspn(t, "\n");
	snprintf(out, outlen, "%.*s %d\n", len, t, number);
}

void mpPlayerSetDefaults(s32 playernum, s32 autonames)
{
	// An index out of range is ignored without a log entry. With autonames 0 the name is left
	// empty, which is the mark mpSetDefaultNamesIfEmpty looks for later.
	if (playernum < 0 || playernum >= MAX_MPPLAYERCONFIGS) {
		return;
	}
	mpplayerconfig *p = &g_PlayerConfigsArray[playernum];
	mpchrconfig *c = &p->base;
	c->unk18 = 80;
	c->unk1a = 80;
	c->unk1c = 75;
	// g_PlayerExtCfg is read for the first four configurations only; the index test must stay in
	// front of the access.
	p->controlmode = playernum < 4 && g_PlayerExtCfg[playernum].extcontrols ? 8 : 0;
	p->fileguid = {};
	p->options = 0x07ED;
	p->handicap = 128;
	const char *body = playernum < 4 ? kDefaultBodies[playernum] : kDefaultBodies[0];
	const asset_entry *be = assetCatalogResolve(body);
	s_setById(c->body_id, sizeof(c->body_id), &c->mpbodynum, body, ASSET_BODY);
	// The body's default head when the catalog knows it, else head 0.
	const char *head = nullptr;
	// The entry is resolved here as well as in s_setById because the default head number is stored
	// in the body entry itself. A negative headnum means no default head and leads to the fallback
	// below.
	if (be && be->type == ASSET_BODY && be->ext.body.headnum >= 0) {
		head = catalogMpHeadId(be->ext.body.headnum);
	}
	c->mpheadnum = 0;
	// If the head id is unknown to the catalog or is not a head, s_setById has already written it
	// to head_id. The fallback overwrites it with the id of head 0, so that the id and mpheadnum
	// name the same head.
	if (!head || !s_setById(c->head_id, sizeof(c->head_id), &c->mpheadnum, head, ASSET_HEAD)) {
		const char *first = catalogMpHeadId(0);
		snprintf(c->head_id, sizeof(c->head_id), "%s", first ? first : "");
		c->mpheadnum = 0;
	}
	c->displayoptions = 12;
	if (autonames) {
		s_defaultName(c->name, sizeof(c->name), playernum + 1);
	} else {
		c->name[0] = '\0';
	}
	p->kills = p->deaths = p->gamesplayed = p->gameswon = p->gameslost = p->time = p->distance = 0;
	p->damagedealt = p->painreceived = p->headshots = p->ammoused = 0;
	p->accuracymedals = p->headshotmedals = p->killmastermedals = p->survivormedals = 0;
	// Career accuracy is kept in thousandths, so 1000 stands for 100%; mpCalculateAwards blends
	// later matches into it.
	p->accuracy = 1000;
	p->title = 0;
	// Challenge records are cleared for participant slots only: 30 challenges times 1 to 4
	// players, 120 calls. The unlocked features are worked out once, after the last of them.
	if (playernum < MP_MAX_PLAYERS) {
		for (s32 ch = 0; ch < 30; ch++) {
			for (s32 n = 1; n <= 4; n++) {
				challengeSetCompletedByPlayerWithNumPlayers(playernum, ch, n, 0);
			}
		}
		challengeDetermineUnlockedFeatures();
	}
	memset(p->gunfuncs, 0, sizeof(p->gunfuncs));
}

/* The saved file a human player's configuration was loaded from or saved to: deleting that file resets it. */
struct fileguid *menuPlayerConfigFileGuid(s32 playernum)
{
	return playernum >= 0 && playernum < 4 ? &g_PlayerConfigsArray[playernum].fileguid : nullptr;
}

void mpBotSetDefaults(s32 botnum)
{
	// botnum indexes the array directly and must be 0..MP_MAX_SIMULANTS - 1. It is the simulant
	// configuration number, not the participant slot, which is MP_MAX_PLAYERS higher.
	mpbotconfig *b = &g_BotConfigsArray[botnum];
	b->base.name[0] = '\0';
	u8 index = b->base.mpbodynum;
	if (s_setById(b->base.body_id, sizeof(b->base.body_id), &index, "base:vantis_combat", ASSET_BODY)) {
		b->base.mpbodynum = index;
	} else {
		sysLogPrintf(LOG_ERROR, "MPLAYER: catalog body 'base:vantis_combat' not found for bot %d", botnum);
	}
	index = b->base.mpheadnum;
	if (s_setById(b->base.head_id, sizeof(b->base.head_id), &index, "base:head_vantis_combat", ASSET_HEAD)) {
		b->base.mpheadnum = index;
	} else {
		sysLogPrintf(LOG_ERROR, "MPLAYER: catalog head 'base:head_vantis_combat' not found for bot %d", botnum);
	}
	b->type = 0;
	b->difficulty = MP_BOTDIFF_DISABLED;
}

/* "-mpwpnset<digit>": the first character minus '0'; outside 0..14 set 0. */
static s32 s_weaponSetFromArgs(void)
{
	const char *arg = argFindByPrefix(1, "-mpwpnset");
	if (!arg) {
		return 0;
	}
	// One character is used: "7" gives set 7, but "12" gives set 1. Sets 10 to 14 are the
	// characters that follow '9' in ASCII, so ':' gives 10 and '>' gives 14.
	const s32 set = arg[0] - '0';
	if (set < 0 || set > 14) {
		sysLogPrintf(LOG_WARNING, "MPLAYER: -mpwpnset '%s' is not a weapon set 0..14; using set 0", arg);
		return 0;
	}
	return set;
}

// [SECTION] init and default names

void mpInit(s32 resetplayers)
{
	g_MpSetup.scenario = MPSCENARIO_COMBAT;
	const asset_entry *arena = assetCatalogResolve(MP_DEFAULT_ARENA);
	// An entry of another type counts as missing, since ext.arena is only meaningful for an arena.
	// The fallback leaves stage_id empty and sets just a stage number.
	if (arena && arena->type == ASSET_ARENA) {
		snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%s", arena->id);
		g_MpSetup.stagenum = (u8)arena->ext.arena.stagenum;
	} else {
		sysLogPrintf(LOG_ERROR, "MPLAYER: catalog arena '%s' not found", MP_DEFAULT_ARENA);
		g_MpSetup.stage_id[0] = '\0';
		g_MpSetup.stagenum = 0x32;
	}
	// The low byte is zero, so bit 0 and bits 0xC0, which mpStartMatch checks against unlocked
	// features, start off. The bits 0x800000 and 0x1000000 that make mpStartMatch and mpEndMatch
	// apply the weapon set again are off as well.
	g_MpSetup.options = 0x21FFE00;
	g_Vars.mphilltime = 10;
	g_MpSetup.timelimit = MPSETUP_DEFAULT_TIMELIMIT;
	g_MpSetup.scorelimit = MPSETUP_DEFAULT_SCORELIMIT;
	g_MpSetup.teamscorelimit = MPSETUP_DEFAULT_TEAMSCORELIMIT;
	g_MpSetup.name[0] = '\0';
	g_MpSetup.fileguid = {};
	g_MpSetup.paused = 0;
	// With resetplayers 0 the player configurations keep their names and careers, but the
	// simulants are still set back to their defaults.
	if (resetplayers) {
		for (s32 i = 0; i < MAX_MPPLAYERCONFIGS; i++) {
			mpPlayerSetDefaults(i, 0);
		}
	}
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		mpBotSetDefaults(i);
	}
	g_MpWeaponSetNum = s_weaponSetFromArgs();
	g_Vars.mplayerisrunning = 0;
	g_Vars.normmplayerisrunning = 0;
	g_Vars.lvmpbotlevel = 0;
	g_MpLockInfo.lockedplayernum = 0;
	// -1 means no player here, because 0 is a valid player number.
	g_MpLockInfo.lastwinner = -1;
	g_MpLockInfo.lastloser = -1;
	g_MpLockInfo.unk03 = -1;
	g_MpLockInfo.unk04 = -1;
	challengeForceUnlockBotFeatures();
	// mpPlayerSetDefaults clears these too, but it is skipped when resetplayers is 0, so this loop
	// covers that case.
	for (mpplayerconfig &p : g_PlayerConfigsArray) {
		memset(p.gunfuncs, 0, sizeof(p.gunfuncs));
	}
	mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
	memset(g_MpWeaponSetRandomFilters, 1, sizeof(g_MpWeaponSetRandomFilters));
}

void mpSetDefaultNamesIfEmpty(void)
{
	// An empty first character is the test throughout, so names that are already set are kept and
	// a second call changes nothing.
	if (g_MpSetup.name[0] == '\0') {
		snprintf(g_MpSetup.name, sizeof(g_MpSetup.name), "%.17s", s_text(L_MISC(438)));
	}
	for (s32 t = 0; t < MP_MAX_TEAMS; t++) {
		if (g_BossFile.teamnames[t][0] == '\0') {
			snprintf(g_BossFile.teamnames[t], sizeof(g_BossFile.teamnames[t]), "%s", kDefaultTeamNames[t]);
		}
	}
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		mpchrconfig *c = &g_PlayerConfigsArray[i].base;
		if (c->name[0] == '\0') {
			// Numbers follow the slot, not the count of unnamed players: if only slot 2 is empty
			// it gets number 3, as it would from mpPlayerSetDefaults.
			s_defaultName(c->name, sizeof(c->name), i + 1);
		}
	}
}

// [SECTION] start

void mpStartMatch(void)
{
	// The server rebuilds the player slots from its clients before anything below counts
	// participants. All eight slots are emptied first, so players of an earlier match do not stay
	// active.
	if (g_NetMode == 1) {
		for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
			mpRemoveParticipant(i);
		}
		// A listen host plays in slot 0 as client 0; a dedicated one fills from 0.
		s32 slot = 0;
		s32 client = 0;
		if (!g_NetDedicated) {
			mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
			slot = client = 1;
		}
		const s32 maxclients = mpNetMaxClients();
		for (; client < maxclients && slot < MP_MAX_PLAYERS; client++) {
			// Slots are filled without gaps while client numbers may have them. With a listen host
			// and clients 1 and 3 in a state above 2, client 1 gets slot 1 and client 3 gets slot
			// 2, so a slot number must not be used as a client number.
			if (mpNetClientState(client) > 2) {
				mpAddParticipantAt(slot, PARTICIPANT_REMOTE, 0, client, slot);
				slot++;
			}
		}
		sysLogPrintf(LOG_NOTE, "NET: mpStartMatch server activeMask=0x%016llx players=%d (dedicated=%d)",
			(unsigned long long)mpParticipantsEncodeActiveMask(), mpGetActivePlayerCount(), g_NetDedicated);
	}
	// Sets 12 and 13 are applied again at the start when this option is on. Net mode 2 leaves this
	// out. mpEndMatch has the same test with option 0x1000000 for after the match.
	if (g_NetMode != 2 && (g_MpSetup.options & 0x800000) && (g_MpWeaponSetNum == 12 || g_MpWeaponSetNum == 13)) {
		mpApplyWeaponSet();
	}
	sysLogPrintf(LOG_NOTE, "MATCH: pre-quickteam activeMask=0x%016llx hasSim=%d netmode=%d",
		(unsigned long long)mpParticipantsEncodeActiveMask(), mpGetActiveBotCount() > 0, g_NetMode);
	mpConfigureQuickTeamSimulants();
	sysLogPrintf(LOG_NOTE, "MATCH: post-quickteam activeMask=0x%016llx hasSim=%d",
		(unsigned long long)mpParticipantsEncodeActiveMask(), mpGetActiveBotCount() > 0);

	// The setup may hold options whose feature is locked, so they are removed here: feature 30
	// guards bit 0 (one-hit kills), feature 29 guards the two slow-motion bits 0xC0.
	if (!challengeIsFeatureUnlocked(30)) {
		g_MpSetup.options &= ~1u;
	}
	if (!challengeIsFeatureUnlocked(29)) {
		g_MpSetup.options &= ~0xC0u;
	}
	for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
		// A handicap of 0 counts as not set and becomes 128, the value mpPlayerSetDefaults gives.
		if (g_PlayerConfigsArray[i].handicap == 0) {
			g_PlayerConfigsArray[i].handicap = 128;
		}
	}
	sysLogPrintf(LOG_NOTE, "MATCH: options=0x%08x onehitkills=%d slowmo=%d scenario=%d handicap0=%d",
		g_MpSetup.options, (s32)(g_MpSetup.options & 1), (g_MpSetup.options & 0xC0) ? 1 : 0,
		(s32)g_MpSetup.scenario, (s32)g_PlayerConfigsArray[0].handicap);
	// Counted only now, after the server's slots and the quick team setup, because both can change
	// who takes part; mpSetNumPlayers gets this number below.
	const s32 numplayers = mpGetActivePlayerCount();

	// Stage numbers 1, 2 and 3 are requests for a random stage of some kind, not stages. The drawn
	// stage replaces the request in g_MpSetup, so the id lookup, the patches and the manifest work
	// with the real stage.
	const s32 menustage = g_MpSetup.stagenum;
	s32 stagenum = menustage;
	if (menustage == 1) {
		stagenum = mpChooseRandomStage();
	} else if (menustage == 2) {
		stagenum = mpChooseRandomMultiStage();
	} else if (menustage == 3) {
		stagenum = mpChooseRandomSoloStage();
	}
	g_MpSetup.stagenum = (u8)stagenum;
	const char *id = catalogStageIdByStagenum(stagenum);
	// A stage without a catalog id is logged and gets an empty stage_id, but the match still
	// starts, since the stage change goes by number.
	if (id && id[0]) {
		snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%.63s", id);
	} else {
		sysLogPrintf(LOG_ERROR, "MPLAYER: no catalog entry for stagenum=0x%02x (idx=%d)", stagenum,
			stageGetIndex(stagenum));
		g_MpSetup.stage_id[0] = '\0';
	}
	mpApplySurfacePatches(g_MpSetup.stage_id);
	sysLogPrintf(LOG_NOTE, "STAGE: mpStartMatch: menu_stage=0x%02x, resolved_stage=0x%02x, numplayers=%d", menustage,
		stagenum, numplayers);
	sysLogPrintf(LOG_NOTE, "PARTICIPANTS: %d active (%d players, %d bots)", mpGetActiveParticipantCount(), numplayers,
		mpGetActiveBotCount());
	// Only a match without network prepares the manifest here. It has to come after the stage is
	// resolved, because g_MpSetup held the menu's choice until then.
	if (g_NetMode == 0) {
		// Without the network library there is no manifest build: the manifest stays as it is.
		if (manifestBuildForHost) {
			manifestBuildForHost(&g_ClientManifest);
		}
		sysLogPrintf(LOG_NOTE, "MATCH: local MP manifest prepared entries=%d hash=0x%08x",
			(s32)g_ClientManifest.num_entries, g_ClientManifest.manifest_hash);
	}

	g_Vars.mplayerisrunning = 1;
	g_Vars.normmplayerisrunning = 1;
	titleSetNextStage(stagenum);
	mainChangeToStage(stagenum);
	mpSetNumPlayers(numplayers);
	mpSetTitleModePlay();
	// Marks the match as pending; mpReset clears it once the stage has begun.
	g_Vars.velnarbuddynum = 1;
}

// [SECTION] pause

void mpSetPaused(u8 mode)
{
	g_MpSetup.paused = mode;
}

s32 mpIsPaused(void)
{
	// A lone human player's open menu pauses the match by itself (the flag first: the count walks every slot).
	if (g_Vars.normmplayerisrunning && mpGetActivePlayerCount() == 1) {
		// The only active player need not be in slot 0, so the slot is searched for. It is then
		// checked against MAX_MENUS before it indexes g_Menus.
		s32 p = -1;
		for (s32 i = 0; i < MP_MAX_PLAYERS && p < 0; i++) {
			p = mpIsParticipantActive(i) ? i : -1;
		}
		if (p >= 0 && p < MAX_MENUS && g_Menus[p].curdialog) {
			return 1;
		}
	}
	// Any mode other than 0 counts, so the match also reads as paused after mpEndMatch has set 2.
	return g_MpSetup.paused != 0;
}

// [SECTION] reset

void mpReset(void)
{
	g_MpNumChrs = 0;
	g_Vars.mplayerisrunning = 1;
	g_Vars.normmplayerisrunning = 1;
	const s32 hasSim = mpGetActiveBotCount() > 0;
	sysLogPrintf(LOG_NOTE, "MATCH: mpReset normmplay=%d mplay=%d activeMask=0x%016llx hasSim=%d netmode=%d",
		(s32)g_Vars.normmplayerisrunning, (s32)g_Vars.mplayerisrunning,
		(unsigned long long)mpParticipantsEncodeActiveMask(), hasSim, g_NetMode);
	g_Vars.velnarbuddynum = 0;
	if (hasSim) {
		g_Vars.lvmpbotlevel = 1;
	}

	s32 k = 0;
	for (s32 slot = 0; slot < MP_MAX_PLAYERS; slot++) {
		if (!mpIsParticipantActive(slot)) {
			continue;
		}
		// playerstats is packed, while configurations go by slot: with slots 0 and 2 active, entry
		// 0 gets mpindex 0 and entry 1 gets mpindex 2. mpCalculateAwards rebuilds the same pairing
		// by walking the active slots in the same order, so the set of active player slots has to
		// stay the same until the match ends.
		g_Vars.playerstats[k++].mpindex = slot;
		mpplayerconfig *p = &g_PlayerConfigsArray[slot];
		p->contpad1 = (s8)slot;
		p->contpad2 = 0;
		mpCalculatePlayerTitle(p);
		// Copied after the title is recalculated, so both fields are equal when the match begins.
		p->newtitle = p->title;
		g_MpNumChrs++;
	}
	sysLogPrintf(LOG_NOTE, "MATCH: mpReset player enum done: g_MpNumChrs=%d activeMask=0x%016llx", g_MpNumChrs,
		(unsigned long long)mpParticipantsEncodeActiveMask());

	// Inactive slots are cleared too, because mpCalculateAwards adds up kill counts over all slots
	// and would otherwise include kills from an earlier match. The configuration pointer is used
	// without a test, so each slot needs one.
	for (s32 slot = 0; slot < MP_MAX_PARTICIPANTS; slot++) {
		mpchrconfig *c = mpParticipantConfig(slot);
		memset(c->killcounts, 0, sizeof(c->killcounts));
		c->numdeaths = 0;
		c->numpoints = 0;
		c->unk40 = 0;
		g_MpAllChrPtrs[slot] = nullptr;
	}

	g_MpSetup.paused = 0;
	g_MpEnableMusicSwitching = 0;
	if (g_Vars.normmplayerisrunning) {
		if (g_BossFile.usingmultipletunes) {
			s32 enabled = 0;
			// Each set bit is one enabled track. Bytes 0x05 and 0x80 give 2 + 1 = 3, which turns
			// switching on; with one track or none there is nothing to switch to.
			for (u8 byte : g_BossFile.multipletracknums) {
				enabled += __builtin_popcount(byte);
			}
			g_MpEnableMusicSwitching = enabled >= 2;
		}
		g_MpLockInfo.unk04 = -1;
	}

	// Entries not named below keep command 4. Before the scenario changes the table reads 0, 1,
	// 13, 2, 4, 3, 4, 4, 4. Most scenarios with an entry here replace 6 and 8; Capture the Case
	// replaces 3 and 5 instead.
	memset(g_AmBotCommands, 4, sizeof(g_AmBotCommands));
	g_AmBotCommands[0] = 0;
	g_AmBotCommands[1] = 1;
	g_AmBotCommands[2] = 13;
	g_AmBotCommands[3] = 2;
	g_AmBotCommands[5] = 3;
	g_AmBotCommands[7] = 4;
	switch (scenarioGetSafeIndex("mpReset")) {
	case MPSCENARIO_HOLDTHEBRIEFCASE:
		g_AmBotCommands[6] = g_AmBotCommands[8] = 11;
		break;
	case MPSCENARIO_HACKERCENTRAL:
		g_AmBotCommands[6] = g_AmBotCommands[8] = 5;
		break;
	case MPSCENARIO_DEVIVIV:
		g_AmBotCommands[6] = g_AmBotCommands[8] = 12;
		break;
	case MPSCENARIO_KINGOFTHEHILL:
		g_AmBotCommands[6] = 9;
		g_AmBotCommands[8] = 10;
		break;
	case MPSCENARIO_CAPTURETHECASE:
		g_AmBotCommands[3] = 6;
		g_AmBotCommands[5] = 8;
		break;
	default:
		break;
	}
}

void mpClearRuntimeChrState(void)
{
	// With the count at 0 the index lookups find nothing, so no pointer to a removed character is
	// handed out while the bots go.
	g_MpNumChrs = 0;
	memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
	memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
	botmgrRemoveAll();
}

// [SECTION] awards

struct AwardMetrics {
	// One entry per human player, in the packed order of playerstats rather than by slot.
	s32 shots, headshots, kills, deaths, suicides, backshots, drawplayers, longestlife, shortestlife;
	s32 killsper100, killratio;
	f32 speed, armour, accuracy;
	// Bit n stands for award text L_MPMENU(n), with n from 0 to 16.
	u32 bits;
};

const char *mpGetAwardText(s32 playernum, s32 which)
{
	// playernum is the position among the active human players, not the slot. The result is also
	// null when the player earned fewer than two texts, so callers need to handle null.
	if (playernum < 0 || playernum >= MP_MAX_PLAYERS || which < 0 || which > 1) {
		return nullptr;
	}
	return s_Awards[playernum][which];
}

/* Another active participant on the same rankable score (with teams, on another team). */
static bool s_tied(s32 slot, bool teams)
{
	const mpchrconfig *me = mpParticipantConfig(slot);
	for (s32 i = mpParticipantFirst(); i >= 0; i = mpParticipantNext(i)) {
		const mpchrconfig *o = mpParticipantConfig(i);
		// In a team match an equal score within the same team is no tie, since those players win
		// or lose together.
		if (i != slot && o->rankablescore == me->rankablescore && (!teams || o->team != me->team)) {
			return true;
		}
	}
	return false;
}

/* Index (0..n-1) chosen among the first n values by the best-of-four rule. */
#define BEST_INT(fn, field) fn(n, m[0].field, m[1].field, m[2].field, m[3].field)

void mpCalculateAwards(void)
{
	s32 slots[MP_MAX_PLAYERS];
	s32 n = 0;
	for (s32 slot = 0; slot < MP_MAX_PLAYERS; slot++) {
		if (mpIsParticipantActive(slot)) {
			// slots[] leads from the packed index s back to the participant slot. Statistics,
			// metrics and texts use s; configurations and kill counts use the slot.
			slots[n++] = slot;
		}
	}
	const s32 missiontime = g_Vars.lvframe60;
	// A weak function that is not linked has a null address, so it must be tested before the call.
	if (func00033dd8) {
		func00033dd8(); // every looping sound stops
	}
	ranking prank[MP_MAX_PARTICIPANTS];
	ranking trank[MP_MAX_TEAMS];
	const bool teams = (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
	const s32 numplayerranks = mpGetPlayerRankings(prank);
	const s32 numteamranks = teams ? mpGetTeamRankings(trank) : 0;
	const bool cheats = mpCheatsActive() != 0;

	AwardMetrics m[MP_MAX_PLAYERS] = {};
	for (s32 s = 0; s < n; s++) {
		const s32 slot = slots[s];
		mpplayerconfig *p = &g_PlayerConfigsArray[slot];
		const playerstats *st = &g_Vars.playerstats[s];
		AwardMetrics &a = m[s];
		s_Awards[s][0] = s_Awards[s][1] = nullptr;
		a.shots = st->shotcount[0];
		a.headshots = st->shotcount[1];
		for (s32 i = 0; i < MP_MAX_PARTICIPANTS; i++) {
			// killcounts is indexed by victim. If slot 0 holds {1, 3} and slot 1 holds {2, 0},
			// slot 0 has 3 kills, 1 suicide and 1 + 2 = 3 deaths: a suicide counts as a death but
			// not as a kill.
			if (i != slot) {
				a.kills += p->base.killcounts[i];
			}
			a.deaths += mpParticipantConfig(i)->killcounts[slot];
		}
		a.suicides = p->base.killcounts[slot];
		// The + 1 avoids division by zero and the 64-bit product avoids overflow. 5 kills with 49
		// shots give 500 / 50 = 10; with 4 deaths the ratio is 500 / 5 = 100.
		a.killsper100 = (s32)((s64)a.kills * 100 / ((s64)a.shots + 1));
		a.killratio = (s32)((s64)a.kills * 100 / ((s64)a.deaths + 1));
		a.backshots = st->backshotcount;
		a.drawplayers = st->drawplayercount;
		// missiontime is in 60ths of a second, so 216000 is one hour. A distance of 500000 in
		// 107999 frames is 5 / 0.5 = 10, which just misses the speed award's "above 10".
		a.speed = (st->distance / 100000.0f) / ((missiontime + 1) / 216000.0f);
		a.armour = st->armourcount;
		a.longestlife = st->longestlife;
		a.shortestlife = st->shortestlife;
		s32 hits = 0;
		// shotcount[0] holds the shots fired and entries 1 to 6 the hits, with headshots in 1. The
		// ratio is capped at 1 in case more hits than shots were recorded.
		for (s32 r = 1; r <= 6; r++) {
			hits += st->shotcount[r];
		}
		a.accuracy = a.shots > 0 ? (f32)hits / (f32)a.shots : 0.0f;
		if (a.accuracy > 1.0f) {
			a.accuracy = 1.0f;
		}
		// Medals belong to one match and are cleared before the cheat test, so a match with cheats
		// shows none left from the last. The metrics above are already filled, which is what the
		// texts need.
		p->medals = 0;
		if (cheats) {
			continue;
		}
		p->kills += (u32)a.kills;
		p->deaths += (u32)a.deaths;
		p->gamesplayed++;
		p->time += (u32)(missiontime / 60);
		p->distance += (u32)(st->distance / 10000.0f);
		statIncrement("mp.time_played_seconds", (u64)(missiontime / 60));
		statIncrement("mp.distance_units", (u64)(st->distance / 10000.0f));
		statIncrement("mp.damage_dealt", (u64)(st->damtransmitted / 0.1f));
		statIncrement("mp.damage_received", (u64)(st->damreceived / 0.1f));
		if (a.shots > 0) {
			// Turns the ratio back into a hit count; the 0.5 rounds to the nearest whole number,
			// so that 8.9999 still counts as 9.
			statIncrement("mp.shots_hit", (u64)(a.shots * a.accuracy + 0.5f));
			// gamesplayed was raised above, so 1 means this is the first match and its accuracy is
			// taken as it is. Later matches weigh 30%: a match at 0.45 on a stored 600 gives 0.135
			// + 0.42, about 555. A match without shots leaves the value alone.
			p->accuracy = p->gamesplayed <= 1 ? (u32)(a.accuracy * 1000.0f)
							  : (u32)((a.accuracy * 0.3f + p->accuracy / 1000.0f * 0.7f) * 1000.0f);
		}
		p->damagedealt += (u32)(st->damtransmitted / 0.1f);
		p->painreceived += (u32)(st->damreceived / 0.1f);
		p->headshots += (u32)a.headshots;
		p->ammoused += (u32)a.shots;

		// With fewer than two ranks nobody can win or lose. Placement counts from 0, so among
		// three ranks 0 is the winner and 2 the loser; a tied player gets neither.
		const bool winnable = teams ? numteamranks >= 2 : numplayerranks >= 2;
		if (winnable) {
			const s32 rankcount = teams ? numteamranks : numplayerranks;
			const bool tie = s_tied(slot, teams);
			if (p->base.placement == 0 && !tie) {
				p->gameswon++;
				statIncrement("mp.matches_won", 1);
			}
			if (p->base.placement + 1 == rankcount && !tie) {
				p->gameslost++;
				statIncrement("mp.matches_lost", 1);
			}
		}
	}

	// Award bits, each chosen by the best-of-four rule over the human players.
	if (n > 0) {
		s32 w;
		// The winner's index is stored in w inside the subscript, then the threshold decides
		// whether the award is given at all. Being the best of the group is not enough.
		if (m[w = BEST_INT(mpFindMaxInt, suicides)].suicides > 0) {
			m[w].bits |= 1u << 0;
		}
		if (m[w = BEST_INT(mpFindMinInt, shots)].shots <= 99) {
			m[w].bits |= 1u << 1;
		}
		if (m[w = BEST_INT(mpFindMinFloat, armour)].armour <= 2.0f) {
			m[w].bits |= 1u << 2;
		}
		if (m[w = BEST_INT(mpFindMaxFloat, armour)].armour > 6.0f) {
			m[w].bits |= 1u << 3;
		}
		if (m[w = BEST_INT(mpFindMaxInt, headshots)].headshots > 0) {
			m[w].bits |= 1u << 4;
		}
		if (m[w = BEST_INT(mpFindMaxInt, killsper100)].killsper100 > 0) {
			m[w].bits |= 1u << 5;
		}
		if (m[w = BEST_INT(mpFindMaxInt, killratio)].killratio > 0) {
			m[w].bits |= 1u << 6;
		}
		// The choice is made before the test on n, so a lone player's match goes through the same
		// calls and the random draws keep their order.
		w = BEST_INT(mpFindMinInt, killratio);
		if (n > 1) {
			m[w].bits |= 1u << 7;
		}
		w = BEST_INT(mpFindMinInt, drawplayers);
		if (n > 1) {
			m[w].bits |= 1u << 8;
		}
		if (m[w = BEST_INT(mpFindMaxFloat, speed)].speed > 10.0f) {
			m[w].bits |= 1u << 9;
		}
		m[BEST_INT(mpFindMinInt, backshots)].bits |= 1u << 10;
		w = BEST_INT(mpFindMaxInt, backshots);
		// The player with the fewest back shots has just received bit 10; one who holds both
		// extremes, such as a lone player, does not get the opposite award as well.
		if (m[w].backshots > 0 && !(m[w].bits & (1u << 10))) {
			m[w].bits |= 1u << 11;
		}
		w = BEST_INT(mpFindMinInt, shortestlife);
		if (m[w].deaths > 0) {
			m[w].bits |= 1u << 12;
		}
		if (m[w = BEST_INT(mpFindMaxInt, longestlife)].longestlife > 0) {
			m[w].bits |= 1u << 13;
		}
		for (s32 s = 0; s < n; s++) {
			const s32 simul = g_Vars.playerstats[s].maxsimulkills;
			if (simul >= 2 && simul <= 4) {
				// 2, 3 and 4 simultaneous kills give bits 14, 15 and 16. Several players can earn
				// these, as there is no best-of choice.
				m[s].bits |= 1u << (12 + simul);
			}
		}
	}

	// Two texts per player: bit 16 first, then random bits until a set one.
	for (s32 s = 0; s < n; s++) {
		u32 bits = m[s].bits & (n == 1 ? MP_SOLO_AWARD_MASK : 0x1FFFFu);
		// Stops early when no bits are left, so the second text, or both, can stay null.
		for (s32 which = 0; which < 2 && bits; which++) {
			s32 bit = which == 0 && (bits & (1u << 16)) ? 16 : -1;
			while (bit < 0) {
				// Draws until a set bit comes up, which makes each earned award equally likely. It
				// ends only because bits is not 0 and the mask keeps it within 0..16; the number
				// of draws depends on the bits.
				const s32 r = (s32)(rngRandom() % 17);
				bit = (bits & (1u << r)) ? r : -1;
			}
			// Removing the chosen bit keeps the second text from repeating the first.
			bits &= ~(1u << bit);
			s_Awards[s][which] = s_text(L_MPMENU(bit));
		}
	}

	// Kill master and survivor among all participants; a tie for the lead gives nobody.
	if (!cheats && numplayerranks >= 2) {
		s32 bestKills = -1, bestKillsSlot = -1, bestDeaths = 0x7fffffff, bestDeathsSlot = -1;
		bool killsTie = false, deathsTie = false;
		for (s32 i = mpParticipantFirst(); i >= 0; i = mpParticipantNext(i)) {
			const mpchrconfig *c = mpParticipantConfig(i);
			s32 kills = 0;
			for (s32 v = 0; v < MP_MAX_PARTICIPANTS; v++) {
				kills += v != i ? c->killcounts[v] : 0;
			}
			if (kills > bestKills) {
				bestKills = kills;
				bestKillsSlot = i;
				// A new leader ends an earlier tie: kills of 5, 5 and 7 set the flag and then
				// clear it.
				killsTie = false;
			} else if (kills == bestKills) {
				killsTie = true;
			}
			if (c->numdeaths < bestDeaths) {
				bestDeaths = c->numdeaths;
				bestDeathsSlot = i;
				deathsTie = false;
			} else if (c->numdeaths == bestDeaths) {
				deathsTie = true;
			}
		}
		// Simulants compete as well. If one of them leads, nobody gets the medal; it does not pass
		// to the best human player.
		if (!killsTie && bestKillsSlot >= 0 && bestKillsSlot < 4) {
			g_PlayerConfigsArray[bestKillsSlot].medals |= 1;
			g_PlayerConfigsArray[bestKillsSlot].killmastermedals++;
		}
		if (!deathsTie && bestDeathsSlot >= 0 && bestDeathsSlot < 4) {
			g_PlayerConfigsArray[bestDeathsSlot].medals |= 8;
			g_PlayerConfigsArray[bestDeathsSlot].survivormedals++;
		}
	}

	if (!cheats && n > 1) {
		s32 best = -1;
		bool tie = false;
		for (s32 s = 0; s < n; s++) {
			if (best < 0 || m[s].headshots > m[best].headshots) {
				best = s;
				tie = false;
			} else if (m[s].headshots == m[best].headshots) {
				tie = true;
			}
		}
		if (!tie && m[best].headshots > 0) {
			g_PlayerConfigsArray[slots[best]].medals |= 2;
			g_PlayerConfigsArray[slots[best]].headshotmedals++;
		}
		best = -1;
		for (s32 s = 0; s < n; s++) {
			// Accuracy must be above 50%. Unlike the headshot medal, an equal value does not
			// cancel it: the earlier player keeps it.
			if (m[s].accuracy > 0.5f && (best < 0 || m[s].accuracy > m[best].accuracy)) {
				best = s;
			}
		}
		if (best >= 0) {
			g_PlayerConfigsArray[slots[best]].medals |= 4;
			g_PlayerConfigsArray[slots[best]].accuracymedals++;
		}
	}

	// Titles come last, after the counters and medals of this match are in place.
	for (s32 s = 0; s < n; s++) {
		mpCalculatePlayerTitle(&g_PlayerConfigsArray[slots[s]]);
	}
}

// [SECTION] end

void mpEndMatch(void)
{
	// Counted for every match, with or without cheats, unlike the career counters in
	// mpCalculateAwards.
	statIncrement("matches.played", 1);
	statsSave();
	musicStartMenu();
	g_MpSetup.paused = 2;
	for (s32 s = 0; s < MP_MAX_PLAYERS; s++) {
		// Cleared for all slots because mpCalculateAwards only writes the entries of active
		// players; otherwise texts of an earlier, larger match would remain.
		s_Awards[s][0] = s_Awards[s][1] = nullptr;
		// A guided rocket's view does not outlive the match.
		if (g_Vars.players[s] && g_Vars.players[s]->visionmode == 2) {
			g_Vars.players[s]->visionmode = 0;
		}
	}
	mpCalculateAwards();
	if (mpGetLockType() == 5) {
		mpCheckChallengeCompletion();
	}
	if (g_NetMode != 2 && (g_MpSetup.options & 0x1000000) && (g_MpWeaponSetNum == 12 || g_MpWeaponSetNum == 13)) {
		mpApplyWeaponSet();
	}
	// Every player's menu closes; the menu tick then pushes the end screens.
	func0f0f820c(nullptr, MENUROOT_CMD_ENDSCREENS);
}
