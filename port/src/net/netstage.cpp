/*
 * The start of a networked stage: SVC_STAGE_START and the numbering that
 * follows it on every machine.
 *
 * Order on the server: a launch (the gate, a lobby start, a listen host's
 * match start) moves the chosen clients to game and marks a start pending;
 * the level reset of the new stage then calls netServerStageStart, which
 * sends the one SVC_STAGE_START of that launch, so its seeds are the ones
 * the server's own load starts from. A reset without a pending start sends
 * nothing.
 *
 * On a client SVC_STAGE_START latches the tick, the seeds and the game
 * mode, takes the match description and the roster, and changes stage;
 * the level reset copies the latched seeds into the generators.
 *
 * Sync ids: both sides number the props of a freshly loaded stage by their
 * array index + 1; a client then swaps its own player's id with that of
 * the player the server numbered 0. The sync-id map caches ids below 2048.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "audio.h"
#include "crash.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/title.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "matchconfig.h"
#include "modelcatalog.h"
#include "net_internal.h"
#include "netplayers.h"
#include "netsched.h"
#include "netroom.h"
#include "qvmain.h"
#include "repeatrun.h"
#include "romdata.h"
#include "romimport_svc.h"
#include "scene.h"
#include "system.h"
#include "lib/vi.h"

extern "C" {
// Set to 1 when netmsgSvcStageStartRead has accepted a stage and mode, back to 0 when
// netClientSyncRng has copied the seeds or netStageStartReset drops them.
s32 g_NetRngLatch;
// Index 0 is meant for g_RngSeed and index 1 for g_Rng2Seed, the order in which the message
// carries them. They count only while g_NetRngLatch is set.
u64 g_NetRngSeeds[2];
void menuStop(void);
}

/* The solo mission's loading services belong to the stage loop and the ROM
 * import, which the program links; tools and tests that carry networking
 * without them skip those steps. */
#pragma weak titleSetNextMode
#pragma weak setNumPlayers
#pragma weak romdataFileFreeForSolo
#pragma weak g_NotLoadMod

namespace {

// One-shot mark: netServerStageStartMark sets it and netServerStageStart clears it before any of
// its later checks, so a launch that fails one of them is not tried again at the next level reset.
s32 s_StartPending;
// Borrowed pointers into g_Vars.props, indexed by sync id; entry 0 stays null because id 0 means
// no prop. An entry can outlive the id it was filed under, so netSyncIdFind compares the ids
// before it trusts one.
prop *s_PropBySyncId[NET_SYNCID_MAP_SIZE];

// Tries the configured id, then the catalog's id for the scenario number, then a fixed default, so
// the writer has non-empty text to send in every case.
const char *s_scenarioId(void)
{
	if (g_MatchConfig.scenario_id[0]) {
		return g_MatchConfig.scenario_id;
	}
	const char *id = catalogGameModeIdByScenarioIndex(g_MpSetup.scenario);
	return id && *id ? id : "base:combat";
}

/* The n-th simulant slot of the configuration (slots of type simulant in order). */
const matchslot *s_botSlot(s32 n)
{
	// The clamp bounds the walk to 40 slots even if numSlots claims more.
	const s32 num = g_MatchConfig.numSlots < 40 ? g_MatchConfig.numSlots : 40;
	for (s32 i = 0; i < num; i++) {
		// The short circuit makes n count down on simulant slots alone. With slots player,
		// simulant, simulant and n = 1, the first simulant lowers n to 0 and the second is
		// returned.
		if (g_MatchConfig.slots[i].type == MATCHSLOT_BOT && n-- == 0) {
			return &g_MatchConfig.slots[i];
		}
	}
	return nullptr;
}

// The writer uses this one test both to count the roster and to write it. The two must agree, or
// the reader would take the wrong number of records and misread all that follows.
bool s_listed(const netclient &cl)
{
	return cl.state == CLSTATE_GAME;
}

void s_matchSeed(void)
{
	// A seed chosen on the command line starts every match from it, not from what the lobby's frames drew or the
	// tick the last client joined at, so a server's spawn pool and placements repeat run after run.
	u32 chosen = 0;
	if (repeatRunGetSeed(&chosen)) {
		rngSetSeed(chosen);
		// Folds the 64-bit state into 32 bits by xoring its high half into its low half:
		// 0x0000000100000003 gives 3 ^ 1 = 2. It is read after the reseed, and the tick stays out
		// because it differs from run to run.
		g_NetMatchSeed = (u32)(g_RngSeed ^ (g_RngSeed >> 32));
		sysLogPrintf(LOG_NOTE, "NET: match seeded from the chosen seed %u (match seed %u)", chosen, g_NetMatchSeed);
		return;
	}
	g_NetMatchSeed = (u32)(g_RngSeed ^ (g_RngSeed >> 32) ^ g_NetTick);
}

// Session number of a catalog id, with 0 standing for nothing; s_session turns that 0 back into
// null on the reading side.
u16 s_ref(const char *id)
{
	return id && *id ? sessionCatalogGetId(id) : 0;
}

/* The multiplayer index of a resolving body or head, else 0. */
u8 s_mpIndex(const char *id, asset_type_e type)
{
	const asset_entry *e = id && *id ? assetCatalogResolve(id) : nullptr;
	// Type and sign are tested before the cast, since an index of -1 would otherwise become 255.
	return e && e->type == type && e->mp_index >= 0 ? (u8)e->mp_index : 0;
}

// Cuts text that is too long, ends it with a zero byte and stores null as empty text. Source and
// destination must not overlap, which snprintf does not allow.
void s_copy(char *dst, size_t size, const char *src)
{
	snprintf(dst, size, "%s", src ? src : "");
}

// Entry behind a session number, or null for 0 and for content this machine cannot resolve. It may
// be of whatever type, so a caller that reads type-specific fields has to test the type first.
const asset_entry *s_session(u16 ref)
{
	if (!ref) {
		return nullptr;
	}
	const asset_entry *e = sessionCatalogLocalResolve(ref);
	if (!e) {
		// Without a local match, the row's catalog id is looked up by name instead.
		const session_catalog_entry_t *row = sessionCatalogLookupEntry(ref);
		e = row ? assetCatalogResolve(row->catalog_id) : nullptr;
	}
	return e;
}

/* A roster record's player number on this client: the local record is 0,
 * the record the server numbered 0 takes the local record's number (the
 * swap netPlayersAllocate makes), every other keeps its own. */
u8 s_localNumber(const netclient &rec, const netclient *me)
{
	// If the server numbered this client 2, the local record becomes 0, the server's 0 becomes 2
	// and number 1 stays 1, so no two players share a number. The result depends on me->playernum,
	// which must already hold the server's value.
	if (&rec == me) {
		return 0;
	}
	if (rec.state == CLSTATE_GAME && rec.playernum == 0) {
		return me->playernum;
	}
	return rec.playernum;
}

/* Mod loading off and the solo-mission ROM files released, as a solo start does. */
void s_soloLoadServices(void)
{
	// The symbol is weak, so its address is null in a program that does not link it; the test is
	// on the address, not on the value.
	if (&g_NotLoadMod) {
		g_NotLoadMod = 1;
	}
	if (romdataFileFreeForSolo) {
		romdataFileFreeForSolo();
	}
}

void s_selectPlayers(s32 num)
{
	if (setNumPlayers) {
		setNumPlayers(num);
	}
}

/* Title mode 5: the stage starts without the title sequence. */
void s_titleModeNoTitle(void)
{
	if (titleSetNextMode) {
		titleSetNextMode(5);
	}
}

// Arenas and maps keep the stage number in different parts of the entry. Null and other types give
// -1, which the reader takes as an unknown stage.
s32 s_stagenumOf(const asset_entry *e)
{
	if (!e) {
		return -1;
	}
	if (e->type == ASSET_ARENA) {
		return e->ext.arena.stagenum;
	}
	if (e->type == ASSET_MAP) {
		return e->ext.map.stagenum;
	}
	return -1;
}

} // namespace

extern "C" {

// [SECTION] writer

u32 netmsgSvcStageStartWrite(netbuf *dst)
{
	// Modes 1 and 2 take the stage from the mission configuration, mode 0 from the multiplayer
	// setup.
	const char *stageid = g_NetGameMode ? g_MissionConfig.stage_id : g_MpSetup.stage_id;
	sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: SVC_STAGE_START write begin tick=%u seed=0x%llx matchSeed=%u stage_id='%s' mode=%d",
		g_NetTick, (unsigned long long)g_RngSeed, g_NetMatchSeed, stageid, g_NetGameMode);
	crashBreadcrumbPush("SVC_STAGE_START.write stage='%s' mode=%d tick=%u", stageid, g_NetGameMode, g_NetTick);
	netmsgWriteId(dst, SVC_STAGE_START);
	// From here the fields must keep the order and widths netmsgSvcStageStartRead expects, as
	// nothing in the message marks where a field begins. The two seeds are the generators' state
	// at this moment, so a random draw between this write and the server's own load would part the
	// two sides.
	netbufWriteU32(dst, g_NetTick);
	netbufWriteU64(dst, g_RngSeed);
	netbufWriteU64(dst, g_Rng2Seed);
	netbufWriteU32(dst, g_NetMatchSeed);
	// The message ends after a stage number of 0. The reader stops at that 0 before it asks for
	// the mode, so nothing further is needed.
	if (!stageid[0]) {
		sysLogPrintf(LOG_WARNING, "MATCH-START: WARNING stage_id is EMPTY at SVC_STAGE_START write");
		netbufWriteU16(dst, 0);
		return dst->error;
	}
	const u16 stage = s_ref(stageid);
	if (!stage) {
		sysLogPrintf(LOG_WARNING, "SVC_STARTGAME: stage '%s' not in session catalog", stageid);
	}
	sysLogPrintf(LOG_WARNING, "MATCH-START: writing SVC_STAGE_START, stage_session=%d, stage_id='%s'", stage, stageid);
	netbufWriteU16(dst, stage);
	netbufWriteU8(dst, g_NetGameMode);
	if (g_NetGameMode == 1 || g_NetGameMode == 2) {
		netbufWriteU8(dst, g_MissionConfig.difficulty);
		netbufWriteU8(dst, g_NetCoopFriendlyFire);
		netbufWriteU8(dst, g_NetCoopRadar);
		// 0xFF stands for no counter-operative; the reader turns every value above 7 into -1.
		netbufWriteU8(dst, g_Vars.antiplayernum >= 0 ? (u8)g_Vars.antiplayernum : 0xFF);
	} else {
		netbufWriteStr(dst, s_scenarioId());
		netbufWriteU8(dst, g_MpSetup.scorelimit);
		netbufWriteU8(dst, g_MpSetup.timelimit);
		netbufWriteU16(dst, g_MpSetup.teamscorelimit);
		// The simulant records at the end carry no count or index. The reader finds out from this
		// mask how many there are and whose they are.
		netbufWriteU64(dst, mpParticipantsEncodeActiveMask());
		netbufWriteU32(dst, g_MpSetup.options);
		for (s32 i = 0; i < 6; i++) {
			// An empty weapon slot goes out as 0 and comes back as weapon 0.
			netbufWriteU16(dst, g_MpSetup.weapons[i] ? s_ref(catalogWeaponIdByMpWeaponId(g_MpSetup.weapons[i])) : 0);
		}
		netbufWriteStr(dst, g_MatchConfig.spawn_weapon_id);
		netbufWriteU8(dst, g_MatchConfig.spawnWeaponMode);
		netbufWriteU8(dst, g_MatchConfig.spawnWeaponNum);
		// The first playlist entry goes before the single chosen track; empty text tells clients
		// there is none.
		const char *track = audioGetModPlaylistCount() > 0 ? audioGetModPlaylistEntry(0) : audioGetModTrackId();
		netbufWriteStr(dst, track ? track : "");
	}
	u8 num = 0;
	for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		num += s_listed(g_NetClients[i]);
	}
	netbufWriteU8(dst, num);
	for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		netclient &cl = g_NetClients[i];
		if (!s_listed(cl)) {
			continue;
		}
		// Only numbers 0 to 7 have an entry in the configuration array. A record beyond that is
		// written with the substitute handicap 0x80.
		const mpplayerconfig *cfg = cl.playernum < 8 ? &g_PlayerConfigsArray[cl.playernum] : nullptr;
		netbufWriteU8(dst, (u8)cl.id);
		netbufWriteU8(dst, cl.playernum);
		// The player's live configuration decides the team when there is one, else the team in the
		// client's settings.
		netbufWriteU8(dst, cl.config ? cl.config->base.team : cl.settings.team);
		netbufWriteU16(dst, cl.settings.options);
		netbufWriteU8(dst, cfg ? cfg->handicap : 0x80);
		netbufWriteU16(dst, s_ref(cl.settings.body_id));
		netbufWriteU16(dst, s_ref(cl.settings.head_id));
		netbufWriteF32(dst, cl.settings.fovy);
		netbufWriteF32(dst, cl.settings.fovzoommult);
		netbufWriteStr(dst, cl.settings.name);
		// Writing the message also resets the move history of each listed client. With
		// outmove[0].tick at 0, the next recorded move finds a previous tick of 0 and
		// netClientNeedReliableMove sends it reliably. With inmove[0].tick at 0,
		// netClientRecordMove mixes in no input left from the last stage.
		memset(cl.inmove, 0, sizeof(cl.inmove));
		memset(cl.outmove, 0, sizeof(cl.outmove));
		cl.outmoveack = 0;
		cl.lerpticks = 0;
		cl.moveunsettled = 0;
		cl.state = CLSTATE_GAME;
	}
	if (g_NetGameMode == 0) {
		s32 n = 0;
		for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
			// Participants 0 to 7 are players, so simulant i is participant i + 8.
			if (!mpIsParticipantActive(i + 8)) {
				continue;
			}
			const mpbotconfig &b = g_BotConfigsArray[i];
			// n advances for active simulants alone, which pairs the n-th active one with the n-th
			// simulant slot. If simulants 0 and 2 are active, simulant 2 takes the second simulant
			// slot, not the third.
			const matchslot *slot = s_botSlot(n++);
			netbufWriteStr(dst, b.base.name);
			// A body named in the slot goes before the one the simulant's number stands for; the
			// head below follows the same rule.
			netbufWriteU16(dst, s_ref(slot && slot->body_id[0] ? slot->body_id : catalogBodyIdByBodynum(b.base.mpbodynum)));
			netbufWriteU16(dst, s_ref(slot && slot->head_id[0] ? slot->head_id : catalogHeadIdByHeadnum(b.base.mpheadnum)));
			netbufWriteU8(dst, b.difficulty);
			netbufWriteU8(dst, b.type);
		}
	}
	return dst->error;
}

// [SECTION] server

void netServerStageStartMark(void)
{
	// A flag, not a counter: two launches before one level reset still lead to a single message.
	s_StartPending = 1;
}

void netStageStartReset(void)
{
	// Drops a launch whose level reset has not come yet and seeds not yet used, so neither reaches
	// into another session.
	s_StartPending = 0;
	g_NetRngLatch = 0;
}

/* The co-op or counter-op half of the level reset's send: the launch
 * (netServerCoopStageStart) has set the mission and moved the players. */
static void s_coopStageStartSend(void)
{
	if (!g_MissionConfig.stage_id[0]) {
		sysLogPrintf(LOG_WARNING, "MATCH-START: WARNING stage_id is EMPTY at netServerStageStart");
		sysLogPrintf(LOG_WARNING, "MATCHSTART.DIAG: BAILED reason=empty_stage_id");
		return;
	}
	s32 players = 0;
	for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		const netclient &cl = g_NetClients[i];
		if (cl.state >= CLSTATE_LOBBY) {
			sysLogPrintf(LOG_NOTE, "NET: player %d (%s) body='%s' head='%s'", (s32)cl.playernum, cl.settings.name,
				cl.settings.body_id, cl.settings.head_id);
		}
		// The log above names everybody from the lobby state up, but this count takes only those
		// in game.
		players += cl.state == CLSTATE_GAME;
	}
	// The message names content by session number, so the stage needs one before the writing
	// starts. The catalog is built and broadcast first, which gives clients the means to resolve
	// the numbers that follow.
	if (!sessionCatalogGetId(g_MissionConfig.stage_id)) {
		/* A start that no lobby start numbered: the mission's content now. */
		manifestBuildMission(g_MissionConfig.stagenum, &g_ServerManifest);
		sessionCatalogBuild(&g_ServerManifest);
		sessionCatalogBroadcast();
	}
	netbufStartWrite(&g_NetMsgRel);
	netmsgSvcStageStartWrite(&g_NetMsgRel);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_STATE);
	crashBreadcrumbPush("SVC_STAGE_START sent mode=%d room=0x%02x", g_NetGameMode, g_NetMatchRoomId);
	sysLogPrintf(LOG_NOTE, "NET: starting co-op stage 0x%02x difficulty %u with %u players", g_MissionConfig.stagenum,
		(u32)g_MissionConfig.difficulty, (u32)players);
	// 0x02 and 0x08 ask s_serverResyncs for the props and the NPCs with objectives. This is an
	// assignment, so requests still open from the previous stage are dropped.
	g_NetPendingResyncFlags = 0x0A;
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_START sent, resync flags=0x%x", g_NetPendingResyncFlags);
}

void netServerStageStart(void)
{
	crashBreadcrumbPush("netServerStageStart entry mode=%d dedicated=%d", g_NetMode, g_NetDedicated);
	if (g_NetMode != NETMODE_SERVER) {
		sysLogPrintf(LOG_WARNING, "MATCHSTART.DIAG: netServerStageStart bailed — g_NetMode=%d (not SERVER=%d)", g_NetMode,
			NETMODE_SERVER);
		return;
	}
	if (!s_StartPending) {
		return;
	}
	s_StartPending = 0;
	if (g_NetGameMode == 1 || g_NetGameMode == 2) {
		s_coopStageStartSend();
		return;
	}
	// A listen host's record takes its settings afresh, so that the roster shows its present
	// choices. A dedicated server has no player of its own to read.
	if (!g_NetDedicated && g_NetLocalClient) {
		netClientReadConfig(g_NetLocalClient, 0);
	}
	s32 waiting = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		const u32 st = g_NetClients[i].state;
		// Counted for the log lines below; it chooses nobody.
		waiting += st == CLSTATE_LOBBY || st == CLSTATE_PREPARING || st == CLSTATE_GAME;
	}
	sysLogPrintf(LOG_WARNING, "MATCH-START: netServerStageStart called, stage_id='%s', sending SVC_STAGE_START to %d clients",
		g_MpSetup.stage_id, waiting);
	sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: netServerStageStart stage='%s' clients=%d dedicated=%d room=0x%02x",
		g_MpSetup.stage_id, waiting, g_NetDedicated, g_NetMatchRoomId);
	if (!g_MpSetup.stage_id[0]) {
		sysLogPrintf(LOG_WARNING, "MATCH-START: WARNING stage_id is EMPTY at netServerStageStart");
		sysLogPrintf(LOG_WARNING, "MATCHSTART.DIAG: BAILED reason=empty_stage_id");
		return;
	}
	/* At most eight play: those the launch chose, else (no choice made) the
	 * first lobby records. A decliner the launch left in the lobby stays. */
	s32 ingame = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		ingame += g_NetClients[i].state == CLSTATE_GAME;
	}
	const bool chosen = ingame > 0;
	// Runs only when no client is in game yet, and fills up in record order. With ten clients in
	// the lobby, the first eight play and the last two stay there.
	for (s32 i = 0; i < NET_MAX_CLIENTS && ingame < 8 && !chosen; i++) {
		netclient &cl = g_NetClients[i];
		// 0xFF means the match belongs to no room, so each lobby client qualifies.
		const bool inRoom = g_NetMatchRoomId == 0xFF || cl.room_id == g_NetMatchRoomId;
		if ((cl.state == CLSTATE_LOBBY || cl.state == CLSTATE_PREPARING) && inRoom) {
			cl.state = CLSTATE_GAME;
			ingame++;
		}
	}
	// A stage change still waiting counts as the stage being started; a negative number means none
	// is waiting.
	const s32 pending = g_MainChangeToStageNum >= 0 ? g_MainChangeToStageNum : g_StageNum;
	sysLogPrintf(LOG_NOTE, "NET: === STAGE START === stage=0x%02x (g_StageNum=0x%02x, pending=0x%02x) scenario=%u clients=%d",
		pending, g_StageNum, g_MainChangeToStageNum & 0xFF, g_MpSetup.scenario, ingame);
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		const netclient &cl = g_NetClients[i];
		if (cl.state != CLSTATE_DISCONNECTED) {
			sysLogPrintf(LOG_NOTE, "NET:   client %u '%s' state=%u playernum=%u head='%s' body='%s' team=%u", cl.id,
				cl.settings.name, cl.state, cl.playernum, cl.settings.head_id, cl.settings.body_id, cl.settings.team);
		}
	}
	netServerPreservedClear();
	// Has to come before the write, since it may reseed the generator and sets the match seed, and
	// the message carries both.
	s_matchSeed();
	if (!sessionCatalogGetId(g_MpSetup.stage_id)) {
		/* A start without a lobby start (a listen host's own match) numbers its content now. */
		manifestBuild(&g_ServerManifest, nullptr, nullptr);
		sessionCatalogBuild(&g_ServerManifest);
		sessionCatalogBroadcast();
	}
	netbufStartWrite(&g_NetMsgRel);
	netmsgSvcStageStartWrite(&g_NetMsgRel);
	// A match held in a room is announced to that room alone, which leaves players elsewhere in
	// their lobby.
	if (g_NetMatchRoomId == 0xFF) {
		netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_STATE);
		sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: SVC_STAGE_START broadcast to all clients (combat sim)");
	} else {
		netSendToRoom(g_NetMatchRoomId, &g_NetMsgRel, 1, NETCHAN_STATE);
		sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: SVC_STAGE_START sent to room 0x%02x (combat sim)", g_NetMatchRoomId);
	}
	crashBreadcrumbPush("SVC_STAGE_START sent mode=%d room=0x%02x", g_NetGameMode, g_NetMatchRoomId);
	if (g_NetDedicated) {
		// Ready marks from the last stage go, so that they do not count as answers to this start.
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			g_NetClients[i].stage_ready = 0;
		}
		g_NetBotAuthorityDelegated = 0;
		// Simulant authority starts out with nobody; 0xFF is no client.
		g_NetBotAuthorityClientId = 0xFF;
		// Waiting for the answers is bounded to 300 ticks: a start sent at tick 1000 has its
		// deadline at tick 1300.
		g_NetStageReadyDeadline = (s32)(g_NetTick + 300);
		sysLogPrintf(LOG_NOTE, "NET: waiting for CLC_STAGE_READY from %d client(s), deadline tick %d", ingame,
			g_NetStageReadyDeadline);
	}
	// 0x01, 0x02 and 0x04 ask s_serverResyncs for the simulants, the props and the scores. Bits
	// left from the stage before are overwritten.
	g_NetPendingResyncFlags = 0x07;
	netPropSnapReset();
	sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_START sent, resync flags=0x%x", g_NetPendingResyncFlags);
}

/* A reconnected player's own copy of the running stage's start. */
void netServerSendStageStartTo(netclient *cl)
{
	// Uses the client's own buffer, so the shared reliable one is left alone, and needs no pending
	// mark. Tick and generator seeds are those of this moment, while the match seed goes out as
	// stored. The writer resets the move history of the other players in game too.
	netbufStartWrite(&cl->out);
	netmsgSvcStageStartWrite(&cl->out);
	netSend(cl, &cl->out, 1, NETCHAN_STATE);
}

void netServerCoopStageStart(u8 stagenum, u8 difficulty)
{
	if (g_NetMode != NETMODE_SERVER) {
		return;
	}
	// 1. The mission.
	g_MissionConfig.stagenum = stagenum;
	const char *id = catalogStageIdByStagenum(stagenum);
	// A null id is stored as empty text, and s_coopStageStartSend then sends nothing.
	s_copy(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), id);
	// Keeps the low seven bits, the same mask the client applies on reading.
	g_MissionConfig.difficulty = difficulty & 0x7F;
	g_MissionConfig.iscoop = g_NetGameMode == 1;
	g_MissionConfig.isanti = g_NetGameMode == 2;
	g_Vars.varekplayernum = 0;

	// 4 (first half). A listen host plays; its record goes to game with the others.
	if (!g_NetDedicated && g_NetLocalClient) {
		netClientReadConfig(g_NetLocalClient, 0);
		// Must happen before the count below, or a host with one guest would count as a single
		// player and get no partner.
		g_NetLocalClient->state = CLSTATE_GAME;
	}
	u32 clients = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		clients += g_NetClients[i].state == CLSTATE_GAME;
	}

	// 2, 3. Who is the buddy, who the counter-operative.
	if (g_NetGameMode == 2) {
		s32 anti = -1;
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			const netclient &cl = g_NetClients[i];
			// The chosen client has to be connected at least as far as the lobby and hold a number
			// from 0 to 7; a stale id finds nobody and leads to the fallback.
			if (cl.id == g_NetCounterOpClientId && cl.state >= CLSTATE_LOBBY && cl.playernum <= 7) {
				anti = cl.playernum;
				break;
			}
		}
		if (anti >= 0) {
			g_Vars.antiplayernum = anti;
			g_Vars.coopplayernum = -1;
			sysLogPrintf(LOG_NOTE,
				"GAMELOOP.COUNTEROP: server start anti stage=0x%02x clients=%u antiClientId=%u antiplayernum=%d%s",
				stagenum, clients, g_NetCounterOpClientId, anti, " (from wire)");
		} else {
			// A lone player has no opponent (-1); with two or more, number 1 takes the part.
			const s32 fallback = clients < 2 ? -1 : 1;
			sysLogPrintf(LOG_WARNING,
				"GAMELOOP.COUNTEROP: antiClientId unresolved (id=%u) — falling back to slot %d (clients=%u)",
				g_NetCounterOpClientId, fallback, clients);
			g_Vars.antiplayernum = fallback;
			g_Vars.coopplayernum = -1;
		}
	} else {
		// A partner exists from two clients on and is number 1; a lone player gets -1.
		g_Vars.coopplayernum = clients < 2 ? -1 : 1;
		g_Vars.antiplayernum = -1;
		sysLogPrintf(LOG_NOTE, "GAMELOOP.COOP: server start coop stage=0x%02x clients=%u coopplayernum=%d", stagenum,
			clients, g_Vars.coopplayernum);
	}

	// 4. The table of the last match and the per-slot flag go.
	netServerPreservedClear();
	for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		g_NetClients[i].flags &= ~0x02u;
	}
	s_matchSeed();

	// 5 is the level reset's: the one SVC_STAGE_START of this launch goes from there.
	netServerStageStartMark();

	// 6. Load the mission as a solo start does.
	s_soloLoadServices();
	// A server frame may answer and clear these bits before the level reset arrives, which is why
	// s_coopStageStartSend sets them again after its message.
	g_NetPendingResyncFlags = 0x0A;
	netPropSnapReset();
	menuStop();
	s_selectPlayers(clients < 2 ? 1 : 2);
	lvSetDifficulty(g_MissionConfig.difficulty);
	s_titleModeNoTitle();
	// Comes after the pending mark, the seeds, the difficulty and the player count. The level
	// reset that follows consumes the mark, and the load relies on the rest.
	mainChangeToStage(stagenum);
	viBlack(1);
}

// [SECTION] client

u32 netmsgSvcStageStartRead(netbuf *src, netclient *cl)
{
	// Returns 0 when the start was taken, 1 for most refusals, 2 for a bad roster count and 3 for
	// a broken roster record. Up to the mode check everything is held in locals, so a refusal
	// until then leaves the running session as it was.
	netclient *me = g_NetLocalClient;
	sysLogPrintf(LOG_NOTE, "MATCHSTART.DIAG: SVC_STAGE_START read begin srccl=%d state=%u", cl ? (s32)cl->id : -1,
		me ? me->state : 0);
	crashBreadcrumbPush("SVC_STAGE_START.read srccl=%d state=%u", cl ? (s32)cl->id : -1, me ? me->state : 0);
	if (!cl || !me) {
		sysLogPrintf(LOG_WARNING, "MATCHSTART.DIAG: SVC_STAGE reject — missing source client");
		return 1;
	}
	// Relies on the state values being ordered, with game lying between lobby and preparing. A
	// client already in a match may be sent into the next one.
	if (me->state < CLSTATE_LOBBY || me->state > CLSTATE_PREPARING) {
		sysLogPrintf(LOG_WARNING, "MATCHSTART.DIAG: SVC_STAGE reject — client state=%u not in LOBBY/GAME/PREPARING", me->state);
		return 1;
	}
	const u32 tick = netbufReadU32(src);
	const u64 seed = netbufReadU64(src);
	const u64 seed2 = netbufReadU64(src);
	const u32 matchseed = netbufReadU32(src);
	const u16 stage = netbufReadU16(src);
	// One check after the group covers the five reads above; none of their values is used before
	// it.
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: malformed SVC_STAGE from server");
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "MATCH-START: client received SVC_STAGE_START, stage_session=%d", stage);
	if (!stage) {
		sysLogPrintf(LOG_WARNING, "MATCH-START: WARNING stage_session is 0 — aborting");
		return 1;
	}
	const asset_entry *stageEntry = s_session(stage);
	const s32 stagenum = s_stagenumOf(stageEntry);
	if (stagenum < 0) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_STAGE unknown stage session %u", stage);
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "MATCH-START: stage_session=%d resolved to stagenum=0x%x", stage, stagenum);
	const u8 mode = netbufReadU8(src);
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: malformed SVC_STAGE from server");
		return 1;
	}
	if (mode > 2) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_STAGE invalid gamemode=%u", mode);
		return 1;
	}
	// Stage and mode are known to be usable from here on, so shared state may change. Taking over
	// the server's tick puts both machines on one count.
	g_NetRngLatch = 1;
	g_NetGameMode = mode;
	g_NetMatchSeed = matchseed;
	g_NetRngSeeds[0] = seed;
	g_NetRngSeeds[1] = seed2;
	g_NetTick = tick;

	s32 antinum = -1;
	if (mode) {
		g_MissionConfig.stagenum = (u8)stagenum;
		s_copy(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), stageEntry->id);
		g_MissionConfig.difficulty = netbufReadU8(src) & 0x7F;
		g_MissionConfig.iscoop = mode == 1;
		g_MissionConfig.isanti = mode == 2;
		g_NetCoopFriendlyFire = netbufReadU8(src);
		g_NetCoopRadar = netbufReadU8(src);
		const u8 anti = netbufReadU8(src);
		// Values 0 to 7 name a player; the writer's 0xFF and whatever else is above 7 mean none.
		antinum = anti <= 7 ? anti : -1;
	} else {
		g_MpSetup.stagenum = (u8)stagenum;
		s_copy(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), stageEntry->id);
		const char *scen = netbufReadStr(src);
		char scenario[64];
		netSanitizeText(scenario, sizeof(scenario), scen ? scen : "");
		const asset_entry *mode0 = scenario[0] ? assetCatalogResolve(scenario) : nullptr;
		// An unknown scenario, or an id belonging to another type of content, falls back to
		// scenario 0, so the match still starts.
		if (mode0 && mode0->type == ASSET_GAMEMODE) {
			g_MpSetup.scenario = (u8)mode0->ext.gamemode.mode_id;
		} else {
			if (scenario[0] && !src->error) {
				sysLogPrintf(LOG_ERROR, "NET: SVC_STAGE_START scenario '%s' not in catalog — defaulting to combat", scenario);
			}
			g_MpSetup.scenario = 0;
		}
		g_MpSetup.scorelimit = netbufReadU8(src);
		g_MpSetup.timelimit = netbufReadU8(src);
		g_MpSetup.teamscorelimit = netbufReadU16(src);
		// Held back until the error check below, so that a message cut short does not change who
		// takes part.
		const u64 mask = netbufReadU64(src);
		g_MpSetup.options = netbufReadU32(src);
		for (s32 i = 0; i < 6; i++) {
			// The two bytes are read whether or not the number resolves, which keeps the later
			// fields aligned. Unknown content, another type or an index outside 0 to 50 becomes
			// weapon 0.
			const asset_entry *w = s_session(netbufReadU16(src));
			const s32 num = w && w->type == ASSET_WEAPON ? w->ext.weapon.weapon_id : 0;
			g_MpSetup.weapons[i] = (u8)(num >= 0 && num <= 50 ? num : 0);
		}
		const char *spawn = netbufReadStr(src);
		char clean[64];
		netSanitizeText(clean, sizeof(clean), spawn ? spawn : "");
		s_copy(g_MatchConfig.spawn_weapon_id, sizeof(g_MatchConfig.spawn_weapon_id), clean);
		g_MatchConfig.spawnWeaponMode = netbufReadU8(src);
		g_MatchConfig.spawnWeaponNum = netbufReadU8(src);
		const char *track = netbufReadStr(src);
		if (src->error) {
			sysLogPrintf(LOG_WARNING, "NET: malformed SVC_STAGE from server");
			return 1;
		}
		// Must run before the simulant loop near the end, which asks mpIsParticipantActive whose
		// records to read.
		mpParticipantsDecodeActiveMask(mask);
		sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_START spawn weapon '%s' mode=%u weaponnum=%d",
			clean[0] ? clean : "(empty)", g_MatchConfig.spawnWeaponMode, g_MatchConfig.spawnWeaponNum);
		// The buffer is used a second time here; the spawn weapon has already been copied and
		// logged.
		netSanitizeText(clean, sizeof(clean), track ? track : "");
		if (clean[0]) {
			const asset_entry *t = assetCatalogResolve(clean);
			// A track this machine lacks is skipped with a warning and does not stop the match.
			if (t && t->type == ASSET_AUDIO) {
				audioSetModTrackId(clean);
				sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE_START mod track '%s' from host", clean);
			} else {
				sysLogPrintf(LOG_WARNING, "NET: SVC_STAGE_START: mod track '%s' not available (late join?) — skipping", clean);
			}
		}
		s_copy(g_MpSetup.name, sizeof(g_MpSetup.name), "server");
	}
	const u8 num = netbufReadU8(src);
	// A roster without players is refused, as is one longer than the server's limit allows.
	if (src->error || num == 0 || num > g_NetMaxClients + 1) {
		sysLogPrintf(LOG_WARNING, "NET: malformed SVC_STAGE from server");
		return 2;
	}
	for (u32 i = 0; i < num; i++) {
		const u8 id = netbufReadU8(src);
		const u8 pnum = netbufReadU8(src);
		const u8 team = netbufReadU8(src);
		const u16 options = netbufReadU16(src);
		const u8 handicap = netbufReadU8(src);
		const u16 body = netbufReadU16(src);
		const u16 head = netbufReadU16(src);
		const f32 fovy = netbufReadF32(src);
		const f32 zoom = netbufReadF32(src);
		const char *name = netbufReadStr(src);
		if (src->error) {
			sysLogPrintf(LOG_WARNING, "NET: malformed SVC_STAGE from server");
			return 3;
		}
		if (id > NET_MAX_CLIENTS) {
			sysLogPrintf(LOG_WARNING, "NET: SVC_STAGE invalid client id %u", id);
			return 1;
		}
		// The number indexes g_PlayerConfigsArray just below, so anything above 7 has to be
		// refused first.
		if (pnum > 7) {
			sysLogPrintf(LOG_WARNING, "NET: SVC_STAGE invalid playernum %u", pnum);
			return 1;
		}
		if (!name) {
			sysLogPrintf(LOG_WARNING, "NET: malformed SVC_STAGE from server");
			return 3;
		}
		netclient &rec = g_NetClients[id];
		rec.playernum = pnum;
		rec.settings.team = team;
		// The local record takes number, team and handicap from the server but keeps its own name,
		// looks, options and view settings.
		if (&rec == me) {
			g_PlayerConfigsArray[pnum].handicap = handicap;
		} else {
			rec.id = id;
			rec.settings.options = options;
			g_PlayerConfigsArray[pnum].handicap = handicap;
			rec.settings.fovy = fovy;
			rec.settings.fovzoommult = zoom;
			netSanitizeText(rec.settings.name, sizeof(rec.settings.name), name);
			// An unresolved body or head leaves the record's previous id standing; the validation
			// further down deals with it.
			if (const asset_entry *b = s_session(body)) {
				s_copy(rec.settings.body_id, sizeof(rec.settings.body_id), b->id);
			}
			if (const asset_entry *h = s_session(head)) {
				s_copy(rec.settings.head_id, sizeof(rec.settings.head_id), h->id);
			}
		}
		rec.state = CLSTATE_GAME;
		// The pointer belongs to the previous stage. While the local record's is null,
		// s_clientFrame records and sends no moves.
		rec.player = nullptr;
	}
	// A second pass, because s_localNumber needs this client's final number, and the local record
	// may come last in the roster.
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		const netclient &rec = g_NetClients[i];
		/* Only the roster plays: a lobby record's old number names nobody's record now. */
		if (rec.state != CLSTATE_GAME) {
			continue;
		}
		const u8 n = s_localNumber(rec, me);
		if (n > 7) {
			sysLogPrintf(LOG_NOTE, "NET: SvcStageStartRead invalid playernum %u for client %u", n, rec.id);
			continue;
		}
		g_PlayerConfigsArray[n].base.team = rec.settings.team;
	}
	g_NetNumClients = num;
	if (mode) {
		sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE from server: co-op stage 0x%02x difficulty %u with %u players", stagenum,
			g_MissionConfig.difficulty, num);
		g_Vars.coopplayernum = mode == 1 && num >= 2 ? 1 : -1;
		// In mode 2 with a transmitted number of 3 the result is 3. Without one it is 1 for two or
		// more players and -1 for a lone one. Co-op gives -1.
		g_Vars.antiplayernum = mode == 2 ? (antinum >= 0 ? antinum : num < 2 ? -1 : 1) : -1;
		memset(&g_MatchCountdownState, 0, sizeof(g_MatchCountdownState));
		menuStop();
		sceneStageTransitionPrepare(SCENE_TRANSITION_RELEASE_MENUS, "SVC_STAGE_START coop");
		s_soloLoadServices();
		s_selectPlayers(num);
		lvSetDifficulty(g_MissionConfig.difficulty);
		s_titleModeNoTitle();
		sysLogPrintf(LOG_NOTE, "MATCH-START: calling mainChangeToStage, stagenum=0x%x (co-op)", stagenum);
		mainChangeToStage(stagenum);
		sysLogPrintf(LOG_NOTE, "NET: sending CLC_STAGE_READY (co-op)");
	} else {
		sysLogPrintf(LOG_NOTE, "NET: SVC_STAGE from server: going to stage 0x%02x with %u players activeMask=0x%llx",
			stagenum, num, (unsigned long long)mpParticipantsEncodeActiveMask());
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			const netclient &rec = g_NetClients[i];
			const u8 n = s_localNumber(rec, me);
			if (rec.state != CLSTATE_GAME || n > 7) {
				continue;
			}
			mpplayerconfig &c = g_PlayerConfigsArray[n];
			// Number and text are both derived from the validated id, so the two forms of a
			// player's looks cannot disagree.
			const char *body = catalogValidateBodyId(rec.settings.body_id);
			const char *head = catalogValidateHeadId(rec.settings.head_id);
			c.base.mpbodynum = s_mpIndex(body, ASSET_BODY);
			c.base.mpheadnum = s_mpIndex(head, ASSET_HEAD);
			s_copy(c.base.body_id, sizeof(c.base.body_id), body);
			s_copy(c.base.head_id, sizeof(c.base.head_id), head);
			sysLogPrintf(LOG_NOTE, "NET: player %u body='%s'->%u head='%s'->%u", n, c.base.body_id, c.base.mpbodynum,
				c.base.head_id, c.base.mpheadnum);
		}
		for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
			// The same test in the same order as the writer's loop. It works on the mask decoded
			// above, and a difference would shift every record after it.
			if (!mpIsParticipantActive(i + 8)) {
				continue;
			}
			const char *name = netbufReadStr(src);
			const u16 body = netbufReadU16(src);
			const u16 head = netbufReadU16(src);
			const u8 diff = netbufReadU8(src);
			const u8 type = netbufReadU8(src);
			if (src->error || !name) {
				sysLogPrintf(LOG_WARNING, "NET: malformed SVC_STAGE bot config for bot %d", i);
				return 1;
			}
			mpbotconfig &b = g_BotConfigsArray[i];
			netSanitizeText(b.base.name, sizeof(b.base.name), name);
			b.difficulty = diff;
			b.type = type;
			const asset_entry *be = s_session(body);
			const asset_entry *he = s_session(head);
			// A body or head that does not resolve, or is of the wrong type, is replaced by a
			// fixed default, so missing content does not leave a simulant without looks.
			const char *bid = be && be->type == ASSET_BODY ? catalogValidateBodyId(be->id) : "base:vantis_combat";
			const char *hid = he && he->type == ASSET_HEAD ? he->id : "base:head_vantis_combat";
			s_copy(b.base.body_id, sizeof(b.base.body_id), bid);
			s_copy(b.base.head_id, sizeof(b.base.head_id), hid);
			b.base.mpbodynum = s_mpIndex(bid, ASSET_BODY);
			b.base.mpheadnum = s_mpIndex(hid, ASSET_HEAD);
			sysLogPrintf(LOG_NOTE, "NET: bot %d name='%s' body='%s'->%u head='%s'->%u (sessions %u/%u)", i, b.base.name,
				be ? b.base.body_id : "?", b.base.mpbodynum, he ? b.base.head_id : "?", b.base.mpheadnum, body, head);
		}
		sysLogPrintf(LOG_NOTE, "MATCH-START: calling mainChangeToStage, stagenum=0x%x", stagenum);
		/* The new scenario's init, as the server ran it at the lobby start: its state starts afresh here too, not
		 * from the last match this client played. */
		scenarioInit();
		// Setup, participants and the configurations of players and simulants are all filled in by
		// now, since the match is started from them.
		mpStartMatch();
		scenarioInitProps();
		memset(&g_MatchCountdownState, 0, sizeof(g_MatchCountdownState));
		menuStop();
		sceneStageTransitionPrepare(SCENE_TRANSITION_RELEASE_MENUS, "SVC_STAGE_START combat");
		sysLogPrintf(LOG_NOTE, "NET: sending CLC_STAGE_READY");
	}
	// Both modes send this answer. A dedicated server in a combat match waits for it until
	// g_NetStageReadyDeadline.
	netbufStartWrite(&g_NetMsgRel);
	netmsgClcStageReadyWrite(&g_NetMsgRel);
	netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_STATE);
	if (mode) {
		viBlack(1);
	}
	return 0;
}

void netClientSyncRng(void)
{
	// The latch lets the seeds in once per message. Without it, each later call would throw the
	// generators back to the start of the stage.
	if (g_NetMode != NETMODE_CLIENT || !g_NetRngLatch) {
		return;
	}
	g_NetRngLatch = 0;
	g_RngSeed = g_NetRngSeeds[0];
	g_Rng2Seed = g_NetRngSeeds[1];
}

// [SECTION] sync ids

void netSyncIdMapClear(void)
{
	memset(s_PropBySyncId, 0, sizeof(s_PropBySyncId));
}

void netSyncIdsClear(void)
{
	netSyncIdMapClear();
}

void netSyncIdMapSet(u32 syncid, prop *p)
{
	// Id 0 means no prop, and ids from the table's size up are left out silently; netSyncIdFind
	// reaches those by its scan.
	if (syncid >= 1 && syncid < NET_SYNCID_MAP_SIZE) {
		s_PropBySyncId[syncid] = p;
	}
}

void netSyncIdMapRebuild(void)
{
	netSyncIdMapClear();
	for (s32 i = 0; g_Vars.props && i < g_Vars.maxprops; i++) {
		// Walks the whole array, not only the active list; unnumbered props are turned away by
		// netSyncIdMapSet. Should two props carry one id, the later in the array is kept.
		netSyncIdMapSet(g_Vars.props[i].syncid, &g_Vars.props[i]);
	}
}

prop *netSyncIdFind(u32 syncid)
{
	if (!syncid) {
		return nullptr;
	}
	// The cached prop must still carry the id asked for. If it has been renumbered or reused
	// since, the entry is passed over and the scan below decides.
	if (syncid < NET_SYNCID_MAP_SIZE && s_PropBySyncId[syncid] && s_PropBySyncId[syncid]->syncid == syncid) {
		return s_PropBySyncId[syncid];
	}
	// Slow path for ids beyond the table and for entries that are missing or stale. What it finds
	// is not put into the table, so the next lookup scans again.
	for (s32 i = 0; g_Vars.props && i < g_Vars.maxprops; i++) {
		if (g_Vars.props[i].syncid == syncid) {
			return &g_Vars.props[i];
		}
	}
	/* A client in the lobby gets the match's broadcasts too, without the
	 * match's props: that is no fault worth a line per reference. */
	if (g_NetMode != NETMODE_CLIENT || (g_NetLocalClient && g_NetLocalClient->state == CLSTATE_GAME)) {
		sysLogPrintf(LOG_WARNING, "NET: prop with syncid %u does not exist", syncid);
	}
	return nullptr;
}

void netSyncIdsAllocate(void)
{
	g_NetNextSyncId = 1;
	// These two stages, and a program without props, get no numbering; the next free id stays at
	// 1.
	if (g_StageNum == 0x5A || g_StageNum == 0x26 || !g_Vars.props) {
		return;
	}
	u32 highest = 0;
	for (prop *p = g_Vars.activeprops; p; p = p->next) {
		// The id comes from the place in the array, not in the list: the prop at index 4 gets 5
		// wherever it is linked. Both machines agree as long as their loads filled the array
		// alike.
		p->syncid = (u32)(p - g_Vars.props) + 1;
		highest = p->syncid > highest ? p->syncid : highest;
	}
	// Props created later are numbered above those of the load; if the highest was 120, the next
	// is 121.
	g_NetNextSyncId = highest + 1;
	if (g_NetMode == NETMODE_CLIENT && g_NetLocalClient) {
		player *mine = g_NetLocalClient->player;
		// Without its own prop the client cannot line up its ids with the server's, so it leaves
		// the session before the table is rebuilt.
		if (!mine || !mine->prop) {
			sysLogPrintf(LOG_ERROR, "NET: no props allocated for players?");
			netDisconnect();
			return;
		}
		const netclient *zero = netClientServerPlayerZero();
		player *host = zero ? zero->player : nullptr;
		// Each machine loads its own player as number 0. If the local prop holds id 11 and the
		// player the server numbered 0 holds 13, the swap gives the latter 11 and the local one
		// 13, as on the server. A client that is itself the server's 0 needs no swap.
		if (host && host->prop && host != mine) {
			const u32 t = host->prop->syncid;
			host->prop->syncid = mine->prop->syncid;
			mine->prop->syncid = t;
		}
	}
	sysLogPrintf(LOG_NOTE, "NET: last initial syncid: %u", highest);
	// Done after the swap, otherwise the table would file the two players' props under each
	// other's ids.
	netSyncIdMapRebuild();
}

} // extern "C"
