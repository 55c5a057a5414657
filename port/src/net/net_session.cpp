/*
 * The network session core: the game's one ENet host as a server (dedicated,
 * or listen with the host's own player in slot 0) or as a client of one
 * server.
 *
 * Concepts. The client table holds 33 records: slots 0..31 are clients on a
 * server and the mirror of the server's table on a client; slot 32 is the
 * client's own record until SVC_AUTH tells it its slot, when the record
 * moves there. A record's id is its index and its id on the wire.
 *
 * Order of a frame: netStartFrame counts the tick, takes the events ENet
 * has queued (or, with none, services the host once for at most 1 ms),
 * dispatches every received packet to the message readers and rewinds the
 * two shared broadcast buffers; the game then writes its messages into
 * them; netEndFrame runs the send schedule and flushes them as one reliable
 * and one unreliable packet.
 *
 * Transport rules: IPv4 only; ENet never takes more than 1 MiB of one
 * packet or of waiting data, and a received packet above the largest send
 * buffer is dropped. A peer that ENet drops without our asking (data 0) on
 * a client has timed out. A kick never goes out with reason 0, so a
 * server-side disconnect never reads as a timeout.
 *
 * Index: [SECTION] globals and settings, client table, host life,
 * sending, events, diagnostics.
 */
#include "net_internal.h"
#include "netadmin.h"
#include "netmsg_move.h"
#include "netplayers.h"
#include "netsched.h"

#include <enet/enet.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "boot.h"
#include "config.h"
#include "fs.h"
#include "game/player.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "net_platform.h"
#include "qvmain.h"
#include "scene.h"
#include "system.h"

// [SECTION] globals and settings

extern "C" {

// Becomes 1 at the end of a netInit whose enet_initialize succeeded. While it is 0, netStartServer
// and netStartClient both return -1, so no host is ever created on an uninitialised ENet.
s32 g_NetInit = 0;
u8 g_NetGameMode = 0;
// Bounds the loops that hand out or number slots. netClientResetAll puts it back to
// NET_MAX_CLIENTS, so netStartServer stores its own limit after that call; the other order would
// lose the limit.
s32 g_NetMaxClients = NET_MAX_CLIENTS;
s32 g_NetNumClients = 0;
netclient g_NetClients[NET_NUM_RECORDS];
// Null on a dedicated server, slot 0 on a listen host, and the spare record on a client. After
// netDisconnect it points at the reset spare record, so a non-null value alone does not mean that
// a session runs.
netclient *g_NetLocalClient = nullptr;
ENetHost *g_NetHost = nullptr;
u32 g_NetTick = 0;
u32 g_NetNextUpdate = 0;
u32 g_NetServerUpdateRate = 1, g_NetClientUpdateRate = 1;
// Bytes a second for one client slot. netStartServer multiplies both by the number of slots before
// it gives them to ENet, while netStartClient passes its own pair unchanged.
u32 g_NetServerInRate = 131072, g_NetServerOutRate = 131072;
u32 g_NetClientInRate = 131072, g_NetClientOutRate = 131072;
u32 g_NetInterpTicks = 3;
u32 g_NetServerPort = NET_DEFAULT_PORT;
s32 g_NetServerInfoQuery = 1;
char g_NetBindAddr[NET_ADDR_MAX];
char g_NetLastJoinAddr[NET_ADDR_MAX] = "127.0.0.1:27100";
static u8 s_NetMsgRelData[NET_MSGREL_SIZE];
static u8 s_NetMsgData[NET_MSG_SIZE];
netbuf g_NetMsgRel = {s_NetMsgRelData, NET_MSGREL_SIZE, 0, 0, 0};
netbuf g_NetMsg = {s_NetMsgData, NET_MSG_SIZE, 0, 0, 0};
// Bytes of the current frame's shared buffers. netEndFrame zeroes both, then its two
// netFlushSendBuffers calls add to them, so the debug overlay shows the sum of both flushes;
// messages sent straight through netSend are not in it.
u32 g_NetReliableFrameLen = 0, g_NetUnreliableFrameLen = 0;
u32 g_NetNextSyncId = 1;
// In this and the next two ids 0xFF stands for none, because 0 is a real slot or room number.
u8 g_NetMatchRoomId = 0xFF;
u8 g_NetCounterOpClientId = 0xFF;
u8 g_NetBotAuthorityClientId = 0xFF;
s32 g_NetBotAuthorityDelegated = 0;
s32 g_NetStageReadyDeadline = -1;
s32 g_NetLocalBotAuthority = 0, g_NetPendingBotAuthority = 0;
u32 g_NetMatchSeed = 0;
u8 g_NetPendingResyncFlags = 0, g_NetPendingResyncReqFlags = 0;
u8 g_NetCoopFriendlyFire = 0, g_NetCoopRadar = 1;
s32 g_NetDebugDraw = 0;

}

// The constructor attribute runs this before main, so it may rely only on statically initialised
// data such as the defaults above. String limits are one less than the arrays, which leaves room
// for the terminator.
__attribute__((constructor)) void netConfigInit(void)
{
	configRegisterString("Net.Client.LastJoinAddr", g_NetLastJoinAddr, NET_ADDR_MAX - 1);
	configRegisterUInt("Net.Server.Port", &g_NetServerPort, 1, 65535);
	configRegisterInt("Net.Server.AllowInfoQuery", &g_NetServerInfoQuery, 0, 1);
	char key[64];
	for (s32 i = 0; i < 8; i++) {
		snprintf(key, sizeof(key), "Net.RecentServer.%d", i);
		configRegisterString(key, g_NetRecentServers[i].addr, NET_ADDR_MAX - 1);
		snprintf(key, sizeof(key), "Net.RecentServer.%d.Host", i);
		configRegisterString(key, g_NetRecentServers[i].hostname, NET_MAX_NAME - 1);
		snprintf(key, sizeof(key), "Net.RecentServer.%d.Time", i);
		configRegisterUInt(key, &g_NetRecentServers[i].lastresponse, 0, 0xFFFFFFFFu);
	}
	configRegisterInt("Net.RecentServerCount", &g_NetNumRecentServers, 0, 8);
}

// The position in the table is the reason number sent over the wire: 5 gives "Connection timed
// out". Inserting a line in the middle would shift the text of every later reason.
static const char *const s_ReasonText[] = {
	"Unknown",
	"Server is shutting down",
	"Protocol or version mismatch",
	"Kicked by console",
	"You are banned on this server",
	"Connection timed out",
	"Server is full",
	"The game is already in progress",
	"Your files differ from the server's",
	"Player left the game",
	"Too many failed admin authentication attempts",
};

// The reason comes from the other side and can be any 32-bit value, so it is checked against the
// table size first: with eleven texts, 10 is the last with its own and 11 already reads "Unknown".
const char *netDisconnectReasonText(u32 reason)
{
	return reason < sizeof(s_ReasonText) / sizeof(s_ReasonText[0]) ? s_ReasonText[reason] : s_ReasonText[0];
}

// Drops bytes below 0x20 and 0x7F, so text from outside cannot break a log line; bytes from 0x80
// up stay, which keeps UTF-8 whole unless the cut falls inside a character. With outsize 4,
// "a\nbcde" becomes "abc". A null input gives an empty string, and an outsize of 0 writes nothing.
void netSanitizeText(char *out, size_t outsize, const char *in)
{
	size_t n = 0;
	for (; in && *in && n + 1 < outsize; in++) {
		const unsigned char c = (unsigned char)*in;
		if (c >= 0x20 && c != 0x7F) {
			out[n++] = (char)c;
		}
	}
	if (outsize) {
		out[n] = '\0';
	}
}

// Returns the part after the last slash, so "mods/abc" gives "abc" and a path that ends in a slash
// gives "". The result points into the string of fsGetModDir and lives no longer than that one.
const char *netActiveModDirName(void)
{
	const char *dir = fsGetModDir();
	if (!dir || !*dir) {
		return "";
	}
	const char *slash = strrchr(dir, '/');
	return slash ? slash + 1 : dir;
}

// Prepares ENet and turns command-line options into globals, but opens no session. It must run
// before netStartServer or netStartClient.
void netInit(void)
{
	if (enet_initialize() != 0) {
		sysLogPrintf(LOG_ERROR, "NET: could not init ENet, disabling networking");
		g_NetInit = 0;
		return;
	}
	// The default 0 lies outside the accepted range, here and for the port below, so a missing
	// option and an out-of-range one both leave the present value alone.
	const s32 maxclients = sysArgGetInt("--maxclients", 0);
	if (maxclients >= 1 && maxclients <= NET_MAX_CLIENTS) {
		g_NetMaxClients = maxclients;
	}
	const s32 port = sysArgGetInt("--port", 0);
	if (port >= 1 && port <= 65535) {
		g_NetServerPort = (u32)port;
	}
	const char *bind = sysArgGetString("--bind");
	if (bind) {
		snprintf(g_NetBindAddr, sizeof(g_NetBindAddr), "%.256s", bind);
		sysLogPrintf(LOG_NOTE, "NET: will bind to %s", g_NetBindAddr);
	}
	const char *connect = sysArgGetString("--connect");
	if (connect) {
		snprintf(g_NetLastJoinAddr, sizeof(g_NetLastJoinAddr), "%.256s", connect);
		// Only notes the request; the connection itself is made by a later call of netStartClient.
		g_NetJoinLatch = 1;
	}
	if (sysArgCheck("--host")) {
		g_NetHostLatch = 1;
	}
	if (sysArgCheck("--dedicated")) {
		g_NetDedicated = 1;
		g_NetHostLatch = 1;
		sysLogPrintf(LOG_NOTE, "NET: dedicated server mode enabled");
	}
	/* The admin token leaves the process arguments before anything else can show them. */
	serverAdminTakeCommandLine();
	stunInit();
	g_NetInit = 1;
}

ENetHost *netGetHost(void)
{
	return g_NetHost;
}

// [SECTION] client table

void netClientReset(netclient *cl)
{
	if (cl->state >= CLSTATE_GAME && cl->player) {
		cl->player = nullptr; /* the player record keeps no link back yet */
	}
	// The id is worked out from the record's place in the table, since the memset below wipes the
	// stored one. The pointer must therefore point into g_NetClients; a copy on the stack would
	// get a meaningless id.
	const u32 id = (u32)(cl - g_NetClients);
	// This also forgets the peer pointer without telling ENet. A caller whose record still has a
	// live peer detaches it first, as netDisconnect and netServerEvDisconnect do.
	memset(cl, 0, sizeof(*cl));
	cl->id = id;
	cl->out.data = cl->out_data;
	cl->out.size = sizeof(cl->out_data);
	cl->settings.team = 0xFF;
	cl->room_id = 0xFF;
	// The rate limits are kept by slot number outside the record, so the memset does not reach
	// them. Without these calls a new client would inherit the spent allowance of the slot's
	// previous holder.
	netmsgChatRateReset((s32)id);
	netmsgRoomMutationRateReset((s32)id);
	netmsgAdminAuthRateReset((s32)id);
}

void netClientResetAll(void)
{
	g_NetMaxClients = NET_MAX_CLIENTS;
	g_NetNumClients = 1;
	for (s32 i = 0; i < NET_NUM_RECORDS; i++) {
		netClientReset(&g_NetClients[i]);
	}
}

// Fills the record's settings from local player playernum, 0 to 7; a null record or a number
// outside that range changes nothing.
void netClientReadConfig(netclient *cl, s32 playernum)
{
	if (!cl || playernum < 0 || playernum >= 8) {
		return;
	}
	netclientsettings *s = &cl->settings;
	s->options = g_PlayerConfigsArray[playernum].options;
	/* The match player record has no body or head yet, and its team
	 * starts at 0. */
	s->body_id[0] = '\0';
	s->head_id[0] = '\0';
	s->team = 0;
	player *pl = g_Vars.players[playernum];
	// The player may not exist yet, and then, or with a field of view of 0 or less, 60 degrees is
	// used.
	s->fovy = pl && pl->fovy > 0.0f ? pl->fovy : 60.0f;
	s->fovzoommult = 1.0f;
	const char *ident = identityGetActiveName();
	const char *agent = saveGetAgentName();
	// The active identity's name wins, then the agent name of the save. With neither, the name
	// already in the record stays as it was.
	const char *name = ident && *ident ? ident : agent && *agent ? agent : nullptr;
	if (name) {
		char clean[NET_MAX_NAME];
		netSanitizeText(clean, sizeof(clean), name);
		snprintf(s->name, sizeof(s->name), "%s", clean);
	}
}

// Counts occupied records, not slots: with clients in the lobby at slots 0, 2 and 5, player 1 is
// slot 2 and player 3 gives null. The number of a client can thus change when one in a lower slot
// leaves.
netclient *netClientForPlayerNum(s32 playernum)
{
	s32 n = 0;
	for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		if (g_NetClients[i].state >= CLSTATE_LOBBY) {
			if (n == playernum) {
				return &g_NetClients[i];
			}
			n++;
		}
	}
	return nullptr;
}

// The listen host's own record has no peer, so it reads "<local>", as does an address that cannot
// be formatted.
const char *netFormatClientAddr(const netclient *cl)
{
	if (!cl || !cl->peer) {
		return "<local>";
	}
	const char *text = netFormatAddr(&cl->peer->address);
	return text ? text : "<local>";
}

void netClientSettingsChanged(void)
{
	if (g_NetMode != NETMODE_CLIENT || !g_NetLocalClient) {
		return;
	}
	netClientReadConfig(g_NetLocalClient, 0);
	netbufStartWrite(&g_NetMsgRel);
	netmsgClcSettingsWrite(&g_NetMsgRel);
	netSend(g_NetLocalClient, &g_NetMsgRel, 1, NETCHAN_CONTROL);
}

// Sends the settings as they stand in the record, without reading the configuration again. It
// writes to a buffer of its own, so messages already gathered in g_NetMsgRel for this frame stay
// there.
void netClientResendSettings(void)
{
	if (g_NetMode != NETMODE_CLIENT || !g_NetLocalClient) {
		return;
	}
	u8 data[256];
	netbuf buf = {data, sizeof(data), 0, 0, 0};
	netmsgClcSettingsWrite(&buf);
	netSend(g_NetLocalClient, &buf, 1, NETCHAN_CONTROL);
}

// [SECTION] host life

/* A refused connection needs a peer to be told why, so the host keeps a
 * few peers beyond its slots. */
#define NET_SPARE_PEERS 4

// enet_host_create fills in ENet's own, larger limits, so this has to run on each new host before
// the host is first serviced.
static void netHostCaps(ENetHost *host)
{
	host->maximumPacketSize = NET_ENET_DATA_CAP;
	host->maximumWaitingData = NET_ENET_DATA_CAP;
}

// Gives a new session fresh counters and ids. Rewinding the shared buffers keeps bytes left over
// from an earlier session from going out to the new peers.
static void netSessionReset(void)
{
	g_NetTick = 0;
	g_NetNextUpdate = 0;
	g_NetNextSyncId = 1;
	netSyncIdsClear();
	netMoveSyncReset();
	netbufStartWrite(&g_NetMsgRel);
	netbufStartWrite(&g_NetMsg);
}

// Returns 0 when the server runs, -1 when a session exists or networking is not initialised, and
// -2 when the host cannot be created. A maxclients out of range means a full table. On -2 the mode
// is still NETMODE_NONE, so the caller may try again with another port.
s32 netStartServer(u32 port, s32 maxclients)
{
	if (g_NetMode != NETMODE_NONE || !g_NetInit) {
		return -1;
	}
	if (maxclients < 1 || maxclients > NET_MAX_CLIENTS) {
		maxclients = NET_MAX_CLIENTS;
	}
	/* The admin token and the ban list as they are now, before any peer. */
	serverAdminStart();
	serverBansInit();
	ENetAddress addr;
	addr.host = ENET_HOST_ANY;
	addr.port = (enet_uint16)port;
	if (g_NetBindAddr[0]) {
		u32 ip;
		if (platParseIPv4(g_NetBindAddr, &ip)) {
			addr.host = ip;
			sysLogPrintf(LOG_NOTE, "NET: binding to %s:%u", g_NetBindAddr, port);
		} else {
			sysLogPrintf(LOG_WARNING, "NET: could not resolve bind address '%s', using all interfaces", g_NetBindAddr);
		}
	}
	/* ENet shares a host's limits among its peers: the rates are per client
	 * slot, so a full server gives each client what one alone would get. */
	const u64 slots = maxclients > 0 ? (u64)maxclients : 1;
	// The product is formed in 64 bits and then cut to ENet's 32-bit field: 131072 times 32 slots
	// gives 4194304, while a very large rate would wrap to a small one in 32 bits. A rate of 0
	// stays 0, which ENet reads as unlimited.
	const u64 in = (u64)g_NetServerInRate * slots, out = (u64)g_NetServerOutRate * slots;
	// The spare peers come on top of the client limit: 32 slots make a host with 36 peers, so four
	// can still be held while they are being refused.
	ENetHost *host = enet_host_create(&addr, (size_t)maxclients + NET_SPARE_PEERS, NET_NUM_CHANNELS,
		(enet_uint32)(in > 0xFFFFFFFFu ? 0xFFFFFFFFu : in), (enet_uint32)(out > 0xFFFFFFFFu ? 0xFFFFFFFFu : out));
	if (!host) {
		sysLogPrintf(LOG_ERROR, "NET: could not create ENet host on port %u", port);
		return -2;
	}
	netHostCaps(host);
	g_NetHost = host;
	/* Always installed: it also hands the STUN answers over (it answers
	 * queries only while they are allowed). */
	netGateStart(host, maxclients, netServerConnectionlessIntercept);
	netClientResetAll();
	g_NetMaxClients = maxclients;
	if (g_NetDedicated) {
		g_NetLocalClient = nullptr;
		g_NetNumClients = 0;
	} else {
		// The host's own player takes slot 0 and starts in the lobby at once, having no handshake
		// to pass. It has no peer either, which is why the send functions skip it.
		g_NetLocalClient = &g_NetClients[0];
		g_NetLocalClient->state = CLSTATE_LOBBY;
		netClientReadConfig(g_NetLocalClient, 0);
	}
	g_NetMode = NETMODE_SERVER;
	netSessionReset();
	g_NetMatchRoomId = 0xFF;
	g_NetCounterOpClientId = 0xFF;
	sysLogPrintf(LOG_NOTE, "NET: using protocol version %d", NET_PROTOCOL_VER);
	sysLogPrintf(LOG_NOTE, "NET: created server on port %u", port);
	netUpnpSetup((u16)port);
	stunDiscoverAsync((u16)port);
	hubInit();
	netReadyGateReset();
	netRoomMessagesReset();
	lobbyInit();
	netDistribInit();
	return 0;
}

// Returns 0 once the attempt is under way, not once it has succeeded; the outcome arrives later as
// an event in netStartFrame. -1 means a session exists or networking is not initialised, -2 a bad
// address, -3 no host and -4 no peer.
s32 netStartClient(const char *addrtext)
{
	if (g_NetMode != NETMODE_NONE || !g_NetInit) {
		return -1;
	}
	ENetAddress addr;
	if (!addrtext || !netParseAddr(&addr, addrtext)) {
		char clean[NET_ADDR_MAX];
		netSanitizeText(clean, sizeof(clean), addrtext ? addrtext : "");
		sysLogPrintf(LOG_ERROR, "NET: `%s` is not a valid address", clean);
		return -2;
	}
	ENetHost *host = enet_host_create(nullptr, 1, NET_NUM_CHANNELS, g_NetClientInRate, g_NetClientOutRate);
	if (!host) {
		sysLogPrintf(LOG_ERROR, "NET: could not create ENet host");
		return -3;
	}
	netHostCaps(host);
	host->intercept = nullptr;
	char text[NET_ADDR_MAX];
	// addrtext may be g_NetLastJoinAddr itself, and snprintf must not read and write the same
	// array, so the text takes a detour through a local copy.
	snprintf(text, sizeof(text), "%.255s", addrtext);
	snprintf(g_NetLastJoinAddr, sizeof(g_NetLastJoinAddr), "%s", text);
	netRecentServerAdd(text);
	netClientResetAll();
	g_NetLocalClient = &g_NetClients[NET_LOCAL_RECORD];
	sysLogPrintf(LOG_NOTE, "NET: using protocol version %d", NET_PROTOCOL_VER);
	sysLogPrintf(LOG_NOTE, "NET: connecting to %s...", text);
	// The protocol version travels as the connect data, where netServerEvConnect compares it
	// before it gives out a slot.
	ENetPeer *peer = enet_host_connect(host, &addr, NET_NUM_CHANNELS, NET_PROTOCOL_VER);
	if (!peer) {
		sysLogPrintf(LOG_WARNING, "NET: could not connect to %s", text);
		enet_host_destroy(host);
		g_NetLocalClient = nullptr;
		return -4;
	}
	// The host becomes global only now that nothing can fail any more; the failure path above
	// destroys it while g_NetHost is still null.
	g_NetHost = host;
	g_NetLocalClient->peer = peer;
	peer->data = g_NetLocalClient;
	g_NetLocalClient->state = CLSTATE_CONNECTING;
	netClientReadConfig(g_NetLocalClient, 0);
	g_NetMode = NETMODE_CLIENT;
	netSessionReset();
	// Looked up by the same host and port under which netClientEvDisconnect keeps the cookie after
	// a timeout, so it is asked for by the server it came from.
	if (netClientRestoreKeptCookie(addr.host, addr.port)) {
		sysLogPrintf(LOG_NOTE, "NET: reusing the reconnect cookie kept for %s", text);
	}
	sysLogPrintf(LOG_NOTE, "NET: waiting for response from %s...", text);
	netReadyGateReset();
	netRoomMessagesReset();
	lobbyInit();
	netDistribInit();
	return 0;
}

/* How long a server's shutdown waits for its clients to acknowledge. */
#define NET_SHUTDOWN_DRAIN_MS 250

/* Services the host until every connected peer has acknowledged the
 * reliable data sent to it, for at most ms; what arrives meanwhile is
 * dropped (the session is ending). */
static void netDrainReliable(u32 ms)
{
	// The loop below compares elapsed time by unsigned subtraction, which stays right when ENet's
	// millisecond clock wraps to 0.
	const u32 start = enet_time_get();
	for (;;) {
		bool pending = false;
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			const netclient *cl = &g_NetClients[i];
			// One list holds commands sent but not yet acknowledged, the other those still waiting
			// to be sent; a peer is done when both are empty.
			if (netPeerConnected(cl)
				&& (!enet_list_empty(&cl->peer->sentReliableCommands) || !enet_list_empty(&cl->peer->outgoingCommands))) {
				pending = true;
			}
		}
		if (!pending || enet_time_get() - start >= ms) {
			return;
		}
		ENetEvent ev;
		// Each round waits up to 5 ms, so the drain can overrun its limit by about that much. A
		// received packet belongs to the caller and must be destroyed here, or it would leak.
		if (enet_host_service(g_NetHost, &ev, 5) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) {
			enet_packet_destroy(ev.packet);
		}
	}
}

// Ends a session of either mode and returns 0, or -1 when there is none. It can be reached from
// inside event handling, so callers must expect g_NetHost to be null, and records and peers to be
// gone, when it returns.
s32 netDisconnect(void)
{
	if (g_NetMode == NETMODE_NONE) {
		sysLogPrintf(LOG_VERBOSE, "NET: netDisconnect: no session");
		return -1;
	}
	if (g_NetHost) {
		// From here on raw datagrams no longer reach the gate or the hole punch code, which are
		// shut down further below.
		g_NetHost->intercept = nullptr;
		/* A disconnect drops what a peer has not taken yet: what was sent goes
		 * out first, and a server gives its clients a moment to acknowledge
		 * it, so the totals below are what the peers get. */
		enet_host_flush(g_NetHost);
		if (g_NetMode == NETMODE_SERVER) {
			netDrainReliable(NET_SHUTDOWN_DRAIN_MS);
		}
	}
	netTraceLogTotals();
	// Read before the loop, which resets every record and with it the state.
	const bool running = g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_GAME;
	for (s32 i = 0; i < NET_NUM_RECORDS; i++) {
		netclient *cl = &g_NetClients[i];
		if (cl->peer) {
			// The peer is unlinked first so it cannot lead back to a record about to be wiped.
			// enet_peer_disconnect_now sends the notice at once and raises no event on this side,
			// so netServerEvDisconnect does not run for these clients.
			cl->peer->data = nullptr;
			enet_peer_disconnect_now(cl->peer, DISCONNECT_SHUTDOWN);
		}
		netClientReset(cl);
	}
	g_NetLocalClient = &g_NetClients[NET_LOCAL_RECORD];
	/* The STUN probes may be sending through the host's socket: they end
	 * before it closes. */
	stunCancel();
	if (g_NetHost) {
		enet_host_flush(g_NetHost);
		ENetEvent ev;
		if (enet_host_service(g_NetHost, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) {
			enet_packet_destroy(ev.packet);
		}
		enet_host_destroy(g_NetHost);
	}
	netGateStop();
	netUpnpTeardown();
	netHolePunchReset();
	hubShutdown();
	g_NetHost = nullptr;
	g_NetMode = NETMODE_NONE;
	g_NetGameMode = 0;
	g_NetLocalBotAuthority = 0;
	g_NetPendingBotAuthority = 0;
	g_NetBotAuthorityClientId = 0xFF;
	netmsgClcAuthClearCookie();
	netStageStartReset();
	netSendScheduleReset();
	if (g_NetMatchRoomId != 0xFF || g_NetCounterOpClientId != 0xFF) {
		sysLogPrintf(LOG_NOTE,
			"NET: disconnect-time reset — g_NetMatchRoomId %u -> 0xFF, g_NetCounterOpClientId %u -> NET_NULL_CLIENT",
			g_NetMatchRoomId, g_NetCounterOpClientId);
	}
	g_NetMatchRoomId = 0xFF;
	g_NetCounterOpClientId = 0xFF;
	sysLogPrintf(LOG_CHAT, "NET: disconnected");
	sceneStageTransitionPrepare(0x06, "netDisconnect");
	// The way back to the lobby is taken only when a stage was running on the local record; while
	// the program quits, no new stage is loaded.
	if (running && !g_AppQuitting) {
		mainEndStage();
		g_Vars.mplayerisrunning = 0;
		g_Vars.normmplayerisrunning = 0;
		g_Vars.lvmpbotlevel = 0;
		sceneStageChangeTo(0x26, 0x01, "netDisconnect lobby return");
	}
	return 0;
}

// [SECTION] sending

u32 netSend(netclient *dstcl, netbuf *buf, s32 reliable, s32 chan)
{
	// A client has one peer, the server, so whatever destination the caller named is replaced.
	if (g_NetMode == NETMODE_CLIENT) {
		dstcl = g_NetLocalClient;
	}
	if (!buf) {
		// Without a buffer the destination's own outgoing one is used, or the shared reliable or
		// unreliable one for a broadcast.
		buf = dstcl ? &dstcl->out : reliable ? &g_NetMsgRel : &g_NetMsg;
	}
	const u32 len = buf->wp;
	// What cannot be sent is thrown away rather than kept: the rewind stops it from leaking into
	// the next message. This is the usual path for a listen host's own record, which has no peer.
	if (!g_NetHost || len == 0 || (dstcl && !dstcl->peer)) {
		netbufStartWrite(buf);
		return 0;
	}
	/* Only reliable messages are counted. */
	const u8 *ids = nullptr;
	const u32 nids = reliable ? netTraceMessages(buf, len, &ids) : 0;
	// ENet copies the bytes into the packet, which is why the buffer may be rewound on the next
	// line. The message ids were taken before that, while the buffer's contents still counted.
	ENetPacket *packet = enet_packet_create(buf->data, len, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
	netbufStartWrite(buf);
	if (!packet) {
		sysLogPrintf(LOG_ERROR, "NET: could not alloc %u bytes for packet", len);
		return 0;
	}
	if (dstcl) {
		// On success ENet owns the packet and frees it; on failure it is still ours and has to be
		// destroyed.
		if (enet_peer_send(dstcl->peer, (enet_uint8)chan, packet) < 0) {
			sysLogPrintf(LOG_WARNING, "NET: enet_peer_send failed (%u bytes, chan %d)", len, chan);
			enet_packet_destroy(packet);
			return 0;
		}
		netTraceSent(dstcl, ids, nids, len, reliable);
	} else {
		/* ENet's broadcast goes to every connected peer. */
		for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
			const netclient *cl = &g_NetClients[i];
			if (netPeerConnected(cl)) {
				netTraceSent(cl, ids, nids, len, reliable);
			}
		}
		// Hands the packet over to ENet, which frees it even when no peer is connected. The
		// returned length therefore tells that a broadcast was handed over, not that anyone got
		// it.
		enet_host_broadcast(g_NetHost, (enet_uint8)chan, packet);
	}
	return len;
}

// Sends to the clients of one room that have reached the lobby state. Each gets a packet with its
// own copy of the bytes, so the buffer is rewound only after the loop, and a failure for one
// client does not stop the others.
void netSendToRoom(u8 room_id, netbuf *buf, s32 reliable, s32 chan)
{
	if (!g_NetHost || !buf || buf->wp == 0) {
		return;
	}
	const u32 len = buf->wp;
	/* Only reliable messages are counted. */
	const u8 *ids = nullptr;
	const u32 nids = reliable ? netTraceMessages(buf, len, &ids) : 0;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		if (cl->state < CLSTATE_LOBBY || !cl->peer || cl->room_id != room_id) {
			continue;
		}
		ENetPacket *packet = enet_packet_create(buf->data, len, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
		if (!packet) {
			sysLogPrintf(LOG_ERROR, "NET: could not alloc %u bytes for packet", len);
			continue;
		}
		if (enet_peer_send(cl->peer, (enet_uint8)chan, packet) < 0) {
			sysLogPrintf(LOG_WARNING, "NET: enet_peer_send failed (%u bytes, chan %d)", len, chan);
			enet_packet_destroy(packet);
		} else {
			netTraceSent(cl, ids, nids, len, reliable);
		}
	}
	netbufStartWrite(buf);
}

void netFlushSendBuffers(void)
{
	if (g_NetMsgRel.wp) {
		// Added before netSend, which rewinds the buffer and would leave 0 to count.
		g_NetReliableFrameLen += g_NetMsgRel.wp;
		if (g_NetMsgRel.error) {
			sysLogPrintf(LOG_WARNING, "NET: reliable out buffer overflow");
		}
		netSend(nullptr, &g_NetMsgRel, 1, NETCHAN_STATE);
	}
	if (g_NetMsg.wp) {
		g_NetUnreliableFrameLen += g_NetMsg.wp;
		if (g_NetMsg.error) {
			sysLogPrintf(LOG_WARNING, "NET: unreliable out buffer overflow");
		}
		netSend(nullptr, &g_NetMsg, 0, NETCHAN_STATE);
	}
}

// Only starts the disconnect. The record stays in use until ENet reports the DISCONNECT event,
// when netServerEvDisconnect frees the slot, so the caller must not reset it.
void netServerKick(netclient *cl, u32 reason)
{
	if (g_NetMode != NETMODE_SERVER || !cl || cl->state == CLSTATE_DISCONNECTED || !cl->peer) {
		return;
	}
	/* Data 0 is how ENet reports a timeout: a kick never says 0. */
	enet_peer_disconnect(cl->peer, reason == DISCONNECT_UNKNOWN ? (u32)DISCONNECT_KICKED : reason);
}

// Needs a local record that has reached the lobby and does nothing otherwise. On a server a null
// dst means everyone; on a client the message goes to the server whatever dst is. Text beyond 511
// bytes is cut, and the 600-byte buffer leaves room for the message's own framing.
void netChatPrintf(netclient *dst, const char *fmt, ...)
{
	if (g_NetMode == NETMODE_NONE || !g_NetLocalClient || g_NetLocalClient->state < CLSTATE_LOBBY) {
		return;
	}
	char text[512];
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(text, sizeof(text), fmt, ap);
	va_end(ap);
	u8 data[600];
	netbuf buf = {data, sizeof(data), 0, 0, 0};
	if (g_NetMode == NETMODE_SERVER) {
		char clean[512];
		// Only the log gets the cleaned copy; the message carries the text as formatted.
		netSanitizeText(clean, sizeof(clean), text);
		sysLogPrintf(LOG_CHAT, "%s", clean);
		netmsgSvcChatWrite(&buf, text);
	} else {
		netmsgClcChatWrite(&buf, text);
	}
	netSend(dst, &buf, 1, NETCHAN_CONTROL);
}

void netChat(netclient *dst, const char *text)
{
	if (g_NetMode == NETMODE_NONE || !g_NetLocalClient) {
		return;
	}
	netChatPrintf(dst, "%s: %s", g_NetLocalClient->settings.name, text ? text : "");
}

// [SECTION] events

static void netServerEvConnect(ENetPeer *peer, u32 data)
{
	sysLogPrintf(LOG_NOTE, "NET: incoming connection");
	peer->data = nullptr; /* ENet reuses peers; no record stays attached */
	// Refusals go through enet_peer_disconnect with a reason, so the other side learns why. As
	// peer->data is null by now, the later disconnect event of a refused peer touches no record.
	if (data != NET_PROTOCOL_VER) {
		sysLogPrintf(LOG_NOTE, "NET: connection rejected: protocol mismatch (got %u, expected %u)", data,
			NET_PROTOCOL_VER);
		enet_peer_disconnect(peer, DISCONNECT_VERSION);
		return;
	}
	const char *addrtext = netFormatAddr(&peer->address);
	if (addrtext && *addrtext && serverBansIsBanned(addrtext)) {
		sysLogPrintf(LOG_NOTE, "NET: connection from %s rejected: address is banned", addrtext);
		enet_peer_disconnect(peer, DISCONNECT_BANNED);
		return;
	}
	const bool running = g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_GAME;
	// A listen host keeps slot 0 for its own player: with a limit of 8, remote clients get slots 1
	// to 7, while a dedicated server offers 0 to 7.
	for (s32 i = g_NetDedicated ? 0 : 1; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
		netclient *cl = &g_NetClients[i];
		if (cl->state != CLSTATE_DISCONNECTED) {
			continue;
		}
		// Tested only once a free slot is found, so a full server answers that it is full even
		// while a game runs.
		if (running && !netServerHasPreserved()) {
			sysLogPrintf(LOG_NOTE, "NET: connection rejected: game in progress, no preserved slots");
			enet_peer_disconnect(peer, DISCONNECT_LATEJOIN);
			return;
		}
		netClientReset(cl);
		// The client holds the slot but is not counted yet; g_NetNumClients is left alone here,
		// and netServerEvDisconnect lowers it only for records that got as far as the lobby.
		cl->state = CLSTATE_AUTH;
		cl->peer = peer;
		// Later events carry only the peer; this link is how netHandleEvent finds the record.
		peer->data = cl;
		sysLogPrintf(LOG_NOTE, "NET: client slot %d assigned to peer", i);
		return;
	}
	sysLogPrintf(LOG_NOTE, "NET: connection rejected: server full");
	enet_peer_disconnect(peer, DISCONNECT_FULL);
}

// Takes a departed client out step by step. Logging, preserving and the room exit all read the
// record, so they come before netClientReset wipes it.
static void netServerEvDisconnect(netclient *cl)
{
	sysLogPrintf(LOG_NOTE, "NET: disconnect event from client %u", cl->id);
	netTraceLogClient(cl);
	// The peer goes first, so the broadcasts further down no longer include it. enet_peer_reset
	// frees it without notifying the other side.
	if (cl->peer) {
		cl->peer->data = nullptr;
		enet_peer_reset(cl->peer);
		cl->peer = nullptr;
	}
	// Saved while the record still holds its room and settings, so that a player lost during a
	// game can be matched on return.
	if (cl->state >= CLSTATE_GAME && cl->settings.name[0]) {
		netServerPreservePlayer(cl);
	}
	if (cl->room_id != 0xFF) {
		roomLeave(roomGetById(cl->room_id), (u8)cl->id);
		cl->room_id = 0xFF;
	} else {
		/* A lounge client is in no room's list, yet a gate may wait for it. */
		netReadyGateOnClientLeft((u8)cl->id);
	}
	if (g_NetBotAuthorityClientId == cl->id) {
		g_NetBotAuthorityClientId = 0xFF;
		if (g_NetDedicated && cl->state >= CLSTATE_GAME) {
			g_NetBotAuthorityDelegated = 0;
			// The new election is due 120 ticks from now: a loss at tick 1000 sets the deadline to
			// 1120.
			g_NetStageReadyDeadline = (s32)(g_NetTick + 120);
			sysLogPrintf(LOG_NOTE, "NET: bot authority client disconnected; re-election armed (deadline tick %d)",
				g_NetStageReadyDeadline);
		}
	}
	if (cl->settings.name[0]) {
		sysLogPrintf(LOG_NOTE, "NET: client %u (%s) disconnected", cl->id, cl->settings.name);
		netChatPrintf(nullptr, "%s disconnected", cl->settings.name);
	} else {
		sysLogPrintf(LOG_CHAT, "NET: client %u disconnected", cl->id);
	}
	// Kept aside because the reset below sets the state back to disconnected.
	const bool authed = cl->state >= CLSTATE_LOBBY;
	netClientReset(cl);
	if (authed) {
		g_NetNumClients--;
	}
	netBroadcastRoomList();
}

// Authentication and settings go in one reliable packet, so the server reads them together and in
// this order.
static void netClientEvConnect(void)
{
	sysLogPrintf(LOG_NOTE, "NET: connected to server, sending CLC_AUTH");
	g_NetLocalClient->state = CLSTATE_AUTH;
	netbufStartWrite(&g_NetMsgRel);
	netmsgClcAuthWrite(&g_NetMsgRel);
	netmsgClcSettingsWrite(&g_NetMsgRel);
	netSend(g_NetLocalClient, &g_NetMsgRel, 1, NETCHAN_CONTROL);
}

// Limits automatic rejoining to one attempt until netClientReconnectDone clears it; without it a
// server that keeps timing out would cause one attempt after another.
static s32 s_ReconnectTried;

void netClientEvDisconnect(u32 reason)
{
	sysLogPrintf(LOG_CHAT, "NET: disconnected from server: %s (%u)", netDisconnectReasonText(reason), reason);
	const bool timedOut = reason == DISCONNECT_TIMEOUT;
	const bool inGame = g_NetLocalClient && g_NetLocalClient->state >= CLSTATE_GAME;
	// The address is copied out now because netDisconnect resets the record and the peer with it,
	// while the cookie is kept or restored by host and port.
	ENetAddress addr = {};
	if (g_NetLocalClient && g_NetLocalClient->peer) {
		addr = g_NetLocalClient->peer->address;
	}
	if (timedOut) {
		netClientKeepCookie(addr.host, addr.port);
	} else {
		// After any answer other than a timeout the server ended the session on purpose, so the
		// cookie is dropped.
		netClientForgetKeptCookie();
	}
	netDisconnect();
	/* A running stage lost to a timeout is rejoined once, with the kept cookie. */
	if (timedOut && inGame && !s_ReconnectTried && g_NetLastJoinAddr[0]) {
		// Set before the attempt, since the next timeout comes through this same function.
		s_ReconnectTried = 1;
		char target[NET_ADDR_MAX];
		snprintf(target, sizeof(target), "%s", g_NetLastJoinAddr);
		sysLogPrintf(LOG_NOTE, "NET: connection lost in game, reconnecting to %s", target);
		netStartClient(target);
	}
}

void netClientReconnectDone(void)
{
	s_ReconnectTried = 0;
}

void netDispatchPacket(netclient *cl, u8 *data, u32 size)
{
	netbufStartReadData(&cl->in, data, size);
	if (g_NetMode == NETMODE_CLIENT) {
		netClientEvReceive(cl);
	} else {
		netServerEvReceive(cl);
	}
	/* SVC_AUTH may have moved the local record meanwhile: no buffer keeps
	 * a pointer into the packet. */
	netbufReset(&cl->in);
	// Null on a dedicated server, which has no local record.
	if (g_NetLocalClient) {
		netbufReset(&g_NetLocalClient->in);
	}
}

// Leaves the packet to its caller: netHandleEvent destroys it after each path, so the early
// returns here leak nothing.
static void netHandleReceive(netclient *cl, ENetPacket *packet)
{
	if (!cl || cl->state == CLSTATE_DISCONNECTED || packet->dataLength == 0) {
		return;
	}
	if (packet->dataLength > NET_MAX_PACKET) {
		sysLogPrintf(LOG_WARNING, "NET: dropped a packet of %zu bytes from client %u (largest is %u)",
			packet->dataLength, cl->id, (u32)NET_MAX_PACKET);
		return;
	}
	netTraceReceiving(packet->flags & ENET_PACKET_FLAG_RELIABLE);
	netDispatchPacket(cl, packet->data, (u32)packet->dataLength);
	netTraceReceiving(0);
}

static void netHandleEvent(ENetEvent *ev)
{
	switch (ev->type) {
	case ENET_EVENT_TYPE_CONNECT:
		if (g_NetMode == NETMODE_CLIENT) {
			netHolePunchOnConnect();
			netClientEvConnect();
		} else {
			netServerEvConnect(ev->peer, ev->data);
		}
		break;
	case ENET_EVENT_TYPE_DISCONNECT:
		if (g_NetMode == NETMODE_CLIENT) {
			/* Data 0 without our asking is ENet's timeout. */
			const u32 st = g_NetLocalClient ? g_NetLocalClient->state : 0;
			// The connecting state counts too, so an attempt the server never answered also ends
			// as a timeout, unless the hole punch takes it over and keeps the session.
			if (ev->data == 0 && st >= CLSTATE_CONNECTING) {
				if (netHolePunchHandleTimeout()) {
					break;
				}
				netClientEvDisconnect(DISCONNECT_TIMEOUT);
			} else {
				netClientEvDisconnect(ev->data);
			}
		} else if (ev->peer->data) {
			netServerEvDisconnect((netclient *)ev->peer->data);
		} else {
			sysLogPrintf(LOG_NOTE, "NET: spurious disconnect (no attached client — peer never completed auth)");
		}
		break;
	case ENET_EVENT_TYPE_RECEIVE: {
		netclient *cl = g_NetMode == NETMODE_CLIENT ? g_NetLocalClient : (netclient *)ev->peer->data;
		if (g_NetMode == NETMODE_SERVER && !cl) {
			sysLogPrintf(LOG_NOTE, "NET: spurious receive (no attached client)");
		} else {
			netHandleReceive(cl, ev->packet);
		}
		// The packet left ENet's queue with the event, so it is still ours to free even if a
		// message reader closed the session and destroyed the host.
		enet_packet_destroy(ev->packet);
		break;
	}
	default:
		break;
	}
}

// Must run before the game writes its messages for the frame, as it ends by emptying the shared
// buffers.
void netStartFrame(void)
{
	if (g_NetMode == NETMODE_NONE || !g_NetHost) {
		return;
	}
	g_NetTick++;
	netLoadFrameMark();
	netLoadNetCallBegin();
	if (g_NetMode == NETMODE_CLIENT) {
		netHolePunchClientTick();
	} else {
		netGateSweep(g_NetHost, enet_time_get());
		netHolePunchServerTick(g_NetHost);
	}
	ENetEvent ev;
	s32 taken = 0;
	// The host is tested before each round because a handler may end the session, leaving null, or
	// reconnect, leaving a different host. This call only takes events already queued and does not
	// touch the socket.
	while (g_NetHost && enet_host_check_events(g_NetHost, &ev) > 0) {
		netHandleEvent(&ev);
		taken++;
	}
	if (!taken && g_NetHost && enet_host_service(g_NetHost, &ev, 1) > 0) {
		netHandleEvent(&ev);
	}
	// Whatever the handlers left in the shared buffers is lost here, so a reply written during
	// dispatch has to be sent by the handler itself.
	netbufStartWrite(&g_NetMsgRel);
	netbufStartWrite(&g_NetMsg);
	netLoadNetCallEnd();
}

// Counterpart of netStartFrame, called when the game has written its messages for the frame.
void netEndFrame(void)
{
	if (g_NetMode == NETMODE_NONE || !g_NetHost) {
		return;
	}
	netLoadNetCallBegin();
	g_NetReliableFrameLen = 0;
	g_NetUnreliableFrameLen = 0;
	/* What the frame wrote so far leaves first; the schedule's messages
	 * follow in their own packets. */
	netFlushSendBuffers();
	netSendSchedule();
	netFlushSendBuffers();
	if (g_NetHost) {
		// Puts the queued packets on the wire now; otherwise they would wait until the host is
		// next serviced.
		enet_host_flush(g_NetHost);
	}
	if (g_NetMode == NETMODE_SERVER) {
		hubTick();
	}
	netLoadNetCallEnd();
}

// [SECTION] diagnostics

void netHeartbeatLog(void)
{
	s32 connected = 0;
	if (g_NetHost) {
		const u32 now = enet_time_get();
		for (s32 i = 0; i < g_NetMaxClients && i < NET_MAX_CLIENTS; i++) {
			netclient *cl = &g_NetClients[i];
			if (cl->state == CLSTATE_DISCONNECTED || !cl->peer) {
				continue;
			}
			const u32 last = cl->peer->lastReceiveTime;
			// The last receive time can be slightly ahead of the clock value read above. With now
			// 1000 and last 1005 the signed difference is -5 and 0 is logged, instead of
			// 4294967291.
			const u32 since = (s32)(now - last) < 0 ? 0 : now - last;
			sysLogPrintf(LOG_NOTE, "NET.WATCHDOG: cl[%d] \"%s\" clstate=%u rtt=%ums since_rx=%ums enet_state=%d", i,
				cl->settings.name, cl->state, cl->peer->roundTripTime, since, (s32)cl->peer->state);
			connected++;
		}
	}
	sysLogPrintf(LOG_NOTE, "NET.HEARTBEAT: mode=%d gamemode=%u clients=%d/%d connected=%d nettick=%u", g_NetMode,
		g_NetGameMode, g_NetNumClients, g_NetMaxClients, connected, g_NetTick);
	if (g_NetHost) {
		sysLogPrintf(LOG_NOTE, "NET.HEARTBEAT: sent=%ukB/%upkts recv=%ukB/%upkts", g_NetHost->totalSentData / 1024,
			g_NetHost->totalSentPackets, g_NetHost->totalReceivedData / 1024, g_NetHost->totalReceivedPackets);
	}
}

// Appends the overlay text to the display list and returns its new end, which the caller must go
// on with. Without a session, the debug switch or the loaded font, the list comes back unchanged.
Gfx *netDebugRender(Gfx *gdl)
{
	if (g_NetMode == NETMODE_NONE || !g_NetDebugDraw || !g_FontHandelGothicXs || !g_CharsHandelGothicXs) {
		return gdl;
	}
	const u32 rtt = g_NetLocalClient && g_NetLocalClient->peer ? g_NetLocalClient->peer->roundTripTime : 0;
	char text[256];
	snprintf(text, sizeof(text), "Nettick: %u\nPing: %u\nSent: %u\nRecv: %u\nReliable frame: %u\nUnreliable frame: %u\n",
		g_NetTick, rtt, g_NetHost ? g_NetHost->totalSentData : 0, g_NetHost ? g_NetHost->totalReceivedData : 0,
		g_NetReliableFrameLen, g_NetUnreliableFrameLen);
	s32 x = 2;
	s32 y = viGetHeight() - 49;
	gdl = text0f153628(gdl);
	gdl = textRenderProjected(gdl, &x, &y, text, g_CharsHandelGothicXs, g_FontHandelGothicXs, 0x00FF00FF,
		viGetWidth(), viGetHeight(), 0, 0);
	return text0f153780(gdl);
}

// Lets the log functions below take null or empty text, since printing a null string with %s is
// undefined.
static const char *netcbName(const char *s, const char *none)
{
	return s && *s ? s : none;
}

// Like the other netcb functions below it only logs. Ids are cut to their low byte, so an id of
// 0xFFFFFFFF is printed as 255.
void netcb_OnPlayerJoin(u32 client_id, const char *name, const char *head_id, const char *body_id)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Player '%s' joined (client %u, body=%s, head=%s)", netcbName(name, "???"),
		client_id & 0xFF, netcbName(body_id, "?"), netcbName(head_id, "?"));
}

void netcb_OnPlayerLeave(u32 client_id, const char *name, u32 reason)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Player '%s' left (client %u, reason=%u)", netcbName(name, "???"), client_id & 0xFF,
		reason);
}

void netcb_OnPlayerSettingsChanged(u32 client_id, const char *name, const char *head_id, const char *body_id, u32 team)
{
	(void)client_id;
	sysLogPrintf(LOG_NOTE, "SERVER: Player '%s' changed settings (body=%s, head=%s, team=%u)", netcbName(name, "???"),
		netcbName(body_id, "?"), netcbName(head_id, "?"), team);
}

void netcb_OnMatchStart(const char *stage_id, u32 scenario, u32 seed)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Match starting (stage=%s, scenario=%u, seed=%u)", netcbName(stage_id, "?"),
		scenario, seed);
}

void netcb_OnMatchEnd(void)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Match ended");
}

void netcb_OnPlayerDeath(u32 victim, u32 killer, u32 weapon)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Player %u killed by %u (weapon %u)", victim & 0xFF, killer & 0xFF, weapon);
}

void netcb_OnPlayerRespawn(u32 client_id)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Player %u respawned", client_id & 0xFF);
}

void netcb_OnPlayerPosition(void)
{
}

void netcb_OnStageChange(const char *stage_id)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Stage changed to %s", netcbName(stage_id, "?"));
}

void netcb_OnStageEnd(void)
{
	sysLogPrintf(LOG_NOTE, "SERVER: Stage ended, returning to lobby");
}

// The text is a player's own, so control characters are removed before it reaches the log;
// anything beyond 511 bytes is cut.
void netcb_OnChat(u32 client_id, const char *text)
{
	char clean[512];
	netSanitizeText(clean, sizeof(clean), text);
	sysLogPrintf(LOG_CHAT, "SERVER: [%u] %s", client_id & 0xFF, clean);
}
