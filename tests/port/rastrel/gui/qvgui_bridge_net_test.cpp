// The GUI bridge's network rows over the real client table, lobby, ready
// gate and message handlers, with no transport (sends go nowhere): who may
// ask for a lobby start, what it logs, the listen host's replay of its own
// record through its server handler, the cancel, the lobby views, the
// countdown and the once-per-run public address lookup.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>

#include "assetcatalog.h"
#include "launchsvc.h"
#include "log_fixture.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "netroom.h"
#include "qvgui_bridge.h"

namespace {

// Fixed time that Session serves to the network code through g_NetMsClock. No test here advances
// it, so nothing that waits on that clock runs out while a test is going.
u32 s_Now = 100000;

/* A server (dedicated unless asked) or client session without transport, one arena in the catalog. */
struct Session {
	// The resets run first and the local record is chosen last, so the state set here is not wiped
	// by netClientResetAll. Everything lives in globals, so only one Session may exist at a time.
	explicit Session(s32 mode, s32 dedicated = 0, u32 localState = CLSTATE_LOBBY)
	{
		// The destructor puts this pointer back. The lambda captures nothing, which is what lets
		// it convert to the plain function pointer the clock needs.
		saved = g_NetMsClock;
		g_NetMsClock = [] { return s_Now; };
		g_NetDedicated = dedicated;
		netClientResetAll();
		g_NetMode = mode;
		g_NetTick = 1000;
		roomsResetForTest();
		hubShutdown();
		netReadyGateReset();
		netRoomMessagesReset();
		lobbyInit();
		assetCatalogInit();
		assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
		matchConfigInit();
		if (mode == NETMODE_SERVER) {
			hubInit();
		}
		// A client session sits in slot 3. Every other mode uses slot 0, so NETMODE_NONE still has
		// a local record unless a test clears it. A dedicated server has no local record at all.
		g_NetLocalClient = dedicated ? nullptr : &g_NetClients[mode == NETMODE_CLIENT ? 3 : 0];
		if (g_NetLocalClient) {
			g_NetLocalClient->state = localState;
		}
	}
	~Session()
	{
		hubShutdown();
		assetCatalogClear();
		g_NetMode = NETMODE_NONE;
		g_NetDedicated = 0;
		netClientResetAll();
		g_NetLocalClient = nullptr;
		g_NetMsClock = saved;
		// The countdown test writes these two globals directly, so they are zeroed here to keep
		// the next test from inheriting an active countdown or cancel notice.
		memset(&g_MatchCountdownState, 0, sizeof(g_MatchCountdownState));
		memset(&g_MatchCancelledState, 0, sizeof(g_MatchCancelledState));
	}
	// Fills a slot by hand without giving it a peer. The id indexes the table unchecked, so it
	// must be a valid slot, and a name too long for the field is cut by snprintf.
	netclient *client(s32 id, const char *name, u32 state = CLSTATE_LOBBY)
	{
		netclient *cl = &g_NetClients[id];
		cl->state = state;
		snprintf(cl->settings.name, sizeof(cl->settings.name), "%s", name);
		return cl;
	}
	/* The listen host's own room with ann in it: the host may start it. */
	void hostRoom()
	{
		client(1, "ann");
		hub_room_t *room = roomCreateConfigured("host", 8, ROOM_ACCESS_OPEN, nullptr, 0);
		// A failed ASSERT returns from this helper only; the calling test would still run on,
		// without its room.
		ASSERT_TRUE(room);
		roomJoin(room, 0);
		roomJoin(room, 1);
		// The client records carry the room id as well as the room's own member list, so both
		// sides are set before lobbyUpdate runs.
		g_NetClients[0].room_id = g_NetClients[1].room_id = room->id;
		lobbyUpdate();
	}
	u32 (*saved)(void);
};

// Each row breaks one condition: -1 stands for a wrong mode or no local client, -2 for a client in
// the wrong state, -3 for an unusable stage. The first three rows pass a valid stage, so their
// code cannot come from the stage check.
TEST(BridgeLobbyStart, WhoMayAskAndTheCodesOfARefusal)
{
	struct Case {
		const char *what;
		s32 mode, dedicated;
		u32 state;
		const char *stage;
		s32 code;
		// Null means the row makes no claim about a refusal message; the checks below for no start
		// record and no gate still apply.
		const char *logged;
	} cases[] = {
		{"networking off", NETMODE_NONE, 0, CLSTATE_LOBBY, "test:arena", -1, nullptr},
		{"dedicated server", NETMODE_SERVER, 1, CLSTATE_LOBBY, "test:arena", -1, nullptr},
		{"client authenticating", NETMODE_CLIENT, 0, CLSTATE_AUTH, "test:arena", -2, nullptr},
		{"null stage", NETMODE_CLIENT, 0, CLSTATE_LOBBY, nullptr, -3, "BRIDGE: null/empty stage_id"},
		{"unknown stage", NETMODE_CLIENT, 0, CLSTATE_LOBBY, "test:nowhere", -3,
			"BRIDGE: stage_id 'test:nowhere' not found in catalog"},
	};
	for (const Case &c : cases) {
		// A new Session per row, so no row sees the gate or client state of the one before.
		Session s(c.mode, c.dedicated, c.state);
		LogMark m;
		EXPECT_EQ(netLobbyRequestStart(0, c.stage, 1), c.code) << c.what;
		if (c.logged) {
			EXPECT_EQ(m.count(c.logged), 1u) << c.what;
		}
		EXPECT_EQ(m.count("CLC_LOBBY_START gamemode"), 0u) << c.what;
		EXPECT_FALSE(readyGateGet()->active) << c.what;
	}
}

TEST(BridgeLobbyStart, AClientSendsAndLogsTheWholeRecord)
{
	Session s(NETMODE_CLIENT);
	LogMark m;
	ASSERT_EQ(netLobbyRequestStart(3, "test:arena", 2), 0);
	// The short call names only mode, stage and difficulty; the other values in this line are the
	// defaults it fills in, such as tl=60 and 255 for antiClient and weaponset. 0x22 is the stage
	// number Session registered for test:arena.
	EXPECT_EQ(m.count("BRIDGE: sent CLC_LOBBY_START gamemode=3 stage='test:arena'(0x22) diff=2 antiClient=255 sims=0 "
					  "simtype=0 tl=60 opt=0x00000000 scen=0 sc=0 tsc=0 weaponset=255"),
		1u);
	EXPECT_EQ(g_NetLocalClient->out.wp, 0u) << "the outgoing buffer is left empty";
}

TEST(BridgeLobbyStart, TheListenHostReplaysItsRecordThroughItsOwnHandler)
{
	Session s(NETMODE_SERVER);
	s.hostRoom();
	LogMark m;
	// The arguments differ from the short call's defaults where possible, so a swapped or dropped
	// field shows in the log line: sims 2, simtype 5, tl 9, opt 0x10, sc 7, tsc 400, weaponset 3.
	// 400 also does not fit in a single byte.
	ASSERT_EQ(netLobbyRequestStartWithSims(0, "test:arena", 1, 255, 2, 5, 9, 0x10, 0, 7, 400, 3), 0);
	EXPECT_EQ(m.count("BRIDGE: local-replayed CLC_LOBBY_START gamemode=0 stage='test:arena'(0x22) diff=1 "
					  "antiClient=255 sims=2 simtype=5 tl=9 opt=0x00000010 scen=0 sc=7 tsc=400 weaponset=3"),
		1u);
	EXPECT_EQ(m.count("NET: malformed"), 0u) << "the handler read the whole record";
	EXPECT_EQ(m.count("rejected"), 0u);
	EXPECT_TRUE(readyGateGet()->active) << "the server's handler took it as the host's own start";
	EXPECT_EQ(g_MpSetup.stagenum, 0x22);
	EXPECT_EQ(g_NetClients[1].state, (u32)CLSTATE_PREPARING);
	EXPECT_EQ(g_NetLocalClient->out.wp, 0u);
}

// The room asks for the arena its configuration already holds: the request's id is the record's own buffer.
TEST(BridgeLobbyStart, TheConfigurationsOwnArenaIdIsSentWhole)
{
	Session s(NETMODE_SERVER);
	s.hostRoom();
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "%s", "test:arena");
	LogMark m;
	// The id argument points into g_MatchConfig itself. If the start path cleared or rewrote that
	// field before reading the argument, the id would arrive empty, which the two log counts below
	// would catch.
	ASSERT_EQ(netLobbyRequestStartWithSims(0, g_MatchConfig.stage_id, 1, 255, 0, 2, 5, 0, 0, 9, 400, 0), 0);
	EXPECT_EQ(m.count("stage_id is EMPTY"), 0u);
	EXPECT_EQ(m.count("arena '' not in catalog"), 0u);
	EXPECT_STREQ(g_MatchConfig.stage_id, "test:arena");
	EXPECT_TRUE(readyGateGet()->active) << "the server's handler took the arena";
	EXPECT_EQ(g_MpSetup.stagenum, 0x22);
}

TEST(BridgeLobbyCancel, ClientAndHostPaths)
{
	{
		// Each block ends its Session before the next begins, so the three cases share no state.
		Session s(NETMODE_CLIENT);
		EXPECT_EQ(netLobbyRequestCancel(), -3) << "not preparing";
		g_NetLocalClient->state = CLSTATE_PREPARING;
		LogMark m;
		EXPECT_EQ(netLobbyRequestCancel(), 0);
		EXPECT_EQ(m.count("BRIDGE: sent CLC_LOBBY_CANCEL"), 1u);
	}
	{
		Session s(NETMODE_NONE);
		EXPECT_EQ(netLobbyRequestCancel(), -2) << "a local record but not a client";
		// Without a local record the answer changes from -2 to -1, so that check comes ahead of
		// the mode check.
		g_NetLocalClient = nullptr;
		EXPECT_EQ(netLobbyRequestCancel(), -1);
	}
	{
		Session s(NETMODE_SERVER);
		s.hostRoom();
		ASSERT_EQ(netLobbyRequestStart(0, "test:arena", 1), 0);
		ASSERT_TRUE(readyGateGet()->active);
		EXPECT_EQ(netLobbyRequestCancel(), -3) << "nothing counts down before every player answered";
		// Read after the start request, because the answer must name the manifest of this start.
		const u32 h = g_ServerManifest.manifest_hash;
		// The hash goes out low byte first: 0x11223344 would be sent as 44 33 22 11.
		u8 ready[] = {CLC_MANIFEST_STATUS, (u8)h, (u8)(h >> 8), (u8)(h >> 16), (u8)(h >> 24), MANIFEST_STATUS_READY,
			0, 0};
		// Delivered as if from ann in slot 1. Her answer alone turns the countdown on, so the host
		// is not waited for.
		netDispatchPacket(&g_NetClients[1], ready, sizeof(ready));
		ASSERT_TRUE(readyGateGet()->countdown_active);
		LogMark m;
		EXPECT_EQ(netLobbyRequestCancel(), 0);
		EXPECT_EQ(m.count("BRIDGE: local host cancelled ready-gate countdown"), 1u);
		EXPECT_EQ(m.count("NET: ready gate aborted by"), 1u) << "on the host's own behalf";
		EXPECT_FALSE(readyGateGet()->active);
	}
}

// View indexes are positions among the used slots, not slot numbers: slots 0, 2 and 5 become views
// 0, 1 and 2, so view 2 is zed in slot 5 and view 3 is past the end.
TEST(BridgeLobby, ClientViewsCountUsedSlotsInOrder)
{
	Session s(NETMODE_SERVER);
	s.client(2, "");
	s.client(5, "zed", CLSTATE_GAME);
	g_NetClients[5].settings.team = 4;
	EXPECT_EQ(netLobbyGetClientCount(), 3);
	EXPECT_EQ(netLobbyIsLocalClient(0), 1);
	EXPECT_STREQ(netLobbyGetClientName(1), "Player") << "an empty name";
	EXPECT_STREQ(netLobbyGetClientName(2), "zed");
	EXPECT_EQ(netLobbyGetClientState(2), CLSTATE_GAME);
	EXPECT_EQ(netLobbyGetClientTeam(2), 4);
	EXPECT_STREQ(netLobbyGetClientName(3), "???");
	EXPECT_STREQ(netLobbyGetClientName(-1), "???");
	EXPECT_EQ(netLobbyGetClientHead(2), 0) << "no head id";
	// The slots are still filled here; the count drops to 0 because of the mode alone.
	g_NetMode = NETMODE_NONE;
	EXPECT_EQ(netLobbyGetClientCount(), 0);
	g_NetMode = NETMODE_SERVER;
}

TEST(BridgeLobby, PlayerViewCutsLongNamesAndRefusesBadAsks)
{
	Session s(NETMODE_SERVER);
	s.client(1, "ann");
	lobbyUpdate();
	ASSERT_GE(lobbyGetPlayerCount(), 1);
	// A lobby index need not equal the client id, so ann's entry is found by her clientId.
	s32 idx = -1;
	for (s32 i = 0; i < NET_MAX_CLIENTS; i++) {
		if (g_Lobby.players[i].active && g_Lobby.players[i].clientId == 1) {
			idx = i;
		}
	}
	ASSERT_GE(idx, 0);
	// Fills the whole array and leaves no terminator, so the view has to bound its copy and end
	// the string itself, at 31 characters.
	memset(g_Lobby.players[idx].name, 'n', sizeof(g_Lobby.players[idx].name));
	lobbyplayer_view v;
	ASSERT_EQ(lobbyGetPlayerInfo(idx, &v), 1);
	EXPECT_EQ(strlen(v.name), 31u);
	EXPECT_EQ(v.clientId, 1);
	EXPECT_EQ(v.state, CLSTATE_LOBBY);
	EXPECT_EQ(v.isLocal, 0);
	EXPECT_EQ(lobbyGetPlayerInfo(idx, nullptr), 0);
	EXPECT_EQ(lobbyGetPlayerInfo(NET_MAX_CLIENTS, &v), 0);
	EXPECT_EQ(lobbyGetPlayerInfo(31, &v), 0) << "inactive";
	EXPECT_STREQ(lobbyGetPlayerHeadId(31), "");
}

TEST(BridgeCountdown, ActiveOnlyWhileCountingAndResetClearsIt)
{
	Session s(NETMODE_CLIENT);
	g_MatchCountdownState.active = 1;
	// The active flag alone is not enough: while the phase is fetching, the countdown reports
	// inactive even with 4 seconds set.
	g_MatchCountdownState.phase = COUNTDOWN_PHASE_FETCHING;
	g_MatchCountdownState.countdown_secs = 4;
	EXPECT_EQ(qvguiCountdownIsActive(), 0);
	g_MatchCountdownState.phase = COUNTDOWN_PHASE_COUNTING;
	EXPECT_EQ(qvguiCountdownIsActive(), 1);
	EXPECT_EQ(qvguiCountdownGetSecs(), 4);
	qvguiCountdownReset();
	EXPECT_EQ(qvguiCountdownIsActive(), 0);
	EXPECT_EQ(qvguiCountdownGetSecs(), 0);
	g_MatchCancelledState.active = 1;
	snprintf(g_MatchCancelledState.name, sizeof(g_MatchCancelledState.name), "bob");
	EXPECT_STREQ(qvguiCancelledGetName(), "bob");
	qvguiCancelledClear();
	EXPECT_EQ(qvguiCancelledIsActive(), 0);
	EXPECT_STREQ(qvguiCancelledGetName(), "");
}

TEST(BridgeNet, RecentServerInfoCutsTheAddressAndSkipsNullOuts)
{
	// This test uses no Session, so it saves and restores the globals it overwrites.
	const s32 savedCount = g_NetNumRecentServers;
	const netrecentserver saved = g_NetRecentServers[0];
	g_NetNumRecentServers = 1;
	snprintf(g_NetRecentServers[0].addr, sizeof(g_NetRecentServers[0].addr), "192.168.100.200:27100");
	g_NetRecentServers[0].numclients = 3;
	g_NetRecentServers[0].maxclients = 8;
	g_NetRecentServers[0].online = 1;
	char addr[8];
	u8 n = 0, max = 0;
	s32 online = 0;
	ASSERT_EQ(netRecentServerGetInfo(0, addr, sizeof(addr), nullptr, &n, &max, &online), 1);
	EXPECT_STREQ(addr, "192.168");
	EXPECT_EQ(n, 3);
	EXPECT_EQ(max, 8);
	EXPECT_EQ(online, 1);
	// With one recent server, index 1 is the first past the end.
	EXPECT_EQ(netRecentServerGetInfo(1, addr, sizeof(addr), nullptr, nullptr, nullptr, nullptr), 0);
	EXPECT_EQ(netRecentServerGetInfo(-1, addr, sizeof(addr), nullptr, nullptr, nullptr, nullptr), 0);
	g_NetRecentServers[0] = saved;
	g_NetNumRecentServers = savedCount;
}

TEST(BridgeNet, PublicAddressLookupRunsOnceAndNeverBlocksTheCaller)
{
	/* The HTTP lookup is not built: the worker answers with a failure, logged once when taken. */
	LogMark m;
	// The failure is logged by the call that takes the worker's answer, so the test has to keep
	// asking. The empty string returned meanwhile shows that the call does not wait, and the bound
	// ends the loop if no answer comes.
	for (s32 i = 0; i < 1000000 && !m.count("NET: failed to resolve public IP"); i++) {
		EXPECT_STREQ(netGetPublicIP(), "");
		std::this_thread::yield();
	}
	EXPECT_EQ(m.count("NET: failed to resolve public IP (UPnP and HTTP both failed)"), 1u);
	// More calls after the answer was taken; a second lookup would risk another failure line.
	for (s32 i = 0; i < 10; i++) {
		netGetPublicIP();
	}
	EXPECT_EQ(m.count("NET: failed to resolve public IP"), 1u) << "never looked up again";
	EXPECT_EQ(m.count("NET: public IP resolved via HTTP fallback"), 0u);
}

TEST(BridgeNet, KickAndPingGuardTheirSlot)
{
	Session s(NETMODE_SERVER);
	s.client(4, "dan");
	LogMark m;
	// Slot 4 is in use but has no peer, so the kick logs nothing and the ping reads 0.
	netServerKickClient(4, nullptr);
	netServerKickClient(40, "x");
	EXPECT_EQ(m.count("NET: kicking client"), 0u) << "no peer: nothing to disconnect";
	EXPECT_EQ(netGetClientPing(4), 0u);
	EXPECT_EQ(netGetClientPing(33), 0u);
	EXPECT_EQ(netGetClientPing(-1), 0u);
}

} // namespace
