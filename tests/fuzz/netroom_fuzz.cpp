// Feeds arbitrary packets to the room, lobby, lobby-start, manifest and
// gate readers of both sides. The first byte picks the side, the sender
// among four lobby clients (client 1 created room 1), whether a ready gate
// over clients 1-3 is armed (and counting down), and how many network
// frames run after the packet. Every global the readers touch is reset per
// input: the rooms, the gate, the lobby, the room cache and the clients.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "assetcatalog.h"
#include "fuzz_seeds.h"
#include "game/mplayer.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netplayers.h"
#include "netroom.h"
#include "system.h"

static void writeSeeds(void)
{
	fuzzseeds::writeSeed("create", {0x01, CLC_ROOM_CREATE, 2, 0, 'r', 0, 1, 3, 0, 'p', 'w', 0, 4, CLC_ROOM_JOIN, 1, 1,
		0, 0, CLC_ROOM_LEAVE});
	fuzzseeds::writeSeed("settings", {0x00, CLC_ROOM_SETTINGS_UPDATE, 4, 10, 10, 0x90, 1, 2, 0, 0, 0, 1, 255, 11, 0,
		't', 'e', 's', 't', ':', 'a', 'r', 'e', 'n', 'a', 0});
	fuzzseeds::writeSeed("status", {0x58, CLC_MANIFEST_STATUS, 0, 0, 0, 0, 1, 1, 0, 2, 0, 'x', 0, CLC_LOBBY_CANCEL});
	fuzzseeds::writeSeed("list", {0x80, SVC_ROOM_LIST, 2, 0, 0, 2, 0, 'a', 0, 1, 4, 1, 1, 5, 3, 0, 'b', 0, 2, 4, 1,
		SVC_ROOM_ASSIGN, 1, SVC_MATCH_COUNTDOWN, 1, 2, 3, 2, SVC_MATCH_CANCELLED, 2, 0, 'x', 0});
	fuzzseeds::writeSeed("killfeed", {0x80, SVC_LOBBY_KILL_FEED, 1, 0, 0, 2, 0, 'v', 0, 2, 0, 'w', 0, 0,
		SVC_MUSIC_ADVANCE, 2, 0, 't', 0, 5, 0, 0, 0, SVC_ACHIEVEMENT_TOAST, 1, 0, 0, 0, 2, 0, 'y', 0,
		SVC_MATCH_MANIFEST, 0, 0, 0, 0, 1, 0, 2, 255, 2, 0, 'a', 0});
}

static u32 fuzzClock(void)
{
	return 0;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	g_NetResolveIPv4 = [](const char *, u32 *) { return (s32)PLAT_RESOLVE_FAILED; };
	g_NetMsClock = fuzzClock;
	sysLogSetVerbose(0);
	assetCatalogInit();
	assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
	assetCatalogRegister("test:gun", ASSET_WEAPON);
	return fuzzseeds::initialize(argc, argv, "netroom", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 sel = data[0];
	std::vector<u8> packet(data + 1, data + size);
	netClientResetAll();
	roomsResetForTest();
	roomsInit();
	netReadyGateReset();
	netRoomMessagesReset();
	netDistribKillFeedReset();
	manifestClear(&g_ServerManifest);
	manifestClear(&g_ClientManifest);
	/* A launch marks a stage start and a dedicated one fills the participant pool. */
	sessionCatalogReset();
	netStageStartReset();
	netServerPreservedClear();
	mpClearAllParticipants();
	g_NetTick = 1000;
	g_NetDedicated = 1;
	matchConfigInit();
	netclient *cl;
	if (sel & 0x80) {
		g_NetMode = NETMODE_CLIENT;
		cl = &g_NetClients[2];
		cl->state = CLSTATE_PREPARING;
		g_NetLocalClient = cl;
	} else {
		g_NetMode = NETMODE_SERVER;
		g_NetLocalClient = nullptr;
		for (s32 i = 1; i <= 4; i++) {
			g_NetClients[i].state = CLSTATE_LOBBY;
		}
		hub_room_t *room = roomCreateConfigured("r", 4, ROOM_ACCESS_PASSWORD, "pw", 1);
		g_NetClients[1].room_id = room->id;
		roomJoin(room, 2);
		g_NetClients[2].room_id = room->id;
		lobbyUpdate();
		if (sel & 0x40) {
			for (s32 i = 1; i <= 3; i++) {
				g_NetClients[i].state = CLSTATE_PREPARING;
			}
			readyGateArm(0xE, 0x22, 0, 0, (sel & 0x20) ? room->id : ROOM_NONE);
		}
		cl = &g_NetClients[1 + (sel & 3)];
	}
	netDispatchPacket(cl, packet.data(), (u32)packet.size());
	for (s32 f = 0; f < ((sel >> 2) & 3) * 100; f++) {
		g_NetTick += 30;
		readyGateTickCountdown();
		netRoomListFlushIfDirty();
	}
	g_NetMode = NETMODE_NONE;
	return 0;
}
