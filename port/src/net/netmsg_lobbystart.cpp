/*
 * The lobby start (CLC_LOBBY_START) and the match manifest messages.
 *
 * A room's creator, or the lobby leader for the clients in no room, sends
 * the whole match configuration with its own content manifest. The server
 * checks who sent it and every value, applies the configuration to its
 * match setup, publishes the match manifest to the players concerned and
 * arms the ready gate over them (CLSTATE_PREPARING). With nobody to wait
 * for the stage starts at once. A refusal before the whole record has been
 * read ends the packet, so unread fields are never taken for messages.
 *
 * Players get their numbers at the launch, not here: the simulant limit
 * counts the clients the gate may take (at most 8).
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "matchconfig.h"
#include "modelcatalog.h"
#include "net_internal.h"
#include "netplayers.h"
#include "netroom.h"
#include "qvmain.h"
#include "system.h"

namespace {

const char *const kDefaultBody = "base:vantis_combat";
const char *const kDefaultHead = "base:head_vantis_combat";

void s_copyCut(char *dst, size_t dstsize, const char *src)
{
	// Cuts to dstsize - 1 characters and always terminates; null gives the empty string, so the
	// result of a failed string read can be passed straight in.
	snprintf(dst, dstsize, "%s", src ? src : "");
}

const asset_entry *s_resolveType(const char *id, asset_type_e type)
{
	// Null, empty, unknown and wrong-typed ids all give null, so callers need a single test before
	// they use the type's part of ext.
	const asset_entry *e = id && *id ? assetCatalogResolve(id) : nullptr;
	return e && e->type == type ? e : nullptr;
}

/* The host's manifest names its own first stage; the arena of the start
 * decides, a different one is only reported. An id this catalog lacks
 * reads as stage 0xff. */
void s_checkManifestStage(s32 stagenum)
{
	// Only the first stage entry is compared; the return at the end of the loop body leaves later
	// ones unread.
	for (u32 i = 0; i < g_ServerManifest.num_entries; i++) {
		const match_manifest_entry_t &me = g_ServerManifest.entries[i];
		if (me.type != MANIFEST_TYPE_STAGE) {
			continue;
		}
		const asset_entry *e = assetCatalogResolve(me.id);
		s32 num = 0xff;
		if (e && e->type == ASSET_ARENA) {
			num = e->ext.arena.stagenum;
		} else if (e && e->type == ASSET_MAP) {
			num = e->ext.map.stagenum;
		}
		if (num != stagenum) {
			char clean[64];
			netSanitizeText(clean, sizeof(clean), me.id);
			sysLogPrintf(LOG_NOTE, "NET: D.5 stage mismatch: arena ID→0x%02x, manifest→0x%02x ('%s') — using arena ID",
				(u32)stagenum, (u32)num & 0xff, clean);
		}
		return;
	}
}

/* The clients a start in room room_id takes: in that room (any room for the lounge). */
bool s_chosen(const netclient *cl, u8 room_id, u32 s1, u32 s2)
{
	// On a dedicated server the local record stands for no player, so it must not use up a place
	// or be moved to another state.
	if (cl == g_NetLocalClient && g_NetDedicated) {
		return false;
	}
	// Either state will do. The caller that wants a single state passes it twice, as the ready
	// gate does with CLSTATE_LOBBY.
	return (cl->state == s1 || cl->state == s2) && (room_id == ROOM_NONE || cl->room_id == room_id);
}

// One simulant as it came over the wire: strings cut to fit, values not yet checked against the
// catalog.
struct SimRecord {
	char name[32], body[64], head[64];
	u8 difficulty, type;
};

void s_readSim(netbuf *src, SimRecord *r)
{
	// Five fields in the order the writer sends them. Callers also use this to step over records
	// they drop, so it must consume a whole record each time; a read error is left in src for them
	// to test.
	s_copyCut(r->name, sizeof(r->name), netbufReadStr(src));
	s_copyCut(r->body, sizeof(r->body), netbufReadStr(src));
	s_copyCut(r->head, sizeof(r->head), netbufReadStr(src));
	r->difficulty = netbufReadU8(src);
	r->type = netbufReadU8(src);
}

void s_sendManifest(u8 room_id)
{
	/* Its own buffer holds a whole 4,096-entry manifest; the frame's shared
	 * one would cut it short. */
	static u8 s_data[NET_MANIFEST_MSG_SIZE];
	netbuf b;
	// The data array is static and reused, so the netbuf is set up anew on each call and writing
	// starts again at the front.
	memset(&b, 0, sizeof(b));
	b.data = s_data;
	b.size = sizeof(s_data);
	// A manifest that overran the buffer is incomplete, so it is dropped whole and not sent in
	// part.
	if (netmsgSvcMatchManifestWrite(&b, &g_ServerManifest)) {
		sysLogPrintf(LOG_ERROR, "NET: SVC_MATCH_MANIFEST does not fit its %u-byte buffer (%u entries) -- not sent",
			(u32)sizeof(s_data), (u32)g_ServerManifest.num_entries);
		return;
	}
	if (room_id == ROOM_NONE) {
		netSend(nullptr, &b, 1, NETCHAN_CONTROL);
	} else {
		netSendToRoom(room_id, &b, 1, NETCHAN_CONTROL);
	}
}

} // namespace

extern "C" {

// [SECTION] writer

u32 netmsgClcLobbyStartWrite(netbuf *dst, u8 gamemode, u8 stagenum, u8 difficulty, u8 antiClientId, u8 numSims,
	u8 simType, u8 timelimit, u32 options, u8 scenario, u8 scorelimit, u16 teamscorelimit, u8 weaponSetIndex)
{
	(void)stagenum;
	(void)scenario;
	const matchconfig &c = g_MatchConfig;
	// An empty stage id is only logged here; the record still goes out, and the server refuses it
	// because it names no arena.
	if (!c.stage_id[0]) {
		sysLogPrintf(LOG_WARNING, "MATCH-START: WARNING stage_id is EMPTY at CLC_LOBBY_START write");
	}
	sysLogPrintf(LOG_WARNING, "MATCH-START: client sending CLC_LOBBY_START, stage_id='%s'", c.stage_id);
	// The fields from here on carry no tags. Their order and widths are repeated in
	// netmsgClcLobbyStartRead, so a change to one side needs the same change in the other.
	netbufWriteU8(dst, CLC_LOBBY_START);
	netbufWriteU8(dst, gamemode);
	netbufWriteStr(dst, c.stage_id);
	netbufWriteU8(dst, difficulty);
	netbufWriteU8(dst, antiClientId);
	netbufWriteU8(dst, numSims);
	netbufWriteU8(dst, simType);
	netbufWriteU8(dst, timelimit);
	netbufWriteU32(dst, options);
	const char *scen = c.scenario_id;
	// The id set in the match configuration comes first, then the one looked up from its scenario
	// number, and last the combat default, so the field is never sent empty.
	if (!scen[0]) {
		scen = catalogFindMpIndexedAssetId(ASSET_GAMEMODE, c.scenario);
	}
	netbufWriteStr(dst, scen && *scen ? scen : "base:combat");
	netbufWriteU8(dst, scorelimit);
	netbufWriteU16(dst, teamscorelimit);
	netbufWriteU8(dst, weaponSetIndex);
	for (s32 i = 0; i < 6; i++) {
		const char *w = c.weapon_ids[i];
		// A slot without an id falls back to the id looked up from the local setup's weapon
		// number. If that finds nothing an empty string is sent, and the server sets the slot to
		// 0.
		if (!w[0]) {
			w = catalogFindMpIndexedAssetId(ASSET_WEAPON, g_MpSetup.weapons[i]);
		}
		netbufWriteStr(dst, w ? w : "");
	}
	netbufWriteStr(dst, c.spawn_weapon_id);
	netbufWriteU8(dst, c.spawnWeaponMode);
	// Eight handicaps go out whatever the number of players, because the reader takes exactly
	// eight.
	for (s32 i = 0; i < 8; i++) {
		netbufWriteU8(dst, matchGetPlayerHandicap(i));
	}
	s32 written = 0;
	// numSlots is held to the array's size, and the loop also ends at numSims, so surplus bot
	// slots are not sent.
	const s32 top = c.numSlots < MATCHCONFIG_MAX_SLOTS ? c.numSlots : MATCHCONFIG_MAX_SLOTS;
	for (s32 i = 0; i < top && written < numSims; i++) {
		const matchslot &s = c.slots[i];
		if (s.type != MATCHSLOT_BOT) {
			continue;
		}
		netbufWriteStr(dst, s.name[0] ? s.name : "Bot");
		netbufWriteStr(dst, s.body_id[0] ? s.body_id : kDefaultBody);
		netbufWriteStr(dst, s.head_id[0] ? s.head_id : kDefaultHead);
		netbufWriteU8(dst, s.botDifficulty);
		netbufWriteU8(dst, s.botType);
		written++;
	}
	// The reader expects exactly numSims records before the manifest. With numSims 4 and two bot
	// slots found, two default simulants of difficulty 2 and type simType are added here.
	for (; written < numSims; written++) {
		netbufWriteStr(dst, "Bot");
		netbufWriteStr(dst, kDefaultBody);
		netbufWriteStr(dst, kDefaultHead);
		netbufWriteU8(dst, 2);
		netbufWriteU8(dst, simType);
	}
	if (c.stage_id[0]) {
		// The sender's own setup takes the same stage id, cut to 63 characters; an empty one
		// leaves the old value in place.
		snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%.63s", c.stage_id);
	}
	match_manifest_t host;
	memset(&host, 0, sizeof(host));
	// The host manifest goes last, after the simulant records, and belongs to this function, which
	// frees it once it is serialized.
	manifestBuildForHost(&host);
	manifestSerialize(dst, &host);
	manifestFree(&host);
	return dst->error;
}

// [SECTION] server reader

u32 netmsgClcLobbyStartRead(netbuf *src, netclient *srccl)
{
	if (g_NetMode != NETMODE_SERVER) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START received but not server");
		return 1;
	}
	if (!srccl) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START received without client");
		return 1;
	}
	lobbyUpdate();
	bool allowed;
	// Inside a room only its creator may start, and a room that cannot be found refuses the start
	// as well.
	if (srccl->room_id != ROOM_NONE) {
		const hub_room_t *room = roomGetById(srccl->room_id);
		allowed = room && room->creator_client_id == srccl->id;
	} else {
		const u8 leader = lobbyGetLeader();
		// A leader index at or past numPlayers means there is no leader to compare with; then a
		// client beyond CLSTATE_AUTH may start.
		if (leader < g_Lobby.numPlayers) {
			allowed = g_Lobby.players[leader].clientId == srccl->id;
		} else {
			allowed = srccl->state > CLSTATE_AUTH;
		}
	}
	if (!allowed) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START rejected from client %d (%s) — not room creator",
			(s32)srccl->id, srccl->settings.name);
		return 1;
	}
	u8 gamemode = netbufReadU8(src);
	// The modes are 0 to 2, and anything higher is played as 0. A failed read skips this and is
	// caught after the stage id.
	if (!src->error && gamemode > 2) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START from client %u: invalid gamemode=%u — defaulting to MP",
			srccl->id, gamemode);
		gamemode = 0;
	}
	char stage[64];
	s_copyCut(stage, sizeof(stage), netbufReadStr(src));
	if (src->error) {
		return src->error;
	}
	char cleanStage[64];
	// The cleaned copy is for log lines; the lookup and the configuration use the id as it was
	// sent.
	netSanitizeText(cleanStage, sizeof(cleanStage), stage);
	/* An empty id is refused like an unknown one: a start must name its arena. */
	const asset_entry *se = stage[0] ? assetCatalogResolve(stage) : nullptr;
	// Stays -1 for an unknown id and for an entry that is neither arena nor map, so the range test
	// below covers those cases too.
	s32 stagenum = -1;
	if (se && (se->type == ASSET_ARENA || se->type == ASSET_MAP)) {
		stagenum = se->type == ASSET_ARENA ? se->ext.arena.stagenum : se->ext.map.stagenum;
	}
	// The number is stored in a u8. Without the upper bound a stage 300 would be cast to 44 and
	// start a different stage.
	if (stagenum < 0 || stagenum > 255) {
		sysLogPrintf(LOG_ERROR, "NET: CLC_LOBBY_START arena '%s' not in catalog -- rejecting", cleanStage);
		return 1;
	}
	g_MpSetup.stagenum = (u8)stagenum;
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", stage);
	snprintf(g_MpSetup.stage_id, sizeof(g_MpSetup.stage_id), "%s", stage);
	sysLogPrintf(LOG_WARNING, "MATCH-START: server received CLC_LOBBY_START, stage_id='%s'", cleanStage);

	// These values wait in locals until the mode is known: the co-operative branch uses only the
	// difficulty and the anti client, the combat branch the limits and options.
	const u8 difficulty = netbufReadU8(src);
	u8 anti = netbufReadU8(src);
	const u8 numSims = netbufReadU8(src);
	const u8 simType = netbufReadU8(src);
	const u8 timelimit = netbufReadU8(src);
	const u32 options = netbufReadU32(src);

	char scen[64];
	s_copyCut(scen, sizeof(scen), netbufReadStr(src));
	// 0 is what remains when the id is empty, unknown, not a game mode or could not be read.
	u8 scenario = 0;
	if (scen[0] && !src->error) {
		const asset_entry *e = s_resolveType(scen, ASSET_GAMEMODE);
		if (e) {
			scenario = (u8)e->ext.gamemode.mode_id;
		} else {
			char clean[64];
			netSanitizeText(clean, sizeof(clean), scen);
			sysLogPrintf(LOG_ERROR, "NET: CLC_LOBBY_START scenario '%s' not in catalog — defaulting to combat", clean);
		}
	}
	snprintf(g_MatchConfig.scenario_id, sizeof(g_MatchConfig.scenario_id), "%s", scen);
	const u8 scorelimit = netbufReadU8(src);
	const u16 teamscorelimit = netbufReadU16(src);
	(void)netbufReadU8(src); /* the weapon set travels as the six ids */

	for (s32 i = 0; i < 6 && !src->error; i++) {
		char id[64];
		s_copyCut(id, sizeof(id), netbufReadStr(src));
		snprintf(g_MatchConfig.weapon_ids[i], sizeof(g_MatchConfig.weapon_ids[i]), "%s", id);
		// Cleared before the tests, so an empty, unknown or out-of-range id leaves 0 in the slot
		// and not the weapon of an earlier match.
		g_MpSetup.weapons[i] = 0;
		if (!id[0] || src->error) {
			continue;
		}
		char clean[64];
		netSanitizeText(clean, sizeof(clean), id);
		const asset_entry *e = s_resolveType(id, ASSET_WEAPON);
		if (!e) {
			sysLogPrintf(LOG_ERROR, "NET: CLC_LOBBY_START weapon slot %d '%s' not in catalog -- skipping", i, clean);
		} else if (e->ext.weapon.weapon_id > MPWEAPON_LAST_ROW || e->ext.weapon.weapon_id < 0) {
			sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_START weapon slot %d '%s' is catalog-only (no MPWEAPON binding yet)",
				i, clean);
		} else {
			g_MpSetup.weapons[i] = (u8)e->ext.weapon.weapon_id;
		}
	}

	char spawn[64];
	s_copyCut(spawn, sizeof(spawn), netbufReadStr(src));
	snprintf(g_MatchConfig.spawn_weapon_id, sizeof(g_MatchConfig.spawn_weapon_id), "%s", spawn);
	// The default holds unless the id names a weapon numbered from 1 to MPWEAPON_LAST_ROW. Unlike
	// the six slots, 0 is not accepted here.
	s32 spawnNum = SPAWNWEAPON_NUM_DEFAULT;
	char cleanSpawn[64];
	netSanitizeText(cleanSpawn, sizeof(cleanSpawn), spawn);
	if (spawn[0] && !src->error) {
		const asset_entry *e = s_resolveType(spawn, ASSET_WEAPON);
		if (!e) {
			sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START spawn_weapon_id '%s' not in catalog — defaulting to Random",
				cleanSpawn);
		} else if (e->ext.weapon.weapon_id >= 1 && e->ext.weapon.weapon_id <= MPWEAPON_LAST_ROW) {
			spawnNum = e->ext.weapon.weapon_id;
		}
	}
	g_MatchConfig.spawnWeaponNum = (u8)spawnNum;
	u8 mode = netbufReadU8(src);
	// Modes 0 to 2 are kept and anything above becomes 1.
	g_MatchConfig.spawnWeaponMode = mode > 2 ? 1 : mode;
	sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_START spawn weapon '%s' mode=%u weaponnum=%d (re-resolved at matchStart)",
		spawn[0] ? cleanSpawn : "(empty)", g_MatchConfig.spawnWeaponMode, spawnNum);
	for (s32 i = 0; i < 8; i++) {
		// The byte is read in each round but applied only without an error, so a cut-off record
		// does not set handicaps from bytes that were not there.
		const u8 h = netbufReadU8(src);
		if (!src->error) {
			matchSetPlayerHandicap(i, h);
		}
	}
	// Covers all reads since the stage id, and must come before the mode and client checks below
	// rely on those values.
	if (src->error) {
		return src->error;
	}
	sysLogPrintf(LOG_NOTE,
		"NET: CLC_LOBBY_START from leader %s: gamemode=%u stage='%s'(num=%u) diff=%u antiClient=%u tl=%u opt=0x%08x",
		srccl->settings.name, gamemode, cleanStage, (u32)stagenum, difficulty, anti, timelimit, options);

	const u8 room_id = srccl->room_id;
	if (gamemode == 2) {
		// The id comes off the wire and indexes g_NetClients, so its range has to be tested before
		// the two checks that look at the record.
		if (anti >= NET_MAX_CLIENTS) {
			sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START rejected — invalid Counter-Op anti client id %u", anti);
			return 1;
		}
		if (g_NetClients[anti].state <= CLSTATE_AUTH) {
			sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START rejected — anti client %u not lobby-ready (state=%u)", anti,
				g_NetClients[anti].state);
			return 1;
		}
		// A start from the lounge has no room to compare, so there the anti client may be in any
		// room.
		if (room_id != ROOM_NONE && g_NetClients[anti].room_id != room_id) {
			sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START rejected — anti client %u not in leader room %u", anti,
				room_id);
			return 1;
		}
	} else {
		// Only Counter-Op has an anti client; in the other modes the sent id is dropped so that no
		// stale one stays in the global.
		anti = NET_NULL_CLIENT;
	}
	g_NetGameMode = gamemode;
	g_NetCounterOpClientId = anti;

	if (gamemode == 1 || gamemode == 2) {
		/* The co-operative modes carry no simulant records worth reading; skip them as sent. */
		for (s32 b = 0; b < numSims && !src->error; b++) {
			SimRecord r;
			s_readSim(src, &r);
		}
		match_manifest_t skip;
		memset(&skip, 0, sizeof(skip));
		// Read into a throwaway only to move past it, because this branch builds its own manifest.
		// It still has to be freed.
		manifestDeserialize(src, &skip);
		manifestFree(&skip);
		snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", stage);
		g_MissionConfig.stagenum = (u8)stagenum;
		// Only the low seven bits are kept here, so 0x82 is stored as 2.
		g_MissionConfig.difficulty = difficulty & 0x7F;
		manifestBuild(&g_ServerManifest, nullptr, nullptr);
		u32 expected = 0;
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			netclient *cl = &g_NetClients[i];
			// Takes clients in the lobby state from whatever room, without the server's own
			// client. Each sets the bit of its index: clients 1 and 3 give 0b1010, so a u32 has
			// room for indexes up to 31.
			if (cl->state == CLSTATE_LOBBY && cl != g_NetLocalClient) {
				cl->state = CLSTATE_PREPARING;
				expected |= 1u << i;
			}
		}
		const char *tag = gamemode == 1 ? "COOP" : "COUNTEROP";
		sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: server-side manifest built entries=%d hash=0x%08x stage='%s' clients=%u",
			tag, g_ServerManifest.num_entries, g_ServerManifest.manifest_hash, cleanStage,
			(u32)readyGatePopcount(expected));
		sysLogPrintf(LOG_NOTE, "NET: co-op manifest built: %d entries, hash=0x%08x", g_ServerManifest.num_entries,
			g_ServerManifest.manifest_hash);
		// The session catalog is derived from the manifest, so the manifest must be complete
		// first. Both are sent out before the gate is armed.
		sessionCatalogBuild(&g_ServerManifest);
		s_sendManifest(ROOM_NONE);
		sessionCatalogBroadcast();
		readyGateArm(expected, (u8)stagenum, gamemode, difficulty, ROOM_NONE);
		if (expected) {
			readyGateBroadcastCountdown(COUNTDOWN_PHASE_WAITING);
			sysLogPrintf(LOG_NOTE, "NET: co-op ready gate active -- %u clients CLSTATE_PREPARING deadline=%u",
				(u32)readyGatePopcount(expected), readyGateGet()->deadline_ticks);
		} else {
			// The gate was armed with an empty mask just above, so it is reset before the stage
			// starts.
			netReadyGateReset();
			netServerCoopStageStart((u8)stagenum, difficulty);
		}
		return 0;
	}

	// The match setup and the match configuration get the same values and must agree. They are
	// stored before scenarioInit runs, since it may correct the options for the scenario.
	g_MpSetup.scenario = scenario;
	g_MatchConfig.scenario = scenario;
	g_MpSetup.timelimit = timelimit;
	g_MpSetup.scorelimit = scorelimit;
	g_MpSetup.teamscorelimit = teamscorelimit;
	g_MpSetup.options = options;
	g_MatchConfig.timelimit = timelimit;
	g_MatchConfig.scorelimit = scorelimit;
	g_MatchConfig.teamscorelimit = teamscorelimit;
	g_MatchConfig.options = options;
	/* The scenario's init, as a local start and choosing it in the setup menu run it: the options on the wire are
	 * the sender's, and King of the hill and Capture the case play with teams whatever it sent. Clients take the
	 * options from the stage start. */
	scenarioInit();
	mpParticipantPoolInit(MP_MAX_PARTICIPANTS);

	s32 players = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS && players < MATCHCONFIG_MAX_PLAYERS; i++) {
		// Each chosen client adds 1, whether in the lobby or still in a game, and the loop stops
		// at MATCHCONFIG_MAX_PLAYERS.
		players += s_chosen(&g_NetClients[i], room_id, CLSTATE_LOBBY, CLSTATE_GAME);
	}
	// Each player takes one simulant place: with 3 players the cap is three below
	// MATCHCONFIG_MAX_BOTS.
	const s32 cap = MATCHCONFIG_MAX_BOTS - players;
	u8 accepted = numSims;
	if (numSims > cap) {
		sysLogPrintf(LOG_NOTE, "NET: CLC_LOBBY_START sims clamped %u -> %u (humans=%d, cap=%d, MAX_BOTS=%d)", numSims,
			(u32)cap, players, MATCHCONFIG_MAX_BOTS, MATCHCONFIG_MAX_BOTS);
		accepted = (u8)cap;
	}
	bool simsOk = true;
	for (s32 b = 0; b < accepted; b++) {
		// Simulants take the places after those kept for players, so simulant 0 sits at
		// MATCHCONFIG_MAX_PLAYERS. It is added before its record is read, so a broken record still
		// yields a simulant.
		mpAddParticipantAt(MATCHCONFIG_MAX_PLAYERS + b, PARTICIPANT_BOT, 0, -1, 255);
		SimRecord r;
		s_readSim(src, &r);
		mpbotconfig &bc = g_BotConfigsArray[b];
		if (src->error) {
			// The simulant stays with the sent default type and difficulty 2. The flag later keeps
			// the manifest from being read at a position that can no longer be trusted.
			simsOk = false;
			bc.type = simType;
			bc.difficulty = 2;
			continue;
		}
		bc.type = r.type;
		bc.difficulty = r.difficulty;
		const s32 slot = MATCHCONFIG_MAX_PLAYERS + b;
		// The slot list can be shorter than the simulant range; beyond its end a simulant has only
		// its entry in g_BotConfigsArray.
		if (slot < MATCHCONFIG_MAX_SLOTS) {
			matchslot &ms = g_MatchConfig.slots[slot];
			ms.type = MATCHSLOT_BOT;
			ms.botType = r.type;
			ms.botDifficulty = r.difficulty;
			snprintf(ms.body_id, sizeof(ms.body_id), "%s", r.body);
			snprintf(ms.head_id, sizeof(ms.head_id), "%s", r.head);
			if (r.name[0]) {
				snprintf(ms.name, sizeof(ms.name), "%s", r.name);
			}
			// The count only grows here, so slots already in use further up stay counted.
			if (g_MatchConfig.numSlots < slot + 1) {
				g_MatchConfig.numSlots = (u8)(slot + 1);
			}
		}
		// Either call may give null, which ends as number 0 and an empty id. The match slot above
		// keeps the id as sent, while the simulant's own configuration takes the validated one.
		const char *body = catalogValidateBodyId(r.body);
		const char *head = catalogValidateHeadId(r.head);
		const asset_entry *be = body ? assetCatalogResolve(body) : nullptr;
		const asset_entry *he = head ? assetCatalogResolve(head) : nullptr;
		// An index of 0 or below is stored as 0, since a negative value cast to u8 would name some
		// other body.
		bc.base.mpbodynum = be && be->mp_index > 0 ? (u8)be->mp_index : 0;
		bc.base.mpheadnum = he && he->mp_index > 0 ? (u8)he->mp_index : 0;
		snprintf(bc.base.body_id, sizeof(bc.base.body_id), "%s", body ? body : "");
		snprintf(bc.base.head_id, sizeof(bc.base.head_id), "%s", head ? head : "");
		char cleanName[32];
		netSanitizeText(cleanName, sizeof(cleanName), r.name);
		// The name is cleaned first and then cut, so one of 20 characters keeps at most 14.
		snprintf(bc.base.name, sizeof(bc.base.name), "%.14s", cleanName);
		sysLogPrintf(LOG_NOTE, "NET: bot %d: name='%s' body_id='%s' head_id='%s' mpbody=%u mphead=%u type=%u diff=%u",
			b, bc.base.name, bc.base.body_id, bc.base.head_id, bc.base.mpbodynum, bc.base.mpheadnum, bc.type,
			bc.difficulty);
	}
	// Records above the cap are read and dropped, because the manifest follows them. With 10 sent
	// and 6 accepted, four are skipped here.
	for (s32 b = accepted; b < numSims && !src->error; b++) {
		SimRecord r;
		s_readSim(src, &r);
	}
	// An error among the dropped records ends the start. When nothing was clamped, a broken record
	// leads to the server-side manifest instead.
	if (accepted < numSims && src->error) {
		sysLogPrintf(LOG_WARNING, "NET: CLC_LOBBY_START malformed over-cap bot configs after sims clamp %u -> %u",
			numSims, accepted);
		return 1;
	}
	g_Lobby.settings.numSimulants = accepted;
	// The mask in this line has the players in the low bits and the simulants from bit 8 up: 2
	// players and 3 simulants give 0x703.
	sysLogPrintf(LOG_NOTE, "NET: Combat Sim setup: stage=0x%02x activeMask=0x%llx players=%d sims=%d type=%d",
		(u32)stagenum, (unsigned long long)(((1ull << players) - 1) | (((1ull << accepted) - 1) << 8)), players,
		accepted, simType);

	// Emptied first so that no entry of an earlier match mixes with the ones read next.
	manifestClear(&g_ServerManifest);
	// After a broken simulant record the manifest is not read at all; the 1 stands for failure and
	// leads to the server's own build.
	const s32 deser = simsOk && !src->error ? manifestDeserialize(src, &g_ServerManifest) : 1;
	if (deser != 0 || src->error) {
		sysLogPrintf(LOG_WARNING,
			"NET: CLC_LOBBY_START host manifest missing or corrupt — falling back to server-side build (deserOk=%d "
			"bufError=%d rp=%u wp=%u size=%u)",
			deser == 0, (s32)src->error, src->rp, src->wp, src->size);
		manifestBuild(&g_ServerManifest, nullptr, nullptr);
		/* The rest of the record is not to be taken for messages. */
		src->rp = src->wp;
	} else {
		s32 n = 0;
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			const netclient *cl = &g_NetClients[i];
			if (cl->state != CLSTATE_LOBBY && cl->state != CLSTATE_GAME) {
				continue;
			}
			// The sender's body and head are not added here, but it is still counted. With clients
			// 1, 4 and 6 present and 4 sending, the others are entered under numbers 0 and 2.
			if (cl != srccl) {
				if (s_resolveType(cl->settings.body_id, ASSET_BODY)) {
					manifestAddEntry(&g_ServerManifest, cl->settings.body_id, 0, (u8)n);
				}
				if (s_resolveType(cl->settings.head_id, ASSET_HEAD)) {
					manifestAddEntry(&g_ServerManifest, cl->settings.head_id, 1, (u8)n);
				}
			}
			n++;
		}
		s_checkManifestStage(stagenum);
		// Entries may have been added since the manifest was read, so the hash is computed after
		// the last of them; SVC_MATCH_MANIFEST carries it to the clients.
		manifestComputeHash(&g_ServerManifest);
	}
	manifestLog(&g_ServerManifest);
	// Must follow the last change to the manifest, as entries added later would be missing from
	// the session catalog.
	sessionCatalogBuild(&g_ServerManifest);
	sessionCatalogLogMapping();
	s_sendManifest(room_id);
	sysLogPrintf(LOG_NOTE, "NET: SVC_MATCH_MANIFEST broadcast (hash=0x%08x entries=%u room=%u)",
		g_ServerManifest.manifest_hash, (u32)g_ServerManifest.num_entries, room_id);
	sessionCatalogBroadcast();

	/* A listen host's own client plays (it is numbered at the launch) but has
	 * no connection to answer over, so the gate does not wait for it. */
	u32 expected = 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		// Only clients in the lobby are taken. One still in a game counted toward the simulant cap
		// above but is not moved or waited for.
		if (s_chosen(cl, room_id, CLSTATE_LOBBY, CLSTATE_LOBBY)) {
			cl->state = CLSTATE_PREPARING;
			if (cl != g_NetLocalClient) {
				expected |= 1u << i;
			}
		}
	}
	readyGateArm(expected, (u8)stagenum, 0, 0, room_id);
	// A lounge start has no room of its own, so room 0 is moved through the states in its place.
	roomTransition(roomGetById(room_id == ROOM_NONE ? 0 : room_id), ROOM_STATE_PREPARING);
	if (expected) {
		readyGateBroadcastCountdown(COUNTDOWN_PHASE_WAITING);
		sysLogPrintf(LOG_NOTE, "NET: ready gate active — %u clients CLSTATE_PREPARING deadline=%u",
			(u32)readyGatePopcount(expected), readyGateGet()->deadline_ticks);
	} else {
		netReadyGateReset();
		roomTransition(roomGetById(room_id == ROOM_NONE ? 0 : room_id), ROOM_STATE_LOADING);
		// The match's room is recorded before the start is marked and the stage changed. It keeps
		// the sender's room id, ROOM_NONE included, unlike the transitions, which use room 0.
		g_NetMatchRoomId = room_id;
		netServerStageStartMark();
		mainChangeToStage(stagenum);
	}
	return 0;
}

// [SECTION] match manifest

u32 netmsgSvcMatchManifestWrite(netbuf *dst, const match_manifest_t *manifest)
{
	netmsgWriteId(dst, SVC_MATCH_MANIFEST);
	// Without a manifest the message still has its full shape: hash 0 and then a zero u16 where
	// the serialized manifest would be.
	netbufWriteU32(dst, manifest ? manifest->manifest_hash : 0);
	if (manifest) {
		manifestSerialize(dst, manifest);
	} else {
		netbufWriteU16(dst, 0);
	}
	return dst->error;
}

u32 netmsgSvcMatchManifestRead(netbuf *src)
{
	const u32 hash = netbufReadU32(src);
	if (src->error) {
		sysLogPrintf(LOG_WARNING, "NET: malformed SVC_MATCH_MANIFEST header");
		return 1;
	}
	// The old manifest is cleared only once the hash has been read, so a message cut off in its
	// header leaves it as it was.
	manifestClear(&g_ClientManifest);
	g_ClientManifest.manifest_hash = hash;
	if (manifestDeserialize(src, &g_ClientManifest) != 0 || src->error) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_MATCH_MANIFEST parse error");
		// A failed parse may have filled in some entries, so they are cleared and no partial
		// manifest stays behind.
		manifestClear(&g_ClientManifest);
		return 1;
	}
	sysLogPrintf(LOG_NOTE, "NET: SVC_MATCH_MANIFEST hash=0x%08x entries=%u", hash, (u32)g_ClientManifest.num_entries);
	manifestCheck(&g_ClientManifest);
	// The state moves only on a client whose g_NetLocalClient points at a record other than
	// NET_LOCAL_RECORD. It happens after manifestCheck has been given the whole manifest.
	if (g_NetMode == NETMODE_CLIENT && g_NetLocalClient && g_NetLocalClient != &g_NetClients[NET_LOCAL_RECORD]) {
		g_NetLocalClient->state = CLSTATE_PREPARING;
	}
	return 0;
}

} // extern "C"
