/*
 * The GUI bridge, network rows: session status, the public address, kicks,
 * recent servers, the lobby's clients and players, the lobby start and
 * cancel requests and the match countdown. Built into the network library
 * (the client table lives there); programs without it get the neutral
 * answers of qvgui_bridge_fallbacks.cpp.
 */
#include "qvgui_bridge.h"

#include <enet/enet.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <thread>

#include "assetcatalog.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "netroom.h"
#include "system.h"

namespace {

#define BRIDGE_PUBLIC_IP_MAX 64

// Checks the range only: a disconnected slot is returned too, so callers that need a live client
// must test its state themselves.
netclient *s_client(s32 id)
{
	return id >= 0 && id < NET_NUM_RECORDS ? &g_NetClients[id] : nullptr;
}

/* The index-th used slot, in slot order. */
netclient *s_lobbyClient(s32 index)
{
	if (g_NetMode == NETMODE_NONE || index < 0) {
		return nullptr;
	}
	for (netclient &cl : g_NetClients) {
		// The index drops only on used slots, because the state test comes first. With slots 0, 2
		// and 5 used and index 1, slot 0 lowers it to 0, slot 1 is skipped and slot 2 is returned.
		// An index can therefore mean another client once an earlier slot empties.
		if (cl.state != CLSTATE_DISCONNECTED && index-- == 0) {
			return &cl;
		}
	}
	return nullptr;
}

const lobbyplayer *s_lobbyPlayer(s32 index)
{
	// The range test must come before the array access. An inactive entry counts as no player,
	// whatever the lobby's player count says.
	if (index < 0 || index >= NET_MAX_CLIENTS || !g_Lobby.players[index].active) {
		return nullptr;
	}
	return &g_Lobby.players[index];
}

u8 s_runtimeIndex(const char *id)
{
	const asset_entry *e = id && id[0] ? assetCatalogResolve(id) : nullptr;
	// Only the low byte survives: 0x0103 would come back as 3. An id that is empty or not in the
	// catalog gives 0, which callers can't tell from a real index 0.
	return e ? (u8)(e->runtime_index & 0xFF) : 0;
}

/* The stage number of an arena or map id, or -1 after its log line. */
s32 s_stageNum(const char *stageId)
{
	if (!stageId || !stageId[0]) {
		sysLogPrintf(LOG_ERROR, "BRIDGE: null/empty stage_id");
		return -1;
	}
	const asset_entry *e = assetCatalogResolve(stageId);
	if (!e) {
		sysLogPrintf(LOG_ERROR, "BRIDGE: stage_id '%s' not found in catalog", stageId);
		return -1;
	}
	// The entry's type decides which member of ext holds the stage number, so it is tested before
	// either is read.
	if (e->type == ASSET_ARENA) {
		return e->ext.arena.stagenum;
	}
	if (e->type == ASSET_MAP) {
		return e->ext.map.stagenum;
	}
	sysLogPrintf(LOG_ERROR, "BRIDGE: stage_id '%s' is not ASSET_ARENA or ASSET_MAP (type=%d)", stageId, (s32)e->type);
	return -1;
}

/* The public address: looked up once per run on a worker so no frame waits
 * on HTTP; the main thread takes the answer and logs it. */
enum { IP_IDLE, IP_RUNNING, IP_ANSWERED, IP_TAKEN };
// The state runs from idle to running, answered and taken, and never back. It also guards the
// plain worker variables below: the worker writes them before storing the answered state, and the
// main thread reads them only after seeing it.
std::atomic<s32> s_ipState{IP_IDLE};
char s_ipWorker[BRIDGE_PUBLIC_IP_MAX + 1];
s32 s_ipWorkerOk;
char s_ipCache[BRIDGE_PUBLIC_IP_MAX + 1];

void s_ipLookup()
{
	char buf[BRIDGE_PUBLIC_IP_MAX + 1] = {0};
	// A lookup that reports success but leaves the text empty counts as failed.
	s_ipWorkerOk = netHttpGetPublicIP(buf, sizeof(buf)) == 0 && buf[0];
	snprintf(s_ipWorker, sizeof(s_ipWorker), "%s", s_ipWorkerOk ? buf : "");
	// Must stay the last step: the release store publishes the two writes above to the thread that
	// acquires the state.
	s_ipState.store(IP_ANSWERED, std::memory_order_release);
}

void s_ipPoll()
{
	s32 state = s_ipState.load(std::memory_order_acquire);
	if (state == IP_IDLE) {
		// Set before the thread starts. Stored afterwards, it could overwrite a quick worker's
		// answer and the result would never be taken.
		s_ipState.store(IP_RUNNING, std::memory_order_relaxed);
		try {
			// Detached because destroying a thread object that is still joinable ends the program.
			std::thread(s_ipLookup).detach();
		} catch (...) {
			// The thread constructor throws when no thread can be started. That becomes an
			// ordinary failed answer, with the worker text still empty from its static
			// initialisation.
			s_ipWorkerOk = 0;
			s_ipState.store(IP_ANSWERED, std::memory_order_release);
		}
		// Read again so that a failed thread start is logged and closed in this same call.
		state = s_ipState.load(std::memory_order_acquire);
	}
	if (state == IP_ANSWERED) {
		snprintf(s_ipCache, sizeof(s_ipCache), "%s", s_ipWorker);
		if (s_ipWorkerOk) {
			sysLogPrintf(LOG_NOTE, "NET: public IP resolved via HTTP fallback");
		} else {
			sysLogPrintf(LOG_WARNING, "NET: failed to resolve public IP (UPnP and HTTP both failed)");
		}
		// Final for the run: a failed lookup is not retried, and its log line appears once however
		// often the address is asked for.
		s_ipState.store(IP_TAKEN, std::memory_order_relaxed);
	}
}

void s_logStart(const char *how, u8 gamemode, const char *stageId, s32 stagenum, u8 difficulty, u8 antiClientId,
	u8 numSims, u8 simType, u8 timelimit, u32 options, u8 scenario, u8 scorelimit, u16 teamscorelimit,
	u8 weaponSetIndex)
{
	sysLogPrintf(LOG_NOTE,
		"BRIDGE: %s CLC_LOBBY_START gamemode=%u stage='%s'(0x%02x) diff=%u antiClient=%u sims=%u simtype=%u tl=%u "
		"opt=0x%08x scen=%u sc=%u tsc=%u weaponset=%u",
		how, gamemode, stageId, (u32)(stagenum & 0xFF), difficulty, antiClientId, numSims, simType, timelimit,
		options, scenario, scorelimit, teamscorelimit, weaponSetIndex);
}

} // namespace

extern "C" {

// [SECTION] network status

s32 netGetMode(void)
{
	return g_NetMode;
}

s32 netGetNumClients(void)
{
	return g_NetNumClients;
}

s32 netGetMaxClients(void)
{
	return g_NetMaxClients;
}

u32 netGetServerPort(void)
{
	// The port the server is bound to: "--listen-bind" binds its own without touching the configured one.
	if (g_NetMode == NETMODE_SERVER && g_NetHost) {
		return g_NetHost->address.port;
	}
	return g_NetServerPort;
}

// Tries the UPnP address, then the STUN one, and starts the HTTP lookup only when neither has
// text. It doesn't wait for that lookup: the answer is an empty string until a later call picks
// the result up, and stays empty if it failed.
const char *netGetPublicIP(void)
{
	if (netUpnpIsActive()) {
		const char *ip = netUpnpGetExternalIP();
		if (ip && ip[0]) {
			return ip;
		}
	}
	if (stunGetStatus() == 2) {
		const char *ip = stunGetExternalIP();
		if (ip && ip[0]) {
			return ip;
		}
	}
	if (!s_ipCache[0]) {
		s_ipPoll();
	}
	return s_ipCache;
}

s32 netLocalClientInLobby(void)
{
	return g_NetMode != NETMODE_NONE && g_NetLocalClient && g_NetLocalClient->state == CLSTATE_LOBBY;
}

u32 netGetClientPing(s32 clientId)
{
	const netclient *cl = s_client(clientId);
	// ENet's smoothed round trip time, in milliseconds. A slot without a peer has no connection to
	// measure and reads 0.
	return cl && cl->state != CLSTATE_DISCONNECTED && cl->peer ? cl->peer->roundTripTime : 0;
}

void netServerKickClient(s32 clientId, const char *reason)
{
	netclient *cl = s_client(clientId);
	// Only a server can kick, and only a client with a peer; anything else is ignored without a
	// log line.
	if (g_NetMode != NETMODE_SERVER || !cl || cl->state == CLSTATE_DISCONNECTED || !cl->peer) {
		return;
	}
	// The reason goes to the log only; the kick below carries just the disconnect code.
	sysLogPrintf(LOG_NOTE, "NET: kicking client %d (%s): %s", clientId, cl->settings.name,
		reason && reason[0] ? reason : "no reason");
	netServerKick(cl, DISCONNECT_KICKED);
}

s32 netRecentServerGetCount(void)
{
	return g_NetNumRecentServers;
}

s32 netRecentServerGetInfo(s32 index, char *addr, s32 addrSize, u8 *outFlags, u8 *outNumClients,
	u8 *outMaxClients, s32 *outOnline)
{
	// Both the current count and the fixed limit of 8 bound the index, so index 8 is refused even
	// if the count is higher.
	if (index < 0 || index >= g_NetNumRecentServers || index >= 8) {
		return 0;
	}
	const netrecentserver &s = g_NetRecentServers[index];
	// The copy is cut to the caller's size and always terminated. Each out pointer may be null
	// when the caller doesn't need that value.
	if (addr && addrSize > 0) {
		snprintf(addr, (size_t)addrSize, "%s", s.addr);
	}
	if (outFlags) {
		*outFlags = s.flags;
	}
	if (outNumClients) {
		*outNumClients = s.numclients;
	}
	if (outMaxClients) {
		*outMaxClients = s.maxclients;
	}
	if (outOnline) {
		*outOnline = s.online;
	}
	return 1;
}

// [SECTION] lobby clients and players

s32 netLobbyGetClientCount(void)
{
	if (g_NetMode == NETMODE_NONE) {
		return 0;
	}
	// Counts by the same test s_lobbyClient uses, so indexes 0 to n - 1 are the ones it can find.
	s32 n = 0;
	for (const netclient &cl : g_NetClients) {
		n += cl.state != CLSTATE_DISCONNECTED;
	}
	return n;
}

s32 netLobbyGetClientState(s32 index)
{
	const netclient *cl = s_lobbyClient(index);
	return cl ? (s32)cl->state : 0;
}

const char *netLobbyGetClientName(s32 index)
{
	const netclient *cl = s_lobbyClient(index);
	if (!cl) {
		return "???";
	}
	return cl->settings.name[0] ? cl->settings.name : "Player";
}

u8 netLobbyGetClientHead(s32 index)
{
	const netclient *cl = s_lobbyClient(index);
	return cl ? s_runtimeIndex(cl->settings.head_id) : 0;
}

u8 netLobbyGetClientBody(s32 index)
{
	const netclient *cl = s_lobbyClient(index);
	return cl ? s_runtimeIndex(cl->settings.body_id) : 0;
}

u8 netLobbyGetClientTeam(s32 index)
{
	const netclient *cl = s_lobbyClient(index);
	return cl ? cl->settings.team : 0;
}

s32 netLobbyIsLocalClient(s32 index)
{
	const netclient *cl = s_lobbyClient(index);
	// Without the null test, a missing client would equal a null local client and be reported as
	// local.
	return cl && cl == g_NetLocalClient;
}

s32 lobbyGetPlayerCount(void)
{
	// The lobby is updated before its count is read. The other player rows read the lobby as it
	// stands, without this call.
	lobbyUpdate();
	return g_Lobby.numPlayers;
}

s32 lobbyGetPlayerInfo(s32 index, lobbyplayer_view *out)
{
	const lobbyplayer *p = s_lobbyPlayer(index);
	if (!p || !out) {
		return 0;
	}
	// Cleared first so that no field of the view keeps the caller's old content.
	memset(out, 0, sizeof(*out));
	out->active = p->active;
	out->isLeader = p->isLeader;
	out->isReady = p->isReady;
	out->team = p->team;
	// At most 31 characters of the name are taken, and fewer if the view's buffer is smaller.
	snprintf(out->name, sizeof(out->name), "%.31s", p->name);
	// The player's client id may be outside the table; the view then says not local, with state 0.
	const netclient *cl = s_client(p->clientId);
	out->isLocal = cl && cl == g_NetLocalClient;
	out->state = cl ? (s32)cl->state : 0;
	out->clientId = p->clientId;
	return 1;
}

const char *lobbyGetPlayerHeadId(s32 index)
{
	const lobbyplayer *p = s_lobbyPlayer(index);
	return p ? p->head_id : "";
}

const char *lobbyGetPlayerBodyId(s32 index)
{
	const lobbyplayer *p = s_lobbyPlayer(index);
	return p ? p->body_id : "";
}

// [SECTION] lobby requests

s32 netLobbyRequestStartWithSims(u8 gamemode, const char *stageId, u8 difficulty, u8 antiClientId, u8 numSims,
	u8 simType, u8 timelimit, u32 options, u8 scenario, u8 scorelimit, u16 teamscorelimit, u8 weaponSetIndex)
{
	// A listen server has a player of its own and may ask for a start; a dedicated one is turned
	// away with -1.
	const bool listen = g_NetMode == NETMODE_SERVER && !g_NetDedicated;
	if (!listen && g_NetMode != NETMODE_CLIENT) {
		return -1;
	}
	netclient *cl = g_NetLocalClient;
	if (!cl) {
		return -1;
	}
	// Relies on the order of the client states: those before the lobby are refused with -2, while
	// later ones pass.
	if (cl->state < CLSTATE_LOBBY) {
		return -2;
	}
	// Resolved before anything is written, so an unknown stage returns -3 with the match
	// configuration and the send buffer unchanged.
	const s32 stagenum = s_stageNum(stageId);
	if (stagenum < 0) {
		return -3;
	}
	/* The record carries the match configuration's arena id: make it the one asked for, or the
	 * server would start whatever arena the configuration held before. */
	if (stageId != g_MatchConfig.stage_id) {
		// The room passes the configuration's own id: copying a buffer onto itself emptied it.
		snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", stageId);
	}
	netbufStartWrite(&cl->out);
	netmsgClcLobbyStartWrite(&cl->out, gamemode, (u8)stagenum, difficulty, antiClientId, numSims, simType, timelimit,
		options, scenario, scorelimit, teamscorelimit, weaponSetIndex);
	// A listen server has nobody to send to, so its record is run through the same reader that
	// handles a client's request. Both paths thus share one format, and a change to the writer
	// must be matched in the reader.
	if (listen) {
		netServeLocalRecord(netmsgClcLobbyStartRead);
	} else {
		netSend(cl, &cl->out, 1, NETCHAN_CONTROL);
		// Starts the buffer afresh, so the record just sent is not carried into the next message.
		netbufStartWrite(&cl->out);
	}
	s_logStart(listen ? "local-replayed" : "sent", gamemode, stageId, stagenum, difficulty, antiClientId, numSims,
		simType, timelimit, options, scenario, scorelimit, teamscorelimit, weaponSetIndex);
	return 0;
}

s32 netLobbyRequestStart(u8 gamemode, const char *stageId, u8 difficulty)
{
	// The short form: no sims, a time limit of 60, weapon set 255 and zero for the rest. Its
	// return codes are those of the full request.
	return netLobbyRequestStartWithSims(gamemode, stageId, difficulty, NET_NULL_CLIENT, 0, 0, 60, 0, 0, 0, 0, 255);
}

s32 netLobbyRequestCancel(void)
{
	if (g_NetMode == NETMODE_SERVER) {
		// A server acts on its ready gate directly, without a message: in the local client's name
		// if it has one, otherwise as the server. The gate's result is passed on unchanged.
		const s32 r =
			g_NetLocalClient ? netReadyGateCancelByLocalClient(g_NetLocalClient) : netReadyGateCancelByServer();
		if (r == 0) {
			sysLogPrintf(LOG_NOTE, "BRIDGE: local host cancelled ready-gate countdown");
		}
		return r;
	}
	netclient *cl = g_NetLocalClient;
	if (!cl) {
		return -1;
	}
	if (g_NetMode != NETMODE_CLIENT) {
		return -2;
	}
	// A client can cancel only while it is preparing. The codes follow the order of the tests: -1
	// for no local client, -2 for not being a client, -3 for the wrong state.
	if (cl->state != CLSTATE_PREPARING) {
		return -3;
	}
	netbufStartWrite(&cl->out);
	netmsgClcLobbyCancelWrite(&cl->out);
	netSend(cl, &cl->out, 1, NETCHAN_CONTROL);
	netbufStartWrite(&cl->out);
	sysLogPrintf(LOG_NOTE, "BRIDGE: sent CLC_LOBBY_CANCEL");
	return 0;
}

// [SECTION] match countdown and cancellation

s32 qvguiCountdownIsActive(void)
{
	// An active countdown in another phase reads as inactive here, though its seconds can still be
	// read.
	return g_MatchCountdownState.active && g_MatchCountdownState.phase == COUNTDOWN_PHASE_COUNTING;
}

s32 qvguiCountdownGetSecs(void)
{
	return g_MatchCountdownState.countdown_secs;
}

void qvguiCountdownReset(void)
{
	// The phase is left as it was; clearing the active flag is enough to make the countdown read
	// as inactive.
	g_MatchCountdownState.active = 0;
	g_MatchCountdownState.countdown_secs = 0;
}

s32 qvguiCancelledIsActive(void)
{
	return g_MatchCancelledState.active;
}

const char *qvguiCancelledGetName(void)
{
	// Points at the live buffer, not a copy: qvguiCancelledClear empties the text a caller still
	// holds.
	return g_MatchCancelledState.name;
}

void qvguiCancelledClear(void)
{
	g_MatchCancelledState.active = 0;
	g_MatchCancelledState.name[0] = '\0';
}

// [SECTION] helpers of the end-screen rows (qvgui_bridge.cpp)

u8 qvguiBridgeNetGameMode(void)
{
	return g_NetMode != NETMODE_NONE ? g_NetGameMode : 0;
}

/* A co-op or counter-op retry or exit: every client slot drops its configuration and player. */
void qvguiBridgeNetUnlinkClients(void)
{
	// Stops at the session's client limit or the table's end, whichever is lower. The pointers are
	// only dropped; nothing they refer to is freed here.
	for (s32 i = 0; i < g_NetMaxClients && i < NET_NUM_RECORDS; i++) {
		g_NetClients[i].config = nullptr;
		g_NetClients[i].player = nullptr;
	}
}

} // extern "C"
