// Feeds arbitrary bytes to the manifest reader, the session catalog reader
// and the client's stage-start reader. The first byte picks the reader and,
// for the stage start, the client's state; the stage start runs against a
// session catalog of a fixed arena, body and head, rebuilt per input. Every
// global the readers touch is reset per input.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "assetcatalog.h"
#include "bootsvc.h"
#include "fuzz_seeds.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "manifest.h"
#include "matchconfig.h"
#include "net_internal.h"
#include "net_platform.h"
#include "netplayers.h"
#include "system.h"

static void writeSeeds(void)
{
	fuzzseeds::writeSeed("manifest", {0x00, 2, 0, 3, 255, 4, 0, 'a', ':', 'b', 0, 4, 255, 2, 0, 'm', 0, 1, 2, 3, 4, 5,
		6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
	fuzzseeds::writeSeed("catalog", {0x01, 2, 0, 1, 0, 2, 0, 11, 0, 't', 'e', 's', 't', ':', 'a', 'r', 'e', 'n', 'a',
		0, 5, 0, 1, 2, 0, 'x', 0});
	// Tick, two seeds, match seed, stage 1, combat, scenario, limits, mask, options, six weapons, spawn, music, one client.
	std::vector<uint8_t> s = {0x06, 0xe8, 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0,
		1, 0, 0, 9, 60, 0x90, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1,
		255, 1, 0, 0, 1, 0, 0, 1, 0x80, 0x80, 2, 0, 3, 0, 0, 0, 0x70, 0x42, 0, 0, 0x80, 0x3f, 4, 0, 'b', 'o', 'b', 0};
	fuzzseeds::writeSeed("stagestart", s);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	g_NetResolveIPv4 = [](const char *, u32 *) { return (s32)PLAT_RESOLVE_FAILED; };
	sysLogSetVerbose(0);
	assetCatalogInit();
	assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
	assetCatalogRegister("test:body", ASSET_BODY);
	assetCatalogRegister("test:head", ASSET_HEAD);
	return fuzzseeds::initialize(argc, argv, "netstage", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const u8 sel = data[0];
	std::vector<u8> bytes(data + 1, data + size);
	netbuf b;
	netbufStartReadData(&b, bytes.data(), (u32)bytes.size());
	netClientResetAll();
	sessionCatalogReset();
	netStageStartReset();
	netServerPreservedClear();
	mpClearAllParticipants();
	memset(&g_MpSetup, 0, sizeof(g_MpSetup));
	memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
	memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
	g_NetTick = 1000;
	g_NetMaxClients = 32;
	g_NetNumClients = 0;
	g_NetGameMode = 0;
	switch (sel & 3) {
	case 0: {
		match_manifest_t m{};
		manifestDeserialize(&b, &m);
		manifestFree(&m);
		break;
	}
	case 1:
		sessionCatalogReceive(&b);
		break;
	default: {
		match_manifest_t m{};
		manifestAddEntry(&m, "test:arena", MANIFEST_TYPE_STAGE, MANIFEST_SLOT_MATCH);
		manifestAddEntry(&m, "test:body", MANIFEST_TYPE_BODY, 0);
		manifestAddEntry(&m, "test:head", MANIFEST_TYPE_HEAD, 0);
		sessionCatalogBuild(&m);
		manifestFree(&m);
		g_NetMode = NETMODE_CLIENT;
		g_NetLocalClient = &g_NetClients[NET_LOCAL_RECORD];
		g_NetLocalClient->state = CLSTATE_AUTH + ((sel >> 2) & 3);
		g_NetClients[0].state = CLSTATE_LOBBY;
		netmsgSvcStageStartRead(&b, &g_NetClients[0]);
		break;
	}
	}
	g_NetMode = NETMODE_NONE;
	g_NetLocalClient = nullptr;
	g_NetRngLatch = 0;
	return 0;
}
