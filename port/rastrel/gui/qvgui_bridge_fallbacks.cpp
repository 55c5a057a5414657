/*
 * The bridge's network rows for GUI programs linked without the network
 * library (the real ones: qvgui_bridge_net.cpp): no session, so every row
 * gives its neutral answer and the requests fail as with networking off.
 */
#include "qvgui_bridge.h"
#include "standin.h"

// A weak definition gives way to a strong one of the same name, so a program that links the
// network rows gets those without a duplicate symbol error. The C linkage must match theirs for
// the names to meet. C names carry no parameter types, so a signature changed on one side only
// would still link.
#define WEAK extern "C" __attribute__((weak))

WEAK s32 netGetMode(void) { LINK_FALLBACK(); return 0; }
WEAK s32 netGetNumClients(void) { LINK_FALLBACK(); return 0; }
WEAK s32 netGetMaxClients(void) { LINK_FALLBACK(); return 0; }
WEAK u32 netGetServerPort(void) { LINK_FALLBACK(); return 0; }
// The text rows return string literals, not null, so a caller can print the answer unchecked but
// must not write to it or free it.
WEAK const char *netGetPublicIP(void) { LINK_FALLBACK(); return ""; }
WEAK s32 netLocalClientInLobby(void) { LINK_FALLBACK(); return 0; }
WEAK u32 netGetClientPing(s32 clientId) { LINK_FALLBACK(); (void)clientId; return 0; }
WEAK void netServerKickClient(s32 clientId, const char *reason) { LINK_FALLBACK(); (void)clientId; (void)reason; }
WEAK s32 netRecentServerGetCount(void) { LINK_FALLBACK(); return 0; }

// Returns 0 and leaves the address buffer and the out values untouched, as the network row does
// for an index out of range. Callers must test the result before reading them.
WEAK s32 netRecentServerGetInfo(s32 index, char *addr, s32 addrSize, u8 *outFlags, u8 *outNumClients,
	u8 *outMaxClients, s32 *outOnline)
{
	LINK_FALLBACK();
	(void)index, (void)addr, (void)addrSize, (void)outFlags, (void)outNumClients, (void)outMaxClients, (void)outOnline;
	return 0;
}

WEAK s32 netLobbyGetClientCount(void) { LINK_FALLBACK(); return 0; }
WEAK s32 netLobbyGetClientState(s32 index) { LINK_FALLBACK(); (void)index; return 0; }
// The same placeholder the network row gives for an index with no client.
WEAK const char *netLobbyGetClientName(s32 index) { LINK_FALLBACK(); (void)index; return "???"; }
WEAK u8 netLobbyGetClientHead(s32 index) { LINK_FALLBACK(); (void)index; return 0; }
WEAK u8 netLobbyGetClientBody(s32 index) { LINK_FALLBACK(); (void)index; return 0; }
WEAK u8 netLobbyGetClientTeam(s32 index) { LINK_FALLBACK(); (void)index; return 0; }
WEAK s32 netLobbyIsLocalClient(s32 index) { LINK_FALLBACK(); (void)index; return 0; }
WEAK s32 lobbyGetPlayerCount(void) { LINK_FALLBACK(); return 0; }
// The view is not cleared here, so its content means nothing after a 0.
WEAK s32 lobbyGetPlayerInfo(s32 index, lobbyplayer_view *out) { LINK_FALLBACK(); (void)index; (void)out; return 0; }
WEAK const char *lobbyGetPlayerHeadId(s32 index) { LINK_FALLBACK(); (void)index; return ""; }
WEAK const char *lobbyGetPlayerBodyId(s32 index) { LINK_FALLBACK(); (void)index; return ""; }

WEAK s32 netLobbyRequestStartWithSims(u8 gamemode, const char *stageId, u8 difficulty, u8 antiClientId, u8 numSims,
	u8 simType, u8 timelimit, u32 options, u8 scenario, u8 scorelimit, u16 teamscorelimit, u8 weaponSetIndex)
{
	LINK_FALLBACK();
	(void)gamemode, (void)stageId, (void)difficulty, (void)antiClientId, (void)numSims, (void)simType;
	(void)timelimit, (void)options, (void)scenario, (void)scorelimit, (void)teamscorelimit, (void)weaponSetIndex;
	// Zero would mean the request went out. The network row also gives -1 when there is no session
	// to start in.
	return -1;
}

WEAK s32 netLobbyRequestStart(u8 gamemode, const char *stageId, u8 difficulty)
{
	LINK_FALLBACK();
	(void)gamemode, (void)stageId, (void)difficulty;
	return -1;
}

// Negative for the same reason as the start requests: 0 is the success answer.
WEAK s32 netLobbyRequestCancel(void) { LINK_FALLBACK(); return -1; }
WEAK s32 qvguiCountdownIsActive(void) { LINK_FALLBACK(); return 0; }
WEAK s32 qvguiCountdownGetSecs(void) { LINK_FALLBACK(); return 0; }
WEAK void qvguiCountdownReset(void) { LINK_FALLBACK(); }
WEAK s32 qvguiCancelledIsActive(void) { LINK_FALLBACK(); return 0; }
WEAK const char *qvguiCancelledGetName(void) { LINK_FALLBACK(); return ""; }
WEAK void qvguiCancelledClear(void) { LINK_FALLBACK(); }
// Matches the network row's answer while no session runs.
WEAK u8 qvguiBridgeNetGameMode(void) { LINK_FALLBACK(); return 0; }
WEAK void qvguiBridgeNetUnlinkClients(void) { LINK_FALLBACK(); }
