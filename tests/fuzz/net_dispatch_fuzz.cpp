// Feeds arbitrary packets to both dispatchers. The first byte picks the
// direction, the receiving or sending record's state and whether the server
// is dedicated (on a client, whether it spectates a replay, so state frames
// reach the spectator); the rest is the packet. No transport exists, so
// replies and kicks go nowhere; every reader runs for real.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netplayers.h"
#include "netroom.h"
#include "spectator.h"

static void writeSeeds(void)
{
	// CLC_AUTH then CLC_SETTINGS from a client in CLSTATE_AUTH (server, state 2).
	fuzzseeds::writeSeed("auth", {0x02, CLC_AUTH, 2, 0, 'a', 0, 1, 2, 3, 4, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
		0, 0, 0, 0, 0, 0, CLC_SETTINGS, 0, 0, 0, 0, 0, 0, 0, 0x42, 0, 0, 0x80, 0x3F, 2, 0, 'b', 0});
	fuzzseeds::writeSeed("chat", {0x03, CLC_CHAT, 3, 0, 'h', 'i', 0, CLC_NOP, CLC_CHAT, 1, 0, 0});
	// SVC_AUTH to a client in CLSTATE_AUTH (client, state 2), then chat and admin.
	fuzzseeds::writeSeed("svcauth", {0x82, SVC_AUTH, 4, 8, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
		15, 16, SVC_CHAT, 2, 0, 'x', 0, SVC_ADMIN, 3, 2, 0, 'n', 0});
	fuzzseeds::writeSeed("cut", {0x83, SVC_CHAT, 0xFF, 0xFF, 'a'});
	// A spectate request from a lobby client, and one from a client in the match.
	fuzzseeds::writeSeed("spectate", {0x03, CLC_SPECTATE_REQUEST, 1, 2, 3, 4, CLC_SPECTATE_REQUEST, 5, 6, 7, 8});
	fuzzseeds::writeSeed("spectate_game", {0x04, CLC_SPECTATE_REQUEST, 1, 2, 3, 4});
	// To a spectating client: the answer, a frame of one record, a refusal.
	std::vector<u8> frame = {0x8B, SVC_SPECTATE_ACK, 1, 9, 9, 9, 9, SVC_STATE_FRAME, 1, 0, 0, 0, 2, 0, 0, 0, 1, 1, 2,
		1, 0, 5, 0, 1, 0};
	frame.resize(frame.size() + 20, 0);
	frame.insert(frame.end(), {4, 3, 2, 1});
	for (char c : std::string("Ann")) {
		frame.push_back((u8)c);
	}
	frame.resize(frame.size() + 29, 0);
	frame.insert(frame.end(), {SVC_SPECTATE_ACK, 0, 0, 0, 0, 0});
	fuzzseeds::writeSeed("state_frame", frame);
	fuzzseeds::writeSeed("state_frame_17", {0x8B, SVC_STATE_FRAME, 0, 0, 0, 0, 0, 0, 0, 0, 17});
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	/* Names never reach the system resolver. */
	g_NetResolveIPv4 = [](const char *, u32 *) { return (s32)PLAT_RESOLVE_FAILED; };
	return fuzzseeds::initialize(argc, argv, "net_dispatch", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 sel = data[0];
	const bool client = (sel & 0x80) != 0;
	const u32 state = sel & 0x07;
	std::vector<u8> packet(data + 1, data + size);
	netClientResetAll();
	/* The room and gate readers keep state: each input starts from a fresh table. */
	roomsResetForTest();
	roomsInit();
	netReadyGateReset();
	netRoomMessagesReset();
	/* The session catalog, a stage start's latch and the preserved players
	 * persist in the readers; each input starts without them. */
	sessionCatalogReset();
	netStageStartReset();
	netServerPreservedClear();
	/* Frames are paced by the clock and the spectator keeps a session. */
	netSpectateServerReset();
	spectatorStop();
	g_NetDedicated = (sel & 0x40) != 0;
	netclient *cl;
	if (client) {
		g_NetMode = NETMODE_CLIENT;
		cl = &g_NetClients[NET_LOCAL_RECORD];
		g_NetLocalClient = cl;
		if (sel & 0x08) {
			spectatorBeginTheater();
		}
	} else {
		g_NetMode = NETMODE_SERVER;
		g_NetLocalClient = g_NetDedicated ? nullptr : &g_NetClients[0];
		if (g_NetLocalClient) {
			g_NetLocalClient->state = CLSTATE_LOBBY;
		}
		cl = &g_NetClients[1 + ((sel >> 3) & 7)];
	}
	cl->state = state > CLSTATE_PREPARING ? CLSTATE_LOBBY : state;
	netDispatchPacket(cl, packet.data(), (u32)packet.size());
	/* A server's frame goes to the promoted client (nowhere, without a transport). */
	if (!client) {
		netSendSpectateStateFrame();
	}
	spectatorStop();
	g_NetMode = NETMODE_NONE;
	return 0;
}
